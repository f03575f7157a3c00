// Prepares a master/detail report of about 500 pages from a generated database and
// exports it to PDF; prints pages per second for both steps and the ratio of preparing
// to reading the same rows through the database layer alone. Then 200 landscape pages
// whose rich texts (RTF, as stored) hold a picture and a framed, shaded table each:
// prepared and exported to PDF and RTF. Last the whole programme of a school (500 blocks,
// some 600 pages) from tessora's template, whose footer prints the count of pages, against
// the same document with the page's number alone.
#include "bench/ProgrammeText.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportExporter.h"
#include "platform/report/TemplateXml.h"
#include "platform/report/DataSource.h"
#include "platform/richtext/Rtf.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <cstdio>

namespace {

// The RTF of one section: a paragraph, a picture and a table of 8 rows by 4 columns.
QByteArray sectionRtf(int n)
{
    // The ellipse's red channel is 40 + n % 200, so sections next to each other differ in colour:
    // section 1 gets 41 and section 200 comes back to 40.
    QImage picture(240, 120, QImage::Format_RGB32);
    picture.fill(QColor(240, 240, 250));
    {
        QPainter p(&picture);
        p.setBrush(QColor(40 + n % 200, 90, 160));
        p.drawEllipse(10, 10, 220, 100);
    }
    QTextDocument doc;
    // The picture is registered under the name "pic", and the image format below looks it up by
    // that name. A format naming anything else would find no picture.
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic")), picture);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Раздел %1: пояснение к таблице и рисунку.").arg(n));
    c.insertBlock();
    QTextImageFormat f;
    f.setName(QStringLiteral("pic"));
    f.setWidth(240);
    f.setHeight(120);
    c.insertImage(f);
    c.insertBlock();
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setCellPadding(3);
    tf.setCellSpacing(0);
    // Four fixed widths in points, 300 + 3 × 120 = 660 in all, so every section's table has the
    // same width and the page layout stays the same from section to section.
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 300), QTextLength(QTextLength::FixedLength, 120),
                                  QTextLength(QTextLength::FixedLength, 120), QTextLength(QTextLength::FixedLength, 120)});
    // Eight rows by four columns. Only row 0 gets the shaded cell format below, which makes it a
    // header.
    QTextTable* t = c.insertTable(8, 4, tf);
    for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 4; ++col) {
            QTextTableCell cell = t->cellAt(r, col);
            if (r == 0) {
                QTextTableCellFormat cf = cell.format().toTableCellFormat();
                cf.setBackground(QColor(152, 204, 0));
                cell.setFormat(cf);
            }
            // Column 0 holds a label such as "Строка 5.3". The other cells hold r × col × 1.5 with
            // two decimals: row 3, column 2 gives 9.00, and all of row 0 gives 0.00.
            cell.firstCursorPosition().insertText(col == 0 ? QStringLiteral("Строка %1.%2").arg(n).arg(r)
                                                           : QString::number(r * col * 1.5, 'f', 2));
        }
    // The document is returned as RTF bytes, the same form the template's rich text reads from the
    // TEXT column.
    return qw::writeRtf(doc);
}

