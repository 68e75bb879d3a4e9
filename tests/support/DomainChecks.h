#pragma once

#include "domain/Decision.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

namespace orvalia::domain {

// Failed comparisons print what was decided, with the refusal's message.
inline char *toString(const Decision &decision) {
    switch (decision.outcome) {
    case Decision::Outcome::Ignored:
        return qstrdup("ignored");
    case Decision::Outcome::Refused:
        return qstrdup(("refused: " + decision.message).toUtf8().constData());
    case Decision::Outcome::Accepted:
        return qstrdup(QByteArray("accepted, " + QByteArray::number(decision.change.operations().size()) +
                                  " operation(s)")
                           .constData());
    }
    return qstrdup("?");
}

} // namespace orvalia::domain

// Failed comparisons of records print them as compact JSON.
template <> inline char *QTest::toString<QJsonObject>(const QJsonObject &record) {
    return qstrdup(QJsonDocument(record).toJson(QJsonDocument::Compact).constData());
}

namespace orvalia::test {

// The value a list takes once the operations of a change that touch it are applied.
inline QJsonArray applied(domain::RecordList list, const domain::Change &change,
                          domain::CollectionId collection) {
    for (const auto &[id, operation] : change.operations()) {
        if (id == collection && !applyOperation(list, operation))
            qWarning("operation on a missing record");
    }
    return list.toArray();
}

// Which collections a change touches, in order, without repeats.
inline QList<domain::CollectionId> touched(const domain::Change &change) {
    QList<domain::CollectionId> ids;
    for (const auto &entry : change.operations()) {
        if (!ids.contains(entry.first))
            ids << entry.first;
    }
    return ids;
}

inline QString outcomeName(const domain::Decision &decision) {
    switch (decision.outcome) {
    case domain::Decision::Outcome::Ignored:
        return QStringLiteral("ignored");
    case domain::Decision::Outcome::Refused:
        return QStringLiteral("refused: ") + decision.message;
    case domain::Decision::Outcome::Accepted:
        return QStringLiteral("accepted");
    }
    return {};
}

// One field of every record of a list, for comparing a whole list at once.
inline QStringList column(const domain::RecordList &list, const QString &field) {
    QStringList values;
    for (const QJsonValue &value : list)
        values << value.toObject().value(field).toVariant().toString();
    return values;
}

} // namespace orvalia::test
