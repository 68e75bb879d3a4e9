#pragma once

#include "Style.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace orvalia {

// The small line icons of the front-desk screens, drawn from vector paths so they stay sharp at
// any screen scale.
enum class FrontDeskIcon {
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
};

QIcon frontDeskIcon(FrontDeskIcon icon, const QColor &color = palette::slate700);
QPixmap frontDeskPixmap(FrontDeskIcon icon, int size, const QColor &color, qreal devicePixelRatio = 1.0);

} // namespace orvalia
