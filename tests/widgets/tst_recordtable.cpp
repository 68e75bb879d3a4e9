#include "widgets/RecordTable.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace orvalia;

class TestRecordTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void narrowWindowKeepsNamesAndAmounts_data();
    void narrowWindowKeepsNamesAndAmounts();
};

void TestRecordTable::narrowWindowKeepsNamesAndAmounts_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1400;
    QTest::newRow("minimum window") << 720;
    QTest::newRow("narrower still") << 560;
}

// Columns: name (stretching), contact, nationality, amount (kept), actions.
void TestRecordTable::narrowWindowKeepsNamesAndAmounts() {
    QFETCH(int, width);
    QStandardItemModel model(3, 5);
    model.setHorizontalHeaderLabels({"Nom complet", "Contact", "Nationalité", "Total", "Actions"});
    RecordTable table(QStringLiteral("Aucun"));
    table.setModel(&model, 50, 0, {0, 220, 150, 130, 190});
    table.setRowActions(4, {{QStringLiteral("Modifier")}});
    table.keepColumnWidth(3);
    table.resize(width, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    const QHeaderView *header = table.view()->horizontalHeader();
    QCOMPARE(header->sectionSize(3), 130);
    QCOMPARE(header->sectionSize(4), 190);
    const int viewport = table.view()->viewport()->width();
    if (width >= 1400) {
        QCOMPARE(header->sectionSize(1), 220);
        QCOMPARE(header->sectionSize(2), 150);
    } else {
        QVERIFY(header->sectionSize(1) < 220);
        // Every other column gives way before the names do.
        QVERIFY2(header->sectionSize(0) >= std::min(220, viewport - 130 - 190 - 2 * 100),
                 qPrintable(QString::number(header->sectionSize(0))));
    }
    QVERIFY(header->length() <= viewport);
    QVERIFY(!table.view()->horizontalScrollBar()->isVisible());
}

QTEST_MAIN(TestRecordTable)
#include "tst_recordtable.moc"
