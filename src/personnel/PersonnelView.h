/*
 * Declares the staff and payroll view: two buttons and a stack of pages, a table and model for
 * each list, and the payroll panel. The public actions take ids rather than rows, and the private
 * refresh methods bring the tables in line with the collections.
 */
#pragma once

#include "store/Collections.h"
#include "widgets/Editor.h"

#include <QWidget>

class QPushButton;
class QStackedWidget;

namespace orvalia::widgets {
struct AppServices;
class Button;
class RecordTable;
} // namespace orvalia::widgets

namespace orvalia::personnel {

// Names are enough here, since these types are used only through pointers; EditorHost is held by
// value and needs its full header.
class EmployeeDialog;
class EmployeeTableModel;
class PaySlipActionsDelegate;
class PaySlipTableModel;
class PayrollPanel;

// "Personnels": the staff register ("Informations") and the payroll ("Paie") with the pay slip
// form and the history of slips.
class PersonnelView : public QWidget {
    Q_OBJECT

public:
    PersonnelView(widgets::AppServices &services, QWidget *parent = nullptr);

    void showRegisterTab();
    void showPayrollTab();
    bool isRegisterTabShown() const;

    // The actions of the view, as the buttons run them.
    void openNewEmployee();
    void openEmployee(const QString &employeeId);
    void deleteEmployeeAsked(const QString &employeeId);
    void savePaySlipAsked();
    void printPaySlip(const QString &recordId);
    // Slips are named by the id of their record, staff by the employee's id.
    void payPaySlipAsked(const QString &recordId);
    void deletePaySlipAsked(const QString &recordId);

    widgets::RecordTable *employeeTable() const { return m_register; }
    EmployeeTableModel *employeeModel() const { return m_employees; }
    widgets::Button *newEmployeeButton() const { return m_newEmployee; }
    // Asked of the host at each call, so the pointer is not one to keep.
    widgets::FormWindow *openForm() const { return m_editors.window(); }
    EmployeeDialog *employeeDialog() const;
    PayrollPanel *payrollPanel() const { return m_panel; }
    widgets::RecordTable *slipTable() const { return m_history; }
    PaySlipTableModel *slipModel() const { return m_slips; }
    PaySlipActionsDelegate *slipActions() const { return m_slipActions; }

private:
    void refresh(domain::CollectionId id);
    void refreshEmployees();
    void refreshSlips();
    void recompute();
    void employeeChosen(const QString &employeeId);
    void runEmployeeEditor(const QString &title, const QString &editingId);

    // Held by reference, so the services must outlive the view. Members are initialised in the
    // order declared, which makes this one ready when m_editors is built.
    widgets::AppServices &m_services;
    widgets::EditorHost m_editors;
    // These pointers have no initial value here: the constructor must set each before it is read.
    QPushButton *m_registerTab;
    QPushButton *m_payrollTab;
    QStackedWidget *m_pages;
    widgets::Button *m_newEmployee;
    widgets::RecordTable *m_register;
    EmployeeTableModel *m_employees;
    PayrollPanel *m_panel;
    widgets::RecordTable *m_history;
    PaySlipTableModel *m_slips;
    PaySlipActionsDelegate *m_slipActions;
};

} // namespace orvalia::personnel
