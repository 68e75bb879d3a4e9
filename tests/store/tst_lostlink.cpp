// A shared establishment whose network fails: the link between a desk and the server cut by a
// relay at chosen statements (while the collections load, while a list is read, at the COMMIT),
// the server out of reach or frozen. Nothing acknowledged is lost or doubled, nothing read in part
// is written back, and each failure is told.

#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "store/Accounts.h"
#include "store/Backup.h"
#include "store/Collections.h"
#include "store/RecordStore.h"
#include "store/SharedStore.h"
#include "support/LinkRelay.h"
#include "support/TestServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>

using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::testing;

namespace {

// Desks and account stores read this instant through a FixedClock, so no result depends on the day
// of the run.
const QDateTime noon(QDate(2026, 3, 14), QTime(12, 0));
// The guests stored at the start are guest-0 to guest-2499, so guest(guestCount) is the first one
// the server does not have yet.
constexpr int guestCount = 2500;

QJsonObject guest(int n) {
    return {{"id", QStringLiteral("guest-%1").arg(n)},
            {"firstName", QStringLiteral("Client")},
            {"lastName", QStringLiteral("N°%1").arg(n)}};
}

// One counter serves both kinds of id: a first newId() gives "id-1" and a newShortId() after it
// "b2", so the ids are the same at each run and no number comes back.
class CountingIds final : public IdSource {
public:
    QString newId() override { return QStringLiteral("id-%1").arg(++m_next); }
    QString newShortId() override { return QStringLiteral("b%1").arg(++m_next); }

private:
    int m_next = 0;
};

// One desk of the establishment: its connection, its collections.
struct Desk {
    // Declared before the collections, which are built on *store: members are destroyed in reverse
    // order, so the collections go first and never outlive their store.
    std::unique_ptr<RecordStore> store;
    FixedClock clock{noon};
    std::unique_ptr<Collections> collections;

    // Connects, then builds the collections on the new store. With openCollections false they are
    // built but not read, which lets a test arm a cut first and call openAll() itself. A
    // connection that fails is printed and gives false, and no collections exist then.
    bool open(const ServerSettings &server, bool openCollections = true) {
        QString error;
        store = SharedStore::open(server, &error);
        if (!store) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        collections = std::make_unique<Collections>(*store, clock);
        return !openCollections || collections->openAll();
    }
};

// The establishment as a desk with a sound link made it: its guests and its hotel's name.
void fillEstablishment(const ServerSettings &server) {
    // A QVERIFY that fails here returns from this function and not from the test, so the caller
    // has to ask whether the test has failed.
    Desk desk;
    QVERIFY(desk.open(server));
    Collections &collections = *desk.collections;
    // The settings are set as one object: the present ones are taken and one name added, so that
    // the others go back unchanged.
    QJsonObject settings = collections.settings();
    settings.insert(QStringLiteral("hotelName"), QStringLiteral("Hôtel des Tests"));
    QVERIFY(collections.setSettings(settings));
    RecordList guests;
    for (int n = 0; n < guestCount; ++n)
        guests.append(guest(n));
    QVERIFY(collections.replaceAll(CollectionId::Guests, guests));
}

// What the server holds, read by the tests' own connection.
qint64 guestsOnServer(const ServerSettings &server) {
    // A question without an answer gives -1, which no expected count equals, so it cannot pass for
    // an empty list.
    return askServer(server, "SELECT count(*) FROM orvalia_items WHERE key = 'hotel_guests'").value_or(-1);
}
// Counts the rows whose JSON carries this id: 0 is a guest lost and 2 a guest doubled, which the
// total alone would not tell apart. The value is held as bytes, hence the conversion to text
// before the cast to jsonb.
qint64 guestsNamed(const ServerSettings &server, int n) {
    return askServer(server, QByteArray("SELECT count(*) FROM orvalia_items WHERE key = 'hotel_guests'"
                                        " AND convert_from(value, 'UTF8')::jsonb->>'id' = 'guest-") +
                                 QByteArray::number(n) + "'")
        .value_or(-1);
}
// The comparison with 1 is made on an optional: a query without an answer holds no number and
// gives false.
bool hotelNameKept(const ServerSettings &server) {
    return askServer(server, "SELECT count(*) FROM orvalia_records WHERE key = 'hotel_settings' AND "
                             "convert_from(value, 'UTF8')::jsonb->>'hotelName' = 'Hôtel des Tests'") == 1;
}

// The same server reached through the relay.
ServerSettings through(const LinkRelay &relay, ServerSettings server) {
    // The settings came by value: the port changes in this copy, and the caller's own still lead
    // straight to the server.
    server.port = relay.port();
    return server;
}

} // namespace

