/*
 * Turns a stored invoice or order record and the establishment settings into the text lines of a
 * printable document, with its PDF name and page format. The record is first read into an
 * InvoiceDocument, where absent amounts stay distinct from zero. composeInvoice then builds the
 * lines, whose amounts come from invoiceFigures, and the file name. Both use the same number and
 * the same `now`, so the printed number and the one in the file name come from one source.
 */
#include "Invoice.h"

#include "domain/Formatting.h"
#include "domain/Records.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

namespace orvalia::domain {

namespace {

// A value as one document line, without blanks around it.
QString singleLine(const QString &text) {
    return oneLine(text).trimmed();
}

// An amount that was given: present, and readable as a finite number.
std::optional<double> givenAmount(const QJsonObject &record, QLatin1StringView key) {
    // A stored zero counts as given and an absent or null value does not. invoiceFigures depends
    // on that difference: a tax rate of 0 must not turn into the default rate.
    const QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const double amount = toAmount(value);
    if (!std::isfinite(amount))
        return std::nullopt;
    return amount;
}

// For rows, where an absent amount needs no special meaning: a value that is not finite becomes 0,
// so it cannot spread through the price times quantity product.
double amountOrZero(const QJsonValue &value) {
    const double amount = toAmount(value);
    return std::isfinite(amount) ? amount : 0.0;
}

// The first of two fields that is not empty.
QString fieldOrElse(const QJsonObject &record, QLatin1StringView first, QLatin1StringView second) {
    // The value is trimmed before the test, so a first field holding only blanks also gives way to
    // the second.
    const QString value = singleLine(textField(record, first));
    return value.isEmpty() ? singleLine(textField(record, second)) : value;
}

// A cell of a detail row: "|" separates the cells, so it cannot stand inside one.
QString cell(const QString &text) {
    QString value = singleLine(text);
    // "Suite | Vue mer" becomes "Suite / Vue mer" and still fills one cell.
    value.replace(QLatin1Char('|'), QLatin1Char('/'));
    return value;
}

} // namespace

// Any kind other than the two tested gets the general client title.
QString invoiceTitle(const QString &kind) {
    if (kind == invoiceKind::order)
        return QStringLiteral("FACTURE RESTAURATION");
    if (kind == invoiceKind::proForma)
        return QStringLiteral("FACTURE PRO FORMA");
    return QStringLiteral("FACTURE CLIENT");
}

// Client details may be stored under guest or customer names, and the guest ones win field by
// field. A missing "lines" or "items" array simply gives an empty list.
InvoiceDocument InvoiceDocument::fromJson(const QJsonObject &record) {
    InvoiceDocument document;
    document.id = textField(record, QLatin1StringView("id")).trimmed();
    document.clientName =
        fieldOrElse(record, QLatin1StringView("guestName"), QLatin1StringView("customerName"));
    document.clientPhone =
        fieldOrElse(record, QLatin1StringView("guestPhone"), QLatin1StringView("customerPhone"));
    document.clientAddress =
        fieldOrElse(record, QLatin1StringView("guestAddress"), QLatin1StringView("customerAddress"));
    document.clientIdCard =
        fieldOrElse(record, QLatin1StringView("guestIdCard"), QLatin1StringView("customerIdCard"));
    document.roomNumber = singleLine(textField(record, QLatin1StringView("roomNumber")));
    // An absent or unreadable date leaves issuedAt invalid, which the number and the printed date
    // both replace with the current moment.
    const QString issuedAt = textField(record, QLatin1StringView("issuedAt"));
    if (!issuedAt.isEmpty())
        document.issuedAt = QDateTime::fromString(issuedAt, Qt::ISODateWithMs);
    for (const QJsonValue &value : record.value(QLatin1StringView("lines")).toArray()) {
        const QJsonObject line = value.toObject();
        // The values are matched to the members by position, so their order must follow the
        // struct. The texts are kept as stored and cleaned by cell() only when printed.
        document.lines.append({textField(line, QLatin1StringView("kind")),
                               textField(line, QLatin1StringView("description")),
                               amountOrZero(line.value(QLatin1StringView("amount")))});
    }
    for (const QJsonValue &value : record.value(QLatin1StringView("items")).toArray()) {
        const QJsonObject item = value.toObject();
        document.items.append({textField(item, QLatin1StringView("name")),
                               amountOrZero(item.value(QLatin1StringView("quantity"))),
                               amountOrZero(item.value(QLatin1StringView("priceAtOrder")))});
    }
    document.subtotal = givenAmount(record, QLatin1StringView("subtotal"));
    document.taxRate = givenAmount(record, QLatin1StringView("taxRate"));
    document.taxAmount = givenAmount(record, QLatin1StringView("taxAmount"));
    document.totalPrice = givenAmount(record, QLatin1StringView("totalPrice"));
    return document;
}

// Stored figures win over computed ones. The rate comes from the document, then the settings, then
// 20. With only a totalPrice of 50,000 and a rate of 20, that price is taken as the subtotal, the
// tax is 10,000 and the total 60,000.
InvoiceFigures invoiceFigures(const InvoiceDocument &document, const QJsonObject &settings) {
    InvoiceFigures figures;
    figures.rate =
        document.taxRate.value_or(givenAmount(settings, QLatin1StringView("taxRate")).value_or(20.0));
    figures.subtotal = document.subtotal.value_or(document.totalPrice.value_or(0.0));
    figures.tax = document.taxAmount.value_or(roundMoney(figures.subtotal * figures.rate / 100.0));
    // totalPrice serves as the final total only beside a stored subtotal or tax. Alone it has
    // already become the subtotal, and using it again would leave the tax out of the total. With
    // subtotal 100, tax 20 and totalPrice 115, the total stays 115.
    const bool givesFigures = document.subtotal || document.taxAmount;
    const double total = givesFigures ? document.totalPrice.value_or(figures.subtotal + figures.tax)
                                      : figures.subtotal + figures.tax;
    figures.total = roundMoney(total);
    return figures;
}

QString invoiceNumber(const InvoiceDocument &document, const QDateTime &now) {
    // Without an id the number is a time in milliseconds. If the issue date is missing too, it
    // depends on `now`, so calls for one document must pass the same moment.
    const QDateTime moment = document.issuedAt.isValid() ? document.issuedAt : now;
    const QString number = document.id.isEmpty() ? QString::number(moment.toMSecsSinceEpoch()) : document.id;
    return number.toUpper();
}

QString invoiceFileName(const QString &kind, const QString &number, const QString &pageFormat) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // Characters that no file system accepts in a name would make the save dialog propose a folder.
    static const QRegularExpression forbidden(QStringLiteral("[/\\\\:*?\"<>|\\s]"));
    // Kind "order" semantics come only from the title: its number "AB/12" on A5 gives
    // "FACTURE_RESTAURATION_A5_AB-12.pdf". A4 and unrecognised formats add no suffix.
    QString title = invoiceTitle(kind);
    title.replace(whiteSpace, QStringLiteral("_"));
    const QString format = pageFormat.trimmed().toLower();
    QString suffix;
    if (format == QLatin1StringView("a5"))
        suffix = QStringLiteral("_A5");
    else if (format == QLatin1StringView("thermal58"))
        suffix = QStringLiteral("_THERMIQUE_58MM");
    else if (format == QLatin1StringView("thermal80"))
        suffix = QStringLiteral("_THERMIQUE_80MM");
    QString safeNumber = number;
    safeNumber.replace(forbidden, QStringLiteral("-"));
    return title + suffix + QLatin1Char('_') + safeNumber + QStringLiteral(".pdf");
}

