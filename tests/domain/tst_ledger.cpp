/*
 * Checks the ledger, the restaurant statement drawn from it and the manual entries that feed it.
 * Tests fill a RecordSet with raw JSON, build a ledger from it and compare the order of the ids
 * and a one-line summary of the figures. Besides transactions, the ledger shows paid bookings and
 * orders to which no transaction refers yet. Ledgers brought up to date after changes are compared
 * with ones read from scratch, which must give the same answer. Statements are composed from a
 * shared ledger for a period whose two end days count.
 */
#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "domain/Records.h"
#include "domain/ledger/Ledger.h"
#include "domain/ledger/RestaurantStatement.h"
#include "domain/ledger/Transaction.h"
#include "support/DomainChecks.h"

#include <QTest>
#include <QTimeZone>

using namespace orvalia::domain;
using namespace orvalia::test;

namespace {

// The amount is a raw JSON value so that tests can also store text or null. The referenceId key is
// left out when the reference is empty, as in a record that refers to nothing.
QJsonObject transaction(const QString &id, const QString &date, const QString &type, const QString &category,
                        const QJsonValue &amount, const QString &description = "x",
                        const QString &reference = {}) {
    QJsonObject record{{"id", id},         {"date", date},
                       {"type", type},     {"category", category},
                       {"amount", amount}, {"description", description}};
    if (!reference.isEmpty())
        record.insert("referenceId", reference);
    return record;
}

// Only the fields the ledger reads for a derived entry. The shape also suits an order, and
// followsEveryChange uses it as one.
QJsonObject paidBooking(const QString &id, const QString &createdAt, double total) {
    return {{"id", id}, {"status", "Payé"}, {"createdAt", createdAt}, {"totalPrice", total}};
}

// Lists the ids in ledger order, newest first, so comparing this list checks the content and the
// sorting together.
QStringList ids(const Ledger &ledger) {
    QStringList list;
    for (qsizetype i = 0; i < ledger.size(); ++i)
        list << ledger.row(i).id;
    return list;
}

// The dashboard's figures as "revenue lodging restaurant other expense balance".
QString figuresText(const LedgerFigures &figures) {
    // QString::number writes a double with six significant digits, so 180500 stays "180500" but
    // 1000000 would become "1e+06". Amounts in these tests must stay below a million for the texts
    // to remain readable and exact.
    return QStringList{QString::number(figures.revenue),           QString::number(figures.lodgingRevenue),
                       QString::number(figures.restaurantRevenue), QString::number(figures.otherRevenue()),
                       QString::number(figures.expense),           QString::number(figures.balance())}
        .join(' ');
}

// Statements take the ledger as a shared pointer to a constant; this wraps a freshly built one for
// tests that do not need to look at the ledger itself.
std::shared_ptr<const Ledger> sharedLedger(const Records &records) {
    return std::make_shared<const Ledger>(buildLedger(records));
}

const StatementPeriod may2024{QDate(2024, 5, 1), QDate(2024, 5, 31)};

// An ISO moment in UTC for a local day and hour: its local day is that day whatever the zone.
QString localMoment(const QDate &day, int hour, int minute) {
    // Built as local time, then written in UTC with a trailing Z. Near midnight the written day
    // may differ from the local one, which is what the period test needs to exercise.
    return QDateTime(day, QTime(hour, minute)).toUTC().toString(Qt::ISODate);
}

} // namespace

