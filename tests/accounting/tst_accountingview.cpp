/*
 * Drives the accounting screen through its own buttons, fields and keys, then checks the result in
 * the table models, the figure cards, the messages and the documents produced. Each test builds
 * its own AppFixture, which holds the stored records, the clock, the file chooser, the recorded
 * alerts and the recorded PDFs, so no state passes from one test to the next. Records are put in
 * the fixture's collections, an AccountingView is built on its services, and later changes to the
 * store must reach the open view by themselves. The expected texts are exact, so a change of
 * wording, number format or sort order fails here.
 */
#include "accounting/AccountingView.h"
#include "accounting/IssuedDocumentsModel.h"
#include "accounting/LedgerModel.h"
#include "accounting/ManualEntryDialog.h"
#include "accounting/StatementPeriodDialog.h"
#include "domain/IssuedDocuments.h"
#include "domain/frontdesk/Invoice.h"
#include "support/AppFixture.h"
#include "support/ExportChecks.h"
#include "support/ViewChecks.h"
#include "widgets/Button.h"
#include "widgets/FormFields.h"
#include "widgets/FormWindow.h"
#include "widgets/ListFilterBar.h"
#include "widgets/RecordTable.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::accounting;
using namespace orvalia::test;

namespace {

// Found by object name, so renaming that label in the table makes this return null, and the
// callers use the pointer unchecked.
QLabel *placeholder(const AccountingView &view) {
    return view.ledgerTable()->findChild<QLabel *>("tablePlaceholder");
}

// The three cards as "balance / revenue (lodging, restaurant, other) / expense".
QString cardsText(const AccountingView &view) {
    // One string for six labels lets a single comparison catch a card that was not refreshed. With
    // 140.000 of revenue and 27.000 of expense the text starts with the balance, 113.000.
    return view.balanceValue()->text() + " / " + view.revenueValue()->text() + " (" +
           view.lodgingValue()->text() + ", " + view.restaurantValue()->text() + ", " +
           view.otherRevenueValue()->text() + ") / " + view.expenseValue()->text();
}

} // namespace

