/*
 * Creates the main window first and passes it as the parent of every dialog and module made after
 * it.
 */
#include "programme/TszStartup.h"

#include "model/TdmKrv3.h"
#include "model/TfrmLogin.h"
#include "programme/TdmWordReports.h"
#include "programme/TfrmMessage.h"
#include "programme/TfrmSetupConnections.h"
#include "programme/TfrmTszMain.h"

void CreateTszForms()
{
    frmTszMain = new TfrmTszMain;
    frmLogin = new TfrmLogin(frmTszMain);
    frmSetupConnections = new TfrmSetupConnections(frmTszMain);
    dmWordReports = new TdmWordReports(frmTszMain);
    frmMessage = new TfrmMessage(frmTszMain);
    dmKrv3 = new TdmKrv3(frmTszMain);
}
