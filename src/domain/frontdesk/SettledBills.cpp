/*
 * Stores a settled client bill inside the records it pays and rebuilds it from them later.
 * settledBillDocument makes the document to print, and withSettledInvoice then copies the
 * settlement's change, adding to each paid booking or order a share made of the bill's common
 * fields and its own line. settledBillsOfGuest goes the other way: it gathers the shares by
 * invoice id, puts the lines back in order and returns the bills. No separate list of bills is
 * kept, so a bill is only as complete as the records that remain.
 */
#include "SettledBills.h"

#include "Billing.h"

#include "domain/Formatting.h"
#include "domain/Records.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <array>
#include <map>

namespace orvalia::domain {

namespace {

// The same key is used to write the share, to read it back and to search the raw order texts.
const QString settlementKey = QStringLiteral("settlement");

// The fields of the document that every line's share repeats.
const std::array<QLatin1StringView, 8> headerFields = {
    QLatin1StringView("guestName"),  QLatin1StringView("guestPhone"), QLatin1StringView("guestAddress"),
    QLatin1StringView("roomNumber"), QLatin1StringView("subtotal"),   QLatin1StringView("taxRate"),
    QLatin1StringView("taxAmount"),  QLatin1StringView("totalPrice")};

// One bill while its shares are being gathered. The map sorts the lines by place, whatever order
// the records are read in, and lineCount is the count noted at settlement, which may exceed the
// lines found.
struct Found {
    QJsonObject header;
    std::map<int, QJsonObject> lines; // by place in the bill
    int lineCount = 0;
};

// Adds a record's share to its bill, or does nothing when the record has no share, belongs to
// another guest's settlement or carries no invoice id.
void collect(const QJsonObject &record, const QString &guestId, QHash<QString, Found> &bills) {
    const QJsonObject share = record.value(settlementKey).toObject();
    if (share.isEmpty() || textField(share, QLatin1StringView("guestId")) != guestId)
        return;
    const QString invoiceId = textField(share, QLatin1StringView("invoiceId"));
    if (invoiceId.isEmpty())
        return;
    Found &found = bills[invoiceId];
    // Each share repeats the common fields, so the first one met is enough for the header.
    if (found.header.isEmpty())
        found.header = share;
    found.lineCount = std::max(found.lineCount, share.value(QLatin1StringView("lineCount")).toInt());
    // emplace keeps the line already held when a second share claims the same place.
    found.lines.emplace(share.value(QLatin1StringView("lineIndex")).toInt(),
                        share.value(QLatin1StringView("line")).toObject());
}

} // namespace

QJsonObject settledBillDocument(const Records &records, const ClientBill &bill, IdSource &ids,
                                const QDateTime &issuedAt) {
    QJsonObject document = clientBillDocument(records, bill, ids);
    document.insert(QStringLiteral("issuedAt"), isoMoment(issuedAt));
    document.insert(QStringLiteral("guestId"), bill.guestId);
    return document;
}

Change withSettledInvoice(const Change &settlement, const QJsonObject &document) {
    const QJsonArray lines = document.value(QLatin1StringView("lines")).toArray();
    // Maps the id of the record behind each line to the line's place, so the operations can be
    // matched whatever their order in the settlement.
    QHash<QString, int> placeByRecord;
    for (int i = 0; i < lines.size(); ++i)
        placeByRecord.insert(textField(lines.at(i).toObject(), QLatin1StringView("refId")), i);
    QJsonObject header{{QStringLiteral("invoiceId"), document.value(QLatin1StringView("id"))},
                       {QStringLiteral("issuedAt"), document.value(QLatin1StringView("issuedAt"))},
                       {QStringLiteral("guestId"), document.value(QLatin1StringView("guestId"))},
                       {QStringLiteral("lineCount"), static_cast<int>(lines.size())}};
    for (const QLatin1StringView field : headerFields) {
        // A field absent from the document stays absent from the share. Writing a null or a 0
        // instead would lose the difference between an amount never given and a given 0.
        if (document.contains(field))
            header.insert(field, document.value(field));
    }

    Change change;
    for (const auto &[collection, operation] : settlement.operations()) {
        const auto *replace = std::get_if<Change::Replace>(&operation);
        const bool paysLine =
            replace && (collection == CollectionId::Bookings || collection == CollectionId::Orders);
        // The place is -1 for an operation that pays no line of this bill, either because of its
        // kind or collection or because its record id is not among the lines.
        const int place =
            paysLine ? placeByRecord.value(textField(replace->record, QLatin1StringView("id")), -1) : -1;
        if (place < 0) {
            // Anything else goes through as it is.
            std::visit(
                [&change, collection](const auto &op) {
                    using Op = std::decay_t<decltype(op)>;
                    if constexpr (std::is_same_v<Op, Change::Insert>) {
                        if (op.atStart)
                            change.insertAtStart(collection, op.record);
                        else
                            change.insert(collection, op.record);
                    } else if constexpr (std::is_same_v<Op, Change::Replace>) {
                        // The recorded position is passed on with the record, so copying the
                        // operation does not lose it.
                        change.replaceAt(collection, op.record, op.position);
                    } else if constexpr (std::is_same_v<Op, Change::Remove>) {
                        change.remove(collection, op.id);
                    } else if (collection == CollectionId::Settings) {
                        change.setSettings(op.value.toObject());
                    } else {
                        change.replaceAll(collection, op.list);
                    }
                },
                operation);
            continue;
        }
        // Each record gets its own copy of the header, completed with its place and line. In a
        // bill of three lines, the second record receives lineIndex 1 and lineCount 3.
        QJsonObject share = header;
        share.insert(QStringLiteral("lineIndex"), place);
        share.insert(QStringLiteral("line"), lines.at(place));
        QJsonObject record = replace->record;
        record.insert(settlementKey, share);
        change.replaceAt(collection, record, replace->position);
    }
    return change;
}

QList<SettledBill> settledBillsOfGuest(const Records &records, const QString &guestId) {
    QList<SettledBill> result;
    // Without this test, an empty id would match shares that have no guestId, since collect
    // compares the two texts.
    if (guestId.isEmpty())
        return result;
    QHash<QString, Found> bills;
    for (const QJsonValue &booking : records.list(CollectionId::Bookings))
        collect(booking.toObject(), guestId, bills);
    // Years of orders: only the texts that name the guest and a settlement are read as values.
    const RecordList &orders = records.list(CollectionId::Orders);
    // The marks are matched against the raw JSON bytes, so they assume no space after the colon.
    // They only narrow the search: a text may contain both for another reason, and collect checks
    // the guest again on the parsed share.
    const QByteArray guestMark = QByteArrayLiteral("\"guestId\":\"") + guestId.toUtf8() + '"';
    const QByteArray settlementMark = QByteArrayLiteral("\"") + settlementKey.toUtf8() + "\":";
    for (qsizetype i = 0; i < orders.size(); ++i) {
        // When the list does not keep its texts, every order goes through collect; the result is
        // the same but more records are read.
        if (orders.keepsTexts()) {
            const QByteArray text = orders.text(i);
            if (!text.contains(settlementMark) || !text.contains(guestMark))
                continue;
        }
        collect(orders.at(i).toObject(), guestId, bills);
    }

    for (auto it = bills.cbegin(); it != bills.cend(); ++it) {
        const Found &found = it.value();
        SettledBill bill;
        bill.invoiceId = it.key();
        const QString issuedAt = textField(found.header, QLatin1StringView("issuedAt"));
        // The parsed moment serves for sorting and display, while the document below receives the
        // stored text unchanged.
        bill.issuedAt = QDateTime::fromString(issuedAt, Qt::ISODateWithMs);
        bill.total = toAmount(found.header.value(QLatin1StringView("totalPrice")));
        // If a bill of three lines has lost one record, lineCount stays 3 and linesFound is 2,
        // which lets a caller see that the document is incomplete. The maximum keeps lineCount
        // from falling below the lines found.
        bill.lineCount = std::max(found.lineCount, static_cast<int>(found.lines.size()));
        bill.linesFound = static_cast<int>(found.lines.size());
        QJsonObject document{{QStringLiteral("id"), bill.invoiceId}, {QStringLiteral("issuedAt"), issuedAt}};
        for (const QLatin1StringView field : headerFields) {
            if (found.header.contains(field))
                document.insert(field, found.header.value(field));
        }
        QJsonArray lines;
        // The map yields the lines by increasing place, so they keep their printed order even when
        // one in the middle is gone.
        for (const auto &[place, line] : found.lines)
            lines.append(line);
        document.insert(QStringLiteral("lines"), lines);
        bill.document = document;
        result.append(bill);
    }
    // The hash gives the bills in no fixed order. Bills settled at the same moment are therefore
    // ordered by invoice id, so the list comes out the same on each call.
    std::sort(result.begin(), result.end(), [](const SettledBill &a, const SettledBill &b) {
        return a.issuedAt != b.issuedAt ? a.issuedAt > b.issuedAt : a.invoiceId > b.invoiceId;
    });
    return result;
}

} // namespace orvalia::domain
