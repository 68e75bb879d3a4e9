#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orvalia::store {

// The persistent map from key to text in which every collection and the accounts live: one
// SQLite database file. A key holds either one text (the settings, the accounts) or a list whose
// records are rows of their own, kept in the order of their positions, so that a change writes
// only the records it touches. Every write is one transaction that is durable when it returns.
struct RecordStoreOptions {
    // Caps the database at this many pages; simulates a full disk in tests.
    int maxPageCount = 0;
    // The keys held as lists of records; by default the eleven list collections.
    QStringList listKeys = {};
    // Told how far the one-time conversion of a store of the first layout has come, in bytes of
    // the texts converted out of their total.
    std::function<void(qint64 done, qint64 total)> progress = {};
    // The SQLite file system layer to use, by name; the system's by default (tests inject faults).
    QByteArray vfs = {};
    // This desk among those sharing a store (its session is its own); empty for a desk alone.
    QString deskId = {};
    // Checks the file's integrity after opening, on a read-only connection of its own, instead of
    // before (years of records take a second to read): the window is there meanwhile, every write
    // waits for the verdict, and a damaged store refuses them (see integrityVerdict).
    bool checkAfterOpening = false;
};

// What the one-time conversion of a store of the first layout did.
struct ConversionSummary {
    int lists = 0;      // list collections turned into records
    qint64 records = 0; // records written
    qint64 bytes = 0;   // size of the converted texts
};

// One record of a list: its place and its JSON text (UTF-8).
struct StoredItem {
    qint64 position = 0;
    QByteArray json;
};

// What a key holds: a list of records, or one text (a list key may still hold one text when it
// was written whole, by an older layout or by `write`).
struct StoredValue {
    bool isList = false;
    QByteArray text;
    QList<StoredItem> items;
};

// What the other desks of a shared store wrote after a given change: the current value of every
// record they wrote since, the places of the records they removed, and the keys they wrote whole
// (read again in full). Applying it twice gives the same result as once.
struct CatchUp {
    qint64 sequence = 0; // the last change it covers
    QStringList rewritten;
    QList<std::pair<QString, StoredItem>> items;
    QList<std::pair<QString, qint64>> removed;
};

// The writes of one transaction, handed to the work given to RecordStore::transaction.
class StoreWriter {
public:
    virtual ~StoreWriter() = default;
    // Replaces the key's value by one text; a list the key held goes.
    virtual bool putText(const QString &key, const QByteArray &text) = 0;
    // Makes the key a list (keeping its records when it is one already); `clear` removes them.
    virtual bool makeList(const QString &key, bool clear) = 0;
    virtual bool putItem(const QString &key, qint64 position, const QByteArray &json) = 0;
    // Many records of one list at once (a whole store copied); one by one unless the engine does better.
    virtual bool putItems(const QString &key, const QList<StoredItem> &items);
    virtual bool removeItem(const QString &key, qint64 position) = 0;
    virtual bool removeKey(const QString &key) = 0;
    // Keeps a text that could not be read, out of the business keys, for a later rescue.
    virtual bool setAside(const QString &key, const QByteArray &text) = 0;
    // A new record: refused, rather than written over, when the list already holds one at this
    // place (a place taken from a list the desk did not fully hold).
    virtual bool insertItem(const QString &key, qint64 position, const QByteArray &json) {
        return putItem(key, position, json);
    }
    // On a store shared by several desks, the transaction holds the establishment's write lock:
    // what the other desks wrote after `sequence` and before this transaction (see CatchUp). A
    // store of one desk has nothing to tell.
    virtual std::optional<CatchUp> changesSince(qint64 sequence) { return CatchUp{sequence, {}, {}, {}}; }
    // The number this transaction's change takes in the establishment's sequence (0 on one desk).
    virtual qint64 sequence() const { return 0; }
};

// The persistent map from key to text in which every collection and the accounts live, with two
// engines behind it: the file of one desk (LocalStore, SQLite) and a server shared by the desks of
// an establishment (SharedStore, PostgreSQL).
class RecordStore {
public:
    using Options = RecordStoreOptions;

    // Why a store could not be opened.
    enum class OpenFailure {
        None,
        NotOurs,
        Damaged,
        FolderNotWritable,
        DiskFull,
        Busy,
        IsFolder,     // the path names a folder
        NewerVersion, // a store written by a newer version, in a layout this one does not know
        Unreachable,  // the server does not answer
        Refused,      // the server refused the sign-in (user or password)
        Certificate,  // the server's certificate is not the one the desk trusts
        NotEncrypted, // an encrypted connection was asked for and the server has none
        Insecure,     // the server asked for the password in a form that would reveal it
        Other,
    };

