#include "LocalStore.h"

#include "Backup.h"
#include "JsonScan.h"
#include "domain/AppIdentity.h"
#include "domain/Change.h"
#include "domain/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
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
// The write-ahead log is cut back to this size once its changes are in the database.
constexpr qint64 walSizeLimit = qint64(32) << 20;
// The room a store needs to open and take a few changes: the log at rest and its index. A failing
// read or write with less free room than this is put down to a full disk.
constexpr qint64 spaceReserve = walSizeLimit + (qint64(1) << 20);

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
        , m_insertItem(db, "INSERT INTO items (key, position, value) VALUES (?1, ?2, ?3)")
        , m_removeItem(db, "DELETE FROM items WHERE key = ?1 AND position = ?2")
        , m_removeKey(db, "DELETE FROM records WHERE key = ?1")
        , m_setAside(db, "INSERT INTO set_aside (key, value, moment) VALUES (?1, ?2, ?3)") {}

    bool isValid() const {
        return m_putText.isValid() && m_makeList.isValid() && m_clearItems.isValid() && m_putItem.isValid() &&
               m_insertItem.isValid() && m_removeItem.isValid() && m_removeKey.isValid() &&
               m_setAside.isValid();
    }

    bool putText(const QString &key, const QByteArray &text) override {
        if (!isAcceptableKey(key))
            return false;
        m_putText.bind(1, key);
        m_putText.bindUtf8(2, text);
        return run(m_putText) && clearItems(key);
    }
    bool makeList(const QString &key, bool clear) override {
        if (!isAcceptableKey(key))
            return false;
        m_makeList.bind(1, key);
        return run(m_makeList) && (!clear || clearItems(key));
    }
    bool putItem(const QString &key, qint64 position, const QByteArray &json) override {
        m_putItem.bind(1, key);
        m_putItem.bindInt(2, position);
        m_putItem.bindUtf8(3, json);
        return run(m_putItem);
    }
    bool insertItem(const QString &key, qint64 position, const QByteArray &json) override {
        m_insertItem.bind(1, key);
        m_insertItem.bindInt(2, position);
        m_insertItem.bindUtf8(3, json);
        return run(m_insertItem);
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
        if (!isAcceptableKey(key))
            return false;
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
    Statement m_putText, m_makeList, m_clearItems, m_putItem, m_insertItem, m_removeItem, m_removeKey,
        m_setAside;
};

RecordStore::OpenFailure failureOfErrno(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return LocalStore::OpenFailure::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return LocalStore::OpenFailure::FolderNotWritable;
    default:
        return LocalStore::OpenFailure::Other;
    }
}

bool hasLittleRoom(const QString &folder) {
    const QStorageInfo storage(folder);
    return storage.isValid() && storage.bytesAvailable() < spaceReserve;
}

// What a failed step of SQLite means for the user. A failing read or write of the file system
// (SQLite's "I/O error", as when the index of the log cannot grow) is told by the error of the
// system, or by the room left in the folder: a full disk is never taken for a damaged store.
RecordStore::OpenFailure failureOf(sqlite3 *db, int code, const QString &folder) {
    const int primary = code & 0xff;
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) {
        const RecordStore::OpenFailure bySystem = failureOfErrno(sqlite3_system_errno(db));
        if (bySystem != LocalStore::OpenFailure::Other)
            return bySystem;
        if (hasLittleRoom(folder))
            return LocalStore::OpenFailure::DiskFull;
        return primary == SQLITE_CANTOPEN ? LocalStore::OpenFailure::FolderNotWritable
                                          : LocalStore::OpenFailure::Other;
    }
    switch (primary) {
    case SQLITE_NOTADB:
        return LocalStore::OpenFailure::NotOurs;
    case SQLITE_CORRUPT:
        return LocalStore::OpenFailure::Damaged;
    case SQLITE_FULL:
        return LocalStore::OpenFailure::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return LocalStore::OpenFailure::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return LocalStore::OpenFailure::FolderNotWritable;
    default:
        return LocalStore::OpenFailure::Other;
    }
}

// Takes away the rights of the group and of the others on a file or folder of the store; the
// owner's own rights stay as they are.
void keepPrivate(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) == 0 && (status.st_mode & 077) != 0)
        ::chmod(name.constData(), status.st_mode & 0700);
}

