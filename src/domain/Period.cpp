/*
 * Builds periods around a given day and tests whether days or ranges fall inside them. The tests
 * compare Julian day numbers, with an open end replaced by the smallest or largest 64-bit number,
 * so the same comparisons serve bounded and half-open periods. An invalid day given to a builder
 * yields the period of every day.
 */
#include "Period.h"

#include <limits>

namespace orvalia::domain {

Period Period::monthOf(const QDate &day) {
    if (!day.isValid())
        return {};
    const QDate first(day.year(), day.month(), 1);
    // Stepping back from the first of the next month finds the month's length: February 2024 ends
    // on the 29th.
    return {first, first.addMonths(1).addDays(-1)};
}

Period Period::yearOf(const QDate &day) {
    if (!day.isValid())
        return {};
    return {QDate(day.year(), 1, 1), QDate(day.year(), 12, 31)};
}

Period Period::quick(Quick choice, const QDate &today) {
    switch (choice) {
    case Quick::Today:
        return day(today);
    case Quick::ThisMonth:
        return monthOf(today);
    case Quick::ThisYear:
        return yearOf(today);
    }
    return {};
}

qint64 Period::firstJulian() const {
    return from.isValid() ? from.toJulianDay() : std::numeric_limits<qint64>::min();
}

qint64 Period::lastJulian() const {
    return to.isValid() ? to.toJulianDay() : std::numeric_limits<qint64>::max();
}

bool Period::contains(const QDate &day) const {
    return day.isValid() ? containsJulian(day.toJulianDay()) : isEvery();
}

bool Period::containsJulian(qint64 day) const {
    if (isEvery())
        return true;
    // Without the test for 0, a period with no first day would hold unreadable dates.
    return day != 0 && day >= firstJulian() && day <= lastJulian();
}

bool Period::meetsJulian(qint64 first, qint64 last) const {
    if (isEvery())
        return true;
    if (first == 0 || last == 0)
        return false;
    return first <= lastJulian() && last >= firstJulian();
}

} // namespace orvalia::domain
