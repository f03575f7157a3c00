#include "model/TfrKrv3VEATargets.h"

#include "model/BrowseForLink.h"
#include "model/Krv3Reads.h"
#include "model/StoredItemEdit.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3VEACoreTree.h"
#include "model/TfrmKrv3VTGProperties.h"
#include "model/TreeEditRunner.h"
#include "platform/db/SqlCommand.h"

namespace {

const T3VEATargetItem& rec(qw::TreeNode* n)
{
    return n->record<T3VEATargetItem>();
}

// The target a link folder (or a set of planned results) belongs to.
int ownerTargetID(qw::TreeNode* Folder)
{
    return Folder->parent() ? rec(Folder->parent()).ID : 0;
}

// A target shown below a folder of another target's links to targets.
bool isLinkedTarget(qw::TreeNode* n)
{
    return rec(n).Kind == NodeKind::Vtg && n->parent() && rec(n->parent()).Kind == NodeKind::VtgLinkFolder;
}

} // namespace

TfrKrv3VEATargets::TfrKrv3VEATargets(QWidget* owner)
    : TfrKrv3VeaTreeBase(owner, QStringLiteral("frKrv3VEATargets"), {13, 14}, NodeKind::VtgType, NodeKind::Vtg)
{
}

void TfrKrv3VEATargets::SetupColumns()
{
    if (AddNameColumns(QStringLiteral("Название/Формулировка"), dmKrv3->img3VeaTargets))
        vst->addColumn(QStringLiteral("У"), 25);
}

void TfrKrv3VEATargets::SetEduStageID(int ID)
{
    EduStageID = ID;
    LoadFirstLevel();
}

void TfrKrv3VEATargets::LoadFirstLevel()
{
    vst->clear();
    // The new nodes are announced once the read is over, so that a view does not start a
    // second read on the same statement for a node it was just told about.
    const Krv3TreeBatch batch(vst);
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETVEATGFIRSTLEVEL(?edustageid)"),
        [this](qw::SqlCommand& q) { q.setParam(QStringLiteral("edustageid"), EduStageID); },
        [this](qw::SqlCommand& q) {
            qw::TreeNode* node = vst->addChild(nullptr);
            T3VEATargetItem& r = node->record<T3VEATargetItem>();
            r.ID = intField(q, "id");
            r.Name = textField(q, "name");
            // A type is known below by its requirement tag, the low byte of its id.
            r.ReqTag = static_cast<std::uint8_t>(r.ID & 0xFF);
            r.Kind = NodeKind::VtgType;
            if (intField(q, "childcount") > 0)
                vst->setHasChildren(node, true);
        });
}

void TfrKrv3VEATargets::vstInitChildren(qw::TreeNode* Node)
{
    switch (rec(Node).Kind) {
    case NodeKind::VtgType:
        LoadGroup(Node);
        break;
    case NodeKind::Vtg:
        LoadTargetChildren(Node);
        break;
    case NodeKind::VptgSet:
        LoadLinkedPlannedResults(Node);
        break;
    case NodeKind::VeaLinkFolder:
        LoadLinkedActions(Node);
        break;
    case NodeKind::VtgLinkFolder:
        LoadLinkedTargets(Node);
        break;
    default:
        // A linked planned result shows nothing below it.
        break;
    }
}

void TfrKrv3VEATargets::LoadGroup(qw::TreeNode* Node)
{
    const T3VEATargetItem parent = rec(Node);
    const bool isType = Node->parent() == nullptr;
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETVEATGNEXTLEVEL(?edustageid, ?parentid, ?ireqtag)"),
        [&](qw::SqlCommand& q) {
            q.setParam(QStringLiteral("edustageid"), EduStageID);
            if (isType)
                q.setNull(QStringLiteral("parentid"));
            else
                q.setParam(QStringLiteral("parentid"), parent.ID);
            q.setParam(QStringLiteral("ireqtag"), int(parent.ReqTag));
        },
        [&](qw::SqlCommand& q) {
            qw::TreeNode* node = AddRowNode<T3VEATargetItem>(vst, Node, q);
            T3VEATargetItem& r = node->record<T3VEATargetItem>();
            r.ReqTag = static_cast<std::uint8_t>(intField(q, "reqtag"));
            ReadEduLevel(q, r);
            r.EduStage = EduStageID;
            // Where the item stands: the type or the group above it.
            r.VeaTypeID = parent.ID;
            SetPickerBox(node, r);
            if (intField(q, "childcount") > 0)
                vst->setHasChildren(node, true);
        });
}

