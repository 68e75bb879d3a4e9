/*
 * Carries a restaurant order from the cart to its payment or a client's bill, and then to the
 * history. The cart functions change the list they are given; confirming, billing, cashing in and
 * deleting leave the records alone and return a Decision holding the Change to apply. Orders are
 * found through a digest derived from the records, whose entries stand at the same indexes as the
 * stored orders, so a position found in one can be used in the other.
 */
#include "Orders.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/Records.h"
#include "domain/Settings.h"
#include "domain/frontdesk/Booking.h"
#include "domain/ledger/Transaction.h"
#include "domain/restaurant/Menu.h"
#include "domain/restaurant/OrderDocuments.h"
#include "domain/restaurant/Stock.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace orvalia::domain {

namespace {

// An amount that is not a finite number counts as 0, so that one bad field cannot spoil a sum or a
// stock level.
double amountOrZero(const QJsonValue &value) {
    const double amount = toAmount(value);
    return std::isfinite(amount) ? amount : 0.0;
}

QString roomNumberOf(const Records &records, const QString &roomId) {
    if (roomId.isEmpty())
        return {};
    const RecordList &rooms = records.list(CollectionId::Rooms);
    const qsizetype index = indexOfRecord(rooms, roomId);
    return index < 0 ? QString() : textField(rooms.at(index).toObject(), QLatin1StringView("number"));
}

QJsonObject recordById(const RecordList &list, const QString &id) {
    if (id.isEmpty())
        return {};
    const qsizetype index = indexOfRecord(list, id);
    return index < 0 ? QJsonObject() : list.at(index).toObject();
}

// An empty value removes the key rather than storing an empty text, so a field cleared by the user
// also disappears from a record that had it.
void insertIfNotEmpty(QJsonObject &record, const QString &key, const QString &value) {
    if (value.isEmpty())
        record.remove(key);
    else
        record.insert(key, value);
}

} // namespace

// The stored form "YYYY-MM-DDTHH:MM:SS.mmmZ" is read by hand (years of orders are read at once),
// any other by Qt.
qint64 momentMillis(const QString &text) {
    // 0 stands for a missing or unreadable moment. Such orders sort as the oldest in the history.
    if (text.isEmpty())
        return 0;
    // The length is tested first, which keeps each `at` below within the text. The separators then
    // fix where each number starts.
    if (text.size() == 24 && text.at(4) == u'-' && text.at(7) == u'-' && text.at(10) == u'T' &&
        text.at(13) == u':' && text.at(16) == u':' && text.at(19) == u'.' && text.at(23) == u'Z') {
        const auto number = [&text](int from, int length) {
            int value = 0;
            for (int i = from; i < from + length; ++i) {
                const char16_t c = text.at(i).unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                value = value * 10 + (c - u'0');
            }
            return value;
        };
        const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
        const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2), ms = number(20, 3);
        const QDate date(year, month, day);
        // A time outside these ranges, such as hour 24 or second 60, is not refused here: it
        // leaves the quick reading and is given to Qt below.
        if (date.isValid() && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 &&
            second < 60 && ms >= 0) {
            // 2440588 is the Julian day of 1970-01-01, so the difference counts days since the
            // epoch. For "1970-01-02T01:00:00.000Z" it is 1, and the result is 86,400,000 +
            // 3,600,000 = 90,000,000. The day is multiplied as a 64-bit value, since the
            // milliseconds of a present date do not fit in 32 bits.
            return (date.toJulianDay() - 2440588) * 86'400'000LL + hour * 3'600'000LL + minute * 60'000LL +
                   second * 1000LL + ms;
        }
    }
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    return moment.isValid() ? moment.toMSecsSinceEpoch() : 0;
}

OrderLine OrderLine::fromJson(const QJsonObject &line) {
    OrderLine result;
    result.itemId = textField(line, QLatin1StringView("itemId"));
    const QString source = textField(line, QLatin1StringView("source"));
    // Any source other than stock, a missing one included, is read as the menu.
    result.source = source == orderSource::stock ? orderSource::stock : orderSource::menu;
    result.name = textField(line, QLatin1StringView("name"));
    const double quantity = toAmount(line.value(QLatin1StringView("quantity")));
    // A line counts for at least one unit: 2.9 is cut to 2, while 0.5, a negative or an unreadable
    // quantity gives 1. The upper bound is applied before the cast, because converting a double
    // too large for an int is undefined.
    result.quantity =
        std::isfinite(quantity) && quantity >= 1 ? static_cast<int>(std::min(quantity, 1e6)) : 1;
    result.priceAtOrder = amountOrZero(line.value(QLatin1StringView("priceAtOrder")));
    return result;
}

