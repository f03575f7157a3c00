/*
 * Shows and edits the planned results of one set as a lazily read tree. Requirement groups form
 * the top level; below them sit folders and planned results, and under each planned result sit its
 * skills, linked subjects with their didactic units, one link folder per requirement group for
 * other planned results and for targets, and a folder of linked study results. Opening a node
 * makes vstInitChildren pick a loader by the node's kind. ApplySyncFilter fills SyncIDs and
 * SyncFolders, which LoadFirstLevel and LoadGroupOrFolder test while Filtered is set. In
 * CheckMode, already linked results get no checkbox. DoEditAction routes edit codes to the folder
 * and result dialogs, deletion, linking and import.
 */
#include "model/TfrKrv3VeaPlanTG.h"

#include "model/BrowseForLink.h"
#include "model/Krv3Reads.h"
#include "model/PickerChecks.h"
#include "model/StoredItemEdit.h"
#include "model/TdmKrv3.h"
#include "model/TdmXML.h"
#include "model/TfrKrv3CoreResTree.h"
#include "model/TfrmKrv3Main.h"
#include "model/TfrmKrv3VEAPTGProperties.h"
#include "model/TfrmKrv3VPTGFolderProperties.h"
#include "model/TreeEditRunner.h"
#include "platform/db/SqlCommand.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <memory>

namespace {

// Image of a didactic unit or planned result by its level: first, second, third.
int levelImage(int EduLevelID, int First, int Second, int Third)
{
    // Maps education levels 1, 2 and 3 to the three given images; any other level gives -1. For
    // example, a level-2 planned result gets 13 (see vstGetImageIndex).
    switch (EduLevelID) {
    case 1: return First;
    case 2: return Second;
    case 3: return Third;
    default: return -1;
    }
}

} // namespace

TfrKrv3VeaPlanTG::TfrKrv3VeaPlanTG(QWidget* owner) : TfrKrv3Tree(owner)
{
    setObjectName(QStringLiteral("frKrv3VeaPlanTG"));
    // These are the extra codes that DoEditAction dispatches. Codes 0 and 1 are handled there as
    // well.
    SetEditActions({4, 5, 10, 11, 12, 18, 27});
    vst->setOnGetText([this](qw::TreeNode* n, int c) { return vstGetText(n, c); });
    vst->setOnGetImageIndex([this](qw::TreeNode* n, int c) { return vstGetImageIndex(n, c); });
    vst->setOnGetHint([this](qw::TreeNode* n, int c) { return vstGetHint(n, c); });
    vst->setOnInitChildren([this](qw::TreeNode* n) { vstInitChildren(n); });
    // Checking a folder that was never opened checks the planned results below it too.
    LoadChildrenOfCheckedGroups(vst, [](qw::TreeNode* n) {
        // Only folders with a parent qualify. Checking a top-level requirement group therefore
        // does not read what lies below it.
        return n->record<T3VEAPlanTGItem>().Kind == NodeKind::VptgFolder && n->parent();
    });
}

void TfrKrv3VeaPlanTG::SetupColumns()
{
    // The columns are added once. A second call returns, so columns are never duplicated.
    if (vst->columnCount() > 0)
        return;
    vst->addColumn(QStringLiteral("Название/Формулировка"), 300);
    vst->addColumn(QStringLiteral("№"), 25, Qt::AlignRight | Qt::AlignVCenter);
    vst->addColumn(QStringLiteral("У"), 25);
    vst->addColumn(QStringLiteral("Категория Блума"), 100);
    vst->setImages(dmKrv3->img3VeaPlanTargets);
}

void TfrKrv3VeaPlanTG::SetVptgSetID(int ID)
{
    // An unchanged set leaves the tree as it is. Only a new value clears the tree and reads it
    // again.
    if (ID == VptgSetID)
        return;
    VptgSetID = ID;
    LoadFirstLevel();
}

void TfrKrv3VeaPlanTG::SetSubjectID(int ID)
{
    if (ID == SubjectID)
        return;
    SubjectID = ID;
    LoadFirstLevel();
}

bool TfrKrv3VeaPlanTG::IsSyncID(int ID) const
{
    // Linear scan over the IDs collected by ApplySyncFilter.
    for (const auto& o : SyncIDs) {
        if (o->ID == ID)
            return true;
    }
    return false;
}

