#pragma once

#include "domain/RecordList.h"

#include "domain/Decision.h"

#include <QDateTime>
#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace orvalia::domain {

class Clock;
class IdSource;
class Records;
struct LedgerStoredEntries;
struct LedgerPaidRecords;
struct LedgerPaidOrders;

// One row of the ledger, with every text it shows: a stored transaction, or a paid booking or
// order that no transaction refers to ("legacy-booking-…", "legacy-order-…").
struct LedgerRow {
    QString id;
    QString date;
    QString type;
    QString category;
    double amount = 0;
    QString description;
};

// The ledger's totals. Amounts that cannot be read count as 0; a type other than "revenue" and
// "expense" counts in neither.
struct LedgerFigures {
    double revenue = 0;
    double lodgingRevenue = 0;
    double restaurantRevenue = 0;
    double expense = 0;

    double otherRevenue() const { return revenue - lodgingRevenue - restaurantRevenue; }
    double balance() const { return revenue - expense; }
};

// Every entry of the cash ledger, newest first. Entries are kept as positions in the collections
// they come from, with what sorting and the totals need; their texts are read only when a row is
// asked for, so a ledger of years of data is built quickly.
class Ledger {
public:
    enum class Origin : quint8 { Stored, Booking, Order };
    enum class Kind : quint8 { Revenue, Expense, Other };
    struct Entry {
        qint64 instant; // milliseconds since the epoch; dates that cannot be read sort last
        double amount;  // 0 when it cannot be read
        qint32 index;   // position in its collection
        Origin origin;
        Kind kind;
        bool restaurant;      // category "Restauration"
        bool lodging = false; // category "Hebergement"
    };

    qsizetype size() const { return m_entries ? static_cast<qsizetype>(m_entries->size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    const Entry &entry(qsizetype position) const { return (*m_entries)[static_cast<std::size_t>(position)]; }
    LedgerRow row(qsizetype position) const;
    const LedgerFigures &figures() const { return m_figures; }

private:
    friend Ledger buildLedger(const Records &records, const Ledger *previous);

    // What was read from each collection, shared with the next ledger built while it holds.
    std::shared_ptr<const LedgerStoredEntries> m_stored;
    std::shared_ptr<const LedgerPaidRecords> m_paidBookings;
    std::shared_ptr<const LedgerPaidOrders> m_paidOrders;
    std::vector<Entry> m_derived;
    LedgerFigures m_derivedFigures;
    RecordList m_transactions;
    RecordList m_bookings;
    RecordList m_orders;
    // The stored transactions' own entries while no derived entry comes among them, so that a
    // ledger of years is not held twice.
    std::shared_ptr<const std::vector<Entry>> m_entries;
    LedgerFigures m_figures;
};

// Derived entries for paid bookings and orders that no transaction refers to, then every stored
// transaction, sorted newest first by the moment their dates denote (a YYYY-MM-DD date is the
// start of that local day); among equal dates the transaction recorded last comes first. Each collection
// is read once per change; given the ledger built before, transactions appended since are the
// only ones read.
Ledger buildLedger(const Records &records, const Ledger *previous = nullptr);
// Computes the values the ledger keeps beside the transactions, bookings and orders (read once
// per change of each), without the ledger itself.
void prepareLedger(const Records &records);

// The revenue of each of `days` consecutive local days from `first`, tax included: the stored
// revenue transactions dated on that day (a moment on its local day, a YYYY-MM-DD date on that
// very day). Paid records without a transaction are not counted.
QList<double> dailyRevenue(const Records &records, const QDate &first, int days);

// Milliseconds since the epoch of a YYYY-MM-DD day (the start of that local day, so that it
// falls on the day it names wherever it is read) or an ISO-8601 moment; false
// when the text is neither.
bool ledgerInstant(const QString &date, qint64 &instant);

// The stored category values, in the order of the manual form, and the label each one shows.
const QStringList &transactionCategories();
QString transactionCategoryLabel(const QString &category);

// What the manual entry form holds when the user presses save.
struct ManualEntryForm {
    QString type = QStringLiteral("expense");
    QString category = QStringLiteral("Autre");
    QString amount; // as typed; "," or "." before the decimals
    QString description;
};

// Reads an amount as typed in a form; not-a-number when it is not one.
double typedAmount(const QString &text);

// A manual entry dated with the current UTC day. Ignored (nothing happens) while the amount is
// not above 0 or the description is empty.
Decision addManualEntry(const ManualEntryForm &form, const Clock &clock, IdSource &ids);

} // namespace orvalia::domain
