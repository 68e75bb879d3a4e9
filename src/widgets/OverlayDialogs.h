#pragma once

#include "DialogService.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QLabel;
class QFrame;

namespace orvalia::widgets {

class Button;

// A dimmed layer over the whole host window with a centred box, its "MESSAGE IMPORTANT" band,
// the message and the buttons. One overlay per open dialog; the newest lies on top.
class DialogOverlay : public QWidget {
    Q_OBJECT

public:
    enum class Mode { Alert, Confirm, Prompt };

    DialogOverlay(QWidget *host, Mode mode, const QString &message, const TextPromptOptions &options,
                  const QString &confirmLabel, const QString &cancelLabel);

    // Shows the overlay over the host and gives the keyboard focus to its starting widget.
    void open();

    Mode mode() const { return m_mode; }
    QString message() const;
    QLineEdit *input() const { return m_input; }
    Button *confirmButton() const { return m_confirm; }
    Button *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    // Emitted once: whether the user went on, and the text typed in a prompt.
    void finished(bool accepted, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void finish(bool accepted);
    void fitToHost();

    Mode m_mode;
    QFrame *m_box;
    QLabel *m_message;
    QLineEdit *m_input = nullptr;
    Button *m_confirm = nullptr;
    Button *m_cancel = nullptr;
    bool m_done = false;
    // Where the keyboard was before the dialog opened; it goes back there when the dialog closes.
    QPointer<QWidget> m_previousFocus;
};

// The dialogs of the application, drawn as overlays inside the host window. The waiting calls
// run a local event loop, so the window keeps redrawing and working while the user answers.
class OverlayDialogs final : public DialogService {
public:
    explicit OverlayDialogs(QWidget *host);

    void showAlert(const QString &message) override;
    void showAlertAndWait(const QString &message) override;
    bool askConfirm(const QString &message, const QString &confirmLabel = QStringLiteral("Confirmer"),
                    const QString &cancelLabel = QStringLiteral("Annuler")) override;
    std::optional<QString> askText(const QString &message, const TextPromptOptions &options = {}) override;

private:
    DialogOverlay *open(DialogOverlay::Mode mode, const QString &message, const TextPromptOptions &options,
                        const QString &confirmLabel, const QString &cancelLabel);
    // Waits for the overlay's answer; false when the window went away first.
    static bool wait(DialogOverlay *overlay, bool *accepted, QString *text);

    QPointer<QWidget> m_host;
};

} // namespace orvalia::widgets
