#pragma once

#include "PdfWriter.h"

#include <QStringView>

namespace orvalia::documents {

// The width in points of a text drawn in one of the standard fonts the documents use (Helvetica,
// Helvetica-Bold, Helvetica-Oblique) at `size`: the sum of the advance widths of its WinAnsi
// characters, as a PDF viewer draws them (no kerning is applied).
float measuredTextWidth(Font font, QStringView text, float size);

} // namespace orvalia::documents