void TfrKrv3VeaPlanTG::LoadFirstLevel()
{
    vst->clear();
    const Krv3TreeBatch batch(vst);
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETVEAPTGFIRSTLEVEL(?VEAPLANTGSETID)"),
        [this](qw::SqlCommand& q) { q.setParam(QStringLiteral("VEAPLANTGSETID"), VptgSetID); },
        [this](qw::SqlCommand& q) {
            // The group number is its tag + 1, the same rule GetNodeFullNum uses. For example, tag
            // 1 is kept under a filter only when "2" is in SyncFolders.
            const int tag = intField(q, "reqtag");
            if (Filtered && !SyncFolders.contains(QString::number(tag + 1)))
                return;
            qw::TreeNode* node = vst->addChild(nullptr);
            T3VEAPlanTGItem& r = node->record<T3VEAPlanTGItem>();
            // A group has no row of its own, so its ID holds the requirement tag. Later code reads
            // it as the parent of whatever is placed straight in the group.
            r.ID = tag;
            r.Name = textField(q, "name");
            r.ReqTag = static_cast<std::uint8_t>(tag);
            r.Kind = NodeKind::VptgFolder;
            r.VptgSetID = VptgSetID;
            // Only the expand button is set here; the children are read by vstInitChildren when
            // the node is opened.
            if (intField(q, "childcount") > 0)
                vst->setHasChildren(node, true);
        });
}

void TfrKrv3VeaPlanTG::vstInitChildren(qw::TreeNode* Node)
{
    switch (Node->record<T3VEAPlanTGItem>().Kind) {
    // Groups and folders share this kind. LoadGroupOrFolder tells them apart by whether the node
    // has a parent.
    case NodeKind::VptgFolder:
        LoadGroupOrFolder(Node);
        break;
    case NodeKind::Vptg:
        LoadTargetChildren(Node);
        break;
    case NodeKind::Subject: {
        const T3VEAPlanTGItem folder = Node->record<T3VEAPlanTGItem>();
        // A subject node hangs under the planned result it is linked through. The units are read
        // for that result, narrowed to the subject whose ID the node carries.
        const int target = Node->parent() ? Node->parent()->record<T3VEAPlanTGItem>().ID : 0;
        LoadLinks(Node, QStringLiteral("select * from KRV3_GETVPTGDELINKS(?vptgid) where subjectid = ?subjectid"),
                  target, QStringLiteral("fullnum"), false, folder.ID);
        break;
    }
    case NodeKind::VptgLinkFolder:
        // A link folder carries the owning result's ID and keeps its requirement tag in Num.
        // LoadLinks reads both.
        LoadLinks(Node,
                  QStringLiteral("select * from KRV3_GETVPTGVPTGLINKS(?vptgid) where reqtag = ?reqtag order by deforder"),
                  Node->record<T3VEAPlanTGItem>().ID, QStringLiteral("vptgfullnum"), true);
        break;
    case NodeKind::VtgType:
        LoadLinks(Node,
                  QStringLiteral("select * from KRV3_GETVPTGVTGLINKS(?vptgid) where reqtag = ?reqtag order by deforder"),
                  Node->record<T3VEAPlanTGItem>().ID, QStringLiteral("vtgfullnum"), true);
        break;
    case NodeKind::StudyResLinkFolder:
        // Study-result links have no full-number field, so their rows keep Num and FullNum empty.
        LoadLinks(Node, QStringLiteral("select * from KRV3_GETVPTGSRLINKS(?vptgid)"),
                  Node->record<T3VEAPlanTGItem>().ID, QString(), false);
        break;
    default:
        break;
    }
}

void TfrKrv3VeaPlanTG::LoadGroupOrFolder(qw::TreeNode* Node)
{
    const T3VEAPlanTGItem parent = Node->record<T3VEAPlanTGItem>();
    // A top-level node is a requirement group. Its content is chosen by set and tag with a null
    // parent, while a folder passes its own ID.
    const bool isGroup = Node->parent() == nullptr;
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETVEAPTGNEXTLEVEL(?parentid, ?reqtag, ?veaplantgsetid)"),
        [&](qw::SqlCommand& q) {
            q.setParam(QStringLiteral("veaplantgsetid"), VptgSetID);
            if (isGroup)
                q.setNull(QStringLiteral("parentid"));
            else
                q.setParam(QStringLiteral("parentid"), parent.ID);
            // Children inherit the requirement tag of the node they are read under (see also
            // r.ReqTag below).
            q.setParam(QStringLiteral("reqtag"), parent.ReqTag);
        },
        [&](qw::SqlCommand& q) {
            const int id = intField(q, "id");
            const auto kind = static_cast<std::uint8_t>(intField(q, "itemtype"));
            if (Filtered) {
                // While filtered only the way down to the synchronised unit's planned results shows.
                const bool shown = (kind == NodeKind::Vptg && IsSyncID(id))
                                   || (kind == NodeKind::VptgFolder && SyncFolders.contains(textField(q, "fullnum")));
                if (!shown)
                    return;
            }
            qw::TreeNode* node = vst->addChild(Node);
            T3VEAPlanTGItem& r = node->record<T3VEAPlanTGItem>();
            r.ID = id;
            r.Num = intField(q, "num");
            r.Name = textField(q, "name");
            r.ReqTag = parent.ReqTag;
            r.Kind = kind;
            r.EduLevelID = intField(q, "edulevelid");
            r.EduLevelName = textField(q, "edulevelname");
            r.ParentID = parent.ID;
            r.VptgSetID = VptgSetID;
            if (kind == NodeKind::Vptg) {
                // A null Bloom category is stored as -1 rather than 0.
                r.BlummID = q.fieldByName(QStringLiteral("blummid")).isNull() ? -1 : intField(q, "blummid");
                r.BlummName = textField(q, "blummname");
            }
            // In the picker, results already linked to the owner (and the owner itself) get no
            // checkbox, so they cannot be picked again. Folders get a tri-state box that follows
            // their children.
            if (CheckMode) {
                if (kind == NodeKind::Vptg && !IsLinkedID(id))
                    vst->setCheckType(node, qw::CheckType::CheckBox);
                else if (kind == NodeKind::VptgFolder)
                    vst->setCheckType(node, qw::CheckType::TriStateCheckBox);
            }
            if (intField(q, "childcount") > 0)
                vst->setHasChildren(node, true);
        });
}

