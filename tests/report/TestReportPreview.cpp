#include "ReportTestUtil.h"

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPreviewDialog.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace qw;

namespace {

PreparedReport threePages()
{
    ReportContext ctx;
    PreparedReport r;
    ReportEngine::prepare(rt::loadFixture(QStringLiteral("pagenumbers.xml")), ctx, r);
    return r;
}

} // namespace

class TestReportPreview : public QObject {
    Q_OBJECT

private slots:
    void navigationShowsPageOfPages();
    void zoomModes();
    void exportMenuOffersRegisteredFormats();
    void saveAndLoadPreparedPages();
    void brokenFileShowsMessageAndKeepsPages();
    void printGoesToThePrintHandler();
    void dialogIsModalAndCloses();
};

void TestReportPreview::navigationShowsPageOfPages()
{
    ReportPreview w;
    w.resize(800, 600);
    w.show();
    auto* label = w.findChild<QLabel*>(QStringLiteral("lblPage"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Страница 0 из 0"));
    QVERIFY(!w.actPrint->isEnabled());
    w.setReport(threePages());
    QCOMPARE(label->text(), QStringLiteral("Страница 1 из 3"));
    QVERIFY(!w.actPrior->isEnabled());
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
    QCOMPARE(w.scale(), w.logicalDpiX() / 25.4);
    w.setZoomMode(ReportPreview::ZoomMode::PageWidth);
    const double widthScale = w.scale();
    QVERIFY(297 * widthScale <= scroll->viewport()->width());
    QVERIFY(297 * widthScale > scroll->viewport()->width() - 80);
    w.setZoomMode(ReportPreview::ZoomMode::WholePage);
    QVERIFY(210 * w.scale() <= scroll->maximumViewportSize().height());
    QVERIFY(w.scale() <= widthScale);
    auto* zoom = w.findChild<QComboBox*>(QStringLiteral("cbZoom"));
    QCOMPARE(zoom->currentText(), QStringLiteral("Страница целиком"));
    w.setZoomMode(ReportPreview::ZoomMode::Percent, 150);
    QCOMPARE(zoom->currentText(), QStringLiteral("150%"));
}

void TestReportPreview::exportMenuOffersRegisteredFormats()
{
    ReportPreview w;
    auto* button = w.findChild<QToolButton*>(QStringLiteral("btnExport"));
    w.setReport(threePages());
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
    w.chooseFile = [&](bool save, const QString& filter, const QString& suffix) {
        asked = filter;
        return save ? dir.filePath(QStringLiteral("out.") + suffix) : QString();
    };
    button->menu()->actions().at(0)->trigger();
    QCOMPARE(asked, QStringLiteral("Файлы PDF (*.pdf)"));
    QVERIFY(rt::pdfInfo(dir.filePath(QStringLiteral("out.pdf"))).contains(QStringLiteral("Pages:           3")));
}

void TestReportPreview::saveAndLoadPreparedPages()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pages.qwp"));
    ReportPreview a;
    a.setReport(threePages());
    a.chooseFile = [&](bool, const QString&, const QString&) { return file; };
    a.actSave->trigger();
    ReportPreview b;
    b.chooseFile = a.chooseFile;
    b.actOpen->trigger();
    QVERIFY(b.report() == a.report());
    QCOMPARE(b.pageCaption(), QStringLiteral("Страница 1 из 3"));
}

void TestReportPreview::brokenFileShowsMessageAndKeepsPages()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("broken.qwp"));
    QByteArray bytes = threePages().save();
    bytes.chop(10);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ReportPreview w;
    const PreparedReport before = threePages();
    w.setReport(before);
    QStringList errors;
    w.showError = [&](const QString& m) { errors << m; };
    w.chooseFile = [&](bool, const QString&, const QString&) { return file; };
    w.actOpen->trigger();
    QCOMPARE(errors, QStringList{QStringLiteral("Подготовленный отчет поврежден: сжатые данные не читаются.")});
    QVERIFY(w.report() == before);
}

void TestReportPreview::printGoesToThePrintHandler()
{
    ReportPreview w;
    w.setReport(threePages());
    int printed = 0;
    w.print = [&](const PreparedReport& r) { printed = r.pageCount(); };
    w.actPrint->trigger();
    QCOMPARE(printed, 3);
}

void TestReportPreview::dialogIsModalAndCloses()
{
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<ReportPreviewDialog*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Предварительный просмотр"));
        QCOMPARE(dlg->preview()->exporters().size(), size_t(1));
        QCOMPARE(dlg->preview()->pageCaption(), QStringLiteral("Страница 1 из 3"));
        dlg->reject();
    });
    const int result = ReportPreviewDialog::showReport(threePages(), nullptr, {std::make_shared<PdfExporter>()});
    QCOMPARE(result, int(QDialog::Rejected));
}

int runTestReportPreview(int argc, char** argv)
{
    TestReportPreview t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestReportPreview.moc"
