/*
 * Keeps the program's JSON collections in memory and writes each change through to a RecordStore.
 * openAll has to run first, because a change applied before it would be stored on top of empty
 * lists. From then on callers queue operations in a Change, and apply runs them on the lists or
 * the settings, drops the derived data of the collections touched, persists these and only then
 * emits changed. Memory is the working copy: a failed write is reported, not undone.
 */
#include "Collections.h"

#include "Clock.h"
#include "Formatting.h"
#include "RecordStore.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cstdio>

namespace orvalia {

namespace {

void logLine(const QString &message) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

QJsonObject seedRoom(const char *id, const char *number, const char *type, double price,
                     const QString &status, const QString &description, int beds, const QString &bedDetails,
                     int capacity, std::initializer_list<const char *> flags) {
    QJsonObject room{{QStringLiteral("id"), QLatin1String(id)},
                     {QStringLiteral("number"), QLatin1String(number)},
                     {QStringLiteral("type"), QLatin1String(type)},
                     {QStringLiteral("price"), price},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("description"), description},
                     {QStringLiteral("beds"), beds},
                     {QStringLiteral("bedDetails"), bedDetails},
                     {QStringLiteral("capacity"), capacity}};
    // Only the features a room has are written. Room 101 gets four flags and no
    // "hasAirConditioning" key at all, so a reader has to take an absent flag as false.
    for (const char *flag : flags)
        room.insert(QLatin1String(flag), true);
    return room;
}

QJsonArray defaultRooms() {
    const QString free = QStringLiteral("Disponible");
    return {
        seedRoom("1", "101", "Simple", 90000, free, QStringLiteral("Chambre simple avec vue sur jardin"), 1,
                 QStringLiteral("1 lit double"), 2,
                 {"hasTv", "hasWifi", "hasPrivateBathroom", "hasHotWater"}),
        seedRoom("2", "102", "Double", 150000, free, QStringLiteral("Chambre double spacieuse"), 2,
                 QStringLiteral("2 lits simples"), 2,
                 {"hasTv", "hasWifi", "hasAirConditioning", "hasPrivateBathroom", "hasHotWater"}),
        seedRoom("3", "201", "Luxe", 250000, QStringLiteral("Ménage"),
                 QStringLiteral("Grande suite avec terrasse"), 1, QStringLiteral("1 grand lit"), 2,
                 {"hasTv", "hasWifi", "hasPoolAccess", "hasAirConditioning", "hasPrivateBathroom",
                  "hasHotWater", "hasBalcony", "hasParking"}),
        seedRoom("4", "202", "Suite", 200000, free, QStringLiteral("Suite junior moderne"), 2,
                 QStringLiteral("1 lit double + 1 lit simple"), 3,
                 {"hasTv", "hasWifi", "hasAirConditioning", "hasPrivateBathroom", "hasHotWater"}),
    };
}

QJsonArray defaultMenu(const Clock &clock) {
    // Read once, so all the seeded dishes carry the same date.
    const QString today = todayText(clock);
    auto dish = [&](const char *id, const QString &name, const QString &category, double price,
                    const QString &details) {
        return QJsonObject{{QStringLiteral("id"), QLatin1String(id)}, {QStringLiteral("name"), name},
                           {QStringLiteral("category"), category},    {QStringLiteral("price"), price},
                           {QStringLiteral("available"), true},       {QStringLiteral("date"), today},
                           {QStringLiteral("details"), details}};
    };
    const QString plat = QStringLiteral("Plat");
    return {
        dish("m1", QStringLiteral("Zébu aux baies roses"), plat, 25000,
             QStringLiteral("Servi avec accompagnement du jour.")),
        dish("m2", QStringLiteral("Ravitoto sy henakisoa"), plat, 22000, {}),
        dish("m3", QStringLiteral("Sambos (6 pcs)"), QStringLiteral("Entrée"), 10000, {}),
        dish("m4", QStringLiteral("Salade de fruits tropicaux"), QStringLiteral("Dessert"), 8000, {}),
        dish("m5", QStringLiteral("Rhum arrangé maison"), QStringLiteral("Boisson"), 12000, {}),
    };
}

QJsonArray defaultInventory(const Clock &clock) {
    const QString now = isoMoment(clock.now());
    auto product = [&](const char *id, const QString &name, const QString &category, double quantity,
                       const QString &unit, const QString &purchaseUnit, double unitsPerPurchase,
                       double minThreshold, double buyPrice, double purchasePrice,
                       std::optional<double> sellPrice) {
        // A sell price is what marks a product as meant for the restaurant. i3, with 2500, gets
        // sendToRestaurant true and the mode "automatic"; i1, with none, gets false, "manual" and
        // no "sellPrice" key.
        const bool toRestaurant = sellPrice.has_value();
        QJsonObject item{{QStringLiteral("id"), QLatin1String(id)},
                         {QStringLiteral("name"), name},
                         {QStringLiteral("category"), category},
                         {QStringLiteral("quantity"), quantity},
                         {QStringLiteral("unit"), unit},
                         {QStringLiteral("saleUnit"), unit},
                         {QStringLiteral("purchaseUnit"), purchaseUnit},
                         {QStringLiteral("unitsPerPurchase"), unitsPerPurchase},
                         {QStringLiteral("minThreshold"), minThreshold},
                         {QStringLiteral("buyPrice"), buyPrice},
                         {QStringLiteral("purchasePrice"), purchasePrice},
                         {QStringLiteral("sendToRestaurant"), toRestaurant},
                         {QStringLiteral("inventoryMode"),
                          toRestaurant ? QStringLiteral("automatic") : QStringLiteral("manual")},
                         {QStringLiteral("entryDate"), now},
                         {QStringLiteral("lastUpdated"), now}};
        if (sellPrice)
            item.insert(QStringLiteral("sellPrice"), *sellPrice);
        return item;
    };
    // purchasePrice is the price of a whole purchase unit and has to agree with buyPrice times
    // unitsPerPurchase: 3500 x 50 = 175000 for i1, 1200 x 6 = 7200 for i3.
    return {
        product("i1", QStringLiteral("Riz Luxe"), QStringLiteral("Cuisine"), 50, QStringLiteral("kg"),
                QStringLiteral("Sac"), 50, 10, 3500, 175000, std::nullopt),
        product("i2", QStringLiteral("Savonnettes"), QStringLiteral("Hôtel"), 100, QStringLiteral("pièce"),
                QStringLiteral("Carton"), 100, 20, 900, 90000, std::nullopt),
        product("i3", QStringLiteral("Bouteilles d'Eau 1.5L"), QStringLiteral("Bar"), 48,
                QStringLiteral("bouteille"), QStringLiteral("Pack"), 6, 12, 1200, 7200, 2500),
    };
}

// QJsonDocument holds an object or an array at its root, so the value has to be unwrapped first. A
// value that is neither is written as an empty array.
QByteArray toJsonText(const QJsonValue &value) {
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
}

// Scans from the front and gives the first match, or -1. With duplicate ids only the first record
// is ever replaced or removed.
qsizetype indexOfId(const QJsonArray &list, const QString &id) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value(QLatin1String("id")).toString() == id)
            return i;
    }
    return -1;
}

} // namespace

