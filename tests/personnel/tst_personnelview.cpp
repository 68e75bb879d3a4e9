/*
 * Drives the personnel view as a user would, by typing, clicking and pressing keys, and checks
 * what comes out: stored records, table rows, questions, alerts and PDF lines. The fixture
 * supplies the collections and services and takes the place of the dialogs and the PDF writer. It
 * is created before the view in each test, so it is destroyed after it. A yes-or-no question is
 * answered from confirmAnswers in the order given, so a test sets the answers before the click
 * that asks. Table buttons are found by their position, so their tab must be shown first.
 */
#include "personnel/EmployeeDialog.h"
#include "personnel/EmployeeModel.h"
#include "personnel/PaySlipActions.h"
#include "personnel/PaySlipModel.h"
#include "personnel/PayrollPanel.h"
#include "personnel/PersonnelView.h"
#include "personnel/PersonnelViews.h"
#include "support/AppFixture.h"
#include "support/ViewChecks.h"
#include "widgets/Button.h"
#include "widgets/RecordTable.h"
#include "widgets/TableDelegates.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::personnel;
using namespace orvalia::test;

namespace {

// Replaces the whole text. setText does not emit textEdited, which Qt keeps for changes made by
// the user, so the signal is raised by hand for code that listens to it.
void type(QLineEdit *edit, const QString &text) {
    edit->setText(text);
    Q_EMIT edit->textEdited(text);
}

// The rectangle is in viewport coordinates. An invalid one means the row does not offer that
// button: the check then leaves this helper without clicking and the test is marked as failed.
// Pending events are processed afterwards so that the effects of the click can be read.
void clickAt(QTableView *table, const QRect &button) {
    QVERIFY(button.isValid());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, button.center());
    QCoreApplication::processEvents();
}

// As the tests below use it, action 0 opens the employee's form and action 1 asks to delete the
// employee.
void clickEmployeeAction(PersonnelView &view, int row, int action) {
    clickRowAction(view.employeeTable()->view(), view.employeeTable()->rowActions(), row,
                   EmployeeTableModel::ActionsColumn, action);
}

// isVisible is also false when a parent is hidden, so the table's tab has to be shown before true
// can be expected.
bool placeholderShown(RecordTable *table) {
    const auto *placeholder = table->view()->viewport()->findChild<QLabel *>("tablePlaceholder");
    return placeholder && placeholder->isVisible();
}

// The label must exist, so callers check placeholderShown first.
QString placeholderText(RecordTable *table) {
    return table->view()->viewport()->findChild<QLabel *>("tablePlaceholder")->text();
}

// Asks the delegate where it places the button for the row's current cell. The result is null when
// the action is not offered, as with Pay on a paid slip.
QRect slipButton(PersonnelView &view, int row, PaySlipActionsDelegate::Action action) {
    const QModelIndex index = view.slipTable()->view()->model()->index(row, PaySlipTableModel::ActionsColumn);
    return view.slipActions()->buttonRect(index, view.slipTable()->view()->visualRect(index), action);
}

// Changes one key in a copy of the settings and stores the whole object, so the other settings are
// kept.
void setCurrency(AppFixture &fixture, const QString &currency) {
    QJsonObject settings = fixture.collections->settings();
    settings.insert("currency", currency);
    fixture.collections->setSettings(settings);
}

// The view is really shown, because visibility checks and cell rectangles mean nothing on a hidden
// widget.
std::unique_ptr<PersonnelView> shownView(AppFixture &fixture) {
    auto view = std::make_unique<PersonnelView>(*fixture.services);
    view->resize(1200, 780);
    view->show();
    return view;
}

} // namespace

