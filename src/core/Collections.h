#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <array>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <variant>

namespace orvalia {

class Clock;
class RecordStore;

// The twelve business collections, in the order in which they are opened at start.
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
};

inline constexpr int collectionCount = 12;

inline constexpr std::array<CollectionId, collectionCount> allCollections = {
    CollectionId::Rooms,    CollectionId::Guests,       CollectionId::Bookings,  CollectionId::Menu,
    CollectionId::Orders,   CollectionId::Tables,       CollectionId::Inventory, CollectionId::StockMovements,
    CollectionId::Settings, CollectionId::Transactions, CollectionId::Employees, CollectionId::PayrollRecords,
};

// The store key of a collection ("hotel_rooms", "restau_menu", …).
QString collectionKey(CollectionId id);
// The value a collection takes when its key is missing or unreadable: the seeds for rooms,
// dishes and stock, an empty object for the settings, an empty array otherwise.
QJsonValue collectionDefault(CollectionId id, const Clock &clock);

// One change to the business data, possibly touching several collections. Record operations
// find their record by `id`; a change is applied and persisted as a whole.
class Change {
public:
    struct Insert {
        QJsonObject record;
    };
    struct Replace {
        QJsonObject record; // replaces the record with the same `id`
    };
    struct Remove {
        QString id;
    };
    struct ReplaceAll {
        QJsonValue value; // the whole new value of the collection
    };
    using Operation = std::variant<Insert, Replace, Remove, ReplaceAll>;

    Change &insert(CollectionId collection, QJsonObject record);
    Change &replace(CollectionId collection, QJsonObject record);
    Change &remove(CollectionId collection, QString id);
    Change &replaceAll(CollectionId collection, QJsonArray value);
    Change &setSettings(QJsonObject settings);

    bool isEmpty() const { return m_operations.isEmpty(); }
    const QList<std::pair<CollectionId, Operation>> &operations() const { return m_operations; }

private:
    QList<std::pair<CollectionId, Operation>> m_operations;
};

// Applies a record operation to a list value. Returns false when a Replace or Remove names no
// record; the list is then left as it was.
bool applyOperation(QJsonArray &list, const Change::Operation &operation);

// The one gateway through which the business data is read and changed. It keeps every
// collection in memory for the whole run, writes each change to the record store at once (only
// the keys it touches, in one transaction) and tells the views what changed.
class Collections : public QObject {
    Q_OBJECT

public:
    Collections(RecordStore &store, const Clock &clock, QObject *parent = nullptr);

    // Opens the twelve collections in order: a missing, empty, broken or wrongly shaped value
    // falls back to its default, and each value is written back at once.
    void openAll();

    const QJsonArray &list(CollectionId id) const;
    const QJsonObject &settings() const { return m_settings; }
    // The settings' currency, or "MGA" when it is empty or missing.
    QString currency() const;

    // Applies the change in memory and persists it. A failed write keeps the change in memory
    // (the user keeps working) and is reported through writeFailed once per failing key.
    void apply(const Change &change);

    void replaceAll(CollectionId id, QJsonArray value);
    void setSettings(QJsonObject settings);

    RecordStore &store() { return m_store; }

    // A value computed from one list collection (an index by id, a column of texts), kept until
    // that collection changes, so that views opened one after another share it instead of reading
    // every record again. One value per type T and collection.
    template <typename T, typename Build>
    std::shared_ptr<const T> derived(CollectionId id, Build build) const {
        std::shared_ptr<const void> &slot =
            m_derived[static_cast<std::size_t>(id)][std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<const T>(build(list(id)));
        return std::static_pointer_cast<const T>(slot);
    }

Q_SIGNALS:
    void changed(orvalia::CollectionId id);
    // A key could not be written (full disk, read-only file); emitted when a key starts failing.
    void writeFailed(const QString &key, const QString &error);

private:
    QJsonValue valueOf(CollectionId id) const;
    void persist(const QList<CollectionId> &ids);

    RecordStore &m_store;
    const Clock &m_clock;
    std::array<QJsonArray, collectionCount> m_lists;
    QJsonObject m_settings;
    QSet<QString> m_failingKeys;
    mutable std::array<std::unordered_map<std::type_index, std::shared_ptr<const void>>, collectionCount>
        m_derived;
};

} // namespace orvalia
