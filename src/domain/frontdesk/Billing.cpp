/*
 * Works out what a guest owes and records its payment. Bills are built from the open bookings and
 * the restaurant orders that belong to the guest, and addFigures then derives the subtotal, tax
 * and total from the lines. clientBillDocument turns a bill into a record, and settleClientBill
 * turns it into a Change that marks stays and orders paid and adds the revenue entries. Nothing
 * here writes to the records: the caller gets the Change inside a Decision. Bookings are reached
 * through a digest whose entries stand in the same order as the list.
 */
#include "Billing.h"

#include "Booking.h"
#include "RecordIndexes.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/Records.h"
#include "domain/Settings.h"
#include "domain/ledger/Transaction.h"
#include "domain/restaurant/Orders.h"

#include <QJsonArray>
#include <QSet>

#include <cmath>
#include <vector>

namespace orvalia::domain {

namespace {

// What billing needs from every booking, kept beside the bookings: its id's key and whether it is
// open, so that years of settled stays are walked as small entries.
struct BookingDigest {
    struct Entry {
        quint64 idKey = 0;
        bool open = false;
    };
    // Entry i describes the booking at position i of the list. openBookings and bookingPosition
    // use that index to read the record, so an entry out of place would give them another booking.
    std::vector<Entry> entries;

