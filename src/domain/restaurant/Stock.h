#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvalia::domain {

class Clock;
class IdSource;
class Records;

// Stored values of a movement's `type`.
namespace movementType {
inline const QString in = QStringLiteral("IN");
inline const QString out = QStringLiteral("OUT");
inline const QString adjust = QStringLiteral("ADJUST");
} // namespace movementType

// "Entrée", "Sortie", "Ajustement"; an unknown type shows as stored.
QString movementTypeLabel(const QString &type);

// Stored values of a product's `inventoryMode`.
namespace inventoryMode {
inline const QString automatic = QStringLiteral("automatic");
inline const QString manual = QStringLiteral("manual");
} // namespace inventoryMode

// What a product is used for, with the label of the form's choice.
struct StockPurpose {
    QString value;
    QString label;
};
// In the order of the form's choice: "restaurant-sale", "kitchen-raw", "bar", "housekeeping",
// "hotel-consumable", "other".
const QList<StockPurpose> &stockPurposes();
namespace stockPurpose {
inline const QString restaurantSale = QStringLiteral("restaurant-sale");
inline const QString kitchenRaw = QStringLiteral("kitchen-raw");
inline const QString bar = QStringLiteral("bar");
inline const QString housekeeping = QStringLiteral("housekeeping");
inline const QString hotelConsumable = QStringLiteral("hotel-consumable");
inline const QString other = QStringLiteral("other");
} // namespace stockPurpose

// "Hôtel", "Cuisine", "Bar", "Restaurant", "Autre".
const QStringList &inventoryCategories();
// Packagings a product is bought in, and units it is sold or used in; each list is followed in
// the form by the free-text choice `otherUnitChoice()`.
const QStringList &purchaseUnitChoices();
const QStringList &saleUnitChoices();
const QString &otherUnitChoice();

// A product of the stock (`hotel_inventory`). Readers never fail: a missing or unreadable
// quantity is 0, the sale unit is `saleUnit`, else `unit`, else empty; `unitsPerPurchase` is
// kept as stored (not-a-number when unreadable) so that callers choose their fallback.
struct InventoryItem {
    QString id;
    QString name;
    QString category;
    double quantity = 0;
    QString saleUnit; // empty when neither `saleUnit` nor `unit` is stored
    QString purchaseUnit;
    double unitsPerPurchase = 1;
    double minThreshold = 0;
    std::optional<double> buyPrice;
    double purchasePrice = 0;
    std::optional<double> sellPrice;
    bool sendToRestaurant = false;
    QString stockPurpose; // as stored, possibly empty
    QString entryDate;
    QString lastUpdated;

    static InventoryItem fromJson(const QJsonObject &record);

    // The unit shown beside a quantity: the sale unit, or "unité".
    QString unitOrDefault() const;
    // `unitsPerPurchase` when above 0, else 1.
    double unitsPerPurchaseOrOne() const;
    // Low stock: `quantity` at or below `minThreshold`.
    bool isLow() const { return quantity <= minThreshold; }
    // The stored purpose, or the one derived from the product: sent to the restaurant, else
    // kitchen raw material for "Cuisine", else other use.
    QString purposeOrDerived() const;
};

// One change of a product's quantity (`hotel_stock_movements`).
struct StockMovement {
    QString id;
    QString productId;
    QString date; // ISO-8601 moment
    QString type;
    double quantityAdded = 0;
    double previousStock = 0;
    double newStock = 0;
    double costPriceAtTime = 0;
    std::optional<double> sellPriceAtTime;
    std::optional<double> totalPurchaseCost;
    QString comment;

    // Missing or unreadable numbers are read as 0.
    static StockMovement fromJson(const QJsonObject &record);
};

// A quantity (or a rate) as it is shown and written in comments, in full: "60", "0.5", "12.25",
// "1234567.891234"; up to fifteen significant digits, never an exponent.
QString quantityText(double value);

// The moment a chosen day stands for: noon, local time.
QDateTime noonOf(const QDate &day);
// A stored moment as the number YYYYMMDDhhmmssmmm of its UTC time, for ordering and comparing
// days quickly; 0 when the text is not a moment. The moments the application writes are read
// digit by digit, any other form through the date parser.
qint64 momentKey(const QString &moment);
inline constexpr qint64 momentKeyPerDay = 1000000000LL;

// The day that the date fields of the stock propose: today in UTC.
QDate stockToday(const Clock &clock);
// The UTC calendar day of a stored moment; invalid when the text is not a moment.
QDate utcDayOf(const QString &moment);

// The movement written when a restaurant order takes `quantity` of a product out of the stock:
// previous = the product's quantity, new = that minus the quantity, floored at 0; dated `moment`
// (an ISO-8601 text), with the product's prices at that time.
QJsonObject restaurantExitMovement(IdSource &ids, const QString &moment, const QJsonObject &product,
                                   double quantity, const QString &orderId);

// The positions of each product's movements in `hotel_stock_movements`, in stored order. Kept by
// the records while the movements change only by corrections that keep each movement's product and
// by movements added at the end; rebuilt after any other change (see `movementIndex`).
struct MovementIndex {
    QHash<QString, std::vector<qsizetype>> byProduct;
    QHash<QString, qsizetype> byId;
    qsizetype size = 0; // the movements indexed
};
std::shared_ptr<const MovementIndex> movementIndex(const Records &records);

} // namespace orvalia::domain