// Each slot is run by Qt Test as a separate test; there is no init or cleanup step, so whatever a
// test needs has to be built inside it.
class TestAccountingView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The ledger searched, then limited to this month: the rows, their count and the cards follow.
    void ledgerSearchedAndLimitedToThisMonth() {
        AppFixture fixture; // today: 2 May 2024
        // Builds one ledger record from the fields that vary; the keys are those the store reads,
        // and the date is a plain ISO day without a time.
        const auto transaction = [](const QString &id, const QString &date, const QString &type,
                                    const QString &category, double amount, const QString &description) {
            return QJsonObject{{"id", id},         {"date", date},
                               {"type", type},     {"category", category},
                               {"amount", amount}, {"description", description}};
        };
        // The descriptions hold "Café" and "CAFÉ" so that one unaccented, lower-case search must
        // find both. One expense lies in April and three entries in May, which lets the search and
        // the period each remove different rows.
        fixture.set(
            CollectionId::Transactions,
            {transaction("t1", "2024-04-12", "expense", "Achat Stock", 20000, "Achat stock — Café : 2 Sac"),
             transaction("t2", "2024-05-01", "revenue", "Restauration", 50000, "Encaissement restauration"),
             transaction("t3", "2024-05-02", "expense", "Achat Stock", 7000, "Achat stock — CAFÉ moulu"),
             transaction("t4", "2024-05-02", "revenue", "Hebergement", 90000,
                         "Encaissement facture client")});
        // The view keeps working on the fixture's services and host, so the fixture has to be
        // declared first: locals are destroyed in reverse order, and the view then goes before
        // what it uses.
        AccountingView view(*fixture.services, fixture.host.get());
        view.show();
        ListFilterBar *bar = view.ledgerFilter();
        QCOMPARE(view.model()->rowCount(), 4);
        QCOMPARE(view.ledgerTable()->countLabel()->text(), "4 opérations");
        // Revenue is 90.000 + 50.000 = 140.000, expense is 20.000 + 7.000 = 27.000, and the
        // balance is their difference, 113.000.
        QCOMPARE(cardsText(view), "113.000 Ar / 140.000 Ar (90.000 Ar, 50.000 Ar, 0 Ar) / 27.000 Ar");

        // Typed words are gathered, then filtered once; accents and case are ignored.
        QSignalSpy filtered(bar, &ListFilterBar::filterChanged);
        // Four keys are sent in a row. The count must still be 0 right after them, and wait() then
        // runs the event loop until the delayed signal comes; a count of 1 shows that the four
        // keys caused one filtering and not four.
        QTest::keyClicks(bar->searchField(), "cafe");
        QCOMPARE(filtered.count(), 0);
        QVERIFY(filtered.wait());
        QCOMPARE(filtered.count(), 1);
        QCOMPARE(view.model()->rowCount(), 2);
        // The rows run from newest to oldest, the reverse of the order in which these two were
        // stored: t3 is of 2 May, t1 of 12 April.
        QCOMPARE(view.model()->entryRow(0).id, "t3");
        QCOMPARE(view.model()->entryRow(1).id, "t1");
        // The cards add up the rows kept and not the whole ledger: both matches are expenses, so
        // revenue drops to 0 and the balance is -27.000.
        QCOMPARE(cardsText(view), "-27.000 Ar / 0 Ar (0 Ar, 0 Ar, 0 Ar) / 27.000 Ar");
        QCOMPARE(bar->resultLabel()->text(), "2 résultats");
        QVERIFY(bar->resetButton()->isVisible());

        // "Ce mois-ci" fills both days from the clock and keeps May.
        bar->quickButton(Period::Quick::ThisMonth)->click();
        // The clock says 2 May, yet the period runs to the last day of the month and not to today.
        QCOMPARE(bar->fromField()->date(), QDate(2024, 5, 1));
        QCOMPARE(bar->toField()->date(), QDate(2024, 5, 31));
        QVERIFY(bar->quickButton(Period::Quick::ThisMonth)->isChecked());
        // The period is added to the search, which is still "cafe": t1 is dropped for its April
        // date, while t2 and t4 stay hidden because their text does not match.
        QCOMPARE(view.model()->rowCount(), 1);
        QCOMPARE(view.model()->entryRow(0).id, "t3");
        QCOMPARE(cardsText(view), "-7.000 Ar / 0 Ar (0 Ar, 0 Ar, 0 Ar) / 7.000 Ar");

        // A new entry of the period shows at once; "Réinitialiser" brings every entry back.
        bar->searchField()->clear();
        // Applies the emptied search at once, so the checks below need no wait for the typing
        // delay. The month is still chosen, which leaves t2, t3 and t4: 140.000 - 7.000 = 133.000.
        bar->flushTyping();
        QCOMPARE(view.model()->rowCount(), 3);
        QCOMPARE(cardsText(view), "133.000 Ar / 140.000 Ar (90.000 Ar, 50.000 Ar, 0 Ar) / 7.000 Ar");
        bar->resetButton()->click();
        // The reset must clear the period as well as the text: the choice of every date is checked
        // again, the April expense is back in the sums and the result count is blank, since
        // nothing is filtered any more.
        QVERIFY(bar->everyDateButton()->isChecked());
        QCOMPARE(view.model()->rowCount(), 4);
        QVERIFY(bar->resultLabel()->text().isEmpty());
        QCOMPARE(cardsText(view), "113.000 Ar / 140.000 Ar (90.000 Ar, 50.000 Ar, 0 Ar) / 27.000 Ar");
    }

    // The ledger exports the rows its filter keeps, newest first, as French spreadsheets read them.
    void ledgerExportsWhatItShows() {
        AppFixture fixture; // today: 2 May 2024
        // The data covers the awkward cases of a CSV file: accents, an amount with a fraction, and
        // a description containing the semicolon that also separates the columns.
        fixture.set(CollectionId::Transactions, {QJsonObject{{"id", "t1"},
                                                             {"date", "2024-04-12"},
                                                             {"type", "expense"},
                                                             {"category", "Achat Stock"},
                                                             {"amount", 20000},
                                                             {"description", "Achat stock — Café"}},
                                                 QJsonObject{{"id", "t2"},
                                                             {"date", "2024-05-01"},
                                                             {"type", "revenue"},
                                                             {"category", "Restauration"},
                                                             {"amount", 50000.5},
                                                             {"description", "Encaissement; table 4"}},
                                                 QJsonObject{{"id", "t3"},
                                                             {"date", "2024-05-02"},
                                                             {"type", "expense"},
                                                             {"category", "Achat Stock"},
                                                             {"amount", 7000},
                                                             {"description", "Achat stock — Thé"}}});
        AccountingView view(*fixture.services, fixture.host.get());
        view.show();
        // The accessible names are compared because they say which list is exported and in which
        // format, for someone who does not see the button.
        QCOMPARE(view.exportCsvButton()->accessibleName(), "Exporter le grand livre en CSV");
        QCOMPARE(view.exportXlsxButton()->accessibleName(), "Exporter le grand livre en Excel");
        view.ledgerFilter()->quickButton(Period::Quick::ThisMonth)->click();
        QCOMPARE(view.model()->rowCount(), 2);

        // Cancelled: nothing written, nothing said.
        view.exportCsvButton()->click();
        // The suggested name carries the first and last day of the active period, so it is built
        // even when the user then gives up. No save path has been set yet, which the fixture
        // treats as a cancelled choice.
        QCOMPARE(fixture.files.lastSuggestedName, "grand-livre-2024-05-01-au-2024-05-31.csv");
        QVERIFY(fixture.dialogs.alerts.isEmpty());

        // Setting a path makes the next file choice succeed; it stays in force until it is
        // replaced, so each export below sets its own first.
        fixture.files.savePath = fixture.dir.filePath("ledger.csv");
        view.exportCsvButton()->click();
        QCOMPARE(fixture.dialogs.alerts.last(),
                 "Fichier CSV enregistré avec succès :\n" + fixture.files.savePath);
        // The April entry is left out by the month filter. Days are written day first, amounts
        // with a decimal comma, two decimals and no grouping (50000.5 becomes 50000,50), and the
        // text with a semicolon is quoted so that it stays in one column.
        QCOMPARE(csvLines(fixture.files.savePath),
                 (QStringList{"Date;Type;Catégorie;Description;Montant",
                              "02/05/2024;Dépense;Achat Stock;Achat stock — Thé;7000,00",
                              "01/05/2024;Recette;Restauration;\"Encaissement; table 4\";50000,50"}));

        fixture.files.savePath = fixture.dir.filePath("ledger.xlsx");
        view.exportXlsxButton()->click();
        QCOMPARE(fixture.dialogs.alerts.last(),
                 "Classeur enregistré avec succès :\n" + fixture.files.savePath);
        QFile workbook(fixture.files.savePath);
        QVERIFY(workbook.open(QIODevice::ReadOnly));
        // An xlsx workbook is a ZIP archive, and those begin with the letters PK. This tells a
        // real workbook from a CSV text saved under another extension, without reading its cells.
        QVERIFY(workbook.read(2) == "PK");

        // A place that cannot be written is said so.
        fixture.files.savePath = fixture.dir.filePath("missing/ledger.csv");
        // The folder "missing" is not created in the fixture's directory, so the file cannot be
        // opened there; the alert must name the path that failed.
        view.exportCsvButton()->click();
        QCOMPARE(fixture.dialogs.alerts.last(),
                 "Impossible d’écrire le fichier à cet endroit :\n" + fixture.files.savePath);
    }

    // A description typed as a formula is exported as text, which a spreadsheet shows and never
    // runs; the amount stays a number.
    void ledgerExportKeepsFormulasAsText() {
        AppFixture fixture;
        fixture.set(CollectionId::Transactions,
                    {QJsonObject{{"id", "t1"},
                                 {"date", "2024-05-01"},
                                 {"type", "revenue"},
                                 {"category", "Autre"},
                                 {"amount", 1500},
                                 {"description", "=HYPERLINK(\"http://x.test\")"}}});
        AccountingView view(*fixture.services, fixture.host.get());
        view.show();
        fixture.files.savePath = fixture.dir.filePath("ledger.csv");
        view.exportCsvButton()->click();
        // An apostrophe goes before the equals sign, so the cell starts as text. The description
        // also contains quotation marks, so the field is put in quotes and each inner mark is
        // doubled, after the apostrophe has been added.
        QCOMPARE(csvLines(fixture.files.savePath),
                 (QStringList{"Date;Type;Catégorie;Description;Montant",
                              "01/05/2024;Recette;Autre;\"'=HYPERLINK(\"\"http://x.test\"\")\";1500,00"}));
    }

    // Counts are written in French: the thousands grouped.
    void longLedgerCountsInFrench() {
        AppFixture fixture;
        QJsonArray transactions;
        // A count of 1234 passes the thousand, the first size at which a grouping mark appears;
        // the amounts and the shared date play no part in the check.
        for (int i = 0; i < 1234; ++i)
            transactions.append(QJsonObject{{"id", QString("t%1").arg(i)},
                                            {"date", "2024-04-12"},
                                            {"type", "expense"},
                                            {"category", "Autre"},
                                            {"amount", 10},
                                            {"description", "Frais"}});
        fixture.set(CollectionId::Transactions, transactions);
        AccountingView view(*fixture.services, fixture.host.get());
        view.show();
        QCOMPARE(view.ledgerTable()->countLabel()->text(), "1.234 opérations");
    }

    // A ledger without entries shows zeros in its cards rather than blanks, and a message in place
    // of rows.
    void emptyLedger() {
        AppFixture fixture;
        AccountingView view(*fixture.services, fixture.host.get());
        view.show();
        QCOMPARE(cardsText(view), "0 Ar / 0 Ar (0 Ar, 0 Ar, 0 Ar) / 0 Ar");
        // A balance of exactly zero takes the positive tone, so the boundary belongs to that side;
        // the tone is a property of the label.
        QCOMPARE(view.balanceValue()->property("tone").toString(), "positive");
        QCOMPARE(view.model()->rowCount(), 0);
        QVERIFY(placeholder(view)->isVisible());
        QCOMPARE(placeholder(view)->text(), "Aucune transaction enregistrée");
    }

    // Follows an entry from the form to the store, then to the table and the cards, beside a
    // ledger row that comes from a booking and not from a transaction.
    void manualEntryShowsInTableAndCards() {
        AppFixture fixture;
        fixture.set(CollectionId::Bookings, {QJsonObject{{"id", "b1"},
                                                         {"status", "Payé"},
                                                         {"createdAt", "2024-04-01T08:00:00.000Z"},
                                                         {"totalPrice", 180000}}});
        AccountingView view(*fixture.services, fixture.host.get());
        view.show();
        // Attached before the entry is added, so that the model's change notices are checked while
        // the row goes in.
        attachModelTester(view.model());
        QCOMPARE(view.model()->rowCount(), 1);
        // Only a booking is stored, yet the ledger has a row: a paid booking is shown as lodging
        // revenue dated from its creation. The last two cells are revenue and expense, and the one
        // that does not apply is a dash.
        QCOMPARE(rowText(*view.model(), 0),
                 "01/04/2024 | Réservation chambre | Hebergement | 180.000 Ar | -");
        QVERIFY(!placeholder(view)->isVisible());

        view.newEntryButton()->click();
        ManualEntryDialog *dialog = view.manualEntryDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->expenseChoice()->isChecked());
        QCOMPARE(dialog->categoryChoice()->currentText(), "Autre");
        QCOMPARE(dialog->categoryChoice()->count(), 7);
        QCOMPARE(dialog->categoryChoice()->itemText(2), "Vente / Boutique");

        // Incomplete: nothing happens, no message.
        QTest::keyClicks(dialog->amountEdit(), "250");
        // The amount is filled but the description is empty, so the form has to stay open with
        // nothing stored. The typed 250 remains in the field and is the amount saved further down.
        dialog->saveButton()->click();
        QVERIFY(view.manualEntryDialog());
        QVERIFY(fixture.list(CollectionId::Transactions).isEmpty());
        QVERIFY(fixture.dialogs.alerts.isEmpty());

        // The category is looked up by the value stored with the choice and not by its label,
        // since the two can differ.
        dialog->categoryChoice()->setCurrentIndex(dialog->categoryChoice()->findData("Charges"));
        dialog->descriptionEdit()->setPlainText("Facture JIRAMA\navril");
        // Enter in the amount saves, once.
        dialog->amountEdit()->setFocus();
        // Return pressed in the amount field must save and close the form. The size of 1 shows
        // that the key did not both submit the form and press its button, which would store the
        // entry twice.
        QTest::keyClick(dialog->amountEdit(), Qt::Key_Return);
        QVERIFY(!view.manualEntryDialog());
        QCOMPARE(fixture.list(CollectionId::Transactions).size(), 1);
        QCOMPARE(fixture.list(CollectionId::Transactions).at(0).toObject().value("date").toString(),
                 "2024-05-02");
        QCOMPARE(view.model()->rowCount(), 2);
        // The line break typed in the description is shown as a comma and a space, which keeps the
        // entry on one line of the table. The new row is first because its date, taken from the
        // clock, is later than the booking's.
        QCOMPARE(rowText(*view.model(), 0), "02/05/2024 | Facture JIRAMA, avril | Charges | - | 250 Ar");
        QCOMPARE(cardsText(view), "179.750 Ar / 180.000 Ar (180.000 Ar, 0 Ar, 0 Ar) / 250 Ar");

        // A revenue of category "Vente" counts under the other revenues; a new form starts again.
        view.newEntryButton()->click();
        // The dialog is fetched again: the earlier one closed with its form, so the old pointer
        // must not be used.
        dialog = view.manualEntryDialog();
        QVERIFY(dialog->expenseChoice()->isChecked());
        QVERIFY(dialog->amountEdit()->text().isEmpty());
        dialog->revenueChoice()->setChecked(true);
        dialog->categoryChoice()->setCurrentIndex(dialog->categoryChoice()->findData("Vente"));
        QTest::keyClicks(dialog->amountEdit(), "1000,5");
        QTest::keyClicks(dialog->descriptionEdit(), "Cartes postales");
        dialog->saveButton()->click();
        // The comma in "1000,5" is read as a decimal sign. Revenue becomes 180.000 + 1.000,50 =
        // 181.000,50, and taking off the 250 of expense leaves 180.750,50; the two decimals appear
        // just on the sums that have a fraction.
        QCOMPARE(cardsText(view), "180.750,50 Ar / 181.000,50 Ar (180.000 Ar, 0 Ar, 1.000,50 Ar) / 250 Ar");
        QCOMPARE(rowText(*view.model(), 0), "02/05/2024 | Cartes postales | Vente | 1.000,50 Ar | -");
    }

    // At the smallest window (the view beside the open sidebar is 742 × 580) the ledger does not
    // scroll sideways, and its dates and amounts are read in full beside a long description.
    void ledgerAtTheSmallestWindow() {
        AppFixture fixture;
        // The host takes its size before the view is built and the view then copies it, so the
        // layout is worked out for the narrow width from the start.
        fixture.host->resize(742, 580);
        fixture.set(
            CollectionId::Transactions,
            {QJsonObject{{"id", "t1"},
                         {"date", "2024-05-01"},
                         {"type", "revenue"},
                         {"category", "Hébergement"},
                         {"amount", 123456789.5},
                         {"description", "Règlement de la facture de M. RAKOTOARIMANANA Jean-Baptiste, "
                                         "chambre 204, séjour du 12 au 30 avril"}}});
        AccountingView view(*fixture.services, fixture.host.get());
        view.resize(fixture.host->size());
        view.show();
        // Lets the pending layout events run; before that the column widths and the scroll range
        // may not yet match the size just set.
        QCoreApplication::processEvents();
        QTableView *table = view.ledgerTable()->view();
        // A scroll range of 0 means the columns fit the visible width together.
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
        QVERIFY(view.width() <= fixture.host->width());
        // The figure cards go on more rows rather than cutting their amounts.
        for (QWidget *child : view.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY(child->minimumSizeHint().width() <= view.width());
        const QFontMetrics metrics(table->font());
        for (int column : {int(LedgerModel::DateColumn), int(LedgerModel::CategoryColumn),
                           int(LedgerModel::RevenueColumn)}) {
            const QString text = table->model()->index(0, column).data().toString();
            // The text is measured in the table's own font and must leave at least 20 pixels of
            // the column free. The text itself is the failure message, which tells which column
            // was too narrow.
            QVERIFY2(metrics.horizontalAdvance(text) + 20 <= table->columnWidth(column), qPrintable(text));
        }
        // Saves a picture when the environment names a folder and is skipped otherwise; it checks
        // nothing and cannot fail the test.
        if (const QString dir = qEnvironmentVariable("ORVALIA_SCREENSHOTS"); !dir.isEmpty()) {
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
            view.grab().save(dir + "/ledger-742x580.png");
        }
    }

    // Covers the negative tone of the balance, the two paper sizes of the statement, and an open
    // view following a ledger that is replaced.
    void negativeBalanceAndStatements() {
        AppFixture fixture;
        fixture.set(CollectionId::Transactions, {QJsonObject{{"id", "t1"},
                                                             {"date", "2024-05-01"},
                                                             {"type", "expense"},
                                                             {"category", "Restauration"},
                                                             {"amount", 5000},
                                                             {"description", "Gaz cuisine"}}});
        AccountingView view(*fixture.services, fixture.host.get());
        view.show();
        QCOMPARE(view.balanceValue()->text(), "-5.000 Ar");
        QCOMPARE(view.balanceValue()->property("tone").toString(), "negative");

        // Each statement asks its period first; this month is proposed.
        view.statementA4Button()->click();
        QVERIFY(view.statementPeriodDialog());
        // The proposed period is accepted as it stands. The fixture records the PDFs in the order
        // they are made, so A4 is at 0 and A5 at 1.
        view.statementPeriodDialog()->printButton()->click();
        view.statementA5Button()->click();
        view.statementPeriodDialog()->printButton()->click();
        QCOMPARE(fixture.pdfs.size(), 2);
        // The date in the name is the day of printing, 2 May, and not an end of the period, which
        // is the whole of May.
        QCOMPARE(fixture.pdfs.at(0).name, "ETAT_FINANCIER_RESTAURANT_A4_2024-05-02.pdf");
        QCOMPARE(fixture.pdfs.at(0).pageFormat, "a4");
        QCOMPARE(fixture.pdfs.at(1).name, "ETAT_FINANCIER_RESTAURANT_A5_2024-05-02.pdf");
        QCOMPARE(fixture.pdfs.at(1).pageFormat, "a5");
        QVERIFY(fixture.pdfs.at(1).lines.contains("Dépenses restaurant : 5.000 Ar"));
        QVERIFY(fixture.pdfs.at(1).lines.contains("01/05/2024 | DÉPENSE | Gaz cuisine"));

        QVERIFY(fixture.pdfs.at(1).lines.contains("Période : du 01/05/2024 au 31/05/2024"));

        // A restored ledger replaces the table and the cards.
        fixture.set(CollectionId::Transactions, {});
        QCOMPARE(view.model()->rowCount(), 0);
        QCOMPARE(view.balanceValue()->property("tone").toString(), "positive");
        QVERIFY(placeholder(view)->isVisible());
    }

    // The statement's form: its labelled days, the quick choices, a refused period, Enter and Escape.
    void statementPeriodForm() {
        // The clock is set in mid-June so that this month and last month are June and May. The two
        // sales fall on 31 May and 1 June, on either side of the boundary, and a period wrong by
        // one day would take in or lose one of them.
        AppFixture fixture(QDateTime(QDate(2024, 6, 12), QTime(9, 30)));
        fixture.set(CollectionId::Transactions, {QJsonObject{{"id", "t1"},
                                                             {"date", "2024-05-31"},
                                                             {"type", "revenue"},
                                                             {"category", "Restauration"},
                                                             {"amount", 12000},
                                                             {"description", "Dîner"}},
                                                 QJsonObject{{"id", "t2"},
                                                             {"date", "2024-06-01"},
                                                             {"type", "revenue"},
                                                             {"category", "Restauration"},
                                                             {"amount", 3000},
                                                             {"description", "Déjeuner"}}});
        fixture.host->activateWindow();
        // A widget has the keyboard focus only in an active window, so the focus check further
        // down would fail if this wait were left out.
        QVERIFY(QTest::qWaitForWindowActive(fixture.host.get()));
        AccountingView view(*fixture.services, fixture.host.get());
        view.show();

        view.statementA4Button()->click();
        StatementPeriodDialog *dialog = view.statementPeriodDialog();
        QVERIFY(dialog);
        QVERIFY(view.openForm()->isOpen());
        QCOMPARE(dialog->fromField()->date(), QDate(2024, 6, 1));
        QCOMPARE(dialog->toField()->date(), QDate(2024, 6, 30));
        QVERIFY(dialog->fromField()->hasFocus());
        for (DateField *field : {dialog->fromField(), dialog->toField()}) {
            bool labelled = false;
            // A label's buddy is the field it names, which is how a screen reader and a shortcut
            // link the two; each day field needs one such label.
            for (QLabel *label : dialog->findChildren<QLabel *>())
                labelled = labelled || label->buddy() == field;
            QVERIFY(labelled);
        }

        // The end before the start is refused in French and nothing is saved.
        dialog->toField()->setDate(QDate(2024, 5, 31));
        QTest::keyClick(dialog->fromField(), Qt::Key_Return);
        QCOMPARE(fixture.dialogs.alerts.last(),
                 "La date de fin de la période ne peut pas précéder sa date de début.");
        QVERIFY(view.openForm()->isOpen());
        // An invalid QDate stands for an emptied field. It gets its own message, so a missing day
        // is not reported as a wrong order.
        dialog->toField()->setDate(QDate());
        dialog->printButton()->click();
        QCOMPARE(fixture.dialogs.alerts.last(), "Indiquez la date de début et la date de fin de la période.");
        QVERIFY(fixture.pdfs.isEmpty());

        // "Mois dernier", then Enter in a day field prints May alone.
        dialog->lastMonthButton()->click();
        QCOMPARE(dialog->period().from, QDate(2024, 5, 1));
        QCOMPARE(dialog->period().to, QDate(2024, 5, 31));
        // Key_Enter is the key of the numeric pad, whereas the refused attempt above used
        // Key_Return; both have to submit the form.
        QTest::keyClick(dialog->toField(), Qt::Key_Enter);
        QVERIFY(!view.openForm()->isOpen());
        QCOMPARE(fixture.pdfs.size(), 1);
        QCOMPARE(fixture.pdfs.at(0).name, "ETAT_FINANCIER_RESTAURANT_A4_2024-06-12.pdf");
        const QStringList lines = fixture.pdfs.at(0).lines;
        QVERIFY(lines.contains("Période : du 01/05/2024 au 31/05/2024"));
        QVERIFY(lines.contains("31/05/2024 | RECETTE | Dîner"));
        // The June sale is left out although June is the current month: the printed period is the
        // one chosen in the form, and the clock only dates the file name.
        QVERIFY(!lines.contains("01/06/2024 | RECETTE | Déjeuner"));

        // "Cette année" covers both; Escape closes the form without printing.
        view.statementA5Button()->click();
        dialog = view.statementPeriodDialog();
        dialog->thisYearButton()->click();
        QCOMPARE(dialog->period().from, QDate(2024, 1, 1));
        QCOMPARE(dialog->period().to, QDate(2024, 12, 31));
        QTest::keyClick(dialog->fromField(), Qt::Key_Escape);
        // After Escape the form may be gone or merely closed, so both are accepted; the unchanged
        // count of PDFs below is what shows that nothing was printed.
        QVERIFY(!view.openForm() || !view.openForm()->isOpen());
        QCOMPARE(fixture.pdfs.size(), 1);
    }

    // The register of issued documents, newest first: a statement printed goes in it at once; it is
    // searched with accents ignored, and a document opens again in the preview with its first lines.
    void issuedDocumentsListedAndOpenedAgain() {
        AppFixture fixture; // today: 2 May 2024
        // Puts an invoice in the register the way issuing one does: the record becomes a document,
        // the document is composed for A4, and the composed lines are kept with the settings and
        // the time of issue. The tax is 20 % of 100.000, hence 20.000 and a total of 120.000.
        const auto invoice = [&fixture](const QString &id, const QString &guest, const QDateTime &issuedAt) {
            const QJsonObject record{
                {"id", id},
                {"guestName", guest},
                {"issuedAt", issuedAt.toUTC().toString(Qt::ISODateWithMs)},
                {"subtotal", 100000},
                {"taxRate", 20},
                {"taxAmount", 20000},
                {"totalPrice", 120000},
                {"lines", QJsonArray{QJsonObject{
                              {"kind", "Hébergement"}, {"description", "Chambre 101"}, {"amount", 100000}}}}};
            const InvoiceDocument document = InvoiceDocument::fromJson(record);
            const QJsonObject &settings = fixture.collections->settings();
            const IssuedDocument issued =
                issuedInvoice(composeInvoice(invoiceKind::clientBill, document, settings, issuedAt, "a4"),
                              document, settings, issuedAt);
            QVERIFY(fixture.collections->apply(issuedDocumentChange(*fixture.collections, issued)));
        };
        invoice("f1", "Hélène Rabé", QDateTime(QDate(2024, 4, 30), QTime(18, 0)));
        invoice("f2", "Rasoa", QDateTime(QDate(2024, 5, 2), QTime(9, 15)));

        AccountingView view(*fixture.services, fixture.host.get());
        view.show();
        // Lives until the test ends and so watches the rows added and filtered below; in this mode
        // an inconsistent model makes the test fail rather than only logging it.
        QAbstractItemModelTester tester(view.issuedModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModel *model = view.issuedTable()->view()->model();
        // Reads the cells through the view's own model, as the user sees them, and stops before
        // the actions column, which holds buttons instead of a value.
        const auto row = [model](int at) {
            QStringList cells;
            for (int column = 0; column < IssuedDocumentsModel::ActionsColumn; ++column)
                cells << model->index(at, column).data().toString();
            return cells.join(" | ");
        };
        QStringList headers;
        for (int column = 0; column < IssuedDocumentsModel::ActionsColumn; ++column)
            headers << model->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headers.join(" | "), "Type | Numéro | Date | Client / employé | Montant");
        QCOMPARE(view.issuedTable()->countLabel()->text(), "2 documents émis");
        QCOMPARE(row(0), "Facture | F2 | 02/05/2024 09:15 | Rasoa | 120.000 Ar");
        QCOMPARE(row(1), "Facture | F1 | 30/04/2024 18:00 | Hélène Rabé | 120.000 Ar");
        // The button is painted by a delegate and is no widget, so the model has to give its name
        // for assistive tools.
        QCOMPARE(model->index(0, IssuedDocumentsModel::ActionsColumn).data(Qt::AccessibleTextRole),
                 QVariant("Aperçu"));

        view.statementA4Button()->click();
        view.statementPeriodDialog()->thisMonthButton()->click();
        view.statementPeriodDialog()->printButton()->click();
        QCOMPARE(fixture.pdfs.size(), 1);
        // The fixture's clock is at 10:00, later than the invoice of 09:15, so the statement takes
        // the top row. It has no number, shows its period in the client column, and amounts to 0
        // because no transaction is stored.
        QCOMPARE(row(0), "État financier | — | 02/05/2024 10:00 | du 01/05/2024 au 31/05/2024 | 0 Ar");

        // Capitals without accents must find "Hélène". The month picked next is added to this
        // search, and since her invoice is of 30 April no row is left; the reset then shows the
        // two invoices and the statement.
        view.issuedFilter()->setFilter({"HELENE", {}});
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(view.issuedFilter()->resultLabel()->text(), "1 résultat");
        view.issuedFilter()->pickQuick(Period::Quick::ThisMonth);
        QCOMPARE(model->rowCount(), 0);
        view.issuedFilter()->reset();
        QCOMPARE(model->rowCount(), 3);

        // Enter on a row opens it in the preview, its lines as first printed with the copy's mark
        // under the title; a statement is composed again from its period.
        const RecordList &stored = fixture.list(CollectionId::IssuedDocuments);
        // The store keeps the order of arrival, so its record 0 is the first invoice, F1, which
        // the table, newest first, shows in row 2.
        const std::optional<IssuedDocument> first = issuedDocumentAt(*fixture.collections, 0);
        view.issuedTable()->view()->setFocus();
        view.issuedTable()->view()->setCurrentIndex(model->index(2, IssuedDocumentsModel::KindColumn));
        QTest::keyClick(view.issuedTable()->view(), Qt::Key_Return);
        QCOMPARE(fixture.pdfs.size(), 2);
        QCOMPARE(fixture.pdfs.last().name, first->fileName);
        QStringList copy = first->lines;
        // The expected copy is the stored text with the mark added to the number line alone, so
        // any other line that was composed anew and came out different would fail the comparison.
        copy.replace(copy.indexOf("N° F1"), "N° F1 — DUPLICATA");
        QCOMPARE(fixture.pdfs.last().lines, copy);
        // Triggers the row's first action without a mouse click, through the same signal that a
        // click on the button sends.
        view.issuedTable()->rowActions()->trigger(model->index(0, IssuedDocumentsModel::ActionsColumn), 0);
        QCOMPARE(fixture.pdfs.size(), 3);
        QStringList statementCopy = fixture.pdfs.first().lines;
        // A statement carries the mark on its first line, having no number line. The clock and the
        // ledger have not changed since it was printed, so composing it again must give the other
        // lines unchanged.
        statementCopy.first() += " — DUPLICATA";
        QCOMPARE(fixture.pdfs.last().lines, statementCopy);
        // The list is held by reference and therefore shows the current store: still three
        // records, so opening a document again does not enter the copy in the register.
        QCOMPARE(stored.size(), 3);
        QVERIFY(fixture.dialogs.alerts.isEmpty());
    }
};

// Creates the QApplication that the widgets need before it runs the slots. The moc output is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestAccountingView)
#include "tst_accountingview.moc"
