#pragma once

#include "store/Collections.h"
#include "domain/Decision.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

namespace orvalia::test {

// The value a list takes once the operations of a change that touch it are applied.
inline QJsonArray applied(QJsonArray list, const Change &change, CollectionId collection) {
    for (const auto &[id, operation] : change.operations()) {
        if (id == collection && !applyOperation(list, operation))
            qWarning("operation on a missing record");
    }
    return list;
}

// Which collections a change touches, in order, without repeats.
inline QList<CollectionId> touched(const Change &change) {
    QList<CollectionId> ids;
    for (const auto &entry : change.operations()) {
        if (!ids.contains(entry.first))
            ids << entry.first;
    }
    return ids;
}

inline QString outcomeName(const Decision &decision) {
    switch (decision.outcome) {
    case Decision::Outcome::Ignored:
        return QStringLiteral("ignored");
    case Decision::Outcome::Refused:
        return QStringLiteral("refused: ") + decision.message;
    case Decision::Outcome::Accepted:
        return QStringLiteral("accepted");
    }
    return {};
}

// One field of every record of a list, for comparing a whole list at once.
inline QStringList column(const QJsonArray &list, const QString &field) {
    QStringList values;
    for (const QJsonValue &value : list)
        values << value.toObject().value(field).toVariant().toString();
    return values;
}

} // namespace orvalia::test
