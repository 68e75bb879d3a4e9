// The record store's two engines side by side (a desk's file, a shared server), then what holds
// when several desks write to one establishment at once.

#include "domain/Clock.h"
#include "store/Backup.h"
#include "store/Collections.h"
#include "store/RecordStore.h"
#include "store/SharedStore.h"
#include "support/TestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <map>

using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::testing;

namespace {

const QDateTime noon(QDate(2026, 3, 14), QTime(12, 0));

QJsonObject record(const QString &id, const QJsonObject &fields = {}) {
    QJsonObject object = fields;
    object.insert(QStringLiteral("id"), id);
    return object;
}

const QJsonObject *findRecord(const RecordList &list, const QString &id, QJsonObject *holder) {
    const qsizetype index = list.indexOfId(id);
    if (index < 0)
        return nullptr;
    *holder = list.at(index).toObject();
    return holder;
}

// One desk of the establishment: its own connection, its own collections.
struct Desk {
    std::unique_ptr<RecordStore> store;
    FixedClock clock{noon};
    std::unique_ptr<Collections> collections;

    explicit Desk(std::unique_ptr<RecordStore> opened)
        : store(std::move(opened)) {
        collections = std::make_unique<Collections>(*store, clock);
        collections->openAll();
    }
};

} // namespace

class TestSharedStore : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

    // A new empty store of the engine the row names.
    std::unique_ptr<RecordStore> openEmpty(const QString &engine) {
        QString error;
        if (engine == QLatin1String("local"))
            return RecordStore::open(m_dir.filePath(QStringLiteral("desk-%1.sqlite3").arg(++m_files)),
                                     &error);
        const std::optional<ServerSettings> server = freshDatabase();
        if (!server)
            return nullptr;
        std::unique_ptr<RecordStore> store = SharedStore::open(*server, &error);
        if (!store)
            qWarning("%s", qPrintable(error));
        return store;
    }

    static void engines() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("un poste (SQLite)") << QStringLiteral("local");
        QTest::newRow("base partagée (PostgreSQL)") << QStringLiteral("shared");
    }

    static bool needsServer(const QString &engine) {
        return engine == QLatin1String("shared") && !hasTestServer();
    }

    std::optional<ServerSettings> sharedDatabase() {
        return hasTestServer() ? freshDatabase() : std::nullopt;
    }