// The lock file's descriptor, closed (and the lock given back) unless it is handed over.
struct HeldLock {
    int fd = -1;
    ~HeldLock() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

QString RecordStore::failureMessage(OpenFailure failure, const QString &path, const QString &detail,
                                    qint64 spaceNeeded) {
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
    case OpenFailure::DiskFull: {
        const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
        QString message = QStringLiteral("le disque est plein : impossible d’écrire dans le dossier %1 "
                                         "(base de données %2).")
                              .arg(folder, path);
        if (spaceNeeded > 0)
            message += QStringLiteral(" Il faut au moins %1 d’espace libre sur ce disque.")
                           .arg(sizeText(spaceNeeded));
        return message + QStringLiteral(" Libérez de la place puis relancez le logiciel.");
    }
    case OpenFailure::Busy:
        return QStringLiteral("la base de données %1 est utilisée par un autre programme. Fermez-le puis "
                              "relancez le logiciel.")
            .arg(path);
    case OpenFailure::IsFolder:
        return QStringLiteral(
                   "%1 est un dossier, pas une base de données d’Orvalia ; il n’a pas été modifié.")
            .arg(path);
    case OpenFailure::NewerVersion:
        return QStringLiteral("la base de données %1 a été écrite par une version plus récente d’Orvalia ; "
                              "elle n’a pas été modifiée. Ouvrez-la avec cette version ou une plus récente.")
            .arg(path);
    case OpenFailure::Unreachable:
        // The client library's own words (in English) are the details, shown apart.
        return QStringLiteral("le serveur %1 ne répond pas. Vérifiez que le serveur est allumé et "
                              "joignable depuis ce poste, puis réessayez.")
            .arg(path);
    case OpenFailure::Certificate:
        return QStringLiteral(
                   "le serveur %1 a présenté un certificat qui ne correspond pas à l’autorité "
                   "choisie (ou à son nom) : la connexion a été refusée et le mot de passe n’a pas "
                   "été envoyé. Vérifiez le certificat d’autorité et le nom du serveur.")
            .arg(path);
    case OpenFailure::NotEncrypted:
        return QStringLiteral(
                   "le serveur %1 n’accepte pas de connexion chiffrée, alors que ce poste l’exige : "
                   "le mot de passe n’a pas été envoyé. Activez le chiffrement (SSL) sur le "
                   "serveur.")
            .arg(path);
    case OpenFailure::Insecure:
        return QStringLiteral("le serveur %1 demande le mot de passe sous une forme non protégée "
                              "(SCRAM-SHA-256 exigé) : il n’a pas été envoyé. Vérifiez que c’est bien le "
                              "serveur de l’établissement et que ses comptes utilisent scram-sha-256.")
            .arg(path);
    case OpenFailure::Refused:
        return QStringLiteral("le serveur %1 a refusé la connexion : l’utilisateur ou le mot de passe est "
                              "incorrect.")
            .arg(path);
    case OpenFailure::None:
    case OpenFailure::Other:
        break;
    }
    return QStringLiteral("impossible d’ouvrir la base de données %1 : %2").arg(path, detail);
}

QString RecordStore::conversionMessage(const ConversionSummary &summary) {
    const QLocale french(QLocale::French);
    return QStringLiteral("Mise à jour des données terminée : %1 enregistrements de %2 listes (%3) ont été "
                          "convertis.")
        .arg(french.toString(summary.records), french.toString(summary.lists), sizeText(summary.bytes));
}

QString RecordStore::lockPath(const QString &path) {
    // The nearest folder that exists is resolved, so that the name stays the same once the rest
    // of the path is made.
    QString rest = QFileInfo(path).fileName();
    QString folder = QFileInfo(path).absolutePath();
    if (const QString canonical = QFileInfo(path).canonicalFilePath(); !canonical.isEmpty())
        return canonical + QStringLiteral(".lock");
    while (!QFileInfo::exists(folder) && !QDir(folder).isRoot()) {
        rest = QFileInfo(folder).fileName() + QLatin1Char('/') + rest;
        folder = QFileInfo(folder).absolutePath();
    }
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return (canonical.isEmpty() ? folder : canonical) + QLatin1Char('/') + rest + QStringLiteral(".lock");
}

