/*
 * Turns what a user types for a month's pay into amounts, a stored slip, a ledger expense and
 * printable lines. The form's texts become a PayrollInput, computePayroll works out the amounts,
 * and savePaySlip copies them into a PayrollRecord. From then on paying and printing read the
 * stored amounts and compute nothing again. Records are only read here: saving, paying and
 * deleting return a Decision, which when accepted carries a Change for the caller to apply.
 * Payment links slip and expense through their ids, and deletion relies on that link to take both
 * away.
 */
#include "Payroll.h"

#include "Employee.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/ledger/Transaction.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orvalia::domain {

namespace {

// One NaN or infinite term would spoil a whole total, since NaN spreads through every later
// addition, so such values are turned into 0 before they are summed, compared or stored.
double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

double amountField(const QJsonObject &record, const char *key) {
    return finiteOrZero(toAmount(record.value(QLatin1StringView(key))));
}

// The largest multiple of 100 not above the value. Amounts are worked in whole cents first, so
// that 349999.99999999994 left by a subtraction counts as the 350000 it stands for.
double flooredToHundred(double value) {
    // This also keeps NaN out of the std::max calls around this function, whose result with NaN
    // depends on the order of the arguments.
    if (!std::isfinite(value))
        return 0.0;
    // With 343210.567 the cents are 34321057, divided by 10000 that is 3432.1057, floored 3432,
    // and the result 343200.
    const double cents = std::round(value * 100.0);
    return std::floor(cents / 10000.0) * 100.0;
}

// Reads a stored list leniently: toArray gives an empty array when the value is absent or not an
// array, and entries that are not objects are skipped, so the rest of the slip stays readable.
QList<PayLine> payLines(const QJsonValue &value) {
    QList<PayLine> lines;
    const QJsonArray list = value.toArray();
    for (const QJsonValue &line : list) {
        if (line.isObject())
            lines << PayLine::fromJson(line.toObject());
    }
    return lines;
}

QJsonArray payLinesJson(const QList<PayLine> &lines) {
    QJsonArray list;
    for (const PayLine &line : lines)
        list.append(line.toJson());
    return list;
}

// Keeps each typed line, even one without a label or with an amount of 0, so that the computation
// covers what the form holds at that moment. Compare linesKept, which filters for storage.
QList<PayLine> linesAsTyped(const QList<PayLineInput> &inputs) {
    QList<PayLine> lines;
    lines.reserve(inputs.size());
    for (const PayLineInput &input : inputs)
        lines << PayLine{input.id, input.label, roundMoney(parseFormAmount(input.amount))};
    return lines;
}

// The lines kept on a stored slip: a label and an amount other than 0.
QList<PayLine> linesKept(const QList<PayLineInput> &inputs, IdSource &ids) {
    QList<PayLine> lines;
    for (const PayLineInput &input : inputs) {
        const QString label = input.label.trimmed();
        // The same conversion as in hasUnlabelledAmount. The two must agree on what counts as 0,
        // or a line could pass that check and still be dropped here while its amount is in the
        // totals.
        const double amount = finiteOrZero(roundMoney(parseFormAmount(input.amount)));
        if (label.isEmpty() || amount == 0)
            continue;
        // A line that already has an id keeps it. A new id is drawn only for a line that is really
        // kept, since the skipped ones have left the loop before this point.
        lines << PayLine{input.id.isEmpty() ? ids.newId() : input.id, label, amount};
    }
    return lines;
}

// True when some line would be lost by linesKept although it carries money. A line with neither
// label nor amount, such as a row just added and left blank, does not count.
bool hasUnlabelledAmount(const QList<PayLineInput> &inputs) {
    return std::any_of(inputs.cbegin(), inputs.cend(), [](const PayLineInput &input) {
        return input.label.trimmed().isEmpty() &&
               finiteOrZero(roundMoney(parseFormAmount(input.amount))) != 0;
    });
}

// A label is one cell of the slip's table, on one line: a vertical bar in it would split the row.
QString cellText(const QString &text) {
    // "Prime | mars" becomes "Prime / mars", so the row still splits into its four cells.
    QString cell = oneLine(text);
    cell.replace(QLatin1Char('|'), QLatin1Char('/'));
    return cell;
}

} // namespace

