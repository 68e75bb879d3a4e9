#include "MovementList.h"

#include "domain/Records.h"
#include "domain/restaurant/Stock.h"

#include <QJsonObject>

#include <algorithm>
#include <mutex>

namespace orvalia::domain {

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

// A text field read where it stands in the record, without making a value of it first; the empty
// text when it is missing or not a text.
QString storedText(const RecordFields &record, QLatin1StringView key) {
    return record.value(key).toString();
}

} // namespace

MovementList::MovementList(const RecordList &movements, const RecordList &inventory)
    : m_movements(movements) {
    readProducts(inventory);
    m_rows.reserve(static_cast<std::size_t>(movements.size()));
    for (qsizetype position = 0; position < movements.size(); ++position) {
        const RecordFields movement = movements.fieldsAt(position);
        m_rows.push_back({position, momentKey(storedText(movement, QLatin1StringView("date"))),
                          productSlot(storedText(movement, QLatin1StringView("productId"))),
                          typeOf(storedText(movement, QLatin1StringView("type")))});
    }
    m_rows = newestFirst(std::move(m_rows));
}

MovementList::Row MovementList::rowAt(qsizetype position) const {
    const RecordFields movement = m_movements.fieldsAt(position);
    return {position, momentKey(storedText(movement, QLatin1StringView("date"))),
            productSlot(storedText(movement, QLatin1StringView("productId"))),
            typeOf(storedText(movement, QLatin1StringView("type")))};
}

std::optional<MovementList> MovementList::following(const MovementList &previous, const RecordList &movements,
                                                    const QList<Change::Operation> &done) {
    std::vector<char> changed(static_cast<std::size_t>(movements.size()), 0);
    qsizetype added = 0;
    for (const Change::Operation &operation : done) {
        if (const auto *insert = std::get_if<Change::Insert>(&operation)) {
            if (insert->atStart)
                return std::nullopt;
            ++added;
            continue;
        }
        const auto *replace = std::get_if<Change::Replace>(&operation);
        if (!replace)
            return std::nullopt;
        // The record must stand where the change placed it (one found elsewhere cannot be followed).
        const qsizetype position = replace->position;
        if (position < 0 || position >= movements.size() ||
            textField(movements.at(position).toObject(), QLatin1StringView("id")) !=
                textField(replace->record, QLatin1StringView("id")))
            return std::nullopt;
        changed[static_cast<std::size_t>(position)] = 1;
    }
    const qsizetype before = previous.m_movements.size();
    if (before + added != movements.size())
        return std::nullopt;
    std::fill(changed.begin() + before, changed.end(), char(1));

    MovementList list;
    list.m_movements = movements;
    list.m_productIds = previous.m_productIds;
    list.m_productKeys = previous.m_productKeys;
    list.m_productSlots = previous.m_productSlots;
    // Newest first, equal moments in stored order: the order a full reading gives.
    const auto newerFirst = [](const Row &a, const Row &b) {
        return a.when > b.when || (a.when == b.when && a.position < b.position);
    };
    std::vector<Row> read;
    for (qsizetype position = 0; position < movements.size(); ++position) {
        if (changed[static_cast<std::size_t>(position)])
            read.push_back(list.rowAt(position));
    }
    std::sort(read.begin(), read.end(), newerFirst);
    std::vector<Row> kept;
    kept.reserve(previous.m_rows.size());
    for (const Row &row : previous.m_rows) {
        if (!changed[static_cast<std::size_t>(row.position)])
            kept.push_back(row);
    }
    list.m_rows.resize(kept.size() + read.size());
    std::merge(kept.begin(), kept.end(), read.begin(), read.end(), list.m_rows.begin(), newerFirst);
    return list;
}

MovementList::MovementList(const MovementList &previous, const RecordList &inventory)
    : m_movements(previous.m_movements)
    , m_rows(previous.m_rows) {
    readProducts(inventory);
    // A known product keeps its id: only its place among the products is looked up again. The
    // movements of products unknown before are read again (a product may have come back).
    std::vector<int> slotOf(static_cast<std::size_t>(previous.m_productIds.size()));
    for (std::size_t i = 0; i < slotOf.size(); ++i)
        slotOf[i] = productSlot(previous.m_productIds.at(static_cast<qsizetype>(i)));
    for (Row &row : m_rows) {
        row.product =
            row.product >= 0
                ? slotOf[static_cast<std::size_t>(row.product)]
                : productSlot(storedText(m_movements.fieldsAt(row.position), QLatin1StringView("productId")));
    }
}

void MovementList::readProducts(const RecordList &inventory) {
    m_productIds.reserve(inventory.size());
    m_productKeys.reserve(inventory.size());
    for (const QJsonValue &value : inventory) {
        const QJsonObject product = value.toObject();
        const QString id = textField(product, QLatin1StringView("id"));
        m_productSlots.insert(id, static_cast<int>(m_productKeys.size()));
        m_productIds << id;
        m_productKeys << textField(product, QLatin1StringView("name")).trimmed().toLower();
    }
}

std::shared_ptr<const MovementList> movementList(const Records &records) {
    // Kept with the movements; the products are compared with the inventory each time.
    // Shared by the holders of the same movements (the worker that read them and the
    // collections that took them over): the list kept is changed under the lock.
    struct Cached {
        std::mutex mutex;
        std::shared_ptr<const MovementList> list;
        RecordList inventory; // the inventory the names were taken from
    };
    const auto cached = records.derived<std::shared_ptr<Cached>>(
        CollectionId::StockMovements, [](const RecordList &) { return std::make_shared<Cached>(); },
        [](std::shared_ptr<Cached> &value, const RecordList &movements,
           const QList<Change::Operation> &done) {
            if (!value)
                return false;
            std::shared_ptr<const MovementList> previous;
            RecordList inventory;
            {
                const std::lock_guard lock(value->mutex);
                previous = value->list;
                inventory = value->inventory;
            }
            if (!previous)
                return false;
            std::optional<MovementList> followed = MovementList::following(*previous, movements, done);
            if (!followed)
                return false;
            // A new slot: holders of the previous list keep it.
            auto next = std::make_shared<Cached>();
            next->list = std::make_shared<const MovementList>(std::move(*followed));
            next->inventory = std::move(inventory);
            value = std::move(next);
            return true;
        });
    Cached &slot = **cached;
    const std::lock_guard lock(slot.mutex);
    const RecordList &inventory = records.list(CollectionId::Inventory);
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
    if (!search.isEmpty()) {
        productKept.resize(static_cast<std::size_t>(list.productKeys().size()));
        for (qsizetype i = 0; i < list.productKeys().size(); ++i)
            productKept[static_cast<std::size_t>(i)] = list.productKeys().at(i).contains(search);
    }

    const std::vector<MovementList::Row> &rows = list.rows();
    std::vector<int> kept;
    kept.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MovementList::Row &row = rows[i];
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

} // namespace orvalia::domain
