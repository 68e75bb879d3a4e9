#pragma once

#include "Change.h"
#include "JsonText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <array>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace orvalia::domain {

// Stored records may come from old versions or hand-edited backups: a field can be missing, or
// hold a number where a text is expected. These read what is there without ever failing.

// A text field; a number is written without a needless ".0", anything else is the empty text.
QString textField(const QJsonObject &record, QLatin1StringView key);
QString textField(const RecordFields &record, QLatin1StringView key);
// The same for a field's value.
QString fieldText(const QJsonValue &value);
// A whole number of at least 1 (beds, capacity): 1 when missing, zero, negative or not a number.
int countField(const QJsonObject &record, QLatin1StringView key);
// A yes/no flag; old exports sometimes wrote flags as 0/1 or "true".
bool flagField(const QJsonObject &record, QLatin1StringView key);
// An amount as the stored records hold it: a number, a numeric text (the empty text being 0),
// anything else being not-a-number.
double toAmount(const QJsonValue &value);
double toAmount(const QString &text);

// Reads an amount as typed in a form: "90000", "0.5", "0,5", "90 000". Not-a-number when the
// text is not an amount.
double parseFormAmount(const QString &text);

// The index of the record with this `id` in a list, or -1.
qsizetype indexOfRecord(const RecordList &list, const QString &id);
// The same through an index kept beside the list, one entry per record in the list's order with
// its id's `recordKey` in `idKey`: only the records whose key matches are read.
template <typename Entries>
qsizetype indexOfRecordByKey(const Entries &entries, const RecordList &list, const QString &id) {
    if (id.isEmpty())
        return -1;
    const quint64 key = recordKey(id);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].idKey != key)
            continue;
        const auto position = static_cast<qsizetype>(i);
        if (textField(list.at(position).toObject(), QLatin1StringView("id")) == id)
            return position;
    }
    return -1;
}

// A read-only view of the business collections: what every rule reads. The application's
// gateway is one; tests and benchmarks use a RecordSet.
class Records {
public:
    virtual ~Records() = default;

    virtual const RecordList &list(CollectionId id) const = 0;
    virtual const QJsonObject &settings() const = 0;

    // The settings' currency, or "MGA" when it is empty or missing.
    QString currency() const;

    // A value computed from one list collection (an index by id, a column of texts), kept until
    // that collection changes, so that readers one after another share it instead of reading
    // every record again. One value per type T and collection.
    template <typename T, typename Build>
    std::shared_ptr<const T> derived(CollectionId id, Build build) const {
        const auto index = static_cast<std::size_t>(id);
        if (std::shared_ptr<const T> value = kept<T>(index))
            return value;
        // The list first: taking over a list read in the background changes the values kept here,
        // so no reference into them is held across it (nor across `build`, which may ask for others).
        const RecordList &records = list(id);
        if (std::shared_ptr<const T> value = kept<T>(index))
            return value;
        auto value = std::make_shared<const T>(build(records));
        m_derived[index][std::type_index(typeid(T))] = value;
        return value;
    }

    // The same for a value that can follow the operations applied to the collection since it was
    // last built: `follow(T &value, const RecordList &list, const QList<Change::Operation> &done)`
    // brings a copy of the previous value in line with the list, or returns false when it cannot
    // (the value is then built afresh). Long lists changed one record at a time are not read again.
    template <typename T, typename Build, typename Follow>
    std::shared_ptr<const T> derived(CollectionId id, Build build, Follow follow) const {
        const auto index = static_cast<std::size_t>(id);
        const std::type_index type(typeid(T));
        if (std::shared_ptr<const T> value = kept<T>(index))
            return value;
        const RecordList &records = list(id); // first, as above
        if (std::shared_ptr<const T> value = kept<T>(index))
            return value;
        std::shared_ptr<const T> value;
        if (const auto stale = m_stale[index].find(type);
            stale != m_stale[index].end() && stale->second.value) {
            // Nobody else holds the previous value: it is taken over rather than copied.
            std::shared_ptr<const T> previous =
                std::static_pointer_cast<const T>(std::move(stale->second.value));
            const QList<Change::Operation> operations = std::move(stale->second.operations);
            m_stale[index].erase(stale);
            T current = previous.use_count() == 1 ? std::move(*const_cast<T *>(previous.get())) : *previous;
            previous.reset();
            if (follow(current, records, operations))
                value = std::make_shared<const T>(std::move(current));
        }
        if (!value)
            value = std::make_shared<const T>(build(records));
        m_derived[index][type] = value;
        return value;
    }

    // The values computed from one collection, to be handed to another holder of the same list:
    // values are computed away from the interface thread on a copy, then adopted.
    using DerivedValues = std::unordered_map<std::type_index, std::shared_ptr<const void>>;
    DerivedValues derivedValues(CollectionId id) const { return m_derived[static_cast<std::size_t>(id)]; }

protected:
    // Takes values computed from a list equal to this collection's own (those already here stay).
    void adoptDerived(CollectionId id, const DerivedValues &values) const;

    // Called by the owner whenever a collection's value changes, with the operations applied when
    // it knows them (values that can follow them are then kept until next asked for).
    void forgetDerived(CollectionId id, const QList<Change::Operation> *applied = nullptr) const;

private:
    // The value of type T kept for a collection, if any.
    template <typename T> std::shared_ptr<const T> kept(std::size_t index) const {
        const auto found = m_derived[index].find(std::type_index(typeid(T)));
        return found != m_derived[index].end() ? std::static_pointer_cast<const T>(found->second) : nullptr;
    }

    struct Stale {
        std::shared_ptr<const void> value;
        QList<Change::Operation> operations; // applied since the value was built
    };
    mutable std::array<DerivedValues, collectionCount> m_derived;
    mutable std::array<std::unordered_map<std::type_index, Stale>, collectionCount> m_stale;
};

// Collections held as plain values: empty lists and settings until set.
class RecordSet final : public Records {
public:
    RecordSet();
    RecordSet(std::initializer_list<std::pair<CollectionId, RecordList>> lists);

    const RecordList &list(CollectionId id) const override { return m_lists[static_cast<std::size_t>(id)]; }
    const QJsonObject &settings() const override { return m_settings; }

    // A long history given as values is kept as texts, as the application keeps it.
    RecordSet &set(CollectionId id, RecordList list);
    RecordSet &setSettings(QJsonObject settings);
    // Applies every operation of a change, as the gateway would; false when one names a missing
    // record (that operation is skipped).
    bool apply(const Change &change);

private:
    std::array<RecordList, collectionCount> m_lists;
    QJsonObject m_settings;
};

} // namespace orvalia::domain
