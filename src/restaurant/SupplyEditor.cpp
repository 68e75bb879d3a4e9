/*
 * Builds the form that records a supply and the product it belongs to, with captions that follow
 * the units, the currency and the restaurant box. The widgets hold the state: form() gathers them
 * into a SupplyForm of raw texts, setForm() writes one back, and updateTexts() derives captions,
 * hints, unit cost and summary from what form() returns. Changes by the user lead to updateTexts()
 * through signals, while m_filling holds it back during setForm(). Choosing a product or saving
 * only emits a signal, so loading, checking and storing are left to the listener.
 */
#include "SupplyEditor.h"

#include "domain/Formatting.h"
#include "domain/Records.h"
#include "widgets/Button.h"
#include "widgets/FormFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::restaurant {

namespace {

// A field under a caption whose text changes with the form.
QWidget *captioned(QLabel *caption, QWidget *field, QLabel *note = nullptr) {
    // The layout makes the box the parent of the caption, field and note, so they are deleted with
    // it. The caller keeps its pointer to the caption to change the text later.
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    caption->setWordWrap(true);
    caption->setBuddy(field);
    layout->addWidget(caption);
    layout->addWidget(field);
    if (note)
        layout->addWidget(note);
    return box;
}

QLabel *noteLabel(const QString &text) {
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("fieldNote"));
    label->setWordWrap(true);
    return label;
}

// Quantities are counted in units that may divide (kg, litre), prices in money.
QLineEdit *numberEdit(NumberKind kind, const QString &placeholder = {}) {
    auto *edit = new QLineEdit;
    makeNumberField(edit, kind);
    // A required field left empty shows no "0" that could pass for a value.
    edit->setPlaceholderText(placeholder);
    return edit;
}

// Lets captions read well while a unit is still blank: "  " gives the fallback word, " kg " gives
// "kg".
QString orWord(const QString &text, const QString &word) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? word : trimmed;
}

} // namespace