    // Opens or creates the store of this desk (a file). A file that is not a store of ours, or a
    // damaged one, is refused and never modified; opening an existing store writes nothing, except
    // the one-time conversion of a store of the first layout (one text per key), which is all or
    // nothing.
    static std::unique_ptr<RecordStore> open(const QString &path, QString *error, Options options = {},
                                             OpenFailure *failure = nullptr);
    // The database file in the per-user data folder of the application.
    static QString defaultPath();
    // The French sentence told at start for a failure, naming the file (the folder and the space
    // to free, `spaceNeeded` bytes, for a full disk).
    static QString failureMessage(OpenFailure failure, const QString &path, const QString &detail,
                                  qint64 spaceNeeded = 0);
    // The sentence told once after a conversion of a store of the first layout.
    static QString conversionMessage(const ConversionSummary &summary);
    // The lock file that keeps one program per store: beside the database, named after its path
    // with symbolic links resolved, so that every way of reaching one file names one lock.
    static QString lockPath(const QString &path);

    virtual ~RecordStore();
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    // Why the last read (readValue, holdsList, forEachItem, itemCount, keys) failed: the server out
    // of reach, a statement cut short, a file that cannot be read. Empty when it succeeded. A read
    // that failed answers as a missing key or an empty list would: a reader that must not take one
    // for the other (defaults are never written over records that could not be read) asks here.
    QString readFailure() const { return m_readFailure; }

    // The key's text; a list is given as the JSON array of its records.
    std::optional<QString> read(const QString &key) const;
    virtual std::optional<StoredValue> readValue(const QString &key) const = 0;
    // Whether the key holds a list of records (false: one text); nothing when it is missing.
    virtual std::optional<bool> holdsList(const QString &key) const = 0;
    // Hands each record of a list key to `each`, in order, without holding them all, until `each`
    // returns false; false when the key is not a list.
    virtual bool forEachItem(const QString &key,
                             const std::function<bool(qint64, QByteArrayView)> &each) const = 0;
    // How many records a list key holds (0 for a text or a missing key).
    virtual qsizetype itemCount(const QString &key) const = 0;
    bool write(const QString &key, const QString &text, QString *error = nullptr);
    // Writes every pair in one transaction: all of them or none.
    bool writeAll(const QList<std::pair<QString, QString>> &entries, QString *error = nullptr);
    // The same with values already encoded in UTF-8, which spares large collections a copy.
    bool writeAllUtf8(const QList<std::pair<QString, QByteArray>> &entries, QString *error = nullptr);
    bool remove(const QString &key, QString *error = nullptr);
    virtual bool clear(QString *error = nullptr) = 0;
    // Every key present, in the order in which they were first written.
    virtual QStringList keys() const = 0;
    bool isListKey(const QString &key) const { return m_listKeys.contains(key); }

    // Runs the work in one transaction: everything it wrote stays when it returns true, nothing
    // otherwise. `diskFull` tells a full disk from other failures.
    virtual bool transaction(const std::function<bool(StoreWriter &)> &work, QString *error = nullptr,
                             bool *diskFull = nullptr) = 0;

    // The texts put aside because they could not be read: key and text, oldest first.
    virtual QList<std::pair<QString, QString>> setAsideEntries() const = 0;

    // The file, or the server and database of a shared store.
    QString path() const { return m_path; }
    // What the conversion did when this opening converted a store of the first layout.
    const std::optional<ConversionSummary> &conversion() const { return m_conversion; }
    // The bytes the store's records take (its pages in use), about the size of their texts.
    virtual qint64 dataSize() const = 0;

    // The verdict of the integrity check run after opening (see RecordStoreOptions): nothing while it
    // runs, then the French sentence telling that the store is damaged, empty when it is sound (and
    // at once when the check ran before opening).
    virtual std::optional<QString> integrityVerdict() const { return QString(); }
    // The same, waiting for the check to end.
    virtual QString waitForIntegrity() const { return {}; }

    // A second connection to the same store that only reads, for work on another thread (the
    // connection belongs to the thread that uses it). Nothing when it cannot be opened, as for a
    // store that lives in memory.
    virtual std::unique_ptr<RecordStore> openReader() const = 0;

    // Several desks: whether other desks write to this store too.
    virtual bool isShared() const { return false; }
    // Whether the store answers: a shared store's connection up (a desk's file always is).
    virtual bool isReachable() const { return true; }
    // This desk among those sharing the store (see RecordStoreOptions::deskId).
    QString desk() const { return m_desk; }
    // The number of the last change written to the store by any desk.
    virtual qint64 lastSequence() const { return 0; }
    // What the other desks wrote after `sequence`, read outside a write (see CatchUp); nothing when
    // the store cannot be reached.
    virtual std::optional<CatchUp> changesSince(qint64 sequence) const {
        return CatchUp{sequence, {}, {}, {}};
    }
    // Calls `changed` (on the thread that opened the store) when another desk has written a change.
    virtual void watchOtherDesks(std::function<void()> changed);

protected:
    RecordStore(QString path, QStringList listKeys);
    // The keys held as lists when none are given: the list collections.
    static QStringList defaultListKeys();

    QString m_path;
    QString m_desk;
    QStringList m_listKeys;
    std::optional<ConversionSummary> m_conversion;
    // See readFailure: set by each read of the engines.
    mutable QString m_readFailure;
};

// Whether a key may be stored: a key with a control character (a NUL byte ends a text on the
// server, so "x\u0000y" would write "x") is refused before anything is written, on either engine.
bool isAcceptableKey(QStringView key);

} // namespace orvalia::store
