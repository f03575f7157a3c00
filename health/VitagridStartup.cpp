/*
 * Creates each long-lived window of the program as a global, with every dialog and the print data
 * module parented to the main window, and clears those globals again once the main window is
 * deleted. CreateVitagridForms must run before anything uses the globals. FreeVitagridForms is its
 * matching teardown: afterwards the dialog globals are null, while frmMain keeps its old value.
 */
#include "health/VitagridStartup.h"

#include "health/TfrmBrainWork.h"
#include "health/TfrmHeartSystem.h"
#include "health/TfrmIndCardAll.h"
#include "health/TfrmIndividualCard.h"
#include "health/TfrmMain.h"
#include "health/TfrmParams.h"
#include "health/TfrmPhisicProfile.h"
#include "health/TfrmPhisicProfile2010.h"
#include "health/TfrmPhisicReadyDiag.h"
#include "health/TfrmPhisicalLevel.h"
#include "health/TfrmPhisicalReady.h"
#include "health/TfrmRecomendation.h"
#include "health/TfrmSchoolParams.h"
#include "health/TfrmRoomReport.h"
#include "health/TdmPrintReports.h"
#include "health/TfrmCP12DiffClass.h"
#include "health/TfrmClassGraph1.h"
#include "health/TfrmPLevelDinamic.h"
#include "health/TfrmRep1ByClass.h"
#include "health/TfrmPhisicLevelDiffClass.h"
#include "health/TfrmSelectData.h"
#include "health/TfrmSetPeriod.h"

void CreateVitagridForms()
{
    // In the order of the start-up list; the windows of the class reports join it as
    // they are written.
    frmMain = new TfrmMain;
    // With frmMain as their owner, Qt deletes the dialogs together with the main window, so
    // FreeVitagridForms deletes only frmMain.
    frmParams = new TfrmParams(frmMain);
    frmSchoolParams = new TfrmSchoolParams(frmMain);
    frmRoomReport = new TfrmRoomReport(frmMain);
    frmClassGraph1 = new TfrmClassGraph1(frmMain);
    frmPhisicLevelDiffClass = new TfrmPhisicLevelDiffClass(frmMain);
    frmCP12DiffClass = new TfrmCP12DiffClass(frmMain);
    frmPLevelDinamic = new TfrmPLevelDinamic(frmMain);
    frmPhisicalLevel = new TfrmPhisicalLevel(frmMain);
    frmPhisicalReady = new TfrmPhisicalReady(frmMain);
    frmSetPeriod = new TfrmSetPeriod(frmMain);
    frmBrainWork = new TfrmBrainWork(frmMain);
    frmPhisicProfile = new TfrmPhisicProfile(frmMain);
    frmIndividualCard = new TfrmIndividualCard(frmMain);
    frmIndCardAll = new TfrmIndCardAll(frmMain);
    frmHeartSystem = new TfrmHeartSystem(frmMain);
    frmPhisicReadyDiag = new TfrmPhisicReadyDiag(frmMain);
    frmRep1ByClass = new TfrmRep1ByClass(frmMain);
    frmRecomendation = new TfrmRecomendation(frmMain);
    // The print data module is parented the same way and is freed with the main window.
    dmPrintReports = new TdmPrintReports(frmMain);
    frmSelectData = new TfrmSelectData(frmMain);
    frmPhisicProfile2010 = new TfrmPhisicProfile2010(frmMain);
}

void FreeVitagridForms()
{
    // The dialogs are the main window's children and go with it.
    delete frmMain;
    // These objects were already destroyed as children of frmMain; setting the globals to null
    // keeps later code from reaching freed objects through them.
    frmParams = nullptr;
    frmSchoolParams = nullptr;
    frmRoomReport = nullptr;
    frmClassGraph1 = nullptr;
    frmPhisicLevelDiffClass = nullptr;
    frmCP12DiffClass = nullptr;
    frmPLevelDinamic = nullptr;
    frmSetPeriod = nullptr;
    frmSelectData = nullptr;
    frmPhisicalLevel = nullptr;
    frmPhisicalReady = nullptr;
    frmBrainWork = nullptr;
    frmPhisicProfile = nullptr;
    frmIndividualCard = nullptr;
    frmIndCardAll = nullptr;
    frmHeartSystem = nullptr;
    frmPhisicReadyDiag = nullptr;
    frmRep1ByClass = nullptr;
    frmRecomendation = nullptr;
    dmPrintReports = nullptr;
    frmPhisicProfile2010 = nullptr;
}