PayLine PayLine::fromJson(const QJsonObject &record) {
    return {textField(record, QLatin1StringView("id")), textField(record, QLatin1StringView("label")),
            amountField(record, "amount")};
}

QJsonObject PayLine::toJson() const {
    return {{QStringLiteral("id"), id}, {QStringLiteral("label"), label}, {QStringLiteral("amount"), amount}};
}

// The terms are added unrounded and only the sum is rounded. An empty list gives 0.
double sumPayLines(const QList<PayLine> &lines) {
    double total = 0;
    for (const PayLine &line : lines)
        total += finiteOrZero(line.amount);
    return roundMoney(total);
}

// Each bracket taxes only the slice of the base that lies inside it. For 980000 and 2 dependants:
// 50000 × 5 % + 100000 × 10 % + 100000 × 15 % + 380000 × 20 % = 103500, less 2 × 2000, gives
// 99500.
double computeIrsa(double taxableBase, double dependents) {
    const double base = std::max(0.0, flooredToHundred(taxableBase));
    double tax = 0;
    for (const payrollRates::IrsaBracket &bracket : payrollRates::irsaBrackets) {
        // Stopping here relies on the brackets being in ascending order. A base of exactly 350000
        // stops at the second bracket, so it is taxed at 0 % throughout and ends up at the
        // minimum.
        if (base <= bracket.from)
            break;
        tax += (std::min(base, bracket.to) - bracket.from) * bracket.rate;
    }
    // Only whole dependants count: 2.9 is taken as 2, and a negative or non-finite number as 0, so
    // the reduction can never raise the tax.
    const double counted = std::isfinite(dependents) ? std::max(0.0, std::trunc(dependents)) : 0.0;
    tax -= counted * payrollRates::dependentReduction;
    // The minimum is applied last, after the reduction, so dependants cannot bring the tax under
    // 3000. It holds for a base of 0 too, which is why computePayroll calls this only for a gross
    // above 0.
    return roundMoney(std::max(payrollRates::minimumIrsa, tax));
}

// The order matters: the gross sets the contributions, the contributions lower the taxable base,
// and the tax comes from that. A gross of 1000000 with all three boxes ticked and 2 dependants
// gives 10000 + 10000 + 99500 = 119500 of deductions and a net of 880500.
PayrollResult computePayroll(const PayrollInput &input) {
    PayrollResult result;
    const double base = std::isfinite(input.baseSalary) ? std::max(0.0, input.baseSalary) : 0.0;
    result.grossSalary = roundMoney(base + sumPayLines(input.allowances));
    // This value stands when the statutory block below is skipped; the other statutory amounts
    // then keep their initial 0.
    result.irsaTaxableBase = result.grossSalary;
    // The thresholds are fixed amounts in ariary and would be meaningless against a gross in
    // another currency, so the block is skipped there even if boxes are ticked.
    result.automaticLegalCalculationsAvailable = input.currency == statutoryCurrency();
    if (result.automaticLegalCalculationsAvailable && result.grossSalary > 0) {
        const double gross = result.grossSalary;
        // The gross is held between the floor and the cap. A gross of 200000 contributes on
        // 300000, so 1 % is 3000; a gross of 3000000 contributes on 2400000, so 1 % is 24000.
        result.contributableBase = gross < payrollRates::smeGeneral ? payrollRates::smeGeneral
                                   : gross > payrollRates::socialCeilingGeneral
                                       ? payrollRates::socialCeilingGeneral
                                       : gross;
        if (input.cnapsEnabled)
            result.cnapsAmount = roundMoney(result.contributableBase * payrollRates::cnapsEmployeeRate);
        if (input.ostieEnabled)
            result.ostieAmount = roundMoney(result.contributableBase * payrollRates::ostieEmployeeRate);
        // A contribution that is not ticked is still 0 at this point and so leaves the taxable
        // base untouched.
        result.irsaTaxableBase =
            std::max(0.0, flooredToHundred(gross - result.cnapsAmount - result.ostieAmount));
        if (input.irsaEnabled)
            result.irsaAmount = computeIrsa(result.irsaTaxableBase, input.dependents);
    }
    result.customDeductionsTotal = sumPayLines(input.customDeductions);
    result.totalDeductions = roundMoney(result.cnapsAmount + result.ostieAmount + result.irsaAmount +
                                        result.customDeductionsTotal);
    // Deductions larger than the gross give a net of 0, not a negative one. The total above is not
    // capped, so in that case gross less total differs from the net.
    result.netPay = roundMoney(std::max(0.0, result.grossSalary - result.totalDeductions));
    return result;
}

