#pragma once

#include "domain/RecordList.h"

#include "domain/Decision.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvalia::domain {

class Clock;
class IdSource;
class Records;

namespace orderStatus {
inline const QString pending = QStringLiteral("En attente");
inline const QString addedToBill = QStringLiteral("Ajouté facture");
inline const QString paid = QStringLiteral("Payé");
} // namespace orderStatus

namespace billingMode {
inline const QString immediate = QStringLiteral("immediate");
inline const QString clientBill = QStringLiteral("client-bill");
} // namespace billingMode

namespace orderSource {
inline const QString menu = QStringLiteral("menu");
inline const QString stock = QStringLiteral("stock");
} // namespace orderSource

// Milliseconds since the epoch of an ISO-8601 moment; 0 when the text is not one.
qint64 momentMillis(const QString &text);

// One line of an order as stored in its `items`.
struct OrderLine {
    QString itemId;
    QString source = orderSource::menu; // a line without source is a menu line
    QString name;
    int quantity = 1;
    double priceAtOrder = 0;

    bool isStock() const { return source == orderSource::stock; }
    // Reads a stored line: a missing quantity or one below 1 reads as 1, an unreadable price as 0.
    static OrderLine fromJson(const QJsonObject &line);
    // With `menuItemId` or `inventoryItemId` beside `itemId`, as the source says.
    QJsonObject toJson() const;
    double total() const { return priceAtOrder * quantity; }
};

// The name an order line shows: its own, else the stock product's or menu item's of today, else
// "Produit stock" or "Menu".
QString resolveOrderLineName(const Records &records, const QJsonObject &line);

// Whether the establishment records its guests' arrivals: some booking was ever checked in.
bool recordsArrivals(const Records &records);
// A booking is a current stay when its guest is in the room (arrived, not departed, whatever the
// dates and the payment). Where arrivals are not recorded, an awaited booking whose period
// [startDate, endDate) contains today stands for its guest.
bool isActiveStay(const QJsonObject &booking, const QString &today, bool arrivalsRecorded);
// The current stays in booking order.
QList<QJsonObject> currentStays(const Records &records, const QString &today);
// The current stay of a guest or of a room, if any.
std::optional<QJsonObject> currentStayOfGuest(const Records &records, const QString &guestId,
                                              const QString &today);
std::optional<QJsonObject> currentStayOfRoom(const Records &records, const QString &roomId,
                                             const QString &today);

// Whether an open order goes to a client's bill ("À ajouter facture") rather than being cashed in
// at the restaurant.
bool goesToClientBill(const QJsonObject &order);
// "Chambre {number}" for a room order, else "Table {tableNumber}", "?" for what is missing.
QString orderPlace(const Records &records, const QJsonObject &order);

// What the orders need from every stored order, read once per change of the orders and kept
// beside them: the lists of thousands of paid orders are walked on these small entries.
struct OrderDigest {
    enum class State : quint8 { Open, AddedToBill, Paid, Other };
    struct Entry {
        quint64 idKey = 0;
        qint64 createdMs = 0; // 0 when `createdAt` is not a moment
        double total = 0;     // 0 when not a number
        State state = State::Open;
        bool billCandidate = false; // not paid, and added to a bill or a room order of no billing mode
    };
    std::vector<Entry> entries; // one per order, in collection order
    double totalSum = 0;

    static Entry readEntry(const QJsonObject &order);
    static Entry readEntry(const RecordFields &order);
    static OrderDigest read(const RecordList &orders);
    // Brings a digest of the orders before a change in line with the orders after it; false when the
    // change is not one it can follow (the digest is then read again).
    bool follow(const RecordList &orders, const QList<Change::Operation> &operations);
};
std::shared_ptr<const OrderDigest> orderDigest(const Records &records);

// Positions of the open orders (neither "Payé" nor "Ajouté facture"), in collection order.
std::vector<qsizetype> openOrderPositions(const Records &records);
// Positions of the history ("Payé" or "Ajouté facture"), newest `createdAt` first.
std::vector<qsizetype> orderHistoryPositions(const Records &records);
// The position of an order, or -1.
qsizetype orderPosition(const Records &records, const QString &orderId);

