#pragma once

#include "Ledger.h"

#include "domain/ListSearch.h"

#include <memory>
#include <vector>

namespace orvalia::domain {

class Records;

// What the ledger's search and period need from each stored transaction, in collection order:
// its description and category (folded), its reference, and the day it is shown at. Read once per
// value of the transactions, then brought in line with each change.
struct LedgerSearch {
    SearchKeys keys;

    static SearchKeys::Source source(const StoredFields &transaction);
    static LedgerSearch read(const RecordList &transactions);
};
std::shared_ptr<const LedgerSearch> ledgerSearch(const Records &records);

// The ledger's rows a filter keeps (positions in the ledger, newest first) and their totals.
struct LedgerSelection {
    std::vector<qsizetype> rows;
    LedgerFigures figures;
};
// `records` are those the ledger was built from; their search keys are read only for a filter
// that is not empty. The empty filter keeps every row with the ledger's own totals.
LedgerSelection filterLedger(const Ledger &ledger, const Records &records, const ListFilter &filter);

} // namespace orvalia::domain