PayrollRecord PayrollRecord::fromJson(const QJsonObject &record) {
    PayrollRecord slip;
    slip.id = textField(record, QLatin1StringView("id"));
    slip.employeeId = textField(record, QLatin1StringView("employeeId"));
    slip.period = textField(record, QLatin1StringView("period"));
    slip.baseSalary = amountField(record, "baseSalary");
    slip.allowances = payLines(record.value(QLatin1StringView("allowances")));
    slip.deductions = payLines(record.value(QLatin1StringView("deductions")));
    slip.cnapsEnabled = flagField(record, QLatin1StringView("cnapsEnabled"));
    slip.ostieEnabled = flagField(record, QLatin1StringView("ostieEnabled"));
    slip.irsaEnabled = flagField(record, QLatin1StringView("irsaEnabled"));
    // The amounts are taken as stored and not worked out again, so a later change of the rates
    // leaves existing slips as they were.
    slip.cnapsAmount = amountField(record, "cnapsAmount");
    slip.ostieAmount = amountField(record, "ostieAmount");
    slip.irsaAmount = amountField(record, "irsaAmount");
    slip.grossSalary = amountField(record, "grossSalary");
    slip.totalDeductions = amountField(record, "totalDeductions");
    slip.netPay = amountField(record, "netPay");
    const double dependents = amountField(record, "dependents");
    // The cap is applied while the value is still a double, because converting a double beyond the
    // range of int is undefined behaviour. 2.7 becomes 2, and zero or less becomes 0.
    slip.dependents = dependents > 0 ? static_cast<int>(std::min(1e6, std::floor(dependents))) : 0;
    slip.createdAt = textField(record, QLatin1StringView("createdAt"));
    slip.paidAt = textField(record, QLatin1StringView("paidAt"));
    slip.accountingTransactionId = textField(record, QLatin1StringView("accountingTransactionId"));
    return slip;
}

QJsonObject PayrollRecord::toJson() const {
    QJsonObject record{
        {QStringLiteral("id"), id},
        {QStringLiteral("employeeId"), employeeId},
        {QStringLiteral("period"), period},
        {QStringLiteral("baseSalary"), baseSalary},
        {QStringLiteral("allowances"), payLinesJson(allowances)},
        {QStringLiteral("deductions"), payLinesJson(deductions)},
        {QStringLiteral("cnapsEnabled"), cnapsEnabled},
        {QStringLiteral("ostieEnabled"), ostieEnabled},
        {QStringLiteral("irsaEnabled"), irsaEnabled},
        {QStringLiteral("cnapsAmount"), cnapsAmount},
        {QStringLiteral("ostieAmount"), ostieAmount},
        {QStringLiteral("irsaAmount"), irsaAmount},
        {QStringLiteral("grossSalary"), grossSalary},
        {QStringLiteral("totalDeductions"), totalDeductions},
        {QStringLiteral("netPay"), netPay},
        {QStringLiteral("dependents"), dependents},
        {QStringLiteral("createdAt"), createdAt},
    };
    // isPaid only looks at whether this text is empty, so a record without the key reads back as
    // unpaid.
    if (!paidAt.isEmpty())
        record.insert(QStringLiteral("paidAt"), paidAt);
    if (!accountingTransactionId.isEmpty())
        record.insert(QStringLiteral("accountingTransactionId"), accountingTransactionId);
    return record;
}

QString payStatusText(bool paid) {
    return paid ? QStringLiteral("Payé") : QStringLiteral("À payer");
}

