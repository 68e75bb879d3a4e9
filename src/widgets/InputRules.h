#pragma once

#include <QObject>

class QWidget;

namespace orvalia::widgets {

// The keyboard and mouse rules of the whole application, installed once on it:
// - while an in-window layer (a form window, a dialog) is open, nothing behind it in its window
//   takes the keyboard, the mouse or a shortcut: the focus stays inside the layer on top, and goes
//   back there if something behind tries to take it;
// - Enter on a focused button presses it, as Space does; Enter on a tick box never ticks it.
class InputRules final : public QObject {
    Q_OBJECT

public:
    // Installs the rules on the application; harmless to call again.
    static void install();

    // A layer tells when it opens and closes; the newest open layer of a window is the one on top.
    static void layerOpened(QWidget *layer);
    static void layerClosed(QWidget *layer);
    // The open layer on top in the window of `widget`, or null.
    static QWidget *topLayer(const QWidget *widget);

    // Moves the keyboard to the next (or previous) widget inside `layer` that Tab reaches, going
    // round from the last to the first. False when the layer holds none.
    static bool focusNextInside(QWidget *layer, bool next);
    // The first widget inside `root` that Tab reaches, or null.
    static QWidget *firstFocusable(QWidget *root);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    bool pressFocusedButton(QWidget *receiver, QEvent *event);
};

} // namespace orvalia::widgets
