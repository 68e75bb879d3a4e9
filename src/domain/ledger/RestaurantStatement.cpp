/*
 * Picks the restaurant entries of a ledger that fall within a period, totals them and hands the
 * result out as lines of text. composeRestaurantStatement selects and adds in one pass and writes
 * the heading, but keeps only the positions of the entries it chose. forEachLine later goes back
 * to the ledger with those positions to write the detail, so the statement shares ownership of the
 * ledger and relies on its order staying the same. A period can come from quickPeriod, and
 * composing applies statementPeriodRefusal itself before reading any entry.
 */
#include "RestaurantStatement.h"

#include "Ledger.h"
#include "domain/Formatting.h"

#include <QTime>

#include <algorithm>
#include <limits>

namespace orvalia::domain {

namespace {

qint64 localMidnight(const QDate &day) {
    return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
}

// The day an entry belongs to: the day written when the date is a day alone, else the local day
// of its moment.
QDate entryDay(const Ledger &ledger, qsizetype position) {
    // The length alone tells the two forms apart: YYYY-MM-DD has 10 characters and a full moment
    // has more. A text of 10 characters that is not a date gives an invalid day, which the caller
    // leaves out.
    const QString date = ledger.row(position).date;
    if (date.size() == 10)
        return QDate::fromString(date, Qt::ISODate);
    return QDateTime::fromMSecsSinceEpoch(ledger.entry(position).instant).toLocalTime().date();
}

} // namespace

QString statementPeriodRefusal(const StatementPeriod &period) {
    if (!period.from.isValid() || !period.to.isValid())
        return QStringLiteral("Indiquez la date de début et la date de fin de la période.");
    if (period.to < period.from)
        return QStringLiteral("La date de fin de la période ne peut pas précéder sa date de début.");
    return {};
}

// Works from the first of the month, so month lengths and leap years need no table: in February
// 2028 the end is 1 March minus one day, the 29th. In January, LastMonth gives 1 to 31 December of
// the year before.
StatementPeriod quickPeriod(QuickPeriod choice, const QDate &today) {
    const QDate monthStart(today.year(), today.month(), 1);
    switch (choice) {
    case QuickPeriod::ThisMonth:
        return {monthStart, monthStart.addMonths(1).addDays(-1)};
    case QuickPeriod::LastMonth:
        return {monthStart.addMonths(-1), monthStart.addDays(-1)};
    case QuickPeriod::ThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    }
    // Two invalid dates, which statementPeriodRefusal turns down, for a value outside the enum.
    return {};
}

QString periodText(const StatementPeriod &period) {
    const QString format = QStringLiteral("dd/MM/yyyy");
    return QStringLiteral("du ") + period.from.toString(format) + QStringLiteral(" au ") +
           period.to.toString(format);
}

RestaurantStatement composeRestaurantStatement(std::shared_ptr<const Ledger> ledger,
                                               const QString &establishmentName, const QString &currency,
                                               const QDateTime &now, const QString &pageFormat,
                                               const StatementPeriod &period, const QDateTime &enteredBy) {
    RestaurantStatement statement;
    // Anything but a5, whatever its case or surrounding spaces, becomes a4, so the file name below
    // can hold only A4 or A5.
    statement.pageFormat = pageFormat.trimmed().toLower() == QLatin1StringView("a5") ? QStringLiteral("a5")
                                                                                     : QStringLiteral("a4");
    statement.m_currency = currency;

    if (ledger && statementPeriodRefusal(period).isEmpty()) {
        // The entries are sorted newest first by their instant; a day alone stands for its start.
        // Entries between the local midnights of the second day and of the last day belong to the
        // period whatever their form; those within a day of its ends are placed by their text.
        const qint64 low = localMidnight(period.from.addDays(-1));
        // For 1 to 31 December, entries from 30 November 00:00 up to but excluding 2 January 00:00
        // are looked at. Those from 2 December 00:00 to before 31 December 00:00 are taken without
        // working out their day, which spares reading the row.
        const qint64 high = localMidnight(period.to.addDays(2));
        const qint64 surelyFrom = localMidnight(period.from.addDays(1));
        // For a single day this bound lies before surelyFrom, so no entry is taken on its instant
        // alone and each one is placed by its day.
        const qint64 surelyBefore = localMidnight(period.to);
        const qint64 enteredUntil =
            enteredBy.isValid() ? enteredBy.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        qsizetype first = 0;
        qsizetype last = ledger->size();
        // Binary search for the first position whose instant is below `high`. Since the newest
        // come first, everything before it is too recent; an empty ledger, or one with only later
        // entries, ends with `first` equal to the size.
        while (first < last) {
            const qsizetype middle = first + (last - first) / 2;
            if (ledger->entry(middle).instant >= high)
                first = middle + 1;
            else
                last = middle;
        }
        for (qsizetype i = first; i < ledger->size(); ++i) {
            const Ledger::Entry &entry = ledger->entry(i);
            // All that follow are at least as old, so the walk can stop here instead of skipping
            // to the end.
            if (entry.instant < low)
                break;
            // An entry dated exactly at `enteredBy` is kept.
            if (!entry.restaurant || entry.instant > enteredUntil)
                continue;
            if (entry.instant < surelyFrom || entry.instant >= surelyBefore) {
                const QDate day = entryDay(*ledger, i);
                if (!day.isValid() || day < period.from || day > period.to)
                    continue;
            }
            if (entry.kind == Ledger::Kind::Revenue)
                statement.receipts += entry.amount;
            else if (entry.kind == Ledger::Kind::Expense)
                statement.spending += entry.amount;
            // An entry that is neither revenue nor expense is still detailed, with "-" as its
            // kind, but counts in neither total.
            statement.m_positions.push_back(qint32(i));
        }
    }
    // Moved only now, because the loop above reads through `ledger`. It may be null; no position
    // is then held, and forEachLine returns before using it.
    statement.m_ledger = std::move(ledger);

    const QString name = oneLine(establishmentName).trimmed();
    // lineCount adds the size of this list to the detail lines, so a line added here is counted by
    // itself. With these 11 lines and 3 entries the statement has 17.
    statement.m_head
        << QStringLiteral("ÉTAT FINANCIER DU RESTAURANT")
        << QStringLiteral("Établissement : ") + (name.isEmpty() ? QStringLiteral("ORVALIA") : name)
        << QStringLiteral("Généré le : ") + now.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
        << QStringLiteral("Période : ") + periodText(period) << QString()
        << QStringLiteral("SYNTHÈSE FINANCIÈRE")
        << QStringLiteral("Recettes restaurant : ") + formatMoney(statement.receipts, currency)
        << QStringLiteral("Dépenses restaurant : ") + formatMoney(statement.spending, currency)
        << QStringLiteral("Résultat net restaurant : ") + formatMoney(statement.result(), currency)
        << QString() << QStringLiteral("DÉTAIL DES MOUVEMENTS");
    // The day can differ from the one printed above: at 00:30 on 1 January in a UTC+1 zone, the
    // heading says 1 January and the name ends with 31 December.
    statement.fileName = QStringLiteral("ETAT_FINANCIER_RESTAURANT_") + statement.pageFormat.toUpper() +
                         QLatin1Char('_') + now.toUTC().date().toString(QStringLiteral("yyyy-MM-dd")) +
                         QStringLiteral(".pdf");
    return statement;
}

void RestaurantStatement::forEachLine(const std::function<void(const QString &line)> &line) const {
    for (const QString &head : m_head)
        line(head);
    // This single line stands for the 1 in the std::max of lineCount; the two must change
    // together.
    if (m_positions.empty()) {
        line(QStringLiteral("Aucune opération de restauration enregistrée."));
        return;
    }
    const QString separator = QStringLiteral(" | ");
    const QString revenue = QStringLiteral("RECETTE");
    const QString expense = QStringLiteral("DÉPENSE");
    const QString other = QStringLiteral("-");
    const QString amountLabel = QStringLiteral("Montant : ");
    // Two lines per entry, the 2 * entryCount() of lineCount. A row is fetched for one entry at a
    // time and dropped before the next.
    for (const qint32 position : m_positions) {
        const Ledger::Entry &entry = m_ledger->entry(position);
        const LedgerRow row = m_ledger->row(position);
        const QString &kind = entry.kind == Ledger::Kind::Revenue   ? revenue
                              : entry.kind == Ledger::Kind::Expense ? expense
                                                                    : other;
        line(formatDate(row.date) + separator + kind + separator + oneLine(row.description));
        line(amountLabel + formatMoney(row.amount, m_currency));
    }
}

void RestaurantStatement::markAsCopy() {
    // The list is empty on a statement that was not composed, and first() needs an element. The
    // text is added to the existing title, so the number of lines stays the same, but each call
    // adds it again.
    if (!m_head.isEmpty())
        m_head.first() += QStringLiteral(" — DUPLICATA");
}

QStringList RestaurantStatement::lines() const {
    QStringList all;
    forEachLine([&all](const QString &line) { all.append(line); });
    return all;
}

} // namespace orvalia::domain
