/*
 * Reads and writes employee records, fills the edit form from one, and decides whether a submitted
 * form or a deletion is accepted. fromJson is lenient and replaces unusable numbers, while
 * saveEmployee trims the form, checks its required fields and builds a complete new record. What
 * the form does not supply, such as the linked user and the creation moment, is carried over from
 * the stored record. Saving and deleting change nothing themselves: they return a Decision that
 * holds the Change to make, or an ignored one.
 */
#include "Employee.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/frontdesk/Guest.h"

#include <cmath>

namespace orvalia::domain {

namespace {

QString field(const QJsonObject &record, const char *key) {
    return textField(record, QLatin1StringView(key));
}

// Leaves empty texts out of the record; fromJson reads a missing field as empty, so the employee
// comes back the same.
void insertText(QJsonObject &record, const char *key, const QString &value) {
    if (!value.isEmpty())
        record.insert(QLatin1StringView(key), value);
}

// Rounds down and stays within 0 to 1000000: 2.9 gives 2, while -1 or an unreadable text gives 0.
int wholeCount(const QJsonValue &value) {
    const double number = toAmount(value);
    if (!std::isfinite(number) || number <= 0)
        return 0;
    // The cap comes before the cast because converting a double too large for an int is undefined
    // behaviour.
    return number >= 1e6 ? 1000000 : static_cast<int>(std::floor(number));
}

// Only values that are not finite become 0. A negative stored amount is kept, unlike in
// formAmountOrZero.
double amountOrZero(const QJsonValue &value) {
    const double number = toAmount(value);
    return std::isfinite(number) ? number : 0.0;
}

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. The same goes for contractTypes.
const QStringList &employeeIdTypes() {
    static const QStringList types = {QStringLiteral("CIN"), QStringLiteral("Passeport"),
                                      QStringLiteral("Carte de séjour"), QStringLiteral("Autre")};
    return types;
}

const QStringList &contractTypes() {
    static const QStringList types = {QStringLiteral("CDI"),         QStringLiteral("CDD"),
                                      QStringLiteral("Stage"),       QStringLiteral("Journalier"),
                                      QStringLiteral("Prestataire"), QStringLiteral("Autre")};
    return types;
}

Employee Employee::fromJson(const QJsonObject &record) {
    Employee employee;
    employee.id = field(record, "id");
    employee.linkedUserId = field(record, "linkedUserId");
    employee.employeeNumber = field(record, "employeeNumber");
    employee.lastName = field(record, "lastName");
    employee.firstName = field(record, "firstName");
    employee.jobTitle = field(record, "jobTitle");
    employee.department = field(record, "department");
    employee.phone = field(record, "phone");
    employee.email = field(record, "email");
    employee.address = field(record, "address");
    employee.nationality = field(record, "nationality");
    employee.idType = field(record, "idType");
    employee.idNumber = field(record, "idNumber");
    employee.birthDate = field(record, "birthDate");
    employee.hireDate = field(record, "hireDate");
    employee.contractType = field(record, "contractType");
    employee.baseSalary = amountOrZero(record.value(QLatin1StringView("baseSalary")));
    employee.dependents = wholeCount(record.value(QLatin1StringView("dependents")));
    employee.notes = field(record, "notes");
    // Goes through the shared reading of the flag, so an employee loaded here and a raw record
    // tested elsewhere agree on who is active.
    employee.active = isActiveEmployee(record);
    employee.createdAt = field(record, "createdAt");
    return employee;
}

QJsonObject Employee::toJson() const {
    // These seven fields are written even when empty or zero; the texts below are written only
    // when they hold something.
    QJsonObject record{{QStringLiteral("id"), id},
                       {QStringLiteral("lastName"), lastName},
                       {QStringLiteral("jobTitle"), jobTitle},
                       {QStringLiteral("baseSalary"), baseSalary},
                       {QStringLiteral("dependents"), dependents},
                       {QStringLiteral("active"), active},
                       {QStringLiteral("createdAt"), createdAt}};
    insertText(record, "linkedUserId", linkedUserId);
    insertText(record, "employeeNumber", employeeNumber);
    insertText(record, "firstName", firstName);
    insertText(record, "department", department);
    insertText(record, "phone", phone);
    insertText(record, "email", email);
    insertText(record, "address", address);
    insertText(record, "nationality", nationality);
    insertText(record, "idType", idType);
    insertText(record, "idNumber", idNumber);
    insertText(record, "birthDate", birthDate);
    insertText(record, "hireDate", hireDate);
    insertText(record, "contractType", contractType);
    insertText(record, "notes", notes);
    return record;
}

QString Employee::fullName() const {
    // The trim removes the space left over when one of the two names is missing.
    return QString(lastName + QLatin1Char(' ') + firstName).trimmed();
}

// Accepts the flag as a boolean, number or text. Only false, 0 and the exact text "false" make an
// employee inactive; "False", an empty text, null or a missing field all count as active.
bool isActiveEmployee(const QJsonObject &record) {
    const QJsonValue value = record.value(QLatin1StringView("active"));
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString())
        return value.toString() != QLatin1StringView("false");
    return true;
}

EmployeeForm EmployeeForm::fromEmployee(const Employee &employee) {
    EmployeeForm form;
    form.employeeNumber = employee.employeeNumber;
    form.lastName = employee.lastName;
    form.firstName = employee.firstName;
    form.jobTitle = employee.jobTitle;
    form.department = employee.department;
    form.phone = employee.phone;
    form.email = employee.email;
    form.nationality = employee.nationality;
    form.birthDate = employee.birthDate;
    form.idType = employee.idType;
    form.idNumber = employee.idNumber;
    form.hireDate = employee.hireDate;
    // A record without a contract type opens with the default one selected, so saving the form
    // unchanged then stores that default.
    form.contractType = employee.contractType.isEmpty() ? defaultContractType() : employee.contractType;
    form.baseSalary = amountFormText(employee.baseSalary);
    form.dependents = employee.dependents;
    form.address = employee.address;
    form.notes = employee.notes;
    form.active = employee.active;
    return form;
}

double formAmountOrZero(const QString &text) {
    // Amounts are kept to the cent, as they are shown and added up.
    const double value = roundMoney(parseFormAmount(text));
    // Tested after rounding, so an amount under half a cent, such as 0.004, ends as plain 0.
    // Negative and unreadable texts give 0 too, without telling the user.
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

QString amountFormText(double amount) {
    // QString::number writes a point whatever the locale, which the steps below count on. The two
    // fixed decimals protect the whole part: 1500 becomes "1500.00", the loop stops at "1500." and
    // the point goes, leaving "1500". 12.5 ends as "12,5" and 0 as "0".
    QString text = QString::number(std::isfinite(amount) ? roundMoney(amount) : 0.0, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// Creates or updates an employee from the form. The checks come first, so a refused form uses up
// no id and reads no clock.
Decision saveEmployee(const Records &records, const EmployeeForm &form, const QString &editingId,
                      const Clock &clock, IdSource &ids) {
    const RecordList &employees = records.list(CollectionId::Employees);
    const QString lastName = form.lastName.trimmed();
    const QString jobTitle = form.jobTitle.trimmed();
    const QString email = form.email.trimmed();
    // An e-mail field refuses to submit a malformed address; the field is marked instead.
    if (lastName.isEmpty() || jobTitle.isEmpty() || (!email.isEmpty() && !isWellFormedEmail(email)))
        return Decision::ignored();

    // An id that is no longer in the list, for instance after a deletion, is handled as a new
    // employee and gets a fresh id.
    const qsizetype editedIndex = editingId.isEmpty() ? -1 : indexOfRecord(employees, editingId);
    const bool editing = editedIndex >= 0;
    // Empty for a new employee, so the reads of `previous` below give empty texts without a
    // separate case.
    const QJsonObject previous = editing ? employees.at(editedIndex).toObject() : QJsonObject();

    Employee employee;
    employee.id = editing ? editingId : ids.newId();
    // Taken from the stored record, not the form; without this line each edit would cut the
    // employee off from the linked user.
    employee.linkedUserId = field(previous, "linkedUserId");
    employee.employeeNumber = form.employeeNumber.trimmed();
    employee.lastName = lastName;
    employee.firstName = form.firstName.trimmed();
    employee.jobTitle = jobTitle;
    employee.department = form.department.trimmed();
    employee.phone = form.phone.trimmed();
    employee.email = email;
    employee.address = form.address.trimmed();
    employee.nationality = form.nationality.trimmed();
    employee.idType = form.idType.trimmed();
    employee.idNumber = form.idNumber.trimmed();
    employee.birthDate = form.birthDate.trimmed();
    employee.hireDate = form.hireDate.trimmed();
    employee.contractType = form.contractType.trimmed();
    employee.baseSalary = formAmountOrZero(form.baseSalary);
    // A negative count becomes 0, as it does when a record is read.
    employee.dependents = std::max(0, form.dependents);
    employee.notes = form.notes.trimmed();
    employee.active = form.active;
    const QString createdAt = field(previous, "createdAt");
    // The first creation moment survives every edit. The current time is used for a new employee,
    // or for a stored one that never had a moment.
    employee.createdAt = !createdAt.isEmpty() ? createdAt : isoMoment(clock.now());

    Change change;
    // The record has kept its id when editing, which is what ties it to the stored one it
    // replaces.
    if (editing)
        change.replace(CollectionId::Employees, employee.toJson());
    else
        change.insert(CollectionId::Employees, employee.toJson());
    return Decision::accepted(std::move(change));
}

Decision deleteEmployee(const Records &records, const QString &employeeId) {
    // An unknown id, such as that of an employee already deleted, is ignored instead of producing
    // a change with nothing to remove.
    if (indexOfRecord(records.list(CollectionId::Employees), employeeId) < 0)
        return Decision::ignored();
    return Decision::accepted(Change().remove(CollectionId::Employees, employeeId));
}

} // namespace orvalia::domain