// The cart of the order dialog.
struct CartLine {
    QString itemId;
    QString source;
    QString name;
    double price = 0;
    int quantity = 1;
};

// The stock product behind a stock line, as the cart checks it.
struct StockOffer {
    QString id;
    QString name;
    double quantity = 0;
    QString unit; // `saleUnit`, else `unit`
    double sellPrice = 0;
    double buyPrice = 0;
    bool sendToRestaurant = false;
};
std::optional<StockOffer> stockOffer(const Records &records, const QString &productId);

// The stock products offered to the restaurant: sent to it, with a sale price above 0.
QList<StockOffer> restaurantStockOffers(const Records &records);

// Cart operations; each returns the refusal to show, the cart then being unchanged.
std::optional<QString> addToCart(QList<CartLine> &cart, const Records &records, const QString &itemId,
                                 const QString &source);
// The quantity as typed: its whole part, at least 1; what is not a number gives 1.
int typedQuantity(const QString &text);
std::optional<QString> setCartQuantity(QList<CartLine> &cart, const Records &records, int index,
                                       int quantity);
// "−" and "+": a result of 0 or less removes the line.
std::optional<QString> stepCartQuantity(QList<CartLine> &cart, const Records &records, int index, int step);
double cartTotal(const QList<CartLine> &cart);

// What the order dialog holds when "Confirmer la commande" is pressed.
struct OrderForm {
    enum class Target { Table, Room };
    Target target = Target::Table;
    QString tableId;
    QString roomId;
    QString guestId; // the guest picked for a table order
    QString billing = billingMode::immediate;
    QList<CartLine> cart;
};
// Whether the confirm button can be pressed.
bool canConfirmOrder(const Records &records, const OrderForm &form, const QString &today);
// Records the order at the front of the orders, lowers the stock of its stock lines and writes
// their OUT movements.
Decision confirmOrder(const Records &records, const OrderForm &form, const Clock &clock, IdSource &ids);

namespace orderMessages {
inline const QString noHotelGuest = QStringLiteral("Aucun client hôtelier n’est lié à cette commande.");
inline const QString addToBillQuestion =
    QStringLiteral("Ajouter cette dépense de restauration à la facturation du client ?");
inline const QString addToBillConfirm = QStringLiteral("Ajouter à la facture");
inline const QString nameRequired =
    QStringLiteral("Renseignez au minimum le nom du client avant de générer sa facture.");
inline const QString deleteConfirm = QStringLiteral("Supprimer");
// An order settled at another desk, or put on its guest's bill there, while this one was at it.
inline const QString alreadyPaid = QStringLiteral("Cette commande a déjà été encaissée.");
inline const QString alreadyOnBill = QStringLiteral("Cette commande est déjà sur la facture du client.");
} // namespace orderMessages

// Puts an open order on its guest's bill; refused when the order has no guest, or one that no
// longer exists, and when it was paid or put on the bill already. `addedToBillAt` is the clock
// read once.
Decision addOrderToBill(const Records &records, const QString &orderId, const Clock &clock);
// The checks of addOrderToBill alone, for the view to speak before asking its question (the change
// itself is made once the question is answered): ignored for a missing order, refused as
// addOrderToBill refuses, else accepted with nothing to change.
Decision canAddOrderToBill(const Records &records, const QString &orderId);

// The customer fields of the cash-in dialog.
struct CashInForm {
    QString name;
    QString phone;
    QString idCard;
    QString address;
};
// The fields as the dialog opens: from the linked guest, else the order's own customer fields.
CashInForm cashInPrefill(const Records &records, const QJsonObject &order);

struct CashIn {
    Decision decision;
    QJsonObject invoice; // the document to print, when an invoice was asked for
    QJsonObject order;   // the order as the change stores it
};
// Settles an order at the restaurant: "Payé", the customer fields, and one revenue transaction
// with the tax unless one already refers to the order.
CashIn cashInOrder(const Records &records, const QString &orderId, const CashInForm &form, bool withInvoice,
                   const Clock &clock, IdSource &ids);

// The question asked before deleting history rows.
QString historyDeletionQuestion(const Records &records, const QStringList &orderIds);
Decision deleteOrderHistory(const Records &records, const QStringList &orderIds);

} // namespace orvalia::domain
