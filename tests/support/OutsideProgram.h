#pragma once

// Outside programs the tests read results with (pdftotext, pdfinfo, pdftoppm, the office
// converter, unzip, xmllint). The tests run under the school's locale, which the machine
// may not have generated; a program left without a usable locale falls back to plain
// ASCII, cannot open a file whose name is Cyrillic and may print its numbers with a
// decimal comma. So each runs under C.UTF-8, the office converter reads an ASCII-named
// copy, and a converted file is looked for before anyone reads it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace qw::test {

// The environment of the tests with a locale every machine has.
inline QProcessEnvironment outsideEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

struct OutsideRun {
    int exitCode = -1;  // -1 when it did not start, crashed or ran out of time
    QByteArray output;  // standard output
    QByteArray errors;  // standard error
};

// Runs the program to its end (at most `timeoutMs`), with `input` on its standard input.
inline OutsideRun runOutside(const QString& program, const QStringList& args, int timeoutMs = 120000,
                             const QByteArray& input = {})
{
    QProcess p;
    p.setProcessEnvironment(outsideEnvironment());
    p.start(program, args);
    OutsideRun r;
    if (!p.waitForStarted(timeoutMs))
        return r;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    r.output = p.readAllStandardOutput();
    r.errors = p.readAllStandardError();
    if (p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    return r;
}

// Converts `file` with the office converter `office` to `format` (its --convert-to
// argument, e.g. "pdf" or "fodt") into `outDir`, named as `file` with the format's suffix.
// The converter's profile is `profileDir` (a fresh one when empty). Returns the written
// file's path, or empty when nothing was written: the converter says "could not be loaded"
// and still ends with 0, so only the file tells. `log` gets what it printed.
inline QString officeConvert(const QString& office, const QString& file, const QString& format, const QString& outDir,
                             const QString& profileDir = {}, QString* log = nullptr)
{
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/office-XXXXXX"));
    QTemporaryDir ownProfile(QDir::tempPath() + QStringLiteral("/office-profile-XXXXXX"));
    if (!work.isValid() || !ownProfile.isValid())
        return {};
    const QString suffix = QFileInfo(file).suffix();
    const QString input = work.filePath(QStringLiteral("input") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
    if (!QFile::copy(file, input))
        return {};
    const QString profile = profileDir.isEmpty() ? ownProfile.path() : profileDir;
    const OutsideRun r = runOutside(office, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                                             QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                             QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), work.path(),
                                             input});
    if (log)
        *log = QString::fromUtf8(r.output + r.errors);
    const QString ext = format.section(QLatin1Char(':'), 0, 0);
    const QString written = work.filePath(QStringLiteral("input.") + ext);
    if (!QFileInfo(written).isFile() || QFileInfo(written).size() == 0)
        return {};
    const QString target = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.') + ext);
    QFile::remove(target);
    return QFile::rename(written, target) || QFile::copy(written, target) ? target : QString();
}

} // namespace qw::test
