/*
 * Applies manual counts, edits and cancellations of stock movements, keeping a product's quantity
 * in step with its movements. The entry points read Records without altering it and return a
 * Decision: ignored when there is nothing to act on, refused for a bad number, or accepted with a
 * Change that holds all the writes. A manual count sets the quantity directly, while an edit or a
 * cancellation builds the product's movement list before and after, and replays it by date through
 * rebuildStockChain. Positions come from the movement index and refer to the list as it stands in
 * Records, so they must be used before anything shifts that list.
 */
#include "StockMovements.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/Records.h"
#include "domain/ledger/Transaction.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace orvalia::domain {

namespace {

// Beyond this many records touched, a list is handed over whole: the gateway then writes only the
// records that differ, without looking each one up.
constexpr qsizetype fewOperations = 64;

// An unreadable or infinite number becomes 0, because a single not-a-number would otherwise spread
// through the running stock to every later movement.
double storedNumber(const QJsonObject &record, QLatin1StringView key) {
    const double value = toAmount(record.value(key));
    return std::isfinite(value) ? value : 0.0;
}

// A missing or unreadable date gives 0, which places the movement before all dated ones.
qint64 dateKey(const QJsonObject &movement) {
    return momentKey(movement.value(QLatin1StringView("date")).toString());
}

// Stable sort by date, ascending.
QList<QJsonObject> inDateOrder(QList<QJsonObject> movements) {
    // Keys are computed once per movement, so the sort compares plain integers instead of reading
    // date texts again at each comparison.
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(static_cast<std::size_t>(movements.size()));
    for (qsizetype i = 0; i < movements.size(); ++i)
        keys.emplace_back(dateKey(movements.at(i)), i);
    // Movements with equal dates must keep their stored order: the replay result depends on it,
    // since an exit floored at 0 before an entry gives another stock than after it. Edited
    // movements are all set at noon, so ties are common.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QJsonObject> sorted;
    sorted.reserve(movements.size());
    // Each position occurs once in the keys, so moving the element out of the source list cannot
    // leave a later step with an emptied movement.
    for (const auto &[key, i] : keys)
        sorted << std::move(movements[i]);
    return sorted;
}

QList<QJsonObject> movementsAt(const RecordList &movements, const std::vector<qsizetype> &positions) {
    QList<QJsonObject> list;
    list.reserve(static_cast<qsizetype>(positions.size()));
    for (const qsizetype position : positions)
        list << movements.at(position).toObject();
    return list;
}

// Returns a reference into the index, so the caller must keep the index alive while using it. The
// static empty list makes that possible for a product without movements.
const std::vector<qsizetype> &positionsOf(const MovementIndex &index, const QString &productId) {
    static const std::vector<qsizetype> none;
    const auto found = index.byProduct.constFind(productId);
    return found == index.byProduct.constEnd() ? none : *found;
}

// The index only proposes a position; the record found there must still carry the requested id.
// Returns -1 when the id is unknown, the position is past the end or the ids differ, so callers
// never edit or remove another movement.
qsizetype positionOf(const Records &records, const MovementIndex &index, const QString &movementId) {
    const qsizetype position = index.byId.value(movementId, -1);
    if (position < 0)
        return -1;
    const RecordList &movements = records.list(CollectionId::StockMovements);
    return position < movements.size() &&
                   textField(movements.at(position).toObject(), QLatin1StringView("id")) == movementId
               ? position
               : -1;
}

// Adds the rewritten movements (those that differ from the stored ones) and the removals to
// `change`, one operation each when they are few, else as the whole new list.
void writeMovements(const Records &records, const QHash<QString, QJsonObject> &rewritten,
                    const std::vector<qsizetype> &removed, Change &change) {
    const RecordList &movements = records.list(CollectionId::StockMovements);
    const MovementIndex &index = *movementIndex(records);
    QList<std::pair<qsizetype, QJsonObject>> replaced;
    for (auto it = rewritten.constBegin(); it != rewritten.constEnd(); ++it) {
        const qsizetype position = positionOf(records, index, it.key());
        // A movement whose content equals the stored one is dropped here, so saving a form without
        // changes adds no movement write.
        if (position >= 0 && movements.at(position).toObject() != it.value())
            replaced.append({position, it.value()});
    }
    // Replacements and removals count together: 64 in total still go one by one, 65 switch to the
    // whole list.
    if (replaced.size() + static_cast<qsizetype>(removed.size()) <= fewOperations) {
        for (const auto &[position, movement] : replaced)
            change.replaceAt(CollectionId::StockMovements, movement, position);
        for (const qsizetype position : removed)
            change.remove(CollectionId::StockMovements,
                          textField(movements.at(position).toObject(), QLatin1StringView("id")));
        return;
    }
    RecordList whole = movements;
    // Replacements come before removals because both use positions of the original list, which the
    // first removal would shift.
    for (const auto &[position, movement] : replaced)
        whole.replace(position, movement);
    // Removing from the highest position down keeps the lower ones valid. With 2 and 5 to remove,
    // taking 2 first would move the record at 5 to 4.
    std::vector<qsizetype> descending = removed;
    std::sort(descending.begin(), descending.end(), std::greater<>());
    for (const qsizetype position : descending)
        whole.removeAt(position);
    change.replaceAll(CollectionId::StockMovements, whole);
}

// The product rebuilt and its movements rewritten, added to `change`.
void rebuildInto(const Records &records, const QString &productId, const QList<QJsonObject> &before,
                 const QList<QJsonObject> &after, const std::vector<qsizetype> &removed, const QString &now,
                 const QJsonObject &edited, Change &change) {
    const RecordList &inventory = records.list(CollectionId::Inventory);
    const qsizetype productIndex = productId.isEmpty() ? -1 : indexOfRecord(inventory, productId);
    const QJsonObject product = productIndex >= 0 ? inventory.at(productIndex).toObject() : QJsonObject();
    // A null product stands for one that is no longer in the inventory: no chain is rebuilt, and
    // only the edited movement and the removals are written.
    const std::optional<StockChain> chain =
        rebuildStockChain(productIndex >= 0 ? &product : nullptr, before, after, now);

    QHash<QString, QJsonObject> rewritten;
    // The edited movement is added even if the chain does not flag it. The chain compares with the
    // values already edited, so a change of comment or date alone would go unnoticed there. When
    // the chain did recompute it, its version has the same id and replaces this one below.
    if (!edited.isEmpty())
        rewritten.insert(textField(edited, QLatin1StringView("id")), edited);
    if (chain) {
        for (qsizetype i = 0; i < chain->movements.size(); ++i) {
            if (chain->rewritten.at(i))
                rewritten.insert(textField(chain->movements.at(i), QLatin1StringView("id")),
                                 chain->movements.at(i));
        }
    }
    writeMovements(records, rewritten, removed, change);
    if (chain)
        change.replace(CollectionId::Inventory, chain->product);
}

} // namespace

