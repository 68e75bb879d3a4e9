/*
 * Builds two entry forms, one for a dish or drink and one for a table, and carries their content
 * as plain form structs. `setForm` writes a struct into the widgets and `form` reads it back as
 * typed, so trimming and parsing are left to whoever receives it. The save buttons only emit
 * `submitted`; nothing is checked or stored at that moment. `showMissingFields` marks the required
 * fields that are wrong, and editing a marked field takes its mark away.
 */
#include "MenuDialogs.h"

#include "domain/Records.h"
#include "widgets/Button.h"
#include "widgets/FormFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::restaurant {

MenuItemDialog::MenuItemDialog(const QString &currencySymbol, QWidget *parent)
    : Editor(parent)
    , m_name(new QLineEdit)
    , m_date(new DateField)
    , m_category(new QComboBox)
    , m_price(new QLineEdit)
    , m_details(new QPlainTextEdit)
    , m_available(new QCheckBox(QStringLiteral("Disponible à la commande")))
    , m_save(new Button(QStringLiteral("Enregistrer le menu du jour"), Button::Kind::Primary,
                        Button::Size::Large)) {
    setObjectName(QStringLiteral("menuItemDialog"));
    m_category->addItems(menuCategories());
    // The price stays text in the field and in the form; it is parsed only in `showMissingFields`,
    // to judge it.
    makeNumberField(m_price, NumberKind::Money);
    m_details->setPlaceholderText(
        QStringLiteral("Accompagnement, composition, allergènes, portion, remarque..."));
    // Without this, Tab would type a tab character here and the keyboard could not move on to the
    // check box.
    m_details->setTabChangesFocus(true);
    m_details->setFixedHeight(80);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    grid->addWidget(labelledField(QStringLiteral("Nom du menu *"), m_name), 0, 0);
    grid->addWidget(labelledField(QStringLiteral("Date du menu *"), m_date), 0, 1);
    grid->addWidget(labelledField(QStringLiteral("Catégorie"), m_category), 1, 0);
    grid->addWidget(labelledField(QStringLiteral("Prix (%1) *").arg(currencySymbol), m_price), 1, 1);
    grid->addWidget(labelledField(QStringLiteral("Détail supplémentaire (facultatif)"), m_details), 2, 0, 1,
                    2);
    grid->addWidget(m_available, 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // The grid was created without a parent; adding it here hands it and its fields to the dialog.
    layout->addLayout(grid);
    layout->addWidget(m_save);

    connect(m_save, &QPushButton::clicked, this, &MenuItemDialog::submitted);
    // `textEdited` follows the user's typing only, so a `setText` from `setForm` does not touch
    // the marks. The lambda copies the pointer because the loop variable is gone when it runs.
    for (QLineEdit *required : {m_name, m_price})
        connect(required, &QLineEdit::textEdited, this, [required] { setMissing(required, false); });
    connect(m_date, &DateField::dateTextChanged, this, [this] { setMissing(m_date, false); });
}

void MenuItemDialog::setForm(const MenuItemForm &form) {
    m_name->setText(form.name);
    m_date->setDateText(form.date);
    // A category written by another version stays as it was.
    if (m_category->findText(form.category) < 0)
        m_category->addItem(form.category);
    // The box is not editable, so this selects an existing entry and does nothing for an unknown
    // text: the entry has to be added first. The match is exact, so "plat" beside "Plat" gets an
    // entry of its own.
    m_category->setCurrentText(form.category);
    m_price->setText(form.price);
    m_details->setPlainText(form.details);
    m_available->setChecked(form.available);
}

MenuItemForm MenuItemDialog::form() const {
    MenuItemForm form;
    form.name = m_name->text();
    form.date = m_date->dateText();
    form.category = m_category->currentText();
    form.price = m_price->text();
    form.details = m_details->toPlainText();
    form.available = m_available->isChecked();
    return form;
}

// Every required field is marked or unmarked on each call, so a corrected field loses its mark
// even while another is still wrong.
void MenuItemDialog::showMissingFields() {
    const double price = parseFormAmount(m_price->text());
    const bool nameMissing = m_name->text().trimmed().isEmpty();
    const bool dateMissing = m_date->isEmpty();
    // The finite test is needed beside the sign test, because NaN < 0 is false and would pass. A
    // price of 0 is accepted, -5 is not.
    const bool priceWrong = !std::isfinite(price) || price < 0;
    setMissing(m_name, nameMissing);
    setMissing(m_date, dateMissing);
    setMissing(m_price, priceWrong);
    // Only the first wrong field, in reading order, takes the keyboard: with an empty name and a
    // price of -5 both are marked and the cursor goes to the name.
    if (nameMissing)
        m_name->setFocus(Qt::OtherFocusReason);
    else if (dateMissing)
        m_date->setFocus(Qt::OtherFocusReason);
    else if (priceWrong)
        m_price->setFocus(Qt::OtherFocusReason);
}

TableDialog::TableDialog(bool editing, QWidget *parent)
    : Editor(parent)
    , m_name(new QLineEdit)
    , m_capacity(new QLineEdit)
    , m_notes(new QLineEdit)
    , m_save(new Button(editing ? QStringLiteral("Enregistrer les modifications")
                                : QStringLiteral("Enregistrer la table"),
                        Button::Kind::Primary, Button::Size::Large)) {
    setObjectName(QStringLiteral("tableDialog"));
    m_name->setPlaceholderText(QStringLiteral("Ex: Table 01, Terrasse A, VIP 2"));
    makeNumberField(m_capacity, NumberKind::Whole);
    // Left empty, the table has no set capacity: no "0" shown.
    m_capacity->setPlaceholderText(QString());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(labelledField(QStringLiteral("Numéro ou nom de la table *"), m_name));
    layout->addWidget(labelledField(QStringLiteral("Capacité (facultatif)"), m_capacity));
    layout->addWidget(labelledField(QStringLiteral("Note (facultatif)"), m_notes));
    layout->addSpacing(2);
    layout->addWidget(m_save);

    connect(m_save, &QPushButton::clicked, this, &TableDialog::submitted);
    // The name is the only field `showMissingFields` marks, so it is the only one that needs its
    // mark cleared.
    connect(m_name, &QLineEdit::textEdited, this, [this] { setMissing(m_name, false); });
}

void TableDialog::setForm(const TableForm &form) {
    m_name->setText(form.name);
    m_capacity->setText(form.capacity);
    m_notes->setText(form.notes);
}

// The capacity is returned as text, which keeps an empty field distinct from a typed 0.
TableForm TableDialog::form() const {
    TableForm form;
    form.name = m_name->text();
    form.capacity = m_capacity->text();
    form.notes = m_notes->text();
    return form;
}

void TableDialog::showMissingFields() {
    // A name made only of spaces trims to nothing and counts as missing.
    const bool missing = m_name->text().trimmed().isEmpty();
    setMissing(m_name, missing);
    if (missing)
        m_name->setFocus(Qt::OtherFocusReason);
}

} // namespace orvalia::restaurant
