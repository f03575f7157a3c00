// The main window over a fixture database: start-up and connection, the parallel, class
// and pupil chain, the period, and a pupil's parameter entry and saving.
#include "health/TParamHolder.h"
#include "health/TdmData.h"
#include "health/TPupilForm.h"
#include "health/TfrmMain.h"
#include "health/TfrmParams.h"
#include "health/TfrmSelectData.h"
#include "health/TfrmSetPeriod.h"
#include "health/VitagridStartup.h"
#include "platform/ui/Application.h"
#include "platform/db/DbError.h"
#include "platform/ui/AppPaths.h"
#include "platform/ui/Messages.h"
#include "tests/health/OtherSave.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/TestDb.h"
#include "tests/support/Wheel.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QAbstractItemModelTester>
#include <QtTest>

#include <cmath>

namespace {

// Every prompt raised through qw::Messages while the handler from initTestCase is installed is
// appended here. App's constructor empties it, so each test counts only the boxes its own steps
// raised.
QList<qw::Prompt> g_prompts;
// The button the prompt handler returns for any prompt that offers Yes. Prompts without Yes get Ok
// and never read it. App resets it to Yes, and a test sets it just before the save whose question
// it wants answered "Да" or "Нет".
QMessageBox::StandardButton g_answer = QMessageBox::Yes;

// The program's folder with vitagrid.ini beside a private copy of the health database,
// and the program's windows created over it.
struct App {
    // Declared before dir so that it is built first, because the constructor body derives the
    // program folder from its path. Each App owns a separate copy of the health database, so no
    // test sees another test's writes.
    qw::test::TestDb db{QStringLiteral("health")};
    // Absolute folder of the database copy, which also serves as the program folder where
    // vitagrid.ini is written and database names are resolved.
    QString dir;

    // A null iniBody writes the default settings, which name the database by its bare file name
    // inside the program folder. Any non-null text, even an empty one, is written as given. With
    // start false the forms are not created, so a test can first add files, links or keys and then
    // call CreateVitagridForms itself.
    explicit App(const QString& iniBody = QString(), bool start = true)
    {
        // The database copy's folder becomes the program folder, so the default settings' bare
        // file name resolves to that same copy.
        dir = QFileInfo(db.path()).absolutePath();
        QFile ini(dir + QStringLiteral("/vitagrid.ini"));
        // If the file cannot be opened, nothing is written and the forms start with whatever the
        // folder already holds. The default body uses "\r\n" line ends like the settings bodies
        // the tests pass in.
        if (ini.open(QIODevice::WriteOnly)) {
            const QString body = iniBody.isNull()
                ? QStringLiteral("[Database]\r\nName=") + QFileInfo(db.path()).fileName() + QStringLiteral("\r\n")
                : iniBody;
            ini.write(body.toUtf8());
            ini.close();
        }
        // Set before the forms are created, so that CreateVitagridForms reads the vitagrid.ini
        // just written. The tests that change that file and then see other connection results rely
        // on this order.
        qw::AppPaths::setProgramDir(dir);
        // Prompt log and answer are global and survive between tests, so both are reset here,
        // before the start-up prompts of the new forms are recorded.
        g_prompts.clear();
        g_answer = QMessageBox::Yes;
        // Creating the forms connects to the database and fills the level-0 list. A connection
        // failure shows up as one "Ошибка" prompt and FLevel 3, which
        // connectionFailureAndLaterSuccess checks.
        if (start)
            CreateVitagridForms();
    }
    // Frees the forms before the members are destroyed, so the database copy is still in place
    // while they close. The program folder is then cleared so that the next App starts from
    // nothing.
    ~App()
    {
        FreeVitagridForms();
        qw::AppPaths::setProgramDir(QString());
    }

    // A statement of another workstation, committed at once.
    void exec(const QString& sql) const { qw::test::execAsOtherWorkstation(db.path(), sql); }
    // Reads through the same separate connection as exec. The counts and values it returns are
    // therefore what the program has stored in the file, not what its own forms hold.
    QVariant scalar(const QString& sql) const { return qw::test::scalarAsOtherWorkstation(db.path(), sql); }
    // Counts vg_values rows matching a raw SQL condition appended after "where". "1 = 1" counts
    // every row of the table. For example, rows("studentid = 5") runs "select count(*) from
    // vg_values where studentid = 5".
    int rows(const QString& where) const
    {
        return scalar(QStringLiteral("select count(*) from vg_values where ") + where).toInt();
    }
};

// Walks the name list to the pupil in row `pupil` of class row `klass` of parallel row
// `parallel` (rows counted from 0).
void goToPupil(int parallel, int klass, int pupil)
{
    // Column 1 holds the names, as gridNames reads them. Each btnChangeLevelClick descends one
    // level using the row made current just before. The helper assumes the window starts at level
    // 0, as a fresh App leaves it. goToPupil(0, 0, 3) therefore opens the first parallel, then its
    // first class, then stands on the fourth pupil.
    frmMain->sgNames->setCurrentCell(parallel, 1);
    frmMain->btnChangeLevelClick();
    frmMain->sgNames->setCurrentCell(klass, 1);
    frmMain->btnChangeLevelClick();
    // Making the pupil row current is enough: startUpAndNameChain shows that this alone updates
    // dmData->StudentId and the groups shown.
    frmMain->sgNames->setCurrentCell(pupil, 1);
}

// Valid only after FillParams, because it searches the panels frmParams holds now. It returns null
// when no panel has that ParamId, and also when the panel is not of kind T, since qobject_cast
// fails. The default T returns the base holder of any kind.
template <typename T = TSimpleParamHolder>
T* panel(int paramId)
{
    for (TSimpleParamHolder* h : frmParams->Params()) {
        if (h->ParamId == paramId)
            return qobject_cast<T*>(h);
    }
    return nullptr;
}

// Ticks both the changed box and the date box, which together make a panel be written.
// saveWritesMarkedPanelsOnly shows that the changed box alone writes nothing. An invalid date
// leaves the picker on the date it already shows.
void mark(TSimpleParamHolder* h, const QDate& date = QDate())
{
    h->ChangedBox->setChecked(true);
    h->DatePicker->SetChecked(true);
    if (date.isValid())
        h->DatePicker->SetDate(date);
}

// Rows without an item in column 1 give an empty string. An empty class list therefore reads as a
// single "" rather than as no rows.
QStringList gridNames()
{
    QStringList l;
    for (int r = 0; r < frmMain->sgNames->rowCount(); ++r)
        l << (frmMain->sgNames->item(r, 1) ? frmMain->sgNames->item(r, 1)->text() : QString());
    return l;
}

// Empty when column 1 has no header item. Otherwise it is the caption naming the current level,
// such as "Название параллели" at level 0.
QString header()
{
    QTableWidgetItem* h = frmMain->sgNames->horizontalHeaderItem(1);
    return h ? h->text() : QString();
}

} // namespace

// Every test slot builds its own App, so each runs over a fresh database copy and freshly created
// forms. The shared state is limited to g_prompts, g_answer and the prompt handler.
class TestVitagridMain : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void startUpAndNameChain();
    void emptyListGoesNoFurther();
    void connectionFailureAndLaterSuccess();
    void databaseNameStaysInProgramFolder_data();
    void databaseNameStaysInProgramFolder();
    void databaseLinkStaysInProgramFolder_data();
    void databaseLinkStaysInProgramFolder();
    void credentialsFromSettings_data();
    void credentialsFromSettings();
    void periodDialog_data();
    void periodDialog();
    void ballsAreThoseOfThePeriodShown();

    void fillShowsPeriodValues();
    void fillWithoutValuesShowsMinimumAndHints_data();
    void fillWithoutValuesShowsMinimumAndHints();
    void emptyGroupOnlyCommits();
    void saveWritesMarkedPanelsOnly();
    void sameDateSavedTwiceLeavesOneRow();
    void typedValueChangesTheRowThePanelNames_data();
    void typedValueChangesTheRowThePanelNames();
    void storedValueOfThatDateReplacedOnlyWhenAsked_data();
    void storedValueOfThatDateReplacedOnlyWhenAsked();
    void typedTextIsStored_data();
    void typedTextIsStored();
    void valueChangedElsewhereReplacedOnlyWhenAsked_data();
    void valueChangedElsewhereReplacedOnlyWhenAsked();
    void refusedSaveKeepsTheDialogAndItsValues();
    void pupilDeletedElsewhereSaidAndListReloaded_data();
    void pupilDeletedElsewhereSaidAndListReloaded();
    void captionNamesTheDateAndPeriodOfAnEmptyPanel();
    void clearAfterDateChangeDeletesStoredRow();
    void clearWithNothingStoredSaysSo();
    void clearOfAValueChangedElsewhereOnlyWhenAsked_data();
    void clearOfAValueChangedElsewhereOnlyWhenAsked();
    void valueDeletedElsewhereWrittenOnlyWhenAsked_data();
    void valueDeletedElsewhereWrittenOnlyWhenAsked();
    void questionLeavesOtherSavesFree_data();
    void questionLeavesOtherSavesFree();
    void listWithoutChoiceWritesNothing();
    void failingSaveLeavesDatabaseAsBefore();
    void wheelOverUnfocusedFields_data();
    void wheelOverUnfocusedFields();
    void contextMenu();
    void groupClickActsOnCurrentPupil();
    void assessmentButtons_data();
    void assessmentButtons();
    void helpWithoutHelpFileSaysSo();
};

// Runs once before all tests. The handler installed here stays in force except where
// questionLeavesOtherSavesFree swaps it for a while and then calls this slot again.
void TestVitagridMain::initTestCase()
{
    // Numbers as the program shows them.
    qw::Application::setUpLocale();
    // Records the prompt, then answers without showing anything. Questions offering Yes get
    // g_answer, and all other boxes get Ok. A test can therefore steer only the Yes/No questions,
    // while errors and notices are simply counted.
    qw::Messages::setPromptHandler([](const qw::Prompt& p) {
        g_prompts << p;
        if (p.buttons & QMessageBox::Yes)
            return int(g_answer);
        return int(QMessageBox::Ok);
    });
}

void TestVitagridMain::cleanupTestCase()
{
    // An empty handler removes the test's function, so no captured state outlives the test run.
    qw::Messages::setPromptHandler({});
}

