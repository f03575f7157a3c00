/*
 * Shows the result types of the current stage as root nodes and loads lower levels only when a
 * node is expanded, through vstInitChildren. Types and subjects read their results and subject
 * groups. A result reads one folder per requirement group, and a folder reads its linked items.
 * Every node carries a T3StudyResItem that the text, image and hint callbacks read back.
 * EditResult and DeleteResult write through dmKrv3 first and then patch the tree in place; a new
 * result is placed by FindResultParent and addResultNode rather than by a reload. LinkSpec builds
 * a picker of this class for other trees, set to stage 1 and the system given.
 */
#include "model/TfrKrv3CoreResTree.h"

#include "model/Krv3Reads.h"
#include "model/PickerChecks.h"
#include "model/StoredItemEdit.h"
#include "model/TdmKrv3.h"
#include "model/TfrmKrv3SRProperties.h"
#include "model/TreeEditRunner.h"
#include "platform/db/SqlCommand.h"

#include <memory>

namespace {

// The result type whose results are grouped by subject.
constexpr int kSubjectResultType = 3;

// True for the two kinds whose children come from the next-level query; the constructor also
// passes it as the predicate to LoadChildrenOfCheckedGroups.
bool isGroup(std::uint8_t kind)
{
    return kind == NodeKind::StudyResType || kind == NodeKind::Subject;
}

} // namespace

TfrKrv3CoreResTree::TfrKrv3CoreResTree(QWidget* owner) : TfrKrv3Tree(owner)
{
    setObjectName(QStringLiteral("frKrv3CoreResTree"));
    // Only action 17 is registered; DoEditAction turns it into creating a result.
    SetEditActions({17});
    vst->setOnGetText([this](qw::TreeNode* n, int c) { return vstGetText(n, c); });
    vst->setOnGetImageIndex([this](qw::TreeNode* n, int c) { return vstGetImageIndex(n, c); });
    vst->setOnGetStateImageIndex([this](qw::TreeNode* n, int c) { return vstGetStateImageIndex(n, c); });
    vst->setOnGetHint([this](qw::TreeNode* n, int c) { return vstGetHint(n, c); });
    vst->setOnInitChildren([this](qw::TreeNode* n) { vstInitChildren(n); });
    LoadChildrenOfCheckedGroups(vst, [](qw::TreeNode* n) { return isGroup(n->record<T3StudyResItem>().Kind); });
}

void TfrKrv3CoreResTree::SetupColumns()
{
    // Columns are added once, so a repeated call leaves a view that is already set up as it is.
    if (vst->columnCount() > 0)
        return;
    vst->addColumn(QStringLiteral("Название результата"), 400);
    vst->addColumn(QStringLiteral("Процедура"), 50);
    // The subject column is created but hidden; vstGetText still fills it as column 2.
    const int subject = vst->addColumn(QStringLiteral("Предмет/Сфера"), 200);
    vst->addColumn(QStringLiteral("Уровень включения"), 20);
    vst->setColumnVisible(subject, false);
    vst->setImages(dmKrv3->img3StudyRes);
}

void TfrKrv3CoreResTree::SetEduStageID(int ID)
{
    EduStageID = ID;
    LoadFirstLevel();
}

void TfrKrv3CoreResTree::LoadFirstLevel()
{
    // Every root is dropped before the read, so a change of stage never mixes types of two stages.
    vst->clear();
    // The new nodes are announced once the read is over: a view that loads children of a
    // node it is told about must not start a second read on the same statement.
    const Krv3TreeBatch batch(vst);
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETSTUDYRESFIRSTLEVEL(?edustageid)"),
        [this](qw::SqlCommand& q) { q.setParam(QStringLiteral("edustageid"), EduStageID); },
        [this](qw::SqlCommand& q) {
            qw::TreeNode* node = vst->addChild(nullptr);
            T3StudyResItem& r = node->record<T3StudyResItem>();
            r.ID = q.fieldByName(QStringLiteral("id")).asInteger();
            r.Name = q.fieldByName(QStringLiteral("name")).asString();
            r.Kind = NodeKind::StudyResType;
            // A type's ResTypeID is its own ID, so every child can copy ResTypeID from its parent
            // whatever the parent's kind.
            r.ResTypeID = r.ID;
            // A type has no box in the picker: one click must not link a whole type.
            if (q.fieldByName(QStringLiteral("childcount")).asInteger() > 0)
                vst->setHasChildren(node, true);
        });
}

