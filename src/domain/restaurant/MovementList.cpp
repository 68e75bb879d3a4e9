#include "MovementList.h"

#include "domain/Records.h"
#include "domain/restaurant/Stock.h"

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
        std::stable_sort(
            rows.begin(), rows.end(),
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

MovementList::MovementList(const QJsonArray &movements, const QJsonArray &inventory)
    : m_movements(movements) {
    m_rows.reserve(static_cast<std::size_t>(movements.size()));
    for (qsizetype i = 0; i < movements.size(); ++i)
        m_rows.push_back(
            {i, momentKey(movements.at(i).toObject().value(QLatin1StringView("date")).toString())});
    m_rows = newestFirst(std::move(m_rows));
    readProducts(inventory);
}

MovementList::MovementList(const MovementList &previous, const QJsonArray &inventory)
    : m_movements(previous.m_movements)
    , m_rows(previous.m_rows)
    , m_rowTypes(previous.m_rowTypes) {
    readProducts(inventory);
}

void MovementList::readProducts(const QJsonArray &inventory) {
    m_productKeys.reserve(inventory.size());
    for (const QJsonValue &value : inventory) {
        const QJsonObject product = value.toObject();
        m_productSlots.insert(textField(product, QLatin1StringView("id")),
                              static_cast<int>(m_productKeys.size()));
        m_productKeys << textField(product, QLatin1StringView("name")).trimmed().toLower();
    }
}

void MovementList::readRowKeys() const {
    // Both keys in one pass: reaching a record costs more than reading one more of its fields.
    const bool products = m_rowProducts.size() != m_rows.size();
    const bool types = m_rowTypes.size() != m_rows.size();
    if (!products && !types)
        return;
    if (products) {
        m_rowProducts.clear();
        m_rowProducts.reserve(m_rows.size());
    }
    if (types) {
        m_rowTypes.clear();
        m_rowTypes.reserve(m_rows.size());
    }
    for (const Row &row : m_rows) {
        const QJsonObject movement = m_movements.at(row.position).toObject();
        if (products)
            m_rowProducts.push_back(productSlot(movement.value(QLatin1StringView("productId")).toString()));
        if (types)
            m_rowTypes.push_back(typeOf(movement.value(QLatin1StringView("type")).toString()));
    }
}

const std::vector<int> &MovementList::rowProducts() const {
    readRowKeys();
    return m_rowProducts;
}

const std::vector<MovementList::Type> &MovementList::rowTypes() const {
    readRowKeys();
    return m_rowTypes;
}

std::shared_ptr<const MovementList> movementList(const Records &records) {
    // Kept with the movements; the products are compared with the inventory each time.
    struct Cached {
        std::shared_ptr<const MovementList> list;
        QJsonArray inventory; // the inventory the names were taken from
    };
    const auto cached = records.derived<std::shared_ptr<Cached>>(
        CollectionId::StockMovements, [](const QJsonArray &) { return std::make_shared<Cached>(); });
    Cached &slot = **cached;
    const QJsonArray &inventory = records.list(CollectionId::Inventory);
    if (slot.list && slot.inventory == inventory)
        return slot.list;
    slot.list = slot.list ? std::make_shared<const MovementList>(*slot.list, inventory)
                          : std::make_shared<const MovementList>(records.list(CollectionId::StockMovements),
                                                                 inventory);
    slot.inventory = inventory;
    return slot.list;
}

std::vector<int> filterMovements(const MovementList &list, const MovementFilter &filter) {
    const QString search = filter.search.trimmed().toLower();
    const qint64 day =
        filter.day.isValid() ? filter.day.year() * 10000LL + filter.day.month() * 100 + filter.day.day() : -1;
    const bool anyType = filter.type.isEmpty();
    const MovementList::Type type = typeOf(filter.type);

    std::vector<char> productKept;
    const std::vector<int> *products = nullptr;
    if (!search.isEmpty()) {
        productKept.resize(static_cast<std::size_t>(list.productKeys().size()));
        for (qsizetype i = 0; i < list.productKeys().size(); ++i)
            productKept[static_cast<std::size_t>(i)] = list.productKeys().at(i).contains(search);
        products = &list.rowProducts();
    }
    const std::vector<MovementList::Type> *types = anyType ? nullptr : &list.rowTypes();

    const std::vector<MovementList::Row> &rows = list.rows();
    std::vector<int> kept;
    kept.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (products) {
            const int product = (*products)[i];
            if (product < 0 || !productKept[static_cast<std::size_t>(product)])
                continue;
        }
        if (day >= 0 && rows[i].when / momentKeyPerDay != day)
            continue;
        if (types && (*types)[i] != type)
            continue;
        kept.push_back(static_cast<int>(i));
    }
    return kept;
}

} // namespace orvalia
