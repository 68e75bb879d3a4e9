#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvalia::documents {

// The document engine: recognises the kind of document from its marker lines, lays it out on the
// page format ("a4", "a5", "thermal58", "thermal80"; anything else is A4) and returns the whole
// PDF file. Every list of lines, the empty one included, gives a valid PDF.
QByteArray buildDocumentPdf(const QStringList &lines, const QString &pageFormat);

} // namespace orvalia::documents
