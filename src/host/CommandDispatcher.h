#pragma once

#include "widgets/CommandBridge.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

namespace orvalia::host {

// The host side of the command bridge: runs a named command with its JSON arguments once they
// have been checked against the command's declared arguments. An unknown command, a missing
// required argument or an argument of the wrong type is answered with an error, and nothing
// runs.
class CommandDispatcher final : public widgets::CommandBridge {
public:
    enum class ArgumentType { Text, TextList };

    struct Argument {
        QString name;
        ArgumentType type = ArgumentType::Text;
        // An optional argument may be missing or null.
        bool required = true;
    };

    using Handler = std::function<widgets::CommandResult(const QJsonObject &arguments)>;

    // Replaces any command registered under the same name.
    void registerCommand(const QString &name, QList<Argument> arguments, Handler handler);
    bool hasCommand(const QString &name) const { return m_commands.contains(name); }

    widgets::CommandResult invoke(const QString &command, const QJsonObject &arguments) override;

private:
    struct Command {
        QList<Argument> arguments;
        Handler handler;
    };

    QHash<QString, Command> m_commands;
};

} // namespace orvalia::host
