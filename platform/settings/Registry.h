#pragma once

#include "platform/settings/RegistryError.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace qw {

enum class Hive { CurrentUser, LocalMachine };

// A stand-in for the Windows registry with the two hives the programs use.
//
// Each hive is one JSON file (UTF-8):
//   { "keys": { "SOFTWARE\\QUELLWERK\\KORVEL3": { "Host": "srv", "UseLocal": 1 } } }
// A JSON string is a string value, a JSON integer an integer (32-bit) value; anything
// else is kept as it is but reads as a value of another type. Key paths and value names
// are matched without regard to case.
//
// Hive files: setHiveFile() if set, else the environment variables QW_REGISTRY_USER and
// QW_REGISTRY_MACHINE (full paths), else $XDG_CONFIG_HOME (or ~/.config)
// /quellwerk/registry.json for the user and /etc/quellwerk/registry.json for the machine.
//
// Keys: one beginning with "\" is absolute (under the root); any other key is relative to
// the current key when one is open, else to the root. Reads and writes go to the current
// key (the root when none is open). Writes are saved at once, atomically.
class Registry
{
public:
    enum class Access { ReadOnly, ReadWrite };
    enum class DataType { None, String, Integer, Other };

    explicit Registry(Access access = Access::ReadWrite);

    // An empty path goes back to the environment variable or the default location.
    static void setHiveFile(Hive hive, const QString &path);
    static QString hiveFile(Hive hive);

    Access access() const { return m_access; }

    Hive rootKey() const { return m_root; }
    // Closes the current key.
    void setRootKey(Hive hive);

    // Opens the key with the accessor's access. A missing key is created only when
    // canCreate is set and the accessor may write; otherwise the result is false and the
    // current key stays as it was.
    bool openKey(const QString &key, bool canCreate);
    // Why the last openKey could not create its key (the hive file could not be written),
    // as a sentence naming the file; empty when it could or did not need to.
    QString createError() const { return m_createError; }
    // Opens an existing key for reading only; creates nothing, not even the hive file.
    bool openKeyReadOnly(const QString &key);
    void closeKey();

    bool hasCurrentKey() const { return m_keyOpen; }
    // The current key's path below the root without a leading "\", as it was opened.
    QString currentPath() const { return m_currentPath; }

    bool keyExists(const QString &key) const;
    bool valueExists(const QString &name) const;
    DataType dataType(const QString &name) const;

    // A missing value reads as empty; a value of another type throws RegistryError.
    QString readString(const QString &name) const;
    // A missing value or a value of another type throws RegistryError.
    int readInteger(const QString &name) const;
    bool readBool(const QString &name) const { return readInteger(name) != 0; }

    // Only on a key opened for writing; anything else throws RegistryError.
    void writeString(const QString &name, const QString &value);
    void writeInteger(const QString &name, int value);
    void writeBool(const QString &name, bool value) { writeInteger(name, value ? 1 : 0); }

private:
    QStringList resolve(const QString &key) const;
    bool open(const QString &key, bool canCreate, bool writable);
    void writeValue(const QString &name, const QJsonValue &value);

    Access m_access;
    Hive m_root = Hive::CurrentUser;
    bool m_keyOpen = false;
    bool m_keyWritable = false;
    QStringList m_currentKey; // components below the root
    QString m_currentPath;
    QString m_createError;
};

} // namespace qw
