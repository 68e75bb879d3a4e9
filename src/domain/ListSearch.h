#pragma once

#include "Change.h"
#include "JsonText.h"
#include "Period.h"
#include "Records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <array>
#include <utility>
#include <vector>

namespace orvalia::domain {

// What the user limits a long list to: words to find (accents and case ignored, every word must
// be found) and a period. The empty filter keeps every row.
struct ListFilter {
    QString search;
    Period period;

    bool isEmpty() const { return search.trimmed().isEmpty() && period.isEvery(); }
    bool operator==(const ListFilter &) const = default;
};

// The Julian day number of the day a list shows for a date: a YYYY-MM-DD day as it is, an
// ISO-8601 moment at its local day; 0 when the text is neither.
qint64 shownJulianDay(const QString &dateOrMoment);
// The same for the JSON text of a stored value (a string literal, quotes included).
qint64 storedJulianDay(QByteArrayView storedValue);
// The same for a moment given in milliseconds since the epoch (local day).
qint64 localJulianDay(qint64 msecsSinceEpoch);

// A record that a search key is made of, with the recordKey of its id: its fields read from the
// list's stored text (a long history is kept as texts; reading each record whole would cost
// several times more), or from a value. Texts are read as textField reads them.
class StoredFields {
public:
    explicit StoredFields(const QJsonObject &record);
    // A record of a list at a position; valid while the list lives unchanged.
    StoredFields(const RecordList &list, qsizetype position);

    // A text field; a number is written without a needless ".0"; anything else is the empty text.
    QString text(QLatin1StringView key) const;
    // A text field of each object of an array field (the names of an order's lines).
    QStringList texts(QLatin1StringView arrayKey, QLatin1StringView key) const;
    quint64 idKey() const { return m_idKey; }

    // Read from the stored text: a field's value as written there (JSON, quotes included), and
    // the same for each object of an array field. Empty views when the record was read as a value.
    bool fromText() const { return m_fields.fromText(); }
    QByteArrayView storedValue(QLatin1StringView key) const { return m_fields.storedValue(key); }
    QList<QByteArrayView> storedValues(QLatin1StringView arrayKey, QLatin1StringView key) const;

private:
    RecordFields m_fields;
    quint64 m_idKey = 0;
};

// Rows of variable length kept in one block, so that years of rows cost one allocation.
template <typename T> class PackedRows {
public:
    void reserve(qsizetype rows, qsizetype items) {
        m_starts.reserve(static_cast<std::size_t>(rows));
        m_items.reserve(static_cast<std::size_t>(items));
    }
    void squeeze() {
        m_starts.shrink_to_fit();
        m_items.shrink_to_fit();
    }
    qsizetype size() const { return static_cast<qsizetype>(m_starts.size()); }
    std::pair<const T *, qsizetype> at(qsizetype row) const {
        const auto i = static_cast<std::size_t>(row);
        const std::size_t start = m_starts[i];
        const std::size_t end = i + 1 < m_starts.size() ? m_starts[i + 1] : m_items.size();
        return {m_items.data() + start, static_cast<qsizetype>(end - start)};
    }
    void insert(qsizetype row, const T *items, qsizetype count) {
        const auto i = static_cast<std::size_t>(row);
        const std::size_t start = i < m_starts.size() ? m_starts[i] : m_items.size();
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(start), items, items + count);
        m_starts.insert(m_starts.begin() + row, static_cast<quint32>(start));
        for (std::size_t j = i + 1; count > 0 && j < m_starts.size(); ++j)
            m_starts[j] += static_cast<quint32>(count);
    }
    void append(const T *items, qsizetype count) { insert(size(), items, count); }
    void removeAt(qsizetype row) {
        const auto [items, count] = at(row);
        const auto start = static_cast<std::ptrdiff_t>(items - m_items.data());
        m_items.erase(m_items.begin() + start, m_items.begin() + start + count);
        m_starts.erase(m_starts.begin() + row);
        for (std::size_t j = static_cast<std::size_t>(row); count > 0 && j < m_starts.size(); ++j)
            m_starts[j] -= static_cast<quint32>(count);
    }

private:
    std::vector<T> m_items;
    std::vector<quint32> m_starts; // one per row; a row ends where the next starts
};

// What the search of a long list looks into, one entry per row of the list, read once per value
// of the list: the texts of each row's record (folded; equal texts are kept and folded once, so
// that a description shared by thousands of rows is searched once, and each distinct set of a
// row's texts is kept once, a row naming its set), its reference (its id, folded, kept in one
// block), its day, and up to two linked records (a guest, a room) whose texts are given when
// filtering, as they may change while the list does not. Years of rows are kept in a few blocks;
// what no row uses (a span of days, a kind of link) takes no room.
class SearchKeys {
public:
    static constexpr int linkCount = 2;
    // A text of a row as written in the record's stored text (JSON, quotes included), shown
    // after a prefix ("Table " before a table's number).
    struct StoredText {
        QLatin1StringView prefix;
        QByteArrayView value;
    };
    // What a row is made of, before it is placed. Texts read from a record's stored text are
    // kept as views into it (texts repeated across thousands of rows are then never copied).
    struct Source {
        quint64 idKey = 0;
        qint64 day = 0;
        qint64 lastDay = 0;
        QStringList texts; // a word is found within one text
        QList<StoredText> storedTexts;
        QString reference;
        QByteArrayView storedReference;       // used when `reference` is empty
        std::array<QString, linkCount> links; // ids of the linked records, empty for none

