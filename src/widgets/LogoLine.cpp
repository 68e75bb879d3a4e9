/*
 * Prepares a hotel logo in two steps. importLogo checks a chosen file and wraps its unchanged
 * bytes in a data URL, or returns a message for the user; makeLogoLine takes such a URL, shrinks
 * the picture, flattens it on white and returns it as one line of text with its size and JPEG
 * data. Failures come back as values: nullopt from makeLogoLine, a filled second member from
 * importLogo.
 */
#include "LogoLine.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvalia::widgets {

namespace {

constexpr int kLongestSide = 480;
constexpr int kJpegQuality = 88;

// The bytes of a data URL ("data:image/png;base64,…" or percent-encoded).
std::optional<QByteArray> dataUrlBytes(const QString &url) {
    // The first comma ends the header: "data:image/png;base64" is decoded strictly, one bad
    // character refusing the whole, while "data:image/svg+xml" means percent-encoding.
    const qsizetype comma = url.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const QStringView header = QStringView(url).left(comma);
    const QByteArray payload = url.mid(comma + 1).toLatin1();
    if (header.endsWith(u";base64", Qt::CaseInsensitive)) {
        const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return *decoded;
    }
    return QByteArray::fromPercentEncoding(payload);
}

int scaledSide(int side, double factor) {
    return std::max(1, int(std::floor(side * factor + 0.5)));
}

} // namespace

std::optional<QString> makeLogoLine(const QString &logo) {
    if (!logo.startsWith(u"data:image/"))
        return std::nullopt;
    const auto bytes = dataUrlBytes(logo);
    if (!bytes)
        return std::nullopt;
    const QImage picture = QImage::fromData(*bytes);
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return std::nullopt;

    // Only shrinks: 1200 × 500 gives factor 0.4 and becomes 480 × 200, while 300 × 100 keeps its
    // size.
    const double factor = std::min(1.0, double(kLongestSide) / std::max(picture.width(), picture.height()));
    const int width = scaledSide(picture.width(), factor);
    const int height = scaledSide(picture.height(), factor);

    QImage surface(width, height, QImage::Format_RGB32);
    if (surface.isNull())
        return std::nullopt;
    // JPEG has no transparency, so the see-through parts of the logo take this white.
    surface.fill(Qt::white);
    {
        // The block ends the painter before the surface is saved.
        QPainter painter(&surface);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, width, height), picture);
    }

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly) || !surface.save(&buffer, "JPEG", kJpegQuality) || jpeg.isEmpty())
        return std::nullopt;

    // The width and height written are those after scaling, for example "480x200".
    return QStringLiteral("__HOTEL_LOGO_JPEG__:%1x%2:").arg(width).arg(height) +
           QString::fromLatin1(jpeg.toBase64());
}

LogoImport importLogo(const QByteArray &fileContent) {
    // Checked before any decoding; a file of exactly the maximum size is accepted.
    if (fileContent.size() > maximumLogoBytes)
        return {{},
                QStringLiteral("Ce fichier est trop lourd pour servir de logo (1 Mo au maximum). "
                               "Choisissez une image plus légère.")};
    QBuffer buffer;
    buffer.setData(fileContent);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    // The format is detected from the bytes, and the picture is decoded in full, so a file with a
    // valid start but unreadable content is refused here.
    if (format.isEmpty() || reader.read().isNull())
        return {
            {},
            QStringLiteral("Ce fichier n’est pas une image lisible. Choisissez un fichier PNG, JPEG, GIF, "
                           "BMP, WEBP ou SVG.")};
    // Qt's format name mostly serves as the media subtype; "jpg" and "svg" need their registered
    // names.
    QByteArray mediaType = "image/" + format;
    if (format == "jpg")
        mediaType = "image/jpeg";
    else if (format == "svg")
        mediaType = "image/svg+xml";
    return {QStringLiteral("data:%1;base64,%2")
                .arg(QString::fromLatin1(mediaType), QString::fromLatin1(fileContent.toBase64())),
            {}};
}

} // namespace orvalia::widgets
