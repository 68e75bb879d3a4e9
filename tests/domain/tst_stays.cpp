/*
 * Checks the life of a stay: booking, arrival, shortening, moving, departure, cancellation,
 * cleaning and late payment, then the day lists, the calendar and the planning grid built from the
 * same records. An action reads a RecordSet and returns a Decision; nothing changes until the test
 * passes its change to records.apply, so steps that build on each other must apply each one before
 * the next. Statuses are plain French texts compared letter by letter. A paid stay keeps the
 * status "Payé" before and after arrival, and the arrivedOn field tells the two apart.
 */
#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/frontdesk/Billing.h"
#include "domain/frontdesk/Booking.h"
#include "domain/frontdesk/BookingCalendar.h"
#include "domain/frontdesk/Room.h"
#include "domain/frontdesk/Stays.h"
#include "domain/restaurant/Orders.h"
#include "support/DomainChecks.h"

#include <QTest>

using namespace orvalia::domain;
using namespace orvalia::test;

namespace {

// Today is 2024-05-02 on the local calendar at noon.
const FixedClock testClock(QDateTime(QDate(2024, 5, 2), QTime(12, 0)));
// The same day as testClock, as text. Some actions take both, so they must be changed together,
// and the dates of most rows are chosen around this day.
const QString today = QStringLiteral("2024-05-02");

// The price of 90000 a night is the base of the recomputed totals below: three nights give 270000.
QJsonObject room(const QString &id, const QString &number, const QString &status = "Disponible") {
    return {{"id", id}, {"number", number}, {"type", "Simple"}, {"price", 90000}, {"status", status}};
}

// A status followed by " (arrivé)" stands for a stay whose arrival was recorded on its first day
// (a stay paid and in the room).
QJsonObject booking(const QString &id, const QString &roomId, const QString &start, const QString &end,
                    const QString &status = "Confirmé") {
    // This marker belongs to the tests and is cut off before the status is stored. "Payé (arrivé)"
    // gives the status "Payé" plus an arrivedOn equal to the start date, while plain "Payé" has no
    // arrivedOn and means paid in advance.
    const QString arrived = QStringLiteral(" (arrivé)");
    // The total of 1 cannot be a number of nights times 90000. A total that is still 1 after an
    // action was therefore kept, and any other value was recomputed.
    QJsonObject record{{"id", id},
                       {"roomId", roomId},
                       {"guestId", "g1"},
                       {"startDate", start},
                       {"endDate", end},
                       {"status", QString(status).remove(arrived)},
                       {"totalPrice", 1},
                       {"paymentMode", "Au départ"},
                       {"createdAt", "2024-04-01T08:00:00.000Z"}};
    if (status.endsWith(arrived))
        record.insert("arrivedOn", start);
    return record;
}

// Finds a record by id and returns a copy. An unknown id gives an empty object, whose fields read
// as empty text or 0, so a missing record shows up as a failed comparison.
QJsonObject recordOf(const RecordList &list, const QString &id) {
    for (const QJsonValue &value : list) {
        if (value.toObject().value("id").toString() == id)
            return value.toObject();
    }
    return {};
}

// One booking b1 of guest g1 in room r1, with the status, dates and room status chosen by the
// caller. Room r2 is there as a bystander that the actions must leave alone.
RecordSet fixture(const QString &status, const QString &start, const QString &end,
                  const QString &roomStatus) {
    return RecordSet{
        {CollectionId::Rooms, RecordList{room("r1", "101", roomStatus), room("r2", "102")}},
        {CollectionId::Guests, RecordList{QJsonObject{{"id", "g1"}, {"name", "RAKOTO Jean"}}}},
        {CollectionId::Bookings, RecordList{booking("b1", "r1", start, end, status)}},
    };
}

} // namespace

