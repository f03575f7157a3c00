/*
 * Keeps registry-style settings in one JSON file per hive, whose "keys" object maps
 * backslash-joined key paths to objects of named values. Each lookup or write loads the whole hive
 * file again, and each write saves all of it back, so no hive contents are held between calls. A
 * Registry holds only its root hive and the open key, both as normalized parts used for lookups
 * and as the caller's path; open resolves relative keys against that open key. Key paths and value
 * names match without regard to case, and a write reuses the spelling already stored.
 */
#include "platform/settings/Registry.h"

#include "platform/text/BoundedRead.h"
#include "platform/text/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <optional>

namespace qw {

namespace {

// A hive holds a few keys; anything this large is not one of ours.
constexpr qint64 maxHiveSize = 16 * 1024 * 1024;

// Paths set by setHiveFile for the whole process, indexed by hiveIndex; an empty entry means
// hiveFile falls through to the environment and the defaults.
QString hiveOverride[2];

int hiveIndex(Hive hive)
{
    return hive == Hive::CurrentUser ? 0 : 1;
}

QString hiveName(Hive hive)
{
    return hive == Hive::CurrentUser ? QStringLiteral("user") : QStringLiteral("machine");
}

// Empty parts are skipped, so "\A\\B\" and "A\B" both give A, B; the comparisons below join these
// parts again to compare normalized paths.
QStringList splitKey(const QString &key)
{
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString joinKey(const QStringList &parts)
{
    return parts.join(QLatin1Char('\\'));
}

struct HiveDocument
{
    Hive hive = Hive::CurrentUser;
    QString path;
    QJsonObject top;
    QJsonObject keys;
};

// Only a missing file gives an empty document; anything it cannot use throws. open and writeValue
// load before they save, so an unreadable file stops the write instead of being overwritten with a
// partial document.
HiveDocument loadHive(Hive hive)
{
    HiveDocument doc;
    doc.hive = hive;
    doc.path = Registry::hiveFile(hive);
    QFile file(doc.path);
    if (!file.exists())
        return doc;
    if (!file.open(QIODevice::ReadOnly)) {
        throw RegistryError(QStringLiteral("Cannot read the %1 registry file '%2': %3")
                                .arg(hiveName(hive), doc.path, file.errorString()));
    }
    const std::optional<QByteArray> read =
        file.size() > maxHiveSize ? std::nullopt : readBounded(file, maxHiveSize);
    if (!read) {
        throw RegistryError(QStringLiteral("The %1 registry file '%2' is too large")
                                .arg(hiveName(hive), doc.path));
    }
    const QByteArray &data = *read;
    // A missing file is "no settings yet"; an empty one is what a write that failed
    // midway left behind, and reading it as no settings would lose the user's connection
    // without a word.
    if (data.trimmed().isEmpty()) {
        throw RegistryError(QStringLiteral("Файл настроек «%1» пуст: сохранённые в нём настройки потеряны. "
                                           "Восстановите его из копии или удалите, чтобы задать настройки заново.")
                                .arg(QDir::toNativeSeparators(doc.path)));
    }

    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(data, &error);
    const auto damaged = [&](const QString &why) {
        return RegistryError(QStringLiteral("The %1 registry file '%2' is damaged: %3")
                                 .arg(hiveName(hive), doc.path, why));
    };
    if (error.error != QJsonParseError::NoError)
        throw damaged(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!json.isObject())
        throw damaged(QStringLiteral("the top level is not an object"));
    doc.top = json.object();
    // "keys" may be absent, which gives an empty object; any other type that is not an object
    // counts as damage.
    const QJsonValue keys = doc.top.value(QLatin1String("keys"));
    if (!keys.isUndefined() && !keys.isObject())
        throw damaged(QStringLiteral("\"keys\" is not an object"));
    doc.keys = keys.toObject();
    // Every entry under "keys" has to be an object, so lookup and writeValue can call toObject on
    // a found key without checking it.
    for (auto it = doc.keys.constBegin(); it != doc.keys.constEnd(); ++it) {
        if (!it.value().isObject())
            throw damaged(QStringLiteral("key '%1' is not an object").arg(it.key()));
    }
    return doc;
}

// False when the file cannot be written; the caller decides how to report it.
bool saveHive(HiveDocument &doc, QString *errorText)
{
    // Puts the edited keys back into the top object, so any other top-level members read from the
    // file are saved unchanged. The folder is created first because the user's folder may not
    // exist yet.
    doc.top.insert(QLatin1String("keys"), doc.keys);
    const QFileInfo info(doc.path);
    if (!QDir().mkpath(info.absolutePath())) {
        *errorText = QStringLiteral("Не удалось создать папку «%1» для файла настроек.")
                         .arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    // The user's values include passwords (tessora's connection settings): only the user
    // reads them. The machine's file is read by every user of the machine and keeps the
    // permissions it was given.
    const std::optional<QString> error =
        writeWholeFile(doc.path, QJsonDocument(doc.top).toJson(QJsonDocument::Indented),
                       doc.hive == Hive::CurrentUser ? FileAccess::OwnerOnly : FileAccess::Kept);
    if (error)
        *errorText = *error;
    return !error;
}

std::optional<QString> findKey(const QJsonObject &keys, const QStringList &parts)
{
    // Stored names go through splitKey before the case-insensitive comparison, so a stored "a\b\"
    // matches the parts A, B. The stored spelling is returned so that a write updates that entry
    // and does not add a second one.
    const QString wanted = joinKey(parts);
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        if (joinKey(splitKey(it.key())).compare(wanted, Qt::CaseInsensitive) == 0)
            return it.key();
    }
    return std::nullopt;
}

// A key exists when it is stored itself or some stored key lies below it.
bool keyExistsIn(const QJsonObject &keys, const QStringList &parts)
{
    // The empty path is the hive root and always exists. With only "Soft\App\Win" stored, both
    // "Soft" and "Soft\App" exist; "Sof" does not, because the prefix ends with a backslash.
    if (parts.isEmpty())
        return true;
    const QString wanted = joinKey(parts);
    const QString prefix = wanted + QLatin1Char('\\');
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        const QString stored = joinKey(splitKey(it.key()));
        if (stored.compare(wanted, Qt::CaseInsensitive) == 0
            || stored.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::optional<QString> findValue(const QJsonObject &values, const QString &name)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    }
    return std::nullopt;
}

std::optional<int> asInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // A DWORD may be written unsigned; it reads back as the same 32 bits.
    if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 4294967295.0)
        return std::nullopt;
    // Goes through quint32, so 4294967295 reads as -1 and 2147483648 reads as -2147483648, while
    // 42 stays 42.
    return static_cast<int>(static_cast<quint32>(static_cast<qint64>(d)));
}

// The value, or undefined when the key or the value is missing.
QJsonValue lookup(Hive hive, const QStringList &key, const QString &name)
{
    // The hive is loaded again on every call, so values saved since the last call are seen, and
    // load errors reach the caller as RegistryError.
    const HiveDocument doc = loadHive(hive);
    const std::optional<QString> stored = findKey(doc.keys, key);
    if (!stored)
        return QJsonValue(QJsonValue::Undefined);
    const QJsonObject values = doc.keys.value(*stored).toObject();
    const std::optional<QString> valueName = findValue(values, name);
    if (!valueName)
        return QJsonValue(QJsonValue::Undefined);
    return values.value(*valueName);
}

} // namespace

