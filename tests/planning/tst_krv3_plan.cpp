#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3PlanReads.h"
#include "planning/TfrKrv3EduSubjectList.h"
#include "planning/TfrKrv3Plans.h"
#include "planning/TfrmKrv3Plan.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualTree.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/RecordPrompts.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using qw::TreeNode;

namespace {

constexpr int kMathItem = 10204;   // Математика in the approved demo curriculum (plan 1)

TPlanSubjectItem& rec(TreeNode* n)
{
    return n->record<TPlanSubjectItem>();
}

} // namespace

// The curriculum editor on a fresh copy of the demo model: the approved stage-1 plan of the
// school's system, opened the way the plans tree opens it.
class TestKrv3Plan : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    QList<qw::Prompt> m_prompts;
    int m_answer = QMessageBox::Yes;
    TfrmKrv3Plan* form() { return frmKrv3Plan; }
    QImage viewImage() { return form()->btnSubjectView->icon().pixmap(QSize(24, 24)).toImage(); }

    TPlanItemRecType demoPlan(int id = 1)
    {
        for (const TPlanItemRecType& p : Krv3PlanReads::Plans(1, 2))
            if (p.ID == id)
                return p;
        return {};
    }

    void open(int id = 1)
    {
        form()->LoadStatuses();
        form()->OpenPlan(demoPlan(id));
    }

    TreeNode* row(std::uint8_t kind, int id) const
    {
        for (TreeNode* n : frmKrv3Plan->vstSubjects->nodes())
            if (rec(n).Kind == kind && rec(n).ID == id)
                return n;
        return nullptr;
    }

    TreeNode* band(int calcType) const
    {
        for (int i = 0; i < frmKrv3Plan->vstSubjects->rootNodeCount(); ++i) {
            TreeNode* n = frmKrv3Plan->vstSubjects->rootNode(i);
            if (rec(n).Kind == pkBand && rec(n).CalcType == calcType && rec(n).BandType != 1)
                return n;
        }
        return nullptr;
    }

    // Opens the cell editor on the row's parallel, types into "Ф = " and "Ш = " and presses key.
    void editCell(TreeNode* n, int parallel, const QString& f, const QString& s, Qt::Key key = Qt::Key_Return)
    {
        qw::VirtualTree* vst = form()->vstSubjects;
        QVERIFY(vst->editNode(n, form()->ColumnOfParallel(parallel)));
        auto* editF = vst->viewport()->findChild<QLineEdit*>(QStringLiteral("EditF"));
        auto* editS = vst->viewport()->findChild<QLineEdit*>(QStringLiteral("EditS"));
        QVERIFY(editF && editS);
        editF->clear();
        editS->clear();
        QTest::keyClicks(editF, f);
        QTest::keyClicks(editS, s);
        QTest::keyClick(editS, key);
        QTRY_VERIFY(!vst->viewport()->findChild<QLineEdit*>(QStringLiteral("EditF")));
    }

    double stored(const QString& sql) { return krv3test::scalar(sql); }

