/*
 * Drives the report preview widget and its dialog through their actions, hook functions and named
 * child widgets, checking page navigation, zoom, search, outline, export, saving and loading of
 * prepared pages, printing and page setup. Two helpers prepare the reports shown: one from a
 * three-page fixture, one grouped into chapters and paragraphs with outline names. Most tests call
 * setReport first, then trigger actions and read the results back through children such as
 * lblPage, saPages and cbZoom. File dialogs, messages, printing and page setup are replaced by
 * assigning the preview's function members (chooseFile, showInfo, showError, print,
 * choosePageSetup), so every test runs without a person at the screen.
 */
#include "ReportTestUtil.h"

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPreviewDialog.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/DataSource.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace qw;

namespace {

// Prepares the pagenumbers.xml fixture with an empty context; the tests below rely on it giving
// three landscape pages.
PreparedReport threePages()
{
    ReportContext ctx;
    PreparedReport r;
    ReportEngine::prepare(rt::loadFixture(QStringLiteral("pagenumbers.xml")), ctx, r);
    return r;
}

// Chapters 1 to 3 with four paragraphs of many blocks each, the group headers named in
// the outline.
PreparedReport chapters()
{
    ReportTemplate t = rt::loadFixture(QStringLiteral("groups.xml"));
    // The bracketed expressions are evaluated for each group header, so the first chapter's header
    // is named "Глава 1" and its first paragraph "Параграф 1.1", as outlineListsTheNamedGroups
    // checks.
    t.band(QStringLiteral("GroupHeader1"))->outline = QStringLiteral("Глава [rds.\"CHAPTER\"]");
    t.band(QStringLiteral("GroupHeader2"))->outline = QStringLiteral("Параграф [rds.\"CHAPTER\"].[rds.\"PARA\"]");
    MemoryDataSource rds(QStringLiteral("rds"), {"CHAPTER", "PARA", "NAME"});
    // 3 chapters × 4 paragraphs × 12 blocks give 144 rows; each block name "Блок c.p.i" is unique,
    // which lets the search test pick a line that is printed on one page only.
    for (int c = 1; c <= 3; ++c)
        for (int p = 1; p <= 4; ++p)
            for (int i = 1; i <= 12; ++i)
                rds.addRow({c, p, QStringLiteral("Блок %1.%2.%3").arg(c).arg(p).arg(i)});
    ReportContext ctx;
    // The context holds a pointer to rds, which lives in this scope until prepare has returned.
    ctx.datasets.insert(QStringLiteral("rds"), &rds);
    PreparedReport r;
    ReportEngine::prepare(t, ctx, r);
    return r;
}

} // namespace

// Each private slot is one QtTest case; the class keeps no state, so every case builds its own
// preview.
class TestReportPreview : public QObject {
    Q_OBJECT

private slots:
    void navigationShowsPageOfPages();
    void zoomModes();
    void pageWidthOnFirstShow();
    void exportMenuOffersRegisteredFormats();
    void saveAndLoadPreparedPages();
    void brokenFileShowsMessageAndKeepsPages();
    void printGoesToThePrintHandler();
    void dialogIsModalAndCloses();
    void searchFindsTextAndShowsItsPage();
    void outlineListsTheNamedGroups();
    void pageSetupAppliesToPrinting();
};

