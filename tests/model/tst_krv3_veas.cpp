// The learning-actions tree against the demo model: its levels and what they show, picking
// actions, creating, editing and deleting actions, linking results of mastering, writes the
// database refuses, and the docked window of the second view with its editing window.
#include "model/Krv3Frames.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3CoreResTree.h"
#include "model/TfrKrv3VEACoreTree.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "model/TfrmKrv3EditorContainer.h"
#include "model/TfrmKrv3Main.h"
#include "model/TfrmKrv3VeaProperties.h"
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
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <functional>
#include <memory>

using krv3test::allNodes;
using krv3test::exec;
using krv3test::scalar;

// Qt Test object whose private slots are the test functions; the private fixture base supplies the
// frame under test, record access through rec(), walking by path(), focusing, the database helpers
// and the captured prompts in m_prompts.
class TestKrv3Veas : public QObject, private Krv3VeaTreeFixture<TfrKrv3VEACoreTree, T3VeaItem> {
    Q_OBJECT

private slots:
    // QtTest runs init() before every test function, so each one starts from a freshly opened
    // fixture with metaprogram 1 set on the frame.
    void init()
    {
        // A failed QVERIFY here skips the test function rather than running it on a half-opened
        // fixture.
        QVERIFY(openFixture());
        m_frame->SetMetaprogramID(1);
    }

    // Runs after every test function, so the next init() can open the fixture again.
    void cleanup() { closeFixture(); }

    // ---- loading and display ----------------------------------------------------------------

    void types()
    {
        TfrKrv3VEACoreTree* f = tree();
        // Column 0 holds the name and column 1 the number, as the checks below read them.
        QCOMPARE(f->vst->columnCount(), 2);
        // The demo data holds four types.
        QCOMPARE(f->vst->rootNodeCount(), 4);
        qw::TreeNode* first = f->vst->rootNode(0);
        QCOMPARE(f->vst->text(first, 0), QStringLiteral("Личностные универсальные учебные действия"));
        QCOMPARE(f->vst->text(f->vst->rootNode(3), 1), QStringLiteral("4"));
        QCOMPARE(rec(first).Kind, NodeKind::VeaType);
        // Only the name column carries an image; the number column reports -1.
        QCOMPARE(f->vst->treeModel()->imageIndex(first, 0), 1);
        QCOMPARE(f->vst->treeModel()->imageIndex(first, 1), -1);
        QVERIFY(first->hasChildren());
        // Outside check mode a type gets no check box.
        QCOMPARE(first->checkType(), qw::CheckType::None);

        // A type without actions has nothing to open; types come by number.
        exec(QStringLiteral("insert into KRV3_VEATYPES (ID, NUM, NAME) values (9, 0, 'Без действий')"));
        // Refresh re-reads the tree, so the row inserted behind its back appears; with NUM 0 it
        // sorts ahead of the demo types, the fourth of which shows number 4.
        f->Refresh();
        QCOMPARE(f->vst->rootNodeCount(), 5);
        QCOMPARE(rec(f->vst->rootNode(0)).ID, 9);
        QVERIFY(!f->vst->rootNode(0)->hasChildren());
    }

