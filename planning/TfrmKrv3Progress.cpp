/*
 * Gives the shared report progress window the name frmKrv3Progress, and clears the global pointer
 * when that instance is destroyed.
 */
#include "planning/TfrmKrv3Progress.h"

TfrmKrv3Progress* frmKrv3Progress = nullptr;

TfrmKrv3Progress::TfrmKrv3Progress(QWidget* Owner)
    : qw::ReportProgressWindow(Owner)
{
    setObjectName(QStringLiteral("frmKrv3Progress"));
}

TfrmKrv3Progress::~TfrmKrv3Progress()
{
    if (frmKrv3Progress == this)
        frmKrv3Progress = nullptr;
}