void TestReportPreview::searchFindsTextAndShowsItsPage()
{
    ReportPreview w;
    w.resize(800, 600);
    w.show();
    const PreparedReport r = chapters();
    QVERIFY(r.pageCount() >= 4);
    // Zero-based page index; the label shows this page as "Страница 3".
    const int page3 = 2;
    // A block printed on the third sheet and nowhere else.
    const QString wanted = rt::pageLines(r, page3).value(3);
    QVERIFY(wanted.startsWith(QStringLiteral("Блок ")));
    w.setReport(r);
    QStringList infos;
    w.showInfo = [&](const QString& m) { infos << m; };
    auto* find = w.findChild<QLineEdit*>(QStringLiteral("edFind"));
    QVERIFY(find);
    // Searching for the upper-cased text still finds the block, so the search ignores case.
    find->setText(wanted.toUpper());
    // actFindNext reads its text from edFind and moves both the found page and the current page to
    // the match.
    w.actFindNext->trigger();
    QCOMPARE(w.foundPage(), page3);
    QCOMPARE(w.currentPage(), page3);
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lblPage"))->text(), QStringLiteral("Страница 3 из %1").arg(r.pageCount()));
    QVERIFY(!w.foundRect().isEmpty());
    auto* scroll = w.findChild<QScrollArea*>(QStringLiteral("saPages"));
    // The scroll area has moved down to the found page, so the bar's value is past the top.
    const int y = scroll->verticalScrollBar()->value();
    QVERIFY(y > 0);
    // The window as a person sees it, found text marked, outline on the left.
    w.grab().save(rt::outputDir() + QStringLiteral("/preview-search.png"));
    // Nothing further: the find stays and the user is told.
    w.actFindNext->trigger();
    QCOMPARE(w.foundPage(), page3);
    // infos collects every message; exactly one means the first search was silent and only the
    // second found nothing.
    QCOMPARE(infos, QStringList{QStringLiteral("Текст \"%1\" не найден.").arg(wanted.toUpper())});
    // Next and previous walk the matches in reading order.
    find->setText(QStringLiteral("Глава"));
    // Back on page 0, findText starts from the top, so the first "Глава" match is chapter 1's
    // heading.
    w.setCurrentPage(0);
    QVERIFY(w.findText(QStringLiteral("Глава")));
    const QRectF first = w.foundRect();
    QVERIFY(w.findText(QStringLiteral("Глава")));
    // A later match lies either on a later page or lower on the same page.
    QVERIFY(w.foundPage() > 0 || w.foundRect().top() > first.top());
    // Passing false searches backward; from the second match it comes back to exactly the first
    // rect.
    QVERIFY(w.findText(QStringLiteral("Глава"), false));
    QCOMPARE(w.foundPage(), 0);
    QCOMPARE(w.foundRect(), first);
    // Backward from the first match nothing is left, so findText returns false.
    QVERIFY(!w.findText(QStringLiteral("Глава"), false));
}

void TestReportPreview::outlineListsTheNamedGroups()
{
    const PreparedReport r = chapters();
    // Three chapter entries plus 3 × 4 = 12 paragraph entries.
    QCOMPARE(r.outline.size(), 3 + 12);
    QCOMPARE(r.outline[0].text, QStringLiteral("Глава 1"));
    QCOMPARE(r.outline[0].level, 0);
    QCOMPARE(r.outline[1].text, QStringLiteral("Параграф 1.1"));
    QCOMPARE(r.outline[1].level, 1);
    // The outline survives a save and load of the prepared report.
    QVERIFY(PreparedReport::load(r.save()) == r);
    for (const PreparedOutlineItem& e : r.outline) {
        // Each entry points at its heading.
        bool there = false;
        // A heading counts when its text equals the entry's and its top lies from 0.01 mm above
        // e.y to under 10 mm below it.
        for (const PreparedItem& it : r.pages[e.page].items)
            there = there || (it.text == e.text && it.rect.top() >= e.y - 0.01 &&
                              it.rect.top() < e.y + 10);
        QVERIFY2(there, qPrintable(e.text));
    }

    ReportPreview w;
    w.resize(800, 600);
    w.show();
    w.setReport(r);
    QTreeWidget* tree = w.outlineTree();
    QVERIFY(tree->isVisible());
    // Paragraph entries nest under their chapter, so only the three chapters are top level.
    QCOMPARE(tree->topLevelItemCount(), 3);
    // Chapter 3's fourth paragraph, which is also the last of the 15 outline entries.
    QTreeWidgetItem* para = tree->topLevelItem(2)->child(3);
    QCOMPARE(para->text(0), QStringLiteral("Параграф 3.4"));
    // Emitting itemClicked imitates a click; the preview jumps to that entry's page.
    emit tree->itemClicked(para, 0);
    QCOMPARE(w.currentPage(), r.outline[int(r.outline.size()) - 1].page);
    // A report without an outline hides it.
    w.setReport(threePages());
    QVERIFY(!tree->isVisible());
    QVERIFY(!w.actOutline->isEnabled());
}

void TestReportPreview::pageSetupAppliesToPrinting()
{
    ReportPreview w;
    w.setReport(chapters());
    // A5 landscape is 210 × 148 mm, that is 595.28 × 419.53 points, which the pdfinfo patterns
    // below accept as 595 x 419 or 420.
    const QPageLayout a5(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(20, 15, 20, 15),
                         QPageLayout::Millimeter);
    // Returning false acts as a cancelled dialog, so pageSetup() stays empty.
    w.choosePageSetup = [](QPageLayout&) { return false; };
    w.actPageSetup->trigger();
    QVERIFY(!w.pageSetup());
    // Returning true with the layout changed makes it the preview's page setup.
    w.choosePageSetup = [&](QPageLayout& l) {
        l = a5;
        return true;
    };
    w.actPageSetup->trigger();
    QVERIFY(w.pageSetup() && *w.pageSetup() == a5);

    const QString pdf = rt::outputDir() + QStringLiteral("/page-setup.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The chosen layout is passed in explicitly; pages 1 and 2 of the PDF must then come out at A5
    // landscape size.
    printReport(w.report(), printer, {}, &*w.pageSetup());
    const QString info = rt::pdfInfo(pdf, 2);
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page\\s+1 size:\\s+595(\\.\\d+)? x 4(19|20)[. \\d]"))),
             qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page\\s+2 size:\\s+595(\\.\\d+)? x 4(19|20)[. \\d]"))),
             qPrintable(info));
    // The A4 portrait sheet scaled into the margins keeps its text.
    QVERIFY(rt::pdfPageText(pdf, 1).contains(QStringLiteral("Глава 1")));
}

