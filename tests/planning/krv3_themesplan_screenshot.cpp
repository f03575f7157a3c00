// A picture of the thematic-plan editor for a person to look at, run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x800x24" krv3_themesplan_screenshot editor.png properties.png
// The demo plan of Русский язык with a theme of grade 1 opened down to its groups, and the
// properties page.
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3PlanningInstall.h"
#include "planning/TfrmThemesPlan.h"
#include "platform/db/SqlCommand.h"
#include "platform/ui/Application.h"
#include "platform/ui/VirtualTree.h"
#include "tests/support/ScreenGrab.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

namespace {

// Wraps the shared screen-grab helper so that each timer step below only has to name its output
// file.
void grab(const QString& file) { qw::test::grabScreen(file); }

QString arg(int argc, char** argv, int i, const char* fallback)
{
    // Argument i is used when the command line has it; otherwise the fixed fallback name is used.
    // fromLocal8Bit decodes a path typed in the local encoding.
    return argc > i ? QString::fromLocal8Bit(argv[i]) : QString::fromLatin1(fallback);
}

} // namespace

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("КОРВЕЛ 3"));
    // Every yes/no question the forms ask while starting and connecting gets No, so the timed
    // steps are never held up by a modal box.
    qw::test::answerNoToQuestions();
    const QString editor = arg(argc, argv, 1, "editor.png");
    const QString properties = arg(argc, argv, 2, "properties.png");
    InstallKrv3Planning();
    CreateKrv3Forms();
    frmKrv3Main->show();
    // The three timers fire inside app.exec(). The 300 ms delay lets the main window appear before
    // connecting. The captures at 3500 and 4500 ms assume the plan has loaded and been drawn by
    // then.
    QTimer::singleShot(300, [&] {
        frmKrv3Main->actConnect->trigger();
        T3ThemePlan plan;
        qw::SqlCommand& q = dmKrv3->IBSQL1;
        // Reads the ID, band and subject of a plan whose name starts with the subject at stage 1.
        // Only the current row after execQuery is taken.
        dmKrv3->Read([&] {
            q.setSql(QStringLiteral("select p.id, p.planbandid, b.subjectid from KRV_THEMEPLANS p join KRV3_TPBANDS b "
                                    "on b.id = p.planbandid where p.name starting with 'Русский язык' "
                                    "and b.edustageid = 1"));
            q.execQuery();
            plan.ID = q.field(0).asInteger();
            plan.PlanBandID = q.field(1).asInteger();
            plan.SubjectID = q.field(2).asInteger();
            q.close();
        });
        QString err;
        dmKrv3->GetThemePlan(plan, err);
        // The record is marked as existing and given its stage, metaprogram and subject name
        // before the form loads it.
        plan.IsNew = 0;
        plan.MetaprogramID = 2;
        plan.EduStageID = 1;
        plan.SubjectName = QStringLiteral("Русский язык");
        frmThemesPlan->LoadThemePlan(plan);
        frmThemesPlan->pcThemePlan->setCurrentIndex(1);
        frmThemesPlan->show();
        qw::VirtualTree* vst = frmThemesPlan->vstTPItems;
        qw::TreeNode* first = vst->rootNode(0);
        vst->expandNode(first);
        // The theme opened is the last child of the first root node; its groups are then expanded.
        qw::TreeNode* theme = first->child(first->childCount() - 1);
        vst->expandNode(theme);
        for (int i = 0; i < theme->childCount(); ++i)
            if (theme->child(i)->hasChildren())
                vst->expandNode(theme->child(i));
        // Goes one level further, into the first child of the theme's third group.
        vst->expandNode(theme->child(2)->child(0));
        vst->setFocusedNode(theme);
        // Brings the form's actions up to date with the focused theme before the picture is taken.
        frmThemesPlan->UpdateActions();
    });
    QTimer::singleShot(3500, [&] {
        grab(editor);
        frmThemesPlan->pcThemePlan->setCurrentIndex(0);
    });
    QTimer::singleShot(4500, [&] {
        grab(properties);
        // Ends app.exec(), whose result main returns.
        app.quit();
    });
    return app.exec();
}
