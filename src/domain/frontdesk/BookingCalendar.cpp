/*
 * Indexes the bookings by arrival day and draws the room chart from that index. Each record is
 * read into a stay; ordinary stays go into a sorted vector and very long ones into a second,
 * unsorted one, and both insertion and search rely on that split. Later changes are replayed one
 * operation at a time, and a false result tells the caller that the index no longer matches the
 * list. The chart asks the index for the stays of its days, clips each to the columns, and fills a
 * cell table that the lookups by row and column then read.
 */
#include "BookingCalendar.h"

#include "Booking.h"
#include "RecordIndexes.h"
#include "Room.h"
#include "Stays.h"

#include "domain/Records.h"

#include <QJsonObject>
#include <QLocale>

#include <algorithm>

namespace orvalia::domain {

namespace {

// A stay longer than this is kept apart from the others.
constexpr qint64 longStay = 92;

// Takes the first ten characters, so a full timestamp such as "2024-03-05T10:00" counts as its
// day. 0 stands for a text that is not a date, and readStay relies on it to reject the record.
qint64 julianDay(const QString &text) {
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    return day.isValid() ? day.toJulianDay() : 0;
}

bool byArrival(const BookingCalendar::Stay &a, const BookingCalendar::Stay &b) {
    return a.start < b.start;
}

} // namespace

// Fills every field before judging the dates, so on false the stay is filled but must be dropped,
// as build and follow do. A stay needs a readable arrival and a departure at least one day later;
// an unreadable departure gives 0 and fails the same test.
bool BookingCalendar::readStay(const QJsonObject &record, Stay &stay) {
    stay.id = textField(record, QLatin1StringView("id"));
    stay.idKey = recordKey(stay.id);
    stay.roomId = textField(record, QLatin1StringView("roomId"));
    stay.guestId = textField(record, QLatin1StringView("guestId"));
    stay.start = julianDay(textField(record, QLatin1StringView("startDate")));
    stay.end = julianDay(textField(record, QLatin1StringView("endDate")));
    stay.status = textField(record, QLatin1StringView("status"));
    stay.totalPrice = toAmount(record.value(QLatin1StringView("totalPrice")));
    stay.paymentMode = textField(record, QLatin1StringView("paymentMode"));
    stay.holds = holdsRoom(record);
    stay.inRoom = isInRoom(record);
    stay.expected = stay.holds && !stay.inRoom;
    return stay.start != 0 && stay.end > stay.start;
}

BookingCalendar BookingCalendar::build(const RecordList &bookings) {
    BookingCalendar calendar;
    calendar.m_stays.reserve(static_cast<std::size_t>(bookings.size()));
    for (const QJsonValue &value : bookings) {
        Stay stay;
        if (!readStay(value.toObject(), stay))
            continue;
        // A stay of 92 nights still counts as ordinary and one of 93 goes to the long list.
        // insertStay must split in the same way, or a long stay would raise m_longest and widen
        // every search.
        if (stay.end - stay.start > longStay) {
            calendar.m_long.push_back(std::move(stay));
        } else {
            calendar.m_longest = std::max(calendar.m_longest, stay.end - stay.start);
            calendar.m_stays.push_back(std::move(stay));
        }
    }
    // Bookings are mostly made in arrival order: the sort has little to do.
    std::stable_sort(calendar.m_stays.begin(), calendar.m_stays.end(), byArrival);
    // Counts all records, including those skipped above, because follow compares this number with
    // the size of the list.
    calendar.m_count = bookings.size();
    return calendar;
}

// Keeps m_stays sorted and m_longest at least as long as any ordinary stay, the two conditions
// overlapping depends on. The upper bound places a new stay after those arriving on the same day.
void BookingCalendar::insertStay(Stay stay) {
    if (stay.end - stay.start > longStay) {
        m_long.push_back(std::move(stay));
        return;
    }
    m_longest = std::max(m_longest, stay.end - stay.start);
    const auto at = std::upper_bound(m_stays.begin(), m_stays.end(), stay, byArrival);
    m_stays.insert(at, std::move(stay));
}

// Looks in both lists, since the caller does not know how long the stay was. The key comparison
// comes first and the id settles it. m_longest is not lowered: too large a value only makes a
// search start earlier, while too small a one would miss stays.
bool BookingCalendar::removeStay(const QString &id) {
    const quint64 key = recordKey(id);
    for (std::vector<Stay> *list : {&m_stays, &m_long}) {
        const auto it = std::find_if(list->begin(), list->end(),
                                     [&](const Stay &stay) { return stay.idKey == key && stay.id == id; });
        if (it != list->end()) {
            list->erase(it);
            return true;
        }
    }
    return false;
}

// Replays the operations in order. On false the calendar may already be partly changed, so it must
// not be used as it is.
bool BookingCalendar::follow(const RecordList &bookings, const QList<Change::Operation> &operations) {
    for (const Change::Operation &operation : operations) {
        if (const auto *insert = std::get_if<Change::Insert>(&operation)) {
            Stay stay;
            if (readStay(insert->record, stay))
                insertStay(std::move(stay));
            // The count goes up even when the dates were rejected, in step with build.
            ++m_count;
        } else if (const auto *replace = std::get_if<Change::Replace>(&operation)) {
            const QString id = textField(replace->record, QLatin1StringView("id"));
            // A record without valid dates is not kept, so it may not be found: that is fine.
            removeStay(id);
            Stay stay;
            if (readStay(replace->record, stay))
                insertStay(std::move(stay));
        } else if (const auto *remove = std::get_if<Change::Remove>(&operation)) {
            // Finds nothing when the record had no valid dates, yet the count must still drop
            // because the list lost a record.
            removeStay(remove->id);
            --m_count;
        } else {
            return false;
        }
    }
    // A last check that the replayed operations account for the whole list: a differing size means
    // the calendar does not describe it.
    return m_count == bookings.size();
}

// The pointers lead into the calendar's own vectors, so they hold only while that calendar exists
// and is not changed. A stay leaving on the first day is left out, since its last night was the
// one before.
std::vector<const BookingCalendar::Stay *> BookingCalendar::overlapping(const QDate &first, int days) const {
    std::vector<const Stay *> found;
    if (!first.isValid() || days <= 0)
        return found;
    const qint64 from = first.toJulianDay();
    const qint64 to = from + days;
    // Only stays that arrive after (from − the longest stay) can still be there on the first day.
    Stay probe;
    // With the first day at 1000 and a longest stay of 5, the search starts at arrivals on day
    // 995. A stay arriving on 994 ends on 999 at the latest and cannot reach the first day.
    probe.start = from - m_longest;
    auto it = std::lower_bound(m_stays.begin(), m_stays.end(), probe, byArrival);
    for (; it != m_stays.end() && it->start < to; ++it) {
        if (it->end > from)
            found.push_back(&*it);
    }
    for (const Stay &stay : m_long) {
        if (stay.start < to && stay.end > from)
            found.push_back(&stay);
    }
    return found;
}

std::shared_ptr<const BookingCalendar> bookingCalendar(const Records &records) {
    return records.derived<BookingCalendar>(
        CollectionId::Bookings, &BookingCalendar::build,
        [](BookingCalendar &calendar, const RecordList &list, const QList<Change::Operation> &done) {
            return calendar.follow(list, done);
        });
}

// The cells are stored row after row: with 7 days, row 2 and column 3 give index 17. A place
// outside the chart gives -1, just like a free night.
int PlanningGrid::barAt(int row, int column) const {
    if (row < 0 || row >= rows.size() || column < 0 || column >= days)
        return -1;
    return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(days) +
                 static_cast<std::size_t>(column)];
}

