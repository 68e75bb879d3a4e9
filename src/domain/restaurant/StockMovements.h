#pragma once

#include "domain/Decision.h"
#include "domain/restaurant/Stock.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace orvalia::domain {

class Clock;
class IdSource;

namespace movementMessages {
inline const QString badCount = QStringLiteral("Quantité réelle invalide.");
inline const QString badQuantity = QStringLiteral("Quantité invalide.");
inline const QString defaultCountComment = QStringLiteral("Inventaire manuel / consommation interne");
} // namespace movementMessages

// The manual count of a product kept by hand: the stock found (a typed text), the day, a comment.
struct CountForm {
    QString count;
    QDate date;
    QString comment = movementMessages::defaultCountComment;
};

// Records a manual count: an ADJUST movement from the current quantity to the count, and the
// product's quantity set to it. Ignored while the count is blank; refused when it is not a number
// of at least 0. No transaction is written.
Decision saveManualCount(const Records &records, const QString &productId, const CountForm &form,
                         IdSource &ids);

// The correction of a movement: for ADJUST the stock found after it, for IN and OUT the quantity
// moved; the day and the comment.
struct MovementEditForm {
    QString value;
    QDate date;
    QString comment;

    // The form on a stored movement; a movement without a readable date is proposed today.
    static MovementEditForm fromMovement(const StockMovement &movement, const QDate &today);
};

// Corrects a movement, keeping its type, rebuilds its product's chain and brings the purchase
// expense of an IN movement in line (its date and amount). Refused when the value is not a number
// of at least 0.
Decision editMovement(const Records &records, const QString &movementId, const MovementEditForm &form,
                      const Clock &clock);

// "Annuler ce mouvement de {label} pour "{name}" ? Le stock sera recalculé…"
QString cancelMovementQuestion(const Records &records, const QString &movementId);
// Removes a movement, rebuilds its product's chain from the remaining movements and removes the
// transactions that refer to it.
Decision cancelMovement(const Records &records, const QString &movementId, const Clock &clock);

// A product's quantity rebuilt from its movements.
struct StockChain {
    QJsonObject product;
    // The movements after the change, in date order, with their stocks rewritten.
    QList<QJsonObject> movements;
    // Which of them hold other values than they were given.
    QList<bool> rewritten;
};

// Replays a product's movements in date order (equal dates keep their stored order) from the
// stock it had before its first movement, as the movements stood before the change: IN adds,
// OUT takes away down to 0, ADJUST sets the stock (at least 0). Nothing when there is no product.
std::optional<StockChain> rebuildStockChain(const QJsonObject *product, const QList<QJsonObject> &before,
                                            QList<QJsonObject> after, const QString &now);

// Adds to `change` the removal of the movements at these positions of the stored list.
void removeMovements(const Records &records, const std::vector<qsizetype> &positions, Change &change);
// Adds to `change` the removal of every transaction that refers to one of these movements.
void removeTransactionsOfMovements(const Records &records, const QSet<QString> &movementIds, Change &change);

} // namespace orvalia::domain
