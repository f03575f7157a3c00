/*
 * Parses ini text into one hash whose keys join the lowercased section and key with a backslash,
 * and reads that text from a file or the program's resource. Lookups lowercase the asked path the
 * same way before searching.
 */
#include "platform/ui/VersionInfo.h"

#include <QFile>
#include <QStringList>

namespace qw {

VersionInfo VersionInfo::fromText(const QString &text)
{
    VersionInfo info;
    // Set before parsing, so even empty text yields a block that exists but holds no strings.
    info.m_exists = true;
    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Example: "[StringFileInfo\041904E3]" becomes "stringfileinfo\041904e3".
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 drops lines without "=" and lines starting with it.
        if (section.isEmpty() || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        if (key.isEmpty())
            continue;
        // A key repeated within a section keeps its later value, since insert replaces.
        info.m_values.insert(section + QLatin1Char('\\') + key, line.mid(eq + 1).trimmed());
    }
    return info;
}

VersionInfo VersionInfo::fromFile(const QString &path)
{
    QFile file(path);
    // Unreadable gives exists() false, unlike empty text.
    if (!file.open(QIODevice::ReadOnly))
        return VersionInfo();
    return fromText(QString::fromUtf8(file.readAll()));
}

VersionInfo VersionInfo::forProgram()
{
    return fromFile(QString::fromLatin1(programResource));
}

std::optional<QString> VersionInfo::value(const QString &path) const
{
    if (!m_exists)
        return std::nullopt;
    QString key = path.toLower();
    // Only one leading backslash is removed.
    if (key.startsWith(QLatin1Char('\\')))
        key.remove(0, 1);
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace qw
