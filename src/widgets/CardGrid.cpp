/*
 * Places card widgets in rows whose column count follows the width. New cards and resizes both end
 * in arrange, which leaves the grid alone while the column count stays the same.
 */
#include "CardGrid.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace orvalia::widgets {

namespace {
constexpr int gridSpacing = 16;
}

CardGrid::CardGrid(int minimumCardWidth, const QString &emptyText, QWidget *parent)
    : QWidget(parent)
    , m_minimumCardWidth(minimumCardWidth)
    , m_layout(new QGridLayout(this))
    , m_empty(new QLabel(emptyText)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(gridSpacing);
    m_empty->setObjectName(QStringLiteral("tablePlaceholder"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setMinimumHeight(160);
}

void CardGrid::setCards(const QList<QWidget *> &cards) {
    for (QWidget *card : std::as_const(m_cards)) {
        card->hide();
        card->deleteLater();
    }
    m_cards = cards;
    for (QWidget *card : std::as_const(m_cards))
        card->setParent(this);
    // An arrangement has at least one column, so 0 makes arrange rebuild even when the count is
    // unchanged.
    m_columns = 0;
    arrange();
}

void CardGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange();
}

void CardGrid::arrange() {
    // The last column has no gap after it, hence the spacing added to the width: with a minimum of
    // 200, a width of 632 gives 648 / 216 = 3 columns, and 631 gives 2.
    const int columns = std::max(1, (width() + gridSpacing) / (m_minimumCardWidth + gridSpacing));
    if (columns == m_columns && m_layout->count() > 0)
        return;
    m_columns = columns;
    while (m_layout->count() > 0)
        m_layout->takeAt(0);
    // QGridLayout keeps its columns once made: going from 4 to 3, the fourth would still take a
    // share of the width.
    for (int column = 0; column < m_layout->columnCount(); ++column)
        m_layout->setColumnStretch(column, 0);
    if (m_cards.isEmpty()) {
        m_layout->addWidget(m_empty, 0, 0);
        m_empty->show();
        return;
    }
    m_empty->hide();
    for (int i = 0; i < m_cards.size(); ++i) {
        m_layout->addWidget(m_cards.at(i), i / columns, i % columns);
        m_cards.at(i)->show();
    }
    for (int column = 0; column < columns; ++column)
        m_layout->setColumnStretch(column, 1);
}

} // namespace orvalia::widgets
