#include "platform/ui/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace qw {

namespace {

QString programDirOverride;

QString withSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// The entry of `dir` called `name`, or the first (in name order) whose name differs from
// it only in case; empty when there is none.
QString matchEntry(const QString &dir, const QString &name)
{
    if (QFileInfo::exists(dir + name))
        return name;
    const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                        | QDir::NoDotAndDotDot,
                                                    QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

} // namespace

QString AppPaths::programDir()
{
    if (!programDirOverride.isEmpty())
        return programDirOverride;
    const QString fromEnv = qEnvironmentVariable("QW_APP_DIR");
    if (!fromEnv.isEmpty())
        return withSlash(QDir::cleanPath(QDir(fromEnv).absolutePath()));
    // Without an application object there is no executable folder to ask for; the
    // current folder is the nearest sensible answer, never the file system's root.
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return withSlash(appDir.isEmpty() ? QDir::currentPath() : appDir);
}

void AppPaths::setProgramDir(const QString &dir)
{
    programDirOverride = dir.isEmpty() ? QString() : withSlash(QDir::cleanPath(QDir(dir).absolutePath()));
}

QString AppPaths::besideProgram(const QString &relative)
{
    return resolve(programDir(), relative);
}

QString AppPaths::resolve(const QString &baseDir, const QString &relative)
{
    if (relative.startsWith(QLatin1Char('/')) || relative.startsWith(QLatin1Char('\\'))
        || relative.contains(QLatin1Char(':')) || relative.contains(QChar(0)))
        return QString();

    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList parts;
    for (const QString &part : relative.split(separators, Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (parts.isEmpty())
                return QString();
            parts.removeLast();
            continue;
        }
        parts.append(part);
    }

    QString path = withSlash(baseDir);
    bool matching = true;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString name = parts[i];
        if (matching) {
            const QString found = matchEntry(path, name);
            if (found.isEmpty())
                matching = false; // nothing below a missing folder can exist
            else
                name = found;
        }
        path += name;
        if (i + 1 < parts.size())
            path += QLatin1Char('/');
    }
    return path;
}

} // namespace qw
