/*
 * Lays out the restaurant page as three tabs (tables, menu and orders) with one header button
 * whose label and effect follow the tab shown. showTab is the single way to change tabs: it
 * records the tab, turns the page, relabels the button and has the header arranged again for the
 * width. Tables and menu items are edited and deleted by id, through an editor or a confirmation,
 * and come back on screen when the collections announce a change. The orders panel comes from a
 * factory given by the caller and is built on first use.
 */
#include "RestaurantView.h"

#include "MenuDialogs.h"
#include "MenuModel.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/restaurant/Menu.h"
#include "widgets/AppServices.h"
#include "widgets/Button.h"
#include "widgets/Card.h"
#include "widgets/CardGrid.h"
#include "widgets/DialogService.h"
#include "widgets/Icons.h"
#include "widgets/RecordTable.h"
#include "widgets/Style.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace orvalia::widgets;
using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::restaurant {

namespace {

// The button shows only an icon, so its name is carried by the tooltip and the accessible name. It
// has no parent yet and gets one from the layout that receives it.
QToolButton *cardAction(Icon icon, const QString &name, bool danger) {
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("cardAction"));
    button->setProperty("danger", danger);
    button->setIcon(appIcon(icon, danger ? palette::red : palette::slate600));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The object name is given as a plain Latin-1 literal. Word wrap lets a long name or note grow
// downwards instead of widening the card.
QLabel *cardLabel(const QString &text, const char *name) {
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1StringView(name));
    label->setWordWrap(true);
    return label;
}

} // namespace

// The doubled "&&" in the menu tab's text shows a single ampersand, as one alone would mark a
// keyboard shortcut. The body has an order to keep: showTab at the end uses the pages, the header
// layout and the orders factory, which all have to be set by then.
RestaurantView::RestaurantView(AppServices &services, const OrdersPanelFactory &ordersPanel, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_editors(this, services)
    , m_tablesTab(new QPushButton(QStringLiteral("Création Table")))
    , m_menuTab(new QPushButton(QStringLiteral("Menu du jour && Prix")))
    , m_ordersTab(new QPushButton(QStringLiteral("Commandes")))
    , m_action(new Button(QStringLiteral("Créer une Table"), Button::Kind::Primary))
    , m_pages(new QStackedWidget)
    , m_tables(new CardGrid(
          260, QStringLiteral("Créez d'abord les tables du restaurant pour prendre une commande à table.")))
    , m_menu(new RecordTable(QStringLiteral("Aucun menu enregistré.")))
    , m_menuModel(new MenuTableModel(this)) {
    // The tables named for screen readers, which announce them when they take the focus.
    m_menu->view()->setAccessibleName(QStringLiteral("Menu"));
    setObjectName(QStringLiteral("restaurantView"));

    // Tabs and the header's action.
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("tabStrip"));
    // A plain widget needs this attribute to have the background from the style sheet painted.
    strip->setAttribute(Qt::WA_StyledBackground);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 4, 4, 4);
    stripLayout->setSpacing(4);
    // A button group is exclusive by default: checking one tab unchecks the others, and a click on
    // the current tab cannot uncheck it. This is why showTab only ever checks.
    auto *tabs = new QButtonGroup(this);
    for (QPushButton *tab : {m_tablesTab, m_menuTab, m_ordersTab}) {
        tab->setCheckable(true);
        tab->setCursor(Qt::PointingHandCursor);
        tabs->addButton(tab);
        stripLayout->addWidget(tab);
    }
    m_tablesTab->setIcon(appIcon(Icon::Restaurant, palette::violet));
    m_menuTab->setIcon(appIcon(Icon::Menu, palette::violet));
    m_ordersTab->setIcon(appIcon(Icon::File, palette::violet));
    m_action->setIcon(appIcon(Icon::Plus, palette::white));
    // In a narrow window the action goes under the tabs rather than past the window's edge.
    m_strip = strip;
    m_top = new QBoxLayout(QBoxLayout::LeftToRight);
    m_top->setSpacing(12);
    m_top->addWidget(strip, 0, Qt::AlignLeft);
    m_top->addWidget(m_action, 0, Qt::AlignRight);

    // Tables: a few cards.
    auto *tablesCard = new Card(QStringLiteral("Tables existantes dans le restaurant"));
    tablesCard->body()->addWidget(m_tables);
    tablesCard->body()->addStretch(1);
    auto *tablesScroll = new QScrollArea;
    // The card follows the width of the scroll area, so the table cards scroll downwards only and
    // the horizontal bar can be turned off.
    tablesScroll->setWidgetResizable(true);
    tablesScroll->setFrameShape(QFrame::NoFrame);
    tablesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tablesScroll->setWidget(tablesCard);

    // Menu: every day's items, newest first.
    m_menu->setModel(m_menuModel, 58, MenuTableModel::DetailsColumn, {300, 0, 150, 110});
    // The place in this list is the action number received by the actionTriggered handler below: 0
    // edits and 1 deletes. Reordering the entries without changing the handler would swap the two.
    m_menu->setRowActions(MenuTableModel::ActionsColumn,
                          {{QStringLiteral("Modifier le menu"), true, Icon::Pencil, false},
                           {QStringLiteral("Supprimer le menu"), true, Icon::Trash, true}});
    auto *menuCard = new Card(QStringLiteral("Menu du jour, détails et prix"));
    menuCard->body()->addWidget(m_menu, 1);

    // Orders: a page that takes its panel when the tab is first shown.
    m_ordersFactory = ordersPanel;
    m_ordersPage = new QWidget;
    auto *ordersLayout = new QVBoxLayout(m_ordersPage);
    ordersLayout->setContentsMargins(0, 0, 0, 0);

    // The order of these pages is fixed by showTab, which selects them by number: 0 for tables, 1
    // for the menu and 2 for orders.
    m_pages->addWidget(tablesScroll);
    m_pages->addWidget(menuCard);
    m_pages->addWidget(m_ordersPage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addLayout(m_top);
    layout->addWidget(m_pages, 1);

    // Connected to clicked and not to toggled, so the setChecked calls in showTab do not call
    // showTab again.
    connect(m_tablesTab, &QPushButton::clicked, this, [this] { showTab(Tab::Tables); });
    connect(m_menuTab, &QPushButton::clicked, this, [this] { showTab(Tab::Menu); });
    connect(m_ordersTab, &QPushButton::clicked, this, [this] { showTab(Tab::Orders); });
    connect(m_action, &QPushButton::clicked, this, &RestaurantView::headerActionClicked);
    connect(m_menu, &RecordTable::actionTriggered, this, [this](const QString &id, int action) {
        if (action == 0)
            openMenuItem(id);
        else
            deleteMenuItemAsked(id);
    });
    connect(&services.collections, &Collections::changed, this, &RestaurantView::refresh);

    // The change signal covers later changes only, so both lists are filled here first. showTab
    // then gives the header button its first label and arranges the header.
    m_menuModel->setMenu(services.collections);
    refreshTables();
    showTab(Tab::Tables);
}