// Translates the form without judging it: unreadable texts become 0 and unlabelled lines go
// through. The refusals belong to savePaySlip.
PayrollInput payrollInput(const PayrollForm &form, const QString &currency) {
    PayrollInput input;
    input.currency = currency;
    input.baseSalary = formAmountOrZero(form.baseSalary);
    input.allowances = linesAsTyped(form.allowances);
    input.customDeductions = linesAsTyped(form.deductions);
    input.cnapsEnabled = form.cnapsEnabled;
    input.ostieEnabled = form.ostieEnabled;
    input.irsaEnabled = form.irsaEnabled;
    input.dependents = std::max(0, form.dependents);
    return input;
}

QString currentPayPeriod(const Clock &clock) {
    // The UTC month can differ from the local one around midnight: at 01:00 on 1 March 2025 in a
    // UTC+3 zone this still gives "2025-02".
    return clock.now().toUTC().date().toString(QStringLiteral("yyyy-MM"));
}

// Keeps the order of the stored list. Inactive employees are left out of the choice only;
// findEmployee still finds them, so their earlier slips can be paid and printed.
QList<EmployeeChoice> payrollEmployeeChoices(const RecordList &employees) {
    QList<EmployeeChoice> choices;
    for (const QJsonValue &value : employees) {
        const QJsonObject record = value.toObject();
        if (!isActiveEmployee(record))
            continue;
        const Employee employee = Employee::fromJson(record);
        choices << EmployeeChoice{employee.id,
                                  employee.fullName() + QStringLiteral(" — ") + employee.jobTitle};
    }
    return choices;
}

QString payrollMessages::payQuestion(const QString &netPay, const QString &employeeName) {
    // Both texts go into one arg call, which replaces the markers in a single pass, so a "%2"
    // inside the first text is not taken for a marker.
    return QStringLiteral("Confirmer le paiement de %1 à %2 ?").arg(netPay, employeeName);
}

QString payrollMessages::duplicateQuestion(const QString &employeeName, const QString &period) {
    return QStringLiteral("Un bulletin de paie de %1 pour %2 est déjà enregistré. En enregistrer un autre ?")
        .arg(employeeName, period);
}

// Only the two thresholds come from payrollRates. The rates, the 8 × factor, the reduction and the
// minimum are written in the sentence, so changing one of those constants means changing this text
// as well.
QString payrollMessages::statutoryNote(const QString &currency) {
    if (currency == statutoryCurrency())
        return QStringLiteral(
                   "Paramètres intégrés : SME général %1, plafond social %2 (8 × SME), CNaPS 1 %, "
                   "OSTIE 1 %, IRSA progressif 0/5/10/15/20/25 %, réduction de 2.000 Ar par personne "
                   "à charge et minimum IRSA de 3.000 Ar.")
            .arg(formatMoney(payrollRates::smeGeneral, statutoryCurrency()),
                 formatMoney(payrollRates::socialCeilingGeneral, statutoryCurrency()));
    return QStringLiteral(
               "La devise du logiciel est %1. Les seuils légaux CNaPS/OSTIE/IRSA étant fixés en Ariary, "
               "le calcul automatique est désactivé pour éviter une conversion erronée. Utilisez "
               "« Autres déductions / institutions » après conversion manuelle.")
        .arg(currency);
}

std::optional<Employee> findEmployee(const Records &records, const QString &employeeId) {
    // Without this, an empty id could match a stored record that has no id, since absent texts
    // read as empty.
    if (employeeId.isEmpty())
        return std::nullopt;
    const RecordList &employees = records.list(CollectionId::Employees);
    const qsizetype index = indexOfRecord(employees, employeeId);
    if (index < 0)
        return std::nullopt;
    return Employee::fromJson(employees.at(index).toObject());
}