private slots:
    void init()
    {
        m_answer = QMessageBox::Yes;
        qw::test::recordPrompts(m_prompts, &m_answer);
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
        CreateKrv3PlanForm();
        form()->resize(1300, 700);
        form()->show();
        QVERIFY(QTest::qWaitForWindowExposed(form()));
    }

    void cleanup()
    {
        delete frmKrv3Plan;
        delete frmKrv3Main;
        m_file.reset();
        qw::Messages::setPromptHandler({});
    }

    void stageColumns_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QList<int>>("parallels");
        QTest::newRow("stage 1") << 1 << QList<int>{1, 2, 3, 4};
        QTest::newRow("stage 2") << 2 << QList<int>{5, 6, 7, 8, 9};
        QTest::newRow("stage 3") << 3 << QList<int>{10, 11};
        QTest::newRow("no stage") << 0 << QList<int>{};
    }

    void stageColumns()
    {
        QFETCH(int, stage);
        QFETCH(QList<int>, parallels);
        form()->Plan.EduStageID = stage;
        form()->ShowGridStageColumns();
        form()->ShowWeekStageColumns(form()->vstWeekCount);
        form()->ShowWeekStageColumns(form()->vstWeeksInYear);
        for (int p = 1; p <= 11; ++p) {
            QCOMPARE(form()->vstSubjects->isColumnVisible(p), parallels.contains(p));
            QCOMPARE(form()->vstWeekCount->isColumnVisible(p - 1), parallels.contains(p));
            QCOMPARE(form()->vstWeeksInYear->isColumnVisible(p - 1), parallels.contains(p));
        }
        QVERIFY(form()->vstSubjects->isColumnVisible(0));
        QVERIFY(form()->vstSubjects->isColumnVisible(12));
        QVERIFY(!form()->vstWeekCount->isColumnVisible(11));
    }

    // The demo plan: root rows, hours, weeks, sums, and nothing to save.
    void opensExistingPlan()
    {
        open();
        qw::VirtualTree* vst = form()->vstSubjects;
        QCOMPARE(rec(vst->rootNode(0)).Kind, std::uint8_t(pkMandatoryPart));
        QCOMPARE(vst->text(vst->rootNode(0), 0), QStringLiteral("Обязательная часть"));
        QCOMPARE(vst->rootNode(0)->childCount(), 0);
        TreeNode* math = row(pkPlanSubject, kMathItem);
        QVERIFY(math);
        QVERIFY(vst->isNodeExpanded(math->parent()));
        const double hours = stored(QStringLiteral("select hf + hr + hs from KRV3_PLANHOURS where planitemid = %1 "
                                                   "and parallelnum = 2").arg(kMathItem));
        QCOMPARE(vst->text(math, form()->ColumnOfParallel(2)), QString::number(hours));
        QVERIFY(!vst->text(math, 12).isEmpty());
        QCOMPARE(form()->WeekTexts(form()->vstWeeksInYear)[0], QStringLiteral("33"));
        QCOMPARE(form()->WeekTexts(form()->vstWeeksInYear)[1], QStringLiteral("34"));
        QCOMPARE(form()->leName->text(), demoPlan().Name);
        QCOMPARE(form()->gbPlanName->title(), demoPlan().Name);
        // Filling the name into the empty form counts as a change.
        QVERIFY(form()->Plan.Modified);
        QVERIFY(form()->actSavePlan->isEnabled());
        // The band of all plan subjects sums at least the subject's hours.
        TreeNode* all = band(1);
        QVERIFY(all);
        QVERIFY(rec(all).HF[1] >= rec(math).HF[1]);
        // Week view: yearly hours over study weeks.
        form()->actPlanYearView->trigger();
        QCOMPARE(viewImage(), TfrmKrv3Plan::ViewImage(6).toImage());
        form()->actPlanWeekView->trigger();
        QVERIFY(form()->WeekView());
        QCOMPARE(viewImage(), TfrmKrv3Plan::ViewImage(7).toImage());
        QCOMPARE(vst->text(math, form()->ColumnOfParallel(2)), QString::number(hours / 34).replace('.', ','));
    }

    void editingRules_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("plan subject") << "subject" << 2 << true;
        QTest::newRow("subject's name") << "subject" << 0 << false;
        QTest::newRow("subject's total") << "subject" << 12 << false;
        QTest::newRow("region") << "region" << 2 << false;
        QTest::newRow("entered band") << "band0" << 2 << true;
        QTest::newRow("computed band") << "band3" << 2 << false;
        QTest::newRow("mandatory part") << "mandatory" << 2 << false;
    }

    void editingRules()
    {
        QFETCH(QString, what);
        QFETCH(int, column);
        QFETCH(bool, allowed);
        open();
        TreeNode* math = row(pkPlanSubject, kMathItem);
        TreeNode* n = what == QLatin1String("subject")  ? math
                      : what == QLatin1String("region") ? math->parent()
                      : what == QLatin1String("band0")  ? band(0)
                      : what == QLatin1String("band3")  ? band(3)
                                                        : form()->vstSubjects->rootNode(0);
        QVERIFY(n);
        QCOMPARE(form()->vstSubjectsEditing(n, column), allowed);
    }

    // An edited cell: the row's hours, totals, the bands above it, and the save button.
    void editSaveReopen()
    {
        open();
        TreeNode* math = row(pkPlanSubject, kMathItem);
        const double before = rec(math).SumHF + std::max(0.0, rec(math).SumHS);
        const double bandBefore = rec(band(1)).HF[1];
        const double oldF = rec(math).HF[1];
        const double oldS = std::max(0.0, rec(math).HS[1]);
        editCell(math, 2, QStringLiteral("100"), QStringLiteral("2,5"));
        QCOMPARE(rec(math).HF[1], 100.0);
        QCOMPARE(rec(math).HS[1], 2.5);
        QVERIFY(form()->Plan.Modified);
        QVERIFY(form()->actSavePlan->isEnabled());
        QCOMPARE(rec(math).SumHF + rec(math).SumHS, before - oldF - oldS + 102.5);
        QCOMPARE(rec(band(1)).HF[1], bandBefore - oldF + 100);
        form()->leName->setText(QStringLiteral("Учебный план, изменённый"));
        TPlanWeekTexts& weeks = form()->vstWeeksInYear->rootNode(0)->record<TPlanWeekTexts>();
        QVERIFY(form()->vstWeekCountNewText(form()->vstWeeksInYear, form()->vstWeeksInYear->rootNode(0), 3,
                                            QStringLiteral("33")));
        QCOMPARE(weeks[3], QStringLiteral("33"));
        form()->actSavePlan->trigger();
        QCOMPARE(m_prompts.size(), 0);
        QVERIFY(!form()->Plan.Modified);

        open();
        math = row(pkPlanSubject, kMathItem);
        QCOMPARE(rec(math).HF[1], 100.0);
        QCOMPARE(rec(math).HS[1], 2.5);
        QCOMPARE(form()->leName->text(), QStringLiteral("Учебный план, изменённый"));
        QCOMPARE(form()->WeekTexts(form()->vstWeeksInYear)[3], QStringLiteral("33"));
    }

    // Cleared in the editor: an empty cell, stored as federal and school 0 with the regional kept.
    void clearedCellStaysCleared()
    {
        krv3test::exec(QStringLiteral("update KRV3_PLANHOURS set hr = 7 where planitemid = %1 and parallelnum = 3")
                           .arg(kMathItem));
        open();
        TreeNode* math = row(pkPlanSubject, kMathItem);
        editCell(math, 3, QString(), QString());
        QCOMPARE(rec(math).HF[2], -1.0);
        QCOMPARE(rec(math).HS[2], -1.0);
        form()->actSavePlan->trigger();
        QCOMPARE(m_prompts.size(), 0);
        QCOMPARE(stored(QStringLiteral("select hf * 100 + hs from KRV3_PLANHOURS where planitemid = %1 and "
                                       "parallelnum = 3").arg(kMathItem)),
                 0.0);
        QCOMPARE(stored(QStringLiteral("select hr from KRV3_PLANHOURS where planitemid = %1 and parallelnum = 3")
                            .arg(kMathItem)),
                 7.0);
        open();
        QCOMPARE(form()->vstSubjects->text(row(pkPlanSubject, kMathItem), form()->ColumnOfParallel(3)),
                 QStringLiteral("7"));
    }

    void editorKeys()
    {
        open();
        TreeNode* math = row(pkPlanSubject, kMathItem);
        const double old = rec(math).HF[0];
        qw::VirtualTree* vst = form()->vstSubjects;
        QVERIFY(vst->editNode(math, form()->ColumnOfParallel(1)));
        auto* editF = vst->viewport()->findChild<QLineEdit*>(QStringLiteral("EditF"));
        QVERIFY(editF);
        const QString text = editF->text();
        QTest::keyClicks(editF, QStringLiteral("a"));
        QCOMPARE(editF->text(), text);
        QTest::keyClick(editF, Qt::Key_Escape);
        QTRY_VERIFY(!vst->viewport()->findChild<QLineEdit*>(QStringLiteral("EditF")));
        QCOMPARE(rec(math).HF[0], old);
    }

    // A save that fails half-way leaves the database as it was, shows the database's text
    // and keeps the changes to be saved.
    void failedSaveRollsBack()
    {
        krv3test::exec(QStringLiteral("create exception T_REFUSED 'часы третьего класса не принимаются'"));
        krv3test::exec(QStringLiteral(
            "create trigger T_PLANHOURS_REFUSE for KRV3_PLANHOURS before insert or update as begin "
            "if (new.parallelnum = 3 and new.hf = 99) then exception T_REFUSED; end"));
        open();
        const QString name = form()->leName->text();
        form()->leName->setText(QStringLiteral("Не сохранится"));
        TreeNode* math = row(pkPlanSubject, kMathItem);
        editCell(math, 2, QStringLiteral("50"), QStringLiteral("0"));
        editCell(math, 3, QStringLiteral("99"), QStringLiteral("0"));
        form()->actSavePlan->trigger();
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Ошибка"));
        QVERIFY2(m_prompts[0].text.contains(QStringLiteral("часы третьего класса не принимаются")),
                 qPrintable(m_prompts[0].text));
        QVERIFY(form()->Plan.Modified);
        QVERIFY(form()->actSavePlan->isEnabled());
        QCOMPARE(stored(QStringLiteral("select count(*) from KRV3_PLANS where id = 1 and name = 'Не сохранится'")), 0.0);
        QCOMPARE(stored(QStringLiteral("select count(*) from KRV3_PLANHOURS where planitemid = %1 and hf = 50")
                            .arg(kMathItem)),
                 0.0);
        Q_UNUSED(name);
    }

    void newPlan()
    {
        TPlanItemRecType plan;
        plan.IsNew = true;
        plan.EduStageID = 2;
        plan.MetaprogramID = 2;
        form()->LoadStatuses();
        form()->OpenPlan(plan);
        QCOMPARE(m_prompts.size(), 0);
        const int id = form()->Plan.ID;
        QCOMPARE(stored(QStringLiteral("select count(*) from KRV3_PLANS where id = %1 and name = 'Новый учебный план'")
                            .arg(id)),
                 1.0);
        QCOMPARE(stored(QStringLiteral("select wcount from KRV3_PLANWEEKCOUNT where planid = %1 and parallelnum = 1")
                            .arg(id)),
                 5.0);
        QCOMPARE(stored(QStringLiteral("select count(*) from KRV3_PLANWEEKCOUNT where planid = %1 and wcount = 6 and "
                                       "parallelnum between 5 and 9").arg(id)),
                 5.0);
        QCOMPARE(stored(QStringLiteral("select count(*) from KRV3_PLANWEEKSINYEAR where planid = %1 and wcount = 35")
                            .arg(id)),
                 5.0);
        QVERIFY(stored(QStringLiteral("select count(*) from KRV3_PLANBANDS where planid = %1").arg(id)) > 0);
        QVERIFY(form()->vstSubjects->rootNodeCount() > 1);
    }

    // A new plan the database refuses: the error is shown and no default table is made.
    void newPlanRefused()
    {
        TPlanItemRecType plan;
        plan.IsNew = true;
        plan.EduStageID = 1;
        plan.MetaprogramID = 999999;   // no such system
        form()->LoadStatuses();
        form()->OpenPlan(plan);
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Ошибка"));
        const int id = form()->Plan.ID;
        QCOMPARE(stored(QStringLiteral("select count(*) from KRV3_PLANS where id = %1").arg(id)), 0.0);
        QCOMPARE(stored(QStringLiteral("select count(*) from KRV3_PLANBANDS where planid = %1").arg(id)), 0.0);
    }

    void weekViewNeedsWeeks()
    {
        open();
        form()->vstWeeksInYear->rootNode(0)->record<TPlanWeekTexts>()[1].clear();
        form()->actPlanWeekView->trigger();
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].text, QStringLiteral("Не задано количество неделей в году"));
        QVERIFY(form()->actPlanYearView->isChecked());
        QVERIFY(!form()->WeekView());
    }

    void weekTextMustBeInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("integer") << "30" << true;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("decimal") << "3,5" << false;
        QTest::newRow("zero weeks") << "0" << false;
    }

    void weekTextMustBeInteger()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        open();
        TreeNode* n = form()->vstWeeksInYear->rootNode(0);
        const QString before = n->record<TPlanWeekTexts>()[0];
        form()->Plan.Modified = false;
        QCOMPARE(form()->vstWeeksInYear->treeModel()->setData(form()->vstWeeksInYear->treeModel()->indexOf(n, 0), text),
                 accepted);
        QCOMPARE(n->record<TPlanWeekTexts>()[0], accepted ? text : before);
        QCOMPARE(form()->Plan.Modified, accepted);
        QCOMPARE(m_prompts.size(), accepted ? 0 : 1);
        if (!accepted)
            QCOMPARE(m_prompts[0].text, QStringLiteral("Ошибка ввода данных, ожидается целое число"));
    }

    // Deleting a region: the subjects whose deletion failed stay with their region.
    void deleteRegionWithFailingSubject()
    {
        open();
        TreeNode* math = row(pkPlanSubject, kMathItem);
        TreeNode* region = math->parent();
        const int count = region->childCount();
        krv3test::exec(QStringLiteral("create exception T_KEEP 'предмет удалить нельзя'"));
        krv3test::exec(QStringLiteral("create trigger T_PLANITEMS_KEEP for KRV3_PLANITEMS before delete as begin "
                                      "if (old.id = %1) then exception T_KEEP; end").arg(kMathItem));
        form()->vstSubjects->setFocusedNode(region);
        form()->actDeletePlanItem->trigger();
        QCOMPARE(m_prompts.size(), 2);   // the question, then the refusal
        QVERIFY(m_prompts[1].text.contains(QStringLiteral("предмет удалить нельзя")));
        QCOMPARE(region->childCount(), 1);
        QCOMPARE(rec(region->child(0)).ID, kMathItem);
        QCOMPARE(stored(QStringLiteral("select count(*) from KRV3_PLANITEMS where planid = 1 and id = %1").arg(kMathItem)),
                 1.0);
        Q_UNUSED(count);
    }

    void plansTree();
    void subjectPicker();

    void deleteLastSubjectRemovesRegion()
    {
        open();
        TreeNode* math = row(pkPlanSubject, kMathItem);
        TreeNode* region = math->parent();
        const int regionId = rec(region).ID;
        while (region->childCount() > 1) {
            form()->vstSubjects->setFocusedNode(region->child(1));
            form()->actDeletePlanItem->trigger();
        }
        form()->vstSubjects->setFocusedNode(region->child(0));
        form()->actDeletePlanItem->trigger();
        QVERIFY(!row(pkRegion, regionId));
        QCOMPARE(stored(QStringLiteral("select count(*) from KRV3_PLANITEMS where id = %1").arg(kMathItem)), 0.0);
    }

    // Didactic units under the thematic plans: hidden until a filter shows them.
    void unitFilters()
    {
        open();
        qw::VirtualTree* vst = form()->vstSubjects;
        TreeNode* math = row(pkPlanSubject, kMathItem);
        vst->expandNode(math);
        QVERIFY(math->childCount() > 0);
        // Open everything below the thematic plans.
        for (bool more = true; more;) {
            more = false;
            for (TreeNode* n : vst->nodes())
                if (n->childrenPending()) {
                    vst->loadChildren(n);
                    more = true;
                }
        }
        QList<TreeNode*> units;
        for (TreeNode* n : vst->nodes())
            if (rec(n).Kind == pkDidacticUnit)
                units << n;
        if (units.isEmpty())
            QSKIP("the demo thematic plans hold no didactic units");
        for (TreeNode* n : units)
            QVERIFY(!vst->isNodeVisible(n));
        form()->btnDEInTPFilter->click();
        for (TreeNode* n : units)
            QCOMPARE(vst->isNodeVisible(n), rec(n).InPlan);
        form()->btnDENotInTPFilter->click();
        for (TreeNode* n : units)
            QVERIFY(vst->isNodeVisible(n));
    }
};

