/*
 * Checks the stock rules end to end: supplies, manual counts, corrections, cancellations and
 * product deletion, plus the movement index and list built from the same records. The stock tests
 * mostly follow one path: a form and a record set go into a domain function, which returns a
 * decision, and its change touches the records only once it is applied. The expected values are
 * then read back from the inventory, the movements and the transactions. Each test builds its own
 * records and id source, so the tests share nothing but a fixed clock and a fixed day.
 */
#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/Seeds.h"
#include "domain/restaurant/MovementList.h"
#include "domain/restaurant/Stock.h"
#include "domain/restaurant/StockMovements.h"
#include "domain/restaurant/Supply.h"
#include "support/DomainChecks.h"

#include <QTest>

#include <cmath>
#include <functional>

using namespace orvalia::domain;
using namespace orvalia::test;

using FormChange = std::function<void(SupplyForm &)>;
// Qt Test keeps the values of a data column in a QVariant, so the two types used as columns, a
// form-changing function and a Change, have to be declared as metatypes.
Q_DECLARE_METATYPE(FormChange)
Q_DECLARE_METATYPE(orvalia::domain::Change)

namespace {

// A fixed time makes the "lastUpdated" written by an edit predictable. It falls on the same date
// as supplyDay but at another hour, so a moment taken from the clock differs from one set at noon
// of the supply day.
const FixedClock testClock(QDateTime(QDate(2026, 3, 2), QTime(8, 15), Qt::UTC));
const QDate supplyDay(2026, 3, 2);

// Only the inventory is filled, so movements and transactions start out empty and a test can take
// the first record it finds there as its own. The tests count on the default figures: 50 in stock
// at a cost of 3500 for "i1", and 48 bottles for "i3".
RecordSet seeded() {
    return RecordSet{
        {CollectionId::Inventory, collectionDefault(CollectionId::Inventory, testClock).toArray()}};
}

// The id must be in the inventory, because the index found is used directly. Look a product up
// before deleting it, not after.
QJsonObject product(const RecordSet &records, const QString &id) {
    const RecordList &inventory = records.list(CollectionId::Inventory);
    return inventory.at(indexOfRecord(inventory, id)).toObject();
}

// A product without a "quantity" reads as 0 here, so a result of 0 does not prove that the field
// was written.
double quantityOf(const RecordSet &records, const QString &id) {
    return product(records, id).value("quantity").toDouble();
}

// Accepts and applies a decision.
void apply(RecordSet &records, const Decision &decision) {
    // The outcome name is the failure message, so a refused decision shows its reason in the test
    // log. A failed check leaves this helper only: the test is marked as failed, but the lines
    // after the call still run.
    QVERIFY2(decision.isAccepted(), qPrintable(outcomeName(decision)));
    QVERIFY(records.apply(decision.change));
}

// The form comes prefilled from the stored water, so only the number of packs is typed. A pack
// holds 6 bottles and costs 7200, which makes 1200 a bottle.
SupplyForm waterSupply(const RecordSet &records, const QString &packs) {
    SupplyForm form = SupplyForm::forProduct(InventoryItem::fromJson(product(records, "i3")), supplyDay);
    form.quantity = packs;
    return form;
}

// A form that passes the checks as it stands: one sack of 25 kg for 50000. Tests spoil or change
// one field at a time from here, so a new mandatory field must be filled here too.
SupplyForm newProduct(const QString &name) {
    SupplyForm form = SupplyForm::blank(supplyDay);
    form.name = name;
    form.purchaseUnit = "Sac";
    form.saleUnit = "kg";
    form.unitsPerPurchase = "25";
    form.packagingPrice = "50000";
    form.quantity = "1";
    return form;
}

// The stocks before and after are stored as given, not worked out, so the caller must pass figures
// that follow on from the previous movement. No expense and no total cost come with it.
QJsonObject movement(const QString &id, const QString &productId, const QString &type, const QString &date,
                     double quantity, double previous, double next) {
    return {{"id", id},         {"productId", productId},    {"type", type},
            {"date", date},     {"quantityAdded", quantity}, {"previousStock", previous},
            {"newStock", next}, {"costPriceAtTime", 1200}};
}

// Turns the chain of one product into short texts such as "out:78>75" (id, stock before, stock
// after), so that a single comparison covers both the order of the movements and their stocks.
QStringList stocksAfter(const RecordSet &records, const QString &productId) {
    QList<std::pair<QString, QString>> rows;
    for (const QJsonValue &value : records.list(CollectionId::StockMovements)) {
        const QJsonObject m = value.toObject();
        if (m.value("productId").toString() == productId)
            rows.append({m.value("date").toString(), m.value("id").toString() + ":" +
                                                         quantityText(m.value("previousStock").toDouble()) +
                                                         ">" + quantityText(m.value("newStock").toDouble())});
    }
    // Dates are compared as text, which gives the order in time because they share one ISO format
    // in UTC. A missing date is an empty text and comes first. The sort is stable, so movements of
    // the same moment keep their stored order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    for (const auto &row : rows)
        out << row.second;
    return out;
}

} // namespace

