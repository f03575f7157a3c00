/*
 * Shows the subjects of the current stage and system as roots and loads sections and units lazily.
 * Under each unit it reads the links to units of the same subject, then one folder per other
 * subject or programme, per requirement group of planned results and per core subject. Each folder
 * keeps in its T3SubjectItem's ID, OwnerID or Num exactly the keys its own query binds when it is
 * expanded. DoEditAction dispatches codes to the folder and unit dialogs, deletion, picker-based
 * linking, subject moves and import. underParent and DropParentIfGone share m_parentGone, so a
 * parent found deleted during a write leaves the tree.
 */
#include "model/TfrKrv3Subjects.h"

#include "model/Krv3Reads.h"
#include "model/Krv3SubjectView.h"

#include "model/BrowseForLink.h"
#include "model/Krv3Frames.h"
#include "model/StoredItemEdit.h"
#include "model/TdmKrv3.h"
#include "model/TdmXML.h"
#include "model/TfrmFolderProperties.h"
#include "model/TfrmKrv3DEProperties.h"
#include "model/TreeEditRunner.h"
#include "platform/db/SqlCommand.h"
#include "platform/ui/Messages.h"

#include <QLabel>
#include <QMap>
#include <algorithm>
#include <QLineEdit>
#include <memory>

namespace {

const QString kFirstLevel = QStringLiteral("select * from KRV3_GETSUBJECTFIRSTLEVEL(?edustageid, ?metaprogramid)");
const QString kNextLevel = QStringLiteral("select * from KRV3_GETSUBJECTNEXTLEVEL(?parentid)");
// Links made from this unit come first (ISINLINK descending), then by DEFORDER.
const QString kUnitLinks = QStringLiteral("select * from KRV3_GETDEDELINKS(?deid) order by ISINLINK DESC, DEFORDER");
// Grouping leaves one row per linked subject, and the having clause keeps those of this system or
// of none.
const QString kSubjectFolders = QStringLiteral(
    "select subjectid, subjectname, itemtype, metaprogramid from KRV3_GETDESUBJECTSLINKS(?deid) "
    "group by subjectid, subjectname, itemtype, metaprogramid "
    "having (metaprogramid = ?metaprogramid) or (metaprogramid is null)");
const QString kResultFolders = QStringLiteral("select * from KRV3_GETDEVPTGLNKFOLDERS(?deid) order by reqtag");
const QString kCoreFolders = QStringLiteral("select distinct id, name, itemtype from KRV3_GETDECORELINKFOLDER(?deid)");
const QString kCoreLinks =
    QStringLiteral("select * from KRV3_GETDECORELINKS(?deid) where coresubjectid = ?coresubjectid");
const QString kResultLinks =
    QStringLiteral("select * from KRV3_GETDEVPTGLINKS(?deid) where reqtag = ?reqtag order by deforder");
const QString kSubjectLinks = QStringLiteral(
    "select * from KRV3_GETDESUBJECTSLINKS(?deid) where subjectid = ?subjectid order by ISINLINK DESC, DEFORDER");

} // namespace

TfrKrv3Subjects::TfrKrv3Subjects(QWidget* owner) : TfrKrv3Tree(owner)
{
    setObjectName(QStringLiteral("frKrv3Subjects"));
    // Off by default; when it is set, LoadTopLevel narrows the roots to SubjectID.
    SingleSubject = false;
    SetEditActions({2, 4, 5, 6, 7, 8, 9, 25, 31, 32});
    vst->setOnGetText([this](qw::TreeNode* n, int c) { return vstGetText(n, c); });
    vst->setOnGetImageIndex([this](qw::TreeNode* n, int c) { return vstGetImageIndex(n, c); });
    vst->setOnGetHint([this](qw::TreeNode* n, int c) { return vstGetHint(n, c); });
    vst->setOnInitChildren([this](qw::TreeNode* n) { vstInitChildren(n); });
    // Every change of focus goes to vstChange, which tracks the subject that the focused node
    // belongs to.
    connect(vst, &qw::VirtualTree::focusChanged, this, [this](qw::TreeNode* n) { vstChange(n); });
}

TfrKrv3Subjects::~TfrKrv3Subjects() = default;

// ---- loading -------------------------------------------------------------------------------

void TfrKrv3Subjects::ReadRows(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind,
                               const std::function<void(qw::SqlCommand&)>& Row)
{
    Krv3ReadRows(
        Sql,
        [&](qw::SqlCommand& q) {
            // Parameters are cleared before each bind, so a statement carries only what Bind sets.
            q.clearParams();
            if (Bind)
                Bind(q);
        },
        Row);
}

qw::TreeNode* TfrKrv3Subjects::AddNode(qw::TreeNode* Parent, const T3SubjectItem& Item, bool HasChildren)
{
    qw::TreeNode* n = vst->addChild(Parent);
    // The whole item is stored on the node; HasChildren marks it expandable without reading its
    // children.
    n->setRecord(Item);
    if (HasChildren)
        vst->setHasChildren(n, true);
    return n;
}

