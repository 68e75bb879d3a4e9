#pragma once

#include "widgets/TableDelegates.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace orvalia::test {

// A whole row as one text: each cell's text, with its second line after " / " when it has one.
inline QString rowText(const QAbstractItemModel &model, int row) {
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column) {
        const QModelIndex index = model.index(row, column);
        QString cell = index.data(Qt::DisplayRole).toString();
        const QString second = index.data(widgets::SecondLineRole).toString();
        if (!second.isEmpty())
            cell += " / " + second;
        cells << cell;
    }
    return cells.join(" | ");
}

// The texts of a choice list, in order.
inline QStringList comboTexts(const QComboBox *combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Whether a cell's text is read in full in the `room` its column leaves it: on one line, or on
// two, broken at a space, when its delegate may wrap it.
inline bool readsInFull(const QString &text, const QFontMetrics &metrics, int room, bool mayWrap) {
    if (metrics.horizontalAdvance(text) <= room)
        return true;
    for (qsizetype at = text.indexOf(u' '); mayWrap && at > 0; at = text.indexOf(u' ', at + 1)) {
        if (metrics.horizontalAdvance(text.left(at)) <= room &&
            metrics.horizontalAdvance(text.mid(at + 1)) <= room)
            return true;
    }
    return false;
}

// Chooses an entry by its text, as the user would (the activated signal included).
inline void choose(QComboBox *combo, const QString &text) {
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

// Clicks the n-th button that a row-actions delegate draws in a cell, as the user would.
inline void clickRowAction(QTableView *table, widgets::RowActionsDelegate *delegate, int row, int column,
                           int action) {
    const QRect cell = table->visualRect(table->model()->index(row, column));
    QVERIFY(cell.isValid());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, delegate->buttonRect(cell, action).center());
    QCoreApplication::processEvents();
}

// Presses a key on a widget; when it opens a menu, the entry named `entry` is chosen (none when
// empty). Returns the entries the menu offered, nothing when no menu opened.
inline QStringList pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {},
                            const QString &entry = {}) {
    QStringList offered;
    QTimer::singleShot(0, widget, [&offered, entry] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            offered << action->text();
            if (action->text() == entry)
                chosen = action;
        }
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    QTest::keyClick(widget, key, modifiers);
    QCoreApplication::processEvents();
    return offered;
}

// Watches a model for the whole test: every signal and every answer is checked against the
// model contract, and a breach fails the test.
inline QAbstractItemModelTester *attachModelTester(QAbstractItemModel *model) {
    return new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

} // namespace orvalia::test