void TestVitagridMain::startUpAndNameChain()
{
    App app;
    QVERIFY2(app.db.ok(), qPrintable(app.db.error()));
    QVERIFY2(g_prompts.isEmpty(), g_prompts.isEmpty() ? "" : qPrintable(g_prompts.first().text));
    // Checks the name grid's model for consistency through every level change that follows,
    // reporting violations as QtTest failures.
    QAbstractItemModelTester tester(frmMain->sgNames->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(frmMain->minimumSize(), QSize(600, 400));
    QCOMPARE(int(frmMain->FLevel), 0);
    QCOMPARE(header(), QStringLiteral("Название параллели"));
    QCOMPARE(gridNames().first(), QStringLiteral("1 параллель"));
    QCOMPARE(frmMain->sgNames->rowCount(), 4);
    // At start-up one school-wide group is shown and the pupil groups stay hidden. They appear
    // only at level 2.
    QCOMPARE(frmMain->sbSchoolParamGroupsBox->findChildren<TParamGroupHolder*>().size(), 1);
    QVERIFY(frmMain->sbParamGroups->isHidden());
    QCOMPARE(frmMain->PageControl1->currentWidget(), frmMain->tsIndividuals);

    // Down to the classes of the first parallel, then the pupils of its second class.
    const int parallel = dmData->Names[0].Id;
    frmMain->btnChangeLevel->click();
    QCOMPARE(int(frmMain->FLevel), 1);
    QCOMPARE(header(), QStringLiteral("Название класса"));
    QCOMPARE(dmData->ParallelId, parallel);
    QCOMPARE(gridNames(), QStringList({QStringLiteral("1А"), QStringLiteral("1Б")}));
    // Selecting a class row updates ClassId at once, before any descent. The same id is then kept
    // after the double click.
    frmMain->sgNames->setCurrentCell(1, 1);
    const int klass = dmData->Names[1].Id;
    QCOMPARE(dmData->ClassId, klass);
    // A double click descends exactly as the ">>>" button does.
    frmMain->sgNamesDblClick();
    QCOMPARE(int(frmMain->FLevel), 2);
    QCOMPARE(header(), QStringLiteral("ФИО ученика"));
    QCOMPARE(dmData->ClassId, klass);
    QCOMPARE(frmMain->sgNames->rowCount(), 7);
    // The first pupil is current and its groups are shown.
    QCOMPARE(dmData->StudentId, dmData->Names[0].Id);
    QVERIFY(!frmMain->sbParamGroups->isHidden());
    const auto groups = frmMain->sbParamGroupsBox->findChildren<TParamGroupHolder*>();
    QCOMPARE(groups.size(), 10);
    QCOMPARE(groups.first()->CaptionText->text(), QStringLiteral("Антропометрия"));
    // Moving to another pupil changes StudentId and rebuilds the groups, which still number ten.
    frmMain->sgNames->setCurrentCell(4, 1);
    QCOMPARE(dmData->StudentId, dmData->Names[4].Id);
    QCOMPARE(frmMain->sbParamGroupsBox->findChildren<TParamGroupHolder*>().size(), 10);

    // ">>>" at the pupils does nothing; "<<<" returns to the classes of the parallel.
    frmMain->btnChangeLevel->click();
    QCOMPARE(int(frmMain->FLevel), 2);
    frmMain->btnListBack->click();
    QCOMPARE(int(frmMain->FLevel), 1);
    QCOMPARE(header(), QStringLiteral("Название класса"));
    QCOMPARE(gridNames(), QStringList({QStringLiteral("1А"), QStringLiteral("1Б")}));
    QVERIFY(frmMain->sbParamGroups->isHidden());
    // From the classes, "<<<" returns to the four parallels. At level 0 another "<<<" stays at 0
    // and raises no prompt.
    frmMain->btnListBack->click();
    QCOMPARE(int(frmMain->FLevel), 0);
    QCOMPARE(frmMain->sgNames->rowCount(), 4);
    frmMain->btnListBack->click();
    QCOMPARE(int(frmMain->FLevel), 0);
    QVERIFY(g_prompts.isEmpty());
}

void TestVitagridMain::emptyListGoesNoFurther()
{
    App app;
    // Parallel 9 is committed by the other connection and has no classes. The window learns of it
    // only when the list is reloaded.
    app.exec(QStringLiteral("insert into vg_parallels (id, num, name) values (9, 9, '9 параллель')"));
    frmMain->btnChangeLevel->click();
    frmMain->btnListBack->click();  // reloads the parallels with the new one
    // The new parallel is the fifth row, and selecting it sets ParallelId to 9.
    QCOMPARE(frmMain->sgNames->rowCount(), 5);
    frmMain->sgNames->setCurrentCell(4, 1);
    QCOMPARE(dmData->ParallelId, 9);
    frmMain->btnChangeLevel->click();
    QCOMPARE(int(frmMain->FLevel), 1);
    QVERIFY(dmData->Names.empty());
    // The class list of that parallel is empty, yet the grid still shows one blank row. Names
    // stays empty, so no id can be taken from it.
    QCOMPARE(frmMain->sgNames->rowCount(), 1);
    QCOMPARE(gridNames(), QStringList({QString()}));
    // Neither ">>>" nor a double click descends from an empty list. Both keep level 1 and raise no
    // prompt.
    frmMain->btnChangeLevel->click();
    QCOMPARE(int(frmMain->FLevel), 1);
    frmMain->sgNamesDblClick();
    QCOMPARE(int(frmMain->FLevel), 1);
    QVERIFY(g_prompts.isEmpty());
}

void TestVitagridMain::connectionFailureAndLaterSuccess()
{
    // The settings name Data\health.fdb, which does not exist yet, so connecting fails during
    // start-up.
    App app(QStringLiteral("[Database]\r\nName=Data\\health.fdb\r\n"));
    QCOMPARE(g_prompts.size(), 1);
    QCOMPARE(g_prompts.first().caption, QStringLiteral("Ошибка"));
    // After the failure the window sits at FLevel 3, with no names and no school groups loaded.
    QCOMPARE(int(frmMain->FLevel), 3);
    QVERIFY(dmData->Names.empty());
    QVERIFY(frmMain->sbSchoolParamGroupsBox->findChildren<TParamGroupHolder*>().isEmpty());

    // Still out of reach: the same box again.
    frmMain->btnChangeLevel->click();
    QCOMPARE(g_prompts.size(), 2);
    QCOMPARE(int(frmMain->FLevel), 3);

    // Once the file is where the settings say, ">>>" connects and loads the parallels.
    QVERIFY(QDir(app.dir).mkpath(QStringLiteral("Data")));
    QVERIFY(QFile::copy(app.db.path(), app.dir + QStringLiteral("/Data/health.fdb")));
    // With the file now in place, the same button connects without a prompt and loads the four
    // parallels at level 0.
    frmMain->btnChangeLevel->click();
    QCOMPARE(g_prompts.size(), 2);
    QCOMPARE(int(frmMain->FLevel), 0);
    QCOMPARE(header(), QStringLiteral("Название параллели"));
    QCOMPARE(frmMain->sgNames->rowCount(), 4);
}

void TestVitagridMain::databaseNameStaysInProgramFolder_data()
{
    // Each row gives the Name value written into the settings and whether connecting must succeed.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("connects");
    // Empty names, names climbing out with "..", absolute paths and server forms are all refused.
    // Backslashes and a different letter case still reach Data/health.fdb, as the last row's
    // canonical path check confirms.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("climbs out") << QStringLiteral("..\\health.fdb") << false;
    QTest::newRow("absolute") << QStringLiteral("/tmp/health.fdb") << false;
    QTest::newRow("server") << QStringLiteral("localhost:health.fdb") << false;
    QTest::newRow("backslashes and case") << QStringLiteral("DATA\\Health.FDB") << true;
}

void TestVitagridMain::databaseNameStaysInProgramFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, connects);
    // Forms are created only after the Data copy exists, so a refusal here comes from the name
    // itself and not from an absent file.
    App app(QStringLiteral("[Database]\r\nName=") + name + QStringLiteral("\r\n"), false);
    QVERIFY(QDir(app.dir).mkpath(QStringLiteral("Data")));
    QVERIFY(QFile::copy(app.db.path(), app.dir + QStringLiteral("/Data/health.fdb")));
    CreateVitagridForms();
    QCOMPARE(dmData->IBDatabase.connected(), connects);
    QCOMPARE(g_prompts.size(), connects ? 0 : 1);
    // Refused names give one prompt and FLevel 3, and accepted names give no prompt and level 0.
    QCOMPARE(int(frmMain->FLevel), connects ? 0 : 3);
    // Canonical paths are compared so that separators, letter case and symbolic links do not make
    // the same file look different.
    if (connects)
        QCOMPARE(QFileInfo(dmData->IBDatabase.databaseName()).canonicalFilePath(),
                 QFileInfo(app.dir + QStringLiteral("/Data/health.fdb")).canonicalFilePath());
}

void TestVitagridMain::databaseLinkStaysInProgramFolder_data()
{
    QTest::addColumn<QString>("name");
    // The link is created inside the program folder. "outside" decides whether it points into the
    // other temporary folder or at the copy under Data.
    QTest::addColumn<QString>("link");    // made in the program's folder
    QTest::addColumn<bool>("outside");    // the link leads out of the folder
    QTest::addColumn<bool>("connects");
    // Three cases: a file link health.fdb pointing to the outside copy; a folder link Ext pointing
    // to the outside folder, so Ext\health.fdb reaches the outside copy; and a file link same.fdb
    // pointing to Data/health.fdb.
    QTest::newRow("file link leading out") << "health.fdb" << "health.fdb" << true << false;
    QTest::newRow("folder link leading out") << "Ext\\health.fdb" << "Ext" << true << false;
    QTest::newRow("file link staying in") << "same.fdb" << "same.fdb" << false << true;
}

// The name is checked where its links lead, not only by its spelling.
void TestVitagridMain::databaseLinkStaysInProgramFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, link);
    QFETCH(bool, outside);
    QFETCH(bool, connects);
    App app(QStringLiteral("[Database]\r\nName=") + name + QStringLiteral("\r\n"), false);
    // A second temporary folder stands for a place outside the program folder. It holds its own
    // copy of the database, so a refused connection is not caused by an absent file.
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString outsideFile = elsewhere.filePath(QStringLiteral("health.fdb"));
    QVERIFY(QFile::copy(app.db.path(), outsideFile));
    QVERIFY(QDir(app.dir).mkpath(QStringLiteral("Data")));
    const QString insideFile = app.dir + QStringLiteral("/Data/health.fdb");
    QVERIFY(QFile::copy(app.db.path(), insideFile));
    const QString linkPath = app.dir + QLatin1Char('/') + link;
    // Clears anything already at the link's path, such as a file of the same name, because
    // QFile::link does not overwrite.
    QFile::remove(linkPath);
    // Picks the link's target. An inside row always points to Data/health.fdb. An outside row
    // whose link ends in ".fdb" points to the outside file, and otherwise to the outside folder.
    // For "Ext", the folder is the target, and Ext\health.fdb then resolves to the outside copy.
    const QString target = !outside ? insideFile : link.endsWith(QStringLiteral(".fdb")) ? outsideFile : elsewhere.path();
    QVERIFY(QFile::link(target, linkPath));
    CreateVitagridForms();
    QCOMPARE(dmData->IBDatabase.connected(), connects);
    QCOMPARE(g_prompts.size(), connects ? 0 : 1);
    // A refused link is reported with a text saying the database must lie in the program folder.
    if (!connects)
        QVERIFY2(g_prompts.first().text.contains(QStringLiteral("должна лежать в папке программы")),
                 qPrintable(g_prompts.first().text));
}

void TestVitagridMain::credentialsFromSettings_data()
{
    // "extra" is appended to the default settings. An empty value leaves the program's built-in
    // user name and password in force.
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("designed defaults") << QString() << "sysdba" << "958";
    QTest::newRow("from the file") << "UserName=SYSDBA\r\nPassword=s3cret\r\n" << "SYSDBA" << "s3cret";
}

void TestVitagridMain::credentialsFromSettings()
{
    QFETCH(QString, extra);
    QFETCH(QString, user);
    QFETCH(QString, password);
    qw::test::TestDb probe(QStringLiteral("health"));
    App app(QString(), false);
    // Appending keeps the default [Database] section and its Name line, so the extra keys land in
    // that same section.
    QFile ini(app.dir + QStringLiteral("/vitagrid.ini"));
    QVERIFY(ini.open(QIODevice::Append));
    ini.write(extra.toUtf8());
    ini.close();
    CreateVitagridForms();
    // The connection's params hold "key=value" strings. The role name is the same in both rows,
    // whatever the settings say about the user.
    QVERIFY(dmData->IBDatabase.params().contains(QStringLiteral("user_name=") + user));
    QVERIFY(dmData->IBDatabase.params().contains(QStringLiteral("password=") + password));
    QVERIFY(dmData->IBDatabase.params().contains(QStringLiteral("sql_role_name=vitarole")));
}

void TestVitagridMain::periodDialog_data()
{
    // The dialog's item index and THealthPeriod::Season run opposite ways. Item 0 "Осень" gives
    // Season 1, and item 1 "Весна" gives Season 0, as the checks below assert.
    QTest::addColumn<int>("item");  // 0 "Осень", 1 "Весна"
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("caption");
    QTest::newRow("spring 2050") << 1 << 2050 << true << "Весна, 2050 г.";
    QTest::newRow("autumn 1977") << 0 << 1977 << true << "Осень, 1977 г.";
    QTest::newRow("cancel") << 1 << 2030 << false << QString();
}