void TfrKrv3Subjects::SetupColumns()
{
    SetupSubjectColumns(vst);
}

void TfrKrv3Subjects::LoadFirstLevel()
{
    // Only the system is bound here; LoadTopLevel binds the stage for this query and for a
    // subclass's query alike.
    LoadTopLevel(
        kFirstLevel, [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("metaprogramid"), MetaprogramID); },
        [&](qw::SqlCommand& q) { return readFirstLevelSubject(q, EduStageID); });
}

void TfrKrv3Subjects::LoadTopLevel(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind,
                                   const std::function<T3SubjectItem(qw::SqlCommand&)>& Read)
{
    vst->clear();
    QString sql = Sql;
    // For example, the query becomes "... \n where id = ?subjectid", and subjectid is bound to
    // SubjectID below.
    if (SingleSubject)
        sql += QStringLiteral("\n where id = ?subjectid");
    const Krv3TreeBatch batch(vst);
    ReadRows(
        sql,
        [&](qw::SqlCommand& q) {
            // The stage is bound before the caller's Bind, which can add its own parameters.
            q.setParam(QStringLiteral("edustageid"), EduStageID);
            Bind(q);
            if (SingleSubject)
                q.setParam(QStringLiteral("subjectid"), SubjectID);
        },
        // Subjects and programmes get no check box, also when picking.
        [&](qw::SqlCommand& q) { AddNode(nullptr, Read(q), intField(q, "childcount") > 0); });
}

void TfrKrv3Subjects::vstInitChildren(qw::TreeNode* Node)
{
    const std::uint8_t kind = Node->record<T3SubjectItem>().Kind;
    switch (kind) {
    case NodeKind::Subject:
    case NodeKind::Folder:
    case NodeKind::InterSubject:
        LoadNextLevel(Node);
        break;
    case NodeKind::DE:
        LoadUnitLinks(Node);
        break;
    // A core folder's OwnerID is the unit and its ID is the core subject, as LoadUnitLinks stores
    // them.
    case NodeKind::DECoreFolder: {
        const T3SubjectItem p = Node->record<T3SubjectItem>();
        LoadLinkRows(Node, kCoreLinks, {{QStringLiteral("deid"), p.OwnerID}, {QStringLiteral("coresubjectid"), p.ID}},
                     "COREDEFULLNUM");
        break;
    }
    // A results folder keeps the unit in ID and the requirement tag in Num.
    case NodeKind::VptgFolder: {
        const T3SubjectItem p = Node->record<T3SubjectItem>();
        LoadLinkRows(Node, kResultLinks, {{QStringLiteral("deid"), p.ID}, {QStringLiteral("reqtag"), p.Num}},
                     "vptgfullnum");
        break;
    }
    // Both folder kinds bind the unit from OwnerID and the linked subject or programme from ID.
    case NodeKind::DESubjectLinkFolder:
    case NodeKind::DEInterLinkFolder: {
        const T3SubjectItem p = Node->record<T3SubjectItem>();
        ReadRows(
            kSubjectLinks,
            [&](qw::SqlCommand& q) {
                q.setParam(QStringLiteral("deid"), p.OwnerID);
                q.setParam(QStringLiteral("subjectid"), p.ID);
            },
            [&](qw::SqlCommand& q) {
                T3SubjectItem r = readSubjectRow(q);
                // These links take the folder's subject ID as owner, not the unit, and always get
                // LinkDir 2.
                r.OwnerID = p.ID;
                r.EduStage = EduStageID;
                if (r.Kind == NodeKind::LinkedDE || r.Kind == NodeKind::LinkedInterDE) {
                    readUnitFields(q, r);
                    r.FullNum = textField(q, "defullnum");
                    r.LinkDir = 2;
                }
                AddNode(Node, r, false);
            });
        break;
    }
    default:
        break;  // no other kind has children
    }
}

void TfrKrv3Subjects::LoadLinkRows(qw::TreeNode* Node, const QString& Sql, const QList<QPair<QString, int>>& Params,
                                   const char* FullNumField)
{
    ReadRows(
        Sql,
        [&](qw::SqlCommand& q) {
            // Each (name, value) pair is bound as given.
            for (const auto& [name, value] : Params)
                q.setParam(name, value);
        },
        [&](qw::SqlCommand& q) {
            T3SubjectItem r = readSubjectRow(q);
            // Each link query names its full-number column differently, so the caller passes it.
            r.FullNum = textField(q, FullNumField);
            AddNode(Node, r, false);
        });
}