// The name a collection has in the store, for reading and writing alike. If one is changed,
// openAll no longer finds what was saved under the old name and starts that collection from its
// default.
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
    }
    // Reaching this point is undefined behaviour, so a new CollectionId needs its case above. The
    // switch has no default, which lets compilers warn about a forgotten one.
    Q_UNREACHABLE();
}

// The kind of JSON value must match what openAll expects: an object for the settings, an array for
// the others. Collections without seed data fall to the empty array, as would a newly added one.
QJsonValue collectionDefault(CollectionId id, const Clock &clock) {
    switch (id) {
    case CollectionId::Rooms:
        return defaultRooms();
    case CollectionId::Menu:
        return defaultMenu(clock);
    case CollectionId::Inventory:
        return defaultInventory(clock);
    case CollectionId::Settings:
        return QJsonObject();
    default:
        return QJsonArray();
    }
}

// The builders only queue operations, in call order, and return the Change so that calls can be
// chained. Nothing happens to the data until Collections::apply gets it.
Change &Change::insert(CollectionId collection, QJsonObject record) {
    m_operations.append({collection, Insert{std::move(record)}});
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

Change &Change::replaceAll(CollectionId collection, QJsonArray value) {
    m_operations.append({collection, ReplaceAll{std::move(value)}});
    return *this;
}

// Replaces the settings whole, without merging: a key left out of the object is gone afterwards.
Change &Change::setSettings(QJsonObject settings) {
    m_operations.append({CollectionId::Settings, ReplaceAll{std::move(settings)}});
    return *this;
}

// Runs one operation on a list and returns false, with the list unchanged, when the id to replace
// or remove is not there. Insert does not look for an existing id, so keeping ids unique is up to
// the caller.
bool applyOperation(QJsonArray &list, const Change::Operation &operation) {
    if (const auto *insert = std::get_if<Change::Insert>(&operation)) {
        list.append(insert->record);
        return true;
    }
    if (const auto *replace = std::get_if<Change::Replace>(&operation)) {
        const qsizetype index = indexOfId(list, replace->record.value(QLatin1String("id")).toString());
        if (index < 0)
            return false;
        // The record is swapped whole and keeps its place in the list; fields absent from the new
        // one are lost.
        list.replace(index, replace->record);
        return true;
    }
    if (const auto *remove = std::get_if<Change::Remove>(&operation)) {
        const qsizetype index = indexOfId(list, remove->id);
        if (index < 0)
            return false;
        list.removeAt(index);
        return true;
    }
    list = std::get<Change::ReplaceAll>(operation).value.toArray();
    return true;
}

Collections::Collections(RecordStore &store, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock) {}

// Loads all collections without emitting changed, so whoever shows them has to read them after
// this call.
void Collections::openAll() {
    for (CollectionId id : allCollections) {
        const QString key = collectionKey(id);
        const bool wantsObject = id == CollectionId::Settings;
        std::optional<QJsonValue> value;
        const std::optional<QString> text = m_store.read(key);
        // Missing and empty text both mean nothing was stored yet, and lead to the default without
        // a log line.
        if (text && !text->isEmpty()) {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
            if (error.error != QJsonParseError::NoError) {
                logLine(QStringLiteral("Stored value of %1 is not valid JSON (%2); starting from its default")
                            .arg(key, error.errorString()));
            } else if (wantsObject ? !document.isObject() : !document.isArray()) {
                logLine(QStringLiteral("Stored value of %1 is not a JSON %2; starting from its default")
                            .arg(key, wantsObject ? QStringLiteral("object") : QStringLiteral("array")));
            } else {
                value = wantsObject ? QJsonValue(document.object()) : QJsonValue(document.array());
            }
        }
        // Reached with no value when the text was missing, empty, unreadable or of the wrong JSON
        // kind. A valid empty array does count as a value, so a list the user has emptied is not
        // seeded again.
        if (!value)
            value = collectionDefault(id, m_clock);
        m_derived[static_cast<std::size_t>(id)].clear();
        if (wantsObject)
            m_settings = value->toObject();
        else
            m_lists[static_cast<std::size_t>(id)] = value->toArray();
    }
    // Writes everything back, so that defaults chosen above are in the store before the first
    // change.
    QList<CollectionId> every(allCollections.begin(), allCollections.end());
    persist(every);
}

// The settings are kept in m_settings; nothing here fills the list slot that belongs to their id.
const QJsonArray &Collections::list(CollectionId id) const {
    return m_lists[static_cast<std::size_t>(id)];
}

QString Collections::currency() const {
    // A missing or non-string entry reads as empty text and gives the default code, which is not
    // written to the settings.
    const QString code = m_settings.value(QLatin1String("currency")).toString();
    return code.isEmpty() ? defaultCurrencyCode() : code;
}

QJsonValue Collections::valueOf(CollectionId id) const {
    if (id == CollectionId::Settings)
        return m_settings;
    return list(id);
}

// Operations run in order and each sees the result of those before it, so a record inserted by a
// Change can be replaced later in the same Change.
void Collections::apply(const Change &change) {
    QList<CollectionId> touched;
    for (const auto &[id, operation] : change.operations()) {
        if (id == CollectionId::Settings) {
            // The settings take ReplaceAll only; std::get throws std::bad_variant_access for
            // another kind of operation.
            m_settings = std::get<Change::ReplaceAll>(operation).value.toObject();
        } else if (!applyOperation(m_lists[static_cast<std::size_t>(id)], operation)) {
            logLine(QStringLiteral("Change to %1 names a record that no longer exists; skipped")
                        .arg(collectionKey(id)));
            // Only this operation is dropped; the others still run, and the collection is not
            // counted as touched on its account.
            continue;
        }
        // Three operations on the orders and one on the tables give two entries here, hence one
        // write of each collection and one changed signal for each.
        if (!touched.contains(id))
            touched.append(id);
    }
    if (touched.isEmpty())
        return;
    // Has to come before the signals, or a slot reading derived data would get what was computed
    // from the old records.
    for (CollectionId id : touched)
        m_derived[static_cast<std::size_t>(id)].clear();
    persist(touched);
    // Sent once all operations are done and the write was tried, so a slot that reads several
    // collections sees the whole Change. It is sent after a failed write too, because memory has
    // changed.
    for (CollectionId id : touched)
        Q_EMIT changed(id);
}

// For lists only. The settings go through setSettings, as apply reads their value as an object and
// an array would turn into an empty one.
void Collections::replaceAll(CollectionId id, QJsonArray value) {
    apply(Change().replaceAll(id, std::move(value)));
}

void Collections::setSettings(QJsonObject settings) {
    apply(Change().setSettings(std::move(settings)));
}

// Writes the whole text of each given collection in a single store call, so a change of one record
// rewrites its full list. The outcome counts for the batch: one error is reported for all its
// keys.
void Collections::persist(const QList<CollectionId> &ids) {
    QList<std::pair<QString, QByteArray>> entries;
    entries.reserve(ids.size());
    for (CollectionId id : ids)
        entries.append({collectionKey(id), toJsonText(valueOf(id))});

    QString error;
    if (m_store.writeAllUtf8(entries, &error)) {
        // A key that could be written again is forgotten, so its next failure is announced anew.
        for (const auto &entry : entries)
            m_failingKeys.remove(entry.first);
        return;
    }
    for (const auto &entry : entries) {
        logLine(QStringLiteral("Could not write %1: %2").arg(entry.first, error));
        // Each failure is logged, but writeFailed is emitted only for the first in a row. If a key
        // fails three times, then succeeds and fails again, the signal is sent twice.
        if (!m_failingKeys.contains(entry.first)) {
            m_failingKeys.insert(entry.first);
            Q_EMIT writeFailed(entry.first, error);
        }
    }
}

} // namespace orvalia
