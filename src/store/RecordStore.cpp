#include "RecordStore.h"

#include "JsonScan.h"
#include "domain/AppIdentity.h"
#include "domain/Change.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

#include <sqlite3.h>
#include <unistd.h>

using namespace orvalia::domain;

namespace orvalia::store {

namespace {

// Marks the database files that Orvalia created ("ORVL"), so that a foreign database is never
// taken for ours and written over.
constexpr int applicationId = 0x4F52564C;
static_assert(applicationId == 1330796108);
// The layout of the tables: 0 for the first one (one text per key), 2 for records in rows.
constexpr int currentLayout = 2;
// Positions of the records of a list, spaced so that records can go between two others.
constexpr qint64 positionStep = qint64(1) << 20;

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
    void bindUtf8(int index, QByteArrayView utf8) {
        sqlite3_bind_text(m_statement, index, utf8.isNull() ? "" : utf8.data(), static_cast<int>(utf8.size()),
                          SQLITE_STATIC);
    }
    void bindInt(int index, qint64 value) { sqlite3_bind_int64(m_statement, index, value); }
    int step() { return sqlite3_step(m_statement); }
    void reset() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    QString columnText(int column) const { return QString::fromUtf8(columnBytes(column)); }
    QByteArray columnBytes(int column) const {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        return QByteArray(data, sqlite3_column_bytes(m_statement, column));
    }
    bool columnIsNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    qint64 columnInt(int column) const { return sqlite3_column_int64(m_statement, column); }
    sqlite3_stmt *raw() const { return m_statement; }

private:
    sqlite3_stmt *m_statement = nullptr;
};

bool setError(QString *error, const QString &message) {
    if (error)
        *error = message;
    return false;
}

QStringList defaultListKeys() {
    QStringList keys;
    for (CollectionId id : allCollections) {
        if (id != CollectionId::Settings)
            keys << collectionKey(id);
    }
    return keys;
}

bool isWritable(const QString &path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// What the header of an SQLite file begins with.
constexpr QByteArrayView sqliteMagic("SQLite format 3\0", 16);

// The tables of the current layout, created in the same transaction as the marks.
const char *createTables = "CREATE TABLE records ("
                           " key TEXT NOT NULL UNIQUE,"
                           " value TEXT);" // NULL: a list, whose records are in items
                           "CREATE TABLE items ("
                           " key TEXT NOT NULL,"
                           " position INTEGER NOT NULL,"
                           " value TEXT NOT NULL,"
                           " PRIMARY KEY (key, position)) WITHOUT ROWID;"
                           "CREATE TABLE set_aside ("
                           " id INTEGER PRIMARY KEY,"
                           " key TEXT NOT NULL,"
                           " value TEXT NOT NULL,"
                           " moment TEXT NOT NULL);";

class SqliteWriter final : public StoreWriter {
public:
    explicit SqliteWriter(sqlite3 *db)
        : m_db(db)
        , m_putText(db, "INSERT INTO records (key, value) VALUES (?1, ?2)"
                        " ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        , m_makeList(db, "INSERT INTO records (key, value) VALUES (?1, NULL)"
                         " ON CONFLICT(key) DO UPDATE SET value = NULL")
        , m_clearItems(db, "DELETE FROM items WHERE key = ?1")
        , m_putItem(db, "INSERT INTO items (key, position, value) VALUES (?1, ?2, ?3)"
                        " ON CONFLICT(key, position) DO UPDATE SET value = excluded.value")
        , m_removeItem(db, "DELETE FROM items WHERE key = ?1 AND position = ?2")
        , m_removeKey(db, "DELETE FROM records WHERE key = ?1")
        , m_setAside(db, "INSERT INTO set_aside (key, value, moment) VALUES (?1, ?2, ?3)") {}

    bool isValid() const {
        return m_putText.isValid() && m_makeList.isValid() && m_clearItems.isValid() && m_putItem.isValid() &&
               m_removeItem.isValid() && m_removeKey.isValid() && m_setAside.isValid();
    }

    bool putText(const QString &key, const QByteArray &text) override {
        m_putText.bind(1, key);
        m_putText.bindUtf8(2, text);
        return run(m_putText) && clearItems(key);
    }
    bool makeList(const QString &key, bool clear) override {
        m_makeList.bind(1, key);
        return run(m_makeList) && (!clear || clearItems(key));
    }
    bool putItem(const QString &key, qint64 position, const QByteArray &json) override {
        m_putItem.bind(1, key);
        m_putItem.bindInt(2, position);
        m_putItem.bindUtf8(3, json);
        return run(m_putItem);
    }
    bool removeItem(const QString &key, qint64 position) override {
        m_removeItem.bind(1, key);
        m_removeItem.bindInt(2, position);
        return run(m_removeItem);
    }
    bool removeKey(const QString &key) override {
        m_removeKey.bind(1, key);
        return run(m_removeKey) && clearItems(key);
    }
    bool setAside(const QString &key, const QByteArray &text) override {
        const QByteArray moment = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
        m_setAside.bind(1, key);
        m_setAside.bindUtf8(2, text);
        m_setAside.bindUtf8(3, moment);
        return run(m_setAside);
    }

private:
    bool clearItems(const QString &key) {
        m_clearItems.bind(1, key);
        return run(m_clearItems);
    }
    static bool run(Statement &statement) {
        const bool done = statement.step() == SQLITE_DONE;
        statement.reset();
        return done;
    }

    sqlite3 *m_db;
    Statement m_putText, m_makeList, m_clearItems, m_putItem, m_removeItem, m_removeKey, m_setAside;
};

RecordStore::OpenFailure failureOf(int code) {
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return RecordStore::OpenFailure::NotOurs;
    case SQLITE_CORRUPT:
        return RecordStore::OpenFailure::Damaged;
    case SQLITE_FULL:
        return RecordStore::OpenFailure::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return RecordStore::OpenFailure::Busy;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return RecordStore::OpenFailure::FolderNotWritable;
    default:
        return RecordStore::OpenFailure::Other;
    }
}

} // namespace

