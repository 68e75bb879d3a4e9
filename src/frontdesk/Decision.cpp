/*
 * Reads single values from JSON records and finds a record by its id, with a fallback result in
 * place of an error.
 */
#include "Decision.h"

#include <QJsonArray>

#include <cmath>

namespace orvalia {

QString textField(const QJsonObject &record, QLatin1StringView key) {
    const QJsonValue value = record.value(key);
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers are printed in full: 1234567 gives "1234567", where QString::number on a
        // double would give "1.23457e+06".
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 1e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number);
    }
    default:
        return {};
    }
}

int countField(const QJsonObject &record, QLatin1StringView key) {
    const QJsonValue value = record.value(key);
    double number = 0;
    if (value.isDouble())
        number = value.toDouble();
    else if (value.isString())
        number = value.toString().trimmed().toDouble();
    if (!std::isfinite(number) || number < 1)
        return 1;
    // The cap keeps the cast within int; fractions are cut, so 2.9 gives 2.
    return number > 1e6 ? 1000000 : static_cast<int>(number);
}

qsizetype indexOfRecord(const QJsonArray &list, const QString &id) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        // An id stored as a number reads as empty text here, so it matches no non-empty id.
        if (list.at(i).toObject().value(QLatin1StringView("id")).toString() == id)
            return i;
    }
    return -1;
}

} // namespace orvalia
