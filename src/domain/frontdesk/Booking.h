#pragma once

#include "domain/RecordList.h"

#include "RecordIndexes.h"

#include "domain/Decision.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace orvalia::domain {

class Clock;
class IdSource;

namespace bookingStatus {
inline const QString confirmed = QStringLiteral("Confirmé");
inline const QString inProgress = QStringLiteral("En cours");
inline const QString paid = QStringLiteral("Payé");
inline const QString cancelled = QStringLiteral("Annulé");
inline const QString finished = QStringLiteral("Terminé");
// A guest gone without settling the bill: the stay is over (it holds no room) but stays open for
// billing until the bill is settled.
inline const QString leftUnpaid = QStringLiteral("Départ non réglé");
} // namespace bookingStatus

// Statuses with which a booking holds its room: it counts in the conflict test, keeps the room
// "Occupé" on its days and forbids deleting the room.
const QStringList &blockingBookingStatuses();
// Statuses with which a booking is closed for billing.
const QStringList &closedBookingStatuses();
bool isBlockingStatus(const QString &status);
// Whether a stored booking holds its room (see Booking::holdsRoom).
bool holdsRoom(const QJsonObject &booking);
// Whether a stored booking's guest is in the room (see Booking::isInRoom).
bool isInRoom(const QJsonObject &booking);
// The last day a stay holds its room for: the day before its departure, or today for a guest
// still in the room after the last night (the room stays theirs until the departure is recorded).
QString heldUntil(const QJsonObject &booking, const QString &today);

// The standard payment modes, in the order of the form's choice ("Autre" follows them).
const QStringList &standardPaymentModes();
inline const QString &defaultPaymentMode() {
    return standardPaymentModes().constFirst();
}
// Whether a stored mode is one of the standard ones; "A l’arrivée" written with a typographic
// apostrophe counts as "A l'arrivée".
bool isStandardPaymentMode(const QString &mode);
// The standard mode a stored mode stands for ("A l’arrivée" gives "A l'arrivée"), else the mode.
QString standardPaymentModeFor(const QString &mode);

// A booking as stored in `hotel_bookings`; absent fields read as empty texts and a zero price.
struct Booking {
    QString id;
    QString roomId;
    QString guestId;
    QString startDate;
    QString endDate;
    double totalPrice = 0;
    QString paymentMode;
    QString status;
    QString createdAt;
    // The days the guest's arrival and departure were recorded, empty until then. Whether a stay
    // is paid (its status) says nothing about whether the guest is in the room: these do.
    QString arrivedOn;
    QString departedOn;

    static Booking fromJson(const QJsonObject &record);
    // The nine fields, and the arrival and departure days when recorded.
    QJsonObject toJson() const;

    bool isOpen() const; // open for billing: not in closedBookingStatuses()
    // The guest's arrival was recorded: "En cours", or a stay checked in whatever its payment.
    bool hasArrived() const;
    // The guest has left: "Terminé", "Départ non réglé", or a departure recorded.
    bool hasDeparted() const;
    // The guest is in the room now: arrived, not departed, not cancelled, whatever the dates (a
    // guest still there after the last night stays in the room until the departure is recorded).
    bool isInRoom() const;
    // Whether the booking holds its room: a blocking status and no departure recorded.
    bool holdsRoom() const;
    // Whether the half-open period [startDate, endDate) contains the day (YYYY-MM-DD).
    bool coversDay(const QString &day) const;
};

// True when some booking other than `excludedId` holds `roomId` for a period overlapping
// [arrival, departure). Incomplete or reversed dates never conflict; back-to-back stays do not
// conflict. Given `today`, a guest still in the room after the last night holds it up to today.
bool hasBookingConflict(const RecordList &bookings, const QString &roomId, const QString &arrival,
                        const QString &departure, const QString &excludedId = {}, const QString &today = {});

// Nights between two YYYY-MM-DD days, counted on the calendar (daylight-saving changes never
// alter it), at least 1.
int computeNights(const QString &arrival, const QString &departure);