Registry::Registry(Access access)
    : m_access(access)
{
}

void Registry::setHiveFile(Hive hive, const QString &path)
{
    hiveOverride[hiveIndex(hive)] = path;
}

QString Registry::hiveFile(Hive hive)
{
    // The order is a path from setHiveFile, then QW_REGISTRY_USER or QW_REGISTRY_MACHINE, then a
    // fixed path under /etc for the machine hive, or for the user hive a file under
    // XDG_CONFIG_HOME, which falls back to ~/.config.
    const QString &set = hiveOverride[hiveIndex(hive)];
    if (!set.isEmpty())
        return set;
    const char *var = hive == Hive::CurrentUser ? "QW_REGISTRY_USER" : "QW_REGISTRY_MACHINE";
    const QString fromEnv = qEnvironmentVariable(var);
    if (!fromEnv.isEmpty())
        return fromEnv;
    if (hive == Hive::LocalMachine)
        return QStringLiteral("/etc/quellwerk/registry.json");
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QLatin1String("/.config");
    return config + QLatin1String("/quellwerk/registry.json");
}

void Registry::setRootKey(Hive hive)
{
    // Closes the open key first, since its path belongs to the old hive.
    closeKey();
    m_root = hive;
}

QStringList Registry::resolve(const QString &key) const
{
    // A leading backslash makes the key absolute; otherwise it is appended to the open key's
    // parts. With "Soft" open, "App" resolves to Soft, App and "\App" to App.
    if (key.startsWith(QLatin1Char('\\')) || !m_keyOpen)
        return splitKey(key);
    return m_currentKey + splitKey(key);
}

