#include "Backup.h"

#include "domain/Log.h"

#include "Accounts.h"
#include "RecordStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>


namespace orvalia {

namespace {

bool isBusinessKey(const QString &key) {
    return (key.startsWith(QLatin1String("hotel_")) || key.startsWith(QLatin1String("restau_"))) &&
           !isAccountKey(key);
}

// A JSON string literal with the quotes, escaped as the JSON writer does it.
QByteArray jsonString(const QString &text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

QString backupFileName(const QDateTime &now) {
    return QStringLiteral("backup_hotel_") + now.toUTC().date().toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".json");
}

QByteArray buildBackup(const RecordStore &store) {
    QByteArray out = "{";
    bool first = true;
    for (const QString &key : store.keys()) {
        if (!isBusinessKey(key))
            continue;
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += jsonString(key) + ": " + jsonString(store.read(key).value_or(QString()));
    }
    out += first ? "}" : "\n}";
    return out;
}

bool restoreBackup(RecordStore &store, const QByteArray &fileContent) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(fileContent, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    QList<std::pair<QString, QString>> entries;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (isAccountKey(it.key()))
            continue;
        if (!it.value().isString())
            return false;
        entries.append({it.key(), it.value().toString()});
    }
    QString writeError;
    if (store.writeAll(entries, &writeError))
        return true;
    qCWarning(logStore).noquote() << "Restore failed:" << writeError;
    return false;
}

bool isResetPhrase(const QString &typed) {
    return typed.trimmed().toUpper() == resetPhrase;
}

} // namespace orvalia