void TfrKrv3VEATargets::LoadTargetChildren(qw::TreeNode* Node)
{
    const int target = rec(Node).ID;
    const auto bindTarget = [target](qw::SqlCommand& q) { q.setParam(QStringLiteral("vtgid"), target); };
    const auto add = [this, Node](std::uint8_t kind, int id, int num, const QString& name) {
        qw::TreeNode* node = vst->addChild(Node);
        T3VEATargetItem& r = node->record<T3VEATargetItem>();
        r.ID = id;
        r.Num = num;
        r.Name = name;
        r.Kind = kind;
        vst->setHasChildren(node, true);
    };

    // Planned-results sets of the system, then the link folders of other targets, then the
    // folder of the learning actions.
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETVTGLNKVPTGSETS(?vtgid, ?metaprogramid)"),
        [&](qw::SqlCommand& q) {
            bindTarget(q);
            q.setParam(QStringLiteral("metaprogramid"), MetaprogramID);
        },
        [&](qw::SqlCommand& q) { add(RowKind(q), intField(q, "id"), 0, textField(q, "name")); });
    // Folders carry the target's ID: their links are read by it.
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETVTGVTGLNKFOLDERS(?vtgid) order by reqtag"), bindTarget,
                 [&](qw::SqlCommand& q) {
                     add(NodeKind::VtgLinkFolder, target, intField(q, "reqtag"), textField(q, "name"));
                 });
    int actions = 0;
    Krv3ReadRows(QStringLiteral("select count(*) from krv3_vea_vtglinks lnk where lnk.vtgidlink = ?vtgid"),
                 bindTarget, [&](qw::SqlCommand& q) { actions = q.field(0).asInteger(); });
    if (actions > 0)
        add(NodeKind::VeaLinkFolder, 0, 0, QStringLiteral("УУД"));
}

void TfrKrv3VEATargets::LoadLinkedPlannedResults(qw::TreeNode* Node)
{
    const int set = rec(Node).ID;
    const int target = ownerTargetID(Node);
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETVTG_VPTGLINKS(?veaplantgsetid, ?vtgid) order by deforder"),
        [&](qw::SqlCommand& q) {
            q.setParam(QStringLiteral("veaplantgsetid"), set);
            q.setParam(QStringLiteral("vtgid"), target);
        },
        [&](qw::SqlCommand& q) {
            qw::TreeNode* node = AddRowNode<T3VEATargetItem>(vst, Node, q);
            T3VEATargetItem& r = node->record<T3VEATargetItem>();
            r.ReqTag = static_cast<std::uint8_t>(intField(q, "reqtag"));
            ReadEduLevel(q, r);
            r.FullNum = textField(q, "vptgfullnum");
            if (intField(q, "childcount") > 0)
                vst->setHasChildren(node, true);
        });
}

void TfrKrv3VEATargets::LoadLinkedActions(qw::TreeNode* Node)
{
    const int target = ownerTargetID(Node);
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETVTGVEALINKS(?vtgid) order by deforder"),
        [target](qw::SqlCommand& q) { q.setParam(QStringLiteral("vtgid"), target); },
        [&](qw::SqlCommand& q) {
            T3VEATargetItem& r = AddRowNode<T3VEATargetItem>(vst, Node, q)->record<T3VEATargetItem>();
            r.FullNum = textField(q, "veafullnum");
        });
}

void TfrKrv3VEATargets::LoadLinkedTargets(qw::TreeNode* Node)
{
    LoadLinkedTargetRows(
        vst, Node,
        QStringLiteral("select * from KRV3_GETVTGVTGLINKS(?ownerid) where reqtag = ?reqtag order by deforder"),
        ownerTargetID(Node), &T3VEATargetItem::FullNum);
}