QJsonObject OrderLine::toJson() const {
    QJsonObject line{{QStringLiteral("itemId"), itemId},
                     {QStringLiteral("source"), source},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("quantity"), quantity},
                     {QStringLiteral("priceAtOrder"), priceAtOrder}};
    // The id is written a second time under the key of its source, which is the key
    // resolveOrderLineName tries first.
    line.insert(isStock() ? QStringLiteral("inventoryItemId") : QStringLiteral("menuItemId"), itemId);
    return line;
}

// The name is searched from the most to the least faithful: the one stored on the line, then the
// present name of the product or dish, then a general label. A line whose product was deleted
// therefore still has something to show.
QString resolveOrderLineName(const Records &records, const QJsonObject &line) {
    const QString own = textField(line, QLatin1StringView("name"));
    if (!own.isEmpty())
        return own;
    const bool stock = textField(line, QLatin1StringView("source")) == orderSource::stock;
    QString id =
        textField(line, stock ? QLatin1StringView("inventoryItemId") : QLatin1StringView("menuItemId"));
    // Lines without the key of their source are looked up by the common `itemId`.
    if (id.isEmpty())
        id = textField(line, QLatin1StringView("itemId"));
    const QJsonObject item =
        recordById(records.list(stock ? CollectionId::Inventory : CollectionId::Menu), id);
    const QString name = textField(item, QLatin1StringView("name"));
    if (!name.isEmpty())
        return name;
    return stock ? QStringLiteral("Produit stock") : QStringLiteral("Menu");
}

// One arrival among all the bookings is enough. The answer decides for the whole hotel how
// isActiveStay judges a stay: by recorded arrivals, or by dates.
bool recordsArrivals(const Records &records) {
    for (const QJsonValue &value : records.list(CollectionId::Bookings)) {
        if (Booking::fromJson(value.toObject()).hasArrived())
            return true;
    }
    return false;
}

bool isActiveStay(const QJsonObject &booking, const QString &today, bool arrivalsRecorded) {
    const Booking stay = Booking::fromJson(booking);
    // Whether the stay is paid says nothing of whether the guest is there.
    if (stay.isInRoom())
        return true;
    // Once arrivals are recorded, a guest not marked in the room is not counted as there, even on
    // a day of the stay. The dates decide only where no arrival is recorded at all, and only for a
    // booking that still holds its room.
    if (arrivalsRecorded || !stay.holdsRoom() || stay.hasArrived())
        return false;
    return stay.coversDay(today);
}

QList<QJsonObject> currentStays(const Records &records, const QString &today) {
    // Asked once before the loop, as the answer is the same for each booking and costs a pass over
    // them.
    const bool arrivalsRecorded = recordsArrivals(records);
    QList<QJsonObject> stays;
    for (const QJsonValue &value : records.list(CollectionId::Bookings)) {
        const QJsonObject booking = value.toObject();
        if (isActiveStay(booking, today, arrivalsRecorded))
            stays.append(booking);
    }
    return stays;
}

std::optional<QJsonObject> currentStayOfGuest(const Records &records, const QString &guestId,
                                              const QString &today) {
    // Without this test, an empty id would match the first current stay that has no guest.
    if (guestId.isEmpty())
        return std::nullopt;
    // With several current stays for one guest, the first in booking order is taken.
    for (const QJsonObject &stay : currentStays(records, today)) {
        if (textField(stay, QLatin1StringView("guestId")) == guestId)
            return stay;
    }
    return std::nullopt;
}

std::optional<QJsonObject> currentStayOfRoom(const Records &records, const QString &roomId,
                                             const QString &today) {
    if (roomId.isEmpty())
        return std::nullopt;
    for (const QJsonObject &stay : currentStays(records, today)) {
        if (textField(stay, QLatin1StringView("roomId")) == roomId)
            return stay;
    }
    return std::nullopt;
}

