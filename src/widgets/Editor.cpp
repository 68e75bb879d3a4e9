#include "Editor.h"

#include "AppServices.h"
#include "DialogService.h"
#include "domain/Decision.h"
#include "store/Collections.h"

namespace orvalia {

FormWindow *EditorHost::open(const QString &title, QWidget *content, int maximumWidth) {
    QWidget *host = m_services.overlayHost ? m_services.overlayHost : m_view->window();
    return FormWindow::replace(m_window, host, title, content, maximumWidth);
}

FormWindow *EditorHost::run(const QString &title, Editor *editor, int maximumWidth,
                            std::function<Decision()> decide) {
    FormWindow *opened = open(title, editor, maximumWidth);
    AppServices &services = m_services;
    QObject::connect(editor, &Editor::submitted, opened, [&services, editor, opened, decide = std::move(decide)] {
        carryOutDecision(decide(), editor, opened, services);
    });
    return opened;
}

void carryOutDecision(const Decision &decision, Editor *editor, FormWindow *window, AppServices &services) {
    if (decision.isIgnored()) {
        editor->showMissingFields();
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

} // namespace orvalia
