#include "Collections.h"

#include "Backup.h"
#include "RecordStore.h"
#include "domain/Clock.h"
#include "domain/Log.h"
#include "domain/Seeds.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

using namespace orvalia::domain;

namespace orvalia::store {

namespace {

// Positions of the records of a list, spaced so that records can go between two others.
constexpr qint64 positionStep = qint64(1) << 20;

void logLine(const QString &message) {
    qCWarning(logStore).noquote() << message;
}

QByteArray toJsonText(const QJsonValue &value) {
    return RecordList::textOf(value);
}

// An empty list in the form the collection is kept in.
RecordList emptyList(CollectionId id) {
    return isLongHistory(id) ? RecordList::ofTexts() : RecordList();
}

// Lets the pages of a read-only file mapping below `done` go (they would be read from the file
// again if touched); `released` is how far they have gone already.
void releaseMappedPages(uchar *data, qint64 &released, qint64 done) {
#ifdef Q_OS_UNIX
    static const qint64 page = sysconf(_SC_PAGESIZE);
    constexpr qint64 step = 8 * 1024 * 1024;
    const qint64 end = done / page * page;
    if (page <= 0 || end - released < step)
        return;
    madvise(data + released, static_cast<std::size_t>(end - released), MADV_DONTNEED);
    released = end;
#else
    Q_UNUSED(data);
    Q_UNUSED(released);
    Q_UNUSED(done);
#endif
}

} // namespace

// The records of a list read from their stored texts, in order; those that cannot be read are
// kept apart to be put aside.
struct Collections::ParsedList {
    RecordList list;
    std::vector<qint64> positions;
    QList<StoredItem> damaged;
    // Why the list could not be read whole (the server lost during the reading); empty when it was.
    QString failure;

    explicit ParsedList(CollectionId id = CollectionId::Settings)
        : list(emptyList(id)) {}

    void add(qint64 position, QByteArrayView json) {
        if (list.appendText(json)) {
            positions.push_back(position);
        } else {
            damaged.append({position, json.toByteArray()});
        }
    }
};

// A list to read on a worker thread.
struct Collections::ToRead {
    CollectionId id = CollectionId::Settings;
    QString key;
    qsizetype count = 0;
};

// The lists read on the worker thread, handed over one by one.
struct Collections::Background {
    struct Read {
        CollectionId id = CollectionId::Settings;
        ParsedList parsed;
        Records::DerivedValues derived;
    };
    std::thread worker;
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Read> read; // guarded by mutex
    bool done = false;     // guarded by mutex: the worker has nothing more to hand over
};

// The lists of one loading shared between the worker, which takes them from the start (the short
// ones and those asked for first) and computes what is derived from each in order, and a second
// reader, which reads the longest ones from the end at the same time.
struct Collections::Sharing {
    explicit Sharing(std::size_t count)
        : parsed(count)
        , back(count) {}