// Each test first calls prepare(), then puts its desks behind a relay and spoils that link. What
// the server really holds is asked through m_server, which does not pass through the relay, so the
// checks work even while the desks are cut off.
class TestLostLink : public QObject {
    Q_OBJECT

private:
    std::optional<ServerSettings> m_server;
    // Made anew by prepare(). The desks are local to the tests, so they are gone before the relay
    // they use is replaced.
    std::unique_ptr<LinkRelay> m_relay;

    // A fresh establishment on the server, and a relay in front of it.
    bool prepare() {
        if (!hasTestServer())
            return false;
        m_server = freshDatabase();
        if (!m_server)
            return false;
        // Filled over the direct link, before any relay exists, so no cut can touch the starting
        // records.
        fillEstablishment(*m_server);
        m_relay = std::make_unique<LinkRelay>(m_server->port);
        // The checks inside fillEstablishment() end that function alone, so a failure there is
        // picked up here.
        return !QTest::currentTestFailed();
    }
    // A desk reaching the server through the relay, its collections open.
    std::unique_ptr<Desk> deskThroughRelay() {
        auto desk = std::make_unique<Desk>();
        if (!desk->open(through(*m_relay, *m_server)))
            return nullptr;
        return desk;
    }

private Q_SLOTS:
    // The words are a piece of a statement's text, by which the relay knows where to cut. The rows
    // stop openAll() at three different readings, since a list or settings found missing at any of
    // them could be taken for a new establishment.
    void aStartCutWhileReadingNeverWipesTheEstablishment_data() {
        QTest::addColumn<QByteArray>("words");
        QTest::newRow("le numéro des changements") << QByteArray("FROM orvalia_changes");
        QTest::newRow("la forme d’une liste") << QByteArray("SELECT value IS NULL FROM orvalia_records");
        QTest::newRow("les réglages") << QByteArray("SELECT value FROM orvalia_records");
    }
    void aStartCutWhileReadingNeverWipesTheEstablishment() {
        QFETCH(QByteArray, words);
        if (!prepare())
            QSKIP("no test server");
        Desk desk;
        QVERIFY(desk.open(through(*m_relay, *m_server), false));
        Collections &collections = *desk.collections;
        // Armed once the desk is connected, so that it is openAll() that meets the cut and not the
        // connection.
        m_relay->cutOn(words);
        QString error;
        QVERIFY(!collections.openAll(&error));
        QVERIFY(!error.isEmpty());
        // Exactly one cut shows that the failure came from the chosen statement and not from some
        // other trouble.
        QCOMPARE(m_relay->cutsMade(), 1);
        // Nothing was written over the records the desk could not read.
        QCOMPARE(guestsOnServer(*m_server), qint64(guestCount));
        // The settings are checked besides the guests: a start that took them for missing would
        // store an empty object in their place.
        QVERIFY(hotelNameKept(*m_server));
        // "Réessayer": the link back, the same desk reads everything.
        QVERIFY(collections.openAll(&error));
        QCOMPARE(collections.list(CollectionId::Guests).size(), guestCount);
        QCOMPARE(collections.settings().value(QStringLiteral("hotelName")).toString(),
                 QStringLiteral("Hôtel des Tests"));
    }