    // Each row names an optional SQL step, a path into the tree and the expected description of
    // that node's children in order.
    void levels_data()
    {
        QTest::addColumn<QString>("prepare");  // run behind the tree's back before the level is read
        // Steps are record ids, with a negated node kind standing for one of an action's link
        // folders.
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("type: its actions")
            << QString() << QList<int>{1}
            << QStringList{"6|Самоопределение: внутренняя позиция школьника|2",
                           "6|Смыслообразование: учебно-познавательная мотивация|2",
                           "6|Нравственно-этическая ориентация|2"};
        // Changing one action's NUM moves it among its siblings, so the list order follows NUM
        // rather than ID.
        QTest::newRow("actions by number, not by id")
            << "update KRV3_VEA set NUM = 5 where ID = 4007" << QList<int>{3}
            << QStringList{"6|Знаково-символическое|2", "6|Логические действия|2", "6|Постановка и решение|2",
                           "6|Поиск и выделение|2"};
        // Under an action come its target folders first and its results folder last.
        QTest::newRow("action: a target folder per requirement group, then the results")
            << QString() << QList<int>{1, 4002}
            << QStringList{"21|Выпускник научится|3", "21|Выпускник получит возможность научиться|3",
                           "25|Результаты освоения образовательной программы|7"};
        QTest::newRow("action with targets only") << QString() << QList<int>{2, 4005}
                                                  << QStringList{"21|Выпускник научится|3"};
        QTest::newRow("action with results only") << QString() << QList<int>{2, 4006}
                                                  << QStringList{"25|Результаты освоения образовательной программы|7"};
        QTest::newRow("linked targets of a group, with their full numbers")
            << QString() << QList<int>{1, 4002, -NodeKind::VtgLinkFolder}
            << QStringList{"13|1.1.2. широкая мотивационная основа|4", "13|1.1.3. ориентация на понимание|4"};
        // Renumbering target 4506 to 10 moves it after 4507 and its label becomes 1.1.10; a plain
        // text sort would have put "1.1.10" before "1.1.3", so the order is numeric.
        QTest::newRow("linked targets in the targets tree's order")
            << "update KRV3_VTG set NUM = 10 where ID = 4506" << QList<int>{1, 4002, -NodeKind::VtgLinkFolder}
            << QStringList{"13|1.1.3. ориентация на понимание|4", "13|1.1.10. широкая мотивационная основа|4"};
        // Action 4010's folder lists only targets of its own requirement group.
        QTest::newRow("only the folder's group")
            << QString() << QList<int>{3, 4010, -NodeKind::VtgLinkFolder}
            << QStringList{"13|2.2.2. строить логическое рассуждение|4"};
        // The same result text appears twice, once for each system of results.
        QTest::newRow("linked results of both systems")
            << QString() << QList<int>{1, 4002, -NodeKind::StudyResLinkFolder}
            << QStringList{"8|сформированность мотивации к обучению и познанию|8",
                           "8|сформированность мотивации к обучению и познанию|8"};
    }

    void levels()
    {
        QFETCH(QString, prepare);
        QFETCH(QList<int>, steps);
        QFETCH(QStringList, expected);
        if (!prepare.isEmpty())
            exec(prepare);
        qw::TreeNode* n = path(tree(), steps);
        QVERIFY(n);
        // Comparing whole lists checks both the children's content and their order.
        QCOMPARE(describeChildren(tree(), n, expected), expected);
    }

    // Each row gives a path, the text of the number column and, where it applies, the full number
    // built from all the ancestors.
    void numbers_data()
    {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QString>("number");   // column "№"
        QTest::addColumn<QString>("fullNum");  // not checked when empty
        QTest::newRow("type") << QList<int>{1} << "1" << "1.";
        QTest::newRow("action") << QList<int>{1, 4002} << "2" << "1.2.";
        // The folder's number column shows its requirement tag, so the full number "1.2.1."
        // extends the action's "1.2." by that tag.
        QTest::newRow("target folder: its requirement tag") << QList<int>{1, 4002, -NodeKind::VtgLinkFolder} << "1"
                                                            << "1.2.1.";
        // Linked target 4507 shows 3 and appends it: "1.2.1." becomes "1.2.1.3.".
        QTest::newRow("linked target") << QList<int>{1, 4002, -NodeKind::VtgLinkFolder, 4507} << "3" << "1.2.1.3.";
        // Result folders and results carry no number, so the full number is not checked for them.
        QTest::newRow("results folder") << QList<int>{1, 4002, -NodeKind::StudyResLinkFolder} << "" << "";
        QTest::newRow("linked result") << QList<int>{1, 4002, -NodeKind::StudyResLinkFolder, 6002} << "" << "";
    }

    void numbers()
    {
        QFETCH(QList<int>, steps);
        QFETCH(QString, number);
        QFETCH(QString, fullNum);
        qw::TreeNode* n = path(tree(), steps);
        QVERIFY(n);
        QCOMPARE(tree()->vst->text(n, 1), number);
        if (!fullNum.isEmpty())
            QCOMPARE(tree()->GetNodeFullNum(n), fullNum);
    }

