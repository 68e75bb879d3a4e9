#pragma once

#include "domain/Change.h"
#include "widgets/Editor.h"

#include <QWidget>

#include <memory>

class QGridLayout;
class QLabel;

namespace orvalia::domain {
class Ledger;
} // namespace orvalia::domain

namespace orvalia::widgets {
struct AppServices;
class Button;
class Card;
class FlowGrid;
class ListFilterBar;
class RecordTable;
} // namespace orvalia::widgets

namespace orvalia::exports {
enum class ListFormat;
} // namespace orvalia::exports

namespace orvalia::accounting {

class IssuedDocumentsModel;
class LedgerModel;
class ManualEntryDialog;
class StatementPeriodDialog;

// "Comptabilité": the financial dashboard (net balance, revenues with their breakdown,
// expenses), the restaurant statement in A4 or A5, manual entries, the general ledger and the
// register of the documents issued ("Documents émis"), each of which opens again in the preview.
class AccountingView : public QWidget {
    Q_OBJECT

public:
    explicit AccountingView(widgets::AppServices &services, QWidget *parent = nullptr);
    ~AccountingView() override;

    void openManualEntry();
    void saveManualEntry();
    // Asks the period of the restaurant statement, then saves it in that page format ("a4" or
    // "a5"). The clock is read once, when asked.
    void printRestaurantStatement(const QString &pageFormat);
    // Saves the ledger's rows the filter keeps as a CSV file or an Excel workbook, where the user
    // chooses, and says where it went (or that it could not be written).
    void exportLedger(exports::ListFormat format);
    // Opens a registered document in the preview, to be saved or printed again as first issued.
    void reprintIssuedDocument(const QString &documentId);

    LedgerModel *model() const { return m_model; }
    widgets::RecordTable *ledgerTable() const { return m_table; }
    // The ledger's search and period; the figures above follow it.
    widgets::ListFilterBar *ledgerFilter() const { return m_ledgerFilter; }
    IssuedDocumentsModel *issuedModel() const { return m_issuedModel; }
    widgets::RecordTable *issuedTable() const { return m_issuedTable; }
    widgets::ListFilterBar *issuedFilter() const { return m_issuedFilter; }
    QLabel *balanceValue() const { return m_balance; }
    QLabel *revenueValue() const { return m_revenue; }
    QLabel *lodgingValue() const { return m_lodging; }
    QLabel *restaurantValue() const { return m_restaurant; }
    QLabel *otherRevenueValue() const { return m_otherRevenue; }
    QLabel *expenseValue() const { return m_expense; }
    widgets::Button *newEntryButton() const { return m_newEntry; }
    widgets::Button *exportCsvButton() const { return m_exportCsv; }
    widgets::Button *exportXlsxButton() const { return m_exportXlsx; }
    widgets::Button *statementA4Button() const { return m_statementA4; }
    widgets::Button *statementA5Button() const { return m_statementA5; }
    widgets::FormWindow *openForm() const { return m_editors.window(); }
    ManualEntryDialog *manualEntryDialog() const;
    StatementPeriodDialog *statementPeriodDialog() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool narrow, bool buttonsInRow);

    void refresh(domain::CollectionId id);
    void rebuild();
    void filterLedger();
    void filterIssued();

    widgets::AppServices &m_services;
    widgets::EditorHost m_editors;
    std::shared_ptr<const domain::Ledger> m_ledger;
    LedgerModel *m_model;
    widgets::RecordTable *m_table;
    widgets::ListFilterBar *m_ledgerFilter;
    IssuedDocumentsModel *m_issuedModel;
    widgets::RecordTable *m_issuedTable;
    widgets::ListFilterBar *m_issuedFilter;
    QLabel *m_balance;
    QLabel *m_revenue;
    QLabel *m_lodging;
    QLabel *m_restaurant;
    QLabel *m_otherRevenue;
    QLabel *m_expense;
    widgets::Button *m_statementA4;
    widgets::Button *m_statementA5;
    widgets::Button *m_newEntry;
    widgets::Button *m_exportCsv = nullptr;
    widgets::Button *m_exportXlsx = nullptr;
    QLabel *m_heading = nullptr;
    QWidget *m_actions = nullptr;
    QGridLayout *m_top = nullptr;
    QGridLayout *m_actionRows = nullptr;
    widgets::FlowGrid *m_cards = nullptr;
    bool m_narrow = true;
    bool m_buttonsInRow = true;
};

// The view installed under "accounting".
QWidget *createAccountingView(widgets::AppServices &services, QWidget *parent);

} // namespace orvalia::accounting
