#include "domain/Clock.h"
#include "store/Collections.h"
#include "store/RecordStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sqlite3.h>

using namespace orvalia;

namespace {

const FixedClock firstStart(QDateTime(QDate(2026, 12, 14), QTime(9, 5), Qt::UTC));

QJsonValue parsed(const std::optional<QString> &text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.value_or(QString()).toUtf8());
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QJsonObject record(const QString &id, const QString &name) {
    return {{"id", id}, {"name", name}};
}

} // namespace

class TestRecordStore : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    std::unique_ptr<RecordStore> openStore(const QString &name, RecordStore::Options options = {}) {
        QString error;
        auto store = RecordStore::open(path(name), &error, options);
        if (!store)
            qWarning("%s", qPrintable(error));
        return store;
    }

private Q_SLOTS:
    void storeKeepsTextsAcrossReopening() {
        {
            auto store = openStore(QStringLiteral("basic.sqlite3"));
            QVERIFY(store);
            QVERIFY(store->write(QStringLiteral("b"), QStringLiteral("deux")));
            QVERIFY(store->write(QStringLiteral("a"), QStringLiteral("un € ’")));
            QVERIFY(store->write(QStringLiteral("b"), QStringLiteral("deux bis")));
            QVERIFY(store->write(QStringLiteral("empty"), QString()));
            QVERIFY(store->remove(QStringLiteral("missing")));
        }
        auto store = openStore(QStringLiteral("basic.sqlite3"));
        QVERIFY(store);
        QCOMPARE(store->read(QStringLiteral("a")), QStringLiteral("un € ’"));
        QCOMPARE(store->read(QStringLiteral("b")), QStringLiteral("deux bis"));
        QCOMPARE(store->read(QStringLiteral("empty")), QString());
        QCOMPARE(store->read(QStringLiteral("none")), std::nullopt);
        // Keys come in the order in which they were first written; rewriting keeps the place.
        QCOMPARE(store->keys(), (QStringList{"b", "a", "empty"}));
        QVERIFY(store->remove(QStringLiteral("b")));
        QCOMPARE(store->keys(), (QStringList{"a", "empty"}));
        QVERIFY(store->clear());
        QVERIFY(store->keys().isEmpty());
    }

    void writeAllIsAllOrNothing() {
        auto store = openStore(QStringLiteral("atomic.sqlite3"), {.maxPageCount = 40});
        QVERIFY(store);
        QVERIFY(store->write(QStringLiteral("a"), QStringLiteral("old")));
        const QString huge(400'000, QLatin1Char('x'));
        QString error;
        QVERIFY(!store->writeAll(
            {{QStringLiteral("a"), QStringLiteral("new")}, {QStringLiteral("big"), huge}}, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(store->read(QStringLiteral("a")), QStringLiteral("old"));
        QCOMPARE(store->read(QStringLiteral("big")), std::nullopt);
    }

    void refusesFilesThatAreNotOurs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("foreignDatabase");
        QTest::newRow("text file") << "notes.txt" << false;
        QTest::newRow("database of another program") << "other.sqlite3" << true;
    }
    void refusesFilesThatAreNotOurs() {
        QFETCH(QString, name);
        QFETCH(bool, foreignDatabase);
        if (foreignDatabase) {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path(name)).constData(), &db), SQLITE_OK);
            QCOMPARE(
                sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr),
                SQLITE_OK);
            sqlite3_close(db);
        } else {
            QFile file(path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'z'));
        }
        const QByteArray before = [&] {
            QFile file(path(name));
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        QString error;
        QVERIFY(!RecordStore::open(path(name), &error));
        QVERIFY(!error.isEmpty());
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void refusesAFolderThatCannotBeCreated() {
        QFile blocker(path(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString error;
        QVERIFY(!RecordStore::open(path(QStringLiteral("blocker/data/records.sqlite3")), &error));
        QVERIFY(error.contains(QStringLiteral("folder")));
    }

    void firstStartStoresEveryCollectionWithItsSeeds() {
        auto store = openStore(QStringLiteral("first.sqlite3"));
        Collections collections(*store, firstStart);
        collections.openAll();

        QStringList expectedKeys;
        for (CollectionId id : allCollections)
            expectedKeys << collectionKey(id);
        QCOMPARE(store->keys(), expectedKeys);

        QCOMPARE(collections.list(CollectionId::Rooms).size(), 4);
        QCOMPARE(collections.list(CollectionId::Menu).size(), 5);
        QCOMPARE(collections.list(CollectionId::Inventory).size(), 3);
        QCOMPARE(collections.list(CollectionId::Guests), QJsonArray());
        QCOMPARE(store->read(QStringLiteral("hotel_settings")), QStringLiteral("{}"));
        QCOMPARE(store->read(QStringLiteral("hotel_guests")), QStringLiteral("[]"));

        const QJsonObject luxe = collections.list(CollectionId::Rooms).at(2).toObject();
        QCOMPARE(luxe.value("id").toString(), QStringLiteral("3"));
        QCOMPARE(luxe.value("status").toString(), QStringLiteral("Ménage"));
        QVERIFY(!luxe.contains("floor"));
        const QJsonObject dish = collections.list(CollectionId::Menu).at(0).toObject();
        QCOMPARE(dish.value("date").toString(), QStringLiteral("2026-12-14"));
        QCOMPARE(dish.value("name").toString(), QStringLiteral("Zébu aux baies roses"));
        const QJsonObject water = collections.list(CollectionId::Inventory).at(2).toObject();
        QCOMPARE(water.value("sellPrice").toDouble(), 2500.0);
        QCOMPARE(water.value("entryDate").toString(), QStringLiteral("2026-12-14T09:05:00.000Z"));
        QVERIFY(!collections.list(CollectionId::Inventory).at(0).toObject().contains("sellPrice"));
        QCOMPARE(parsed(store->read(QStringLiteral("hotel_rooms"))),
                 QJsonValue(collections.list(CollectionId::Rooms)));
    }

    void unreadableValuesFallBackToTheirDefault_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("rewritten");
        QTest::newRow("empty text") << "hotel_guests"
                                    << ""
                                    << "[]";
        QTest::newRow("broken JSON") << "hotel_bookings"
                                     << "[{\"id\":"
                                     << "[]";
        QTest::newRow("number instead of array") << "hotel_guests"
                                                 << "42"
                                                 << "[]";
        QTest::newRow("array instead of object") << "hotel_settings"
                                                 << "[1,2]"
                                                 << "{}";
        QTest::newRow("object instead of array") << "restau_orders"
                                                 << "{\"a\":1}"
                                                 << "[]";
        QTest::newRow("valid value kept") << "hotel_guests"
                                          << "[{\"id\":\"g1\",\"extra\":true}]"
                                          << "[{\"extra\":true,\"id\":\"g1\"}]";
    }
    void unreadableValuesFallBackToTheirDefault() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, rewritten);
        auto store = openStore(QStringLiteral("fallback-%1.sqlite3").arg(QTest::currentDataTag()));
        QVERIFY(store->write(key, stored));
        Collections collections(*store, firstStart);
        collections.openAll();
        QCOMPARE(store->read(key), rewritten);
    }

    void brokenRoomsGetTheSeedsBack() {
        auto store = openStore(QStringLiteral("broken-rooms.sqlite3"));
        QVERIFY(store->write(QStringLiteral("hotel_rooms"), QStringLiteral("not json")));
        Collections collections(*store, firstStart);
        collections.openAll();
        QCOMPARE(collections.list(CollectionId::Rooms).size(), 4);
        QCOMPARE(parsed(store->read(QStringLiteral("hotel_rooms"))).toArray().size(), 4);
    }

    void aChangeWritesOnlyItsOwnKeys() {
        auto store = openStore(QStringLiteral("change.sqlite3"));
        Collections collections(*store, firstStart);
        collections.openAll();
        QMap<QString, QString> before;
        for (const QString &key : store->keys())
            before.insert(key, store->read(key).value());

        QSignalSpy changed(&collections, &Collections::changed);
        collections.apply(Change()
                              .insert(CollectionId::Guests, record("g1", "Rakoto"))
                              .insert(CollectionId::Guests, record("g2", "Rabe"))
                              .replace(CollectionId::Guests, record("g1", "Rakotomalala"))
                              .remove(CollectionId::Guests, "g2")
                              .remove(CollectionId::Rooms, "4"));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(collections.list(CollectionId::Guests), QJsonArray{record("g1", "Rakotomalala")});
        QCOMPARE(parsed(store->read("hotel_guests")), QJsonValue(QJsonArray{record("g1", "Rakotomalala")}));
        QCOMPARE(collections.list(CollectionId::Rooms).size(), 3);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() != "hotel_guests" && it.key() != "hotel_rooms")
                QCOMPARE(store->read(it.key()), it.value());
        }
    }

    void removingTheLastRecordStoresAnEmptyList() {
        auto store = openStore(QStringLiteral("empty-list.sqlite3"));
        {
            Collections collections(*store, firstStart);
            collections.openAll();
            collections.replaceAll(CollectionId::Rooms, {});
        }
        QCOMPARE(store->read(QStringLiteral("hotel_rooms")), QStringLiteral("[]"));
        Collections again(*store, firstStart);
        again.openAll();
        QVERIFY(again.list(CollectionId::Rooms).isEmpty());
    }

    void changesToMissingRecordsAreSkipped() {
        auto store = openStore(QStringLiteral("missing.sqlite3"));
        Collections collections(*store, firstStart);
        collections.openAll();
        QSignalSpy changed(&collections, &Collections::changed);
        collections.apply(
            Change().replace(CollectionId::Rooms, record("nope", "x")).remove(CollectionId::Rooms, "nope"));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(collections.list(CollectionId::Rooms).size(), 4);
    }

    void derivedValuesAreSharedUntilTheirCollectionChanges() {
        auto store = openStore(QStringLiteral("derived.sqlite3"));
        Collections collections(*store, firstStart);
        collections.openAll();
        int builds = 0;
        auto count = [&](const QJsonArray &rooms) {
            ++builds;
            return rooms.size();
        };
        const auto first = collections.derived<qsizetype>(CollectionId::Rooms, count);
        QCOMPARE(*first, 4);
        QCOMPARE(collections.derived<qsizetype>(CollectionId::Rooms, count), first);
        collections.apply(Change().insert(CollectionId::Guests, record("g1", "Rabe")));
        QCOMPARE(collections.derived<qsizetype>(CollectionId::Rooms, count), first); // other collection
        collections.apply(Change().remove(CollectionId::Rooms, "1"));
        QCOMPARE(*collections.derived<qsizetype>(CollectionId::Rooms, count), 3);
        QCOMPARE(*first, 4); // holders of the old value keep it
        QCOMPARE(builds, 2);
    }

    void aFailedWriteKeepsTheChangeAndIsReportedOncePerKey() {
        auto store = openStore(QStringLiteral("full.sqlite3"), {.maxPageCount = 40});
        Collections collections(*store, firstStart);
        collections.openAll();
        const QString storedGuests = store->read(QStringLiteral("hotel_guests")).value();
        QSignalSpy failed(&collections, &Collections::writeFailed);
        const QString huge(400'000, QLatin1Char('x'));

        collections.apply(Change().insert(CollectionId::Guests, record("g1", huge)));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("hotel_guests"));
        QCOMPARE(collections.list(CollectionId::Guests).size(), 1);          // kept in memory
        QCOMPARE(store->read(QStringLiteral("hotel_guests")), storedGuests); // previous text kept

        collections.apply(Change().insert(CollectionId::Guests, record("g2", "Rabe")));
        QCOMPARE(failed.size(), 1); // still failing: not told again

        collections.apply(Change().remove(CollectionId::Guests, "g1"));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(parsed(store->read("hotel_guests")), QJsonValue(QJsonArray{record("g2", "Rabe")}));

        collections.apply(Change().insert(CollectionId::Guests, record("g3", huge)));
        QCOMPARE(failed.size(), 2); // failing again after a success: told again
    }
};

QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
