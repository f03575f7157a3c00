// Pictures of the curriculum editor for a person to look at, run under Xvfb at a laptop's
// size:
//   xvfb-run -a -s "-screen 0 1280x800x24" krv3_plan_screenshot formula.png [year.png [editor.png [props.png]]]
// The approved demo curriculum's hours grid in the formula view, in the year view, with the
// cell editor open on a subject, and the properties page, each at the size the editor opens
// with and taken once the window is painted. Nothing is changed, so the editor closes
// without a question; a question asked anyway ends the tool with exit code 3.
#include "model/Krv3Startup.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3PlanReads.h"
#include "planning/TfrmKrv3Plan.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualTree.h"
#include "tests/support/ScreenGrab.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

void grab(const QString& file)
{
    if (!file.isEmpty())
        qw::test::grabScreen(file);
}

QString arg(int argc, char** argv, int i)
{
    return argc > i ? QString::fromLocal8Bit(argv[i]) : QString();
}

} // namespace

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("КОРВЕЛ 3"));
    CreateKrv3Forms();
    int asked = 0;
    qw::Messages::setPromptHandler([&asked](const qw::Prompt&) {
        ++asked;
        return int(QMessageBox::No);
    });
    frmKrv3Main->show();
    QTimer::singleShot(300, [] {
        frmKrv3Main->actConnect->trigger();
        CreateKrv3PlanForm();
        frmKrv3Plan->LoadStatuses();
        const auto plans = Krv3PlanReads::Plans(1, 2);
        if (!plans.empty())
            frmKrv3Plan->OpenPlan(plans.front());
        frmKrv3Plan->pgPlans->setCurrentWidget(frmKrv3Plan->tsPlanSubjects);
        frmKrv3Plan->btnFormulaView->setChecked(true);
        frmKrv3Plan->show();
    });
    QTimer::singleShot(1300, [&] {
        grab(arg(argc, argv, 1));
        frmKrv3Plan->btnFormulaView->setChecked(false);
        frmKrv3Plan->vstSubjects->viewport()->update();
    });
    QTimer::singleShot(2000, [&] {
        grab(arg(argc, argv, 2));
        for (qw::TreeNode* n : frmKrv3Plan->vstSubjects->nodes())
            if (n->record<TPlanSubjectItem>().Kind == pkPlanSubject) {
                frmKrv3Plan->vstSubjects->editNode(n, 2);
                break;
            }
    });
    QTimer::singleShot(2700, [&] {
        grab(arg(argc, argv, 3));
        frmKrv3Plan->vstSubjects->cancelEditNode();
        frmKrv3Plan->pgPlans->setCurrentWidget(frmKrv3Plan->tsPlanProperties);
    });
    QTimer::singleShot(3400, [&] {
        grab(arg(argc, argv, 4));
        frmKrv3Plan->btnClose->click();
        app.quit();
    });
    const int code = app.exec();
    return asked > 0 ? 3 : code;
}
