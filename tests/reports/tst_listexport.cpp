/*
 * Checks two texts built from the same filter: the heading above an exported list and the file
 * name offered for it. Qt Test runs the test once per row of the data function, which it finds by
 * the "_data" suffix; each row holds a search, two dates and the two expected strings. A null date
 * stands for an open side. The search reaches the title only, so the file name depends on the
 * dates alone.
 */
#include "exports/ListExport.h"

#include <QTest>

using namespace orvalia::domain;
using namespace orvalia::exports;

// The title written above an exported list and the name offered for its file, from its filter.
class TestListExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titleAndFileName_data() {
        // Each row must supply its values in this column order, and QFETCH finds a column by its
        // exact name and type.
        QTest::addColumn<QString>("search");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("nothing filtered") << "" << QDate() << QDate() << "Grand livre — toutes les dates"
                                          << "grand-livre.csv";
        // The spaces around the search are trimmed before it is quoted.
        QTest::newRow("a month and a search")
            << "  café " << QDate(2026, 12, 1) << QDate(2026, 12, 31)
            << "Grand livre — du 01/12/2026 au 31/12/2026 — recherche « café »"
            << "grand-livre-2026-12-01-au-2026-12-31.csv";
        // Equal ends shorten the title to "le", yet the file name still repeats the date on both
        // sides.
        QTest::newRow("one day") << "" << QDate(2026, 12, 16) << QDate(2026, 12, 16)
                                 << "Grand livre — le 16/12/2026"
                                 << "grand-livre-2026-12-16-au-2026-12-16.csv";
        QTest::newRow("open end") << "" << QDate(2026, 1, 1) << QDate()
                                  << "Grand livre — à partir du 01/01/2026"
                                  << "grand-livre-2026-01-01.csv";
        // The extra "au" keeps an open start apart from an open end, which would otherwise give
        // the same form of name.
        QTest::newRow("open start") << "" << QDate() << QDate(2026, 1, 31)
                                    << "Grand livre — jusqu’au 31/01/2026"
                                    << "grand-livre-au-2026-01-31.csv";
        // With a search present, "toutes les dates" is dropped although both dates are null.
        QTest::newRow("a search alone")
            << "Rakoto" << QDate() << QDate() << "Grand livre — recherche « Rakoto »"
            << "grand-livre.csv";
    }
    void titleAndFileName() {
        QFETCH(QString, search);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        const ListFilter filter{search, Period{from, to}};
        QCOMPARE(listTitle(QStringLiteral("Grand livre"), filterParts(filter)), title);
        QCOMPARE(listFileName(QStringLiteral("grand-livre"), filter.period, ListFormat::Csv), fileName);
    }
};

QTEST_GUILESS_MAIN(TestListExport)
#include "tst_listexport.moc"