QString TfrKrv3VEATargets::vstGetText(qw::TreeNode* Node, int Column) const
{
    const T3VEATargetItem& r = rec(Node);
    switch (Column) {
    case 0:
        return r.FullNum.isEmpty() ? r.Name : r.FullNum + QStringLiteral(". ") + r.Name;
    case 1:
        // Only targets show their number, linked ones too.
        return r.Kind == NodeKind::Vtg ? QString::number(r.Num) : QString();
    case 2:
        return r.EduLevelName.left(1);
    default:
        return QString();
    }
}

int TfrKrv3VEATargets::vstGetImageIndex(qw::TreeNode* Node, int Column) const
{
    if (Column != 0)
        return -1;
    const T3VEATargetItem& r = rec(Node);
    switch (r.Kind) {
    case NodeKind::Vea: return 6;
    case NodeKind::VtgType: return 1;
    case NodeKind::Vtg: return 2;
    case NodeKind::Vptg:
        // A planned result by its level: first, second, third.
        switch (r.EduLevelID) {
        case 1: return 4;
        case 2: return 8;
        case 3: return 9;
        default: return -1;
        }
    case NodeKind::VptgSet: return 3;
    case NodeKind::VeaLinkFolder: return 5;
    case NodeKind::VtgLinkFolder: return 7;
    default: return -1;
    }
}

QString TfrKrv3VEATargets::GetNodeFullNum(qw::TreeNode* Node)
{
    QString result;
    for (qw::TreeNode* n = Node; n; n = n->parent()) {
        const T3VEATargetItem& r = rec(n);
        // A type has no number of its own: it is counted as its tag + 1.
        const int num = r.Num != 0 ? r.Num : r.ReqTag + 1;
        result = QString::number(num) + QLatin1Char('.') + result;
    }
    return result;
}

// ---- edit actions ----------------------------------------------------------------------------

void TfrKrv3VEATargets::DoEditAction(TEditAction Code)
{
    // Laid out as the actions tree's, with this tree's own rules: a target is edited, a
    // target or a linked action is deleted.
    TfrKrv3Tree::DoEditAction(Code);
    qw::TreeNode* focused = vst->focusedNode();
    const std::uint8_t kind = focused ? rec(focused).Kind : 0;
    switch (Code) {
    case 0:
        if (kind == NodeKind::Vtg)
            EditVTG(false);
        break;
    case 1:
        if (kind == NodeKind::Vea || kind == NodeKind::Vtg)
            DeleteFocused();
        break;
    case 13:
        EditVTG(true);
        break;
    case 14:
        LinkUUDs();
        break;
    default:
        break;
    }
}

void TfrKrv3VEATargets::EditVTG(bool IsNew)
{
    qw::TreeNode* focused = vst->focusedNode();
    if (!focused)
        return;
    const std::uint8_t kind = rec(focused).Kind;
    T3VEATargetItem item;
    qw::TreeNode* parent = nullptr;
    StoredItemEdit<T3VEATargetItem> stored(this, QStringLiteral("цель УУД"));
    if (IsNew) {
        // A new target goes into the type or group focused, or beside the target focused;
        // a target shown as a link stands in a link folder, where nothing is created.
        if (kind != NodeKind::VtgType && kind != NodeKind::Vtg)
            return;
        parent = kind == NodeKind::Vtg ? focused->parent() : focused;
        if (!parent || rec(parent).Kind != NodeKind::VtgType)
            return;
        const T3VEATargetItem& p = rec(parent);
        item.Num = NewItemNum(NodeKind::Vtg, p.ID);
        if (item.Num < 0)
            return;
        item.VeaTypeID = p.ID;  // the type or the group it goes into
        item.EduLevelID = 1;
        item.ReqTag = p.ReqTag;
        item.EduStage = EduStageID;
        item.Kind = NodeKind::Vtg;
    } else {
        if (kind != NodeKind::Vtg)
            return;
        parent = focused->parent();
        // A target shown as a link carries no type, stage or tag: the database keeps the ones
        // it has when it is given none, so the wording can be changed from here as well.
        item = rec(focused);
        // The dialog opens on the target as stored now.
        if (!stored.Reread(focused, item, &TdmKrv3::ReadVeaTarget))
            return;
    }
    TreeEditSpec<T3VEATargetItem> spec{IsNew, IsNew ? parent : focused, nullptr};
    if (IsNew)
        spec.Write = [](T3VEATargetItem& r, QString& err) { return dmKrv3->VeaTargetsIU(r, true, err); };
    else {
        // Only what was changed is written; the target stays where it stands.
        spec.Write = stored.Write(item, &TdmKrv3::EditVeaTarget);
        spec.Gone = stored.Gone();
    }
    spec.Committed = [](T3VEATargetItem& r) {
        // The full number of a linked target ends in its own number.
        if (!r.FullNum.isEmpty()) {
            const int dot = r.FullNum.lastIndexOf(QLatin1Char('.'));
            r.FullNum = r.FullNum.left(dot + 1) + QString::number(r.Num);
        }
    };
    RunPropertiesEdit<TfrmKrv3VTGProperties>(this, spec, parent, item);
    stored.DropIfDeleted(focused);
}

