/*
 * Drives the restaurant's stock, table and menu views through their own widgets, then checks what
 * they show and which records the store holds. Each test builds an AppFixture and then a view on
 * the fixture's services and host widget, so the fixture has to outlive the view. Questions and
 * alerts go to fake dialogs: an answer is queued in confirmAnswers before the click that asks, and
 * the texts are read afterwards. The stock tests count from the seed products: 50 kg of rice (i1),
 * 100 soaps and 48 bottles of water (i3).
 */
#include "restaurant/InventoryView.h"
#include "restaurant/MenuDialogs.h"
#include "restaurant/MenuModel.h"
#include "restaurant/RestaurantView.h"
#include "restaurant/StockDialogs.h"
#include "restaurant/StockModels.h"
#include "restaurant/SupplyEditor.h"
#include "support/AppFixture.h"
#include "support/ExportChecks.h"
#include "support/ViewChecks.h"
#include "widgets/Button.h"
#include "widgets/CardGrid.h"
#include "widgets/FormFields.h"
#include "widgets/RecordTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::restaurant;
using namespace orvalia::test;

namespace {

// The view as the shell shows it: filling the window.
void showInWindow(QWidget &view) {
    // The view must have a parent, whose size is read without a check. The size is set before
    // show() so that the first layout is already made at the window's width.
    view.resize(view.parentWidget()->size());
    view.show();
    // Lets the pending show and layout events run, because tests read geometry and click at
    // computed positions right after this.
    QCoreApplication::processEvents();
}

// QLineEdit emits textEdited for a user's edits but not for setText(), so the signal is sent by
// hand for forms that listen to it. setText() also keeps a text that a validator would refuse,
// which lets tests bring "-1" or "quarante" as far as the save button.
void type(QLineEdit *edit, const QString &text) {
    edit->setText(text);
    Q_EMIT edit->textEdited(text);
}

// Returns the stock cell as displayed, unit and warning sign included, for the first row with
// exactly this name. A missing product gives an empty string, so the comparison in the calling
// test fails instead of reading a wrong row.
QString stockText(InventoryView &view, const QString &productName) {
    ProductTableModel *model = view.productModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, ProductTableModel::ProductColumn).data().toString() == productName)
            return model->index(row, ProductTableModel::StockColumn).data().toString();
    }
    return {};
}

// Compares the displayed text exactly and returns the first match, or -1. The row belongs to the
// model passed in; another model over the same records may number its rows differently.
int rowOf(QAbstractItemModel *model, const QString &name, int column) {
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, column).data().toString() == name)
            return row;
    }
    return -1;
}

// Clicks one of the buttons that the delegate paints inside the actions cell; they are not
// widgets, so the position has to be computed. A QVERIFY failing here returns from this helper
// only: the failure is recorded, but the calling test goes on.
void clickProductAction(InventoryView &view, const QString &productName,
                        ProductActionsDelegate::Action action) {
    QTableView *table = view.productTable()->view();
    const int row = rowOf(view.productModel(), productName, ProductTableModel::ProductColumn);
    QVERIFY(row >= 0);
    // The table shows the model through a proxy of its own.
    const QModelIndex index = table->model()->index(row, ProductTableModel::ActionsColumn);
    // visualRect() is in viewport coordinates, so the button's rectangle is too, and the click
    // below must go to the viewport rather than to the table. The rectangle is invalid when the
    // row does not offer the action.
    const QRect button = view.productActions()->buttonRect(index, table->visualRect(index), action);
    QVERIFY(button.isValid());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, button.center());
    QCoreApplication::processEvents();
}

// Reads the stored record, not the model, so that a test can tell a wrong stock from a view that
// was not refreshed. The id must exist: the index found is used without a check.
double quantityOf(AppFixture &app, const QString &id) {
    const RecordList &inventory = app.list(CollectionId::Inventory);
    return inventory.at(indexOfRecord(inventory, id)).toObject().value("quantity").toDouble();
}

