#pragma once

#include "domain/Change.h"
#include "domain/Decision.h"
#include "domain/Records.h"
#include "store/Backup.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class QFile;
class QIODevice;

namespace orvalia::domain {
class Clock;
} // namespace orvalia::domain

namespace orvalia::store {

struct CatchUp;
class StoreWriter;
struct StoredItem;

class RecordStore;

// The one gateway through which the business data is read and changed. It keeps each
// collection in memory from its first use to the end of the run, writes each change to the record store at
// once (only the records it touches, in one transaction) and tells the views what changed. A change that
// could not be written stays pending and goes with the next write that succeeds.
class Collections final : public QObject, public domain::Records {
    Q_OBJECT

public:
    // The records of a list are read from the store when the list is first needed, not at start;
    // a list of more than `compactAbove` records is then kept as its stored texts and read into
    // JSON values only when first asked for (long histories cost little until a view shows them).
    Collections(RecordStore &store, const domain::Clock &clock, QObject *parent = nullptr,
                int compactAbove = 2000);
    ~Collections() override;

    // Opens the twelve collections in order. Only a missing, empty, broken or wrongly shaped
    // value is written: it falls back to its default, and a text that could not be read is put
    // aside in the store first (see setAsideKeys). A value the store could not read (the server
    // lost meanwhile) is an error: false, with the store's words in `error`, and nothing written.
    bool openAll(QString *error = nullptr);
    // The keys whose stored text could not be read at the last openAll and was put aside.
    const QStringList &setAsideKeys() const { return m_setAsideKeys; }

    // Reads the lists not read yet on a worker thread through a second connection to the store,
    // those of `first` first, while the window stays usable. `prepare` runs on the worker over
    // each list read (alone with the settings and the lists already read) and computes the values
    // kept beside it, which are taken over with the list; `loaded` tells when a list is there. A
    // list needed before it has arrived is waited for. Reopening, restoring or erasing the store
    // stops the reading.
    using Prepare = std::function<void(const domain::Records &)>;
    void loadInBackground(const QList<domain::CollectionId> &first, Prepare prepare = {});
    // Whether a list is still being read in the background.
    bool isLoading(domain::CollectionId id) const;
    // Waits for the lists being read in the background and takes them over.
    void finishLoading() const;

    const domain::RecordList &list(domain::CollectionId id) const override;
    const QJsonObject &settings() const override { return m_settings; }

    // Applies a change already decided, in memory, and persists it; false when it could not be
    // written. A failed write keeps the change in memory (the user keeps working) and is also
    // reported through writeFailed once per failing key. For set-up and tests: a view's write
    // takes decideAndApply (widgets::decideAndWrite), so that nothing decided before a question
    // is written after it.
    bool apply(const domain::Change &change, QString *error = nullptr);
    // Decides on current data and carries the decision out. On a store shared by several desks,
    // the desk first takes what the others wrote, under the establishment's write lock, then the
    // rule decides and its change is written, all in one transaction: two desks cashing one order
    // cannot both succeed. A refusal, or nothing to do, comes back as it is; a change the server
    // did not take comes back as a refusal telling why, with the collections as they were. On one
    // desk it is `decide` followed by `apply`.
    domain::Decision decideAndApply(const std::function<domain::Decision()> &decide,
                                    QString *error = nullptr);
    // Takes what the other desks wrote since the last change seen (a shared store; called by
    // itself when they announce a change). The views are told through `changed`.
    void catchUp();

    bool replaceAll(domain::CollectionId id, domain::RecordList value);
    bool setSettings(QJsonObject settings, QString *error = nullptr);

    // The backup file: every business key with its stored text, never the accounts.
    QByteArray backup() const;
    // The same, written piece by piece to a device; false when the device refuses a write.
    bool backupTo(QIODevice &device, const BackupProgress &progress = {}) const;
    // About the size of the stored records in bytes, for the progress of a backup.
    qint64 storedSize() const;
    // Replaces the business keys with a backup's members, all of them or none; false (nothing
    // written) for a file that is not a backup. The collections are read again at the restart.
    bool restore(const QByteArray &fileContent);
    // The same from an open backup file, read through a mapping of the file rather than a copy.
    bool restoreFrom(QFile &file, const BackupProgress &progress = {});