QString RecordStore::failureMessage(OpenFailure failure, const QString &path, const QString &detail) {
    switch (failure) {
    case OpenFailure::NotOurs:
        return QStringLiteral(
                   "le fichier %1 n’est pas une base de données d’Orvalia ; il n’a pas été modifié.")
            .arg(path);
    case OpenFailure::Damaged:
        return QStringLiteral("la base de données %1 est endommagée ; elle n’a pas été modifiée. "
                              "Gardez-en une copie et restaurez votre dernière sauvegarde.")
            .arg(path);
    case OpenFailure::FolderNotWritable:
        return QStringLiteral("impossible d’écrire dans %1 : le dossier ou le fichier est en lecture seule.")
            .arg(path);
    case OpenFailure::DiskFull:
        return QStringLiteral("le disque est plein : impossible d’écrire dans %1. Libérez de la place puis "
                              "relancez le logiciel.")
            .arg(path);
    case OpenFailure::Busy:
        return QStringLiteral("la base de données %1 est utilisée par un autre programme. Fermez-le puis "
                              "relancez le logiciel.")
            .arg(path);
    case OpenFailure::None:
    case OpenFailure::Other:
        break;
    }
    return QStringLiteral("impossible d’ouvrir la base de données %1 : %2").arg(path, detail);
}

