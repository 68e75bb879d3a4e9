#include "MovementList.h"

#include "domain/Records.h"
#include "domain/restaurant/Stock.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace orvalia {

namespace {

// Newest first; equal moments keep their stored order. Movements are mostly stored as they
// happen, so a list already in date order is only turned round, a group of equal moments at a
// time.
std::vector<MovementList::Row> newestFirst(std::vector<MovementList::Row> rows) {
    const auto older = [](const MovementList::Row &a, const MovementList::Row &b) { return a.when < b.when; };
    if (!std::is_sorted(rows.begin(), rows.end(), older)) {
        std::stable_sort(rows.begin(), rows.end(),
                         [](const MovementList::Row &a, const MovementList::Row &b) { return a.when > b.when; });
        return rows;
    }
    std::vector<MovementList::Row> turned;
    turned.reserve(rows.size());
    auto end = rows.end();
    while (end != rows.begin()) {
        auto start = end - 1;
        while (start != rows.begin() && (start - 1)->when == start->when)
            --start;
        turned.insert(turned.end(), start, end);
        end = start;
    }
    return turned;
}

MovementList::Type typeOf(const QString &type) {
    if (type == movementType::in)
        return MovementList::Type::In;
    if (type == movementType::out)
        return MovementList::Type::Out;
    if (type == movementType::adjust)
        return MovementList::Type::Adjust;
    return MovementList::Type::Other;
}


} // namespace

std::shared_ptr<const MovementList> movementList(const Records &records) {
    // Kept with the movements; the product names are checked against the inventory each time.
    struct Cached {
        std::shared_ptr<MovementList> list;
        QJsonArray inventory; // the inventory the names were taken from
    };
    const auto cached = records.derived<std::shared_ptr<Cached>>(CollectionId::StockMovements, [](const QJsonArray &) {
        return std::make_shared<Cached>();
    });
    Cached &slot = **cached;
    const QJsonArray &inventory = records.list(CollectionId::Inventory);
    if (slot.list && slot.inventory == inventory)
        return slot.list;

    auto list = std::make_shared<MovementList>();
    QHash<QString, int> productSlots;
    list->productKeys.reserve(inventory.size());
    for (const QJsonValue &value : inventory) {
        const QJsonObject product = value.toObject();
        productSlots.insert(textField(product, QLatin1StringView("id")), static_cast<int>(list->productKeys.size()));
        list->productKeys << textField(product, QLatin1StringView("name")).trimmed().toLower();
    }
    if (slot.list) {
        // Same movements, other products: only the product of each row is looked up again.
        list->rows = slot.list->rows;
        const QJsonArray &movements = records.list(CollectionId::StockMovements);
        for (MovementList::Row &row : list->rows)
            row.product = productSlots.value(
                textField(movements.at(row.position).toObject(), QLatin1StringView("productId")), -1);
    } else {
        const QJsonArray &movements = records.list(CollectionId::StockMovements);
        list->rows.reserve(static_cast<std::size_t>(movements.size()));
        for (qsizetype i = 0; i < movements.size(); ++i) {
            const QJsonObject movement = movements.at(i).toObject();
            MovementList::Row row;
            row.position = i;
            row.when = momentKey(movement.value(QLatin1StringView("date")).toString());
            row.product = productSlots.value(movement.value(QLatin1StringView("productId")).toString(), -1);
            row.type = typeOf(movement.value(QLatin1StringView("type")).toString());
            list->rows.push_back(row);
        }
        list->rows = newestFirst(std::move(list->rows));
    }
    slot.list = list;
    slot.inventory = inventory;
    return list;
}

std::vector<int> filterMovements(const MovementList &list, const MovementFilter &filter) {
    const QString search = filter.search.trimmed().toLower();
    std::vector<char> productKept;
    if (!search.isEmpty()) {
        productKept.resize(static_cast<std::size_t>(list.productKeys.size()));
        for (qsizetype i = 0; i < list.productKeys.size(); ++i)
            productKept[static_cast<std::size_t>(i)] = list.productKeys.at(i).contains(search);
    }
    const qint64 day = filter.day.isValid()
                           ? filter.day.year() * 10000LL + filter.day.month() * 100 + filter.day.day()
                           : -1;
    const bool anyType = filter.type.isEmpty();
    const MovementList::Type type = typeOf(filter.type);

    std::vector<int> kept;
    kept.reserve(list.rows.size());
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
        const MovementList::Row &row = list.rows[i];
        if (!search.isEmpty() && (row.product < 0 || !productKept[static_cast<std::size_t>(row.product)]))
            continue;
        if (day >= 0 && row.when / momentKeyPerDay != day)
            continue;
        if (!anyType && row.type != type)
            continue;
        kept.push_back(static_cast<int>(i));
    }
    return kept;
}

} // namespace orvalia
