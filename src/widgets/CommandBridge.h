#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace orvalia::widgets {

// The answer of a host command: a JSON result, or an error text.
struct CommandResult {
    bool ok = false;
    QJsonValue value;
    QString error;

    static CommandResult success(QJsonValue value) { return {true, std::move(value), {}}; }
    static CommandResult failure(QString error) { return {false, {}, std::move(error)}; }
};

// How the application reaches the desktop host: a named command with JSON arguments.
class CommandBridge {
public:
    virtual ~CommandBridge() = default;
    virtual CommandResult invoke(const QString &command, const QJsonObject &arguments) = 0;
};

} // namespace orvalia::widgets