// The checks run first and stop at the first refusal, which returns an empty record. No id is
// drawn until they have all passed. It does not look for an existing slip of the same month: that
// is put to the user through duplicatePaySlipQuestion.
PaySlipSave savePaySlip(const Records &records, const PayrollForm &form, const Clock &clock, IdSource &ids) {
    if (form.employeeId.isEmpty())
        return {Decision::refused(payrollMessages::noEmployee), {}};
    // Four digits, a dash and a month from 01 to 12: "2025-13" and "2025-3" are refused. Being
    // static, the expression is built once.
    static const QRegularExpression month(QStringLiteral("^\\d{4}-(0[1-9]|1[0-2])$"));
    if (!month.match(form.period).hasMatch())
        return {Decision::refused(payrollMessages::noPeriod), {}};
    const QString currency = records.currency();
    // computePayroll would silently leave these amounts at 0 in another currency, and the slip
    // would show ticked deductions of nothing, so the save is refused instead.
    if ((form.cnapsEnabled || form.ostieEnabled || form.irsaEnabled) && currency != statutoryCurrency())
        return {Decision::refused(payrollMessages::statutoryOutsideAriary), {}};
    // A line left without a label would count in the totals yet be missing from the slip, whose
    // rows would then no longer add up.
    if (hasUnlabelledAmount(form.allowances) || hasUnlabelledAmount(form.deductions))
        return {Decision::refused(payrollMessages::unlabelledLine), {}};
    if (!findEmployee(records, form.employeeId))
        return {Decision::refused(payrollMessages::employeeMissing), {}};

    // The computation covers each typed line while linesKept stores fewer. After the label check
    // the lines dropped all have an amount of 0, so the stored rows still add up to these totals.
    const PayrollResult result = computePayroll(payrollInput(form, currency));
    PayrollRecord record;
    record.id = ids.newId();
    record.employeeId = form.employeeId;
    record.period = form.period;
    record.baseSalary = formAmountOrZero(form.baseSalary);
    record.allowances = linesKept(form.allowances, ids);
    record.deductions = linesKept(form.deductions, ids);
    record.cnapsEnabled = form.cnapsEnabled;
    record.ostieEnabled = form.ostieEnabled;
    record.irsaEnabled = form.irsaEnabled;
    record.cnapsAmount = result.cnapsAmount;
    record.ostieAmount = result.ostieAmount;
    record.irsaAmount = result.irsaAmount;
    record.grossSalary = result.grossSalary;
    record.totalDeductions = result.totalDeductions;
    record.netPay = result.netPay;
    record.dependents = std::max(0, form.dependents);
    record.createdAt = isoMoment(clock.now());

    // The new slip alone is written: the others stay as every desk left them.
    return {Decision::accepted(Change().insertAtStart(CollectionId::PayrollRecords, record.toJson())),
            record};
}

namespace {

// The employee's name for the slip's payment, or the fallback when the employee is gone.
QString payeeName(const Records &records, const QString &employeeId, const QString &fallback) {
    const std::optional<Employee> employee = findEmployee(records, employeeId);
    return employee ? employee->fullName() : fallback;
}

} // namespace

// Answers from the records as they are now. payPaySlip makes the same check again, so a slip paid
// while the question was on screen is not paid twice.
bool canPayPaySlip(const Records &records, const QString &recordId) {
    const RecordList &slips = records.list(CollectionId::PayrollRecords);
    const qsizetype index = indexOfRecord(slips, recordId);
    return index >= 0 && !PayrollRecord::fromJson(slips.at(index).toObject()).isPaid();
}

Decision payPaySlip(const Records &records, const QString &recordId, const Clock &clock, IdSource &ids) {
    const RecordList &slips = records.list(CollectionId::PayrollRecords);
    const qsizetype index = indexOfRecord(slips, recordId);
    if (index < 0)
        return Decision::ignored();
    // The stored object itself is completed and written back, not one rebuilt with toJson, so
    // fields that PayrollRecord does not know are kept.
    QJsonObject stored = slips.at(index).toObject();
    const PayrollRecord slip = PayrollRecord::fromJson(stored);
    if (slip.isPaid())
        return Decision::ignored();

    // The expense is built before the slip is changed because the slip takes its date and id from
    // it. A slip whose employee is gone can still be paid, under the name "Personnel".
    const Transaction expense = salaryExpense(
        ids, clock.now(), slip.id, payeeName(records, slip.employeeId, QStringLiteral("Personnel")),
        slip.period, slip.netPay);
    stored.insert(QStringLiteral("paidAt"), expense.date);
    stored.insert(QStringLiteral("accountingTransactionId"), expense.id);
    // Both writes travel in one Change, so the decision never marks the slip as paid without also
    // adding its expense.
    return Decision::accepted(Change()
                                  .replace(CollectionId::PayrollRecords, stored)
                                  .insert(CollectionId::Transactions, expense.toJson()));
}