bool goesToClientBill(const QJsonObject &order) {
    // Either sign is enough: an order taken for a room goes to the client's bill even when its
    // billing mode is missing or says otherwise.
    return textField(order, QLatin1StringView("billingMode")) == billingMode::clientBill ||
           !textField(order, QLatin1StringView("roomId")).isEmpty();
}

QString orderPlace(const Records &records, const QJsonObject &order) {
    const QString roomId = textField(order, QLatin1StringView("roomId"));
    if (!roomId.isEmpty()) {
        const QString number = roomNumberOf(records, roomId);
        // A room that was deleted or has no number shows "?", so the place still reads as a room.
        return QStringLiteral("Chambre ") + (number.isEmpty() ? QStringLiteral("?") : number);
    }
    const QString table = textField(order, QLatin1StringView("tableNumber"));
    return QStringLiteral("Table ") + (table.isEmpty() ? QStringLiteral("?") : table);
}

// --- The digest of the orders ---

OrderDigest::Entry OrderDigest::readEntry(const QJsonObject &order) {
    return readEntry(RecordFields(order));
}

// Reads an order once for the lists that need its state, date and amount. A status that is neither
// paid nor added to a bill, a missing one included, makes the order open, so it stays visible
// among those to settle.
OrderDigest::Entry OrderDigest::readEntry(const RecordFields &order) {
    Entry entry;
    entry.idKey = recordKey(textField(order, QLatin1StringView("id")));
    entry.createdMs = momentMillis(order.value(QLatin1StringView("createdAt")).toString());
    const double total = toAmount(order.value(QLatin1StringView("totalPrice")));
    entry.total = std::isfinite(total) ? total : 0.0;
    const QString status = order.value(QLatin1StringView("status")).toString();
    if (status == orderStatus::paid)
        entry.state = State::Paid;
    else if (status == orderStatus::addedToBill)
        entry.state = State::AddedToBill;
    else
        entry.state = State::Open;
    // An order already added to a bill is a candidate whatever its other fields. An open one is a
    // candidate when it has a room but no billing mode; an open order with a mode written on it is
    // not, even if that mode is the client's bill.
    if (entry.state == State::AddedToBill) {
        entry.billCandidate = true;
    } else if (entry.state == State::Open) {
        entry.billCandidate = textField(order, QLatin1StringView("billingMode")).isEmpty() &&
                              !textField(order, QLatin1StringView("roomId")).isEmpty();
    }
    return entry;
}

OrderDigest OrderDigest::read(const RecordList &orders) {
    OrderDigest digest;
    digest.entries.reserve(static_cast<std::size_t>(orders.size()));
    for (qsizetype i = 0; i < orders.size(); ++i) {
        digest.entries.push_back(readEntry(orders.fieldsAt(i)));
        digest.totalSum += digest.entries.back().total;
    }
    return digest;
}

// Brings the digest in line with the changes done, without reading all the orders again. The rule
// to keep is that entry i describes order i: inserts go to the same end as in the list, a replaced
// order keeps its place and a removed one closes the gap. False means the changes could not be
// followed; some may already have been applied by then, so the digest must not be used.
bool OrderDigest::follow(const RecordList &orders, const QList<Change::Operation> &operations) {
    const auto find = [this](const QString &id) {
        const quint64 key = recordKey(id);
        return std::find_if(entries.begin(), entries.end(), [key](const Entry &e) { return e.idKey == key; });
    };
    for (const Change::Operation &operation : operations) {
        if (const auto *insert = std::get_if<Change::Insert>(&operation)) {
            const Entry entry = readEntry(insert->record);
            if (insert->atStart)
                entries.insert(entries.begin(), entry);
            else
                entries.push_back(entry);
        } else if (const auto *replace = std::get_if<Change::Replace>(&operation)) {
            // The entry is found by the key of the record's id, since the place in the list may
            // have moved with earlier operations.
            const auto it = find(textField(replace->record, QLatin1StringView("id")));
            if (it == entries.end())
                return false;
            *it = readEntry(replace->record);
        } else if (const auto *remove = std::get_if<Change::Remove>(&operation)) {
            const auto it = find(remove->id);
            if (it == entries.end())
                return false;
            entries.erase(it);
        } else {
            return false;
        }
    }
    // A last check on the count: with a different number of entries, the positions would point at
    // other orders.
    if (static_cast<qsizetype>(entries.size()) != orders.size())
        return false;
    // The sum is taken afresh in stored order, as `read` does. Adding and subtracting single
    // totals would let rounding errors build up and drift from what a full reading gives.
    totalSum = 0;
    for (const Entry &entry : entries)
        totalSum += entry.total;
    return true;
}

