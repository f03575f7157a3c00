/*
 * Runs ostrel's startup steps in order, each only while no earlier step has set Failed. On failure
 * it frees the data module and leaves DM null.
 */
#include "psychology/OstrelStartup.h"

#include "psychology/TDM.h"
#include "psychology/TfrmMain.h"

bool StartOstrel()
{
    DM = new TDM;
    // Runs under the first connection's user, even after a failure (it is then logged).
    if (DM->ExecQuery(1, QStringLiteral("SELECT * FROM GETSSCHOOLNAME"), false, false) && DM->IBQ1.isOpen()
        && !DM->IBQ1.isEmpty())
        DM->SchoolName = DM->IBQ1.asString(QStringLiteral("ONAME"));
    if (!DM->Failed && !DM->LocalMode) {
        // In local mode the first connection is kept; on a server the program connects again as
        // the working teacher user.
        if (!DM->ConnectAs(DM->Server.Teacher.UserName, DM->Server.Teacher.Password)) {
            DM->ShowConnectError();
            DM->Failed = true;
        }
    }
    if (!DM->Failed) {
        if (!DM->Login())
            DM->Failed = true;
    }
    if (DM->Failed) {
        delete DM;
        DM = nullptr;
        return false;
    }
    new TfrmMain;  // sets frmMain
    return true;
}

void FinishOstrel()
{
    // frmMain is deleted before DM, the reverse of the order in which they were created.
    delete frmMain;
    frmMain = nullptr;
    delete DM;
    DM = nullptr;
}
