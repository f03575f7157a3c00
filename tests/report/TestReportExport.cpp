/*
 * Checks that prepared reports export to PDF, JPEG, HTML and RTF and print through QPrinter with
 * the right page count, page sizes, orientation and text order, and that a failed write leaves
 * earlier files as they were. The helpers build reports from XML fixtures: themesReport feeds two
 * in-memory data sources linked as master and detail, and mixedReport prepares two fixtures into
 * one report. Output is read back through the rt helpers and external tools, including pdftotext
 * and LibreOffice. The full-disk cases run an export under a file-size limit and then compare what
 * is left on disk.
 */
#include "ReportTestUtil.h"

#include "platform/report/DataSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportExporter.h"
#include "platform/report/ReportPrinter.h"
#include "tests/support/FileSizeLimit.h"

#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace qw;

namespace {

// Builds a report of `themes` rows, each with three detail rows, so themes=2 gives 2 theme rows
// and 6 work rows. Theme names hold <, & and guillemets so the HTML test can check escaping.
PreparedReport themesReport(int themes)
{
    MemoryDataSource t(QStringLiteral("rdsThemes"), {"ID", "NUM", "NAME", "HOURS", "THEMETEXT"});
    MemoryDataSource labs(QStringLiteral("rdsThemeLabs"), {"THEMEID", "ITEMPOS", "NAME"});
    for (int i = 1; i <= themes; ++i) {
        t.addRow({i, i, QStringLiteral("Тема <%1> & «кавычки»").arg(i), i * 2.5,
                  QStringLiteral("Содержание темы номер %1 изложено в нескольких предложениях, чтобы строка переносилась "
                                 "и выравнивалась по ширине.").arg(i)});
        for (int k = 1; k <= 3; ++k)
            labs.addRow({i, k, QStringLiteral("Работа %1.%2").arg(i).arg(k)});
    }
    // The master link and the filter on THEMEID against the "id" parameter make the work rows
    // follow the current theme row.
    labs.setMaster(&t, {{QStringLiteral("id"), QStringLiteral("ID")}});
    labs.addFilter(QStringLiteral("THEMEID"), QStringLiteral("id"));
    ReportContext ctx;
    // The context holds pointers to the locals t and labs, so prepare has to run before this
    // function returns.
    ctx.datasets = {{QStringLiteral("rdsThemes"), &t}, {QStringLiteral("rdsThemeLabs"), &labs}};
    PreparedReport r;
    ReportEngine::prepare(rt::loadFixture(QStringLiteral("themes.xml")), ctx, r);
    return r;
}

// Produces four pages, portrait then landscape, as printingKeepsRangeCopiesAndOrientation expects.
PreparedReport mixedReport()
{
    PreparedReport r;
    ReportContext nctx;
    nctx.variables = {{QStringLiteral("retext"), QStringLiteral("<p>Пояснительная записка к плану.</p>")},
                      {QStringLiteral("title"), QStringLiteral("Записка")}};
    ReportEngine::prepare(rt::loadFixture(QStringLiteral("richtext.xml")), nctx, r);
    ReportContext pctx;
    // The trailing true prepares into r after the rich-text pages. The printing test expects page
    // 2 to read «2 из 4», so the page numbers count the whole combined report.
    ReportEngine::prepare(rt::loadFixture(QStringLiteral("pagenumbers.xml")), pctx, r, true);
    return r;
}

QString normalized(QString s)
{
    // Collapses whitespace runs and trims, so "a\n   b" becomes "a b" and the line breaks from
    // text extraction do not block matching.
    return s.simplified();
}

// pdfinfo's "Page N size: W x H pts" for every page.
QList<QSizeF> pdfPageSizes(const QString& pdf, int pages)
{
    // Sizes are appended in match order. The page number in capture 1 is ignored, so index p is
    // the p-th size line in the pdfinfo output.
    QList<QSizeF> sizes;
    // For example, "Page    3 size: 595.276 x 841.89 pts" yields the size 595.276 x 841.89.
    const QRegularExpression re(QStringLiteral("Page\\s+(\\d+) size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    auto it = re.globalMatch(rt::pdfInfo(pdf, pages));
    while (it.hasNext()) {
        const auto m = it.next();
        sizes.append(QSizeF(m.captured(2).toDouble(), m.captured(3).toDouble()));
    }
    return sizes;
}

// Tries two fixed install paths before searching PATH. It returns an empty string when none is
// found, which the RTF test turns into a skip.
QString soffice()
{
    for (const QString& p : {QStringLiteral("/usr/bin/soffice"), QStringLiteral("/usr/lib/libreoffice/program/soffice")})
        if (QFileInfo::exists(p))
            return p;
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

} // namespace

// QTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without the suffix.
class TestReportExport : public QObject {
    Q_OBJECT

private slots:
    void pdfHasTheTextsOnTheirPagesAndTheSizes_data();
    void pdfHasTheTextsOnTheirPagesAndTheSizes();
    void printingKeepsRangeCopiesAndOrientation();
    void jpegOneImagePerPage();
    void htmlOneFileWithEscapedTexts();
    void rtfOpensInLibreOfficeWithItsTextOnItsPages();
    void exportToAnUnwritablePlaceFails();
    void exportToAFullDiskKeepsTheOldFile_data();
    void exportToAFullDiskKeepsTheOldFile();
    void picturesOntoAFullDiskAllOrNone();
};

void TestReportExport::pdfHasTheTextsOnTheirPagesAndTheSizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("themes") << QStringLiteral("themes");
    QTest::newRow("mixed orientation") << QStringLiteral("mixed");
}

void TestReportExport::pdfHasTheTextsOnTheirPagesAndTheSizes()
{
    QFETCH(QString, name);
    // Both rows must produce at least two pages, so that the per-page checks compare more than one
    // page.
    const PreparedReport r = name == QLatin1String("themes") ? themesReport(14) : mixedReport();
    QVERIFY(r.pageCount() >= 2);
    const QString pdf = rt::outputDir() + QStringLiteral("/export-") + name + QStringLiteral(".pdf");
    PdfExporter exporter;
    exporter.title = name;
    QList<int> progress;
    // The exporter is expected to report progress once per page, which the next check counts.
    exporter.progress = [&](int p) { progress << p; };
    exporter.exportReport(r, pdf);
    QCOMPARE(progress.size(), r.pageCount());

    // Matches pdfinfo's exact column spacing, so the PDF must have exactly pageCount() pages.
    QVERIFY(rt::pdfInfo(pdf).contains(QStringLiteral("Pages:           %1").arg(r.pageCount())));
    const QList<QSizeF> sizes = pdfPageSizes(pdf, r.pageCount());
    QCOMPARE(sizes.size(), r.pageCount());
    for (int p = 0; p < r.pageCount(); ++p) {
        // Converts millimetres to points, so 210 mm gives 210 / 25.4 * 72 ≈ 595.28 pt, and allows
        // under 1 pt of difference per side.
        QVERIFY2(qAbs(sizes[p].width() - r.pages[p].width / 25.4 * 72) < 1 &&
                     qAbs(sizes[p].height() - r.pages[p].height / 25.4 * 72) < 1,
                 qPrintable(QStringLiteral("page %1 is %2 x %3 pt").arg(p + 1).arg(sizes[p].width()).arg(sizes[p].height())));
        // Every line of the prepared page is on the same PDF page, in the same order.
        const QString text = normalized(rt::pdfPageText(pdf, p + 1));
        // Each line is searched from just after the start of the previous match, so the lines must
        // appear in order. Two equal lines need two separate occurrences.
        qsizetype pos = 0;
        for (const QString& line : rt::pageLines(r, p)) {
            const qsizetype at = text.indexOf(normalized(line), pos);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("page %1: \"%2\" missing or out of order").arg(p + 1).arg(line)));
            pos = at + 1;
        }
    }
    // Page images for a person to look at.
    rt::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"), pdf,
                                         rt::outputDir() + QStringLiteral("/export-") + name});
}