void TfrKrv3CoreResTree::vstInitChildren(qw::TreeNode* Node)
{
    // The parent's record is copied once, and every branch below binds its query from this copy.
    const T3StudyResItem parent = Node->record<T3StudyResItem>();
    if (isGroup(parent.Kind)) {
        Krv3ReadRows(
            QStringLiteral("select * from KRV3_GETSTUDYRESNEXTLEVEL(?parentid, ?edustageid, ?isubjectid, ?isphereid, "
                           "?icoresubjectid, ?metaprogramid)"),
            [&](qw::SqlCommand& q) {
                // For a type, ResTypeID equals its ID; for a subject it is the enclosing type's
                // ID, and the subject narrows the read through isubjectid instead.
                q.setParam(QStringLiteral("parentid"), parent.ResTypeID);
                q.setParam(QStringLiteral("edustageid"), EduStageID);
                if (parent.Kind == NodeKind::Subject)
                    q.setParam(QStringLiteral("isubjectid"), parent.ID);
                else
                    q.setNull(QStringLiteral("isubjectid"));
                // Sphere and core subject are never used as filters here and are always bound as
                // null.
                q.setNull(QStringLiteral("isphereid"));
                q.setNull(QStringLiteral("icoresubjectid"));
                q.setParam(QStringLiteral("metaprogramid"), MetaprogramID);
            },
            [&](qw::SqlCommand& q) {
                qw::TreeNode* node = vst->addChild(Node);
                T3StudyResItem& r = node->record<T3StudyResItem>();
                r.ID = q.fieldByName(QStringLiteral("id")).asInteger();
                r.Name = q.fieldByName(QStringLiteral("name")).asString();
                r.EduLevelID = q.fieldByName(QStringLiteral("edulevelid")).asInteger();
                r.ResProcID = q.fieldByName(QStringLiteral("resprocid")).asInteger();
                r.ResProcName = q.fieldByName(QStringLiteral("resprocname")).asString();
                r.EduLevelName = q.fieldByName(QStringLiteral("edulevelname")).asString();
                // Children take the parent's type, so a subject group and its results keep the
                // type of the root above them.
                r.ResTypeID = parent.ResTypeID;
                // Optional columns that are null leave the record's defaults in place, and the
                // names are read only together with their ids.
                if (!q.fieldByName(QStringLiteral("coresubjectid")).isNull()) {
                    r.CoreSubjectID = q.fieldByName(QStringLiteral("coresubjectid")).asInteger();
                    r.CoreSubjectName = q.fieldByName(QStringLiteral("coresubjectname")).asString();
                }
                if (!q.fieldByName(QStringLiteral("subjectid")).isNull()) {
                    r.SubjectID = q.fieldByName(QStringLiteral("subjectid")).asInteger();
                    r.SubjectName = q.fieldByName(QStringLiteral("subjectname")).asString();
                }
                if (!q.fieldByName(QStringLiteral("sphereid")).isNull()) {
                    r.SphereID = q.fieldByName(QStringLiteral("sphereid")).asInteger();
                    r.SphereName = q.fieldByName(QStringLiteral("spherename")).asString();
                }
                // The row decides the kind, and only a Vea row also carries a stage.
                r.Kind = static_cast<std::uint8_t>(q.fieldByName(QStringLiteral("itemtype")).asInteger());
                if (r.Kind == NodeKind::Vea) {
                    r.EduStageID = q.fieldByName(QStringLiteral("edustageid")).asInteger();
                    r.EduStageName = q.fieldByName(QStringLiteral("edustagename")).asString();
                }
                r.MetaprogramID = MetaprogramID;
                // In check mode, results not linked yet get a plain box and groups get a tri-state
                // box; linked results and any other kind get none.
                if (CheckMode) {
                    if (r.Kind == NodeKind::StudyRes && !IsLinkedID(r.ID))
                        vst->setCheckType(node, qw::CheckType::CheckBox);
                    else if (isGroup(r.Kind))
                        vst->setCheckType(node, qw::CheckType::TriStateCheckBox);
                }
                if (q.fieldByName(QStringLiteral("childcount")).asInteger() > 0)
                    vst->setHasChildren(node, true);
            });
    } else if (parent.Kind == NodeKind::StudyRes) {
        Krv3ReadRows(
            QStringLiteral("select * from KRV3_GETSRVPTGLNKFOLDERS(?studyresid, ?metaprogramid) order by reqtag"),
            [&](qw::SqlCommand& q) {
                q.setParam(QStringLiteral("studyresid"), parent.ID);
                q.setParam(QStringLiteral("metaprogramid"), MetaprogramID);
            },
            [&](qw::SqlCommand& q) {
                qw::TreeNode* node = vst->addChild(Node);
                T3StudyResItem& r = node->record<T3StudyResItem>();
                // The folder keeps the result's ID and its own ReqTag, which are the two values
                // the folder's query binds when it is expanded.
                r.ID = parent.ID;
                r.ResTypeID = parent.ResTypeID;
                r.ReqTag = q.fieldByName(QStringLiteral("reqtag")).asInteger();
                r.Name = q.fieldByName(QStringLiteral("name")).asString();
                r.Kind = NodeKind::VptgFolder;
                // Every folder is marked expandable without a count, because its links are read
                // only on expansion.
                vst->setHasChildren(node, true);
            });
    } else if (parent.Kind == NodeKind::VptgFolder) {
        // The folder's links are the result's links whose reqtag matches the folder, ordered by
        // deforder. Nodes of any other kind have no children read.
        Krv3ReadRows(
            QStringLiteral("select * from KRV3_GETSRVPTGLINKS(?studyresid, ?metaprogramid) where reqtag = ?reqtag "
                           "order by deforder"),
            [&](qw::SqlCommand& q) {
                q.setParam(QStringLiteral("studyresid"), parent.ID);
                q.setParam(QStringLiteral("metaprogramid"), MetaprogramID);
                q.setParam(QStringLiteral("reqtag"), parent.ReqTag);
            },
            [&](qw::SqlCommand& q) {
                qw::TreeNode* node = vst->addChild(Node);
                T3StudyResItem& r = node->record<T3StudyResItem>();
                r.ID = q.fieldByName(QStringLiteral("id")).asInteger();
                r.ResTypeID = parent.ResTypeID;
                r.LinkNum = q.fieldByName(QStringLiteral("num")).asInteger();
                r.ReqTag = q.fieldByName(QStringLiteral("reqtag")).asInteger();
                r.Name = q.fieldByName(QStringLiteral("name")).asString();
                r.Kind = static_cast<std::uint8_t>(q.fieldByName(QStringLiteral("itemtype")).asInteger());
                r.EduLevelID = q.fieldByName(QStringLiteral("edulevelid")).asInteger();
                r.EduLevelName = q.fieldByName(QStringLiteral("edulevelname")).asString();
                r.VPTGFullNum = q.fieldByName(QStringLiteral("vptgfullnum")).asString();
            });
    }
}

