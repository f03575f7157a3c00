// Pictures of the exchange windows for a person to look at, run under Xvfb with the demo
// databases beside the program (scripts/demo):
//   xvfb-run -a -s "-screen 0 1024x700x24" krv3_exchange_screenshot subject.png vptg.png plans.png progress.png
// The demo subject, its planned results and its band are exported to a temporary folder and
// opened again: the three import dialogs as the imports show them (the theme plans with
// the first plan opened down to a theme's units and works), then a progress window part
// way through. Every dialog is cancelled; nothing is written.
#include "model/Krv3Startup.h"
#include "model/TdmXML.h"
#include "model/TfrmKrv3ImportThemePlans.h"
#include "model/TfrmProgress.h"
#include "model/TfrmKrv3Main.h"
#include "platform/ui/Application.h"
#include "platform/ui/VirtualTree.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr int DemoSubject = 10007;
constexpr int DemoBand = 10215;

void grab(const QString& file)
{
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

// Grabs the screen once the import's dialog shows, then cancels it.
void grabDialog(const QString& file, const std::function<void(QDialog*)>& prepare = {})
{
    QTimer::singleShot(400, [=] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        if (prepare)
            prepare(d);
        QTimer::singleShot(300, [=] {
            grab(file);
            d->reject();
        });
    });
}

// The first plan, its first parallel and that parallel's first theme opened.
void openFirstTheme(QDialog*)
{
    qw::VirtualTree* tree = frmKrv3ImportThemePlans->vstTPItems;
    if (tree->rootNodeCount() == 0)
        return;
    qw::TreeNode* plan = tree->rootNode(0);
    tree->setCheckState(plan, Qt::Checked);
    tree->expandNode(plan);
    for (int i = 0; i < plan->childCount(); ++i) {
        qw::TreeNode* parallel = plan->child(i);
        if (!parallel->hasChildren())
            continue;
        tree->expandNode(parallel);
        if (parallel->childCount() > 0) {
            qw::TreeNode* theme = parallel->child(0);
            tree->expandNode(theme);
            for (int j = 0; j < theme->childCount(); ++j)
                tree->expandNode(theme->child(j));
        }
        break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("КОРВЕЛ 3"));
    const auto arg = [&](int i, const char* fallback) {
        return argc > i ? QString::fromLocal8Bit(argv[i]) : QString::fromLatin1(fallback);
    };
    const QString subject = arg(1, "import-subject.png");
    const QString vptg = arg(2, "import-vptg.png");
    const QString plans = arg(3, "import-themeplans.png");
    const QString progress = arg(4, "progress.png");
    QTemporaryDir dir;
    CreateKrv3Forms();
    frmKrv3Main->resize(1000, 650);
    frmKrv3Main->move(10, 10);
    frmKrv3Main->show();

    QTimer::singleShot(300, [&] {
        frmKrv3Main->actConnect->trigger();
        QString file;
        dmXML->ChooseFile = [&file](bool) { return file; };
        file = dir.filePath(QStringLiteral("subject.krv3"));
        dmXML->ExportSubject(DemoSubject);
        grabDialog(subject);
        dmXML->ImportSubject(DemoSubject);

        file = dir.filePath(QStringLiteral("vptgs.krv3"));
        dmXML->ExportVPTGs(DemoSubject);
        grabDialog(vptg);
        dmXML->ImportVPTGs(DemoSubject);

        file = dir.filePath(QStringLiteral("plans.krv3"));
        dmXML->ExportThemePlans(DemoBand, true, 0);
        grabDialog(plans, openFirstTheme);
        dmXML->ImportThemePlans(DemoBand);

        auto* window = new TfrmProgress(QStringLiteral("Импорт предмета..."), 8);
        window->Start();
        for (int i = 0; i < 3; ++i)
            window->StepIt();
        QTimer::singleShot(500, [=, &app] {
            grab(progress);
            delete window;
            app.quit();
        });
    });
    const int rc = app.exec();
    delete frmKrv3Main;
    return rc;
}