void TfrKrv3VeaPlanTG::LoadTargetChildren(qw::TreeNode* Node)
{
    const int target = Node->record<T3VEAPlanTGItem>().ID;
    const auto bindTarget = [target](qw::SqlCommand& q) { q.setParam(QStringLiteral("vptgid"), target); };
    // Builds one child of the planned result. Only the children flagged here get an expand button,
    // which later drives vstInitChildren by kind.
    const auto add = [this, Node](std::uint8_t kind, int id, int num, const QString& name, bool hasChildren) {
        qw::TreeNode* node = vst->addChild(Node);
        T3VEAPlanTGItem& r = node->record<T3VEAPlanTGItem>();
        r.ID = id;
        r.Num = num;
        r.Name = name;
        r.Kind = kind;
        if (hasChildren)
            vst->setHasChildren(node, true);
    };

    // Skills, linked subjects, planned-result link folders, target link folders, results.
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETVPTGCONCRETE(?vptgid) order by num"), bindTarget,
                 [&](qw::SqlCommand& q) {
                     // Skills and result rows take their kind from the row and are shown without
                     // children.
                     add(static_cast<std::uint8_t>(intField(q, "itemtype")), intField(q, "id"), intField(q, "num"),
                         textField(q, "name"), false);
                 });
    // A subject can be reached through several linked units. distinct keeps one node per subject;
    // its units load when it is opened.
    Krv3ReadRows(QStringLiteral("select distinct id, name, itemtype from KRV3_GETVPTGLNKSUBJECTS(?vptgid)"),
                 bindTarget, [&](qw::SqlCommand& q) {
                     add(static_cast<std::uint8_t>(intField(q, "itemtype")), intField(q, "id"), 0,
                         textField(q, "name"), true);
                 });
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETVPTGVPTGLNKFOLDERS(?vptgid) order by reqtag"), bindTarget,
                 [&](qw::SqlCommand& q) {
                     // ID is the owning result and Num is the folder's requirement tag. The link
                     // query for this folder needs both.
                     add(NodeKind::VptgLinkFolder, target, intField(q, "reqtag"), textField(q, "name"), true);
                 });
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETVPTGVTGLNKFOLDERS(?vptgid) order by reqtag"), bindTarget,
                 [&](qw::SqlCommand& q) {
                     add(NodeKind::VtgType, target, intField(q, "reqtag"), textField(q, "name"), true);
                 });
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETVPTGSRLINKEDFOLDER(?vptgid)"), bindTarget,
                 [&](qw::SqlCommand& q) {
                     // At most one row is expected for the study-results folder; Num stays 0.
                     add(NodeKind::StudyResLinkFolder, target, 0, textField(q, "name"), true);
                 });
}

void TfrKrv3VeaPlanTG::LoadLinks(qw::TreeNode* Node, const QString& Sql, int VptgID, const QString& FullNumField,
                                 bool ByReqTag, int SubjectID)
{
    // Only link folders store a requirement tag in Num. Other callers pass ByReqTag false, so the
    // value goes unused for them.
    const int reqtag = Node->record<T3VEAPlanTGItem>().Num;
    Krv3ReadRows(
        Sql,
        [&](qw::SqlCommand& q) {
            q.setParam(QStringLiteral("vptgid"), VptgID);
            if (ByReqTag)
                q.setParam(QStringLiteral("reqtag"), reqtag);
            // This is the parameter, not the member. A value of 0 leaves ?subjectid unbound, and
            // only the subject query passes a non-zero value.
            if (SubjectID)
                q.setParam(QStringLiteral("subjectid"), SubjectID);
        },
        [&](qw::SqlCommand& q) {
            qw::TreeNode* node = vst->addChild(Node);
            T3VEAPlanTGItem& r = node->record<T3VEAPlanTGItem>();
            r.ID = intField(q, "id");
            r.Name = textField(q, "name");
            r.Kind = static_cast<std::uint8_t>(intField(q, "itemtype"));
            r.EduLevelID = intField(q, "edulevelid");
            r.EduLevelName = textField(q, "edulevelname");
            // With no full-number field, the row shows only its name (see vstGetText column 0).
            if (!FullNumField.isEmpty()) {
                r.Num = intField(q, "num");
                r.FullNum = q.fieldByName(FullNumField).asString();
            }
        });
}

