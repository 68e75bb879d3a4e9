/*
 * Checks the rules for saving, deleting, reading and changing the status of rooms, on small
 * collections held in memory. A rule function gets a RecordSet and returns a Decision, which
 * outcomeName turns into a text such as "accepted", "ignored" or "refused: ..." for comparison.
 * The change is not carried out by the rule itself: a test replays decision.change over the stored
 * array with applied and compares what comes out. The tests share the two constant rooms below,
 * and some address them by index, so their order matters.
 */
#include "domain/IdSource.h"
#include "domain/frontdesk/Booking.h"
#include "domain/frontdesk/Room.h"
#include "support/DomainChecks.h"

#include <QTest>

// Lets Qt Test keep a RoomForm in a data table cell. It has to stand at global scope and before
// the first addColumn<RoomForm> or QFETCH that uses the type.
Q_DECLARE_METATYPE(orvalia::domain::RoomForm)

using namespace orvalia::domain;
using namespace orvalia::test;

namespace {

QJsonObject roomRecord(const QString &id, const QString &number) {
    return {{"id", id}, {"number", number}, {"type", "Simple"}, {"price", 90000}, {"status", "Disponible"}};
}

// r1 is at index 0 and r2 at index 1; tests replace and read records by these positions. The
// letter in "A1" is what makes a check on upper and lower case possible.
const QJsonArray rooms = {roomRecord("r1", "101"), roomRecord("r2", "A1")};

QJsonObject booking(const QString &roomId, const QString &status, const QString &start = "2020-01-01",
                    const QString &end = "2020-01-03") {
    // The id comes from the status, so two bookings in one row stay distinct as long as their
    // statuses differ. The outer QString settles the type of the sum, which would be a builder
    // object where QStringBuilder is switched on.
    return {{"id", QString(QString("b-") + status)},
            {"roomId", roomId},
            {"status", status},
            {"startDate", start},
            {"endDate", end}};
}

// The defaults make a form that can be saved, so a row changes just the field it is about and the
// outcome can be put down to that field.
RoomForm form(const QString &number, const QString &price = "90000", const QString &type = "Simple") {
    RoomForm form;
    form.number = number;
    form.price = price;
    form.type = type;
    return form;
}

} // namespace