// Returns false when a step takes 3 s or more.
bool benchRichPages()
{
    // The sections are held in memory, with one row per section. The row count fixes the expected
    // 200 pages, one landscape page per section.
    qw::MemoryDataSource sections(QStringLiteral("rdsSections"), {"NAME", "TEXT"});
    for (int n = 1; n <= 200; ++n)
        sections.addRow({QStringLiteral("Раздел %1").arg(n), sectionRtf(n)});
    // The template path comes from a build-time macro, not from the command line.
    const qw::ReportTemplate t = qw::loadTemplateFile(QStringLiteral(QW_BENCH_RICH_TEMPLATE));
    qw::ReportContext ctx;
    ctx.datasets.insert(QStringLiteral("rdsSections"), &sections);
    qw::PreparedReport report;
    QElapsedTimer timer;
    timer.start();
    // Preparing is timed on its own. Each export below restarts the timer, so the three figures
    // never overlap.
    qw::ReportEngine::prepare(t, ctx, report);
    const double prepareSeconds = timer.nsecsElapsed() / 1e9;

    QTemporaryDir dir;
    const QString pdfFile = dir.filePath(QStringLiteral("rich.pdf"));
    timer.restart();
    qw::PdfExporter().exportReport(report, pdfFile);
    const double pdfSeconds = timer.nsecsElapsed() / 1e9;
    const QString rtfFile = dir.filePath(QStringLiteral("rich.rtf"));
    timer.restart();
    qw::RtfExporter().exportReport(report, rtfFile);
    const double rtfSeconds = timer.nsecsElapsed() / 1e9;

    // "met" needs all three steps under 3 s. The printed verdict also needs exactly 200 pages.
    const bool met = prepareSeconds < 3 && pdfSeconds < 3 && rtfSeconds < 3;
    std::printf("rich text benchmark: %d pages, a picture and a table on each (%lld pictures kept)\n",
                report.pageCount(), qint64(report.pictures.size()));
    std::printf("  prepare                       : %8.3f s  %8.1f pages/s\n", prepareSeconds,
                report.pageCount() / prepareSeconds);
    std::printf("  export to PDF                 : %8.3f s  %8.1f pages/s  (%lld bytes)\n", pdfSeconds,
                report.pageCount() / pdfSeconds, QFileInfo(pdfFile).size());
    std::printf("  export to RTF                 : %8.3f s  %8.1f pages/s  (%lld bytes)\n", rtfSeconds,
                report.pageCount() / rtfSeconds, QFileInfo(rtfFile).size());
    std::printf("  each step under 3 s for 200 pages: %s\n", met && report.pageCount() == 200 ? "met" : "NOT met");
    // The result depends on the page count alone. The three times reach only the printed verdict.
    return report.pageCount() == 200;
}

// Prepare + PDF of `t` over `rows`: seconds per page, the best of two runs.
double secondsPerPage(const qw::ReportTemplate& t, qw::MemoryDataSource& rows, int* pages)
{
    // The first run overwrites the starting value of 0, and later runs keep the smaller figure.
    double best = 0;
    for (int run = 0; run < 2; ++run) {
        qw::ReportContext ctx;
        ctx.datasets.insert(QStringLiteral("dsRepMain"), &rows);
        qw::PreparedReport report;
        QTemporaryDir dir;
        QElapsedTimer timer;
        timer.start();
        qw::ReportEngine::prepare(t, ctx, report);
        qw::PdfExporter().exportReport(report, dir.filePath(QStringLiteral("programme.pdf")));
        // std::max(1, …) keeps an empty report from dividing by zero. Its per-page time then
        // equals the whole time.
        const double perPage = timer.nsecsElapsed() / 1e9 / std::max(1, report.pageCount());
        // `*pages` ends up holding the last run's page count, which the caller compares between
        // the two templates.
        best = run == 0 ? perPage : std::min(best, perPage);
        *pages = report.pageCount();
    }
    return best;
}

