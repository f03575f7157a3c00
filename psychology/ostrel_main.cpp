/*
 * Starts the application under its display name; if StartOstrel fails it returns 0 at once,
 * otherwise it shows the main window, runs the event loop and calls FinishOstrel before returning
 * the loop's code.
 */
#include "platform/ui/Application.h"
#include "psychology/OstrelStartup.h"
#include "psychology/TfrmMain.h"

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("ОСТРЕЛ"));
    QApplication::setApplicationDisplayName(QStringLiteral("ОСТРЕЛ"));
    if (!StartOstrel())
        return 0;
    frmMain->show();
    const int rc = app.exec();
    FinishOstrel();
    return rc;
}
