#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

namespace orvalia::documents {

// The document engine: recognises the kind of document from its marker lines, lays it out on the
// page format ("a4", "a5", "thermal58", "thermal80"; anything else is A4) and returns the whole
// PDF file. Every list of lines, the empty one included, gives a valid PDF.
QByteArray buildDocumentPdf(const QStringList &lines, const QString &pageFormat);

// The lines of a document handed one by one: calling the source calls `line` for each of them, in
// order. A source may be called more than once and hands the same lines each time.
using LineSink = std::function<void(const QString &line)>;
using LineSource = std::function<void(const LineSink &line)>;

// A source over a list of lines.
LineSource linesOf(QStringList lines);

// Writes into `device` (open for writing) the same PDF that `buildDocumentPdf` makes of all the
// lines. A long document (anything without a layout of its own, such as a financial statement)
// is written page by page as its lines come: the source is read twice, first to count the pages,
// and neither the lines nor the pages are ever held all at once. False when the device refused
// a write.
bool writeDocumentPdf(const LineSource &lines, const QString &pageFormat, QIODevice &device);

} // namespace orvalia::documents