void TfrKrv3Subjects::LoadNextLevel(qw::TreeNode* Node)
{
    const int parentId = Node->record<T3SubjectItem>().ID;
    ReadRows(
        kNextLevel, [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("parentid"), parentId); },
        [&](qw::SqlCommand& q) {
            T3SubjectItem r;
            r.ID = intField(q, "id");
            // A child's OwnerID is the ID of the node it was read under.
            r.OwnerID = parentId;
            r.Num = intField(q, "num");
            r.Name = textField(q, "name");
            r.Kind = static_cast<std::uint8_t>(intField(q, "itemtype"));
            r.EduLevelID = intField(q, "edulevelid");
            r.EduLevelName = textField(q, "edulevelname");
            r.EduStage = EduStageID;
            if (r.Kind == NodeKind::DE)
                readUnitFields(q, r);
            qw::TreeNode* n = AddNode(Node, r, intField(q, "childcount") > 0);
            // In check mode, units get boxes by their link state, sections get tri-state boxes,
            // and nothing else gets a box.
            if (CheckMode) {
                if (r.Kind == NodeKind::DE)
                    ApplyUnitCheckBox(n);
                else if (r.Kind == NodeKind::Folder)
                    vst->setCheckType(n, qw::CheckType::TriStateCheckBox);
            }
        });
}

void TfrKrv3Subjects::LoadUnitLinks(qw::TreeNode* Node)
{
    const int unitId = Node->record<T3SubjectItem>().ID;
    const auto bindUnit = [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("deid"), unitId); };

    // Links to units of the same subject: the ones made from this unit first.
    ReadRows(kUnitLinks, bindUnit, [&](qw::SqlCommand& q) {
        T3SubjectItem r;
        r.ID = intField(q, "id");
        r.OwnerID = unitId;
        r.Num = intField(q, "num");
        r.Name = textField(q, "name");
        r.Kind = static_cast<std::uint8_t>(intField(q, "itemtype"));
        r.EduLevelID = intField(q, "edulevelid");
        r.EduLevelName = textField(q, "edulevelname");
        r.EduStage = EduStageID;
        if (r.Kind == NodeKind::LinkedDE) {
            readUnitFields(q, r);
            r.FullNum = textField(q, "defullnum");
            // A link made from this unit (isinlink 0) gets LinkDir 1, and one made towards it gets
            // 0.
            r.LinkDir = intField(q, "isinlink") == 0 ? 1 : 0;
        }
        AddNode(Node, r, intField(q, "childcount") > 0);
    });

    // One folder per other subject or programme the unit is linked with (of this system).
    ReadRows(
        kSubjectFolders,
        [&](qw::SqlCommand& q) {
            bindUnit(q);
            q.setParam(QStringLiteral("metaprogramid"), MetaprogramID);
        },
        [&](qw::SqlCommand& q) {
            T3SubjectItem r;
            r.ID = intField(q, "subjectid");
            r.OwnerID = unitId;
            r.Name = textField(q, "subjectname");
            const int type = intField(q, "itemtype");
            // Linked units of a subject give a subject folder, linked programme units give a
            // programme folder, and any other item type gives kind 0.
            r.Kind = type == NodeKind::LinkedDE        ? NodeKind::DESubjectLinkFolder
                     : type == NodeKind::LinkedInterDE ? NodeKind::DEInterLinkFolder
                                                       : 0;
            // A row of an unknown kind is shown by name only and has nothing below it.
            AddNode(Node, r, r.Kind != 0);
        });

    // One folder per requirement group of the linked planned results.
    ReadRows(kResultFolders, bindUnit, [&](qw::SqlCommand& q) {
        T3SubjectItem r;
        // The folder keeps the unit's ID and the requirement tag in Num, which its query binds
        // later.
        r.ID = unitId;
        r.Num = intField(q, "reqtag");
        r.Name = textField(q, "name");
        r.Kind = NodeKind::VptgFolder;
        AddNode(Node, r, true);
    });

    // One folder per core subject of the linked core elements.
    ReadRows(kCoreFolders, bindUnit, [&](qw::SqlCommand& q) {
        T3SubjectItem r;
        // The folder's ID is the core subject and its owner is the unit.
        r.ID = intField(q, "id");
        r.Name = textField(q, "name");
        r.Kind = NodeKind::DECoreFolder;
        r.OwnerID = unitId;
        AddNode(Node, r, true);
    });
}

void TfrKrv3Subjects::ApplyUnitCheckBox(qw::TreeNode* Node)
{
    // A unit that is linked already is unchecked and loses its box; any other unit gets a plain
    // box.
    if (IsLinkedID(Node->record<T3SubjectItem>().ID)) {
        vst->setCheckState(Node, Qt::Unchecked);
        vst->setCheckType(Node, qw::CheckType::None);
    } else {
        vst->setCheckType(Node, qw::CheckType::CheckBox);
    }
}

