#pragma once

#include "domain/IssuedDocuments.h"
#include "domain/frontdesk/Invoice.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvalia::domain {

class Records;

// What the cash-in dialog shows and the cash-in writes: the order's amount before tax, the rate (the
// one kept on a paid order, else the settings'), the tax rounded to the cent and the total to collect.
struct CashInFigures {
    double subtotal = 0;
    double rate = 0;
    double tax = 0;
    double total = 0;
};
CashInFigures cashInFigures(const Records &records, const QJsonObject &order);

// Whether an open order is settled at the restaurant ("Encaisser"): one that does not go to a
// client's bill, or one whose guest no longer exists (no bill can take it, so it is cashed in).
bool isCashedInAtRestaurant(const Records &records, const QJsonObject &order);

// Whether an order of the history has an invoice to print: it was paid at the restaurant, and it
// has a moment to date the invoice by.
bool hasOrderInvoice(const QJsonObject &order);

// The invoice of a paid order, composed from the order as stored: numbered by its id, dated by
// its payment (`paidAt`, else `createdAt` for orders paid before the moment was kept), with the
// customer fields typed at the cash-in. Printing it again gives the same document. Nothing when
// the order has no invoice (see hasOrderInvoice).
std::optional<ComposedInvoice> paidOrderInvoice(const Records &records, const QString &orderId,
                                                const LogoLineMaker &makeLogo = {});
// The register's record of that invoice issued at `now`, for the order as given (the order a
// cash-in is about to store, or one of the history).
std::optional<IssuedDocument> issuedOrderInvoice(const Records &records, const QJsonObject &order,
                                                 const QDateTime &now, const LogoLineMaker &makeLogo = {});

} // namespace orvalia::domain
