/*
 * Connects the staff register, the pay slip form and the slip history with the stored collections
 * and the dialogs. A user action is turned into a decision by a domain function and written
 * through decideAndWrite; the action methods do not touch the tables themselves. Those are
 * reloaded by refresh when Collections reports a change, wherever it came from. The slip form runs
 * in a shorter loop: each edit leads to recompute, which reads the form and shows the new figures.
 * Between widgets and actions only record ids are passed, and the record is looked up when it is
 * needed.
 */
#include "PersonnelView.h"

#include "EmployeeDialog.h"
#include "EmployeeModel.h"
#include "PaySlipActions.h"
#include "PaySlipModel.h"
#include "PayrollPanel.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/IssuedDocuments.h"
#include "domain/personnel/Employee.h"
#include "domain/personnel/Payroll.h"
#include "widgets/AppServices.h"
#include "widgets/Button.h"
#include "widgets/Card.h"
#include "widgets/DialogService.h"
#include "widgets/FormFields.h"
#include "widgets/Icons.h"
#include "widgets/RecordTable.h"
#include "widgets/Style.h"
#include "widgets/TableDelegates.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace orvalia::widgets;
using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::personnel {

// Builds both pages, then connects the signals, and only then loads the data. The two models and
// the actions delegate are children of the view; the other widgets get their parents from the
// layouts.
PersonnelView::PersonnelView(AppServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_editors(this, services)
    , m_registerTab(new QPushButton(QStringLiteral("Informations")))
    , m_payrollTab(new QPushButton(QStringLiteral("Paie")))
    , m_pages(new QStackedWidget)
    , m_newEmployee(new Button(QStringLiteral("Nouveau personnel"), Button::Kind::Primary))
    , m_register(new RecordTable(QStringLiteral("Aucun personnel enregistré.")))
    , m_employees(new EmployeeTableModel(this))
    , m_panel(new PayrollPanel)
    , m_history(new RecordTable(QStringLiteral("Aucun bulletin enregistré.")))
    , m_slips(new PaySlipTableModel(this))
    , m_slipActions(new PaySlipActionsDelegate(this)) {
    // The tables named for screen readers, which announce them when they take the focus.
    m_register->view()->setAccessibleName(QStringLiteral("Registre du personnel"));
    m_history->view()->setAccessibleName(QStringLiteral("Bulletins de paie"));
    setObjectName(QStringLiteral("personnelView"));

    // Heading and tabs.
    auto *title = new QLabel(QStringLiteral("Personnels"));
    title->setObjectName(QStringLiteral("viewTitle"));
    auto *subtitle =
        new QLabel(QStringLiteral("Dossiers du personnel, paie, retenues facultatives et bulletins PDF."));
    subtitle->setObjectName(QStringLiteral("viewSubtitle"));
    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(title);
    heading->addWidget(subtitle);
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("tabStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 4, 4, 4);
    stripLayout->setSpacing(4);
    // A button group is exclusive by default: checking one tab unchecks the other, so the show
    // methods need to check only their own.
    auto *tabs = new QButtonGroup(this);
    for (QPushButton *tab : {m_registerTab, m_payrollTab}) {
        tab->setCheckable(true);
        tab->setCursor(Qt::PointingHandCursor);
        tabs->addButton(tab);
        stripLayout->addWidget(tab);
    }
    m_registerTab->setIcon(appIcon(Icon::Person, palette::violet));
    m_payrollTab->setIcon(appIcon(Icon::File, palette::violet));
    auto *top = new QHBoxLayout;
    top->addLayout(heading, 1);
    top->addWidget(strip, 0, Qt::AlignBottom);

    // The register.
    m_newEmployee->setIcon(appIcon(Icon::Plus, palette::white));
    // Icon buttons named "Modifier" and "Supprimer" (their tooltips), so that the names and the
    // functions keep their room in a narrow window (a long one on two lines above the line under it).
    m_register->setModel(m_employees, 58, EmployeeTableModel::NameColumn, {100, 0, 160, 190, 130, 96});
    m_register->keepColumnWidth(EmployeeTableModel::SalaryColumn);
    m_register->keepColumnWidth(EmployeeTableModel::JobColumn);
    m_register->setMinimumStretchWidth(220);
    // In a narrow window the contact goes (the staff form shows it).
    m_register->hideColumnBelow(EmployeeTableModel::ContactColumn, 900);
    // The position in this list is the action number that actionTriggered reports: 0 for
    // "Modifier", 1 for "Supprimer".
    m_register->setRowActions(EmployeeTableModel::ActionsColumn,
                              {{QStringLiteral("Modifier"), true, Icon::Pencil, false},
                               {QStringLiteral("Supprimer"), true, Icon::Trash, true}});
    auto *registerCard = new Card(QStringLiteral("Registre du personnel"));
    auto *registerTop = new QHBoxLayout;
    registerTop->addStretch();
    registerTop->addWidget(m_newEmployee);
    registerCard->body()->addLayout(registerTop);
    registerCard->body()->addWidget(m_register, 1);

    // The payroll: the slip form above the history, in one scrolling page.
    auto *formCard = new Card(QStringLiteral("Établir un bulletin de paie"));
    formCard->body()->addWidget(m_panel);
    // The page scrolls rather than squeezing the form's rows and wrapped notes.
    formCard->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // The widths follow the order of the model's Column enum: 90 for the period, 0 for the
    // employee, 140 each for gross and net, 110 for the status and 180 for the actions.
    m_history->setModel(m_slips, 48, PaySlipTableModel::EmployeeColumn, {90, 0, 140, 140, 110, 180});
    m_history->keepColumnWidth(PaySlipTableModel::GrossColumn);
    m_history->keepColumnWidth(PaySlipTableModel::NetColumn);
    // Whether "Payer" shows depends on the row: the history's own delegate draws the actions.
    m_history->setActionsDelegate(PaySlipTableModel::ActionsColumn, m_slipActions);
    m_history->setMinimumHeight(330);
    auto *historyCard = new Card(QStringLiteral("Historique des bulletins"));
    historyCard->body()->addWidget(m_history, 1);
    auto *payrollPage = new QWidget;
    auto *payrollLayout = new QVBoxLayout(payrollPage);
    payrollLayout->setContentsMargins(0, 0, 4, 8);
    payrollLayout->setSpacing(16);
    payrollLayout->addWidget(formCard);
    payrollLayout->addWidget(historyCard);
    // Takes up the spare height in a tall window, after the two cards.
    payrollLayout->addStretch(1);
    auto *payrollScroll = new QScrollArea;
    // The page takes the width of the visible area, so the horizontal bar can stay off and only
    // the height scrolls.
    payrollScroll->setWidgetResizable(true);
    payrollScroll->setFrameShape(QFrame::NoFrame);
    payrollScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    payrollScroll->setObjectName(QStringLiteral("payrollScroll"));
    payrollScroll->setWidget(payrollPage);

    // The order fixes the page numbers: 0 is the register and 1 the payroll. showRegisterTab,
    // showPayrollTab and isRegisterTabShown rely on them.
    m_pages->addWidget(registerCard);
    m_pages->addWidget(payrollScroll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);

    connect(m_registerTab, &QPushButton::clicked, this, &PersonnelView::showRegisterTab);
    connect(m_payrollTab, &QPushButton::clicked, this, &PersonnelView::showPayrollTab);
    connect(m_newEmployee, &QPushButton::clicked, this, &PersonnelView::openNewEmployee);
    // Everything other than action 0 deletes, so a further row action needs a branch of its own
    // here.
    connect(m_register, &RecordTable::actionTriggered, this, [this](const QString &id, int action) {
        if (action == 0)
            openEmployee(id);
        else
            deleteEmployeeAsked(id);
    });
    connect(m_slipActions, &PaySlipActionsDelegate::triggered, this,
            [this](const QModelIndex &index, PaySlipActionsDelegate::Action action) {
                // The row is turned into a record id at once: the model can be reset while a
                // question is open, and the row number could then stand for another slip.
                const QString id = index.data(RecordIdRole).toString();
                switch (action) {
                case PaySlipActionsDelegate::Print:
                    printPaySlip(id);
                    break;
                case PaySlipActionsDelegate::Pay:
                    payPaySlipAsked(id);
                    break;
                case PaySlipActionsDelegate::Delete:
                    deletePaySlipAsked(id);
                    break;
                }
            });
    connect(m_panel, &PayrollPanel::edited, this, &PersonnelView::recompute);
    connect(m_panel, &PayrollPanel::employeeChosen, this, &PersonnelView::employeeChosen);
    connect(m_panel, &PayrollPanel::saveRequested, this, &PersonnelView::savePaySlipAsked);
    connect(&services.collections, &Collections::changed, this, &PersonnelView::refresh);

    // Captures a reference to the id source rather than a copy, so the services must outlive the
    // panel.
    m_panel->setIdSource([&ids = services.ids] { return ids.newId(); });
    m_panel->setCurrency(services.collections.currency());
    m_employees->setCurrency(services.collections.currency());
    // The lists are loaded before the first form is set, because setForm can select only an
    // employee who is already offered.
    refreshEmployees();
    refreshSlips();
    PayrollForm start;
    start.period = currentPayPeriod(services.clock);
    // setForm emits edited, which is connected by now, so this call also fills in the figures of
    // the blank form through recompute.
    m_panel->setForm(start);
    showRegisterTab();
}

// Checks the button as well as turning the page, so that a call from code leaves the tab strip
// right too. setChecked does not emit clicked, so this does not call itself again.
void PersonnelView::showRegisterTab() {
    m_registerTab->setChecked(true);
    m_pages->setCurrentIndex(0);
}

void PersonnelView::showPayrollTab() {
    m_payrollTab->setChecked(true);
    m_pages->setCurrentIndex(1);
}

bool PersonnelView::isRegisterTabShown() const {
    return m_pages->currentIndex() == 0;
}

// Reloads only what depends on the changed collection. Other collections have no effect on this
// view.
void PersonnelView::refresh(CollectionId id) {
    switch (id) {
    case CollectionId::Employees:
        refreshEmployees();
        refreshSlips(); // the names shown in the history
        break;
    case CollectionId::PayrollRecords:
        refreshSlips();
        break;
    case CollectionId::Settings:
        // The currency is what this view takes from the settings. The panel gets it first, since
        // it may untick the statutory boxes; the recompute at the end then reads the form as it
        // has become and shows the amounts in the new currency.
        m_panel->setCurrency(m_services.collections.currency());
        m_employees->setCurrency(m_services.collections.currency());
        refreshSlips();
        recompute();
        break;
    default:
        break;
    }
}

void PersonnelView::refreshEmployees() {
    const RecordList &employees = m_services.collections.list(CollectionId::Employees);
    m_employees->setEmployees(employees);
    // Offering the employees again does not emit employeeChosen, so a change in the register
    // leaves a slip being entered with its salary and lines.
    m_panel->setEmployeeChoices(payrollEmployeeChoices(employees));
}

// The names come from the employees and the currency from the settings, so a change to any of the
// three sources needs this full reload.
void PersonnelView::refreshSlips() {
    m_slips->setRecords(m_services.collections.list(CollectionId::PayrollRecords),
                        m_services.collections.list(CollectionId::Employees),
                        m_services.collections.currency());
}

// Runs after each edit. showFigures only writes labels and emits no edited, so this does not
// trigger itself. Nothing is stored here.
void PersonnelView::recompute() {
    m_panel->showFigures(computePayroll(payrollInput(m_panel->form(), m_services.collections.currency())));
}

void PersonnelView::employeeChosen(const QString &employeeId) {
    // Starts from the form as it stands, so that what is not replaced below, such as the month,
    // survives the change of employee.
    PayrollForm form = m_panel->form();
    form.employeeId = employeeId;
    // Finds nothing for the entry without an employee, and equally for an id that is no longer in
    // the collection; both are handled the same way.
    const std::optional<Employee> employee = findEmployee(m_services.collections, employeeId);
    if (!employee) {
        // Back to "Sélectionner un personnel": no salary, no dependant; the lines stay.
        form.baseSalary.clear();
        form.dependents = 0;
        m_panel->setForm(form);
        return;
    }
    // The employee's values are proposed; changing them here changes only this slip.
    form.baseSalary = amountFormText(employee->baseSalary);
    form.dependents = employee->dependents;
    // Lines and ticks entered for the employee chosen before must not end up on this one's slip.
    form.allowances.clear();
    form.deductions.clear();
    form.cnapsEnabled = form.ostieEnabled = form.irsaEnabled = false;
    // Its edited signal brings the figures up to date through recompute. employeeChosen is not
    // emitted again, as the selection is set by code.
    m_panel->setForm(form);
}

EmployeeDialog *PersonnelView::employeeDialog() const {
    return m_editors.content<EmployeeDialog>();
}

// The empty id marks a new employee: no record is found for it, so the dialog keeps its blank
// form.
void PersonnelView::openNewEmployee() {
    runEmployeeEditor(QStringLiteral("Nouveau personnel"), {});
}

// Does nothing if the employee has gone since the row was drawn; without this check the editor
// would open blank under the title for a modification.
void PersonnelView::openEmployee(const QString &employeeId) {
    if (findEmployee(m_services.collections, employeeId))
        runEmployeeEditor(QStringLiteral("Modifier le personnel"), employeeId);
}

void PersonnelView::runEmployeeEditor(const QString &title, const QString &editingId) {
    auto *dialog = new EmployeeDialog(currencySymbol(m_services.collections.currency()));
    if (const std::optional<Employee> employee = findEmployee(m_services.collections, editingId))
        dialog->setForm(EmployeeForm::fromEmployee(*employee));
    // The function reads the dialog's form when it is called, not when it is made, so it saves
    // what has been typed by then. The id is captured as a copy and does not depend on the
    // caller's string.
    m_editors.run(title, dialog, 760, [this, dialog, editingId] {
        return saveEmployee(m_services.collections, dialog->form(), editingId, m_services.clock,
                            m_services.ids);
    });
}

// Passes the decision as a function, not as a finished result, so it is worked out on the
// collections as they are when decideAndWrite calls it. The second function puts the question to
// the user.
void PersonnelView::deleteEmployeeAsked(const QString &employeeId) {
    decideAndWrite(
        m_services, [this, employeeId] { return deleteEmployee(m_services.collections, employeeId); },
        [this] {
            return m_services.dialogs.askConfirm(employeeMessages::deleteQuestion,
                                                 QStringLiteral("Supprimer"));
        });
}

void PersonnelView::savePaySlipAsked() {
    // One save at a time: the button stays disabled while its questions and the PDF's file
    // dialog are open, so that a second click cannot store a second slip.
    if (m_panel->isSaving())
        return;
    m_panel->setSaving(true);
    // The guard ends the saving state on every way out, including the early returns for a refusal
    // or a declined question.
    const auto saveEnds = qScopeGuard([this] { m_panel->setSaving(false); });

    PayrollForm form = m_panel->form();
    // A trial run whose change is not written. It shows a refusal before the user is asked about a
    // duplicate.
    const PaySlipSave saved = savePaySlip(m_services.collections, form, m_services.clock, m_services.ids);
    if (saved.decision.isRefused()) {
        m_services.dialogs.showAlert(saved.decision.message);
        return;
    }
    // A decision can be neither refused nor accepted; then there is nothing to store and nothing
    // to tell.
    if (!saved.decision.isAccepted())
        return;
    // An empty text means there is no duplicate to ask about, and the save goes straight on.
    if (const QString question = duplicatePaySlipQuestion(m_services.collections, form);
        !question.isEmpty()) {
        if (!m_services.dialogs.askConfirm(question, payrollMessages::duplicateConfirm))
            return;
        // Read again because the panel can have changed while the question was open, for instance
        // when a change of currency unticked the boxes.
        form = m_panel->form();
    }
    // Stored as confirmed, at the instant of the confirmation, decided on the slips as every desk
    // left them; the slip is printed at once: it goes in the register of issued documents with
    // its saving.
    const FixedClock instant(m_services.clock.now());
    // Declared outside the function below, which fills it, because the PDF step needs the document
    // after the write.
    IssuedDocument slip;
    // The slip is decided a second time here, since the collections may have changed after the
    // trial run. Because the clock is fixed, deciding more than once would still give the same
    // instant.
    const Decision decision = decideAndWrite(m_services, [&] {
        const PaySlipSave save = savePaySlip(m_services.collections, form, instant, m_services.ids);
        if (!save.decision.isAccepted())
            return save.decision;
        Change change = save.decision.change;
        // The document takes its moment from the slip's own createdAt, read back with its
        // milliseconds, so the two bear the same time.
        slip = issuedPaySlip(m_services.collections, save.record,
                             QDateTime::fromString(save.record.createdAt, Qt::ISODateWithMs));
        // Adds the document to the slip's change, so that both go into one write instead of two.
        withIssuedDocument(change, m_services.collections, slip);
        return Decision::accepted(change);
    });
    if (!decision.isAccepted())
        return;
    // The file comes last, and only for an accepted write. Its outcome is not consulted: the slip
    // stays stored even if no file is made. savePdf may be unset, in which case this step is
    // skipped.
    if (!slip.id.isEmpty() && m_services.savePdf)
        m_services.savePdf(slip.fileName, slip.lines, slip.pageFormat);
}

void PersonnelView::printPaySlip(const QString &recordId) {
    const RecordList &records = m_services.collections.list(CollectionId::PayrollRecords);
    const qsizetype index = indexOfRecord(records, recordId);
    // The slip may have been deleted since the row was drawn; then there is nothing to print.
    if (index < 0)
        return;
    QString refusal;
    const IssuedDocument slip =
        issuedPaySlip(m_services.collections, PayrollRecord::fromJson(records.at(index).toObject()),
                      m_services.clock.now(), &refusal);
    // A refusal stops here, before the register of issued documents or a file is touched.
    if (!refusal.isEmpty()) {
        m_services.dialogs.showAlert(refusal);
        return;
    }
    // A slip printed again as it was is the document already registered; printed once paid, it is
    // another document.
    decideAndWrite(m_services, [this, &slip] {
        const Change change = issuedDocumentChange(m_services.collections, slip);
        // An empty change means the register already holds this document, so the decision is to
        // ignore it and nothing is written.
        return change.isEmpty() ? Decision::ignored() : Decision::accepted(change);
    });
    // Does not depend on the decision above: a reprint that adds nothing to the register still
    // produces its file.
    if (m_services.savePdf)
        m_services.savePdf(slip.fileName, slip.lines, slip.pageFormat);
}

void PersonnelView::payPaySlipAsked(const QString &recordId) {
    // A paid slip is left alone without a question; the payment is made once the question is
    // answered, at the moment of the confirmation.
    if (!canPayPaySlip(m_services.collections, recordId))
        return;
    // The question is built from the slip itself, so it is asked only after the check that the
    // slip can be paid.
    if (!m_services.dialogs.askConfirm(payPaySlipQuestion(m_services.collections, recordId),
                                       QStringLiteral("Confirmer le paiement")))
        return;
    // payPaySlip decides anew on the collections as they are after the answer, as the slip may
    // have been paid or deleted in the meantime. It also reads the clock only now, so the time
    // spent on the question does not count.
    decideAndWrite(m_services, [this, recordId] {
        return payPaySlip(m_services.collections, recordId, m_services.clock, m_services.ids);
    });
}

// Works like deleteEmployeeAsked: the decision and the question are handed over as two functions,
// and the history is reloaded by refresh once the collection has changed.
void PersonnelView::deletePaySlipAsked(const QString &recordId) {
    decideAndWrite(
        m_services, [this, recordId] { return deletePaySlip(m_services.collections, recordId); },
        [this] {
            return m_services.dialogs.askConfirm(payrollMessages::deleteQuestion,
                                                 QStringLiteral("Supprimer"));
        });
}

} // namespace orvalia::personnel
