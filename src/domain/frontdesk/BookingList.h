#pragma once

#include "domain/ListSearch.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace orvalia::domain {

class Records;

// What the bookings list's search and period need from each booking, in collection order: its
// status (folded), its reference (its id), its stay from the arrival to the departure day, and
// its guest and room, whose name and number are looked up when filtering. Read once per value of
// the bookings, then brought in line with each change.
struct BookingSearch {
    enum Link { GuestLink, RoomLink };
    SearchKeys keys;

    static SearchKeys::Source source(const StoredFields &booking);
    static BookingSearch read(const RecordList &bookings);
};
std::shared_ptr<const BookingSearch> bookingSearch(const Records &records);

// Each guest's name as searches compare it (foldForSearch), by guest id.
struct FoldedGuestNames {
    QHash<QString, QString> byId;
    static FoldedGuestNames build(const RecordList &guests);
    // Follows guests added or edited; false for a removal (read again then).
    bool follow(const QList<Change::Operation> &done);
};
std::shared_ptr<const FoldedGuestNames> foldedGuestNames(const Records &records);
// The folded texts of linked records, by slot: the guests' names and the rooms' "CH {number}".
QStringList foldedGuestTexts(const Records &records, const QStringList &guestIds);
QStringList foldedRoomTexts(const Records &records, const QStringList &roomIds);

// The positions in `hotel_bookings` of the bookings a filter keeps, newest arrival first (among
// equal arrivals the booking recorded last first). A booking is in a period when its stay, from
// its arrival day to its departure day (both included), meets it. The words are looked for in the
// guest's name, the room's number ("CH 101"), the status and the booking's reference.
std::vector<qsizetype> filterBookings(const Records &records, const ListFilter &filter);

} // namespace orvalia::domain
