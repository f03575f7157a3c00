// The extracurricular-study catalogue against the demo model: directions and activities with
// their use in curricula, picking activities, the two property dialogs, creating, editing,
// deleting and moving items, writes the database refuses, and the main window's editing
// window. The demo has five directions (ids 1-5) with activities 1-9; the first activity of
// each direction is used by the one curriculum of system 2, the others by none, and direction
// 4 has only one.
#include "model/Krv3Planning.h"
#include "planning/Krv3PlanningInstall.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "planning/TfrKrv3ExtraStudy.h"
#include "model/TfrmKrv3EditorContainer.h"
#include "planning/TfrmKrv3ExtraStudyProp.h"
#include "planning/TfrmKrv3ExtraStudyTypeProp.h"
#include "model/TfrmKrv3Main.h"
#include "model/TfrmKrv3Properties.h"
#include "platform/ui/DesignScale.h"
#include "platform/ui/Messages.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/ServerAccounts.h"
#include "tests/model/Krv3FrameFixture.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/model/Krv3TreeWalk.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/TestDb.h"

#include <QHeaderView>
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <functional>
#include <memory>

using krv3test::exec;
using krv3test::scalar;

namespace {

// Gives the extracurricular record a tree node carries. Directions and activities use the same
// record type and are told apart by Kind.
const T3ExtraStudy& rec(qw::TreeNode* n) { return n->record<T3ExtraStudy>(); }

// kSystem and kPlan are the texts the property dialogs list for the one demo curriculum: the
// system on one line and the curriculum on the next.
const QString kSystem = QStringLiteral(
    "Основная образовательная программа начального общего образования МБОУ «Средняя общеобразовательная школа № 7»");
const QString kPlan = QStringLiteral("Учебный план начального общего образования на 2023/2024 учебный год");

// A second curriculum of system 2 that includes the given activities.
void secondPlanWith(const QList<int>& activities)
{
    // The curriculum gets the fixed ID 77, which the links below refer to. Each test here calls
    // this at most once.
    exec(QStringLiteral("insert into KRV3_PLANS (ID, NAME, EDUSTAGEID, STATUSID, METAPROGRAMID) "
                        "values (77, 'Второй план', 1, 1, 2)"));
    // Each activity is linked through the same stored procedure that the levels data uses to add a
    // link to curriculum 1.
    for (int a : activities)
        exec(QStringLiteral("execute procedure KRV3_ADDEXTRASTUDYVSPLAN(77, %1)").arg(a));
}

// "kind|name|uses|image" of each node under parent (the top level for none); an expand
// button adds "+".
QStringList describe(TfrKrv3ExtraStudy* f, qw::TreeNode* parent)
{
    // Children are loaded first. Otherwise a direction whose activities have not been read yet
    // would be listed with none.
    if (parent)
        f->vst->loadChildren(parent);
    QStringList out;
    // A null parent stands for the top level, the directions.
    const int count = parent ? parent->childCount() : f->vst->rootNodeCount();
    for (int i = 0; i < count; ++i) {
        qw::TreeNode* n = parent ? parent->child(i) : f->vst->rootNode(i);
        // A line holds kind, name column, uses column, the name column's image and "+" when the
        // node can expand. For example, the unused activity Шахматы of direction 1 gives
        // "33|Шахматы|0|43", with no "+" because activities have no children.
        out << QStringLiteral("%1|%2|%3|%4%5")
                   .arg(rec(n).Kind)
                   .arg(f->vst->text(n, 0), f->vst->text(n, 1))
                   .arg(f->vst->treeModel()->imageIndex(n, 0))
                   .arg(n->hasChildren() ? QStringLiteral("+") : QString());
    }
    return out;
}

// "id:num" of each node under parent, read first.
QStringList numbers(TfrKrv3ExtraStudy* f, qw::TreeNode* parent)
{
    if (parent)
        f->vst->loadChildren(parent);
    QStringList out;
    const int count = parent ? parent->childCount() : f->vst->rootNodeCount();
    for (int i = 0; i < count; ++i) {
        const T3ExtraStudy& r = rec(parent ? parent->child(i) : f->vst->rootNode(i));
        // Each entry is the record's ID and Num as the tree holds them. For example, "3:1" means
        // activity 3 is number 1 in its direction.
        out << QStringLiteral("%1:%2").arg(r.ID).arg(r.Num);
    }
    return out;
}

// The same "id:num" list as the database holds it, in its order.
QStringList storedNumbers(int direction)
{
    // Reads through its own transaction, committed at the end, so the list reflects stored rows
    // and not what the frame holds. A positive direction lists that direction's activities by NUM.
    // Zero lists the directions by POSNUM. Ordering by id as well keeps equal numbers in a fixed
    // order.
    qw::Transaction tr(&dmKrv3->IBDatabase1);
    qw::SqlCommand q(&dmKrv3->IBDatabase1, &tr);
    q.setSql(direction > 0 ? QStringLiteral("select id, num from KRV3_EXTRASTUDY where extrastudytype = %1 "
                                            "order by num, id")
                                 .arg(direction)
                           : QStringLiteral("select id, posnum from KRV3_EXTRASTUDYTYPES order by posnum, id"));
    QStringList out;
    for (q.execQuery(); !q.eof(); q.next())
        out << QStringLiteral("%1:%2").arg(q.field(0).asInteger()).arg(q.field(1).asInteger());
    q.close();
    tr.commit();
    return out;
}

// Refuses changes of one extracurricular row from now on (the database's error text
// names the row).
void refuse(const char* table, const char* event, int id)
{
    // The trigger raises KRV_ERROR only when old.id equals the given id, so other rows of the
    // table still change. The text "отказано: <id>" is what the refusal tests look for in the
    // reported error. The trigger name is fixed, so each test creates it once.
    exec(QStringLiteral("create trigger T_REFUSE for %1 before %2 as begin "
                        "if (old.id = %3) then exception KRV_ERROR 'отказано: %3'; end")
             .arg(QLatin1String(table), QLatin1String(event))
             .arg(id));
}

// Answers every showing of a modal dialog of type T, one answer per showing in order, for
// as long as it lives; shown() tells how many were answered.
template <typename T>
class AnswerEachShowing {
public:
    // Polls every 10 ms instead of answering once. A dialog reopened after a refused save counts
    // as a second showing and gets the second answer. Showings after the list runs out get no
    // answer. The timer stops when the object is destroyed.
    explicit AnswerEachShowing(QList<std::function<void(T*)>> answers) : m_answers(std::move(answers))
    {
        m_timer.setInterval(10);
        // The timer keeps firing while the modal dialog runs its own event loop, which is when the
        // answers have to run.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
            // The postfix increment counts a showing before its answer runs. The answer normally
            // closes the dialog, so later ticks see no visible T until the dialog is shown again.
            if (d && d->isVisible() && m_shown < m_answers.size())
                m_answers[m_shown++](d);
        });
        m_timer.start();
    }
    int shown() const { return m_shown; }

private:
    QList<std::function<void(T*)>> m_answers;
    QTimer m_timer;
    int m_shown = 0;
};

} // namespace

class TestKrv3ExtraStudy : public QObject, private Krv3FrameFixture<TfrKrv3ExtraStudy, T3ExtraStudy> {
    Q_OBJECT

    // A positive step is a node's ID; the top level holds directions, the next activities.
    qw::TreeNode* path(const QList<int>& steps) { return krv3test::walk<T3ExtraStudy>(tree(), steps, false); }

    // Every table, read as the model's owner: an ordinary user holding the role may not read
    // them directly.
    qw::test::DbSnapshot wholeDatabase()
    {
        // With QW_ROLE_USER set, the model is connected as an ordinary user. The snapshot is then
        // taken over a separate connection with the server owner's parameters, as the comment
        // above explains.
        if (!qEnvironmentVariableIsSet("QW_ROLE_USER"))
            return qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        return qw::test::DbSnapshot::take(m_file->serverName(), qw::test::serverOwnerParams());
    }

private slots:
    // The planning forms and commands come through the hooks korvel3 installs.
    void initTestCase() { InstallKrv3Planning(); }
    // Undoes InstallKrv3Planning once the last test has run.
    void cleanupTestCase() { Krv3Planning::Reset(); }

    void init()
    {
        // A test body does not run when the fixture cannot be opened.
        QVERIFY(openFixture());
    }

    void cleanup() { closeFixture(); }

    // Looking and declining write nothing: a dialog left with "Отмена" or Escape, a delete
    // answered "Нет"; then another activity renamed writes that row alone.
    void decliningWritesNothing_data()
    {
        // code is the edit action run on the focused node: -1 runs none, 29 a new direction, 30 a
        // new activity, 0 an edit, 1 a delete. escape leaves a dialog with the key instead of the
        // button.
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("escape");
        QTest::newRow("looked at") << QList<int>{1, 1} << -1 << false;
        QTest::newRow("new direction, Отмена") << QList<int>{1} << 29 << false;
        QTest::newRow("new activity, Escape") << QList<int>{1} << 30 << true;
        QTest::newRow("direction edited, Отмена") << QList<int>{2} << 0 << false;
        QTest::newRow("activity edited, Escape") << QList<int>{1, 2} << 0 << true;
        QTest::newRow("activity deleted, Нет") << QList<int>{1, 2} << 1 << false;
    }

