/*
 * Declares the contents of two form windows, for a menu item and for a table. Both are filled with
 * `setForm`, read with `form` and asked to point out bad input through `showMissingFields`; the
 * accessors expose the inner widgets.
 */
#pragma once

#include "domain/restaurant/Menu.h"
#include "widgets/Editor.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace orvalia::widgets {
class Button;
class DateField;
} // namespace orvalia::widgets

namespace orvalia::restaurant {

// The content of the menu form window: one dish or drink of a day's menu.
class MenuItemDialog : public widgets::Editor {
    Q_OBJECT

public:
    // The symbol is only shown in the price field's label; it takes no part in reading the price.
    explicit MenuItemDialog(const QString &currencySymbol, QWidget *parent = nullptr);

    void setForm(const domain::MenuItemForm &form);
    domain::MenuItemForm form() const;
    // Marks an empty name, an empty date and a price that is not a finite number of at least 0.
    void showMissingFields() override;

    QLineEdit *nameEdit() const { return m_name; }
    widgets::DateField *dateField() const { return m_date; }
    QComboBox *categoryChoice() const { return m_category; }
    QLineEdit *priceEdit() const { return m_price; }
    QPlainTextEdit *detailsEdit() const { return m_details; }
    QCheckBox *availableBox() const { return m_available; }
    widgets::Button *saveButton() const { return m_save; }

private:
    // The widgets belong to the dialog through Qt's parent links, so no destructor deletes them.
    QLineEdit *m_name;
    widgets::DateField *m_date;
    QComboBox *m_category;
    QLineEdit *m_price;
    QPlainTextEdit *m_details;
    QCheckBox *m_available;
    widgets::Button *m_save;
};

// The content of the table form window.
class TableDialog : public widgets::Editor {
    Q_OBJECT

public:
    // `editing` chooses the submit button's label.
    explicit TableDialog(bool editing, QWidget *parent = nullptr);

    void setForm(const domain::TableForm &form);
    domain::TableForm form() const;
    // Checks the name alone; the capacity and the note may stay empty.
    void showMissingFields() override;

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *capacityEdit() const { return m_capacity; }
    QLineEdit *notesEdit() const { return m_notes; }
    widgets::Button *saveButton() const { return m_save; }

private:
    QLineEdit *m_name;
    QLineEdit *m_capacity;
    QLineEdit *m_notes;
    widgets::Button *m_save;
};

} // namespace orvalia::restaurant