// Asking for the panel builds it, even if the orders tab has not been shown yet.
QWidget *RestaurantView::ordersPanel() {
    buildOrdersPanel();
    return m_orders.widget;
}

void RestaurantView::buildOrdersPanel() {
    // The flag is raised before the factory runs, so a second call, even one made while the panel
    // is being built, returns at once and cannot build another.
    if (std::exchange(m_ordersBuilt, true))
        return;
    // The panel given, or a placeholder.
    m_orders = m_ordersFactory ? m_ordersFactory(m_services) : OrdersPanel{};
    // Covers both a missing factory and one that returns no widget. Without a factory newOrder
    // stays unset too, and showTab then hides the header button on this tab.
    if (!m_orders.widget) {
        auto *placeholder = new Card(QStringLiteral("Commandes"));
        auto *note = new QLabel(QStringLiteral("Les commandes du restaurant s’afficheront ici."));
        note->setObjectName(QStringLiteral("emptyNote"));
        placeholder->body()->addWidget(note);
        placeholder->body()->addStretch(1);
        m_orders.widget = placeholder;
    }
    // The layout makes the page the parent of the panel, which is then freed with it.
    m_ordersPage->layout()->addWidget(m_orders.widget);
}

MenuItemDialog *RestaurantView::menuItemDialog() const {
    return m_editors.content<MenuItemDialog>();
}

TableDialog *RestaurantView::tableDialog() const {
    return m_editors.content<TableDialog>();
}