void TfrKrv3VeaPlanTG::ApplySyncFilter(const TSyncFilter& Filter)
{
    // Both lists start empty on every call, so an earlier filter never leaks into a new one.
    SyncIDs.clear();
    SyncFolders.clear();
    // Only a didactic unit restricts anything; any other filter leaves both lists empty,
    // which hides everything until the filter is lifted.
    if (Filter.Kind == wtSubjects) {
        Krv3ReadRows(
            QStringLiteral("select id, folderfullnum, firstnum from KRV3_GETFDE_VPTGLINKS(?anid)"),
            [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("anid"), Filter.ID); },
            [this](qw::SqlCommand& q) {
                SyncIDs.push_back(std::make_unique<TSimpleObject>(intField(q, "id")));
                // firstnum is the group number, matching the tag + 1 that LoadFirstLevel tests.
                // For example, folderfullnum "2.1.4" with firstnum 2 adds "2", then "2.1" and
                // "2.1.4".
                const QString first = QString::number(intField(q, "firstnum"));
                if (!SyncFolders.contains(first))
                    SyncFolders << first;
                // Every folder on the way: "2.1", "2.1.4", ... (the group alone is the first number).
                const QStringList parts = textField(q, "folderfullnum").split(QLatin1Char('.'));
                // The loop starts from the group number. The contains checks keep each prefix in
                // the list once, even when several results share a folder.
                QString prefix = parts.value(0);
                for (int k = 1; k < parts.size(); ++k) {
                    prefix += QLatin1Char('.') + parts.at(k);
                    if (!SyncFolders.contains(prefix))
                        SyncFolders << prefix;
                }
            });
    }
    // Filtered must be set before the reload, because LoadFirstLevel and LoadGroupOrFolder test it
    // while reading.
    SetFiltered(true);
    LoadFirstLevel();
}

QString TfrKrv3VeaPlanTG::GetNodePath(qw::TreeNode* Node)
{
    return NamePath<T3VEAPlanTGItem>(Node);
}

QString TfrKrv3VeaPlanTG::GetNodeFullNum(qw::TreeNode* Node)
{
    QString result;
    // Walks from the node up to the root, putting each level's number in front. A result Num 5 in
    // folder Num 3 in the group with tag 1 gives "2.3.5.", trailing dot included.
    for (qw::TreeNode* n = Node; n; n = n->parent()) {
        const T3VEAPlanTGItem& r = n->record<T3VEAPlanTGItem>();
        // A group has no number of its own: it is counted as its tag + 1.
        const int num = r.Num != 0 ? r.Num : r.ReqTag + 1;
        result = QString::number(num) + QLatin1Char('.') + result;
    }
    return result;
}

QString TfrKrv3VeaPlanTG::vstGetText(qw::TreeNode* Node, int Column) const
{
    const T3VEAPlanTGItem& r = Node->record<T3VEAPlanTGItem>();
    switch (Column) {
    case 0:
        // Only link rows have FullNum filled, so items in their own place show the bare name.
        if ((r.Kind == NodeKind::DE || r.Kind == NodeKind::Vtg || r.Kind == NodeKind::Vptg) && !r.FullNum.isEmpty())
            return r.FullNum + QStringLiteral(". ") + r.Name;
        return r.Name;
    case 1:
        // Groups have no parent and show no number.
        if ((r.Kind == NodeKind::DE || r.Kind == NodeKind::VptgFolder || r.Kind == NodeKind::Vptg
             || r.Kind == NodeKind::Concrete)
            && Node->parent())
            return QString::number(r.Num);
        return QString();
    case 2:
        // Shows just the first letter of the level name.
        return r.EduLevelName.left(1);
    case 3:
        return r.BlummName;
    default:
        return QString();
    }
}

