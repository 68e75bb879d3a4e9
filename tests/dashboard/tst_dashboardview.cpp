/*
 * Shows a dashboard built on three rooms, then changes the store step by step and checks that the
 * same open view updates its labels, feed and weekly chart. The steps share one fixture and build
 * on each other: the order stays in place while a booking is added and removed, and the ledger
 * entries come last. Bar heights are compared with the best day's height measured before the final
 * receipt, so that measurement has to stay ahead of it.
 */
#include "dashboard/DashboardView.h"
#include "domain/Formatting.h"
#include "support/AppFixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::dashboard;
using namespace orvalia::test;

class TestDashboardView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void figuresChartAndFeed() {
        AppFixture fixture;
        fixture.set(CollectionId::Rooms, {QJsonObject{{"id", "r1"}, {"number", "101"}, {"status", "Occupé"}},
                                          QJsonObject{{"id", "r2"}, {"number", "102"}, {"status", "Occupé"}},
                                          QJsonObject{{"id", "r3"}, {"number", "103"}}});
        fixture.set(CollectionId::Bookings, {});
        DashboardView view(*fixture.services, fixture.host.get());
        view.resize(1080, 700);
        // Showing the view is needed for the isVisible() check further down, since a child of a
        // hidden window never counts as visible.
        view.show();
        QCOMPARE(view.revenueLabel()->text(), QString("0 Ar"));
        QCOMPARE(view.occupancyLabel()->text(), QString("66,7 %"));
        // The bar counts in tenths of a percent: 2 occupied rooms of 3 give 66.7 %, hence 667.
        // Room r3 has no status and still counts in the total.
        QCOMPARE(view.occupancyBar()->value(), 667);
        QCOMPARE(view.ordersLabel()->text(), QString("0"));
        QCOMPARE(view.feedTexts(), QStringList{"Aucun flux récent."});

        // The view follows the records.
        fixture.set(CollectionId::Orders, {QJsonObject{{"id", "o1"},
                                                       {"tableNumber", "3"},
                                                       {"totalPrice", 57500},
                                                       {"createdAt", "2024-05-02T08:00:00.000Z"}}});
        QCOMPARE(view.ordersLabel()->text(), QString("1"));
        QCOMPARE(view.revenueLabel()->text(), QString("57.500 Ar"));
        QCOMPARE(view.feedTexts(), (QStringList{"Commande Table 3", "57.500 Ar"}));

        // A cancelled booking sold nothing; each figure says what it counts.
        fixture.set(CollectionId::Bookings, {QJsonObject{{"id", "b1"},
                                                         {"roomId", "r1"},
                                                         {"status", "Annulé"},
                                                         {"totalPrice", 90000},
                                                         {"createdAt", "2024-05-01T08:00:00.000Z"}}});
        // Counting the cancelled booking would give 147.500 Ar here.
        QCOMPARE(view.revenueLabel()->text(), QString("57.500 Ar"));
        QCOMPARE(view.revenueCaption()->text(),
                 QString("Ventes : réservations non annulées et commandes, hors taxes"));
        bool chartCaptionShown = false;
        for (const QLabel *label : view.findChildren<QLabel *>())
            chartCaptionShown =
                chartCaptionShown ||
                (label->text() == "Encaissements du grand livre, taxes comprises" && label->isVisible());
        QVERIFY(chartCaptionShown);
        fixture.set(CollectionId::Bookings, {});

        // The week of Thursday 2 May 2024, Monday to Sunday: the ledger's revenue of each day.
        const auto at = [](int month, int day, int hour) {
            // Built in local time, so each entry falls on the intended day whatever the machine's
            // time zone.
            return isoMoment(QDateTime(QDate(2024, month, day), QTime(hour, 0)));
        };
        const auto entry = [](const QString &id, const QString &date, const QString &type, double amount) {
            return QJsonObject{{"id", id}, {"date", date}, {"type", type}, {"amount", amount}};
        };
        fixture.set(
            CollectionId::Transactions,
            {entry("t0", at(4, 28, 20), "revenue", 999), // the Sunday before
             entry("t1", at(4, 29, 9), "revenue", 100000), entry("t2", at(5, 2, 9), "revenue", 150000),
             entry("t3", "2024-05-02", "revenue", 250000), entry("t4", at(5, 3, 9), "expense", 700000),
             entry("t5", at(5, 4, 9), "revenue", 200000)});
        WeeklyChart *chart = view.chart();
        QList<double> week;
        for (const WeeklyBar &bar : chart->week())
            week << bar.value;
        // Thursday adds t2 and the date-only t3: 150000 + 250000 = 400000. The earlier Sunday's
        // 999 and Friday's expense of 700000 leave no trace.
        QCOMPARE(week, (QList<double>{100000, 0, 0, 400000, 0, 200000, 0}));
        QVERIFY(chart->width() >= 520);
        QCOMPARE(chart->height(), 300);
        // Scaled to the best day: Thursday fills the plot, Saturday half of it, a day without none.
        const int full = chart->barRect(3).height();
        QCOMPARE(full, 300 - 26 - 24);
        // 200000 of 400000 gives 125 of the 250 pixels, so the comparison can be exact.
        QCOMPARE(chart->barRect(5).height() * 2, full);
        // Monday's quarter would be 62.5 pixels; rounded to 62 or 63 and multiplied by 4 it misses
        // 250 by 2, hence the tolerance.
        QVERIFY(qAbs(chart->barRect(0).height() * 4 - full) <= 4);
        QCOMPARE(chart->barRect(1).height(), 0);
        // Hit testing has to be the inverse of barRect(): the centre of bar 5 leads back to index
        // 5.
        QCOMPARE(chart->barAt(chart->barRect(5).center()), 5);
        QCOMPARE(chart->barText(3), QString("Jeu 02/05 : 400.000 Ar"));

        // A new receipt of the day shows at once, and the scale follows.
        fixture.collections->apply(
            Change().insert(CollectionId::Transactions, entry("t6", at(5, 2, 11), "revenue", 400000)));
        QCOMPARE(chart->week().at(3).value, 800000.0);
        // Thursday is now 800000, so Saturday's unchanged 200000 drops from half of the plot to a
        // quarter.
        QVERIFY(qAbs(chart->barRect(5).height() * 4 - full) <= 4);
    }
};

QTEST_MAIN(TestDashboardView)
#include "tst_dashboardview.moc"
