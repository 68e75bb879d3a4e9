// The reports over a small month of business whose figures are worked out by hand beside each
// record, their periods, and the CSV and printed forms they export to.
#include "domain/Formatting.h"
#include "domain/ListSearch.h"
#include "domain/Records.h"
#include "domain/ledger/Ledger.h"
#include "domain/reports/ReportExport.h"
#include "domain/reports/Reports.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <ctime>

using namespace orvalia::domain;

namespace {

// The anchor day that the period constants and tests pass to ReportPeriod::containing. It has to
// stay the first of the month: manyOrdersAreAddedUpAcrossWorkers starts its run of orders on this
// day and counts on 31 full days after it.
const QDate december(2026, 12, 1);
// Covers 1 to 31 December 2026. It is computed from december during static initialization, which
// follows the order of definitions within a file, so december has to stay defined above it.
const ReportPeriod month = ReportPeriod::containing(ReportPeriod::Kind::Month, december);

// A moment written as the application writes it, for a local day and time.
QString at(int month_, int day, int hour, int minute = 0, int year = 2026) {
    // The moment is built in local time, so a day given here is the day the reports should find in
    // the machine's own zone. Written as UTC, 23:30 on 30 November would land in December for a
    // machine west of UTC.
    return isoMoment(QDateTime(QDate(year, month_, day), QTime(hour, minute), Qt::LocalTime));
}

// The paid records of the fixture are referred to by a transaction, so that the ledger derives no
// entry of its own for them.
QJsonObject transaction(const QString &id, const QString &date, const char *type, const char *category,
                        double amount, const char *reference = "") {
    // The id doubles as the description. Without a reference the referenceId key is still written,
    // as an empty text, so the entry points to no booking or order.
    return {{"id", id},
            {"date", date},
            {"type", type},
            {"category", category},
            {"amount", amount},
            {"description", id},
            {"referenceId", reference}};
}

QJsonObject booking(const char *id, const char *room, const char *start, const char *end, double price,
                    const char *status) {
    // The start and end are plain days, and the end is the day of departure: 20 to 21 December is
    // one night. The total price covers the whole stay, so a report on part of it has to take a
    // share per night.
    return {{"id", id},       {"roomId", room},      {"guestId", "g1"}, {"startDate", start},
            {"endDate", end}, {"totalPrice", price}, {"status", status}};
}

QJsonObject line(const char *id, const char *source, const char *name, int quantity, double price) {
    // The price is that of one unit before tax, so a line is worth quantity × price: two pizzas at
    // 20 000 make 40 000.
    return {
        {"itemId", id}, {"source", source}, {"name", name}, {"quantity", quantity}, {"priceAtOrder", price}};
}

// The total is passed in and not added up from the lines, so whoever changes a line has to change
// the total with it. The place is an object holding tableNumber or roomId, whichever applies to
// the order.
QJsonObject order(const char *id, const char *status, const QString &created, QJsonArray items, double total,
                  const QJsonObject &place, std::optional<double> rate = std::nullopt) {
    QJsonObject record{
        {"id", id}, {"status", status}, {"createdAt", created}, {"items", items}, {"totalPrice", total}};
    // The place's keys are copied to the top level of the record, beside the id. Since insert
    // replaces an existing value, a place must not use a key already set above.
    for (auto it = place.begin(); it != place.end(); ++it)
        record.insert(it.key(), it.value());
    // An order without a rate gets no taxRate key at all, because a written 0 would be a rate in
    // its own right. That is how o2 falls back on the 20 % of the settings: 32 000 becomes 38 400.
    if (rate)
        record.insert("taxRate", *rate);
    return record;
}

// quantityAdded is worked out from the two stock levels and so carries a sign: an exit from 50 to
// 48 gives -2, an adjustment from 48 to 45 gives -3.
QJsonObject movement(const char *id, const char *product, const char *date, const char *type, double previous,
                     double next, std::optional<double> totalCost = std::nullopt, double unitCost = 0) {
    QJsonObject record{{"id", id},
                       {"productId", product},
                       {"date", date},
                       {"type", type},
                       {"quantityAdded", next - previous},
                       {"previousStock", previous},
                       {"newStock", next},
                       {"costPriceAtTime", unitCost}};
    // With no total the key stays absent, and the cost of the purchase has to come from the unit
    // cost: s6 brings in 10 units at 2 500, hence 25 000.
    if (totalCost)
        record.insert("totalPurchaseCost", *totalCost);
    return record;
}

// The deductions are passed in and not calculated, so the caller keeps them consistent: net is
// gross less the three amounts, as in 500 000 - 5 000 - 5 000 - 10 000 = 480 000.
QJsonObject slip(const char *id, const char *employee, const char *period, double gross, double cnaps,
                 double ostie, double irsa, double net, bool paid) {
    QJsonObject record{{"id", id},
                       {"employeeId", employee},
                       {"period", period},
                       {"grossSalary", gross},
                       {"cnapsAmount", cnaps},
                       {"ostieAmount", ostie},
                       {"irsaAmount", irsa},
                       {"netPay", net}};
    // A paid slip gets the same payment day, 28 December, whatever its period. The slip of
    // November is therefore also paid in December, yet December's net paid stays at 480 000, which
    // shows that a payment is counted under the slip's period and not under its payment day.
    if (paid)
        record.insert("paidAt", at(12, 28, 10));
    return record;
}

// December 2026, with November before it and January after it for the edges.
RecordSet &fixture() {
    // Built once, on the first call, and then shared by the tests through a plain reference. A
    // test that needs other records copies the set first; changing it in place would alter the
    // figures for the tests that run afterwards.
    static RecordSet records = [] {
        RecordSet set;
        set.setSettings({{"name", "Hôtel Test"}, {"currency", "MGA"}, {"taxRate", 20}});
        // The receipts of December are 120 000 + 60 000 + 5 000 = 185 000 and the spending 30 000
        // + 50 000 + 10 000 = 90 000. The amounts differ on purpose from the records they refer to
        // (t2 is 60 000 while o1 comes to 54 000 with tax), so a report that read the wrong
        // collection would show it. t7 and t8 lie half an hour outside the month on either side,
        // where a reading in UTC could pull one of them in.
        set.set(CollectionId::Transactions,
                QJsonArray{
                    transaction("t1", at(12, 2, 10), "revenue", "Hebergement", 120000, "b2"), // TVA 20 000
                    transaction("t2", at(12, 2, 20), "revenue", "Restauration", 60000, "o1"), // TVA 10 000
                    transaction("t3", at(12, 15, 9), "revenue", "Vente", 5000, "o3"),         // no TVA
                    transaction("t4", at(12, 10, 8), "expense", "Achat Stock", 30000),
                    transaction("t5", at(12, 20, 8), "expense", "Salaire", 50000),
                    transaction("t6", at(12, 21, 8), "expense", "Achat Stock", 10000),
                    transaction("t7", at(11, 30, 23, 30), "revenue", "Hebergement", 240000, "o5"), // November
                    transaction("t8", at(1, 1, 0, 30, 2027), "revenue", "Restauration", 999),      // January
                });
        // Two rooms of one type and one of the other give different nights available in December:
        // 2 × 31 = 62 for Simple, 31 for Double, 93 together.
        set.set(CollectionId::Rooms,
                QJsonArray{QJsonObject{{"id", "r1"}, {"number", "101"}, {"type", "Simple"}},
                           QJsonObject{{"id", "r2"}, {"number", "102"}, {"type", "Simple"}},
                           QJsonObject{{"id", "r3"}, {"number", "201"}, {"type", "Double"}}});
        // Stays that cross an edge of the month count by the night: b1 costs 400 000 for 4 nights,
        // so its two nights in December bring 200 000, and b3 brings 2 × 80 000 = 160 000. The
        // order matters too, as taxAtTheRateOfEachSale picks b2 by its position.
        set.set(
            CollectionId::Bookings,
            QJsonArray{
                booking("b1", "r1", "2026-11-29", "2026-12-03", 400000, "Terminé"),  // 2 nights in December
                booking("b2", "r3", "2026-12-10", "2026-12-15", 750000, "Payé"),     // 5 nights, arrives
                booking("b3", "r2", "2026-12-30", "2027-01-02", 240000, "Confirmé"), // 2 of 3 nights, arrives
                booking("b4", "r2", "2026-12-05", "2026-12-07", 200000, "Annulé"),   // a cancellation
                booking("b5", "r1", "2026-12-20", "2026-12-21", 90000, "Confirmé"),  // 1 night, arrives
            });
        set.set(CollectionId::Menu,
                QJsonArray{QJsonObject{{"id", "m1"}, {"name", "Pizza"}, {"category", "Plat"}},
                           QJsonObject{{"id", "m2"}, {"name", "Jus"}, {"category", "Boisson"}}});
        // The beer's quantity of 30 is the level after January's exit, not the one at the end of
        // December, which is 45. A stock report that took this quantity for the month's closing
        // stock would fail. The rice, at 8, is under its threshold of 10.
        set.set(CollectionId::Inventory, QJsonArray{QJsonObject{{"id", "p1"},
                                                                {"name", "Bière"},
                                                                {"category", "Boissons"},
                                                                {"quantity", 30},
                                                                {"saleUnit", "bouteille"},
                                                                {"buyPrice", 4000},
                                                                {"minThreshold", 10}},
                                                    QJsonObject{{"id", "p2"},
                                                                {"name", "Riz"},
                                                                {"category", "Cuisine"},
                                                                {"quantity", 8},
                                                                {"saleUnit", "kg"},
                                                                {"buyPrice", 2500},
                                                                {"minThreshold", 10}}});
        // The three sales of December come to 45 000 + 32 000 + 15 000 = 92 000 before tax and 54
        // 000 + 38 400 + 16 500 = 108 900 with it. o4 is still waiting and must stay out of both;
        // its nine pizzas would change nearly every figure. o5 serves the comparison with
        // November.
        set.set(CollectionId::Orders,
                QJsonArray{
                    // 2 × 20 000 + 5 000 = 45 000 before tax, 54 000 at 20 %.
                    order("o1", "Payé", at(12, 3, 12, 15),
                          {line("m1", "menu", "Pizza", 2, 20000), line("m2", "menu", "Jus", 1, 5000)}, 45000,
                          {{"tableNumber", "1"}}, 20),
                    // 20 000 + 2 × 6 000 = 32 000, on a bill: the settings' 20 %, 38 400.
                    order("o2", "Ajouté facture", at(12, 3, 19, 40),
                          {line("m1", "menu", "Pizza", 1, 20000), line("p1", "stock", "Bière", 2, 6000)},
                          32000, {{"roomId", "r1"}}),
                    // 3 × 5 000 = 15 000 at 10 %: 16 500.
                    order("o3", "Payé", at(12, 5, 12, 50), {line("m2", "menu", "Jus", 3, 5000)}, 15000,
                          {{"tableNumber", "1"}}, 10),
                    order("o4", "En attente", at(12, 5, 13), {line("m1", "menu", "Pizza", 9, 20000)}, 180000,
                          {{"tableNumber", "2"}}),
                    order("o5", "Payé", at(11, 30, 12), {line("m1", "menu", "Pizza", 1, 20000)}, 20000,
                          {{"tableNumber", "2"}}, 20),
                });
        // The levels of a product form a chain, the new stock of one movement being the previous
        // stock of the next: 0, 20, 50, 48, 45, 30 for the beer. A movement added in the middle
        // has to keep the chain whole, as the opening and closing stocks are checked against it.
        // Ten o'clock UTC keeps the movements on the same day in nearly all time zones.
        set.set(CollectionId::StockMovements,
                QJsonArray{
                    movement("s1", "p1", "2026-11-20T10:00:00.000Z", "IN", 0, 20, 80000),
                    movement("s2", "p1", "2026-12-02T10:00:00.000Z", "IN", 20, 50, 120000),
                    movement("s3", "p1", "2026-12-03T10:00:00.000Z", "OUT", 50, 48),
                    movement("s4", "p1", "2026-12-18T10:00:00.000Z", "ADJUST", 48, 45),
                    movement("s5", "p1", "2027-01-05T10:00:00.000Z", "OUT", 45, 30),
                    movement("s6", "p2", "2026-12-10T10:00:00.000Z", "IN", 0, 10, std::nullopt, 2500),
                    movement("s7", "p2", "2026-12-12T10:00:00.000Z", "OUT", 10, 8),
                });
        set.set(CollectionId::Employees,
                QJsonArray{QJsonObject{{"id", "e1"}, {"lastName", "RAKOTO"}, {"firstName", "Jean"}},
                           QJsonObject{{"id", "e2"}, {"lastName", "RABE"}, {"firstName", "Lova"}}});
        // pay2 is left unpaid so that net and net paid differ in December: 480 000 + 389 500 = 869
        // 500 due, 480 000 paid.
        set.set(CollectionId::PayrollRecords,
                QJsonArray{
                    slip("pay1", "e1", "2026-12", 500000, 5000, 5000, 10000, 480000, true),
                    slip("pay2", "e2", "2026-12", 400000, 4000, 4000, 2500, 389500, false),
                    slip("pay3", "e1", "2026-11", 500000, 5000, 5000, 10000, 480000, true),
                });
        return set;
    }();
    return records;
}

// "12,5 %"-free comparisons: the cell's number, or its text.
QString shown(const ReportCell &cell) {
    // Two decimals are used whatever the kind of number, so a percentage rounded to 10.8 reads
    // "10.80" and a count of three reads "3.00". The tests read dates from the cell's date member
    // instead.
    return cell.kind == ReportCell::Kind::Text ? cell.text : QString::number(cell.number, 'f', 2);
}

// The reference returned points into the report, so the caller has to keep the report in a
// variable for as long as it uses the table; a table taken from a temporary report would dangle.
const ReportTable &tableNamed(const Report &report, const QString &title) {
    for (const ReportTable &table : report.tables) {
        if (table.title() == title)
            return table;
    }
    // qFatal ends the whole run, so no value needs to be returned here. A missing row, column or
    // figure is treated more gently, with a marker text that fails a single comparison.
    qFatal("no table %s", qPrintable(title));
}

// The cell of the row named `row` (its first cell's text) in column `column` (by label).
QString cellOf(const ReportTable &table, const QString &row, const QString &column) {
    const qsizetype r = table.rowNamed(row);
    // A negative index means that no row has this name. Returning a text instead of stopping lets
    // the failed comparison print which row was looked for.
    if (r < 0)
        return QStringLiteral("<no row %1>").arg(row);
    const QList<ReportColumn> columns = table.columns();
    // The column is found by its label and not by its position, so the expectations hold if
    // columns are moved, but not if they are renamed.
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (columns.at(c).label == column)
            return shown(table.cell(r, c));
    }
    return QStringLiteral("<no column %1>").arg(column);
}