        // Adds a field's text, as a view when the record was read from its text.
        void addText(const StoredFields &fields, QLatin1StringView key, QLatin1StringView prefix = {});
        void addTexts(const StoredFields &fields, QLatin1StringView arrayKey, QLatin1StringView key);
        void setReference(const StoredFields &fields, QLatin1StringView key);
    };

    void reserve(qsizetype rows);
    // Gives back the room reserved beyond what the rows hold.
    void squeeze();
    qsizetype size() const { return static_cast<qsizetype>(m_idKeys.size()); }
    // The recordKey of the row's id, to follow changes.
    quint64 idKey(qsizetype row) const { return m_idKeys[static_cast<std::size_t>(row)]; }
    // The row's Julian day number (0 when unknown), and the last one of a span of days (a stay).
    qint32 day(qsizetype row) const { return m_days[static_cast<std::size_t>(row)]; }
    qint32 lastDay(qsizetype row) const {
        return m_lastDays.empty() ? day(row) : m_lastDays[static_cast<std::size_t>(row)];
    }
    // The ids of the linked records of one kind, by slot.
    const QStringList &linkIds(int kind) const { return m_linkIds[static_cast<std::size_t>(kind)]; }

    void insert(qsizetype position, const Source &source);
    void append(const Source &source) { insert(size(), source); }
    void replace(qsizetype position, const Source &source);
    void removeAt(qsizetype position);
    // The row with this id key: at `hint` when it is there, else the first one; -1 when none.
    qsizetype find(quint64 idKey, qsizetype hint = -1) const;

    // Finds the words of a search among the rows. The texts of the linked records are given by
    // slot, folded (an empty list for a kind that no row uses).
    class Matcher {
    public:
        Matcher(const SearchKeys &keys, const QStringList &words,
                const std::array<QStringList, linkCount> &linkTexts = {});
        bool isEmpty() const { return m_words.isEmpty(); }
        // Whether the row holds every word, in one of its texts, its reference or a linked
        // record's text.
        bool matches(qsizetype row) const;
        // Whether a filter keeps the row: shown on a day of the period, and holding every word.
        bool keeps(qsizetype row, const Period &period) const {
            return period.containsJulian(m_keys.day(row)) && (isEmpty() || matches(row));
        }

    private:
        struct Word {
            QByteArray utf8;
            std::vector<char> inSet; // by set of texts
            std::array<std::vector<char>, linkCount> inLink;
        };
        const SearchKeys &m_keys;
        QList<Word> m_words;
    };

private:
    qint32 textSlot(const QString &text);
    qint32 storedTextSlot(const StoredText &text);
    qint32 linkSlot(int kind, const QString &id);
    qint32 setSlot(QVarLengthArray<qint32, 8> &texts);
    std::size_t setHash(const qint32 *texts, qsizetype count) const;
    void placeSet(qint32 set);

    // One entry per row.
    std::vector<quint64> m_idKeys;
    std::vector<qint32> m_days;
    std::vector<qint32> m_lastDays; // empty while every row's last day is its day
    std::vector<qint32> m_textSets;
    std::array<std::vector<qint32>, linkCount> m_links; // empty while no row has such a link
    PackedRows<char> m_references;

    // Each distinct set of texts once (slots of m_texts, in order), and a table to find them by
    // their content: open addressing, -1 for a free place.
    PackedRows<qint32> m_sets;
    std::vector<qint32> m_setTable;

    QStringList m_texts;                  // folded, each once
    QHash<QString, qint32> m_foldedSlots; // folded text → slot
    QHash<QString, qint32> m_storedSlots; // text as read → slot
    QHash<QByteArray, qint32> m_rawSlots; // prefix and JSON text as stored → slot
    std::array<QStringList, linkCount> m_linkIds;
    std::array<QHash<QString, qint32>, linkCount> m_linkSlots;
};

// The keys of every record of a list, each read by `read(const StoredFields &) ->
// SearchKeys::Source`.
template <typename Read> SearchKeys readSearchKeys(const RecordList &list, Read read) {
    SearchKeys keys;
    keys.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        keys.append(read(StoredFields(list, i)));
    keys.squeeze();
    return keys;
}

// Brings the keys of a list in line with the operations applied to it since they were read, each
// inserted or replaced record being read by `read(const StoredFields &) -> SearchKeys::Source`;
// false when an operation cannot be followed (the keys are then read again).
template <typename Read>
bool followSearchKeys(SearchKeys &keys, const RecordList &list, const QList<Change::Operation> &done,
                      Read read) {
    for (const Change::Operation &operation : done) {
        if (const auto *insert = std::get_if<Change::Insert>(&operation)) {
            keys.insert(insert->atStart ? 0 : keys.size(), read(StoredFields(insert->record)));
        } else if (const auto *replace = std::get_if<Change::Replace>(&operation)) {
            const qsizetype position =
                keys.find(recordKey(textField(replace->record, QLatin1StringView("id"))), replace->position);
            if (position < 0)
                return false;
            keys.replace(position, read(StoredFields(replace->record)));
        } else if (const auto *remove = std::get_if<Change::Remove>(&operation)) {
            const qsizetype position = keys.find(recordKey(remove->id));
            if (position < 0)
                return false;
            keys.removeAt(position);
        } else {
            return false;
        }
    }
    return keys.size() == list.size();
}

} // namespace orvalia::domain
