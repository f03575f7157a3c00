#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/TemplateXml.h"
#include "tests/support/OutsideProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace rt {

inline QString fixture(const QString& name)
{
    return QStringLiteral(QW_SOURCE_DIR "/tests/report/templates/") + name;
}

inline qw::ReportTemplate loadFixture(const QString& name)
{
    return qw::loadTemplateFile(fixture(name));
}

// Where test PDFs, page images and exports are kept for a person to look at.
inline QString outputDir()
{
    const QString d = QCoreApplication::applicationDirPath() + QStringLiteral("/report-output");
    QDir().mkpath(d);
    return d;
}

inline QStringList pageLines(const qw::PreparedReport& r, int page)
{
    return r.pageText(page).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline QStringList allLines(const qw::PreparedReport& r)
{
    QStringList out;
    for (int i = 0; i < r.pageCount(); ++i)
        out += pageLines(r, i);
    return out;
}

inline QString run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    const qw::test::OutsideRun r = qw::test::runOutside(program, args);
    if (exitCode)
        *exitCode = r.exitCode;
    return QString::fromUtf8(r.output);
}

// Text of one PDF page (1-based) as pdftotext reads it.
inline QString pdfPageText(const QString& pdf, int page)
{
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
}

inline QString pdfInfo(const QString& pdf, int lastPage = 0)
{
    QStringList args;
    if (lastPage > 0)
        args << QStringLiteral("-f") << QStringLiteral("1") << QStringLiteral("-l") << QString::number(lastPage);
    args << pdf;
    return run(QStringLiteral("pdfinfo"), args);
}

// Converts `file` to PDF in `outDir` with LibreOffice; the PDF's path, or empty when the
// conversion failed. The tests share one LibreOffice profile: after the first run a
// conversion takes seconds, not half a minute.
inline QString officeToPdf(const QString& office, const QString& file, const QString& outDir)
{
    return qw::test::officeConvert(office, file, QStringLiteral("pdf"), outDir, outputDir() + QStringLiteral("/office-profile"));
}

} // namespace rt
