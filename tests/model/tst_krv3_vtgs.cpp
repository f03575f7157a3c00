// The targets tree against the demo model: its levels and what they show, the education
// stage and the educational system it follows, picking targets, creating, editing and
// deleting targets and links, linking learning actions, writes the database refuses, and
// the docked window of the second view with its editing window.
#include "model/Krv3Frames.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3VEACoreTree.h"
#include "model/TfrKrv3VEATargets.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "model/TfrmKrv3EditorContainer.h"
#include "model/TfrmKrv3Main.h"
#include "model/TfrmKrv3VTGProperties.h"
#include "platform/ui/Messages.h"
#include "tests/model/Krv3FrameFixture.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/model/Krv3TreeWalk.h"
#include "tests/model/Krv3VeaTreeFixture.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>

#include <memory>

using krv3test::exec;
using krv3test::scalar;

namespace {

// Where a target stands in the database: "type/group/stage/tag" (group -1 for none).
QString placeOf(int id)
{
    // Each of the four columns is read with its own query and the values are joined in order. A
    // target created straight under type 2 at stage 1 with tag 2 reads "2/-1/1/2", because
    // coalesce turns its empty parent into -1.
    QStringList parts;
    for (const char* column : {"vtgtypeid", "coalesce(parentid, -1)", "edustageid", "reqtag"})
        parts << QString::number(scalar(QStringLiteral("select %1 from KRV3_VTG where id = %2")
                                            .arg(QLatin1String(column))
                                            .arg(id)));
    return parts.join(QLatin1Char('/'));
}

// Paths through the demo targets: type 1, group 4501, target 4506 with its link to 4521
// (type 2) and the action 4002 linked to it; target 4513 with the planned result 5206 of
// the mathematics set 5004.
const QList<int> kTarget{1, 4501, 4506};
// A negated node kind is the step into a target's link folder in these paths. So this path goes
// from target 4506 through its folder of linked targets down to 4521.
const QList<int> kLinkedTarget{1, 4501, 4506, -NodeKind::VtgLinkFolder, 4521};
const QList<int> kLinkedAction{1, 4501, 4506, -NodeKind::VeaLinkFolder, 4002};
const QList<int> kSet{1, 4503, 4513, 5004};
const QList<int> kLinkedResult{1, 4503, 4513, 5004, 5206};

// Takes the path by value and appends one step, so a shared constant stays as it is. For example,
// kTarget + -NodeKind::VtgLinkFolder yields {1, 4501, 4506, -VtgLinkFolder} and leaves kTarget at
// three steps.
QList<int> operator+(QList<int> steps, int step)
{
    steps << step;
    return steps;
}

} // namespace

// Runs every test against the targets frame with T3VEATargetItem records. tree(), rec(), path(),
// focus(), childIds() and m_prompts all come from the fixture base, which each test opens fresh in
// init.
class TestKrv3Vtgs : public QObject, private Krv3VeaTreeFixture<TfrKrv3VEATargets, T3VEATargetItem> {
    Q_OBJECT

private slots:
    void init()
    {
        // Every test needs the fixture open, so a failure here stops the test before the stage and
        // system are set.
        QVERIFY(openFixture());
        // The stage is set before MetaprogramID. MetaprogramID is a plain field that is only read
        // when targets are opened, so the tests also assign it directly.
        m_frame->SetEduStageID(1);
        m_frame->MetaprogramID = 1;
    }

    void cleanup() { closeFixture(); }

    // ---- loading and display ----------------------------------------------------------------