std::shared_ptr<const OrderDigest> orderDigest(const Records &records) {
    return records.derived<OrderDigest>(
        CollectionId::Orders, OrderDigest::read,
        [](OrderDigest &digest, const RecordList &orders, const QList<Change::Operation> &done) {
            return digest.follow(orders, done);
        });
}

// The positions are those of the stored list, in its order, and hold until the orders change.
std::vector<qsizetype> openOrderPositions(const Records &records) {
    const auto digest = orderDigest(records);
    std::vector<qsizetype> positions;
    for (std::size_t i = 0; i < digest->entries.size(); ++i) {
        if (digest->entries[i].state == OrderDigest::State::Open)
            positions.push_back(static_cast<qsizetype>(i));
    }
    return positions;
}

std::vector<qsizetype> orderHistoryPositions(const Records &records) {
    const auto digest = orderDigest(records);
    const auto &entries = digest->entries;
    std::vector<qsizetype> positions;
    positions.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].state == OrderDigest::State::Paid ||
            entries[i].state == OrderDigest::State::AddedToBill)
            positions.push_back(static_cast<qsizetype>(i));
    }
    // The comparison is strict, as the sort requires, and a stable sort leaves orders of the same
    // moment in stored order. Positions are sorted rather than entries, because the digest is
    // shared and must keep its order.
    const auto newerFirst = [&entries](qsizetype a, qsizetype b) {
        return entries[static_cast<std::size_t>(a)].createdMs >
               entries[static_cast<std::size_t>(b)].createdMs;
    };
    // The orders are kept newest first: the sort has usually nothing to do.
    if (!std::is_sorted(positions.begin(), positions.end(), newerFirst))
        std::stable_sort(positions.begin(), positions.end(), newerFirst);
    return positions;
}

// The digest and the list are taken from the same records, so the index of an entry is also that
// of its order. Callers test for a negative position, which means the order is not there.
qsizetype orderPosition(const Records &records, const QString &orderId) {
    return indexOfRecordByKey(orderDigest(records)->entries, records.list(CollectionId::Orders), orderId);
}

// --- What can be ordered ---

std::optional<StockOffer> stockOffer(const Records &records, const QString &productId) {
    if (productId.isEmpty())
        return std::nullopt;
    const RecordList &inventory = records.list(CollectionId::Inventory);
    const qsizetype index = indexOfRecord(inventory, productId);
    if (index < 0)
        return std::nullopt;
    const InventoryItem item = InventoryItem::fromJson(inventory.at(index).toObject());
    // A missing price is offered as 0. The offer is given even when the product is not sent to the
    // restaurant: the flag is passed on for the caller to judge.
    return StockOffer{productId,
                      item.name,
                      item.quantity,
                      item.saleUnit,
                      item.sellPrice.value_or(0),
                      item.buyPrice.value_or(0),
                      item.sendToRestaurant};
}

QList<StockOffer> restaurantStockOffers(const Records &records) {
    QList<StockOffer> offers;
    for (const QJsonValue &value : records.list(CollectionId::Inventory)) {
        const InventoryItem item = InventoryItem::fromJson(value.toObject());
        // A product without a sale price, or at 0, is left out of the list. One that has run out
        // stays in it, and addToCart refuses it with a message.
        if (item.sendToRestaurant && item.sellPrice.value_or(0) > 0) {
            offers.append({item.id, item.name, item.quantity, item.saleUnit, item.sellPrice.value_or(0),
                           item.buyPrice.value_or(0), true});
        }
    }
    return offers;
}

// --- The cart ---

