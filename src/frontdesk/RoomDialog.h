#pragma once

#include "widgets/Editor.h"

#include "domain/frontdesk/Room.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace orvalia::widgets {
class Button;
class ChoiceWithOther;
} // namespace orvalia::widgets

namespace orvalia::frontdesk {

// The content of the room form window: every field of a room, in the order the front desk fills
// them, and the save button.
class RoomDialog : public widgets::Editor {
    Q_OBJECT

public:
    RoomDialog(const QString &currencySymbol, QWidget *parent = nullptr);

    void setForm(const domain::RoomForm &form);
    domain::RoomForm form() const;
    // Outlines the required fields that are still empty and puts the cursor in the first one.
    void showMissingFields() override;

    QLineEdit *numberEdit() const { return m_number; }
    widgets::ChoiceWithOther *typeChoice() const { return m_type; }
    QLineEdit *priceEdit() const { return m_price; }
    widgets::Button *saveButton() const { return m_save; }

private:
    QLineEdit *m_number;
    widgets::ChoiceWithOther *m_type;
    QLineEdit *m_price;
    QLineEdit *m_floor;
    QSpinBox *m_beds;
    QLineEdit *m_bedDetails;
    QSpinBox *m_capacity;
    QComboBox *m_status;
    std::array<QCheckBox *, domain::roomAmenityCount> m_amenities{};
    QPlainTextEdit *m_description;
    QPlainTextEdit *m_notes;
    widgets::Button *m_save;
};

} // namespace orvalia::frontdesk
