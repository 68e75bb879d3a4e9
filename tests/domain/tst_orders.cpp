/*
 * Follows restaurant orders through their life: filling the cart, confirming, cashing in or adding
 * to a guest's bill, then history and deletion. The functions under test read the records and
 * return a decision with a change, and the tests apply that change to see its effect on orders,
 * stock, movements and transactions. Steps therefore depend on order: a cash-in finds only an
 * order whose confirmation was applied. The records usually start from one shared fixture built
 * around 2 May 2024, and clock and ids are passed in so that results can be repeated.
 */
#include "MovingClock.h"
#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/restaurant/Orders.h"
#include "support/DomainChecks.h"

#include <QTest>

using namespace orvalia::domain;
using namespace orvalia::test;

namespace {

// Noon on 2 May 2024, local time.
const FixedClock testClock(QDateTime(QDate(2024, 5, 2), QTime(12, 0)));

// The quantity is the one thing that varies, so a test can lower the stock by replacing the
// inventory with a new water(2).
QJsonObject water(double quantity = 48) {
    return {{"id", "p-water"},         {"name", "Bouteilles d'Eau 1.5L"},
            {"quantity", quantity},    {"saleUnit", "bouteille"},
            {"sellPrice", 2500},       {"buyPrice", 1200},
            {"sendToRestaurant", true}};
}

// Dates are set around the test clock: dish m1 is for that day and m2 for the day before, and stay
// b1 of guest g1 in room r1 runs from 1 to 4 May. Guest g2 has no stay. No tax rate is set, so
// cash-ins on these records use the default of 20. A new copy is returned on each call, so one
// test cannot disturb another.
RecordSet restaurant() {
    RecordSet records{
        {CollectionId::Menu,
         {QJsonObject{{"id", "m1"},
                      {"name", "Zébu aux baies roses"},
                      {"price", 25000},
                      {"available", true},
                      {"date", "2024-05-02"}},
          QJsonObject{{"id", "m2"},
                      {"name", "Ravitoto"},
                      {"price", 22000},
                      {"available", true},
                      {"date", "2024-05-01"}}}},
        {CollectionId::Inventory, {water()}},
        {CollectionId::Tables, {QJsonObject{{"id", "t1"}, {"name", "Terrasse A"}, {"capacity", 4}}}},
        {CollectionId::Rooms, {QJsonObject{{"id", "r1"}, {"number", "101"}}}},
        {CollectionId::Guests,
         {QJsonObject{{"id", "g1"},
                      {"name", "Rasoa"},
                      {"phone", "034 11"},
                      {"idCard", "101 202"},
                      {"address", "Antsirabe"}},
          QJsonObject{{"id", "g2"}, {"name", "Rabe"}}}},
        {CollectionId::Bookings,
         {QJsonObject{{"id", "b1"},
                      {"roomId", "r1"},
                      {"guestId", "g1"},
                      {"status", "Confirmé"},
                      {"startDate", "2024-05-01"},
                      {"endDate", "2024-05-04"},
                      {"totalPrice", 180000}}}},
    };
    return records;
}

// The cart is filled through addToCart, one unit per call, so the stock check applies here too.
// The defaults give two lines, two dishes and three bottles, not five lines.
OrderForm tableOrder(const Records &records, int dishes = 2, int bottles = 3) {
    OrderForm form;
    form.tableId = "t1";
    for (int i = 0; i < dishes; ++i)
        addToCart(form.cart, records, "m1", orderSource::menu);
    for (int i = 0; i < bottles; ++i)
        addToCart(form.cart, records, "p-water", orderSource::stock);
    return form;
}

// Meant for records that hold a single order, as in the tests that call it.
QJsonObject firstOrder(const RecordSet &records) {
    return records.list(CollectionId::Orders).first().toObject();
}

} // namespace

