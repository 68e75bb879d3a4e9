/*
 * Narrows the cash ledger to the rows matching a search and a period, and totals what remains.
 * Search keys are derived per stored transaction and kept with the records, then updated as
 * transactions change. The filter walks the ledger in its own order, testing stored entries
 * against those keys and other entries against their row texts. Each kept entry is added to the
 * selection's positions and figures together, so the totals describe exactly the rows shown.
 */
#include "LedgerList.h"

#include "Transaction.h"
#include "domain/Records.h"
#include "domain/SearchText.h"

#include <QJsonObject>

namespace orvalia::domain {

SearchKeys::Source LedgerSearch::source(const StoredFields &transaction) {
    SearchKeys::Source source;
    source.idKey = transaction.idKey();
    source.day = transaction.fromText() ? storedJulianDay(transaction.storedValue(QLatin1StringView("date")))
                                        : shownJulianDay(transaction.text(QLatin1StringView("date")));
    source.addText(transaction, QLatin1StringView("description"));
    source.addText(transaction, QLatin1StringView("category"));
    // The label a category is chosen by in the manual entry form ("Hébergement" for "Hebergement").
    const QString category = transaction.text(QLatin1StringView("category"));
    const QString label = transactionCategoryLabel(category);
    // A label equal to its category would only repeat text already added above.
    if (label != category)
        source.texts.append(label);
    source.setReference(transaction, QLatin1StringView("referenceId"));
    return source;
}

LedgerSearch LedgerSearch::read(const RecordList &transactions) {
    return {readSearchKeys(transactions, &LedgerSearch::source)};
}

std::shared_ptr<const LedgerSearch> ledgerSearch(const Records &records) {
    // The first function builds the keys in full; the second adjusts them to the operations done.
    // Both go through the same source function, so a key does not depend on which path made it.
    return records.derived<LedgerSearch>(
        CollectionId::Transactions, &LedgerSearch::read,
        [](LedgerSearch &search, const RecordList &transactions, const QList<Change::Operation> &done) {
            return followSearchKeys(search.keys, transactions, done, &LedgerSearch::source);
        });
}

namespace {

// As the ledger adds up its own figures: a paid booking without its transaction is lodging.
void count(LedgerFigures &figures, const Ledger::Entry &entry) {
    // Restaurant is tested first, so revenue enters at most one share and otherRevenue() never
    // subtracts it twice. A Booking entry of 100 with neither flag set adds 100 to revenue and to
    // lodgingRevenue, leaving otherRevenue() unchanged. Kind::Other adds nothing, though its row
    // is still kept.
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

LedgerSelection filterLedger(const Ledger &ledger, const Records &records, const ListFilter &filter) {
    LedgerSelection selection;
    // Returning here avoids both building the search keys and walking the entries.
    if (filter.isEmpty()) {
        selection.rows = LedgerPositions::every(ledger.size());
        selection.figures = ledger.figures();
        return selection;
    }
    // This pointer must outlive the loop, since keys below is a reference into what it holds.
    const auto search = ledgerSearch(records);
    const QStringList words = searchWords(filter.search);
    const SearchKeys::Matcher matcher(search->keys, words);
    const SearchKeys &keys = search->keys;
    for (qsizetype i = 0; i < ledger.size(); ++i) {
        const Ledger::Entry &entry = ledger.entry(i);
        // Keys follow collection order, hence entry.index rather than i. A stored entry whose
        // index lies past the keys takes the row path instead of reading out of range.
        if (entry.origin == Ledger::Origin::Stored && entry.index < keys.size()) {
            if (!matcher.keeps(entry.index, filter.period))
                continue;
        } else {
            // A paid booking or order without its transaction: a few rows, read as shown.
            const LedgerRow row = ledger.row(i);
            if (!filter.period.containsJulian(shownJulianDay(row.date)))
                continue;
            // Without search words the period alone decides. The line breaks keep the end of one
            // text from joining the start of the next.
            if (!words.isEmpty() &&
                !matchesSearchWords(foldForSearch(row.description + QLatin1Char('\n') + row.category +
                                                  QLatin1Char('\n') + transactionCategoryLabel(row.category) +
                                                  QLatin1Char('\n') + row.id),
                                    words))
                continue;
        }
        // The ledger position is stored, not entry.index; adding in rising order keeps the newest
        // first.
        selection.rows.add(i);
        count(selection.figures, entry);
    }
    return selection;
}

} // namespace orvalia::domain
