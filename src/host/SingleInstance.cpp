/*
 * Makes one start on a store the server and later ones its clients. A start first tries to connect
 * to the name derived from the store path, sends a one-line request and waits for a one-line
 * answer; when the connection fails, it listens on that name itself. From then on the server side
 * works through signals, so it answers later starts while the event loop runs.
 */
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include "domain/Log.h"
#include "store/RecordStore.h"

using namespace orvalia::domain;

namespace orvalia::host {

namespace {

constexpr QByteArrayView raiseRequest("raise\n");
constexpr QByteArrayView raisedAnswer("ok\n");

} // namespace

SingleInstance::SingleInstance(const QString &storePath, QObject *parent)
    : QObject(parent)
    , m_name(serverName(storePath)) {}

QString SingleInstance::serverName(const QString &storePath) {
    const QString canonical = orvalia::store::RecordStore::lockPath(storePath);
    const QByteArray digest =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
    // 24 hexadecimal digits keep 96 bits of the digest, so the name has 32 characters however long
    // the path is; local socket names have a length limit.
    return QStringLiteral("orvalia-") + QString::fromLatin1(digest.left(24));
}

QString SingleInstance::silentMessage(const QString &storePath) {
    return QStringLiteral("Orvalia est déjà ouvert avec les données %1, mais ne répond pas. Fermez-le, ou "
                          "attendez qu’il réponde, puis relancez le logiciel.")
        .arg(storePath);
}

SingleInstance::Claim SingleInstance::claim(int answerTimeoutMs) {
    {
        QLocalSocket socket;
        socket.connectToServer(m_name);
        if (socket.waitForConnected(1000)) {
            socket.write(raiseRequest.data(), raiseRequest.size());
            socket.waitForBytesWritten(1000);
            QByteArray answer;
            // The timeout counts for each wait, not for the whole exchange. A disconnection ends
            // the wait too, and without the full answer the result is OtherSilent.
            while (!answer.contains('\n') && socket.waitForReadyRead(answerTimeoutMs))
                answer += socket.readAll();
            return answer.startsWith(raisedAnswer) ? Claim::OtherAnswered : Claim::OtherSilent;
        }
    }
    // Nobody listens: a socket file left by a program that ended abruptly is taken over.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    // Limits the socket to the same user; it takes effect only when set before listen().
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        qCWarning(logShell).noquote() << "Cannot listen for other starts:" << m_server->errorString();
        return Claim::First;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A request can arrive in pieces: without its line end, wait for the next
                // readyRead.
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == raiseRequest) {
                    // Emitted before the answer is written, so directly connected slots have run
                    // by the time the other start reads it.
                    Q_EMIT raiseRequested();
                    socket->write(raisedAnswer.data(), raisedAnswer.size());
                    socket->flush();
                }
                socket->disconnectFromServer();
            });
        }
    });
    return Claim::First;
}

} // namespace orvalia::host
