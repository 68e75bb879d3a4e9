#pragma once

namespace orvalia::domain {

class Records;

// Computes the values that rules and views keep beside the long lists (the digests of the
// orders and bookings, the indexes of guests, movements and transactions, the ledger's sorted
// entries), each from its own list, so that this can be done on a copy of the records away from
// the interface thread and handed over. Only reads; an empty list costs nothing.
void computeDerivedValues(const Records &records);

} // namespace orvalia::domain
