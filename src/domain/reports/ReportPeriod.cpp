/*
 * Computes the first and last day of calendar periods and of freely chosen ones, steps from one to
 * its neighbour, and names them in French. containing() does the calendar work; previous() and
 * next() reuse it for months, quarters and years, whose lengths vary, and shift by a number of
 * days otherwise.
 */
#include "ReportPeriod.h"

#include <QLocale>

namespace orvalia::domain {

ReportPeriod ReportPeriod::containing(Kind kind, const QDate &day) {
    switch (kind) {
    case Kind::Day:
    case Kind::Custom:
        return {kind, day, day};
    case Kind::Week: {
        // Qt numbers Monday 1, so Wednesday 16/12/2026 moves by 1 - 3 = -2 days to the 14th.
        const QDate monday = day.addDays(1 - day.dayOfWeek());
        return {kind, monday, monday.addDays(6)};
    }
    case Kind::Month: {
        const QDate first(day.year(), day.month(), 1);
        return {kind, first, first.addMonths(1).addDays(-1)};
    }
    case Kind::Quarter: {
        // The integer division drops the rest: August gives 7 / 3 = 2, then 2 * 3 + 1 = 7, so
        // July.
        const QDate first(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
        return {kind, first, first.addMonths(3).addDays(-1)};
    }
    case Kind::Year:
        return {kind, QDate(day.year(), 1, 1), QDate(day.year(), 12, 31)};
    }
    return {kind, day, day};
}

ReportPeriod ReportPeriod::between(const QDate &from, const QDate &to) {
    return from <= to ? ReportPeriod{Kind::Custom, from, to} : ReportPeriod{Kind::Custom, to, from};
}

ReportPeriod ReportPeriod::previous() const {
    switch (kind) {
    case Kind::Month:
        return containing(kind, first.addMonths(-1));
    case Kind::Quarter:
        return containing(kind, first.addMonths(-3));
    case Kind::Year:
        return containing(kind, first.addYears(-1));
    case Kind::Day:
    case Kind::Week:
    case Kind::Custom:
        break;
    }
    // days() counts both ends: the 10th to the 12th is 3 days, so the result runs from the 7th to
    // the 9th.
    return {kind, first.addDays(-days()), first.addDays(-1)};
}

ReportPeriod ReportPeriod::next() const {
    switch (kind) {
    case Kind::Month:
        return containing(kind, first.addMonths(1));
    case Kind::Quarter:
        return containing(kind, first.addMonths(3));
    case Kind::Year:
        return containing(kind, first.addYears(1));
    case Kind::Day:
    case Kind::Week:
    case Kind::Custom:
        break;
    }
    return {kind, last.addDays(1), last.addDays(days())};
}

QString ReportPeriod::label() const {
    const QString format = QStringLiteral("dd/MM/yyyy");
    switch (kind) {
    case Kind::Day:
        return first.toString(format);
    case Kind::Month:
        return QLocale(QLocale::French, QLocale::France).toString(first, QStringLiteral("MMMM yyyy"));
    case Kind::Quarter: {
        const int quarter = (first.month() - 1) / 3 + 1;
        return (quarter == 1 ? QStringLiteral("1er") : QString::number(quarter) + QStringLiteral("e")) +
               QStringLiteral(" trimestre ") + QString::number(first.year());
    }
    case Kind::Year:
        return QString::number(first.year());
    case Kind::Week:
    case Kind::Custom:
        break;
    }
    // ReportExport's dayRange builds this same text and compares it with the label, so the two
    // wordings must stay alike.
    return QStringLiteral("du ") + first.toString(format) + QStringLiteral(" au ") + last.toString(format);
}

} // namespace orvalia::domain
