/*
 * Gives each of the two database kinds its value names and default local file under one shared
 * registry key, and reads or writes their connection data there.
 */
#include "programme/TszSettings.h"

#include "platform/settings/Registry.h"

namespace TszSettings {

QString key()
{
    return QStringLiteral("SOFTWARE\\QUELLWERK\\TESSORA");
}

Krv3Settings::ValueNames valueNames(int kind)
{
    Krv3Settings::ValueNames names;
    // Only the model kind is given named values here; the programme kind keeps the names
    // ValueNames starts with.
    if (kind == Krv3Database) {
        names.Host = QStringLiteral("Krv3Host");
        names.FileName = QStringLiteral("Krv3FileName");
        names.UseLocal = QStringLiteral("Krv3UseLocal");
    }
    return names;
}

QString localDefaultFile(int kind)
{
    return kind == Krv3Database ? QStringLiteral("Data\\meridankrv2.FDB") : QStringLiteral("Data\\tessora.FDB");
}

QString read(int kind, TConnectionData& data)
{
    return Krv3Settings::readConnection(key(), data, valueNames(kind), Krv3Settings::UseLocalRule::KeepOnError);
}

bool write(const TConnectionData& tsz, const TConnectionData& krv3)
{
    qw::Registry reg;
    reg.setRootKey(qw::Hive::CurrentUser);
    if (!reg.openKey(QStringLiteral("\\") + key(), true))
        return false;
    // Both kinds go into the same opened key, each under its own value names; the write calls'
    // results are not looked at, so true reports only that the key opened.
    for (int kind : {TszDatabase, Krv3Database}) {
        const TConnectionData& d = kind == TszDatabase ? tsz : krv3;
        const Krv3Settings::ValueNames names = valueNames(kind);
        reg.writeString(names.Host, d.Host);
        reg.writeString(names.FileName, d.FileName);
        reg.writeBool(names.UseLocal, d.UseLocal);
    }
    reg.closeKey();
    return true;
}

} // namespace TszSettings
