#pragma once

#include "domain/ledger/Ledger.h"

#include "widgets/Editor.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace orvalia::widgets {
class Button;
} // namespace orvalia::widgets

namespace orvalia::accounting {

// The content of "Nouvelle Transaction Manuelle": revenue or expense, the category, the amount
// and the description. The entry is dated when it is saved.
class ManualEntryDialog : public widgets::Editor {
    Q_OBJECT

public:
    explicit ManualEntryDialog(const QString &currencySymbol, QWidget *parent = nullptr);

    void setForm(const domain::ManualEntryForm &form);
    domain::ManualEntryForm form() const;
    void showMissingFields() override;

    QRadioButton *revenueChoice() const { return m_revenue; }
    QRadioButton *expenseChoice() const { return m_expense; }
    QComboBox *categoryChoice() const { return m_category; }
    QLineEdit *amountEdit() const { return m_amount; }
    QPlainTextEdit *descriptionEdit() const { return m_description; }
    widgets::Button *saveButton() const { return m_save; }

private:
    QRadioButton *m_revenue;
    QRadioButton *m_expense;
    QComboBox *m_category;
    QLineEdit *m_amount;
    QPlainTextEdit *m_description;
    widgets::Button *m_save;
};

} // namespace orvalia::accounting
