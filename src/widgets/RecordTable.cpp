/*
 * Wraps a table view around the caller's model and adds row actions, a count line, a placeholder
 * and column widths that follow the window. The view reads the model through the proxy m_shown,
 * which supplies the spoken text of the actions column. Keys and menu entries find the row's
 * delegate with actionsOf and call its trigger, as a click on the button would. fitColumns works
 * from the requested widths in m_widths after each width setting and viewport resize; it does
 * nothing before setModel, which runs it itself, so the width settings may come first.
 */
#include "RecordTable.h"

#include <QEvent>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace orvalia::widgets {

namespace {

// The model as the table shows it: the records' own model, with the names of the row's buttons
// as what a screen reader reads in the actions column.
class ShownRecords : public QIdentityProxyModel {
public:
    using ActionsOf = std::function<RowActionsDelegate *(const QModelIndex &)>;
    using QIdentityProxyModel::QIdentityProxyModel;

    void setActions(int column, ActionsOf actionsOf) {
        m_column = column;
        m_actionsOf = std::move(actionsOf);
    }

    // Only the accessible text of the actions column is changed. A cell showing "A" with buttons
    // "B" and "C" reads "A — B, C"; a cell without text reads as the button names alone.
    QVariant data(const QModelIndex &index, int role) const override {
        if (role == Qt::AccessibleTextRole && index.column() == m_column && m_actionsOf) {
            const QString text = QIdentityProxyModel::data(index, Qt::DisplayRole).toString();
            QStringList labels;
            if (const RowActionsDelegate *actions = m_actionsOf(index)) {
                for (const RowActionsDelegate::Action &action : actions->actions())
                    labels << action.label;
            }
            const QString buttons = labels.join(QStringLiteral(", "));
            return text.isEmpty() ? buttons : text + QStringLiteral(" — ") + buttons;
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    int m_column = -1;
    // Empty until setActions is called; until then every role passes straight through to the
    // source model.
    ActionsOf m_actionsOf;
};

} // namespace

// Members are initialised in the order of their declaration, so m_view already exists when the
// placeholder is created inside its viewport.
RecordTable::RecordTable(const QString &emptyText, QWidget *parent)
    : QWidget(parent)
    , m_count(new QLabel)
    , m_view(new QTableView)
    , m_shown(new ShownRecords(this))
    , m_placeholder(new QLabel(emptyText, m_view->viewport())) {
    m_count->setObjectName(QStringLiteral("resultCount"));
    m_count->hide();
    m_placeholder->setObjectName(QStringLiteral("tablePlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_view->setItemDelegate(new RichTextDelegate(m_view));
    // Both objects are watched because they receive different events: resizes are read from the
    // viewport, key presses from the view.
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &RecordTable::showActionsMenu);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_count);
    layout->addWidget(m_view, 1);
}

void RecordTable::setModel(QAbstractItemModel *model, int rowHeight, int stretchColumn,
                           const QList<int> &columnWidths) {
    m_shown->setSourceModel(model);
    m_view->setModel(m_shown);
    setUpRecordTable(m_view, rowHeight, stretchColumn);
    // Rows are chosen with the keyboard so that their actions can be run without a mouse.
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab moves on to the next widget instead of walking through the cells, so the table does not
    // trap the keyboard.
    m_view->setTabKeyNavigation(false);
    m_stretchColumn = stretchColumn;
    m_widths = columnWidths;
    // A width of 0 or less is replaced by the section's current size, read before fitColumns
    // resizes anything. From then on m_widths holds real widths to add up and to return to when
    // the window grows.
    for (int column = 0; column < m_widths.size(); ++column) {
        if (column != stretchColumn && m_widths.at(column) <= 0)
            m_widths[column] = m_view->horizontalHeader()->sectionSize(column);
    }
    fitColumns();
    connect(model, &QAbstractItemModel::modelReset, this, &RecordTable::updatePlaceholder);
    connect(model, &QAbstractItemModel::rowsInserted, this, &RecordTable::updatePlaceholder);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RecordTable::updatePlaceholder);
    connect(model, &QAbstractItemModel::layoutChanged, this, &RecordTable::updatePlaceholder);
    updatePlaceholder();
}

RowActionsDelegate *RecordTable::setRowActions(int column, QList<RowActionsDelegate::Action> actions) {
    m_actions = new RowActionsDelegate(std::move(actions), this);
    m_view->setItemDelegateForColumn(column, m_actions);
    m_actionsColumn = column;
    // The delegate is looked up at each request rather than stored in the proxy, so the spoken
    // names come from the same place as the keyboard actions.
    static_cast<ShownRecords *>(m_shown)->setActions(
        column, [this](const QModelIndex &index) { return actionsOf(index); });
    describeRowActions();
    fitColumns();
    // Listeners get the record's id instead of a row number, which could point to another record
    // once the model changes.
    connect(m_actions, &RowActionsDelegate::triggered, this, [this](const QModelIndex &index, int action) {
        Q_EMIT actionTriggered(index.data(RecordIdRole).toString(), action);
    });
    return m_actions;
}

void RecordTable::setActionsDelegate(int column, ChosenRowActionsDelegate *delegate) {
    m_chosenActions = delegate;
    m_view->setItemDelegateForColumn(column, delegate);
    m_actionsColumn = column;
    static_cast<ShownRecords *>(m_shown)->setActions(
        column, [this](const QModelIndex &index) { return actionsOf(index); });
    describeRowActions();
    fitColumns();
}

void RecordTable::describeRowActions() {
    // Said by screen readers when the table takes the keyboard: how to reach each row's buttons.
    m_view->setAccessibleDescription(
        QStringLiteral("Flèches haut et bas : choisir une ligne. Entrée : première action de la ligne. "
                       "Suppr : supprimer. Maj+F10 ou touche Menu : toutes les actions de la ligne."));
}

// Accepts any cell of the row and moves to the actions column before asking the caller's delegate.
// That delegate takes precedence if both kinds of actions were set.
RowActionsDelegate *RecordTable::actionsOf(const QModelIndex &index) const {
    if (m_chosenActions)
        return m_chosenActions->actionsFor(index.siblingAtColumn(m_actionsColumn));
    return m_actions;
}

void RecordTable::setCountText(const QString &text) {
    m_count->setText(text);
    m_count->setVisible(!text.isEmpty());
}

bool RecordTable::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only Shift alone counts: F10 with a further modifier is left to the view. Keys that run
        // nothing, such as the arrows, also go on to the view, which moves the current row.
        const bool menuKey = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
        if (runKeyboardAction(menuKey ? int(Qt::Key_Menu) : key->key()))
            return true;
    }
    if (watched == m_view->viewport() && event->type() == QEvent::Resize) {
        updatePlaceholder();
        fitColumns();
    }
    return QWidget::eventFilter(watched, event);
}

