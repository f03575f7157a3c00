#pragma once

#include "model/TdmKrv3.h"
#include "model/TfrKrv3Tree.h"

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <functional>
#include <memory>

// What one create or edit action of a tree frame needs to know. Every such action runs the
// same steps (RunTreeEdit): show the properties dialog the frame prepared and filled; take
// back what was typed; read the children of the node a new item goes under (read after the
// write, they would bring the item from the database a second time); write in one write
// scope; show a write the database refused with its text, and end there or show the dialog
// again with what was typed; then show the item, a new one as the last child of its node,
// opened and focused, an edited one in its own node.
//
// A frame keeps its own rules of when an action runs and what a new item starts with, and
// hands the rest over. With a properties dialog of the model (RunPropertiesEdit):
//   TreeEditSpec<T3VeaItem> spec{IsNew, IsNew ? type : focused, nullptr};
//   spec.Write = [IsNew](T3VeaItem& r, QString& err) { return dmKrv3->VeaIU(r, IsNew, err); };
//   RunPropertiesEdit<TfrmKrv3VeaProperties>(this, spec, type, item);
// With a dialog of its own, the frame fills it and sets Dialog and Take before RunTreeEdit.
template <typename Rec>
struct TreeEditSpec {
    TreeEditSpec(bool isNew, qw::TreeNode* node, QDialog* dialog) : IsNew(isNew), Node(node), Dialog(dialog) {}

    bool IsNew = false;
    // A new item: the node it goes under (null: the frame places it itself, see Show); an
    // edited one: its node.
    qw::TreeNode* Node = nullptr;
    // Prepared and filled by the frame; it lives until the action is over.
    QDialog* Dialog = nullptr;
    // Takes what was typed into the item; false when there is nothing to write (no name).
    std::function<bool(Rec& Item)> Take;
    // The data module's write of the item, which it may complete (a new item's ID). What it
    // writes is one unit: a refused part takes the rest back with it.
    std::function<bool(Rec& Item, QString& ErrMsg)> Write;
    // After a refused write: true when the item is gone (deleted at another workstation),
    // so the dialog is not shown again for it.
    std::function<bool()> Gone;
    // After the unit was committed, before the item is shown.
    std::function<void(Rec& Item)> Committed;
    // The check box a new item gets in a picker.
    qw::CheckType Check = qw::CheckType::CheckBox;
    // Shows the written item instead of the steps above; returns its node, if any.
    std::function<qw::TreeNode*(const Rec& Item)> Show;
};

// The steps from showing the dialog to the committed write: true when the item was written.
// ReadFirst is the node whose children are read before the write, if any; Gone, if set, ends
// the action after a refusal instead of showing the dialog again.
bool RunTreeEditDialog(QDialog* Dialog, TfrKrv3Tree* Frame, qw::TreeNode* ReadFirst, const std::function<bool()>& Take,
                       const std::function<bool(QString& ErrMsg)>& Write, const std::function<bool()>& Gone = {});

// Shows an item just written as the last child of Parent, opened and focused; in check mode
// it gets the check box given. Parent's children must have been read before the write, or
// the item would come from the database a second time.
template <typename Rec>
qw::TreeNode* AddWrittenNode(TfrKrv3Tree* Frame, qw::TreeNode* Parent, const Rec& Item, qw::CheckType Check)
{
    qw::VirtualTree* vst = Frame->vst;
    qw::TreeNode* node = vst->addChild(Parent);
    node->setRecord(Item);
    if (Frame->checkMode() && Check != qw::CheckType::None)
        vst->setCheckType(node, Check);
    vst->expandNode(Parent);
    vst->setFocusedNode(node);
    return node;
}

