#include "planning/Krv3PlanningInstall.h"

#include "model/Krv3Planning.h"
#include "model/TfrmKrv3Main.h"
#include "planning/TdmReports.h"
#include "planning/TfrKrv3ExtraStudy.h"
#include "planning/TfrKrv3VeaProgram.h"
#include "planning/TfrmKrv3Metaprograms.h"
#include "planning/TfrmPlanInfo.h"
#include "planning/TfrmKrv3MetaprogramSubjLinks.h"
#include "planning/TfrKrv3Plans.h"
#include "planning/TfrmKrv3Plan.h"
#include "planning/TfrKrv3ThemePlans.h"
#include "planning/TfrmSetupThemePlanTitle.h"
#include "planning/TfrmThemeProp.h"
#include "planning/TfrmThemesPlan.h"

void InstallKrv3Planning()
{
    // Long-lived planning forms, created once dmKrv3 exists.
    Krv3Planning::SetStartup([] {
        // The list of educational systems and the one editor of explanatory notes.
        frmKrv3Metaprograms = new TfrmKrv3Metaprograms(frmKrv3Main);
        frmPlanInfo = new TfrmPlanInfo(frmKrv3Main);
        // The curriculum prints: the report template of dmKrv3Reports and the report queries.
        InstallPlanPrints();
        // The curriculum editor.
        CreateKrv3PlanForm();
        // The theme dialogs of the thematic-plan editor.
        CreateThemeDialogs(frmKrv3Main);
    });
    // Forms that need an open database, created after each successful connect.
    Krv3Planning::SetConnected([] {
        // The thematic-plan editor, which the theme-plans tree opens plans in.
        CreateThemesPlanForm();
    });
    // The theme-plans tree.
    Krv3Planning::SetCommand(QStringLiteral("actThemePlans"), ShowThemePlansEditor);
    // Title-page texts of the thematic plans.
    Krv3Planning::SetCommand(QStringLiteral("actOptThemePlan"), ShowThemePlanTitleSetup);

    // Educational systems, the extracurricular catalogue, the programme of learning actions.
    Krv3Planning::SetCommand(QStringLiteral("actSubjectPrograms"), &TfrmKrv3Metaprograms::ShowList);
    Krv3Planning::SetCommand(QStringLiteral("actExtraStudy"), &TfrKrv3ExtraStudy::ShowEditor);
    Krv3Planning::SetCommand(QStringLiteral("actVeaProgram"), &TfrKrv3VeaProgram::ShowProgram);
    // Links of the current subject to the exemplary programme.
    Krv3Planning::SetCommand(QStringLiteral("actMetaprogramSubjLink"), TfrmKrv3MetaprogramSubjLinks::ShowForMain);
    // Curricula of the current system.
    Krv3Planning::SetCommand(QStringLiteral("actPlans"), ShowKrv3Plans);
}