std::unique_ptr<RecordStore> RecordStore::open(const QString &path, QString *error, Options options,
                                               OpenFailure *failure) {
    OpenFailure ignored = OpenFailure::None;
    OpenFailure &why = failure ? *failure : ignored;
    const auto refuse = [&](OpenFailure kind, const QString &detail) -> std::unique_ptr<RecordStore> {
        why = kind;
        setError(error, failureMessage(kind, path, detail));
        return nullptr;
    };

    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return refuse(OpenFailure::FolderNotWritable,
                      QStringLiteral("cannot create the data folder %1").arg(info.absolutePath()));

    // A file that does not begin as an SQLite database is not ours; SQLite would take a file
    // shorter than one page for an empty database and write over it.
    const bool exists = info.exists();
    if (exists && info.size() > 0) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return refuse(OpenFailure::FolderNotWritable, file.errorString());
        if (file.read(sqliteMagic.size()) != sqliteMagic)
            return refuse(OpenFailure::NotOurs, QString());
    }
    if (!isWritable(info.absolutePath()) || (exists && !isWritable(path)))
        return refuse(OpenFailure::FolderNotWritable, QString());

    sqlite3 *db = nullptr;
    const int opened =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        const QString detail = db ? lastError(db) : QStringLiteral("out of memory");
        sqlite3_close(db);
        return refuse(failureOf(opened), detail);
    }
    sqlite3_extended_result_codes(db, 0);
    std::unique_ptr<RecordStore> store(
        new RecordStore(db, path, options.listKeys.isEmpty() ? defaultListKeys() : options.listKeys));
    sqlite3_busy_timeout(db, 2000);
    if (options.maxPageCount > 0) {
        const QByteArray pragma = "PRAGMA max_page_count=" + QByteArray::number(options.maxPageCount);
        store->execute(pragma.constData(), nullptr);
    }

    // Reading the header and the schema tells our database from any other, before anything is
    // written.
    const auto readNumber = [&](const char *sql, qint64 *value) {
        Statement statement(db, sql);
        if (!statement.isValid())
            return sqlite3_errcode(db);
        const int stepped = statement.step();
        if (stepped != SQLITE_ROW)
            return stepped == SQLITE_DONE ? SQLITE_CORRUPT : stepped;
        *value = statement.columnInt(0);
        return SQLITE_OK;
    };
    qint64 foundId = 0;
    qint64 layout = 0;
    int code = readNumber("PRAGMA application_id", &foundId);
    if (code == SQLITE_OK)
        code = readNumber("PRAGMA user_version", &layout);
    QSet<QString> tables;
    if (code == SQLITE_OK) {
        Statement statement(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
        int stepped = SQLITE_ERROR;
        while (statement.isValid() && (stepped = statement.step()) == SQLITE_ROW)
            tables.insert(statement.columnText(0));
        code = stepped == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    }
    if (code != SQLITE_OK)
        return refuse(failureOf(code) == OpenFailure::Other ? OpenFailure::Damaged : failureOf(code),
                      lastError(db));

    const bool firstLayoutTables = tables == QSet<QString>{QStringLiteral("records")};
    enum class Action { Use, Create, Migrate } action = Action::Use;
    if (foundId == applicationId) {
        if (layout == currentLayout)
            action = Action::Use;
        else if (layout == 0 && firstLayoutTables)
            action = Action::Migrate;
        else
            return refuse(OpenFailure::NotOurs, QString());
    } else if (foundId == 0 && tables.isEmpty()) {
        action = Action::Create; // a new file, or one whose first start was cut short
    } else if (foundId == 0 && firstLayoutTables) {
        action = Action::Migrate; // the first layout, cut short before it was marked
    } else {
        return refuse(OpenFailure::NotOurs, QString());
    }

    if (action != Action::Create) {
        Statement check(db, "PRAGMA quick_check");
        const int stepped = check.isValid() ? check.step() : sqlite3_errcode(db);
        if (stepped != SQLITE_ROW)
            return refuse(failureOf(stepped) == OpenFailure::Other ? OpenFailure::Damaged
                                                                   : failureOf(stepped),
                          lastError(db));
        if (check.columnText(0) != QLatin1String("ok"))
            return refuse(OpenFailure::Damaged, check.columnText(0));
    }

    // Taking the write lock, and giving it back at once, tells whether another program holds the
    // file; nothing is written.
    QString setupError;
    if (!store->execute("BEGIN IMMEDIATE", &setupError))
        return refuse(failureOf(sqlite3_errcode(db)) == OpenFailure::Other ? OpenFailure::Busy
                                                                           : failureOf(sqlite3_errcode(db)),
                      setupError);
    store->execute("ROLLBACK", nullptr);

    if (action != Action::Use) {
        const bool isWal = [&] {
            Statement mode(db, "PRAGMA journal_mode");
            return mode.isValid() && mode.step() == SQLITE_ROW && mode.columnText(0) == QLatin1String("wal");
        }();
        if (!isWal && !store->execute("PRAGMA journal_mode=WAL", &setupError))
            return refuse(failureOf(sqlite3_errcode(db)), setupError);
    }
    if (!store->execute("PRAGMA synchronous=FULL", &setupError))
        return refuse(failureOf(sqlite3_errcode(db)), setupError);

    if (action == Action::Create && !store->create(&setupError))
        return refuse(failureOf(store->m_failureCode), setupError);
    if (action == Action::Migrate && !store->migrateFirstLayout(&setupError, options.progress))
        return refuse(failureOf(store->m_failureCode), setupError);
    return store;
}

QString RecordStore::defaultPath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base + QLatin1Char('/') + applicationIdentifier() + QStringLiteral("/records.sqlite3");
}

