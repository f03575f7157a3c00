// Starts korvel3's windows as the program does, connects, opens the "Файл" menu and
// saves a picture of the screen: for a person to look at, run under Xvfb by scripts/screenshot.
#include "model/Krv3Startup.h"
#include "model/TfrmKrv3Main.h"
#include "platform/ui/Application.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("КОРВЕЛ 3"));
    QApplication::setApplicationDisplayName(QStringLiteral("КОРВЕЛ 3"));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("korvel3.png");
    CreateKrv3Forms();
    frmKrv3Main->resize(1000, 650);
    frmKrv3Main->move(10, 10);
    frmKrv3Main->show();
    QTimer::singleShot(300, [] {
        frmKrv3Main->actConnect->trigger();
        QMenu* file = frmKrv3Main->menuBar()->actions().constFirst()->menu();
        file->popup(frmKrv3Main->mapToGlobal(frmKrv3Main->menuBar()->geometry().bottomLeft()));
    });
    QTimer::singleShot(1500, [&] {
        QGuiApplication::primaryScreen()->grabWindow(0).save(out);
        app.quit();
    });
    const int rc = app.exec();
    delete frmKrv3Main;
    return rc;
}