bool hasPaySlipFor(const Records &records, const QString &employeeId, const QString &period) {
    // An absent employee or period reads as empty, so empty arguments would match incomplete
    // stored slips.
    if (employeeId.isEmpty() || period.isEmpty())
        return false;
    for (const QJsonValue &value : records.list(CollectionId::PayrollRecords)) {
        const QJsonObject slip = value.toObject();
        if (textField(slip, QLatin1StringView("employeeId")) == employeeId &&
            textField(slip, QLatin1StringView("period")) == period)
            return true;
    }
    return false;
}

// A period of "2025-03" is completed to "2025-03-01" to be read as a date and is shown as
// "03/2025". If no date can be read, the period is shown as it stands.
QString duplicatePaySlipQuestion(const Records &records, const PayrollForm &form) {
    if (!hasPaySlipFor(records, form.employeeId, form.period))
        return {};
    // The month as the slip shows it (MM/YYYY) when the period is one.
    const QDate month = QDate::fromString(form.period + QStringLiteral("-01"), Qt::ISODate);
    return payrollMessages::duplicateQuestion(
        payeeName(records, form.employeeId, QStringLiteral("ce personnel")),
        month.isValid() ? month.toString(QStringLiteral("MM/yyyy")) : form.period);
}

QString payPaySlipQuestion(const Records &records, const QString &recordId) {
    const RecordList &slips = records.list(CollectionId::PayrollRecords);
    const qsizetype index = indexOfRecord(slips, recordId);
    // For an id that is not found, an empty record stands in: the question then shows an amount of
    // 0 and the fallback name.
    const PayrollRecord slip =
        index >= 0 ? PayrollRecord::fromJson(slips.at(index).toObject()) : PayrollRecord();
    return payrollMessages::payQuestion(formatMoney(slip.netPay, records.currency()),
                                        payeeName(records, slip.employeeId, QStringLiteral("ce personnel")));
}

// The expense is looked for in two ways, and both removals join the slip's own in one Change. An
// unpaid slip has no stored expense id, so the second search is skipped.
Decision deletePaySlip(const Records &records, const QString &recordId) {
    const RecordList &slips = records.list(CollectionId::PayrollRecords);
    const qsizetype index = indexOfRecord(slips, recordId);
    if (index < 0)
        return Decision::ignored();
    const PayrollRecord slip = PayrollRecord::fromJson(slips.at(index).toObject());
    Change change;
    change.remove(CollectionId::PayrollRecords, recordId);
    removeTransactionsOf(records, recordId, change);
    // The expense written at payment may have lost its reference (a hand-edited ledger): it is
    // also found by the id the slip kept.
    if (!slip.accountingTransactionId.isEmpty()) {
        const RecordList &transactions = records.list(CollectionId::Transactions);
        const qsizetype expense = indexOfRecord(transactions, slip.accountingTransactionId);
        // An expense that still refers to the slip is already covered by removeTransactionsOf;
        // this check avoids asking for its removal a second time.
        if (expense >= 0 &&
            textField(transactions.at(expense).toObject(), QLatin1StringView("referenceId")) != recordId)
            change.remove(CollectionId::Transactions, slip.accountingTransactionId);
    }
    return Decision::accepted(std::move(change));
}

