#include "Keyring.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>

#include <qt6keychain/keychain.h>

namespace orvalia::store {

namespace {

const QString service = QStringLiteral("Orvalia");

// Runs the job until it ends or the bound passes; whether it ended without an error. `ended` is
// told the finished job before it goes. A job given up on goes on and deletes itself once it ends.
bool runJob(QKeychain::Job *job, int boundMs, const std::function<void(QKeychain::Job &)> &ended = {}) {
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // never a file in clear in place of the keyring
    QEventLoop loop;
    bool finished = false;
    bool succeeded = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *done) {
        finished = true;
        succeeded = done->error() == QKeychain::NoError;
        if (succeeded && ended)
            ended(*done);
        loop.quit();
    });
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (finished)
        delete job;
    else
        job->setAutoDelete(true);
    return succeeded;
}

} // namespace

const SystemKeyring &SystemKeyring::instance() {
    static const SystemKeyring keyring;
    return keyring;
}

std::optional<QString> SystemKeyring::read(const QString &key) const {
    if (!QCoreApplication::instance())
        return std::nullopt;
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    std::optional<QString> secret;
    runJob(job, m_boundMs, [&secret](QKeychain::Job &done) {
        secret = static_cast<QKeychain::ReadPasswordJob &>(done).textData();
    });
    return secret;
}

bool SystemKeyring::write(const QString &key, const QString &secret) const {
    if (!QCoreApplication::instance())
        return false;
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(secret);
    return runJob(job, m_boundMs);
}

void SystemKeyring::forget(const QString &key) const {
    if (!QCoreApplication::instance())
        return;
    auto *job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    runJob(job, m_boundMs);
}

} // namespace orvalia::store
