// Every window of ostrel at the size it opens with on a laptop's 1280x800 screen and on a
// projector's 1024x768, with the demo database: within the screen, no command hidden, no
// header caption, heading or column cut.
#include "psychology/DiagWindows.h"
#include "psychology/TDM.h"
#include "psychology/TfrmAuth.h"
#include "psychology/TfrmDiagBase.h"
#include "psychology/TfrmInd.h"
#include "psychology/TfrmMain.h"
#include "psychology/TfrmResultView.h"
#include "tests/psychology/OstrelFixture.h"
#include "tests/support/WindowFit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>

#include <functional>
#include <memory>

using Opener = std::function<QWidget*()>;
Q_DECLARE_METATYPE(Opener)

class TestOstrelWindows : public OstrelFixture {
    Q_OBJECT

    // The main window on the demo database, as the program shows it after the login.
    static TfrmMain* mainWindow()
    {
        if (DM->ExecQuery(1, QStringLiteral("SELECT * FROM GETSSCHOOLNAME"), false, false) && !DM->IBQ1.isEmpty())
            DM->SchoolName = DM->IBQ1.asString(QStringLiteral("ONAME"));
        auto* w = new TfrmMain;
        w->show();
        return w;
    }

private slots:
    void init()
    {
        makeProgramFolder(true, false);
        QVERIFY(QFile::copy(QString::fromUtf8(QW_TEST_DB_DIR) + QStringLiteral("/psychology.fdb"), gdb()));
        QFile::setPermissions(gdb(), QFile::ReadOwner | QFile::WriteOwner);
        qw::Messages::setPromptHandler([](const qw::Prompt&) { return int(QMessageBox::No); });
        DM = new TDM;
        QVERIFY(!DM->Failed);
    }

    void cleanup() { closeProgram(); }

    void windowsFit_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::newRow("main window") << Opener([] { return mainWindow(); });
        QTest::newRow("pupil page") << Opener([] {
            TfrmMain* w = mainWindow();
            w->sbInd->click();
            return w;
        });
        QTest::newRow("pupil page closed") << Opener([] {
            TfrmMain* w = mainWindow();
            w->sbInd->click();
            w->sbClose->click();
            return w;
        });
        const char* klass[] = {"sbG", "sbB", "sbT", "sbKlassV", "sbKlassP", "sbKlassM", "sbKlassS", "sbKlassSR", "sbKlassIOT"};
        for (const char* b : klass) {
            QTest::newRow(qPrintable(QStringLiteral("class view %1").arg(QLatin1String(b)))) << Opener([b] {
                TfrmMain* w = mainWindow();
                w->findChild<QToolButton*>(QLatin1String(b))->click();
                return w;
            });
        }
        for (int tag = 1; tag <= 7; ++tag) {
            QTest::newRow(qPrintable(QStringLiteral("parallel view %1").arg(tag))) << Opener([tag] {
                TfrmMain* w = mainWindow();
                w->sbPClick(tag);
                return w;
            });
        }
        QTest::newRow("login") << Opener([] { return new TfrmAuth; });
        for (int kind = 0; kind < 5; ++kind) {
            QTest::newRow(qPrintable(QStringLiteral("chart window %1").arg(kind))) << Opener([kind] {
                TfrmDiagBase* w = DiagWindows::Create(ResultViews::Diag(kind), nullptr);
                w->SetTitle(QStringLiteral("Динамика по классу 1А (Мышление)"));
                for (int s = 0; s < w->SeriesCount(); ++s) {
                    w->AddPoint(s, QStringLiteral("Начало года"), 40 + s);
                    w->AddPoint(s, QStringLiteral("Конец года"), 60 - s);
                }
                return w;
            });
        }
    }

    // Where the screen has room the pupil page keeps its stages and the information side by
    // side; on a projector's screen the information stands under the middle of the year.
    void pupilPageColumns()
    {
        TfrmMain* w = mainWindow();
        w->sbInd->click();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        qw::test::settle(w);
        const QList<QGroupBox*> groups = w->IndFrame()->findChildren<QGroupBox*>(QStringLiteral("stage"), Qt::FindDirectChildrenOnly);
        QCOMPARE(groups.size(), 4);
        const QRect middle = groups[1]->geometry(), end = groups[2]->geometry(), info = groups[3]->geometry();
        if (qw::test::testScreenSize().width() >= 1280) {
            QVERIFY2(info.left() > end.right(), qPrintable(QStringLiteral("%1 px wide").arg(w->width())));
        } else {
            QVERIFY(info.top() > middle.bottom());
            QCOMPARE(info.left(), middle.left());
        }
    }

    // A column the user widened by hand keeps its width while the headings' strip over the
    // grid only changes its height (as when a heading takes another line): the columns' room
    // stays what it was.
    void widenedColumnKeptOnHeightChange_data()
    {
        QTest::addColumn<int>("tag");  // 0: the class view of attention, else the parallel view
        QTest::newRow("class view") << 0;
        QTest::newRow("parallel view") << 5;
    }

    void widenedColumnKeptOnHeightChange()
    {
        QFETCH(int, tag);
        TfrmMain* w = mainWindow();
        if (tag == 0)
            w->sbKlassV->click();
        else
            w->sbPClick(tag);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        qw::test::settle(w);
        TfrmResultView* frame = w->ResultFrame();
        QVERIFY(frame);
        QHeaderView* header = frame->dbg->horizontalHeader();
        const int widened = frame->dbg->columnWidth(1) + 40;
        header->resizeSection(1, widened);
        qw::test::settle(w);
        QCOMPARE(frame->dbg->columnWidth(1), widened);
        auto* strip = frame->findChild<QWidget*>(QStringLiteral("pnHeader"));
        QVERIFY(strip && strip->isVisible());
        const int stripWidth = strip->width();
        strip->setFixedHeight(strip->height() + 12);
        qw::test::settle(w);
        QCOMPARE(strip->width(), stripWidth);
        QCOMPARE(frame->dbg->columnWidth(1), widened);
    }

    void windowsFit()
    {
        QFETCH(Opener, open);
        QWidget* window = open();
        // The main window is the program's to free (closeProgram), the others are ours.
        std::unique_ptr<QWidget> own(window == frmMain ? nullptr : window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QStringList problems = qw::test::windowFitProblems(window);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestOstrelWindows)
#include "tst_ostrel_windows.moc"