    // An action's record carries its type, its stage with the stage name and its methods; a linked
    // target carries its level.
    void recordsAndPaths()
    {
        TfrKrv3VEACoreTree* f = tree();
        qw::TreeNode* action = path(f, {1, 4002});
        QCOMPARE(rec(action).VeaTypeID, 1);
        QCOMPARE(rec(action).EduStageID, 1);
        QCOMPARE(rec(action).EduStageName, QStringLiteral("Начальное общее образование"));
        QCOMPARE(rec(action).Methods, QStringLiteral("Проблемные ситуации, проектные задания"));
        // The path joins the type's name and the action's own name, each followed by a backslash.
        QCOMPARE(f->GetNodePath(action),
                 QStringLiteral("Личностные универсальные учебные действия\\Смыслообразование: учебно-познавательная "
                                "мотивация\\"));
        qw::TreeNode* target = path(f, {1, 4002, -NodeKind::VtgLinkFolder, 4507});
        QCOMPARE(rec(target).EduLevelID, 1);
        QCOMPARE(rec(target).EduLevelName, QStringLiteral("Федеральный"));
        // The hint repeats the record's full name: column 1 for a target, column 0 for an action.
        QCOMPARE(f->vstGetHint(target, 1), rec(target).Name);
        QCOMPARE(f->vstGetHint(action, 0), rec(action).Name);
    }

    // A valid subjects filter is applied, yet the tree reports itself unfiltered and keeps the
    // very same root node object, so it was not rebuilt.
    void neverFiltered()
    {
        TfrKrv3VEACoreTree* f = tree();
        qw::TreeNode* first = f->vst->rootNode(0);
        TSyncFilter filter;
        filter.Kind = wtSubjects;
        filter.ID = 2025;
        filter.Valid = true;
        f->ApplySyncFilter(filter);
        QVERIFY(!f->filtered());
        QCOMPARE(f->vst->rootNode(0), first);
        QCOMPARE(f->vst->rootNodeCount(), 4);
    }

    // ---- picking ---------------------------------------------------------------------------

    void pickerCheckBoxes()
    {
        // A standalone picker: check mode and the already linked IDs are set before Initialize
        // builds the tree.
        TfrKrv3VEACoreTree picker;
        picker.SetCheckMode(true);
        picker.AddLinkedID(4002);
        picker.Initialize();
        // A type at the top has no box: one click would link every action in it.
        for (int i = 0; i < picker.vst->rootNodeCount(); ++i)
            QCOMPARE(picker.vst->rootNode(i)->checkType(), qw::CheckType::None);
        // An action not yet linked can be ticked; action 4002, passed to AddLinkedID, cannot.
        QCOMPARE(path(&picker, {1, 4001})->checkType(), qw::CheckType::CheckBox);
        qw::TreeNode* linked = path(&picker, {1, 4002});
        QCOMPARE(linked->checkType(), qw::CheckType::None);
        // Children are loaded explicitly so that the link folders under the linked action exist to
        // be checked.
        picker.vst->loadChildren(linked);
        for (int i = 0; i < linked->childCount(); ++i)
            QCOMPARE(linked->child(i)->checkType(), qw::CheckType::None);  // link folders

    }

    // ---- editing ---------------------------------------------------------------------------

    void newAction_data()
    {
        // Rows give the node to focus and whether code 15 should open the properties dialog.
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("type focused") << QList<int>{2} << true;
        QTest::newRow("action focused: into its type") << QList<int>{2, 4005} << true;
        // With a link folder or a linked result focused, code 15 neither opens a dialog nor adds a
        // row.
        QTest::newRow("target folder focused: nothing") << QList<int>{2, 4005, -NodeKind::VtgLinkFolder} << false;
        QTest::newRow("linked result focused: nothing")
            << QList<int>{2, 4006, -NodeKind::StudyResLinkFolder, 6006} << false;
    }