int TfrKrv3VeaPlanTG::vstGetImageIndex(qw::TreeNode* Node, int Column) const
{
    // Images appear only in the name column.
    if (Column != 0)
        return -1;
    const T3VEAPlanTGItem& r = Node->record<T3VEAPlanTGItem>();
    switch (r.Kind) {
    case NodeKind::Subject: return 4;
    case NodeKind::StudyRes: return 10;
    case NodeKind::DE: return levelImage(r.EduLevelID, 5, 11, 12);
    case NodeKind::VtgType: return 6;
    case NodeKind::Vtg: return 7;
    case NodeKind::VptgFolder: return 1;
    case NodeKind::Vptg: return levelImage(r.EduLevelID, 2, 13, 14);
    case NodeKind::Concrete: return 3;
    case NodeKind::VptgLinkFolder: return 8;
    case NodeKind::StudyResLinkFolder: return 9;
    default: return -1;
    }
}

QString TfrKrv3VeaPlanTG::vstGetHint(qw::TreeNode* Node, int Column) const
{
    Q_UNUSED(Column);
    return Node->record<T3VEAPlanTGItem>().Name;
}

// ---- edit actions ----------------------------------------------------------------------------

namespace {

std::uint8_t kindOf(qw::TreeNode* n)
{
    return n->record<T3VEAPlanTGItem>().Kind;
}

int idOf(qw::TreeNode* n)
{
    return n->record<T3VEAPlanTGItem>().ID;
}

} // namespace

void TfrKrv3VeaPlanTG::DoEditAction(TEditAction Code)
{
    // The base class handles the code first. Codes of 28 and above are left to it alone.
    TfrKrv3Tree::DoEditAction(Code);
    if (Code >= 28)
        return;
    qw::TreeNode* focused = vst->focusedNode();
    switch (Code) {
    case 0:
        // Editing applies to folders and planned results; any other focused node is ignored.
        if (focused && kindOf(focused) == NodeKind::VptgFolder)
            EditVPTGFolder(false);
        else if (focused && kindOf(focused) == NodeKind::Vptg)
            EditVPTG(false);
        break;
    case 1:
        // Groups are never deleted. Linked didactic units are also excluded, because DeleteFocused
        // would ask nothing for them.
        if (focused && focused->parent()) {
            const std::uint8_t k = kindOf(focused);
            if (k == NodeKind::StudyRes || k == NodeKind::Vtg || k == NodeKind::VptgFolder || k == NodeKind::Vptg)
                DeleteFocused();
        }
        break;
    case 4: EditVPTGFolder(true, false); break;
    case 5: EditVPTGFolder(true, true); break;
    case 10: EditVPTG(true); break;
    case 11: LinkPlannedResults(); break;
    case 12: LinkUUDTargets(); break;
    case 18: LinkStudyResults(); break;
    case 27:
        // Without the XML module, import does nothing. The subject is copied into the call, and
        // the tree is read again once the import has run.
        if (dmXML) {
            const int id = SubjectID;
            TdmXML::RunFromTree([id] { return dmXML->ImportVPTGs(id); }, [this] { LoadFirstLevel(); });
        }
        break;
    default: break;
    }
}