QString PlanningGrid::cellText(int row, int column) const {
    if (row < 0 || row >= rows.size() || column < 0 || column >= days)
        return {};
    const QString day = QLocale(QLocale::French, QLocale::France)
                            .toString(first.addDays(column), QStringLiteral("dddd d MMMM"));
    const QString place = QStringLiteral("Chambre %1, %2 : ").arg(rows.at(row).number, day);
    const int bar = barAt(row, column);
    if (bar < 0)
        return place + QStringLiteral("libre");
    const Bar &shown = bars.at(bar);
    // The nights are those of the whole stay, not just the columns shown. The last marker is the
    // plural ending: "1 nuit" but "3 nuits".
    return place + QStringLiteral("%1, %2, %3 nuit%4")
                       .arg(shown.guestName, shown.status)
                       .arg(shown.nights)
                       .arg(shown.nights > 1 ? QStringLiteral("s") : QString());
}

bool isShownOnPlanning(const QString &status, bool showClosed) {
    if (status == bookingStatus::cancelled || status == bookingStatus::finished)
        return showClosed;
    return true;
}

PlanningGrid planningGrid(const Records &records, const QDate &first, int days, bool showClosed) {
    PlanningGrid grid;
    grid.first = first;
    grid.days = std::max(0, days);
    const RecordList &rooms = records.list(CollectionId::Rooms);
    QHash<QString, int> rowOf;
    grid.rows.reserve(rooms.size());
    for (const QJsonValue &value : rooms) {
        const QJsonObject room = value.toObject();
        PlanningGrid::Row row;
        row.roomId = textField(room, QLatin1StringView("id"));
        row.number = textField(room, QLatin1StringView("number"));
        row.type = textField(room, QLatin1StringView("type"));
        row.status = textField(room, QLatin1StringView("status"));
        // A room recorded without a status therefore also counts among the free rooms below.
        if (row.status.isEmpty())
            row.status = roomStatus::available;
        rowOf.insert(row.roomId, static_cast<int>(grid.rows.size()));
        grid.rows.append(row);
    }
    // Sized before the early return, so that barAt can index the cells even when the first day is
    // invalid.
    grid.cells.assign(static_cast<std::size_t>(grid.rows.size()) * static_cast<std::size_t>(grid.days), -1);
    // Whether a blocking stay holds the room that night, for the free rooms of each day.
    std::vector<char> held(grid.cells.size(), 0);
    if (!first.isValid() || grid.days == 0)
        return grid;

    const auto names = guestNames(records);
    const qint64 from = first.toJulianDay();
    for (const BookingCalendar::Stay *stay : bookingCalendar(records)->overlapping(first, grid.days)) {
        // A stay whose room is not in the collection has no row, so it is neither drawn nor
        // counted.
        const auto row = rowOf.constFind(stay->roomId);
        if (row == rowOf.constEnd())
            continue;
        // Clips the stay to the chart. With the first day at 1000 and 7 days, a stay from 998 to
        // 1003 covers columns 0 to 2: the departure day is not a night. The overlap test ensures
        // that the first column never passes the last.
        const int firstColumn = static_cast<int>(std::max<qint64>(0, stay->start - from));
        const int lastColumn = static_cast<int>(std::min<qint64>(grid.days - 1, stay->end - 1 - from));
        const std::size_t base = static_cast<std::size_t>(*row) * static_cast<std::size_t>(grid.days);
        // Done before the status filter, so a stay that holds its room lowers the free count even
        // when it is not drawn.
        if (stay->holds) {
            for (int column = firstColumn; column <= lastColumn; ++column)
                held[base + static_cast<std::size_t>(column)] = 1;
        }
        if (!isShownOnPlanning(stay->status, showClosed))
            continue;
        PlanningGrid::Bar bar;
        bar.bookingId = stay->id;
        bar.row = *row;
        bar.firstColumn = firstColumn;
        bar.lastColumn = lastColumn;
        bar.startsBefore = stay->start < from;
        // With the first day at 1000 and 7 days, a departure on 1007 has its last night in column
        // 6 and fits; one on 1008 continues past the edge.
        bar.endsAfter = stay->end - 1 - from >= grid.days;
        bar.guestName = names->nameById.value(stay->guestId, QStringLiteral("Inconnu"));
        bar.status = stay->status;
        bar.startDate = QDate::fromJulianDay(stay->start).toString(Qt::ISODate);
        bar.endDate = QDate::fromJulianDay(stay->end).toString(Qt::ISODate);
        bar.nights = static_cast<int>(stay->end - stay->start);
        bar.totalPrice = stay->totalPrice;
        bar.paymentMode = stay->paymentMode;
        bar.holds = stay->holds;
        // A holding stay wins a night over a closed one drawn on the same cell.
        const int index = static_cast<int>(grid.bars.size());
        // The bar is appended after this loop, so its index is the current size of the list. Once
        // a holding bar has a cell it keeps it; a bar that does not hold gives way to whichever
        // comes later.
        for (int column = firstColumn; column <= lastColumn; ++column) {
            int &cell = grid.cells[base + static_cast<std::size_t>(column)];
            if (cell < 0 || !grid.bars.at(cell).holds)
                cell = index;
        }
        grid.bars.append(std::move(bar));
    }
    grid.freeRooms.fill(0, grid.days);
    for (int row = 0; row < grid.rows.size(); ++row) {
        if (grid.rows.at(row).status == roomStatus::maintenance)
            continue;
        const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.days);
        for (int column = 0; column < grid.days; ++column)
            grid.freeRooms[column] += held[base + static_cast<std::size_t>(column)] ? 0 : 1;
    }
    return grid;
}

} // namespace orvalia::domain
