#pragma once

#include "store/Collections.h"
#include "widgets/Editor.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;

namespace orvalia {

struct AppServices;
class Button;
class Card;
class CountDialog;
class DateField;
class MovementEditDialog;
class MovementTableModel;
class ProductActionsDelegate;
class ProductTableModel;
class RecordTable;
class SupplyEditor;

// "Stockage & Inventaire": the supply form, the stock table with its summary, and the movements
// list with its filters, manual counts, corrections and cancellations.
class InventoryView : public QWidget {
    Q_OBJECT

public:
    explicit InventoryView(AppServices &services, QWidget *parent = nullptr);

    // The actions of the view, as the buttons run them.
    void toggleSupplyForm();
    void openSupplyForm(const QString &productId);
    void closeSupplyForm();
    bool isSupplyFormOpen() const;
    void saveSupplyAsked();
    void deleteProductAsked(const QString &productId);
    void openCount(const QString &productId);
    void openMovement(const QString &movementId);
    void cancelMovementAsked(const QString &movementId);
    // The type buttons, in order: every type, entries, exits, counts.
    void chooseType(int button);
    void resetFilters();

    Button *supplyButton() const { return m_supplyButton; }
    SupplyEditor *supplyEditor() const { return m_supply; }
    RecordTable *productTable() const { return m_productTable; }
    ProductTableModel *productModel() const { return m_products; }
    ProductActionsDelegate *productActions() const { return m_productActions; }
    RecordTable *movementTable() const { return m_movementTable; }
    MovementTableModel *movementModel() const { return m_movements; }
    QLineEdit *searchEdit() const { return m_search; }
    DateField *dayFilter() const { return m_day; }
    QButtonGroup *typeButtons() const { return m_types; }
    QLabel *resultCount() const { return m_resultCount; }
    Button *resetButton() const { return m_reset; }
    QLabel *summaryValue(int figure) const { return m_figures.value(figure); }
    FormWindow *openForm() const { return m_editors.window(); }
    CountDialog *countDialog() const;
    MovementEditDialog *movementDialog() const;

private:
    void refresh(CollectionId id);
    void refreshProducts();
    void refreshSummary();
    void applyFilter();
    void productChosen(const QString &productId);

    AppServices &m_services;
    EditorHost m_editors;
    Button *m_supplyButton;
    Card *m_supplyCard;
    SupplyEditor *m_supply;
    RecordTable *m_productTable;
    ProductTableModel *m_products;
    ProductActionsDelegate *m_productActions;
    QList<QLabel *> m_figures;
    RecordTable *m_movementTable;
    MovementTableModel *m_movements;
    QLineEdit *m_search;
    DateField *m_day;
    QButtonGroup *m_types;
    QLabel *m_resultCount;
    Button *m_reset;
};

} // namespace orvalia
