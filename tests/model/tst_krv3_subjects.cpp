/*
 * Tests the subjects tree frame TfrKrv3Subjects against the demo database. It covers how levels
 * are read and shown, the boxes offered in picker mode, and how its edit actions create, edit,
 * delete, link and move subjects, sections, subsections and units, including when another
 * workstation writes at the same time. For every test, init creates the forms, connects the demo
 * model and builds a fresh frame. It also installs a prompt handler that records each message and
 * answers questions with m_answer. Modal dialogs are answered by callbacks registered before the
 * edit action that opens them. Effects are checked with scalar queries and with database snapshots
 * taken before the action and compared after it; writes by the other workstation go through a
 * connection of their own.
 */
#include "model/Krv3Frames.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3Subjects.h"
#include "model/TfrKrv3VeaPlanTG.h"
#include "model/TfrmFolderProperties.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "model/TfrmKrv3DEProperties.h"
#include "model/TfrmKrv3Main.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Messages.h"
#include "tests/model/Krv3EditedElsewhere.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/TestDb.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <memory>

using krv3test::scalar;
using krv3test::exec;

namespace {

// Reads the node's record as a T3SubjectItem with no type check; child() confirms the type with
// recordIf first, and other callers rely on the node coming from a subjects tree.
const T3SubjectItem& rec(qw::TreeNode* n) { return n->record<T3SubjectItem>(); }

// The child of `parent` (a root node for null) with that id, its children loaded.
qw::TreeNode* child(TfrKrv3Tree* f, qw::TreeNode* parent, int id)
{
    // A null parent stands for the top level, so the count and the nodes come from the tree's root
    // list instead of from a node.
    const int count = parent ? parent->childCount() : f->vst->rootNodeCount();
    for (int i = 0; i < count; ++i) {
        qw::TreeNode* n = parent ? parent->child(i) : f->vst->rootNode(i);
        // Nodes holding another record type are skipped, so rec is only read where recordIf has
        // confirmed the type.
        if (n->recordIf<T3SubjectItem>() && rec(n).ID == id) {
            // Loading the children before returning lets path() step straight into the next level;
            // e.g. path(f, {1004, 1110}) finds 1004 among the roots, reads its sections, then
            // finds 1110 among them.
            f->vst->loadChildren(n);
            return n;
        }
    }
    // No child with that id, or the parent has none yet: callers QVERIFY the result before using
    // it.
    return nullptr;
}

// Follows ids from the first level down.
qw::TreeNode* path(TfrKrv3Tree* f, const QList<int>& ids)
{
    // Starting from null makes the first id a lookup among the root nodes.
    qw::TreeNode* n = nullptr;
    for (int id : ids) {
        n = child(f, n, id);
        // A missing id ends the walk with null rather than returning a node of a shorter path.
        if (!n)
            return nullptr;
    }
    return n;
}

// "kind|text|image" of a node; the text is cut to `len` characters.
QString describe(TfrKrv3Subjects* f, qw::TreeNode* n, int len = 20)
{
    // Kind is formatted as its number and the image is the column 0 index; e.g. section 1110
    // describes as "3|Числа и величины|3" in lowerLevels.
    return QStringLiteral("%1|%2|%3")
        .arg(rec(n).Kind)
        .arg(f->vst->text(n, 0).left(len))
        .arg(f->vst->treeModel()->imageIndex(n, 0));
}

// The children described as `expected` reads them: each text cut to the expected one's length.
QStringList describeChildren(TfrKrv3Subjects* f, qw::TreeNode* n, const QStringList& expected = {})
{
    QStringList out;
    for (int i = 0; i < n->childCount(); ++i) {
        // The length comes from the middle field of the expected entry; e.g. "9|Ход конём|4" cuts
        // the text to 9 characters. Children beyond the expected list are cut to 20.
        const int len = i < expected.size() ? int(expected[i].section(QLatin1Char('|'), 1, 1).size()) : 20;
        out << describe(f, n->child(i), len);
    }
    return out;
}

template <typename T, typename F>
void whenShown(F answer)
{
    // Forwards to the test-support helper, so call sites name only the dialog type; the answer
    // callback receives the dialog once a modal of type T is shown.
    qw::test::whenModalShown<T>(answer);
}

} // namespace

// Each private slot is a test. Qt Test runs init before and cleanup after every one, so each
// starts with a newly connected demo model, a new frame and an empty list of prompts.
class TestKrv3Subjects : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    // The frame under test, built by newFrame in init with check mode off, edu stage 1 and
    // metaprogramme 1.
    std::unique_ptr<TfrKrv3Subjects> m_frame;
    // Every message shown by the code under test, in order, as recorded by the prompt handler;
    // tests count them to tell a question from a following error.
    QList<qw::Prompt> m_prompts;
    // The answer given to prompts that offer Yes. It is reset to Yes in init; tests that decline
    // set it to No before the action.
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;

    // Raw access for the tests; ownership stays with m_frame.
    TfrKrv3Subjects* frame() { return m_frame.get(); }

    // The unit's name as stored now, read by another workstation.
    QString storedUnitName(int id)
    {
        // Read through a separate connection, so the result reflects what is stored in the file
        // rather than what the frame holds.
        return qw::test::scalarAsOtherWorkstation(m_file->path(),
                                                  QStringLiteral("select name from KRV3_DE where id = %1").arg(id))
            .toString();
    }

    int linkCount(int a, int b)
    {
        // Links are counted in both directions, because a link between two units may be stored
        // from either end; e.g. linkCount(2025, 2024) matches a row (2025, 2024) as well as (2024,
        // 2025).
        return scalar(QStringLiteral("select count(*) from KRV3_DE_DELINKS where (deid = %1 and deidlink = %2) or "
                                     "(deid = %2 and deidlink = %1)")
                          .arg(a)
                          .arg(b));
    }

    // Builds a subjects frame, optionally as a picker with some unit ids already linked.
    std::unique_ptr<TfrKrv3Subjects> newFrame(bool checkMode = false, const QList<int>& linked = {})
    {
        auto f = std::make_unique<TfrKrv3Subjects>();
        // Check mode and linked ids are set before the stage and metaprogramme. The metaprogramme
        // setter re-reads the tree, as firstLevel shows, so the first read already knows which
        // units get boxes.
        f->SetCheckMode(checkMode);
        for (int id : linked)
            f->AddLinkedID(id);
        f->Initialize();
        f->SetEduStageID(1);
        f->SetMetaprogramID(1);
        return f;
    }

