/*
 * Turns cash transactions to and from JSON, makes the ones that other operations record, and finds
 * or removes those that refer to a given record. The makers all go through written, which gives
 * each transaction a new id and stores the id of its source as referenceId. That reference is what
 * the lookups rely on: transactionsReferringTo narrows the list with numeric keys held in
 * TransactionReferences, then confirms each match on the stored text. Nothing here writes to
 * storage; removals are only added to the caller's Change.
 */
#include "Transaction.h"

#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/Records.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace orvalia::domain {

namespace {

Transaction written(IdSource &ids, QString date, const QString &type, const QString &category, double amount,
                    QString description, const QString &referenceId) {
    // The values follow the order in which Transaction declares its fields. Most are strings, so
    // swapping two of them here or in the struct would still compile and put texts in the wrong
    // field.
    return {ids.newId(), std::move(date), type, category, amount, std::move(description), referenceId};
}

} // namespace

Transaction Transaction::fromJson(const QJsonObject &record) {
    Transaction transaction;
    transaction.id = textField(record, QLatin1StringView("id"));
    transaction.date = textField(record, QLatin1StringView("date"));
    transaction.type = textField(record, QLatin1StringView("type"));
    transaction.category = textField(record, QLatin1StringView("category"));
    transaction.amount = toAmount(record.value(QLatin1StringView("amount")));
    transaction.description = textField(record, QLatin1StringView("description"));
    transaction.referenceId = textField(record, QLatin1StringView("referenceId"));
    return transaction;
}

QJsonObject Transaction::toJson() const {
    QJsonObject record{{QStringLiteral("id"), id},         {QStringLiteral("date"), date},
                       {QStringLiteral("type"), type},     {QStringLiteral("category"), category},
                       {QStringLiteral("amount"), amount}, {QStringLiteral("description"), description}};
    // A record without the field reads back as an empty reference in fromJson, so leaving it out
    // loses nothing.
    if (!referenceId.isEmpty())
        record.insert(QStringLiteral("referenceId"), referenceId);
    return record;
}

// The order's id becomes the reference, so hasTransactionFor finds the order once this transaction
// is stored.
Transaction orderRevenue(IdSource &ids, const QDateTime &moment, const QString &orderId,
                         const QString &target, double totalWithTax) {
    return written(ids, isoMoment(moment), transactionType::revenue, transactionCategory::restaurant,
                   totalWithTax, QStringLiteral("Encaissement restauration — ") + target, orderId);
}

Transaction billLineRevenue(IdSource &ids, const QDateTime &moment, const QString &recordId, bool isStay,
                            const QString &lineDescription, double amountWithTax) {
    // The same kind of reference serves both cases; only the category tells a stay from an order.
    // RestaurantStatement depends on restaurant revenue being kept apart from lodging.
    return written(ids, isoMoment(moment), transactionType::revenue,
                   isStay ? transactionCategory::lodging : transactionCategory::restaurant, amountWithTax,
                   QStringLiteral("Encaissement facture client — ") + lineDescription, recordId);
}

Transaction supplyExpense(IdSource &ids, const QDateTime &supplyMoment, const QString &movementId,
                          const QString &productName, const QString &quantityText, const QString &packaging,
                          double purchaseCost) {
    // The cost is written as given: the caller has to leave out supplies that cost nothing. The
    // movement's id as reference lets removeTransactionsOf withdraw the expense with its movement.
    return written(ids, isoMoment(supplyMoment), transactionType::expense, transactionCategory::stockPurchase,
                   purchaseCost,
                   QStringLiteral("Achat stock — ") + productName + QStringLiteral(" : ") + quantityText +
                       QLatin1Char(' ') + packaging,
                   movementId);
}

Transaction salaryExpense(IdSource &ids, const QDateTime &moment, const QString &paySlipId,
                          const QString &employeeName, const QString &period, double netPay) {
    return written(ids, isoMoment(moment), transactionType::expense, transactionCategory::salary, netPay,
                   QStringLiteral("Salaire net versé — ") + employeeName + QStringLiteral(" — ") + period,
                   paySlipId);
}

namespace {

// The record each transaction refers to, as a key per transaction in ledger order, with the key of
// its own id, so that finding the transactions of a record walks small numbers instead of reading
// every stored transaction. Follows every change made one record at a time.
struct TransactionReferences {
    // Both vectors hold one element per transaction, at the same index as in the list. Every
    // insertion or removal must touch both, or the positions found would point at other
    // transactions.
    std::vector<quint64> keys; // 0 for a transaction without reference
    std::vector<quint64> ids;

