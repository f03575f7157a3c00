#include "planning/Krv3PlanningInstall.h"

#include "model/Krv3Planning.h"
#include "model/TfrmKrv3Main.h"
#include "planning/TfrKrv3ThemePlans.h"
#include "planning/TfrmSetupThemePlanTitle.h"
#include "planning/TfrmThemeProp.h"

void InstallKrv3Planning()
{
    // Long-lived planning forms, created once dmKrv3 exists.
    Krv3Planning::SetStartup([] {
        // The theme dialogs of the thematic-plan editor.
        CreateThemeDialogs(frmKrv3Main);
    });
    // Forms that need an open database, created after each successful connect.
    Krv3Planning::SetConnected([] {
    });
    // The theme-plans tree.
    Krv3Planning::SetCommand(QStringLiteral("actThemePlans"), ShowThemePlansEditor);
    // Title-page texts of the thematic plans.
    Krv3Planning::SetCommand(QStringLiteral("actOptThemePlan"), ShowThemePlanTitleSetup);
    // The main window's planning commands, one per action object name:
    // Krv3Planning::SetCommand("actPlans", [](TfrmKrv3Main& main) { ... });
}
