#pragma once

#include <QString>

// Where ostrel finds its database and the database users it connects as.
//
// Local mode (an ostrel.ini beside the program) opens ostrel.gdb beside it; the user may
// be given in the ini file, section "Database", keys "UserName" and "Password".
// Server mode reads the key "\SOFTWARE\Quellwerk\Server" (user hive, then the machine's):
// "Host" and "File" locate the database, "ConnectUser"/"ConnectPassword" name the user of
// the first connection and "User"/"Password" the user the program works as. Unset values
// take the defaults below.
namespace OstrelSettings {

struct Credentials {
    QString UserName;
    QString Password;
};

Credentials defaultLocal();
Credentials defaultConnectAgent();
Credentials defaultTeacher();

// The local user from the ini file. A file that cannot be read gives the defaults and
// its error text in *error (empty otherwise).
Credentials localCredentials(const QString& iniFile, QString* error = nullptr);

struct ServerLocation {
    QString Host;
    QString File;
    Credentials Connect = defaultConnectAgent();
    Credentials Teacher = defaultTeacher();
};

} // namespace OstrelSettings
