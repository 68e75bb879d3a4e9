/*
 * Formats report cells for display, by kind, and finds a table row by its first cell. Numbers
 * other than money pass through decimalText, which rounds, trims zeros and puts a decimal comma.
 */
#include "ReportTable.h"

#include "domain/Formatting.h"

#include <cmath>

namespace orvalia::domain {

namespace {

QString decimalText(double value, int decimals) {
    const double rounded = std::round(value * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    QString text = QString::number(rounded, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        // The zeros go before the bare point: "12.500" becomes "12.5", "3.000" becomes "3." then
        // "3".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A small negative such as -0.0001 rounds to "-0.000", which the trimming leaves as "-0".
    if (text == QLatin1StringView("-0"))
        text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QString ReportCell::display(const QString &currency) const {
    switch (kind) {
    case Kind::Text:
        return text;
    case Kind::Money:
        return formatMoney(number, currency);
    case Kind::Quantity:
        return decimalText(number, 3);
    case Kind::Percent:
        return decimalText(number, 1) + QStringLiteral(" %");
    case Kind::Date:
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return text;
}

qsizetype ReportTable::rowNamed(const QString &text) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // Empty rows are passed over, since first() needs a cell to read.
        if (!m_rows.at(i).isEmpty() && m_rows.at(i).first().text == text)
            return i;
    }
    return -1;
}

} // namespace orvalia::domain
