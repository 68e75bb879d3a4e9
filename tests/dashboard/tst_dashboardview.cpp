#include "dashboard/DashboardView.h"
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
        view.show();
        QCOMPARE(view.revenueLabel()->text(), QString("0 Ar"));
        QCOMPARE(view.occupancyLabel()->text(), QString("66.7%"));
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

        // Bars: 40 % of the plot for 400000 (Monday), 90 % for 900000 (Saturday).
        WeeklyChart *chart = view.chart();
        QVERIFY(chart->width() >= 520);
        QCOMPARE(chart->height(), 300);
        QCOMPARE(chart->barRect(5).height() * 4, chart->barRect(0).height() * 9);
        QCOMPARE(chart->barAt(chart->barRect(5).center()), 5);
    }
};

QTEST_MAIN(TestDashboardView)
#include "tst_dashboardview.moc"
