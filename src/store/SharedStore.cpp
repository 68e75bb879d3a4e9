#include "SharedStore.h"

#include "domain/Log.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QTimer>
#include <QVarLengthArray>
#include <QtEndian>

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include <cerrno>

#include <poll.h>
#include <sys/socket.h>

using namespace orvalia::domain;

namespace orvalia::store {

namespace {

// The layout of the tables on the server; a database marked with a higher one was made by a newer
// version.
constexpr int currentLayout = 1;
// The advisory lock every desk takes to write: one writer at a time in the establishment.
constexpr qint64 writeLockKey = 0x4F52564C0001;
// How long a write waits for another desk's: ordinary changes hold the lock for milliseconds, a
// restore or a transfer for as long as it takes, during which the other desks are told rather
// than left frozen.
const char *lockWait = "SET LOCAL lock_timeout = '5s'";
// The server's code for a lock not obtained within lock_timeout.
constexpr QLatin1StringView lockNotAvailable("55P03");
// The server's code for a row that would take the place of another (an insert never replaces).
constexpr QLatin1StringView uniqueViolation("23505");
// How long a statement may go without a word from the server before the connection is given up:
// a frozen server or a link cut without a word is told within seconds rather than hanging the desk.
constexpr int answerWaitMs = 10'000;
const char *notifyChannel = "orvalia_changes";

const char *createTables =
    "CREATE TABLE IF NOT EXISTS orvalia_layout (layout integer NOT NULL);"
    "CREATE TABLE IF NOT EXISTS orvalia_changes ("
    " seq bigserial PRIMARY KEY,"
    " desk text NOT NULL,"
    " moment timestamptz NOT NULL DEFAULT now());"
    // value NULL: a list, whose records are in orvalia_items. seq: the change that last wrote the
    // key whole (created it, made it a list, cleared it or gave it a text).
    "CREATE TABLE IF NOT EXISTS orvalia_records ("
    " key text PRIMARY KEY,"
    " value bytea,"
    " ord bigserial,"
    " seq bigint NOT NULL);"
    "CREATE TABLE IF NOT EXISTS orvalia_items ("
    " key text NOT NULL,"
    " position bigint NOT NULL,"
    " value bytea NOT NULL,"
    " seq bigint NOT NULL,"
    " PRIMARY KEY (key, position));"
    "CREATE INDEX IF NOT EXISTS orvalia_items_seq ON orvalia_items (seq);"
    // The records removed, so that the other desks remove them too; position NULL: the whole key.
    "CREATE TABLE IF NOT EXISTS orvalia_removals ("
    " key text NOT NULL,"
    " position bigint,"
    " seq bigint NOT NULL);"
    "CREATE INDEX IF NOT EXISTS orvalia_removals_seq ON orvalia_removals (seq);"
    "CREATE TABLE IF NOT EXISTS orvalia_set_aside ("
    " id bigserial PRIMARY KEY,"
    " key text NOT NULL,"
    " value bytea NOT NULL,"
    " moment timestamptz NOT NULL DEFAULT now());";

bool setError(QString *error, const QString &message) {
    if (error)
        *error = message;
    return false;
}

// A value handed to a statement: text, or bytes sent as they are.
struct Param {
    QByteArray data;
    bool binary = false;
    Param(const QString &text) // NOLINT: a statement's parameters read as a list of values
        : data(text.toUtf8()) {}
    Param(qint64 number) // NOLINT
        : data(QByteArray::number(number)) {}
    static Param bytes(QByteArray value) {
        Param p(qint64(0));
        p.data = std::move(value);
        p.binary = true;
        return p;
    }
};

// A statement's result, freed with it. Columns come in the binary format.
class Result {
public:
    explicit Result(PGresult *result = nullptr)
        : m_result(result) {}
    ~Result() { PQclear(m_result); }
    Result(Result &&other) noexcept
        : m_result(std::exchange(other.m_result, nullptr)) {}
    Result &operator=(Result &&other) noexcept {
        std::swap(m_result, other.m_result);
        return *this;
    }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;

