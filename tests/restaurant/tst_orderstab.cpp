/*
 * Drives the restaurant's order panel the way a cashier would and checks what it shows, stores,
 * asks and prints. A test fills a fresh AppFixture with JSON records, builds an OrdersTab on its
 * services, then works through the forms the panel opens: OrderEditor to compose an order,
 * CashInEditor to collect it, and the history table for past orders. Results are read back from
 * the fixture, which keeps the collections, the alerts and questions raised, the PDFs printed and
 * the files saved. The fixture must be filled before the step that reads it, and the widgets need
 * the event loop to run between steps, which the click helper sees to.
 */
#include "domain/frontdesk/Invoice.h"
#include "restaurant/OrderDialogs.h"
#include "restaurant/OrderHistoryModel.h"
#include "restaurant/OrdersTab.h"
#include "support/AppFixture.h"
#include "support/ExportChecks.h"
#include "support/ViewChecks.h"
#include "widgets/Button.h"
#include "widgets/CardGrid.h"
#include "widgets/FormWindow.h"
#include "widgets/ListFilterBar.h"
#include "widgets/RecordTable.h"
#include "widgets/SearchableChoice.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::restaurant;
using namespace orvalia::test;

namespace {

// The restaurant of the worked example: the dish of the day, water in stock, one table, a guest
// staying in room 101.
void furnish(AppFixture &fixture) {
    // The dish carries the date 2 May 2024, the day the fixture's clock starts on, and is marked
    // available. Tests that replace the menu keep that date and flag so that their dishes are
    // offered too.
    fixture.set(CollectionId::Menu, {QJsonObject{{"id", "m1"},
                                                 {"name", "Zébu aux baies roses"},
                                                 {"price", 25000},
                                                 {"available", true},
                                                 {"date", "2024-05-02"}}});
    // 48 bottles at 2500 each: the first test sells three of them and expects 45 left, so a change
    // to these figures has to be carried over to the totals checked there.
    fixture.set(CollectionId::Inventory, {QJsonObject{{"id", "p1"},
                                                      {"name", "Bouteilles d'Eau 1.5L"},
                                                      {"quantity", 48},
                                                      {"saleUnit", "bouteille"},
                                                      {"sellPrice", 2500},
                                                      {"buyPrice", 1200},
                                                      {"sendToRestaurant", true}}});
    fixture.set(CollectionId::Tables, {QJsonObject{{"id", "t1"}, {"name", "3"}, {"capacity", 4}}});
    fixture.set(CollectionId::Rooms, {QJsonObject{{"id", "r1"}, {"number", "101"}, {"status", "Occupé"}}});
    fixture.set(CollectionId::Guests, {QJsonObject{{"id", "g1"}, {"name", "Rasoa"}, {"phone", "034 11"}}});
    // The stay runs from 1 to 4 May, around the fixture's 2 May, and links guest g1 to room r1.
    // The room label "Chambre 101 — Rasoa" and the notice that the guest is staying both rest on
    // this link.
    fixture.set(CollectionId::Bookings, {QJsonObject{{"id", "b1"},
                                                     {"roomId", "r1"},
                                                     {"guestId", "g1"},
                                                     {"status", "Confirmé"},
                                                     {"startDate", "2024-05-01"},
                                                     {"endDate", "2024-05-04"},
                                                     {"totalPrice", 180000}}});
}

// Presses a button and lets the panel settle before the caller looks at it again. QVERIFY leaves
// only the function it stands in, so after a null or disabled button the failure is recorded but
// the calling test goes on to its next line.
void click(QAbstractButton *button) {
    QVERIFY(button);
    QVERIFY(button->isEnabled());
    button->click();
    // Runs the updates the click has queued. Objects given to deleteLater are not removed by this
    // call alone, hence the explicit send of the deferred deletions after it; without it, old
    // cards could still be found among the panel's children.
    QCoreApplication::processEvents();
    // The cards replaced go once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The test slots share no state: each builds its own fixture and panel, so they can run alone or
// in any order. A slot ending in _data supplies the rows for the test of the same name.
class TestOrdersTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // From "Nouvelle Commande" to the cash-in with its invoice, printed again from the history.
    void orderFromDialogToInvoice() {
        AppFixture fixture;
        furnish(fixture);
        // The panel is handed the fixture's services and host, so the fixture is declared first:
        // locals are destroyed in reverse order, and the panel has to go before what it uses.
        OrdersTab panel(*fixture.services, fixture.host.get());
        panel.resize(1200, 800);
        panel.show();
        QCOMPARE(panel.cardActions().size(), 0);

        panel.newOrder();
        OrderEditor *editor = panel.orderEditor();
        QVERIFY(editor);
        // The button stays disabled until the order has both items and a target. It is checked
        // again once the cart is filled but no table is picked, and only then expected to be
        // enabled.
        QVERIFY(!editor->confirmButton()->isEnabled());
        QCOMPARE(editor->menuEntries().size(), 1);
        QCOMPARE(editor->stockEntries().size(), 1);
        QVERIFY(editor->stockEntries().first()->text().startsWith("Bouteilles d'Eau 1.5L (48 bouteille)"));
        click(editor->menuEntries().first());
        click(editor->menuEntries().first());
        click(editor->stockEntries().first());
        QLineEdit *bottles = editor->quantityField(1);
        QVERIFY(bottles);
        bottles->setText("3");
        // setText does not emit editingFinished as leaving the field would, so the signal is sent
        // by hand for the cart to take the typed quantity.
        Q_EMIT bottles->editingFinished();
        QCoreApplication::processEvents();
        QCOMPARE(editor->cart().at(1).quantity, 3);
        QVERIFY(!editor->confirmButton()->isEnabled()); // no table yet
        // Entry 0 is not a table; the only table, "3", is at index 1.
        editor->tableChoice()->setCurrentIndex(1);
        QVERIFY(editor->confirmButton()->isEnabled());
        click(editor->confirmButton());

        QCOMPARE(fixture.list(CollectionId::Orders).size(), 1);
        const QJsonObject order = fixture.list(CollectionId::Orders).first().toObject();
        // Two dishes at 25000 and three bottles at 2500 make 50000 + 7500 = 57500, before tax.
        QCOMPARE(order.value("totalPrice").toDouble(), 57500.0);
        // Confirming the order takes the bottles out of stock at once, before any payment: 48 - 3
        // = 45. One movement is recorded, for the product; the dish has no stock to move.
        QCOMPARE(fixture.list(CollectionId::Inventory).first().toObject().value("quantity").toDouble(), 45.0);
        QCOMPARE(fixture.list(CollectionId::StockMovements).size(), 1);
        QVERIFY(!panel.orderEditor() || !panel.orderEditor()->isVisible());

        const QList<QPushButton *> actions = panel.cardActions();
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.first()->text().toUpper(), QString("ENCAISSER"));
        click(actions.first());
        CashInEditor *cashIn = panel.cashInEditor();
        QVERIFY(cashIn);
        // The cashier reads what is to be collected, tax included, as large as the amount before tax.
        QStringList figures;
        for (QLabel *figure : cashIn->figures()) {
            figures << figure->text();
            QCOMPARE(figure->font().pointSizeF(), cashIn->figures().first()->font().pointSizeF());
        }
        // Tax is added on top of the order's amount: 20 % of 57500 is 11500, and the sum to
        // collect is 69000.
        QCOMPARE(figures, (QStringList{"57.500 Ar", "11.500 Ar", "69.000 Ar"}));
        QStringList captions;
        for (QLabel *label : cashIn->findChildren<QLabel *>(QStringLiteral("figureTitle")))
            captions << label->text();
        QCOMPARE(captions, (QStringList{"Montant commande HT", "TVA 20 %", "Total à encaisser TTC"}));
        click(cashIn->withInvoiceButton());
        // The invoice needs a client name. The refusal must leave nothing behind, so no
        // transaction may exist at this point, and the same form stays usable for the second
        // attempt. value(0) gives an empty string when no alert was raised, so the comparison
        // fails instead of reading out of range.
        QCOMPARE(fixture.dialogs.alerts.value(0),
                 QString("Renseignez au minimum le nom du client avant de générer sa facture."));
        QCOMPARE(fixture.list(CollectionId::Transactions).size(), 0);
        cashIn->nameField()->setText("Rakoto SARL");
        click(cashIn->withInvoiceButton());

        const QJsonObject paid = fixture.list(CollectionId::Orders).first().toObject();
        // The invoice number is the order's own id in capitals, so it can be found again from the
        // order without a separate counter.
        const QString number = paid.value("id").toString().toUpper();
        QCOMPARE(paid.value("status").toString(), QString("Payé"));
        QCOMPARE(fixture.list(CollectionId::Transactions).size(), 1);
        // The transaction holds the amount with tax, 69000, while the order's totalPrice stays the
        // amount before tax.
        QCOMPARE(fixture.list(CollectionId::Transactions).first().toObject().value("amount").toDouble(),
                 69000.0);
        QCOMPARE(fixture.pdfs.size(), 1);
        // Kept as a copy, since the list of PDFs grows with the later printings and a reference
        // into it could become invalid.
        const SavedPdf first = fixture.pdfs.first();
        QCOMPARE(first.name, "FACTURE_RESTAURATION_" + number + ".pdf");
        QCOMPARE(first.pageFormat, QString("a4"));
        QVERIFY(first.lines.contains("N° " + number));
        QVERIFY(first.lines.contains("Date : 02/05/2024"));
        QVERIFY(first.lines.contains("CLIENT : Rakoto SARL"));
        QVERIFY(first.lines.contains("TOTAL TTC : 69.000 Ar"));
        QCOMPARE(panel.cardActions().size(), 0);
        QCOMPARE(panel.historyTitle()->text(), QString("Historique restauration (1)"));

        // Days later, with another tax rate in the settings, the history prints the same invoice:
        // same number, same date, same figures, same lines.
        fixture.clock.set(QDateTime(QDate(2024, 6, 20), QTime(18, 30)));
        // With the new rate of 10 % the total would be 57500 + 5750 = 63250. The reprint must
        // still say 69000, so the rate applied at the cash-in has to come from the paid order and
        // not from the current settings; in the same way the date must stay 2 May although the
        // clock now says 20 June.
        QJsonObject settings = fixture.collections->settings();
        settings.insert("taxRate", 10);
        fixture.collections->apply(Change().setSettings(settings));
        click(panel.historyToggle());
        QTableView *table = panel.history()->view();
        QCOMPARE(table->model()->headerData(OrderHistoryModel::AmountColumn, Qt::Horizontal).toString(),
                 QString("Montant HT"));
        QCOMPARE(table->model()->index(0, OrderHistoryModel::ActionsColumn).data(Qt::AccessibleTextRole),
                 QVariant("Réimprimer"));
        clickRowAction(table, panel.historyActions()->actionsFor(table->model()->index(0, 0)), 0,
                       OrderHistoryModel::ActionsColumn, 0);
        QCOMPARE(fixture.pdfs.size(), 2);
        QCOMPARE(fixture.pdfs.at(1).name, first.name);
        // Comparing all the lines covers the number, the date, the client and the figures in one
        // check.
        QCOMPARE(fixture.pdfs.at(1).lines, first.lines);
        QCOMPARE(fixture.pdfs.at(1).pageFormat, first.pageFormat);
        // And from the keyboard: Enter on the row.
        table->setFocus();
        table->setCurrentIndex(table->model()->index(0, OrderHistoryModel::DateColumn));
        pressKey(table, Qt::Key_Return);
        QCOMPARE(fixture.pdfs.size(), 3);
        QCOMPARE(fixture.pdfs.at(2).lines, first.lines);
    }