void TestReportExport::printingKeepsRangeCopiesAndOrientation()
{
    const PreparedReport r = mixedReport(); // portrait, then landscape pages
    QCOMPARE(r.pageCount(), 4);
    const QString pdf = rt::outputDir() + QStringLiteral("/printed.pdf");
    // Asking for pages 1 to 2 in two copies should print four sheets, one copy after the other.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(1, 2);
    printer.setCopyCount(2);
    printReport(r, printer);
    const QList<QSizeF> sizes = pdfPageSizes(pdf, 4);
    QCOMPARE(sizes.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // The copies repeat portrait page 1 and landscape page 2, so the even indices are portrait
        // and the odd ones landscape.
        const bool landscape = i % 2 == 1;
        QCOMPARE(sizes[i].width() > sizes[i].height(), landscape);
    }
    // Page 3 is the second copy of page 1, and page 4 is the second copy of page 2 with its number
    // counted over the whole report.
    QVERIFY(normalized(rt::pdfPageText(pdf, 3)).contains(QStringLiteral("Записка")));
    QVERIFY(normalized(rt::pdfPageText(pdf, 4)).contains(QStringLiteral("2 из 4")));
}

void TestReportExport::jpegOneImagePerPage()
{
    const PreparedReport r = mixedReport();
    QTemporaryDir dir;
    JpegExporter jpeg;
    // At 50 dpi a page 210 mm wide becomes qRound(210 * 50 / 25.4) = 413 pixels.
    jpeg.dpi = 50;
    jpeg.exportReport(r, dir.filePath(QStringLiteral("report.jpg")));
    // A set of several pages gets numbered names, report_1.jpg, report_2.jpg and so on, while a
    // single page keeps the given name, as the last check shows.
    const QStringList names = JpegExporter::fileNames(dir.filePath(QStringLiteral("report.jpg")), r.pageCount());
    QCOMPARE(names.size(), 4);
    QCOMPARE(QFileInfo(names[1]).fileName(), QStringLiteral("report_2.jpg"));
    for (int i = 0; i < names.size(); ++i) {
        QImage img(names[i]);
        QVERIFY(!img.isNull());
        QCOMPARE(img.width() > img.height(), r.pages[i].landscape());
        QCOMPARE(img.width(), qRound(r.pages[i].width * 50 / 25.4));
        // Something dark was drawn on the white sheet.
        int dark = 0;
        // Samples every second pixel in both directions and counts those with a gray value below
        // 128. More than 10 such pixels means content was drawn on the blank page.
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                dark += qGray(img.pixel(x, y)) < 128;
        QVERIFY(dark > 10);
    }
    QCOMPARE(JpegExporter::fileNames(QStringLiteral("/x/one.jpg"), 1), QStringList{QStringLiteral("/x/one.jpg")});
}

