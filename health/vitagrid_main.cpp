/*
 * Starts the program: it builds the windows, shows the main one, runs the event loop, and frees
 * the windows before returning the loop's exit code.
 */
#include "health/TfrmMain.h"
#include "health/VitagridStartup.h"
#include "platform/ui/Application.h"

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("Мониторинг здоровья учащихся"));
    QApplication::setApplicationDisplayName(QStringLiteral("Мониторинг здоровья учащихся"));
    CreateVitagridForms();
    frmMain->show();
    const int rc = app.exec();
    FreeVitagridForms();
    return rc;
}
