#pragma once

#include "domain/Change.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <vector>

namespace orvalia::domain {

class IdSource;
class Records;

// Stored values of a transaction's `type`.
namespace transactionType {
inline const QString revenue = QStringLiteral("revenue");
inline const QString expense = QStringLiteral("expense");
} // namespace transactionType

// Stored values of a transaction's `category` (the labels shown may differ: "Hébergement").
namespace transactionCategory {
inline const QString lodging = QStringLiteral("Hebergement");
inline const QString restaurant = QStringLiteral("Restauration");
inline const QString sale = QStringLiteral("Vente");
inline const QString stockPurchase = QStringLiteral("Achat Stock");
inline const QString salary = QStringLiteral("Salaire");
inline const QString charges = QStringLiteral("Charges");
inline const QString other = QStringLiteral("Autre");
} // namespace transactionCategory

// One receipt or payment of the cash ledger (`hotel_transactions`).
struct Transaction {
    QString id;
    QString date; // ISO-8601 moment, or YYYY-MM-DD for manual entries
    QString type;
    QString category;
    double amount = 0;
    QString description;
    QString referenceId; // the order, booking, stock movement or pay slip behind it; empty for manual entries

    // Reads a stored transaction without failing: missing texts are empty, an amount held as text is
    // read as a number (not-a-number when unreadable).
    static Transaction fromJson(const QJsonObject &record);
    // `referenceId` is left out when empty.
    QJsonObject toJson() const;
};

// The ledger's writers: every transaction that another area writes as a side effect of its own
// operation is made here, with the category, description and reference that the ledger expects.
// Each is dated at the moment of the action that writes it, read once by that action, so that
// everything one action writes carries the same time.

// Cashing in a restaurant order: "Encaissement restauration — {target}" where target is
// "Table {n}" or "Chambre {n}"; the amount is the order's total with tax.
Transaction orderRevenue(IdSource &ids, const QDateTime &moment, const QString &orderId,
                         const QString &target, double totalWithTax);
// One settled line of a client bill: lodging for a stay, restaurant for an order.
Transaction billLineRevenue(IdSource &ids, const QDateTime &moment, const QString &recordId, bool isStay,
                            const QString &lineDescription, double amountWithTax);
// A stock supply whose purchase cost is above 0: "Achat stock — {name} : {quantity} {packaging}",
// dated at noon (local time) of the supply day.
Transaction supplyExpense(IdSource &ids, const QDateTime &supplyMoment, const QString &movementId,
                          const QString &productName, const QString &quantityText, const QString &packaging,
                          double purchaseCost);
// A paid pay slip: "Salaire net versé — {name} — {period}", the net pay.
Transaction salaryExpense(IdSource &ids, const QDateTime &moment, const QString &paySlipId,
                          const QString &employeeName, const QString &period, double netPay);

// The positions of the transactions that refer to one of these records, in ledger order.
std::vector<qsizetype> transactionsReferringTo(const Records &records, const QSet<QString> &referenceIds);
// Whether a stored transaction refers to this record (an order or a booking already cashed in).
bool hasTransactionFor(const Records &records, const QString &referenceId);
// Adds to `change` the removal of every transaction that refers to this record.
void removeTransactionsOf(const Records &records, const QString &referenceId, Change &change);

} // namespace orvalia::domain