    void newAction()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(bool, dialog);
        focus(focusPath);
        const int before = scalar(QStringLiteral("select count(*) from KRV3_VEA"));
        if (!dialog) {
            // noDialog runs the call and fails if any dialog appears.
            QVERIFY(qw::test::noDialog([this] { tree()->DoEditAction(15); }));
            QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VEA")), before);
            return;
        }
        bool seen = false;
        // The handler runs once the modal dialog shows and sets seen, so the test can tell that
        // the dialog really opened.
        qw::test::whenModalShown<TfrmKrv3VeaProperties>(
            [](TfrmKrv3VeaProperties* d) {
                // A failing QCOMPARE only returns from this lambda, so the guard is what closes
                // the modal dialog on every way out and lets DoEditAction return.
                const auto guard = qw::test::closeOnExit(d);
                QCOMPARE(d->seNum->value(), 4);  // the type's next free number
                // The location is the type's path, whether the type or one of its actions was
                // focused.
                QCOMPARE(d->edLocation->text(), QStringLiteral("Регулятивные универсальные учебные действия\\"));
                QVERIFY(d->memName->toPlainText().isEmpty());
                d->memName->setPlainText(QStringLiteral("Саморегуляция"));
                d->memMethods->setPlainText(QStringLiteral("Дневник наблюдений"));
                d->btnOk->click();
            },
            &seen);
        // Returns only after the modal dialog has closed.
        tree()->DoEditAction(15);
        QVERIFY(seen);
        // The query matches every field, so type 2 and stage 1, which the dialog never typed in,
        // must have been filled in from the focused place.
        const int id = scalar(QStringLiteral("select id from KRV3_VEA where name = 'Саморегуляция' and veatypeid = 2 "
                                             "and num = 4 and edustageid = 1 and methods = 'Дневник наблюдений'"));
        QVERIFY(id > 0);
        // The new action becomes the focused node.
        qw::TreeNode* made = tree()->vst->focusedNode();
        QCOMPARE(rec(made).ID, id);
        QCOMPARE(rec(made).Kind, NodeKind::Vea);
        QCOMPARE(rec(made).VeaTypeID, 2);
        QCOMPARE(tree()->vst->text(made, 1), QStringLiteral("4"));
        QVERIFY(!made->hasChildren());
        // Added once, whether the type's actions were read before or not.
        QCOMPARE(childIds(tree(), made->parent()), (QList<int>{4004, 4005, 4006, id}));
        // No error or question was raised along the way.
        QVERIFY(m_prompts.isEmpty());
    }

    // Cancelling after typing a name writes nothing, and the focus stays on the type.
    void newActionCancelled()
    {
        focus({2});
        qw::test::whenModalShown<TfrmKrv3VeaProperties>([](TfrmKrv3VeaProperties* d) {
            const auto guard = qw::test::closeOnExit(d);
            d->memName->setPlainText(QStringLiteral("не сохранится"));
            d->btnCancel->click();
        });
        tree()->DoEditAction(15);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VEA where veatypeid = 2")), 3);
        QCOMPARE(rec(tree()->vst->focusedNode()).Kind, NodeKind::VeaType);
    }

    void editAction()
    {
        focus({1, 4002});
        qw::TreeNode* action = tree()->vst->focusedNode();
        // The action's links are loaded first, so the check after saving shows that editing keeps
        // them.
        tree()->vst->loadChildren(action);
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3VeaProperties>(
            [](TfrmKrv3VeaProperties* d) {
                const auto guard = qw::test::closeOnExit(d);
                QCOMPARE(d->edLocation->text(), QStringLiteral("Личностные универсальные учебные действия\\"));
                QCOMPARE(d->seNum->value(), 2);
                QCOMPARE(d->memName->toPlainText(), QStringLiteral("Смыслообразование: учебно-познавательная мотивация"));
                QCOMPARE(d->memMethods->toPlainText(), QStringLiteral("Проблемные ситуации, проектные задания"));
                d->seNum->setValue(7);
                d->memName->setPlainText(QStringLiteral("Смыслообразование"));
                d->memMethods->setPlainText(QStringLiteral("Проекты"));
                d->btnOk->click();
            },
            &seen);
        // Code 0 opens the same dialog filled with the focused action.
        tree()->DoEditAction(0);
        QVERIFY(seen);
        // The row keeps its id, type and stage while name, number and methods change.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VEA where id = 4002 and name = 'Смыслообразование' "
                                       "and num = 7 and methods = 'Проекты' and veatypeid = 1 and edustageid = 1")),
                 1);
        // The same node object is updated in place rather than replaced.
        QCOMPARE(tree()->vst->focusedNode(), action);
        QCOMPARE(tree()->vst->text(action, 0), QStringLiteral("Смыслообразование"));
        QCOMPARE(tree()->vst->text(action, 1), QStringLiteral("7"));
        QCOMPARE(rec(action).Methods, QStringLiteral("Проекты"));
        QCOMPARE(action->childCount(), 3);  // its links stay as they were
        QVERIFY(m_prompts.isEmpty());

        // Only an action is edited.
        focus({1});
        // Code 0 on a type opens nothing.
        QVERIFY(qw::test::noDialog([this] { tree()->DoEditAction(0); }));
        focus({1, 4002, -NodeKind::StudyResLinkFolder, 6002});
        QVERIFY(qw::test::noDialog([this] { tree()->DoEditAction(0); }));
    }

    // Each row deletes one node after a question and states what must vanish, what must survive
    // and what the parent keeps.
    void deleteActionsAndLinks_data()
    {
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("gone");    // a count that must be 0 afterwards
        QTest::addColumn<QString>("kept");    // a count that must stay as it was
        QTest::addColumn<int>("parentLeft");  // children the parent keeps; -1: the parent went too
        // Deleting action 4003 leaves its type two actions, while target 4508 itself stays in
        // KRV3_VTG.
        QTest::newRow("action")
            << QString() << QList<int>{1, 4003}
            << "Вы действительно хотите удалить УУД \r\"Нравственно-этическая ориентация\"?\rВсе связанные с этим "
               "элементом данные будут потеряны!"
            << "select count(*) from KRV3_VEA where id = 4003"
            << "select count(*) from KRV3_VTG where id = 4508" << 2;
        // Only the chosen link goes; the results folder still holds the other result.
        QTest::newRow("one of two linked results")
            << QString() << QList<int>{1, 4002, -NodeKind::StudyResLinkFolder, 6002} << "Удалить выделенную связь?"
            << "select count(*) from KRV3_VEA_SRLINKS where veaid = 4002 and studyresid = 6002"
            << "select count(*) from KRV3_VEA_SRLINKS where studyresid = 10184" << 1;
        // The prepare step leaves 6006 as the action's only result, so deleting its link also
        // removes the folder, while the same result stays linked to action 4004.
        QTest::newRow("last linked result: its folder goes too")
            << "delete from KRV3_VEA_SRLINKS where veaid = 4006 and studyresid = 10188"
            << QList<int>{2, 4006, -NodeKind::StudyResLinkFolder, 6006} << "Удалить выделенную связь?"
            << "select count(*) from KRV3_VEA_SRLINKS where veaid = 4006"
            << "select count(*) from KRV3_VEA_SRLINKS where veaid = 4004 and studyresid = 6006" << -1;
    }

    void deleteActionsAndLinks()
    {
        QFETCH(QString, prepare);
        QFETCH(QList<int>, focusPath);
        QFETCH(QString, question);
        QFETCH(QString, gone);
        QFETCH(QString, kept);
        QFETCH(int, parentLeft);
        if (!prepare.isEmpty())
            exec(prepare);
        focus(focusPath);
        // Ancestors are taken before the delete; in the -1 case the folder itself goes, so only
        // the grandparent is read afterwards.
        qw::TreeNode* parent = tree()->vst->focusedNode()->parent();
        qw::TreeNode* grandparent = parent->parent();
        const int keptBefore = scalar(kept);
        // A positive count makes the later "stays as it was" check meaningful.
        QVERIFY(keptBefore > 0);

        // Answered no, nothing changes.
        verifyDeleteAnsweredNo(question, gone);
        // A failure inside the helper only returns from the helper, so the test stops here
        // explicitly.
        if (QTest::currentTestFailed())
            return;
        verifyDeleteAnsweredYes(gone, kept, keptBefore);
        if (QTest::currentTestFailed())
            return;
        if (parentLeft >= 0) {
            QCOMPARE(parent->childCount(), parentLeft);
        } else {
            QCOMPARE(grandparent->childCount(), 0);
        }
    }

    // Nodes that must survive a delete request: a type, both kinds of folder and a linked target.
    void deleteLeavesTypesFoldersAndTargets_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::newRow("type") << QList<int>{1};
        QTest::newRow("target folder") << QList<int>{1, 4002, -NodeKind::VtgLinkFolder};
        QTest::newRow("results folder") << QList<int>{1, 4002, -NodeKind::StudyResLinkFolder};
        QTest::newRow("linked target") << QList<int>{1, 4002, -NodeKind::VtgLinkFolder, 4506};
    }

    void deleteLeavesTypesFoldersAndTargets()
    {
        QFETCH(QList<int>, focusPath);
        focus(focusPath);
        qw::TreeNode* node = tree()->vst->focusedNode();
        qw::TreeNode* parent = node->parent();
        // A root node has no parent, so for a type the root count serves as the sibling count.
        const int siblings = parent ? parent->childCount() : tree()->vst->rootNodeCount();
        // Code 1 on these nodes asks nothing and removes nothing; the focus and all three target
        // links of action 4002 stay.
        tree()->DoEditAction(1);
        QVERIFY(m_prompts.isEmpty());
        QCOMPARE(parent ? parent->childCount() : tree()->vst->rootNodeCount(), siblings);
        QCOMPARE(tree()->vst->focusedNode(), node);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VEA_VTGLINKS where veaid = 4002")), 3);
    }

    // Rows give the node to focus, the action that gets result 6010, the results already linked
    // and the action's results afterwards.
    void linkResultsThroughThePicker_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<int>("action");
        QTest::addColumn<QList<int>>("linked");  // results that show no check box
        QTest::addColumn<QList<int>>("results");  // the action's results afterwards
        // Action 4009 has no results yet, so linking 6010 creates the results folder.
        QTest::newRow("action without results: the folder appears")
            << QList<int>{3, 4009} << 4009 << QList<int>{} << QList<int>{6010};
        // Focusing the folder or one of its results reaches the same action as focusing the action
        // itself.
        QTest::newRow("from the results folder")
            << QList<int>{3, 4007, -NodeKind::StudyResLinkFolder} << 4007 << QList<int>{6005, 10187}
            << QList<int>{6005, 6010, 10187};
        QTest::newRow("from a linked result")
            << QList<int>{3, 4007, -NodeKind::StudyResLinkFolder, 6005} << 4007 << QList<int>{6005, 10187}
            << QList<int>{6005, 6010, 10187};
    }

    void linkResultsThroughThePicker()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(int, action);
        QFETCH(QList<int>, linked);
        QFETCH(QList<int>, results);
        tree()->SetMetaprogramID(1);
        focus(focusPath);
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3BrowseContainer>(
            [linked](TfrmKrv3BrowseContainer* d) {
                const auto guard = qw::test::closeOnExit(d);
                QCOMPARE(d->windowTitle(), QStringLiteral("Обзор результатов освоения образовательной программы"));
                // The picker shows the first program's results for the action's stage, in check
                // mode.
                auto* picker = qobject_cast<TfrKrv3CoreResTree*>(d->Frame);
                QVERIFY(picker && picker->checkMode());
                QCOMPARE(picker->metaprogramID(), 1);
                QCOMPARE(picker->eduStageID(), 1);
                int results = 0;
                for (qw::TreeNode* n : allNodes(picker->vst)) {
                    const T3StudyResItem* r = n->recordIf<T3StudyResItem>();
                    if (!r || r->Kind != NodeKind::StudyRes)
                        continue;
                    ++results;
                    // Results already linked to the action show no box; every other result can be
                    // ticked.
                    QCOMPARE(n->checkType(), linked.contains(r->ID) ? qw::CheckType::None : qw::CheckType::CheckBox);
                    if (r->ID == 6010)
                        picker->vst->setCheckState(n, Qt::Checked);
                }
                QVERIFY(results >= 15);  // the first system's
                d->btnOk->click();
            },
            &seen);
        // Code 16 opens the results picker for the focused action.
        tree()->DoEditAction(16);
        QVERIFY(seen);
        // On failure the first prompt's text is shown; the check for emptiness keeps an empty list
        // from being indexed.
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts[0].text));
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VEA_SRLINKS where veaid = %1 and studyresid = 6010")
                            .arg(action)),
                 1);
        // The folder's children after the link, in the order listed for the row.
        QCOMPARE(childIds(tree(), path(tree(), {3, action, -NodeKind::StudyResLinkFolder})), results);
    }

    // ---- writes the database refuses --------------------------------------------------------

    void failedSaveIsReported_data()
    {
        // Code 15 saves a new action and code 0 an edited one.
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<int>("code");
        QTest::newRow("new action") << QList<int>{2} << 15;
        QTest::newRow("edited action") << QList<int>{2, 4005} << 0;
    }

    void failedSaveIsReported()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(int, code);
        focus(focusPath);
        // After the refused save, type 2 keeps its three children in the tree and its three rows
        // in the table.
        verifySaveRefused<TfrmKrv3VeaProperties>(TEditAction(code));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(childIds(tree(), path(tree(), {2})), (QList<int>{4004, 4005, 4006}));
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VEA where veatypeid = 2")), 3);
    }

    // The focused type's actions and row are deleted behind the tree's back, so code 15 shows no
    // dialog and one error containing "не найден" is reported instead.
    void freeNumberOfAVanishedTypeIsReported()
    {
        focus({4});
        exec(QStringLiteral("delete from KRV3_VEA where veatypeid = 4"));
        exec(QStringLiteral("delete from KRV3_VEATYPES where id = 4"));
        QVERIFY(qw::test::noDialog([this] { tree()->DoEditAction(15); }));
        verifyOneError(QStringLiteral("не найден"));
    }

    // Both 6009 and 6010 are ticked, then 6010 is deleted before OK, so its link fails with one
    // error while 6009 is linked.
    void linkToAVanishedResultIsReported()
    {
        focus({3, 4009});
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3BrowseContainer>(
            [](TfrmKrv3BrowseContainer* d) {
                const auto guard = qw::test::closeOnExit(d);
                for (qw::TreeNode* n : allNodes(d->Frame->vst)) {
                    const T3StudyResItem* r = n->recordIf<T3StudyResItem>();
                    // Only results that still have a box are ticked; already linked ones are left
                    // alone.
                    if (r && r->Kind == NodeKind::StudyRes && (r->ID == 6010 || r->ID == 6009) &&
                        n->checkType() == qw::CheckType::CheckBox)
                        d->Frame->vst->setCheckState(n, Qt::Checked);
                }
                exec(QStringLiteral("delete from KRV3_STUDYRES where id = 6010"));
                d->btnOk->click();
            },
            &seen);
        tree()->DoEditAction(16);
        QVERIFY(seen);
        verifyOneError();
        // The other result is linked all the same.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VEA_SRLINKS where veaid = 4009")), 1);
        QCOMPARE(childIds(tree(), path(tree(), {3, 4009, -NodeKind::StudyResLinkFolder})), QList<int>{6009});
    }

    // ---- as a docked window ----------------------------------------------------------------

    void dockedFrame()
    {
        // The frame is built with no parent for the given window kind, and unique_ptr owns it.
        std::unique_ptr<TfrKrv3Tree> frame(CreateKrv3Frame(wtVEACoreTree, nullptr));
        auto* actions = qobject_cast<TfrKrv3VEACoreTree*>(frame.get());
        QVERIFY(actions);
        // The docked actions frame exposes exactly codes 15 and 16.
        QVERIFY(actions->editActions() == (TEditActions{15, 16}));
        frame->Initialize();
        // Applying the docked settings with 2 switches the frame to metaprogram 2, which still
        // shows four types.
        ApplyDockedFrameSettings(frame.get(), wtVEACoreTree, 2);
        QCOMPARE(actions->metaprogramID(), 2);
        QCOMPARE(frame->vst->rootNodeCount(), 4);
        QCOMPARE(frame->vst->text(frame->vst->rootNode(1), 0), QStringLiteral("Регулятивные универсальные учебные действия"));
    }

    void dockedWindowAndItsEditingWindow()
    {
        // The frame docked in the second view runs on metaprogram 1.
        TfrKrv3VEACoreTree* docked = dockedInSecondView(wtVEACoreTree);
        QVERIFY(docked);
        QCOMPARE(docked->metaprogramID(), 1);
        QCOMPARE(docked->vst->rootNodeCount(), 4);
        // The editing window offers codes 15 and 16, and the lambda checks that its frame shows
        // the same program and the same four types.
        verifyEditingWindow(docked, {QStringLiteral("15"), QStringLiteral("16")}, [](TfrKrv3VEACoreTree* f) {
            QCOMPARE(f->metaprogramID(), 1);
            QCOMPARE(f->vst->rootNodeCount(), 4);
        });
    }
};

int main(int argc, char** argv)
{
    // Widget tests need a QApplication before any frame or dialog is made.
    QApplication app(argc, argv);
    TestKrv3Veas test;
    // Runs every private slot as a test, with init and cleanup around each, and returns the
    // failure count as exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_krv3_veas.moc"