    static Entry readEntry(const QJsonObject &booking) {
        return {recordKey(textField(booking, QLatin1StringView("id"))), isOpenBooking(booking)};
    }
    static BookingDigest read(const RecordList &bookings) {
        BookingDigest digest;
        digest.entries.reserve(static_cast<std::size_t>(bookings.size()));
        for (const QJsonValue &value : bookings)
            digest.entries.push_back(readEntry(value.toObject()));
        return digest;
    }
    // Replays the operations in the order they were applied. Returning false halfway is harmless:
    // Records::derived then drops this value and builds one with `read`.
    bool follow(const RecordList &bookings, const QList<Change::Operation> &operations) {
        // Searched again for each operation, since an insertion or removal shifts the entries and
        // invalidates earlier iterators.
        const auto find = [this](const QString &id) {
            const quint64 key = recordKey(id);
            return std::find_if(entries.begin(), entries.end(),
                                [key](const Entry &e) { return e.idKey == key; });
        };
        for (const Change::Operation &operation : operations) {
            if (const auto *insert = std::get_if<Change::Insert>(&operation)) {
                // The end of the list matters here: with A and B held, C inserted at the start
                // gives C, A, B, otherwise A, B, C.
                if (insert->atStart)
                    entries.insert(entries.begin(), readEntry(insert->record));
                else
                    entries.push_back(readEntry(insert->record));
            } else if (const auto *replace = std::get_if<Change::Replace>(&operation)) {
                // A replacement keeps the position but may change whether the booking is open, as
                // when a stay is settled, so the entry is read again.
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
                // An operation of another kind cannot be followed entry by entry, so the digest is
                // rebuilt.
                return false;
            }
        }
        // A last check that no change was missed: 4 entries beside a list of 5 bookings send the
        // digest to be rebuilt.
        return static_cast<qsizetype>(entries.size()) == bookings.size();
    }
};

// The value is kept by Records and shared between callers, so bookings are walked in full when it
// is first built or cannot follow a change, not at each bill.
std::shared_ptr<const BookingDigest> bookingDigest(const Records &records) {
    return records.derived<BookingDigest>(
        CollectionId::Bookings, BookingDigest::read,
        [](BookingDigest &digest, const RecordList &list, const QList<Change::Operation> &done) {
            return digest.follow(list, done);
        });
}

// Gives the open bookings in list order, reading in full just those that the digest marks as open.
QList<QJsonObject> openBookings(const Records &records) {
    const auto digest = bookingDigest(records);
    const RecordList &bookings = records.list(CollectionId::Bookings);
    QList<QJsonObject> open;
    for (std::size_t i = 0; i < digest->entries.size(); ++i) {
        if (digest->entries[i].open)
            open.append(bookings.at(static_cast<qsizetype>(i)).toObject());
    }
    return open;
}

// The position of the booking with this id, or -1.
qsizetype bookingPosition(const Records &records, const QString &id) {
    return indexOfRecordByKey(bookingDigest(records)->entries, records.list(CollectionId::Bookings), id);
}

// An empty object stands for "not found", which callers test with isEmpty() or read as empty
// fields.
QJsonObject bookingById(const Records &records, const QString &id) {
    const qsizetype position = bookingPosition(records, id);
    return position < 0 ? QJsonObject() : records.list(CollectionId::Bookings).at(position).toObject();
}

// Searches the list itself, with no index beside it; used here for the rooms.
QJsonObject recordById(const RecordList &list, const QString &id) {
    if (id.isEmpty())
        return {};
    const qsizetype index = indexOfRecord(list, id);
    return index < 0 ? QJsonObject() : list.at(index).toObject();
}

// A room that is gone and a room without a number both print as "?", so a bill line can still be
// written.
QString roomNumberOrQuestionMark(const Records &records, const QString &roomId) {
    const QString number =
        textField(recordById(records.list(CollectionId::Rooms), roomId), QLatin1StringView("number"));
    return number.isEmpty() ? QStringLiteral("?") : number;
}

// One missing or unreadable price would otherwise make the subtotal, tax and total not-a-number;
// the line counts for 0 instead.
double amountOrZero(const QJsonValue &value) {
    const double amount = toAmount(value);
    return std::isfinite(amount) ? amount : 0.0;
}

} // namespace

// The row comes from the index that guestNames gives, with -1 standing for an id it does not hold.
QJsonObject guestById(const Records &records, const QString &id) {
    if (id.isEmpty())
        return {};
    const auto names = guestNames(records);
    const qsizetype row = names->rowById.value(id, -1);
    return row < 0 ? QJsonObject() : records.list(CollectionId::Guests).at(row).toObject();
}

// Open means not listed among the closed statuses, so a status that the list does not know leaves
// the booking open and billable.
bool isOpenBooking(const QJsonObject &booking) {
    return !closedBookingStatuses().contains(textField(booking, QLatin1StringView("status")));
}

// An empty room id would match the bookings that have no room; guestOfRoom and
// billableOrdersOfGuest rule it out before they get here.
QList<QJsonObject> openBookingsOfRoom(const Records &records, const QString &roomId) {
    QList<QJsonObject> result;
    for (const QJsonObject &booking : openBookings(records)) {
        if (textField(booking, QLatin1StringView("roomId")) == roomId)
            result.append(booking);
    }
    return result;
}

QList<QJsonObject> openBookingsOfGuest(const Records &records, const QString &guestId) {
    QList<QJsonObject> result;
    // A booking without a guest reads as the empty text, so an empty id would gather the bookings
    // of nobody in particular.
    if (guestId.isEmpty())
        return result;
    for (const QJsonObject &booking : openBookings(records)) {
        if (textField(booking, QLatin1StringView("guestId")) == guestId)
            result.append(booking);
    }
    return result;
}

// A guest can leave before paying: the booking is then still open and owed, but no longer says who
// is in the room. Such bookings are dropped here, while openBookingsOfGuest keeps them.
QList<QJsonObject> openStaysOfRoom(const Records &records, const QString &roomId) {
    QList<QJsonObject> result;
    for (const QJsonObject &booking : openBookingsOfRoom(records, roomId)) {
        if (!Booking::fromJson(booking).hasDeparted())
            result.append(booking);
    }
    return result;
}

// Takes the first open stay in list order. The id is returned only if the guest's record exists;
// otherwise the result is empty and later stays are not tried.
QString guestOfRoom(const Records &records, const QString &roomId) {
    if (roomId.isEmpty())
        return {};
    const QList<QJsonObject> open = openStaysOfRoom(records, roomId);
    if (open.isEmpty())
        return {};
    const QString guestId = textField(open.constFirst(), QLatin1StringView("guestId"));
    return guestById(records, guestId).isEmpty() ? QString() : guestId;
}

// An order is given to a guest by the first link it carries: its own guest, else the guest of its
// linked booking, else the guest of its room. A link that names someone else settles the matter,
// and the weaker ones are not tried.
QList<QJsonObject> billableOrdersOfGuest(const Records &records, const QString &guestId) {
    QList<QJsonObject> result;
    if (guestId.isEmpty())
        return result;
    const auto digest = orderDigest(records);
    const RecordList &orders = records.list(CollectionId::Orders);
    for (std::size_t i = 0; i < digest->entries.size(); ++i) {
        // The digest discards orders that cannot be billed before their records are read.
        if (!digest->entries[i].billCandidate)
            continue;
        const QJsonObject order = orders.at(static_cast<qsizetype>(i)).toObject();
        const QString ownGuest = textField(order, QLatin1StringView("guestId"));
        const QString linked = textField(order, QLatin1StringView("linkedBookingId"));
        const QString roomId = textField(order, QLatin1StringView("roomId"));
        bool belongs = false;
        if (!ownGuest.isEmpty()) {
            belongs = ownGuest == guestId;
        } else if (!linked.isEmpty()) {
            belongs = textField(bookingById(records, linked), QLatin1StringView("guestId")) == guestId;
        } else if (!roomId.isEmpty()) {
            // A set, so that two stays of the same guest in the room count as one guest. With
            // stays of two different guests the order cannot be attributed and goes on neither
            // bill.
            QSet<QString> guests;
            for (const QJsonObject &booking : openStaysOfRoom(records, roomId))
                guests.insert(textField(booking, QLatin1StringView("guestId")));
            belongs = guests.size() == 1 && *guests.cbegin() == guestId;
        }
        if (belongs)
            result.append(order);
    }
    return result;
}

bool chargesTheSame(const ClientBill &a, const ClientBill &b) {
    const auto same = [](double x, double y) { return std::abs(x - y) < 0.005; };
    // The line counts must be compared before the loop, which reads both lists at the same index.
    if (a.guestId != b.guestId || a.lines.size() != b.lines.size() || !same(a.total, b.total) ||
        !same(a.subtotal, b.subtotal) || !same(a.tax, b.tax))
        return false;
    for (qsizetype i = 0; i < a.lines.size(); ++i) {
        if (a.lines[i].id != b.lines[i].id || !same(a.lines[i].amount, b.lines[i].amount))
            return false;
    }
    return true;
}

namespace {

BillLine stayLine(const Records &records, const QJsonObject &booking) {
    const QString id = textField(booking, QLatin1StringView("id"));
    // The prefix keeps a stay and an order with the same id apart within a bill; the bare id
    // follows it, as settleClientBill needs it to find the record.
    return {QStringLiteral("booking-") + id, id, QStringLiteral("Hébergement"),
            QStringLiteral("Chambre %1 — %2 au %3")
                .arg(roomNumberOrQuestionMark(records, textField(booking, QLatin1StringView("roomId"))),
                     formatDate(textField(booking, QLatin1StringView("startDate"))),
                     formatDate(textField(booking, QLatin1StringView("endDate")))),
            amountOrZero(booking.value(QLatin1StringView("totalPrice")))};
}

BillLine orderLine(const Records &records, const QJsonObject &order) {
    const QString id = textField(order, QLatin1StringView("id"));
    const QString roomOfOrder = textField(order, QLatin1StringView("roomId"));
    QString place;
    // The room wins over the table when an order has both; with neither, the place reads "Table
    // -".
    if (!roomOfOrder.isEmpty()) {
        place = QStringLiteral("Chambre ") + roomNumberOrQuestionMark(records, roomOfOrder);
    } else {
        const QString table = textField(order, QLatin1StringView("tableNumber"));
        place = QStringLiteral("Table ") + (table.isEmpty() ? QStringLiteral("-") : table);
    }
    // Counts the entries of the order, not the quantities in them; a missing list gives 0.
    const qsizetype count = order.value(QLatin1StringView("items")).toArray().size();
    return {QStringLiteral("order-") + id, id, QStringLiteral("Restauration"),
            QStringLiteral("%1 — restauration — %2 article(s)").arg(place).arg(count),
            amountOrZero(order.value(QLatin1StringView("totalPrice")))};
}

// The tax is figured on the rounded subtotal and the total adds two rounded figures, so the
// amounts shown add up. Lines of 90000 and 25000 at a rate of 20 give 115000, 23000 and 138000. A
// bill without lines gets zeros.
void addFigures(ClientBill &bill) {
    double subtotal = 0;
    for (const BillLine &line : bill.lines)
        subtotal += line.amount;
    bill.subtotal = roundMoney(subtotal);
    bill.tax = roundMoney(bill.subtotal * bill.rate / 100.0);
    bill.total = roundMoney(bill.subtotal + bill.tax);
}

} // namespace

// A room id takes precedence and `guestId` is then ignored: the bill goes to the guest found in
// that room. It covers that guest's open bookings in whatever room, not just this one. An empty
// room keeps its number on a bill with no lines.
ClientBill clientBill(const Records &records, const QString &guestId, const QString &roomId) {
    ClientBill bill;
    bill.rate = settingsTaxRate(records.settings());
    if (!roomId.isEmpty()) {
        bill.roomNumber =
            textField(recordById(records.list(CollectionId::Rooms), roomId), QLatin1StringView("number"));
        bill.guestId = guestOfRoom(records, roomId);
    } else {
        bill.guestId = guestId;
    }
    if (!bill.guestId.isEmpty()) {
        for (const QJsonObject &booking : openBookingsOfGuest(records, bill.guestId))
            bill.lines.append(stayLine(records, booking));
        for (const QJsonObject &order : billableOrdersOfGuest(records, bill.guestId))
            bill.lines.append(orderLine(records, order));
    }
    addFigures(bill);
    return bill;
}

// Bills one stay, where clientBill bills the whole guest. An unknown booking gives a bill that
// holds nothing but the rate.
ClientBill stayBill(const Records &records, const QString &bookingId) {
    ClientBill bill;
    bill.rate = settingsTaxRate(records.settings());
    const QJsonObject booking = bookingById(records, bookingId);
    if (booking.isEmpty())
        return bill;
    bill.guestId = textField(booking, QLatin1StringView("guestId"));
    bill.roomNumber = textField(
        recordById(records.list(CollectionId::Rooms), textField(booking, QLatin1StringView("roomId"))),
        QLatin1StringView("number"));
    // A stay already closed is not charged again, but the guest's unpaid orders are still listed
    // below.
    if (isOpenBooking(booking))
        bill.lines.append(stayLine(records, booking));
    for (const QJsonObject &order : billableOrdersOfGuest(records, bill.guestId)) {
        const QString linked = textField(order, QLatin1StringView("linkedBookingId"));
        // Orders tied to another booking of the same guest are left to that booking's bill. For
        // booking b1, an order linked to b2 is skipped, while one with no link is included.
        if (linked.isEmpty() || linked == bookingId)
            bill.lines.append(orderLine(records, order));
    }
    addFigures(bill);
    return bill;
}

// Copies the figures from the bill rather than working them out again, so the document states
// exactly what the bill does. Each call takes a new id, even for the same bill.
QJsonObject clientBillDocument(const Records &records, const ClientBill &bill, IdSource &ids) {
    const QJsonObject guest = guestById(records, bill.guestId);
    const QString name = textField(guest, QLatin1StringView("name"));
    QJsonObject document{{QStringLiteral("id"), ids.newId()},
                         {QStringLiteral("guestName"), name.isEmpty() ? QStringLiteral("Client") : name},
                         {QStringLiteral("guestPhone"), textField(guest, QLatin1StringView("phone"))},
                         {QStringLiteral("guestAddress"), textField(guest, QLatin1StringView("address"))}};
    if (!bill.roomNumber.isEmpty())
        document.insert(QStringLiteral("roomNumber"), bill.roomNumber);
    QJsonArray lines;
    for (const BillLine &line : bill.lines) {
        lines.append(QJsonObject{{QStringLiteral("id"), line.id},
                                 {QStringLiteral("refId"), line.refId},
                                 {QStringLiteral("kind"), line.kind},
                                 {QStringLiteral("description"), line.description},
                                 {QStringLiteral("amount"), line.amount}});
    }
    document.insert(QStringLiteral("lines"), lines);
    document.insert(QStringLiteral("subtotal"), bill.subtotal);
    document.insert(QStringLiteral("taxRate"), bill.rate);
    document.insert(QStringLiteral("taxAmount"), bill.tax);
    document.insert(QStringLiteral("totalPrice"), bill.total);
    return document;
}

// Works in two passes over the lines, first the stays and orders to mark as paid, then the revenue
// entries. The bill is taken as given: amounts and rate are not read again from the records.
Decision settleClientBill(const Records &records, const ClientBill &bill, const Clock &clock, IdSource &ids) {
    if (bill.lines.isEmpty())
        return Decision::ignored();
    // One moment for the whole settlement: every entry and every `paidAt` it writes.
    const QDateTime moment = clock.now();
    const QString now = isoMoment(moment);
    Change change;
    for (const BillLine &line : bill.lines) {
        if (line.isStay()) {
            const qsizetype position = bookingPosition(records, line.refId);
            if (position < 0)
                continue;
            // Edited as a copy of the whole stored record, since the replacement must carry the
            // fields that Booking does not concern itself with.
            QJsonObject booking = records.list(CollectionId::Bookings).at(position).toObject();
            const Booking stay = Booking::fromJson(booking);
            // Paid says nothing of where the guest is: a guest gone is finished, one in the room
            // keeps the arrival recorded (a stay "En cours" read before arrivals were recorded
            // gets its arrival day), one awaited stays awaited.
            if (stay.hasDeparted()) {
                booking.insert(QStringLiteral("status"), bookingStatus::finished);
            } else {
                if (stay.hasArrived() && stay.arrivedOn.isEmpty())
                    booking.insert(QStringLiteral("arrivedOn"), stay.startDate);
                booking.insert(QStringLiteral("status"), bookingStatus::paid);
            }
            // The rate it was sold at, which the reports read the tax in its revenue by.
            booking.insert(QStringLiteral("taxRate"), bill.rate);
            // The position was read from the current list and stays right within this Change,
            // which replaces bookings and orders but never inserts or removes any.
            change.replaceAt(CollectionId::Bookings, booking, position);
        } else {
            const qsizetype position = orderPosition(records, line.refId);
            // An order no longer in the list has nothing to mark as paid.
            if (position < 0)
                continue;
            QJsonObject order = records.list(CollectionId::Orders).at(position).toObject();
            order.insert(QStringLiteral("status"), orderStatus::paid);
            order.insert(QStringLiteral("paidAt"), now);
            order.insert(QStringLiteral("taxRate"), bill.rate);
            change.replaceAt(CollectionId::Orders, order, position);
        }
    }
    // Only the lines not yet cashed in get an entry. Each at its amount with tax, the last of them
    // taking what is left of their own total (figured as the bill figures its total), so that the
    // entries of this settlement add up to what these lines are billed, never more: a line entered
    // earlier keeps its entry and is not counted again.
    QList<const BillLine *> entering;
    double enteringSubtotal = 0;
    for (const BillLine &line : bill.lines) {
        // Asks the records as they stood before this settlement, as the Change being built is not
        // applied to them yet.
        if (hasTransactionFor(records, line.refId))
            continue;
        // Pointers into the bill's own lines, which stay put because the bill is not modified
        // here.
        entering.append(&line);
        enteringSubtotal += line.amount;
    }
    const double subtotal = roundMoney(enteringSubtotal);
    // Same rounding steps as addFigures, on the entering lines alone. Lines of 90000 and 25000 at
    // 20 give 138000: the first entry is 108000 and the last takes the remaining 30000. If the
    // 90000 was entered earlier, the total is 30000 and the single entry takes it whole.
    const double enteringTotal = roundMoney(subtotal + roundMoney(subtotal * bill.rate / 100.0));
    double entered = 0;
    for (qsizetype i = 0; i < entering.size(); ++i) {
        const BillLine &line = *entering.at(i);
        const bool last = i == entering.size() - 1;
        const double amount =
            last ? roundMoney(enteringTotal - entered) : roundMoney(line.amount * (1 + bill.rate / 100.0));
        // Rounded at each step so that small floating-point errors do not build up in what is left
        // for the last entry.
        entered = roundMoney(entered + amount);
        change.insert(
            CollectionId::Transactions,
            billLineRevenue(ids, moment, line.refId, line.isStay(), line.description, amount).toJson());
    }
    // When every line already has its entry, no revenue is added, but the Change still marks the
    // stays and orders it found.
    return Decision::accepted(change);
}

} // namespace orvalia::domain
