#pragma once

#include "domain/RecordList.h"

#include "Employee.h"
#include "domain/Decision.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <limits>
#include <optional>

namespace orvalia::domain {

class Clock;
class IdSource;

// The built-in Malagasy payroll constants, in ariary.
namespace payrollRates {
inline constexpr double smeGeneral = 300000; // general minimum wage, floor of the contributable base
inline constexpr double socialCeilingGeneral = 2400000; // 8 × SME, cap of the contributable base
inline constexpr double cnapsEmployeeRate = 0.01;
inline constexpr double ostieEmployeeRate = 0.01;
inline constexpr double dependentReduction = 2000; // IRSA reduction per dependant
inline constexpr double minimumIrsa = 3000;

struct IrsaBracket {
    double from; // exclusive
    double to;   // inclusive
    double rate;
};
inline constexpr std::array<IrsaBracket, 6> irsaBrackets = {{
    {0, 350000, 0},
    {350000, 400000, 0.05},
    {400000, 500000, 0.10},
    {500000, 600000, 0.15},
    {600000, 4000000, 0.20},
    {4000000, std::numeric_limits<double>::infinity(), 0.25},
}};
} // namespace payrollRates

// The currency in which the statutory deductions are computed.
inline const QString &statutoryCurrency() {
    static const QString code = QStringLiteral("MGA");
    return code;
}

// One allowance or further deduction of a pay slip.
struct PayLine {
    QString id;
    QString label;
    double amount = 0;

    static PayLine fromJson(const QJsonObject &record);
    QJsonObject toJson() const;
};

// The rounded sum of the lines' amounts; an amount that is not a number counts as 0.
double sumPayLines(const QList<PayLine> &lines);

// IRSA on a taxable base: progressive brackets on the base floored to the hundred, less the
// reduction per dependant, never below the minimum.
double computeIrsa(double taxableBase, double dependents);

struct PayrollInput {
    QString currency = statutoryCurrency();
    double baseSalary = 0;
    QList<PayLine> allowances;
    QList<PayLine> customDeductions;
    bool cnapsEnabled = false;
    bool ostieEnabled = false;
    bool irsaEnabled = false;
    int dependents = 0;
};

struct PayrollResult {
    double grossSalary = 0;
    double contributableBase = 0;
    double cnapsAmount = 0;
    double ostieAmount = 0;
    double irsaTaxableBase = 0;
    double irsaAmount = 0;
    double customDeductionsTotal = 0;
    double totalDeductions = 0;
    double netPay = 0;
    bool automaticLegalCalculationsAvailable = false;
};

// Gross, statutory deductions (only in ariary and on a gross above 0), further deductions and net.
PayrollResult computePayroll(const PayrollInput &input);

// A stored pay slip (`hotel_payroll_records`). Restored records may lack any field: texts read as
// empty, amounts as 0, flags as false and lists as empty.
struct PayrollRecord {
    QString id;
    QString employeeId;
    QString period; // YYYY-MM
    double baseSalary = 0;
    QList<PayLine> allowances;
    QList<PayLine> deductions;
    bool cnapsEnabled = false;
    bool ostieEnabled = false;
    bool irsaEnabled = false;
    double cnapsAmount = 0;
    double ostieAmount = 0;
    double irsaAmount = 0;
    double grossSalary = 0;
    double totalDeductions = 0;
    double netPay = 0;
    int dependents = 0;
    QString createdAt;
    QString paidAt; // empty while unpaid
    QString accountingTransactionId;

    static PayrollRecord fromJson(const QJsonObject &record);
    // `paidAt` and `accountingTransactionId` are left out while empty.
    QJsonObject toJson() const;