    bool ok() const {
        const ExecStatusType status = m_result ? PQresultStatus(m_result) : PGRES_FATAL_ERROR;
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE;
    }
    int rows() const { return m_result ? PQntuples(m_result) : 0; }
    bool isNull(int row, int column) const { return PQgetisnull(m_result, row, column) != 0; }
    QByteArrayView bytes(int row, int column) const {
        return {PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column)};
    }
    QString text(int row, int column) const {
        const QByteArrayView value = bytes(row, column);
        return QString::fromUtf8(value.data(), value.size());
    }
    qint64 number(int row, int column) const {
        const QByteArrayView value = bytes(row, column);
        if (value.size() == 8)
            return qFromBigEndian<qint64>(value.data());
        if (value.size() == 4)
            return qFromBigEndian<qint32>(value.data());
        if (value.size() == 1)
            return value.at(0) != 0 ? 1 : 0;
        return 0;
    }
    QString error() const {
        return m_result ? QString::fromUtf8(PQresultErrorMessage(m_result)).trimmed() : QString();
    }
    // The SQLSTATE of a failed statement ("55P03", …); empty when there is none.
    QLatin1StringView state() const {
        const char *code = m_result ? PQresultErrorField(m_result, PG_DIAG_SQLSTATE) : nullptr;
        return code ? QLatin1StringView(code) : QLatin1StringView();
    }
    PGresult *raw() const { return m_result; }

private:
    PGresult *m_result;
};

PGconn *connectTo(const ServerSettings &server) {
    const QByteArray host = server.host.toUtf8();
    const QByteArray port = QByteArray::number(server.port);
    const QByteArray database = server.database.toUtf8();
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray authority = server.authorityCertificate.toUtf8();
    const char *sslmode = server.security == ServerSettings::Security::None       ? "disable"
                          : server.security == ServerSettings::Security::Required ? "require"
                                                                                  : "verify-full";
    // Unix sockets (a host that is a folder) carry no encryption.
    const bool socket = host.startsWith('/');
    const bool encrypted = !socket && server.security != ServerSettings::Security::None;
    QVarLengthArray<const char *, 20> keys{
        "host", "port", "dbname", "user", "password", "sslmode", "sslrootcert", "connect_timeout",
        "application_name", "client_encoding",
        // A link cut without a word is noticed within seconds.
        "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count", "tcp_user_timeout"};
    QVarLengthArray<const char *, 20> values{
        host.constData(),
        port.constData(),
        database.constData(),
        user.constData(),
        password.constData(),
        socket ? "disable" : sslmode,
        server.security == ServerSettings::Security::Verified ? authority.constData() : "",
        "4",
        "orvalia",
        "UTF8",
        "1",
        "5",
        "2",
        "3",
        "10000"};
    // The password never leaves the desk in a form an impostor could read: over an encrypted link
    // the sign-in must be SCRAM bound to that link; otherwise SCRAM where the library can demand it.
    if (encrypted) {
        keys.append("channel_binding");
        values.append("require");
    } else if (PQlibVersion() >= 160000) {
        keys.append("require_auth");
        values.append("scram-sha-256");
    }
    keys.append(nullptr);
    values.append(nullptr);
    return PQconnectdbParams(keys.data(), values.data(), 0);
}

// Why a connection failed, from libpq's message: a refused sign-in, or a server out of reach.
RecordStore::OpenFailure failureOf(PGconn *conn) {
    const QString message = QString::fromUtf8(PQerrorMessage(conn));
    const auto says = [&](const char *words) { return message.contains(QLatin1String(words)); };
    if (says("certificate") || says("certificat"))
        return RecordStore::OpenFailure::Certificate;
    if (says("does not support SSL") || says("ne supporte pas SSL"))
        return RecordStore::OpenFailure::NotEncrypted;
    if (says("channel binding") || says("require_auth") || says("authentication method requirement") ||
        says("server requested a cleartext password") || says("SCRAM"))
        return RecordStore::OpenFailure::Insecure;
    if (says("password") || says("mot de passe") || says("role \"") || says("rôle"))
        return RecordStore::OpenFailure::Refused;
    if (says("database \"") || says("base de données"))
        return RecordStore::OpenFailure::Other;
    return RecordStore::OpenFailure::Unreachable;
}

QString deskName() {
    return QSysInfo::machineHostName() + QLatin1Char('/') +
           QString::number(QCoreApplication::applicationPid());
}

} // namespace

QString ServerSettings::description() const {
    return QStringLiteral("%1:%2 (base %3)").arg(host, QString::number(port), database);
}

// One connection to the server, used by one thread. Statements are sent without blocking and
// their answer waited for with a bound (answerWaitMs): a server that stops answering is given up.
struct SharedStore::Connection {
    ServerSettings server;
    PGconn *conn = nullptr;
    // Another desk's change was announced while this connection ran a statement.
    bool noticed = false;
    // The last statement was given up for want of an answer.
    bool timedOut = false;
    // A transaction is open: a connection lost meanwhile is not replaced under it (what follows
    // would be written outside the transaction).
    bool inTransaction = false;

