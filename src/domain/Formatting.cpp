/*
 * Turns dates, amounts, counts and percentages into the texts shown to the user, amounts also into
 * French words, and makes record ids and the ISO texts used for days and moments. Figures and
 * words both round through roundMoney, so that they agree on ordinary amounts. Number words are
 * built in layers, from below 100 to below 1000, then by powers of a thousand, and finally for
 * doubles beyond 64-bit integers. Number formatters accept values that are not finite and show
 * them as zero.
 */
#include "Formatting.h"

#include "Clock.h"
#include "Records.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace orvalia::domain {

namespace {

// Rounds to the nearest integer, a half going towards positive infinity, without the
// floor(x + 0.5) trap for values just under one half.
double roundHalfUp(double value) {
    // For negative halves this goes upwards too: -2.5 has floor -3 and a difference of 0.5, giving
    // -2.
    const double down = std::floor(value);
    return value - down >= 0.5 ? down + 1.0 : down;
}

constexpr std::array<const char *, 20> frenchUnits = {
    "zéro", "un",   "deux",  "trois",  "quatre",   "cinq",   "six",   "sept",     "huit",     "neuf",
    "dix",  "onze", "douze", "treize", "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};

// `n` must lie from 0 to 19; the table is read without a check.
QString unitWord(int n) {
    return QString::fromUtf8(frenchUnits[static_cast<std::size_t>(n)]);
}

QString tensWord(int d) {
    // The first two entries only keep the index equal to the tens digit. 70 to 99 never reach this
    // table, as wordsBelow100 builds them from other words.
    static constexpr std::array<const char *, 7> tens = {"",         "",          "vingt",   "trente",
                                                         "quarante", "cinquante", "soixante"};
    return QString::fromLatin1(tens[static_cast<std::size_t>(d)]);
}

// Takes 0 to 99. The seventies and nineties count on from sixty and eighty with the words for 10
// to 19: 75 is "soixante-quinze", 91 "quatre-vingt-onze". "et" joins 21 to 61 and 71 but not 81 or
// 91, and "quatre-vingts" keeps its s only when nothing follows.
QString wordsBelow100(int t) {
    if (t < 20)
        return unitWord(t);
    const int d = t / 10;
    const int u = t % 10;
    switch (d) {
    case 7:
        return u == 1 ? QStringLiteral("soixante et onze") : QStringLiteral("soixante-") + unitWord(10 + u);
    case 9:
        return QStringLiteral("quatre-vingt-") + unitWord(10 + u);
    case 8:
        return u == 0 ? QStringLiteral("quatre-vingts") : QStringLiteral("quatre-vingt-") + unitWord(u);
    default:
        if (u == 0)
            return tensWord(d);
        if (u == 1)
            return tensWord(d) + QStringLiteral(" et un");
        return tensWord(d) + QLatin1Char('-') + unitWord(u);
    }
}

QString wordsBelow1000(int h) {
    if (h < 100)
        return wordsBelow100(h);
    const int c = h / 100;
    const int r = h % 100;
    // One hundred is "cent" without "un". The plural s appears only on round hundreds: 200 is
    // "deux cents", 203 "deux cent trois".
    QString hundreds = c == 1 ? QStringLiteral("cent") : unitWord(c) + QStringLiteral(" cent");
    if (r == 0) {
        if (c > 1)
            hundreds += QLatin1Char('s');
        return hundreds;
    }
    return hundreds + QLatin1Char(' ') + wordsBelow100(r);
}

struct Scale {
    std::uint64_t value;
    const char *singular;
    const char *plural;
};

// Must stay in descending order: each step takes its share and leaves the remainder to the smaller
// scales.
constexpr std::array<Scale, 4> scales = {{{1'000'000'000'000, "billion", "billions"},
                                          {1'000'000'000, "milliard", "milliards"},
                                          {1'000'000, "million", "millions"},
                                          {1'000, "mille", "mille"}}};

// Exact: the quotients and remainders are whole numbers, never rounded.
QString wordsOfPositiveInteger(std::uint64_t n) {
    // 1234567 gives "un million", leaves 234567, gives "deux cent trente-quatre mille", leaves 567
    // and ends with "cinq cent soixante-sept". Zero gives an empty text, so callers deal with it
    // beforehand.
    QStringList parts;
    std::uint64_t rest = n;
    for (const Scale &scale : scales) {
        if (rest < scale.value)
            continue;
        const std::uint64_t q = rest / scale.value;
        rest %= scale.value;
        if (scale.value == 1'000) {
            // The larger scales have left less than a million, so `q` is below 1000 here. One
            // thousand is "mille", without "un".
            parts << (q == 1 ? QStringLiteral("mille")
                             : wordsBelow1000(static_cast<int>(q)) + QStringLiteral(" mille"));
        } else {
            // The recursion is needed for billions: a 64-bit number can hold more than 18 million
            // of them, too many for wordsBelow1000.
            parts << wordsOfPositiveInteger(q) + QLatin1Char(' ') +
                         QString::fromLatin1(q == 1 ? scale.singular : scale.plural);
        }
    }
    if (rest > 0)
        parts << wordsBelow1000(static_cast<int>(rest));
    return parts.join(QLatin1Char(' ')).simplified();
}

// A whole number held as a double. Beyond the range of 64-bit integers the billions are split
// off with fmod, which is exact, and the rest read as an integer.
QString wordsOfWholeNumber(double n) {
    constexpr double integerLimit = 18446744073709551616.0; // 2^64
    // Expects a positive, finite whole number. Converting a double of 2^64 or more to a 64-bit
    // integer is undefined, hence the split below; it repeats on the count of billions until that
    // count fits. The count is in the millions at least, so the plural is always right.
    if (n < integerLimit)
        return wordsOfPositiveInteger(static_cast<std::uint64_t>(n));
    const double belowBillion = std::fmod(n, 1e12);
    const double billions = std::floor(n / 1e12);
    QString words = wordsOfWholeNumber(billions) + QStringLiteral(" billions");
    if (belowBillion > 0)
        words += QLatin1Char(' ') + wordsOfPositiveInteger(static_cast<std::uint64_t>(belowBillion));
    return words;
}

} // namespace

const QList<Currency> &currencies() {
    static const QList<Currency> list = {
        {QStringLiteral("MGA"), QStringLiteral("Ariary"), QStringLiteral("Ar")},
        {QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€")},
        {QStringLiteral("USD"), QStringLiteral("Dollar"), QStringLiteral("$")},
    };
    return list;
}

QString makeId(qint64 msecsSinceEpoch, double randomFraction) {
    QString id = QString::number(msecsSinceEpoch, 36) + QLatin1Char('-');
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    double fraction = randomFraction;
    for (int i = 0; i < 7 && fraction > 0.0; ++i) {
        fraction *= 36.0;
        // The cap keeps a fraction of exactly 1.0, which gives 36, inside the table.
        const int digit = std::min(35, static_cast<int>(fraction));
        id += QLatin1Char(digits[digit]);
        fraction -= digit;
    }
    return id;
}

QString formatDate(const QString &dateOrMoment) {
    static const QString none = QStringLiteral("-");
    if (dateOrMoment.isEmpty())
        return none;
    QDate date;
    static const QRegularExpression dayOnly(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // A plain day is read without any time zone, so it can never shift. A full moment is shown as
    // the local day: 23:30 UTC falls on the next day where the clock is two hours ahead. A text of
    // the right shape that names no real day still ends as "-".
    if (dayOnly.match(dateOrMoment).hasMatch()) {
        date = QDate::fromString(dateOrMoment, Qt::ISODate);
    } else {
        QDateTime moment = QDateTime::fromString(dateOrMoment, Qt::ISODateWithMs);
        if (moment.isValid())
            date = moment.toLocalTime().date();
    }
    if (!date.isValid())
        return none;
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString currencySymbol(const QString &code) {
    for (const Currency &currency : currencies()) {
        if (currency.code == code)
            return currency.symbol;
    }
    // An unknown or empty code is treated as ariary, as amountInWords also does.
    return QStringLiteral("Ar");
}

// The epsilon lifts small amounts that binary storage puts just under a half cent: 1.005 times 100
// is 100.49999999999999 and would give 1.00 instead of 1.01. From 4 upwards it is too small to
// change the value. Very large amounts overflow to infinity in the multiplication, which
// formatMoney checks for.
double roundMoney(double value) {
    return roundHalfUp((value + std::numeric_limits<double>::epsilon()) * 100.0) / 100.0;
}

namespace {

// Digits with a "." before each group of three from the right: "1234567" → "1.234.567".
QString groupedDigits(const QString &integer) {
    QString grouped;
    grouped.reserve(integer.size() + integer.size() / 3);
    for (qsizetype i = 0; i < integer.size(); ++i) {
        // Without the test on `i`, a text of 3 or 6 digits would begin with a dot.
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += integer.at(i);
    }
    return grouped;
}

} // namespace

// The sign is set aside before grouping, as it would otherwise count as a digit and -123 would
// become "-.123".
QString formatCount(qint64 count) {
    const QString digits = QString::number(count < 0 ? -count : count);
    return (count < 0 ? QStringLiteral("-") : QString()) + groupedDigits(digits);
}

QString formatPercent(double value, int decimals) {
    if (!std::isfinite(value))
        value = 0;
    // Rounding comes before the zero test, so that -0.04 with one decimal turns into a zero whose
    // sign can be dropped. A negative `decimals` means no rounding here: the number is written in
    // full.
    if (decimals >= 0) {
        const double scale = std::pow(10.0, decimals);
        value = std::round(value * scale) / scale;
    }
    if (value == 0)
        value = 0; // no "-0,0 %"
    QString number = decimals < 0 ? numberInFull(value) : QString::number(value, 'f', decimals);
    number.replace(QLatin1Char('.'), QLatin1Char(','));
    return number + QStringLiteral(" %");
}

QString formatMoney(double value, const QString &currencyCode) {
    const QString symbol = currencySymbol(currencyCode);
    const double rounded = std::isfinite(value) ? roundMoney(value) : value;
    // Not a number, infinite, or so large that rounding it overflows: shown as zero.
    if (!std::isfinite(rounded))
        return QStringLiteral("0 ") + symbol;
    // The sign is read from the rounded amount, so -0.004 shows as "0" and not "-0".
    const bool negative = rounded < 0;

    // The largest double has 309 digits before the point, so 400 characters hold any amount with
    // its cents. to_chars ignores the locale, which makes "." the certain separator, and writes no
    // terminator, so the length comes from `result.ptr`.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(rounded),
                                      std::chars_format::fixed, 2);
    const QString fixed = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    const QString integer = fixed.left(point);
    const QString decimals = fixed.mid(point + 1);

    QString text = negative ? QStringLiteral("-") : QString();
    text += groupedDigits(integer);
    // Whole amounts go without decimals: 1000 euros read "1.000 €", 1234567.5 "1.234.567,50 €".
    if (decimals != QLatin1String("00"))
        text += QLatin1Char(',') + decimals;
    return text + QLatin1Char(' ') + symbol;
}

QString formatMoney(const QJsonValue &value, const QString &currencyCode) {
    return formatMoney(toAmount(value), currencyCode);
}

// In this form, for four-digit years, alphabetical order is also date order, which periodsOverlap
// relies on.
QString dayText(const QDate &day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString todayText(const Clock &clock) {
    return dayText(clock.today());
}

// The end day is not part of the period: one from the 10th to the 12th and one from the 12th to
// the 15th do not overlap, so one stay may begin the day another ends. Both bounds must be texts
// of the same form, as they are compared as texts. A missing bound means no overlap.
bool periodsOverlap(const QString &aStart, const QString &aEnd, const QString &bStart, const QString &bEnd) {
    if (aStart.isEmpty() || aEnd.isEmpty() || bStart.isEmpty() || bEnd.isEmpty())
        return false;
    return QString::compare(aStart, bEnd) < 0 && QString::compare(aEnd, bStart) > 0;
}

QString numberToFrenchWords(double value) {
    // Rounded to a whole number first, so -0.4 is "zéro" and not "moins zéro". Zero has to be
    // answered here because the functions below give no word for it.
    double n = std::isfinite(value) ? roundHalfUp(value) : 0.0;
    if (n == 0)
        return QStringLiteral("zéro");
    if (n < 0)
        return QStringLiteral("moins ") + numberToFrenchWords(-n);
    return wordsOfWholeNumber(n);
}

QString amountInWords(double amount, const QString &currencyCode) {
    const double value = std::isfinite(amount) ? amount : 0.0;
    // Rounded to cents as roundMoney rounds them, so that the words say what the figures show
    // (1.045 is 1,05). Beyond the amounts whose cents a double holds exactly, the whole units and
    // the fraction are split first, so that large amounts keep their cents.
    constexpr double exactCentsLimit = 9007199254740992.0 / 100.0; // 2^53 cents
    const double rounded = roundMoney(value);
    const bool negative = rounded < 0;
    double units = 0;
    double cents = 0;
    if (std::isfinite(rounded) && std::fabs(rounded) < exactCentsLimit) {
        // The product must be rounded again, as 1.15 times 100 is 114.99999999999999 and floor
        // alone would lose a cent. 1234.5 gives 123450 cents, hence 1234 units and 50 cents.
        const double totalCents = std::round(std::fabs(rounded) * 100.0);
        units = std::floor(totalCents / 100.0);
        cents = totalCents - units * 100.0;
    } else {
        const double magnitude = std::fabs(value);
        units = std::floor(magnitude);
        cents = roundHalfUp((magnitude - units) * 100.0);
        if (cents >= 100) {
            units += 1;
            cents = 0;
        }
    }

    QString unitName;
    QString centName;
    // French uses the singular for 0 and 1, hence the tests for more than one. "ariary" is left
    // unchanged in the plural.
    if (currencyCode == QLatin1String("EUR")) {
        unitName = units > 1 ? QStringLiteral("euros") : QStringLiteral("euro");
        centName = cents > 1 ? QStringLiteral("centimes") : QStringLiteral("centime");
    } else if (currencyCode == QLatin1String("USD")) {
        unitName = units > 1 ? QStringLiteral("dollars") : QStringLiteral("dollar");
        centName = cents > 1 ? QStringLiteral("cents") : QStringLiteral("cent");
    } else {
        unitName = QStringLiteral("ariary");
        centName = cents > 1 ? QStringLiteral("centièmes d’ariary") : QStringLiteral("centième d’ariary");
    }

    QString text = negative ? QStringLiteral("moins ") : QString();
    text += numberToFrenchWords(units) + QLatin1Char(' ') + unitName;
    if (cents > 0)
        text += QStringLiteral(" et ") + numberToFrenchWords(cents) + QLatin1Char(' ') + centName;
    return text;
}

QString numberInFull(double value, QChar decimalMark) {
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits are all a double holds of a decimal number: keeping them drops
    // the noise of binary arithmetic (0.1 + 0.2) and nothing that was typed.
    std::array<char, 64> shortBuffer{};
    // 0.1 + 0.2 is written as "0.3" and read back as the double nearest to 0.3. This first text
    // cannot be the result itself, since the general form may use an exponent, as in "1e+21".
    const auto general = std::to_chars(shortBuffer.data(), shortBuffer.data() + shortBuffer.size(), value,
                                       std::chars_format::general, 15);
    double kept = value;
    std::from_chars(shortBuffer.data(), general.ptr, kept);
    // Written out without an exponent, with as many decimals as the kept value needs.
    std::array<char, 400> buffer{};
    // Without a precision, to_chars writes the fewest digits that read back as the same double.
    // Very small values need over 300 zeros after the point, hence the larger buffer.
    const auto fixed =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), kept, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer.data(), fixed.ptr - buffer.data());
    text.replace(QLatin1Char('.'), decimalMark);
    return text;
}

// Joins the lines with ", ", trimming each and dropping blank ones: "Aile B", an empty line and "
// Étage 2 " become "Aile B, Étage 2". A text without line breaks comes back untouched, outer
// spaces included.
QString oneLine(const QString &text) {
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QStringList parts;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    return parts.join(QStringLiteral(", "));
}

QString isoMoment(const QDateTime &moment) {
    // The Z is literal text in the pattern, so the conversion to UTC must come first or the text
    // would name another moment. formatDate reads this form back and shows its local day.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

} // namespace orvalia::domain