// Qt Test runs every private slot as a test, except that a slot ending in "_data" only fills the
// rows for the test of the same name, which then runs once per row.
class TestStock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Quantities (and the rates shown beside them) are written in full: never an exponent, never
    // cut to six digits, without the noise of binary sums.
    void quantityShownInFull_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 60.0 << "60";
        QTest::newRow("half") << 0.5 << "0.5";
        QTest::newRow("a million and more") << 1234567.0 << "1234567";
        QTest::newRow("a million with decimals") << 1234567.891234 << "1234567.891234";
        // A double holds about 15 to 17 significant digits, yet the text must still show all 21
        // digits of this number instead of switching to an exponent.
        QTest::newRow("beyond fifteen digits") << 1e20 << "100000000000000000000";
        // In binary the sum is 0.30000000000000004, so printing every digit would show the noise.
        // The text has to be rounded just enough to give 0.3 while still keeping the 13 digits of
        // 1234567.891234.
        QTest::newRow("a sum of tenths") << 0.1 + 0.2 << "0.3";
        QTest::newRow("very small") << 0.00001234 << "0.00001234";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("rate") << 12.3457 << "12.3457";
        // A value that is not a number is shown as a plain 0, so "nan" never reaches a label or a
        // comment.
        QTest::newRow("not a number") << std::nan("") << "0";
    }
    void quantityShownInFull() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(quantityText(value), expected);
    }

    // Follows one supply through all it writes. 10 packs of 6 give 60 bottles, so the stock goes
    // from 48 to 108, and 10 times 7200 makes an expense of 72000. Bought by the pack, the water
    // is stocked and costed by the bottle: 7200 / 6 = 1200.
    void supplyConvertsPacksIntoBottles() {
        RecordSet records = seeded();
        SequentialIdSource ids;
        SupplyForm form = waterSupply(records, "10");
        QCOMPARE(form.packagingPrice, QString("7200"));
        QCOMPARE(supplySummary(form, "MGA"),
                 QString("Entrée calculée : 60 bouteille — Dépense stock : 72.000 Ar"));
        apply(records, saveSupply(records, form, ids));

        const InventoryItem water = InventoryItem::fromJson(product(records, "i3"));
        QCOMPARE(water.quantity, 108.0);
        QCOMPARE(water.buyPrice.value_or(0), 1200.0);
        QCOMPARE(water.sellPrice.value_or(0), 2500.0);
        QCOMPARE(water.stockPurpose, QString("restaurant-sale"));
        // saveSupply receives no clock: the product is stamped with noon of the day typed in the
        // form, not with the time of saving.
        QCOMPARE(product(records, "i3").value("lastUpdated").toString(), isoMoment(noonOf(supplyDay)));

        const QJsonObject in = records.list(CollectionId::StockMovements).first().toObject();
        QCOMPARE(in.value("type").toString(), QString("IN"));
        QCOMPARE(in.value("previousStock").toDouble(), 48.0);
        QCOMPARE(in.value("newStock").toDouble(), 108.0);
        QCOMPARE(in.value("quantityAdded").toDouble(), 60.0);
        QCOMPARE(in.value("totalPurchaseCost").toDouble(), 72000.0);
        QCOMPARE(in.value("sellPriceAtTime").toDouble(), 2500.0);
        QCOMPARE(in.value("comment").toString(),
                 QString("Approvisionnement : 10 Pack × 6 bouteille = 60 bouteille"));

        const QJsonObject expense = records.list(CollectionId::Transactions).first().toObject();
        QCOMPARE(expense.value("type").toString(), QString("expense"));
        QCOMPARE(expense.value("category").toString(), QString("Achat Stock"));
        QCOMPARE(expense.value("amount").toDouble(), 72000.0);
        QCOMPARE(expense.value("description").toString(),
                 QString("Achat stock — Bouteilles d'Eau 1.5L : 10 Pack"));
        // The expense points back to its movement through "referenceId" and carries the same date.
        // Later tests expect a corrected or cancelled supply to take its expense along, so this
        // link must survive any change to either record.
        QCOMPARE(expense.value("referenceId").toString(), in.value("id").toString());
        QCOMPARE(expense.value("date").toString(), in.value("date").toString());
    }

    void supplyChecksRunInOrder_data() {
        QTest::addColumn<FormChange>("change");
        QTest::addColumn<QString>("outcome");

        // Builds the text outcomeName gives for a refusal, so a row can name the message constant
        // and still be compared as a plain string.
        const auto refused = [](const QString &message) { return QString("refused: " + message); };
        QTest::newRow("complete") << FormChange([](SupplyForm &) {}) << "accepted";
        // Amounts are read as typed in French: a comma before the decimals and a space between the
        // thousands, as in "12 500,50".
        QTest::newRow("French comma") << FormChange([](SupplyForm &f) {
            f.quantity = "2,5";
            f.packagingPrice = "12 500,50";
        }) << "accepted";
        // Two fields are wrong at once, which is what shows the order: the missing name is
        // reported and the bad quantity is not, so the name is checked first.
        QTest::newRow("blank name") << FormChange([](SupplyForm &f) {
            f.name = "  ";
            f.quantity = "-1";
        }) << refused(supplyMessages::nameMissing);
        QTest::newRow("negative quantity")
            << FormChange([](SupplyForm &f) { f.quantity = "-1"; }) << refused(supplyMessages::badQuantity);
        QTest::newRow("quantity not a number")
            << FormChange([](SupplyForm &f) { f.quantity = "dix"; }) << refused(supplyMessages::badQuantity);
        // The unit cost is the pack price divided by this number, so zero is refused just like an
        // empty field.
        QTest::newRow("zero per packaging") << FormChange([](SupplyForm &f) { f.unitsPerPurchase = "0"; })
                                            << refused(supplyMessages::badUnitsPerPurchase);
        // "AUTRE (À PRÉCISER)" chosen, its text left empty: never saved under a made-up unit.
        QTest::newRow("purchase unit left empty") << FormChange([](SupplyForm &f) { f.purchaseUnit = "  "; })
                                                  << refused(supplyMessages::purchaseUnitMissing);
        QTest::newRow("sale unit left empty")
            << FormChange([](SupplyForm &f) { f.saleUnit = ""; }) << refused(supplyMessages::saleUnitMissing);
        QTest::newRow("empty per packaging") << FormChange([](SupplyForm &f) { f.unitsPerPurchase = ""; })
                                             << refused(supplyMessages::badUnitsPerPurchase);
        // A price is needed only when something is bought. The form buys one sack, so 0 is refused
        // here, while the next row buys nothing and may leave the price empty.
        QTest::newRow("bought without price") << FormChange([](SupplyForm &f) { f.packagingPrice = "0"; })
                                              << refused(supplyMessages::packagingPriceMissing);
        QTest::newRow("no price, nothing bought") << FormChange([](SupplyForm &f) {
            f.packagingPrice = "";
            f.quantity = "0";
        }) << "accepted";
        // The sale price may stay empty for a product kept out of the restaurant. Ticking the
        // restaurant box makes it mandatory.
        QTest::newRow("restaurant without sale price") << FormChange([](SupplyForm &f) {
            f.sendToRestaurant = true;
            f.sellPrice = "";
        }) << refused(supplyMessages::sellPriceMissing);
        // Names are compared without outer spaces and without regard to case, so this one collides
        // with the "Riz Luxe" of the default inventory.
        QTest::newRow("same name, other case") << FormChange([](SupplyForm &f) { f.name = "  riz LUXE "; })
                                               << refused(supplyMessages::duplicateName);
    }
    void supplyChecksRunInOrder() {
        QFETCH(FormChange, change);
        const RecordSet records = seeded();
        SupplyForm form = newProduct("Sel");
        change(form);
        SequentialIdSource ids;
        // The decision is only computed, never applied, which is why the records can be const.
        // QTEST compares its first argument with the "outcome" column of the current row.
        QTEST(outcomeName(saveSupply(records, form, ids)), "outcome");
    }

    void confirmationsDependOnTheProduct() {
        const RecordSet records = seeded();
        SupplyForm created = newProduct("Sel");
        QCOMPARE(supplyQuestions(records, created), QStringList{supplyMessages::createQuestion});
        // An empty quantity counts as zero, so the question about a product without stock is
        // added, and it comes before the question about creating it.
        created.quantity = "";
        QCOMPARE(supplyQuestions(records, created),
                 (QStringList{supplyMessages::zeroStockQuestion, supplyMessages::createQuestion}));
        // For a product that already exists, a supply of 0 is an ordinary update of its details:
        // the zero stock question is not asked.
        QCOMPARE(supplyQuestions(records, waterSupply(records, "0")),
                 QStringList{supplyMessages::updateQuestion});
    }

    void supplyOfNothingUpdatesDetailsOnly() {
        RecordSet records = seeded();
        SequentialIdSource ids;
        SupplyForm form = waterSupply(records, "");
        form.packagingPrice = "";
        form.threshold = "";
        // Tells a kept unit cost from a recalculated one. Working it out again from the stored
        // price would give 7200 / 12 = 600, whereas 1200 is expected below.
        form.unitsPerPurchase = "12";
        apply(records, saveSupply(records, form, ids));
        const InventoryItem water = InventoryItem::fromJson(product(records, "i3"));
        QCOMPARE(water.quantity, 48.0);
        QCOMPARE(water.buyPrice.value_or(0), 1200.0); // unit cost unchanged without a price
        QCOMPARE(water.purchasePrice, 7200.0);
        // An emptied threshold is saved as 0, while the emptied pack price leaves the stored 7200
        // in place.
        QCOMPARE(water.minThreshold, 0.0);
        QCOMPARE(water.unitsPerPurchase, 12.0);
        QVERIFY(records.list(CollectionId::StockMovements).isEmpty());
        QVERIFY(records.list(CollectionId::Transactions).isEmpty());
    }

    void newProductWithoutStockHasNoMovement() {
        RecordSet records = seeded();
        SequentialIdSource ids;
        // The outer spaces of the name and of the purchase unit are there to be trimmed: "Sel fin"
        // and "Sac" are what must be stored.
        SupplyForm form = newProduct("  Sel fin ");
        form.quantity = "0";
        form.purchaseUnit = " Sac ";
        form.saleUnit = "kg";
        form.sellPrice = "";
        apply(records, saveSupply(records, form, ids));
        const QJsonObject created = records.list(CollectionId::Inventory).last().toObject();
        // The new product takes the first id and is added at the end of the inventory. With a
        // quantity of 0, neither a movement nor an expense takes an id after it.
        QCOMPARE(created.value("id").toString(), QString("id-1"));
        QCOMPARE(created.value("name").toString(), QString("Sel fin"));
        QCOMPARE(created.value("quantity").toDouble(), 0.0);
        QCOMPARE(created.value("purchaseUnit").toString(), QString("Sac"));
        QCOMPARE(created.value("saleUnit").toString(), QString("kg"));
        QCOMPARE(created.value("unit").toString(), QString("kg"));
        QCOMPARE(created.value("inventoryMode").toString(), QString("manual"));
        // An empty sale price leaves the field out altogether. Storing 0 instead would make "no
        // price" look like a price of zero.
        QVERIFY(!created.contains("sellPrice"));
        QCOMPARE(created.value("entryDate").toString(), isoMoment(noonOf(supplyDay)));
        QVERIFY(records.list(CollectionId::StockMovements).isEmpty());
    }

    void purposeSetsCategoryAndRestaurantBox_data() {
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<bool>("boxBefore");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("box");

        // In rows where the purpose decides the box, it starts at the opposite value, so the
        // change can be seen. For "bar" and "other" it starts ticked and must stay as it was.
        QTest::newRow("restaurant sale") << "restaurant-sale" << false << "Restaurant" << true;
        QTest::newRow("kitchen") << "kitchen-raw" << true << "Cuisine" << false;
        QTest::newRow("bar keeps the box") << "bar" << true << "Bar" << true;
        QTest::newRow("housekeeping") << "housekeeping" << true << "Hôtel" << false;
        QTest::newRow("hotel consumable") << "hotel-consumable" << true << "Hôtel" << false;
        QTest::newRow("other changes nothing") << "other" << true << "Autre" << true;
    }
    void purposeSetsCategoryAndRestaurantBox() {
        QFETCH(QString, purpose);
        QFETCH(bool, boxBefore);
        SupplyForm form = SupplyForm::blank(supplyDay);
        form.category = "Autre";
        form.sendToRestaurant = boxBefore;
        applyPurpose(form, purpose);
        QTEST(form.category, "category");
        QTEST(form.sendToRestaurant, "box");
    }

    // Ids are handed out in order: the water supply takes id-1 for its movement and id-2 for its
    // expense, then the new salt takes id-3 for the product, id-4 for its movement and id-5 for
    // its expense. Deleting the water must therefore remove "i3", id-1 and id-2 and nothing else.
    void deletingAProductTakesItsMovementsAndExpenses() {
        RecordSet records = seeded();
        // A revenue tied to an order, not to a stock movement. It must outlive the deletion, which
        // shows that expenses are chosen by their link and not wiped as a whole.
        records.set(CollectionId::Transactions,
                    QJsonArray{QJsonObject{{"id", "sale"}, {"type", "revenue"}, {"referenceId", "order-1"}}});
        SequentialIdSource ids;
        apply(records, saveSupply(records, waterSupply(records, "10"), ids));
        apply(records, saveSupply(records, newProduct("Sel"), ids));
        QCOMPARE(records.list(CollectionId::Transactions).size(), 3);

        // The question is built from the product as it stands, so it has to be read before the
        // deletion. It shows the supplied stock, 48 + 60 = 108.
        QCOMPARE(
            deleteProductQuestion(InventoryItem::fromJson(product(records, "i3"))),
            QString("SUPPRESSION DÉFINITIVE DU PRODUIT\nProduit : Bouteilles d'Eau 1.5L\nStock actuel : 108 "
                    "bouteille\nLes mouvements et dépenses de stock liés seront également supprimés. "
                    "Confirmer ?"));
        apply(records, deleteProduct(records, "i3"));
        QCOMPARE(column(records.list(CollectionId::Inventory), "id"), (QStringList{"i1", "i2", "id-3"}));
        QCOMPARE(column(records.list(CollectionId::StockMovements), "productId"), QStringList{"id-3"});
        QCOMPARE(column(records.list(CollectionId::Transactions), "id"), (QStringList{"sale", "id-5"}));
    }

    void manualCountSetsTheStock_data() {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<double>("moved");

        // "moved" is the size of the difference without its sign: counting 40 where 50 were
        // expected gives 10. The direction can only be read from the stocks before and after.
        QTest::newRow("fewer") << "40"
                               << "accepted" << 10.0;
        // A count that confirms the stock is still recorded, as a movement of 0.
        QTest::newRow("same") << "50"
                              << "accepted" << 0.0;
        QTest::newRow("French comma") << "42,5"
                                      << "accepted" << 7.5;
        QTest::newRow("negative") << "-1"
                                  << "refused: Quantité réelle invalide." << 0.0;
        QTest::newRow("not a number") << "quarante"
                                      << "refused: Quantité réelle invalide." << 0.0;
        // An empty count is ignored rather than refused, and above all it is not read as a count
        // of zero, which would empty the stock.
        QTest::newRow("empty") << ""
                               << "ignored" << 0.0;
    }
    void manualCountSetsTheStock() {
        QFETCH(QString, count);
        QFETCH(double, moved);
        RecordSet records = seeded();
        SequentialIdSource ids;
        CountForm form;
        form.count = count;
        form.date = supplyDay;
        // A comment made of spaces counts as none, so the movement gets the default text
        // "Inventaire manuel".
        form.comment = " ";
        const Decision decision = saveManualCount(records, "i1", form, ids);
        QTEST(outcomeName(decision), "outcome");
        // Refused and ignored rows end here, since they have no change to apply. The checks below
        // hold for accepted counts only.
        if (!decision.isAccepted())
            return;
        QVERIFY(records.apply(decision.change));
        const QJsonObject adjust = records.list(CollectionId::StockMovements).first().toObject();
        QCOMPARE(adjust.value("type").toString(), QString("ADJUST"));
        QCOMPARE(adjust.value("quantityAdded").toDouble(), moved);
        QCOMPARE(adjust.value("previousStock").toDouble(), 50.0);
        QCOMPARE(adjust.value("newStock").toDouble(), parseFormAmount(count));
        QCOMPARE(adjust.value("costPriceAtTime").toDouble(), 3500.0);
        QCOMPARE(adjust.value("comment").toString(), QString("Inventaire manuel"));
        QCOMPARE(quantityOf(records, "i1"), parseFormAmount(count));
        // A count corrects the stock without buying anything, so no expense may come of it.
        QVERIFY(records.list(CollectionId::Transactions).isEmpty());
    }

    // The count is the only movement, so once it is gone no chain is left to replay and the stock
    // returns to the 50 noted before the count.
    void cancelledCountGivesTheStockBack() {
        RecordSet records = seeded();
        SequentialIdSource ids;
        apply(records, saveManualCount(records, "i1", {"40", supplyDay, {}}, ids));
        QCOMPARE(quantityOf(records, "i1"), 40.0);
        // The question needs the movement to be still there, so it is read before the
        // cancellation. For a count it says nothing of an expense, unlike the question for a
        // supply that has one.
        QCOMPARE(cancelMovementQuestion(records, "id-1"),
                 QString("Annuler ce mouvement de ajustement pour \"Riz Luxe\" ? Le stock sera recalculé."));
        apply(records, cancelMovement(records, "id-1", testClock));
        QCOMPARE(quantityOf(records, "i1"), 50.0);
        QVERIFY(records.list(CollectionId::StockMovements).isEmpty());
    }

    void editedSupplyMovesLaterStocksAndItsExpense() {
        // 48 bottles; +60 on the 2nd, -3 on the 3rd, counted 100 on the 4th, -5 on the 5th.
        RecordSet records = seeded();
        SequentialIdSource ids;
        apply(records, saveSupply(records, waterSupply(records, "10"), ids)); // id-1 movement, id-2 expense
        // The real first movement is kept, because the expense refers to its id. The three others
        // are placed after it by hand, with stocks that continue its 108.
        records.set(CollectionId::StockMovements,
                    QJsonArray{records.list(CollectionId::StockMovements).first(),
                               movement("out", "i3", "OUT", "2026-03-03T10:00:00.000Z", 3, 108, 105),
                               movement("adj", "i3", "ADJUST", "2026-03-04T10:00:00.000Z", 5, 105, 100),
                               movement("out2", "i3", "OUT", "2026-03-05T10:00:00.000Z", 5, 100, 95)});
        QCOMPARE(
            cancelMovementQuestion(records, "id-1"),
            QString(
                "Annuler ce mouvement de entrée pour \"Bouteilles d'Eau 1.5L\" ? Le stock sera recalculé et "
                "la dépense d’achat correspondante sera supprimée."));

        MovementEditForm form = MovementEditForm::fromMovement(
            StockMovement::fromJson(records.list(CollectionId::StockMovements).first().toObject()),
            supplyDay);
        // The form gives the quantity in bottles, 60, not in the 10 packs that were bought, so the
        // new value of 30 means 30 bottles.
        QCOMPARE(form.value, QString("60"));
        QCOMPARE(form.date, supplyDay);
        form.value = "30";
        apply(records, editMovement(records, "id-1", form, testClock));

        // The edit replays what follows: 48 + 30 = 78, then 78 - 3 = 75. The count still sets the
        // stock to 100 whatever came before it, so the sale after it again ends at 95 and the
        // product's quantity does not change.
        QCOMPARE(stocksAfter(records, "i3"),
                 (QStringList{"id-1:48>78", "out:78>75", "adj:75>100", "out2:100>95"}));
        // A count keeps its result and adapts its difference, from 5 to 100 - 75 = 25. It is still
        // at position 2, as the edit leaves the stored order alone.
        QCOMPARE(
            records.list(CollectionId::StockMovements).at(2).toObject().value("quantityAdded").toDouble(),
            25.0);
        QCOMPARE(quantityOf(records, "i3"), 95.0);
        const QJsonObject expense = records.list(CollectionId::Transactions).first().toObject();
        // The expense follows the corrected quantity at the unit cost of the purchase: 30 bottles
        // at 1200 make 36000, half of the first amount. The movement's own total must agree with
        // it.
        QCOMPARE(expense.value("amount").toDouble(), 36000.0);
        QCOMPARE(records.list(CollectionId::StockMovements)
                     .first()
                     .toObject()
                     .value("totalPurchaseCost")
                     .toDouble(),
                 36000.0);

        // Cancelling the count lets the stock follow the other movements again.
        apply(records, cancelMovement(records, "adj", testClock));
        // Without the count nothing resets the stock to 100 any more, so the last sale starts from
        // 75 and ends at 70.
        QCOMPARE(stocksAfter(records, "i3"), (QStringList{"id-1:48>78", "out:78>75", "out2:75>70"}));
        QCOMPARE(quantityOf(records, "i3"), 70.0);
    }

    void editRefusesBadQuantities_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("outcome");

        QTest::newRow("negative") << "-3"
                                  << "refused: Quantité invalide.";
        QTest::newRow("not a number") << "trois"
                                      << "refused: Quantité invalide.";
        QTest::newRow("French comma") << "2,5"
                                      << "accepted";
    }
    void editRefusesBadQuantities() {
        QFETCH(QString, value);
        // The sale is set up by hand after the default 48 bottles. The edit is judged but not
        // applied, so the records stay const.
        const RecordSet records{
            {CollectionId::Inventory, seeded().list(CollectionId::Inventory)},
            {CollectionId::StockMovements,
             QJsonArray{movement("out", "i3", "OUT", "2026-03-03T10:00:00.000Z", 3, 48, 45)}}};
        QTEST(outcomeName(editMovement(records, "out", {value, supplyDay, {}}, testClock)), "outcome");
    }

    // 10 packs of 6 give 60 and a sale of 3 leaves 57. With the supply cancelled, the sale is
    // replayed from the 0 that came before it; 0 - 3 would be negative, so the stock stops at 0
    // and the sale remains in the chain as "0>0".
    void cancelledSupplyReplaysTheSalesFromZero() {
        RecordSet records{{CollectionId::Inventory, QJsonArray{}}};
        SequentialIdSource ids;
        SupplyForm form = newProduct("Jus de mangue");
        form.unitsPerPurchase = "6";
        form.quantity = "10";
        apply(records, saveSupply(records, form, ids)); // id-1 product, id-2 movement, id-3 expense
        QJsonArray movements = records.list(CollectionId::StockMovements).toArray();
        // Takes its id, id-4, from the same source as the supply. It only builds the movement: the
        // test has to add it to the list itself, and the product's quantity is left as it was
        // until the chain is rebuilt.
        movements.append(
            restaurantExitMovement(ids, "2026-03-02T15:00:00.000Z", product(records, "id-1"), 3, "order-1"));
        records.set(CollectionId::StockMovements, movements);
        QCOMPARE(movements.last().toObject().value("comment").toString(),
                 QString("Sortie automatique depuis restauration — commande order-1"));
        QCOMPARE(movements.last().toObject().value("newStock").toDouble(), 57.0);

        apply(records, cancelMovement(records, "id-2", testClock));
        QCOMPARE(quantityOf(records, "id-1"), 0.0);
        QCOMPARE(stocksAfter(records, "id-1"), QStringList{"id-4:0>0"});
        QVERIFY(records.list(CollectionId::Transactions).isEmpty());
    }

    // A corrected movement rebuilds the chain of its product after it; no purchase expense is made
    // up for a supply that had none; a count below zero read from old data sets the stock to 0.
    void correctionRebuildsTheChain_data() {
        QTest::addColumn<QJsonArray>("movements");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("stocks");
        QTest::addColumn<double>("quantity");

        // The starting chain, one movement a day from 1 to 3 March: 0 + 10 = 10, 10 - 4 = 6, 6 + 6
        // = 12. Each row corrects one of them and lists the stocks that must follow.
        const QJsonObject in = movement("a", "p", "IN", "2026-03-01T11:00:00.000Z", 10, 0, 10);
        const QJsonObject out = movement("b", "p", "OUT", "2026-03-02T11:00:00.000Z", 4, 10, 6);
        const QJsonObject later = movement("c", "p", "IN", "2026-03-03T11:00:00.000Z", 6, 6, 12);
        // Taking out 7 instead of 4 leaves 10 - 7 = 3, and the later supply of 6 then ends at 9.
        QTest::newRow("OUT corrected") << QJsonArray{in, out, later} << "b"
                                       << "7" << QStringList{"a:0>10", "b:10>3", "c:3>9"} << 9.0;
        // 10 - 15 would be negative, so the stock stops at 0. The 5 missing are not carried over:
        // the next supply starts from 0 and ends at 6.
        QTest::newRow("OUT beyond the stock stops at 0")
            << QJsonArray{in, out, later} << "b"
            << "15" << QStringList{"a:0>10", "b:10>0", "c:0>6"} << 6.0;
        QTest::newRow("IN without an expense corrected")
            << QJsonArray{in, out, later} << "a"
            << "15" << QStringList{"a:0>15", "b:15>11", "c:11>17"} << 17.0;
        // A count whose result is -4, with the matching difference of 14. The row edits the
        // movement after it, with the same quantity, so the count is merely replayed and its
        // result is raised to 0.
        const QJsonObject negativeCount =
            movement("b", "p", "ADJUST", "2026-03-02T11:00:00.000Z", 14, 10, -4);
        QTest::newRow("ADJUST to a negative stock") << QJsonArray{in, negativeCount, later} << "c"
                                                    << "6" << QStringList{"a:0>10", "b:10>0", "c:0>6"} << 6.0;
    }
    void correctionRebuildsTheChain() {
        QFETCH(QJsonArray, movements);
        QFETCH(QString, edited);
        QFETCH(QString, value);
        RecordSet records{{CollectionId::Inventory,
                           QJsonArray{QJsonObject{{"id", "p"}, {"name", "Farine"}, {"quantity", 12}}}},
                          {CollectionId::StockMovements, movements}};
        apply(records, editMovement(records, edited,
                                    {value, supplyDay.addDays(edited.at(0).unicode() - 'a' - 1), "corrigé"},
                                    testClock));
        QTEST(stocksAfter(records, "p"), "stocks");
        QTEST(quantityOf(records, "p"), "quantity");
        const RecordList &stored = records.list(CollectionId::StockMovements);
        // The movement keeps the quantity that was typed, even when the stock could not cover it:
        // 15 stays 15 although only 10 were there.
        QCOMPARE(stored.at(indexOfRecord(stored, edited)).toObject().value("quantityAdded").toDouble(),
                 parseFormAmount(value));
        // No purchase expense appears: none was there.
        QVERIFY(records.list(CollectionId::Transactions).isEmpty());
    }

    void redatedMovementReordersTheChain() {
        RecordSet records{{CollectionId::Inventory,
                           QJsonArray{QJsonObject{{"id", "p"}, {"name", "Farine"}, {"quantity", 12}}}},
                          {CollectionId::StockMovements,
                           QJsonArray{movement("a", "p", "IN", "2026-03-01T11:00:00.000Z", 10, 0, 10),
                                      movement("b", "p", "OUT", "2026-03-02T11:00:00.000Z", 4, 10, 6),
                                      movement("c", "p", "IN", "2026-03-03T11:00:00.000Z", 6, 6, 12)}}};
        // The last supply is moved before the first one: the baseline stays the first's 0.
        apply(records, editMovement(records, "c", {"6", QDate(2026, 2, 27), "déplacé"}, testClock));
        // Replayed in the new order: 0 + 6 = 6, 6 + 10 = 16, 16 - 4 = 12. The moved supply had
        // noted 6 as its stock before; starting from that would make every stock 6 too high.
        QCOMPARE(stocksAfter(records, "p"), (QStringList{"c:0>6", "a:6>16", "b:16>12"}));
        QCOMPARE(quantityOf(records, "p"), 12.0);
        // A correction stamps the product with the time of the clock, not with the date given to
        // the movement, here in February.
        QCOMPARE(product(records, "p").value("lastUpdated").toString(), isoMoment(testClock.now()));
    }

    void replacedRecordIsFoundWhereverItStands() {
        // A position given with a replacement is only a hint: a record that moved is still found.
        const QJsonArray start{QJsonObject{{"id", "a"}}, QJsonObject{{"id", "b"}}};
        // As values and as texts, the form long histories are kept in.
        for (RecordList list : {RecordList(start), RecordList::ofTexts(start)}) {
            // The hint says 0 but "b" stands at 1: it must be replaced where it is, without
            // overwriting "a".
            QVERIFY(applyOperation(list, Change::Replace{QJsonObject{{"id", "b"}, {"n", 1}}, 0}));
            QVERIFY(applyOperation(list, Change::Replace{QJsonObject{{"id", "a"}, {"n", 2}}, 0}));
            // No record has this id, so the replacement reports failure and leaves the list alone,
            // even though the hint points at an existing record.
            QVERIFY(!applyOperation(list, Change::Replace{QJsonObject{{"id", "c"}}, 1}));
            QCOMPARE(list.toArray(),
                     (QJsonArray{QJsonObject{{"id", "a"}, {"n", 2}}, QJsonObject{{"id", "b"}, {"n", 1}}}));
        }
    }

    void damagedRecordsNeverBreakTheRebuild() {
        // A product and movements restored with fields missing, as text, or of an unknown kind.
        RecordSet records{
            {CollectionId::Inventory, QJsonArray{QJsonObject{{"id", "p"}, {"saleUnit", "tonneau"}}}},
            {CollectionId::StockMovements,
             QJsonArray{QJsonObject{{"id", "a"}, {"productId", "p"}, {"type", "IN"}, {"quantityAdded", "7"}},
                        QJsonObject{{"id", "b"}, {"productId", "p"}, {"type", "TRANSFERT"}, {"date", "hier"}},
                        QJsonObject{{"id", "c"},
                                    {"productId", "p"},
                                    {"type", "OUT"},
                                    {"date", "2026-03-01T11:00:00.000Z"},
                                    {"quantityAdded", -2}},
                        QJsonObject{{"id", "d"}, {"productId", "ghost"}, {"type", "IN"}}}}};
        const InventoryItem item = InventoryItem::fromJson(product(records, "p"));
        // Missing fields fall back quietly: no quantity reads as 0 and the unit is taken from the
        // sale unit. A missing purchase price stays empty instead of becoming 0, so the two can be
        // told apart.
        QCOMPARE(item.quantity, 0.0);
        QCOMPARE(item.unitOrDefault(), QString("tonneau"));
        QVERIFY(!item.buyPrice);

        apply(records, cancelMovement(records, "b", testClock));
        // The quantity stored as the text "7" counts as 7, and the -2 of the exit is taken as 2,
        // so 0 + 7 = 7 and 7 - 2 = 5. The undated supply comes first.
        QCOMPARE(stocksAfter(records, "p"), (QStringList{"a:0>7", "c:7>5"}));
        QCOMPARE(quantityOf(records, "p"), 5.0);
        // A movement of a product that no longer exists is corrected alone.
        apply(records, editMovement(records, "d", {"4", supplyDay, {}}, testClock));
        // The correction must be accepted although the product "ghost" is unknown, and it must not
        // create that product: the inventory still holds one record.
        QCOMPARE(records.list(CollectionId::Inventory).size(), 1);
    }

    void movementIndexFollowsTheChanges_data() {
        QTest::addColumn<Change>("change");
        // These records have neither type nor date. Replacing a stored movement with one of them
        // therefore changes its place and kind in the sorted list, besides its stock.
        const auto movement = [](const char *id, const char *productId, int stock = 0) {
            return QJsonObject{{"id", id}, {"productId", productId}, {"newStock", stock}};
        };
        const auto movements = CollectionId::StockMovements;
        QTest::newRow("stocks corrected") << Change()
                                                 .replaceAt(movements, movement("b", "water", 4), 1)
                                                 .replace(movements, movement("a", "rice", 2));
        // The operations of one change run in order, and later ones may rely on earlier ones: "d"
        // lands at position 3 after the three stored movements, and is then corrected there to
        // belong to another product.
        QTest::newRow("added at the end, then corrected")
            << Change()
                   .insert(movements, movement("d", "rice"))
                   .insert(movements, movement("e", "juice"))
                   .replaceAt(movements, movement("d", "water"), 3);
        QTest::newRow("product changed") << Change().replaceAt(movements, movement("a", "water"), 0);
        QTest::newRow("moved in time") << Change().replaceAt(
            movements, QJsonObject{{"id", "c"}, {"productId", "rice"}, {"date", "2026-03-05T08:00:00.000Z"}},
            2);
        // "c" stands at 2, not at 0. An index that trusted the position would file it in the place
        // of "a".
        QTest::newRow("wrong position") << Change().replaceAt(movements, movement("c", "rice", 9), 0);
        // Adding at the start shifts the position of every movement already stored, so no position
        // noted before the change remains right.
        QTest::newRow("added first") << Change().insertAtStart(movements, movement("d", "rice"));
        QTest::newRow("removed") << Change().remove(movements, "a");
        QTest::newRow("replaced whole") << Change().replaceAll(movements, QJsonArray{movement("z", "rice")});
    }

    void movementIndexFollowsTheChanges() {
        // Whether kept or rebuilt, the index and the list after a change are those the records
        // would give.
        QFETCH(Change, change);
        const auto dated = [](const char *id, const char *productId, const char *type, const char *date) {
            return QJsonObject{{"id", id}, {"productId", productId}, {"type", type}, {"date", date}};
        };
        RecordSet records{
            {CollectionId::Inventory, QJsonArray{QJsonObject{{"id", "rice"}, {"name", "Riz"}},
                                                 QJsonObject{{"id", "water"}, {"name", "Eau"}}}},
            {CollectionId::StockMovements,
             QJsonArray{dated("a", "rice", "IN", "2026-03-01T09:00:00.000Z"),
                        dated("b", "water", "OUT", "2026-03-02T09:00:00.000Z"),
                        dated("c", "rice", "ADJUST", "2026-03-01T09:00:00.000Z")}}};
        // The results are dropped on purpose: these calls make the records build their index and
        // list before the change. Without them both would be built for the first time afterwards,
        // and nothing would be tested about following a change.
        movementIndex(records);
        movementList(records);
        QVERIFY(records.apply(change));
        // Writes each row as text with its position, time, product and type, so that a difference
        // in any of them or in the order shows up in the failure message.
        const auto rowsOf = [](const MovementList &list) {
            QStringList rows;
            for (const MovementList::Row &row : list.rows())
                rows << QStringLiteral("%1:%2:%3:%4")
                            .arg(row.position)
                            .arg(row.when)
                            .arg(row.product)
                            .arg(int(row.type));
            return rows;
        };
        // A new record set with the same content has nothing built in advance, so its list is made
        // from scratch and serves as the reference.
        const RecordSet freshList{{CollectionId::Inventory, records.list(CollectionId::Inventory)},
                                  {CollectionId::StockMovements, records.list(CollectionId::StockMovements)}};
        QCOMPARE(rowsOf(*movementList(records)), rowsOf(*movementList(freshList)));
        const std::shared_ptr<const MovementIndex> followed = movementIndex(records);
        // The index is built from the movements alone, so the reference needs no inventory, unlike
        // the list above.
        const RecordSet fresh{{CollectionId::StockMovements, records.list(CollectionId::StockMovements)}};
        const std::shared_ptr<const MovementIndex> built = movementIndex(fresh);
        QCOMPARE(followed->byProduct, built->byProduct);
        QCOMPARE(followed->byId, built->byId);
        QCOMPARE(followed->size, built->size);
    }

    void movementSearchFollowsTheProducts() {
        // The movements list kept while the products change: renamed, reordered, one come back.
        const auto movement = [](const char *id, const char *productId, const char *type, const char *date) {
            return QJsonObject{{"id", id}, {"productId", productId}, {"type", type}, {"date", date}};
        };
        RecordSet records{
            {CollectionId::Inventory, QJsonArray{QJsonObject{{"id", "rice"}, {"name", " Riz Luxe"}},
                                                 QJsonObject{{"id", "water"}, {"name", "Eau"}}}},
            {CollectionId::StockMovements,
             QJsonArray{movement("a", "rice", "OUT", "2026-03-01T09:00:00.000Z"),
                        movement("b", "water", "IN", "2026-03-02T09:00:00.000Z"),
                        movement("c", "juice", "OUT", "2026-02-28T09:00:00.000Z"),
                        movement("d", "water", "ADJUST", "2026-03-01T09:00:00.000Z")}}};
        const auto found = [&records](const QString &search, const QString &type = {}) {
            // The list is asked for again at each search, from the records as they are at that
            // moment, so every later check sees the latest inventory.
            const std::shared_ptr<const MovementList> list = movementList(records);
            QStringList ids;
            for (const int row : filterMovements(*list, {search, {}, type})) {
                // The filter gives row numbers in the sorted list, not places in the stored
                // movements. The row's position makes the link between the two; using the row
                // number directly would name the wrong movement.
                const qsizetype position = list->rows()[static_cast<std::size_t>(row)].position;
                ids << list->movements().at(position).toObject().value("id").toString();
            }
            return ids;
        };
        // Newest first. "a" and "d" share the same moment and keep their stored order.
        QCOMPARE(found({}), (QStringList{"b", "a", "d", "c"}));
        QCOMPARE(found("RIZ "), QStringList{"a"});
        // Text and type must both match: "e" is found in "Riz Luxe" as well as in "Eau", and only
        // the type leaves "b" alone.
        QCOMPARE(found("e", "IN"), QStringList{"b"});
        // The movement "c" belongs to a product that is not in the inventory, so there is no name
        // to find it by.
        QCOMPARE(found("jus"), QStringList{});

        // Only the inventory changes, yet the search must follow: "juice" gets a name, "rice" a
        // new one, and "water" stays in the middle while its neighbours trade ends. A name kept
        // from before, or tied to an old position, would give the wrong movements below.
        records.set(CollectionId::Inventory,
                    QJsonArray{QJsonObject{{"id", "juice"}, {"name", "Jus d'orange"}},
                               QJsonObject{{"id", "water"}, {"name", "Eau"}},
                               QJsonObject{{"id", "rice"}, {"name", "Riz Basmati"}}});
        QCOMPARE(found("jus"), QStringList{"c"});
        QCOMPARE(found("basmati"), QStringList{"a"});
        QCOMPARE(found("luxe"), QStringList{});
        QCOMPARE(found("eau", "ADJUST"), QStringList{"d"});

        records.set(CollectionId::Inventory, QJsonArray{QJsonObject{{"id", "water"}, {"name", "Eau"}}});
        // "Riz Basmati" and "Jus d'orange" both held an "r", so a name kept after its product is
        // gone would show here. The id "rice" holds one too and is not searched.
        QCOMPARE(found("r"), QStringList{});
        // Movements whose product is gone stay in the list and can still be reached by type; only
        // the search by name loses them.
        QCOMPARE(found({}, "OUT"), (QStringList{"a", "c"}));
    }
};

// Runs the tests with a core application only, so no display is needed. The include that follows
// brings in the generated meta-object code, which a Q_OBJECT class declared in a source file needs
// in order to link.
QTEST_GUILESS_MAIN(TestStock)
#include "tst_stock.moc"
