#pragma once

#include "Icons.h"

#include <QList>
#include <QStyledItemDelegate>

class QTableView;

namespace orvalia::widgets {

// Roles shared by the front-desk table models and their delegates.
enum FrontDeskRole {
    SecondLineRole = Qt::UserRole + 1, // a smaller line under the main text
    AvatarRole,                        // the letter of a round avatar before the text
    BadgeToneRole,                     // "green", "amber", "violet", "grey", "red": the text drawn as a badge
    RecordIdRole,                      // the `id` of the record shown on the row
};

// Draws a cell as a main line with an optional smaller line under it, an optional round avatar
// before them, or, when the model gives a badge tone, the text as a coloured badge.
class RichTextDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

// Draws the cell's text followed by small buttons, and reports clicks on them.
class RowActionsDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    struct Action {
        QString label; // written on the button, or its tooltip when it has an icon
        bool hasIcon = false;
        Icon icon = Icon::Pencil;
        bool danger = false;
    };

    RowActionsDelegate(QList<Action> actions, QObject *parent = nullptr);

    const QList<Action> &actions() const { return m_actions; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Where the button of an action stands inside a cell.
    QRect buttonRect(const QRect &cell, int action) const;
    // Runs an action of a row as a click on its button does (from the keyboard, a menu).
    void trigger(const QModelIndex &index, int action) { Q_EMIT triggered(index, action); }

Q_SIGNALS:
    void triggered(const QModelIndex &index, int action);

private:
    int buttonWidth(int action) const;

    QList<Action> m_actions;
    QFont m_font;
};

// An actions column whose buttons differ from row to row: each row is drawn and handled by the
// RowActionsDelegate that actionsFor chooses for it.
class ChosenRowActionsDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The buttons of the row of `index`, in the order they are drawn.
    virtual RowActionsDelegate *actionsFor(const QModelIndex &index) const = 0;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

// The front desk's record lists: no selection or grid, rows of a fixed height, left-aligned
// headings, fixed column widths but for one column that takes the remaining width.
void setUpRecordTable(QTableView *table, int rowHeight, int stretchColumn);

} // namespace orvalia::widgets
