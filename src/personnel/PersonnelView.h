#pragma once

#include "store/Collections.h"
#include "widgets/FormWindow.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace orvalia {

struct AppServices;
class Button;
class EmployeeDialog;
class EmployeeTableModel;
class PaySlipActionsDelegate;
class PaySlipTableModel;
class PayrollPanel;
class RowActionsDelegate;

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

    QTableView *employeeTable() const { return m_employeeTable; }
    EmployeeTableModel *employeeModel() const { return m_employees; }
    RowActionsDelegate *employeeActions() const { return m_employeeActions; }
    Button *newEmployeeButton() const { return m_newEmployee; }
    QLabel *employeePlaceholder() const { return m_employeePlaceholder; }
    FormWindow *openForm() const { return m_form; }
    EmployeeDialog *employeeDialog() const;
    PayrollPanel *payrollPanel() const { return m_panel; }
    QTableView *slipTable() const { return m_slipTable; }
    PaySlipTableModel *slipModel() const { return m_slips; }
    PaySlipActionsDelegate *slipActions() const { return m_slipActions; }
    QLabel *slipPlaceholder() const { return m_slipPlaceholder; }

private:
    void refresh(CollectionId id);
    void refreshEmployees();
    void refreshSlips();
    void recompute();
    void employeeChosen(const QString &employeeId);
    void saveEmployee(const QString &editingId);
    FormWindow *newForm(const QString &title, QWidget *content, int maximumWidth);

    AppServices &m_services;
    QPushButton *m_registerTab;
    QPushButton *m_payrollTab;
    QStackedWidget *m_pages;
    Button *m_newEmployee;
    QTableView *m_employeeTable;
    EmployeeTableModel *m_employees;
    RowActionsDelegate *m_employeeActions;
    QLabel *m_employeePlaceholder;
    PayrollPanel *m_panel;
    QTableView *m_slipTable;
    PaySlipTableModel *m_slips;
    PaySlipActionsDelegate *m_slipActions;
    QLabel *m_slipPlaceholder;
    QPointer<FormWindow> m_form;
};

} // namespace orvalia
