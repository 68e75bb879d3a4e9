/*
 * Covers a host window with a child widget that asks a question or shows a notice, and turns the
 * user's answer into a return value. A dialog is built, opened over the host, then answered by its
 * buttons or keys, and each answer goes through finish(). That method gives the keyboard focus
 * back, signals the answer once and closes the overlay, which then deletes itself. The waiting
 * calls block in a local event loop until that signal comes or the overlay is destroyed, and the
 * second case counts as no answer.
 */
#include "OverlayDialogs.h"

#include "Button.h"
#include "InputRules.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace orvalia::widgets {

namespace {
constexpr int boxWidth = 520;
} // namespace

DialogOverlay::DialogOverlay(QWidget *host, Mode mode, const QString &message,
                             const TextPromptOptions &options, const QString &confirmLabel,
                             const QString &cancelLabel)
    : QWidget(host)
    , m_mode(mode)
    , m_box(new QFrame(this))
    , m_message(new QLabel(message, m_box)) {
    setObjectName(QStringLiteral("dialogOverlay"));
    setAccessibleName(message);
    // The overlay frees itself after close(), so nobody else deletes it, and a pointer to it must
    // not be kept past the answer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    m_box->setObjectName(QStringLiteral("dialogBox"));

    auto *band = new QLabel(QStringLiteral("MESSAGE IMPORTANT"), m_box);
    band->setObjectName(QStringLiteral("dialogBand"));

    m_message->setObjectName(QStringLiteral("dialogMessage"));
    m_message->setTextFormat(Qt::PlainText); // line breaks kept, nothing interpreted as markup
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 20, 24, 8);
    body->setSpacing(14);
    body->addWidget(m_message);
    if (mode == Mode::Prompt) {
        m_input = new QLineEdit(m_box);
        m_input->setPlaceholderText(options.placeholder);
        if (options.type == QLatin1String("password"))
            m_input->setEchoMode(QLineEdit::Password);
        m_input->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        // Enter in the field has to be caught here: keyPressEvent() acts on it only for an alert
        // or a focused button.
        m_input->installEventFilter(this);
        body->addWidget(m_input);
    }

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(24, 8, 24, 20);
    footer->setSpacing(10);
    footer->addStretch();
    // An alert ignores both labels and leaves m_cancel null, which open() and focusNextPrevChild()
    // rely on.
    if (mode == Mode::Alert) {
        m_confirm = new Button(QStringLiteral("OK"), Button::Kind::Primary, Button::Size::Medium, m_box);
    } else {
        m_cancel = new Button(cancelLabel, Button::Kind::Secondary, Button::Size::Medium, m_box);
        m_confirm = new Button(confirmLabel, Button::Kind::Primary, Button::Size::Medium, m_box);
        footer->addWidget(m_cancel);
        connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    }
    footer->addWidget(m_confirm);
    connect(m_confirm, &QPushButton::clicked, this, [this] { finish(true); });

    auto *layout = new QVBoxLayout(m_box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addLayout(body);
    layout->addLayout(footer);

    host->installEventFilter(this);
}

QString DialogOverlay::message() const {
    return m_message->text();
}

void DialogOverlay::open() {
    // Read before anything below moves the focus, otherwise finish() would have the overlay's own
    // widget to go back to.
    m_previousFocus = QApplication::focusWidget();
    fitToHost();
    InputRules::layerOpened(this);
    show();
    raise();
    // A prompt starts in its field, an alert on OK and a confirmation on the cancel button, so
    // Enter pressed at once on a question answers no.
    QWidget *first = m_input ? static_cast<QWidget *>(m_input)
                             : (m_mode == Mode::Alert ? static_cast<QWidget *>(m_confirm) : m_cancel);
    first->setFocus(Qt::OtherFocusReason);
}

void DialogOverlay::fitToHost() {
    QWidget *host = parentWidget();
    setGeometry(host->rect());
    // A host 1000 wide gives the full 520; one 500 wide gives 480, which leaves a small margin on
    // each side.
    const int width = std::min(boxWidth, static_cast<int>(host->width() * 0.96));
    m_box->setFixedWidth(width);
    m_box->adjustSize();
    // The wrapped message makes the height depend on the width, so the width is settled first. The
    // size hint serves when the layout gives no height for a width.
    const QSize size(width, m_box->heightForWidth(width) > 0 ? m_box->heightForWidth(width)
                                                             : m_box->sizeHint().height());
    m_box->setGeometry(
        QRect(QPoint((host->width() - size.width()) / 2, (host->height() - size.height()) / 2), size));
}

