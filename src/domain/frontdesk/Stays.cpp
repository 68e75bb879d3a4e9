/*
 * Carries out the front desk's actions on bookings and rooms: arrivals, departures, moves,
 * shortened stays, cancellations, rooms made ready, and the lists for the day. An action looks its
 * record up in a const Records, checks it, and returns a Decision: ignored when there is nothing
 * to act on, refused with a message, or accepted with a Change to apply. New dates go through
 * moveBooking, which relies on saveBooking for the checks and the total. The question functions
 * are separate and change nothing, so a caller asks first and acts afterwards. Days are compared
 * as ISO text, where alphabetical order is date order.
 */
#include "Stays.h"

#include "Booking.h"
#include "BookingCalendar.h"
#include "RecordIndexes.h"
#include "Room.h"

#include "domain/Formatting.h"
#include "domain/Records.h"

#include <QDate>
#include <QJsonObject>

#include <cmath>

namespace orvalia::domain {

namespace {

// Key used to read a room's status. withStatus and checkIn write the same key through their own
// literals, so all of them must change together.
const QLatin1StringView statusField("status");

// Result of a booking lookup. `index` is the row in the bookings list, -1 when not found, and is
// what replaceAt needs; `record` keeps the raw JSON so that an action rewrites a few fields and
// leaves the others intact.
struct Found {
    qsizetype index = -1;
    Booking booking;
    QJsonObject record;
};

// The row comes from the index derived by bookingSpans, not from a scan of the list. On a miss,
// `booking` and `record` stay at their defaults, so callers that act on the booking test `index`
// first.
Found findBooking(const Records &records, const QString &bookingId) {
    Found found;
    if (bookingId.isEmpty())
        return found;
    found.index = bookingSpans(records)->rowById.value(bookingId, -1);
    if (found.index >= 0) {
        found.record = records.list(CollectionId::Bookings).at(found.index).toObject();
        found.booking = Booking::fromJson(found.record);
    }
    return found;
}

// A missing room and an empty id both give an empty object, which callers detect with isEmpty().
QJsonObject roomRecord(const Records &records, const QString &roomId) {
    const RecordList &rooms = records.list(CollectionId::Rooms);
    const qsizetype index = roomId.isEmpty() ? -1 : indexOfRecord(rooms, roomId);
    return index < 0 ? QJsonObject() : rooms.at(index).toObject();
}

QString guestName(const Records &records, const QString &guestId) {
    return guestNames(records)->nameById.value(guestId, QStringLiteral("ce client"));
}

// A room without a status counts as available. That includes the empty object roomRecord returns
// for a missing room, so a caller that must tell the two apart checks isEmpty() first.
QString roomStatusOf(const QJsonObject &room) {
    const QString status = textField(room, statusField);
    return status.isEmpty() ? roomStatus::available : status;
}

// A booking whose guest is awaited: it holds its room and the guest has not arrived, paid in
// advance or not.
bool isExpected(const Booking &booking) {
    return booking.holdsRoom() && !booking.hasArrived();
}

// Takes the record by value: the caller's copy keeps its old status, and the result is the full
// record to put in a Change.
QJsonObject withStatus(QJsonObject record, const QString &status) {
    record.insert(QStringLiteral("status"), status);
    return record;
}

// The bookings list once the change's booking operations are applied.
RecordList bookingsAfter(const Records &records, const Change &change) {
    // Works on a copy, so a change can be examined before it is applied. checkIn reads the moved
    // booking back from it, and cancelBooking recounts room occupancy with it.
    RecordList after = records.list(CollectionId::Bookings);
    for (const auto &[id, operation] : change.operations()) {
        if (id == CollectionId::Bookings)
            applyOperation(after, operation);
    }
    return after;
}

} // namespace

QString stayMessages::roomInMaintenance(const QString &roomNumber) {
    return QStringLiteral("La chambre %1 est en maintenance : déplacez la réservation vers une autre "
                          "chambre avant l’arrivée.")
        .arg(roomNumber);
}

Decision moveBooking(const Records &records, const QString &bookingId, const QString &roomId,
                     const QString &startDate, const QString &endDate, const Clock &clock, IdSource &ids,
                     bool keepTotal) {
    const Found found = findBooking(records, bookingId);
    if (found.index < 0)
        return Decision::ignored();
    // The form starts from the stored booking, so whatever is not a room or a date is submitted
    // again as it was.
    BookingForm form = BookingForm::fromBooking(found.booking);
    form.roomId = roomId;
    form.startDate = startDate;
    form.endDate = endDate;
    // Passing the existing id makes this a save of that booking, not a new one. A refusal comes
    // back unchanged, with the form's own message.
    Decision saved = saveBooking(records, form, bookingId, clock, ids);
    if (!saved.isAccepted() || !keepTotal)
        return saved;
    // The stay keeps the total it was sold at.
    Change change;
    // The accepted change is rebuilt from its Replace operations: the booking gets the old total
    // back, while the other replaced records are carried over as they are.
    for (const auto &[id, operation] : saved.change.operations()) {
        const auto *replaced = std::get_if<Change::Replace>(&operation);
        if (id == CollectionId::Bookings && replaced) {
            QJsonObject record = replaced->record;
            // The raw JSON value is copied, not the parsed number, so the stored total keeps its
            // exact form.
            record.insert(QStringLiteral("totalPrice"), found.record.value(QLatin1StringView("totalPrice")));
            change.replace(id, record);
        } else if (replaced) {
            change.replace(id, replaced->record);
        }
    }
    return Decision::accepted(std::move(change));
}

namespace {

QString currencyOf(const Records &records) {
    const QString code = textField(records.settings(), QLatin1StringView("currency"));
    return code.isEmpty() ? defaultCurrencyCode() : code;
}

// The total a booking would take in a room over some days, as saving the form computes it.
double totalFor(const Records &records, const QString &roomId, const QString &startDate,
                const QString &endDate) {
    // A price that is not a finite number counts as 0, which keeps NaN out of the questions. At
    // 90000 a night, three nights give 270000.
    const double price = toAmount(roomRecord(records, roomId).value(QLatin1StringView("price")));
    return roundMoney((std::isfinite(price) ? price : 0.0) * computeNights(startDate, endDate));
}

} // namespace

QString moveQuestion(const Records &records, const QString &bookingId, const QString &roomId,
                     const QString &startDate, const QString &endDate) {
    const Found found = findBooking(records, bookingId);
    const auto number = [&](const QString &id) {
        return textField(roomRecord(records, id), QLatin1StringView("number"));
    };
    const QString currency = currencyOf(records);
    const double before = found.booking.totalPrice;
    const double after = totalFor(records, roomId, startDate, endDate);
    // Totals are doubles, so they are compared with a tolerance of half a hundredth: 270000 and
    // 270000.004 count as unchanged.
    const QString total = std::abs(after - before) < 0.005
                              ? QStringLiteral("Total inchangé : %1.").arg(formatMoney(before, currency))
                              : QStringLiteral("Total : %1, puis %2.")
                                    .arg(formatMoney(before, currency), formatMoney(after, currency));
    // The values are passed in a single arg() call, which replaces the markers in one pass: a
    // guest name containing "%2" is not itself filled in.
    return QStringLiteral(
               "Déplacer le séjour de %1 de la chambre %2 (%3 — %4) vers la chambre %5 (%6 — %7) ? %8")
        .arg(guestName(records, found.booking.guestId), number(found.booking.roomId),
             formatDate(found.booking.startDate), formatDate(found.booking.endDate), number(roomId),
             formatDate(startDate), formatDate(endDate), total);
}

PriceQuestion movePriceQuestion(const Records &records, const QString &bookingId, const QString &roomId,
                                const QString &startDate, const QString &endDate) {
    const Found found = findBooking(records, bookingId);
    if (found.index < 0)
        return {};
    const double before = found.booking.totalPrice;
    // Same tolerance as moveQuestion below, so both agree on whether the total changes. An empty
    // PriceQuestion means there is nothing to ask.
    const double after = totalFor(records, roomId, startDate, endDate);
    if (std::abs(after - before) < 0.005)
        return {};
    const QString currency = currencyOf(records);
    // The confirm label carries the new total and the keep label the old one; the keep answer
    // corresponds to moveBooking with keepTotal set.
    return {QStringLiteral("Le total du séjour passe de %1 à %2 aux prix de la chambre. Appliquer le nouveau "
                           "total, ou garder %1 ?")
                .arg(formatMoney(before, currency), formatMoney(after, currency)),
            QStringLiteral("Appliquer %1").arg(formatMoney(after, currency)),
            QStringLiteral("Garder %1").arg(formatMoney(before, currency))};
}

// Both questions can apply to one arrival, the early date first. Whether the arrival is allowed is
// not tested here: checkIn decides that and may still refuse after the answers.
QList<StayQuestion> checkInQuestions(const Records &records, const QString &bookingId, const QString &today) {
    QList<StayQuestion> questions;
    const Found found = findBooking(records, bookingId);
    if (found.index < 0)
        return questions;
    const Booking &booking = found.booking;
    if (booking.startDate > today) {
        questions.append({QStringLiteral("La réservation de %1 commence le %2. Enregistrer l’arrivée dès "
                                         "aujourd’hui ? Le séjour commencera aujourd’hui et son total sera "
                                         "recalculé.")
                              .arg(guestName(records, booking.guestId), formatDate(booking.startDate)),
                          stayMessages::checkInConfirm});
    }
    const QJsonObject room = roomRecord(records, booking.roomId);
    if (roomStatusOf(room) == roomStatus::cleaning) {
        questions.append(
            {QStringLiteral("La chambre %1 est encore en ménage. Enregistrer l’arrivée quand même ?")
                 .arg(textField(room, QLatin1StringView("number"))),
             stayMessages::checkInConfirm});
    }
    return questions;
}

Decision checkIn(const Records &records, const QString &bookingId, const QString &today, const Clock &clock,
                 IdSource &ids) {
    const Found found = findBooking(records, bookingId);
    if (found.index < 0)
        return Decision::ignored();
    const Booking &booking = found.booking;
    // The checks run from the booking to its room, and the first that fails gives the message. A
    // second check-in stops here, since the guest has then arrived.
    if (!isExpected(booking))
        return Decision::refused(stayMessages::notConfirmed);
    // The departure day is not a night of the stay: a booking ending on 2026-12-19 can be checked
    // in on the 18th but not on the 19th.
    if (booking.endDate.isEmpty() || booking.endDate <= today)
        return Decision::refused(stayMessages::stayOver);
    // The empty test has to come before the status test, because a missing room would otherwise
    // read as available.
    const QJsonObject room = roomRecord(records, booking.roomId);
    if (room.isEmpty())
        return Decision::refused(bookingMessages::roomUnavailable);
    if (roomStatusOf(room) == roomStatus::maintenance)
        return Decision::refused(
            stayMessages::roomInMaintenance(textField(room, QLatin1StringView("number"))));

    // Paid in advance or not, the guest is in the room from now on; only an unpaid booking
    // changes status.
    const auto arrived = [&](QJsonObject record) {
        // The original booking's status is tested, even when the record passed in is the moved
        // one.
        if (booking.status == bookingStatus::confirmed)
            record.insert(QStringLiteral("status"), bookingStatus::inProgress);
        record.insert(QStringLiteral("arrivedOn"), today);
        return record;
    };
    QJsonObject record = found.record;
    Change change;
    if (booking.startDate > today) {
        // An early arrival: the stay begins today, as if the form had been saved with that date.
        const Decision moved =
            moveBooking(records, bookingId, booking.roomId, today, booking.endDate, clock, ids);
        if (!moved.isAccepted())
            return moved;
        // Only the booking is taken from the move, with its new start and total. Its arrival
        // fields are then added, so that a single replacement carries both; the room is set
        // separately below.
        const RecordList after = bookingsAfter(records, moved.change);
        record = after.at(indexOfRecord(after, bookingId)).toObject();
        change.replace(CollectionId::Bookings, arrived(record));
    } else {
        // The start day stays as booked for a late arrival. The row found above is still valid
        // because the same Records is used throughout.
        change.replaceAt(CollectionId::Bookings, arrived(record), found.index);
    }
    // Set outright, without syncRoomOccupancy: the guest is now in the room, even if it was still
    // being cleaned.
    change.replace(CollectionId::Rooms, withStatus(room, roomStatus::occupied));
    return Decision::accepted(std::move(change));
}

// A stay begun on 2026-12-16 and left the same day ends on the 17th; left on the 18th, it ends on
// the 18th. A missing or unreadable start falls back to today.
QString departureDay(const Booking &booking, const QString &today) {
    if (booking.startDate.isEmpty() || booking.startDate < today)
        return today;
    const QDate start = QDate::fromString(booking.startDate, Qt::ISODate);
    return start.isValid() ? start.addDays(1).toString(Qt::ISODate) : today;
}

namespace {

// Whether a stay is booked beyond the day a departure today would end it.
bool bookedBeyond(const Booking &booking, const QString &today) {
    // With a start on 2026-12-16 and a departure that day, an end on the 17th leaves nothing to
    // cut, while an end on the 19th does. An empty end date gives false, as empty text sorts
    // before any day.
    return !booking.startDate.isEmpty() && booking.startDate <= today &&
           departureDay(booking, today) < booking.endDate;
}

} // namespace

StayQuestion shortenQuestion(const Records &records, const QString &bookingId, const QString &today) {
    const Found found = findBooking(records, bookingId);
    const Booking &booking = found.booking;
    if (found.index < 0 || !bookedBeyond(booking, today))
        return {};
    // Counted to departureDay, the same end shortenStay saves, so the number of nights shown
    // matches the stay that results.
    const int nights = computeNights(booking.startDate, departureDay(booking, today));
    return {QStringLiteral("Le séjour de %1 est réservé jusqu’au %2 et se termine aujourd’hui. Écourter le "
                           "séjour (%3 nuit%4) et recalculer son total ?")
                .arg(guestName(records, booking.guestId), formatDate(booking.endDate))
                .arg(nights)
                .arg(nights > 1 ? QStringLiteral("s") : QString()),
            stayMessages::shortenConfirm};
}

// Must run before checkOut when the total is to follow the nights spent: checkOut cuts the end
// date itself, after which bookedBeyond is false and this is ignored.
Decision shortenStay(const Records &records, const QString &bookingId, const QString &today,
                     const Clock &clock, IdSource &ids) {
    const Found found = findBooking(records, bookingId);
    const Booking &booking = found.booking;
    if (found.index < 0 || !bookedBeyond(booking, today))
        return Decision::ignored();
    // Room and start are unchanged and keepTotal is left false, so the save recomputes the total
    // for the shorter stay.
    const Decision saved = moveBooking(records, bookingId, booking.roomId, booking.startDate,
                                       departureDay(booking, today), clock, ids);
    if (!saved.isAccepted())
        return saved;
    // The guest is still in the room until the departure itself: its status is left as it is.
    Change change;
    // Operations on other collections, such as the room's, are dropped. std::get throws for any
    // other kind of operation, so the save must express the booking's change as a Replace.
    for (const auto &[id, operation] : saved.change.operations()) {
        if (id == CollectionId::Bookings)
            change.replace(id, std::get<Change::Replace>(operation).record);
    }
    return Decision::accepted(std::move(change));
}

Decision checkOut(const Records &records, const QString &bookingId, const QString &today) {
    const Found found = findBooking(records, bookingId);
    if (found.index < 0)
        return Decision::ignored();
    const Booking &booking = found.booking;
    if (!booking.isInRoom())
        return Decision::refused(stayMessages::notInHouse);
    // A guest can be marked as in the room while the start day is missing or still to come; such a
    // stay has no valid departure today.
    if (booking.startDate.isEmpty() || booking.startDate > today)
        return Decision::refused(stayMessages::departureLater);
    // Payment decides the final status and does not block the departure.
    const bool paid = booking.status == bookingStatus::paid;
    QJsonObject record = withStatus(found.record, paid ? bookingStatus::finished : bookingStatus::leftUnpaid);
    record.insert(QStringLiteral("departedOn"), today);
    // The stay ends with the departure: the nights booked after it are free again, whatever the
    // total kept for them.
    if (bookedBeyond(booking, today))
        record.insert(QStringLiteral("endDate"), departureDay(booking, today));
    Change change;
    change.replaceAt(CollectionId::Bookings, record, found.index);
    // A room that no longer exists does not prevent the departure: only the booking is then
    // written.
    const QJsonObject room = roomRecord(records, booking.roomId);
    // A room in maintenance stays there; any other one is to be cleaned.
    if (!room.isEmpty() && roomStatusOf(room) != roomStatus::maintenance &&
        roomStatusOf(room) != roomStatus::cleaning)
        change.replace(CollectionId::Rooms, withStatus(room, roomStatus::cleaning));
    return Decision::accepted(std::move(change));
}

QString cancelQuestion(const Records &records, const QString &bookingId) {
    const Found found = findBooking(records, bookingId);
    return QStringLiteral("Annuler la réservation de %1 du %2 au %3 ? Elle restera dans le registre des "
                          "réservations.")
        .arg(guestName(records, found.booking.guestId), formatDate(found.booking.startDate),
             formatDate(found.booking.endDate));
}

Decision cancelBooking(const Records &records, const QString &bookingId, const QString &today) {
    const Found found = findBooking(records, bookingId);
    if (found.index < 0)
        return Decision::ignored();
    if (!isExpected(found.booking))
        return Decision::refused(stayMessages::cannotCancel);
    Change change;
    // Added to the change before the room is looked at, so that bookingsAfter below already sees
    // this booking as cancelled and no longer holding the room.
    change.replaceAt(CollectionId::Bookings, withStatus(found.record, bookingStatus::cancelled), found.index);
    const QJsonObject room = roomRecord(records, found.booking.roomId);
    // Another stay may hold the room today, so its status is worked out again from the remaining
    // bookings and not simply set to available. A room being cleaned or in maintenance keeps its
    // status.
    if (roomStatusOf(room) == roomStatus::occupied) {
        for (const QJsonObject &synced :
             syncRoomOccupancy(records.list(CollectionId::Rooms), bookingsAfter(records, change),
                               {found.booking.roomId}, today))
            change.replace(CollectionId::Rooms, synced);
    }
    return Decision::accepted(std::move(change));
}

Decision markRoomReady(const Records &records, const QString &roomId, const QString &today) {
    const QJsonObject room = roomRecord(records, roomId);
    if (room.isEmpty())
        return Decision::ignored();
    if (roomStatusOf(room) != roomStatus::cleaning)
        return Decision::refused(stayMessages::roomNotCleaning);
    // The room is read as free, then follows today's stays as after a save.
    RecordList rooms{withStatus(room, roomStatus::available)};
    // An empty result means the synchronisation had nothing to alter, and the room is stored as
    // available.
    const QList<QJsonObject> synced =
        syncRoomOccupancy(rooms, records.list(CollectionId::Bookings), {roomId}, today);
    Change change;
    change.replace(CollectionId::Rooms,
                   synced.isEmpty() ? withStatus(room, roomStatus::available) : synced.first());
    return Decision::accepted(std::move(change));
}

QString bookingStatusOf(const Records &records, const QString &bookingId) {
    return findBooking(records, bookingId).booking.status;
}

// Sorts the stays near today into arrivals, guests staying on and departures, then adds the rooms
// to clean. If `today` is not a valid ISO date, all four lists are empty, cleaning included.
TodayLists todayLists(const Records &records, const QString &today) {
    TodayLists lists;
    const QDate day = QDate::fromString(today, Qt::ISODate);
    if (!day.isValid())
        return lists;
    const RecordList &bookings = records.list(CollectionId::Bookings);
    const auto rows = bookingSpans(records);
    // Stays overlapping the last year up to today: overdue departures are found with today's.
    const qint64 julianToday = day.toJulianDay();
    // The window begins 366 days back and its 367th day is today: for 2026-12-16 it starts on
    // 2025-12-15. A stay that begins tomorrow is outside it.
    for (const BookingCalendar::Stay *stay : bookingCalendar(records)->overlapping(day.addDays(-366), 367)) {
        // The end day is excluded: a stay from the 16th to the 19th covers the 18th but not the
        // 19th. An expected booking whose end has come is therefore no longer an arrival.
        const bool covers = stay->start <= julianToday && julianToday < stay->end;
        QList<QJsonObject> *list = nullptr;
        if (stay->expected && covers)
            list = &lists.arrivals;
        else if (stay->inRoom && stay->end > julianToday)
            list = &lists.inHouse;
        else if (stay->inRoom)
            list = &lists.departures;
        // The calendar holds ids, so the row is looked up to return the full record. A stay that
        // fits no list is skipped without a lookup.
        const qsizetype row = list ? rows->rowById.value(stay->id, -1) : -1;
        if (row >= 0)
            list->append(bookings.at(row).toObject());
    }
    for (const QJsonValue &value : records.list(CollectionId::Rooms)) {
        if (roomStatusOf(value.toObject()) == roomStatus::cleaning)
            lists.cleaning.append(value.toObject());
    }
    return lists;
}

} // namespace orvalia::domain
