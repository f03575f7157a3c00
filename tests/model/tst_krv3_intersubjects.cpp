/*
 * Tests the tree frame that shows intersubject programmes, the KRV3_EDUTREE rows of itemtype 27,
 * driven through a fixture opened before each test and closed after it. Each test sets up the
 * frame with an education stage and a system, then acts through Refresh, focus changes and
 * DoEditAction codes. Modal dialogs are answered by callbacks registered before the action that
 * shows them. Message boxes are collected in m_prompts and answered with m_answer. Outcomes are
 * read back from the tree's node records and from the database through small query helpers. Edits
 * made at another workstation are simulated with execAsOtherWorkstation, and snapshots of the
 * database are compared before and after.
 */
#include "model/Krv3Frames.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3InterSubjects.h"
#include "model/TfrKrv3VeaPlanTG.h"
#include "model/TfrmFolderProperties.h"
#include "model/TfrmKrv3DEProperties.h"
#include "model/TfrmKrv3InterSubjectProp.h"
#include "model/TfrmKrv3Main.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "tests/model/Krv3FrameFixture.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/model/Krv3TreeWalk.h"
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
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>
#include <memory>
#include <optional>

using krv3test::exec;
using krv3test::scalar;

namespace {

constexpr int kProgramme = 1091;  // the demo model's one intersubject programme
constexpr int kSection = 1196;    // its section, with units 2196 and 2197

// The node's record read as a subject item. It is a reference, so a read after an edit sees what
// the frame stored in the node.
const T3SubjectItem& rec(qw::TreeNode* n) { return n->record<T3SubjectItem>(); }

// Follows record IDs from a root down, one step per level. Callers check the result before use, as
// a path may lead nowhere.
qw::TreeNode* walk(TfrKrv3Tree* f, const QList<int>& steps) { return krv3test::walk<T3SubjectItem>(f, steps); }

// The expected lines are passed in as well as compared against. Each gives a number, the start of
// a name, and the node's picture index, for example 13 for a programme's unit.
QStringList describeChildren(TfrKrv3Tree* f, qw::TreeNode* n, const QStringList& expected)
{
    return krv3test::describeChildren<T3SubjectItem>(f, n, expected);
}

QString text(const QString& sql)
{
    qw::Transaction tr(&dmKrv3->IBDatabase1);
    qw::SqlCommand q(&dmKrv3->IBDatabase1, &tr);
    q.setSql(sql);
    q.execQuery();
    // eof is checked before field(0), since a query with no row has no field to read.
    const QString v = q.eof() ? QStringLiteral("<none>") : q.field(0).asString();
    q.close();
    tr.commit();
    return v;
}

// Item texts of the combo box in list order, so the test can compare the whole offer at once.
QStringList comboTexts(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace

// The fixture supplies m_frame, m_file, m_prompts and m_answer, and opens and closes the test
// database around every test.
class TestKrv3InterSubjects : public QObject, private Krv3FrameFixture<TfrKrv3InterSubjects, T3SubjectItem> {
    Q_OBJECT

    TfrKrv3InterSubjects* frame() { return m_frame.get(); }

    // Programmes are the itemtype 27 rows, so this counts programmes in the whole table, across
    // every stage and system.
    int programmeRows() { return scalar(QStringLiteral("select count(*) from KRV3_EDUTREE where itemtype = 27")); }

private slots:
    // Runs before every test. Setting the stage and then the system fills the tree, so tests can
    // read root nodes without calling Refresh.
    void init()
    {
        QVERIFY(openFixture());
        m_frame->SetEduStageID(1);
        m_frame->SetMetaprogramID(1);
    }

    // Runs after every test, including failed ones, so the next test starts from a new database
    // and frame.
    void cleanup() { closeFixture(); }

    // ---- loading and display ------------------------------------------------------------

    void firstLevel()
    {
        TfrKrv3InterSubjects* f = frame();
        // The frame offers exactly these codes. The tests below use 3 for a new programme, 4 for a
        // section, 5 for a subsection, 6 for a unit, 0 to edit and 1 to delete.
        QVERIFY(f->editActions() == (TEditActions{3, 4, 5, 6, 7, 8, 25}));
        QCOMPARE(f->vst->rootNodeCount(), 1);
        qw::TreeNode* p = f->vst->rootNode(0);
        QCOMPARE(rec(p).ID, kProgramme);
        QCOMPARE(rec(p).Kind, NodeKind::InterSubject);
        QCOMPARE(rec(p).Num, 1);
        QCOMPARE(rec(p).EduLevelID, 1);
        QCOMPARE(rec(p).EduStage, 1);
        QVERIFY(f->vst->text(p, 0).startsWith(QStringLiteral("Программа формирования экологической")));
        QCOMPARE(f->vst->text(p, 1), QString());
        // Column 2 holds the first letter of the level's name: "Ф" for "Федеральный".
        // createProgramme checks the same rule with levelName.left(1).
        QCOMPARE(f->vst->text(p, 2), QStringLiteral("Ф"));
        // Picture 12 is the intersubject programme in the subjects picture list.
        QCOMPARE(f->vst->treeModel()->imageIndex(p, 0), 12);
        QVERIFY(p->hasChildren());

        // Programmes belong to no system: another system shows the same ones.
        f->SetMetaprogramID(2);
        QCOMPARE(f->vst->rootNodeCount(), 1);
        QCOMPARE(rec(f->vst->rootNode(0)).ID, kProgramme);
        // The stage, unlike the system, filters programmes. The demo programme is of stage 1, so
        // stage 2 shows no root.
        f->SetEduStageID(2);
        QCOMPARE(f->vst->rootNodeCount(), 0);
    }

    void singleProgramme_data()
    {
        // The id given to SetSubjectID, and the number of roots expected once the tree is narrowed
        // to it.
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("expected");
        QTest::newRow("the programme") << kProgramme << 1;
        QTest::newRow("a subject") << 1004 << 0;
        QTest::newRow("no such item") << 987654 << 0;
    }

    void singleProgramme()
    {
        QFETCH(int, id);
        QFETCH(int, expected);
        // A second programme, so that narrowing to one shows.
        exec(QStringLiteral("insert into KRV3_EDUTREE (id, parentid, rootid, num, name, itemtype, nodetype, "
                            "edustageid, edulevelid) values (9001, null, 9001, 2, 'Вторая', 27, 1, 1, 1)"));
        TfrKrv3InterSubjects* f = frame();
        // The inserted row was written behind the frame's back. Without Refresh the tree would
        // still show one root and the narrowing below would prove nothing.
        f->Refresh();
        QCOMPARE(f->vst->rootNodeCount(), 2);
        // The id is set before single mode is switched on. Only the following Refresh applies
        // both, so an id that is not a programme, such as subject 1004, or an unknown id leaves no
        // root at all.
        f->SetSubjectID(id);
        f->SetSingleSubject(true);
        f->Refresh();
        QCOMPARE(f->vst->rootNodeCount(), expected);
        if (expected)
            QCOMPARE(rec(f->vst->rootNode(0)).ID, id);
    }

    void lowerLevels_data()
    {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("metaprogram");
        QTest::addColumn<QStringList>("expected");
        // Units of a programme have their own picture whatever their level (2197 is made
        // regional here); links below them keep the subjects tree's pictures.
        QTest::newRow("programme") << QList<int>{kProgramme} << 1
                                   << QStringList{"3|Экологически целесообразное поведение|3"};
        QTest::newRow("section") << QList<int>{kProgramme, kSection} << 1
                                 << QStringList{"9|Бережное отношение|13", "9|Здоровьесберегающий|13"};
        QTest::newRow("unit, linked subject of the system")
            << QList<int>{kProgramme, kSection, 2196} << 1
            << QStringList{"29|Окружающий мир|1", "15|Выпускник научится|6"};
        // The school's system is a full copy of the first: its copies of the units are linked too.
        QTest::newRow("unit, linked copy of the subject in another system")
            << QList<int>{kProgramme, kSection, 2196} << 2
            << QStringList{"29|Окружающий мир|1", "15|Выпускник научится|6"};
        QTest::newRow("unit, a system without the links hides the subject folder")
            << QList<int>{kProgramme, kSection, 2196} << 3 << QStringList{"15|Выпускник научится|6"};
        QTest::newRow("links to the subject's units")
            << QList<int>{kProgramme, kSection, 2196, 1005} << 1
            << QStringList{"14|5.1.3. Растения и животные|5", "14|5.3.2. Правила безопасного|5"};
    }

    void lowerLevels()
    {
        QFETCH(QList<int>, steps);
        QFETCH(int, metaprogram);
        QFETCH(QStringList, expected);
        // Made regional in every row, so the section row shows that unit 2197 still gets picture
        // 13 at level 2.
        exec(QStringLiteral("update KRV3_DE set edulevelid = 2 where id = 2197"));
        TfrKrv3InterSubjects* f = frame();
        // The system is set before walking, because which subject folders and links show below a
        // unit depends on it: system 3 hides the subject folder that systems 1 and 2 show.
        f->SetMetaprogramID(metaprogram);
        qw::TreeNode* n = walk(f, steps);
        QVERIFY(n);
        QCOMPARE(describeChildren(f, n, expected), expected);
    }

    void focusAnnouncesTheProgramme()
    {
        TfrKrv3InterSubjects* f = frame();
        // subjectChanged is declared on the base tree class, so the spy catches it whichever
        // subclass emits it.
        QSignalSpy spy(f, &TfrKrv3Tree::subjectChanged);
        qw::TreeNode* folder = walk(f, {kProgramme, kSection, 2196, 1005});
        QVERIFY(folder && folder->childCount() > 0);
        // The first child of the subject folder is a link to one of that subject's units. Focusing
        // it still announces the programme at the root, once, and not the linked subject.
        f->vst->setFocusedNode(folder->child(0));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), kProgramme);
        QCOMPARE(f->currentSubjectID(), kProgramme);
    }