// Runs the action; Item holds what the dialog opens with and, once written, what was
// stored. Returns the node that shows the written item (null when nothing was written).
template <typename Rec>
qw::TreeNode* RunTreeEdit(TfrKrv3Tree* Frame, const TreeEditSpec<Rec>& Spec, Rec& Item)
{
    // The write works on a copy: a refused one leaves what was typed as it was.
    Rec written = Item;
    if (!RunTreeEditDialog(
            Spec.Dialog, Frame, Spec.IsNew ? Spec.Node : nullptr, [&] { return Spec.Take(Item); },
            [&](QString& err) {
                written = Item;
                return Spec.Write(written, err);
            },
            Spec.Gone))
        return nullptr;
    Item = written;
    if (Spec.Committed)
        Spec.Committed(Item);
    if (Spec.Show)
        return Spec.Show(Item);
    if (Spec.IsNew)
        return AddWrittenNode(Frame, Spec.Node, Item, Spec.Check);
    Spec.Node->setRecord(Item);
    Frame->vst->invalidateNode(Spec.Node);
    return Spec.Node;
}

// A properties dialog of the frame's items (TfrmKrv3Properties with a location field), told
// whether the item is new, set up, and showing Place, the node the item stands under.
template <typename Dialog>
std::unique_ptr<Dialog> MakePropertiesDialog(TfrKrv3Tree* Frame, bool IsNew, qw::TreeNode* Place)
{
    auto dlg = std::make_unique<Dialog>(Frame);
    dlg->SetIsNew(IsNew);
    dlg->InitDialog();
    dlg->edLocation->setText(Frame->GetNodePath(Place));
    return dlg;
}

// Runs the action in a properties dialog of type Dialog (MakePropertiesDialog) showing Place,
// filled with Item and read back when OK is pressed; Spec brings the rest.
template <typename Dialog, typename Rec>
qw::TreeNode* RunPropertiesEdit(TfrKrv3Tree* Frame, TreeEditSpec<Rec> Spec, qw::TreeNode* Place, Rec& Item)
{
    auto dlg = MakePropertiesDialog<Dialog>(Frame, Spec.IsNew, Place);
    // The dialogs name their filling and reading SetData and GetData, or SetItem and GetItem.
    if constexpr (requires(Dialog & d, Rec & r) { d.SetData(r); })
        dlg->SetData(Item);
    else
        dlg->SetItem(Item);
    Spec.Dialog = dlg.get();
    Spec.Take = [&dlg](Rec& Typed) {
        if constexpr (requires(Dialog & d, Rec & r) { d.GetData(r); })
            dlg->GetData(Typed);
        else
            dlg->GetItem(Typed);
        return true;
    };
    return RunTreeEdit(Frame, Spec, Item);
}

template <typename Rec>
bool TfrKrv3Tree::RereadStored(qw::TreeNode* Node, Rec& Item, bool (TdmKrv3::*Read)(Rec&, QString&),
                               const QString& What)
{
    m_deletedElsewhere = false;
    QString err;
    if ((dmKrv3->*Read)(Item, err)) {
        Node->setRecord(Item);
        vst->invalidateNode(Node);
        return true;
    }
    ReportUnread(Node, err, QStringLiteral("%1 «%2»").arg(What, Item.Name));
    return false;
}

template <typename Rec>
std::function<bool(Rec&, QString&)> TfrKrv3Tree::StoredEditWrite(
    const Rec& Read, krv3::EditOutcome (TdmKrv3::*Edit)(const Rec&, Rec&, const krv3::AskReplace&, QString&),
    const QString& What)
{
    // Only what was changed in the dialog is written, and a value another workstation stored
    // meanwhile stays unless the user says otherwise.
    return [this, Read, Edit, What](Rec& r, QString& err) {
        const krv3::EditOutcome out = (dmKrv3->*Edit)(Read, r, krv3::askReplaceStored, err);
        if (out == krv3::EditOutcome::Deleted) {
            m_deletedElsewhere = true;
            err = krv3::deletedElsewhereText({QStringLiteral("%1 «%2»").arg(What, Read.Name)});
        }
        return out == krv3::EditOutcome::Written;
    };
}
