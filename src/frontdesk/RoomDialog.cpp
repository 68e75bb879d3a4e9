/*
 * Fills the room form's widgets from a RoomForm and reads them back into one. setForm and form
 * mirror each other field by field, so a field added to one has to be added to the other. Texts,
 * the price included, travel as typed; only showMissingFields parses the price, to decide whether
 * it counts as filled. The save button passes its click on to Editor::submitted, and no record is
 * written here.
 */
#include "RoomDialog.h"

#include "widgets/Button.h"
#include "widgets/FormFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::frontdesk {

RoomDialog::RoomDialog(const QString &currencySymbol, QWidget *parent)
    : Editor(parent)
    , m_number(new QLineEdit)
    , m_type(new ChoiceWithOther(standardRoomTypes(), QStringLiteral("Préciser")))
    , m_price(new QLineEdit)
    , m_floor(new QLineEdit)
    , m_beds(new QSpinBox)
    , m_bedDetails(new QLineEdit)
    , m_capacity(new QSpinBox)
    , m_status(new QComboBox)
    , m_description(new QPlainTextEdit)
    , m_notes(new QPlainTextEdit)
    , m_save(new Button(QStringLiteral("Enregistrer la chambre complète"), Button::Kind::Primary,
                        Button::Size::Large)) {
    setObjectName(QStringLiteral("roomDialog"));

    // "90 000" and "0,5" are accepted as typed; the save rules read them.
    makeNumberField(m_price, NumberKind::Money);
    m_floor->setPlaceholderText(QStringLiteral("Ex: 1er étage"));
    m_bedDetails->setPlaceholderText(QStringLiteral("1 double + 1 simple"));
    // Both counts follow the same rules, so they are set up together.
    for (QSpinBox *count : {m_beds, m_capacity}) {
        // As many as the stored record says: no small cap that would rewrite a larger count.
        count->setRange(1, 1000000);
        // Typed, or changed with the arrow keys and the wheel.
        count->setButtonSymbols(QAbstractSpinBox::NoButtons);
        // A new form starts at one bed and one person. QSpinBox clamps to its range, so a form
        // holding 0 would also be shown, and read back, as 1.
        count->setValue(1);
    }
    // This is the starting list; setForm may append a status to it.
    m_status->addItems(roomStatuses());
    m_notes->setPlaceholderText(
        QStringLiteral("Mini-bar, coffre-fort, vue, accès PMR, petit-déjeuner, etc."));
    for (QPlainTextEdit *text : {m_description, m_notes}) {
        // Tab moves on to the next field instead of typing a tab character into the text.
        text->setTabChangesFocus(true);
        text->setFixedHeight(72);
    }

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    grid->addWidget(labelledField(QStringLiteral("Numéro / Nom"), m_number), 0, 0);
    grid->addWidget(labelledField(QStringLiteral("Type de chambre"), m_type), 0, 1);
    grid->addWidget(labelledField(QStringLiteral("Prix par nuit (%1)").arg(currencySymbol), m_price), 1, 0);
    grid->addWidget(labelledField(QStringLiteral("Étage / emplacement"), m_floor), 1, 1);
    grid->addWidget(labelledField(QStringLiteral("Nombre de lits"), m_beds), 2, 0);
    grid->addWidget(labelledField(QStringLiteral("Détail des lits"), m_bedDetails), 2, 1);
    grid->addWidget(labelledField(QStringLiteral("Capacité maximale"), m_capacity), 3, 0);
    grid->addWidget(labelledField(QStringLiteral("Statut initial"), m_status), 3, 1);
    // Equal stretch gives both columns the same share of any spare width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto *amenities = new QGridLayout;
    amenities->setHorizontalSpacing(16);
    amenities->setVerticalSpacing(8);
    // A box is stored under the index of its amenity in roomAmenityFlags(), and setForm and form
    // use that same index. Four boxes go on a line: index 5 lands on row 5 / 4 = 1, column 5 % 4 =
    // 1.
    for (int i = 0; i < roomAmenityCount; ++i) {
        auto *box = new QCheckBox(roomAmenityFlags()[static_cast<std::size_t>(i)].formLabel);
        m_amenities[static_cast<std::size_t>(i)] = box;
        amenities->addWidget(box, i / 4, i % 4);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addLayout(grid);
    layout->addWidget(sectionTitle(QStringLiteral("Équipements et particularités")));
    layout->addLayout(amenities);
    layout->addWidget(labelledField(QStringLiteral("Description de la chambre"), m_description));
    layout->addWidget(labelledField(QStringLiteral("Autres particularités / services"), m_notes));
    layout->addSpacing(4);
    layout->addWidget(m_save);

    // The click is forwarded without checking the fields; outlining the missing ones is a separate
    // call to showMissingFields.
    connect(m_save, &QPushButton::clicked, this, &Editor::submitted);
    // Typing removes the outline at once, even if the new text is not valid yet; the next
    // showMissingFields judges it again. textEdited is not emitted by setText, so setForm leaves
    // the outlines of the number and the price as they were.
    connect(m_number, &QLineEdit::textEdited, this, [this] { setMissing(m_number, false); });
    connect(m_price, &QLineEdit::textEdited, this, [this] { setMissing(m_price, false); });
    connect(m_type, &ChoiceWithOther::valueChanged, this, [this] { setMissing(m_type->otherEdit(), false); });
}

void RoomDialog::setForm(const RoomForm &form) {
    m_number->setText(form.number);
    m_type->setValue(form.type);
    m_price->setText(form.price);
    m_floor->setText(form.floor);
    m_beds->setValue(form.beds);
    m_bedDetails->setText(form.bedDetails);
    m_capacity->setValue(form.capacity);
    // A status written by an older version stays visible rather than silently becoming another.
    if (m_status->findText(form.status) < 0)
        m_status->addItem(form.status);
    // This has to follow the addItem above: a combo box that is not editable selects only a text
    // already in its list, and would otherwise keep its former choice.
    m_status->setCurrentText(form.status);
    for (int i = 0; i < roomAmenityCount; ++i)
        m_amenities[static_cast<std::size_t>(i)]->setChecked(form.amenities[static_cast<std::size_t>(i)]);
    m_description->setPlainText(form.description);
    m_notes->setPlainText(form.amenitiesNotes);
}

// Nothing is trimmed or converted here: a number typed with spaces around it comes back with them.
RoomForm RoomDialog::form() const {
    RoomForm form;
    form.number = m_number->text();
    form.type = m_type->value();
    form.price = m_price->text();
    form.floor = m_floor->text();
    form.beds = m_beds->value();
    form.bedDetails = m_bedDetails->text();
    form.capacity = m_capacity->value();
    form.status = m_status->currentText();
    for (int i = 0; i < roomAmenityCount; ++i)
        form.amenities[static_cast<std::size_t>(i)] = m_amenities[static_cast<std::size_t>(i)]->isChecked();
    form.description = m_description->toPlainText();
    form.amenitiesNotes = m_notes->toPlainText();
    return form;
}

// Works on a fresh copy from form(), and sets the outline both ways, so a field filled since the
// last call loses its own.
void RoomDialog::showMissingFields() {
    const RoomForm current = form();
    const bool numberMissing = current.number.trimmed().isEmpty();
    const bool typeMissing = current.type.trimmed().isEmpty();
    // Zero and negative amounts count as missing. The negated test would also catch a NaN, which a
    // "<= 0" test would let through.
    const bool priceMissing = !(parseFormAmount(current.price) > 0);
    setMissing(m_number, numberMissing);
    setMissing(m_type->otherEdit(), typeMissing);
    setMissing(m_price, priceMissing);
    // One field takes the focus, in form order: with the number and the price both missing, the
    // cursor goes to the number.
    if (numberMissing)
        m_number->setFocus(Qt::OtherFocusReason);
    else if (typeMissing)
        m_type->otherEdit()->setFocus(Qt::OtherFocusReason);
    else if (priceMissing)
        m_price->setFocus(Qt::OtherFocusReason);
}

} // namespace orvalia::frontdesk