void TestVitagridMain::periodDialog()
{
    QFETCH(int, item);
    QFETCH(int, year);
    QFETCH(bool, ok);
    QFETCH(QString, caption);
    App app;
    const THealthPeriod before = frmMain->FPeriod;
    const QString beforeCaption = frmMain->lblPeriodName->text();
    // The caption reads "<season>, <year> г.", with Season 0 shown as "Весна".
    QCOMPARE(beforeCaption, QStringLiteral("%1, %2 г.")
                                .arg(before.Season == 0 ? QStringLiteral("Весна") : QStringLiteral("Осень"))
                                .arg(before.Year));
    bool shown = false;
    // Clicking the period label opens the dialog modally, and the click does not return until the
    // dialog closes. This timer fires inside that modal loop, so it can inspect and drive the
    // dialog. The flags it sets by reference are checked once the click returns.
    QTimer::singleShot(0, frmSetPeriod, [&] {
        shown = frmSetPeriod->isVisible();
        // The dialog opens on the current period.
        QCOMPARE(frmSetPeriod->seYear->value(), before.Year);
        // The dialog opens on the current period, mapped back to its item index: Season 0 gives
        // item 1.
        QCOMPARE(frmSetPeriod->ItemIndex(), before.Season == 0 ? 1 : 0);
        frmSetPeriod->SetItemIndex(item);
        frmSetPeriod->seYear->setValue(year);
        (ok ? frmSetPeriod->btnOk : frmSetPeriod->btnCancel)->click();
    });
    QTest::mouseClick(frmMain->lblPeriodName, Qt::LeftButton);
    QVERIFY(shown);
    if (ok) {
        // For "spring 2050", item 1 gives Season 0 and the caption "Весна, 2050 г.". Cancel leaves
        // both the period and the caption as they were.
        QCOMPARE(int(frmMain->FPeriod.Season), item == 0 ? 1 : 0);
        QCOMPARE(frmMain->FPeriod.Year, year);
        QCOMPARE(frmMain->lblPeriodName->text(), caption);
    } else {
        QCOMPARE(int(frmMain->FPeriod.Season), int(before.Season));
        QCOMPARE(frmMain->FPeriod.Year, before.Year);
        QCOMPARE(frmMain->lblPeriodName->text(), beforeCaption);
    }
}

// The balls of the list shown follow the period chosen, and the pupil the user stands on
// stays current.
void TestVitagridMain::ballsAreThoseOfThePeriodShown()
{
    App app;
    goToPupil(0, 0, 3);
    const int pupil = dmData->StudentId;
    // Opens the period dialog through the label and chooses the given item and year from inside
    // its modal loop, as periodDialog does.
    const auto choose = [](int item, int year) {
        QTimer::singleShot(0, frmSetPeriod, [=] {
            frmSetPeriod->SetItemIndex(item);
            frmSetPeriod->seYear->setValue(year);
            frmSetPeriod->btnOk->click();
        });
        QTest::mouseClick(frmMain->lblPeriodName, Qt::LeftButton);
    };
    // Looks the pupil up by id in Names rather than by row, because the list is reloaded for each
    // period. It returns -1 if the pupil is no longer listed.
    const auto ball = [pupil] {
        for (const TNamesObject& n : dmData->Names) {
            if (n.Id == pupil)
                return int(n.Complete);
        }
        return -1;
    };
    // The fixture holds this pupil's values for autumn 2026, so Complete reads 0 or 1. Spring 2020
    // has no values of its own, and the pupil reads 2.
    choose(0, 2026);  // the autumn of 2026: measured
    QVERIFY2(ball() == 0 || ball() == 1, qPrintable(QString::number(ball())));
    choose(1, 2020);  // the spring of 2020: nothing then, values later
    QCOMPARE(ball(), 2);
    // The reload keeps row 3 current and StudentId unchanged, so the same pupil is shown after
    // every period change.
    QCOMPARE(frmMain->sgNames->currentRow(), 3);
    QCOMPARE(dmData->StudentId, pupil);
    QVERIFY(g_prompts.isEmpty());
}

void TestVitagridMain::fillShowsPeriodValues()
{
    App app;
    goToPupil(0, 0, 0);
    const int pupil = dmData->StudentId;
    // Season 1 is autumn, so this is autumn 2026, the period that holds the fixture's values of 13
    // October.
    frmMain->FPeriod = THealthPeriod{1, 2026};
    // FillParams rebuilds frmParams for the current pupil and the given group id. The caption
    // becomes the window title, and the pupil's name becomes the first tab.
    frmMain->FillParams(1, QStringLiteral("Антропометрия"));
    QCOMPARE(frmParams->windowTitle(), QStringLiteral("Антропометрия"));
    QCOMPARE(frmParams->PageControl1->tabText(0), dmData->Names[0].Name);
    QCOMPARE(frmParams->Params().size(), 3);
    auto* h = panel<TValuedParamHolder>(101);
    QVERIFY(h);
    QCOMPARE(h->CaptionLabel->text(), QStringLiteral("Длина тела, см"));
    const double stored = app.scalar(QStringLiteral("select floatvalue from vg_values where paramid = 101 and studentid = %1 "
                                                    "and resdate = '2026-10-13'").arg(pupil)).toDouble();
    // The panel shows two decimals, so the stored number is rounded before comparing. For example,
    // a stored 121.4999 is shown as 121.5.
    QCOMPARE(h->Value(), std::round(stored * 100) / 100);
    QCOMPARE(h->DatePicker->Date(), QDate(2026, 10, 13));
    // Status reads 0 for a panel loaded with a value of the period shown. Elsewhere in these tests
    // it reads 2 when the period holds none and 1 once a value is set and marked.
    QCOMPARE(int(h->Status), 0);
    QVERIFY(h->HasValue);
    // Loading ticks neither box, so saving right after a fill writes nothing.
    QVERIFY(!h->DatePicker->Checked());
    QVERIFY(!h->ChangedBox->isChecked());
    // The hint gives the bounds with two decimals and the locale's decimal comma.
    QCOMPARE(h->HintText->text(), QStringLiteral("Действительное число, в диапазоне от 80,00 до 210,00"));
    QCOMPARE(h->DatePicker->DateEdit->displayFormat(), QStringLiteral("d MMM yyyy"));

    // A list parameter shows the stored item.
    frmMain->FillParams(4, QStringLiteral("Осмотр"));
    // A list panel's combo box shows the item whose enum id is stored for 13 October.
    auto* e = panel<TEnumParamHolder>(130);
    QVERIFY(e);
    const QString item = app.scalar(QStringLiteral("select e.strvalue from vg_values v join vg_enumvalues e on e.id = v.enumid "
                                                   "where v.paramid = 130 and v.studentid = %1 and v.resdate = '2026-10-13'")
                                        .arg(pupil))
                             .toString();
    QCOMPARE(e->ComboBox->currentText(), item);
    QCOMPARE(int(e->Status), 0);
    QCOMPARE(e->HintText->text(), QStringLiteral("Выберите значение из списка"));
    QCOMPARE(e->ComboBox->count(), 6);
    // Filling again frees the previous panels.
    QCOMPARE(frmParams->Params().size(), 4);

    QVERIFY(g_prompts.isEmpty());
}

// Each row gives the group and parameter, the number an empty panel must show, the hint text, and
// whether the parameter's maximum is nulled first.
void TestVitagridMain::fillWithoutValuesShowsMinimumAndHints_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("param");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("openTop");  // the parameter's maximum taken away first
    QTest::newRow("real, both bounds") << 1 << 102 << 10.0 << "Действительное число, в диапазоне от 10,00 до 150,00" << false;
    QTest::newRow("integer, both bounds") << 3 << 125 << 60.0 << "Целое число, в диапазоне от 60 до 200" << false;
    // With the maximum nulled, the hint drops its range and keeps only the kind of number,
    // although the minimum still sets the value shown. The same parameters with both bounds give
    // the full range.
    QTest::newRow("integer, minimum only") << 6 << 153 << -30.0 << "Целое число" << true;
    QTest::newRow("integer, from 0 up") << 6 << 154 << 0.0 << "Целое число" << true;
    QTest::newRow("forward bend") << 6 << 153 << -30.0 << "Целое число, в диапазоне от -30 до 50" << false;
    QTest::newRow("pull-ups") << 6 << 154 << 0.0 << "Целое число, в диапазоне от 0 до 100" << false;
}

void TestVitagridMain::fillWithoutValuesShowsMinimumAndHints()
{
    QFETCH(int, group);
    QFETCH(int, param);
    QFETCH(double, value);
    QFETCH(QString, hint);
    QFETCH(bool, openTop);
    App app;
    // The maximum is removed on the other connection before FillParams, so the panel is built from
    // the changed bounds.
    if (openTop)
        app.exec(QStringLiteral("update vg_params set maxintvalue = null where id = %1").arg(param));
    goToPupil(0, 0, 1);
    frmMain->FPeriod = THealthPeriod{0, 2024};  // nobody was measured then
    frmMain->FillParams(group, QStringLiteral("Группа"));
    auto* h = panel<TValuedParamHolder>(param);
    QVERIFY(h);
    // An empty panel starts at the parameter's minimum, for example -30 for parameter 153, with
    // Status 2, no stored value, and today's date.
    QCOMPARE(h->Value(), value);
    QCOMPARE(int(h->Status), 2);
    QVERIFY(!h->HasValue);
    QCOMPARE(h->DatePicker->Date(), QDate::currentDate());
    QCOMPARE(h->HintText->text(), hint);
    // With no stored value nothing is written unless both boxes are ticked.
    QVERIFY(frmMain->SaveParams());
    // Counts this pupil's rows dated before 2025: the save after a plain fill must not have added
    // any to spring 2024.
    QCOMPARE(app.rows(QStringLiteral("studentid = %1 and resdate < '2025-01-01'").arg(dmData->StudentId)), 0);
}

void TestVitagridMain::emptyGroupOnlyCommits()
{
    App app;
    // A group with no parameters: filling it gives no panels at all.
    app.exec(QStringLiteral("insert into vg_paramgroups (id, name, pos) values (8, 'Пустая группа', 8)"));
    goToPupil(0, 0, 0);
    const int before = app.rows(QStringLiteral("1 = 1"));
    frmMain->FillParams(8, QStringLiteral("Пустая группа"));
    QVERIFY(frmParams->Params().isEmpty());
    QVERIFY(frmMain->SaveParams());
    // Saving with nothing to write still succeeds and leaves no transaction open, so the next save
    // does not inherit one.
    QVERIFY(!dmData->trnDefault.active());
    QCOMPARE(app.rows(QStringLiteral("1 = 1")), before);
    QVERIFY(g_prompts.isEmpty());
}