std::optional<QString> addToCart(QList<CartLine> &cart, const Records &records, const QString &itemId,
                                 const QString &source) {
    // The source is part of the match, because a dish and a product may carry the same id and must
    // stay separate lines.
    const auto existing = std::find_if(cart.begin(), cart.end(), [&](const CartLine &line) {
        return line.itemId == itemId && line.source == source;
    });
    if (source == orderSource::stock) {
        const std::optional<StockOffer> offer = stockOffer(records, itemId);
        if (!offer)
            return std::nullopt;
        // The stock must cover the line after the addition, not just the added unit: with 3 in the
        // cart and 3 in stock, 4 are wanted and the message is returned with the cart unchanged.
        // Nothing returned means the unit was added or the product is unknown.
        const int wanted = (existing == cart.end() ? 0 : existing->quantity) + 1;
        if (wanted > offer->quantity)
            return QStringLiteral("Stock insuffisant pour %1.").arg(offer->name);
        if (existing != cart.end())
            existing->quantity = wanted;
        else
            cart.append({itemId, source, offer->name, offer->sellPrice, 1});
        return std::nullopt;
    }
    if (existing != cart.end()) {
        ++existing->quantity;
        return std::nullopt;
    }
    const QJsonObject record = recordById(records.list(CollectionId::Menu), itemId);
    if (record.isEmpty())
        return std::nullopt;
    const MenuItem item = MenuItem::fromJson(record);
    // The name and the price are copied into the line, so a menu changed afterwards does not alter
    // a cart already begun.
    cart.append({itemId, orderSource::menu, item.name, item.price, 1});
    return std::nullopt;
}

// Turns what was typed into a usable quantity, with a comma or a point: "2,7" gives 2, while
// "0,5", "abc" and an empty text give 1. The value is bounded before the cast so that it fits an
// int.
int typedQuantity(const QString &text) {
    bool ok = false;
    const double number = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(number) || number < 1)
        return 1;
    return static_cast<int>(std::min(std::floor(number), 1e6));
}

std::optional<QString> setCartQuantity(QList<CartLine> &cart, const Records &records, int index,
                                       int quantity) {
    if (index < 0 || index >= cart.size())
        return std::nullopt;
    CartLine &line = cart[index];
    // Zero and negative quantities are raised to 1 here; removing a line is the work of
    // stepCartQuantity.
    quantity = std::max(quantity, 1);
    if (line.source == orderSource::stock) {
        // A product that no longer exists sets no limit here, and the quantity is taken.
        // confirmOrder refuses such a line later.
        if (const std::optional<StockOffer> offer = stockOffer(records, line.itemId);
            offer && quantity > offer->quantity) {
            return QStringLiteral("Stock insuffisant pour %1. Stock disponible : %2 %3.")
                .arg(line.name, quantityText(offer->quantity), offer->unit);
        }
    }
    line.quantity = quantity;
    return std::nullopt;
}

std::optional<QString> stepCartQuantity(QList<CartLine> &cart, const Records &records, int index, int step) {
    if (index < 0 || index >= cart.size())
        return std::nullopt;
    const int next = cart[index].quantity + step;
    // Stepping down from 1 removes the line. This must come before setCartQuantity, which would
    // bring the quantity back to 1.
    if (next <= 0) {
        cart.removeAt(index);
        return std::nullopt;
    }
    return setCartQuantity(cart, records, index, next);
}

// The sum is not rounded here; confirmOrder rounds it once when it stores the order.
double cartTotal(const QList<CartLine> &cart) {
    double total = 0;
    for (const CartLine &line : cart)
        total += line.price * line.quantity;
    return total;
}

// --- Confirming ---

bool canConfirmOrder(const Records &records, const OrderForm &form, const QString &today) {
    // A quick test of the form, without the stock and without looking up the table. confirmOrder
    // checks both, so a form that passes here can still be refused or ignored there.
    if (form.cart.isEmpty())
        return false;
    if (form.target == OrderForm::Target::Table)
        return !form.tableId.isEmpty();
    return currentStayOfRoom(records, form.roomId, today).has_value();
}