std::unique_ptr<RecordStore> RecordStore::open(const QString &path, QString *error, Options options,
                                               OpenFailure *failure) {
    OpenFailure ignored = OpenFailure::None;
    OpenFailure &why = failure ? *failure : ignored;
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // The room a full disk asks to free: more for a conversion, which writes every record again.
    qint64 spaceNeeded = spaceReserve;
    const auto refuse = [&](OpenFailure kind, const QString &detail) -> std::unique_ptr<RecordStore> {
        why = kind;
        setError(error, failureMessage(kind, path, detail, spaceNeeded));
        return nullptr;
    };

    const bool inMemory = path == QLatin1StringView(":memory:");
    const bool folderExisted = QFileInfo::exists(folder);
    if (!QDir().mkpath(folder))
        return refuse(hasLittleRoom(folder) ? OpenFailure::DiskFull : OpenFailure::FolderNotWritable,
                      QStringLiteral("cannot create the data folder %1").arg(folder));
    if (info.isDir())
        return refuse(OpenFailure::IsFolder, QString());

    // One program per store: the lock is taken on the file itself, whatever path reaches it. It is
    // taken before the file is read at all: closing any descriptor of the file would give back the
    // locks SQLite holds on it in this process.
    HeldLock lock;
    if (!inMemory) {
        lock.fd = ::open(QFile::encodeName(lockPath(path)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock.fd < 0 || ::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
            const int cause = errno;
            if (cause == EWOULDBLOCK)
                return refuse(OpenFailure::Busy, QString());
            const OpenFailure kind = failureOfErrno(cause);
            return refuse(kind == OpenFailure::Other && hasLittleRoom(folder) ? OpenFailure::DiskFull : kind,
                          QString::fromLocal8Bit(std::strerror(cause)));
        }
    }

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
    if (!isWritable(folder) || (exists && !isWritable(path)))
        return refuse(OpenFailure::FolderNotWritable, QString());

    if (!inMemory) {
        // The guests' identities, the salaries and the accounts are for this user alone: the
        // folder and the files of the store are kept from the other users of the computer.
        if (!folderExisted || folder == QFileInfo(defaultPath()).absolutePath())
            keepPrivate(folder);
        if (exists) {
            for (const char *suffix : {"", "-wal", "-shm"})
                keepPrivate(path + QLatin1StringView(suffix));
            keepPrivate(lockPath(path));
        } else {
            // The log and its index take the rights of the database file.
            const int created =
                ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (created >= 0)
                ::close(created);
        }
    }

    sqlite3 *db = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                       options.vfs.isEmpty() ? nullptr : options.vfs.constData());
    if (opened != SQLITE_OK) {
        const QString detail = db ? lastError(db) : QStringLiteral("out of memory");
        const OpenFailure kind = db ? failureOf(db, opened, folder) : OpenFailure::Other;
        sqlite3_close(db);
        return refuse(kind, detail);
    }
    sqlite3_extended_result_codes(db, 0);
    std::unique_ptr<LocalStore> store(new LocalStore(db, path, options.listKeys));
    store->m_lockFd = std::exchange(lock.fd, -1);
    sqlite3_busy_timeout(db, 2000);
    if (options.maxPageCount > 0) {
        const QByteArray pragma = "PRAGMA max_page_count=" + QByteArray::number(options.maxPageCount);
        store->execute(pragma.constData(), nullptr);
    }
    const auto refuseCode = [&](int code, const QString &detail) {
        return refuse(failureOf(db, code, folder), detail);
    };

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
        return refuseCode(code, lastError(db));

    const bool firstLayoutTables = tables == QSet<QString>{QStringLiteral("records")};
    const QSet<QString> currentTables{QStringLiteral("records"), QStringLiteral("items"),
                                      QStringLiteral("set_aside")};
    enum class Action { Use, Create, Migrate } action = Action::Use;
    if (foundId == applicationId) {
        if (layout == currentLayout && !tables.contains(currentTables))
            return refuse(OpenFailure::Damaged, QStringLiteral("a table is missing"));
        if (layout == currentLayout)
            action = Action::Use;
        else if (layout == 0 && firstLayoutTables)
            action = Action::Migrate;
        else if (layout > currentLayout)
            return refuse(OpenFailure::NewerVersion, QString());
        else
            return refuse(OpenFailure::NotOurs, QString());
    } else if (foundId == 0 && tables.isEmpty()) {
        action = Action::Create; // a new file, or one whose first start was cut short
    } else if (foundId == 0 && firstLayoutTables) {
        action = Action::Migrate; // the first layout, cut short before it was marked
    } else {
        return refuse(OpenFailure::NotOurs, QString());
    }
    // The conversion writes every record through the log, then compacts the file.
    if (action == Action::Migrate)
        spaceNeeded += 3 * QFileInfo(path).size();

    const bool checkAfter = options.checkAfterOpening && action == Action::Use;
    if (action != Action::Create && !checkAfter) {
        Statement check(db, "PRAGMA quick_check");
        const int stepped = check.isValid() ? check.step() : sqlite3_errcode(db);
        if (stepped != SQLITE_ROW)
            return refuseCode(stepped, lastError(db));
        if (check.columnText(0) != QLatin1String("ok"))
            return refuse(OpenFailure::Damaged, check.columnText(0));
    }

    // Taking the write lock, and giving it back at once, tells whether another program holds the
    // file; nothing is written.
    QString setupError;
    if (!store->execute("BEGIN IMMEDIATE", &setupError)) {
        const OpenFailure kind = failureOf(db, sqlite3_errcode(db), folder);
        return refuse(kind == OpenFailure::Other ? OpenFailure::Busy : kind, setupError);
    }
    store->execute("ROLLBACK", nullptr);

    if (action != Action::Use) {
        const bool isWal = [&] {
            Statement mode(db, "PRAGMA journal_mode");
            return mode.isValid() && mode.step() == SQLITE_ROW && mode.columnText(0) == QLatin1String("wal");
        }();
        if (!isWal && !store->execute("PRAGMA journal_mode=WAL", &setupError))
            return refuseCode(sqlite3_errcode(db), setupError);
    }
    const QByteArray settings =
        "PRAGMA synchronous=FULL;PRAGMA journal_size_limit=" + QByteArray::number(walSizeLimit);
    if (!store->execute(settings.constData(), &setupError))
        return refuseCode(sqlite3_errcode(db), setupError);

    if (action == Action::Create && !store->create(&setupError))
        return refuseCode(store->m_failureCode, setupError);
    if (action == Action::Migrate && !store->migrateFirstLayout(&setupError, options.progress))
        return refuseCode(store->m_failureCode, setupError);
    if (checkAfter)
        store->startIntegrityCheck();
    return store;
}

