#pragma once

#include <QString>

#include <optional>

namespace orvalia {

// The document line that carries the establishment's logo to the document engine, made from the
// settings' logo (a data URL): the picture reduced so that its longer side is at most 480 px,
// laid on white and encoded as a JPEG of quality 88. Nothing when there is no usable picture.
std::optional<QString> makeLogoLine(const QString &logo);

} // namespace orvalia
