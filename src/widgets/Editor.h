#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvalia::domain {
struct Decision;
} // namespace orvalia::domain

namespace orvalia::widgets {

struct AppServices;
class FormWindow;

// The content of an add or edit form window. A concrete editor converts its form value to widgets
// and back in exactly two functions, `setForm` and `form`, and says when the user asks to save.
class Editor : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Marks the required fields left empty and moves the focus to the first of them.
    virtual void showMissingFields() = 0;

Q_SIGNALS:
    void submitted();

protected:
    // Enter presses the focused button; Enter in a one-line field (text, choice, number) submits the
    // form. Multi-line fields keep Enter for a new line.
    void keyPressEvent(QKeyEvent *event) override;
};

// The form window of one view: a view keeps one form open at a time, drawn over the application
// window (or over the view itself when no host is given).
class EditorHost {
public:
    EditorHost(QWidget *view, AppServices &services)
        : m_view(view)
        , m_services(services) {}

    // Opens `content` in a new form window, closing the one already open.
    FormWindow *open(const QString &title, QWidget *content, int maximumWidth);

    // The one way a view runs an editor: opens it, and each time it is submitted asks `decide` (the
    // rule, over the form's current value) and carries out the decision: the missing fields are
    // marked, a refusal is told, or the window closes and the change is applied through the gateway.
    FormWindow *run(const QString &title, Editor *editor, int maximumWidth,
                    std::function<domain::Decision()> decide);

    FormWindow *window() const { return m_window; }
    // The current form window's content when it is a T (open or just dismissed), else null.
    template <typename T> T *content() const;

private:
    QWidget *m_view;
    AppServices &m_services;
    QPointer<FormWindow> m_window;
};

// Carries out a decision the gateway has taken and written over an open editor
// (Collections::decideAndApply), as `EditorHost::run` does on each submission: the missing fields
// are marked, a refusal is told, or the window closes.
void carryOutDecision(const domain::Decision &decision, Editor *editor, FormWindow *window,
                      AppServices &services);

// The one road of a write: `rule` runs on the collections as they are now at every desk (caught
// up with the others, under the establishment's lock) and its change is written; a refusal is told.
// With `ask`, the rule first says whether there is anything to ask about (a refusal is told at
// once, nothing to do ends there), the question is asked, and only then is the rule run again and
// its change written: a change decided before the answer is never written after it. Returns the
// decision, the change written when accepted.
domain::Decision decideAndWrite(AppServices &services, const std::function<domain::Decision()> &rule,
                                const std::function<bool()> &ask = {});

} // namespace orvalia::widgets

#include "FormWindow.h"

template <typename T> T *orvalia::widgets::EditorHost::content() const {
    return m_window ? qobject_cast<T *>(m_window->content()) : nullptr;
}
