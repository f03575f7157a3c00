// Pictures of the fundamental-core and results-of-mastering trees for a person to look at,
// run under Xvfb: the first view with the core expanded down to linked units, the second
// view with a result expanded down to its planned results, and the editing window of the
// results tree. Usage: krv3_cores_screenshot <picture prefix>
#include "model/Krv3Startup.h"
#include "model/TfrKrv3CoreResTree.h"
#include "model/TfrKrv3CoreTree.h"
#include "model/TfrmKrv3EditorContainer.h"
#include "model/TfrmKrv3Main.h"
#include "platform/ui/Application.h"
#include "tests/support/ScreenGrab.h"

#include <QAction>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

namespace {

void save(const QString& path)
{
    qw::test::grabScreen(path);
}

// Expands the path of ids from the top (core or results records).
template <typename Record>
void expandPath(qw::VirtualTree* vst, const QList<int>& ids)
{
    qw::TreeNode* node = nullptr;
    for (int id : ids) {
        const int n = node ? node->childCount() : vst->rootNodeCount();
        qw::TreeNode* next = nullptr;
        for (int i = 0; i < n && !next; ++i) {
            qw::TreeNode* c = node ? node->child(i) : vst->rootNode(i);
            if (c->template record<Record>().ID == id)
                next = c;
        }
        if (!next)
            return;
        vst->expandNode(next);
        node = next;
    }
    vst->setFocusedNode(node);
}

template <typename Frame>
Frame* frameOfView(int tab)
{
    for (const auto& v : frmKrv3Main->views()) {
        if (v->TabSheet != frmKrv3Main->pcViews->widget(tab))
            continue;
        for (const auto& w : v->Windows)
            if (auto* f = qobject_cast<Frame*>(w->Frame))
                return f;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("КОРВЕЛ 3"));
    QApplication::setApplicationDisplayName(QStringLiteral("КОРВЕЛ 3"));
    qw::test::answerNoToQuestions();
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("korvel3-cores");
    CreateKrv3Forms();
    frmKrv3Main->show();
    QTimer::singleShot(300, [] {
        frmKrv3Main->actConnect->trigger();
        if (auto* core = frameOfView<TfrKrv3CoreTree>(0))
            expandPath<T3CoreItem>(core->vst, {3012, 3024, 3025, 3026});
    });
    QTimer::singleShot(1000, [prefix] {
        save(prefix + QStringLiteral("-core.png"));
        frmKrv3Main->pcViews->setCurrentIndex(1);
        if (auto* results = frameOfView<TfrKrv3CoreResTree>(1)) {
            expandPath<T3StudyResItem>(results->vst, {3, 1004, 6009});
            expandPath<T3StudyResItem>(results->vst, {3, 1004, 6009, 6009});
            results->vst->setFocus();
        }
    });
    QTimer::singleShot(1700, [prefix] {
        save(prefix + QStringLiteral("-results.png"));
        QTimer::singleShot(700, [prefix] {
            if (auto* ed = qobject_cast<TfrmKrv3EditorContainer*>(QApplication::activeModalWidget())) {
                if (auto* results = qobject_cast<TfrKrv3CoreResTree*>(ed->Frame))
                    expandPath<T3StudyResItem>(results->vst, {1});
                QTimer::singleShot(400, [prefix, ed] {
                    save(prefix + QStringLiteral("-editor.png"));
                    ed->reject();
                });
            }
        });
        frmKrv3Main->actShowEditWindow->trigger();
        QTimer::singleShot(200, [] { QApplication::quit(); });
    });
    const int rc = app.exec();
    delete frmKrv3Main;
    return rc;
}