    // A room order goes to the guest's bill after the question.
    // A dish or a product named with an "&" is drawn and read with it, not as a shortcut mark.
    void ampersandInOfferNames_data() {
        QTest::addColumn<bool>("dish");
        QTest::newRow("a dish of the day") << true;
        QTest::newRow("a product in stock") << false;
    }
    // Runs once for a dish and once for a product, since the two lists of offers are filled from
    // different collections.
    void ampersandInOfferNames() {
        QFETCH(bool, dish);
        AppFixture fixture;
        furnish(fixture);
        // The stored offer is taken over whole and only its name changed, so price, stock and
        // availability still let it appear in the form.
        QJsonObject offer = (dish ? fixture.list(CollectionId::Menu) : fixture.list(CollectionId::Inventory))
                                .first()
                                .toObject();
        offer.insert("name", "Poulet au coco & riz");
        fixture.set(dish ? CollectionId::Menu : CollectionId::Inventory, {offer});
        OrdersTab panel(*fixture.services, fixture.host.get());
        panel.show();
        panel.newOrder();
        OrderEditor *editor = panel.orderEditor();
        QVERIFY(editor);
        QPushButton *entry = dish ? editor->menuEntries().first() : editor->stockEntries().first();
        // In the text of a Qt button a single "&" marks the next character as a shortcut, and "&&"
        // draws one real "&". startsWith leaves room for what follows the name, such as the stock
        // in brackets.
        QVERIFY(entry->text().startsWith("Poulet au coco && riz"));
        QVERIFY(QKeySequence::mnemonic(entry->text()).isEmpty());
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(entry);
        QVERIFY(read);
        // A screen reader must get the name with one "&", as a person would say it, and not the
        // doubled form used for drawing.
        QVERIFY2(read->text(QAccessible::Name).startsWith("Poulet au coco & riz"),
                 qPrintable(read->text(QAccessible::Name)));
    }

