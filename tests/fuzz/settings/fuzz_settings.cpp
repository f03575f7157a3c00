// libFuzzer target for the settings files: the input is read as an ini file and as a
// registry hive. A file that reads must take a new value, save it and read it back.
#include "platform/settings/IniError.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/Registry.h"
#include "platform/settings/RegistryError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// Saves sync to disk; in memory that costs nothing, so the run keeps its speed.
const QTemporaryDir& folder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/fuzz_settings-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz_settings-XXXXXX"));
    return dir;
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort(); // the fuzzer's own scratch file
}

void ini(const QByteArray& input)
{
    const QString path = folder().filePath(QStringLiteral("fuzz.ini"));
    put(path, input);
    try {
        qw::IniFile file(path);
        (void)file.readString(QStringLiteral("Options"), QStringLiteral("Host"));
        (void)file.readInteger(QStringLiteral("Options"), QStringLiteral("Port"), 0);
        file.writeString(QStringLiteral("Options"), QStringLiteral("Host"), QStringLiteral("сервер"));
        file.updateFile();
    } catch (const qw::IniError&) {
        return;
    }
    try {
        const qw::IniFile again(path);
        if (again.readString(QStringLiteral("Options"), QStringLiteral("Host")) != QStringLiteral("сервер"))
            std::abort(); // the written value does not read back
    } catch (const qw::IniError&) {
        std::abort(); // the file no longer reads after a save
    }
}

void hive(const QByteArray& input)
{
    const QString path = folder().filePath(QStringLiteral("registry.json"));
    put(path, input);
    qw::Registry::setHiveFile(qw::Hive::CurrentUser, path);
    qw::Registry::setHiveFile(qw::Hive::LocalMachine, folder().filePath(QStringLiteral("machine.json")));
    const QString key = QStringLiteral("SOFTWARE\\QUELLWERK\\KORVEL3");
    try {
        qw::Registry reg;
        if (reg.openKeyReadOnly(key)) {
            (void)reg.dataType(QStringLiteral("Host"));
            (void)reg.readString(QStringLiteral("Host"));
        }
    } catch (const qw::RegistryError&) {
    }
    try {
        qw::Registry reg;
        if (!reg.openKey(key, true))
            return;
        reg.writeString(QStringLiteral("Host"), QStringLiteral("сервер"));
    } catch (const qw::RegistryError&) {
        return;
    }
    try {
        qw::Registry reg(qw::Registry::Access::ReadOnly);
        if (!reg.openKeyReadOnly(key) || reg.readString(QStringLiteral("Host")) != QStringLiteral("сервер"))
            std::abort(); // the written value does not read back
    } catch (const qw::RegistryError&) {
        std::abort(); // the hive no longer reads after a save
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    ini(input);
    hive(input);
    return 0;
}
