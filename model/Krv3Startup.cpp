/*
 * Creates the program's long-lived windows and modules once, at start. The main window comes
 * first. Every dialog, report and XML module, import form and editor is then created with the main
 * window as its Qt parent, so each is deleted with it and needs no cleanup of its own. The
 * planning library's startup runs last, after all of these exist.
 */
#include "model/Krv3Startup.h"

#include "model/Krv3Planning.h"

#include "model/TfrmKrv3Main.h"
#include "model/TdmKrv3Reports.h"
#include "model/TdmXML.h"
#include "model/TfrmKrv3ImportSubject.h"
#include "model/TfrmKrv3ImportThemePlans.h"
#include "model/TfrmKrv3ImportVPTG.h"
#include "model/TfrmAbout.h"
#include "model/TfrmFolderProperties.h"
#include "model/TfrmKrv3DEProperties.h"
#include "model/TfrmKrv3EditorContainer.h"
#include "model/TfrmKrv3SRProperties.h"
#include "model/TfrmKrv3VEAPTGProperties.h"
#include "model/TfrmKrv3VPTGFolderProperties.h"
#include "model/TfrmKrv3VTGProperties.h"
#include "model/TfrmKrv3VeaProperties.h"
#include "model/TfrmLogin.h"

void CreateKrv3Forms()
{
    // The order matters: everything created after the main window finds dmKrv3 ready.
    frmKrv3Main = new TfrmKrv3Main;
    // Each of these uses the main window as its parent, so the main window must already exist
    // before this line.
    frmLogin = new TfrmLogin(frmKrv3Main);
    frmKrv3VPTGFolderProperties = new TfrmKrv3VPTGFolderProperties(frmKrv3Main);
    frmKrv3DEProperties = new TfrmKrv3DEProperties(frmKrv3Main);
    frmFolderProperties = new TfrmFolderProperties(frmKrv3Main);
    frmKrv3VEAPTGProperties = new TfrmKrv3VEAPTGProperties(frmKrv3Main);
    frmKrv3VTGProperties = new TfrmKrv3VTGProperties(frmKrv3Main);
    frmKrv3VeaProperties = new TfrmKrv3VeaProperties(frmKrv3Main);
    // The report and XML data modules are parented to the main window in the same way as the
    // dialogs.
    dmKrv3Reports = new TdmKrv3Reports(frmKrv3Main);
    dmXML = new TdmXML(frmKrv3Main);
    frmKrv3ImportSubject = new TfrmKrv3ImportSubject(frmKrv3Main);
    frmKrv3ImportVPTG = new TfrmKrv3ImportVPTG(frmKrv3Main);
    frmKrv3ImportThemePlans = new TfrmKrv3ImportThemePlans(frmKrv3Main);
    frmAbout = new TfrmAbout(frmKrv3Main);
    frmKrv3EditorContainer = new TfrmKrv3EditorContainer(frmKrv3Main);
    frmKrv3SRProperties = new TfrmKrv3SRProperties(frmKrv3Main);
    // The planning library's long-lived forms (the list of educational systems, the note
    // editor, ...), once dmKrv3 exists.
    Krv3Planning::RunStartup();
}
