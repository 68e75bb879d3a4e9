#pragma once

#include "store/Keyring.h"
#include "widgets/DialogService.h"
#include "widgets/FileDialogs.h"

#include <QMap>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace orvalia::test {

// The in-window dialogs without a window: records every message and question and answers from
// queues. An unscripted confirmation is declined and an unscripted text prompt cancelled, so a test
// that forgets an answer changes nothing.
class FakeDialogs final : public widgets::DialogService {
public:
    // Every message shown, and those shown with showAlertAndWait alone.
    QStringList alerts;
    QStringList waitedAlerts;
    // Each question as "message [confirm label]".
    QStringList questions;
    std::deque<bool> confirmAnswers;
    // Answers to text prompts, in order; a null text cancels the prompt.
    QStringList textAnswers;
    // What happens while a question is open (another desk's change arriving), once.
    std::function<void()> whileAsking;

    void showAlert(const QString &message) override { alerts << message; }
    void showAlertAndWait(const QString &message) override {
        alerts << message;
        waitedAlerts << message;
    }
    bool askConfirm(const QString &message, const QString &confirmLabel, const QString &) override {
        questions << message + QStringLiteral(" [") + confirmLabel + QLatin1Char(']');
        if (whileAsking)
            std::exchange(whileAsking, {})();
        if (confirmAnswers.empty())
            return false;
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    std::optional<QString> askText(const QString &message, const widgets::TextPromptOptions &) override {
        questions << message;
        if (textAnswers.isEmpty())
            return std::nullopt;
        const QString answer = textAnswers.takeFirst();
        if (answer.isNull())
            return std::nullopt;
        return answer;
    }
};

// File choosers that answer with prepared paths and remember the name they were offered.
class FakeFiles final : public widgets::FileDialogs {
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

// A keyring in memory; with `available` false, a computer that has none.
class FakeKeyring final : public store::SecretPlace {
public:
    bool available = true;
    mutable QMap<QString, QString> held;

    std::optional<QString> read(const QString &key) const override {
        if (!available || !held.contains(key))
            return std::nullopt;
        return held.value(key);
    }
    bool write(const QString &key, const QString &secret) const override {
        if (available)
            held.insert(key, secret);
        return available;
    }
    void forget(const QString &key) const override {
        if (available)
            held.remove(key);
    }
};

} // namespace orvalia::test
