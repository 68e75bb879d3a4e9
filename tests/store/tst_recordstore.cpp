/*
 * Checks how an establishment's records are kept in one SQLite file: seeding, changes, damage,
 * full disks, locking and the conversion of an older layout. The tests open a RecordStore in a
 * temporary folder, often with Collections on top, make changes through these, then compare the
 * lists in memory with the store or with the raw file. The helpers reach that file without going
 * through the store, to prepare it or to see what was really written. The folder lasts for the
 * whole run, so each test uses file names of its own. An open store holds its file, so it has to
 * be let go before the same file is opened again, which is what many of the inner blocks are for.
 */
#include "domain/Clock.h"
#include "store/Collections.h"
#include "store/RecordStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <algorithm>

#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvalia::domain;
using namespace orvalia::store;

namespace {

// The seeds carry this instant, as in "2026-12-14" for a dish or "2026-12-14T09:05:00.000Z" for a
// stock entry. Being in UTC, it gives the same texts in any time zone.
const FixedClock firstStart(QDateTime(QDate(2026, 12, 14), QTime(9, 5), Qt::UTC));

// Lets stored texts be compared by content, whatever their spacing or order of members. A missing
// or broken text gives an empty object, which never equals an expected list.
QJsonValue parsed(const std::optional<QString> &text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.value_or(QString()).toUtf8());
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QJsonObject record(const QString &id, const QString &name) {
    return {{"id", id}, {"name", name}};
}

// Runs statements on a database file with SQLite itself, as another program (or an older
// version of ours) would.
void runSql(const QString &file, const char *sql) {
    // A check that fails here ends this function and marks the test as failed, but the test itself
    // goes on to its next line.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char *message = nullptr;
    const int result = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    // The message is copied, then freed, and the database closed before the result is checked:
    // QVERIFY2 returns on failure and would leave both behind.
    const QString error = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    QVERIFY2(result == SQLITE_OK, qPrintable(error));
}

// Every stored record row: "key/position" to its text.
QMap<QString, QByteArray> itemRows(const QString &file) {
    QMap<QString, QByteArray> rows;
    sqlite3 *db = nullptr;
    // Opened for reading only, so that looking at the rows changes nothing, even while the store
    // under test has the file open.
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, position, value FROM items", -1, &statement, nullptr);
    // If the file or its table is missing the statement is null; stepping it gives an error, not a
    // row, and the map stays empty.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // A row at position 2500000 of the guests becomes "hotel_guests/2500000". The texts are
        // copied at once, since SQLite's pointers hold only until the next step.
        rows.insert(
            QStringLiteral("%1/%2")
                .arg(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))))
                .arg(sqlite3_column_int64(statement, 1)),
            QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, 2))));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// Reads the main file alone, without the log beside it: what still waits in the log does not show.