void TfrKrv3VeaPlanTG::EditVPTGFolder(bool IsNew, bool OneLevelDown)
{
    StoredItemEdit<T3VEAPlanTGItem> stored(this, QStringLiteral("раздел"));
    TfrmKrv3VPTGFolderProperties* dlg = frmKrv3VPTGFolderProperties;
    qw::TreeNode* focused = vst->focusedNode();
    // Without the shared folder dialog or a focused node, nothing happens.
    if (!dlg || !focused)
        return;
    dlg->SetAccess(1);

    TreeEditSpec<T3VEAPlanTGItem> spec{IsNew, focused, dlg};
    T3VEAPlanTGItem item;
    qw::TreeNode* place = nullptr;  // the node the folder stands under
    if (IsNew) {
        // OneLevelDown places the new folder inside the focused folder. Otherwise it goes beside
        // the focused node, or into the focused group itself.
        if (OneLevelDown) {
            // A subfolder goes into a folder, never straight into a group.
            if (kindOf(focused) != NodeKind::VptgFolder || !focused->parent())
                return;
            place = focused;
        } else {
            // For example, a focused folder in a group gives the group, a focused result in a
            // folder gives that folder, and a focused group gives itself.
            place = focused->parent() ? focused->parent() : focused;
            if (kindOf(place) != NodeKind::VptgFolder)
                return;
        }
        const T3VEAPlanTGItem& p = place->record<T3VEAPlanTGItem>();
        item.Kind = NodeKind::VptgFolder;
        // A new folder starts at the first level.
        item.EduLevelID = 1;
        // A folder placed straight in a group is written with the set's ID as its parent. A folder
        // inside a folder is written with that folder's ID.
        item.ParentID = place->parent() ? p.ID : VptgSetID;
        item.ReqTag = p.ReqTag;
        item.VptgSetID = VptgSetID;
        spec.Node = place;
        spec.Check = qw::CheckType::TriStateCheckBox;
        // Shown like the folders read from the database: its parent is the node above it.
        spec.Committed = [ParentID = p.ID](T3VEAPlanTGItem& r) { r.ParentID = ParentID; };
    } else {
        // Groups are not edited.
        if (!focused->parent() || kindOf(focused) != NodeKind::VptgFolder)
            return;
        place = focused->parent();
        item = focused->record<T3VEAPlanTGItem>();
        // The dialog opens on the folder as stored now: another workstation may have changed
        // it since the tree was read.
        if (!stored.Reread(focused, item, &TdmKrv3::ReadVPTGFolder))
            return;
    }
    // The place is a group when it has no parent.
    const bool atRoot = place->parent() == nullptr;
    // The free number of an edited folder is counted where the folder stands.
    dlg->SetTopLevel(atRoot);
    dlg->Item = item;
    if (IsNew) {
        dlg->edFolder->setText(GetNodePath(place));
        dlg->lblFirst->setText(GetNodeFullNum(place));
        dlg->Prepare(0);
    } else {
        // An edited folder's fields are set up first, then its place is shown.
        dlg->Prepare(1);
        dlg->edFolder->setText(GetNodePath(place));
        dlg->lblFirst->setText(GetNodeFullNum(place));
    }
    spec.Take = [dlg, IsNew](T3VEAPlanTGItem& r) {
        r = dlg->Item;
        // A new folder with an empty name is not taken, so nothing is written. An edited folder is
        // always taken.
        return !IsNew || !r.Name.isEmpty();
    };
    if (IsNew) {
        // A new folder goes where the dialog last placed it: at the top of the group or not.
        spec.Write = [dlg](T3VEAPlanTGItem& r, QString& err) {
            // Placement at the top of the group comes from the dialog at the moment of writing,
            // not from atRoot.
            return dmKrv3->CreateVPTGFolder(r, dlg->topLevel(), err);
        };
    } else {
        spec.Write = stored.Write(item, &TdmKrv3::EditVPTGFolder);
        spec.Gone = stored.Gone();
    }
    RunTreeEdit(this, spec, item);
    if (!IsNew)
        stored.DropIfDeleted(focused);
}

