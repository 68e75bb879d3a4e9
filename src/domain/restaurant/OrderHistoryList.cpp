#include "OrderHistoryList.h"

#include "Orders.h"
#include "domain/Records.h"
#include "domain/SearchText.h"
#include "domain/frontdesk/BookingList.h"

#include <QJsonArray>
#include <QJsonObject>

namespace orvalia::domain {

SearchKeys::Source OrderSearch::source(const QJsonObject &order) {
    SearchKeys::Source source;
    const QString id = textField(order, QLatin1StringView("id"));
    source.idKey = recordKey(id);
    source.day = shownJulianDay(textField(order, QLatin1StringView("createdAt")));
    const QString roomId = textField(order, QLatin1StringView("roomId"));
    QString text;
    if (roomId.isEmpty()) {
        const QString table = textField(order, QLatin1StringView("tableNumber"));
        text = QStringLiteral("Table ") + table;
    }
    const QString customer = textField(order, QLatin1StringView("customerName"));
    if (!customer.isEmpty())
        text += QLatin1Char('\n') + customer;
    for (const QJsonValue &line : order.value(QLatin1StringView("items")).toArray())
        text += QLatin1Char('\n') + textField(line.toObject(), QLatin1StringView("name"));
    source.text = foldForSearch(text);
    source.reference = foldForSearch(id);
    source.links[GuestLink] = textField(order, QLatin1StringView("guestId"));
    source.links[RoomLink] = roomId;
    return source;
}

OrderSearch OrderSearch::read(const RecordList &orders) {
    OrderSearch search;
    search.keys.reserve(orders.size());
    for (const QJsonValue &order : orders)
        search.keys.append(source(order.toObject()));
    return search;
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
    if (filter.isEmpty())
        return positions;
    const auto search = orderSearch(records);
    const SearchKeys &keys = search->keys;
    const QStringList words = searchWords(filter.search);
    std::array<QStringList, SearchKeys::linkCount> links;
    if (!words.isEmpty()) {
        links[OrderSearch::GuestLink] = foldedGuestTexts(records, keys.linkIds(OrderSearch::GuestLink));
        links[OrderSearch::RoomLink] = foldedRoomTexts(records, keys.linkIds(OrderSearch::RoomLink));
    }
    const SearchKeys::Matcher matcher(keys, words, links);
    std::vector<qsizetype> kept;
    kept.reserve(positions.size());
    for (const qsizetype position : positions) {
        if (position >= keys.size())
            continue;
        if (!filter.period.containsJulian(keys.row(position).day))
            continue;
        if (!matcher.isEmpty() && !matcher.matches(position))
            continue;
        kept.push_back(position);
    }
    return kept;
}

} // namespace orvalia::domain
