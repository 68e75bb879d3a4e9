/*
 * Reads loosely typed JSON fields as text, counts, flags and amounts, and maintains the set of
 * collections together with the values derived from them. RecordSet::apply runs a change against
 * the lists and passes the operations that succeeded to forgetDerived, which sets derived values
 * aside as stale with a journal of those operations. RecordSet::set replaces a whole list, so it
 * has no journal to give and the derived values are dropped.
 */
#include "Records.h"

#include "Formatting.h"

#include <QHash>
#include <QJsonArray>

#include <cmath>
#include <limits>

namespace orvalia::domain {

QString fieldText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers are printed in full: 1234567 stays 1234567, where QString::number on the
        // double gives 1.23457e+06. Below 1e15 the conversion to qint64 is exact.
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 1e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number);
    }
    default:
        return {};
    }
}

QString textField(const QJsonObject &record, QLatin1StringView key) {
    return fieldText(record.value(key));
}

QString textField(const RecordFields &record, QLatin1StringView key) {
    return fieldText(record.value(key));
}

int countField(const QJsonObject &record, QLatin1StringView key) {
    const QJsonValue value = record.value(key);
    double number = 0;
    if (value.isDouble())
        number = value.toDouble();
    else if (value.isString())
        number = value.toString().trimmed().toDouble();
    // Missing, unreadable, zero and negative counts all become 1. Fractions are cut, so 2.7 gives
    // 2, and the cap comes before the cast because converting a double beyond the range of int is
    // undefined.
    if (!std::isfinite(number) || number < 1)
        return 1;
    return number > 1e6 ? 1000000 : static_cast<int>(number);
}

bool flagField(const QJsonObject &record, QLatin1StringView key) {
    const QJsonValue value = record.value(key);
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    // The match is exact: True and 1 given as text read as false.
    if (value.isString())
        return value.toString() == QLatin1StringView("true");
    return false;
}

double toAmount(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = trimmed.toDouble(&ok); // C locale: "." before decimals
    // NaN keeps unreadable text apart from an empty one, which counts as 0.
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

double toAmount(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String:
        return toAmount(value.toString());
    case QJsonValue::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QJsonValue::Null:
        return 0.0;
    // A missing field is undefined and ends here with arrays and objects, so it gives NaN while an
    // explicit null gives 0.
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

double parseFormAmount(const QString &text) {
    QString cleaned = text.trimmed();
    // Plain, no-break and narrow no-break spaces may group thousands: 1 234,50 becomes 1234.50.
    // With both separators, 1,234.50 turns into 1.234.50 and is refused.
    cleaned.remove(QLatin1Char(' '));
    cleaned.remove(QChar(0x00a0));
    cleaned.remove(QChar(0x202f));
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    // Empty input gives NaN here, unlike in toAmount, and so does infinity.
    return ok && std::isfinite(value) ? value : std::nan("");
}

qsizetype indexOfRecord(const RecordList &list, const QString &id) {
    return list.indexOfId(id);
}

QString Records::currency() const {
    const QString code = settings().value(QLatin1StringView("currency")).toString();
    return code.isEmpty() ? defaultCurrencyCode() : code;
}

RecordSet::RecordSet() {
    for (CollectionId id : allCollections) {
        // The mode is set while the list is empty, so records appended later are kept as texts.
        if (isLongHistory(id))
            m_lists[static_cast<std::size_t>(id)] = RecordList::ofTexts();
    }
}

RecordSet::RecordSet(std::initializer_list<std::pair<CollectionId, RecordList>> lists)
    : RecordSet() {
    for (const auto &[id, list] : lists)
        set(id, list);
}

void Records::forgetDerived(CollectionId id, const QList<Change::Operation> *applied) const {
    const auto index = static_cast<std::size_t>(id);
    auto &stale = m_stale[index];
    if (!applied) {
        stale.clear();
        m_derived[index].clear();
        return;
    }
    // A value not asked for since many changes is dropped rather than followed.
    constexpr qsizetype longestJournal = 256;
    // Older stale values are extended before the current ones join them below; in the other order
    // the current ones would get the same operations twice. A journal of 250 that receives 10 more
    // reaches 260 and is dropped with its value.
    for (auto it = stale.begin(); it != stale.end();) {
        it->second.operations.append(*applied);
        if (it->second.operations.size() > longestJournal)
            it = stale.erase(it);
        else
            ++it;
    }
    for (auto &[type, value] : m_derived[index])
        stale[type] = Stale{std::move(value), *applied};
    m_derived[index].clear();
}

void Records::adoptDerived(CollectionId id, const DerivedValues &values) const {
    auto &slots = m_derived[static_cast<std::size_t>(id)];
    // try_emplace leaves a value already present in place. The caller must pass values derived
    // from the same records, as nothing here checks it.
    for (const auto &[type, value] : values)
        slots.try_emplace(type, value);
}

RecordSet &RecordSet::set(CollectionId id, RecordList list) {
    m_lists[static_cast<std::size_t>(id)] =
        isLongHistory(id) && !list.keepsTexts() ? RecordList::ofTexts(list.toArray()) : std::move(list);
    forgetDerived(id);
    return *this;
}

RecordSet &RecordSet::setSettings(QJsonObject settings) {
    m_settings = std::move(settings);
    return *this;
}

// A failed operation does not stop the later ones and nothing is rolled back, so false means the
// change may be partly applied.
bool RecordSet::apply(const Change &change) {
    bool complete = true;
    // The values derived from a collection are told once of everything done to it.
    std::array<QList<Change::Operation>, collectionCount> applied;
    for (const auto &[id, operation] : change.operations()) {
        if (id == CollectionId::Settings) {
            // Settings can only be replaced whole: std::get throws for another kind of operation,
            // and a value that is not an object leaves them empty.
            m_settings = std::get<Change::ReplaceAll>(operation).value.toObject();
            continue;
        }
        const auto index = static_cast<std::size_t>(id);
        if (applyOperation(m_lists[index], operation))
            applied[index].append(operation);
        else
            complete = false;
    }
    for (CollectionId id : allCollections) {
        if (!applied[static_cast<std::size_t>(id)].isEmpty())
            forgetDerived(id, &applied[static_cast<std::size_t>(id)]);
    }
    return complete;
}

} // namespace orvalia::domain
