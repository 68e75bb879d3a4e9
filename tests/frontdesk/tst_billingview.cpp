#include "domain/frontdesk/Invoice.h"
#include "frontdesk/BillingView.h"
#include "support/AppFixture.h"
#include "widgets/Button.h"
#include "widgets/RecordTable.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::frontdesk;
using namespace orvalia::test;

namespace {

struct PrintedInvoice {
    QString kind;
    QJsonObject document;
    QString pageFormat;
};

void furnish(AppFixture &fixture) {
    fixture.set(CollectionId::Rooms,
                {QJsonObject{{"id", "r1"}, {"number", "101"}}, QJsonObject{{"id", "r2"}, {"number", "202"}}});
    fixture.set(CollectionId::Guests,
                {QJsonObject{{"id", "gA"}, {"name", "Rasoa"}, {"phone", "034 11"}},
                 QJsonObject{{"id", "gB"}, {"name", "Rabe"}, {"email", "rabe@example.mg"}}});
    fixture.set(CollectionId::Bookings, {QJsonObject{{"id", "b1"},
                                                     {"roomId", "r1"},
                                                     {"guestId", "gA"},
                                                     {"status", "Confirmé"},
                                                     {"startDate", "2024-05-01"},
                                                     {"endDate", "2024-05-04"},
                                                     {"totalPrice", 180000}}});
    fixture.set(CollectionId::Orders,
                {QJsonObject{{"id", "o1"},
                             {"roomId", "r1"},
                             {"guestId", "gA"},
                             {"billingMode", "client-bill"},
                             {"status", "Ajouté facture"},
                             {"totalPrice", 25000},
                             {"items", QJsonArray{QJsonObject{{"name", "Zébu"}, {"quantity", 1}}}}}});
}

} // namespace

class TestBillingView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A room chosen, the bill printed on a roll, then settled with its A4 invoice.
    void fromSelectionToSettlement() {
        AppFixture fixture;
        furnish(fixture);
        QList<PrintedInvoice> printed;
        fixture.services->printInvoice = [&](const QString &kind, const QJsonObject &document,
                                             const QString &format) {
            printed.append({kind, document, format});
        };
        BillingView view(*fixture.services, fixture.host.get());
        view.resize(1200, 800);
        view.show();
        QCOMPARE(view.heading()->text(), QString("Aucune sélection"));
        QCOMPARE(view.shownGuest()->text(), QString("Aucun client sélectionné"));
        QVERIFY(!view.settleButton()->isEnabled());
        QCOMPARE(view.guestChoice()->itemText(1), QString("Rasoa — 034 11"));
        QCOMPARE(view.guestChoice()->itemText(2), QString("Rabe — "));

        QCOMPARE(view.roomButtons().size(), 2);
        QCOMPARE(view.roomButtons().at(0)->text(), QString("CH 101\nRasoa"));
        QCOMPARE(view.roomButtons().at(1)->text(), QString("CH 202\nAucune facture ouverte"));
        view.roomButtons().at(0)->click();
        QCoreApplication::processEvents();
        QVERIFY(view.roomButtons().at(0)->isChecked());
        QCOMPARE(view.heading()->text(), QString("Rasoa"));
        QCOMPARE(view.totalLabel()->text(), QString("246.000 Ar"));
        QCOMPARE(view.taxLabel()->text(), QString("TVA 20% : 41.000 Ar"));
        QAbstractItemModelTester tester(view.table()->view()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(view.table()->view()->model()->rowCount(), 5);

        view.print80()->click();
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed.first().kind, QString("client-bill"));
        QCOMPARE(printed.first().pageFormat, QString("thermal80"));
        QCOMPARE(printed.first().document.value("roomNumber").toString(), QString("101"));
        QCOMPARE(fixture.list(CollectionId::Transactions).size(), 0);

        view.settleButton()->click();
        QCoreApplication::processEvents();
        QCOMPARE(printed.size(), 2);
        QCOMPARE(printed.last().pageFormat, QString("a4"));
        QCOMPARE(InvoiceDocument::fromJson(printed.last().document).lines.size(), 2);
        QVERIFY(printed.first().document.value("id") != printed.last().document.value("id"));
        const QJsonArray transactions = fixture.list(CollectionId::Transactions).toArray();
        QCOMPARE(transactions.size(), 2);
        QCOMPARE(transactions.at(0).toObject().value("amount").toDouble(), 216000.0);
        QCOMPARE(transactions.at(1).toObject().value("amount").toDouble(), 30000.0);
        QCOMPARE(view.table()->view()->model()->rowCount(), 0);
        QVERIFY(!view.settleButton()->isEnabled());
        QCOMPARE(view.roomButtons().at(0)->text(), QString("CH 101\nAucune facture ouverte"));
        QCOMPARE(view.heading()->text(), QString("Chambre 101"));
    }

    void guestChosenByName() {
        AppFixture fixture;
        furnish(fixture);
        BillingView view(*fixture.services, fixture.host.get());
        view.show();
        view.chooseGuest("gB");
        QCOMPARE(view.shownGuest()->text(), QString("Rabe"));
        QVERIFY(view.findChildren<QLabel *>().size() > 0);
        QVERIFY(view.bill().lines.isEmpty());
        QVERIFY(!view.printA4()->isEnabled());
        view.roomSearch()->setText("20");
        QCOMPARE(view.roomButtons().size(), 1);
    }
};

QTEST_MAIN(TestBillingView)
#include "tst_billingview.moc"
