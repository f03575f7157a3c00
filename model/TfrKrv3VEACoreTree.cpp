/*
 * Shows universal learning actions in three levels: types, their actions, and under each action
 * folders of linked targets and a folder of linked results of mastering. Children are read lazily.
 * vstInitChildren dispatches on the record's Kind, and folders reuse the action's ID so their
 * loaders can query by it. The free loaders are shared with other action trees. Editing goes
 * through DoEditAction. New and changed actions pass through the properties dialog, and an edited
 * action is first read again from the database. Deletions are confirmed and then mirrored in the
 * tree, including removal of a results folder once it is empty.
 */
#include "model/TfrKrv3VEACoreTree.h"

#include "model/BrowseForLink.h"
#include "model/Krv3Icons.h"
#include "model/Krv3Reads.h"
#include "model/StoredItemEdit.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3CoreResTree.h"
#include "model/TfrmKrv3VeaProperties.h"
#include "model/TreeEditRunner.h"
#include "platform/db/SqlCommand.h"

namespace {

// Every node of this tree carries a T3VeaItem record.
const T3VeaItem& rec(qw::TreeNode* n)
{
    return n->record<T3VeaItem>();
}

// A folder below an action; it carries the action's ID, by which its links are read.
void addFolder(qw::VirtualTree* vst, qw::TreeNode* Action, std::uint8_t Kind, int Num, const QString& Name)
{
    qw::TreeNode* node = vst->addChild(Action);
    T3VeaItem& r = node->record<T3VeaItem>();
    // The folder takes the action's ID, not its own, so vstInitChildren can pass it straight to
    // the link queries.
    r.ID = Action->record<T3VeaItem>().ID;
    r.Num = Num;
    r.Name = Name;
    r.Kind = Kind;
    // Always expandable: its rows are read only when it is first opened.
    vst->setHasChildren(node, true);
}

} // namespace

TfrKrv3VEACoreTree::TfrKrv3VEACoreTree(QWidget* owner)
    : TfrKrv3VeaTreeBase(owner, QStringLiteral("frKrv3VEACoreTree"), {15, 16}, NodeKind::VeaType, NodeKind::Vea)
{
}

void TfrKrv3VEACoreTree::SetupColumns()
{
    AddNameColumns(QStringLiteral("Название/Элемент"), dmKrv3->img3VeaCoreTree);
}

void TfrKrv3VEACoreTree::LoadFirstLevel()
{
    LoadVeaTypes(vst);
}

void TfrKrv3VEACoreTree::vstInitChildren(qw::TreeNode* Node)
{
    // Kinds with no case here, such as a linked result, get no children.
    switch (rec(Node).Kind) {
    case NodeKind::VeaType:
        LoadActions(Node);
        break;
    case NodeKind::Vea:
        LoadActionFolders(Node);
        break;
    case NodeKind::VtgLinkFolder:
        LoadVeaTargetLinks(vst, Node);
        break;
    case NodeKind::StudyResLinkFolder:
        LoadResultLinks(Node);
        break;
    default:
        break;
    }
}

void LoadVeaActions(qw::VirtualTree* vst, qw::TreeNode* Node,
                    const std::function<void(qw::TreeNode*, const T3VeaItem&)>& decorate)
{
    // Node is a type; its ID is the parentid of the query and becomes every new row's VeaTypeID.
    const int typeId = Node->record<T3VeaItem>().ID;
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETCOREVEANEXTLEVEL(?parentid)"),
        [typeId](qw::SqlCommand& q) { q.setParam(QStringLiteral("parentid"), typeId); },
        [&](qw::SqlCommand& q) {
            qw::TreeNode* node = AddRowNode<T3VeaItem>(vst, Node, q);
            T3VeaItem& r = node->record<T3VeaItem>();
            r.VeaTypeID = typeId;
            // Only action rows carry stage and methods; other rows keep the record's defaults.
            if (r.Kind == NodeKind::Vea) {
                r.EduStageID = intField(q, "edustageid");
                r.EduStageName = textField(q, "edustagename");
                r.Methods = textField(q, "methods");
            }
            // Called after all fields are set, so decorate sees the complete record.
            if (decorate)
                decorate(node, r);
            // A row is marked expandable only when the database reports children, so leaves show
            // no expander.
            if (intField(q, "childcount") > 0)
                vst->setHasChildren(node, true);
        });
}

void LoadVeaTypes(qw::VirtualTree* vst)
{
    vst->clear();
    // The new nodes are announced once the read is over, so that a view does not start a
    // second read on the same statement for a node it was just told about.
    const Krv3TreeBatch batch(vst);
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETVEATYPESFIRSTLEVEL"), {}, [vst](qw::SqlCommand& q) {
        // The kind is given here instead of being read from the row.
        qw::TreeNode* node = AddRowNode<T3VeaItem>(vst, nullptr, q, NodeKind::VeaType);
        // No box here, also in a picker: one click must not link every action of a type.
        if (intField(q, "childcount") > 0)
            vst->setHasChildren(node, true);
    });
}