void TestKrv3Plan::plansTree()
{
    TfrKrv3Plans frame;
    frame.SetEduStageID(1);
    frame.SetMetaprogramID(2);
    frame.Initialize();
    qw::VirtualTree* vst = frame.vst;
    QCOMPARE(vst->rootNodeCount(), 3);
    QStringList names;
    for (int i = 0; i < vst->rootNodeCount(); ++i)
        names << vst->text(vst->rootNode(i), 0);
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(names, sorted);
    // Delete without a focused node does nothing; with one, the plan and its node go.
    frame.DoEditAction(1);
    QCOMPARE(m_prompts.size(), 0);
    const int id = vst->rootNode(0)->record<TPlanItemRecType>().ID;
    vst->setFocusedNode(vst->rootNode(0));
    frame.DoEditAction(1);
    QCOMPARE(m_prompts.size(), 1);
    QVERIFY(m_prompts[0].text.startsWith(QStringLiteral("Вы действительно хотите удалить учебный план \r\"")));
    QCOMPARE(vst->rootNodeCount(), 2);
    QCOMPARE(stored(QStringLiteral("select count(*) from KRV3_PLANS where id = %1").arg(id)), 0.0);
}

// The picker: regions open, without check boxes; subjects already in the plan without one.
void TestKrv3Plan::subjectPicker()
{
    TfrKrv3EduSubjectList frame;
    frame.SetCheckMode(true);
    const int mathSubject = int(stored(QStringLiteral("select subjectid from KRV3_PLANITEMS where id = %1").arg(kMathItem)));
    frame.AddLinkedID(mathSubject);
    frame.Initialize();
    frame.SetMetaprogramID(2);
    qw::VirtualTree* vst = frame.vst;
    QVERIFY(vst->rootNodeCount() > 0);
    bool sawMath = false;
    int checkable = 0;
    for (int i = 0; i < vst->rootNodeCount(); ++i) {
        TreeNode* region = vst->rootNode(i);
        QCOMPARE(region->checkType(), qw::CheckType::None);
        QVERIFY(!region->hasChildren() || vst->isNodeExpanded(region));
        for (int j = 0; j < region->childCount(); ++j) {
            TreeNode* s = region->child(j);
            const bool isMath = s->record<T3SubjectItem>().ID == mathSubject;
            sawMath = sawMath || isMath;
            QCOMPARE(s->checkType(), isMath ? qw::CheckType::None : qw::CheckType::CheckBox);
            checkable += isMath ? 0 : 1;
        }
    }
    QVERIFY(sawMath);
    QVERIFY(checkable > 0);
}

QTEST_MAIN(TestKrv3Plan)
#include "tst_krv3_plan.moc"
