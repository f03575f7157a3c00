#include "model/Krv3Startup.h"

#include "model/TfrmKrv3Main.h"
#include "model/TfrmLogin.h"

void CreateKrv3Forms()
{
    // The order matters: everything created after the main window finds dmKrv3 ready.
    frmKrv3Main = new TfrmKrv3Main;
    frmLogin = new TfrmLogin(frmKrv3Main);
}
