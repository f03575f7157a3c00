#pragma once

#include "model/Krv3Settings.h"

#include <QString>

// A database's host, file name and use-local flag as tessora keeps them.
using TConnectionData = Krv3Settings::Connection;

// Where tessora keeps the settings of its two databases: kind 0 is the programme
// document, kind 1 the curriculum model.
namespace TszSettings {

enum Kind { TszDatabase = 0, Krv3Database = 1 };

QString key();  // SOFTWARE\QUELLWERK\TESSORA
Krv3Settings::ValueNames valueNames(int kind);
// The file a local connection opens when no file name is set, beside the program.
QString localDefaultFile(int kind);

// Fills data from the current user's key, then from the machine's when that gives no
// host and file; a missing or unreadable use-local value leaves the flag as it was.
// Returns "host:file", or an empty string when no key gives both.
QString read(int kind, TConnectionData& data);

// Writes both databases' values to the current user's key (created when missing).
// Returns false when the key cannot be opened; nothing is written then.
bool write(const TConnectionData& tsz, const TConnectionData& krv3);

} // namespace TszSettings
