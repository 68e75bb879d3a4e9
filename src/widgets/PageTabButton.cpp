#include "PageTabButton.h"

#include "AccessibleLayers.h"

#include <QAccessible>

namespace orvalia::widgets {

PageTabButton::PageTabButton(QWidget *parent)
    : QToolButton(parent) {
    installAccessibleLayers();
    setCheckable(true);
    // A page tab becomes selected or stops being so: said as such, beside the change of its checked
    // state that every checkable button tells.
    connect(this, &QToolButton::toggled, this, [this] {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    });
}

} // namespace orvalia::widgets