void TestVitagridMain::saveWritesMarkedPanelsOnly()
{
    App app;
    // Second parallel, its first class, third pupil. Spring 2024 holds no values for this pupil,
    // so every panel starts empty.
    goToPupil(1, 0, 2);
    const int pupil = dmData->StudentId;
    frmMain->FPeriod = THealthPeriod{0, 2024};
    frmMain->FillParams(1, QStringLiteral("Антропометрия"));
    auto* length = panel<TValuedParamHolder>(101);
    auto* mass = panel<TValuedParamHolder>(102);
    auto* chest = panel<TValuedParamHolder>(103);
    length->SetValue(121.5);
    mark(length, QDate(2024, 4, 10));
    mass->SetValue(36.6);
    mark(mass, QDate(2024, 4, 10));
    chest->SetValue(60);
    chest->ChangedBox->setChecked(true);  // the date's box stays unticked: not written
    // Setting a value and ticking both boxes gives Status 1.
    QCOMPARE(int(length->Status), 1);
    QVERIFY(frmMain->SaveParams());
    QVERIFY(g_prompts.isEmpty());
    QVERIFY(!dmData->trnDefault.active());
    const QString in2024 = QStringLiteral("studentid = %1 and resdate < '2025-01-01'").arg(pupil);
    // Only length and mass were marked with both boxes, so exactly two rows are added, dated 10
    // April 2024.
    QCOMPARE(app.rows(in2024), 2);
    QCOMPARE(app.rows(in2024 + QStringLiteral(" and paramid = 101 and resdate = '2024-04-10'")), 1);
    QCOMPARE(app.scalar(QStringLiteral("select floatvalue from vg_values where paramid = 101 and ") + in2024).toDouble(), 121.5);
    // A real value goes in as the nearest single-precision number.
    QCOMPARE(float(app.scalar(QStringLiteral("select floatvalue from vg_values where paramid = 102 and ") + in2024).toDouble()),
             36.6f);
    QCOMPARE(app.rows(in2024 + QStringLiteral(" and paramid = 103")), 0);

    // Read again, the saved values are there for the period.
    frmMain->FillParams(1, QStringLiteral("Антропометрия"));
    QCOMPARE(panel<TValuedParamHolder>(101)->Value(), 121.5);
    QCOMPARE(int(panel(101)->Status), 0);
    QCOMPARE(int(panel(103)->Status), 2);

    // A typed value is written without ticking anything by hand.
    auto* typed = panel<TValuedParamHolder>(103);
    // Typing "64,5" over the selection is enough to mark the panel, with no box ticked by hand.
    // The comma is accepted as the decimal separator.
    typed->SpinEdit->selectAll();
    QTest::keyClicks(typed->SpinEdit, QStringLiteral("64,5"));
    QVERIFY(frmMain->SaveParams());
    // Nothing stored in the period: the picker held today's date.
    QCOMPARE(app.scalar(QStringLiteral("select floatvalue from vg_values where paramid = 103 and studentid = %1 "
                                       "and resdate = current_date").arg(pupil)).toDouble(),
             64.5);
}

void TestVitagridMain::sameDateSavedTwiceLeavesOneRow()
{
    App app;
    goToPupil(0, 1, 0);
    const int pupil = dmData->StudentId;
    // The autumn 2026 value, saved again under its own date with a new figure.
    frmMain->FPeriod = THealthPeriod{1, 2026};
    // Each pass refills the group. On the second pass the first save's row is loaded, so the
    // picker keeps 13 October and the save updates that row instead of adding another one.
    for (int value : {130, 131}) {
        frmMain->FillParams(3, QStringLiteral("Сердце"));
        auto* h = panel<TValuedParamHolder>(125);
        h->SetValue(value);
        mark(h);
        // mark passes no date, so the picker keeps the stored row's date.
        QCOMPARE(h->DatePicker->Date(), QDate(2026, 10, 13));
        QVERIFY(frmMain->SaveParams());
    }
    const QString where = QStringLiteral("paramid = 125 and studentid = %1 and resdate = '2026-10-13'").arg(pupil);
    QCOMPARE(app.rows(where), 1);
    // Still one row for 13 October, now holding the second figure, 131.
    QCOMPARE(app.scalar(QStringLiteral("select intvalue from vg_values where ") + where).toInt(), 131);
    QVERIFY(g_prompts.isEmpty());
}

void TestVitagridMain::typedValueChangesTheRowThePanelNames_data()
{
    QTest::addColumn<int>("season");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("param");
    // For list rows the typed and value columns stay empty. The test picks the next item itself
    // and builds the expected text from that item's enum id.
    QTest::addColumn<QString>("typed");  // keys typed into the field; empty: the next list item
    QTest::addColumn<QString>("value");  // the changed row's value columns, as the snapshot shows them
    QTest::addColumn<bool>("stored");    // the period holds a value the panel shows
    // Autumn 2026 holds the pupil's values of 13 October; spring 2024 holds none, so the
    // panel shows today's date.
    QTest::newRow("real, stored period") << 1 << 2026 << 1 << 101 << "128,4" << "128.39999389648438" << true;
    QTest::newRow("real, empty period") << 0 << 2024 << 1 << 101 << "128,4" << "128.39999389648438" << false;
    QTest::newRow("integer, stored period") << 1 << 2026 << 3 << 125 << "117" << "117" << true;
    QTest::newRow("integer, empty period") << 0 << 2024 << 3 << 125 << "117" << "117" << false;
    QTest::newRow("list, stored period") << 1 << 2026 << 4 << 130 << "" << "" << true;
    QTest::newRow("list, empty period") << 0 << 2024 << 4 << 130 << "" << "" << false;
}

// A value typed or chosen in a panel, saved, changes exactly one row: the one of the
// panel's parameter, the pupil and the date the panel shows; nothing else in the database.
void TestVitagridMain::typedValueChangesTheRowThePanelNames()
{
    QFETCH(int, season);
    QFETCH(int, year);
    QFETCH(int, group);
    QFETCH(int, param);
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QFETCH(bool, stored);
    App app;
    goToPupil(0, 0, 1);
    const int pupil = dmData->StudentId;
    // THealthPeriod's first member takes an unsigned 8-bit season. Brace-initialising it from an
    // int variable would be a narrowing error, so the value is cast explicitly.
    frmMain->FPeriod = THealthPeriod{std::uint8_t(season), year};
    frmMain->FillParams(group, QStringLiteral("Группа"));
    TSimpleParamHolder* h = panel(param);
    QVERIFY(h);
    QCOMPARE(h->HasValue, stored);
    const QDate shown = h->DatePicker->Date();
    QCOMPARE(shown, stored ? QDate(2026, 10, 13) : QDate::currentDate());
    QVERIFY(!h->ChangedBox->isChecked());
    // Snapshot of the whole database through the program's own connection, so that any table
    // touched by the save shows up in the diff.
    const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmData->IBDatabase);

    if (auto* list = qobject_cast<TEnumParamHolder*>(h)) {
        // The next item wraps around to keep the choice different from the current one. With 6
        // items and item 5 shown, 0 is chosen.
        const int next = (list->ComboBox->currentIndex() + 1) % list->ComboBox->count();
        // The enum id is wrapped in the row separators so it matches the enum column of the diff
        // row, not a parameter or pupil id that happens to contain the same digits.
        value = QStringLiteral("| %1 |").arg(list->EnumIdAt(next));
        list->ComboBox->setCurrentIndex(next);
        // setCurrentIndex does not emit activated, so the signal a user's choice would send is
        // emitted by hand. That signal is what ticks the panel's boxes.
        emit list->ComboBox->activated(next);
    } else {
        auto* v = qobject_cast<TValuedParamHolder*>(h);
        // The field is entered as a user would: focused, fully selected, then typed over. The
        // typed text replaces the shown number instead of being appended to it.
        v->SpinEdit->setFocus();
        v->SpinEdit->selectAll();
        QTest::keyClicks(v->SpinEdit, typed);
    }
    QVERIFY(h->ChangedBox->isChecked());
    QVERIFY(h->DatePicker->Checked());
    QCOMPARE(h->DatePicker->Date(), shown);
    // The panel says which date that is.
    QCOMPARE(h->DatePicker->DateEdit->text(), QLocale().toString(shown, QStringLiteral("d MMM yyyy")));
    // Visibility of the date edit is required only while the dialog itself is shown. FillParams
    // alone does not show it.
    QVERIFY(h->DatePicker->DateEdit->isVisible() || !frmParams->isVisible());
    QVERIFY(frmMain->SaveParams());
    QVERIFY2(g_prompts.isEmpty(), g_prompts.isEmpty() ? "" : qPrintable(g_prompts.first().text));

    const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmData->IBDatabase).diff(before);
    QCOMPARE(d.tableNames(), QStringList({QStringLiteral("VG_VALUES")}));
    const qw::test::TableDiff t = d.table(QStringLiteral("VG_VALUES"));
    // The row text to check is the new text of the single changed row when the period held a
    // value, and otherwise the single added row. If the count is not one, it stays empty and the
    // checks below fail with the diff printed.
    const QString row = stored ? (t.changed.size() == 1 ? t.changed.first().second : QString())
                               : (t.added.size() == 1 ? t.added.first() : QString());
    QVERIFY2(t.removed.isEmpty() && t.added.size() + t.changed.size() == 1, qPrintable(d.text()));
    // Rows read "param | pupil | int | float | enum | date". For example, a length row starts "101
    // | <pupil> | " and ends " | 2026-10-13".
    QVERIFY2(row.startsWith(QStringLiteral("%1 | %2 | ").arg(param).arg(pupil)), qPrintable(d.text()));
    QVERIFY2(row.endsWith(QStringLiteral(" | ") + shown.toString(Qt::ISODate)), qPrintable(d.text()));
    QVERIFY2(row.contains(value), qPrintable(d.text()));
}

void TestVitagridMain::storedValueOfThatDateReplacedOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("replaced");
    // Typing a value other than the stored 140 asks first, and Да replaces it. Typing 140 itself
    // neither asks nor writes anything.
    QTest::newRow("another value, Да") << "120" << int(QMessageBox::Yes) << true << true;
    QTest::newRow("another value, Нет") << "120" << int(QMessageBox::No) << true << false;
    QTest::newRow("the same value") << "140" << int(QMessageBox::Yes) << false << false;
}

// A value is stored for today; the main window's period is an earlier one, so the length
// panel is empty and shows today's date. A value typed there and saved under today's date
// replaces the stored one only after the question naming both; "Нет" leaves it, and the
// same value writes nothing.
void TestVitagridMain::storedValueOfThatDateReplacedOnlyWhenAsked()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, replaced);
    App app;
    goToPupil(0, 0, 3);
    const int pupil = dmData->StudentId;
    const QDate today = QDate::currentDate();
    // Stores 140 for today on the other connection, so the panel of the earlier period knows
    // nothing of it when it is filled.
    app.exec(QStringLiteral("insert into vg_values (paramid, studentid, floatvalue, resdate) values (101, %1, 140, '%2')")
                 .arg(pupil).arg(today.toString(Qt::ISODate)));
    // Spring 2024 holds nothing for this pupil, so the length panel is empty (Status 2) and dated
    // today, the same date as the row just stored.
    frmMain->FPeriod = THealthPeriod{0, 2024};
    frmMain->FillParams(1, QStringLiteral("Антропометрия"));
    auto* h = panel<TValuedParamHolder>(101);
    QCOMPARE(int(h->Status), 2);
    QCOMPARE(h->DatePicker->Date(), today);
    h->SpinEdit->setFocus();
    h->SpinEdit->selectAll();
    QTest::keyClicks(h->SpinEdit, typed);
    QVERIFY(h->ChangedBox->isChecked());
    const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmData->IBDatabase);
    // Must be set before the save, because the question is asked inside SaveParams.
    g_answer = QMessageBox::StandardButton(answer);
    QVERIFY(frmMain->SaveParams());

    QCOMPARE(g_prompts.size(), asked ? 1 : 0);
    if (asked) {
        const qw::Prompt& p = g_prompts.first();
        QCOMPARE(p.caption, QStringLiteral("Запрос"));
        // The question names the parameter and the date in the locale's short format, then gives
        // both values with two decimals.
        QVERIFY2(p.text.startsWith(QStringLiteral("Заменить значение параметра \"Длина тела, см\" от ")
                                   + QLocale().toString(today, QLocale::ShortFormat) + QStringLiteral("?")),
                 qPrintable(p.text));
        QVERIFY2(p.text.contains(QStringLiteral("140,00")) && p.text.contains(QStringLiteral("120,00")), qPrintable(p.text));
    }
    const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmData->IBDatabase).diff(before);
    if (!replaced) {
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
        // Declined stays declined: opened again and another value saved, only that one lands.
        g_prompts.clear();
        frmMain->FillParams(1, QStringLiteral("Антропометрия"));
        auto* mass = panel<TValuedParamHolder>(102);
        mass->SpinEdit->setFocus();
        mass->SpinEdit->selectAll();
        QTest::keyClicks(mass->SpinEdit, QStringLiteral("31"));
        QVERIFY(frmMain->SaveParams());
        QVERIFY(g_prompts.isEmpty());
        const qw::test::DbDiff again = qw::test::DbSnapshot::take(dmData->IBDatabase).diff(before);
        const qw::test::TableDiff t = again.table(QStringLiteral("VG_VALUES"));
        QVERIFY2(again.tableNames() == QStringList({QStringLiteral("VG_VALUES")}) && t.changed.isEmpty()
                     && t.removed.isEmpty() && t.added.size() == 1 && t.added.first().startsWith(QStringLiteral("102 | ")),
                 qPrintable(again.text()));
        return;
    }
    const qw::test::TableDiff t = d.table(QStringLiteral("VG_VALUES"));
    QCOMPARE(d.tableNames(), QStringList({QStringLiteral("VG_VALUES")}));
    QVERIFY2(t.added.isEmpty() && t.removed.isEmpty() && t.changed.size() == 1, qPrintable(d.text()));
    // Only floatvalue changes. 120 replaces 140 in the same row, whose date stays today.
    QCOMPARE(t.changed.first().second,
             QStringLiteral("101 | %1 | NULL | 120 | NULL | %2").arg(pupil).arg(today.toString(Qt::ISODate)));
}

