/*
 * Exercises the settings layer through Qt Test: the JSON-backed Registry with its per-user and
 * per-machine hive files, the IniFile reader and writer, the Cp1251 code-page conversion and the
 * external qwreg tool. Every test slot runs between init, which points both hives at fresh paths
 * inside a new temporary directory, and cleanup, which clears those paths and deletes the
 * directory, so no test sees another's files. Data-driven slots pair a _data function that fills
 * columns with a body that fetches them. The two error helpers turn thrown RegistryError and
 * IniError into strings that rows can compare. The full-disk test runs its write under a file-size
 * limit from the test support header and judges the result with its fault check.
 */
#include "platform/text/Cp1251.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/Registry.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>

using qw::Hive;
using qw::IniError;
using qw::IniFile;
using qw::Registry;
using qw::RegistryError;

namespace {

// Creates any missing parent folders, then writes the bytes in one call. QVERIFY and QCOMPARE
// return from this helper only, so a failed write marks the test failed while the caller keeps
// running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An unopenable file yields the marker "<missing>" rather than an empty array, so an absent file
// never compares equal to an expected empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// The message of the RegistryError `f` throws, or "<no error>".
QString registryErrorOf(const std::function<void()> &f)
{
    // Only RegistryError is caught; any other exception leaves the helper and reaches the test
    // framework.
    try {
        f();
    } catch (const RegistryError &e) {
        return e.message();
    }
    // Reached only when the lambda returned normally; tests compare against this exact marker.
    return QStringLiteral("<no error>");
}

// The same pattern as registryErrorOf, catching IniError instead.
QString iniErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const IniError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Defaults are two empty strings and false, so a key found in neither hive gives the empty
// connection the "nothing anywhere" row expects.
struct Connection
{
    QString host;
    QString fileName;
    bool useLocal = false;
};

// How the programs read their connection: the user's key first, the machine's only when
// the user's does not give both a host and a file.
Connection readConnection(const QString &key)
{
    Connection c;
    // Read-only access, so looking up the connection may not create hive files or keys.
    Registry reg(Registry::Access::ReadOnly);
    reg.setRootKey(Hive::CurrentUser);
    // Fails, without throwing, when the user hive file or the key does not exist; the fields then
    // stay at their defaults.
    if (reg.openKeyReadOnly(key)) {
        c.host = reg.readString(QStringLiteral("Host"));
        c.fileName = reg.readString(QStringLiteral("FileName"));
        c.useLocal = reg.readBool(QStringLiteral("UseLocal"));
    }
    // Either field empty sends the lookup to the machine hive. When that key opens, all three
    // fields are overwritten, so a user UseLocal of 1 is lost ("user has only the host" row). When
    // it does not open, the user's partial values remain ("user key only, no machine key" row).
    if (c.host.isEmpty() || c.fileName.isEmpty()) {
        // The same Registry object is reused; switching the root key makes the next open resolve
        // against the machine hive.
        reg.setRootKey(Hive::LocalMachine);
        if (reg.openKeyReadOnly(key)) {
            c.host = reg.readString(QStringLiteral("Host"));
            c.fileName = reg.readString(QStringLiteral("FileName"));
            c.useLocal = reg.readBool(QStringLiteral("UseLocal"));
        }
    }
    return c;
}

} // namespace