    void decliningWritesNothing()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(int, code);
        QFETCH(bool, escape);
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        focus(focusPath);
        // The fixture records every question in m_prompts and answers it with m_answer. Here the
        // delete question is declined.
        m_answer = QMessageBox::No;
        const auto leave = [escape](TfrmKrv3Properties* d) {
            const auto guard = qw::test::closeOnExit(d);
            // A wording is typed before leaving, so declining is checked with a change pending in
            // the box.
            d->findChild<QPlainTextEdit*>(QStringLiteral("memName"))->setPlainText(QStringLiteral("Отклонено"));
            if (escape)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->btnCancel->click();
        };
        // Codes 0, 29 and 30 open a property dialog. Code 1 only asks the delete question. Code -1
        // does nothing.
        if (code == 0 || code == 29 || code == 30) {
            bool shown = false;
            qw::test::whenModalShown<TfrmKrv3Properties>(leave, &shown);
            tree()->DoEditAction(code);
            QVERIFY(shown);
        } else if (code == 1) {
            tree()->DoEditAction(code);
            QCOMPARE(m_prompts.size(), 1);
        }
        // The diff is taken a second time only to supply the failure text.
        QVERIFY2(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before).isEmpty(),
                 qPrintable(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before).text()));
        // The later rename must show up as exactly one changed KRV3_EXTRASTUDY row. That proves
        // the snapshot does catch this frame's writes, so the empty diff above means something.
        tree()->Refresh();
        focus({1, 2});
        QCOMPARE(rec(tree()->vst->focusedNode()).Name, QStringLiteral("Шахматы"));
        bool shown = false;
        qw::test::whenModalShown<TfrmKrv3Properties>(
            [](TfrmKrv3Properties* d) {
                d->findChild<QPlainTextEdit*>(QStringLiteral("memName"))->setPlainText(QStringLiteral("Шашки"));
                d->btnOk->click();
            },
            &shown);
        tree()->DoEditAction(0);
        QVERIFY(shown);
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before);
        QCOMPARE(d.tableNames(), QStringList{QStringLiteral("KRV3_EXTRASTUDY")});
        QCOMPARE(d.table(QStringLiteral("KRV3_EXTRASTUDY")).changed.size(), 1);
    }

    // ---- loading and display ----------------------------------------------------------------

    void columns()
    {
        qw::VirtualTree* vst = tree()->vst;
        QCOMPARE(vst->columnCount(), 2);
        QCOMPARE(vst->treeModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Название"));
        QCOMPARE(vst->treeModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Используется"));
        // The name column takes what the dock leaves; "Используется" keeps its caption whole.
        QVERIFY(vst->columnWidth(1) >= vst->header()->sectionSizeHint(1));
        QVERIFY(!vst->isHeaderHidden());
        // The frame offers new direction (29), new activity (30), move up (31) and move down (32)
        // beyond the usual edit and delete.
        QVERIFY(tree()->editActions() == (TEditActions{29, 30, 31, 32}));
    }

    void levels_data()
    {
        QTest::addColumn<QString>("prepare");  // run behind the tree's back before the tree is read
        QTest::addColumn<QList<int>>("steps");  // empty: the directions
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("directions by position, counting the curricula that use them")
            << QString() << QList<int>{}
            << QStringList{"32|Спортивно-оздоровительное направление|1|44+", "32|Духовно-нравственное направление|1|44+",
                           "32|Общеинтеллектуальное направление|1|44+", "32|Общекультурное направление|1|44+",
                           "32|Социальное направление|1|44+"};
        // POSNUM 0 sorts before the demo's 1, so the new direction comes first, with 0 uses and no
        // "+".
        QTest::newRow("a direction without activities opens to nothing")
            << "insert into KRV3_EXTRASTUDYTYPES (ID, NAME, POSNUM) values (6, 'Новое направление', 0)"
            << QList<int>{}
            << QStringList{"32|Новое направление|0|44", "32|Спортивно-оздоровительное направление|1|44+",
                           "32|Духовно-нравственное направление|1|44+", "32|Общеинтеллектуальное направление|1|44+",
                           "32|Общекультурное направление|1|44+", "32|Социальное направление|1|44+"};
        // Curriculum 1 already uses activity 1 of direction 1. Linking activity 2 as well leaves
        // the direction's count at 1, because curricula are counted and not links.
        QTest::newRow("a curriculum counts once for a direction, each curriculum once")
            << "execute procedure KRV3_ADDEXTRASTUDYVSPLAN(1, 2)" << QList<int>{}
            << QStringList{"32|Спортивно-оздоровительное направление|1|44+", "32|Духовно-нравственное направление|1|44+",
                           "32|Общеинтеллектуальное направление|1|44+", "32|Общекультурное направление|1|44+",
                           "32|Социальное направление|1|44+"};
        QTest::newRow("activities by number, with their use")
            << QString() << QList<int>{1} << QStringList{"33|Подвижные игры|1|43", "33|Шахматы|0|43"};
        // Activity 3 given NUM 5 sorts after activity 4, which has NUM 2, although its ID is
        // lower.
        QTest::newRow("activities by number, not by id")
            << "update KRV3_EXTRASTUDY set NUM = 5 where ID = 3" << QList<int>{2}
            << QStringList{"33|Истоки|0|43", "33|Юный краевед|1|43"};
        // Activity 8, moved to direction 3 with NUM 3, appears there after the direction's own two
        // activities.
        QTest::newRow("only the direction's activities")
            << "update KRV3_EXTRASTUDY set EXTRASTUDYTYPE = 3, NUM = 3 where ID = 8" << QList<int>{3}
            << QStringList{"33|Занимательная грамматика|1|43", "33|Робототехника|0|43", "33|Мы — пешеходы|1|43"};
    }

    void levels()
    {
        QFETCH(QString, prepare);
        QFETCH(QList<int>, steps);
        QFETCH(QStringList, expected);
        if (!prepare.isEmpty()) {
            exec(prepare);
            tree()->Refresh();
        }
        // Empty steps mean the top level. Otherwise the walk must find the node, or the test fails
        // before describing it.
        qw::TreeNode* n = steps.isEmpty() ? nullptr : path(steps);
        QVERIFY(steps.isEmpty() || n);
        QCOMPARE(describe(tree(), n), expected);
    }

    void twoCurriculaCountTwice()
    {
        // Curriculum 77 uses activities 1 and 2, and curriculum 1 already uses activity 1.
        // Direction 1 is therefore counted twice, Подвижные игры twice and Шахматы once.
        secondPlanWith({1, 2});
        tree()->Refresh();
        QCOMPARE(describe(tree(), nullptr).first(), QStringLiteral("32|Спортивно-оздоровительное направление|2|44+"));
        QCOMPARE(describe(tree(), path({1})), (QStringList{"33|Подвижные игры|2|43", "33|Шахматы|1|43"}));
    }

    void records()
    {
        qw::TreeNode* direction = path({2});
        QCOMPARE(rec(direction).ID, 2);
        // A direction's Num is its stored position, 2 for direction 2.
        QCOMPARE(rec(direction).Num, 2);
        QCOMPARE(rec(direction).UseCount, 1);
        qw::TreeNode* activity = path({2, 4});
        QCOMPARE(rec(activity).ExtraStudyType, 2);
        QCOMPARE(rec(activity).Num, 2);
        QCOMPARE(rec(activity).Kind, NodeKind::ExtraStudy);
        QCOMPARE(rec(activity).Name, QStringLiteral("Истоки"));
        // Only the name column has an image; the uses column gives -1.
        QCOMPARE(tree()->vst->treeModel()->imageIndex(activity, 1), -1);
    }

    // ---- picking activities for a curriculum ------------------------------------------------

    void pickerCheckBoxes()
    {
        TfrKrv3ExtraStudy picker;
        // Check mode is set and the linked IDs are added before Initialize, which builds the tree
        // with them.
        picker.SetCheckMode(true);
        picker.AddLinkedID(3);  // already in the curriculum
        picker.Initialize();
        for (int i = 0; i < picker.vst->rootNodeCount(); ++i)
            QCOMPARE(picker.vst->rootNode(i)->checkType(), qw::CheckType::None);
        qw::TreeNode* direction = krv3test::walk<T3ExtraStudy>(&picker, {2});
        // The first child of direction 2 is activity 3, already linked, so it gets no box. The
        // second child, activity 4, does get one.
        QCOMPARE(direction->child(0)->checkType(), qw::CheckType::None);  // 3
        QCOMPARE(direction->child(1)->checkType(), qw::CheckType::CheckBox);
        QCOMPARE(krv3test::walk<T3ExtraStudy>(&picker, {1})->child(0)->checkType(), qw::CheckType::CheckBox);

        // Only activities come out checked.
        picker.vst->setCheckState(direction->child(1), Qt::Checked);
        QList<int> checked;
        for (qw::TreeNode* n : picker.vst->checkedNodes())
            checked << n->record<T3ExtraStudy>().ID;
        // checkedNodes gives only activity 4, the one node checked here.
        QCOMPARE(checked, QList<int>{4});

        // A new activity made in the picker can be picked at once.
        picker.vst->setFocusedNode(direction);
        qw::test::whenModalShown<TfrmKrv3ExtraStudyProp>([](TfrmKrv3ExtraStudyProp* d) {
            const auto guard = qw::test::closeOnExit(d);
            d->memName->setPlainText(QStringLiteral("Краеведческий музей"));
            d->btnOk->click();
        });
        // The activity made through the new-activity action becomes the focused node and gets a
        // box straight away, since it is not linked.
        picker.DoEditAction(30);
        qw::TreeNode* made = picker.vst->focusedNode();
        QCOMPARE(made->record<T3ExtraStudy>().Name, QStringLiteral("Краеведческий музей"));
        QCOMPARE(made->checkType(), qw::CheckType::CheckBox);

        // Outside the picker nothing has a check box.
        focus({2});
        qw::test::whenModalShown<TfrmKrv3ExtraStudyProp>([](TfrmKrv3ExtraStudyProp* d) {
            const auto guard = qw::test::closeOnExit(d);
            d->memName->setPlainText(QStringLiteral("Экскурсии"));
            d->btnOk->click();
        });
        tree()->DoEditAction(30);
        QCOMPARE(tree()->vst->focusedNode()->checkType(), qw::CheckType::None);
        for (qw::TreeNode* n : tree()->vst->nodes())
            QCOMPARE(n->checkType(), qw::CheckType::None);
    }

    // ---- the property dialogs ---------------------------------------------------------------

    void dialogs_data()
    {
        QTest::addColumn<bool>("direction");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QList<int>>("steps");  // the node whose record is set
        QTest::addColumn<QString>("name");      // memName once the record is set
        QTest::addColumn<QStringList>("used");  // lines of memUsedList
        QTest::newRow("activity in use: system and curriculum on two lines")
            << false << false << QList<int>{2, 3} << "Юный краевед" << QStringList{kSystem, kPlan};
        QTest::newRow("activity in no curriculum") << false << false << QList<int>{1, 2} << "Шахматы" << QStringList{};
        QTest::newRow("direction: the curricula of its activities, once each")
            << true << false << QList<int>{2} << "Духовно-нравственное направление"
            << QStringList{kSystem, QStringLiteral("Второй план"), kSystem, kPlan};
        QTest::newRow("new activity: no wording, no uses") << false << true << QList<int>{2, 3} << "" << QStringList{};
        QTest::newRow("new direction: no wording, no uses") << true << true << QList<int>{2} << "" << QStringList{};
    }

    void dialogs()
    {
        QFETCH(bool, direction);
        QFETCH(bool, isNew);
        QFETCH(QList<int>, steps);
        QFETCH(QString, name);
        QFETCH(QStringList, used);
        // Both activities of direction 2 are in the first curriculum, one in the second.
        exec(QStringLiteral("execute procedure KRV3_ADDEXTRASTUDYVSPLAN(1, 4)"));
        secondPlanWith({4});
        // Held through the shared base so the same checks run on either dialog.
        std::unique_ptr<TfrmKrv3ExtraStudyPropBase> dlg;
        if (direction)
            dlg = std::make_unique<TfrmKrv3ExtraStudyTypeProp>();
        else
            dlg = std::make_unique<TfrmKrv3ExtraStudyProp>();
        QCOMPARE(dlg->windowTitle(), direction ? QStringLiteral("Направление внеурочной деятельности")
                                               : QStringLiteral("Внеурочная деятельность"));
        QCOMPARE(dlg->btnOk->text(), QStringLiteral("Сохранить изменения"));
        QCOMPARE(dlg->btnCancel->text(), QStringLiteral("Отмена"));
        QVERIFY(dlg->memUsedList->isReadOnly());
        qw::TreeNode* node = path(steps);
        QVERIFY(node);
        const T3ExtraStudy in = rec(node);
        // With isNew set, the dialog shows an empty wording and no uses although SetData gets an
        // existing record (the "new" rows).
        dlg->SetIsNew(isNew);
        dlg->InitDialog();
        dlg->SetData(in);
        QCOMPARE(dlg->memName->toPlainText(), name);
        QCOMPARE(dlg->memUsedList->toPlainText(), used.join(QLatin1Char('\n')));

        // What comes back is the record with the wording entered and the dialog's kind.
        dlg->memName->setPlainText(QStringLiteral("Новая\nформулировка"));
        T3ExtraStudy out;
        dlg->GetData(out);
        QCOMPARE(out.Name, QStringLiteral("Новая\nформулировка"));
        QCOMPARE(out.Kind, direction ? NodeKind::ExtraStudyType : NodeKind::ExtraStudy);
        // GetData changes only Name and Kind; ID, Num, direction and use count pass through from
        // the record given to SetData.
        QCOMPARE(out.ID, in.ID);
        QCOMPARE(out.Num, in.Num);
        QCOMPARE(out.ExtraStudyType, in.ExtraStudyType);
        QCOMPARE(out.UseCount, in.UseCount);
    }

    // ---- creating and editing -----------------------------------------------------------------

    void newDirection()
    {
        // A new direction does not depend on the focus; here an activity is focused.
        focus({2, 3});  // wherever the focus is
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3ExtraStudyTypeProp>(
            [](TfrmKrv3ExtraStudyTypeProp* d) {
                const auto guard = qw::test::closeOnExit(d);
                QVERIFY(d->memName->toPlainText().isEmpty());
                QVERIFY(d->memUsedList->toPlainText().isEmpty());
                QCOMPARE(d->focusWidget(), d->memName);
                d->memName->insertPlainText(QStringLiteral("Проектная деятельность"));
                d->btnOk->click();
            },
            &seen);
        tree()->DoEditAction(29);
        QVERIFY(seen);
        QVERIFY(m_prompts.isEmpty());
        // The new direction is stored after the demo's five, at POSNUM 6, with an ID above theirs.
        const int id = scalar(QStringLiteral(
            "select id from KRV3_EXTRASTUDYTYPES where name = 'Проектная деятельность' and posnum = 6"));
        QVERIFY(id > 5);
        qw::TreeNode* made = tree()->vst->focusedNode();
        QCOMPARE(tree()->vst->rootNodeCount(), 6);
        // The new node is the sixth and last root, and it receives the focus.
        QCOMPARE(made, tree()->vst->rootNode(5));
        QCOMPARE(rec(made).ID, id);
        QCOMPARE(rec(made).Num, 6);
        QCOMPARE(rec(made).Kind, NodeKind::ExtraStudyType);
        QCOMPARE(describe(tree(), nullptr).last(), QStringLiteral("32|Проектная деятельность|0|44"));

        // Activities go into it from the first.
        qw::test::whenModalShown<TfrmKrv3ExtraStudyProp>([](TfrmKrv3ExtraStudyProp* d) {
            const auto guard = qw::test::closeOnExit(d);
            d->memName->setPlainText(QStringLiteral("Школьный проект"));
            d->btnOk->click();
        });
        tree()->DoEditAction(30);
        QCOMPARE(scalar(QStringLiteral("select num from KRV3_EXTRASTUDY where extrastudytype = %1 and "
                                       "name = 'Школьный проект'")
                            .arg(id)),
                 1);
        QCOMPARE(describe(tree(), made), QStringList{"33|Школьный проект|0|43"});
    }

    void newActivity_data()
    {
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("num");
        QTest::addColumn<QString>("meanwhile"); // another workstation, while the dialog is open
        QTest::addColumn<int>("shown");         // the direction's activities in the tree afterwards
        // Direction 3 holds activities 5 and 6, numbered 1 and 2, so the new one gets 3 and the
        // direction then shows 3 children.
        QTest::newRow("direction focused, activities not read yet")
            << QString() << QList<int>{3} << 3 << 3 << QString() << 3;
        QTest::newRow("activity focused: into its direction")
            << QString() << QList<int>{3, 5} << 3 << 3 << QString() << 3;
        // A direction with no activities gives its first new activity number 1.
        QTest::newRow("direction without activities")
            << "insert into KRV3_EXTRASTUDYTYPES (ID, NAME, POSNUM) values (6, 'Новое направление', 6)"
            << QList<int>{6} << 6 << 1 << QString() << 1;
        // The number offered was taken meanwhile: the activity gets the next one, never the same
        // (the other's shows once the tree is read again).
        QTest::newRow("one added to the direction elsewhere meanwhile")
            << QString() << QList<int>{3} << 3 << 4
            << "insert into KRV3_EXTRASTUDY (ID, EXTRASTUDYTYPE, NAME, NUM) values (99, 3, 'Шашки (A)', 3)" << 3;
    }

    void newActivity()
    {
        QFETCH(QString, prepare);
        QFETCH(QList<int>, focusPath);
        QFETCH(int, direction);
        QFETCH(int, num);
        QFETCH(QString, meanwhile);
        QFETCH(int, shown);
        if (!prepare.isEmpty()) {
            exec(prepare);
            tree()->Refresh();
        }
        focus(focusPath);
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3ExtraStudyProp>(
            [&](TfrmKrv3ExtraStudyProp* d) {
                const auto guard = qw::test::closeOnExit(d);
                QVERIFY(d->memName->toPlainText().isEmpty());
                QVERIFY(d->memUsedList->toPlainText().isEmpty());
                if (!meanwhile.isEmpty())
                    qw::test::execAsOtherWorkstation(m_file->path(), meanwhile);
                d->memName->setPlainText(QStringLiteral("Кружок «Умелые руки»"));
                d->btnOk->click();
            },
            &seen);
        tree()->DoEditAction(30);
        QVERIFY(seen);
        QVERIFY(m_prompts.isEmpty());
        const int id = scalar(QStringLiteral("select id from KRV3_EXTRASTUDY where name = 'Кружок «Умелые руки»' and "
                                             "extrastudytype = %1 and num = %2")
                                  .arg(direction)
                                  .arg(num));
        // IDs above 9 are past the demo's activities, so the row found is the new one.
        QVERIFY(id > 9);
        qw::TreeNode* made = tree()->vst->focusedNode();
        QCOMPARE(rec(made).ID, id);
        QCOMPARE(rec(made).Num, num);
        QCOMPARE(rec(made).ExtraStudyType, direction);
        QCOMPARE(rec(made).UseCount, 0);
        qw::TreeNode* parent = made->parent();
        QCOMPARE(rec(parent).ID, direction);
        // Shown once, whether the activities were read before or not.
        QCOMPARE(parent->childCount(), shown);
        QCOMPARE(tree()->vst->text(made, 1), QStringLiteral("0"));
    }

    void cancelledDialogsChangeNothing_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<int>("code");
        QTest::newRow("new direction") << QList<int>{1} << 29;
        QTest::newRow("new activity") << QList<int>{1} << 30;
        QTest::newRow("edited direction") << QList<int>{1} << 0;
        QTest::newRow("edited activity") << QList<int>{1, 2} << 0;
    }

    void cancelledDialogsChangeNothing()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(int, code);
        focus(focusPath);
        const QStringList before = describe(tree(), nullptr) + describe(tree(), path({1}));
        bool seen = false;
        const auto answer = [](QDialog* d) {
            const auto guard = qw::test::closeOnExit(d);
            d->findChild<QPlainTextEdit*>(QStringLiteral("memName"))->setPlainText(QStringLiteral("не сохранится"));
            d->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        };
        // The direction dialog opens for a new direction or for editing a top-level node. Every
        // other case opens the activity dialog.
        if (code == 29 || (code == 0 && focusPath.size() == 1))
            qw::test::whenModalShown<TfrmKrv3ExtraStudyTypeProp>(answer, &seen);
        else
            qw::test::whenModalShown<TfrmKrv3ExtraStudyProp>(answer, &seen);
        tree()->DoEditAction(TEditAction(code));
        QVERIFY(seen);
        // The top level and direction 1's activities are compared as whole lists, and the typed
        // wording must be in neither table.
        QCOMPARE(describe(tree(), nullptr) + describe(tree(), path({1})), before);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_EXTRASTUDY where name = 'не сохранится'")), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_EXTRASTUDYTYPES where name = 'не сохранится'")), 0);
    }

    void editItems_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<bool>("direction");
        QTest::addColumn<QString>("stored");  // count of 1 afterwards
        QTest::newRow("direction")
            << QList<int>{3} << true
            << "select count(*) from KRV3_EXTRASTUDYTYPES where id = 3 and name = 'Изменено' and posnum = 3";
        // Activity 7 is the only activity of direction 4, so it keeps number 1 and its direction
        // after the edit.
        QTest::newRow("activity")
            << QList<int>{4, 7} << false
            << "select count(*) from KRV3_EXTRASTUDY where id = 7 and name = 'Изменено' and num = 1 and "
               "extrastudytype = 4";
    }

    void editItems()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(bool, direction);
        QFETCH(QString, stored);
        focus(focusPath);
        qw::TreeNode* node = tree()->vst->focusedNode();
        // The direction's activities are read before the edit, so the child count afterwards
        // checks that the edit neither drops nor repeats them.
        if (direction)
            tree()->vst->loadChildren(node);
        const QString oldName = rec(node).Name;
        bool seen = false;
        const auto answer = [oldName](QDialog* d) {
            const auto guard = qw::test::closeOnExit(d);
            auto* memName = d->findChild<QPlainTextEdit*>(QStringLiteral("memName"));
            QCOMPARE(memName->toPlainText(), oldName);
            // Both items are used by the demo curriculum, so the dialog lists its system and
            // curriculum.
            QCOMPARE(d->findChild<QPlainTextEdit*>(QStringLiteral("memUsedList"))->toPlainText(),
                     kSystem + QLatin1Char('\n') + kPlan);
            memName->setPlainText(QStringLiteral("Изменено"));
            d->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        };
        if (direction)
            qw::test::whenModalShown<TfrmKrv3ExtraStudyTypeProp>(answer, &seen);
        else
            qw::test::whenModalShown<TfrmKrv3ExtraStudyProp>(answer, &seen);
        tree()->DoEditAction(0);
        QVERIFY(seen);
        QVERIFY(m_prompts.isEmpty());
        QCOMPARE(scalar(stored), 1);
        QCOMPARE(tree()->vst->focusedNode(), node);
        QCOMPARE(tree()->vst->text(node, 0), QStringLiteral("Изменено"));
        // Only the name changes; the uses column still shows 1.
        QCOMPARE(tree()->vst->text(node, 1), QStringLiteral("1"));  // the use stays
        if (direction)
            QCOMPARE(node->childCount(), 2);
    }

    // Another workstation (A) changes an item while this catalogue (B) shows it. B's dialog
    // opens on the item as stored now and writes only what B changed in it: a number A gave
    // the item stays, and a wording A stored while B's dialog was open stays unless B, asked
    // with both wordings, replaces it. An item A deleted is said once and leaves the tree,
    // with nothing written.
    void secondWorkstationEdit_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<QString>("before");      // A, after the tree was read
        QTest::addColumn<QString>("opened");      // B's dialog opens with it; empty: not shown
        QTest::addColumn<QString>("meanwhile");   // A, while B's dialog is open
        QTest::addColumn<QString>("typed");       // by B; empty: left alone
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("told");    // parts of B's one message; empty: none
        QTest::addColumn<QStringList>("changes"); // B's OK, from the state A left
        QTest::addColumn<QString>("shown");       // the item's node afterwards; empty: gone

        const QString aRenamesActivity = QStringLiteral("update KRV3_EXTRASTUDY set name = 'Краеведы (A)' where id = 3");
        const QString aRenamesDirection =
            QStringLiteral("update KRV3_EXTRASTUDYTYPES set name = 'Нравственное (A)' where id = 2");
        // A rename stored by A before the edit shows in B's dialog. B leaves the wording alone, so
        // nothing is written and A's name stays.
        QTest::newRow("activity renamed before, left alone")
            << QList<int>{2, 3} << aRenamesActivity << "Краеведы (A)" << QString() << QString()
            << int(QMessageBox::Yes) << QStringList() << QStringList() << "Краеведы (A)";
        QTest::newRow("direction renamed before, left alone")
            << QList<int>{2} << aRenamesDirection << "Нравственное (A)" << QString() << QString()
            << int(QMessageBox::Yes) << QStringList() << QStringList() << "Нравственное (A)";
        // POSNUM 7 stored by A is kept: the only change B's OK makes is the name.
        QTest::newRow("direction moved before, B renames")
            << QList<int>{2} << "update KRV3_EXTRASTUDYTYPES set posnum = 7 where id = 2"
            << "Духовно-нравственное направление" << QString() << "Нравственное (B)" << int(QMessageBox::Yes)
            << QStringList()
            << QStringList{"KRV3_EXTRASTUDYTYPES 2 NAME: 'Духовно-нравственное направление' => 'Нравственное (B)'"}
            << "Нравственное (B)";
        QTest::newRow("activity moved while open, B renames")
            << QList<int>{2, 3} << QString() << "Юный краевед"
            << "update KRV3_EXTRASTUDY set num = 5 where id = 3" << "Краеведы (B)" << int(QMessageBox::Yes)
            << QStringList() << QStringList{"KRV3_EXTRASTUDY 3 NAME: 'Юный краевед' => 'Краеведы (B)'"}
            << "Краеведы (B)";
        QTest::newRow("both rename the activity, B replaces")
            << QList<int>{2, 3} << QString() << "Юный краевед" << aRenamesActivity << "Краеведы (B)"
            << int(QMessageBox::Yes)
            << QStringList{"внеурочная деятельность «Юный краевед»", "формулировка", "«Краеведы (A)»", "«Краеведы (B)»"}
            << QStringList{"KRV3_EXTRASTUDY 3 NAME: 'Краеведы (A)' => 'Краеведы (B)'"} << "Краеведы (B)";
        QTest::newRow("both rename the direction, B declines")
            << QList<int>{2} << QString() << "Духовно-нравственное направление" << aRenamesDirection
            << "Нравственное (B)" << int(QMessageBox::No)
            << QStringList{"направление внеурочной деятельности «Духовно-нравственное направление»",
                           "«Нравственное (A)»", "«Нравственное (B)»"}
            << QStringList() << "Нравственное (A)";
        // When both sides typed the same wording, no question is asked and nothing is written.
        QTest::newRow("both type the same wording")
            << QList<int>{2, 3} << QString() << "Юный краевед" << aRenamesActivity << "Краеведы (A)"
            << int(QMessageBox::Yes) << QStringList() << QStringList() << "Краеведы (A)";
        // With the row deleted before the edit, the dialog never opens. B is told once that the
        // item was deleted and the node leaves the tree.
        QTest::newRow("activity deleted before")
            << QList<int>{2, 4} << "delete from KRV3_EXTRASTUDY where id = 4" << QString() << QString() << QString()
            << int(QMessageBox::Yes) << QStringList{"удалено", "внеурочная деятельность «Истоки»"} << QStringList()
            << QString();
        QTest::newRow("activity deleted while open")
            << QList<int>{2, 4} << QString() << "Истоки" << "delete from KRV3_EXTRASTUDY where id = 4"
            << "Истоки (B)" << int(QMessageBox::Yes) << QStringList{"удалено", "внеурочная деятельность «Истоки»"}
            << QStringList() << QString();
        QTest::newRow("activity deleted while open, nothing changed")
            << QList<int>{2, 4} << QString() << "Истоки" << "delete from KRV3_EXTRASTUDY where id = 4" << QString()
            << int(QMessageBox::Yes) << QStringList{"удалено", "внеурочная деятельность «Истоки»"} << QStringList()
            << QString();
        QTest::newRow("direction deleted while open, nothing changed")
            << QList<int>{4} << QString() << "Общекультурное направление" << "delete from KRV3_EXTRASTUDYTYPES where id = 4"
            << QString() << int(QMessageBox::Yes)
            << QStringList{"удалено", "направление внеурочной деятельности «Общекультурное направление»"}
            << QStringList() << QString();
        QTest::newRow("direction deleted while open")
            << QList<int>{4} << QString() << "Общекультурное направление" << "delete from KRV3_EXTRASTUDYTYPES where id = 4"
            << "Культура (B)" << int(QMessageBox::Yes)
            << QStringList{"удалено", "направление внеурочной деятельности «Общекультурное направление»"}
            << QStringList() << QString();
    }

    void secondWorkstationEdit()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(QString, before);
        QFETCH(QString, opened);
        QFETCH(QString, meanwhile);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QStringList, told);
        QFETCH(QStringList, changes);
        QFETCH(QString, shown);
        focus(focusPath);
        qw::TreeNode* node = tree()->vst->focusedNode();
        QVERIFY(node);
        QCOMPARE(rec(node).ID, focusPath.last());
        if (!before.isEmpty())
            qw::test::execAsOtherWorkstation(m_file->path(), before);
        // left starts as the state after A's first change. If A changes the row while the dialog
        // is open, it is taken again, so the changes compared are B's writes alone.
        const qw::test::DbSnapshot whole = wholeDatabase();
        qw::test::DbSnapshot left = whole;
        bool seen = false;
        QString openedWith;
        const auto answerDialog = [&](QDialog* d) {
            const auto guard = qw::test::closeOnExit(d);
            auto* memName = d->findChild<QPlainTextEdit*>(QStringLiteral("memName"));
            openedWith = memName->toPlainText();
            if (!meanwhile.isEmpty()) {
                qw::test::execAsOtherWorkstation(m_file->path(), meanwhile);
                left = wholeDatabase();
            }
            if (!typed.isEmpty())
                memName->setPlainText(typed);
            d->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        };
        // A single-step path is a direction, so the direction dialog is answered.
        if (focusPath.size() == 1)
            qw::test::whenModalShown<TfrmKrv3ExtraStudyTypeProp>(answerDialog, &seen);
        else
            qw::test::whenModalShown<TfrmKrv3ExtraStudyProp>(answerDialog, &seen);
        // m_answer answers the question B gets when both sides changed the wording.
        m_answer = answer;
        tree()->DoEditAction(0);
        // The answer waiting for a dialog that did not show goes now, not in a later test.
        QCoreApplication::processEvents();
        QCOMPARE(seen, !opened.isEmpty());
        QCOMPARE(openedWith, opened);
        qw::test::verifyToldOnce(m_prompts, told);
        // Each change reads as table, ID, field and old and new values, as in the rows above.
        QCOMPARE(wholeDatabase().changes(left), changes);
        qw::TreeNode* after = path(focusPath);
        // A null path means the node left the tree, which the data gives as an empty string.
        QCOMPARE(after ? tree()->vst->text(after, 0) : QString(), shown);
    }

    void actionsNeedTheirNode_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("code");
        // Edit, delete, new activity and move need a focused node; with none, the action must open
        // nothing, ask nothing and leave the top level as it was.
        QTest::newRow("edit, nothing focused") << false << 0;
        QTest::newRow("delete, nothing focused") << false << 1;
        QTest::newRow("new activity, nothing focused") << false << 30;
        QTest::newRow("move up, nothing focused") << false << 31;
        // 15 is not one of this frame's actions, so even with a node focused it does nothing.
        QTest::newRow("an offered code of another frame") << true << 15;
    }

    void actionsNeedTheirNode()
    {
        QFETCH(bool, focused);
        QFETCH(int, code);
        if (focused)
            focus({1});
        else
            tree()->vst->setFocusedNode(nullptr);
        const QStringList before = numbers(tree(), nullptr);
        QVERIFY(qw::test::noDialog([&] { tree()->DoEditAction(TEditAction(code)); }));
        QVERIFY(m_prompts.isEmpty());
        QCOMPARE(numbers(tree(), nullptr), before);
    }

    // ---- deleting ---------------------------------------------------------------------------

    void deleteInUse_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<QString>("message");
        // The warning text breaks its lines with \r and quotes the item's name.
        QTest::newRow("direction")
            << QList<int>{5}
            << "Невозможно удалить направление внеурочной деятельности \r\"Социальное направление\", \rтак как "
               "используется в учебном плане.";
        QTest::newRow("activity")
            << QList<int>{5, 8}
            << "Невозможно удалить внеурочную деятельность \r\"Мы — пешеходы\", \rтак как используется в учебном "
               "плане.";
    }

    void deleteInUse()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(QString, message);
        focus(focusPath);
        qw::TreeNode* node = tree()->vst->focusedNode();
        tree()->DoEditAction(1);
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].text, message);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Сообщение"));
        QCOMPARE(m_prompts[0].icon, QMessageBox::Warning);
        // A refused delete leaves the focus where it was, and the direction's two activities and
        // activity 8's link stay stored.
        QCOMPARE(tree()->vst->focusedNode(), node);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_EXTRASTUDY where extrastudytype = 5")), 2);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_PLANEXTRASTUDY where extrastudyid = 8")), 1);
    }

    void deleteItems_data()
    {
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("direction");  // whose activities are renumbered; 0: the directions
        QTest::addColumn<QStringList>("after");   // "id:num" in the tree
        QTest::addColumn<QStringList>("stored");  // "id:num" in the database
        // Direction 2 holds 3:1, 4:2, 21:3 and 22:4. Deleting 4 closes the tree up to 3:1, 21:2,
        // 22:3, while the stored numbers 21:3 and 22:4 stay unchanged.
        QTest::newRow("second of four activities: the ones after it close up")
            << "insert into KRV3_EXTRASTUDY (ID, EXTRASTUDYTYPE, NAME, NUM) values (21, 2, 'Родной край', 3);"
               "insert into KRV3_EXTRASTUDY (ID, EXTRASTUDYTYPE, NAME, NUM) values (22, 2, 'Народные промыслы', 4)"
            << QList<int>{2, 4}
            << "Вы действительно хотите удалить внеурочную деятельность \r\"Истоки\"?\rВсе связанные с этим "
               "элементом данные будут потеряны!"
            << 2 << QStringList{"3:1", "21:2", "22:3"} << QStringList{"3:1", "21:3", "22:4"};
        QTest::newRow("last activity") << QString() << QList<int>{1, 2}
                                       << "Вы действительно хотите удалить внеурочную деятельность \r\"Шахматы\"?\rВсе "
                                          "связанные с этим элементом данные будут потеряны!"
                                       << 1 << QStringList{"1:1"} << QStringList{"1:1"};
        // Direction 6 is put at position 3 and the directions from 3 on move down one. Deleting it
        // shows 1 to 5 in the tree, while the stored positions stay 1, 2, 4, 5, 6.
        QTest::newRow("direction with its activities")
            << "insert into KRV3_EXTRASTUDYTYPES (ID, NAME, POSNUM) values (6, 'Кружки', 3);"
               "insert into KRV3_EXTRASTUDY (ID, EXTRASTUDYTYPE, NAME, NUM) values (21, 6, 'Оригами', 1);"
               "update KRV3_EXTRASTUDYTYPES set POSNUM = POSNUM + 1 where POSNUM >= 3 and ID <> 6"
            << QList<int>{6}
            << "Вы действительно хотите удалить направление внеурочной деятельности \r\"Кружки\"?\rВсе связанные с "
               "этим элементом данные будут потеряны!"
            << 0 << QStringList{"1:1", "2:2", "3:3", "4:4", "5:5"}
            << QStringList{"1:1", "2:2", "3:4", "4:5", "5:6"};
    }

    void deleteItems()
    {
        QFETCH(QString, prepare);
        QFETCH(QList<int>, focusPath);
        QFETCH(QString, question);
        QFETCH(int, direction);
        QFETCH(QStringList, after);
        QFETCH(QStringList, stored);
        // The prepare text holds several statements separated by ';', and each is run on its own.
        for (const QString& s : prepare.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            exec(s);
        tree()->Refresh();
        focus(focusPath);
        // A direction of 0 means the item is itself a direction, and numbers are read at the top
        // level.
        qw::TreeNode* parent = direction ? path({direction}) : nullptr;
        const QStringList before = numbers(tree(), parent);
        const int id = rec(tree()->vst->focusedNode()).ID;
        const QString exists = focusPath.size() == 1
                                   ? QStringLiteral("select count(*) from KRV3_EXTRASTUDYTYPES where id = %1").arg(id)
                                   : QStringLiteral("select count(*) from KRV3_EXTRASTUDY where id = %1").arg(id);

        // Answered no, nothing changes.
        const qw::test::DbSnapshot snapshot = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        m_answer = QMessageBox::No;
        tree()->DoEditAction(1);
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].text, question);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Запрос"));
        // The delete question offers Yes and No, under the caption Запрос.
        QCOMPARE(m_prompts[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(m_prompts[0].icon, QMessageBox::Question);
        QCOMPARE(scalar(exists), 1);
        QCOMPARE(numbers(tree(), parent), before);

        QVERIFY2(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(snapshot).isEmpty(), "answered no");

        // Yes deletes the item (a direction with its activities) and writes nothing else:
        // the items after it close up in the tree only.
        m_answer = QMessageBox::Yes;
        tree()->DoEditAction(1);
        QCOMPARE(m_prompts.size(), 2);
        QCOMPARE(scalar(exists), 0);
        QCOMPARE(numbers(tree(), parent), after);
        QCOMPARE(storedNumbers(direction), stored);
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(snapshot);
        // Yes may only remove rows, in any table. Any added or changed row would mean the deletion
        // also wrote numbers.
        for (const QString& t : d.tableNames())
            QVERIFY2(d.table(t).added.isEmpty() && d.table(t).changed.isEmpty(), qPrintable(d.text()));
        // Deleting direction 6 also removes its activity 21.
        if (focusPath.size() == 1)
            QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_EXTRASTUDY where id = 21")), 0);
    }

    // ---- moving -----------------------------------------------------------------------------

    void moves_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("after");  // "id:num" in the tree and in the database
        // Moving the first item up or the last item down leaves the order as it was.
        QTest::newRow("first direction up: stays")
            << QList<int>{1} << 31 << QStringList{"1:1", "2:2", "3:3", "4:4", "5:5"};
        QTest::newRow("last direction down: stays")
            << QList<int>{5} << 32 << QStringList{"1:1", "2:2", "3:3", "4:4", "5:5"};
        QTest::newRow("direction up") << QList<int>{3} << 31 << QStringList{"1:1", "3:2", "2:3", "4:4", "5:5"};
        QTest::newRow("direction down") << QList<int>{3} << 32 << QStringList{"1:1", "2:2", "4:3", "3:4", "5:5"};
        QTest::newRow("activity down") << QList<int>{2, 3} << 32 << QStringList{"4:1", "3:2"};
        QTest::newRow("activity up") << QList<int>{2, 4} << 31 << QStringList{"4:1", "3:2"};
        QTest::newRow("first activity up: stays") << QList<int>{2, 3} << 31 << QStringList{"3:1", "4:2"};
    }

    void moves()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(int, code);
        QFETCH(QStringList, after);
        focus(focusPath);
        qw::TreeNode* node = tree()->vst->focusedNode();
        qw::TreeNode* parent = node->parent();
        const int direction = parent ? rec(parent).ID : 0;
        tree()->DoEditAction(TEditAction(code));
        QVERIFY(m_prompts.isEmpty());
        QCOMPARE(tree()->vst->focusedNode(), node);
        QCOMPARE(numbers(tree(), parent), after);
        // After a move the stored numbers match the tree's exactly, unlike after a delete.
        QCOMPARE(storedNumbers(direction), after);
        // Read again, the tree shows the same order.
        tree()->Refresh();
        // Reading the tree again keeps the moved order, so the order comes from the stored
        // numbers.
        QCOMPARE(numbers(tree(), direction ? path({direction}) : nullptr), after);
    }

    // A move writes the numbers and nothing else: a name another workstation gave an item
    // of the level after the tree read it stays, whether the two rows exchange their
    // numbers or the level is numbered anew because stored numbers were equal.
    void moveKeepsWhatChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("numbering");  // before the tree reads; empty: the demo's
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("meanwhile");   // another workstation, after the read
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("activities exchange, the moved one renamed")
            << QString() << QList<int>{2, 3} << 32
            << "update KRV3_EXTRASTUDY set name = 'Краеведы' where id = 3"
            << QStringList{"KRV3_EXTRASTUDY 3 NUM: 1 => 2", "KRV3_EXTRASTUDY 4 NUM: 2 => 1"};
        QTest::newRow("activities exchange, the other one renamed")
            << QString() << QList<int>{2, 3} << 32
            << "update KRV3_EXTRASTUDY set name = 'Истоки края' where id = 4"
            << QStringList{"KRV3_EXTRASTUDY 3 NUM: 1 => 2", "KRV3_EXTRASTUDY 4 NUM: 2 => 1"};
        // Both activities of direction 2 are stored as 1, and ties sort by ID, giving 3 then 4.
        // Moving 4 up numbers the level 4:1, 3:2, so only row 3 changes and A's new name for it
        // stays.
        QTest::newRow("equal activity numbers, the other one renamed")
            << "update KRV3_EXTRASTUDY set num = 1 where extrastudytype = 2" << QList<int>{2, 4} << 31
            << "update KRV3_EXTRASTUDY set name = 'Краеведы' where id = 3"
            << QStringList{"KRV3_EXTRASTUDY 3 NUM: 1 => 2"};
        // All directions have position 1. Moving 3 up gives 1, 3, 2, 4, 5 numbered 1 to 5.
        // Direction 1 already holds 1, so four rows change and A's name for 5 stays.
        QTest::newRow("equal direction numbers, a third one renamed")
            << "update KRV3_EXTRASTUDYTYPES set posnum = 1" << QList<int>{3} << 31
            << "update KRV3_EXTRASTUDYTYPES set name = 'Кружки' where id = 5"
            << QStringList{"KRV3_EXTRASTUDYTYPES 2 POSNUM: 1 => 3", "KRV3_EXTRASTUDYTYPES 3 POSNUM: 1 => 2",
                           "KRV3_EXTRASTUDYTYPES 4 POSNUM: 1 => 4", "KRV3_EXTRASTUDYTYPES 5 POSNUM: 1 => 5"};
        QTest::newRow("directions exchange, the other one renamed")
            << QString() << QList<int>{3} << 31
            << "update KRV3_EXTRASTUDYTYPES set name = 'Интеллектуальное направление' where id = 2"
            << QStringList{"KRV3_EXTRASTUDYTYPES 2 POSNUM: 2 => 3", "KRV3_EXTRASTUDYTYPES 3 POSNUM: 3 => 2"};
    }

    void moveKeepsWhatChangedMeanwhile()
    {
        QFETCH(QString, numbering);
        QFETCH(QList<int>, focusPath);
        QFETCH(int, code);
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, expected);
        if (!numbering.isEmpty()) {
            exec(numbering);
            tree()->Refresh();
        }
        focus(focusPath);
        qw::TreeNode* node = tree()->vst->focusedNode();
        QVERIFY(node);
        // A's rename is stored after the tree has read the level and before the move.
        qw::test::execAsOtherWorkstation(m_file->path(), meanwhile);
        const qw::test::DbSnapshot before = wholeDatabase();
        tree()->DoEditAction(TEditAction(code));
        QVERIFY2(m_prompts.isEmpty(), qPrintable(m_prompts.value(0).text));
        // Joined into one text so a failure shows every change side by side.
        QCOMPARE(wholeDatabase().changes(before).join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
        QCOMPARE(tree()->vst->focusedNode(), node);
    }

    // A deletion renumbers the tree only; the items made after it and the moves between
    // them hold after the catalogue is read again, and a move writes the two rows it moves
    // and nothing else. Also run as an ordinary user holding only the role.
    void moveAfterDeleteAndNewIsKept_data()
    {
        QTest::addColumn<int>("direction");  // whose activities; 0: the directions
        QTest::addColumn<QStringList>("expected");  // the level's last names after the move
        QTest::newRow("activities") << 1 << QStringList{"Подвижные игры", "Кружок А", "Кружок В", "Кружок Б"};
        QTest::newRow("directions") << 0 << QStringList{"Социальное направление", "Кружок В", "Кружок Б"};
    }

    void moveAfterDeleteAndNewIsKept()
    {
        QFETCH(int, direction);
        QFETCH(QStringList, expected);
        // For activities the level is direction 1's children; for directions it is the top level.
        const QList<int> level = direction ? QList<int>{direction} : QList<int>{};
        const auto parent = [&] { return direction ? path(level) : nullptr; };
        // Finds a node on the level by its name, reading the direction's children first.
        const auto named = [&](const QString& name) -> qw::TreeNode* {
            qw::TreeNode* p = parent();
            if (p)
                tree()->vst->loadChildren(p);
            const int count = p ? p->childCount() : tree()->vst->rootNodeCount();
            for (int i = 0; i < count; ++i) {
                qw::TreeNode* n = p ? p->child(i) : tree()->vst->rootNode(i);
                if (rec(n).Name == name)
                    return n;
            }
            return nullptr;
        };
        // Reads the whole tree again and returns the level's last expected.size() names.
        const auto names = [&] {
            tree()->Refresh();
            qw::TreeNode* p = parent();
            if (p)
                tree()->vst->loadChildren(p);
            QStringList out;
            const int count = p ? p->childCount() : tree()->vst->rootNodeCount();
            for (int i = 0; i < count; ++i)
                out << rec(p ? p->child(i) : tree()->vst->rootNode(i)).Name;
            return out.mid(out.size() - expected.size());
        };
        // Adds an item with the given name through the new-activity or new-direction action and
        // its property dialog. For activities the direction is focused first, so the new one goes
        // into it.
        const auto add = [&](const QString& name) {
            if (direction)
                focus(level);
            bool seen = false;
            qw::test::whenModalShown<TfrmKrv3Properties>(
                [name](TfrmKrv3Properties* d) {
                    const auto guard = qw::test::closeOnExit(d);
                    d->findChild<QPlainTextEdit*>(QStringLiteral("memName"))->setPlainText(name);
                    d->btnOk->click();
                },
                &seen);
            tree()->DoEditAction(TEditAction(direction ? 30 : 29));
            QVERIFY(seen);
        };
        add(QStringLiteral("Кружок А"));
        add(QStringLiteral("Кружок Б"));
        // The item before the last two goes (the demo's unused "Шахматы", or "Кружок А" made
        // above among the directions, whose first five the curriculum uses).
        const QString gone = direction ? QStringLiteral("Шахматы") : QStringLiteral("Кружок А");
        tree()->vst->setFocusedNode(named(gone));
        // The deletion numbers only the tree again, so the stored numbers keep a gap that the next
        // new item has to respect.
        tree()->DoEditAction(1);
        QVERIFY(!named(gone));
        add(QStringLiteral("Кружок В"));
        // Only the delete question has been asked so far; no save or delete reported an error.
        QVERIFY(m_prompts.size() == 1);  // the deletion's question

        names();  // read again, as after reopening the window
        tree()->vst->setFocusedNode(named(QStringLiteral("Кружок В")));
        const qw::test::DbSnapshot before = wholeDatabase();
        // Moves Кружок В above Кружок Б once the level has been read again.
        tree()->DoEditAction(31);
        QCOMPARE(m_prompts.size(), 1);
        const qw::test::DbDiff d = wholeDatabase().diff(before);
        QCOMPARE(d.tableNames(), QStringList{direction ? QStringLiteral("KRV3_EXTRASTUDY")
                                                       : QStringLiteral("KRV3_EXTRASTUDYTYPES")});
        const qw::test::TableDiff t = d.table(d.tableNames().value(0));
        // The move writes exactly two changed rows in its level's table and touches no other
        // table.
        QVERIFY2(t.added.isEmpty() && t.removed.isEmpty() && t.changed.size() == 2, qPrintable(d.text()));
        QCOMPARE(names(), expected);
    }

    // ---- writes the database refuses --------------------------------------------------------

    void refusedSaveKeepsWhatWasEntered_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("retry");  // the second time the wording is shortened and saved
        QTest::newRow("new direction, given up") << QList<int>{2} << 29 << false;
        QTest::newRow("new direction, saved the second time") << QList<int>{2} << 29 << true;
        QTest::newRow("edited direction, given up") << QList<int>{2} << 0 << false;
        QTest::newRow("new activity, given up") << QList<int>{2} << 30 << false;
        QTest::newRow("new activity, saved the second time") << QList<int>{2, 3} << 30 << true;
        QTest::newRow("edited activity, saved the second time") << QList<int>{2, 3} << 0 << true;
    }

    void refusedSaveKeepsWhatWasEntered()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(int, code);
        QFETCH(bool, retry);
        focus(focusPath);
        qw::TreeNode* focused = tree()->vst->focusedNode();
        const QStringList before = describe(tree(), nullptr) + describe(tree(), path({2}));
        const int types = scalar(QStringLiteral("select count(*) from KRV3_EXTRASTUDYTYPES"));
        const int activities = scalar(QStringLiteral("select count(*) from KRV3_EXTRASTUDY"));
        // A character the code page cannot hold: the box takes it, the database does not.
        const QString tooLong = QStringLiteral("Кружок \U0001F600");
        const bool directionDialog = code == 29 || (code == 0 && focusPath.size() == 1);

        // The first showing enters the wording the database refuses and presses OK.
        const auto first = [&](QDialog* d) {
            const auto guard = qw::test::closeOnExit(d);
            d->findChild<QPlainTextEdit*>(QStringLiteral("memName"))->setPlainText(tooLong);
            d->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        };
        // The dialog shows again after the refusal, still holding the wording, and one error has
        // been reported by then. Without retry it is cancelled; with retry a shorter wording is
        // saved.
        const auto second = [&](QDialog* d) {
            const auto guard = qw::test::closeOnExit(d);
            auto* memName = d->findChild<QPlainTextEdit*>(QStringLiteral("memName"));
            QCOMPARE(memName->toPlainText(), tooLong);  // what was entered is still there
            QCOMPARE(m_prompts.size(), 1);
            if (!retry) {
                d->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
                return;
            }
            memName->setPlainText(QStringLiteral("Короче"));
            d->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        };
        int shown = 0;
        if (directionDialog) {
            // Each answerer lives only in its branch, so its timer stops before the checks below.
            AnswerEachShowing<TfrmKrv3ExtraStudyTypeProp> answers({first, second});
            tree()->DoEditAction(TEditAction(code));
            shown = answers.shown();
        } else {
            AnswerEachShowing<TfrmKrv3ExtraStudyProp> answers({first, second});
            tree()->DoEditAction(TEditAction(code));
            shown = answers.shown();
        }
        QCOMPARE(shown, 2);
        qw::test::verifyOneError(m_prompts);

        // A row is added only when a new item is saved on the second try. Edits and given-up
        // attempts leave the row counts unchanged.
        const int added = code == 0 || !retry ? 0 : 1;
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_EXTRASTUDYTYPES")), types + (code == 29 ? added : 0));
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_EXTRASTUDY")), activities + (code == 30 ? added : 0));
        // When the save is given up, the focus and the shown items stay as before the action.
        if (!retry) {
            QCOMPARE(tree()->vst->focusedNode(), focused);
            QCOMPARE(describe(tree(), nullptr) + describe(tree(), path({2})), before);
            return;
        }
        QCOMPARE(tree()->vst->text(tree()->vst->focusedNode(), 0), QStringLiteral("Короче"));
        const QString table = directionDialog ? QStringLiteral("KRV3_EXTRASTUDYTYPES") : QStringLiteral("KRV3_EXTRASTUDY");
        // The focused node carries the shortened wording, and the row stored under its ID holds it
        // as well.
        QCOMPARE(scalar(QStringLiteral("select count(*) from %1 where name = 'Короче' and id = %2")
                            .arg(table)
                            .arg(rec(tree()->vst->focusedNode()).ID)),
                 1);
    }

    void refusedDeleteIsReported_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<QString>("table");
        // Activity 6 is the second, unused activity of direction 3, and direction 6 has no
        // activities, so only the trigger stops the delete.
        QTest::newRow("activity") << QList<int>{3, 6} << "KRV3_EXTRASTUDY";
        QTest::newRow("direction")
            << QList<int>{6} << "KRV3_EXTRASTUDYTYPES";
    }

    void refusedDeleteIsReported()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(QString, table);
        // Direction 6 is added with no activities and shown before the trigger is created.
        exec(QStringLiteral("insert into KRV3_EXTRASTUDYTYPES (ID, NAME, POSNUM) values (6, 'Кружки', 6)"));
        tree()->Refresh();
        const int id = focusPath.last();
        refuse(qPrintable(table), "delete", id);
        focus(focusPath);
        qw::TreeNode* node = tree()->vst->focusedNode();
        qw::TreeNode* parent = node->parent();
        const QStringList before = numbers(tree(), parent);
        tree()->DoEditAction(1);
        QCOMPARE(m_prompts.size(), 2);
        // The first prompt is the delete question answered yes; the one left must be the trigger's
        // error.
        m_prompts.removeFirst();  // the question
        qw::test::verifyOneError(m_prompts, QStringLiteral("отказано: %1").arg(id));
        QCOMPARE(scalar(QStringLiteral("select count(*) from %1 where id = %2").arg(table).arg(id)), 1);
        // After the refusal the row is still stored, and the level's numbers and the focus are
        // unchanged.
        QCOMPARE(numbers(tree(), parent), before);
        QCOMPARE(tree()->vst->focusedNode(), node);
    }

    // A curriculum took the activity up after the tree was read: the tree still shows it
    // unused, the database refuses the delete and the tree shows why.
    void deleteOfWhatBecameUsedIsRefused_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("reason");
        QTest::newRow("activity") << QList<int>{6, 21} << "KRV3_EXTRASTUDY"
                                  << "Внеурочная деятельность используется в учебном плане";
        QTest::newRow("direction") << QList<int>{6} << "KRV3_EXTRASTUDYTYPES"
                                   << "Направление внеурочной деятельности используется в учебном плане";
    }

    void deleteOfWhatBecameUsedIsRefused()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(QString, table);
        QFETCH(QString, reason);
        exec(QStringLiteral("insert into KRV3_EXTRASTUDYTYPES (ID, NAME, POSNUM) values (6, 'Кружки', 6)"));
        exec(QStringLiteral("insert into KRV3_EXTRASTUDY (ID, EXTRASTUDYTYPE, NAME, NUM) values (21, 6, 'Оригами', 1)"));
        tree()->Refresh();
        focus(focusPath);
        qw::TreeNode* node = tree()->vst->focusedNode();
        // The tree read the activity before any curriculum used it, so its use count there is 0.
        QCOMPARE(rec(node).UseCount, 0);
        // The link is stored after the read, so only the database can refuse the delete.
        secondPlanWith({21});
        tree()->DoEditAction(1);
        QCOMPARE(m_prompts.size(), 2);
        m_prompts.removeFirst();  // the question
        qw::test::verifyOneError(m_prompts, reason);
        QCOMPARE(scalar(QStringLiteral("select count(*) from %1 where id = %2").arg(table).arg(focusPath.last())), 1);
        // The new curriculum's link to activity 21 survives the refused delete.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_PLANEXTRASTUDY where extrastudyid = 21")), 1);
        QCOMPARE(tree()->vst->focusedNode(), node);
    }


    void refusedMoveLeavesTheOrder_data()
    {
        QTest::addColumn<QList<int>>("focusPath");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("refused");
        // A move writes two rows. Refusing either the moved one or its neighbour must leave both
        // the tree and the stored order as they were.
        QTest::newRow("the moved direction refused") << QList<int>{3} << 31 << "KRV3_EXTRASTUDYTYPES" << 3;
        QTest::newRow("the other direction refused") << QList<int>{3} << 31 << "KRV3_EXTRASTUDYTYPES" << 2;
        QTest::newRow("the moved activity refused") << QList<int>{3, 5} << 32 << "KRV3_EXTRASTUDY" << 5;
        QTest::newRow("the other activity refused") << QList<int>{3, 5} << 32 << "KRV3_EXTRASTUDY" << 6;
    }

    void refusedMoveLeavesTheOrder()
    {
        QFETCH(QList<int>, focusPath);
        QFETCH(int, code);
        QFETCH(QString, table);
        QFETCH(int, refused);
        refuse(qPrintable(table), "update", refused);
        focus(focusPath);
        qw::TreeNode* node = tree()->vst->focusedNode();
        qw::TreeNode* parent = node->parent();
        const int direction = parent ? rec(parent).ID : 0;
        const QStringList before = numbers(tree(), parent);
        // Before the move, the tree and the stored numbers agree.
        QCOMPARE(storedNumbers(direction), before);
        tree()->DoEditAction(TEditAction(code));
        qw::test::verifyOneError(m_prompts, QStringLiteral("отказано: %1").arg(refused));
        QCOMPARE(tree()->vst->focusedNode(), node);
        QCOMPARE(numbers(tree(), parent), before);
        QCOMPARE(storedNumbers(direction), before);
    }

    // ---- the main window's editing window -----------------------------------------------------

    void actionFollowsTheConnection()
    {
        frmKrv3Main->ActionList1Update();
        QVERIFY(frmKrv3Main->actExtraStudy->isEnabled());
        // After the connection drops, the next update disables the action.
        dmKrv3->IBDatabase1.disconnect();
        frmKrv3Main->ActionList1Update();
        QVERIFY(!frmKrv3Main->actExtraStudy->isEnabled());
    }

    void editingWindow()
    {
        frmKrv3Main->ActionList1Update();
        // Tracks the hosted frame, so the test can check after the window closes that the frame
        // went with it.
        QPointer<TfrKrv3ExtraStudy> hosted;
        bool seen = false;
        bool dialogFromToolBar = false;
        qw::test::whenModalShown<TfrmKrv3EditorContainer>(
            [&](TfrmKrv3EditorContainer* ed) {
                const auto guard = qw::test::closeOnExit(ed);
                QCOMPARE(ed->windowTitle(), QStringLiteral("Внеурочная деятельность"));
                auto* f = qobject_cast<TfrKrv3ExtraStudy*>(ed->Frame);
                QVERIFY(f);
                hosted = f;
                QVERIFY(ed->pnl->isAncestorOf(f));
                QCOMPARE(f->caption(), QStringLiteral("Внеурочная деятельность"));
                QVERIFY(!f->checkMode());
                // The hosted frame is in normal mode, with the demo's five directions at the top
                // level.
                QCOMPARE(f->vst->rootNodeCount(), 5);
                QStringList codes;
                for (QAction* a : ed->tb->actions())
                    if (!a->isSeparator())
                        codes << QString::number(a->data().toInt());
                // The tool bar lists the frame's own actions first, then edit and delete;
                // separators are skipped.
                QCOMPARE(codes, (QStringList{"29", "30", "31", "32", "0", "1"}));
                QVERIFY(!ed->btnOk->isVisible());
                QCOMPARE(ed->btnCancel->text(), QStringLiteral("Закрыть окно"));

                // The tool bar drives the frame.
                qw::test::whenModalShown<TfrmKrv3ExtraStudyTypeProp>(
                    [](TfrmKrv3ExtraStudyTypeProp* d) { d->btnCancel->click(); }, &dialogFromToolBar);
                // A tool bar action must reach the frame, so the direction dialog opens and is
                // cancelled.
                ed->tb->findChild<QAction*>(QStringLiteral("tbAction29"))->trigger();
                ed->btnCancel->click();
            },
            &seen);
        frmKrv3Main->actExtraStudy->trigger();
        QVERIFY(seen);
        QVERIFY(dialogFromToolBar);
        QVERIFY(m_prompts.isEmpty());
        QVERIFY(hosted.isNull());  // gone with the window
    }
};

int main(int argc, char** argv)
{
    // A QApplication is needed because the tests create and show widgets and modal dialogs.
    QApplication app(argc, argv);
    TestKrv3ExtraStudy test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_krv3_extrastudy.moc"