    explicit Connection(ServerSettings settings)
        : server(std::move(settings))
        , conn(connectTo(server)) {
        prepare();
    }
    ~Connection() { PQfinish(conn); }

    bool isUp() const { return PQstatus(conn) == CONNECTION_OK; }
    bool reset() {
        PQreset(conn);
        prepare();
        return isUp();
    }
    QString lastError() const { return QString::fromUtf8(PQerrorMessage(conn)).trimmed(); }

    // The announcements of changes that came with a statement's answer.
    void takeNotices() {
        while (PGnotify *notice = PQnotifies(conn)) {
            noticed = noticed || notice->be_pid != PQbackendPID(conn);
            PQfreemem(notice);
        }
    }

    // Waits until the statement sent is wholly on its way and its answer (or the next row) is
    // there; false when the server said nothing for answerWaitMs, the connection then given up.
    bool awaitAnswer() {
        using Clock = std::chrono::steady_clock;
        auto deadline = Clock::now() + std::chrono::milliseconds(answerWaitMs);
        const auto wait = [&](short events) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd watched{PQsocket(conn), events, 0};
            int ready = 0;
            do
                ready = ::poll(&watched, 1, static_cast<int>(left));
            while (ready < 0 && errno == EINTR);
            return ready != 0;
        };
        for (;;) {
            const int flushed = PQflush(conn);
            if (flushed < 0)
                return true; // the failure is in the connection's state and its results
            if (flushed == 0)
                break;
            if (!wait(POLLOUT | POLLIN))
                return giveUp();
            if (!PQconsumeInput(conn))
                return true;
            deadline = Clock::now() + std::chrono::milliseconds(answerWaitMs);
        }
        while (PQisBusy(conn)) {
            if (!wait(POLLIN))
                return giveUp();
            if (!PQconsumeInput(conn))
                return true;
            deadline = Clock::now() + std::chrono::milliseconds(answerWaitMs);
        }
        return true;
    }
    // The next result of the statement sent, waited for with the bound; null when there is none.
    // A connection given up (see awaitAnswer) is closed: the library then says so in a result.
    PGresult *nextResult() {
        awaitAnswer();
        return PQgetResult(conn);
    }

    Result exec(const char *sql, const QList<Param> &params = {}) {
        QVarLengthArray<const char *, 4> values;
        QVarLengthArray<int, 4> lengths;
        QVarLengthArray<int, 4> formats;
        for (const Param &param : params) {
            values.append(param.data.constData());
            lengths.append(static_cast<int>(param.data.size()));
            formats.append(param.binary ? 1 : 0);
        }
        if (!PQsendQueryParams(conn, sql, static_cast<int>(params.size()), nullptr, values.data(),
                               lengths.data(), formats.data(), 1))
            return failure();
        return lastResult();
    }
    bool run(const char *sql, QString *error = nullptr) {
        if (!PQsendQuery(conn, sql))
            return setError(error, lastError());
        const Result result = lastResult();
        if (result.ok())
            return true;
        return setError(error, result.error());
    }

private:
    // Non-blocking, so that a statement waits with a bound (see awaitAnswer).
    void prepare() {
        timedOut = false;
        if (isUp())
            PQsetnonblocking(conn, 1);
    }
    // The connection is closed under the library, which then fails the statement in progress and
    // reports the connection lost; the next use connects again.
    bool giveUp() {
        timedOut = true;
        qCWarning(logStore).noquote()
            << "The server gave no answer for" << answerWaitMs / 1000 << "s; the connection is given up";
        ::shutdown(PQsocket(conn), SHUT_RDWR);
        PQconsumeInput(conn);
        return false;
    }
    Result failure() const { return Result(PQmakeEmptyPGresult(conn, PGRES_FATAL_ERROR)); }
    // Every result of the statement sent; the first failure, or the last result.
    Result lastResult() {
        Result kept;
        bool failed = false;
        while (PGresult *raw = nextResult()) {
            Result result(raw);
            if (!failed) {
                failed = !result.ok();
                kept = std::move(result);
            }
        }
        takeNotices();
        if (!kept.raw())
            return failure();
        return kept;
    }
};

namespace {

// The writes of one transaction on the server, each numbered with the transaction's change.
class ServerWriter final : public StoreWriter {
public:
    ServerWriter(const std::function<Result(const char *, const QList<Param> &)> &exec, qint64 sequence)
        : m_exec(exec)
        , m_sequence(sequence) {}

