#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace orvalia::host {

// Brings the program already running on a record store to the front: the first start listens on a
// local socket named after the store's path (symbolic links resolved); a later start asks it to
// come to the front and ends. The socket lives in the temporary folder of each session, so it does
// not guard the store: the lock the store takes on its own file does (RecordStore::open refuses a
// store held by another program).
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        First,         // no other program runs on this store: this one listens from now on
        OtherAnswered, // the running program came to the front
        OtherSilent,   // a program listens but did not answer in time
    };

    explicit SingleInstance(const QString &storePath, QObject *parent = nullptr);

    static QString serverName(const QString &storePath);
    // A program busy reading years of records may take a few seconds to answer.
    Claim claim(int answerTimeoutMs = 8000);

    // The sentence told when the running program does not answer, naming the store.
    static QString silentMessage(const QString &storePath);

Q_SIGNALS:
    // Another start asked this one to show its window.
    void raiseRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace orvalia::host