void TfrKrv3Subjects::RefreshCheckBoxes()
{
    // Outside check mode nothing changes; otherwise every unit the view holds is walked in order
    // and given its box again.
    if (!CheckMode)
        return;
    for (qw::TreeNode* n = vst->firstNode(); n; n = vst->nextNode(n)) {
        if (n->record<T3SubjectItem>().Kind == NodeKind::DE)
            ApplyUnitCheckBox(n);
    }
}

void TfrKrv3Subjects::SetEduStageID(int ID)
{
    EduStageID = ID;
    // Both the stage and the system are bound in the first-level query, so each setter reloads the
    // roots.
    LoadFirstLevel();
}

void TfrKrv3Subjects::SetMetaprogramID(int ID)
{
    MetaprogramID = ID;
    LoadFirstLevel();
}

// ---- display -------------------------------------------------------------------------------

QString TfrKrv3Subjects::vstGetText(qw::TreeNode* Node, int Column)
{
    return subjectNodeText(Node->record<T3SubjectItem>(), Column);
}

QString TfrKrv3Subjects::vstGetHint(qw::TreeNode* Node, int)
{
    return Node->record<T3SubjectItem>().Name;
}

int TfrKrv3Subjects::vstGetImageIndex(qw::TreeNode* Node, int Column)
{
    if (Column != 0)
        return -1;
    return NodeImageIndex(Node->record<T3SubjectItem>());
}

int TfrKrv3Subjects::NodeImageIndex(const T3SubjectItem& r) const
{
    return subjectNodeImage(r);
}

void TfrKrv3Subjects::vstChange(qw::TreeNode* Node)
{
    // Only the node that is focused now counts; other notifications are ignored.
    if (!Node || Node != vst->focusedNode())
        return;
    qw::TreeNode* n = Node;
    // The walk climbs until it reaches a top kind or a root, and that node's ID becomes the
    // current subject.
    while (n->parent() && !IsTopKind(n->record<T3SubjectItem>().Kind))
        n = n->parent();
    CurrentSubjectID = n->record<T3SubjectItem>().ID;
    // Announced on every change of the focused node, also when the subject stays.
    emit subjectChanged(CurrentSubjectID);
}

QString TfrKrv3Subjects::GetNodePath(qw::TreeNode* Node)
{
    return NamePath<T3SubjectItem>(Node);
}

QString TfrKrv3Subjects::GetNodeFullNum(qw::TreeNode* Node)
{
    // The walk goes from the node up to the root, and a Num of 0 is skipped. For example, a root
    // numbered 2 and a section numbered 3 give "3." and then "2.3.". A null node gives an empty
    // string.
    QString result;
    for (qw::TreeNode* n = Node; n; n = n->parent()) {
        const int num = n->record<T3SubjectItem>().Num;
        if (num != 0)
            result = QString::number(num) + QLatin1Char('.') + result;
    }
    return result;
}

// ---- edit actions --------------------------------------------------------------------------

void TfrKrv3Subjects::DoEditAction(TEditAction Code)
{
    // The base class handles every code first; codes above kMaxEditAction are not handled here.
    TfrKrv3Tree::DoEditAction(Code);
    if (Code > kMaxEditAction)
        return;
    qw::TreeNode* focused = vst->focusedNode();
    // Kind 0 stands for no focus, so the kind-based cases below do nothing then.
    const std::uint8_t kind = focused ? focused->record<T3SubjectItem>().Kind : 0;
    switch (Code) {
    case 0:
        if (!focused)
            return;
        if (kind == NodeKind::Subject || kind == NodeKind::Folder)
            EditFolder(kind, false);
        else if (kind == NodeKind::DE)
            EditDEItem(false);
        break;
    case 1:
        // Only items and link kinds are deleted here; folders made for links are not.
        switch (kind) {
        case NodeKind::Subject:
        case NodeKind::Folder:
        case NodeKind::DE:
        case NodeKind::LinkedDE:
        case NodeKind::Vptg:
        case NodeKind::LinkedCore:
        case NodeKind::InterSubject:
        case NodeKind::LinkedInterDE:
            DeleteFocused();
            break;
        default:
            break;
        }
        break;
    case 2: EditFolder(NodeKind::Subject, true); break;
    // Code 4 adds a section beside the focus, and code 5 adds one inside a focused section.
    case 4: EditFolder(NodeKind::Folder, true, false); break;
    case 5: EditFolder(NodeKind::Folder, true, true); break;
    case 6: EditDEItem(true); break;
    case 7: LinkDEs(); break;
    case 8: LinkPlannedResults(); break;
    case 9: LinkCore(); break;
    case 31:
    // Code 31 moves the subject up and code 32 moves it down.
    case 32: MoveSubject(Code); break;
    case 25:
        // Import needs a focused subject or programme and the XML module; the roots are reloaded
        // when it finishes.
        if (focused && (kind == NodeKind::Subject || kind == NodeKind::InterSubject) && dmXML) {
            const int id = focused->record<T3SubjectItem>().ID;
            TdmXML::RunFromTree([id] { return dmXML->ImportSubject(id); }, [this] { LoadFirstLevel(); });
        }
        break;
    default: break;
    }
}