private slots:
    void init()
    {
        m_prompts.clear();
        m_answer = QMessageBox::Yes;
        // The handler records each prompt. It returns m_answer only when Yes is among the buttons
        // and Ok otherwise, so error messages never wait for a click.
        qw::Messages::setPromptHandler([this](const qw::Prompt& p) {
            m_prompts << p;
            return int(p.buttons.testFlag(QMessageBox::Yes) ? m_answer : QMessageBox::Ok);
        });
        // The forms are created for every test; cleanup deletes frmKrv3Main.
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        // A failed connection fails init with the connection's error text, so the test itself does
        // not run.
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
        // A new frame for every test, so nodes and focus never carry over between tests.
        m_frame = newFrame();
    }

    void cleanup()
    {
        // The frame is destroyed first, while the main form and the database it reads from still
        // exist. The file is released after them.
        m_frame.reset();
        delete frmKrv3Main;
        m_file.reset();
        // Clearing the handler removes the lambda that captures this object before the object goes
        // away.
        qw::Messages::setPromptHandler({});
    }

    // ---- loading and display ------------------------------------------------------------

    void firstLevel()
    {
        TfrKrv3Subjects* f = frame();
        // Four columns; lowerLevels reads columns 0 to 3 of a unit: name, number, the letter
        // column and the parallel name.
        QCOMPARE(f->vst->columnCount(), 4);
        QCOMPARE(f->vst->treeModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("№"));
        // Twelve subjects belong to edu stage 1 of metaprogramme 1 in the demo data.
        QCOMPARE(f->vst->rootNodeCount(), 12);
        qw::TreeNode* first = f->vst->rootNode(0);
        QCOMPARE(rec(first).ID, 1001);
        QCOMPARE(rec(first).Kind, NodeKind::Subject);
        QCOMPARE(rec(first).EduStage, 1);
        QCOMPARE(rec(first).SubjectRegion, 2);
        QCOMPARE(f->vst->text(first, 0), QStringLiteral("Русский язык"));
        QCOMPARE(f->vst->text(first, 1), QString());  // subjects show no number
        QCOMPARE(f->vst->text(first, 2), QStringLiteral("Ф"));
        // Subjects carry image 1 in the name column and no image in the number column.
        QCOMPARE(f->vst->treeModel()->imageIndex(first, 0), 1);
        QCOMPARE(f->vst->treeModel()->imageIndex(first, 1), -1);
        QCOMPARE(f->vst->treeModel()->hint(first, 0), QStringLiteral("Русский язык"));
        // A subject reports children before any of them is read.
        QVERIFY(first->hasChildren());
        // Outside check mode no node gets a box.
        QCOMPARE(first->checkType(), qw::CheckType::None);
        // Roots come ordered by strictly rising Num, which the move tests rely on when they read
        // rows by position.
        for (int i = 1; i < f->vst->rootNodeCount(); ++i)
            QVERIFY(rec(f->vst->rootNode(i - 1)).Num < rec(f->vst->rootNode(i)).Num);

        // The school's system has its own copies of the subjects.
        f->SetMetaprogramID(2);
        // Switching the metaprogramme re-reads the roots with that system's own subject ids, so
        // 1001 is no longer first.
        QVERIFY(f->vst->rootNodeCount() >= 12);
        QVERIFY(rec(f->vst->rootNode(0)).ID != 1001);
        f->SetEduStageID(2);
        // Stage 2 has no subjects there; the tree is emptied rather than keeping the rows it
        // showed.
        QCOMPARE(f->vst->rootNodeCount(), 0);
    }

    void singleSubject_data()
    {
        QTest::addColumn<int>("subject");
        QTest::addColumn<int>("expected");
        // One row for a subject of the system, none for an intersubject programme, none for an id
        // that does not exist.
        QTest::newRow("a subject of the system") << 1004 << 1;
        QTest::newRow("an intersubject programme") << 1091 << 0;
        QTest::newRow("no such subject") << 987654 << 0;
    }

    void singleSubject()
    {
        QFETCH(int, subject);
        QFETCH(int, expected);
        TfrKrv3Subjects* f = frame();
        // Single-subject mode is off by default.
        QVERIFY(!f->singleSubject());
        f->SetSubjectID(subject);
        f->SetSingleSubject(true);
        QCOMPARE(f->vst->rootNodeCount(), 12);  // the setters do not reload
        // Only Refresh applies the subject filter set above.
        f->Refresh();
        QCOMPARE(f->vst->rootNodeCount(), expected);
        if (expected)
            QCOMPARE(rec(f->vst->rootNode(0)).ID, subject);
    }

    void lowerLevels()
    {
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* maths = child(f, nullptr, 1004);
        QVERIFY(maths);
        // Mathematics has five sections; the children were read by child().
        QCOMPARE(maths->childCount(), 5);
        qw::TreeNode* numbers = maths->child(0);
        QCOMPARE(rec(numbers).ID, 1110);
        QCOMPARE(rec(numbers).OwnerID, 1004);
        QCOMPARE(describe(f, numbers), QStringLiteral("3|Числа и величины|3"));
        QCOMPARE(f->vst->text(numbers, 1), QStringLiteral("1"));
        QCOMPARE(numbers->childCount(), 0);  // read on first expansion only
        f->vst->expandNode(numbers);
        // Expanding the node reads its four children.
        QCOMPARE(numbers->childCount(), 4);
        QList<int> ids;
        for (int i = 0; i < numbers->childCount(); ++i)
            ids << rec(numbers->child(i)).ID;
        QCOMPARE(ids, (QList<int>{2024, 2025, 2026, 1191}));  // units and a subsection by number

        qw::TreeNode* unit = numbers->child(2);
        // The third child of section 1110 is unit 2026, a didactic unit.
        QCOMPARE(rec(unit).Kind, NodeKind::DE);
        QCOMPARE(rec(unit).DETypeName, QStringLiteral("Дидактическая единица"));
        QCOMPARE(f->vst->text(unit, 1), QStringLiteral("3"));
        QCOMPARE(f->vst->text(unit, 2), QStringLiteral("Ф"));
        // Column 3 shows the unit's parallel name, which the demo data fills.
        QCOMPARE(f->vst->text(unit, 3), rec(unit).DEParallelName);
        QVERIFY(!rec(unit).DEParallelName.isEmpty());
        QCOMPARE(f->vst->treeModel()->imageIndex(unit, 0), 4);

        // The subsection at index 3 (1191) is read explicitly, then child() finds the unit 2191
        // below it.
        f->vst->loadChildren(numbers->child(3));
        qw::TreeNode* regional = child(f, numbers->child(3), 2191);
        QVERIFY(regional);
        QCOMPARE(f->vst->text(regional, 2), QStringLiteral("Р"));
        QCOMPARE(f->vst->treeModel()->imageIndex(regional, 0), 15);
        // Each level's name is followed by a backslash. The full number joins each level's Num
        // with dots: 4 for Математика (1004), 1 for section 1110 and 4 for the subsection give
        // "4.1.4.".
        QCOMPARE(f->GetNodePath(numbers->child(3)),
                 QStringLiteral("Математика\\Числа и величины\\Старинные меры величин\\"));
        QCOMPARE(f->GetNodeFullNum(numbers->child(3)), QStringLiteral("4.1.4."));
        // A null node yields empty strings for both the path and the number.
        QCOMPARE(f->GetNodePath(nullptr), QString());
        QCOMPARE(f->GetNodeFullNum(nullptr), QString());
    }

    void unitChildren_data()
    {
        QTest::addColumn<QList<int>>("unitPath");
        QTest::addColumn<int>("folder");  // -1: the unit's own children, else that child's
        QTest::addColumn<QStringList>("expected");
        // Unit 2026 lies under maths section 1110; unit 2038 lies under 1005 and its section 1115.
        const QList<int> measures{1004, 1110, 2026};
        const QList<int> water{1005, 1115, 2038};
        // Unit links come first, ordered by full number, then one folder per linked subject, then
        // the results and core folders; the kinds are 14 for links and 29, 15 and 11 for those
        // folders.
        QTest::newRow("unit links, folders by kind")
            << measures << -1
            << QStringList{"14|4.1.1. Счёт предмето|10", "14|4.1.4.1. Старинные р|19", "14|4.2.1. Сложение и в|11",
                           "29|Окружающий мир|1", "15|Выпускник научится|6", "11|Математика|8"};
        // Index 3 is the subject folder of the first row; it holds one link, to a unit of that
        // subject.
        QTest::newRow("subject folder") << measures << 3 << QStringList{"14|5.1.2. Вещество. Во|5"};
        QTest::newRow("planned-results folder") << measures << 4 << QStringList{"16|2.1.3. читать, запис|7"};
        QTest::newRow("core folder") << measures << 5 << QStringList{"22|3.1.1. Единицы длины|9"};
        // Unit 2038 has no unit links: a programme folder comes first, then the results and core
        // folders.
        QTest::newRow("programme, results and core folders")
            << water << -1
            << QStringList{"31|Программа формирова|12", "15|Выпускник научится|6", "11|Естествознание|8"};
        QTest::newRow("programme folder") << water << 0 << QStringList{"30|1.1.1. Бережное отно|14"};
        // A core folder holding two elements, which the deletion test later thins to one.
        QTest::newRow("core folder with two links")
            << water << 2 << QStringList{"22|1.1.1. Растения|9", "22|1.1.2. Животные|9"};
    }

    void unitChildren()
    {
        QFETCH(QList<int>, unitPath);
        QFETCH(int, folder);
        QFETCH(QStringList, expected);
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* unit = path(f, unitPath);
        QVERIFY(unit);
        qw::TreeNode* n = unit;
        if (folder >= 0) {
            // The folder index must exist among the unit's children before it is used.
            QVERIFY(folder < unit->childCount());
            n = unit->child(folder);
            // A folder reports children before they are read; loadChildren reads them so they can
            // be described.
            QVERIFY(n->hasChildren());
            f->vst->loadChildren(n);
        }
        // The cut lengths come from expected itself, so only the shown prefix of each text is
        // compared.
        QCOMPARE(describeChildren(f, n, expected), expected);
        // Links and folder contents get no boxes outside check mode either.
        for (int i = 0; i < n->childCount(); ++i)
            QCOMPARE(n->child(i)->checkType(), qw::CheckType::None);
    }

    void linkFields()
    {
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* unit = path(f, {1004, 1110, 2026});
        QVERIFY(unit);
        // The second child of unit 2026 is its link to unit 2191.
        const T3SubjectItem& link = rec(unit->child(1));
        QCOMPARE(link.ID, 2191);
        QCOMPARE(link.OwnerID, 2026);
        QCOMPARE(link.LinkDir, std::uint8_t(1));
        // FullNum is stored without the trailing dot that describe's text shows.
        QCOMPARE(link.FullNum, QStringLiteral("4.1.4.1"));
        // A link shows the linked unit's parallel name in column 3, as a unit does.
        QCOMPARE(f->vst->text(unit->child(1), 3), link.DEParallelName);
        const T3SubjectItem& folder = rec(unit->child(4));
        QCOMPARE(folder.ID, 2026);  // a results folder carries the unit and the group's tag
        QCOMPARE(folder.Num, 1);
        // The core folder carries its own id 3012 and the unit as owner, unlike the results
        // folder, which carries the unit's id.
        QCOMPARE(rec(unit->child(5)).ID, 3012);
        QCOMPARE(rec(unit->child(5)).OwnerID, 2026);
        // Folders show no number.
        QVERIFY(f->vst->text(unit->child(4), 1).isEmpty());
    }

    void unitWithoutLinksShowsNothing()
    {
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* numbers = path(f, {1004, 1110});
        QVERIFY(numbers);
        qw::TreeNode* unit = numbers->child(0);  // 2024, read with its links counted
        QVERIFY(unit->hasChildren());
        // All three kinds of links of unit 2024 are removed after the node was read with its
        // children counted.
        exec(QStringLiteral("delete from KRV3_DE_DELINKS where deid = 2024 or deidlink = 2024"));
        exec(QStringLiteral("delete from KRV3_DE_VPTGLINKS where deid = 2024"));
        exec(QStringLiteral("delete from KRV3_DE_CORELINKS where deid = 2024"));
        // loadChildren returns how many children it read. Here it reads none, and hasChildren
        // follows that read rather than the earlier count.
        QCOMPARE(f->vst->loadChildren(unit), 0);
        QVERIFY(!unit->hasChildren());
    }

    void subjectAnnouncedFromAnyNode()
    {
        TfrKrv3Subjects* f = frame();
        // Records every subjectChanged emission with its subject id.
        QSignalSpy spy(f, &TfrKrv3Tree::subjectChanged);
        // No subject before anything is focused.
        QCOMPARE(f->currentSubjectID(), 0);
        qw::TreeNode* unit = path(f, {1005, 1115, 2038});
        QVERIFY(unit);
        qw::TreeNode* core = unit->child(2);
        f->vst->loadChildren(core);
        // An element two levels below unit 2038 of subject 1005 announces 1005 on the first focus
        // change.
        f->vst->setFocusedNode(core->child(1));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 1005);
        QCOMPARE(f->currentSubjectID(), 1005);
        // Every change of the focused node is announced, the same subject too.
        f->vst->setFocusedNode(unit);
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(0).toInt(), 1005);
        f->vst->setFocusedNode(f->vst->rootNode(0));
        // Focusing the first root announces its subject, 1001.
        QCOMPARE(spy.last().at(0).toInt(), 1001);
        f->Refresh();
        QCOMPARE(f->currentSubjectID(), 1001);  // kept across reloads
    }

    void linksIntoAnotherSystemAreHidden()
    {
        // A unit of the school's system linked with a unit of the exemplary programme: each
        // system shows only the subjects of its own (and the programmes, which have none).
        const int copy = scalar(QStringLiteral("select d.id from KRV3_DE d join KRV3_EDUTREE t on t.id = d.treeid "
                                               "join KRV3_EDUTREE r on r.id = t.rootid where r.metaprogramid = 2 "
                                               "and r.name = 'Окружающий мир' and d.num = 3 and t.num = 1"));
        // The demo data must have that copy for the test to mean anything.
        QVERIFY(copy > 0);
        // The stored procedure links unit 2026 with the copy from the other system.
        exec(QStringLiteral("execute procedure KRV3_ADDDEDELINK(2026, %1)").arg(copy));
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* unit = path(f, {1004, 1110, 2026});
        QVERIFY(unit);
        int subjectFolders = 0;
        for (int i = 0; i < unit->childCount(); ++i)
            subjectFolders += rec(unit->child(i)).Kind == NodeKind::DESubjectLinkFolder;
        QCOMPARE(subjectFolders, 1);  // the exemplary programme's own "Окружающий мир" only
    }

    void announcedToTheMainWindow()
    {
        // The systems menu and the views are built so the main window holds a docked subjects
        // frame.
        frmKrv3Main->FillSystemsMenu();
        frmKrv3Main->BuildViews();
        TfrKrv3Subjects* docked = nullptr;
        // Searches the first view's windows for the subjects window; if several match, the last
        // one is kept.
        for (const auto& w : frmKrv3Main->views().front()->Windows) {
            if (w->WindowType == wtSubjects)
                docked = qobject_cast<TfrKrv3Subjects*>(w->Frame);
        }
        QVERIFY(docked);
        // The docked frame starts on metaprogramme 1 and shows its twelve subjects.
        QCOMPARE(docked->metaprogramID(), 1);
        QCOMPARE(docked->vst->rootNodeCount(), 12);
        qw::TreeNode* unit = path(docked, {1005, 1115, 2038});
        QVERIFY(unit);
        qw::TreeNode* folder = unit->child(0);
        docked->vst->loadChildren(folder);
        docked->vst->setFocusedNode(folder->child(0));  // a link to a programme's unit
        // The main window follows the subject that the docked frame announces.
        QCOMPARE(frmKrv3Main->currentSubjectID(), 1005);
    }

    void pickerCheckBoxes()
    {
        // A picker in which unit 2024 is already linked.
        auto picker = newFrame(true, {2024});
        TfrKrv3Subjects* f = picker.get();
        // Subjects get no box even in check mode.
        QCOMPARE(f->vst->rootNode(0)->checkType(), qw::CheckType::None);
        qw::TreeNode* maths = child(f, nullptr, 1004);
        qw::TreeNode* numbers = maths->child(0);
        // Sections carry tri-state boxes, so they can show partly checked contents.
        QCOMPARE(numbers->checkType(), qw::CheckType::TriStateCheckBox);
        f->vst->loadChildren(numbers);
        qw::TreeNode* linked = numbers->child(0);
        qw::TreeNode* free = numbers->child(1);
        // An already linked unit gets no box; the next unit does.
        QCOMPARE(linked->checkType(), qw::CheckType::None);
        QCOMPARE(free->checkType(), qw::CheckType::CheckBox);
        QCOMPARE(numbers->child(3)->checkType(), qw::CheckType::TriStateCheckBox);  // the subsection
        // Links below a unit are never picked.
        f->vst->loadChildren(numbers->child(2));
        QCOMPARE(numbers->child(2)->child(0)->checkType(), qw::CheckType::None);

        // Checking a section checks its pickable units only. The linked unit without a box stays
        // unchecked, and the other sections are untouched.
        f->vst->setCheckState(numbers, Qt::Checked);
        QVERIFY(free->isChecked());
        QVERIFY(!linked->isChecked());
        QVERIFY(!maths->child(1)->isChecked());  // another section

        // The caller changes what is linked: the loaded units follow.
        f->LinkedIDs.clear();
        f->AddLinkedID(2025);
        f->RefreshCheckBoxes();
        // 2025 is now linked: it loses its box and its check.
        QCOMPARE(free->checkType(), qw::CheckType::None);
        QVERIFY(!free->isChecked());
        // 2024 is no longer linked: it gains a box, unchecked.
        QCOMPARE(linked->checkType(), qw::CheckType::CheckBox);
        QVERIFY(!linked->isChecked());
        QVERIFY(numbers->child(2)->isChecked());  // a unit that stays pickable keeps its mark
    }

    void dockedWindowFrame()
    {
        // The factory builds the frame for the subjects window type; the unique_ptr owns it here.
        std::unique_ptr<TfrKrv3Tree> f(CreateKrv3Frame(wtSubjects, nullptr));
        auto* subjects = qobject_cast<TfrKrv3Subjects*>(f.get());
        QVERIFY(subjects);
        // The frame offers exactly these action codes, in this order.
        QVERIFY(subjects->editActions() == (TEditActions{2, 4, 5, 6, 7, 8, 9, 25, 31, 32}));
        subjects->Initialize();
        // Initialize alone reads nothing: no stage or metaprogramme is set yet.
        QCOMPARE(subjects->vst->rootNodeCount(), 0);
        // The docked settings for system 1 set stage 1 and metaprogramme 1, which reads the twelve
        // subjects.
        ApplyDockedFrameSettings(subjects, wtSubjects, 1);
        QCOMPARE(subjects->eduStageID(), 1);
        QCOMPARE(subjects->metaprogramID(), 1);
        QCOMPARE(subjects->vst->rootNodeCount(), 12);
    }

    // ---- editing ----------------------------------------------------------------------------

    void createSubjectSectionSubsectionAndUnit()
    {
        TfrKrv3Subjects* f = frame();
        // Each answer is registered before the action that opens the dialog, so it is in place
        // when the modal appears.
        whenShown<TfrmFolderProperties>([](TfrmFolderProperties* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Создание предмета"));
            d->leName->setText(QStringLiteral("Шахматы"));
            d->btnOk->click();
        });
        // Code 2 creates a subject; it goes after the twelve existing ones.
        f->DoEditAction(2);
        QCOMPARE(f->vst->rootNodeCount(), 13);
        // The new subject is root 12 with Num 13, one past the twelve before it, and takes the
        // focus.
        qw::TreeNode* subject = f->vst->rootNode(12);
        const int subjectId = rec(subject).ID;
        QVERIFY(subjectId > 0);
        QCOMPARE(rec(subject).Num, 13);
        QCOMPARE(f->vst->focusedNode(), subject);
        QCOMPARE(scalar(QStringLiteral("select num from KRV3_EDUTREE where id = %1 and metaprogramid = 1 and "
                                       "itemtype = 1 and name = 'Шахматы'")
                            .arg(subjectId)),
                 13);
        // Creating a subject also creates one planned-results set for it.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VPTGSETS where subjectid = %1").arg(subjectId)), 1);

        // A section from the subject itself goes under it.
        whenShown<TfrmFolderProperties>([](TfrmFolderProperties* d) {
            // The dialog shows the parent's path and the full-number prefix "13." of subject 13.
            QCOMPARE(d->edFolder->text(), QStringLiteral("Шахматы\\"));
            QCOMPARE(d->lblFirst->text(), QStringLiteral("13."));
            QCOMPARE(d->seNum->value(), 1);
            d->leName->setText(QStringLiteral("Правила игры"));
            d->btnOk->click();
        });
        // Code 4 creates a section under the focused subject.
        f->DoEditAction(4);
        QCOMPARE(subject->childCount(), 1);
        qw::TreeNode* section = subject->child(0);
        QCOMPARE(rec(section).Kind, NodeKind::Folder);
        QCOMPARE(rec(section).Num, 1);
        // The stored row is type 2 under the subject; the subsection below is type 3.
        QCOMPARE(scalar(QStringLiteral("select nodetype from KRV3_EDUTREE where id = %1 and parentid = %2")
                            .arg(rec(section).ID)
                            .arg(subjectId)),
                 2);

        // Each new item takes the focus, as checked for the subject, so each next action works
        // under the item created last.
        whenShown<TfrmFolderProperties>([](TfrmFolderProperties* d) {
            QCOMPARE(d->edFolder->text(), QStringLiteral("Шахматы\\Правила игры\\"));
            QCOMPARE(d->lblFirst->text(), QStringLiteral("13.1."));
            d->leName->setText(QStringLiteral("Ходы фигур"));
            d->btnOk->click();
        });
        // Code 5 creates a subsection under the focused section.
        f->DoEditAction(5);
        QCOMPARE(section->childCount(), 1);
        qw::TreeNode* subsection = section->child(0);
        QCOMPARE(scalar(QStringLiteral("select nodetype from KRV3_EDUTREE where id = %1 and parentid = %2")
                            .arg(rec(subsection).ID)
                            .arg(rec(section).ID)),
                 3);

        whenShown<TfrmKrv3DEProperties>([](TfrmKrv3DEProperties* d) {
            QCOMPARE(d->edLocation->text(), QStringLiteral("Шахматы\\Правила игры\\Ходы фигур\\"));
            QCOMPARE(d->seNum->value(), 1);
            d->memName->setPlainText(QStringLiteral("Ход конём"));
            d->btnOk->click();
        });
        // Code 6 creates a unit under the focused subsection.
        f->DoEditAction(6);
        QCOMPARE(subsection->childCount(), 1);
        qw::TreeNode* unit = subsection->child(0);
        QCOMPARE(rec(unit).Kind, NodeKind::DE);
        QCOMPARE(rec(unit).OwnerID, rec(subsection).ID);
        QCOMPARE(f->vst->text(unit, 0), QStringLiteral("Ход конём"));
        // The unit is stored in KRV3_DE with treeid pointing at the subsection.
        QCOMPARE(scalar(QStringLiteral("select treeid from KRV3_DE where id = %1 and name = 'Ход конём'")
                            .arg(rec(unit).ID)),
                 rec(subsection).ID);

        // A second unit from the first one goes beside it with the next number.
        whenShown<TfrmKrv3DEProperties>([](TfrmKrv3DEProperties* d) {
            // The unit just created is focused, so the new one is proposed number 2, beside it.
            QCOMPARE(d->seNum->value(), 2);
            d->memName->setPlainText(QStringLiteral("Рокировка"));
            d->btnOk->click();
        });
        f->DoEditAction(6);
        QCOMPARE(subsection->childCount(), 2);

        // What was created reads back the same way.
        const QList<int> ids{subjectId, rec(section).ID, rec(subsection).ID};
        f->Refresh();
        qw::TreeNode* again = path(f, ids);
        QVERIFY(again);
        const QStringList units{"9|Ход конём|4", "9|Рокировка|4"};
        QCOMPARE(describeChildren(f, again, units), units);
        // No message appeared during the whole sequence.
        QVERIFY(m_prompts.isEmpty());
    }

    void newItemsInAnUnreadLevelKeepTheOthers_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("unit") << 6;
        QTest::newRow("subsection") << 5;
    }

    void newItemsInAnUnreadLevelKeepTheOthers()
    {
        // The section was never expanded: its units are read before the new item joins them.
        QFETCH(int, code);
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* section = child(f, nullptr, 1004)->child(1);  // 1111, four units
        // The section's children are still pending when the action starts.
        QVERIFY(section->childrenPending());
        f->vst->setFocusedNode(section);
        if (code == 6) {
            whenShown<TfrmKrv3DEProperties>([](TfrmKrv3DEProperties* d) {
                // Number 5 is proposed: the four stored units are read first, then counted.
                QCOMPARE(d->seNum->value(), 5);
                d->memName->setPlainText(QStringLiteral("Деление с остатком"));
                d->btnOk->click();
            });
        } else {
            whenShown<TfrmFolderProperties>([](TfrmFolderProperties* d) {
                QCOMPARE(d->seNum->value(), 5);
                d->leName->setText(QStringLiteral("Устные вычисления"));
                d->btnOk->click();
            });
        }
        f->DoEditAction(static_cast<TEditAction>(code));
        // Four read and one new; the first child is still unit 2027, so nothing was lost.
        QCOMPARE(section->childCount(), 5);
        QCOMPARE(rec(section->child(0)).ID, 2027);
        QCOMPARE(rec(section->child(4)).Num, 5);
        // The new item takes the focus.
        QCOMPARE(f->vst->focusedNode(), section->child(4));
    }

    void newItemsNeedTheRightFocus_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<int>("code");
        // Each row pairs a focus with an action that must do nothing there, silently.
        QTest::newRow("subsection under a subject") << QList<int>{1004} << 5;
        QTest::newRow("subsection under a unit") << QList<int>{1004, 1110, 2024} << 5;
        // A focused link to unit 2024 below unit 2026.
        QTest::newRow("section beside a link") << QList<int>{1004, 1110, 2026, 2024} << 4;
        QTest::newRow("unit under a subject") << QList<int>{1004} << 6;
        QTest::newRow("unit under a link") << QList<int>{1004, 1110, 2026, 2024} << 6;
        QTest::newRow("unit links from a section") << QList<int>{1004, 1110} << 7;
        // A focused core folder 3012 with action 9.
        QTest::newRow("core links from a folder") << QList<int>{1004, 1110, 2026, 3012} << 9;
        QTest::newRow("edit a link") << QList<int>{1004, 1110, 2026, 2024} << 0;
        QTest::newRow("move a section") << QList<int>{1004, 1110} << 31;
        // An empty path leaves nothing focused.
        QTest::newRow("nothing focused") << QList<int>{} << 6;
    }

    void newItemsNeedTheRightFocus()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(int, code);
        TfrKrv3Subjects* f = frame();
        if (!focusPath.isEmpty()) {
            qw::TreeNode* n = path(f, focusPath);
            QVERIFY(n);
            f->vst->setFocusedNode(n);
        }
        // Node count and database row counts are taken before the action, to show that nothing is
        // added anywhere.
        const int before = f->vst->totalCount();
        const int rows = scalar(QStringLiteral("select count(*) from KRV3_EDUTREE")) +
                         scalar(QStringLiteral("select count(*) from KRV3_DE"));
        // noDialog checks that running the action opens no modal.
        QVERIFY(qw::test::noDialog([&] { f->DoEditAction(static_cast<TEditAction>(code)); }));
        QCOMPARE(f->vst->totalCount(), before);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_EDUTREE")) +
                     scalar(QStringLiteral("select count(*) from KRV3_DE")),
                 rows);
    }

    // A save that the dialog or the database refuses says why in Russian, first, and shows the
    // dialog again with what was typed; cancelled then, nothing is stored.
    void refusedSaveKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<QString>("name");
        // 0 leaves the number spin box as the dialog shows it.
        QTest::addColumn<int>("number");  // 0: left as it is
        QTest::addColumn<QString>("said");
        // Renumbering section 1110 to 2 collides with its sibling 1111.
        QTest::newRow("section renumbered onto its sibling")
            << QList<int>{1004, 1110} << "Числа и величины" << 2 << "с таким номером уже существует";
        // A combining accent; the message names its code point.
        QTest::newRow("section with a stress mark")
            << QList<int>{1004, 1110} << "Чи\u0301сла и величины" << 0 << "U+0301";
        QTest::newRow("subject with an emoji") << QList<int>{1004} << "Математика \U0001F600" << 0 << "U+1F600";
        QTest::newRow("unit with an emoji")
            << QList<int>{1004, 1110, 2025} << "Сравнение чисел \U0001F600 и порядок" << 0 << "U+1F600";
    }

    void refusedSaveKeepsWhatWasTyped()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(QString, name);
        QFETCH(int, number);
        QFETCH(QString, said);
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* n = path(f, focusPath);
        QVERIFY(n);
        f->vst->setFocusedNode(n);
        // The stored name is copied now, because rec returns a reference into the node.
        const QString storedName = rec(n).Name;
        // A snapshot of the whole database, compared at the end.
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        QStringList shownAgain;
        int shows = 0;
        // Typed and saved the first time; what the dialog shows the second time, then cancelled.
        const auto answer = [&](QLineEdit* line, QPlainTextEdit* memo, QSpinBox* num, QPushButton* ok,
                                QPushButton* cancel, int time) {
            // time counts from 0, so shows ends as the number of times the dialog appeared.
            shows = time + 1;
            if (time == 0) {
                if (line)
                    line->setText(name);
                else
                    memo->setPlainText(name);
                if (number > 0)
                    num->setValue(number);
                ok->click();
                return;
            }
            // Records the name and number the dialog holds on its second showing; 0 stands in when
            // there is no spin box.
            shownAgain << (line ? line->text() : memo->toPlainText()) << QString::number(num ? num->value() : 0);
            cancel->click();
        };
        // The returned timer keeps the answering alive; resetting it after the action stops it.
        std::unique_ptr<QTimer> answering;
        // Units use the unit dialog with a multi-line name; the other kinds use the folder dialog,
        // where Button2 cancels.
        if (rec(n).Kind == NodeKind::DE)
            answering = qw::test::answerEachShow<TfrmKrv3DEProperties>([&](TfrmKrv3DEProperties* d, int time) {
                answer(nullptr, d->memName, d->seNum, d->btnOk, d->btnCancel, time);
            });
        else
            answering = qw::test::answerEachShow<TfrmFolderProperties>([&](TfrmFolderProperties* d, int time) {
                answer(d->leName, nullptr, d->seNum, d->btnOk, d->Button2, time);
            });
        // Code 0 edits the focused item.
        f->DoEditAction(0);
        answering.reset();
        // Two showings: the first save is refused, and the second, holding what was typed, is
        // cancelled.
        QCOMPARE(shows, 2);
        QCOMPARE(shownAgain.value(0), name);
        if (number > 0)
            QCOMPARE(shownAgain.value(1), QString::number(number));
        // One message, the refusal; the cancel adds none.
        QCOMPARE(m_prompts.size(), 1);
        const QString text = m_prompts[0].text;
        QVERIFY2(text.contains(said), qPrintable(text));
        // A Russian sentence comes first, the database's own words (if any) only after it.
        const QString first = text.section(QLatin1Char('\n'), 0, 0);
        // The first line needs two words of at least four Cyrillic letters and neither "SQL" nor
        // "attempt".
        QVERIFY2(first.contains(QRegularExpression(QStringLiteral("[а-яА-Я]{4,}.*[а-яА-Я]{4,}"))) &&
                     !first.contains(QLatin1String("SQL")) && !first.contains(QLatin1String("attempt")),
                 qPrintable(text));
        // The diff lists every change since the first snapshot; it must be empty.
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before);
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
        // The tree keeps the name it showed.
        QCOMPARE(rec(n).Name, storedName);
    }

    void editItems_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        // The query reads the stored name back for the row being edited.
        QTest::addColumn<QString>("check");  // reads the stored name back
        QTest::newRow("subject") << QList<int>{1004} << "select name from KRV3_EDUTREE where id = 1004";
        QTest::newRow("section") << QList<int>{1004, 1110} << "select name from KRV3_EDUTREE where id = 1110";
        QTest::newRow("unit") << QList<int>{1004, 1110, 2025} << "select name from KRV3_DE where id = 2025";
    }

    void editItems()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(QString, check);
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* n = path(f, focusPath);
        QVERIFY(n);
        f->vst->setFocusedNode(n);
        // A copy, since rec(n) is updated in place by the edit.
        const T3SubjectItem before = rec(n);
        const QString name = QStringLiteral("Новое название");
        if (before.Kind == NodeKind::DE) {
            whenShown<TfrmKrv3DEProperties>([&](TfrmKrv3DEProperties* d) {
                QCOMPARE(d->memName->toPlainText(), before.Name);
                // A unit's dialog shows the path of its section.
                QCOMPARE(d->edLocation->text(), QStringLiteral("Математика\\Числа и величины\\"));
                d->memName->setPlainText(name);
                d->btnOk->click();
            });
        } else {
            whenShown<TfrmFolderProperties>([&](TfrmFolderProperties* d) {
                QCOMPARE(d->leName->text(), before.Name);
                // A subject's dialog has no parent path; a section's shows its subject.
                QCOMPARE(d->edFolder->text(), before.Kind == NodeKind::Subject ? QString()
                                                                               : QStringLiteral("Математика\\"));
                d->leName->setText(name);
                d->btnOk->click();
            });
        }
        f->DoEditAction(0);
        // The node shows the new name and keeps its id and number.
        QCOMPARE(rec(n).Name, name);
        QCOMPARE(rec(n).ID, before.ID);
        QCOMPARE(rec(n).Num, before.Num);
        // The stored name is read in a transaction of its own on the frame's database, committed
        // afterwards.
        qw::Transaction tr(&dmKrv3->IBDatabase1);
        qw::SqlCommand q(&dmKrv3->IBDatabase1, &tr);
        q.setSql(check);
        q.execQuery();
        QCOMPARE(q.field(0).asString(), name);
        q.close();
        tr.commit();
        // A successful edit shows no message.
        QVERIFY(m_prompts.isEmpty());
    }

    // Another workstation (A) changes unit 2025 while this tree (B) shows what it read
    // earlier. B's dialog opens on the unit as stored now, and its save writes only what B
    // changed; a name both changed is asked about, naming the unit and both names, and a
    // declined answer leaves A's name.
    void unitEditedAtTwoWorkstations_data()
    {
        QTest::addColumn<QString>("otherBefore"); // A's write before B opens the dialog
        QTest::addColumn<QString>("otherDuring"); // A's write while B's dialog is open
        QTest::addColumn<QString>("typedName");   // empty: B leaves the name
        QTest::addColumn<int>("grade");           // B's grade (the stored one is 2)
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("changes"); // B's save, from the state A left

        // A's rename appends ' до 100' to the stored name.
        const QString rename = QStringLiteral("update KRV3_DE set name = name || ' до 100' where id = 2025");
        // The stored name after A's rename.
        const QString aName = QStringLiteral("Сравнение и упорядочение чисел до 100");
        // A renamed before B opened: the dialog shows A's name, so B changes only the grade, 2 to
        // 3.
        QTest::newRow("A renamed before B opened")
            << rename << QString() << QString() << 3 << int(QMessageBox::Yes) << QStringList()
            << QStringList{QStringLiteral("KRV3_DE 2025 PARALLELID: 2 => 3")};
        // A renamed while the dialog was open: B did not touch the name, so only the grade is
        // written.
        QTest::newRow("A renamed while B's dialog was open")
            << QString() << rename << QString() << 3 << int(QMessageBox::Yes) << QStringList()
            << QStringList{QStringLiteral("KRV3_DE 2025 PARALLELID: 2 => 3")};
        // Both renamed and B answers Yes: the grade stays 2, so only the name changes from A's to
        // B's.
        QTest::newRow("both renamed, B replaces")
            << QString() << rename << QStringLiteral("Сравнение чисел") << 2 << int(QMessageBox::Yes)
            << QStringList{QStringLiteral("дидактическая единица «Сравнение чисел»"), QStringLiteral("«") + aName + "»"}
            << QStringList{QStringLiteral("KRV3_DE 2025 NAME: '%1' => 'Сравнение чисел'").arg(aName)};
        // Both renamed and B answers No: A's name stays, while B's grade is still written.
        QTest::newRow("both renamed, B declines")
            << QString() << rename << QStringLiteral("Сравнение чисел") << 3 << int(QMessageBox::No)
            << QStringList{QStringLiteral("«Сравнение чисел»"), QStringLiteral("название")}
            << QStringList{QStringLiteral("KRV3_DE 2025 PARALLELID: 2 => 3")};
    }

    void unitEditedAtTwoWorkstations()
    {
        QFETCH(QString, otherBefore);
        QFETCH(QString, otherDuring);
        QFETCH(QString, typedName);
        QFETCH(int, grade);
        QFETCH(int, answer);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, changes);
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* n = path(f, {1004, 1110, 2025});
        QVERIFY(n);
        f->vst->setFocusedNode(n);
        // A's earlier write runs before the snapshot, so the expected changes start from the state
        // A left.
        if (!otherBefore.isEmpty())
            qw::test::execAsOtherWorkstation(m_file->path(), otherBefore);
        std::optional<qw::test::DbSnapshot> before;
        // With no write during the dialog the snapshot is taken now; otherwise the callback takes
        // it after A's write, through a connection of its own.
        if (otherDuring.isEmpty())
            before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        QString shownName;
        bool shown = false;
        qw::test::whenModalShown<TfrmKrv3DEProperties>(
            [&](TfrmKrv3DEProperties* d) {
                shownName = d->memName->toPlainText();
                if (!otherDuring.isEmpty()) {
                    qw::test::execAsOtherWorkstation(m_file->path(), otherDuring);
                    before = qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams());
                }
                if (!typedName.isEmpty())
                    d->memName->setPlainText(typedName);
                // Selects the grade by its id in the parallel combo.
                TdmKrv3::SelectComboID(d->cbParallel, grade);
                d->btnOk->click();
            },
            &shown);
        // Set before the action, so the conflict question receives it.
        m_answer = QMessageBox::StandardButton(answer);
        // Read after A's earlier write: the name the dialog must open with.
        const QString openedOn = storedUnitName(2025);
        f->DoEditAction(0);
        QVERIFY(shown);
        QCOMPARE(shownName, openedOn);
        // A question appears only when both changed the name.
        QCOMPARE(m_prompts.size(), asked.isEmpty() ? 0 : 1);
        for (const QString& part : asked)
            QVERIFY2(m_prompts[0].text.contains(part), qPrintable(m_prompts[0].text));
        QVERIFY(before);
        // Only the changes listed for the row, counted from A's state.
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(*before), changes);
        // The tree shows the unit as stored.
        QCOMPARE(rec(n).Name, storedUnitName(2025));
    }

    // A section's dialog the same way: opened as stored, only what was changed written.
    void sectionEditedAtTwoWorkstations_data()
    {
        QTest::addColumn<QString>("typedName"); // empty: B leaves the name
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("changes");
        // A renamed; B left the name and renumbered from 1 to 7, so only NUM is written.
        QTest::newRow("A renamed, B renumbers") << QString() << int(QMessageBox::Yes) << false
                                                << QStringList{QStringLiteral("KRV3_EDUTREE 1110 NUM: 1 => 7")};
        // B declines the question: A's name stays, and B's number is still written.
        QTest::newRow("both renamed, B declines") << QStringLiteral("Числа (B)") << int(QMessageBox::No) << true
                                                  << QStringList{QStringLiteral("KRV3_EDUTREE 1110 NUM: 1 => 7")};
        QTest::newRow("both renamed, B replaces")
            << QStringLiteral("Числа (B)") << int(QMessageBox::Yes) << true
            << QStringList{QStringLiteral("KRV3_EDUTREE 1110 NUM: 1 => 7"),
                           QStringLiteral("KRV3_EDUTREE 1110 NAME: 'Числа (A)' => 'Числа (B)'")};
    }

    void sectionEditedAtTwoWorkstations()
    {
        QFETCH(QString, typedName);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QStringList, changes);
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* n = path(f, {1004, 1110});
        QVERIFY(n);
        f->vst->setFocusedNode(n);
        std::optional<qw::test::DbSnapshot> before;
        bool shown = false;
        qw::test::whenModalShown<TfrmFolderProperties>(
            [&](TfrmFolderProperties* d) {
                // A renames the section while B's dialog is open.
                qw::test::execAsOtherWorkstation(m_file->path(),
                                                 QStringLiteral("update KRV3_EDUTREE set name = 'Числа (A)' where id = 1110"));
                before = qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams());
                if (!typedName.isEmpty())
                    d->leName->setText(typedName);
                // B always renumbers to 7, so every row writes NUM.
                d->seNum->setValue(7);
                d->btnOk->click();
            },
            &shown);
        m_answer = QMessageBox::StandardButton(answer);
        f->DoEditAction(0);
        QVERIFY(shown);
        // Asked only when both renamed; the question names B's section name and A's.
        QCOMPARE(m_prompts.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY2(m_prompts[0].text.contains(QStringLiteral("раздел «Числа (B)»")) &&
                         m_prompts[0].text.contains(QStringLiteral("«Числа (A)»")),
                     qPrintable(m_prompts[0].text));
        QVERIFY(before);
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(*before), changes);
    }

    // A subject's dialog the same way: its name, level and region, the region kept in a
    // table of its own.
    void subjectEditedAtTwoWorkstations_data()
    {
        QTest::addColumn<QString>("other");     // A's write
        QTest::addColumn<bool>("otherFirst");   // before B opens the dialog, else while it is open
        QTest::addColumn<QString>("typedName"); // empty: B leaves the name
        QTest::addColumn<int>("region");        // B's region; 0: left (the stored one is 3)
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("changes"); // B's save, from the state A left

        // A's rename of subject 1004.
        const QString rename = QStringLiteral("update KRV3_EDUTREE set name = 'Математика (A)' where id = 1004");
        // B's region change from 3 to 2, written in every row where B picks a region.
        const QString region = QStringLiteral("KRV3_SUBJECTVSREGION 1004 REGIONID: 3 => 2");
        QTest::newRow("A renamed before B opened, B changes the region")
            << rename << true << QString() << 2 << int(QMessageBox::Yes) << false << QStringList{region};
        QTest::newRow("A renamed while B's dialog was open, B changes the region")
            << rename << false << QString() << 2 << int(QMessageBox::Yes) << false << QStringList{region};
        // A sets region 4 while the dialog is open. B renames and leaves the region, so only the
        // name is written and A's region stays.
        QTest::newRow("A changed the region, B renames")
            << QStringLiteral("update KRV3_SUBJECTVSREGION set regionid = 4 where subjectid = 1004") << false
            << QStringLiteral("Математика (B)") << 0 << int(QMessageBox::Yes) << false
            << QStringList{QStringLiteral("KRV3_EDUTREE 1004 NAME: 'Математика' => 'Математика (B)'")};
        // A removes the subject's region row, and B's save does not write it back.
        QTest::newRow("A cleared the region, B renames")
            << QStringLiteral("delete from KRV3_SUBJECTVSREGION where subjectid = 1004") << false
            << QStringLiteral("Математика (B)") << 0 << int(QMessageBox::Yes) << false
            << QStringList{QStringLiteral("KRV3_EDUTREE 1004 NAME: 'Математика' => 'Математика (B)'")};
        QTest::newRow("both renamed, B declines")
            << rename << false << QStringLiteral("Математика (B)") << 2 << int(QMessageBox::No) << true
            << QStringList{region};
        // B replaces A's name and also writes the region.
        QTest::newRow("both renamed, B replaces")
            << rename << false << QStringLiteral("Математика (B)") << 2 << int(QMessageBox::Yes) << true
            << QStringList{QStringLiteral("KRV3_EDUTREE 1004 NAME: 'Математика (A)' => 'Математика (B)'"), region};
    }

    void subjectEditedAtTwoWorkstations()
    {
        QFETCH(QString, other);
        QFETCH(bool, otherFirst);
        QFETCH(QString, typedName);
        QFETCH(int, region);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QStringList, changes);
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* n = path(f, {1004});
        QVERIFY(n);
        f->vst->setFocusedNode(n);
        std::optional<qw::test::DbSnapshot> before;
        // A writes before the dialog opens; the snapshot follows, on B's own connection.
        if (otherFirst) {
            qw::test::execAsOtherWorkstation(m_file->path(), other);
            before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        }
        // Read through another connection after any earlier write by A: the name the dialog must
        // show.
        const QString openedOn =
            qw::test::scalarAsOtherWorkstation(m_file->path(), QStringLiteral("select name from KRV3_EDUTREE where id = 1004"))
                .toString();
        QString shownName;
        bool shown = false;
        qw::test::whenModalShown<TfrmFolderProperties>(
            [&](TfrmFolderProperties* d) {
                shownName = d->leName->text();
                if (!otherFirst) {
                    qw::test::execAsOtherWorkstation(m_file->path(), other);
                    before = qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams());
                }
                if (!typedName.isEmpty())
                    d->leName->setText(typedName);
                // Region 0 leaves the combo as the dialog filled it.
                if (region > 0)
                    TdmKrv3::SelectComboID(d->cmbSubjectRegion, region);
                d->btnOk->click();
            },
            &shown);
        m_answer = QMessageBox::StandardButton(answer);
        f->DoEditAction(0);
        QVERIFY(shown);
        QCOMPARE(shownName, openedOn);
        QCOMPARE(m_prompts.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY2(m_prompts[0].text.contains(QStringLiteral("предмет «Математика (B)»")) &&
                         m_prompts[0].text.contains(QStringLiteral("«Математика (A)»")),
                     qPrintable(m_prompts[0].text));
        QVERIFY(before);
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(*before), changes);
        // The tree shows the subject as stored.
        QCOMPARE(rec(n).Name,
                 qw::test::scalarAsOtherWorkstation(m_file->path(),
                                                    QStringLiteral("select name from KRV3_EDUTREE where id = 1004"))
                     .toString());
    }

    // A unit or section deleted at another workstation: its dialog does not open, the user is
    // told and the item leaves the tree; deleted while the dialog is open, nothing is written
    // back, whether something was typed in it or it is closed with OK as it opened.
    void itemDeletedElsewhere_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<QString>("del");
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("whileOpen");
        QTest::addColumn<bool>("typed");
        const QString unit = QStringLiteral("delete from KRV3_DE where id = 2025");
        const QString section = QStringLiteral("delete from KRV3_EDUTREE where id = 1110");
        const QString subject = QStringLiteral("delete from KRV3_EDUTREE where id = 1004");
        // Three items, each yielding three rows below.
        const struct {
            const char* what;
            QList<int> path;
            QString del;
            const char* named;
        } items[] = {
            {"unit", {1004, 1110, 2025}, unit, "дидактическая единица «Сравнение и упорядочение чисел»"},
            {"section", {1004, 1110}, section, "раздел «Числа и величины»"},
            {"subject", {1004}, subject, "предмет «Математика»"},
        };
        // Deleted before the dialog opens, deleted while it is open with a name typed, and deleted
        // while it is open with nothing changed.
        for (const auto& i : items) {
            QTest::addRow("%s, before the dialog", i.what) << i.path << i.del << i.named << false << true;
            QTest::addRow("%s, while the dialog is open", i.what) << i.path << i.del << i.named << true << true;
            QTest::addRow("%s, while the dialog is open, nothing changed", i.what)
                << i.path << i.del << i.named << true << false;
        }
    }

    void itemDeletedElsewhere()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(QString, del);
        QFETCH(QString, named);
        QFETCH(bool, whileOpen);
        QFETCH(bool, typed);
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* n = path(f, focusPath);
        QVERIFY(n);
        // The parent is kept to check afterwards that the item left it.
        qw::TreeNode* parent = n->parent();
        f->vst->setFocusedNode(n);
        // The shared helper gets the deletion, its timing, the expected name and the prompts, plus
        // two callbacks: one registers the answer for the right dialog, the other runs the edit.
        krv3test::verifyDeletedElsewhere(
            m_file->path(), del, whileOpen, named, m_prompts,
            [&](const std::function<void(QDialog*)>& answer, bool* shown) {
                // Three ids lead to a unit, which uses the unit dialog; shorter paths use the
                // folder dialog.
                if (focusPath.size() == 3)
                    qw::test::whenModalShown<TfrmKrv3DEProperties>(
                        [answer, typed](TfrmKrv3DEProperties* d) {
                            if (typed)
                                d->memName->setPlainText(QStringLiteral("Сравнение чисел"));
                            answer(d);
                        },
                        shown);
                else
                    qw::test::whenModalShown<TfrmFolderProperties>(
                        [answer, typed](TfrmFolderProperties* d) {
                            if (typed)
                                d->leName->setText(QStringLiteral("Числа"));
                            answer(d);
                        },
                        shown);
            },
            [f] { f->DoEditAction(0); });
        // The helper's failure has already been reported; the lookup below would only add noise.
        if (QTest::currentTestFailed())
            return;
        // The item is gone from the parent that held it.
        QVERIFY(!child(f, parent, focusPath.last()));
    }

    // A new unit or section whose section another workstation deleted while its dialog was
    // open: nothing is written, the section is named by its number and name as deleted
    // elsewhere (not by an internal code), once, and it leaves the tree.
    void itemAddedIntoDeletedSection_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("new unit") << 6;
        QTest::newRow("new subsection") << 5;
    }

    void itemAddedIntoDeletedSection()
    {
        QFETCH(int, code);
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* section = path(f, {1004, 1110});
        QVERIFY(section);
        qw::TreeNode* subject = section->parent();
        f->vst->setFocusedNode(section);
        const QString del = QStringLiteral("delete from KRV3_EDUTREE where id = 1110");
        std::optional<qw::test::DbSnapshot> before;
        bool shown = false;
        // Deletes section 1110 as another workstation while the dialog is open, snapshots, then
        // accepts the dialog.
        const auto answer = [&](QDialog* d) {
            qw::test::execAsOtherWorkstation(m_file->path(), del);
            before = qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams());
            d->accept();
        };
        if (code == 6)
            qw::test::whenModalShown<TfrmKrv3DEProperties>(
                [&](TfrmKrv3DEProperties* d) {
                    d->memName->setPlainText(QStringLiteral("Новая единица"));
                    answer(d);
                },
                &shown);
        else
            qw::test::whenModalShown<TfrmFolderProperties>(
                [&](TfrmFolderProperties* d) {
                    d->leName->setText(QStringLiteral("Новый подраздел"));
                    answer(d);
                },
                &shown);
        f->DoEditAction(static_cast<TEditAction>(code));
        QVERIFY(shown);
        QVERIFY(before);
        // Nothing was written after the deletion.
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(*before), QStringList());
        // Told once, naming the section by its full number and name.
        qw::test::verifyToldOnce(m_prompts, {QStringLiteral("удалено"), QStringLiteral("раздел «4.1. Числа и величины»")});
        // The message does not name the section by a code.
        QVERIFY2(!m_prompts[0].text.contains(QStringLiteral("кодом")), qPrintable(m_prompts[0].text));
        // The section left the tree.
        QVERIFY(!child(f, subject, 1110));
    }

    void cancelledDialogChangesNothing()
    {
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* n = path(f, {1004, 1110});
        f->vst->setFocusedNode(n);
        // Button2 cancels the folder dialog; the typed name must not reach the node.
        whenShown<TfrmFolderProperties>([](TfrmFolderProperties* d) {
            d->leName->setText(QStringLiteral("Не сохранять"));
            d->Button2->click();
        });
        f->DoEditAction(0);
        QCOMPARE(rec(n).Name, QStringLiteral("Числа и величины"));
        whenShown<TfrmFolderProperties>([](TfrmFolderProperties* d) { d->Button2->click(); });
        // Cancelling a new subsection leaves the section with the four units path() read.
        f->DoEditAction(5);
        QCOMPARE(n->childCount(), 4);
    }

    void failedWriteIsReported()
    {
        // A section renumbered onto its neighbour's number: refused before the database
        // would refuse it, the dialog stays open with the number typed; then cancelled.
        TfrKrv3Subjects* f = frame();
        // Section 1111, Num 2.
        qw::TreeNode* n = path(f, {1004, 1111});
        f->vst->setFocusedNode(n);
        int shownNumber = 0;
        const auto answering = qw::test::answerEachShow<TfrmFolderProperties>([&](TfrmFolderProperties* d, int time) {
            if (time == 0) {
                // 1 is the number of section 1110, its neighbour.
                d->seNum->setValue(1);
                d->btnOk->click();
                return;
            }
            shownNumber = d->seNum->value();
            d->Button2->click();
        });
        f->DoEditAction(0);
        // The second showing keeps the number typed.
        QCOMPARE(shownNumber, 1);
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(m_prompts[0].text, QStringLiteral("Элемент с таким номером уже существует, укажите другой"));
        QCOMPARE(rec(n).Num, 2);  // the tree keeps what it showed
        QCOMPARE(scalar(QStringLiteral("select num from KRV3_EDUTREE where id = 1111")), 2);
    }

    void deleteItemsAndLinks_data()
    {
        QTest::addColumn<QList<int>>("focusPath");  // ids from the top; -n: the n-th child (from 1)
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("gone");          // counts 0 afterwards
        QTest::addColumn<int>("parentChildrenAfter");  // -1: the parent itself went
        // A unit: the question quotes its name, with \r line breaks; its section goes from four
        // children to three.
        QTest::newRow("unit") << QList<int>{1004, 1110, 2026}
                              << "Вы действительно хотите удалить элемент \r\"Единицы величин: масса, время, длина, "
                                 "площадь\"?\rВсе связанные с этим элементом данные будут потеряны!"
                              << "select count(*) from KRV3_DE d where d.id = 2026 or exists (select 1 from "
                                 "KRV3_DE_DELINKS l where l.deid = 2026 or l.deidlink = 2026) or exists (select 1 "
                                 "from KRV3_DE_VPTGLINKS v where v.deid = 2026) or exists (select 1 from "
                                 "KRV3_DE_CORELINKS c where c.deid = 2026)"
                              << 3;
        // A unit link: unit 2026's six children become five.
        QTest::newRow("unit link") << QList<int>{1004, 1110, 2026, 2024} << "Удалить выделенную связь?"
                                   << "select count(*) from KRV3_DE_DELINKS where deid = 2026 and deidlink = 2024"
                                   << 5;
        // The subject folder for 1005 keeps its place with no children left.
        QTest::newRow("link in a subject folder, the folder stays")
            << QList<int>{1004, 1110, 2026, 1005, 2037} << "Удалить выделенную связь?"
            << "select count(*) from KRV3_DE_DELINKS where deid = 2026 and deidlink = 2037" << 0;
        // -5 takes the fifth child of unit 2026, the planned-results folder; its only link goes,
        // and so does the folder.
        QTest::newRow("last planned-result link, its folder goes")
            << QList<int>{1004, 1110, 2026, -5, 5203} << "Удалить выделенную связь?"
            << "select count(*) from KRV3_DE_VPTGLINKS where deid = 2026 and vptgid = 5203" << -1;
        QTest::newRow("last core link, its folder goes")
            << QList<int>{1004, 1110, 2026, 3012, 3026} << "Удалить выделенную связь?"
            << "select count(*) from KRV3_DE_CORELINKS where deid = 2026 and coreid = 3026" << -1;
        // Core folder 3027 of unit 2038 keeps one of its two elements.
        QTest::newRow("one of two core links")
            << QList<int>{1005, 1115, 2038, 3027, 3030} << "Удалить выделенную связь?"
            << "select count(*) from KRV3_DE_CORELINKS where deid = 2038 and coreid = 3030" << 1;
        // The link is stored from the programme's unit 2196 and deleted from 2038's side.
        QTest::newRow("link to a programme's unit")
            << QList<int>{1005, 1115, 2038, 1091, 2196} << "Удалить выделенную связь?"
            << "select count(*) from KRV3_DE_DELINKS where deid = 2196 and deidlink = 2038" << 0;
        // A section: its units go too, including 2191 under its subsection, and the subject keeps
        // four of its five sections.
        QTest::newRow("section")
            << QList<int>{1004, 1110}
            << "Вы действительно хотите удалить раздел \r\"Числа и величины\"?\rВсе связанные с этим элементом "
               "данные будут потеряны!"
            << "select count(*) from KRV3_DE where id in (2024, 2025, 2026, 2191)" << 4;
        // A subject: the tree keeps eleven of its twelve roots.
        QTest::newRow("subject")
            << QList<int>{1004}
            << "Вы действительно хотите удалить предмет \r\"Математика\"?\rВсе связанные с этим элементом данные "
               "будут потеряны!"
            << "select count(*) from KRV3_EDUTREE where rootid = 1004" << -2;
    }

    void deleteItemsAndLinks()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(QString, question);
        QFETCH(QString, gone);
        QFETCH(int, parentChildrenAfter);
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* n = nullptr;
        // A negative entry picks a child by position and reads it; a positive one looks the id up.
        for (int id : focusPath) {
            if (id < 0) {
                n = n->child(-id - 1);
                f->vst->loadChildren(n);
            } else {
                n = child(f, n, id);
            }
            QVERIFY(n);
        }
        qw::TreeNode* parent = n->parent();
        qw::TreeNode* grandParent = parent ? parent->parent() : nullptr;
        // -1 when the focused item has no grandparent.
        const int parentSiblings = grandParent ? grandParent->childCount() : -1;
        // The count of planned-results sets, which only a subject's deletion may change.
        const int sets = scalar(QStringLiteral("select count(*) from KRV3_VPTGSETS"));
        f->vst->setFocusedNode(n);

        // "No" keeps everything.
        m_answer = QMessageBox::No;
        const int before = f->vst->totalCount();
        // Code 1 deletes the focused item after asking.
        f->DoEditAction(1);
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Запрос"));
        QCOMPARE(m_prompts[0].text, question);
        QCOMPARE(m_prompts[0].icon, QMessageBox::Question);
        QCOMPARE(f->vst->totalCount(), before);
        // The item is still stored after No.
        QVERIFY(scalar(gone) > 0);

        m_answer = QMessageBox::Yes;
        f->DoEditAction(1);
        QCOMPARE(m_prompts.size(), 2);  // no error followed
        // Yes removes the item and everything the gone query counts.
        QCOMPARE(scalar(gone), 0);
        if (parentChildrenAfter == -2) {
            QCOMPARE(f->vst->rootNodeCount(), 11);
            // The subject's planned results went with it.
            QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VPTGSETS where subjectid = 1004")), 0);
        } else if (parentChildrenAfter == -1) {
            QCOMPARE(grandParent->childCount(), parentSiblings - 1);
        } else {
            QCOMPARE(parent->childCount(), parentChildrenAfter);
            // Nothing but the item and what belongs to it: every planned-results set stays.
            QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VPTGSETS")), sets);
        }
    }

    void linkUnitsThroughThePicker()
    {
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* unit = path(f, {1004, 1110, 2025});
        QVERIFY(unit);
        QCOMPARE(unit->childCount(), 3);  // two results folders and a core folder
        f->vst->setFocusedNode(unit);
        QStringList pickerState;
        whenShown<TfrmKrv3BrowseContainer>([&](TfrmKrv3BrowseContainer* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Обзор дидактических единиц"));
            // The picker frame is a subjects tree in check mode on the same metaprogramme.
            auto* picker = qobject_cast<TfrKrv3Subjects*>(d->Frame);
            QVERIFY(picker);
            QVERIFY(picker->checkMode());
            QCOMPARE(picker->metaprogramID(), 1);
            // The unit being linked counts as linked, so it cannot be picked.
            QVERIFY(picker->IsLinkedID(2025));
            qw::TreeNode* numbers = path(picker, {1004, 1110});
            // Records each child's box type as a number: 0 none, 1 box, 2 tri-state, matching the
            // list compared below.
            for (int i = 0; i < numbers->childCount(); ++i)
                pickerState << QStringLiteral("%1:%2").arg(rec(numbers->child(i)).ID).arg(int(numbers->child(i)->checkType()));
            picker->vst->setCheckState(numbers->child(0), Qt::Checked);          // unit 2024
            // Checking section 1111 as a whole links its units, not the section.
            picker->vst->setCheckState(path(picker, {1004, 1111}), Qt::Checked);  // a whole section
            // The first unit of section 1115, unit 2030.
            picker->vst->setCheckState(path(picker, {1005, 1115})->child(0), Qt::Checked);
            d->btnOk->click();
        });
        // Code 7 opens the unit picker for the focused unit.
        f->DoEditAction(7);
        // The unit itself cannot be picked; the subsection carries a tri-state box.
        QCOMPARE(pickerState, (QStringList{"2024:1", "2025:0", "2026:1", "1191:2"}));
        QCOMPARE(linkCount(2025, 2024), 1);
        QCOMPARE(linkCount(2025, 2027), 1);
        QCOMPARE(linkCount(2025, 2030), 1);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_DE_DELINKS where deid = 2025")), 6);
        // Neither checked section was stored as a link.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_DE_DELINKS where deidlink in (1111, 1115)")), 0);
        QVERIFY(m_prompts.isEmpty());

        // The unit's children were read again: five links, a subject folder, the old folders.
        QCOMPARE(rec(unit->child(0)).ID, 2024);
        // The link stored from 2025 itself reads with direction 0.
        QCOMPARE(rec(unit->child(0)).LinkDir, std::uint8_t(0));
        // Nine children: five links, a subject folder and the three earlier folders.
        QCOMPARE(unit->childCount(), 9);
        QCOMPARE(rec(unit->child(5)).Kind, NodeKind::DESubjectLinkFolder);
        // The subject folder is for 1005, whose unit 2030 was picked.
        QCOMPARE(rec(unit->child(5)).ID, 1005);

        // And from the other end.
        qw::TreeNode* other = path(f, {1004, 1111, 2027});
        QVERIFY(other);
        const QStringList links{"14|4.1.3. Единицы величин|10", "14|4.1.2. Сравнение|11"};  // 2027 made the first
        QCOMPARE(describeChildren(f, other, links).mid(0, 2), links);
    }

    // A link is added or deleted as a whole: one that another workstation already added or
    // deleted is left as it is, with no error and nothing else written.
    void linkAddedOrDeletedElsewhereToo_data()
    {
        QTest::addColumn<bool>("add"); // else delete link 2026 -> 2024
        QTest::addColumn<QString>("other");
        QTest::newRow("added at both") << true
                                       << QStringLiteral("insert into KRV3_DE_DELINKS (deid, deidlink) values (2024, 2025)");
        QTest::newRow("deleted at both")
            << false << QStringLiteral("delete from KRV3_DE_DELINKS where deid = 2026 and deidlink = 2024");
    }

    void linkAddedOrDeletedElsewhereToo()
    {
        QFETCH(bool, add);
        QFETCH(QString, other);
        TfrKrv3Subjects* f = frame();
        std::optional<qw::test::DbSnapshot> before;
        if (add) {
            // Adding: B checks 2024, and A stores the same link from the other end before B clicks
            // OK.
            f->vst->setFocusedNode(path(f, {1004, 1110, 2025}));
            whenShown<TfrmKrv3BrowseContainer>([&](TfrmKrv3BrowseContainer* d) {
                auto* picker = qobject_cast<TfrKrv3Subjects*>(d->Frame);
                picker->vst->setCheckState(path(picker, {1004, 1110, 2024}), Qt::Checked);
                qw::test::execAsOtherWorkstation(m_file->path(), other);
                before = qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams());
                d->btnOk->click();
            });
            f->DoEditAction(7);
        } else {
            // Deleting: A deletes link 2026 to 2024 first, then B deletes the link it still shows.
            f->vst->setFocusedNode(path(f, {1004, 1110, 2026, 2024}));
            qw::test::execAsOtherWorkstation(m_file->path(), other);
            before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
            f->DoEditAction(1);
        }
        QCOMPARE(m_prompts.size(), add ? 0 : 1); // a deletion's question, and no error
        QVERIFY(before);
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(*before), QStringList());
        // One link remains, A's, when adding; none when deleting.
        QCOMPARE(linkCount(add ? 2025 : 2026, 2024), add ? 1 : 0);
    }

    void linkPickerCancelledOrEmpty_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancelled") << false;
        QTest::newRow("nothing checked") << true;
    }

    void linkPickerCancelledOrEmpty()
    {
        QFETCH(bool, accept);
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* unit = path(f, {1004, 1110, 2026});
        f->vst->setFocusedNode(unit);
        // Descriptions at the default length of 20, compared after the unit is read again.
        const QStringList before = describeChildren(f, unit);
        const int links = scalar(QStringLiteral("select count(*) from KRV3_DE_DELINKS"));
        whenShown<TfrmKrv3BrowseContainer>([accept](TfrmKrv3BrowseContainer* d) {
            auto* picker = static_cast<TfrKrv3Subjects*>(d->Frame);
            // Already linked units and the unit itself have no box.
            qw::TreeNode* numbers = path(picker, {1004, 1110});
            QCOMPARE(numbers->child(0)->checkType(), qw::CheckType::None);
            QCOMPARE(numbers->child(2)->checkType(), qw::CheckType::None);
            QCOMPARE(numbers->child(1)->checkType(), qw::CheckType::CheckBox);
            // 2037 is already linked to 2026, so it has no box either.
            QCOMPARE(path(picker, {1005, 1115})->child(1)->checkType(), qw::CheckType::None);  // 2037
            (accept ? d->btnOk : d->btnCancel)->click();
        });
        f->DoEditAction(7);
        // Neither cancelling nor accepting an empty choice writes a link.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_DE_DELINKS")), links);
        f->vst->loadChildren(unit);
        QCOMPARE(describeChildren(f, unit), before);
    }

    void linkCoreThroughThePicker()
    {
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* unit = path(f, {1004, 1110, 2025});
        f->vst->setFocusedNode(unit);
        whenShown<TfrmKrv3BrowseContainer>([](TfrmKrv3BrowseContainer* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Обзор фундаментального ядра"));
            TfrKrv3Tree* picker = d->Frame;
            QVERIFY(picker && picker->checkMode());
            // Read the whole core, then tick an element and a whole folder of elements.
            for (qw::TreeNode* n = picker->vst->firstNode(); n; n = picker->vst->nextNode(n))
                picker->vst->loadChildren(n);
            // Checks element 3015 and folder 3017.
            for (qw::TreeNode* n : picker->vst->nodes()) {
                const T3CoreItem* r = n->recordIf<T3CoreItem>();
                if (r && (r->ID == 3015 || r->ID == 3017))
                    picker->vst->setCheckState(n, Qt::Checked);
            }
            d->btnOk->click();
        });
        f->DoEditAction(9);
        // Folder 3017 links its elements 3018 and 3019 rather than itself.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_DE_CORELINKS where deid = 2025 and coreid in "
                                       "(3015, 3018, 3019)")),
                 3);
        // The folder was not linked with its own identifier.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_DE_CORELINKS where deid = 2025")), 4);
        qw::TreeNode* folder = unit->child(unit->childCount() - 1);
        // The core folder is the unit's last child.
        QCOMPARE(rec(folder).Kind, NodeKind::DECoreFolder);
        f->vst->loadChildren(folder);
        QCOMPARE(folder->childCount(), 4);
        QVERIFY(m_prompts.isEmpty());
    }

    void linkPlannedResultsThroughThePicker()
    {
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* unit = path(f, {1004, 1110, 2025});
        QVERIFY(unit);
        f->vst->setFocusedNode(unit);
        QStringList pickerState;
        whenShown<TfrmKrv3BrowseContainer>([&](TfrmKrv3BrowseContainer* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Обзор планируемых результатов"));
            auto* picker = qobject_cast<TfrKrv3VeaPlanTG*>(d->Frame);
            QVERIFY(picker && picker->checkMode());
            // The picker opens on the unit's subject and its planned-results set 5004.
            QCOMPARE(picker->subjectID(), 1004);
            QCOMPARE(picker->vptgSetID(), 5004);
            // The results the unit is already linked to, in either group, cannot be picked.
            QVERIFY(picker->IsLinkedID(5201) && picker->IsLinkedID(5207));
            qw::TreeNode* group = picker->vst->rootNode(0);
            picker->vst->loadChildren(group);
            qw::TreeNode* numbers = group->child(0);  // folder 5101
            picker->vst->loadChildren(numbers);
            for (int i = 0; i < numbers->childCount(); ++i) {
                const T3VEAPlanTGItem& r = numbers->child(i)->record<T3VEAPlanTGItem>();
                pickerState << QStringLiteral("%1:%2").arg(r.ID).arg(int(numbers->child(i)->checkType()));
            }
            picker->vst->setCheckState(numbers->child(2), Qt::Checked);  // 5202
            picker->vst->setCheckState(group->child(1), Qt::Checked);    // folder 5102, never opened
            d->btnOk->click();
        });
        f->DoEditAction(8);
        // A tri-state subfolder, an already linked result with no box, then two pickable results.
        QCOMPARE(pickerState, (QStringList{"5114:2", "5201:0", "5202:1", "5203:1"}));
        // Folder 5102 links its results 5204 and 5205, though it was never opened.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_DE_VPTGLINKS where deid = 2025 and vptgid in "
                                       "(5202, 5204, 5205)")),
                 3);
        // The folder was not linked with its own identifier.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_DE_VPTGLINKS where deid = 2025")), 5);
        QVERIFY(m_prompts.isEmpty());
        qw::TreeNode* folder = unit->child(0);
        QCOMPARE(rec(folder).Kind, NodeKind::VptgFolder);
        f->vst->loadChildren(folder);
        QCOMPARE(folder->childCount(), 4);

        // And from the other end: the planned result shows the unit under its subject.
        TfrKrv3VeaPlanTG results;
        results.Initialize();
        results.SetVptgSetID(5004);
        qw::TreeNode* group = results.vst->rootNode(0);
        results.vst->loadChildren(group);
        results.vst->loadChildren(group->child(0));
        // Result 5202 is the third child of the first folder.
        qw::TreeNode* target = group->child(0)->child(2);
        QCOMPARE(target->record<T3VEAPlanTGItem>().ID, 5202);
        results.vst->loadChildren(target);
        qw::TreeNode* subject = nullptr;
        // Keeps the last subject child, if any.
        for (int i = 0; i < target->childCount(); ++i) {
            if (target->child(i)->record<T3VEAPlanTGItem>().Kind == NodeKind::Subject)
                subject = target->child(i);
        }
        QVERIFY(subject);
        QCOMPARE(subject->record<T3VEAPlanTGItem>().ID, 1004);
        results.vst->loadChildren(subject);
        // Only unit 2025 is shown under the subject.
        QCOMPARE(subject->childCount(), 1);
        QCOMPARE(subject->child(0)->record<T3VEAPlanTGItem>().ID, 2025);
    }

    // Filling a dialog's lists selects their first items quietly: what is stored stays
    // stored when only the name is changed.
    void editKeepsStoredChoices_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("check");
        QTest::addColumn<int>("expected");
        // Sets the stored region to the highest id, which is not the first item of the list.
        QTest::newRow("subject region, not the first") << QList<int>{1004}
            << "update KRV3_SUBJECTVSREGION set regionid = (select max(id) from KRV3_SUBJECTREGIONS) "
               "where subjectid = 1004"
            << "select regionid - (select max(id) from KRV3_SUBJECTREGIONS) from KRV3_SUBJECTVSREGION "
               "where subjectid = 1004" << 0;
        // Sets the stored region to the first row the procedure returns.
        QTest::newRow("subject region, the first") << QList<int>{1004}
            << "update KRV3_SUBJECTVSREGION set regionid = (select first 1 id from KRV3_GETSUBJECTREGIONS) "
               "where subjectid = 1004"
            << "select regionid - (select first 1 id from KRV3_GETSUBJECTREGIONS) from KRV3_SUBJECTVSREGION "
               "where subjectid = 1004" << 0;
        // Sets the stored parallel to the highest id.
        QTest::newRow("unit parallel, not the preselected one") << QList<int>{1004, 1110, 2025}
            << "update KRV3_DE set parallelid = (select max(id) from KRV_PARALLELS) where id = 2025"
            << "select parallelid - (select max(id) from KRV_PARALLELS) from KRV3_DE where id = 2025" << 0;
    }

    void editKeepsStoredChoices()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(QString, setup);
        QFETCH(QString, check);
        QFETCH(int, expected);
        exec(setup);
        TfrKrv3Subjects* f = frame();
        // The frame was read in init, before the setup ran; Refresh reads it again.
        f->Refresh();
        qw::TreeNode* n = path(f, focusPath);
        QVERIFY(n);
        f->vst->setFocusedNode(n);
        const QString name = QStringLiteral("Только новое название");
        if (rec(n).Kind == NodeKind::DE) {
            whenShown<TfrmKrv3DEProperties>([&](TfrmKrv3DEProperties* d) {
                d->memName->setPlainText(name);
                d->btnOk->click();
            });
        } else {
            whenShown<TfrmFolderProperties>([&](TfrmFolderProperties* d) {
                d->leName->setText(name);
                d->btnOk->click();
            });
        }
        f->DoEditAction(0);
        QVERIFY(m_prompts.isEmpty());
        QCOMPARE(rec(n).Name, name);
        // A difference of 0 means the stored choice survived the rename.
        QCOMPARE(scalar(check), expected);
    }

    // Another workstation deletes the subject or section while it is being edited here:
    // the save says so; nothing comes back.
    void editOfItemDeletedElsewhere_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        // The write finds the subject or section gone, says so and leaves the dialog closed,
        // since nothing is left to save into.
        QTest::addColumn<bool>("again");
        // Both rows expect no second showing.
        QTest::newRow("subject") << QList<int>{1004} << false;
        QTest::newRow("section") << QList<int>{1004, 1110} << false;
    }

    void editOfItemDeletedElsewhere()
    {
        QFETCH(QList<int>, focusPath);
        TfrKrv3Subjects* f = frame();
        qw::TreeNode* n = path(f, focusPath);
        QVERIFY(n);
        f->vst->setFocusedNode(n);
        const int id = rec(n).ID;
        // The local path hides the path() helper for the rest of this test.
        const QString path = m_file->path();
        QString shownAgain;
        const auto answering = qw::test::answerEachShow<TfrmFolderProperties>([&](TfrmFolderProperties* d, int time) {
            // Refused, the dialog comes back with what was typed: the user gives up.
            if (time > 0) {
                shownAgain = d->leName->text();
                d->Button2->click();
                return;
            }
            // A separate connection with the role krv_role deletes the row and commits before B
            // saves.
            qw::Database other;
            other.setDatabaseName(path);
            other.setParams(qw::test::embeddedParams(QStringLiteral("krv_role")));
            other.connect();
            {
                qw::Transaction tr(&other);
                qw::SqlCommand c(&other, &tr);
                c.setSql(QStringLiteral("delete from KRV3_EDUTREE where id = ?id"));
                c.setParam(QStringLiteral("id"), id);
                c.execQuery();
                tr.commit();
            }
            other.disconnect();
            d->leName->setText(QStringLiteral("Изменено здесь"));
            d->btnOk->click();
        });
        QFETCH(bool, again);
        f->DoEditAction(0);
        QCOMPARE(shownAgain, again ? QStringLiteral("Изменено здесь") : QString());
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Ошибка"));
        // The prefix is 14 characters, so a longer text carries a reason after it.
        QVERIFY(m_prompts[0].text.startsWith(QStringLiteral("Текст ошибки: ")));
        QVERIFY(m_prompts[0].text.size() > 14);
        if (!again)
            QVERIFY2(m_prompts[0].text.contains(QStringLiteral("удалено")), qPrintable(m_prompts[0].text));
        // The row stays deleted and no row got the typed name.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_EDUTREE where id = %1").arg(id)), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_EDUTREE where name = 'Изменено здесь'")), 0);
        // No transaction is left open after the failed write.
        QVERIFY(!dmKrv3->trnMain.active());
    }

    // A move the database refuses keeps every stored number, and the tree shows them, in
    // their order.
    void moveSubjectsRefused()
    {
        TfrKrv3Subjects* f = frame();
        QList<int> before;
        // Ids of the first five subjects before the move.
        for (int i = 0; i < 5; ++i)
            before << rec(f->vst->rootNode(i)).ID;
        const int lastBefore = scalar(QStringLiteral("select num from KRV3_EDUTREE where id = %1").arg(before[4]));
        // The trigger refuses giving num 5 to any root other than the fifth subject. Moving the
        // fifth up swaps it with the fourth, which would take 5, so the update fails.
        exec(QStringLiteral("create trigger TST_NO_NUM5 for KRV3_EDUTREE before update as begin "
                            "if (new.parentid is null and new.num = 5 and new.id <> %1) then "
                            "exception KRV_ERROR 'номер 5 занят'; end").arg(before[4]));
        qw::TreeNode* n = f->vst->rootNode(4);
        f->vst->setFocusedNode(n);
        f->DoEditAction(31);  // up: the fourth subject would become the fifth
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Ошибка"));
        QVERIFY(m_prompts[0].text.contains(QStringLiteral("номер 5 занят")));
        // Focus stays on the node that was moved.
        QCOMPARE(f->vst->focusedNode(), n);
        for (int i = 0; i < 5; ++i) {
            const T3SubjectItem& r = rec(f->vst->rootNode(i));
            QCOMPARE(r.ID, before[i]);
            // Each of the first five shows the number stored for it.
            QCOMPARE(r.Num, scalar(QStringLiteral("select num from KRV3_EDUTREE where id = %1").arg(r.ID)));
        }
        QCOMPARE(scalar(QStringLiteral("select num from KRV3_EDUTREE where id = %1").arg(before[4])), lastBefore);
        QVERIFY(!dmKrv3->trnMain.active());
    }

    // Another workstation (B) moved or deleted subjects after this tree (A) was read. A's move
    // of two subjects that still hold the places A read exchanges just those two, B's move
    // stays; a move over a place B changed, or past a subject B deleted, writes nothing: A is
    // told once and the tree reads the subjects as stored.
    void moveAfterAnotherWorkstation_data()
    {
        QTest::addColumn<QString>("other");      // B's change
        QTest::addColumn<int>("focus");          // A moves this row of its tree up
        QTest::addColumn<QStringList>("changes"); // from the state B left
        QTest::addColumn<QString>("told");        // part of A's one message; empty: none
        QTest::addColumn<QList<int>>("shownIds"); // the first five, afterwards (as read again when told)
        // B swaps nums 1 and 2 of 1001 and 1002. A moves row 4 (1005, num 5) up, exchanging it
        // with 1004 (num 4); B's order stays.
        QTest::newRow("B exchanged the first two, A moves the fifth up")
            << "update KRV3_EDUTREE set num = 3 - num where id in (1001, 1002)" << 4
            << QStringList{"KRV3_EDUTREE 1004 NUM: 4 => 5", "KRV3_EDUTREE 1005 NUM: 5 => 4"} << QString()
            << QList<int>{1001, 1002, 1003, 1005, 1004};
        // B swaps 1003 and 1004 (3 and 4). A's move of row 3 (1004) over 1003 finds both places
        // changed, so nothing is written and the re-read shows B's order.
        QTest::newRow("B exchanged the two A moves")
            << "update KRV3_EDUTREE set num = 7 - num where id in (1003, 1004)" << 3 << QStringList()
            << "перемещение не сохранено: предмет «Математика»" << QList<int>{1001, 1002, 1004, 1003, 1005};
        // 1003 moved to place 40, so after the re-read 1004, 1005 and 1006 follow 1002.
        QTest::newRow("B moved one of them away")
            << "update KRV3_EDUTREE set num = 40 where id = 1003" << 3 << QStringList()
            << "перемещение не сохранено: предмет «Математика»" << QList<int>{1001, 1002, 1004, 1005, 1006};
        // The subject A would pass is gone; A is told it was deleted.
        QTest::newRow("B deleted the one passed")
            << "delete from KRV3_EDUTREE where id = 1003" << 3 << QStringList() << "удалено"
            << QList<int>{1001, 1002, 1004, 1005, 1006};
    }

    void moveAfterAnotherWorkstation()
    {
        QFETCH(QString, other);
        QFETCH(int, focus);
        QFETCH(QStringList, changes);
        QFETCH(QString, told);
        QFETCH(QList<int>, shownIds);
        TfrKrv3Subjects* f = frame();
        // The row is taken before B's change, as A read it.
        qw::TreeNode* n = f->vst->rootNode(focus);
        const int id = rec(n).ID;
        qw::test::execAsOtherWorkstation(m_file->path(), other);
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        f->vst->setFocusedNode(n);
        f->DoEditAction(31);
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(before), changes);
        qw::test::verifyToldOnce(m_prompts, told.isEmpty() ? QStringList() : QStringList{told});
        QList<int> shown;
        for (int i = 0; i < 5; ++i)
            shown << rec(f->vst->rootNode(i)).ID;
        QCOMPARE(shown, shownIds);
        // After any re-read the focus is on the same subject id.
        QCOMPARE(rec(f->vst->focusedNode()).ID, id);
        QVERIFY(!dmKrv3->trnMain.active());
    }

    void moveSubjects_data()
    {
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<int>>("firstIds");
        // Row 3 up swaps 1004 and 1003; row 0 down swaps 1001 and 1002; row 0 up changes nothing.
        QTest::newRow("up") << 3 << 31 << QList<int>{1001, 1002, 1004, 1003, 1005};
        QTest::newRow("down") << 0 << 32 << QList<int>{1002, 1001, 1003, 1004, 1005};
        QTest::newRow("the first up") << 0 << 31 << QList<int>{1001, 1002, 1003, 1004, 1005};
    }

    void moveSubjects()
    {
        QFETCH(int, focus);
        QFETCH(int, code);
        QFETCH(QList<int>, firstIds);
        TfrKrv3Subjects* f = frame();
        // A move exchanges the two places: gaps in the stored numbers stay where they are.
        exec(QStringLiteral("update KRV3_EDUTREE set num = num * 10 where parentid is null and metaprogramid = 1"));
        f->Refresh();
        qw::TreeNode* n = f->vst->rootNode(focus);
        f->vst->setFocusedNode(n);
        f->DoEditAction(static_cast<TEditAction>(code));
        QCOMPARE(f->vst->focusedNode(), n);
        QList<int> shown, nums;
        for (int i = 0; i < 5; ++i) {
            shown << rec(f->vst->rootNode(i)).ID;
            nums << rec(f->vst->rootNode(i)).Num;
        }
        QCOMPARE(shown, firstIds);
        // The two subjects exchange their stored numbers, so the places keep 10 to 50.
        QCOMPARE(nums, (QList<int>{10, 20, 30, 40, 50}));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(scalar(QStringLiteral("select num from KRV3_EDUTREE where id = %1").arg(firstIds[i])), (i + 1) * 10);
        // The highest number stays 120: a move never renumbers.
        QCOMPARE(scalar(QStringLiteral("select max(num) from KRV3_EDUTREE where parentid is null and "
                                       "metaprogramid = 1")),
                 120);
        // A fresh read gives the same order.
        f->Refresh();
        shown.clear();
        for (int i = 0; i < 5; ++i)
            shown << rec(f->vst->rootNode(i)).ID;
        QCOMPARE(shown, firstIds);
    }
};

int main(int argc, char** argv)
{
    // Widgets and modal dialogs need a QApplication.
    QApplication app(argc, argv);
    TestKrv3Subjects subjects;
    // Runs every private slot of the test object, passing on the command-line arguments.
    return QTest::qExec(&subjects, argc, argv);
}

#include "tst_krv3_subjects.moc"