void RestaurantView::showTab(Tab tab) {
    // Kept for headerActionClicked, which has nothing else to tell it what the shared button
    // means.
    m_tab = tab;
    switch (tab) {
    case Tab::Tables:
        m_tablesTab->setChecked(true);
        m_action->setLabel(QStringLiteral("Créer une Table"));
        m_pages->setCurrentIndex(0);
        break;
    case Tab::Menu:
        m_menuTab->setChecked(true);
        m_action->setLabel(QStringLiteral("Nouveau Menu"));
        m_pages->setCurrentIndex(1);
        break;
    case Tab::Orders:
        // The panel is built before the button's visibility is decided, because newOrder is only
        // known once the factory has answered.
        buildOrdersPanel();
        m_ordersTab->setChecked(true);
        m_action->setLabel(QStringLiteral("Nouvelle Commande"));
        m_pages->setCurrentIndex(2);
        break;
    }
    // The button is hidden in one case: the orders tab with a panel that offers no newOrder.
    m_action->setVisible(tab != Tab::Orders || m_orders.newOrder);
    // The new label or visibility changes the room the button needs, so the header is measured
    // again even though the view kept its size.
    arrangeTop();
}

void RestaurantView::arrangeTop() {
    const int tabs = m_strip->sizeHint().width();
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false while
    // the view is not on screen yet, and the button would be left out of the first measure.
    const int action = m_action->isHidden() ? 0 : m_action->sizeHint().width();
    // The least the view needs: the shell's scroll area then gives it no more than the window has.
    const int narrowest = std::max(tabs, action);
    // Both setters can start another layout pass, and this function runs on every resize, so each
    // is called only when its value really changes.
    if (minimumWidth() != narrowest)
        setMinimumWidth(narrowest);
    // With tabs of 400, a button of 150 and a spacing of 12, the row needs 562: at 562 they stand
    // side by side, at 561 the button goes below. The minimum width is then 400, the wider of the
    // two and not their sum, so that the view can shrink enough to stack them.
    const QBoxLayout::Direction direction =
        width() < tabs + m_top->spacing() + action ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (m_top->direction() != direction)
        m_top->setDirection(direction);
}

// The view already has its new size when this is called, so width() can be trusted in arrangeTop.
void RestaurantView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrangeTop();
}

void RestaurantView::headerActionClicked() {
    switch (m_tab) {
    case Tab::Tables:
        openNewTable();
        break;
    case Tab::Menu:
        openNewMenuItem();
        break;
    case Tab::Orders:
        // Tested again although showTab hides the button when there is no newOrder, since calling
        // an unset function would fail.
        if (m_orders.newOrder)
            m_orders.newOrder();
        break;
    }
}

// Only these collections change what the view itself shows. Changes to orders are left alone here:
// OrdersTab listens to the collections for itself.
void RestaurantView::refresh(CollectionId id) {
    switch (id) {
    case CollectionId::Menu:
    case CollectionId::Settings:
        m_menuModel->setMenu(m_services.collections);
        break;
    case CollectionId::Tables:
        refreshTables();
        break;
    default:
        break;
    }
}

// Builds all the cards anew from the stored tables, in the order of the list. An empty list is
// passed on as well, which leaves the grid to show its invitation to create a table.
void RestaurantView::refreshTables() {
    QList<QWidget *> cards;
    for (const QJsonValue &value : m_services.collections.list(CollectionId::Tables)) {
        const RestaurantTable table = RestaurantTable::fromJson(value.toObject());
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("tableCard"));
        card->setAttribute(Qt::WA_StyledBackground);
        auto *edit = cardAction(Icon::Pencil, QStringLiteral("Modifier la table"), false);
        auto *remove = cardAction(Icon::Trash, QStringLiteral("Supprimer la table"), true);
        auto *head = new QHBoxLayout;
        head->setSpacing(6);
        head->addWidget(cardLabel(table.name, "tableName"), 1);
        head->addWidget(edit);
        head->addWidget(remove);
        auto *layout = new QVBoxLayout(card);
        layout->setContentsMargins(16, 14, 16, 14);
        layout->setSpacing(6);
        layout->addLayout(head);
        // The capacity is optional and is read only when it is set: 4 gives "Capacité : 4
        // personne(s)".
        layout->addWidget(cardLabel(
            QStringLiteral("Capacité : %1 personne(s)")
                .arg(table.capacity ? QString::number(*table.capacity) : QStringLiteral("non précisée")),
            "tableLine"));
        if (!table.notes.isEmpty())
            layout->addWidget(cardLabel(table.notes, "tableNote"));
        // Keeps the text at the top when the card is given more height than it needs.
        layout->addStretch(1);
        // The buttons keep the id, not the position in the list, which another deletion would
        // shift. The record is looked up again when one is clicked.
        const QString id = table.id;
        connect(edit, &QToolButton::clicked, this, [this, id] { openTable(id); });
        connect(remove, &QToolButton::clicked, this, [this, id] { deleteTableAsked(id); });
        cards << card;
    }
    m_tables->setCards(cards);
}

// An empty id stands for a new table all the way down to saveTable.
void RestaurantView::openNewTable() {
    runTableEditor({});
}

