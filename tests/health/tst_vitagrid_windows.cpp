// Every window of vitagrid as it opens on a school laptop's 1280x800 screen and on a
// projector's 1024x768 one, over the demo database: within the screen, every tool bar
// command shown, every header caption whole, and the tables showing all their columns.
#include "health/TParamHolder.h"
#include "health/TdmData.h"
#include "health/TfrmIndividualCard.h"
#include "health/TfrmMain.h"
#include "health/TfrmParams.h"
#include "health/TfrmPhisicLevelDiffClass.h"
#include "health/TfrmPhisicalLevel.h"
#include "health/TfrmPhisicalReady.h"
#include "health/TfrmRep1ByClass.h"
#include "health/TfrmRoomReport.h"
#include "health/TfrmSchoolParams.h"
#include "health/TfrmSetPeriod.h"
#include "health/VitagridStartup.h"
#include "platform/ui/AppPaths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/TestDb.h"
#include "tests/support/WindowFit.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// The program's folder with vitagrid.ini beside a copy of the demo database, and its windows.
struct App {
    // The database copy's folder becomes the program folder below, so the ini written beside it
    // can name the database by file name alone.
    qw::test::TestDb db{QStringLiteral("health")};

    // Writes the ini and sets the program folder before CreateVitagridForms, so both are in place
    // when the forms are created.
    App()
    {
        const QString dir = QFileInfo(db.path()).absolutePath();
        QFile ini(dir + QStringLiteral("/vitagrid.ini"));
        // The ini uses CRLF line endings; if it cannot be opened nothing is written, and close()
        // on an unopened QFile does nothing.
        if (ini.open(QIODevice::WriteOnly))
            ini.write(QStringLiteral("[Database]\r\nName=%1\r\n").arg(QFileInfo(db.path()).fileName()).toUtf8());
        ini.close();
        qw::AppPaths::setProgramDir(dir);
        CreateVitagridForms();
        frmMain->show();
    }
    // Undoes the constructor in reverse order: the forms are freed first, then the program folder
    // is cleared.
    ~App()
    {
        FreeVitagridForms();
        qw::AppPaths::setProgramDir(QString());
    }
};

// Grids that need a horizontal scroll to show their columns at the window's size.
QStringList hiddenColumns(QWidget* window)
{
    // Each entry names the window and the grid, e.g. "shows 600 of 750 px" when the viewport is
    // 600 px wide and the header is 750 px long.
    QStringList out;
    for (QTableView* view : window->findChildren<QTableView*>()) {
        // Hidden grids and single-column grids are not checked.
        if (!view->isVisible() || view->model()->columnCount() < 2)
            continue;
        const QScrollBar* bar = view->horizontalScrollBar();
        // A horizontal scroll range above zero means the header is wider than the viewport, so
        // some columns are cut off.
        if (bar->maximum() > 0)
            out << QStringLiteral("%1: %2 shows %3 of %4 px of its columns")
                       .arg(qw::test::widgetName(window), qw::test::widgetName(view))
                       .arg(view->viewport()->width())
                       .arg(view->horizontalHeader()->length());
    }
    return out;
}

// Adds this file's grid check to the shared fit checks; an empty list means the window passes.
QStringList problems(QWidget* window)
{
    return qw::test::windowFitProblems(window) + hiddenColumns(window);
}

// The main window at the pupils of the first class of the first parallel, pupil `row`.
void toPupils(int row = 2)
{
    // Each call moves the name list one level, so the two calls depend on the freshly created main
    // window that each test row gets.
    frmMain->btnChangeLevelClick();
    frmMain->btnChangeLevelClick();
    // Column 1 of sgNames is selected along with the row.
    frmMain->sgNames->setCurrentCell(row, 1);
}

// The main window at the classes of the first parallel, class `row`, in autumn 2026.
void toClass(int row)
{
    frmMain->btnChangeLevelClick();
    frmMain->sgNames->setCurrentCell(row, 1);
    // The period is set on the field directly, after the class is chosen, rather than through the
    // period window.
    frmMain->FPeriod = THealthPeriod{1, 2026};
}