// Builds the whole effect of an order as one Change: the order itself, the lowered stock and the
// stock movements. All the checks come before the Change is begun, so a refusal leaves nothing
// half done.
Decision confirmOrder(const Records &records, const OrderForm &form, const Clock &clock, IdSource &ids) {
    const QString today = todayText(clock);
    QJsonObject table;
    std::optional<QJsonObject> roomStay;
    if (form.target == OrderForm::Target::Table) {
        table = recordById(records.list(CollectionId::Tables), form.tableId);
        if (table.isEmpty())
            return Decision::ignored();
    } else {
        roomStay = currentStayOfRoom(records, form.roomId, today);
        if (!roomStay)
            return Decision::ignored();
    }
    if (form.cart.isEmpty())
        return Decision::ignored();

    // The stock is checked once more: it may have fallen since the lines were added.
    QHash<QString, int> wanted;
    for (const CartLine &line : form.cart) {
        if (line.source != orderSource::stock)
            continue;
        // The lines of one product are added up before the comparison. With 6 in stock, a line of
        // 3 passes, but a second line of 4 for the same product brings the sum to 7 and the order
        // is refused, though each line alone would fit.
        wanted[line.itemId] += line.quantity;
        const std::optional<StockOffer> offer = stockOffer(records, line.itemId);
        if (!offer || offer->quantity < wanted.value(line.itemId)) {
            return Decision::refused(QStringLiteral("Stock insuffisant pour : %1")
                                         .arg(line.name.isEmpty() ? QStringLiteral("produit") : line.name));
        }
    }

    const QString now = isoMoment(clock.now());
    const bool forRoom = form.target == OrderForm::Target::Room;
    // For a room, the guest comes from the current stay, and a guest chosen in the form is not
    // used.
    const QString guestId = forRoom ? textField(*roomStay, QLatin1StringView("guestId")) : form.guestId;
    const std::optional<QJsonObject> guestStay = currentStayOfGuest(records, guestId, today);
    // A room order goes to the client's bill. A table order can do so only when its guest has a
    // current stay and the form asks for it; otherwise it is paid at once, whatever the form says.
    QString mode = billingMode::immediate;
    if (forRoom)
        mode = billingMode::clientBill;
    else if (guestStay)
        mode = form.billing == billingMode::clientBill ? billingMode::clientBill : billingMode::immediate;

    QJsonObject order{{QStringLiteral("id"), ids.newId()}};
    if (forRoom) {
        order.insert(QStringLiteral("roomId"), form.roomId);
    } else {
        order.insert(QStringLiteral("tableId"), form.tableId);
        order.insert(QStringLiteral("tableNumber"), textField(table, QLatin1StringView("name")));
    }
    insertIfNotEmpty(order, QStringLiteral("guestId"), guestId);
    const std::optional<QJsonObject> &stay = forRoom ? roomStay : guestStay;
    // The order is tied to the stay it was taken during, so a later stay of the same guest can be
    // told apart.
    if (stay)
        insertIfNotEmpty(order, QStringLiteral("linkedBookingId"), textField(*stay, QLatin1StringView("id")));
    order.insert(QStringLiteral("billingMode"), mode);
    QJsonArray items;
    // Name and price are stored with each line, which keeps the order readable and its amount
    // fixed when the menu or the stock changes.
    for (const CartLine &line : form.cart)
        items.append(OrderLine{line.itemId, line.source, line.name, line.quantity, line.price}.toJson());
    order.insert(QStringLiteral("items"), items);
    order.insert(QStringLiteral("totalPrice"), roundMoney(cartTotal(form.cart)));
    order.insert(QStringLiteral("status"), orderStatus::pending);
    order.insert(QStringLiteral("createdAt"), now);

    Change change;
    // Put at the start because the orders are kept newest first, which lets orderHistoryPositions
    // usually skip its sort.
    change.insertAtStart(CollectionId::Orders, order);
    const QString orderId = order.value(QLatin1StringView("id")).toString();
    const RecordList &inventory = records.list(CollectionId::Inventory);
    // Each product lowered once by the sum of its lines; each line has its movement, from the
    // quantity before the order.
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const qsizetype index = indexOfRecord(inventory, it.key());
        if (index < 0 || it.value() == 0)
            continue;
        // The record is changed as it stands, so that fields this code does not know of are kept.
        QJsonObject item = inventory.at(index).toObject();
        const double before = amountOrZero(item.value(QLatin1StringView("quantity")));
        // The level is held at 0 or above: 5 in stock less 2 ordered leaves 3. The stock check
        // above has already refused an order for more than there is.
        item.insert(QStringLiteral("quantity"), std::max(0.0, before - it.value()));
        item.insert(QStringLiteral("lastUpdated"), now);
        change.replace(CollectionId::Inventory, item);
    }
    for (const CartLine &line : form.cart) {
        if (line.source != orderSource::stock)
            continue;
        // Movements follow the cart line by line, while the stock was lowered by product: two
        // lines of 3 and 2 of one product give two movements and one lowering by 5.
        const qsizetype index = indexOfRecord(inventory, line.itemId);
        if (index >= 0) {
            change.insert(
                CollectionId::StockMovements,
                restaurantExitMovement(ids, now, inventory.at(index).toObject(), line.quantity, orderId));
        }
    }
    return Decision::accepted(change);
}

