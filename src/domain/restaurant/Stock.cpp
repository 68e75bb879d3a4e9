/*
 * Turns stored stock products and movements into typed values, supplies the French labels and
 * choice lists that go with them, and builds the OUT movement of a restaurant order. The fromJson
 * readers keep an absent buy or sell price apart from a price of 0, and the small InventoryItem
 * getters fill in defaults on reading, so the stored value stays visible. Days and sort keys are
 * taken in UTC. The movement index holds positions in the movement list, not copies, and follows
 * changes to that list in place where it can.
 */
#include "Stock.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/Records.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace orvalia::domain {

namespace {

// A value that toAmount turns into NaN or infinity gives the fallback, so sums and comparisons on
// these fields stay finite.
double numberOr(const QJsonObject &record, QLatin1StringView key, double fallback) {
    const double value = toAmount(record.value(key));
    return std::isfinite(value) ? value : fallback;
}

// Absent, null and blank values are sorted out before toAmount, so that "no price" cannot be taken
// for a number. A stored 0 comes back as 0, not as nullopt.
std::optional<double> optionalNumber(const QJsonObject &record, QLatin1StringView key) {
    const QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isString() && value.toString().trimmed().isEmpty())
        return std::nullopt;
    const double number = toAmount(value);
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

// A type outside the three known ones is shown as stored rather than hidden.
QString movementTypeLabel(const QString &type) {
    if (type == movementType::in)
        return QStringLiteral("Entrée");
    if (type == movementType::out)
        return QStringLiteral("Sortie");
    if (type == movementType::adjust)
        return QStringLiteral("Ajustement");
    return type;
}

// Built once on the first call and kept until exit, so callers may hold the reference. The first
// member is what purposeOrDerived returns and records store; the second is only its label.
const QList<StockPurpose> &stockPurposes() {
    static const QList<StockPurpose> purposes = {
        {stockPurpose::restaurantSale, QStringLiteral("Produit vendu directement en restauration")},
        {stockPurpose::kitchenRaw, QStringLiteral("Matière première / ingrédient de cuisine")},
        {stockPurpose::bar, QStringLiteral("Boisson / stock du bar")},
        {stockPurpose::housekeeping, QStringLiteral("Produit de ménage / entretien")},
        {stockPurpose::hotelConsumable, QStringLiteral("Consommable de l’hôtel / chambres")},
        {stockPurpose::other, QStringLiteral("Autre usage interne")},
    };
    return purposes;
}

const QStringList &inventoryCategories() {
    static const QStringList categories = {QStringLiteral("Hôtel"), QStringLiteral("Cuisine"),
                                           QStringLiteral("Bar"), QStringLiteral("Restaurant"),
                                           QStringLiteral("Autre")};
    return categories;
}

const QStringList &purchaseUnitChoices() {
    static const QStringList units = {
        QStringLiteral("Carton"),  QStringLiteral("Pack"),    QStringLiteral("Bidon"),
        QStringLiteral("Fût"),     QStringLiteral("Sac"),     QStringLiteral("Caisse"),
        QStringLiteral("Palette"), QStringLiteral("Rouleau"), QStringLiteral("Lot"),
        QStringLiteral("Masse"),   QStringLiteral("kg"),      QStringLiteral("litre"),
        QStringLiteral("unité")};
    return units;
}

const QStringList &saleUnitChoices() {
    static const QStringList units = {
        QStringLiteral("unité"), QStringLiteral("bouteille"), QStringLiteral("pièce"),
        QStringLiteral("kg"),    QStringLiteral("gramme"),    QStringLiteral("litre"),
        QStringLiteral("ml"),    QStringLiteral("sachet"),    QStringLiteral("portion"),
        QStringLiteral("boîte"), QStringLiteral("rouleau"),   QStringLiteral("mètre")};
    return units;
}

// Stands in neither unit list above, so a caller that offers free entry has to add it and compare
// against this same text.
const QString &otherUnitChoice() {
    static const QString choice = QStringLiteral("AUTRE (À PRÉCISER)");
    return choice;
}

InventoryItem InventoryItem::fromJson(const QJsonObject &record) {
    InventoryItem item;
    item.id = textField(record, QLatin1StringView("id"));
    item.name = textField(record, QLatin1StringView("name"));
    item.category = textField(record, QLatin1StringView("category"));
    item.quantity = numberOr(record, QLatin1StringView("quantity"), 0);
    item.saleUnit = textField(record, QLatin1StringView("saleUnit"));
    // Records that carry only `unit` are read through it; when both are present `saleUnit` wins.
    if (item.saleUnit.isEmpty())
        item.saleUnit = textField(record, QLatin1StringView("unit"));
    item.purchaseUnit = textField(record, QLatin1StringView("purchaseUnit"));
    // Kept as stored, so it may be 0, negative or NaN; calculations should go through
    // unitsPerPurchaseOrOne. Only a missing key gives 1 here.
    item.unitsPerPurchase = record.contains(QLatin1StringView("unitsPerPurchase"))
                                ? toAmount(record.value(QLatin1StringView("unitsPerPurchase")))
                                : 1.0;
    item.minThreshold = numberOr(record, QLatin1StringView("minThreshold"), 0);
    item.buyPrice = optionalNumber(record, QLatin1StringView("buyPrice"));
    item.purchasePrice = numberOr(record, QLatin1StringView("purchasePrice"), 0);
    item.sellPrice = optionalNumber(record, QLatin1StringView("sellPrice"));
    item.sendToRestaurant = flagField(record, QLatin1StringView("sendToRestaurant"));
    item.stockPurpose = textField(record, QLatin1StringView("stockPurpose"));
    item.entryDate = textField(record, QLatin1StringView("entryDate"));
    item.lastUpdated = textField(record, QLatin1StringView("lastUpdated"));
    return item;
}

QString InventoryItem::unitOrDefault() const {
    return saleUnit.isEmpty() ? QStringLiteral("unité") : saleUnit;
}

// The result is finite and above 0, so it can be divided by. A stored 0, -6 or unreadable value
// counts as one sale unit per purchase unit.
double InventoryItem::unitsPerPurchaseOrOne() const {
    return std::isfinite(unitsPerPurchase) && unitsPerPurchase > 0 ? unitsPerPurchase : 1.0;
}

// The order of the tests decides: an explicit purpose wins, then the restaurant flag, then the
// category. A "Cuisine" product without a purpose that is sent to the restaurant is therefore a
// restaurant sale, not a kitchen ingredient.
QString InventoryItem::purposeOrDerived() const {
    if (!stockPurpose.isEmpty())
        return stockPurpose;
    if (sendToRestaurant)
        return stockPurpose::restaurantSale;
    if (category == QLatin1StringView("Cuisine"))
        return stockPurpose::kitchenRaw;
    return stockPurpose::other;
}

StockMovement StockMovement::fromJson(const QJsonObject &record) {
    StockMovement movement;
    movement.id = textField(record, QLatin1StringView("id"));
    movement.productId = textField(record, QLatin1StringView("productId"));
    movement.date = textField(record, QLatin1StringView("date"));
    movement.type = textField(record, QLatin1StringView("type"));
    movement.quantityAdded = numberOr(record, QLatin1StringView("quantityAdded"), 0);
    movement.previousStock = numberOr(record, QLatin1StringView("previousStock"), 0);
    movement.newStock = numberOr(record, QLatin1StringView("newStock"), 0);
    movement.costPriceAtTime = numberOr(record, QLatin1StringView("costPriceAtTime"), 0);
    movement.sellPriceAtTime = optionalNumber(record, QLatin1StringView("sellPriceAtTime"));
    movement.totalPurchaseCost = optionalNumber(record, QLatin1StringView("totalPurchaseCost"));
    movement.comment = textField(record, QLatin1StringView("comment"));
    return movement;
}

QString quantityText(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Whole numbers print without decimals: 12.0 gives "12", while 2.5 goes on to numberInFull.
    // The 1e15 bound keeps the cast well inside qint64 and within the range where a double holds
    // whole numbers exactly.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return numberInFull(value, QLatin1Char('.'));
}

// Packs a moment into one integer whose decimal digits are yyyyMMddhhmmsszzz in UTC, so that
// comparing keys compares moments: "2024-03-05T14:07:09.123Z" gives 20240305140709123. The
// difference of two keys is not a duration. Text that is not a moment gives 0, which sorts before
// real dates.
qint64 momentKey(const QString &text) {
    static constexpr int digitsAt[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22};
    // Fast path for the 24-character UTC form: the 17 digits are read straight from their places,
    // without building a QDateTime. Any other shape, or a non-digit in one of those places, falls
    // through to the full parse.
    if (text.size() == 24 && text.at(23) == QLatin1Char('Z') && text.at(10) == QLatin1Char('T')) {
        qint64 value = 0;
        bool ok = true;
        for (const int at : digitsAt) {
            const char16_t c = text.at(at).unicode();
            if (c < u'0' || c > u'9') {
                ok = false;
                break;
            }
            value = value * 10 + (c - u'0');
        }
        if (ok)
            return value;
    }
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return 0;
    // Text with an offset is brought to UTC first, and text without one is read by Qt as local
    // time, so both paths give comparable keys. The time part fills nine digits (14:07:09.123 is
    // 140709123), so momentKeyPerDay has to be 1000000000 for the two paths to agree.
    const QDateTime utc = parsed.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    return (d.year() * 10000LL + d.month() * 100 + d.day()) * momentKeyPerDay +
           (t.hour() * 10000000LL + t.minute() * 100000LL + t.second() * 1000LL + t.msec());
}

// Noon rather than midnight, so that the date survives conversion to UTC: at UTC+1 local midnight
// is 23:00 of the day before, while noon is 11:00 of the same day. This holds for offsets above
// -12 h and up to +12 h.
QDateTime noonOf(const QDate &day) {
    return QDateTime(day, QTime(12, 0), Qt::LocalTime);
}

// The UTC day, comparable with utcDayOf; near midnight it can differ from the local calendar day.
QDate stockToday(const Clock &clock) {
    return clock.now().toUTC().date();
}

// Unreadable text gives a null QDate, so callers should test isValid before comparing.
QDate utcDayOf(const QString &moment) {
    const QDateTime parsed = QDateTime::fromString(moment, Qt::ISODateWithMs);
    return parsed.isValid() ? parsed.toUTC().date() : QDate();
}

// Only builds the record; storing it and lowering the product's stock are left to the caller.
// `product` must be as it stood before the exit, since previousStock is read from it. The quantity
// is written as given and the type tells the direction: 5 taken from a stock of 3 gives
// quantityAdded 5, previousStock 3 and newStock 0. Absent prices are written as 0.
QJsonObject restaurantExitMovement(IdSource &ids, const QString &moment, const QJsonObject &product,
                                   double quantity, const QString &orderId) {
    const InventoryItem item = InventoryItem::fromJson(product);
    return QJsonObject{
        {QStringLiteral("id"), ids.newId()},
        {QStringLiteral("productId"), item.id},
        {QStringLiteral("date"), moment},
        {QStringLiteral("quantityAdded"), quantity},
        {QStringLiteral("type"), movementType::out},
        {QStringLiteral("previousStock"), item.quantity},
        {QStringLiteral("newStock"), std::max(0.0, item.quantity - quantity)},
        {QStringLiteral("costPriceAtTime"), item.buyPrice.value_or(0)},
        {QStringLiteral("sellPriceAtTime"), item.sellPrice.value_or(0)},
        {QStringLiteral("comment"),
         QString(QStringLiteral("Sortie automatique depuis restauration — commande ") + orderId)},
    };
}

namespace {

// Positions must be handed over in ascending order, because followMovements runs a binary search
// on each product's list.
void indexMovement(MovementIndex &index, const RecordFields &movement, qsizetype position) {
    index.byProduct[textField(movement, QLatin1StringView("productId"))].push_back(position);
    index.byId.insert(textField(movement, QLatin1StringView("id")), position);
}

// Brings the index in line with the operations applied since it was built, when they only added
// movements at the end or replaced movements (found where they were said to stand) without
// changing their product. False for anything else.
bool followMovements(MovementIndex &index, const RecordList &movements,
                     const QList<Change::Operation> &done) {
    // The first pass only checks and leaves the index untouched. An insert at the start is refused
    // because it would shift the positions already held.
    qsizetype added = 0;
    for (const Change::Operation &operation : done) {
        const auto *insert = std::get_if<Change::Insert>(&operation);
        if (insert && insert->atStart)
            return false;
        added += insert != nullptr;
        if (!insert && !std::holds_alternative<Change::Replace>(operation))
            return false;
    }
    // The inserts must account for the whole growth: 10 indexed movements and 2 inserts need a
    // list of 12.
    if (index.size + added != movements.size())
        return false;
    // From here on the index is being changed, so a false may leave some new positions already
    // added; such an index must be dropped and built again.
    qsizetype next = index.size;
    for (const Change::Operation &operation : done) {
        if (std::holds_alternative<Change::Insert>(operation)) {
            // The record as it stands now: a later replacement of it is then already counted.
            indexMovement(index, movements.fieldsAt(next), next);
            ++next;
            continue;
        }
        const Change::Replace &replace = std::get<Change::Replace>(operation);
        const qsizetype position = replace.position;
        // A replacement may touch a movement inserted earlier in the same batch: with 10 indexed,
        // position 10 is accepted once the first insert has raised `next` to 11, and refused
        // before it.
        if (position < 0 || position >= next)
            return false;
        const QJsonObject movement = movements.at(position).toObject();
        const QString id = textField(replace.record, QLatin1StringView("id"));
        if (textField(movement, QLatin1StringView("id")) != id)
            return false;
        // Looks the position up under the product the movement has now. If a replacement changed
        // the product, the position is missing from that list and the index is rebuilt; if not,
        // nothing needs updating, as the index stores neither quantities nor dates.
        const auto product = index.byProduct.constFind(textField(movement, QLatin1StringView("productId")));
        if (product == index.byProduct.constEnd() ||
            !std::binary_search(product->begin(), product->end(), position))
            return false;
    }
    // Set last, as the starting point from which the next batch of changes is counted.
    index.size = next;
    return true;
}

} // namespace

// Gives the index for these records: the first function reads the whole list, the second carries
// an earlier index over a change. The positions are only meaningful against the movement list of
// the same `records`.
std::shared_ptr<const MovementIndex> movementIndex(const Records &records) {
    return records.derived<MovementIndex>(
        CollectionId::StockMovements,
        [](const RecordList &movements) {
            MovementIndex index;
            index.byId.reserve(movements.size());
            for (qsizetype i = 0; i < movements.size(); ++i)
                indexMovement(index, movements.fieldsAt(i), i);
            index.size = movements.size();
            return index;
        },
        followMovements);
}

} // namespace orvalia::domain
