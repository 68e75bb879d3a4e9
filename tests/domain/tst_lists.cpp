/*
 * Checks the filters over bookings, order history and ledger, along with the periods, shown days
 * and stored-text reads they go with. The builders at the top make small in-memory record sets,
 * and the id helpers turn a filter's result into record ids, so the expected values read as lists
 * of ids in display order. Table-driven tests run one filter against a freshly built set. The
 * follow-changes tests instead read the search keys first, apply a Change to the same RecordSet
 * and filter again, so the order of those steps matters: without the first read there would be no
 * earlier keys to follow.
 */
#include "domain/ListSearch.h"
#include "domain/Period.h"
#include "domain/Records.h"
#include "domain/frontdesk/BookingList.h"
#include "domain/ledger/Ledger.h"
#include "domain/ledger/LedgerList.h"
#include "domain/restaurant/OrderHistoryList.h"
#include "support/DomainChecks.h"

#include <QTest>

using namespace orvalia::domain;

// Qt Test carries the values of a data column through the meta-type system, so the project's own
// types used with addColumn and QFETCH are declared to it here.
Q_DECLARE_METATYPE(orvalia::domain::Period)
Q_DECLARE_METATYPE(orvalia::domain::ListFilter)

namespace {

// An ISO moment (UTC) of a local day and time, as the application writes moments.
QString localMoment(int year, int month, int day, int hour, int minute) {
    // The given day and time are taken in the machine's own zone and then converted. In a zone
    // three hours ahead of UTC, 1 May 2026 00:10 becomes 2026-04-30T21:10:00.000Z, so the day in
    // the text can differ from the local day the tests expect. The expectations stay the same in
    // whatever zone the tests run.
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toUTC().toString(Qt::ISODateWithMs);
}

// The empty braces leave the period without either end, so only the words select rows.
ListFilter searching(const QString &words) {
    return {words, {}};
}

// Either date may be passed as {}, which leaves that side of the period open. Without words, only
// the days select rows.
ListFilter during(const QDate &from, const QDate &to, const QString &words = {}) {
    return {words, {from, to}};
}

// Bookings bk-a1 and bk-d4 arrive on the same day to exercise the tie rule, bk-e5 starts and ends
// on one day and names a guest that is not in the set, and g3's name uses ligatures. The expected
// ids in the booking tests depend on these details and on the stored order.
RecordSet frontDesk() {
    RecordSet records;
    records.set(CollectionId::Guests,
                QJsonArray{QJsonObject{{"id", "g1"}, {"name", "DUPONT-D'AUBIGNÉ Marie"}},
                           QJsonObject{{"id", "g2"}, {"name", "RAKOTO Jean"}},
                           QJsonObject{{"id", "g3"}, {"name", "Œstrem Ærin"}}});
    records.set(CollectionId::Rooms, QJsonArray{QJsonObject{{"id", "r1"}, {"number", "101"}},
                                                QJsonObject{{"id", "r2"}, {"number", "204"}}});
    const auto booking = [](const QString &id, const QString &room, const QString &guest,
                            const QString &start, const QString &end, const QString &status) {
        return QJsonObject{{"id", id},       {"roomId", room},   {"guestId", guest}, {"startDate", start},
                           {"endDate", end}, {"status", status}, {"totalPrice", 100}};
    };
    // Stored in the order they were recorded, not by arrival.
    records.set(CollectionId::Bookings,
                QJsonArray{booking("bk-a1", "r1", "g1", "2026-03-10", "2026-03-12", "Payé"),
                           booking("bk-b2", "r2", "g2", "2026-04-30", "2026-05-02", "Confirmé"),
                           booking("bk-c3", "r1", "g3", "2026-02-01", "2026-02-03", "Annulé"),
                           booking("bk-d4", "r2", "g2", "2026-03-10", "2026-03-11", "Confirmé"),
                           booking("bk-e5", "r2", "gone", "2026-04-01", "2026-04-01", "Terminé")});
    return records;
}

// The filter returns positions in the stored bookings list, in display order. Looking the id up at
// each position keeps that order, so a comparison checks both which bookings were kept and how
// they were sorted.
QStringList bookingIds(const Records &records, const ListFilter &filter) {
    QStringList ids;
    for (const qsizetype position : filterBookings(records, filter))
        ids << textField(records.list(CollectionId::Bookings).at(position).toObject(),
                         QLatin1StringView("id"));
    return ids;
}

// Order o-5 is the only one still open, and it shares the dish Koba with o-1, so a search for that
// dish shows whether open orders are left out. Orders o-4 and o-3 lie ten minutes apart on either
// side of a local month's end.
RecordSet restaurant() {
    RecordSet records;
    records.set(CollectionId::Guests, QJsonArray{QJsonObject{{"id", "g1"}, {"name", "RAHARISON Héry"}}});
    records.set(CollectionId::Rooms, QJsonArray{QJsonObject{{"id", "r1"}, {"number", "101"}}});
    const auto order = [](const QString &id, const QJsonObject &place, const QString &dish,
                          const QString &created, const QString &status) {
        // The place fields come first, as a table, a table with a typed client name, or a room
        // with a guest; the common fields are then added to that copy. An order therefore carries
        // only the place keys it was given.
        QJsonObject record = place;
        record.insert("id", id);
        record.insert("items",
                      QJsonArray{QJsonObject{{"name", dish}, {"quantity", 1}, {"priceAtOrder", 1000}}});
        record.insert("totalPrice", 1000);
        record.insert("status", status);
        record.insert("createdAt", created);
        return record;
    };
    // Kept newest first, as the application inserts them.
    records.set(
        CollectionId::Orders,
        QJsonArray{order("o-5", {{"tableNumber", "7"}}, "Koba", localMoment(2026, 5, 2, 9, 0), "En attente"),
                   order("o-4", {{"roomId", "r1"}, {"guestId", "g1"}}, "Thé", localMoment(2026, 5, 1, 0, 5),
                         "Ajouté facture"),
                   order("o-3", {{"tableNumber", "4"}, {"customerName", "Société Fanilo"}},
                         "Zébu aux baies roses", localMoment(2026, 4, 30, 23, 55), "Payé"),
                   order("o-2", {{"tableNumber", "12"}}, "Crêpe", localMoment(2026, 4, 1, 12, 0), "Payé"),
                   order("o-1", {{"tableNumber", "4"}}, "Koba", localMoment(2025, 12, 31, 20, 0), "Payé")});
    return records;
}

// Positions refer to the whole Orders list, open orders included, and not to a list of history
// rows. In the fixture, o-4 is at position 1 because the open o-5 holds position 0.
QStringList orderIds(const Records &records, const ListFilter &filter) {
    QStringList ids;
    for (const qsizetype position : filterOrderHistory(records, filter))
        ids << textField(records.list(CollectionId::Orders).at(position).toObject(), QLatin1StringView("id"));
    return ids;
}

// Transactions t1 to t5 mix plain days with one local moment, t2 at 00:10 on 1 May, and are not
// stored by date. With the paid booking that has no transaction, they give six ledger rows.
RecordSet office() {
    RecordSet records;
    const auto transaction = [](const QString &id, const QString &date, const QString &type,
                                const QString &category, double amount, const QString &description,
                                const QString &reference = {}) {
        QJsonObject record{{"id", id},         {"date", date},
                           {"type", type},     {"category", category},
                           {"amount", amount}, {"description", description}};
        // Without a reference the key is absent, not stored as an empty string; t4 and t5 are such
        // records.
        if (!reference.isEmpty())
            record.insert("referenceId", reference);
        return record;
    };
    records.set(CollectionId::Transactions,
                QJsonArray{transaction("t1", "2026-04-30", "expense", "Achat Stock", 500,
                                       "Achat stock — Café : 2 Sac", "mv-77"),
                           transaction("t2", localMoment(2026, 5, 1, 0, 10), "revenue", "Hebergement", 3000,
                                       "Encaissement facture client", "bk-9"),
                           transaction("t3", "2026-05-31", "revenue", "Restauration", 1200,
                                       "Encaissement restauration — Table 4", "o-3"),
                           transaction("t4", "2026-06-01", "expense", "Salaire", 800, "Salaire RABE Rivo"),
                           transaction("t5", "2026-05-15", "revenue", "Vente", 100, "Cartes postales")});
    // A paid booking from an old backup, without its transaction.
    records.set(CollectionId::Bookings,
                QJsonArray{QJsonObject{{"id", "bk-old"},
                                       {"status", "Payé"},
                                       {"totalPrice", 700},
                                       {"createdAt", localMoment(2026, 5, 20, 10, 0)}}});
    return records;
}

// The selection holds row numbers of the ledger, not positions in the Transactions collection,
// because the ledger also has a row made from a booking. The ledger passed here must be the one
// the selection was filtered from.
QStringList ledgerIds(const Ledger &ledger, const LedgerSelection &selection) {
    QStringList ids;
    for (qsizetype row = 0; row < selection.rows.size(); ++row)
        ids << ledger.row(selection.rows.at(row)).id;
    return ids;
}

} // namespace