void TfrKrv3VeaPlanTG::EditVPTG(bool IsNew)
{
    StoredItemEdit<T3VEAPlanTGItem> stored(this, QStringLiteral("планируемый результат"));
    qw::TreeNode* focused = vst->focusedNode();
    if (!focused)
        return;
    const std::uint8_t kind = kindOf(focused);
    T3VEAPlanTGItem item;
    qw::TreeNode* parent = nullptr;
    if (IsNew) {
        // A new result goes into the focused folder, or into the folder holding the focused
        // result.
        if (kind != NodeKind::VptgFolder && kind != NodeKind::Vptg)
            return;
        parent = kind == NodeKind::Vptg ? focused->parent() : focused;
        if (!parent || kindOf(parent) != NodeKind::VptgFolder)
            return;
        const T3VEAPlanTGItem& p = parent->record<T3VEAPlanTGItem>();
        int num = -1;
        if (parent->parent()) {
            // Inside a folder, the next number comes from the folder's own items.
            num = NewItemNum(NodeKind::Vptg, p.ID);
        } else {
            // A requirement group holds the results of every set: the number is the next one
            // among what the shown set keeps directly in the group, as for a folder placed there.
            QString err;
            num = dmKrv3->GetVPTGFolderFreeNum(VptgSetID, true, p.ReqTag, false, err);
            // Only this branch reports the error text itself. Both branches stop on a negative
            // number.
            if (num < 0)
                ReportError(err);
        }
        if (num < 0)
            return;
        item.ParentID = p.ID;  // for a group its requirement tag
        item.EduLevelID = 1;
        item.Num = num;
        item.ReqTag = p.ReqTag;
        // The set is taken from the folder record, which was stamped with the tree's set when
        // read.
        item.VptgSetID = p.VptgSetID;
    } else {
        if (kind != NodeKind::Vptg)
            return;
        // A planned result shown as a link carries neither its set nor its place: changing it
        // from here would move it, so it is edited where it stands.
        parent = focused->parent();
        if (!parent || kindOf(parent) != NodeKind::VptgFolder)
            return;
        item = focused->record<T3VEAPlanTGItem>();
        if (!stored.Reread(focused, item, &TdmKrv3::ReadVPTG))
            return;
    }
    auto dlg = MakePropertiesDialog<TfrmKrv3VEAPTGProperties>(this, IsNew, parent);
    dlg->SetItem(item);
    // -1 opens an empty skill list for a new result; an edited one loads its stored skills.
    dlg->LoadConcretes(IsNew ? -1 : item.ID);
    TreeEditSpec<T3VEAPlanTGItem> spec{IsNew, IsNew ? parent : focused, dlg.get()};
    spec.Take = [&dlg](T3VEAPlanTGItem& r) {
        dlg->GetItem(r);
        // Unlike a new folder, a result is taken whatever its name.
        return true;
    };
    // The result and its skills are one unit: a skill that cannot be stored takes the
    // result's change back with it. A refused unit is shown again as it was typed, its list
    // included; its skills are marked stored only once the unit has committed.
    std::function<bool(T3VEAPlanTGItem&, QString&)> writeResult;
    if (IsNew) {
        writeResult = [](T3VEAPlanTGItem& r, QString& err) { return dmKrv3->VeaPlanTargetsIU(r, true, err); };
    } else {
        // A result deleted elsewhere takes the skills typed for it along: the message names
        // them too.
        writeResult = [&dlg, write = stored.Write(item, &TdmKrv3::EditVPTG), gone = stored.Gone(),
                       named = QStringLiteral("планируемый результат «%1»").arg(item.Name)](T3VEAPlanTGItem& r,
                                                                                         QString& err) {
            if (write(r, err))
                return true;
            if (gone())
                err = qw::deletedElsewhereText(QStringList{named} + dlg->typedConcretes());
            return false;
        };
        spec.Gone = stored.Gone();
    }
    spec.Write = [&dlg, writeResult](T3VEAPlanTGItem& r, QString& err) {
        // The skills are saved only after the result was written, under r.ID as it stands after
        // that write. A failure of either returns false.
        return writeResult(r, err) && dlg->SaveConcretes(r.ID, err);
    };
    spec.Committed = [&dlg](T3VEAPlanTGItem& r) {
        dlg->ConcretesStored(r.ID);
        // A skill deleted elsewhere while it was edited here is not stored again, and moves
        // over places another workstation changed are not stored: the skills are read again
        // below.
        QStringList told;
        if (!dlg->goneConcretes().isEmpty())
            told << qw::deletedElsewhereText(dlg->goneConcretes());
        if (dlg->movesDropped())
            told << qw::placesChangedText(QStringLiteral("умения планируемого результата «%1»").arg(r.Name));
        if (!told.isEmpty())
            qw::Messages::info(told.join(QStringLiteral("\r\r")));
    };
    // A null node means nothing was committed, and the method ends after the stale-node check.
    qw::TreeNode* node = RunTreeEdit(this, spec, item);
    if (!IsNew)
        stored.DropIfDeleted(focused);
    if (!node)
        return;
    if (IsNew) {
        // A new result gets an expand button only when its dialog holds at least one skill.
        if (dlg->vstConcrete->rootNodeCount() > 0)
            vst->setHasChildren(node, true);
        return;
    }
    // Its children are read again: the skills as stored, and the expand button follows the
    // links as well, which stay when every skill is removed.
    vst->reloadChildren(node);
    vst->invalidateNode(node);
}

void TfrKrv3VeaPlanTG::DeleteFocused()
{
    qw::TreeNode* node = vst->focusedNode();
    // Groups have no parent and are never deleted.
    if (!node || !node->parent())
        return;
    const T3VEAPlanTGItem r = node->record<T3VEAPlanTGItem>();
    qw::TreeNode* parent = node->parent();
    // A planned result under a link folder is a link, not the result itself. Deleting it removes
    // only the link.
    const bool isLink = r.Kind == NodeKind::Vptg && kindOf(parent) == NodeKind::VptgLinkFolder;
    QString question;
    if (r.Kind == NodeKind::VptgFolder || (r.Kind == NodeKind::Vptg && !isLink)) {
        const QString what = r.Kind == NodeKind::VptgFolder ? QStringLiteral(" раздел (подраздел) ")
                                                            : QStringLiteral(" элемент ");
        question = DeleteQuestion(what, r.Name);
    } else if (r.Kind == NodeKind::StudyRes || r.Kind == NodeKind::Vtg || isLink) {
        question = DeleteLinkQuestion();
    } else {
        return;
    }
    if (!qw::Messages::askYesNo(question, QStringLiteral("Запрос")))
        return;

    QString err;
    bool ok = false;
    qw::TreeNode* emptiedFolder = nullptr;
    if (r.Kind == NodeKind::VptgFolder || (r.Kind == NodeKind::Vptg && !isLink)) {
        ok = dmKrv3->DeleteItem(r.ID, r.Kind, err);
    } else if (r.Kind == NodeKind::Vptg || r.Kind == NodeKind::Vtg) {
        qw::TreeNode* owner = parent->parent();
        if (!owner)
            return;
        ok = dmKrv3->DeleteLink(r.ID, idOf(owner), r.Kind, NodeKind::Vptg, err);
    } else {
        qw::TreeNode* owner = parent->parent();
        if (!owner)
            return;
        // For study results the owner goes first, then the linked result. This order is the
        // reverse of the branch above.
        ok = dmKrv3->DeleteLink(idOf(owner), r.ID, NodeKind::Vptg, NodeKind::StudyRes, err);
        emptiedFolder = parent;
    }
    if (!ok) {
        ReportError(err);
        return;
    }
    // The node is removed only after the database call has succeeded. A failure leaves the tree
    // unchanged.
    vst->deleteNode(node);
    // The results folder goes with its last link; the other link folders stay.
    if (emptiedFolder && emptiedFolder->childCount() == 0)
        vst->deleteNode(emptiedFolder);
}

