// The planned-results tree against the demo model: its levels and what they show, the
// numbering its dialogs use, the synchronisation filter, picking, and the docked window
// that follows the subject announced by the subjects window.
#include "model/Krv3Frames.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3Subjects.h"
#include "model/TfrKrv3VeaPlanTG.h"
#include "model/TfrmKrv3EditorContainer.h"
#include "model/TfrmKrv3Main.h"
#include "platform/ui/Messages.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <memory>

using krv3test::exec;

namespace {

const T3VEAPlanTGItem& rec(qw::TreeNode* n) { return n->record<T3VEAPlanTGItem>(); }

// Follows a path down from the top: a positive step is a node's ID (a group's is its
// tag), a negative one the first child of that kind (link folders carry their target's ID).
qw::TreeNode* path(TfrKrv3VeaPlanTG* f, const QList<int>& steps)
{
    qw::TreeNode* n = nullptr;
    for (int step : steps) {
        if (n)
            f->vst->loadChildren(n);
        const int count = n ? n->childCount() : f->vst->rootNodeCount();
        qw::TreeNode* next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            qw::TreeNode* c = n ? n->child(i) : f->vst->rootNode(i);
            if (step > 0 ? rec(c).ID == step : rec(c).Kind == -step)
                next = c;
        }
        if (!next)
            return nullptr;
        n = next;
    }
    if (n)
        f->vst->loadChildren(n);
    return n;
}

// "kind|text|image" of each child, the text cut to the expected one's length.
QStringList describeChildren(TfrKrv3VeaPlanTG* f, qw::TreeNode* n, const QStringList& expected)
{
    QStringList out;
    for (int i = 0; i < n->childCount(); ++i) {
        qw::TreeNode* c = n->child(i);
        const int len = i < expected.size() ? int(expected[i].section(QLatin1Char('|'), 1, 1).size()) : 30;
        out << QStringLiteral("%1|%2|%3")
                   .arg(rec(c).Kind)
                   .arg(f->vst->text(c, 0).left(len))
                   .arg(f->vst->treeModel()->imageIndex(c, 0));
    }
    return out;
}