    void dockedWindow()
    {
        // The frame is made through the window-type factory, as the main window would. The
        // unique_ptr owns it because no parent widget is given.
        std::unique_ptr<TfrKrv3Tree> made(CreateKrv3Frame(wtInterSubjects, nullptr));
        auto* programmes = qobject_cast<TfrKrv3InterSubjects*>(made.get());
        QVERIFY(programmes);
        programmes->Initialize();
        // Right after Initialize the frame has no stage or system, and so shows no programme.
        QCOMPARE(programmes->vst->rootNodeCount(), 0);
        // With 2 as the last argument the docked settings give stage 1 and system 2, and the tree
        // fills without Refresh.
        ApplyDockedFrameSettings(programmes, wtInterSubjects, 2);
        QCOMPARE(programmes->eduStageID(), 1);
        QCOMPARE(programmes->metaprogramID(), 2);
        QCOMPARE(programmes->vst->rootNodeCount(), 1);

        // In the main window's view of programmes the planned results follow the programme.
        frmKrv3Main->FillSystemsMenu();
        // Every view is built with its windows. The loops below find the one holding a programmes
        // window.
        frmKrv3Main->BuildViews();
        TfrKrv3InterSubjects* docked = nullptr;
        TfrKrv3VeaPlanTG* results = nullptr;
        // Searches every view for a programmes window. From the same view it takes the
        // planned-results window and makes that view's tab current. If several views qualify, the
        // last one found wins.
        for (const auto& view : frmKrv3Main->views()) {
            for (const auto& w : view->Windows) {
                if (w->WindowType == wtInterSubjects) {
                    docked = qobject_cast<TfrKrv3InterSubjects*>(w->Frame);
                    for (const auto& other : view->Windows) {
                        if (other->WindowType == wtVeaPlanTG)
                            results = qobject_cast<TfrKrv3VeaPlanTG*>(other->Frame);
                    }
                    frmKrv3Main->pcViews->setCurrentWidget(view->TabSheet);
                }
            }
        }
        QVERIFY(docked && results);
        QCOMPARE(docked->metaprogramID(), 1);
        QCOMPARE(docked->vst->rootNodeCount(), 1);
        // Focusing unit 2197, two levels below the programme, makes the programme the main
        // window's current subject. The results frame then switches to set 5013.
        docked->vst->setFocusedNode(walk(docked, {kProgramme, kSection, 2197}));
        QCOMPARE(frmKrv3Main->currentSubjectID(), kProgramme);
        QCOMPARE(results->vptgSetID(), 5013);
    }

