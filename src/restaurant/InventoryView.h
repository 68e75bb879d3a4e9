#pragma once

#include "store/Collections.h"
#include "widgets/Editor.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;

namespace orvalia::widgets {
struct AppServices;
class Button;
class Card;
class DateField;
class RecordTable;
} // namespace orvalia::widgets

namespace orvalia::exports {
enum class ListFormat;
} // namespace orvalia::exports

namespace orvalia::restaurant {

class CountDialog;
class MovementEditDialog;
class MovementTableModel;
class ProductActionsDelegate;
class ProductTableModel;
class SupplyEditor;

// "Stockage & Inventaire": the supply form, the stock table with its summary, and the movements
// list with its filters, manual counts, corrections and cancellations.
class InventoryView : public QWidget {
    Q_OBJECT

public:
    explicit InventoryView(widgets::AppServices &services, QWidget *parent = nullptr);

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
    // Saves the movements the filters keep as a CSV file or an Excel workbook, where the user
    // chooses, and says where it went (or that it could not be written).
    void exportMovements(exports::ListFormat format);

    widgets::Button *supplyButton() const { return m_supplyButton; }
    SupplyEditor *supplyEditor() const { return m_supply; }
    widgets::RecordTable *productTable() const { return m_productTable; }
    ProductTableModel *productModel() const { return m_products; }
    ProductActionsDelegate *productActions() const { return m_productActions; }
    widgets::RecordTable *movementTable() const { return m_movementTable; }
    MovementTableModel *movementModel() const { return m_movements; }
    QLineEdit *searchEdit() const { return m_search; }
    widgets::DateField *dayFilter() const { return m_day; }
    QButtonGroup *typeButtons() const { return m_types; }
    QLabel *resultCount() const { return m_resultCount; }
    widgets::Button *resetButton() const { return m_reset; }
    widgets::Button *exportCsvButton() const { return m_exportCsv; }
    widgets::Button *exportXlsxButton() const { return m_exportXlsx; }
    QLabel *summaryValue(int figure) const { return m_figures.value(figure); }
    widgets::FormWindow *openForm() const { return m_editors.window(); }
    CountDialog *countDialog() const;
    MovementEditDialog *movementDialog() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh(domain::CollectionId id);
    void refreshProducts();
    void refreshSummary();
    void applyFilter();
    void productChosen(const QString &productId);

    widgets::AppServices &m_services;
    widgets::EditorHost m_editors;
    widgets::Button *m_supplyButton;
    widgets::Card *m_supplyCard;
    SupplyEditor *m_supply;
    widgets::RecordTable *m_productTable;
    ProductTableModel *m_products;
    ProductActionsDelegate *m_productActions;
    QList<QLabel *> m_figures;
    widgets::RecordTable *m_movementTable;
    MovementTableModel *m_movements;
    QLineEdit *m_search;
    widgets::DateField *m_day;
    QButtonGroup *m_types;
    QLabel *m_resultCount;
    widgets::Button *m_reset;
    widgets::Button *m_exportCsv = nullptr;
    widgets::Button *m_exportXlsx = nullptr;
};

} // namespace orvalia::restaurant
