#pragma once

#include "RecordStore.h"

#include <QString>

#include <memory>

namespace orvalia::store {

// How a desk reaches the establishment's server. The password is never written with the rest
// (see ServerPassword).
struct ServerSettings {
    enum class Security {
        None,     // "aucune"
        Required, // "exigée": the connection is encrypted
        Verified, // "vérifiée avec un certificat d'autorité": encrypted, and the server proven
    };
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    Security security = Security::Required;
    // The authority's certificate for a verified connection (a file of the desk).
    QString authorityCertificate;

    // "host:port (base database)", as the user reads it in messages.
    QString description() const;
    bool operator==(const ServerSettings &) const = default;
};

// The store of an establishment whose desks share one PostgreSQL server. It holds the same keys,
// lists and records as the desk's file; every write also takes the next number of the
// establishment's sequence of changes, under a lock that serialises the writes of every desk, so
// that a desk can catch up with what the others wrote (CatchUp) before it decides, and the others
// are told at once (LISTEN / NOTIFY).
class SharedStore final : public RecordStore {
public:
    // Connects and makes the tables when the database has none. A database that holds tables of a
    // newer version is refused; one whose server cannot be reached or refuses the user is told so.
    // `detail` receives the server's or the client library's own words, for "Détails".
    static std::unique_ptr<SharedStore> open(const ServerSettings &server, QString *error,
                                             Options options = {}, OpenFailure *failure = nullptr,
                                             QString *detail = nullptr);
    // Connects and tells why it failed, in French; empty when the server answers and the user may
    // sign in.
    static QString testConnection(const ServerSettings &server);

    ~SharedStore() override;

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
    std::unique_ptr<RecordStore> openReader() const override;

    bool isShared() const override { return true; }
    bool isReachable() const override { return isConnected(); }
    qint64 lastSequence() const override;
    std::optional<CatchUp> changesSince(qint64 sequence) const override;
    void watchOtherDesks(std::function<void()> changed) override;

    // Whether the server's database already holds an establishment's records.
    bool holdsEstablishment() const;
    // Whether the connection is up; a lost one is tried again by itself while others are watched.
    bool isConnected() const;
    // Tries at once to connect again; true when the connection is up.
    bool reconnect() const;
    const ServerSettings &server() const { return m_server; }

private:
    struct Connection;
    SharedStore(std::unique_ptr<Connection> connection, ServerSettings server, QStringList listKeys);
    void passOnNotices() const;
    bool readOk(bool ok, const QString &statementError) const;
    void readyToRead() const;

    std::unique_ptr<Connection> m_connection;
    ServerSettings m_server;
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace orvalia::store