    // ---- the programme's dialog ----------------------------------------------------------

    void createProgramme_data()
    {
        QTest::addColumn<QString>("name");
        // Index 2 is the school level with id 3, and index 1 the regional level with id 2. Left
        // alone, the list keeps index 0, the federal level with id 1.
        QTest::addColumn<int>("pick");  // index picked in the level list; -1: left alone
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("levelName");
        QTest::newRow("level left alone") << QStringLiteral("Программа воспитания") << -1 << 1
                                          << QStringLiteral("Федеральный");
        QTest::newRow("school level") << QStringLiteral("Программа воспитания") << 2 << 3
                                      << QStringLiteral("Школьный");
        QTest::newRow("empty name") << QString() << 1 << 2 << QStringLiteral("Региональный");
    }

    void createProgramme()
    {
        QFETCH(QString, name);
        QFETCH(int, pick);
        QFETCH(int, level);
        QFETCH(QString, levelName);
        TfrKrv3InterSubjects* f = frame();
        // Another workstation added a programme this tree has not read: the new one is
        // numbered after it, and shows that number.
        krv3test::exec(QStringLiteral("insert into KRV3_EDUTREE (ID, PARENTID, ROOTID, NUM, NAME, ITEMTYPE, NODETYPE, "
                            "EDUSTAGEID, EDULEVELID) values (9901, NULL, 9901, 2, 'Программа соседа', 27, 1, 1, 1)"));
        // Registered before DoEditAction, so it runs once the dialog opens modally. In new mode
        // the dialog starts with an empty name, the three levels, the first one chosen, and IsNew
        // set to 1.
        qw::test::whenModalShown<TfrmKrv3InterSubjectProp>([&](TfrmKrv3InterSubjectProp* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Свойства межпредметной программы"));
            QCOMPARE(d->btnOk->text(), QStringLiteral("Создать программу"));
            QVERIFY(d->leName->text().isEmpty());
            QCOMPARE(comboTexts(d->cbEduLevel),
                     (QStringList{"Федеральный", "Региональный", "Школьный"}));
            QCOMPARE(d->cbEduLevel->currentIndex(), 0);
            QCOMPARE(d->Item.IsNew, std::uint8_t(1));
            d->leName->setText(name);
            if (pick >= 0)
                d->cbEduLevel->setCurrentIndex(pick);
            d->btnOk->click();
        });
        f->DoEditAction(3);
        QVERIFY(m_prompts.isEmpty());
        // The neighbour's programme 9901 is read in along with the new one. The new programme is
        // the second root and gets the focus.
        QCOMPARE(f->vst->rootNodeCount(), 2);
        qw::TreeNode* n = f->vst->rootNode(1);
        QCOMPARE(f->vst->focusedNode(), n);
        const T3SubjectItem r = rec(n);
        QVERIFY(r.ID > 0);
        QCOMPARE(r.Kind, NodeKind::InterSubject);
        QCOMPARE(r.Name, name);
        QCOMPARE(r.EduLevelID, level);
        QCOMPARE(r.EduLevelName, levelName);
        QCOMPARE(f->vst->treeModel()->imageIndex(n, 0), 12);
        QCOMPARE(f->vst->text(n, 2), levelName.left(1));

        // Stored as a programme of stage 1 outside every system, with its planned results.
        QCOMPARE(text(QStringLiteral("select name || '|' || edulevelid || '|' || edustageid || '|' || "
                                     "coalesce(metaprogramid, 0) || '|' || num from KRV3_EDUTREE "
                                     "where id = %1 and itemtype = 27 and parentid is null")
                          .arg(r.ID)),
                 QStringLiteral("%1|%2|1|0|3").arg(name).arg(level));
        // Creating a programme also creates a planned-results set named after it and tied to its
        // id.
        QCOMPARE(text(QStringLiteral("select name from KRV3_VPTGSETS where subjectid = %1").arg(r.ID)), name);
        QCOMPARE(r.Num, 3);

        // A section goes under the new programme, numbered below it.
        qw::test::whenModalShown<TfrmFolderProperties>([&](TfrmFolderProperties* d) {
            // The section dialog shows the programme's name followed by a backslash as its place.
            // Its number prefix is the programme's number, "3.".
            QCOMPARE(d->edFolder->text(), name + QLatin1Char('\\'));
            QCOMPARE(d->lblFirst->text(), QStringLiteral("3."));
            d->leName->setText(QStringLiteral("Раздел"));
            d->btnOk->click();
        });
        // The new programme is still focused, so code 4 puts the section directly under it.
        f->DoEditAction(4);
        QCOMPARE(n->childCount(), 1);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_EDUTREE where parentid = %1").arg(r.ID)), 1);

        // After rereading, the roots are the demo programme, 9901 and the new one. The new one
        // comes last, with its section stored.
        f->Refresh();
        QCOMPARE(f->vst->rootNodeCount(), 3);
        QCOMPARE(rec(f->vst->rootNode(2)).ID, r.ID);
        QVERIFY(f->vst->rootNode(2)->hasChildren());
    }

