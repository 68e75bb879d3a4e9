#pragma once

#include "widgets/DialogService.h"
#include "widgets/FileDialogs.h"

#include <QStringList>

#include <deque>
#include <optional>

namespace orvalia {

// Records every message and answers questions from queues, so that views can be driven
// without a real dialog.
class ScriptedDialogs final : public DialogService {
public:
    QStringList alerts;
    QStringList questions;
    std::deque<bool> confirmAnswers;
    std::deque<std::optional<QString>> textAnswers;

    void showAlert(const QString &message) override { alerts << message; }
    void showAlertAndWait(const QString &message) override { alerts << message; }
    bool askConfirm(const QString &message, const QString &, const QString &) override {
        questions << message;
        if (confirmAnswers.empty())
            return false;
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    std::optional<QString> askText(const QString &message, const TextPromptOptions &) override {
        questions << message;
        if (textAnswers.empty())
            return std::nullopt;
        const std::optional<QString> answer = textAnswers.front();
        textAnswers.pop_front();
        return answer;
    }
};

// File choosers that answer with prepared paths.
class ScriptedFiles final : public FileDialogs {
public:
    QString savePath;
    QStringList openPaths;
    QString lastSuggestedName;

    QString saveFileName(const QString &suggestedName, const QString &, const QString &) override {
        lastSuggestedName = suggestedName;
        return savePath;
    }
    QStringList openFileNames(const QString &, bool) override { return openPaths; }
};

} // namespace orvalia
