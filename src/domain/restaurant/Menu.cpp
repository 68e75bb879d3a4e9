/*
 * Converts the stored records of menu items and dining tables to typed values and back, fills
 * their edit forms, and decides what saving or deleting one should do. Records are only read here:
 * a save or delete returns a Decision, which when accepted carries the Change to make and
 * otherwise is ignored or refused. A form is filled from an item or table by fromItem or
 * fromTable, and comes back to the matching save function with the id being edited. Deleting a
 * table also depends on the orders, through tableHasPendingOrder.
 */
#include "Menu.h"

#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/Records.h"
#include "domain/restaurant/Orders.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace orvalia::domain {

namespace {

// Only a JSON false or the exact text "false" counts as false. A missing key, null, a number (even
// 0) or another text such as "False" gives true, so a record that lacks the flag stays available
// or active.
bool notFalse(const QJsonObject &record, QLatin1StringView key) {
    const QJsonValue value = record.value(key);
    if (value.isBool())
        return value.toBool();
    if (value.isString())
        return value.toString() != QLatin1StringView("false");
    return true;
}

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QStringList &menuCategories() {
    static const QStringList categories = {QStringLiteral("Entrée"), QStringLiteral("Plat"),
                                           QStringLiteral("Dessert"), QStringLiteral("Boisson"),
                                           QStringLiteral("Autre")};
    return categories;
}

MenuItem MenuItem::fromJson(const QJsonObject &record) {
    MenuItem item;
    item.id = textField(record, QLatin1StringView("id"));
    item.name = textField(record, QLatin1StringView("name"));
    item.category = textField(record, QLatin1StringView("category"));
    const double price = toAmount(record.value(QLatin1StringView("price")));
    // A NaN or infinite price would spread through later sums, so it becomes 0.
    item.price = std::isfinite(price) ? price : 0.0;
    item.available = notFalse(record, QLatin1StringView("available"));
    item.date = textField(record, QLatin1StringView("date"));
    item.details = textField(record, QLatin1StringView("details"));
    return item;
}

QJsonObject MenuItem::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("category"), category},
                       {QStringLiteral("price"), price},
                       {QStringLiteral("available"), available},
                       {QStringLiteral("date"), date},
                       {QStringLiteral("details"), details}};
}

bool MenuItem::orderableOn(const QString &day) const {
    // The dates are compared as text, so both must be written the same way: "2026-12-05" does not
    // match "2026-12-5".
    return available && (date.isEmpty() || date == day);
}

QList<MenuItem> menuByDate(const Records &records) {
    QList<MenuItem> items;
    for (const QJsonValue &value : records.list(CollectionId::Menu))
        items << MenuItem::fromJson(value.toObject());
    // YYYY-MM-DD texts sort as the dates they name, and an empty text is less than any other,
    // which puts undated items last in this descending order. The sort must be stable to keep the
    // stored order among equal dates.
    std::stable_sort(items.begin(), items.end(),
                     [](const MenuItem &a, const MenuItem &b) { return a.date > b.date; });
    return items;
}

QList<MenuItem> orderableMenu(const Records &records, const QString &day) {
    QList<MenuItem> items;
    for (const QJsonValue &value : records.list(CollectionId::Menu)) {
        MenuItem item = MenuItem::fromJson(value.toObject());
        if (item.orderableOn(day))
            items << std::move(item);
    }
    return items;
}

MenuItemForm MenuItemForm::fromItem(const MenuItem &item, const QString &today) {
    MenuItemForm form;
    form.name = item.name;
    form.date = item.date.isEmpty() ? today : item.date;
    form.category = item.category.isEmpty() ? defaultMenuCategory() : item.category;
    // Two decimals, then trailing zeros and a bare point are cut: 12500.5 gives "12500.50", then
    // "12500.5"; 100 gives "100.00", then "100". The loop stops once the point is gone, otherwise
    // "100" would shrink to "1".
    QString price = QString::number(item.price, 'f', 2);
    while (price.contains(QLatin1Char('.')) &&
           (price.endsWith(QLatin1Char('0')) || price.endsWith(QLatin1Char('.'))))
        price.chop(1);
    form.price = price;
    form.details = item.details;
    form.available = item.available;
    return form;
}

Decision saveMenuItem(const Records &records, const MenuItemForm &form, const QString &editingId,
                      IdSource &ids) {
    const QString name = form.name.trimmed();
    const double price = parseFormAmount(form.price);
    // A price of 0 is accepted. The blank price text is tested on its own, so the outcome does not
    // depend on how parseFormAmount reads an empty text.
    if (name.isEmpty() || form.date.trimmed().isEmpty() || !std::isfinite(price) || price < 0 ||
        form.price.trimmed().isEmpty())
        return Decision::ignored();

    const RecordList &menu = records.list(CollectionId::Menu);
    // An id that is no longer in the menu does not fail the save: the form is then stored as a new
    // item under a fresh id.
    const bool editing = !editingId.isEmpty() && indexOfRecord(menu, editingId) >= 0;
    MenuItem item;
    item.id = editing ? editingId : ids.newId();
    item.name = name;
    item.category = form.category.isEmpty() ? defaultMenuCategory() : form.category;
    item.price = roundMoney(price);
    item.available = form.available;
    item.date = form.date.trimmed();
    item.details = form.details;

    Change change;
    if (editing)
        change.replace(CollectionId::Menu, item.toJson());
    else
        change.insert(CollectionId::Menu, item.toJson());
    return Decision::accepted(std::move(change));
}