void TestVitagridMain::typedTextIsStored_data()
{
    QTest::addColumn<int>("season");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("param");
    QTest::addColumn<bool>("real");
    QTest::addColumn<QString>("keys");   // typed over the field's selected text
    QTest::addColumn<double>("value");   // the stored value; NaN: nothing is written
    // NaN in the value column means the save must write nothing at all.
    const double none = std::nan("");
    // Autumn 2026 holds the pupil's values of 13 October, spring 2024 none.
    for (int season : {1, 0}) {
        const int year = season == 1 ? 2026 : 2024;
        const QString period = season == 1 ? QStringLiteral("stored period, ") : QStringLiteral("empty period, ");
        // Prefixes each row name with the period, so the same cases registered in both passes keep
        // distinct names.
        auto row = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(period + QString::fromUtf8(name))); };
        // "." and "," are both the decimal separator.
        row("vision, point") << season << year << 5 << 140 << true << "0.45" << 0.45;
        row("vision, comma") << season << year << 5 << 140 << true << "0,45" << 0.45;
        row("mass, point") << season << year << 1 << 102 << true << "36.6" << 36.6;
        row("length, point") << season << year << 1 << 101 << true << "121.5" << 121.5;
        row("run 30 m, point") << season << year << 6 << 150 << true << "6.5" << 6.5;
        // The number an empty panel shows, typed again, is stored all the same.
        row("errors, 0 at the minimum") << season << year << 7 << 161 << false << "0" << 0.0;
        row("pull-ups, 0 at the minimum") << season << year << 6 << 154 << false << "0" << 0.0;
        row("dynamometry, 0 kg at the minimum") << season << year << 2 << 121 << true << "0" << 0.0;
        row("АДС, 60 at the minimum") << season << year << 3 << 125 << false << "60" << 60.0;
        // Unfinished or out of range: nothing is written.
        row("АДС, 250 refused") << season << year << 3 << 125 << false << "250" << none;
        row("АДС, 25 left unfinished") << season << year << 3 << 125 << false << "25" << none;
    }
}

// What is typed into a field is what is stored: one row of the pupil, the parameter and
// the date the panel shows, and nothing else in the database.
void TestVitagridMain::typedTextIsStored()
{
    QFETCH(int, season);
    QFETCH(int, year);
    QFETCH(int, group);
    QFETCH(int, param);
    QFETCH(bool, real);
    QFETCH(QString, keys);
    QFETCH(double, value);
    App app;
    goToPupil(0, 0, 1);
    const int pupil = dmData->StudentId;
    frmMain->FPeriod = THealthPeriod{std::uint8_t(season), year};
    frmMain->FillParams(group, QStringLiteral("Группа"));
    auto* h = panel<TValuedParamHolder>(param);
    QVERIFY(h);
    const QDate date = h->DatePicker->Date();
    const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmData->IBDatabase);
    h->SpinEdit->selectAll();
    QTest::keyClicks(h->SpinEdit, keys);
    // A focus-out is sent as leaving the field would, so the spin box finishes interpreting the
    // typed text before the save reads it.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(h->SpinEdit, &out);
    QVERIFY(frmMain->SaveParams());
    QVERIFY2(g_prompts.isEmpty(), g_prompts.isEmpty() ? "" : qPrintable(g_prompts.first().text));

    const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmData->IBDatabase).diff(before);
    if (std::isnan(value)) {
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
        return;
    }
    // Real values are expected as single precision widened to double with 17 significant digits,
    // as the snapshot prints them: 0.45 becomes 0.44999998807907104. Integers are printed plainly.
    const QString number = real ? QString::number(double(float(value)), 'g', 17) : QString::number(int(value));
    // The three value columns run int, float, enum, so a real value takes the middle one and an
    // integer the first.
    const QString columns = real ? QStringLiteral("NULL | %1 | NULL").arg(number) : QStringLiteral("%1 | NULL | NULL").arg(number);
    // The two-argument arg fills %3 and %4 in one pass, so the columns text and the ISO date go
    // into their places together.
    const QString expected = QStringLiteral("%1 | %2 | %3 | %4").arg(param).arg(pupil).arg(columns, date.toString(Qt::ISODate));
    const qw::test::TableDiff t = d.table(QStringLiteral("VG_VALUES"));
    QVERIFY2(d.tableNames() == QStringList({QStringLiteral("VG_VALUES")}) && t.removed.isEmpty()
                 && t.added.size() + t.changed.size() == 1,
             qPrintable(d.text() + QStringLiteral(" typed into ") + h->SpinEdit->text()));
    // A panel loaded with a value changes that row, and an empty one adds a row.
    QCOMPARE(h->HasValue ? t.changed.first().second : t.added.first(), expected);
}

void TestVitagridMain::valueChangedElsewhereReplacedOnlyWhenAsked_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Да") << int(QMessageBox::Yes);
    QTest::newRow("Нет") << int(QMessageBox::No);
}

// The panel loaded 13 October's value; another workstation then stored another value
// under that same date. Saving the typed value asks first, naming what is stored now.
void TestVitagridMain::valueChangedElsewhereReplacedOnlyWhenAsked()
{
    QFETCH(int, answer);
    App app;
    goToPupil(0, 0, 3);
    const int pupil = dmData->StudentId;
    frmMain->FPeriod = THealthPeriod{1, 2026};
    frmMain->FillParams(1, QStringLiteral("Антропометрия"));
    auto* h = panel<TValuedParamHolder>(101);
    QVERIFY(h->HasValue);
    QCOMPARE(h->DatePicker->Date(), QDate(2026, 10, 13));
    // The other connection changes 13 October's length to 133 after the panel loaded its own
    // value, so the panel's value is now out of date.
    app.exec(QStringLiteral("update vg_values set floatvalue = 133 where paramid = 101 and studentid = %1 "
                            "and resdate = '2026-10-13'").arg(pupil));
    h->SpinEdit->selectAll();
    QTest::keyClicks(h->SpinEdit, QStringLiteral("120"));
    const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmData->IBDatabase);
    g_answer = QMessageBox::StandardButton(answer);
    QVERIFY(frmMain->SaveParams());

    QCOMPARE(g_prompts.size(), 1);
    const QString text = g_prompts.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("Заменить значение параметра \"Длина тела, см\" от ")
                             + QLocale().toString(QDate(2026, 10, 13), QLocale::ShortFormat)),
             qPrintable(text));
    // The question shows both the value now stored elsewhere and the typed one, each with two
    // decimals.
    QVERIFY2(text.contains(QStringLiteral("Сохранено: 133,00")) && text.contains(QStringLiteral("Новое значение: 120,00")),
             qPrintable(text));
    const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmData->IBDatabase).diff(before);
    if (answer == QMessageBox::No) {
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
        return;
    }
    const qw::test::TableDiff t = d.table(QStringLiteral("VG_VALUES"));
    QVERIFY2(d.tableNames() == QStringList({QStringLiteral("VG_VALUES")}) && t.changed.size() == 1 && t.added.isEmpty()
                 && t.removed.isEmpty(),
             qPrintable(d.text()));
    // With Да, the same 13 October row now holds 120 in floatvalue.
    QCOMPARE(t.changed.first().second, QStringLiteral("101 | %1 | NULL | 120 | NULL | 2026-10-13").arg(pupil));
}

void TestVitagridMain::pupilDeletedElsewhereSaidAndListReloaded_data()
{
    // "cleared" clears the panel instead of typing a new value. "girl" sets the pupil's sex so the
    // message uses the feminine forms.
    QTest::addColumn<bool>("cleared");  // the value cleared instead of changed
    QTest::addColumn<bool>("girl");
    QTest::newRow("changed value") << false << false;
    QTest::newRow("cleared value") << true << false;
    QTest::newRow("girl, changed value") << false << true;
}

// Another workstation deleted the pupil while the parameters were open here: the save
// writes nothing, says so in Russian naming the pupil, and the name list loses the pupil.
void TestVitagridMain::pupilDeletedElsewhereSaidAndListReloaded()
{
    QFETCH(bool, cleared);
    QFETCH(bool, girl);
    App app;
    goToPupil(0, 0, 3);
    const int pupil = dmData->StudentId;
    const QString name = dmData->GetNameById(pupil);
    QVERIFY(gridNames().contains(name));
    // Sex 1 goes with the feminine words "Ученица" and "удалена", and 2 with the masculine ones,
    // as the expected message below maps them.
    app.exec(QStringLiteral("update vg_students set sex = %1 where id = %2").arg(girl ? 1 : 2).arg(pupil));
    frmMain->FPeriod = THealthPeriod{1, 2026};
    frmMain->FillParams(1, QStringLiteral("Антропометрия"));
    auto* h = panel<TValuedParamHolder>(101);
    if (cleared) {
        h->SetCleared(true);
    } else {
        h->SpinEdit->selectAll();
        QTest::keyClicks(h->SpinEdit, QStringLiteral("120"));
    }
    // The pupil is deleted after the edit in the dialog but before the save, so the save meets a
    // pupil that no longer exists.
    app.exec(QStringLiteral("delete from vg_students where id = %1").arg(pupil));
    const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmData->IBDatabase);
    // The save returns false, writes nothing, raises a single message naming the pupil, and
    // reloads the name list without that pupil.
    QVERIFY(!frmMain->SaveParams());
    const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmData->IBDatabase).diff(before);
    QVERIFY2(d.isEmpty(), qPrintable(d.text()));
    QCOMPARE(g_prompts.size(), 1);
    QCOMPARE(g_prompts.first().text,
             QStringLiteral("%1 \"%2\" %3 на другом рабочем месте. Параметры не записаны; список учеников обновлен.")
                 .arg(girl ? QStringLiteral("Ученица") : QStringLiteral("Ученик"), name,
                      girl ? QStringLiteral("удалена") : QStringLiteral("удален")));
    QVERIFY(!gridNames().contains(name));
    // What was typed stays in the dialog.
    if (cleared)
        QVERIFY(h->Cleared);
    else
        QCOMPARE(h->Value(), 120.0);
}

