/*
 * Drives the thematic-plan editor (frmThemesPlan) against a copy of the demo database: init
 * installs the planning module, creates the forms and connects the demo model, and cleanup tears
 * all of it down again in reverse. Most tests open the Russian plan through readPlan and
 * LoadThemePlan, then walk its lazily loaded tree with the helpers in the anonymous namespace.
 * Modal dialogs are answered by handlers registered before the action that opens them is
 * triggered. Every message box goes through a prompt handler that records it in m_prompts and
 * answers with m_answer. Results are checked by SQL scalars and by database snapshots taken before
 * and after a save. Work at a second workstation is simulated by running SQL on the same file
 * through execAsOtherWorkstation.
 */
#include "model/Krv3Planning.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3Subjects.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3PlanningInstall.h"
#include "planning/TdmReports.h"
#include "planning/TfrKrv3ThemePlans.h"
#include "planning/TfrmKrv3Progress.h"
#include "planning/TfrmPlanInfo.h"
#include "planning/TfrmThemeProp.h"
#include "planning/TfrmThemeSubItem.h"
#include "planning/TfrmThemesPlan.h"
#include "platform/report/ReportPreviewDialog.h"
#include "platform/richtext/RichEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualTree.h"
#include "tests/model/Krv3PictureChecks.h"
#include "tests/model/Krv3ReportPages.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/DbSnapshot.h"
#include "tests/planning/PlanDeletedWhileOpen.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/ShowCounter.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

using krv3test::scalar;
using qw::TreeNode;

namespace {

// The record comes back by reference, so tests that assign Name or Changed through it change the
// data the form itself holds and later saves or discards, not a copy.
TThemePlanItem& rec(TreeNode* n) { return n->record<TThemePlanItem>(); }

// The demo plan's stored name: russianPlanID looks the plan up by it, and several tests expect it
// back as the window title or as the plan node's text.
const QString kRussian = QStringLiteral("Русский язык: тематическое планирование, 1-4 классы");

// Children of a node are read only on demand, so pending ones are loaded first; without that an
// unopened theme would yield an empty list instead of its items. Names come back in tree order,
// which tests compare as whole lists.
QStringList childNames(qw::VirtualTree* vst, TreeNode* parent)
{
    if (parent->childrenPending())
        vst->loadChildren(parent);
    QStringList names;
    for (int i = 0; i < parent->childCount(); ++i)
        names << rec(parent->child(i)).Name;
    return names;
}

// Loads pending children, then returns the first child with exactly that name, or nullptr when
// none has it; callers use nullptr to check that a theme is gone.
TreeNode* childNamed(qw::VirtualTree* vst, TreeNode* parent, const QString& name)
{
    if (parent->childrenPending())
        vst->loadChildren(parent);
    for (int i = 0; i < parent->childCount(); ++i)
        if (rec(parent->child(i)).Name == name)
            return parent->child(i);
    return nullptr;
}

// Same lazy loading, matching on Kind instead; with several children of one kind the first wins,
// and nullptr means none. Callers that dereference the result rely on the group being there.
TreeNode* childOfKind(qw::VirtualTree* vst, TreeNode* parent, int kind)
{
    if (parent->childrenPending())
        vst->loadChildren(parent);
    for (int i = 0; i < parent->childCount(); ++i)
        if (rec(parent->child(i)).Kind == kind)
            return parent->child(i);
    return nullptr;
}

} // namespace

// The thematic-plan editor on a copy of the demo model.
class TestThemesPlan : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    // Each message or question shown while a test runs, in order, as recorded by the handler that
    // init installs; tests clear it before the step whose prompts they count.
    QList<qw::Prompt> m_prompts;
    // The button every recorded prompt answers with. init resets it to Yes, and tests set it just
    // before the action whose question it must answer.
    int m_answer = QMessageBox::Yes;

    TfrmThemesPlan* form() { return frmThemesPlan; }
    // The content tree: one root node per parallel (grade), so theme() reaches parallel N at root
    // index N - 1.
    qw::VirtualTree* vst() { return frmThemesPlan->vstTPItems; }

    int russianPlanID()
    {
        // The plan is found by its name in each call, so a test that renames it in the database
        // before calling this would get no row.
        return scalar(QStringLiteral("select id from KRV_THEMEPLANS where name = '%1'").arg(kRussian));
    }

    // Builds the plan as the plans tree hands it to the editor: id and band from the database, the
    // remaining fields from GetThemePlan, then stage 1 and metaprogram 2, the same pair
    // focusRussianPlan sets on the tree. IsNew = 0 opens it as a stored plan, unlike
    // parallelsByStage, which sets 1.
    T3ThemePlan readPlan(int id)
    {
        T3ThemePlan plan;
        plan.ID = id;
        plan.PlanBandID = scalar(QStringLiteral("select planbandid from KRV_THEMEPLANS where id = %1").arg(id));
        QString err;
        // QVERIFY2 returns from the enclosing function on failure, and readPlan returns a value,
        // so the check runs inside an immediately invoked void lambda; a failure is recorded and
        // readPlan goes on with what it has.
        [&] { QVERIFY2(dmKrv3->GetThemePlan(plan, err), qPrintable(err)); }();
        plan.IsNew = 0;
        plan.MetaprogramID = 2;
        plan.EduStageID = 1;
        // The subject id comes from the plan's band, read after GetThemePlan so the band id stored
        // above is already set.
        plan.SubjectID = scalar(QStringLiteral("select subjectid from KRV3_TPBANDS where id = %1").arg(plan.PlanBandID));
        plan.SubjectName = QStringLiteral("Русский язык");
        return plan;
    }

    // Reads the plan again on every call, so a second open after a save or a change elsewhere
    // shows what the database holds now.
    void open() { form()->LoadThemePlan(readPlan(russianPlanID())); }

    TreeNode* theme(int parallel, const QString& name)
    {
        // Parallel numbers here start at 1, as in the PARALLELNUM column; root index 0 is parallel
        // 1.
        return childNamed(vst(), vst()->rootNode(parallel - 1), name);
    }

    void focus(TreeNode* n)
    {
        // After the focus changes, UpdateActions is run so the enabled state, caption and data of
        // the actions checked by the tests follow the new node.
        vst()->setFocusedNode(n);
        form()->UpdateActions();
    }

    // The user adds an hour to a theme or a work in its properties dialog.
    void addHourThroughDialog(TreeNode* n)
    {
        // Focus decides what actEditItem edits. The handler is registered before the trigger,
        // because the trigger returns only after the modal dialog has closed.
        focus(n);
        bool shown = false;
        qw::test::whenModalShown<TfrmThemeProp>(
            [](TfrmThemeProp* dlg) {
                // The guard lives until the handler returns and closes the dialog however the
                // handler ends, so a check that fails inside cannot leave the modal loop waiting.
                const auto guard = qw::test::closeOnExit(dlg);
                // Raises the hours by exactly one, so a theme stored with 72.5 hours is saved with
                // 73.5, which the two-workstation tests expect in their change lines.
                dlg->seHours->setValue(dlg->seHours->value() + 1);
                dlg->btnOk->click();
            },
            &shown);
        form()->actEditItem->trigger();
        QVERIFY(shown);
    }

    // Numbers as a Russian user reads them, as the program sets them up.
    static void russianNumbers() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Whether the button shows the picture of the tree's image list beside its caption.
    static bool showsImage(QToolButton* button, int image)
    {
        // Both the style and the picture must match: the icon is drawn at the image list's own
        // size and compared pixel by pixel with that image's pixmap.
        const QSize size = frmThemesPlan->imgTree.size();
        return button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon &&
               button->icon().pixmap(size).toImage() == frmThemesPlan->imgTree.pixmap(image).toImage();
    }

    // The theme-plans tree of the school's system with the Russian plan focused, as the user
    // opens it.
    void focusRussianPlan(TfrKrv3ThemePlans& tree)
    {
        // Stage 1 and metaprogram 2 match readPlan, so the tree lists the same plans the editor
        // tests open directly.
        tree.SetEduStageID(1);
        tree.SetMetaprogramID(2);
        tree.Initialize();
        TreeNode* band = nullptr;
        // Finds the subject band by the text of its first column; the loop does not stop, so if
        // two roots had that text the last one would be used.
        for (int i = 0; i < tree.vst->rootNodeCount(); ++i)
            if (tree.vst->text(tree.vst->rootNode(i), 0) == QStringLiteral("Русский язык"))
                band = tree.vst->rootNode(i);
        QVERIFY(band);
        // The band's plans are loaded and the first one focused; tests that open it from here
        // check its title or id to know it is the Russian plan.
        tree.vst->loadChildren(band);
        tree.vst->setFocusedNode(band->child(0));
    }

    // Opens the explanatory note from the properties page and runs `inside` on its editor.
    void noteThrough(const std::function<void(TfrmPlanInfo*)>& inside)
    {
        // The explanatory note opens modally from btnPlanInfo; the handler is set up before the
        // click for the same reason as with the properties dialog.
        bool shown = false;
        qw::test::whenModalShown<TfrmPlanInfo>(
            [&](TfrmPlanInfo* f) {
                const auto guard = qw::test::closeOnExit(f);
                inside(f);
            },
            &shown);
        form()->btnPlanInfo->click();
        QVERIFY(shown);
    }

    // The prints' preview: what it was given, or nothing when it did not show.
    std::optional<qw::PreparedReport> previewOf(QAction* action)
    {
        // The preview dialog is rejected at once after its report is copied, so the action returns
        // without a window left open; pages stays empty when no preview was shown.
        std::optional<qw::PreparedReport> pages;
        bool shown = false;
        qw::test::whenModalShown<qw::ReportPreviewDialog>(
            [&](qw::ReportPreviewDialog* dlg) {
                pages = dlg->preview()->report();
                dlg->reject();
            },
            &shown);
        action->trigger();
        // An action that showed nothing leaves its answer unused: drop it now.
        qw::test::dropUnusedAnswer();
        return pages;
    }

