#pragma once

#include "Booking.h"

#include "domain/Decision.h"

#include <QList>
#include <QString>

namespace orvalia::domain {

class Clock;
class IdSource;

// A question to ask before an action goes on, with the label of its confirm button.
struct StayQuestion {
    QString text;
    QString confirm;
};

namespace stayMessages {
inline const QString notConfirmed = QStringLiteral(
    "Seule une réservation attendue (« Confirmé » ou payée d’avance) peut être enregistrée à l’arrivée.");
inline const QString stayOver = QStringLiteral("Le séjour de cette réservation est déjà passé.");
QString roomInMaintenance(const QString &roomNumber);
inline const QString notInHouse =
    QStringLiteral("Seul un client arrivé et encore dans la chambre peut être enregistré au départ.");
inline const QString departureLater =
    QStringLiteral("Ce séjour n’a pas encore commencé : annulez la réservation plutôt.");
inline const QString cannotCancel =
    QStringLiteral("Seule une réservation dont le client n’est pas encore arrivé peut être annulée.");
inline const QString roomNotCleaning = QStringLiteral("Cette chambre n’est pas en ménage.");
inline const QString cancelConfirm = QStringLiteral("Annuler la réservation");
inline const QString checkInConfirm = QStringLiteral("Arrivée");
inline const QString departUnpaid = QStringLiteral("Départ sans règlement");
inline const QString shortenConfirm = QStringLiteral("Écourter le séjour");
inline const QString keepTotal = QStringLiteral("Garder le total");
inline const QString moveConfirm = QStringLiteral("Déplacer");
} // namespace stayMessages

// Check-in of an expected booking ("Confirmé", or paid in advance and not arrived) whose departure
// is still to come: its arrival day is recorded, a "Confirmé" one becomes "En cours" (a paid one
// stays "Payé") and its room "Occupé". A guest arriving before the booked arrival day moves the
// arrival to today, under the rules of saving a booking (the nights and the total follow).
// Refused for other bookings, a past stay and a room in maintenance.
Decision checkIn(const Records &records, const QString &bookingId, const QString &today, const Clock &clock,
                 IdSource &ids);
// What to ask before checking in (an early arrival, a room still being cleaned); empty when
// nothing.
QList<StayQuestion> checkInQuestions(const Records &records, const QString &bookingId, const QString &today);

// The departure day of a guest leaving on `today`: today, or the day after a stay that began
// today (a stay has one night at least).
QString departureDay(const Booking &booking, const QString &today);

// Shortens a stay booked beyond its departure today (departureDay) so that it ends then; the
// total follows the nights actually spent (the rules of saving a booking). Ignored when there is
// nothing to shorten.
Decision shortenStay(const Records &records, const QString &bookingId, const QString &today,
                     const Clock &clock, IdSource &ids);
// The question asked at a departure before the booked end, empty when there is none: whether the
// total follows the nights spent (shortenStay) or stays as booked (the stay ends today either way).
StayQuestion shortenQuestion(const Records &records, const QString &bookingId, const QString &today);

// Check-out of a guest in the room, whatever the payment: the departure day is recorded and the
// stay ends then (a stay booked beyond it keeps its total, see shortenStay); a paid stay becomes
// "Terminé", an unpaid one "Départ non réglé" (still on the guest's bill, never in the room
// again); its room goes to "Ménage".
Decision checkOut(const Records &records, const QString &bookingId, const QString &today);

// Cancels a booking whose guest has not arrived ("Confirmé", or paid in advance): it becomes
// "Annulé" (kept in the register, off the bill); its room, when "Occupé" and no longer held today,
// becomes "Disponible".
Decision cancelBooking(const Records &records, const QString &bookingId, const QString &today);
// "Annuler la réservation de RAKOTO Jean du 16/12/2026 au 19/12/2026 ?"
QString cancelQuestion(const Records &records, const QString &bookingId);

// A room in "Ménage" made ready: "Occupé" when a stay holds it today, else "Disponible".
Decision markRoomReady(const Records &records, const QString &roomId, const QString &today);

// Moves a booking to another room and/or other days, exactly as saving the booking form with
// them would (same checks, same messages, the total recomputed for the new nights), or keeping
// the total it had (a free upgrade) when asked.
Decision moveBooking(const Records &records, const QString &bookingId, const QString &roomId,
                     const QString &startDate, const QString &endDate, const Clock &clock, IdSource &ids,
                     bool keepTotal = false);
// "Déplacer le séjour de RAKOTO Jean de la chambre 101 (16/12/2026 — 19/12/2026) vers la chambre
// 102 (17/12/2026 — 20/12/2026) ? Total : 270.000 Ar, puis 360.000 Ar."
QString moveQuestion(const Records &records, const QString &bookingId, const QString &roomId,
                     const QString &startDate, const QString &endDate);
// Asked after a move is confirmed when it changes the total: the new total, or the old one kept
// ("Garder 270.000 Ar"). Empty when the total does not change.
struct PriceQuestion {
    QString text;
    QString confirm;
    QString keep;
};
PriceQuestion movePriceQuestion(const Records &records, const QString &bookingId, const QString &roomId,
                                const QString &startDate, const QString &endDate);

// The stored status of a booking, empty when there is none.
QString bookingStatusOf(const Records &records, const QString &bookingId);

// The reception's day, each list in booking order.
struct TodayLists {
    // Expected bookings (not arrived, paid or not) whose period contains today (arrival today or
    // late).
    QList<QJsonObject> arrivals;
    // Guests in the room leaving after today, paid or not.
    QList<QJsonObject> inHouse;
    // Guests in the room due to leave today, or overdue (still there after the last night).
    QList<QJsonObject> departures;
    // Rooms in "Ménage", in room order.
    QList<QJsonObject> cleaning;
};
TodayLists todayLists(const Records &records, const QString &today);

} // namespace orvalia::domain
