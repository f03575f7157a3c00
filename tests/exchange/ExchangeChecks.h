#pragma once

// Checks of written exchange files by tools other than our own reader.

#include <QProcess>
#include <QString>
#include <QTest>

namespace exchange_test {

// The archive passes "unzip -t" and its entry passes "xmllint --noout".
inline bool checkedByTools(const QString& path, const QString& entry)
{
    QProcess unzipTest;
    unzipTest.start(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    if (!unzipTest.waitForFinished() || unzipTest.exitCode() != 0) {
        qWarning() << "unzip -t" << path << unzipTest.readAll();
        return false;
    }
    QProcess extract;
    extract.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, entry});
    if (!extract.waitForFinished() || extract.exitCode() != 0)
        return false;
    const QByteArray xml = extract.readAllStandardOutput();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
    lint.write(xml);
    lint.closeWriteChannel();
    if (!lint.waitForFinished() || lint.exitCode() != 0) {
        qWarning() << "xmllint" << lint.readAllStandardError();
        return false;
    }
    return true;
}

} // namespace exchange_test