    bool isPaid() const { return !paidAt.isEmpty(); }
};

// "Payé" or "À payer".
QString payStatusText(bool paid);

// One line of the allowance or deduction lists as typed.
struct PayLineInput {
    QString id;
    QString label;
    QString amount; // as typed: "1 234,5"
};

// What the payroll form holds.
struct PayrollForm {
    QString employeeId; // empty: no employee chosen
    QString period;     // YYYY-MM
    QString baseSalary; // as typed
    int dependents = 0;
    QList<PayLineInput> allowances;
    QList<PayLineInput> deductions;
    bool cnapsEnabled = false;
    bool ostieEnabled = false;
    bool irsaEnabled = false;
};

// The computation's input for the form's current values, over every line it holds.
PayrollInput payrollInput(const PayrollForm &form, const QString &currency);

// The month a new pay slip starts on: the current UTC month, YYYY-MM.
QString currentPayPeriod(const Clock &clock);

// The payroll form's choice of employee: the active ones, "{lastName} {firstName} — {jobTitle}".
struct EmployeeChoice {
    QString id;
    QString text;
};
QList<EmployeeChoice> payrollEmployeeChoices(const RecordList &employees);

namespace payrollMessages {
inline const QString noEmployee = QStringLiteral("Sélectionnez un personnel.");
inline const QString noPeriod = QStringLiteral("Sélectionnez la période de paie.");
inline const QString statutoryOutsideAriary = QStringLiteral(
    "Le calcul automatique CNaPS / OSTIE / IRSA est légalement paramétré en Ariary. Avec Euro ou Dollar, "
    "utilisez les lignes de déduction personnalisées après conversion manuelle.");
inline const QString unlabelledLine =
    QStringLiteral("Chaque ligne d’indemnité ou de déduction qui porte un montant doit avoir un libellé.");
inline const QString employeeMissing = QStringLiteral("Personnel introuvable pour ce bulletin.");
inline const QString deleteQuestion = QStringLiteral("Supprimer définitivement ce bulletin de paie ?");
inline const QString deletedEmployee = QStringLiteral("Personnel supprimé");
// "Un bulletin de paie de {employee} pour {period} est déjà enregistré. En enregistrer un autre ?"
QString duplicateQuestion(const QString &employeeName, const QString &period);
inline const QString duplicateConfirm = QStringLiteral("Enregistrer un autre bulletin");
// "Confirmer le paiement de {net} à {employee} ?"
QString payQuestion(const QString &netPay, const QString &employeeName);
// The note under the statutory boxes: the built-in parameters in ariary, or, in another currency,
// why the computation is off.
QString statutoryNote(const QString &currency);
} // namespace payrollMessages

// Saving the form: the decision and, when accepted, the record stored at the front of the
// collection (to be printed at once).
struct PaySlipSave {
    Decision decision;
    PayrollRecord record;
};
PaySlipSave savePaySlip(const Records &records, const PayrollForm &form, const Clock &clock, IdSource &ids);

// Whether a pay slip of this employee for this month (YYYY-MM) is already stored.
bool hasPaySlipFor(const Records &records, const QString &employeeId, const QString &period);
// The question asked before storing another slip for the form's employee and month; empty when no
// slip of theirs for that month is stored.
QString duplicatePaySlipQuestion(const Records &records, const PayrollForm &form);

// The employee named by a pay slip, or nothing when it no longer exists.
std::optional<Employee> findEmployee(const Records &records, const QString &employeeId);

// Paying an unpaid slip: `paidAt`, `accountingTransactionId` and the "Salaire" expense of its net
// pay, `paidAt` and the expense's date being the clock read once. Ignored for a paid or missing
// slip.
Decision payPaySlip(const Records &records, const QString &recordId, const Clock &clock, IdSource &ids);
// Whether the slip exists and is not paid yet: asked before the question, the payment itself
// being made once it is answered.
bool canPayPaySlip(const Records &records, const QString &recordId);
// The question asked before paying.
QString payPaySlipQuestion(const Records &records, const QString &recordId);

// Removes the slip and its salary expense (by reference or by the id stored at payment).
Decision deletePaySlip(const Records &records, const QString &recordId);

// The pay slip as document lines, in the establishment currency.
QStringList composePaySlipLines(const PayrollRecord &record, const Employee &employee,
                                const QJsonObject &settings, const QString &currency);
// "BULLETIN_PAIE_{lastName}_{period}.pdf"; characters no file system accepts become dashes.
QString paySlipFileName(const QString &lastName, const QString &period);

// Everything needed to print a stored slip, or the message when its employee is gone.
struct PaySlipDocument {
    QString message;
    QString fileName;
    QStringList lines;

    bool isReady() const { return message.isEmpty(); }
};
PaySlipDocument composePaySlip(const Records &records, const PayrollRecord &record);

} // namespace orvalia::domain