    bool putText(const QString &key, const QByteArray &text) override {
        if (!isAcceptableKey(key))
            return false;
        return run("INSERT INTO orvalia_records (key, value, seq) VALUES ($1, $2, $3)"
                   " ON CONFLICT (key) DO UPDATE SET value = excluded.value, seq = excluded.seq",
                   {key, Param::bytes(text), m_sequence}) &&
               run("DELETE FROM orvalia_items WHERE key = $1", {key});
    }
    bool makeList(const QString &key, bool clear) override {
        if (!isAcceptableKey(key))
            return false;
        if (clear) {
            return run("INSERT INTO orvalia_records (key, value, seq) VALUES ($1, NULL, $2)"
                       " ON CONFLICT (key) DO UPDATE SET value = NULL, seq = excluded.seq",
                       {key, m_sequence}) &&
                   run("DELETE FROM orvalia_items WHERE key = $1", {key});
        }
        // A list stays as it is: the other desks only take the records written.
        return run("INSERT INTO orvalia_records (key, value, seq) VALUES ($1, NULL, $2)"
                   " ON CONFLICT (key) DO UPDATE SET value = NULL, seq = excluded.seq"
                   " WHERE orvalia_records.value IS NOT NULL",
                   {key, m_sequence});
    }
    bool putItem(const QString &key, qint64 position, const QByteArray &json) override {
        return run("INSERT INTO orvalia_items (key, position, value, seq) VALUES ($1, $2, $3, $4)"
                   " ON CONFLICT (key, position) DO UPDATE SET value = excluded.value, seq = excluded.seq",
                   {key, position, Param::bytes(json), m_sequence});
    }
    bool insertItem(const QString &key, qint64 position, const QByteArray &json) override {
        // No ON CONFLICT: a place already taken fails the change rather than replace its record.
        return run("INSERT INTO orvalia_items (key, position, value, seq) VALUES ($1, $2, $3, $4)",
                   {key, position, Param::bytes(json), m_sequence});
    }
    bool putItems(const QString &key, const QList<StoredItem> &items) override {
        // Many rows a statement: a whole store goes to the server in few round trips.
        constexpr qsizetype rowsPerStatement = 500;
        for (qsizetype from = 0; from < items.size(); from += rowsPerStatement) {
            const qsizetype count = std::min(rowsPerStatement, items.size() - from);
            QByteArray sql = "INSERT INTO orvalia_items (key, position, value, seq) VALUES ";
            QList<Param> params{key, m_sequence};
            params.reserve(2 + 2 * count);
            for (qsizetype i = 0; i < count; ++i) {
                const StoredItem &item = items[from + i];
                const QByteArray first = QByteArray::number(params.size() + 1);
                const QByteArray second = QByteArray::number(params.size() + 2);
                sql += (i > 0 ? ",($1,$" : "($1,$") + first + "::bigint,$" + second + "::bytea,$2::bigint)";
                params.append(item.position);
                params.append(Param::bytes(item.json));
            }
            sql += " ON CONFLICT (key, position) DO UPDATE SET value = excluded.value, seq = excluded.seq";
            if (!m_exec(sql.constData(), params).ok())
                return false;
        }
        return true;
    }
    bool removeItem(const QString &key, qint64 position) override {
        return run("DELETE FROM orvalia_items WHERE key = $1 AND position = $2", {key, position}) &&
               run("INSERT INTO orvalia_removals (key, position, seq) VALUES ($1, $2, $3)",
                   {key, position, m_sequence});
    }
    bool removeKey(const QString &key) override {
        return run("DELETE FROM orvalia_records WHERE key = $1", {key}) &&
               run("DELETE FROM orvalia_items WHERE key = $1", {key}) &&
               run("INSERT INTO orvalia_removals (key, position, seq) VALUES ($1, NULL, $2)",
                   {key, m_sequence});
    }
    bool setAside(const QString &key, const QByteArray &text) override {
        if (!isAcceptableKey(key))
            return false;
        return run("INSERT INTO orvalia_set_aside (key, value) VALUES ($1, $2)", {key, Param::bytes(text)});
    }
    std::optional<CatchUp> changesSince(qint64 sequence) override;
    qint64 sequence() const override { return m_sequence; }

private:
    bool run(const char *sql, const QList<Param> &params) { return m_exec(sql, params).ok(); }

