#pragma once

#include "TableDelegates.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QAbstractItemModel;
class QIdentityProxyModel;
class QLabel;
class QTableView;

namespace orvalia::widgets {

// A list of records as a table: a count line above, the table itself (a view over a model, so a
// list of years of records costs no more than a screenful), a placeholder over the empty table,
// buttons in a row's actions column and badges drawn by the rich text delegate. Rows carry their
// record's id in RecordIdRole. The keyboard reaches the row actions too: the arrows choose a row,
// Enter runs its first action, Delete its deleting one, the menu key (or Shift+F10) lists them
// all; screen readers read the actions column as the names of its buttons.
class RecordTable : public QWidget {
    Q_OBJECT

public:
    explicit RecordTable(const QString &emptyText, QWidget *parent = nullptr);

    // Shows the model with rows of a fixed height; `stretchColumn` takes the width left over by the
    // others, whose widths are given in order (0 leaves a column's default). In a narrow window the
    // other columns give up width (down to what their heading needs, the actions column none) so
    // that the stretching column, which carries the names, keeps at least its minimum width.
    void setModel(QAbstractItemModel *model, int rowHeight, int stretchColumn,
                  const QList<int> &columnWidths);
    // The buttons of the actions column; a click reports the row's record id and the action's index.
    RowActionsDelegate *setRowActions(int column, QList<RowActionsDelegate::Action> actions);
    // Buttons that differ from row to row, chosen by the caller's delegate; like the buttons of
    // setRowActions, the column keeps its width in a narrow window, and the keyboard and screen
    // readers reach the buttons of each row (a click reports through the caller's delegate).
    void setActionsDelegate(int column, ChosenRowActionsDelegate *delegate);
    // The line above the table ("12 clients enregistrés"); hidden when empty.
    void setCountText(const QString &text);

    QTableView *view() const { return m_view; }
    QLabel *countLabel() const { return m_count; }
    RowActionsDelegate *rowActions() const { return m_actions; }

    // The width the stretching column keeps in a narrow window (220 by default; more when it
    // also holds buttons).
    void setMinimumStretchWidth(int width);
    // A column that keeps its width in a narrow window (amounts are never cut).
    void keepColumnWidth(int column);
    // A column of lesser use that goes when the table is narrower than `width`, so that the
    // names, dates and statuses keep their room.
    void hideColumnBelow(int column, int width);

Q_SIGNALS:
    void actionTriggered(const QString &recordId, int action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void showActionsMenu();

private:
    void updatePlaceholder();
    void fitColumns();
    void describeRowActions();
    bool runKeyboardAction(int key);
    // The buttons of a row, or null when the table has none.
    RowActionsDelegate *actionsOf(const QModelIndex &index) const;

    QLabel *m_count;
    QTableView *m_view;
    QIdentityProxyModel *m_shown;
    QLabel *m_placeholder;
    RowActionsDelegate *m_actions = nullptr;
    ChosenRowActionsDelegate *m_chosenActions = nullptr;
    int m_actionsColumn = -1;
    int m_stretchColumn = -1;
    int m_minimumStretchWidth = 220;
    QList<int> m_keptColumns;
    QHash<int, int> m_hiddenBelow;
    QList<int> m_widths;
};

} // namespace orvalia::widgets
