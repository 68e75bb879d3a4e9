#pragma once

#include "JsonText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace orvalia::domain {

// A 64-bit key of a record id, for indexes that keep a number per record instead of its text; two
// ids may share a key, so a match is confirmed on the record itself.
quint64 recordKey(const QString &id);

// The records of one collection, in order. A short list holds them as JSON values. A long history
// (years of orders, movements, transactions) holds each record as its compact JSON text, about a
// fifth of the memory of a JSON value, with the key of its id: a record is read into a value when
// asked for, so whole-list scans belong in values derived once from the list (see Records).
//
// Copies share their records; a copy that changes takes its own list of records (texts stay
// shared). One object is read from one thread at a time.
class RecordList {
public:
    RecordList() = default;
    // A list held as values.
    RecordList(QJsonArray values); // NOLINT(google-explicit-constructor): a list is a list
    RecordList(std::initializer_list<QJsonValue> values)
        : RecordList(QJsonArray(values)) {}
    // An empty list that keeps its records as texts, and one with these records.
    static RecordList ofTexts();
    static RecordList ofTexts(const RecordList &values);

    bool keepsTexts() const { return m_keepsTexts; }
    qsizetype size() const;
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }

    QJsonValue at(qsizetype i) const;
    QJsonValue first() const { return at(0); }
    QJsonValue last() const { return at(size() - 1); }
    // The record's compact JSON text.
    QByteArray text(qsizetype i) const;
    // The top-level fields of the record, read from its text without parsing the whole record:
    // what scans over years of records use. Valid while the list lives unchanged.
    RecordFields fieldsAt(qsizetype i) const;
    // The `recordKey` of the record's `id` (of the empty id for a record without one).
    quint64 idKey(qsizetype i) const;
    // The index of the first record with this `id`, or -1.
    qsizetype indexOfId(const QString &id) const;
    // Whether record `i` is record `j` of `other` unchanged (as values, or as identical texts).
    bool sameRecord(qsizetype i, const RecordList &other, qsizetype j) const;
    // Every record as a value.
    QJsonArray toArray() const;

    void append(const QJsonValue &record);
    void prepend(const QJsonValue &record);
    void replace(qsizetype i, const QJsonValue &record);
    void removeAt(qsizetype i);
    // Adds a record from its stored JSON text; false (nothing added) when the text is not one
    // JSON value.
    bool appendText(QByteArrayView json);
    void reserve(qsizetype count);

    bool operator==(const RecordList &other) const;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = QJsonValue;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QJsonValue;

        const_iterator() = default;
        const_iterator(const RecordList *list, qsizetype index)
            : m_list(list)
            , m_index(index) {}
        QJsonValue operator*() const { return m_list->at(m_index); }
        const_iterator &operator++() {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        const_iterator &operator--() {
            --m_index;
            return *this;
        }
        const_iterator &operator+=(qsizetype n) {
            m_index += n;
            return *this;
        }
        const_iterator operator+(qsizetype n) const { return {m_list, m_index + n}; }
        qsizetype operator-(const const_iterator &other) const { return m_index - other.m_index; }
        bool operator==(const const_iterator &other) const { return m_index == other.m_index; }

    private:
        const RecordList *m_list = nullptr;
        qsizetype m_index = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    // The compact JSON text of a record value.
    static QByteArray textOf(const QJsonValue &record);

private:
    struct Texts;
    Texts &ownTexts();
    void store(qsizetype i, QByteArrayView text, quint64 key, bool insert);

    QJsonArray m_values;
    std::shared_ptr<Texts> m_texts;
    bool m_keepsTexts = false;
};

} // namespace orvalia::domain
