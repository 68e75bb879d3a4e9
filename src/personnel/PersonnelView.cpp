#include "PersonnelView.h"

#include "EmployeeDialog.h"
#include "EmployeeModel.h"
#include "PaySlipActions.h"
#include "PaySlipModel.h"
#include "PayrollPanel.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/personnel/Employee.h"
#include "domain/personnel/Payroll.h"
#include "widgets/AppServices.h"
#include "widgets/Button.h"
#include "widgets/Card.h"
#include "widgets/DialogService.h"
#include "widgets/FormFields.h"
#include "widgets/Icons.h"
#include "widgets/TableDelegates.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace orvalia {

namespace {

QLabel *placeholderOver(QTableView *table, const QString &text) {
    auto *label = new QLabel(text, table->viewport());
    label->setObjectName(QStringLiteral("tablePlaceholder"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void showPlaceholder(QLabel *placeholder, QTableView *table) {
    placeholder->setVisible(table->model()->rowCount() == 0);
    placeholder->setGeometry(0, 0, std::max(360, table->viewport()->width()), 80);
}

QString payrollStyleSheet() {
    return frontDeskStyleSheet() + QStringLiteral(R"css(
#statutoryNoteBox { background: #f5f3ff; border: 1px solid #ddd6fe; border-radius: 10px; }
#statutoryNote { color: #475569; }
#payFigure { background: #f8fafc; border: 1px solid #e2e8f0; border-radius: 10px; }
#payFigureLabel { color: #64748b; font-size: 11px; font-weight: 700; }
#cnapsFigure, #ostieFigure, #irsaFigure, #deductionsFigure { color: #0f172a; font-weight: 800; }
#netFigure { color: #6d28d9; font-weight: 900; }
#payLineAdd {
    min-width: 28px; min-height: 28px; border-radius: 8px; border: 1px solid #ddd6fe; background: #f5f3ff;
    color: #6d28d9; font-weight: 900; font-size: 16px;
}
)css");
}

} // namespace

PersonnelView::PersonnelView(AppServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_registerTab(new QPushButton(QStringLiteral("Informations")))
    , m_payrollTab(new QPushButton(QStringLiteral("Paie")))
    , m_pages(new QStackedWidget)
    , m_newEmployee(new Button(QStringLiteral("Nouveau personnel"), Button::Kind::Primary))
    , m_employeeTable(new QTableView)
    , m_employees(new EmployeeTableModel(this))
    , m_employeeActions(
          new RowActionsDelegate({{QStringLiteral("Modifier"), false, FrontDeskIcon::Pencil, false},
                                  {QStringLiteral("Supprimer"), true, FrontDeskIcon::Trash, true}},
                                 this))
    , m_employeePlaceholder(placeholderOver(m_employeeTable, QStringLiteral("Aucun personnel enregistré.")))
    , m_panel(new PayrollPanel)
    , m_slipTable(new QTableView)
    , m_slips(new PaySlipTableModel(this))
    , m_slipActions(new PaySlipActionsDelegate(this))
    , m_slipPlaceholder(placeholderOver(m_slipTable, QStringLiteral("Aucun bulletin enregistré."))) {
    setObjectName(QStringLiteral("personnelView"));
    setStyleSheet(payrollStyleSheet());
    setLocale(QLocale(QLocale::French, QLocale::France));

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
    auto *tabs = new QButtonGroup(this);
    for (QPushButton *tab : {m_registerTab, m_payrollTab}) {
        tab->setCheckable(true);
        tab->setCursor(Qt::PointingHandCursor);
        tabs->addButton(tab);
        stripLayout->addWidget(tab);
    }
    m_registerTab->setIcon(frontDeskIcon(FrontDeskIcon::Person, QColor(0x6d, 0x28, 0xd9)));
    m_payrollTab->setIcon(frontDeskIcon(FrontDeskIcon::File, QColor(0x6d, 0x28, 0xd9)));
    auto *top = new QHBoxLayout;
    top->addLayout(heading, 1);
    top->addWidget(strip, 0, Qt::AlignBottom);

    // The register.
    m_newEmployee->setIcon(frontDeskIcon(FrontDeskIcon::Plus, Qt::white));
    m_employeeTable->setModel(m_employees);
    m_employeeTable->setItemDelegate(new RichTextDelegate(m_employeeTable));
    m_employeeTable->setItemDelegateForColumn(EmployeeTableModel::ActionsColumn, m_employeeActions);
    setUpRecordTable(m_employeeTable, 58, EmployeeTableModel::NameColumn);
    QHeaderView *header = m_employeeTable->horizontalHeader();
    header->resizeSection(EmployeeTableModel::NumberColumn, 110);
    header->resizeSection(EmployeeTableModel::JobColumn, 180);
    header->resizeSection(EmployeeTableModel::ContactColumn, 190);
    header->resizeSection(EmployeeTableModel::SalaryColumn, 140);
    header->resizeSection(EmployeeTableModel::ActionsColumn, 170);
    auto *registerCard = new Card(QStringLiteral("Registre du personnel"));
    auto *registerTop = new QHBoxLayout;
    registerTop->addStretch();
    registerTop->addWidget(m_newEmployee);
    registerCard->body()->addLayout(registerTop);
    registerCard->body()->addWidget(m_employeeTable, 1);

    // The payroll: the slip form above the history, in one scrolling page.
    auto *formCard = new Card(QStringLiteral("Établir un bulletin de paie"));
    formCard->body()->addWidget(m_panel);
    // The page scrolls rather than squeezing the form's rows and wrapped notes.
    formCard->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_slipTable->setModel(m_slips);
    m_slipTable->setItemDelegate(new RichTextDelegate(m_slipTable));
    m_slipTable->setItemDelegateForColumn(PaySlipTableModel::ActionsColumn, m_slipActions);
    setUpRecordTable(m_slipTable, 48, PaySlipTableModel::EmployeeColumn);
    m_slipTable->setMinimumHeight(330);
    QHeaderView *slipHeader = m_slipTable->horizontalHeader();
    slipHeader->resizeSection(PaySlipTableModel::PeriodColumn, 90);
    slipHeader->resizeSection(PaySlipTableModel::GrossColumn, 140);
    slipHeader->resizeSection(PaySlipTableModel::NetColumn, 140);
    slipHeader->resizeSection(PaySlipTableModel::StatusColumn, 110);
    slipHeader->resizeSection(PaySlipTableModel::ActionsColumn, 180);
    auto *historyCard = new Card(QStringLiteral("Historique des bulletins"));
    historyCard->body()->addWidget(m_slipTable, 1);
    auto *payrollPage = new QWidget;
    auto *payrollLayout = new QVBoxLayout(payrollPage);
    payrollLayout->setContentsMargins(0, 0, 4, 8);
    payrollLayout->setSpacing(16);
    payrollLayout->addWidget(formCard);
    payrollLayout->addWidget(historyCard);
    payrollLayout->addStretch(1);
    auto *payrollScroll = new QScrollArea;
    payrollScroll->setWidgetResizable(true);
    payrollScroll->setFrameShape(QFrame::NoFrame);
    payrollScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    payrollScroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    payrollScroll->setWidget(payrollPage);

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
    connect(m_employeeActions, &RowActionsDelegate::triggered, this,
            [this](const QModelIndex &index, int action) {
                const QString id = index.data(RecordIdRole).toString();
                if (action == 0)
                    openEmployee(id);
                else
                    deleteEmployeeAsked(id);
            });
    connect(m_slipActions, &PaySlipActionsDelegate::triggered, this,
            [this](const QModelIndex &index, PaySlipActionsDelegate::Action action) {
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

    m_panel->setIdSource([&ids = services.ids] { return ids.newId(); });
    m_panel->setCurrency(services.collections.currency());
    m_employees->setCurrency(services.collections.currency());
    refreshEmployees();
    refreshSlips();
    PayrollForm start;
    start.period = currentPayPeriod(services.clock);
    m_panel->setForm(start);
    showRegisterTab();
}

void PersonnelView::showRegisterTab() {
    m_registerTab->setChecked(true);
    m_pages->setCurrentIndex(0);
    showPlaceholder(m_employeePlaceholder, m_employeeTable);
}

void PersonnelView::showPayrollTab() {
    m_payrollTab->setChecked(true);
    m_pages->setCurrentIndex(1);
    showPlaceholder(m_slipPlaceholder, m_slipTable);
}

bool PersonnelView::isRegisterTabShown() const {
    return m_pages->currentIndex() == 0;
}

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
    const QJsonArray &employees = m_services.collections.list(CollectionId::Employees);
    m_employees->setEmployees(employees);
    m_panel->setEmployeeChoices(payrollEmployeeChoices(employees));
    showPlaceholder(m_employeePlaceholder, m_employeeTable);
}

void PersonnelView::refreshSlips() {
    m_slips->setRecords(m_services.collections.list(CollectionId::PayrollRecords),
                        m_services.collections.list(CollectionId::Employees),
                        m_services.collections.currency());
    showPlaceholder(m_slipPlaceholder, m_slipTable);
}

void PersonnelView::recompute() {
    m_panel->showFigures(computePayroll(payrollInput(m_panel->form(), m_services.collections.currency())));
}

void PersonnelView::employeeChosen(const QString &employeeId) {
    PayrollForm form = m_panel->form();
    form.employeeId = employeeId;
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
    form.allowances.clear();
    form.deductions.clear();
    form.cnapsEnabled = form.ostieEnabled = form.irsaEnabled = false;
    m_panel->setForm(form);
}

FormWindow *PersonnelView::newForm(const QString &title, QWidget *content, int maximumWidth) {
    QWidget *host = m_services.overlayHost ? m_services.overlayHost : window();
    return FormWindow::replace(m_form, host, title, content, maximumWidth);
}

EmployeeDialog *PersonnelView::employeeDialog() const {
    return m_form ? qobject_cast<EmployeeDialog *>(m_form->content()) : nullptr;
}

void PersonnelView::openNewEmployee() {
    auto *dialog = new EmployeeDialog(currencySymbol(m_services.collections.currency()));
    newForm(QStringLiteral("Nouveau personnel"), dialog, 760);
    connect(dialog, &EmployeeDialog::submitted, this, [this] { saveEmployee({}); });
}

void PersonnelView::openEmployee(const QString &employeeId) {
    const std::optional<Employee> employee = findEmployee(m_services.collections, employeeId);
    if (!employee)
        return;
    auto *dialog = new EmployeeDialog(currencySymbol(m_services.collections.currency()));
    dialog->setForm(EmployeeForm::fromEmployee(*employee));
    newForm(QStringLiteral("Modifier le personnel"), dialog, 760);
    connect(dialog, &EmployeeDialog::submitted, this, [this, employeeId] { saveEmployee(employeeId); });
}

void PersonnelView::saveEmployee(const QString &editingId) {
    EmployeeDialog *dialog = employeeDialog();
    if (!dialog)
        return;
    const Decision decision =
        orvalia::saveEmployee(m_services.collections.list(CollectionId::Employees), dialog->form(), editingId,
                              m_services.clock, m_services.ids);
    carryOutFormDecision(
        decision, [dialog] { dialog->showMissingFields(); }, m_form, m_services);
}

void PersonnelView::deleteEmployeeAsked(const QString &employeeId) {
    const Decision decision =
        deleteEmployee(m_services.collections.list(CollectionId::Employees), employeeId);
    if (!decision.isAccepted())
        return;
    if (!m_services.dialogs.askConfirm(employeeMessages::deleteQuestion, QStringLiteral("Supprimer")))
        return;
    m_services.collections.apply(decision.change);
}

void PersonnelView::savePaySlipAsked() {
    const PaySlipSave saved =
        savePaySlip(m_services.collections, m_panel->form(), m_services.clock, m_services.ids);
    if (saved.decision.isRefused()) {
        m_services.dialogs.showAlert(saved.decision.message);
        return;
    }
    if (!saved.decision.isAccepted())
        return;
    // The form stays as it is: a second click stores a second slip.
    m_services.collections.apply(saved.decision.change);
    printPaySlip(saved.record.id);
}

void PersonnelView::printPaySlip(const QString &recordId) {
    const QJsonArray &records = m_services.collections.list(CollectionId::PayrollRecords);
    const qsizetype index = indexOfRecord(records, recordId);
    if (index < 0)
        return;
    const PaySlipDocument document =
        composePaySlip(m_services.collections, PayrollRecord::fromJson(records.at(index).toObject()));
    if (!document.isReady()) {
        m_services.dialogs.showAlert(document.message);
        return;
    }
    if (m_services.savePdf)
        m_services.savePdf(document.fileName, document.lines, QStringLiteral("a4"));
}

void PersonnelView::payPaySlipAsked(const QString &recordId) {
    // Built before asking, so that a paid slip is left alone without a question.
    const Decision decision = payPaySlip(m_services.collections, recordId, m_services.clock, m_services.ids);
    if (!decision.isAccepted())
        return;
    if (!m_services.dialogs.askConfirm(payPaySlipQuestion(m_services.collections, recordId),
                                       QStringLiteral("Confirmer le paiement")))
        return;
    m_services.collections.apply(decision.change);
}

void PersonnelView::deletePaySlipAsked(const QString &recordId) {
    const Decision decision = deletePaySlip(m_services.collections, recordId);
    if (!decision.isAccepted())
        return;
    if (!m_services.dialogs.askConfirm(payrollMessages::deleteQuestion, QStringLiteral("Supprimer")))
        return;
    m_services.collections.apply(decision.change);
}

} // namespace orvalia