    void aListCutWhileReadIsNeverTakenInPart_data() {
        QTest::addColumn<bool>("inTheBackground");
        QTest::newRow("lue au premier besoin") << false;
        QTest::newRow("lue en arrière-plan") << true;
    }
    // A list is read either at the first list() or by loadInBackground(). Both ways have to tell
    // the failure once through readFailed and leave the list unread, so that the next change reads
    // it again.
    void aListCutWhileReadIsNeverTakenInPart() {
        QFETCH(bool, inTheBackground);
        if (!prepare())
            QSKIP("no test server");
        const std::unique_ptr<Desk> desk = deskThroughRelay();
        QVERIFY(desk);
        Collections &collections = *desk->collections;
        QSignalSpy told(&collections, &Collections::readFailed);
        m_relay->cutOn("SELECT position, value FROM orvalia_items");
        if (inTheBackground) {
            collections.loadInBackground({CollectionId::Guests});
            // The signal comes while events are handled, so the check is tried again until it has
            // arrived.
            QTRY_COMPARE(told.size(), 1);
        } else {
            QCOMPARE(collections.list(CollectionId::Guests).size(), 0); // not read: nothing shown yet
            QTRY_COMPARE(told.size(), 1);
        }
        QCOMPARE(m_relay->cutsMade(), 1);
        // A new guest is placed after the whole list, read again first: no record is replaced.
        QString error;
        QVERIFY2(collections.apply(Change().insert(CollectionId::Guests, guest(guestCount)), &error),
                 qPrintable(error));
        QCOMPARE(collections.list(CollectionId::Guests).size(), guestCount + 1);
        QCOMPARE(guestsOnServer(*m_server), qint64(guestCount + 1));
        // The total of 2501 would also be right if one guest were replaced and another doubled, so
        // the first guest and the new one are counted by name.
        QCOMPARE(guestsNamed(*m_server, 0), qint64(1));
        QCOMPARE(guestsNamed(*m_server, guestCount), qint64(1));
    }

    void aRuleNeverDecidesOnAListItCouldNotRead() {
        if (!prepare())
            QSKIP("no test server");
        // No list is asked for before the rule runs, so its first reading happens inside the
        // write, where the cut waits.
        const std::unique_ptr<Desk> desk = deskThroughRelay();
        QVERIFY(desk);
        Collections &collections = *desk->collections;
        // The list is read inside the write and the link cut then: the rule is refused rather than
        // deciding on an empty register.
        m_relay->cutOn("SELECT position, value FROM orvalia_items", LinkRelay::Cut::BeforeServer);
        // The rule shows by its answer what it saw: guest-0 if the list looked empty, guest-2500
        // otherwise. Had it decided on the failed reading, guest-0 would be stored a second time
        // and the count below would be 2.
        const Decision decision = collections.decideAndApply([&] {
            const RecordList &guests = collections.list(CollectionId::Guests);
            return Decision::accepted(
                Change().insert(CollectionId::Guests, guest(guests.isEmpty() ? 0 : guestCount)));
        });
        QVERIFY(!decision.isAccepted());
        QVERIFY(!decision.message.isEmpty());
        QCOMPARE(guestsOnServer(*m_server), qint64(guestCount));
        QCOMPARE(guestsNamed(*m_server, 0), qint64(1));
    }

    void aCommitWhoseAnswerIsLostIsToldAsItWas() {
        if (!prepare())
            QSKIP("no test server");
        const std::unique_ptr<Desk> desk = deskThroughRelay();
        QVERIFY(desk);
        Collections &collections = *desk->collections;
        // Read before a cut is armed, so that nothing but the COMMIT is disturbed in what follows.
        QCOMPARE(collections.list(CollectionId::Guests).size(), guestCount);
        // The server has the COMMIT and keeps the change; its answer never comes back.
        m_relay->cutOn("COMMIT", LinkRelay::Cut::AfterServer);
        QString error;
        // The change has to be reported as made although its answer was lost: a refusal would have
        // the guest entered again, and a second sending would store it twice.
        QVERIFY2(collections.apply(Change().insert(CollectionId::Guests, guest(guestCount)), &error),
                 qPrintable(error));
        QCOMPARE(m_relay->cutsMade(), 1);
        QCOMPARE(guestsNamed(*m_server, guestCount), qint64(1));
        QCOMPARE(collections.list(CollectionId::Guests).size(), guestCount + 1);
        // The COMMIT never reached the server: refused, and said so.
        m_relay->cutOn("COMMIT", LinkRelay::Cut::BeforeServer);
        QVERIFY(!collections.apply(Change().insert(CollectionId::Guests, guest(guestCount + 1)), &error));
        // This sentence may be said only when it is certain, so the server is asked for the same
        // guest just after.
        QVERIFY2(error.contains(QStringLiteral("rien n’a été enregistré")), qPrintable(error));
        QCOMPARE(guestsNamed(*m_server, guestCount + 1), qint64(0));
        // The refused guest does not stay in the desk's list, which keeps its 2501 records; a
        // store on the desk's own disk keeps such a change in memory instead.
        QCOMPARE(collections.list(CollectionId::Guests).size(), guestCount + 1);
    }

