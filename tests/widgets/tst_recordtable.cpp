#include "widgets/RecordTable.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace orvalia::widgets;

class TestRecordTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void narrowWindowKeepsNamesAndAmounts_data();
    void narrowWindowKeepsNamesAndAmounts();
    void rowActionsFromTheKeyboard();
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

void TestRecordTable::rowActionsFromTheKeyboard() {
    QStandardItemModel model(2, 2);
    for (int row = 0; row < 2; ++row) {
        model.setData(model.index(row, 0), QStringLiteral("Client %1").arg(row));
        for (int column = 0; column < 2; ++column)
            model.setData(model.index(row, column), QStringLiteral("id-%1").arg(row), RecordIdRole);
    }
    RecordTable table(QStringLiteral("Aucun"));
    table.setModel(&model, 40, 0, {0, 200});
    table.setRowActions(
        1, {{QStringLiteral("Modifier")}, {QStringLiteral("Supprimer"), true, Icon::Trash, true}});
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    // What a screen reader reads in the actions column.
    QCOMPARE(table.view()->model()->index(0, 1).data(Qt::AccessibleTextRole).toString(),
             "Modifier, Supprimer");

    QList<std::pair<QString, int>> runs;
    connect(&table, &RecordTable::actionTriggered, this, [&runs](const QString &id, int action) {
        runs.append({id, action});
    });
    table.view()->setFocus();
    table.view()->setCurrentIndex(table.view()->model()->index(0, 0));
    QTest::keyClick(table.view(), Qt::Key_Down);
    QTest::keyClick(table.view(), Qt::Key_Return);
    QTest::keyClick(table.view(), Qt::Key_Delete);
    QCOMPARE(runs, (QList<std::pair<QString, int>>{{"id-1", 0}, {"id-1", 1}}));
}

QTEST_MAIN(TestRecordTable)
#include "tst_recordtable.moc"
