/*
 * Shows a RecordTable in a real window and checks how it shares out its width and how its row
 * actions are reached without a mouse. Each test fills a standard item model, hands it to the
 * table, then declares the row actions before showing the window. Sizes, focus and key presses are
 * only tried once the window is exposed. The actions are followed from the key press to the signal
 * that reports them, and through the accessibility interface that a screen reader reads.
 */
#include "widgets/RecordTable.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace orvalia::widgets;

class TestRecordTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void narrowWindowKeepsNamesAndAmounts_data();
    void narrowWindowKeepsNamesAndAmounts();
    void rowActionsFromTheKeyboard();
    void rowActionsMenuForScreenReaders();
};

void TestRecordTable::narrowWindowKeepsNamesAndAmounts_data() {
    QTest::addColumn<int>("width");
    // The four given widths add up to 690 (220 + 150 + 130 + 190). At 1400 about 700 pixels remain
    // for the name; at 720 only about 30 would, so the other columns have to shrink.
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
    // One width per column, in order; the 0 belongs to the name column, which takes what the
    // others leave.
    table.setModel(&model, 50, 0, {0, 220, 150, 130, 190});
    table.setRowActions(4, {{QStringLiteral("Modifier")}});
    // Amounts must stay readable in full, so this column is held at 130 while contact and
    // nationality give way.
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
        // The bound below leaves 130 and 190 to the kept columns and 100 to each of the two that
        // shrink. With a viewport of 720 the name must get at least 200; with 560, at least 40.
        // The cap of 220 would count only from 740 up.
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
        // The id is stored in both cells of the row, so it is the same whichever column is read.
        for (int column = 0; column < 2; ++column)
            model.setData(model.index(row, column), QStringLiteral("id-%1").arg(row), RecordIdRole);
    }
    RecordTable table(QStringLiteral("Aucun"));
    table.setModel(&model, 40, 0, {0, 200});
    // An action's position in this list is the number that actionTriggered reports: 0 for
    // Modifier, 1 for Supprimer.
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
    // Starting from row 0, Down moves to row 1, so both runs must carry id-1; an id-0 would mean
    // that the keys ignore the current row. Return runs action 0 and Delete runs action 1.
    QTest::keyClick(table.view(), Qt::Key_Down);
    QTest::keyClick(table.view(), Qt::Key_Return);
    QTest::keyClick(table.view(), Qt::Key_Delete);
    QCOMPARE(runs, (QList<std::pair<QString, int>>{{"id-1", 0}, {"id-1", 1}}));
}

// Shift+F10 lists a row's actions in a menu named after the row; its first entry has the keyboard
// at once, so that a screen reader reads it, and each entry is read by its name.
void TestRecordTable::rowActionsMenuForScreenReaders() {
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 0), QStringLiteral("Riz Luxe"));
    RecordTable table(QStringLiteral("Aucun"));
    table.setModel(&model, 40, 0, {0, 260});
    table.setRowActions(1, {{QStringLiteral("Inventaire")},
                            {QStringLiteral("Appro.")},
                            {QStringLiteral("Suppr."), true, Icon::Trash, true}});
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QVERIFY(!table.view()->accessibleDescription().isEmpty());
    table.view()->setFocus();
    table.view()->setCurrentIndex(model.index(0, 0));

    QStringList names;
    QString menuName;
    QString role;
    QString focused;
    // Queued before the key press, because the results are compared as soon as keyClick returns:
    // the menu has to be examined from the event loop while it is open. The captured strings live
    // in the test function and outlast the callback.
    QTimer::singleShot(0, &table, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // Keeps the event loop turning until an entry is active; reading the focused state earlier
        // could find none.
        QTRY_VERIFY(menu->activeAction());
        QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(menu);
        role = shown->role() == QAccessible::PopupMenu ? "popup menu" : "other";
        menuName = shown->text(QAccessible::Name);
        for (int i = 0; i < shown->childCount(); ++i) {
            names << shown->child(i)->text(QAccessible::Name);
            if (shown->child(i)->state().focused)
                focused = names.constLast();
        }
        // The popup must not stay open, since it would hold the keyboard and keep the test from
        // going on.
        menu->close();
    });
    QTest::keyClick(table.view(), Qt::Key_F10, Qt::ShiftModifier);

    // Compared out here because a failed check inside the callback leaves only the callback. If
    // the menu never opened, role is still empty and this line fails.
    QCOMPARE(role, "popup menu");
    QCOMPARE(menuName, "Actions de la ligne « Riz Luxe »");
    QCOMPARE(names, (QStringList{"Inventaire", "Appro.", "Suppr."}));
    QCOMPARE(focused, "Inventaire");
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestRecordTable)
#include "tst_recordtable.moc"
