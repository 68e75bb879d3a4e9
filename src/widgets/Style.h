#pragma once

#include <QColor>
#include <QString>

class QApplication;
class QWidget;

namespace orvalia::widgets {

// The palette: every colour the application shows, used by the style sheet (as @name) and by the
// widgets that paint themselves.
namespace palette {
inline const QColor violet{0x6d, 0x28, 0xd9};
inline const QColor violetDeep{0x4c, 0x1d, 0x95};
inline const QColor violetBright{0x7c, 0x3a, 0xed};
inline const QColor violetDark{0x5b, 0x21, 0xb6};
inline const QColor violetSoft{0xed, 0xe9, 0xfe};
inline const QColor violetTint{0xf5, 0xf3, 0xff};
inline const QColor violetLine{0xdd, 0xd6, 0xfe};
inline const QColor indigoNight{0x1e, 0x1b, 0x4b};
inline const QColor crimsonDeep{0x88, 0x13, 0x37};
inline const QColor crimson{0xbe, 0x12, 0x3c};
inline const QColor slate900{0x0f, 0x17, 0x2a};
inline const QColor slate700{0x33, 0x41, 0x55};
inline const QColor slate500{0x64, 0x74, 0x8b};
inline const QColor slate400{0x94, 0xa3, 0xb8};
inline const QColor slate100{0xf1, 0xf5, 0xf9};
inline const QColor slate50{0xf8, 0xfa, 0xfc};
inline const QColor green{0x16, 0xa3, 0x4a};
inline const QColor greenDark{0x16, 0x65, 0x34};
inline const QColor greenSoft{0xdc, 0xfc, 0xe7};
inline const QColor red{0xdc, 0x26, 0x26};
inline const QColor redSoft{0xfe, 0xf2, 0xf2};
inline const QColor redLine{0xfe, 0xca, 0xca};
inline const QColor amber{0xd9, 0x77, 0x06};
inline const QColor amberDark{0x92, 0x40, 0x0e};
inline const QColor amberSoft{0xfe, 0xf3, 0xc7};
inline const QColor white{0xff, 0xff, 0xff};
inline const QColor slate200{0xe2, 0xe8, 0xf0};
inline const QColor slate600{0x47, 0x55, 0x69};
inline const QColor sidebarInk{0xe0, 0xe7, 0xff}; // icons and names on the deep indigo sidebar
} // namespace palette

// The one style sheet of the application: cards, buttons, forms, dialogs, sidebar.
QString applicationStyleSheet();

// Styles one window of the application and everything in it.
void applyStyleSheet(QWidget *window);

// What the application sets once at start: the French locale, the one style sheet for each of
// the application's own windows (never for Qt's dialogs), the wheel guard (a choice list changes
// only on a deliberate choice) and the keyboard rules (modal layers, Enter on buttons).
void applyApplicationSetUp(QApplication &application);

// Makes the kit's resources (icons, the style sheet's images) reachable; called by the functions that
// need them, harmless to call again.
void initWidgetResources();

} // namespace orvalia::widgets