void TfrKrv3Subjects::EditFolder(std::uint8_t Kind, bool IsNew, bool OneLevelDown)
{
    // The dialog is shared, and without it nothing is edited.
    TfrmFolderProperties* dlg = frmFolderProperties;
    if (!dlg)
        return;
    qw::TreeNode* focused = vst->focusedNode();
    dlg->SetEditableLevels(1);

    TreeEditSpec<T3SubjectItem> spec{IsNew, focused, dlg};
    StoredItemEdit<T3SubjectItem> stored(
        this, Kind == NodeKind::Subject ? QStringLiteral("предмет") : QStringLiteral("раздел"));
    T3SubjectItem item;
    if (IsNew) {
        item.Kind = Kind;
        item.EduStage = EduStageID;
        item.EduLevelID = 1;
        item.SubjectRegion = 1;
        qw::TreeNode* parent = nullptr;
        // A new section goes inside a focused section (one level down), or inside a focused root,
        // or otherwise beside the focus, under a parent that must be a subject or a section. A new
        // subject has no parent.
        if (Kind == NodeKind::Folder) {
            if (!focused)
                return;
            if (OneLevelDown) {
                if (focused->record<T3SubjectItem>().Kind != NodeKind::Folder)
                    return;
                parent = focused;
            } else if (!focused->parent()) {
                parent = focused;
            } else {
                parent = focused->parent();
                const std::uint8_t pk = parent->record<T3SubjectItem>().Kind;
                if (pk != NodeKind::Subject && pk != NodeKind::Folder)
                    return;
            }
            item.OwnerID = parent->record<T3SubjectItem>().ID;
        }
        // For a new item the spec's node is its parent, or null for a subject.
        spec.Node = parent;
        dlg->Item = item;
        dlg->edFolder->setText(parent ? GetNodePath(parent) : QString());
        dlg->lblFirst->setText(parent ? GetNodeFullNum(parent) : QString());
        dlg->LoadLists();
        dlg->SelectSubjectRegion();
        dlg->SetupDialog(0);
        spec.Check = qw::CheckType::TriStateCheckBox;
        if (Kind == NodeKind::Subject) {
            spec.Write = [this](T3SubjectItem& r, QString& err) { return dmKrv3->CreateSubject(r, MetaprogramID, err); };
            // A subject stands at the top, where nothing is read before the write, and gets no box.
            spec.Show = [this](const T3SubjectItem& r) {
                // The database numbers a new subject after the last one of the system.
                int last = 0;
                // For example, roots numbered 1, 4 and 2 give the new subject number 5.
                for (int i = 0; i < vst->rootNodeCount(); ++i)
                    last = std::max(last, vst->rootNode(i)->record<T3SubjectItem>().Num);
                T3SubjectItem shown = r;
                shown.Num = last + 1;
                qw::TreeNode* n = AddNode(nullptr, shown, false);
                vst->setFocusedNode(n);
                return n;
            };
        } else {
            // The section's level is one below its parent: for example, a parent at level 0 gives
            // 1. A refused write is checked against the parent by underParent.
            spec.Write = underParent(parent, QStringLiteral("раздел"), [parent](T3SubjectItem& r, QString& err) {
                return dmKrv3->CreateFolder(r, parent->level() + 1, err);
            });
            // The edit is seen as gone when underParent found the parent deleted.
            spec.Gone = [this] { return m_parentGone; };
        }
    } else {
        if (!focused)
            return;
        item = focused->record<T3SubjectItem>();
        // The focused item must be of the kind this call edits.
        if (item.Kind != Kind)
            return;
        // A subject or section opens as stored now, as a unit does.
        if (!stored.Reread(focused, item, Kind == NodeKind::Subject ? &TdmKrv3::ReadSubject : &TdmKrv3::ReadFolder))
            return;
        dlg->Item = item;
        dlg->LoadLists();
        dlg->SelectEduLevel(item.EduLevelID);
        dlg->SelectSubjectRegion();
        dlg->SetupDialog(1);
        // For a subject the parent is null, and GetNodeFullNum then gives an empty number.
        dlg->edFolder->setText(GetNodePath(focused->parent()));
        dlg->lblFirst->setText(GetNodeFullNum(focused->parent()));
        spec.Write = stored.Write(item, Kind == NodeKind::Subject ? &TdmKrv3::EditSubject : &TdmKrv3::EditFolder);
        spec.Gone = stored.Gone();
    }
    spec.Take = [dlg, IsNew](T3SubjectItem& r) {
        r = dlg->Item;
        // A new item with an empty name is refused, while an edit is always taken.
        return !IsNew || !r.Name.isEmpty();
    };
    RunTreeEdit(this, spec, item);
    stored.DropIfDeleted(focused);
    // A parent marked gone during the write is removed from the tree here.
    DropParentIfGone(spec.Node);
}