RecordStore::RecordStore(sqlite3 *db, QString path, QStringList listKeys)
    : m_db(db)
    , m_path(std::move(path))
    , m_listKeys(std::move(listKeys)) {}

std::unique_ptr<RecordStore> RecordStore::openReader() const {
    if (m_path.isEmpty() || m_path == QLatin1StringView(":memory:") || !QFileInfo::exists(m_path))
        return nullptr;
    sqlite3 *db = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    return std::unique_ptr<RecordStore>(new RecordStore(db, m_path, m_listKeys));
}

RecordStore::~RecordStore() {
    sqlite3_close(m_db);
}

bool RecordStore::execute(const char *sql, QString *error) {
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    m_failureCode = sqlite3_errcode(m_db);
    setError(error, QString::fromUtf8(message ? message : "unknown error"));
    sqlite3_free(message);
    return false;
}

bool RecordStore::create(QString *error) {
    m_failureCode = SQLITE_OK;
    if (!execute("BEGIN IMMEDIATE", error))
        return false;
    const QByteArray marks = "PRAGMA application_id=" + QByteArray::number(applicationId) +
                             ";PRAGMA user_version=" + QByteArray::number(currentLayout) + ";";
    if (execute(createTables, error) && execute(marks.constData(), error) && execute("COMMIT", error))
        return true;
    execute("ROLLBACK", nullptr);
    return false;
}

bool RecordStore::migrateFirstLayout(QString *error, const std::function<void(qint64, qint64)> &progress) {
    m_failureCode = SQLITE_OK;
    if (!execute("BEGIN IMMEDIATE", error))
        return false;
    const auto fail = [&](const QString &message) {
        if (m_failureCode == SQLITE_OK)
            m_failureCode = sqlite3_errcode(m_db);
        setError(error, message);
        execute("ROLLBACK", nullptr);
        return false;
    };
    // The old table goes aside under another name while the new ones are made.
    if (!execute("ALTER TABLE records RENAME TO first_layout", error) || !execute(createTables, error))
        return fail(error ? *error : QString());
    if (!execute("INSERT INTO records (rowid, key, value) SELECT rowid, key, value FROM first_layout ORDER "
                 "BY rowid",
                 error))
        return fail(error ? *error : QString());
    qint64 total = 0;
    qint64 done = 0;
    if (progress) {
        Statement size(m_db, "SELECT coalesce(sum(length(CAST(value AS BLOB))), 0) FROM first_layout");
        if (size.isValid() && size.step() == SQLITE_ROW)
            total = size.columnInt(0);
        progress(0, total + total / 10);
    }
    {
        SqliteWriter writer(m_db);
        if (!writer.isValid())
            return fail(lastError(m_db));
        for (const QString &key : std::as_const(m_listKeys)) {
            Statement select(m_db, "SELECT value FROM first_layout WHERE key = ?1");
            select.bind(1, key);
            if (select.step() != SQLITE_ROW)
                continue;
            const QByteArray text = select.columnBytes(0);
            // A text that is not a JSON array stays a text: the start puts it aside.
            QList<QByteArray> elements;
            if (!forEachJsonArrayElement(text, [&](QByteArrayView element) {
                    elements.append(element.toByteArray());
                    return true;
                }))
                continue;
            if (!writer.makeList(key, true))
                return fail(lastError(m_db));
            qint64 position = 0;
            for (const QByteArray &element : std::as_const(elements)) {
                position += positionStep;
                if (!writer.putItem(key, position, element))
                    return fail(lastError(m_db));
                done += element.size() + 1;
                if (progress)
                    progress(std::min(done, total), total + total / 10);
            }
        }
    }
    // Writing it all to the disk is the last tenth.
    if (progress)
        progress(total, total + total / 10);
    const QByteArray marks =
        "DROP TABLE first_layout;PRAGMA application_id=" + QByteArray::number(applicationId) +
        ";PRAGMA user_version=" + QByteArray::number(currentLayout) + ";";
    if (!execute(marks.constData(), error) || !execute("COMMIT", error))
        return fail(error ? *error : QString());
    if (progress)
        progress(total + total / 10, total + total / 10);
    return true;
}

