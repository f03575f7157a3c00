#include "programme/TszStartup.h"

#include "model/TdmKrv3.h"
#include "model/TfrmLogin.h"
#include "programme/TfrmSetupConnections.h"
#include "programme/TfrmTszMain.h"

void CreateTszForms()
{
    frmTszMain = new TfrmTszMain;
    frmLogin = new TfrmLogin(frmTszMain);
    frmSetupConnections = new TfrmSetupConnections(frmTszMain);
    dmKrv3 = new TdmKrv3(frmTszMain);
}