void TfrKrv3Subjects::EditDEItem(bool IsNew)
{
    qw::TreeNode* focused = vst->focusedNode();
    if (!focused)
        return;
    const std::uint8_t kind = focused->record<T3SubjectItem>().Kind;
    T3SubjectItem item;
    qw::TreeNode* parent = nullptr;
    StoredItemEdit<T3SubjectItem> stored(this, QStringLiteral("дидактическая единица"));
    if (IsNew) {
        // A new unit goes into a focused section or beside a focused unit; other kinds have no
        // parent and stop here.
        if (kind == NodeKind::Folder)
            parent = focused;
        else if (kind == NodeKind::DE)
            parent = focused->parent();
        if (!parent)
            return;
        const T3SubjectItem& p = parent->record<T3SubjectItem>();
        item.Num = NewItemNum(NodeKind::DE, p.ID);
        // A negative number from NewItemNum stops the creation.
        if (item.Num < 0)
            return;
        item.OwnerID = p.ID;
        // The new unit takes its parent's education level and the tree's stage.
        item.EduLevelID = p.EduLevelID;
        item.EduStage = EduStageID;
    } else {
        if (kind != NodeKind::DE)
            return;
        parent = focused->parent();
        item = focused->record<T3SubjectItem>();
        // The dialog opens on the unit as stored now: another workstation may have changed it
        // since the tree was read.
        if (!stored.Reread(focused, item, &TdmKrv3::ReadDEItem))
            return;
    }
    // The spec's node is the parent for a new unit and the unit itself for an edit.
    TreeEditSpec<T3SubjectItem> spec{IsNew, IsNew ? parent : focused, nullptr};
    if (IsNew) {
        spec.Write = underParent(parent, QStringLiteral("дидактическая единица"),
                                 [](T3SubjectItem& r, QString& err) { return dmKrv3->IUDEItems(r, true, err); });
        spec.Gone = [this] { return m_parentGone; };
    } else {
        spec.Write = stored.Write(item, &TdmKrv3::EditDEItem);
        spec.Gone = stored.Gone();
    }
    RunPropertiesEdit<TfrmKrv3DEProperties>(this, spec, parent, item);
    if (!IsNew)
        stored.DropIfDeleted(focused);
    else
        DropParentIfGone(parent);
}

std::function<bool(T3SubjectItem&, QString&)>
TfrKrv3Subjects::underParent(qw::TreeNode* Parent, const QString& What,
                             const std::function<bool(T3SubjectItem&, QString&)>& Write)
{
    // Creating the wrapper resets the flag, so an earlier edit cannot mark this parent.
    m_parentGone = false;
    return [this, Parent, What, Write](T3SubjectItem& r, QString& err) {
        if (Write(r, err))
            return true;
        // Refused: when the section or subject it goes into was deleted elsewhere, that is
        // said by its number and name, and it leaves the tree.
        T3SubjectItem p = Parent->record<T3SubjectItem>();
        QString readErr;
        const bool subject = p.Kind == NodeKind::Subject;
        // The parent counts as gone only when its read fails without an error text; if it still
        // reads, or the read reports an error, the write's own error stands.
        if ((subject ? dmKrv3->ReadSubject(p, readErr) : dmKrv3->ReadFolder(p, readErr)) || !readErr.isEmpty())
            return false;
        m_parentGone = true;
        // For example, a section numbered "2.3." named X gives "раздел «2.3. X»".
        const QString named = QStringLiteral("%1 «%2 %3»")
                                  .arg(subject ? QStringLiteral("предмет") : QStringLiteral("раздел"),
                                       GetNodeFullNum(Parent), Parent->record<T3SubjectItem>().Name);
        err = qw::deletedElsewhereText({named, QStringLiteral("новый элемент: %1 «%2»").arg(What, r.Name)});
        return false;
    };
}

void TfrKrv3Subjects::DropParentIfGone(qw::TreeNode* Parent)
{
    // The flag is cleared whether or not a node was deleted.
    if (m_parentGone && Parent)
        vst->deleteNode(Parent);
    m_parentGone = false;
}