    std::function<Result(const char *, const QList<Param> &)> m_exec;
    qint64 m_sequence;
};

// What was written after `since` and up to `upTo`, read in the caller's transaction.
std::optional<CatchUp> readChanges(const std::function<Result(const char *, const QList<Param> &)> &exec,
                                   qint64 since, qint64 upTo) {
    CatchUp catchUp;
    catchUp.sequence = upTo;
    if (upTo <= since) {
        catchUp.sequence = since;
        return catchUp;
    }
    const Result rewritten =
        exec("SELECT key FROM orvalia_records WHERE seq > $1 AND seq <= $2"
             " UNION SELECT key FROM orvalia_removals WHERE position IS NULL AND seq > $1 AND seq <= $2",
             {since, upTo});
    const Result removed = exec("SELECT key, position FROM orvalia_removals"
                                " WHERE position IS NOT NULL AND seq > $1 AND seq <= $2 ORDER BY seq",
                                {since, upTo});
    const Result items = exec("SELECT key, position, value FROM orvalia_items"
                              " WHERE seq > $1 AND seq <= $2 ORDER BY key, position",
                              {since, upTo});
    if (!rewritten.ok() || !removed.ok() || !items.ok())
        return std::nullopt;
    for (int row = 0; row < rewritten.rows(); ++row)
        catchUp.rewritten << rewritten.text(row, 0);
    for (int row = 0; row < removed.rows(); ++row)
        catchUp.removed.append({removed.text(row, 0), removed.number(row, 1)});
    catchUp.items.reserve(items.rows());
    for (int row = 0; row < items.rows(); ++row)
        catchUp.items.append(
            {items.text(row, 0), StoredItem{items.number(row, 1), items.bytes(row, 2).toByteArray()}});
    return catchUp;
}

std::optional<CatchUp> ServerWriter::changesSince(qint64 sequence) {
    // The lock is held: every change numbered before this one is committed.
    return readChanges(m_exec, sequence, m_sequence - 1);
}

} // namespace

// Told of the other desks' changes through the connection's socket.
struct SharedStore::Watch {
    std::function<void()> changed;
    std::function<bool()> listen;
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer retry;
};

// Tells the watcher, from the event loop, of the changes announced while a statement ran.
void SharedStore::passOnNotices() const {
    if (!m_watch || !std::exchange(m_connection->noticed, false))
        return;
    QMetaObject::invokeMethod(&m_watch->retry, m_watch->changed, Qt::QueuedConnection);
}

std::unique_ptr<SharedStore> SharedStore::open(const ServerSettings &server, QString *error, Options options,
                                               OpenFailure *failure, QString *detail) {
    OpenFailure ignored = OpenFailure::None;
    OpenFailure &why = failure ? *failure : ignored;
    const QString where = server.description();
    auto connection = std::make_unique<Connection>(server);
    if (!connection->isUp()) {
        why = failureOf(connection->conn);
        if (detail)
            *detail = connection->lastError();
        setError(error, failureMessage(why, where, connection->lastError()));
        return nullptr;
    }
    const auto refuse = [&](OpenFailure kind, const QString &said) -> std::unique_ptr<SharedStore> {
        if (detail)
            *detail = said;
        why = kind;
        setError(error, failureMessage(kind, where, said));
        return nullptr;
    };
    // The tables are made once, by the first desk, under the lock; the others wait for it then.
    // A desk that finds them does not take the lock, so that it starts while another desk holds
    // it for a long write.
    QString failed;
    if (!connection->run("BEGIN", &failed))
        return refuse(OpenFailure::Unreachable, failed);
    const auto tablesThere = [&] {
        return connection->exec("SELECT to_regclass('orvalia_layout') IS NOT NULL");
    };
    Result found = tablesThere();
    if (found.ok() && found.number(0, 0) == 0) {
        const Result locked = connection->exec("SELECT pg_advisory_xact_lock($1)", {writeLockKey});
        if (!locked.ok())
            return refuse(OpenFailure::Other, locked.error());
        found = tablesThere();
    }
    if (!found.ok())
        return refuse(OpenFailure::Other, found.error());
    if (found.number(0, 0) != 0) {
        const Result layout = connection->exec("SELECT max(layout) FROM orvalia_layout");
        if (!layout.ok())
            return refuse(OpenFailure::Other, layout.error());
        if (layout.rows() > 0 && !layout.isNull(0, 0) && layout.number(0, 0) > currentLayout)
            return refuse(OpenFailure::NewerVersion, QString());
    }
    if (found.number(0, 0) == 0 && !connection->run(createTables, &failed))
        return refuse(OpenFailure::Other, failed);
    const Result marked = connection->exec(
        "INSERT INTO orvalia_layout (layout) SELECT $1 WHERE NOT EXISTS (SELECT 1 FROM orvalia_layout)",
        {qint64(currentLayout)});
    if (!marked.ok() || !connection->run("COMMIT", &failed))
        return refuse(OpenFailure::Other, marked.ok() ? failed : marked.error());
    std::unique_ptr<SharedStore> store(new SharedStore(std::move(connection), server, options.listKeys));
    store->m_desk = options.deskId;
    return store;
}

