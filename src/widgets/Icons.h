#pragma once

#include "Style.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <optional>

namespace orvalia::widgets {

// The application's line icons: 24 × 24 stroke drawings kept as SVG files in the resources
// (`:/icons/<name>.svg`), drawn in any colour so that they stay sharp at any screen scale.
enum class Icon {
    // Sidebar and shell
    Dashboard,
    Settings,
    Guests,
    Hotel,
    Inventory,
    Restaurant,
    Billing,
    Personnel,
    Accounting,
    Menu,
    Logout,
    // Actions and badges
    Plus,
    Pencil,
    Trash,
    Tv,
    Wifi,
    Pool,
    AirConditioning,
    Bathroom,
    Parking,
    Person,
    Bed,
    File,
    Search,
    Upload,
    Printer,
    Check,
    Warning,
    Close,
    Calendar,
};

// The icon's file name without its extension ("air-conditioning").
QString iconName(Icon icon);
// The icon with that file name, if there is one.
std::optional<Icon> iconNamed(const QString &name);

QIcon appIcon(Icon icon, const QColor &color = palette::slate700);
// A full-colour drawing (the application's own icon) at the sizes desktops ask for.
QIcon drawnIcon(const QString &svgFile);
QPixmap iconPixmap(Icon icon, int size, const QColor &color, qreal devicePixelRatio = 1.0);

} // namespace orvalia::widgets