// --- Settling ---

Decision canAddOrderToBill(const Records &records, const QString &orderId) {
    const qsizetype position = orderPosition(records, orderId);
    if (position < 0)
        return Decision::ignored();
    const QJsonObject order = records.list(CollectionId::Orders).at(position).toObject();
    const QString status = textField(order, QLatin1StringView("status"));
    if (status == orderStatus::paid)
        return Decision::refused(orderMessages::alreadyPaid);
    if (status == orderStatus::addedToBill)
        return Decision::refused(orderMessages::alreadyOnBill);
    // A guest deleted since (an order restored from an old backup) has no bill to take the order:
    // it would stay "Ajouté facture" on nobody's bill, never to be settled.
    const QString guestId = textField(order, QLatin1StringView("guestId"));
    if (guestId.isEmpty() || indexOfRecord(records.list(CollectionId::Guests), guestId) < 0)
        return Decision::refused(orderMessages::noHotelGuest);
    return Decision::accepted(Change());
}

Decision addOrderToBill(const Records &records, const QString &orderId, const Clock &clock) {
    if (const Decision check = canAddOrderToBill(records, orderId); !check.isAccepted())
        return check;
    const qsizetype position = orderPosition(records, orderId);
    QJsonObject order = records.list(CollectionId::Orders).at(position).toObject();
    order.insert(QStringLiteral("status"), orderStatus::addedToBill);
    // The mode is written along with the status, so that goesToClientBill holds even for a table
    // order first meant to be paid at once.
    order.insert(QStringLiteral("billingMode"), billingMode::clientBill);
    order.insert(QStringLiteral("addedToBillAt"), isoMoment(clock.now()));
    return Decision::accepted(Change().replaceAt(CollectionId::Orders, order, position));
}

CashInForm cashInPrefill(const Records &records, const QJsonObject &order) {
    const QJsonObject guest =
        recordById(records.list(CollectionId::Guests), textField(order, QLatin1StringView("guestId")));
    // The guest's own record comes first, as it may have been corrected since; the fields typed on
    // the order fill what it lacks. Without a guest the record is empty, and each field falls back
    // to the order.
    const auto pick = [&](const char *guestField, const char *orderField) {
        const QString fromGuest = textField(guest, QLatin1StringView(guestField));
        return fromGuest.isEmpty() ? textField(order, QLatin1StringView(orderField)) : fromGuest;
    };
    return {pick("name", "customerName"), pick("phone", "customerPhone"), pick("idCard", "customerIdCard"),
            pick("address", "customerAddress")};
}

