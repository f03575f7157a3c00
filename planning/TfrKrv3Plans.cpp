/*
 * Lists the curricula for one education stage and metaprogram as flat root nodes, with each node
 * holding a copy of the plan record. Edit action 0 rereads the focused plan, opens it in the
 * shared frmKrv3Plan dialog, then takes back what the dialog stored. Action 1 deletes the plan
 * after a confirmation. Action 20 opens the dialog on a new plan for this list's stage and
 * metaprogram, then rereads the list. ShowKrv3Plans places the list in the main window's planning
 * editor.
 */
#include "planning/TfrKrv3Plans.h"

#include "model/PlanningItems.h"
#include "model/TdmKrv3.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3PlanReads.h"
#include "planning/TfrmKrv3Plan.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualTree.h"

namespace {

TPlanItemRecType& rec(qw::TreeNode* n)
{
    return n->record<TPlanItemRecType>();
}

} // namespace

TfrKrv3Plans::TfrKrv3Plans(QWidget* owner) : TfrKrv3Tree(owner)
{
    setObjectName(QStringLiteral("frKrv3Plans"));
    SetEditActions({20});
    vst->setOnGetText([this](qw::TreeNode* n, int c) { return vstGetText(n, c); });
}

void TfrKrv3Plans::SetupColumns()
{
    if (vst->columnCount() > 0)
        return;
    vst->addColumn(QStringLiteral("Название"), 400);
    vst->setImages(dmKrv3->imgTree);
}

void TfrKrv3Plans::LoadFirstLevel()
{
    vst->clear();
    // Each plan becomes a root node with a copy of its record; plans are never given children.
    for (const TPlanItemRecType& p : Krv3PlanReads::Plans(EduStageID, MetaprogramID))
        vst->addChild(nullptr)->setRecord(p);
}

bool TfrKrv3Plans::RereadStored(qw::TreeNode* Node)
{
    // Rereads the whole list and matches by ID, since only the list query is used here.
    for (const TPlanItemRecType& p : Krv3PlanReads::Plans(EduStageID, MetaprogramID))
        if (p.ID == rec(Node).ID) {
            rec(Node) = p;
            vst->invalidateNode(Node);
            return true;
        }
    // A plan no longer returned is reported and its node removed; false tells the caller not to
    // open the editor.
    qw::Messages::info(qw::deletedElsewhereText({QStringLiteral("учебный план «%1»").arg(rec(Node).Name)}));
    vst->deleteNode(Node);
    return false;
}

QString TfrKrv3Plans::vstGetText(qw::TreeNode* Node, int Column) const
{
    return Column == 0 ? rec(Node).Name : QString();
}

void TfrKrv3Plans::DoEditAction(TEditAction Code)
{
    TfrKrv3Tree::DoEditAction(Code);
    qw::TreeNode* focused = vst->focusedNode();
    switch (Code) {
    case 0: {
        if (!focused)
            return;
        // The editor opens on the plan as stored now: another workstation may have changed
        // its properties since the list was read.
        if (!RereadStored(focused))
            return;
        // Marks the record as existing before the dialog opens it, since the reread copy goes
        // straight to OpenPlan.
        rec(focused).IsNew = false;
        frmKrv3Plan->LoadStatuses();
        frmKrv3Plan->OpenPlan(rec(focused));
        frmKrv3Plan->exec();
        // A plan deleted elsewhere meanwhile leaves the list, read again.
        if (frmKrv3Plan->PlanDeleted) {
            // The reload frees the focused node, so the code breaks out before writing to it.
            LoadFirstLevel();
            break;
        }
        // What the editor stored, never what the user typed and then declined to save.
        rec(focused) = frmKrv3Plan->StoredPlan;
        vst->invalidateNode(focused);
        break;
    }
    case 1: {
        if (!focused)
            return;
        const QString question = QStringLiteral("Вы действительно хотите удалить учебный план \r\"") +
                                 rec(focused).Name + QStringLiteral("\"?");
        if (!qw::Messages::askYesNo(question, QStringLiteral("Запрос")))
            return;
        QString err;
        // The node leaves the tree only when the database delete succeeds; otherwise it stays and
        // the error is shown.
        if (dmKrv3->DeletePlan(rec(focused).ID, err))
            vst->deleteNode(focused);
        else
            ReportError(err);
        break;
    }
    case 20: {
        TPlanItemRecType plan;
        frmKrv3Plan->LoadStatuses();
        plan.IsNew = true;
        plan.EduStageID = EduStageID;
        plan.MetaprogramID = MetaprogramID;
        frmKrv3Plan->OpenPlan(plan);
        frmKrv3Plan->exec();
        // The list is read again whether the dialog saved the plan or not, because the new plan
        // exists only in the database.
        LoadFirstLevel();
        break;
    }
    default:
        break;
    }
}

void ShowKrv3Plans(TfrmKrv3Main& Main)
{
    Main.ShowPlanningEditor(QStringLiteral("Учебные планы"), [&Main](QWidget* panel) -> TfrKrv3Tree* {
        auto* frame = new TfrKrv3Plans(panel);
        // The list opens on stage 1 and on the metaprogram the main window has when the frame is
        // created.
        frame->SetEduStageID(1);
        frame->SetMetaprogramID(Main.metaprogramID());
        return frame;
    });
}
