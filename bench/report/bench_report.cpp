// Prepares a master/detail report of about 500 pages from a generated database and
// exports it to PDF; prints pages per second for both steps and the ratio of preparing
// to reading the same rows through the database layer alone.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportExporter.h"
#include "platform/report/TemplateXml.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString dbPath = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(QW_BENCH_DB);
    const QString templatePath = QStringLiteral(QW_BENCH_TEMPLATE);

    try {
        qw::Database db;
        db.setDatabaseName(dbPath);
        db.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=WIN1251")});
        db.connect();

        // The rows alone: the same statements through the database layer.
        QElapsedTimer timer;
        timer.start();
        qint64 rows = 0;
        {
            qw::Transaction tr(&db);
            tr.setReadOnly(true);
            tr.start();
            qw::Query master(&db, &tr), detail(&db, &tr);
            master.setSql(QStringLiteral("select * from BR_MASTER order by NUM"));
            detail.setSql(QStringLiteral("select * from BR_DETAIL where MASTERID = :id order by ITEMPOS"));
            master.open();
            for (master.first(); !master.eof(); master.next()) {
                ++rows;
                detail.close();
                detail.setParam(QStringLiteral("id"), master.value(QStringLiteral("ID")));
                detail.open();
                for (detail.first(); !detail.eof(); detail.next()) {
                    ++rows;
                    for (int i = 0; i < detail.fieldCount(); ++i)
                        (void)detail.value(i);
                }
            }
            tr.commit();
        }
        const double rawSeconds = timer.nsecsElapsed() / 1e9;

        const qw::ReportTemplate t = qw::loadTemplateFile(templatePath);
        qw::ReportContext ctx;
        ctx.database = &db;
        qw::PreparedReport report;
        timer.restart();
        qw::ReportEngine::prepare(t, ctx, report);
        const double prepareSeconds = timer.nsecsElapsed() / 1e9;
        const int pages = report.pageCount();

        QTemporaryDir dir;
        const QString pdfFile = dir.filePath(QStringLiteral("bench.pdf"));
        qw::PdfExporter pdf;
        timer.restart();
        pdf.exportReport(report, pdfFile);
        const double exportSeconds = timer.nsecsElapsed() / 1e9;

        timer.restart();
        const QByteArray saved = report.save();
        const qw::PreparedReport loaded = qw::PreparedReport::load(saved);
        const double saveLoadSeconds = timer.nsecsElapsed() / 1e9;

        std::printf("report benchmark: %lld rows, %d pages\n", rows, pages);
        std::printf("  read rows through platform/db : %8.3f s\n", rawSeconds);
        std::printf("  prepare                       : %8.3f s  %8.1f pages/s\n", prepareSeconds, pages / prepareSeconds);
        std::printf("  export to PDF                 : %8.3f s  %8.1f pages/s  (%lld bytes)\n", exportSeconds,
                    pages / exportSeconds, QFileInfo(pdfFile).size());
        std::printf("  save + load prepared pages    : %8.3f s  (%lld bytes)\n", saveLoadSeconds, qint64(saved.size()));
        std::printf("  ratio prepare / read rows     : %8.2f\n", prepareSeconds / rawSeconds);
        std::printf("  prepare + export              : %8.3f s  (limit 10 s for 500 pages: %s)\n",
                    prepareSeconds + exportSeconds,
                    (pages >= 500 && prepareSeconds + exportSeconds < 10) ? "met" : "NOT met");
        db.disconnect();
        return loaded.pageCount() == pages ? 0 : 1;
    } catch (const qw::ReportError& e) {
        std::fprintf(stderr, "report error: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
    }
    return 1;
}