QString deleteMenuItemQuestion(const MenuItem &item) {
    return QStringLiteral("Supprimer le menu \"%1\" ?").arg(item.name);
}

Decision deleteMenuItem(const Records &records, const QString &itemId) {
    if (indexOfRecord(records.list(CollectionId::Menu), itemId) < 0)
        return Decision::ignored();
    return Decision::accepted(Change().remove(CollectionId::Menu, itemId));
}

RestaurantTable RestaurantTable::fromJson(const QJsonObject &record) {
    RestaurantTable table;
    table.id = textField(record, QLatin1StringView("id"));
    table.name = textField(record, QLatin1StringView("name"));
    const double capacity = toAmount(record.value(QLatin1StringView("capacity")));
    // The range is checked before the cast because converting a double that does not fit an int is
    // undefined behaviour. A fraction is cut off, so 4.7 gives 4; above a million gives 1000000;
    // below 1 or unreadable leaves the capacity absent.
    if (record.contains(QLatin1StringView("capacity")) && std::isfinite(capacity) && capacity >= 1)
        table.capacity = capacity > 1e6 ? 1000000 : static_cast<int>(capacity);
    table.active = notFalse(record, QLatin1StringView("active"));
    table.notes = textField(record, QLatin1StringView("notes"));
    return table;
}

QJsonObject RestaurantTable::toJson() const {
    QJsonObject record{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("active"), active},
                       {QStringLiteral("notes"), notes}};
    // An absent capacity writes no key at all, so reading the record back gives an absent capacity
    // again rather than a number.
    if (capacity)
        record.insert(QStringLiteral("capacity"), *capacity);
    return record;
}

QList<RestaurantTable> activeTables(const Records &records) {
    QList<RestaurantTable> tables;
    for (const QJsonValue &value : records.list(CollectionId::Tables)) {
        RestaurantTable table = RestaurantTable::fromJson(value.toObject());
        if (table.active)
            tables << std::move(table);
    }
    return tables;
}

bool tableHasPendingOrder(const Records &records, const QString &tableId) {
    // An order without a table reads its tableId as empty, so an empty id would match such orders.
    if (tableId.isEmpty())
        return false;
    // Only the open orders are read: the digest kept beside the orders knows which they are.
    const RecordList &orders = records.list(CollectionId::Orders);
    // The positions index the orders list fetched just above, so both must come from the same
    // state of the records.
    for (const qsizetype position : openOrderPositions(records)) {
        const QJsonObject order = orders.at(position).toObject();
        if (textField(order, QLatin1StringView("tableId")) != tableId)
            continue;
        // The status is tested again on the record itself, and one unsettled order is enough to
        // answer.
        const QString status = textField(order, QLatin1StringView("status"));
        if (status != QStringLiteral("Payé") && status != QStringLiteral("Ajouté facture"))
            return true;
    }
    return false;
}

TableForm TableForm::fromTable(const RestaurantTable &table) {
    TableForm form;
    form.name = table.name;
    form.capacity = table.capacity ? QString::number(*table.capacity) : QString();
    form.notes = table.notes;
    return form;
}

Decision saveTable(const Records &records, const TableForm &form, const QString &editingId, IdSource &ids) {
    const QString name = form.name.trimmed();
    if (name.isEmpty())
        return Decision::ignored();
    const RecordList &tables = records.list(CollectionId::Tables);
    // Inactive tables count as duplicates too. The table being edited is skipped so that it can
    // keep its own name; with " Terrasse " stored under another id, "terrasse" is refused.
    for (const QJsonValue &value : tables) {
        const QJsonObject other = value.toObject();
        if (textField(other, QLatin1StringView("id")) != editingId &&
            textField(other, QLatin1StringView("name")).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return Decision::refused(tableMessages::duplicate);
    }

    const qsizetype index = editingId.isEmpty() ? -1 : indexOfRecord(tables, editingId);
    RestaurantTable table;
    // Starting from the stored table keeps its active flag, which the form does not carry; a new
    // table starts active.
    if (index >= 0)
        table = RestaurantTable::fromJson(tables.at(index).toObject());
    table.id = index >= 0 ? editingId : ids.newId();
    table.name = name;
    const double capacity = parseFormAmount(form.capacity);
    // The same limits as in fromJson. When editing, a text that gives no finite number of at least
    // 1 clears the stored capacity.
    table.capacity = std::isfinite(capacity) && capacity >= 1
                         ? std::optional<int>(capacity > 1e6 ? 1000000 : static_cast<int>(capacity))
                         : std::nullopt;
    table.notes = form.notes;

    Change change;
    if (index >= 0)
        change.replace(CollectionId::Tables, table.toJson());
    else
        change.insert(CollectionId::Tables, table.toJson());
    return Decision::accepted(std::move(change));
}

QString deleteTableQuestion(const RestaurantTable &table) {
    return QStringLiteral("Supprimer la table \"%1\" ?").arg(table.name);
}

Decision deleteTable(const Records &records, const QString &tableId) {
    // Existence is tested first, so an unknown id is ignored even if a pending order still names
    // it.
    if (indexOfRecord(records.list(CollectionId::Tables), tableId) < 0)
        return Decision::ignored();
    if (tableHasPendingOrder(records, tableId))
        return Decision::refused(tableMessages::pendingOrder);
    return Decision::accepted(Change().remove(CollectionId::Tables, tableId));
}

} // namespace orvalia::domain