// Prints the amounts stored on the slip, whereas the employee's name, job and number and the
// establishment's details are those passed in, so a reprint can show newer ones.
QStringList composePaySlipLines(const PayrollRecord &record, const Employee &employee,
                                const QJsonObject &settings, const QString &currency) {
    // Texts typed on several lines (an address) are written as one line each.
    const auto setting = [&settings](const char *key) {
        return oneLine(textField(settings, QLatin1StringView(key)));
    };
    // Used for the two identification numbers, where a gap is printed as a visible mention; the
    // other settings are left blank.
    const auto orUnset = [&setting](const char *key) {
        const QString value = setting(key);
        return value.isEmpty() ? QStringLiteral("NON RENSEIGNÉ") : value;
    };
    const auto money = [&currency](double value) { return formatMoney(value, currency); };
    const QString name = setting("name");

    QStringList lines;
    // The document engine reads the establishment block, the title and the personnel block by
    // their position: every one of these lines is written, blank or not.
    lines << (name.isEmpty() ? QStringLiteral("HÔTEL") : name.toUpper()) << setting("address")
          << QStringLiteral("Tél : %1   Email : %2").arg(setting("phone"), setting("email"))
          << QStringLiteral("NIF : %1   STAT : %2").arg(orUnset("nif"), orUnset("stat")) << QString()
          << QStringLiteral("BULLETIN DE PAIE") << QStringLiteral("Période : ") + record.period
          << QStringLiteral("Édité le : ") + formatDate(record.createdAt) << QString()
          << QString(QStringLiteral("Personnel : ") + oneLine(employee.fullName())).trimmed()
          << QStringLiteral("Fonction : ") + oneLine(employee.jobTitle)
          << QStringLiteral("Matricule : ") +
                 (employee.employeeNumber.isEmpty() ? QStringLiteral("—") : oneLine(employee.employeeNumber))
          << QString() << QStringLiteral("DÉSIGNATION | GAINS | DÉDUCTIONS | NET À PAYER")
          << QStringLiteral("Salaire de base | %1 | |").arg(money(record.baseSalary));
    // A row has four cells parted by three bars: allowances fill the second, deductions the third,
    // and the last stays empty.
    for (const PayLine &line : record.allowances)
        lines << QStringLiteral("%1 | %2 | |").arg(cellText(line.label), money(line.amount));
    const auto deduction = [&](const QString &label, double amount) {
        lines << QStringLiteral("%1 | | %2 |").arg(cellText(label), money(amount));
    };
    // The box decides, not the amount: a ticked deduction is printed even at 0, and an unticked
    // one has no row.
    if (record.cnapsEnabled)
        deduction(QStringLiteral("CNaPS — part salariale 1 %"), record.cnapsAmount);
    if (record.ostieEnabled)
        deduction(QStringLiteral("OSTIE — part salariale 1 %"), record.ostieAmount);
    if (record.irsaEnabled)
        deduction(QStringLiteral("IRSA"), record.irsaAmount);
    for (const PayLine &line : record.deductions)
        deduction(line.label, line.amount);
    lines << QString() << QStringLiteral("Salaire brut : ") + money(record.grossSalary)
          << QStringLiteral("Total déductions : ") + money(record.totalDeductions)
          << QStringLiteral("NET À PAYER : ") + money(record.netPay) << QString()
          << QStringLiteral("Montant en lettres : ") + amountInWords(record.netPay, currency) +
                 QLatin1Char('.')
          << QString()
          << QStringLiteral("Statut : ") +
                 (record.isPaid() ? QStringLiteral("PAYÉ") : QStringLiteral("À PAYER"));
    return lines;
}

// The replacement covers the name and the period alike, and the extension is added afterwards.
// "A/B" with "2025-03" gives "BULLETIN_PAIE_A-B_2025-03.pdf".
QString paySlipFileName(const QString &lastName, const QString &period) {
    QString name = QStringLiteral("BULLETIN_PAIE_") + lastName + QLatin1Char('_') + period;
    static const QRegularExpression forbidden(QStringLiteral("[/\\\\:*?\"<>|]"));
    name.replace(forbidden, QStringLiteral("-"));
    return name + QStringLiteral(".pdf");
}

// The slip does not hold the employee's name, so it cannot be printed once the employee is
// deleted. The message is then set and isReady is false; otherwise the message stays empty.
PaySlipDocument composePaySlip(const Records &records, const PayrollRecord &record) {
    const std::optional<Employee> employee = findEmployee(records, record.employeeId);
    if (!employee)
        return {payrollMessages::employeeMissing, {}, {}};
    return {{},
            paySlipFileName(employee->lastName, record.period),
            composePaySlipLines(record, *employee, records.settings(), records.currency())};
}

} // namespace orvalia::domain
