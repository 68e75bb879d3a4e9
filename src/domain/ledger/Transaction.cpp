#include "Transaction.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/Records.h"

#include <vector>

namespace orvalia {

namespace {

Transaction written(IdSource &ids, QString date, const QString &type, const QString &category, double amount,
                    QString description, const QString &referenceId) {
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
    if (!referenceId.isEmpty())
        record.insert(QStringLiteral("referenceId"), referenceId);
    return record;
}

Transaction orderRevenue(IdSource &ids, const Clock &clock, const QString &orderId, const QString &target,
                         double totalWithTax) {
    return written(ids, isoMoment(clock.now()), transactionType::revenue, transactionCategory::restaurant,
                   totalWithTax, QStringLiteral("Encaissement restauration — ") + target, orderId);
}

Transaction billLineRevenue(IdSource &ids, const Clock &clock, const QString &recordId, bool isStay,
                            const QString &lineDescription, double amountWithTax) {
    return written(ids, isoMoment(clock.now()), transactionType::revenue,
                   isStay ? transactionCategory::lodging : transactionCategory::restaurant, amountWithTax,
                   QStringLiteral("Encaissement facture client — ") + lineDescription, recordId);
}

Transaction supplyExpense(IdSource &ids, const QDateTime &supplyMoment, const QString &movementId,
                          const QString &productName, const QString &quantityText, const QString &packaging,
                          double purchaseCost) {
    return written(ids, isoMoment(supplyMoment), transactionType::expense, transactionCategory::stockPurchase,
                   purchaseCost,
                   QStringLiteral("Achat stock — ") + productName + QStringLiteral(" : ") + quantityText +
                       QLatin1Char(' ') + packaging,
                   movementId);
}

Transaction salaryExpense(IdSource &ids, const Clock &clock, const QString &paySlipId,
                          const QString &employeeName, const QString &period, double netPay) {
    return written(ids, isoMoment(clock.now()), transactionType::expense, transactionCategory::salary, netPay,
                   QStringLiteral("Salaire net versé — ") + employeeName + QStringLiteral(" — ") + period,
                   paySlipId);
}

namespace {

// The record each transaction refers to, as a key per transaction in ledger order, so that the
// test made at every cash-in walks small numbers instead of every stored transaction.
struct TransactionReferences {
    std::vector<quint64> keys; // 0 for a transaction without reference

    static quint64 keyOf(const QJsonObject &record) {
        const QString reference = record.value(QLatin1StringView("referenceId")).toString();
        return reference.isEmpty() ? 0 : recordKey(reference) | 1;
    }
    static TransactionReferences read(const RecordList &transactions) {
        TransactionReferences references;
        references.keys.reserve(static_cast<std::size_t>(transactions.size()));
        for (const QJsonValue &value : transactions)
            references.keys.push_back(keyOf(value.toObject()));
        return references;
    }
    bool follow(const RecordList &transactions, const QList<Change::Operation> &operations) {
        for (const Change::Operation &operation : operations) {
            const auto *insert = std::get_if<Change::Insert>(&operation);
            if (!insert || insert->atStart)
                return false;
            keys.push_back(keyOf(insert->record));
        }
        return static_cast<qsizetype>(keys.size()) == transactions.size();
    }
};

} // namespace

bool hasTransactionFor(const Records &records, const QString &referenceId) {
    if (referenceId.isEmpty())
        return false;
    const auto references = records.derived<TransactionReferences>(
        CollectionId::Transactions, TransactionReferences::read,
        [](TransactionReferences &value, const RecordList &list, const QList<Change::Operation> &done) {
            return value.follow(list, done);
        });
    const RecordList &transactions = records.list(CollectionId::Transactions);
    const quint64 key = recordKey(referenceId) | 1;
    for (std::size_t i = 0; i < references->keys.size(); ++i) {
        if (references->keys[i] == key && transactions.at(static_cast<qsizetype>(i))
                                                  .toObject()
                                                  .value(QLatin1StringView("referenceId"))
                                                  .toString() == referenceId)
            return true;
    }
    return false;
}

void removeTransactionsOf(const Records &records, const QString &referenceId, Change &change) {
    if (referenceId.isEmpty())
        return;
    for (const QJsonValue &value : records.list(CollectionId::Transactions)) {
        const QJsonObject record = value.toObject();
        if (record.value(QLatin1StringView("referenceId")).toString() == referenceId)
            change.remove(CollectionId::Transactions, record.value(QLatin1StringView("id")).toString());
    }
}

} // namespace orvalia