void TestReportExport::htmlOneFileWithEscapedTexts()
{
    const PreparedReport r = themesReport(14);
    const QString file = rt::outputDir() + QStringLiteral("/export-themes.html");
    HtmlExporter html;
    html.title = QStringLiteral("Темы <плана>");
    html.exportReport(r, file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // One page div per prepared page, with no extra or merged pages.
    QCOMPARE(text.count(QStringLiteral("<div class=\"page\"")), r.pageCount());
    QVERIFY(text.contains(QStringLiteral("<title>Темы &lt;плана&gt;</title>")));
    QVERIFY(text.contains(QStringLiteral("Тема &lt;1&gt; &amp; «кавычки»")));
    // A raw "<1>" would mean a theme name was written unescaped.
    QVERIFY(!text.contains(QStringLiteral("<1>")));
    // The works of theme 1 must come before those of theme 2, so the detail rows follow their
    // master rows.
    QVERIFY(text.indexOf(QStringLiteral("Работа 1.1")) < text.indexOf(QStringLiteral("Работа 2.1")));
}

void TestReportExport::rtfOpensInLibreOfficeWithItsTextOnItsPages()
{
    // Skips before preparing anything when the exporter reports it cannot work in this build.
    if (!RtfExporter::available())
        QSKIP("the rich-text layer is not built");
    const PreparedReport r = themesReport(6);
    const QString file = rt::outputDir() + QStringLiteral("/export-themes.rtf");
    RtfExporter rtf;
    rtf.exportReport(r, file);
    // Looked up after the export, so the RTF writer still runs when LibreOffice is missing.
    const QString office = soffice();
    if (office.isEmpty())
        QSKIP("LibreOffice is not installed");
    QTemporaryDir out;
    const QString pdf = rt::officeToPdf(office, file, out.path());
    QVERIFY2(!pdf.isEmpty(), "LibreOffice did not convert the RTF");
    QVERIFY(rt::pdfInfo(pdf).contains(QStringLiteral("Pages:           %1").arg(r.pageCount())));
    for (int p = 0; p < r.pageCount(); ++p) {
        // Extracts page p+1 alone, with -f and -l both set to it, and writes the text to standard
        // output ("-") for the same ordered-line check used for PDF.
        const QString text = normalized(rt::run(QStringLiteral("pdftotext"),
                                                {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(p + 1),
                                                 QStringLiteral("-l"), QString::number(p + 1), QStringLiteral("-enc"),
                                                 QStringLiteral("UTF-8"), pdf, QStringLiteral("-")}));
        qsizetype pos = 0;
        for (const QString& line : rt::pageLines(r, p)) {
            const qsizetype at = text.indexOf(normalized(line), pos);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("page %1: \"%2\" missing or out of order").arg(p + 1).arg(line)));
            pos = at + 1;
        }
    }
}

void TestReportExport::exportToAnUnwritablePlaceFails()
{
    const PreparedReport r = themesReport(1);
    PdfExporter pdf;
    HtmlExporter html;
    // Both exporters must throw ReportError for a path in a folder that does not exist. QFAIL
    // catches the case where no exception is thrown.
    for (ReportExporter* e : std::initializer_list<ReportExporter*>{&pdf, &html}) {
        try {
            e->exportReport(r, QStringLiteral("/nonexistent-folder/x.") + e->suffix());
            QFAIL("exported");
        } catch (const ReportError& err) {
            QVERIFY2(err.message().startsWith(QStringLiteral("Не удалось записать файл «/nonexistent-folder/x.")),
                     qPrintable(err.message()));
        }
    }
}