// A table deleted since its card was drawn opens nothing. Without this test, runTableEditor would
// show an empty form under the title for editing.
void RestaurantView::openTable(const QString &tableId) {
    if (indexOfRecord(m_services.collections.list(CollectionId::Tables), tableId) >= 0)
        runTableEditor(tableId);
}

// One path for creating and editing, told apart by whether the id is empty: it decides the
// dialog's mode, its title and what saveTable is asked to do. The form starts from the stored
// record, or blank for a new table.
void RestaurantView::runTableEditor(const QString &editingId) {
    auto *dialog = new TableDialog(!editingId.isEmpty());
    const RecordList &tables = m_services.collections.list(CollectionId::Tables);
    if (const qsizetype index = editingId.isEmpty() ? -1 : indexOfRecord(tables, editingId); index >= 0)
        dialog->setForm(TableForm::fromTable(RestaurantTable::fromJson(tables.at(index).toObject())));
    else
        dialog->setForm(TableForm());
    // The function reads the form when it is run, and keeps its own copy of the id because the
    // parameter is gone by the time the user saves.
    m_editors.run(editingId.isEmpty() ? QStringLiteral("Création d'une table")
                                      : QStringLiteral("Modifier une table"),
                  dialog, 480, [this, dialog, editingId] {
                      return saveTable(m_services.collections, dialog->form(), editingId, m_services.ids);
                  });
}

void RestaurantView::deleteTableAsked(const QString &tableId) {
    const RecordList &tables = m_services.collections.list(CollectionId::Tables);
    const qsizetype index = indexOfRecord(tables, tableId);
    if (index < 0)
        return;
    // The question is worded from the record as it is now, while the deletion goes by id and lets
    // deleteTable look at the collections when it decides. The index found above is not used
    // again, as it could be out of date by then.
    const QString question = deleteTableQuestion(RestaurantTable::fromJson(tables.at(index).toObject()));
    decideAndWrite(
        m_services, [this, tableId] { return deleteTable(m_services.collections, tableId); },
        [this, question] { return m_services.dialogs.askConfirm(question, QStringLiteral("Supprimer")); });
}

void RestaurantView::openNewMenuItem() {
    runMenuEditor({});
}

// The row may outlive its record for a moment; an id no longer in the menu opens nothing instead
// of a blank form titled as an edit.
void RestaurantView::openMenuItem(const QString &itemId) {
    if (indexOfRecord(m_services.collections.list(CollectionId::Menu), itemId) >= 0)
        runMenuEditor(itemId);
}

void RestaurantView::runMenuEditor(const QString &editingId) {
    // The currency symbol is read once, when the dialog is made.
    auto *dialog = new MenuItemDialog(currencySymbol(m_services.collections.currency()));
    const QString today = todayText(m_services.clock);
    const RecordList &menu = m_services.collections.list(CollectionId::Menu);
    MenuItemForm form;
    // A new item starts on today's date. For an existing one the whole form is replaced by the
    // stored item just below, with today's date passed along to the conversion.
    form.date = today;
    if (const qsizetype index = editingId.isEmpty() ? -1 : indexOfRecord(menu, editingId); index >= 0)
        form = MenuItemForm::fromItem(MenuItem::fromJson(menu.at(index).toObject()), today);
    dialog->setForm(form);
    // The id is empty for a new item and is handed on as it is to saveMenuItem. The menu list read
    // above serves only to fill the form; saving goes back to the collections.
    m_editors.run(editingId.isEmpty() ? QStringLiteral("Nouveau menu du jour")
                                      : QStringLiteral("Modifier un menu du jour"),
                  dialog, 620, [this, dialog, editingId] {
                      return saveMenuItem(m_services.collections, dialog->form(), editingId, m_services.ids);
                  });
}

// Works as deleteTableAsked does: an item already gone ends it silently, the question describes
// the stored item, and the deletion is decided by id.
void RestaurantView::deleteMenuItemAsked(const QString &itemId) {
    const RecordList &menu = m_services.collections.list(CollectionId::Menu);
    const qsizetype index = indexOfRecord(menu, itemId);
    if (index < 0)
        return;
    const QString question = deleteMenuItemQuestion(MenuItem::fromJson(menu.at(index).toObject()));
    decideAndWrite(
        m_services, [this, itemId] { return deleteMenuItem(m_services.collections, itemId); },
        [this, question] { return m_services.dialogs.askConfirm(question, QStringLiteral("Supprimer")); });
}

} // namespace orvalia::restaurant