// Records a counted quantity as an adjustment and makes it the product's quantity. An unknown
// product, an empty count or an invalid date is ignored; a count that is unreadable or negative is
// refused with a message. Zero is a valid count.
Decision saveManualCount(const Records &records, const QString &productId, const CountForm &form,
                         IdSource &ids) {
    const RecordList &inventory = records.list(CollectionId::Inventory);
    const qsizetype index = productId.isEmpty() ? -1 : indexOfRecord(inventory, productId);
    if (index < 0 || form.count.trimmed().isEmpty() || !form.date.isValid())
        return Decision::ignored();
    const double count = parseFormAmount(form.count);
    if (!std::isfinite(count) || count < 0)
        return Decision::refused(movementMessages::badCount);

    QJsonObject product = inventory.at(index).toObject();
    const InventoryItem item = InventoryItem::fromJson(product);
    const QString date = isoMoment(noonOf(form.date));
    const QString comment = form.comment.trimmed();
    // The quantity added is the size of the gap, without sign; the direction shows in the previous
    // and new stock. Counting 9 where 12 were stored gives 3 added, 12 before and 9 after.
    QJsonObject movement{
        {QStringLiteral("id"), ids.newId()},
        {QStringLiteral("productId"), productId},
        {QStringLiteral("date"), date},
        {QStringLiteral("type"), movementType::adjust},
        {QStringLiteral("quantityAdded"), std::abs(count - item.quantity)},
        {QStringLiteral("previousStock"), item.quantity},
        {QStringLiteral("newStock"), count},
        {QStringLiteral("costPriceAtTime"), item.buyPrice.value_or(0)},
        {QStringLiteral("comment"), comment.isEmpty() ? QStringLiteral("Inventaire manuel") : comment},
    };
    if (item.sellPrice)
        movement.insert(QStringLiteral("sellPriceAtTime"), *item.sellPrice);
    product.insert(QStringLiteral("quantity"), count);
    product.insert(QStringLiteral("lastUpdated"), date);

    Change change;
    change.insert(CollectionId::StockMovements, movement);
    change.replace(CollectionId::Inventory, product);
    return Decision::accepted(std::move(change));
}

