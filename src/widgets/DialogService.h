#pragma once

#include <QString>
#include <optional>

namespace orvalia::widgets {

struct TextPromptOptions {
    QString type = QStringLiteral("text"); // "text" or "password"
    QString placeholder;
    QString confirmLabel = QStringLiteral("Confirmer");
    QString cancelLabel = QStringLiteral("Annuler");
};

// The application's only channel for messages and questions: alerts, confirmations and text
// prompts, modal inside the main window. The waiting calls return when the user answers while
// the window keeps redrawing.
class DialogService {
public:
    virtual ~DialogService() = default;

    // Shows a message with an "OK" button and returns at once.
    virtual void showAlert(const QString &message) = 0;
    // Shows a message and returns once the user has closed it.
    virtual void showAlertAndWait(const QString &message) = 0;
    virtual bool askConfirm(const QString &message, const QString &confirmLabel = QStringLiteral("Confirmer"),
                            const QString &cancelLabel = QStringLiteral("Annuler")) = 0;
    // The text exactly as typed, or nothing when the user cancels.
    virtual std::optional<QString> askText(const QString &message, const TextPromptOptions &options = {}) = 0;
};

} // namespace orvalia::widgets