// The database refuses one value (its bound was narrowed meanwhile on another
// workstation): the dialog stays open with that panel marked, every typed value still
// in place, nothing written; corrected, all of them are saved together.
void TestVitagridMain::refusedSaveKeepsTheDialogAndItsValues()
{
    App app;
    goToPupil(0, 0, 4);
    const int pupil = dmData->StudentId;
    frmMain->FPeriod = THealthPeriod{1, 2026};
    // Looks up the group with id 3 among the pupil's group holders. Its button opens frmParams
    // modally.
    TParamGroupHolder* heart = nullptr;
    for (TParamGroupHolder* g : frmMain->sbParamGroupsBox->findChildren<TParamGroupHolder*>()) {
        if (g->GroupId == 3)
            heart = g;
    }
    QVERIFY(heart);
    qw::test::DbSnapshot before;
    bool stayed = false;
    bool keptValues = false;
    bool marked = false;
    // Runs inside the modal loop that heart->Button->click() enters. The flags are set here by
    // reference and checked after the click returns, once the dialog has closed.
    QTimer::singleShot(0, frmParams, [&] {
        auto type = [](int param, const QString& keys) {
            auto* h = panel<TValuedParamHolder>(param);
            h->SpinEdit->selectAll();
            QTest::keyClicks(h->SpinEdit, keys);
        };
        type(125, QStringLiteral("111"));
        type(126, QStringLiteral("70"));
        type(127, QStringLiteral("150"));
        // Narrows parameter 127's maximum to 120 on the other connection. The typed 150 is then
        // refused by the database while 111 and 70 remain acceptable.
        app.exec(QStringLiteral("update vg_params set maxintvalue = 120 where id = 127"));
        before = qw::test::DbSnapshot::take(dmData->IBDatabase);
        // Button1 saves and closes on success. The refusal must keep the dialog open, with every
        // typed value in place and only panel 127 marked Refused.
        frmParams->Button1->click();
        stayed = frmParams->isVisible();
        keptValues = panel<TValuedParamHolder>(125)->Value() == 111 && panel<TValuedParamHolder>(126)->Value() == 70
                     && panel<TValuedParamHolder>(127)->Value() == 150;
        marked = panel(127)->Refused && !panel(125)->Refused && !panel(126)->Refused;
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmData->IBDatabase).diff(before);
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
        // If the refusal closed the dialog after all, nothing more is typed into it. The flags
        // checked after the click then report the failure.
        if (!frmParams->isVisible())
            return;
        type(127, QStringLiteral("100"));
        // Typing an accepted value removes the refused mark before the next save.
        QVERIFY(!panel(127)->Refused);
        frmParams->Button1->click();
        // If the second save leaves the dialog open, rejecting it ends the modal loop, so the
        // click returns and the test does not hang.
        if (frmParams->isVisible())
            frmParams->reject();
    });
    heart->Button->click();
    QVERIFY(stayed);
    QVERIFY(keptValues);
    QVERIFY(marked);
    // Only the refusal raised a prompt; the corrected save raised none.
    QCOMPARE(g_prompts.size(), 1);
    QCOMPARE(g_prompts.first().caption, QStringLiteral("Ошибка"));
    QVERIFY(!frmParams->isVisible());
    // "before" was taken inside the dialog before the first save, so this diff holds everything
    // both saves wrote.
    const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmData->IBDatabase).diff(before);
    const qw::test::TableDiff t = d.table(QStringLiteral("VG_VALUES"));
    QVERIFY2(d.tableNames() == QStringList({QStringLiteral("VG_VALUES")}) && t.removed.isEmpty()
                 && t.added.isEmpty() && t.changed.size() == 3,
             qPrintable(d.text()));
    QStringList rows;
    for (const auto& c : t.changed)
        rows << c.second;
    // Sorting gives a fixed order to compare against: the rows begin with parameter ids 125, 126
    // and 127.
    rows.sort();
    QCOMPARE(rows, QStringList({QStringLiteral("125 | %1 | 111 | NULL | NULL | 2026-10-13").arg(pupil),
                                QStringLiteral("126 | %1 | 70 | NULL | NULL | 2026-10-13").arg(pupil),
                                QStringLiteral("127 | %1 | 100 | NULL | NULL | 2026-10-13").arg(pupil)}));
}

// An empty panel of an earlier period saves under today's date: its caption names that
// date and its period, and drops the note once the date is moved into the period shown.
void TestVitagridMain::captionNamesTheDateAndPeriodOfAnEmptyPanel()
{
    App app;
    goToPupil(0, 0, 1);
    frmMain->FPeriod = THealthPeriod{0, 2024};
    frmMain->FillParams(1, QStringLiteral("Антропометрия"));
    auto* h = panel(101);
    const QDate today = QDate::currentDate();
    // The caption gets a second line naming today's date in short format and the period that date
    // falls in, because the empty panel would save under today.
    QCOMPARE(h->CaptionLabel->text(),
             QStringLiteral("Длина тела, см\nЗначение запишется от %1 (%2)")
                 .arg(QLocale().toString(today, QLocale::ShortFormat),
                      TdmData::PeriodCaption(TdmData::DateToPeriod(today))));
    // Moving the picker to 10 April 2024, inside the spring 2024 period shown, removes the second
    // line.
    h->DatePicker->SetDate(QDate(2024, 4, 10));
    QCOMPARE(h->CaptionLabel->text(), QStringLiteral("Длина тела, см"));

    // A panel of the period shown names nothing more.
    frmMain->FPeriod = THealthPeriod{1, 2026};
    frmMain->FillParams(1, QStringLiteral("Антропометрия"));
    QCOMPARE(panel(101)->CaptionLabel->text(), QStringLiteral("Длина тела, см"));
}

void TestVitagridMain::clearAfterDateChangeDeletesStoredRow()
{
    App app;
    goToPupil(0, 0, 3);
    const int pupil = dmData->StudentId;
    frmMain->FPeriod = THealthPeriod{1, 2026};
    frmMain->FillParams(1, QStringLiteral("Антропометрия"));
    // %2 comes first in the text, so the first arg fills %1 with the pupil and leaves %2 for the
    // parameter. For example, stored.arg(101) gives "paramid = 101 and studentid = <pupil> and
    // resdate = '2026-10-13'".
    const QString stored = QStringLiteral("paramid = %2 and studentid = %1 and resdate = '2026-10-13'").arg(pupil);
    QCOMPARE(app.rows(stored.arg(101)), 1);
    QCOMPARE(app.rows(stored.arg(102)), 1);
    // The picker moved to another day before the clear: the stored row still goes.
    auto* length = panel(101);
    // The picker moves to 2 November before the clear, yet the clear still deletes the row the
    // panel loaded, dated 13 October.
    length->DatePicker->SetDate(QDate(2026, 11, 2));
    length->SetCleared(true);
    // Cleared and changed: only deleted, nothing new written.
    auto* mass = panel(102);
    // The mass panel is both marked and cleared. Clearing wins: its stored row is deleted, and no
    // row dated 2 November is written.
    mark(mass, QDate(2026, 11, 2));
    mass->SetCleared(true);
    QVERIFY(frmMain->SaveParams());
    QVERIFY(g_prompts.isEmpty());
    QCOMPARE(app.rows(stored.arg(101)), 0);
    QCOMPARE(app.rows(stored.arg(102)), 0);
    QCOMPARE(app.rows(QStringLiteral("studentid = %1 and resdate = '2026-11-02'").arg(pupil)), 0);
    // The chest row, left untouched, is still there.
    QCOMPARE(app.rows(stored.arg(103)), 1);
    // Earlier periods keep their values.
    QCOMPARE(app.rows(QStringLiteral("paramid = 101 and studentid = %1").arg(pupil)), 3);
}

void TestVitagridMain::clearWithNothingStoredSaysSo()
{
    App app;
    goToPupil(0, 0, 3);
    const int before = app.rows(QStringLiteral("1 = 1"));
    frmMain->FPeriod = THealthPeriod{0, 2024};
    frmMain->FillParams(1, QStringLiteral("Антропометрия"));
    // In spring 2024 the mass panel has nothing stored, so clearing it has nothing to delete. The
    // save raises an "Информация" box naming only that parameter and writes nothing.
    panel(102)->SetCleared(true);
    QVERIFY(frmMain->SaveParams());
    QCOMPARE(g_prompts.size(), 1);
    QCOMPARE(g_prompts.first().caption, QStringLiteral("Информация"));
    QVERIFY(g_prompts.first().text.contains(QStringLiteral("Масса тела, кг")));
    QVERIFY(!g_prompts.first().text.contains(QStringLiteral("Длина тела")));
    QCOMPARE(app.rows(QStringLiteral("1 = 1")), before);

    // The stored row vanished meanwhile (another workstation): said so as well.
    g_prompts.clear();
    frmMain->FPeriod = THealthPeriod{1, 2026};
    frmMain->FillParams(1, QStringLiteral("Антропометрия"));
    // The stored length row is deleted on the other connection after the fill, so clearing it also
    // finds nothing to delete and is reported the same way.
    app.exec(QStringLiteral("delete from vg_values where paramid = 101 and studentid = %1").arg(dmData->StudentId));
    panel(101)->SetCleared(true);
    QVERIFY(frmMain->SaveParams());
    QCOMPARE(g_prompts.size(), 1);
    QVERIFY(g_prompts.first().text.contains(QStringLiteral("Длина тела, см")));
}

void TestVitagridMain::clearOfAValueChangedElsewhereOnlyWhenAsked_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("groupName");
    QTest::addColumn<int>("param");
    QTest::addColumn<QString>("set");     // what another workstation stores in the row
    // Holds two parts split at '|': the text the question starts with, before the date, and a
    // piece it must contain, such as the stored value.
    QTest::addColumn<QString>("shown");   // the question's start and the stored value it names
    // Holds the value columns of the row Да deletes, between the pupil id and the date. It is
    // empty when Нет must keep the row.
    QTest::addColumn<QString>("removed"); // the row "Да" removes (after the pupil's id)
    const QString length = QStringLiteral("Очистить значение параметра \"Длина тела, см\" от |Сохранено: 141,00");
    const QString posture = QStringLiteral("Очистить значение параметра \"Осанка\" от |Сохранено: Кифотическая");
    const QString group4 = QStringLiteral("Осмотр: осанка, стопы, группа здоровья");
    QTest::newRow("number, Да") << int(QMessageBox::Yes) << 1 << QStringLiteral("Антропометрия") << 101
                                << "floatvalue = 141" << length << "NULL | 141 | NULL";
    QTest::newRow("number, Нет") << int(QMessageBox::No) << 1 << QStringLiteral("Антропометрия") << 101
                                 << "floatvalue = 141" << length << QString();
    // For the list parameter, the other connection stores enum id 3, and the question names that
    // item's text.
    QTest::newRow("list, Да") << int(QMessageBox::Yes) << 4 << group4 << 130 << "enumid = 3" << posture
                              << "NULL | NULL | 3";
    QTest::newRow("list, Нет") << int(QMessageBox::No) << 4 << group4 << 130 << "enumid = 3" << posture << QString();
}

// The panel loaded 13 October's value; another workstation then changed it. Clearing it
// here asks first, as changing it does, naming what is stored now; "Нет" keeps the other
// workstation's value.
void TestVitagridMain::clearOfAValueChangedElsewhereOnlyWhenAsked()
{
    QFETCH(int, answer);
    QFETCH(int, group);
    QFETCH(QString, groupName);
    QFETCH(int, param);
    QFETCH(QString, set);
    QFETCH(QString, shown);
    QFETCH(QString, removed);
    App app;
    goToPupil(0, 0, 3);
    const int pupil = dmData->StudentId;
    frmMain->FPeriod = THealthPeriod{1, 2026};
    frmMain->FillParams(group, groupName);
    auto* h = panel(param);
    QVERIFY(h->HasValue);
    QCOMPARE(h->StoredDate, QDate(2026, 10, 13));
    // Changes 13 October's row on the other connection after the panel loaded it, using the row's
    // own value column and number.
    app.exec(QStringLiteral("update vg_values set %1 where paramid = %2 and studentid = %3 and resdate = '2026-10-13'")
                 .arg(set)
                 .arg(param)
                 .arg(pupil));
    h->SetCleared(true);
    const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmData->IBDatabase);
    g_answer = QMessageBox::StandardButton(answer);
    QVERIFY(frmMain->SaveParams());

    QCOMPARE(g_prompts.size(), 1);
    const QString text = g_prompts.first().text;
    // The question starts with the first part of "shown" followed by 13 October in short format,
    // and contains the second part.
    QVERIFY2(text.startsWith(shown.section(QLatin1Char('|'), 0, 0)
                             + QLocale().toString(QDate(2026, 10, 13), QLocale::ShortFormat)),
             qPrintable(text));
    QVERIFY2(text.contains(shown.section(QLatin1Char('|'), 1)), qPrintable(text));
    const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmData->IBDatabase).diff(before);
    if (removed.isEmpty()) {
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
        return;
    }
    const qw::test::TableDiff t = d.table(QStringLiteral("VG_VALUES"));
    QVERIFY2(d.tableNames() == QStringList({QStringLiteral("VG_VALUES")}) && t.removed.size() == 1 && t.added.isEmpty()
                 && t.changed.isEmpty(),
             qPrintable(d.text()));
    // Да deletes exactly that row. For the number case it reads "101 | <pupil> | NULL | 141 | NULL
    // | 2026-10-13".
    QCOMPARE(t.removed.first(), QStringLiteral("%1 | %2 | %3 | 2026-10-13").arg(param).arg(pupil).arg(removed));
}

