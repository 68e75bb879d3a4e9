#pragma once

#include "RecordStore.h"

struct sqlite3;

namespace orvalia::store {

// The store of one desk: one SQLite database file, in the write-ahead log mode, held by one
// program at a time (a lock beside the file).
class LocalStore final : public RecordStore {
public:
    ~LocalStore() override;

    std::optional<StoredValue> readValue(const QString &key) const override;
    std::optional<bool> holdsList(const QString &key) const override;
    bool forEachItem(const QString &key,
                     const std::function<bool(qint64, QByteArrayView)> &each) const override;
    qsizetype itemCount(const QString &key) const override;
    bool clear(QString *error = nullptr) override;
    QStringList keys() const override;
    bool transaction(const std::function<bool(StoreWriter &)> &work, QString *error = nullptr,
                     bool *diskFull = nullptr) override;
    QList<std::pair<QString, QString>> setAsideEntries() const override;
    qint64 dataSize() const override;
    std::optional<QString> integrityVerdict() const override;
    QString waitForIntegrity() const override;
    std::unique_ptr<RecordStore> openReader() const override;

private:
    friend class RecordStore; // opens it
    LocalStore(sqlite3 *db, QString path, QStringList listKeys);
    bool execute(const char *sql, QString *error);
    bool stepped(int answer) const;
    bool create(QString *error);
    // Ends the transaction in progress, if any, keeping the code of the failure that ended it.
    void rollBack();
    bool migrateFirstLayout(QString *error, const std::function<void(qint64, qint64)> &progress);
    // Gives the free pages back to the file system and empties the write-ahead log.
    void compact();
    void startIntegrityCheck();

    sqlite3 *m_db;         // owned
    int m_failureCode = 0; // SQLite's code for the last failed step of a creation or conversion
    int m_lockFd = -1;     // the lock file held while the store is open; -1 for a reader
    struct IntegrityCheck;
    std::shared_ptr<IntegrityCheck> m_check; // the check run after opening, if any
};

} // namespace orvalia::store
