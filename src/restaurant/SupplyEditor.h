#pragma once

#include "domain/RecordList.h"

#include "domain/restaurant/Supply.h"
#include "widgets/Editor.h"

#include <QJsonArray>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace orvalia::widgets {
class Button;
class ChoiceWithOther;
class DateField;
} // namespace orvalia::widgets

namespace orvalia::restaurant {

// The supply form: a product, new or chosen, its packaging converted into sale units, the
// quantity bought with its price, and the live summary of the entry and the expense.
class SupplyEditor : public widgets::Editor {
    Q_OBJECT

public:
    explicit SupplyEditor(const QString &currency, QWidget *parent = nullptr);

    // The products offered by the choice "Produit existant ou nouveau".
    void setProducts(const domain::RecordList &inventory);
    void setCurrency(const QString &currency);

    void setForm(const domain::SupplyForm &form);
    domain::SupplyForm form() const;
    void showMissingFields() override;

    QComboBox *productChoice() const { return m_product; }
    QLineEdit *nameEdit() const { return m_name; }
    widgets::DateField *dateField() const { return m_date; }
    QComboBox *purposeChoice() const { return m_purpose; }
    QComboBox *categoryChoice() const { return m_category; }
    widgets::ChoiceWithOther *purchaseUnitChoice() const { return m_purchaseUnit; }
    widgets::ChoiceWithOther *saleUnitChoice() const { return m_saleUnit; }
    QLineEdit *unitsPerPurchaseEdit() const { return m_unitsPerPurchase; }
    QLineEdit *quantityEdit() const { return m_quantity; }
    QLineEdit *packagingPriceEdit() const { return m_packagingPrice; }
    QLineEdit *thresholdEdit() const { return m_threshold; }
    QCheckBox *restaurantBox() const { return m_restaurant; }
    QLineEdit *sellPriceEdit() const { return m_sellPrice; }
    QLabel *summaryLabel() const { return m_summary; }
    QLabel *unitCostLabel() const { return m_unitCost; }
    QLabel *kitchenHint() const { return m_kitchenHint; }
    widgets::Button *saveButton() const { return m_save; }

Q_SIGNALS:
    // The user chose a product in the list ("" for a new product).
    void productChosen(const QString &productId);

private:
    void purposeChosen();
    void updateTexts();

    QString m_currency;
    bool m_filling = false;
    QComboBox *m_product;
    QLineEdit *m_name;
    widgets::DateField *m_date;
    QComboBox *m_purpose;
    QComboBox *m_category;
    widgets::ChoiceWithOther *m_purchaseUnit;
    widgets::ChoiceWithOther *m_saleUnit;
    QLabel *m_unitsCaption;
    QLineEdit *m_unitsPerPurchase;
    QLabel *m_kitchenHint;
    QLabel *m_quantityCaption;
    QLineEdit *m_quantity;
    QLabel *m_priceCaption;
    QLineEdit *m_packagingPrice;
    QWidget *m_unitCostBox;
    QLabel *m_unitCostCaption;
    QLabel *m_unitCost;
    QLabel *m_thresholdCaption;
    QLineEdit *m_threshold;
    QCheckBox *m_restaurant;
    QLabel *m_sellCaption;
    QLineEdit *m_sellPrice;
    QLabel *m_summary;
    widgets::Button *m_save;
};

} // namespace orvalia::restaurant