private slots:
    // Hours and years are formatted through the default locale, so every test starts with Russian
    // numbers: a decimal comma, as in "12,5".
    void initTestCase() { russianNumbers(); }

    void init()
    {
        // The prompt handler is installed first so that anything shown while the module and forms
        // start is recorded too; it keeps a pointer to m_answer, which is why resetting the value
        // afterwards still takes effect.
        qw::test::recordPrompts(m_prompts, &m_answer);
        m_answer = QMessageBox::Yes;
        // Installs the planning module before the forms are created and the demo model connected;
        // RunConnected is what must leave frmThemesPlan in place, as the check below requires.
        InstallKrv3Planning();
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        // Stops the test at once if the copy of the demo database could not be opened, with the
        // file's own error as the message.
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
        Krv3Planning::RunConnected();
        QVERIFY(frmThemesPlan);
    }

    // Undoes init in reverse: the editor and its registration with the plans tree go first, then
    // the main form, the database file, the module state, and last the prompt handler, so nothing
    // from one test reaches the next.
    void cleanup()
    {
        delete frmThemesPlan;
        TfrKrv3ThemePlans::SetPlanEditor({});
        delete frmKrv3Main;
        m_file.reset();
        Krv3Planning::Reset();
        qw::Messages::setPromptHandler({});
    }

    void hoursText_data()
    {
        // The rows pin the rounding: 12.004 prints as a whole "12", while 11.996, rounding to 12,
        // keeps one decimal as "12,0"; zero and negative hours give an empty cell rather than "0".
        QTest::addColumn<double>("hours");
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction") << 12.5 << true << "12,5";
        QTest::newRow("fraction, a point where the user has one") << 12.5 << false << "12.5";
        QTest::newRow("almost whole") << 12.004 << true << "12";
        QTest::newRow("just below next") << 11.996 << true << "12,0";
        QTest::newRow("whole") << 34.0 << true << "34";
        QTest::newRow("zero") << 0.0 << true << "";
        QTest::newRow("negative") << -1.0 << true << "";
    }
    void hoursText()
    {
        QFETCH(double, hours);
        QFETCH(bool, russian);
        QFETCH(QString, text);
        // The scope guard puts the Russian locale back when the function returns, also after a
        // failed QCOMPARE, so the English row cannot change the numbers of later tests.
        const auto restore = qScopeGuard(&russianNumbers);
        if (!russian)
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(TfrmThemesPlan::HoursText(hours), text);
    }

    void parallelCellColor_data()
    {
        // The expected colours are fixed integer values compared as they are; a negative planned
        // sum yields -1 instead of a colour.
        QTest::addColumn<double>("hours");
        QTest::addColumn<double>("themeHours");
        QTest::addColumn<int>("colour");
        QTest::newRow("nothing planned") << 0.0 << 34.0 << 0x6E58CD;
        QTest::newRow("more planned") << 40.0 << 34.0 << 0x83F1E8;
        QTest::newRow("equal") << 34.0 << 34.0 << 0x48FACA;
        QTest::newRow("negative") << -1.0 << 34.0 << -1;
    }
    void parallelCellColor()
    {
        QFETCH(double, hours);
        QFETCH(double, themeHours);
        QFETCH(int, colour);
        QCOMPARE(TfrmThemesPlan::ParallelCellColor(hours, themeHours), colour);
    }

    void parallelsByStage_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QStringList>("roots");
        const QStringList primary{"I класс", "II класс", "III класс", "IV класс"};
        QTest::newRow("primary") << 1 << primary;
        QTest::newRow("basic") << 2 << QStringList{"V класс", "VI класс", "VII класс", "VIII класс", "IX класс"};
        QTest::newRow("secondary") << 3 << QStringList{"X класс", "XI класс"};
        QTest::newRow("unknown") << 7 << primary;
    }
    // A new plan: the parallels of its stage, none with an expansion button.
    void parallelsByStage()
    {
        QFETCH(int, stage);
        QFETCH(QStringList, roots);
        // A new plan is loaded as the tree would hand it: only a stage, a name and IsNew = 1, with
        // no id.
        T3ThemePlan plan;
        plan.EduStageID = stage;
        plan.IsNew = 1;
        plan.Name = QStringLiteral("Новый план");
        form()->LoadThemePlan(plan);
        // Loading a new plan must give it an id greater than zero before anything is saved.
        QVERIFY(form()->Plan.ID > 0);
        QStringList names;
        for (int i = 0; i < vst()->rootNodeCount(); ++i) {
            names << vst()->text(vst()->rootNode(i), 0);
            // An empty new plan has no themes, so no parallel may offer an expansion button.
            QVERIFY(!vst()->rootNode(i)->hasChildren());
        }
        QCOMPARE(names, roots);
        QVERIFY(!form()->ReadOnly);
    }

    // The demo plan: parallel sums, a theme's items and its nine groups, hours, colours.
    void openDemoPlan()
    {
        // Before any plan is loaded the form is read-only and the teacher field disabled; open()
        // is what makes it editable.
        QVERIFY(form()->ReadOnly);
        QVERIFY(!form()->leFIO->isEnabled());
        open();
        QVERIFY(!form()->ReadOnly);
        QVERIFY(form()->btnPlanInfo->isEnabled());
        QCOMPARE(form()->windowTitle(), kRussian);
        QCOMPARE(form()->leFIO->text(), QStringLiteral("Соколова Ирина Владимировна"));
        QCOMPARE(form()->leTeacherCategory->text(), QStringLiteral("высшая"));
        QCOMPARE(form()->edTPSubjectName->text(), QStringLiteral("Русский язык"));
        QVERIFY(!form()->edTPStageName->text().isEmpty());
        QCOMPARE(form()->seYear->value(), 2023);
        QCOMPARE(form()->btnBrowseSubjectComplex->text(), QStringLiteral("Выбрать..."));
        QVERIFY(!form()->Modified);
        QVERIFY(!form()->actSave->isEnabled());
        TreeNode* first = vst()->rootNode(0);
        QVERIFY(first->hasChildren());
        // Column 2 of a parallel holds its hours; the expected text begins with an empty part
        // before " / 165".
        QCOMPARE(vst()->text(first, 2), QStringLiteral(" / 165"));

        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        QVERIFY(repeat);
        // Column 2 of a theme shows its hours with the Russian decimal comma and column 1 its
        // number.
        QCOMPARE(vst()->text(repeat, 2), QStringLiteral("12,5"));
        QCOMPARE(vst()->text(repeat, 1), QStringLiteral("4"));
        const QStringList items = childNames(vst(), repeat);
        // The first two children are the theme's units; the remaining seven are the top-level
        // groups, and the planned-results group holds two more, which makes up the nine of the
        // comment above.
        QCOMPARE(items.mid(2), (QStringList{"Результаты освоения учебной программы",
                                            "Характеристика деятельности учащихся", "УУД", "Цели формирования УУД",
                                            "Практические и лабораторные работы", "Другие виды работ",
                                            "Контрольные работы"}));
        QCOMPARE(rec(repeat->child(0)).Kind, TfrmThemesPlan::kUnit);
        // A unit's column 1 shows its position within the theme, starting at 1.
        QCOMPARE(vst()->text(repeat->child(0), 1), QStringLiteral("1"));
        QVERIFY(!vst()->text(repeat->child(0), 0).isEmpty());
        QCOMPARE(childNames(vst(), repeat->child(2)),
                 (QStringList{"Выпускник научится...", "Выпускник получит возможность..."}));
        // One test work in the theme, none of the other kinds.
        TreeNode* tests = childOfKind(vst(), repeat, TfrmThemesPlan::kTestGroup);
        QVERIFY(tests->hasChildren());
        QVERIFY(!childOfKind(vst(), repeat, TfrmThemesPlan::kPracticalGroup)->hasChildren());
        QCOMPARE(childNames(vst(), tests), QStringList{"Контрольная работа № 2"});
        QCOMPARE(rec(tests->child(0)).Kind, TfrmThemesPlan::kTest);

        // Each learning action once, however many targets lead to it.
        TreeNode* actions = childOfKind(vst(), repeat, TfrmThemesPlan::kActionGroup);
        QStringList acts = childNames(vst(), actions);
        // The set of names has as many members as the list only when no name occurs twice.
        QCOMPARE(QSet<QString>(acts.begin(), acts.end()).size(), acts.size());

        // Sub-items of a unit: a unit that has them opens like any node with children.
        TreeNode* first1 = theme(1, QStringLiteral("Добукварный период. Речь устная и письменная"));
        // Only the first unit of this theme has a sub-item; the second has none and must show no
        // expansion button.
        vst()->loadChildren(first1);
        TreeNode* unit = first1->child(0);
        QVERIFY(unit->hasChildren());
        QVERIFY(!first1->child(1)->hasChildren());
        QCOMPARE(childNames(vst(), unit), QStringList{"Упражнения по образцу"});
        QCOMPARE(rec(unit->child(0)).Kind, TfrmThemesPlan::kSubItem1);
    }

    // A unit whose didactic unit is gone shows no name and no details; the unit before it
    // keeps its own. The key that would delete the item with its unit is dropped in this
    // copy of the database only.
    void unitWithoutItsDidacticUnit()
    {
        // Without the foreign key the item can be pointed at a didactic unit that does not exist;
        // the key is dropped on this test's copy of the database only.
        krv3test::exec(QStringLiteral("alter table KRV_THEMEITEMS drop constraint FK_KRV_THEMEITEMS_DE"));
        // Skips one row and takes the next, ordered by ITEMPOS: the theme's second level-1 item,
        // which is the second unit in the tree.
        const int item = scalar(QStringLiteral("select first 1 skip 1 i.itemid from KRV_THEMEITEMS i "
                                               "join KRV_THEMES t on t.id = i.themeid where t.themeplanid = %1 "
                                               "and t.parallelnum = 1 and t.name = 'Повторение изученного' "
                                               "and i.leveltype = 1 order by i.itempos")
                                   .arg(russianPlanID()));
        QVERIFY(item > 0);
        // max(id) + 1 lies above every stored KRV3_DE id, so the item now refers to no existing
        // row.
        krv3test::exec(QStringLiteral("update KRV_THEMEITEMS set deid = (select max(id) + 1 from KRV3_DE) "
                                      "where itemid = %1").arg(item));
        open();
        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        vst()->loadChildren(repeat);
        // The first unit keeps its name although its neighbour lost its didactic unit.
        QVERIFY(!vst()->text(repeat->child(0), 0).isEmpty());
        TreeNode* gone = repeat->child(1);
        QCOMPARE(rec(gone).ItemID, item);
        QCOMPARE(rec(gone).Kind, TfrmThemesPlan::kUnit);
        // The position number is still shown because it comes from the item itself; the columns
        // checked in the loop below all stay empty.
        QCOMPARE(vst()->text(gone, 1), QStringLiteral("2"));
        for (int column : {0, 3, 4, 5, 6})
            QVERIFY2(vst()->text(gone, column).isEmpty(), qPrintable(QString::number(column)));
    }

    // Which actions a focused kind enables, and the variant of actAddItem.
    void actionsByKind()
    {
        open();
        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        vst()->loadChildren(repeat);
        // A parallel can import themes but has nothing to add to or delete itself.
        focus(vst()->rootNode(0));
        QVERIFY(form()->actImportThemes->isEnabled());
        QVERIFY(!form()->actAddItem->isEnabled());
        QVERIFY(!form()->actDeleteItem->isEnabled());
        focus(repeat);
        QVERIFY(form()->actEditItem->isEnabled());
        QVERIFY(form()->actDeleteItem->isEnabled());
        // On a theme, actAddItem adds a unit: data 1, picture 10 beside the caption on tbAddItem.
        QCOMPARE(form()->actAddItem->text(), QStringLiteral("Добавить дидактическую единицу"));
        QCOMPARE(form()->actAddItem->data().toInt(), 1);
        QVERIFY(showsImage(form()->tbAddItem, 10));
        QVERIFY(showsImage(form()->btnNewTheme, 4));
        // The first unit moves down onto the second, not the second onto the groups.
        focus(repeat->child(0));
        QVERIFY(!form()->actItemUp->isEnabled());
        QVERIFY(form()->actItemDown->isEnabled());
        focus(repeat->child(1));
        QVERIFY(form()->actItemUp->isEnabled());
        QVERIFY(!form()->actItemDown->isEnabled());
        const struct {
            int kind;
            int tag;
            const char* caption;
            int image;
        } groups[] = {{TfrmThemesPlan::kPracticalGroup, 4, "Добавить практическую работу", 13},
                      {TfrmThemesPlan::kTestGroup, 5, "Добавить контрольную работу", 14},
                      {TfrmThemesPlan::kOtherGroup, 6, "Добавить работу", 17}};
        for (const auto& g : groups) {
            focus(childOfKind(vst(), repeat, g.kind));
            QCOMPARE(form()->actAddItem->text(), QString::fromUtf8(g.caption));
            QCOMPARE(form()->actAddItem->data().toInt(), g.tag);
            QVERIFY2(showsImage(form()->tbAddItem, g.image), g.caption);
            QVERIFY(!form()->actEditItem->isEnabled());
        }
        // Sub-items: a unit that has them opens, and they are edited and deleted.
        TreeNode* first1 = theme(1, QStringLiteral("Добукварный период. Речь устная и письменная"));
        vst()->loadChildren(first1);
        QVERIFY(first1->child(0)->hasChildren());
        QVERIFY(!first1->child(1)->hasChildren());
        // Expanding the unit loads its sub-items, which must carry kSubItem1.
        vst()->expandNode(first1->child(0));
        QCOMPARE(rec(first1->child(0)->child(0)).Kind, TfrmThemesPlan::kSubItem1);
        focus(first1->child(0)->child(0));
        QVERIFY(form()->actEditItem->isEnabled());
        QVERIFY(form()->actDeleteItem->isEnabled());
        // Read-only mode overrides the kind: even a theme can no longer be edited, and the plan
        // name field is disabled.
        form()->SetReadOnly(true);
        focus(repeat);
        QVERIFY(!form()->actEditItem->isEnabled());
        QVERIFY(!form()->leThemePlanName->isEnabled());
    }

    // The content tree's pictures by the indexes its nodes and tool buttons take.
    void contentPictures()
    {
        // Each entry starts with an index into imgTree; the add-button indexes 10, 13, 14 and 17
        // are the ones actionsByKind expects on tbAddItem.
        krv3test::checkPictures(
            form()->imgTree,
            {"2||theme", "4|unit|unit, level 1", "31|unit|unit, level 2", "32|unit|unit, level 3",
             "5|variant 1|first variant, level 1", "33|variant 1|first variant, level 2",
             "34|variant 1|first variant, level 3", "29|variant 1 marked|first variant marked, level 1",
             "35|variant 1 marked|first variant marked, level 2", "36|variant 1 marked|first variant marked, level 3",
             "6|variant 2|second variant, level 1", "37|variant 2|second variant, level 2",
             "38|variant 2|second variant, level 3", "30|variant 2 marked|second variant marked, level 1",
             "39|variant 2 marked|second variant marked, level 2", "40|variant 2 marked|second variant marked, level 3",
             "24|folder|practical works", "26|folder|test works", "28|folder|other works",
             "41|folder|planned results", "47|folder|concrete skills", "42|folder|targets",
             "43|folder|learning actions", "23||practical work", "25||test work", "27||other work",
             "44|result link|planned-result link, level 1", "49|result link|planned-result link, level 2",
             "50|result link|planned-result link, level 3", "48||skill link", "45||target link",
             "46||learning-action link", "10||add a unit", "13||add a practical work", "14||add a test work",
             "17||add a work"});
    }

    void newThemeSavedAndReadBack_data()
    {
        // Row three focuses nothing, so the new theme must go to parallel 1.
        QTest::addColumn<int>("focused");  // 0 nothing, 1 the parallel, 2 a group of one of its themes
        QTest::addColumn<int>("parallel");
        QTest::newRow("parallel focused") << 1 << 2;
        QTest::newRow("a theme's group focused") << 2 << 2;
        QTest::newRow("nothing focused: the first parallel") << 0 << 1;
    }
    // A new theme goes to the parallel of the focused node, after its themes, with 1 hour and
    // nine groups; saved with the plan and read back.
    void newThemeSavedAndReadBack()
    {
        QFETCH(int, focused);
        QFETCH(int, parallel);
        open();
        TreeNode* target = vst()->rootNode(parallel - 1);
        vst()->loadChildren(target);
        // Taken before the dialog opens: the dialog's number must default to count + 1, and the
        // new theme must land at index count, after every existing theme.
        const int count = target->childCount();
        // Case 2 focuses a group of the parallel's first theme; the theme must still go to that
        // theme's parallel, not into the group.
        focus(focused == 0   ? nullptr
              : focused == 1 ? target
                             : childOfKind(vst(), target->child(0), TfrmThemesPlan::kOtherGroup));
        bool shown = false;
        qw::test::whenModalShown<TfrmThemeProp>(
            [&](TfrmThemeProp* dlg) {
                const auto guard = qw::test::closeOnExit(dlg);
                QCOMPARE(dlg->seNum->value(), count + 1);
                QCOMPARE(dlg->seHours->value(), 1.0);
                dlg->leName->setText(QStringLiteral("Новая тема"));
                dlg->seHours->setValue(2.5);
                dlg->btnOk->click();
            },
            &shown);
        form()->actNewTheme->trigger();
        QVERIFY(shown);
        QVERIFY(form()->Modified);
        QCOMPARE(target->childCount(), count + 1);
        TreeNode* added = target->child(count);
        QCOMPARE(rec(added).Name, QStringLiteral("Новая тема"));
        // Seven top-level groups, the first (planned results) with its two subgroups, as in the
        // demo theme.
        QCOMPARE(added->childCount(), 7);
        QCOMPARE(added->child(0)->childCount(), 2);
        // The in-memory sum of the parallel, taken after the add; it exceeds 2.5 since other
        // themes count too. Reopening after the save must read back exactly this sum.
        const double before = rec(target).ThemeHours;
        QVERIFY(before > 2.5);
        form()->actSave->trigger();
        QCOMPARE(m_prompts.size(), 0);
        QVERIFY(!form()->Modified);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMES where name = 'Новая тема' and "
                                       "parallelnum = %1 and themeplanid = %2").arg(parallel).arg(russianPlanID())),
                 1);
        open();
        QVERIFY(theme(parallel, QStringLiteral("Новая тема")));
        QCOMPARE(rec(vst()->rootNode(parallel - 1)).ThemeHours, before);
    }

    // A theme left without content is stored without a text, and the print of its parallel,
    // read back from the PDF, has no content block for it.
    void themeWithoutTextPrintsNoContent()
    {
        // The printed text is read with pdftotext, so the test is skipped where that program is
        // not installed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext not installed");
        open();
        const auto contentBlocks = [&] {
            // Counts the content blocks in the print of parallel 2, the parallel the theme is
            // added to below.
            return krv3test::pdfText(dmReports->PrepareThemes(russianPlanID(), 2)).count(QStringLiteral("Содержание темы:"));
        };
        const int before = contentBlocks();
        // Root index 1 is parallel 2; only the name is typed, so the new theme has no content
        // text.
        focus(vst()->rootNode(1));
        qw::test::whenModalShown<TfrmThemeProp>([&](TfrmThemeProp* dlg) {
            const auto guard = qw::test::closeOnExit(dlg);
            dlg->leName->setText(QStringLiteral("Тема без содержания"));
            dlg->btnOk->click();
        });
        form()->actNewTheme->trigger();
        form()->actSave->trigger();
        QCOMPARE(m_prompts.size(), 0);
        // The SQL checks THEMETEXT is null, not an empty string.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMES where name = 'Тема без содержания' and "
                                       "themetext is null and themeplanid = %1").arg(russianPlanID())),
                 1);
        QVERIFY(krv3test::pdfText(dmReports->PrepareThemes(russianPlanID(), 2)).contains(QStringLiteral("Тема без содержания")));
        // The new theme is printed, yet the number of content blocks stays what it was before.
        QCOMPARE(contentBlocks(), before);
    }

    // Provision fields, the teacher and the explanatory note are written back into the plan,
    // saved, and read back when the plan is opened again.
    void propertiesSavedAndReadBack()
    {
        open();
        form()->leStudyProgram->setText(QStringLiteral("Программа Б"));
        // Typing into a field marks the plan modified at once and writes the value into Plan
        // without a save.
        QVERIFY(form()->Modified);
        form()->leProgramEditor->setText(QStringLiteral("Утверждена в 2024"));
        form()->leSubjectSystem->setText(QStringLiteral("Учебник В"));
        form()->leFIO->setText(QStringLiteral("Иванова А. А."));
        form()->leThemePlanName->setText(QStringLiteral("Русский язык, новая редакция"));
        QCOMPARE(form()->Plan.StudyProgram, QStringLiteral("Программа Б"));
        QString noteCaption;
        noteThrough([&](TfrmPlanInfo* f) {
            noteCaption = f->windowTitle();
            f->reText->setPlainText(QStringLiteral("Цели и задачи курса"));
            f->btnOk->click();
        });
        // The note's caption carries the plan's new, unsaved name after a line break, so the name
        // typed above is already in Plan.
        QCOMPARE(noteCaption, QStringLiteral("Пояснительная записка к тематическому плану: \nРусский язык, новая редакция"));
        QVERIFY(!form()->Plan.PlanNote.isEmpty());
        form()->actSave->trigger();
        QCOMPARE(m_prompts.size(), 0);
        // Read back from the database, not from the form, so the check sees what the save stored.
        const T3ThemePlan stored = readPlan(form()->Plan.ID);
        QCOMPARE(stored.StudyProgram, QStringLiteral("Программа Б"));
        QCOMPARE(stored.ProgramEditor, QStringLiteral("Утверждена в 2024"));
        QCOMPARE(stored.SubjectSystem, QStringLiteral("Учебник В"));
        QCOMPARE(stored.TeacherName, QStringLiteral("Иванова А. А."));
        QCOMPARE(stored.Name, QStringLiteral("Русский язык, новая редакция"));

        // Loading the stored plan again must leave it unmodified, and cancelling the note changes
        // nothing.
        form()->LoadThemePlan(stored);
        QCOMPARE(form()->leSubjectSystem->text(), QStringLiteral("Учебник В"));
        QString note;
        noteThrough([&](TfrmPlanInfo* f) {
            note = f->reText->toPlainText();
            f->btnCancel->click();
        });
        QCOMPARE(note, QStringLiteral("Цели и задачи курса"));
        QVERIFY(!form()->Modified);
    }

    void yearKeptUnlessChanged_data()
    {
        // Each row gives the stored year, the year chosen in the box (0: untouched) and what must
        // be stored after a save of another field.
        QTest::addColumn<int>("stored");  // 0: none
        QTest::addColumn<int>("chosen");  // 0: the spin box left alone
        QTest::addColumn<int>("saved");   // 0: none
        QTest::newRow("none stays none") << 0 << 0 << 0;
        QTest::newRow("a stored year stays") << 2012 << 0 << 2012;
        QTest::newRow("the user's year") << 0 << 2015 << 2015;
    }
    // Saving another property keeps the stored year of introduction; the spin box's default
    // only reaches the plan when the user changes it. The title page prints what it shows.
    void yearKeptUnlessChanged()
    {
        QFETCH(int, stored);
        QFETCH(int, chosen);
        QFETCH(int, saved);
        // A zero stored year is written as SQL null, since the column's "none" is null here.
        krv3test::exec(QStringLiteral("update KRV_THEMEPLANS set applyyear = %1 where id = %2")
                           .arg(stored ? QString::number(stored) : QStringLiteral("null"))
                           .arg(russianPlanID()));
        open();
        if (chosen)
            form()->seYear->setValue(chosen);
        // A teacher change makes a save necessary without touching the year.
        form()->leFIO->setText(QStringLiteral("Другой учитель"));
        form()->actSave->trigger();
        QCOMPARE(m_prompts.size(), 0);
        // coalesce maps a null year to 0, the row's "none".
        QCOMPARE(scalar(QStringLiteral("select coalesce(applyyear, 0) from KRV_THEMEPLANS where id = %1")
                            .arg(russianPlanID())),
                 saved);
        focus(vst()->rootNode(0));
        const std::optional<qw::PreparedReport> title = previewOf(form()->actPrintTitle);
        QVERIFY(title);
        const int shown = form()->seYear->value();
        // The title page must print the year the box shows as a school year: 2012 gives
        // "2012/2013"; with no stored year it is whatever year the box shows.
        QVERIFY(krv3test::lines(*title).join(QLatin1Char(' ')).contains(QStringLiteral("%1/%2").arg(shown).arg(shown + 1)));
    }

    // A year the box cannot show (none: it shows this year; or one outside the years it
    // offers: it shows the nearest) is set by the user typing the year shown, and only it;
    // entering the box and leaving it alone changes nothing.
    void typedYearIsKept_data()
    {
        QTest::addColumn<QString>("stored");  // APPLYYEAR as another program may leave it
        QTest::addColumn<bool>("typed");      // the year shown typed over itself
        // Four stored values, each once only looked at and once with the shown year typed over
        // itself: eight rows.
        for (const char* stored : {"null", "0", "1999", "2051"}) {
            QTest::addRow("%s, looked at", stored) << QString::fromLatin1(stored) << false;
            QTest::addRow("%s, the year shown typed", stored) << QString::fromLatin1(stored) << true;
        }
    }

    void typedYearIsKept()
    {
        QFETCH(QString, stored);
        QFETCH(bool, typed);
        krv3test::exec(QStringLiteral("update KRV_THEMEPLANS set applyyear = %1 where id = %2")
                           .arg(stored)
                           .arg(russianPlanID()));
        open();
        // The form must be shown and exposed so that keyboard focus and typed keys reach the spin
        // box.
        form()->show();
        QVERIFY(QTest::qWaitForWindowExposed(form()));
        // Taken after the plan is opened, so only what the save writes appears in the diff.
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        QSpinBox* year = form()->seYear;
        const QString shown = year->text();
        year->setFocus();
        // Everything in the box is selected, so typing the shown text replaces it with itself: the
        // value stays, but the user has entered it.
        year->selectAll();
        if (typed)
            QTest::keyClicks(year, shown);
        // Only the typed year enables saving; merely focusing and selecting does not.
        QCOMPARE(form()->actSave->isEnabled(), typed);
        form()->actSave->trigger();
        QCOMPARE(m_prompts.size(), 0);
        // The snapshot prints a SQL null as NULL, so the row's "null" is turned into that spelling
        // for the expected line.
        const QString was = stored == QLatin1String("null") ? QStringLiteral("NULL") : stored;
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(before).join(QLatin1Char('\n')),
                 typed ? QStringLiteral("KRV_THEMEPLANS %1 APPLYYEAR: %2 => %3").arg(russianPlanID()).arg(was, shown)
                       : QString());
    }

    // A provision stored with the plan (by another program: no list here offers one) stays
    // when the plan is saved; the row changes in what was typed alone.
    void storedProvisionKept()
    {
        // Id 7 is a provision no list in this window offers, so the plan can only have got it from
        // elsewhere.
        krv3test::exec(QStringLiteral("insert into KRV_EDUSTAFFNAMES (ID, NAME) values (7, 'Комплект «Школа России»')"));
        krv3test::exec(QStringLiteral("update KRV_THEMEPLANS set edustaffnameid = 7 where id = %1").arg(russianPlanID()));
        open();
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        form()->leFIO->setText(QStringLiteral("Другой учитель"));
        form()->actSave->trigger();
        QCOMPARE(m_prompts.size(), 0);
        // The plan keeps the provision id after a save of the teacher alone.
        QCOMPARE(scalar(QStringLiteral("select edustaffnameid from KRV_THEMEPLANS where id = %1").arg(russianPlanID())),
                 7);
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before);
        // Only KRV_THEMEPLANS may change, and in one row.
        QCOMPARE(d.tableNames(), QStringList{QStringLiteral("KRV_THEMEPLANS")});
        const qw::test::TableDiff t = d.table(QStringLiteral("KRV_THEMEPLANS"));
        QCOMPARE(t.changed.size(), 1);
        // The changed row comes as two " | "-joined strings, values in the order of the snapshot's
        // columns; TEACHERNAME's index finds the teacher in both.
        const int col =
            int(before.tables().value(QStringLiteral("KRV_THEMEPLANS")).columns.indexOf(QStringLiteral("TEACHERNAME")));
        QStringList was = t.changed[0].first.split(QStringLiteral(" | "));
        QStringList is = t.changed[0].second.split(QStringLiteral(" | "));
        QCOMPARE(is.value(col), QStringLiteral("'Другой учитель'"));
        // With the teacher's value removed from both sides, every other column must be equal.
        was.removeAt(col);
        is.removeAt(col);
        QCOMPARE(is, was);
    }

    void cancelLeavesTheCallersRecord_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("theme") << int(TfrmThemesPlan::kTheme);
        QTest::newRow("test work") << int(TfrmThemesPlan::kTest);
    }
    // Cancelling the dialog of "Изменить элемент" after changing every field leaves the
    // node's record and the plan's state as they were.
    void cancelLeavesTheCallersRecord()
    {
        QFETCH(int, kind);
        open();
        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        TreeNode* target =
            kind == TfrmThemesPlan::kTheme ? repeat : childOfKind(vst(), childOfKind(vst(), repeat, TfrmThemesPlan::kTestGroup), kind);
        QVERIFY(target);
        // A copy of the whole record, so the checks below compare against values that cannot
        // change with the node.
        const TThemePlanItem before = rec(target);
        focus(target);
        bool shown = false;
        qw::test::whenModalShown<TfrmThemeProp>(
            [&](TfrmThemeProp* dlg) {
                const auto guard = qw::test::closeOnExit(dlg);
                dlg->leName->setText(QStringLiteral("другое"));
                // Every field of the dialog is changed, number and hours by fixed amounts, before
                // Cancel is pressed.
                dlg->seNum->setValue(before.Num + 3);
                dlg->seHours->setValue(before.Hours + 2);
                dlg->memThemeText->setPlainText(QStringLiteral("другое содержание"));
                dlg->btnCancel->click();
            },
            &shown);
        form()->actEditItem->trigger();
        QVERIFY(shown);
        const TThemePlanItem& after = rec(target);
        QCOMPARE(after.Name, before.Name);
        QCOMPARE(after.Num, before.Num);
        QCOMPARE(after.Hours, before.Hours);
        QCOMPARE(after.Text, before.Text);
        // Changed must not be set by a cancelled dialog, or the next save would write the node.
        QCOMPARE(after.Changed, before.Changed);
        QVERIFY(!form()->Modified);
    }

    // Only the hours of a theme changed: its name and text go back as they were stored, line
    // breaks of other programs (CR LF) included; the row changes in its hours alone.
    void hoursEditKeepsTheStoredText()
    {
        // An SQL expression, not a literal: it builds a text with a CR LF line break, and the same
        // expression is reused below to compare the stored text.
        const QString text = QStringLiteral("'Повторение' || ascii_char(13) || ascii_char(10) || 'изученного'");
        krv3test::exec(QStringLiteral("update KRV_THEMES set themetext = %1 where themeplanid = %2 and "
                                      "name = 'Повторение изученного'").arg(text).arg(russianPlanID()));
        open();
        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        QVERIFY(repeat);
        // The stored hours; the dialog raises them by one.
        const double hours = rec(repeat).Hours;
        focus(repeat);
        // Taken after open() and before the edit, so the diff holds only the save.
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        bool shown = false;
        qw::test::whenModalShown<TfrmThemeProp>(
            [&](TfrmThemeProp* dlg) {
                const auto guard = qw::test::closeOnExit(dlg);
                dlg->seHours->setValue(hours + 1);
                dlg->btnOk->click();
            },
            &shown);
        form()->actEditItem->trigger();
        QVERIFY(shown);
        form()->actSave->trigger();
        QVERIFY(m_prompts.isEmpty());
        // Name, text with its CR LF and the new hours must all match in one row.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMES where themeplanid = %1 and name = "
                                       "'Повторение изученного' and themetext = %2 and hours = %3")
                            .arg(russianPlanID()).arg(text).arg(hours + 1)),
                 1);
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before);
        QCOMPARE(d.tableNames(), QStringList{QStringLiteral("KRV_THEMES")});
        const qw::test::TableDiff t = d.table(QStringLiteral("KRV_THEMES"));
        QVERIFY2(t.added.isEmpty() && t.removed.isEmpty() && t.changed.size() == 1, qPrintable(d.text()));
        // Every column but the hours as it was.
        const int col = int(before.tables().value(QStringLiteral("KRV_THEMES")).columns.indexOf(QStringLiteral("HOURS")));
        // Guards against a missing column, which would leave the index at -1.
        QVERIFY(col >= 0);
        QStringList was = t.changed[0].first.split(QStringLiteral(" | "));
        QStringList is = t.changed[0].second.split(QStringLiteral(" | "));
        was.removeAt(col);
        is.removeAt(col);
        QCOMPARE(is, was);
    }

    // Another workstation (A) stores a change to a theme or a work while this window (B) has
    // the plan open. B's save writes only what B changed: A's value stays unless both changed
    // the same value and B answers "Да" to a question naming the item and both values.
    void secondWorkstationEdit_data()
    {
        // The columns describe one conflict each: A's change as the SET part of an UPDATE, B's
        // typed name and added hours, B's answer, the parts of the one question expected, and the
        // change lines of B's save.
        QTest::addColumn<bool>("work");          // the practical work of the theme, else the theme
        QTest::addColumn<QString>("otherSet");   // what A stores, as SET of its row
        QTest::addColumn<QString>("typedName");  // what B types as the name; empty: left alone
        QTest::addColumn<double>("addedHours");  // what B adds to the hours
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("asked");  // parts of B's one question; empty: none asked
        QTest::addColumn<QStringList>("changes"); // B's save, from the state A left (%1 the row's id)

        const QString kAName = QStringLiteral("name = 'Звуки и буквы (A)'");
        // The theme holds 72.5 hours: B adds 1, so its save writes 72.5 => 73.5 while A's new name
        // stays.
        QTest::newRow("theme: A renames, B changes hours")
            << false << kAName << QString() << 1.0 << int(QMessageBox::Yes) << QStringList()
            << QStringList{QStringLiteral("KRV_THEMES %1 HOURS: 72.5 => 73.5")};
        // Both changed the name: the question names the item, both values and the field, and Yes
        // writes B's name over A's.
        QTest::newRow("theme: both rename, B replaces")
            << false << kAName << QStringLiteral("Звуки и буквы (B)") << 0.0 << int(QMessageBox::Yes)
            << QStringList{QStringLiteral("тема «Звуки и буквы (B)»"), QStringLiteral("«Звуки и буквы (A)»"),
                           QStringLiteral("название")}
            << QStringList{QStringLiteral("KRV_THEMES %1 NAME: 'Звуки и буквы (A)' => 'Звуки и буквы (B)'")};
        // B declines the name but its added 2 hours still go in: 72.5 => 74.5.
        QTest::newRow("theme: both rename, B declines, B's hours go in")
            << false << kAName << QStringLiteral("Звуки и буквы (B)") << 2.0 << int(QMessageBox::No)
            << QStringList{QStringLiteral("«Звуки и буквы (A)»"), QStringLiteral("«Звуки и буквы (B)»")}
            << QStringList{QStringLiteral("KRV_THEMES %1 HOURS: 72.5 => 74.5")};
        // Both typed the same name, so there is no conflict, no question and nothing to write.
        QTest::newRow("theme: both type the same name")
            << false << kAName << QStringLiteral("Звуки и буквы (A)") << 0.0 << int(QMessageBox::Yes)
            << QStringList() << QStringList();
        QTest::newRow("theme: A changes hours, B renames")
            << false << QStringLiteral("hours = 70") << QStringLiteral("Звуки и буквы (B)") << 0.0
            << int(QMessageBox::Yes) << QStringList()
            << QStringList{QStringLiteral("KRV_THEMES %1 NAME: 'Букварный период. Звуки и буквы' => 'Звуки и буквы (B)'")};
        // The practical work holds 1 hour: B adds 0.5, so 1 => 1.5 while A's rename stays.
        QTest::newRow("work: A renames, B changes hours")
            << true << QStringLiteral("name = 'Наблюдение (A)'") << QString() << 0.5 << int(QMessageBox::Yes)
            << QStringList() << QStringList{QStringLiteral("KRV_THEMEITEMS %1 HOURS: 1 => 1.5")};
        // A stores 2 hours and B 1.5; B declines, so nothing is written and A's 2 hours stay.
        QTest::newRow("work: both change hours, B declines")
            << true << QStringLiteral("hours = 2") << QString() << 0.5 << int(QMessageBox::No)
            << QStringList{QStringLiteral("практическая работа «Практическая работа «Наблюдение» № 1»"),
                           QStringLiteral("часы")}
            << QStringList();
    }

    void secondWorkstationEdit()
    {
        QFETCH(bool, work);
        QFETCH(QString, otherSet);
        QFETCH(QString, typedName);
        QFETCH(double, addedHours);
        QFETCH(int, answer);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, changes);
        open();
        TreeNode* n = theme(1, QStringLiteral("Букварный период. Звуки и буквы"));
        QVERIFY(n);
        if (work) {
            // With work set, the item edited is the named practical work of the theme instead of
            // the theme.
            TreeNode* group = childOfKind(vst(), n, TfrmThemesPlan::kPracticalGroup);
            QVERIFY(group);
            n = childNamed(vst(), group, QStringLiteral("Практическая работа «Наблюдение» № 1"));
            QVERIFY(n);
        }
        // Works are keyed by ITEMID and themes by ID, the same column A's UPDATE filters on below.
        const int id = work ? rec(n).ItemID : rec(n).ID;
        const double hours = rec(n).Hours;
        focus(n);
        bool shown = false;
        qw::test::whenModalShown<TfrmThemeProp>(
            [&](TfrmThemeProp* dlg) {
                const auto guard = qw::test::closeOnExit(dlg);
                if (!typedName.isEmpty())
                    dlg->leName->setText(typedName);
                dlg->seHours->setValue(hours + addedHours);
                dlg->btnOk->click();
            },
            &shown);
        form()->actEditItem->trigger();
        QVERIFY(shown);
        // A stores its change once B's dialog has closed: the dialog opens on the row as stored.
        qw::test::execAsOtherWorkstation(m_file->path(),
                                         QStringLiteral("update %1 set %2 where %3 = %4")
                                             .arg(work ? QStringLiteral("KRV_THEMEITEMS") : QStringLiteral("KRV_THEMES"),
                                                  otherSet, work ? QStringLiteral("itemid") : QStringLiteral("id"))
                                             .arg(id));
        // Taken after A's change, so the diff holds B's save alone.
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        m_prompts.clear();
        m_answer = answer;
        form()->actSave->trigger();
        // At most one question per save; the rows with no expected parts expect none.
        QCOMPARE(m_prompts.size(), asked.isEmpty() ? 0 : 1);
        for (const QString& part : asked)
            QVERIFY2(m_prompts[0].text.contains(part), qPrintable(m_prompts[0].text));
        QStringList expected;
        for (const QString& c : changes)
            expected << c.arg(id);
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(before), expected);
        QVERIFY(!form()->actSave->isEnabled());
        // The window shows what is stored now, and a second save has nothing to write.
        const qw::test::DbSnapshot saved = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        // Marks the node changed again and saves: since its record now holds the stored values,
        // the second save must write nothing.
        rec(n).Changed = true;
        QVERIFY(form()->SavePlan());
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(saved), QStringList());
    }

    // The plan's properties, the same way: a save of this window's themes keeps the teacher
    // another workstation stored meanwhile, and a teacher typed at both is asked about.
    void planPropertiesAtTwoWorkstations_data()
    {
        // The teacher typed by B, the answer, whether B is asked, the change lines of B's save,
        // and the teacher the page shows afterwards.
        QTest::addColumn<QString>("typedTeacher"); // empty: left alone
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("changes"); // <plan> and <theme> stand for their ids
        QTest::addColumn<QString>("shown");   // the teacher on the properties page after the save

        // B changes only hours, so A's teacher is kept and shown after the save.
        QTest::newRow("B changes a theme only")
            << QString() << int(QMessageBox::Yes) << false << QStringLiteral("KRV_THEMES <theme> HOURS: 72.5 => 73.5")
            << QStringLiteral("Петрова (A)");
        // With Yes, B's teacher replaces A's and the theme's hours go in with it.
        QTest::newRow("both change the teacher, B replaces")
            << QStringLiteral("Сидорова (B)") << int(QMessageBox::Yes) << true
            << QStringLiteral("KRV_THEMEPLANS <plan> TEACHERNAME: 'Петрова (A)' => 'Сидорова (B)'\n"
                              "KRV_THEMES <theme> HOURS: 72.5 => 73.5")
            << QStringLiteral("Сидорова (B)");
        // With No, only the hours are written and the page shows A's teacher.
        QTest::newRow("both change the teacher, B declines")
            << QStringLiteral("Сидорова (B)") << int(QMessageBox::No) << true
            << QStringLiteral("KRV_THEMES <theme> HOURS: 72.5 => 73.5") << QStringLiteral("Петрова (A)");
    }

    void planPropertiesAtTwoWorkstations()
    {
        QFETCH(QString, typedTeacher);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QString, changes);
        QFETCH(QString, shown);
        open();
        TreeNode* n = theme(1, QStringLiteral("Букварный период. Звуки и буквы"));
        QVERIFY(n);
        // A stores its teacher after B opened the plan and before B types anything.
        qw::test::execAsOtherWorkstation(m_file->path(), QStringLiteral("update KRV_THEMEPLANS set teachername = "
                                                                        "'Петрова (A)' where id = %1")
                                                             .arg(russianPlanID()));
        // Taken after A's change, so the diff shows only what B writes.
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        if (!typedTeacher.isEmpty())
            form()->leFIO->setText(typedTeacher);
        addHourThroughDialog(n);
        m_prompts.clear();
        m_answer = answer;
        QVERIFY(form()->SavePlan());
        QCOMPARE(m_prompts.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY2(m_prompts[0].text.contains(QStringLiteral("«Петрова (A)»")) &&
                         m_prompts[0].text.contains(QStringLiteral("«Сидорова (B)»")) &&
                         m_prompts[0].text.contains(QStringLiteral("ФИО учителя")),
                     qPrintable(m_prompts[0].text));
        // The placeholders take the plan's and the theme's ids before the change lines are
        // compared as one text.
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(before).join(QLatin1Char('\n')),
                 QString(changes)
                     .replace(QStringLiteral("<plan>"), QString::number(russianPlanID()))
                     .replace(QStringLiteral("<theme>"), QString::number(rec(n).ID)));
        // The properties page shows the teacher as stored after the save.
        QCOMPARE(form()->leFIO->text(), shown);
        QVERIFY(!form()->actSave->isEnabled());
    }

    // Another workstation (A) deletes the plan while this window (B) has it open with changes.
    // B's save, by the button or by "Да" to the question on closing, says so once and writes
    // nothing; the window ends, and the theme-plans tree, read again, no longer lists the plan.
    void planDeletedWhileOpen_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("closing");
        // Two edits saved by the button, and one saved by answering the close question.
        QTest::newRow("the teacher, saved") << "teacher" << false;
        QTest::newRow("a theme's hours, saved") << "hours" << false;
        QTest::newRow("a theme's hours, saved on closing") << "hours" << true;
    }

    void planDeletedWhileOpen()
    {
        QFETCH(QString, edit);
        QFETCH(bool, closing);
        // The plan is opened from the plans tree, as the user opens it, so the tree itself can be
        // checked afterwards.
        TfrKrv3ThemePlans tree;
        focusRussianPlan(tree);
        TreeNode* band = tree.vst->focusedNode()->parent();
        const int id = russianPlanID();
        // Reads the plan ids from the band node as it is now, so calling it after the editor
        // closes sees the band as read again.
        const auto listed = [&] {
            QList<int> ids;
            for (int i = 0; i < band->childCount(); ++i)
                ids << band->child(i)->record<TPlanSubjectItem>().ID;
            return ids;
        };
        QVERIFY(listed().contains(id));
        const int count = band->childCount();
        // Taken before anything happens, so the check below proves nothing at all was written.
        qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        bool opened = false;
        // Starts true, so a handler that never ran leaves the final check failing.
        bool openAfter = true;
        qw::test::whenModalShown<TfrmThemesPlan>(
            [&](TfrmThemesPlan* dlg) {
                const auto guard = qw::test::closeOnExit(dlg);
                if (edit == QLatin1String("teacher"))
                    dlg->leFIO->setText(QStringLiteral("Сидорова (B)"));
                else
                    addHourThroughDialog(theme(1, QStringLiteral("Букварный период. Звуки и буквы")));
                QVERIFY(dlg->Modified);
                // The shared helper gets the save action, the close button, the mode, the SQL that
                // deletes the plan elsewhere, the snapshot, the prompts and the answer, and
                // returns whether the editor is still open afterwards.
                openAfter = plantest::SaveDeletedPlan(
                    dlg, dlg->actSave, dlg->btnClose, closing,
                    [&] {
                        qw::test::execAsOtherWorkstation(
                            m_file->path(), QStringLiteral("execute procedure KRV_DEL_THEMEPLAN(%1)").arg(id));
                    },
                    before, m_prompts, m_answer);
            },
            &opened);
        // Code 0 opens the focused plan in the editor; the handler above runs while it is shown.
        tree.DoEditAction(0);
        QCoreApplication::processEvents();
        QVERIFY(opened);
        plantest::VerifyDeletedToldOnce(m_prompts, QStringLiteral("тематический план «%1»").arg(kRussian),
                                        closing ? 2 : 1);
        QVERIFY(!openAfter);
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(before), QStringList());
        QVERIFY(!listed().contains(id));
        // The band lists exactly one plan fewer than before.
        QCOMPARE(band->childCount(), count - 1);
    }

    // A theme deleted at another workstation while its change waits here is not written
    // back: the user is told, and the plan is read again. Deleted before its dialog opens,
    // the dialog does not open on it: that is said instead.
    void themeDeletedElsewhere_data()
    {
        QTest::addColumn<bool>("beforeTheDialog");
        QTest::newRow("deleted while its change waits") << false;
        QTest::newRow("deleted before its dialog opens") << true;
    }

    void themeDeletedElsewhere()
    {
        QFETCH(bool, beforeTheDialog);
        open();
        TreeNode* n = theme(1, QStringLiteral("Букварный период. Звуки и буквы"));
        QVERIFY(n);
        const int id = rec(n).ID;
        // A deletes the theme by its id through its own connection.
        const auto deleteElsewhere = [&] {
            qw::test::execAsOtherWorkstation(m_file->path(),
                                             QStringLiteral("delete from KRV_THEMES where id = %1").arg(id));
        };
        m_prompts.clear();
        if (beforeTheDialog) {
            deleteElsewhere();
            focus(n);
            bool shown = false;
            // Should the dialog show at all, it is rejected at once; the check below then fails on
            // shown.
            qw::test::whenModalShown<TfrmThemeProp>([](TfrmThemeProp* dlg) { dlg->reject(); }, &shown);
            form()->actEditItem->trigger();
            // The answer prepared for a dialog that did not show is dropped so it cannot reach a
            // later one.
            qw::test::dropUnusedAnswer();
            QVERIFY(!shown);
            QVERIFY(!form()->Modified);
        } else {
            // Here the change is made first and the theme deleted while it waits to be saved.
            addHourThroughDialog(n);
            deleteElsewhere();
        }
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        // Only the waiting change needs a save; the save must still report success.
        if (!beforeTheDialog)
            QVERIFY(form()->SavePlan());
        // In both cases one message, saying the theme was deleted and naming it.
        qw::test::verifyToldOnce(m_prompts, {QStringLiteral("удалено"),
                                             QStringLiteral("«Букварный период. Звуки и буквы»")});
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(before), QStringList());
        // The plan was read again, so the deleted theme is gone from the tree.
        QVERIFY(!theme(1, QStringLiteral("Букварный период. Звуки и буквы")));
    }