MovementEditForm MovementEditForm::fromMovement(const StockMovement &movement, const QDate &today) {
    MovementEditForm form;
    const double value =
        movement.type == movementType::adjust ? movement.newStock : std::abs(movement.quantityAdded);
    form.value = quantityText(value).replace(QLatin1Char('.'), QLatin1Char(','));
    const QDate day = utcDayOf(movement.date);
    form.date = day.isValid() ? day : today;
    form.comment = movement.comment;
    return form;
}

// Changes the value, date and comment of a movement, then replays the product's whole chain, since
// a new date or quantity can alter the stock of other movements too. The type and the product stay
// as stored.
Decision editMovement(const Records &records, const QString &movementId, const MovementEditForm &form,
                      const Clock &clock) {
    const std::shared_ptr<const MovementIndex> index = movementIndex(records);
    const qsizetype position = positionOf(records, *index, movementId);
    if (position < 0 || form.value.trimmed().isEmpty() || !form.date.isValid())
        return Decision::ignored();
    const double value = parseFormAmount(form.value);
    if (!std::isfinite(value) || value < 0)
        return Decision::refused(movementMessages::badQuantity);

    const RecordList &movements = records.list(CollectionId::StockMovements);
    QJsonObject movement = movements.at(position).toObject();
    const QString type = textField(movement, QLatin1StringView("type"));
    // This stock before the movement serves for a first calculation only. If the product exists,
    // the replay recomputes the previous and new stock; if not, the values set here are the ones
    // kept.
    const double previous = storedNumber(movement, QLatin1StringView("previousStock"));
    const QString date = isoMoment(noonOf(form.date));
    movement.insert(QStringLiteral("date"), date);
    movement.insert(QStringLiteral("comment"), form.comment);
    if (type == movementType::adjust) {
        movement.insert(QStringLiteral("quantityAdded"), std::abs(value - previous));
        movement.insert(QStringLiteral("newStock"), value);
    } else {
        // With 10 in stock before, an exit of 4 leaves 6 and an exit of 15 leaves 0, not -5.
        movement.insert(QStringLiteral("quantityAdded"), value);
        movement.insert(QStringLiteral("newStock"),
                        std::max(0.0, type == movementType::out ? previous - value : previous + value));
    }
    double totalCost = 0;
    if (type == movementType::in) {
        // The cost uses the unit price stored with the movement, not the product's present price:
        // 5 units at 2.4 give 12. The same total goes to the linked transactions below.
        totalCost = value * storedNumber(movement, QLatin1StringView("costPriceAtTime"));
        movement.insert(QStringLiteral("totalPurchaseCost"), totalCost);
    }

    const QString productId = textField(movement, QLatin1StringView("productId"));
    const std::vector<qsizetype> &positions = positionsOf(*index, productId);
    const QList<QJsonObject> before = movementsAt(movements, positions);
    QList<QJsonObject> after = before;
    // The positions and the list built from them run in parallel, so the offset found in one is
    // the index in the other.
    const auto edited = std::find(positions.begin(), positions.end(), position);
    if (edited != positions.end())
        after[edited - positions.begin()] = movement;

    Change change;
    rebuildInto(records, productId, before, after, {}, isoMoment(clock.now()), movement, change);

    if (type == movementType::in) {
        const RecordList &transactions = records.list(CollectionId::Transactions);
        // The linked purchase expense follows the movement's new date and cost in the same Change,
        // so stock and accounts are saved together.
        for (const qsizetype expense : transactionsReferringTo(records, {movementId})) {
            QJsonObject transaction = transactions.at(expense).toObject();
            transaction.insert(QStringLiteral("date"), date);
            transaction.insert(QStringLiteral("amount"), totalCost);
            change.replaceAt(CollectionId::Transactions, transaction, expense);
        }
    }
    return Decision::accepted(std::move(change));
}

