/*
 * Computes the dashboard's key figures, the week's revenue bars and the feed of recent activity
 * from the stored records. The booking totals come from one pass over the bookings, requested
 * through Records::derived by both the key figures and the feed; the orders come from their digest
 * in the same way. The weekly bars instead take their values from the ledger, so they need not add
 * up to the revenue figure. Each bar is then scaled against the highest value of its week.
 */
#include "Dashboard.h"

#include "Formatting.h"
#include "Records.h"
#include "frontdesk/Booking.h"
#include "frontdesk/RecordIndexes.h"
#include "frontdesk/Room.h"
#include "ledger/Ledger.h"
#include "restaurant/Orders.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvalia::domain {

namespace {

// What the dashboard reads from the bookings: their totals and creation moments, once per change.
struct BookingTotals {
    double sum = 0;
    // Positions refer to the list that was read, so they must only be used with that same state of
    // the bookings.
    std::vector<std::pair<qint64, qsizetype>> created; // moment, position

    static BookingTotals read(const RecordList &bookings) {
        BookingTotals totals;
        totals.created.reserve(static_cast<std::size_t>(bookings.size()));
        for (qsizetype i = 0; i < bookings.size(); ++i) {
            const QJsonObject booking = bookings.at(i).toObject();
            const double total = toAmount(booking.value(QLatin1StringView("totalPrice")));
            // A cancelled booking sold nothing.
            if (std::isfinite(total) &&
                textField(booking, QLatin1StringView("status")) != bookingStatus::cancelled)
                totals.sum += total;
            totals.created.emplace_back(
                momentMillis(booking.value(QLatin1StringView("createdAt")).toString()), i);
        }
        return totals;
    }
};

// The positions of the `count` newest, newest first; among equal moments the earlier in the list.
std::vector<qsizetype> newest(std::vector<std::pair<qint64, qsizetype>> moments, std::size_t count) {
    // Comparing positions on equal moments makes the order definite, which partial_sort does not
    // promise by itself. Moments 10, 30, 30 at positions 0, 1, 2 with a count of 2 give positions
    // 1, 2.
    const auto newerFirst = [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    // The middle iterator of partial_sort may not pass the end, so a list shorter than `count` is
    // returned whole. The sort reorders `moments`, which is why it is taken by value and the kept
    // booking totals stay in list order.
    count = std::min(count, moments.size());
    std::partial_sort(moments.begin(), moments.begin() + static_cast<std::ptrdiff_t>(count), moments.end(),
                      newerFirst);
    std::vector<qsizetype> positions;
    for (std::size_t i = 0; i < count; ++i)
        positions.push_back(moments[i].second);
    return positions;
}

// An empty or unknown id gives an empty text, so the feed entry is still shown, with nothing after
// its label.
QString nameOf(const RecordList &list, const QString &id, QLatin1StringView field) {
    if (id.isEmpty())
        return {};
    const qsizetype index = indexOfRecord(list, id);
    return index < 0 ? QString() : textField(list.at(index).toObject(), field);
}

} // namespace

QString DashboardFigures::occupancyText() const {
    return formatPercent(occupancy, 1);
}

// Revenue adds the booking sum, without cancelled bookings, to the orders' total. Occupancy counts
// the rooms whose status is exactly the occupied one: 2 of 3 rooms give 66.66…, shown as "66,7 %".
// The test for no rooms avoids dividing zero by zero.
DashboardFigures dashboardFigures(const Records &records) {
    DashboardFigures figures;
    const auto bookings = records.derived<BookingTotals>(CollectionId::Bookings, BookingTotals::read);
    figures.revenue = bookings->sum + orderDigest(records)->totalSum;
    const RecordList &rooms = records.list(CollectionId::Rooms);
    qsizetype occupied = 0;
    for (const QJsonValue &value : rooms) {
        if (value.toObject().value(QLatin1StringView("status")).toString() == roomStatus::occupied)
            ++occupied;
    }
    figures.occupancy =
        rooms.isEmpty() ? 0.0 : 100.0 * static_cast<double>(occupied) / static_cast<double>(rooms.size());
    figures.guests = records.list(CollectionId::Guests).size();
    figures.orders = records.list(CollectionId::Orders).size();
    return figures;
}

QList<WeeklyBar> weeklyRevenue(const Records &records, const QDate &today) {
    static const QStringList days = {QStringLiteral("Lun"), QStringLiteral("Mar"), QStringLiteral("Mer"),
                                     QStringLiteral("Jeu"), QStringLiteral("Ven"), QStringLiteral("Sam"),
                                     QStringLiteral("Dim")};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 2 days and a
    // Sunday 6. The day names above must therefore start with Monday.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QList<double> revenue = dailyRevenue(records, monday, 7);
    QList<WeeklyBar> week;
    for (int i = 0; i < 7; ++i)
        week.append({days.at(i), monday.addDays(i), revenue.value(i)});
    return week;
}

// Starting from 0 means that a week of only negative days gives 0, which weeklyBarShare takes as
// having no scale.
double weeklyHighest(const QList<WeeklyBar> &week) {
    double highest = 0;
    for (const WeeklyBar &bar : week)
        highest = std::max(highest, bar.value);
    return highest;
}

double weeklyBarShare(double value, double highest) {
    // Written as negated comparisons so that a value that is not a number also gives 0. With a
    // highest of 200, a day of 150 gives 0.75 and a day of 1 gives 0.005, raised to 0.02.
    if (!(value > 0) || !(highest > 0))
        return 0;
    return std::clamp(value / highest, 0.02, 1.0);
}

// The two groups are not merged by time: up to five bookings come first, then up to five orders,
// each group newest first.
QList<ActivityEntry> activityFeed(const Records &records) {
    QList<ActivityEntry> feed;
    const QString currency = records.currency();
    const RecordList &bookings = records.list(CollectionId::Bookings);
    const RecordList &rooms = records.list(CollectionId::Rooms);
    const auto guests = guestNames(records);
    const auto totals = records.derived<BookingTotals>(CollectionId::Bookings, BookingTotals::read);
    for (qsizetype position : newest(totals->created, 5)) {
        const QJsonObject booking = bookings.at(position).toObject();
        feed.append(
            {QStringLiteral("Réservation CH ") +
                 nameOf(rooms, textField(booking, QLatin1StringView("roomId")), QLatin1StringView("number")),
             QStringLiteral("Client: ") +
                 guests->nameById.value(textField(booking, QLatin1StringView("guestId")))});
    }
    const auto digest = orderDigest(records);
    std::vector<std::pair<qint64, qsizetype>> created;
    created.reserve(digest->entries.size());
    // The index of a digest entry serves below as a position in the orders list, so the digest
    // must hold one entry per order, in list order.
    for (std::size_t i = 0; i < digest->entries.size(); ++i)
        created.emplace_back(digest->entries[i].createdMs, static_cast<qsizetype>(i));
    const RecordList &orders = records.list(CollectionId::Orders);
    for (qsizetype position : newest(std::move(created), 5)) {
        const QJsonObject order = orders.at(position).toObject();
        feed.append({QStringLiteral("Commande ") + orderPlace(records, order),
                     formatMoney(order.value(QLatin1StringView("totalPrice")), currency)});
    }
    return feed;
}

} // namespace orvalia::domain
