/*
 * Exercises the rules for saving, listing and deleting restaurant dishes and tables, without a
 * window or a database. A test fills a form, hands it with a RecordSet to a save function, and
 * gets back a decision whose change has to be applied before the records show it. The tests then
 * read the stored JSON back, or compare the decision itself as text: "accepted", "ignored" or
 * "refused: " and the message. Records are built inside the test that uses them, so the tests can
 * run in any order.
 */
#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "domain/Seeds.h"
#include "domain/restaurant/Menu.h"
#include "support/DomainChecks.h"

#include <QTest>

using namespace orvalia::domain;
using namespace orvalia::test;

namespace {

// The seeded dishes take their date from this clock, so the tests below that ask for "2026-03-02"
// depend on it. Moving it means moving those dates as well.
const FixedClock firstStart(QDateTime(QDate(2026, 3, 2), QTime(8, 15), Qt::UTC));

QJsonObject table(const QString &id, const QString &name) {
    return {{"id", id}, {"name", name}, {"capacity", 4}, {"active", true}, {"notes", ""}};
}

// The table number stays "T1" whatever table is passed, so only tableId ties the order to a table.
QJsonObject order(const QString &tableId, const QString &status) {
    return {{"id", QString("o-" + status)}, {"tableId", tableId}, {"tableNumber", "T1"}, {"status", status}};
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. Renaming one of the pair means renaming the other.
class TestMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "ignored" stands for a form that is not saved and gives the user no message, unlike the
    // "refused: ..." outcomes of the table tests.
    void menuFormNeedsNameDatePrice_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("outcome");

        QTest::newRow("complete") << " Soupe "
                                  << "2026-03-02"
                                  << "4500"
                                  << "accepted";
        // A space between thousands and a decimal comma are both accepted in a typed price. The
        // next test checks the value that comes out: "4 500,5" is stored as 4500.5.
        QTest::newRow("price typed with a comma") << "Soupe"
                                                  << "2026-03-02"
                                                  << "4 500,50"
                                                  << "accepted";
        // Zero is a real price. Together with the "price never entered" row it keeps an empty
        // field from being read as 0, which would save an unpriced dish as a free one.
        QTest::newRow("free dish") << "Eau du robinet"
                                   << "2026-03-02"
                                   << "0"
                                   << "accepted";
        QTest::newRow("blank name") << "  "
                                    << "2026-03-02"
                                    << "4500"
                                    << "ignored";
        QTest::newRow("no date") << "Soupe"
                                 << ""
                                 << "4500"
                                 << "ignored";
        QTest::newRow("price never entered") << "Soupe"
                                             << "2026-03-02"
                                             << ""
                                             << "ignored";
        QTest::newRow("negative price") << "Soupe"
                                        << "2026-03-02"
                                        << "-1"
                                        << "ignored";
        QTest::newRow("price not a number") << "Soupe"
                                            << "2026-03-02"
                                            << "abc"
                                            << "ignored";
    }
    void menuFormNeedsNameDatePrice() {
        QFETCH(QString, name);
        QFETCH(QString, date);
        QFETCH(QString, price);
        MenuItemForm form;
        form.name = name;
        form.date = date;
        form.price = price;
        SequentialIdSource ids;
        // The empty third argument is the id of the dish being edited, so these rows all go
        // through the creation of a new dish.
        QTEST(outcomeName(saveMenuItem(RecordSet(), form, {}, ids)), "outcome");
    }

