// Every window of tessora at the size it opens with on a 1280x800 and a 1024x768 screen, with
// the demo databases: within the screen, no command hidden, no header caption or column cut.
#include "programme/TfrmSetupConnections.h"
#include "programme/TfrmTszMain.h"
#include "programme/TszStartup.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Messages.h"
#include "tests/programme/TszFixture.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/WindowFit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>

using namespace tsz::test;
using H = qw::Hive;

// Brings the window to check on the screen and gives it back.
using Opener = std::function<QWidget*()>;
Q_DECLARE_METATYPE(Opener)

namespace {

// Connected to the demo databases, with the explanatory note's second block chosen and
// the given page of the block shown.
QWidget* mainWindowOn(QWidget* page)
{
    frmTszMain->show();
    frmTszMain->actConnect->trigger();
    const auto found = frmTszMain->cbnChapters->findItems(QStringLiteral("1.1. Пояснительная записка"),
                                                          Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty()) {
        frmTszMain->cbnChaptersButtonClicked(found.constFirst());
        if (QAbstractButton* b = frmTszMain->grpTszBlocks->button(2))
            b->click();
    }
    if (page)
        frmTszMain->PageControl1->setCurrentWidget(page);
    return frmTszMain;
}

} // namespace

class TestTszWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> m_folder;

private slots:
    void init()
    {
        m_folder = std::make_unique<ProgramFolder>(true, true);
        writeValues({{H::CurrentUser, "UseLocal", 1}, {H::CurrentUser, "Krv3UseLocal", 1}});
        // Nothing the checks do is to be saved.
        qw::Messages::setPromptHandler([](const qw::Prompt&) { return int(QMessageBox::No); });
        CreateTszForms();
    }

    void cleanup()
    {
        delete frmTszMain;
        m_folder.reset();
        qw::Messages::setPromptHandler({});
    }

    void windowsFit_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::newRow("main window, not connected") << Opener([] {
            frmTszMain->show();
            return frmTszMain;
        });
        QTest::newRow("main window, invariant") << Opener([] { return mainWindowOn(frmTszMain->tsInvariant); });
        QTest::newRow("main window, variant") << Opener([] { return mainWindowOn(frmTszMain->tsVariant); });
        QTest::newRow("main window, report from the model") << Opener([] {
            mainWindowOn(frmTszMain->tsReport);
            frmTszMain->actGetReportData->trigger();
            return frmTszMain;
        });
        QTest::newRow("main window, block preview") << Opener([] { return mainWindowOn(frmTszMain->tsPreview); });
        // A long variant previews on many pages: the page caption widens the tool bar.
        QTest::newRow("main window, block preview on page 10 of 12") << Opener([] {
            mainWindowOn(frmTszMain->tsPreview);
            qw::PreparedReport report;
            report.pages.resize(12);
            frmTszMain->frxPreview1->setReport(report);
            frmTszMain->frxPreview1->setCurrentPage(9);
            return frmTszMain;
        });
        QTest::newRow("connection settings") << Opener([] {
            frmSetupConnections->show();
            return frmSetupConnections;
        });
    }

    void windowsFit()
    {
        QFETCH(Opener, open);
        QWidget* window = open();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QStringList problems = qw::test::windowFitProblems(window);
        window->hide();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The print preview of the whole programme, a window of its own.
    void printPreviewFits()
    {
        mainWindowOn(nullptr);
        QStringList problems;
        bool shown = false;
        qw::test::whenModalShown<QDialog>(
            [&](QDialog* dlg) {
                problems = qw::test::windowFitProblems(dlg);
                dlg->reject();
            },
            &shown);
        frmTszMain->actPrintAll->trigger();
        QVERIFY(shown);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestTszWindows)
#include "tst_tessora_windows.moc"
