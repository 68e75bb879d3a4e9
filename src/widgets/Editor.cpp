/*
 * Runs editors in form windows and turns their submissions into written changes. Enter in a
 * one-line field emits submitted; the handler connected by run hands the rule to decideAndApply,
 * then carryOutDecision updates the editor or window to match. decideAndWrite does the same work
 * without an editor, with an optional question before the write.
 */
#include "Editor.h"

#include "AppServices.h"
#include "DialogService.h"
#include "domain/Decision.h"
#include "store/Collections.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::widgets {

void Editor::keyPressEvent(QKeyEvent *event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    QWidget *focused = focusWidget();
    // The key ends here even when nothing is pressed, as on a tick box or a disabled button, so it
    // does not travel on to the parent widget.
    if (auto *button = qobject_cast<QAbstractButton *>(focused)) {
        // A tick box keeps its state: only Space or a click ticks it.
        if (button->isEnabled() && !qobject_cast<QCheckBox *>(button) &&
            !qobject_cast<QRadioButton *>(button))
            button->click();
        return;
    }
    if (qobject_cast<QLineEdit *>(focused) || qobject_cast<QComboBox *>(focused) ||
        qobject_cast<QAbstractSpinBox *>(focused) ||
        (focused && qobject_cast<QComboBox *>(focused->parentWidget()))) {
        Q_EMIT submitted();
        return;
    }
    QWidget::keyPressEvent(event);
}

FormWindow *EditorHost::open(const QString &title, QWidget *content, int maximumWidth) {
    QWidget *host = m_services.overlayHost ? m_services.overlayHost : m_view->window();
    FormWindow *form = FormWindow::replace(m_window, host, title, content, maximumWidth);
    DialogService &dialogs = m_services.dialogs;
    form->setCloseQuestion([&dialogs](const QString &message, const QString &confirm, const QString &cancel) {
        return dialogs.askConfirm(message, confirm, cancel);
    });
    // The form holds pointers into its view: it never outlives it.
    QObject::connect(m_view, &QObject::destroyed, form, [form] {
        form->dismiss();
        form->deleteLater();
    });
    return form;
}

FormWindow *EditorHost::run(const QString &title, Editor *editor, int maximumWidth,
                            std::function<Decision()> decide) {
    FormWindow *opened = open(title, editor, maximumWidth);
    AppServices &services = m_services;
    // The window is the connection's context, so the handler goes when the window is destroyed. It
    // may run several times, since an ignored or refused decision leaves the form open for another
    // try.
    QObject::connect(editor, &Editor::submitted, opened,
                     [&services, editor, opened, decide = std::move(decide)] {
                         // Decided on the records as they are now at every desk, and written at once.
                         const Decision decision = services.collections.decideAndApply(decide);
                         carryOutDecision(decision, editor, opened, services);
                     });
    return opened;
}

// An accepted change is already written on arrival, so only the window is left to close. The
// window may be null; an ignored decision needs the editor.
void carryOutDecision(const Decision &decision, Editor *editor, FormWindow *window, AppServices &services) {
    if (decision.isIgnored()) {
        editor->showMissingFields();
        if (window)
            window->reveal(editor->focusWidget());
        return;
    }
    if (decision.isRefused()) {
        services.dialogs.showAlert(decision.message);
        return;
    }
    if (window)
        window->dismiss();
}

Decision decideAndWrite(AppServices &services, const std::function<Decision()> &rule,
                        const std::function<bool()> &ask) {
    // The result of this first run is never written: after a yes the rule runs a second time
    // below, so it must bear being called twice.
    if (ask) {
        const Decision first = rule();
        if (first.isRefused())
            services.dialogs.showAlert(first.message);
        // A refused or ignored decision is returned as it is; an accepted one answered with no
        // becomes ignored, so that the caller does not take it for a written change.
        if (!first.isAccepted() || !ask())
            return first.isAccepted() ? Decision::ignored() : first;
    }
    const Decision decision = services.collections.decideAndApply(rule);
    if (decision.isRefused())
        services.dialogs.showAlert(decision.message);
    return decision;
}

} // namespace orvalia::widgets
