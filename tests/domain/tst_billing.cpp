/*
 * Checks how a guest's open stays and orders become a bill, and how settling that bill becomes
 * ledger entries and paid records. Each test starts from its own hotel() and replaces the
 * collections it needs. A bill is computed first, then handed to settleClientBill, whose change
 * has to go through records.apply before its effects can be read back. Bill lines are before tax
 * and ledger entries include it, the last one entered taking the remainder so that rounding does
 * not separate the entries from the total.
 */
#include "MovingClock.h"
#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "domain/frontdesk/Billing.h"
#include "domain/frontdesk/Booking.h"
#include "domain/reports/Reports.h"
#include "support/DomainChecks.h"

#include <QTest>

using namespace orvalia::domain;
using namespace orvalia::test;

namespace {

const FixedClock testClock(QDateTime(QDate(2024, 5, 2), QTime(12, 0), Qt::UTC));

// All bookings made here share the same dates, 1 to 4 May 2024; a test that needs another period
// overwrites them. The default status is one that counts as open for billing.
QJsonObject booking(const QString &id, const QString &roomId, const QString &guestId, double total,
                    const QString &status = "Confirmé") {
    return {{"id", id},         {"roomId", roomId},          {"guestId", guestId},     {"totalPrice", total},
            {"status", status}, {"startDate", "2024-05-01"}, {"endDate", "2024-05-04"}};
}

// The smallest case that gives two lines: guest gA has one open stay and one order already put on
// the bill, while gB has nothing. No settings are given, and the tests rely on the rate of 20 that
// then applies.
RecordSet hotel() {
    return RecordSet{
        {CollectionId::Rooms,
         {QJsonObject{{"id", "r1"}, {"number", "101"}}, QJsonObject{{"id", "r2"}, {"number", "102"}}}},
        {CollectionId::Guests,
         {QJsonObject{{"id", "gA"}, {"name", "Rasoa"}, {"phone", "034"}, {"address", "Antsirabe"}},
          QJsonObject{{"id", "gB"}, {"name", "Rabe"}}}},
        {CollectionId::Bookings, {booking("b1", "r1", "gA", 180000)}},
        {CollectionId::Orders,
         {QJsonObject{{"id", "o1"},
                      {"tableNumber", "3"},
                      {"guestId", "gA"},
                      {"billingMode", "client-bill"},
                      {"status", "Ajouté facture"},
                      {"totalPrice", 25000},
                      {"items", QJsonArray{QJsonObject{{"name", "Zébu"}, {"quantity", 1}}}}}}},
    };
}

// Returns the first entry for a booking or an order. Without one it returns an empty object, whose
// amount reads as 0, so a missing entry shows up as a wrong amount.
QJsonObject transactionFor(const RecordSet &records, const QString &referenceId) {
    for (const QJsonValue &value : records.list(CollectionId::Transactions)) {
        if (value.toObject().value("referenceId").toString() == referenceId)
            return value.toObject();
    }
    return {};
}

} // namespace