    void typesAtAStage()
    {
        TfrKrv3VEATargets* f = tree();
        // The tree shows three columns: the name and text, the number, and the level. The numbers
        // test reads the number and level through columns 1 and 2.
        QCOMPARE(f->vst->columnCount(), 3);
        QCOMPARE(f->vst->treeModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Название/Формулировка"));
        QCOMPARE(f->vst->rootNodeCount(), 2);
        qw::TreeNode* first = f->vst->rootNode(0);
        QCOMPARE(f->vst->text(first, 0), QStringLiteral("У выпускника будут сформированы"));
        QCOMPARE(f->vst->text(f->vst->rootNode(1), 0), QStringLiteral("Выпускник получит возможность для формирования"));
        QCOMPARE(rec(first).Kind, NodeKind::VtgType);
        QCOMPARE(rec(f->vst->rootNode(1)).ReqTag, std::uint8_t(2));
        QCOMPARE(f->vst->treeModel()->imageIndex(first, 0), 1);
        QVERIFY(first->hasChildren());
        QCOMPARE(first->checkType(), qw::CheckType::None);

        // Nothing of the demo model is at the second stage: the types stay, with nothing in them.
        f->SetEduStageID(2);
        QCOMPARE(f->eduStageID(), 2);
        QCOMPARE(f->vst->rootNodeCount(), 2);
        QVERIFY(!f->vst->rootNode(0)->hasChildren());
        QVERIFY(!f->vst->rootNode(1)->hasChildren());
        // The group 4518 and its targets 4520 and 4521 are moved to stage 2 behind the tree's
        // back. SetEduStageID is then called again so the tree reads them; only the second type
        // gets the group.
        exec(QStringLiteral("update KRV3_VTG set EDUSTAGEID = 2 where ID in (4518, 4520, 4521)"));
        f->SetEduStageID(2);
        QCOMPARE(childIds(f, f->vst->rootNode(1)), QList<int>{4518});
        QCOMPARE(childIds(f, f->vst->rootNode(1)->child(0)), (QList<int>{4520, 4521}));
    }

    void levels_data()
    {
        // These statements run straight on the database. Refresh in levels then rereads the tree
        // before the path is walked, so the tree shows the changed rows.
        QTest::addColumn<QStringList>("prepare");  // run behind the tree's back before the level is read
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("type: its groups")
            << QStringList() << QList<int>{1}
            << QStringList{"12|Личностные универсальные учебные действия|1",
                           "12|Регулятивные универсальные учебные действия|1",
                           "12|Познавательные универсальные учебные действия|1",
                           "12|Коммуникативные универсальные учебные действия|1"};
        // With group 4502 moved to stage 2, only three of the four groups of type 1 are left at
        // stage 1.
        QTest::newRow("groups of another stage are left out")
            << QStringList{"update KRV3_VTG set EDUSTAGEID = 2 where ID = 4502"} << QList<int>{1}
            << QStringList{"12|Личностные|1", "12|Познавательные|1", "12|Коммуникативные|1"};
        // Giving 4505 the number 9 moves it from the front to the end. Targets under a group are
        // therefore listed by NUM and not by id.
        QTest::newRow("group: its targets by number")
            << QStringList{"update KRV3_VTG set NUM = 9 where ID = 4505"} << QList<int>{1, 4501}
            << QStringList{"13|широкая мотивационная основа|2", "13|ориентация на понимание причин|2",
                           "13|основы экологической культуры|2", "13|внутренняя позиция школьника|2"};
        // A target's children come in three parts: the set of the system's subject, then the
        // programme's set, then the actions folder. setsOfTheSystem checks the same order by ids.
        QTest::newRow("target: the sets of the system's subjects, then the programmes', then the actions")
            << QStringList() << QList<int>{1, 4501, 4508}
            << QStringList{"19|Окружающий мир|3", "19|Программа формирования экологической культуры|3", "20|УУД|5"};
        QTest::newRow("target: its links to other targets by requirement group")
            << QStringList() << kTarget
            << QStringList{"21|Выпускник получит возможность научиться|7", "20|УУД|5"};
        // Target 4521 lists 4506 under its links folder. So a row in KRV3_VTG_VTGLINKS is read
        // from both of its ends.
        QTest::newRow("a link between targets shows from its other end too")
            << QStringList() << QList<int>{2, 4518, 4521} << QStringList{"21|Выпускник научится|7", "20|УУД|5"};
        // Removing the target's only action link leaves the actions folder out completely, rather
        // than showing it empty.
        QTest::newRow("target without linked actions has no actions folder")
            << QStringList{"delete from KRV3_VEA_VTGLINKS where VTGIDLINK = 4513"} << QList<int>{1, 4503, 4513}
            << QStringList{"19|Математика|3"};
        // Linking 5225 and moving 5206 to level 3 gives two results under the set. The row shows
        // that results are ordered by level first and by tree position after that.
        QTest::newRow("set: the planned results linked to the target, by level and in tree order")
            << QStringList{"insert into KRV3_VPTG_VTGLINKS (VPTGID, VTGID) values (5225, 4513)",
                           "update KRV3_VPTG set EDULEVELID = 3 where ID = 5206"}
            << kSet
            << QStringList{"16|2.1.4.1. переводить старинные меры|8", "16|2.3.1. решать арифметическим способом|9"};
        QTest::newRow("planned result of the first level") << QStringList() << kSet
                                                           << QStringList{"16|2.3.1. решать арифметическим способом|4"};
        QTest::newRow("linked targets with their full numbers")
            << QStringList() << kTarget + -NodeKind::VtgLinkFolder
            << QStringList{"13|2.1.2. устойчивой учебно-познавательной мотивации|2"};
        // Adding a link from 4507 to 4506 must not add 4507 to this folder. The folder lists only
        // linked targets from the group it stands for.
        QTest::newRow("linked targets of the folder's group only")
            << QStringList{"insert into KRV3_VTG_VTGLINKS (VTGID, VTGIDLINK) values (4507, 4506)"}
            << kTarget + -NodeKind::VtgLinkFolder << QStringList{"13|1.1.3. ориентация на понимание|2"};
        // The two extra actions are inserted in reverse order, but they must come out in the order
        // of the actions tree. So 4001 comes before the existing 4002, and 4013 comes last.
        QTest::newRow("linked actions with their full numbers, in the actions tree's order")
            << QStringList{"insert into KRV3_VEA_VTGLINKS (VEAID, VTGIDLINK) values (4013, 4506)",
                           "insert into KRV3_VEA_VTGLINKS (VEAID, VTGIDLINK) values (4001, 4506)"}
            << kTarget + -NodeKind::VeaLinkFolder
            << QStringList{"6|1.1. Самоопределение|6", "6|1.2. Смыслообразование|6", "6|4.3. Учёт позиции собеседника|6"};
    }

    void levels()
    {
        QFETCH(QStringList, prepare);
        QFETCH(QList<int>, steps);
        QFETCH(QStringList, expected);
        // The prepare statements run before Refresh, so the tree rereads everything and cannot
        // keep old children from an earlier read.
        for (const QString& sql : prepare)
            exec(sql);
        tree()->Refresh();
        // path returns null when a step is not found. QVERIFY then ends the row before
        // describeChildren would get a null node.
        qw::TreeNode* n = path(tree(), steps);
        QVERIFY(n);
        QCOMPARE(describeChildren(tree(), n, expected), expected);
    }

    void nothingBelowLinkedItems_data()
    {
        QTest::addColumn<QList<int>>("steps");
        QTest::newRow("linked planned result") << kLinkedResult;
        QTest::newRow("linked target") << kLinkedTarget;
        QTest::newRow("linked action") << kLinkedAction;
    }

    void nothingBelowLinkedItems()
    {
        QFETCH(QList<int>, steps);
        qw::TreeNode* n = path(tree(), steps);
        QVERIFY(n);
        // The node is checked twice: first for no child indicator, then after an explicit expand,
        // which must still load nothing. A linked item could otherwise look like a leaf but still
        // fill in when opened.
        QVERIFY(!n->hasChildren());
        tree()->vst->expandNode(n);
        QCOMPARE(n->childCount(), 0);
    }

    void setsOfTheSystem_data()
    {
        QTest::addColumn<int>("system");
        QTest::addColumn<QString>("subjectSet");  // the set of the system's subject
        // Each row gives either a fixed set id or a query that finds the set of the same subject
        // in system 2.
        QTest::newRow("first system") << 1 << "5005";
        QTest::newRow("the school's copy") << 2
                                           << "select s.id from KRV3_VPTGSETS s join KRV3_EDUTREE t on t.id = s.subjectid "
                                              "where t.metaprogramid = 2 and t.name = 'Окружающий мир'";
    }

    void setsOfTheSystem()
    {
        QFETCH(int, system);
        QFETCH(QString, subjectSet);
        // A value that starts with "select" is run as a query. Any other value is read as a
        // number; a result of 0 or less fails the next check.
        const int set = subjectSet.startsWith(QLatin1String("select")) ? scalar(subjectSet) : subjectSet.toInt();
        QVERIFY(set > 0);
        // Set directly and without a reload: it counts as targets are opened.
        tree()->MetaprogramID = system;
        qw::TreeNode* target = path(tree(), {1, 4501, 4508});
        // childIds reports the actions folder as 0. The expected list is therefore the subject
        // set, the programme set 5013, then the folder.
        QCOMPARE(childIds(tree(), target), (QList<int>{set, 5013, 0}));
        // The set's planned results are the system's own copies.
        const QList<int> results = childIds(tree(), target->child(0));
        QCOMPARE(results.size(), 1);
        // The single planned result under the set has to carry that set's id in KRV3_VPTG. This
        // shows the result belongs to the chosen system and not to system 1.
        QCOMPARE(scalar(QStringLiteral("select setid from KRV3_VPTG where id = %1").arg(results[0])), set);
    }

    void numbers_data()
    {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QString>("number");   // column "№"
        QTest::addColumn<QString>("level");    // column "У"
        // Types, sets, folders and linked actions leave both columns empty. Groups show only the
        // level, while targets and linked targets show both the number and the level.
        QTest::newRow("type") << QList<int>{1} << "" << "";
        QTest::newRow("group") << QList<int>{1, 4501} << "" << "Ф";
        QTest::newRow("target") << kTarget << "2" << "Ф";
        QTest::newRow("set") << kSet << "" << "";
        QTest::newRow("linked planned result") << kLinkedResult << "" << "Ф";
        QTest::newRow("folder of linked targets") << kTarget + -NodeKind::VtgLinkFolder << "" << "";
        QTest::newRow("linked target") << kLinkedTarget << "2" << "Ф";
        QTest::newRow("folder of linked actions") << kTarget + -NodeKind::VeaLinkFolder << "" << "";
        QTest::newRow("linked action") << kLinkedAction << "" << "";
    }

    void numbers()
    {
        QFETCH(QList<int>, steps);
        QFETCH(QString, number);
        QFETCH(QString, level);
        qw::TreeNode* n = path(tree(), steps);
        QVERIFY(n);
        QCOMPARE(tree()->vst->text(n, 1), number);
        QCOMPARE(tree()->vst->text(n, 2), level);
    }

    void recordsPathsAndFullNumbers()
    {
        TfrKrv3VEATargets* f = tree();
        qw::TreeNode* group = path(f, {1, 4501});
        // For a group, VeaTypeID holds the type it is under. For a target, it holds the target's
        // group, as the next check shows.
        QCOMPARE(rec(group).VeaTypeID, 1);
        qw::TreeNode* target = path(f, kTarget);
        const T3VEATargetItem& r = rec(target);
        QCOMPARE(r.VeaTypeID, 4501);  // where it stands: its group
        QCOMPARE(r.EduStage, 1);
        QCOMPARE(r.ReqTag, std::uint8_t(1));
        QCOMPARE(r.EduLevelID, 1);
        QCOMPARE(r.EduLevelName, QStringLiteral("Федеральный"));
        // The path is the column 0 texts from the root down, each followed by a backslash,
        // including the target's own text.
        QCOMPARE(f->GetNodePath(target),
                 QStringLiteral("У выпускника будут сформированы\\Личностные универсальные учебные действия\\"
                                "широкая мотивационная основа учебной деятельности\\"));
        // A type has no number of its own and counts as its tag + 1.
        QCOMPARE(f->GetNodeFullNum(target), QStringLiteral("2.1.2."));
        // Type 2 has tag 2 and so counts as 3. Its group 4519 adds its number 2, which gives
        // "3.2.".
        QCOMPARE(f->GetNodeFullNum(path(f, {2, 4519})), QStringLiteral("3.2."));
        QCOMPARE(f->vstGetHint(target, 1), r.Name);
        qw::TreeNode* linked = path(f, kLinkedTarget);
        // The linked target's record stores its full number without the trailing dot that
        // GetNodeFullNum adds.
        QCOMPARE(rec(linked).FullNum, QStringLiteral("2.1.2"));
        QCOMPARE(rec(linked).EduLevelName, QStringLiteral("Федеральный"));
    }

    // ---- picking ---------------------------------------------------------------------------

    void pickerCheckBoxes()
    {
        TfrKrv3VEATargets picker;
        // Check mode and the linked id are both set before Initialize, so the first build of the
        // tree already uses them. 4506 is then shown without a box.
        picker.SetCheckMode(true);
        picker.AddLinkedID(4506);
        picker.Initialize();
        picker.SetEduStageID(1);
        picker.MetaprogramID = 1;
        QCOMPARE(picker.vst->rootNode(0)->checkType(), qw::CheckType::None);
        QCOMPARE(path(&picker, {1, 4501})->checkType(), qw::CheckType::TriStateCheckBox);
        QCOMPARE(path(&picker, {1, 4501, 4505})->checkType(), qw::CheckType::CheckBox);
        // 4506 was added as a linked id, so it is shown but cannot be checked.
        QCOMPARE(path(&picker, kTarget)->checkType(), qw::CheckType::None);
        // Nothing below a target is picked.
        for (qw::TreeNode* n : {path(&picker, {1, 4501, 4508, 5005}), path(&picker, {1, 4501, 4508, 5005, 5220}),
                                path(&picker, kLinkedTarget), path(&picker, kLinkedAction)}) {
            QVERIFY(n);
            QCOMPARE(n->checkType(), qw::CheckType::None);
        }

        // Checking a group never opened checks its targets, not the linked one.
        picker.Refresh();
        qw::TreeNode* group = path(&picker, {1, 4501});
        QVERIFY(group->childrenPending());
        picker.vst->setCheckState(group, Qt::Checked);
        QList<int> checked;
        // Only plain check boxes are collected. This keeps out the tri-state group itself and
        // leaves just the targets it checked.
        for (qw::TreeNode* n : picker.vst->checkedNodes())
            if (n->checkType() == qw::CheckType::CheckBox)
                checked << rec(n).ID;
        QCOMPARE(checked, (QList<int>{4505, 4507, 4508}));
    }

    // ---- creating and editing targets -------------------------------------------------------

    void newTarget_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QList<int>>("focusPath");
        // An empty location means that no dialog may open. The other columns of such a row are not
        // read.
        QTest::addColumn<QString>("location");  // empty: no dialog, nothing written
        QTest::addColumn<int>("num");
        QTest::addColumn<QString>("place");  // "type/group/stage/tag" of the new target
        QTest::newRow("type focused: straight into the type")
            << 1 << QList<int>{2} << "Выпускник получит возможность для формирования\\" << 3 << "2/-1/1/2";
        QTest::newRow("group focused")
            << 1 << QList<int>{1, 4502} << "У выпускника будут сформированы\\Регулятивные универсальные учебные действия\\"
            << 4 << "1/4502/1/1";
        QTest::newRow("target focused: beside it")
            << 1 << QList<int>{1, 4502, 4510}
            << "У выпускника будут сформированы\\Регулятивные универсальные учебные действия\\" << 4 << "1/4502/1/1";
        // Numbers are shared with the groups of every stage.
        QTest::newRow("at the second stage") << 2 << QList<int>{1} << "У выпускника будут сформированы\\" << 5
                                             << "1/-1/2/1";
        QTest::newRow("target shown as a link: nothing") << 1 << kLinkedTarget << "" << 0 << "";
        QTest::newRow("linked action: nothing") << 1 << kLinkedAction << "" << 0 << "";
        QTest::newRow("set: nothing") << 1 << kSet << "" << 0 << "";
        QTest::newRow("linked planned result: nothing") << 1 << kLinkedResult << "" << 0 << "";
        QTest::newRow("link folder: nothing") << 1 << kTarget + -NodeKind::VtgLinkFolder << "" << 0 << "";
    }