    // Whether changes made in this run are not yet on the disk, and the collections they touch.
    bool hasUnwrittenChanges() const;
    // Whether the establishment's desks share these collections on a server.
    bool isShared() const;
    QStringList unwrittenCollections() const;
    // Tries again to write what is pending; true when nothing is left.
    bool writePending(QString *error = nullptr);
    // Erases the whole store, accounts included: the next start is a first start.
    bool eraseAll(QString *error);

Q_SIGNALS:
    void changed(orvalia::domain::CollectionId id);
    // A key could not be written (full disk, read-only file); emitted when a key starts failing.
    void writeFailed(const QString &key, const QString &error);
    // Records that could not be read were found (and put aside) when a long list was first read.
    void damagedDataSetAside(const QStringList &keys);
    // A list read in the background has been taken over.
    void loaded(orvalia::domain::CollectionId id);
    // A list could not be read (the server lost meanwhile): it is read again when next needed, and
    // no rule decides on it until then. The message is the French sentence to tell.
    void readFailed(const QString &message);
    // A change was not written, with the French sentence telling why (a shared store's refusal,
    // a list that could not be read). A desk alone also reports a failing key through writeFailed.
    void writeRefused(const QString &message);

private:
    struct Slot {
        domain::RecordList list;
        // The position of each record in the store, ascending as the list goes.
        std::vector<qint64> positions;
        // Positions whose row must be written (or removed when no record has it any more).
        QSet<qint64> pendingPositions;
        // Those of new records, written as inserts that never replace a row.
        QSet<qint64> pendingInserts;
        // The whole collection must be written again (its positions were renumbered).
        bool pendingWhole = false;
        // Until the list is first read: the stored text of each record, in order.
        std::vector<QByteArray> compact;
        bool isCompact = false;
        // Not read from the store yet.
        bool unread = false;
        // Being read in the background.
        bool loading = false;
    };
    struct Background;
    struct ParsedList;
    struct ToRead;
    struct Sharing;
    // Reads one list on a worker thread; nothing when the loading was cancelled.
    static std::optional<ParsedList> readList(RecordStore &reader, const ToRead &list,
                                              const std::atomic<bool> &cancelled);
    // The second reader's part of a loading: the longest lists, from the end.
    static void readFromTheEnd(RecordStore &reader, const std::vector<ToRead> &lists, Sharing &sharing,
                               const std::atomic<bool> &cancelled);
    Slot &slot(domain::CollectionId id) { return m_slots[static_cast<std::size_t>(id)]; }
    bool applyToList(domain::CollectionId id, const domain::Change::Operation &operation);
    // Reads a list from the store; a long one stays compact, the records of a short one are read.
    void load(domain::CollectionId id) const;
    // Reads a compact list into JSON values; records that cannot be read go aside.
    void expand(domain::CollectionId id) const;
    // Takes over the lists the worker has read so far; `loaded` is emitted from the event loop.
    void takeLoaded() const;
    // Waits until the worker has handed a list over, then takes over what it has read.
    void waitFor(domain::CollectionId id) const;
    // Stops the worker, leaving the lists it had not handed over unread.
    void stopBackground() const;
    // Makes parsed records the list of a collection; those that could not be read go aside.
    void takeParsed(domain::CollectionId id, ParsedList parsed) const;
    void setAsideLater(const QString &key, const StoredItem &item) const;
    // A list that could not be read stays unread; the user is told (see readFailed).
    void tellReadFailed(domain::CollectionId id, const QString &failure) const;
    // What the user is told of it (the store's own words go to the log).
    static QString readFailureMessage();
    // Whether every list the change touches is held whole (read, or read now); `why` tells.
    bool holdsWhole(const domain::Change &change, QString *why) const;
    void notifyDamaged(const QString &key) const;
    QByteArray recordText(const Slot &s, std::size_t index) const;
    void replaceList(domain::CollectionId id, const domain::RecordList &value);
    void renumber(domain::CollectionId id);
    bool persist(const QList<domain::CollectionId> &touched, QString *error);
    // Applies a change's operations to the lists in memory; the collections it touched.
    QList<domain::CollectionId> applyInMemory(const domain::Change &change);
    // The collections with records (or settings) not yet written.
    QList<domain::CollectionId> pendingCollections() const;
    static bool isRemovedPosition(const Slot &s, qint64 position);
    bool writeRows(StoreWriter &writer, const QList<domain::CollectionId> &pending, bool removalsOnly) const;
    void markWritten(const QList<domain::CollectionId> &pending);
    // Applies what other desks wrote; the collections it changed.
    QList<domain::CollectionId> takeCatchUp(const CatchUp &news);
    // The change after which to catch up: the last seen, or earlier when lists were read meanwhile.
    qint64 catchUpFrom();

    RecordStore &m_store;
    const domain::Clock &m_clock;
    mutable std::array<Slot, domain::collectionCount> m_slots;
    int m_compactAbove;
    QJsonObject m_settings;
    bool m_settingsPending = false;
    QSet<QString> m_failingKeys;
    QStringList m_setAsideKeys;
    // Lists read as one text: their first write turns them into records.
    std::array<bool, domain::collectionCount> m_wholeOnNextWrite{};
    // Damaged texts to put aside (and damaged records to drop) with the next write.
    mutable QList<std::pair<QString, QByteArray>> m_pendingAside;
    mutable QList<std::pair<QString, qint64>> m_pendingDamagedItems;
    mutable std::unique_ptr<Background> m_background;
    // A shared store: the last change of the establishment taken into memory; the one when the
    // background reading began; and, when lists were read since, the change to catch up from.
    qint64 m_sequence = 0;
    qint64 m_loadSequence = 0;
    mutable qint64 m_recatchFrom = std::numeric_limits<qint64>::max();
    // How many reads of a list have failed: a rule that met one while deciding is refused.
    mutable qint64 m_failedReads = 0;
};

} // namespace orvalia::store
