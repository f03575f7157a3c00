/*
 * Reads connection and local-login settings from the registry, trying the current user's hive
 * before the machine's. readConnection fills a Connection through readValues and joins host and
 * file with combined. It reads the machine hive only when the user hive gives an empty result.
 * localCredentials walks both hives in turn and takes each value from the first hive that has it.
 */
#include "model/Krv3Settings.h"

#include "platform/settings/Registry.h"
#include "platform/settings/RegistryError.h"

namespace Krv3Settings {

namespace {

void readValues(qw::Registry& reg, Connection& c, const ValueNames& names, UseLocalRule rule)
{
    c.Host = reg.readString(names.Host);
    c.FileName = reg.readString(names.FileName);
    // Under Strict a registry read error leaves this function, and readConnection too, after Host
    // and FileName have already been overwritten in c.
    if (rule == UseLocalRule::Strict) {
        c.UseLocal = reg.readInteger(names.UseLocal) != 0;
    } else {
        try {
            c.UseLocal = reg.readInteger(names.UseLocal) != 0;
        } catch (const qw::RegistryError&) {
            // keeps the flag it had
        }
    }
}

QString combined(const Connection& c)
{
    // Both parts are needed: a host without a file gives an empty string, which readConnection
    // takes as the cue to try the machine hive. For example, Host "srv" with FileName "db.fdb"
    // gives "srv:db.fdb".
    if (c.Host.isEmpty() || c.FileName.isEmpty())
        return QString();
    return c.Host + QLatin1Char(':') + c.FileName;
}

} // namespace

QString readConnection(const QString& key, Connection& c, const ValueNames& names, UseLocalRule rule)
{
    qw::Registry reg(qw::Registry::Access::ReadOnly);
    reg.setRootKey(qw::Hive::CurrentUser);
    if (reg.openKeyReadOnly(key))
        readValues(reg, c, names, rule);
    QString connStr = combined(c);
    if (connStr.isEmpty()) {
        // The user key is closed before the root changes. If the machine hive lacks the key, c
        // keeps the user hive's values and the result stays empty.
        reg.closeKey();
        reg.setRootKey(qw::Hive::LocalMachine);
        if (reg.openKeyReadOnly(key)) {
            readValues(reg, c, names, rule);
            connStr = combined(c);
        }
    }
    return connStr;
}

Credentials localCredentials(const QString& key)
{
    Credentials cr{QStringLiteral("sysdba"), QStringLiteral("846")};
    bool userSet = false, passwordSet = false;
    // Each value is taken on its own, so a user name from the user hive can pair with a password
    // from the machine hive. The flags stop the later hive from overriding a value already found.
    for (qw::Hive hive : {qw::Hive::CurrentUser, qw::Hive::LocalMachine}) {
        qw::Registry reg(qw::Registry::Access::ReadOnly);
        reg.setRootKey(hive);
        if (!reg.openKeyReadOnly(key))
            continue;
        if (!userSet && reg.valueExists(QStringLiteral("LocalUserName"))) {
            cr.UserName = reg.readString(QStringLiteral("LocalUserName"));
            userSet = true;
        }
        if (!passwordSet && reg.valueExists(QStringLiteral("LocalPassword"))) {
            cr.Password = reg.readString(QStringLiteral("LocalPassword"));
            passwordSet = true;
        }
    }
    return cr;
}

} // namespace Krv3Settings