bool DialogOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitToHost();
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            finish(true);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            finish(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DialogOverlay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // An alpha of 158 out of 255 leaves the host visible but dimmed.
    painter.fillRect(rect(), QColor(15, 23, 42, static_cast<int>(255 * 0.62)));
}

void DialogOverlay::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        // An alert closes; a question answers no.
        finish(m_mode == Mode::Alert);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_mode == Mode::Alert) {
            // For a question, Enter presses the focused button, so it can also answer no; with no
            // button focused it does nothing.
            finish(true);
        } else if (auto *button = qobject_cast<QPushButton *>(focusWidget())) {
            button->click();
        }
        return;
    default:
        event->accept(); // keys never reach the widgets under the overlay
    }
}

void DialogOverlay::mousePressEvent(QMouseEvent *event) {
    // A click on the dimmed area does nothing.
    event->accept();
}

bool DialogOverlay::focusNextPrevChild(bool next) {
    // Tab cycles inside the dialog only.
    QList<QWidget *> chain;
    if (m_input)
        chain << m_input;
    if (m_cancel)
        chain << m_cancel;
    chain << m_confirm;
    const qsizetype current = chain.indexOf(focusWidget());
    // Going back is a step of size - 1, which avoids a negative index: with three widgets,
    // Shift+Tab on the first gives (0 + 2) % 3 = 2, the last. A focus outside the chain counts as
    // the first widget.
    const qsizetype step = next ? 1 : chain.size() - 1;
    chain.at((std::max<qsizetype>(current, 0) + step) % chain.size())->setFocus(Qt::TabFocusReason);
    return true;
}

void DialogOverlay::finish(bool accepted) {
    // Hiding, moving the focus and signalling can run other code that comes back here, and the
    // answer must go out once only.
    if (m_done)
        return;
    m_done = true;
    const QString text = m_input ? m_input->text() : QString();
    parentWidget()->removeEventFilter(this);
    // The overlay is hidden and its layer closed before the focus moves, so the former widget gets
    // it with nothing lying on top.
    hide();
    InputRules::layerClosed(this);
    if (m_previousFocus && m_previousFocus->isVisible() && m_previousFocus->isEnabled())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    // Signalled before close(), while the overlay still exists for its receivers.
    Q_EMIT finished(accepted, text);
    close();
}

OverlayDialogs::OverlayDialogs(QWidget *host)
    : m_host(host) {}

DialogOverlay *OverlayDialogs::open(DialogOverlay::Mode mode, const QString &message,
                                    const TextPromptOptions &options, const QString &confirmLabel,
                                    const QString &cancelLabel) {
    if (!m_host)
        return nullptr;
    auto *overlay = new DialogOverlay(m_host, mode, message, options, confirmLabel, cancelLabel);
    overlay->open();
    return overlay;
}

// Leaves accepted and text untouched when it returns false, which is also the result for a null
// overlay, that is, when the host is gone.
bool OverlayDialogs::wait(DialogOverlay *overlay, bool *accepted, QString *text) {
    if (!overlay)
        return false;
    QEventLoop loop;
    bool answered = false;
    // The loop is the context object, so the connection ends with it and the references captured
    // here cannot be used after this method returns.
    QObject::connect(overlay, &DialogOverlay::finished, &loop, [&](bool ok, const QString &typed) {
        answered = true;
        *accepted = ok;
        *text = typed;
        loop.quit();
    });
    // If the host is destroyed with its overlay, finished never comes; without this the loop would
    // not end.
    QObject::connect(overlay, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
    return answered;
}

void OverlayDialogs::showAlert(const QString &message) {
    // Returns at once; the overlay lives on until the user closes it.
    open(DialogOverlay::Mode::Alert, message, {}, {}, {});
}

void OverlayDialogs::showAlertAndWait(const QString &message) {
    bool accepted = false;
    QString text;
    wait(open(DialogOverlay::Mode::Alert, message, {}, {}, {}), &accepted, &text);
}

bool OverlayDialogs::askConfirm(const QString &message, const QString &confirmLabel,
                                const QString &cancelLabel) {
    bool accepted = false;
    QString text;
    return wait(open(DialogOverlay::Mode::Confirm, message, {}, confirmLabel, cancelLabel), &accepted,
                &text) &&
           accepted;
}

std::optional<QString> OverlayDialogs::askText(const QString &message, const TextPromptOptions &options) {
    bool accepted = false;
    QString text;
    // Accepting an empty field gives an empty string, which is distinct from the nullopt of a
    // cancelled prompt.
    if (wait(open(DialogOverlay::Mode::Prompt, message, options, options.confirmLabel, options.cancelLabel),
             &accepted, &text) &&
        accepted)
        return text;
    return std::nullopt;
}

} // namespace orvalia::widgets
