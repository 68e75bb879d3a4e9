/*
 * Keeps a table of commands by name and runs one when asked. A call is looked up, its arguments
 * are compared with the declared list, and only then does the handler receive the whole JSON
 * object. Each refusal comes back as a failure result with a French message.
 */
#include "CommandDispatcher.h"

#include <QJsonArray>

using namespace orvalia::widgets;

namespace orvalia::host {

namespace {

bool hasType(const QJsonValue &value, CommandDispatcher::ArgumentType type) {
    switch (type) {
    case CommandDispatcher::ArgumentType::Text:
        return value.isString();
    case CommandDispatcher::ArgumentType::TextList: {
        if (!value.isArray())
            return false;
        const QJsonArray array = value.toArray();
        // An empty array passes, since no item contradicts the test; a single number among the
        // texts refuses the whole list.
        return std::all_of(array.begin(), array.end(),
                           [](const QJsonValue &item) { return item.isString(); });
    }
    }
    return false;
}

} // namespace

void CommandDispatcher::registerCommand(const QString &name, QList<Argument> arguments, Handler handler) {
    m_commands.insert(name, Command{std::move(arguments), std::move(handler)});
}

CommandResult CommandDispatcher::invoke(const QString &command, const QJsonObject &arguments) {
    const auto found = m_commands.constFind(command);
    if (found == m_commands.constEnd())
        return CommandResult::failure(QStringLiteral("Commande inconnue : %1").arg(command));

    // Arguments are checked in declared order and the first problem is the one reported.
    // Undeclared ones are not looked at, and an optional null still reaches the handler as null.
    for (const Argument &argument : found->arguments) {
        const QJsonValue value = arguments.value(argument.name);
        const bool absent = value.isUndefined() || value.isNull();
        if (absent) {
            if (argument.required)
                return CommandResult::failure(QStringLiteral("Argument manquant : %1").arg(argument.name));
            continue;
        }
        if (!hasType(value, argument.type))
            return CommandResult::failure(
                QStringLiteral("Argument de type incorrect : %1").arg(argument.name));
    }
    return found->handler(arguments);
}

} // namespace orvalia::host