    void savedMenuItemIsTrimmedAndAppended() {
        // The seed holds five dishes, with "m1" first. The sizes and positions checked below count
        // from there.
        RecordSet records{{CollectionId::Menu, collectionDefault(CollectionId::Menu, firstStart).toArray()}};
        MenuItemForm form;
        form.name = "  Soupe  ";
        form.date = "2026-03-03";
        form.price = "4 500,5";
        form.available = false;
        SequentialIdSource ids;
        // The save only describes a change; the records stay as they were until apply succeeds.
        QVERIFY(records.apply(saveMenuItem(records, form, {}, ids).change));
        const QJsonArray menu = records.list(CollectionId::Menu).toArray();
        QCOMPARE(menu.size(), 6);
        // Comparing the whole object also catches an extra or missing key. The form was given
        // neither category nor details, so "Plat" and the empty details are what a new dish gets
        // by default, and "id-1" is the first id of a fresh SequentialIdSource.
        QCOMPARE(menu.last().toObject(), (QJsonObject{{"id", "id-1"},
                                                      {"name", "Soupe"},
                                                      {"category", "Plat"},
                                                      {"price", 4500.5},
                                                      {"available", false},
                                                      {"date", "2026-03-03"},
                                                      {"details", ""}}));

        // An edit replaces the item in place.
        MenuItemForm edit = MenuItemForm::fromItem(MenuItem::fromJson(menu.first().toObject()), "2026-03-02");
        edit.price = "26000";
        // Passing "m1" as the edited id makes this a replacement. The dish has to stay first and
        // the list has to keep its six entries.
        QVERIFY(records.apply(saveMenuItem(records, edit, "m1", ids).change));
        QCOMPARE(records.list(CollectionId::Menu).first().toObject().value("price").toDouble(), 26000.0);
        QCOMPARE(records.list(CollectionId::Menu).size(), 6);
    }

    // A dish without a date comes last, and dishes of the same date keep their stored order: "a"
    // stays ahead of "d", both of 1 March.
    void menuIsListedNewestDateFirst() {
        const RecordSet records{
            {CollectionId::Menu,
             QJsonArray{QJsonObject{{"id", "a"}, {"date", "2026-03-01"}}, QJsonObject{{"id", "b"}},
                        QJsonObject{{"id", "c"}, {"date", "2026-03-05"}},
                        QJsonObject{{"id", "d"}, {"date", "2026-03-01"}}}}};
        QStringList ids;
        for (const MenuItem &item : menuByDate(records))
            ids << item.id;
        QCOMPARE(ids, (QStringList{"c", "a", "d", "b"}));
    }

    void orderableOnlyOnItsDayAndWhenAvailable() {
        RecordSet records{{CollectionId::Menu, collectionDefault(CollectionId::Menu, firstStart).toArray()}};
        QCOMPARE(orderableMenu(records, "2026-03-02").size(), 5);
        // The seeded dishes are available but dated the day before, so none can be ordered on 3
        // March.
        QCOMPARE(orderableMenu(records, "2026-03-03").size(), 0);

        QJsonArray menu = records.list(CollectionId::Menu).toArray();
        QJsonObject undated = menu.at(0).toObject();
        undated.remove("date");
        // toObject gives a copy, so the edited dish has to be put back into the array, and the
        // array back into the records, before the change counts.
        menu.replace(0, undated);
        QJsonObject unavailable = menu.at(1).toObject();
        unavailable.insert("available", false);
        menu.replace(1, unavailable);
        records.set(CollectionId::Menu, menu);
        // Five dishes less the unavailable one leave four; the undated dish still counts.
        QCOMPARE(orderableMenu(records, "2026-03-02").size(), 4);
        const QList<MenuItem> tomorrow = orderableMenu(records, "2026-03-03");
        // A dish without a date can be ordered on any day, so it alone remains on 3 March.
        QCOMPARE(tomorrow.size(), 1);
        QCOMPARE(tomorrow.first().id, QString("m1"));
    }