    void editProgramme()
    {
        TfrKrv3InterSubjects* f = frame();
        qw::TreeNode* n = f->vst->rootNode(0);
        f->vst->setFocusedNode(n);
        // Copied, because rec returns a reference that the edit will overwrite.
        const T3SubjectItem before = rec(n);
        qw::test::whenModalShown<TfrmKrv3InterSubjectProp>([&](TfrmKrv3InterSubjectProp* d) {
            QCOMPARE(d->btnOk->text(), QStringLiteral("Изменить программу"));
            QCOMPARE(d->leName->text(), before.Name);
            QCOMPARE(d->cbEduLevel->currentText(), QStringLiteral("Федеральный"));
            QCOMPARE(d->Item.IsNew, std::uint8_t(0));
            d->leName->setText(QStringLiteral("Экологическая культура"));
            d->cbEduLevel->setCurrentIndex(1);
            d->btnOk->click();
        });
        // Code 0 edits the focused node. For a programme, that opens the programme's dialog in
        // edit mode.
        f->DoEditAction(0);
        QVERIFY(m_prompts.isEmpty());
        QCOMPARE(f->vst->rootNodeCount(), 1);
        QCOMPARE(rec(n).ID, kProgramme);
        QCOMPARE(rec(n).Name, QStringLiteral("Экологическая культура"));
        QCOMPARE(rec(n).EduLevelID, 2);
        // The level letter follows the new level: "Р" for "Региональный".
        QCOMPARE(f->vst->text(n, 2), QStringLiteral("Р"));
        QCOMPARE(text(QStringLiteral("select name || '|' || edulevelid from KRV3_EDUTREE where id = %1").arg(kProgramme)),
                 QStringLiteral("Экологическая культура|2"));
        // What lies below it is untouched.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_DE where treeid = %1").arg(kSection)), 2);
    }

