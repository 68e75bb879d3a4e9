#pragma once

#include "domain/Decision.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace orvalia::domain {

class Clock;
class IdSource;

// The identity documents and contract kinds the employee form offers, in order.
const QStringList &employeeIdTypes();
const QStringList &contractTypes();
inline const QString &defaultContractType() {
    static const QString type = QStringLiteral("CDI");
    return type;
}

// A member of staff as stored in `hotel_employees`. Absent texts read as empty, an absent or
// unreadable salary or dependants count as 0, and an employee is active unless the record says
// otherwise.
struct Employee {
    QString id;
    QString linkedUserId; // the user account this employee mirrors, if any
    QString employeeNumber;
    QString lastName;
    QString firstName;
    QString jobTitle;
    QString department;
    QString phone;
    QString email;
    QString address;
    QString nationality;
    QString idType;
    QString idNumber;
    QString birthDate;
    QString hireDate;
    QString contractType;
    double baseSalary = 0;
    int dependents = 0;
    QString notes;
    bool active = true;
    QString createdAt;

    static Employee fromJson(const QJsonObject &record);
    // Empty optional texts are left out of the record.
    QJsonObject toJson() const;

    // "{lastName} {firstName}", trimmed.
    QString fullName() const;
};

// Whether a stored employee is offered for payroll: `active` is anything but false.
bool isActiveEmployee(const QJsonObject &record);

// What the employee form holds when the user presses save. The salary is the text typed in its
// field ("1 234,5" reads as 1234.5).
struct EmployeeForm {
    QString employeeNumber;
    QString lastName;
    QString firstName;
    QString jobTitle;
    QString department;
    QString phone;
    QString email;
    QString nationality;
    QString birthDate;
    QString idType; // empty: "Choisir"
    QString idNumber;
    QString hireDate;
    QString contractType = defaultContractType();
    QString baseSalary = QStringLiteral("0");
    int dependents = 0;
    QString address;
    QString notes;
    bool active = true;

    static EmployeeForm fromEmployee(const Employee &employee);
};

namespace employeeMessages {
inline const QString deleteQuestion = QStringLiteral("Supprimer ce personnel ?");
} // namespace employeeMessages

// Reads a salary or an amount typed in a form: blanks between thousands and a decimal comma are
// accepted; empty, unreadable or negative texts give 0.
double formAmountOrZero(const QString &text);
// An amount as a form field shows it: "1234,5", "800000".
QString amountFormText(double amount);

// Saves the employee form: a new employee when `editingId` names no stored employee, else that
// employee, keeping its id, its link to a user account and its creation time. Ignored while the
// last name or the job title is blank, or the e-mail address is not one.
Decision saveEmployee(const Records &records, const EmployeeForm &form, const QString &editingId,
                      const Clock &clock, IdSource &ids);

// Removes an employee; the pay slips and their expenses stay.
Decision deleteEmployee(const Records &records, const QString &employeeId);

} // namespace orvalia::domain
