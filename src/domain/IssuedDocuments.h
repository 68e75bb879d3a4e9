#pragma once

#include "domain/Change.h"
#include "domain/ListSearch.h"
#include "domain/ledger/RestaurantStatement.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace orvalia::domain {

class Ledger;
class Records;
struct ComposedInvoice;
struct InvoiceDocument;
struct PayrollRecord;

// The register of issued documents (`hotel_issued_documents`): every invoice, till receipt, pay
// slip and restaurant statement the application hands to the document engine is recorded when it
// is issued, with what the register lists (kind, number, moment, client or employee, amount) and
// what prints it again identical to the first time.
//
// An invoice, a receipt or a pay slip keeps its document lines as they were handed to the engine.
// The establishment's logo line, the same picture on thousands of documents, is kept once in the
// register (a record of kind "logo") and named by the documents that printed it.
//
// A statement details a period of the ledger (up to years of entries, written page by page): it
// keeps its period, the establishment name, the currency and the moment it printed, from which the
// very same lines are composed again (from the entries dated up to that moment: the sales written
// since in a period still running are not its own), and the fingerprint of those lines, which
// tells when the ledger's entries it printed have changed since (an order or a stock movement
// deleted, an entry written later for an earlier day).
//
// A record's id is made from the fingerprint of its lines and page format: the same document
// printed again is never registered twice, while a document whose lines differ (a pay slip printed
// once paid, an invoice under the establishment's new name) is registered as another document.

namespace issuedKind {
inline const QString invoice = QStringLiteral("invoice");
inline const QString receipt = QStringLiteral("receipt"); // an invoice printed on a till's roll
inline const QString paySlip = QStringLiteral("payslip");
inline const QString statement = QStringLiteral("statement");
inline const QString logo = QStringLiteral("logo"); // not a document: a logo line the documents share
} // namespace issuedKind

// "Facture", "Ticket de caisse", "Bulletin de paie", "État financier".
QString issuedKindLabel(const QString &kind);

// One issued document.
struct IssuedDocument {
    QString id;
    QString kind;
    QString number; // as printed: the invoice's number, the pay slip's month; empty for a statement
    QDateTime issuedAt;
    QString party; // the client or the employee; the period for a statement
    double amount = 0;
    QString fileName;
    QString pageFormat;
    QStringList lines; // as handed to the engine, the logo's included; empty for a statement
    QString fingerprint;
    QString currency; // of the amount, as printed
    // A statement's composition.
    StatementPeriod period;
    QString establishment;

    bool isStatement() const { return kind == issuedKind::statement; }
};

// The fingerprint of document lines in a page format (a SHA-1, in hexadecimal).
QString documentFingerprint(const QStringList &lines, const QString &pageFormat);

// The register's record of an invoice composed for `document` at `now` (a receipt when its page
// format is a till's roll), the amount being the invoice's total.
IssuedDocument issuedInvoice(const ComposedInvoice &invoice, const InvoiceDocument &document,
                             const QJsonObject &settings, const QDateTime &now);
// The register's record of a stored pay slip printed at `now`, its lines composed; the refusal
// (the employee is gone) in `refusal` when it cannot be printed.
IssuedDocument issuedPaySlip(const Records &records, const PayrollRecord &record, const QDateTime &now,
                             QString *refusal = nullptr);
// The register's record of a statement composed with these values at `now` (its lines are read
// once, for the fingerprint).
IssuedDocument issuedStatement(const RestaurantStatement &statement, const StatementPeriod &period,
                               const QString &establishment, const QString &currency, const QDateTime &now);

// Whether this very document is in the register.
bool isRegistered(const Records &records, const IssuedDocument &document);
// Adds the document's record (and its logo, when the register has not kept it yet) to a change, so
// that it is written with the change that issues it; nothing when it is registered already.
Change &withIssuedDocument(Change &change, const Records &records, const IssuedDocument &document);
// The change that registers a document issued without a change of its own (a first printing from a
// history, a statement); empty when it is registered already.
Change issuedDocumentChange(const Records &records, const IssuedDocument &document);

// A record of the register read back (its lines with their logo, when it had one); nothing for a
// record that is not a document.
std::optional<IssuedDocument> issuedDocumentAt(const Records &records, qsizetype position);

// What prints a registered document again: its file name, page format and lines (for a
// statement, the statement composed again), or the French message saying why it cannot be.
struct IssuedReprint {
    QString message;
    QString fileName;
    QString pageFormat;
    QStringList lines;
    std::optional<RestaurantStatement> statement;

    bool isReady() const { return message.isEmpty(); }
};
// A document printed again from the register is a copy: an invoice's, a receipt's or a pay
// slip's lines are those registered, the line under its title (its number, or its period) marked
// " — DUPLICATA"; a statement composed again has its title so marked.
IssuedReprint reprintIssuedDocument(const Records &records, const QString &documentId,
                                    std::shared_ptr<const Ledger> ledger);

// Lines of an issued document marked as its copy (see reprintIssuedDocument); the lines as they
// are when no title is found.
QStringList duplicateLines(QStringList lines);

namespace issuedMessages {
inline const QString missing = QStringLiteral("Ce document n’est plus dans le registre.");
inline const QString damaged =
    QStringLiteral("Ce document du registre est incomplet : il ne peut plus être réimprimé à l’identique.");
inline const QString statementChanged =
    QStringLiteral("Les écritures de cette période ont changé depuis l’émission de cet état : il ne peut "
                   "plus être réimprimé à l’identique. Imprimez un nouvel état de la période.");
} // namespace issuedMessages

// What the register's search and period read from each record, in collection order: its kind's
// label, number and client or employee (folded), its day, and whether it is a document.
struct IssuedSearch {
    SearchKeys keys;
    std::vector<char> isDocument;

    static SearchKeys::Source source(const StoredFields &record);
    static IssuedSearch read(const RecordList &documents);
};
std::shared_ptr<const IssuedSearch> issuedSearch(const Records &records);

// The positions of the register's documents that a filter keeps, newest first.
std::vector<qsizetype> filterIssuedDocuments(const Records &records, const ListFilter &filter);

} // namespace orvalia::domain
