/*
 * Starts the program: installs the planning hooks before the forms are created, shows the main
 * form, runs the event loop, then deletes the main form.
 */
#include "model/Krv3Startup.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3PlanningInstall.h"
#include "platform/ui/Application.h"

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("КОРВЕЛ 3"));
    QApplication::setApplicationDisplayName(QStringLiteral("КОРВЕЛ 3"));
    InstallKrv3Planning();
    CreateKrv3Forms();
    frmKrv3Main->show();
    const int rc = app.exec();
    delete frmKrv3Main;
    return rc;
}