    void randomCutsOverTwoDesksLoseNothingAndDoubleNothing() {
        // Two desks, each behind its own relay, add guests and change them while their links are
        // cut at random statements of their writes (the COMMIT's answer lost included). Every
        // change acknowledged is on the server exactly once, nothing is there twice, and both
        // desks end holding what the server holds.
        if (!prepare())
            QSKIP("no test server");
        // Declared before the desks, so it is still there when their connections close. With a
        // relay for each desk, one link can be cut while the other holds.
        LinkRelay otherRelay(m_server->port);
        std::array<LinkRelay *, 2> relays{m_relay.get(), &otherRelay};
        std::array<Desk, 2> desks;
        for (int d = 0; d < 2; ++d)
            QVERIFY(desks[d].open(through(*relays[d], *m_server)));
        const QList<QByteArray> statements{"BEGIN",
                                           "pg_advisory_xact_lock",
                                           "INSERT INTO orvalia_changes",
                                           "FROM orvalia_items",
                                           "INSERT INTO orvalia_items",
                                           "pg_notify",
                                           "COMMIT"};
        // The fixed seed gives the same desks, statements and cuts at each run, so a failure can
        // be followed again.
        QRandomGenerator random(20261218);
        constexpr int rounds = 60;
        QStringList acknowledged;
        int faults = 0;
        for (int round = 0; round < rounds; ++round) {
            const int d = int(random.bounded(2));
            // About one round in three is given a cut, half of these before the server has the
            // statement and half after.
            if (random.bounded(3) == 0) {
                const auto when =
                    random.bounded(2) == 0 ? LinkRelay::Cut::BeforeServer : LinkRelay::Cut::AfterServer;
                relays[d]->cutOn(statements.at(int(random.bounded(qsizetype(statements.size())))), when);
            }
            // Numbers from 10000 are clear of the 2500 first guests and used for one round each,
            // so a count of 2 can only be a change made twice.
            const QJsonObject added = guest(10'000 + round);
            QString error;
            if (desks[d].collections->apply(Change().insert(CollectionId::Guests, added), &error))
                acknowledged << added.value(QStringLiteral("id")).toString();
            else
                QVERIFY2(!error.isEmpty(), "a failed write is told");
            // A cut whose statement did not come up in this round must not wait for the desk's
            // next one.
            relays[d]->clearCuts();
        }
        faults = m_relay->cutsMade() + otherRelay.cutsMade();
        qInfo("%d rounds, %lld acknowledged changes, %d links cut", rounds, qlonglong(acknowledged.size()),
              faults);
        // Without a single cut the test would pass and prove nothing.
        QVERIFY(faults > 0);
        for (int n = 0; n < rounds; ++n) {
            const QString id = QStringLiteral("guest-%1").arg(10'000 + n);
            const qint64 onServer = guestsNamed(*m_server, 10'000 + n);
            // A change that was refused may be there once or not at all; what was acknowledged has
            // to be there exactly once.
            QVERIFY2(onServer <= 1, qPrintable(id + QStringLiteral(" twice")));
            if (acknowledged.contains(id))
                QVERIFY2(onServer == 1, qPrintable(id + QStringLiteral(" acknowledged and lost")));
        }
        // Both desks converge on the server's records.
        const qint64 total = guestsOnServer(*m_server);
        for (Desk &desk : desks) {
            Collections &collections = *desk.collections;
            // The comma expression is evaluated at each try: it catches up, then compares. Up to
            // twenty seconds are given, since a desk may first have to find its link again.
            QTRY_VERIFY_WITH_TIMEOUT(
                (collections.catchUp(), collections.list(CollectionId::Guests).size() == total), 20'000);
        }
    }

    void aFailedWriteIsAlwaysTold() {
        if (!prepare())
            QSKIP("no test server");
        const std::unique_ptr<Desk> desk = deskThroughRelay();
        QVERIFY(desk);
        Collections &collections = *desk->collections;
        QCOMPARE(collections.list(CollectionId::Guests).size(), guestCount);
        QSignalSpy told(&collections, &Collections::writeRefused);
        // Down before the open links are cut: in the other order the desk could connect again
        // between the two lines.
        m_relay->setDown(true);
        m_relay->cutAll();
        // No error text is asked for here, so the signal is the way this failure is told.
        QVERIFY(!collections.apply(Change().remove(CollectionId::Guests, QStringLiteral("guest-0"))));
        QCOMPARE(told.size(), 1);
        QVERIFY(!told.first().first().toString().isEmpty());
        m_relay->setDown(false);
        QCOMPARE(guestsNamed(*m_server, 0), qint64(1));
    }

    void aFrozenServerIsToldWithinSeconds() {
        if (!prepare())
            QSKIP("no test server");
        const std::unique_ptr<Desk> desk = deskThroughRelay();
        QVERIFY(desk);
        Collections &collections = *desk->collections;
        QCOMPARE(collections.list(CollectionId::Guests).size(), guestCount);
        // A frozen link stays open and reports no error: only the desk's own time limits can end
        // the wait.
        m_relay->setFrozen(true);
        QElapsedTimer waited;
        waited.start();
        QString error;
        QVERIFY(!collections.apply(Change().insert(CollectionId::Guests, guest(guestCount)), &error));
        // The bound is ten seconds without an answer, and four to try to connect again; never the
        // minutes the system would take to give up the link.
        QVERIFY2(waited.elapsed() < 40'000, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(!error.isEmpty());
        m_relay->setFrozen(false);
        // The links kept through the freeze are cut, so that the next write begins on a new one.
        m_relay->cutAll();
        QVERIFY2(collections.apply(Change().insert(CollectionId::Guests, guest(guestCount + 1)), &error),
                 qPrintable(error));
        // The guest told as refused must not turn up later, once the server moves again.
        QCOMPARE(guestsNamed(*m_server, guestCount), qint64(0));
        QCOMPARE(guestsNamed(*m_server, guestCount + 1), qint64(1));
    }

    void signingInDuringAnOutageNeverOffersTheFirstRun() {
        if (!prepare())
            QSKIP("no test server");
        FirstRunConfig config;
        config.adminPassword = QStringLiteral("Adm1n-Temp#42");
        config.receptionPassword = QStringLiteral("Rec3ption+Tmp9");
        FixedClock clock(noon);
        CountingIds ids;
        // One of the accounts of the first start, which opens the way to creating real ones; it
        // has to stop working once a real account exists.
        const FirstRunAccount first = firstRunAccounts(config).first();
        {
            QString error;
            // The real account is made over the direct link and this store closed with the block,
            // so that the desk below finds an establishment already in use.
            std::unique_ptr<RecordStore> direct = SharedStore::open(*m_server, &error);
            QVERIFY(direct);
            AccountStore accounts(*direct, config, clock, ids);
            ProfileForm form;
            form.fullName = QStringLiteral("Hery Rakoto");
            form.username = QStringLiteral("hery");
            form.password = QStringLiteral("MotDePasse1");
            form.confirmation = form.password;
            form.securityQuestion = securityQuestions().first();
            form.securityAnswer = QStringLiteral("Voahangy");
            QVERIFY(accounts.createRealAccount(first, form).account);
        }
        Desk desk;
        QVERIFY(desk.open(through(*m_relay, *m_server), false));
        AccountStore accounts(*desk.store, config, clock, ids);
        m_relay->setDown(true);
        m_relay->cutAll();
        // Both accounts are tried: the real one, and the first-start one, which must not be let in
        // because the server cannot say that a real account exists.
        for (const auto &[name, password] : {std::pair{QStringLiteral("hery"), QStringLiteral("MotDePasse1")},
                                             std::pair{first.username, *first.password}}) {
            const SignInOutcome outcome = accounts.signIn(name, password);
            QCOMPARE(int(outcome.kind), int(SignInOutcome::Kind::Refused));
            // The message has to speak of the server: told that the password is wrong, the user
            // would change a good one.
            QVERIFY2(outcome.message.contains(QStringLiteral("ne répond pas")), qPrintable(outcome.message));
        }
        // An unanswered question must not read as "no account yet", or the first run would be
        // offered over existing accounts.
        QVERIFY(accounts.isInitialized());
        m_relay->setDown(false);
        QCOMPARE(int(accounts.signIn(QStringLiteral("hery"), QStringLiteral("MotDePasse1")).kind),
                 int(SignInOutcome::Kind::SignedIn));
        QCOMPARE(int(accounts.signIn(first.username, *first.password).kind),
                 int(SignInOutcome::Kind::Refused));
    }

    // The doubled backslash leaves the escape in the JSON text, so the control character appears
    // when the backup is parsed. Read up to its null, the first key would be the accounts' own.
    void aBackupKeyWithAControlCharacterIsRefused_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QByteArray>("member");
        for (const QString &engine : {QStringLiteral("local"), QStringLiteral("shared")}) {
            QTest::addRow("%s, les comptes", qPrintable(engine))
                << engine << QByteArray("hotel_auth_users_v1\\u0000");
            QTest::addRow("%s, les clients", qPrintable(engine))
                << engine << QByteArray("hotel_guests\\u0000x");
            QTest::addRow("%s, un saut de ligne", qPrintable(engine))
                << engine << QByteArray("hotel_guests\\nx");
        }
    }
    void aBackupKeyWithAControlCharacterIsRefused() {
        QFETCH(QString, engine);
        QFETCH(QByteArray, member);
        QTemporaryDir dir;
        QString error;
        std::unique_ptr<RecordStore> store;
        std::optional<ServerSettings> server;
        if (engine == QLatin1String("local")) {
            store = RecordStore::open(dir.filePath(QStringLiteral("desk.sqlite3")), &error);
        } else {
            // The server's settings are assigned inside the condition, so rows for the local
            // engine run even where there is no server.
            if (!hasTestServer() || !(server = freshDatabase()))
                QSKIP("no test server");
            store = SharedStore::open(*server, &error);
        }
        QVERIFY2(store, qPrintable(error));
        QVERIFY(store->write(QStringLiteral("hotel_auth_users_v1"), QStringLiteral("[{\"id\":\"real\"}]")));
        // A sound key comes first and the bad one second: a restore writing as it reads would have
        // stored the guests before refusing, which the check of the keys below would show.
        const QByteArray backup =
            "{\"hotel_guests\": \"[]\", \"" + member + "\": \"[{\\\"id\\\":\\\"intruder\\\"}]\"}";
        QVERIFY(!restoreBackup(*store, backup));
        QCOMPARE(store->read(QStringLiteral("hotel_auth_users_v1")).value_or(QString()),
                 QStringLiteral("[{\"id\":\"real\"}]"));
        QVERIFY(!store->keys().contains(QStringLiteral("hotel_guests")));
        // Written directly, such a key is refused too, before anything is written.
        QVERIFY(!store->write(QStringLiteral("hotel_guests") + QChar(0) + QStringLiteral("x"),
                              QStringLiteral("[]")));
        QCOMPARE(store->keys(), QStringList{QStringLiteral("hotel_auth_users_v1")});
    }
};

// Runs the tests with an event loop and no window system, so they need no display. The moc file is
// included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestLostLink)
#include "tst_lostlink.moc"
