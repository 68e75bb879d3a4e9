/*
 * Builds a framed panel from a title label above an empty vertical layout that callers fill
 * through body().
 */
#include "Card.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvalia::widgets {

Card::Card(const QString &title, QWidget *parent)
    : QFrame(parent)
    , m_title(new QLabel(this))
    , m_body(new QVBoxLayout) {
    setObjectName(QStringLiteral("card"));
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_title->setTextFormat(Qt::PlainText); // a name typed by the user is shown as typed
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(m_title);
    layout->addLayout(m_body);
    m_body->setSpacing(10);
    setTitle(title);
}

void Card::setTitle(const QString &title) {
    m_title->setText(title.toUpper());
    // With no title the label is hidden, so the layout keeps neither its line nor the spacing
    // below it.
    m_title->setVisible(!title.isEmpty());
}

} // namespace orvalia::widgets
