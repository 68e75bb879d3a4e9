/*
 * Turns a computed Report, or rows read from a TableSource, into CSV bytes or into marked text
 * lines for a printed document. Both report outputs take their tables from exportedTables, so the
 * key figures come first and the chart's figures last in each. On the CSV path appendCell picks a
 * number, date or text writer from the cell's kind, while the printed lines use
 * ReportCell::display and clean the result of the column separator. LedgerTable feeds the CSV path
 * from a shared ledger: it builds one row of cells at a time and remembers the last local day it
 * converted, so that neighbouring rows can share it.
 */
#include "ReportExport.h"

#include "domain/Formatting.h"
#include "domain/Records.h"
#include "domain/ledger/Ledger.h"

#include <QDateTime>

#include <charconv>
#include <cmath>

namespace orvalia::domain {

namespace {

using Kind = ReportCell::Kind;

// A number with a decimal comma: `decimals` places, trailing zeros trimmed unless `fixed`.
void appendNumber(QByteArray &out, double value, int decimals, bool fixed) {
    // NaN and infinity would be written as words by to_chars, which a spreadsheet cannot add up;
    // they become 0.
    if (!std::isfinite(value))
        value = 0;
    // std::round takes halves away from zero: 0.125 at two decimals becomes 12.5, then 13, then
    // 0.13.
    const double scale = std::pow(10.0, decimals);
    value = std::round(value * scale) / scale;
    // A small negative such as -0.001 at two decimals rounds to negative zero, which compares
    // equal to 0 and is replaced by the plain one.
    if (value == 0)
        value = 0; // no "-0"
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    char *end = result.ptr;
    char *point = std::find(buffer, end, '.');
    // Zeros are cut from the right, then a point left bare: "12.500" becomes "12.5", and "3.000"
    // becomes "3." then "3".
    if (!fixed && point != end) {
        while (end > point && (end[-1] == '0'))
            --end;
        if (end == point + 1)
            --end;
    }
    // Once the whole fraction is trimmed, `end` has moved back onto the point, so there is nothing
    // left to turn into a comma.
    if (point != end)
        *point = ',';
    out.append(buffer, end - buffer);
}

// Whether a spreadsheet would read a text cell as a formula: one that starts with "=", "+", "-",
// "@", a tab or a carriage return (a guest named "=HYPERLINK(…)").
bool readAsFormula(const QString &text) {
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

// A text cell, quoted when it must be; one a spreadsheet would run as a formula is kept as text by
// a leading apostrophe (numbers are written by appendNumber, never through here).
void appendText(QByteArray &out, const QString &given) {
    // The apostrophe goes in before the search for characters to quote, so a text can get both:
    // "=a;b" is written as '=a;b between quotes.
    const QString text = readAsFormula(given) ? QLatin1Char('\'') + given : given;
    bool quote = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u';' || u == u'"' || u == u'\n' || u == u'\r') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out.append(text.toUtf8());
        return;
    }
    out.append('"');
    // A quote inside a quoted cell is doubled, otherwise it would end the cell early: Suite "Mer"
    // is written "Suite ""Mer""".
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    out.append(escaped.toUtf8());
    out.append('"');
}

// Goes by the kind of the cell, not of its column, because the key figures mix kinds in one
// column. Money keeps its two places (1250.5 gives 1250,50); quantities and percentages drop
// useless zeros (12.5 gives 12,5).
void appendCell(QByteArray &out, const ReportCell &cell) {
    switch (cell.kind) {
    case Kind::Text:
        appendText(out, cell.text);
        break;
    case Kind::Money:
        appendNumber(out, cell.number, 2, true);
        break;
    case Kind::Quantity:
    case Kind::Percent:
        appendNumber(out, cell.number, 3, false);
        break;
    case Kind::Date:
        // An invalid date leaves the cell empty; the caller still writes the separators, so the
        // columns after it stay in place.
        if (cell.date.isValid()) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", cell.date.day(), cell.date.month(),
                          cell.date.year());
            // Two digits, two digits and four digits with their slashes make the ten characters
            // copied here, without the closing null.
            out.append(buffer, 10);
        }
        break;
    }
}

