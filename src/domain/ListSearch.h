#pragma once

#include "Change.h"
#include "Period.h"
#include "Records.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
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
// The same for a moment given in milliseconds since the epoch (local day).
qint64 localJulianDay(qint64 msecsSinceEpoch);

// What the search of a long list looks into, one entry per row of the list, read once per value
// of the list: each row's own text (the words of its record, folded; equal texts are kept once,
// so that a text shared by thousands of rows is searched once), its reference (its id, folded,
// kept in one block), its day, and up to two linked records (a guest, a room) whose texts are
// given when filtering, as they may change while the list does not.
class SearchKeys {
public:
    static constexpr int linkCount = 2;
    struct Row {
        quint64 idKey = 0;  // recordKey of the record's id, to follow changes
        qint64 day = 0;     // Julian day number; 0 when unknown
        qint64 lastDay = 0; // for a span of days (a stay); equal to `day` otherwise
        qint32 text = -1;
        std::array<qint32, linkCount> links = {-1, -1};
    };
    // What a row is made of, before it is placed.
    struct Source {
        quint64 idKey = 0;
        qint64 day = 0;
        qint64 lastDay = 0;
        QString text;                         // folded
        QString reference;                    // folded
        std::array<QString, linkCount> links; // ids of the linked records, empty for none
    };

    void reserve(qsizetype rows);
    qsizetype size() const { return static_cast<qsizetype>(m_rows.size()); }
    const Row &row(qsizetype i) const { return m_rows[static_cast<std::size_t>(i)]; }
    // The ids of the linked records of one kind, by slot (Row::links).
    const QStringList &linkIds(int kind) const { return m_linkIds[static_cast<std::size_t>(kind)]; }

    void insert(qsizetype position, const Source &source);
    void append(const Source &source) { insert(size(), source); }
    void replace(qsizetype position, const Source &source);
    void removeAt(qsizetype position);
    // The first row with this id key at or after `hint`, else from the start; -1 when none.
    qsizetype find(quint64 idKey, qsizetype hint = 0) const;

    // Finds the words of a search among the rows. The texts of the linked records are given by
    // slot, folded (an empty list for a kind that no row uses).
    class Matcher {
    public:
        Matcher(const SearchKeys &keys, const QStringList &words,
                const std::array<QStringList, linkCount> &linkTexts = {});
        bool isEmpty() const { return m_words.isEmpty(); }
        // Whether the row holds every word, in its text, its reference or a linked record's text.
        bool matches(qsizetype row) const;

    private:
        struct Word {
            QByteArray utf8;
            std::vector<char> inText;
            std::array<std::vector<char>, linkCount> inLink;
        };
        const SearchKeys &m_keys;
        QList<Word> m_words;
    };

private:
    qint32 textSlot(const QString &text);
    qint32 linkSlot(int kind, const QString &id);
    QByteArrayView reference(qsizetype position) const;

    std::vector<Row> m_rows;
    QStringList m_texts;
    QHash<QString, qint32> m_textSlots;
    QByteArray m_references;
    std::vector<quint32> m_referenceStarts; // one per row; a row's reference ends where the next starts
    std::array<QStringList, linkCount> m_linkIds;
    std::array<QHash<QString, qint32>, linkCount> m_linkSlots;
};

// Brings the keys of a list in line with the operations applied to it since they were read, each
// inserted or replaced record being read by `read(const QJsonObject &) -> SearchKeys::Source`;
// false when an operation cannot be followed (the keys are then read again).
template <typename Read>
bool followSearchKeys(SearchKeys &keys, const RecordList &list, const QList<Change::Operation> &done,
                      Read read) {
    for (const Change::Operation &operation : done) {
        if (const auto *insert = std::get_if<Change::Insert>(&operation)) {
            keys.insert(insert->atStart ? 0 : keys.size(), read(insert->record));
        } else if (const auto *replace = std::get_if<Change::Replace>(&operation)) {
            const qsizetype position =
                keys.find(recordKey(textField(replace->record, QLatin1StringView("id"))), replace->position);
            if (position < 0)
                return false;
            keys.replace(position, read(replace->record));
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
