// The programme for forming universal learning actions against the demo model: its levels
// (types, actions, linked targets, subjects, thematic plans) with their numbers and the
// marks per parallel, the counts behind the marks, and the main window's action that shows
// it in a browse window.
#include "model/Krv3Planning.h"
#include "planning/Krv3PlanningInstall.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "planning/TfrKrv3VeaProgram.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "model/TfrmKrv3Main.h"
#include "platform/ui/DesignScale.h"
#include "tests/model/Krv3FrameFixture.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/model/Krv3TreeWalk.h"
#include "tests/support/AnswerDialog.h"

#include <QHeaderView>
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QtTest>

using krv3test::exec;

namespace {

// Returns the node's record as a T3VeaItem, which the tests read for the node's kind, ID, name and
// parallel counts.
const T3VeaItem& rec(qw::TreeNode* n) { return n->record<T3VeaItem>(); }

// The parallel columns I to IV as one string: "x" where the mark is drawn, "." elsewhere.
QString marks(TfrKrv3VeaProgram* f, qw::TreeNode* n)
{
    QString out;
    for (int c = 2; c < f->vst->columnCount(); ++c)
        out += f->HasParallelMark(n, c) ? QLatin1Char('x') : QLatin1Char('.');
    return out;
}

// "kind|text|№|image|marks" of each node of a level (the top when steps are empty).
QStringList describeLevel(TfrKrv3VeaProgram* f, const QList<int>& steps)
{
    // Collects the nodes to describe: the root nodes when no steps are given, otherwise the
    // children of the node that the steps reach.
    QList<qw::TreeNode*> level;
    if (steps.isEmpty()) {
        for (int i = 0; i < f->vst->rootNodeCount(); ++i)
            level << f->vst->rootNode(i);
    } else {
        qw::TreeNode* n = krv3test::walk<T3VeaItem>(f, steps, true);
        // A failed walk gives a one-line list, so the QCOMPARE in levels() fails and shows this
        // text rather than an empty level.
        if (!n)
            return {QStringLiteral("no node")};
        for (int i = 0; i < n->childCount(); ++i)
            level << n->child(i);
    }
    QStringList out;
    // Each QString::arg fills the lowest remaining placeholder. The int kind fills %1, the two
    // column texts fill %2 and %3 together, then the image index fills %4 and the marks fill %5.
    for (qw::TreeNode* c : level)
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(rec(c).Kind)
                   .arg(f->vst->text(c, 0), f->vst->text(c, 1))
                   .arg(f->vst->treeModel()->imageIndex(c, 0))
                   .arg(marks(f, c));
    // Rows keep the tree's order, so the expected lists in levels_data also test the order of the
    // nodes.
    return out;
}

// The subject rows of the primary stage, the same in both demo systems.
QStringList subjectRows()
{
    // The order of these names is the order the subject rows must appear under an action, because
    // the lists are compared whole.
    const QStringList names{"Русский язык", "Литературное чтение", "Иностранный язык (английский)", "Математика",
                            "Окружающий мир", "Основы религиозных культур и светской этики", "Музыка",
                            "Изобразительное искусство", "Технология", "Физическая культура", "Родной язык",
                            "Литературное чтение на родном языке"};
    QStringList rows;
    for (const QString& name : names)
        rows << QStringLiteral("1|%1||5|....").arg(name);
    return rows;
}

// The kind of a thematic-plan node, the leading 26 of the plan rows in levels_data.
constexpr int Plan = 26;
constexpr int Sbj = NodeKind::Subject;

} // namespace

// The fixture opens and closes the frame and supplies tree(), the TfrKrv3VeaProgram under test.
// Its rows are T3VeaItem records.
class TestKrv3VeaProgram : public QObject, private Krv3FrameFixture<TfrKrv3VeaProgram, T3VeaItem> {
    Q_OBJECT

private slots:
    // The planning forms and commands come through the hooks korvel3 installs.
    void initTestCase() { InstallKrv3Planning(); }
    // Undoes InstallKrv3Planning so no planning hooks stay installed after this test case.
    void cleanupTestCase() { Krv3Planning::Reset(); }

    void init()
    {
        // Every test starts with a freshly opened frame on system 2 and education stage 1. A test
        // that changes the system, such as levels() or subjectsWithoutPlansDoNotOpen(), affects
        // only itself.
        QVERIFY(openFixture());
        // The school's system has the thematic plans.
        tree()->SetMetaprogramID(2);
        tree()->SetEduStageID(1);
    }

