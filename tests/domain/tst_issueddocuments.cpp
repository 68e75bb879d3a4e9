/*
 * Checks that a document enters the register through the same change that issues it, that search
 * and period find it again, and that it can be printed again as a marked copy. The helpers build a
 * small set of records, issue one document from it and hand back the change together with the
 * document as printed. A test then applies that change, because the register knows the document
 * only from that point, and compares the filter and the reprint with the first print. Statements
 * take another path: their period is kept and their lines are composed again from the ledger.
 */
#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "domain/IssuedDocuments.h"
#include "domain/frontdesk/Billing.h"
#include "domain/frontdesk/Invoice.h"
#include "domain/frontdesk/SettledBills.h"
#include "domain/ledger/Ledger.h"
#include "domain/ledger/Transaction.h"
#include "domain/personnel/Payroll.h"
#include "domain/restaurant/OrderDocuments.h"
#include "domain/restaurant/Orders.h"
#include "support/DomainChecks.h"

#include <QTest>

using namespace orvalia::domain;
using namespace orvalia::test;

namespace {

// Declared ahead of testClock, which is built from it: constants of one source file are
// initialised in the order they are written. Tests that need a later issue add days to this
// moment.
const QDateTime issuedMoment(QDate(2024, 5, 2), QTime(12, 0), Qt::UTC);
const FixedClock testClock(issuedMoment);

// A logo line as the widgets make it, from the settings' logo.
const LogoLineMaker logo = [](const QString &dataUrl) -> std::optional<QString> {
    // Keeps what follows the first comma of the data URL, so logoUrl gives
    // "__HOTEL_LOGO_JPEG__:1x1:TE9HTw==". The logo test below expects exactly that line, so the
    // two must change together.
    return QStringLiteral("__HOTEL_LOGO_JPEG__:1x1:") + dataUrl.section(u',', 1);
};

const QString logoUrl = QStringLiteral("data:image/png;base64,TE9HTw==");

// A guest with a stay and a restaurant order on the bill, an order to cash in at a table, and
// a member of staff.
RecordSet establishment() {
    // The expected amounts come from these prices. Guest gA owes 180000 for the stay and 25000 for
    // order o1, 205000 before tax; order o2 names no guest, so it stays off that bill and is
    // cashed in alone for 2 × 5000 = 10000.
    RecordSet records{
        {CollectionId::Rooms, {QJsonObject{{"id", "r1"}, {"number", "101"}}}},
        {CollectionId::Guests, {QJsonObject{{"id", "gA"}, {"name", "Rasoa"}, {"phone", "034"}}}},
        {CollectionId::Bookings,
         {QJsonObject{{"id", "b1"},
                      {"roomId", "r1"},
                      {"guestId", "gA"},
                      {"totalPrice", 180000},
                      {"status", "Confirmé"},
                      {"startDate", "2024-05-01"},
                      {"endDate", "2024-05-04"}}}},
        {CollectionId::Orders,
         {QJsonObject{{"id", "o1"},
                      {"tableNumber", "3"},
                      {"guestId", "gA"},
                      {"billingMode", "client-bill"},
                      {"status", "Ajouté facture"},
                      {"totalPrice", 25000},
                      {"items", QJsonArray{QJsonObject{{"name", "Zébu"}, {"quantity", 1}}}}},
          QJsonObject{{"id", "o2"},
                      {"tableNumber", "5"},
                      {"billingMode", "immediate"},
                      {"status", "En attente"},
                      {"createdAt", "2024-05-02T11:00:00.000Z"},
                      {"totalPrice", 10000},
                      {"items",
                       QJsonArray{QJsonObject{{"name", "Café"}, {"quantity", 2}, {"priceAtOrder", 5000}}}}}}},
        {CollectionId::Employees,
         {QJsonObject{{"id", "e1"}, {"lastName", "Rakoto"}, {"firstName", "Jean"}, {"active", true}}}},
    };
    // The 20 % rate turns 205000 into 246000 and 10000 into 12000, the amounts the data rows
    // expect.
    records.setSettings(
        {{"name", "Hôtel des Orchidées"}, {"currency", "MGA"}, {"taxRate", 20}, {"logo", logoUrl}});
    return records;
}

PayrollForm slipForm() {
    PayrollForm form;
    form.employeeId = "e1";
    form.period = "2024-04";
    // Typed with a blank between the thousands, as a user may enter it; the expected net of 784000
    // holds only if it is read as 800000.
    form.baseSalary = "800 000";
    form.cnapsEnabled = form.ostieEnabled = true;
    return form;
}

// One issuing action: the change that issues the document, with its register record added, and
// the document as printed.
struct Issuing {
    // Not applied yet: the caller checks the records before and after applying it.
    Change change;
    IssuedDocument document;
    // The initial value is a placeholder that each branch of issue() replaces with the collection
    // its action writes to.
    CollectionId issuingCollection = CollectionId::Settings;
};

// Runs one action on records it leaves untouched, so a caller can still check the state before the
// issue. An action other than "settlement", "receipt" or "cash-in" falls through to the pay slip,
// so a misspelt name would issue a slip instead of failing here.
Issuing issue(const QString &action, const RecordSet &records, IdSource &ids) {
    Issuing issuing;
    if (action == u"settlement" || action == u"receipt") {
        const ClientBill bill = clientBill(records, "gA", {});
        const QJsonObject document = settledBillDocument(records, bill, ids, issuedMoment);
        const Decision settled = settleClientBill(records, bill, testClock, ids);
        // The invoice's JSON travels in the settling change, and the printed invoice is read back
        // from that same JSON, so the paper and the stored invoice share one source.
        issuing.change = withSettledInvoice(settled.change, document);
        const InvoiceDocument invoice = InvoiceDocument::fromJson(document);
        // A settlement and a receipt differ only in this page format, yet the tests expect two
        // kinds of document: the roll format alone makes the result a receipt.
        const ComposedInvoice composed =
            composeInvoice(invoiceKind::clientBill, invoice, records.settings(), issuedMoment,
                           action == u"receipt" ? "thermal80" : "a4", logo);
        issuing.document = issuedInvoice(composed, invoice, records.settings(), issuedMoment);
        issuing.issuingCollection = CollectionId::Bookings;
    } else if (action == u"cash-in") {
        const CashIn cashed = cashInOrder(records, "o2", {"Rakoto", "", "", ""}, true, testClock, ids);
        issuing.change = cashed.decision.change;
        // Uses the order returned by the cash-in, because records still holds o2 as it was before:
        // the change has not been applied.
        issuing.document = *issuedOrderInvoice(records, cashed.order, issuedMoment, logo);
        issuing.issuingCollection = CollectionId::Orders;
    } else {
        const PaySlipSave saved = savePaySlip(records, slipForm(), testClock, ids);
        issuing.change = saved.decision.change;
        // The slip is made from the record the saving returned, for the same reason: the records
        // do not contain it yet.
        issuing.document = issuedPaySlip(records, saved.record, issuedMoment);
        issuing.issuingCollection = CollectionId::PayrollRecords;
    }
    // Completes the change in place, so it must come after the branch has filled both the change
    // and the document. Applying the result then writes the action and its register entry
    // together.
    withIssuedDocument(issuing.change, records, issuing.document);
    return issuing;
}

// The numbers (or parties, for documents without one) of the register's rows a filter keeps.
QStringList shown(const Records &records, const ListFilter &filter) {
    QStringList rows;
    // The filter gives positions in the stored list, not documents, and its order is kept, so a
    // test can compare the sorting as well as the selection.
    for (const qsizetype position : filterIssuedDocuments(records, filter)) {
        const std::optional<IssuedDocument> document = issuedDocumentAt(records, position);
        // A statement has no number, so it shows as its party, for instance "du 01/04/2024 au
        // 30/04/2024".
        rows << (document->number.isEmpty() ? document->party : document->number);
    }
    return rows;
}

QJsonObject registered(const QString &id, const QString &kind, const QString &number, const QString &issuedAt,
                       const QString &party) {
    // Writes the stored form directly, without issuing anything, so the search test can choose
    // each number, party and date freely. The amount is the same throughout and plays no part in
    // the expected rows.
    return {{"id", id},
            {"kind", kind},
            {"number", number},
            {"party", party},
            {"issuedAt", issuedAt},
            {"amount", 1000},
            {"currency", "MGA"},
            {"lines", QJsonArray{QString("N° " + number)}}};
}

} // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row. Each test builds its own records, so
// none depends on what another registered.
class TestIssuedDocuments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void issuedWithTheChangeThatIssuesIt_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("party");
        QTest::addColumn<double>("amount");
        QTest::newRow("a settled bill's invoice")
            << "settlement" << issuedKind::invoice << "Rasoa" << 246000.0;
        QTest::newRow("an order's invoice at its cash-in")
            << "cash-in" << issuedKind::invoice << "Rakoto" << 12000.0;
        QTest::newRow("a settled bill on the till's roll")
            << "receipt" << issuedKind::receipt << "Rasoa" << 246000.0;
        // 800 000 less 1 % of CNaPS and 1 % of OSTIE.
        QTest::newRow("a pay slip at its saving")
            << "pay slip" << issuedKind::paySlip << "Rakoto Jean" << 784000.0;
    }

    // The register's record goes in the very change that issues the document; printed again as
    // it was, the document is not registered a second time, and the register prints it again to
    // the same bytes.
    void issuedWithTheChangeThatIssuesIt() {
        QFETCH(QString, action);
        QFETCH(QString, kind);
        QFETCH(QString, party);
        QFETCH(double, amount);
        RecordSet records = establishment();
        SequentialIdSource ids;
        const Issuing issuing = issue(action, records, ids);
        const IssuedDocument &document = issuing.document;
        // Both collections must be in one change; otherwise a document could be issued without
        // being registered, or registered without being issued.
        QVERIFY(touched(issuing.change).contains(issuing.issuingCollection));
        QVERIFY(touched(issuing.change).contains(CollectionId::IssuedDocuments));
        QCOMPARE(document.kind, kind);
        QCOMPARE(document.party, party);
        QCOMPARE(document.amount, amount);
        QCOMPARE(document.issuedAt, issuedMoment);
        // Invoices and receipts print their number in their lines, while a pay slip uses its
        // period as its number.
        if (kind != issuedKind::paySlip)
            QVERIFY(document.lines.contains(QStringLiteral("N° ") + document.number));
        else
            QCOMPARE(document.number, QString("2024-04"));

        // The same question is asked on both sides of apply(): composing the document and its
        // change must not register anything by itself. Once it is registered, asking for its
        // change again gives an empty one.
        QVERIFY(!isRegistered(records, document));
        QVERIFY(records.apply(issuing.change));
        QVERIFY(isRegistered(records, document));
        QVERIFY(issuedDocumentChange(records, document).isEmpty());
        // A logo stored beside the document is a record of the same collection, but the filter
        // does not count it.
        QCOMPARE(filterIssuedDocuments(records, {}).size(), std::size_t(1));

        // Printed again from the register, it is the same document marked as its copy under
        // its title.
        const IssuedReprint reprint = reprintIssuedDocument(records, document.id, nullptr);
        QVERIFY2(reprint.isReady(), qPrintable(reprint.message));
        QCOMPARE(reprint.fileName, document.fileName);
        QCOMPARE(reprint.pageFormat, document.pageFormat);
        QCOMPARE(reprint.lines.size(), document.lines.size());
        // The copy mark goes on the line that identifies the document: the period for a pay slip,
        // the number for the others.
        const QString subtitle = kind == issuedKind::paySlip ? QStringLiteral("Période : ") + document.number
                                                             : QStringLiteral("N° ") + document.number;
        const qsizetype marked = reprint.lines.indexOf(subtitle + QStringLiteral(" — DUPLICATA"));
        // indexOf gives -1 when the line is absent and 0 for the first line; the check rejects
        // both, since the marked line stands below the title.
        QVERIFY(marked > 0);
        QVERIFY(!document.lines.join('\n').contains("DUPLICATA"));
        // Taking the mark off again and comparing the whole list proves that no other line
        // changed, which the equal line counts above could not show.
        QStringList unmarked = reprint.lines;
        unmarked.replace(marked, subtitle);
        QCOMPARE(unmarked, document.lines);
    }

    // The logo, the same picture on every document, is kept once; each document finds it again at
    // its place among its lines.
    void logoKeptOnceForEveryDocument() {
        RecordSet records = establishment();
        SequentialIdSource ids;
        const Issuing settlement = issue("settlement", records, ids);
        QVERIFY(records.apply(settlement.change));
        // Issued from the records as they stand after the first change, so that the logo already
        // stored can be found and is not added again.
        const Issuing cashIn = issue("cash-in", records, ids);
        QVERIFY(records.apply(cashIn.change));

        const QJsonArray stored = records.list(CollectionId::IssuedDocuments).toArray();
        // Two documents and one logo. The logo comes first, so the loop over the documents starts
        // at 1.
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.at(0).toObject().value("kind").toString(), issuedKind::logo);
        for (int i = 1; i < stored.size(); ++i) {
            for (const QJsonValue &line : stored.at(i).toObject().value("lines").toArray())
                QVERIFY(!line.toString().startsWith("__HOTEL_LOGO_JPEG__"));
        }
        const QString logoLine = "__HOTEL_LOGO_JPEG__:1x1:TE9HTw==";
        for (const Issuing *issuing : {&settlement, &cashIn}) {
            QVERIFY(issuing->document.lines.contains(logoLine));
            // The reprint must have the logo line back at its original place, since the complete
            // lists are compared in order.
            QCOMPARE(reprintIssuedDocument(records, issuing->document.id, nullptr).lines,
                     duplicateLines(issuing->document.lines));
        }
        // The logo is not a document of the register.
        QCOMPARE(filterIssuedDocuments(records, {}).size(), std::size_t(2));
    }

    // A pay slip printed again unchanged is the document already registered; printed once paid
    // ("PAYÉ"), it is another document.
    void paySlipPrintedOncePaidIsAnotherDocument() {
        RecordSet records = establishment();
        SequentialIdSource ids;
        const Issuing saving = issue("pay slip", records, ids);
        QVERIFY(records.apply(saving.change));
        // Reads the slip from the records at each call, so the same expression gives the unpaid
        // slip before the payment and the paid one after it. It relies on there being a single
        // payroll record.
        const auto slip = [&records] {
            return PayrollRecord::fromJson(records.list(CollectionId::PayrollRecords).first().toObject());
        };
        // Three days later but otherwise identical: the moment of issue does not make another
        // document, so nothing is registered.
        QVERIFY(
            issuedDocumentChange(records, issuedPaySlip(records, slip(), issuedMoment.addDays(3))).isEmpty());

        QVERIFY(records.apply(payPaySlip(records, slip().id, testClock, ids).change));
        const IssuedDocument paid = issuedPaySlip(records, slip(), issuedMoment.addDays(3));
        QVERIFY(paid.lines.contains("Statut : PAYÉ"));
        QVERIFY(records.apply(issuedDocumentChange(records, paid)));
        QCOMPARE(filterIssuedDocuments(records, {}).size(), std::size_t(2));
        // The first slip keeps its own lines: printing the paid one adds an entry and does not
        // overwrite the unpaid one.
        QCOMPARE(reprintIssuedDocument(records, saving.document.id, nullptr).lines,
                 duplicateLines(saving.document.lines));

        QString refusal;
        // The payroll record stays but its employee is gone. The slip cannot be composed, which
        // shows as a document with an empty id and a reason in the refusal argument.
        records.set(CollectionId::Employees, {});
        QVERIFY(issuedPaySlip(records, slip(), issuedMoment, &refusal).id.isEmpty());
        QCOMPARE(refusal, payrollMessages::employeeMissing);
    }

    // A statement keeps its period and is composed again from the ledger: the same lines while
    // the entries it printed are there (the sales written since in its running period are not its
    // own), a refusal once one of them is gone.
    void statementComposedAgainFromItsPeriod() {
        SequentialIdSource ids;
        const auto revenue = [&ids](const QDate &day, const QString &order, double amount) {
            return orderRevenue(ids, QDateTime(day, QTime(12, 0), Qt::UTC), order, "Table 1", amount)
                .toJson();
        };
        RecordSet records;
        records.set(CollectionId::Transactions, QJsonArray{revenue(QDate(2024, 6, 2), "oJ", 5000),
                                                           revenue(QDate(2024, 5, 20), "oM", 12000),
                                                           revenue(QDate(2024, 5, 3), "oN", 8000)});
        // Prints and registers in one step, on a ledger built from the records at that moment. The
        // statement is returned too, as the reference for the later reprint.
        const auto print = [&records](const StatementPeriod &period, const QDateTime &now) {
            const RestaurantStatement statement = composeRestaurantStatement(
                std::make_shared<const Ledger>(buildLedger(records)), "Hôtel", "MGA", now, "a5", period);
            const IssuedDocument document = issuedStatement(statement, period, "Hôtel", "MGA", now);
            records.apply(issuedDocumentChange(records, document));
            return std::pair{statement, document};
        };
        const QDateTime june3(QDate(2024, 6, 3), QTime(12, 0), Qt::UTC);
        const auto [may, mayDocument] = print({QDate(2024, 5, 1), QDate(2024, 5, 31)}, june3);
        // June is printed on the 3rd with a period running to the 30th, so it holds only the sale
        // of 5000; sales may still be added within that period.
        const auto [june, juneDocument] = print({QDate(2024, 6, 1), QDate(2024, 6, 30)}, june3);
        QCOMPARE(mayDocument.kind, issuedKind::statement);
        QCOMPARE(mayDocument.party, QString("du 01/05/2024 au 31/05/2024"));
        QCOMPARE(mayDocument.amount, 20000.0);
        // Nothing printed is stored for a statement, so the reprint depends on the ledger still
        // holding the same entries.
        QVERIFY(mayDocument.lines.isEmpty());
        QVERIFY(!records.list(CollectionId::IssuedDocuments).first().toObject().contains("lines"));

        // June goes on selling after its statement.
        records.apply(Change().insert(CollectionId::Transactions, revenue(QDate(2024, 6, 4), "oK", 7000)));
        // The sale of 7000 on 4 June lies inside June's period but came after its print. Both
        // reprints must equal the lines first composed, so that sale must be left out.
        for (const auto &[statement, document] :
             {std::pair{may, mayDocument}, std::pair{june, juneDocument}}) {
            const IssuedReprint reprint = reprintIssuedDocument(records, document.id, nullptr);
            QVERIFY2(reprint.isReady(), qPrintable(reprint.message));
            QCOMPARE(reprint.fileName, statement.fileName);
            QCOMPARE(reprint.pageFormat, QString("a5"));
            // The same lines, its title marked as a copy.
            QStringList copy = statement.lines();
            QCOMPARE(copy.first(), QString("ÉTAT FINANCIER DU RESTAURANT"));
            copy.first() += " — DUPLICATA";
            QCOMPARE(reprint.statement->lines(), copy);
        }

        // An entry of May deleted: May's statement cannot be printed as it was, June's still can.
        const QString may20 =
            records.list(CollectionId::Transactions).at(1).toObject().value("id").toString();
        // Position 1 is still the sale of 20 May, since the June sale was added at the end of the
        // list.
        QVERIFY(records.apply(Change().remove(CollectionId::Transactions, may20)));
        QCOMPARE(reprintIssuedDocument(records, mayDocument.id, nullptr).message,
                 issuedMessages::statementChanged);
        QVERIFY(reprintIssuedDocument(records, juneDocument.id, nullptr).isReady());
        QCOMPARE(reprintIssuedDocument(records, "doc-none", nullptr).message, issuedMessages::missing);
    }

    // An empty search and an invalid QDate() set no limit, so the first row expects the whole
    // register, sorted from the issue of 5 May back to that of 30 April.
    void registerSearchAndPeriod_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("every document, newest first")
            << "" << QDate() << QDate() << QStringList{"du 01/04/2024 au 30/04/2024", "2024-04", "B2", "A1"};
        QTest::newRow("a client, accents and case ignored")
            << "HELENE rabe" << QDate() << QDate() << QStringList{"A1"};
        QTest::newRow("an employee") << "rakoto" << QDate() << QDate() << QStringList{"2024-04"};
        QTest::newRow("a number") << "b2" << QDate() << QDate() << QStringList{"B2"};
        QTest::newRow("a kind") << "ticket" << QDate() << QDate() << QStringList{"B2"};
        QTest::newRow("statements") << "état" << QDate() << QDate()
                                    << QStringList{"du 01/04/2024 au 30/04/2024"};
        // Both end days count: the receipt of 1 May and the slip of 2 May are kept, the invoice of
        // 30 April and the statement of 5 May are not.
        QTest::newRow("a period") << "" << QDate(2024, 5, 1) << QDate(2024, 5, 2)
                                  << QStringList{"2024-04", "B2"};
        // Search and period must both hold: the only document matching the name was issued on 30
        // April, before the period starts.
        QTest::newRow("a search within a period")
            << "hélène" << QDate(2024, 5, 2) << QDate() << QStringList{};
    }

    void registerSearchAndPeriod() {
        QFETCH(QString, search);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, rows);
        RecordSet records;
        // The logo record sits between documents on purpose: it must not appear in the rows, and
        // the positions after it must still lead to the right documents.
        records.set(
            CollectionId::IssuedDocuments,
            QJsonArray{
                registered("doc-1", issuedKind::invoice, "A1", "2024-04-30T12:00:00.000Z", "Hélène Rabé"),
                QJsonObject{
                    {"id", "logo-1"}, {"kind", issuedKind::logo}, {"line", "__HOTEL_LOGO_JPEG__:1x1:AA"}},
                registered("doc-2", issuedKind::receipt, "B2", "2024-05-01T12:00:00.000Z", "Rasoa"),
                registered("doc-3", issuedKind::paySlip, "2024-04", "2024-05-02T12:00:00.000Z",
                           "Rakoto Jean")});
        SequentialIdSource ids;
        const StatementPeriod april{QDate(2024, 4, 1), QDate(2024, 4, 30)};
        // There are no transactions here, so the statement has no entries; it can be registered
        // and found all the same.
        const RestaurantStatement statement =
            composeRestaurantStatement(std::make_shared<const Ledger>(buildLedger(records)), "Hôtel", "MGA",
                                       issuedMoment.addDays(3), "a4", april);
        // Searched first, so that the document registered next is followed rather than read again.
        filterIssuedDocuments(records, {"x", {}});
        QVERIFY(records.apply(issuedDocumentChange(
            records, issuedStatement(statement, april, "Hôtel", "MGA", issuedMoment.addDays(3)))));
        QCOMPARE(shown(records, {search, {from, to}}), rows);
    }
};

// Provides main() with a core application and no GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestIssuedDocuments)
#include "tst_issueddocuments.moc"
