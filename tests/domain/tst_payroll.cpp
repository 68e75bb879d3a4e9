/*
 * Checks the payroll rules with Qt Test, from the pure arithmetic to the printed slip and the
 * ledger. The first tests call computePayroll and computeIrsa on plain inputs and compare the
 * amounts with hand-worked figures. The later ones fill an in-memory RecordSet, ask savePaySlip,
 * payPaySlip or deletePaySlip for a decision, and read the records back once its change has been
 * applied. A decision alters nothing until records.apply receives its change, so a step that
 * builds on an earlier one has to come after that call. Records and id sources are local to each
 * test; the fixed clock is shared, but constant.
 */
#include "MovingClock.h"
#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/personnel/Payroll.h"
#include "support/DomainChecks.h"

#include <QTest>

#include <cmath>

// Lets a QVariant hold a PayrollForm, which the "form" column of saveRefusals needs. The macro
// specialises a Qt template, so it stands at global scope, outside the namespaces, and before the
// first use.
Q_DECLARE_METATYPE(orvalia::domain::PayrollForm)

using namespace orvalia::domain;
using namespace orvalia::test;

namespace {

// 22:30 UTC on the last day of March is already 1 April in a zone two hours ahead. The stamps
// expected below still read 2026-03-31T22:30:00.000Z, so a switch to local time in the saving code
// would show on such a machine.
const FixedClock testClock(QDateTime(QDate(2026, 3, 31), QTime(22, 30), Qt::UTC));

// Builds the stored JSON of an active employee. Without a first name the key is left out
// altogether rather than stored empty, so "e2" also covers a record that lacks the field.
QJsonObject employee(const QString &id, const QString &lastName, const QString &firstName = {}) {
    QJsonObject record{{"id", id}, {"lastName", lastName}, {"jobTitle", "Cuisinier"}, {"active", true}};
    if (!firstName.isEmpty())
        record.insert("firstName", firstName);
    return record;
}

// Ticks the three statutory boxes and leaves the currency at its default, which the expected
// amounts show to behave as ariary. An allowance of 0 adds no line, so such rows run with an empty
// allowance list.
PayrollInput allTicked(double base, double allowance, int dependents) {
    PayrollInput input;
    input.baseSalary = base;
    if (allowance != 0)
        input.allowances << PayLine{"a1", "Transport", allowance};
    input.cnapsEnabled = input.ostieEnabled = input.irsaEnabled = true;
    input.dependents = dependents;
    return input;
}

// A form that savePaySlip accepts in ariary once withStaff has stored "e1": each refusal test
// spoils one thing in it. Amounts are text as typed, with or without a thousands space. It gives a
// gross of 900000 and, with two dependants, a net of 802100, the figure payAndDelete expects.
PayrollForm slipForm(const QString &employeeId = "e1") {
    PayrollForm form;
    form.employeeId = employeeId;
    form.period = "2026-03";
    form.baseSalary = "800 000";
    form.dependents = 2;
    form.allowances << PayLineInput{"l1", "Transport", "100000"};
    form.cnapsEnabled = form.ostieEnabled = form.irsaEnabled = true;
    return form;
}

// Stores the two employees and returns the same RecordSet, not a copy, so that a call can be
// chained with set or setSettings. It replaces the whole employee list.
RecordSet &withStaff(RecordSet &records) {
    records.set(CollectionId::Employees, {employee("e1", "Rakoto", "Jean"), employee("e2", "Rabe")});
    return records;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without the suffix. Renaming one of a pair means renaming the
// other. A failed QVERIFY or QCOMPARE returns from the slot, so later lines may rely on what was
// checked before them.
class TestPayroll : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Columns follow the order of the calculation: contributable base, 1 % for each social amount,
    // taxable base, IRSA, then totals. Values in a row are streamed by position and must match the
    // type of their column exactly, hence 800000.0 and not 800000.
    void workedExamples_data() {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("allowance");
        QTest::addColumn<int>("dependents");
        QTest::addColumn<double>("gross");
        QTest::addColumn<double>("contributable");
        QTest::addColumn<double>("social"); // CNaPS, and OSTIE which is the same
        QTest::addColumn<double>("taxable");
        QTest::addColumn<double>("irsa");
        QTest::addColumn<double>("deductions");
        QTest::addColumn<double>("net");

        // Social amounts are 1 % of 900000, so 9000 each, leaving 882000 taxable. Tax is 2500 +
        // 10000 + 15000 for the brackets up to 600000, plus 20 % of 282000 = 56400, so 83900, less
        // 2 × 2000 = 79900. Net is 900000 − 97900.
        QTest::newRow("allowance and two dependants") << 800000.0 << 100000.0 << 2 << 900000.0 << 900000.0
                                                      << 9000.0 << 882000.0 << 79900.0 << 97900.0 << 802100.0;
        // The contributable base is raised to 300000, so each social amount is 3000 and not 2500,
        // yet the taxable base still starts from the real gross: 250000 − 6000 = 244000. That lies
        // in the 0 % bracket, so IRSA is the minimum of 3000.
        QTest::newRow("below the minimum wage") << 250000.0 << 0.0 << 0 << 250000.0 << 300000.0 << 3000.0
                                                << 244000.0 << 3000.0 << 9000.0 << 241000.0;
        // The contributable base stops at 2400000, but the tax does not: 5000000 − 48000 = 4952000
        // is taxable. Tax is 27500 up to 600000, 680000 up to 4000000 and 25 % of 952000 = 238000,
        // so 945500, less 2000 for one dependant.
        QTest::newRow("above the social ceiling")
            << 5000000.0 << 0.0 << 1 << 5000000.0 << 2400000.0 << 24000.0 << 4952000.0 << 943500.0 << 991500.0
            << 4008500.0;
        // 1167959.18 − 2 × 11679.59 is 1144599.9999999998 in floating point.
        QTest::newRow("taxable base counted in whole cents")
            << 1167959.18 << 0.0 << 0 << 1167959.18 << 1167959.18 << 11679.59 << 1144600.0 << 136420.0
            << 159779.18 << 1008180.0;
        // Contributions on the raised base of 300000 and the minimum tax come to 9000 against a
        // gross of 1000. Taxable base and net pay both stop at 0 instead of going negative, while
        // the total deductions keep their full amount.
        QTest::newRow("deductions above gross")
            << 1000.0 << 0.0 << 0 << 1000.0 << 300000.0 << 3000.0 << 0.0 << 3000.0 << 9000.0 << 0.0;
    }
    void workedExamples() {
        QFETCH(double, base);
        QFETCH(double, allowance);
        QFETCH(int, dependents);
        // QTEST compares its first argument with the named column of the current row. Doubles are
        // compared with a relative tolerance, which shrinks to nothing when the expected value is
        // 0, so a 0.0 in the table demands an exact zero.
        const PayrollResult result = computePayroll(allTicked(base, allowance, dependents));
        QTEST(result.grossSalary, "gross");
        QTEST(result.contributableBase, "contributable");
        QTEST(result.cnapsAmount, "social");
        QTEST(result.ostieAmount, "social");
        QTEST(result.irsaTaxableBase, "taxable");
        QTEST(result.irsaAmount, "irsa");
        QTEST(result.totalDeductions, "deductions");
        QTEST(result.netPay, "net");
    }

    // Here dependents is a double, unlike in workedExamples, so that fractional counts can reach
    // computeIrsa directly.
    void irsa_data() {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("dependents");
        QTest::addColumn<double>("irsa");

        QTest::newRow("top of the 0 % bracket") << 350000.0 << 0.0 << 3000.0;
        // 350100 is 100 into the 5 % bracket, so the tax is 5 and is lifted to 3000. At 400000 it
        // is 5 % of 50000 = 2500, still under the minimum.
        QTest::newRow("5 of tax, still the minimum") << 350100.0 << 0.0 << 3000.0;
        QTest::newRow("2500 of tax, still the minimum") << 400000.0 << 0.0 << 3000.0;
        // 500099 is taken as 500000: 2500 + 10 % of 100000 = 12500. Without the floor, the 15 %
        // bracket would add 14.85.
        QTest::newRow("base floored to the hundred") << 500099.0 << 0.0 << 12500.0;
        // 5 % of 50000, 10 % of 100000, 15 % of 100000 and 20 % of 100000: 2500 + 10000 + 15000 +
        // 20000 = 47500. The dependant rows below start from this figure.
        QTest::newRow("four brackets") << 700000.0 << 0.0 << 47500.0;
        QTest::newRow("three dependants") << 700000.0 << 3.0 << 41500.0;
        // 30 × 2000 = 60000 exceeds the tax of 47500. The minimum is applied after the reduction,
        // so the result is 3000 and neither 0 nor a negative amount.
        QTest::newRow("dependants down to the minimum") << 700000.0 << 30.0 << 3000.0;
        // 2.9 counts as 2, so 47500 − 4000 = 43500. Rounding to the nearest whole would give
        // 41500.
        QTest::newRow("a part of a dependant does not count") << 700000.0 << 2.9 << 43500.0;
        QTest::newRow("negative dependants count as none") << 700000.0 << -4.0 << 47500.0;
        QTest::newRow("top bracket") << 5000000.0 << 0.0 << 957500.0;
        QTest::newRow("negative base") << -50.0 << 0.0 << 3000.0;
    }
    void irsa() {
        QFETCH(double, base);
        QFETCH(double, dependents);
        QTEST(computeIrsa(base, dependents), "irsa");
    }

    // The same pay is run with the boxes unticked, then ticked in three currencies. Statutory
    // amounts need both a ticked box and ariary; in euro or dollar a tick changes nothing in the
    // calculation.
    void statutoryOnlyWhenTheyApply_data() {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("base");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<double>("statutory"); // CNaPS + OSTIE + IRSA
        QTest::addColumn<double>("net");

        // 500000 + 20000 of allowance, less 15000.5 of further deductions; ticked in ariary: 5200
        // each for CNaPS and OSTIE, IRSA on 509600 is 13940.
        QTest::newRow("boxes unticked: net is gross less further")
            << "MGA" << 500000.0 << false << 0.0 << 504999.5;
        QTest::newRow("ariary, ticked") << "MGA" << 500000.0 << true << 24340.0 << 480659.5;
        QTest::newRow("euro: no statutory amount") << "EUR" << 500000.0 << true << 0.0 << 504999.5;
        QTest::newRow("dollar: no statutory amount") << "USD" << 500000.0 << true << 0.0 << 504999.5;
    }
    void statutoryOnlyWhenTheyApply() {
        QFETCH(QString, currency);
        QFETCH(bool, ticked);
        PayrollInput input;
        input.currency = currency;
        QFETCH(double, base);
        input.baseSalary = base;
        input.allowances << PayLine{"a", "Prime", 20000};
        input.customDeductions << PayLine{"d1", "Avance", 15000} << PayLine{"d2", "Mutuelle", 0.5};
        input.cnapsEnabled = input.ostieEnabled = input.irsaEnabled = ticked;
        const PayrollResult result = computePayroll(input);
        // The availability flag follows the currency alone: it is true for the ariary row whose
        // boxes are unticked.
        QCOMPARE(result.automaticLegalCalculationsAvailable, currency == "MGA");
        QCOMPARE(result.grossSalary, 520000.0);
        QTEST(result.cnapsAmount + result.ostieAmount + result.irsaAmount, "statutory");
        QCOMPARE(result.customDeductionsTotal, 15000.5);
        QTEST(result.netPay, "net");
    }

    // With no gross, neither the 300000 floor of the contributable base nor the 3000 minimum of
    // IRSA comes into play, although the boxes are ticked. An employee with nothing to pay
    // therefore owes nothing.
    void grossOfZeroOrLess() {
        PayrollInput input = allTicked(0, 0, 0);
        PayrollResult result = computePayroll(input);
        QCOMPARE(result.grossSalary, 0.0);
        QCOMPARE(result.contributableBase, 0.0);
        QCOMPARE(result.cnapsAmount + result.ostieAmount + result.irsaAmount, 0.0);
        QCOMPARE(result.netPay, 0.0);

        input.baseSalary = -100000; // read as 0
        // NaN spreads through any sum it enters, so a single bad line would spoil the totals
        // unless it is counted as 0.
        input.allowances << PayLine{"x", "Prime", std::nan("")};
        result = computePayroll(input);
        QCOMPARE(result.grossSalary, 0.0);
        QCOMPARE(result.irsaAmount, 0.0);
    }

    // Both a plain space and a no-break space separate thousands, and the comma marks decimals.
    // "abc" counts as 0 rather than failing: 1234.5 + 1000.25 = 2234.75, less 0.75 leaves 2234.
    void frenchAmountsInTheForm() {
        PayrollForm form;
        form.baseSalary = "1 234,5";
        form.allowances << PayLineInput{"a", "Prime", "1\u00a0000,25"} << PayLineInput{"b", "Repas", "abc"};
        form.deductions << PayLineInput{"c", "Avance", "0,75"};
        const PayrollResult result = computePayroll(payrollInput(form, "EUR"));
        QCOMPARE(result.grossSalary, 2234.75);
        QCOMPARE(result.netPay, 2234.0);
    }

    void saveRefusals_data() {
        QTest::addColumn<PayrollForm>("form");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("outcome");

        // Each form below departs from slipForm in one respect, so the message a row expects can
        // come from that rule alone. "2026-13" has the shape of a period but no such month, and a
        // label made of spaces counts as missing.
        PayrollForm noEmployee = slipForm("");
        PayrollForm noPeriod = slipForm();
        noPeriod.period.clear();
        PayrollForm badMonth = slipForm();
        badMonth.period = "2026-13";
        PayrollForm unlabelledAllowance = slipForm();
        unlabelledAllowance.allowances << PayLineInput{"x", "  ", "5000"};
        PayrollForm unlabelledDeduction = slipForm();
        unlabelledDeduction.deductions << PayLineInput{"x", "", "1,5"};
        PayrollForm noStatutory = slipForm();
        noStatutory.cnapsEnabled = noStatutory.ostieEnabled = noStatutory.irsaEnabled = false;

        QTest::newRow("no employee") << noEmployee << "MGA"
                                     << "refused: Sélectionnez un personnel.";
        QTest::newRow("no period") << noPeriod << "MGA"
                                   << "refused: Sélectionnez la période de paie.";
        QTest::newRow("not a month") << badMonth << "MGA"
                                     << "refused: Sélectionnez la période de paie.";
        QTest::newRow("statutory box in euro") << slipForm() << "EUR"
                                               << "refused: " + payrollMessages::statutoryOutsideAriary;
        // With the boxes cleared, the same euro slip is accepted: it is the ticked box that is
        // refused, not the currency. computePayroll would merely skip those amounts, whereas
        // saving insists that the form agree with them.
        QTest::newRow("no statutory box in euro") << noStatutory << "EUR"
                                                  << "accepted";
        QTest::newRow("allowance amount without label") << unlabelledAllowance << "MGA"
                                                        << "refused: " + payrollMessages::unlabelledLine;
        QTest::newRow("deduction amount without label") << unlabelledDeduction << "MGA"
                                                        << "refused: " + payrollMessages::unlabelledLine;
        // "e9" is well formed but absent from the staff, so this refusal depends on the records
        // and not on the form.
        QTest::newRow("employee gone") << slipForm("e9") << "MGA"
                                       << "refused: Personnel introuvable pour ce bulletin.";
    }
    void saveRefusals() {
        QFETCH(PayrollForm, form);
        QFETCH(QString, currency);
        RecordSet records;
        withStaff(records).setSettings({{"currency", currency}});
        SequentialIdSource ids;
        const PaySlipSave saved = savePaySlip(records, form, testClock, ids);
        QTEST(outcomeName(saved.decision), "outcome");
    }

    void saveStoresTheSlipFirst() {
        RecordSet records;
        withStaff(records).set(CollectionId::PayrollRecords, {QJsonObject{{"id", "old"}}});
        SequentialIdSource ids;
        PayrollForm form = slipForm();
        // Two of these survive with "l1": "Repas" once trimmed, though not "Prime" at 0, the fully
        // blank line, or "Bonus", whose "n/a" reads as 0. A line without a label is refused when
        // it carries an amount, as saveRefusals shows, but is dropped quietly when it has none.
        form.allowances << PayLineInput{"", "  Repas ", "12 500,5"} << PayLineInput{"l3", "Prime", "0"}
                        << PayLineInput{"l4", "", ""} << PayLineInput{"l5", "Bonus", "n/a"};
        form.deductions << PayLineInput{"d1", "Avance", "20000"};
        const PaySlipSave saved = savePaySlip(records, form, testClock, ids);
        QCOMPARE(outcomeName(saved.decision), "accepted");
        QVERIFY(records.apply(saved.decision.change));

        const RecordList &slips = records.list(CollectionId::PayrollRecords);
        // The new slip goes ahead of "old", which lets the lines below read it with first().
        QCOMPARE(column(slips, "id"), (QStringList{saved.record.id, "old"}));
        const PayrollRecord stored = PayrollRecord::fromJson(slips.first().toObject());
        QCOMPARE(stored.employeeId, "e1");
        QCOMPARE(stored.period, "2026-03");
        QCOMPARE(stored.baseSalary, 800000.0);
        // Lines without a label or with an amount of 0 are not kept; labels are trimmed.
        QCOMPARE(stored.allowances.size(), 2);
        QCOMPARE(stored.allowances.at(1).label, "Repas");
        QCOMPARE(stored.allowances.at(1).amount, 12500.5);
        // The form gave this line an empty id, so saving had to supply one.
        QVERIFY(!stored.allowances.at(1).id.isEmpty());
        QCOMPARE(stored.deductions.size(), 1);
        QCOMPARE(stored.grossSalary, 912500.5);
        // 1 % of 912500.5 is 9125.005, rounded up to the cent. The two contributions then leave
        // 912500.5 − 18250.02 = 894250.48, floored to the hundred before the brackets apply.
        QCOMPARE(stored.cnapsAmount, 9125.01);
        QCOMPARE(stored.ostieAmount, 9125.01);
        QCOMPARE(stored.irsaAmount, 82340.0); // taxable 894200: 86340 less 2 × 2000
        QCOMPARE(stored.totalDeductions, 120590.02);
        QCOMPARE(stored.netPay, 791910.48);
        QCOMPARE(stored.dependents, 2);
        QCOMPARE(stored.createdAt, "2026-03-31T22:30:00.000Z");
        QVERIFY(!stored.isPaid());
        QVERIFY(!slips.first().toObject().contains("paidAt"));
    }

    // Follows one slip from saving through payment to deletion, applying each change before asking
    // for the next decision.
    void payAndDelete() {
        RecordSet records;
        withStaff(records);
        SequentialIdSource ids;
        const PaySlipSave saved = savePaySlip(records, slipForm(), testClock, ids);
        QVERIFY(records.apply(saved.decision.change));
        const QString slipId = saved.record.id;
        QCOMPARE(payPaySlipQuestion(records, slipId), "Confirmer le paiement de 802.100 Ar à Rakoto Jean ?");

        const Decision paid = payPaySlip(records, slipId, testClock, ids);
        QCOMPARE(outcomeName(paid), "accepted");
        QVERIFY(records.apply(paid.change));
        const RecordList &ledger = records.list(CollectionId::Transactions);
        QCOMPARE(ledger.size(), 1);
        const QJsonObject expense = ledger.first().toObject();
        QCOMPARE(expense.value("type").toString(), "expense");
        QCOMPARE(expense.value("category").toString(), "Salaire");
        QCOMPARE(expense.value("amount").toDouble(), 802100.0);
        QCOMPARE(expense.value("description").toString(), "Salaire net versé — Rakoto Jean — 2026-03");
        // The link runs both ways: the expense carries the slip's id here, and the slip carries
        // the expense's id in accountingTransactionId. deletePaySlip can use either one.
        QCOMPARE(expense.value("referenceId").toString(), slipId);
        const PayrollRecord slip =
            PayrollRecord::fromJson(records.list(CollectionId::PayrollRecords).first().toObject());
        QCOMPARE(slip.paidAt, "2026-03-31T22:30:00.000Z");
        QCOMPARE(slip.accountingTransactionId, expense.value("id").toString());

        // The repeat is ignored because the records already hold the first payment. Had its change
        // not been applied, the slip would still count as unpaid here.
        QCOMPARE(outcomeName(payPaySlip(records, slipId, testClock, ids)), "ignored"); // paid once only
        QCOMPARE(outcomeName(payPaySlip(records, "nope", testClock, ids)), "ignored");
        QVERIFY(!canPayPaySlip(records, slipId));
        QVERIFY(!canPayPaySlip(records, "nope"));

        // A manual entry stays; the expense goes with its slip.
        records.set(CollectionId::Transactions,
                    ledger.toArray() << QJsonObject{{"id", "manual"}, {"type", "expense"}, {"amount", 5}});
        const Decision removed = deletePaySlip(records, slipId);
        QVERIFY(records.apply(removed.change));
        QVERIFY(records.list(CollectionId::PayrollRecords).isEmpty());
        QCOMPARE(column(records.list(CollectionId::Transactions), "id"), QStringList{"manual"});
    }

    // A payment reads the time once: the slip's `paidAt` and the expense's date are one moment,
    // even from a clock that moves between readings.
    void paymentIsOneInstant() {
        RecordSet records;
        withStaff(records).set(CollectionId::PayrollRecords,
                               {QJsonObject{{"id", "s1"}, {"employeeId", "e1"}, {"period", "2026-03"}}});
        QVERIFY(canPayPaySlip(records, "s1"));
        // A fixed clock would hide a second reading, since both would give the same moment. This
        // one moves on, and the count at the end pins the single reading.
        const MovingClock clock(QDateTime(QDate(2026, 3, 31), QTime(9, 0), Qt::UTC));
        SequentialIdSource ids;
        QVERIFY(records.apply(payPaySlip(records, "s1", clock, ids).change));
        const QString paidAt =
            records.list(CollectionId::PayrollRecords).first().toObject().value("paidAt").toString();
        QCOMPARE(paidAt, "2026-03-31T09:00:00.000Z");
        QCOMPARE(records.list(CollectionId::Transactions).first().toObject().value("date").toString(),
                 paidAt);
        QCOMPARE(clock.readings(), 1);
    }

    // Before a second slip of one employee and month is stored, the view asks.
    void slipOfTheSameMonth_data() {
        QTest::addColumn<QString>("employeeId");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("question");
        const QString asked = "Un bulletin de paie de Rakoto Jean pour 03/2026 est déjà enregistré. "
                              "En enregistrer un autre ?";
        QTest::newRow("same employee, same month") << "e1"
                                                   << "2026-03" << asked;
        QTest::newRow("same employee, another month") << "e1"
                                                      << "2026-04" << QString();
        QTest::newRow("another employee, same month") << "e2"
                                                      << "2026-03" << QString();
        QTest::newRow("no employee chosen") << ""
                                            << "2026-03" << QString();
    }
    void slipOfTheSameMonth() {
        QFETCH(QString, employeeId);
        QFETCH(QString, period);
        QFETCH(QString, question);
        RecordSet records;
        // The slip of "e2" is for February, so the row asking about "e2" in March finds the right
        // employee but the wrong month. A match on either field alone would fail one of the rows.
        withStaff(records).set(CollectionId::PayrollRecords,
                               {QJsonObject{{"id", "s0"}, {"employeeId", "e2"}, {"period", "2026-02"}},
                                QJsonObject{{"id", "s1"}, {"employeeId", "e1"}, {"period", "2026-03"}}});
        PayrollForm form = slipForm(employeeId);
        form.period = period;
        QCOMPARE(hasPaySlipFor(records, employeeId, period), !question.isEmpty());
        QCOMPARE(duplicatePaySlipQuestion(records, form), question);
    }

    // A slip outlives its employee and can still be paid; the question and the description fall
    // back on general words. netPay is stored as text here and still reads as 1500.5. Cents are
    // shown because they are not zero, unlike in "802.100 Ar".
    void paymentOfADeletedEmployeesSlip() {
        RecordSet records;
        records.set(
            CollectionId::PayrollRecords,
            {QJsonObject{{"id", "s1"}, {"employeeId", "gone"}, {"period", "2026-02"}, {"netPay", "1500.5"}}});
        SequentialIdSource ids;
        QCOMPARE(payPaySlipQuestion(records, "s1"), "Confirmer le paiement de 1.500,50 Ar à ce personnel ?");
        const Decision paid = payPaySlip(records, "s1", testClock, ids);
        QVERIFY(records.apply(paid.change));
        QCOMPARE(column(records.list(CollectionId::Transactions), "description"),
                 QStringList{"Salaire net versé — Personnel — 2026-02"});
    }

    // "t1" is reached only through the slip's accountingTransactionId, as it has no referenceId,
    // and "t2" only through its referenceId. "t3" points to another slip and has to stay.
    void deleteFindsTheExpenseByItsId() {
        RecordSet records;
        records.set(CollectionId::PayrollRecords, {QJsonObject{{"id", "s1"},
                                                               {"paidAt", "2026-01-31T10:00:00.000Z"},
                                                               {"accountingTransactionId", "t1"}}});
        records.set(CollectionId::Transactions, {QJsonObject{{"id", "t1"}, {"category", "Salaire"}},
                                                 QJsonObject{{"id", "t2"}, {"referenceId", "s1"}},
                                                 QJsonObject{{"id", "t3"}, {"referenceId", "s2"}}});
        const Decision removed = deletePaySlip(records, "s1");
        QVERIFY(records.apply(removed.change)); // every removal names a stored record
        QCOMPARE(column(records.list(CollectionId::Transactions), "id"), QStringList{"t3"});
        QCOMPARE(outcomeName(deletePaySlip(records, "s1")), "ignored");
    }

    void paySlipLines() {
        RecordSet records;
        records.set(CollectionId::Employees, {QJsonObject{{"id", "e1"},
                                                          {"lastName", "Rakoto"},
                                                          {"firstName", "Jean"},
                                                          {"jobTitle", "Chef"},
                                                          {"employeeNumber", "M-07"}}});
        records.setSettings({{"name", "Hôtel des Îles"},
                             {"address", "Lot II A 12, Antananarivo"},
                             {"phone", "034 11"},
                             {"nif", "12345"},
                             {"currency", "MGA"}});
        // The slip is passed straight to composePaySlip and is never stored; the employee and the
        // settings are what it looks up in the records.
        PayrollRecord slip;
        slip.id = "s1";
        slip.employeeId = "e1";
        slip.period = "2026-03";
        slip.baseSalary = 800000;
        slip.allowances << PayLine{"a", "Transport | Taxi", 100000};
        slip.deductions << PayLine{"d", "Avance", 5000.5};
        slip.cnapsEnabled = slip.irsaEnabled = true;
        slip.cnapsAmount = 9000;
        // Not a figure the tax rules would give for this pay with a whole number of dependants, so
        // its appearance in the document shows that stored amounts are printed, not recalculated.
        slip.irsaAmount = 80900;
        slip.grossSalary = 900000;
        slip.totalDeductions = 94900.5;
        slip.netPay = 805099.5;
        slip.createdAt = "2026-03-31T10:00:00.000Z";

        PaySlipDocument document = composePaySlip(records, slip);
        QVERIFY(document.isReady());
        QCOMPARE(document.fileName, "BULLETIN_PAIE_Rakoto_2026-03.pdf");
        // The bar separates columns, so the one in the label "Transport | Taxi" is printed as a
        // slash. There is no OSTIE line, since that box is not ticked. A missing e-mail leaves a
        // blank, but a missing STAT is spelled out.
        QCOMPARE(document.lines,
                 (QStringList{
                     "HÔTEL DES ÎLES",
                     "Lot II A 12, Antananarivo",
                     "Tél : 034 11   Email : ",
                     "NIF : 12345   STAT : NON RENSEIGNÉ",
                     "",
                     "BULLETIN DE PAIE",
                     "Période : 2026-03",
                     "Édité le : " + formatDate(slip.createdAt),
                     "",
                     "Personnel : Rakoto Jean",
                     "Fonction : Chef",
                     "Matricule : M-07",
                     "",
                     "DÉSIGNATION | GAINS | DÉDUCTIONS | NET À PAYER",
                     "Salaire de base | 800.000 Ar | |",
                     "Transport / Taxi | 100.000 Ar | |",
                     "CNaPS — part salariale 1 % | | 9.000 Ar |",
                     "IRSA | | 80.900 Ar |",
                     "Avance | | 5.000,50 Ar |",
                     "",
                     "Salaire brut : 900.000 Ar",
                     "Total déductions : 94.900,50 Ar",
                     "NET À PAYER : 805.099,50 Ar",
                     "",
                     "Montant en lettres : huit cent cinq mille quatre-vingt-dix-neuf ariary et cinquante "
                     "centièmes d’ariary.",
                     "",
                     "Statut : À PAYER"}));

        slip.paidAt = "2026-04-01T08:00:00.000Z";
        // The new settings replace the old ones whole: name and NIF are gone, which is why the
        // heading falls back to "HÔTEL" and the NIF is marked as not given.
        records.setSettings({{"currency", "EUR"}, {"address", "Lot II A 12\nAntananarivo\n"}});
        slip.allowances.first().label = "Prime\nspéciale";
        records.set(CollectionId::Employees,
                    {QJsonObject{{"id", "e1"}, {"lastName", "Ra/be"}, {"jobTitle", "Chef\nde cuisine"}}});
        document = composePaySlip(records, slip);
        QCOMPARE(document.fileName, "BULLETIN_PAIE_Ra-be_2026-03.pdf");
        QCOMPARE(document.lines.first(), "HÔTEL");
        // Line breaks inside a value become ", " and the trailing one disappears. Otherwise one
        // field would take several lines and shift the positions checked here.
        QCOMPARE(document.lines.at(1), "Lot II A 12, Antananarivo"); // one document line each
        QCOMPARE(document.lines.at(3), "NIF : NON RENSEIGNÉ   STAT : NON RENSEIGNÉ");
        QCOMPARE(document.lines.at(10), "Fonction : Chef, de cuisine");
        QCOMPARE(document.lines.at(15), "Prime, spéciale | 100.000 € | |");
        // The slash is replaced in the file name, where it would separate directories, but kept in
        // the printed name.
        QCOMPARE(document.lines.at(9), "Personnel : Ra/be");
        QCOMPARE(document.lines.at(11), "Matricule : —");
        QCOMPARE(document.lines.at(14), "Salaire de base | 800.000 € | |");
        QCOMPARE(document.lines.last(), "Statut : PAYÉ");

        // Without the employee no document is composed: the message explains why and the lines
        // stay empty. This is stricter than payment, which goes ahead for a deleted employee.
        records.set(CollectionId::Employees, {});
        document = composePaySlip(records, slip);
        QCOMPARE(document.message, "Personnel introuvable pour ce bulletin.");
        QVERIFY(document.lines.isEmpty());
    }

    void restoredRecordsWithMissingOrOddFields() {
        const PayrollRecord empty = PayrollRecord::fromJson({});
        QVERIFY(empty.id.isEmpty());
        QCOMPARE(empty.netPay, 0.0);
        QVERIFY(empty.allowances.isEmpty());
        QVERIFY(!empty.isPaid());

        // Odd values are read leniently, field by field. Numeric text is converted, other text
        // gives 0, a negative count of dependants becomes 0, and 1 counts as true. In the
        // allowances the bare 5 is skipped, while the object is kept even with an amount of 0,
        // which saving would have dropped.
        const PayrollRecord odd = PayrollRecord::fromJson(
            {{"netPay", "abc"},
             {"grossSalary", "1200.5"},
             {"dependents", -3},
             {"cnapsEnabled", 1},
             {"allowances", QJsonArray{5, QJsonObject{{"label", 12}, {"amount", "x"}}}},
             {"deductions", "none"}});
        QCOMPARE(odd.netPay, 0.0);
        QCOMPARE(odd.grossSalary, 1200.5);
        QCOMPARE(odd.dependents, 0);
        QVERIFY(odd.cnapsEnabled);
        QCOMPARE(odd.allowances.size(), 1);
        QCOMPARE(odd.allowances.first().label, "12");
        QCOMPARE(odd.allowances.first().amount, 0.0);
        QVERIFY(odd.deductions.isEmpty());

        // An empty record still prints, with its employee's blanks.
        RecordSet records;
        records.set(CollectionId::Employees, {QJsonObject{{"id", "e1"}}});
        PayrollRecord slip = PayrollRecord::fromJson({{"employeeId", "e1"}});
        const PaySlipDocument document = composePaySlip(records, slip);
        QVERIFY(document.isReady());
        // Last name and period are both empty, leaving just the two underscores that surround the
        // name.
        QCOMPARE(document.fileName, "BULLETIN_PAIE__.pdf");
        QVERIFY(document.lines.contains("Édité le : -"));
    }

    void statutoryNotes() {
        // The ariary text is compared whole because it states the parameters used in the
        // calculation: 8 × 300000 = 2400000 is the ceiling seen in workedExamples. Changing a rate
        // or limit means changing this sentence too.
        QCOMPARE(
            payrollMessages::statutoryNote("MGA"),
            "Paramètres intégrés : SME général 300.000 Ar, plafond social 2.400.000 Ar (8 × SME), CNaPS 1 %, "
            "OSTIE 1 %, IRSA progressif 0/5/10/15/20/25 %, réduction de 2.000 Ar par personne à charge et "
            "minimum IRSA de 3.000 Ar.");
        QVERIFY(payrollMessages::statutoryNote("EUR").startsWith("La devise du logiciel est EUR. "));
    }
};

// Runs the tests without a GUI application, so no display is needed. The moc include below is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPayroll)
#include "tst_payroll.moc"