    // Whether list `index` is the worker's to read; otherwise the other reader has it.
    bool claimFromTheStart(std::size_t index) {
        const std::lock_guard lock(mutex);
        if (index >= back)
            return false;
        front = index + 1;
        return true;
    }
    std::optional<std::size_t> claimFromTheEnd() {
        const std::lock_guard lock(mutex);
        if (stopped || back <= front)
            return std::nullopt;
        return --back;
    }
    void hand(std::size_t index, ParsedList list) {
        {
            const std::lock_guard lock(mutex);
            parsed[index] = std::move(list);
        }
        handed.notify_all();
    }
    // The list the other reader read; nothing when it stopped first (the loading was cancelled).
    std::optional<ParsedList> waitFor(std::size_t index, const std::atomic<bool> &cancelled) {
        std::unique_lock lock(mutex);
        handed.wait(lock, [&] { return parsed[index].has_value() || stopped || cancelled; });
        std::optional<ParsedList> list = std::move(parsed[index]);
        parsed[index].reset();
        return list;
    }
    void stop() {
        {
            const std::lock_guard lock(mutex);
            stopped = true;
        }
        handed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable handed;
    std::vector<std::optional<ParsedList>> parsed; // guarded by mutex
    std::size_t front = 0;                         // guarded by mutex: lists below are the worker's
    std::size_t back = 0;                          // guarded by mutex: lists from here are the other's
    bool stopped = false;                          // guarded by mutex
};

Collections::Collections(RecordStore &store, const Clock &clock, QObject *parent, int compactAbove)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock)
    , m_compactAbove(compactAbove) {
    // The other desks' changes are taken as they are told, as this desk's own are.
    if (m_store.isShared())
        m_store.watchOtherDesks([this] { catchUp(); });
}

Collections::~Collections() {
    stopBackground();
}

void Collections::loadInBackground(const QList<CollectionId> &first, Prepare prepare) {
    stopBackground();
    m_loadSequence = m_sequence;
    QList<CollectionId> order;
    for (CollectionId id : first + QList<CollectionId>(allCollections.begin(), allCollections.end())) {
        if (id != CollectionId::Settings && slot(id).unread && !order.contains(id))
            order.append(id);
    }
    if (order.isEmpty())
        return;
    std::unique_ptr<RecordStore> reader = m_store.openReader();
    if (!reader)
        return; // read when first needed, as without a worker
    // A second reader takes the longest lists from the other end, on the other core.
    std::unique_ptr<RecordStore> secondReader = m_store.openReader();

    // What the worker computes from sees the lists already read as they are now.
    RecordSet known;
    known.setSettings(m_settings);
    for (CollectionId id : allCollections) {
        const Slot &s = slot(id);
        if (id != CollectionId::Settings && !s.unread && !s.isCompact)
            known.set(id, s.list);
    }
    std::vector<ToRead> lists;
    for (CollectionId id : std::as_const(order)) {
        slot(id).loading = true;
        lists.push_back({id, collectionKey(id)});
    }
    // After the lists asked for first, the short ones: they are there at once for the views
    // that only need them.
    const auto askedFirst = static_cast<std::ptrdiff_t>(
        std::count_if(order.cbegin(), order.cend(), [&](CollectionId id) { return first.contains(id); }));

    m_background = std::make_unique<Background>();
    Background *background = m_background.get();
    background->worker = std::thread([this, background, reader = std::move(reader),
                                      secondReader = std::move(secondReader), lists = std::move(lists),
                                      askedFirst, known = std::move(known),
                                      prepare = std::move(prepare)]() mutable {
        for (ToRead &list : lists)
            list.count = reader->itemCount(list.key);
        std::stable_sort(lists.begin() + askedFirst, lists.end(),
                         [](const ToRead &a, const ToRead &b) { return a.count < b.count; });
        Sharing sharing(lists.size());
        std::thread helper;
        if (secondReader)
            helper =
                std::thread([&] { readFromTheEnd(*secondReader, lists, sharing, background->cancelled); });
        for (std::size_t i = 0; i < lists.size(); ++i) {
            const ToRead &list = lists[i];
            Background::Read read;
            read.id = list.id;
            if (std::optional<ParsedList> parsed = sharing.claimFromTheStart(i)
                                                       ? readList(*reader, list, background->cancelled)
                                                       : sharing.waitFor(i, background->cancelled))
                read.parsed = std::move(*parsed);
            else
                break; // cancelled
            // What is computed from the lists read later sees this one (the movements list
            // takes its products' names from the inventory read before it), and the values
            // computed from the lists read before are kept rather than computed again.
            if (read.parsed.failure.isEmpty())
                known.set(list.id, read.parsed.list);
            if (prepare && read.parsed.failure.isEmpty()) {
                prepare(known);
                read.derived = known.derivedValues(list.id);
            }
            {
                const std::lock_guard lock(background->mutex);
                background->read.push_back(std::move(read));
            }
            background->arrived.notify_all();
            QMetaObject::invokeMethod(
                this, [this] { takeLoaded(); }, Qt::QueuedConnection);
        }
        if (helper.joinable()) {
            sharing.stop();
            helper.join();
        }
        {
            const std::lock_guard lock(background->mutex);
            background->done = true;
        }
        background->arrived.notify_all();
    });
}

std::optional<Collections::ParsedList> Collections::readList(RecordStore &reader, const ToRead &list,
                                                             const std::atomic<bool> &cancelled) {
    ParsedList parsed(list.id);
    parsed.list.reserve(list.count);
    const bool read = reader.forEachItem(list.key, [&](qint64 position, QByteArrayView json) {
        if (cancelled)
            return false;
        parsed.add(position, json);
        return true;
    });
    if (cancelled)
        return std::nullopt;
    // A list read in part is no list: it is read again when next needed, never taken as it is.
    if (!read && !reader.readFailure().isEmpty()) {
        ParsedList failed(list.id);
        failed.failure = reader.readFailure();
        return failed;
    }
    return parsed;
}

void Collections::readFromTheEnd(RecordStore &reader, const std::vector<ToRead> &lists, Sharing &sharing,
                                 const std::atomic<bool> &cancelled) {
    while (const std::optional<std::size_t> index = sharing.claimFromTheEnd()) {
        std::optional<ParsedList> parsed = readList(reader, lists[*index], cancelled);
        if (!parsed)
            break;
        sharing.hand(*index, std::move(*parsed));
    }
    sharing.stop();
}

bool Collections::isLoading(CollectionId id) const {
    return m_slots[static_cast<std::size_t>(id)].loading;
}

void Collections::takeLoaded() const {
    if (!m_background)
        return;
    std::deque<Background::Read> read;
    bool done = false;
    {
        const std::lock_guard lock(m_background->mutex);
        read.swap(m_background->read);
        done = m_background->done;
    }
    auto *self = const_cast<Collections *>(this);
    QList<CollectionId> taken;
    for (Background::Read &each : read) {
        Slot &s = m_slots[static_cast<std::size_t>(each.id)];
        if (!s.loading)
            continue;
        s.loading = false;
        if (!each.parsed.failure.isEmpty()) {
            // Left unread: read again when next needed, and the user told.
            tellReadFailed(each.id, each.parsed.failure);
            continue;
        }
        s.unread = false;
        takeParsed(each.id, std::move(each.parsed));
        forgetDerived(each.id);
        adoptDerived(each.id, each.derived);
        taken.append(each.id);
    }
    if (done) {
        if (m_background->worker.joinable())
            m_background->worker.join();
        m_background.reset();
        // A list the worker could not read is read when first needed.
        for (Slot &s : m_slots)
            s.loading = false;
        // The lists were read as they were at some moment of the reading: what other desks wrote
        // since it began is taken again (taking a change twice leaves it as once).
        if (m_store.isShared()) {
            m_recatchFrom = std::min(m_recatchFrom, m_loadSequence);
            QTimer::singleShot(0, self, [self] { self->catchUp(); });
        }
    }
    // Told from the event loop: a list taken over while a rule reads must not rebuild a view then.
    if (!taken.isEmpty()) {
        QTimer::singleShot(0, self, [self, taken] {
            for (CollectionId id : taken)
                Q_EMIT self->loaded(id);
        });
    }
}

void Collections::waitFor(CollectionId id) const {
    if (!m_background)
        return;
    {
        std::unique_lock lock(m_background->mutex);
        m_background->arrived.wait(lock, [&] {
            return m_background->done ||
                   std::any_of(m_background->read.cbegin(), m_background->read.cend(),
                               [id](const Background::Read &read) { return read.id == id; });
        });
    }
    takeLoaded();
}

void Collections::finishLoading() const {
    if (!m_background)
        return;
    m_background->worker.join();
    takeLoaded();
}

void Collections::stopBackground() const {
    if (!m_background)
        return;
    m_background->cancelled = true;
    m_background->worker.join();
    m_background.reset();
    for (Slot &s : m_slots)
        s.loading = false;
}

bool Collections::openAll(QString *failure) {
    stopBackground();
    // A value that could not be read is an error, never a missing one: defaults are written only
    // where the store answered that nothing is there, so that a connection lost during the start
    // can never write an empty establishment over the real one.
    const auto failed = [&] {
        const QString why = m_store.readFailure();
        logLine(QStringLiteral("The collections could not be read: %1").arg(why));
        if (failure)
            *failure = why;
        for (CollectionId id : allCollections) {
            if (id != CollectionId::Settings) {
                slot(id) = Slot{};
                slot(id).list = emptyList(id);
                slot(id).unread = true;
            }
        }
        m_pendingAside.clear();
        m_settingsPending = false;
        return false;
    };
    // Numbered before anything is read: what is read is at least as new.
    m_sequence = m_store.lastSequence();
    if (!m_store.readFailure().isEmpty())
        return failed();
    m_recatchFrom = std::numeric_limits<qint64>::max();
    m_setAsideKeys.clear();
    m_wholeOnNextWrite.fill(false);
    // Texts to put aside, then the values to write: only defaults for missing or unreadable values.
    QList<std::pair<QString, QByteArray>> setAside;
    QList<CollectionId> defaulted;

    for (CollectionId id : allCollections) {
        const QString key = collectionKey(id);
        const bool wantsObject = id == CollectionId::Settings;
        forgetDerived(id);
        if (!wantsObject) {
            Slot &s = slot(id);
            s = Slot{};
            s.list = emptyList(id);
            // A list of records is read when first needed: the start reads no history.
            const std::optional<bool> isList = m_store.holdsList(key);
            if (!m_store.readFailure().isEmpty())
                return failed();
            if (isList && *isList) {
                s.unread = true;
                continue;
            }
        }
        const std::optional<StoredValue> stored = m_store.readValue(key);
        if (!m_store.readFailure().isEmpty())
            return failed();

        std::optional<QJsonValue> value;
        if (stored && !stored->text.isEmpty()) {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(stored->text, &error);
            if (error.error != QJsonParseError::NoError) {
                logLine(
                    QStringLiteral("Stored value of %1 is not valid JSON (%2); put aside, starting from its "
                                   "default")
                        .arg(key, error.errorString()));
            } else if (wantsObject ? !document.isObject() : !document.isArray()) {
                logLine(QStringLiteral(
                            "Stored value of %1 is not a JSON %2; put aside, starting from its default")
                            .arg(key, wantsObject ? QStringLiteral("object") : QStringLiteral("array")));
            } else {
                value = wantsObject ? QJsonValue(document.object()) : QJsonValue(document.array());
            }
            if (!value)
                setAside.append({key, stored->text});
        }
        const bool isDefault = !value;
        if (isDefault) {
            value = collectionDefault(id, m_clock);
            defaulted.append(id);
        }
        if (wantsObject) {
            m_settings = value->toObject();
            m_settingsPending = isDefault;
        } else {
            Slot &s = slot(id);
            s.list = isLongHistory(id) ? RecordList::ofTexts(value->toArray()) : RecordList(value->toArray());
            renumber(id);
            // A list held as one text is written as records at its next change; a default now.
            s.pendingWhole = isDefault;
            m_wholeOnNextWrite[static_cast<std::size_t>(id)] = !isDefault;
        }
    }

    for (const auto &[key, text] : std::as_const(setAside)) {
        if (!m_setAsideKeys.contains(key))
            m_setAsideKeys.append(key);
    }
    // The damaged texts go aside in the same transaction as the defaults that replace them.
    m_pendingAside = std::move(setAside);
    m_pendingDamagedItems.clear();
    persist(defaulted, nullptr);
    return true;
}

const RecordList &Collections::list(CollectionId id) const {
    expand(id);
    return m_slots[static_cast<std::size_t>(id)].list;
}

void Collections::load(CollectionId id) const {
    Slot &s = m_slots[static_cast<std::size_t>(id)];
    if (s.loading)
        waitFor(id);
    if (!s.unread)
        return;
    const QString key = collectionKey(id);
    const std::optional<StoredValue> stored = m_store.readValue(key);
    if (!stored && !m_store.readFailure().isEmpty()) {
        // Not read: it stays unread (tried again when next needed), and no rule decides on it.
        tellReadFailed(id, m_store.readFailure());
        return;
    }
    s.unread = false;
    if (!stored || !stored->isList)
        return; // gone since the start: an empty list
    const auto count = static_cast<std::size_t>(stored->items.size());
    s.positions.reserve(count);
    if (stored->items.size() > m_compactAbove && !isLongHistory(id)) {
        s.isCompact = true;
        s.compact.reserve(count);
        for (const StoredItem &item : stored->items) {
            s.compact.push_back(item.json);
            s.positions.push_back(item.position);
        }
        return;
    }
    ParsedList parsed(id);
    for (const StoredItem &item : stored->items)
        parsed.add(item.position, item.json);
    takeParsed(id, std::move(parsed));
}

void Collections::tellReadFailed(CollectionId id, const QString &failure) const {
    ++m_failedReads;
    logLine(QStringLiteral("%1 could not be read: %2").arg(collectionKey(id), failure));
    auto *self = const_cast<Collections *>(this);
    // Told from the event loop: a rule may be reading.
    QTimer::singleShot(0, self, [self] { Q_EMIT self->readFailed(readFailureMessage()); });
}

QString Collections::readFailureMessage() {
    return QStringLiteral("Une partie des données n’a pas pu être lue (la connexion au serveur a été "
                          "interrompue). Rien n’a été modifié ; la lecture sera reprise d’elle-même. Si le "
                          "problème persiste, vérifiez le réseau puis réessayez.");
}

bool Collections::holdsWhole(const Change &change, QString *why) const {
    for (const auto &[id, operation] : change.operations()) {
        if (id == CollectionId::Settings)
            continue;
        load(id);
        if (m_slots[static_cast<std::size_t>(id)].unread) {
            if (why)
                *why =
                    QStringLiteral("une partie des données n’a pas pu être lue (la connexion au serveur a "
                                   "été interrompue) : rien n’a été enregistré. Réessayez dans un instant.");
            return false;
        }
    }
    return true;
}

void Collections::setAsideLater(const QString &key, const StoredItem &item) const {
    logLine(QStringLiteral("A stored record of %1 is not valid JSON; put aside").arg(key));
    // Put aside with the next write; the row stays until then.
    m_pendingAside.append({key, item.json});
    m_pendingDamagedItems.append({key, item.position});
}

void Collections::notifyDamaged(const QString &key) const {
    auto *self = const_cast<Collections *>(this);
    // Written once the current change is done, so that it stays one transaction.
    QTimer::singleShot(0, self, [self] { self->writePending(); });
    Q_EMIT self->damagedDataSetAside({key});
}

void Collections::expand(CollectionId id) const {
    load(id);
    Slot &s = m_slots[static_cast<std::size_t>(id)];
    if (!s.isCompact)
        return;
    ParsedList parsed(id);
    parsed.positions.reserve(s.positions.size());
    for (std::size_t i = 0; i < s.compact.size(); ++i) {
        parsed.add(s.positions[i], s.compact[i]);
        s.compact[i] = QByteArray(); // the text goes as soon as its record is read
    }
    takeParsed(id, std::move(parsed));
}

void Collections::takeParsed(CollectionId id, ParsedList parsed) const {
    Slot &s = m_slots[static_cast<std::size_t>(id)];
    s.list = std::move(parsed.list);
    s.positions = std::move(parsed.positions);
    s.compact = {};
    s.isCompact = false;
    if (parsed.damaged.isEmpty())
        return;
    const QString key = collectionKey(id);
    for (const StoredItem &item : std::as_const(parsed.damaged))
        setAsideLater(key, item);
    notifyDamaged(key);
}

QByteArray Collections::recordText(const Slot &s, std::size_t index) const {
    return s.isCompact ? s.compact[index] : s.list.text(static_cast<qsizetype>(index));
}

void Collections::renumber(CollectionId id) {
    Slot &s = slot(id);
    s.positions.resize(static_cast<std::size_t>(s.list.size()));
    for (std::size_t i = 0; i < s.positions.size(); ++i)
        s.positions[i] = static_cast<qint64>(i + 1) * positionStep;
    s.pendingPositions.clear();
    s.pendingInserts.clear();
    s.pendingWhole = true;
}

bool Collections::applyToList(CollectionId id, const Change::Operation &operation) {
    load(id);
    Slot &s = slot(id);
    const auto *insert = std::get_if<Change::Insert>(&operation);
    if (!insert)
        expand(id);
    if (insert) {
        qint64 position = 0;
        if (s.positions.empty())
            position = positionStep;
        else if (insert->atStart)
            position = s.positions.front() - positionStep;
        else
            position = s.positions.back() + positionStep;
        if (s.isCompact) {
            // A list not read yet takes new records without being read.
            const QByteArray text = toJsonText(insert->record);
            if (insert->atStart)
                s.compact.insert(s.compact.begin(), text);
            else
                s.compact.push_back(text);
        } else if (insert->atStart) {
            s.list.prepend(insert->record);
        } else {
            s.list.append(insert->record);
        }
        if (insert->atStart)
            s.positions.insert(s.positions.begin(), position);
        else
            s.positions.push_back(position);
        // A place whose row is still to be written (a record removed there meanwhile) is written
        // over; any other is a new row.
        if (!s.pendingPositions.contains(position))
            s.pendingInserts.insert(position);
        s.pendingPositions.insert(position);
        return true;
    }
    if (const auto *replace = std::get_if<Change::Replace>(&operation)) {
        const qsizetype index = indexOfReplaced(s.list, *replace);
        if (index < 0)
            return false;
        s.list.replace(index, replace->record);
        s.pendingPositions.insert(s.positions[static_cast<std::size_t>(index)]);
        return true;
    }
    if (const auto *remove = std::get_if<Change::Remove>(&operation)) {
        const qsizetype index = indexOfRecord(s.list, remove->id);
        if (index < 0)
            return false;
        s.list.removeAt(index);
        s.pendingPositions.insert(s.positions[static_cast<std::size_t>(index)]);
        s.positions.erase(s.positions.begin() + index);
        return true;
    }
    const RecordList &value = std::get<Change::ReplaceAll>(operation).list;
    replaceList(id,
                s.list.keepsTexts() && !value.keepsTexts() ? RecordList::ofTexts(value.toArray()) : value);
    return true;
}

// A whole new list: the records kept in the same order keep their rows, so that only the records
// added, changed or removed are written. A list whose kept records changed order is written whole.
void Collections::replaceList(CollectionId id, const RecordList &value) {
    Slot &s = slot(id);
    const RecordList old = s.list;
    // Records are matched by the key of their id: two records sharing a key by chance are only
    // written again, as a changed record is.
    QHash<quint64, QList<qsizetype>> oldIndexes;
    for (qsizetype k = 0; k < old.size(); ++k)
        oldIndexes[old.idKey(k)].append(k);

    constexpr qint64 unset = std::numeric_limits<qint64>::min();
    std::vector<qint64> positions(static_cast<std::size_t>(value.size()), unset);
    std::vector<bool> kept(static_cast<std::size_t>(old.size()), false);
    qsizetype lastOld = -1;
    for (qsizetype j = 0; j < value.size(); ++j) {
        auto found = oldIndexes.find(value.idKey(j));
        if (found == oldIndexes.end())
            continue;
        QList<qsizetype> &candidates = *found;
        while (!candidates.isEmpty() && candidates.front() <= lastOld)
            candidates.removeFirst();
        if (candidates.isEmpty())
            continue;
        const qsizetype k = candidates.takeFirst();
        kept[static_cast<std::size_t>(k)] = true;
        lastOld = k;
        positions[static_cast<std::size_t>(j)] = s.positions[static_cast<std::size_t>(k)];
        if (!value.sameRecord(j, old, k))
            s.pendingPositions.insert(positions[static_cast<std::size_t>(j)]);
    }
    for (qsizetype k = 0; k < old.size(); ++k) {
        if (!kept[static_cast<std::size_t>(k)])
            s.pendingPositions.insert(s.positions[static_cast<std::size_t>(k)]);
    }

    // The new records take places between their kept neighbours.
    bool crowded = false;
    for (std::size_t j = 0; j < positions.size() && !crowded;) {
        if (positions[j] != unset) {
            ++j;
            continue;
        }
        std::size_t end = j;
        while (end < positions.size() && positions[end] == unset)
            ++end;
        const auto count = static_cast<qint64>(end - j);
        const bool hasBefore = j > 0;
        const bool hasAfter = end < positions.size();
        const qint64 before = hasBefore ? positions[j - 1] : 0;
        const qint64 after = hasAfter ? positions[end] : 0;
        for (qint64 t = 0; t < count; ++t) {
            qint64 position = 0;
            if (!hasBefore && !hasAfter)
                position = (t + 1) * positionStep;
            else if (!hasAfter)
                position = before + (t + 1) * positionStep;
            else if (!hasBefore)
                position = after - (count - t) * positionStep;
            else if (after - before > count)
                position = before + (after - before) * (t + 1) / (count + 1);
            else
                crowded = true;
            positions[j + static_cast<std::size_t>(t)] = position;
            // A place an old record had is its row written over; any other is a new row.
            if (!std::binary_search(s.positions.begin(), s.positions.end(), position) &&
                !s.pendingPositions.contains(position))
                s.pendingInserts.insert(position);
            s.pendingPositions.insert(position);
        }
        j = end;
    }
    s.list = value;
    if (crowded) {
        renumber(id);
        return;
    }
    s.positions = std::move(positions);
}

QList<CollectionId> Collections::applyInMemory(const Change &change) {
    QList<CollectionId> touched;
    std::array<QList<Change::Operation>, collectionCount> applied;
    for (const auto &[id, operation] : change.operations()) {
        if (id == CollectionId::Settings) {
            m_settings = std::get<Change::ReplaceAll>(operation).value.toObject();
            m_settingsPending = true;
        } else if (!applyToList(id, operation)) {
            logLine(QStringLiteral("Change to %1 names a record that no longer exists; skipped")
                        .arg(collectionKey(id)));
            continue;
        }
        applied[static_cast<std::size_t>(id)].append(operation);
        if (!touched.contains(id))
            touched.append(id);
    }
    for (CollectionId id : std::as_const(touched))
        forgetDerived(id, &applied[static_cast<std::size_t>(id)]);
    return touched;
}

bool Collections::apply(const Change &change, QString *error) {
    if (m_store.isShared()) {
        QString failure;
        const bool written =
            decideAndApply([&change] { return Decision::accepted(change); }, &failure).isAccepted();
        if (!written) {
            // Every failed write is told, whoever asked for it.
            Q_EMIT writeRefused(failure);
            if (error)
                *error = failure;
        }
        return written;
    }
    QString unread;
    if (!holdsWhole(change, &unread)) {
        unread[0] = unread.at(0).toUpper();
        Q_EMIT writeRefused(unread);
        if (error)
            *error = unread;
        return false;
    }
    const QList<CollectionId> touched = applyInMemory(change);
    if (touched.isEmpty())
        return true;
    const bool written = persist(touched, error);
    for (CollectionId id : touched)
        Q_EMIT changed(id);
    return written;
}

Decision Collections::decideAndApply(const std::function<Decision()> &decide, QString *error) {
    // A rule decides on whole lists: one that could not be read (the server lost) refuses rather
    // than decide on what part of it the desk holds.
    const auto unreadRefusal = [&](QString why) {
        why[0] = why.at(0).toUpper();
        if (error)
            *error = why;
        return Decision::refused(why);
    };
    if (!m_store.isShared()) {
        const qint64 failedBefore = m_failedReads;
        Decision decision = decide();
        QString unread;
        if (m_failedReads != failedBefore)
            return unreadRefusal(readFailureMessage());
        if (decision.isAccepted() && !holdsWhole(decision.change, &unread))
            return unreadRefusal(unread);
        if (decision.isAccepted())
            apply(decision.change, error);
        return decision;
    }
    // Under the establishment's write lock: what the other desks wrote first, then the rule on
    // the collections as they are now, then its change, all in one transaction.
    Decision decision;
    QList<CollectionId> caughtUp;
    QList<CollectionId> touched;
    std::vector<std::pair<CollectionId, Slot>> before;
    const QJsonObject settingsBefore = m_settings;
    qint64 sequence = 0;
    bool decided = false;
    QString failure;
    QString unreadFailure;
    const bool written = m_store.transaction(
        [&](StoreWriter &writer) {
            const std::optional<CatchUp> news = writer.changesSince(catchUpFrom());
            if (!news)
                return false;
            caughtUp = takeCatchUp(*news);
            const qint64 failedBefore = m_failedReads;
            decision = decide();
            decided = true;
            if (!decision.isAccepted())
                return false; // nothing to write: the transaction is given up
            QString unread;
            if (m_failedReads != failedBefore || !holdsWhole(decision.change, &unread)) {
                unreadFailure = unread.isEmpty() ? readFailureMessage() : unread;
                decided = false;
                return false;
            }
            for (const auto &[id, operation] : decision.change.operations()) {
                if (id == CollectionId::Settings ||
                    std::any_of(before.cbegin(), before.cend(),
                                [id](const auto &kept) { return kept.first == id; }))
                    continue;
                load(id);
                before.emplace_back(id, slot(id));
            }
            touched = applyInMemory(decision.change);
            sequence = writer.sequence();
            return writeRows(writer, pendingCollections(), false);
        },
        &failure);
    if (written) {
        markWritten(pendingCollections());
        m_sequence = std::max(m_sequence, sequence);
    } else if (!decided || decision.isAccepted()) {
        // Nothing was written: the collections are as they were, and the user is told.
        for (auto &[id, kept] : before) {
            slot(id) = std::move(kept);
            forgetDerived(id);
        }
        m_settings = settingsBefore;
        m_settingsPending = false;
        touched.clear();
        if (!unreadFailure.isEmpty())
            failure = unreadFailure;
        if (failure.isEmpty())
            failure = QStringLiteral("la modification n’a pas pu être enregistrée");
        failure[0] = failure.at(0).toUpper();
        logLine(QStringLiteral("A change could not be written to the shared store: %1").arg(failure));
        decision = Decision::refused(failure);
        if (error)
            *error = failure;
    }
    for (CollectionId id : touched) {
        if (!caughtUp.contains(id))
            caughtUp.append(id);
    }
    for (CollectionId id : std::as_const(caughtUp))
        Q_EMIT changed(id);
    return decision;
}

bool Collections::isShared() const {
    return m_store.isShared();
}

void Collections::catchUp() {
    if (!m_store.isShared())
        return;
    const qint64 from = catchUpFrom();
    const std::optional<CatchUp> news = m_store.changesSince(from);
    if (!news) {
        m_recatchFrom = from;
        return;
    }
    for (CollectionId id : takeCatchUp(*news))
        Q_EMIT changed(id);
}

qint64 Collections::catchUpFrom() {
    return std::min(m_sequence, std::exchange(m_recatchFrom, std::numeric_limits<qint64>::max()));
}

QList<CollectionId> Collections::takeCatchUp(const CatchUp &news) {
    m_sequence = std::max(m_sequence, news.sequence);
    QList<CollectionId> caughtUp;
    const auto collectionOf = [](const QString &key) -> std::optional<CollectionId> {
        for (CollectionId id : allCollections) {
            if (collectionKey(id) == key)
                return id;
        }
        return std::nullopt; // the accounts, read from the store when needed
    };

    // Keys written whole are read again: the settings at once, a list when next needed.
    for (const QString &key : news.rewritten) {
        const std::optional<CollectionId> id = collectionOf(key);
        if (!id)
            continue;
        if (*id == CollectionId::Settings) {
            const std::optional<StoredValue> stored = m_store.readValue(key);
            const QJsonDocument document = stored ? QJsonDocument::fromJson(stored->text) : QJsonDocument();
            if (!document.isObject())
                continue;
            m_settings = document.object();
            m_settingsPending = false;
        } else {
            Slot &s = slot(*id);
            if (s.loading)
                continue; // caught up with once read (see takeLoaded)
            s = Slot{};
            s.list = emptyList(*id);
            s.unread = true;
        }
        forgetDerived(*id);
        caughtUp.append(*id);
    }

    // The records written or removed elsewhere, list by list: the removals first, since a place
    // freed may have been taken again.
    struct ListNews {
        QList<qint64> removed;
        QList<StoredItem> items;
    };
    std::map<CollectionId, ListNews> byList;
    for (const auto &[key, position] : news.removed) {
        if (const std::optional<CollectionId> id = collectionOf(key);
            id && *id != CollectionId::Settings && !news.rewritten.contains(key))
            byList[*id].removed.append(position);
    }
    for (const auto &[key, item] : news.items) {
        if (const std::optional<CollectionId> id = collectionOf(key);
            id && *id != CollectionId::Settings && !news.rewritten.contains(key))
            byList[*id].items.append(item);
    }
    for (auto &[id, changes] : byList) {
        Slot &s = slot(id);
        if (s.unread)
            continue; // read as it is now when first needed
        if (s.loading)
            continue; // caught up with once read (see takeLoaded)
        expand(id);
        QList<Change::Operation> operations;
        bool readAgain = false;
        for (const qint64 position : std::as_const(changes.removed)) {
            const auto at = std::lower_bound(s.positions.begin(), s.positions.end(), position);
            if (at == s.positions.end() || *at != position)
                continue;
            const auto index = static_cast<qsizetype>(at - s.positions.begin());
            operations.append(
                Change::Remove{s.list.at(index).toObject().value(QLatin1String("id")).toString()});
            s.list.removeAt(index);
            s.positions.erase(at);
        }
        // New records come after the last or before the first: those before go in from the nearest.
        std::sort(changes.items.begin(), changes.items.end(),
                  [](const StoredItem &a, const StoredItem &b) { return a.position < b.position; });
        QList<StoredItem> beforeFirst;
        for (const StoredItem &item : std::as_const(changes.items)) {
            const QJsonDocument document = QJsonDocument::fromJson(item.json);
            if (!document.isObject())
                continue;
            const QJsonObject record = document.object();
            const auto at = std::lower_bound(s.positions.begin(), s.positions.end(), item.position);
            if (at != s.positions.end() && *at == item.position) {
                const auto index = static_cast<qsizetype>(at - s.positions.begin());
                s.list.replace(index, record);
                operations.append(Change::Replace{record, index});
            } else if (at == s.positions.end()) {
                s.list.append(record);
                s.positions.push_back(item.position);
                operations.append(Change::Insert{record, false});
            } else if (at == s.positions.begin()) {
                beforeFirst.append(item);
            } else {
                readAgain = true; // between two records: the list is read again
            }
        }
        std::for_each(beforeFirst.crbegin(), beforeFirst.crend(), [&](const StoredItem &item) {
            const QJsonObject record = QJsonDocument::fromJson(item.json).object();
            s.list.prepend(record);
            s.positions.insert(s.positions.begin(), item.position);
            operations.append(Change::Insert{record, true});
        });
        if (readAgain) {
            s = Slot{};
            s.list = emptyList(id);
            s.unread = true;
            forgetDerived(id);
        } else {
            forgetDerived(id, &operations);
        }
        caughtUp.append(id);
    }
    return caughtUp;
}

bool Collections::replaceAll(CollectionId id, RecordList value) {
    return apply(Change().replaceAll(id, std::move(value)));
}

bool Collections::setSettings(QJsonObject settings, QString *error) {
    return apply(Change().setSettings(std::move(settings)), error);
}

QByteArray Collections::backup() const {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    buildBackup(m_store, buffer);
    return buffer.data();
}

qint64 Collections::storedSize() const {
    return m_store.dataSize();
}

bool Collections::backupTo(QIODevice &device, const BackupProgress &progress) const {
    return buildBackup(m_store, device, progress);
}

bool Collections::restore(const QByteArray &fileContent) {
    stopBackground();
    return restoreBackup(m_store, fileContent);
}

bool Collections::restoreFrom(QFile &file, const BackupProgress &progress) {
    stopBackground();
    const qint64 size = file.size();
    if (uchar *data = size > 0 ? file.map(0, size) : nullptr) {
        // The file is read once from start to end: the pages read are let go as the reading
        // goes, so that the whole file never stays in memory.
        qint64 released = 0;
        const auto reached = [&](qint64 done, qint64 total) {
            releaseMappedPages(data, released, done);
            if (progress)
                progress(done, total);
        };
        const bool restored = restoreBackup(
            m_store, QByteArray::fromRawData(reinterpret_cast<const char *>(data), size), reached);
        file.unmap(data);
        return restored;
    }
    return restoreBackup(m_store, file.readAll(), progress);
}

bool Collections::eraseAll(QString *error) {
    stopBackground();
    return m_store.clear(error);
}

bool Collections::hasUnwrittenChanges() const {
    return !unwrittenCollections().isEmpty();
}

QStringList Collections::unwrittenCollections() const {
    QStringList keys;
    for (CollectionId id : allCollections) {
        const Slot &s = m_slots[static_cast<std::size_t>(id)];
        const bool pending = id == CollectionId::Settings ? m_settingsPending
                                                          : (s.pendingWhole || !s.pendingPositions.isEmpty());
        if (pending)
            keys << collectionKey(id);
    }
    return keys;
}

bool Collections::writePending(QString *error) {
    return persist({}, error);
}

// A record's row is removed when no record of the list has its position any more.
bool Collections::isRemovedPosition(const Slot &s, qint64 position) {
    return !std::binary_search(s.positions.begin(), s.positions.end(), position);
}

// Writes what is pending in these collections. The removals are written first, so that the room
// they free is there for what follows; with `removalsOnly`, they are all that is written.
bool Collections::writeRows(StoreWriter &writer, const QList<CollectionId> &pending,
                            bool removalsOnly) const {
    const auto isRemoval = [](const Slot &s, qint64 position) { return isRemovedPosition(s, position); };
    for (CollectionId id : std::as_const(pending)) {
        const Slot &s = m_slots[static_cast<std::size_t>(id)];
        if (id == CollectionId::Settings || s.pendingWhole)
            continue;
        for (const qint64 position : s.pendingPositions) {
            if (isRemoval(s, position) && !writer.removeItem(collectionKey(id), position))
                return false;
        }
    }
    if (removalsOnly)
        return true;
    for (const auto &[key, text] : std::as_const(m_pendingAside)) {
        if (!writer.setAside(key, text))
            return false;
    }
    for (const auto &[key, position] : std::as_const(m_pendingDamagedItems)) {
        if (!writer.removeItem(key, position))
            return false;
    }
    for (CollectionId id : std::as_const(pending)) {
        const QString key = collectionKey(id);
        if (id == CollectionId::Settings) {
            if (!writer.putText(key, toJsonText(m_settings)))
                return false;
            continue;
        }
        const Slot &s = m_slots[static_cast<std::size_t>(id)];
        if (s.pendingWhole) {
            if (!writer.makeList(key, true))
                return false;
            for (std::size_t i = 0; i < s.positions.size(); ++i) {
                if (!writer.putItem(key, s.positions[i], recordText(s, i)))
                    return false;
            }
            continue;
        }
        if (!writer.makeList(key, false))
            return false;
        for (const qint64 position : s.pendingPositions) {
            const auto at = std::lower_bound(s.positions.begin(), s.positions.end(), position);
            if (at == s.positions.end() || *at != position)
                continue;
            const QByteArray text = recordText(s, static_cast<std::size_t>(at - s.positions.begin()));
            // A new record never takes the row of another: its place is refused if taken.
            if (!(s.pendingInserts.contains(position) ? writer.insertItem(key, position, text)
                                                      : writer.putItem(key, position, text)))
                return false;
        }
    }
    return true;
}

void Collections::markWritten(const QList<CollectionId> &pending) {
    m_pendingAside.clear();
    m_pendingDamagedItems.clear();
    for (CollectionId id : pending) {
        m_failingKeys.remove(collectionKey(id));
        if (id == CollectionId::Settings) {
            m_settingsPending = false;
        } else {
            slot(id).pendingWhole = false;
            slot(id).pendingPositions.clear();
            slot(id).pendingInserts.clear();
        }
    }
}

QList<CollectionId> Collections::pendingCollections() const {
    QList<CollectionId> pending;
    for (CollectionId id : allCollections) {
        const Slot &s = m_slots[static_cast<std::size_t>(id)];
        if (id == CollectionId::Settings ? m_settingsPending
                                         : (s.pendingWhole || !s.pendingPositions.isEmpty()))
            pending.append(id);
    }
    return pending;
}

// Writes everything pending, for every collection, in one transaction: the records of this
// change and those of earlier changes whose write failed.
bool Collections::persist(const QList<CollectionId> &touched, QString *error) {
    for (CollectionId id : touched) {
        if (std::exchange(m_wholeOnNextWrite[static_cast<std::size_t>(id)], false))
            slot(id).pendingWhole = true;
    }
    const QList<CollectionId> pending = pendingCollections();
    if (pending.isEmpty() && m_pendingAside.isEmpty())
        return true;

    const auto isRemoval = [](const Slot &s, qint64 position) { return isRemovedPosition(s, position); };
    const auto write = [&](StoreWriter &writer, bool removalsOnly) {
        return writeRows(writer, pending, removalsOnly);
    };

    QString failure;
    bool diskFull = false;
    bool written =
        m_store.transaction([&](StoreWriter &writer) { return write(writer, false); }, &failure, &diskFull);
    if (!written && diskFull) {
        // The disk is full: the removals alone may still go, and the room they make on the disk
        // may be enough for the rest.
        const bool hasRemovals = std::any_of(pending.cbegin(), pending.cend(), [&](CollectionId id) {
            const Slot &s = m_slots[static_cast<std::size_t>(id)];
            return id != CollectionId::Settings && !s.pendingWhole &&
                   std::any_of(s.pendingPositions.cbegin(), s.pendingPositions.cend(),
                               [&](qint64 position) { return isRemoval(s, position); });
        });
        if (hasRemovals &&
            m_store.transaction([&](StoreWriter &writer) { return write(writer, true); }, nullptr)) {
            for (CollectionId id : std::as_const(pending)) {
                Slot &s = slot(id);
                if (id == CollectionId::Settings || s.pendingWhole)
                    continue;
                s.pendingPositions.removeIf([&](qint64 position) { return isRemoval(s, position); });
            }
            written = m_store.transaction([&](StoreWriter &writer) { return write(writer, false); }, &failure,
                                          &diskFull);
        }
    }

    if (written) {
        markWritten(pending);
        return true;
    }
    if (error)
        *error = failure;
    for (CollectionId id : std::as_const(pending)) {
        const QString key = collectionKey(id);
        logLine(QStringLiteral("Could not write %1: %2").arg(key, failure));
        if (!m_failingKeys.contains(key)) {
            m_failingKeys.insert(key);
            Q_EMIT writeFailed(key, failure);
        }
    }
    return false;
}

} // namespace orvalia::store
