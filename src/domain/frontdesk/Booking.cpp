/*
 * Decides whether a stay can be placed in a room, builds and removes booking records, and derives
 * from the bookings whether rooms count as occupied. Days are compared as plain texts, which works
 * because YYYY-MM-DD sorts in calendar order. Saving, deleting and the daily pass do not write to
 * the collections: they read Records and return a Decision whose Change carries the booking and
 * room records to store or remove. Conflict tests and room occupancy rest on the same rules, a
 * blocking status with no recorded departure and an extension for a guest who overstays, so a
 * change to one must be matched in the other.
 */
#include "Booking.h"

#include "Room.h"
#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"

#include <QDate>
#include <QSet>

#include <cmath>

namespace orvalia::domain {

namespace {

const QLatin1StringView idField("id");
const QLatin1StringView roomIdField("roomId");
const QLatin1StringView statusField("status");
const QLatin1StringView startField("startDate");
const QLatin1StringView endField("endDate");

// Equal days fail the test, so an accepted period has at least one night. An empty day on either
// side also fails, which makes the conflict tests answer "no conflict" while a form is half
// filled.
bool datesInOrder(const QString &arrival, const QString &departure) {
    return !arrival.isEmpty() && !departure.isEmpty() && departure > arrival;
}

// Both ends are inclusive because heldUntil gives the last held day, not the departure day: a stay
// from 2024-05-10 to 2024-05-12 holds the room on the 10th and 11th. roomsHeldOn applies the same
// test to several rooms, so the two must change together.
bool heldOn(const RecordList &bookings, const QString &roomId, const QString &day) {
    for (const QJsonValue &value : bookings) {
        const QJsonObject record = value.toObject();
        if (textField(record, roomIdField) != roomId || !holdsRoom(record))
            continue;
        if (textField(record, startField) <= day && day <= heldUntil(record, day))
            return true;
    }
    return false;
}

// Steps back on the calendar, so 2024-03-01 gives 2024-02-29. An unreadable day gives an empty
// text, which sorts before any real day; in heldUntil such a booking then holds nothing, unless
// its guest is in the room.
QString dayBefore(const QString &day) {
    const QDate date = QDate::fromString(day, Qt::ISODate);
    return date.isValid() ? date.addDays(-1).toString(Qt::ISODate) : QString();
}

} // namespace

// "Payé" is in this list and also in closedBookingStatuses(): a stay settled in advance is no
// longer billed but must still keep its room until the guest leaves.
const QStringList &blockingBookingStatuses() {
    static const QStringList statuses = {bookingStatus::confirmed, bookingStatus::inProgress,
                                         bookingStatus::paid};
    return statuses;
}

const QStringList &closedBookingStatuses() {
    static const QStringList statuses = {bookingStatus::paid, bookingStatus::cancelled,
                                         bookingStatus::finished};
    return statuses;
}

bool isBlockingStatus(const QString &status) {
    return blockingBookingStatuses().contains(status);
}

// Reads just the two fields it needs, since it runs on each booking of a scan. It must give the
// same answer as Booking::holdsRoom.
bool holdsRoom(const QJsonObject &booking) {
    return isBlockingStatus(textField(booking, statusField)) &&
           textField(booking, QLatin1StringView("departedOn")).isEmpty();
}

bool isInRoom(const QJsonObject &booking) {
    return Booking::fromJson(booking).isInRoom();
}

QString heldUntil(const QJsonObject &booking, const QString &today) {
    const QString lastNight = dayBefore(textField(booking, endField));
    // With a departure on 2024-05-10 the last night is the 9th. On the 10th a guest still in the
    // room makes this return the 10th, and the next day the 11th, until a departure is recorded.
    // An empty `today` turns the extension off.
    if (!today.isEmpty() && lastNight < today && isInRoom(booking))
        return today;
    return lastNight;
}

const QStringList &standardPaymentModes() {
    // The order carries meaning: the first entry is the default mode, and standardPaymentModeFor
    // picks "A l'arrivée" by its position.
    static const QStringList modes = {QStringLiteral("A la réservation"), QStringLiteral("A l'arrivée"),
                                      QStringLiteral("Au départ")};
    return modes;
}

QString standardPaymentModeFor(const QString &mode) {
    // The two spellings differ only in the apostrophe character, so without this mapping the
    // typographic one would be taken for a free text mode.
    if (mode == QStringLiteral("A l’arrivée"))
        return standardPaymentModes().at(1);
    return mode;
}

bool isStandardPaymentMode(const QString &mode) {
    return standardPaymentModes().contains(standardPaymentModeFor(mode));
}

Booking Booking::fromJson(const QJsonObject &record) {
    Booking booking;
    booking.id = textField(record, idField);
    booking.roomId = textField(record, roomIdField);
    booking.guestId = textField(record, QLatin1StringView("guestId"));
    booking.startDate = textField(record, startField);
    booking.endDate = textField(record, endField);
    booking.totalPrice = toAmount(record.value(QLatin1StringView("totalPrice")));
    booking.paymentMode = textField(record, QLatin1StringView("paymentMode"));
    booking.status = textField(record, statusField);
    booking.createdAt = textField(record, QLatin1StringView("createdAt"));
    booking.arrivedOn = textField(record, QLatin1StringView("arrivedOn"));
    booking.departedOn = textField(record, QLatin1StringView("departedOn"));
    return booking;
}

// Builds a new record from the struct alone, so a stored field that the struct does not have is
// lost when a booking goes through fromJson and back.
QJsonObject Booking::toJson() const {
    QJsonObject record{
        {QStringLiteral("id"), id},
        {QStringLiteral("roomId"), roomId},
        {QStringLiteral("guestId"), guestId},
        {QStringLiteral("startDate"), startDate},
        {QStringLiteral("endDate"), endDate},
        {QStringLiteral("totalPrice"), totalPrice},
        {QStringLiteral("paymentMode"), paymentMode},
        {QStringLiteral("status"), status},
        {QStringLiteral("createdAt"), createdAt},
    };
    // The two recorded days are left out while empty, so a booking that was never checked in
    // carries no such keys; fromJson reads them back as empty.
    if (!arrivedOn.isEmpty())
        record.insert(QStringLiteral("arrivedOn"), arrivedOn);
    if (!departedOn.isEmpty())
        record.insert(QStringLiteral("departedOn"), departedOn);
    return record;
}

bool Booking::isOpen() const {
    return !closedBookingStatuses().contains(status);
}

// A departure implies an arrival, so a "Terminé" booking with no `arrivedOn` still counts as
// arrived.
bool Booking::hasArrived() const {
    return !arrivedOn.isEmpty() || status == bookingStatus::inProgress || hasDeparted();
}

bool Booking::hasDeparted() const {
    return !departedOn.isEmpty() || status == bookingStatus::finished || status == bookingStatus::leftUnpaid;
}

// Cancellation is tested on its own because a cancelled booking can still carry an `arrivedOn`,
// which would otherwise place the guest in the room.
bool Booking::isInRoom() const {
    return status != bookingStatus::cancelled && hasArrived() && !hasDeparted();
}

// No arrival is required, unlike isInRoom: a confirmed booking holds its room before the guest
// comes.
bool Booking::holdsRoom() const {
    return isBlockingStatus(status) && departedOn.isEmpty();
}

bool Booking::coversDay(const QString &day) const {
    return !startDate.isEmpty() && !endDate.isEmpty() && startDate <= day && day < endDate;
}

bool hasBookingConflict(const RecordList &bookings, const QString &roomId, const QString &arrival,
                        const QString &departure, const QString &excludedId, const QString &today) {
    if (!datesInOrder(arrival, departure))
        return false;
    for (const QJsonValue &value : bookings) {
        const QJsonObject record = value.toObject();
        if (textField(record, roomIdField) != roomId)
            continue;
        // Leaves out the booking being edited, which would otherwise conflict with its own stored
        // dates.
        if (!excludedId.isEmpty() && textField(record, idField) == excludedId)
            continue;
        if (!holdsRoom(record))
            continue;
        QString end = textField(record, endField);
        // The end is exclusive, so holding the room through today means ending tomorrow. If today
        // is 2024-05-10 and the guest should have left on the 9th, the end becomes the 11th: an
        // arrival on the 10th conflicts, one on the 11th does not.
        if (!today.isEmpty() && end <= today && isInRoom(record))
            end = QDate::fromString(today, Qt::ISODate).addDays(1).toString(Qt::ISODate);
        if (periodsOverlap(arrival, departure, textField(record, startField), end))
            return true;
    }
    return false;
}

int computeNights(const QString &arrival, const QString &departure) {
    // Keeps the date part alone, so a full ISO moment such as 2024-05-10T14:00 is read as its day.
    const QDate from = QDate::fromString(arrival.left(10), Qt::ISODate);
    const QDate to = QDate::fromString(departure.left(10), Qt::ISODate);
    if (!from.isValid() || !to.isValid())
        return 1;
    // From 2024-03-30 to 2024-04-02 gives 3 nights. Equal or reversed days give 1, as unreadable
    // ones do above, so a price computed from the result covers at least one night.
    return std::max<qint64>(1, from.daysTo(to));
}

// Leaves `m_today` empty, so a calendar built this way uses the planned departure days and does
// not extend overdue stays.
RoomCalendar::RoomCalendar(const RecordList &bookings)
    : m_spans(std::make_shared<const BookingSpans>(BookingSpans::build(bookings))) {}

RoomCalendar::RoomCalendar(std::shared_ptr<const BookingSpans> spans, QString today)
    : m_spans(std::move(spans))
    , m_today(std::move(today)) {}

// Must answer as hasBookingConflict does for the same bookings and day, since the form offers
// rooms with this one and saveBooking decides with the other. A default-constructed calendar has
// no spans and reports no conflict.
bool RoomCalendar::hasConflict(const QString &roomId, const QString &arrival, const QString &departure,
                               const QString &excludedId) const {
    if (!m_spans || !datesInOrder(arrival, departure))
        return false;
    // The room is not part of the cache key, because the set holds the conflicting rooms for the
    // whole period. The spans and `m_today` do not change after construction, so these three
    // values are enough to tell when the set is stale. The cache is written from a const method
    // without a lock, so one calendar must not be shared between threads.
    if (!m_ready || arrival != m_arrival || departure != m_departure || excludedId != m_excludedId) {
        m_heldRooms.clear();
        for (const BookingSpans::Span &span : m_spans->spans) {
            if (!span.blocking || span.end.isEmpty() || span.start.isEmpty())
                continue;
            // Same extension as in hasBookingConflict: an overdue guest holds the room through
            // today, so the exclusive end moves to tomorrow.
            const bool overdue = span.inRoom && !m_today.isEmpty() && span.end <= m_today;
            const QString end =
                overdue ? QDate::fromString(m_today, Qt::ISODate).addDays(1).toString(Qt::ISODate) : span.end;
            if (!periodsOverlap(arrival, departure, span.start, end))
                continue;
            if (!excludedId.isEmpty() && span.id == excludedId)
                continue;
            m_heldRooms.insert(span.roomId);
        }
        m_arrival = arrival;
        m_departure = departure;
        m_excludedId = excludedId;
        m_ready = true;
    }
    return m_heldRooms.contains(roomId);
}

QList<RoomChoice> roomChoices(const RecordList &rooms, const RoomCalendar &calendar, const QString &arrival,
                              const QString &departure, const QString &editingId,
                              const QString &editingRoomId) {
    QList<RoomChoice> choices;
    choices.reserve(rooms.size());
    for (const QJsonValue &value : rooms) {
        const Room room = Room::fromJson(value.toObject());
        const bool inMaintenance = room.status == roomStatus::maintenance;
        RoomChoice choice;
        choice.roomId = room.id;
        // The first room with a new period fills the calendar's set, and the following rooms are
        // plain lookups in it. Changing the arguments from room to room would rebuild the set each
        // time.
        choice.conflict = calendar.hasConflict(room.id, arrival, departure, editingId);
        choice.available = !inMaintenance && !choice.conflict;
        // Keeping the edited booking's own room selectable lets the form show it even when it has
        // gone into maintenance. Such a choice has `selectable` true and `available` false, and
        // its label pairs "✓" with the maintenance state.
        choice.selectable = choice.available || (!editingRoomId.isEmpty() && room.id == editingRoomId);
        // Maintenance takes precedence over a conflict in the text, while `conflict` itself is
        // still set for a room that has both.
        const QString state = choice.available ? QStringLiteral("Disponible sur ces dates")
                              : inMaintenance  ? roomStatus::maintenance
                                               : QStringLiteral("Déjà réservée sur ces dates");
        choice.label = QStringLiteral("%1 Chambre %2 (%3) — %4")
                           .arg(choice.selectable ? QStringLiteral("✓") : QStringLiteral("✕"), room.number,
                                room.type, state);
        choices.append(choice);
    }
    return choices;
}

QString availableRoomsText(int count) {
    return QStringLiteral("%1 chambre(s) disponible(s) pour la période choisie.").arg(count);
}

QString bookingMessages::conflict(const QString &roomNumber) {
    return QStringLiteral("La chambre %1 est déjà réservée/occupée pendant tout ou partie de cette période. "
                          "Choisissez une autre chambre ou d'autres dates.")
        .arg(roomNumber);
}

namespace {

// The rooms among `roomIds` that a blocking booking holds on `day`, in one pass over the bookings.
QSet<QString> roomsHeldOn(const RecordList &bookings, const QSet<QString> &roomIds, const QString &day) {
    QSet<QString> held;
    for (const QJsonValue &value : bookings) {
        const QJsonObject record = value.toObject();
        const QString roomId = textField(record, roomIdField);
        // The set lookups come first, so a room already found held costs no further status or date
        // checks for its remaining bookings.
        if (!roomIds.contains(roomId) || held.contains(roomId) || !holdsRoom(record))
            continue;
        if (textField(record, startField) <= day && day <= heldUntil(record, day))
            held.insert(roomId);
    }
    return held;
}

} // namespace

QList<QJsonObject> syncRoomOccupancy(const RecordList &rooms, const RecordList &bookings,
                                     const QStringList &roomIds, const QString &today) {
    QSet<QString> wanted;
    for (const QString &roomId : roomIds) {
        if (!roomId.isEmpty())
            wanted.insert(roomId);
    }
    // Occupancy is worked out once for all the wanted rooms, so the loop below does not go through
    // the bookings again for each room.
    const QSet<QString> held = roomsHeldOn(bookings, wanted, today);
    QList<QJsonObject> changed;
    QSet<QString> seen;
    for (const QString &roomId : roomIds) {
        // saveBooking passes the same room twice when an edit keeps the room, and this makes it
        // yield a single change. Results follow the order of `roomIds`.
        if (roomId.isEmpty() || seen.contains(roomId))
            continue;
        seen.insert(roomId);
        const qsizetype index = indexOfRecord(rooms, roomId);
        if (index < 0)
            continue;
        QJsonObject record = rooms.at(index).toObject();
        const QString status = Room::fromJson(record).status;
        // These two states are set apart from the bookings, so occupancy must not overwrite them,
        // even when a booking holds the room today.
        if (status == roomStatus::cleaning || status == roomStatus::maintenance)
            continue;
        const QString next = held.contains(roomId) ? roomStatus::occupied : roomStatus::available;
        // Compares the stored text, so a room that already agrees produces no change, and
        // followTodaysBookings can report that there is nothing to do.
        if (textField(record, statusField) == next)
            continue;
        record.insert(QStringLiteral("status"), next);
        changed.append(record);
    }
    return changed;
}

Decision followTodaysBookings(const Records &records, const QString &today) {
    const RecordList &rooms = records.list(CollectionId::Rooms);
    QStringList roomIds;
    roomIds.reserve(rooms.size());
    for (const QJsonValue &value : rooms)
        roomIds << textField(value.toObject(), QLatin1StringView("id"));
    Change change;
    for (const QJsonObject &room :
         syncRoomOccupancy(rooms, records.list(CollectionId::Bookings), roomIds, today))
        change.replace(CollectionId::Rooms, room);
    return change.isEmpty() ? Decision::ignored() : Decision::accepted(std::move(change));
}

BookingForm BookingForm::fromBooking(const Booking &booking) {
    return {booking.guestId, booking.roomId, booking.startDate, booking.endDate, booking.paymentMode};
}

Decision saveBooking(const Records &records, const BookingForm &form, const QString &editingId,
                     const Clock &clock, IdSource &ids) {
    const RecordList &rooms = records.list(CollectionId::Rooms);
    const RecordList &bookings = records.list(CollectionId::Bookings);
    if (form.roomId.isEmpty() || form.guestId.isEmpty() || form.startDate.isEmpty() || form.endDate.isEmpty())
        return Decision::ignored();
    if (form.endDate <= form.startDate)
        return Decision::refused(bookingMessages::datesOutOfOrder);

    // A missing room does not stop here: the conflict test runs first, and its message then has an
    // empty room number. The refusal for an unknown room comes after it.
    const qsizetype roomIndex = indexOfRecord(rooms, form.roomId);
    const Room room = roomIndex >= 0 ? Room::fromJson(rooms.at(roomIndex).toObject()) : Room();
    const QString today = todayText(clock);
    if (hasBookingConflict(bookings, form.roomId, form.startDate, form.endDate, editingId, today))
        return Decision::refused(bookingMessages::conflict(roomIndex >= 0 ? room.number : QString()));
    if (roomIndex < 0 || room.status == roomStatus::maintenance)
        return Decision::refused(bookingMessages::roomUnavailable);

    // An `editingId` that is no longer among the bookings gives -1, and the form is then saved as
    // a new booking under a new id.
    const qsizetype editedIndex = editingId.isEmpty() ? -1 : indexOfRecord(bookings, editingId);
    const Booking previous =
        editedIndex >= 0 ? Booking::fromJson(bookings.at(editedIndex).toObject()) : Booking();
    const bool editing = editedIndex >= 0;

    Booking booking;
    booking.id = editing ? editingId : ids.newShortId();
    booking.roomId = form.roomId;
    booking.guestId = form.guestId;
    booking.startDate = form.startDate;
    booking.endDate = form.endDate;
    // The total is recomputed from the room's current price on each save, edits included: 3 nights
    // at 80 give 240, whatever the booking held before.
    booking.totalPrice = roundMoney(room.price * computeNights(form.startDate, form.endDate));
    const QString mode = form.paymentMode.trimmed().isEmpty() ? defaultPaymentMode() : form.paymentMode;
    booking.paymentMode = mode;
    // A booking restored without its status or creation moment gets them now, as a new one would.
    booking.status = editing && !previous.status.isEmpty() ? previous.status : bookingStatus::confirmed;
    booking.createdAt =
        editing && !previous.createdAt.isEmpty() ? previous.createdAt : isoMoment(clock.now());
    // An edited stay keeps its recorded arrival and departure.
    booking.arrivedOn = editing ? previous.arrivedOn : QString();
    booking.departedOn = editing ? previous.departedOn : QString();

    Change change;
    // A copy of the bookings as they will be once the change is applied. Room occupancy has to be
    // worked out on it, since `records` still holds the state before the save.
    RecordList after = bookings;
    if (editing) {
        change.replace(CollectionId::Bookings, booking.toJson());
        after.replace(editedIndex, booking.toJson());
    } else {
        change.insert(CollectionId::Bookings, booking.toJson());
        after.append(booking.toJson());
    }

    // A new booking that does not cover today cannot alter today's occupancy, so the rooms are
    // left untouched. An edit is always checked, because it may move a stay away from today.
    if (editing || booking.coversDay(today)) {
        QStringList concerned{booking.roomId};
        // The room the booking had before may become free when the stay moves to another one, so
        // both are brought in line.
        if (editing)
            concerned << previous.roomId;
        for (const QJsonObject &roomRecord : syncRoomOccupancy(rooms, after, concerned, today))
            change.replace(CollectionId::Rooms, roomRecord);
    }
    return Decision::accepted(std::move(change));
}

QString bookingDeletionQuestion(const Records &records, const Booking &booking) {
    const RecordList &guests = records.list(CollectionId::Guests);
    const qsizetype guestIndex = booking.guestId.isEmpty() ? -1 : indexOfRecord(guests, booking.guestId);
    const QString guest = guestIndex >= 0
                              ? textField(guests.at(guestIndex).toObject(), QLatin1StringView("name"))
                              : QStringLiteral("ce client");
    const QString note =
        booking.status == bookingStatus::paid
            ? QStringLiteral(" Les écritures comptables et factures déjà créées ne seront pas "
                             "supprimées.")
            : QString();
    // The four values go in through one arg() call, which replaces the markers in a single pass.
    // With chained calls, a guest name containing "%2" would be filled in by the next value.
    return QStringLiteral("Supprimer la réservation de %1 du %2 au %3 ?%4")
        .arg(guest, booking.startDate, booking.endDate, note);
}

Decision deleteBooking(const Records &records, const QString &bookingId, const QString &today) {
    const RecordList &rooms = records.list(CollectionId::Rooms);
    const RecordList &bookings = records.list(CollectionId::Bookings);
    const qsizetype index = indexOfRecord(bookings, bookingId);
    if (index < 0)
        return Decision::ignored();
    const Booking booking = Booking::fromJson(bookings.at(index).toObject());
    Change change;
    change.remove(CollectionId::Bookings, bookingId);

    const qsizetype roomIndex = booking.roomId.isEmpty() ? -1 : indexOfRecord(rooms, booking.roomId);
    if (roomIndex >= 0) {
        QJsonObject room = rooms.at(roomIndex).toObject();
        // Only an occupied room can be freed by the deletion; a room in any other state keeps it.
        if (textField(room, statusField) == roomStatus::occupied) {
            // The deleted booking is taken out of a copy before the test, as it would otherwise
            // still hold the room. Another booking holding the room today keeps it occupied.
            RecordList remaining = bookings;
            remaining.removeAt(index);
            if (!heldOn(remaining, booking.roomId, today)) {
                room.insert(QStringLiteral("status"), roomStatus::available);
                change.replace(CollectionId::Rooms, room);
            }
        }
    }
    return Decision::accepted(std::move(change));
}

} // namespace orvalia::domain