bool Registry::open(const QString &key, bool canCreate, bool writable)
{
    // A missing key is created only when both creation and writing are allowed. It is saved at
    // once as an empty object; if that save fails, the reason stays in m_createError and the key
    // that was open stays open.
    const QStringList parts = resolve(key);
    m_createError.clear();
    HiveDocument doc = loadHive(m_root);
    if (!keyExistsIn(doc.keys, parts)) {
        if (!canCreate || !writable)
            return false;
        doc.keys.insert(joinKey(parts), QJsonObject());
        if (!saveHive(doc, &m_createError))
            return false;
    }

    // m_currentPath keeps the caller's spelling, empty segments included, while m_currentKey holds
    // the normalized parts that the lookups use.
    QString path;
    if (key.startsWith(QLatin1Char('\\')))
        path = key.mid(1);
    else if (m_keyOpen && !m_currentPath.isEmpty())
        path = m_currentPath + QLatin1Char('\\') + key;
    else
        path = key;

    m_keyOpen = true;
    m_keyWritable = writable;
    m_currentKey = parts;
    m_currentPath = path;
    return true;
}

bool Registry::openKey(const QString &key, bool canCreate)
{
    // The key can be written only when the Registry was built for ReadWrite access.
    return open(key, canCreate, m_access == Access::ReadWrite);
}

bool Registry::openKeyReadOnly(const QString &key)
{
    return open(key, false, false);
}

void Registry::closeKey()
{
    m_keyOpen = false;
    m_keyWritable = false;
    m_currentKey.clear();
    m_currentPath.clear();
}

bool Registry::keyExists(const QString &key) const
{
    return keyExistsIn(loadHive(m_root).keys, resolve(key));
}

Registry::DataType Registry::dataType(const QString &name) const
{
    // A number that is not whole or lies outside the DWORD range counts as Other, as do booleans,
    // arrays and objects.
    const QJsonValue value = lookup(m_root, m_currentKey, name);
    if (value.isUndefined())
        return DataType::None;
    if (value.isString())
        return DataType::String;
    if (asInteger(value))
        return DataType::Integer;
    return DataType::Other;
}

bool Registry::valueExists(const QString &name) const
{
    return dataType(name) != DataType::None;
}

QString Registry::readString(const QString &name) const
{
    // A missing value gives an empty string and a value of another type throws; readInteger throws
    // for a missing value too.
    const QJsonValue value = lookup(m_root, m_currentKey, name);
    if (value.isUndefined())
        return QString();
    if (!value.isString())
        throw RegistryError(QStringLiteral("Invalid data type for '%1'").arg(name));
    return value.toString();
}

int Registry::readInteger(const QString &name) const
{
    const QJsonValue value = lookup(m_root, m_currentKey, name);
    if (value.isUndefined())
        throw RegistryError(QStringLiteral("Failed to get data for '%1'").arg(name));
    const std::optional<int> number = asInteger(value);
    if (!number)
        throw RegistryError(QStringLiteral("Invalid data type for '%1'").arg(name));
    return *number;
}

void Registry::writeValue(const QString &name, const QJsonValue &value)
{
    if (!m_keyOpen || !m_keyWritable)
        throw RegistryError(QStringLiteral("Failed to set data for '%1': the key is not open for writing").arg(name));

    // Reloads the hive so that changes saved since open are kept. When the open key exists only as
    // the parent of deeper keys, it has no stored entry yet and one is added under the normalized
    // path.
    HiveDocument doc = loadHive(m_root);
    const std::optional<QString> stored = findKey(doc.keys, m_currentKey);
    const QString keyName = stored ? *stored : joinKey(m_currentKey);
    QJsonObject values = doc.keys.value(keyName).toObject();
    const std::optional<QString> existing = findValue(values, name);
    // An existing value keeps the case of its stored name, and a value of another type, such as a
    // string, is simply replaced.
    values.insert(existing ? *existing : name, value);
    doc.keys.insert(keyName, values);

    QString why;
    if (!saveHive(doc, &why)) {
        throw RegistryError(QStringLiteral("Настройка «%1» не сохранена. %2").arg(name, why));
    }
}

void Registry::writeString(const QString &name, const QString &value)
{
    writeValue(name, QJsonValue(value));
}

void Registry::writeInteger(const QString &name, int value)
{
    // Stored as a JSON number, which asInteger reads back as the same int.
    writeValue(name, QJsonValue(value));
}

} // namespace qw
