#pragma once

#include "Keyring.h"
#include "RecordStore.h"
#include "SharedStore.h"

#include <QString>

#include <functional>

namespace orvalia::store {

// How this desk reaches its establishment's records: its own file ("Ce poste seul"), or the
// server the desks share. Kept in the desk's configuration folder, readable by its user only; the
// server's password is kept apart (see ServerPassword), never in this file.
struct DeskSetup {
    bool shared = false;
    ServerSettings server; // the password is empty here
    // This desk among the establishment's: its signed-in user is its own.
    QString deskId;

    // `desk.json` in the desk's configuration folder.
    static QString defaultPath();
    // The setup in the file; a desk alone when there is none or it cannot be read.
    static DeskSetup load(const QString &path);
    bool save(const QString &path, QString *error = nullptr) const;
    // What "Configuration" says of the mode in use, and the header in short.
    QString modeText() const;
    // In short, saying whether the server answers (`reachable`) on a shared desk.
    QString shortModeText(bool reachable = true) const;
};

// The server's password: in the system's keyring when this computer has one, else in a file of its
// own beside the desk's setup, readable by the desk's user only. Once the keyring holds it, the
// file goes; a file left from a computer without a keyring moves into the keyring once there is one.
class ServerPassword {
public:
    // `path`: the file; `server`: whose password it is; `keyring`: the system's unless another is
    // given.
    ServerPassword(QString path, const ServerSettings &server,
                   const SecretPlace &keyring = SystemKeyring::instance())
        : m_path(std::move(path))
        , m_key(keyringKey(server))
        , m_keyring(&keyring) {}
    static QString defaultPath();
    // The key of the server's password in the keyring: "user@host:port/database".
    static QString keyringKey(const ServerSettings &server);
    QString read() const;
    bool write(const QString &password, QString *error = nullptr) const;
    // The keyring's entry and the file both go.
    void forget() const;
    // Only the keyring's entry goes (the file may hold another server's password now).
    void forgetInKeyring() const { m_keyring->forget(m_key); }

private:
    QString m_path;
    QString m_key;
    const SecretPlace *m_keyring;
};

// Copies every key of one store into another (the records of the lists with their places, the
// accounts included), in one transaction on the target: all of it or nothing. What the target
// held is replaced. `progress` is told how many records have been copied out of all.
bool copyStore(const RecordStore &from, RecordStore &to, QString *error = nullptr,
               const std::function<void(qint64 done, qint64 total)> &progress = {});

} // namespace orvalia::store
