#pragma once

#include "widgets/Editor.h"

#include "domain/frontdesk/Room.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace orvalia {

class Button;
class ChoiceWithOther;

// The content of the room form window: every field of a room, in the order the front desk fills
// them, and the save button.
class RoomDialog : public Editor {
    Q_OBJECT

public:
    RoomDialog(const QString &currencySymbol, QWidget *parent = nullptr);

    void setForm(const RoomForm &form);
    RoomForm form() const;
    // Outlines the required fields that are still empty and puts the cursor in the first one.
    void showMissingFields() override;

    QLineEdit *numberEdit() const { return m_number; }
    ChoiceWithOther *typeChoice() const { return m_type; }
    QLineEdit *priceEdit() const { return m_price; }
    Button *saveButton() const { return m_save; }

private:
    QLineEdit *m_number;
    ChoiceWithOther *m_type;
    QLineEdit *m_price;
    QLineEdit *m_floor;
    QSpinBox *m_beds;
    QLineEdit *m_bedDetails;
    QSpinBox *m_capacity;
    QComboBox *m_status;
    std::array<QCheckBox *, roomAmenityCount> m_amenities{};
    QPlainTextEdit *m_description;
    QPlainTextEdit *m_notes;
    Button *m_save;
};

} // namespace orvalia
