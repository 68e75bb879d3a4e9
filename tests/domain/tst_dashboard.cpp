/*
 * Checks the sales figures, activity feed and weekly revenue bars that the dashboard derives from
 * stored records. The tests that need records build a RecordSet of JSON rows in memory, pass it to
 * the domain functions and compare the results, so no test relies on what another left behind. A
 * slot whose name ends in _data fills a table, and the slot with the same name without that ending
 * runs once per row. Many expectations are finished French texts, so a change in wording or number
 * format shows up here too.
 */
#include "domain/Dashboard.h"
#include "domain/Formatting.h"
#include "domain/Records.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace orvalia::domain;

namespace {

// Each booking is worth 1000 and points to room r1 and guest g1, so revenue expectations below
// count in steps of 1000, and a test that wants names in the feed must store r1 and g1.
QJsonObject booking(int n, const QString &createdAt, const QString &status = "Confirmé") {
    return {{"id", QString("b%1").arg(n)}, {"roomId", "r1"},   {"guestId", "g1"},
            {"totalPrice", 1000},          {"status", status}, {"createdAt", createdAt}};
}

} // namespace

class TestDashboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyStore() {
        const RecordSet records;
        // With no rooms at all the occupancy still has to read "0,0 %", so the share cannot simply
        // be divided by the number of rooms.
        const DashboardFigures figures = dashboardFigures(records);
        QCOMPARE(formatMoney(figures.revenue), QString("0 Ar"));
        QCOMPARE(figures.occupancyText(), QString("0,0 %"));
        QCOMPARE(figures.guests, 0);
        QCOMPARE(figures.orders, 0);
        QVERIFY(activityFeed(records).isEmpty());
    }

    void occupancy_data() {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("text");
        // Two occupied rooms out of three give 66.67, shown with one decimal as "66,7 %". A room
        // being cleaned counts as a room but not as occupied.
        QTest::newRow("two of three") << QStringList{"Occupé", "Occupé", "Disponible"} << "66,7 %";
        QTest::newRow("none") << QStringList{"Ménage"} << "0,0 %";
        QTest::newRow("all") << QStringList{"Occupé"} << "100,0 %";
    }
    void occupancy() {
        QFETCH(QStringList, statuses);
        QFETCH(QString, text);
        QJsonArray rooms;
        // The id takes the array size before the append, so two rooms with the same status stay
        // distinct: "Occupé0", then "Occupé1".
        for (const QString &status : statuses)
            rooms.append(
                QJsonObject{{"id", QString(status + QString::number(rooms.size()))}, {"status", status}});
        QCOMPARE(dashboardFigures(RecordSet{{CollectionId::Rooms, rooms}}).occupancyText(), text);
    }

    // Every booking not cancelled and every order counts; an unreadable total is passed over.
    void revenueAndFeed() {
        QJsonArray bookings;
        // Days run from 1 to 7 May, and only the booking of 1 May (i = 0) is cancelled.
        for (int i = 0; i < 7; ++i)
            bookings.append(
                booking(i, QString("2024-05-0%1T08:00:00.000Z").arg(i + 1), i == 0 ? "Annulé" : "Confirmé"));
        const RecordSet records{
            {CollectionId::Rooms, {QJsonObject{{"id", "r1"}, {"number", "101"}}}},
            {CollectionId::Guests, {QJsonObject{{"id", "g1"}, {"name", "Rasoa"}}}},
            {CollectionId::Bookings, bookings},
            {CollectionId::Orders,
             {QJsonObject{{"id", "o1"},
                          {"tableNumber", "3"},
                          {"totalPrice", 500},
                          {"createdAt", "2024-05-01T09:00:00.000Z"}},
              QJsonObject{{"id", "o2"},
                          {"tableNumber", "4"},
                          {"totalPrice", "?"},
                          {"createdAt", "2024-05-02T09:00:00.000Z"}}}},
        };
        const DashboardFigures figures = dashboardFigures(records);
        // Six bookings that count give 6000 and order o1 adds 500. Order o2, whose total is "?",
        // adds nothing here but is still among the two orders counted below.
        QCOMPARE(figures.revenue, 6500.0);
        QCOMPARE(figures.guests, 1);
        QCOMPARE(figures.orders, 2);
        const QList<ActivityEntry> feed = activityFeed(records);
        // Both orders take the last two places, which leaves five for the seven bookings. Merging
        // everything by date and cutting at seven would fail: the booking of 2 May at 08:00 is
        // later than the order of 1 May and would push it out.
        QCOMPARE(feed.size(), 7);
        QCOMPARE(feed.at(0).title, QString("Réservation CH 101"));
        QCOMPARE(feed.at(0).detail, QString("Client: Rasoa"));
        QCOMPARE(feed.at(5).title, QString("Commande Table 4"));
        QCOMPARE(feed.at(5).detail, QString("0 Ar"));
        QCOMPARE(feed.at(6).detail, QString("500 Ar"));
    }

    // What a booking counts in the sales by its status: nothing once cancelled.
    void revenueByBookingStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("revenue");
        // The stored order always brings 500, so a booking that counts gives 1000 + 500 = 1500 and
        // a cancelled one leaves 500.
        QTest::newRow("confirmed") << "Confirmé" << 1500.0;
        QTest::newRow("staying") << "En cours" << 1500.0;
        QTest::newRow("paid") << "Payé" << 1500.0;
        QTest::newRow("finished") << "Terminé" << 1500.0;
        QTest::newRow("cancelled") << "Annulé" << 500.0;
    }
    void revenueByBookingStatus() {
        QFETCH(QString, status);
        QFETCH(double, revenue);
        const RecordSet records{
            {CollectionId::Bookings, {booking(1, "2024-05-01T08:00:00.000Z", status)}},
            {CollectionId::Orders, {QJsonObject{{"id", "o1"}, {"tableNumber", "3"}, {"totalPrice", 500}}}}};
        QCOMPARE(dashboardFigures(records).revenue, revenue);
    }

    // The feed names where an order was taken: its table, or the room it was served in.
    void feedNamesTheOrdersPlace_data() {
        QTest::addColumn<QJsonObject>("place");
        QTest::addColumn<QString>("title");
        QTest::newRow("a table") << QJsonObject{{"tableNumber", "4"}} << "Commande Table 4";
        QTest::newRow("a room") << QJsonObject{{"roomId", "r1"}} << "Commande Chambre 101";
        // Only r1 is stored, so r9 finds no room. The title keeps the word "Chambre" and puts "?"
        // for the number instead of falling back to a table.
        QTest::newRow("a room since deleted") << QJsonObject{{"roomId", "r9"}} << "Commande Chambre ?";
        QTest::newRow("nowhere") << QJsonObject{} << "Commande Table ?";
    }
    void feedNamesTheOrdersPlace() {
        QFETCH(QJsonObject, place);
        QFETCH(QString, title);
        QJsonObject order = place;
        order.insert("id", "o1");
        order.insert("totalPrice", 500);
        const RecordSet records{{CollectionId::Rooms, {QJsonObject{{"id", "r1"}, {"number", "101"}}}},
                                {CollectionId::Orders, {order}}};
        const QList<ActivityEntry> feed = activityFeed(records);
        QCOMPARE(feed.size(), 1);
        QCOMPARE(feed.first().title, title);
    }

    // The weekly overview: this week's revenue in the ledger, Monday to Sunday, tax included.
    void weeklyRevenue_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QList<double>>("values");
        // Monday is 120000 + 30000.5 = 150000.5, and Friday's 2500 comes from the amount stored as
        // text. The same list is expected for the Wednesday, the Monday and the Sunday, since each
        // lies in the week of 6 to 12 May.
        const QList<double> week{150000.5, 50000, 0, 0, 2500, 0, 300000};
        QTest::newRow("on a Wednesday") << QDate(2024, 5, 8) << week;
        QTest::newRow("on the Monday") << QDate(2024, 5, 6) << week;
        QTest::newRow("on the Sunday") << QDate(2024, 5, 12) << week;
        QTest::newRow("the next week") << QDate(2024, 5, 13) << QList<double>{9, 0, 0, 0, 0, 0, 0};
    }
    void weeklyRevenue() {
        QFETCH(QDate, today);
        QFETCH(QList<double>, values);
        // Moments written as the program writes them: local times stored in UTC.
        const auto at = [](int day, int hour, int minute = 0) {
            // The QDateTime is in local time, so the UTC text may carry another day. Three hours
            // ahead of UTC, midnight on 13 May is written as 21:00 on 12 May and must still count
            // for the 13th.
            return isoMoment(QDateTime(QDate(2024, 5, day), QTime(hour, minute)));
        };
        const auto entry = [](const QString &date, const QString &type, const QJsonValue &amount) {
            return QJsonObject{
                {"id", QString(date + type)}, {"date", date}, {"type", type}, {"amount", amount}};
        };
        // The entries at 23:59 on the 5th and 12th and at 00:00 on the 13th pin the edges of the
        // week. The date "hier" cannot be read as a day, so its 1000 appears in no bar.
        const RecordSet records{
            {CollectionId::Transactions,
             {entry(at(5, 23, 59), "revenue", 7), // the Sunday before
              entry(at(6, 9), "revenue", 120000), entry(at(6, 15), "revenue", 30000.5),
              entry("2024-05-07", "revenue", 50000), // a manual entry: its day alone
              entry(at(7, 10), "expense", 99999),    // spending is not revenue
              entry(at(10, 18), "revenue", "2500"),  // an amount stored as text
              entry(at(12, 23, 59), "revenue", 300000), entry(at(13, 0), "revenue", 9), // the next Monday
              entry("hier", "revenue", 1000)}},
            // A paid booking without its transaction is not in this week's takings.
            {CollectionId::Bookings,
             {QJsonObject{{"id", "b"}, {"status", "Payé"}, {"totalPrice", 5000}, {"createdAt", at(8, 9)}}}},
        };
        // The full name is needed because this slot is also called weeklyRevenue and hides the
        // domain function.
        const QList<WeeklyBar> week = orvalia::domain::weeklyRevenue(records, today);
        QCOMPARE(week.size(), 7);
        QList<double> amounts;
        QStringList days;
        for (const WeeklyBar &bar : week) {
            amounts << bar.value;
            days << bar.day + bar.date.toString(" dd");
        }
        QCOMPARE(amounts, values);
        // dayOfWeek runs from 1 for Monday to 7 for Sunday. For Wednesday 8 May this adds 1 - 3 =
        // -2 days and gives 6 May.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        QCOMPARE(
            days,
            (QStringList{"Lun " + monday.toString("dd"), "Mar " + monday.addDays(1).toString("dd"),
                         "Mer " + monday.addDays(2).toString("dd"), "Jeu " + monday.addDays(3).toString("dd"),
                         "Ven " + monday.addDays(4).toString("dd"), "Sam " + monday.addDays(5).toString("dd"),
                         "Dim " + monday.addDays(6).toString("dd")}));
    }

    // Bars are scaled to the week's best day; a small day stays visible, an empty one has no bar.
    void barHeights_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("highest");
        QTest::addColumn<double>("share");
        QTest::newRow("the best day") << 300000.0 << 300000.0 << 1.0;
        QTest::newRow("half of it") << 150000.0 << 300000.0 << 0.5;
        // 2500 / 300000 is about 0.008, so the share is raised to the minimum of 0.02.
        QTest::newRow("a small day") << 2500.0 << 300000.0 << 0.02;
        QTest::newRow("nothing") << 0.0 << 300000.0 << 0.0;
        // A best day of zero must give 0 and not the result of dividing zero by zero.
        QTest::newRow("an empty week") << 0.0 << 0.0 << 0.0;
    }
    void barHeights() {
        QFETCH(double, value);
        QFETCH(double, highest);
        QTEST(weeklyBarShare(value, highest), "share");
    }

    void highestOfTheWeek() {
        // A week without bars has a highest value of 0, the same value the "an empty week" row
        // above passes on.
        QCOMPARE(weeklyHighest({}), 0.0);
        QCOMPARE(weeklyHighest({{"Lun", {}, 10}, {"Mar", {}, 30.5}, {"Mer", {}, 0}}), 30.5);
    }
};

QTEST_GUILESS_MAIN(TestDashboard)
#include "tst_dashboard.moc"
