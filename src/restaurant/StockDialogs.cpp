/*
 * Builds two small stock forms, one to record a counted stock level and one to change a stock
 * movement. Each is filled through setForm() and read back through form(), which returns the texts
 * as typed: nothing here parses a number or stores a record. The save button only emits
 * submitted(), so checking and saving belong to whoever listens. When a required field is empty,
 * showMissingFields() marks it through a helper shared by both dialogs.
 */
#include "StockDialogs.h"

#include "widgets/Button.h"
#include "widgets/FormFields.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::restaurant {

namespace {

// A quantity in the product's unit, which may divide (kg, litre): up to three decimals.
QLineEdit *quantityEdit() {
    auto *edit = new QLineEdit;
    makeNumberField(edit, NumberKind::Decimal);
    return edit;
}

// Gives an invalid QDate when the field's text is empty or is no ISO date, which mirrors
// setForm(): an invalid date is written as empty text and comes back invalid.
QDate dayOf(const DateField *field) {
    return QDate::fromString(field->dateText(), Qt::ISODate);
}

// Sets both marks on every call, so a field filled since the last attempt loses its mark here too.
// Spaces alone count as missing.
void markMissing(QLineEdit *value, DateField *date) {
    const bool valueMissing = value->text().trimmed().isEmpty();
    const bool dateMissing = date->isEmpty();
    setMissing(value, valueMissing);
    setMissing(date, dateMissing);
    // Only one field can take the focus, so the value goes first, as it stands above the date in
    // both forms.
    if (valueMissing)
        value->setFocus(Qt::OtherFocusReason);
    else if (dateMissing)
        date->setFocus(Qt::OtherFocusReason);
}

} // namespace

CountDialog::CountDialog(const InventoryItem &product, QWidget *parent)
    : Editor(parent)
    , m_count(quantityEdit())
    , m_date(new DateField)
    , m_comment(new QLineEdit)
    , m_save(new Button(QStringLiteral("Enregistrer l'inventaire manuel"), Button::Kind::Primary,
                        Button::Size::Large)) {
    setObjectName(QStringLiteral("countDialog"));
    auto *notice = new QLabel(
        QStringLiteral("Produit non vendu directement dans la restauration. Saisissez le stock réel "
                       "constaté après utilisation en cuisine, ménage ou autres services."));
    notice->setObjectName(QStringLiteral("formNote"));
    notice->setWordWrap(true);
    auto *name = new QLineEdit(product.name);
    name->setReadOnly(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(notice);
    layout->addWidget(labelledField(QStringLiteral("Produit"), name));
    layout->addWidget(
        labelledField(QStringLiteral("Stock réel en %1 *").arg(product.unitOrDefault()), m_count));
    layout->addWidget(labelledField(QStringLiteral("Date *"), m_date));
    layout->addWidget(labelledField(QStringLiteral("Commentaire"), m_comment));
    layout->addWidget(m_save);

    connect(m_save, &QPushButton::clicked, this, &CountDialog::submitted);
    // textEdited fires for typing but not for setText(), so the mark goes away once the user edits
    // the field, while setForm() leaves it as it is.
    connect(m_count, &QLineEdit::textEdited, this, [this] { setMissing(m_count, false); });
}

void CountDialog::setForm(const CountForm &form) {
    m_count->setText(form.count);
    m_date->setDateText(form.date.isValid() ? form.date.toString(Qt::ISODate) : QString());
    m_comment->setText(form.comment);
}

CountForm CountDialog::form() const {
    // The order of the values must follow the fields of CountForm, since they are set by position.
    return {m_count->text(), dayOf(m_date), m_comment->text()};
}

void CountDialog::showMissingFields() {
    markMissing(m_count, m_date);
}

MovementEditDialog::MovementEditDialog(const StockMovement &movement, QWidget *parent)
    : Editor(parent)
    , m_value(quantityEdit())
    , m_date(new DateField)
    , m_comment(new QLineEdit)
    , m_save(new Button(QStringLiteral("Enregistrer"), Button::Kind::Primary, Button::Size::Large)) {
    setObjectName(QStringLiteral("movementEditDialog"));
    auto *summary =
        new QLabel(QStringLiteral("Type : %1 — Stock avant : %2")
                       .arg(movementTypeLabel(movement.type), quantityText(movement.previousStock)));
    summary->setObjectName(QStringLiteral("formNote"));
    summary->setWordWrap(true);
    // The same field holds two different things: for an adjustment the level the stock ends at,
    // for other types the quantity moved. With a stock of 10 before, a typed 4 means "4 left" in
    // the first case and "4 moved" in the second.
    const QString valueLabel = movement.type == movementType::adjust
                                   ? QStringLiteral("Stock réel après ajustement *")
                                   : QStringLiteral("Quantité en unités de base *");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(summary);
    layout->addWidget(labelledField(valueLabel, m_value));
    layout->addWidget(labelledField(QStringLiteral("Date *"), m_date));
    layout->addWidget(labelledField(QStringLiteral("Commentaire"), m_comment));
    layout->addWidget(m_save);

    connect(m_save, &QPushButton::clicked, this, &MovementEditDialog::submitted);
    connect(m_value, &QLineEdit::textEdited, this, [this] { setMissing(m_value, false); });
}

void MovementEditDialog::setForm(const MovementEditForm &form) {
    m_value->setText(form.value);
    m_date->setDateText(form.date.isValid() ? form.date.toString(Qt::ISODate) : QString());
    m_comment->setText(form.comment);
}

MovementEditForm MovementEditDialog::form() const {
    return {m_value->text(), dayOf(m_date), m_comment->text()};
}

void MovementEditDialog::showMissingFields() {
    markMissing(m_value, m_date);
}

} // namespace orvalia::restaurant
