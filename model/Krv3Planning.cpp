/*
 * Keeps the planning hooks in one function-local static record, created on first use, so the
 * setters, queries and runners all share the same state. Run reports false when no command is
 * registered under the name or the stored function is empty. RunStartup and RunConnected skip
 * hooks that are not set, and Reset replaces the whole record.
 */
#include "model/Krv3Planning.h"

#include <QHash>

namespace Krv3Planning {
namespace {

struct Hooks {
    Hook startup;
    Hook connected;
    QHash<QString, Command> commands;
};

Hooks& hooks()
{
    static Hooks h;
    return h;
}

} // namespace

void SetStartup(Hook startup) { hooks().startup = std::move(startup); }
void SetConnected(Hook connected) { hooks().connected = std::move(connected); }
// Registering a second command under the same name replaces the first.
void SetCommand(const QString& actionName, Command command) { hooks().commands.insert(actionName, std::move(command)); }

bool HasCommand(const QString& actionName) { return hooks().commands.contains(actionName); }

bool Run(const QString& actionName, TfrmKrv3Main& main)
{
    const auto it = hooks().commands.constFind(actionName);
    if (it == hooks().commands.constEnd() || !*it)
        return false;
    // A copy: the handler may install hooks again.
    const Command command = *it;
    command(main);
    return true;
}

void RunStartup()
{
    if (hooks().startup)
        hooks().startup();
}

void RunConnected()
{
    if (hooks().connected)
        hooks().connected();
}

void Reset() { hooks() = Hooks{}; }

} // namespace Krv3Planning