void TfrKrv3Subjects::DeleteFocused()
{
    qw::TreeNode* node = vst->focusedNode();
    if (!node)
        return;
    const T3SubjectItem r = node->record<T3SubjectItem>();
    QString what;
    switch (r.Kind) {
    case NodeKind::Subject: what = QStringLiteral(" предмет "); break;
    case NodeKind::Folder: what = QStringLiteral(" раздел "); break;
    case NodeKind::DE: what = QStringLiteral(" элемент "); break;
    case NodeKind::InterSubject: what = QStringLiteral(" межпредметную программу "); break;
    case NodeKind::LinkedDE:
    case NodeKind::LinkedInterDE:
    case NodeKind::Vptg:
    case NodeKind::LinkedCore: break;
    default: return;
    }
    // Links get one shared question, and items get a question that names them.
    const QString question = what.isEmpty()
                                 ? DeleteLinkQuestion()
                                 : DeleteQuestion(what, r.Name);
    if (!qw::Messages::askYesNo(question, QStringLiteral("Запрос")))
        return;

    QString err;
    switch (r.Kind) {
    case NodeKind::Subject:
    case NodeKind::Folder:
    case NodeKind::InterSubject:
    case NodeKind::DE:
        // A unit goes with its links in one statement (the links follow it by their keys).
        if (!dmKrv3->DeleteItem(r.ID, r.Kind, err)) {
            ReportError(err);
            return;
        }
        vst->deleteNode(node);
        break;
    case NodeKind::LinkedDE:
    case NodeKind::LinkedInterDE: {
        // A linked unit's owner is its unit: a subject or programme folder in between is skipped.
        qw::TreeNode* owner = node->parent();
        if (!owner)
            return;
        const std::uint8_t pk = owner->record<T3SubjectItem>().Kind;
        if (pk == NodeKind::DESubjectLinkFolder || pk == NodeKind::DEInterLinkFolder)
            owner = owner->parent();
        if (!owner)
            return;
        const T3SubjectItem& o = owner->record<T3SubjectItem>();
        // The link is removed by the owner's and the linked item's IDs and kinds.
        if (!dmKrv3->DeleteLink(o.ID, r.ID, o.Kind, r.Kind, err)) {
            ReportError(err);
            return;
        }
        vst->deleteNode(node);  // an emptied subject folder stays
        break;
    }
    case NodeKind::Vptg:
    case NodeKind::LinkedCore: {
        // Planned results and core links sit in a folder under the unit, so the grandparent is the
        // owner, and a folder left empty is removed.
        qw::TreeNode* folder = node->parent();
        qw::TreeNode* owner = folder ? folder->parent() : nullptr;
        if (!owner)
            return;
        const T3SubjectItem& o = owner->record<T3SubjectItem>();
        if (!dmKrv3->DeleteLink(o.ID, r.ID, o.Kind, r.Kind, err)) {
            ReportError(err);
            return;
        }
        vst->deleteNode(node);
        if (folder->childCount() == 0)
            vst->deleteNode(folder);
        break;
    }
    default:
        break;
    }
}

namespace {

BrowseForLinkSpec unitLinkSpec(std::uint8_t folderKind, const QString& caption)
{
    // Every unit link is owned by a unit, and only the folder kind and caption differ.
    return MakeLinkSpec(NodeKind::DE, folderKind, caption);
}

} // namespace

qw::TreeNode* TfrKrv3Subjects::FocusedUnit()
{
    qw::TreeNode* unit = vst->focusedNode();
    if (!unit || unit->record<T3SubjectItem>().Kind != NodeKind::DE)
        return nullptr;
    // Its links are read first: the picker is told which items are linked already.
    if (unit->childrenPending())
        vst->loadChildren(unit);
    return unit;
}

void TfrKrv3Subjects::LinkDEs()
{
    qw::TreeNode* unit = FocusedUnit();
    if (!unit)
        return;

    BrowseForLinkSpec spec =
        unitLinkSpec(NodeKind::DESubjectLinkFolder, QStringLiteral("Обзор дидактических единиц"));
    const int metaprogram = MetaprogramID;
    spec.makePicker = [](QWidget* owner) { return new TfrKrv3Subjects(owner); };
    // The unit's node is captured by pointer and read when the picker is set up.
    spec.setupPicker = [this, unit, metaprogram](TfrKrv3Tree* picker) {
        // Besides the links in subject folders: the unit's own links, the links in
        // programme folders, and the unit itself, which cannot be linked to itself.
        for (int i = 0; i < unit->childCount(); ++i) {
            qw::TreeNode* c = unit->child(i);
            const T3SubjectItem& r = c->record<T3SubjectItem>();
            if (r.Kind == NodeKind::LinkedDE) {
                picker->AddLinkedID(r.ID);
            } else if (r.Kind == NodeKind::DEInterLinkFolder) {
                // Programme folders are loaded first, so their linked units are known to the
                // picker.
                if (c->childrenPending())
                    vst->loadChildren(c);
                for (int j = 0; j < c->childCount(); ++j)
                    picker->AddLinkedID(c->child(j)->record<T3SubjectItem>().ID);
            }
        }
        picker->AddLinkedID(unit->record<T3SubjectItem>().ID);
        auto* subjects = static_cast<TfrKrv3Subjects*>(picker);
        // Each setter reloads the picker's roots, so this setup reads them twice.
        subjects->SetEduStageID(1);
        subjects->SetMetaprogramID(metaprogram);
    };
    // The writer receives the unit's ID and the picked item's ID.
    RunBrowseForLinkReported(this, spec, [](int unitId, int pickedId, QString& err) {
        return dmKrv3->AddDEDELink(unitId, pickedId, err);
    });
}

