/*
 * Gives Qt's accessibility support a role for widgets drawn inside the main window. One factory is
 * registered; Qt hands it a class name and an object, and it answers with a dialog, alert or page
 * tab interface, or null to leave the class to others. The page tab interface also reports
 * selection and offers a press action.
 */
#include "AccessibleLayers.h"

#include "FormWindow.h"
#include "OverlayDialogs.h"
#include "PageTabButton.h"

#include <QAccessibleWidget>

namespace orvalia::widgets {

namespace {

// An entry of a set of pages: a page tab, selected when it is the current page, which its press
// action shows.
class PageTabInterface final : public QAccessibleWidget {
public:
    explicit PageTabInterface(PageTabButton *button)
        : QAccessibleWidget(button, QAccessible::PageTab) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = button()->isChecked();
        return state;
    }
    // Press is listed ahead of the base class's actions; doAction must handle each name given
    // here.
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    PageTabButton *button() const { return static_cast<PageTabButton *>(widget()); }
};

// Qt asks with the object's own class name and then those of its base classes, so a derived class
// is matched too and the casts hold.
QAccessibleInterface *layerInterface(const QString &className, QObject *object) {
    if (className == QLatin1StringView(FormWindow::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Dialog);
    if (className == QLatin1StringView(DialogOverlay::staticMetaObject.className())) {
        auto *overlay = static_cast<DialogOverlay *>(object);
        // The role is fixed here, from the mode the overlay has when its interface is created.
        return new QAccessibleWidget(overlay, overlay->mode() == DialogOverlay::Mode::Alert
                                                  ? QAccessible::AlertMessage
                                                  : QAccessible::Dialog);
    }
    if (className == QLatin1StringView(PageTabButton::staticMetaObject.className()))
        return new PageTabInterface(static_cast<PageTabButton *>(object));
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
