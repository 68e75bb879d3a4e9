#pragma once

#include "domain/Change.h"
#include "widgets/Editor.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace orvalia {

struct AppServices;
class Button;
class CardGrid;
class CashInEditor;
class OrderEditor;
class OrderHistoryModel;
class RecordTable;

// The "Commandes" tab of the restaurant: the open orders as cards with their action, the order
// dialog, the cash-in dialog and the history of settled orders.
class OrdersTab : public QWidget {
    Q_OBJECT

public:
    explicit OrdersTab(AppServices &services, QWidget *parent = nullptr);

    // "Nouvelle Commande": opens the order dialog on an empty form.
    void newOrder();
    // The action of an open order's card: the cash-in dialog, or the question before adding the
    // order to its guest's bill.
    void settleOrder(const QString &orderId);

    CardGrid *openOrders() const { return m_grid; }
    OrderEditor *orderEditor() const;
    CashInEditor *cashInEditor() const;
    QPushButton *historyToggle() const { return m_historyToggle; }
    QLabel *historyTitle() const { return m_historyTitle; }
    RecordTable *history() const { return m_history; }
    OrderHistoryModel *historyModel() const { return m_historyModel; }
    QCheckBox *selectAllBox() const { return m_selectAll; }
    Button *deleteButton() const { return m_delete; }
    // The action buttons of the open orders' cards, in card order.
    QList<QPushButton *> cardActions() const;

private:
    void refresh(CollectionId id);
    void rebuildCards();
    void rebuildHistory();
    void cashIn(bool withInvoice);
    void deleteSelected();
    void updateSelectionControls();

    AppServices &m_services;
    EditorHost m_editors;
    CardGrid *m_grid;
    QLabel *m_historyTitle;
    QPushButton *m_historyToggle;
    QWidget *m_historyBody;
    QCheckBox *m_selectAll;
    Button *m_delete;
    OrderHistoryModel *m_historyModel;
    RecordTable *m_history;
};

} // namespace orvalia
