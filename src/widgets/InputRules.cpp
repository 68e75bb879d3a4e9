/*
 * Keeps input inside the layer on top of each window, and makes Enter press buttons. Layers
 * register through layerOpened and layerClosed in one static list; topLayer picks from it the
 * visible layer stacked highest in a widget's window. The application-wide event filter asks
 * topLayer about each input event, swallows those meant for widgets behind the layer, and sends
 * stray focus back inside. Events let through may still be noted by a FormWindow or turned into a
 * button click.
 */
#include "InputRules.h"

#include "FormWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

namespace orvalia::widgets {

namespace {

// The pointers are guarded: a layer deleted without layerClosed leaves a null entry, which
// topLayer skips and the next opening or closing removes.
QList<QPointer<QWidget>> &openLayers() {
    static QList<QPointer<QWidget>> layers;
    return layers;
}

// Click-only widgets fail the mask test. A widget with a focus proxy is passed over because its
// proxy would receive the focus in its place.
bool takesTab(const QWidget *widget) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisible() &&
           widget->isEnabled() && !widget->focusProxy();
}

// Whether `upper` lies above `lower` (both layers of one window).
bool isAbove(const QWidget *upper, const QWidget *lower) {
    // Qt keeps sibling widgets in stacking order, the last child being drawn on top, so raising a
    // layer counts here, not only the order of opening. Layers with different parents compare by
    // nesting alone.
    if (upper->parentWidget() == lower->parentWidget()) {
        const QObjectList &siblings = upper->parentWidget()->children();
        return siblings.indexOf(upper) > siblings.indexOf(lower);
    }
    return lower->isAncestorOf(upper);
}

// FocusIn is left out because eventFilter handles it separately; mouse moves and paint events pass
// freely.
bool isInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

bool insideLayer(const QWidget *layer, const QWidget *widget) {
    return widget == layer || layer->isAncestorOf(widget);
}

} // namespace

void InputRules::install() {
    static QPointer<InputRules> installed;
    // The filter is a child of the application, so the guarded pointer goes null with it. Before
    // an application exists this does nothing, and the next layerOpened tries again.
    if (installed || !qApp)
        return;
    installed = new InputRules(qApp);
    qApp->installEventFilter(installed);
}

void InputRules::layerOpened(QWidget *layer) {
    install();
    QList<QPointer<QWidget>> &layers = openLayers();
    // Removing the layer first keeps it in the list once, and moves it to the end when it is
    // opened again.
    layers.removeAll(QPointer<QWidget>(layer));
    layers.removeAll(QPointer<QWidget>());
    layers.append(layer);
}

void InputRules::layerClosed(QWidget *layer) {
    QList<QPointer<QWidget>> &layers = openLayers();
    layers.removeAll(QPointer<QWidget>(layer));
    layers.removeAll(QPointer<QWidget>());
}

QWidget *InputRules::topLayer(const QWidget *widget) {
    if (!widget)
        return nullptr;
    const QWidget *window = widget->window();
    QWidget *top = nullptr;
    for (const QPointer<QWidget> &layer : std::as_const(openLayers())) {
        // Layers block only their own window: a separate dialog window or popup has another
        // window() and stays usable.
        if (!layer || !layer->isVisible() || layer->window() != window)
            continue;
        if (!top || isAbove(layer, top))
            top = layer;
    }
    return top;
}

QWidget *InputRules::firstFocusable(QWidget *root) {
    QWidget *candidate = root->nextInFocusChain();
    // The focus chain is a ring, so coming back to root means every widget was seen.
    while (candidate && candidate != root) {
        if (root->isAncestorOf(candidate) && takesTab(candidate))
            return candidate;
        candidate = candidate->nextInFocusChain();
    }
    return nullptr;
}

bool InputRules::focusNextInside(QWidget *layer, bool next) {
    QWidget *start = QApplication::focusWidget();
    if (!start || !layer->isAncestorOf(start))
        start = layer;
    // The window's focus chain goes through every widget once: the widgets outside the layer are
    // passed over, and the chain comes round to the layer's first widget after its last.
    QWidget *candidate = next ? start->nextInFocusChain() : start->previousInFocusChain();
    // Ends after one full round, so the result is also false when the focused widget is the only
    // one that Tab reaches; the focus then stays put.
    while (candidate && candidate != start) {
        if (layer->isAncestorOf(candidate) && takesTab(candidate)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    }
    return false;
}

bool InputRules::pressFocusedButton(QWidget *receiver, QEvent *event) {
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Enter on the numeric keypad carries KeypadModifier, which is ignored; Ctrl+Enter and the
    // like are left to others.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *button = qobject_cast<QAbstractButton *>(receiver);
    // Qt offers an unaccepted key press to the parent widgets too, and the filter sees each of
    // them; only the focused button may react.
    if (!button || button != QApplication::focusWidget())
        return false;
    // Qt's own dialogs keep their default button.
    const bool inDialog = qobject_cast<QDialog *>(button->window()) != nullptr;
    if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
        return !inDialog; // a tick box is ticked with Space or a click only
    if (inDialog) {
        if (auto *push = qobject_cast<QPushButton *>(button); push && push->autoDefault())
            return false;
    }
    // A held key clicks once: its repeats are swallowed without a click, as is Enter on a disabled
    // button. Nothing may touch the button after click(), whose handlers could delete it.
    if (!key->isAutoRepeat() && button->isEnabled())
        button->click();
    return true;
}

bool InputRules::eventFilter(QObject *watched, QEvent *event) {
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);

    if (event->type() == QEvent::FocusIn) {
        QWidget *layer = topLayer(widget);
        if (layer && !insideLayer(layer, widget)) {
            // Something behind the layer took the keyboard: it goes back into the layer.
            QTimer::singleShot(0, layer, [layer = QPointer<QWidget>(layer)] {
                // This runs once the current focus change is over, so the state is checked again:
                // the layer may have closed, or the focus may already be back inside. With the
                // layer as context, its deletion cancels the call.
                if (!layer || !layer->isVisible())
                    return;
                const QWidget *focused = QApplication::focusWidget();
                if (focused && layer->isAncestorOf(focused))
                    return;
                if (QWidget *first = firstFocusable(layer))
                    first->setFocus(Qt::OtherFocusReason);
            });
        }
        return QObject::eventFilter(watched, event);
    }

    if (!isInputEvent(event->type()))
        return QObject::eventFilter(watched, event);

    if (QWidget *layer = topLayer(widget)) {
        if (!insideLayer(layer, widget))
            return true; // nothing behind the layer on top answers
        // This must come before the event is delivered, so that the form records its values
        // unchanged. A press on the form window itself, outside its child widgets, does not count
        // as input.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
            if (auto *form = qobject_cast<FormWindow *>(layer); form && widget != form)
                form->noteUserInput();
        }
    }
    if (event->type() == QEvent::KeyPress && pressFocusedButton(widget, event))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace orvalia::widgets
