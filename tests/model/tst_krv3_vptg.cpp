// The planned-results tree against the demo model: its levels and what they show, the
// numbering its dialogs use, the synchronisation filter, picking, and the docked window
// that follows the subject announced by the subjects window.
#include "model/Krv3Frames.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3CoreResTree.h"
#include "model/TfrKrv3Subjects.h"
#include "model/TfrKrv3VeaPlanTG.h"
#include "model/TfrKrv3VEATargets.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "model/TfrmKrv3EditorContainer.h"
#include "model/TfrmKrv3VEAPTGProperties.h"
#include "model/TfrmKrv3VPTGFolderProperties.h"
#include "model/TfrmKrv3Main.h"
#include "platform/ui/Messages.h"
#include "tests/model/Krv3FrameFixture.h"
#include "tests/model/Krv3EditedElsewhere.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/model/Krv3TreeWalk.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using krv3test::exec;

namespace {

// Returns the planned-result record that the tree keeps on node n; every helper and test below
// reads ID, Kind, Num, Name and the other fields through it.
const T3VEAPlanTGItem& rec(qw::TreeNode* n) { return n->record<T3VEAPlanTGItem>(); }

// Walks the frame's tree from the root groups along steps and returns the node reached. Each step
// is an ID: a group ID such as 1 or 2, then folder, result or skill IDs. A negative NodeKind value
// steps into the link folder of that kind, as in {1, 5101, 5203, -NodeKind::VptgLinkFolder}. The
// tests expect a null result when no node matches, for example after a deletion.
qw::TreeNode* path(TfrKrv3VeaPlanTG* f, const QList<int>& steps)
{
    return krv3test::walk<T3VEAPlanTGItem>(f, steps);
}

// Lists n's children as bar-separated entries, such as "15|Числа и величины|1", for comparison
// with an expected list. The expected list goes to the helper along with the node, and the caller
// compares the helper's result with that same list.
QStringList describeChildren(TfrKrv3VeaPlanTG* f, qw::TreeNode* n, const QStringList& expected)
{
    return krv3test::describeChildren<T3VEAPlanTGItem>(f, n, expected);
}

// The groups and folders as they show, every level opened, planned results as leaves:
// "1[5101[5201]]" and so on.
QString shape(TfrKrv3VeaPlanTG* f, qw::TreeNode* n = nullptr)
{
    QStringList parts;
    // With no node, the walk starts at the tree's root groups; otherwise it covers n's children.
    const int count = n ? n->childCount() : f->vst->rootNodeCount();
    for (int i = 0; i < count; ++i) {
        qw::TreeNode* c = n ? n->child(i) : f->vst->rootNode(i);
        QString s = QString::number(rec(c).ID);
        // Only groups and folders are opened. A planned result stays a leaf in the shape, so its
        // skills and link folders never show here.
        if (rec(c).Kind == NodeKind::VptgFolder) {
            // Children of a folder may still be pending. Loading them first makes childCount()
            // count what the tree would show. An empty folder still prints its brackets, as in
            // "1[5106[]]".
            f->vst->loadChildren(c);
            s += QLatin1Char('[') + shape(f, c) + QLatin1Char(']');
        }
        parts << s;
    }
    // Entries on one level are joined by single spaces, for example "1[5101[5201]] 2[5104[5207]]".
    // A tree with no root nodes gives the empty string.
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Runs each private slot below as a Qt test against the demo database. The inherited fixture
// supplies the frame m_frame, the message boxes recorded in m_prompts (text and caption), the
// button m_answer that the next question returns, the database file m_file, and focus(), which
// puts the tree's focus on the node at a walk path.
class TestKrv3Vptg : public QObject, private Krv3FrameFixture<TfrKrv3VeaPlanTG, T3VEAPlanTGItem> {
    Q_OBJECT

    TfrKrv3VeaPlanTG* maths() { return m_frame.get(); }

    // The frame as the editing window hosts it: mathematics, system 1.

private slots:
    // Runs before every test. The fixture is opened first, then the set, subject and metaprogram
    // are set, so each test starts from the mathematics set 5004 with both groups at the root.
    void init()
    {
        QVERIFY(openFixture());
        // Set 5004 is the one the docked window shows for subject 1004. The two setters reload
        // only when a value changes (see settersReloadOnlyOnChange).
        m_frame->SetVptgSetID(5004);
        m_frame->SetSubjectID(1004);
        // Metaprogram 1 is what the picker for results of mastering is later expected to carry
        // (linkResultsOfMasteringThroughThePicker).
        m_frame->MetaprogramID = 1;
    }

    // Runs after every test and closes what init opened, so the next test reads the demo data
    // afresh.
    void cleanup() { closeFixture(); }

    // ---- loading and display ----------------------------------------------------------------

    void groups()
    {
        TfrKrv3VeaPlanTG* f = maths();
        // Four columns: the name, the number, the level and the category, as columnsAndFields
        // reads them.
        QCOMPARE(f->vst->columnCount(), 4);
        QCOMPARE(f->vst->rootNodeCount(), 2);
        qw::TreeNode* first = f->vst->rootNode(0);
        QCOMPARE(f->vst->text(first, 0), QStringLiteral("Выпускник научится"));
        QCOMPARE(rec(first).ID, 1);
        // Group 1 carries requirement tag 1. Folders and results made inside a group are stored
        // with that group's tag (see newFolder and newPlannedResultWithSkills).
        QCOMPARE(rec(first).ReqTag, std::uint8_t(1));
        QCOMPARE(rec(first).VptgSetID, 5004);
        QVERIFY(f->vst->text(first, 1).isEmpty());  // a group has no number of its own
        // Image index 1 marks a group in column 0.
        QCOMPARE(f->vst->treeModel()->imageIndex(first, 0), 1);
        QVERIFY(first->hasChildren());

        // A frame that was never given a set shows nothing.
        TfrKrv3VeaPlanTG fresh;
        // Initialize alone, with no set, leaves the root empty. This frame lives only in this test
        // and is not the fixture's frame.
        fresh.Initialize();
        QCOMPARE(fresh.vst->rootNodeCount(), 0);
    }

    void levels_data()
    {
        // steps is a walk path as path() takes it; expected is the ordered list of the children
        // found there.
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("group: its folders")
            << QList<int>{1}
            << QStringList{"15|Числа и величины|1", "15|Арифметические действия|1", "15|Работа с текстовыми задачами|1"};
        // Inside folder 5101, subfolder 5114 comes before the three results, and the results
        // follow in number order.
        QTest::newRow("folder: subfolder first, then the planned results by number")
            << QList<int>{1, 5101}
            << QStringList{"15|Старинные меры|1", "16|читать, записывать, сравнивать|2", "16|группировать числа|2",
                           "16|читать, записывать и сравнивать|2"};
        QTest::newRow("second-level result")
            << QList<int>{1, 5101, 5114} << QStringList{"16|переводить старинные меры|13"};
        // Below a planned result come its skills, then the subject, then the folder of results of
        // mastering. The subject step 1004 in a later row opens the units linked to it.
        QTest::newRow("result: skills, subject, results of mastering")
            << QList<int>{1, 5101, 5201}
            << QStringList{"17|читать и записывать многозначные|3", "17|сравнивать числа|3", "1|Математика|4",
                           "25|Результаты освоения образовательной программы|9"};
        QTest::newRow("result: every kind of child in order")
            << QList<int>{1, 5103, 5206}
            << QStringList{"17|выделять условие|3", "17|записывать решение|3", "1|Математика|4",
                           "18|Выпускник получит возможность научиться|8", "12|Выпускник научится|6",
                           "25|Результаты освоения|9"};
        QTest::newRow("linked units of a subject")
            << QList<int>{1, 5101, 5201, 1004}
            << QStringList{"9|4.1.1. Счёт предметов|5", "9|4.1.2. Сравнение и упорядочение|5"};
        // The negative step enters the result's folder of linked planned results; this link points
        // into another subject.
        QTest::newRow("linked planned results, from another subject")
            << QList<int>{1, 5101, 5203, -NodeKind::VptgLinkFolder}
            << QStringList{"16|2.1.2. проводить несложные наблюдения|2"};
        // A link is stored once but shows from both results: 5208 in group 2 lists the result at
        // its other end.
        QTest::newRow("a link seen from its other end")
            << QList<int>{2, 5105, 5208, -NodeKind::VptgLinkFolder}
            << QStringList{"16|2.3.1. решать арифметическим|2"};
        QTest::newRow("linked targets of learning actions")
            << QList<int>{1, 5103, 5206, -NodeKind::VtgType} << QStringList{"13|1.3.2. использовать знаково|7"};
        QTest::newRow("linked results of mastering")
            << QList<int>{1, 5101, 5201, -NodeKind::StudyResLinkFolder}
            << QStringList{"8|использование начальных|10"};
    }

    void levels()
    {
        QFETCH(QList<int>, steps);
        QFETCH(QStringList, expected);
        // A null path means the demo data no longer has the nodes the row names, and the test
        // stops there.
        qw::TreeNode* n = path(maths(), steps);
        QVERIFY(n);
        QCOMPARE(describeChildren(maths(), n, expected), expected);
    }

    void columnsAndFields()
    {
        TfrKrv3VeaPlanTG* f = maths();
        // Result 5225 sits two folder levels down: group 1, folder 5101, subfolder 5114.
        qw::TreeNode* target = path(f, {1, 5101, 5114, 5225});
        QVERIFY(target);
        QCOMPARE(f->vst->text(target, 0), QStringLiteral("переводить старинные меры длины в современные единицы"));
        QCOMPARE(f->vst->text(target, 1), QStringLiteral("1"));
        QCOMPARE(f->vst->text(target, 2), QStringLiteral("Р"));  // regional level
        QCOMPARE(f->vst->text(target, 3), QStringLiteral("Применение"));
        QCOMPARE(rec(target).ParentID, 5114);
        QCOMPARE(rec(target).BlummID, 3);
        QCOMPARE(rec(target).ReqTag, std::uint8_t(1));
        // The full number joins the group's prefix with the folder, subfolder and result numbers.
        // Here group 1 gives "2.", folder 5101 gives 1, subfolder 5114 gives 4 and the result
        // gives 1, so the number is "2.1.4.1.". The second group on its own gives "3.".
        QCOMPARE(f->GetNodeFullNum(target), QStringLiteral("2.1.4.1."));
        QCOMPARE(f->GetNodeFullNum(f->vst->rootNode(1)), QStringLiteral("3."));
        // The path joins the names from the group down to the given node, each followed by a
        // backslash, so the target's parent 5114 ends in "Старинные меры\".
        QCOMPARE(f->GetNodePath(target->parent()), QStringLiteral("Выпускник научится\\Числа и величины\\Старинные меры\\"));
        // The hint over column 2 is the record's full name, not the level shown in that column.
        QCOMPARE(f->vstGetHint(target, 2), rec(target).Name);
        // A result without a category shows none; a skill has its number but no level.
        exec(QStringLiteral("update KRV3_VPTG set BLUMMID = null where ID = 5201"));
        f->Refresh();
        qw::TreeNode* plain = path(f, {1, 5101, 5201});
        QVERIFY(f->vst->text(plain, 3).isEmpty());
        // A null BLUMMID reads back as -1, and column 3 shows nothing.
        QCOMPARE(rec(plain).BlummID, -1);
        // child(1) is the result's second skill. It shows its own number 2 in column 1 but leaves
        // the level column empty.
        QCOMPARE(f->vst->text(plain->child(1), 1), QStringLiteral("2"));
        QVERIFY(f->vst->text(plain->child(1), 2).isEmpty());
    }

    void settersReloadOnlyOnChange()
    {
        TfrKrv3VeaPlanTG* f = maths();
        qw::TreeNode* first = f->vst->rootNode(0);
        // The first group's children are loaded so that a reload would show up as pending children
        // again.
        f->vst->loadChildren(first);
        // Passing the values set in init changes nothing. The same root node object survives and
        // its three loaded folders stay, which proves no reload took place.
        f->SetVptgSetID(5004);
        f->SetSubjectID(1004);
        QCOMPARE(f->vst->rootNode(0), first);
        QCOMPARE(first->childCount(), 3);
        // A different set does reload. The root is rebuilt with its groups' children pending until
        // opened.
        f->SetVptgSetID(5001);
        QCOMPARE(f->vptgSetID(), 5001);
        QCOMPARE(f->vst->rootNodeCount(), 2);
        QVERIFY(f->vst->rootNode(0)->childrenPending());
        // path() opens group 2 on the way, and the Russian set has one folder there.
        QCOMPARE(path(f, {2})->childCount(), 1);  // Russian has one folder in the second group
    }

    // ---- synchronisation filter ----------------------------------------------------------

    void filter_data()
    {
        // kind is the window type the filter comes from and unit is the ID it names; shown is the
        // expected shape() of the filtered tree.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("shown");
        // Unit 2025 is linked to results in both groups, so both groups stay, each with only the
        // folder and result on the way to a linked result.
        QTest::newRow("unit linked in both groups") << int(wtSubjects) << 2025 << "1[5101[5201]] 2[5104[5207]]";
        QTest::newRow("result in a subfolder") << int(wtSubjects) << 2191 << "1[5101[5114[5225]]]";
        QTest::newRow("two results of one folder") << int(wtSubjects) << 2032 << "2[5105[5208 5209]]";
        // When no planned result is linked to the unit, no group is left, so the shape is empty.
        QTest::newRow("unit without planned results") << int(wtSubjects) << 2027 << "";
        // A filter of the core-tree kind matches nothing here, yet the frame still counts as
        // filtered (checked below).
        QTest::newRow("filter of another kind") << int(wtCoreTree) << 2025 << "";
    }

    void filter()
    {
        QFETCH(int, kind);
        QFETCH(int, unit);
        QFETCH(QString, shown);
        TfrKrv3VeaPlanTG* f = maths();
        TSyncFilter filter;
        filter.Kind = static_cast<std::uint8_t>(kind);
        filter.ID = unit;
        // Valid is set so the frame takes the filter into account; filterOutlivesReloads leaves it
        // at its default.
        filter.Valid = true;
        f->ApplySyncFilter(filter);
        // filtered() is true after any applied filter, even one that leaves the tree empty.
        QVERIFY(f->filtered());
        QCOMPARE(shape(f), shown);
        // Below a planned result nothing is filtered.
        if (unit == 2025 && kind == wtSubjects)
            QCOMPARE(path(f, {1, 5101, 5201})->childCount(), 4);

        f->ClearFilter();
        QVERIFY(!f->filtered());
        // Eight opening brackets are counted. Group 1 has folders 5101, 5102 and 5103 and
        // subfolder 5114, and group 2 has two folders, so the two groups and their six folders
        // make eight, and all of them are back.
        QCOMPARE(shape(f).count(QLatin1Char('[')), 8);  // every group and folder again
    }

    void filterOutlivesReloads()
    {
        TfrKrv3VeaPlanTG* f = maths();
        TSyncFilter filter;
        filter.Kind = wtSubjects;
        filter.ID = 2191;
        f->ApplySyncFilter(filter);
        // A Refresh keeps the filter: the tree rereads and is cut down to the same path again.
        f->Refresh();
        QCOMPARE(shape(f), QStringLiteral("1[5101[5114[5225]]]"));
        // Another subject's set is filtered by the same numbers: its folder "2.1" shows, empty.
        f->SetVptgSetID(5001);
        f->SetSubjectID(1001);
        // Changing set and subject does not clear the filter.
        QVERIFY(f->filtered());
        QCOMPARE(shape(f), QStringLiteral("1[5106[]]"));
    }

    // ---- picking ---------------------------------------------------------------------------

    void pickerCheckBoxes()
    {
        TfrKrv3VeaPlanTG picker;
        // Check mode and the linked IDs are given before Initialize and before the set, so the
        // first load already knows which nodes get check boxes.
        picker.SetCheckMode(true);
        // 5201 counts as already linked, so it gets no check box.
        picker.AddLinkedID(5201);
        picker.Initialize();
        picker.SetVptgSetID(5004);
        qw::TreeNode* group = picker.vst->rootNode(0);
        // Groups never get check boxes.
        QCOMPARE(group->checkType(), qw::CheckType::None);
        qw::TreeNode* target = path(&picker, {1, 5101, 5202});
        QCOMPARE(target->checkType(), qw::CheckType::CheckBox);
        // A folder gets a tri-state box, so its state follows its results; a result gets a plain
        // box.
        QCOMPARE(target->parent()->checkType(), qw::CheckType::TriStateCheckBox);
        QCOMPARE(path(&picker, {1, 5101, 5201})->checkType(), qw::CheckType::None);
        // Nothing below a result is checkable: neither its skills nor its link folders.
        for (int i = 0; i < target->childCount(); ++i)
            QCOMPARE(target->child(i)->checkType(), qw::CheckType::None);  // skills and link folders

        // Checking a folder never opened checks the results below it, not linked ones.
        picker.Refresh();
        group = picker.vst->rootNode(0);
        picker.vst->loadChildren(group);
        qw::TreeNode* folder = group->child(0);
        QVERIFY(folder->childrenPending());
        // Checking a folder whose children are still pending reaches its children. The loop below
        // then finds them loaded and checked.
        picker.vst->setCheckState(folder, Qt::Checked);
        QStringList checked;
        for (int i = 0; i < folder->childCount(); ++i)
            if (folder->child(i)->isChecked())
                checked << QString::number(rec(folder->child(i)).ID);
        // Subfolder 5114 and results 5202 and 5203 are checked in tree order. Result 5201 is
        // linked and stays unchecked.
        QCOMPARE(checked, (QStringList{"5114", "5202", "5203"}));
    }

    // ---- editing ---------------------------------------------------------------------------

    void newFolder_data()
    {
        // focusPath is where the focus stands when the action runs.
        QTest::addColumn<QList<int>>("focusPath");
        // code is the edit action passed to DoEditAction: 4 makes a folder, 5 a subfolder.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("parentId");  // 0: directly in the group, -1: no dialog
        // num is the number the dialog offers before anything is typed.
        QTest::addColumn<int>("num");
        // Group 1 holds three folders, so a new folder offered inside it gets 4.
        QTest::newRow("group focused: into the group") << QList<int>{1} << 4 << 0 << 4;
        QTest::newRow("folder focused: beside it") << QList<int>{1, 5102} << 4 << 0 << 4;
        // With a result focused, the folder goes into that result's folder 5101. That folder
        // already holds subfolder 5114 with number 4, so 5 is offered. A subfolder of 5101 is
        // offered the same number.
        QTest::newRow("result focused: beside it in its folder") << QList<int>{1, 5101, 5202} << 4 << 5101 << 5;
        QTest::newRow("subfolder of a folder") << QList<int>{1, 5101} << 5 << 5101 << 5;
        // A subfolder needs a folder to sit in. With the group focused, action 5 opens no dialog
        // and writes nothing.
        QTest::newRow("subfolder of a group: nothing") << QList<int>{1} << 5 << -1 << 0;
        QTest::newRow("skill focused: nothing") << QList<int>{1, 5101, 5201, 5501} << 4 << -1 << 0;
    }

    void newFolder()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(int, code);
        QFETCH(int, parentId);
        QFETCH(int, num);
        focus(focusPath);
        bool seen = false;
        int offered = 0;
        // The handler is registered before the action that opens the modal dialog; seen records
        // whether it ran.
        qw::test::whenModalShown<TfrmKrv3VPTGFolderProperties>(
            [&](TfrmKrv3VPTGFolderProperties* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Создание раздела/подраздела"));
                // OK stays disabled until a name is typed, and turns enabled as soon as there is
                // one.
                QVERIFY(!d->btnOk->isEnabled());
                // The number is read before OK, so it is the number the dialog offered, not one
                // the user chose.
                offered = d->seNum->value();
                d->leName->insert(QStringLiteral("Геометрические фигуры"));
                QVERIFY(d->btnOk->isEnabled());
                d->btnOk->click();
            },
            &seen);
        maths()->DoEditAction(static_cast<TEditAction>(code));
        // A dialog is expected only in rows that give a parent ID of zero or more.
        QCOMPARE(seen, parentId >= 0);
        const QString rows = QStringLiteral("select count(*) from KRV3_VPTGFOLDERS where name = 'Геометрические фигуры'");
        if (parentId < 0) {
            // In the rows without a dialog, no folder of that name may have been written.
            QCOMPARE(krv3test::scalar(rows), 0);
            return;
        }
        QCOMPARE(offered, num);
        // The folder must be stored once with the set, the group's tag 1 and the offered number.
        // Its parentid is null for a folder directly in a group, and the folder's ID otherwise.
        QCOMPARE(krv3test::scalar(rows + QStringLiteral(" and setid = 5004 and reqtag = 1 and num = %1 and %2")
                                             .arg(num)
                                             .arg(parentId ? QStringLiteral("parentid = %1").arg(parentId)
                                                           : QStringLiteral("parentid is null"))),
                 1);
        // After saving, the new folder is the focused node.
        qw::TreeNode* made = maths()->vst->focusedNode();
        QCOMPARE(rec(made).Name, QStringLiteral("Геометрические фигуры"));
        QCOMPARE(rec(made).Kind, NodeKind::VptgFolder);
        // The new node is added as the last child of its parent, even where sorting by number
        // might place it elsewhere.
        QVERIFY(made == made->parent()->child(made->parent()->childCount() - 1));
        // Read again, the folder stands where it was shown.
        const int id = rec(made).ID;
        // After the reread the folder is found under the same parent, so what the tree showed
        // agrees with what was stored.
        maths()->Refresh();
        QVERIFY(path(maths(), parentId ? QList<int>{1, parentId, id} : QList<int>{1, id}));
        // m_prompts stays empty: no message box came up.
        QVERIFY(m_prompts.isEmpty());
    }

    void editANewTopFolder()
    {
        // A folder just made in a group is edited like one read from the database: its free
        // number is counted in the group.
        focus({2});
        qw::test::whenModalShown<TfrmKrv3VPTGFolderProperties>([](TfrmKrv3VPTGFolderProperties* d) {
            d->leName->insert(QStringLiteral("Новый раздел"));
            d->btnOk->click();
        });
        maths()->DoEditAction(4);
        // In the tree a folder directly in a group carries the group's ID as ParentID, while in
        // the database its parentid is null (see newFolder).
        QCOMPARE(rec(maths()->vst->focusedNode()).ParentID, 2);
        bool seen = false;
        int offered = 0;
        qw::test::whenModalShown<TfrmKrv3VPTGFolderProperties>(
            [&](TfrmKrv3VPTGFolderProperties* d) {
                // Opened for editing, the dialog shows the folder's stored number 3, not a newly
                // offered one.
                QCOMPARE(d->seNum->value(), 3);
                // The first-free box switches the number to the next free one in group 2, which is
                // 4 with numbers 1 to 3 in use. This shows the new folder is counted in its group
                // like one read from the database.
                d->cbFirstFree->click();
                offered = d->seNum->value();
                // Button2 closes the dialog without saving, as in failedFolderWriteIsReported.
                d->Button2->click();
            },
            &seen);
        maths()->DoEditAction(0);
        QVERIFY(seen);
        QCOMPARE(offered, 4);
        QVERIFY(m_prompts.isEmpty());
    }

    void editFolderAndGroup()
    {
        // A group is not edited.
        focus({1});
        // Action 0 edits the focused item. On a group it opens no dialog at all.
        QVERIFY(qw::test::noDialog([&] { maths()->DoEditAction(0); }));
        focus({1, 5103});
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3VPTGFolderProperties>(
            [](TfrmKrv3VPTGFolderProperties* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Изменение текущего раздела/подраздела"));
                QCOMPARE(d->leName->text(), QStringLiteral("Работа с текстовыми задачами"));
                // Folder 5103 is the third folder of group 1.
                QCOMPARE(d->seNum->value(), 3);  // the stored number, not a free one
                // The label before the number shows the group's prefix "2.", the same prefix
                // GetNodeFullNum starts with.
                QCOMPARE(d->lblFirst->text(), QStringLiteral("2."));
                d->leName->setText(QStringLiteral("Текстовые задачи"));
                d->seNum->setValue(7);
                d->btnOk->click();
            },
            &seen);
        maths()->DoEditAction(0);
        QVERIFY(seen);
        QCOMPARE(krv3test::scalar(QStringLiteral("select num from KRV3_VPTGFOLDERS where id = 5103 and name = "
                                                 "'Текстовые задачи'")),
                 7);
        // The tree's number column shows 7 without a Refresh, so the saved values are copied into
        // the node.
        QCOMPARE(maths()->vst->text(maths()->vst->focusedNode(), 1), QStringLiteral("7"));
    }

    void failedFolderWriteIsReported()
    {
        // Number 2 is taken in the group: the database refuses it, the dialog comes back with
        // the number typed and is cancelled; the tree stays as it was.
        focus({1, 5101});
        int shownAgain = 0;
        const auto answering =
            qw::test::answerEachShow<TfrmKrv3VPTGFolderProperties>([&](TfrmKrv3VPTGFolderProperties* d, int time) {
                // On the second showing the dialog is expected to hold the refused number again.
                // It is noted and then cancelled.
                if (time > 0) {
                    shownAgain = d->seNum->value();
                    d->Button2->click();
                    return;
                }
                // Folder 5101 currently has number 1; 2 is the number the database refuses.
                d->seNum->setValue(2);
                d->btnOk->click();
            });
        maths()->DoEditAction(0);
        QCOMPARE(shownAgain, 2);
        // Exactly one message reports the refusal, its text starting with the error label.
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY(m_prompts[0].text.startsWith(QStringLiteral("Текст ошибки: ")));
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Ошибка"));
        // The node keeps number 1, and so does the stored row.
        QCOMPARE(rec(maths()->vst->focusedNode()).Num, 1);
        QCOMPARE(krv3test::scalar(QStringLiteral("select num from KRV3_VPTGFOLDERS where id = 5101")), 1);
    }

    void newPlannedResultWithSkills()
    {
        // With result 5204 focused, the new result goes into the same folder 5102. Two results are
        // there already, so 3 is offered.
        focus({1, 5102, 5204});
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3VEAPTGProperties>(
            [](TfrmKrv3VEAPTGProperties* d) {
                QCOMPARE(d->seNum->value(), 3);
                // The location line is the folder's path as GetNodePath builds it, ending with a
                // backslash.
                QCOMPARE(d->edLocation->text(), QStringLiteral("Выпускник научится\\Арифметические действия\\"));
                QCOMPARE(d->vstConcrete->rootNodeCount(), 0);
                d->memName->setPlainText(QStringLiteral("выполнять устно сложение и вычитание"));
                // actNewConcrete adds a skill. It is stored with the name 'Новое умение' and
                // number 1 (checked below).
                d->actNewConcrete->trigger();
                d->btnOk->click();
            },
            &seen);
        // Action 10 makes a planned result.
        maths()->DoEditAction(10);
        QVERIFY(seen);
        // The new result must be stored in folder 5102 with number 3, set 5004 and group 1's tag.
        const int id = krv3test::scalar(QStringLiteral("select id from KRV3_VPTG where name = 'выполнять устно "
                                                       "сложение и вычитание' and folderid = 5102 and num = 3 and "
                                                       "setid = 5004 and reqtag = 1"));
        QVERIFY(id > 0);
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV3_VPTGCONCRETE where vptgid = %1 and "
                                                 "name = 'Новое умение' and num = 1")
                                      .arg(id)),
                 1);
        qw::TreeNode* made = maths()->vst->focusedNode();
        QCOMPARE(rec(made).ID, id);
        // The focused node is the new result, and it shows a child because a skill was added.
        QVERIFY(made->hasChildren());

        // Directly in a group: the group's tag stands for the folder.
        focus({2});
        qw::test::whenModalShown<TfrmKrv3VEAPTGProperties>([](TfrmKrv3VEAPTGProperties* d) {
            d->memName->setPlainText(QStringLiteral("прямо в группе"));
            d->btnOk->click();
        });
        maths()->DoEditAction(10);
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV3_VPTG where name = 'прямо в группе' and "
                                                 "folderid is null and reqtag = 2 and setid = 5004")),
                 1);
        // No skill was added to this one, and it shows no children.
        QVERIFY(!maths()->vst->focusedNode()->hasChildren());
        QVERIFY(m_prompts.isEmpty());
    }

    void newResultInGroupNumberedWithinTheSet_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("proposed");
        // Group 1 holds three folders of set 5004 and group 2 holds two, so the offers are 4 and
        // 3.
        QTest::newRow("learns: three sections") << 1 << 4;
        QTest::newRow("may learn: two sections") << 2 << 3;
    }
    // A result made directly in a requirement group is offered the next number among what the
    // shown set keeps in that group; other subjects' sets in the same group do not count.
    void newResultInGroupNumberedWithinTheSet()
    {
        QFETCH(int, group);
        QFETCH(int, proposed);
        // One folder numbered 7 is added to each group of another set, 5001, with IDs 5191 and
        // 5192. If they were counted, the offer would be 8.
        for (int tag : {1, 2})
            krv3test::exec(QStringLiteral("insert into KRV3_VPTGFOLDERS (id, setid, reqtag, parentid, num, name, edulevelid) "
                                          "values (%1, 5001, %2, null, 7, 'раздел другого предмета', 1)")
                               .arg(5190 + tag)
                               .arg(tag));
        focus({group});
        int offered = -1;
        qw::test::whenModalShown<TfrmKrv3VEAPTGProperties>([&](TfrmKrv3VEAPTGProperties* d) {
            offered = d->seNum->value();
            // The dialog is cancelled; only the offered number matters here.
            d->btnCancel->click();
        });
        maths()->DoEditAction(10);
        QCOMPARE(offered, proposed);
        QVERIFY(m_prompts.isEmpty());
    }

    // The result and its skills are one unit: a skill the database refuses takes the
    // whole save back, the error is shown and the dialog opens again as it was typed.
    void plannedResultSaveFailingAtThirdSkill()
    {
        // The check constraint makes the database refuse a skill with exactly this name, and only
        // that skill.
        krv3test::exec(QStringLiteral("alter table KRV3_VPTGCONCRETE add constraint TST_NO_THIRD check (name <> "
                                      "'третье умение')"));
        // storedSkills returns the result's skills as stored, one "number|name" entry each.
        const auto stored = [] { return krv3test::storedSkills(5201); };
        const QStringList before = stored();
        QCOMPARE(before.size(), 2);
        focus({1, 5101, 5201});
        qw::TreeNode* target = maths()->vst->focusedNode();
        const QString nameBefore = rec(target).Name;
        // Renaming writes straight into the dialog's skill record and sets Saved to 0, which marks
        // the skill as not yet stored.
        const auto rename = [](TfrmKrv3VEAPTGProperties* d, int i, const QString& name) {
            qw::TreeNode* n = d->vstConcrete->rootNode(i);
            n->record<T3ConcreteItem>().Name = name;
            n->record<T3ConcreteItem>().Saved = 0;
        };
        QStringList typedAgain;
        bool second = false;
        qw::test::whenModalShown<TfrmKrv3VEAPTGProperties>([&](TfrmKrv3VEAPTGProperties* d) {
            d->memName->setPlainText(QStringLiteral("читать числа до миллиона"));
            rename(d, 0, QStringLiteral("первое умение"));
            rename(d, 1, QStringLiteral("второе умение"));
            d->actNewConcrete->trigger();
            rename(d, 2, QStringLiteral("третье умение"));
            // The second handler is registered before OK, so it catches the dialog that comes back
            // after the failed save.
            qw::test::whenModalShown<TfrmKrv3VEAPTGProperties>(
                [&](TfrmKrv3VEAPTGProperties* again) {
                    QCOMPARE(again->memName->toPlainText(), QStringLiteral("читать числа до миллиона"));
                    for (int i = 0; i < again->vstConcrete->rootNodeCount(); ++i) {
                        const T3ConcreteItem& r = again->vstConcrete->rootNode(i)->record<T3ConcreteItem>();
                        // Each skill in the reopened dialog is recorded as number, name and Saved.
                        typedAgain << QString::number(r.Num) + "|" + r.Name + "|" + QString::number(r.Saved);
                    }
                    again->btnCancel->click();
                },
                &second);
            d->btnOk->click();
        });
        maths()->DoEditAction(0);
        QVERIFY(second);
        // All three skills come back as typed, numbered 1 to 3, and none is marked stored. The
        // first two count as unstored again even though they were accepted before the refused one.
        QCOMPARE(typedAgain, (QStringList{"1|первое умение|0", "2|второе умение|0", "3|третье умение|0"}));
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY(m_prompts[0].text.startsWith(QStringLiteral("Текст ошибки: ")));
        QVERIFY2(m_prompts[0].text.contains(QStringLiteral("TST_NO_THIRD")), qPrintable(m_prompts[0].text));
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Ошибка"));
        // Neither the skills nor the result's wording changed in the database: the whole save was
        // undone.
        QCOMPARE(stored(), before);
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV3_VPTG where id = 5201 and name = '%1'")
                                      .arg(nameBefore)),
                 1);
        // The node in the tree still shows the old wording.
        QCOMPARE(rec(target).Name, nameBefore);
        // No transaction is left open on the main database after the failure.
        QVERIFY(!dmKrv3->trnMain.active());
    }

    // A commit that fails after the skills were written leaves them unstored in the dialog
    // opened again: OK there writes the result and every skill change once more.
    void plannedResultCommitFailingAfterTheSkills()
    {
        // The exception, the sequence and the commit trigger together refuse one commit. The
        // trigger fires only while a skill named 'новое умение' is stored, and only when gen_id
        // first returns 1, so the retry commits.
        krv3test::exec(QStringLiteral("create exception T_COMMIT_REFUSED 'фиксация не удалась'"));
        krv3test::exec(QStringLiteral("create sequence T_COMMIT_FAILS"));
        krv3test::exec(QStringLiteral(
            "create trigger T_FAIL_FIRST_COMMIT on transaction commit as begin "
            "if (exists(select 1 from KRV3_VPTGCONCRETE where name = 'новое умение')) then "
            "if (gen_id(T_COMMIT_FAILS, 1) = 1) then exception T_COMMIT_REFUSED; end"));
        const QStringList before = krv3test::storedSkills(5201);
        QCOMPARE(before.size(), 2);
        focus({1, 5101, 5201});
        bool again = false;
        qw::test::whenModalShown<TfrmKrv3VEAPTGProperties>([&](TfrmKrv3VEAPTGProperties* d) {
            // The first skill is deleted and a new one added. After the deletion the old second
            // skill is at index 0 and the new skill at index 1.
            d->vstConcrete->setFocusedNode(d->vstConcrete->rootNode(0));
            d->actDeleteConcrete->trigger();
            d->actNewConcrete->trigger();
            d->vstConcrete->rootNode(1)->record<T3ConcreteItem>().Name = QStringLiteral("новое умение");
            qw::test::whenModalShown<TfrmKrv3VEAPTGProperties>(
                [](TfrmKrv3VEAPTGProperties* d2) { d2->btnOk->click(); }, &again);
            d->btnOk->click();
        });
        maths()->DoEditAction(0);
        QVERIFY(again);
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY2(m_prompts[0].text.contains(QStringLiteral("фиксация не удалась")), qPrintable(m_prompts[0].text));
        // The former second skill is renumbered to 1 with its name unchanged (section takes the
        // part after the first bar), and the new skill is stored as 2.
        QCOMPARE(krv3test::storedSkills(5201), (QStringList{"1|" + before[1].section(QLatin1Char('|'), 1), QStringLiteral("2|новое умение")}));
        QVERIFY(!dmKrv3->trnMain.active());
    }

    void editPlannedResultRemovingEverySkill()
    {
        focus({1, 5101, 5201});
        qw::TreeNode* target = maths()->vst->focusedNode();
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3VEAPTGProperties>(
            [](TfrmKrv3VEAPTGProperties* d) {
                QCOMPARE(d->vstConcrete->rootNodeCount(), 2);
                d->memName->setPlainText(QStringLiteral("читать и записывать числа"));
                // The loop deletes the first skill until none is left.
                while (d->vstConcrete->rootNodeCount() > 0) {
                    d->vstConcrete->setFocusedNode(d->vstConcrete->rootNode(0));
                    d->actDeleteConcrete->trigger();
                }
                d->btnOk->click();
            },
            &seen);
        maths()->DoEditAction(0);
        QVERIFY(seen);
        // No skill rows remain for 5201, while the result itself was saved with its new wording.
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV3_VPTGCONCRETE where vptgid = 5201")), 0);
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV3_VPTG where id = 5201 and folderid = 5101 "
                                                 "and name = 'читать и записывать числа'")),
                 1);
        QCOMPARE(maths()->vst->text(target, 0), QStringLiteral("читать и записывать числа"));
        // Its links are still there to open.
        QVERIFY(target->hasChildren());
        // Removing the skills leaves the subject and the results-of-mastering folder, so two
        // children remain, with the subject first.
        QCOMPARE(target->childCount(), 2);
        QCOMPARE(rec(target->child(0)).Kind, NodeKind::Subject);
    }

    // ---- a second workstation -----------------------------------------------------------------

    // Another workstation (A) changes planned result 5201 while this tree (B) shows what it
    // read earlier. B's dialog opens on the result as stored now, and its save writes only
    // what B changed; a wording both changed is asked about, naming the result and both
    // wordings, and a declined answer leaves A's wording.
    void plannedResultEditedAtTwoWorkstations_data()
    {
        QTest::addColumn<QString>("otherBefore"); // A's write before B opens the dialog
        QTest::addColumn<QString>("otherDuring"); // A's write while B's dialog is open
        QTest::addColumn<QString>("typedName");   // empty: B leaves the wording
        QTest::addColumn<int>("category");        // B's category (stored: 1); 0: B leaves it
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("changes"); // B's save, from the state A left

        const QString stored = QStringLiteral("читать, записывать, сравнивать, упорядочивать числа от нуля до миллиона");
        const QString aName = stored + QStringLiteral(" (А)");
        const QString rename = QStringLiteral("update KRV3_VPTG set name = name || ' (А)' where id = 5201");
        const QString bName = QStringLiteral("читать числа");
        // A change entry reads table, row ID, column, then the old value => the new one.
        const QString category = QStringLiteral("KRV3_VPTG 5201 BLUMMID: 1 => 3");
        QTest::newRow("A reworded before B opened")
            << rename << QString() << QString() << 3 << int(QMessageBox::Yes) << QStringList() << QStringList{category};
        QTest::newRow("A reworded while B's dialog was open")
            << QString() << rename << QString() << 3 << int(QMessageBox::Yes) << QStringList() << QStringList{category};
        // A's category 5 is kept because B leaves the category. B's new wording replaces the
        // stored one without a question.
        QTest::newRow("A changed the category, B rewords")
            << QString() << QStringLiteral("update KRV3_VPTG set blummid = 5 where id = 5201") << bName << 0
            << int(QMessageBox::Yes) << QStringList()
            << QStringList{QStringLiteral("KRV3_VPTG 5201 NAME: '%1' => '%2'").arg(stored, bName)};
        QTest::newRow("both reworded, B replaces")
            << QString() << rename << bName << 0 << int(QMessageBox::Yes)
            << QStringList{QStringLiteral("планируемый результат «%1»").arg(bName), QStringLiteral("«%1»").arg(aName)}
            << QStringList{QStringLiteral("KRV3_VPTG 5201 NAME: '%1' => '%2'").arg(aName, bName)};
        QTest::newRow("both reworded, B declines")
            << QString() << rename << bName << 3 << int(QMessageBox::No)
            << QStringList{QStringLiteral("«%1»").arg(bName), QStringLiteral("формулировка")} << QStringList{category};
    }

    void plannedResultEditedAtTwoWorkstations()
    {
        QFETCH(QString, otherBefore);
        QFETCH(QString, otherDuring);
        QFETCH(QString, typedName);
        QFETCH(int, category);
        QFETCH(int, answer);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, changes);
        focus({1, 5101, 5201});
        qw::TreeNode* n = maths()->vst->focusedNode();
        if (!otherBefore.isEmpty())
            qw::test::execAsOtherWorkstation(m_file->path(), otherBefore);
        const QString nameSql = QStringLiteral("select name from KRV3_VPTG where id = 5201");
        // The wording as stored now, read over another connection, is what the dialog must open
        // with.
        const QString openedOn = qw::test::scalarAsOtherWorkstation(m_file->path(), nameSql).toString();
        std::optional<qw::test::DbSnapshot> before;
        // With no write during the dialog, the reference snapshot is taken here. Otherwise it is
        // taken inside the handler after A's write, so the compared changes are B's alone.
        if (otherDuring.isEmpty())
            before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        QString shownName;
        bool shown = false;
        qw::test::whenModalShown<TfrmKrv3VEAPTGProperties>(
            [&](TfrmKrv3VEAPTGProperties* d) {
                shownName = d->memName->toPlainText();
                if (!otherDuring.isEmpty()) {
                    qw::test::execAsOtherWorkstation(m_file->path(), otherDuring);
                    before = qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams());
                }
                if (!typedName.isEmpty())
                    d->memName->setPlainText(typedName);
                // A category of 0 in the row means B leaves the combo box as it was.
                if (category > 0)
                    TdmKrv3::SelectComboID(d->cbBlumm, category);
                d->btnOk->click();
            },
            &shown);
        // m_answer is set before the action, so any question the save asks gets this button.
        m_answer = answer;
        maths()->DoEditAction(0);
        QVERIFY(shown);
        QCOMPARE(shownName, openedOn);
        // A question comes up only in rows that list parts of its text; otherwise there is none.
        QCOMPARE(m_prompts.size(), asked.isEmpty() ? 0 : 1);
        for (const QString& part : asked)
            QVERIFY2(m_prompts[0].text.contains(part), qPrintable(m_prompts[0].text));
        QVERIFY(before);
        // The difference between the database now and the reference snapshot must be exactly B's
        // listed changes.
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(*before), changes);
        // The tree shows the result as stored.
        QCOMPARE(rec(n).Name, qw::test::scalarAsOtherWorkstation(m_file->path(), nameSql).toString());
    }

    // A folder's dialog the same way: opened as stored, only what was changed written.
    void folderEditedAtTwoWorkstations_data()
    {
        QTest::addColumn<bool>("beforeOpening"); // A renames before B opens, else while open
        QTest::addColumn<QString>("typedName");  // empty: B leaves the name
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("changes");
        const QString renumbered = QStringLiteral("KRV3_VPTGFOLDERS 5103 NUM: 3 => 7");
        QTest::newRow("A renamed before B opened, B renumbers")
            << true << QString() << int(QMessageBox::Yes) << false << QStringList{renumbered};
        QTest::newRow("A renamed while B's dialog was open, B renumbers")
            << false << QString() << int(QMessageBox::Yes) << false << QStringList{renumbered};
        // Declined, A's name stays, but B's renumbering to 7 is still written.
        QTest::newRow("both renamed, B declines")
            << false << QStringLiteral("Задачи (Б)") << int(QMessageBox::No) << true << QStringList{renumbered};
        QTest::newRow("both renamed, B replaces")
            << false << QStringLiteral("Задачи (Б)") << int(QMessageBox::Yes) << true
            << QStringList{renumbered, QStringLiteral("KRV3_VPTGFOLDERS 5103 NAME: 'Задачи (А)' => 'Задачи (Б)'")};
    }

    void folderEditedAtTwoWorkstations()
    {
        QFETCH(bool, beforeOpening);
        QFETCH(QString, typedName);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QStringList, changes);
        focus({1, 5103});
        const QString rename = QStringLiteral("update KRV3_VPTGFOLDERS set name = 'Задачи (А)' where id = 5103");
        std::optional<qw::test::DbSnapshot> before;
        if (beforeOpening) {
            // Renamed by A before opening, the reference snapshot is taken at once. The dialog is
            // then expected to show A's name.
            qw::test::execAsOtherWorkstation(m_file->path(), rename);
            before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        }
        QString shownName;
        bool shown = false;
        qw::test::whenModalShown<TfrmKrv3VPTGFolderProperties>(
            [&](TfrmKrv3VPTGFolderProperties* d) {
                shownName = d->leName->text();
                if (!beforeOpening) {
                    qw::test::execAsOtherWorkstation(m_file->path(), rename);
                    before = qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams());
                }
                if (!typedName.isEmpty())
                    d->leName->setText(typedName);
                // In every row B changes the number to 7, so that change must always be stored.
                d->seNum->setValue(7);
                d->btnOk->click();
            },
            &shown);
        m_answer = answer;
        maths()->DoEditAction(0);
        QVERIFY(shown);
        QCOMPARE(shownName, beforeOpening ? QStringLiteral("Задачи (А)") : QStringLiteral("Работа с текстовыми задачами"));
        QCOMPARE(m_prompts.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY2(m_prompts[0].text.contains(QStringLiteral("раздел «Задачи (Б)»")) &&
                         m_prompts[0].text.contains(QStringLiteral("«Задачи (А)»")),
                     qPrintable(m_prompts[0].text));
        QVERIFY(before);
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(*before), changes);
    }

    // The skills of a planned result: B's save writes only the skills and the values B
    // changed; a skill A reworded keeps A's wording unless B reworded it too and replaces it,
    // and a skill A deleted is not stored again, and B is told.
    void skillsEditedAtTwoWorkstations_data()
    {
        QTest::addColumn<QString>("other");      // A's write while B's dialog is open
        QTest::addColumn<QString>("typedSkill"); // B rewords the first skill; empty: B moves it down
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("told");   // what the one message says
        QTest::addColumn<QStringList>("changes");
        const QString reword =
            QStringLiteral("update KRV3_VPTGCONCRETE set name = 'читать многозначные числа (А)' where id = 5501");
        // A's rewording is left alone. B's move down is stored as the exchange of numbers 1 and 2.
        QTest::newRow("A reworded a skill, B moves it down")
            << reword << QString() << int(QMessageBox::Yes) << QStringList()
            << QStringList{QStringLiteral("KRV3_VPTGCONCRETE 5501 NUM: 1 => 2"),
                           QStringLiteral("KRV3_VPTGCONCRETE 5502 NUM: 2 => 1")};
        // A move is an exchange of the places read: over places A changed meanwhile it is not
        // stored, and B is told.
        QTest::newRow("A exchanged the two skills, B moves the first down")
            << QStringLiteral("update KRV3_VPTGCONCRETE set num = 3 - num where id in (5501, 5502)") << QString()
            << int(QMessageBox::Yes) << QStringList{QStringLiteral("перемещение не сохранено")} << QStringList();
        QTest::newRow("A moved the second skill away, B moves the first down")
            << QStringLiteral("update KRV3_VPTGCONCRETE set num = 7 where id = 5502") << QString()
            << int(QMessageBox::Yes) << QStringList{QStringLiteral("перемещение не сохранено")} << QStringList();
        // A's third skill uses number 3 and does not touch places 1 and 2, so B's exchange is
        // still stored.
        QTest::newRow("A added a skill, B moves the first down")
            << QStringLiteral("insert into KRV3_VPTGCONCRETE (id, vptgid, num, name) values (5599, 5201, 3, 'третье')")
            << QString() << int(QMessageBox::Yes) << QStringList()
            << QStringList{QStringLiteral("KRV3_VPTGCONCRETE 5501 NUM: 1 => 2"),
                           QStringLiteral("KRV3_VPTGCONCRETE 5502 NUM: 2 => 1")};
        QTest::newRow("both reworded a skill, B declines")
            << reword << QStringLiteral("записывать числа (Б)") << int(QMessageBox::No)
            << QStringList{QStringLiteral("умение «записывать числа (Б)»"),
                           QStringLiteral("«читать многозначные числа (А)»")}
            << QStringList();
        QTest::newRow("both reworded a skill, B replaces")
            << reword << QStringLiteral("записывать числа (Б)") << int(QMessageBox::Yes)
            << QStringList{QStringLiteral("умение «записывать числа (Б)»")}
            << QStringList{QStringLiteral("KRV3_VPTGCONCRETE 5501 NAME: 'читать многозначные числа (А)' => "
                                          "'записывать числа (Б)'")};
        // The skill A deleted is not stored again. The message says it was deleted and names it by
        // its old wording.
        QTest::newRow("A deleted the skill B rewords")
            << QStringLiteral("delete from KRV3_VPTGCONCRETE where id = 5501") << QStringLiteral("записывать числа (Б)")
            << int(QMessageBox::Yes)
            << QStringList{QStringLiteral("удалено"), QStringLiteral("умение «читать и записывать многозначные числа»")}
            << QStringList();
    }

    void skillsEditedAtTwoWorkstations()
    {
        QFETCH(QString, other);
        QFETCH(QString, typedSkill);
        QFETCH(int, answer);
        QFETCH(QStringList, told);
        QFETCH(QStringList, changes);
        focus({1, 5101, 5201});
        std::optional<qw::test::DbSnapshot> before;
        bool shown = false;
        qw::test::whenModalShown<TfrmKrv3VEAPTGProperties>(
            [&](TfrmKrv3VEAPTGProperties* d) {
                QCOMPARE(d->vstConcrete->rootNodeCount(), 2);
                // A writes while the dialog is open, and the snapshot is taken just after, over a
                // separate connection.
                qw::test::execAsOtherWorkstation(m_file->path(), other);
                before = qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams());
                qw::TreeNode* first = d->vstConcrete->rootNode(0);
                d->vstConcrete->setFocusedNode(first);
                // An empty typedSkill moves the first skill down; otherwise the first skill is
                // reworded in place and marked unstored.
                if (typedSkill.isEmpty()) {
                    d->actMoveDown->trigger();
                } else {
                    first->record<T3ConcreteItem>().Name = typedSkill;
                    first->record<T3ConcreteItem>().Saved = 0;
                }
                d->btnOk->click();
            },
            &shown);
        m_answer = answer;
        maths()->DoEditAction(0);
        QVERIFY(shown);
        // One message comes up only in rows that list what it says.
        QCOMPARE(m_prompts.size(), told.isEmpty() ? 0 : 1);
        for (const QString& part : told)
            QVERIFY2(m_prompts[0].text.contains(part), qPrintable(m_prompts[0].text));
        QVERIFY(before);
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(*before), changes);
    }

    // Both workstations add a skill to one planned result: the number offered here was taken
    // meanwhile, so this one gets the next, and no two skills share a number.
    void skillAddedAtBothWorkstations()
    {
        focus({1, 5101, 5201});
        bool shown = false;
        qw::test::whenModalShown<TfrmKrv3VEAPTGProperties>(
            [&](TfrmKrv3VEAPTGProperties* d) {
                // A stores a third skill with number 3 after B's dialog has read only two skills.
                qw::test::execAsOtherWorkstation(
                    m_file->path(),
                    QStringLiteral("insert into KRV3_VPTGCONCRETE (id, vptgid, num, name) values (5599, 5201, 3, 'умение (А)')"));
                // The new skill added here is offered number 3 from what the dialog read, and it
                // is the third root node.
                d->actNewConcrete->trigger();
                d->vstConcrete->rootNode(2)->record<T3ConcreteItem>().Name = QStringLiteral("умение (Б)");
                d->btnOk->click();
            },
            &shown);
        maths()->DoEditAction(0);
        QVERIFY(shown);
        QVERIFY(m_prompts.isEmpty());
        // A's skill keeps 3 and B's moves on to 4, with no message.
        QCOMPARE(krv3test::storedSkills(5201),
                 (QStringList{QStringLiteral("1|читать и записывать многозначные числа"),
                              QStringLiteral("2|сравнивать числа с помощью знаков >, < и ="), QStringLiteral("3|умение (А)"),
                              QStringLiteral("4|умение (Б)")}));
    }

    // A planned result or folder deleted at another workstation: its dialog does not open,
    // the user is told and the item leaves the tree; deleted while the dialog is open,
    // nothing is written back (the result is not made again, nor its skills), whether its
    // name was typed, a skill added or edited in place, or nothing changed. A skill typed for
    // the result is named in the message, not dropped without a word.
    void itemDeletedElsewhere_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<QString>("del");
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("whileOpen");
        // The tests look for these words inside typed, so "name and skill added" both retypes the
        // name and adds a skill.
        QTest::addColumn<QString>("typed");  // name, skill added, skill edited, nothing
        // alsoNamed is a skill that must also be named in the message; it is empty when there is
        // none.
        QTest::addColumn<QString>("alsoNamed");
        const QString result = QStringLiteral("delete from KRV3_VPTG where id = 5201");
        const QString folder = QStringLiteral("delete from KRV3_VPTGFOLDERS where id = 5103");
        const QString resultName = QStringLiteral(
            "планируемый результат «читать, записывать, сравнивать, упорядочивать числа от нуля до миллиона»");
        const QString folderName = QStringLiteral("раздел «Работа с текстовыми задачами»");
        const QList<int> resultPath{1, 5101, 5201}, folderPath{1, 5103};
        QTest::newRow("planned result, before the dialog")
            << resultPath << result << resultName << false << "name and skill added" << QString();
        QTest::newRow("planned result, while the dialog is open")
            << resultPath << result << resultName << true << "name and skill added" << QString();
        QTest::newRow("planned result, while the dialog is open, nothing changed")
            << resultPath << result << resultName << true << "nothing" << QString();
        QTest::newRow("planned result, while the dialog is open, a skill added")
            << resultPath << result << resultName << true << "skill added" << "умение «Новое умение»";
        QTest::newRow("planned result, while the dialog is open, a skill edited in place")
            << resultPath << result << resultName << true << "skill edited" << "умение «читать числа вслух»";
        QTest::newRow("folder, before the dialog") << folderPath << folder << folderName << false << "name" << QString();
        QTest::newRow("folder, while the dialog is open")
            << folderPath << folder << folderName << true << "name" << QString();
        QTest::newRow("folder, while the dialog is open, nothing changed")
            << folderPath << folder << folderName << true << "nothing" << QString();
    }

    void itemDeletedElsewhere()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(QString, del);
        QFETCH(QString, named);
        QFETCH(bool, whileOpen);
        QFETCH(QString, typed);
        QFETCH(QString, alsoNamed);
        focus(focusPath);
        // The helper runs A's delete before or during the dialog as whileOpen says. It expects the
        // item named in the message and checks what is written. The lambda registers the handler
        // for the right dialog, which must end by calling answer, and the last argument runs the
        // edit.
        krv3test::verifyDeletedElsewhere(
            m_file->path(), del, whileOpen, named, m_prompts,
            [&](const std::function<void(QDialog*)>& answer, bool* shown) {
                // A three-step path is a planned result; a two-step path is a folder.
                if (focusPath.size() == 3)
                    qw::test::whenModalShown<TfrmKrv3VEAPTGProperties>(
                        [answer, typed](TfrmKrv3VEAPTGProperties* d) {
                            if (typed.contains(QLatin1String("name")))
                                d->memName->setPlainText(QStringLiteral("читать числа"));
                            if (typed.contains(QLatin1String("skill added")))
                                d->actNewConcrete->trigger();
                            if (typed == QLatin1String("skill edited")) {
                                T3ConcreteItem& r = d->vstConcrete->rootNode(0)->record<T3ConcreteItem>();
                                r.Name = QStringLiteral("читать числа вслух");
                                r.Saved = 0;
                            }
                            answer(d);
                        },
                        shown);
                else
                    qw::test::whenModalShown<TfrmKrv3VPTGFolderProperties>(
                        [answer, typed](TfrmKrv3VPTGFolderProperties* d) {
                            if (typed == QLatin1String("name"))
                                d->leName->setText(QStringLiteral("Задачи"));
                            answer(d);
                        },
                        shown);
            },
            [this] { maths()->DoEditAction(0); });
        // If the helper failed, m_prompts may be empty, so the checks below are skipped.
        if (QTest::currentTestFailed())
            return;
        if (!alsoNamed.isEmpty())
            QVERIFY2(m_prompts[0].text.contains(alsoNamed), qPrintable(m_prompts[0].text));
        // The item has left the tree: walking its path finds nothing.
        QVERIFY(!path(maths(), focusPath));
    }

    void deleteItemsAndLinks_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("gone");  // a count that must be 0 afterwards
        QTest::addColumn<int>("folderLeft");  // children the parent keeps; -1: the parent went too
        // Deleting folder 5103 also removes result 5206 below it, and group 1 keeps its other two
        // folders.
        QTest::newRow("folder") << QList<int>{1, 5103} << "Вы действительно хотите удалить раздел (подраздел) \r\"Работа "
                                                          "с текстовыми задачами\"?\rВсе связанные с этим элементом "
                                                          "данные будут потеряны!"
                                << "select count(*) from KRV3_VPTG where id = 5206" << 2;
        // Result 5202 goes, and folder 5101 keeps subfolder 5114 and two results.
        QTest::newRow("planned result") << QList<int>{1, 5101, 5202} << "Вы действительно хотите удалить элемент \r\""
                                                                        "группировать числа по заданному или "
                                                                        "самостоятельно установленному признаку\"?\r"
                                                                        "Все связанные с этим элементом данные будут "
                                                                        "потеряны!"
                                        << "select count(*) from KRV3_VPTG where id = 5202" << 3;
        // Deleting a link asks a shorter question. All links of 5203, in either direction, go, and
        // the link folder remains with no children.
        QTest::newRow("linked planned result")
            << QList<int>{1, 5101, 5203, -NodeKind::VptgLinkFolder, 5216} << "Удалить выделенную связь?"
            << "select count(*) from KRV3_VPTG_VPTGLINKS where 5203 in (vptgid, vptgidlink)" << 0;
        QTest::newRow("linked target") << QList<int>{1, 5103, 5206, -NodeKind::VtgType, 4513}
                                       << "Удалить выделенную связь?"
                                       << "select count(*) from KRV3_VPTG_VTGLINKS where vptgid = 5206" << 0;
        // Deleting the last result of mastering also removes its link folder, so result 5201 loses
        // one child.
        QTest::newRow("last linked result of mastering: its folder goes too")
            << QList<int>{1, 5101, 5201, -NodeKind::StudyResLinkFolder, 6009} << "Удалить выделенную связь?"
            << "select count(*) from KRV3_VPTG_SRLINKS where vptgid = 5201" << -1;
    }

    void deleteItemsAndLinks()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(QString, question);
        QFETCH(QString, gone);
        QFETCH(int, folderLeft);
        focus(focusPath);
        qw::TreeNode* parent = maths()->vst->focusedNode()->parent();
        qw::TreeNode* grandparent = parent->parent();
        // The grandparent's child count is taken before anything is deleted, for the row where the
        // parent goes too.
        const int siblings = grandparent ? grandparent->childCount() : 0;

        // Answered no, nothing changes.
        m_answer = QMessageBox::No;
        // Action 1 deletes the focused item after asking.
        maths()->DoEditAction(1);
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].text, question);
        // The question's caption is "Запрос", and the answer No must leave the rows in place.
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Запрос"));
        QVERIFY(krv3test::scalar(gone) > 0);

        m_answer = QMessageBox::Yes;
        maths()->DoEditAction(1);
        QCOMPARE(krv3test::scalar(gone), 0);
        if (folderLeft >= 0) {
            // Rows with folderLeft >= 0 check the parent's count; rows with -1 check that the
            // grandparent has one child fewer.
            QCOMPARE(parent->childCount(), folderLeft);
        } else {
            QCOMPARE(grandparent->childCount(), siblings - 1);
        }
    }

    void deleteRefusesGroupsAndSkills()
    {
        // Neither a group nor a skill can be deleted with action 1, and no question is asked for
        // either.
        for (const QList<int>& steps : {QList<int>{1}, QList<int>{1, 5101, 5201, 5501}}) {
            focus(steps);
            maths()->DoEditAction(1);
        }
        QVERIFY(m_prompts.isEmpty());
    }

    void linkPlannedResultsThroughThePicker()
    {
        // From a link: the owner is the result that holds it.
        focus({1, 5101, 5203, -NodeKind::VptgLinkFolder, 5216});
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3BrowseContainer>(
            [](TfrmKrv3BrowseContainer* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Обзор планируемых результатов"));
                // The browse dialog hosts a planned-results tree in check mode for the same set.
                auto* picker = qobject_cast<TfrKrv3VeaPlanTG*>(d->Frame);
                QVERIFY(picker && picker->checkMode());
                QCOMPARE(picker->vptgSetID(), 5004);
                // The picker knows both the owner 5203 and its existing link 5216 as linked.
                QVERIFY(picker->IsLinkedID(5203) && picker->IsLinkedID(5216));
                qw::TreeNode* folder = path(picker, {1, 5101});
                // In folder 5101, child 0 is subfolder 5114, followed by results 5201, 5202 and
                // 5203 in number order.
                QCOMPARE(rec(folder->child(3)).ID, 5203);
                // The owner itself gets no check box, as linked IDs never do (see
                // pickerCheckBoxes).
                QCOMPARE(folder->child(3)->checkType(), qw::CheckType::None);  // the owner itself
                picker->vst->setCheckState(folder->child(1), Qt::Checked);  // 5201
                d->btnOk->click();
            },
            &seen);
        // Action 11 links planned results through this picker.
        maths()->DoEditAction(11);
        QVERIFY(seen);
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV3_VPTG_VPTGLINKS where vptgid = 5203 and "
                                                 "vptgidlink = 5201")),
                 1);
        qw::TreeNode* owner = path(maths(), {1, 5101, 5203});
        // The owner's link folder now lists 5201 as 2.1.1 before the existing 2.1.2.
        QCOMPARE(describeChildren(maths(), path(maths(), {1, 5101, 5203, -NodeKind::VptgLinkFolder}),
                                  {"16|2.1.1. читать|2", "16|2.1.2. проводить|2"}),
                 (QStringList{"16|2.1.1. читать|2", "16|2.1.2. проводить|2"}));
        QVERIFY(owner->hasChildren());
        QVERIFY(m_prompts.isEmpty());
    }

    void linkResultsOfMasteringThroughThePicker()
    {
        focus({1, 5101, 5202});
        // Result 5202 has no result of mastering linked yet, so the link folder checked at the end
        // is a new one.
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV3_VPTG_SRLINKS where vptgid = 5202")), 0);
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3BrowseContainer>(
            [](TfrmKrv3BrowseContainer* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Обзор результатов освоения образовательной программы"));
                auto* picker = qobject_cast<TfrKrv3CoreResTree*>(d->Frame);
                QVERIFY(picker && picker->checkMode());
                // The picker carries the metaprogram set on the frame in init.
                QCOMPARE(picker->metaprogramID(), 1);
                // The children of every node the walk reaches are loaded, so the loop after it can
                // look at every level.
                for (qw::TreeNode* n = picker->vst->firstNode(); n; n = picker->vst->nextNode(n))
                    picker->vst->loadChildren(n);
                for (qw::TreeNode* n : picker->vst->nodes()) {
                    const T3StudyResItem* r = n->recordIf<T3StudyResItem>();
                    // Only a node of kind StudyRes with ID 6009 is checked.
                    if (r && r->ID == 6009 && r->Kind == NodeKind::StudyRes)
                        picker->vst->setCheckState(n, Qt::Checked);
                }
                d->btnOk->click();
            },
            &seen);
        // Action 18 links results of mastering through this picker.
        maths()->DoEditAction(18);
        QVERIFY(seen);
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV3_VPTG_SRLINKS where vptgid = 5202 and "
                                                 "studyresid = 6009")),
                 1);
        qw::TreeNode* owner = path(maths(), {1, 5101, 5202});
        // The new link folder is the owner's last child.
        QCOMPARE(rec(owner->child(owner->childCount() - 1)).Kind, NodeKind::StudyResLinkFolder);
        QVERIFY(m_prompts.isEmpty());
    }

    void linkUUDTargetsThroughThePicker()
    {
        // From a linked target: the owner is the planned result that holds it (5202 is
        // linked to 4514 in the demo model).
        focus({1, 5101, 5202, -NodeKind::VtgType, 4514});
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3BrowseContainer>(
            [](TfrmKrv3BrowseContainer* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Обзор целей УУД"));
                auto* picker = qobject_cast<TfrKrv3VEATargets*>(d->Frame);
                QVERIFY(picker && picker->checkMode());
                // The targets picker is opened on education stage 1 and the frame's metaprogram.
                QCOMPARE(picker->eduStageID(), 1);
                QCOMPARE(picker->MetaprogramID, 1);
                QVERIFY(picker->IsLinkedID(4514));
                // The targets picker is walked with the same step lists, using its own record
                // type.
                qw::TreeNode* linked = krv3test::walk<T3VEATargetItem>(picker, {1, 4503, 4514}, false);
                QVERIFY(linked);
                // The existing link 4514 has no check box; 4509, not yet linked, has one.
                QCOMPARE(linked->checkType(), qw::CheckType::None);
                qw::TreeNode* target = krv3test::walk<T3VEATargetItem>(picker, {1, 4502, 4509}, false);
                QVERIFY(target);
                QCOMPARE(target->checkType(), qw::CheckType::CheckBox);
                picker->vst->setCheckState(target, Qt::Checked);
                d->btnOk->click();
            },
            &seen);
        // Action 12 links targets of learning actions through this picker.
        maths()->DoEditAction(12);
        QVERIFY(seen);
        // Any message that came up is shown in the failure text.
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts[0].text));
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV3_VPTG_VTGLINKS where vptgid = 5202 and "
                                                 "vtgid = 4509")),
                 1);
        // The targets folder now lists 4509 as 1.3.3 after the existing 1.2.1.
        QCOMPARE(describeChildren(maths(), path(maths(), {1, 5101, 5202, -NodeKind::VtgType}),
                                  {"13|1.2.1. принимать и сохранять|7", "13|1.3.3. проводить сравнение|7"}),
                 (QStringList{"13|1.2.1. принимать и сохранять|7", "13|1.3.3. проводить сравнение|7"}));
    }

    // The result's targets sit in one folder per requirement group; started from a target
    // in one of them, the picker still knows those of the other as linked.
    void targetsPickerKnowsEveryGroupsLinks()
    {
        // The stored procedure links target 4520 to result 5202, in the folder of the other
        // requirement group.
        krv3test::exec(QStringLiteral("execute procedure KRV3_ADDVPTGVTGLINK(4520, 5202)"));
        focus({1, 5101, 5202, -NodeKind::VtgType, 4514});
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3BrowseContainer>(
            [](TfrmKrv3BrowseContainer* d) {
                auto* picker = qobject_cast<TfrKrv3VEATargets*>(d->Frame);
                QVERIFY(picker);
                QVERIFY(picker->IsLinkedID(4514));
                QVERIFY(picker->IsLinkedID(4520));
                // Only what the picker knows on opening is checked here, so the dialog is
                // cancelled.
                d->btnCancel->click();
            },
            &seen);
        maths()->DoEditAction(12);
        QVERIFY(seen);
    }

    // ---- in the main window ----------------------------------------------------------------

    void dockedWindowFollowsTheSubjectAndTheFilter()
    {
        frmKrv3Main->resize(1000, 700);
        frmKrv3Main->show();
        // The action state, the systems menu and the views are built in this order before the
        // view's windows are searched.
        frmKrv3Main->ActionList1Update();
        frmKrv3Main->FillSystemsMenu();
        frmKrv3Main->BuildViews();
        TfrKrv3Subjects* subjects = nullptr;
        TfrKrv3VeaPlanTG* planned = nullptr;
        // The subjects window and the planned-results window are found by their window types in
        // the active view.
        for (const auto& w : frmKrv3Main->ActiveView()->Windows) {
            if (w->WindowType == wtSubjects)
                subjects = qobject_cast<TfrKrv3Subjects*>(w->Frame);
            if (w->WindowType == wtVeaPlanTG)
                planned = qobject_cast<TfrKrv3VeaPlanTG*>(w->Frame);
        }
        QVERIFY(subjects && planned);
        QCOMPARE(planned->MetaprogramID, 1);
        // Until a subject is announced, the docked tree shows nothing.
        QCOMPARE(planned->vst->rootNodeCount(), 0);

        // A node deep in mathematics announces the subject; the window shows its set.
        subjects->vst->loadChildren(subjects->vst->rootNode(3));
        qw::TreeNode* section = subjects->vst->rootNode(3)->child(0);
        subjects->vst->loadChildren(section);
        qw::TreeNode* unit = section->child(1);
        QCOMPARE(unit->record<T3SubjectItem>().ID, 2025);
        // Focusing the unit announces its subject 1004. The planned-results window then takes set
        // 5004 and loads both groups.
        subjects->vst->setFocusedNode(unit);
        QCOMPARE(planned->subjectID(), 1004);
        QCOMPARE(planned->vptgSetID(), 5004);
        QCOMPARE(planned->vst->rootNodeCount(), 2);

        // Synchronising on the unit restricts only the planned results.
        subjects->vst->setFocus();
        frmKrv3Main->actSync->trigger();
        QVERIFY(planned->filtered());
        QVERIFY(!subjects->filtered());
        // The shape is the one filter() expects for unit 2025.
        QCOMPARE(shape(planned), QStringLiteral("1[5101[5201]] 2[5104[5207]]"));

        // The editing window shows the same set, unfiltered, with this tree's actions.
        planned->vst->setFocusedNode(planned->vst->rootNode(0));
        planned->vst->setFocus();
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3EditorContainer>(
            [](TfrmKrv3EditorContainer* ed) {
                auto* f = qobject_cast<TfrKrv3VeaPlanTG*>(ed->Frame);
                QVERIFY(f);
                QCOMPARE(f->subjectID(), 1004);
                QCOMPARE(f->vptgSetID(), 5004);
                QCOMPARE(f->MetaprogramID, 1);
                // The editor's own frame is unfiltered even though the docked one is filtered.
                QVERIFY(!f->filtered());
                QCOMPARE(f->vst->rootNodeCount(), 2);
                QStringList codes;
                for (QAction* a : ed->tb->actions())
                    if (!a->isSeparator())
                        codes << QString::number(a->data().toInt());
                // The editor's toolbar carries the tree's edit actions, found by the codes in
                // their data, among them 4, 5, 10, 11, 12 and 18 used above.
                for (const char* code : {"4", "5", "10", "11", "12", "18", "27"})
                    QVERIFY2(codes.contains(QLatin1String(code)), code);
                ed->btnCancel->click();
            },
            &seen);
        frmKrv3Main->actShowEditWindow->trigger();
        QVERIFY(seen);
        // Closing it lifts the filter and reloads every docked window.
        QVERIFY(!planned->filtered());
        // After the reload the docked tree again shows both groups.
        QCOMPARE(planned->vst->rootNodeCount(), 2);
        QVERIFY(m_prompts.isEmpty());
    }
};

int main(int argc, char** argv)
{
    // The frames are widgets, so a QApplication must exist before the test object runs.
    QApplication app(argc, argv);
    TestKrv3Vptg test;
    // qExec runs every private slot of the test object, with init before and cleanup after each
    // one, and the data functions feeding their rows.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_krv3_vptg.moc"
