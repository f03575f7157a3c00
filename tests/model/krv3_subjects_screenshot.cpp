// Pictures of the subjects tree for a person to look at, run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x800x24" krv3_subjects_screenshot docked.png editor.png [synced.png [results.png]]
// The first shows the main window with the subjects window opened down to a unit's links,
// the second the editing window of the subjects tree with its tool bar, the third the
// planned-results window synchronised with a unit, every level open, the fourth the
// editing window of the planned results with a planned result's dialog on its skills.
#include "model/Krv3Frames.h"
#include "model/Krv3Startup.h"
#include "model/TfrKrv3Subjects.h"
#include "model/TfrKrv3VeaPlanTG.h"
#include "model/TfrmKrv3EditorContainer.h"
#include "model/TfrmKrv3VEAPTGProperties.h"
#include "model/TfrmKrv3Main.h"
#include "platform/ui/Application.h"
#include "tests/support/ScreenGrab.h"

#include <QAction>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

namespace {

qw::TreeNode* open(TfrKrv3Tree* f, qw::TreeNode* parent, int id)
{
    const int count = parent ? parent->childCount() : f->vst->rootNodeCount();
    for (int i = 0; i < count; ++i) {
        qw::TreeNode* n = parent ? parent->child(i) : f->vst->rootNode(i);
        if (n->record<T3SubjectItem>().ID == id) {
            f->vst->expandNode(n);
            return n;
        }
    }
    return nullptr;
}

// Mathematics, its first section and a unit with every kind of link folder, all open.
void openUnit(TfrKrv3Tree* f)
{
    qw::TreeNode* unit = open(f, open(f, open(f, nullptr, 1004), 1110), 2026);
    if (!unit)
        return;
    for (int i = 0; i < unit->childCount(); ++i)
        f->vst->expandNode(unit->child(i));
    f->vst->setFocusedNode(unit->child(unit->childCount() - 1));
    f->vst->scrollTo(f->vst->treeModel()->indexOf(unit));
}

void grab(const QString& file)
{
    qw::test::grabScreen(file);
}

} // namespace

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("КОРВЕЛ 3"));
    qw::test::answerNoToQuestions();
    const QString docked = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("subjects.png");
    const QString editor = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("subjects-editor.png");
    CreateKrv3Forms();
    frmKrv3Main->show();
    TfrmKrv3EditorContainer* ed = nullptr;
    QTimer::singleShot(300, [] {
        frmKrv3Main->actConnect->trigger();
        for (const auto& w : frmKrv3Main->views().front()->Windows) {
            if (w->WindowType == wtSubjects && w->Frame) {
                w->Frame->vst->setColumnWidth(0, 420);
                openUnit(w->Frame);
            }
        }
    });
    QTimer::singleShot(1300, [&] {
        grab(docked);
        ed = new TfrmKrv3EditorContainer(frmKrv3Main);
        auto* frame = new TfrKrv3Subjects(ed->pnl);
        ed->pnl->layout()->addWidget(frame);
        ed->Frame = frame;
        ed->BuildToolbar(frame->editActions());
        frame->Initialize();
        ApplyDockedFrameSettings(frame, wtSubjects, 1);
        frame->vst->setColumnWidth(0, 420);
        ed->show();
        openUnit(frame);
    });
    const QString synced = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    QTimer::singleShot(2300, [&] {
        grab(editor);
        if (synced.isEmpty()) {
            app.quit();
            return;
        }
        ed->close();
        // Synchronise on unit 2025 and open every level of the planned results it reaches.
        TfrKrv3Tree* subjects = nullptr;
        TfrKrv3Tree* planned = nullptr;
        for (const auto& w : frmKrv3Main->views().front()->Windows) {
            if (w->WindowType == wtSubjects)
                subjects = w->Frame;
            if (w->WindowType == wtVeaPlanTG)
                planned = w->Frame;
        }
        if (!subjects || !planned)
            return;
        subjects->vst->collapseAll();
        qw::TreeNode* unit = open(subjects, open(subjects, open(subjects, nullptr, 1004), 1110), 2025);
        subjects->vst->setFocusedNode(unit);
        subjects->vst->setFocus();
        frmKrv3Main->actSync->trigger();
        planned->vst->setColumnWidth(0, 360);
        for (qw::TreeNode* n = planned->vst->firstNode(); n; n = planned->vst->nextNode(n))
            planned->vst->expandNode(n);
    });
    const QString results = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    QTimer::singleShot(3300, [&] {
        if (!synced.isEmpty())
            grab(synced);
        if (results.isEmpty()) {
            app.quit();
            return;
        }
        ed = new TfrmKrv3EditorContainer(frmKrv3Main);
        auto* frame = new TfrKrv3VeaPlanTG(ed->pnl);
        ed->pnl->layout()->addWidget(frame);
        ed->Frame = frame;
        ed->BuildToolbar(frame->editActions());
        frame->Initialize();
        frame->SetVptgSetID(5004);
        frame->vst->setColumnWidth(0, 480);
        ed->show();
        for (qw::TreeNode* n = frame->vst->firstNode(); n; n = frame->vst->nextNode(n)) {
            if (n->record<T3VEAPlanTGItem>().Kind == NodeKind::VptgFolder)
                frame->vst->expandNode(n);
        }
        // The dialog of a planned result on its skills page, over the editing window.
        QTimer::singleShot(500, [&, frame] {
            auto* dlg = new TfrmKrv3VEAPTGProperties(ed);
            dlg->InitDialog();
            T3VEAPlanTGItem item;
            for (qw::TreeNode* n = frame->vst->firstNode(); n; n = frame->vst->nextNode(n))
                if (n->record<T3VEAPlanTGItem>().ID == 5203)
                    item = n->record<T3VEAPlanTGItem>();
            dlg->SetItem(item);
            dlg->LoadConcretes(item.ID);
            dlg->PC->setCurrentWidget(dlg->tsConcret);
            dlg->show();
        });
    });
    QTimer::singleShot(4800, [&] {
        if (!results.isEmpty())
            grab(results);
        app.quit();
    });
    const int rc = app.exec();
    delete frmKrv3Main;
    return rc;
}