class TestRooms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty editingId means a new room. numbersAfter lists the room numbers in stored order
    // once the change is applied, so refused and ignored rows expect the starting list 101, A1.
    void saveRoomChecks_data() {
        QTest::addColumn<RoomForm>("input");
        QTest::addColumn<QString>("editingId");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("numbersAfter");

        const QString duplicate = "refused: " + roomMessages::duplicateNumber;
        QTest::newRow("new room appended") << form(" 103 ") << ""
                                           << "accepted" << QStringList{"101", "A1", "103"};
        QTest::newRow("same number") << form("101") << "" << duplicate << QStringList{"101", "A1"};
        QTest::newRow("same number with blanks")
            << form("  101 ") << "" << duplicate << QStringList{"101", "A1"};
        // Numbers are compared without regard to case: "a1" clashes with the stored "A1".
        QTest::newRow("same number other case") << form("a1") << "" << duplicate << QStringList{"101", "A1"};
        // The room being edited is left out of the duplicate check, otherwise no room could be
        // saved again under its own number.
        QTest::newRow("edited room keeps its number") << form("101") << "r1"
                                                      << "accepted" << QStringList{"101", "A1"};
        QTest::newRow("edit onto another room's number")
            << form("A1") << "r1" << duplicate << QStringList{"101", "A1"};
        // An edit keeps the position in the list: 105 takes the first place, where 101 was.
        QTest::newRow("edit renames in place") << form("105") << "r1"
                                               << "accepted" << QStringList{"105", "A1"};
        // A price that is zero, empty or unreadable gives "ignored", which carries no message,
        // unlike the refusal for a duplicate number.
        QTest::newRow("price 0 ignored") << form("103", "0") << ""
                                         << "ignored" << QStringList{"101", "A1"};
        QTest::newRow("price empty ignored") << form("103", "") << ""
                                             << "ignored" << QStringList{"101", "A1"};
        QTest::newRow("price not a number ignored") << form("103", "abc") << ""
                                                    << "ignored" << QStringList{"101", "A1"};
        QTest::newRow("price 0.5 accepted") << form("103", "0.5") << ""
                                            << "accepted" << QStringList{"101", "A1", "103"};
        // A comma works as the decimal sign, so "0,5" is read as 0.5 and passes the check for a
        // price above zero.
        QTest::newRow("price with comma accepted") << form("103", "0,5") << ""
                                                   << "accepted" << QStringList{"101", "A1", "103"};
        QTest::newRow("number empty ignored") << form("") << ""
                                              << "ignored" << QStringList{"101", "A1"};
        QTest::newRow("number of blanks ignored") << form("   ") << ""
                                                  << "ignored" << QStringList{"101", "A1"};
        QTest::newRow("other type left empty ignored") << form("103", "90000", "") << ""
                                                       << "ignored" << QStringList{"101", "A1"};
        // The id "gone" matches no stored room. The form is then appended as a room instead of
        // being dropped.
        QTest::newRow("edited room deleted meanwhile is added")
            << form("103") << "gone"
            << "accepted" << QStringList{"101", "A1", "103"};
    }
    void saveRoomChecks() {
        QFETCH(RoomForm, input);
        QFETCH(QString, editingId);
        QFETCH(QString, outcome);
        QFETCH(QStringList, numbersAfter);
        SequentialIdSource ids;
        const Decision decision = saveRoom(RecordSet{{CollectionId::Rooms, rooms}}, input, editingId, ids);
        QCOMPARE(outcomeName(decision), outcome);
        // The change is applied whatever the outcome, so this also proves that a refused or
        // ignored decision carries no change to the rooms.
        QCOMPARE(column(applied(rooms, decision.change, CollectionId::Rooms), "number"), numbersAfter);
    }

    // Saving builds the record anew from the form: a field the form does not know disappears, and
    // missing or too low values are filled in. Compare statusChangeKeepsTheRestOfTheRecord, where
    // unknown fields survive.
    void savedRoomIsRebuiltFromTheForm() {
        QJsonArray stored = rooms;
        QJsonObject old = roomRecord("r1", "101");
        old.insert("legacyField", "kept nowhere");
        stored.replace(0, old);

        RoomForm input = form("101", "125000,50", "Bungalow");
        input.beds = 0;
        input.capacity = 3;
        input.status.clear();
        // The amenities are addressed by position: index 1 must come out as hasWifi and leave
        // hasTv false, so reordering them changes what is saved.
        input.amenities[1] = true;
        SequentialIdSource ids;
        const Decision decision = saveRoom(RecordSet{{CollectionId::Rooms, stored}}, input, "r1", ids);
        QVERIFY(decision.isAccepted());
        const QJsonObject saved = applied(stored, decision.change, CollectionId::Rooms).at(0).toObject();
        // The exact number of fields in a saved room. Adding or removing a saved field means
        // changing this count as well.
        QCOMPARE(saved.size(), 19);
        QVERIFY(!saved.contains("legacyField"));
        QCOMPARE(saved.value("id").toString(), "r1");
        QCOMPARE(saved.value("type").toString(), "Bungalow");
        QCOMPARE(saved.value("price").toDouble(), 125000.5);
        QCOMPARE(saved.value("status").toString(), "Disponible");
        // The form asked for 0 beds; the saved value is raised to 1.
        QCOMPARE(saved.value("beds").toInt(), 1);
        QCOMPARE(saved.value("capacity").toInt(), 3);
        QCOMPARE(saved.value("hasWifi").toBool(), true);
        QCOMPARE(saved.value("hasTv").toBool(), false);
        QCOMPARE(saved.value("floor").toString(), "");

        // A price typed with more than two decimals is kept to the cent, as it is shown and added up;
        // counts far above a spin box's usual range are kept.
        RoomForm precise = form("101", "33.335");
        precise.beds = 150;
        precise.capacity = 240;
        const QJsonObject rounded =
            applied(stored, saveRoom(RecordSet{{CollectionId::Rooms, stored}}, precise, "r1", ids).change,
                    CollectionId::Rooms)
                .at(0)
                .toObject();
        // 33.335 is rounded to two decimals on saving and gives 33.34.
        QCOMPARE(rounded.value("price").toDouble(), 33.34);
        QCOMPARE(rounded.value("beds").toInt(), 150);
        QCOMPARE(rounded.value("capacity").toInt(), 240);

        // The same id source went through the two edits above, which keep the id r1 and use up no
        // short id, so the added room still gets number 0001.
        const Decision added = saveRoom(RecordSet{{CollectionId::Rooms, stored}}, form("104"), {}, ids);
        QCOMPARE(applied(stored, added.change, CollectionId::Rooms).last().toObject().value("id").toString(),
                 "short0001");
    }

    void deleteRoomChecks_data() {
        QTest::addColumn<QJsonArray>("bookings");
        QTest::addColumn<QString>("outcome");

        const QString refused = "refused: " + roomMessages::activeBooking;
        QTest::newRow("no booking") << QJsonArray{} << "accepted";
        // The status decides, not the dates: a paid booking that ended in 2019 still prevents the
        // deletion.
        QTest::newRow("paid long ago still blocks")
            << QJsonArray{booking("r1", "Payé", "2019-01-01", "2019-01-02")} << refused;
        QTest::newRow("confirmed blocks") << QJsonArray{booking("r1", "Confirmé")} << refused;
        QTest::newRow("in progress blocks") << QJsonArray{booking("r1", "En cours")} << refused;
        // Both bookings are on r1, so the row passes only if neither of the two statuses blocks.
        QTest::newRow("cancelled and finished do not")
            << QJsonArray{booking("r1", "Annulé"), booking("r1", "Terminé")} << "accepted";
        QTest::newRow("another room's booking does not")
            << QJsonArray{booking("r2", "Confirmé")} << "accepted";
    }
    void deleteRoomChecks() {
        QFETCH(QJsonArray, bookings);
        QFETCH(QString, outcome);
        // The set holds bookings and no rooms, which shows that the decision depends on the
        // bookings alone.
        const Decision decision = deleteRoom(RecordSet{{CollectionId::Bookings, bookings}}, "r1");
        QCOMPARE(outcomeName(decision), outcome);
        if (decision.isAccepted())
            QCOMPARE(column(applied(rooms, decision.change, CollectionId::Rooms), "id"), QStringList{"r2"});
    }

    void roomsReadFromIncompleteRecords_data() {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("beds");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QString>("summary");

        QTest::newRow("only id and number")
            << QJsonObject{{"id", "x"}, {"number", "9"}} << "Disponible" << 1 << 1 << "";
        // Numbers stored as text are converted: "4" gives 4, while "0" beds is raised to the
        // minimum of 1.
        QTest::newRow("numbers as texts, zero beds")
            << QJsonObject{{"beds", "0"}, {"capacity", "4"}, {"status", "Ménage"}} << "Ménage" << 1 << 4
            << "";
        // A true, the number 1 and the text "true" all count as set. The summary has its own fixed
        // order, whatever order the record lists the flags in.
        QTest::newRow("flags in summary order")
            << QJsonObject{{"hasTv", true},
                           {"hasWifi", true},
                           {"hasParking", true},
                           {"hasBalcony", true},
                           {"hasHotWater", true},
                           {"hasPoolAccess", 1},
                           {"hasAirConditioning", "true"},
                           {"hasPrivateBathroom", true}}
            << "Disponible" << 1 << 1
            << "Wi-Fi • TV • Piscine • Climatisation • SDB privée • Eau chaude • Balcon • Parking";
        QTest::newRow("false and odd flags")
            << QJsonObject{{"hasTv", false}, {"hasWifi", QJsonValue::Null}} << "Disponible" << 1 << 1 << "";
    }
    void roomsReadFromIncompleteRecords() {
        QFETCH(QJsonObject, record);
        QFETCH(QString, status);
        QFETCH(int, beds);
        QFETCH(int, capacity);
        QFETCH(QString, summary);
        const Room room = Room::fromJson(record);
        QCOMPARE(room.status, status);
        QCOMPARE(room.beds, beds);
        QCOMPARE(room.capacity, capacity);
        QCOMPARE(room.amenitySummary(), summary);
    }

    void statusChangeKeepsTheRestOfTheRecord() {
        QJsonArray stored = rooms;
        QJsonObject old = roomRecord("r2", "A1");
        old.insert("legacyField", 7);
        stored.replace(1, old);
        const Decision decision =
            setRoomStatus(RecordSet{{CollectionId::Rooms, stored}}, "r2", "Maintenance");
        QVERIFY(decision.isAccepted());
        const QJsonObject after = applied(stored, decision.change, CollectionId::Rooms).at(1).toObject();
        QCOMPARE(after.value("status").toString(), "Maintenance");
        QCOMPARE(after.value("legacyField").toInt(), 7);
        // An unknown room id gives an ignored decision, not a refusal with a message.
        QVERIFY(setRoomStatus(RecordSet{{CollectionId::Rooms, stored}}, "gone", "Ménage").isIgnored());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include that follows is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRooms)
#include "tst_rooms.moc"
