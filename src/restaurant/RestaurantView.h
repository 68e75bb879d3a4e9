#pragma once

#include "store/Collections.h"
#include "widgets/Editor.h"

#include <QWidget>

#include <functional>

class QPushButton;
class QStackedWidget;

class QBoxLayout;

namespace orvalia::widgets {
struct AppServices;
class Button;
class CardGrid;
class RecordTable;
} // namespace orvalia::widgets

namespace orvalia::restaurant {

class MenuItemDialog;
class MenuTableModel;
class TableDialog;

// What the "Commandes" tab shows: the orders panel and what the header's "Nouvelle Commande"
// button does on it.
struct OrdersPanel {
    QWidget *widget = nullptr;
    std::function<void()> newOrder;
};
// Makes the orders panel for the view; the view takes ownership of the widget.
using OrdersPanelFactory = std::function<OrdersPanel(widgets::AppServices &services)>;

// "Restauration": the tables ("Création Table"), the dated menu ("Menu du jour & Prix") and the
// orders ("Commandes", a panel made by the factory given; a plain placeholder without one).
class RestaurantView : public QWidget {
    Q_OBJECT

public:
    enum class Tab { Tables, Menu, Orders };

    explicit RestaurantView(widgets::AppServices &services, const OrdersPanelFactory &ordersPanel = {},
                            QWidget *parent = nullptr);

    void showTab(Tab tab);
    Tab currentTab() const { return m_tab; }

    // The actions of the view, as the buttons run them.
    void headerActionClicked();
    void openNewTable();
    void openTable(const QString &tableId);
    void deleteTableAsked(const QString &tableId);
    void openNewMenuItem();
    void openMenuItem(const QString &itemId);
    void deleteMenuItemAsked(const QString &itemId);

    widgets::Button *headerButton() const { return m_action; }
    widgets::CardGrid *tableGrid() const { return m_tables; }
    widgets::RecordTable *menuTable() const { return m_menu; }
    MenuTableModel *menuModel() const { return m_menuModel; }
    // The "Commandes" tab, built when first needed (it reads the whole order history).
    QWidget *ordersPanel();
    widgets::FormWindow *openForm() const { return m_editors.window(); }
    MenuItemDialog *menuItemDialog() const;
    TableDialog *tableDialog() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrangeTop();
    void refresh(domain::CollectionId id);
    void refreshTables();
    void buildOrdersPanel();
    void runTableEditor(const QString &editingId);
    void runMenuEditor(const QString &editingId);

    widgets::AppServices &m_services;
    widgets::EditorHost m_editors;
    Tab m_tab = Tab::Tables;
    QPushButton *m_tablesTab;
    QPushButton *m_menuTab;
    QPushButton *m_ordersTab;
    QWidget *m_strip = nullptr;
    QBoxLayout *m_top = nullptr;
    widgets::Button *m_action;
    QStackedWidget *m_pages;
    widgets::CardGrid *m_tables;
    widgets::RecordTable *m_menu;
    MenuTableModel *m_menuModel;
    OrdersPanelFactory m_ordersFactory;
    QWidget *m_ordersPage;
    OrdersPanel m_orders;
    bool m_ordersBuilt = false;
};

} // namespace orvalia::restaurant
