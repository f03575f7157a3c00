/*
 * Creates tessora's forms, shows the main window and runs the event loop, deleting the window
 * before returning the exit code.
 */
#include "platform/ui/Application.h"
#include "programme/TfrmTszMain.h"
#include "programme/TszStartup.h"

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("ТЕССОРА"));
    QApplication::setApplicationDisplayName(QStringLiteral("ТЕССОРА"));
    CreateTszForms();
    frmTszMain->show();
    const int rc = app.exec();
    delete frmTszMain;
    return rc;
}
