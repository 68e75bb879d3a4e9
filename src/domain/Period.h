#pragma once

#include <QDate>

namespace orvalia::domain {

// A span of calendar days, both ends included. An invalid end leaves that side open: the period
// with neither end holds every day ("toutes les dates"). A period whose first day comes after its
// last one holds no day.
struct Period {
    QDate from;
    QDate to;

    // The quick choices of the lists, from the day the user's action read.
    enum class Quick { Today, ThisMonth, ThisYear };
    static Period every() { return {}; }
    static Period day(const QDate &day) { return {day, day}; }
    static Period monthOf(const QDate &day);
    static Period yearOf(const QDate &day);
    static Period quick(Quick choice, const QDate &today);

    bool isEvery() const { return !from.isValid() && !to.isValid(); }
    bool contains(const QDate &day) const;
    // The same for a day given as its Julian day number (QDate::toJulianDay); a row whose date
    // cannot be read (number 0) is held only by the period of every day.
    bool containsJulian(qint64 day) const;
    // Whether the days from `first` to `last` (Julian numbers, both included) meet the period.
    bool meetsJulian(qint64 first, qint64 last) const;

    bool operator==(const Period &) const = default;

private:
    qint64 firstJulian() const;
    qint64 lastJulian() const;
};

} // namespace orvalia::domain