void RecordTable::updatePlaceholder() {
    const bool empty = !m_view->model() || m_view->model()->rowCount() == 0;
    m_placeholder->setVisible(empty);
    // The label is at least 400 wide whatever the viewport: 300 gives 400, 900 gives 900.
    m_placeholder->setGeometry(0, 0, std::max(400, m_view->viewport()->width()), 80);
}

// Returns true when the key was used, which makes eventFilter keep it from the view. Without a
// current row or a delegate for it, the view gets every key.
bool RecordTable::runKeyboardAction(int key) {
    const QModelIndex current = m_view->currentIndex();
    RowActionsDelegate *rowActions = current.isValid() ? actionsOf(current) : nullptr;
    if (!rowActions)
        return false;
    const QList<RowActionsDelegate::Action> &actions = rowActions->actions();
    int chosen = -1;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        chosen = actions.isEmpty() ? -1 : 0;
    } else if (key == Qt::Key_Delete) {
        // The loop does not stop at the first match, so the last action marked as danger wins:
        // with marks at 1 and 3, Delete runs 3. With none marked, chosen stays -1 and the key goes
        // on to the view.
        for (int i = 0; i < actions.size(); ++i) {
            if (actions.at(i).danger)
                chosen = i;
        }
    } else if (key == Qt::Key_Menu) {
        showActionsMenu();
        return true;
    }
    if (chosen < 0)
        return false;
    // As a click on the button: the row's cell in the actions column.
    rowActions->trigger(current.siblingAtColumn(m_actionsColumn), chosen);
    return true;
}

