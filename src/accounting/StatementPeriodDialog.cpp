/*
 * Lets the user choose the first and last day of a statement, either in two date fields or with
 * one of three shortcuts. Both ways end in the same fields, the only place where the chosen period
 * is kept: a shortcut fills them through setPeriod, and period() reads them back. The print button
 * is wired to submitted and produces no document itself.
 */
#include "StatementPeriodDialog.h"

#include "widgets/Button.h"
#include "widgets/FormFields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::accounting {

StatementPeriodDialog::StatementPeriodDialog(const QDate &today, QWidget *parent)
    : Editor(parent)
    , m_today(today)
    , m_from(new DateField)
    , m_to(new DateField)
    , m_thisMonth(new Button(QStringLiteral("Ce mois-ci"), Button::Kind::Outline, Button::Size::Small))
    , m_lastMonth(new Button(QStringLiteral("Mois dernier"), Button::Kind::Outline, Button::Size::Small))
    , m_thisYear(new Button(QStringLiteral("Cette année"), Button::Kind::Outline, Button::Size::Small))
    , m_print(new Button(QStringLiteral("Générer le PDF"), Button::Kind::Primary, Button::Size::Large)) {
    setObjectName(QStringLiteral("statementPeriodDialog"));
    m_from->setCalendarHome(today);
    m_to->setCalendarHome(today);

    auto *quick = new QHBoxLayout;
    quick->setSpacing(8);
    for (Button *button : {m_thisMonth, m_lastMonth, m_thisYear})
        quick->addWidget(button);
    quick->addStretch();

    auto *days = new QHBoxLayout;
    days->setSpacing(12);
    // Equal stretch factors let the two fields share the width evenly.
    days->addWidget(labelledField(QStringLiteral("Du"), m_from), 1);
    days->addWidget(labelledField(QStringLiteral("Au"), m_to), 1);

    auto *hint = new QLabel(QStringLiteral("Les opérations de restauration de ces jours, bornes comprises."));
    hint->setObjectName(QStringLiteral("fieldNote"));
    hint->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addLayout(days);
    layout->addLayout(quick);
    layout->addWidget(hint);
    layout->addSpacing(4);
    layout->addWidget(m_print);

    // Captured by value in each connection below, since this local is gone when a button is
    // clicked. m_today stays the day given to the constructor, even in a dialog left open past
    // midnight.
    const auto choose = [this](QuickPeriod choice) { setPeriod(quickPeriod(choice, m_today)); };
    connect(m_thisMonth, &QPushButton::clicked, this, [choose] { choose(QuickPeriod::ThisMonth); });
    connect(m_lastMonth, &QPushButton::clicked, this, [choose] { choose(QuickPeriod::LastMonth); });
    connect(m_thisYear, &QPushButton::clicked, this, [choose] { choose(QuickPeriod::ThisYear); });
    connect(m_print, &QPushButton::clicked, this, &StatementPeriodDialog::submitted);
    connect(m_from, &DateField::dateTextChanged, this, [this] { setMissing(m_from, false); });
    connect(m_to, &DateField::dateTextChanged, this, [this] { setMissing(m_to, false); });
    // The form opens with a period already filled in.
    setPeriod(quickPeriod(QuickPeriod::ThisMonth, today));
    // Focus given to the dialog as a whole lands in the "Du" field.
    setFocusProxy(m_from);
}

void StatementPeriodDialog::setPeriod(const StatementPeriod &period) {
    m_from->setDate(period.from);
    m_to->setDate(period.to);
}

StatementPeriod StatementPeriodDialog::period() const {
    return {m_from->date(), m_to->date()};
}

// Both marks are set afresh on each call, so a field filled since the last attempt loses its mark.
// Focus goes to the first empty field, "Du" before "Au".
void StatementPeriodDialog::showMissingFields() {
    setMissing(m_from, m_from->isEmpty());
    setMissing(m_to, m_to->isEmpty());
    if (m_from->isEmpty())
        m_from->setFocus(Qt::OtherFocusReason);
    else if (m_to->isEmpty())
        m_to->setFocus(Qt::OtherFocusReason);
}

} // namespace orvalia::accounting
