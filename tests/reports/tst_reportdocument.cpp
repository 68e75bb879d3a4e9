// A report printed through the document engine: recognised by its marker line, its long table
// carried over pages with its header repeated, every text readable in the PDF.
#include "documents/DocumentEngine.h"
#include "documents/DocumentLines.h"
#include "documents/PdfChecks.h"
#include "domain/Records.h"
#include "domain/reports/ReportExport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace orvalia::domain;
using namespace orvalia::documents;

class TestReportDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void longStockReportIsPaginated() {
        QJsonArray products;
        // Quantities run from 1 to 120 against a threshold of 5, so products 1 to 4 are surely
        // under it and the alert section has rows. Numbers are padded to three digits, as in
        // "Produit 007".
        for (int i = 1; i <= 120; ++i)
            products.append(
                QJsonObject{{"id", QStringLiteral("p%1").arg(i)},
                            {"name", QStringLiteral("Produit %1").arg(i, 3, 10, QLatin1Char('0'))},
                            {"quantity", i},
                            {"saleUnit", "pièce"},
                            {"buyPrice", 1000},
                            {"minThreshold", 5}});
        RecordSet records;
        // The bar in the address is deliberate: the header line checked below must show it as a
        // slash.
        records.setSettings({{"name", "Hôtel Test"}, {"address", "Lot II A | Antananarivo"}, {"nif", "123"}});
        records.set(CollectionId::Inventory, products);
        // A month period is built from a day inside it: 16 December gives 1 to 31 December, the
        // span expected in the printed text.
        const ReportPeriod period = ReportPeriod::containing(ReportPeriod::Kind::Month, QDate(2026, 12, 16));
        const Report report = computeReport(records, ReportKind::Stock, period);
        const QStringList lines = reportDocumentLines(report, records.settings(), "MGA",
                                                      QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
        // The kind is found from the lines themselves, so this fails if the report's lines lose
        // what marks them as a report.
        QCOMPARE(recognizeDocumentKind(lines, "a4"), DocumentKind::Report);
        QCOMPARE(lines.at(1), "Lot II A / Antananarivo");

        const QByteArray pdf = buildDocumentPdf(lines, "a4");
        const orvalia::test::ParsedPdf parsed = orvalia::test::parsePdf(pdf);
        // Checked before the page count, so that an unreadable PDF fails with the parser's own
        // reason.
        QVERIFY2(parsed.problem.isEmpty(), qPrintable(parsed.problem));
        QCOMPARE(parsed.pageCount(), 4);
        bool skipped = false;
        // The texts cover both ends of the document: the name in capitals from the header, the
        // "(suite)" heading that appears only when the table continues on another page, the last
        // product, and the final page number, which must agree with the count of 4 above.
        const QString problem = orvalia::test::checkWithExternalTools(
            pdf,
            {"HÔTEL TEST", "Stock", "Période : décembre 2026", "Période : du 01/12/2026 au 31/12/2026",
             "Chiffres clés", "Stock par produit (suite)", "Produit 120", "Produits sous le seuil d’alerte",
             "Page 4 / 4"},
            &skipped);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

// Only a core application is created, so building the PDF has to work without a graphical one.
QTEST_GUILESS_MAIN(TestReportDocument)
#include "tst_reportdocument.moc"