// The integrity check of a store opened without it: run on a thread of its own over a read-only
// connection; its verdict is waited for by the first write.
struct LocalStore::IntegrityCheck {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<QString> verdict; // guarded by mutex
    sqlite3 *db = nullptr;          // the check's own connection, open until the verdict
    std::thread thread;

    ~IntegrityCheck() {
        // A store closed before the check ended (the program quit at once) is not kept waiting. The
        // connection is open as long as no verdict is given.
        {
            const std::lock_guard lock(mutex);
            if (db && !verdict)
                sqlite3_interrupt(db);
        }
        if (thread.joinable())
            thread.join();
    }
};

void LocalStore::startIntegrityCheck() {
    auto check = std::make_shared<IntegrityCheck>();
    std::unique_ptr<LocalStore> reader(static_cast<LocalStore *>(openReader().release()));
    const QString damaged = failureMessage(OpenFailure::Damaged, m_path, QString());
    if (!reader) {
        check->verdict = QString(); // a store in memory: nothing to read again
        m_check = std::move(check);
        return;
    }
    IntegrityCheck *shared = check.get();
    check->db = reader->m_db;
    check->thread = std::thread([shared, reader = std::move(reader), damaged] {
        Statement statement(reader->m_db, "PRAGMA quick_check");
        const int stepped = statement.isValid() ? statement.step() : sqlite3_errcode(reader->m_db);
        // A file that cannot be read through is damaged as much as one whose pages disagree.
        QString verdict;
        if (stepped == SQLITE_INTERRUPT)
            return; // the store is being closed
        if (stepped != SQLITE_ROW || statement.columnText(0) != QLatin1String("ok")) {
            verdict = damaged;
            qCWarning(logStore).noquote()
                << "integrity check failed:"
                << (stepped == SQLITE_ROW ? statement.columnText(0) : lastError(reader->m_db));
        }
        {
            const std::lock_guard lock(shared->mutex);
            shared->verdict = verdict;
        }
        shared->ended.notify_all();
    });
    m_check = std::move(check);
}

std::optional<QString> LocalStore::integrityVerdict() const {
    if (!m_check)
        return QString();
    const std::lock_guard lock(m_check->mutex);
    return m_check->verdict;
}

QString LocalStore::waitForIntegrity() const {
    if (!m_check)
        return {};
    std::unique_lock lock(m_check->mutex);
    m_check->ended.wait(lock, [this] { return m_check->verdict.has_value(); });
    return *m_check->verdict;
}

