#include "AccessibleLayers.h"

#include "FormWindow.h"
#include "OverlayDialogs.h"

#include <QAccessibleWidget>

namespace orvalia::widgets {

namespace {

QAccessibleInterface *layerInterface(const QString &className, QObject *object) {
    if (className == QLatin1StringView(FormWindow::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Dialog);
    if (className == QLatin1StringView(DialogOverlay::staticMetaObject.className())) {
        auto *overlay = static_cast<DialogOverlay *>(object);
        return new QAccessibleWidget(overlay, overlay->mode() == DialogOverlay::Mode::Alert
                                                  ? QAccessible::AlertMessage
                                                  : QAccessible::Dialog);
    }
    return nullptr;
}

} // namespace

void installAccessibleLayers() {
    static const bool installed = [] {
        QAccessible::installFactory(layerInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace orvalia::widgets
