#pragma once

#include <QDate>
#include <QString>

namespace orvalia::domain {

// The days a report covers, both ends included.
struct ReportPeriod {
    enum class Kind : quint8 { Day, Week, Month, Quarter, Year, Custom };
    Kind kind = Kind::Month;
    QDate first;
    QDate last;

    // The day, week (Monday to Sunday), month, quarter or year that holds `day`.
    static ReportPeriod containing(Kind kind, const QDate &day);
    // From one day to another, in whichever order they are given.
    static ReportPeriod between(const QDate &from, const QDate &to);
    // What a report opens on: the month of today.
    static ReportPeriod byDefault(const QDate &today) { return containing(Kind::Month, today); }

    bool isValid() const { return first.isValid() && last.isValid() && first <= last; }
    qint64 days() const { return isValid() ? first.daysTo(last) + 1 : 0; }
    bool contains(const QDate &day) const { return day >= first && day <= last; }
    // The period before, of the same length: the previous day, week, month, quarter or year; for
    // days chosen from one to another, as many days ending the day before.
    ReportPeriod previous() const;
    // The period after, as previous() steps back.
    ReportPeriod next() const;
    // "décembre 2026", "2e trimestre 2026", "2026", "16/12/2026", "du 14/12/2026 au 20/12/2026".
    QString label() const;
    // Whether the report is split by day (up to two months) rather than by month.
    bool splitsByDay() const { return days() <= 62; }

    bool operator==(const ReportPeriod &) const = default;
};

} // namespace orvalia::domain