void TestVitagridMain::valueDeletedElsewhereWrittenOnlyWhenAsked_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Да") << int(QMessageBox::Yes);
    QTest::newRow("Нет") << int(QMessageBox::No);
}

// The panel loaded 13 October's value; another workstation then cleared it. The value
// typed here over it is written only when the user says so, having been told it was
// deleted there.
void TestVitagridMain::valueDeletedElsewhereWrittenOnlyWhenAsked()
{
    QFETCH(int, answer);
    App app;
    goToPupil(0, 0, 3);
    const int pupil = dmData->StudentId;
    frmMain->FPeriod = THealthPeriod{1, 2026};
    frmMain->FillParams(3, QStringLiteral("Сердечно-сосудистая система"));
    auto* h = panel<TValuedParamHolder>(125);
    QVERIFY(h->HasValue);
    QCOMPARE(h->StoredDate, QDate(2026, 10, 13));
    // The other connection deletes the row the panel loaded, then a new value is typed over the
    // panel's old one.
    app.exec(QStringLiteral("delete from vg_values where paramid = 125 and studentid = %1 and resdate = '2026-10-13'")
                 .arg(pupil));
    h->SpinEdit->selectAll();
    QTest::keyClicks(h->SpinEdit, QStringLiteral("141"));
    const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmData->IBDatabase);
    g_answer = QMessageBox::StandardButton(answer);
    QVERIFY(frmMain->SaveParams());

    QCOMPARE(g_prompts.size(), 1);
    const QString text = g_prompts.first().text;
    // The question names the parameter, says the value was deleted on another workstation, and
    // gives the typed 141.
    QVERIFY2(text.contains(QStringLiteral("\"Артериальное давление систолическое (АДС), мм рт. ст.\""))
                 && text.contains(QStringLiteral("удалено с другого рабочего места"))
                 && text.contains(QStringLiteral("141")),
             qPrintable(text));
    const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmData->IBDatabase).diff(before);
    if (answer == QMessageBox::No) {
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
        return;
    }
    const qw::test::TableDiff t = d.table(QStringLiteral("VG_VALUES"));
    QVERIFY2(d.tableNames() == QStringList({QStringLiteral("VG_VALUES")}) && t.added.size() == 1 && t.removed.isEmpty()
                 && t.changed.isEmpty(),
             qPrintable(d.text()));
    // Da writes the value as a new row, not as a change, because the old row no longer exists.
    QCOMPARE(t.added.first(), QStringLiteral("125 | %1 | 141 | NULL | NULL | 2026-10-13").arg(pupil));
}

void TestVitagridMain::questionLeavesOtherSavesFree_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Да") << int(QMessageBox::Yes);
    QTest::newRow("Нет") << int(QMessageBox::No);
}

// A save changes the length and the mass; the mass was changed elsewhere, so the save asks.
// While the question is open, another workstation saves the same pupil's length: it is not
// kept waiting, since nothing of this save is written yet, and this save then asks about
// the length too instead of writing over it.
void TestVitagridMain::questionLeavesOtherSavesFree()
{
    QFETCH(int, answer);
    App app;
    goToPupil(0, 0, 3);
    const int pupil = dmData->StudentId;
    frmMain->FPeriod = THealthPeriod{1, 2026};
    frmMain->FillParams(1, QStringLiteral("Антропометрия"));
    auto* length = panel<TValuedParamHolder>(101);
    auto* mass = panel<TValuedParamHolder>(102);
    QVERIFY(length->HasValue && mass->HasValue);
    const QString row = QStringLiteral("studentid = %1 and resdate = '2026-10-13'").arg(pupil);
    // Mass is changed to 33 on the other connection, so saving the typed mass raises the first
    // question.
    app.exec(QStringLiteral("update vg_values set floatvalue = 33 where paramid = 102 and ") + row);
    length->SpinEdit->selectAll();
    QTest::keyClicks(length->SpinEdit, QStringLiteral("120"));
    mass->SpinEdit->selectAll();
    QTest::keyClicks(mass->SpinEdit, QStringLiteral("30"));
    const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmData->IBDatabase);

    std::optional<qw::test::OtherSave> other;
    // Replaces the default handler for this save. On the first prompt it starts the other
    // workstation's update of the length and keeps its result, then answers every prompt with the
    // row's answer.
    qw::Messages::setPromptHandler([&](const qw::Prompt& p) {
        g_prompts << p;
        // Started only once, while the first question is open, so the other save runs while
        // nothing of this save has been written yet.
        if (!other)
            other = qw::test::saveAsOtherWorkstation(
                app.db.path(), QStringLiteral("update vg_values set floatvalue = 125 where paramid = 101 and ") + row);
        return answer;
    });
    const bool saved = frmMain->SaveParams();
    // Installs the default handler again right away, before any check can end the test early and
    // leave this handler capturing locals that no longer exist.
    initTestCase();  // the usual answers again
    QVERIFY(saved);
    QVERIFY(other.has_value());
    QVERIFY2(other->refusal.isEmpty(), qPrintable(other->refusal));
    // The other save finished without refusal and within a second, so this save held no lock on
    // the length row while it asked.
    QVERIFY2(other->ms < 1000, qPrintable(QString::number(other->ms)));

    // Two questions: first the mass (33 stored elsewhere), then the length, now 125 stored by the
    // save made during the first question.
    QCOMPARE(g_prompts.size(), 2);
    QVERIFY2(g_prompts[0].text.contains(QStringLiteral("\"Масса тела, кг\"")) && g_prompts[0].text.contains(QStringLiteral("Сохранено: 33,00")),
             qPrintable(g_prompts[0].text));
    QVERIFY2(g_prompts[1].text.contains(QStringLiteral("\"Длина тела, см\"")) && g_prompts[1].text.contains(QStringLiteral("Сохранено: 125,00")),
             qPrintable(g_prompts[1].text));
    const qw::test::TableDiff t = qw::test::DbSnapshot::take(dmData->IBDatabase).diff(before).table(QStringLiteral("VG_VALUES"));
    const QString lengthRow = QStringLiteral("101 | %1 | NULL | %2 | NULL | 2026-10-13").arg(pupil);
    const QString massRow = QStringLiteral("102 | %1 | NULL | %2 | NULL | 2026-10-13").arg(pupil);
    // With Да both rows change: length 120 and mass 30. With Нет this save writes nothing, and the
    // single change is the other workstation's length of 125, made after "before" was taken.
    QCOMPARE(t.changed.size(), answer == QMessageBox::Yes ? 2 : 1);
    QCOMPARE(t.changed[0].second, lengthRow.arg(answer == QMessageBox::Yes ? 120 : 125));
    if (answer == QMessageBox::Yes)
        QCOMPARE(t.changed[1].second, massRow.arg(30));
}

void TestVitagridMain::listWithoutChoiceWritesNothing()
{
    App app;
    goToPupil(0, 0, 2);
    const int pupil = dmData->StudentId;
    frmMain->FPeriod = THealthPeriod{0, 2024};
    frmMain->FillParams(4, QStringLiteral("Осмотр"));
    auto* posture = panel<TEnumParamHolder>(130);
    auto* feet = panel<TEnumParamHolder>(131);
    // A list panel with nothing stored shows its first item and Status 2.
    QCOMPARE(posture->ComboBox->currentIndex(), 0);  // no value: the first item
    QCOMPARE(int(posture->Status), 2);
    // Index -1 means no item is chosen. Although marked, that panel writes nothing, so only the
    // feet row is saved on 5 May 2024.
    posture->SetItemIndex(-1);
    mark(posture, QDate(2024, 5, 5));
    feet->SetItemIndex(2);
    mark(feet, QDate(2024, 5, 5));
    QVERIFY(frmMain->SaveParams());
    QVERIFY(g_prompts.isEmpty());
    const QString day = QStringLiteral("studentid = %1 and resdate = '2024-05-05'").arg(pupil);
    QCOMPARE(app.rows(day), 1);
    // The feet row holds the enum id of the panel's third item.
    QCOMPARE(app.scalar(QStringLiteral("select enumid from vg_values where paramid = 131 and ") + day).toInt(), 9);
}

void TestVitagridMain::failingSaveLeavesDatabaseAsBefore()
{
    App app;
    goToPupil(0, 0, 4);
    const int pupil = dmData->StudentId;
    frmMain->FPeriod = THealthPeriod{1, 2026};
    frmMain->FillParams(3, QStringLiteral("Сердце"));
    // Lists the pupil's rows as "param:intvalue:date" in a fixed order, so any write or deletion
    // changes the string.
    const QString snapshot = QStringLiteral("select list(paramid || ':' || coalesce(intvalue, '') || ':' || resdate, ',') "
                                            "from (select * from vg_values where studentid = %1 order by paramid, resdate)")
                                 .arg(pupil);
    const QString before = app.scalar(snapshot).toString();
    // The first value is a change of a stored one, the second a new dated row, the third
    // breaks a bound tightened meanwhile by another workstation.
    auto* sys = panel<TValuedParamHolder>(125);
    auto* dia = panel<TValuedParamHolder>(126);
    auto* rate = panel<TValuedParamHolder>(127);
    sys->SetValue(111);
    mark(sys);
    dia->SetValue(70);
    mark(dia, QDate(2026, 11, 20));
    rate->SetValue(150);
    mark(rate);
    app.exec(QStringLiteral("update vg_params set maxintvalue = 120 where id = 127"));
    // The third value breaks the narrowed bound. The whole save fails, and the first two values
    // are not written either.
    QVERIFY(!frmMain->SaveParams());
    QCOMPARE(g_prompts.size(), 1);
    QCOMPARE(g_prompts.first().caption, QStringLiteral("Ошибка"));
    // The database's own words, without the engine's lines around them.
    QCOMPARE(g_prompts.first().text,
             QStringLiteral("Параметр \"%1\": значение 150 вне допустимого диапазона")
                 .arg(app.scalar(QStringLiteral("select name from vg_params where id = 127")).toString()));
    // The failed save leaves no open transaction, and the pupil's rows read exactly as before.
    QVERIFY(!dmData->trnDefault.active());
    QCOMPARE(app.scalar(snapshot).toString(), before);

    // The next save starts clean: only what it writes lands.
    g_prompts.clear();
    // The panels keep their marks from the failed attempt. Correcting the rate alone lets the next
    // save write the diastolic row of 20 November and the rate of 100 together.
    rate->SetValue(100);
    QVERIFY(frmMain->SaveParams());
    QVERIFY(g_prompts.isEmpty());
    QCOMPARE(app.rows(QStringLiteral("studentid = %1 and paramid = 126 and resdate = '2026-11-20'").arg(pupil)), 1);
    QCOMPARE(app.scalar(QStringLiteral("select intvalue from vg_values where studentid = %1 and paramid = 127 "
                                       "and resdate = '2026-10-13'").arg(pupil)).toInt(), 100);
}

void TestVitagridMain::wheelOverUnfocusedFields_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("param");
    QTest::newRow("real") << 1 << 101;
    QTest::newRow("integer") << 3 << 125;
    QTest::newRow("list") << 4 << 130;
}