    void cleanup() { closeFixture(); }

    void columns()
    {
        qw::VirtualTree* vst = tree()->vst;
        // Two text columns and four parallel columns.
        QCOMPARE(vst->columnCount(), 6);
        const QStringList captions{"Название/Элемент", "№", "I", "II", "III", "IV"};
        for (int c = 0; c < captions.size(); ++c) {
            QCOMPARE(vst->treeModel()->headerData(c, Qt::Horizontal).toString(), captions[c]);
            // The tag is 0 for the name and № columns and 1 to 4 for the parallels. For example,
            // column 2 ("I") has tag 1 and column 5 ("IV") has tag 4.
            QCOMPARE(vst->columnTag(c), c < 2 ? 0 : c - 1);
        }
        // The name column narrows below its own width, down to its least, so that the
        // marks of every parallel stay in view in the dock.
        QVERIFY(vst->columnWidth(0) <= qw::scaled(300));
        QVERIFY(vst->columnWidth(0) >= qw::scaled(160));
        // Each other column is at least as wide as its header's size hint, so no caption is cut.
        for (int c = 1; c < captions.size(); ++c)
            QVERIFY(vst->columnWidth(c) >= vst->header()->sectionSizeHint(c));
        QVERIFY(vst->treeModel()->column(1).alignment & Qt::AlignRight);
        QVERIFY(vst->treeModel()->column(3).alignment & Qt::AlignHCenter);
        // The programme is only browsed, so the frame offers no edit actions.
        QVERIFY(tree()->editActions().empty());
    }

    void levels_data()
    {
        QTest::addColumn<int>("system");
        // An SQL statement run on the demo database before the system is set and the level is
        // read, so the read sees the changed rows.
        QTest::addColumn<QString>("prepare");  // run behind the tree's back before the level is read
        // The steps passed to krv3test::walk to reach the node whose children are listed; an empty
        // list means the root level.
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("types: name alone, number in column №")
            << 2 << QString() << QList<int>{}
            << QStringList{"5|Личностные универсальные учебные действия|1|1|....",
                           "5|Регулятивные универсальные учебные действия|2|1|....",
                           "5|Познавательные универсальные учебные действия|3|1|....",
                           "5|Коммуникативные универсальные учебные действия|4|1|...."};
        QTest::newRow("action: its target folder, then the stage's subjects")
            << 2 << QString() << QList<int>{3, 4008}
            << (QStringList{"21|Выпускник научится|1|3|...."} + subjectRows());
        QTest::newRow("linked target: full number, full stop, blank, name")
            << 2 << QString() << QList<int>{3, 4008, -NodeKind::VtgLinkFolder}
            << QStringList{"13|1.3.2. использовать знаково-символические средства, в том числе модели и схемы|2|4|...."};
        QTest::newRow("plans of a subject: marks where its units lead to the action")
            << 2 << QString() << QList<int>{3, 4008, 10007}
            << QStringList{"26|Математика, 1-2 классы||6|xx..", "26|Математика, 2-3 классы (задачи)||6|....",
                           "26|Математика: тематическое планирование, 1-4 классы||6|x.xx"};
        QTest::newRow("same subject under another action: other marks")
            << 2 << QString() << QList<int>{3, 4010, 10007}
            << QStringList{"26|Математика, 1-2 классы||6|....", "26|Математика, 2-3 классы (задачи)||6|.x..",
                           "26|Математика: тематическое планирование, 1-4 классы||6|x.xx"};
        QTest::newRow("regulative action: the grade-3 theme")
            << 2 << QString() << QList<int>{2, 4005, 10007}
            << QStringList{"26|Математика, 1-2 классы||6|....", "26|Математика, 2-3 классы (задачи)||6|..x.",
                           "26|Математика: тематическое планирование, 1-4 классы||6|x.xx"};
        QTest::newRow("first and last parallel") << 2 << QString() << QList<int>{4, 4012, 10003}
                                                 << QStringList{"26|Литературное чтение, 1-4 классы||6|x..x",
                                                               "26|Литературное чтение: тематическое планирование, 1-4 классы||6|xxxx"};
        QTest::newRow("a unit newly linked to the action marks its theme's parallel")
            << 2 << "insert into KRV3_VEA_VTGLINKS (VEAID, VTGIDLINK) values (4012, 4523)"
            << QList<int>{4, 4012, 10007}
            << QStringList{"26|Математика, 1-2 классы||6|....", "26|Математика, 2-3 классы (задачи)||6|.x..",
                           "26|Математика: тематическое планирование, 1-4 классы||6|x.xx"};
        QTest::newRow("plans in band order, then by name")
            << 2 << "update KRV3_TPBANDS set NUM = 9 where ID = 10215"
            << QList<int>{3, 4008, 10007}
            << QStringList{"26|Математика, 1-2 классы||6|xx..", "26|Математика, 2-3 классы (задачи)||6|....",
                           "26|Математика: тематическое планирование, 1-4 классы||6|x.xx"};
        QTest::newRow("subjects of the system set, none with plans")
            << 1 << QString() << QList<int>{3, 4008}
            << (QStringList{"21|Выпускник научится|1|3|...."} + subjectRows());
    }

