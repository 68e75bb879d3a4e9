#pragma once

#include <QDate>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace orvalia::domain {

class Clock;

struct Currency {
    QString code;
    QString label;
    QString symbol;
};

// The currencies offered, in the order of the settings' choice.
const QList<Currency> &currencies();

inline const QString &defaultCurrencyCode() {
    static const QString code = QStringLiteral("MGA");
    return code;
}

// Record identifier from a moment (milliseconds since the epoch) and a random fraction in [0, 1).
QString makeId(qint64 msecsSinceEpoch, double randomFraction);

// DD/MM/YYYY for a YYYY-MM-DD date or an ISO-8601 moment (shown at its local date); "-" otherwise.
QString formatDate(const QString &dateOrMoment);

QString currencySymbol(const QString &code = defaultCurrencyCode());

// Rounds to two decimals, a half going up; 1.005 gives 1.01.
double roundMoney(double value);

// 1234567.5 → "1.234.567,50 Ar"; a value that is not finite shows as zero.
QString formatMoney(double value, const QString &currencyCode = defaultCurrencyCode());
QString formatMoney(const QJsonValue &value, const QString &currencyCode = defaultCurrencyCode());

// A count with its thousands grouped as amounts group them: 253542 → "253.542".
QString formatCount(qint64 count);
// A percentage as French text: 18.5 → "18,5 %", 20 → "20 %" (decimals only as far as needed), or
// with `decimals` fixed decimals (0 → "0,0 %" with one); a value that is not finite shows as 0.
QString formatPercent(double value, int decimals = -1);

// YYYY-MM-DD of the given local day.
QString dayText(const QDate &day);
// Today's local date as YYYY-MM-DD.
QString todayText(const Clock &clock);

// Half-open periods given as date texts; false when any bound is empty.
bool periodsOverlap(const QString &aStart, const QString &aEnd, const QString &bStart, const QString &bEnd);

// The French words of the value rounded to an integer ("quatre-vingt-un").
QString numberToFrenchWords(double value);

// The amount in words with its currency and its cents, rounded to cents as roundMoney rounds
// (1.045 → "un ariary et cinq centièmes d’ariary"); a value that rounds to zero has no "moins".
QString amountInWords(double amount, const QString &currencyCode = defaultCurrencyCode());

// A quantity or a rate in full: its digits to the fifteenth significant one, decimals only as far
// as needed, never an exponent nor a digit grouping ("1234567", "12,3457", "0,00001", "20"), with
// `decimalMark` before the decimals. A value that is not finite shows as "0".
QString numberInFull(double value, QChar decimalMark = QLatin1Char(','));

// A value typed on several lines (an address) as one document line: its non-empty lines, trimmed,
// joined by ", ". Document lines never carry a line break.
QString oneLine(const QString &text);

// An ISO-8601 moment in UTC with milliseconds ("2026-12-14T09:05:00.000Z").
QString isoMoment(const QDateTime &moment);

} // namespace orvalia::domain
