/*
 * Turns the SVG line drawings in the resources into coloured pixmaps and icons. appIcon asks
 * iconPixmap for a few sizes, and iconPixmap colours the text that drawingOf has read. These three
 * keep their results in static hashes, so a drawing is painted once per size, colour and pixel
 * ratio. The hashes have no lock and pixmaps belong to the GUI thread, so call these functions
 * from there only. drawnIcon stands apart: it renders a full-colour file afresh at each call.
 */
#include "Icons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <array>

namespace orvalia::widgets {

namespace {

// The one link between enum values and file names, searched in both directions by iconName and
// iconNamed. A new Icon needs a row here and a higher array count; without a row its name is null.
constexpr std::array<std::pair<Icon, const char *>, 30> iconFiles{{
    {Icon::Dashboard, "dashboard"},
    {Icon::Settings, "settings"},
    {Icon::Guests, "guests"},
    {Icon::Hotel, "hotel"},
    {Icon::Inventory, "inventory"},
    {Icon::Restaurant, "restaurant"},
    {Icon::Billing, "billing"},
    {Icon::Personnel, "personnel"},
    {Icon::Accounting, "accounting"},
    {Icon::Menu, "menu"},
    {Icon::Logout, "logout"},
    {Icon::Plus, "plus"},
    {Icon::Pencil, "pencil"},
    {Icon::Trash, "trash"},
    {Icon::Tv, "tv"},
    {Icon::Wifi, "wifi"},
    {Icon::Pool, "pool"},
    {Icon::AirConditioning, "air-conditioning"},
    {Icon::Bathroom, "bathroom"},
    {Icon::Parking, "parking"},
    {Icon::Person, "person"},
    {Icon::Bed, "bed"},
    {Icon::File, "file"},
    {Icon::Search, "search"},
    {Icon::Upload, "upload"},
    {Icon::Printer, "printer"},
    {Icon::Check, "check"},
    {Icon::Warning, "warning"},
    {Icon::Close, "close"},
    {Icon::Calendar, "calendar"},
}};

// The drawing with "currentColor" still in it, read once per icon.
const QByteArray &drawingOf(Icon icon) {
    static QHash<int, QByteArray> read;
    const int key = static_cast<int>(icon);
    if (const auto found = read.constFind(key); found != read.cend())
        return *found;
    initWidgetResources();
    QFile file(QStringLiteral(":/icons/") + iconName(icon) + QStringLiteral(".svg"));
    QByteArray svg;
    if (file.open(QIODevice::ReadOnly))
        svg = file.readAll();
    // An unreadable file is remembered as an empty drawing, with no second try. The reference
    // points into the hash, where a later insertion may move the value: copy it before the next
    // call, as iconPixmap does.
    return *read.insert(key, svg);
}

} // namespace

QString iconName(Icon icon) {
    for (const auto &[value, name] : iconFiles) {
        if (value == icon)
            return QLatin1StringView(name).toString();
    }
    return {};
}

std::optional<Icon> iconNamed(const QString &name) {
    for (const auto &[value, file] : iconFiles) {
        if (name == QLatin1StringView(file))
            return value;
    }
    return std::nullopt;
}

QPixmap iconPixmap(Icon icon, int size, const QColor &color, qreal devicePixelRatio) {
    // Cards and table rows draw the same few icons over and over: each is drawn once.
    static QHash<QString, QPixmap> drawn;
    const QString key = QStringLiteral("%1/%2/%3/%4")
                            .arg(static_cast<int>(icon))
                            .arg(size)
                            .arg(color.rgba())
                            .arg(devicePixelRatio);
    if (const auto found = drawn.constFind(key); found != drawn.cend())
        return *found;
    QByteArray coloured = drawingOf(icon);
    // Works on the copy, so the cached text keeps its placeholder for the next colour.
    coloured.replace("currentColor", color.name().toLatin1());
    QSvgRenderer renderer(coloured);
    const int pixels = qRound(size * devicePixelRatio);
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    // Set after painting, so that the drawing fills the raw pixels: size 24 at ratio 2 is painted
    // on 48 × 48 pixels, then shown as 24 × 24.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    drawn.insert(key, pixmap);
    return pixmap;
}

QIcon appIcon(Icon icon, const QColor &color) {
    static QHash<QString, QIcon> made;
    const QString key = QStringLiteral("%1/%2").arg(static_cast<int>(icon)).arg(color.rgba());
    if (const auto found = made.constFind(key); found != made.cend())
        return *found;
    QIcon result;
    for (int size : {16, 24, 32})
        result.addPixmap(iconPixmap(icon, size, color));
    made.insert(key, result);
    return result;
}

QIcon drawnIcon(const QString &svgFile) {
    QSvgRenderer renderer(svgFile);
    QIcon result;
    // An SVG that cannot be loaded gives a null icon rather than blank pixmaps.
    if (!renderer.isValid())
        return result;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace orvalia::widgets