SupplyEditor::SupplyEditor(const QString &currency, QWidget *parent)
    : Editor(parent)
    , m_currency(currency)
    , m_product(new QComboBox)
    , m_name(new QLineEdit)
    , m_date(new DateField)
    , m_purpose(new QComboBox)
    , m_category(new QComboBox)
    , m_purchaseUnit(new ChoiceWithOther(purchaseUnitChoices(), QStringLiteral("Précisez l'unité d'achat..."),
                                         nullptr, otherUnitChoice()))
    , m_saleUnit(new ChoiceWithOther(saleUnitChoices(),
                                     QStringLiteral("Précisez l'unité de vente / consommation..."), nullptr,
                                     otherUnitChoice()))
    , m_unitsCaption(new QLabel)
    , m_unitsPerPurchase(numberEdit(NumberKind::Decimal,
                                    QStringLiteral("Ex: pack de 6 = 6 ; bidon 20 L = 20 ; achat au kg = 1")))
    , m_kitchenHint(new QLabel)
    , m_quantityCaption(new QLabel)
    , m_quantity(numberEdit(NumberKind::Decimal, QStringLiteral("Ex: 10 packs")))
    , m_priceCaption(new QLabel)
    , m_packagingPrice(numberEdit(NumberKind::Money, QStringLiteral("Ex: prix du pack complet")))
    , m_unitCostBox(nullptr)
    , m_unitCostCaption(new QLabel)
    , m_unitCost(new QLabel)
    , m_thresholdCaption(new QLabel)
    , m_threshold(numberEdit(NumberKind::Decimal))
    , m_restaurant(new QCheckBox(QStringLiteral("Afficher / envoyer ce stock dans la restauration")))
    , m_sellCaption(new QLabel)
    , m_sellPrice(numberEdit(NumberKind::Money))
    , m_summary(new QLabel)
    , m_save(new Button(QStringLiteral("Enregistrer l'approvisionnement"), Button::Kind::Primary,
                        Button::Size::Large)) {
    setObjectName(QStringLiteral("supplyEditor"));
    m_name->setPlaceholderText(QStringLiteral("Ex: Eau minérale 1.5L"));
    // The label is what the user sees and the value goes in the item's data; form() and setForm()
    // work with the data, so a label can change without touching stored values.
    for (const StockPurpose &purpose : stockPurposes())
        m_purpose->addItem(purpose.label, purpose.value);
    m_category->addItems(inventoryCategories());
    m_kitchenHint->setObjectName(QStringLiteral("formNote"));
    m_kitchenHint->setWordWrap(true);
    m_kitchenHint->setTextFormat(Qt::RichText);
    m_kitchenHint->setText(QStringLiteral(
        "<b>Matières premières cuisine :</b> viande achetée au kg → achat « kg », consommation « kg », "
        "quantité par achat = 1 ; huile en bidon 20 L → achat « Bidon », consommation « litre », "
        "quantité = 20 ; sel en sac 25 kg → achat « Sac », consommation « kg », quantité = 25 ; "
        "carottes en caisse 15 kg → achat « Caisse », consommation « kg », quantité = 15. Ces stocks "
        "restent en inventaire manuel s'ils ne sont pas vendus directement."));
    m_unitCost->setObjectName(QStringLiteral("computedValue"));
    m_summary->setObjectName(QStringLiteral("supplySummary"));
    m_summary->setWordWrap(true);
    m_restaurant->setObjectName(QStringLiteral("restaurantBox"));

    auto *principle = new QLabel(QStringLiteral(
        "<b>Principe de stock</b><br>Exemple : 10 packs × 6 bouteilles = 60 bouteilles en stock. La "
        "restauration vend ensuite 1 bouteille à la fois et le stock diminue automatiquement. Les "
        "produits non envoyés à la restauration utilisent l'inventaire manuel."));
    principle->setObjectName(QStringLiteral("formNote"));
    principle->setWordWrap(true);

    auto *unitCostValue = new QWidget;
    auto *unitCostLayout = new QVBoxLayout(unitCostValue);
    unitCostLayout->setContentsMargins(0, 0, 0, 0);
    unitCostLayout->addWidget(m_unitCost);
    // Kept as one box so that updateTexts() can hide the caption, value and note together. It can
    // only be made here, once the value's wrapper exists, which is why the initializer list leaves
    // it null.
    m_unitCostBox =
        captioned(m_unitCostCaption, unitCostValue,
                  noteLabel(QStringLiteral("Calcul automatique : prix d'achat du conditionnement ÷ "
                                           "quantité contenue.")));
    // The computed cost takes no input, so its caption is untied from the wrapper that captioned()
    // had set as its buddy.
    m_unitCostCaption->setBuddy(nullptr);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    // The row number moves on only with the last cell of a row: the left cell uses "row" and the
    // right one "row++". A full-width cell spans both columns and moves on by itself.
    int row = 0;
    grid->addWidget(labelledField(QStringLiteral("Produit existant ou nouveau"), m_product), row++, 0, 1, 2);
    grid->addWidget(labelledField(QStringLiteral("Dénomination Produit *"), m_name), row, 0);
    grid->addWidget(labelledField(QStringLiteral("Date d'approvisionnement *"), m_date), row++, 1);
    grid->addWidget(labelledField(QStringLiteral("Type de stock / utilisation"), m_purpose), row, 0);
    grid->addWidget(labelledField(QStringLiteral("Catégorie"), m_category), row++, 1);
    grid->addWidget(labelledField(QStringLiteral("Unité d'achat / approvisionnement"), m_purchaseUnit), row,
                    0);
    grid->addWidget(labelledField(QStringLiteral("Unité de vente / consommation"), m_saleUnit), row++, 1);
    grid->addWidget(captioned(m_unitsCaption, m_unitsPerPurchase), row++, 0, 1, 2);
    grid->addWidget(m_kitchenHint, row++, 0, 1, 2);
    // Aligned to the top, as are its neighbours below, because a note under one field makes it
    // taller than the other and would push the two inputs out of line.
    grid->addWidget(captioned(m_quantityCaption, m_quantity,
                              noteLabel(QStringLiteral(
                                  "Laissez 0 pour modifier seulement les informations du produit."))),
                    row, 0, Qt::AlignTop);
    grid->addWidget(captioned(m_priceCaption, m_packagingPrice), row++, 1, Qt::AlignTop);
    grid->addWidget(m_unitCostBox, row, 0, Qt::AlignTop);
    grid->addWidget(captioned(m_thresholdCaption, m_threshold), row++, 1, Qt::AlignTop);
    auto *boxNote = noteLabel(
        QStringLiteral("Coché : prix de vente obligatoire et inventaire automatique à chaque vente. Non "
                       "coché : prix de vente "
                       "facultatif et inventaire manuel (cuisine, ménage, consommables hôtel, etc.)."));
    auto *boxArea = new QWidget;
    auto *boxLayout = new QVBoxLayout(boxArea);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(4);
    boxLayout->addWidget(m_restaurant);
    boxLayout->addWidget(boxNote);
    grid->addWidget(boxArea, row, 0, Qt::AlignTop);
    grid->addWidget(captioned(m_sellCaption, m_sellPrice), row++, 1, Qt::AlignTop);
    grid->addWidget(m_summary, row++, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(principle);
    layout->addLayout(grid);
    layout->addWidget(m_save);

    connect(m_save, &QPushButton::clicked, this, &SupplyEditor::submitted);
    // activated fires when the user picks an entry, not when code sets the index, so setForm() and
    // setProducts() do not announce a choice. The id sent is empty for the "new product" entry.
    connect(m_product, &QComboBox::activated, this,
            [this] { Q_EMIT productChosen(m_product->currentData().toString()); });
    connect(m_purpose, &QComboBox::activated, this, &SupplyEditor::purposeChosen);
    for (QLineEdit *edit :
         {m_name, m_unitsPerPurchase, m_quantity, m_packagingPrice, m_threshold, m_sellPrice})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            setMissing(edit, false);
            updateTexts();
        });
    for (ChoiceWithOther *choice : {m_purchaseUnit, m_saleUnit})
        connect(choice, &ChoiceWithOther::valueChanged, this, &SupplyEditor::updateTexts);
    connect(m_restaurant, &QCheckBox::toggled, this, &SupplyEditor::updateTexts);
    // Has to come last: it writes to the widgets and then calls updateTexts(), which uses the unit
    // cost box made above. It also gives the captions their first text.
    setForm(SupplyForm());
}

