// Fills a copy of the programme database with a generated programme of about 200 pages,
// prepares its print and exports it to PDF, and writes it as a word-processor document;
// prints both times (each must stay under 5 s) and their ratio to reading the same rows
// through the database layer alone.
#include "bench/ProgrammeText.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "platform/report/ReportExporter.h"
#include "programme/TdmTszData.h"
#include "programme/TdmTszReports.h"
#include "programme/TdmWordReports.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Five chapters of five paragraphs of seven blocks give 5 × 5 × 7 = 175 block rows, numbered 1 to
// 175 across the whole programme.
constexpr int kChapters = 5;
constexpr int kParas = 5;
constexpr int kBlocks = 7;
constexpr int kSentences = 30;  // per text: two texts make about a page per block

void generate(qw::Database& db)
{
    qw::Transaction tr(&db);
    qw::SqlCommand cmd(&db, &tr);
    tr.start();
    // Closes the previous statement before setting new SQL, so one command and one transaction
    // serve every statement; parameters are bound by name from the map.
    const auto exec = [&](const QString& sql, const QVariantMap& params = {}) {
        cmd.close();
        cmd.setSql(sql);
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            cmd.setParam(it.key(), it.value());
        cmd.execQuery();
    };
    exec(QStringLiteral("DELETE FROM TSZ_CHAPTERS"));
    int block = 0;
    for (int c = 1; c <= kChapters; ++c) {
        exec(QStringLiteral("INSERT INTO TSZ_CHAPTERS (ID, PROGRAMID, NUM, NAME) VALUES (:id, 1, :num, :name)"),
             {{"id", c}, {"num", c}, {"name", QStringLiteral("Раздел %1").arg(c)}});
        for (int p = 1; p <= kParas; ++p) {
            // Paragraph ids encode chapter and paragraph, e.g. chapter 3, paragraph 4 gives 304;
            // they stay unique while kParas is below 100.
            const int paraId = c * 100 + p;
            exec(QStringLiteral("INSERT INTO TSZ_PARAS (ID, CHAPTERID, NUM, NAME) VALUES (:id, :c, :num, :name)"),
                 {{"id", paraId}, {"c", c}, {"num", p}, {"name", QStringLiteral("Параграф %1.%2").arg(c).arg(p)}});
            for (int b = 1; b <= kBlocks; ++b) {
                // The block counter is not reset per paragraph, so ids run 100001 to 100175 and
                // each block's texts are generated from its own number.
                ++block;
                exec(QStringLiteral("INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT) "
                                    "VALUES (:id, :p, 1, :num, :name, :inv, :var)"),
                     {{"id", 100000 + block}, {"p", paraId}, {"num", b}, {"name", QStringLiteral("Блок %1").arg(block)},
                      {"inv", programmeBlockText(block, "Invariant", kSentences)},
                      {"var", programmeBlockText(block, "Variant", kSentences)}});
            }
        }
    }
    // The command is closed before the commit so no statement is left open on the transaction.
    cmd.close();
    tr.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform when none is set, so the benchmark runs without a
    // display; an explicit setting is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("programme.fdb"));
    // Works on a temporary copy because generate rewrites the programme tables; the copy is
    // removed with the temporary directory.
    if (!QFile::copy(QStringLiteral(QW_BENCH_DB), file)) {
        std::fprintf(stderr, "cannot copy %s\n", QW_BENCH_DB);
        return 1;
    }
    try {
        TdmTszData data;
        data.IBDatabase1.setDatabaseName(file);
        data.IBDatabase1.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=WIN1251")});
        data.IBDatabase1.connect();
        generate(data.IBDatabase1);
        TdmTszReports reports(&data);
        TdmWordReports word;

        // The rows alone.
        QElapsedTimer timer;
        timer.start();
        int rows = 0;
        // Baseline: fetches both text columns of every row through the same query the reports use,
        // with no formatting.
        data.StartTransaction();
        data.qryRepMain.open();
        for (; !data.qryRepMain.eof(); data.qryRepMain.next()) {
            data.qryRepMain.bytes(QStringLiteral("INVARTEXT"));
            data.qryRepMain.bytes(QStringLiteral("VARTEXT"));
            ++rows;
        }
        data.qryRepMain.close();
        data.Commit();
        // Clamped to at least 1 ms so the ratios printed below never divide by zero.
        const double readMs = std::max<qint64>(1, timer.elapsed());

        timer.restart();
        const qw::PreparedReport pages = reports.PrepareRepMain();
        const qint64 prepareMs = timer.elapsed();
        qw::PdfExporter().exportReport(pages, dir.filePath(QStringLiteral("programme.pdf")));
        // The timer is not restarted after preparing, so printMs covers prepare plus PDF export
        // and prepareMs is part of it.
        const qint64 printMs = timer.elapsed();

        timer.restart();
        // The session must be open before rows are written; CloseSession then writes the document
        // file and reports failure through error.
        word.OpenSession();
        data.StartTransaction();
        data.qryRepMain.open();
        word.WriteProgramme(data.qryRepMain);
        data.qryRepMain.close();
        data.Commit();
        QString error;
        if (!word.CloseSession(dir.filePath(QStringLiteral("programme.rtf")), &error)) {
            std::fprintf(stderr, "document not written: %s\n", qPrintable(error));
            return 1;
        }
        const qint64 documentMs = timer.elapsed();

        std::printf("blocks: %d, printed pages: %d\n", rows, pages.pageCount());
        std::printf("read rows:               %8.0f ms\n", readMs);
        std::printf("print (prepare + PDF):   %8lld ms (prepare %lld ms), %.1fx the read, limit 5000 ms: %s\n",
                    static_cast<long long>(printMs), static_cast<long long>(prepareMs), printMs / readMs,
                    printMs < 5000 ? "ok" : "SLOW");
        std::printf("document export:         %8lld ms, %.1fx the read, limit 5000 ms: %s\n",
                    static_cast<long long>(documentMs), documentMs / readMs, documentMs < 5000 ? "ok" : "SLOW");
        // Exit code 0 when both times are under 5000 ms, 2 when either is slow, and 1 for a failed
        // copy, a failed document or an exception.
        return printMs < 5000 && documentMs < 5000 ? 0 : 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
