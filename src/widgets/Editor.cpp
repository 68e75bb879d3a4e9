#include "Editor.h"

#include "AppServices.h"
#include "DialogService.h"
#include "domain/Decision.h"
#include "store/Collections.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::widgets {

void Editor::keyPressEvent(QKeyEvent *event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    QWidget *focused = focusWidget();
    if (auto *button = qobject_cast<QAbstractButton *>(focused)) {
        if (button->isEnabled())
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
    return FormWindow::replace(m_window, host, title, content, maximumWidth);
}

FormWindow *EditorHost::run(const QString &title, Editor *editor, int maximumWidth,
                            std::function<Decision()> decide) {
    FormWindow *opened = open(title, editor, maximumWidth);
    AppServices &services = m_services;
    QObject::connect(editor, &Editor::submitted, opened,
                     [&services, editor, opened, decide = std::move(decide)] {
                         carryOutDecision(decide(), editor, opened, services);
                     });
    return opened;
}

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
    services.collections.apply(decision.change);
}

} // namespace orvalia::widgets
