// qwreg: reads and writes the registry stand-in's hives from scripts.
//
//   qwreg get user|machine <key> <name>
//   qwreg set user|machine <key> <name> sz|dword <value>
//
// get prints the value and exits 0, or exits 1 when the key or the value is missing.
// Usage errors and failures exit 2 with a message on stderr.

#include "platform/settings/Registry.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage: qwreg get user|machine <key> <name>\n"
               "       qwreg set user|machine <key> <name> sz|dword <value>\n",
               stderr);
    return 2;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "qwreg: %s\n", message.toUtf8().constData());
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Drops the program name, so args[0] is the command; fewer than four arguments cannot form
    // either command.
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 4)
        return usage();

    const QString &command = args[0];
    qw::Hive hive;
    if (args[1] == QLatin1String("user"))
        hive = qw::Hive::CurrentUser;
    else if (args[1] == QLatin1String("machine"))
        hive = qw::Hive::LocalMachine;
    else
        return usage();
    // Keys given to the tool are always taken from the root.
    QString key = args[2];
    // A key such as "SOFTWARE\X" becomes "\SOFTWARE\X", which Registry treats as absolute.
    if (!key.startsWith(QLatin1Char('\\')))
        key.prepend(QLatin1Char('\\'));
    const QString &name = args[3];

    try {
        if (command == QLatin1String("get") && args.size() == 4) {
            // A read-only accessor with openKeyReadOnly never creates a key or a hive file, so a
            // get on a fresh machine leaves nothing behind.
            qw::Registry reg(qw::Registry::Access::ReadOnly);
            reg.setRootKey(hive);
            if (!reg.openKeyReadOnly(key))
                return 1;
            // Asking the type first means a missing value exits 1. Calling readInteger on a
            // missing value would throw, and readString would print an empty line.
            switch (reg.dataType(name)) {
            case qw::Registry::DataType::None:
                return 1;
            case qw::Registry::DataType::String:
                std::printf("%s\n", reg.readString(name).toUtf8().constData());
                return 0;
            case qw::Registry::DataType::Integer:
                std::printf("%d\n", reg.readInteger(name));
                return 0;
            case qw::Registry::DataType::Other:
                // A value stored as neither string nor integer is a failure (exit 2), not a
                // missing value (exit 1).
                return fail(QStringLiteral("Invalid data type for '%1'").arg(name));
            }
        }

        if (command == QLatin1String("set") && args.size() == 6) {
            const QString &type = args[4];
            const QString &value = args[5];
            if (type != QLatin1String("sz") && type != QLatin1String("dword"))
                return usage();
            int number = 0;
            if (type == QLatin1String("dword")) {
                bool ok = false;
                // "0x1F" and "0X1F" are read as hex; any other text is read as decimal.
                const bool hex = value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
                const qlonglong n = hex ? value.mid(2).toLongLong(&ok, 16) : value.toLongLong(&ok, 10);
                // The range spans signed and unsigned 32-bit, so both -1 and 4294967295 are
                // accepted.
                if (!ok || n < -2147483648LL || n > 4294967295LL)
                    return fail(QStringLiteral("'%1' is not a 32-bit integer").arg(value));
                // The value goes through quint32 so that values above INT_MAX keep their bits:
                // 4294967295 (or 0xFFFFFFFF) becomes 0xFFFFFFFF and is stored as -1.
                number = static_cast<int>(static_cast<quint32>(n));
            }
            qw::Registry reg(qw::Registry::Access::ReadWrite);
            reg.setRootKey(hive);
            if (!reg.openKey(key, true)) {
                QString why = reg.createError();
                // The hint goes on its own line after the Registry's own reason.
                if (hive == qw::Hive::LocalMachine)
                    why += QStringLiteral("\nThe machine's file is shared by every account of the machine: "
                                          "write it as root (sudo), or write the current user's file with 'set user'.");
                // Names the key as the user typed it (args[2]), without the added leading
                // backslash.
                return fail(QStringLiteral("cannot create the key '%1' in %2: %3")
                                .arg(args[2], qw::Registry::hiveFile(hive), why));
            }
            if (type == QLatin1String("sz"))
                reg.writeString(name, value);
            else
                reg.writeInteger(name, number);
            return 0;
        }
    } catch (const qw::RegistryError &e) {
        return fail(e.message());
    }
    // Reached by an unknown command or by get or set with the wrong argument count.
    return usage();
}