// Opens a modal window by `open` and, inside it, the one `inner` opens (when set); returns
// what the check found in the last one.
QStringList checkModal(const std::function<void()>& open, const std::function<void(QDialog*)>& inner = {})
{
    // The handler is armed before open() runs: a modal window runs its own loop, so open() returns
    // only after the handler has checked and rejected it.
    QStringList found;
    bool shown = false;
    qw::test::whenModalShown<QDialog>(
        [&](QDialog* d) {
            if (inner) {
                bool innerShown = false;
                // This is armed before inner(d), so the window that inner opens is the one
                // checked, while the outer window stays open under it.
                qw::test::whenModalShown<QDialog>(
                    [&](QDialog* dd) {
                        // The inner window's findings replace the list rather than add to it; the
                        // inner window is rejected before the outer one.
                        found = problems(dd);
                        dd->reject();
                    },
                    &innerShown);
                inner(d);
                if (!innerShown)
                    found << QStringLiteral("%1 opened nothing").arg(qw::test::widgetName(d));
            } else {
                found = problems(d);
            }
            d->reject();
        },
        &shown);
    open();
    // The flag is set through the pointer only when the outer handler ran, so a button that opened
    // nothing is reported.
    if (!shown)
        found << QStringLiteral("no window opened");
    return found;
}

} // namespace

class TestVitagridWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qw::Application::setUpLocale();
        // Every message is answered Ok, so no message box stops a row while its window is checked.
        qw::Messages::setPromptHandler([](const qw::Prompt&) { return int(QMessageBox::Ok); });
    }
    // Restores the default handling of messages once all rows have run.
    void cleanupTestCase() { qw::Messages::setPromptHandler({}); }

    void windowFits_data();
    void windowFits();
};

void TestVitagridWindows::windowFits_data()
{
    // Each row's string must match one of the branches in windowFits, which runs once per row.
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << "main";
    QTest::newRow("pupil's parameters") << "params";
    QTest::newRow("room conditions entry") << "school";
    QTest::newRow("period") << "period";
    QTest::newRow("individual card") << "card";
    QTest::newRow("recommendations") << "recom";
    QTest::newRow("physical development") << "level";
    QTest::newRow("development profile") << "profile";
    QTest::newRow("physical readiness") << "ready";
    QTest::newRow("readiness diagram") << "diag";
    QTest::newRow("work capacity") << "brain";
    QTest::newRow("cardiovascular system") << "heart";
    QTest::newRow("class report") << "report";
    QTest::newRow("class report pie") << "reportpie";
    QTest::newRow("development by sex") << "pie";
    QTest::newRow("development dynamics") << "dynamics";
    QTest::newRow("adaptation by sex") << "adapt";
    QTest::newRow("room report") << "room";
    QTest::newRow("date for all parameters") << "date";
    QTest::newRow("examination protocol preview") << "protocol";
}