    template <typename Record> static quint64 keyOf(const Record &record) {
        const QString reference = record.value(QLatin1StringView("referenceId")).toString();
        // Setting the lowest bit keeps a real key from ever being 0, the mark for no reference.
        // Keys 6 and 7 both become 7 this way, which is harmless because transactionsReferringTo
        // compares the texts afterwards.
        return reference.isEmpty() ? 0 : recordKey(reference) | 1;
    }
    static TransactionReferences read(const RecordList &transactions) {
        TransactionReferences references;
        references.keys.reserve(static_cast<std::size_t>(transactions.size()));
        references.ids.reserve(static_cast<std::size_t>(transactions.size()));
        for (qsizetype i = 0; i < transactions.size(); ++i) {
            references.keys.push_back(keyOf(transactions.fieldsAt(i)));
            // Kept without the added bit, since an id has no "none" value to set apart; entryOf
            // compares it with a plain recordKey.
            references.ids.push_back(transactions.idKey(i));
        }
        return references;
    }
    // The entry of the one transaction with this id; none when no key or several keys match
    // (the references are then read again).
    std::optional<std::size_t> entryOf(const QString &id, qsizetype hint) const {
        const quint64 key = recordKey(id);
        // The hint is trusted only when its key matches and occurs once. A wrong or negative hint
        // falls through to the full search, which refuses a key found twice.
        if (hint >= 0 && static_cast<std::size_t>(hint) < ids.size() &&
            ids[static_cast<std::size_t>(hint)] == key && std::count(ids.begin(), ids.end(), key) == 1)
            return static_cast<std::size_t>(hint);
        const auto found = std::find(ids.begin(), ids.end(), key);
        if (found == ids.end() || std::find(found + 1, ids.end(), key) != ids.end())
            return std::nullopt;
        return static_cast<std::size_t>(found - ids.begin());
    }
    // Applies the operations in order, each on the result of the one before. False means the index
    // can no longer be relied on; earlier operations may already have been applied, so the value
    // must then be rebuilt.
    bool follow(const RecordList &transactions, const QList<Change::Operation> &operations) {
        for (const Change::Operation &operation : operations) {
            if (const auto *insert = std::get_if<Change::Insert>(&operation)) {
                // Worked out once, before either vector grows. With 5 entries an append goes to
                // index 5 in both; reading keys.size() again after the first insertion would give
                // 6 for `ids`.
                const auto at = insert->atStart ? 0 : static_cast<std::ptrdiff_t>(keys.size());
                keys.insert(keys.begin() + at, keyOf(insert->record));
                ids.insert(ids.begin() + at, recordKey(textField(insert->record, QLatin1StringView("id"))));
            } else if (const auto *replace = std::get_if<Change::Replace>(&operation)) {
                const std::optional<std::size_t> entry =
                    entryOf(replace->record.value(QLatin1StringView("id")).toString(), replace->position);
                if (!entry)
                    return false;
                // Only the reference can have changed: the entry was found by the id of the new
                // record, so its id key still holds.
                keys[*entry] = keyOf(replace->record);
            } else if (const auto *remove = std::get_if<Change::Remove>(&operation)) {
                // A removal names an id and no position, hence the -1 that skips the hint.
                const std::optional<std::size_t> entry = entryOf(remove->id, -1);
                if (!entry)
                    return false;
                keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(*entry));
                ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(*entry));
            } else {
                return false;
            }
        }
        // A last check against the list as it stands after the operations: a different count means
        // a change was missed.
        return static_cast<qsizetype>(keys.size()) == transactions.size();
    }
};

} // namespace

std::vector<qsizetype> transactionsReferringTo(const Records &records, const QSet<QString> &referenceIds) {
    std::vector<qsizetype> found;
    QSet<quint64> wanted;
    for (const QString &id : referenceIds) {
        // Empty ids are dropped, so asking for one never returns the manual entries, which have no
        // reference. The keys get the same lowest bit as in keyOf, without which half of them
        // would not match.
        if (!id.isEmpty())
            wanted.insert(recordKey(id) | 1);
    }
    if (wanted.isEmpty())
        return found;
    const auto references = records.derived<TransactionReferences>(
        CollectionId::Transactions, TransactionReferences::read,
        [](TransactionReferences &value, const RecordList &list, const QList<Change::Operation> &done) {
            return value.follow(list, done);
        });
    const RecordList &transactions = records.list(CollectionId::Transactions);
    for (std::size_t i = 0; i < references->keys.size(); ++i) {
        if (!references->keys[i] || !wanted.contains(references->keys[i]))
            continue;
        const auto position = static_cast<qsizetype>(i);
        // Two different ids can share a key, so the text decides. Records are opened only for the
        // few whose key matched.
        if (referenceIds.contains(
                transactions.at(position).toObject().value(QLatin1StringView("referenceId")).toString()))
            found.push_back(position);
    }
    return found;
}

bool hasTransactionFor(const Records &records, const QString &referenceId) {
    // An empty id gives false, as the search ignores it.
    return !transactionsReferringTo(records, {referenceId}).empty();
}

void removeTransactionsOf(const Records &records, const QString &referenceId, Change &change) {
    const RecordList &transactions = records.list(CollectionId::Transactions);
    // Each position is turned into an id at once, so the removals stay right even though applying
    // one shifts the positions after it. An empty reference removes nothing.
    for (const qsizetype position : transactionsReferringTo(records, {referenceId}))
        change.remove(CollectionId::Transactions,
                      transactions.at(position).toObject().value(QLatin1StringView("id")).toString());
}

} // namespace orvalia::domain
