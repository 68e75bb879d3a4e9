/*
 * Works out what cashing in an order collects, and composes the invoice of a paid one. The figures
 * start from the order's `totalPrice`, which is the amount before tax; the tax and the total are
 * derived from it on each call. An invoice needs a paid status and a readable date; a copy of the
 * order is then completed with its room number, line names and figures, and that copy goes to the
 * invoice composer. The records are read here and not changed.
 */
#include "OrderDocuments.h"

#include "domain/Formatting.h"
#include "domain/Records.h"
#include "domain/Settings.h"
#include "domain/restaurant/Orders.h"

#include <QDateTime>
#include <QJsonArray>

#include <cmath>

namespace orvalia::domain {

namespace {

double amountOrZero(const QJsonValue &value) {
    const double amount = toAmount(value);
    return std::isfinite(amount) ? amount : 0.0;
}

// The moment an invoice of the order is dated by: its payment, else its creation.
QDateTime invoiceDate(const QJsonObject &order) {
    // The order of the keys is the rule: a `paidAt` that is missing or unreadable falls through to
    // `createdAt`. With neither, the result is an invalid moment, which hasOrderInvoice takes as
    // "no invoice".
    for (const char *key : {"paidAt", "createdAt"}) {
        const QDateTime moment =
            QDateTime::fromString(textField(order, QLatin1StringView(key)), Qt::ISODateWithMs);
        if (moment.isValid())
            return moment;
    }
    return {};
}

} // namespace

CashInFigures cashInFigures(const Records &records, const QJsonObject &order) {
    CashInFigures figures;
    figures.subtotal = amountOrZero(order.value(QLatin1StringView("totalPrice")));
    // A paid order keeps the rate it was cashed in at, so that its invoice printed again after the
    // settings changed shows the figures first collected.
    const QJsonValue kept = order.value(QLatin1StringView("taxRate"));
    const bool paid = textField(order, QLatin1StringView("status")) == orderStatus::paid;
    figures.rate = paid && kept.isDouble() ? kept.toDouble() : settingsTaxRate(records.settings());
    // The tax is rounded before it is added, so the subtotal and the tax as printed add up to the
    // total: 40.00 at a rate of 5.5 gives a tax of 2.20 and a total of 42.20.
    figures.tax = roundMoney(figures.subtotal * figures.rate / 100.0);
    figures.total = roundMoney(figures.subtotal + figures.tax);
    return figures;
}

bool isCashedInAtRestaurant(const Records &records, const QJsonObject &order) {
    if (!goesToClientBill(order))
        return true;
    const QString guestId = textField(order, QLatin1StringView("guestId"));
    // An id that leads to no guest counts the same as no id at all.
    return guestId.isEmpty() || indexOfRecord(records.list(CollectionId::Guests), guestId) < 0;
}

bool hasOrderInvoice(const QJsonObject &order) {
    return textField(order, QLatin1StringView("status")) == orderStatus::paid && invoiceDate(order).isValid();
}

namespace {

// The document a paid order's invoice is composed from.
InvoiceDocument paidOrderDocument(const Records &records, const QJsonObject &order) {
    // The work is done on a copy because `totalPrice` changes meaning in it, from the amount
    // before tax to the amount with tax. The figures must be computed from `order`: read from the
    // finished copy, they would be taxed twice.
    QJsonObject document = order;
    const QString roomId = textField(order, QLatin1StringView("roomId"));
    if (!roomId.isEmpty()) {
        const RecordList &rooms = records.list(CollectionId::Rooms);
        const qsizetype room = indexOfRecord(rooms, roomId);
        // A room deleted since leaves an empty number, and the invoice is still composed.
        document.insert(QStringLiteral("roomNumber"),
                        room < 0 ? QString()
                                 : textField(rooms.at(room).toObject(), QLatin1StringView("number")));
    }
    QJsonArray items;
    for (const QJsonValue &value : order.value(QLatin1StringView("items")).toArray()) {
        QJsonObject item = value.toObject();
        // A line stored without a name takes the one its product or dish has now.
        item.insert(QStringLiteral("name"), resolveOrderLineName(records, item));
        items.append(item);
    }
    document.insert(QStringLiteral("items"), items);
    const CashInFigures figures = cashInFigures(records, order);
    document.insert(QStringLiteral("subtotal"), figures.subtotal);
    document.insert(QStringLiteral("taxRate"), figures.rate);
    document.insert(QStringLiteral("taxAmount"), figures.tax);
    document.insert(QStringLiteral("totalPrice"), figures.total);
    return InvoiceDocument::fromJson(document);
}

} // namespace

std::optional<ComposedInvoice> paidOrderInvoice(const Records &records, const QString &orderId,
                                                const LogoLineMaker &makeLogo) {
    const qsizetype position = orderPosition(records, orderId);
    if (position < 0)
        return std::nullopt;
    const QJsonObject order = records.list(CollectionId::Orders).at(position).toObject();
    if (!hasOrderInvoice(order))
        return std::nullopt;
    return composeInvoice(invoiceKind::order, paidOrderDocument(records, order), records.settings(),
                          invoiceDate(order), QStringLiteral("a4"), makeLogo);
}

std::optional<IssuedDocument> issuedOrderInvoice(const Records &records, const QJsonObject &order,
                                                 const QDateTime &now, const LogoLineMaker &makeLogo) {
    if (!hasOrderInvoice(order))
        return std::nullopt;
    // One document serves both the composed invoice and its record, so the two carry the same
    // figures.
    const InvoiceDocument document = paidOrderDocument(records, order);
    const ComposedInvoice invoice = composeInvoice(invoiceKind::order, document, records.settings(),
                                                   invoiceDate(order), QStringLiteral("a4"), makeLogo);
    return issuedInvoice(invoice, document, records.settings(), now);
}

} // namespace orvalia::domain
