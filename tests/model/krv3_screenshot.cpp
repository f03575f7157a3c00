// Starts korvel3's windows as the program does, connects, opens the "Файл" menu and
// saves a picture of the screen: for a person to look at, run under Xvfb by scripts/screenshot.
// With a view number after the picture's name it shows that view instead, the first item
// of every docked tree opened.
#include "model/Krv3Startup.h"
#include "model/TfrKrv3Tree.h"
#include "model/TfrmKrv3Main.h"
#include "platform/ui/Application.h"
#include "tests/support/ScreenGrab.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("КОРВЕЛ 3"));
    QApplication::setApplicationDisplayName(QStringLiteral("КОРВЕЛ 3"));
    qw::test::answerNoToQuestions();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("korvel3.png");
    const int view = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : -1;
    CreateKrv3Forms();
    frmKrv3Main->show();
    QTimer::singleShot(300, [view] {
        frmKrv3Main->actConnect->trigger();
        if (view < 0) {
            QMenu* file = frmKrv3Main->menuBar()->actions().constFirst()->menu();
            file->popup(frmKrv3Main->mapToGlobal(frmKrv3Main->menuBar()->geometry().bottomLeft()));
            return;
        }
        frmKrv3Main->pcViews->setCurrentIndex(view);
        if (TWindowViewObject* v = frmKrv3Main->ActiveView()) {
            for (const auto& w : v->Windows) {
                if (w->Frame && w->Frame->vst->rootNodeCount() > 0) {
                    qw::TreeNode* first = w->Frame->vst->rootNode(0);
                    w->Frame->vst->expandNode(first);
                    if (first->childCount() > 0)
                        w->Frame->vst->expandNode(first->child(0));
                }
            }
        }
    });
    QTimer::singleShot(1500, [&] {
        qw::test::grabScreen(out);
        app.quit();
    });
    const int rc = app.exec();
    delete frmKrv3Main;
    return rc;
}
