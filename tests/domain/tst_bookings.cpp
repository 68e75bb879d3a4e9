/*
 * Checks the booking rules as functions over JSON records: date conflicts, night counts, saving,
 * deleting, room occupancy and the texts shown around them. Most tests are table driven: a _data
 * slot fills the rows and the slot it is named after runs once per row. The save, delete and
 * day-change tests pass a RecordSet to the function under test, get a Decision back and replay its
 * change on the input arrays with applied(), so they judge the resulting records. The tests share
 * only the fixed clock and the small record builders below.
 */
#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/frontdesk/Booking.h"
#include "domain/frontdesk/Room.h"
#include "support/DomainChecks.h"

#include <QTest>

// Makes BookingForm known to Qt's meta type system, through which table columns and QFETCH pass
// their values. The macro belongs at global scope, hence the qualified name ahead of the using
// directives.
Q_DECLARE_METATYPE(orvalia::domain::BookingForm)

using namespace orvalia::domain;
using namespace orvalia::test;

namespace {

// Today is 2024-05-02 on the local calendar at noon.
const FixedClock testClock(QDateTime(QDate(2024, 5, 2), QTime(12, 0)));

// The defaults describe a free room, so a test names only the fields it depends on. The type is
// fixed, which is why the room labels checked further down all read "(Simple)".
QJsonObject room(const QString &id, const QString &number, const QString &status = "Disponible",
                 double price = 90000) {
    return {{"id", id}, {"number", number}, {"type", "Simple"}, {"price", price}, {"status", status}};
}

// Builds a complete record of nine fields; savedBookingRecord relies on that count. The price is
// stored as 0 so that any other price found after a save must have been computed by the save.
QJsonObject booking(const QString &id, const QString &roomId, const QString &start, const QString &end,
                    const QString &status = "Confirmé") {
    return {{"id", id},
            {"roomId", roomId},
            {"guestId", "g1"},
            {"startDate", start},
            {"endDate", end},
            {"status", status},
            {"totalPrice", 0},
            {"paymentMode", "Au départ"},
            {"createdAt", "2024-04-01T08:00:00.000Z"}};
}

// Fills the four fields that decide whether a save goes through. The payment mode keeps the value
// BookingForm starts with; a test that checks it sets it afterwards.
BookingForm form(const QString &roomId, const QString &start, const QString &end,
                 const QString &guestId = "g1") {
    BookingForm form;
    form.roomId = roomId;
    form.guestId = guestId;
    form.startDate = start;
    form.endDate = end;
    return form;
}

// An id that is not in the list gives an empty string. No expected status is empty, so a room lost
// by a change fails the comparison instead of passing unnoticed.
QString statusOf(const RecordList &rooms, const QString &id) {
    for (const QJsonValue &value : rooms) {
        if (value.toObject().value("id").toString() == id)
            return value.toObject().value("status").toString();
    }
    return {};
}

} // namespace