// Marks an order paid and returns three things: the decision, the invoice to print (empty when
// none is asked for) and the order as it will be stored. The records still hold the order unpaid
// at that point, so a caller that needs the paid one must use the returned copy.
CashIn cashInOrder(const Records &records, const QString &orderId, const CashInForm &form, bool withInvoice,
                   const Clock &clock, IdSource &ids) {
    const qsizetype position = orderPosition(records, orderId);
    if (position < 0)
        return {Decision::ignored(), {}, {}};
    // Trimmed before the test on the name, so that blanks alone do not pass for a name.
    const CashInForm typed{form.name.trimmed(), form.phone.trimmed(), form.idCard.trimmed(),
                           form.address.trimmed()};
    if (withInvoice && typed.name.isEmpty())
        return {Decision::refused(orderMessages::nameRequired), {}, {}};

    QJsonObject order = records.list(CollectionId::Orders).at(position).toObject();
    // Paid once only, whichever desk is first.
    if (textField(order, QLatin1StringView("status")) == orderStatus::paid)
        return {Decision::refused(orderMessages::alreadyPaid), {}, {}};
    // Computed while the order is still unpaid, so the rate is that of the present settings. Were
    // the status set to paid first, a `taxRate` already on the order would be used instead.
    const auto [subtotal, rate, tax, total] = cashInFigures(records, order);
    // One moment for the cash-in: the order's `paidAt` and its revenue entry.
    const QDateTime moment = clock.now();
    const QString now = isoMoment(moment);

    order.insert(QStringLiteral("status"), orderStatus::paid);
    order.insert(QStringLiteral("paidAt"), now);
    // Keeping the rate lets cashInFigures find the same tax later. `totalPrice` is left as the
    // amount before tax: storing the total there would have the tax added again when the invoice
    // is reprinted.
    order.insert(QStringLiteral("taxRate"), rate);
    // These four fields follow the form exactly: one left empty is removed from the order, even if
    // it was stored before.
    insertIfNotEmpty(order, QStringLiteral("customerName"), typed.name);
    insertIfNotEmpty(order, QStringLiteral("customerPhone"), typed.phone);
    insertIfNotEmpty(order, QStringLiteral("customerAddress"), typed.address);
    insertIfNotEmpty(order, QStringLiteral("customerIdCard"), typed.idCard);
    Change change;
    change.replaceAt(CollectionId::Orders, order, position);

    const QString tableNumber = textField(order, QLatin1StringView("tableNumber"));
    const QString roomNumber = roomNumberOf(records, textField(order, QLatin1StringView("roomId")));
    // The revenue is entered once per order. If an entry for this order exists already, the order
    // is still marked paid but no second amount is added to the takings.
    if (!hasTransactionFor(records, orderId)) {
        const QString target = !tableNumber.isEmpty() ? QStringLiteral("Table ") + tableNumber
                                                      : QStringLiteral("Chambre ") + roomNumber;
        // The entry takes the total with tax, which is the money collected, and not the order's
        // `totalPrice`.
        change.insert(CollectionId::Transactions, orderRevenue(ids, moment, orderId, target, total).toJson());
    }

    QJsonObject invoice;
    if (withInvoice) {
        invoice = order;
        // The invoice is a separate copy and may carry fields the stored order does not, such as
        // the `guest` fields, empty ones included.
        invoice.insert(QStringLiteral("guestName"), typed.name);
        invoice.insert(QStringLiteral("guestPhone"), typed.phone);
        invoice.insert(QStringLiteral("guestAddress"), typed.address);
        invoice.insert(QStringLiteral("customerIdCard"), typed.idCard);
        if (!textField(order, QLatin1StringView("roomId")).isEmpty())
            invoice.insert(QStringLiteral("roomNumber"), roomNumber);
        QJsonArray items;
        for (const QJsonValue &value : order.value(QLatin1StringView("items")).toArray()) {
            QJsonObject item = value.toObject();
            item.insert(QStringLiteral("name"), resolveOrderLineName(records, item));
            items.append(item);
        }
        invoice.insert(QStringLiteral("items"), items);
        invoice.insert(QStringLiteral("subtotal"), subtotal);
        invoice.insert(QStringLiteral("taxRate"), rate);
        invoice.insert(QStringLiteral("taxAmount"), tax);
        // In the invoice this key holds the amount with tax. For an order of 40.00 at 5.5, the
        // invoice says 42.20 while the stored order keeps 40.00.
        invoice.insert(QStringLiteral("totalPrice"), total);
    }
    return {Decision::accepted(change), invoice, order};
}

// --- The history ---

QString historyDeletionQuestion(const Records &records, const QStringList &orderIds) {
    const RecordList &orders = records.list(CollectionId::Orders);
    for (const QString &id : orderIds) {
        const qsizetype position = orderPosition(records, id);
        // One order still on a bill is enough for the stronger warning, whatever the others are.
        // Ids that no longer exist are passed over here, though they are counted in the plain
        // question below.
        if (position >= 0 && textField(orders.at(position).toObject(), QLatin1StringView("status")) ==
                                 orderStatus::addedToBill) {
            return QStringLiteral(
                "Attention : certaines commandes sont encore ajoutées à une facture client non "
                "encaissée. Leur suppression les retirera aussi de cette facturation. Continuer ?");
        }
    }
    return QStringLiteral("Supprimer %1 historique(s) de restauration ?").arg(orderIds.size());
}

Decision deleteOrderHistory(const Records &records, const QStringList &orderIds) {
    Change change;
    for (const QString &id : orderIds) {
        // Orders already gone, deleted from another desk for example, are skipped, and the rest
        // are still removed. When none is left, the request is ignored rather than accepted with
        // an empty Change.
        if (orderPosition(records, id) >= 0)
            change.remove(CollectionId::Orders, id);
    }
    return change.isEmpty() ? Decision::ignored() : Decision::accepted(change);
}

} // namespace orvalia::domain