// Writes header and title lines. They pass through appendText too, so a label holding ";" is
// quoted like any text cell.
void appendLine(QByteArray &out, const QStringList &texts) {
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out.append(';');
        appendText(out, texts.at(i));
    }
    out.append("\r\n");
}

// csvOfTable and csvOfReport start from a copy of this mark, and appendCsvRows leaves it out, so
// it stands once at the head even when several tables follow.
const QByteArray byteOrderMark("\xEF\xBB\xBF");

// Lower-case words without accents or spaces, since they become part of a file name. A value
// outside the enum gives an empty word.
QString slugOf(ReportKind kind) {
    switch (kind) {
    case ReportKind::RevenueExpenses:
        return QStringLiteral("recettes-depenses");
    case ReportKind::Lodging:
        return QStringLiteral("hebergement");
    case ReportKind::Restaurant:
        return QStringLiteral("restauration");
    case ReportKind::Stock:
        return QStringLiteral("stock");
    case ReportKind::Personnel:
        return QStringLiteral("personnel");
    }
    return {};
}

// Must keep the wording ReportPeriod::label() uses for weeks and chosen days: periodText compares
// the two texts to avoid printing the range twice.
QString dayRange(const ReportPeriod &period) {
    const QString format = QStringLiteral("dd/MM/yyyy");
    return QStringLiteral("du ") + period.first.toString(format) + QStringLiteral(" au ") +
           period.last.toString(format);
}

// A month gives "décembre 2026 (du 01/12/2026 au 31/12/2026)"; a week or chosen days, whose label
// is already the range, give it once.
QString periodText(const ReportPeriod &period) {
    const QString label = period.label();
    const QString range = dayRange(period);
    return label == range ? label : label + QStringLiteral(" (") + range + QLatin1Char(')');
}

// The report's own period in words, said to be running when it is counted up to today.
QString countedPeriodText(const Report &report) {
    const QString text = periodText(report.period);
    // `until` is invalid when the period was counted whole, as reportSpan leaves it if today is
    // outside the period or is its last day.
    if (!report.until.isValid())
        return text;
    return text + QStringLiteral(", période en cours (au ") +
           report.until.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(')');
}

// A cell as one printed line's piece: no '|', no line break.
QString printable(const QString &text) {
    // reportDocumentLines joins cells with " | ", so a bar inside a text would read as one more
    // column: "A|B" becomes "A/B".
    QString result = oneLine(text);
    result.replace(QLatin1Char('|'), QLatin1Char('/'));
    return result;
}

} // namespace

void appendCsvRows(QByteArray &out, const TableSource &table) {
    const QList<ReportColumn> columns = table.columns();
    QStringList header;
    for (const ReportColumn &column : columns)
        header << column.label;
    appendLine(out, header);
    // Declared outside the loop so that the list's memory can serve again; row() replaces its
    // content at each pass.
    QList<ReportCell> cells;
    const qsizetype count = table.rowCount();
    for (qsizetype i = 0; i < count; ++i) {
        table.row(i, cells);
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (c > 0)
                out.append(';');
            appendCell(out, cells.at(c));
        }
        out.append("\r\n");
    }
}

QByteArray csvOfTable(const TableSource &table) {
    QByteArray out = byteOrderMark;
    // Only a guess at the capacity, to spare repeated growth: 1000 rows reserve 96064 bytes, and a
    // longer output still grows as needed.
    out.reserve(64 + table.rowCount() * 96);
    appendCsvRows(out, table);
    return out;
}

