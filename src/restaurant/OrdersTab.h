#pragma once

#include "domain/Change.h"
#include "widgets/Editor.h"
#include "widgets/TableDelegates.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace orvalia::widgets {
struct AppServices;
class Button;
class CardGrid;
class ListFilterBar;
class RecordTable;
} // namespace orvalia::widgets

namespace orvalia::exports {
enum class ListFormat;
} // namespace orvalia::exports

namespace orvalia::restaurant {

class CashInEditor;
class OrderEditor;
class OrderHistoryModel;

// The button of a history row: "Réimprimer" for an order paid at the restaurant, whose invoice
// is composed again as it was first printed; none for an order added to a client's bill.
class HistoryActionsDelegate : public widgets::ChosenRowActionsDelegate {
    Q_OBJECT

public:
    HistoryActionsDelegate(const OrderHistoryModel &model, QObject *parent = nullptr);
    widgets::RowActionsDelegate *actionsFor(const QModelIndex &index) const override;

Q_SIGNALS:
    void reprintAsked(const QString &orderId);

private:
    const OrderHistoryModel &m_model;
    widgets::RowActionsDelegate *m_paid;
    widgets::RowActionsDelegate *m_none;
};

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
    // Saves the invoice of a paid order, as first printed (same number and date).
    void printInvoice(const QString &orderId);
    // Saves the history's rows the filter keeps as a CSV file or an Excel workbook, where the user
    // chooses, and says where it went (or that it could not be written).
    void exportHistory(exports::ListFormat format);

    widgets::CardGrid *openOrders() const { return m_grid; }
    OrderEditor *orderEditor() const;
    CashInEditor *cashInEditor() const;
    QPushButton *historyToggle() const { return m_historyToggle; }
    QLabel *historyTitle() const { return m_historyTitle; }
    widgets::RecordTable *history() const { return m_history; }
    HistoryActionsDelegate *historyActions() const { return m_historyActions; }
    OrderHistoryModel *historyModel() const { return m_historyModel; }
    // The history's search and period.
    widgets::ListFilterBar *historyFilter() const { return m_historyFilter; }
    widgets::Button *exportCsvButton() const { return m_exportCsv; }
    widgets::Button *exportXlsxButton() const { return m_exportXlsx; }
    QCheckBox *selectAllBox() const { return m_selectAll; }
    widgets::Button *deleteButton() const { return m_delete; }
    // The action buttons of the open orders' cards, in card order.
    QList<QPushButton *> cardActions() const;

private:
    void refresh(domain::CollectionId id);
    void rebuildCards();
    void rebuildHistory();
    void filterHistory();
    void showHistoryCount();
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
    widgets::ListFilterBar *m_historyFilter;
    widgets::Button *m_exportCsv = nullptr;
    widgets::Button *m_exportXlsx = nullptr;
    widgets::RecordTable *m_history;
    HistoryActionsDelegate *m_historyActions;
};

} // namespace orvalia::restaurant
