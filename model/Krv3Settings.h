#pragma once

#include <QString>

// Connection settings that korvel3 and tessora keep in the registry.
namespace Krv3Settings {

struct Connection {
    QString Host;
    QString FileName;
    bool UseLocal = false;
};

// Names of the three values under the key (tessora keeps a second set with a prefix).
struct ValueNames {
    QString Host = QStringLiteral("Host");
    QString FileName = QStringLiteral("FileName");
    QString UseLocal = QStringLiteral("UseLocal");
};

enum class UseLocalRule {
    Strict,      // a missing or non-integer UseLocal raises the registry's read error
    KeepOnError  // such a value is ignored and the flag keeps what it had
};

// Reads the values from the current user's hive and, when that gives no host and file,
// from the machine's (whose values then replace the user's). Keys are opened read-only
// and never created. Returns "host:file" when both are given, else an empty string; c
// keeps what it had for a hive without the key.
QString readConnection(const QString& key, Connection& c, const ValueNames& names = {},
                       UseLocalRule rule = UseLocalRule::Strict);

struct Credentials {
    QString UserName;
    QString Password;
};

// The user of a local (embedded) connection: the values LocalUserName and LocalPassword
// under the key (user hive first, then the machine's), "sysdba" and "846" when unset.
// The embedded engine does not check the password.
Credentials localCredentials(const QString& key);

} // namespace Krv3Settings