    void levels()
    {
        QFETCH(int, system);
        QFETCH(QString, prepare);
        QFETCH(QList<int>, steps);
        QFETCH(QStringList, expected);
        // An empty prepare means the demo data is read as it stands.
        if (!prepare.isEmpty())
            exec(prepare);
        // Sets the system after the SQL has run, then reads the level.
        tree()->SetMetaprogramID(system);
        QCOMPARE(describeLevel(tree(), steps), expected);
    }

    void subjectsWithoutPlansDoNotOpen()
    {
        qw::TreeNode* action = krv3test::walk<T3VeaItem>(tree(), {3, 4008}, true);
        QVERIFY(action);
        // Collects the child IDs of the action, so the check below can confirm that the subject
        // with ID 10007 is listed at all.
        const QList<int> ids = krv3test::childIds<T3VeaItem>(tree(), action);
        for (int i = 0; i < action->childCount(); ++i) {
            qw::TreeNode* c = action->child(i);
            // Skips the target folder and anything else that is not a subject.
            if (rec(c).Kind != Sbj)
                continue;
            QCOMPARE(rec(c).EduStageID, 1);
            QCOMPARE(rec(c).EduLevelName, QStringLiteral("Федеральный"));
            // Only subjects 10001, 10003, 10007 and 10009 have thematic plans under this action.
            // Every other subject row must have no children.
            QCOMPARE(c->hasChildren(), QList<int>({10001, 10003, 10007, 10009}).contains(rec(c).ID));
        }
        QVERIFY(ids.contains(10007));

        // Another action opened after the system changed lists that system's subjects.
        tree()->SetMetaprogramID(1);
        qw::TreeNode* other = krv3test::walk<T3VeaItem>(tree(), {3, 4010}, true);
        QVERIFY(other);
        // Child 0 is the target folder, so child 1 is the first subject, and its ID shows which
        // system's subjects are listed.
        QCOMPARE(rec(other->child(1)).ID, 1001);
        QVERIFY(!other->child(4)->hasChildren());
    }

    void parallelCounts_data()
    {
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QList<int>>("steps");  // to the plan
        QTest::addColumn<QList<int>>("counts");  // parallels 1 to 11
        QTest::addColumn<QString>("marks");
        // The path from the root to the plan at index 2 of subject 10007 under action 4010.
        const QList<int> toPlan{3, 4010, 10007, 2};
        QTest::newRow("one unit in two themes of grade 2 counts twice")
            << QString() << toPlan << QList<int>{0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0} << ".x..";
        QTest::newRow("grade 5 is read but has no column")
            << "update KRV_THEMES set PARALLELNUM = 5 where THEMEPLANID = 2 and NUM = 2" << toPlan
            << QList<int>{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0} << ".x..";
        QTest::newRow("a unit linked through two results still counts once")
            << "insert into KRV3_DE_VPTGLINKS (DEID, VPTGID) select 10088, VPTGID from KRV3_DE_VPTGLINKS "
               "where DEID = 10087"
            << QList<int>{3, 4008, 10007, 2} << QList<int>{0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0} << ".x..";
        QTest::newRow("works and sub-items are not units")
            << "update KRV_THEMEITEMS set LEVELTYPE = 4 where DEID = 10088" << toPlan
            << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << "....";
    }

