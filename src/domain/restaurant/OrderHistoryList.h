#pragma once

#include "domain/ListSearch.h"

#include <memory>
#include <vector>

namespace orvalia::domain {

class Records;

// What the order history's search and period need from each order, in collection order: its
// table ("Table 4"), its client's name as typed and the names of its lines (folded), its
// reference (its id), the day it was taken, and its guest and room, whose name and number are
// looked up when filtering. Read once per value of the orders, then brought in line with each
// change.
struct OrderSearch {
    enum Link { GuestLink, RoomLink };
    SearchKeys keys;

    static SearchKeys::Source source(const StoredFields &order);
    static OrderSearch read(const RecordList &orders);
};
std::shared_ptr<const OrderSearch> orderSearch(const Records &records);

// The positions of the history (orderHistoryPositions, newest first) that a filter keeps.
std::vector<qsizetype> filterOrderHistory(const Records &records, const ListFilter &filter);

} // namespace orvalia::domain