// The groups and folders as they show, every level opened, planned results as leaves:
// "1[5101[5201]]" and so on.
QString shape(TfrKrv3VeaPlanTG* f, qw::TreeNode* n = nullptr)
{
    QStringList parts;
    const int count = n ? n->childCount() : f->vst->rootNodeCount();
    for (int i = 0; i < count; ++i) {
        qw::TreeNode* c = n ? n->child(i) : f->vst->rootNode(i);
        QString s = QString::number(rec(c).ID);
        if (rec(c).Kind == NodeKind::VptgFolder) {
            f->vst->loadChildren(c);
            s += QLatin1Char('[') + shape(f, c) + QLatin1Char(']');
        }
        parts << s;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestKrv3Vptg : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    std::unique_ptr<TfrKrv3VeaPlanTG> m_frame;
    QList<qw::Prompt> m_prompts;

    TfrKrv3VeaPlanTG* maths() { return m_frame.get(); }

private slots:
    void init()
    {
        qw::test::recordPrompts(m_prompts);
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
        m_frame = std::make_unique<TfrKrv3VeaPlanTG>();
        m_frame->Initialize();
        m_frame->SetVptgSetID(5004);
        m_frame->SetSubjectID(1004);
    }

    void cleanup()
    {
        m_frame.reset();
        delete frmKrv3Main;
        m_file.reset();
        qw::Messages::setPromptHandler({});
    }

    // ---- loading and display ----------------------------------------------------------------

    void groups()
    {
        TfrKrv3VeaPlanTG* f = maths();
        QCOMPARE(f->vst->columnCount(), 4);
        QCOMPARE(f->vst->rootNodeCount(), 2);
        qw::TreeNode* first = f->vst->rootNode(0);
        QCOMPARE(f->vst->text(first, 0), QStringLiteral("Выпускник научится"));
        QCOMPARE(rec(first).ID, 1);
        QCOMPARE(rec(first).ReqTag, std::uint8_t(1));
        QCOMPARE(rec(first).VptgSetID, 5004);
        QVERIFY(f->vst->text(first, 1).isEmpty());  // a group has no number of its own
        QCOMPARE(f->vst->treeModel()->imageIndex(first, 0), 1);
        QVERIFY(first->hasChildren());

        // A frame that was never given a set shows nothing.
        TfrKrv3VeaPlanTG fresh;
        fresh.Initialize();
        QCOMPARE(fresh.vst->rootNodeCount(), 0);
    }

    void levels_data()
    {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("group: its folders")
            << QList<int>{1}
            << QStringList{"15|Числа и величины|1", "15|Арифметические действия|1", "15|Работа с текстовыми задачами|1"};
        QTest::newRow("folder: subfolder first, then the planned results by number")
            << QList<int>{1, 5101}
            << QStringList{"15|Старинные меры|1", "16|читать, записывать, сравнивать|2", "16|группировать числа|2",
                           "16|читать, записывать и сравнивать|2"};
        QTest::newRow("second-level result")
            << QList<int>{1, 5101, 5114} << QStringList{"16|переводить старинные меры|13"};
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
        QTest::newRow("linked planned results, from another subject")
            << QList<int>{1, 5101, 5203, -NodeKind::VptgLinkFolder}
            << QStringList{"16|2.1.2. проводить несложные наблюдения|2"};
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
        qw::TreeNode* n = path(maths(), steps);
        QVERIFY(n);
        QCOMPARE(describeChildren(maths(), n, expected), expected);
    }

    void columnsAndFields()
    {
        TfrKrv3VeaPlanTG* f = maths();
        qw::TreeNode* target = path(f, {1, 5101, 5114, 5225});
        QVERIFY(target);
        QCOMPARE(f->vst->text(target, 0), QStringLiteral("переводить старинные меры длины в современные единицы"));
        QCOMPARE(f->vst->text(target, 1), QStringLiteral("1"));
        QCOMPARE(f->vst->text(target, 2), QStringLiteral("Р"));  // regional level
        QCOMPARE(f->vst->text(target, 3), QStringLiteral("Применение"));
        QCOMPARE(rec(target).ParentID, 5114);
        QCOMPARE(rec(target).BlummID, 3);
        QCOMPARE(rec(target).ReqTag, std::uint8_t(1));
        QCOMPARE(f->GetNodeFullNum(target), QStringLiteral("2.1.4.1."));
        QCOMPARE(f->GetNodeFullNum(f->vst->rootNode(1)), QStringLiteral("3."));
        QCOMPARE(f->GetNodePath(target->parent()), QStringLiteral("Выпускник научится\\Числа и величины\\Старинные меры\\"));
        QCOMPARE(f->vstGetHint(target, 2), rec(target).Name);
        // A result without a category shows none; a skill has its number but no level.
        exec(QStringLiteral("update KRV3_VPTG set BLUMMID = null where ID = 5201"));
        f->Refresh();
        qw::TreeNode* plain = path(f, {1, 5101, 5201});
        QVERIFY(f->vst->text(plain, 3).isEmpty());
        QCOMPARE(rec(plain).BlummID, -1);
        QCOMPARE(f->vst->text(plain->child(1), 1), QStringLiteral("2"));
        QVERIFY(f->vst->text(plain->child(1), 2).isEmpty());
    }

    void settersReloadOnlyOnChange()
    {
        TfrKrv3VeaPlanTG* f = maths();
        qw::TreeNode* first = f->vst->rootNode(0);
        f->vst->loadChildren(first);
        f->SetVptgSetID(5004);
        f->SetSubjectID(1004);
        QCOMPARE(f->vst->rootNode(0), first);
        QCOMPARE(first->childCount(), 3);
        f->SetVptgSetID(5001);
        QCOMPARE(f->vptgSetID(), 5001);
        QCOMPARE(f->vst->rootNodeCount(), 2);
        QVERIFY(f->vst->rootNode(0)->childrenPending());
        QCOMPARE(path(f, {2})->childCount(), 1);  // Russian has one folder in the second group
    }

    // ---- synchronisation filter ----------------------------------------------------------

    void filter_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unit linked in both groups") << int(wtSubjects) << 2025 << "1[5101[5201]] 2[5104[5207]]";
        QTest::newRow("result in a subfolder") << int(wtSubjects) << 2191 << "1[5101[5114[5225]]]";
        QTest::newRow("two results of one folder") << int(wtSubjects) << 2032 << "2[5105[5208 5209]]";
        QTest::newRow("unit without planned results") << int(wtSubjects) << 2027 << "";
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
        filter.Valid = true;
        f->ApplySyncFilter(filter);
        QVERIFY(f->filtered());
        QCOMPARE(shape(f), shown);
        // Below a planned result nothing is filtered.
        if (unit == 2025 && kind == wtSubjects)
            QCOMPARE(path(f, {1, 5101, 5201})->childCount(), 4);

        f->ClearFilter();
        QVERIFY(!f->filtered());
        QCOMPARE(shape(f).count(QLatin1Char('[')), 8);  // every group and folder again
    }

    void filterOutlivesReloads()
    {
        TfrKrv3VeaPlanTG* f = maths();
        TSyncFilter filter;
        filter.Kind = wtSubjects;
        filter.ID = 2191;
        f->ApplySyncFilter(filter);
        f->Refresh();
        QCOMPARE(shape(f), QStringLiteral("1[5101[5114[5225]]]"));
        // Another subject's set is filtered by the same numbers: its folder "2.1" shows, empty.
        f->SetVptgSetID(5001);
        f->SetSubjectID(1001);
        QVERIFY(f->filtered());
        QCOMPARE(shape(f), QStringLiteral("1[5106[]]"));
    }

    // ---- picking ---------------------------------------------------------------------------

    void pickerCheckBoxes()
    {
        TfrKrv3VeaPlanTG picker;
        picker.SetCheckMode(true);
        picker.AddLinkedID(5201);
        picker.Initialize();
        picker.SetVptgSetID(5004);
        qw::TreeNode* group = picker.vst->rootNode(0);
        QCOMPARE(group->checkType(), qw::CheckType::None);
        qw::TreeNode* target = path(&picker, {1, 5101, 5202});
        QCOMPARE(target->checkType(), qw::CheckType::CheckBox);
        QCOMPARE(target->parent()->checkType(), qw::CheckType::TriStateCheckBox);
        QCOMPARE(path(&picker, {1, 5101, 5201})->checkType(), qw::CheckType::None);
        for (int i = 0; i < target->childCount(); ++i)
            QCOMPARE(target->child(i)->checkType(), qw::CheckType::None);  // skills and link folders

        // Checking a folder never opened checks the results below it, not linked ones.
        picker.Refresh();
        group = picker.vst->rootNode(0);
        picker.vst->loadChildren(group);
        qw::TreeNode* folder = group->child(0);
        QVERIFY(folder->childrenPending());
        picker.vst->setCheckState(folder, Qt::Checked);
        QStringList checked;
        for (int i = 0; i < folder->childCount(); ++i)
            if (folder->child(i)->isChecked())
                checked << QString::number(rec(folder->child(i)).ID);
        QCOMPARE(checked, (QStringList{"5114", "5202", "5203"}));
    }

    // ---- in the main window ----------------------------------------------------------------

    void dockedWindowFollowsTheSubjectAndTheFilter()
    {
        frmKrv3Main->resize(1000, 700);
        frmKrv3Main->show();
        frmKrv3Main->ActionList1Update();
        frmKrv3Main->FillSystemsMenu();
        frmKrv3Main->BuildViews();
        TfrKrv3Subjects* subjects = nullptr;
        TfrKrv3VeaPlanTG* planned = nullptr;
        for (const auto& w : frmKrv3Main->ActiveView()->Windows) {
            if (w->WindowType == wtSubjects)
                subjects = qobject_cast<TfrKrv3Subjects*>(w->Frame);
            if (w->WindowType == wtVeaPlanTG)
                planned = qobject_cast<TfrKrv3VeaPlanTG*>(w->Frame);
        }
        QVERIFY(subjects && planned);
        QCOMPARE(planned->MetaprogramID, 1);
        QCOMPARE(planned->vst->rootNodeCount(), 0);

        // A node deep in mathematics announces the subject; the window shows its set.
        subjects->vst->loadChildren(subjects->vst->rootNode(3));
        qw::TreeNode* section = subjects->vst->rootNode(3)->child(0);
        subjects->vst->loadChildren(section);
        qw::TreeNode* unit = section->child(1);
        QCOMPARE(unit->record<T3SubjectItem>().ID, 2025);
        subjects->vst->setFocusedNode(unit);
        QCOMPARE(planned->subjectID(), 1004);
        QCOMPARE(planned->vptgSetID(), 5004);
        QCOMPARE(planned->vst->rootNodeCount(), 2);

        // Synchronising on the unit restricts only the planned results.
        subjects->vst->setFocus();
        frmKrv3Main->actSync->trigger();
        QVERIFY(planned->filtered());
        QVERIFY(!subjects->filtered());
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
                QVERIFY(!f->filtered());
                QCOMPARE(f->vst->rootNodeCount(), 2);
                QStringList codes;
                for (QAction* a : ed->tb->actions())
                    if (!a->isSeparator())
                        codes << QString::number(a->data().toInt());
                for (const char* code : {"4", "5", "10", "11", "12", "18", "27"})
                    QVERIFY2(codes.contains(QLatin1String(code)), code);
                ed->btnCancel->click();
            },
            &seen);
        frmKrv3Main->actShowEditWindow->trigger();
        QVERIFY(seen);
        // Closing it lifts the filter and reloads every docked window.
        QVERIFY(!planned->filtered());
        QCOMPARE(planned->vst->rootNodeCount(), 2);
        QVERIFY(m_prompts.isEmpty());
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestKrv3Vptg test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_krv3_vptg.moc"