void TfrKrv3Subjects::LinkPlannedResults()
{
    qw::TreeNode* unit = FocusedUnit();
    if (!unit)
        return;
    BrowseForLinkSpec spec = unitLinkSpec(NodeKind::VptgFolder, QStringLiteral("Обзор планируемых результатов"));
    spec.makePicker = [](QWidget* owner) { return CreateKrv3Frame(wtVeaPlanTG, owner); };
    // The subject is the one that vstChange recorded for the focus, captured when the link starts.
    const int subject = CurrentSubjectID;
    spec.setupPicker = [subject](TfrKrv3Tree* picker) {
        // Only a picker that follows planned-result sets gets the subject and the subject's set.
        if (auto* follower = dynamic_cast<IVptgSetFollower*>(picker)) {
            follower->SetSubjectID(subject);
            follower->SetVptgSetID(dmKrv3->GetSubjectVPTGSet(subject));
        }
    };
    RunBrowseForLinkReported(this, spec, [](int unitId, int pickedId, QString& err) {
        return dmKrv3->AddDEVPTGLink(unitId, pickedId, err);
    });
}

void TfrKrv3Subjects::LinkCore()
{
    qw::TreeNode* unit = FocusedUnit();
    if (!unit)
        return;
    BrowseForLinkSpec spec = unitLinkSpec(NodeKind::DECoreFolder, QStringLiteral("Обзор фундаментального ядра"));
    // The core picker needs no setup.
    spec.makePicker = [](QWidget* owner) { return CreateKrv3Frame(wtCoreTree, owner); };
    RunBrowseForLinkReported(this, spec, [](int unitId, int pickedId, QString& err) {
        return dmKrv3->AddDECoreLink(unitId, pickedId, err);
    });
}

void TfrKrv3Subjects::MoveSubject(TEditAction Code)
{
    qw::TreeNode* node = vst->focusedNode();
    // Only a subject at the root can move.
    if (!node || node->record<T3SubjectItem>().Kind != NodeKind::Subject || node->parent())
        return;
    const int i = node->index();
    // For example, the first subject (i = 0) moved up gives j = -1, and nothing happens.
    const int j = Code == 31 ? i - 1 : Code == 32 ? i + 1 : -1;
    if (j < 0 || j >= vst->rootNodeCount())
        return;
    qw::TreeNode* other = vst->rootNode(j);
    T3SubjectItem& a = node->record<T3SubjectItem>();
    T3SubjectItem& b = other->record<T3SubjectItem>();
    // The move is stored as what it is: the two subjects exchange the places they were read
    // with, and only while they still hold them, so another workstation's moves stay.
    QString err;
    const TdmKrv3::PlaceExchange out =
        dmKrv3->ExchangePlaces(TdmKrv3::PlaceList::Subjects, a.ID, a.Num, b.ID, b.Num, err);
    if (out == TdmKrv3::PlaceExchange::Failed) {
        ReportError(err);
        return;
    }
    if (out != TdmKrv3::PlaceExchange::Exchanged) {
        // Nothing was written: the subjects are read as stored, and the user is told once.
        QMap<int, QString> read{{a.ID, a.Name}, {b.ID, b.Name}};
        const int id = a.ID;
        const QString moved = QStringLiteral("предмет «%1»").arg(a.Name);
        LoadFirstLevel();
        for (int n = 0; n < vst->rootNodeCount(); ++n) {
            const int shown = vst->rootNode(n)->record<T3SubjectItem>().ID;
            if (shown == id)
                vst->setFocusedNode(vst->rootNode(n));
            read.remove(shown);
        }
        QStringList gone;
        for (const QString& name : std::as_const(read))
            gone << QStringLiteral("предмет «%1»").arg(name);
        // A deletion is reported when the exchange says Gone and some subject is really missing;
        // otherwise the user is told that the places changed.
        qw::Messages::info(out == TdmKrv3::PlaceExchange::Gone && !gone.isEmpty()
                               ? qw::deletedElsewhereText(gone)
                               : qw::placesChangedText(moved));
        return;
    }
    // Only after a stored exchange are the numbers swapped and the node moved past its neighbour.
    std::swap(a.Num, b.Num);
    vst->moveNode(node, other, j < i ? qw::VirtualTree::AttachMode::InsertBefore
                                     : qw::VirtualTree::AttachMode::InsertAfter);
    vst->invalidateNode(node);
    vst->invalidateNode(other);
    vst->setFocusedNode(node);
}
