#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvalia::domain {

// The kinds of invoice the application prints.
namespace invoiceKind {
inline const QString clientBill = QStringLiteral("client-bill"); // "FACTURE CLIENT", rows from `lines`
inline const QString order = QStringLiteral("order");            // "FACTURE RESTAURATION", rows from `items`
// A client bill printed before it is settled: an estimate that issues no invoice, is never
// registered and counts for nothing ("FACTURE PRO FORMA", rows from `lines`).
inline const QString proForma = QStringLiteral("pro-forma");
} // namespace invoiceKind

// The title printed for a kind; any kind but "order" and "pro-forma" is a client bill.
QString invoiceTitle(const QString &kind);

// What an invoice is printed from: a client bill or a paid restaurant order, as the caller hands
// it over. Every field may be missing; the four amounts keep whether they were given at all, since
// a given 0 is not replaced by a default.
struct InvoiceDocument {
    struct BillLine {
        QString kind;
        QString description;
        double amount = 0;
    };
    struct Item {
        QString name;
        double quantity = 0;
        double priceAtOrder = 0;
    };

    QString id;
    QString clientName; // `guestName`, else `customerName`
    QString clientPhone;
    QString clientAddress;
    QString clientIdCard;
    QString roomNumber;
    // When the document was issued (`issuedAt`): the date printed, kept when it is printed again.
    QDateTime issuedAt;
    QList<BillLine> lines;
    QList<Item> items;
    std::optional<double> subtotal;
    std::optional<double> taxRate;
    std::optional<double> taxAmount;
    std::optional<double> totalPrice;

    static InvoiceDocument fromJson(const QJsonObject &record);
};

// The figures an invoice prints, each default applied.
struct InvoiceFigures {
    double rate = 20;
    double subtotal = 0;
    double tax = 0;
    double total = 0;
};
InvoiceFigures invoiceFigures(const InvoiceDocument &document, const QJsonObject &settings);

// Makes the logo line from the settings' logo (a data URL); nothing when it yields no picture.
using LogoLineMaker = std::function<std::optional<QString>(const QString &logo)>;

// An invoice ready to be saved: its document lines, the file name to propose and the page format.
struct ComposedInvoice {
    QStringList lines;
    QString fileName;
    QString pageFormat;
};

// Composes the invoice of a document with the establishment settings. The document's issuedAt,
// else `now`, gives the date printed (its local day) and, for a document without id, the number. `makeLogo`
// is only asked when the settings hold a logo.
QStringList composeInvoiceLines(const QString &kind, const InvoiceDocument &document,
                                const QJsonObject &settings, const QDateTime &now,
                                const LogoLineMaker &makeLogo = {});
ComposedInvoice composeInvoice(const QString &kind, const InvoiceDocument &document,
                               const QJsonObject &settings, const QDateTime &now, const QString &pageFormat,
                               const LogoLineMaker &makeLogo = {});

// The invoice number: the document's id upper-cased, or the moment (issuedAt, else `now`) in
// milliseconds.
QString invoiceNumber(const InvoiceDocument &document, const QDateTime &now);
// "FACTURE_CLIENT_THERMIQUE_80MM_{number}.pdf": the title, the page format's suffix, the number.
QString invoiceFileName(const QString &kind, const QString &number, const QString &pageFormat);

} // namespace orvalia::domain
