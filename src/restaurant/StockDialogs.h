#pragma once

#include "domain/restaurant/StockMovements.h"
#include "widgets/Editor.h"

class QLabel;
class QLineEdit;

namespace orvalia {

class Button;
class DateField;

// "Inventaire manuel — stock interne": the stock found of a product counted by hand.
class CountDialog : public Editor {
    Q_OBJECT

public:
    CountDialog(const InventoryItem &product, QWidget *parent = nullptr);

    void setForm(const CountForm &form);
    CountForm form() const;
    void showMissingFields() override;

    QLineEdit *countEdit() const { return m_count; }
    DateField *dateField() const { return m_date; }
    QLineEdit *commentEdit() const { return m_comment; }
    Button *saveButton() const { return m_save; }

private:
    QLineEdit *m_count;
    DateField *m_date;
    QLineEdit *m_comment;
    Button *m_save;
};

// "Modifier le mouvement de stock": the quantity (or, for a count, the stock found), the day and
// the comment of one movement.
class MovementEditDialog : public Editor {
    Q_OBJECT

public:
    explicit MovementEditDialog(const StockMovement &movement, QWidget *parent = nullptr);

    void setForm(const MovementEditForm &form);
    MovementEditForm form() const;
    void showMissingFields() override;

    QLineEdit *valueEdit() const { return m_value; }
    DateField *dateField() const { return m_date; }
    QLineEdit *commentEdit() const { return m_comment; }
    Button *saveButton() const { return m_save; }

private:
    QLineEdit *m_value;
    DateField *m_date;
    QLineEdit *m_comment;
    Button *m_save;
};

} // namespace orvalia
