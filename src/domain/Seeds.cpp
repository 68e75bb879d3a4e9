/*
 * Builds the starting content of the collections. collectionDefault picks the builder for a
 * collection; the rooms are fixed, while the dishes and stock items take their dates from the
 * clock passed in. The records are built anew at each call with the same fixed ids, so two calls
 * differ at most by those dates.
 */
#include "Seeds.h"

#include "Clock.h"
#include "Formatting.h"

#include <optional>

namespace orvalia::domain {

namespace {

// The `const char *` parameters are read as Latin-1, so they must stay plain ASCII; texts that may
// hold accents, such as "Ménage", come in as QString instead.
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
    // Only the flags named are written, as true. An amenity the room lacks leaves its key absent
    // rather than false.
    for (const char *flag : flags)
        room.insert(QLatin1String(flag), true);
    return room;
}

// Room 201 is the one seeded with another status than "Disponible", so a fresh start shows three
// free rooms out of four.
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
    // Read once, so that the five dishes carry the same day even if midnight passes while they are
    // built.
    const QString today = todayText(clock);
    // Details given as `{}` are still written, as an empty text, so a seeded dish has the same set
    // of keys whether it is described or not.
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
    // One moment serves for the three products, and for both `entryDate` and `lastUpdated` of
    // each.
    const QString now = isoMoment(clock.now());
    // Two prices are passed and must agree, as nothing here derives one from the other:
    // `purchasePrice` is `buyPrice` times `unitsPerPurchase`. For the rice, 3500 a kg times 50 kg
    // a bag gives 175000; for the water, 1200 a bottle times 6 gives 7200. The quantity counts
    // units, not purchases: 48 bottles are 8 packs of 6.
    auto product = [&](const char *id, const QString &name, const QString &category, double quantity,
                       const QString &unit, const QString &purchaseUnit, double unitsPerPurchase,
                       double minThreshold, double buyPrice, double purchasePrice,
                       std::optional<double> sellPrice) {
        // Having a sale price decides three things together: the product is sent to the
        // restaurant, its inventory mode is "automatic", and `sellPrice` is written below. Without
        // one it stays out of the restaurant in "manual" mode.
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
        // The key is left out when there is no sale price, so that a product not for sale is not
        // mistaken for one sold at 0.
        if (sellPrice)
            item.insert(QStringLiteral("sellPrice"), *sellPrice);
        return item;
    };
    return {
        product("i1", QStringLiteral("Riz Luxe"), QStringLiteral("Cuisine"), 50, QStringLiteral("kg"),
                QStringLiteral("Sac"), 50, 10, 3500, 175000, std::nullopt),
        product("i2", QStringLiteral("Savonnettes"), QStringLiteral("Hôtel"), 100, QStringLiteral("pièce"),
                QStringLiteral("Carton"), 100, 20, 900, 90000, std::nullopt),
        product("i3", QStringLiteral("Bouteilles d'Eau 1.5L"), QStringLiteral("Bar"), 48,
                QStringLiteral("bouteille"), QStringLiteral("Pack"), 6, 12, 1200, 7200, 2500),
    };
}

} // namespace

// The JSON type matters as much as the content: the settings are an object, the other collections
// are arrays.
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
    // A collection without a case of its own starts as an empty list; one that holds an object
    // instead needs its own case, as the settings have.
    default:
        return QJsonArray();
    }
}

} // namespace orvalia::domain
