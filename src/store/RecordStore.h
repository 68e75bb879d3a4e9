#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct sqlite3;

namespace orvalia {

// The persistent map from key to text in which every collection and the accounts live: one
// SQLite database file, one row per key. Every write is one transaction that is durable when it
// returns.
struct RecordStoreOptions {
    // Caps the database at this many pages; simulates a full disk in tests.
    int maxPageCount = 0;
};

class RecordStore {
public:
    using Options = RecordStoreOptions;

    // Opens or creates the store. Refuses (with a message in `error`) a file that is not a store
    // of ours; such a file is never modified.
    static std::unique_ptr<RecordStore> open(const QString &path, QString *error, Options options = {});
    // The database file in the per-user data folder of the application.
    static QString defaultPath();

    ~RecordStore();
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    std::optional<QString> read(const QString &key) const;
    bool write(const QString &key, const QString &text, QString *error = nullptr);
    // Writes every pair in one transaction: all of them or none.
    bool writeAll(const QList<std::pair<QString, QString>> &entries, QString *error = nullptr);
    // The same with values already encoded in UTF-8, which spares large collections a copy.
    bool writeAllUtf8(const QList<std::pair<QString, QByteArray>> &entries, QString *error = nullptr);
    bool remove(const QString &key, QString *error = nullptr);
    bool clear(QString *error = nullptr);
    // Every key present, in the order in which they were first written.
    QStringList keys() const;

    QString path() const { return m_path; }

private:
    RecordStore(sqlite3 *db, QString path);
    bool execute(const char *sql, QString *error);
    bool runInTransaction(const std::function<bool(QString *)> &work, QString *error);

    sqlite3 *m_db; // owned
    QString m_path;
};

} // namespace orvalia