ReportTable figuresTable(const Report &report) {
    // The value columns are declared as Text because their rows hold amounts, quantities and
    // percentages alike. reportDocumentLines recognises this table by its title to right-align
    // them, so the two titles must change together.
    ReportTable table(QStringLiteral("Chiffres clés"), {{QStringLiteral("Indicateur"), Kind::Text},
                                                        {report.periodLabel(), Kind::Text},
                                                        {report.previousPeriod.label(), Kind::Text},
                                                        {QStringLiteral("Évolution"), Kind::Percent}});
    // Each figure keeps its own kind: the two value columns take it row by row.
    for (const ReportFigure &figure : report.figures) {
        // The change is rounded to one decimal (12.34 gives 123.4, 123, then 12.3); where a figure
        // has no change to show, a dash takes its place as text.
        table.addRow({ReportCell::ofText(figure.label), figure.current, figure.previous,
                      figure.hasChange() ? ReportCell::percent(std::round(figure.change() * 10) / 10)
                                         : ReportCell::ofText(QStringLiteral("—"))});
    }
    return table;
}

// Sets the table order for both the CSV and the printed report. A chart without labels would give
// a table without rows, so it is left out.
QList<ReportTable> exportedTables(const Report &report) {
    QList<ReportTable> tables{figuresTable(report)};
    tables += report.tables;
    if (!report.chart.labels.isEmpty())
        tables.append(report.chart.asTable());
    return tables;
}

QString reportHeading(const Report &report) {
    return report.title() + QStringLiteral(" — ") + countedPeriodText(report);
}

QByteArray csvOfReport(const Report &report) {
    QByteArray out = byteOrderMark;
    appendLine(out, {reportHeading(report)});
    appendLine(out, {QStringLiteral("Comparée à : ") + periodText(report.previousPeriod)});
    for (const ReportTable &table : exportedTables(report)) {
        // The empty row comes before each table, the first one included, which also parts the key
        // figures from the two heading lines.
        out.append("\r\n");
        appendLine(out, {table.title()});
        appendCsvRows(out, table);
    }
    return out;
}

// Uses the period as chosen, even when it was counted only up to today. Year-first dates sort by
// name and hold no slash; `extension` comes without its dot.
QString reportFileName(const Report &report, const QString &extension) {
    const QString format = QStringLiteral("yyyy-MM-dd");
    return QStringLiteral("rapport-") + slugOf(report.kind) + QLatin1Char('-') +
           report.period.first.toString(format) + QStringLiteral("-au-") +
           report.period.last.toString(format) + QLatin1Char('.') + extension;
}

QStringList reportDocumentLines(const Report &report, const QJsonObject &settings, const QString &currency,
                                const QDateTime &now) {
    const auto setting = [&settings](const char *key) {
        return printable(textField(settings, QLatin1StringView(key)));
    };
    // Used for the two registration numbers, whose absence is spelled out on the page; a missing
    // address, phone or email is simply left blank.
    const auto orUnset = [&setting](const char *key) {
        const QString value = setting(key);
        return value.isEmpty() ? QStringLiteral("NON RENSEIGNÉ") : value;
    };
    const QString name = setting("name");
    // The head is nine lines whatever the settings hold: an empty address still takes its line,
    // which keeps those after it at their positions.
    QStringList lines;
    // The document engine reads the establishment block and the report's head by their position.
    lines << (name.isEmpty() ? QStringLiteral("HÔTEL") : name.toUpper()) << setting("address")
          << QStringLiteral("Tél : %1   Email : %2").arg(setting("phone"), setting("email"))
          << QStringLiteral("NIF : %1   STAT : %2").arg(orUnset("nif"), orUnset("stat"))
          << QStringLiteral("RAPPORT") << report.title()
          << QStringLiteral("Période : ") + countedPeriodText(report)
          << QStringLiteral("Comparée à : ") + periodText(report.previousPeriod)
          << QStringLiteral("Édité le : ") + now.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    for (const ReportTable &table : exportedTables(report)) {
        lines << QStringLiteral("§TABLE ") + printable(table.title());
        QStringList labels;
        QStringList aligns;
        const QList<ReportColumn> columns = table.columns();
        for (qsizetype c = 0; c < columns.size(); ++c) {
            labels << printable(columns.at(c).label);
            // The key figures' values are right-aligned whatever their kind.
            const bool right = columns.at(c).kind != Kind::Text ||
                               (c > 0 && table.title() == QStringLiteral("Chiffres clés"));
            // The column's kind decides the side, except for the key figures, whose value columns
            // are typed as Text and are found by title and position.
            aligns << (right ? QStringLiteral("R") : QStringLiteral("L"));
        }
        lines << QStringLiteral("§COLS ") + labels.join(QStringLiteral(" | "))
              << QStringLiteral("§ALIGN ") + aligns.join(QStringLiteral(" | "));
        for (qsizetype r = 0; r < table.rowCount(); ++r) {
            QStringList cells;
            for (const ReportCell &cell : table.rows().at(r))
                cells << printable(cell.display(currency));
            lines << (table.isTotal(r) ? QStringLiteral("§TOTAL ") : QStringLiteral("§ROW ")) +
                         cells.join(QStringLiteral(" | "));
        }
        // Applies to a table with no row at all, such as the stock alerts when no product is low;
        // a table holding just its total row does not get this line.
        if (table.rowCount() == 0)
            lines << QStringLiteral("§EMPTY Aucune donnée sur la période.");
    }
    return lines;
}