QString RecordStore::defaultPath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base + QLatin1Char('/') + applicationIdentifier() + QStringLiteral("/records.sqlite3");
}

LocalStore::LocalStore(sqlite3 *db, QString path, QStringList listKeys)
    : RecordStore(std::move(path), std::move(listKeys))
    , m_db(db) {}

std::unique_ptr<RecordStore> LocalStore::openReader() const {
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
    return std::unique_ptr<RecordStore>(new LocalStore(db, m_path, m_listKeys));
}

LocalStore::~LocalStore() {
    m_check.reset(); // waits for the check, which reads the file through its own connection
    sqlite3_close(m_db);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

qint64 LocalStore::dataSize() const {
    Statement statement(m_db, "SELECT (page_count - freelist_count) * page_size"
                              " FROM pragma_page_count, pragma_freelist_count, pragma_page_size");
    return statement.isValid() && statement.step() == SQLITE_ROW ? statement.columnInt(0) : 0;
}

bool LocalStore::execute(const char *sql, QString *error) {
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    m_failureCode = sqlite3_errcode(m_db);
    setError(error, QString::fromUtf8(message ? message : "unknown error"));
    sqlite3_free(message);
    return false;
}

void LocalStore::rollBack() {
    // A full disk has already rolled the transaction back: the failure that did it is the one told.
    const int failure = m_failureCode;
    if (!sqlite3_get_autocommit(m_db))
        execute("ROLLBACK", nullptr);
    m_failureCode = failure;
}

bool LocalStore::create(QString *error) {
    m_failureCode = SQLITE_OK;
    if (!execute("BEGIN IMMEDIATE", error))
        return false;
    const QByteArray marks = "PRAGMA application_id=" + QByteArray::number(applicationId) +
                             ";PRAGMA user_version=" + QByteArray::number(currentLayout) + ";";
    if (execute(createTables, error) && execute(marks.constData(), error) && execute("COMMIT", error))
        return true;
    rollBack();
    return false;
}

bool LocalStore::migrateFirstLayout(QString *error, const std::function<void(qint64, qint64)> &progress) {
    m_failureCode = SQLITE_OK;
    if (!execute("BEGIN IMMEDIATE", error))
        return false;
    const auto fail = [&](const QString &message) {
        if (m_failureCode == SQLITE_OK)
            m_failureCode = sqlite3_errcode(m_db);
        setError(error, message);
        rollBack();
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
    ConversionSummary summary;
    {
        Statement size(m_db, "SELECT coalesce(sum(length(CAST(value AS BLOB))), 0) FROM first_layout");
        if (size.isValid() && size.step() == SQLITE_ROW)
            total = size.columnInt(0);
    }
    summary.bytes = total;
    // Converting is the most of the work; writing it to the disk, then compacting the file, the rest.
    const qint64 written = total + total / 10;
    const qint64 whole = written + total / 4;
    if (progress)
        progress(0, whole);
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
            ++summary.lists;
            qint64 position = 0;
            for (const QByteArray &element : std::as_const(elements)) {
                position += positionStep;
                if (!writer.putItem(key, position, element))
                    return fail(lastError(m_db));
                ++summary.records;
                done += element.size() + 1;
                if (progress)
                    progress(std::min(done, total), whole);
            }
        }
    }
    if (progress)
        progress(total, whole);
    const QByteArray marks =
        "DROP TABLE first_layout;PRAGMA application_id=" + QByteArray::number(applicationId) +
        ";PRAGMA user_version=" + QByteArray::number(currentLayout) + ";";
    if (!execute(marks.constData(), error) || !execute("COMMIT", error))
        return fail(error ? *error : QString());
    m_conversion = summary;
    if (progress)
        progress(written, whole);
    compact();
    if (progress)
        progress(whole, whole);
    return true;
}

void LocalStore::compact() {
    // The old layout's pages are free once it is dropped, and the log holds every record: the
    // records are written once more into a file of their own size, and the log is emptied. A
    // failure here leaves a sound store that is only larger.
    QString failure;
    if (!execute("PRAGMA wal_checkpoint(TRUNCATE)", &failure) || !execute("VACUUM", &failure) ||
        !execute("PRAGMA wal_checkpoint(TRUNCATE)", &failure))
        qCWarning(logStore).noquote() << "Could not compact the converted store:" << failure;
}