// The disk fills while an export replaces last week's file: the file stays as it was and
// the user reads why. Each format writes its own way (a stream for PDF, bytes for the rest).
void TestReportExport::exportToAFullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("pdf") << "pdf";
    QTest::newRow("html") << "html";
    QTest::newRow("rtf") << "rtf";
    QTest::newRow("jpeg") << "jpg";
}

void TestReportExport::exportToAFullDiskKeepsTheOldFile()
{
    QFETCH(QString, format);
    PdfExporter pdf;
    HtmlExporter html;
    RtfExporter rtf;
    JpegExporter jpeg;
    ReportExporter* exporter = nullptr;
    // Picks the exporter whose suffix equals the row's format, which is why the JPEG row uses
    // "jpg".
    for (ReportExporter* e : std::initializer_list<ReportExporter*>{&pdf, &html, &rtf, &jpeg}) {
        if (e->suffix() == format)
            exporter = e;
    }
    QVERIFY(exporter);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("темы.") + format);
    // Written first, so a failed export is judged against known old bytes.
    const QByteArray before = "last week's export";
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(before), before.size());
    }
    const PreparedReport r = themesReport(1);
    // The limit lets the old 18-byte content fit but leaves only 20 bytes more, so the new file
    // cannot be written in full. The lambda returns the error message, or an empty string when no
    // error is thrown.
    const qw::test::LimitedRun run = qw::test::underFileSizeLimit(before.size() + 20, [&] {
        try {
            exporter->exportReport(r, path);
        } catch (const ReportError& err) {
            return err.message();
        }
        return QString();
    });
    // fullDiskFault returns an empty string when the outcome meets the expectation in the comment
    // above the _data slot, and otherwise a description that QVERIFY2 prints.
    const QString fault = qw::test::fullDiskFault(run, path, before);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// The disk fills while an export of several pictures replaces last week's set: the set
// stays last week's whole, never new pages among old ones, and the message says that none
// was written.
void TestReportExport::picturesOntoAFullDiskAllOrNone()
{
    const PreparedReport r = mixedReport();
    JpegExporter jpeg;
    jpeg.dpi = 50;
    // The first page fits under the limit and a later one does not, as when the disk
    // fills midway.
    QTemporaryDir scratch;
    // A first, unlimited export measures the page sizes that the limit below is chosen from.
    jpeg.exportReport(r, scratch.filePath(QStringLiteral("set.jpg")));
    QList<qint64> sizes;
    for (const QString& name : JpegExporter::fileNames(scratch.filePath(QStringLiteral("set.jpg")), r.pageCount()))
        sizes << QFileInfo(name).size();
    QVERIFY2(sizes.size() > 2 && sizes.first() < *std::max_element(sizes.begin() + 1, sizes.end()),
             "the fixture's first page must be the smaller one");

    QTemporaryDir dir;
    const QStringList names = JpegExporter::fileNames(dir.filePath(QStringLiteral("set.jpg")), r.pageCount());
    QStringList entries;
    // Each old page gets its own text, so any page that is mixed up or overwritten is detected.
    for (int i = 0; i < names.size(); ++i) {
        QFile old(names[i]);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray("last week's page ") + QByteArray::number(i + 1));
        entries << QFileInfo(names[i]).fileName();
    }
    // One byte more than page 1 lets the first picture fit and stops a larger later one partway
    // through the set.
    const qw::test::LimitedRun run = qw::test::underFileSizeLimit(sizes.first() + 1, [&] {
        try {
            jpeg.exportReport(r, dir.filePath(QStringLiteral("set.jpg")));
        } catch (const ReportError& err) {
            return err.message();
        }
        return QString();
    });
    // The export has to end with a reported error, and the message must name the whole set as not
    // written.
    QVERIFY(run.finished);
    QVERIFY2(run.error.contains(QStringLiteral("на диске не хватает места"))
                 && run.error.endsWith(QStringLiteral("Ни один файл от «set_1.jpg» до «set_%1.jpg» не записан; прежние "
                                                      "файлы не изменены.")
                                           .arg(names.size())),
             qPrintable(run.error));
    // Every old page must still hold its own earlier content.
    for (int i = 0; i < names.size(); ++i) {
        QFile f(names[i]);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("last week's page ") + QByteArray::number(i + 1));
    }
    entries.sort();
    // Listing hidden and system files as well makes sure no temporary or partial file is left
    // beside the old set.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), entries);
}

int runTestReportExport(int argc, char** argv)
{
    TestReportExport t;
    // Returns QTest's result, which is 0 when every slot passes.
    return QTest::qExec(&t, argc, argv);
}

#include "TestReportExport.moc"