// Qt Test calls the private slots as tests. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row and reads its values with QFETCH; the
// names and column types on both sides must match.
class TestLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quickPeriods_data() {
        QTest::addColumn<Period::Quick>("choice");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<Period>("expected");
        QTest::newRow("today") << Period::Quick::Today << QDate(2026, 3, 9)
                               << Period{QDate(2026, 3, 9), QDate(2026, 3, 9)};
        // 2028 is a leap year, so the month must end on the 29th; an end fixed at 28 would fail
        // this row.
        QTest::newRow("this month, leap February") << Period::Quick::ThisMonth << QDate(2028, 2, 29)
                                                   << Period{QDate(2028, 2, 1), QDate(2028, 2, 29)};
        QTest::newRow("this month, December") << Period::Quick::ThisMonth << QDate(2026, 12, 31)
                                              << Period{QDate(2026, 12, 1), QDate(2026, 12, 31)};
        // The period runs to 31 December although today is 14 July, so the whole calendar year is
        // covered and not just the part already past.
        QTest::newRow("this year") << Period::Quick::ThisYear << QDate(2026, 7, 14)
                                   << Period{QDate(2026, 1, 1), QDate(2026, 12, 31)};
    }
    // Today is passed in as an argument, so the results do not depend on the date the tests are
    // run.
    void quickPeriods() {
        QFETCH(Period::Quick, choice);
        QFETCH(QDate, today);
        QFETCH(Period, expected);
        QCOMPARE(Period::quick(choice, today), expected);
    }

    // Both ends belong to the period, and a missing end sets no limit on its side.
    void periodHoldsItsEnds_data() {
        QTest::addColumn<Period>("period");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("held");
        const Period april{QDate(2026, 4, 1), QDate(2026, 4, 30)};
        QTest::newRow("first day") << april << QDate(2026, 4, 1) << true;
        QTest::newRow("last day") << april << QDate(2026, 4, 30) << true;
        QTest::newRow("day before") << april << QDate(2026, 3, 31) << false;
        QTest::newRow("day after") << april << QDate(2026, 5, 1) << false;
        QTest::newRow("open start") << Period{{}, QDate(2026, 4, 30)} << QDate(1990, 1, 1) << true;
        QTest::newRow("open end") << Period{QDate(2026, 4, 1), {}} << QDate(2099, 1, 1) << true;
        // A record without a valid date is held only when the period has no limits at all. This
        // row and the next fix that pair of answers, so an undated record stays visible until a
        // period is chosen.
        QTest::newRow("every date, no date") << Period::every() << QDate() << true;
        QTest::newRow("a period, no date") << april << QDate() << false;
        // Ends given in the wrong order are not swapped: 15 April lies between the two dates, yet
        // the period holds nothing there.
        QTest::newRow("reversed ends")
            << Period{QDate(2026, 4, 30), QDate(2026, 4, 1)} << QDate(2026, 4, 15) << false;
    }
    void periodHoldsItsEnds() {
        QFETCH(Period, period);
        QFETCH(QDate, day);
        QFETCH(bool, held);
        QCOMPARE(period.contains(day), held);
    }

    void shownDays() {
        QCOMPARE(shownJulianDay(QStringLiteral("2026-04-30")), QDate(2026, 4, 30).toJulianDay());
        // A moment is shown at its local day, whatever its UTC day.
        QCOMPARE(shownJulianDay(localMoment(2026, 5, 1, 0, 10)), QDate(2026, 5, 1).toJulianDay());
        QCOMPARE(shownJulianDay(localMoment(2026, 4, 30, 23, 55)), QDate(2026, 4, 30).toJulianDay());
        // 30 February does not exist, and a text that gives no day yields 0, as the empty text
        // does on the next line.
        QCOMPARE(shownJulianDay(QStringLiteral("2026-02-30")), 0);
        QCOMPARE(shownJulianDay(QString()), 0);
        // The same read where the value stands in a stored text, quotes included.
        const auto stored = [](const QString &text) -> QByteArray { return '"' + text.toUtf8() + '"'; };
        // The texts cover a plain day, moments with and without milliseconds, impossible dates and
        // the empty text. The two readers must agree on all of them, including on the 0 given for
        // no day.
        for (const QString &text :
             {QStringLiteral("2026-04-30"), localMoment(2026, 5, 1, 0, 10), localMoment(2026, 4, 30, 23, 55),
              QStringLiteral("2026-04-30T10:00:00Z"), QStringLiteral("2026-02-30"),
              QStringLiteral("2026-13-01T00:00:00.000Z"), QString()})
            QCOMPARE(storedJulianDay(stored(text)), shownJulianDay(text));
        // A bare number in the stored text is not a quoted date, so it gives no day.
        QCOMPARE(storedJulianDay("12"), 0);
    }

    // The fields read from a record's stored text are those read from its value.
    void recordFieldsFromStoredTexts_data() {
        // The rows hold only the raw text. The expected values are worked out in the test from the
        // parsed record, so a new row needs nothing but its text.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("compact") << QByteArray(
            "{\"id\":\"o-1\",\"tableNumber\":\"4\",\"customerName\":\"Société Fanilo\"}");
        // Spaces and a line break stand around the colons and commas, and the table number is
        // written 12.0, so the reader must both skip blanks and give a number the same text as the
        // parsed value does.
        QTest::newRow("blanks as a backup may keep them")
            << QByteArray("{ \"id\" : \"o-1\" ,\n \"tableNumber\" : 12.0 , \"customerName\":\"A\" }");
        QTest::newRow("escapes") << QByteArray(
            "{\"id\":\"o\\\"1\",\"customerName\":\"Z\\u00e9bu \\\\ \\/ fin\"}");
        // The closing brace inside the string "}" is text, not structure. A reader that counted
        // braces without regard to quotes would lose its place in items and miss the id and
        // tableNumber that follow.
        QTest::newRow("nested values before the fields")
            << QByteArray("{\"items\":[{\"name\":\"Thé\",\"x\":[1,{\"y\":\"}\"}]},{\"name\":\"Koba\"}],"
                          "\"id\":\"o-2\",\"tableNumber\":7.5}");
        // null, true and a negative number stand where text is usual; whatever textField gives for
        // them is what the stored read must give.
        QTest::newRow("other kinds of values")
            << QByteArray("{\"id\":null,\"tableNumber\":true,\"customerName\":-3}");
        QTest::newRow("a key given twice") << QByteArray("{\"id\":\"a\",\"id\":\"b\"}");
        // An array parses, but toObject turns it into an empty object, so the fields and the list
        // of names are expected as they come from a record with no keys.
        QTest::newRow("not an object") << QByteArray("[1,2]");
    }
    // The same text is read in two ways: straight from its bytes through StoredFields, and through
    // a parsed QJsonObject. The parsed result serves as the expected value.
    void recordFieldsFromStoredTexts() {
        QFETCH(QByteArray, text);
        RecordList texts = RecordList::ofTexts();
        QVERIFY(texts.appendText(text));
        const StoredFields stored(texts, 0);
        const QJsonObject value = texts.at(0).toObject();
        // The key "missing" is in none of the rows, so the answer for an absent field is compared
        // as well.
        for (const char *key : {"id", "tableNumber", "customerName", "missing"})
            QCOMPARE(stored.text(QLatin1StringView(key)), textField(value, QLatin1StringView(key)));
        // The names are gathered in the order of the items, one entry per line, and an absent
        // items array leaves the list empty.
        QStringList names;
        for (const QJsonValue &line : value.value("items").toArray())
            names << textField(line.toObject(), QLatin1StringView("name"));
        QCOMPARE(stored.texts(QLatin1StringView("items"), QLatin1StringView("name")), names);
    }

    // The expected lists follow the arrival dates: 30 April, 1 April, 10 March twice, 1 February.
    // bk-d4 precedes bk-a1 because it is stored later, although both arrive on 10 March.
    void bookings_data() {
        QTest::addColumn<ListFilter>("filter");
        QTest::addColumn<QStringList>("ids");
        // Newest arrival first; equal arrivals, the one recorded last first.
        QTest::newRow("empty filter keeps all, newest first")
            << ListFilter{} << QStringList{"bk-b2", "bk-e5", "bk-d4", "bk-a1", "bk-c3"};
        QTest::newRow("blank search keeps all")
            << searching("   ") << QStringList{"bk-b2", "bk-e5", "bk-d4", "bk-a1", "bk-c3"};
        QTest::newRow("guest name without accents nor case") << searching("aubigne") << QStringList{"bk-a1"};
        QTest::newRow("accented search on a plain name")
            << searching("RAKÔTO") << QStringList{"bk-b2", "bk-d4"};
        // Œ and Æ have no Unicode decomposition into a base letter and an accent, so removing
        // accents is not enough; they must be matched as "oe" and "ae".
        QTest::newRow("letters without a plain form") << searching("oestrem aerin") << QStringList{"bk-c3"};
        // bk-e5 is found by its room although its guest does not exist, so a broken guest link
        // must not drop the booking from the search.
        QTest::newRow("room as shown") << searching("ch 204") << QStringList{"bk-b2", "bk-e5", "bk-d4"};
        QTest::newRow("reference") << searching("BK-D4") << QStringList{"bk-d4"};
        QTest::newRow("status") << searching("annule") << QStringList{"bk-c3"};
        // The three words come from different fields: jean from the guest, 204 from the room and
        // confirme from the status. bk-e5 is also in room 204 but lacks the other two words.
        QTest::newRow("every word, in any field")
            << searching("jean 204 confirme") << QStringList{"bk-b2", "bk-d4"};
        QTest::newRow("no match") << searching("zzz") << QStringList{};
        // A stay is kept when it shares at least one day with the period. bk-b2 runs from 30 April
        // to 2 May, so a period starting on 2 May still meets it on its departure day.
        QTest::newRow("stay meets the period's first day")
            << during(QDate(2026, 5, 2), QDate(2026, 5, 31)) << QStringList{"bk-b2"};
        QTest::newRow("stay meets the period's last day")
            << during(QDate(2026, 3, 1), QDate(2026, 3, 10)) << QStringList{"bk-d4", "bk-a1"};
        // bk-a1 ends on 12 March and is kept, while bk-d4, with the same arrival, ended on the
        // 11th and is not. bk-a1 is also at position 0 of the stored list.
        QTest::newRow("the first stored stay met by its last day")
            << during(QDate(2026, 3, 12), QDate(2026, 3, 20)) << QStringList{"bk-a1"};
        QTest::newRow("a one-day stay on the period's day")
            << during(QDate(2026, 4, 1), QDate(2026, 4, 1)) << QStringList{"bk-e5"};
        // The period has no end, and the latest departure in the set is 2 May, one day before it
        // starts.
        QTest::newRow("day after every stay") << during(QDate(2026, 5, 3), {}) << QStringList{};
        // Both conditions must hold: rakoto alone finds bk-b2 and bk-d4, and March leaves out
        // bk-b2, which arrives on 30 April.
        QTest::newRow("period and words")
            << during(QDate(2026, 3, 1), QDate(2026, 3, 31), "rakoto") << QStringList{"bk-d4"};
    }
    void bookings() {
        QFETCH(ListFilter, filter);
        QFETCH(QStringList, ids);
        const RecordSet records = frontDesk();
        QCOMPARE(bookingIds(records, filter), ids);
    }

    // The keys follow the changes of the bookings and of the names they link to.
    void bookingsFollowChanges() {
        RecordSet records = frontDesk();
        // This first search has to come before the changes, so that the later ones run on a record
        // set that has already been searched.
        QCOMPARE(bookingIds(records, searching("rakoto")), (QStringList{"bk-b2", "bk-d4"}));
        // Position 1 is bk-b2. It is moved from guest g2 to g1, so it must leave the results for
        // rakoto and join those for aubigne.
        QJsonObject moved = records.list(CollectionId::Bookings).at(1).toObject();
        moved.insert("guestId", "g1");
        // One change replaces, removes and inserts together, so positions shift while a row's own
        // text changes. bk-f6 arrives on 1 June and therefore comes first, and removing bk-a1
        // leaves bk-b2 as the only booking of g1.
        QVERIFY(records.apply(Change()
                                  .replace(CollectionId::Bookings, moved)
                                  .remove(CollectionId::Bookings, "bk-a1")
                                  .insert(CollectionId::Bookings, {{"id", "bk-f6"},
                                                                   {"roomId", "r1"},
                                                                   {"guestId", "g2"},
                                                                   {"startDate", "2026-06-01"},
                                                                   {"endDate", "2026-06-02"}})));
        QCOMPARE(bookingIds(records, searching("rakoto")), (QStringList{"bk-f6", "bk-d4"}));
        QCOMPARE(bookingIds(records, searching("aubigne")), QStringList{"bk-b2"});
        // Only the guest record changes here, not a booking. bk-b2 must still be found by the new
        // name, which it reaches through its guestId.
        QVERIFY(
            records.apply(Change().replace(CollectionId::Guests, {{"id", "g1"}, {"name", "Razafy Noël"}})));
        QCOMPARE(bookingIds(records, searching("noel")), QStringList{"bk-b2"});
        // The same holds for rooms: r1 becomes 105, and its two bookings, bk-f6 and bk-c3, are
        // found under the new number.
        QVERIFY(records.apply(Change().replace(CollectionId::Rooms, {{"id", "r1"}, {"number", "105"}})));
        QCOMPARE(bookingIds(records, searching("ch 105")), (QStringList{"bk-f6", "bk-c3"}));
    }

    // Keys followed through changes that give a first row a span of days or a link (a kind of
    // key no row had), or take the last one away, filter as keys read afresh do.
    void followedKeysFilterAsFreshKeys() {
        const auto booking = [](const QString &id, const QString &start, const QString &end,
                                const QString &guest = {}) {
            // The guestId key is left out when no guest is given, so such a record has no link at
            // all, which differs from a link to an unknown guest.
            QJsonObject record{{"id", id}, {"startDate", start}, {"endDate", end}, {"status", "Confirmé"}};
            if (!guest.isEmpty())
                record.insert("guestId", guest);
            return record;
        };
        // These rows all start and end on the same day and have no guest, so neither a span of
        // days nor a link exists before the change is applied.
        const QJsonArray oneDayStays{booking("bk-1", "2026-03-01", "2026-03-01"),
                                     booking("bk-2", "2026-03-05", "2026-03-05"),
                                     booking("bk-3", "2026-03-09", "2026-03-09")};
        // The cases place the new kind of key at the start, in the middle and at the end of the
        // list. The last one also removes the first row, so the rows after it move up by one.
        const QList<std::pair<const char *, Change>> cases = {
            {"a stay of nights inserted first",
             Change().insertAtStart(CollectionId::Bookings, booking("bk-4", "2026-02-27", "2026-03-03"))},
            {"a guest given to a middle row",
             Change().replace(CollectionId::Bookings, booking("bk-2", "2026-03-05", "2026-03-05", "g2"))},
            {"a linked stay added, then a row removed",
             Change()
                 .insert(CollectionId::Bookings, booking("bk-5", "2026-03-08", "2026-03-10", "g2"))
                 .remove(CollectionId::Bookings, "bk-1")},
        };
        // The filters aim at the rows that change. 2 March is met only by bk-4, which runs from 27
        // February to 3 March, and the period from 10 March only by bk-5, which ends that day;
        // rakoto needs the link to g2.
        const QList<ListFilter> filters = {searching("rakoto"), searching("bk-2"),
                                           during(QDate(2026, 3, 2), QDate(2026, 3, 2)),
                                           during(QDate(2026, 3, 10), QDate(2026, 3, 31))};
        for (const auto &[name, change] : cases) {
            RecordSet followed;
            followed.set(CollectionId::Guests,
                         QJsonArray{QJsonObject{{"id", "g2"}, {"name", "RAKOTO Jean"}}});
            followed.set(CollectionId::Bookings, oneDayStays);
            bookingSearch(followed); // read before the change, then followed
            QVERIFY2(followed.apply(change), name);
            // The second set is built from the final lists of the first and has never been
            // searched, so its keys owe nothing to the change. A difference between the two
            // results therefore comes from the following of keys.
            RecordSet fresh;
            fresh.set(CollectionId::Guests, followed.list(CollectionId::Guests));
            fresh.set(CollectionId::Bookings, followed.list(CollectionId::Bookings).toArray());
            for (const ListFilter &filter : filters)
                QVERIFY2(bookingIds(followed, filter) == bookingIds(fresh, filter), name);
        }
    }

    void orderHistory_data() {
        QTest::addColumn<ListFilter>("filter");
        QTest::addColumn<QStringList>("ids");
        // Open orders are never in the history.
        QTest::newRow("empty filter keeps the history, newest first")
            << ListFilter{} << QStringList{"o-4", "o-3", "o-2", "o-1"};
        // The word "table" is not in the stored tableNumber, which is just "4"; the search covers
        // the text as the list shows it.
        QTest::newRow("table as shown") << searching("table 4") << QStringList{"o-3", "o-1"};
        QTest::newRow("client typed at the till") << searching("fanilo") << QStringList{"o-3"};
        QTest::newRow("dish without accents") << searching("zebu") << QStringList{"o-3"};
        QTest::newRow("dish, accented search") << searching("CRÊPE") << QStringList{"o-2"};
        QTest::newRow("guest of a room order") << searching("hery") << QStringList{"o-4"};
        QTest::newRow("room of a room order") << searching("ch 101") << QStringList{"o-4"};
        QTest::newRow("reference") << searching("o-2") << QStringList{"o-2"};
        // o-3, at 23:55 on 30 April, is in and o-4, at 00:05 on 1 May, is out. Going by the UTC
        // day would put both in April in a zone a few hours ahead of UTC.
        QTest::newRow("a month, local days at both ends")
            << during(QDate(2026, 4, 1), QDate(2026, 4, 30)) << QStringList{"o-3", "o-2"};
        QTest::newRow("a year") << during(QDate(2025, 1, 1), QDate(2025, 12, 31)) << QStringList{"o-1"};
        // Koba is the dish of o-5 and o-1 only. The first is still open and the second dates from
        // 2025, so nothing is left.
        QTest::newRow("period and words")
            << during(QDate(2026, 1, 1), QDate(2026, 12, 31), "koba") << QStringList{};
    }
    void orderHistory() {
        QFETCH(ListFilter, filter);
        QFETCH(QStringList, ids);
        const RecordSet records = restaurant();
        QCOMPARE(orderIds(records, filter), ids);
    }

    void orderHistoryFollowsChanges() {
        RecordSet records = restaurant();
        QCOMPARE(orderIds(records, searching("koba")), QStringList{"o-1"});
        // Position 0 is o-5, the open order. Marking it paid brings it into the history, so it
        // must now be found by its dish.
        QJsonObject paid = records.list(CollectionId::Orders).at(0).toObject();
        paid.insert("status", "Payé");
        QVERIFY(records.apply(
            Change()
                .replace(CollectionId::Orders, paid)
                .remove(CollectionId::Orders, "o-1")
                .insertAtStart(CollectionId::Orders, {{"id", "o-6"},
                                                      {"tableNumber", "9"},
                                                      {"items", QJsonArray{QJsonObject{{"name", "Koba"}}}},
                                                      {"status", "Payé"},
                                                      {"createdAt", localMoment(2026, 5, 3, 9, 0)}})));
        // o-1 matched before the change and is gone. o-6 was put at the start, in keeping with the
        // newest-first storage, and precedes o-5.
        QCOMPARE(orderIds(records, searching("koba")), (QStringList{"o-6", "o-5"}));
        QCOMPARE(orderIds(records, searching("table 9")), QStringList{"o-6"});
    }

    void ledger_data() {
        QTest::addColumn<ListFilter>("filter");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<double>("revenue");
        QTest::addColumn<double>("expense");
        QTest::addColumn<double>("lodging");
        // The totals cover the rows kept: revenue is 3000 + 1200 + 100 + 700 = 5000, expense is
        // 500 + 800 = 1300, and lodging is 3000 + 700 = 3700. Lodging is a share of the revenue,
        // not an amount on top of it.
        QTest::newRow("empty filter keeps all, newest first")
            << ListFilter{} << QStringList{"t4", "t3", "legacy-booking-bk-old", "t5", "t2", "t1"} << 5000.0
            << 1300.0 << 3700.0;
        QTest::newRow("description without accents")
            << searching("cafe") << QStringList{"t1"} << 0.0 << 500.0 << 0.0;
        // t2 stores its category without accents and is still found by the accented capitals. The
        // row made from the paid booking counts as lodging too, giving 3000 + 700.
        QTest::newRow("category as stored or as labelled")
            << searching("HÉBERGEMENT") << QStringList{"legacy-booking-bk-old", "t2"} << 3700.0 << 0.0
            << 3700.0;
        QTest::newRow("reference") << searching("bk-9") << QStringList{"t2"} << 3000.0 << 0.0 << 3000.0;
        // This row exists only in the ledger. Its id is "legacy-booking-" followed by the
        // booking's id, and its amount is the booking's totalPrice.
        QTest::newRow("a paid booking without its transaction")
            << searching("reservation chambre") << QStringList{"legacy-booking-bk-old"} << 700.0 << 0.0
            << 700.0;
        // t2 falls at 00:10 local time on 1 May and t3 on the plain day 31 May, so both ends
        // count. t1 and t4, each one day outside, hold the only expenses, which leaves that total
        // at 0.
        QTest::newRow("a month: days and local moments at both ends")
            << during(QDate(2026, 5, 1), QDate(2026, 5, 31))
            << QStringList{"t3", "legacy-booking-bk-old", "t5", "t2"} << 5000.0 << 0.0 << 3700.0;
        QTest::newRow("one day") << during(QDate(2026, 4, 30), QDate(2026, 4, 30)) << QStringList{"t1"} << 0.0
                                 << 500.0 << 0.0;
        // The figures follow the words as well as the days: t3 and t2 give 1200 + 3000 = 4200, of
        // which only t2's 3000 is lodging.
        QTest::newRow("period and words") << during(QDate(2026, 5, 1), QDate(2026, 6, 30), "encaissement")
                                          << QStringList{"t3", "t2"} << 4200.0 << 0.0 << 3000.0;
    }
    // The ledger is built first and then filtered with the same records it came from. The figures
    // are read from the selection, so they describe the filtered rows and not the whole ledger.
    void ledger() {
        QFETCH(ListFilter, filter);
        QFETCH(QStringList, ids);
        QFETCH(double, revenue);
        QFETCH(double, expense);
        QFETCH(double, lodging);
        const RecordSet records = office();
        const Ledger ledger = buildLedger(records);
        const LedgerSelection selection = filterLedger(ledger, records, filter);
        QCOMPARE(ledgerIds(ledger, selection), ids);
        QCOMPARE(selection.figures.revenue, revenue);
        QCOMPARE(selection.figures.expense, expense);
        QCOMPARE(selection.figures.lodgingRevenue, lodging);
    }

    // After changes, the keys followed give what keys read afresh give.
    void ledgerFollowsChanges() {
        RecordSet records = office();
        // The result is not used; the call reads the keys before the change, so that the searches
        // below work with followed keys.
        ledgerSearch(records);
        // Position 0 is t1, whose description loses "Café" and gains "Thé".
        QJsonObject corrected = records.list(CollectionId::Transactions).at(0).toObject();
        corrected.insert("description", "Achat stock — Thé : 1 Sac");
        QVERIFY(records.apply(Change()
                                  .replace(CollectionId::Transactions, corrected)
                                  .remove(CollectionId::Transactions, "t3")
                                  .insert(CollectionId::Transactions, {{"id", "t6"},
                                                                       {"date", "2026-05-31"},
                                                                       {"type", "revenue"},
                                                                       {"category", "Autre"},
                                                                       {"amount", 50},
                                                                       {"description", "Café offert"}})));
        RecordSet fresh;
        fresh.set(CollectionId::Transactions, records.list(CollectionId::Transactions));
        fresh.set(CollectionId::Bookings, records.list(CollectionId::Bookings));
        // The words touch what changed: cafe moves from t1 to t6, the now belongs to t1, and
        // restauration named the removed t3. A key left over from before the change would make the
        // two lists differ.
        for (const QString words : {"cafe", "the", "restauration", "encaissement", "achat"}) {
            const ListFilter filter = during(QDate(2026, 4, 1), QDate(2026, 5, 31), words);
            const Ledger followed = buildLedger(records);
            const Ledger read = buildLedger(fresh);
            QCOMPARE(ledgerIds(followed, filterLedger(followed, records, filter)),
                     ledgerIds(read, filterLedger(read, fresh, filter)));
        }
        const Ledger ledger = buildLedger(records);
        // The loop only shows that the two ways agree. This line fixes the actual answer: t1 no
        // longer matches, and the inserted t6 does.
        QCOMPARE(ledgerIds(ledger, filterLedger(ledger, records, searching("cafe"))), QStringList{"t6"});
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file is
// included after it because a class with Q_OBJECT defined in a .cpp file needs its generated code
// in the same translation unit.
QTEST_GUILESS_MAIN(TestLists)
#include "tst_lists.moc"