void LoadVeaTargetFolders(qw::VirtualTree* vst, qw::TreeNode* Node)
{
    const int veaId = rec(Node).ID;
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETVEAVTGLNKFOLDERS(?veaid)"),
        [veaId](qw::SqlCommand& q) { q.setParam(QStringLiteral("veaid"), veaId); },
        [vst, Node](qw::SqlCommand& q) {
            // One folder per requirement group: its Num holds the group's reqtag, and its ID is
            // the action's.
            addFolder(vst, Node, NodeKind::VtgLinkFolder, intField(q, "reqtag"), textField(q, "name"));
        });
}

void LoadVeaTargetLinks(qw::VirtualTree* vst, qw::TreeNode* Node)
{
    // The folder carries the action's ID.
    LoadLinkedTargetRows(
        vst, Node,
        QStringLiteral("select * from KRV3_GETVEAVTGLINKS(?ownerid) where reqtag = ?reqtag order by deforder"),
        rec(Node).ID, &T3VeaItem::VTGFullNum);
}

void TfrKrv3VEACoreTree::LoadActions(qw::TreeNode* Node)
{
    // SetPickerBox runs on each action, not on the types above it.
    LoadVeaActions(vst, Node, [this](qw::TreeNode* node, const T3VeaItem& r) { SetPickerBox(node, r); });
}

void TfrKrv3VEACoreTree::LoadActionFolders(qw::TreeNode* Node)
{
    // The target folders are added before the results folder, so the results folder shows last
    // under the action.
    LoadVeaTargetFolders(vst, Node);
    const int veaId = rec(Node).ID;
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETVEASRLINKEDFOLDER(?veaid)"),
        [veaId](qw::SqlCommand& q) { q.setParam(QStringLiteral("veaid"), veaId); },
        [&](qw::SqlCommand& q) {
            // It carries the action's ID too: its results are read by it.
            addFolder(vst, Node, NodeKind::StudyResLinkFolder, 0, textField(q, "name"));
        });
}

void TfrKrv3VEACoreTree::LoadResultLinks(qw::TreeNode* Node)
{
    // The folder's ID is the action's ID, as set by addFolder.
    const int veaId = rec(Node).ID;
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETVEASRLINKS(?veaid)"),
        [veaId](qw::SqlCommand& q) { q.setParam(QStringLiteral("veaid"), veaId); },
        [this, Node](qw::SqlCommand& q) {
            // Results are added as leaves, with no expander.
            qw::TreeNode* node = vst->addChild(Node);
            T3VeaItem& r = node->record<T3VeaItem>();
            r.ID = intField(q, "id");
            r.Name = textField(q, "name");
            r.Kind = RowKind(q);
        });
}

QString TfrKrv3VEACoreTree::vstGetText(qw::TreeNode* Node, int Column) const
{
    const T3VeaItem& r = rec(Node);
    switch (Column) {
    case 0:
        // For example, full number "2.3" and name "Read" give "2.3. Read"; without a full number
        // only the name shows.
        return r.VTGFullNum.isEmpty() ? r.Name : r.VTGFullNum + QStringLiteral(". ") + r.Name;
    case 1:
        // Results of mastering and their folder have no number.
        if (r.Kind == NodeKind::StudyRes || r.Kind == NodeKind::StudyResLinkFolder)
            return QString();
        return QString::number(r.Num);
    default:
        return QString();
    }
}

int TfrKrv3VEACoreTree::vstGetImageIndex(qw::TreeNode* Node, int Column) const
{
    if (Column != 0)
        return -1;
    // Column 0 is the only column with an icon; it is chosen by the node kind.
    return Krv3Icons::veaCoreTreeImage(rec(Node).Kind);
}

QString TfrKrv3VEACoreTree::GetNodeFullNum(qw::TreeNode* Node)
{
    QString result;
    // Builds the number from the top down, one "N." per level. A type numbered 2 holding action 5
    // gives "2.5.". Folders add their own Num, which is the reqtag or 0.
    for (qw::TreeNode* n = Node; n; n = n->parent())
        result = QString::number(rec(n).Num) + QLatin1Char('.') + result;
    return result;
}

void TfrKrv3VEACoreTree::DoEditAction(TEditAction Code)
{
    // Laid out as the targets tree's, with this tree's own rules: an action is edited, an
    // action or a linked result is deleted (targets are unlinked in the targets tree).
    TfrKrv3Tree::DoEditAction(Code);
    qw::TreeNode* focused = vst->focusedNode();
    // With no focused node the kind is 0, so codes 0 and 1 do nothing; 15 and 16 check the focus
    // themselves.
    const std::uint8_t kind = focused ? rec(focused).Kind : 0;
    switch (Code) {
    case 0:
        if (kind == NodeKind::Vea)
            EditVea(false);
        break;
    case 1:
        if (kind == NodeKind::Vea || kind == NodeKind::StudyRes)
            DeleteFocused();
        break;
    case 15:
        EditVea(true);
        break;
    case 16:
        LinkStudyResults();
        break;
    default:
        break;
    }
}

