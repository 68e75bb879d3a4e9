#pragma once

#include "domain/restaurant/StockMovements.h"
#include "widgets/Editor.h"

class QLabel;
class QLineEdit;

namespace orvalia::widgets {
class Button;
class DateField;
} // namespace orvalia::widgets

namespace orvalia::restaurant {

// "Inventaire manuel — stock interne": the stock found of a product counted by hand.
class CountDialog : public widgets::Editor {
    Q_OBJECT

public:
    CountDialog(const domain::InventoryItem &product, QWidget *parent = nullptr);

    void setForm(const domain::CountForm &form);
    domain::CountForm form() const;
    void showMissingFields() override;

    QLineEdit *countEdit() const { return m_count; }
    widgets::DateField *dateField() const { return m_date; }
    QLineEdit *commentEdit() const { return m_comment; }
    widgets::Button *saveButton() const { return m_save; }

private:
    QLineEdit *m_count;
    widgets::DateField *m_date;
    QLineEdit *m_comment;
    widgets::Button *m_save;
};

// "Modifier le mouvement de stock": the quantity (or, for a count, the stock found), the day and
// the comment of one movement.
class MovementEditDialog : public widgets::Editor {
    Q_OBJECT

public:
    explicit MovementEditDialog(const domain::StockMovement &movement, QWidget *parent = nullptr);

    void setForm(const domain::MovementEditForm &form);
    domain::MovementEditForm form() const;
    void showMissingFields() override;

    QLineEdit *valueEdit() const { return m_value; }
    widgets::DateField *dateField() const { return m_date; }
    QLineEdit *commentEdit() const { return m_comment; }
    widgets::Button *saveButton() const { return m_save; }

private:
    QLineEdit *m_value;
    widgets::DateField *m_date;
    QLineEdit *m_comment;
    widgets::Button *m_save;
};

} // namespace orvalia::restaurant
