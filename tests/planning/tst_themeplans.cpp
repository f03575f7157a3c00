/*
 * Tests the theme-plans tree frame against a fresh copy of the demo database. In init each test
 * installs planning, creates the forms and connects the copy. It also records every message prompt
 * instead of showing it, and replaces the plan editor with a lambda that records the plan handed
 * to it. The tree is built lazily by tree(), searched through childNamed (which loads pending
 * children), and driven through DoEditAction codes. Results are checked both in tree nodes and in
 * SQL counts on KRV_THEMEPLANS, and cleanup destroys the tree before the main window and the
 * database.
 */
#include "model/Krv3Planning.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TdmXML.h"
#include "model/TfrmKrv3EditorContainer.h"
#include "model/TfrmKrv3ImportThemePlans.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3PlanningInstall.h"
#include "planning/TfrKrv3ThemePlans.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualTree.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/RecordPrompts.h"

#include <QAction>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using krv3test::scalar;

namespace {

// This metaprogram id is passed both to the tree and to the main window, so both see the same
// plans.
constexpr int SchoolSystem = 2;

// The tests read every node's record as TPlanSubjectItem, using its Name, ID, Kind and SubjectID.
TPlanSubjectItem& rec(qw::TreeNode* n) { return n->record<TPlanSubjectItem>(); }

// With a null parent the search runs over the root nodes, which are the bands. It returns the
// first node whose record Name matches, or nullptr.
qw::TreeNode* childNamed(qw::VirtualTree* vst, qw::TreeNode* parent, const QString& name)
{
    // Pending children are loaded first, so a search works whether or not the node has been
    // expanded.
    if (parent && parent->childrenPending())
        vst->loadChildren(parent);
    const int count = parent ? parent->childCount() : vst->rootNodeCount();
    for (int i = 0; i < count; ++i) {
        qw::TreeNode* n = parent ? parent->child(i) : vst->rootNode(i);
        if (rec(n).Name == name)
            return n;
    }
    return nullptr;
}

// The count is read from the database, independent of the tree, so tests can compare it with a
// node's childCount.
int planCount(int band) { return scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS where PLANBANDID = %1").arg(band)); }

} // namespace

// The theme-plans tree on a copy of the demo model, as the main window hosts it.
class TestThemePlans : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    // These are all prompts the tested code raised, in order; m_answer is the button returned to
    // each question.
    QList<qw::Prompt> m_prompts;
    int m_answer = QMessageBox::Yes;
    // The frame is owned here so cleanup can destroy it before the main window and the database it
    // reads.
    std::unique_ptr<TfrKrv3ThemePlans> m_tree;
    // These are the plans the replaced editor received, in call order.
    QList<T3ThemePlan> m_opened;

    // The frame is created on first use, after init has connected the database. Stage and
    // metaprogram are set before Initialize.
    TfrKrv3ThemePlans* tree()
    {
        if (!m_tree) {
            m_tree = std::make_unique<TfrKrv3ThemePlans>();
            m_tree->SetEduStageID(1);
            m_tree->SetMetaprogramID(SchoolSystem);
            m_tree->Initialize();
        }
        return m_tree.get();
    }

    // Bands are root nodes, so a band is looked up with a null parent.
    qw::TreeNode* band(const QString& name) { return childNamed(tree()->vst, nullptr, name); }

private slots:
    void init()
    {
        // recordPrompts is given the address of m_answer, and deleteAsksAndShowsARefusal relies on
        // later assignments changing the answer to the next question.
        qw::test::recordPrompts(m_prompts, &m_answer);
        m_answer = QMessageBox::Yes;
        InstallKrv3Planning();
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
        m_opened.clear();
        // Opening a plan records it instead of showing the editor; tests that need the plan saved
        // install their own editor.
        TfrKrv3ThemePlans::SetPlanEditor([this](T3ThemePlan& p) { m_opened << p; });
    }

