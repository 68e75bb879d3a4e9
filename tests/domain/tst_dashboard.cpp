#include "domain/Dashboard.h"
#include "domain/Formatting.h"
#include "domain/Records.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace orvalia::domain;

namespace {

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
        const DashboardFigures figures = dashboardFigures(records);
        QCOMPARE(formatMoney(figures.revenue), QString("0 Ar"));
        QCOMPARE(figures.occupancyText(), QString("0.0%"));
        QCOMPARE(figures.guests, 0);
        QCOMPARE(figures.orders, 0);
        QVERIFY(activityFeed(records).isEmpty());
    }

    void occupancy_data() {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("text");
        QTest::newRow("two of three") << QStringList{"Occupé", "Occupé", "Disponible"} << "66.7%";
        QTest::newRow("none") << QStringList{"Ménage"} << "0.0%";
        QTest::newRow("all") << QStringList{"Occupé"} << "100.0%";
    }
    void occupancy() {
        QFETCH(QStringList, statuses);
        QFETCH(QString, text);
        QJsonArray rooms;
        for (const QString &status : statuses)
            rooms.append(
                QJsonObject{{"id", QString(status + QString::number(rooms.size()))}, {"status", status}});
        QCOMPARE(dashboardFigures(RecordSet{{CollectionId::Rooms, rooms}}).occupancyText(), text);
    }

    // Every booking and order counts, cancelled or not; an unreadable total is passed over.
    void revenueAndFeed() {
        QJsonArray bookings;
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
        QCOMPARE(figures.revenue, 7500.0);
        QCOMPARE(figures.guests, 1);
        QCOMPARE(figures.orders, 2);
        const QList<ActivityEntry> feed = activityFeed(records);
        QCOMPARE(feed.size(), 7);
        QCOMPARE(feed.at(0).title, QString("Réservation CH 101"));
        QCOMPARE(feed.at(0).detail, QString("Client: Rasoa"));
        QCOMPARE(feed.at(5).title, QString("Commande Table 4"));
        QCOMPARE(feed.at(5).detail, QString("0 Ar"));
        QCOMPARE(feed.at(6).detail, QString("500 Ar"));
    }

    void barHeights_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("share");
        QTest::newRow("400000") << 400000.0 << 0.4;
        QTest::newRow("900000") << 900000.0 << 0.9;
        QTest::newRow("floor") << 10000.0 << 0.08;
    }
    void barHeights() {
        QFETCH(double, value);
        QFETCH(double, share);
        QCOMPARE(weeklyBarShare(value), share);
        QCOMPARE(weeklyOverviewSeries().size(), 7);
        QCOMPARE(weeklyOverviewSeries().first().day, QString("Lun"));
    }
};

QTEST_GUILESS_MAIN(TestDashboard)
#include "tst_dashboard.moc"
