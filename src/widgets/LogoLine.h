#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvalia::widgets {

// The document line that carries the establishment's logo to the document engine, made from the
// settings' logo (a data URL): the picture reduced so that its longer side is at most 480 px,
// laid on white and encoded as a JPEG of quality 88. Nothing when there is no usable picture.
std::optional<QString> makeLogoLine(const QString &logo);

// The logo as a data URL ("data:image/png;base64,…"), or a French message saying why the file
// cannot be the logo.
struct LogoImport {
    QString dataUrl;
    QString refusal;
};
inline constexpr qint64 maximumLogoBytes = 1024 * 1024;
LogoImport importLogo(const QByteArray &fileContent);

} // namespace orvalia::widgets
