/*
 * Drives the billing screen the way a cashier would and checks both what it shows and what it
 * writes to the store. Each test builds its own AppFixture, fills it through furnish, puts a
 * BillingView on top and then clicks buttons or picks a guest. The outcome is read back from three
 * sides: the view's labels and models, the fixture's collections, and the calls that reach the
 * print service and the dialogs. Answers to a confirmation are queued in the fixture before the
 * click that asks for it, because the click runs the whole settlement.
 */
#include "domain/Formatting.h"
#include "domain/frontdesk/Invoice.h"
#include "frontdesk/BillingView.h"
#include "support/AppFixture.h"
#include "widgets/Button.h"
#include "widgets/RecordTable.h"
#include "widgets/SearchableChoice.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::frontdesk;
using namespace orvalia::test;

namespace {

// One call to the print service, kept so that a test can inspect it afterwards. The recording
// lambdas fill it by position, and kind and pageFormat are both strings, so swapping those two
// members would still compile and mix them up.
struct PrintedInvoice {
    // "pro-forma" for a bill printed before settlement, "client-bill" for a settled one.
    QString kind;
    // The JSON exactly as the view handed it over; InvoiceDocument::fromJson can read it back.
    QJsonObject document;
    QString pageFormat;
};

// Gives guest gA an open bill in room r1 and leaves r2 and gB with nothing to pay, so both cases
// can be checked side by side. The stay of 180000 and the order of 25000 make 205000 before tax;
// at 20% that adds 41000, hence the 246000 expected throughout. Changing either price changes the
// totals and transaction amounts in several tests.
void furnish(AppFixture &fixture) {
    fixture.set(CollectionId::Rooms,
                {QJsonObject{{"id", "r1"}, {"number", "101"}}, QJsonObject{{"id", "r2"}, {"number", "202"}}});
    // Rasoa has a telephone and Rabe only an email, which is what separates their two labels in
    // the guest choice.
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
    // The order carries the same room and guest as the booking, so it lands on the same bill as a
    // second line.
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

// QTest runs each private slot as a separate test. A failing QCOMPARE or QVERIFY returns from the
// slot at once, so the later steps of a scenario can rely on the earlier checks having passed.
class TestBillingView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A room chosen, the bill printed on a roll, then settled with its A4 invoice.
    void fromSelectionToSettlement() {
        AppFixture fixture;
        furnish(fixture);
        // The lambda below writes here by reference, so the list is declared before the view and
        // outlives it.
        QList<PrintedInvoice> printed;
        fixture.services->printInvoice = [&](const QString &kind, const QJsonObject &document,
                                             const QString &format) {
            printed.append({kind, document, format});
        };
        // The view lives on the stack yet has a parent. Declared after the fixture, it is
        // destroyed first and leaves its parent's child list; in the other order the host would
        // try to delete a stack object.
        BillingView view(*fixture.services, fixture.host.get());
        view.resize(1200, 800);
        view.show();
        QCOMPARE(view.heading()->text(), QString("Aucune sélection"));
        QCOMPARE(view.shownGuest()->text(), QString("Aucun client sélectionné"));
        QVERIFY(!view.settleButton()->isEnabled());
        // The telephone follows the name when the guest has one; Rabe, with only an email, is
        // listed by name alone.
        QCOMPARE(view.guestChoice()->itemText(1), QString("Rasoa — 034 11"));
        QCOMPARE(view.guestChoice()->itemText(2), QString("Rabe"));

        QCOMPARE(view.roomButtons().size(), 2);
        // The second line of a room's button names the guest whose bill is open, or says that
        // there is none.
        QCOMPARE(view.roomButtons().at(0)->text(), QString("CH 101\nRasoa"));
        QCOMPARE(view.roomButtons().at(1)->text(), QString("CH 202\nAucune facture ouverte"));
        view.roomButtons().at(0)->click();
        // Lets queued updates run before the view is read.
        QCoreApplication::processEvents();
        QVERIFY(view.roomButtons().at(0)->isChecked());
        QCOMPARE(view.heading()->text(), QString("Rasoa"));
        QCOMPARE(view.totalLabel()->text(), QString("246.000 Ar"));
        QCOMPARE(view.taxLabel()->text(), QString("TVA 20% : 41.000 Ar"));
        // The tester stays attached until the end of the slot, so it also checks the model's
        // signals when settlement later empties the table from five rows to none.
        QAbstractItemModelTester tester(view.table()->view()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(view.table()->view()->model()->rowCount(), 5);
        // The reference drawn under a line's description is read with it.
        QCOMPARE(view.table()
                     ->view()
                     ->model()
                     ->index(0, BillLinesModel::DescriptionColumn)
                     .data(Qt::AccessibleTextRole),
                 QVariant("Chambre 101 — 01/05/2024 au 04/05/2024, Réf. b1"));

        view.print80()->click();
        QCOMPARE(printed.size(), 1);
        // Printed before it is settled, the bill is a pro-forma: nothing is issued.
        QCOMPARE(printed.first().kind, QString("pro-forma"));
        QCOMPARE(printed.first().pageFormat, QString("thermal80"));
        QCOMPARE(printed.first().document.value("roomNumber").toString(), QString("101"));
        // Printing must leave the store untouched: no payment and no issued document.
        QCOMPARE(fixture.list(CollectionId::Transactions).size(), 0);
        QCOMPARE(fixture.list(CollectionId::IssuedDocuments).size(), 0);

        // Declined, the settlement writes nothing; the question names the total to collect.
        view.settleButton()->click();
        // No answer has been queued yet, and the dialog then counts as declined.
        QCOMPARE(fixture.dialogs.questions.size(), 1);
        QVERIFY(fixture.dialogs.questions.first().contains("Total à encaisser : 246.000 Ar TTC"));
        QVERIFY(fixture.dialogs.questions.first().contains("TVA 20 % : 41.000 Ar"));
        QCOMPARE(printed.size(), 1);
        QCOMPARE(fixture.list(CollectionId::Transactions).size(), 0);
        QCOMPARE(view.bill().lines.size(), 2);

        // Queued before the click, since the question is asked and answered while the click is
        // being handled.
        fixture.dialogs.confirmAnswers.push_back(true);
        view.settleButton()->click();
        QCoreApplication::processEvents();
        QCOMPARE(printed.size(), 2);
        QCOMPARE(printed.last().kind, QString("client-bill"));
        QCOMPARE(printed.last().pageFormat, QString("a4"));
        QCOMPARE(InvoiceDocument::fromJson(printed.last().document).lines.size(), 2);
        // The settlement issues the one invoice, under the number it prints.
        QCOMPARE(fixture.list(CollectionId::IssuedDocuments).size(), 1);
        const QJsonObject issued = fixture.list(CollectionId::IssuedDocuments).first().toObject();
        QCOMPARE(issued.value("kind").toString(), QString("invoice"));
        // The issued number is the printed document's id in capitals, which ties the stored record
        // to the paper.
        QCOMPARE(issued.value("number").toString(), printed.last().document.value("id").toString().toUpper());
        // The pro-forma must not share its id with the invoice, or two different papers would
        // carry one number.
        QVERIFY(printed.first().document.value("id") != printed.last().document.value("id"));
        const QJsonArray transactions = fixture.list(CollectionId::Transactions).toArray();
        QCOMPARE(transactions.size(), 2);
        // One transaction per bill line, tax included: 180000 × 1.2 = 216000 for the stay and
        // 25000 × 1.2 = 30000 for the order, together the 246000 collected.
        QCOMPARE(transactions.at(0).toObject().value("amount").toDouble(), 216000.0);
        QCOMPARE(transactions.at(1).toObject().value("amount").toDouble(), 30000.0);
        QCOMPARE(view.table()->view()->model()->rowCount(), 0);
        QVERIFY(!view.settleButton()->isEnabled());
        QCOMPARE(view.roomButtons().at(0)->text(), QString("CH 101\nAucune facture ouverte"));
        // The room stays selected after payment, but with no open bill the heading falls back from
        // the guest's name to the room.
        QCOMPARE(view.heading()->text(), QString("Chambre 101"));
    }

    // Another desk adds an order to the bill while the cashier reads the question: what was
    // confirmed is no longer the bill, so nothing is settled; asked again, the whole bill is.
    void billChangedWhileTheQuestionIsOpen() {
        AppFixture fixture;
        furnish(fixture);
        BillingView view(*fixture.services, fixture.host.get());
        view.show();
        view.roomButtons().at(0)->click();
        QCoreApplication::processEvents();
        QCOMPARE(view.totalLabel()->text(), QString("246.000 Ar"));

        // Starts from the stored orders, so the list written below holds both o1 and o2.
        QJsonArray orders = fixture.list(CollectionId::Orders).toArray();
        orders.append(QJsonObject{{"id", "o2"},
                                  {"roomId", "r1"},
                                  {"guestId", "gA"},
                                  {"billingMode", "client-bill"},
                                  {"status", "Ajouté facture"},
                                  {"totalPrice", 5000},
                                  {"items", QJsonArray{QJsonObject{{"name", "Café"}, {"quantity", 2}}}}});
        // Runs while the question is open, after its total was worked out. The hook is left in
        // place for the second attempt, where writing the same list again would not alter the
        // bill.
        fixture.dialogs.whileAsking = [&] { fixture.set(CollectionId::Orders, orders); };
        // One yes for each of the two attempts; the first is given but must not lead to a payment.
        fixture.dialogs.confirmAnswers = {true, true};
        view.settleButton()->click();
        QCoreApplication::processEvents();
        QCOMPARE(fixture.dialogs.alerts, QStringList{billingMessages::changedMeanwhile});
        QCOMPARE(fixture.list(CollectionId::Transactions).size(), 0);
        // The view already shows the new bill: (180000 + 25000 + 5000) × 1.2 = 252000.
        QCOMPARE(view.totalLabel()->text(), QString("252.000 Ar"));

        view.settleButton()->click();
        QCoreApplication::processEvents();
        QVERIFY(fixture.dialogs.questions.last().contains("Total à encaisser : 252.000 Ar TTC"));
        // Three lines are now paid, the stay and two orders, and the alert count below stays at
        // one because nothing changed this time.
        QCOMPARE(fixture.list(CollectionId::Transactions).size(), 3);
        QCOMPARE(fixture.dialogs.alerts.size(), 1);
    }

    // A settled bill prints again identical to the first time: same number, same date, same
    // lines and figures, whatever changed since (the clock, the guest's telephone, the tax rate).
    void settledBillPrintsAgainIdentical() {
        AppFixture fixture;
        furnish(fixture);
        QList<PrintedInvoice> printed;
        fixture.services->printInvoice = [&](const QString &kind, const QJsonObject &document,
                                             const QString &format) {
            printed.append({kind, document, format});
        };
        BillingView view(*fixture.services, fixture.host.get());
        view.show();
        view.chooseGuest("gA");
        // isHidden reads the widget's own flag, so the result does not depend on whether its
        // ancestors are on screen.
        QVERIFY(!view.settledTable()->isHidden());
        QCOMPARE(view.settledBills()->rowCount(), 0);
        fixture.dialogs.confirmAnswers.push_back(true);
        view.settleButton()->click();
        QCOMPARE(printed.size(), 1);
        const QJsonObject first = printed.first().document;

        // The settlement moment is kept on each paid record, with its share of the invoice.
        const QJsonObject booking = fixture.list(CollectionId::Bookings).first().toObject();
        QCOMPARE(booking.value("status").toString(), QString("Payé"));
        // The booking points to the invoice by the id that was printed, so the paid record and the
        // paper can be matched later.
        QCOMPARE(booking.value("settlement").toObject().value("invoiceId"), first.value("id"));
        QCOMPARE(first.value("issuedAt").toString(), isoMoment(QDateTime(QDate(2024, 5, 2), QTime(10, 0))));
        QCOMPARE(booking.value("settlement").toObject().value("issuedAt"), first.value("issuedAt"));
        QCOMPARE(fixture.list(CollectionId::Orders).first().toObject().value("paidAt").toString(),
                 first.value("issuedAt").toString());

        // From here on, everything a reprint could wrongly pick up is altered: the date, the
        // telephone and the tax rate.
        fixture.clock.set(QDateTime(QDate(2024, 6, 20), QTime(16, 30)));
        QJsonObject renamed = fixture.list(CollectionId::Guests).first().toObject();
        renamed.insert("phone", "038 99");
        fixture.collections->apply(Change().replace(CollectionId::Guests, renamed));
        QJsonObject settings = fixture.collections->settings();
        // Recomputed at 10%, the bill would come to 225500, so the 246.000 expected below shows
        // that the stored figures are used.
        settings.insert("taxRate", 10);
        fixture.collections->apply(Change().setSettings(settings));

        view.chooseGuest("gA");
        // Paid lines leave the open bill and come back as a single row among the settled ones.
        QVERIFY(view.bill().lines.isEmpty());
        QCOMPARE(view.settledBills()->rowCount(), 1);
        QCOMPARE(view.settledBills()->index(0, SettledBillsModel::TotalColumn).data().toString(),
                 QString("246.000 Ar"));
        QCOMPARE(view.settledBills()->index(0, SettledBillsModel::NumberColumn).data().toString(),
                 first.value("id").toString().toUpper());
        // Triggers the row's first action, which prints the settled invoice again.
        view.settledTable()->rowActions()->trigger(
            view.settledTable()->view()->model()->index(0, SettledBillsModel::ActionsColumn), 0);
        QCOMPARE(printed.size(), 2);
        QCOMPARE(printed.last().kind, QString("client-bill"));
        const QJsonObject again = printed.last().document;
        for (const char *field : {"id", "issuedAt", "guestName", "guestPhone", "lines", "subtotal", "taxRate",
                                  "taxAmount", "totalPrice"})
            QCOMPARE(again.value(field), first.value(field));
        // Composed later, under other settings' rate, the invoice reads the same.
        const QDateTime later = fixture.clock.now();
        // Both calls receive the changed settings but different moments, so equal text shows that
        // neither the current rate nor the time of printing leaks into the invoice.
        QCOMPARE(composeInvoiceLines("client-bill", InvoiceDocument::fromJson(again), settings, later),
                 composeInvoiceLines("client-bill", InvoiceDocument::fromJson(first), settings,
                                     QDateTime(QDate(2024, 5, 2), QTime(10, 0))));
        QVERIFY(composeInvoiceLines("client-bill", InvoiceDocument::fromJson(again), settings, later)
                    .contains("Date : 02/05/2024"));
    }

    // A long room number or guest name never widens the view beyond the smallest window's room
    // (742 px wide at 1080 × 700, the sidebar open).
    // A guest's name with an "&" shows on the room's button as typed, with no shortcut mark.
    void ampersandInTheGuestsNameOnTheRoomButton() {
        AppFixture fixture;
        furnish(fixture);
        QJsonObject guest = fixture.list(CollectionId::Guests).first().toObject();
        guest.insert("name", "Rasoa & Rabe");
        fixture.collections->apply(Change().replace(CollectionId::Guests, guest));
        BillingView view(*fixture.services, fixture.host.get());
        view.show();
        // Qt takes a single & in button text as a shortcut mark and draws && as one &, so the name
        // is doubled here, while the accessible description keeps it as typed.
        QCOMPARE(view.roomButtons().at(0)->text(), QString("CH 101\nRasoa && Rabe"));
        QVERIFY(QKeySequence::mnemonic(view.roomButtons().at(0)->text()).isEmpty());
        QCOMPARE(view.roomButtons().at(0)->accessibleDescription(), QString("Rasoa & Rabe"));
    }

    // Checks the minimum size hint rather than the current width, because that is what a layout
    // would force on the window if a long text were allowed to set it.
    void longNamesFitTheSmallestWindow() {
        AppFixture fixture;
        furnish(fixture);
        fixture.set(
            CollectionId::Rooms,
            {QJsonObject{{"id", "r1"}, {"number", "Suite présidentielle Ravinala, vue sur l’océan Indien"}},
             QJsonObject{{"id", "r2"}, {"number", "202"}}});
        QJsonObject guest = fixture.list(CollectionId::Guests).first().toObject();
        guest.insert("name", "RAKOTOARISOA ANDRIANJAFINDRAINIBE Jean-Baptiste Marie-Joseph");
        fixture.collections->apply(Change().replace(CollectionId::Guests, guest));
        QWidget area;
        area.resize(742, 600);
        // Owned by area, which deletes it at the end of the slot.
        auto *view = new BillingView(*fixture.services, &area);
        view->resize(742, 600);
        area.show();
        view->chooseRoom("r1");
        QCoreApplication::processEvents();
        // Saves a picture of the view only when the variable names a folder; the checks do not
        // depend on it.
        if (const QString folder = qEnvironmentVariable("ORVALIA_SHOTS_DIR"); !folder.isEmpty())
            view->grab().save(folder + "/billing.png");
        QVERIFY2(view->minimumSizeHint().width() <= 742,
                 qPrintable(QString::number(view->minimumSizeHint().width())));
        // Each room's button is wide enough for a name; the search's icon is named.
        QTRY_VERIFY(view->roomButtons().last()->width() >= 180);
        for (QToolButton *button : view->roomSearch()->findChildren<QToolButton *>())
            QCOMPARE(button->accessibleName(), "Rechercher une chambre");
        // The tooltip must carry the full room number and guest name, however much of them the
        // button has space for.
        QCOMPARE(view->roomButtons().first()->toolTip(),
                 QString("CH Suite présidentielle Ravinala, vue sur l’océan Indien\n") +
                     guest.value("name").toString());
    }

    // A guest without bookings or orders can still be chosen: the name is shown everywhere, the
    // table stays empty and A4 printing is disabled.
    void guestChosenByName() {
        AppFixture fixture;
        furnish(fixture);
        BillingView view(*fixture.services, fixture.host.get());
        view.show();
        view.chooseGuest("gB");
        QCOMPARE(view.shownGuest()->text(), QString("Rabe"));
        QCOMPARE(view.heading()->text(), QString("Rabe"));
        QCOMPARE(view.guestChoice()->currentText(), QString("Rabe"));
        QVERIFY(view.bill().lines.isEmpty());
        QCOMPARE(view.table()->view()->model()->rowCount(), 0);
        QVERIFY(!view.printA4()->isEnabled());
        // "20" matches room 202 but not 101, and roomButtons then returns only the matching room.
        view.roomSearch()->setText("20");
        QCOMPARE(view.roomButtons().size(), 1);
    }
};

// Creates the application object the widgets need and runs the slots. The .moc include after it is
// required because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestBillingView)
#include "tst_billingview.moc"