QString TfrKrv3CoreResTree::vstGetText(qw::TreeNode* Node, int Column) const
{
    const T3StudyResItem& r = Node->record<T3StudyResItem>();
    switch (Column) {
    case 0:
        // A planned result is prefixed by its full number: for example, VPTGFullNum "1.2" and Name
        // "Text" give "1.2. Text".
        return r.Kind == NodeKind::Vptg ? r.VPTGFullNum + QStringLiteral(". ") + r.Name : r.Name;
    case 1:
        return r.ResProcName;
    case 2:
        // The hidden subject column shows the core subject if there is one, then the subject, and
        // then the sphere.
        if (!r.CoreSubjectName.isEmpty())
            return r.CoreSubjectName;
        return r.SubjectName.isEmpty() ? r.SphereName : r.SubjectName;
    case 3:
        // Only the first character of the level name fits the narrow last column.
        return r.EduLevelName.left(1);
    default:
        return QString();
    }
}

int TfrKrv3CoreResTree::vstGetImageIndex(qw::TreeNode* Node, int Column) const
{
    if (Column != 0)
        return -1;
    const T3StudyResItem& r = Node->record<T3StudyResItem>();
    switch (r.Kind) {
    case NodeKind::StudyResType: return 1;
    case NodeKind::StudyRes: return 2;
    case NodeKind::Subject: return 3;
    case NodeKind::VptgFolder: return 4;
    // Levels 1 to 3 map to images 5 to 7; for example, level 2 gives 4 + 2 = 6. Any other level
    // shows no image.
    case NodeKind::Vptg: return r.EduLevelID >= 1 && r.EduLevelID <= 3 ? 4 + r.EduLevelID : -1;
    default: return -1;
    }
}

int TfrKrv3CoreResTree::vstGetStateImageIndex(qw::TreeNode* Node, int Column) const
{
    if (Column != 0)
        return -1;
    const T3StudyResItem& r = Node->record<T3StudyResItem>();
    // The state picture marks only results that have a subject name, so results listed directly
    // under a type show none.
    return r.Kind == NodeKind::StudyRes && !r.SubjectName.isEmpty() ? 3 : -1;
}

QString TfrKrv3CoreResTree::vstGetHint(qw::TreeNode* Node, int Column) const
{
    Q_UNUSED(Column);
    return Node->record<T3StudyResItem>().Name;
}