// A turn of the wheel over a field the user has not entered scrolls past it: the stored
// value stays, nothing is marked, and saving writes nothing. Once entered, the field
// takes the wheel.
void TestVitagridMain::wheelOverUnfocusedFields()
{
    QFETCH(int, group);
    QFETCH(int, param);
    App app;
    goToPupil(0, 0, 0);
    const int pupil = dmData->StudentId;
    frmMain->FPeriod = THealthPeriod{1, 2026};
    frmMain->FillParams(group, QStringLiteral("Группа"));
    TSimpleParamHolder* h = panel(param);
    QVERIFY(h);
    QCOMPARE(int(h->Status), 0);
    auto* list = qobject_cast<TEnumParamHolder*>(h);
    auto* valued = qobject_cast<TValuedParamHolder*>(h);
    // The field the wheel is turned over is the combo box of a list panel, or the spin box
    // otherwise. The property read from it is its current index or its value.
    QWidget* field = list ? static_cast<QWidget*>(list->ComboBox) : static_cast<QWidget*>(valued->SpinEdit);
    const char* property = list ? "currentIndex" : "value";
    const QVariant shown = field->property(property);
    const QDate date = h->DatePicker->Date();
    // Lists every value column of the pupil's rows, so a change of any kind shows up as a
    // different string.
    const QString dump = QStringLiteral("select list(paramid || ':' || coalesce(intvalue, '') || ':' || coalesce(floatvalue, '') "
                                        "|| ':' || coalesce(enumid, '') || ':' || resdate) from "
                                        "(select * from vg_values where studentid = %1 order by paramid, resdate)").arg(pupil);
    const QString before = app.scalar(dump).toString();

    // The dialog is shown and activated with the focus on Button2, so neither the field nor the
    // date edit has the focus when the wheel turns.
    frmParams->show();
    QApplication::setActiveWindow(frmParams);
    frmParams->Button2->setFocus();
    // The turns net one notch down, so a field that accepted them would end up off its shown
    // value. The date edit gets the same turns.
    for (int notches : {1, -1, -1}) {
        qw::test::turnWheel(field, notches);
        qw::test::turnWheel(h->DatePicker->DateEdit, notches);
    }
    QCOMPARE(field->property(property), shown);
    QCOMPARE(h->DatePicker->Date(), date);
    QVERIFY(!h->ChangedBox->isChecked());
    QVERIFY(!h->DatePicker->Checked());
    QCOMPARE(int(h->Status), 0);
    QVERIFY(!field->hasFocus());
    QVERIFY(!h->DatePicker->DateEdit->hasFocus());
    // The wheel never hands the focus to a field.
    QVERIFY((field->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);
    QVERIFY((h->DatePicker->DateEdit->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);
    QVERIFY(frmMain->SaveParams());
    QCOMPARE(app.scalar(dump).toString(), before);

    // The field the user has entered takes the turn, and the panel is marked for saving.
    field->setFocus();
    QVERIFY(field->hasFocus());
    // Picks a direction the field can still move in: a list at index 0 turns one way, and a spin
    // box at its maximum the other. The turn cannot be lost at an end of the range.
    const bool atTop = list ? list->ComboBox->currentIndex() == 0 : valued->Value() >= valued->SpinEdit->maximum();
    qw::test::turnWheel(field, atTop ? -1 : 1);
    QVERIFY(field->property(property) != shown);
    // A value changed by the wheel in an entered field ticks the changed box, so it would be
    // saved.
    QVERIFY(h->ChangedBox->isChecked());
    // The dialog is hidden again, as this test showed it explicitly.
    frmParams->hide();
}

void TestVitagridMain::contextMenu()
{
    App app;
    goToPupil(0, 0, 0);
    frmMain->FPeriod = THealthPeriod{1, 2026};
    frmMain->FillParams(1, QStringLiteral("Антропометрия"));
    auto* h = panel(101);
    QCOMPARE(h->contextMenuPolicy(), Qt::CustomContextMenu);
    // Set by hand as a right-click on the panel would set it. The menu items act on this panel.
    frmMain->PopupComponent = h;
    frmMain->popupParamsPopup();
    // The item reads "Очистить значение" while the panel is not cleared, and "Отменить очистку"
    // once it is.
    QCOMPARE(frmMain->mnuClearParamValue->text(), QStringLiteral("Очистить значение"));

    // Нет to the question leaves the panel uncleared. Да clears it and strikes out its caption.
    g_answer = QMessageBox::No;
    frmMain->mnuClearParamValue->trigger();
    QVERIFY(!h->Cleared);
    QCOMPARE(g_prompts.size(), 1);
    QCOMPARE(g_prompts.last().caption, QStringLiteral("Запрос"));
    QCOMPARE(g_prompts.last().icon, QMessageBox::Question);
    QCOMPARE(g_prompts.last().text, QStringLiteral("Вы действительно хотите очистить значение текущего параметра?"));
    g_answer = QMessageBox::Yes;
    frmMain->mnuClearParamValue->trigger();
    QVERIFY(h->Cleared);
    QVERIFY(h->CaptionLabel->font().strikeOut());
    frmMain->popupParamsPopup();
    QCOMPARE(frmMain->mnuClearParamValue->text(), QStringLiteral("Отменить очистку"));
    frmMain->mnuClearParamValue->trigger();  // undone without a question
    QVERIFY(!h->Cleared);
    QCOMPARE(g_prompts.size(), 2);

    // Today's date for all: No changes nothing, Yes dates and ticks every panel.
    g_answer = QMessageBox::No;
    // "Today for all" asks first. Нет ticks no date box, while Да dates and ticks every panel but
    // leaves their changed boxes unticked.
    frmMain->mnuSetParamDates->trigger();
    for (TSimpleParamHolder* p : frmParams->Params())
        QVERIFY(!p->DatePicker->Checked());
    g_answer = QMessageBox::Yes;
    frmMain->mnuSetParamDates->trigger();
    QCOMPARE(g_prompts.last().text, QStringLiteral("Сейчас текущая дата утановится по всему списку параметров?"));
    for (TSimpleParamHolder* p : frmParams->Params()) {
        QVERIFY(p->DatePicker->Checked());
        QCOMPARE(p->DatePicker->Date(), QDate::currentDate());
        QCOMPARE(int(p->Status), 0);  // the changed boxes are still unticked
    }

    // A chosen date for all, through the calendar.
    const QDate chosen(2026, 11, 17);
    // The date dialog is modal, so the calendar is driven from inside its loop. The click on the
    // chosen day returns that date to the menu command.
    QTimer::singleShot(0, frmSelectData, [&] {
        frmSelectData->MonthCalendar->setSelectedDate(chosen);
        frmSelectData->MonthCalendarClick();
    });
    frmMain->mnuSetSelectParamDates->trigger();
    // The question names the chosen date in short format, and Да has every panel take it.
    QCOMPARE(g_prompts.last().text, QStringLiteral("Сейчас дата ") + QLocale().toString(chosen, QLocale::ShortFormat)
                                        + QStringLiteral(" установится по всему списку параметров?"));
    for (TSimpleParamHolder* p : frmParams->Params())
        QCOMPARE(p->DatePicker->Date(), chosen);
}

void TestVitagridMain::groupClickActsOnCurrentPupil()
{
    App app;
    // Third parallel, first class, first pupil, so the groups are first built for that pupil.
    goToPupil(2, 0, 0);
    frmMain->FPeriod = THealthPeriod{0, 2024};
    // Another pupil is chosen after the groups were built: the dialog is for that one.
    frmMain->sgNames->setCurrentCell(3, 1);
    const int pupil = dmData->Names[3].Id;
    const QString name = dmData->Names[3].Name;
    QString tab;
    // Runs inside the modal dialog opened by the group button. It records the tab, marks panel 125
    // with 118 on 3 March 2024, and saves with Button1.
    QTimer::singleShot(0, frmParams, [&] {
        tab = frmParams->PageControl1->tabText(0);
        auto* h = panel<TValuedParamHolder>(125);
        h->SetValue(118);
        mark(h, QDate(2024, 3, 3));
        frmParams->Button1->click();
    });
    auto groups = frmMain->sbParamGroupsBox->findChildren<TParamGroupHolder*>();
    TParamGroupHolder* heart = nullptr;
    for (TParamGroupHolder* g : groups) {
        if (g->GroupId == 3)
            heart = g;
    }
    QVERIFY(heart);
    heart->Button->click();
    // The dialog was for the fourth pupil chosen after the groups were built: its tab carries that
    // pupil's name and the row lands under that pupil's id.
    QCOMPARE(tab, name);
    QCOMPARE(frmParams->windowTitle(), heart->CaptionText->text());
    QCOMPARE(app.rows(QStringLiteral("studentid = %1 and paramid = 125 and resdate = '2024-03-03'").arg(pupil)), 1);

    // Cancel writes nothing.
    QTimer::singleShot(0, frmParams, [&] {
        // The second opening marks panel 126 and leaves with Button2, so no row for it appears.
        mark(panel(126), QDate(2024, 3, 3));
        frmParams->Button2->click();
    });
    heart->Button->click();
    QCOMPARE(app.rows(QStringLiteral("studentid = %1 and paramid = 126 and resdate = '2024-03-03'").arg(pupil)), 0);
    QVERIFY(g_prompts.isEmpty());
}

void TestVitagridMain::assessmentButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    // The dialog each button opens at the class level. Empty means the button opens nothing there.
    QTest::addColumn<QString>("classWindow");
    QTest::newRow("card") << "btnIndCard" << "frmIndividualCard" << "frmRep1ByClass";
    QTest::newRow("development") << "btnPhisicalLevel" << "frmPhisicalLevel" << "frmPhisicLevelDiffClass";
    QTest::newRow("readiness") << "btnPhisicalReady" << "frmPhisicalReady" << QString();
    QTest::newRow("work capacity") << "btnBrainWork" << "frmBrainWork" << QString();
    QTest::newRow("heart") << "btnHeartSystem" << "frmHeartSystem" << "frmCP12DiffClass";
}

// At the pupils each button fills its window for the pupil of the current row and shows
// it; at the classes the development and heart buttons show the class distribution of the
// class of the current row, the card button the class report; the others do nothing.
void TestVitagridMain::assessmentButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(QString, classWindow);
    App app;
    goToPupil(0, 0, 3);
    // Buttons are found by object name, so a renamed button fails here instead of being silently
    // skipped.
    auto* b = frmMain->findChild<QToolButton*>(button);
    QVERIFY(b && b->isEnabled());
    QString shownName, fio;
    // Catches the next modal TPupilForm, records its object name and the pupil name it shows, and
    // rejects it so the click returns.
    qw::test::whenModalShown<TPupilForm>([&](TPupilForm* d) {
        shownName = d->objectName();
        fio = d->lblFIO->text();
        d->reject();
    });
    b->click();
    QCOMPARE(shownName, window);
    QCOMPARE(fio, dmData->Names[3].Name);
    QCOMPARE(dmData->StudentId, dmData->Names[3].Id);

    // Goes back to the classes and selects the second class, whose id is then expected in ClassId.
    frmMain->btnListBackClick();
    QCOMPARE(int(frmMain->FLevel), 1);
    frmMain->sgNames->setCurrentCell(1, 1);
    bool shown = false;
    QString classShown;
    // Catches any modal dialog at the class level. "shown" tells whether one appeared at all,
    // which must be so only for buttons with a class window.
    qw::test::whenModalShown<QDialog>([&](QDialog* d) {
        classShown = d->objectName();
        d->reject();
    }, &shown);
    b->click();
    // A short wait lets a dialog that opens after the click return still be caught before "shown"
    // is checked.
    QTest::qWait(20);
    QCOMPARE(shown, !classWindow.isEmpty());
    QCOMPARE(classShown, classWindow);
    if (shown)
        QCOMPARE(dmData->ClassId, dmData->Names[1].Id);
}

void TestVitagridMain::helpWithoutHelpFileSaysSo()
{
    App app;
    // The test folder holds no help file, so the help button reports it with a single prompt
    // naming vitagrid.hlp.
    QVERIFY(!QFileInfo::exists(frmMain->HelpFile));
    g_prompts.clear();
    frmMain->btnHelp->click();
    QCOMPARE(g_prompts.size(), 1);
    QVERIFY2(g_prompts.first().text.contains(QStringLiteral("vitagrid.hlp")), qPrintable(g_prompts.first().text));
}

// Creates the application object the widgets need and runs every private slot in declaration
// order. The moc include supplies the meta-object of the Q_OBJECT class declared in this file.
QTEST_MAIN(TestVitagridMain)
#include "tst_vitagrid_main.moc"