// Returns a null text when the movement cannot be found, in which case there is nothing to
// confirm. The removal of the expense is announced for entries only.
QString cancelMovementQuestion(const Records &records, const QString &movementId) {
    const std::shared_ptr<const MovementIndex> index = movementIndex(records);
    const qsizetype position = positionOf(records, *index, movementId);
    if (position < 0)
        return {};
    const StockMovement movement =
        StockMovement::fromJson(records.list(CollectionId::StockMovements).at(position).toObject());
    QString name = QStringLiteral("Produit inconnu");
    const RecordList &inventory = records.list(CollectionId::Inventory);
    if (const qsizetype product = indexOfRecord(inventory, movement.productId); product >= 0)
        name = textField(inventory.at(product).toObject(), QLatin1StringView("name"));
    // The three texts are given in one call, which substitutes them in a single pass: a product
    // name that contains "%3" is left as it is.
    return QStringLiteral("Annuler ce mouvement de %1 pour \"%2\" ? Le stock sera recalculé%3.")
        .arg(movementTypeLabel(movement.type).toLower(), name,
             movement.type == movementType::in
                 ? QStringLiteral(" et la dépense d’achat correspondante sera supprimée")
                 : QString());
}

// Removes a movement, its linked transactions and its effect on the stock. The later movements are
// replayed as if it had never taken place, instead of its quantity simply being subtracted,
// because floors at 0 and counts in between can absorb the difference.
Decision cancelMovement(const Records &records, const QString &movementId, const Clock &clock) {
    const std::shared_ptr<const MovementIndex> index = movementIndex(records);
    const qsizetype position = positionOf(records, *index, movementId);
    if (position < 0)
        return Decision::ignored();
    const RecordList &movements = records.list(CollectionId::StockMovements);
    const QString productId = textField(movements.at(position).toObject(), QLatin1StringView("productId"));
    const std::vector<qsizetype> &positions = positionsOf(*index, productId);
    const QList<QJsonObject> before = movementsAt(movements, positions);
    QList<QJsonObject> after;
    after.reserve(before.size());
    for (const QJsonObject &movement : before) {
        if (textField(movement, QLatin1StringView("id")) != movementId)
            after << movement;
    }

    Change change;
    rebuildInto(records, productId, before, after, {position}, isoMoment(clock.now()), {}, change);
    removeTransactionsOfMovements(records, {movementId}, change);
    return Decision::accepted(std::move(change));
}