void TfrKrv3CoreResTree::DoEditAction(TEditAction Code)
{
    qw::TreeNode* node = vst->focusedNode();
    // Editing (0) and deleting (1) act only on a focused result. Creating (17) runs for any focus,
    // but EditResult still needs a focused node.
    const bool resultFocused = node && node->record<T3StudyResItem>().Kind == NodeKind::StudyRes;
    switch (Code) {
    case 0:
        if (resultFocused)
            EditResult(false);
        break;
    case 1:
        if (resultFocused)
            DeleteResult();
        break;
    case 17:
        EditResult(true);
        break;
    default:
        break;
    }
}

void TfrKrv3CoreResTree::EditResult(bool IsNew)
{
    qw::TreeNode* node = vst->focusedNode();
    if (!node)
        return;
    // The focused record seeds a new item or is the starting point of an edit.
    const T3StudyResItem& focused = node->record<T3StudyResItem>();
    T3StudyResItem item;
    StoredItemEdit<T3StudyResItem> stored(this, QStringLiteral("результат освоения"));
    if (IsNew) {
        // A new result inherits its place from the focus. A type gives its ID. A subject gives its
        // parent's ID (or its own ResTypeID when it is a root) plus itself as subject. A result
        // gives its type, procedure, level and any subject it is listed under. Any other kind
        // leaves the defaults.
        switch (focused.Kind) {
        case NodeKind::StudyResType:
            item.ResTypeID = focused.ID;
            break;
        case NodeKind::Subject:
            item.ResTypeID = node->parent() ? node->parent()->record<T3StudyResItem>().ID : focused.ResTypeID;
            item.SubjectID = focused.ID;
            break;
        case NodeKind::StudyRes:
            item.ResTypeID = focused.ResTypeID;
            item.ResProcID = focused.ResProcID;
            item.EduLevelID = focused.EduLevelID;
            if (node->parent() && node->parent()->record<T3StudyResItem>().Kind == NodeKind::Subject)
                item.SubjectID = node->parent()->record<T3StudyResItem>().ID;
            break;
        default:
            break;
        }
        // Every new result starts with SphereID -1.
        item.SphereID = -1;
    } else {
        // Only a result can be edited; the focus on a group or folder does nothing.
        if (focused.Kind != NodeKind::StudyRes)
            return;
        item = focused;
        // The dialog opens on the result as stored now.
        if (!stored.Reread(node, item, &TdmKrv3::ReadStudyRes))
            return;
    }

    // A result's dialog shows no place: its type and subject are chosen in it, from the
    // system's lists.
    auto dialog = std::make_unique<TfrmKrv3SRProperties>(this);
    dialog->SetIsNew(IsNew);
    dialog->SetMetaprogramID(MetaprogramID);
    dialog->InitDialog();
    dialog->SetData(item);
    // A new result has no node in the spec; its node is made only by Show once the write succeeds.
    TreeEditSpec<T3StudyResItem> spec{IsNew, IsNew ? nullptr : node, dialog.get()};
    spec.Take = [&dialog](T3StudyResItem& r) {
        dialog->GetData(r);
        return true;
    };
    // A new result may belong under another type or subject than the one focused, or not be
    // shown here at all: it is placed by what was typed, once written.
    if (IsNew) {
        // New results are written through StudyResIU with its flag set to true.
        spec.Write = [](T3StudyResItem& r, QString& err) { return dmKrv3->StudyResIU(r, true, err); };
        // Show returns null when FindResultParent finds no place, so the result is stored but not
        // shown in this tree.
        spec.Show = [this](const T3StudyResItem& r) -> qw::TreeNode* {
            qw::TreeNode* parent = FindResultParent(r);
            return parent ? addResultNode(parent, r) : nullptr;
        };
    } else {
        // An edit writes through the stored helper, which binds EditStudyRes to this item.
        spec.Write = stored.Write(item, &TdmKrv3::EditStudyRes);
        spec.Gone = stored.Gone();
    }
    RunTreeEdit(this, spec, item);
    stored.DropIfDeleted(node);
}