// Gives the value of the period or, with previous set, that of the period it is compared with. An
// unknown label comes back as a marker text, which no expected number can match.
QString figureOf(const Report &report, const QString &label, bool previous = false) {
    for (const ReportFigure &figure : report.figures) {
        if (figure.label == label)
            return shown(previous ? figure.previous : figure.current);
    }
    return QStringLiteral("<no figure %1>").arg(label);
}

// The machine's time zone set for a scope (a POSIX zone, no zone data needed), then given back.
class LocalZone {
public:
    // The old value is read in the initializer list, before the body overwrites the variable.
    // Whether it was set at all is kept apart, because qgetenv returns an empty array both for an
    // unset variable and for an empty one.
    explicit LocalZone(const QByteArray &zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_previous(qgetenv("TZ")) {
        qputenv("TZ", zone);
        // Makes the C library read TZ again; changing the variable alone may leave its local time
        // conversions on the former zone.
        tzset();
    }
    ~LocalZone() {
        // An unset variable has to be unset again: an empty TZ is not the same as none, which
        // means the system's own zone.
        if (m_had)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        // Needed a second time, or the tests that follow could go on in the zone of this scope.
        tzset();
    }
    // A copy would put the old zone back when it is destroyed, possibly while the original is
    // still meant to hold the new one.
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    bool m_had;
    QByteArray m_previous;
};

} // namespace