QString SharedStore::testConnection(const ServerSettings &server) {
    Connection connection(server);
    if (connection.isUp())
        return {};
    return failureMessage(failureOf(connection.conn), server.description(), connection.lastError());
}

SharedStore::SharedStore(std::unique_ptr<Connection> connection, ServerSettings server, QStringList listKeys)
    : RecordStore(server.description(), std::move(listKeys))
    , m_connection(std::move(connection))
    , m_server(std::move(server)) {}

SharedStore::~SharedStore() = default;

bool SharedStore::isConnected() const {
    return m_connection->isUp();
}

bool SharedStore::reconnect() const {
    if (m_connection->isUp())
        return true;
    // The old socket is no longer watched before the connection closes it.
    if (m_watch)
        m_watch->notifier.reset();
    if (!m_connection->reset())
        return false;
    if (m_watch) {
        // A new socket to watch, and what was written meanwhile to catch up with.
        m_watch->retry.stop();
        if (!m_watch->listen())
            return false;
        m_connection->noticed = true;
        passOnNotices();
    }
    return true;
}

// Keeps why a read failed (see RecordStore::readFailure); true when it did not.
bool SharedStore::readOk(bool ok, const QString &statementError) const {
    if (ok)
        return true;
    const QString connectionError = m_connection->lastError();
    m_readFailure = !statementError.isEmpty()    ? statementError
                    : !connectionError.isEmpty() ? connectionError
                                                 : QStringLiteral("la lecture a été interrompue");
    return false;
}

// A read on a lost connection connects again first, unless a write's transaction is open on it.
void SharedStore::readyToRead() const {
    m_readFailure.clear();
    if (!m_connection->isUp() && !m_connection->inTransaction)
        reconnect();
}

std::optional<StoredValue> SharedStore::readValue(const QString &key) const {
    readyToRead();
    const Result record = m_connection->exec("SELECT value FROM orvalia_records WHERE key = $1", {key});
    if (!readOk(record.ok(), record.error()) || record.rows() == 0)
        return std::nullopt;
    StoredValue value;
    if (!record.isNull(0, 0)) {
        value.text = record.bytes(0, 0).toByteArray();
        return value;
    }
    value.isList = true;
    const Result items = m_connection->exec(
        "SELECT position, value FROM orvalia_items WHERE key = $1 ORDER BY position", {key});
    if (!readOk(items.ok(), items.error()))
        return std::nullopt;
    value.items.reserve(items.rows());
    for (int row = 0; row < items.rows(); ++row)
        value.items.append({items.number(row, 0), items.bytes(row, 1).toByteArray()});
    return value;
}

std::optional<bool> SharedStore::holdsList(const QString &key) const {
    readyToRead();
    const Result record =
        m_connection->exec("SELECT value IS NULL FROM orvalia_records WHERE key = $1", {key});
    if (!readOk(record.ok(), record.error()) || record.rows() == 0)
        return std::nullopt;
    return record.number(0, 0) != 0;
}

bool SharedStore::forEachItem(const QString &key,
                              const std::function<bool(qint64, QByteArrayView)> &each) const {
    if (holdsList(key) != true)
        return false;
    // Row by row, so that a long history is never held whole by the client library.
    const QByteArray utf8 = key.toUtf8();
    const char *values[] = {utf8.constData()};
    const int lengths[] = {static_cast<int>(utf8.size())};
    const int formats[] = {0};
    Connection &connection = *m_connection;
    if (!PQsendQueryParams(connection.conn,
                           "SELECT position, value FROM orvalia_items WHERE key = $1 ORDER BY position", 1,
                           nullptr, values, lengths, formats, 1)) {
        m_readFailure = connection.lastError();
        return false;
    }
    PQsetSingleRowMode(connection.conn);
    // The rows end with an empty result that says all were sent; a failure or a connection lost
    // before it means the list was not read whole.
    bool wanted = true;
    bool whole = false;
    while (PGresult *raw = connection.nextResult()) {
        const Result row(raw);
        const ExecStatusType status = PQresultStatus(raw);
        if (status == PGRES_SINGLE_TUPLE) {
            if (wanted)
                wanted = each(row.number(0, 0), row.bytes(0, 1));
        } else if (status == PGRES_TUPLES_OK) {
            whole = true;
        } else {
            readOk(row.ok(), row.error());
        }
    }
    connection.takeNotices();
    if (!whole && m_readFailure.isEmpty())
        readOk(false, {});
    return whole && m_readFailure.isEmpty();
}

