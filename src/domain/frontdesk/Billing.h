#pragma once

#include "domain/Decision.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace orvalia::domain {

class Clock;
class IdSource;
class Records;

// Whether a booking is still to be billed: its status is not one of closedBookingStatuses().
bool isOpenBooking(const QJsonObject &booking);
// The open bookings of a room or of a guest, in collection order.
QList<QJsonObject> openBookingsOfRoom(const Records &records, const QString &roomId);
QList<QJsonObject> openBookingsOfGuest(const Records &records, const QString &guestId);
// The open bookings of a room whose guest has not left, in collection order.
QList<QJsonObject> openStaysOfRoom(const Records &records, const QString &roomId);
// The guest of the room's first open booking whose guest has not left, when that guest exists.
QString guestOfRoom(const Records &records, const QString &roomId);
// The orders a guest's bill takes in, in order collection order: not paid, added to a bill (or
// room orders of no billing mode), and belonging to the guest by its `guestId`, else its linked
// booking, else the one guest of its room's open stays (openStaysOfRoom).
QList<QJsonObject> billableOrdersOfGuest(const Records &records, const QString &guestId);

// One line of a client bill.
struct BillLine {
    QString id;    // "booking-…" or "order-…"
    QString refId; // the booking's or order's id
    QString kind;  // "Hébergement" or "Restauration"
    QString description;
    double amount = 0; // before tax
    bool isStay() const { return id.startsWith(QLatin1StringView("booking-")); }
};

// What the billing view shows for a selection: the billed guest and the lines with the figures.
struct ClientBill {
    QString guestId;    // empty when no guest is billed
    QString roomNumber; // the chosen room's number, when the bill was opened by a room
    QList<BillLine> lines;
    double subtotal = 0;
    double rate = 20;
    double tax = 0;
    double total = 0;
};

// Whether two readings of a bill charge the same: the same lines, amounts and figures. A bill
// confirmed by the cashier is settled only while it still charges what the question showed.
bool chargesTheSame(const ClientBill &a, const ClientBill &b);

// The guest record with this id, through the register's index; empty when there is none.
QJsonObject guestById(const Records &records, const QString &id);

// The bill of a guest chosen by name (roomId empty) or of the guest of a chosen room.
ClientBill clientBill(const Records &records, const QString &guestId, const QString &roomId);

// The bill of one stay at its departure: the stay while it is open, and the guest's billable
// orders linked to it or to no stay; the guest's other bookings are not on it.
ClientBill stayBill(const Records &records, const QString &bookingId);

// The document handed to printInvoice with kind "client-bill", under a new number.
QJsonObject clientBillDocument(const Records &records, const ClientBill &bill, IdSource &ids);

namespace billingMessages {
inline const QString nothingSelected = QStringLiteral("Sélectionnez d’abord un client ou une chambre.");
inline const QString nothingToBill = QStringLiteral("Aucune facturation trouvée pour cette sélection.");
inline const QString changedMeanwhile = QStringLiteral(
    "La facture a changé sur un autre poste pendant l’encaissement. Vérifiez-la puis encaissez de nouveau.");
} // namespace billingMessages

// Settles a bill: its bookings become "Payé" ("Terminé" for a guest already gone) and its orders "Payé" and
// each line without a transaction gets one revenue entry with the tax, the last of those lines taking what
// the rounding left of their total (a line already cashed in gets no entry and is not counted). The clock is
// read once: every entry and `paidAt` written carry that moment.
Decision settleClientBill(const Records &records, const ClientBill &bill, const Clock &clock, IdSource &ids);

} // namespace orvalia::domain
