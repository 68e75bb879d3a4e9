/*
 * Writes tables into an XLSX workbook through libxlsxwriter, one sheet each. writeXlsx is the
 * core: it opens the workbook, makes the shared formats, then pulls each table row by row and
 * passes its cells to writeCell, which picks the format from the cell's kind. The workbook runs in
 * constant memory mode, so within a sheet the rows must be written from top to bottom.
 * writeReportXlsx only gathers a report's tables and heading for it.
 */
#include "XlsxExport.h"

#include "domain/reports/ReportExport.h"
#include "domain/reports/ReportTable.h"
#include "domain/reports/Reports.h"

#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

using namespace orvalia::domain;

namespace orvalia::exports {

namespace {

using Kind = ReportCell::Kind;

// The formats of a workbook, plain and bold (for totals and headers).
struct Formats {
    // In each pair, index 0 is plain and index 1 bold. The workbook owns the formats, so these
    // pointers are good only until workbook_close.
    lxw_format *text[2]{};
    lxw_format *money[2]{};
    lxw_format *whole[2]{};
    lxw_format *decimal[2]{};
    lxw_format *percent[2]{};
    lxw_format *date[2]{};
    lxw_format *title = nullptr;
    lxw_format *subtitle = nullptr;

    explicit Formats(lxw_workbook *book) {
        for (int bold = 0; bold < 2; ++bold) {
            const auto make = [&](const char *numberFormat) {
                lxw_format *format = workbook_add_format(book);
                // Text passes null and keeps the library's default number format.
                if (numberFormat)
                    format_set_num_format(format, numberFormat);
                if (bold)
                    format_set_bold(format);
                return format;
            };
            text[bold] = make(nullptr);
            money[bold] = make("#,##0.00");
            whole[bold] = make("#,##0");
            // Shows two decimals and a third only when needed: 1.5 as 1.50, 1.125 with all three.
            decimal[bold] = make("#,##0.00#");
            percent[bold] = make("0.0%");
            date[bold] = make("dd/mm/yyyy");
        }
        title = workbook_add_format(book);
        format_set_bold(title);
        format_set_font_size(title, 14);
        subtitle = workbook_add_format(book);
        format_set_bold(subtitle);
        format_set_font_size(subtitle, 12);
    }
};

// A worksheet number cannot be NaN or infinite, so such a value is written as 0.
double finite(double value) {
    return std::isfinite(value) ? value : 0.0;
}

void writeCell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column, const ReportCell &cell,
               const Formats &formats, int bold) {
    switch (cell.kind) {
    case Kind::Text:
        // An empty text, like an invalid date below, leaves the cell unwritten.
        if (!cell.text.isEmpty())
            worksheet_write_string(sheet, row, column, cell.text.toUtf8().constData(), formats.text[bold]);
        break;
    case Kind::Money:
        worksheet_write_number(sheet, row, column, finite(cell.number), formats.money[bold]);
        break;
    case Kind::Quantity: {
        const double value = finite(cell.number);
        // The format follows the value: 12 is shown without decimals, 12.5 as 12.50.
        worksheet_write_number(sheet, row, column, value,
                               value == std::floor(value) ? formats.whole[bold] : formats.decimal[bold]);
        break;
    }
    case Kind::Percent:
        // Cells hold percentages as 12.5, while the percent format multiplies by 100 for display,
        // so 0.125 is stored.
        worksheet_write_number(sheet, row, column, finite(cell.number) / 100.0, formats.percent[bold]);
        break;
    case Kind::Date:
        if (cell.date.isValid()) {
            lxw_datetime moment{cell.date.year(), cell.date.month(), cell.date.day(), 0, 0, 0};
            worksheet_write_datetime(sheet, row, column, &moment, formats.date[bold]);
        }
        break;
    }
}

// Widths are in characters: the label plus 2, with a minimum for each kind so that values fit
// under short labels. Text is also capped at 48; a label of 5 characters gives 7, raised to 24.
double columnWidth(const ReportColumn &column) {
    const double label = static_cast<double>(column.label.size()) + 2;
    switch (column.kind) {
    case Kind::Text:
        return std::clamp(label, 24.0, 48.0);
    case Kind::Money:
        return std::max(label, 16.0);
    case Kind::Date:
        return std::max(label, 12.0);
    case Kind::Quantity:
    case Kind::Percent:
        break;
    }
    return std::max(label, 10.0);
}

} // namespace