    void levelShownFromCodeLeavesTheItem()
    {
        // A level the list does not offer stays the programme's unless the user picks one.
        TfrmKrv3InterSubjectProp d;
        T3SubjectItem item;
        item.Name = QStringLiteral("Программа");
        item.Kind = NodeKind::InterSubject;
        item.EduLevelID = 7;
        item.EduLevelName = QStringLiteral("Особый");
        d.SetItem(item);
        // Level 7 is not among the three offered. The box shows index 0, yet the item keeps 7 and
        // its name until the user chooses.
        QCOMPARE(d.cbEduLevel->currentIndex(), 0);
        QCOMPARE(d.Item.EduLevelID, 7);
        QCOMPARE(d.Item.EduLevelName, QStringLiteral("Особый"));
        d.SetItem(item);  // refilling the list on a second call changes nothing either
        QCOMPARE(d.cbEduLevel->count(), 3);
        QCOMPARE(d.Item.EduLevelID, 7);
        // A choice the user makes does write through: index 2 gives level id 3 and its name.
        d.cbEduLevel->setCurrentIndex(2);
        QCOMPARE(d.Item.EduLevelID, 3);
        QCOMPARE(d.Item.EduLevelName, QStringLiteral("Школьный"));
    }

    void cancelledDialogChangesNothing_data()
    {
        QTest::addColumn<int>("code");
        // For the new and edit codes alike, the dialog's Button2 closes it without saving.
        QTest::newRow("new") << 3;
        QTest::newRow("edit") << 0;
    }

    void cancelledDialogChangesNothing()
    {
        QFETCH(int, code);
        TfrKrv3InterSubjects* f = frame();
        f->vst->setFocusedNode(f->vst->rootNode(0));
        const T3SubjectItem before = rec(f->vst->rootNode(0));
        qw::test::whenModalShown<TfrmKrv3InterSubjectProp>([](TfrmKrv3InterSubjectProp* d) {
            d->leName->setText(QStringLiteral("Не сохранять"));
            d->cbEduLevel->setCurrentIndex(2);
            d->Button2->click();
        });
        f->DoEditAction(static_cast<TEditAction>(code));
        QCOMPARE(f->vst->rootNodeCount(), 1);
        QCOMPARE(rec(f->vst->rootNode(0)).Name, before.Name);
        QCOMPARE(rec(f->vst->rootNode(0)).EduLevelID, 1);
        // Cancelling code 3 adds no row, and cancelling code 0 keeps the stored name and level 1.
        QCOMPARE(programmeRows(), 1);
        QCOMPARE(text(QStringLiteral("select name from KRV3_EDUTREE where id = %1").arg(kProgramme)), before.Name);
    }