// QtTest runs the private slots as tests, and a slot whose name has a companion ending in _data
// runs once for each row filled in there. The figures expected come from the records of fixture(),
// so changing one record usually means working out the expectations of several tests again.
class TestReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows describe the period that holds Wednesday 16 December 2026, the day periods() passes
    // in. The kind travels as an int and is cast back there.
    void periods_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("previousFirst");
        QTest::addColumn<QDate>("previousLast");
        QTest::addColumn<QString>("label");
        using K = ReportPeriod::Kind;
        QTest::newRow("day") << int(K::Day) << QDate(2026, 12, 16) << QDate(2026, 12, 16)
                             << QDate(2026, 12, 15) << QDate(2026, 12, 15) << "16/12/2026";
        QTest::newRow("week: Monday to Sunday")
            << int(K::Week) << QDate(2026, 12, 14) << QDate(2026, 12, 20) << QDate(2026, 12, 7)
            << QDate(2026, 12, 13) << "du 14/12/2026 au 20/12/2026";
        QTest::newRow("month: the previous month, whatever its length")
            << int(K::Month) << QDate(2026, 12, 1) << QDate(2026, 12, 31) << QDate(2026, 11, 1)
            << QDate(2026, 11, 30) << "décembre 2026";
        QTest::newRow("quarter") << int(K::Quarter) << QDate(2026, 10, 1) << QDate(2026, 12, 31)
                                 << QDate(2026, 7, 1) << QDate(2026, 9, 30) << "4e trimestre 2026";
        QTest::newRow("year") << int(K::Year) << QDate(2026, 1, 1) << QDate(2026, 12, 31) << QDate(2025, 1, 1)
                              << QDate(2025, 12, 31) << "2026";
    }
    void periods() {
        QFETCH(int, kind);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDate, previousFirst);
        QFETCH(QDate, previousLast);
        QFETCH(QString, label);
        // A day in the middle of the week, month and quarter, so that both ends have to be found
        // and neither is simply the day given.
        const ReportPeriod period = ReportPeriod::containing(ReportPeriod::Kind(kind), QDate(2026, 12, 16));
        QCOMPARE(period.first, first);
        QCOMPARE(period.last, last);
        QCOMPARE(period.previous().first, previousFirst);
        QCOMPARE(period.previous().last, previousLast);
        // Going back and forward again must give the same period. Shifting by a number of days
        // would not do: December has 31 days and November 30.
        QCOMPARE(period.previous().next(), period);
        QCOMPARE(period.label(), label);
    }

    void customPeriodComparesWithAsManyDaysBefore() {
        // The two days are given in the wrong order on purpose; the period still starts with the
        // earlier one.
        const ReportPeriod period = ReportPeriod::between(QDate(2026, 12, 19), QDate(2026, 12, 10));
        QCOMPARE(period.first, QDate(2026, 12, 10));
        // Both ends count: 10 to 19 December is ten days. The ten days before them are 30 November
        // and 1 to 9 December, so a custom period is compared across the edge of a month.
        QCOMPARE(period.days(), 10);
        QCOMPARE(period.previous().first, QDate(2026, 11, 30));
        QCOMPARE(period.previous().last, QDate(2026, 12, 9));
        // The default is the calendar month of the day given, here up to the 28th as 2026 is not a
        // leap year.
        QCOMPARE(ReportPeriod::byDefault(QDate(2026, 2, 14)).first, QDate(2026, 2, 1));
        QCOMPARE(ReportPeriod::byDefault(QDate(2026, 2, 14)).last, QDate(2026, 2, 28));
    }

    void revenueAndExpenses_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        const QString byDay = QStringLiteral("Par jour");
        // The empty row name tells revenueAndExpenses() to look the line up by position and date,
        // since the first cell of a day's row holds a date and cellOf searches by text.
        QTest::newRow("2 Dec lodging") << byDay << QString() << "Hébergement"
                                       << "120000.00";
        QTest::newRow("total lodging") << byDay << "Total"
                                       << "Hébergement"
                                       << "120000.00";
        QTest::newRow("total restaurant") << byDay << "Total"
                                          << "Restauration"
                                          << "60000.00";
        QTest::newRow("total other (Vente)") << byDay << "Total"
                                             << "Autres recettes"
                                             << "5000.00";
        QTest::newRow("total receipts, not November nor January") << byDay << "Total"
                                                                  << "Total recettes"
                                                                  << "185000.00";
        // The tax is taken out of an amount that includes it: (120 000 + 60 000) × 20 / 120 = 30
        // 000. The sale of 5 000 adds none.
        QTest::newRow("TVA: 20/120 of lodging and restaurant") << byDay << "Total"
                                                               << "dont TVA"
                                                               << "30000.00";
        QTest::newRow("total spending") << byDay << "Total"
                                        << "Dépenses"
                                        << "90000.00";
        QTest::newRow("net result") << byDay << "Total"
                                    << "Résultat net"
                                    << "95000.00";
        const QString categories = QStringLiteral("Recettes par catégorie");
        // 120 000 with tax is 120 000 / 1.2 = 100 000 before it.
        QTest::newRow("lodging before tax") << categories << "Hébergement"
                                            << "Montant HT"
                                            << "100000.00";
        // Shares are rounded to one decimal before they reach the cell: 60 000 / 185 000 is 32.43
        // %, kept as 32.4 and printed here with two decimals.
        QTest::newRow("restaurant share") << categories << "Restauration"
                                          << "Part"
                                          << "32.40";
        const QString spending = QStringLiteral("Dépenses par catégorie");
        QTest::newRow("stock purchases added up") << spending << "Achat Stock"
                                                  << "Montant"
                                                  << "40000.00";
        // The record says "Salaire" and the table shows "Salaires". The share is 50 000 / 90 000 =
        // 55.56 %, rounded to 55.6.
        QTest::newRow("salaries shown by their label") << spending << "Salaires"
                                                       << "Part"
                                                       << "55.60";
    }
    void revenueAndExpenses() {
        QFETCH(QString, table);
        QFETCH(QString, row);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        const Report report = computeReport(fixture(), ReportKind::RevenueExpenses, month);
        const ReportTable &found = tableNamed(report, table);
        // The table by day has 31 rows and a total, hence 32.
        if (row.isEmpty()) {
            // The row of 2 December, by its date.
            QCOMPARE(found.rowCount(), 32);
            // Rows count from zero, so row 1 is the second day of the month. Checking the date
            // first makes sure that the amount read next belongs to that day.
            QCOMPARE(found.cell(1, 0).date, QDate(2026, 12, 2));
            QCOMPARE(shown(found.cell(1, 1)), expected);
            return;
        }
        QCOMPARE(cellOf(found, row, column), expected);
    }

    void revenueFiguresCompareWithTheMonthBefore() {
        const Report report = computeReport(fixture(), ReportKind::RevenueExpenses, month);
        QCOMPARE(figureOf(report, "Recettes"), "185000.00");
        QCOMPARE(figureOf(report, "Recettes", true), "240000.00");
        // t7 refers to o5, which keeps a rate of 20 %: 240 000 × 20 / 120 = 40 000.
        QCOMPARE(figureOf(report, "TVA incluse dans les recettes", true), "40000.00");
        QCOMPARE(figureOf(report, "Dépenses", true), "0.00");
        QCOMPARE(report.chart.labels.size(), 31);
        // The chart has one point per day, counted from zero: index 1 is 2 December, with 120 000
        // + 60 000 of receipts, and index 9 is 10 December, with the purchase of 30 000. The first
        // series holds the receipts, the second the spending.
        QCOMPARE(report.chart.series.at(0).values.at(1), 180000.0);
        QCOMPARE(report.chart.series.at(1).values.at(9), 30000.0);
    }

    // The tax in past revenue is read at the rate each sale was made at, kept on the paid booking
    // or order its entry cashes in; a record paid before the rate was kept is read at today's.
    void taxAtTheRateOfEachSale_data() {
        QTest::addColumn<double>("stayRate"); // below 0: none kept
        QTest::addColumn<QString>("lodgingTax");
        QTest::addColumn<QString>("total");
        QTest::newRow("sold at 20 %, 10 % today") << 20.0 << "20000.00"
                                                  << "30000.00";
        // A rate of 0 that was kept has to win over today's 10 %. Taking 0 for "no rate" would
        // give the 10 909.09 of the next row; here the 10 000 left in the total come from the
        // meals.
        QTest::newRow("sold at 0 %") << 0.0 << "0.00"
                                     << "10000.00";
        // With no rate on the booking, the settings' 10 % applies: 120 000 × 10 / 110 = 10 909.09,
        // plus 10 000 for the meals.
        QTest::newRow("no rate kept: today's") << -1.0 << "10909.09"
                                               << "20909.09";
    }
    void taxAtTheRateOfEachSale() {
        QFETCH(double, stayRate);
        QFETCH(QString, lodgingTax);
        QFETCH(QString, total);
        // Works on a copy, as the rate of the settings and a booking are changed below and the
        // shared fixture must keep its own.
        RecordSet records = fixture();
        QJsonObject settings = records.settings();
        settings.insert("taxRate", 10);
        records.setSettings(settings);
        QJsonArray bookings = records.list(CollectionId::Bookings).toArray();
        QJsonObject stay = bookings.at(1).toObject();
        // Guards the position used above: if the bookings were reordered, the rate would go to
        // another stay and the amounts below would fail for no clear reason.
        QCOMPARE(stay.value("id").toString(), QString("b2"));
        // The key is left out for a negative value, which is how a booking paid before rates were
        // kept looks.
        if (stayRate >= 0)
            stay.insert("taxRate", stayRate);
        bookings.replace(1, stay);
        records.set(CollectionId::Bookings, bookings);

        const Report report = computeReport(records, ReportKind::RevenueExpenses, month);
        const ReportTable &categories = tableNamed(report, "Recettes par catégorie");
        QCOMPARE(cellOf(categories, "Hébergement", "dont TVA"), lodgingTax);
        // The meals of o1 were cashed in at 20 %: 60 000 holds 10 000 of tax.
        QCOMPARE(cellOf(categories, "Restauration", "dont TVA"), "10000.00");
        QCOMPARE(cellOf(tableNamed(report, "Par jour"), "Total", "dont TVA"), total);
        QCOMPARE(figureOf(report, "TVA incluse dans les recettes"), total);
    }

    // A day without a time (a manual entry) is that local day wherever it is read: in the
    // reports, the ledger's list and the week's revenue alike, west or east of UTC.
    void dayAloneIsThatLocalDay_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("offset"); // from UTC, in hours
        // In a POSIX zone the sign is the reverse of the usual one: the number is what must be
        // added to local time to get UTC. "<-05>5" is therefore five hours behind UTC, and
        // "<+03>-3" three hours ahead.
        QTest::newRow("UTC") << QByteArray("UTC0") << 0;
        QTest::newRow("west of UTC") << QByteArray("<-05>5") << -5;
        QTest::newRow("east of UTC") << QByteArray("<+03>-3") << 3;
    }
    void dayAloneIsThatLocalDay() {
        QFETCH(QByteArray, zone);
        QFETCH(int, offset);
        // The object needs a name to live until the end of the test; an unnamed one would give the
        // old zone back at the end of this very statement.
        const LocalZone local(zone);
        // Makes sure the new zone is really in force. Without this check the rows could pass while
        // still running in the machine's zone, and prove nothing.
        QCOMPARE(QDateTime(QDate(2026, 12, 2), QTime(0, 0)).offsetFromUtc(), offset * 3600);
        // A set of its own and not the fixture, whose moments were written for the zone in force
        // when it was first built and could fall on other days in this one.
        RecordSet records;
        // The days include the first and the last of the month, where a shift shows at once: read
        // as midnight UTC, 1 December would be 30 November in the zone west of UTC, and its 300
        // would be missing from the spending.
        records.set(CollectionId::Transactions,
                    QJsonArray{transaction("m1", "2026-12-02", "revenue", "Autre", 1000),
                               transaction("m2", "2026-12-01", "expense", "Autre", 300),
                               transaction("m3", "2026-12-31", "expense", "Autre", 70)});
        const Report report = computeReport(records, ReportKind::RevenueExpenses, month);
        const ReportTable &byDay = tableNamed(report, "Par jour");
        QCOMPARE(byDay.cell(1, 0).date, QDate(2026, 12, 2));
        // Column 3 holds the other receipts and column 6 the spending, so the receipt is expected
        // on the second day's row and the expense on the first.
        QCOMPARE(shown(byDay.cell(1, 3)), "1000.00");
        QCOMPARE(shown(byDay.cell(0, 6)), "300.00");
        QCOMPARE(figureOf(report, "Dépenses"), "370.00");
        QCOMPARE(shownJulianDay("2026-12-02"), QDate(2026, 12, 2).toJulianDay());
        // Three days from 1 December: the first has an expense but no receipt, so it gives 0.
        QCOMPARE(dailyRevenue(records, QDate(2026, 12, 1), 3), (QList<double>{0, 1000, 0}));
    }

    void aYearIsSplitByMonth() {
        const Report report =
            revenueExpensesReport(fixture(), ReportPeriod::containing(ReportPeriod::Kind::Year, december));
        const ReportTable &byMonth = tableNamed(report, "Par mois");
        // Twelve months and the total. Months without entries have their row as well, since the
        // fixture fills just two months of 2026.
        QCOMPARE(byMonth.rowCount(), 13);
        QCOMPARE(cellOf(byMonth, "novembre 2026", "Total recettes"), "240000.00");
        QCOMPARE(cellOf(byMonth, "décembre 2026", "Total recettes"), "185000.00");
        // 240 000 + 185 000. The 999 received on 1 January 2027 stay out of the year.
        QCOMPARE(cellOf(byMonth, "Total", "Total recettes"), "425000.00");
    }

    void lodging_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        // 3 rooms × 31 nights = 93 available; sold: b1 2 + b2 5 + b3 2 + b5 1 = 10 nights for
        // 200 000 + 750 000 + 160 000 + 90 000 = 1 200 000.
        QTest::newRow("occupancy 10/93") << "Total"
                                         << "Taux d’occupation"
                                         << "10.80";
        QTest::newRow("nights sold") << "Total"
                                     << "Nuitées vendues"
                                     << "10.00";
        // The 1 200 000 earned by the nights in December divided by the 10 nights sold.
        QTest::newRow("average price of a night") << "Total"
                                                  << "Prix moyen par nuitée"
                                                  << "120000.00";
        // The same 1 200 000 over the 93 nights available instead of the nights sold: 12 903.23.
        QTest::newRow("revenue per available room") << "Total"
                                                    << "Revenu par chambre disponible"
                                                    << "12903.23";
        // b1 arrived in November, so its nights in December count but its arrival does not.
        QTest::newRow("arrivals b2 b3 b5") << "Total"
                                           << "Arrivées"
                                           << "3.00";
        QTest::newRow("cancellations b4") << "Total"
                                          << "Annulations"
                                          << "1.00";
        // The average takes the whole stay of those who arrived in the month, the night of January
        // included: b2 5 + b3 3 + b5 1 = 9 nights for 3 arrivals. With the nights of December
        // alone it would be 8 / 3.
        QTest::newRow("stay 9 nights / 3 arrivals") << "Total"
                                                    << "Durée moyenne de séjour"
                                                    << "3.00";
        // Simple: 2 rooms, 62 available; b1 2 + b3 2 + b5 1 = 5 nights for 450 000.
        QTest::newRow("Simple occupancy 5/62") << "Simple"
                                               << "Taux d’occupation"
                                               << "8.10";
        QTest::newRow("Simple average price") << "Simple"
                                              << "Prix moyen par nuitée"
                                              << "90000.00";
        QTest::newRow("Simple RevPAR") << "Simple"
                                       << "Revenu par chambre disponible"
                                       << "7258.06";
        // The stays that began in the month are b3 with 3 nights and b5 with 1. b1, in the same
        // type of room, arrived in November and is left out.
        QTest::newRow("Simple stays (3 + 1) / 2") << "Simple"
                                                  << "Durée moyenne de séjour"
                                                  << "2.00";
        QTest::newRow("Simple cancellations") << "Simple"
                                              << "Annulations"
                                              << "1.00";
        QTest::newRow("Double occupancy 5/31") << "Double"
                                               << "Taux d’occupation"
                                               << "16.10";
        QTest::newRow("Double rooms") << "Double"
                                      << "Chambres"
                                      << "1.00";
    }
    void lodging() {
        QFETCH(QString, row);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        const Report report = lodgingReport(fixture(), month);
        QCOMPARE(cellOf(tableNamed(report, "Par type de chambre"), row, column), expected);
    }

    // A period still running is counted up to today and compared with as many days of the one
    // before; a period over, or today being its last day, is counted whole.
    void runningPeriod_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("countedLast");
        QTest::addColumn<QDate>("previousFirst");
        QTest::addColumn<QDate>("previousLast");
        QTest::addColumn<QString>("label");
        QTest::newRow("a month to date")
            << december << QDate(2026, 12, 16) << QDate(2026, 12, 16) << QDate(2026, 11, 1)
            << QDate(2026, 11, 16) << "décembre 2026, période en cours (au 16/12/2026)";
        QTest::newRow("its first day")
            << december << QDate(2026, 12, 1) << QDate(2026, 12, 1) << QDate(2026, 11, 1)
            << QDate(2026, 11, 1) << "décembre 2026, période en cours (au 01/12/2026)";
        // As many days as in 1 to 30 March would run past the end of February, so the comparison
        // stops on the 28th and does not spill over into March.
        QTest::newRow("30 days of March against a shorter February")
            << QDate(2026, 3, 1) << QDate(2026, 3, 30) << QDate(2026, 3, 30) << QDate(2026, 2, 1)
            << QDate(2026, 2, 28) << "mars 2026, période en cours (au 30/03/2026)";
        // On its last day the period is complete, so the label no longer says that it is running,
        // unlike that of the 16th.
        QTest::newRow("its last day: whole") << december << QDate(2026, 12, 31) << QDate(2026, 12, 31)
                                             << QDate(2026, 11, 1) << QDate(2026, 11, 30) << "décembre 2026";
        // Today lies after the period; the count stops at the period's own last day and not at
        // today.
        QTest::newRow("a month over") << december << QDate(2027, 1, 5) << QDate(2026, 12, 31)
                                      << QDate(2026, 11, 1) << QDate(2026, 11, 30) << "décembre 2026";
    }
    void runningPeriod() {
        QFETCH(QDate, day);
        QFETCH(QDate, today);
        QFETCH(QDate, countedLast);
        QFETCH(QDate, previousFirst);
        QFETCH(QDate, previousLast);
        QFETCH(QString, label);
        const ReportPeriod period = ReportPeriod::containing(ReportPeriod::Kind::Month, day);
        const ReportSpan span = reportSpan(period, today);
        QCOMPARE(span.counted.first, period.first);
        QCOMPARE(span.counted.last, countedLast);
        QCOMPARE(span.previous.first, previousFirst);
        QCOMPARE(span.previous.last, previousLast);
        // The label is made from the full period and the span's until, not from the days counted,
        // so it still names the whole month.
        QCOMPARE(spanLabel(period, span.until), label);
    }

    // On 16 December the month's revenue is compared with 1 to 16 November, and the nights after
    // today are not counted as sold: b1 2 + b2 5 nights up to the 16th, b3 and b5 are to come.
    void runningMonthCountedToToday() {
        RecordSet records = fixture();
        QJsonArray transactions = records.list(CollectionId::Transactions).toArray();
        // An entry within 1 to 16 November, so that the comparison has something to find once the
        // 240 000 of 30 November are cut off. It goes into the copy, not into the shared fixture.
        transactions.append(transaction("t9", at(11, 10, 10), "revenue", "Hebergement", 500000));
        records.set(CollectionId::Transactions, transactions);
        const QDate today(2026, 12, 16);
        // Today is passed in, so the result does not depend on the date of the run.
        const Report revenue = computeReport(records, ReportKind::RevenueExpenses, month, nullptr, today);
        // The receipts of December all fall on or before the 15th, so counting up to the 16th
        // leaves them whole.
        QCOMPARE(figureOf(revenue, "Recettes"), "185000.00");
        // 10 November counts; the 240 000 of the 30th do not.
        QCOMPARE(figureOf(revenue, "Recettes", true), "500000.00");
        QCOMPARE(revenue.periodLabel(), "décembre 2026, période en cours (au 16/12/2026)");
        // The title keeps the full dates of the month and adds how far it has been counted. In the
        // table of figures the earlier column shows its dates instead of "novembre 2026", because
        // half a month is compared.
        QVERIFY(csvOfReport(revenue).contains(
            "Recettes et dépenses — décembre 2026 (du 01/12/2026 au 31/12/2026), période en cours (au "
            "16/12/2026)\r\n"));
        QVERIFY(csvOfReport(revenue).contains("Indicateur;décembre 2026, période en cours (au 16/12/2026);du "
                                              "01/11/2026 au 16/11/2026;Évolution\r\n"));

        const Report lodging = computeReport(records, ReportKind::Lodging, month, nullptr, today);
        QCOMPARE(cellOf(tableNamed(lodging, "Par type de chambre"), "Total", "Nuitées vendues"), "7.00");
    }

    void lodgingByDay() {
        const Report report = computeReport(fixture(), ReportKind::Lodging, month);
        const ReportTable &byDay = tableNamed(report, "Par jour");
        // 1 December: b1 alone, 1 of 3 rooms.
        QCOMPARE(shown(byDay.cell(0, 1)), "33.30");
        // b1 pays 400 000 for 4 nights, and it is the one stay on that night.
        QCOMPARE(shown(byDay.cell(0, 3)), "100000.00");
        // 10 December: b2 arrives.
        QCOMPARE(shown(byDay.cell(9, 4)), "1.00");
        // The chart holds the percentage already rounded to one decimal, as the table does.
        QCOMPARE(report.chart.series.at(0).values.at(0), 33.3);
        // November: b1's first night (29, 30 Nov) over 90 available.
        QCOMPARE(figureOf(report, "Nuitées vendues", true), "2.00");
    }

    void restaurant_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        const QString items = QStringLiteral("Ventes par article");
        QTest::newRow("pizza quantity (o1 2, o2 1; o4 open)") << items << "Pizza"
                                                              << "Quantité"
                                                              << "3.00";
        QTest::newRow("pizza before tax") << items << "Pizza"
                                          << "Montant HT"
                                          << "60000.00";
        // o1 keeps a rate of 20 % and o2, which has none, takes the same 20 % from the settings:
        // 60 000 × 1.2.
        QTest::newRow("pizza with 20 %") << items << "Pizza"
                                         << "Montant TTC"
                                         << "72000.00";
        // One juice in o1 at 20 % gives 6 000 and three in o3 at 10 % give 16 500. One rate for
        // the whole article would give another total.
        QTest::newRow("juice at each order's rate: 6 000 + 16 500") << items << "Jus"
                                                                    << "Montant TTC"
                                                                    << "22500.00";
        // The category of a line sold from stock comes from the inventory, that of a dish from the
        // menu.
        QTest::newRow("stock line with its category") << items << "Bière"
                                                      << "Catégorie"
                                                      << "Boissons";
        QTest::newRow("total with tax") << items << "Total"
                                        << "Montant TTC"
                                        << "108900.00";
        const QString categories = QStringLiteral("Ventes par catégorie");
        QTest::newRow("category Plat") << categories << "Plat"
                                       << "Montant HT"
                                       << "60000.00";
        QTest::newRow("category Boisson") << categories << "Boisson"
                                          << "Quantité"
                                          << "4.00";
        const QString tables = QStringLiteral("Commandes par table");
        QTest::newRow("table 1: o1 and o3") << tables << "Table 1"
                                            << "Commandes"
                                            << "2.00";
        QTest::newRow("table 1 ticket (54 000 + 16 500) / 2") << tables << "Table 1"
                                                              << "Ticket moyen"
                                                              << "35250.00";
        // The order carries the room's id, r1; the row is named after the room's number.
        QTest::newRow("room order") << tables << "Chambre 101"
                                    << "Montant TTC"
                                    << "38400.00";
        QTest::newRow("average ticket 108 900 / 3") << tables << "Total"
                                                    << "Ticket moyen"
                                                    << "36300.00";
        const QString hours = QStringLiteral("Commandes par heure");
        // The orders of 12:15 and 12:50 share one slot, which goes by the local hour.
        QTest::newRow("noon: o1 and o3") << hours << "12 h – 13 h"
                                         << "Commandes"
                                         << "2.00";
        QTest::newRow("evening: o2") << hours << "19 h – 20 h"
                                     << "Montant TTC"
                                     << "38400.00";
    }
    void restaurant() {
        QFETCH(QString, table);
        QFETCH(QString, row);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        const Report report = restaurantReport(fixture(), month);
        QCOMPARE(cellOf(tableNamed(report, table), row, column), expected);
    }

    void bestSellersByQuantity() {
        const Report report = computeReport(fixture(), ReportKind::Restaurant, month);
        const ReportTable &best = tableNamed(report, "Meilleures ventes");
        QCOMPARE(best.rowCount(), 3);
        // Quantities decide the ranking: juice 4, pizza 3, beer 2. By amount, pizza would lead
        // with 60 000 against 20 000. The name is in the second column.
        QCOMPARE(best.cell(0, 1).text, "Jus");
        QCOMPARE(best.cell(1, 1).text, "Pizza");
        QCOMPARE(best.cell(2, 1).text, "Bière");
        QCOMPARE(figureOf(report, "Commandes"), "3.00");
        QCOMPARE(figureOf(report, "Ventes HT"), "92000.00");
        // o5 alone, 20 000 at 20 %.
        QCOMPARE(figureOf(report, "Ventes TTC", true), "24000.00");
    }

    void manyOrdersAreAddedUpAcrossWorkers() {
        // Enough orders to be read by several workers: 6 000 orders of one pizza and one juice,
        // one every ten minutes from 1 December, half of them at table 1.
        QJsonArray orders;
        // The orders share the id "x", so the counts below hold only if orders are added up one by
        // one and not gathered by id. An order is worth 20 000 + 2 × 5 000 = 30 000, or 36 000
        // with tax.
        for (int i = 0; i < 6000; ++i) {
            // Starting at 00:05 keeps the orders away from the edges of hours and days: six fall
            // in each hour, 144 in a day, and 31 × 144 = 4 464 in December. The 1 536 others
            // belong to January and must not be counted.
            const QDateTime created = QDateTime(december, QTime(0, 5), Qt::LocalTime).addSecs(600LL * i);
            orders.append(order("x", "Payé", isoMoment(created),
                                {line("m1", "menu", "Pizza", 1, 20000), line("m2", "menu", "", 2, 5000)},
                                30000, {{"tableNumber", i % 2 ? "1" : "2"}}, 20));
        }
        RecordSet records;
        // The menu alone is needed, for the names and categories; the orders bring their own rate.
        records.set(CollectionId::Menu, fixture().list(CollectionId::Menu));
        records.set(CollectionId::Orders, orders);
        // 6 000 × 10 min = 41 days 16 h: the orders of December are the first 4 464.
        const Report report = restaurantReport(records, month);
        const ReportTable &items = tableNamed(report, "Ventes par article");
        QCOMPARE(cellOf(items, "Pizza", "Quantité"), "4464.00");
        // The juice lines carry no name: the menu's is shown.
        QCOMPARE(cellOf(items, "Jus", "Quantité"), "8928.00");
        // 4 464 orders × 36 000. The orders alternate between two tables, so table 1 has half of
        // them, 2 232.
        QCOMPARE(cellOf(items, "Total", "Montant TTC"), "160704000.00");
        QCOMPARE(cellOf(tableNamed(report, "Commandes par table"), "Table 1", "Commandes"), "2232.00");
        // Six orders in the first hour of 31 days. The juice's amount before tax is 4 464 × 10
        // 000.
        QCOMPARE(cellOf(tableNamed(report, "Commandes par heure"), "00 h – 01 h", "Commandes"), "186.00");
        QCOMPARE(cellOf(tableNamed(report, "Ventes par catégorie"), "Boisson", "Montant HT"), "44640000.00");
        // Index 30 is 31 December, a full day of 144 orders.
        QCOMPARE(report.chart.series.at(0).values.at(30), 144.0 * 36000);
    }

    void stock_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        // The opening stock is the level left by the last movement before the period, s1 of 20
        // November.
        QTest::newRow("beer start: after s1") << "Bière"
                                              << "Stock début"
                                              << "20.00";
        QTest::newRow("beer purchases") << "Bière"
                                        << "Achats (quantité)"
                                        << "30.00";
        QTest::newRow("beer purchase cost") << "Bière"
                                            << "Achats (coût)"
                                            << "120000.00";
        // Exits are shown as a positive quantity although the movement records -2; adjustments, in
        // the next row, keep their sign.
        QTest::newRow("beer exits") << "Bière"
                                    << "Sorties"
                                    << "2.00";
        QTest::newRow("beer adjustment") << "Bière"
                                         << "Ajustements"
                                         << "-3.00";
        // 20 + 30 - 2 - 3 = 45. The current quantity in the inventory, 30, already includes the
        // exit of January and would be wrong here.
        QTest::newRow("beer end: before January's exit") << "Bière"
                                                         << "Stock fin"
                                                         << "45.00";
        QTest::newRow("beer value 45 × 4 000") << "Bière"
                                               << "Valeur fin au coût"
                                               << "180000.00";
        // No movement comes before the period, so the opening stock is the previous stock of the
        // first one in it, s6.
        QTest::newRow("rice start: before its first movement") << "Riz"
                                                               << "Stock début"
                                                               << "0.00";
        QTest::newRow("rice cost from the unit cost") << "Riz"
                                                      << "Achats (coût)"
                                                      << "25000.00";
        QTest::newRow("rice end") << "Riz"
                                  << "Stock fin"
                                  << "8.00";
        // 45 × 4 000 for the beer and 8 × 2 500 for the rice.
        QTest::newRow("total value") << "Total"
                                     << "Valeur fin au coût"
                                     << "200000.00";
    }
    void stock() {
        QFETCH(QString, row);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        const Report report = stockReport(fixture(), month);
        QCOMPARE(cellOf(tableNamed(report, "Stock par produit"), row, column), expected);
    }

    void stockAlertsAndTheMonthBefore() {
        const Report report = computeReport(fixture(), ReportKind::Stock, month);
        const ReportTable &alerts = tableNamed(report, "Produits sous le seuil d’alerte");
        // The rice ends at 8 under a threshold of 10; the beer, at 45, is well above its own.
        QCOMPARE(alerts.rowCount(), 1);
        QCOMPARE(alerts.cell(0, 0).text, "Riz");
        // November: the beer's 20 bought, the rice not there yet (stock 0, under its threshold).
        QCOMPARE(figureOf(report, "Valeur du stock au coût en fin de période", true), "80000.00");
        // The cost is the total written on s1. It equals the value checked above because the 20
        // bottles were bought at 4 000, the price that also values the stock.
        QCOMPARE(figureOf(report, "Achats (coût)", true), "80000.00");
        QCOMPARE(figureOf(report, "Produits sous le seuil d’alerte", true), "1.00");
    }

    void personnel() {
        const Report report = computeReport(fixture(), ReportKind::Personnel, month);
        const ReportTable &byEmployee = tableNamed(report, "Par employé");
        QCOMPARE(cellOf(byEmployee, "RAKOTO Jean", "Salaire brut"), "500000.00");
        // The slip counts in the gross and net amounts, but not in what has been paid.
        QCOMPARE(cellOf(byEmployee, "RABE Lova", "Net versé"), "0.00");
        QCOMPARE(cellOf(byEmployee, "Total", "CNaPS"), "9000.00");
        QCOMPARE(cellOf(byEmployee, "Total", "IRSA"), "12500.00");
        QCOMPARE(cellOf(byEmployee, "Total", "Net"), "869500.00");
        QCOMPARE(cellOf(tableNamed(report, "Par mois"), "décembre 2026", "Bulletins"), "2.00");
        QCOMPARE(figureOf(report, "Net versé"), "480000.00");
        QCOMPARE(figureOf(report, "Salaires bruts", true), "500000.00");
        // A quarter: three months, November's slip among them.
        const Report quarter =
            personnelReport(fixture(), ReportPeriod::containing(ReportPeriod::Kind::Quarter, december));
        // 500 000 + 400 000 in December and 500 000 in November; October has no slip.
        QCOMPARE(cellOf(tableNamed(quarter, "Par mois"), "Total", "Salaire brut"), "1400000.00");
    }

    void emptyRecordsGiveZeros() {
        // With no rooms, orders or receipts, the shares, averages and rates have zero as their
        // divisor. A division that was carried out would give NaN or infinity, neither of which
        // equals 0.
        const RecordSet empty;
        for (const ReportKind kind : allReportKinds) {
            const Report report = computeReport(empty, kind, month);
            QVERIFY(!report.tables.isEmpty());
            for (const ReportFigure &figure : report.figures)
                QCOMPARE(figure.current.number, 0.0);
        }
    }

    void csvCells() {
        ReportTable table(QStringLiteral("T"), {{QStringLiteral("Nom"), ReportCell::Kind::Text},
                                                {QStringLiteral("Date"), ReportCell::Kind::Date},
                                                {QStringLiteral("Montant"), ReportCell::Kind::Money},
                                                {QStringLiteral("Qté"), ReportCell::Kind::Quantity},
                                                {QStringLiteral("Part"), ReportCell::Kind::Percent}});
        // The text holds both the separator and quotes, so it has to be enclosed in quotes with
        // the inner ones doubled. Amounts take two decimals, while quantities and percentages take
        // only as many as they need.
        table.addRow({ReportCell::ofText("Riz; \"long\""), ReportCell::ofDate(QDate(2026, 12, 5)),
                      ReportCell::money(1234567.5), ReportCell::quantity(2.5), ReportCell::percent(12.5)});
        // The edge cases: an invalid date leaves its cell empty, and an amount that rounds to zero
        // is written 0,00 without a minus sign.
        table.addRow({ReportCell::ofText("Pâtes"), ReportCell::ofDate({}), ReportCell::money(-0.001),
                      ReportCell::quantity(3), ReportCell::percent(0)});
        const QByteArray csv = csvOfTable(table);
        // The expected bytes begin with the UTF-8 byte order mark. The separator is a semicolon
        // because the comma serves as the decimal mark, and lines end in CR LF.
        QCOMPARE(csv, QByteArray("\xEF\xBB\xBFNom;Date;Montant;Qté;Part\r\n"
                                 "\"Riz; \"\"long\"\"\";05/12/2026;1234567,50;2,5;12,5\r\n"
                                 "Pâtes;;0,00;3;0\r\n"));
    }

    // A text a spreadsheet would run as a formula is kept as text behind an apostrophe; numbers,
    // even negative ones, and texts with such a character further in are written as they are.
    void csvFormulaTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        // The apostrophe goes inside the quotes: it is put before the text first, and the result
        // is then quoted for the quotes it holds.
        QTest::newRow("equals") << "=HYPERLINK(\"http://x\")"
                                << QByteArray("\"'=HYPERLINK(\"\"http://x\"\")\"");
        QTest::newRow("plus") << "+33 6 12" << QByteArray("'+33 6 12");
        QTest::newRow("minus") << "-2+3" << QByteArray("'-2+3");
        QTest::newRow("at") << "@SUM(A1)" << QByteArray("'@SUM(A1)");
        QTest::newRow("tab") << "\t=1" << QByteArray("'\t=1");
        // A carriage return calls for both treatments, the apostrophe because it comes first and
        // the quotes because it is a line break. The tab above needs no quotes.
        QTest::newRow("carriage return, quoted") << "\r=1" << QByteArray("\"'\r=1\"");
        QTest::newRow("semicolon, quoted") << "=A1;B1" << QByteArray("\"'=A1;B1\"");
        QTest::newRow("inside only") << "Rabe = Rasoa - 2" << QByteArray("Rabe = Rasoa - 2");
        QTest::newRow("empty") << "" << QByteArray("");
    }
    void csvFormulaTexts() {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        ReportTable table(QStringLiteral("T"), {{QStringLiteral("Nom"), ReportCell::Kind::Text},
                                                {QStringLiteral("Montant"), ReportCell::Kind::Money}});
        // The amount begins with a minus too, but as a number it must stay -12,50 without an
        // apostrophe, or a spreadsheet could not add it up.
        table.addRow({ReportCell::ofText(text), ReportCell::money(-12.5)});
        QCOMPARE(csvOfTable(table), QByteArray("\xEF\xBB\xBFNom;Montant\r\n") + written + ";-12,50\r\n");
    }

    void reportCsvHoldsEveryTable() {
        const Report report = computeReport(fixture(), ReportKind::RevenueExpenses, month);
        const QByteArray bytes = csvOfReport(report);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Drops the three bytes of the byte order mark, so that the title is the start of the
        // text.
        const QString csv = QString::fromUtf8(bytes.mid(3));
        QVERIFY(csv.startsWith(
            QStringLiteral("Recettes et dépenses — décembre 2026 (du 01/12/2026 au 31/12/2026)\r\n")));
        // The change is (185 000 - 240 000) / 240 000 = -22.9 %.
        QVERIFY(csv.contains("\r\nChiffres clés\r\nIndicateur;décembre 2026;novembre 2026;Évolution\r\n"
                             "Recettes;185000,00;240000,00;-22,9\r\n"));
        QVERIFY(csv.contains(
            "\r\nDépenses par catégorie\r\nCatégorie;Montant;Part\r\nSalaires;50000,00;55,6\r\n"));
        // The chart is exported as a table too. Its first heading is empty, as that column holds
        // the labels of the axis, one for each day.
        QVERIFY(
            csv.contains("\r\nGraphique : Recettes et "
                         "dépenses\r\n;Recettes;Dépenses\r\n01/12;0,00;0,00\r\n02/12;180000,00;0,00\r\n"));
        QCOMPARE(reportFileName(report, "csv"), "rapport-recettes-depenses-2026-12-01-au-2026-12-31.csv");
    }

    void documentLines() {
        const Report report = computeReport(fixture(), ReportKind::Personnel, month);
        const QStringList lines = reportDocumentLines(report, fixture().settings(), "MGA",
                                                      QDateTime(QDate(2026, 12, 16), QTime(9, 5)));
        QCOMPARE(lines.at(0), "HÔTEL TEST");
        // The settings of the fixture hold a name, a currency and a tax rate but neither of these
        // two numbers, so the line says that they are missing instead of leaving a gap.
        QCOMPARE(lines.at(3), "NIF : NON RENSEIGNÉ   STAT : NON RENSEIGNÉ");
        QCOMPARE(lines.at(4), "RAPPORT");
        QCOMPARE(lines.at(5), "Personnel");
        QCOMPARE(lines.at(6), "Période : décembre 2026 (du 01/12/2026 au 31/12/2026)");
        QVERIFY(lines.contains("§TABLE Par employé"));
        // One letter for each of the eight columns: the name to the left, the slip count and
        // amounts to the right.
        QVERIFY(lines.contains("§ALIGN L | R | R | R | R | R | R | R"));
        // The total row adds up the two slips of December. arg() replaces all the %1 at once, so
        // the currency symbol is given a single time and comes from currencySymbol rather than
        // being written out here.
        QVERIFY(
            lines.contains(QStringLiteral("§TOTAL Total | 2 | 900.000 %1 | 9.000 %1 | 9.000 %1 | 12.500 %1 | "
                                          "869.500 %1 | 480.000 %1")
                               .arg(currencySymbol("MGA"))));
        QVERIFY(lines.contains("§TABLE Graphique : Salaires par mois"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
