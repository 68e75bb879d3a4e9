#include "RecordStore.h"

#include "domain/AppIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

namespace orvalia {

namespace {

// Marks the database files that Orvalia created ("ORVL"), so that a foreign database is never
// taken for ours and written over.
constexpr int applicationId = 0x4F52564C;

QString lastError(sqlite3 *db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// A prepared statement that finalises itself.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            m_statement = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return m_statement != nullptr; }
    void bind(int index, const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_statement, index, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
    }
    // The bytes must stay alive until the statement has run.
    void bindUtf8(int index, const QByteArray &utf8)
    {
        sqlite3_bind_text(m_statement, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_STATIC);
    }
    int step() { return sqlite3_step(m_statement); }
    void reset() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    QString columnText(int column) const {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
    }
    int columnInt(int column) const { return sqlite3_column_int(m_statement, column); }

private:
    sqlite3_stmt *m_statement = nullptr;
};

bool setError(QString *error, const QString &message) {
    if (error)
        *error = message;
    return false;
}

} // namespace

std::unique_ptr<RecordStore> RecordStore::open(const QString &path, QString *error, Options options) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        setError(error, QStringLiteral("cannot create the data folder %1").arg(info.absolutePath()));
        return nullptr;
    }

    sqlite3 *db = nullptr;
    const int opened =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        setError(error, QStringLiteral("cannot open the record store %1: %2")
                            .arg(path, db ? lastError(db) : QStringLiteral("out of memory")));
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<RecordStore> store(new RecordStore(db, path));
    sqlite3_busy_timeout(db, 2000);

    // Reading the header tells a database from any other file before anything is written.
    int foundId = 0;
    int tableCount = 0;
    {
        Statement statement(db, "PRAGMA application_id");
        if (!statement.isValid() || statement.step() != SQLITE_ROW) {
            setError(error, QStringLiteral("%1 is not an Orvalia record store: %2").arg(path, lastError(db)));
            return nullptr;
        }
        foundId = statement.columnInt(0);
    }
    {
        Statement statement(db, "SELECT count(*) FROM sqlite_master");
        if (!statement.isValid() || statement.step() != SQLITE_ROW) {
            setError(error, QStringLiteral("%1 is not an Orvalia record store: %2").arg(path, lastError(db)));
            return nullptr;
        }
        tableCount = statement.columnInt(0);
    }
    if (foundId != applicationId && !(foundId == 0 && tableCount == 0)) {
        setError(error,
                 QStringLiteral("%1 is a database of another program; it was left untouched").arg(path));
        return nullptr;
    }

    QString setupError;
    const bool ready = store->execute("PRAGMA journal_mode=WAL", &setupError) &&
                       store->execute("PRAGMA synchronous=FULL", &setupError) &&
                       store->execute("CREATE TABLE IF NOT EXISTS records ("
                                      " key TEXT NOT NULL UNIQUE,"
                                      " value TEXT NOT NULL)",
                                      &setupError) &&
                       store->execute("PRAGMA application_id=1330796108", &setupError);
    static_assert(applicationId == 1330796108);
    if (!ready) {
        setError(error, QStringLiteral("cannot prepare the record store %1: %2").arg(path, setupError));
        return nullptr;
    }
    if (options.maxPageCount > 0) {
        const QByteArray pragma = "PRAGMA max_page_count=" + QByteArray::number(options.maxPageCount);
        store->execute(pragma.constData(), nullptr);
    }
    return store;
}

QString RecordStore::defaultPath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base + QLatin1Char('/') + applicationIdentifier() + QStringLiteral("/records.sqlite3");
}

RecordStore::RecordStore(sqlite3 *db, QString path)
    : m_db(db)
    , m_path(std::move(path)) {}

RecordStore::~RecordStore() {
    sqlite3_close(m_db);
}

bool RecordStore::execute(const char *sql, QString *error) {
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    setError(error, QString::fromUtf8(message ? message : "unknown error"));
    sqlite3_free(message);
    return false;
}

bool RecordStore::runInTransaction(const std::function<bool(QString *)> &work, QString *error) {
    if (!execute("BEGIN IMMEDIATE", error))
        return false;
    if (work(error) && execute("COMMIT", error))
        return true;
    execute("ROLLBACK", nullptr);
    return false;
}

std::optional<QString> RecordStore::read(const QString &key) const {
    Statement statement(m_db, "SELECT value FROM records WHERE key = ?1");
    if (!statement.isValid())
        return std::nullopt;
    statement.bind(1, key);
    if (statement.step() != SQLITE_ROW)
        return std::nullopt;
    return statement.columnText(0);
}

bool RecordStore::write(const QString &key, const QString &text, QString *error) {
    return writeAll({{key, text}}, error);
}

bool RecordStore::writeAll(const QList<std::pair<QString, QString>> &entries, QString *error) {
    QList<std::pair<QString, QByteArray>> encoded;
    encoded.reserve(entries.size());
    for (const auto &[key, text] : entries)
        encoded.append({key, text.toUtf8()});
    return writeAllUtf8(encoded, error);
}

bool RecordStore::writeAllUtf8(const QList<std::pair<QString, QByteArray>> &entries, QString *error) {
    return runInTransaction(
        [&](QString *workError) {
            Statement statement(m_db, "INSERT INTO records (key, value) VALUES (?1, ?2)"
                                      " ON CONFLICT(key) DO UPDATE SET value = excluded.value");
            if (!statement.isValid())
                return setError(workError, lastError(m_db));
            for (const auto &[key, text] : entries) {
                statement.bind(1, key);
                statement.bindUtf8(2, text);
                if (statement.step() != SQLITE_DONE)
                    return setError(workError, lastError(m_db));
                statement.reset();
            }
            return true;
        },
        error);
}

bool RecordStore::remove(const QString &key, QString *error) {
    return runInTransaction(
        [&](QString *workError) {
            Statement statement(m_db, "DELETE FROM records WHERE key = ?1");
            if (!statement.isValid())
                return setError(workError, lastError(m_db));
            statement.bind(1, key);
            return statement.step() == SQLITE_DONE || setError(workError, lastError(m_db));
        },
        error);
}

bool RecordStore::clear(QString *error) {
    return runInTransaction([&](QString *workError) { return execute("DELETE FROM records", workError); },
                            error);
}

QStringList RecordStore::keys() const {
    QStringList result;
    Statement statement(m_db, "SELECT key FROM records ORDER BY rowid");
    while (statement.isValid() && statement.step() == SQLITE_ROW)
        result << statement.columnText(0);
    return result;
}

} // namespace orvalia