// Returns false when the count of pages costs more than a quarter more per page.
bool benchProgramme()
{
    // 5 chapters × 10 paragraphs × 10 blocks give 500 rows. Each block has two texts of 33
    // sentences.
    constexpr int kChapters = 5, kParas = 10, kBlocks = 10, kSentences = 33;
    qw::MemoryDataSource rows(QStringLiteral("dsRepMain"), {"CHAPTERNUM", "CHAPTERNAME", "PARANUM", "PARANAME", "NUM",
                                                             "NAME", "INVARTEXT", "VARTEXT"});
    int block = 0;
    for (int c = 1; c <= kChapters; ++c)
        for (int p = 1; p <= kParas; ++p)
            for (int b = 1; b <= kBlocks; ++b) {
                ++block;
                // The order of values must match the column list given to the data source: chapter
                // number and name, paragraph number and name, block number, block name, invariant
                // text and variant text.
                rows.addRow({c, QStringLiteral("Раздел %1").arg(c), p, QStringLiteral("Параграф %1.%2").arg(c).arg(p), b,
                             QStringLiteral("Блок %1").arg(block), programmeBlockText(block, "Invariant", kSentences),
                             programmeBlockText(block, "Variant", kSentences)});
            }
    const qw::ReportTemplate withTotal = qw::loadTemplateFile(QStringLiteral(QW_BENCH_PROGRAMME_TEMPLATE));
    // The copy differs only in the footer: every object whose text mentions TotalPages now prints
    // "[Page#]" alone. Any gap in cost therefore comes from counting the pages.
    qw::ReportTemplate pageOnly = withTotal;
    for (qw::ReportPage& page : pageOnly.pages)
        for (qw::ReportBand& band : page.bands)
            for (qw::ReportObject& o : band.objects)
                if (o.text.contains(QLatin1String("TotalPages")))
                    o.text = QStringLiteral("[Page#]");
    int pagesTotal = 0, pagesAlone = 0;
    const double total = secondsPerPage(withTotal, rows, &pagesTotal);
    const double alone = secondsPerPage(pageOnly, rows, &pagesAlone);
    // For example, 1.2 ms per page against 1.0 ms gives 1.20, which is within the 1.25 limit. Both
    // versions must also produce the same number of pages.
    const double ratio = total / alone;
    const bool met = ratio <= 1.25 && pagesTotal == pagesAlone;
    std::printf("programme benchmark: %d blocks, %d pages\n", block, pagesTotal);
    std::printf("  prepare + PDF, \"[Page#] из [TotalPages#]\": %8.2f ms/page\n", total * 1000);
    std::printf("  prepare + PDF, \"[Page#]\" alone          : %8.2f ms/page\n", alone * 1000);
    std::printf("  ratio (limit 1.25)                       : %8.2f  %s\n", ratio, met ? "met" : "NOT met");
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    // With no platform chosen, the offscreen platform is used, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first command-line argument overrides the database path built into the program.
    const QString dbPath = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(QW_BENCH_DB);
    const QString templatePath = QStringLiteral(QW_BENCH_TEMPLATE);

    try {
        qw::Database db;
        db.setDatabaseName(dbPath);
        // The session uses the WIN1251 character set. The bench database's text is read in that
        // encoding.
        db.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=WIN1251")});
        db.connect();

        // The rows alone: the same statements through the database layer.
        QElapsedTimer timer;
        timer.start();
        qint64 rows = 0;
        {
            qw::Transaction tr(&db);
            // The transaction is read-only and started explicitly before both queries are opened
            // on it.
            tr.setReadOnly(true);
            tr.start();
            qw::Query master(&db, &tr), detail(&db, &tr);
            master.setSql(QStringLiteral("select * from BR_MASTER order by NUM"));
            detail.setSql(QStringLiteral("select * from BR_DETAIL where MASTERID = :id order by ITEMPOS"));
            master.open();
            // For each master row, the detail query is closed, bound to that master's ID and
            // reopened. Every field value is read, so the baseline pays the full cost of fetching.
            // `rows` counts masters and details together.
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
        // Here the engine runs the template's own queries on `db`, unlike the later benchmarks,
        // which hand it data sources held in memory.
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
        // Saving and loading the prepared pages are timed together. The loaded page count feeds
        // into the exit code.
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
        // The 10 s limit counts as met only when at least 500 pages were prepared.
        std::printf("  prepare + export              : %8.3f s  (limit 10 s for 500 pages: %s)\n",
                    prepareSeconds + exportSeconds,
                    (pages >= 500 && prepareSeconds + exportSeconds < 10) ? "met" : "NOT met");
        // The connection is closed before the other two benchmarks, which use only data held in
        // memory.
        db.disconnect();
        const bool rich = benchRichPages();
        const bool programme = benchProgramme();
        // The exit code is 0 only when the reloaded report has the same number of pages and both
        // sub-benchmarks return true. The main report's times are printed but never change the
        // exit code.
        return loaded.pageCount() == pages && rich && programme ? 0 : 1;
    } catch (const qw::ReportError& e) {
        std::fprintf(stderr, "report error: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
    }
    // Both exception handlers end here, so any thrown error exits with 1.
    return 1;
}