bool RecordStore::transaction(const std::function<bool(StoreWriter &)> &work, QString *error,
                              bool *diskFull) {
    const auto failed = [&](const QString &message) {
        if (diskFull)
            *diskFull = (sqlite3_errcode(m_db) & 0xff) == SQLITE_FULL;
        setError(error, message);
        execute("ROLLBACK", nullptr);
        return false;
    };
    if (diskFull)
        *diskFull = false;
    QString begin;
    if (!execute("BEGIN IMMEDIATE", &begin))
        return failed(begin);
    SqliteWriter writer(m_db);
    if (!writer.isValid())
        return failed(lastError(m_db));
    if (!work(writer))
        return failed(lastError(m_db));
    QString commit;
    if (!execute("COMMIT", &commit))
        return failed(commit);
    return true;
}

std::optional<StoredValue> RecordStore::readValue(const QString &key) const {
    Statement statement(m_db, "SELECT value FROM records WHERE key = ?1");
    if (!statement.isValid())
        return std::nullopt;
    statement.bind(1, key);
    if (statement.step() != SQLITE_ROW)
        return std::nullopt;
    StoredValue value;
    if (!statement.columnIsNull(0)) {
        value.text = statement.columnBytes(0);
        return value;
    }
    value.isList = true;
    Statement items(m_db, "SELECT position, value FROM items WHERE key = ?1 ORDER BY position");
    items.bind(1, key);
    while (items.step() == SQLITE_ROW)
        value.items.append({items.columnInt(0), items.columnBytes(1)});
    return value;
}

std::optional<bool> RecordStore::holdsList(const QString &key) const {
    Statement statement(m_db, "SELECT value IS NULL FROM records WHERE key = ?1");
    statement.bind(1, key);
    if (statement.step() != SQLITE_ROW)
        return std::nullopt;
    return statement.columnInt(0) != 0;
}

bool RecordStore::forEachItem(const QString &key,
                              const std::function<bool(qint64, QByteArrayView)> &each) const {
    Statement kind(m_db, "SELECT value IS NULL FROM records WHERE key = ?1");
    kind.bind(1, key);
    if (kind.step() != SQLITE_ROW || kind.columnInt(0) == 0)
        return false;
    Statement items(m_db, "SELECT position, value FROM items WHERE key = ?1 ORDER BY position");
    items.bind(1, key);
    while (items.step() == SQLITE_ROW) {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(items.raw(), 1));
        if (!each(items.columnInt(0), QByteArrayView(data, sqlite3_column_bytes(items.raw(), 1))))
            break;
    }
    return true;
}

qsizetype RecordStore::itemCount(const QString &key) const {
    Statement statement(m_db, "SELECT count(*) FROM items WHERE key = ?1");
    statement.bind(1, key);
    return statement.isValid() && statement.step() == SQLITE_ROW ? statement.columnInt(0) : 0;
}

std::optional<QString> RecordStore::read(const QString &key) const {
    std::optional<StoredValue> value = readValue(key);
    if (!value)
        return std::nullopt;
    if (!value->isList)
        return QString::fromUtf8(value->text);
    QByteArray text = "[";
    for (const StoredItem &item : std::as_const(value->items)) {
        if (text.size() > 1)
            text += ',';
        text += item.json;
    }
    text += ']';
    return QString::fromUtf8(text);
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
    return transaction(
        [&](StoreWriter &writer) {
            for (const auto &[key, text] : entries) {
                if (!writer.putText(key, text))
                    return false;
            }
            return true;
        },
        error);
}

bool RecordStore::remove(const QString &key, QString *error) {
    return transaction([&](StoreWriter &writer) { return writer.removeKey(key); }, error);
}

bool RecordStore::clear(QString *error) {
    return transaction(
        [&](StoreWriter &) {
            return execute("DELETE FROM records; DELETE FROM items; DELETE FROM set_aside;", nullptr);
        },
        error);
}

QStringList RecordStore::keys() const {
    QStringList result;
    Statement statement(m_db, "SELECT key FROM records ORDER BY rowid");
    while (statement.isValid() && statement.step() == SQLITE_ROW)
        result << statement.columnText(0);
    return result;
}

QList<std::pair<QString, QString>> RecordStore::setAsideEntries() const {
    QList<std::pair<QString, QString>> result;
    Statement statement(m_db, "SELECT key, value FROM set_aside ORDER BY id");
    while (statement.isValid() && statement.step() == SQLITE_ROW)
        result.append({statement.columnText(0), statement.columnText(1)});
    return result;
}

} // namespace orvalia::store