// Builds the document from top to bottom, one list entry per printed line and an empty entry for a
// blank one. The figures are computed once, so the summary and the amount in words agree.
QStringList composeInvoiceLines(const QString &kind, const InvoiceDocument &document,
                                const QJsonObject &settings, const QDateTime &now,
                                const LogoLineMaker &makeLogo) {
    const QString currency = [&settings] {
        const QString code = textField(settings, QLatin1StringView("currency"));
        return code.isEmpty() ? defaultCurrencyCode() : code;
    }();
    // Each setting is reduced to a single line, since a line break inside an address would upset
    // the header, which is read by position.
    const auto setting = [&settings](const char *key) {
        return singleLine(textField(settings, QLatin1StringView(key)));
    };
    const auto orUnset = [&setting](const char *key) {
        const QString value = setting(key);
        return value.isEmpty() ? QStringLiteral("NON RENSEIGNÉ") : value;
    };
    const auto money = [&currency](double amount) { return formatMoney(amount, currency); };
    const InvoiceFigures figures = invoiceFigures(document, settings);
    const QString name = setting("name");

    QStringList lines;
    // The document engine takes the establishment header and footer from these four lines by
    // their position, so all four are always written, the address even when blank.
    lines << (name.isEmpty() ? QStringLiteral("HÔTEL") : name.toUpper()) << setting("address")
          << QStringLiteral("Tél : %1   Email : %2").arg(setting("phone"), setting("email"))
          << QStringLiteral("NIF : %1   STAT : %2").arg(orUnset("nif"), orUnset("stat")) << QString();
    // The date is taken after conversion to local time: 22:30 UTC prints as the following day
    // where the clock is three hours ahead.
    lines << invoiceTitle(kind) << QStringLiteral("N° ") + invoiceNumber(document, now)
          << QStringLiteral("Date : ") + (document.issuedAt.isValid() ? document.issuedAt : now)
                                             .toLocalTime()
                                             .date()
                                             .toString(QStringLiteral("dd/MM/yyyy"))
          << QString();

    lines << QStringLiteral("CLIENT : ") + (document.clientName.isEmpty()
                                                ? QStringLiteral("Client non renseigné")
                                                : document.clientName);
    // Unlike the header, these client lines are not read by position, so an empty one is left out.
    if (!document.clientPhone.isEmpty())
        lines << QStringLiteral("Téléphone : ") + document.clientPhone;
    if (!document.clientAddress.isEmpty())
        lines << QStringLiteral("Adresse : ") + document.clientAddress;
    if (!document.clientIdCard.isEmpty())
        lines << QStringLiteral("Pièce d'identité : ") + document.clientIdCard;
    if (!document.roomNumber.isEmpty())
        lines << QStringLiteral("Chambre : ") + document.roomNumber;
    lines << QString() << QStringLiteral("DÉTAILS");

    // The kind decides which list is printed: items for an order, bill lines for everything else,
    // pro forma included. The other list is ignored even when filled.
    if (kind == invoiceKind::order) {
        for (const InvoiceDocument::Item &item : document.items) {
            const QString itemName = cell(item.name);
            // The row total is worked out here, for example 3 at 15,000 gives 45,000. It does not
            // feed the subtotal, which comes from the document's own figures.
            lines << (itemName.isEmpty() ? QStringLiteral("Article") : itemName) + QStringLiteral(" | Qté ") +
                         numberInFull(item.quantity) + QStringLiteral(" | P.U ") + money(item.priceAtOrder) +
                         QStringLiteral(" | Total ") + money(item.priceAtOrder * item.quantity);
        }
    } else {
        for (const InvoiceDocument::BillLine &line : document.lines)
            lines << cell(line.kind) + QStringLiteral(" | ") + cell(line.description) +
                         QStringLiteral(" | ") + money(line.amount);
    }

    // The words are spelled from the same rounded total as the line above them, so the two cannot
    // differ.
    lines << QString() << QStringLiteral("Sous-total HT : ") + money(figures.subtotal)
          << QStringLiteral("TVA ") + formatPercent(figures.rate) + QStringLiteral(" : ") + money(figures.tax)
          << QStringLiteral("TOTAL TTC : ") + money(figures.total) << QString()
          << QStringLiteral("Montant en lettres : ") + amountInWords(figures.total, currency) +
                 QLatin1Char('.')
          << QString() << QStringLiteral("Merci de votre visite.");

    // The logo line goes last, which leaves the header positions untouched. Without a maker, a
    // stored logo or a usable result, the document is simply printed without it.
    const QString logo = textField(settings, QLatin1StringView("logo"));
    if (makeLogo && !logo.isEmpty()) {
        if (const std::optional<QString> logoLine = makeLogo(logo); logoLine && !logoLine->isEmpty())
            lines << *logoLine;
    }

    // No two blank lines stand together.
    QStringList kept;
    kept.reserve(lines.size());
    for (const QString &line : std::as_const(lines)) {
        // A blank address survives this step because the lines on either side of it always hold
        // text, so the four header lines keep their places.
        if (!kept.isEmpty() && line.isEmpty() && kept.constLast().isEmpty())
            continue;
        kept << line;
    }
    return kept;
}

ComposedInvoice composeInvoice(const QString &kind, const InvoiceDocument &document,
                               const QJsonObject &settings, const QDateTime &now, const QString &pageFormat,
                               const LogoLineMaker &makeLogo) {
    // A blank format means "a4", and " A5 " becomes "a5". Other values pass through in lower case,
    // and the same text is returned to the caller and used for the file name.
    const QString format =
        pageFormat.trimmed().isEmpty() ? QStringLiteral("a4") : pageFormat.trimmed().toLower();
    return {composeInvoiceLines(kind, document, settings, now, makeLogo),
            invoiceFileName(kind, invoiceNumber(document, now), format), format};
}

} // namespace orvalia::domain