void TfrKrv3VEACoreTree::EditVea(bool IsNew)
{
    qw::TreeNode* focused = vst->focusedNode();
    if (!focused)
        return;
    const std::uint8_t kind = rec(focused).Kind;
    T3VeaItem item;
    qw::TreeNode* type = nullptr;
    StoredItemEdit<T3VeaItem> stored(this, QStringLiteral("УУД"));
    if (IsNew) {
        // A new action goes into the focused type, or beside the focused action.
        if (kind == NodeKind::VeaType)
            type = focused;
        else if (kind == NodeKind::Vea)
            type = focused->parent();
        if (!type || rec(type).Kind != NodeKind::VeaType)
            return;
        item.VeaTypeID = rec(type).ID;
        item.EduLevelID = 1;
        item.EduStageID = 1;
        // The offered number follows the last one under this type. A negative number has already
        // been reported, so the method stops.
        item.Num = NewItemNum(NodeKind::Vea, item.VeaTypeID);
        if (item.Num < 0)
            return;
    } else {
        if (kind != NodeKind::Vea)
            return;
        type = focused->parent();
        // The copy from the tree is only a starting point; Reread replaces it with the stored row
        // or ends the edit.
        item = rec(focused);
        // The dialog opens on the action as stored now: another workstation may have changed
        // it since the tree was read.
        if (!stored.Reread(focused, item, &TdmKrv3::ReadVea))
            return;
    }
    // For a new action the dialog works against the type node; for an edit it works against the
    // action's own node.
    TreeEditSpec<T3VeaItem> spec{IsNew, IsNew ? type : focused, nullptr};
    if (IsNew)
        spec.Write = [](T3VeaItem& r, QString& err) { return dmKrv3->VeaIU(r, true, err); };
    else {
        // The write compares against the item as it was read, so only fields changed in the dialog
        // are sent.
        spec.Write = stored.Write(item, &TdmKrv3::EditVea);
        spec.Gone = stored.Gone();
    }
    RunPropertiesEdit<TfrmKrv3VeaProperties>(this, spec, type, item);
    // Runs after the dialog in both cases, removing the node if the write found the action deleted
    // elsewhere.
    stored.DropIfDeleted(focused);
}

void TfrKrv3VEACoreTree::DeleteFocused()
{
    qw::TreeNode* node = vst->focusedNode();
    if (!node)
        return;
    // A copy is taken because the node is deleted below while the lambda still reads r.
    const T3VeaItem r = rec(node);
    qw::TreeNode* folder = nullptr;
    qw::TreeNode* action = nullptr;
    QString question;
    if (r.Kind == NodeKind::Vea) {
        question = DeleteQuestion(QStringLiteral(" УУД "), r.Name);
    } else if (r.Kind == NodeKind::StudyRes) {
        // A result sits in the results folder, which sits under its action. The action's ID is
        // needed to delete the link.
        folder = node->parent();
        action = folder ? folder->parent() : nullptr;
        if (!action)
            return;
        question = DeleteLinkQuestion();
    } else {
        // Targets are unlinked where the targets are kept.
        return;
    }
    const bool deleted = ConfirmDelete(question, [&](QString& err) {
        return r.Kind == NodeKind::Vea
                   ? dmKrv3->DeleteItem(r.ID, NodeKind::Vea, err)
                   : dmKrv3->DeleteLink(rec(action).ID, r.ID, NodeKind::Vea, NodeKind::StudyRes, err);
    });
    if (!deleted)
        return;
    vst->deleteNode(node);
    // The results folder exists only while it holds a link.
    if (folder && folder->childCount() == 0)
        vst->deleteNode(folder);
}

void TfrKrv3VEACoreTree::LinkStudyResults()
{
    qw::TreeNode* focused = vst->focusedNode();
    if (!focused)
        return;
    const std::uint8_t kind = rec(focused).Kind;
    // A results folder or a result is accepted as well as an action. Anything else, such as a type
    // or a target, ends here.
    if (kind != NodeKind::Vea && kind != NodeKind::StudyResLinkFolder && kind != NodeKind::StudyRes)
        return;
    const BrowseForLinkSpec spec = TfrKrv3CoreResTree::LinkSpec(NodeKind::Vea, MetaprogramID);
    RunBrowseForLinkReported(this, spec, [](int ownerId, int pickedId, QString& err) {
        return dmKrv3->AddVeaSRLink(ownerId, pickedId, err);
    });
}