    void parallelCounts()
    {
        QFETCH(QString, prepare);
        QFETCH(QList<int>, steps);
        QFETCH(QList<int>, counts);
        QFETCH(QString, marks);
        if (!prepare.isEmpty())
            exec(prepare);
        // Walks to the plan node itself, not to a level, which is why the last step is a child
        // index.
        qw::TreeNode* plan = krv3test::walk<T3VeaItem>(tree(), steps, false);
        QVERIFY(plan);
        QCOMPARE(rec(plan).Kind, Plan);
        // Copies ParallelCounts into a QList so QCOMPARE can compare it with the expected row and
        // print both on a mismatch.
        QList<int> got(rec(plan).ParallelCounts.begin(), rec(plan).ParallelCounts.end());
        QCOMPARE(got, counts);
        // The :: prefix calls the file's marks() helper, because the local QString fetched above
        // also has that name.
        QCOMPARE(::marks(tree(), plan), marks);
        // Plan nodes are leaves, and their hint in column 3 is the plan's name.
        QVERIFY(!plan->hasChildren());
        QCOMPARE(tree()->vstGetHint(plan, 3), rec(plan).Name);
    }

    void picture()
    {
        TfrKrv3VeaProgram* f = tree();
        // Sets a fixed size and shows the frame so the saved image has a known layout.
        f->resize(760, 520);
        f->show();
        for (const QList<int>& steps : {QList<int>{3, 4008, 10007}, QList<int>{3, 4008, -NodeKind::VtgLinkFolder}}) {
            qw::TreeNode* n = krv3test::walk<T3VeaItem>(f, steps, false);
            QVERIFY(n);
            // Expands every ancestor of each target node up to the root, so the subject's plans
            // and the linked target are both visible in the image.
            for (qw::TreeNode* p = n; p; p = p->parent())
                f->vst->expandNode(p);
        }
        // The test fails if the image cannot be written.
        QVERIFY(f->grab().save(QStringLiteral("/tmp/krv3_veaprogram.png")));
    }

    void mainWindowAction()
    {
        QVERIFY(frmKrv3Main);
        // Recomputes which actions are enabled from the current connection. The same call is made
        // again after disconnecting, further down.
        frmKrv3Main->ActionList1Update();
        QVERIFY(frmKrv3Main->actVeaProgram->isEnabled());
        bool seen = false;
        // The callback runs while the browse container is shown modally, and `seen` records that
        // it ran.
        qw::test::whenModalShown<TfrmKrv3BrowseContainer>(
            [](TfrmKrv3BrowseContainer* d) {
                // Each failing QCOMPARE returns from the lambda early, so the guard closes the
                // dialog on every exit path. Without it, the trigger call below would block.
                const auto guard = qw::test::closeOnExit(d);
                QCOMPARE(d->windowTitle(), QStringLiteral("Формирование УУД"));
                auto* frame = qobject_cast<TfrKrv3VeaProgram*>(d->Frame);
                QVERIFY(frame);
                QCOMPARE(frame->parentWidget(), d->pnl);
                QCOMPARE(frame->caption(), QStringLiteral("Формирование УУД"));
                // The frame takes the system from the main window and the default education stage,
                // not the stage set in init().
                QCOMPARE(frame->metaprogramID(), frmKrv3Main->metaprogramID());
                QCOMPARE(frame->eduStageID(), TfrmKrv3Main::DefaultEduStage);
                // Four root nodes, one per type of learning action as listed in levels_data.
                QCOMPARE(frame->vst->rootNodeCount(), 4);
                QCOMPARE(frame->vst->columnCount(), 6);
                d->btnCancel->click();
            },
            &seen);
        frmKrv3Main->actVeaProgram->trigger();
        QVERIFY(seen);
        // The container is gone from the main window once Cancel has closed it.
        QVERIFY(frmKrv3Main->findChildren<TfrmKrv3BrowseContainer*>().isEmpty());

        // Without a connection the action is off.
        dmKrv3->IBDatabase1.disconnect();
        frmKrv3Main->ActionList1Update();
        QVERIFY(!frmKrv3Main->actVeaProgram->isEnabled());
    }
};

int main(int argc, char** argv)
{
    // A QApplication, not a core application, because the test shows widgets.
    QApplication app(argc, argv);
    TestKrv3VeaProgram test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_krv3_veaprogram.moc"