qsizetype SharedStore::itemCount(const QString &key) const {
    readyToRead();
    const Result count = m_connection->exec("SELECT count(*) FROM orvalia_items WHERE key = $1", {key});
    return readOk(count.ok(), count.error()) && count.rows() > 0 ? count.number(0, 0) : 0;
}

bool SharedStore::transaction(const std::function<bool(StoreWriter &)> &work, QString *error,
                              bool *diskFull) {
    if (diskFull)
        *diskFull = false;
    Connection &connection = *m_connection;
    const auto unreachable = [&] {
        return setError(error, QStringLiteral("le serveur %1 ne répond pas : rien n’a été enregistré. "
                                              "Le poste se reconnecte de lui-même.")
                                   .arg(m_server.description()));
    };
    if (!connection.isUp() && !reconnect())
        return unreachable();
    const auto failed = [&](const QString &message) {
        if (!connection.isUp()) {
            if (m_watch)
                m_watch->retry.start();
            return unreachable();
        }
        connection.run("ROLLBACK");
        return setError(error, message);
    };
    QString failure;
    connection.inTransaction = true;
    const auto ended = qScopeGuard([&connection] { connection.inTransaction = false; });
    if (!connection.run("BEGIN", &failure) || !connection.run(lockWait, &failure))
        return failed(failure);
    const Result locked = connection.exec("SELECT pg_advisory_xact_lock($1)", {writeLockKey});
    if (!locked.ok())
        return failed(
            locked.state() == lockNotAvailable
                ? QStringLiteral("un autre poste enregistre un long changement (une restauration ou "
                                 "un transfert) : rien n’a été enregistré. Réessayez dans un instant.")
                : locked.error());
    const Result numbered =
        connection.exec("INSERT INTO orvalia_changes (desk) VALUES ($1) RETURNING seq", {deskName()});
    if (!numbered.ok() || numbered.rows() != 1)
        return failed(numbered.error());
    const qint64 sequence = numbered.number(0, 0);
    QString statementError;
    QByteArray statementState;
    ServerWriter writer(
        [&](const char *sql, const QList<Param> &params) {
            Result result = connection.exec(sql, params);
            if (!result.ok() && statementError.isEmpty()) {
                statementError = result.error();
                statementState = QByteArray(result.state().data(), result.state().size());
            }
            return result;
        },
        sequence);
    if (!work(writer)) {
        if (QLatin1StringView(statementState) == uniqueViolation)
            return failed(QStringLiteral("un autre poste a enregistré entre-temps à la même place : rien n’a "
                                         "été enregistré. Réessayez."));
        return failed(statementError.isEmpty() ? QStringLiteral("l’écriture a été interrompue")
                                               : statementError);
    }
    const Result notified =
        connection.exec("SELECT pg_notify($1, $2)", {QString::fromLatin1(notifyChannel), sequence});
    if (!notified.ok())
        return failed(notified.error());
    if (!connection.run("COMMIT", &failure)) {
        if (connection.isUp())
            return failed(failure);
        // The COMMIT went and its answer was lost: the change's number says whether the server
        // kept it, once reached again. Never told "nothing saved" when it was saved.
        connection.inTransaction = false;
        if (reconnect()) {
            const Result kept =
                connection.exec("SELECT count(*) FROM orvalia_changes WHERE seq = $1", {sequence});
            if (kept.ok() && kept.rows() == 1) {
                if (kept.number(0, 0) == 1) {
                    passOnNotices();
                    return true;
                }
                return unreachable();
            }
        }
        if (m_watch)
            m_watch->retry.start();
        return setError(
            error, QStringLiteral("la réponse du serveur %1 s’est perdue au moment d’enregistrer : la "
                                  "modification a peut-être été enregistrée. Elle apparaîtra d’elle-même "
                                  "dès que le serveur répondra ; vérifiez avant de la saisir de nouveau.")
                       .arg(m_server.description()));
    }
    passOnNotices();
    return true;
}