class TestLedger : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyLedger() {
        RecordSet records;
        const Ledger ledger = buildLedger(records);
        QVERIFY(ledger.isEmpty());
        QCOMPARE(figuresText(ledger.figures()), "0 0 0 0 0 0");
    }

    // A paid booking or order without a transaction still counts, through a derived entry whose id
    // is "legacy-booking-" or "legacy-order-" followed by its own id. The entry gives way as soon
    // as a transaction names the record in referenceId, so the same money is not counted twice.
    void derivedEntriesUntilReferenced() {
        RecordSet records;
        records.set(CollectionId::Bookings,
                    {paidBooking("b1", "2024-04-01T08:00:00.000Z", 180000),
                     QJsonObject{{"id", "b2"}, {"status", "Confirmé"}, {"totalPrice", 1}}});
        records.set(CollectionId::Orders,
                    {QJsonObject{{"id", "o1"},
                                 {"status", "Payé"},
                                 {"tableNumber", "4"},
                                 {"totalPrice", 25000},
                                 {"createdAt", "2024-04-02T08:00:00.000Z"},
                                 {"paidAt", "2024-04-03T08:00:00.000Z"}},
                     QJsonObject{{"id", "o2"},
                                 {"status", "Payé"},
                                 {"roomId", "r1"},
                                 {"totalPrice", "1000"},
                                 {"createdAt", "2024-04-02T09:00:00.000Z"}},
                     QJsonObject{{"id", "o3"}, {"status", "Ajouté facture"}, {"totalPrice", 5}}});
        Ledger ledger = buildLedger(records);
        // b2 and o3 are absent because their status is not "Payé". Order o1 is dated by its
        // paidAt, 3 April, ahead of its createdAt; o2 has no paidAt and falls back to createdAt, 2
        // April.
        QCOMPARE(ids(ledger), (QStringList{"legacy-order-o1", "legacy-order-o2", "legacy-booking-b1"}));
        const LedgerRow booking = ledger.row(2);
        QCOMPARE(booking.date, "2024-04-01T08:00:00.000Z");
        QCOMPARE(booking.type, "revenue");
        QCOMPARE(booking.category, "Hebergement");
        QCOMPARE(booking.amount, 180000.0);
        QCOMPARE(booking.description, "Réservation chambre");
        QCOMPARE(ledger.row(0).date, "2024-04-03T08:00:00.000Z");
        QCOMPARE(ledger.row(0).description, "Commande Restaurant Table 4");
        QCOMPARE(ledger.row(1).description, "Commande Restaurant Chambre");
        QCOMPARE(ledger.row(1).category, "Restauration");
        // Order o2 stores its price as the text "1000" and still counts: 25000 + 1000 = 26000 for
        // the restaurant, and 206000 with the booking.
        QCOMPARE(figuresText(ledger.figures()), "206000 180000 26000 0 0 206000");

        // Once a transaction refers to them, the booking and the order count once, with tax.
        records.set(CollectionId::Transactions,
                    {transaction("t1", "2024-04-05T10:00:00.000Z", "revenue", "Hebergement", 216000,
                                 "Encaissement facture client — Chambre 101", "b1"),
                     transaction("t2", "2024-04-03T08:00:00.000Z", "revenue", "Restauration", 30000,
                                 "Encaissement restauration — Table 4", "o1")});
        ledger = buildLedger(records);
        QCOMPARE(ids(ledger), (QStringList{"t1", "t2", "legacy-order-o2"}));
        // The transactions carry the amounts with tax, 216000 and 30000, in place of 180000 and
        // 25000. Order o2 has no transaction yet and stays derived, so the restaurant comes to
        // 30000 + 1000.
        QCOMPARE(figuresText(ledger.figures()), "247000 216000 31000 0 0 247000");
    }

    void followsEveryChange() {
        // What is kept from the transactions (the ledger's entries and figures, what each one
        // refers to) follows the changes one record at a time; after each one it must answer as
        // if read afresh from the same list, equal dates included.
        const auto entry = [](const char *id, const char *date, const char *category, double amount,
                              const char *reference) {
            return transaction(id, date, amount < 0 ? "expense" : "revenue", category, std::abs(amount), "x",
                               reference);
        };
        RecordSet records;
        records.set(CollectionId::Transactions, QJsonArray{entry("t1", "2024-05-01", "Hebergement", 100, "a"),
                                                           entry("t2", "2024-05-01", "Restauration", 20, "b"),
                                                           entry("t3", "2024-05-02", "Autre", -5, "")});
        // The order has the id "b", so it enters the ledger only while no transaction refers to
        // "b". The changes below drop and restore that reference, which makes the derived entry
        // come and go.
        records.set(CollectionId::Orders, {paidBooking("b", "2024-05-01T10:00:00.000Z", 20)});
        const QSet<QString> references{"a", "b", "c"};
        // Collects the transactions that refer to a, b or c, in the order of the stored list, not
        // in that of the ledger.
        const auto referring = [&](const Records &set) {
            QStringList found;
            for (const qsizetype position : transactionsReferringTo(set, references))
                found << set.list(CollectionId::Transactions).at(position).toObject().value("id").toString();
            return found;
        };
        // Joins the order, the figures and the references into one text, so a single comparison
        // covers everything that is kept between changes.
        const auto seen = [&](const Records &set) -> QString {
            const Ledger ledger = buildLedger(set);
            return ids(ledger).join(' ') + " | " + figuresText(ledger.figures()) + " | " +
                   referring(set).join(' ');
        };
        QCOMPARE(seen(records), "t3 t2 t1 | 120 100 20 0 5 115 | t1 t2");
        // The changes build on one another, each applied to the result of the one before. The
        // "wrong position" case gives 0 for t3 although another record is there: the replacement
        // must reach t3 by its id. In the last case the reference to "b" passes from t4 to t6
        // within one change, so the order must not come back.
        const QList<std::pair<const char *, Change>> changes = {
            {"amount and reference changed",
             Change().replaceAt(CollectionId::Transactions, entry("t1", "2024-05-01", "Hebergement", 90, "c"),
                                0)},
            {"moved to another day",
             Change().replace(CollectionId::Transactions, entry("t2", "2024-05-03", "Restauration", 20, ""))},
            {"wrong position",
             Change().replaceAt(CollectionId::Transactions, entry("t3", "2024-05-01", "Autre", -6, "a"), 0)},
            {"added at the start",
             Change().insertAtStart(CollectionId::Transactions, entry("t4", "2024-05-01", "Autre", 1, "b"))},
            {"added at the end",
             Change().insert(CollectionId::Transactions, entry("t5", "2024-05-01", "Autre", -2, "a"))},
            {"removed", Change().remove(CollectionId::Transactions, "t1")},
            {"several",
             Change()
                 .remove(CollectionId::Transactions, "t4")
                 .insert(CollectionId::Transactions, entry("t6", "2024-05-01", "Restauration", 3, "b"))
                 .replace(CollectionId::Transactions, entry("t5", "2024-05-01", "Autre", -2, "c"))},
        };
        for (const auto &[name, change] : changes) {
            QVERIFY2(records.apply(change), name);
            // A new set made from the same two lists has no earlier state to follow, so its
            // answers come from a full reading.
            const RecordSet fresh{{CollectionId::Transactions, records.list(CollectionId::Transactions)},
                                  {CollectionId::Orders, records.list(CollectionId::Orders)}};
            QCOMPARE(seen(records), seen(fresh));
            // The reference to "a" is lost with the first change, regained by t3 in the third and
            // then shared with t5 until the last, so both answers are exercised.
            QCOMPARE(hasTransactionFor(records, "a"), hasTransactionFor(fresh, "a"));
        }
        // Fixes the end result on its own, since two readings could agree and both be wrong.
        // Restaurant revenue is 20 + 3, expenses are 6 + 2. Entries t6, t5 and t3 share a day and
        // come out with the last recorded first.
        QCOMPARE(seen(records), "t2 t6 t5 t3 | 23 0 23 0 8 15 | t3 t5 t6");
    }

    void newestFirst_data() {
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QStringList>("order");

        // The moment one millisecond past midnight comes before the plain day 2 May, which in turn
        // comes before 23:30 on 1 May.
        QTest::newRow("a day is midnight UTC")
            << QStringList{"2024-05-01T23:30:00.000Z", "2024-05-02", "2024-05-02T00:00:00.001Z"}
            << QStringList{"t3", "t2", "t1"};
        // 01:00 at +02:00 is 23:00 UTC on the previous day, earlier than 23:30 UTC. Comparing the
        // texts alone would put it first.
        QTest::newRow("moments with an offset")
            << QStringList{"2024-05-02T01:00:00+02:00", "2024-05-01T23:30:00.000Z", "2024-05-01"}
            << QStringList{"t2", "t1", "t3"};
        QTest::newRow("equal dates, the one recorded last first")
            << QStringList{"2024-05-01", "2024-05-01T00:00:00.000Z", "2024-04-30"}
            << QStringList{"t2", "t1", "t3"};
        // Month 13 and 30 February count as unreadable, like empty text. Such entries follow the
        // dated ones and keep the rule for equal dates among themselves: the last recorded comes
        // first.
        QTest::newRow("unreadable dates last")
            << QStringList{"", "2024-13-01", "2023-01-01", "abc", "2024-02-30T10:00:00.000Z"}
            << QStringList{"t3", "t5", "t4", "t2", "t1"};
    }
    void newestFirst() {
        QFETCH(QStringList, dates);
        QFETCH(QStringList, order);
        QJsonArray transactions;
        // The number in each id is the place in the recorded list counted from 1, so the expected
        // order shows directly how ties were settled.
        for (qsizetype i = 0; i < dates.size(); ++i)
            transactions << transaction(QString("t%1").arg(i + 1), dates.at(i), "expense", "Autre", 1);
        RecordSet records;
        records.set(CollectionId::Transactions, transactions);
        QCOMPARE(ids(buildLedger(records)), order);
    }

    // buildLedger may be given an earlier ledger to start from. The outcome must not depend on it,
    // whether records were only appended or an existing one was altered.
    void rebuiltFromThePreviousLedger() {
        RecordSet records;
        QJsonArray transactions{
            transaction("t1", "2024-05-02", "revenue", "Vente", 10),
            transaction("t2", "2024-05-01T10:00:00.000Z", "revenue", "Restauration", 20, "x", "o1"),
            transaction("t3", "2024-05-03", "expense", "Charges", 5)};
        records.set(CollectionId::Transactions, transactions);
        records.set(
            CollectionId::Orders,
            {QJsonObject{{"id", "o1"}, {"status", "Payé"}, {"totalPrice", 7}},
             QJsonObject{{"id", "o2"}, {"status", "Payé"}, {"totalPrice", 8}, {"createdAt", "2024-05-02"}}});
        const Ledger first = buildLedger(records);
        // Transaction t1 and the derived order o2 share 2 May, and the transaction comes first.
        // Order o1 is missing because t2 refers to it.
        QCOMPARE(ids(first), (QStringList{"t3", "t1", "legacy-order-o2", "t2"}));

        // Appended transactions, one of them referring to the derived order: read alone, the
        // result is the one a full reading gives.
        QJsonArray appended = transactions;
        appended << transaction("t4", "2024-05-02", "expense", "Autre", 1)
                 << transaction("t5", "2024-04-01", "revenue", "Restauration", 9, "x", "o2");
        records.set(CollectionId::Transactions, appended);
        // Starting from first, the new reading must also take something away: t5 refers to o2, so
        // the derived entry already in the earlier ledger has to disappear.
        const Ledger extended = buildLedger(records, &first);
        QCOMPARE(ids(extended), (QStringList{"t3", "t4", "t1", "t2", "t5"}));
        // Revenue is 10 + 20 + 9 = 39, of which 29 for the restaurant; the 8 of the derived order
        // is gone. Expenses are 5 + 1 = 6.
        QCOMPARE(figuresText(extended.figures()), "39 0 29 10 6 33");
        RecordSet fresh;
        fresh.set(CollectionId::Transactions, appended);
        fresh.set(CollectionId::Orders, records.list(CollectionId::Orders));
        QCOMPARE(ids(buildLedger(fresh)), ids(extended));

        // The same appended through the change that writes them, as the application does.
        RecordSet applied;
        applied.set(CollectionId::Transactions, transactions);
        applied.set(CollectionId::Orders, records.list(CollectionId::Orders));
        const Ledger before = buildLedger(applied);
        // Here the records learn of the additions through a Change instead of a whole new list
        // given to set(). Both routes must lead to the same ledger.
        applied.apply(Change()
                          .insert(CollectionId::Transactions, appended.at(3).toObject())
                          .insert(CollectionId::Transactions, appended.at(4).toObject()));
        const Ledger followed = buildLedger(applied, &before);
        QCOMPARE(ids(followed), ids(extended));
        QCOMPARE(figuresText(followed.figures()), figuresText(extended.figures()));

        // A transaction changed in place (a corrected supply) is read again with all the others.
        QJsonArray changed = appended;
        // The list keeps its length, so its size alone would not reveal that the earlier ledger is
        // out of date.
        changed.replace(0, transaction("t1", "2024-05-09", "revenue", "Vente", 100));
        records.set(CollectionId::Transactions, changed);
        const Ledger reread = buildLedger(records, &extended);
        QCOMPARE(ids(reread), (QStringList{"t1", "t3", "t4", "t2", "t5"}));
        // The new amount replaces the old one rather than adding to it: 100 + 20 + 9 = 129. The
        // new date, 9 May, also moves t1 to the top.
        QCOMPARE(figuresText(reread.figures()), "129 0 29 100 6 123");
    }

    // The category "Restauration" appears with both types. The dashboard's restaurant figure takes
    // the revenue only, while the statement shows the spending as well.
    void figuresOfEveryCategory() {
        RecordSet records;
        records.set(CollectionId::Transactions,
                    {transaction("r1", "2024-05-01", "revenue", "Hebergement", 100000),
                     transaction("r2", "2024-05-02", "revenue", "Restauration", 40000),
                     transaction("r3", "2024-05-03", "revenue", "Vente", 5000),
                     transaction("r4", "2024-05-04", "revenue", "Autre", 1000),
                     transaction("e1", "2024-05-05", "expense", "Achat Stock", 20000),
                     transaction("e2", "2024-05-06", "expense", "Salaire", 150000),
                     transaction("e3", "2024-05-07", "expense", "Charges", 3000),
                     transaction("e4", "2024-05-08", "expense", "Restauration", 7000),
                     transaction("e5", "2024-05-09", "expense", "Autre", 500)});
        const Ledger ledger = buildLedger(records);
        // Other revenue is what remains after lodging and restaurant: 146000 - 100000 - 40000 =
        // 6000. The five expenses add up to 180500, the restaurant's 7000 included, which makes
        // the balance negative.
        QCOMPARE(figuresText(ledger.figures()), "146000 100000 40000 6000 180500 -34500");

        // 01:30:05 at UTC+3 is 22:30:05 UTC on 9 May, so the file name carries the 9th although
        // the clock given reads the 10th.
        const QDateTime now(QDate(2024, 5, 10), QTime(1, 30, 5), QTimeZone(3 * 3600));
        const RestaurantStatement statement = composeRestaurantStatement(
            std::make_shared<const Ledger>(ledger), "Hôtel des Orchidées", "MGA", now, "a5", may2024);
        QCOMPARE(statement.receipts, 40000.0);
        QCOMPARE(statement.spending, 7000.0);
        // The time of generation is written in local time, so the expected text is converted in
        // the same way and the test holds in any zone. Only restaurant entries are detailed,
        // newest first, with two lines for each.
        QCOMPARE(statement.lines(),
                 (QStringList{"ÉTAT FINANCIER DU RESTAURANT", "Établissement : Hôtel des Orchidées",
                              "Généré le : " + now.toLocalTime().toString("dd/MM/yyyy HH:mm:ss"),
                              "Période : du 01/05/2024 au 31/05/2024", "", "SYNTHÈSE FINANCIÈRE",
                              "Recettes restaurant : 40.000 Ar", "Dépenses restaurant : 7.000 Ar",
                              "Résultat net restaurant : 33.000 Ar", "", "DÉTAIL DES MOUVEMENTS",
                              "08/05/2024 | DÉPENSE | x", "Montant : 7.000 Ar", "02/05/2024 | RECETTE | x",
                              "Montant : 40.000 Ar"}));
        // The file is named on the UTC calendar.
        QCOMPARE(statement.fileName, "ETAT_FINANCIER_RESTAURANT_A5_2024-05-09.pdf");
        QCOMPARE(statement.pageFormat, "a5");
    }

    // The ledger is not empty, but one entry has another category and the other falls on the day
    // before the period, so the statement must treat it as having nothing to show.
    void statementWithoutRestaurantEntries() {
        RecordSet records;
        records.set(CollectionId::Transactions,
                    {transaction("e1", "2024-05-05", "expense", "Achat Stock", 20000),
                     transaction("r1", "2024-04-30", "revenue", "Restauration", 9000)});
        const QDateTime now(QDate(2024, 5, 10), QTime(12, 0), Qt::UTC);
        const RestaurantStatement statement =
            composeRestaurantStatement(sharedLedger(records), "  ", "EUR", now, "a4", may2024);
        // The name given is only blanks, so the heading uses the default name instead of leaving
        // the place empty.
        const QStringList lines = statement.lines();
        QCOMPARE(lines.at(1), "Établissement : ORVALIA");
        QCOMPARE(lines.mid(6), (QStringList{"Recettes restaurant : 0 €", "Dépenses restaurant : 0 €",
                                            "Résultat net restaurant : 0 €", "", "DÉTAIL DES MOUVEMENTS",
                                            "Aucune opération de restauration enregistrée."}));
        QCOMPARE(statement.fileName, "ETAT_FINANCIER_RESTAURANT_A4_2024-05-10.pdf");

        // An entirely empty ledger ends with the same notice as one whose entries are all left
        // out.
        RecordSet none;
        QCOMPARE(composeRestaurantStatement(sharedLedger(none), {}, "MGA", now, "a4", may2024).lines().last(),
                 "Aucune opération de restauration enregistrée.");
    }

    // An empty refusal means the period is accepted. A missing date is reported as such, even when
    // both are missing, and a period of one day is valid.
    void statementPeriodRefusals_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("refusal");
        const QString missing = "Indiquez la date de début et la date de fin de la période.";
        const QString reversed = "La date de fin de la période ne peut pas précéder sa date de début.";
        QTest::newRow("a month") << QDate(2024, 5, 1) << QDate(2024, 5, 31) << QString();
        QTest::newRow("a single day") << QDate(2024, 5, 1) << QDate(2024, 5, 1) << QString();
        QTest::newRow("no start") << QDate() << QDate(2024, 5, 31) << missing;
        QTest::newRow("no end") << QDate(2024, 5, 1) << QDate() << missing;
        QTest::newRow("neither") << QDate() << QDate() << missing;
        QTest::newRow("end a day before the start") << QDate(2024, 5, 2) << QDate(2024, 5, 1) << reversed;
    }

    void statementPeriodRefusals() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, refusal);
        QCOMPARE(statementPeriodRefusal({from, to}), refusal);
        if (!refusal.isEmpty()) {
            // A refused period is never printed with entries.
            RecordSet records;
            // The sale falls on 1 May, a date that appears as a bound in several refused rows. The
            // count of 0 shows that a missing date is not treated as an open end and that a
            // reversed period is not swapped round.
            records.set(CollectionId::Transactions,
                        {transaction("r1", "2024-05-01", "revenue", "Restauration", 9000)});
            QCOMPARE(composeRestaurantStatement(sharedLedger(records), "H", "MGA",
                                                QDateTime(QDate(2024, 6, 1), QTime(9, 0)), "a4", {from, to})
                         .entryCount(),
                     0);
        }
    }

    // The periods run to the end of their month or year even when today is earlier, as on 10
    // February, which gives the 1st to the 29th.
    void quickPeriods_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const int thisMonth = int(QuickPeriod::ThisMonth);
        const int lastMonth = int(QuickPeriod::LastMonth);
        const int thisYear = int(QuickPeriod::ThisYear);
        QTest::newRow("this month, a leap February")
            << thisMonth << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("this month on its last day")
            << thisMonth << QDate(2024, 12, 31) << QDate(2024, 12, 1) << QDate(2024, 12, 31);
        QTest::newRow("last month across the year")
            << lastMonth << QDate(2025, 1, 15) << QDate(2024, 12, 1) << QDate(2024, 12, 31);
        // February has no 31st, so stepping back a month from 31 March must not spill into another
        // month; the result is the whole of February.
        QTest::newRow("last month, from the 31st")
            << lastMonth << QDate(2024, 3, 31) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("this year") << thisYear << QDate(2024, 7, 4) << QDate(2024, 1, 1)
                                   << QDate(2024, 12, 31);
    }

    void quickPeriods() {
        QFETCH(int, choice);
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // The choice travels through the table as an int and becomes a QuickPeriod again here.
        const StatementPeriod period = quickPeriod(QuickPeriod(choice), today);
        QCOMPARE(period.from, from);
        QCOMPARE(period.to, to);
    }

    // Both ends of the period are included; an entry counts on the day its date denotes: the day
    // itself for a day alone, the local day for a moment.
    void statementKeepsThePeriodsDays() {
        RecordSet records;
        const QDate first(2024, 5, 1);
        const QDate last(2024, 5, 31);
        // Entries stand on both sides of each limit, as plain days and as local moments at 00:00
        // and 23:59. The amounts that must be left out are small and differ from one another, so a
        // wrong total points to the entry that slipped in.
        records.set(
            CollectionId::Transactions,
            {transaction("before-day", "2024-04-30", "revenue", "Restauration", 1),
             transaction("before-moment", localMoment(first.addDays(-1), 23, 59), "revenue", "Restauration",
                         2),
             transaction("first-day", "2024-05-01", "revenue", "Restauration", 10),
             transaction("first-moment", localMoment(first, 0, 0), "expense", "Restauration", 20),
             transaction("middle", "2024-05-15", "revenue", "Restauration", 100),
             transaction("middle-lodging", "2024-05-15", "revenue", "Hebergement", 5000),
             transaction("last-day", "2024-05-31", "revenue", "Restauration", 1000),
             transaction("last-moment", localMoment(last, 23, 59), "revenue", "Restauration", 2000),
             transaction("after-moment", localMoment(last.addDays(1), 0, 0), "revenue", "Restauration", 3),
             transaction("after-day", "2024-06-01", "expense", "Restauration", 4),
             transaction("unreadable", "hier", "revenue", "Restauration", 5)});
        const QDateTime now(QDate(2024, 6, 2), QTime(9, 0));
        const RestaurantStatement statement =
            composeRestaurantStatement(sharedLedger(records), "H", "MGA", now, "a4", {first, last});
        QCOMPARE(statement.entryCount(), 5);
        // 10 + 100 + 1000 + 2000 = 3110. The lodging entry is inside the period but of another
        // category, and the entry dated "hier" has no day to compare with the period.
        QCOMPARE(statement.receipts, 3110.0);
        QCOMPARE(statement.spending, 20.0);
        // Eleven lines come before the details: four of heading, a blank, the summary title with
        // its three figures, a blank and the title of the details. Five entries of two lines each
        // then give 10.
        const QStringList details = statement.lines().mid(11);
        QCOMPARE(details.size(), 10);
        QCOMPARE(details.first(), "31/05/2024 | RECETTE | x");
        QVERIFY(details.contains("01/05/2024 | DÉPENSE | x"));
        QVERIFY(details.contains("01/05/2024 | RECETTE | x"));
        QVERIFY(!details.contains("30/04/2024 | RECETTE | x"));
        QVERIFY(!details.contains("01/06/2024 | RECETTE | x"));
        // Asked again, the lines are the same.
        QCOMPARE(statement.lines().mid(11), details);

        const RestaurantStatement oneDay =
            composeRestaurantStatement(sharedLedger(records), "H", "MGA", now, "a4", {last, last});
        // With the same day at both ends, the plain day and the moment at 23:59 both count: 1000 +
        // 2000.
        QCOMPARE(oneDay.receipts, 3000.0);
        QCOMPARE(oneDay.lines().at(3), "Période : du 31/05/2024 au 31/05/2024");
    }

    // Restored data may hold anything, so a value of the wrong shape must neither stop the reading
    // nor drop a row: even the item that is not an object keeps its place, and 7 items give 7
    // rows.
    void restoredRecordsOfAnyShape() {
        RecordSet records;
        QJsonObject noFields{{"id", "n1"}};
        records.set(CollectionId::Transactions,
                    {transaction("a", "2024-05-01", "revenue", "Vente", "1500"),
                     transaction("b", "2024-05-02", "revenue", "Restauration", "abc", "Ligne 1\nLigne 2"),
                     transaction("c", "2024-05-03", "refund", "Restauration", 900),
                     transaction("d", "2024-05-04", "expense", "Restauration", QJsonValue()), noFields,
                     QJsonValue("not a record"), transaction("e", "2024-05-05", "expense", "Charges", 100)});
        const Ledger ledger = buildLedger(records);
        QCOMPARE(ledger.size(), 7);
        // Unreadable amounts count as 0; an unknown type counts neither as revenue nor as expense.
        QCOMPARE(figuresText(ledger.figures()), "1500 0 0 1500 100 1400");
        // Both entries without a date go last. The text item was recorded after n1, so it comes
        // before it and shows an empty id.
        QCOMPARE(ledger.row(5).id, "");
        QCOMPARE(ledger.row(6).id, "n1");
        QCOMPARE(ledger.row(6).date, "");

        const RestaurantStatement statement =
            composeRestaurantStatement(std::make_shared<const Ledger>(ledger), "H", "MGA",
                                       QDateTime(QDate(2024, 5, 10), QTime(12, 0), Qt::UTC), "a4", may2024);
        const QStringList lines = statement.lines();
        QCOMPARE(lines.mid(6, 3), (QStringList{"Recettes restaurant : 0 Ar", "Dépenses restaurant : 0 Ar",
                                               "Résultat net restaurant : 0 Ar"}));
        // A type that is neither revenue nor expense is still listed, with "-" for its type and
        // its 900 shown, but stays out of the totals. The line break in a description becomes a
        // comma, so an entry keeps to its two lines.
        QCOMPARE(lines.mid(11), (QStringList{"04/05/2024 | DÉPENSE | x", "Montant : 0 Ar",
                                             "03/05/2024 | - | x", "Montant : 900 Ar",
                                             "02/05/2024 | RECETTE | Ligne 1, Ligne 2", "Montant : 0 Ar"}));
    }

    // Comma and point are both accepted as the decimal mark, and blanks in the amount are dropped,
    // so " 1 200.75 " gives 1200.75. The amount must be above zero and the description must
    // contain more than white space.
    void manualEntry_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("stored");

        QTest::newRow("complete") << "1500"
                                  << "Vente de cartes postales" << true << 1500.0;
        QTest::newRow("decimal comma") << "12,50"
                                       << "Pourboire" << true << 12.5;
        QTest::newRow("decimal point and blanks") << " 1 200.75 "
                                                  << "Achat" << true << 1200.75;
        QTest::newRow("empty amount") << ""
                                      << "Description" << false << 0.0;
        QTest::newRow("zero amount") << "0"
                                     << "Description" << false << 0.0;
        QTest::newRow("negative amount") << "-5"
                                         << "Description" << false << 0.0;
        QTest::newRow("not a number") << "abc"
                                      << "Description" << false << 0.0;
        QTest::newRow("empty description") << "100"
                                           << "" << false << 0.0;
        QTest::newRow("blank description") << "100"
                                           << " \n " << false << 0.0;
    }
    void manualEntry() {
        QFETCH(QString, amount);
        QFETCH(QString, description);
        QFETCH(bool, accepted);
        QFETCH(double, stored);
        // 02:00 in UTC+3 is still the previous day in UTC.
        FixedClock clock(QDateTime(QDate(2024, 5, 2), QTime(2, 0), QTimeZone(3 * 3600)));
        SequentialIdSource idSource;
        ManualEntryForm form;
        form.type = "revenue";
        form.category = "Vente";
        form.amount = amount;
        form.description = description;
        const Decision decision = addManualEntry(form, clock, idSource);
        // A refused entry counts as ignored, and there is then no transaction to look at, so the
        // test stops here.
        QCOMPARE(outcomeName(decision), accepted ? "accepted" : "ignored");
        if (!accepted)
            return;
        const QJsonArray transactions = applied({}, decision.change, CollectionId::Transactions);
        QCOMPARE(transactions.size(), 1);
        // The whole object is compared, which also proves that a manual entry carries no
        // referenceId. Its date is a plain day on the UTC calendar, 1 May here, not a moment.
        QCOMPARE(transactions.at(0).toObject(), (QJsonObject{{"id", "id-1"},
                                                             {"date", "2024-05-01"},
                                                             {"type", "revenue"},
                                                             {"category", "Vente"},
                                                             {"amount", stored},
                                                             {"description", description}}));
    }

    // What a manual entry becomes in the ledger, from the form as it opens (only the amount and
    // the description typed) or with a type and category chosen.
    void manualEntryInTheLedger_data() {
        QTest::addColumn<QString>("type");     // empty: the form's default
        QTest::addColumn<QString>("category"); // empty: the form's default
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<QString>("storedCategory");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("revenue");
        QTest::addColumn<double>("expense");
        QTest::newRow("defaults: an other expense") << QString() << QString() << "expense"
                                                    << "Autre"
                                                    << "Autre" << 0.0 << 1500.5;
        QTest::newRow("shop revenue") << "revenue"
                                      << "Vente"
                                      << "revenue"
                                      << "Vente"
                                      << "Vente / Boutique" << 1500.5 << 0.0;
        QTest::newRow("salaries") << "expense"
                                  << "Salaire"
                                  << "expense"
                                  << "Salaire"
                                  << "Salaires" << 0.0 << 1500.5;
        QTest::newRow("lodging revenue") << "revenue"
                                         << "Hebergement"
                                         << "revenue"
                                         << "Hebergement"
                                         << "Hébergement" << 1500.5 << 0.0;
        // A type or category outside the known ones is not refused; the entry is stored as an
        // expense of category "Autre".
        QTest::newRow("unknown category and type") << "gift"
                                                   << "Cadeaux"
                                                   << "expense"
                                                   << "Autre"
                                                   << "Autre" << 0.0 << 1500.5;
    }
    void manualEntryInTheLedger() {
        QFETCH(QString, type);
        QFETCH(QString, category);
        QFETCH(QString, storedCategory);
        // The form is left as it is constructed wherever the row is empty, so the first row tests
        // the defaults themselves and not values set by the test.
        ManualEntryForm form;
        if (!type.isEmpty())
            form.type = type;
        if (!category.isEmpty())
            form.category = category;
        form.amount = "1 500,50";
        form.description = "Fournitures";
        const FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(23, 30), Qt::UTC));
        // Hides the helper function ids() inside this test, which is why the entry is read through
        // row(0) instead.
        SequentialIdSource ids;
        RecordSet records;
        QVERIFY(records.apply(addManualEntry(form, clock, ids).change));

        const Ledger ledger = buildLedger(records);
        QCOMPARE(ledger.size(), 1);
        const LedgerRow row = ledger.row(0);
        QCOMPARE(row.date, "2024-05-01");
        QTEST(row.type, "storedType");
        QCOMPARE(row.category, storedCategory);
        // The stored category is a key and the label is what people read: "Hebergement" is stored
        // without its accent and labelled "Hébergement".
        QTEST(transactionCategoryLabel(row.category), "label");
        QCOMPARE(row.amount, 1500.5);
        QCOMPARE(row.description, "Fournitures");
        // QTEST compares the value with the column of that name in the current row. Checking both
        // figures shows that the amount went to one side and left the other at 0.
        QTEST(ledger.figures().revenue, "revenue");
        QTEST(ledger.figures().expense, "expense");
        // Every category the form offers is one the ledger labels.
        QVERIFY(transactionCategories().contains(row.category));
    }
};

// Runs the slots without a GUI application; the moc include has to follow the class, because its
// generated code needs the full definition.
QTEST_GUILESS_MAIN(TestLedger)
#include "tst_ledger.moc"
