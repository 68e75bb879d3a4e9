#pragma once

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
    QString shortModeText() const;
};

// The server's password, kept in a file of its own readable by the desk's user only, beside the
// desk's setup.
class ServerPassword {
public:
    explicit ServerPassword(QString path)
        : m_path(std::move(path)) {}
    static QString defaultPath();
    QString read() const;
    bool write(const QString &password, QString *error = nullptr) const;
    void forget() const;

private:
    QString m_path;
};

// Copies every key of one store into another (the records of the lists with their places, the
// accounts included), in one transaction on the target: all of it or nothing. What the target
// held is replaced. `progress` is told how many records have been copied out of all.
bool copyStore(const RecordStore &from, RecordStore &to, QString *error = nullptr,
               const std::function<void(qint64 done, qint64 total)> &progress = {});

} // namespace orvalia::store