// Replays a product's movements from its starting stock and returns the product with its final
// quantity, the movements in date order and a flag for each one whose numbers changed. The
// starting stock comes from the list before the change, so it survives when the first movement is
// cancelled or moved. Example: from 5, an entry of 10 then an exit of 4 gives 11; with the entry
// cancelled, the exit goes from 5 to 1. Without earlier movements the start is 0.
std::optional<StockChain> rebuildStockChain(const QJsonObject *product, const QList<QJsonObject> &before,
                                            QList<QJsonObject> after, const QString &now) {
    if (!product)
        return std::nullopt;
    double baseline = 0;
    if (!before.isEmpty()) {
        // The earliest movement; of equal dates, the first stored.
        qsizetype earliest = 0;
        qint64 earliestKey = dateKey(before.front());
        for (qsizetype i = 1; i < before.size(); ++i) {
            // The strict comparison keeps the first stored of equal dates, in agreement with the
            // stable sort used for the replay.
            if (const qint64 key = dateKey(before.at(i)); key < earliestKey) {
                earliest = i;
                earliestKey = key;
            }
        }
        const double value = toAmount(before.at(earliest).value(QLatin1StringView("previousStock")));
        baseline = std::isfinite(value) ? value : 0.0;
    }

    StockChain chain;
    chain.product = *product;
    chain.product.insert(QStringLiteral("lastUpdated"), now);
    chain.movements = inDateOrder(std::move(after));
    double running = baseline;
    chain.rewritten.reserve(chain.movements.size());
    // Sets the number only when it is missing, not a number or different, and tells whether it
    // did.
    const auto write = [](QJsonObject &movement, QLatin1StringView key, double value) {
        const QJsonValue stored = movement.value(key);
        if (stored.isDouble() && stored.toDouble() == value)
            return false;
        movement.insert(key, value);
        return true;
    };
    for (QJsonObject &movement : chain.movements) {
        const double previous = running;
        const QString type = textField(movement, QLatin1StringView("type"));
        // The sign of a stored quantity is ignored; the type alone decides the direction. A type
        // that is none of the three leaves the running stock as it was.
        const double moved = std::abs(storedNumber(movement, QLatin1StringView("quantityAdded")));
        if (type == movementType::in)
            running += moved;
        else if (type == movementType::out)
            running = std::max(0.0, running - moved);
        else if (type == movementType::adjust)
            running = std::max(0.0, storedNumber(movement, QLatin1StringView("newStock")));
        // Only the movements whose values change are written again.
        bool changed = write(movement, QLatin1StringView("previousStock"), previous);
        // The bitwise form matters: a logical "or" would skip the remaining writes once one value
        // had changed.
        changed |= write(movement, QLatin1StringView("newStock"), running);
        // An adjustment keeps its counted stock, and its gap is recomputed from the new previous
        // stock: a count of 9 after 5 gives 4. An exit keeps the full quantity asked, even where
        // the floor at 0 took less from the stock.
        changed |= write(movement, QLatin1StringView("quantityAdded"),
                         type == movementType::adjust ? std::abs(running - previous) : moved);
        // One flag per movement, at the same index as in the sorted list; rebuildInto relies on
        // that pairing.
        chain.rewritten << changed;
    }
    chain.product.insert(QStringLiteral("quantity"), running);
    return chain;
}

// Removes records only: product quantities are not recalculated and linked transactions stay, so a
// caller that needs those must add them to the same Change.
void removeMovements(const Records &records, const std::vector<qsizetype> &positions, Change &change) {
    writeMovements(records, {}, positions, change);
}

void removeTransactionsOfMovements(const Records &records, const QSet<QString> &movementIds, Change &change) {
    if (movementIds.isEmpty())
        return;
    const RecordList &transactions = records.list(CollectionId::Transactions);
    const std::vector<qsizetype> found = transactionsReferringTo(records, movementIds);
    if (static_cast<qsizetype>(found.size()) <= fewOperations) {
        for (const qsizetype i : found)
            change.remove(CollectionId::Transactions,
                          textField(transactions.at(i).toObject(), QLatin1StringView("id")));
        return;
    }
    RecordList kept = transactions;
    // Going backwards keeps the positions still to be removed valid, which requires them to be in
    // ascending order.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        kept.removeAt(*it);
    change.replaceAll(CollectionId::Transactions, kept);
}

} // namespace orvalia::domain
