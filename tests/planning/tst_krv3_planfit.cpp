// The curriculum editor at the size it opens with, on a laptop's 1280x800 screen and a
// projector's 1024x768, with the demo model's approved plan open: the window lies within the
// screen, its tool bars show every command, no header caption is cut, and the grid's columns
// take what they show (the subjects' names whole, "Всего" no wider than its numbers need).
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3PlanReads.h"
#include "planning/TfrmKrv3Plan.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualTree.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/WindowFit.h"

#include <QHeaderView>
#include <QToolBar>
#include <QTabWidget>
#include <QtTest>

class TestKrv3PlanFit : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    QList<qw::Prompt> m_prompts;

private slots:
    void init()
    {
        qw::test::recordPrompts(m_prompts);
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
        CreateKrv3PlanForm();
    }

    void cleanup()
    {
        delete frmKrv3Plan;
        delete frmKrv3Main;
        m_file.reset();
        qw::Messages::setPromptHandler({});
    }

    void editorFits_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("page");
        QTest::newRow("grid, grades I-IV") << 1 << 1;
        QTest::newRow("properties, grades I-IV") << 1 << 0;
        QTest::newRow("grid, grades V-IX") << 2 << 1;
    }

    void editorFits()
    {
        QFETCH(int, stage);
        QFETCH(int, page);
        TfrmKrv3Plan* f = frmKrv3Plan;
        f->LoadStatuses();
        if (stage == 1) {
            const std::vector<TPlanItemRecType> plans = Krv3PlanReads::Plans(1, 2);
            QVERIFY(!plans.empty());
            f->OpenPlan(plans.front());
        } else {
            TPlanItemRecType plan;
            plan.IsNew = true;
            plan.EduStageID = stage;
            plan.MetaprogramID = 2;
            f->OpenPlan(plan);
        }
        f->pgPlans->setCurrentIndex(page);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        const QStringList problems = qw::test::windowFitProblems(f);
        if (qEnvironmentVariableIsSet("QW_DEBUG_FIT")) {
            qDebug() << "window" << f->geometry() << "bar" << f->tbPlanSubjects->geometry();
            for (QAction* a : f->tbPlanSubjects->actions())
                if (QWidget* w = f->tbPlanSubjects->widgetForAction(a))
                    qDebug() << a->iconText() << w->sizeHint() << w->geometry() << w->isVisible();
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        if (page == 0)
            return;
        // Every subject's name is whole in its column; "Всего" is as wide as its numbers.
        qw::VirtualTree* vst = f->vstSubjects;
        const QFontMetrics fm(vst->font());
        for (qw::TreeNode* n : vst->nodes()) {
            const TPlanSubjectItem& r = n->record<TPlanSubjectItem>();
            if (r.Kind != pkPlanSubject || !n->parent())
                continue;
            const int room = vst->header()->sectionSize(0) - vst->indentation() * (n->level() + 1);
            const int needed = fm.horizontalAdvance(r.Name) + vst->iconSize().width() + 12;
            QVERIFY2(room >= needed, qPrintable(QStringLiteral("%1: %2 px of %3").arg(r.Name).arg(room).arg(needed)));
        }
        const int total = vst->header()->sectionSize(PlanParallels + 1);
        const int parallel = vst->header()->sectionSize(f->ColumnOfParallel(stage == 1 ? 1 : 5));
        QVERIFY2(total <= parallel + 10, qPrintable(QStringLiteral("%1 px beside %2").arg(total).arg(parallel)));
        QCOMPARE(m_prompts.size(), 0);
    }
};

QTEST_MAIN(TestKrv3PlanFit)
#include "tst_krv3_planfit.moc"
