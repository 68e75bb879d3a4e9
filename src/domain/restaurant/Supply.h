#pragma once

#include "domain/Decision.h"
#include "domain/restaurant/Stock.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace orvalia::domain {

class IdSource;

// The supply form as the user left it: numbers are the texts typed ("7 200,50" reads as
// 7200.5; empty quantity and prices count as 0).
struct SupplyForm {
    QString productId; // empty: a new product
    QString name;
    QDate date;
    QString purpose = stockPurpose::kitchenRaw;
    QString category = QStringLiteral("Cuisine");
    QString purchaseUnit = QStringLiteral("Pack");
    QString saleUnit = QStringLiteral("unité");
    QString unitsPerPurchase = QStringLiteral("1");
    QString quantity;
    QString packagingPrice;
    QString threshold = QStringLiteral("5");
    bool sendToRestaurant = false;
    QString sellPrice;

    // The defaults of a new product, dated `today`.
    static SupplyForm blank(const QDate &today);
    // The form on a stored product: its details, the quantity bought emptied, dated `today`.
    static SupplyForm forProduct(const InventoryItem &item, const QDate &today);
};

// What choosing a purpose does to the form: the category and the restaurant box follow it.
void applyPurpose(SupplyForm &form, const QString &purpose);

namespace supplyMessages {
inline const QString nameMissing = QStringLiteral("Veuillez saisir la dénomination du produit.");
// "AUTRE (À PRÉCISER)" chosen and its text left empty.
inline const QString purchaseUnitMissing = QStringLiteral("Veuillez préciser l'unité d'achat.");
inline const QString saleUnitMissing = QStringLiteral("Veuillez préciser l'unité de vente / consommation.");
inline const QString badQuantity = QStringLiteral("La quantité achetée doit être positive ou nulle.");
inline const QString badUnitsPerPurchase =
    QStringLiteral("Le nombre d'unités contenues dans chaque conditionnement doit être supérieur à zéro.");
inline const QString packagingPriceMissing =
    QStringLiteral("Indiquez le prix d'achat du carton / pack / bidon / conditionnement.");
inline const QString sellPriceMissing =
    QStringLiteral("Le prix de vente est obligatoire pour un stock envoyé vers la restauration.");
inline const QString duplicateName =
    QStringLiteral("Un produit portant ce nom existe déjà. Sélectionnez-le pour l’approvisionner.");
inline const QString zeroStockQuestion = QStringLiteral("Créer ce produit avec un stock initial à zéro ?");
inline const QString updateQuestion =
    QStringLiteral("Confirmer cet approvisionnement / cette mise à jour du produit ?");
inline const QString createQuestion = QStringLiteral("Confirmer la création et l’entrée de ce stock ?");
} // namespace supplyMessages

// The message of the first check the form fails, or the empty text.
QString supplyRefusal(const Records &records, const SupplyForm &form);
// The questions to confirm, in order, once the checks pass.
QStringList supplyQuestions(const Records &records, const SupplyForm &form);
// The live summary under the form: the entry in sale units and the expense, or the invitation
// to type a quantity.
QString supplySummary(const SupplyForm &form, const QString &currency);
// The purchase cost of one sale unit as the form shows it, or "—".
QString computedUnitCost(const SupplyForm &form, const QString &currency);

// Saves a supply (the questions answered yes): the product written, an IN movement when some
// stock enters, and its "Achat Stock" expense when it cost something. Refused with the first
// failed check's message.
Decision saveSupply(const Records &records, const SupplyForm &form, IdSource &ids);

// The four lines of the question asked before a product is deleted.
QString deleteProductQuestion(const InventoryItem &item);
// Removes the product, its movements and the transactions that refer to those movements.
Decision deleteProduct(const Records &records, const QString &productId);

} // namespace orvalia::domain