// Slots ending in _data supply the rows for the test of the same name; QFETCH looks the columns up
// by name, so a renamed column has to be renamed in both.
class TestOrders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two dishes at 25000 and three bottles at 2500 with 48 in stock: 57500 before tax, the stock
    // at 45 with one OUT movement, then 69000 cashed in at a rate of 20.
    void workedExampleFromCartToCashIn() {
        RecordSet records = restaurant();
        SequentialIdSource ids;
        const Decision confirmed = confirmOrder(records, tableOrder(records), testClock, ids);
        QVERIFY(confirmed.isAccepted());
        // Confirming leaves the records alone. The order, the lower stock and the movement all
        // arrive together with this change.
        records.apply(confirmed.change);

        const QJsonObject order = firstOrder(records);
        // 2 x 25000 + 3 x 2500 = 57500. The order keeps its total before tax; the tax comes in at
        // the cash-in.
        QCOMPARE(order.value("totalPrice").toDouble(), 57500.0);
        QCOMPARE(order.value("status").toString(), orderStatus::pending);
        QCOMPARE(order.value("billingMode").toString(), billingMode::immediate);
        QCOMPARE(order.value("tableNumber").toString(), QString("Terrasse A"));
        QCOMPARE(order.value("items").toArray().size(), 2);
        QCOMPARE(records.list(CollectionId::Inventory).first().toObject().value("quantity").toDouble(), 45.0);
        const QJsonArray movements = records.list(CollectionId::StockMovements).toArray();
        // Only the bottles are held in stock, so the two dishes leave no movement.
        QCOMPARE(movements.size(), 1);
        const QJsonObject movement = movements.first().toObject();
        QCOMPARE(movement.value("type").toString(), QString("OUT"));
        QCOMPARE(movement.value("previousStock").toDouble(), 48.0);
        QCOMPARE(movement.value("newStock").toDouble(), 45.0);
        // The quantity is positive even when stock goes out; the type "OUT" gives the direction,
        // here from 48 down to 45.
        QCOMPARE(movement.value("quantityAdded").toDouble(), 3.0);
        // Purchase and sale prices are copied into the movement, so a later price change in the
        // inventory does not alter what it recorded.
        QCOMPARE(movement.value("costPriceAtTime").toDouble(), 1200.0);
        QCOMPARE(movement.value("sellPriceAtTime").toDouble(), 2500.0);

        const QString id = order.value("id").toString();
        // The first field of the form is the customer's name, and the flag asks for an invoice.
        // The blanks around the name must be gone from both the order and the invoice.
        const CashIn cashed = cashInOrder(records, id, {" Rakoto ", "", "", ""}, true, testClock, ids);
        QVERIFY(cashed.decision.isAccepted());
        records.apply(cashed.decision.change);
        const QJsonObject paid = firstOrder(records);
        QCOMPARE(paid.value("status").toString(), orderStatus::paid);
        // Payment does not rewrite the order's total with the taxed amount. Were it to do so,
        // anything that adds tax to this total later would count it twice.
        QCOMPARE(paid.value("totalPrice").toDouble(), 57500.0);
        QCOMPARE(paid.value("customerName").toString(), QString("Rakoto"));
        // A contact field left empty is not written at all, rather than stored as an empty text.
        QVERIFY(!paid.contains("customerPhone"));
        const QJsonArray transactions = records.list(CollectionId::Transactions).toArray();
        QCOMPARE(transactions.size(), 1);
        const QJsonObject revenue = transactions.first().toObject();
        // 57500 plus 20 percent is 69000: the revenue is the taxed amount actually received.
        QCOMPARE(revenue.value("amount").toDouble(), 69000.0);
        QCOMPARE(revenue.value("category").toString(), QString("Restauration"));
        QCOMPARE(revenue.value("referenceId").toString(), id);
        QCOMPARE(revenue.value("description").toString(),
                 QString("Encaissement restauration — Table Terrasse A"));
        // The invoice shows the tax apart: 69000 - 57500 = 11500.
        QCOMPARE(cashed.invoice.value("taxAmount").toDouble(), 11500.0);
        QCOMPARE(cashed.invoice.value("totalPrice").toDouble(), 69000.0);
        QCOMPARE(cashed.invoice.value("guestName").toString(), QString("Rakoto"));

        // A second cash-in of the same order writes no second revenue.
        const CashIn again = cashInOrder(records, id, {}, false, testClock, ids);
        // The change is applied whatever the decision says, to show that it carries no further
        // transaction.
        records.apply(again.decision.change);
        QCOMPARE(records.list(CollectionId::Transactions).size(), 1);
    }

    void cashInRate_data() {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<double>("total");
        QTest::newRow("no rate set: 20") << QJsonObject{} << 120000.0;
        // A rate of 0 is a setting in its own right. Treating it like a missing one would add 20
        // percent for a house that charges no tax.
        QTest::newRow("rate 0 stays 0") << QJsonObject{{"taxRate", 0}} << 100000.0;
        // 100000 x 1.055 = 105500. QCOMPARE allows for rounding when it compares doubles, so the
        // result need not match to the last bit.
        QTest::newRow("rate 5.5") << QJsonObject{{"taxRate", 5.5}} << 105500.0;
    }
    void cashInRate() {
        QFETCH(QJsonObject, settings);
        QFETCH(double, total);
        // The order has no lines, so the amount can only come from its stored total.
        RecordSet records{
            {CollectionId::Orders,
             {QJsonObject{
                 {"id", "o1"}, {"totalPrice", 100000}, {"status", "En attente"}, {"tableNumber", "3"}}}}};
        records.setSettings(settings);
        SequentialIdSource ids;
        const CashIn cashed = cashInOrder(records, "o1", {}, false, testClock, ids);
        records.apply(cashed.decision.change);
        QCOMPARE(records.list(CollectionId::Transactions).first().toObject().value("amount").toDouble(),
                 total);
    }

    // A name made of blanks counts as missing, even with a phone number beside it. The name is
    // required for the invoice only: other tests cash in with an empty form and no invoice, and
    // are accepted.
    void invoiceNeedsAName() {
        RecordSet records{{CollectionId::Orders, {QJsonObject{{"id", "o1"}, {"totalPrice", 1000}}}}};
        SequentialIdSource ids;
        const CashIn cashed = cashInOrder(records, "o1", {"   ", "034", "", ""}, true, testClock, ids);
        QCOMPARE(cashed.decision.message,
                 QString("Renseignez au minimum le nom du client avant de générer sa facture."));
    }

    // The cart refuses a stock product beyond its quantity, whichever way it is asked.
    void cartStockChecks() {
        RecordSet records = restaurant();
        records.set(CollectionId::Inventory, {water(2)});
        QList<CartLine> cart;
        // The cart functions return a message when they refuse and nothing when they succeed,
        // which is why success is checked with a negation.
        QVERIFY(!addToCart(cart, records, "p-water", orderSource::stock));
        QVERIFY(!addToCart(cart, records, "p-water", orderSource::stock));
        // The third bottle exceeds the stock of two. Had the call succeeded, value_or would give
        // an empty text and the comparison would fail.
        QCOMPARE(addToCart(cart, records, "p-water", orderSource::stock).value_or(QString()),
                 QString("Stock insuffisant pour Bouteilles d'Eau 1.5L."));
        // Changing the quantity of a line names the stock left, which adding a product does not.
        QCOMPARE(stepCartQuantity(cart, records, 0, 1).value_or(QString()),
                 QString("Stock insuffisant pour Bouteilles d'Eau 1.5L. Stock disponible : 2 bouteille."));
        QCOMPARE(setCartQuantity(cart, records, 0, 5).value_or(QString()),
                 QString("Stock insuffisant pour Bouteilles d'Eau 1.5L. Stock disponible : 2 bouteille."));
        // After three refusals the line still holds the two bottles accepted before: a refused
        // call must leave the cart untouched, not cut the request down to what is left.
        QCOMPARE(cart.first().quantity, 2);
        // A menu item and a stock product sharing an id stay apart; the same dish twice is one line.
        records.set(CollectionId::Menu,
                    {QJsonObject{{"id", "p-water"}, {"name", "Eau du chef"}, {"price", 100}}});
        // The stock for this id is already used up in the cart, yet the dish is accepted, because
        // the source and not the id alone decides whether the inventory is consulted.
        QVERIFY(!addToCart(cart, records, "p-water", orderSource::menu));
        QVERIFY(!addToCart(cart, records, "p-water", orderSource::menu));
        QCOMPARE(cart.size(), 2);
        QCOMPARE(cart.at(1).quantity, 2);
        // "−" on a line of one removes it.
        QVERIFY(!setCartQuantity(cart, records, 1, 1));
        // Removing the line is a success and gives no message. The line was set to one just
        // before, so this single step takes it to zero.
        QVERIFY(!stepCartQuantity(cart, records, 1, -1));
        QCOMPARE(cart.size(), 1);
    }

    // Typed text always gives a quantity of at least 1, so a slip of the keyboard cannot empty a
    // line. Fractions are cut, not rounded: "2.7" gives 2.
    void typedQuantities_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("quantity");
        QTest::newRow("six") << "6" << 6;
        QTest::newRow("whole part") << "2.7" << 2;
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("letter") << "a" << 1;
        QTest::newRow("negative") << "-3" << 1;
        QTest::newRow("empty") << "" << 1;
    }
    void typedQuantities() {
        QFETCH(QString, typed);
        QFETCH(int, quantity);
        QCOMPARE(typedQuantity(typed), quantity);
    }

    // The stock fell after the line was added: the confirmation refuses and saves nothing.
    void confirmationChecksTheStockAgain() {
        RecordSet records = restaurant();
        // The order of these lines matters: the cart is filled while 48 bottles are in stock, and
        // the stock is lowered afterwards. With the stock lowered first, addToCart would already
        // have refused the third bottle.
        const OrderForm form = tableOrder(records, 0, 3);
        records.set(CollectionId::Inventory, {water(2)});
        SequentialIdSource ids;
        QCOMPARE(confirmOrder(records, form, testClock, ids).message,
                 QString("Stock insuffisant pour : Bouteilles d'Eau 1.5L"));
        // A product deleted from the inventory is treated like one out of stock. Its name still
        // appears in the message, so it has to come from the cart line.
        records.set(CollectionId::Inventory, {});
        QCOMPARE(confirmOrder(records, form, testClock, ids).message,
                 QString("Stock insuffisant pour : Bouteilles d'Eau 1.5L"));
    }

    // Who the order belongs to and how it is settled, by target and guest.
    // Only a guest in the room takes room orders, paid or not; where the establishment never
    // records arrivals, an awaited stay of today stands for its guest.
    void roomsTakingOrders_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // An empty text means that the stay has no arrivedOn field at all.
        QTest::addColumn<QString>("arrivedOn");
        // When true, a second booking shows that this house does record arrivals. It changes how
        // the stay under test is read, not the stay itself.
        QTest::addColumn<bool>("arrivalsRecorded");
        QTest::addColumn<bool>("offered");
        QTest::newRow("awaited, arrivals not recorded") << "Confirmé"
                                                        << "2024-05-01"
                                                        << "2024-05-04"
                                                        << "" << false << true;
        // Same stay as in "paid in advance, not arrived" below. Only the habit of recording
        // arrivals differs, and it turns the answer round.
        QTest::newRow("paid, arrivals not recorded") << "Payé"
                                                     << "2024-05-01"
                                                     << "2024-05-04"
                                                     << "" << false << true;
        QTest::newRow("awaited, arrivals recorded") << "Confirmé"
                                                    << "2024-05-01"
                                                    << "2024-05-04"
                                                    << "" << true << false;
        QTest::newRow("paid in advance, not arrived") << "Payé"
                                                      << "2024-05-01"
                                                      << "2024-05-04"
                                                      << "" << true << false;
        QTest::newRow("in the room") << "En cours"
                                     << "2024-05-01"
                                     << "2024-05-04"
                                     << "" << true << true;
        // "Payé" does not tell whether the guest has come, so the arrival date is what separates
        // this stay from one paid in advance.
        QTest::newRow("paid, in the room") << "Payé"
                                           << "2024-05-01"
                                           << "2024-05-04"
                                           << "2024-05-01" << true << true;
        // The stay ended on 1 May and the order is for 2 May. A guest marked as present keeps the
        // right to order until departure is recorded, whatever the end date says.
        QTest::newRow("still in the room after the last night") << "En cours"
                                                                << "2024-04-28"
                                                                << "2024-05-01"
                                                                << "" << true << true;
        QTest::newRow("left without settling") << "Départ non réglé"
                                               << "2024-05-01"
                                               << "2024-05-04"
                                               << "" << true << false;
        // The dates cover the day and no arrivals are recorded, but a departure still closes the
        // room to orders.
        QTest::newRow("left, arrivals not recorded otherwise") << "Départ non réglé"
                                                               << "2024-05-01"
                                                               << "2024-05-04"
                                                               << "" << false << false;
        QTest::newRow("finished") << "Terminé"
                                  << "2024-05-01"
                                  << "2024-05-04"
                                  << "2024-05-01" << true << false;
        QTest::newRow("cancelled") << "Annulé"
                                   << "2024-05-01"
                                   << "2024-05-04"
                                   << "" << false << false;
    }
    void roomsTakingOrders() {
        QFETCH(QString, status);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, arrivedOn);
        QFETCH(bool, arrivalsRecorded);
        QFETCH(bool, offered);
        RecordSet records = restaurant();
        QJsonObject stay{{"id", "b1"},         {"roomId", "r1"}, {"guestId", "g1"},     {"status", status},
                         {"startDate", start}, {"endDate", end}, {"totalPrice", 180000}};
        // The field is added only when there is a value, since an empty arrivedOn would not be the
        // same record as one without it.
        if (!arrivedOn.isEmpty())
            stay.insert("arrivedOn", arrivedOn);
        RecordList bookings{stay};
        if (arrivalsRecorded) {
            // Another room, another guest and a stay finished in April: it cannot be offered
            // itself and is there only as evidence of recorded arrivals.
            bookings.append(QJsonObject{{"id", "b0"},
                                        {"roomId", "r9"},
                                        {"guestId", "g2"},
                                        {"status", "Terminé"},
                                        {"startDate", "2024-04-01"},
                                        {"endDate", "2024-04-03"}});
        }
        records.set(CollectionId::Bookings, bookings);
        // The stay of one room, the list of current stays and the right to confirm have to agree;
        // otherwise a room could be offered and its order then be blocked, or the reverse.
        QCOMPARE(currentStayOfRoom(records, "r1", "2024-05-02").has_value(), offered);
        QCOMPARE(currentStays(records, "2024-05-02").size(), offered ? 1 : 0);
        OrderForm form;
        form.target = OrderForm::Target::Room;
        form.roomId = "r1";
        // With a dish in the cart, only the room can make canConfirmOrder say no.
        addToCart(form.cart, records, "m1", orderSource::menu);
        QCOMPARE(canConfirmOrder(records, form, "2024-05-02"), offered);
    }

    // The choice is what the form asks for, the mode is what the order ends up with, and linked is
    // the booking it is tied to, empty when there is none.
    void billingOfTheOrder_data() {
        QTest::addColumn<bool>("room");
        QTest::addColumn<QString>("guest");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("linked");
        // A room order goes on the bill even when the form asks for immediate payment, and no
        // guest has to be chosen.
        QTest::newRow("room order") << true << ""
                                    << "immediate"
                                    << "client-bill"
                                    << "b1";
        QTest::newRow("table, guest staying, on the bill") << false << "g1"
                                                           << "client-bill"
                                                           << "client-bill"
                                                           << "b1";
        // Paying now does not cut the link: the order still records the stay b1 of its guest.
        QTest::newRow("table, guest staying, paid now") << false << "g1"
                                                        << "immediate"
                                                        << "immediate"
                                                        << "b1";
        // Without a current stay there is no bill to add to, so the choice falls back to immediate
        // payment instead of being refused.
        QTest::newRow("table, guest not staying") << false << "g2"
                                                  << "client-bill"
                                                  << "immediate"
                                                  << "";
        QTest::newRow("table, no guest") << false << ""
                                         << "client-bill"
                                         << "immediate"
                                         << "";
    }
    void billingOfTheOrder() {
        QFETCH(bool, room);
        QFETCH(QString, guest);
        QFETCH(QString, choice);
        QFETCH(QString, mode);
        QFETCH(QString, linked);
        RecordSet records = restaurant();
        OrderForm form = tableOrder(records, 1, 0);
        if (room) {
            // The form starts as a table order, so the target has to change and the table be
            // cleared before the room is set.
            form.target = OrderForm::Target::Room;
            form.tableId.clear();
            form.roomId = "r1";
        }
        form.guestId = guest;
        form.billing = choice;
        SequentialIdSource ids;
        QVERIFY(canConfirmOrder(records, form, "2024-05-02"));
        records.apply(confirmOrder(records, form, testClock, ids).change);
        const QJsonObject order = firstOrder(records);
        QCOMPARE(order.value("billingMode").toString(), mode);
        // A missing linkedBookingId also reads as an empty text, so the rows without a stay accept
        // either form.
        QCOMPARE(order.value("linkedBookingId").toString(), linked);
        QCOMPARE(goesToClientBill(order), mode == billingMode::clientBill);
        // The form named no guest for the room order; g1 is taken from the stay b1.
        if (room)
            QCOMPARE(order.value("guestId").toString(), QString("g1"));
    }

    void confirmNeedsATargetAndACart() {
        RecordSet records = restaurant();
        OrderForm form = tableOrder(records, 1, 0);
        // The form is valid at first, so the refusals that follow come from the one thing changed
        // each time.
        QVERIFY(canConfirmOrder(records, form, "2024-05-02"));
        form.tableId.clear();
        QVERIFY(!canConfirmOrder(records, form, "2024-05-02"));
        form.target = OrderForm::Target::Room;
        form.roomId = "r1";
        QVERIFY(!canConfirmOrder(records, form, "2024-05-05")); // the stay has ended
        // The day is back to 2 May, when the room takes orders, so the empty cart is now the only
        // reason to refuse.
        form.cart.clear();
        QVERIFY(!canConfirmOrder(records, form, "2024-05-02"));
    }

    void addingToTheBill() {
        RecordSet records = restaurant();
        // Three cases: o1 has no guest, o2 belongs to g1, and o3 names a guest who is no longer in
        // the records. A guest id that leads nowhere has to be refused like a missing one.
        records.set(
            CollectionId::Orders,
            {QJsonObject{{"id", "o1"}, {"roomId", "r1"}, {"status", "En attente"}},
             QJsonObject{{"id", "o2"}, {"roomId", "r1"}, {"guestId", "g1"}, {"status", "En attente"}},
             QJsonObject{{"id", "o3"}, {"roomId", "r1"}, {"guestId", "deleted"}, {"status", "En attente"}}});
        for (const char *id : {"o1", "o3"}) {
            QCOMPARE(addOrderToBill(records, id, testClock).message,
                     QString("Aucun client hôtelier n’est lié à cette commande."));
            // The check asked before the question says the same, and changes nothing.
            QCOMPARE(canAddOrderToBill(records, id).message, addOrderToBill(records, id, testClock).message);
        }
        // An order that no longer exists is ignored without a message, unlike one that exists but
        // has no guest.
        QCOMPARE(outcomeName(canAddOrderToBill(records, "gone")), QString("ignored"));
        QVERIFY(canAddOrderToBill(records, "o2").isAccepted());
        // Being accepted here only means that the question may be asked; the order is written by
        // addOrderToBill alone.
        QVERIFY(canAddOrderToBill(records, "o2").change.isEmpty());
        const Decision added = addOrderToBill(records, "o2", testClock);
        records.apply(added.change);
        // The order is read at its old position, so the update has to replace it in place.
        const QJsonObject order = records.list(CollectionId::Orders).at(1).toObject();
        QCOMPARE(order.value("status").toString(), orderStatus::addedToBill);
        QCOMPARE(order.value("billingMode").toString(), billingMode::clientBill);
        // Both sides go through isoMoment, so the check does not depend on the time zone of the
        // machine, although the clock is set in local time.
        QCOMPARE(order.value("addedToBillAt").toString(), isoMoment(testClock.now()));
    }

    // An order paid or put on its bill at another desk is not settled a second time: the desk
    // that comes second is told, and nothing is written.
    void settledOnceOnly_data() {
        // The cashIn and addToBill columns hold the expected message, where an empty text means
        // accepted.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("cashIn");
        QTest::addColumn<QString>("addToBill");
        QTest::newRow("paid") << "Payé" << orderMessages::alreadyPaid << orderMessages::alreadyPaid;
        // An order on the bill may still be paid directly, but it cannot be put on the bill a
        // second time.
        QTest::newRow("on the bill") << "Ajouté facture" << QString() << orderMessages::alreadyOnBill;
        QTest::newRow("open") << "En attente" << QString() << QString();
    }
    void settledOnceOnly() {
        QFETCH(QString, status);
        QFETCH(QString, cashIn);
        QFETCH(QString, addToBill);
        RecordSet records = restaurant();
        records.set(CollectionId::Orders, {QJsonObject{{"id", "o1"},
                                                       {"roomId", "r1"},
                                                       {"guestId", "g1"},
                                                       {"totalPrice", 1000},
                                                       {"status", status}}});
        SequentialIdSource ids;
        // The result is not applied. The checks on the bill below therefore see the order in the
        // row's own status, not as paid.
        const CashIn cashed = cashInOrder(records, "o1", {}, false, testClock, ids);
        QCOMPARE(cashed.decision.message, cashIn);
        // An ignored decision would also have an empty message, so acceptance is checked apart
        // from the text.
        QCOMPARE(cashed.decision.isAccepted(), cashIn.isEmpty());
        QCOMPARE(addOrderToBill(records, "o1", testClock).message, addToBill);
        QCOMPARE(canAddOrderToBill(records, "o1").message, addToBill);
    }

    // A cash-in reads the time once: the order's `paidAt` and its revenue entry carry the same
    // moment, even from a clock that moves between readings.
    void cashInIsOneInstant() {
        RecordSet records{
            {CollectionId::Orders,
             {QJsonObject{
                 {"id", "o1"}, {"totalPrice", 1000}, {"status", "En attente"}, {"tableNumber", "3"}}}}};
        // The clock is in UTC so that the expected text below is the same on any machine.
        const MovingClock clock(QDateTime(QDate(2024, 5, 2), QTime(12, 0), Qt::UTC));
        SequentialIdSource ids;
        const CashIn cashed = cashInOrder(records, "o1", {}, false, clock, ids);
        QVERIFY(records.apply(cashed.decision.change));
        const QString paidAt = firstOrder(records).value("paidAt").toString();
        QCOMPARE(paidAt, QString("2024-05-02T12:00:00.000Z"));
        QCOMPARE(records.list(CollectionId::Transactions).first().toObject().value("date").toString(),
                 paidAt);
        // Equal texts alone could hide a second reading within the same moment, so the number of
        // readings is checked too. A new call to now() inside the cash-in would fail here.
        QCOMPARE(clock.readings(), 1);
    }

    void prefillFromGuestElseOrder() {
        RecordSet records = restaurant();
        // The guest's record wins over the name written on the order: "Rasoa", not "Autre".
        const CashInForm fromGuest = cashInPrefill(records, {{"guestId", "g1"}, {"customerName", "Autre"}});
        QCOMPARE(fromGuest.name, QString("Rasoa"));
        QCOMPARE(fromGuest.idCard, QString("101 202"));
        // When the guest cannot be found, the name kept on the order is used, so the form is not
        // left empty.
        const CashInForm fromOrder = cashInPrefill(records, {{"guestId", "gone"}, {"customerName", "Autre"}});
        QCOMPARE(fromOrder.name, QString("Autre"));
    }

    // A name stored on the line comes first, then the dish or product it points to, then a general
    // word. A line without a source is looked up in the menu.
    void lineNames_data() {
        QTest::addColumn<QJsonObject>("line");
        QTest::addColumn<QString>("name");
        // m1 has another name in the menu, which shows that the line's own name is not replaced by
        // the present one.
        QTest::newRow("own name") << QJsonObject{{"name", "Soupe"}, {"itemId", "m1"}} << "Soupe";
        QTest::newRow("menu item") << QJsonObject{{"itemId", "m1"}} << "Zébu aux baies roses";
        QTest::newRow("stock item") << QJsonObject{{"source", "stock"}, {"inventoryItemId", "p-water"}}
                                    << "Bouteilles d'Eau 1.5L";
        QTest::newRow("deleted dish") << QJsonObject{{"itemId", "gone"}} << "Menu";
        // A product that cannot be found gives "Produit stock" and a dish gives "Menu", so an old
        // order stays readable after its items were deleted.
        QTest::newRow("deleted product")
            << QJsonObject{{"source", "stock"}, {"itemId", "gone"}} << "Produit stock";
    }
    void lineNames() {
        QFETCH(QJsonObject, line);
        QFETCH(QString, name);
        QCOMPARE(resolveOrderLineName(restaurant(), line), name);
    }

    // History: settled orders newest first; deleting leaves transactions and movements alone.
    void historyAndDeletion() {
        RecordSet records{
            {CollectionId::Orders,
             {QJsonObject{{"id", "o1"}, {"status", "Payé"}, {"createdAt", "2024-05-01T08:00:00.000Z"}},
              QJsonObject{{"id", "o2"}, {"status", "En attente"}, {"createdAt", "2024-05-02T08:00:00.000Z"}},
              QJsonObject{
                  {"id", "o3"}, {"status", "Ajouté facture"}, {"createdAt", "2024-05-03T08:00:00.000Z"}}}},
            {CollectionId::Transactions, {QJsonObject{{"id", "x"}, {"referenceId", "o1"}}}},
        };
        // These are positions in the stored list, not ids: o3 of 3 May sits at 2 and o1 of 1 May
        // at 0. They hold only until the list changes.
        QCOMPARE(orderHistoryPositions(records), (std::vector<qsizetype>{2, 0}));
        QCOMPARE(openOrderPositions(records), (std::vector<qsizetype>{1}));
        QCOMPARE(historyDeletionQuestion(records, {"o1"}),
                 QString("Supprimer 1 historique(s) de restauration ?"));
        // Adding o3, which is on a client's bill, is enough to turn the plain question into a
        // warning, even though o1 is simply paid.
        QVERIFY(historyDeletionQuestion(records, {"o1", "o3"}).startsWith("Attention : certaines commandes"));
        const Decision removed = deleteOrderHistory(records, {"o1", "o3"});
        // Only the orders may be touched: the money received for o1 stays in the accounts although
        // the order itself goes.
        QCOMPARE(touched(removed.change), QList<CollectionId>{CollectionId::Orders});
        records.apply(removed.change);
        // The pending order o2 is what remains.
        QCOMPARE(records.list(CollectionId::Orders).size(), 1);
        QCOMPARE(records.list(CollectionId::Transactions).size(), 1);
    }

    // The digest kept beside the orders follows each change as a full reading would give it.
    void digestFollowsChanges() {
        RecordSet records{{CollectionId::Orders,
                           {QJsonObject{{"id", "o1"}, {"status", "Payé"}, {"totalPrice", 100}},
                            QJsonObject{{"id", "o2"}, {"status", "En attente"}, {"totalPrice", "oops"}}}}};
        // The total "oops" is not a number and counts as 0, so the sum is the 100 of o1 alone.
        QCOMPARE(orderDigest(records)->totalSum, 100.0);
        // One change holds an insertion, a replacement and a removal, so the digest has to keep up
        // with positions that shift between steps: o3 enters ahead of o1 and o2, and o1 then
        // leaves from between them.
        records.apply(
            Change()
                .insertAtStart(CollectionId::Orders,
                               {{"id", "o3"}, {"status", "En attente"}, {"totalPrice", 50}})
                .replace(CollectionId::Orders, {{"id", "o2"}, {"status", "Payé"}, {"totalPrice", 20}})
                .remove(CollectionId::Orders, "o1"));
        const auto followed = orderDigest(records);
        // Reads the final list from scratch, as the reference for the digest that followed the
        // changes.
        const OrderDigest read = OrderDigest::read(records.list(CollectionId::Orders));
        // 50 for o3 plus 20 for o2 makes 70; the 100 of the removed o1 is gone, and o2 now counts
        // with its new total.
        QCOMPARE(followed->totalSum, 70.0);
        // QCOMPARE leaves the test on failure, so the loop below never runs past the end of the
        // shorter list.
        QCOMPARE(followed->entries.size(), read.entries.size());
        for (std::size_t i = 0; i < read.entries.size(); ++i) {
            QCOMPARE(followed->entries[i].idKey, read.entries[i].idKey);
            QCOMPARE(followed->entries[i].state, read.entries[i].state);
        }
        // With o3 inserted at the start and o1 removed, o2 is at position 1. An id that is no
        // longer there gives -1, so callers have to check before using the result as an index.
        QCOMPARE(orderPosition(records, "o2"), 1);
        QCOMPARE(orderPosition(records, "o1"), -1);
    }
};

// No display is needed: only a QCoreApplication is created. The moc include has to stay, since the
// Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(TestOrders)
#include "tst_orders.moc"