// Each private slot is one test; Qt Test calls init before and cleanup after every slot, and once
// per row in data-driven ones.
class TestSettings : public QObject
{
    Q_OBJECT

private:
    // Both hives live in subfolders of the temporary directory that exist only once something
    // writes there; several tests check that the folder stays absent.
    QString userHive() const { return m_dir->filePath(QStringLiteral("user/registry.json")); }
    QString machineHive() const { return m_dir->filePath(QStringLiteral("machine/registry.json")); }
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Replaced in init and destroyed in cleanup, which removes everything the previous test wrote.
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // A path set here takes precedence over the environment variables and the default
        // locations, as hiveFileLocation checks, so no test reads or writes a real hive.
        Registry::setHiveFile(Hive::CurrentUser, userHive());
        Registry::setHiveFile(Hive::LocalMachine, machineHive());
    }

    void cleanup()
    {
        // An empty path clears the override, returning Registry to the environment and default
        // lookup.
        Registry::setHiveFile(Hive::CurrentUser, QString());
        Registry::setHiveFile(Hive::LocalMachine, QString());
        m_dir.reset();
    }

    // ---- registry ----

    void hiveFileLocation()
    {
        // qgetenv returns a null array for an unset variable, which restore below turns back into
        // "unset".
        const QByteArray oldUser = qgetenv("QW_REGISTRY_USER");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        const QByteArray oldMachine = qgetenv("QW_REGISTRY_MACHINE");

        qputenv("QW_REGISTRY_USER", "/tmp/from-env.json");
        // The path set in init wins over QW_REGISTRY_USER.
        QCOMPARE(Registry::hiveFile(Hive::CurrentUser), userHive()); // the setter wins
        Registry::setHiveFile(Hive::CurrentUser, QString());
        // With the override cleared, the variable's value is used verbatim.
        QCOMPARE(Registry::hiveFile(Hive::CurrentUser), QStringLiteral("/tmp/from-env.json"));
        qunsetenv("QW_REGISTRY_USER");
        qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
        // Without QW_REGISTRY_USER, the user hive is XDG_CONFIG_HOME with a fixed subfolder and
        // file name appended.
        QCOMPARE(Registry::hiveFile(Hive::CurrentUser), QStringLiteral("/tmp/cfg/quellwerk/registry.json"));
        Registry::setHiveFile(Hive::LocalMachine, QString());
        qunsetenv("QW_REGISTRY_MACHINE");
        // With neither override nor QW_REGISTRY_MACHINE, the machine hive falls back to a fixed
        // path under /etc.
        QCOMPARE(Registry::hiveFile(Hive::LocalMachine), QStringLiteral("/etc/quellwerk/registry.json"));

        // Puts each variable back as it was before the test, unsetting those that were unset.
        const auto restore = [](const char *name, const QByteArray &value) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        restore("QW_REGISTRY_USER", oldUser);
        restore("XDG_CONFIG_HOME", oldConfig);
        restore("QW_REGISTRY_MACHINE", oldMachine);
    }

    void userThenMachine_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("machine");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("useLocal");

        // Backslashes are doubled because JSON escapes them, so the parsed key name holds single
        // backslashes. Every row that writes a machine hive uses this one.
        const QByteArray machine =
            R"({"keys":{"SOFTWARE\\QUELLWERK\\KORVEL3":{"Host":"mhost","FileName":"m.fdb","UseLocal":0}}})";
        QTest::newRow("user has both: machine not read")
            << QByteArray(R"({"keys":{"SOFTWARE\\QUELLWERK\\KORVEL3":{"Host":"uhost","FileName":"u.fdb","UseLocal":1}}})")
            << machine << "uhost" << "u.fdb" << true;
        // FileName is missing, so the machine key is read and replaces all three fields, turning
        // UseLocal from 1 to 0.
        QTest::newRow("user has only the host: machine replaces it")
            << QByteArray(R"({"keys":{"SOFTWARE\\QUELLWERK\\KORVEL3":{"Host":"uhost","UseLocal":1}}})")
            << machine << "mhost" << "m.fdb" << false;
        QTest::newRow("no user hive file") << QByteArray() << machine << "mhost" << "m.fdb" << false;
        // The machine hive exists but lacks the key, so the user's host and UseLocal stay and
        // fileName stays empty.
        QTest::newRow("user key only, no machine key")
            << QByteArray(R"({"keys":{"SOFTWARE\\QUELLWERK\\KORVEL3":{"Host":"uhost","UseLocal":1}}})")
            << QByteArray(R"({"keys":{"SOFTWARE\\OTHER":{}}})") << "uhost" << "" << true;
        QTest::newRow("nothing anywhere") << QByteArray() << QByteArray() << "" << "" << false;
        // Key paths and value names are matched regardless of case.
        QTest::newRow("names in another case")
            << QByteArray(R"({"keys":{"Software\\Quellwerk\\Korvel3":{"HOST":"uhost","filename":"u.fdb","uselocal":1}}})")
            << machine << "uhost" << "u.fdb" << true;
    }

    void userThenMachine()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, machine);
        // An empty column means no hive file at all; an empty file would count as damaged (see
        // damagedHive).
        if (!user.isEmpty())
            writeFile(userHive(), user);
        if (!machine.isEmpty())
            writeFile(machineHive(), machine);

        const Connection c = readConnection(QStringLiteral("SOFTWARE\\QUELLWERK\\KORVEL3"));
        QTEST(c.host, "host");
        QTEST(c.fileName, "fileName");
        QTEST(c.useLocal, "useLocal");
    }

    void readTypes_data()
    {
        // The two expected columns hold either the value read or the error message that read
        // throws.
        QTest::addColumn<QByteArray>("json"); // the value as stored
        QTest::addColumn<QString>("asString");  // or the error
        QTest::addColumn<QString>("asInteger"); // or the error

        const QString badType = QStringLiteral("Invalid data type for 'Value'");
        const QString noData = QStringLiteral("Failed to get data for 'Value'");
        // No conversion between types: any string, even "1", makes readInteger throw the type
        // error.
        QTest::newRow("string") << QByteArray(R"("Data\\x.fdb")") << "Data\\x.fdb" << badType;
        QTest::newRow("cyrillic string") << QByteArray(R"("Школа")") << "Школа" << badType;
        QTest::newRow("digits as a string") << QByteArray(R"("1")") << "1" << badType;
        QTest::newRow("integer") << QByteArray("1") << badType << "1";
        QTest::newRow("negative integer") << QByteArray("-7") << badType << "-7";
        // The unsigned 32-bit range is accepted and read as a signed int, so 4294967295
        // (0xFFFFFFFF) comes back as -1; one more, 4294967296, is refused.
        QTest::newRow("unsigned dword") << QByteArray("4294967295") << badType << "-1";
        QTest::newRow("beyond 32 bits") << QByteArray("4294967296") << badType << badType;
        QTest::newRow("fraction") << QByteArray("1.5") << badType << badType;
        // A JSON true has no readable type, yet in writeThenRead readInteger gives 1 for a value
        // from writeBool, so writeBool does not store a JSON boolean.
        QTest::newRow("boolean") << QByteArray("true") << badType << badType;
        QTest::newRow("null") << QByteArray("null") << badType << badType;
        QTest::newRow("list") << QByteArray("[1]") << badType << badType;
        // A missing value reads as an empty string without error, while readInteger throws "Failed
        // to get data".
        QTest::newRow("missing") << QByteArray() << "" << noData;
    }

    void readTypes()
    {
        QFETCH(QByteArray, json);
        // An empty column leaves the key with no values; otherwise the raw JSON becomes the value
        // named "Value".
        const QByteArray values = json.isEmpty() ? QByteArray("{}") : "{\"Value\":" + json + "}";
        writeFile(userHive(), "{\"keys\":{\"SOFTWARE\\\\T\":" + values + "}}");

        Registry reg(Registry::Access::ReadOnly);
        // No setRootKey call, so this opens the key in the user hive, the default root.
        QVERIFY(reg.openKeyReadOnly(QStringLiteral("SOFTWARE\\T")));
        QString s;
        const QString stringError = registryErrorOf([&] { s = reg.readString(QStringLiteral("Value")); });
        // Folds the result or the error into one string to compare against the column.
        QTEST(stringError == QLatin1String("<no error>") ? s : stringError, "asString");
        int n = 0;
        const QString intError = registryErrorOf([&] { n = reg.readInteger(QStringLiteral("Value")); });
        QTEST(intError == QLatin1String("<no error>") ? QString::number(n) : intError, "asInteger");
        // The lookup uses "value" against the stored "Value", so valueExists ignores case, and it
        // is true for every stored type, including those both reads refuse.
        QCOMPARE(reg.valueExists(QStringLiteral("value")), !json.isEmpty());
    }

    void readOnlyOpenCreatesNothing()
    {
        const QString key = QStringLiteral("SOFTWARE\\QUELLWERK\\KORVEL3");

        // No hive file: nothing may appear, whatever is asked.
        Registry reader(Registry::Access::ReadOnly);
        // With no hive file, neither a read-only open nor openKey with create true on a read-only
        // object succeeds.
        QVERIFY(!reader.openKeyReadOnly(key));
        QVERIFY(!reader.openKey(key, true));
        Registry writer;
        QVERIFY(!writer.openKeyReadOnly(key));
        // A writable object still creates nothing with openKeyReadOnly or with openKey and create
        // false.
        QVERIFY(!writer.openKey(key, false));
        QVERIFY(!QFileInfo::exists(userHive()));
        // Not even the hive's folder may appear.
        QVERIFY(!QFileInfo::exists(QFileInfo(userHive()).absolutePath()));

        // A hive holding another key stays byte for byte as it was.
        const QByteArray before = R"({"keys":{"SOFTWARE\\OTHER":{"A":"b"}}})";
        writeFile(userHive(), before);
        // With a hive present, the missing key is still not created by the read-only object.
        QVERIFY(!reader.openKeyReadOnly(key));
        QVERIFY(!reader.openKey(key, true));
        QVERIFY(!writer.openKeyReadOnly(key));
        // Failed opens leave the existing hive file byte for byte as written.
        QCOMPARE(readFile(userHive()), before);

        // A key opened for reading refuses writes.
        QVERIFY(writer.openKeyReadOnly(QStringLiteral("SOFTWARE\\OTHER")));
        // The writer has write access, but a key opened with openKeyReadOnly refuses writes with
        // this message.
        QVERIFY(registryErrorOf([&] { writer.writeString(QStringLiteral("A"), QStringLiteral("c")); })
                    .startsWith(QLatin1String("Failed to set data for 'A'")));
        // A read-only object refuses writes even on a key opened with openKey.
        QVERIFY(reader.openKey(QStringLiteral("SOFTWARE\\OTHER"), false));
        QVERIFY(registryErrorOf([&] { reader.writeInteger(QStringLiteral("A"), 1); })
                    .startsWith(QLatin1String("Failed to set data for 'A'")));
        // An object with no current key refuses writes too.
        Registry closed;
        QVERIFY(registryErrorOf([&] { closed.writeBool(QStringLiteral("A"), true); })
                    .startsWith(QLatin1String("Failed to set data for 'A'")));
        // None of the refused writes reached the file.
        QCOMPARE(readFile(userHive()), before);
    }

    void keyResolution_data()
    {
        // Opened before the key under test; an empty value starts from no current key.
        QTest::addColumn<QString>("first"); // opened before, empty for none
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("path"); // current path afterwards
        QTest::addColumn<QString>("host"); // "Host" read afterwards

        // The hive stores only the full path as one JSON name, yet its leading components open as
        // keys (row "an intermediate key exists"), while a partial component does not (row "a
        // prefix of a name is not a key").
        QTest::newRow("relative from the root") << "" << "SOFTWARE\\Quellwerk\\Server" << true
                                                << "SOFTWARE\\Quellwerk\\Server" << "srv";
        QTest::newRow("absolute") << "" << "\\SOFTWARE\\Quellwerk\\Server" << true
                                  << "SOFTWARE\\Quellwerk\\Server" << "srv";
        // currentPath keeps the case as it was typed, without the leading backslash.
        QTest::newRow("absolute in another case") << "" << "\\software\\QUELLWERK\\server" << true
                                                  << "software\\QUELLWERK\\server" << "srv";
        // A path without a leading backslash is appended to the current key's path.
        QTest::newRow("relative to the current key") << "\\SOFTWARE" << "Quellwerk\\Server" << true
                                                     << "SOFTWARE\\Quellwerk\\Server" << "srv";
        QTest::newRow("absolute ignores the current key") << "\\SOFTWARE\\Quellwerk" << "\\SOFTWARE\\Quellwerk\\Server"
                                                          << true << "SOFTWARE\\Quellwerk\\Server" << "srv";
        // Resolved against the current key, this names SOFTWARE\Quellwerk\SOFTWARE\Quellwerk,
        // which does not exist; the current key stays as it was.
        QTest::newRow("relative does not restart at the root")
            << "\\SOFTWARE\\Quellwerk" << "SOFTWARE\\Quellwerk" << false << "SOFTWARE\\Quellwerk" << "";
        QTest::newRow("an intermediate key exists") << "" << "\\SOFTWARE\\Quellwerk" << true
                                                    << "SOFTWARE\\Quellwerk" << "";
        // A failed open keeps the previous key, so Host is still read from it.
        QTest::newRow("missing key keeps the current one")
            << "\\SOFTWARE\\Quellwerk\\Server" << "\\SOFTWARE\\Missing" << false
            << "SOFTWARE\\Quellwerk\\Server" << "srv";
        // No key open: the current path is empty and readString returns an empty string.
        QTest::newRow("a prefix of a name is not a key") << "" << "\\SOFTWARE\\Quell" << false << "" << "";
    }

    void keyResolution()
    {
        QFETCH(QString, first);
        QFETCH(QString, key);
        writeFile(userHive(), R"({"keys":{"SOFTWARE\\Quellwerk\\Server":{"Host":"srv","File":"/db/x.gdb"}}})");

        Registry reg(Registry::Access::ReadOnly);
        if (!first.isEmpty())
            QVERIFY(reg.openKeyReadOnly(first));
        // keyExists runs first from the same starting key and must agree with the open's result,
        // so the "opens" column is checked twice.
        const bool exists = reg.keyExists(key);
        QTEST(reg.openKeyReadOnly(key), "opens");
        QTEST(exists, "opens");
        QTEST(reg.currentPath(), "path");
        QTEST(reg.readString(QStringLiteral("Host")), "host");
    }

    void writeThenRead()
    {
        // The folder of the hive does not exist yet.
        Registry writer;
        // Creating the key also creates the hive file and its missing folder.
        QVERIFY(writer.openKey(QStringLiteral("\\SOFTWARE\\QUELLWERK\\TESSORA"), true));
        QVERIFY(QFileInfo::exists(userHive()));
        writer.writeString(QStringLiteral("Host"), QStringLiteral("сервер"));
        writer.writeString(QStringLiteral("FileName"), QStringLiteral("C:\\Data\\tessora.FDB"));
        writer.writeBool(QStringLiteral("UseLocal"), true);
        writer.writeInteger(QStringLiteral("Count"), -42);
        writer.writeString(QStringLiteral("Digits"), QStringLiteral("7"));
        // A name differing only in case replaces the existing value instead of adding one; the
        // stored name keeps its first spelling, "Host", as the key list below shows.
        writer.writeString(QStringLiteral("HOST"), QStringLiteral("srv2")); // same value, other case
        writer.closeKey();

        Registry reader(Registry::Access::ReadOnly);
        // Opened by an all-lowercase path, so key lookup is case-insensitive.
        QVERIFY(reader.openKeyReadOnly(QStringLiteral("software\\quellwerk\\tessora")));
        QCOMPARE(reader.readString(QStringLiteral("host")), QStringLiteral("srv2"));
        QCOMPARE(reader.readString(QStringLiteral("FileName")), QStringLiteral("C:\\Data\\tessora.FDB"));
        // writeBool stores a number that readInteger returns as 1.
        QCOMPARE(reader.readInteger(QStringLiteral("UseLocal")), 1);
        QCOMPARE(reader.readInteger(QStringLiteral("Count")), -42);
        // A string of digits stays a String, and readInteger on it throws.
        QCOMPARE(reader.dataType(QStringLiteral("Digits")), Registry::DataType::String);
        QVERIFY(registryErrorOf([&] { reader.readInteger(QStringLiteral("Digits")); }) != QLatin1String("<no error>"));
        QVERIFY(registryErrorOf([&] { reader.readString(QStringLiteral("UseLocal")); }) != QLatin1String("<no error>"));

        // One value per name, and the machine's hive untouched.
        const QJsonObject values = QJsonDocument::fromJson(readFile(userHive()))
                                       .object()
                                       .value(QLatin1String("keys"))
                                       .toObject()
                                       .value(QLatin1String("SOFTWARE\\QUELLWERK\\TESSORA"))
                                       .toObject();
        // The key is stored under the path as given to openKey, without the leading backslash.
        QCOMPARE(values.keys(), (QStringList{"Count", "Digits", "FileName", "Host", "UseLocal"}));
        // Writing the user hive leaves the machine hive uncreated.
        QVERIFY(!QFileInfo::exists(machineHive()));
    }

    void damagedHive_data()
    {
        // Each row is content a hive file might hold; all must raise an error rather than read as
        // an empty registry.
        QTest::addColumn<QByteArray>("content");
        // What a write that ran out of space left behind is not "no settings".
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blanks only") << QByteArray(" \n");
        QTest::newRow("not json") << QByteArray("Host=srv\n");
        QTest::newRow("cut short") << QByteArray(R"({"keys":{"A":{"Host":"x")");
        QTest::newRow("top level list") << QByteArray("[]");
        QTest::newRow("keys not an object") << QByteArray(R"({"keys":[1]})");
        QTest::newRow("key not an object") << QByteArray(R"({"keys":{"A":"x"}})");
        // The explicit length keeps the leading zero byte, which would otherwise end the literal.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
    }

    void damagedHive()
    {
        QFETCH(QByteArray, content);
        writeFile(userHive(), content);

        Registry reg;
        const QString error = registryErrorOf([&] { reg.openKeyReadOnly(QStringLiteral("A")); });
        // Opening throws, and the message names the hive file.
        QVERIFY2(error.contains(userHive()), qPrintable(error));
        // Creating a key must not overwrite what is there.
        QVERIFY(registryErrorOf([&] { reg.openKey(QStringLiteral("B"), true); }) != QLatin1String("<no error>"));
        QCOMPARE(readFile(userHive()), content);
    }

    // A full disk while a settings file is rewritten: the old file stays byte for byte and
    // the writer says so in Russian. Short content sits in a write buffer until the file is
    // closed, long content is written straight through: both paths fail.
    void fullDiskKeepsSettingsFile_data()
    {
        // True writes the user hive, false an ini file.
        QTest::addColumn<bool>("registry");
        QTest::addColumn<int>("valueSize");
        // 300 characters stay within a write buffer, 100000 are written straight through, as the
        // comment above describes.
        QTest::newRow("ini, short value") << false << 300;
        QTest::newRow("ini, long value") << false << 100000;
        QTest::newRow("registry, short value") << true << 300;
        QTest::newRow("registry, long value") << true << 100000;
    }

    void fullDiskKeepsSettingsFile()
    {
        QFETCH(bool, registry);
        QFETCH(int, valueSize);
        const QString file = registry ? userHive() : path(QStringLiteral("s.ini"));
        // First writes a small settings file so there is a known "before" to compare against.
        if (registry) {
            Registry reg;
            QVERIFY(reg.openKey(QStringLiteral("SOFTWARE\\QUELLWERK\\KORVEL3"), true));
            reg.writeString(QStringLiteral("Host"), QStringLiteral("school-server"));
        } else {
            writeFile(file, "[Database]\r\nName=Data\\health.fdb\r\n");
        }
        const QByteArray before = readFile(file);
        const QString value(valueSize, QLatin1Char('x'));

        // The limit is the old size plus 100 bytes. The ini file is 34 bytes, so the limit is 134
        // and even a 300-character value exceeds it. The lambda returns the thrown message, "<not
        // opened>" when the key cannot be opened, or an empty string when nothing failed.
        const qw::test::LimitedRun run = qw::test::underFileSizeLimit(before.size() + 100, [&] {
            try {
                if (registry) {
                    Registry reg;
                    if (!reg.openKey(QStringLiteral("SOFTWARE\\QUELLWERK\\KORVEL3"), true))
                        return QStringLiteral("<not opened>");
                    reg.writeString(QStringLiteral("FileName"), value);
                } else {
                    IniFile ini(file);
                    ini.writeString(QStringLiteral("Database"), QStringLiteral("Name"), value);
                    // The ini change is written to the file by updateFile.
                    ini.updateFile();
                }
            } catch (const RegistryError &e) {
                return e.message();
            } catch (const IniError &e) {
                return e.message();
            }
            return QString();
        });
        // A non-empty result describes how the run departed from the expected outcome and is
        // printed on failure.
        const QString fault = qw::test::fullDiskFault(run, file, before);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void unwritableHive()
    {
        // The hive's folder would have to be made inside a file.
        writeFile(path(QStringLiteral("plain")), "x");
        // The hive's folder would have to be a path inside the plain file, so it cannot be
        // created.
        Registry::setHiveFile(Hive::CurrentUser, path(QStringLiteral("plain/registry.json")));
        Registry reg;
        // Failure here is a false return, not an exception, and leaves no current key.
        QVERIFY(!reg.openKey(QStringLiteral("SOFTWARE\\X"), true));
        QVERIFY(!reg.hasCurrentKey());
    }

    // ---- qwreg ----

    void qwregTool()
    {
        // The child process cannot see setHiveFile, so both hives are passed through the
        // environment. Returns the exit code, -100 when the tool runs longer than 30 seconds, and
        // -101 when it did not exit normally; out, when given, receives standard output.
        const auto run = [&](const QStringList &args, QByteArray *out = nullptr) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QW_REGISTRY_USER"), userHive());
            env.insert(QStringLiteral("QW_REGISTRY_MACHINE"), machineHive());
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(QWREG_PATH), args);
            if (!p.waitForFinished(30000))
                return -100;
            if (out)
                *out = p.readAllStandardOutput();
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -101;
        };
        const QString key = QStringLiteral("SOFTWARE\\QUELLWERK\\KORVEL3");
        QByteArray out;

        // Exit code 1 means the value was not found (missing file, key or value); 2 means rejected
        // arguments (lines below); 0 means success.
        QCOMPARE(run({"get", "machine", key, "Host"}), 1);
        QCOMPARE(run({"set", "machine", key, "Host", "sz", "Школа-сервер"}), 0);
        QCOMPARE(run({"set", "machine", key, "UseLocal", "dword", "1"}), 0);
        // dword data accepts hexadecimal and is read back as a signed value, so 0xFFFFFFFF prints
        // as -1.
        QCOMPARE(run({"set", "machine", key, "Mask", "dword", "0xFFFFFFFF"}), 0);
        // The name is looked up regardless of case; the value is printed in UTF-8 with a trailing
        // newline.
        QCOMPARE(run({"get", "machine", key, "host"}, &out), 0);
        QCOMPARE(QString::fromUtf8(out), QStringLiteral("Школа-сервер\n"));
        QCOMPARE(run({"get", "machine", key, "Mask"}, &out), 0);
        QCOMPARE(out, QByteArray("-1\n"));
        QCOMPARE(run({"get", "machine", key, "Missing"}), 1);
        QCOMPARE(run({"get", "user", key, "Host"}), 1);
        // A failed get on the user hive does not create its file.
        QVERIFY(!QFileInfo::exists(userHive()));

        // Words and values above 32 bits are refused as dword data, as are an unknown type,
        // missing type and data, and an unknown hive name.
        QCOMPARE(run({"set", "machine", key, "UseLocal", "dword", "yes"}), 2);
        QCOMPARE(run({"set", "machine", key, "UseLocal", "dword", "4294967296"}), 2);
        QCOMPARE(run({"set", "machine", key, "UseLocal", "binary", "1"}), 2);
        QCOMPARE(run({"set", "machine", key, "UseLocal"}), 2);
        QCOMPARE(run({"get", "everyone", key, "Host"}), 2);

        // The Registry class reads what the tool wrote, so both use the same file format.
        Registry reg(Registry::Access::ReadOnly);
        reg.setRootKey(Hive::LocalMachine);
        QVERIFY(reg.openKeyReadOnly(key));
        QCOMPARE(reg.readInteger(QStringLiteral("UseLocal")), 1);
        QCOMPARE(reg.readString(QStringLiteral("Host")), QStringLiteral("Школа-сервер"));
    }

    // A machine file that cannot be written: qwreg says why, and how the file is meant to
    // be written, instead of only that it could not.
    void qwregRefusalGivesItsReason()
    {
        // An empty file named "etc" blocks the folder the machine hive needs.
        QFile blocker(path(QStringLiteral("etc")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QW_REGISTRY_USER"), userHive());
        env.insert(QStringLiteral("QW_REGISTRY_MACHINE"), path(QStringLiteral("etc/quellwerk/registry.json")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QWREG_PATH), {QStringLiteral("set"), QStringLiteral("machine"),
                                             QStringLiteral("\\SOFTWARE\\Quellwerk\\Server"), QStringLiteral("Host"),
                                             QStringLiteral("sz"), QStringLiteral("school-server")});
        QVERIFY(p.waitForFinished(30000));
        // The refusal is reported with exit code 2.
        QCOMPARE(p.exitCode(), 2);
        const QString said = QString::fromUtf8(p.readAllStandardError());
        // The error output must say, in Russian, that the folder could not be created, and mention
        // sudo.
        QVERIFY2(said.contains(QStringLiteral("Не удалось создать папку")) && said.contains(QStringLiteral("sudo")),
                 qPrintable(said));
    }

    // ---- ini files ----

    void iniRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        // "<default>" is the default passed to readString, so it marks a key that was not found.
        QTest::addColumn<QString>("expected"); // "<default>" when the key is not found

        const QByteArray db = "[Database]\nName=Data\\health.fdb\n";
        QTest::newRow("plain") << db << "Database" << "Name" << "Data\\health.fdb";
        QTest::newRow("names in another case") << db << "DATABASE" << "name" << "Data\\health.fdb";
        // Backslash sequences are literal; no escapes are interpreted.
        QTest::newRow("backslashes literal") << QByteArray("[D]\nName=\\\\srv\\share\\n\\t.fdb\n") << "D" << "Name"
                                             << "\\\\srv\\share\\n\\t.fdb";
        // Spaces around section names, keys and values are trimmed.
        QTest::newRow("whitespace trimmed") << QByteArray("  [ Database ]  \n  Name  =  Data\\x.fdb  \n")
                                            << "Database" << "Name" << "Data\\x.fdb";
        QTest::newRow("crlf") << QByteArray("[Database]\r\nName=x.fdb\r\n") << "Database" << "Name" << "x.fdb";
        // One pair of surrounding double quotes is removed, keeping the spaces inside; a lone
        // quote stays part of the value.
        QTest::newRow("quotes dropped") << QByteArray("[D]\nName=\" a b \"\n") << "D" << "Name" << " a b ";
        QTest::newRow("unmatched quote kept") << QByteArray("[D]\nName=\"a\n") << "D" << "Name" << "\"a";
        QTest::newRow("equals in the value") << QByteArray("[D]\nName=a=b\n") << "D" << "Name" << "a=b";
        QTest::newRow("empty value") << QByteArray("[D]\nName=\n") << "D" << "Name" << "";
        // A line starting with ';' is a comment.
        QTest::newRow("comment line") << QByteArray("[D]\n;Name=x\n") << "D" << "Name" << "<default>";
        QTest::newRow("key before any section") << QByteArray("Name=x\n[D]\n") << "D" << "Name" << "<default>";
        QTest::newRow("key of the next section") << QByteArray("[D]\n[E]\nName=x\n") << "D" << "Name" << "<default>";
        // The first occurrence wins, both for a key repeated in another case and for a section
        // repeated in another case.
        QTest::newRow("first of two keys") << QByteArray("[D]\nName=1\nNAME=2\n") << "D" << "Name" << "1";
        QTest::newRow("first of two sections") << QByteArray("[D]\nName=1\n[d]\nName=2\n") << "d" << "Name" << "1";
        QTest::newRow("line without equals") << QByteArray("[D]\nName\n") << "D" << "Name" << "<default>";
        // "[D" is not a section header, so Name=x stands before any section.
        QTest::newRow("no closing bracket") << QByteArray("[D\nName=x\n") << "D" << "Name" << "<default>";
        // Case-insensitive matching covers Cyrillic names too.
        QTest::newRow("cyrillic names") << QByteArray("[База]\nИмя=Школа №5\n") << "база" << "ИМЯ" << "Школа №5";
        // A leading UTF-8 byte order mark is skipped.
        QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBF[D]\nName=x\n") << "D" << "Name" << "x";
        QTest::newRow("no newline at the end") << QByteArray("[D]\nName=x") << "D" << "Name" << "x";
        QTest::newRow("empty file") << QByteArray() << "D" << "Name" << "<default>";
    }

    void iniRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        writeFile(path(QStringLiteral("t.ini")), content);

        const IniFile ini(path(QStringLiteral("t.ini")));
        QTEST(ini.readString(section, key, QStringLiteral("<default>")), "expected");
        QFETCH(QString, expected);
        // valueExists agrees with whether readString found the key.
        QCOMPARE(ini.valueExists(section, key), expected != QLatin1String("<default>"));
    }

    void iniNumbers_data()
    {
        QTest::addColumn<QString>("text");
        // -99 is returned whenever the text is not a whole number in int range.
        QTest::addColumn<int>("integer"); // read with default -99
        // The default is true, so unreadable text also gives true; only "0" reads false.
        QTest::addColumn<bool>("boolean"); // read with default true

        QTest::newRow("decimal") << "12" << 12 << true;
        QTest::newRow("spaces") << " 7 " << 7 << true;
        QTest::newRow("negative") << "-3" << -3 << true;
        QTest::newRow("zero") << "0" << 0 << false;
        // "$" and "0x" both mark hexadecimal; a leading zero does not mean octal.
        QTest::newRow("dollar hex") << "$1F" << 31 << true;
        QTest::newRow("0x hex") << "0x10" << 16 << true;
        QTest::newRow("leading zero is decimal") << "010" << 10 << true;
        QTest::newRow("word") << "yes" << -99 << true;
        QTest::newRow("trailing text") << "12ab" << -99 << true;
        // 99999999999 is beyond int and falls back to the default.
        QTest::newRow("too large") << "99999999999" << -99 << true;
        QTest::newRow("empty") << "" << -99 << true;
    }

    void iniNumbers()
    {
        QFETCH(QString, text);
        writeFile(path(QStringLiteral("n.ini")), "[S]\nK=" + text.toUtf8() + "\n");
        const IniFile ini(path(QStringLiteral("n.ini")));
        // Lowercase section and key names check case-insensitive lookup.
        QTEST(ini.readInteger(QStringLiteral("s"), QStringLiteral("k"), -99), "integer");
        QTEST(ini.readBool(QStringLiteral("s"), QStringLiteral("k"), true), "boolean");
    }

    // Files that may hold passwords are the owner's alone when they are created; the
    // machine's hive is read by every user and an existing ini file keeps its permissions.
    void settingsFilePermissions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("expected");
        // On Unix QFile::permissions sets the User flags for the current user, who owns the file,
        // so they accompany the Owner flags; ownerOnly is mode 0600 and shared is 0644.
        const int ownerOnly = int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        const int shared = ownerOnly | int(QFile::ReadGroup | QFile::ReadOther);
        QTest::newRow("user hive, new") << "user" << false << ownerOnly;
        // The file is first written at 0644 under the umask below and must end up owner-only after
        // the Registry write.
        QTest::newRow("user hive, readable by others before") << "user" << true << ownerOnly;
        QTest::newRow("machine hive, new") << "machine" << false << shared;
        QTest::newRow("ini file, new") << "ini" << false << ownerOnly;
        // An existing ini file keeps its 0644.
        QTest::newRow("ini file, existing") << "ini" << true << shared;
    }

    void settingsFilePermissions()
    {
        QFETCH(QString, kind);
        QFETCH(bool, existing);
        QFETCH(int, expected);
        // A fixed umask of 022 makes the expected modes independent of the user running the tests;
        // the old mask is restored before comparing.
        const mode_t oldMask = ::umask(022);
        const QString file = kind == QLatin1String("user") ? userHive()
            : kind == QLatin1String("machine")             ? machineHive()
                                                           : path(QStringLiteral("p.ini"));
        if (existing) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            // The hive gets an empty JSON object, the ini file one empty section.
            writeFile(file, kind == QLatin1String("ini") ? QByteArray("[A]\r\n") : QByteArray("{}"));
        }
        if (kind == QLatin1String("ini")) {
            IniFile ini(file);
            ini.writeString(QStringLiteral("Database"), QStringLiteral("Password"), QStringLiteral("секрет"));
            ini.updateFile();
        } else {
            Registry reg;
            reg.setRootKey(kind == QLatin1String("user") ? Hive::CurrentUser : Hive::LocalMachine);
            QVERIFY(reg.openKey(QStringLiteral("SOFTWARE\\QUELLWERK\\TESSORA"), true));
            reg.writeString(QStringLiteral("Password"), QStringLiteral("секрет"));
        }
        ::umask(oldMask);
        QCOMPARE(int(QFile::permissions(file)), expected);
    }

    void iniWriteKeepsOtherLines()
    {
        // Comments, blank lines and a line without '=' must all survive the rewrite.
        const QByteArray before = "; settings of the health program\r\n"
                                  "\r\n"
                                  "[Database]\r\n"
                                  "  name = Data\\old.fdb  \r\n"
                                  "; the server is not used\r\n"
                                  "Server=\r\n"
                                  "\r\n"
                                  "[Window]\r\n"
                                  "Left=10\r\n"
                                  "odd line\r\n"
                                  "[Obsolete]\r\n"
                                  "X=1\r\n";
        writeFile(path(QStringLiteral("w.ini")), before);

        IniFile ini(path(QStringLiteral("w.ini")));
        // The existing key is found regardless of case; its line keeps the file's spelling "name"
        // but loses the spaces around it.
        ini.writeString(QStringLiteral("DATABASE"), QStringLiteral("Name"), QStringLiteral("Data\\health.fdb"));
        // A new key goes after the section's last non-blank line, before the blank line that
        // follows it.
        ini.writeInteger(QStringLiteral("database"), QStringLiteral("Port"), 3050);
        // A value with outer spaces is written in quotes so that reading it back trims nothing, as
        // checked at the end.
        ini.writeString(QStringLiteral("Window"), QStringLiteral("Caption"), QStringLiteral("  Окно  "));
        // Only the key line goes; "odd line" stays in its section.
        ini.deleteKey(QStringLiteral("window"), QStringLiteral("LEFT"));
        // Removes the header and all its lines; sectionExists reports this before the file is
        // written.
        ini.eraseSection(QStringLiteral("obsolete"));
        // A new section is appended at the end, with CRLF line ends like the rest of the file.
        ini.writeString(QStringLiteral("New"), QStringLiteral("Key"), QStringLiteral("v"));
        QVERIFY(!ini.sectionExists(QStringLiteral("Obsolete")));
        ini.updateFile();

        const QByteArray after = "; settings of the health program\r\n"
                                 "\r\n"
                                 "[Database]\r\n"
                                 "name=Data\\health.fdb\r\n"
                                 "; the server is not used\r\n"
                                 "Server=\r\n"
                                 "Port=3050\r\n"
                                 "\r\n"
                                 "[Window]\r\n"
                                 "odd line\r\n"
                                 "Caption=\"  Окно  \"\r\n"
                                 "[New]\r\n"
                                 "Key=v\r\n";
        QCOMPARE(readFile(path(QStringLiteral("w.ini"))), after);

        const IniFile again(path(QStringLiteral("w.ini")));
        QCOMPARE(again.readString(QStringLiteral("Window"), QStringLiteral("Caption")), QStringLiteral("  Окно  "));
        QCOMPARE(again.readInteger(QStringLiteral("Database"), QStringLiteral("Port"), 0), 3050);
    }

    void iniRewriteUnchanged_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("encoding");

        // Each encoding is detected from the bytes, and rewriting with no changes reproduces them
        // exactly, including the mark, line ends and a missing final newline.
        QTest::newRow("utf-8") << QByteArray("[База]\nИмя=x\n") << int(IniFile::Encoding::Utf8);
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF[D]\r\nN=ё\r\n") << int(IniFile::Encoding::Utf8Bom);
        QTest::newRow("windows-1251") << QByteArray("[\xC1\xE0\xE7\xE0]\r\n\xC8\xEC\xFF=\xB9 5\r\n")
                                      << int(IniFile::Encoding::Cp1251);
        // The explicit length keeps the zero bytes of UTF-16.
        QTest::newRow("utf-16 with mark") << QByteArray("\xFF\xFE[\0D\0]\0\r\0\n\0N\0=\0\x16\x04\r\0\n\0", 22)
                                          << int(IniFile::Encoding::Utf16LeBom);
        QTest::newRow("no newline at the end") << QByteArray("[D]\nN=x") << int(IniFile::Encoding::Utf8);
    }

    void iniRewriteUnchanged()
    {
        QFETCH(QByteArray, content);
        writeFile(path(QStringLiteral("r.ini")), content);
        IniFile ini(path(QStringLiteral("r.ini")));
        QTEST(int(ini.encoding()), "encoding");
        ini.updateFile();
        QCOMPARE(readFile(path(QStringLiteral("r.ini"))), content);
    }

    void iniWindows1251()
    {
        // "[Соединение]\r\nИмя=Data\Школа №5.fdb\r\n" as a Windows program writes it.
        const QByteArray cp1251 = "[\xD1\xEE\xE5\xE4\xE8\xED\xE5\xED\xE8\xE5]\r\n"
                                  "\xC8\xEC\xFF=Data\\\xD8\xEA\xEE\xEB\xE0 \xB9" "5.fdb\r\n";
        writeFile(path(QStringLiteral("c.ini")), cp1251);

        IniFile ini(path(QStringLiteral("c.ini")));
        // Bytes that are not valid UTF-8 are read as the Cyrillic code page.
        QCOMPARE(ini.encoding(), IniFile::Encoding::Cp1251);
        QCOMPARE(ini.readString(QStringLiteral("соединение"), QStringLiteral("имя")),
                 QStringLiteral("Data\\Школа №5.fdb"));

        // Written back in the same code page.
        ini.writeString(QStringLiteral("Соединение"), QStringLiteral("Ёлка"), QStringLiteral("ё"));
        ini.updateFile();
        QCOMPARE(readFile(path(QStringLiteral("c.ini"))), cp1251 + "\xA8\xEB\xEA\xE0=\xB8\r\n");

        // A character the code page lacks is refused, and the file stays as it was.
        const QByteArray saved = readFile(path(QStringLiteral("c.ini")));
        // writeString accepts the character; updateFile throws with a message naming it and leaves
        // the file unchanged.
        ini.writeString(QStringLiteral("Соединение"), QStringLiteral("Snow"), QStringLiteral("☃"));
        const QString error = iniErrorOf([&] { ini.updateFile(); });
        QVERIFY2(error.contains(QStringLiteral("☃")), qPrintable(error));
        QCOMPARE(readFile(path(QStringLiteral("c.ini"))), saved);
    }

    void cp1251Table_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("codePoint");
        QTest::newRow("ascii") << 0x41 << 0x41;
        QTest::newRow("А") << 0xC0 << 0x0410;
        QTest::newRow("я") << 0xFF << 0x044F;
        QTest::newRow("Ё") << 0xA8 << 0x0401;
        QTest::newRow("ё") << 0xB8 << 0x0451;
        QTest::newRow("№") << 0xB9 << 0x2116;
        QTest::newRow("€") << 0x88 << 0x20AC;
        QTest::newRow("Ђ") << 0x80 << 0x0402;
        QTest::newRow("no-break space") << 0xA0 << 0x00A0;
        QTest::newRow("ї") << 0xBF << 0x0457;
        // A byte the code page leaves unassigned decodes to the code point of the same number, so
        // every byte decodes and encodes back.
        QTest::newRow("unassigned") << 0x98 << 0x0098;
    }

    void cp1251Table()
    {
        QFETCH(int, byte);
        QFETCH(int, codePoint);
        const QString decoded = qw::Cp1251::decode(QByteArray(1, char(byte)));
        QCOMPARE(decoded.size(), 1);
        QCOMPARE(int(decoded[0].unicode()), codePoint);
        // byteFor is the inverse of decode for each row.
        QCOMPARE(qw::Cp1251::byteFor(char16_t(codePoint)), byte);
    }

    void cp1251AllBytesRoundTrip()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = qw::Cp1251::decode(all);
        // 256 distinct characters for 256 bytes means no two bytes decode alike, so encoding
        // restores the exact bytes.
        QCOMPARE(QSet<QChar>(text.begin(), text.end()).size(), 256);
        QCOMPARE(qw::Cp1251::encode(text).value_or(QByteArray("<none>")), all);
        // A character with no byte in the table makes encode return an empty optional.
        QVERIFY(!qw::Cp1251::encode(QStringLiteral("Ω")).has_value());
    }

    void iniRefusedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error"); // part of the message

        // One byte over maxFileSize is refused; iniLargestFileAccepted shows that exactly
        // maxFileSize loads.
        QByteArray big(IniFile::maxFileSize + 1, 'a');
        QTest::newRow("too large") << big << "too large";
        // The explicit length keeps the zero byte that marks a binary file.
        QTest::newRow("binary") << QByteArray("[D]\nN=\0x\n", 9) << "not a text file";
        // A UTF-16 mark followed by an odd byte count is refused.
        QTest::newRow("odd utf-16") << QByteArray("\xFF\xFE[\0D", 5) << "not a text file";
        // A UTF-8 mark over invalid UTF-8 is refused rather than read in the code page.
        QTest::newRow("utf-8 mark over other bytes") << QByteArray("\xEF\xBB\xBF[\xC4]\n") << "not UTF-8";
    }

    void iniRefusedFiles()
    {
        QFETCH(QByteArray, content);
        writeFile(path(QStringLiteral("bad.ini")), content);
        QFETCH(QString, error);
        // The constructor throws; the message names the file and the reason.
        const QString message = iniErrorOf([&] { IniFile ini(path(QStringLiteral("bad.ini"))); });
        QVERIFY2(message.contains(path(QStringLiteral("bad.ini"))), qPrintable(message));
        QVERIFY2(message.contains(error), qPrintable(message));
    }

    void iniLargestFileAccepted()
    {
        QByteArray data = "[D]\nN=x\n";
        // Pads with ';' to exactly maxFileSize bytes, one long comment line with no final newline.
        data.append(QByteArray(IniFile::maxFileSize - data.size(), ';'));
        writeFile(path(QStringLiteral("max.ini")), data);
        const IniFile ini(path(QStringLiteral("max.ini")));
        QCOMPARE(ini.readString(QStringLiteral("D"), QStringLiteral("N")), QStringLiteral("x"));
    }

    void iniMissingFile()
    {
        const QString file = path(QStringLiteral("sub/none.ini"));
        // A missing file is not an error: reads give empty results and nothing is created.
        IniFile ini(file);
        QVERIFY(!ini.sectionExists(QStringLiteral("Database")));
        QCOMPARE(ini.readString(QStringLiteral("Database"), QStringLiteral("Name")), QString());
        QVERIFY(!QFileInfo::exists(file));

        // The folder must exist before updateFile; the new file has plain LF line ends.
        QDir().mkpath(path(QStringLiteral("sub")));
        ini.writeString(QStringLiteral("Database"), QStringLiteral("Name"), QStringLiteral("Data\\health.fdb"));
        ini.updateFile();
        QCOMPARE(readFile(file), QByteArray("[Database]\nName=Data\\health.fdb\n"));
    }

    void iniUnsafeWrites_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        // Each row would change the file's structure when read back: line breaks in a value, '=',
        // ';' or '[' or a blank key, ']' or a line break in a section, an empty section.
        // writeString throws for all of them.
        QTest::newRow("value with a new section") << "D" << "Name" << "x\n[Other]\nK=1";
        QTest::newRow("value with a carriage return") << "D" << "Name" << "x\rK=1";
        QTest::newRow("key with equals") << "D" << "A=B" << "x";
        QTest::newRow("key starting a comment") << "D" << ";A" << "x";
        QTest::newRow("key starting a section") << "D" << "[A" << "x";
        QTest::newRow("empty key") << "D" << " " << "x";
        QTest::newRow("section with bracket") << "D]x" << "K" << "x";
        QTest::newRow("section with newline") << "D\n[E" << "K" << "x";
        QTest::newRow("empty section") << "" << "K" << "x";
    }

    void iniUnsafeWrites()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray before = "[D]\nName=old\n";
        writeFile(path(QStringLiteral("u.ini")), before);

        IniFile ini(path(QStringLiteral("u.ini")));
        QVERIFY(iniErrorOf([&] { ini.writeString(section, key, value); }) != QLatin1String("<no error>"));
        // updateFile after the refused write leaves the file byte for byte as before.
        ini.updateFile();
        QCOMPARE(readFile(path(QStringLiteral("u.ini"))), before);
    }

    void iniValuesReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("path") << "Data\\health.fdb";
        QTest::newRow("spaces around") << "  x  ";
        QTest::newRow("quoted") << "\"x\"";
        QTest::newRow("single quoted") << "'x'";
        QTest::newRow("one quote") << "\"";
        QTest::newRow("semicolon") << ";x";
        QTest::newRow("equals") << "=";
        QTest::newRow("empty") << "";
    }

    void iniValuesReadBackAsWritten()
    {
        QFETCH(QString, value);
        {
            // The inner scope destroys the first object before the file is read again; the file
            // does not exist beforehand because each row gets a fresh directory.
            IniFile ini(path(QStringLiteral("v.ini")));
            ini.writeString(QStringLiteral("S"), QStringLiteral("K"), value);
            ini.updateFile();
        }
        const IniFile ini(path(QStringLiteral("v.ini")));
        // Values that reading would otherwise change (outer spaces, quotes, a leading ';', '=',
        // empty) must be written so they read back unchanged.
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("<default>")), value);
    }

    // Mangled files either load or raise IniError; nothing else may happen.
    void iniRandomInput()
    {
        const QByteArray seedText = "; c\r\n[Database]\r\nName=Data\\health.fdb\r\n[\xC1\xE0\xE7\xE0]\r\nK=\"v\"\r\n";
        // A fixed seed gives the same 3000 inputs on every run, so a failure can be repeated.
        QRandomGenerator rng(20240611);
        for (int round = 0; round < 3000; ++round) {
            QByteArray data = seedText;
            // Between one and eight edits: insert a random byte, remove one to four bytes, or
            // overwrite one byte.
            const int edits = 1 + int(rng.bounded(8));
            for (int e = 0; e < edits; ++e) {
                // The bound of size plus one lets an insert land at the end; removals and
                // overwrites check the position first.
                const int at = int(rng.bounded(quint32(data.size() + 1)));
                switch (rng.bounded(3)) {
                case 0:
                    data.insert(at, char(rng.bounded(256)));
                    break;
                case 1:
                    if (at < data.size())
                        data.remove(at, 1 + int(rng.bounded(4)));
                    break;
                default:
                    if (at < data.size())
                        data[at] = char(rng.bounded(256));
                }
            }
            writeFile(path(QStringLiteral("f.ini")), data);
            // Any IniError is accepted; the test fails only if something else escapes or the
            // process crashes.
            try {
                IniFile ini(path(QStringLiteral("f.ini")));
                ini.readString(QStringLiteral("Database"), QStringLiteral("Name"));
                ini.readInteger(QStringLiteral("Database"), QStringLiteral("Name"), 0);
                ini.writeString(QStringLiteral("Database"), QStringLiteral("Name"), QStringLiteral("x"));
                ini.eraseSection(QStringLiteral("Database"));
            } catch (const IniError &) {
            }
        }
    }
};

// Runs the tests with a QCoreApplication and no GUI; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