void SupplyEditor::setProducts(const RecordList &inventory) {
    // Remembers the chosen id and not the index, since products may have moved, appeared or gone
    // in the new list.
    const QString chosen = m_product->currentData().toString();
    m_product->clear();
    m_product->addItem(QStringLiteral("-- Nouveau produit --"), QString());
    for (const QJsonValue &value : inventory) {
        const InventoryItem item = InventoryItem::fromJson(value.toObject());
        // Filled by one arg() call, so a product name that contains "%2" is shown as it is instead
        // of taking in the quantity.
        m_product->addItem(QStringLiteral("%1 — stock : %2 %3")
                               .arg(item.name, quantityText(item.quantity), item.unitOrDefault()),
                           item.id);
    }
    // findData() gives -1 when the product is gone, and max() turns that into entry 0, the new
    // product. The other fields keep what was typed, and no signal of choice goes out.
    m_product->setCurrentIndex(std::max(0, m_product->findData(chosen)));
}

void SupplyEditor::setCurrency(const QString &currency) {
    m_currency = currency;
    // The currency symbol is part of several captions and of the computed texts, so they have to
    // be written again.
    updateTexts();
}

void SupplyEditor::setForm(const SupplyForm &form) {
    // Without this flag each setter below would run updateTexts() on a form that is half old and
    // half new. It must be back to false before the single call at the end, which would otherwise
    // return at once.
    m_filling = true;
    m_product->setCurrentIndex(std::max(0, m_product->findData(form.productId)));
    m_name->setText(form.name);
    m_date->setDateText(form.date.isValid() ? form.date.toString(Qt::ISODate) : QString());
    // A purpose that is not in the list falls back to the first entry, and form() will then return
    // that entry's value.
    m_purpose->setCurrentIndex(std::max(0, m_purpose->findData(form.purpose)));
    // A product may carry a category outside the preset ones. It is added to the list so that
    // saving does not replace it with another; once added it stays there for later forms. An empty
    // category selects the first entry.
    if (m_category->findText(form.category) < 0 && !form.category.isEmpty())
        m_category->addItem(form.category);
    m_category->setCurrentIndex(std::max(0, m_category->findText(form.category)));
    m_purchaseUnit->setValue(form.purchaseUnit);
    m_saleUnit->setValue(form.saleUnit);
    m_unitsPerPurchase->setText(form.unitsPerPurchase);
    m_quantity->setText(form.quantity);
    m_packagingPrice->setText(form.packagingPrice);
    m_threshold->setText(form.threshold);
    m_restaurant->setChecked(form.sendToRestaurant);
    m_sellPrice->setText(form.sellPrice);
    m_filling = false;
    // The handlers of textChanged do not cover this case: writing the same text again, such as
    // empty over empty, emits nothing, so a mark left from an earlier attempt would remain on the
    // next form.
    for (QWidget *field :
         std::initializer_list<QWidget *>{m_name, m_unitsPerPurchase, m_threshold, m_sellPrice})
        setMissing(field, false);
    updateTexts();
}