void TestVitagridWindows::windowFits()
{
    QFETCH(QString, window);
    // A new App per row gives every window a fresh database copy and newly created forms; it is
    // torn down when the function returns, on failure as well.
    App app;
    QVERIFY2(app.db.ok(), qPrintable(app.db.error()));
    QStringList found;
    // Returns a callable rather than clicking at once, so the click happens inside checkModal
    // after its handler is armed.
    const auto click = [](QAbstractButton* b) { return [b] { b->click(); }; };
    if (window == QLatin1String("main")) {
        toPupils();
        found = problems(frmMain);
    } else if (window == QLatin1String("params")) {
        toPupils();
        // The first parameter group's button opens the parameters window for the selected pupil.
        const auto groups = frmMain->sbParamGroupsBox->findChildren<TParamGroupHolder*>();
        QVERIFY(!groups.isEmpty());
        found = checkModal(click(groups.first()->Button));
    } else if (window == QLatin1String("school")) {
        const auto groups = frmMain->sbSchoolParamGroupsBox->findChildren<TParamGroupHolder*>();
        QVERIFY(!groups.isEmpty());
        found = checkModal([&] {
            // The zero-delay call is queued before the click and runs from the modal window's
            // event loop, so the room and date combos are set inside the open window.
            QTimer::singleShot(0, [] {
                frmSchoolParams->cbRooms->setCurrentIndex(1);
                frmSchoolParams->cbDates->setCurrentIndex(0);
            });
            groups.first()->Button->click();
        });
    } else if (window == QLatin1String("period")) {
        found = checkModal([] { frmMain->lblPeriodNameClick(); });
    } else if (window == QLatin1String("card")) {
        toPupils();
        found = checkModal(click(frmMain->btnIndCard));
    } else if (window == QLatin1String("recom")) {
        toPupils();
        found = checkModal(click(frmMain->btnIndCard), [](QDialog*) { frmIndividualCard->Button2->click(); });
    } else if (window == QLatin1String("level")) {
        toPupils();
        found = checkModal(click(frmMain->btnPhisicalLevel));
    } else if (window == QLatin1String("profile")) {
        toPupils();
        found = checkModal(click(frmMain->btnPhisicalLevel), [](QDialog*) {
            // The last row of sgData is selected before Button2 is pressed.
            frmPhisicalLevel->sgData->setRow(frmPhisicalLevel->sgData->rowCount() - 1);
            frmPhisicalLevel->Button2->click();
        });
    } else if (window == QLatin1String("ready")) {
        toPupils();
        found = checkModal(click(frmMain->btnPhisicalReady));
    } else if (window == QLatin1String("diag")) {
        toPupils();
        found = checkModal(click(frmMain->btnPhisicalReady), [](QDialog*) { frmPhisicalReady->Button2->click(); });
    } else if (window == QLatin1String("brain")) {
        toPupils();
        found = checkModal(click(frmMain->btnBrainWork));
    } else if (window == QLatin1String("heart")) {
        toPupils();
        found = checkModal(click(frmMain->btnHeartSystem));
    } else if (window == QLatin1String("report")) {
        // With classes shown instead of pupils, the same buttons open the class-level windows.
        toClass(0);
        found = checkModal(click(frmMain->btnIndCard));
    } else if (window == QLatin1String("reportpie")) {
        toClass(0);
        found = checkModal(click(frmMain->btnIndCard), [](QDialog*) {
            // The third of DiffButtons is clicked, so at least three must exist.
            QVERIFY(frmRep1ByClass->DiffButtons.size() > 2);
            frmRep1ByClass->DiffButtons[2]->click();
        });
    } else if (window == QLatin1String("pie")) {
        // The class at row 1 is used here, while the class report rows use row 0.
        toClass(1);
        found = checkModal(click(frmMain->btnPhisicalLevel));
    } else if (window == QLatin1String("dynamics")) {
        toClass(1);
        found = checkModal(click(frmMain->btnPhisicalLevel),
                           [](QDialog*) { frmPhisicLevelDiffClass->btnDinamic->click(); });
    } else if (window == QLatin1String("adapt")) {
        toClass(1);
        found = checkModal(click(frmMain->btnHeartSystem));
    } else if (window == QLatin1String("room")) {
        found = checkModal([] {
            QTimer::singleShot(0, [] {
                frmRoomReport->cbRooms->setCurrentIndex(0);
                // Picks the first room and the last date; with no dates, count() - 1 is -1, which
                // leaves no date selected.
                frmRoomReport->cbDates->setCurrentIndex(frmRoomReport->cbDates->count() - 1);
            });
            frmMain->btnEnvConditions->click();
        });
    } else if (window == QLatin1String("date")) {
        toPupils();
        found = checkModal([] { frmMain->mnuSetSelectParamDatesClick(); });
    } else if (window == QLatin1String("protocol")) {
        toPupils();
        found = checkModal(click(frmMain->btnIndReport));
    }
    // All findings go into one failure message, one per line.
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

// Creates the application and runs each private slot, with windowFits run once per data row.
QTEST_MAIN(TestVitagridWindows)
#include "tst_vitagrid_windows.moc"