bool SharedStore::clear(QString *error) {
    return transaction(
        [&](StoreWriter &writer) {
            for (const QString &key : keys()) {
                if (!writer.removeKey(key))
                    return false;
            }
            return m_connection->exec("DELETE FROM orvalia_set_aside").ok();
        },
        error);
}

QStringList SharedStore::keys() const {
    readyToRead();
    QStringList result;
    const Result found = m_connection->exec("SELECT key FROM orvalia_records ORDER BY ord");
    readOk(found.ok(), found.error());
    for (int row = 0; row < found.rows(); ++row)
        result << found.text(row, 0);
    return result;
}

QList<std::pair<QString, QString>> SharedStore::setAsideEntries() const {
    QList<std::pair<QString, QString>> result;
    const Result found = m_connection->exec("SELECT key, value FROM orvalia_set_aside ORDER BY id");
    for (int row = 0; row < found.rows(); ++row)
        result.append({found.text(row, 0), found.text(row, 1)});
    return result;
}

qint64 SharedStore::dataSize() const {
    const Result size = m_connection->exec(
        "SELECT pg_total_relation_size('orvalia_items') + pg_total_relation_size('orvalia_records')");
    return size.ok() && size.rows() > 0 ? size.number(0, 0) : 0;
}

std::unique_ptr<RecordStore> SharedStore::openReader() const {
    auto connection = std::make_unique<Connection>(m_server);
    if (!connection->isUp())
        return nullptr;
    return std::unique_ptr<RecordStore>(new SharedStore(std::move(connection), m_server, m_listKeys));
}

qint64 SharedStore::lastSequence() const {
    readyToRead();
    const Result last = m_connection->exec("SELECT coalesce(max(seq), 0) FROM orvalia_changes");
    return readOk(last.ok(), last.error()) && last.rows() > 0 ? last.number(0, 0) : 0;
}

std::optional<CatchUp> SharedStore::changesSince(qint64 sequence) const {
    Connection &connection = *m_connection;
    if (!connection.isUp() && !reconnect())
        return std::nullopt;
    // One snapshot: the changes up to the last one seen, and the records as they were then.
    if (!connection.run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"))
        return std::nullopt;
    const Result last = connection.exec("SELECT coalesce(max(seq), 0) FROM orvalia_changes");
    std::optional<CatchUp> catchUp;
    if (last.ok() && last.rows() > 0) {
        catchUp = readChanges(
            [&](const char *sql, const QList<Param> &params) { return connection.exec(sql, params); },
            sequence, last.number(0, 0));
    }
    connection.run(catchUp ? "COMMIT" : "ROLLBACK");
    // What was announced while reading may be newer than what was read: it is read next time.
    passOnNotices();
    return catchUp;
}

bool SharedStore::holdsEstablishment() const {
    const Result found = m_connection->exec("SELECT EXISTS (SELECT 1 FROM orvalia_records)");
    return found.ok() && found.rows() > 0 && found.number(0, 0) != 0;
}

void SharedStore::watchOtherDesks(std::function<void()> changed) {
    m_watch = std::make_unique<Watch>();
    m_watch->changed = std::move(changed);
    Watch *watch = m_watch.get();
    watch->listen = [this, watch] {
        const QByteArray statement = QByteArray("LISTEN ") + notifyChannel;
        if (!m_connection->run(statement.constData()))
            return false;
        watch->notifier =
            std::make_unique<QSocketNotifier>(PQsocket(m_connection->conn), QSocketNotifier::Read);
        QObject::connect(watch->notifier.get(), &QSocketNotifier::activated, watch->notifier.get(),
                         [this, watch] {
                             PGconn *conn = m_connection->conn;
                             if (!PQconsumeInput(conn) || PQstatus(conn) != CONNECTION_OK) {
                                 // The server is gone: the desk tries again by itself and catches up once
                                 // back.
                                 watch->notifier->setEnabled(false);
                                 watch->retry.start();
                                 return;
                             }
                             m_connection->takeNotices();
                             if (std::exchange(m_connection->noticed, false))
                                 watch->changed();
                         });
        return true;
    };
    watch->retry.setInterval(2000);
    QObject::connect(&watch->retry, &QTimer::timeout, &watch->retry, [this] { reconnect(); });
    if (!watch->listen())
        watch->retry.start();
}

} // namespace orvalia::store