    void cleanup()
    {
        m_tree.reset();
        // The empty function clears the editor hook so the next test cannot call into this test's
        // captured object.
        TfrKrv3ThemePlans::SetPlanEditor({});
        delete frmKrv3Main;
        m_file.reset();
        Krv3Planning::Reset();
        qw::Messages::setPromptHandler({});
    }

    void mainWindowOpensTheTreeInAnEditor()
    {
        frmKrv3Main->SetMetaprogram(SchoolSystem);
        frmKrv3Main->ActionList1Update();
        QVERIFY(frmKrv3Main->actThemePlans->isEnabled());
        bool seen = false;
        // The callback runs when the editor container is shown modally. The closeOnExit guard
        // closes it when the callback returns, which lets trigger() below return.
        qw::test::whenModalShown<TfrmKrv3EditorContainer>(
            [&](TfrmKrv3EditorContainer* ed) {
                const auto guard = qw::test::closeOnExit(ed);
                QCOMPARE(ed->windowTitle(), QStringLiteral("Тематические планы"));
                auto* f = qobject_cast<TfrKrv3ThemePlans*>(ed->Frame);
                QVERIFY(f);
                QStringList codes;
                for (QAction* a : ed->tb->actions())
                    if (!a->isSeparator())
                        codes << QString::number(a->data().toInt());
                // Separators are skipped, and the remaining action codes are the DoEditAction
                // codes the tests below use: 19 new, 23 import, 24 export, 0 open, 1 delete.
                QCOMPARE(codes, (QStringList{"19", "23", "24", "0", "1"}));
                QStringList bands;
                for (int i = 0; i < f->vst->rootNodeCount(); ++i)
                    bands << rec(f->vst->rootNode(i)).Name;
                QCOMPARE(bands, (QStringList{"Русский язык", "Литературное чтение", "Математика", "Окружающий мир"}));
                // Stage 1: the columns I to IV only.
                for (int c = 1; c <= 11; ++c)
                    QCOMPARE(f->vst->isColumnVisible(c), c <= 4);
            },
            &seen);
        frmKrv3Main->actThemePlans->trigger();
        QVERIFY(seen);
    }