// Serves both the context menu signal and the menu key. It acts on the current row and ignores the
// position the signal carries.
void RecordTable::showActionsMenu() {
    const QModelIndex current = m_view->currentIndex();
    RowActionsDelegate *rowActions = current.isValid() ? actionsOf(current) : nullptr;
    if (!rowActions)
        return;
    // The model may change while the menu is open: the row is followed until an entry is chosen.
    const QPersistentModelIndex cell(current.siblingAtColumn(m_actionsColumn));
    // The delegate can also be destroyed while exec runs its event loop, so the entries hold a
    // guarded pointer and do nothing once it is null.
    const QPointer<RowActionsDelegate> target(rowActions);
    QMenu menu(this);
    // Named for screen readers after the row it acts on; the first entry is chosen at once so that
    // a screen reader reads it, and the arrows go on from there.
    const QString rowName =
        current.siblingAtColumn(m_stretchColumn >= 0 ? m_stretchColumn : 0).data().toString();
    menu.setTitle(QStringLiteral("Actions de la ligne"));
    menu.setAccessibleName(rowName.isEmpty() ? QStringLiteral("Actions de la ligne")
                                             : QStringLiteral("Actions de la ligne « %1 »").arg(rowName));
    const QList<RowActionsDelegate::Action> &actions = rowActions->actions();
    for (int i = 0; i < actions.size(); ++i) {
        // "&" in a label is shown as itself, not as a shortcut mark.
        QAction *entry = menu.addAction(QString(actions.at(i).label).replace(u'&', QStringLiteral("&&")));
        if (actions.at(i).hasIcon)
            entry->setIcon(appIcon(actions.at(i).icon));
        connect(entry, &QAction::triggered, this, [cell, target, i] {
            if (cell.isValid() && target)
                target->trigger(cell, i);
        });
    }
    if (!menu.actions().isEmpty()) {
        // Queued so that it runs inside exec's event loop, once the menu is open. The menu is also
        // the context object, so the call is dropped if the menu is gone by then.
        QMetaObject::invokeMethod(
            &menu, [&menu] { menu.setActiveAction(menu.actions().constFirst()); }, Qt::QueuedConnection);
    }
    // The menu opens at the centre of the current cell, or at the viewport's top left corner when
    // that cell has no visible rectangle.
    const QRect shown = m_view->visualRect(current);
    menu.exec(m_view->viewport()->mapToGlobal(shown.isValid() ? shown.center() : QPoint()));
}

void RecordTable::setMinimumStretchWidth(int width) {
    m_minimumStretchWidth = width;
    fitColumns();
}

void RecordTable::keepColumnWidth(int column) {
    m_keptColumns.append(column);
    fitColumns();
}

void RecordTable::hideColumnBelow(int column, int width) {
    // A second call for the same column replaces its earlier limit.
    m_hiddenBelow.insert(column, width);
    fitColumns();
}

// Shares a lack of room among the columns that may shrink. Take a viewport of 700, two ordinary
// columns of 200, an actions column of 150 and a stretch minimum of 220: wanted is 550, shortfall
// 550 + 220 - 700 = 70 and yielding 400, so kept is 1 - 70 / 400 = 0.825. Each ordinary column
// becomes 165, which leaves 220 for the stretching one.
void RecordTable::fitColumns() {
    if (!m_view->model())
        return;
    QHeaderView *header = m_view->horizontalHeader();
    const int available = m_view->viewport()->width();
    // The limit itself still shows the column: with a limit of 600 it is hidden at 599 and shown
    // at 600. A hidden column counts in neither sum.
    const auto hidden = [&](int column) {
        const auto found = m_hiddenBelow.constFind(column);
        return found != m_hiddenBelow.cend() && available < *found;
    };
    int wanted = 0;
    int yielding = 0;
    for (int column = 0; column < m_widths.size(); ++column) {
        if (column == m_stretchColumn || hidden(column))
            continue;
        wanted += m_widths.at(column);
        if (column != m_actionsColumn && !m_keptColumns.contains(column))
            yielding += m_widths.at(column);
    }
    // Zero or negative when everything fits; the columns then get their full requested widths.
    const int shortfall = wanted + m_minimumStretchWidth - available;
    // Testing yielding first avoids a division by zero when no column may shrink. A shortfall
    // larger than yielding would give a negative share, so it stops at 0 and the headings alone
    // set the widths.
    const double kept =
        shortfall > 0 && yielding > 0 ? std::max(0.0, 1.0 - double(shortfall) / yielding) : 1.0;
    for (int column = 0; column < m_widths.size(); ++column) {
        if (column == m_stretchColumn)
            continue;
        // Only the columns hidden below a width are shown or hidden here; the caller may hide
        // others itself.
        if (m_hiddenBelow.contains(column) && header->isSectionHidden(column) != hidden(column))
            header->setSectionHidden(column, hidden(column));
        if (hidden(column))
            continue;
        int width = m_widths.at(column);
        if (column != m_actionsColumn && !m_keptColumns.contains(column) && kept < 1.0) {
            const QString title = m_view->model()->headerData(column, Qt::Horizontal).toString();
            const int heading = header->fontMetrics().horizontalAdvance(title) + 28;
            // The heading is a floor, but never above the requested width. At 0.825 a column of
            // 200 whose heading needs 180 gets 180, not 165, and the stretching column bears the
            // difference; a column of 100 with that heading stays at 100.
            width = std::max(std::min(width, heading), static_cast<int>(width * kept));
        }
        // Sections already at the right width are left alone, which spares a needless relayout
        // during a window resize.
        if (header->sectionSize(column) != width)
            header->resizeSection(column, width);
    }
}

} // namespace orvalia::widgets