    // Sends an order to a room instead of a table and follows it to the guest's bill. The guest is
    // not chosen by hand: picking the room is enough, because the booking tells who stays there.
    void roomOrderAddedToBill() {
        AppFixture fixture;
        furnish(fixture);
        OrdersTab panel(*fixture.services, fixture.host.get());
        panel.show();
        panel.newOrder();
        OrderEditor *editor = panel.orderEditor();
        editor->roomTarget()->setChecked(true);
        // One room gives two entries: entry 0 stands for no room chosen, and the occupied room
        // follows with the name of its guest.
        QCOMPARE(editor->roomChoice()->count(), 2);
        QCOMPARE(editor->roomChoice()->itemText(1), QString("Chambre 101 — Rasoa"));
        editor->roomChoice()->setCurrentIndex(1);
        QCOMPARE(editor->notice()->text(),
                 QString("Client : Rasoa — la commande sera proposée pour ajout à sa facture."));
        click(editor->menuEntries().first());
        click(editor->confirmButton());
        const QList<QPushButton *> actions = panel.cardActions();
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.first()->text().toUpper(), QString("AJOUTER À LA FACTURE DU CLIENT"));
        // Answers for the two questions to come, in order. The first click is refused and must
        // leave the order "En attente"; the second is accepted and moves it to "Ajouté facture".
        fixture.dialogs.confirmAnswers = {false, true};
        click(actions.first());
        QCOMPARE(fixture.list(CollectionId::Orders).first().toObject().value("status").toString(),
                 QString("En attente"));
        // The button is fetched again rather than reused, because the cards may have been rebuilt
        // and the earlier pointer deleted by the first click.
        click(panel.cardActions().first());
        QCOMPARE(
            fixture.dialogs.questions.last(),
            QString(
                "Ajouter cette dépense de restauration à la facturation du client ? [Ajouter à la facture]"));
        QCOMPARE(fixture.list(CollectionId::Orders).first().toObject().value("status").toString(),
                 QString("Ajouté facture"));
    }

    // A guest staying, picked for a table, shows the notice and the two billing boxes.
    void stayingGuestAtATable() {
        AppFixture fixture;
        furnish(fixture);
        OrdersTab panel(*fixture.services, fixture.host.get());
        panel.show();
        panel.newOrder();
        OrderEditor *editor = panel.orderEditor();
        // Without a known guest there is no bill to choose, so the billing boxes stay hidden until
        // one is picked.
        QVERIFY(!editor->payNow()->isVisible());
        editor->guestChoice()->setCurrentIndex(1);
        QCOMPARE(editor->notice()->text(), QString("Ce client est actuellement hébergé — Chambre 101"));
        QVERIFY(editor->addToBill()->isVisible());
        // For a staying guest the bill is the default. The two boxes exclude each other: ticking
        // one unticks the other, and the form's billing value follows, here to "immediate".
        QVERIFY(editor->addToBill()->isChecked());
        QVERIFY(!editor->payNow()->isChecked());
        click(editor->payNow());
        QVERIFY(editor->payNow()->isChecked());
        QVERIFY(!editor->addToBill()->isChecked());
        QCOMPARE(editor->form().billing, QString("immediate"));
    }

    // Guests of one name are told apart by their phone and identity number, and found by any part
    // of them, accents and case ignored; the cart's quantity takes digits only.
    void guestSearchedAndQuantityTyped() {
        AppFixture fixture;
        furnish(fixture);
        // Replaces the guest list with two people whose names differ by case and by a second word,
        // so that phone and identity number are needed to tell them apart.
        fixture.set(
            CollectionId::Guests,
            {QJsonObject{{"id", "g1"}, {"name", "Rasoa"}, {"phone", "034 11"}},
             QJsonObject{{"id", "g2"}, {"name", "RASOA Hélène"}, {"phone", "032 22"}, {"idCard", "101234"}}});
        OrdersTab panel(*fixture.services, fixture.host.get());
        panel.show();
        panel.newOrder();
        OrderEditor *editor = panel.orderEditor();
        auto *choice = qobject_cast<SearchableChoice *>(editor->guestChoice());
        QVERIFY(choice);
        QCOMPARE(choice->itemText(0), QString("Client de restauration non référencé"));
        QCOMPARE(choice->itemText(2), QString("RASOA Hélène — 032 22 — 101234"));
        // Reads the ids behind the rows the search leaves, in the order shown, so that a case also
        // fails on a wrong order or on the entry for an unknown guest slipping in.
        const auto found = [choice] {
            QStringList ids;
            for (int row = 0; row < choice->searchModel()->rowCount(); ++row)
                ids << choice->searchModel()->index(row, 0).data(Qt::UserRole).toString();
            return ids;
        };
        struct Case {
            QString typed;
            QStringList ids;
        };
        // "helene" finds "Hélène" without its accents, "03411" finds "034 11" without its space,
        // and "1234" is found inside "101234". In "rasoa 032" both words must match, so g1, whose
        // phone starts with 034, drops out.
        for (const Case &c : {Case{"rasoa", {"g1", "g2"}}, Case{"helene", {"g2"}}, Case{"03411", {"g1"}},
                              Case{"1234", {"g2"}}, Case{"rasoa 032", {"g2"}}, Case{"zzz", {}}}) {
            choice->search(c.typed);
            QCOMPARE(found(), c.ids);
        }
        // The last search found nobody, yet index 2 still selects g2: the index counts in the
        // whole list of guests and not in the search results.
        choice->setCurrentIndex(2);
        QCOMPARE(editor->form().guestId, QString("g2"));

        click(editor->menuEntries().first());
        QLineEdit *quantity = editor->quantityField(0);
        QVERIFY(quantity);
        quantity->clear();
        // Sent key by key so that the field's input check sees every character. The minus, the
        // comma and the "x" are refused while the digits around them are kept, so "-2,5x4" ends as
        // 254.
        QTest::keyClicks(quantity, "-2,5x4");
        QCOMPARE(quantity->text(), QString("254"));
    }

    // Orders restored from an old backup: a deleted room, table, guest or dish, an item without
    // price. The cards and the history show the missing values as such.
    void brokenOrders() {
        AppFixture fixture;
        fixture.set(CollectionId::Rooms, {});
        // Only o1 is still open and becomes a card; o2 and o3 are closed and go to the history.
        // Between them they lack a known room, guest, dish, table, date or amount.
        fixture.set(
            CollectionId::Orders,
            {QJsonObject{{"id", "o1"},
                         {"roomId", "gone"},
                         {"guestId", "nobody"},
                         {"status", "En attente"},
                         {"items", QJsonArray{QJsonObject{{"itemId", "deleted"}, {"quantity", 2}}}}},
             QJsonObject{{"id", "o2"}, {"status", "Payé"}, {"createdAt", "not a date"}, {"totalPrice", "x"}},
             QJsonObject{{"id", "o3"},
                         {"roomId", "gone"},
                         {"status", "Ajouté facture"},
                         {"createdAt", "2024-05-01T10:00:00.000Z"}}});
        OrdersTab panel(*fixture.services, fixture.host.get());
        panel.show();
        QCOMPARE(panel.cardActions().size(), 1);
        QStringList texts;
        for (QLabel *label : panel.openOrders()->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains("Chambre ?"));
        // The item has no name of its own and its dish is gone from the menu, so a general word
        // stands in for it while the quantity is kept.
        QVERIFY(texts.contains("2x Menu"));
        QVERIFY(texts.contains("0 Ar"));
        OrderHistoryModel *model = panel.historyModel();
        // Lives until the end of the test and checks the model's consistency at each change,
        // including the row that arrives when o1 is paid. Errors are reported as test failures.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->rowCount(), 2);
        // o3 has a date and comes first; o2, whose date cannot be read, sorts after it and shows
        // "-". The reference says "CH" for an order with a room id and "Table" for one without,
        // and a total that is not a number counts as 0.
        QCOMPARE(model->index(0, OrderHistoryModel::ReferenceColumn).data().toString(), QString("CH ?"));
        QCOMPARE(model->index(1, OrderHistoryModel::ReferenceColumn).data().toString(), QString("Table ?"));
        QCOMPARE(model->index(1, OrderHistoryModel::DateColumn).data().toString(), QString("-"));
        QCOMPARE(model->index(1, OrderHistoryModel::ClientColumn).data().toString(),
                 QString("Client de table non référencé"));
        QCOMPARE(model->index(1, OrderHistoryModel::AmountColumn).data().toString(), QString("0 Ar"));
        // The order of a deleted guest has no bill to go to: it is cashed in like any open order.
        QCOMPARE(panel.cardActions().first()->text().toUpper(), QString("ENCAISSER"));
        click(panel.cardActions().first());
        QVERIFY(fixture.dialogs.alerts.isEmpty());
        QVERIFY(panel.cashInEditor());
        // Paying without an invoice still records a transaction, even for an order shown at 0 Ar.
        // The loop at the end also expects that o1 can have its invoice printed later from the
        // history, while o2, marked paid but with no readable date or total, cannot.
        click(panel.cashInEditor()->withoutInvoiceButton());
        QCOMPARE(fixture.list(CollectionId::Orders).first().toObject().value("status").toString(),
                 QString("Payé"));
        QCOMPARE(panel.cardActions().size(), 0);
        QCOMPARE(fixture.list(CollectionId::Transactions).size(), 1);
        // Only the order paid at the restaurant has an invoice to print again.
        for (int row = 0; row < model->rowCount(); ++row)
            QCOMPARE(model->hasInvoice(row), model->orderIdAt(row) == "o1"); // o3 was added to a bill
    }

    // Two desks cash in one table order: the form open here, the order is paid at the other desk
    // first; this desk is told and writes nothing.
    void orderPaidAtAnotherDeskMeanwhile() {
        AppFixture fixture;
        const QJsonObject open{
            {"id", "o1"}, {"tableNumber", "3"}, {"status", "En attente"}, {"totalPrice", 7500}};
        fixture.set(CollectionId::Orders, {open});
        OrdersTab panel(*fixture.services, fixture.host.get());
        panel.show();
        click(panel.cardActions().first());
        QVERIFY(panel.cashInEditor());

        // Stands for the other desk: the same order is stored again as paid while this panel's
        // form is open. The form must not close by itself, and on confirming it must go by the
        // stored order, not by the one it was opened with.
        QJsonObject paid = open;
        paid.insert("status", "Payé");
        fixture.set(CollectionId::Orders, {paid});
        QCoreApplication::processEvents();
        QVERIFY(panel.cashInEditor());
        click(panel.cashInEditor()->withoutInvoiceButton());
        // Comparing the whole list checks that one alert was raised and no other.
        QCOMPARE(fixture.dialogs.alerts, QStringList{orderMessages::alreadyPaid});
        QCOMPARE(fixture.list(CollectionId::Transactions).size(), 0);
    }

    // "Tout sélectionner" ticks the history as one range of rows; a row unticked splits it, and
    // the ticked orders stay ticked when the history is read again.
    // The history searched by a dish, then limited to this month: the rows and the title's count
    // follow, and "Tout sélectionner" ticks only the orders shown.
    void historySearchedAndLimitedToThisMonth() {
        AppFixture fixture; // today: 2 May 2024
        // Builds a paid table order with a single dish, so the four orders differ just by what the
        // filters look at: table, dish and date.
        const auto order = [](const QString &id, const QString &table, const QString &dish,
                              const QString &created) {
            return QJsonObject{
                {"id", id},
                {"tableNumber", table},
                {"items", QJsonArray{QJsonObject{{"name", dish}, {"quantity", 1}, {"priceAtOrder", 9000}}}},
                {"totalPrice", 9000},
                {"status", "Payé"},
                {"createdAt", created}};
        };
        // Two orders contain a zebu dish, o3 and o2, and two fall in May, o4 and o3. Only o3 meets
        // both conditions, which shows that the search and the period add up.
        fixture.set(CollectionId::Orders,
                    {order("o4", "2", "Koba", "2024-05-02T09:00:00.000Z"),
                     order("o3", "5", "ZÉBU grillé", "2024-05-01T12:00:00.000Z"),
                     order("o2", "3", "Zébu aux baies roses", "2024-04-20T12:00:00.000Z"),
                     order("o1", "3", "Crêpe", "2024-03-20T12:00:00.000Z")});
        OrdersTab panel(*fixture.services, fixture.host.get());
        panel.show();
        click(panel.historyToggle());
        OrderHistoryModel *model = panel.historyModel();
        attachModelTester(model);
        ListFilterBar *bar = panel.historyFilter();
        QVERIFY(bar->isVisible());
        QCOMPARE(panel.historyTitle()->text(), "Historique restauration (4)");

        // The spy is set before the typing, and wait() needs a signal sent after it is called.
        // This holds the search to being applied once typing has paused, not at each key.
        QSignalSpy filtered(bar, &ListFilterBar::filterChanged);
        QTest::keyClicks(bar->searchField(), "zebu");
        QVERIFY(filtered.wait());
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->orderIdAt(0), "o3");
        QCOMPARE(model->orderIdAt(1), "o2");
        QCOMPARE(panel.historyTitle()->text(), "Historique restauration (2)");
        QCOMPARE(bar->resultLabel()->text(), "2 résultats");

        bar->quickButton(Period::Quick::ThisMonth)->click();
        // Checked without waiting: a period chosen by button applies at once, unlike the typed
        // search.
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->orderIdAt(0), "o3");
        QCOMPARE(panel.historyTitle()->text(), "Historique restauration (1)");

        // The export holds the orders the filter keeps.
        QCOMPARE(panel.exportCsvButton()->accessibleName(), "Exporter l’historique en CSV");
        QCOMPARE(panel.exportXlsxButton()->accessibleName(), "Exporter l’historique en Excel");
        fixture.files.savePath = fixture.dir.filePath("historique.csv");
        panel.exportCsvButton()->click();
        // The suggested name carries the bounds of the period, the first and last day of the
        // month, and not the dates of the orders exported.
        QCOMPARE(fixture.files.lastSuggestedName, "historique-restauration-2024-05-01-au-2024-05-31.csv");
        QCOMPARE(fixture.dialogs.alerts.last(),
                 "Fichier CSV enregistré avec succès :\n" + fixture.files.savePath);
        // Semicolons separate the columns and the amount uses a decimal comma, 9000,00, with no
        // thousands mark or currency.
        QCOMPARE(csvLines(fixture.files.savePath),
                 (QStringList{"Date;Référence;Client;Montant;Statut",
                              "01/05/2024;Table 5;Client de table non référencé;9000,00;Payé"}));

        bar->searchField()->clear();
        // Applies the emptied search now instead of after the typing pause. The period is still
        // this month, so two rows remain.
        bar->flushTyping();
        QCOMPARE(model->rowCount(), 2);
        click(panel.selectAllBox());
        QCOMPARE(model->selectedIds(), (QStringList{"o4", "o3"}));

        bar->everyDateButton()->click();
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(panel.historyTitle()->text(), "Historique restauration (4)");
        QVERIFY(bar->resultLabel()->text().isEmpty());
        // Widening the filter brings o2 and o1 back unticked: "select all" covered the rows shown
        // when it was clicked and does not extend to rows that appear later.
        QCOMPARE(model->selectedIds(), (QStringList{"o4", "o3"}));
    }

    void historySelectionByRange() {
        AppFixture fixture;
        QJsonArray orders;
        for (int day = 1; day <= 5; ++day) {
            orders.append(QJsonObject{{"id", QString("o%1").arg(day)},
                                      {"tableNumber", QString::number(day)},
                                      {"status", "Payé"},
                                      {"createdAt", QString("2024-05-0%1T10:00:00.000Z").arg(day)}});
        }
        // Stored oldest first, while the history is expected newest first, so the order of the
        // rows comes from the dates and not from the collection.
        fixture.set(CollectionId::Orders, orders);
        OrdersTab panel(*fixture.services, fixture.host.get());
        panel.show();
        click(panel.historyToggle());
        OrderHistoryModel *model = panel.historyModel();
        attachModelTester(model);
        // Reads the ticks row by row as the table draws them, to set against selectedIds(), which
        // the model answers from its own record of the selection.
        const auto ticked = [model] {
            QStringList ids;
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->index(row, OrderHistoryModel::SelectColumn).data(Qt::CheckStateRole) ==
                    Qt::Checked)
                    ids << model->orderIdAt(row);
            }
            return ids;
        };

        click(panel.selectAllBox());
        QVERIFY(model->allSelected());
        QCOMPARE(ticked(), (QStringList{"o5", "o4", "o3", "o2", "o1"}));
        // At the smallest window the history does not scroll sideways.
        fixture.host->resize(742, 580);
        panel.resize(fixture.host->size());
        QCoreApplication::processEvents();
        QCOMPARE(panel.history()->view()->horizontalScrollBar()->maximum(), 0);
        // Pictures are saved only when this variable names a folder; otherwise the test runs
        // without writing any.
        if (const QString dir = qEnvironmentVariable("ORVALIA_SCREENSHOTS"); !dir.isEmpty())
            panel.grab().save(dir + "/history-742x580.png");
        QVERIFY(panel.deleteButton()->isVisible());

        // Row 2 is o3. Unticking it leaves o5 and o4 on one side and o2 and o1 on the other, and
        // the box above must no longer claim that everything is selected.
        model->setData(model->index(2, OrderHistoryModel::SelectColumn), Qt::Unchecked, Qt::CheckStateRole);
        QVERIFY(!panel.selectAllBox()->isChecked());
        QCOMPARE(model->selectedCount(), 4);
        QCOMPARE(model->selectedIds(), (QStringList{"o5", "o4", "o2", "o1"}));

        // An order paid meanwhile comes first, unticked; one deleted leaves the selection.
        fixture.collections->apply(
            Change()
                .insertAtStart(CollectionId::Orders, {{"id", "o6"},
                                                      {"tableNumber", "6"},
                                                      {"status", "Payé"},
                                                      {"createdAt", "2024-05-06T10:00:00.000Z"}})
                .remove(CollectionId::Orders, "o4"));
        QCOMPARE(ticked(), (QStringList{"o5", "o2", "o1"}));
        QCOMPARE(model->selectedIds(), ticked());

        // From a partial selection the box ticks all five rows, o6 included; clicked again from a
        // full one, it clears them and the delete button hides.
        click(panel.selectAllBox());
        QCOMPARE(model->selectedCount(), 5);
        click(panel.selectAllBox());
        QVERIFY(!model->hasSelection());
        QVERIFY(ticked().isEmpty());
        QVERIFY(!panel.deleteButton()->isVisible());
    }

    // "Nouvelle Commande" at the smallest window with a long menu: the lists scroll, the cart's
    // total and the confirm button stay in sight, and Tab follows the reading order.
    void orderFormAtTheSmallestWindow() {
        AppFixture fixture;
        furnish(fixture);
        QJsonArray menu;
        for (int i = 0; i < 40; ++i) {
            menu.append(QJsonObject{{"id", QString("m%1").arg(i)},
                                    {"name", QString("Plat %1").arg(i)},
                                    {"price", 10000 + i},
                                    {"available", true},
                                    {"date", "2024-05-02"}});
        }
        // Takes the place of the single dish from furnish; the 40 dishes are what makes the list
        // of offers too long for the window.
        fixture.set(CollectionId::Menu, menu);
        fixture.host->resize(1080, 700);
        OrdersTab panel(*fixture.services, fixture.host.get());
        panel.show();
        panel.newOrder();
        QCoreApplication::processEvents();
        OrderEditor *editor = panel.orderEditor();
        QVERIFY(editor);
        // The first dish, the last dish and the product give three cart lines, numbered 0 to 2,
        // which the Tab check below relies on.
        click(editor->menuEntries().at(0));
        click(editor->menuEntries().at(39));
        click(editor->stockEntries().at(0));
        QCoreApplication::processEvents();

        QWidget *host = fixture.host.get();
        // True when the whole widget lies inside the host window; one cut off at an edge fails.
        const auto onScreen = [host](QWidget *widget) {
            return host->rect().contains(QRect(widget->mapTo(host, QPoint(0, 0)), widget->size()));
        };
        // The offers scroll within their own area while the form around them does not need to,
        // which is what keeps the total and the button in view.
        QVERIFY(editor->offersScroll()->verticalScrollBar()->maximum() > 0);
        QVERIFY(onScreen(editor->confirmButton()));
        QVERIFY(onScreen(editor->findChild<QLabel *>("cartTotal")));
        auto *formScroll = host->findChild<QScrollArea *>("formScroll");
        QVERIFY(formScroll);
        QCOMPARE(formScroll->verticalScrollBar()->maximum(), 0);
        if (const QString dir = qEnvironmentVariable("ORVALIA_SCREENSHOTS"); !dir.isEmpty())
            host->grab().save(dir + "/order-form-1080x700.png");

        // Tab, from the target to the button, as the form reads.
        QList<QWidget *> expected = {editor->tableChoice(), editor->guestChoice()};
        for (QPushButton *entry : editor->menuEntries())
            expected << entry;
        for (QPushButton *entry : editor->stockEntries())
            expected << entry;
        for (int line = 0; line < 3; ++line)
            expected << editor->removeButton(line) << editor->stepButton(line, -1)
                     << editor->quantityField(line) << editor->stepButton(line, 1);
        expected << editor->confirmButton();
        QList<QWidget *> chain;
        QWidget *widget = editor->tableTarget();
        // Qt's focus chain is a ring that also holds widgets Tab does not stop at, so those not
        // expected are skipped. The limit of 1000 steps ends the walk if the confirm button is
        // never met.
        for (int step = 0; step < 1000 && widget != editor->confirmButton(); ++step) {
            widget = widget->nextInFocusChain();
            if (expected.contains(widget))
                chain << widget;
        }
        QCOMPARE(chain, expected);
    }

    // History rows ticked, then deleted after the question.
    void historyDeletion() {
        AppFixture fixture;
        fixture.set(CollectionId::Orders, {QJsonObject{{"id", "o1"},
                                                       {"tableNumber", "1"},
                                                       {"status", "Payé"},
                                                       {"createdAt", "2024-05-01T10:00:00.000Z"}},
                                           QJsonObject{{"id", "o2"},
                                                       {"tableNumber", "2"},
                                                       {"status", "Payé"},
                                                       {"createdAt", "2024-05-02T10:00:00.000Z"}}});
        // A payment that refers to o1, there to check that deleting the order from the history
        // leaves the recorded money in place.
        fixture.set(CollectionId::Transactions, {QJsonObject{{"id", "t1"}, {"referenceId", "o1"}}});
        OrdersTab panel(*fixture.services, fixture.host.get());
        panel.show();
        QVERIFY(!panel.deleteButton()->isVisible());
        click(panel.historyToggle());
        QCOMPARE(panel.historyToggle()->text(), QString("Cacher"));
        OrderHistoryModel *model = panel.historyModel();
        QCOMPARE(model->index(0, OrderHistoryModel::ReferenceColumn).data().toString(), QString("Table 2"));
        // The newest order, o2, is at row 0, so row 1 ticks o1. One ticked row is enough for the
        // delete button to appear.
        model->setData(model->index(1, OrderHistoryModel::SelectColumn), Qt::Checked, Qt::CheckStateRole);
        QVERIFY(panel.deleteButton()->isVisible());
        fixture.dialogs.confirmAnswers = {true};
        click(panel.deleteButton());
        QCOMPARE(fixture.dialogs.questions.value(0),
                 QString("Supprimer 1 historique(s) de restauration ? [Supprimer]"));
        QCOMPARE(fixture.list(CollectionId::Orders).size(), 1);
        QCOMPARE(fixture.list(CollectionId::Transactions).size(), 1);
        QCOMPARE(panel.historyTitle()->text(), QString("Historique restauration (1)"));
        click(panel.selectAllBox());
        // After the deletion the remaining row can still be selected, and no trace of o1 is left
        // in the selection.
        QCOMPARE(model->selectedIds(), QStringList{"o2"});
    }
};

// Provides the main function that creates the application and runs the slots. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestOrdersTab)
#include "tst_orderstab.moc"
