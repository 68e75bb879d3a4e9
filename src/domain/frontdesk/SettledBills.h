#pragma once

#include "domain/Change.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace orvalia::domain {

class IdSource;
class Records;
struct ClientBill;

// A settled client bill is printed from a document (clientBillDocument) that carries its number
// (`id`) and the moment of the settlement (`issuedAt`, which the invoice prints as its date).
// So that it can be printed again identical to the first time, each booking and order the
// settlement pays keeps its share of that document in a `settlement` object: the invoice's
// number and moment, the guest's name, telephone and address and the room as printed, the
// figures of the whole bill, and its own line with its place among the bill's lines.

// The document of a bill settled at `issuedAt` (clientBillDocument under a new number, with the
// moment and the guest's id): printed at once, and kept by withSettledInvoice.
QJsonObject settledBillDocument(const Records &records, const ClientBill &bill, IdSource &ids,
                                const QDateTime &issuedAt);

// The settlement's change with, on each booking and order it replaces that is a line of the
// document, the `settlement` object of that line.
Change withSettledInvoice(const Change &settlement, const QJsonObject &document);

// One bill settled for a guest.
struct SettledBill {
    QString invoiceId;
    QDateTime issuedAt;
    double total = 0;
    int lineCount = 0;    // the lines printed
    int linesFound = 0;   // the lines whose record is still there
    QJsonObject document; // the document as first printed, from the lines still there
};

// The bills settled for a guest (through the guest's bookings and orders), newest first.
QList<SettledBill> settledBillsOfGuest(const Records &records, const QString &guestId);

} // namespace orvalia::domain
