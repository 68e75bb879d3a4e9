#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orvalia::widgets {

// Holds an add or edit form: a violet-dimmed layer over the host window with a white box near
// the top, a title bar with a close button and the form below. It closes only through its close
// action; Escape and clicks outside do nothing. Dialogs raised by the form show above it.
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

    // What the close button does; by default it closes the window.
    void setCloseAction(std::function<void()> action) { m_closeAction = std::move(action); }

    void open();
    // Hides the form window; the view that owns it decides when to delete it.
    void dismiss();
    bool isOpen() const { return isVisible(); }
    // Scrolls the form so that this field of it is in view.
    void reveal(QWidget *field);

Q_SIGNALS:
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void layoutBox();

    int m_maximumWidth;
    QScrollArea *m_scroll;
    QWidget *m_box;
    QLabel *m_title;
    QVBoxLayout *m_contentLayout;
    QWidget *m_content = nullptr;
    std::function<void()> m_closeAction;
    // Where the keyboard was before the window opened; it goes back there when the window closes.
    QPointer<QWidget> m_previousFocus;
    QMetaObject::Connection m_focusWatch;
};

} // namespace orvalia::widgets