void TestReportPreview::navigationShowsPageOfPages()
{
    ReportPreview w;
    w.resize(800, 600);
    w.show();
    auto* label = w.findChild<QLabel*>(QStringLiteral("lblPage"));
    QVERIFY(label);
    // With no report the label shows zero of zero and printing is disabled.
    QCOMPARE(label->text(), QStringLiteral("Страница 0 из 0"));
    QVERIFY(!w.actPrint->isEnabled());
    w.setReport(threePages());
    QCOMPARE(label->text(), QStringLiteral("Страница 1 из 3"));
    // On the first page there is nothing to go back to.
    QVERIFY(!w.actPrior->isEnabled());
    // The spy starts after setReport, so only the three moves below are counted: next, last and
    // first.
    QSignalSpy spy(&w, &ReportPreview::currentPageChanged);
    w.actNext->trigger();
    QCOMPARE(label->text(), QStringLiteral("Страница 2 из 3"));
    w.actLast->trigger();
    QCOMPARE(label->text(), QStringLiteral("Страница 3 из 3"));
    QVERIFY(!w.actNext->isEnabled());
    w.actFirst->trigger();
    QCOMPARE(w.currentPage(), 0);
    QCOMPARE(spy.size(), 3);
    // Scrolling by hand moves the current page too.
    auto* scroll = w.findChild<QScrollArea*>(QStringLiteral("saPages"));
    // Scrolling to the bottom brings the last page, index 2, into view, and the current page
    // follows the scroll position.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QCOMPARE(w.currentPage(), 2);
}

void TestReportPreview::zoomModes()
{
    ReportPreview w;
    w.resize(900, 700);
    w.show();
    w.setReport(threePages()); // landscape sheets
    auto* scroll = w.findChild<QScrollArea*>(QStringLiteral("saPages"));
    w.setZoomMode(ReportPreview::ZoomMode::Percent, 100);
    // At 100% one millimetre is logical dpi / 25.4 pixels, e.g. 96 dpi gives 3.78 pixels per mm.
    QCOMPARE(w.scale(), w.logicalDpiX() / 25.4);
    w.setZoomMode(ReportPreview::ZoomMode::PageWidth);
    const double widthScale = w.scale();
    // Page width fits the 297 mm landscape sheet inside the viewport, coming within 80 pixels of
    // its full width.
    QVERIFY(297 * widthScale <= scroll->viewport()->width());
    QVERIFY(297 * widthScale > scroll->viewport()->width() - 80);
    w.setZoomMode(ReportPreview::ZoomMode::WholePage);
    // Whole page also fits the 210 mm height, so its scale can be no larger than the page-width
    // one.
    QVERIFY(210 * w.scale() <= scroll->maximumViewportSize().height());
    QVERIFY(w.scale() <= widthScale);
    auto* zoom = w.findChild<QComboBox*>(QStringLiteral("cbZoom"));
    // The combo box follows a mode set from code, showing the mode's caption or the percent.
    QCOMPARE(zoom->currentText(), QStringLiteral("Страница целиком"));
    w.setZoomMode(ReportPreview::ZoomMode::Percent, 150);
    QCOMPARE(zoom->currentText(), QStringLiteral("150%"));
}

void TestReportPreview::pageWidthOnFirstShow()
{
    // As a program shows a report: the pages set before the dialog first shows.
    ReportPreviewDialog dlg;
    dlg.resize(900, 700);
    // The report is set before the first show, so page width must already hold when the window is
    // exposed.
    dlg.preview()->setReport(threePages());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* scroll = dlg.findChild<QScrollArea*>(QStringLiteral("saPages"));
    // The sheets fill the width of the pane, also after the pane changes its width.
    QVERIFY2(scroll->widget()->width() >= scroll->viewport()->width() - 40,
             qPrintable(QStringLiteral("%1 in %2").arg(scroll->widget()->width()).arg(scroll->viewport()->width())));
    dlg.resize(700, 600);
    // processEvents lets the resize reach the scroll area before widths are compared; the upper
    // bound keeps the sheets no wider than the viewport.
    QCoreApplication::processEvents();
    QVERIFY(scroll->widget()->width() >= scroll->viewport()->width() - 40);
    QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
}