// The water of the seed stock bought: 10 packs of 6 bottles at 7 200 each, through the form.
void supplyTenPacks(AppFixture &app, InventoryView &view) {
    // Leaves 48 + 10 × 6 = 108 bottles, one supply movement and one expense of 10 × 7 200 = 72 000
    // Ar. The choice below is matched by a text that contains the stock, so this works only while
    // the water still stands at 48.
    view.supplyButton()->click();
    SupplyEditor *form = view.supplyEditor();
    choose(form->productChoice(), "Bouteilles d'Eau 1.5L — stock : 48 bouteille");
    // The pack size and the price were filled in by choosing the product; the quantity is the one
    // field left to type.
    type(form->quantityEdit(), "10");
    // Queued before the click because the question is asked while the click is handled. The supply
    // uses this answer up, so a later question in the same test is declined unless a new answer is
    // queued.
    app.dialogs.confirmAnswers = {true};
    form->saveButton()->click();
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows of the
// slot it is named after. Q_OBJECT in a .cpp file is why the generated .moc file is included at
// the end.
class TestRestaurantViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Follows one purchase through the form, the stock table, the movement list and the expenses.
    // A pack of 6 at 7 200 Ar gives 1 200 Ar a bottle; 10 packs add 60 bottles to the 48 in stock
    // and cost 72 000 Ar.
    void supplyFormConvertsPacksIntoBottles() {
        AppFixture app(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
        InventoryView view(*app.services, app.host.get());
        showInWindow(view);
        attachModelTester(view.productModel());
        QCOMPARE(view.supplyButton()->accessibleName(), QString("Approvisionner / Créer Stock"));
        view.supplyButton()->click();
        QVERIFY(view.isSupplyFormOpen());
        // The same button opens and closes the form, and its accessible name tells which of the
        // two the next click does.
        QCOMPARE(view.supplyButton()->accessibleName(), QString("Annuler"));

        SupplyEditor *form = view.supplyEditor();
        QCOMPARE(
            comboTexts(form->productChoice()),
            (QStringList{"-- Nouveau produit --", "Riz Luxe — stock : 50 kg",
                         "Savonnettes — stock : 100 pièce", "Bouteilles d'Eau 1.5L — stock : 48 bouteille"}));
        choose(form->productChoice(), "Bouteilles d'Eau 1.5L — stock : 48 bouteille");
        // Choosing an existing product fills the form from its record, so a supply starts from the
        // last known pack size and prices.
        QCOMPARE(form->nameEdit()->text(), QString("Bouteilles d'Eau 1.5L"));
        QCOMPARE(form->purposeChoice()->currentText(), QString("Produit vendu directement en restauration"));
        QCOMPARE(form->unitsPerPurchaseEdit()->text(), QString("6"));
        QCOMPARE(form->packagingPriceEdit()->text(), QString("7200"));
        QCOMPARE(form->sellPriceEdit()->text(), QString("2500"));
        QVERIFY(form->restaurantBox()->isChecked());
        // 7 200 / 6 = 1 200, shown with a dot between the thousands. It needs no quantity, whereas
        // the summary below asks for one before it can convert anything.
        QCOMPARE(form->unitCostLabel()->text(), QString("1.200 Ar"));
        QCOMPARE(form->summaryLabel()->text(),
                 QString("Saisissez une quantité achetée pour voir la conversion et la dépense."));
        type(form->quantityEdit(), "10");
        QCOMPARE(form->summaryLabel()->text(),
                 QString("Entrée calculée : 60 bouteille — Dépense stock : 72.000 Ar"));

        app.dialogs.confirmAnswers = {true};
        form->saveButton()->click();
        // The fake dialog records the question followed by the caption of its confirming button in
        // brackets. Comparing the whole list also proves that one question was asked, not two.
        QCOMPARE(app.dialogs.questions,
                 QStringList{"Confirmer cet approvisionnement / cette mise à jour du produit ? [Confirmer]"});
        QVERIFY(!view.isSupplyFormOpen());
        QCOMPARE(view.supplyButton()->accessibleName(), QString("Approvisionner / Créer Stock"));
        QCOMPARE(stockText(view, "Bouteilles d'Eau 1.5L"), QString("108 bouteille"));
        // Cells are joined by " | ", and the product cell carries its second line after " / ". The
        // 108 is the stock after the movement, and the last cell, the actions, has no text.
        QCOMPARE(
            rowText(*view.movementModel(), 0),
            QString("02/03/2026 | Bouteilles d'Eau 1.5L / Approvisionnement : 10 Pack × 6 bouteille = 60 "
                    "bouteille | Entrée | +60 | 108 | "));
        // Saving a supply also writes an expense, which stands first in the list of transactions.
        const QJsonObject expense = app.list(CollectionId::Transactions).first().toObject();
        QCOMPARE(expense.value("amount").toDouble(), 72000.0);
        QCOMPARE(expense.value("description").toString(),
                 QString("Achat stock — Bouteilles d'Eau 1.5L : 10 Pack"));
    }

    // Creates a product of its own: the purpose decides which fields are shown and required, and
    // the chosen units name them. Two saves are refused, for the price and then the quantity,
    // before the third goes through on the same form.
    void supplyFormFollowsPurposeAndUnits() {
        AppFixture app(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
        InventoryView view(*app.services, app.host.get());
        showInWindow(view);
        view.supplyButton()->click();
        SupplyEditor *form = view.supplyEditor();
        // isVisibleTo(form) asks whether the widget would show if the form did, so the result
        // depends on the form's own choices and not on the state of the window.
        QVERIFY(form->kitchenHint()->isVisibleTo(form));
        QVERIFY(!form->unitCostLabel()->isVisibleTo(form));

        choose(form->purposeChoice(), "Produit vendu directement en restauration");
        QVERIFY(form->restaurantBox()->isChecked());
        QCOMPARE(form->categoryChoice()->currentText(), QString("Restaurant"));
        QVERIFY(!form->kitchenHint()->isVisibleTo(form));
        QVERIFY(form->unitCostLabel()->isVisibleTo(form));
        QCOMPARE(form->sellPriceEdit()->placeholderText(), QString("Obligatoire"));

        // A unit of its own, typed after "AUTRE (À PRÉCISER)", names the fields.
        choose(form->saleUnitChoice()->combo(), "AUTRE (À PRÉCISER)");
        type(form->saleUnitChoice()->otherEdit(), "canette");
        choose(form->purchaseUnitChoice()->combo(), "Carton");
        QStringList captions;
        // The captions are collected by object name once both units are chosen, since their
        // wording is built from the units: "canette" for the sale and "Carton" for the purchase.
        for (const QLabel *label : form->findChildren<QLabel *>("fieldLabel"))
            captions << label->text();
        QVERIFY2(captions.contains("Nombre de canette dans 1 Carton *"), qPrintable(captions.join('|')));
        QVERIFY(captions.contains("Prix de vente par canette (Ar) — OBLIGATOIRE"));

        type(form->nameEdit(), "Jus de mangue");
        type(form->unitsPerPurchaseEdit(), "24");
        // A decimal comma and a space between thousands must both be understood: "1,5" is one and
        // a half cartons and "48 000" is forty-eight thousand. The sale price is left empty for
        // the first refusal.
        type(form->quantityEdit(), "1,5");
        type(form->packagingPriceEdit(), "48 000");
        form->saveButton()->click();
        // The whole list is compared, so the missing price has to be the only complaint. Later
        // checks use last(), because the alerts pile up over the test.
        QCOMPARE(app.dialogs.alerts, QStringList{supplyMessages::sellPriceMissing});

        type(form->sellPriceEdit(), "3000");
        // The price is given first; otherwise the save would stop again at the missing price and
        // the quantity would not be reached.
        type(form->quantityEdit(), "-2");
        form->saveButton()->click();
        QCOMPARE(app.dialogs.alerts.last(), supplyMessages::badQuantity);

        type(form->quantityEdit(), "1,5");
        app.dialogs.confirmAnswers = {true};
        form->saveButton()->click();
        // A product that does not exist yet gets another question than the update of a known one.
        QCOMPARE(app.dialogs.questions.last(),
                 QString("Confirmer la création et l’entrée de ce stock ? [Confirmer]"));
        // 1.5 cartons × 24 = 36 cans in stock, counted in the unit that was typed; the expense is
        // 1.5 × 48 000 = 72 000 Ar.
        QCOMPARE(stockText(view, "Jus de mangue"), QString("36 canette"));
        QCOMPARE(app.list(CollectionId::Transactions).first().toObject().value("amount").toDouble(), 72000.0);
    }

    // Two quantities on either side of the limit: the water's alert threshold is 12, and reaching
    // it already counts as low.
    void lowStockIsMarked_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("text");

        // The expected text covers the warning sign as well as the colour, so the low stock is not
        // told by colour alone. Above the threshold both disappear, and the tone is an empty
        // string.
        QTest::newRow("at the threshold") << 12.0 << "red"
                                          << "⚠ 12 bouteille";
        QTest::newRow("one above") << 13.0 << ""
                                   << "13 bouteille";
    }
    void lowStockIsMarked() {
        QFETCH(double, quantity);
        AppFixture app;
        // toArray() and toObject() give copies, so the changed product is put back into the array
        // and the array into the store. This happens before the view is built, which then reads
        // the new quantity from the start.
        QJsonArray inventory = app.list(CollectionId::Inventory).toArray();
        QJsonObject water = inventory.at(2).toObject();
        water.insert("quantity", quantity);
        inventory.replace(2, water);
        app.set(CollectionId::Inventory, inventory);
        InventoryView view(*app.services, app.host.get());
        showInWindow(view);
        const QModelIndex stock = view.productModel()->index(2, ProductTableModel::StockColumn);
        QTEST(stock.data(BadgeToneRole).toString(), "tone");
        QTEST(stock.data().toString(), "text");
    }

    // A movement is changed and then cancelled, and both the stock and the expense must follow: 48
    // + 60 = 108 bottles, then 48 + 30 = 78, then 48 again with no expense left.
    void movementEditRebuildsTheStockAndTheExpense() {
        AppFixture app(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
        InventoryView view(*app.services, app.host.get());
        showInWindow(view);
        attachModelTester(view.movementModel());
        supplyTenPacks(app, view);
        QCOMPARE(quantityOf(app, "i3"), 108.0);

        // The last argument is the position of the action in the row: 0 opens the edit dialog, 1
        // further down cancels the movement.
        clickRowAction(view.movementTable()->view(), view.movementTable()->rowActions(), 0,
                       MovementTableModel::ActionsColumn, 0);
        MovementEditDialog *dialog = view.movementDialog();
        QVERIFY(dialog);
        // The dialog edits the movement in stock units, hence 60 bottles and not 10 packs.
        QCOMPARE(dialog->valueEdit()->text(), QString("60"));
        QCOMPARE(dialog->dateField()->dateText(), QString("2026-03-02"));
        // A refused value leaves the dialog open, and the test goes on typing in the same one.
        type(dialog->valueEdit(), "-1");
        dialog->saveButton()->click();
        QCOMPARE(app.dialogs.alerts.last(), QString("Quantité invalide."));

        type(dialog->valueEdit(), "30");
        // No answer is queued here: saving an edited movement goes through without a question,
        // unlike a supply or a cancellation.
        dialog->saveButton()->click();
        QCOMPARE(quantityOf(app, "i3"), 78.0);
        QCOMPARE(stockText(view, "Bouteilles d'Eau 1.5L"), QString("78 bouteille"));
        QCOMPARE(view.movementModel()->index(0, MovementTableModel::QuantityColumn).data().toString(),
                 QString("+30"));
        // The expense shrinks in proportion: 30 of the 60 bottles at 1 200 Ar each make 36 000 Ar.
        QCOMPARE(app.list(CollectionId::Transactions).first().toObject().value("amount").toDouble(), 36000.0);

        // Cancelling the supply takes the stock back and removes its expense.
        app.dialogs.confirmAnswers = {true};
        clickRowAction(view.movementTable()->view(), view.movementTable()->rowActions(), 0,
                       MovementTableModel::ActionsColumn, 1);
        QCOMPARE(app.dialogs.questions.last(),
                 QString("Annuler ce mouvement de entrée pour \"Bouteilles d'Eau 1.5L\" ? Le stock sera "
                         "recalculé et la "
                         "dépense d’achat correspondante sera supprimée. [Confirmer]"));
        // 78 less the 30 bottles of the cancelled supply gives the seed stock back.
        QCOMPARE(quantityOf(app, "i3"), 48.0);
        QVERIFY(app.list(CollectionId::Transactions).isEmpty());
        QCOMPARE(view.movementModel()->rowCount(), 0);
    }

    // A manual count replaces the stock instead of adding to it and creates no expense. It is
    // offered for the rice, counted by hand, but not for the water, which is sold directly.
    void manualCountFromTheStockTable() {
        AppFixture app(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
        InventoryView view(*app.services, app.host.get());
        showInWindow(view);
        // Only the products counted by hand have the button.
        const QModelIndex water =
            view.productTable()->view()->model()->index(2, ProductTableModel::ActionsColumn);
        // The index was taken from the table's own model, as visualRect() needs. A button the row
        // does not offer has an invalid rectangle, so its absence can be checked without clicking.
        QVERIFY(!view.productActions()
                     ->buttonRect(water, view.productTable()->view()->visualRect(water),
                                  ProductActionsDelegate::Count)
                     .isValid());

        clickProductAction(view, "Riz Luxe", ProductActionsDelegate::Count);
        CountDialog *dialog = view.countDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->countEdit()->text(), QString("50"));
        QCOMPARE(dialog->commentEdit()->text(), QString("Inventaire manuel / consommation interne"));
        // Set as a whole, the word gets past the filtering of single keys, so saving has to check
        // the value by itself.
        type(dialog->countEdit(), "quarante");
        dialog->saveButton()->click();
        QCOMPARE(app.dialogs.alerts.last(), QString("Quantité réelle invalide."));
        // Typed key by key, the field keeps what a quantity in a dividing unit allows.
        dialog->countEdit()->clear();
        // Real key presses go through the field's filter one by one: the minus sign, the fourth
        // decimal and the letters are dropped, which leaves "1,234".
        QTest::keyClicks(dialog->countEdit(), "-1,2345kg");
        QCOMPARE(dialog->countEdit()->text(), QString("1,234"));
        type(dialog->countEdit(), "40");
        dialog->saveButton()->click();
        QCOMPARE(quantityOf(app, "i1"), 40.0);
        // The "=" marks a quantity that sets the stock, where a supply shows "+". The comment is
        // the one the dialog proposed.
        QCOMPARE(rowText(*view.movementModel(), 0),
                 QString("02/03/2026 | Riz Luxe / Inventaire manuel / consommation interne | Ajustement | "
                         "=40 | 40 | "));
        QVERIFY(app.list(CollectionId::Transactions).isEmpty());
    }

    // The entry column names the menu entry to pick and is empty when the key acts directly. The
    // offered column lists the entries the menu must show, and the action column is the one that
    // must run in the end.
    void stockRowActionsFromTheKeyboard_data() {
        QTest::addColumn<QString>("product");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("action");

        const QStringList manual{"Inventaire", "Appro.", "Suppr."};
        const QStringList automatic{"Appro.", "Suppr."};
        // A default-constructed flag set is empty, which means no modifier.
        const Qt::KeyboardModifiers none;
        // Enter runs the first button of the row. That is the count for the rice here and the
        // supply for the water below, which has no count.
        QTest::newRow("counted by hand, Enter")
            << "i1" << Qt::Key_Return << none << "" << QStringList() << int(ProductActionsDelegate::Count);
        QTest::newRow("counted by hand, Delete")
            << "i1" << Qt::Key_Delete << none << "" << QStringList() << int(ProductActionsDelegate::Delete);
        QTest::newRow("counted by hand, Shift+F10")
            << "i1" << Qt::Key_F10 << Qt::KeyboardModifiers(Qt::ShiftModifier) << "Appro." << manual
            << int(ProductActionsDelegate::Supply);
        QTest::newRow("sold, Enter") << "i3" << Qt::Key_Return << none << "" << QStringList()
                                     << int(ProductActionsDelegate::Supply);
        QTest::newRow("sold, menu key")
            << "i3" << Qt::Key_Menu << none << "Suppr." << automatic << int(ProductActionsDelegate::Delete);
    }

    void stockRowActionsFromTheKeyboard() {
        // Each product row offers its own buttons: the count only for the products counted by hand.
        QFETCH(QString, product);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, entry);
        QFETCH(QStringList, offered);
        QFETCH(int, action);
        AppFixture app(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
        InventoryView view(*app.services, app.host.get());
        showInWindow(view);
        QTableView *table = view.productTable()->view();
        // Searched by record id in the table's own model, so the index fits the table whatever the
        // order of its rows.
        int row = -1;
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            if (table->model()->index(r, 0).data(RecordIdRole).toString() == product)
                row = r;
        }
        QVERIFY(row >= 0);
        // The buttons are painted, so their captions reach assistive tools through the accessible
        // text of the cell.
        QCOMPARE(table->model()->index(row, ProductTableModel::ActionsColumn).data(Qt::AccessibleTextRole),
                 QVariant((product == "i1" ? QStringList{"Inventaire", "Appro.", "Suppr."}
                                           : QStringList{"Appro.", "Suppr."})
                              .join(", ")));

        // Keeps the record and the action of each run. Comparing the whole list afterwards catches
        // an action that runs twice as well as one that runs for another row.
        QList<std::pair<QString, int>> runs;
        connect(view.productActions(), &ProductActionsDelegate::triggered, this,
                [&runs](const QModelIndex &index, ProductActionsDelegate::Action run) {
                    runs.append({index.data(RecordIdRole).toString(), int(run)});
                });
        // The keys act on the current row of the focused table. The current cell is in the product
        // column, so the actions must answer without the user moving to their column.
        table->setFocus();
        table->setCurrentIndex(table->model()->index(row, ProductTableModel::ProductColumn));
        // Returns the entries the menu offered, an empty list when the key opened none. It must
        // come before the check of the runs, since this is where the action is triggered.
        QCOMPARE(pressKey(table, key, modifiers, entry), offered);
        QCOMPARE(runs, (QList<std::pair<QString, int>>{{product, action}}));
    }

    // The supply comes first so that the product has a movement and an expense to take along. The
    // same deletion is then declined once and confirmed once.
    void deletingAProductAsksAndTakesItsMovements() {
        AppFixture app(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
        InventoryView view(*app.services, app.host.get());
        showInWindow(view);
        supplyTenPacks(app, view);
        // The answer queued by supplyTenPacks() was used for the supply, so this question is
        // declined and all three products stay.
        clickProductAction(view, "Bouteilles d'Eau 1.5L", ProductActionsDelegate::Delete);
        QVERIFY(app.dialogs.questions.last().startsWith("SUPPRESSION DÉFINITIVE DU PRODUIT\n"));
        QVERIFY(app.dialogs.questions.last().endsWith("[Supprimer définitivement]"));
        QCOMPARE(app.list(CollectionId::Inventory).size(), 3); // declined

        app.dialogs.confirmAnswers = {true};
        clickProductAction(view, "Bouteilles d'Eau 1.5L", ProductActionsDelegate::Delete);
        QCOMPARE(app.list(CollectionId::Inventory).size(), 2);
        QVERIFY(app.list(CollectionId::StockMovements).isEmpty());
        // The expense of the purchase goes with its movement, so the accounts keep no trace of a
        // product that no longer exists.
        QVERIFY(app.list(CollectionId::Transactions).isEmpty());
        QCOMPARE(view.productTable()->countLabel()->text(), QString("2 PRODUITS"));
    }

    // Narrows four movements by text, type and day, exports what is left and resets. Newest first,
    // the rows are c, a, b, d, although the records are stored as a, b, c, d.
    void movementFiltersCombine() {
        AppFixture app(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
        auto movement = [](const QString &id, const QString &product, const QString &kind,
                           const QString &date) {
            // The quantity and both stocks are the same whatever the type. An exit therefore also
            // shows 1 as the stock after it, which is the figure expected in the export.
            return QJsonObject{{"id", id},           {"productId", product}, {"type", kind}, {"date", date},
                               {"quantityAdded", 1}, {"previousStock", 0},   {"newStock", 1}};
        };
        app.set(CollectionId::StockMovements,
                QJsonArray{movement("a", "i3", "OUT", "2026-03-01T09:00:00.000Z"),
                           movement("b", "i3", "IN", "2026-03-01T08:00:00.000Z"),
                           movement("c", "i1", "OUT", "2026-03-02T09:00:00.000Z"),
                           movement("d", "gone", "OUT", "2026-02-27T09:00:00.000Z")});
        InventoryView view(*app.services, app.host.get());
        showInWindow(view);
        attachModelTester(view.movementModel());
        MovementTableModel *model = view.movementModel();
        QCOMPARE(model->rowCount(), 4);
        QVERIFY(!view.resultCount()->isVisibleTo(&view));
        QCOMPARE(model->index(0, MovementTableModel::ProductColumn).data().toString(), QString("Riz Luxe"));
        // Movement d names a product that is not in the stock. Its row stays in the list under a
        // general name instead of vanishing.
        QCOMPARE(model->index(3, MovementTableModel::ProductColumn).data().toString(),
                 QString("Produit inconnu"));

        // Spaces around the text and capitals do not count. The search keeps a and b, the two
        // movements of the water; the type filter below then leaves a.
        view.searchEdit()->setText("  BOUTEILLES ");
        QCOMPARE(model->rowCount(), 2);
        view.typeButtons()->button(2)->click(); // "Sorties"
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->index(0, 0).data(RecordIdRole).toString(), QString("a"));
        QVERIFY(view.resultCount()->isVisibleTo(&view));
        QCOMPARE(view.resultCount()->text(), QString("1 résultat(s)"));

        // The export holds the movements the filters keep, the exit as a negative quantity.
        QCOMPARE(view.exportCsvButton()->accessibleName(), "Exporter les mouvements en CSV");
        QCOMPARE(view.exportXlsxButton()->accessibleName(), "Exporter les mouvements en Excel");
        // The fake file chooser hands out this path, so it has to be set before the click on the
        // export.
        app.files.savePath = app.dir.filePath("mouvements.csv");
        view.exportCsvButton()->click();
        QCOMPARE(app.files.lastSuggestedName, "mouvements-stock.csv");
        QCOMPARE(app.dialogs.alerts.last(), "Fichier CSV enregistré avec succès :\n" + app.files.savePath);
        // Taken from the row on screen, so the file is checked to say the same as the table. The
        // quantity is not: the exit is written as -1.
        const QString product = model->index(0, MovementTableModel::ProductColumn).data().toString();
        const QString type = model->index(0, MovementTableModel::TypeColumn).data().toString();
        QCOMPARE(csvLines(app.files.savePath),
                 (QStringList{"Date;Produit;Type;Quantité;Stock après;Commentaire",
                              "01/03/2026;" + product + ";" + type + ";-1;1;"}));

        // Clearing the text leaves the "Sorties" filter in place. Movement c passes both remaining
        // filters, being an exit of 2 March.
        view.searchEdit()->clear();
        view.dayFilter()->setDateText("2026-03-02");
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->index(0, 0).data(RecordIdRole).toString(), QString("c"));

        // One click clears the text, the type and the day together; the button then hides, having
        // nothing left to reset.
        view.resetButton()->click();
        QCOMPARE(model->rowCount(), 4);
        QVERIFY(view.typeButtons()->button(0)->isChecked());
        QVERIFY(!view.resetButton()->isVisibleTo(&view));
    }

    // At the smallest window (1080 × 700: the view beside the open sidebar is 742 × 580) the
    // products' names are read in full, nothing scrolls sideways, and a filter neither moves the
    // filter bar nor narrows the search.
    void stockAtTheSmallestWindow() {
        AppFixture app(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
        // Must come before showInWindow(), which gives the view the size of this host.
        app.host->resize(742, 580);
        app.set(CollectionId::StockMovements,
                QJsonArray{QJsonObject{{"id", "a"},
                                       {"productId", "i3"},
                                       {"type", "OUT"},
                                       {"date", "2026-03-01T09:00:00.000Z"},
                                       {"quantityAdded", 2},
                                       {"previousStock", 50},
                                       {"newStock", 48},
                                       {"comment", "Vente restaurant — commande de la table 3"}}});
        InventoryView view(*app.services, app.host.get());
        showInWindow(view);
        QTableView *products = view.productTable()->view();
        // The delegate leaves a padding of 10 pixels on either side of the text.
        const QFontMetrics metrics(products->font());
        for (int row = 0; row < products->model()->rowCount(); ++row) {
            const QString name =
                products->model()->index(row, ProductTableModel::ProductColumn).data().toString();
            // The 20 is twice the 10 pixels of padding. The name is passed to QVERIFY2 so that a
            // failure tells which product does not fit.
            QVERIFY2(metrics.horizontalAdvance(name) + 20 <=
                         products->columnWidth(ProductTableModel::ProductColumn),
                     qPrintable(name));
        }
        // A scroll bar whose maximum is 0 has nowhere to go: the columns fit into the viewport.
        for (QTableView *table : {products, view.movementTable()->view()})
            QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
        auto *scroll = view.findChild<QScrollArea *>("inventoryScroll");
        QVERIFY(scroll);
        QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());

        // Both rectangles are kept from before the filter. The reset button appears with it, and
        // these positions show whether it pushed anything aside.
        const QRect search = view.searchEdit()->geometry();
        const QRect table = view.movementTable()->geometry();
        QVERIFY(search.width() >= 300);
        view.typeButtons()->button(2)->click();
        // The button's appearance is laid out through events; without this the comparison could
        // pass on the old layout.
        QCoreApplication::processEvents();
        QVERIFY(view.resetButton()->isVisible());
        QCOMPARE(view.searchEdit()->geometry(), search);
        QCOMPARE(view.movementTable()->geometry(), table);
        // Saves pictures for a person to look at, only when the variable names a folder. The
        // folder must already exist, as saving a picture does not create it, and the result of
        // saving is not checked.
        if (const QString dir = qEnvironmentVariable("ORVALIA_SCREENSHOTS"); !dir.isEmpty()) {
            view.grab().save(dir + "/stock-742x580-top.png");
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            view.grab().save(dir + "/stock-742x580-bottom.png");
        }
    }

    // The header button follows the tab: it creates a table, a menu item or an order, and for an
    // order it calls the function supplied along with the orders panel.
    void restaurantTabsAndHeaderButton() {
        AppFixture app;
        bool newOrderAsked = false;
        auto *panel = new QLabel("orders");
        RestaurantView view(
            *app.services,
            [&](AppServices &) {
                // The lambdas capture local variables by reference, so panel and newOrderAsked are
                // declared before the view that may call them.
                return OrdersPanel{panel, [&] { newOrderAsked = true; }};
            },
            app.host.get());
        QCOMPARE(view.currentTab(), RestaurantView::Tab::Tables);
        QCOMPARE(view.headerButton()->accessibleName(), QString("Créer une Table"));
        view.showTab(RestaurantView::Tab::Menu);
        QCOMPARE(view.headerButton()->accessibleName(), QString("Nouveau Menu"));
        view.showTab(RestaurantView::Tab::Orders);
        QCOMPARE(view.headerButton()->accessibleName(), QString("Nouvelle Commande"));
        QCOMPARE(view.ordersPanel(), panel);
        view.headerButton()->click();
        QVERIFY(newOrderAsked);

        // Without an orders panel the tab shows a placeholder and the view still works.
        RestaurantView plain(*app.services, {}, app.host.get());
        QVERIFY(plain.ordersPanel());
    }

    // Takes a table through creation, a refused duplicate, a refused deletion and a confirmed one.
    // The pending order must block the deletion before any question is asked.
    void tablesAreCreatedOnceAndKeptWhileAnOrderWaits() {
        AppFixture app;
        RestaurantView view(*app.services, {}, app.host.get());
        view.headerButton()->click();
        TableDialog *dialog = view.tableDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->capacityEdit()->text(), QString("4"));
        QCOMPARE(dialog->saveButton()->accessibleName(), QString("Enregistrer la table"));
        // The spaces around the name are dropped: the question at the end shows "Terrasse A"
        // without them.
        type(dialog->nameEdit(), " Terrasse A ");
        dialog->saveButton()->click();
        QCOMPARE(app.list(CollectionId::Tables).size(), 1);
        QCOMPARE(view.tableGrid()->findChildren<QFrame *>("tableCard").size(), 1);

        view.openNewTable();
        // Differs from the stored name by its capitals alone and still counts as the same table.
        type(view.tableDialog()->nameEdit(), "terrasse a");
        view.tableDialog()->saveButton()->click();
        QCOMPARE(app.dialogs.alerts, QStringList{"Cette table existe déjà."});
        QCOMPARE(app.list(CollectionId::Tables).size(), 1);

        // The id is given at saving, so it is read back to tie the orders below to this table.
        const QString id = app.list(CollectionId::Tables).first().toObject().value("id").toString();
        app.set(CollectionId::Orders,
                QJsonArray{QJsonObject{{"id", "o1"}, {"tableId", id}, {"status", "En attente"}}});
        view.deleteTableAsked(id);
        QCOMPARE(app.dialogs.alerts.last(), tableMessages::pendingOrder);
        QVERIFY(app.dialogs.questions.isEmpty());

        // Replaces the whole list, so the same order is now paid and no longer holds the table
        // back.
        app.set(CollectionId::Orders,
                QJsonArray{QJsonObject{{"id", "o1"}, {"tableId", id}, {"status", "Payé"}}});
        app.dialogs.confirmAnswers = {true};
        view.deleteTableAsked(id);
        QCOMPARE(app.dialogs.questions, QStringList{"Supprimer la table \"Terrasse A\" ? [Supprimer]"});
        QVERIFY(app.list(CollectionId::Tables).isEmpty());
    }

    // Adds a dish through the dialog and removes it from the list. The first save, without a
    // price, must leave the five seed dishes as they are and the dialog open for the second.
    void menuListAndForm() {
        AppFixture app(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        RestaurantView view(*app.services, {}, app.host.get());
        attachModelTester(view.menuModel());
        QCOMPARE(view.menuModel()->rowCount(), 5);
        QCOMPARE(rowText(*view.menuModel(), 0), QString("Zébu aux baies roses / Plat • Disponible • "
                                                        "02/03/2026 | Servi avec accompagnement du jour. | "
                                                        "25.000 Ar | "));

        view.showTab(RestaurantView::Tab::Menu);
        view.headerButton()->click();
        MenuItemDialog *dialog = view.menuItemDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->dateField()->dateText(), QString("2026-03-02"));
        QCOMPARE(dialog->categoryChoice()->currentText(), QString("Plat"));
        QVERIFY(dialog->availableBox()->isChecked());
        type(dialog->nameEdit(), "Soupe");
        dialog->dateField()->setDateText("2026-03-03");
        dialog->saveButton()->click(); // no price yet: nothing happens
        QCOMPARE(app.list(CollectionId::Menu).size(), 5);
        // Read as 4 500.5 and shown as "4.500,50": a fraction gets two decimals, while a whole
        // price such as 25.000 gets none.
        type(dialog->priceEdit(), "4 500,5");
        dialog->saveButton()->click();
        QCOMPARE(app.list(CollectionId::Menu).size(), 6);
        QCOMPARE(view.menuModel()->index(0, MenuTableModel::PriceColumn).data().toString(),
                 QString("4.500,50 Ar"));

        // Kept before the deletion, because the row will be gone afterwards. The final check
        // searches the store for this id and expects -1, meaning not found.
        const QString id = view.menuModel()->index(0, 0).data(RecordIdRole).toString();
        app.dialogs.confirmAnswers = {true};
        clickRowAction(view.menuTable()->view(), view.menuTable()->rowActions(), 0,
                       MenuTableModel::ActionsColumn, 1);
        QCOMPARE(app.dialogs.questions, QStringList{"Supprimer le menu \"Soupe\" ? [Supprimer]"});
        QCOMPARE(indexOfRecord(app.list(CollectionId::Menu), id), -1);
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots of the class.
QTEST_MAIN(TestRestaurantViews)
#include "tst_restaurantviews.moc"