qw::TreeNode* TfrKrv3CoreResTree::addResultNode(qw::TreeNode* Parent, const T3StudyResItem& Item)
{
    // A parent whose children were never loaded gets them from the database, the new
    // result among them; adding it as well would show it twice and hide its siblings.
    if (Parent->childrenPending())
        vst->loadChildren(Parent);
    // A result that is already among the children, for example one just brought in by
    // loadChildren, is focused instead of being added a second time.
    for (int i = 0; i < Parent->childCount(); ++i) {
        const T3StudyResItem& r = Parent->child(i)->record<T3StudyResItem>();
        if (r.Kind == NodeKind::StudyRes && r.ID == Item.ID) {
            vst->setFocusedNode(Parent->child(i));
            return Parent->child(i);
        }
    }
    qw::TreeNode* node = vst->addChild(Parent);
    // The whole item is copied into the node, and its kind is then forced to StudyRes whatever the
    // item held.
    T3StudyResItem& r = node->setRecord(Item);
    r.Kind = NodeKind::StudyRes;
    // The parent is repainted so that its expand mark and its children show.
    vst->invalidateNode(Parent);
    vst->setFocusedNode(node);
    return node;
}

qw::TreeNode* TfrKrv3CoreResTree::FindResultParent(const T3StudyResItem& Item)
{
    auto rootWithId = [this](int id) -> qw::TreeNode* {
        for (int i = 0; i < vst->rootNodeCount(); ++i) {
            if (vst->rootNode(i)->record<T3StudyResItem>().ID == id)
                return vst->rootNode(i);
        }
        return nullptr;
    };
    // Types 1 and 2 list their results directly, so the parent is simply the root with that ID.
    if (Item.ResTypeID == 1 || Item.ResTypeID == 2)
        return rootWithId(Item.ResTypeID);
    // A result of any other type has no place in this tree.
    if (Item.ResTypeID != kSubjectResultType)
        return nullptr;
    qw::TreeNode* type = rootWithId(kSubjectResultType);
    if (!type)
        return nullptr;
    // The subject type's children are reread, so the search below sees the subject groups as they
    // are stored now.
    vst->reloadChildren(type);
    // A subject result without a subject is listed under the type itself.
    if (Item.SubjectID < 0)
        return type;
    // The first subject group with the item's SubjectID is the parent.
    for (int i = 0; i < type->childCount(); ++i) {
        qw::TreeNode* group = type->child(i);
        const T3StudyResItem& g = group->record<T3StudyResItem>();
        if (g.Kind == NodeKind::Subject && g.ID == Item.SubjectID)
            return group;
    }
    // If no group exists for the subject, one is made from the item's subject, and both it and the
    // type are marked expandable like groups read from the database.
    qw::TreeNode* group = vst->addChild(type);
    T3StudyResItem& g = group->record<T3StudyResItem>();
    g.ID = Item.SubjectID;
    g.Name = Item.SubjectName;
    g.Kind = NodeKind::Subject;
    g.ResTypeID = kSubjectResultType;
    g.MetaprogramID = MetaprogramID;
    vst->setHasChildren(type, true);
    vst->setHasChildren(group, true);
    return group;
}

void TfrKrv3CoreResTree::DeleteResult()
{
    qw::TreeNode* node = vst->focusedNode();
    if (!node)
        return;
    const T3StudyResItem& r = node->record<T3StudyResItem>();
    if (r.Kind != NodeKind::StudyRes)
        return;
    // The question names the result, on its own line in quotes, and warns that its related data is
    // lost.
    const QString question = QStringLiteral("Вы действительно хотите удалить") + QStringLiteral(" результат освоения ") +
                             QStringLiteral("\r\n\"") + r.Name + QStringLiteral("\"?\r\n") +
                             QStringLiteral("Все связанные с этим элементом данные будут потеряны!");
    // The node leaves the tree only when ConfirmDelete returns true after DeleteItem was given the
    // result's ID.
    if (ConfirmDelete(question, [&r](QString& err) { return dmKrv3->DeleteItem(r.ID, NodeKind::StudyRes, err); }))
        vst->deleteNode(node);
}

BrowseForLinkSpec TfrKrv3CoreResTree::LinkSpec(std::uint8_t OwnerKind, int MetaprogramID)
{
    // Owners link to results through a folder of kind StudyResLinkFolder.
    BrowseForLinkSpec spec = MakeLinkSpec(OwnerKind, NodeKind::StudyResLinkFolder,
                                          QStringLiteral("Обзор результатов освоения образовательной программы"));
    // Each browse creates a new picker of this class.
    spec.makePicker = [](QWidget* owner) { return new TfrKrv3CoreResTree(owner); };
    // The system is captured by value and set first; setting the stage then reloads the first
    // level, and lower levels read the system only when they are expanded.
    spec.setupPicker = [MetaprogramID](TfrKrv3Tree* picker) {
        auto* results = static_cast<TfrKrv3CoreResTree*>(picker);
        results->SetMetaprogramID(MetaprogramID);
        results->SetEduStageID(1);
    };
    return spec;
}
