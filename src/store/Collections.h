#pragma once

#include "domain/Change.h"
#include "domain/Records.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <array>

namespace orvalia {

class Clock;
class RecordStore;

// The one gateway through which the business data is read and changed. It keeps every
// collection in memory for the whole run, writes each change to the record store at once (only
// the keys it touches, in one transaction) and tells the views what changed.
class Collections final : public QObject, public Records {
    Q_OBJECT

public:
    Collections(RecordStore &store, const Clock &clock, QObject *parent = nullptr);

    // Opens the twelve collections in order: a missing, empty, broken or wrongly shaped value
    // falls back to its default, and each value is written back at once.
    void openAll();

    const QJsonArray &list(CollectionId id) const override;
    const QJsonObject &settings() const override { return m_settings; }

    // Applies the change in memory and persists it; false when it could not be written. A failed
    // write keeps the change in memory (the user keeps working) and is also reported through
    // writeFailed once per failing key.
    bool apply(const Change &change, QString *error = nullptr);

    bool replaceAll(CollectionId id, QJsonArray value);
    bool setSettings(QJsonObject settings, QString *error = nullptr);

    // The backup file: every business key with its stored text, never the accounts.
    QByteArray backup() const;
    // Replaces the business keys with a backup's members, all of them or none; false (nothing
    // written) for a file that is not a backup. The collections are read again at the restart.
    bool restore(const QByteArray &fileContent);
    // Erases the whole store, accounts included: the next start is a first start.
    bool eraseAll(QString *error);

Q_SIGNALS:
    void changed(orvalia::CollectionId id);
    // A key could not be written (full disk, read-only file); emitted when a key starts failing.
    void writeFailed(const QString &key, const QString &error);

private:
    QJsonValue valueOf(CollectionId id) const;
    bool persist(const QList<CollectionId> &ids, QString *error);

    RecordStore &m_store;
    const Clock &m_clock;
    std::array<QJsonArray, collectionCount> m_lists;
    QJsonObject m_settings;
    QSet<QString> m_failingKeys;
};

} // namespace orvalia
