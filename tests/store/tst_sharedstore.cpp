// The record store's two engines side by side (a desk's file, a shared server), then what holds
// when several desks write to one establishment at once.

#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "domain/frontdesk/Billing.h"
#include "domain/frontdesk/Booking.h"
#include "domain/frontdesk/Room.h"
#include "domain/ledger/Transaction.h"
#include "domain/restaurant/Orders.h"
#include "domain/restaurant/Stock.h"
#include "domain/restaurant/Supply.h"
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

#include <array>
#include <deque>
#include <functional>
#include <map>

using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::testing;

namespace {

// Runs the record store through raw transactions and through collections, on a local SQLite file
// and on a PostgreSQL database. The tests on several desks open one Desk per connection, let one
// of them write, and check what the others hold, either at their next decision or once the event
// loop has brought them the news. Where desks must write at the same time, threads or a second
// process play them, and semaphores or a polled server query fix the order. Tests that need the
// server are skipped without one. All desks built here share this fixed noon, so dates in the
// records don't depend on the day of the run.
const QDateTime noon(QDate(2026, 3, 14), QTime(12, 0));

// The id goes in last and so replaces an "id" already among the fields; the caller's object is
// left as it was, since the insertion is made on a copy.
QJsonObject record(const QString &id, const QJsonObject &fields = {}) {
    QJsonObject object = fields;
    object.insert(QStringLiteral("id"), id);
    return object;
}

// The record is copied into the caller's holder because the list hands out values, not objects
// that could be pointed at. The result is either that holder or null, and on null the holder keeps
// what it had, so the result has to be checked before the holder is read.
const QJsonObject *findRecord(const RecordList &list, const QString &id, QJsonObject *holder) {
    const qsizetype index = list.indexOfId(id);
    if (index < 0)
        return nullptr;
    *holder = list.at(index).toObject();
    return holder;
}

// One desk of the establishment: its own connection, its own collections.
struct Desk {
    // Declared before the clock and the collections, which makes it the last of the three to be
    // destroyed: the collections are built on this store and this clock and must go first.
    std::unique_ptr<RecordStore> store;
    FixedClock clock{noon};
    std::unique_ptr<Collections> collections;

    // The store must not be null here, as it is dereferenced at once; the constructor taking
    // server settings is the one that copes with a failed opening.
    explicit Desk(std::unique_ptr<RecordStore> opened)
        : store(std::move(opened)) {
        collections = std::make_unique<Collections>(*store, clock);
        collections->openAll();
    }
    // A desk on the server; without a store when it cannot be reached (`error` says why).
    explicit Desk(const ServerSettings &server) {
        // When opening fails, both store and collections stay null, so a test checks `store`
        // before it touches `collections`.
        store = SharedStore::open(server, &error);
        if (store) {
            collections = std::make_unique<Collections>(*store, clock);
            collections->openAll();
        }
    }
    // The guests as this desk holds them, to compare desks.
    QByteArray guestsText() const {
        // Both the content and the order of the list count in the comparison. Within a record the
        // keys come out sorted, so two desks that built the same record in different ways still
        // give the same text.
        return QJsonDocument(collections->list(CollectionId::Guests).toArray()).toJson();
    }

    QString error;
};

// Identifiers of one desk: distinct from every other desk's, so that the records two desks add
// at once never share an id.
class DeskIds final : public IdSource {
public:
    // The prefix is what keeps desks apart, because every instance counts from 1. With prefix "d0"
    // the first ids are "d0-id-1" and "d0-b1"; the two kinds have their own counters and markers,
    // so they don't collide with each other either.
    explicit DeskIds(QString prefix)
        : m_prefix(std::move(prefix)) {}
    QString newId() override { return m_prefix + QStringLiteral("-id-%1").arg(++m_next); }
    QString newShortId() override { return m_prefix + QStringLiteral("-b%1").arg(++m_nextShort); }

private:
    QString m_prefix;
    int m_next = 0;
    int m_nextShort = 0;
};

// The operations the desks of the contention test make, as a cashier or a receptionist would.
enum class Operation { Order, CashIn, AddToBill, Booking, Supply, SettleBill };
// Must equal the number of values in Operation: the values, counted from 0, serve as indexes into
// arrays of this size, and the checks go through 0 to 5 by casting the index back.
constexpr int operationCount = 6;

const char *operationName(Operation operation) {
    switch (operation) {
    case Operation::Order:
        return "confirmOrder";
    case Operation::CashIn:
        return "cashInOrder";
    case Operation::AddToBill:
        return "addOrderToBill";
    case Operation::Booking:
        return "saveBooking";
    case Operation::Supply:
        return "saveSupply";
    case Operation::SettleBill:
        return "settleClientBill";
    }
    return "?";
}

// A form filled on what the desk knew when it was opened, confirmed later: its rule then decides
// on the records as every desk left them.
struct OpenForm {
    Operation operation = Operation::Order;
    // Runs after openForm has returned, so what was typed in the form is captured by value and the
    // collections by reference. That is what makes the rule judge old input against present
    // records.
    std::function<Decision()> decide;
};

// What one desk saw of its decisions.
struct DeskReport {
    // Accepted decisions per operation, indexed like the refusals beside it. A desk's thread fills
    // its own report without a lock; the main thread reads it once that thread has ended.
    std::array<int, operationCount> accepted{};
    std::array<QStringList, operationCount> refusals;
    QStringList faults;                               // what must never happen
    QList<std::pair<CollectionId, QString>> inserted; // the records each accepted change added
    QStringList paid;                                 // orders and bookings an accepted change paid
    QStringList onBill;                               // orders an accepted change put on a bill
};

} // namespace

