/*
 * Turns composed invoices, pay slips and statements into register records, and turns those records
 * back into something printable. Issuing fills an IssuedDocument and hashes its lines;
 * withIssuedDocument puts it in a Change with the logo line set apart, and issuedDocumentAt puts
 * that line back. Reprinting computes the hash again and refuses when it differs from the stored
 * one, so both sides must feed the same bytes in the same order, and a copy is marked only after
 * the check. The search index follows the collection position by position, logo records included.
 */
#include "IssuedDocuments.h"

#include "domain/Formatting.h"
#include "domain/Records.h"
#include "domain/SearchText.h"
#include "domain/frontdesk/Invoice.h"
#include "domain/ledger/Ledger.h"
#include "domain/personnel/Employee.h"
#include "domain/personnel/Payroll.h"

#include <QCryptographicHash>
#include <QJsonArray>

#include <cmath>

namespace orvalia::domain {

namespace {

// The line that carries the establishment's logo to the document engine starts so.
constexpr QStringView logoLinePrefix = u"__HOTEL_LOGO_JPEG__:";

// Documents and logos share one collection and are both looked up there by id, so the two prefixes
// keep their ids apart.
const QString idPrefix = QStringLiteral("doc-");
const QString logoIdPrefix = QStringLiteral("logo-");

// Hashes lines as they arrive, so a statement can be fingerprinted without gathering its lines in
// a list. The byte sequence is part of the stored data: changing it would make registered
// documents fail their reprint check.
class Fingerprint {
public:
    void add(const QString &line) {
        m_hash.addData(line.toUtf8());
        // The line break marks where a line ends; without it "ab", "c" and "a", "bc" would hash
        // alike.
        m_hash.addData(QByteArrayView("\n"));
    }
    QString finish(const QString &pageFormat) {
        // The form feed sets the page format apart from the lines. Finishing adds to the hash, so
        // a second call would give another digest.
        m_hash.addData(QByteArrayView("\f"));
        m_hash.addData(pageFormat.toUtf8());
        return QString::fromLatin1(m_hash.result().toHex());
    }

private:
    QCryptographicHash m_hash{QCryptographicHash::Sha1};
};

QString logoIdOf(const QString &line) {
    // The id depends only on the line's content: the same logo gives the same 24 hexadecimal
    // digits and is found again, while a changed logo gets a record of its own.
    return logoIdPrefix +
           QString::fromLatin1(
               QCryptographicHash::hash(line.toUtf8(), QCryptographicHash::Sha1).toHex().left(24));
}

// Call it once the fingerprint is set; an empty one would still give the non-empty id "doc-",
// which the register checks would take for a real document.
void identify(IssuedDocument &document) {
    document.id = idPrefix + document.fingerprint.left(24);
}

bool isRollFormat(const QString &pageFormat) {
    const QString format = pageFormat.trimmed().toLower();
    return format == QLatin1StringView("thermal58") || format == QLatin1StringView("thermal80");
}

} // namespace

QString issuedKindLabel(const QString &kind) {
    if (kind == issuedKind::invoice)
        return QStringLiteral("Facture");
    if (kind == issuedKind::receipt)
        return QStringLiteral("Ticket de caisse");
    if (kind == issuedKind::paySlip)
        return QStringLiteral("Bulletin de paie");
    if (kind == issuedKind::statement)
        return QStringLiteral("État financier");
    return QStringLiteral("Document");
}

QString documentFingerprint(const QStringList &lines, const QString &pageFormat) {
    Fingerprint fingerprint;
    for (const QString &line : lines)
        fingerprint.add(line);
    return fingerprint.finish(pageFormat);
}

IssuedDocument issuedInvoice(const ComposedInvoice &invoice, const InvoiceDocument &document,
                             const QJsonObject &settings, const QDateTime &now) {
    IssuedDocument issued;
    // The page format alone separates a receipt from an invoice; case and surrounding spaces are
    // ignored, so " Thermal80 " is a receipt.
    issued.kind = isRollFormat(invoice.pageFormat) ? issuedKind::receipt : issuedKind::invoice;
    issued.number = invoiceNumber(document, now);
    issued.issuedAt = now;
    issued.party = document.clientName;
    issued.amount = invoiceFigures(document, settings).total;
    issued.currency = textField(settings, QLatin1StringView("currency"));
    // The default code is written into the record itself, so the amount keeps its currency
    // whatever the settings say later.
    if (issued.currency.isEmpty())
        issued.currency = defaultCurrencyCode();
    issued.fileName = invoice.fileName;
    issued.pageFormat = invoice.pageFormat;
    issued.lines = invoice.lines;
    // Lines and page format must both be final here, since the fingerprint covers them and the id
    // is cut from the fingerprint.
    issued.fingerprint = documentFingerprint(issued.lines, issued.pageFormat);
    identify(issued);
    return issued;
}

IssuedDocument issuedPaySlip(const Records &records, const PayrollRecord &record, const QDateTime &now,
                             QString *refusal) {
    const PaySlipDocument slip = composePaySlip(records, record);
    // Written on success as well, so the caller's string reflects this call and not an earlier
    // one.
    if (refusal)
        *refusal = slip.message;
    // The empty document has an empty id, which isRegistered answers with false and
    // withIssuedDocument leaves out of the change.
    if (!slip.isReady())
        return {};
    IssuedDocument issued;
    issued.kind = issuedKind::paySlip;
    issued.number = record.period;
    issued.issuedAt = now;
    if (const std::optional<Employee> employee = findEmployee(records, record.employeeId))
        issued.party = oneLine(employee->fullName()).trimmed();
    issued.amount = record.netPay;
    issued.currency = records.currency();
    issued.fileName = slip.fileName;
    issued.pageFormat = QStringLiteral("a4");
    issued.lines = slip.lines;
    issued.fingerprint = documentFingerprint(issued.lines, issued.pageFormat);
    identify(issued);
    return issued;
}

IssuedDocument issuedStatement(const RestaurantStatement &statement, const StatementPeriod &period,
                               const QString &establishment, const QString &currency, const QDateTime &now) {
    IssuedDocument issued;
    issued.kind = issuedKind::statement;
    issued.issuedAt = now;
    issued.party = periodText(period);
    issued.amount = statement.result();
    issued.fileName = statement.fileName;
    issued.pageFormat = statement.pageFormat;
    // A reprint composes the statement again from these stored values, so they must be the ones
    // this statement was composed with, or the fingerprints may differ.
    issued.period = period;
    issued.establishment = establishment;
    issued.currency = currency;
    Fingerprint fingerprint;
    // Lines only pass through the hash and issued.lines stays empty. The statement must not be
    // marked as a copy yet, because the marked title would be hashed too.
    statement.forEachLine([&fingerprint](const QString &line) { fingerprint.add(line); });
    issued.fingerprint = fingerprint.finish(issued.pageFormat);
    identify(issued);
    return issued;
}

bool isRegistered(const Records &records, const IssuedDocument &document) {
    return !document.id.isEmpty() &&
           indexOfRecord(records.list(CollectionId::IssuedDocuments), document.id) >= 0;
}

Change &withIssuedDocument(Change &change, const Records &records, const IssuedDocument &document) {
    // The lookup reads the stored records, not what the change already holds, so a document should
    // be added to a given change once.
    if (document.id.isEmpty() || isRegistered(records, document))
        return change;
    QJsonObject record{
        {QStringLiteral("id"), document.id},
        {QStringLiteral("kind"), document.kind},
        {QStringLiteral("number"), document.number},
        {QStringLiteral("issuedAt"), isoMoment(document.issuedAt)},
        {QStringLiteral("party"), document.party},
        {QStringLiteral("amount"), document.amount},
        {QStringLiteral("fileName"), document.fileName},
        {QStringLiteral("pageFormat"), document.pageFormat},
        {QStringLiteral("fingerprint"), document.fingerprint},
        {QStringLiteral("currency"), document.currency},
    };
    if (document.isStatement()) {
        record.insert(QStringLiteral("periodFrom"), document.period.from.toString(Qt::ISODate));
        record.insert(QStringLiteral("periodTo"), document.period.to.toString(Qt::ISODate));
        record.insert(QStringLiteral("establishment"), document.establishment);
    } else {
        QJsonArray lines;
        // The logo is taken out and its index in the full list kept: "A", logo, "B" is stored as
        // lines "A", "B" with logoAt 1, and inserting at 1 on reading restores the order.
        for (qsizetype i = 0; i < document.lines.size(); ++i) {
            const QString &line = document.lines.at(i);
            if (!line.startsWith(logoLinePrefix)) {
                lines.append(line);
                continue;
            }
            const QString logoId = logoIdOf(line);
            // A logo already in the register is only referred to, so its line is written with the
            // first document that prints it.
            if (indexOfRecord(records.list(CollectionId::IssuedDocuments), logoId) < 0)
                change.insert(CollectionId::IssuedDocuments,
                              QJsonObject{{QStringLiteral("id"), logoId},
                                          {QStringLiteral("kind"), issuedKind::logo},
                                          {QStringLiteral("line"), line}});
            record.insert(QStringLiteral("logoId"), logoId);
            record.insert(QStringLiteral("logoAt"), i);
        }
        record.insert(QStringLiteral("lines"), lines);
    }
    change.insert(CollectionId::IssuedDocuments, record);
    return change;
}

Change issuedDocumentChange(const Records &records, const IssuedDocument &document) {
    Change change;
    withIssuedDocument(change, records, document);
    return change;
}

std::optional<IssuedDocument> issuedDocumentAt(const Records &records, qsizetype position) {
    const RecordList &documents = records.list(CollectionId::IssuedDocuments);
    // A failed lookup gives a negative position, so callers can pass the result of indexOfRecord
    // straight in.
    if (position < 0 || position >= documents.size())
        return std::nullopt;
    const QJsonObject record = documents.at(position).toObject();
    IssuedDocument issued;
    issued.kind = textField(record, QLatin1StringView("kind"));
    if (issued.kind == issuedKind::logo)
        return std::nullopt;
    issued.id = textField(record, QLatin1StringView("id"));
    issued.number = textField(record, QLatin1StringView("number"));
    issued.issuedAt =
        QDateTime::fromString(textField(record, QLatin1StringView("issuedAt")), Qt::ISODateWithMs);
    issued.party = textField(record, QLatin1StringView("party"));
    const double amount = toAmount(record.value(QLatin1StringView("amount")));
    // An amount that cannot be read as a finite number becomes zero, so lists and totals never
    // receive NaN or infinity from here.
    issued.amount = std::isfinite(amount) ? amount : 0.0;
    issued.fileName = textField(record, QLatin1StringView("fileName"));
    issued.pageFormat = textField(record, QLatin1StringView("pageFormat"));
    issued.fingerprint = textField(record, QLatin1StringView("fingerprint"));
    issued.period = {QDate::fromString(textField(record, QLatin1StringView("periodFrom")), Qt::ISODate),
                     QDate::fromString(textField(record, QLatin1StringView("periodTo")), Qt::ISODate)};
    issued.establishment = textField(record, QLatin1StringView("establishment"));
    issued.currency = textField(record, QLatin1StringView("currency"));
    for (const QJsonValue &line : record.value(QLatin1StringView("lines")).toArray())
        issued.lines.append(line.toString());
    const QString logoId = textField(record, QLatin1StringView("logoId"));
    if (!logoId.isEmpty()) {
        const qsizetype logo = indexOfRecord(documents, logoId);
        // When the logo record is gone the lines come back without it, and the fingerprint check
        // in reprintIssuedDocument then refuses the document as damaged.
        if (logo >= 0) {
            const auto at = static_cast<qsizetype>(record.value(QLatin1StringView("logoAt")).toDouble(-1));
            const QString line = textField(documents.at(logo).toObject(), QLatin1StringView("line"));
            // A missing logoAt reads as -1; that or an index past the end puts the logo last
            // instead of inserting out of range.
            issued.lines.insert(at >= 0 && at <= issued.lines.size() ? at : issued.lines.size(), line);
        }
    }
    return issued;
}

IssuedReprint reprintIssuedDocument(const Records &records, const QString &documentId,
                                    std::shared_ptr<const Ledger> ledger) {
    const std::optional<IssuedDocument> issued =
        issuedDocumentAt(records, indexOfRecord(records.list(CollectionId::IssuedDocuments), documentId));
    // An unknown id and the id of a logo record both end here.
    if (!issued)
        return {issuedMessages::missing, {}, {}, {}, {}};
    IssuedReprint reprint;
    reprint.fileName = issued->fileName;
    reprint.pageFormat = issued->pageFormat;
    if (!issued->isStatement()) {
        reprint.lines = issued->lines;
        // Compare before marking: duplicateLines alters the line under the title, which would
        // change the hash.
        if (documentFingerprint(reprint.lines, reprint.pageFormat) != issued->fingerprint)
            return {issuedMessages::damaged, {}, {}, {}, {}};
        reprint.lines = duplicateLines(std::move(reprint.lines));
        return reprint;
    }
    // A caller holding a ledger can pass it to spare this build; null is accepted.
    if (!ledger)
        ledger = std::make_shared<const Ledger>(buildLedger(records));
    // The moment of issue is passed twice, in place of the current time, so that the composed
    // lines can match those first printed.
    RestaurantStatement statement =
        composeRestaurantStatement(std::move(ledger), issued->establishment, issued->currency,
                                   issued->issuedAt, issued->pageFormat, issued->period, issued->issuedAt);
    Fingerprint fingerprint;
    statement.forEachLine([&fingerprint](const QString &line) { fingerprint.add(line); });
    if (fingerprint.finish(statement.pageFormat) != issued->fingerprint)
        return {issuedMessages::statementChanged, {}, {}, {}, {}};
    // Marking comes after the comparison, as the fingerprint was taken from the unmarked title.
    statement.markAsCopy();
    reprint.statement = std::move(statement);
    return reprint;
}

QStringList duplicateLines(QStringList lines) {
    // The title of an invoice or receipt starts with "FACTURE ", a pay slip's is its own line; the
    // document engine finds both, and prints the line after the title under it.
    qsizetype title = -1;
    for (qsizetype i = 0; i < lines.size() && title < 0; ++i) {
        if (lines.at(i).startsWith(QLatin1StringView("FACTURE ")) ||
            lines.at(i) == QLatin1StringView("BULLETIN DE PAIE"))
            title = i;
    }
    // A title on the last line has nothing under it to mark, so the lines are returned unchanged,
    // as when no title is found.
    if (title < 0 || title + 1 >= lines.size())
        return lines;
    QString &subtitle = lines[title + 1];
    // "2026-03" becomes "2026-03 — DUPLICATA", while an empty line takes the word alone, without
    // the dash.
    subtitle = subtitle.isEmpty() ? QStringLiteral("DUPLICATA") : subtitle + QStringLiteral(" — DUPLICATA");
    return lines;
}

SearchKeys::Source IssuedSearch::source(const StoredFields &record) {
    SearchKeys::Source source;
    source.idKey = record.idKey();
    const QString kind = record.text(QLatin1StringView("kind"));
    // A logo record still yields a source, with its id key only, because skipping it would shift
    // the positions of the records after it.
    if (kind == issuedKind::logo)
        return source;
    // The day is read in one of two ways, depending on where the fields come from; both must give
    // the same day for a record, or a period would keep different documents after an update than
    // after a full read.
    source.day = record.fromText() ? storedJulianDay(record.storedValue(QLatin1StringView("issuedAt")))
                                   : shownJulianDay(record.text(QLatin1StringView("issuedAt")));
    source.texts << issuedKindLabel(kind);
    source.addText(record, QLatin1StringView("number"));
    source.addText(record, QLatin1StringView("party"));
    // The reference searched is the number as printed, upper-cased (an order's id).
    source.reference = record.text(QLatin1StringView("number"));
    return source;
}

IssuedSearch IssuedSearch::read(const RecordList &documents) {
    IssuedSearch search;
    search.keys.reserve(documents.size());
    search.isDocument.reserve(static_cast<std::size_t>(documents.size()));
    // Both containers gain one entry per record in the same pass, so an index in either is the
    // record's position in the collection.
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const StoredFields fields(documents, i);
        search.keys.append(source(fields));
        search.isDocument.push_back(fields.text(QLatin1StringView("kind")) != issuedKind::logo);
    }
    return search;
}

