/*
 * Drives the reports view as a user would, over fixture records and a fixed current moment of 16
 * December 2026. Changing a tab, a period or a record starts a computation that ends later, so the
 * tests wait for the new report before reading figures, tables or chart. The exports then work on
 * the report last shown, with the fixture supplying the chosen path and keeping the alerts and PDF
 * lines for inspection.
 */
#include "domain/Formatting.h"
#include "reports/ReportChartWidget.h"
#include "reports/ReportsView.h"
#include "support/AppFixture.h"
#include "widgets/Button.h"
#include "widgets/FormFields.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>

using namespace orvalia::domain;
using namespace orvalia::widgets;
using namespace orvalia::reports;
using namespace orvalia::test;

namespace {

// The hour is local time, like the moment given to the fixture, so records and "today" share one
// time zone.
QString moment(int month, int day, int hour, int year = 2026) {
    return isoMoment(QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::LocalTime));
}

// The id doubles as the description, which keeps each record recognisable without another
// argument.
QJsonObject transaction(const char *id, const QString &date, const char *type, const char *category,
                        double amount) {
    return {{"id", id},         {"date", date},     {"type", type}, {"category", category},
            {"amount", amount}, {"description", id}};
}

} // namespace

class TestReportsView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void monthThenYearThenExports() {
        AppFixture fixture(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        // Each record serves one check: t1 and t2 fall in the current month, t3 in the compared
        // days of November, and t4 alone in 2025.
        fixture.set(CollectionId::Transactions,
                    {transaction("t1", moment(12, 2, 10), "revenue", "Hebergement", 120000),
                     transaction("t2", moment(12, 9, 10), "expense", "Achat Stock", 20000),
                     transaction("t3", moment(11, 5, 10), "revenue", "Hebergement", 100000),
                     transaction("t4", moment(3, 5, 10, 2025), "revenue", "Restauration", 7000)});
        fixture.set(CollectionId::Rooms, {QJsonObject{{"id", "r1"}, {"number", "101"}, {"type", "Simple"}}});
        // Declared after the fixture, so it is destroyed before the services it was given.
        ReportsView view(*fixture.services, fixture.host.get());
        // A child widget reports itself visible only once its ancestors are shown, so the
        // visibility checks below depend on this call.
        view.show();

        // This month, computed away from the interface thread, up to today and compared with as
        // many days of the month before.
        QTRY_VERIFY(!view.isComputing());
        QCOMPARE(view.periodChoice()->currentText(), "Mois");
        QVERIFY(!view.toField()->isVisible());
        QCOMPARE(view.periodLabel()->text(),
                 "Recettes et dépenses — décembre 2026, période en cours (au 16/12/2026), comparée à la "
                 "période du 01/11/2026 au 16/11/2026");
        QCOMPARE(view.figureValues().size(), 4);
        QCOMPARE(view.figureValues().at(0)->text(), formatMoney(120000.0, "MGA"));
        // Only t3 lies between 1 and 16 November, so the change is (120000 - 100000) / 100000, or
        // +20,0 %.
        QCOMPARE(view.figureComparisons().at(0)->text(),
                 "Période précédente : " + formatMoney(100000.0, "MGA") + " (+20,0 %)");
        // The third figure is the balance: 120000 of revenue less 20000 of expense.
        QCOMPARE(view.figureValues().at(2)->text(), formatMoney(100000.0, "MGA"));
        QCOMPARE(view.tableViews().size(), 3);
        QAbstractItemModel *byDay = view.tableViews().at(0)->model();
        // Makes any breach of the item model contract fail this test, beyond the cells read below.
        QAbstractItemModelTester tester(byDay, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Sixteen days from 1 to 16 December plus the total row. Days without a transaction keep
        // their row, so row 1 is 2 December.
        QCOMPARE(byDay->rowCount(), 17);
        QCOMPARE(byDay->index(1, 0).data().toString(), "02/12/2026");
        QCOMPARE(byDay->index(1, 1).data().toString(), formatMoney(120000.0, "MGA"));
        QCOMPARE(byDay->index(16, 0).data().toString(), "Total");
        QVERIFY(byDay->index(16, 0).data(Qt::FontRole).value<QFont>().bold());
        // The chart has one label per day and no total, hence one fewer than the table's rows.
        QCOMPARE(view.chart()->chart().labels.size(), 16);
        // Bars are addressed by label, then series: 1 is 2 December and 0 is revenue, which is t1.
        QVERIFY(view.chart()->barRect(1, 0).height() > 0);
        QCOMPARE(view.chart()->barText(1, 0), "Recettes — 02/12 : " + formatMoney(120000.0, "MGA"));

        // Another report: the lodging one, over the same month.
        view.reportTabs()->setCurrentIndex(1);
        // Meanwhile the view says that it computes.
        QVERIFY(view.isComputing());
        // No event is processed between the tab change and these checks, so the busy state must be
        // set at once, not when the work begins.
        QVERIFY(view.statusLabel()->isVisible());
        QCOMPARE(view.statusLabel()->text(), "Calcul du rapport…");
        QVERIFY(view.busyBar()->isVisible());
        QVERIFY(!view.csvButton()->isEnabled());
        // The previous report stays readable until the new one arrives, so the kind is awaited
        // before anything is read from the view.
        QTRY_COMPARE(view.report().kind, ReportKind::Lodging);
        QTRY_VERIFY(!view.isComputing());
        QVERIFY(!view.busyBar()->isVisible());
        QCOMPARE(view.tableViews().size(), 2);
        // One room exists and no stay is recorded, which must give a plain zero.
        QCOMPARE(view.figureValues().at(0)->text(), "0 %");

        // The year, then the one before it through the step button.
        view.reportTabs()->setCurrentIndex(0);
        // findText returns -1 for an unknown label, which would clear the choice, so the wording
        // must match the combo box exactly.
        view.periodChoice()->setCurrentIndex(view.periodChoice()->findText("Année"));
        QTRY_COMPARE(view.report().period.first, QDate(2026, 1, 1));
        QTRY_VERIFY(!view.isComputing());
        // A year is grouped by month: twelve rows and the total.
        QCOMPARE(view.tableViews().at(0)->model()->rowCount(), 13);
        view.previousButton()->click();
        QTRY_COMPARE(view.report().period.first, QDate(2025, 1, 1));
        QTRY_VERIFY(!view.isComputing());
        // Only t4 belongs to 2025, so its amount is the whole revenue.
        QCOMPARE(view.figureValues().at(0)->text(), formatMoney(7000.0, "MGA"));

        // A span of days shows its second field.
        view.periodChoice()->setCurrentIndex(view.periodChoice()->findText("Du … au …"));
        QVERIFY(view.toField()->isVisible());
        view.dayField()->setDate(QDate(2026, 12, 1));
        view.toField()->setDate(QDate(2026, 12, 10));
        // Each date is set separately, so a report for a half-changed span may come first; waiting
        // for the exact period passes over it.
        QTRY_COMPARE(view.report().period, ReportPeriod::between(QDate(2026, 12, 1), QDate(2026, 12, 10)));
        QTRY_VERIFY(!view.isComputing());
        // The compared span has the same length and ends the day before: ten days, from 21 to 30
        // November.
        QCOMPARE(view.report().previousPeriod.first, QDate(2026, 11, 21));

        // The exports, through the injected file chooser.
        fixture.files.savePath = fixture.dir.filePath("rapport.csv");
        view.csvButton()->click();
        // The suggested name comes from the report and its dates, independently of the path the
        // chooser returns.
        QCOMPARE(fixture.files.lastSuggestedName, "rapport-recettes-depenses-2026-12-01-au-2026-12-10.csv");
        QFile csv(fixture.files.savePath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The file opens with the UTF-8 byte order mark. The escape ends at the "R" because that
        // is no hexadecimal digit; a title starting with A to F would be absorbed into it.
        QVERIFY(
            csv.readAll().startsWith("\xEF\xBB\xBFRecettes et dépenses — du 01/12/2026 au 10/12/2026\r\n"));
        QVERIFY(fixture.dialogs.alerts.last().startsWith("Fichier CSV enregistré avec succès"));

        fixture.files.savePath = fixture.dir.filePath("rapport.xlsx");
        view.xlsxButton()->click();
        QFile xlsx(fixture.files.savePath);
        QVERIFY(xlsx.open(QIODevice::ReadOnly));
        // An xlsx workbook is a ZIP archive, and those begin with "PK".
        QVERIFY(xlsx.read(2) == "PK");
        QVERIFY(fixture.dialogs.alerts.last().startsWith("Classeur enregistré avec succès"));

        view.pdfButton()->click();
        QCOMPARE(fixture.pdfs.size(), 1);
        QCOMPARE(fixture.pdfs.at(0).name, "rapport-recettes-depenses-2026-12-01-au-2026-12-10.pdf");
        QCOMPARE(fixture.pdfs.at(0).lines.at(4), "RAPPORT");
        QCOMPARE(fixture.pdfs.at(0).pageFormat, "a4");

        // A cancelled chooser writes nothing and says nothing.
        const qsizetype alerts = fixture.dialogs.alerts.size();
        // The count was taken after the earlier exports, so only an alert raised by this click
        // could change it.
        fixture.files.savePath.clear();
        view.csvButton()->click();
        QCOMPARE(fixture.dialogs.alerts.size(), alerts);
    }

    void aChangeOfTheRecordsComputesAgain() {
        AppFixture fixture(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        ReportsView view(*fixture.services, fixture.host.get());
        view.show();
        QTRY_VERIFY(!view.isComputing());
        // Without records the figure is a formatted zero, not an empty text.
        QCOMPARE(view.figureValues().at(0)->text(), formatMoney(0.0, "MGA"));
        // The change goes to the collections and nothing is asked of the view, which has to notice
        // it and compute again by itself.
        fixture.collections->apply(Change().insert(
            CollectionId::Transactions, transaction("t1", moment(12, 3, 9), "revenue", "Autre", 5000)));
        QTRY_COMPARE(view.figureValues().at(0)->text(), formatMoney(5000.0, "MGA"));
    }
};

// Widgets need a full application object, unlike the tests that only build texts or documents.
QTEST_MAIN(TestReportsView)
#include "tst_reportsview.moc"
