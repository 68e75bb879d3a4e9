#pragma once

#include "domain/ledger/RestaurantStatement.h"

#include "widgets/Editor.h"

namespace orvalia::widgets {
class Button;
class DateField;
} // namespace orvalia::widgets

namespace orvalia::accounting {

// The content of the restaurant statement's form: the period it covers ("Du", "Au"), with the
// quick choices this month, last month and this year counted from the day of the action.
class StatementPeriodDialog : public widgets::Editor {
    Q_OBJECT

public:
    explicit StatementPeriodDialog(const QDate &today, QWidget *parent = nullptr);

    void setPeriod(const domain::StatementPeriod &period);
    // A day typed but not complete or not a day counts as none.
    domain::StatementPeriod period() const;
    void showMissingFields() override;

    widgets::DateField *fromField() const { return m_from; }
    widgets::DateField *toField() const { return m_to; }
    widgets::Button *thisMonthButton() const { return m_thisMonth; }
    widgets::Button *lastMonthButton() const { return m_lastMonth; }
    widgets::Button *thisYearButton() const { return m_thisYear; }
    widgets::Button *printButton() const { return m_print; }

private:
    QDate m_today;
    widgets::DateField *m_from;
    widgets::DateField *m_to;
    widgets::Button *m_thisMonth;
    widgets::Button *m_lastMonth;
    widgets::Button *m_thisYear;
    widgets::Button *m_print;
};

} // namespace orvalia::accounting
