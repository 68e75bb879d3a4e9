/*
 * Keeps a desk's setup as a JSON file, keeps the server password apart from it, and copies one
 * record store into another. Loading falls back field by field to usable values, and saving writes
 * the same fields back through a file replaced in one step. The password is looked up in the
 * keyring first and in its own file second, and moves to the keyring as soon as that accepts it.
 * The copy runs inside one transaction on the destination, which it empties before filling; a
 * failed read or write ends it with false.
 */
#include "DeskSetup.h"

#include "domain/AppIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace orvalia::store {

namespace {

// Returns false whatever happens, so a caller can report and leave in one statement. The sentence
// says that nothing was copied, so it fits only before the transaction starts or after it has
// failed.
bool setFailure(QString *error, const QString &failure) {
    if (error)
        *error =
            QStringLiteral("la lecture des données a été interrompue (%1) : rien n’a été copié").arg(failure);
    return false;
}

QString configFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           domain::applicationIdentifier();
}

// Writes a file that only its owner may read.
bool writePrivate(const QString &path, const QByteArray &content, QString *error) {
    // QSaveFile does not create folders, so on a first run the configuration folder must be made
    // before the open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The rights are narrowed before the content is written, so the password is not readable by
    // others even for a moment.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(content);
    // The result of write() needs no test of its own: QSaveFile remembers a write error and
    // commit() then fails, leaving a previous file at this path untouched.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// These words are the ones load() compares against, so a renamed one would be read back as
// Required.
QString securityName(ServerSettings::Security security) {
    switch (security) {
    case ServerSettings::Security::None:
        return QStringLiteral("none");
    case ServerSettings::Security::Required:
        return QStringLiteral("required");
    case ServerSettings::Security::Verified:
        return QStringLiteral("verified");
    }
    return QStringLiteral("required");
}

} // namespace

QString DeskSetup::defaultPath() {
    return configFolder() + QStringLiteral("/desk.json");
}

DeskSetup DeskSetup::load(const QString &path) {
    DeskSetup setup;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return setup;
    // Text that is not a JSON object gives an empty object here, so each field below takes its
    // fallback: empty strings, port 5432, Required security and a desk alone.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    setup.deskId = object.value(QLatin1String("deskId")).toString();
    const QJsonObject server = object.value(QLatin1String("server")).toObject();
    setup.server.host = server.value(QLatin1String("host")).toString();
    setup.server.port = server.value(QLatin1String("port")).toInt(5432);
    setup.server.database = server.value(QLatin1String("database")).toString();
    setup.server.user = server.value(QLatin1String("user")).toString();
    const QString security = server.value(QLatin1String("security")).toString();
    // An absent or misspelt word ends as Required, so only an exact "none" turns the protection
    // off.
    setup.server.security = security == QLatin1String("none")       ? ServerSettings::Security::None
                            : security == QLatin1String("verified") ? ServerSettings::Security::Verified
                                                                    : ServerSettings::Security::Required;
    setup.server.authorityCertificate = server.value(QLatin1String("authorityCertificate")).toString();
    // The mode alone is not enough: "shared" with an empty host loads as a desk alone, since there
    // would be no server to reach.
    setup.shared = object.value(QLatin1String("mode")).toString() == QLatin1String("shared") &&
                   !setup.server.host.isEmpty();
    return setup;
}

bool DeskSetup::save(const QString &path, QString *error) const {
    const QJsonObject connection{
        {QStringLiteral("host"), this->server.host},
        {QStringLiteral("port"), this->server.port},
        {QStringLiteral("database"), this->server.database},
        {QStringLiteral("user"), this->server.user},
        {QStringLiteral("security"), securityName(this->server.security)},
        {QStringLiteral("authorityCertificate"), this->server.authorityCertificate},
    };
    const QJsonObject object{
        {QStringLiteral("mode"), shared ? QStringLiteral("shared") : QStringLiteral("local")},
        {QStringLiteral("deskId"), deskId},
        {QStringLiteral("server"), connection},
    };
    return writePrivate(path, QJsonDocument(object).toJson(), error);
}

QString DeskSetup::modeText() const {
    if (!shared)
        return QStringLiteral("Ce poste seul");
    return QStringLiteral("Base partagée : serveur %1").arg(server.description());
}

// `reachable` counts only on a shared desk; a desk alone gives the same text either way.
QString DeskSetup::shortModeText(bool reachable) const {
    if (!shared)
        return QStringLiteral("Ce poste seul");
    return reachable ? QStringLiteral("Base partagée : %1").arg(server.host)
                     : QStringLiteral("Hors ligne : %1 injoignable").arg(server.host);
}

