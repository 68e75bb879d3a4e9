#include "FlowGrid.h"

#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>

namespace orvalia::widgets {

namespace {

// The least width a card may be given: what it says it needs, or what it was told to keep.
int leastWidth(const QWidget *card) {
    return std::max(card->minimumWidth(), card->minimumSizeHint().width());
}

} // namespace

FlowGrid::FlowGrid(int spacing, QWidget *parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this)) {
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(spacing);
}

void FlowGrid::addWidget(QWidget *widget, int stretch) {
    m_items.append(widget);
    m_stretches.append(stretch);
    arrange(static_cast<int>(m_items.size()));
}

int FlowGrid::columnsFitting(int width) const {
    const int count = static_cast<int>(m_items.size());
    for (int columns = count; columns > 1; --columns) {
        bool fits = true;
        for (int first = 0; first < count && fits; first += columns) {
            int needed = 0;
            for (int index = first; index < std::min(count, first + columns); ++index)
                needed += leastWidth(m_items.at(index)) + (index > first ? m_grid->spacing() : 0);
            fits = needed <= width;
        }
        if (fits) {
            // As many rows, filled evenly: four cards go two by two rather than three and one.
            const int rows = (count + columns - 1) / columns;
            return (count + rows - 1) / rows;
        }
    }
    return 1;
}

void FlowGrid::arrange(int columns) {
    m_columns = columns;
    for (QWidget *item : std::as_const(m_items))
        m_grid->removeWidget(item);
    const int count = static_cast<int>(m_items.size());
    for (int index = 0; index < count; ++index) {
        const int column = index % columns;
        const bool last = index == count - 1;
        m_grid->addWidget(m_items.at(index), index / columns, column, 1, last ? columns - column : 1);
    }
    for (int column = 0; column < m_grid->columnCount(); ++column)
        m_grid->setColumnStretch(column, column < columns && column < count ? m_stretches.at(column) : 0);
    int widest = 0;
    for (const QWidget *item : std::as_const(m_items))
        widest = std::max(widest, leastWidth(item));
    setMinimumWidth(std::max(widest, 1));
}

bool FlowGrid::event(QEvent *event) {
    // A card whose figure grew (a longer amount, the style's larger font once polished) may no
    // longer fit beside the others at the same width.
    if (event->type() == QEvent::LayoutRequest && !m_items.isEmpty()) {
        const int columns = columnsFitting(width());
        if (columns != m_columns)
            arrange(columns);
    }
    return QWidget::event(event);
}

void FlowGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int columns = columnsFitting(event->size().width());
    if (columns != m_columns)
        arrange(columns);
}

} // namespace orvalia::widgets