std::shared_ptr<const IssuedSearch> issuedSearch(const Records &records) {
    return records.derived<IssuedSearch>(
        CollectionId::IssuedDocuments, &IssuedSearch::read,
        [](IssuedSearch &search, const RecordList &documents, const QList<Change::Operation> &done) {
            // The register only grows at its end.
            for (const Change::Operation &operation : done) {
                const auto *insert = std::get_if<Change::Insert>(&operation);
                // Anything but an insertion at the end would move or alter entries already
                // indexed, so the update is declined. Earlier operations may have been appended by
                // then, so the index must not be used after false.
                if (!insert || insert->atStart)
                    return false;
                const StoredFields fields(insert->record);
                search.keys.append(IssuedSearch::source(fields));
                search.isDocument.push_back(fields.text(QLatin1StringView("kind")) != issuedKind::logo);
            }
            // A count that differs from the collection's means positions no longer line up, and
            // the update is declined too.
            return search.keys.size() == documents.size();
        });
}

std::vector<qsizetype> filterIssuedDocuments(const Records &records, const ListFilter &filter) {
    const auto search = issuedSearch(records);
    // The keys belong to the shared index, so the search pointer must stay in scope while this
    // reference is used.
    const SearchKeys &keys = search->keys;
    const SearchKeys::Matcher matcher(keys, searchWords(filter.search));
    std::vector<qsizetype> kept;
    kept.reserve(static_cast<std::size_t>(keys.size()));
    // Walking back from the end gives the newest first, since records are added at the end. The
    // index is signed, so an empty register starts at -1 and skips the loop.
    for (qsizetype position = keys.size() - 1; position >= 0; --position) {
        // The flag drops logo records, which a filter without words or period could otherwise let
        // through.
        if (search->isDocument[static_cast<std::size_t>(position)] && matcher.keeps(position, filter.period))
            kept.push_back(position);
    }
    return kept;
}

} // namespace orvalia::domain
