// Pictures of the thematic-plan windows for a person to look at, run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x800x24" krv3_themes_screenshot title.png titlepage.jpg plans.png theme.png
// The window of the title-page texts with the demo texts, its preview page as a picture,
// the theme-plans tree with a plan opened down to its units, and the theme dialog.
#include "model/Krv3Startup.h"
#include "model/TfrmKrv3EditorContainer.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3PlanningInstall.h"
#include "planning/TfrKrv3ThemePlans.h"
#include "planning/TfrmSetupThemePlanTitle.h"
#include "planning/TfrmThemeProp.h"
#include "platform/report/ReportExporter.h"
#include "platform/ui/Application.h"
#include "tests/support/ScreenGrab.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>

namespace {

void grab(const QString& file) { qw::test::grabScreen(file); }

QString arg(int argc, char** argv, int i, const char* fallback)
{
    return argc > i ? QString::fromLocal8Bit(argv[i]) : QString::fromLatin1(fallback);
}

// Opens the first plan of the band with this name and every level under it.
void openPlan(TfrKrv3ThemePlans* f, const QString& bandName)
{
    for (int i = 0; i < f->vst->rootNodeCount(); ++i) {
        qw::TreeNode* band = f->vst->rootNode(i);
        if (band->record<TPlanSubjectItem>().Name != bandName)
            continue;
        f->vst->expandNode(band);
        for (int p = 0; p < band->childCount(); ++p) {
            if (!band->child(p)->record<TPlanSubjectItem>().Name.contains(QStringLiteral("1-4")))
                continue;
            for (qw::TreeNode* n = band->child(p); n; n = f->vst->nextNode(n)) {
                if (n != band->child(p) && n->parent() == band)
                    break;
                f->vst->expandNode(n);
            }
            f->vst->setFocusedNode(band->child(p));
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("КОРВЕЛ 3"));
    qw::test::answerNoToQuestions();
    const QString title = arg(argc, argv, 1, "title.png");
    const QString page = arg(argc, argv, 2, "titlepage.jpg");
    const QString plans = arg(argc, argv, 3, "plans.png");
    const QString theme = arg(argc, argv, 4, "theme.png");
    InstallKrv3Planning();
    CreateKrv3Forms();
    frmKrv3Main->show();
    TfrmSetupThemePlanTitle* setup = nullptr;
    QTimer::singleShot(300, [&] {
        frmKrv3Main->actConnect->trigger();
        setup = new TfrmSetupThemePlanTitle(frmKrv3Main);
        setup->LoadTitleTexts();
        setup->PageControl1->setCurrentIndex(2);
        setup->show();
    });
    QTimer::singleShot(1300, [&] {
        grab(title);
        qw::JpegExporter().exportReport(setup->PrepareReport(), page);
        setup->close();
        auto* ed = new TfrmKrv3EditorContainer(frmKrv3Main);
        auto* frame = new TfrKrv3ThemePlans(ed->pnl);
        ed->pnl->layout()->addWidget(frame);
        ed->Frame = frame;
        ed->setWindowTitle(QStringLiteral("Тематические планы"));
        ed->BuildToolbar(frame->editActions());
        frame->SetEduStageID(1);
        // The school's own system, where the demo plans are.
        frame->SetMetaprogramID(2);
        frame->Initialize();
        frame->vst->setColumnWidth(0, 520);
        ed->show();
        openPlan(frame, QStringLiteral("Математика"));
    });
    QTimer::singleShot(2300, [&] {
        grab(plans);
        TThemePlanItem item;
        item.Kind = 14;
        item.Num = 2;
        item.Hours = 62.5;
        item.Name = QStringLiteral("Букварный период. Звуки и буквы");
        item.Text = QStringLiteral("Гласные и согласные звуки, их обозначение буквами.");
        frmThemeProp->SetItem(item);
        frmThemeProp->InitDialog(1);
        frmThemeProp->show();
    });
    QTimer::singleShot(3000, [&] {
        grab(theme);
        app.quit();
    });
    return app.exec();
}
