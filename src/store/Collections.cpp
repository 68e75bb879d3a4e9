#include "Collections.h"

#include "domain/Log.h"

#include "domain/Clock.h"
#include "domain/Seeds.h"
#include "Backup.h"
#include "RecordStore.h"

#include <QJsonDocument>
#include <QJsonParseError>


namespace orvalia {

namespace {

void logLine(const QString &message) {
    qCWarning(logStore).noquote() << message;
}

QByteArray toJsonText(const QJsonValue &value) {
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
}

} // namespace

Collections::Collections(RecordStore &store, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock) {}

void Collections::openAll() {
    for (CollectionId id : allCollections) {
        const QString key = collectionKey(id);
        const bool wantsObject = id == CollectionId::Settings;
        std::optional<QJsonValue> value;
        const std::optional<QString> text = m_store.read(key);
        if (text && !text->isEmpty()) {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
            if (error.error != QJsonParseError::NoError) {
                logLine(QStringLiteral("Stored value of %1 is not valid JSON (%2); starting from its default")
                            .arg(key, error.errorString()));
            } else if (wantsObject ? !document.isObject() : !document.isArray()) {
                logLine(QStringLiteral("Stored value of %1 is not a JSON %2; starting from its default")
                            .arg(key, wantsObject ? QStringLiteral("object") : QStringLiteral("array")));
            } else {
                value = wantsObject ? QJsonValue(document.object()) : QJsonValue(document.array());
            }
        }
        if (!value)
            value = collectionDefault(id, m_clock);
        forgetDerived(id);
        if (wantsObject)
            m_settings = value->toObject();
        else
            m_lists[static_cast<std::size_t>(id)] = value->toArray();
    }
    QList<CollectionId> every(allCollections.begin(), allCollections.end());
    persist(every, nullptr);
}

const QJsonArray &Collections::list(CollectionId id) const {
    return m_lists[static_cast<std::size_t>(id)];
}

QJsonValue Collections::valueOf(CollectionId id) const {
    if (id == CollectionId::Settings)
        return m_settings;
    return list(id);
}

bool Collections::apply(const Change &change, QString *error) {
    QList<CollectionId> touched;
    for (const auto &[id, operation] : change.operations()) {
        if (id == CollectionId::Settings) {
            m_settings = std::get<Change::ReplaceAll>(operation).value.toObject();
        } else if (!applyOperation(m_lists[static_cast<std::size_t>(id)], operation)) {
            logLine(QStringLiteral("Change to %1 names a record that no longer exists; skipped")
                        .arg(collectionKey(id)));
            continue;
        }
        if (!touched.contains(id))
            touched.append(id);
    }
    if (touched.isEmpty())
        return true;
    for (CollectionId id : touched)
        forgetDerived(id);
    const bool written = persist(touched, error);
    for (CollectionId id : touched)
        Q_EMIT changed(id);
    return written;
}

bool Collections::replaceAll(CollectionId id, QJsonArray value) {
    return apply(Change().replaceAll(id, std::move(value)));
}

bool Collections::setSettings(QJsonObject settings, QString *error) {
    return apply(Change().setSettings(std::move(settings)), error);
}

QByteArray Collections::backup() const {
    return buildBackup(m_store);
}

bool Collections::restore(const QByteArray &fileContent) {
    return restoreBackup(m_store, fileContent);
}

bool Collections::eraseAll(QString *error) {
    return m_store.clear(error);
}

bool Collections::persist(const QList<CollectionId> &ids, QString *error) {
    QList<std::pair<QString, QByteArray>> entries;
    entries.reserve(ids.size());
    for (CollectionId id : ids)
        entries.append({collectionKey(id), toJsonText(valueOf(id))});

    QString failure;
    if (m_store.writeAllUtf8(entries, &failure)) {
        for (const auto &entry : entries)
            m_failingKeys.remove(entry.first);
        return true;
    }
    if (error)
        *error = failure;
    for (const auto &entry : entries) {
        logLine(QStringLiteral("Could not write %1: %2").arg(entry.first, failure));
        if (!m_failingKeys.contains(entry.first)) {
            m_failingKeys.insert(entry.first);
            Q_EMIT writeFailed(entry.first, failure);
        }
    }
    return false;
}

} // namespace orvalia