class TestPersonnelView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyRegister() {
        AppFixture fixture;
        // Goes through the factory, which returns a plain QWidget. No parent is given, so the test
        // owns the result.
        std::unique_ptr<QWidget> made(createPersonnelView(*fixture.services, nullptr));
        auto *view = qobject_cast<PersonnelView *>(made.get());
        QVERIFY(view);
        QVERIFY(view->findChild<QLabel *>("viewTitle"));
        QCOMPARE(view->findChild<QLabel *>("viewTitle")->text(), "Personnels");
        QCOMPARE(view->findChild<QLabel *>("viewSubtitle")->text(),
                 "Dossiers du personnel, paie, retenues facultatives et bulletins PDF.");
        made->resize(1200, 780);
        made->show();
        QVERIFY(view->isRegisterTabShown());
        QVERIFY(placeholderShown(view->employeeTable()));
        QCOMPARE(placeholderText(view->employeeTable()), "Aucun personnel enregistré.");
        // The placeholder of the slip table can only be visible once its tab is in front.
        view->showPayrollTab();
        QVERIFY(placeholderShown(view->slipTable()));
        QCOMPARE(placeholderText(view->slipTable()), "Aucun bulletin enregistré.");
        // The period field holds a full date set to the first of the month, though a slip is for a
        // month and year only.
        QCOMPARE(view->payrollPanel()->periodField()->date(), QDate(2024, 5, 1));
        // Nobody is chosen yet, so there is nothing to save.
        QVERIFY(!view->payrollPanel()->saveButton()->isEnabled());
    }

    void employeeFormCreatesAndEdits() {
        AppFixture fixture;
        auto view = shownView(fixture);
        // Attached before the first record exists, so the insertion, the change and the removal
        // below are all checked for model consistency.
        attachModelTester(view->employeeModel());
        view->newEmployeeButton()->click();
        EmployeeDialog *dialog = view->employeeDialog();
        QVERIFY(dialog);
        QVERIFY(view->openForm()->isOpen());
        QVERIFY(dialog->activeBox()->isChecked());
        QCOMPARE(dialog->salaryEdit()->text(), "0");
        QCOMPARE(dialog->dependentsBox()->value(), 0);
        QCOMPARE(dialog->contractChoice()->currentText(), "CDI");
        // "Choisir" is a prompt, not a kind of document: no type is preselected.
        QCOMPARE(dialog->idTypeChoice()->currentText(), "Choisir");

        // Blank required fields: nothing is stored and the form stays open.
        type(dialog->lastNameEdit(), "   ");
        // Spaces alone count as blank: the refusal marks the field through its "missing" property.
        dialog->saveButton()->click();
        QVERIFY(fixture.list(CollectionId::Employees).isEmpty());
        QVERIFY(dialog->lastNameEdit()->property("missing").toBool());
        QVERIFY(view->openForm()->isOpen());

        // The outer spaces must be gone in the stored record, where "Rakoto" is expected.
        type(dialog->lastNameEdit(), " Rakoto ");
        type(dialog->firstNameEdit(), "Jean");
        type(dialog->jobTitleEdit(), "Cuisinier");
        // Spaces separate the thousands and a comma starts the decimals, so this is stored as the
        // number 1250000.5.
        type(dialog->salaryEdit(), "1 250 000,5");
        dialog->dependentsBox()->setValue(2);
        dialog->saveButton()->click();
        QCOMPARE(fixture.list(CollectionId::Employees).size(), 1);
        const QJsonObject stored = fixture.list(CollectionId::Employees).first().toObject();
        QCOMPARE(stored.value("lastName").toString(), "Rakoto");
        QCOMPARE(stored.value("baseSalary").toDouble(), 1250000.5);
        QCOMPARE(stored.value("contractType").toString(), "CDI");
        QVERIFY(!view->openForm()->isOpen());
        QVERIFY(!placeholderShown(view->employeeTable()));
        // Cells are joined by " | " and the two parts of one cell by " / ". The stored 1250000.5
        // is shown as 1.250.000,50 with dots for thousands and two decimals, an empty value as a
        // dash, and the last cell, for the actions, has no text.
        QCOMPARE(rowText(*view->employeeModel(), 0),
                 "— | Rakoto Jean / Nationalité non renseignée • CDI | Cuisinier | — | 1.250.000,50 Ar | ");

        clickEmployeeAction(*view, 0, 0);
        // The dialog is fetched again after each opening: the pointer from the creation form is
        // not reused.
        dialog = view->employeeDialog();
        QVERIFY(dialog);
        // In the field the amount has no thousands separators and no padded decimals, so opening
        // and saving it again gives the same number.
        QCOMPARE(dialog->salaryEdit()->text(), "1250000,5");
        QCOMPARE(dialog->dependentsBox()->value(), 2);
        type(dialog->emailEdit(), "jean@hotel.mg");
        dialog->activeBox()->setChecked(false);
        dialog->saveButton()->click();
        QCOMPARE(fixture.list(CollectionId::Employees).size(), 1);
        // Editing replaces the record under its own identifier and adds no second one.
        QCOMPARE(fixture.list(CollectionId::Employees).first().toObject().value("id"), stored.value("id"));
        // Picks the fourth cell, the contact: a dash for the absent phone, then the address just
        // typed.
        QCOMPARE(rowText(*view->employeeModel(), 0).section(" | ", 3, 3), "— / jean@hotel.mg");
        // An inactive employee is not offered for payroll.
        QCOMPARE(view->payrollPanel()->employeeChoice()->count(), 1);

        // The first click is answered no and must leave the record, the second is answered yes and
        // removes it.
        fixture.dialogs.confirmAnswers = {false, true};
        clickEmployeeAction(*view, 0, 1);
        QCOMPARE(fixture.list(CollectionId::Employees).size(), 1);
        clickEmployeeAction(*view, 0, 1);
        QCOMPARE(fixture.dialogs.questions, (QStringList{"Supprimer ce personnel ? [Supprimer]",
                                                         "Supprimer ce personnel ? [Supprimer]"}));
        QVERIFY(fixture.list(CollectionId::Employees).isEmpty());
    }

    // Follows one slip from the form to payment, second print and deletion, each step building on
    // the one before.
    void paySlipMadePaidAndDeleted() {
        AppFixture fixture;
        auto view = shownView(fixture);
        view->openNewEmployee();
        EmployeeDialog *dialog = view->employeeDialog();
        type(dialog->lastNameEdit(), "Rakoto");
        type(dialog->firstNameEdit(), "Jean");
        type(dialog->jobTitleEdit(), "Chef");
        type(dialog->salaryEdit(), "800 000");
        dialog->dependentsBox()->setValue(2);
        dialog->saveButton()->click();
        QCOMPARE(fixture.list(CollectionId::Employees).size(), 1);

        view->showPayrollTab();
        PayrollPanel *panel = view->payrollPanel();
        attachModelTester(view->slipModel());
        // The entries read as last name, first name, dash, job title. The whole text is needed, so
        // changing this format breaks the lookup.
        choose(panel->employeeChoice(), "Rakoto Jean — Chef");
        QVERIFY(panel->saveButton()->isEnabled());
        QCOMPARE(panel->salaryEdit()->text(), "800000");
        // Salary and dependants are copied from the employee's record into the slip form.
        QCOMPARE(panel->dependentsBox()->value(), 2);
        QVERIFY(panel->allowanceList()->emptyNote()->isVisible());
        QCOMPARE(panel->allowanceList()->emptyNote()->text(),
                 "Aucune indemnité. Cliquez sur + pour ajouter une ligne.");

        panel->allowanceList()->addButton()->click();
        // A new line starts with a default label, so typing an amount is enough to make it
        // complete.
        QCOMPARE(panel->allowanceList()->labelEdits().first()->text(), "Indemnité");
        QVERIFY(!panel->allowanceList()->emptyNote()->isVisible());
        type(panel->allowanceList()->amountEdits().first(), "100 000");
        panel->deductionList()->addButton()->click();
        QCOMPARE(panel->deductionList()->labelEdits().first()->text(), "Autre institution");
        // The order is gross, CNaPS, OSTIE, IRSA, total withheld, net. Gross is 800.000 plus the
        // allowance of 100.000. The new deduction has no amount yet and counts as zero.
        QCOMPARE(panel->figureTexts(),
                 (QStringList{"900.000 Ar", "0 Ar", "0 Ar", "0 Ar", "0 Ar", "900.000 Ar"}));
        for (QCheckBox *box : {panel->cnapsBox(), panel->ostieBox(), panel->irsaBox()})
            box->setChecked(true);
        // CNaPS and OSTIE each take a hundredth of the 900.000 gross. With the IRSA, 9.000 + 9.000
        // + 79.900 = 97.900 is withheld, and 900.000 - 97.900 leaves 802.100.
        QCOMPARE(panel->figureTexts(),
                 (QStringList{"900.000 Ar", "9.000 Ar", "9.000 Ar", "79.900 Ar", "97.900 Ar", "802.100 Ar"}));

        // A label emptied while its amount stays is refused.
        type(panel->deductionList()->amountEdits().first(), "500");
        type(panel->deductionList()->labelEdits().first(), " ");
        panel->saveButton()->click();
        // The refusal is a single alert and nothing is stored, not even a slip without the faulty
        // line.
        QCOMPARE(fixture.dialogs.alerts.size(), 1);
        QVERIFY(fixture.list(CollectionId::PayrollRecords).isEmpty());
        // Removing the refused line clears the obstacle, and the figures go back to the 802.100
        // net expected further down.
        panel->deductionList()->removeButtons().first()->click();
        QVERIFY(panel->deductionList()->emptyNote()->isVisible());

        panel->saveButton()->click();
        QCOMPARE(fixture.list(CollectionId::PayrollRecords).size(), 1);
        // One click stores the slip and also produces its PDF.
        QCOMPARE(fixture.pdfs.size(), 1);
        // The file name is made of the last name and the period as year and month.
        QCOMPARE(fixture.pdfs.first().name, "BULLETIN_PAIE_Rakoto_2024-05.pdf");
        QCOMPARE(fixture.pdfs.first().pageFormat, "a4");
        QVERIFY(fixture.pdfs.first().lines.contains("NET À PAYER : 802.100 Ar"));
        QVERIFY(!placeholderShown(view->slipTable()));
        QCOMPARE(rowText(*view->slipModel(), 0),
                 "2024-05 | Rakoto Jean | 900.000 Ar | 802.100 Ar | À payer | ");
        // The form is kept as it was.
        QCOMPARE(panel->form().employeeId, fixture.list(CollectionId::Employees).first()["id"].toString());

        // Declined first, which must write nothing to the ledger, then accepted.
        fixture.dialogs.confirmAnswers = {false, true};
        clickAt(view->slipTable()->view(), slipButton(*view, 0, PaySlipActionsDelegate::Pay));
        QVERIFY(fixture.list(CollectionId::Transactions).isEmpty());
        clickAt(view->slipTable()->view(), slipButton(*view, 0, PaySlipActionsDelegate::Pay));
        QCOMPARE(fixture.dialogs.questions.last(),
                 "Confirmer le paiement de 802.100 Ar à Rakoto Jean ? [Confirmer le paiement]");
        const RecordList &ledger = fixture.list(CollectionId::Transactions);
        // Paying adds one ledger entry for the net amount, not for the gross.
        QCOMPARE(ledger.size(), 1);
        QCOMPARE(ledger.first()["category"].toString(), "Salaire");
        QCOMPARE(ledger.first()["amount"].toDouble(), 802100.0);
        QCOMPARE(rowText(*view->slipModel(), 0).section(" | ", 4, 4), "Payé");
        // Once paid the row no longer offers Pay, so the same slip cannot be paid a second time
        // from the table.
        QVERIFY(slipButton(*view, 0, PaySlipActionsDelegate::Pay).isNull());

        clickAt(view->slipTable()->view(), slipButton(*view, 0, PaySlipActionsDelegate::Print));
        QCOMPARE(fixture.pdfs.size(), 2);
        // The reprint is made from the record as it is now, so it shows the payment that the first
        // PDF could not have.
        QCOMPARE(fixture.pdfs.last().lines.last(), "Statut : PAYÉ");

        fixture.dialogs.confirmAnswers = {true};
        clickAt(view->slipTable()->view(), slipButton(*view, 0, PaySlipActionsDelegate::Delete));
        QCOMPARE(fixture.dialogs.questions.last(),
                 "Supprimer définitivement ce bulletin de paie ? [Supprimer]");
        QVERIFY(fixture.list(CollectionId::PayrollRecords).isEmpty());
        // Deleting a paid slip also takes back its ledger entry, so no salary payment remains
        // without a slip.
        QVERIFY(fixture.list(CollectionId::Transactions).isEmpty());
        QVERIFY(placeholderShown(view->slipTable()));
    }

    // Choosing an employee starts the slip afresh: the employee's salary and dependants, no line,
    // no box ticked; going back to "Sélectionner un personnel" keeps the lines.
    void choosingAnEmployeeStartsTheSlipAfresh() {
        AppFixture fixture;
        // The records are written straight into the collection before the view is made, so the
        // form and its checks play no part.
        fixture.set(CollectionId::Employees, {QJsonObject{{"id", "e1"},
                                                          {"lastName", "Rakoto"},
                                                          {"firstName", "Jean"},
                                                          {"jobTitle", "Chef"},
                                                          {"baseSalary", 800000},
                                                          {"dependents", 2}},
                                              QJsonObject{{"id", "e2"},
                                                          {"lastName", "Rabe"},
                                                          {"firstName", "Lova"},
                                                          {"jobTitle", "Serveuse"},
                                                          {"baseSalary", 400000},
                                                          {"dependents", 0}}});
        auto view = shownView(fixture);
        view->showPayrollTab();
        PayrollPanel *panel = view->payrollPanel();
        // Puts the form in a state where any leftover would show: one line in each list, an
        // amount, and the three boxes ticked.
        const auto fillIn = [panel] {
            panel->allowanceList()->addButton()->click();
            panel->deductionList()->addButton()->click();
            type(panel->allowanceList()->amountEdits().first(), "50 000");
            for (QCheckBox *box : {panel->cnapsBox(), panel->ostieBox(), panel->irsaBox()})
                box->setChecked(true);
        };
        choose(panel->employeeChoice(), "Rakoto Jean — Chef");
        fillIn();
        // Going from one employee straight to another is the case where the first one's lines
        // could slip into the second one's pay.
        choose(panel->employeeChoice(), "Rabe Lova — Serveuse");
        QCOMPARE(panel->salaryEdit()->text(), "400000");
        QCOMPARE(panel->dependentsBox()->value(), 0);
        QVERIFY(panel->allowanceList()->lines().isEmpty());
        QVERIFY(panel->deductionList()->lines().isEmpty());
        QVERIFY(panel->allowanceList()->emptyNote()->isVisible());
        for (QCheckBox *box : {panel->cnapsBox(), panel->ostieBox(), panel->irsaBox()})
            QVERIFY(!box->isChecked());
        // Only the new salary counts: the 50.000 allowance and the ticked contributions of the
        // previous employee are gone from the result too.
        QCOMPARE(panel->figureTexts(),
                 (QStringList{"400.000 Ar", "0 Ar", "0 Ar", "0 Ar", "0 Ar", "400.000 Ar"}));

        fillIn();
        // The prompt is not an employee, so nothing is reset: the one line in each list made by
        // fillIn remains.
        choose(panel->employeeChoice(), "Sélectionner un personnel");
        QCOMPARE(panel->allowanceList()->lines().size(), 1);
        QCOMPARE(panel->deductionList()->lines().size(), 1);
    }

    // A second slip for the same employee and month is asked first; while a save runs, its button
    // is disabled and a second click stores nothing.
    void secondSlipOfAMonthIsAsked() {
        AppFixture fixture;
        fixture.set(CollectionId::Employees, {QJsonObject{{"id", "e1"},
                                                          {"lastName", "Rakoto"},
                                                          {"firstName", "Jean"},
                                                          {"jobTitle", "Chef"},
                                                          {"baseSalary", 800000},
                                                          {"dependents", 0}}});
        auto view = shownView(fixture);
        view->showPayrollTab();
        PayrollPanel *panel = view->payrollPanel();
        choose(panel->employeeChoice(), "Rakoto Jean — Chef");

        // Gets one entry for each PDF save, so its length also tells how many saves reached that
        // step.
        QList<bool> enabledWhileSaving;
        // Takes the place of the PDF service and runs in the middle of a save, at the moment a
        // real user would have the file dialog open.
        fixture.services->savePdf = [&](const QString &, const PdfLines &, const QString &) {
            enabledWhileSaving << panel->saveButton()->isEnabled();
            panel->saveButton()->click(); // a second click while the file dialog is open
            return true;
        };
        panel->saveButton()->click();
        // A single entry: the button was disabled, so the click made inside the callback did not
        // start another save.
        QCOMPARE(enabledWhileSaving, QList<bool>{false});
        QCOMPARE(fixture.list(CollectionId::PayrollRecords).size(), 1);
        QVERIFY(fixture.dialogs.questions.isEmpty());
        // The button must come back after the save, or the form could be used only once.
        QVERIFY(panel->saveButton()->isEnabled());
        // Each figure is read with its value.
        QCOMPARE(panel->findChild<QLabel *>("netFigure")->accessibleName(), "Net à payer : 800.000 Ar");
        QCOMPARE(panel->findChild<QLabel *>("cnapsFigure")->accessibleName(), "CNaPS : 0 Ar");

        // Answered no: no record is added and no PDF is asked for, which is why enabledWhileSaving
        // keeps its one entry. The button is enabled again here too.
        fixture.dialogs.confirmAnswers = {false};
        panel->saveButton()->click();
        QCOMPARE(
            fixture.dialogs.questions.last(),
            "Un bulletin de paie de Rakoto Jean pour 05/2024 est déjà enregistré. En enregistrer un autre ? "
            "[Enregistrer un autre bulletin]");
        QCOMPARE(fixture.list(CollectionId::PayrollRecords).size(), 1);
        QCOMPARE(enabledWhileSaving.size(), 1);
        QVERIFY(panel->saveButton()->isEnabled());

        // Answered yes, the second slip stands beside the first and does not replace it.
        fixture.dialogs.confirmAnswers = {true};
        panel->saveButton()->click();
        QCOMPARE(fixture.list(CollectionId::PayrollRecords).size(), 2);
        QCOMPARE(enabledWhileSaving.size(), 2);

        // Another month is stored without a question.
        panel->periodField()->setDate(QDate(2024, 6, 1));
        // The questions pile up over the whole test, so the number is noted before the click and
        // compared after it.
        const qsizetype asked = fixture.dialogs.questions.size();
        panel->saveButton()->click();
        QCOMPARE(fixture.dialogs.questions.size(), asked);
        QCOMPARE(fixture.list(CollectionId::PayrollRecords).size(), 3);
    }

    // In the smallest window (a view 742 px wide) nothing asks for more width than there is.
    void registerFitsTheSmallestWindow() {
        AppFixture fixture;
        // Long names, a long function and a department, so the columns are tested with content
        // that hardly fits.
        fixture.set(CollectionId::Employees, {QJsonObject{{"id", "e1"},
                                                          {"employeeNumber", "EMP-0001"},
                                                          {"lastName", "RAKOTOARISOA"},
                                                          {"firstName", "Jean-Baptiste"},
                                                          {"jobTitle", "Réceptionniste de nuit"},
                                                          {"department", "Hébergement"},
                                                          {"phone", "034 12 345 67"},
                                                          {"baseSalary", 1250000}}});
        // A plain parent of fixed width takes the place of the window. It owns the view and
        // destroys it at the end of the test.
        QWidget area;
        area.resize(742, 600);
        auto *view = new PersonnelView(*fixture.services, &area);
        view->resize(742, 600);
        area.show();
        QCoreApplication::processEvents();
        // When the variable names a folder, a picture of each tab is saved there for a person to
        // look at. Without it nothing is written and the checks are the same.
        if (const QString folder = qEnvironmentVariable("ORVALIA_SHOTS_DIR"); !folder.isEmpty())
            view->grab().save(folder + "/personnel.png");
        // A window cannot be made narrower than this hint allows, so a larger value would push the
        // view beyond the space it has.
        QVERIFY2(view->minimumSizeHint().width() <= 742,
                 qPrintable(QString::number(view->minimumSizeHint().width())));
        // The name (bold after its avatar, on two lines at most above the nationality) and the
        // function (on two lines at most above its department) are read in full; nothing scrolls sideways.
        QTableView *table = view->employeeTable()->view();
        QFont bold = table->font();
        bold.setBold(true);
        const QString name = table->model()->index(0, EmployeeTableModel::NameColumn).data().toString();
        // The name is measured in bold, which is wider than the table's normal font, and with 66
        // pixels less than the column, as it does not have the full width to itself.
        QVERIFY2(readsInFull(name, QFontMetrics(bold),
                             table->columnWidth(EmployeeTableModel::NameColumn) - 66, true),
                 qPrintable(name));
        const QString job = table->model()->index(0, EmployeeTableModel::JobColumn).data().toString();
        QVERIFY2(readsInFull(job, QFontMetrics(table->font()),
                             table->columnWidth(EmployeeTableModel::JobColumn) - 20, true),
                 qPrintable(job));
        // A maximum of 0 means the horizontal bar has no range, so no column lies outside the
        // visible width.
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
        view->showPayrollTab();
        QCoreApplication::processEvents();
        if (const QString folder = qEnvironmentVariable("ORVALIA_SHOTS_DIR"); !folder.isEmpty())
            view->grab().save(folder + "/payroll.png");
    }

    void otherCurrencyHidesStatutoryBoxes() {
        AppFixture fixture;
        auto view = shownView(fixture);
        view->showPayrollTab();
        PayrollPanel *panel = view->payrollPanel();
        QVERIFY(panel->cnapsBox()->isVisible());
        // Ticked before the currency changes, so the test can see the change untick it.
        panel->irsaBox()->setChecked(true);
        QVERIFY(panel->statutoryNote()->text().startsWith("Paramètres intégrés : SME général 300.000 Ar"));

        // The view is already open: it must follow the new setting without being made again.
        setCurrency(fixture, "EUR");
        QVERIFY(!panel->cnapsBox()->isVisible());
        // A box that was hidden but still ticked would go on withholding an amount the user can
        // neither see nor remove.
        QVERIFY(!panel->irsaBox()->isChecked());
        QVERIFY(panel->statutoryNote()->text().startsWith("La devise du logiciel est EUR."));
        const QLabel *salaryCaption = nullptr;
        // The caption is found through its buddy, the field it belongs to. This also proves that
        // the link between label and field exists.
        for (const QLabel *label : panel->findChildren<QLabel *>()) {
            if (label->buddy() == panel->salaryEdit())
                salaryCaption = label;
        }
        QVERIFY(salaryCaption);
        QCOMPARE(salaryCaption->text(), "Salaire de base (€)");
        // No employee is chosen in this test: the figures follow the fields alone.
        type(panel->salaryEdit(), "2000,5");
        panel->deductionList()->addButton()->click();
        type(panel->deductionList()->amountEdits().first(), "100");
        // 2000,5 is shown with two decimals and 100 with none: decimals appear only when there is
        // a fraction. The typed deduction is in no statutory figure but in the total withheld, and
        // 2.000,50 - 100 = 1.900,50.
        QCOMPARE(panel->figureTexts(),
                 (QStringList{"2.000,50 €", "0 €", "0 €", "0 €", "100 €", "1.900,50 €"}));
    }

    void slipRowActionsFromTheKeyboard() {
        // "Payer" is offered while a slip is unpaid only.
        AppFixture fixture;
        // The unpaid slip is stored second but created later. As the newest comes first, it stands
        // in row 0 and the paid one in row 1.
        fixture.set(
            CollectionId::PayrollRecords,
            {QJsonObject{{"id", "paid"}, {"createdAt", "2026-01-31T10:00:00.000Z"}, {"paidAt", "2026-02-01"}},
             QJsonObject{{"id", "due"}, {"createdAt", "2026-02-28T10:00:00.000Z"}}});
        auto view = shownView(fixture);
        view->showPayrollTab();
        QTableView *table = view->slipTable()->view();
        QCOMPARE(table->model()->index(0, 0).data(RecordIdRole).toString(), "due");
        const QStringList unpaid{"PDF", "Payer", "Supprimer le bulletin"};
        const QStringList paid{"PDF", "Supprimer le bulletin"};
        // The actions cell is painted by a delegate and has no widgets to read aloud, so its
        // accessible text lists the actions the row offers.
        const auto readOut = [table](int row) {
            return table->model()->index(row, PaySlipTableModel::ActionsColumn).data(Qt::AccessibleTextRole);
        };
        QCOMPARE(readOut(0), QVariant(unpaid.join(", ")));
        QCOMPARE(readOut(1), QVariant(paid.join(", ")));

        QList<std::pair<QString, int>> runs;
        // Notes the record and the action for each signal, whether it came from the menu or
        // directly from a key.
        connect(view->slipActions(), &PaySlipActionsDelegate::triggered, this,
                [&runs](const QModelIndex &index, PaySlipActionsDelegate::Action action) {
                    runs.append({index.data(RecordIdRole).toString(), int(action)});
                });
        table->setFocus();
        // The current cell is the employee's name, not the actions, so the keys must work from
        // another column of the row.
        table->setCurrentIndex(table->model()->index(0, PaySlipTableModel::EmployeeColumn));
        // Opens the row's menu, chooses the named entry and gives back the entries it held, so the
        // menu can be compared with the text read aloud.
        QCOMPARE(pressKey(table, Qt::Key_Menu, {}, "Payer"), unpaid);
        QTest::keyClick(table, Qt::Key_Down);
        // Shift+F10 is the second way to the same menu. On the paid row "Payer" must be absent
        // from it.
        QCOMPARE(pressKey(table, Qt::Key_F10, Qt::ShiftModifier, "Supprimer le bulletin"), paid);
        // An empty result means that no menu opened: Return runs the print directly, and Delete
        // the deletion.
        QVERIFY(pressKey(table, Qt::Key_Return).isEmpty());
        QVERIFY(pressKey(table, Qt::Key_Delete).isEmpty());
        // The paid slip gets a second delete request after its first one, so a request by itself
        // does not remove the row.
        QCOMPARE(runs, (QList<std::pair<QString, int>>{{"due", PaySlipActionsDelegate::Pay},
                                                       {"paid", PaySlipActionsDelegate::Delete},
                                                       {"paid", PaySlipActionsDelegate::Print},
                                                       {"paid", PaySlipActionsDelegate::Delete}}));
    }

    void slipsOfDeletedEmployeesAndOddRecords() {
        AppFixture fixture;
        // An employee without any detail, one whose last name is a number, and a value that is not
        // even an object.
        fixture.set(CollectionId::Employees,
                    {QJsonObject{{"id", "e1"}}, QJsonObject{{"lastName", 5}}, QJsonValue(3)});
        // One slip names an employee who no longer exists and has a net amount that is not a
        // number, one has allowances that are not a list, and the last is a plain text.
        fixture.set(CollectionId::PayrollRecords, {QJsonObject{{"id", "s1"},
                                                               {"employeeId", "gone"},
                                                               {"period", "2026-01"},
                                                               {"netPay", "abc"},
                                                               {"createdAt", "2026-01-31T10:00:00.000Z"}},
                                                   QJsonObject{{"id", "s2"},
                                                               {"employeeId", "e1"},
                                                               {"createdAt", "2026-02-28T10:00:00.000Z"},
                                                               {"allowances", "x"}},
                                                   QJsonValue("broken")});
        auto view = shownView(fixture);
        attachModelTester(view->employeeModel());
        attachModelTester(view->slipModel());
        view->showPayrollTab();
        // Records that cannot be understood still get a row and are not dropped, so the counts
        // match what is stored.
        QCOMPARE(view->employeeModel()->rowCount(), 3);
        // The plain number 3 is shown as an employee with every field absent, with the same
        // fallback texts as an incomplete record.
        QCOMPARE(rowText(*view->employeeModel(), 2),
                 "— |  / Nationalité non renseignée • Contrat non renseigné |  | — | 0 Ar | ");
        QCOMPARE(view->slipModel()->rowCount(), 3);
        QCOMPARE(rowText(*view->slipModel(), 0), " |  | 0 Ar | 0 Ar | À payer | "); // s2, newest
        // An identifier that matches nobody gives "Personnel supprimé", while s2, whose employee
        // exists without a name, has an empty cell. The amount "abc" is read as 0.
        QCOMPARE(rowText(*view->slipModel(), 1), "2026-01 | Personnel supprimé | 0 Ar | 0 Ar | À payer | ");

        // A slip cannot be printed without its employee: an alert is shown and no PDF is made.
        clickAt(view->slipTable()->view(), slipButton(*view, 1, PaySlipActionsDelegate::Print));
        QCOMPARE(fixture.dialogs.alerts, QStringList{"Personnel introuvable pour ce bulletin."});
        QVERIFY(fixture.pdfs.isEmpty());
        // The employee of s2 exists, so it prints although the name is empty and the allowances
        // are unreadable.
        clickAt(view->slipTable()->view(), slipButton(*view, 0, PaySlipActionsDelegate::Print));
        QCOMPARE(fixture.pdfs.size(), 1);

        fixture.dialogs.confirmAnswers = {true};
        // Payment, unlike printing, does not need the employee. The question then says "ce
        // personnel" in place of a name.
        clickAt(view->slipTable()->view(), slipButton(*view, 1, PaySlipActionsDelegate::Pay));
        QCOMPARE(fixture.dialogs.questions.last(),
                 "Confirmer le paiement de 0 Ar à ce personnel ? [Confirmer le paiement]");
        // The ledger entry keeps the period and uses "Personnel" where the name would stand, so it
        // can still be traced to its month.
        QCOMPARE(fixture.list(CollectionId::Transactions).first()["description"].toString(),
                 "Salaire net versé — Personnel — 2026-01");
    }
};

// Views, dialogs and menus are real widgets here, so a full widget application is needed.
QTEST_MAIN(TestPersonnelView)
#include "tst_personnelview.moc"
