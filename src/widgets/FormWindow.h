#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orvalia::widgets {

// The question asked before a form window with typed input is closed by Escape.
QString unsavedFormQuestion();

// Holds an add or edit form: a violet-dimmed layer over the host window with a white box near
// the top, a title bar with a close button and the form below. It is modal: while it is open,
// nothing behind it takes the keyboard or the mouse, and Tab goes round its own fields. It closes
// through its close action or Escape (which asks first when something was typed in the form);
// clicks outside do nothing. Dialogs raised by the form show above it.
class FormWindow : public QWidget {
    Q_OBJECT

public:
    FormWindow(QWidget *host, const QString &title, int maximumWidth = 768);
    ~FormWindow() override;

    // Opens a form window holding `content` in place of the one `current` points to, which is
    // closed; the new window deletes itself once dismissed. A view keeps one form open at a time.
    static FormWindow *replace(QPointer<FormWindow> &current, QWidget *host, const QString &title,
                               QWidget *content, int maximumWidth = 768);

    // Takes ownership of the content.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    void setTitle(const QString &title);

    // What the close button and Escape do; by default they close the window.
    void setCloseAction(std::function<void()> action) { m_closeAction = std::move(action); }
    // How Escape asks before closing a form with typed input: the message, the confirming and the
    // cancelling label; true closes. By default, a dialog over the host window.
    using Question = std::function<bool(const QString &, const QString &, const QString &)>;
    void setCloseQuestion(Question question) { m_question = std::move(question); }

    void open();
    // Hides the form window; the view that owns it decides when to delete it.
    void dismiss();
    bool isOpen() const { return isVisible(); }
    // Scrolls the form so that this field of it is in view.
    void reveal(QWidget *field);

    // Called before the user's first key or click reaches the form: what the form shows then is
    // what it held before anything was typed.
    void noteUserInput();
    // Whether the user changed what the form shows since it opened.
    bool hasTypedInput() const;
    // Escape: asks first when something was typed, then runs the close action.
    void requestClose();

Q_SIGNALS:
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void layoutBox();
    void runCloseAction();
    QStringList shownValues() const;

    int m_maximumWidth;
    QScrollArea *m_scroll;
    QWidget *m_box;
    QLabel *m_title;
    QVBoxLayout *m_contentLayout;
    QWidget *m_content = nullptr;
    std::function<void()> m_closeAction;
    Question m_question;
    // What the form showed before the user's first key or click; null until then.
    std::optional<QStringList> m_before;
    // Where the keyboard was before the window opened; it goes back there when the window closes.
    QPointer<QWidget> m_previousFocus;
    QMetaObject::Connection m_focusWatch;
};

} // namespace orvalia::widgets