    // An empty editingId creates a table, while "t1" or "t2" edits that one. Names are compared
    // without regard to case or surrounding blanks.
    void tableNamesAreUnique_data() {
        QTest::addColumn<QString>("editingId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("outcome");

        QTest::newRow("new name") << ""
                                  << "Terrasse A"
                                  << "accepted";
        QTest::newRow("same name, other case") << ""
                                               << "table 01"
                                               << "refused: Cette table existe déjà.";
        QTest::newRow("same name with blanks") << ""
                                               << "  Table 01 "
                                               << "refused: Cette table existe déjà.";
        QTest::newRow("renamed to another's name") << "t2"
                                                   << "TABLE 01"
                                                   << "refused: Cette table existe déjà.";
        // The edited table is left out of the comparison; otherwise it would collide with itself
        // and could not be saved under its own name.
        QTest::newRow("own name in other case") << "t1"
                                                << "TABLE 01"
                                                << "accepted";
        QTest::newRow("blank name") << ""
                                    << "   "
                                    << "ignored";
    }
    void tableNamesAreUnique() {
        QFETCH(QString, editingId);
        QFETCH(QString, name);
        const RecordSet records{
            {CollectionId::Tables, QJsonArray{table("t1", "Table 01"), table("t2", "VIP 2")}}};
        TableForm form;
        form.name = name;
        SequentialIdSource ids;
        QTEST(outcomeName(saveTable(records, form, editingId, ids)), "outcome");
    }

    void tableCapacityIsAbsentUnlessPositive_data() {
        QTest::addColumn<QString>("capacity");
        QTest::addColumn<QJsonValue>("stored");

        QTest::newRow("proposed") << "4" << QJsonValue(4);
        // Undefined is what QJsonObject returns for a key that does not exist, so these rows
        // demand that the key be left out, not stored as null or 0.
        QTest::newRow("empty") << "" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("zero") << "0" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("not a number") << "beaucoup" << QJsonValue(QJsonValue::Undefined);
    }
    void tableCapacityIsAbsentUnlessPositive() {
        QFETCH(QString, capacity);
        QFETCH(QJsonValue, stored);
        TableForm form;
        form.name = " Terrasse A ";
        form.capacity = capacity;
        SequentialIdSource ids;
        const QJsonArray tables =
            applied({}, saveTable(RecordSet(), form, {}, ids).change, CollectionId::Tables);
        const QJsonObject record = tables.first().toObject();
        QCOMPARE(record.value("name").toString(), QString("Terrasse A"));
        QCOMPARE(record.value("capacity"), stored);
        // Reading the record back has to agree: a missing key gives an empty optional, not a
        // capacity of 0.
        QCOMPARE(RestaurantTable::fromJson(record).capacity.has_value(), !stored.isUndefined());
    }

    // Only the notes are changed in the form, so the inactive state has to survive the trip from
    // record to form and back.
    void editKeepsAnInactiveTableInactive() {
        QJsonObject inactive = table("t1", "Table 01");
        inactive.insert("active", false);
        const RecordSet records{{CollectionId::Tables, QJsonArray{inactive}}};
        TableForm form = TableForm::fromTable(RestaurantTable::fromJson(inactive));
        form.notes = "Près de la fenêtre";
        SequentialIdSource ids;
        const QJsonArray tables = applied(records.list(CollectionId::Tables),
                                          saveTable(records, form, "t1", ids).change, CollectionId::Tables);
        QCOMPARE(tables.first().toObject().value("active").toBool(), false);
        QCOMPARE(tables.first().toObject().value("notes").toString(), QString("Près de la fenêtre"));
        // The records are const and still hold the table as first written, so this checks that an
        // inactive table is left out of the active ones.
        QVERIFY(activeTables(records).isEmpty());
    }

    // The second table has a pending order in all three rows. The accepted rows therefore also
    // show that another table's order does not block the deletion.
    void tableWithPendingOrderCannotBeDeleted_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("outcome");

        QTest::newRow("pending") << "En attente" << QString("refused: " + tableMessages::pendingOrder);
        QTest::newRow("paid") << "Payé"
                              << "accepted";
        QTest::newRow("added to the bill") << "Ajouté facture"
                                           << "accepted";
    }
    void tableWithPendingOrderCannotBeDeleted() {
        QFETCH(QString, status);
        const RecordSet records{
            {CollectionId::Tables, QJsonArray{table("t1", "Table 01")}},
            {CollectionId::Orders, QJsonArray{order("t1", status), order("t2", "En attente")}}};
        QTEST(outcomeName(deleteTable(records, "t1")), "outcome");
    }

    void deleteQuestionsNameTheRecord() {
        QCOMPARE(deleteTableQuestion(RestaurantTable::fromJson(table("t1", "VIP 2"))),
                 QString("Supprimer la table \"VIP 2\" ?"));
        // A name is enough here: the question uses nothing else of the dish.
        MenuItem item;
        item.name = "Sambos (6 pcs)";
        QCOMPARE(deleteMenuItemQuestion(item), QString("Supprimer le menu \"Sambos (6 pcs)\" ?"));
    }
};

// Starts a QCoreApplication only, so the tests run without a display. The moc include below is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestMenu)
#include "tst_menu.moc"
