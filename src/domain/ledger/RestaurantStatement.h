#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace orvalia::domain {

class Ledger;

// The days a statement covers, both included.
struct StatementPeriod {
    QDate from;
    QDate to;
};

// Why a period cannot be printed, in French; empty when it can: both days are needed and the
// last may not come before the first (a single day is a period).
QString statementPeriodRefusal(const StatementPeriod &period);

// The periods offered in one click, from the local day of the action.
enum class QuickPeriod { ThisMonth, LastMonth, ThisYear };
StatementPeriod quickPeriod(QuickPeriod choice, const QDate &today);

// "du 01/12/2026 au 31/12/2026".
QString periodText(const StatementPeriod &period);

// The restaurant's financial statement over a period: the ledger's "Restauration" entries of those
// days, newest first, with their totals. An entry belongs to the local day of its moment, or to the
// very day written when its date is a day alone. The totals are known at once; the lines of the
// entries are composed only as they are handed over, so a statement of years is never held whole.
class RestaurantStatement {
public:
    QString fileName;
    QString pageFormat;
    double receipts = 0;
    double spending = 0;
    double result() const { return receipts - spending; }
    // The number of entries the statement details.
    qsizetype entryCount() const { return qsizetype(m_positions.size()); }

    // Calls `line` for every line of the statement, in order; may be called again and hands the
    // same lines.
    void forEachLine(const std::function<void(const QString &line)> &line) const;
    // The number of lines `forEachLine` hands.
    qsizetype lineCount() const { return m_head.size() + std::max<qsizetype>(1, 2 * entryCount()); }
    // Every line at once (a short statement, or a test).
    QStringList lines() const;
    // Marks the statement as a copy printed again from the register of issued documents: its
    // title ends with " — DUPLICATA".
    void markAsCopy();

private:
    friend RestaurantStatement
    composeRestaurantStatement(std::shared_ptr<const Ledger> ledger, const QString &establishmentName,
                               const QString &currency, const QDateTime &now, const QString &pageFormat,
                               const StatementPeriod &period, const QDateTime &enteredBy);

    std::shared_ptr<const Ledger> m_ledger; // kept while the lines may be asked for
    std::vector<qint32> m_positions;        // the entries detailed, in ledger order
    QStringList m_head;
    QString m_currency;
};

// `pageFormat` is "a4" or "a5"; `now` gives the moment printed (local) and the day of the file
// name (UTC). The period is expected valid (see statementPeriodRefusal); an invalid one holds no
// entry. With `enteredBy`, the entries dated after that moment are left out: a statement composed
// again as it was printed then, the sales of the rest of its period being written since.
RestaurantStatement composeRestaurantStatement(std::shared_ptr<const Ledger> ledger,
                                               const QString &establishmentName, const QString &currency,
                                               const QDateTime &now, const QString &pageFormat,
                                               const StatementPeriod &period,
                                               const QDateTime &enteredBy = {});

} // namespace orvalia::domain