// --- The ledger as a table ---

LedgerTable::LedgerTable(std::shared_ptr<const Ledger> ledger)
    : m_ledger(std::move(ledger))
    , m_positions(LedgerPositions::every(m_ledger->size())) {}

// row() uses these positions as they are to read the ledger, so they must have been made from this
// same ledger.
LedgerTable::LedgerTable(std::shared_ptr<const Ledger> ledger, LedgerPositions positions)
    : m_ledger(std::move(ledger))
    , m_positions(std::move(positions)) {}

// The order must match the cells that row() fills by number, from 0 for the date to 4 for the
// amount.
QList<ReportColumn> LedgerTable::columns() const {
    return {{QStringLiteral("Date"), Kind::Date},
            {QStringLiteral("Type"), Kind::Text},
            {QStringLiteral("Catégorie"), Kind::Text},
            {QStringLiteral("Description"), Kind::Text},
            {QStringLiteral("Montant"), Kind::Money}};
}

qsizetype LedgerTable::rowCount() const {
    return m_positions.size();
}

// `index` counts in the positions, and the position found there leads to the ledger. Although
// const, this method updates the remembered day, so one LedgerTable must not be read by two
// threads at once.
void LedgerTable::row(qsizetype index, QList<ReportCell> &cells) const {
    const qsizetype at = m_positions.at(index);
    const LedgerRow row = m_ledger->row(at);
    const Ledger::Entry &entry = m_ledger->entry(at);
    // The list still holds the previous row; the five cells are all overwritten below, so nothing
    // of it remains.
    cells.resize(5);
    // A YYYY-MM-DD date is that very day; a moment is on its local day, the day of the previous
    // row reused while the moments stay within it (the rows come in date order).
    QDate day = row.date.size() == 10 ? QDate::fromString(row.date, Qt::ISODate) : QDate();
    // The lowest qint64 marks an entry without a moment; its day stays invalid and the exported
    // date cell is empty.
    if (!day.isValid() && entry.instant != std::numeric_limits<qint64>::min()) {
        // Both bounds start at 0, an empty range, so the first moment read is converted whatever
        // its value.
        if (entry.instant < m_dayStart || entry.instant >= m_dayEnd) {
            m_day = QDateTime::fromMSecsSinceEpoch(entry.instant).toLocalTime().date();
            m_dayStart = QDateTime(m_day, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
            // The end is the next day's own midnight rather than 24 hours later, because a day on
            // which the clocks change lasts 23 or 25 hours.
            m_dayEnd = QDateTime(m_day.addDays(1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
        }
        day = m_day;
    }
    cells[0] = ReportCell::ofDate(day);
    // An entry that is neither revenue nor expense shows its stored type as it is.
    cells[1] = ReportCell::ofText(entry.kind == Ledger::Kind::Revenue   ? QStringLiteral("Recette")
                                  : entry.kind == Ledger::Kind::Expense ? QStringLiteral("Dépense")
                                                                        : row.type);
    cells[2] = ReportCell::ofText(transactionCategoryLabel(row.category));
    cells[3] = ReportCell::ofText(oneLine(row.description));
    cells[4] = ReportCell::money(row.amount);
}

} // namespace orvalia::domain
