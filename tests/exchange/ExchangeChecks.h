#pragma once

// Checks of written exchange files by tools other than our own reader.

#include "tests/support/OutsideProgram.h"

#include <QString>
#include <QTest>

namespace exchange_test {

// The archive passes "unzip -t" and its entry passes "xmllint --noout".
inline bool checkedByTools(const QString& path, const QString& entry)
{
    const qw::test::OutsideRun unzipTest = qw::test::runOutside(QStringLiteral("unzip"), {QStringLiteral("-t"), path}, 30000);
    if (unzipTest.exitCode != 0) {
        qWarning() << "unzip -t" << path << unzipTest.output << unzipTest.errors;
        return false;
    }
    const qw::test::OutsideRun extract =
        qw::test::runOutside(QStringLiteral("unzip"), {QStringLiteral("-p"), path, entry}, 30000);
    if (extract.exitCode != 0 || extract.output.isEmpty())
        return false;
    const qw::test::OutsideRun lint =
        qw::test::runOutside(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")}, 30000, extract.output);
    if (lint.exitCode != 0) {
        qWarning() << "xmllint" << lint.errors;
        return false;
    }
    return true;
}

} // namespace exchange_test