private:
    // The user picks unit Deid for Theme in the unit picker.
    void addUnitThroughPicker(TreeNode* Theme, int Deid)
    {
        // actAddItem on a focused theme opens the unit picker.
        focus(Theme);
        bool shown = false;
        qw::test::whenModalShown<TfrmKrv3BrowseContainer>(
            [&](TfrmKrv3BrowseContainer* dlg) {
                const auto guard = qw::test::closeOnExit(dlg);
                // The picker's tree is the form's frDESubjects, not a member of the dialog.
                qw::VirtualTree* picker = form()->frDESubjects->vst;
                // Walks the whole tree in order; loading pending children first lets nextNode
                // descend into them, so every node is reached.
                for (TreeNode* p = picker->firstNode(); p; p = picker->nextNode(p)) {
                    if (p->childrenPending())
                        picker->loadChildren(p);
                    const T3SubjectItem& r = p->record<T3SubjectItem>();
                    // Records of Kind 9 whose ID equals Deid are checked.
                    if (r.Kind == 9 && r.ID == Deid)
                        picker->setCheckState(p, Qt::Checked);
                }
                dlg->btnOk->click();
            },
            &shown);
        form()->actAddItem->trigger();
        QVERIFY(shown);
    }

    // A unit of the plan's subject that theme ThemeID does not hold.
    int unitOutside(int ThemeID)
    {
        // Takes the first level-1 didactic unit used in another theme of the same plan that this
        // theme does not hold, by parallel and then theme number; callers check the result is
        // above zero.
        return scalar(QStringLiteral("select first 1 i.deid from KRV_THEMEITEMS i join KRV_THEMES t on "
                                     "t.id = i.themeid where t.themeplanid = %1 and t.id <> %2 and i.leveltype = 1 "
                                     "and not exists (select 1 from KRV_THEMEITEMS o where o.themeid = %2 and "
                                     "o.deid = i.deid) order by t.parallelnum, t.num")
                          .arg(russianPlanID())
                          .arg(ThemeID));
    }