    void newTarget()
    {
        QFETCH(int, stage);
        QFETCH(QList<int>, focusPath);
        QFETCH(QString, location);
        QFETCH(int, num);
        QFETCH(QString, place);
        if (stage != 1)
            tree()->SetEduStageID(stage);
        focus(focusPath);
        const int before = scalar(QStringLiteral("select count(*) from KRV3_VTG"));
        if (location.isEmpty()) {
            // Action 13 is the one these rows use to create a target. For these nodes it must open
            // no dialog, write no row and report nothing.
            QVERIFY(qw::test::noDialog([this] { tree()->DoEditAction(13); }));
            QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VTG")), before);
            QVERIFY(m_prompts.isEmpty());
            return;
        }
        qw::TreeNode* parent = tree()->vst->focusedNode();
        QList<int> parentPath = focusPath;
        // When a target is focused, the new one goes beside it. The expected parent and path are
        // therefore moved up one level.
        if (rec(parent).Kind == NodeKind::Vtg) {
            parent = parent->parent();
            parentPath.removeLast();
        }
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3VTGProperties>(
            [location, num](TfrmKrv3VTGProperties* d) {
                const auto guard = qw::test::closeOnExit(d);
                QCOMPARE(d->edLocation->text(), location);
                QCOMPARE(d->seNum->value(), num);
                QVERIFY(d->memName->toPlainText().isEmpty());
                QCOMPARE(d->cbEduLevel->currentText(), QStringLiteral("Федеральный"));
                d->memName->setPlainText(QStringLiteral("задавать вопросы"));
                // Index 1 in the level box is stored as edulevelid 2. The tree shows it as "Р",
                // which the checks below read back.
                d->cbEduLevel->setCurrentIndex(1);
                d->btnOk->click();
            },
            &seen);
        tree()->DoEditAction(13);
        QVERIFY(seen);
        QVERIFY(m_prompts.isEmpty());
        // The new row is found by its name, item type, number and level together. An id of 0 or
        // less means the dialog did not write it.
        const int id = scalar(QStringLiteral("select id from KRV3_VTG where name = 'задавать вопросы' and itemtype = 13 "
                                             "and num = %1 and edulevelid = 2")
                                  .arg(num));
        QVERIFY(id > 0);
        QCOMPARE(placeOf(id), place);
        qw::TreeNode* made = tree()->vst->focusedNode();
        QCOMPARE(made->parent(), parent);
        QCOMPARE(rec(made).ID, id);
        QCOMPARE(rec(made).Kind, NodeKind::Vtg);
        QCOMPARE(tree()->vst->text(made, 1), QString::number(num));
        QCOMPARE(tree()->vst->text(made, 2), QStringLiteral("Р"));
        QCOMPARE(tree()->vst->treeModel()->imageIndex(made, 0), 2);
        QVERIFY(!made->hasChildren());
        // Shown once, whether the level was read before or not; read again, where it was
        // shown, and at its stage only.
        QCOMPARE(childIds(tree(), parent).count(id), 1);
        tree()->Refresh();
        QCOMPARE(childIds(tree(), path(tree(), parentPath)).count(id), 1);
        // 3 - stage switches between stage 1 and stage 2. The parent path may not exist at the
        // other stage, so a null node also passes the check.
        tree()->SetEduStageID(3 - stage);
        qw::TreeNode* otherStage = path(tree(), parentPath);
        QVERIFY(!otherStage || !childIds(tree(), otherStage).contains(id));
    }