    // A refused write is said, and the dialog comes back with what was typed, to be mended
    // or cancelled; cancelled, nothing is written.
    void failedWriteIsReported_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("serverSays");
        // A character the database's code page cannot hold (the box holds no more than a name may).
        QTest::newRow("new programme, name with an emoji") << 3 << QStringLiteral("Программа \U0001F600")
                                                           << QStringLiteral("U+1F600");
        QTest::newRow("edit a programme, name with an emoji")
            << 0 << QStringLiteral("Экология \U0001F600") << QStringLiteral("U+1F600");
    }

    void failedWriteIsReported()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QString, serverSays);
        TfrKrv3InterSubjects* f = frame();
        qw::TreeNode* n = f->vst->rootNode(0);
        f->vst->setFocusedNode(n);
        const QString oldName = rec(n).Name;
        const int rows = programmeRows();
        const int sets = scalar(QStringLiteral("select count(*) from KRV3_VPTGSETS"));
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        QStringList shownAgain;
        int shows = 0;
        // The callback is told how many times the dialog has shown before. The first show types
        // the name, chooses the school level and presses OK. The second, after the refused write,
        // records what it shows and cancels.
        auto answering = qw::test::answerEachShow<TfrmKrv3InterSubjectProp>([&](TfrmKrv3InterSubjectProp* d, int time) {
            shows = time + 1;
            if (time == 0) {
                d->leName->setText(name);
                d->cbEduLevel->setCurrentIndex(2);
                d->btnOk->click();
                return;
            }
            shownAgain << d->leName->text() << d->cbEduLevel->currentText();
            d->Button2->click();
        });
        f->DoEditAction(static_cast<TEditAction>(code));
        // Ends the answering before the checks, so later dialogs are not answered by this
        // callback.
        answering.reset();
        // Exactly two shows prove that the dialog came back once after the error and not again
        // after the cancel.
        QCOMPARE(shows, 2);
        QCOMPARE(shownAgain, (QStringList{name, QStringLiteral("Школьный")}));
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Ошибка"));
        // The prefix "Текст ошибки: " is 14 characters long, so a longer text means the database's
        // own message follows it.
        QVERIFY(m_prompts[0].text.startsWith(QStringLiteral("Текст ошибки: ")));
        QVERIFY(m_prompts[0].text.size() > 14);
        QVERIFY2(m_prompts[0].text.contains(serverSays), qPrintable(m_prompts[0].text));
        // The tree keeps what it showed and nothing half-written stays behind.
        QCOMPARE(f->vst->rootNodeCount(), 1);
        QCOMPARE(rec(n).Name, oldName);
        QCOMPARE(programmeRows(), rows);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VPTGSETS")), sets);
        // Compared to the snapshot taken before the action, no table differs, not only the two
        // counted above.
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before);
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
    }

    // Another workstation (A) changes the programme while this tree (B) shows what it read
    // earlier: B's dialog opens on the programme as stored now and writes only what B
    // changed; a name both changed is asked about, and a declined answer leaves A's.
    void programmeEditedAtTwoWorkstations_data()
    {
        QTest::addColumn<bool>("otherFirst");   // A renames before B opens the dialog, else while it is open
        QTest::addColumn<QString>("typedName"); // empty: B leaves the name
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("changes"); // B's save, from the state A left
        const QString level = QStringLiteral("KRV3_EDUTREE 1091 EDULEVELID: 1 => 3");
        QTest::newRow("A renamed before B opened, B changes the level")
            << true << QString() << int(QMessageBox::Yes) << false << QStringList{level};
        QTest::newRow("A renamed while B's dialog was open, B changes the level")
            << false << QString() << int(QMessageBox::Yes) << false << QStringList{level};
        QTest::newRow("both renamed, B declines")
            << false << QStringLiteral("Экология (B)") << int(QMessageBox::No) << true << QStringList{level};
        QTest::newRow("both renamed, B replaces")
            << false << QStringLiteral("Экология (B)") << int(QMessageBox::Yes) << true
            << QStringList{QStringLiteral("KRV3_EDUTREE 1091 NAME: 'Экология (A)' => 'Экология (B)'"), level};
    }

    void programmeEditedAtTwoWorkstations()
    {
        QFETCH(bool, otherFirst);
        QFETCH(QString, typedName);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QStringList, changes);
        TfrKrv3InterSubjects* f = frame();
        qw::TreeNode* n = f->vst->rootNode(0);
        f->vst->setFocusedNode(n);
        // A's change, written through a separate connection to the same file.
        const QString rename = QStringLiteral("update KRV3_EDUTREE set name = 'Экология (A)' where id = %1").arg(kProgramme);
        std::optional<qw::test::DbSnapshot> before;
        // In this case A renames before the dialog opens, and the baseline snapshot goes through
        // this tree's own connection.
        if (otherFirst) {
            qw::test::execAsOtherWorkstation(m_file->path(), rename);
            before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        }
        QString shownName;
        bool shown = false;
        qw::test::whenModalShown<TfrmKrv3InterSubjectProp>(
            [&](TfrmKrv3InterSubjectProp* d) {
                shownName = d->leName->text();
                // In this case A renames while B's dialog is open. The baseline is then taken by
                // opening the file anew rather than through the data module's connection.
                if (!otherFirst) {
                    qw::test::execAsOtherWorkstation(m_file->path(), rename);
                    before = qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams());
                }
                if (!typedName.isEmpty())
                    d->leName->setText(typedName);
                d->cbEduLevel->setCurrentIndex(2);
                d->btnOk->click();
            },
            &shown);
        // The answer to the question about a name both workstations changed. Rows where nobody
        // asks leave it unused.
        m_answer = answer;
        f->DoEditAction(0);
        QVERIFY(shown);
        // B's dialog shows A's name only when A renamed before it opened. Otherwise it shows what
        // was stored at the time.
        QVERIFY(shownName.startsWith(otherFirst ? QStringLiteral("Экология (A)")
                                                : QStringLiteral("Программа формирования экологической")));
        QCOMPARE(m_prompts.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY2(m_prompts[0].text.contains(QStringLiteral("межпредметная программа «Экология (B)»")) &&
                         m_prompts[0].text.contains(QStringLiteral("«Экология (A)»")),
                     qPrintable(m_prompts[0].text));
        QVERIFY(before);
        // The changes since A's state always include B's level, 1 to 3. They include the name only
        // when B typed one and answered Yes.
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(*before), changes);
        // Whichever name won, the node shows what is stored.
        QCOMPARE(rec(n).Name, text(QStringLiteral("select name from KRV3_EDUTREE where id = %1").arg(kProgramme)));
        QCOMPARE(rec(n).EduLevelID, 3);
    }

    // A programme deleted at another workstation is said once in Russian and leaves the
    // tree; its dialog does not open, or, deleted while it is open, writes nothing back.
    void programmeDeletedElsewhere_data()
    {
        QTest::addColumn<bool>("whileOpen");
        QTest::addColumn<bool>("typed");  // else closed with OK as it opened
        QTest::newRow("before the dialog") << false << true;
        QTest::newRow("while the dialog is open") << true << true;
        QTest::newRow("while the dialog is open, nothing changed") << true << false;
    }

    void programmeDeletedElsewhere()
    {
        QFETCH(bool, whileOpen);
        QFETCH(bool, typed);
        TfrKrv3InterSubjects* f = frame();
        qw::TreeNode* n = f->vst->rootNode(0);
        f->vst->setFocusedNode(n);
        const QString name = rec(n).Name;
        const QString del = QStringLiteral("delete from KRV3_EDUTREE where id = %1").arg(kProgramme);
        std::optional<qw::test::DbSnapshot> before;
        // In this case A deletes before the dialog could open, and the baseline is taken through
        // this tree's connection.
        if (!whileOpen) {
            qw::test::execAsOtherWorkstation(m_file->path(), del);
            before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        }
        bool shown = false;
        qw::test::whenModalShown<TfrmKrv3InterSubjectProp>(
            [&](TfrmKrv3InterSubjectProp* d) {
                qw::test::execAsOtherWorkstation(m_file->path(), del);
                before = qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams());
                if (typed)
                    d->leName->setText(QStringLiteral("Новое"));
                d->btnOk->click();
            },
            &shown);
        f->DoEditAction(0);
        if (!whileOpen) {
            // The callback registered above was never used, so it is removed.
            qw::test::dropUnusedAnswer();  // nothing was shown
        }
        QCOMPARE(shown, whileOpen);
        QVERIFY(before);
        // Nothing changed after the deletion, whether the dialog opened or not, and whether or not
        // a name was typed.
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(*before), QStringList());
        qw::test::verifyToldOnce(m_prompts, {QStringLiteral("удалено"),
                                             QStringLiteral("межпредметная программа «%1»").arg(name)});
        // The deleted programme leaves the tree in every row.
        QCOMPARE(f->vst->rootNodeCount(), 0);
    }

    // ---- what the subjects tree does below a programme ----------------------------------

    void editActionsBelowTheProgramme_data()
    {
        QTest::addColumn<QList<int>>("focus");
        QTest::addColumn<int>("code");
        // "folder" expects the folder dialog, "unit" the unit dialog, and an empty value means the
        // action shows no dialog at all.
        QTest::addColumn<QString>("dialog");  // the dialog that shows; empty: none
        QTest::newRow("edit a section") << QList<int>{kProgramme, kSection} << 0 << "folder";
        QTest::newRow("edit a unit") << QList<int>{kProgramme, kSection, 2196} << 0 << "unit";
        QTest::newRow("edit a link folder") << QList<int>{kProgramme, kSection, 2196, 1005} << 0 << "";
        QTest::newRow("section from the programme") << QList<int>{kProgramme} << 4 << "folder";
        // A section beside a first-level section, a subsection straight under the programme, and a
        // unit straight under the programme all show nothing.
        QTest::newRow("section beside a first-level section") << QList<int>{kProgramme, kSection} << 4 << "";
        QTest::newRow("subsection of the section") << QList<int>{kProgramme, kSection} << 5 << "folder";
        QTest::newRow("subsection of the programme") << QList<int>{kProgramme} << 5 << "";
        QTest::newRow("unit in the section") << QList<int>{kProgramme, kSection} << 6 << "unit";
        QTest::newRow("unit in the programme") << QList<int>{kProgramme} << 6 << "";
    }

    void editActionsBelowTheProgramme()
    {
        QFETCH(QList<int>, focus);
        QFETCH(int, code);
        QFETCH(QString, dialog);
        TfrKrv3InterSubjects* f = frame();
        qw::TreeNode* n = walk(f, focus);
        QVERIFY(n);
        f->vst->setFocusedNode(n);
        // Wrapped in a lambda so the same action can run either inside noDialog or after a
        // callback is registered.
        const auto act = [&] { f->DoEditAction(static_cast<TEditAction>(code)); };
        if (dialog.isEmpty()) {
            QVERIFY(qw::test::noDialog(act));
            return;
        }
        bool shown = false;
        if (dialog == QLatin1String("folder")) {
            // Each dialog is cancelled at once. Only whether it opened matters here, and the
            // callback sets shown.
            qw::test::whenModalShown<TfrmFolderProperties>([](TfrmFolderProperties* d) { d->Button2->click(); },
                                                           &shown);
        } else {
            qw::test::whenModalShown<TfrmKrv3DEProperties>([](TfrmKrv3DEProperties* d) { d->btnCancel->click(); },
                                                           &shown);
        }
        act();
        QVERIFY(shown);
    }

    void newUnitInTheProgramme()
    {
        TfrKrv3InterSubjects* f = frame();
        qw::TreeNode* section = walk(f, {kProgramme, kSection});
        f->vst->setFocusedNode(section);
        qw::test::whenModalShown<TfrmKrv3DEProperties>([](TfrmKrv3DEProperties* d) {
            // The unit dialog's place ends with the section's name between backslashes.
            QVERIFY(d->edLocation->text().endsWith(QStringLiteral("\\Экологически целесообразное поведение\\")));
            d->memName->setPlainText(QStringLiteral("Сортировка отходов"));
            d->btnOk->click();
        });
        f->DoEditAction(6);
        QVERIFY(m_prompts.isEmpty());
        // The section held units 2196 and 2197, so the new unit is its third child.
        QCOMPARE(section->childCount(), 3);
        qw::TreeNode* unit = section->child(2);
        QCOMPARE(rec(unit).Name, QStringLiteral("Сортировка отходов"));
        // A unit made inside a programme gets the programme unit's picture 13.
        QCOMPARE(f->vst->treeModel()->imageIndex(unit, 0), 13);
        QCOMPARE(scalar(QStringLiteral("select treeid from KRV3_DE where id = %1").arg(rec(unit).ID)), kSection);
    }

    void deleteProgramme()
    {
        TfrKrv3InterSubjects* f = frame();
        qw::TreeNode* n = f->vst->rootNode(0);
        f->vst->setFocusedNode(n);
        // The question separates its parts with carriage returns and quotes the name in straight
        // double quotes. It must match exactly.
        const QString question = QStringLiteral("Вы действительно хотите удалить межпредметную программу \r\"") +
                                 rec(n).Name +
                                 QStringLiteral("\"?\rВсе связанные с этим элементом данные будут потеряны!");
        // Answering No must leave both the tree and the table as they were.
        m_answer = QMessageBox::No;
        f->DoEditAction(1);
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].text, question);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Запрос"));
        QCOMPARE(f->vst->rootNodeCount(), 1);
        QCOMPARE(programmeRows(), 1);

        m_answer = QMessageBox::Yes;
        f->DoEditAction(1);
        // The second prompt is the question asked for the Yes run. A third would mean the delete
        // reported an error.
        QCOMPARE(m_prompts.size(), 2);  // no error followed
        QCOMPARE(f->vst->rootNodeCount(), 0);
        QCOMPARE(programmeRows(), 0);
        // Its content, its planned results and the links of its units went with it.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_DE where id in (2196, 2197)")), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VPTGSETS where subjectid = %1").arg(kProgramme)), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_DE_DELINKS where deid in (2196, 2197) or "
                                       "deidlink in (2196, 2197)")),
                 0);
    }
};

int main(int argc, char** argv)
{
    // The frames and dialogs are widgets, so a QApplication must exist before qExec runs the
    // slots.
    QApplication app(argc, argv);
    TestKrv3InterSubjects test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_krv3_intersubjects.moc"
