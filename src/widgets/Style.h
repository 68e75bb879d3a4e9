#pragma once

#include <QColor>
#include <QString>

namespace orvalia {

// The palette shared by the style sheet and the widgets that paint themselves.
namespace colors {
inline const QColor violet{0x6d, 0x28, 0xd9};
inline const QColor crimson{0xbe, 0x12, 0x3c};
inline const QColor slate{0x0f, 0x17, 0x2a};
} // namespace colors

// The one style sheet of the application: cards, buttons, forms, dialogs, sidebar.
QString applicationStyleSheet();

} // namespace orvalia
