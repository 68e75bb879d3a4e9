#include "Icons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace orvalia {

namespace {

// 24 × 24 stroke drawings; "currentColor" is replaced by the wanted colour.
const char *pathsOf(FrontDeskIcon icon) {
    switch (icon) {
    case FrontDeskIcon::Plus:
        return R"(<path d="M12 5v14M5 12h14"/>)";
    case FrontDeskIcon::Pencil:
        return R"(<path d="M4 20h4L19 9l-4-4L4 16z"/><path d="M13.5 6.5l4 4"/>)";
    case FrontDeskIcon::Trash:
        return R"(<path d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6"/>)";
    case FrontDeskIcon::Tv:
        return R"(<rect x="3" y="6" width="18" height="12" rx="2"/><path d="M8 21h8M9 2l3 4 3-4"/>)";
    case FrontDeskIcon::Wifi:
        return R"(<path d="M2 9a15 15 0 0 1 20 0M5 12.5a10 10 0 0 1 14 0M8.5 16a5 5 0 0 1 7 0"/>)"
               R"(<circle cx="12" cy="19.5" r="1" fill="currentColor"/>)";
    case FrontDeskIcon::Pool:
        return R"(<path d="M2 16c2-1.5 3.5-1.5 5 0s3 1.5 5 0 3-1.5 5 0 3 1.5 5 0M2 20c2-1.5 3.5-1.5 5 0s3 1.5 5 0)"
               R"( 3-1.5 5 0 3 1.5 5 0M8 14V5a2 2 0 0 1 4 0M16 14V5a2 2 0 0 0-4 0M8 9h8"/>)";
    case FrontDeskIcon::AirConditioning:
        return R"(<path d="M12 2v20M3.3 7l17.4 10M3.3 17L20.7 7M9 4l3 2 3-2M9 20l3-2 3 2"/>)";
    case FrontDeskIcon::Bathroom:
        return R"(<path d="M4 12h16v3a5 5 0 0 1-5 5H9a5 5 0 0 1-5-5zM6 12V5a2 2 0 0 1 4 0M7 20l-1 2M17 20l1 2"/>)";
    case FrontDeskIcon::Parking:
        return R"(<rect x="3" y="3" width="18" height="18" rx="3"/><path d="M9 17V7h4a3 3 0 0 1 0 6H9"/>)";
    case FrontDeskIcon::Person:
        return R"(<circle cx="12" cy="8" r="4"/><path d="M4 21a8 8 0 0 1 16 0"/>)";
    case FrontDeskIcon::Bed:
        return R"(<path d="M3 19V6M3 14h18v5M21 14v-2a3 3 0 0 0-3-3h-7v5"/><circle cx="7" cy="11" r="2"/>)";
    case FrontDeskIcon::File:
        return R"(<path d="M14 3H6v18h12V7zM14 3v4h4M9 13h6M9 17h6"/>)";
    case FrontDeskIcon::Search:
        return R"(<circle cx="11" cy="11" r="7"/><path d="M20 20l-4-4"/>)";
    case FrontDeskIcon::Upload:
        return R"(<path d="M12 16V4M7 9l5-5 5 5M4 16v4h16v-4"/>)";
    case FrontDeskIcon::Printer:
        return R"(<path d="M7 9V3h10v6M7 17H4v-8h16v8h-3M7 14h10v7H7z"/>)";
    case FrontDeskIcon::Check:
        return R"(<circle cx="12" cy="12" r="9"/><path d="M8 12l3 3 5-6"/>)";
    case FrontDeskIcon::Warning:
        return R"(<path d="M12 3l10 18H2zM12 10v5"/><circle cx="12" cy="18" r="0.8" fill="currentColor"/>)";
    case FrontDeskIcon::Close:
        return R"(<path d="M6 6l12 12M18 6L6 18"/>)";
    }
    return "";
}

} // namespace

QPixmap frontDeskPixmap(FrontDeskIcon icon, int size, const QColor &color, qreal devicePixelRatio) {
    // Cards and table rows draw the same few icons over and over: each is drawn once.
    static QHash<QString, QPixmap> drawn;
    const QString key = QStringLiteral("%1/%2/%3/%4")
                            .arg(static_cast<int>(icon))
                            .arg(size)
                            .arg(color.rgba())
                            .arg(devicePixelRatio);
    if (const auto found = drawn.constFind(key); found != drawn.cend())
        return *found;
    const QByteArray svg =
        QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" )"
                   R"(stroke="currentColor" stroke-width="2" stroke-linecap="round" )"
                   R"(stroke-linejoin="round">)") +
        QByteArray(pathsOf(icon)) + QByteArray("</svg>");
    QByteArray coloured = svg;
    coloured.replace("currentColor", color.name().toLatin1());
    QSvgRenderer renderer(coloured);
    const int pixels = qRound(size * devicePixelRatio);
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    drawn.insert(key, pixmap);
    return pixmap;
}

QIcon frontDeskIcon(FrontDeskIcon icon, const QColor &color) {
    static QHash<QString, QIcon> made;
    const QString key = QStringLiteral("%1/%2").arg(static_cast<int>(icon)).arg(color.rgba());
    if (const auto found = made.constFind(key); found != made.cend())
        return *found;
    QIcon result;
    for (int size : {16, 24, 32})
        result.addPixmap(frontDeskPixmap(icon, size, color));
    made.insert(key, result);
    return result;
}

} // namespace orvalia