SupplyForm SupplyEditor::form() const {
    SupplyForm form;
    form.productId = m_product->currentData().toString();
    form.name = m_name->text();
    // An empty or unreadable date becomes an invalid QDate, which setForm() writes back as an
    // empty field.
    form.date = QDate::fromString(m_date->dateText(), Qt::ISODate);
    form.purpose = m_purpose->currentData().toString();
    form.category = m_category->currentText();
    form.purchaseUnit = m_purchaseUnit->value();
    form.saleUnit = m_saleUnit->value();
    form.unitsPerPurchase = m_unitsPerPurchase->text();
    form.quantity = m_quantity->text();
    form.packagingPrice = m_packagingPrice->text();
    form.threshold = m_threshold->text();
    form.sendToRestaurant = m_restaurant->isChecked();
    form.sellPrice = m_sellPrice->text();
    return form;
}

void SupplyEditor::showMissingFields() {
    // The required fields the checks do not name: the date and the threshold.
    const bool dateMissing = m_date->isEmpty();
    // Only blank text counts as missing here; a typed 0 is a value.
    const bool thresholdMissing = m_threshold->text().trimmed().isEmpty();
    setMissing(m_date, dateMissing);
    setMissing(m_threshold, thresholdMissing);
    // The date takes the focus first because it stands higher in the form. When neither field is
    // missing, the focus stays where it is.
    if (dateMissing)
        m_date->setFocus(Qt::OtherFocusReason);
    else if (thresholdMissing)
        m_threshold->setFocus(Qt::OtherFocusReason);
}

void SupplyEditor::purposeChosen() {
    // Takes the whole form out, lets applyPurpose() change it, and writes it all back, so fields
    // that applyPurpose() leaves alone keep what the user typed. setForm() sets the purpose by
    // code, which does not emit activated, so this does not call itself again.
    SupplyForm current = form();
    applyPurpose(current, m_purpose->currentData().toString());
    setForm(current);
}

void SupplyEditor::updateTexts() {
    if (m_filling)
        return;
    // Read once so that all the texts below describe the same state of the form.
    const SupplyForm current = form();
    const QString symbol = currencySymbol(m_currency);
    const QString purchase = current.purchaseUnit.trimmed();
    const QString sale = current.saleUnit.trimmed();
    // With "Pack" bought and "bouteille" sold this reads "Nombre de bouteille dans 1 Pack *". With
    // both units blank it reads "Nombre de unités dans 1 conditionnement *".
    m_unitsCaption->setText(QStringLiteral("Nombre de %1 dans 1 %2 *")
                                .arg(orWord(sale, QStringLiteral("unités")),
                                     orWord(purchase, QStringLiteral("conditionnement"))));
    m_kitchenHint->setVisible(current.purpose == stockPurpose::kitchenRaw);
    m_quantityCaption->setText(
        QStringLiteral("Quantité achetée en %1").arg(orWord(purchase, QStringLiteral("conditionnement"))));
    m_priceCaption->setText(QStringLiteral("Prix d'achat par %1 (%2)")
                                .arg(orWord(purchase, QStringLiteral("conditionnement")), symbol));
    // The cost per unit is shown only for stock sent to the restaurant, the same condition that
    // makes the sale price mandatory in the caption and placeholder below.
    m_unitCostBox->setVisible(current.sendToRestaurant);
    m_unitCostCaption->setText(QStringLiteral("Prix d'achat calculé par %1 (%2)")
                                   .arg(orWord(sale, QStringLiteral("unité")), symbol));
    // Works from the raw texts in the form, so it is called on each edit, even while a number is
    // half typed.
    m_unitCost->setText(computedUnitCost(current, m_currency));
    m_thresholdCaption->setText(
        QStringLiteral("Seuil d'alerte en %1 *").arg(orWord(sale, QStringLiteral("unité"))));
    m_sellCaption->setText(QStringLiteral("Prix de vente par %1 (%2)%3")
                               .arg(orWord(sale, QStringLiteral("unité")), symbol,
                                    current.sendToRestaurant ? QStringLiteral(" — OBLIGATOIRE") : QString()));
    m_sellPrice->setPlaceholderText(current.sendToRestaurant ? QStringLiteral("Obligatoire")
                                                             : QStringLiteral("Facultatif"));
    m_summary->setText(supplySummary(current, m_currency));
}

} // namespace orvalia::restaurant