// QFETCH looks a column up by name and type at run time, so renaming or retyping a column in a
// _data slot must be matched in the test that reads it, or the run aborts there.
class TestBookings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The status column belongs to the existing booking, not to the requested stay. The departure
    // day is not occupied: 2024-05-01 to 2024-05-03 takes the nights of the 1st and the 2nd, so
    // another guest may arrive on the 3rd.
    void conflicts_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("excluded");
        QTest::addColumn<bool>("conflict");

        // The existing booking holds room r1 from 2024-05-01 to 2024-05-03.
        QTest::newRow("back to back after") << "Confirmé"
                                            << "2024-05-03"
                                            << "2024-05-05"
                                            << "" << false;
        // The same rule seen from the other side: a stay ending on 2024-05-01 leaves the room on
        // the day the existing one begins.
        QTest::newRow("back to back before") << "Confirmé"
                                             << "2024-04-28"
                                             << "2024-05-01"
                                             << "" << false;
        QTest::newRow("overlapping") << "Confirmé"
                                     << "2024-05-02"
                                     << "2024-05-04"
                                     << "" << true;
        // Both stays start on the same day, so an equal arrival date has to count as an overlap.
        QTest::newRow("inside") << "Confirmé"
                                << "2024-05-01"
                                << "2024-05-02"
                                << "" << true;
        // Neither end of the request falls within the existing stay, so looking only at whether an
        // end lies inside it would miss this case.
        QTest::newRow("around") << "Confirmé"
                                << "2024-04-01"
                                << "2024-06-01"
                                << "" << true;
        QTest::newRow("paid blocks") << "Payé"
                                     << "2024-05-02"
                                     << "2024-05-04"
                                     << "" << true;
        QTest::newRow("in progress blocks") << "En cours"
                                            << "2024-05-02"
                                            << "2024-05-04"
                                            << "" << true;
        // Cancelled and finished bookings stay in the records but release their dates; Confirmé,
        // Payé and En cours keep them.
        QTest::newRow("cancelled does not") << "Annulé"
                                            << "2024-05-02"
                                            << "2024-05-04"
                                            << "" << false;
        QTest::newRow("finished does not") << "Terminé"
                                           << "2024-05-02"
                                           << "2024-05-04"
                                           << "" << false;
        // The dates are exactly those of b1, which would conflict if its id were not excluded.
        // Without this, no booking could be saved again with its own dates.
        QTest::newRow("the edited booking itself") << "Confirmé"
                                                   << "2024-05-01"
                                                   << "2024-05-03"
                                                   << "b1" << false;
        // With one date still empty there is no period to compare, so the answer is no conflict
        // even though the arrival falls on a taken night.
        QTest::newRow("missing departure") << "Confirmé"
                                           << "2024-05-01"
                                           << ""
                                           << "" << false;
        // A reversed period does not conflict either. Refusing it is a separate check of the save,
        // covered in saveChecks_data.
        QTest::newRow("reversed dates") << "Confirmé"
                                        << "2024-05-03"
                                        << "2024-05-01"
                                        << "" << false;
    }
    void conflicts() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, excluded);
        QFETCH(bool, conflict);
        QFETCH(QString, status);
        // b2 holds another room for the whole of 2024, which covers every period in the table. If
        // the room were not compared, the rows expecting no conflict would fail.
        const QJsonArray bookings = {booking("b1", "r1", "2024-05-01", "2024-05-03", status),
                                     booking("b2", "r2", "2024-01-01", "2025-01-01")};
        QCOMPARE(hasBookingConflict(bookings, "r1", start, end, excluded), conflict);
        // The form's per-room index answers the same.
        QCOMPARE(RoomCalendar(bookings).hasConflict("r1", start, end, excluded), conflict);
    }

    // Nights are calendar days between the two dates, never fewer than one in these rows.
    void nights_data() {
        QTest::addColumn<QString>("arrival");
        QTest::addColumn<QString>("departure");
        QTest::addColumn<int>("nights");

        // The nights are 30 and 31 March. Where clocks go forward on 31 March 2024 this span lasts
        // only 47 hours, so whole days cut from elapsed hours would give 1.
        QTest::newRow("across a month end") << "2024-03-30"
                                            << "2024-04-01" << 2;
        QTest::newRow("across daylight saving in Europe") << "2024-03-30"
                                                          << "2024-03-31" << 1;
        // 2024 has a 29 February, so the nights are the 28th and the 29th.
        QTest::newRow("leap day") << "2024-02-28"
                                  << "2024-03-01" << 2;
        // The difference is 0 days but the count is raised to 1. Saving such a stay is still
        // refused, see "same day refused" in saveChecks_data.
        QTest::newRow("same day counts one") << "2024-05-01"
                                             << "2024-05-01" << 1;
        // Text that is no date falls back to the same minimum of 1 instead of 0 or an error.
        QTest::newRow("not dates count one") << "abc"
                                             << "" << 1;
        QTest::newRow("a year") << "2023-01-01"
                                << "2024-01-01" << 365;
    }
    void nights() {
        QFETCH(QString, arrival);
        QFETCH(QString, departure);
        QFETCH(int, nights);
        QCOMPARE(computeNights(arrival, departure), nights);
    }

    // The outcome column is compared with outcomeName(): "accepted", "ignored", or "refused: "
    // followed by the message for the user.
    void saveChecks_data() {
        QTest::addColumn<BookingForm>("input");
        QTest::addColumn<QString>("editingId");
        QTest::addColumn<QString>("outcome");

        // Room r1 is booked 2024-05-01 → 2024-05-03 by b1; r3 is in maintenance.
        QTest::newRow("accepted") << form("r1", "2024-05-03", "2024-05-05") << ""
                                  << "accepted";
        // An incomplete form is ignored, not refused: guest, room and date are each left out in
        // turn and none of them yields a message.
        QTest::newRow("missing guest ignored") << form("r1", "2024-05-03", "2024-05-05", "") << ""
                                               << "ignored";
        QTest::newRow("missing room ignored") << form("", "2024-05-03", "2024-05-05") << ""
                                              << "ignored";
        QTest::newRow("missing date ignored") << form("r1", "", "2024-05-05") << ""
                                              << "ignored";
        // Room r1 is free on 2024-05-06, so only the dates can cause the refusal: the departure
        // must come after the arrival.
        QTest::newRow("same day refused") << form("r1", "2024-05-06", "2024-05-06") << ""
                                          << "refused: " + bookingMessages::datesOutOfOrder;
        // The dates lie around b1's stay in the same room, yet the message concerns their order.
        QTest::newRow("dates first, before the conflict") << form("r1", "2024-05-02", "2024-05-01") << ""
                                                          << "refused: " + bookingMessages::datesOutOfOrder;
        // The message names the room by its number, 101, which comes from the room record, and not
        // by its id r1.
        QTest::newRow("conflict") << form("r1", "2024-05-02", "2024-05-04") << ""
                                  << "refused: " + bookingMessages::conflict("101");
        // The editing id is what excludes b1 from the conflict check; with an empty id the same
        // form would be refused.
        QTest::newRow("editing itself does not conflict") << form("r1", "2024-05-01", "2024-05-03") << "b1"
                                                          << "accepted";
        // r3 has no booking at all, so its Maintenance status alone causes the refusal.
        QTest::newRow("maintenance") << form("r3", "2024-06-01", "2024-06-02") << ""
                                     << "refused: " + bookingMessages::roomUnavailable;
        // An id that matches no room record gets the same message as a room in maintenance.
        QTest::newRow("room gone") << form("gone", "2024-06-01", "2024-06-02") << ""
                                   << "refused: " + bookingMessages::roomUnavailable;
    }
    void saveChecks() {
        QFETCH(BookingForm, input);
        QFETCH(QString, editingId);
        QFETCH(QString, outcome);
        const QJsonArray rooms = {room("r1", "101"), room("r2", "102"), room("r3", "201", "Maintenance")};
        const QJsonArray bookings = {booking("b1", "r1", "2024-05-01", "2024-05-03")};
        SequentialIdSource ids;
        // Both collections are needed: the rooms give the status and the number, the bookings give
        // the taken dates.
        const Decision decision =
            saveBooking(RecordSet{{CollectionId::Rooms, rooms}, {CollectionId::Bookings, bookings}}, input,
                        editingId, testClock, ids);
        QCOMPARE(outcomeName(decision), outcome);
    }

    // Saves an edit and then a new booking. Both start from the same untouched arrays, because a
    // Decision only describes a change and applied() produces the changed copy.
    void savedBookingRecord() {
        const QJsonArray rooms = {room("r1", "101", "Disponible", 90000),
                                  room("r2", "102", "Disponible", 100.005)};
        QJsonObject paid = booking("b1", "r1", "2024-03-30", "2024-04-01", "Payé");
        // A tenth field that the booking form does not know. The size of 9 expected below shows
        // that a save writes the record anew and drops it.
        paid.insert("legacy", true);
        const QJsonArray bookings = {paid};
        SequentialIdSource ids;

        BookingForm input = form("r1", "2024-03-30", "2024-04-01");
        // A payment mode of blanks only counts as not given, and the saved record gets "A la
        // réservation" in its place.
        input.paymentMode = "   ";
        Decision decision =
            saveBooking(RecordSet{{CollectionId::Rooms, rooms}, {CollectionId::Bookings, bookings}}, input,
                        "b1", testClock, ids);
        QVERIFY(decision.isAccepted());
        QJsonObject saved = applied(bookings, decision.change, CollectionId::Bookings).at(0).toObject();
        QCOMPARE(saved.size(), 9);
        // Two nights, 30 and 31 March, at 90000 each replace the stored price of 0.
        QCOMPARE(saved.value("totalPrice").toDouble(), 180000.0);
        // Status and creation moment are carried over from the stored record, so editing a paid
        // booking does not turn it back into Confirmé.
        QCOMPARE(saved.value("status").toString(), "Payé");
        QCOMPARE(saved.value("createdAt").toString(), "2024-04-01T08:00:00.000Z");
        QCOMPARE(saved.value("paymentMode").toString(), "A la réservation");

        input = form("r2", "2024-06-01", "2024-06-04", "g2");
        input.paymentMode = "Mobile money";
        // The empty editing id makes this a creation. The new record is appended after b1, hence
        // index 1 below.
        decision = saveBooking(RecordSet{{CollectionId::Rooms, rooms}, {CollectionId::Bookings, bookings}},
                               input, {}, testClock, ids);
        saved = applied(bookings, decision.change, CollectionId::Bookings).at(1).toObject();
        // The same id source served the edit above; still getting number 0001 here shows that an
        // edit draws no id.
        QCOMPARE(saved.value("id").toString(), "short0001");
        QCOMPARE(saved.value("status").toString(), "Confirmé");
        QCOMPARE(saved.value("createdAt").toString(), isoMoment(testClock.now()));
        QCOMPARE(saved.value("totalPrice").toDouble(), 300.02); // 100.005 × 3, rounded to the cent
        QCOMPARE(saved.value("paymentMode").toString(), "Mobile money");
        QCOMPARE(saved.value("guestId").toString(), "g2");
    }

    // statusA and otherBookings are the state before the save; expectedA and expectedB are the
    // room statuses after it. Only a stay covering 2024-05-02 can make a room occupied.
    void occupancyAfterSave_data() {
        QTest::addColumn<QString>("statusA");
        QTest::addColumn<QJsonArray>("otherBookings");
        QTest::addColumn<BookingForm>("input");
        QTest::addColumn<QString>("editingId");
        QTest::addColumn<QString>("expectedA");
        QTest::addColumn<QString>("expectedB");

        // Room A is "ra", room B is "rb" (free). Today is 2024-05-02.
        const QJsonArray none;
        // e1 covers today in room A. Rows that pass "e1" as the editing id move this stay, so A
        // loses the booking that held it.
        const QJsonArray editedHoldsA = {booking("e1", "ra", "2024-05-01", "2024-05-04")};
        QTest::newRow("new booking today turns a free room occupied")
            << "Disponible" << none << form("ra", "2024-05-02", "2024-05-03") << ""
            << "Occupé"
            << "Disponible";
        // Only a free room is turned occupied. Ménage stays, although the booking begins today.
        QTest::newRow("new booking today leaves cleaning alone")
            << "Ménage" << none << form("ra", "2024-05-02", "2024-05-03") << ""
            << "Ménage"
            << "Disponible";
        QTest::newRow("booking from tomorrow changes nothing")
            << "Disponible" << none << form("ra", "2024-05-03", "2024-05-04") << ""
            << "Disponible"
            << "Disponible";
        // A new booking that does not cover today leaves the status as it is, even an Occupé that
        // no booking explains. The edit of a future stay further down behaves differently.
        QTest::newRow("new future booking keeps a manual occupied")
            << "Occupé" << none << form("ra", "2024-05-03", "2024-05-04") << ""
            << "Occupé"
            << "Disponible";
        // Both rooms are worked out with the edited booking already in its new place: nothing
        // holds A today any more, while e1 now holds B.
        QTest::newRow("moving today's stay from A to B")
            << "Occupé" << editedHoldsA << form("rb", "2024-05-01", "2024-05-04") << "e1"
            << "Disponible"
            << "Occupé";
        QTest::newRow("moving while A is in cleaning")
            << "Ménage" << editedHoldsA << form("rb", "2024-05-01", "2024-05-04") << "e1"
            << "Ménage"
            << "Occupé";
        // e2 runs from 2024-05-02 to 2024-05-03 and is paid, so it holds A tonight after e1 has
        // left. Its overlap with e1 in A does not matter, since the save checks the target room B.
        QTest::newRow("A still held by another booking")
            << "Occupé"
            << QJsonArray{booking("e1", "ra", "2024-05-01", "2024-05-04"),
                          booking("e2", "ra", "2024-05-02", "2024-05-03", "Payé")}
            << form("rb", "2024-05-01", "2024-05-04") << "e1"
            << "Occupé"
            << "Occupé";
        // An edit works the room's status out again. No booking covers 2024-05-02, so Occupé
        // becomes Disponible, unlike after a new booking for a later date.
        QTest::newRow("editing a future stay resets a manual occupied")
            << "Occupé" << QJsonArray{booking("e1", "ra", "2024-06-01", "2024-06-04")}
            << form("ra", "2024-06-01", "2024-06-05") << "e1"
            << "Disponible"
            << "Disponible";
        // The cancelled e2 neither blocks the save nor holds the room. The Occupé expected here
        // comes from the new booking alone.
        QTest::newRow("a cancelled stay today does not hold")
            << "Disponible" << QJsonArray{booking("e2", "ra", "2024-05-01", "2024-05-04", "Annulé")}
            << form("ra", "2024-05-02", "2024-05-03") << ""
            << "Occupé"
            << "Disponible";
    }
    void occupancyAfterSave() {
        QFETCH(QString, statusA);
        QFETCH(QJsonArray, otherBookings);
        QFETCH(BookingForm, input);
        QFETCH(QString, editingId);
        QFETCH(QString, expectedA);
        QFETCH(QString, expectedB);
        const QJsonArray rooms = {room("ra", "101", statusA), room("rb", "102")};
        SequentialIdSource ids;
        const Decision decision =
            saveBooking(RecordSet{{CollectionId::Rooms, rooms}, {CollectionId::Bookings, otherBookings}},
                        input, editingId, testClock, ids);
        // On failure this prints the refusal message, which tells more than a later mismatch of
        // room statuses would.
        QVERIFY2(decision.isAccepted(), qPrintable(decision.message));
        const QJsonArray after = applied(rooms, decision.change, CollectionId::Rooms);
        QCOMPARE(statusOf(after, "ra"), expectedA);
        QCOMPARE(statusOf(after, "rb"), expectedB);
    }

    // The deleted booking is b1, which the test adds itself and which covers today. The others
    // column holds what remains in the room once it is gone.
    void occupancyAfterDelete_data() {
        QTest::addColumn<QString>("roomStatus");
        QTest::addColumn<QJsonArray>("others");
        QTest::addColumn<QString>("expected");

        QTest::newRow("only booking of an occupied room") << "Occupé" << QJsonArray{} << "Disponible";
        QTest::newRow("cleaning stays cleaning") << "Ménage" << QJsonArray{} << "Ménage";
        // b2 is in progress until 2024-05-05, so the room stays occupied without b1.
        QTest::newRow("another stay holds it today")
            << "Occupé" << QJsonArray{booking("b2", "ra", "2024-05-01", "2024-05-05", "En cours")}
            << "Occupé";
        QTest::newRow("a cancelled stay does not hold it")
            << "Occupé" << QJsonArray{booking("b2", "ra", "2024-05-01", "2024-05-05", "Annulé")}
            << "Disponible";
        // b2 covers today, yet deleting b1 does not turn a free room occupied. The daily update
        // tested in roomsFollowTheDay does that.
        QTest::newRow("a free room is left alone")
            << "Disponible" << QJsonArray{booking("b2", "ra", "2024-05-01", "2024-05-05")} << "Disponible";
    }
    void occupancyAfterDelete() {
        QFETCH(QString, roomStatus);
        QFETCH(QJsonArray, others);
        QFETCH(QString, expected);
        const QJsonArray rooms = {room("ra", "101", roomStatus)};
        QJsonArray bookings = others;
        bookings.prepend(booking("b1", "ra", "2024-05-01", "2024-05-03"));
        // Deletion takes the day as text and not the clock, since it needs neither a creation
        // moment nor a new id.
        const Decision decision =
            deleteBooking(RecordSet{{CollectionId::Rooms, rooms}, {CollectionId::Bookings, bookings}}, "b1",
                          todayText(testClock));
        QVERIFY(decision.isAccepted());
        QCOMPARE(column(applied(bookings, decision.change, CollectionId::Bookings), "id").contains("b1"),
                 false);
        QCOMPARE(statusOf(applied(rooms, decision.change, CollectionId::Rooms), "ra"), expected);
    }

    // At start and when the day changes, every room follows the bookings of the day; rooms being
    // cleaned or repaired are left alone.
    void roomsFollowTheDay_data() {
        QTest::addColumn<QString>("roomStatus");
        QTest::addColumn<QJsonArray>("bookings");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("expected");

        // Holds the room on 2024-05-01 and 2024-05-02. The first four rows keep this stay and move
        // the day across its edges.
        const QJsonObject stay = booking("b1", "ra", "2024-05-01", "2024-05-03");
        QTest::newRow("a stay covers today") << "Disponible" << QJsonArray{stay} << "2024-05-02"
                                             << "Occupé";
        QTest::newRow("its first night") << "Disponible" << QJsonArray{stay} << "2024-05-01"
                                         << "Occupé";
        // The booking is still Confirmé, but its last night was the 2nd, so the room is free again
        // on the departure day itself.
        QTest::newRow("the day it ends") << "Occupé" << QJsonArray{stay} << "2024-05-03"
                                         << "Disponible";
        QTest::newRow("before it starts") << "Occupé" << QJsonArray{stay} << "2024-04-30"
                                          << "Disponible";
        QTest::newRow("a paid stay still holds it")
            << "Disponible" << QJsonArray{booking("b1", "ra", "2024-05-01", "2024-05-03", "Payé")}
            << "2024-05-02"
            << "Occupé";
        QTest::newRow("a cancelled stay does not")
            << "Occupé" << QJsonArray{booking("b1", "ra", "2024-05-01", "2024-05-03", "Annulé")}
            << "2024-05-02"
            << "Disponible";
        // The stay belongs to room rc, so it must not keep ra occupied.
        QTest::newRow("another room's stay")
            << "Occupé" << QJsonArray{booking("b1", "rc", "2024-05-01", "2024-05-03")} << "2024-05-02"
            << "Disponible";
        QTest::newRow("cleaning left alone") << "Ménage" << QJsonArray{stay} << "2024-05-02"
                                             << "Ménage";
        QTest::newRow("maintenance left alone") << "Maintenance" << QJsonArray{} << "2024-05-02"
                                                << "Maintenance";
    }
    void roomsFollowTheDay() {
        QFETCH(QString, roomStatus);
        QFETCH(QJsonArray, bookings);
        QFETCH(QString, today);
        QFETCH(QString, expected);
        // Room rb is free and stays so: only rooms whose status changes are written.
        const QJsonArray rooms = {room("ra", "101", roomStatus), room("rb", "102")};
        const RecordSet records{{CollectionId::Rooms, rooms}, {CollectionId::Bookings, bookings}};
        const Decision decision = followTodaysBookings(records, today);
        QCOMPARE(statusOf(applied(rooms, decision.change, CollectionId::Rooms), "ra"), expected);
        // When ra already has the right status nothing is left to write, and the decision is
        // ignored instead of accepted with an empty change.
        if (expected == roomStatus) {
            QCOMPARE(outcomeName(decision), "ignored");
        } else {
            // One operation in the rooms collection alone: rb is not rewritten and the bookings
            // are only read.
            QCOMPARE(decision.change.operations().size(), 1);
            QCOMPARE(touched(decision.change), QList<CollectionId>{CollectionId::Rooms});
        }
    }

    void deletionQuestion_data() {
        QTest::addColumn<QString>("guestId");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("question");

        QTest::newRow("known guest")
            << "g1"
            << "Confirmé"
            << "Supprimer la réservation de RAKOTO Jean du 2024-05-01 au 2024-05-03 ?";
        // No guest has the id "zz", as when the guest was deleted after booking; the question then
        // says "ce client" instead of a name.
        QTest::newRow("guest gone") << "zz"
                                    << "Confirmé"
                                    << "Supprimer la réservation de ce client du 2024-05-01 au 2024-05-03 ?";
        // For a paid booking the question warns that accounting entries and invoices already
        // created will remain.
        QTest::newRow("paid adds the ledger note") << "g1"
                                                   << "Payé"
                                                   << "Supprimer la réservation de RAKOTO Jean du 2024-05-01 "
                                                      "au 2024-05-03 ? Les écritures comptables et "
                                                      "factures déjà créées ne seront pas supprimées.";
    }
    void deletionQuestion() {
        QFETCH(QString, status);
        QFETCH(QString, guestId);
        QFETCH(QString, question);
        const QJsonArray guests = {QJsonObject{{"id", "g1"}, {"name", "RAKOTO Jean"}}};
        Booking stay = Booking::fromJson(booking("b1", "ra", "2024-05-01", "2024-05-03", status));
        // The record builder always uses guest g1, so the guest of the row is set after the
        // conversion.
        stay.guestId = guestId;
        QCOMPARE(bookingDeletionQuestion(RecordSet{{CollectionId::Guests, guests}}, stay), question);
    }

    // Checks the texts and flags of the room list in the booking form. The order of the rooms is
    // kept, so choices are read by index.
    void roomChoicesForTheForm() {
        const QJsonArray rooms = {room("r1", "101"), room("r2", "102", "Maintenance"),
                                  room("r3", "103", "Ménage")};
        const RoomCalendar calendar({booking("b1", "r1", "2024-05-01", "2024-05-03")});
        // Puts the label and the selectable flag into one string, so that a single list comparison
        // checks both and shows both when it fails.
        auto labels = [](const QList<RoomChoice> &choices) {
            QStringList texts;
            for (const RoomChoice &choice : choices)
                texts << choice.label + (choice.selectable ? "" : " [off]");
            return texts;
        };
        // Room 101 is taken on the night of the 2nd and 102 is in maintenance. Room 103 is offered
        // although it is in cleaning, since cleaning passes and does not prevent a booking.
        QCOMPARE(labels(roomChoices(rooms, calendar, "2024-05-02", "2024-05-04", {}, {})),
                 (QStringList{"✕ Chambre 101 (Simple) — Déjà réservée sur ces dates [off]",
                              "✕ Chambre 102 (Simple) — Maintenance [off]",
                              "✓ Chambre 103 (Simple) — Disponible sur ces dates"}));
        // Incomplete dates: everything outside maintenance is free.
        QCOMPARE(labels(roomChoices(rooms, calendar, "2024-05-02", {}, {}, {})).first(),
                 "✓ Chambre 101 (Simple) — Disponible sur ces dates");
        // The edited booking's own room in maintenance stays selectable.
        const QList<RoomChoice> editing =
            roomChoices(rooms, calendar, "2024-05-02", "2024-05-04", "b9", "r2");
        QCOMPARE(editing.at(1).label, "✓ Chambre 102 (Simple) — Maintenance");
        // Selectable and available are separate flags: the room can stay chosen while it is still
        // marked as not available.
        QVERIFY(editing.at(1).selectable && !editing.at(1).available);
        QCOMPARE(availableRoomsText(0), "0 chambre(s) disponible(s) pour la période choisie.");
    }

    void paymentModes() {
        // The argument has a typographic apostrophe, the standard text a straight one. Both
        // spellings must be recognised and lead to the straight form.
        QVERIFY(isStandardPaymentMode("A l’arrivée"));
        QCOMPARE(standardPaymentModeFor("A l’arrivée"), "A l'arrivée");
        QVERIFY(!isStandardPaymentMode("Virement"));
    }
};

// Runs the test slots under a QCoreApplication, so no display is needed. The Q_OBJECT class is
// defined in a source file, so the moc output is included after it.
QTEST_GUILESS_MAIN(TestBookings)
#include "tst_bookings.moc"
