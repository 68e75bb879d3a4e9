/*
 * Declares a form that is filled with setForm(), edited by the user and read with form(). The
 * accessors hand out the live widgets, so a change made through them shows in the next form().
 */
#pragma once

#include "domain/personnel/Employee.h"
#include "widgets/Editor.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace orvalia::widgets {
class Button;
class DateField;
} // namespace orvalia::widgets

namespace orvalia::personnel {

// The content of the employee form window: every field of the staff file.
class EmployeeDialog : public widgets::Editor {
    Q_OBJECT

public:
    explicit EmployeeDialog(const QString &currencySymbol, QWidget *parent = nullptr);

    // Replaces the content of every field, including what the user typed and has not saved.
    void setForm(const domain::EmployeeForm &form);
    // Builds a new form from the current widgets at each call; the result does not follow later
    // edits.
    domain::EmployeeForm form() const;
    void showMissingFields() override;

    // The dialog keeps ownership of the widgets returned below: callers must not delete them.
    QLineEdit *numberEdit() const { return m_number; }
    QLineEdit *lastNameEdit() const { return m_lastName; }
    QLineEdit *firstNameEdit() const { return m_firstName; }
    QLineEdit *jobTitleEdit() const { return m_jobTitle; }
    QLineEdit *emailEdit() const { return m_email; }
    QLineEdit *salaryEdit() const { return m_salary; }
    QSpinBox *dependentsBox() const { return m_dependents; }
    QComboBox *idTypeChoice() const { return m_idType; }
    QComboBox *contractChoice() const { return m_contract; }
    QCheckBox *activeBox() const { return m_active; }
    widgets::Button *saveButton() const { return m_save; }

private:
    // Each pointer is set in the constructor and never reassigned.
    QLineEdit *m_number;
    QLineEdit *m_lastName;
    QLineEdit *m_firstName;
    QLineEdit *m_jobTitle;
    QLineEdit *m_department;
    QLineEdit *m_phone;
    QLineEdit *m_email;
    QLineEdit *m_nationality;
    widgets::DateField *m_birthDate;
    QComboBox *m_idType;
    QLineEdit *m_idNumber;
    widgets::DateField *m_hireDate;
    QComboBox *m_contract;
    QLineEdit *m_salary;
    QSpinBox *m_dependents;
    QLineEdit *m_address;
    QPlainTextEdit *m_notes;
    QCheckBox *m_active;
    widgets::Button *m_save;
};

} // namespace orvalia::personnel
