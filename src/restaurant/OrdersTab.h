#pragma once

#include "domain/Change.h"
#include "widgets/Editor.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace orvalia::widgets {
struct AppServices;
class Button;
class CardGrid;
class RecordTable;
} // namespace orvalia::widgets

namespace orvalia::restaurant {

class CashInEditor;
class OrderEditor;
class OrderHistoryModel;

// The "Commandes" tab of the restaurant: the open orders as cards with their action, the order
// dialog, the cash-in dialog and the history of settled orders.
class OrdersTab : public QWidget {
    Q_OBJECT

public:
    explicit OrdersTab(widgets::AppServices &services, QWidget *parent = nullptr);

    // "Nouvelle Commande": opens the order dialog on an empty form.
    void newOrder();
    // The action of an open order's card: the cash-in dialog, or the question before adding the
    // order to its guest's bill.
    void settleOrder(const QString &orderId);

    widgets::CardGrid *openOrders() const { return m_grid; }
    OrderEditor *orderEditor() const;
    CashInEditor *cashInEditor() const;
    QPushButton *historyToggle() const { return m_historyToggle; }
    QLabel *historyTitle() const { return m_historyTitle; }
    widgets::RecordTable *history() const { return m_history; }
    OrderHistoryModel *historyModel() const { return m_historyModel; }
    QCheckBox *selectAllBox() const { return m_selectAll; }
    widgets::Button *deleteButton() const { return m_delete; }
    // The action buttons of the open orders' cards, in card order.
    QList<QPushButton *> cardActions() const;

private:
    void refresh(domain::CollectionId id);
    void rebuildCards();
    void rebuildHistory();
    void cashIn(bool withInvoice);
    void deleteSelected();
    void updateSelectionControls();

    widgets::AppServices &m_services;
    widgets::EditorHost m_editors;
    widgets::CardGrid *m_grid;
    QLabel *m_historyTitle;
    QPushButton *m_historyToggle;
    QWidget *m_historyBody;
    QCheckBox *m_selectAll;
    widgets::Button *m_delete;
    OrderHistoryModel *m_historyModel;
    widgets::RecordTable *m_history;
};

} // namespace orvalia::restaurant
