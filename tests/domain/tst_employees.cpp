/*
 * Checks how employee forms are saved, edited, read back and deleted, and which employees payroll
 * offers. saveEmployee and deleteEmployee answer with a Decision that carries a change, and the
 * tests apply that change themselves to see what ends up stored. Where a form is turned down, the
 * outcome name "ignored" is compared instead. The clock is fixed and the ids are sequential, so a
 * stored record can be compared exactly.
 */
#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "domain/personnel/Employee.h"
#include "domain/personnel/Payroll.h"
#include "support/DomainChecks.h"

#include <QTest>

// Qt needs EmployeeForm as a metatype before it can be a column type in a test table. The macro
// has to stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(orvalia::domain::EmployeeForm)

using namespace orvalia::domain;
using namespace orvalia::test;

namespace {

// This moment appears as "2026-03-02T08:15:00.000Z" in the createdAt of new employees.
const FixedClock testClock(QDateTime(QDate(2026, 3, 2), QTime(8, 15), Qt::UTC));

// Fills only the two fields a save insists on. The others stay as EmployeeForm sets them, so a
// test changes just what it is about.
EmployeeForm form(const QString &lastName, const QString &jobTitle) {
    EmployeeForm form;
    form.lastName = lastName;
    form.jobTitle = jobTitle;
    return form;
}

} // namespace

class TestEmployees : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requiredFields_data() {
        QTest::addColumn<EmployeeForm>("form");
        QTest::addColumn<QString>("outcome");

        EmployeeForm badEmail = form("Rakoto", "Cuisinier");
        badEmail.email = "rakoto@";
        EmployeeForm goodEmail = form("Rakoto", "Cuisinier");
        // Blanks around an address do not make it malformed, while "rakoto@" is turned down for
        // having nothing after the sign.
        goodEmail.email = " rakoto@hotel.mg ";