    void newTargetCancelled()
    {
        focus({1, 4502});
        qw::test::whenModalShown<TfrmKrv3VTGProperties>([](TfrmKrv3VTGProperties* d) {
            const auto guard = qw::test::closeOnExit(d);
            d->memName->setPlainText(QStringLiteral("не сохранится"));
            d->btnCancel->click();
        });
        tree()->DoEditAction(13);
        // The group still has its three targets, both in the database and in the tree. Focus also
        // stays on the group, so nothing of the cancelled dialog was saved or shown.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VTG where parentid = 4502")), 3);
        QCOMPARE(rec(tree()->vst->focusedNode()).ID, 4502);
        QCOMPARE(childIds(tree(), path(tree(), {1, 4502})), (QList<int>{4509, 4510, 4511}));
    }

    void editTarget_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shown");  // column 0 afterwards
        QTest::newRow("where it stands")
            << kTarget
            << "У выпускника будут сформированы\\Личностные универсальные учебные действия\\"
            << "новая формулировка";
        QTest::newRow("shown as a link: it stays where it stands")
            << kLinkedTarget
            << "У выпускника будут сформированы\\Личностные универсальные учебные действия\\широкая мотивационная "
               "основа учебной деятельности\\Выпускник получит возможность научиться\\"
            << "2.1.7. новая формулировка";
    }

    void editTarget()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(QString, location);
        QFETCH(QString, shown);
        focus(focusPath);
        qw::TreeNode* target = tree()->vst->focusedNode();
        const int id = rec(target).ID;
        const QString oldName = rec(target).Name;
        const int oldNum = rec(target).Num;
        const QString place = placeOf(id);
        // The children are loaded and counted before the edit. The last check can then prove that
        // the edit neither reloaded nor dropped the target's links.
        const int children = tree()->vst->loadChildren(target);
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3VTGProperties>(
            [location, oldName, oldNum](TfrmKrv3VTGProperties* d) {
                const auto guard = qw::test::closeOnExit(d);
                QCOMPARE(d->edLocation->text(), location);
                QCOMPARE(d->seNum->value(), oldNum);
                QCOMPARE(d->memName->toPlainText(), oldName);
                QCOMPARE(d->cbEduLevel->currentText(), QStringLiteral("Федеральный"));
                d->seNum->setValue(7);
                d->memName->setPlainText(QStringLiteral("новая формулировка"));
                // Index 2 in the level box is stored as edulevelid 3. The tree shows it as "Ш".
                d->cbEduLevel->setCurrentIndex(2);
                d->btnOk->click();
            },
            &seen);
        tree()->DoEditAction(0);
        QVERIFY(seen);
        QVERIFY(m_prompts.isEmpty());
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VTG where id = %1 and name = 'новая формулировка' "
                                       "and num = 7 and edulevelid = 3")
                            .arg(id)),
                 1);
        // Editing changes the name, number and level only. The type, group, stage and tag in
        // placeOf must stay the same.
        QCOMPARE(placeOf(id), place);
        QCOMPARE(tree()->vst->focusedNode(), target);
        QCOMPARE(tree()->vst->text(target, 0), shown);
        QCOMPARE(tree()->vst->text(target, 1), QStringLiteral("7"));
        QCOMPARE(tree()->vst->text(target, 2), QStringLiteral("Ш"));
        QCOMPARE(target->childCount(), children);  // its links stay as they were
    }

    void editOnlyTargets_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::newRow("type") << QList<int>{1};
        QTest::newRow("group") << QList<int>{1, 4501};
        QTest::newRow("set") << kSet;
        QTest::newRow("linked planned result") << kLinkedResult;
        QTest::newRow("linked action") << kLinkedAction;
        QTest::newRow("actions folder") << kTarget + -NodeKind::VeaLinkFolder;
    }

    void editOnlyTargets()
    {
        QFETCH(QList<int>, focusPath);
        focus(focusPath);
        // Action 0 is the one editTarget uses. On any node that is not a target it must not open a
        // dialog or raise a prompt.
        QVERIFY(qw::test::noDialog([this] { tree()->DoEditAction(0); }));
        QVERIFY(m_prompts.isEmpty());
    }

    // ---- deleting ---------------------------------------------------------------------------

    void deleteTargetsAndLinks_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<QString>("question");
        // Each gone query adds up counts so that a single 0 covers all of them. In the first row
        // this is the target, the links from and to it between targets, and its action links.
        QTest::addColumn<QString>("gone");    // a count that must be 0 afterwards
        QTest::addColumn<QString>("kept");    // a count that must stay as it was
        QTest::addColumn<int>("parentLeft");  // children the parent keeps
        QTest::newRow("target with its links")
            << kTarget
            << "Вы действительно хотите удалить цель УУД \r\"широкая мотивационная основа учебной деятельности\"?\r"
               "Все связанные с этим элементом данные будут потеряны!"
            << "select (select count(*) from KRV3_VTG where id = 4506)"
               " + (select count(*) from KRV3_VTG_VTGLINKS where vtgid = 4506 or vtgidlink = 4506)"
               " + (select count(*) from KRV3_VEA_VTGLINKS where vtgidlink = 4506) from RDB$DATABASE"
            << "select count(*) from KRV3_VTG where id in (4505, 4521)" << 3;
        // Deleting from the link removes the linked target 4521 itself, while 4506, which shows
        // it, stays. The folder keeps no children.
        QTest::newRow("target shown as a link: the target itself")
            << kLinkedTarget
            << "Вы действительно хотите удалить цель УУД \r\"устойчивой учебно-познавательной мотивации учения\"?\r"
               "Все связанные с этим элементом данные будут потеряны!"
            << "select count(*) from KRV3_VTG where id = 4521" << "select count(*) from KRV3_VTG where id = 4506" << 0;
        // Only the link row between 4002 and 4506 goes. The action and its other links stay, and
        // the folder stays in place, now empty.
        QTest::newRow("linked action: the emptied folder stays")
            << kLinkedAction << "Удалить выделенную связь?"
            << "select count(*) from KRV3_VEA_VTGLINKS where veaid = 4002 and vtgidlink = 4506"
            << "select count(*) from KRV3_VEA_VTGLINKS k join KRV3_VEA a on a.id = k.veaid"
               " where k.veaid = 4002 and k.vtgidlink <> 4506"
            << 0;
    }

    void deleteTargetsAndLinks()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(QString, question);
        QFETCH(QString, gone);
        QFETCH(QString, kept);
        QFETCH(int, parentLeft);
        focus(focusPath);
        qw::TreeNode* node = tree()->vst->focusedNode();
        qw::TreeNode* parent = node->parent();
        const int keptBefore = scalar(kept);
        // The kept count must be above 0 first, or keeping it unchanged would prove nothing.
        QVERIFY(keptBefore > 0);

        // Answered no, nothing changes.
        verifyDeleteAnsweredNo(question, gone);
        // Failures inside the helper end only the helper. This check stops the test before it goes
        // on to the deleting step.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(tree()->vst->focusedNode(), node);

        verifyDeleteAnsweredYes(gone, kept, keptBefore);
        if (QTest::currentTestFailed())
            return;
        // For the first row, group 4501 had four targets and keeps three.
        QCOMPARE(parent->childCount(), parentLeft);
    }

    void deletedTargetLeavesEveryPlaceItShowed()
    {
        // 4506 shows where it stands and as a link below 4521.
        qw::TreeNode* elsewhere = path(tree(), {2, 4518, 4521, -NodeKind::VtgLinkFolder});
        // Before the delete, 4506 also shows in the links folder below 4521. That spot is not the
        // focused one, so it tests that the tree removes the target everywhere.
        QCOMPARE(childIds(tree(), elsewhere), QList<int>{4506});
        focus(kTarget);
        tree()->DoEditAction(1);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VTG where id = 4506")), 0);
        QCOMPARE(childIds(tree(), path(tree(), {1, 4501})), (QList<int>{4505, 4507, 4508}));
        QCOMPARE(elsewhere->childCount(), 0);
        // The whole tree is walked, so no copy of 4506 as a target is left anywhere, whatever its
        // parent.
        for (qw::TreeNode* n : tree()->vst->nodes())
            QVERIFY(!(rec(n).Kind == NodeKind::Vtg && rec(n).ID == 4506));
    }

    void deleteLeavesEverythingElse_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::newRow("type") << QList<int>{1};
        QTest::newRow("group") << QList<int>{1, 4501};
        QTest::newRow("set") << kSet;
        QTest::newRow("linked planned result") << kLinkedResult;
        QTest::newRow("folder of linked targets") << kTarget + -NodeKind::VtgLinkFolder;
        QTest::newRow("folder of linked actions") << kTarget + -NodeKind::VeaLinkFolder;
    }

    void deleteLeavesEverythingElse()
    {
        QFETCH(QList<int>, focusPath);
        focus(focusPath);
        qw::TreeNode* node = tree()->vst->focusedNode();
        qw::TreeNode* parent = node->parent();
        // Types have no parent, so their siblings are counted among the root nodes.
        const int siblings = parent ? parent->childCount() : tree()->vst->rootNodeCount();
        const int links = scalar(QStringLiteral("select count(*) from KRV3_VPTG_VTGLINKS"))
                          + scalar(QStringLiteral("select count(*) from KRV3_VEA_VTGLINKS"));
        // Action 1 deletes. On these nodes it must not prompt, must not move focus, and must not
        // change any sibling count or row count.
        tree()->DoEditAction(1);
        QVERIFY(m_prompts.isEmpty());
        QCOMPARE(parent ? parent->childCount() : tree()->vst->rootNodeCount(), siblings);
        QCOMPARE(tree()->vst->focusedNode(), node);
        // The targets table must keep all 23 rows of the starting data, and the two link tables
        // their combined total.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VTG")), 23);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VPTG_VTGLINKS"))
                     + scalar(QStringLiteral("select count(*) from KRV3_VEA_VTGLINKS")),
                 links);
    }

    // ---- linking learning actions ------------------------------------------------------------

    void linkActionsThroughThePicker_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<QList<int>>("ownerPath");
        QTest::addColumn<QList<int>>("linked");   // actions that show no check box
        // A negative pick is described as a whole type, but the rows below pick single actions
        // only.
        QTest::addColumn<QList<int>>("pick");     // actions to check; a negative one: a whole type
        QTest::addColumn<QList<int>>("actions");  // the target's actions afterwards
        QTest::addColumn<bool>("shown");          // the owner shows them below it
        // Target 4520 has no links at all, so it has no link folders before the picker runs.
        const QList<int> lonely{2, 4518, 4520};  // a target with no links at all
        QTest::newRow("target without links: the folder appears")
            << lonely << lonely << QList<int>{} << QList<int>{4013} << QList<int>{4013} << true;
        QTest::newRow("target with actions") << kTarget << kTarget << QList<int>{4002} << QList<int>{4013}
                                             << QList<int>{4002, 4013} << true;
        QTest::newRow("from a linked action") << kLinkedAction << kTarget << QList<int>{4002} << QList<int>{4013}
                                              << QList<int>{4002, 4013} << true;
        // A target shown as a link stays a leaf: nothing of it is read, nothing shows below it.
        QTest::newRow("target shown as a link") << kLinkedTarget << kLinkedTarget << QList<int>{}
                                                << QList<int>{4013} << QList<int>{4002, 4013} << false;
        // A type has no box of its own (one click must not link a whole type).
        QTest::newRow("every action of a type, one by one") << lonely << lonely << QList<int>{}
                                                            << QList<int>{4011, 4012, 4013}
                                                            << QList<int>{4011, 4012, 4013} << true;
        QTest::newRow("nothing checked") << kTarget << kTarget << QList<int>{4002} << QList<int>{}
                                         << QList<int>{4002} << true;
    }

    void linkActionsThroughThePicker()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(QList<int>, ownerPath);
        QFETCH(QList<int>, linked);
        QFETCH(QList<int>, pick);
        QFETCH(QList<int>, actions);
        QFETCH(bool, shown);
        focus(focusPath);
        const int owner = ownerPath.last();
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3BrowseContainer>(
            [linked, pick](TfrmKrv3BrowseContainer* d) {
                const auto guard = qw::test::closeOnExit(d);
                QCOMPARE(d->windowTitle(), QStringLiteral("Обзор УУД"));
                auto* picker = qobject_cast<TfrKrv3VEACoreTree*>(d->Frame);
                QVERIFY(picker && picker->checkMode());
                // The picker lists four action types. None of them has a check box, so a single
                // click cannot check a whole type.
                QCOMPARE(picker->vst->rootNodeCount(), 4);
                for (int i = 0; i < picker->vst->rootNodeCount(); ++i)
                    QCOMPARE(picker->vst->rootNode(i)->checkType(), qw::CheckType::None);
                for (const int id : pick) {
                    // The type of an action follows from its id: up to 4003 is type 1, up to 4006
                    // type 2, up to 4010 type 3, and the rest type 4. For example, 4013 is looked
                    // up under type 4.
                    const int type = id <= 4003 ? 1 : id <= 4006 ? 2 : id <= 4010 ? 3 : 4;
                    qw::TreeNode* n = krv3test::walk<T3VeaItem>(picker, {type, id}, false);
                    QVERIFY(n);
                    picker->vst->setCheckState(n, Qt::Checked);
                }
                int actions = 0;
                for (qw::TreeNode* n = picker->vst->firstNode(); n; n = picker->vst->nextNode(n)) {
                    const T3VeaItem& r = n->record<T3VeaItem>();
                    if (r.Kind == NodeKind::VeaType) {
                        // Each type is loaded as the walk reaches it, so the next nextNode steps
                        // into its actions. All 13 actions are then counted and checked.
                        picker->vst->loadChildren(n);
                    } else if (r.Kind == NodeKind::Vea) {
                        ++actions;
                        // Actions already linked to the owner show no box and cannot be linked
                        // twice. Every other action gets a plain check box.
                        QCOMPARE(n->checkType(),
                                 linked.contains(r.ID) ? qw::CheckType::None : qw::CheckType::CheckBox);
                    }
                }
                QCOMPARE(actions, 13);
                d->btnOk->click();
            },
            &seen);
        tree()->DoEditAction(14);
        QVERIFY(seen);
        // When a prompt is raised, its first text goes into the failure message.
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts[0].text));
        // The owner's link count in the database must equal the expected list. This shows that the
        // picked actions were added and that links which already existed were not written again.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VEA_VTGLINKS where vtgidlink = %1").arg(owner)),
                 int(actions.size()));
        qw::TreeNode* ownerNode = path(tree(), ownerPath);
        QCOMPARE(ownerNode->hasChildren(), shown);
        if (!shown) {
            QCOMPARE(ownerNode->childCount(), 0);
            return;
        }
        qw::TreeNode* folder = path(tree(), ownerPath + -NodeKind::VeaLinkFolder);
        QVERIFY(folder);
        QCOMPARE(childIds(tree(), folder), actions);
    }

    void linkOnlyFromTargetsAndActions_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::newRow("type") << QList<int>{1};
        QTest::newRow("group") << QList<int>{1, 4501};
        QTest::newRow("set") << kSet;
        QTest::newRow("linked planned result") << kLinkedResult;
        QTest::newRow("folder of linked actions") << kTarget + -NodeKind::VeaLinkFolder;
        QTest::newRow("folder of linked targets") << kTarget + -NodeKind::VtgLinkFolder;
    }

    void linkOnlyFromTargetsAndActions()
    {
        QFETCH(QList<int>, focusPath);
        focus(focusPath);
        // Action 14 is the linking action. Types, groups, sets, results and folders must not open
        // the picker or report anything.
        QVERIFY(qw::test::noDialog([this] { tree()->DoEditAction(14); }));
        QVERIFY(m_prompts.isEmpty());
    }

    // ---- writes the database refuses --------------------------------------------------------

    void failedSaveIsReported_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<int>("code");
        QTest::newRow("new target") << QList<int>{1, 4502} << 13;
        QTest::newRow("edited target") << QList<int>{1, 4502, 4510} << 0;
    }

    void failedSaveIsReported()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(int, code);
        focus(focusPath);
        // The helper makes the database refuse the save of the given action and checks how that is
        // reported. The checks below then prove that group 4502 did not change in the tree or the
        // table.
        verifySaveRefused<TfrmKrv3VTGProperties>(TEditAction(code));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(childIds(tree(), path(tree(), {1, 4502})), (QList<int>{4509, 4510, 4511}));
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VTG where parentid = 4502")), 3);
    }

    void freeNumberOfAVanishedGroupIsReported()
    {
        focus({1, 4502});
        // The group is deleted only in the database, so the tree still focuses it. Creating a
        // target beside it cannot find its number, and so no dialog opens.
        exec(QStringLiteral("delete from KRV3_VTG where id = 4502"));
        QVERIFY(qw::test::noDialog([this] { tree()->DoEditAction(13); }));
        verifyOneError(QStringLiteral("не найдена"));
    }

    void linkToAVanishedActionIsReported()
    {
        focus({2, 4518, 4520});
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3BrowseContainer>(
            [](TfrmKrv3BrowseContainer* d) {
                const auto guard = qw::test::closeOnExit(d);
                // Both actions are checked before 4013 is deleted. The OK click then tries to link
                // an action that has vanished.
                for (const int id : {4011, 4013})
                    d->Frame->vst->setCheckState(krv3test::walk<T3VeaItem>(d->Frame, {4, id}, false), Qt::Checked);
                exec(QStringLiteral("delete from KRV3_VEA where id = 4013"));
                d->btnOk->click();
            },
            &seen);
        tree()->DoEditAction(14);
        QVERIFY(seen);
        // One error is expected for 4013, but the loop goes on and 4011 is still linked and shown.
        verifyOneError();
        // The other action is linked all the same.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VEA_VTGLINKS where vtgidlink = 4520")), 1);
        QCOMPARE(childIds(tree(), path(tree(), {2, 4518, 4520, -NodeKind::VeaLinkFolder})), QList<int>{4011});
    }

    // ---- as a docked window ----------------------------------------------------------------

    void dockedFrame()
    {
        // The unique_ptr owns the frame, which has no parent, and deletes it at the end of the
        // test.
        std::unique_ptr<TfrKrv3Tree> frame(CreateKrv3Frame(wtVEATargets, nullptr));
        auto* targets = qobject_cast<TfrKrv3VEATargets*>(frame.get());
        QVERIFY(targets);
        // As a docked window, the frame offers only actions 13 and 14.
        QVERIFY(targets->editActions() == (TEditActions{13, 14}));
        frame->Initialize();
        // The last argument ends up as MetaprogramID 2, while the stage falls back to 1.
        ApplyDockedFrameSettings(frame.get(), wtVEATargets, 2);
        QCOMPARE(targets->eduStageID(), 1);
        QCOMPARE(targets->MetaprogramID, 2);
        QCOMPARE(frame->vst->rootNodeCount(), 2);
        QVERIFY(frame->vst->rootNode(0)->hasChildren());

        // It is never filtered.
        qw::TreeNode* first = frame->vst->rootNode(0);
        TSyncFilter filter;
        filter.Kind = wtSubjects;
        filter.ID = 2025;
        filter.Valid = true;
        // A subjects filter with a valid id is applied. The frame must not mark itself filtered,
        // and its first root node must be the same object, so the tree was not rebuilt.
        frame->ApplySyncFilter(filter);
        QVERIFY(!frame->filtered());
        QCOMPARE(frame->vst->rootNode(0), first);
    }

    void dockedWindowAndItsEditingWindow()
    {
        TfrKrv3VEATargets* docked = dockedInSecondView(wtVEATargets);
        QVERIFY(docked);
        QCOMPARE(docked->eduStageID(), 1);
        QCOMPARE(docked->MetaprogramID, 1);
        QCOMPARE(docked->vst->rootNodeCount(), 2);
        // The editing window opened from the docked frame must offer actions 13 and 14. The lambda
        // checks that its frame has the same stage, system and two root types.
        verifyEditingWindow(docked, {QStringLiteral("13"), QStringLiteral("14")}, [](TfrKrv3VEATargets* f) {
            QCOMPARE(f->eduStageID(), 1);
            QCOMPARE(f->MetaprogramID, 1);
            QCOMPARE(f->vst->rootNodeCount(), 2);
        });
    }
};

int main(int argc, char** argv)
{
    // The frames are widgets, so a QApplication must exist before the test object builds any of
    // them.
    QApplication app(argc, argv);
    TestKrv3Vtgs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_krv3_vtgs.moc"