// A file that cannot be opened gives an empty array.
QByteArray fileBytes(const QString &file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A store of the first layout, as the previous version wrote it: one row per key.
void writeFirstLayout(const QString &file, bool marked) {
    // One value of each sort the conversion may meet: a list, a plain text, a list with escaped
    // quotes, an object, a text that is not JSON and an empty list. They also fix the order in
    // which the keys must come out afterwards.
    runSql(file, "PRAGMA journal_mode=WAL;"
                 "CREATE TABLE records (key TEXT NOT NULL UNIQUE, value TEXT NOT NULL);"
                 "INSERT INTO records VALUES ('hotel_rooms', '[{\"id\":\"1\",\"number\":\"101\"}]');"
                 "INSERT INTO records VALUES ('hotel_auth_session_v1', 'u1');"
                 "INSERT INTO records VALUES ('hotel_guests',"
                 " '[{\"id\":\"g1\",\"name\":\"Rabe\"},{\"id\":\"g2\",\"name\":\"Rakoto \\\"fils\\\"\"}]');"
                 "INSERT INTO records VALUES ('hotel_settings', '{\"name\":\"Hôtel\"}');"
                 "INSERT INTO records VALUES ('hotel_bookings', 'pas du json');"
                 "INSERT INTO records VALUES ('restau_orders', '[]');");
    // Without this mark the file is like one whose first start stopped before marking it; it has
    // to be recognised by its table instead.
    if (marked)
        runSql(file, "PRAGMA application_id=1330796108;");
}

// The permission bits alone, to compare with an octal number such as 0600; -1 when the file is not
// there, which equals no mode.
int modeOf(const QString &file) {
    struct stat status {};
    return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

// A small file system of its own (a tmpfs), to fill up. Mounting needs the administrator's
// rights: where they are missing, nothing is mounted and the test that needs it is skipped.
class SmallDisk {
public:
    SmallDisk(const QString &folder, const char *size)
        : m_folder(folder) {
        // The folder has to exist before something can be mounted on it.
        QDir().mkpath(folder);
        const QByteArray options = QByteArray("size=") + size + ",mode=0700";
        // A refused mount is noted, not treated as a failure: the test asks isMounted() and is
        // skipped.
        m_mounted =
            ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk() {
        // The detaching form succeeds even if a file is still open there, so the temporary folder
        // can be removed at the end of the run.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    bool isMounted() const { return m_mounted; }
    // Fills the disk, then gives back `leave` bytes.
    void fill(qint64 leave) {
        QFile filler(fillerPath());
        filler.open(QIODevice::WriteOnly);
        const QByteArray block(4096, 'f');
        // QFile holds what it is given in a buffer, so a full disk may show only at the flush:
        // both results are looked at after each block.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        // Shortening the file gives the room back: 65536 bytes are sixteen blocks. A filler
        // smaller than that is cut to nothing rather than to a negative size.
        if (leave > 0)
            filler.resize(std::max<qint64>(0, filler.size() - leave));
    }
    // Removes the filler alone; the store beside it stays as it is.
    void empty() { QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return m_folder + QStringLiteral("/filler"); }
    QString m_folder;
    bool m_mounted = false;
};

// The size of the list is set by its two numbers: 200 guests with names of 1000 letters make a
// little over 200 kB of JSON.
QJsonArray manyGuests(int count, int nameLength) {
    QJsonArray guests;
    for (int i = 0; i < count; ++i)
        guests.append(record(QStringLiteral("g%1").arg(i), QString(nameLength, QLatin1Char('n'))));
    return guests;
}

} // namespace

class TestRecordStore : public QObject {
    Q_OBJECT

private:
    // Shared by the tests and removed with the test object, so a file made by one is still there
    // for those after it.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // For stores that are expected to open: a failure is printed and gives null. Tests that expect
    // a failure call RecordStore::open() themselves, to have its message and its reason.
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
            // This first store closes with its block, so what is read below comes from the file
            // and not from anything held in memory.
            auto store = openStore(QStringLiteral("basic.sqlite3"));
            QVERIFY(store);
            QVERIFY(store->write(QStringLiteral("b"), QStringLiteral("deux")));
            QVERIFY(store->write(QStringLiteral("a"), QStringLiteral("un € ’")));
            QVERIFY(store->write(QStringLiteral("b"), QStringLiteral("deux bis")));
            // A null string is stored as an empty text: the key then exists and reads as empty,
            // unlike a key never written, which reads as nullopt.
            QVERIFY(store->write(QStringLiteral("empty"), QString()));
            // Removing a key that is not there succeeds: what was asked for is already so.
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
        // The two keys left keep their order when the first one goes.
        QVERIFY(store->remove(QStringLiteral("b")));
        QCOMPARE(store->keys(), (QStringList{"a", "empty"}));
        QVERIFY(store->clear());
        QVERIFY(store->keys().isEmpty());
    }

    void writeAllIsAllOrNothing() {
        // The page limit makes SQLite refuse to grow, as a full disk would. With its usual pages
        // of 4096 bytes, 40 pages are about 160 kB, too few for the text of 400000 letters below.
        auto store = openStore(QStringLiteral("atomic.sqlite3"), {.maxPageCount = 40});
        QVERIFY(store);
        QVERIFY(store->write(QStringLiteral("a"), QStringLiteral("old")));
        const QString huge(400'000, QLatin1Char('x'));
        QString error;
        // The small text comes first and would fit by itself, so finding "old" afterwards shows
        // that it was taken back along with the large one.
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
    // Both files exist and are not ours: one is not a database at all, the other is a sound one
    // that lacks our mark. Neither may be changed, since another program may need it.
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
            // Long enough to hold a database header, but with none in it, so it is the content
            // that gives the file away and not its size.
            file.write(QByteArray(8192, 'z'));
        }
        // Read inside a lambda so that this handle is closed before the store tries the file.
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
        // A plain file stands where a folder would have to be made. This stops even the
        // administrator, whom permission bits would not.
        QFile blocker(path(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString error;
        RecordStore::OpenFailure failure = RecordStore::OpenFailure::None;
        QVERIFY(
            !RecordStore::open(path(QStringLiteral("blocker/data/records.sqlite3")), &error, {}, &failure));
        // The reason is given beside the text, so that a caller can tell a folder trouble from a
        // damaged store without reading the message.
        QCOMPARE(failure, RecordStore::OpenFailure::FolderNotWritable);
        QVERIFY(error.contains(QStringLiteral("blocker/data/records.sqlite3")));
    }

    void firstStartStoresEveryCollectionWithItsSeeds() {
        auto store = openStore(QStringLiteral("first.sqlite3"));
        Collections collections(*store, firstStart);
        collections.openAll();

        // The first start writes one key per collection, in the order of allCollections, including
        // those that begin empty.
        QStringList expectedKeys;
        for (CollectionId id : allCollections)
            expectedKeys << collectionKey(id);
        QCOMPARE(store->keys(), expectedKeys);

        QCOMPARE(collections.list(CollectionId::Rooms).size(), 4);
        QCOMPARE(collections.list(CollectionId::Menu).size(), 5);
        QCOMPARE(collections.list(CollectionId::Inventory).size(), 3);
        QCOMPARE(collections.list(CollectionId::Guests), QJsonArray());
        // An empty collection is stored as "{}" or "[]" rather than left out, so the next start
        // can tell "emptied" from "never made".
        QCOMPARE(store->read(QStringLiteral("hotel_settings")), QStringLiteral("{}"));
        QCOMPARE(store->read(QStringLiteral("hotel_guests")), QStringLiteral("[]"));

        const QJsonObject luxe = collections.list(CollectionId::Rooms).at(2).toObject();
        QCOMPARE(luxe.value("id").toString(), QStringLiteral("3"));
        QCOMPARE(luxe.value("status").toString(), QStringLiteral("Ménage"));
        // A member without a value is left out of the seed, not stored as null.
        QVERIFY(!luxe.contains("floor"));
        const QJsonObject dish = collections.list(CollectionId::Menu).at(0).toObject();
        QCOMPARE(dish.value("date").toString(), QStringLiteral("2026-12-14"));
        QCOMPARE(dish.value("name").toString(), QStringLiteral("Zébu aux baies roses"));
        const QJsonObject water = collections.list(CollectionId::Inventory).at(2).toObject();
        QCOMPARE(water.value("sellPrice").toDouble(), 2500.0);
        QCOMPARE(water.value("entryDate").toString(), QStringLiteral("2026-12-14T09:05:00.000Z"));
        QVERIFY(!collections.list(CollectionId::Inventory).at(0).toObject().contains("sellPrice"));
        // What is in memory and what is in the store must be the same list from the first start,
        // before any change.
        QCOMPARE(parsed(store->read(QStringLiteral("hotel_rooms"))),
                 QJsonValue(collections.list(CollectionId::Rooms).toArray()));
    }

    // The columns give the text found at the start, the one that replaces it, and whether the old
    // one is put aside for the user.
    void unreadableValuesAreSetAsideAndFallBackToTheirDefault_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("afterStart");
        QTest::addColumn<bool>("setAside");
        // An empty text holds nothing to lose, so it gives way to the default without being put
        // aside.
        QTest::newRow("empty text") << "hotel_guests"
                                    << ""
                                    << "[]" << false;
        QTest::newRow("broken JSON") << "hotel_bookings"
                                     << "[{\"id\":"
                                     << "[]" << true;
        // Valid JSON of the wrong form counts as unreadable too: a list is expected under this
        // key.
        QTest::newRow("number instead of array") << "hotel_guests"
                                                 << "42"
                                                 << "[]" << true;
        QTest::newRow("array instead of object") << "hotel_settings"
                                                 << "[1,2]"
                                                 << "{}" << true;
        QTest::newRow("object instead of array") << "restau_orders"
                                                 << "{\"a\":1}"
                                                 << "[]" << true;
        // A readable value is not written at start, whatever its form.
        QTest::newRow("valid value kept as it is") << "hotel_guests"
                                                   << "[{\"id\":\"g1\",\"extra\":true}]"
                                                   << "[{\"id\":\"g1\",\"extra\":true}]" << false;
    }
    void unreadableValuesAreSetAsideAndFallBackToTheirDefault() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, afterStart);
        QFETCH(bool, setAside);
        // The row's name goes into the file's name, so that no row finds what another has put
        // aside.
        auto store = openStore(QStringLiteral("fallback-%1.sqlite3").arg(QTest::currentDataTag()));
        // Written through the store itself, which takes any text; it is the collections that judge
        // it when they open.
        QVERIFY(store->write(key, stored));
        Collections collections(*store, firstStart);
        collections.openAll();
        QCOMPARE(store->read(key), afterStart);
        using Entries = QList<std::pair<QString, QString>>;
        // The text put aside is the one found, letter for letter, with its key, so that it can
        // still be recovered by hand.
        const Entries expectedAside = setAside ? Entries{{key, stored}} : Entries{};
        QCOMPARE(store->setAsideEntries(), expectedAside);
        QCOMPARE(collections.setAsideKeys(), setAside ? QStringList{key} : QStringList{});
        // Kept out of the backup.
        QVERIFY(!collections.backup().contains("set_aside"));
        if (setAside) {
            // Told once: the next start finds the default.
            Collections again(*store, firstStart);
            again.openAll();
            QVERIFY(again.setAsideKeys().isEmpty());
        }
    }

    // The default of the rooms is their seeds and not an empty list: a broken text gives the four
    // first rooms back, in memory and in the store.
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
        // The texts of all keys before the change; those of the two lists it touches are left out
        // of the comparison at the end.
        QMap<QString, QString> before;
        for (const QString &key : store->keys())
            before.insert(key, store->read(key).value());

        QSignalSpy changed(&collections, &Collections::changed);
        // The steps are carried out in order as one change: g1 and g2 come in, g1 takes its new
        // name, g2 goes, then room 4 goes. One guest is left, under the new name.
        collections.apply(Change()
                              .insert(CollectionId::Guests, record("g1", "Rakoto"))
                              .insert(CollectionId::Guests, record("g2", "Rabe"))
                              .replace(CollectionId::Guests, record("g1", "Rakotomalala"))
                              .remove(CollectionId::Guests, "g2")
                              .remove(CollectionId::Rooms, "4"));
        // One signal for each collection touched, guests and rooms, not one for each of the five
        // steps.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(collections.list(CollectionId::Guests), QJsonArray{record("g1", "Rakotomalala")});
        QCOMPARE(parsed(store->read("hotel_guests")), QJsonValue(QJsonArray{record("g1", "Rakotomalala")}));
        QCOMPARE(collections.list(CollectionId::Rooms).size(), 3);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() != "hotel_guests" && it.key() != "hotel_rooms")
                QCOMPARE(store->read(it.key()), it.value());
        }
    }

    // Compares the rows of the file before and after a change. A list is kept as one row per
    // record, so a change in a long list must cost the rows it touches and not the whole list.
    void aChangeWritesOnlyTheRecordsItTouches() {
        const QString file = path(QStringLiteral("rows.sqlite3"));
        auto store = openStore(QStringLiteral("rows.sqlite3"));
        Collections collections(*store, firstStart);
        collections.openAll();
        QJsonArray guests;
        for (int i = 0; i < 50; ++i)
            guests.append(record(QStringLiteral("g%1").arg(i), QStringLiteral("Client %1").arg(i)));
        QVERIFY(collections.replaceAll(CollectionId::Guests, guests));
        const QMap<QString, QByteArray> before = itemRows(file);

        QVERIFY(collections.apply(Change()
                                      .replace(CollectionId::Guests, record("g10", "Rabe"))
                                      .remove(CollectionId::Guests, "g20")
                                      .insert(CollectionId::Guests, record("g50", "Rasoa"))));
        const QMap<QString, QByteArray> after = itemRows(file);
        QStringList differing;
        // Both sets of rows are gone through, since a removed row is only in the first and a new
        // one only in the second. A rewritten row is in both and must count once.
        for (const QString &row : before.keys() + after.keys()) {
            if (before.value(row) != after.value(row) && !differing.contains(row))
                differing << row;
        }
        // The rewritten g10, the removed g20 and the new g50.
        QCOMPARE(differing.size(), 3);

        // A whole new list that keeps most records in place writes only what differs.
        QJsonArray changed = collections.list(CollectionId::Guests).toArray();
        changed.replace(0, record("g0", "Ravelo"));
        // Each guest now stands one place further in the list, yet their rows must stay as they
        // are: a stored position gives an order, not an index.
        changed.prepend(record("new-first", "Premier"));
        const QMap<QString, QByteArray> beforeWhole = itemRows(file);
        QVERIFY(collections.replaceAll(CollectionId::Guests, changed));
        const QMap<QString, QByteArray> afterWhole = itemRows(file);
        int changedRows = 0;
        // Counts the rows that are new or rewritten: the one placed first and g0 with its new
        // name. A lost row would not show here, but it would in the number of rows checked next.
        for (const QString &row : afterWhole.keys())
            changedRows += beforeWhole.value(row) != afterWhole.value(row) ? 1 : 0;
        QCOMPARE(changedRows, 2);
        QCOMPARE(afterWhole.size(), beforeWhole.size() + 1);
    }

    // Each letter is one step on the four seeded rooms: a adds at the end, s at the start, r
    // removes, m puts a record in the middle through a whole new list, o also moves the last one
    // to the front.
    void theOrderOfRecordsIsKept_data() {
        QTest::addColumn<QString>("steps");
        QTest::newRow("appends") << "a";
        QTest::newRow("inserts at the start") << "s";
        QTest::newRow("mixed inserts and removals") << "asasr";
        QTest::newRow("whole list with records in the middle") << "m";
        QTest::newRow("whole list reordered") << "o";
        // These insertions all go to index 2, so the space between the neighbouring positions
        // shrinks at each one. The order must hold even if no space is left between them.
        QTest::newRow("crowded middle") << "mmmmmmmmmmmmmmmmmmmmmmmmm";
    }
    void theOrderOfRecordsIsKept() {
        QFETCH(QString, steps);
        auto store = openStore(QStringLiteral("order-%1.sqlite3").arg(QTest::currentDataTag()));
        QJsonArray expected;
        {
            Collections collections(*store, firstStart);
            collections.openAll();
            int n = 0;
            for (const QChar step : steps) {
                // A new id at each step, so that no insertion meets a record already there.
                const QString id = QStringLiteral("r%1").arg(++n);
                // A copy: changing it does not touch the collection until replaceAll() is given
                // the result.
                QJsonArray list = collections.list(CollectionId::Rooms).toArray();
                switch (step.toLatin1()) {
                case 'a':
                    collections.apply(Change().insert(CollectionId::Rooms, record(id, "fin")));
                    break;
                case 's':
                    collections.apply(Change().insertAtStart(CollectionId::Rooms, record(id, "début")));
                    break;
                // Names a seeded room, so it removes something the first time only; a series may
                // hold this letter once.
                case 'r':
                    collections.apply(Change().remove(CollectionId::Rooms, "2"));
                    break;
                case 'm':
                    list.insert(2, record(id, "milieu"));
                    collections.replaceAll(CollectionId::Rooms, list);
                    break;
                case 'o':
                    // The last record goes to the front and a new one behind it, so the old
                    // positions no longer follow the order of the list and some must be given
                    // anew.
                    list.insert(0, list.takeAt(list.size() - 1));
                    list.insert(1, record(id, "ailleurs"));
                    collections.replaceAll(CollectionId::Rooms, list);
                    break;
                }
            }
            expected = collections.list(CollectionId::Rooms).toArray();
            // Four seeds and one record more per step, less two for each removal, which adds none
            // and takes one: "asasr" gives 4 + 5 - 2 = 7.
            QCOMPARE(expected.size(), 4 + steps.size() - 2 * steps.count(QLatin1Char('r')));
        }
        // A second reading takes the list from its rows, where the order depends on the positions
        // alone.
        Collections again(*store, firstStart);
        again.openAll();
        QCOMPARE(again.list(CollectionId::Rooms), expected);
        QCOMPARE(parsed(store->read(QStringLiteral("hotel_rooms"))), QJsonValue(expected));
    }

    void aStoreOfTheFirstLayoutIsConvertedAtItsFirstStart_data() {
        QTest::addColumn<bool>("marked");
        QTest::newRow("marked") << true;
        QTest::newRow("first start cut short before the mark") << false;
    }
    // Runs one old store through a failed conversion, a successful one, a first start on the
    // result and a reopening. The old texts must survive the first and become rows in the second.
    void aStoreOfTheFirstLayoutIsConvertedAtItsFirstStart() {
        QFETCH(bool, marked);
        const QString name = QStringLiteral("first-layout-%1.sqlite3").arg(marked);
        const QString file = path(name);
        writeFirstLayout(file, marked);

        // A conversion cut short (here by a full disk) leaves the old layout as it was.
        const QByteArray old = fileBytes(file);
        QString error;
        RecordStore::OpenFailure failure = RecordStore::OpenFailure::None;
        // Three pages leave no room for the new table, so the conversion fails at once as on a
        // full disk; the reason given has to be that and not damage.
        QVERIFY(!RecordStore::open(file, &error, {.maxPageCount = 3}, &failure));
        QCOMPARE(failure, RecordStore::OpenFailure::DiskFull);
        QVERIFY(error.contains(file));
        QCOMPARE(fileBytes(file), old);

        // The conversion tells how far it has come, up to the whole.
        QList<std::pair<qint64, qint64>> steps;
        auto store = openStore(name, {.progress = [&](qint64 done, qint64 total) {
                                   steps.append({done, total});
                               }});
        QVERIFY(store);
        QVERIFY(steps.size() >= 3);
        QVERIFY(steps.last().second > 0);
        QCOMPARE(steps.last().first, steps.last().second);
        // The pairs compare by the part done first, so a sorted list means that the progress never
        // went back.
        QVERIFY(std::is_sorted(steps.cbegin(), steps.cend()));
        QCOMPARE(store->keys(), (QStringList{"hotel_rooms", "hotel_auth_session_v1", "hotel_guests",
                                             "hotel_settings", "hotel_bookings", "restau_orders"}));
        QCOMPARE(store->read("hotel_auth_session_v1"), QStringLiteral("u1"));
        QCOMPARE(store->read("hotel_settings"), QStringLiteral("{\"name\":\"Hôtel\"}"));
        QVERIFY(store->readValue("hotel_guests")->isList);
        // The two guests that were one text are now two rows; the quotes inside the second name
        // must not have confused the cut between them.
        QCOMPARE(store->readValue("hotel_guests")->items.size(), 2);
        QVERIFY(store->readValue("restau_orders")->isList);
        QVERIFY(!store->readValue("hotel_bookings")->isList); // unreadable: left for the start to put aside

        Collections collections(*store, firstStart);
        collections.openAll();
        QCOMPARE(collections.list(CollectionId::Guests).at(1).toObject().value("name").toString(),
                 QStringLiteral("Rakoto \"fils\""));
        // The single room of the old store stays alone: seeds are for a missing or broken list,
        // not for a short one.
        QCOMPARE(collections.list(CollectionId::Rooms).size(), 1);
        QCOMPARE(collections.settings().value("name").toString(), QStringLiteral("Hôtel"));
        QCOMPARE(collections.setAsideKeys(), QStringList{"hotel_bookings"});
        QVERIFY(collections.apply(Change().insert(CollectionId::Guests, record("g3", "Rasoa"))));
        // The collections above still refer to the store let go here, so nothing below may use
        // them.
        store.reset();
        auto reopened = openStore(name);
        QCOMPARE(parsed(reopened->read("hotel_guests")).toArray().size(), 3);
    }

    // A start with nothing to do must leave the file byte for byte as it was, so that copies and
    // dates of the file tell of real changes. The store is closed at the end of each turn, so what
    // closing might write is compared too.
    void openingAnExistingStoreWritesNothing() {
        const QString file = path(QStringLiteral("untouched.sqlite3"));
        {
            auto store = openStore(QStringLiteral("untouched.sqlite3"));
            Collections collections(*store, firstStart);
            collections.openAll();
            collections.apply(Change().insert(CollectionId::Guests, record("g1", "Rabe")));
        }
        const QByteArray before = fileBytes(file);
        for (int run = 0; run < 2; ++run) {
            auto store = openStore(QStringLiteral("untouched.sqlite3"));
            Collections collections(*store, firstStart);
            collections.openAll();
            QCOMPARE(collections.list(CollectionId::Guests).size(), 1);
        }
        QCOMPARE(fileBytes(file), before);
    }

    // The expected reason travels as an int, which the data table can hold without knowing the
    // enumeration.
    void startFailuresLeaveTheFileAsItWas_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("failure");
        QTest::newRow("one-byte text file") << "text" << int(RecordStore::OpenFailure::NotOurs);
        QTest::newRow("damaged store of ours") << "damaged" << int(RecordStore::OpenFailure::Damaged);
        QTest::newRow("store held by another program") << "busy" << int(RecordStore::OpenFailure::Busy);
    }
    void startFailuresLeaveTheFileAsItWas() {
        QFETCH(QString, kind);
        QFETCH(int, failure);
        const QString name = QStringLiteral("failing-%1.sqlite3").arg(kind);
        const QString file = path(name);
        // Stays null for the other two kinds; closing a null connection does nothing, so the line
        // further down serves all three.
        sqlite3 *holder = nullptr;
        if (kind == QLatin1String("text")) {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            // One byte is enough to make the file somebody's: only an empty one is taken as a
            // store yet to be made.
            text.write("x");
        } else {
            {
                auto store = openStore(name);
                Collections collections(*store, firstStart);
                collections.openAll();
                QJsonArray guests;
                // About 80 kB of names, so that the end of the file holds pages in use and the
                // damage below hits something.
                for (int i = 0; i < 400; ++i)
                    guests.append(record(QStringLiteral("g%1").arg(i), QString(200, QLatin1Char('n'))));
                collections.replaceAll(CollectionId::Guests, guests);
            }
            if (kind == QLatin1String("damaged")) {
                QFile damaged(file);
                QVERIFY(damaged.open(QIODevice::ReadWrite));
                // Overwrites 2000 bytes starting 3000 before the end, which leaves the header and
                // the mark whole: the file is still known as ours, and reported as damaged rather
                // than foreign.
                damaged.seek(damaged.size() - 3000);
                damaged.write(QByteArray(2000, '\xff'));
            } else {
                QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &holder), SQLITE_OK);
                // Holds the file from a second connection, as another program would, until that
                // connection is closed below.
                QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
            }
        }
        const QByteArray before = fileBytes(file);
        QString error;
        RecordStore::OpenFailure why = RecordStore::OpenFailure::None;
        QVERIFY(!RecordStore::open(file, &error, {}, &why));
        sqlite3_close(holder);
        QCOMPARE(int(why), failure);
        QVERIFY2(error.contains(file), qPrintable(error));
        QCOMPARE(fileBytes(file), before);
    }

    // Years of records take a second to check: the window's start opens the store without
    // checking it, the check runs beside it, and nothing is written before its verdict.
    void integrityCheckedAfterOpening_data() {
        QTest::addColumn<bool>("damage");
        QTest::newRow("sound store") << false;
        QTest::newRow("damaged store") << true;
    }
    // With checkAfterOpening the store opens even when damaged, and the check runs beside it.
    // Writes depend on the verdict: an empty one lets them through, any other text refuses them
    // with that same text.
    void integrityCheckedAfterOpening() {
        QFETCH(bool, damage);
        const QString name =
            damage ? QStringLiteral("later-damaged.sqlite3") : QStringLiteral("later-sound.sqlite3");
        const QString file = path(name);
        {
            auto store = openStore(name);
            Collections collections(*store, firstStart);
            collections.openAll();
            QJsonArray guests;
            for (int i = 0; i < 400; ++i)
                guests.append(record(QStringLiteral("g%1").arg(i), QString(200, QLatin1Char('n'))));
            collections.replaceAll(CollectionId::Guests, guests);
        }
        if (damage) {
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::ReadWrite));
            damaged.seek(damaged.size() - 3000);
            damaged.write(QByteArray(2000, '\xff'));
        }
        const QByteArray before = fileBytes(file);
        RecordStore::Options options;
        options.checkAfterOpening = true;
        QString error;
        auto store = RecordStore::open(file, &error, options);
        QVERIFY2(store, qPrintable(error));
        // Waits for the check to end. From then on integrityVerdict() holds the same text, here
        // put in an optional for the comparison.
        const QString verdict = store->waitForIntegrity();
        QCOMPARE(store->integrityVerdict(), std::optional<QString>(verdict));
        QString refused;
        const bool written = store->write(QStringLiteral("note"), QStringLiteral("\"x\""), &refused);
        QCOMPARE(written, !damage);
        if (damage) {
            QVERIFY2(verdict.contains(file) && verdict.contains(QStringLiteral("endommagée")),
                     qPrintable(verdict));
            QCOMPARE(refused, verdict);
            // Closed before the bytes are compared, so that anything written on closing a damaged
            // store would show.
            store.reset();
            QCOMPARE(fileBytes(file), before);
        } else {
            QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
        }
    }

    void aHalfMadeStoreIsMadeAgain() {
        // The very first start stopped after SQLite made the file, before anything was marked.
        const QString file = path(QStringLiteral("half.sqlite3"));
        // Setting the journal mode makes SQLite write a file with a header, but with no table and
        // no mark.
        runSql(file, "PRAGMA journal_mode=WAL;");
        QFile empty(path(QStringLiteral("empty.sqlite3")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        // Neither file holds anything, so both are made into stores and seeded. A file with a
        // foreign table or a single letter of text is refused instead.
        for (const QString &name : {QStringLiteral("half.sqlite3"), QStringLiteral("empty.sqlite3")}) {
            auto store = openStore(name);
            QVERIFY(store);
            Collections collections(*store, firstStart);
            collections.openAll();
            QCOMPARE(collections.list(CollectionId::Rooms).size(), 4);
        }
    }

    // Follows a list that is changed before it has been read. The five guests and one broken row
    // exceed the limit of 3 given to the collections, so the start leaves them in the store until
    // list() asks.
    void longListsAreReadWhenFirstAskedFor() {
        const QString name = QStringLiteral("compact.sqlite3");
        {
            auto store = openStore(name);
            Collections collections(*store, firstStart);
            collections.openAll();
            QJsonArray guests;
            for (int i = 1; i <= 5; ++i)
                guests.append(record(QStringLiteral("g%1").arg(i), QStringLiteral("Client %1").arg(i)));
            QVERIFY(collections.replaceAll(CollectionId::Guests, guests));
        }
        // A damaged row between the second and the third guest.
        runSql(path(name), "INSERT INTO items VALUES ('hotel_guests', 2500000, '{\"id\":\"broken');");
        auto store = openStore(name);
        Collections collections(*store, firstStart, nullptr, 3);
        collections.openAll();
        // The broken row is not known yet, because the start has not read the guests.
        QVERIFY(collections.setAsideKeys().isEmpty());
        QSignalSpy damaged(&collections, &Collections::damagedDataSetAside);

        // Added to, then read, then changed.
        QVERIFY(collections.apply(Change().insert(CollectionId::Guests, record("g6", "Rasoa"))));
        QVERIFY(collections.apply(Change().insertAtStart(CollectionId::Guests, record("g0", "Rivo"))));
        // Five guests and the two added; the broken row is not counted, and it is reported at this
        // first reading.
        QCOMPARE(collections.list(CollectionId::Guests).size(), 7);
        QCOMPARE(damaged.size(), 1);
        QCOMPARE(collections.list(CollectionId::Guests).at(0).toObject().value("id").toString(),
                 QStringLiteral("g0"));
        QCOMPARE(collections.list(CollectionId::Guests).at(6).toObject().value("id").toString(),
                 QStringLiteral("g6"));
        QVERIFY(collections.apply(Change().replace(CollectionId::Guests, record("g3", "Rabe"))));
        // The damaged row may be put aside a little later than it is reported, so the store is
        // asked until it shows.
        QTRY_COMPARE(store->setAsideEntries().size(), 1);
        // Only the text of the broken row goes aside, not the list around it.
        QCOMPARE(store->setAsideEntries().at(0).second, QStringLiteral("{\"id\":\"broken"));

        // Read anew without the low limit: the rows must give the same order as the list that was
        // added to, read and changed in memory.
        Collections again(*store, firstStart);
        again.openAll();
        QCOMPARE(again.list(CollectionId::Guests), collections.list(CollectionId::Guests));
    }

    // The lists are read on a worker thread while the program goes on: each arrives with the
    // values computed beside it, a damaged record goes aside, a list needed before it has arrived
    // is waited for, and reopening the store stops the reading.
    void listsAreReadOnAWorkerThread() {
        const QString name = QStringLiteral("background.sqlite3");
        {
            auto store = openStore(name);
            Collections collections(*store, firstStart);
            collections.openAll();
            QJsonArray guests;
            QJsonArray orders;
            for (int i = 1; i <= 300; ++i) {
                guests.append(record(QStringLiteral("g%1").arg(i), QStringLiteral("Client %1").arg(i)));
                orders.append(record(QStringLiteral("o%1").arg(i), QStringLiteral("Commande %1").arg(i)));
            }
            QVERIFY(collections.replaceAll(CollectionId::Guests, guests));
            QVERIFY(collections.replaceAll(CollectionId::Orders, orders));
        }
        // Position 1 puts the broken row before the other orders, so the list must begin with o1
        // although a row stood in front of it.
        runSql(path(name), "INSERT INTO items VALUES ('restau_orders', 1, '{\"id\":\"broken');");
        auto store = openStore(name);
        // Given to the reading, which runs it on the orders beside the program, so the count is
        // already kept when the list arrives.
        const auto countOrders = [](const Records &records) {
            records.derived<qsizetype>(CollectionId::Orders,
                                       [](const RecordList &orders) { return orders.size(); });
        };
        // Returns a value that cannot be a size: if derived() had to build the count here, the
        // check would find -1 instead of 300.
        const auto notBuiltHere = [](const RecordList &) { return qsizetype(-1); };
        {
            Collections collections(*store, firstStart);
            collections.openAll();
            QSignalSpy loaded(&collections, &Collections::loaded);
            QSignalSpy damaged(&collections, &Collections::damagedDataSetAside);
            // Orders are the list named, but the guests are read as well, as the last line of this
            // block shows.
            collections.loadInBackground({CollectionId::Orders}, countOrders);
            QVERIFY(collections.isLoading(CollectionId::Orders));
            // The signal carries the collection that has arrived, so the spy is searched for the
            // orders and not merely counted.
            QTRY_VERIFY(loaded.contains(QVariantList{QVariant::fromValue(CollectionId::Orders)}));
            QVERIFY(!collections.isLoading(CollectionId::Orders));
            QCOMPARE(*collections.derived<qsizetype>(CollectionId::Orders, notBuiltHere), 300);
            QCOMPARE(collections.list(CollectionId::Orders).size(), 300);
            QCOMPARE(collections.list(CollectionId::Orders).at(0).toObject().value("id").toString(),
                     QStringLiteral("o1"));
            QCOMPARE(damaged.size(), 1);
            QTRY_COMPARE(store->setAsideEntries().size(), 1);
            QTRY_VERIFY(!collections.isLoading(CollectionId::Guests));
        }
        {
            Collections collections(*store, firstStart);
            collections.openAll();
            collections.loadInBackground({CollectionId::Orders}, countOrders);
            // Added to before it has arrived: the change waits for the list.
            QVERIFY(collections.apply(Change().insert(CollectionId::Guests, record("g301", "Rasoa"))));
            // True as soon as apply() has returned, without any event handled in between: the
            // change itself waited for the list and took it over.
            QVERIFY(!collections.isLoading(CollectionId::Guests));
            QCOMPARE(collections.list(CollectionId::Guests).size(), 301);
            // Asking for a list still on its way waits for it in the same manner, and gives it
            // whole.
            QCOMPARE(collections.list(CollectionId::Orders).size(), 300);
        }
        {
            // A rule asks for a value derived from a list still being read: the list taken over on
            // the way replaces the values kept, and the rule's own is kept whole (under
            // AddressSanitizer, a reference held across the takeover wrote into freed memory).
            Collections collections(*store, firstStart);
            collections.openAll();
            collections.loadInBackground({CollectionId::Orders}, countOrders);
            QVERIFY(collections.isLoading(CollectionId::Orders));
            // An int, where countOrders keeps a qsizetype: the rule's builder has to make a value
            // of its own, on a list that is taken over during the call.
            const auto counted = [](const RecordList &orders) { return int(orders.size()); };
            QCOMPARE(*collections.derived<int>(CollectionId::Orders, counted), 300);
            // The builder would answer -1, so 300 shows that the first value was kept and not lost
            // with those replaced at the takeover.
            QCOMPARE(*collections.derived<int>(CollectionId::Orders, [](const RecordList &) { return -1; }),
                     300);
        }
        {
            Collections collections(*store, firstStart);
            collections.openAll();
            collections.loadInBackground({}, countOrders);
            // Opening again while the reading goes on stops it: no list is left as being loaded,
            // and the guests are then read on demand.
            collections.openAll();
            QVERIFY(!collections.isLoading(CollectionId::Guests));
            // The 300 guests and the one added in the second block, still last.
            QCOMPARE(collections.list(CollectionId::Guests).size(), 301);
            QCOMPARE(collections.list(CollectionId::Guests).last().toObject().value("name").toString(),
                     QStringLiteral("Rasoa"));
        }
    }

    // The empty file is the case where there is no text to read in place; it has to be refused
    // like any content that is not a backup.
    void restoreReadsTheBackupFileInPlace_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("restored");
        QTest::newRow("backup") << QByteArray("{\"hotel_guests\": \"[{\\\"id\\\":\\\"g1\\\"}]\"}") << true;
        QTest::newRow("empty file") << QByteArray() << false;
    }
    void restoreReadsTheBackupFileInPlace() {
        QFETCH(QByteArray, content);
        QFETCH(bool, restored);
        auto store = openStore(QStringLiteral("restore-from-%1.sqlite3").arg(QTest::currentDataTag()));
        Collections collections(*store, firstStart);
        collections.openAll();
        QFile file(path(QStringLiteral("backup-%1.json").arg(QTest::currentDataTag())));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // restoreFrom() is given a file already open for reading, so the one written above is
        // closed and opened again from its start.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(collections.restoreFrom(file), restored);
        // A refused restore leaves the "[]" of the first start, and a successful one gives the
        // text of the backup.
        QCOMPARE(store->read(QStringLiteral("hotel_guests")),
                 restored ? QStringLiteral("[{\"id\":\"g1\"}]") : QStringLiteral("[]"));
    }

    void removingTheLastRecordStoresAnEmptyList() {
        auto store = openStore(QStringLiteral("empty-list.sqlite3"));
        {
            Collections collections(*store, firstStart);
            collections.openAll();
            collections.replaceAll(CollectionId::Rooms, {});
        }
        // The key stays, with an empty list. Were it gone, the next start would take the rooms for
        // never made and bring the four seeds back.
        QCOMPARE(store->read(QStringLiteral("hotel_rooms")), QStringLiteral("[]"));
        Collections again(*store, firstStart);
        again.openAll();
        QVERIFY(again.list(CollectionId::Rooms).isEmpty());
    }

    // Another desk or window may have removed a record meanwhile: a step that names an unknown id
    // does nothing and sends no signal, instead of adding the record or failing.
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

    // A derived value is built once from its list and shared until that list changes. The counter
    // tells how many times the builder really ran.
    void derivedValuesAreSharedUntilTheirCollectionChanges() {
        auto store = openStore(QStringLiteral("derived.sqlite3"));
        Collections collections(*store, firstStart);
        collections.openAll();
        int builds = 0;
        auto count = [&](const RecordList &rooms) {
            ++builds;
            return rooms.size();
        };
        const auto first = collections.derived<qsizetype>(CollectionId::Rooms, count);
        QCOMPARE(*first, 4);
        // Compares the two pointers and not the numbers behind them: it has to be the very same
        // value.
        QCOMPARE(collections.derived<qsizetype>(CollectionId::Rooms, count), first);
        collections.apply(Change().insert(CollectionId::Guests, record("g1", "Rabe")));
        QCOMPARE(collections.derived<qsizetype>(CollectionId::Rooms, count), first); // other collection
        collections.apply(Change().remove(CollectionId::Rooms, "1"));
        QCOMPARE(*collections.derived<qsizetype>(CollectionId::Rooms, count), 3);
        QCOMPARE(*first, 4); // holders of the old value keep it
        // Four requests, two constructions: the first, and the one after a room was removed.
        QCOMPARE(builds, 2);
    }

    void openFailuresSayWhatTheStoreIs_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("said");
        QTest::newRow("path of a folder") << "folder" << int(RecordStore::OpenFailure::IsFolder)
                                          << "est un dossier, pas une base de données d’Orvalia";
        QTest::newRow("store of a newer layout")
            << "newer" << int(RecordStore::OpenFailure::NewerVersion)
            << "a été écrite par une version plus récente d’Orvalia ; elle n’a pas été modifiée.";
        QTest::newRow("current layout without its records table")
            << "no items" << int(RecordStore::OpenFailure::Damaged) << "est endommagée";
    }
    // Three stores that cannot be opened, each of which must be told by its own sentence and left
    // as it is.
    void openFailuresSayWhatTheStoreIs() {
        QFETCH(QString, kind);
        QFETCH(int, failure);
        QFETCH(QString, said);
        const QString name = QStringLiteral("told-%1.sqlite3").arg(kind);
        const QString file = path(name);
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(file));
        } else {
            {
                auto store = openStore(name);
                Collections collections(*store, firstStart);
                collections.openAll();
            }
            // A layout number above ours marks a store of a later program. Dropping the table
            // keeps our mark and the current layout number, so the file is ours but incomplete,
            // which is damage and not a store to be made anew.
            runSql(file, kind == QLatin1String("newer") ? "PRAGMA user_version=3" : "DROP TABLE items");
        }
        // A folder has no bytes to compare, so both this reading and the last check are limited to
        // files.
        const QByteArray before = QFileInfo(file).isFile() ? fileBytes(file) : QByteArray();
        QString error;
        RecordStore::OpenFailure why = RecordStore::OpenFailure::None;
        QVERIFY(!RecordStore::open(file, &error, {}, &why));
        QCOMPARE(int(why), failure);
        QVERIFY2(error.contains(file) && error.contains(said), qPrintable(error));
        // The message must not fall back on a read-only file, which would send the user to look at
        // permissions.
        QVERIFY2(!error.contains(QStringLiteral("lecture seule")), qPrintable(error));
        if (QFileInfo(file).isFile())
            QCOMPARE(fileBytes(file), before);
    }

    void aFullDiskIsToldAsAFullDisk_data() {
        QTest::addColumn<bool>("firstLayout");
        // The index of the log cannot grow by its first byte.
        QTest::newRow("store at its opening") << false;
        // The log cannot take the converted records.
        QTest::newRow("first layout at its conversion") << true;
    }
    // Fills a small disk around a sound store and opens it. The failure must be told as a lack of
    // room, and the same file must open once there is some.
    void aFullDiskIsToldAsAFullDisk() {
        QFETCH(bool, firstLayout);
        const QString folder = path(QStringLiteral("small-disk-%1").arg(firstLayout));
        SmallDisk disk(folder, "4m");
        if (!disk.isMounted())
            QSKIP("mounting a small file system is not permitted here");
        const QString file = folder + QStringLiteral("/records.sqlite3");
        // A little over 200 kB, which fits on the disk of 4 MB but is more than the room left
        // later for the conversion.
        const QJsonArray guests = manyGuests(200, 1000);
        if (firstLayout) {
            writeFirstLayout(file, true);
            const QByteArray text = QJsonDocument(guests).toJson(QJsonDocument::Compact);
            sqlite3 *db = nullptr;
            sqlite3_open(QFile::encodeName(file).constData(), &db);
            sqlite3_stmt *statement = nullptr;
            sqlite3_prepare_v2(db, "UPDATE records SET value = ?1 WHERE key = 'hotel_guests'", -1, &statement,
                               nullptr);
            // SQLite is told not to copy the text, so it has to live until the statement is
            // finalized, as it does here.
            sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_STATIC);
            QCOMPARE(sqlite3_step(statement), SQLITE_DONE);
            sqlite3_finalize(statement);
            sqlite3_close(db);
        } else {
            auto store = RecordStore::open(file, nullptr);
            QVERIFY(store);
            Collections collections(*store, firstStart);
            collections.openAll();
            QVERIFY(collections.replaceAll(CollectionId::Guests, guests));
        }
        // No log is left after closing: the main file is the whole store, and the next opening has
        // to make the log anew, for which there will be no room.
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
        // A current store fails with no byte left. The old layout is given 64 kB, enough to begin
        // the conversion but not to write over 200 kB of records.
        disk.fill(firstLayout ? 64 * 1024 : 0);
        const QByteArray before = fileBytes(file);

        QString error;
        RecordStore::OpenFailure why = RecordStore::OpenFailure::None;
        QVERIFY(!RecordStore::open(file, &error, {}, &why));
        QVERIFY2(why == RecordStore::OpenFailure::DiskFull, qPrintable(error));
        // The folder is named rather than the file, since room has to be made on the disk that
        // holds it.
        QVERIFY2(error.startsWith(
                     QStringLiteral("le disque est plein : impossible d’écrire dans le dossier ") + folder),
                 qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("Il faut au moins ")), qPrintable(error));
        // Speaking of damage or of restoring would lead the user to replace a sound store by an
        // older copy.
        QVERIFY2(!error.contains(QStringLiteral("restaur")) && !error.contains(QStringLiteral("endommag")),
                 qPrintable(error));
        QCOMPARE(fileBytes(file), before);

        // Once room is made, the same store opens with every record.
        disk.empty();
        auto store = RecordStore::open(file, &error);
        QVERIFY2(store, qPrintable(error));
        QCOMPARE(store->itemCount(QStringLiteral("hotel_guests")), guests.size());
    }

    void aDeletionMakesRoomForWhatWaitsToBeWritten() {
        // With pages of 4096 bytes this is about 320 kB: one text of 200000 letters fits, two do
        // not.
        auto store = openStore(QStringLiteral("room.sqlite3"), {.maxPageCount = 80});
        Collections collections(*store, firstStart);
        collections.openAll();
        const QString large(200'000, QLatin1Char('x'));
        const QString employees = collectionKey(CollectionId::Employees);
        QVERIFY(collections.apply(Change().insert(CollectionId::Employees, record("e1", large))));

        // The guest waits in memory: the disk has no room for it while the employee is there.
        QVERIFY(!collections.apply(Change().insert(CollectionId::Guests, record("g1", large))));
        // The refused write stays in memory and its collection is listed as unwritten, to be tried
        // again with the next change.
        QCOMPARE(collections.unwrittenCollections(), QStringList{"hotel_guests"});

        // Removing the employee, a collection written after the guests, makes the room.
        QVERIFY(collections.apply(Change().remove(CollectionId::Employees, "e1")));
        QVERIFY(!collections.hasUnwrittenChanges());
        QCOMPARE(store->itemCount(employees), 0);
        QCOMPARE(parsed(store->read("hotel_guests")).toArray().size(), 1);

        // A record that never fits stays waiting, but the removals written with it still go.
        QVERIFY(!collections.apply(Change().insert(CollectionId::Guests, record("g2", large + large))));
        // Answers false because g2 still cannot be written, although the removal of g1 has reached
        // the store.
        QVERIFY(!collections.apply(Change().remove(CollectionId::Guests, "g1")));
        QCOMPARE(store->itemCount(QStringLiteral("hotel_guests")), 0);
        QCOMPARE(collections.unwrittenCollections(), QStringList{"hotel_guests"});
        // In memory g2 alone is left, while the store holds no guest: the two differ until there
        // is room.
        QCOMPARE(collections.list(CollectionId::Guests).size(), 1);
    }

    void oneProgramHoldsAStoreWhateverThePathOrTheTemporaryFolder() {
        const QString folder = path(QStringLiteral("held"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/records.sqlite3");
        const QString linkedFolder = path(QStringLiteral("held-link"));
        const QString linkedFile = path(QStringLiteral("held-alias.sqlite3"));
        QVERIFY(QFile::link(folder, linkedFolder));
        auto first = RecordStore::open(file, nullptr);
        QVERIFY(first);
        // Made once the store exists, so that the link leads to a real file.
        QVERIFY(QFile::link(file, linkedFile));

        const QByteArray temporary = qgetenv("TMPDIR");
        QTemporaryDir otherTemporary;
        // The same store by way of a linked folder, of a linked file and of its own path. Each
        // must find it held, even from within the same program.
        for (const QString &other :
             QStringList{linkedFolder + QStringLiteral("/records.sqlite3"), linkedFile, file}) {
            // Another program may run with another temporary folder: a lock kept there would not
            // be seen by both.
            qputenv("TMPDIR", QFile::encodeName(otherTemporary.path()));
            QString error;
            RecordStore::OpenFailure why = RecordStore::OpenFailure::None;
            QVERIFY2(!RecordStore::open(other, &error, {}, &why), qPrintable(other));
            QCOMPARE(why, RecordStore::OpenFailure::Busy);
            QVERIFY2(error.contains(QStringLiteral("utilisée par un autre programme")), qPrintable(error));
            // The lock stands beside the real file, whatever path was given, which is what makes
            // the three openings meet.
            QCOMPARE(RecordStore::lockPath(other), file + QStringLiteral(".lock"));
        }
        // qputenv() sets a variable that was not set to an empty text, so in that case it is taken
        // away again, for the sake of later tests.
        qputenv("TMPDIR", temporary);
        if (temporary.isNull())
            qunsetenv("TMPDIR");

        // The lock goes with the program that held it.
        first.reset();
        QVERIFY(RecordStore::open(linkedFile, nullptr));
    }

    // Neither folder exists beforehand, so the store makes them itself and has to give them and
    // its files modes that shut out other users.
    void theStoreIsKeptFromTheOtherUsersOfTheComputer() {
        const QString folder = path(QStringLiteral("private/data"));
        const QString file = folder + QStringLiteral("/records.sqlite3");
        const QStringList files = {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm"),
                                   file + QStringLiteral(".lock")};
        {
            auto store = RecordStore::open(file, nullptr);
            QVERIFY(store);
            Collections collections(*store, firstStart);
            collections.openAll();
            QCOMPARE(modeOf(folder), 0700);
            // Looked at while the store is open, when the log, its index and the lock are there
            // beside the main file.
            for (const QString &each : files)
                QCOMPARE(modeOf(each), 0600);
            // A store left readable by an older version is tightened at its next start.
            for (const QString &each : files)
                QVERIFY(::chmod(QFile::encodeName(each).constData(), 0644) == 0);
        }
        // Once more after closing, so that the main file is surely too open when the next start
        // meets it.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        auto store = RecordStore::open(file, nullptr);
        QVERIFY(store);
        QVERIFY(store->read("hotel_rooms"));
        for (const QString &each : files) {
            // The log and its index may not exist at this moment; those that do must have been
            // tightened.
            if (QFileInfo::exists(each))
                QCOMPARE(modeOf(each), 0600);
        }
    }

    // Conversion writes the records a second time, so without giving room back the file would hold
    // about twice its data. The size, the report and its single appearance are checked.
    void aConvertedStoreTakesLittleMoreThanItsDataAndIsToldOnce() {
        const QString file = path(QStringLiteral("converted-then-compacted.sqlite3"));
        writeFirstLayout(file, false);
        // 3000 guests with names of 600 letters, over 1.8 MB, so that the old text far outweighs
        // the other rows in the comparison below.
        const QByteArray text = QJsonDocument(manyGuests(3000, 600)).toJson(QJsonDocument::Compact);
        {
            sqlite3 *db = nullptr;
            sqlite3_open(QFile::encodeName(file).constData(), &db);
            sqlite3_stmt *statement = nullptr;
            sqlite3_prepare_v2(db, "UPDATE records SET value = ?1 WHERE key = 'hotel_guests'", -1, &statement,
                               nullptr);
            sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_STATIC);
            QCOMPARE(sqlite3_step(statement), SQLITE_DONE);
            sqlite3_finalize(statement);
            sqlite3_close(db);
        }
        auto store = openStore(QStringLiteral("converted-then-compacted.sqlite3"));
        QVERIFY(store);
        // The log counts as well, since it takes room on the same disk; a log that does not exist
        // counts as 0.
        const qint64 onDisk = QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size();
        // Allows three tenths over the text for the pages and the ids of the rows, well under what
        // two copies would take.
        QVERIFY2(onDisk <= text.size() * 13 / 10,
                 qPrintable(QStringLiteral("%1 bytes on the disk for %2").arg(onDisk).arg(text.size())));
        QCOMPARE(QFileInfo(file + QStringLiteral("-wal")).size(), 0);
        QVERIFY(store->conversion());
        QCOMPARE(store->conversion()->lists, 3); // rooms, guests and orders; the bookings' text is broken
        // 3000 guests, one room and no order.
        QCOMPARE(store->conversion()->records, 3001);
        QVERIFY(store->conversion()->bytes > text.size());
        // Fixes how the numbers are written: 253542 with a narrow space between the thousands, and
        // 235800000 bytes rounded to 236 Mo.
        QCOMPARE(RecordStore::conversionMessage({.lists = 3, .records = 253'542, .bytes = 235'800'000}),
                 QStringLiteral("Mise à jour des données terminée : 253\u202f542 enregistrements de 3 listes "
                                "(236 Mo) ont été convertis."));

        // Told once: the next start has nothing to convert.
        store.reset();
        QVERIFY(!openStore(QStringLiteral("converted-then-compacted.sqlite3"))->conversion());
    }

    // Follows the guests through failures and a success on a store of 40 pages. A list that fails
    // again and again is reported at its first failure only; a write that succeeds makes it ready
    // to be reported again.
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

        // This guest would fit, but the list still holds the huge one, so the collection remains
        // unwritten and the user is not told twice.
        collections.apply(Change().insert(CollectionId::Guests, record("g2", "Rabe")));
        QCOMPARE(failed.size(), 1); // still failing: not told again

        // With the huge record gone the list fits: g2, which had been waiting, is written by this
        // removal.
        collections.apply(Change().remove(CollectionId::Guests, "g1"));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(parsed(store->read("hotel_guests")), QJsonValue(QJsonArray{record("g2", "Rabe")}));

        collections.apply(Change().insert(CollectionId::Guests, record("g3", huge)));
        QCOMPARE(failed.size(), 2); // failing again after a success: told again
    }
};

// The store and its collections need an event loop for signals and background reading, but no
// display.
QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