        QTest::newRow("last name of blanks") << form("   ", "Cuisinier") << "ignored";
        QTest::newRow("job title of blanks") << form("Rakoto", " \t") << "ignored";
        QTest::newRow("malformed e-mail") << badEmail << "ignored";
        QTest::newRow("well-formed e-mail") << goodEmail << "accepted";
        QTest::newRow("both required fields") << form("Rakoto", "Cuisinier") << "accepted";
    }
    void requiredFields() {
        QFETCH(EmployeeForm, form);
        SequentialIdSource ids;
        // The empty id in the third place asks for a new employee; the edit test below passes an
        // existing id there.
        QTEST(outcomeName(saveEmployee(RecordSet(), form, {}, testClock, ids)), "outcome");
    }

    void newEmployeeIsTrimmedAndSparse() {
        EmployeeForm typed = form("  Rakoto ", " Réceptionniste ");
        // A first name of blanks and notes holding only a line break count as not filled in, so
        // neither gets a key in the stored record.
        typed.firstName = "  ";
        typed.department = " Accueil ";
        typed.baseSalary = "1 234,5";
        typed.dependents = 2;
        typed.idType = "";
        typed.notes = "\n";
        SequentialIdSource ids;
        const Decision decision = saveEmployee(RecordSet(), typed, {}, testClock, ids);
        const QJsonArray stored = applied({}, decision.change, CollectionId::Employees);
        QCOMPARE(stored.size(), 1);
        const QJsonObject record = stored.first().toObject();
        // The whole object is compared, so one extra key, even with an empty value, fails the
        // test. The typed "1 234,5" is stored as the number 1234.5, and contractType, active and
        // createdAt are there although the form typed none of them.
        QCOMPARE(record, (QJsonObject{{"id", "id-1"},
                                      {"lastName", "Rakoto"},
                                      {"jobTitle", "Réceptionniste"},
                                      {"department", "Accueil"},
                                      {"contractType", "CDI"},
                                      {"baseSalary", 1234.5},
                                      {"dependents", 2},
                                      {"active", true},
                                      {"createdAt", "2026-03-02T08:15:00.000Z"}}));
    }

    void salaryAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");

        QTest::newRow("empty") << "" << 0.0;
        // A salary that cannot be read, or is below zero, is stored as 0; it does not stop the
        // save.
        QTest::newRow("not a number") << "beaucoup" << 0.0;
        QTest::newRow("negative") << "-5" << 0.0;
        QTest::newRow("decimal comma and thousands") << "1 250 000,75" << 1250000.75;
        // The escape takes exactly four hex digits, so the text is 450, a no-break space, then
        // 000.
        QTest::newRow("no-break space") << "450\u00a0000" << 450000.0;
        QTest::newRow("decimal point") << "99.5" << 99.5;
        // 1000,005 lies on half a cent and goes up to 1000.01.
        QTest::newRow("kept to the cent") << "1000,005" << 1000.01;
    }
    void salaryAsTyped() {
        QFETCH(QString, typed);
        EmployeeForm entered = form("Rakoto", "Chef");
        entered.baseSalary = typed;
        SequentialIdSource ids;
        const QJsonArray stored = applied({}, saveEmployee(RecordSet(), entered, {}, testClock, ids).change,
                                          CollectionId::Employees);
        QTEST(stored.first().toObject().value("baseSalary").toDouble(), "stored");
    }

    void editKeepsLinkAndCreationButNotUnknownFields() {
        const QJsonArray employees = {
            QJsonObject{{"id", "auth-u1"},
                        {"linkedUserId", "u1"},
                        {"employeeNumber", "USR-001"},
                        {"lastName", "Admin"},
                        {"jobTitle", "Gérant"},
                        {"department", "Administration"},
                        {"createdAt", "2025-01-01T00:00:00.000Z"},
                        {"legacy", "x"}},
            QJsonObject{
                {"id", "e2"}, {"employeeNumber", "USR-001"}, {"lastName", "Rabe"}, {"jobTitle", "Chef"}}};
        // The edit takes the path of the screen: stored JSON to Employee, Employee to form, and
        // the changed form to saveEmployee.
        EmployeeForm edited = EmployeeForm::fromEmployee(Employee::fromJson(employees.first().toObject()));
        QCOMPARE(edited.contractType, "CDI"); // none stored: the form shows the default
        QCOMPARE(edited.baseSalary, "0");
        edited.firstName = "Hery";
        edited.department = "";
        SequentialIdSource ids;
        RecordSet records;
        // The change is worked out against these records and then replayed on the same array by
        // applied, so both must start from identical rows.
        records.set(CollectionId::Employees, employees);
        const Decision decision = saveEmployee(records, edited, "auth-u1", testClock, ids);
        const QJsonArray stored = applied(employees, decision.change, CollectionId::Employees);
        // Still two rows: the edit replaces the first record in place and adds none.
        QCOMPARE(stored.size(), 2);
        const QJsonObject record = stored.first().toObject();
        QCOMPARE(record.value("id").toString(), "auth-u1");
        QCOMPARE(record.value("linkedUserId").toString(), "u1");
        QCOMPARE(record.value("createdAt").toString(), "2025-01-01T00:00:00.000Z");
        QCOMPARE(record.value("firstName").toString(), "Hery");
        QVERIFY(!record.contains("department"));
        // The saved record holds only fields that Employee knows, so a foreign key such as
        // "legacy" is lost at the first edit.
        QVERIFY(!record.contains("legacy"));
        // Two employees may share a staff number.
        QCOMPARE(column(stored, "employeeNumber"), (QStringList{"USR-001", "USR-001"}));
    }

    void storedRecordsReadTolerantly() {
        // A record without an active field counts as active, so only an explicit false takes an
        // employee out.
        const Employee empty = Employee::fromJson({});
        QVERIFY(empty.active);
        QCOMPARE(empty.baseSalary, 0.0);
        QCOMPARE(empty.dependents, 0);
        QCOMPARE(empty.fullName(), "");

        // Each field has the wrong JSON type. The number 42 becomes the name "42", the text "3"
        // becomes 3 and the text "false" becomes false, while "n/a" gives 0 and the array gives no
        // first name.
        const Employee odd = Employee::fromJson({{"lastName", 42},
                                                 {"baseSalary", "n/a"},
                                                 {"dependents", "3"},
                                                 {"active", "false"},
                                                 {"firstName", QJsonArray{1}}});
        QCOMPARE(odd.lastName, "42");
        QCOMPARE(odd.baseSalary, 0.0);
        QCOMPARE(odd.dependents, 3);
        QVERIFY(!odd.active);
        QCOMPARE(odd.fullName(), "42");
    }

    void payrollOffersActiveEmployees() {
        const QJsonArray employees = {
            QJsonObject{{"id", "e1"}, {"lastName", "Rakoto"}, {"firstName", "Jean"}, {"jobTitle", "Chef"}},
            QJsonObject{{"id", "e2"}, {"lastName", "Rabe"}, {"jobTitle", "Serveur"}, {"active", false}},
            QJsonObject{{"id", "e3"}, {"lastName", "Soa"}, {"jobTitle", "Gouvernante"}, {"active", true}}};
        const QList<EmployeeChoice> choices = payrollEmployeeChoices(employees);
        // e1 has no active field and is still offered; only e2, marked false, is left out.
        QCOMPARE(choices.size(), 2);
        QCOMPARE(choices.at(0).text, "Rakoto Jean — Chef");
        QCOMPARE(choices.at(1).id, "e3");
        // Without a first name the text has no doubled space before the dash.
        QCOMPARE(choices.at(1).text, "Soa — Gouvernante");
    }

    void deletingLeavesPaySlipsAndExpenses() {
        RecordSet records;
        records.set(CollectionId::Employees, {QJsonObject{{"id", "e1"}, {"lastName", "Rakoto"}}});
        // Slip s1 points to the employee and transaction t1 points to the slip, so a deletion that
        // followed references would reach both.
        records.set(CollectionId::PayrollRecords, {QJsonObject{{"id", "s1"}, {"employeeId", "e1"}}});
        records.set(CollectionId::Transactions, {QJsonObject{{"id", "t1"}, {"referenceId", "s1"}}});
        const Decision decision = deleteEmployee(records, "e1");
        QCOMPARE(touched(decision.change), QList<CollectionId>{CollectionId::Employees});
        QVERIFY(records.apply(decision.change));
        QVERIFY(records.list(CollectionId::Employees).isEmpty());
        // The employee is already gone after the first change was applied, so a second deletion is
        // ignored and does no harm.
        QCOMPARE(outcomeName(deleteEmployee(records, "e1")), "ignored");
    }
};

QTEST_GUILESS_MAIN(TestEmployees)
#include "tst_employees.moc"
