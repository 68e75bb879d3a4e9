#pragma once

#include "RecordList.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <array>
#include <variant>

namespace orvalia::domain {

// The thirteen business collections, in the order in which they are opened at start.
enum class CollectionId {
    Rooms,
    Guests,
    Bookings,
    Menu,
    Orders,
    Tables,
    Inventory,
    StockMovements,
    Settings,
    Transactions,
    Employees,
    PayrollRecords,
    IssuedDocuments,
};

inline constexpr int collectionCount = 13;

inline constexpr std::array<CollectionId, collectionCount> allCollections = {
    CollectionId::Rooms,           CollectionId::Guests,
    CollectionId::Bookings,        CollectionId::Menu,
    CollectionId::Orders,          CollectionId::Tables,
    CollectionId::Inventory,       CollectionId::StockMovements,
    CollectionId::Settings,        CollectionId::Transactions,
    CollectionId::Employees,       CollectionId::PayrollRecords,
    CollectionId::IssuedDocuments,
};

// The collections that grow with every day of business (orders, stock movements, transactions,
// the documents issued):
// their records are kept as texts (see RecordList).
constexpr bool isLongHistory(CollectionId id) {
    return id == CollectionId::Orders || id == CollectionId::StockMovements ||
           id == CollectionId::Transactions || id == CollectionId::IssuedDocuments;
}

// The store key of a collection ("hotel_rooms", "restau_menu", …).
QString collectionKey(CollectionId id);
// One change to the business data, possibly touching several collections. Record operations
// find their record by `id`; a change is applied and persisted as a whole.
class Change {
public:
    struct Insert {
        QJsonObject record;
        bool atStart = false; // the new record goes before the others instead of after them
    };
    struct Replace {
        QJsonObject record;      // replaces the record with the same `id`
        qsizetype position = -1; // where the record is believed to stand; checked, then searched for
    };
    struct Remove {
        QString id;
    };
    struct ReplaceAll {
        QJsonValue value; // the new settings
        RecordList list;  // the whole new list of a list collection
    };
    using Operation = std::variant<Insert, Replace, Remove, ReplaceAll>;

    // Adds the record at the end of the list.
    Change &insert(CollectionId collection, QJsonObject record);
    // Adds the record at the start of the list.
    Change &insertAtStart(CollectionId collection, QJsonObject record);
    Change &replace(CollectionId collection, QJsonObject record);
    // The same, for a record whose position in the list is known (long lists are not searched).
    Change &replaceAt(CollectionId collection, QJsonObject record, qsizetype position);
    Change &remove(CollectionId collection, QString id);
    Change &replaceAll(CollectionId collection, RecordList value);
    Change &setSettings(QJsonObject settings);

    bool isEmpty() const { return m_operations.isEmpty(); }
    const QList<std::pair<CollectionId, Operation>> &operations() const { return m_operations; }

private:
    QList<std::pair<CollectionId, Operation>> m_operations;
};

// The index of the record a Replace names: its position when the record stands there, else the
// index of the record with its `id`, or -1.
qsizetype indexOfReplaced(const RecordList &list, const Change::Replace &replace);

// Applies a record operation to a list value. Returns false when a Replace or Remove names no
// record; the list is then left as it was.
bool applyOperation(RecordList &list, const Change::Operation &operation);

} // namespace orvalia::domain
