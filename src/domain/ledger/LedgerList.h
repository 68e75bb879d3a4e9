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

// Positions in a ledger, in the order they are shown: every entry (nothing kept apart, however
// long the ledger), or the ones a filter kept.
class LedgerPositions {
public:
    LedgerPositions() = default;
    static LedgerPositions every(qsizetype count) {
        LedgerPositions positions;
        positions.m_every = count;
        return positions;
    }
    void add(qsizetype position) { m_kept.push_back(static_cast<qint32>(position)); }

    qsizetype size() const { return m_every >= 0 ? m_every : static_cast<qsizetype>(m_kept.size()); }
    qsizetype at(qsizetype index) const {
        return m_every >= 0 ? index : m_kept[static_cast<std::size_t>(index)];
    }

private:
    qsizetype m_every = -1;
    std::vector<qint32> m_kept; // a ledger's positions are those of its collections, within qint32
};

// The ledger's rows a filter keeps (newest first) and their totals.
struct LedgerSelection {
    LedgerPositions rows;
    LedgerFigures figures;
};
// `records` are those the ledger was built from; their search keys are read only for a filter
// that is not empty. The empty filter keeps every row with the ledger's own totals.
LedgerSelection filterLedger(const Ledger &ledger, const Records &records, const ListFilter &filter);

} // namespace orvalia::domain
