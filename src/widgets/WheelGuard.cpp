#include "WheelGuard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

namespace orvalia::widgets {

bool WheelGuard::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    auto *field = qobject_cast<QWidget *>(watched);
    const bool guarded = qobject_cast<QComboBox *>(field) || qobject_cast<QAbstractSpinBox *>(field);
    if (!guarded || field->hasFocus())
        return QObject::eventFilter(watched, event);
    // Handed to the field's parent, so that the page under the field scrolls.
    if (QWidget *parent = field->parentWidget())
        QApplication::sendEvent(parent, event);
    return true;
}

} // namespace orvalia::widgets