bool LocalStore::transaction(const std::function<bool(StoreWriter &)> &work, QString *error, bool *diskFull) {
    const auto failed = [&](const QString &message) {
        if (diskFull)
            *diskFull = failureOf(m_db, sqlite3_errcode(m_db), QFileInfo(m_path).absolutePath()) ==
                        OpenFailure::DiskFull;
        setError(error, message);
        execute("ROLLBACK", nullptr);
        return false;
    };
    if (diskFull)
        *diskFull = false;
    // Nothing is written to a store before it is known to be sound.
    if (const QString damage = waitForIntegrity(); !damage.isEmpty()) {
        setError(error, damage);
        return false;
    }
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

// Tells whether a step's answer ends the reading as it should: a row, or the end of the rows. Any
// other answer (an input/output error, a busy file) is kept as the read's failure.
bool LocalStore::stepped(int answer) const {
    if (answer == SQLITE_ROW || answer == SQLITE_DONE)
        return true;
    m_readFailure = lastError(m_db);
    return false;
}

std::optional<StoredValue> LocalStore::readValue(const QString &key) const {
    m_readFailure.clear();
    Statement statement(m_db, "SELECT value FROM records WHERE key = ?1");
    if (!statement.isValid()) {
        m_readFailure = lastError(m_db);
        return std::nullopt;
    }
    statement.bind(1, key);
    const int found = statement.step();
    if (found != SQLITE_ROW) {
        stepped(found);
        return std::nullopt;
    }
    StoredValue value;
    if (!statement.columnIsNull(0)) {
        value.text = statement.columnBytes(0);
        return value;
    }
    value.isList = true;
    Statement items(m_db, "SELECT position, value FROM items WHERE key = ?1 ORDER BY position");
    items.bind(1, key);
    int answer = SQLITE_ROW;
    while ((answer = items.step()) == SQLITE_ROW)
        value.items.append({items.columnInt(0), items.columnBytes(1)});
    if (!stepped(answer))
        return std::nullopt;
    return value;
}

std::optional<bool> LocalStore::holdsList(const QString &key) const {
    m_readFailure.clear();
    Statement statement(m_db, "SELECT value IS NULL FROM records WHERE key = ?1");
    statement.bind(1, key);
    const int found = statement.step();
    if (found != SQLITE_ROW) {
        stepped(found);
        return std::nullopt;
    }
    return statement.columnInt(0) != 0;
}

bool LocalStore::forEachItem(const QString &key,
                             const std::function<bool(qint64, QByteArrayView)> &each) const {
    const std::optional<bool> isList = holdsList(key);
    if (isList != true)
        return false;
    Statement items(m_db, "SELECT position, value FROM items WHERE key = ?1 ORDER BY position");
    items.bind(1, key);
    int answer = SQLITE_ROW;
    while ((answer = items.step()) == SQLITE_ROW) {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(items.raw(), 1));
        if (!each(items.columnInt(0), QByteArrayView(data, sqlite3_column_bytes(items.raw(), 1))))
            return true;
    }
    return stepped(answer);
}

qsizetype LocalStore::itemCount(const QString &key) const {
    m_readFailure.clear();
    Statement statement(m_db, "SELECT count(*) FROM items WHERE key = ?1");
    statement.bind(1, key);
    if (!statement.isValid())
        return 0;
    const int answer = statement.step();
    if (answer == SQLITE_ROW)
        return statement.columnInt(0);
    stepped(answer);
    return 0;
}

bool LocalStore::clear(QString *error) {
    return transaction(
        [&](StoreWriter &) {
            return execute("DELETE FROM records; DELETE FROM items; DELETE FROM set_aside;", nullptr);
        },
        error);
}

QStringList LocalStore::keys() const {
    m_readFailure.clear();
    QStringList result;
    Statement statement(m_db, "SELECT key FROM records ORDER BY rowid");
    int answer = SQLITE_ROW;
    while (statement.isValid() && (answer = statement.step()) == SQLITE_ROW)
        result << statement.columnText(0);
    stepped(answer);
    return result;
}

QList<std::pair<QString, QString>> LocalStore::setAsideEntries() const {
    QList<std::pair<QString, QString>> result;
    Statement statement(m_db, "SELECT key, value FROM set_aside ORDER BY id");
    while (statement.isValid() && statement.step() == SQLITE_ROW)
        result.append({statement.columnText(0), statement.columnText(1)});
    return result;
}

} // namespace orvalia::store