void TestReportPreview::exportMenuOffersRegisteredFormats()
{
    ReportPreview w;
    auto* button = w.findChild<QToolButton*>(QStringLiteral("btnExport"));
    w.setReport(threePages());
    // A report alone does not enable export; the button needs at least one exporter.
    QVERIFY(!button->isEnabled());
    w.addExporter(std::make_shared<PdfExporter>());
    w.addExporter(std::make_shared<HtmlExporter>());
    QVERIFY(button->isEnabled());
    QStringList captions;
    for (QAction* a : button->menu()->actions())
        captions << a->text();
    QCOMPARE(captions, (QStringList{QStringLiteral("Файл PDF..."), QStringLiteral("Документ HTML...")}));
    QTemporaryDir dir;
    QString asked;
    // chooseFile replaces the file dialog: it records the filter and answers a path in the
    // temporary dir built from the suffix, or an empty string when asked to open.
    w.chooseFile = [&](bool save, const QString& filter, const QString& suffix) {
        asked = filter;
        return save ? dir.filePath(QStringLiteral("out.") + suffix) : QString();
    };
    button->menu()->actions().at(0)->trigger();
    QCOMPARE(asked, QStringLiteral("Файлы PDF (*.pdf)"));
    // Exporting the three prepared pages must give a three-page PDF, read from pdfinfo output.
    QVERIFY(rt::pdfInfo(dir.filePath(QStringLiteral("out.pdf"))).contains(QStringLiteral("Pages:           3")));
}

void TestReportPreview::saveAndLoadPreparedPages()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pages.qwp"));
    ReportPreview a;
    a.setReport(threePages());
    // Both previews share this hook, so b opens the very file a saved.
    a.chooseFile = [&](bool, const QString&, const QString&) { return file; };
    a.actSave->trigger();
    ReportPreview b;
    b.chooseFile = a.chooseFile;
    b.actOpen->trigger();
    // The loaded report equals the saved one and the caption starts again at page 1.
    QVERIFY(b.report() == a.report());
    QCOMPARE(b.pageCaption(), QStringLiteral("Страница 1 из 3"));
}

void TestReportPreview::brokenFileShowsMessageAndKeepsPages()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("broken.qwp"));
    QByteArray bytes = threePages().save();
    // Cutting the last 10 bytes leaves a file the loader refuses, reported as unreadable
    // compressed data.
    bytes.chop(10);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ReportPreview w;
    // A second prepare of the same fixture gives an equal report, used to show the displayed one
    // is left untouched.
    const PreparedReport before = threePages();
    w.setReport(before);
    QStringList errors;
    w.showError = [&](const QString& m) { errors << m; };
    w.chooseFile = [&](bool, const QString&, const QString&) { return file; };
    w.actOpen->trigger();
    // The message names the file, so the user knows which one was refused.
    QCOMPARE(errors, QStringList{QStringLiteral("Не удалось открыть файл \"%1\": Подготовленный отчет поврежден: сжатые "
                                                "данные не читаются.")
                                     .arg(file)});
    QVERIFY(w.report() == before);
}

void TestReportPreview::printGoesToThePrintHandler()
{
    ReportPreview w;
    w.setReport(threePages());
    int printed = 0;
    // print replaces the printing step; the handler receives the preview's current report.
    w.print = [&](const PreparedReport& r) { printed = r.pageCount(); };
    w.actPrint->trigger();
    QCOMPARE(printed, 3);
}

void TestReportPreview::dialogIsModalAndCloses()
{
    // The zero-delay timer fires once showReport's modal loop is running, so activeModalWidget is
    // the dialog; rejecting it ends that loop.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<ReportPreviewDialog*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Предварительный просмотр"));
        QCOMPARE(dlg->preview()->exporters().size(), size_t(1));
        QCOMPARE(dlg->preview()->pageCaption(), QStringLiteral("Страница 1 из 3"));
        dlg->reject();
    });
    // One PDF exporter is handed over, which the timer sees as the dialog's only exporter; the
    // dialog's result code is returned.
    const int result = ReportPreviewDialog::showReport(threePages(), nullptr, {std::make_shared<PdfExporter>()});
    QCOMPARE(result, int(QDialog::Rejected));
}

int runTestReportPreview(int argc, char** argv)
{
    // qExec runs every slot of the class and returns nonzero when any of them fails.
    TestReportPreview t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestReportPreview.moc"