    void hoursText_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 34.0 << "34";
        // The decimal point is taken from the system locale, so the expected text matches on any
        // workstation language.
        const QString point = QLocale::system().decimalPoint();
        QTest::newRow("half") << 12.5 << QStringLiteral("12") + point + QStringLiteral("5");
        // Hours are rounded to one decimal, so 7.26 shows as 7.3; 0 gives empty text, as the plan
        // rows below expect for a parallel without hours.
        QTest::newRow("one decimal") << 7.26 << QStringLiteral("7") + point + QStringLiteral("3");
        QTest::newRow("none") << 0.0 << "";
    }

    void hoursText()
    {
        QFETCH(double, hours);
        QFETCH(QString, text);
        QCOMPARE(TfrKrv3ThemePlans::HoursText(hours), text);
    }

    // A plan with 34 hours in II and 12.5 in III, and a unit used in I and III only.
    void planHoursAndUnitMarksByParallel()
    {
        qw::TreeNode* math = band(QStringLiteral("Математика"));
        QVERIFY(math);
        T3ThemePlan plan;
        plan.Name = QStringLiteral("Проверочный план");
        plan.PlanBandID = rec(math).ID;
        QString err;
        QVERIFY2(dmKrv3->IUThemePlans(plan, err), qPrintable(err));
        // The smallest unit id in the subject's educational tree is chosen.
        const int unit = scalar(QStringLiteral("select min(d.ID) from KRV3_DE d join KRV3_EDUTREE t on t.ID = d.TREEID "
                                               "where t.ROOTID = %1").arg(rec(math).SubjectID));
        // One theme is created for each of parallels 2, 3 and 1, holding 34, 12.5 and 0 hours.
        // Only parallels 1 and 3 get a kind-3 item that points at the unit.
        for (const auto& [parallel, hours] : {std::pair{2, 34.0}, std::pair{3, 12.5}, std::pair{1, 0.0}}) {
            TThemePlanItem theme;
            theme.ID = dmKrv3->GenThemesID();
            theme.Name = QStringLiteral("Тема %1").arg(parallel);
            theme.Num = 1;
            theme.Hours = hours;
            theme.ParallelNum = parallel;
            theme.OwnerID = plan.ID;
            QVERIFY2(dmKrv3->ThemesIU(theme, err), qPrintable(err));
            if (parallel != 2) {
                TThemePlanItem item;
                item.Kind = 3;
                item.ID = unit;
                item.OwnerID = theme.ID;
                item.Num = 1;
                QVERIFY2(dmKrv3->IUThemeItems(item, err), qPrintable(err));
            }
        }
        // LoadFirstLevel rereads the tree so the inserted plan appears, and the band is looked up
        // again afterwards.
        tree()->LoadFirstLevel();
        qw::TreeNode* node = childNamed(tree()->vst, band(QStringLiteral("Математика")), plan.Name);
        QVERIFY(node);
        // Column c is parallel c. Parallel 1 has 0 hours and parallel 4 has no theme, so both
        // cells are empty.
        QCOMPARE(tree()->vstGetText(node, 1), QString());
        QCOMPARE(tree()->vstGetText(node, 2), QStringLiteral("34"));
        QCOMPARE(tree()->vstGetText(node, 3), QStringLiteral("12") + QLocale::system().decimalPoint() + QStringLiteral("5"));
        QCOMPARE(tree()->vstGetText(node, 4), QString());
        QCOMPARE(tree()->vstGetImageIndex(node, 0), 24);

        // Down the subject to the unit.
        qw::TreeNode* n = childNamed(tree()->vst, node, QStringLiteral("Математика"));
        QVERIFY(n);
        qw::TreeNode* found = nullptr;
        // The loop descends level by level through the first child that is not the unit, so it
        // finds the unit only if it lies on that path.
        while (n && !found) {
            tree()->vst->loadChildren(n);
            qw::TreeNode* next = nullptr;
            for (int i = 0; i < n->childCount(); ++i) {
                if (rec(n->child(i)).Kind == TfrKrv3ThemePlans::kUnit && rec(n->child(i)).ID == unit)
                    found = n->child(i);
                else if (!next)
                    next = n->child(i);
            }
            n = next;
        }
        QVERIFY(found);
        QString marks;
        for (int c = 1; c <= 4; ++c) {
            // Parallels 1 and 3 got the unit and show x. Parallel 2 (a theme without it) and
            // parallel 4 (no theme) show a dot, and no column draws an image on the unit row.
            marks += tree()->HasUnitMark(found, c) ? QLatin1Char('x') : QLatin1Char('.');
            QCOMPARE(tree()->vstGetImageIndex(found, c), -1);
        }
        QCOMPARE(marks, QStringLiteral("x.x."));
    }

    void openHandsTheReadPlanToTheEditor()
    {
        qw::TreeNode* russian = band(QStringLiteral("Русский язык"));
        qw::TreeNode* node = childNamed(tree()->vst, russian, QStringLiteral("Русский язык: тематическое планирование, 1-4 классы"));
        QVERIFY(node);
        tree()->vst->setFocusedNode(node);
        // Code 0 opens the focused plan. The editor receives a plan read from the database, with
        // band and subject taken from the parent band, stage and metaprogram from the tree, and
        // IsNew 0.
        tree()->DoEditAction(0);
        QCOMPARE(m_opened.size(), 1);
        const T3ThemePlan& p = m_opened[0];
        QCOMPARE(p.ID, rec(node).ID);
        QCOMPARE(p.PlanBandID, rec(russian).ID);
        QCOMPARE(p.SubjectID, rec(russian).SubjectID);
        QCOMPARE(p.SubjectName, QStringLiteral("Русский язык"));
        QCOMPARE(p.MetaprogramID, SchoolSystem);
        QCOMPARE(p.EduStageID, 1);
        QCOMPARE(p.IsNew, 0);
        QCOMPARE(p.TeacherName, QStringLiteral("Соколова Ирина Владимировна"));
        QVERIFY(m_prompts.isEmpty());

        // A plan deleted behind the tree's back cannot be opened.
        krv3test::exec(QStringLiteral("delete from KRV_THEMEPLANS where ID = %1").arg(rec(node).ID));
        tree()->DoEditAction(0);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Ошибка"));
        QVERIFY2(m_prompts[0].text.startsWith(QStringLiteral("Не могу открыть тематический план \r\"Русский язык: "
                                                             "тематическое планирование, 1-4 классы\"\r")),
                 qPrintable(m_prompts[0].text));
    }

    void newPlanRereadsTheBand()
    {
        qw::TreeNode* world = band(QStringLiteral("Окружающий мир"));
        const int bandId = rec(world).ID;
        const int before = planCount(bandId);
        tree()->vst->setFocusedNode(world);
        // This editor saves the plan it receives, so the database count rises by one and the tree
        // must show the plan under the band.
        TfrKrv3ThemePlans::SetPlanEditor([this](T3ThemePlan& p) {
            m_opened << p;
            QString err;
            QVERIFY2(dmKrv3->IUThemePlans(p, err), qPrintable(err));
        });
        // Code 19 creates a plan on the focused band. The editor gets IsNew 1, ID -1 and a name
        // built from the subject name.
        tree()->DoEditAction(19);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened[0].Name, QStringLiteral("Тематический план по предмету Окружающий мир"));
        QCOMPARE(m_opened[0].IsNew, 1);
        QCOMPARE(m_opened[0].ID, -1);
        QCOMPARE(planCount(bandId), before + 1);
        QVERIFY(childNamed(tree()->vst, world, QStringLiteral("Тематический план по предмету Окружающий мир")));
    }

    // A collapsed band without plans gets an expand button; the new plan shows under it
    // only when the editor saved it.
    void newPlanOnABandWithoutPlans_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved in the editor") << true;
        QTest::newRow("closed without saving") << false;
    }

    void newPlanOnABandWithoutPlans()
    {
        QFETCH(bool, saved);
        const int bandId = rec(band(QStringLiteral("Окружающий мир"))).ID;
        // All of the band's plans are removed and the first level is reloaded, so the band starts
        // with no children.
        krv3test::exec(QStringLiteral("delete from KRV_THEMEPLANS where PLANBANDID = %1").arg(bandId));
        tree()->LoadFirstLevel();
        qw::TreeNode* world = band(QStringLiteral("Окружающий мир"));
        QVERIFY(!world->hasChildren());
        tree()->vst->setFocusedNode(world);
        // saved is captured by value; only when it is true does the editor write the plan.
        TfrKrv3ThemePlans::SetPlanEditor([saved](T3ThemePlan& p) {
            QString err;
            if (saved)
                QVERIFY2(dmKrv3->IUThemePlans(p, err), qPrintable(err));
        });
        tree()->DoEditAction(19);
        QVERIFY(world->hasChildren());
        QVERIFY(!tree()->vst->isNodeExpanded(world));
        // Children are loaded explicitly because the band stays collapsed after the new-plan
        // action.
        tree()->vst->loadChildren(world);
        QCOMPARE(world->childCount(), saved ? 1 : 0);
        if (saved)
            QCOMPARE(rec(world->child(0)).Name, QStringLiteral("Тематический план по предмету Окружающий мир"));
    }

    void deleteAsksAndShowsARefusal()
    {
        qw::TreeNode* math = band(QStringLiteral("Математика"));
        const int bandId = rec(math).ID;
        qw::TreeNode* node = childNamed(tree()->vst, math, QStringLiteral("Математика, 1-2 классы"));
        QVERIFY(node);
        tree()->vst->setFocusedNode(node);
        // With the answer No, code 1 asks once with the plan name and deletes nothing, so the tree
        // and the database still agree.
        m_answer = QMessageBox::No;
        tree()->DoEditAction(1);
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Запрос"));
        QCOMPARE(m_prompts[0].text,
                 QStringLiteral("Вы действительно хотите удалить тематический план \r\"Математика, 1-2 классы\"?"));
        const int before = planCount(bandId);
        QCOMPARE(math->childCount(), before);

        // The exception and the before-delete trigger make every delete from KRV_THEMEPLANS fail
        // with this message.
        krv3test::exec(QStringLiteral("create exception T_KEEP 'План нельзя удалить'"));
        krv3test::exec(QStringLiteral("create trigger T_KEEP_PLANS for KRV_THEMEPLANS before delete as begin "
                                      "exception T_KEEP; end"));
        m_answer = QMessageBox::Yes;
        m_prompts.clear();
        tree()->DoEditAction(1);
        QCOMPARE(planCount(bandId), before);
        QCOMPARE(math->childCount(), before);
        // takeFirst removes the question, so verifyOneError sees only the error carrying the
        // trigger's message.
        QCOMPARE(m_prompts.takeFirst().caption, QStringLiteral("Запрос"));
        qw::test::verifyOneError(m_prompts, QStringLiteral("План нельзя удалить"));

        // With the trigger dropped the delete succeeds. The database count and the tree both drop
        // by one, and the question is the only prompt.
        krv3test::exec(QStringLiteral("drop trigger T_KEEP_PLANS"));
        m_prompts.clear();
        tree()->DoEditAction(1);
        QCOMPARE(planCount(bandId), before - 1);
        QCOMPARE(math->childCount(), before - 1);
        QCOMPARE(m_prompts.size(), 1);
    }

    void exportedBandImportsIntoItselfAgain()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plans.krv3"));
        // ChooseFile is replaced to return a path in the temporary directory, so no file dialog
        // opens.
        dmXML->ChooseFile = [path](bool) { return path; };
        qw::TreeNode* lit = band(QStringLiteral("Литературное чтение"));
        const int bandId = rec(lit).ID;
        const int before = planCount(bandId);
        tree()->vst->setFocusedNode(lit);
        tree()->DoEditAction(24);
        QVERIFY(QFile::exists(path));
        // Export on a unit-less node does nothing.
        qw::TreeNode* plan = childNamed(tree()->vst, lit, QStringLiteral("Литературное чтение, 1-4 классы"));
        QVERIFY(plan);
        qw::TreeNode* subject = childNamed(tree()->vst, plan, QStringLiteral("Литературное чтение"));
        QVERIFY(subject);
        // The file is removed first, so its absence afterwards shows the second export wrote
        // nothing.
        QFile::remove(path);
        tree()->vst->setFocusedNode(subject);
        tree()->DoEditAction(24);
        QVERIFY(!QFile::exists(path));

        tree()->vst->setFocusedNode(lit);
        // The band is exported again so the file exists for the import below.
        tree()->DoEditAction(24);
        bool shown = false;
        // The callback checks every root row of the import dialog and accepts it.
        qw::test::whenModalShown<TfrmKrv3ImportThemePlans>(
            [](TfrmKrv3ImportThemePlans* d) {
                for (int i = 0; i < d->vstTPItems->rootNodeCount(); ++i)
                    d->vstTPItems->setCheckState(d->vstTPItems->rootNode(i), Qt::Checked);
                d->accept();
            },
            &shown);
        // The plan node is focused rather than the band, yet the import lands in the same band:
        // its count doubles, and the band is left expanded.
        tree()->vst->setFocusedNode(plan);
        tree()->DoEditAction(23);
        QVERIFY(shown);
        QCOMPARE(planCount(bandId), 2 * before);
        QVERIFY(tree()->vst->isNodeExpanded(lit));
        QCOMPARE(lit->childCount(), 2 * before);
    }
};

// QTEST_MAIN supplies main() for this test class; init and cleanup run around each test slot.
QTEST_MAIN(TestThemePlans)
#include "tst_themeplans.moc"
