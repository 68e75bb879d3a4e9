#pragma once

#include "store/Collections.h"
#include "widgets/Editor.h"

#include <QWidget>

class QPushButton;
class QStackedWidget;

namespace orvalia {

struct AppServices;
class Button;
class EmployeeDialog;
class EmployeeTableModel;
class PaySlipActionsDelegate;
class PaySlipTableModel;
class PayrollPanel;
class RecordTable;

// "Personnels": the staff register ("Informations") and the payroll ("Paie") with the pay slip
// form and the history of slips.
class PersonnelView : public QWidget {
    Q_OBJECT

public:
    PersonnelView(AppServices &services, QWidget *parent = nullptr);

    void showRegisterTab();
    void showPayrollTab();
    bool isRegisterTabShown() const;

    // The actions of the view, as the buttons run them.
    void openNewEmployee();
    void openEmployee(const QString &employeeId);
    void deleteEmployeeAsked(const QString &employeeId);
    void savePaySlipAsked();
    void printPaySlip(const QString &recordId);
    void payPaySlipAsked(const QString &recordId);
    void deletePaySlipAsked(const QString &recordId);

    RecordTable *employeeTable() const { return m_register; }
    EmployeeTableModel *employeeModel() const { return m_employees; }
    Button *newEmployeeButton() const { return m_newEmployee; }
    FormWindow *openForm() const { return m_editors.window(); }
    EmployeeDialog *employeeDialog() const;
    PayrollPanel *payrollPanel() const { return m_panel; }
    RecordTable *slipTable() const { return m_history; }
    PaySlipTableModel *slipModel() const { return m_slips; }
    PaySlipActionsDelegate *slipActions() const { return m_slipActions; }

private:
    void refresh(CollectionId id);
    void refreshEmployees();
    void refreshSlips();
    void recompute();
    void employeeChosen(const QString &employeeId);
    void runEmployeeEditor(const QString &title, const QString &editingId);

    AppServices &m_services;
    EditorHost m_editors;
    QPushButton *m_registerTab;
    QPushButton *m_payrollTab;
    QStackedWidget *m_pages;
    Button *m_newEmployee;
    RecordTable *m_register;
    EmployeeTableModel *m_employees;
    PayrollPanel *m_panel;
    RecordTable *m_history;
    PaySlipTableModel *m_slips;
    PaySlipActionsDelegate *m_slipActions;
};

} // namespace orvalia