QString sheetName(const QString &title, const QStringList &taken) {
    QString base;
    for (const QChar c : title) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            base += QLatin1Char('-');
        else
            base += c;
    }
    base = base.trimmed();
    if (base.startsWith(QLatin1Char('\'')))
        base.remove(0, 1);
    // A title that was blank or held nothing but an apostrophe still needs a name, since a sheet
    // cannot have an empty one.
    if (base.isEmpty())
        base = QStringLiteral("Feuille");
    QString name = base.left(31).trimmed();
    // Excel treats names that differ only in case as the same. The suffix counts within the 31
    // characters: for a long title " (2)" takes 4, so 27 of the base are kept. Each try cuts the
    // base again, so suffixes never pile up.
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        name = base.left(31 - suffix.size()).trimmed() + suffix;
    }
    return name;
}

bool writeXlsx(const QString &path, const QString &title, const QList<const TableSource *> &tables,
               QString *error) {
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one is started, and cells can no longer be added
    // to it. Keep every write below in row order.
    options.constant_memory = LXW_TRUE;
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook *book = workbook_new_opt(fileName.constData(), &options);
    if (!book) {
        if (error)
            *error = QStringLiteral("Le classeur n’a pas pu être créé.");
        return false;
    }
    const Formats formats(book);
    QStringList names;
    // One list is reused for all rows to avoid an allocation each time. Its size decides how many
    // cells are written, so row() has to leave exactly the current row's cells in it.
    QList<ReportCell> cells;
    for (const TableSource *table : tables) {
        const QString name = sheetName(table->title(), names);
        names << name;
        lxw_worksheet *sheet = workbook_add_worksheet(book, name.toUtf8().constData());
        const QList<ReportColumn> columns = table->columns();
        for (qsizetype c = 0; c < columns.size(); ++c)
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 columnWidth(columns.at(c)), nullptr);
        // The layout counts rows from 0: title in 0, table title in 1, row 2 empty, header in 3.
        // That is why table row r lands in r + 4.
        worksheet_write_string(sheet, 0, 0, title.toUtf8().constData(), formats.title);
        worksheet_write_string(sheet, 1, 0, table->title().toUtf8().constData(), formats.subtitle);
        for (qsizetype c = 0; c < columns.size(); ++c)
            worksheet_write_string(sheet, 3, static_cast<lxw_col_t>(c),
                                   columns.at(c).label.toUtf8().constData(), formats.text[1]);
        const qsizetype count = table->rowCount();
        for (qsizetype r = 0; r < count; ++r) {
            table->row(r, cells);
            const int bold = table->isTotal(r) ? 1 : 0;
            const auto row = static_cast<lxw_row_t>(r + 4);
            for (qsizetype c = 0; c < cells.size(); ++c)
                writeCell(sheet, row, static_cast<lxw_col_t>(c), cells.at(c), formats, bold);
        }
    }
    // The file is assembled at this call, so an unwritable path or a full disk shows up here. It
    // also frees the workbook, its sheets and its formats, whatever the result, so none may be
    // used afterwards.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    return true;
}

bool writeReportXlsx(const QString &path, const Report &report, QString *error) {
    // The sources below are pointers into this list, so it must stay alive and unchanged until
    // writeXlsx returns.
    const QList<ReportTable> tables = exportedTables(report);
    QList<const TableSource *> sources;
    for (const ReportTable &table : tables)
        sources << &table;
    return writeXlsx(path, reportHeading(report), sources, error);
}

} // namespace orvalia::exports
