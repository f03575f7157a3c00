#pragma once

#include <functional>

#include <QString>

class TfrmKrv3Main;

// Curriculum planning is a library of its own that only korvel3 links. The main window and
// start-up reach it through these hooks, which korvel3's entry installs before it creates
// the forms; where nothing is installed (tessora, tests of the model alone) the planning
// actions stay disabled.
namespace Krv3Planning {

using Hook = std::function<void()>;
using Command = std::function<void(TfrmKrv3Main&)>;

// Runs once at start-up, after the model's long-lived forms exist (dmKrv3 is ready).
void SetStartup(Hook startup);
// Runs after every connect that succeeded, before the systems menu and views are built.
void SetConnected(Hook connected);
// The handler of the main window's action with this object name ("actPlans", ...).
void SetCommand(const QString& actionName, Command command);

bool HasCommand(const QString& actionName);
// False when no handler is installed for the action.
bool Run(const QString& actionName, TfrmKrv3Main& main);
void RunStartup();
void RunConnected();

// Drops every hook; tests install their own.
void Reset();

} // namespace Krv3Planning
