#include "ListSearch.h"

#include "ledger/Ledger.h"

#include <QDateTime>

#include <algorithm>
#include <limits>
#include <string_view>

namespace orvalia::domain {

namespace {

constexpr qint64 msPerDay = 86'400'000;
// QDate's Julian day number of 1970-01-01.
constexpr qint64 epochJulian = 2440588;

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

qint64 localJulianDay(qint64 msecsSinceEpoch) {
    // The local offset asked once per UTC day (it only changes with the daylight-saving rules):
    // long lists are mostly in date order, so the same day comes many times in a row.
    thread_local qint64 cachedUtcDay = std::numeric_limits<qint64>::min();
    thread_local qint64 cachedOffset = 0;
    thread_local bool cachedSteady = false;
    const qint64 utcDay = floorDiv(msecsSinceEpoch, msPerDay);
    if (utcDay != cachedUtcDay) {
        const qint64 start = utcDay * msPerDay;
        const int first = QDateTime::fromMSecsSinceEpoch(start).offsetFromUtc();
        const int last = QDateTime::fromMSecsSinceEpoch(start + msPerDay - 1).offsetFromUtc();
        cachedUtcDay = utcDay;
        cachedOffset = first * 1000LL;
        cachedSteady = first == last;
    }
    if (!cachedSteady)
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch).date().toJulianDay();
    return floorDiv(msecsSinceEpoch + cachedOffset, msPerDay) + epochJulian;
}

qint64 shownJulianDay(const QString &dateOrMoment) {
    qint64 instant = 0;
    if (!ledgerInstant(dateOrMoment, instant))
        return 0;
    // A day alone is read as midnight UTC: it is shown as that very day.
    if (dateOrMoment.size() == 10)
        return floorDiv(instant, msPerDay) + epochJulian;
    return localJulianDay(instant);
}

void SearchKeys::reserve(qsizetype rows) {
    m_rows.reserve(static_cast<std::size_t>(rows));
    m_referenceStarts.reserve(static_cast<std::size_t>(rows));
    m_references.reserve(rows * 17);
}

qint32 SearchKeys::textSlot(const QString &text) {
    if (text.isEmpty())
        return -1;
    const auto found = m_textSlots.constFind(text);
    if (found != m_textSlots.cend())
        return *found;
    const auto slot = static_cast<qint32>(m_texts.size());
    m_texts.append(text);
    m_textSlots.insert(text, slot);
    return slot;
}

qint32 SearchKeys::linkSlot(int kind, const QString &id) {
    if (id.isEmpty())
        return -1;
    const auto k = static_cast<std::size_t>(kind);
    const auto found = m_linkSlots[k].constFind(id);
    if (found != m_linkSlots[k].cend())
        return *found;
    const auto slot = static_cast<qint32>(m_linkIds[k].size());
    m_linkIds[k].append(id);
    m_linkSlots[k].insert(id, slot);
    return slot;
}

QByteArrayView SearchKeys::reference(qsizetype position) const {
    const auto i = static_cast<std::size_t>(position);
    const qsizetype start = m_referenceStarts[i];
    const qsizetype end =
        i + 1 < m_referenceStarts.size() ? qsizetype(m_referenceStarts[i + 1]) : m_references.size();
    return QByteArrayView(m_references.constData() + start, end - start);
}

void SearchKeys::insert(qsizetype position, const Source &source) {
    Row row;
    row.idKey = source.idKey;
    row.day = source.day;
    row.lastDay = source.lastDay == 0 ? source.day : source.lastDay;
    row.text = textSlot(source.text);
    for (int kind = 0; kind < linkCount; ++kind)
        row.links[static_cast<std::size_t>(kind)] =
            linkSlot(kind, source.links[static_cast<std::size_t>(kind)]);
    const QByteArray reference = source.reference.toUtf8();
    const auto i = static_cast<std::size_t>(position);
    const quint32 start =
        i < m_referenceStarts.size() ? m_referenceStarts[i] : static_cast<quint32>(m_references.size());
    if (i == m_rows.size())
        m_references.append(reference);
    else
        m_references.insert(start, reference);
    m_rows.insert(m_rows.begin() + position, row);
    m_referenceStarts.insert(m_referenceStarts.begin() + position, start);
    if (!reference.isEmpty()) {
        for (std::size_t j = i + 1; j < m_referenceStarts.size(); ++j)
            m_referenceStarts[j] += static_cast<quint32>(reference.size());
    }
}

void SearchKeys::removeAt(qsizetype position) {
    const QByteArrayView gone = reference(position);
    const auto i = static_cast<std::size_t>(position);
    const auto length = static_cast<quint32>(gone.size());
    m_references.remove(m_referenceStarts[i], length);
    m_rows.erase(m_rows.begin() + position);
    m_referenceStarts.erase(m_referenceStarts.begin() + position);
    if (length > 0) {
        for (std::size_t j = i; j < m_referenceStarts.size(); ++j)
            m_referenceStarts[j] -= length;
    }
}

void SearchKeys::replace(qsizetype position, const Source &source) {
    removeAt(position);
    insert(position, source);
}

qsizetype SearchKeys::find(quint64 idKey, qsizetype hint) const {
    if (hint >= 0 && hint < size() && m_rows[static_cast<std::size_t>(hint)].idKey == idKey)
        return hint;
    const auto it =
        std::find_if(m_rows.begin(), m_rows.end(), [idKey](const Row &row) { return row.idKey == idKey; });
    return it == m_rows.end() ? -1 : it - m_rows.begin();
}

SearchKeys::Matcher::Matcher(const SearchKeys &keys, const QStringList &words,
                             const std::array<QStringList, linkCount> &linkTexts)
    : m_keys(keys) {
    for (const QString &word : words) {
        Word found;
        found.utf8 = word.toUtf8();
        found.inText.resize(static_cast<std::size_t>(keys.m_texts.size()));
        for (qsizetype i = 0; i < keys.m_texts.size(); ++i)
            found.inText[static_cast<std::size_t>(i)] = keys.m_texts.at(i).contains(word);
        for (int kind = 0; kind < linkCount; ++kind) {
            const QStringList &texts = linkTexts[static_cast<std::size_t>(kind)];
            std::vector<char> &in = found.inLink[static_cast<std::size_t>(kind)];
            in.resize(static_cast<std::size_t>(texts.size()));
            for (qsizetype i = 0; i < texts.size(); ++i)
                in[static_cast<std::size_t>(i)] = texts.at(i).contains(word);
        }
        m_words.append(std::move(found));
    }
}

bool SearchKeys::Matcher::matches(qsizetype position) const {
    const Row &row = m_keys.row(position);
    for (const Word &word : m_words) {
        if (row.text >= 0 && word.inText[static_cast<std::size_t>(row.text)])
            continue;
        bool linked = false;
        for (int kind = 0; kind < linkCount && !linked; ++kind) {
            const qint32 slot = row.links[static_cast<std::size_t>(kind)];
            const std::vector<char> &in = word.inLink[static_cast<std::size_t>(kind)];
            linked =
                slot >= 0 && static_cast<std::size_t>(slot) < in.size() && in[static_cast<std::size_t>(slot)];
        }
        if (linked)
            continue;
        const QByteArrayView reference = m_keys.reference(position);
        if (reference.isEmpty() ||
            std::string_view(reference.data(), static_cast<std::size_t>(reference.size()))
                    .find(std::string_view(word.utf8.constData(),
                                           static_cast<std::size_t>(word.utf8.size()))) ==
                std::string_view::npos)
            return false;
    }
    return true;
}

} // namespace orvalia::domain
