#include "LedgerList.h"

#include "Transaction.h"
#include "domain/Records.h"
#include "domain/SearchText.h"

#include <QJsonObject>

#include <numeric>

namespace orvalia::domain {

SearchKeys::Source LedgerSearch::source(const QJsonObject &transaction) {
    SearchKeys::Source source;
    source.idKey = recordKey(textField(transaction, QLatin1StringView("id")));
    source.day = shownJulianDay(textField(transaction, QLatin1StringView("date")));
    const QString category = textField(transaction, QLatin1StringView("category"));
    const QString label = transactionCategoryLabel(category);
    QString text = textField(transaction, QLatin1StringView("description"));
    text += QLatin1Char('\n') + category;
    if (label != category)
        text += QLatin1Char('\n') + label;
    source.text = foldForSearch(text);
    source.reference = foldForSearch(textField(transaction, QLatin1StringView("referenceId")));
    return source;
}

LedgerSearch LedgerSearch::read(const RecordList &transactions) {
    LedgerSearch search;
    search.keys.reserve(transactions.size());
    for (const QJsonValue &transaction : transactions)
        search.keys.append(source(transaction.toObject()));
    return search;
}

std::shared_ptr<const LedgerSearch> ledgerSearch(const Records &records) {
    return records.derived<LedgerSearch>(
        CollectionId::Transactions, &LedgerSearch::read,
        [](LedgerSearch &search, const RecordList &transactions, const QList<Change::Operation> &done) {
            return followSearchKeys(search.keys, transactions, done, &LedgerSearch::source);
        });
}

namespace {

// As the ledger adds up its own figures: a paid booking without its transaction is lodging.
void count(LedgerFigures &figures, const Ledger::Entry &entry) {
    if (entry.kind == Ledger::Kind::Revenue) {
        figures.revenue += entry.amount;
        if (entry.restaurant)
            figures.restaurantRevenue += entry.amount;
        else if (entry.lodging || entry.origin == Ledger::Origin::Booking)
            figures.lodgingRevenue += entry.amount;
    } else if (entry.kind == Ledger::Kind::Expense) {
        figures.expense += entry.amount;
    }
}

} // namespace

LedgerSelection filterLedger(const Ledger &ledger, const LedgerSearch &search, const ListFilter &filter) {
    LedgerSelection selection;
    if (filter.isEmpty()) {
        selection.rows.resize(static_cast<std::size_t>(ledger.size()));
        std::iota(selection.rows.begin(), selection.rows.end(), qsizetype(0));
        selection.figures = ledger.figures();
        return selection;
    }
    const QStringList words = searchWords(filter.search);
    const SearchKeys::Matcher matcher(search.keys, words);
    const SearchKeys &keys = search.keys;
    for (qsizetype i = 0; i < ledger.size(); ++i) {
        const Ledger::Entry &entry = ledger.entry(i);
        if (entry.origin == Ledger::Origin::Stored && entry.index < keys.size()) {
            const SearchKeys::Row &row = keys.row(entry.index);
            if (!filter.period.containsJulian(row.day) ||
                (!matcher.isEmpty() && !matcher.matches(entry.index)))
                continue;
        } else {
            // A paid booking or order without its transaction: a few rows, read as shown.
            const LedgerRow row = ledger.row(i);
            if (!filter.period.containsJulian(shownJulianDay(row.date)))
                continue;
            if (!words.isEmpty() &&
                !matchesSearchWords(foldForSearch(row.description + QLatin1Char('\n') + row.category +
                                                  QLatin1Char('\n') + transactionCategoryLabel(row.category) +
                                                  QLatin1Char('\n') + row.id),
                                    words))
                continue;
        }
        selection.rows.push_back(i);
        count(selection.figures, entry);
    }
    return selection;
}

} // namespace orvalia::domain