QString ServerPassword::defaultPath() {
    return configFolder() + QStringLiteral("/server-password");
}

// The four parts go through a single arg() call, which replaces them in one pass, so a "%2" inside
// a user name is not taken for a placeholder. User "anna", host "server1", port 5432 and database
// "shop" give "anna@server1:5432/shop". Changing this form would make the entries already stored
// unfindable.
QString ServerPassword::keyringKey(const ServerSettings &server) {
    return QStringLiteral("%1@%2:%3/%4")
        .arg(server.user, server.host, QString::number(server.port), server.database);
}

QString ServerPassword::read() const {
    // Any entry found wins over the file, even an empty one, because the test is on the optional
    // and not on the text.
    if (std::optional<QString> kept = m_keyring->read(m_key))
        return *kept;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString password = QString::fromUtf8(file.readAll());
    file.close();
    // The file is removed only once the keyring has taken the password. If it refuses, the file
    // stays and the next read tries the move again.
    if (m_keyring->write(m_key, password))
        QFile::remove(m_path);
    return password;
}

bool ServerPassword::write(const QString &password, QString *error) const {
    if (m_keyring->write(m_key, password)) {
        QFile::remove(m_path);
        return true;
    }
    // An older entry of the keyring, were it reachable again, would hide the file's.
    m_keyring->forget(m_key);
    return writePrivate(m_path, password.toUtf8(), error);
}

void ServerPassword::forget() const {
    m_keyring->forget(m_key);
    QFile::remove(m_path);
}

bool copyStore(const RecordStore &from, RecordStore &to, QString *error,
               const std::function<void(qint64, qint64)> &progress) {
    // Whole or nothing: a read that fails (the server lost during the copy) fails the copy, whose
    // transaction then leaves the destination as it was.
    QString readFailure;
    // Copies the failure text out of the source when there is one, so that it can still be told
    // after the transaction has ended.
    const auto readFailed = [&] {
        if (from.readFailure().isEmpty())
            return false;
        readFailure = from.readFailure();
        return true;
    };
    const QStringList keys = from.keys();
    // Without this test, a lost connection could pass for a source with no keys, and the copy
    // would then empty the destination.
    if (readFailed())
        return setFailure(error, readFailure);
    // Each key counts one step beyond its records, so a list of 2500 records makes 2501 steps and
    // an empty one still moves the progress.
    qint64 total = 0;
    for (const QString &key : keys)
        total += from.itemCount(key) + 1;
    qint64 done = 0;
    const bool copied = to.transaction(
        [&](StoreWriter &writer) {
            // The destination's own keys go first, so none that the source lacks survives. This is
            // in the transaction too, so a later failure brings them back.
            for (const QString &key : to.keys()) {
                if (!writer.removeKey(key))
                    return false;
            }
            for (const QString &key : keys) {
                const std::optional<bool> isList = from.holdsList(key);
                if (readFailed())
                    return false;
                if (!isList)
                    continue;
                if (!*isList) {
                    const std::optional<StoredValue> value = from.readValue(key);
                    if (readFailed() || !value || !writer.putText(key, value->text))
                        return false;
                } else {
                    // The list is made before its records because an empty one never reaches
                    // putItems, and would otherwise be missing from the destination.
                    if (!writer.makeList(key, true))
                        return false;
                    // Read and written a thousand records at a time: never the whole list at once.
                    constexpr qsizetype batch = 1000;
                    QList<StoredItem> items;
                    items.reserve(batch);
                    bool written = true;
                    // The outcome is also kept in `written`, because forEachItem returning false
                    // does not tell a refused write from a failed read.
                    const auto flush = [&] {
                        written = writer.putItems(key, items);
                        done += items.size();
                        items.clear();
                        if (progress)
                            progress(done, total);
                        return written;
                    };
                    // The JSON is copied with toByteArray() since the view is not ours to keep
                    // until the batch is written. The position goes along, so records keep their
                    // places. With 2500 records, the visitor flushes at 1000 and at 2000.
                    const bool read = from.forEachItem(key, [&](qint64 position, QByteArrayView json) {
                        items.append({position, json.toByteArray()});
                        return items.size() < batch || flush();
                    });
                    // The tests run in order: a failed read or write stops here before the
                    // remainder, 500 records in the example above, is flushed.
                    if ((!read && readFailed()) || !written || (!items.isEmpty() && !flush()))
                        return false;
                }
                if (progress)
                    progress(++done, total);
            }
            return true;
        },
        error);
    // A failed read replaces whatever the transaction put in `error`, since it is the actual
    // cause; a failed write keeps the transaction's own message.
    if (!copied && !readFailure.isEmpty())
        return setFailure(error, readFailure);
    return copied;
}

} // namespace orvalia::store