class TestBilling : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A stay of 180000 and an order of 25000 at 20: 205000, 41000, 246000; settled as 216000 for
    // the stay and what is left, 30000, for the order.
    void workedExample() {
        RecordSet records = hotel();
        // The guest is given and the room left empty; selectionByRoom covers the opposite call.
        const ClientBill bill = clientBill(records, "gA", {});
        QCOMPARE(bill.lines.size(), 2);
        QCOMPARE(bill.lines.at(0).kind, QString("Hébergement"));
        QCOMPARE(bill.lines.at(0).description, QString("Chambre 101 — 01/05/2024 au 04/05/2024"));
        QCOMPARE(bill.lines.at(1).description, QString("Table 3 — restauration — 1 article(s)"));
        QCOMPARE(bill.subtotal, 205000.0);
        QCOMPARE(bill.tax, 41000.0);
        QCOMPARE(bill.total, 246000.0);

        SequentialIdSource ids;
        const QJsonObject document = clientBillDocument(records, bill, ids);
        QCOMPARE(document.value("guestName").toString(), QString("Rasoa"));
        // The document names a room only when the bill was chosen by room.
        QVERIFY(!document.contains("roomNumber"));
        QCOMPARE(document.value("lines").toArray().size(), 2);

        // The transactions and statuses checked below appear in the records only through apply;
        // the bill keeps the lines it was computed with.
        records.apply(settleClientBill(records, bill, testClock, ids).change);
        const QJsonObject stay = transactionFor(records, "b1");
        const QJsonObject meal = transactionFor(records, "o1");
        QCOMPARE(stay.value("amount").toDouble(), 216000.0);
        // The ledger category has no accent, while the kind of the bill line, Hébergement, has
        // one. They are two separate strings and must not be merged.
        QCOMPARE(stay.value("category").toString(), QString("Hebergement"));
        QCOMPARE(stay.value("description").toString(),
                 QString("Encaissement facture client — Chambre 101 — 01/05/2024 au 04/05/2024"));
        // The order is the last line, so it takes the total less what the stay took: 246000 -
        // 216000 = 30000, here the same as 25000 × 1.2.
        QCOMPARE(meal.value("amount").toDouble(), 30000.0);
        QCOMPARE(meal.value("category").toString(), QString("Restauration"));
        QCOMPARE(records.list(CollectionId::Bookings).first().toObject().value("status").toString(),
                 QString("Payé"));
        const QJsonObject order = records.list(CollectionId::Orders).first().toObject();
        QCOMPARE(order.value("status").toString(), QString("Payé"));
        QVERIFY(order.contains("paidAt"));
        // The bill is empty afterwards.
        QVERIFY(clientBill(records, "gA", {}).lines.isEmpty());
    }

    // A settlement keeps on each paid record the rate it was sold at, and the revenue report
    // reads the tax in that revenue at that rate after the settings' rate changed.
    void settledRateKeptForTheReports() {
        RecordSet records = hotel();
        SequentialIdSource ids;
        QVERIFY(
            records.apply(settleClientBill(records, clientBill(records, "gA", {}), testClock, ids).change));
        QCOMPARE(records.list(CollectionId::Bookings).first().toObject().value("taxRate").toDouble(), 20.0);
        QCOMPARE(records.list(CollectionId::Orders).first().toObject().value("taxRate").toDouble(), 20.0);

        // The rate changes after the settlement, so the report can find 20 only on the paid
        // records.
        QJsonObject settings = records.settings();
        settings.insert("taxRate", 10);
        records.setSettings(settings);
        const Report report = revenueExpensesReport(
            records, ReportPeriod::containing(ReportPeriod::Kind::Month, testClock.now().date()));
        // 246 000 taken, 41 000 of it the tax at 20 %.
        const ReportFigure &tax = report.figures.last();
        // The figure is picked by its position, the last one; checking the label first tells a
        // changed order of figures from a wrong amount.
        QCOMPARE(tax.label, QString("TVA incluse dans les recettes"));
        // At the rate kept, 246000 × 20 / 120 = 41000. At the new rate of 10 it would be 246000 ×
        // 10 / 110, about 22363.64.
        QCOMPARE(tax.current.number, 41000.0);
    }

    void rounding_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("total");
        // The total is rounded once: 66666.66 plus tax of 13333.33 is 79999.99. The first stay
        // alone is 39999.996, rounded to 40000, so the last gets 39999.99; rounding both would
        // enter one cent too much.
        QTest::newRow("rate 20") << 20.0 << 40000.0 << 39999.99 << 79999.99;
        // A rate of 0 is a real rate and must not be taken for a missing one, which would bring
        // back 20.
        QTest::newRow("rate 0") << 0.0 << 33333.33 << 33333.33 << 66666.66;
    }
    void rounding() {
        QFETCH(double, rate);
        QFETCH(double, first);
        QFETCH(double, last);
        QFETCH(double, total);
        RecordSet records = hotel();
        records.setSettings({{"taxRate", rate}});
        records.set(CollectionId::Bookings,
                    {booking("b1", "r1", "gA", 33333.33), booking("b2", "r2", "gA", 33333.33)});
        // Without the order, the second stay is the last line and so the one that takes the
        // remainder.
        records.set(CollectionId::Orders, {});
        const ClientBill bill = clientBill(records, "gA", {});
        QCOMPARE(bill.total, total);
        SequentialIdSource ids;
        records.apply(settleClientBill(records, bill, testClock, ids).change);
        QCOMPARE(transactionFor(records, "b1").value("amount").toDouble(), first);
        QCOMPARE(transactionFor(records, "b2").value("amount").toDouble(), last);
    }

    // Which orders a guest's bill takes in.
    void billableOrders_data() {
        QTest::addColumn<QJsonObject>("order");
        QTest::addColumn<QStringList>("extraBookings"); // "room:guest" open bookings
        QTest::addColumn<bool>("onBill");
        // This order names no guest. It reaches gA's bill only through room r1, where gA has the
        // open booking b1.
        const QJsonObject roomOrder{
            {"id", "o"}, {"roomId", "r1"}, {"status", "En attente"}, {"totalPrice", 1}};
        QTest::newRow("room order without billing mode") << roomOrder << QStringList() << true;
        // The same order with a billing mode stays off the bill while its status is still En
        // attente; the orders in hotel() have gone on to Ajouté facture.
        QJsonObject waiting = roomOrder;
        waiting.insert("billingMode", "client-bill");
        QTest::newRow("still waiting to be added") << waiting << QStringList() << false;
        // With an open booking of gB in r1 as well, the room no longer tells whose order it is, so
        // it goes on neither guest's bill by guesswork.
        QTest::newRow("room shared by two guests") << roomOrder << QStringList{"r1:gB"} << false;
        QJsonObject paid = roomOrder;
        paid.insert("status", "Payé");
        QTest::newRow("paid") << paid << QStringList() << false;
        // The link leads to the booking "old", which billableOrders() adds for gA as already paid.
        // An order can still be owed after its stay was settled.
        QTest::newRow("linked to a paid booking of the guest")
            << QJsonObject{{"id", "o"}, {"linkedBookingId", "old"}, {"status", "Ajouté facture"}}
            << QStringList() << true;
        QTest::newRow("another guest's")
            << QJsonObject{{"id", "o"}, {"guestId", "gB"}, {"status", "Ajouté facture"}} << QStringList()
            << false;
        // With no guest, room or linked booking, nothing ties the order to gA, even though its
        // status says it was put on a bill.
        QTest::newRow("nobody's") << QJsonObject{{"id", "o"}, {"status", "Ajouté facture"}} << QStringList()
                                  << false;
    }
    void billableOrders() {
        QFETCH(QJsonObject, order);
        QFETCH(QStringList, extraBookings);
        QFETCH(bool, onBill);
        RecordSet records = hotel();
        QJsonArray bookings = records.list(CollectionId::Bookings).toArray();
        // Placed in r2 and paid, so it gives the linked order its guest without adding an open
        // booking to r1.
        bookings.append(booking("old", "r2", "gA", 1, "Payé"));
        // Splits "r1:gB" into room and guest. Each extra booking gets the same id, x, so a row
        // that needs several would need distinct ids.
        for (const QString &extra : extraBookings)
            bookings.append(booking("x", extra.section(':', 0, 0), extra.section(':', 1, 1), 1));
        records.set(CollectionId::Bookings, bookings);
        records.set(CollectionId::Orders, {order});
        QCOMPARE(billableOrdersOfGuest(records, "gA").size(), onBill ? 1 : 0);
    }

    // A room chosen: its first open booking's guest is billed for all their stays, with the room.
    void selectionByRoom() {
        RecordSet records = hotel();
        // Each booking tests one step: b0 comes first in r1 but is paid and must be skipped, b1
        // gives the guest, b2 is that guest's stay in another room, and b3 is cancelled.
        records.set(CollectionId::Bookings,
                    {booking("b0", "r1", "gA", 1, "Payé"), booking("b1", "r1", "gA", 100),
                     booking("b2", "r2", "gA", 200), booking("b3", "r2", "gB", 1, "Annulé")});
        const ClientBill byRoom = clientBill(records, {}, "r1");
        QCOMPARE(byRoom.guestId, QString("gA"));
        QCOMPARE(byRoom.roomNumber, QString("101"));
        QCOMPARE(byRoom.lines.size(), 3); // two stays and the order
        SequentialIdSource ids;
        QCOMPARE(clientBillDocument(records, byRoom, ids).value("roomNumber").toString(), QString("101"));
        // Only a cancelled booking is left in r2, so there is no guest to bill; the result is an
        // empty bill, not an error.
        records.set(CollectionId::Bookings, {booking("b3", "r2", "gB", 1, "Annulé")});
        const ClientBill empty = clientBill(records, {}, "r2");
        QVERIFY(empty.guestId.isEmpty());
        QVERIFY(empty.lines.isEmpty());
    }

    // Records restored from an old backup: a deleted room, a missing price or table number.
    void missingValues() {
        RecordSet records = hotel();
        records.set(CollectionId::Bookings, {booking("b1", "gone", "gA", 100)});
        // The first order has neither table nor price, the second a deleted room and a price that
        // is text. Both must still appear on the bill, each counting as 0.
        records.set(CollectionId::Orders,
                    {QJsonObject{{"id", "o1"}, {"guestId", "gA"}, {"status", "Ajouté facture"}},
                     QJsonObject{{"id", "o2"},
                                 {"guestId", "gA"},
                                 {"roomId", "gone"},
                                 {"status", "Ajouté facture"},
                                 {"totalPrice", "n/a"}}});
        const ClientBill bill = clientBill(records, "gA", {});
        QCOMPARE(bill.lines.at(0).description, QString("Chambre ? — 01/05/2024 au 04/05/2024"));
        QCOMPARE(bill.lines.at(1).description, QString("Table - — restauration — 0 article(s)"));
        QCOMPARE(bill.lines.at(2).description, QString("Chambre ? — restauration — 0 article(s)"));
        // Only the stay has a usable price, so the subtotal is 100 and the total 100 × 1.2 = 120.
        QCOMPARE(bill.subtotal, 100.0);
        QCOMPARE(bill.total, 120.0);
    }

    // Lines already cashed in get no entry and do not count: the last line entered in this
    // settlement takes what is left of the lines entered now, never of the whole bill. The ledger
    // then holds exactly the bill's total (216000 + 30000 = 246000).
    void remainderOverTheLinesEnteredNow_data() {
        QTest::addColumn<QString>("alreadyEntered"); // the line cashed in before, if any
        QTest::addColumn<double>("stay");
        QTest::addColumn<double>("meal");
        QTest::newRow("none before") << QString() << 216000.0 << 30000.0;
        // The order is then the only line entered, so its remainder is worked out on 25000 alone:
        // 30000, not the bill's 246000.
        QTest::newRow("stay entered before") << "b1" << 216000.0 << 30000.0;
        // Here the line that would have taken the remainder is skipped, and the stay becomes the
        // last one entered.
        QTest::newRow("order entered before (the last line)") << "o1" << 216000.0 << 30000.0;
    }
    void remainderOverTheLinesEnteredNow() {
        QFETCH(QString, alreadyEntered);
        RecordSet records = hotel();
        if (!alreadyEntered.isEmpty()) {
            // The earlier entry has the amount that line is worth with tax, so the ledger can
            // still add up to the bill's total.
            const double amount = alreadyEntered == "b1" ? 216000.0 : 30000.0;
            records.set(CollectionId::Transactions, {QJsonObject{{"id", "earlier"},
                                                                 {"type", "revenue"},
                                                                 {"referenceId", alreadyEntered},
                                                                 {"amount", amount}}});
        }
        const ClientBill bill = clientBill(records, "gA", {});
        // The earlier entry does not take its line off the bill: the booking and the order are not
        // marked paid yet, so both still count.
        QCOMPARE(bill.total, 246000.0);
        SequentialIdSource ids;
        const Decision settled = settleClientBill(records, bill, testClock, ids);
        QVERIFY(records.apply(settled.change));
        QTEST(transactionFor(records, "b1").value("amount").toDouble(), "stay");
        QTEST(transactionFor(records, "o1").value("amount").toDouble(), "meal");
        double ledger = 0;
        for (const QJsonValue &value : records.list(CollectionId::Transactions))
            ledger += value.toObject().value("amount").toDouble();
        QCOMPARE(ledger, bill.total);
        // One entry for each line, whichever was there before: nothing was entered twice.
        QCOMPARE(records.list(CollectionId::Transactions).size(), 2);
    }

    // Rounding left over lines entered now: three stays of 33333.33 at 20 %, the first entered
    // earlier; the two others are 79999.99 together, the last taking 39999.99.
    void remainderRoundsOverTheLinesEnteredNow() {
        RecordSet records = hotel();
        records.set(CollectionId::Bookings,
                    {booking("b1", "r1", "gA", 33333.33), booking("b2", "r2", "gA", 33333.33),
                     booking("b3", "r2", "gA", 33333.33)});
        records.set(CollectionId::Orders, {});
        // The entry holds 40000, the rounded amount of one stay with tax (33333.33 × 1.2 =
        // 39999.996).
        records.set(CollectionId::Transactions,
                    {QJsonObject{{"id", "earlier"}, {"referenceId", "b1"}, {"amount", 40000}}});
        SequentialIdSource ids;
        records.apply(settleClientBill(records, clientBill(records, "gA", {}), testClock, ids).change);
        QCOMPARE(transactionFor(records, "b1").value("amount").toDouble(), 40000.0);
        QCOMPARE(transactionFor(records, "b2").value("amount").toDouble(), 40000.0);
        QCOMPARE(transactionFor(records, "b3").value("amount").toDouble(), 39999.99);
    }

    // One settlement, one moment: every entry and every `paidAt` it writes, from a clock that
    // moves between readings.
    void settlementIsOneInstant() {
        RecordSet records = hotel();
        records.set(
            CollectionId::Orders,
            {QJsonObject{{"id", "o1"}, {"guestId", "gA"}, {"status", "Ajouté facture"}, {"totalPrice", 1}},
             QJsonObject{{"id", "o2"}, {"guestId", "gA"}, {"status", "Ajouté facture"}, {"totalPrice", 2}}});
        // The first reading returns the start time itself and the next is one millisecond later,
        // so a second reading would show in the last digits of a written time.
        const MovingClock clock(QDateTime(QDate(2024, 5, 2), QTime(12, 0), Qt::UTC));
        SequentialIdSource ids;
        const ClientBill bill = clientBill(records, "gA", {});
        QCOMPARE(bill.lines.size(), 3);
        QVERIFY(records.apply(settleClientBill(records, bill, clock, ids).change));
        QStringList moments = column(records.list(CollectionId::Transactions), "date");
        moments << column(records.list(CollectionId::Orders), "paidAt");
        // Three ledger entries, for the stay and two orders, and two paidAt values. The count
        // comes before duplicates are removed, so a missing time cannot go unnoticed.
        QCOMPARE(moments.size(), 5);
        moments.removeDuplicates();
        QCOMPARE(moments, QStringList{"2024-05-02T12:00:00.000Z"});
        // Also catches a second reading whose value is not written anywhere.
        QCOMPARE(clock.readings(), 1);
    }

    // A line already cashed in gets no second entry.
    void existingTransactionKept() {
        RecordSet records = hotel();
        // The amount 5 is deliberately far from the 30000 the order is worth, so an overwritten
        // entry would show.
        records.set(CollectionId::Transactions,
                    {QJsonObject{{"id", "t"}, {"referenceId", "o1"}, {"amount", 5}}});
        SequentialIdSource ids;
        records.apply(settleClientBill(records, clientBill(records, "gA", {}), testClock, ids).change);
        // The entry that was there and the new one for the stay.
        QCOMPARE(records.list(CollectionId::Transactions).size(), 2);
        QCOMPARE(transactionFor(records, "o1").value("amount").toDouble(), 5.0);
    }

    // At a departure the bill is the stay leaving and its orders: the guest's booking for next
    // month, and an order put on it, wait. Settling keeps the guest in the room until the
    // departure is recorded.
    void departureBillIsThisStay() {
        RecordSet records = hotel();
        QJsonObject later = booking("b2", "r2", "gA", 300000);
        later.insert("startDate", "2024-06-01");
        later.insert("endDate", "2024-06-04");
        // The stay that is leaving is En cours, the later one keeps the default Confirmé. Both
        // belong to gA, so the guest alone cannot tell them apart.
        records.set(CollectionId::Bookings, {booking("b1", "r1", "gA", 180000, "En cours"), later});
        RecordList orders = records.list(CollectionId::Orders);
        // A copy of the first order with a new id and a link: it still names gA and costs 25000,
        // so the linked booking alone decides which stay it goes with.
        QJsonObject forLater = orders.at(0).toObject();
        forLater.insert("id", "o2");
        forLater.insert("linkedBookingId", "b2");
        QJsonObject forThis = orders.at(0).toObject();
        forThis.insert("id", "o3");
        forThis.insert("linkedBookingId", "b1");
        orders.append(forLater);
        orders.append(forThis);
        records.set(CollectionId::Orders, orders);

        const ClientBill bill = stayBill(records, "b1");
        QStringList lines;
        for (const BillLine &line : bill.lines)
            lines << line.id;
        // Order o1 has no link and goes with the stay that is leaving; o2 is linked to next
        // month's booking and is left out.
        QCOMPARE(lines, QStringList({"booking-b1", "order-o1", "order-o3"}));
        // One stay and two orders: 180000 + 2 × 25000 = 230000, and with 20 % tax 276000.
        QCOMPARE(bill.total, 276000.0);
        // The guest's full bill, by contrast, has both stays and all three orders.
        QCOMPARE(clientBill(records, "gA", {}).lines.size(), 5);

        SequentialIdSource ids;
        QVERIFY(records.apply(settleClientBill(records, bill, testClock, ids).change));
        const QJsonObject settled = records.list(CollectionId::Bookings).at(0).toObject();
        QCOMPARE(settled.value("status").toString(), QString("Payé"));
        // Payment and departure are separate steps: the status is now Payé, yet the guest must
        // still count as in the room.
        QVERIFY(isInRoom(settled));
        QCOMPARE(records.list(CollectionId::Bookings).at(1).toObject().value("status").toString(),
                 QString("Confirmé"));
        // The same stay billed again has nothing left, since its booking and its two orders are
        // now paid.
        QCOMPARE(stayBill(records, "b1").lines.size(), 0);
        QCOMPARE(clientBill(records, "gA", {}).lines.size(), 2); // next month's stay and its order
    }
};

QTEST_GUILESS_MAIN(TestBilling)
#include "tst_billing.moc"