private Q_SLOTS:
    void textsListsAndTheirOrder_data() { engines(); }
    void textsListsAndTheirOrder() {
        QFETCH(QString, engine);
        if (needsServer(engine))
            QSKIP("no test server (run through scripts/with-test-server.sh)");
        const std::unique_ptr<RecordStore> store = openEmpty(engine);
        QVERIFY(store);
        const QString rooms = collectionKey(CollectionId::Rooms);
        QVERIFY(
            store->write(QStringLiteral("hotel_settings"), QStringLiteral("{\"name\":\"Hôtel Étoile\"}")));
        QVERIFY(store->transaction([&](StoreWriter &writer) {
            return writer.makeList(rooms, true) && writer.putItem(rooms, 30, "{\"id\":\"c\"}") &&
                   writer.putItem(rooms, 10, "{\"id\":\"a\"}") && writer.putItem(rooms, 20, "{\"id\":\"b\"}");
        }));
        QVERIFY(store->transaction([&](StoreWriter &writer) {
            return writer.removeItem(rooms, 20) && writer.putItem(rooms, 10, "{\"id\":\"a2\"}");
        }));
        QCOMPARE(store->read(QStringLiteral("hotel_settings")),
                 QStringLiteral("{\"name\":\"Hôtel Étoile\"}"));
        QCOMPARE(store->read(rooms), QStringLiteral("[{\"id\":\"a2\"},{\"id\":\"c\"}]"));
        QCOMPARE(store->holdsList(rooms), true);
        QCOMPARE(store->holdsList(QStringLiteral("hotel_settings")), false);
        QCOMPARE(store->itemCount(rooms), 2);
        QCOMPARE(store->keys(), (QStringList{QStringLiteral("hotel_settings"), rooms}));
        QList<qint64> positions;
        QVERIFY(store->forEachItem(rooms, [&](qint64 position, QByteArrayView) {
            positions << position;
            return true;
        }));
        QCOMPARE(positions, (QList<qint64>{10, 30}));

        // A transaction that fails leaves nothing of what it wrote.
        QVERIFY(!store->transaction([&](StoreWriter &writer) {
            return writer.putItem(rooms, 40, "{\"id\":\"d\"}") &&
                   writer.removeKey(QStringLiteral("hotel_settings")) && false;
        }));
        QCOMPARE(store->itemCount(rooms), 2);
        QVERIFY(store->read(QStringLiteral("hotel_settings")));

        QVERIFY(store->clear());
        QVERIFY(store->keys().isEmpty());
    }

    void collectionsAndBackupsOnEitherEngine_data() { engines(); }
    void collectionsAndBackupsOnEitherEngine() {
        QFETCH(QString, engine);
        if (needsServer(engine))
            QSKIP("no test server (run through scripts/with-test-server.sh)");
        QByteArray backup;
        {
            Desk desk(openEmpty(engine));
            QVERIFY(desk.store);
            QVERIFY(
                desk.collections->apply(Change().insert(CollectionId::Guests, record(QStringLiteral("g1")))));
            QVERIFY(desk.collections->apply(
                Change().insert(CollectionId::Guests, record(QStringLiteral("g2"), {{"name", "Rabe"}}))));
            QVERIFY(desk.collections->apply(Change().remove(CollectionId::Guests, QStringLiteral("g1"))));
            backup = desk.collections->backup();
        }
        // The backup of one engine restores on the other: the same file, the same records.
        const QString other =
            engine == QLatin1String("local") ? QStringLiteral("shared") : QStringLiteral("local");
        if (needsServer(other))
            return;
        const std::unique_ptr<RecordStore> target = openEmpty(other);
        QVERIFY(target);
        QVERIFY(restoreBackup(*target, backup));
        QCOMPARE(buildBackup(*target), backup);
        Collections reopened(*target, FixedClock(noon));
        reopened.openAll();
        const RecordList &guests = reopened.list(CollectionId::Guests);
        QCOMPARE(guests.size(), 1);
        QCOMPARE(guests.at(0).toObject().value("name").toString(), QStringLiteral("Rabe"));
    }

    void aWrongPasswordOrAnAbsentServerIsToldPlainly() {
        if (!hasTestServer())
            QSKIP("no test server (run through scripts/with-test-server.sh)");
        ServerSettings wrong = testServer(QStringLiteral("postgres"));
        wrong.password = QStringLiteral("pas le bon");
        QString error;
        RecordStore::OpenFailure failure = RecordStore::OpenFailure::None;
        QVERIFY(!SharedStore::open(wrong, &error, {}, &failure));
        QCOMPARE(failure, RecordStore::OpenFailure::Refused);
        QVERIFY2(error.contains(QStringLiteral("mot de passe est incorrect")), qPrintable(error));
        QVERIFY(!wrong.password.isEmpty() && !error.contains(wrong.password));
        QCOMPARE(SharedStore::testConnection(wrong), error);

        ServerSettings absent = testServer(QStringLiteral("postgres"));
        absent.port = 1; // nothing listens there
        QVERIFY(!SharedStore::open(absent, &error, {}, &failure));
        QCOMPARE(failure, RecordStore::OpenFailure::Unreachable);
        QVERIFY2(error.contains(QStringLiteral("ne répond pas")) && error.contains(absent.description()),
                 qPrintable(error));
        QVERIFY(SharedStore::testConnection(testServer(QStringLiteral("postgres"))).isEmpty());
    }

    // A change made at one desk is at the other without any action there: told by the server,
    // taken into memory, and the views told as for a change of their own.
    void aChangeAtOneDeskReachesTheOther() {
        const std::optional<ServerSettings> server = sharedDatabase();
        if (!server)
            QSKIP("no test server (run through scripts/with-test-server.sh)");
        QString error;
        Desk reception(SharedStore::open(*server, &error));
        Desk till(SharedStore::open(*server, &error));
        QVERIFY2(reception.store && till.store, qPrintable(error));
        QVERIFY(reception.collections->apply(
            Change().insert(CollectionId::Guests, record(QStringLiteral("g1"), {{"name", "Rakoto"}}))));
        QVERIFY(till.collections->list(CollectionId::Guests).indexOfId(QStringLiteral("g1")) >= 0);

        QSignalSpy told(till.collections.get(), &Collections::changed);
        QVERIFY(reception.collections->apply(
            Change()
                .replace(CollectionId::Guests, record(QStringLiteral("g1"), {{"name", "Rakotobe"}}))
                .insert(CollectionId::Guests, record(QStringLiteral("g2")))));
        QTRY_VERIFY_WITH_TIMEOUT(told.count() > 0, 1000);
        QJsonObject held;
        QVERIFY(findRecord(till.collections->list(CollectionId::Guests), QStringLiteral("g1"), &held));
        QCOMPARE(held.value("name").toString(), QStringLiteral("Rakotobe"));
        QVERIFY(till.collections->list(CollectionId::Guests).indexOfId(QStringLiteral("g2")) >= 0);

        told.clear();
        QVERIFY(reception.collections->apply(Change().remove(CollectionId::Guests, QStringLiteral("g1"))));
        QTRY_VERIFY_WITH_TIMEOUT(
            till.collections->list(CollectionId::Guests).indexOfId(QStringLiteral("g1")) < 0, 1000);
        QCOMPARE(QJsonDocument(till.collections->list(CollectionId::Guests).toArray()).toJson(),
                 QJsonDocument(reception.collections->list(CollectionId::Guests).toArray()).toJson());
    }

    // Two desks cashing the same order: the second decides on the order as the first left it, even
    // though it has not heard of it yet.
    void aRuleDecidesOnWhatTheOtherDesksWrote() {
        const std::optional<ServerSettings> server = sharedDatabase();
        if (!server)
            QSKIP("no test server (run through scripts/with-test-server.sh)");
        QString error;
        Desk reception(SharedStore::open(*server, &error));
        Desk till(SharedStore::open(*server, &error));
        QVERIFY2(reception.store && till.store, qPrintable(error));
        QVERIFY(reception.collections->apply(
            Change().insert(CollectionId::Orders, record(QStringLiteral("o1"), {{"status", "served"}}))));
        QVERIFY(till.collections->list(CollectionId::Orders).indexOfId(QStringLiteral("o1")) >= 0);

        const auto cashIn = [](Collections &collections) {
            return [&collections] {
                const RecordList &orders = collections.list(CollectionId::Orders);
                const qsizetype index = orders.indexOfId(QStringLiteral("o1"));
                QJsonObject order = orders.at(index).toObject();
                if (order.value("status") == QLatin1String("paid"))
                    return Decision::refused(QStringLiteral("Cette commande est déjà payée."));
                order.insert(QStringLiteral("status"), QStringLiteral("paid"));
                return Decision::accepted(
                    Change()
                        .replace(CollectionId::Orders, order)
                        .insert(CollectionId::Transactions,
                                record(QStringLiteral("t-") + QString::number(quintptr(&collections)))));
            };
        };
        // Neither desk runs its event loop in between: the till has not been told of the payment.
        QVERIFY(reception.collections->decideAndApply(cashIn(*reception.collections)).isAccepted());
        const Decision second = till.collections->decideAndApply(cashIn(*till.collections));
        QVERIFY(second.isRefused());
        QCOMPARE(second.message, QStringLiteral("Cette commande est déjà payée."));
        QCOMPARE(till.collections->list(CollectionId::Transactions).size(), 1);
    }

    // Several desks writing at once, each deciding by rules that read the collections: no order
    // paid twice, each product's stock equal to its movements, every acknowledged change present.
    void desksWritingAtOnceKeepTheInvariants() {
        const std::optional<ServerSettings> server = sharedDatabase();
        if (!server)
            QSKIP("no test server (run through scripts/with-test-server.sh)");
        constexpr int desks = 4;
        constexpr int actions = 60;
        constexpr int products = 3;
        constexpr int orders = 20;
        {
            QString error;
            Desk office(SharedStore::open(*server, &error));
            QVERIFY2(office.store, qPrintable(error));
            Change start;
            for (int p = 0; p < products; ++p)
                start.insert(CollectionId::Inventory, record(QStringLiteral("p%1").arg(p), {{"stock", 25}}));
            for (int o = 0; o < orders; ++o)
                start.insert(CollectionId::Orders,
                             record(QStringLiteral("o%1").arg(o), {{"status", "served"}}));
            QVERIFY(office.collections->apply(start));
        }

        std::atomic<int> failures{0};
        std::vector<QStringList> acknowledged(desks);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int d = 0; d < desks; ++d) {
            threads.emplace_back(QThread::create([&, d] {
                QString error;
                std::unique_ptr<RecordStore> store = SharedStore::open(*server, &error);
                if (!store) {
                    ++failures;
                    return;
                }
                FixedClock clock(noon);
                Collections collections(*store, clock);
                collections.openAll();
                QRandomGenerator random(quint32(d + 1));
                for (int a = 0; a < actions; ++a) {
                    const QString id = QStringLiteral("d%1-%2").arg(d).arg(a);
                    Decision decision;
                    if (random.bounded(2) == 0) {
                        const QString product = QStringLiteral("p%1").arg(random.bounded(products));
                        decision = collections.decideAndApply([&] {
                            const RecordList &inventory = collections.list(CollectionId::Inventory);
                            QJsonObject item = inventory.at(inventory.indexOfId(product)).toObject();
                            const int stock = item.value("stock").toInt();
                            if (stock <= 0)
                                return Decision::refused(QStringLiteral("Stock insuffisant"));
                            item.insert(QStringLiteral("stock"), stock - 1);
                            return Decision::accepted(
                                Change()
                                    .replace(CollectionId::Inventory, item)
                                    .insert(CollectionId::StockMovements,
                                            record(id, {{"product", product}, {"quantity", -1}})));
                        });
                    } else {
                        const QString order = QStringLiteral("o%1").arg(random.bounded(orders));
                        decision = collections.decideAndApply([&] {
                            const RecordList &list = collections.list(CollectionId::Orders);
                            QJsonObject item = list.at(list.indexOfId(order)).toObject();
                            if (item.value("status") == QLatin1String("paid"))
                                return Decision::refused(QStringLiteral("déjà payée"));
                            item.insert(QStringLiteral("status"), QStringLiteral("paid"));
                            return Decision::accepted(
                                Change()
                                    .replace(CollectionId::Orders, item)
                                    .insert(CollectionId::Transactions, record(id, {{"order", order}})));
                        });
                    }
                    if (decision.isAccepted())
                        acknowledged[std::size_t(d)] << id;
                }
            }));
            threads.back()->start();
        }
        for (const std::unique_ptr<QThread> &thread : threads)
            thread->wait();
        QCOMPARE(failures.load(), 0);

        QString error;
        Desk check(SharedStore::open(*server, &error));
        const RecordList &movements = check.collections->list(CollectionId::StockMovements);
        const RecordList &transactions = check.collections->list(CollectionId::Transactions);
        std::map<QString, int> taken;
        for (const QJsonValue movement : movements)
            taken[movement.toObject().value("product").toString()] += 1;
        const RecordList &inventory = check.collections->list(CollectionId::Inventory);
        for (int p = 0; p < products; ++p) {
            const QString id = QStringLiteral("p%1").arg(p);
            QCOMPARE(inventory.at(inventory.indexOfId(id)).toObject().value("stock").toInt(), 25 - taken[id]);
        }
        std::map<QString, int> payments;
        for (const QJsonValue transaction : transactions)
            payments[transaction.toObject().value("order").toString()] += 1;
        const RecordList &orderList = check.collections->list(CollectionId::Orders);
        for (int o = 0; o < orders; ++o) {
            const QString id = QStringLiteral("o%1").arg(o);
            const int paid = payments[id];
            QVERIFY2(paid <= 1, qPrintable(id));
            QCOMPARE(paid == 1, orderList.at(orderList.indexOfId(id)).toObject().value("status") ==
                                    QLatin1String("paid"));
        }
        for (const QStringList &ids : acknowledged) {
            for (const QString &id : ids)
                QVERIFY2(movements.indexOfId(id) >= 0 || transactions.indexOfId(id) >= 0, qPrintable(id));
        }
    }

    // A restore at one desk replaces the records of every desk: the others read them again.
    void aRestoreReachesEveryDesk() {
        const std::optional<ServerSettings> server = sharedDatabase();
        if (!server)
            QSKIP("no test server (run through scripts/with-test-server.sh)");
        QString error;
        Desk office(SharedStore::open(*server, &error));
        Desk till(SharedStore::open(*server, &error));
        QVERIFY2(office.store && till.store, qPrintable(error));
        QVERIFY(
            office.collections->apply(Change().insert(CollectionId::Guests, record(QStringLiteral("kept")))));
        const QByteArray backup = office.collections->backup();
        QVERIFY(office.collections->apply(
            Change().insert(CollectionId::Guests, record(QStringLiteral("later")))));
        QTRY_VERIFY_WITH_TIMEOUT(
            till.collections->list(CollectionId::Guests).indexOfId(QStringLiteral("later")) >= 0, 1000);

        QVERIFY(office.collections->restore(backup));
        QTRY_VERIFY_WITH_TIMEOUT(
            till.collections->list(CollectionId::Guests).indexOfId(QStringLiteral("later")) < 0, 1000);
        QVERIFY(till.collections->list(CollectionId::Guests).indexOfId(QStringLiteral("kept")) >= 0);
        // The till goes on writing on the restored records.
        QVERIFY(
            till.collections->apply(Change().insert(CollectionId::Guests, record(QStringLiteral("after")))));
        office.collections->openAll();
        QCOMPARE(QJsonDocument(office.collections->list(CollectionId::Guests).toArray()).toJson(),
                 QJsonDocument(till.collections->list(CollectionId::Guests).toArray()).toJson());
    }

    // A desk killed in the middle of a write, its change numbered and rows of it written but not
    // committed: the desk waiting for the lock writes as soon as the server sees the dead
    // connection, on the records as the others left them; nothing of the dead desk's change is
    // anywhere, and the desks catch up across the number it left unused.
    void aDeskKilledMidWriteLeavesNothingHalfWritten() {
        const std::optional<ServerSettings> server = sharedDatabase();
        if (!server)
            QSKIP("no test server (run through scripts/with-test-server.sh)");
        QString error;
        Desk reception(SharedStore::open(*server, &error));
        QVERIFY2(reception.store, qPrintable(error));
        QVERIFY(reception.collections->apply(
            Change().insert(CollectionId::Guests, record(QStringLiteral("first"), {{"name", "Rakoto"}}))));

        // The till is open before the dying desk writes; it writes once told to.
        QSemaphore tillOpen;
        QSemaphore tillGo;
        QStringList tillSaw;
        qint64 tillSequence = 0;
        QString tillError;
        std::unique_ptr<QThread> till(QThread::create([&] {
            QString failure;
            std::unique_ptr<RecordStore> store = SharedStore::open(*server, &failure);
            tillOpen.release();
            if (!store) {
                tillError = failure;
                return;
            }
            Desk desk(std::move(store));
            tillGo.acquire();
            const Decision decision = desk.collections->decideAndApply(
                [&] {
                    for (const QJsonValue guest : desk.collections->list(CollectionId::Guests)) {
                        const QJsonObject object = guest.toObject();
                        tillSaw << object.value("id").toString() + QLatin1Char(':') +
                                       object.value("name").toString();
                    }
                    return Decision::accepted(
                        Change().insert(CollectionId::Guests, record(QStringLiteral("after"))));
                },
                &failure);
            if (decision.isAccepted())
                tillSequence = desk.store->lastSequence();
            else
                tillError = failure;
        }));
        till->start();
        tillOpen.acquire();

        QProcess dying;
        dying.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        dying.start(QStringLiteral(ORVALIA_DYING_DESK), {server->database});
        QStringList acknowledged;
        qint64 lost = 0;
        while (lost == 0 && (dying.canReadLine() || dying.waitForReadyRead(30000))) {
            while (dying.canReadLine()) {
                const QString line = QString::fromUtf8(dying.readLine()).trimmed();
                if (line.startsWith(QLatin1String("acknowledged ")))
                    acknowledged << line.section(QLatin1Char(' '), 1);
                else if (line.startsWith(QLatin1String("inside ")))
                    lost = line.section(QLatin1Char(' '), 1).toLongLong();
            }
        }
        QCOMPARE(acknowledged, (QStringList{QStringLiteral("acked-1"), QStringLiteral("acked-2")}));
        QVERIFY(lost > 0);

        // The till waits for the lock the dying desk holds; then the dying desk is gone.
        tillGo.release();
        const QByteArray waiting =
            "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"
            " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())";
        QTRY_COMPARE_WITH_TIMEOUT(askServer(*server, waiting), std::optional<qint64>(1), 10000);
        dying.write("die\n");
        QVERIFY(dying.waitForFinished(30000));
        QCOMPARE(dying.exitStatus(), QProcess::CrashExit);
        QVERIFY(till->wait(30000));
        QVERIFY2(tillError.isEmpty(), qPrintable(tillError));
        // The till decided on every committed change and on nothing of the dead one.
        tillSaw.sort();
        QCOMPARE(tillSaw, (QStringList{QStringLiteral("acked-1:Rasoa"), QStringLiteral("acked-2:Rasoa"),
                                       QStringLiteral("first:Rakoto")}));
        QVERIFY(tillSequence > lost);
        QCOMPARE(askServer(*server,
                           "SELECT count(*) FROM orvalia_changes WHERE seq = " + QByteArray::number(lost)),
                 std::optional<qint64>(0));

        // The reception is told and catches up across the gap; a desk opening now reads the same.
        QTRY_VERIFY_WITH_TIMEOUT(
            reception.collections->list(CollectionId::Guests).indexOfId(QStringLiteral("after")) >= 0, 2000);
        Desk office(SharedStore::open(*server, &error));
        QVERIFY2(office.store, qPrintable(error));
        for (const Desk *desk : {&reception, &office}) {
            const RecordList &guests = desk->collections->list(CollectionId::Guests);
            for (const char *id : {"first", "acked-1", "acked-2", "after"})
                QVERIFY2(guests.indexOfId(QLatin1String(id)) >= 0, id);
            QCOMPARE(guests.size(), 4);
            QJsonObject held;
            QVERIFY(findRecord(guests, QStringLiteral("acked-1"), &held));
            QCOMPARE(held.value("name").toString(), QStringLiteral("Rasoa"));
            QVERIFY(desk->collections->list(CollectionId::Orders).isEmpty());
        }
        QCOMPARE(QJsonDocument(reception.collections->list(CollectionId::Guests).toArray()).toJson(),
                 QJsonDocument(office.collections->list(CollectionId::Guests).toArray()).toJson());
    }

    // The server stopped during work: the action is refused, nothing is half-written and the
    // collections stay as they were; once it is back, the desk writes again and catches up.
    void theServerLostAndBack() {
        const std::optional<ServerSettings> server = sharedDatabase();
        if (!server)
            QSKIP("no test server (run through scripts/with-test-server.sh)");
        QString error;
        Desk reception(SharedStore::open(*server, &error));
        QVERIFY2(reception.store, qPrintable(error));
        QVERIFY(reception.collections->apply(
            Change().insert(CollectionId::Guests, record(QStringLiteral("g1")))));

        QVERIFY(controlServer(QStringLiteral("stop")));
        const Decision lost = reception.collections->decideAndApply([] {
            return Decision::accepted(Change().insert(CollectionId::Guests, record(QStringLiteral("g2"))));
        });
        const bool restarted = controlServer(QStringLiteral("start"));
        QVERIFY(restarted);
        QVERIFY(lost.isRefused());
        QVERIFY2(lost.message.contains(QStringLiteral("ne répond pas")), qPrintable(lost.message));
        QCOMPARE(reception.collections->list(CollectionId::Guests).size(), 1);
        QVERIFY(!reception.collections->hasUnwrittenChanges());

        // Back: another desk writes, this one catches up and writes again.
        Desk till(SharedStore::open(*server, &error));
        QVERIFY2(till.store, qPrintable(error));
        QVERIFY(till.collections->apply(Change().insert(CollectionId::Guests, record(QStringLiteral("g3")))));
        QTRY_VERIFY_WITH_TIMEOUT(
            reception.collections->list(CollectionId::Guests).indexOfId(QStringLiteral("g3")) >= 0, 6000);
        QVERIFY(reception.collections->apply(
            Change().insert(CollectionId::Guests, record(QStringLiteral("g4")))));
        QTRY_COMPARE_WITH_TIMEOUT(till.collections->list(CollectionId::Guests).size(), 3, 2000);
    }
};

QTEST_GUILESS_MAIN(TestSharedStore)
#include "tst_sharedstore.moc"