void TfrKrv3VeaPlanTG::LinkPlannedResults()
{
    qw::TreeNode* focused = vst->focusedNode();
    // Works on a result in its own place and on a linked one; the owner is resolved below.
    if (!focused || kindOf(focused) != NodeKind::Vptg)
        return;
    BrowseForLinkSpec spec = MakeLinkSpec(NodeKind::Vptg, NodeKind::VptgLinkFolder, QStringLiteral("Обзор планируемых результатов"));
    spec.makePicker = [](QWidget* owner) { return new TfrKrv3VeaPlanTG(owner); };
    const int subject = SubjectID;
    const int set = VptgSetID;
    spec.setupPicker = [this, focused, subject, set](TfrKrv3Tree* picker) {
        // The results linked in every group, and the owner itself.
        qw::TreeNode* owner = focused;
        // A focused link is replaced by the result that owns its link folder.
        if (owner->parent() && kindOf(owner->parent()) == NodeKind::VptgLinkFolder)
            owner = owner->parent()->parent();
        for (int i = 0; i < owner->childCount(); ++i) {
            qw::TreeNode* f = owner->child(i);
            if (kindOf(f) != NodeKind::VptgLinkFolder)
                continue;
            // Unopened link folders are read first; otherwise their links would be missed and
            // could be picked again.
            if (f->childrenPending())
                vst->loadChildren(f);
            for (int j = 0; j < f->childCount(); ++j)
                picker->AddLinkedID(idOf(f->child(j)));
        }
        // The owner is added too, so a result cannot be linked to itself.
        picker->AddLinkedID(idOf(owner));
        // The picker here is the one makePicker built, a TfrKrv3VeaPlanTG, so it takes the subject
        // and set.
        auto* results = static_cast<TfrKrv3VeaPlanTG*>(picker);
        results->SetSubjectID(subject);
        // The set comes last: changing it reads the picker's tree, and the linked IDs are already
        // in place for the checkboxes.
        results->SetVptgSetID(set);
    };
    RunBrowseForLinkReported(this, spec, [](int ownerId, int pickedId, QString& err) {
        // The owner goes first, then the picked result.
        return dmKrv3->AddVPTGVPTGLink(ownerId, pickedId, err);
    });
}

void TfrKrv3VeaPlanTG::LinkUUDTargets()
{
    qw::TreeNode* focused = vst->focusedNode();
    if (!focused)
        return;
    const std::uint8_t kind = kindOf(focused);
    // Works on a result or on one of its linked targets.
    if (kind != NodeKind::Vptg && kind != NodeKind::Vtg)
        return;
    BrowseForLinkSpec spec = MakeLinkSpec(NodeKind::Vptg, NodeKind::VtgType, QStringLiteral("Обзор целей УУД"));
    // A result's targets sit in one folder per requirement group: all of them are linked.
    spec.linkedFromEveryFolder = true;
    spec.makePicker = [](QWidget* owner) { return CreateKrv3Frame(wtVEATargets, owner); };
    // The current metaprogram is copied at call time and handed to the targets picker's docked
    // settings.
    const int metaprogram = MetaprogramID;
    spec.setupPicker = [metaprogram](TfrKrv3Tree* picker) {
        ApplyDockedFrameSettings(picker, wtVEATargets, metaprogram);
    };
    RunBrowseForLinkReported(this, spec, [](int ownerId, int pickedId, QString& err) {
        // The target goes first here, then the planned result.
        return dmKrv3->AddVPTGVTGLink(pickedId, ownerId, err);
    });
}

void TfrKrv3VeaPlanTG::LinkStudyResults()
{
    qw::TreeNode* focused = vst->focusedNode();
    if (!focused)
        return;
    const std::uint8_t kind = kindOf(focused);
    // Works on a result, on a linked study result or on the folder holding them.
    if (kind != NodeKind::Vptg && kind != NodeKind::StudyRes && kind != NodeKind::StudyResLinkFolder)
        return;
    const BrowseForLinkSpec spec = TfrKrv3CoreResTree::LinkSpec(NodeKind::Vptg, MetaprogramID);
    RunBrowseForLinkReported(this, spec, [](int ownerId, int pickedId, QString& err) {
        return dmKrv3->AddVPTGSRLink(ownerId, pickedId, err);
    });
}