private slots:
    // This window adds a unit to a theme and renames another; meanwhile another workstation
    // deletes the first theme, or adds the same unit to it. The deleted theme is said once and
    // the rename is stored, the plan read again; the unit added at both is refused in Russian,
    // naming it, with nothing written and the window's changes kept.
    void unitAddedToAThemeChangedElsewhere_data()
    {
        // %1 takes the theme's id and %2 the unit's.
        QTest::addColumn<QString>("elsewhere"); // %1 the theme, %2 the unit
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QStringList>("told");
        // A deletes the theme B added a unit to: the save stores B's rename, tells of the deletion
        // once and reads the plan again.
        QTest::newRow("theme deleted") << "delete from KRV_THEMES where id = %1" << true
                                       << QStringList{"удалено", "тема «Повторение изученного»"};
        // A inserts the same unit into the theme with a new item id from the generator: the whole
        // save is refused, nothing is written.
        QTest::newRow("the same unit added")
            << "insert into KRV_THEMEITEMS (itemid, themeid, itempos, deid, leveltype) "
               "values (gen_id(GEN_KRV_THEMESITEMS_ID, 1), %1, 9, %2, 1)"
            << false << QStringList{"уже есть в теме «Повторение изученного»", "на другом рабочем месте"};
    }

    void unitAddedToAThemeChangedElsewhere()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, saved);
        QFETCH(QStringList, told);
        open();
        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        TreeNode* other = theme(1, QStringLiteral("Букварный период. Звуки и буквы"));
        QVERIFY(repeat && other);
        const int themeId = rec(repeat).ID, otherId = rec(other).ID;
        const int deid = unitOutside(themeId);
        QVERIFY(deid > 0);
        // The unit is added in the window only; nothing is written until SavePlan.
        addUnitThroughPicker(repeat, deid);
        focus(other);
        qw::test::whenModalShown<TfrmThemeProp>([](TfrmThemeProp* dlg) {
            const auto guard = qw::test::closeOnExit(dlg);
            dlg->leName->setText(QStringLiteral("Звуки и буквы (B)"));
            dlg->btnOk->click();
        });
        form()->actEditItem->trigger();
        // A acts after both of B's edits and before B's save.
        qw::test::execAsOtherWorkstation(m_file->path(), elsewhere.arg(themeId).arg(deid));
        // Taken after A's change, so only what B's save writes is compared.
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        m_prompts.clear();
        QCOMPARE(form()->SavePlan(), saved);
        qw::test::verifyToldOnce(m_prompts, told);
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(before),
                 saved ? QStringList{QStringLiteral("KRV_THEMES %1 NAME: 'Букварный период. Звуки и буквы' => "
                                                    "'Звуки и буквы (B)'").arg(otherId)}
                       : QStringList());
        // A refused save keeps the window's changes pending; an accepted one leaves nothing to
        // save.
        QCOMPARE(form()->Modified, !saved);
        if (saved) {
            QVERIFY(!theme(1, QStringLiteral("Повторение изученного")));
            QVERIFY(theme(1, QStringLiteral("Звуки и буквы (B)")));
        }
        // The transaction the save began is ended whether the save went through or was refused.
        QVERIFY(!dmKrv3->trnMain.active());
    }

    // A save ends everything it began: a theme another workstation changes after this
    // window's save, and that this window changes again, is asked about at the next save.
    void saveAfterASave()
    {
        open();
        TreeNode* n = theme(1, QStringLiteral("Букварный период. Звуки и буквы"));
        QVERIFY(n);
        // The theme's stored 72.5 hours become 73.5 with this first save.
        addHourThroughDialog(n);
        QVERIFY(form()->SavePlan());
        QCOMPARE(m_prompts.size(), 0);
        // The first save leaves no transaction open, which is what lets A's later change and the
        // conflict check below work.
        QVERIFY(!dmKrv3->trnMain.active());
        // The window now holds 74.5 hours while A stores 80.
        addHourThroughDialog(n);
        qw::test::execAsOtherWorkstation(m_file->path(),
                                         QStringLiteral("update KRV_THEMES set hours = 80 where id = %1").arg(rec(n).ID));
        const qw::test::DbSnapshot left = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        // B declines, so A's 80 stays and nothing is written.
        m_answer = QMessageBox::No;
        QVERIFY(form()->SavePlan());
        // The message names the field, A's 80 and B's 74,5 with its Russian comma.
        qw::test::verifyToldOnce(m_prompts, {QStringLiteral("часы"), QStringLiteral("80"), QStringLiteral("74,5")});
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(left), QStringList());
        // After the declined conflict the window's record holds the stored 80 hours.
        QCOMPARE(rec(n).Hours, 80.0);
    }

    // Another workstation renames a theme and sets its hours while this window changes its
    // content, before or after opening its dialog. The dialog opens on the theme as stored
    // now; the save stores the content only, and the tree then shows the theme as stored:
    // the other workstation's name, and its hours in the sum of the grade.
    void themeShownAsStoredAfterTheSave_data()
    {
        QTest::addColumn<bool>("changedBeforeOpening");
        QTest::newRow("changed elsewhere, then opened here") << false;
        QTest::newRow("opened here, then changed elsewhere") << true;
    }

    void themeShownAsStoredAfterTheSave()
    {
        QFETCH(bool, changedBeforeOpening);
        open();
        TreeNode* n = theme(1, QStringLiteral("Букварный период. Звуки и буквы"));
        QVERIFY(n);
        const int id = rec(n).ID;
        // A renames the theme and sets 31 hours in one update.
        const QString elsewhere =
            QStringLiteral("update KRV_THEMES set name = 'Звуки и буквы (A)', hours = 31 where id = %1").arg(id);
        // With the flag false, A's update runs before the dialog opens; with it true, after the
        // dialog has closed.
        if (!changedBeforeOpening)
            qw::test::execAsOtherWorkstation(m_file->path(), elsewhere);
        focus(n);
        QString openedName;
        double openedHours = 0;
        qw::test::whenModalShown<TfrmThemeProp>([&](TfrmThemeProp* dlg) {
            const auto guard = qw::test::closeOnExit(dlg);
            openedName = dlg->leName->text();
            openedHours = dlg->seHours->value();
            dlg->memThemeText->setPlainText(QStringLiteral("Содержание (B)"));
            dlg->btnOk->click();
        });
        form()->actEditItem->trigger();
        // When A changed first the dialog opens on A's values; otherwise on the stored name and
        // 72.5 hours.
        QCOMPARE(openedName, changedBeforeOpening ? QStringLiteral("Букварный период. Звуки и буквы")
                                                  : QStringLiteral("Звуки и буквы (A)"));
        QCOMPARE(openedHours, changedBeforeOpening ? 72.5 : 31.0);
        if (changedBeforeOpening)
            qw::test::execAsOtherWorkstation(m_file->path(), elsewhere);
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        m_prompts.clear();
        QVERIFY(form()->SavePlan());
        QCOMPARE(m_prompts.size(), 0);
        const QStringList changes = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(before);
        // Exactly one change, the content text, whatever A did to name and hours.
        QCOMPARE(changes.size(), 1);
        QVERIFY2(changes[0].startsWith(QStringLiteral("KRV_THEMES %1 THEMETEXT:").arg(id)), qPrintable(changes[0]));
        QCOMPARE(rec(n).Name, QStringLiteral("Звуки и буквы (A)"));
        QCOMPARE(rec(n).Hours, 31.0);
        QCOMPARE(vst()->text(n, 0), QStringLiteral("Звуки и буквы (A)"));
        // The parallel's sum in the tree must equal the sum the database computes for parallel 1,
        // so it includes A's 31 hours.
        QCOMPARE(rec(vst()->rootNode(0)).ThemeHours, dmKrv3->GetThemesHours(russianPlanID(), 1));
    }

    // Units moved in the tree are stored 1, 2 in their new order.
    void movedUnitsRenumbered()
    {
        open();
        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        vst()->loadChildren(repeat);
        // The first unit's didactic-unit id, used to find its row after the move.
        const int firstDe = rec(repeat->child(0)).ID;
        focus(repeat->child(1));
        // Moving the second unit up swaps the two: the moved unit becomes number 1, the former
        // first comes second.
        form()->actItemUp->trigger();
        QCOMPARE(rec(repeat->child(0)).Num, 1);
        QCOMPARE(rec(repeat->child(1)).ID, firstDe);
        // The theme, not only the units, is marked changed, so the save writes the new order.
        QVERIFY(rec(repeat).Changed);
        form()->actSave->trigger();
        QCOMPARE(m_prompts.size(), 0);
        // The former first unit is stored at position 2.
        QCOMPARE(scalar(QStringLiteral("select itempos from KRV_THEMEITEMS where themeid = %1 and deid = %2")
                            .arg(rec(repeat).ID)
                            .arg(firstDe)),
                 2);
    }

    // A unit from the picker brings its linked results, skills, targets and actions once.
    void unitFromPicker()
    {
        open();
        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        vst()->loadChildren(repeat);
        focus(repeat);
        // The demo theme holds two units, as openDemoPlan shows, so the new one lands at index 2
        // with number 3.
        const int unitsBefore = 2;
        // A unit of the subject that the theme does not have yet.
        const int deid = scalar(QStringLiteral(
            "select first 1 i.deid from KRV_THEMEITEMS i join KRV_THEMES t on t.id = i.themeid "
            "where t.themeplanid = %1 and t.id <> %2 and i.leveltype = 1 and exists "
            "(select 1 from KRV3_DE_VPTGLINKS k where k.deid = i.deid) order by t.parallelnum, t.num")
                                    .arg(russianPlanID())
                                    .arg(rec(repeat).ID));
        // Counts the items in both planned-result subgroups and in the skill, target and action
        // groups, checking each group has no name twice.
        auto linked = [&] {
            QStringList all;
            TreeNode* results = childOfKind(vst(), repeat, TfrmThemesPlan::kResultsGroup);
            for (TreeNode* g : {results->child(0), results->child(1), childOfKind(vst(), repeat, TfrmThemesPlan::kSkillGroup),
                                childOfKind(vst(), repeat, TfrmThemesPlan::kTargetGroup),
                                childOfKind(vst(), repeat, TfrmThemesPlan::kActionGroup)}) {
                const QStringList names = childNames(vst(), g);
                // Each item once in its group.
                [&] { QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size()); }();
                all += names;
            }
            return all.size();
        };
        const int linkedBefore = linked();
        QVERIFY(deid > 0);
        addUnitThroughPicker(repeat, deid);
        QCOMPARE(rec(repeat->child(unitsBefore)).ID, deid);
        QCOMPARE(rec(repeat->child(unitsBefore)).Num, unitsBefore + 1);
        QVERIFY(rec(repeat).Changed);
        QVERIFY(form()->Modified);
        // Adding the unit must bring more linked items than before, still each once.
        QVERIFY(linked() > linkedBefore);
        form()->actSave->trigger();
        QCOMPARE(m_prompts.size(), 0);
        // The new unit is stored at position 3.
        QCOMPARE(scalar(QStringLiteral("select itempos from KRV_THEMEITEMS where themeid = %1 and deid = %2")
                            .arg(rec(repeat).ID)
                            .arg(deid)),
                 3);
    }

    // A save that fails half-way: nothing stored, the database's text shown, changes kept.
    void failedSaveRollsBack()
    {
        // The trigger refuses any KRV_THEMEITEMS row with LEVELTYPE 5, raising an exception with
        // the text the error message must show.
        krv3test::exec(QStringLiteral("create exception T_REFUSED 'работа не принимается'"));
        krv3test::exec(QStringLiteral("create trigger T_THEMEITEMS_REFUSE for KRV_THEMEITEMS before insert or update "
                                      "as begin if (new.leveltype = 5) then exception T_REFUSED; end"));
        open();
        // The teacher, the theme's name and its test work are changed, so the save begins with
        // other writes before the refused one.
        form()->leFIO->setText(QStringLiteral("Не сохранится"));
        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        vst()->loadChildren(repeat);
        focus(repeat);
        bool shown = false;
        qw::test::whenModalShown<TfrmThemeProp>(
            [&](TfrmThemeProp* dlg) {
                dlg->leName->setText(QStringLiteral("Не сохранённая тема"));
                dlg->btnOk->click();
            },
            &shown);
        form()->actEditItem->trigger();
        QVERIFY(shown);
        // The theme's test work, changed too, is saved with it (after the plan and the theme).
        TreeNode* test = childOfKind(vst(), childOfKind(vst(), repeat, TfrmThemesPlan::kTestGroup), TfrmThemesPlan::kTest);
        QVERIFY(test);
        addHourThroughDialog(test);
        form()->actSave->trigger();
        // One error, carrying the database's text.
        qw::test::verifyOneError(m_prompts, QStringLiteral("работа не принимается"));
        // A failed save keeps every change pending and the save action enabled.
        QVERIFY(form()->Modified);
        QVERIFY(form()->actSave->isEnabled());
        // Neither the teacher nor the renamed theme reached the database, though both are written
        // before the refused item.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS where teachername = 'Не сохранится'")), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMES where name = 'Не сохранённая тема' and themeplanid = %1")
                            .arg(russianPlanID())),
                 0);
    }

    void deleteQuestion_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("question");
        // The question wording differs by kind: a theme, a test work, or any other element.
        QTest::newRow("theme") << int(TfrmThemesPlan::kTheme)
                               << "Вы действительно хотите удалить тему плана и все связанные с ней данные?";
        QTest::newRow("test") << int(TfrmThemesPlan::kTest)
                              << "Вы действительно хотите удалить контрольную работу плана и все связанные с ней данные?";
        QTest::newRow("unit") << int(TfrmThemesPlan::kUnit)
                              << "Вы действительно хотите удалить элемент плана и все связанные с ним данные?";
    }
    // The question by kind; No keeps the item, Yes deletes it and reads the siblings again.
    void deleteQuestion()
    {
        QFETCH(int, kind);
        QFETCH(QString, question);
        open();
        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        vst()->loadChildren(repeat);
        TreeNode* target = kind == TfrmThemesPlan::kTheme ? repeat
                           : kind == TfrmThemesPlan::kUnit
                               ? repeat->child(0)
                               : childOfKind(vst(), childOfKind(vst(), repeat, TfrmThemesPlan::kTestGroup), kind);
        QVERIFY(target);
        TreeNode* parent = target->parent();
        const int siblings = parent->childCount();
        focus(target);
        // The first delete is answered No: one question, nothing removed.
        m_answer = QMessageBox::No;
        form()->actDeleteItem->trigger();
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].text, question);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Запрос"));
        QCOMPARE(parent->childCount(), siblings);
        m_answer = QMessageBox::Yes;
        // The second is answered Yes: a second question, and the parent reads its children again
        // with one fewer.
        form()->actDeleteItem->trigger();
        QCOMPARE(m_prompts.size(), 2);
        QCOMPARE(parent->childCount(), siblings - 1);
    }

    void deleteWithUnsavedChanges_data()
    {
        QTest::addColumn<int>("deleteAnswer");
        // Each row gives the answer to the delete question, to the save question (0: not asked),
        // whether the unit is deleted and whether the teacher is saved.
        QTest::addColumn<int>("saveAnswer");  // 0: not asked
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("saved");
        QTest::newRow("not deleted: nothing asked about saving")
            << int(QMessageBox::No) << 0 << false << false;
        QTest::newRow("saved, then deleted") << int(QMessageBox::Yes) << int(QMessageBox::Yes) << true << true;
        QTest::newRow("deleted without saving") << int(QMessageBox::Yes) << int(QMessageBox::No) << true << false;
        // Cancel at the save question stops the delete as well.
        QTest::newRow("cancelled at the save question")
            << int(QMessageBox::Yes) << int(QMessageBox::Cancel) << false << false;
    }
    // With unsaved changes a delete asks whether to save them first; nothing is saved unless
    // the user says so, and the changes the delete does not read again stay pending.
    void deleteWithUnsavedChanges()
    {
        QFETCH(int, deleteAnswer);
        QFETCH(int, saveAnswer);
        QFETCH(bool, deleted);
        QFETCH(bool, saved);
        open();
        // An unsaved change, so the delete must ask about saving.
        form()->leFIO->setText(QStringLiteral("Сохранено перед удалением"));
        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        vst()->loadChildren(repeat);
        const int units = scalar(QStringLiteral("select count(*) from KRV_THEMEITEMS where themeid = %1").arg(rec(repeat).ID));
        focus(repeat->child(0));
        QList<int> answers{deleteAnswer, saveAnswer};
        // Replaces the recording handler for this test: the first prompt gets the delete answer,
        // the second the save answer, and any later prompt gets Ok.
        qw::Messages::setPromptHandler([&](const qw::Prompt& p) {
            m_prompts << p;
            return answers.isEmpty() ? int(QMessageBox::Ok) : answers.takeFirst();
        });
        // The stored teacher, read before the delete, is what the field must show when the changes
        // are dropped.
        const QString storedName = readPlan(russianPlanID()).TeacherName;
        form()->actDeleteItem->trigger();
        // The save question follows only a Yes to the delete question.
        QCOMPARE(m_prompts.size(), saveAnswer ? 2 : 1);
        if (saveAnswer) {
            QVERIFY(m_prompts[1].text.startsWith(QStringLiteral("Сохранить изменения?")));
            QVERIFY(m_prompts[1].text.contains(QStringLiteral("все несохранённые изменения плана будут отменены")));
            QCOMPARE(m_prompts[1].caption, QStringLiteral("Запрос"));
        }
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS where teachername = "
                                       "'Сохранено перед удалением'")),
                 saved ? 1 : 0);
        // Saved, or let go with the whole plan read again: nothing is left unsaved.
        QCOMPARE(form()->Modified, !deleted);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMEITEMS where themeid = %1").arg(rec(theme(1,
                     QStringLiteral("Повторение изученного"))).ID)),
                 deleted ? units - 1 : units);
        // Only a delete without saving brings back the stored teacher; in every other row the
        // typed one stays.
        QCOMPARE(form()->leFIO->text(), deleted && !saved ? storedName : QStringLiteral("Сохранено перед удалением"));
    }

    // "Нет" at the save question of a delete: every unsaved edit goes, in every grade, and
    // the window shows what the database holds; a later save stores the later edit alone.
    void deleteDropsAllUnsavedEdits()
    {
        open();
        TreeNode* first = vst()->rootNode(0);
        TreeNode* second = vst()->rootNode(1);
        vst()->loadChildren(first);
        vst()->loadChildren(second);
        const QStringList storedFirst = childNames(vst(), first);
        const QStringList storedSecond = childNames(vst(), second);
        // Themes in two parallels are renamed directly in their records and marked changed, as if
        // edited.
        rec(first->child(0)).Name = QStringLiteral("Переименована в I");
        rec(first->child(0)).Changed = true;
        rec(second->child(0)).Name = QStringLiteral("Переименована во II");
        rec(second->child(0)).Changed = true;
        focus(first);
        bool asked = false;
        // A new theme is added in parallel 1 through the properties dialog, a third unsaved edit.
        qw::test::answerWhenShown(frmThemeProp, [] {
            frmThemeProp->leName->setText(QStringLiteral("Новая тема I"));
            frmThemeProp->btnOk->click();
        }, &asked);
        form()->actNewTheme->trigger();
        QVERIFY(asked);
        QVERIFY(form()->Modified);
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        TreeNode* victim = theme(1, QStringLiteral("Повторение изученного"));
        QVERIFY(victim);
        const int victimId = rec(victim).ID;
        focus(victim);
        // Yes to the delete, No to the save question: every unsaved edit is dropped.
        QList<int> answers{QMessageBox::Yes, QMessageBox::No};
        qw::Messages::setPromptHandler([&](const qw::Prompt& p) {
            m_prompts << p;
            return answers.isEmpty() ? int(QMessageBox::Ok) : answers.takeFirst();
        });
        form()->actDeleteItem->trigger();
        QCOMPARE(m_prompts.size(), 2);
        QVERIFY(!form()->Modified);
        QVERIFY(!form()->actSave->isEnabled());
        // the database lost the theme and what hangs on it, and nothing else changed
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before);
        // Every table may only have lost rows; nothing is added or changed.
        for (const QString& t : d.tableNames())
            QVERIFY2(d.table(t).added.isEmpty() && d.table(t).changed.isEmpty(), qPrintable(d.text()));
        // Exactly one theme row is removed, the deleted theme.
        QCOMPARE(d.table(QStringLiteral("KRV_THEMES")).removed.size(), 1);
        // the window shows the stored plan
        QStringList expectedFirst = storedFirst;
        expectedFirst.removeOne(QStringLiteral("Повторение изученного"));
        // Parallel 1 shows its stored themes less the deleted one, parallel 2 its stored themes,
        // and neither renamed theme nor the new one.
        QCOMPARE(childNames(vst(), vst()->rootNode(0)), expectedFirst);
        QCOMPARE(childNames(vst(), vst()->rootNode(1)), storedSecond);
        QVERIFY(vst()->isNodeExpanded(vst()->rootNode(0)));
        Q_UNUSED(victimId);
        // an edit made now is saved alone
        form()->leFIO->setText(QStringLiteral("После удаления"));
        // Taken after the delete, so the next save's diff holds only the teacher.
        const qw::test::DbSnapshot afterDelete = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        form()->actSave->trigger();
        const qw::test::DbDiff saved = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(afterDelete);
        QCOMPARE(saved.tableNames(), QStringList{QStringLiteral("KRV_THEMEPLANS")});
        // The save writes one plan row and nothing else.
        QCOMPARE(saved.table(QStringLiteral("KRV_THEMEPLANS")).changed.size(), 1);
    }

    // Sub-items of a unit: the name edited in its dialog is stored with the plan, a delete
    // asked and answered Yes removes the row at once; Отмена and Нет change nothing. A
    // sub-item beside the one acted on stays as it is.
    void subItems_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("accept");
        // One line per changed table as "table: +added -removed ~changed"; empty when nothing
        // changed.
        QTest::addColumn<QString>("changed");   // "table: +a -r ~c", or empty
        QTest::addColumn<QStringList>("beside"); // further sub-items of the same unit
        QTest::newRow("edit, saved") << "edit" << true << "KRV_THEMESUBITEMS: +0 -0 ~1" << QStringList{};
        QTest::newRow("edit, Отмена") << "edit" << false << "" << QStringList{};
        // A sub-item's delete is written at once, so its row disappears from the database without
        // a save.
        QTest::newRow("delete, Да") << "delete" << true << "KRV_THEMESUBITEMS: +0 -1 ~0" << QStringList{};
        QTest::newRow("delete, Нет") << "delete" << false << "" << QStringList{};
        // A second sub-item is added beside the first; it must survive the delete of the first.
        QTest::newRow("delete one of two, Да") << "delete" << true << "KRV_THEMESUBITEMS: +0 -1 ~0"
                                               << QStringList{QStringLiteral("Самостоятельная работа")};
    }

    void subItems()
    {
        QFETCH(QString, action);
        QFETCH(bool, accept);
        QFETCH(QString, changed);
        QFETCH(QStringList, beside);
        for (const QString& name : beside)
            krv3test::exec(QStringLiteral("insert into KRV_THEMESUBITEMS (ID, ITEMID, ITEMTYPE, NUM, NAME) "
                                          "select (select max(ID) + 1 from KRV_THEMESUBITEMS), s.ITEMID, s.ITEMTYPE, "
                                          "s.NUM + 1, '%1' from KRV_THEMESUBITEMS s "
                                          "join KRV_THEMEITEMS i on i.ITEMID = s.ITEMID join KRV_THEMES t on t.ID = i.THEMEID "
                                          "where t.THEMEPLANID = %2 and t.NAME = 'Добукварный период. Речь устная и письменная' "
                                          "and s.NAME = 'Упражнения по образцу'")
                               .arg(name).arg(russianPlanID()));
        open();
        TreeNode* first1 = theme(1, QStringLiteral("Добукварный период. Речь устная и письменная"));
        vst()->loadChildren(first1);
        TreeNode* unit = first1->child(0);
        vst()->expandNode(unit);
        QCOMPARE(childNames(vst(), unit), QStringList{QStringLiteral("Упражнения по образцу")} + beside);
        TreeNode* sub = unit->child(0);
        const int subId = rec(sub).ItemID;
        focus(sub);
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        if (action == QLatin1String("edit")) {
            bool shown = false;
            qw::test::answerWhenShown(frmThemeSubItem, [&] {
                QCOMPARE(frmThemeSubItem->leName->text(), QStringLiteral("Упражнения по образцу"));
                // The dialog's OK button reads "Изменить элемент" when it edits an existing
                // sub-item.
                QCOMPARE(frmThemeSubItem->btnOk->text(), QStringLiteral("Изменить элемент"));
                frmThemeSubItem->leName->setText(QStringLiteral("Упражнения по новому образцу"));
                (accept ? frmThemeSubItem->btnOk : frmThemeSubItem->btnCancel)->click();
            }, &shown);
            form()->actEditItem->trigger();
            QVERIFY(shown);
            // Only an accepted edit marks the plan modified, and only then is it saved.
            QCOMPARE(form()->Modified, accept);
            if (accept)
                form()->actSave->trigger();
        } else {
            m_answer = accept ? QMessageBox::Yes : QMessageBox::No;
            form()->actDeleteItem->trigger();
            QCOMPARE(m_prompts.size(), 1);
            QCOMPARE(m_prompts[0].text,
                     QStringLiteral("Вы действительно хотите удалить элемент плана и все связанные с ним данные?"));
            // With one beside, a Yes leaves 0 + 1 = 1 sub-item and a No leaves 2.
            QCOMPARE(unit->childCount(), (accept ? 0 : 1) + beside.size());
            // A delete writes at once, so it leaves nothing to save either way.
            QVERIFY(!form()->Modified);
        }
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before);
        QStringList got;
        for (const QString& t : d.tableNames())
            got << QStringLiteral("%1: +%2 -%3 ~%4").arg(t).arg(d.table(t).added.size()).arg(d.table(t).removed.size())
                       .arg(d.table(t).changed.size());
        QCOMPARE(got.join(QLatin1Char('\n')), changed);
        // opened again: what is stored
        open();
        first1 = theme(1, QStringLiteral("Добукварный период. Речь устная и письменная"));
        vst()->loadChildren(first1);
        const QString name = action == QLatin1String("edit") && accept ? QStringLiteral("Упражнения по новому образцу")
                                                                      : QStringLiteral("Упражнения по образцу");
        QCOMPARE(childNames(vst(), first1->child(0)),
                 (action == QLatin1String("delete") && accept ? QStringList{} : QStringList{name}) + beside);
        Q_UNUSED(subId);
    }

    // What a sub-item's edit and delete run, read back through the table the program reads
    // (also run as an ordinary user holding only the program's role).
    void subItemsStored()
    {
        // Opened from the theme-plans tree, as the user opens it: nothing read behind its back.
        TfrKrv3ThemePlans tree;
        focusRussianPlan(tree);
        int id = 0;
        bool opened = false;
        qw::test::whenModalShown<TfrmThemesPlan>(
            [&](TfrmThemesPlan* dlg) {
                const auto guard = qw::test::closeOnExit(dlg);
                TreeNode* first1 = theme(1, QStringLiteral("Добукварный период. Речь устная и письменная"));
                QVERIFY(first1);
                vst()->loadChildren(first1);
                TreeNode* unit = first1->child(0);
                vst()->expandNode(unit);
                // The unit holds exactly one sub-item in the demo plan.
                QCOMPARE(unit->childCount(), 1);
                id = rec(unit->child(0)).ItemID;
                focus(unit->child(0));
                bool shown = false;
                qw::test::answerWhenShown(frmThemeSubItem, [] {
                    frmThemeSubItem->leName->setText(QStringLiteral("Упражнения по новому образцу"));
                    frmThemeSubItem->btnOk->click();
                }, &shown);
                dlg->actEditItem->trigger();
                QVERIFY(shown);
                dlg->actSave->trigger();
                // Saving the edited name asks nothing and stores it on the sub-item's row.
                QCOMPARE(m_prompts.size(), 0);
                QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMESUBITEMS where id = %1 and "
                                               "name = 'Упражнения по новому образцу'").arg(id)),
                         1);
                focus(unit->child(0));
                // The delete is answered with the default Yes and removes the row at once.
                dlg->actDeleteItem->trigger();
                QCOMPARE(m_prompts.size(), 1);
                QCOMPARE(unit->childCount(), 0);
                // Closing needs no question, since nothing is left unsaved.
                dlg->btnClose->click();
            },
            &opened);
        tree.DoEditAction(0);
        QVERIFY(opened);
        QVERIFY(id > 0);
        // Checked after the editor has closed: the row is gone for good.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMESUBITEMS where id = %1").arg(id)), 0);
    }

    // Another workstation (A) changes a unit's sub-item while this window (B) has the plan
    // open. B's dialog opens on the wording as stored now, and B's save writes only what B
    // changed: a wording A stored while B's change waited stays unless B, asked with both,
    // replaces it. A sub-item A deleted is said once and is not written back.
    void subItemAtTwoWorkstations_data()
    {
        // The columns give A's change before and after B's dialog, what the dialog opens with and
        // what B types, B's answer, the parts of the one message expected, B's changes and what
        // the window shows afterwards.
        QTest::addColumn<QString>("before");      // A, before B opens the dialog (%1 the id)
        QTest::addColumn<QString>("opened");      // B's dialog opens with it; empty: not shown
        QTest::addColumn<QString>("typed");       // by B; empty: left alone
        QTest::addColumn<QString>("meanwhile");   // A, after B's dialog and before B's save
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("told");    // parts of B's one message; empty: none
        QTest::addColumn<QStringList>("changes"); // B's save, from the state A left
        QTest::addColumn<QString>("shown");       // the sub-item in the window after; empty: gone

        const QString aRenames = QStringLiteral("update KRV_THEMESUBITEMS set name = 'Упражнения (A)' where id = %1");
        const QString aDeletes = QStringLiteral("delete from KRV_THEMESUBITEMS where id = %1");
        // A renames first, so B's dialog opens on A's wording; B types nothing and nothing is
        // written.
        QTest::newRow("renamed before, left alone")
            << aRenames << "Упражнения (A)" << QString() << QString() << int(QMessageBox::Yes) << QStringList()
            << QStringList() << "Упражнения (A)";
        // Both changed the wording: the question names the item by B's wording, the field and both
        // values, and Yes writes B's.
        QTest::newRow("renamed while B's change waits, B replaces")
            << QString() << "Упражнения по образцу" << "Упражнения (B)" << aRenames << int(QMessageBox::Yes)
            << QStringList{"элемент дидактической единицы «Упражнения (B)»", "название", "«Упражнения (A)»",
                           "«Упражнения (B)»"}
            << QStringList{"KRV_THEMESUBITEMS %1 NAME: 'Упражнения (A)' => 'Упражнения (B)'"} << "Упражнения (B)";
        QTest::newRow("renamed while B's change waits, B declines")
            << QString() << "Упражнения по образцу" << "Упражнения (B)" << aRenames << int(QMessageBox::No)
            << QStringList{"«Упражнения (A)»", "«Упражнения (B)»"} << QStringList() << "Упражнения (A)";
        // Both stored the same wording: no question and no write.
        QTest::newRow("both type the same wording")
            << QString() << "Упражнения по образцу" << "Упражнения (A)" << aRenames << int(QMessageBox::Yes)
            << QStringList() << QStringList() << "Упражнения (A)";
        // A deletes first, so the dialog does not open and the deletion is told.
        QTest::newRow("deleted before")
            << aDeletes << QString() << QString() << QString() << int(QMessageBox::Yes)
            << QStringList{"удалено", "элемент дидактической единицы «Упражнения по образцу»"} << QStringList()
            << QString();
        // A deletes while B's change waits: the message names the item by B's wording, and nothing
        // is written.
        QTest::newRow("deleted while B's change waits")
            << QString() << "Упражнения по образцу" << "Упражнения (B)" << aDeletes << int(QMessageBox::Yes)
            << QStringList{"удалено", "элемент дидактической единицы «Упражнения (B)»"} << QStringList() << QString();
    }

    void subItemAtTwoWorkstations()
    {
        QFETCH(QString, before);
        QFETCH(QString, opened);
        QFETCH(QString, typed);
        QFETCH(QString, meanwhile);
        QFETCH(int, answer);
        QFETCH(QStringList, told);
        QFETCH(QStringList, changes);
        QFETCH(QString, shown);
        const QString themeName = QStringLiteral("Добукварный период. Речь устная и письменная");
        open();
        TreeNode* first1 = theme(1, themeName);
        QVERIFY(first1);
        vst()->loadChildren(first1);
        TreeNode* unit = first1->child(0);
        vst()->expandNode(unit);
        QCOMPARE(childNames(vst(), unit), QStringList{QStringLiteral("Упражнения по образцу")});
        const int id = rec(unit->child(0)).ItemID;
        // A's first change, if the row has one, runs before B opens the dialog.
        if (!before.isEmpty())
            qw::test::execAsOtherWorkstation(m_file->path(), before.arg(id));
        focus(unit->child(0));
        bool seen = false;
        QString openedWith;
        qw::test::whenModalShown<TfrmThemeSubItem>(
            [&](TfrmThemeSubItem* dlg) {
                const auto guard = qw::test::closeOnExit(dlg);
                openedWith = dlg->leName->text();
                if (!typed.isEmpty())
                    dlg->leName->setText(typed);
                dlg->btnOk->click();
            },
            &seen);
        m_prompts.clear();
        // Set before the trigger, since a deletion can be told while the edit action runs.
        m_answer = answer;
        form()->actEditItem->trigger();
        // The answer waiting for a dialog that did not show goes now, not in a later test.
        QCoreApplication::processEvents();
        // The dialog shows only in rows that name what it opens with.
        QCOMPARE(seen, !opened.isEmpty());
        QCOMPARE(openedWith, opened);
        if (!meanwhile.isEmpty())
            qw::test::execAsOtherWorkstation(m_file->path(), meanwhile.arg(id));
        const qw::test::DbSnapshot left = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        // The save runs only when the window has something to save; with the dialog not shown it
        // has not.
        if (form()->actSave->isEnabled())
            QVERIFY(form()->SavePlan());
        qw::test::verifyToldOnce(m_prompts, told);
        QStringList expected;
        for (const QString& c : changes)
            expected << c.arg(id);
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(left), expected);
        // Whatever happened, nothing is left to save afterwards.
        QVERIFY(!form()->actSave->isEnabled());
        // The window shows what is stored now.
        first1 = theme(1, themeName);
        QVERIFY(first1);
        vst()->loadChildren(first1);
        vst()->loadChildren(first1->child(0));
        QCOMPARE(childNames(vst(), first1->child(0)), shown.isEmpty() ? QStringList() : QStringList{shown});
    }

    // Looking at a plan and leaving writes nothing and asks nothing, whatever the way out;
    // a plan declined at the close question keeps the stored rows when opened again and
    // another change is saved.
    void lookingAndDecliningWriteNothing_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("escape");
        // Each row is one way out: closing or Escape, after only looking or after edits answered
        // Нет at the close question.
        QTest::newRow("look, close") << false << false;
        QTest::newRow("look, Escape") << false << true;
        QTest::newRow("edit, Нет") << true << false;
        QTest::newRow("edit, Escape, Нет") << true << true;
    }

    void lookingAndDecliningWriteNothing()
    {
        QFETCH(bool, edited);
        QFETCH(bool, escape);
        // Taken before the plan is opened, so any write made while opening would show in the diff
        // too.
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        open();
        QVERIFY(!form()->Modified);
        m_answer = QMessageBox::No;
        // The handler is queued before exec and runs once the dialog's event loop is running.
        QTimer::singleShot(0, form(), [&] {
            const auto guard = qw::test::closeOnExit(form());
            // Every parallel is expanded, so merely looking loads the whole tree.
            for (int i = 0; i < vst()->rootNodeCount(); ++i)
                vst()->expandNode(vst()->rootNode(i));
            if (edited) {
                form()->leThemePlanName->setText(QStringLiteral("Отклонено"));
                form()->leFIO->setText(QStringLiteral("Отклонено"));
                // The first theme of parallel 1 is renamed in its record and marked changed, as an
                // edit would.
                rec(vst()->rootNode(0)->child(0)).Name = QStringLiteral("Отклонено");
                rec(vst()->rootNode(0)->child(0)).Changed = true;
            }
            if (escape)
                QTest::keyClick(form(), Qt::Key_Escape);
            else
                form()->btnClose->click();
        });
        // Blocks until the handler closes the window.
        form()->exec();
        // Only edits lead to the close question; looking asks nothing.
        QCOMPARE(m_prompts.size(), edited ? 1 : 0);
        QVERIFY2(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before).isEmpty(),
                 qPrintable(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before).text()));
        // opened again: the stored plan; a year changed and saved is that change alone
        open();
        QCOMPARE(form()->leThemePlanName->text(), kRussian);
        QVERIFY(!childNames(vst(), vst()->rootNode(0)).contains(QStringLiteral("Отклонено")));
        // A year change, saved, must be the only difference from the original database.
        form()->seYear->setValue(2030);
        form()->actSave->trigger();
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before);
        QCOMPARE(d.tableNames(), QStringList{QStringLiteral("KRV_THEMEPLANS")});
        QCOMPARE(d.table(QStringLiteral("KRV_THEMEPLANS")).changed.size(), 1);
        // None of the declined edits appears in the saved row.
        QVERIFY(!d.table(QStringLiteral("KRV_THEMEPLANS")).changed[0].second.contains(QStringLiteral("Отклонено")));
    }

    // A save the database refuses before a delete shows its text and keeps the item.
    void deleteAfterFailedSave()
    {
        open();
        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        vst()->loadChildren(repeat);
        // The trigger refuses every update of KRV_THEMEPLANS.
        krv3test::exec(QStringLiteral("create exception T_REFUSED 'план не принимается'"));
        krv3test::exec(QStringLiteral("create trigger T_THEMEPLANS_REFUSE for KRV_THEMEPLANS before update "
                                      "as begin exception T_REFUSED; end"));
        // The teacher change makes a save necessary before the delete.
        form()->leFIO->setText(QStringLiteral("Не сохранится"));
        const int units = scalar(QStringLiteral("select count(*) from KRV_THEMEITEMS where themeid = %1").arg(rec(repeat).ID));
        focus(repeat->child(0));
        form()->actDeleteItem->trigger();
        // Three prompts: the delete question, the save question, both answered Yes, then the
        // database's error.
        QCOMPARE(m_prompts.size(), 3);
        QVERIFY(m_prompts[1].text.startsWith(QStringLiteral("Сохранить изменения?")));
        QVERIFY(m_prompts[2].text.contains(QStringLiteral("план не принимается")));
        // The refused save keeps the changes, and the unit is not deleted.
        QVERIFY(form()->Modified);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMEITEMS where themeid = %1").arg(rec(repeat).ID)),
                 units);
    }

    // A delete the database refuses shows its text; the siblings read again still show the item.
    void deleteRefusedKeepsTheItem()
    {
        // The trigger refuses every theme delete.
        krv3test::exec(QStringLiteral("create exception T_REFUSED 'тема не удаляется'"));
        krv3test::exec(QStringLiteral("create trigger T_THEMES_REFUSE for KRV_THEMES before delete "
                                      "as begin exception T_REFUSED; end"));
        open();
        TreeNode* first = vst()->rootNode(0);
        const QStringList themes = childNames(vst(), first);
        focus(theme(1, QStringLiteral("Повторение изученного")));
        form()->actDeleteItem->trigger();
        // The delete question and the database's error.
        QCOMPARE(m_prompts.size(), 2);
        QVERIFY(m_prompts[1].text.contains(QStringLiteral("тема не удаляется")));
        // The siblings are read again and still show every theme.
        QCOMPARE(childNames(vst(), first), themes);
    }

    void importThemes_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("saved, then read again") << false;
        QTest::newRow("save refused: nothing read again") << true;
    }
    // "Копировать из плана..." saves the plan and reads the parallel's themes again; when the
    // save fails the unsaved themes stay in the tree.
    void importThemes()
    {
        QFETCH(bool, refused);
        // With the insert refused, the new theme is the only thing the save writes; the unchanged
        // plan row is left alone.
        if (refused) {
            // The new theme is what the save writes: the unchanged plan is left as stored.
            krv3test::exec(QStringLiteral("create exception T_REFUSED 'тема не принимается'"));
            krv3test::exec(QStringLiteral("create trigger T_THEMES_REFUSE for KRV_THEMES before insert "
                                          "as begin exception T_REFUSED; end"));
        }
        open();
        TreeNode* second = vst()->rootNode(1);
        vst()->loadChildren(second);
        focus(second);
        qw::test::whenModalShown<TfrmThemeProp>([](TfrmThemeProp* dlg) {
            const auto guard = qw::test::closeOnExit(dlg);
            dlg->leName->setText(QStringLiteral("Тема до копирования"));
            dlg->btnOk->click();
        });
        form()->actNewTheme->trigger();
        // The names of parallel 2 with the new, unsaved theme among them.
        const QStringList themes = childNames(vst(), second);
        QVERIFY(themes.contains(QStringLiteral("Тема до копирования")));
        focus(second);
        QVERIFY(form()->actImportThemes->isEnabled());
        form()->actImportThemes->trigger();
        // The tree shows the same themes whether the save went through and they were read again,
        // or failed and the unsaved ones stayed.
        QCOMPARE(childNames(vst(), second), themes);
        // A refused save leaves the plan modified; a saved one does not.
        QCOMPARE(form()->Modified, refused);
        if (refused)
            qw::test::verifyOneError(m_prompts, QStringLiteral("тема не принимается"));
        else
            QCOMPARE(m_prompts.size(), 0);
        // Stored once after a good save, never after a refused one.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMES where name = 'Тема до копирования'")),
                 refused ? 0 : 1);
    }

    void printActions_data()
    {
        QTest::addColumn<QString>("action");
        // The focused node is the test-work group of the first theme in that parallel; 0 focuses
        // nothing.
        QTest::addColumn<int>("parallel");  // a theme's group of this parallel is focused; 0: nothing
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("progress");
        QTest::newRow("whole plan, nothing focused") << "actPrintAllThemePlan" << 0 << false << false << false;
        QTest::newRow("title page, nothing focused") << "actPrintTitle" << 0 << false << false << false;
        // With nothing focused the themes print stays enabled but shows no preview.
        QTest::newRow("themes, nothing focused: nothing") << "actPrintThemePlan" << 0 << true << false << false;
        QTest::newRow("whole plan") << "actPrintAllThemePlan" << 2 << true << true << true;
        QTest::newRow("title page") << "actPrintTitle" << 2 << true << true << true;
        QTest::newRow("themes") << "actPrintThemePlan" << 2 << true << true << false;
    }
    // The prints of the toolbar: enabled by the focused node, given the plan as the window
    // holds it (a teacher not saved yet) and the parallel of the focused node, with the
    // progress window for the title page and the whole plan.
    void printActions()
    {
        QFETCH(QString, action);
        QFETCH(int, parallel);
        QFETCH(bool, enabled);
        QFETCH(bool, preview);
        QFETCH(bool, progress);
        open();
        // An unsaved teacher, so a print that shows it proves the plan is printed as the window
        // holds it.
        form()->leFIO->setText(QStringLiteral("Петрова Анна Сергеевна"));
        TreeNode* focused = nullptr;
        if (parallel > 0) {
            TreeNode* first = vst()->rootNode(parallel - 1);
            vst()->loadChildren(first);
            focused = childOfKind(vst(), first->child(0), TfrmThemesPlan::kTestGroup);
        }
        focus(focused);
        auto* a = form()->findChild<QAction*>(action);
        QVERIFY(a);
        QCOMPARE(a->isEnabled(), enabled);
        // The filter counts show events of the progress window while the print runs.
        qw::test::ShowCounter shows;
        frmKrv3Progress->installEventFilter(&shows);
        const std::optional<qw::PreparedReport> r = previewOf(a);
        QCOMPARE(r.has_value(), preview);
        QCOMPARE(shows.shown > 0, progress);
        if (!r)
            return;
        const bool title = action != QLatin1String("actPrintThemePlan");
        const bool themes = action != QLatin1String("actPrintTitle");
        QCOMPARE(krv3test::findItem(*r, QStringLiteral("Петрова Анна Сергеевна")) != nullptr, title);
        if (title)
            QCOMPARE(krv3test::row(*r, QStringLiteral("Для")).value(1), QString::number(parallel));
        // The themes print holds a theme of the focused parallel 2 and never the parallel 1 theme
        // checked next.
        QCOMPARE(krv3test::findItem(*r, QStringLiteral("Наша речь. Текст")) != nullptr, themes);
        QVERIFY(!krv3test::findItem(*r, QStringLiteral("Добукварный период. Речь устная и письменная")));
    }

    // Closing with changes asks; Cancel keeps the window and the changes, No closes.
    void closeQuestion()
    {
        open();
        form()->leFIO->setText(QStringLiteral("Изменено"));
        bool closedWithCancel = true;
        // Runs inside exec: Cancel must leave the window visible, then No closes it.
        QTimer::singleShot(0, form(), [&] {
            m_answer = QMessageBox::Cancel;
            form()->btnClose->click();
            closedWithCancel = !form()->isVisible();
            m_answer = QMessageBox::No;
            form()->btnClose->click();
        });
        form()->exec();
        QVERIFY(!closedWithCancel);
        // Two close questions, one per click.
        QCOMPARE(m_prompts.size(), 2);
        QCOMPARE(m_prompts[0].text, QStringLiteral("Сохранить изменения?"));
        // The typed teacher stays in Plan but is never stored.
        QCOMPARE(form()->Plan.TeacherName, QStringLiteral("Изменено"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS where teachername = 'Изменено'")), 0);
    }

    // A new plan from the tree (code 19): Modified from the start, saved on closing with a
    // theme added to it.
    void newPlanFromThePlansTree()
    {
        TfrKrv3ThemePlans tree;
        tree.SetEduStageID(1);
        tree.SetMetaprogramID(2);
        tree.Initialize();
        // The first band is focused; code 19 creates a new plan under it.
        tree.vst->setFocusedNode(tree.vst->rootNode(0));
        const int bandId = tree.vst->rootNode(0)->record<TPlanSubjectItem>().ID;
        const int before = scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS where planbandid = %1").arg(bandId));
        bool shown = false;
        qw::test::whenModalShown<TfrmThemesPlan>(
            [&](TfrmThemesPlan* dlg) {
                const auto guard = qw::test::closeOnExit(dlg);
                QVERIFY(dlg->actSave->isEnabled());
                // A new plan is modified from the start and its parallels are empty.
                QVERIFY(!vst()->rootNode(0)->hasChildren());
                // Root index 2 is parallel 3, so the new theme is stored with PARALLELNUM 3 and
                // number 1.
                focus(vst()->rootNode(2));
                qw::test::answerWhenShown(
                    frmThemeProp,
                    [] {
                        QCOMPARE(frmThemeProp->seNum->value(), 1);
                        frmThemeProp->leName->setText(QStringLiteral("Первая тема"));
                        frmThemeProp->btnOk->click();
                    },
                    &shown);
                dlg->actNewTheme->trigger();
                // Yes to the close question saves the new plan and its theme.
                m_answer = QMessageBox::Yes;
                dlg->btnClose->click();
            },
            nullptr);
        tree.DoEditAction(19);
        QVERIFY(shown);
        // Only the close question was asked.
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS where planbandid = %1").arg(bandId)),
                 before + 1);
        QCOMPARE(scalar(QStringLiteral("select parallelnum from KRV_THEMES where name = 'Первая тема'")), 3);
    }

    // The theme-plans tree opens a plan in this editor (code 0).
    void openedFromThePlansTree_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shown");
        // Yes saves the new name, which the plan node then shows; No discards it, and the stored
        // name stays.
        QTest::newRow("rename saved") << int(QMessageBox::Yes) << "Переименован";
        QTest::newRow("rename discarded") << int(QMessageBox::No) << kRussian;
    }
    // The plan's node shows the name as stored once the editor is closed.
    void openedFromThePlansTree()
    {
        QFETCH(int, answer);
        QFETCH(QString, shown);
        TfrKrv3ThemePlans tree;
        focusRussianPlan(tree);
        bool opened = false;
        qw::test::whenModalShown<TfrmThemesPlan>(
            [&](TfrmThemesPlan* dlg) {
                const auto guard = qw::test::closeOnExit(dlg);
                QCOMPARE(dlg->windowTitle(), kRussian);
                dlg->leThemePlanName->setText(QStringLiteral("Переименован"));
                // Set inside the handler, right before the close question it answers.
                m_answer = answer;
                dlg->btnClose->click();
            },
            &opened);
        tree.DoEditAction(0);
        QVERIFY(opened);
        // The focused plan node shows the name as stored once the editor has closed.
        QCOMPARE(tree.vst->text(tree.vst->focusedNode(), 0), shown);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS where name = '%1'").arg(shown)), 1);
    }
};

// Creates the application and runs each private slot as a test; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestThemesPlan)
#include "tst_themesplan.moc"