void TfrKrv3VEATargets::DeleteFocused()
{
    qw::TreeNode* node = vst->focusedNode();
    if (!node)
        return;
    const T3VEATargetItem r = rec(node);
    qw::TreeNode* owner = nullptr;
    QString question;
    if (r.Kind == NodeKind::Vtg) {
        question = DeleteQuestion(QStringLiteral(" цель УУД "), r.Name);
    } else if (r.Kind == NodeKind::Vea) {
        // The target above the "УУД" folder.
        owner = node->parent() ? node->parent()->parent() : nullptr;
        if (!owner)
            return;
        question = DeleteLinkQuestion();
    } else {
        return;
    }
    const bool deleted = ConfirmDelete(question, [&](QString& err) {
        return r.Kind == NodeKind::Vea ? dmKrv3->DeleteLink(r.ID, rec(owner).ID, NodeKind::Vea, NodeKind::Vtg, err)
                                       : dmKrv3->DeleteItem(r.ID, NodeKind::Vtg, err);
    });
    if (!deleted)
        return;
    if (r.Kind == NodeKind::Vea) {
        // An emptied folder stays until the target is read again.
        vst->deleteNode(node);
        return;
    }
    // A target shown below a link folder is the target itself: it goes wherever it shows.
    for (;;) {
        qw::TreeNode* shown = nullptr;
        for (qw::TreeNode* n : vst->nodes()) {
            if (rec(n).Kind == NodeKind::Vtg && rec(n).ID == r.ID) {
                shown = n;
                break;
            }
        }
        if (!shown)
            break;
        vst->deleteNode(shown);
    }
}

void TfrKrv3VEATargets::LinkUUDs()
{
    qw::TreeNode* focused = vst->focusedNode();
    if (!focused)
        return;
    if (focused->childrenPending())
        vst->loadChildren(focused);
    const std::uint8_t kind = rec(focused).Kind;
    if (kind == NodeKind::Vea) {
        if (!focused->parent() || rec(focused->parent()).Kind != NodeKind::VeaLinkFolder)
            return;
    } else if (kind != NodeKind::Vtg) {
        return;
    }
    BrowseForLinkSpec spec = MakeLinkSpec(NodeKind::Vtg, NodeKind::VeaLinkFolder, QStringLiteral("Обзор УУД"));
    // A target shown below a folder of linked targets stays a leaf: its own links show where
    // the target itself stands.
    spec.ownerShowsLinks = [](qw::TreeNode* owner) { return !isLinkedTarget(owner); };
    spec.makePicker = [](QWidget* owner) { return new TfrKrv3VEACoreTree(owner); };
    RunBrowseForLinkReported(this, spec, [](int ownerId, int pickedId, QString& err) {
        return dmKrv3->AddVeaVTGLink(ownerId, pickedId, err);
    });
}