class TestStays : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Which action is allowed on which status and days, and what it leaves behind.
    void actions_data() {
        // The first five columns are the starting point, the others the expected result. The
        // result is compared for refused and ignored rows too, which is why they repeat their
        // starting values. The marker " (arrivé)" is used in the status column but not in
        // statusAfter, since the stored status does not contain it.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("roomStatus");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("statusAfter");
        QTest::addColumn<QString>("roomAfter");
        QTest::addColumn<QString>("startAfter");
        QTest::addColumn<QString>("endAfter");
        QTest::addColumn<double>("totalAfter");

        const QString ok = "accepted";
        // Check-in.
        QTest::newRow("arrival today") << "checkIn"
                                       << "Confirmé"
                                       << "2024-05-02"
                                       << "2024-05-05"
                                       << "Disponible" << ok << "En cours"
                                       << "Occupé"
                                       << "2024-05-02"
                                       << "2024-05-05" << 1.0;
        // The guest was due on 30 April and comes on 2 May. The start is not moved, so the nights
        // already held stay in the booking and the total is kept. The room may already be
        // "Occupé", as the booking itself holds it.
        QTest::newRow("late arrival keeps its dates") << "checkIn"
                                                      << "Confirmé"
                                                      << "2024-04-30"
                                                      << "2024-05-05"
                                                      << "Occupé" << ok << "En cours"
                                                      << "Occupé"
                                                      << "2024-04-30"
                                                      << "2024-05-05" << 1.0;
        // Coming two days early moves the start from 4 to 2 May. The stay then has four nights, 2
        // to 6 May, and 4 x 90000 = 360000.
        QTest::newRow("early arrival starts today, total recomputed") << "checkIn"
                                                                      << "Confirmé"
                                                                      << "2024-05-04"
                                                                      << "2024-05-06"
                                                                      << "Disponible" << ok << "En cours"
                                                                      << "Occupé"
                                                                      << "2024-05-02"
                                                                      << "2024-05-06" << 360000.0;
        // A room in cleaning does not stop checkIn itself. The warning comes from
        // checkInQuestions, which a caller has to ask beforehand.
        QTest::newRow("room still in cleaning, allowed once asked") << "checkIn"
                                                                    << "Confirmé"
                                                                    << "2024-05-02"
                                                                    << "2024-05-03"
                                                                    << "Ménage" << ok << "En cours"
                                                                    << "Occupé"
                                                                    << "2024-05-02"
                                                                    << "2024-05-03" << 1.0;
        // Maintenance is a firm refusal, unlike cleaning. The message names the room by its number
        // 101, not by its id.
        QTest::newRow("room in maintenance")
            << "checkIn"
            << "Confirmé"
            << "2024-05-02"
            << "2024-05-03"
            << "Maintenance"
            << "refused: " + stayMessages::roomInMaintenance("101") << "Confirmé"
            << "Maintenance"
            << "2024-05-02"
            << "2024-05-03" << 1.0;
        QTest::newRow("already in") << "checkIn"
                                    << "En cours"
                                    << "2024-05-01"
                                    << "2024-05-03"
                                    << "Occupé"
                                    << "refused: " + stayMessages::notConfirmed << "En cours"
                                    << "Occupé"
                                    << "2024-05-01"
                                    << "2024-05-03" << 1.0;
        // The status stays "Payé" so that the payment is not forgotten; the arrival shows in
        // arrivedOn and in the room becoming "Occupé".
        QTest::newRow("paid in advance checks in and stays paid") << "checkIn"
                                                                  << "Payé"
                                                                  << "2024-05-02"
                                                                  << "2024-05-03"
                                                                  << "Disponible" << ok << "Payé"
                                                                  << "Occupé"
                                                                  << "2024-05-02"
                                                                  << "2024-05-03" << 1.0;
        // Same status as the row above, but with arrivedOn set. That field alone makes the second
        // check-in a refusal.
        QTest::newRow("paid and already in") << "checkIn"
                                             << "Payé (arrivé)"
                                             << "2024-05-01"
                                             << "2024-05-03"
                                             << "Occupé"
                                             << "refused: " + stayMessages::notConfirmed << "Payé"
                                             << "Occupé"
                                             << "2024-05-01"
                                             << "2024-05-03" << 1.0;
        // The end date is the day of departure and not a night of the stay. An end of 2 May means
        // the last night was 1 May, so on 2 May there is nothing left to check in to.
        QTest::newRow("stay already over") << "checkIn"
                                           << "Confirmé"
                                           << "2024-04-28"
                                           << "2024-05-02"
                                           << "Disponible"
                                           << "refused: " + stayMessages::stayOver << "Confirmé"
                                           << "Disponible"
                                           << "2024-04-28"
                                           << "2024-05-02" << 1.0;
        // Check-out.
        QTest::newRow("departure unpaid stays on the bill") << "checkOut"
                                                            << "En cours"
                                                            << "2024-04-30"
                                                            << "2024-05-02"
                                                            << "Occupé" << ok << "Départ non réglé"
                                                            << "Ménage"
                                                            << "2024-04-30"
                                                            << "2024-05-02" << 1.0;
        // Payment decides the final status: a paid guest leaves a finished stay, an unpaid one
        // leaves "Départ non réglé", as in the row above. The room goes to cleaning in both cases.
        QTest::newRow("departure paid ends the stay") << "checkOut"
                                                      << "Payé (arrivé)"
                                                      << "2024-04-30"
                                                      << "2024-05-02"
                                                      << "Occupé" << ok << "Terminé"
                                                      << "Ménage"
                                                      << "2024-04-30"
                                                      << "2024-05-02" << 1.0;
        // A departure turns an occupied room to "Ménage" but must not overwrite "Maintenance", or
        // the room would later be released as if it only needed cleaning.
        QTest::newRow("departure leaves maintenance alone") << "checkOut"
                                                            << "En cours"
                                                            << "2024-04-30"
                                                            << "2024-05-02"
                                                            << "Maintenance" << ok << "Départ non réglé"
                                                            << "Maintenance"
                                                            << "2024-04-30"
                                                            << "2024-05-02" << 1.0;
        QTest::newRow("departure of a guest never in") << "checkOut"
                                                       << "Confirmé"
                                                       << "2024-04-30"
                                                       << "2024-05-02"
                                                       << "Occupé"
                                                       << "refused: " + stayMessages::notInHouse << "Confirmé"
                                                       << "Occupé"
                                                       << "2024-04-30"
                                                       << "2024-05-02" << 1.0;
        // "Payé" without arrivedOn means the guest has not come yet, so there is no departure to
        // record, even though the stay covers today and the room is marked occupied.
        QTest::newRow("departure of a guest paid in advance, never in")
            << "checkOut"
            << "Payé"
            << "2024-05-02"
            << "2024-05-06"
            << "Occupé"
            << "refused: " + stayMessages::notInHouse << "Payé"
            << "Occupé"
            << "2024-05-02"
            << "2024-05-06" << 1.0;
        // The end moves from 6 to 2 May, which frees the later nights. The total is left as it
        // was; only shortenStay recomputes it at a departure before the planned day.
        QTest::newRow("early departure unpaid ends the stay today, total kept")
            << "checkOut"
            << "En cours"
            << "2024-04-29"
            << "2024-05-06"
            << "Occupé" << ok << "Départ non réglé"
            << "Ménage"
            << "2024-04-29"
            << "2024-05-02" << 1.0;
        // Ending the stay today would make start and end equal, a stay of no nights. The end is
        // therefore set to the day after the start, 3 May.
        QTest::newRow("same-day departure keeps one night") << "checkOut"
                                                            << "En cours"
                                                            << "2024-05-02"
                                                            << "2024-05-05"
                                                            << "Occupé" << ok << "Départ non réglé"
                                                            << "Ménage"
                                                            << "2024-05-02"
                                                            << "2024-05-03" << 1.0;
        // The end can be pulled back to today but is not pushed forward to it: the planned 30
        // April remains, although the guest leaves on 2 May.
        QTest::newRow("overdue departure keeps its dates") << "checkOut"
                                                           << "Payé (arrivé)"
                                                           << "2024-04-26"
                                                           << "2024-04-30"
                                                           << "Occupé" << ok << "Terminé"
                                                           << "Ménage"
                                                           << "2024-04-26"
                                                           << "2024-04-30" << 1.0;
        // Shortening at an early departure.
        QTest::newRow("shorten to today") << "shorten"
                                          << "En cours"
                                          << "2024-04-29"
                                          << "2024-05-06"
                                          << "Occupé" << ok << "En cours"
                                          << "Occupé"
                                          << "2024-04-29"
                                          << "2024-05-02" << 270000.0;
        // The same one-night minimum as at check-out: the end becomes 3 May and the total 1 x
        // 90000. In the row above, 29 April to 2 May is three nights, hence 270000. Shortening
        // leaves the guest in the room, so neither status changes.
        QTest::newRow("shorten a stay that began today to one night") << "shorten"
                                                                      << "En cours"
                                                                      << "2024-05-02"
                                                                      << "2024-05-05"
                                                                      << "Occupé" << ok << "En cours"
                                                                      << "Occupé"
                                                                      << "2024-05-02"
                                                                      << "2024-05-03" << 90000.0;
        // The stay is already at the minimum of one night. The outcome is "ignored", and the total
        // is not recomputed either.
        QTest::newRow("nothing to shorten for one night booked") << "shorten"
                                                                 << "En cours"
                                                                 << "2024-05-02"
                                                                 << "2024-05-03"
                                                                 << "Occupé"
                                                                 << "ignored"
                                                                 << "En cours"
                                                                 << "Occupé"
                                                                 << "2024-05-02"
                                                                 << "2024-05-03" << 1.0;
        // The end is already today, so there are no later nights to give back.
        QTest::newRow("nothing to shorten on the last day") << "shorten"
                                                            << "En cours"
                                                            << "2024-04-29"
                                                            << "2024-05-02"
                                                            << "Occupé"
                                                            << "ignored"
                                                            << "En cours"
                                                            << "Occupé"
                                                            << "2024-04-29"
                                                            << "2024-05-02" << 1.0;
        // Cancellation.
        QTest::newRow("cancel frees the room held today") << "cancel"
                                                          << "Confirmé"
                                                          << "2024-05-01"
                                                          << "2024-05-04"
                                                          << "Occupé" << ok << "Annulé"
                                                          << "Disponible"
                                                          << "2024-05-01"
                                                          << "2024-05-04" << 1.0;
        // This booking starts in June and does not hold the room today, so the room keeps its
        // present status "Ménage" instead of becoming free.
        QTest::newRow("cancel a later booking") << "cancel"
                                                << "Confirmé"
                                                << "2024-06-01"
                                                << "2024-06-04"
                                                << "Ménage" << ok << "Annulé"
                                                << "Ménage"
                                                << "2024-06-01"
                                                << "2024-06-04" << 1.0;
        // Paying in advance does not prevent a cancellation as long as no arrival is recorded. The
        // loop below has the opposite case, "Payé (arrivé)".
        QTest::newRow("cancel a stay paid in advance") << "cancel"
                                                       << "Payé"
                                                       << "2024-05-01"
                                                       << "2024-05-04"
                                                       << "Occupé" << ok << "Annulé"
                                                       << "Disponible"
                                                       << "2024-05-01"
                                                       << "2024-05-04" << 1.0;
        // The statuses for which cancelling is refused: the guest is in the room, has left, or the
        // booking is already cancelled. The expected status is built from a copy of the loop
        // value, because remove changes the text it is called on.
        for (const QString &status :
             QStringList{"En cours", "Payé (arrivé)", "Annulé", "Terminé", "Départ non réglé"}) {
            QTest::addRow("no cancel when %s", qPrintable(status))
                << "cancel" << status << "2024-05-01"
                << "2024-05-04"
                << "Occupé"
                << "refused: " + stayMessages::cannotCancel << QString(status).remove(" (arrivé)") << "Occupé"
                << "2024-05-01"
                << "2024-05-04" << 1.0;
        }
        // Housekeeping.
        QTest::newRow("ready, nobody tonight") << "ready"
                                               << "Terminé"
                                               << "2024-04-29"
                                               << "2024-05-02"
                                               << "Ménage" << ok << "Terminé"
                                               << "Disponible"
                                               << "2024-04-29"
                                               << "2024-05-02" << 1.0;
        // The booking covers tonight, so the cleaned room goes straight to "Occupé" although no
        // arrival has been recorded. In the row above the stay is finished, and the room becomes
        // "Disponible".
        QTest::newRow("ready, a stay holds it today") << "ready"
                                                      << "Confirmé"
                                                      << "2024-05-02"
                                                      << "2024-05-04"
                                                      << "Ménage" << ok << "Confirmé"
                                                      << "Occupé"
                                                      << "2024-05-02"
                                                      << "2024-05-04" << 1.0;
        // Only a room in "Ménage" can be declared ready; one that is already available gives a
        // refusal, not a silent no-op.
        QTest::newRow("ready when not cleaning") << "ready"
                                                 << "Terminé"
                                                 << "2024-04-29"
                                                 << "2024-05-02"
                                                 << "Disponible"
                                                 << "refused: " + stayMessages::roomNotCleaning << "Terminé"
                                                 << "Disponible"
                                                 << "2024-04-29"
                                                 << "2024-05-02" << 1.0;
    }
    // Runs one row: builds the records, takes the decision, applies it if accepted, then reads the
    // booking and the room back. The result is read from the records and not from the decision, so
    // it covers what the change really does once applied.
    void actions() {
        QFETCH(QString, action);
        QFETCH(QString, status);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, roomStatus);
        RecordSet records = fixture(status, start, end, roomStatus);
        SequentialIdSource ids;
        Decision decision;
        // The names must match the action column exactly: a text other than the four tested here
        // ends up in markRoomReady, which works on the room r1 and not on the booking.
        if (action == "checkIn")
            decision = checkIn(records, "b1", today, testClock, ids);
        else if (action == "checkOut")
            decision = checkOut(records, "b1", today);
        else if (action == "shorten")
            decision = shortenStay(records, "b1", today, testClock, ids);
        else if (action == "cancel")
            decision = cancelBooking(records, "b1", today);
        else
            decision = markRoomReady(records, "r1", today);
        QTEST(outcomeName(decision), "outcome");
        // apply reports success, and an accepted decision has to fit the records it was made from.
        // Refused and ignored decisions are not applied, so the comparisons below then see the
        // starting records.
        if (decision.isAccepted())
            QVERIFY(records.apply(decision.change));
        const QJsonObject after = recordOf(records.list(CollectionId::Bookings), "b1");
        QTEST(after.value("status").toString(), "statusAfter");
        QTEST(recordOf(records.list(CollectionId::Rooms), "r1").value("status").toString(), "roomAfter");
        QTEST(after.value("startDate").toString(), "startAfter");
        QTEST(after.value("endDate").toString(), "endAfter");
        QTEST(after.value("totalPrice").toDouble(), "totalAfter");
        // An arrival or a departure is recorded on the day it happens.
        if (decision.isAccepted() && action == "checkIn")
            QCOMPARE(after.value("arrivedOn").toString(), today);
        // departedOn holds the real day even where endDate differs from it: an overdue stay keeps
        // its end of 30 April, and a same-day departure ends on 3 May.
        if (decision.isAccepted() && action == "checkOut")
            QCOMPARE(after.value("departedOn").toString(), today);
        // The other room is never touched.
        QCOMPARE(recordOf(records.list(CollectionId::Rooms), "r2").value("status").toString(), "Disponible");
    }

    // Counts the questions to put before a check-in. They are independent of each other: coming
    // early gives one, a room in cleaning gives one, and both together give two.
    void checkInAsksFirst_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("roomStatus");
        QTest::addColumn<int>("questions");
        QTest::newRow("arrival today, room ready") << "2024-05-02"
                                                   << "Disponible" << 0;
        QTest::newRow("early arrival") << "2024-05-04"
                                       << "Disponible" << 1;
        QTest::newRow("room in cleaning") << "2024-05-02"
                                          << "Ménage" << 1;
        QTest::newRow("both") << "2024-05-04"
                              << "Ménage" << 2;
    }
    void checkInAsksFirst() {
        QFETCH(QString, start);
        QFETCH(QString, roomStatus);
        // The end of 8 May lies after both start dates used in the rows, so the stay is valid in
        // each of them. The records are const: asking changes nothing.
        const RecordSet records = fixture("Confirmé", start, "2024-05-08", roomStatus);
        QTEST(int(checkInQuestions(records, "b1", today).size()), "questions");
    }

    // An early arrival onto a room another guest holds tonight is refused as saving would refuse it.
    void earlyArrivalObeysTheBookingRules() {
        RecordSet records = fixture("Confirmé", "2024-05-04", "2024-05-06", "Disponible");
        // b2 holds the nights of 1 and 2 May. As booked, b1 starts on 4 May and does not touch it,
        // but checking in today moves the start of b1 to 2 May and makes the two overlap. set
        // replaces the whole list, so b1 has to be given again.
        records.set(CollectionId::Bookings, RecordList{booking("b1", "r1", "2024-05-04", "2024-05-06"),
                                                       booking("b2", "r1", "2024-05-01", "2024-05-03")});
        SequentialIdSource ids;
        QCOMPARE(outcomeName(checkIn(records, "b1", today, testClock, ids)),
                 "refused: " + bookingMessages::conflict("101"));
    }

    // A move is a save of the booking form with the new room and dates, the total recomputed
    // unless it is kept.
    void moves_data() {
        // total is the amount expected after an accepted move. Refused rows carry 0.0, which is
        // not compared because the test returns before that.
        QTest::addColumn<QString>("roomId");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("keepTotal");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<double>("total");
        QTest::newRow("to free days of the other room") << "r2"
                                                        << "2024-05-10"
                                                        << "2024-05-13" << false << "accepted" << 270000.0;
        // The same move as above, three nights instead of two, but keepTotal leaves the 180000 of
        // the original sale in place of 270000.
        QTest::newRow("keeping the total sold") << "r2"
                                                << "2024-05-10"
                                                << "2024-05-13" << true << "accepted" << 180000.0;
        // b2 holds r1 from 4 to 6 May, and the night of 5 May would be taken twice.
        QTest::newRow("onto another stay")
            << "r1"
            << "2024-05-05"
            << "2024-05-07" << false << "refused: " + bookingMessages::conflict("101") << 0.0;
        // Keeping the total affects the price alone; the check for a conflict still applies.
        QTest::newRow("onto another stay, keeping the total")
            << "r1"
            << "2024-05-05"
            << "2024-05-07" << true << "refused: " + bookingMessages::conflict("101") << 0.0;
        // b2 leaves on 6 May and the moved stay arrives that same day. This is no conflict, since
        // the day of departure is not a night of the stay.
        QTest::newRow("back to back") << "r1"
                                      << "2024-05-06"
                                      << "2024-05-08" << false << "accepted" << 180000.0;
        QTest::newRow("into maintenance")
            << "r3"
            << "2024-05-10"
            << "2024-05-11" << false << "refused: " + bookingMessages::roomUnavailable << 0.0;
    }
    void moves() {
        QFETCH(QString, roomId);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, keepTotal);
        // The stay to move is two nights in r2, sold for 2 x 90000 = 180000. That amount replaces
        // the helper's total of 1, so that a kept total and a recomputed one can be told apart in
        // the first two rows.
        QJsonObject sold = booking("b1", "r2", "2024-05-20", "2024-05-22");
        sold.insert("totalPrice", 180000);
        RecordSet records{
            {CollectionId::Rooms,
             RecordList{room("r1", "101"), room("r2", "102"), room("r3", "103", "Maintenance")}},
            {CollectionId::Guests, RecordList{QJsonObject{{"id", "g1"}, {"name", "RAKOTO Jean"}}}},
            {CollectionId::Bookings, RecordList{sold, booking("b2", "r1", "2024-05-04", "2024-05-06")}},
        };
        SequentialIdSource ids;
        // The stay is named by its id, so its present nights in r2 are not the ones it is checked
        // against; b2 is the other booking it can clash with.
        const Decision decision = moveBooking(records, "b1", roomId, start, end, testClock, ids, keepTotal);
        QTEST(outcomeName(decision), "outcome");
        if (!decision.isAccepted())
            return;
        // The move has to be applied before it can be seen: the decision alone leaves b1 on its
        // old room and days.
        records.apply(decision.change);
        const QJsonObject moved = recordOf(records.list(CollectionId::Bookings), "b1");
        QCOMPARE(moved.value("roomId").toString(), roomId);
        QCOMPARE(moved.value("startDate").toString(), start);
        QTEST(moved.value("totalPrice").toDouble(), "total");
    }

    // The question names both places and both totals; a change of total is asked about.
    void moveQuestions_data() {
        // Only the room and the end vary; the test fixes the new start at 5 May. price is the
        // second question with its two answers, or empty when the total does not change.
        QTest::addColumn<QString>("roomId");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("price");
        // From 4-6 May to 5-8 May the stay grows from two nights to three, so the total goes from
        // 180000 to 270000. The move question then gives both amounts, and a separate one offers
        // to apply the new total or keep the old. The texts are compared in full, including the
        // dots in amounts and the day/month/year dates.
        QTest::newRow("three nights instead of two")
            << "r2"
            << "2024-05-08"
            << "Déplacer le séjour de RAKOTO Jean de la chambre 101 (04/05/2024 — 06/05/2024) vers la "
               "chambre "
               "102 (05/05/2024 — 08/05/2024) ? Total : 180.000 Ar, puis 270.000 Ar."
            << "Le total du séjour passe de 180.000 Ar à 270.000 Ar aux prix de la chambre. Appliquer le "
               "nouveau total, ou garder 180.000 Ar ? [Appliquer 270.000 Ar / Garder 180.000 Ar]";
        // Two nights before and after at the same room price: the total stays 180000, the text
        // says so, and no price question is raised.
        QTest::newRow("same nights, same price")
            << "r2"
            << "2024-05-07"
            << "Déplacer le séjour de RAKOTO Jean de la chambre 101 (04/05/2024 — 06/05/2024) vers la "
               "chambre "
               "102 (05/05/2024 — 07/05/2024) ? Total inchangé : 180.000 Ar."
            << "";
    }
    void moveQuestions() {
        QFETCH(QString, roomId);
        QFETCH(QString, end);
        RecordSet records = fixture("Confirmé", "2024-05-04", "2024-05-06", "Disponible");
        // toObject gives a copy, so the edited booking has to be put back with set before the
        // questions are asked.
        QJsonObject sold = records.list(CollectionId::Bookings).at(0).toObject();
        sold.insert("totalPrice", 180000);
        records.set(CollectionId::Bookings, RecordList{sold});
        QTEST(moveQuestion(records, "b1", roomId, "2024-05-05", end), "question");
        const PriceQuestion price = movePriceQuestion(records, "b1", roomId, "2024-05-05", end);
        // Joins the price question and its two answers into one text for a single comparison. An
        // empty text means there is nothing to ask, and the answers are then left out.
        QTEST(price.text.isEmpty() ? QString() : price.text + " [" + price.confirm + " / " + price.keep + "]",
              "price");
    }

    void todayListsSortTheDay() {
        // The booking ids say which case each one stands for. r4 and r5 have bookings but no room
        // record, so the lists must also work for a booking whose room is not found.
        const RecordSet records{
            {CollectionId::Rooms, RecordList{room("r1", "101", "Occupé"), room("r2", "102", "Ménage"),
                                             room("r3", "103", "Occupé")}},
            {CollectionId::Bookings,
             RecordList{booking("arrive", "r1", "2024-05-02", "2024-05-04"),
                        booking("late", "r2", "2024-05-01", "2024-05-04"),
                        booking("later", "r2", "2024-05-03", "2024-05-04"),
                        booking("stay", "r3", "2024-04-28", "2024-05-06", "En cours"),
                        booking("leave", "r1", "2024-04-28", "2024-05-02", "En cours"),
                        booking("overdue", "r2", "2024-04-20", "2024-04-22", "En cours"),
                        booking("paidLeaving", "r3", "2024-04-25", "2024-05-02", "Payé (arrivé)"),
                        booking("paidAhead", "r4", "2024-05-02", "2024-05-05", "Payé"),
                        booking("paidIn", "r4", "2024-04-29", "2024-05-02", "Payé (arrivé)"),
                        booking("paidInStaying", "r5", "2024-04-29", "2024-05-04", "Payé (arrivé)"),
                        booking("leftUnpaid", "r5", "2024-04-20", "2024-05-04", "Départ non réglé"),
                        booking("gone", "r1", "2024-04-20", "2024-05-02", "Terminé")}},
        };
        const TodayLists lists = todayLists(records, today);
        // Collects the ids in alphabetical order. The tests below therefore check who is on a list
        // and not the order the list gives them.
        const auto ids = [](const QList<QJsonObject> &list) {
            QStringList result;
            for (const QJsonObject &record : list)
                result << record.value("id").toString();
            result.sort();
            return result;
        };
        // Paid or not, a guest is awaited, in the room or leaving.
        QCOMPARE(ids(lists.arrivals), QStringList({"arrive", "late", "paidAhead"}));
        // These guests are in the room and leave after today. "leftUnpaid" also has an end after
        // today but is missing here, because its status says the guest has gone.
        QCOMPARE(ids(lists.inHouse), QStringList({"paidInStaying", "stay"}));
        // Guests still in the room whose end is today or earlier: "overdue" should have left on 22
        // April and stays listed until a departure is recorded. "gone" ends today as well but is
        // finished.
        QCOMPARE(ids(lists.departures), QStringList({"leave", "overdue", "paidIn", "paidLeaving"}));
        // This list comes from the room status and not from the bookings: r2 is the one room in
        // "Ménage".
        QCOMPARE(ids(lists.cleaning), QStringList({"r2"}));
    }

    // A guest leaving early without settling is gone for good: the later nights are free, the
    // room's orders and bill are no longer theirs, and settling later does not take the room back.
    void departureWithoutSettling() {
        // The stay was booked until 6 May and the guest leaves on 2 May. g2 is added because a
        // second guest books the freed room further down.
        RecordSet records = fixture("En cours", "2024-04-29", "2024-05-06", "Occupé");
        records.set(CollectionId::Guests, RecordList{QJsonObject{{"id", "g1"}, {"name", "RAKOTO Jean"}},
                                                     QJsonObject{{"id", "g2"}, {"name", "RABE Paul"}}});
        SequentialIdSource ids;
        const Decision left = checkOut(records, "b1", today);
        QVERIFY(left.isAccepted());
        QVERIFY(records.apply(left.change));
        QCOMPARE(recordOf(records.list(CollectionId::Bookings), "b1").value("endDate").toString(),
                 "2024-05-02");
        // From here on the departed guest must be gone from the room: no current stay and no guest
        // to charge the room's orders to. The bill of g1 still has the stay as its one line, as it
        // is unpaid.
        QCOMPARE(currentStays(records, today), QList<QJsonObject>());
        QCOMPARE(guestOfRoom(records, "r1"), QString());
        QCOMPARE(clientBill(records, "g1", {}).lines.size(), 1); // still billed by name

        // The room made ready is free and is booked for tonight by another guest.
        QVERIFY(records.apply(markRoomReady(records, "r1", today).change));
        // The room becomes free and not occupied because b1 now ends today and its guest has left.
        // With the old end of 6 May and a guest still inside, it would be held tonight.
        QCOMPARE(recordOf(records.list(CollectionId::Rooms), "r1").value("status").toString(), "Disponible");
        // The fields are guest, room, start and end, in that order. These nights, 2 to 5 May, lie
        // within what b1 had booked at first, so saving fails if the departure did not free them.
        BookingForm next{"g2", "r1", "2024-05-02", "2024-05-05"};
        // The empty id asks for a new booking. Its own id comes from the id source.
        const Decision booked = saveBooking(records, next, {}, testClock, ids);
        QCOMPARE(outcomeName(booked), "accepted");
        QVERIFY(records.apply(booked.change));

        // Settled later: finished, never holding the room again.
        const Decision settled = settleClientBill(records, clientBill(records, "g1", {}), testClock, ids);
        // Settling comes after the room has been given to g2, so this change must finish b1
        // without touching the room or the new booking.
        QVERIFY(records.apply(settled.change));
        const QJsonObject after = recordOf(records.list(CollectionId::Bookings), "b1");
        QCOMPARE(after.value("status").toString(), "Terminé");
        // holdsRoom and isInRoom are separate questions: whether the stay takes up the room, and
        // whether the guest is in it. A finished stay must answer no to both.
        QVERIFY(!holdsRoom(after) && !isInRoom(after));
        // g2 has booked for tonight but has not been checked in, and already counts as the guest
        // of the room.
        QCOMPARE(guestOfRoom(records, "r1"), "g2");
        // The next guest's stay can still be moved over the nights the first one left.
        const QString nextId = records.list(CollectionId::Bookings).at(1).toObject().value("id").toString();
        // The new booking was added after b1, hence index 1 for its id. Passing that id makes this
        // an edit: the longer stay, 2 to 6 May, must not clash with itself or with the nights b1
        // once held.
        next.endDate = "2024-05-06";
        QCOMPARE(outcomeName(saveBooking(records, next, nextId, testClock, ids)), "accepted");
    }

    // A guest still in the room after the last night keeps it until the departure is recorded.
    void overdueGuestKeepsTheRoom() {
        // The stay should have ended on 1 May, but no departure was recorded, so on 2 May the
        // guest is still "En cours".
        RecordSet records = fixture("En cours", "2024-04-28", "2024-05-01", "Occupé");
        SequentialIdSource ids;
        // The day's statuses at midnight leave the room taken.
        QCOMPARE(outcomeName(followTodaysBookings(records, today)), "ignored");
        QCOMPARE(todayLists(records, today).departures.size(), 1);
        // Even g1 is refused: the conflict is about the room and its nights, whoever the guest is.
        const BookingForm tonight{"g1", "r1", "2024-05-02", "2024-05-04"};
        QCOMPARE(outcomeName(saveBooking(records, tonight, {}, testClock, ids)),
                 "refused: " + bookingMessages::conflict("101"));
        // The calendar is given today's date because it cannot judge an overdue stay from the
        // booked dates alone.
        const RoomCalendar calendar(bookingSpans(records), today);
        QVERIFY(calendar.hasConflict("r1", "2024-05-02", "2024-05-04"));
        // The hold is stretched through tonight and no further: the night of 2 May is taken, that
        // of 3 May can be booked.
        QVERIFY(!calendar.hasConflict("r1", "2024-05-03", "2024-05-04"));
        // Once gone, the room is to be cleaned, then free.
        QVERIFY(records.apply(checkOut(records, "b1", today).change));
        QVERIFY(records.apply(markRoomReady(records, "r1", today).change));
        QCOMPARE(recordOf(records.list(CollectionId::Rooms), "r1").value("status").toString(), "Disponible");
        // The form refused above is now accepted unchanged; recording the departure and cleaning
        // the room are the only things that happened in between.
        QCOMPARE(outcomeName(saveBooking(records, tonight, {}, testClock, ids)), "accepted");
    }

    // The index by date answers as a scan of the bookings would, also after changes.
    void calendarFollowsChanges() {
        // "a" and "b" meet on 3 May, "long" starts well before the periods asked about, and
        // "broken" has no start date and must not turn up in a result.
        RecordSet records{
            {CollectionId::Bookings, RecordList{booking("a", "r1", "2024-05-01", "2024-05-03"),
                                                booking("b", "r1", "2024-05-03", "2024-05-05"),
                                                booking("long", "r2", "2023-01-01", "2025-01-01"),
                                                booking("broken", "r2", "", "2024-05-05")}}};
        // The lambda captures the records by reference and asks for the calendar on each call, so
        // the calls after apply see the changed bookings. Sorting makes the result independent of
        // the order in the index.
        const auto idsOn = [&records](const QDate &first, int days) {
            QStringList found;
            for (const BookingCalendar::Stay *stay : bookingCalendar(records)->overlapping(first, days))
                found << stay->id;
            found.sort();
            return found;
        };
        // On 3 May "a" has left and "b" has arrived, so only "b" counts of the two.
        QCOMPARE(idsOn(QDate(2024, 5, 3), 1), QStringList({"b", "long"}));
        // Thirty days from 1 April end with 30 April, one day before "a" starts. "long" is found
        // although it began more than a year earlier, so looking at starts within the period is
        // not enough.
        QCOMPARE(idsOn(QDate(2024, 4, 1), 30), QStringList({"long"}));
        // One change carries an insertion, a replacement and a removal, so the index has to follow
        // all three kinds at once.
        Change change;
        change.insert(CollectionId::Bookings, booking("c", "r1", "2024-04-29", "2024-05-01"));
        change.replace(CollectionId::Bookings, booking("a", "r1", "2024-06-01", "2024-06-03"));
        change.remove(CollectionId::Bookings, "long");
        QVERIFY(records.apply(change));
        // The period is 30 April to 3 May. "c" is in it for the night of 30 April and "b" for that
        // of 3 May; "a" has moved to June and "long" is gone.
        QCOMPARE(idsOn(QDate(2024, 4, 30), 4), QStringList({"b", "c"}));
        // "a" is found on its new days, which the replacement gave it.
        QCOMPARE(idsOn(QDate(2024, 6, 2), 1), QStringList({"a"}));
    }

    void planningCells() {
        // "x" is cancelled and starts on the day "a" leaves, so 18 December shows whether a
        // cancelled booking counts as taking the room.
        const RecordSet records{
            {CollectionId::Rooms, RecordList{room("r1", "101"), room("r2", "102", "Maintenance")}},
            {CollectionId::Guests, RecordList{QJsonObject{{"id", "g1"}, {"name", "RAKOTO Jean"}}}},
            {CollectionId::Bookings, RecordList{booking("a", "r1", "2026-12-15", "2026-12-18"),
                                                booking("x", "r1", "2026-12-18", "2026-12-19", "Annulé")}},
        };
        // Seven days from Monday 14 December. The last argument decides whether cancelled bookings
        // get a bar: false gives one bar here, true gives two, as checked at the end.
        const PlanningGrid grid = planningGrid(records, QDate(2026, 12, 14), 7, false);
        QCOMPARE(grid.bars.size(), 1);
        // cellText takes the row of the room and the day counted from the first one: day 2 is 16
        // December. The three nights are those of the 15th, 16th and 17th.
        QCOMPARE(grid.cellText(0, 2), "Chambre 101, mercredi 16 décembre : RAKOTO Jean, Confirmé, 3 nuits");
        QCOMPARE(grid.cellText(0, 4), "Chambre 101, vendredi 18 décembre : libre");
        // Room 102 is in maintenance: never free; 101 is held from the 15th to the 17th.
        QCOMPARE(grid.freeRooms, QList<int>({1, 0, 0, 0, 1, 1, 1}));
        // The cancelled booking now has its bar as well.
        QCOMPARE(planningGrid(records, QDate(2026, 12, 14), 7, true).bars.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestStays)
#include "tst_stays.moc"
