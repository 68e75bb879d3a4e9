#pragma once

#include <QObject>

namespace orvalia::widgets {

// Keeps the mouse wheel from changing a choice list, a number or a date that the user has not
// selected first (as desktop applications do): over such a field the wheel scrolls the page
// instead. Installed once on the application.
class WheelGuard final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace orvalia::widgets
