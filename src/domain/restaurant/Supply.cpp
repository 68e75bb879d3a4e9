/*
 * Turns a typed supply form into a Decision whose Change holds the records to write, and does the
 * same for deleting a product. supplyRefusal is the gate: saveSupply runs it first and then parses
 * the same texts again, relying on the quantity, the units per purchase and the required prices
 * having passed. One purchase gives up to three linked records: the product, an IN movement
 * carrying the product's id, and an expense built from the movement's id. deleteProduct follows
 * those links the other way. Records are only read here, so nothing changes until the returned
 * Change is applied.
 */
#include "Supply.h"

#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/Records.h"
#include "domain/ledger/Transaction.h"
#include "domain/restaurant/StockMovements.h"

#include <QJsonArray>

#include <cmath>

namespace orvalia::domain {

namespace {

// An amount field where the empty text counts as 0.
double amountOrZeroWhenEmpty(const QString &text) {
    // Only blank text is turned into 0. Text that cannot be read still goes through
    // parseFormAmount, so callers test the result before relying on it.
    return text.trimmed().isEmpty() ? 0.0 : parseFormAmount(text);
}

// The finite test also keeps out infinity, which would pass a plain comparison with 0.
bool isPositive(double value) {
    return std::isfinite(value) && value > 0;
}

// Texts put back into the form use the decimal comma, as the user would type them.
QString numberFormText(double value) {
    QString text = quantityText(value);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString orWhenEmpty(const QString &text, const QString &fallback) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace

SupplyForm SupplyForm::blank(const QDate &today) {
    SupplyForm form;
    form.date = today;
    return form;
}

// The quantity is left empty on purpose: saving the form untouched then updates the details
// without adding stock.
SupplyForm SupplyForm::forProduct(const InventoryItem &item, const QDate &today) {
    SupplyForm form;
    form.productId = item.id;
    form.name = item.name;
    form.category = item.category;
    form.purpose = item.purposeOrDerived();
    form.purchaseUnit = item.purchaseUnit.isEmpty() ? QStringLiteral("Pack") : item.purchaseUnit;
    form.saleUnit = item.unitOrDefault();
    form.unitsPerPurchase = numberFormText(item.unitsPerPurchaseOrOne());
    // The stored packaging price comes first. Without one it is worked out from the unit cost: a
    // buyPrice of 300 with 24 units per purchase proposes 7200. When neither gives a positive
    // amount the field stays empty rather than showing 0.
    if (item.purchasePrice > 0)
        form.packagingPrice = numberFormText(item.purchasePrice);
    else if (item.buyPrice && *item.buyPrice * item.unitsPerPurchaseOrOne() > 0)
        form.packagingPrice = numberFormText(*item.buyPrice * item.unitsPerPurchaseOrOne());
    else
        form.packagingPrice.clear();
    // A product without a selling price gets an empty text, which saveSupply reads as no price at
    // all rather than a price of 0.
    form.sellPrice = item.sellPrice ? numberFormText(*item.sellPrice) : QString();
    form.sendToRestaurant = item.sendToRestaurant;
    form.threshold = numberFormText(item.minThreshold);
    form.quantity.clear();
    form.date = today;
    return form;
}

// A purpose that matches none of the cases changes only form.purpose; the category and the
// restaurant box keep what they held.
void applyPurpose(SupplyForm &form, const QString &purpose) {
    form.purpose = purpose;
    if (purpose == stockPurpose::restaurantSale) {
        form.sendToRestaurant = true;
        form.category = QStringLiteral("Restaurant");
    } else if (purpose == stockPurpose::kitchenRaw) {
        form.sendToRestaurant = false;
        form.category = QStringLiteral("Cuisine");
    } else if (purpose == stockPurpose::bar) {
        // The restaurant box is left as it was, since bar stock may or may not be sent there.
        form.category = QStringLiteral("Bar");
    } else if (purpose == stockPurpose::housekeeping || purpose == stockPurpose::hotelConsumable) {
        form.sendToRestaurant = false;
        form.category = QStringLiteral("Hôtel");
    }
}

// The checks run in a fixed order and the first failure wins, so the user sees one message at a
// time. The threshold is not checked here: saveSupply replaces an unusable one by 0.
QString supplyRefusal(const Records &records, const SupplyForm &form) {
    const QString name = form.name.trimmed();
    if (name.isEmpty())
        return supplyMessages::nameMissing;
    // A unit comes from its list or, for "AUTRE (À PRÉCISER)", from the text typed beside it: an
    // empty unit is that text left empty.
    if (form.purchaseUnit.trimmed().isEmpty())
        return supplyMessages::purchaseUnitMissing;
    if (form.saleUnit.trimmed().isEmpty())
        return supplyMessages::saleUnitMissing;
    // A blank quantity passes as 0, which allows a product to be created or edited without a
    // purchase. The finite test is needed because NaN < 0 is false and would slip through.
    const double quantity = amountOrZeroWhenEmpty(form.quantity);
    if (!std::isfinite(quantity) || quantity < 0)
        return supplyMessages::badQuantity;
    // Blank is not accepted as 0 here, because saveSupply divides the packaging price by this
    // number.
    if (!isPositive(parseFormAmount(form.unitsPerPurchase)))
        return supplyMessages::badUnitsPerPurchase;
    // The price matters only when something is bought. With a quantity of 0 it may stay blank, and
    // saveSupply then keeps the stored prices.
    if (quantity > 0 && !isPositive(amountOrZeroWhenEmpty(form.packagingPrice)))
        return supplyMessages::packagingPriceMissing;
    if (form.sendToRestaurant && !isPositive(parseFormAmount(form.sellPrice)))
        return supplyMessages::sellPriceMissing;
    // Names are compared trimmed and without regard to case, so " riz " collides with "Riz". The
    // product being edited is skipped by its id, otherwise it could never be saved under its own
    // name.
    for (const QJsonValue &value : records.list(CollectionId::Inventory)) {
        const QJsonObject other = value.toObject();
        if (textField(other, QLatin1StringView("id")) != form.productId &&
            textField(other, QLatin1StringView("name")).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return supplyMessages::duplicateName;
    }
    return {};
}

QStringList supplyQuestions(const Records &records, const SupplyForm &form) {
    // An id no longer found in the inventory counts as a new product, the same rule as in
    // saveSupply, so the question asked matches what will be done.
    const bool existing = !form.productId.isEmpty() &&
                          indexOfRecord(records.list(CollectionId::Inventory), form.productId) >= 0;
    QStringList questions;
    if (!existing && amountOrZeroWhenEmpty(form.quantity) == 0)
        questions << supplyMessages::zeroStockQuestion;
    questions << (existing ? supplyMessages::updateQuestion : supplyMessages::createQuestion);
    return questions;
}

// With 3 packs of 24 at 7200 the entry is 72 sale units and the expense 21600, the same products
// that saveSupply computes.
QString supplySummary(const SupplyForm &form, const QString &currency) {
    const double quantity = amountOrZeroWhenEmpty(form.quantity);
    const double units = parseFormAmount(form.unitsPerPurchase);
    if (!isPositive(quantity) || !isPositive(units))
        return QStringLiteral("Saisissez une quantité achetée pour voir la conversion et la dépense.");
    // An unreadable price counts as 0 here, so the conversion still shows while the user is
    // typing.
    double price = amountOrZeroWhenEmpty(form.packagingPrice);
    if (!std::isfinite(price))
        price = 0;
    return QStringLiteral("Entrée calculée : %1 %2 — Dépense stock : %3")
        .arg(quantityText(quantity * units), form.saleUnit.trimmed(),
             formatMoney(quantity * price, currency));
}

// A pack at 7200 holding 24 units gives 300 per unit. A price left blank gives the dash, not a
// cost of 0.
QString computedUnitCost(const SupplyForm &form, const QString &currency) {
    const double price = amountOrZeroWhenEmpty(form.packagingPrice);
    const double units = parseFormAmount(form.unitsPerPurchase);
    if (!isPositive(price) || !isPositive(units))
        return QStringLiteral("—");
    return formatMoney(price / units, currency);
}

// Example: a product with 10 in stock receives 3 packs of 24 at 7200. The entry is 72, the unit
// cost 300, the new stock 82 and the expense 21600.
Decision saveSupply(const Records &records, const SupplyForm &form, IdSource &ids) {
    if (const QString refusal = supplyRefusal(records, form); !refusal.isEmpty())
        return Decision::refused(refusal);

    const RecordList &inventory = records.list(CollectionId::Inventory);
    const qsizetype index = form.productId.isEmpty() ? -1 : indexOfRecord(inventory, form.productId);
    const bool existing = index >= 0;
    // An existing product starts from its stored object, so fields that are not set below survive
    // the save.
    QJsonObject product = existing ? inventory.at(index).toObject() : QJsonObject();
    // Read before the inserts below: it keeps the old quantity, prices and entry date that serve
    // as starting points or fallbacks.
    const InventoryItem current = InventoryItem::fromJson(product);

    const QString name = form.name.trimmed();
    const double quantityBought = amountOrZeroWhenEmpty(form.quantity);
    const double unitsPerPurchase = parseFormAmount(form.unitsPerPurchase);
    const double packagingPrice = amountOrZeroWhenEmpty(form.packagingPrice);
    const bool priced = isPositive(packagingPrice);
    const double entry = quantityBought * unitsPerPurchase;
    // The unit cost is that of this purchase, not an average with the stock already held. Without
    // a price the former cost is kept, or 0 if there was none.
    const double unitCost = priced ? packagingPrice / unitsPerPurchase : current.buyPrice.value_or(0);
    // The product, the movement and the expense all take their date from this one moment, so they
    // agree.
    const QDateTime moment = noonOf(form.date);
    const QString date = isoMoment(moment);
    const double previous = existing ? current.quantity : 0.0;
    const double sellPrice = parseFormAmount(form.sellPrice);
    const QString saleUnit = orWhenEmpty(form.saleUnit, QStringLiteral("unité"));
    const QString purchaseUnit = orWhenEmpty(form.purchaseUnit, QStringLiteral("Conditionnement"));
    const double threshold = parseFormAmount(form.threshold);

    // The form's id is reused only when its product was found; otherwise a fresh one is drawn, and
    // the movement below must carry the same id.
    const QString productId = existing ? form.productId : ids.newId();
    product.insert(QStringLiteral("id"), productId);
    product.insert(QStringLiteral("name"), name);
    product.insert(QStringLiteral("category"), form.category);
    product.insert(QStringLiteral("quantity"), previous + entry);
    product.insert(QStringLiteral("unit"), saleUnit);
    product.insert(QStringLiteral("saleUnit"), saleUnit);
    product.insert(QStringLiteral("purchaseUnit"), purchaseUnit);
    product.insert(QStringLiteral("unitsPerPurchase"), unitsPerPurchase);
    // An unreadable or negative threshold becomes 0 instead of blocking the save.
    product.insert(QStringLiteral("minThreshold"),
                   std::isfinite(threshold) && threshold > 0 ? threshold : 0.0);
    product.insert(QStringLiteral("buyPrice"), unitCost);
    product.insert(QStringLiteral("purchasePrice"), priced ? packagingPrice : current.purchasePrice);
    // The selling price is stored for a restaurant product, where supplyRefusal has required a
    // positive one, or when the user typed a readable one. Clearing the field for another product
    // removes the stored price.
    if (std::isfinite(sellPrice) && (form.sendToRestaurant || !form.sellPrice.trimmed().isEmpty()))
        product.insert(QStringLiteral("sellPrice"), sellPrice);
    else
        product.remove(QStringLiteral("sellPrice"));
    product.insert(QStringLiteral("sendToRestaurant"), form.sendToRestaurant);
    product.insert(QStringLiteral("inventoryMode"),
                   form.sendToRestaurant ? inventoryMode::automatic : inventoryMode::manual);
    product.insert(QStringLiteral("stockPurpose"), form.purpose);
    // The entry date is set once and later supplies leave it alone; only lastUpdated moves.
    if (!existing || current.entryDate.isEmpty())
        product.insert(QStringLiteral("entryDate"), date);
    product.insert(QStringLiteral("lastUpdated"), date);

    Change change;
    if (existing)
        change.replace(CollectionId::Inventory, product);
    else
        change.insert(CollectionId::Inventory, product);

    // Without an entry only the product is written: no movement and no expense. As the units per
    // purchase are above 0, this depends on the quantity bought alone.
    if (entry > 0) {
        const QString rawPurchaseUnit = form.purchaseUnit.trimmed();
        const QString rawSaleUnit = form.saleUnit.trimmed();
        const QString packagingWord =
            rawPurchaseUnit.isEmpty() ? QStringLiteral("conditionnement(s)") : rawPurchaseUnit;
        const QString unitWord = rawSaleUnit.isEmpty() ? QStringLiteral("unité(s)") : rawSaleUnit;
        const double totalCost = quantityBought * packagingPrice;
        // previousStock and newStock must match the quantity written on the product above, so both
        // come from the same previous and entry.
        QJsonObject movement{
            {QStringLiteral("id"), ids.newId()},
            {QStringLiteral("productId"), productId},
            {QStringLiteral("date"), date},
            {QStringLiteral("type"), movementType::in},
            {QStringLiteral("quantityAdded"), entry},
            {QStringLiteral("previousStock"), previous},
            {QStringLiteral("newStock"), previous + entry},
            {QStringLiteral("costPriceAtTime"), unitCost},
            {QStringLiteral("purchaseUnits"), quantityBought},
            {QStringLiteral("purchaseUnit"), purchaseUnit},
            {QStringLiteral("unitsPerPurchase"), unitsPerPurchase},
            {QStringLiteral("totalPurchaseCost"), totalCost},
            {QStringLiteral("comment"),
             QStringLiteral("Approvisionnement : %1 %2 × %3 %4 = %5 %4")
                 .arg(quantityText(quantityBought), packagingWord, quantityText(unitsPerPurchase), unitWord,
                      quantityText(entry))},
        };
        // The selling price is recorded only for restaurant stock, the one case where the checks
        // guarantee it is a usable number.
        if (form.sendToRestaurant)
            movement.insert(QStringLiteral("sellPriceAtTime"), sellPrice);
        // The expense is built with this id, the link by which removeTransactionsOfMovements can
        // find it later.
        const QString movementId = movement.value(QLatin1StringView("id")).toString();
        change.insert(CollectionId::StockMovements, movement);
        if (totalCost > 0)
            change.insert(CollectionId::Transactions,
                          supplyExpense(ids, moment, movementId, name, quantityText(quantityBought),
                                        packagingWord, totalCost)
                              .toJson());
    }
    return Decision::accepted(std::move(change));
}

// The three values are filled in by a single arg call, so a product name containing "%2" is shown
// as it is and not taken for a placeholder.
QString deleteProductQuestion(const InventoryItem &item) {
    return QStringLiteral("SUPPRESSION DÉFINITIVE DU PRODUIT\nProduit : %1\nStock actuel : %2 %3\n"
                          "Les mouvements et dépenses de stock liés seront également supprimés. Confirmer ?")
        .arg(item.name, quantityText(item.quantity), item.unitOrDefault());
}

// An empty or unknown id is ignored rather than refused. A product without movements gives a
// Change that removes the product alone.
Decision deleteProduct(const Records &records, const QString &productId) {
    if (productId.isEmpty() || indexOfRecord(records.list(CollectionId::Inventory), productId) < 0)
        return Decision::ignored();
    Change change;
    change.remove(CollectionId::Inventory, productId);
    // The shared pointer is held for the whole function because `found` points inside this index.
    const std::shared_ptr<const MovementIndex> index = movementIndex(records);
    const auto found = index->byProduct.constFind(productId);
    if (found != index->byProduct.constEnd()) {
        const RecordList &movements = records.list(CollectionId::StockMovements);
        // Movements are removed by their position in the stored list, but transactions refer to
        // them by id, so the ids are gathered from those positions first.
        QSet<QString> movementIds;
        for (const qsizetype position : *found)
            movementIds.insert(textField(movements.at(position).toObject(), QLatin1StringView("id")));
        removeMovements(records, *found, change);
        removeTransactionsOfMovements(records, movementIds, change);
    }
    return Decision::accepted(std::move(change));
}

} // namespace orvalia::domain
