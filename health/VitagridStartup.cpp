#include "health/VitagridStartup.h"

#include "health/TfrmMain.h"
#include "health/TfrmParams.h"
#include "health/TfrmSelectData.h"
#include "health/TfrmSetPeriod.h"

void CreateVitagridForms()
{
    frmMain = new TfrmMain;
    frmParams = new TfrmParams(frmMain);
    frmSetPeriod = new TfrmSetPeriod(frmMain);
    frmSelectData = new TfrmSelectData(frmMain);
}

void FreeVitagridForms()
{
    // The dialogs are the main window's children and go with it.
    delete frmMain;
    frmParams = nullptr;
    frmSetPeriod = nullptr;
    frmSelectData = nullptr;
}