// Which rooms the blocking bookings hold over a period, for the booking form. The answer for the
// last period asked is kept, so that every room of the form is checked in one pass over the
// bookings; past stays are passed over on their departure day alone.
class RoomCalendar {
public:
    RoomCalendar() = default;
    explicit RoomCalendar(const RecordList &bookings);
    // Shares the bookings already read by the collections. Given `today`, a guest still in the
    // room after the last night holds it up to today.
    explicit RoomCalendar(std::shared_ptr<const BookingSpans> spans, QString today = {});

    bool hasConflict(const QString &roomId, const QString &arrival, const QString &departure,
                     const QString &excludedId = {}) const;

private:
    std::shared_ptr<const BookingSpans> m_spans;
    QString m_today;
    mutable bool m_ready = false;
    mutable QString m_arrival;
    mutable QString m_departure;
    mutable QString m_excludedId;
    mutable QSet<QString> m_heldRooms;
};

// Availability of one room in the booking form.
struct RoomChoice {
    QString roomId;
    QString label; // "✓ Chambre 101 (Simple) — Disponible sur ces dates"
    bool selectable = false;
    bool available = false;
    // Another booking holds the room on these dates.
    bool conflict = false;
};

// Every room in collection order as the booking form offers it for the given dates. A room is
// available when it is not in maintenance and has no conflict (leaving out the booking being
// edited); while the dates are incomplete or not in order every room outside maintenance is.
// The edited booking's own room stays selectable whatever its state.
QList<RoomChoice> roomChoices(const RecordList &rooms, const RoomCalendar &calendar, const QString &arrival,
                              const QString &departure, const QString &editingId,
                              const QString &editingRoomId);

// "{n} chambre(s) disponible(s) pour la période choisie."
QString availableRoomsText(int count);

// What the booking form holds when the user presses save. `paymentMode` is the chosen standard
// mode or the text typed after "Autre".
struct BookingForm {
    QString guestId;
    QString roomId;
    QString startDate;
    QString endDate;
    QString paymentMode = defaultPaymentMode();

    // The form of a stored booking opened for editing.
    static BookingForm fromBooking(const Booking &booking);
};

namespace bookingMessages {
inline const QString datesOutOfOrder =
    QStringLiteral("La date de départ doit être postérieure à la date d’occupation.");
QString conflict(const QString &roomNumber);
inline const QString roomUnavailable =
    QStringLiteral("Cette chambre ne peut pas être réservée actuellement.");
inline const QString paidEditWarning =
    QStringLiteral("Cette réservation a déjà été encaissée. Les écritures comptables et factures associées "
                   "resteront inchangées. Continuer la modification ?");
inline const QString paidEditConfirm = QStringLiteral("Réservation déjà facturée");
inline const QString deleteConfirm = QStringLiteral("Supprimer la réservation");
inline const QString footer =
    QStringLiteral("L'encaissement des réservations se fait exclusivement dans « Facturation Client ».");
} // namespace bookingMessages

// Saves the booking form, checking in order: missing values (ignored), dates out of order, a
// conflict, a room that does not exist or is in maintenance. The change holds the booking and
// the rooms whose status follows today's bookings.
Decision saveBooking(const Records &records, const BookingForm &form, const QString &editingId,
                     const Clock &clock, IdSource &ids);

// Brings the status of the given rooms in line with today's bookings: a room in "Ménage" or
// "Maintenance" is left alone; any other becomes "Occupé" when a blocking booking holds it today,
// else "Disponible". Returns the rooms whose status changes, as their stored records with the
// new status.
QList<QJsonObject> syncRoomOccupancy(const RecordList &rooms, const RecordList &bookings,
                                     const QStringList &roomIds, const QString &today);

// Brings every room's status in line with the bookings of `today` (YYYY-MM-DD) by the same rule,
// for the day the program starts on and each day it reaches: rooms in "Ménage" or "Maintenance"
// are left alone. Ignored when every room already agrees.
Decision followTodaysBookings(const Records &records, const QString &today);

// The question asked before deleting a booking.
QString bookingDeletionQuestion(const Records &records, const Booking &booking);

// Removes a booking; its room, when "Occupé" and no longer held today by a blocking booking,
// becomes "Disponible".
Decision deleteBooking(const Records &records, const QString &bookingId, const QString &today);

} // namespace orvalia::domain
