/*
 * Filters the order history by words and by period, using search keys derived from the orders.
 * Each order is reduced to its texts, its day and the ids it links to; these keys are kept with
 * the records and brought up to date as orders change. A filter starts from the history positions
 * and tests each against the keys, so the newest-first order is kept.
 */
#include "OrderHistoryList.h"

#include "Orders.h"
#include "domain/Records.h"
#include "domain/SearchText.h"
#include "domain/frontdesk/BookingList.h"

#include <QJsonArray>
#include <QJsonObject>

namespace orvalia::domain {

SearchKeys::Source OrderSearch::source(const StoredFields &order) {
    SearchKeys::Source source;
    source.storedTexts.reserve(6);
    source.idKey = order.idKey();
    source.day = order.fromText() ? storedJulianDay(order.storedValue(QLatin1StringView("createdAt")))
                                  : shownJulianDay(order.text(QLatin1StringView("createdAt")));
    const QString roomId = order.text(QLatin1StringView("roomId"));
    // The place as the history shows it: a room's number is looked up when filtering.
    if (roomId.isEmpty())
        source.addText(order, QLatin1StringView("tableNumber"), QLatin1StringView("Table "));
    source.addText(order, QLatin1StringView("customerName"));
    source.addTexts(order, QLatin1StringView("items"), QLatin1StringView("name"));
    source.setReference(order, QLatin1StringView("id"));
    // The guest and the room are kept as ids, not texts: renaming a guest then leaves these keys
    // valid.
    source.links[GuestLink] = order.text(QLatin1StringView("guestId"));
    source.links[RoomLink] = roomId;
    return source;
}

OrderSearch OrderSearch::read(const RecordList &orders) {
    return {readSearchKeys(orders, &OrderSearch::source)};
}

std::shared_ptr<const OrderSearch> orderSearch(const Records &records) {
    return records.derived<OrderSearch>(
        CollectionId::Orders, &OrderSearch::read,
        [](OrderSearch &search, const RecordList &orders, const QList<Change::Operation> &done) {
            return followSearchKeys(search.keys, orders, done, &OrderSearch::source);
        });
}

std::vector<qsizetype> filterOrderHistory(const Records &records, const ListFilter &filter) {
    std::vector<qsizetype> positions = orderHistoryPositions(records);
    // An empty filter returns before the search keys are asked for.
    if (filter.isEmpty())
        return positions;
    const auto search = orderSearch(records);
    const SearchKeys &keys = search->keys;
    const QStringList words = searchWords(filter.search);
    std::array<QStringList, SearchKeys::linkCount> links;
    // The guest and room texts matter to the words alone. A filter on the period leaves them empty
    // and spares the lookups.
    if (!words.isEmpty()) {
        links[OrderSearch::GuestLink] = foldedGuestTexts(records, keys.linkIds(OrderSearch::GuestLink));
        links[OrderSearch::RoomLink] = foldedRoomTexts(records, keys.linkIds(OrderSearch::RoomLink));
    }
    const SearchKeys::Matcher matcher(keys, words, links);
    std::vector<qsizetype> kept;
    kept.reserve(positions.size());
    for (const qsizetype position : positions) {
        // The position indexes the keys, so it is checked against their size before the matcher
        // uses it.
        if (position < keys.size() && matcher.keeps(position, filter.period))
            kept.push_back(position);
    }
    return kept;
}

} // namespace orvalia::domain
