/*
 * Builds a change as an ordered list of operations, each paired with its collection, and applies
 * one operation at a time to a record list. The building methods only queue and return the change
 * itself, so calls can be chained; nothing is looked up or checked until applyOperation runs. It
 * finds records by `id`, and a false result concerns that one operation only: earlier ones are not
 * undone here.
 */
#include "Change.h"

#include "Records.h"

namespace orvalia::domain {

// The prefixes follow no rule that the enumerator names would give (Orders is "restau_orders",
// Inventory "hotel_inventory"), so each key is spelled out. Data saved under a key is found again
// only while its text stays the same.
QString collectionKey(CollectionId id) {
    switch (id) {
    case CollectionId::Rooms:
        return QStringLiteral("hotel_rooms");
    case CollectionId::Guests:
        return QStringLiteral("hotel_guests");
    case CollectionId::Bookings:
        return QStringLiteral("hotel_bookings");
    case CollectionId::Menu:
        return QStringLiteral("restau_menu");
    case CollectionId::Orders:
        return QStringLiteral("restau_orders");
    case CollectionId::Tables:
        return QStringLiteral("restau_tables");
    case CollectionId::Inventory:
        return QStringLiteral("hotel_inventory");
    case CollectionId::StockMovements:
        return QStringLiteral("hotel_stock_movements");
    case CollectionId::Settings:
        return QStringLiteral("hotel_settings");
    case CollectionId::Transactions:
        return QStringLiteral("hotel_transactions");
    case CollectionId::Employees:
        return QStringLiteral("hotel_employees");
    case CollectionId::PayrollRecords:
        return QStringLiteral("hotel_payroll_records");
    case CollectionId::IssuedDocuments:
        return QStringLiteral("hotel_issued_documents");
    }
    // The switch has no default, so a compiler can warn when a new collection lacks its key.
    // Reaching this point with another value is undefined behaviour.
    Q_UNREACHABLE();
}

Change &Change::insert(CollectionId collection, QJsonObject record) {
    m_operations.append({collection, Insert{std::move(record)}});
    return *this;
}

Change &Change::insertAtStart(CollectionId collection, QJsonObject record) {
    m_operations.append({collection, Insert{std::move(record), true}});
    return *this;
}

Change &Change::replace(CollectionId collection, QJsonObject record) {
    m_operations.append({collection, Replace{std::move(record)}});
    return *this;
}

Change &Change::remove(CollectionId collection, QString id) {
    m_operations.append({collection, Remove{std::move(id)}});
    return *this;
}

Change &Change::replaceAt(CollectionId collection, QJsonObject record, qsizetype position) {
    m_operations.append({collection, Replace{std::move(record), position}});
    return *this;
}

// The position is only a hint, since earlier operations may have shifted the list. If a record
// noted at 4 moves to 5 after an insertAtStart, the check at 4 fails and the search finds 5. The
// range test must come first, as the later tests read the list at that position.
qsizetype indexOfReplaced(const RecordList &list, const Change::Replace &replace) {
    const QString id = replace.record.value(QLatin1String("id")).toString();
    if (replace.position >= 0 && replace.position < list.size() &&
        list.idKey(replace.position) == recordKey(id) &&
        list.at(replace.position).toObject().value(QLatin1String("id")).toString() == id)
        return replace.position;
    return indexOfRecord(list, id);
}

Change &Change::replaceAll(CollectionId collection, RecordList value) {
    m_operations.append({collection, ReplaceAll{{}, std::move(value)}});
    return *this;
}

Change &Change::setSettings(QJsonObject settings) {
    m_operations.append({CollectionId::Settings, ReplaceAll{std::move(settings), {}}});
    return *this;
}

bool applyOperation(RecordList &list, const Change::Operation &operation) {
    if (const auto *insert = std::get_if<Change::Insert>(&operation)) {
        if (insert->atStart)
            list.prepend(insert->record);
        else
            list.append(insert->record);
        return true;
    }
    if (const auto *replace = std::get_if<Change::Replace>(&operation)) {
        const qsizetype index = indexOfReplaced(list, *replace);
        if (index < 0)
            return false;
        // The stored record is swapped whole, not merged: a field absent from the new record is
        // lost.
        list.replace(index, replace->record);
        return true;
    }
    if (const auto *remove = std::get_if<Change::Remove>(&operation)) {
        const qsizetype index = indexOfRecord(list, remove->id);
        if (index < 0)
            return false;
        list.removeAt(index);
        return true;
    }
    // Only ReplaceAll is left here; another alternative added to the variant needs its own branch
    // above, or std::get throws. Settings travel in `value`, which is not read here.
    const RecordList &value = std::get<Change::ReplaceAll>(operation).list;
    // A long history stays kept as texts whatever form its new value came in.
    list = list.keepsTexts() && !value.keepsTexts() ? RecordList::ofTexts(value.toArray()) : value;
    return true;
}

} // namespace orvalia::domain
