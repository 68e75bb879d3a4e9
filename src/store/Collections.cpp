#include "Collections.h"

#include "domain/Clock.h"
#include "domain/Seeds.h"
#include "RecordStore.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cstdio>

namespace orvalia {

namespace {

void logLine(const QString &message) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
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
    persist(every);
}

const QJsonArray &Collections::list(CollectionId id) const {
    return m_lists[static_cast<std::size_t>(id)];
}

QJsonValue Collections::valueOf(CollectionId id) const {
    if (id == CollectionId::Settings)
        return m_settings;
    return list(id);
}

void Collections::apply(const Change &change) {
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
        return;
    for (CollectionId id : touched)
        forgetDerived(id);
    persist(touched);
    for (CollectionId id : touched)
        Q_EMIT changed(id);
}

void Collections::replaceAll(CollectionId id, QJsonArray value) {
    apply(Change().replaceAll(id, std::move(value)));
}

void Collections::setSettings(QJsonObject settings) {
    apply(Change().setSettings(std::move(settings)));
}

void Collections::persist(const QList<CollectionId> &ids) {
    QList<std::pair<QString, QByteArray>> entries;
    entries.reserve(ids.size());
    for (CollectionId id : ids)
        entries.append({collectionKey(id), toJsonText(valueOf(id))});

    QString error;
    if (m_store.writeAllUtf8(entries, &error)) {
        for (const auto &entry : entries)
            m_failingKeys.remove(entry.first);
        return;
    }
    for (const auto &entry : entries) {
        logLine(QStringLiteral("Could not write %1: %2").arg(entry.first, error));
        if (!m_failingKeys.contains(entry.first)) {
            m_failingKeys.insert(entry.first);
            Q_EMIT writeFailed(entry.first, error);
        }
    }
}

} // namespace orvalia
