/*
 * Checks the helpers that turn stored values into French text and back: money, dates, periods,
 * counts, percentages, numbers in words, identifiers and the current day. Most tests are tables,
 * with a _data slot naming the cases and its partner running once per case. Many slots bear the
 * name of the function they test and hide it inside the class, which is why those calls are
 * written with the full namespace. One test ties two helpers together, since an amount in words
 * must name the same cents as the amount in figures.
 */
#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/Records.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace orvalia::domain;

class TestFormatting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatMoney_data() {
        // The column is a QJsonValue because formatMoney takes a value as it lies in a record: a
        // number, a text or nothing at all.
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("expected");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("grouped with cents") << QJsonValue(1234567.5) << "MGA"
                                            << "1.234.567,50 Ar";
        // Cents appear only when there are some: 90000 gives "90.000 Ar", while 1000.1 gives
        // "1.000,10 $" with both decimals.
        QTest::newRow("whole amount") << QJsonValue(90000) << "MGA"
                                      << "90.000 Ar";
        QTest::newRow("negative") << QJsonValue(-5) << "MGA"
                                  << "-5 Ar";
        QTest::newRow("rounds to zero") << QJsonValue(0.004) << "MGA"
                                        << "0 Ar";
        // The sign has to be decided after rounding. Taken from -0.004 itself, it would give "-0
        // Ar".
        QTest::newRow("negative rounds to zero has no sign") << QJsonValue(-0.004) << "MGA"
                                                             << "0 Ar";
        QTest::newRow("dollar") << QJsonValue(1000.1) << "USD"
                                << "1.000,10 $";
        // Rounding comes before grouping and before the choice to show cents: 999.999 becomes
        // 1000, which gains a separator and loses its decimals.
        QTest::newRow("carry into thousands") << QJsonValue(999.999) << "MGA"
                                              << "1.000 Ar";
        // A code that is not known falls back to the ariary symbol, and the amount is kept as it
        // is.
        QTest::newRow("unknown code") << QJsonValue(12.5) << "XYZ"
                                      << "12,50 Ar";
        // The double nearest to 1.005 lies slightly below it, so multiplying by 100 and rounding
        // plainly would give 1,00. The helper has to allow for that error to reach 1,01.
        QTest::newRow("half cent rounds up") << QJsonValue(1.005) << "EUR"
                                             << "1,01 €";
        QTest::newRow("numeric text") << QJsonValue(QStringLiteral("2500.5")) << "MGA"
                                      << "2.500,50 Ar";
        QTest::newRow("empty text") << QJsonValue(QString()) << "MGA"
                                    << "0 Ar";
        QTest::newRow("not a number text") << QJsonValue(QStringLiteral("abc")) << "MGA"
                                           << "0 Ar";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "MGA"
                                 << "0 Ar";
        // A value that is not finite is shown as zero, but the currency asked for stays.
        QTest::newRow("nan euro") << QJsonValue(nan) << "EUR"
                                  << "0 €";
        QTest::newRow("infinity dollar") << QJsonValue(inf) << "USD"
                                         << "0 $";
        QTest::newRow("million exact") << QJsonValue(1000000) << "MGA"
                                       << "1.000.000 Ar";
        // 1.7e308 is still finite, but a hundred times as much passes the largest double, so the
        // count of cents becomes infinite and the amount is shown as zero.
        QTest::newRow("rounding overflows") << QJsonValue(1.7e308) << "MGA"
                                            << "0 Ar";
    }
    void formatMoney() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, currency);
        QFETCH(QString, expected);
        QCOMPARE(orvalia::domain::formatMoney(value, currency), expected);
    }

    void roundMoney_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("1.005") << 1.005 << 1.01;
        QTest::newRow("1.255") << 1.255 << 1.26;
        QTest::newRow("negative half") << -2.5 << -2.5;
        // Halves go upwards and not away from zero: 1.005 becomes 1.01, but -1.005 becomes -1.00.
        QTest::newRow("negative third") << -1.005 << -1.0;
        QTest::newRow("plain") << 12.344 << 12.34;
    }
    void roundMoney() {
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(orvalia::domain::roundMoney(value), expected);
    }

    void roundMoneyOfTextThatIsNotANumber() {
        // roundMoney passes "not a number" on, so a caller can still tell a bad text from zero. It
        // is formatMoney that turns such a value into 0.
        QVERIFY(std::isnan(orvalia::domain::roundMoney(toAmount(QStringLiteral("x")))));
    }

    void formatDate_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("day") << "2026-12-14"
                             << "14/12/2026";
        QTest::newRow("empty") << ""
                               << "-";
        QTest::newRow("word") << "abc"
                              << "-";
        // 30 February is refused and not carried over into March.
        QTest::newRow("impossible day") << "2026-02-30"
                                        << "-";
        // At noon UTC the local day is 5 March for offsets from twelve hours behind UTC to just
        // under twelve ahead, so the result hardly depends on the machine's time zone.
        QTest::newRow("moment at noon UTC") << "2026-03-05T12:00:00.000Z"
                                            << "05/03/2026";
    }
    void formatDate() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(orvalia::domain::formatDate(input), expected);
    }

    void periodsOverlap_data() {
        QTest::addColumn<QStringList>("bounds");
        QTest::addColumn<bool>("expected");
        // The end day is not part of a period: one ending on the 5th and one starting on the 5th
        // do not overlap, while a start on the 4th does.
        QTest::newRow("touching ends")
            << QStringList{"2026-01-01", "2026-01-05", "2026-01-05", "2026-01-07"} << false;
        QTest::newRow("one day shared")
            << QStringList{"2026-01-01", "2026-01-05", "2026-01-04", "2026-01-07"} << true;
        QTest::newRow("inside") << QStringList{"2026-01-01", "2026-01-10", "2026-01-03", "2026-01-04"}
                                << true;
        QTest::newRow("empty bound") << QStringList{"2026-01-01", "", "2026-01-03", "2026-01-04"} << false;
    }
    void periodsOverlap() {
        QFETCH(QStringList, bounds);
        QFETCH(bool, expected);
        // The bounds go in as start and end of the first period, then start and end of the second.
        // Each row must hold four texts, as the indexes are not checked.
        QCOMPARE(orvalia::domain::periodsOverlap(bounds[0], bounds[1], bounds[2], bounds[3]), expected);
    }

    void numberToFrenchWords_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << 0.0 << "zéro";
        QTest::newRow("17") << 17.0 << "dix-sept";
        // "et" joins a final one in 21 and 61, but not in 91, which is built as eighty plus
        // eleven.
        QTest::newRow("21") << 21.0 << "vingt et un";
        QTest::newRow("61") << 61.0 << "soixante et un";
        // From 70 to 79 the words are sixty plus ten to nineteen, so 77 is "soixante-dix-sept".
        QTest::newRow("70") << 70.0 << "soixante-dix";
        QTest::newRow("72") << 72.0 << "soixante-douze";
        QTest::newRow("77") << 77.0 << "soixante-dix-sept";
        QTest::newRow("91") << 91.0 << "quatre-vingt-onze";
        QTest::newRow("99") << 99.0 << "quatre-vingt-dix-neuf";
        QTest::newRow("101") << 101.0 << "cent un";
        QTest::newRow("1000") << 1000.0 << "mille";
        QTest::newRow("1001") << 1001.0 << "mille un";
        // The plural s stays before "mille", here and in "deux cents mille". A change to the usual
        // spelling would have to update both rows.
        QTest::newRow("80000") << 80000.0 << "quatre-vingts mille";
        QTest::newRow("200000") << 200000.0 << "deux cents mille";
        QTest::newRow("1e6") << 1e6 << "un million";
        // A billion here is 10^12, so 10^15 reads as a thousand of them. It is the largest scale,
        // and its count may exceed 999.
        QTest::newRow("1e15") << 1e15 << "mille billions";
        QTest::newRow("rounds half up") << 2.5 << "trois";
        QTest::newRow("negative") << -42.0 << "moins quarante-deux";
        QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << "zéro";
        // The number splits into 123456 billions, 789 milliards, 12 millions, 345 thousands and
        // 680. It is a multiple of 16, the spacing of doubles at this size, so it is held exactly
        // and every digit can be checked.
        QTest::newRow("every scale, exactly")
            << 123456789012345680.0
            << "cent vingt-trois mille quatre cent cinquante-six billions sept cent "
               "quatre-vingt-neuf milliards douze millions trois cent quarante-cinq "
               "mille six cent quatre-vingts";
        // 3e19 is above what even an unsigned 64-bit integer holds, so the split into scales
        // cannot go through one. It gives 30 million times 10^12.
        QTest::newRow("beyond 64-bit integers") << 3e19 << "trente millions billions";
    }
    void numberToFrenchWords() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(orvalia::domain::numberToFrenchWords(value), expected);
    }

    void amountInWords_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("expected");
        QTest::newRow("71") << 71.0 << "MGA"
                            << "soixante et onze ariary";
        // 80 and 200 take a plural s when nothing follows, and lose it in 81 and 201.
        QTest::newRow("80") << 80.0 << "MGA"
                            << "quatre-vingts ariary";
        QTest::newRow("81") << 81.0 << "MGA"
                            << "quatre-vingt-un ariary";
        QTest::newRow("200") << 200.0 << "MGA"
                             << "deux cents ariary";
        QTest::newRow("201") << 201.0 << "MGA"
                             << "deux cent un ariary";
        QTest::newRow("1000") << 1000.0 << "MGA"
                              << "mille ariary";
        QTest::newRow("21000") << 21000.0 << "MGA"
                               << "vingt et un mille ariary";
        QTest::newRow("90000") << 90000.0 << "MGA"
                               << "quatre-vingt-dix mille ariary";
        QTest::newRow("1 000 000") << 1e6 << "MGA"
                                   << "un million ariary";
        QTest::newRow("2 000 000 000") << 2e9 << "MGA"
                                       << "deux milliards ariary";
        QTest::newRow("1 234 567.5") << 1234567.5 << "MGA"
                                     << "un million deux cent trente-quatre mille cinq cent soixante-sept "
                                        "ariary et cinquante centièmes d’ariary";
        QTest::newRow("0") << 0.0 << "MGA"
                           << "zéro ariary";
        // A single cent takes the singular "centième", and the whole part is still named as "zéro
        // ariary".
        QTest::newRow("0.01") << 0.01 << "MGA"
                              << "zéro ariary et un centième d’ariary";
        // The sign is said once, in front, and covers both the units and the cents.
        QTest::newRow("-15.5") << -15.5 << "MGA"
                               << "moins quinze ariary et cinquante centièmes d’ariary";
        QTest::newRow("1 euro") << 1.0 << "EUR"
                                << "un euro";
        // Zero takes the singular "euro", as one does; the plural shows in "quarante-deux euros".
        // The ariary does not change, as 200 shows.
        QTest::newRow("0.5 euro") << 0.5 << "EUR"
                                  << "zéro euro et cinquante centimes";
        QTest::newRow("250.75 dollars") << 250.75 << "USD"
                                        << "deux cent cinquante dollars et soixante-quinze cents";
        // Cents as roundMoney rounds them, as the figures beside the words show them.
        QTest::newRow("1.005 euro") << 1.005 << "EUR"
                                    << "un euro et un centime";
        QTest::newRow("1.045") << 1.045 << "MGA"
                               << "un ariary et cinq centièmes d’ariary";
        QTest::newRow("0.285") << 0.285 << "MGA"
                               << "zéro ariary et vingt-neuf centièmes d’ariary";
        QTest::newRow("2.675 dollars") << 2.675 << "USD"
                                       << "deux dollars et soixante-huit cents";
        QTest::newRow("0.145 euro") << 0.145 << "EUR"
                                    << "zéro euro et quinze centimes";
        QTest::newRow("1 234.565")
            << 1234.565 << "MGA"
            << "mille deux cent trente-quatre ariary et cinquante-sept centièmes d’ariary";
        // The fraction .25 is exact at this size, but counting the whole amount in cents would not
        // be: 40000000000000025 is not a double, and the nearest one ends in 24. The units and the
        // cents have to be separated first.
        QTest::newRow("large amount keeps its cents")
            << 400000000000000.25 << "MGA"
            << "quatre cents billions ariary et vingt-cinq centièmes d’ariary";
        // 41.999 rounds to 42.00, so the extra unit is carried into the words and no cents are
        // named.
        QTest::newRow("cents rounding up to a unit") << 41.999 << "EUR"
                                                     << "quarante-deux euros";
        // Shown as "0 Ar" in figures: no sign in words either.
        QTest::newRow("negative under a cent") << -0.001 << "MGA"
                                               << "zéro ariary";
    }
    void amountInWords() {
        QFETCH(double, amount);
        QFETCH(QString, currency);
        QFETCH(QString, expected);
        QCOMPARE(orvalia::domain::amountInWords(amount, currency), expected);
    }

    // The words name the cents that formatMoney shows, for amounts with more than two decimals.
    void amountInWordsAgreesWithTheFigures_data() {
        QTest::addColumn<double>("amount");
        // Each row is labelled with 17 significant digits, which shows the double really tested,
        // often a little off the decimal written here.
        for (const double amount : {1.045, 8.345, 10.125, 100.045, 16.045, 0.005, 99.995, 123456.785})
            QTest::newRow(qPrintable(QString::number(amount, 'g', 17))) << amount;
    }
    void amountInWordsAgreesWithTheFigures() {
        QFETCH(double, amount);
        const QString figures = orvalia::domain::formatMoney(amount);           // "16,05 Ar"
        // Thousands are separated by dots, so the first space ends the number and the comma starts
        // the cents. A whole amount such as "90.000 Ar" has no comma, which leaves an empty text
        // and a count of 0.
        const QString decimals = figures.section(' ', 0, 0).section(',', 1, 1); // "05"
        const QString words = orvalia::domain::amountInWords(amount);
        const int cents = decimals.toInt();
        // This branch looks for " et " anywhere in the words, so an amount without cents must not
        // have a whole part such as 21 or 71, whose own words contain it.
        if (cents == 0)
            QVERIFY2(!words.contains(" et "), qPrintable(words));
        else
            QVERIFY2(words.contains(" et " + orvalia::domain::numberToFrenchWords(cents) + " centi"),
                     qPrintable(figures + " / " + words));
    }

    void numberInFull_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("comma");
        QTest::addColumn<QString>("point");
        QTest::newRow("whole") << 20.0 << "20"
                               << "20";
        QTest::newRow("a million and more, no exponent") << 1234567.0 << "1234567"
                                                         << "1234567";
        // Nine significant digits must survive, more than the six a default conversion keeps.
        QTest::newRow("more than six digits") << 12.3457891 << "12,3457891"
                                              << "12.3457891";
        QTest::newRow("a rate") << 5.5 << "5,5"
                                << "5.5";
        // A default conversion would write 1e-05 here; numberInFull has to spell out the zeros, as
        // it does for 1e20.
        QTest::newRow("small") << 0.00001 << "0,00001"
                               << "0.00001";
        QTest::newRow("large") << 1e20 << "100000000000000000000"
                               << "100000000000000000000";
        QTest::newRow("negative") << -2.25 << "-2,25"
                                  << "-2.25";
        // 0.1 + 0.2 is 0.30000000000000004 as a double. The last digits are dropped, though not so
        // many that 12.3457891 would suffer.
        QTest::newRow("sum noise dropped") << 0.1 + 0.2 << "0,3"
                                           << "0.3";
        QTest::newRow("minus zero") << -0.0 << "0"
                                    << "0";
        QTest::newRow("not a number") << std::nan("") << "0"
                                      << "0";
    }
    void numberInFull() {
        QFETCH(double, value);
        QTEST(orvalia::domain::numberInFull(value), "comma");
        QTEST(orvalia::domain::numberInFull(value, QLatin1Char('.')), "point");
    }

    // Counts and percentages as French text: thousands grouped, a decimal comma, a space before "%".
    void countsAndPercentages_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("count");
        // With -1 decimals the number shows as many as it needs: 18.5 gives "18,5" and 20 gives
        // "20". With 1 there is always one, even for zero.
        QTest::newRow("a rate with decimals") << 18.5 << -1 << "18,5 %"
                                              << "18";
        QTest::newRow("a whole rate") << 20.0 << -1 << "20 %"
                                      << "20";
        QTest::newRow("none, one decimal") << 0.0 << 1 << "0,0 %"
                                           << "0";
        QTest::newRow("a share rounded") << 66.666 << 1 << "66,7 %"
                                         << "66";
        // -0.01 rounds to zero at one decimal and must not keep its minus sign.
        QTest::newRow("almost nothing below zero") << -0.01 << 1 << "0,0 %"
                                                   << "0";
        // Only counts are grouped: the same value reads "253542 %" as a percentage and "253.542"
        // as a count.
        QTest::newRow("thousands") << 253542.0 << 0 << "253542 %"
                                   << "253.542";
        QTest::newRow("millions") << 1234567.0 << -1 << "1234567 %"
                                  << "1.234.567";
    }
    void countsAndPercentages() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, percent);
        QFETCH(QString, count);
        QCOMPARE(formatPercent(value, decimals), percent);
        // The cast drops the decimals before formatCount sees the value, so 66.666 is expected as
        // 66 and not 67.
        QCOMPARE(formatCount(static_cast<qint64>(value)), count);
    }

    void currencySymbols() {
        QCOMPARE(currencySymbol(QStringLiteral("MGA")), QStringLiteral("Ar"));
        QCOMPARE(currencySymbol(QStringLiteral("EUR")), QStringLiteral("€"));
        QCOMPARE(currencySymbol(QStringLiteral("USD")), QStringLiteral("$"));
        QCOMPARE(currencySymbol(QString()), QStringLiteral("Ar"));
    }

    void identifiers() {
        // Milliseconds in base 36, then the base-36 digits of the fraction (one for a half).
        QCOMPARE(makeId(Q_INT64_C(1797325500000), 0.5), QStringLiteral("mxoh73hc-i"));
        // 36 is "10" in base 36. A fraction of zero has no digits, but the hyphen stays.
        QCOMPARE(makeId(36, 0.0), QStringLiteral("10-"));

        FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 5), Qt::UTC));
        // The fixed seed gives the same ids on each run, so a failure can be repeated. The clock
        // and the generator are declared before the id source, so they outlive it.
        QRandomGenerator generator(42);
        RandomIdSource ids(clock, &generator);
        const QRegularExpression longForm(QStringLiteral("^[0-9a-z]+-[0-9a-z]{1,7}$"));
        const QRegularExpression shortForm(QStringLiteral("^[0-9a-z]{9}$"));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString id = ids.newId();
            QVERIFY2(longForm.match(id).hasMatch(), qPrintable(id));
            // The clock does not move, so every long id starts with the same milliseconds and
            // differs only after the hyphen.
            QVERIFY(id.startsWith(QString::number(clock.now().toMSecsSinceEpoch(), 36) + QLatin1Char('-')));
            const QString shortId = ids.newShortId();
            QVERIFY2(shortForm.match(shortId).hasMatch(), qPrintable(shortId));
            seen.insert(shortId);
        }
        // Nine base-36 digits allow about 10^14 values, so a repeat among 200 would point to a
        // poor use of the generator.
        QCOMPARE(seen.size(), 200);
    }

    void todayIsTheLocalDay() {
        // No time zone is given, so the moment is local. On a machine more than ten hours ahead of
        // UTC the UTC day is still 8 March, and only a local reading gives the 9th.
        FixedClock clock(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
        QCOMPARE(todayText(clock), QStringLiteral("2026-03-09"));
    }
};

QTEST_GUILESS_MAIN(TestFormatting)
#include "tst_formatting.moc"