// Functions ending in _data supply the rows for the test of the same name, and the plain private
// functions are helpers that Qt Test doesn't run. Tests share the object but not their records: a
// store comes from a new file name or from freshDatabase.
class TestSharedStore : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Increased before use, so the files are desk-1.sqlite3, desk-2.sqlite3 and so on, and no two
    // rows open the same file in the shared folder.
    int m_files = 0;

    // A new empty store of the engine the row names.
    std::unique_ptr<RecordStore> openEmpty(const QString &engine) {
        QString error;
        if (engine == QLatin1String("local"))
            return RecordStore::open(m_dir.filePath(QStringLiteral("desk-%1.sqlite3").arg(++m_files)),
                                     &error);
        // No database means a null store, which the caller has to test for.
        const std::optional<ServerSettings> server = freshDatabase();
        if (!server)
            return nullptr;
        // The caller gets nothing but a null pointer on failure, so the server's reason is printed
        // here or it would be lost.
        std::unique_ptr<RecordStore> store = SharedStore::open(*server, &error);
        if (!store)
            qWarning("%s", qPrintable(error));
        return store;
    }

    // One row per engine, so that the same test body holds both to the same behaviour. The column
    // name has to match the QFETCH in the tests that use these rows.
    static void engines() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("un poste (SQLite)") << QStringLiteral("local");
        QTest::newRow("base partagée (PostgreSQL)") << QStringLiteral("shared");
    }

    // True for the shared row alone, so a computer without a test server still runs the SQLite
    // row.
    static bool needsServer(const QString &engine) {
        return engine == QLatin1String("shared") && !hasTestServer();
    }

    // Callers skip their test when this is empty. The value has to be fetched once and kept, as a
    // second call would ask for another fresh database.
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
        // The items are written at positions 30, 10 and 20 on purpose: the list has to come back
        // in the order of positions, not in the order of writing.
        QVERIFY(store->transaction([&](StoreWriter &writer) {
            return writer.makeList(rooms, true) && writer.putItem(rooms, 30, "{\"id\":\"c\"}") &&
                   writer.putItem(rooms, 10, "{\"id\":\"a\"}") && writer.putItem(rooms, 20, "{\"id\":\"b\"}");
        }));
        // Position 10 is written a second time and must replace "a" by "a2" rather than add an
        // item, while 20 goes. What is left is a2 at 10 and c at 30, which the checks below read
        // back in several ways.
        QVERIFY(store->transaction([&](StoreWriter &writer) {
            return writer.removeItem(rooms, 20) && writer.putItem(rooms, 10, "{\"id\":\"a2\"}");
        }));
        QCOMPARE(store->read(QStringLiteral("hotel_settings")),
                 QStringLiteral("{\"name\":\"Hôtel Étoile\"}"));
        QCOMPARE(store->read(rooms), QStringLiteral("[{\"id\":\"a2\"},{\"id\":\"c\"}]"));
        QCOMPARE(store->holdsList(rooms), true);
        // A key holding a text is not a list, even though it is present in the store and shows
        // among the keys.
        QCOMPARE(store->holdsList(QStringLiteral("hotel_settings")), false);
        QCOMPARE(store->itemCount(rooms), 2);
        QCOMPARE(store->keys(), (QStringList{QStringLiteral("hotel_settings"), rooms}));
        QList<qint64> positions;
        QVERIFY(store->forEachItem(rooms, [&](qint64 position, QByteArrayView) {
            positions << position;
            return true;
        }));
        // Positions are not renumbered when an item goes: the gap left by 20 stays, so a position
        // keeps naming the same item.
        QCOMPARE(positions, (QList<qint64>{10, 30}));

        // A transaction that fails leaves nothing of what it wrote.
        QVERIFY(!store->transaction([&](StoreWriter &writer) {
            // The trailing false comes after both writes on purpose. They have to succeed first,
            // so that the answer of the function alone undoes them; the count of 2 and the
            // settings still being there show that it did.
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
        // Kept outside the block so that the desk, with its store, is closed before the backup is
        // restored elsewhere.
        QByteArray backup;
        {
            Desk desk(openEmpty(engine));
            QVERIFY(desk.store);
            QVERIFY(
                desk.collections->apply(Change().insert(CollectionId::Guests, record(QStringLiteral("g1")))));
            QVERIFY(desk.collections->apply(
                Change().insert(CollectionId::Guests, record(QStringLiteral("g2"), {{"name", "Rabe"}}))));
            // With g1 removed again, the backup should hold g2 alone. A backup that brought back
            // removed records would show below as two guests.
            QVERIFY(desk.collections->apply(Change().remove(CollectionId::Guests, QStringLiteral("g1"))));
            backup = desk.collections->backup();
        }
        // The backup of one engine restores on the other: the same file, the same records.
        const QString other =
            engine == QLatin1String("local") ? QStringLiteral("shared") : QStringLiteral("local");
        // On the local row without a server, the part on SQLite has already been checked; there is
        // then no second engine to restore on, and the row ends as passed.
        if (needsServer(other))
            return;
        const std::unique_ptr<RecordStore> target = openEmpty(other);
        QVERIFY(target);
        QVERIFY(restoreBackup(*target, backup));
        // The comparison is byte for byte, so a backup may hold nothing that depends on the engine
        // it was taken from.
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
        // The failure is told twice: as text for the user and as a kind the program can act on. A
        // server that answers but turns the desk away is Refused, one that doesn't answer is
        // Unreachable.
        QVERIFY(!SharedStore::open(wrong, &error, {}, &failure));
        QCOMPARE(failure, RecordStore::OpenFailure::Refused);
        QVERIFY2(error.contains(QStringLiteral("mot de passe est incorrect")), qPrintable(error));
        // The message must not show the password that was tried. The password is checked to be
        // filled in first because any text contains the empty string, which would make the search
        // meaningless.
        QVERIFY(!wrong.password.isEmpty() && !error.contains(wrong.password));
        // testConnection gives the same text as a failed opening, and an empty text when the
        // connection works, as the last line of this test checks.
        QCOMPARE(SharedStore::testConnection(wrong), error);

        ServerSettings absent = testServer(QStringLiteral("postgres"));
        absent.port = 1; // nothing listens there
        QVERIFY(!SharedStore::open(absent, &error, {}, &failure));
        QCOMPARE(failure, RecordStore::OpenFailure::Unreachable);
        // The message has to name the server that was tried, so that a wrong address or port can
        // be seen in it.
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
        Desk reception(*server);
        Desk till(*server);
        QVERIFY2(reception.store && till.store, qPrintable(reception.error + till.error));
        QVERIFY(reception.collections->apply(
            Change().insert(CollectionId::Guests, record(QStringLiteral("g1"), {{"name", "Rakoto"}}))));
        // No event loop has run since the other desk wrote, so the till's first reading of the
        // list must already give g1. It also makes sure that the till holds the old name before
        // the change that follows.
        QVERIFY(till.collections->list(CollectionId::Guests).indexOfId(QStringLiteral("g1")) >= 0);

        // Set up after the first insertion, so that what it counts comes from the change below and
        // not from the arrival of g1.
        QSignalSpy told(till.collections.get(), &Collections::changed);
        QVERIFY(reception.collections->apply(
            Change()
                .replace(CollectionId::Guests, record(QStringLiteral("g1"), {{"name", "Rakotobe"}}))
                .insert(CollectionId::Guests, record(QStringLiteral("g2")))));
        // The macro runs the event loop while it waits, which the till needs to hear from the
        // server; a plain check here would look before any news could arrive. The limit of one
        // second is part of what is asked of the store.
        QTRY_VERIFY_WITH_TIMEOUT(told.count() > 0, 1000);
        QJsonObject held;
        QVERIFY(findRecord(till.collections->list(CollectionId::Guests), QStringLiteral("g1"), &held));
        QCOMPARE(held.value("name").toString(), QStringLiteral("Rakotobe"));
        QVERIFY(till.collections->list(CollectionId::Guests).indexOfId(QStringLiteral("g2")) >= 0);

        told.clear();
        QVERIFY(reception.collections->apply(Change().remove(CollectionId::Guests, QStringLiteral("g1"))));
        QTRY_VERIFY_WITH_TIMEOUT(
            till.collections->list(CollectionId::Guests).indexOfId(QStringLiteral("g1")) < 0, 1000);
        // Beyond holding the right guests, both desks must hold them in the same order with the
        // same fields.
        QCOMPARE(till.guestsText(), reception.guestsText());
    }

    // Two desks cashing the same order: the second decides on the order as the first left it, even
    // though it has not heard of it yet.
    void aRuleDecidesOnWhatTheOtherDesksWrote() {
        const std::optional<ServerSettings> server = sharedDatabase();
        if (!server)
            QSKIP("no test server (run through scripts/with-test-server.sh)");
        Desk reception(*server);
        Desk till(*server);
        QVERIFY2(reception.store && till.store, qPrintable(reception.error + till.error));
        QVERIFY(reception.collections->apply(
            Change().insert(CollectionId::Orders, record(QStringLiteral("o1"), {{"status", "served"}}))));
        // Puts the order in the till's memory as "served". Without this reading, the till could
        // meet the order for the first time after the payment, and the test would say nothing
        // about a desk deciding on old records.
        QVERIFY(till.collections->list(CollectionId::Orders).indexOfId(QStringLiteral("o1")) >= 0);

        // Builds the rule for one desk. The order is read inside the inner function, when
        // decideAndApply calls it, and not when the rule is made; reading it here would settle the
        // question on old records.
        const auto cashIn = [](Collections &collections) {
            return [&collections] {
                const RecordList &orders = collections.list(CollectionId::Orders);
                const qsizetype index = orders.indexOfId(QStringLiteral("o1"));
                QJsonObject order = orders.at(index).toObject();
                if (order.value("status") == QLatin1String("paid"))
                    return Decision::refused(QStringLiteral("Cette commande est déjà payée."));
                order.insert(QStringLiteral("status"), QStringLiteral("paid"));
                // The transaction's id is made from the address of the desk's collections, so the
                // two desks would write different ids. A double payment would then show as two
                // transactions, not be hidden by one id overwriting or clashing with the other.
                return Decision::accepted(
                    Change()
                        .replace(CollectionId::Orders, order)
                        .insert(CollectionId::Transactions,
                                record(QStringLiteral("t-") + QString::number(quintptr(&collections)))));
            };
        };
        // Neither desk runs its event loop in between: the till has not been told of the payment.
        QVERIFY(reception.collections->decideAndApply(cashIn(*reception.collections)).isAccepted());
        // For this to be refused, decideAndApply must bring the till's records up to date before
        // it calls the rule, since nothing else has told the till.
        const Decision second = till.collections->decideAndApply(cashIn(*till.collections));
        QVERIFY(second.isRefused());
        QCOMPARE(second.message, QStringLiteral("Cette commande est déjà payée."));
        QCOMPARE(till.collections->list(CollectionId::Transactions).size(), 1);
    }

    // Several desks on one server, each confirming at random, through the program's own rules,
    // forms it opened a moment before: orders taking stock, cash-ins, orders put on a guest's bill,
    // bookings, supplies and client bills settled. Then, read by a desk opening afterwards: no order
    // or stay paid twice, each product's stock equal to its movements, no two bookings holding a
    // room on one night, every acknowledged change present; and each rule has refused what another
    // confirmation made impossible meanwhile. The draws are seeded per desk (d0 draws with seed 1…).
    void desksWritingAtOnceKeepTheInvariants() {
        const std::optional<ServerSettings> server = sharedDatabase();
        if (!server)
            QSKIP("no test server (run through scripts/with-test-server.sh)");
        // Four desks with 80 forms each make 320 confirmations, spread over few rooms, guests,
        // tables and products so that they often meet on the same record.
        constexpr int desks = 4;
        constexpr int actions = 80;
        // The queue reaches three forms before the oldest is confirmed, so a form is decided after
        // two later ones were filled, which leaves the other desks time to change what it relied
        // on.
        constexpr std::size_t openForms = 2; // forms a desk holds open while it confirms the oldest
        // Low on purpose: one order can take up to 2 lines of 2 units, that is 4, so two orders
        // filled on the same stock easily ask for more than there is.
        constexpr double initialStock = 4;
        const QStringList rooms{QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")};
        const QStringList guests{QStringLiteral("g1"), QStringLiteral("g2"), QStringLiteral("g3"),
                                 QStringLiteral("g4")};
        const QStringList tables{QStringLiteral("t1"), QStringLiteral("t2")};
        const QStringList products{QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")};
        {
            // This desk lives in its own block, so its connection is closed before the threads
            // start.
            Desk office(*server);
            QVERIFY2(office.store, qPrintable(office.error));
            // The establishment's own rooms and stock in place of those a new one starts with.
            QJsonArray roomList;
            // The rooms are numbered 101 to 103, and the expected conflict messages are rebuilt
            // from the same formula after the run; the two must change together. The first two are
            // occupied, to agree with the two stays added below.
            for (qsizetype r = 0; r < rooms.size(); ++r)
                roomList.append(
                    record(rooms.at(r), {{"number", QString::number(101 + r)},
                                         {"type", "Simple"},
                                         {"price", 50000},
                                         {"status", r < 2 ? roomStatus::occupied : roomStatus::available}}));
            Change start;
            start.replaceAll(CollectionId::Rooms, roomList);
            // The sum is turned into a QString explicitly because, depending on build settings, +
            // on strings can yield a helper type that doesn't go into a JSON value.
            for (const QString &guest : guests)
                start.insert(CollectionId::Guests,
                             record(guest, {{"name", QString(QStringLiteral("Client ") + guest)}}));
            for (const QString &table : tables)
                start.insert(CollectionId::Tables,
                             record(table, {{"name", table.toUpper()}, {"capacity", 4}}));
            QJsonArray inventoryList;
            for (const QString &product : products)
                inventoryList.append(record(product, {{"name", QString(QStringLiteral("Boisson ") + product)},
                                                      {"category", "Restaurant"},
                                                      {"quantity", initialStock},
                                                      {"unit", "bouteille"},
                                                      {"saleUnit", "bouteille"},
                                                      {"purchaseUnit", "Pack"},
                                                      {"unitsPerPurchase", 1},
                                                      {"buyPrice", 1200},
                                                      {"purchasePrice", 1200},
                                                      {"sellPrice", 2500},
                                                      {"sendToRestaurant", true},
                                                      {"stockPurpose", stockPurpose::restaurantSale}}));
            start.replaceAll(CollectionId::Inventory, inventoryList);
            // Two guests staying today, whose rooms and tables take orders on their bills.
            for (int g = 0; g < 2; ++g) {
                // Each stay runs from 13 to 16 March, the fixed day being the 14th: three nights
                // at 50000 make the 150000 below. Guest g1 is in r1 and g2 in r2, so r3 is the
                // room free of any stay at the start.
                Booking stay;
                stay.id = QStringLiteral("stay-") + guests.at(g);
                stay.roomId = rooms.at(g);
                stay.guestId = guests.at(g);
                stay.startDate = noon.date().addDays(-1).toString(Qt::ISODate);
                stay.endDate = noon.date().addDays(2).toString(Qt::ISODate);
                stay.totalPrice = 150000;
                stay.paymentMode = defaultPaymentMode();
                stay.status = bookingStatus::confirmed;
                start.insert(CollectionId::Bookings, stay.toJson());
            }
            // Rooms, guests, tables, stock and stays go in as one change, so the desks find either
            // the whole starting state or nothing.
            QVERIFY(office.collections->apply(start));
        }

        // Sized once, before any thread starts: the threads keep references to their elements,
        // which a growing vector would move.
        std::vector<DeskReport> reports(desks);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int d = 0; d < desks; ++d) {
            // The desk's number is copied because the loop changes it while threads run. The rest
            // is captured by reference, so the server settings, the lists and the reports must
            // outlive the threads.
            threads.emplace_back(QThread::create([&, d] {
                DeskReport &report = reports[std::size_t(d)];
                QString error;
                // The connection, clock, ids and collections are made inside the thread, so a desk
                // shares no working object with the others. They meet in the database alone, as
                // separate computers would.
                std::unique_ptr<RecordStore> store = SharedStore::open(*server, &error);
                if (!store) {
                    // A failed check in here would end this function and not the test, so the
                    // trouble is noted and the main thread checks it after the wait.
                    report.faults << error;
                    return;
                }
                FixedClock clock(noon);
                DeskIds ids(QStringLiteral("d%1").arg(d));
                Collections collections(*store, clock);
                collections.openAll();
                QRandomGenerator random(quint32(d + 1));
                // Gives an empty string for an empty list, without drawing a number. The rules can
                // therefore be called with an empty order id, when no order is open at the time
                // the form is filled.
                const auto pick = [&random](const QStringList &list) {
                    return list.isEmpty() ? QString() : list.at(random.bounded(int(list.size())));
                };
                // The open orders a cashier can cash in (false) or put on a guest's bill (true).
                const auto openOrders = [&collections](bool toBill) {
                    // The ids are copied out rather than the positions: other desks' changes can
                    // shift positions before the form is confirmed, while an id keeps naming the
                    // same order.
                    const RecordList &orders = collections.list(CollectionId::Orders);
                    QStringList open;
                    for (const qsizetype position : openOrderPositions(collections)) {
                        const QJsonObject order = orders.at(position).toObject();
                        if (goesToClientBill(order) == toBill)
                            open << order.value("id").toString();
                    }
                    return open;
                };

                // A form filled on what this desk knows now.
                const auto openForm = [&]() -> OpenForm {
                    // Orders three times in twelve, putting an order on a bill once, the others twice.
                    static constexpr std::array<Operation, 12> draws{
                        Operation::Order,   Operation::Order,      Operation::Order,
                        Operation::CashIn,  Operation::CashIn,     Operation::AddToBill,
                        Operation::Booking, Operation::Booking,    Operation::Supply,
                        Operation::Supply,  Operation::SettleBill, Operation::SettleBill};
                    // The upper bound is not included, so the draw is 0 to 11 and always falls
                    // within the array.
                    const Operation operation = draws.at(std::size_t(random.bounded(int(draws.size()))));
                    switch (operation) {
                    case Operation::Order: {
                        OrderForm form;
                        // One order in four is for a room. Of the other three, half name a guest,
                        // and the billing mode is drawn separately from that, so a table order can
                        // also ask for a client bill with no guest named.
                        if (random.bounded(4) == 0) {
                            form.target = OrderForm::Target::Room;
                            form.roomId = pick(rooms);
                        } else {
                            form.tableId = pick(tables);
                            if (random.bounded(2) == 0)
                                form.guestId = pick(guests);
                            form.billing =
                                random.bounded(2) == 0 ? billingMode::clientBill : billingMode::immediate;
                        }
                        // The products on offer are those this desk sees in stock now. By the time
                        // of confirmation another desk may have taken them, which is where the
                        // refusals for lack of stock come from.
                        const QList<StockOffer> offers = restaurantStockOffers(collections);
                        // One or two lines, each of one or two units; the same product may be
                        // drawn for both. The test for an empty list comes before the body so that
                        // nothing is picked from no offers.
                        for (int line = 1 + random.bounded(2); line > 0 && !offers.isEmpty(); --line) {
                            const QString product = offers.at(random.bounded(int(offers.size()))).id;
                            // A unit the desk sees no stock for is refused: the cart stays as it is.
                            for (int unit = 1 + random.bounded(2); unit > 0; --unit)
                                addToCart(form.cart, collections, product, orderSource::stock);
                        }
                        return {operation, [&, form] { return confirmOrder(collections, form, clock, ids); }};
                    }
                    case Operation::CashIn: {
                        const QString orderId = pick(openOrders(false));
                        // The id was chosen while the order was open. Another desk may cash it in
                        // before this runs, and the rule must then answer that it is already paid.
                        return {operation, [&, orderId] {
                                    return cashInOrder(collections, orderId, CashInForm{}, false, clock, ids)
                                        .decision;
                                }};
                    }
                    case Operation::AddToBill: {
                        const QString orderId = pick(openOrders(true));
                        return {operation,
                                [&, orderId] { return addOrderToBill(collections, orderId, clock); }};
                    }
                    case Operation::Booking: {
                        BookingForm form;
                        form.guestId = pick(guests);
                        form.roomId = pick(rooms);
                        // The draw goes from -2 to 11, so arrivals fall between 12 and 25 March,
                        // for one to three nights. A draw of -2 with three nights gives 12 to 15
                        // March, which runs into the stays already in r1 and r2.
                        const QDate arrival = noon.date().addDays(random.bounded(-2, 12));
                        form.startDate = arrival.toString(Qt::ISODate);
                        form.endDate = arrival.addDays(1 + random.bounded(3)).toString(Qt::ISODate);
                        return {operation,
                                [&, form] { return saveBooking(collections, form, {}, clock, ids); }};
                    }
                    case Operation::Supply: {
                        const RecordList &inventory = collections.list(CollectionId::Inventory);
                        // The index needs no check: the inventory was replaced by these three
                        // products before the start, and no operation drawn here removes one.
                        const qsizetype index = inventory.indexOfId(pick(products));
                        SupplyForm form = SupplyForm::forProduct(
                            InventoryItem::fromJson(inventory.at(index).toObject()), clock.today());
                        form.quantity = QString::number(1 + random.bounded(3));
                        return {operation, [&, form] { return saveSupply(collections, form, ids); }};
                    }
                    case Operation::SettleBill: {
                        // As the billing view settles: the bill of a guest who owes something (any
                        // guest when none does) as the cashier was shown it, settled only while it
                        // still charges the same.
                        QStringList owing;
                        // Reads the bills as this desk knows them, so a guest listed here may have
                        // been settled elsewhere already.
                        for (const QString &guest : guests) {
                            if (!clientBill(collections, guest, {}).lines.isEmpty())
                                owing << guest;
                        }
                        const QString guestId = pick(owing.isEmpty() ? guests : owing);
                        const ClientBill shown = clientBill(collections, guestId, {});
                        return {operation, [&, guestId, shown] {
                                    const ClientBill current = clientBill(collections, guestId, {});
                                    // Tested before the comparison, so a bill that another desk
                                    // has just settled is refused as having nothing to bill, not
                                    // as changed. Such a refusal is allowed below but not counted
                                    // as contention.
                                    if (current.lines.isEmpty())
                                        return Decision::refused(billingMessages::nothingToBill);
                                    if (!chargesTheSame(current, shown))
                                        return Decision::refused(billingMessages::changedMeanwhile);
                                    // The bill just read is settled, not the one shown: both
                                    // charge the same, but this one is built on the records as
                                    // they stand at the moment of the decision.
                                    return settleClientBill(collections, current, clock, ids);
                                }};
                    }
                    }
                    return {};
                };

                std::deque<OpenForm> forms;
                const auto confirmOldest = [&] {
                    // Taken out of the queue before it is decided, so a refused form is dropped
                    // and not tried again.
                    const OpenForm form = std::move(forms.front());
                    forms.pop_front();
                    const std::size_t kind = std::size_t(form.operation);
                    const Decision decision = collections.decideAndApply(form.decide);
                    if (decision.isRefused()) {
                        report.refusals.at(kind) << decision.message;
                        return;
                    }
                    // A decision can be neither refused nor accepted, and then counts nowhere.
                    // Forms with nothing to act on, such as an empty order id, have to end this
                    // way, because the checks below admit no refusal for them.
                    if (!decision.isAccepted())
                        return;
                    ++report.accepted.at(kind);
                    // Read from the accepted change itself, so the report holds what the desk was
                    // told had been saved. Kinds of operation other than insertions and
                    // replacements are passed over.
                    for (const auto &[collection, operation] : decision.change.operations()) {
                        if (const auto *insert = std::get_if<Change::Insert>(&operation)) {
                            report.inserted.append({collection, insert->record.value("id").toString()});
                        } else if (const auto *replace = std::get_if<Change::Replace>(&operation)) {
                            // A replacement whose record ends up as paid counts as a payment. If a
                            // later accepted change wrote an already paid order or stay again with
                            // that status, the id would be counted twice and the test would fail.
                            const QString status = replace->record.value("status").toString();
                            const QString id = replace->record.value("id").toString();
                            if ((collection == CollectionId::Orders && status == orderStatus::paid) ||
                                (collection == CollectionId::Bookings && status == bookingStatus::paid))
                                report.paid << id;
                            else if (collection == CollectionId::Orders && status == orderStatus::addedToBill)
                                report.onBill << id;
                        }
                    }
                };
                // With a limit of 2, the first two turns only open forms; the third opens a third
                // form and confirms the first, and so on. After 80 turns two forms are left, and
                // the loop below confirms them.
                for (int a = 0; a < actions; ++a) {
                    forms.push_back(openForm());
                    if (forms.size() > openForms)
                        confirmOldest();
                }
                while (!forms.empty())
                    confirmOldest();
            }));
            threads.back()->start();
        }
        // The reports are filled without a lock, so they may not be read before all the threads
        // have ended.
        for (const std::unique_ptr<QThread> &thread : threads)
            thread->wait();

        // Each rule refused only what another confirmation made impossible meanwhile; a bill found
        // empty is the one other refusal.
        QStringList conflicts;
        for (qsizetype r = 0; r < rooms.size(); ++r)
            conflicts << bookingMessages::conflict(QString::number(101 + r));
        const auto contention = [&](Operation operation, const QString &message) {
            switch (operation) {
            case Operation::Order:
                // Matched by its beginning, because the names of the products follow and vary with
                // the cart.
                return message.startsWith(QStringLiteral("Stock insuffisant pour : "));
            case Operation::CashIn:
                return message == orderMessages::alreadyPaid;
            case Operation::AddToBill:
                return message == orderMessages::alreadyPaid || message == orderMessages::alreadyOnBill;
            case Operation::Booking:
                return conflicts.contains(message);
            // A supply adds to the stock and so can't be made impossible by another desk: any
            // refusal of one fails the test.
            case Operation::Supply:
                return false;
            case Operation::SettleBill:
                return message == billingMessages::changedMeanwhile;
            }
            return false;
        };
        std::array<int, operationCount> accepted{};
        std::array<int, operationCount> contended{};
        std::array<int, operationCount> refused{};
        for (std::size_t d = 0; d < reports.size(); ++d) {
            const DeskReport &report = reports[d];
            QVERIFY2(report.faults.isEmpty(), qPrintable(report.faults.join(QLatin1Char('\n'))));
            for (std::size_t k = 0; k < std::size_t(operationCount); ++k) {
                const Operation operation = Operation(k);
                accepted.at(k) += report.accepted.at(k);
                refused.at(k) += int(report.refusals.at(k).size());
                for (const QString &message : report.refusals.at(k)) {
                    const bool byContention = contention(operation, message);
                    // Adds 1 when the refusal comes from contention and 0 otherwise. The two
                    // counts differ by the bills found empty.
                    contended.at(k) += byContention;
                    QVERIFY2(byContention || (operation == Operation::SettleBill &&
                                              message == billingMessages::nothingToBill),
                             qPrintable(
                                 QStringLiteral("d%1 %2: %3").arg(d).arg(operationName(operation), message)));
                }
            }
        }
        for (std::size_t k = 0; k < std::size_t(operationCount); ++k) {
            qInfo("%s: %d accepted, %d refused (%d by contention)", operationName(Operation(k)),
                  accepted.at(k), refused.at(k), contended.at(k));
            // Guards against passing for nothing: an operation that was refused or skipped each
            // time would satisfy the checks on the records without having tested its rule.
            QVERIFY2(accepted.at(k) > 0, operationName(Operation(k)));
        }

        // Opened after the desks are done, so it reads what the server holds and owes nothing to
        // any desk's memory.
        Desk check(*server);
        QVERIFY2(check.store, qPrintable(check.error));
        const Collections &records = *check.collections;
        const RecordList &orders = records.list(CollectionId::Orders);
        const RecordList &bookings = records.list(CollectionId::Bookings);
        // An id that is not in the list gives an empty status instead of an error, so an id can be
        // looked up among the orders and the bookings without knowing which it belongs to.
        const auto statusOf = [](const RecordList &list, const QString &id) {
            const qsizetype index = list.indexOfId(id);
            return index < 0 ? QString() : list.at(index).toObject().value("status").toString();
        };

        // Every acknowledged change present; no order or stay acknowledged as paid, or as put on a
        // bill, to two cashiers.
        std::map<QString, int> timesPaid;
        std::map<QString, int> timesPutOnBill;
        for (const DeskReport &report : reports) {
            for (const auto &[collection, id] : report.inserted)
                QVERIFY2(records.list(collection).indexOfId(id) >= 0, qPrintable(id));
            for (const QString &id : report.paid) {
                timesPaid[id] += 1;
                QVERIFY2(statusOf(orders, id) == orderStatus::paid ||
                             statusOf(bookings, id) == bookingStatus::paid,
                         qPrintable(id));
            }
            for (const QString &id : report.onBill) {
                timesPutOnBill[id] += 1;
                // Paid is accepted as well: once an order is on a bill, another desk may have
                // settled that bill before the end of the run.
                QVERIFY2(statusOf(orders, id) == orderStatus::addedToBill ||
                             statusOf(orders, id) == orderStatus::paid,
                         qPrintable(id));
            }
        }
        for (const auto &[id, times] : timesPaid)
            QVERIFY2(times == 1, qPrintable(QStringLiteral("%1 paid %2 times").arg(id).arg(times)));
        for (const auto &[id, times] : timesPutOnBill)
            QVERIFY2(times == 1, qPrintable(QStringLiteral("%1 put on a bill %2 times").arg(id).arg(times)));

        // One revenue entry for each order or stay paid, none for the others.
        std::map<QString, int> revenues;
        // Counts the entries by the order or stay they refer to. Entries of another type are left
        // out.
        for (const QJsonValue value : records.list(CollectionId::Transactions)) {
            const Transaction transaction = Transaction::fromJson(value.toObject());
            if (transaction.type == transactionType::revenue)
                revenues[transaction.referenceId] += 1;
        }
        for (const auto &[list, paid] :
             {std::pair{&orders, orderStatus::paid}, std::pair{&bookings, bookingStatus::paid}}) {
            for (const QJsonValue value : *list) {
                const QJsonObject paidOrNot = value.toObject();
                const QString id = paidOrNot.value("id").toString();
                // Reading a missing key adds it with 0, which is the count wanted for a record
                // without revenue. The key is then erased, so that what remains in the map after
                // both lists refers to no known order or stay.
                const int entries = revenues[id];
                revenues.erase(id);
                QVERIFY2(entries == (paidOrNot.value("status").toString() == paid ? 1 : 0),
                         qPrintable(QStringLiteral("%1: %2 revenue entries").arg(id).arg(entries)));
            }
        }
        // Nor any revenue entry for a record that is not there.
        for (const auto &[reference, entries] : revenues)
            QVERIFY2(entries == 0, qPrintable(reference));

        // Each product's stock equal to its movements: each movement starts from the stock the one
        // before it left, the stock is the last of them, and what left is what the orders took.
        std::map<QString, double> stock;
        std::map<QString, double> takenByMovements;
        std::map<QString, double> takenByOrders;
        for (const QString &product : products)
            stock[product] = initialStock;
        // The order of the list matters: the sum is carried from one movement to the next. From 4,
        // taking 2 must be written as 4 before and 2 after, and a supply of 3 next as 2 before and
        // 5 after. Two desks starting from the same old stock would break the chain here.
        for (const QJsonValue value : records.list(CollectionId::StockMovements)) {
            const QJsonObject movement = value.toObject();
            const QString product = movement.value("productId").toString();
            const QString id = movement.value("id").toString();
            const double quantity = movement.value("quantityAdded").toDouble();
            QVERIFY2(products.contains(product), qPrintable(id));
            QVERIFY2(quantity > 0, qPrintable(id));
            QCOMPARE(movement.value("previousStock").toDouble(), stock[product]);
            if (movement.value("type").toString() == movementType::out) {
                // Stock may reach zero but not go below it, whatever the desks asked for at the
                // same time.
                QVERIFY2(quantity <= stock[product], qPrintable(id));
                stock[product] -= quantity;
                takenByMovements[product] += quantity;
            } else {
                QCOMPARE(movement.value("type").toString(), movementType::in);
                stock[product] += quantity;
            }
            QCOMPARE(movement.value("newStock").toDouble(), stock[product]);
        }
        // All orders count, whatever their status, since the units leave the stock when the order
        // is confirmed and not when it is paid. Lines that don't come from stock have no movement
        // and are left out.
        for (const QJsonValue value : orders) {
            for (const QJsonValue line : value.toObject().value("items").toArray()) {
                const OrderLine orderLine = OrderLine::fromJson(line.toObject());
                if (orderLine.isStock())
                    takenByOrders[orderLine.itemId] += orderLine.quantity;
            }
        }
        const RecordList &inventory = records.list(CollectionId::Inventory);
        for (const QString &product : products) {
            // Closes the chain: the quantity kept on the product must be the one its last movement
            // left, or the starting 4 if it never moved.
            QCOMPARE(inventory.at(inventory.indexOfId(product)).toObject().value("quantity").toDouble(),
                     stock[product]);
            QCOMPARE(takenByMovements[product], takenByOrders[product]);
        }

        // No two bookings holding one room on one night.
        QList<Booking> holding;
        for (const QJsonValue value : bookings) {
            const Booking booking = Booking::fromJson(value.toObject());
            // Bookings whose status doesn't block the room may overlap others, so they are not
            // compared.
            if (!isBlockingStatus(booking.status))
                continue;
            for (const Booking &other : std::as_const(holding)) {
                // The day of departure is not a night, hence <=: 13 to 16 March and 16 to 18 March
                // can share a room, while 13 to 16 and 15 to 17 clash on the night of the 15th.
                // The dates are ISO texts, which sort in the order of the days.
                QVERIFY2(other.roomId != booking.roomId || other.endDate <= booking.startDate ||
                             booking.endDate <= other.startDate,
                         qPrintable(other.id + QLatin1Char(' ') + booking.id));
            }
            holding << booking;
        }

        // The desks did get in each other's way.
        for (const Operation operation : {Operation::Order, Operation::CashIn, Operation::AddToBill,
                                          Operation::Booking, Operation::SettleBill})
            QVERIFY2(contended.at(std::size_t(operation)) > 0, operationName(operation));
    }

    // A restore at one desk replaces the records of every desk: the others read them again.
    void aRestoreReachesEveryDesk() {
        const std::optional<ServerSettings> server = sharedDatabase();
        if (!server)
            QSKIP("no test server (run through scripts/with-test-server.sh)");
        Desk office(*server);
        Desk till(*server);
        QVERIFY2(office.store && till.store, qPrintable(office.error + till.error));
        QVERIFY(
            office.collections->apply(Change().insert(CollectionId::Guests, record(QStringLiteral("kept")))));
        // Taken between the two insertions, so it holds "kept" and not "later"; that difference is
        // what shows the restore at the till.
        const QByteArray backup = office.collections->backup();
        QVERIFY(office.collections->apply(
            Change().insert(CollectionId::Guests, record(QStringLiteral("later")))));
        // The till has to hold "later" first. Otherwise its absence after the restore could simply
        // mean that the till had never heard of it.
        QTRY_VERIFY_WITH_TIMEOUT(
            till.collections->list(CollectionId::Guests).indexOfId(QStringLiteral("later")) >= 0, 1000);

        QVERIFY(office.collections->restore(backup));
        QTRY_VERIFY_WITH_TIMEOUT(
            till.collections->list(CollectionId::Guests).indexOfId(QStringLiteral("later")) < 0, 1000);
        QVERIFY(till.collections->list(CollectionId::Guests).indexOfId(QStringLiteral("kept")) >= 0);
        // The till goes on writing on the restored records.
        QVERIFY(
            till.collections->apply(Change().insert(CollectionId::Guests, record(QStringLiteral("after")))));
        // Reads the records again from the store, since the event loop has not run since the
        // till's last insertion and this desk may not know of it yet.
        office.collections->openAll();
        QCOMPARE(office.guestsText(), till.guestsText());
    }

    // A desk killed in the middle of a write, its change numbered and rows of it written but not
    // committed: the desk waiting for the lock writes as soon as the server sees the dead
    // connection, on the records as the others left them; nothing of the dead desk's change is
    // anywhere, and the desks catch up across the number it left unused.
    void aDeskKilledMidWriteLeavesNothingHalfWritten() {
        const std::optional<ServerSettings> server = sharedDatabase();
        if (!server)
            QSKIP("no test server (run through scripts/with-test-server.sh)");
        Desk reception(*server);
        QVERIFY2(reception.store, qPrintable(reception.error));
        QVERIFY(reception.collections->apply(
            Change().insert(CollectionId::Guests, record(QStringLiteral("first"), {{"name", "Rakoto"}}))));

        // The till is open before the dying desk writes; it writes once told to.
        QSemaphore tillOpen;
        // Two semaphores fix the order: the till opens, then the dying desk takes the lock, then
        // the till tries to write. What the thread leaves in the variables below is read after its
        // end.
        QSemaphore tillGo;
        QStringList tillSaw;
        qint64 tillSequence = 0;
        QString tillError;
        std::unique_ptr<QThread> till(QThread::create([&] {
            QString failure;
            std::unique_ptr<RecordStore> store = SharedStore::open(*server, &failure);
            // Released before the result is checked, so that a failed opening doesn't leave the
            // main thread waiting for ever.
            tillOpen.release();
            if (!store) {
                tillError = failure;
                return;
            }
            Desk desk(std::move(store));
            tillGo.acquire();
            const Decision decision = desk.collections->decideAndApply(
                [&] {
                    // Notes what the rule was given at the moment of deciding, which is the point
                    // of the test: looking at the list after the change would also show what the
                    // till itself added.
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
        // The dying desk is a separate program, because killing a thread would take the test down
        // with it. It gets the name of the database so that both work on the same establishment.
        dying.start(QStringLiteral(ORVALIA_DYING_DESK), {server->database});
        QStringList acknowledged;
        qint64 lost = 0;
        // Lines are read until the one starting with "inside", whose number is that of the change
        // being written: "inside 7" gives 7. Lines may already be in the buffer, so that is looked
        // at before waiting; 30 seconds of silence end the loop with 0, which fails the check
        // below.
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
        // Counts the requests still waiting for an advisory lock. The filter on the database keeps
        // out locks from other databases on the same server.
        const QByteArray waiting =
            "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"
            " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())";
        // The other process must not be killed before the till is really blocked; killed sooner,
        // the till might find the lock free and the test would prove nothing about waiting.
        QTRY_COMPARE_WITH_TIMEOUT(askServer(*server, waiting), std::optional<qint64>(1), 10000);
        dying.write("die\n");
        QVERIFY(dying.waitForFinished(30000));
        // The program must have ended by a crash. A normal exit could have closed its transaction
        // in good order, which is not the case under test.
        QCOMPARE(dying.exitStatus(), QProcess::CrashExit);
        QVERIFY(till->wait(30000));
        QVERIFY2(tillError.isEmpty(), qPrintable(tillError));
        // The till decided on every committed change and on nothing of the dead one.
        tillSaw.sort();
        // Sorted first, so the order of the list doesn't matter here. The text carries names as
        // well as ids, so a guest renamed by the uncommitted change would show too.
        QCOMPARE(tillSaw, (QStringList{QStringLiteral("acked-1:Rasoa"), QStringLiteral("acked-2:Rasoa"),
                                       QStringLiteral("first:Rakoto")}));
        // The lost number is not given out again: the till's change comes after it, and the query
        // below finds no change recorded under it. Desks must therefore not take a missing number
        // for a change still to come.
        QVERIFY(tillSequence > lost);
        QCOMPARE(askServer(*server,
                           "SELECT count(*) FROM orvalia_changes WHERE seq = " + QByteArray::number(lost)),
                 std::optional<qint64>(0));

        // The reception is told and catches up across the gap; a desk opening now reads the same.
        QTRY_VERIFY_WITH_TIMEOUT(
            reception.collections->list(CollectionId::Guests).indexOfId(QStringLiteral("after")) >= 0, 2000);
        Desk office(*server);
        QVERIFY2(office.store, qPrintable(office.error));
        for (const Desk *desk : {&reception, &office}) {
            const RecordList &guests = desk->collections->list(CollectionId::Guests);
            for (const char *id : {"first", "acked-1", "acked-2", "after"})
                QVERIFY2(guests.indexOfId(QLatin1String(id)) >= 0, id);
            // Three committed guests and the till's own make four, so a fifth would be left over
            // from the dead desk.
            QCOMPARE(guests.size(), 4);
            QJsonObject held;
            QVERIFY(findRecord(guests, QStringLiteral("acked-1"), &held));
            QCOMPARE(held.value("name").toString(), QStringLiteral("Rasoa"));
            QVERIFY(desk->collections->list(CollectionId::Orders).isEmpty());
        }
        QCOMPARE(reception.guestsText(), office.guestsText());
    }

    // A long write at one desk (a restore, a transfer) holds the establishment's lock: another
    // desk's action waits a few seconds, then is refused with a message instead of freezing the
    // window until the long write ends; once it has, the desk writes again.
    void aLongWriteElsewhereIsToldNotWaitedFor() {
        const std::optional<ServerSettings> server = sharedDatabase();
        if (!server)
            QSKIP("no test server (run through scripts/with-test-server.sh)");
        QString error;
        Desk till(*server);
        QVERIFY2(till.store, qPrintable(till.error));
        // Tells the main thread that the long write has begun. It is also released when the
        // opening fails, or the test would hang at the matching acquire.
        QSemaphore holding;
        QSemaphore release;
        bool longWriteDone = false;
        std::unique_ptr<QThread> office(QThread::create([&] {
            std::unique_ptr<SharedStore> store = SharedStore::open(*server, nullptr);
            if (!store) {
                holding.release();
                return;
            }
            // The function parks inside the transaction until it is told to go on, so the lock is
            // held for as long as the test wants and not for a guessed time.
            longWriteDone = store->transaction([&](StoreWriter &writer) {
                holding.release();
                release.acquire();
                return writer.putText(QStringLiteral("hotel_settings"), QByteArrayLiteral("{}"));
            });
        }));
        office->start();
        holding.acquire();

        // A desk starting meanwhile is not held back.
        QVERIFY(SharedStore::open(*server, &error));
        // This has to come back by itself: the long write is let go only on the next line, so a
        // desk waiting without limit would block the test for good.
        const Decision waited = till.collections->decideAndApply([] {
            return Decision::accepted(Change().insert(CollectionId::Guests, record(QStringLiteral("g1"))));
        });
        // Let go and waited for before any check, because a failed check leaves the function and
        // the thread would still be using its variables.
        release.release();
        office->wait();
        QVERIFY(longWriteDone);
        QVERIFY(waited.isRefused());
        QVERIFY2(waited.message.startsWith(QStringLiteral("Un autre poste enregistre un long changement")),
                 qPrintable(waited.message));
        // A refused change must not stay in memory either, or the desk would show a guest that the
        // server doesn't have.
        QVERIFY(till.collections->list(CollectionId::Guests).isEmpty());
        QVERIFY(till.collections->apply(Change().insert(CollectionId::Guests, record(QStringLiteral("g1")))));
    }

    // The server stopped during work: the action is refused, nothing is half-written and the
    // collections stay as they were; once it is back, the desk writes again and catches up.
    void theServerLostAndBack() {
        const std::optional<ServerSettings> server = sharedDatabase();
        if (!server)
            QSKIP("no test server (run through scripts/with-test-server.sh)");
        Desk reception(*server);
        QVERIFY2(reception.store, qPrintable(reception.error));
        QVERIFY(reception.collections->apply(
            Change().insert(CollectionId::Guests, record(QStringLiteral("g1")))));

        QVERIFY(controlServer(QStringLiteral("stop")));
        const Decision lost = reception.collections->decideAndApply([] {
            return Decision::accepted(Change().insert(CollectionId::Guests, record(QStringLiteral("g2"))));
        });
        // Started again before the refusal is checked, so that a failure there doesn't leave the
        // server stopped for whatever runs next.
        const bool restarted = controlServer(QStringLiteral("start"));
        QVERIFY(restarted);
        QVERIFY(lost.isRefused());
        QVERIFY2(lost.message.contains(QStringLiteral("ne répond pas")), qPrintable(lost.message));
        QCOMPARE(reception.collections->list(CollectionId::Guests).size(), 1);
        // The refused change must not be kept aside to be written later: the user was told it
        // failed and may enter it again.
        QVERIFY(!reception.collections->hasUnwrittenChanges());

        // Back: another desk writes, this one catches up and writes again.
        Desk till(*server);
        QVERIFY2(till.store, qPrintable(till.error));
        QVERIFY(till.collections->apply(Change().insert(CollectionId::Guests, record(QStringLiteral("g3")))));
        // Allowed more time than elsewhere, since this desk lost its connection when the server
        // stopped and has to be connected again before it can hear of g3.
        QTRY_VERIFY_WITH_TIMEOUT(
            reception.collections->list(CollectionId::Guests).indexOfId(QStringLiteral("g3")) >= 0, 6000);
        QVERIFY(reception.collections->apply(
            Change().insert(CollectionId::Guests, record(QStringLiteral("g4")))));
        // The three guests are g1, g3 and g4; a fourth would mean that g2, refused while the
        // server was down, had been written after all.
        QTRY_COMPARE_WITH_TIMEOUT(till.collections->list(CollectionId::Guests).size(), 3, 2000);
    }
};

// Gives the tests an event loop without needing a display. The server's news, the waiting macros
// and the child process rely on it. The .moc file is included below because the Q_OBJECT class is
// declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestSharedStore)
#include "tst_sharedstore.moc"
