#include "model/Krv3Planning.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TdmKrv3Reports.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "model/TfrmKrv3EditorContainer.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3PlanReads.h"
#include "planning/Krv3PlanningInstall.h"
#include "planning/PlanCalc.h"
#include "planning/TfrKrv3EduSubjectList.h"
#include "planning/TfrKrv3Plans.h"
#include "planning/TfrmKrv3Plan.h"
#include "planning/TfrmPlanInfo.h"
#include "platform/report/ReportExporter.h"
#include "platform/richtext/RichEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualTree.h"
#include "tests/model/Krv3ReportPages.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/DbSnapshot.h"
#include "tests/planning/PlanDeletedWhileOpen.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/OutsideProgram.h"
#include "tests/support/RecordPrompts.h"

#include <QAction>
#include <QComboBox>
#include <QSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cmath>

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

    // A plan the form creates when it opens: of the stage and system given.
    void openNew(int stage, int system)
    {
        TPlanItemRecType plan;
        plan.IsNew = true;
        plan.EduStageID = stage;
        plan.MetaprogramID = system;
        form()->LoadStatuses();
        form()->OpenPlan(plan);
    }

    // The grid's rows of a kind (as far as they are loaded), and the first of them.
    QList<TreeNode*> rowsOfKind(std::uint8_t kind) const
    {
        QList<TreeNode*> rows;
        for (TreeNode* n : frmKrv3Plan->vstSubjects->nodes())
            if (rec(n).Kind == kind)
                rows << n;
        return rows;
    }
    TreeNode* firstOfKind(std::uint8_t kind) const { return rowsOfKind(kind).value(0); }

    double stored(const QString& sql) { return krv3test::scalar(sql); }

    // The plan's activities of a direction, as the database holds them.
    int storedActivities(int directionId)
    {
        return int(stored(QStringLiteral("select count(*) from KRV3_PLANEXTRASTUDY p join KRV3_EXTRASTUDY e "
                                         "on e.id = p.extrastudyid where p.planid = 1 and "
                                         "e.extrastudytype = %1").arg(directionId)));
    }

    // The database refuses what the trigger catches with the exception's text.
    void refuseWith(const char* exception, const QString& text, const QString& trigger)
    {
        krv3test::exec(QStringLiteral("create exception %1 '%2'").arg(QLatin1String(exception), text));
        krv3test::exec(trigger);
    }

    // The database refuses 99 federal hours in the third grade, with its own text.
    void refuseHours99InGrade3()
    {
        refuseWith("T_REFUSED", QStringLiteral("часы третьего класса не принимаются"),
                   QStringLiteral("create trigger T_PLANHOURS_REFUSE for KRV3_PLANHOURS before insert or update as "
                                  "begin if (new.parallelnum = 3 and new.hf = 99) then exception T_REFUSED; end"));
    }

    // Loads every row below the thematic plans and the extracurricular directions.
    void loadAll()
    {
        for (bool more = true; more;) {
            more = false;
            for (TreeNode* n : form()->vstSubjects->nodes())
                if (n->childrenPending()) {
                    form()->vstSubjects->loadChildren(n);
                    more = true;
                }
        }
    }

    // "Внеурочная деятельность" confirmed without picking anything.
    void confirmExtraStudy()
    {
        bool shown = false;
        qw::test::whenModalShown<TfrmKrv3EditorContainer>([](TfrmKrv3EditorContainer* d) { d->accept(); }, &shown);
        form()->actExtraStudy->trigger();
        QVERIFY(shown);
    }

    void confirmAddSubject()
    {
        bool shown = false;
        qw::test::whenModalShown<TfrmKrv3BrowseContainer>([](TfrmKrv3BrowseContainer* d) { d->accept(); }, &shown);
        form()->actAddEduSubject->trigger();
        QVERIFY(shown);
    }

    // The plan's activities as the grid holds them (all loaded) and as the database does.
    QList<int> gridActivities()
    {
        loadAll();
        QList<int> ids;
        for (TreeNode* n : rowsOfKind(pkExtraActivity))
            ids << rec(n).ID;
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Every activity of the grid is the plan's in the database, and the plan has no other.
    void verifyGridAgreesWithDatabase()
    {
        const QList<int> shown = gridActivities();
        QCOMPARE(double(shown.size()), stored(QStringLiteral("select count(*) from KRV3_PLANEXTRASTUDY where planid = 1")));
        for (int id : shown)
            QCOMPARE(stored(QStringLiteral("select count(*) from KRV3_PLANEXTRASTUDY where planid = 1 and "
                                           "extrastudyid = %1").arg(id)),
                     1.0);
    }

    // Columns whose right half carries the unit's own-parallel mark, as the grid paints them.
    QList<int> ownParallelMarks(TreeNode* unit)
    {
        QList<int> columns;
        const QRect cell(0, 0, 90, 20);
        for (int c = 1; c <= PlanParallels; ++c) {
            QImage image(cell.size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                form()->vstSubjectsAfterCellPaint(&painter, unit, c, cell, QStyleOptionViewItem());
            }
            bool marked = false;
            for (int y = 0; y < cell.height() && !marked; ++y)
                for (int x = cell.width() / 2 + 1; x < cell.width() && !marked; ++x)
                    marked = image.pixel(x, y) != qRgb(255, 255, 255);
            if (marked)
                columns << c;
        }
        return columns;
    }

    static qw::test::DbSnapshot snapshot() { return qw::test::DbSnapshot::take(dmKrv3->IBDatabase1); }

    // The rows that changed since `before`, as "table: +added -removed ~changed".
    static QStringList changes(const qw::test::DbSnapshot& before)
    {
        const qw::test::DbDiff d = snapshot().diff(before);
        QStringList out;
        for (const QString& t : d.tableNames()) {
            const qw::test::TableDiff td = d.table(t);
            out << QStringLiteral("%1: +%2 -%3 ~%4").arg(t).arg(td.added.size()).arg(td.removed.size())
                       .arg(td.changed.size());
        }
        return out;
    }

    // A user's edit of one kind in the open editor.
    void makeEdit(const QString& what)
    {
        if (what == QLatin1String("name")) {
            form()->leName->setText(QStringLiteral("Отклонённое название"));
        } else if (what == QLatin1String("year")) {
            form()->seYear->setValue(2049);
        } else if (what == QLatin1String("specs")) {
            form()->leSpecName->setText(QStringLiteral("Отклонённая специфика"));
        } else if (what == QLatin1String("status")) {
            QComboBox* c = form()->cmbPlanStatus;
            const int other = c->currentIndex() == 0 ? 1 : 0;
            c->setCurrentIndex(other);
            emit c->activated(other);
        } else if (what == QLatin1String("note")) {
            qw::test::whenModalShown<TfrmPlanInfo>([](TfrmPlanInfo* f) {
                f->reText->insertPlainText(QStringLiteral("Отклонённая записка"));
                f->btnOk->click();
            });
            form()->btnPlanInfo->click();
        } else if (what == QLatin1String("hours")) {
            editCell(row(pkPlanSubject, kMathItem), 2, QStringLiteral("55"), QStringLiteral("0"));
        } else if (what == QLatin1String("weeks")) {
            qw::VirtualTree* w = form()->vstWeeksInYear;
            QVERIFY(w->treeModel()->setData(w->treeModel()->indexOf(w->rootNode(0), 2), QStringLiteral("30")));
        }
        QVERIFY(form()->Plan.Modified);
    }

    // The plans tree of the school's system and stage, from which the editor is opened modally.
    void plansOfTheSchool(TfrKrv3Plans& plans)
    {
        form()->hide();
        plans.SetEduStageID(1);
        plans.SetMetaprogramID(2);
        plans.Initialize();
    }

    // Opens the plan through the plans tree, as the user does, runs `inside` while the editor
    // is shown and closes it with "Закрыть окно" (or Escape); questions get m_answer.
    void throughPlansTree(TfrKrv3Plans& plans, int id, const std::function<void()>& inside, bool escape = false)
    {
        TreeNode* node = nullptr;
        for (int i = 0; i < plans.vst->rootNodeCount(); ++i)
            if (plans.vst->rootNode(i)->record<TPlanItemRecType>().ID == id)
                node = plans.vst->rootNode(i);
        QVERIFY(node);
        plans.vst->setFocusedNode(node);
        bool shown = false;
        qw::test::whenModalShown<TfrmKrv3Plan>(
            [&](TfrmKrv3Plan* f) {
                inside();
                if (escape)
                    QTest::keyClick(f, Qt::Key_Escape);
                else
                    f->btnClose->click();
                // A refused close leaves the editor up: the test has its answer, it goes.
                if (f->isVisible())
                    f->QDialog::done(QDialog::Rejected);
            },
            &shown);
        plans.DoEditAction(0);
        QVERIFY(shown);
    }

private slots:
    // The shared note editor comes through the hooks korvel3 installs.
    void initTestCase() { InstallKrv3Planning(); }
    void cleanupTestCase() { Krv3Planning::Reset(); }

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
        // Showing the stored plan is no change: nothing to save, nothing to ask.
        QVERIFY(!form()->Plan.Modified);
        QVERIFY(!form()->actSavePlan->isEnabled());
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
        QCOMPARE(form()->gbPlanName->title(), QStringLiteral("Учебный план, изменённый"));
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
        refuseHours99InGrade3();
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
        openNew(2, 2);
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
        openNew(1, 999999);   // no such system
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
        refuseWith("T_KEEP", QStringLiteral("предмет удалить нельзя"),
                   QStringLiteral("create trigger T_PLANITEMS_KEEP for KRV3_PLANITEMS before delete as begin "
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

    // Another workstation (A) changes the plan's properties while this one (B) has the plans
    // listed or the plan open. B's editor opens on the plan as stored now, and B's save
    // writes only what B changed: a name A stored meanwhile stays unless B, asked with both
    // names, replaces it. A plan A deleted is said once and leaves the list.
    void planPropertiesAtTwoWorkstations_data()
    {
        QTest::addColumn<QString>("before");      // A, after the list was read
        QTest::addColumn<QString>("opened");      // the name B's editor opens with; empty: not shown
        QTest::addColumn<QString>("meanwhile");   // A, while B's editor is open
        QTest::addColumn<QString>("typedName");   // by B; empty: left alone
        QTest::addColumn<QString>("typedSpecs");  // by B; empty: left alone
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("told");    // parts of B's one message; empty: none
        QTest::addColumn<QStringList>("changes"); // B's save, from the state A left
        QTest::addColumn<QString>("shown");       // the name in the editor after the save

        const QString stored = QStringLiteral("Учебный план начального общего образования на 2023/2024 учебный год");
        const QString specs = QStringLiteral("Общеобразовательная школа с углублённым изучением математики");
        const QString aRenames = QStringLiteral("update KRV3_PLANS set name = 'План (A)' where id = 1");
        const QString bSpecs = QStringLiteral("KRV3_PLANS 1 SPECS: '%1' => 'Гимназия (B)'").arg(specs);
        QTest::newRow("renamed before, B changes the specifics")
            << aRenames << "План (A)" << QString() << QString() << "Гимназия (B)" << int(QMessageBox::Yes)
            << QStringList() << QStringList{bSpecs} << "План (A)";
        QTest::newRow("renamed while open, B changes the specifics")
            << QString() << stored << aRenames << QString() << "Гимназия (B)" << int(QMessageBox::Yes)
            << QStringList() << QStringList{bSpecs} << "План (A)";
        QTest::newRow("both rename, B replaces")
            << QString() << stored << aRenames << "План (B)" << QString() << int(QMessageBox::Yes)
            << QStringList{"учебный план «План (B)»", "название", "«План (A)»", "«План (B)»"}
            << QStringList{"KRV3_PLANS 1 NAME: 'План (A)' => 'План (B)'"} << "План (B)";
        QTest::newRow("both rename, B declines, B's specifics go in")
            << QString() << stored << aRenames << "План (B)" << "Гимназия (B)" << int(QMessageBox::No)
            << QStringList{"«План (A)»", "«План (B)»"} << QStringList{bSpecs} << "План (A)";
        QTest::newRow("deleted before")
            << "delete from KRV3_PLANS where id = 1" << QString() << QString() << QString() << QString()
            << int(QMessageBox::Yes) << QStringList{"удалено", QStringLiteral("учебный план «%1»").arg(stored)}
            << QStringList() << QString();
    }

    void planPropertiesAtTwoWorkstations()
    {
        QFETCH(QString, before);
        QFETCH(QString, opened);
        QFETCH(QString, meanwhile);
        QFETCH(QString, typedName);
        QFETCH(QString, typedSpecs);
        QFETCH(int, answer);
        QFETCH(QStringList, told);
        QFETCH(QStringList, changes);
        QFETCH(QString, shown);
        TfrKrv3Plans plans;
        plansOfTheSchool(plans);
        if (!before.isEmpty())
            qw::test::execAsOtherWorkstation(m_file->path(), before);
        const auto planNode = [&plans]() -> TreeNode* {
            for (int i = 0; i < plans.vst->rootNodeCount(); ++i)
                if (plans.vst->rootNode(i)->record<TPlanItemRecType>().ID == 1)
                    return plans.vst->rootNode(i);
            return nullptr;
        };
        QVERIFY(planNode());
        plans.vst->setFocusedNode(planNode());
        m_prompts.clear();
        m_answer = answer;
        bool seen = false;
        QString openedWith;
        QStringList written;
        QString shownAfter;
        qw::test::whenModalShown<TfrmKrv3Plan>(
            [&](TfrmKrv3Plan* f) {
                const auto guard = qw::test::closeOnExit(f);
                openedWith = f->leName->text();
                if (!meanwhile.isEmpty())
                    qw::test::execAsOtherWorkstation(m_file->path(), meanwhile);
                if (!typedName.isEmpty())
                    f->leName->setText(typedName);
                if (!typedSpecs.isEmpty())
                    f->leSpecName->setText(typedSpecs);
                const qw::test::DbSnapshot left = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
                f->actSavePlan->trigger();
                written = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(left);
                shownAfter = f->leName->text();
                QVERIFY(!f->actSavePlan->isEnabled());
                f->btnClose->click();
            },
            &seen);
        plans.DoEditAction(0);
        // The answer waiting for an editor that did not show goes now, not in a later test.
        QCoreApplication::processEvents();
        QCOMPARE(seen, !opened.isEmpty());
        QCOMPARE(openedWith, opened);
        qw::test::verifyToldOnce(m_prompts, told);
        QCOMPARE(written, changes);
        QCOMPARE(shownAfter, shown);
        // The list shows the plan as stored, or no longer shows it.
        QCOMPARE(planNode() ? plans.vst->text(planNode(), 0) : QString(), shown);
    }

    // Another workstation (A) deletes the plan while this one (B) has it open with changes.
    // B's save, by the button or by "Да" to the question on closing, says so once and writes
    // nothing; the editor ends, and the plans list, read again, no longer shows the plan.
    void planDeletedWhileOpen_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("closing");
        QTest::newRow("the name, saved") << "name" << false;
        QTest::newRow("hours, saved") << "hours" << false;
        QTest::newRow("study weeks, saved") << "weeks" << false;
        QTest::newRow("hours, saved on closing") << "hours" << true;
    }

    void planDeletedWhileOpen()
    {
        QFETCH(QString, edit);
        QFETCH(bool, closing);
        TfrKrv3Plans plans;
        plansOfTheSchool(plans);
        const auto planNode = [&plans]() -> TreeNode* {
            for (int i = 0; i < plans.vst->rootNodeCount(); ++i)
                if (plans.vst->rootNode(i)->record<TPlanItemRecType>().ID == 1)
                    return plans.vst->rootNode(i);
            return nullptr;
        };
        QVERIFY(planNode());
        const int listed = plans.vst->rootNodeCount();
        const QString name = demoPlan().Name;
        plans.vst->setFocusedNode(planNode());
        qw::test::DbSnapshot before = snapshot();
        bool seen = false;
        bool openAfter = true;
        qw::test::whenModalShown<TfrmKrv3Plan>(
            [&](TfrmKrv3Plan* f) {
                const auto guard = qw::test::closeOnExit(f);
                makeEdit(edit);
                openAfter = plantest::SaveDeletedPlan(
                    f, f->actSavePlan, f->btnClose, closing,
                    [&] {
                        qw::test::execAsOtherWorkstation(m_file->path(),
                                                         QStringLiteral("delete from KRV3_PLANS where id = 1"));
                    },
                    before, m_prompts, m_answer);
            },
            &seen);
        plans.DoEditAction(0);
        QCoreApplication::processEvents();
        QVERIFY(seen);
        plantest::VerifyDeletedToldOnce(m_prompts, QStringLiteral("учебный план «%1»").arg(name), closing ? 2 : 1);
        QVERIFY(!openAfter);
        QCOMPARE(changes(before), QStringList());
        QVERIFY(!planNode());
        QCOMPARE(plans.vst->rootNodeCount(), listed - 1);
    }

private:
    // A's edit of one value in the open editor, and the value the editor shows there: the
    // federal hours of a cell in II (a subject, the entered band, an activity), or a week
    // number of III.
    // A second edit types another value.
    void editValue(const QString& what, bool again = false)
    {
        if (what == QLatin1String("weeks") || what == QLatin1String("days")) {
            qw::VirtualTree* w = what == QLatin1String("weeks") ? form()->vstWeeksInYear : form()->vstWeekCount;
            const int typed = what == QLatin1String("weeks") ? (again ? 31 : 30) : (again ? 2 : 6);
            QVERIFY(w->treeModel()->setData(w->treeModel()->indexOf(w->rootNode(0), 2), QString::number(typed)));
        } else {
            // The school's hours as they are: only the federal ones are typed.
            TreeNode* n = valueRow(what);
            QVERIFY(n);
            editCell(n, 2, again ? QStringLiteral("56") : QStringLiteral("55"),
                     PlanCalc::ShortText(std::max(rec(n).HS[1], 0.0)));
        }
        QVERIFY(form()->Plan.Modified);
    }
    TreeNode* valueRow(const QString& what)
    {
        if (what == QLatin1String("subject"))
            return row(pkPlanSubject, kMathItem);
        if (what == QLatin1String("band"))
            return band(0);
        loadAll();
        for (TreeNode* n : rowsOfKind(pkExtraActivity))
            if (rec(n).Name == QStringLiteral("Подвижные игры"))
                return n;
        return nullptr;
    }
    double shownValue(const QString& what)
    {
        if (what == QLatin1String("weeks"))
            return WeekTextsShown(form()->vstWeeksInYear)[2].toDouble();
        if (what == QLatin1String("days"))
            return WeekTextsShown(form()->vstWeekCount)[2].toDouble();
        TreeNode* n = valueRow(what);
        return n ? rec(n).HF[1] : -100;
    }
    static TPlanWeekTexts WeekTextsShown(qw::VirtualTree* w) { return w->rootNode(0)->record<TPlanWeekTexts>(); }

private slots:
    // A value of the grid or the week trees is a value like any other: while this workstation
    // (A) has the plan open, another one (B) stores another value in the same place; A's
    // save asks, naming the row, B's value and A's, and "Нет" keeps B's. A value B changed
    // that A left alone stays B's without a question. After the save the editor shows what
    // is stored, and its transaction is over (a later print shows what is stored then).
    void valuesAtTwoWorkstations_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("meanwhile"); // B, while A's editor is open
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("told");  // parts of the one question; empty: none
        QTest::addColumn<QStringList>("changes"); // A's save, from the state B left
        QTest::addColumn<double>("shown");        // the value in the editor after the save

        const QString subjectHF = QStringLiteral("update KRV3_PLANHOURS set hf = 77 where planitemid = %1 and "
                                                 "parallelnum = 2").arg(kMathItem);
        const QString subjectHR = QStringLiteral("update KRV3_PLANHOURS set hr = 7 where planitemid = %1 and "
                                                 "parallelnum = 2").arg(kMathItem);
        const QString bandHF = QStringLiteral(
            "update or insert into KRV3_PLANBANDHOURS (planbandid, parallelnum, hf, hr, hs) values ((select id from "
            "KRV3_PLANBANDS where planid = 1 and calctypeid = 1 and bandtype = 2), 2, 77, 0, 34) "
            "matching (planbandid, parallelnum)");
        const QString activityHF = QStringLiteral(
            "update or insert into KRV3_PLANEXTRAHOURS (planid, extrastudyid, parallelnum, hf, hr, hs) values (1, "
            "(select id from KRV3_EXTRASTUDY where name = 'Подвижные игры'), 2, 77, 0, 0) "
            "matching (planid, extrastudyid, parallelnum)");
        const QString weeks = QStringLiteral("update KRV3_PLANWEEKSINYEAR set wcount = 36 where planid = 1 and "
                                             "parallelnum = 3");
        const QString days = QStringLiteral("update KRV3_PLANWEEKCOUNT set wcount = 4 where planid = 1 and "
                                            "parallelnum = 3");
        const QString math = QStringLiteral("учебный предмет «Математика»");
        const QString part = QStringLiteral("строка «Часть, формируемая участниками образовательных отношений»");
        const QString games = QStringLiteral("внеурочная деятельность 1. «Подвижные игры»");
        const int no = QMessageBox::No, yes = QMessageBox::Yes;
        QTest::newRow("subject, Нет") << "subject" << subjectHF << no << QStringList{math, "II класс", "77", "55"}
                                      << QStringList() << 77.0;
        QTest::newRow("subject, Да") << "subject" << subjectHF << yes << QStringList{math, "77", "55"}
                                     << QStringList{QStringLiteral("KRV3_PLANHOURS %1 | 2 HF: 77 => 55").arg(kMathItem)}
                                     << 55.0;
        QTest::newRow("subject, B's regional hours and A's federal both stay")
            << "subject" << subjectHR << yes << QStringList() << QStringList{"KRV3_PLANHOURS 10204 | 2 HF: 136 => 55"}
            << 55.0;
        QTest::newRow("entered band, Нет") << "band" << bandHF << no << QStringList{part, "77", "55"}
                                           << QStringList() << 77.0;
        QTest::newRow("activity, Нет") << "activity" << activityHF << no << QStringList{games, "77", "55"}
                                       << QStringList() << 77.0;
        QTest::newRow("activity, Да") << "activity" << activityHF << yes << QStringList{games, "77", "55"}
                                      << QStringList{"KRV3_PLANEXTRAHOURS 1 | <activity> | 2 HOURS: 77 => 55",
                                                   "KRV3_PLANEXTRAHOURS 1 | <activity> | 2 HF: 77 => 55"} << 55.0;
        QTest::newRow("study weeks, Нет") << "weeks" << weeks << no
                                          << QStringList{"учебных недель в году, III класс", "36", "30"}
                                          << QStringList() << 36.0;
        QTest::newRow("study weeks, Да") << "weeks" << weeks << yes << QStringList{"36", "30"}
                                         << QStringList{"KRV3_PLANWEEKSINYEAR 1 | 3 WCOUNT: 36 => 30"} << 30.0;
        QTest::newRow("days of a week, Нет") << "days" << days << no
                                             << QStringList{"дней в учебной неделе, III класс", "4", "6"}
                                             << QStringList() << 4.0;
    }

    void valuesAtTwoWorkstations()
    {
        QFETCH(QString, what);
        QFETCH(QString, meanwhile);
        QFETCH(int, answer);
        QFETCH(QStringList, told);
        QFETCH(QStringList, changes);
        QFETCH(double, shown);
        open();
        editValue(what);
        qw::test::execAsOtherWorkstation(m_file->path(), meanwhile);
        const qw::test::DbSnapshot left = snapshot();
        m_prompts.clear();
        m_answer = answer;
        form()->actSavePlan->trigger();
        qw::test::verifyToldOnce(m_prompts, told);
        const QString activity = QString::number(
            stored(QStringLiteral("select id from KRV3_EXTRASTUDY where name = 'Подвижные игры'")));
        QCOMPARE(snapshot().changes(left).join(QLatin1Char('\n')),
                 changes.replaceInStrings(QStringLiteral("<activity>"), activity).join(QLatin1Char('\n')));
        QVERIFY(!form()->Plan.Modified);
        QCOMPARE(shownValue(what), shown);
        // The whole cell shows as stored, a component that B changed and A left alone included.
        if (what == QLatin1String("subject")) {
            const QString cell =
                QStringLiteral("select %1 from KRV3_PLANHOURS where planitemid = %2 and parallelnum = 2");
            QCOMPARE(rec(valueRow(what)).HR[1], stored(cell.arg(QLatin1String("hr")).arg(kMathItem)));
            QCOMPARE(rec(valueRow(what)).HS[1], stored(cell.arg(QLatin1String("hs")).arg(kMathItem)));
        }
        QVERIFY(!dmKrv3->trnMain.active());

        // The next save after another change meets it in the same way, and a print shows the
        // database as it is then.
        editValue(what, true);
        qw::test::execAsOtherWorkstation(m_file->path(), QStringLiteral("update KRV3_PLANS set name = 'План (B)' "
                                                                        "where id = 1"));
        qw::test::execAsOtherWorkstation(m_file->path(), meanwhile.replace(QLatin1String("77"), QLatin1String("78"))
                                                             .replace(QLatin1String("36"), QLatin1String("37"))
                                                             .replace(QLatin1String("= 4"), QLatin1String("= 3"))
                                                             .replace(QLatin1String("= 7"), QLatin1String("= 8")));
        m_prompts.clear();
        m_answer = QMessageBox::No;
        form()->actSavePlan->trigger();
        QCOMPARE(m_prompts.size(), told.isEmpty() ? 0 : 1);
        QVERIFY(!form()->Plan.Modified);
        dmKrv3Reports->SetPlanParams(1, 2, 1);
        QVERIFY(krv3test::lines(dmKrv3Reports->PrepareEduPlan()).contains(QStringLiteral("План (B)")));
    }

    // A save ends everything it began: the next save, after another workstation changed the
    // plan, writes what was changed here and keeps the other workstation's name, and a
    // print shows the plan as stored then.
    void saveAfterASave()
    {
        open();
        editCell(row(pkPlanSubject, kMathItem), 2, QStringLiteral("55"), QStringLiteral("0"));
        form()->leSpecName->setText(QStringLiteral("Гимназия (A)"));
        form()->actSavePlan->trigger();
        QCOMPARE(m_prompts.size(), 0);
        QVERIFY(!dmKrv3->trnMain.active());
        qw::test::execAsOtherWorkstation(m_file->path(),
                                         QStringLiteral("update KRV3_PLANS set name = 'План (B)' where id = 1"));
        const qw::test::DbSnapshot left = snapshot();
        form()->leSpecName->setText(QStringLiteral("Лицей (A)"));
        form()->actSavePlan->trigger();
        QCOMPARE(m_prompts.size(), 0);
        QCOMPARE(snapshot().changes(left), QStringList{"KRV3_PLANS 1 SPECS: 'Гимназия (A)' => 'Лицей (A)'"});
        QCOMPARE(form()->leName->text(), QStringLiteral("План (B)"));
        dmKrv3Reports->SetPlanParams(1, 2, 1);
        QVERIFY(krv3test::lines(dmKrv3Reports->PrepareEduPlan()).contains(QStringLiteral("План (B)")));
    }

    // Another workstation takes a subject or an activity out of the plan while this one has
    // typed hours in it and in another row. The save says so once, by the row's name, stores
    // the other row's hours, and the editor shows the plan as stored: without the row.
    void rowTakenOutElsewhere_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("named");
        QTest::newRow("subject") << "subject"
                                 << QStringLiteral("delete from KRV3_PLANITEMS where id = %1").arg(kMathItem)
                                 << "учебный предмет «Математика»";
        QTest::newRow("activity")
            << "activity"
            << "delete from KRV3_PLANEXTRASTUDY where planid = 1 and extrastudyid = (select id from KRV3_EXTRASTUDY "
               "where name = 'Подвижные игры')"
            << "внеурочная деятельность 1. «Подвижные игры»";
    }

    void rowTakenOutElsewhere()
    {
        QFETCH(QString, what);
        QFETCH(QString, elsewhere);
        QFETCH(QString, named);
        open();
        editValue(what);
        editValue(QStringLiteral("band"));
        qw::test::execAsOtherWorkstation(m_file->path(), elsewhere);
        const qw::test::DbSnapshot left = snapshot();
        m_prompts.clear();
        form()->actSavePlan->trigger();
        plantest::VerifyDeletedToldOnce(m_prompts, named, 1);
        const int bandId = int(stored(QStringLiteral("select id from KRV3_PLANBANDS where planid = 1 and "
                                                     "calctypeid = 1 and bandtype = 2")));
        QCOMPARE(snapshot().changes(left),
                 QStringList{QStringLiteral("KRV3_PLANBANDHOURS %1 | 2 HF: 0 => 55").arg(bandId)});
        QVERIFY(!form()->Plan.Modified);
        QVERIFY(!valueRow(what));
        QCOMPARE(rec(band(0)).HF[1], 55.0);
        form()->btnClose->click();
        QVERIFY(!form()->isVisible());
        QCOMPARE(m_prompts.size(), 1);
    }

    // After "Внеурочная деятельность" the band is read again and the directions' activities
    // wait to be opened; deleting a direction deletes them all the same, and a refusal
    // keeps the rows and shows the database's text.
    void deleteExtraAfterPicking_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("refused");
        QTest::newRow("direction") << int(pkExtraDirection) << false;
        QTest::newRow("activity") << int(pkExtraActivity) << false;
        QTest::newRow("direction refused") << int(pkExtraDirection) << true;
    }

    void deleteExtraAfterPicking()
    {
        QFETCH(int, kind);
        QFETCH(bool, refused);
        if (refused)
            refuseWith("T_KEEP", QStringLiteral("занятие удалить нельзя"),
                       QStringLiteral("create trigger T_PLANEXTRA_KEEP for KRV3_PLANEXTRASTUDY before delete as "
                                      "begin exception T_KEEP; end"));
        open();
        confirmExtraStudy();
        TreeNode* extra = form()->FindExtraBand();
        QVERIFY(extra && extra->childCount() > 0);
        TreeNode* direction = extra->child(0);
        const int directionId = rec(direction).ID;
        if (kind == pkExtraActivity)
            form()->vstSubjects->expandNode(direction);
        TreeNode* target = kind == pkExtraDirection ? direction : direction->child(0);
        QVERIFY(target);
        const int before = storedActivities(directionId);
        QVERIFY(before > 0);
        form()->vstSubjects->setFocusedNode(target);
        m_prompts.clear();
        form()->actDeletePlanItem->trigger();
        QCOMPARE(m_prompts.value(0).text, QStringLiteral("Удалить элемент?"));
        const int after = storedActivities(directionId);
        if (refused) {
            QVERIFY(m_prompts.size() > 1);
            QVERIFY2(m_prompts[1].text.contains(QStringLiteral("занятие удалить нельзя")), qPrintable(m_prompts[1].text));
            QCOMPARE(after, before);
        } else {
            QCOMPARE(m_prompts.size(), 1);
            QCOMPARE(after, kind == pkExtraDirection ? 0 : before - 1);
        }
        QCOMPARE(row(pkExtraDirection, directionId) != nullptr, after > 0);
        verifyGridAgreesWithDatabase();
        // and the plan opened again shows what the database kept
        const QList<int> shown = gridActivities();
        open();
        QCOMPARE(gridActivities(), shown);
    }

    // The mark of the unit's own parallel stands in the column of its grade; a unit bound
    // to no grade has none.
    void unitOwnParallelMark_data()
    {
        QTest::addColumn<int>("grade");
        QTest::newRow("1 класс") << 1;
        QTest::newRow("2 класс") << 2;
        QTest::newRow("3 класс") << 3;
        QTest::newRow("4 класс") << 4;
        QTest::newRow("Без привязки к классу") << 0;
    }

    void unitOwnParallelMark()
    {
        QFETCH(int, grade);
        open();
        TreeNode* math = row(pkPlanSubject, kMathItem);
        form()->vstSubjects->expandNode(math);
        loadAll();
        TreeNode* unit = firstOfKind(pkDidacticUnit);
        QVERIFY(unit);
        const int unitId = rec(unit).ID;
        krv3test::exec(QStringLiteral("update KRV3_DE set parallelid = (select id from KRV_PARALLELS where num = %1) "
                                      "where id = %2").arg(grade).arg(unitId));
        open();
        form()->vstSubjects->expandNode(row(pkPlanSubject, kMathItem));
        loadAll();
        unit = row(pkDidacticUnit, unitId);
        QVERIFY(unit);
        QCOMPARE(ownParallelMarks(unit), grade > 0 ? QList<int>{form()->ColumnOfParallel(grade)} : QList<int>{});
    }

    // The regions stand in the order of their numbers, whatever their ids.
    void regionsInTheirOrder()
    {
        krv3test::exec(QStringLiteral("update KRV3_SUBJECTREGIONS set num = 100 - id where id > 1"));
        open();
        QList<int> ids;
        for (int i = 0; i < form()->vstSubjects->rootNodeCount(); ++i)
            if (rec(form()->vstSubjects->rootNode(i)).Kind == pkRegion)
                ids << rec(form()->vstSubjects->rootNode(i)).ID;
        QVERIFY(ids.size() > 1);
        QList<int> descending = ids;
        std::sort(descending.begin(), descending.end(), std::greater<int>());
        QCOMPARE(ids, descending);
    }

    // The weekly values follow a changed number of study weeks at once.
    void weeksChangedThenWeeklyValues()
    {
        open();
        TreeNode* math = row(pkPlanSubject, kMathItem);
        const double hours = rec(math).HF[1] + rec(math).HR[1] + rec(math).HS[1];
        QVERIFY(hours > 0);
        form()->actPlanWeekView->trigger();
        qw::VirtualTree* weeks = form()->vstWeeksInYear;
        QVERIFY(weeks->treeModel()->setData(weeks->treeModel()->indexOf(weeks->rootNode(0), 1), QStringLiteral("17")));
        const int column = form()->ColumnOfParallel(2);
        QCOMPARE(form()->vstSubjects->text(math, column), PlanCalc::NumberText(hours / 17));
    }

    // Deleting a subject takes its hours out of the computed bands and their totals.
    void deletingUpdatesSums()
    {
        open();
        TreeNode* math = row(pkPlanSubject, kMathItem);
        const double mathHours = rec(math).HF[1];
        const double mathTotal = rec(math).SumHF;
        QVERIFY(mathHours > 0);
        TreeNode* all = band(1);
        const double bandHours = rec(all).HF[1];
        const double bandTotal = rec(all).SumHF;
        form()->vstSubjects->setFocusedNode(math);
        form()->actDeletePlanItem->trigger();
        QCOMPARE(stored(QStringLiteral("select count(*) from KRV3_PLANITEMS where id = %1").arg(kMathItem)), 0.0);
        QCOMPARE(rec(all).HF[1], bandHours - mathHours);
        QCOMPARE(rec(all).SumHF, bandTotal - mathTotal);
    }

    // A deleted subject leaves the bands that stand for it at once, not at the next reading.
    void deletedSubjectLeavesReferencingBands()
    {
        open();
        loadAll();
        TreeNode* referencing = band(2);
        QVERIFY(referencing);
        const auto copies = [&](int id) {
            int n = 0;
            for (int i = 0; i < referencing->childCount(); ++i)
                n += rec(referencing->child(i)).Kind == pkPlanSubject && rec(referencing->child(i)).ID == id;
            return n;
        };
        TreeNode* subject = nullptr;
        for (TreeNode* n : rowsOfKind(pkPlanSubject))
            if (n->parent() && rec(n->parent()).Kind == pkRegion && copies(rec(n).ID) > 0)
                subject = n;
        QVERIFY2(subject, "the demo's band of referenced items stands for a subject of a region");
        const int id = rec(subject).ID;
        form()->vstSubjects->setFocusedNode(subject);
        form()->actDeletePlanItem->trigger();
        QCOMPARE(stored(QStringLiteral("select count(*) from KRV3_PLANITEMS where id = %1").arg(id)), 0.0);
        QCOMPARE(copies(id), 0);
    }

    // Both commands that read the grid again save what was typed first, and stop when the
    // database refuses it, with the typed hours still on screen.
    void readingAgainKeepsTypedHours_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("refused");
        QTest::newRow("add subject") << "subject" << false;
        QTest::newRow("add subject, save refused") << "subject" << true;
        QTest::newRow("extracurricular") << "extra" << false;
        QTest::newRow("extracurricular, save refused") << "extra" << true;
    }

    void readingAgainKeepsTypedHours()
    {
        QFETCH(QString, command);
        QFETCH(bool, refused);
        refuseHours99InGrade3();
        open();
        TreeNode* activity = firstOfKind(pkExtraActivity);
        QVERIFY(activity);
        const int activityId = rec(activity).ID;
        editCell(activity, 2, QStringLiteral("77"), QStringLiteral("0"));
        if (refused)
            editCell(row(pkPlanSubject, kMathItem), 3, QStringLiteral("99"), QStringLiteral("0"));
        m_prompts.clear();
        if (command == QLatin1String("subject"))
            confirmAddSubject();
        else
            confirmExtraStudy();
        loadAll();
        activity = row(pkExtraActivity, activityId);
        QVERIFY(activity);
        QCOMPARE(rec(activity).HF[1], 77.0);
        QCOMPARE(form()->Plan.Modified, refused);
        // "Сохранить изменения?" (answered Да), then the refusal
        QCOMPARE(m_prompts.size(), refused ? 2 : 1);
        QCOMPARE(m_prompts[0].text, QStringLiteral("Сохранить изменения?"));
        QCOMPARE(stored(QStringLiteral("select count(*) from KRV3_PLANEXTRAHOURS where planid = 1 and extrastudyid = %1 "
                                       "and parallelnum = 2 and hf = 77").arg(activityId)),
                 refused ? 0.0 : 1.0);
        if (refused)
            QCOMPARE(rec(row(pkPlanSubject, kMathItem)).HF[2], 99.0);
    }

    // Closing with unsaved hours asks; Yes saves, No drops, Cancel keeps the window.
    void closeAsksAboutChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Да") << int(QMessageBox::Yes) << false << true;
        QTest::newRow("Нет") << int(QMessageBox::No) << false << false;
        QTest::newRow("Отмена") << int(QMessageBox::Cancel) << true << false;
    }

    void closeAsksAboutChanges()
    {
        QFETCH(int, answer);
        QFETCH(bool, stays);
        QFETCH(bool, saved);
        open();
        editCell(row(pkPlanSubject, kMathItem), 2, QStringLiteral("55"), QStringLiteral("0"));
        m_prompts.clear();
        m_answer = answer;
        form()->btnClose->click();
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].text, QStringLiteral("Сохранить изменения?"));
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Запрос"));
        QCOMPARE(form()->isVisible(), stays);
        QCOMPARE(stored(QStringLiteral("select count(*) from KRV3_PLANHOURS where planitemid = %1 and parallelnum = 2 "
                                       "and hf = 55").arg(kMathItem)),
                 saved ? 1.0 : 0.0);
        QCOMPARE(form()->Plan.Modified, !saved);
    }

    // The cross-tab print shows the grid as it stands: a typed cell not saved yet, in the
    // view on screen; read back from its PDF.
    void crossTabPrintsTheGrid_data()
    {
        QTest::addColumn<bool>("week");
        QTest::addColumn<bool>("formula");
        QTest::addColumn<QString>("math");   // the subject's line after its name: 100 + 0 + 2,5 typed in II
        QTest::newRow("year") << false << false << "132 102,5 136 136 506,5";
        QTest::newRow("week") << true << false << "4 3,0 4 4 15,0";
        QTest::newRow("year, formulas") << false << true << "132 0 0 100 0 2,5 136 0 0 136 0 0 504 0 2,5";
        QTest::newRow("week, formulas") << true << true << "4 0 0 2,9 0 0,1 4 0 0 4 0 0 14,9 0 0,1";
    }

    void crossTabPrintsTheGrid()
    {
        QFETCH(bool, week);
        QFETCH(bool, formula);
        QFETCH(QString, math);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext not installed");
        open();
        editCell(row(pkPlanSubject, kMathItem), 2, QStringLiteral("100"), QStringLiteral("2,5"));
        form()->leName->setText(QStringLiteral("План с несохранёнными часами"));
        form()->btnFormulaView->setChecked(formula);
        (week ? form()->actPlanWeekView : form()->actPlanYearView)->trigger();
        const qw::PreparedReport r = form()->PrepareCrossTab();
        QCOMPARE(m_prompts.size(), 0);
        QVERIFY(r.pageCount() > 0);
        QVERIFY(r.pages[0].width > r.pages[0].height);
        QVERIFY(krv3test::findItem(r, QStringLiteral("1 из %1").arg(r.pageCount())));
        for (const char* h : {"Предметные области", "Учебные предметы", "Количество часов", "I", "II", "III", "IV",
                              "Всего", "Специфика учреждения:", "Статус:", "Год внедрения:"})
            QVERIFY2(krv3test::findItem(r, QString::fromUtf8(h)), h);
        QVERIFY(!krv3test::findItem(r, QStringLiteral("V")));
        QCOMPARE(krv3test::fillUnder(r, krv3test::findItem(r, QStringLiteral("Всего"))), QColor(192, 220, 192));
        // on the subject's line the last column is green, the parallels are not
        int page = 0;
        const qw::PreparedItem* subject = krv3test::findItem(r, QStringLiteral("Математика"), &page);
        QVERIFY(subject);
        QList<const qw::PreparedItem*> onLine;
        for (const qw::PreparedItem& it : r.pages[page].items)
            if (it.kind == qw::PreparedItem::Kind::Text && std::fabs(it.rect.center().y() - subject->rect.center().y()) < 1.5)
                onLine << &it;
        std::sort(onLine.begin(), onLine.end(), [](auto* a, auto* b) { return a->rect.left() < b->rect.left(); });
        QCOMPARE(krv3test::fillUnder(r, onLine.last()), QColor(192, 220, 192));
        QVERIFY(!krv3test::fillUnder(r, onLine[2]).isValid());
        // the grid's root rows in the grid's order
        int last = -1;
        for (int i = 0; i < form()->vstSubjects->rootNodeCount(); ++i) {
            const QString name = rec(form()->vstSubjects->rootNode(i)).Name;
            // a long name wraps: its first line starts it
            int page = -1;
            const qw::PreparedItem* it = nullptr;
            for (int pg = 0; pg < r.pageCount() && !it; ++pg)
                for (const qw::PreparedItem& x : r.pages[pg].items)
                    if (!it && x.kind == qw::PreparedItem::Kind::Text && !x.text.isEmpty() &&
                        x.text.size() >= std::min<qsizetype>(name.size(), 12) && name.startsWith(x.text)) {
                        it = &x;
                        page = pg;
                    }
            QVERIFY2(it, qPrintable(name));
            const int pos = page * 100000 + int(it->rect.top() * 10);
            QVERIFY2(pos > last, qPrintable(name));
            last = pos;
        }

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
        qw::PdfExporter().exportReport(r, pdf);
        const qw::test::OutsideRun read = qw::test::runOutside(
            QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                          QStringLiteral("-")}, 30000);
        QCOMPARE(read.exitCode, 0);
        const QString text = QString::fromUtf8(read.output);
        QVERIFY(text.contains(QStringLiteral("План с несохранёнными часами")));
        QString line;
        for (const QString& l : text.split(QLatin1Char('\n')))
            if (line.isEmpty() && l.contains(QStringLiteral(" Математика ")))
                line = l;
        QCOMPARE(line.section(QStringLiteral(" Математика "), -1).simplified(), math);
    }

    // Not a check: the cross-tab's preview in the week view as a picture, when a folder is given.
    void crossTabPreviewPicture()
    {
        const QString dir = qEnvironmentVariable("QW_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("QW_SCREENSHOT_DIR not set");
        open();
        editCell(row(pkPlanSubject, kMathItem), 2, QStringLiteral("100"), QStringLiteral("2,5"));
        form()->actPlanWeekView->trigger();
        QVERIFY(krv3test::savePreviewPicture(form()->PrepareCrossTab(), dir + QStringLiteral("/frxReport1-week.png")));
    }


    // Looking at a plan writes nothing: no question on closing, no row changed, also when
    // "Сохранить" is pressed on the unchanged plan or on its unchanged note.
    void lookingWritesNothing_data()
    {
        QTest::addColumn<QString>("look");
        QTest::newRow("open, close") << "";
        QTest::newRow("open, Escape") << "escape";
        QTest::newRow("save unchanged") << "save";
        QTest::newRow("note saved unchanged") << "note";
        QTest::newRow("every page and view") << "views";
    }

    void lookingWritesNothing()
    {
        QFETCH(QString, look);
        TfrKrv3Plans plans;
        plansOfTheSchool(plans);
        const qw::test::DbSnapshot before = snapshot();
        m_prompts.clear();
        throughPlansTree(plans, 1, [&] {
            QVERIFY(!form()->actSavePlan->isEnabled());
            if (look == QLatin1String("save"))
                form()->actSavePlan->trigger();
            if (look == QLatin1String("note")) {
                qw::test::whenModalShown<TfrmPlanInfo>([](TfrmPlanInfo* f) { f->btnOk->click(); });
                form()->btnPlanInfo->click();
            }
            if (look == QLatin1String("views")) {
                form()->pgPlans->setCurrentIndex(1);
                form()->actPlanWeekView->trigger();
                form()->btnFormulaView->click();
                form()->btnFormulaView->click();
                form()->actPlanYearView->trigger();
                loadAll();
            }
        }, look == QLatin1String("escape"));
        QCOMPARE(m_prompts.size(), 0);
        QVERIFY2(changes(before).isEmpty(), qPrintable(changes(before).join(QLatin1Char('\n'))));
    }

    // What the user declines stays declined: the database keeps its rows, the plans tree its
    // stored record, and the next opening shows and saves the stored values, not the declined.
    void declinedStaysDeclined_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("extraStudy");   // then "Внеурочная деятельность" -> "Выбрать", not a save
        for (const char* what : {"name", "year", "status", "specs", "note", "hours", "weeks"}) {
            QTest::addRow("%s, Нет", what) << QString::fromLatin1(what) << false << int(QMessageBox::No) << false;
            QTest::addRow("%s, Escape then Нет", what)
                << QString::fromLatin1(what) << true << int(QMessageBox::No) << false;
        }
        QTest::newRow("name, Нет, then extracurricular picked")
            << "name" << false << int(QMessageBox::No) << true;
    }

    void declinedStaysDeclined()
    {
        QFETCH(QString, what);
        QFETCH(bool, escape);
        QFETCH(int, answer);
        QFETCH(bool, extraStudy);
        TfrKrv3Plans plans;
        plansOfTheSchool(plans);
        const TPlanItemRecType stored = demoPlan();
        const qw::test::DbSnapshot before = snapshot();
        m_prompts.clear();
        m_answer = answer;
        throughPlansTree(plans, 1, [&] { makeEdit(what); }, escape);
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].text, QStringLiteral("Сохранить изменения?"));
        QVERIFY2(changes(before).isEmpty(), qPrintable(changes(before).join(QLatin1Char('\n'))));
        TreeNode* node = plans.vst->focusedNode();
        QCOMPARE(node->record<TPlanItemRecType>().Name, stored.Name);
        QCOMPARE(node->record<TPlanItemRecType>().ApplyYear, stored.ApplyYear);
        QCOMPARE(node->record<TPlanItemRecType>().Info, stored.Info);

        // Another plan looked at, then this one again: the stored values, nothing to save;
        // an unrelated change saved writes that change alone.
        m_prompts.clear();
        m_answer = QMessageBox::Yes;
        throughPlansTree(plans, 2, [] {});
        throughPlansTree(plans, 1, [&] {
            QCOMPARE(form()->leName->text(), stored.Name);
            QCOMPARE(form()->seYear->value(), stored.ApplyYear);
            QCOMPARE(form()->leSpecName->text(), stored.Specs);
            QVERIFY(!form()->actSavePlan->isEnabled());
            if (extraStudy) {
                confirmExtraStudy();
                return;
            }
            qw::VirtualTree* w = form()->vstWeeksInYear;
            QVERIFY(w->treeModel()->setData(w->treeModel()->indexOf(w->rootNode(0), 1), QStringLiteral("31")));
            form()->actSavePlan->trigger();
        });
        QCOMPARE(m_prompts.size(), 0);
        QCOMPARE(changes(before), extraStudy ? QStringList{}
                                             : QStringList{QStringLiteral("KRV3_PLANWEEKSINYEAR: +0 -0 ~1")});
    }

    // "Да" writes exactly what the user changed.
    void yesWritesWhatChanged_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("changed");
        QTest::newRow("name") << "name" << QStringList{"KRV3_PLANS: +0 -0 ~1"};
        QTest::newRow("year") << "year" << QStringList{"KRV3_PLANS: +0 -0 ~1"};
        QTest::newRow("note") << "note" << QStringList{"KRV3_PLANS: +0 -0 ~1"};
        QTest::newRow("hours") << "hours" << QStringList{"KRV3_PLANHOURS: +0 -0 ~1"};
        QTest::newRow("weeks") << "weeks" << QStringList{"KRV3_PLANWEEKSINYEAR: +0 -0 ~1"};
    }

    void yesWritesWhatChanged()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, changed);
        TfrKrv3Plans plans;
        plansOfTheSchool(plans);
        const qw::test::DbSnapshot before = snapshot();
        m_answer = QMessageBox::Yes;
        throughPlansTree(plans, 1, [&] { makeEdit(what); });
        QCOMPARE(changes(before), changed);
        // the tree shows what is stored now
        QCOMPARE(plans.vst->focusedNode()->record<TPlanItemRecType>().Name, demoPlan().Name);
    }

    // "Внеурочная деятельность" with unsaved changes asks as closing does; without any it asks
    // nothing and writes nothing.
    void extraStudyAsksFirst_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<bool>("modified");
        QTest::newRow("nothing changed") << false << int(QMessageBox::Yes) << QStringList{} << false;
        QTest::newRow("Да") << true << int(QMessageBox::Yes) << QStringList{"KRV3_PLANHOURS: +0 -0 ~1"} << false;
        QTest::newRow("Нет") << true << int(QMessageBox::No) << QStringList{} << true;
        QTest::newRow("Отмена") << true << int(QMessageBox::Cancel) << QStringList{} << true;
    }

    void extraStudyAsksFirst()
    {
        QFETCH(bool, edited);
        QFETCH(int, answer);
        QFETCH(QStringList, changed);
        QFETCH(bool, modified);
        open();
        if (edited)
            editCell(row(pkPlanSubject, kMathItem), 2, QStringLiteral("55"), QStringLiteral("0"));
        const qw::test::DbSnapshot before = snapshot();
        m_prompts.clear();
        m_answer = answer;
        confirmExtraStudy();
        QCOMPARE(m_prompts.size(), edited ? 1 : 0);
        if (edited)
            QCOMPARE(m_prompts[0].text, QStringLiteral("Сохранить изменения?"));
        QCOMPARE(changes(before), changed);
        QCOMPARE(form()->Plan.Modified, modified);
        // the typed hours stay on screen whatever the answer
        if (edited)
            QCOMPARE(rec(row(pkPlanSubject, kMathItem)).HF[1], 55.0);
    }

    // Nothing to save: the window closes without a question.
    // A plan stored without a year keeps none, and a save writes the plan's properties only
    // when one of them was changed here: hours typed here leave a name that another
    // workstation gave the plan meanwhile.
    void saveWritesOnlyWhatWasEdited_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("renamedElsewhere");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("the name") << "name" << false << QStringList{"KRV3_PLANS: +0 -0 ~1"};
        QTest::newRow("hours") << "hours" << false << QStringList{"KRV3_PLANHOURS: +0 -0 ~1"};
        QTest::newRow("hours, renamed at another workstation")
            << "hours" << true << QStringList{"KRV3_PLANHOURS: +0 -0 ~1"};
    }

    void saveWritesOnlyWhatWasEdited()
    {
        QFETCH(QString, edit);
        QFETCH(bool, renamedElsewhere);
        QFETCH(QStringList, expected);
        krv3test::exec(QStringLiteral("update KRV3_PLANS set applyyear = null where id = 1"));
        open();
        const QString yearShown = form()->seYear->text();
        QVERIFY(!form()->Plan.Modified);
        if (renamedElsewhere)
            krv3test::exec(QStringLiteral("update KRV3_PLANS set name = 'Переименован на другом месте' where id = 1"));
        const QString storedName = demoPlan().Name;
        const qw::test::DbSnapshot before = snapshot();
        makeEdit(edit);
        form()->actSavePlan->trigger();
        QVERIFY(m_prompts.isEmpty());
        QVERIFY(!form()->Plan.Modified);
        QCOMPARE(changes(before), expected);
        const qw::test::TableDiff plans = snapshot().diff(before).table(QStringLiteral("KRV3_PLANS"));
        if (!plans.changed.isEmpty())
            QCOMPARE(plans.changed[0].second,
                     QString(plans.changed[0].first).replace(storedName, QStringLiteral("Отклонённое название")));
        // Shown as not set: the box offers no year below 2000.
        QCOMPARE(yearShown, QString());
    }

    // A year the box cannot show (none, or one outside the years it offers) appears as its
    // nearest offer or not at all; the user typing that very year sets it, and only it,
    // while looking at the box writes nothing.
    void typedYearIsKept_data()
    {
        QTest::addColumn<QString>("stored");  // APPLYYEAR as another program may leave it
        QTest::addColumn<QString>("typed");   // empty: the box is entered and left alone
        for (const char* stored : {"0", "null", "1999", "2051"}) {
            QTest::addRow("%s, looked at", stored) << QString::fromLatin1(stored) << QString();
            for (const char* typed : {"2000", "2050"})
                QTest::addRow("%s, %s typed", stored, typed) << QString::fromLatin1(stored) << QString::fromLatin1(typed);
        }
    }

    void typedYearIsKept()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        krv3test::exec(QStringLiteral("update KRV3_PLANS set applyyear = %1 where id = 1").arg(stored));
        TfrKrv3Plans plans;
        plansOfTheSchool(plans);
        const qw::test::DbSnapshot before = snapshot();
        m_prompts.clear();
        m_answer = QMessageBox::Yes;
        throughPlansTree(plans, 1, [&] {
            QSpinBox* year = form()->seYear;
            form()->pgPlans->setCurrentWidget(form()->tsPlanProperties);
            year->setFocus();
            year->selectAll();
            QTest::keyClicks(year, typed);
            QCOMPARE(form()->actSavePlan->isEnabled(), !typed.isEmpty());
        });
        QCOMPARE(m_prompts.size(), typed.isEmpty() ? 0 : 1);
        const QString was = stored == QLatin1String("null") ? QStringLiteral("NULL") : stored;
        QCOMPARE(snapshot().changes(before).join(QLatin1Char('\n')),
                 typed.isEmpty() ? QString() : QStringLiteral("KRV3_PLANS 1 APPLYYEAR: %1 => %2").arg(was, typed));
    }

    // The maximum load stands for every subject of the plan: a subject deleted and added
    // again, its hours typed in, counts there as before, on screen, in the print and after
    // the plan is opened again.
    void subjectAddedAgainCountsInTheBands()
    {
        open();
        qw::VirtualTree* vst = form()->vstSubjects;
        const auto bandFigures = [&] {
            QStringList out;
            for (int i = 0; i < vst->rootNodeCount(); ++i) {
                TreeNode* b = vst->rootNode(i);
                if (rec(b).Kind != pkBand)
                    continue;
                QStringList cells;
                for (int c = 1; c < vst->columnCount(); ++c)
                    cells << vst->text(b, c);
                out << rec(b).Name + QStringLiteral(": ") + cells.join(QLatin1Char('/'));
            }
            return out;
        };
        const auto printed = [] {
            dmKrv3Reports->SetPlanParams(1, 2, 1);
            return krv3test::lines(dmKrv3Reports->PrepareEduPlan());
        };
        const auto music = [&] {
            for (TreeNode* n : rowsOfKind(pkPlanSubject))
                if (rec(n).Name == QStringLiteral("Музыка") && n->parent() && rec(n->parent()).Kind == pkRegion)
                    return n;
            return static_cast<TreeNode*>(nullptr);
        };
        const QStringList figures = bandFigures();
        const QStringList print = printed();
        TreeNode* subject = music();
        QVERIFY(subject);
        const TPlanSubjectItem hours = rec(subject);

        vst->setFocusedNode(subject);
        form()->actDeletePlanItem->trigger();
        QVERIFY(!music());
        bool picked = false;
        qw::test::whenModalShown<TfrmKrv3BrowseContainer>([&](TfrmKrv3BrowseContainer* d) {
            auto* picker = d->findChild<TfrKrv3EduSubjectList*>();
            for (TreeNode* n : picker ? picker->vst->nodes() : QList<TreeNode*>())
                if (n->record<T3SubjectItem>().Name == QStringLiteral("Музыка")) {
                    picker->vst->setCheckState(n, Qt::Checked);
                    picked = true;
                }
            d->accept();
        });
        form()->actAddEduSubject->trigger();
        QVERIFY(picked);
        subject = music();
        QVERIFY(subject);
        for (int p = 1; p <= 4; ++p)
            editCell(subject, p, QString::number(hours.HF[p - 1]), QString::number(hours.HS[p - 1]));
        form()->actSavePlan->trigger();
        QCOMPARE(m_prompts.size(), 1);  // "Удалить элемент?"
        QCOMPARE(bandFigures(), figures);
        QCOMPARE(printed(), print);
        open();
        QCOMPARE(bandFigures(), figures);
    }

    // The note is named as the window names the plan, a name being typed included.
    void noteNamedAsTheWindowShowsThePlan()
    {
        open();
        form()->leName->setText(QStringLiteral("Учебный план 2025/2026"));
        QString caption, title;
        qw::test::whenModalShown<TfrmPlanInfo>([&](TfrmPlanInfo* f) {
            caption = f->windowTitle();
            title = f->Title;
            f->reject();
        });
        form()->btnPlanInfo->click();
        const QString expected = QStringLiteral("Пояснительная записка к учебному плану: \rУчебный план 2025/2026");
        QCOMPARE(caption, expected);
        QCOMPARE(title, expected);
    }

    // An activity's week, like a subject's, is its yearly hours over the grade's study weeks.
    void activitiesInTheWeekView()
    {
        open();
        loadAll();
        qw::VirtualTree* vst = form()->vstSubjects;
        TreeNode* activity = firstOfKind(pkExtraActivity);
        QVERIFY(activity);
        const TPlanWeekTexts weeks = form()->WeekTexts(form()->vstWeeksInYear);
        form()->actPlanWeekView->trigger();
        QVERIFY(form()->WeekView());
        double total = 0;
        for (int p = 1; p <= 4; ++p) {
            const double year = rec(activity).HF[p - 1] + rec(activity).HR[p - 1] + rec(activity).HS[p - 1];
            QVERIFY(year > 0);
            const double week = year / weeks[p - 1].toInt();
            total += week;
            QCOMPARE(vst->text(activity, form()->ColumnOfParallel(p)), PlanCalc::NumberText(week));
        }
        QCOMPARE(vst->text(activity, 12), PlanCalc::NumberText(total));
    }

    void closeWithoutChanges()
    {
        open();
        form()->actSavePlan->trigger();
        m_prompts.clear();
        form()->btnClose->click();
        QCOMPARE(m_prompts.size(), 0);
        QVERIFY(!form()->isVisible());
    }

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
        loadAll();
        const QList<TreeNode*> units = rowsOfKind(pkDidacticUnit);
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
