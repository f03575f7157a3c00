/*
 * Supplies built-in credentials for the local user, the first-connection user and the working
 * user. It also reads the local user from an ini file, falling back to the built-in values key by
 * key.
 */
#include "psychology/OstrelSettings.h"

#include "platform/settings/IniError.h"
#include "platform/settings/IniFile.h"

namespace OstrelSettings {

Credentials defaultLocal()
{
    return {QStringLiteral("sysdba"), QStringLiteral("fernquill")};
}

Credentials defaultConnectAgent()
{
    return {QStringLiteral("ConnectAgent"), QStringLiteral("qowdrup")};
}

Credentials defaultTeacher()
{
    return {QStringLiteral("esubjectteacher"), QStringLiteral("wopsadurimecvalotnu,qexab")};
}

Credentials localCredentials(const QString& iniFile, QString* error)
{
    // The defaults go in first, so a missing key or an unreadable file leaves the built-in value.
    // Clearing error up front means an empty text afterwards stands for success.
    Credentials c = defaultLocal();
    if (error)
        error->clear();
    try {
        const qw::IniFile ini(iniFile);
        c.UserName = ini.readString(QStringLiteral("Database"), QStringLiteral("UserName"), c.UserName);
        c.Password = ini.readString(QStringLiteral("Database"), QStringLiteral("Password"), c.Password);
    } catch (const qw::IniError& e) {
        // Any ini file selects local mode, even one that cannot be read; the caller says so.
        if (error)
            *error = e.message();
    }
    return c;
}

} // namespace OstrelSettings
