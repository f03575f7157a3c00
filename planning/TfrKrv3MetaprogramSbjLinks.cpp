/*
 * Shows one subject's content as a lazily loaded tree. The first level comes from one stored
 * procedure. Subjects and folders open onto the next level from a second one, and a didactic unit
 * opens onto its links, read in DEFORDER order. Every row of all three reads becomes a node
 * through AddRow. Its HidingRule flag is true for level rows and false for link rows. Units are
 * hidden when they load if they are linked, or if they are in the filter list while the link
 * filter is on. SetLinkFilter applies the filter again to every node already loaded.
 */
#include "planning/TfrKrv3MetaprogramSbjLinks.h"

#include "model/Krv3Reads.h"
#include "model/Krv3SubjectView.h"
#include "model/TdmKrv3.h"
#include "platform/db/SqlCommand.h"

namespace {

const QString kFirstLevel = QStringLiteral("select * from KRV3_GETSUBJECTNEXTLEVEL(?parentid)");
const QString kNextLevel = QStringLiteral("select * from KRV3_GETSUBJSUBJNEXTLEVEL(?parentid)");
const QString kLinks = QStringLiteral("select * from KRV3_GET_MP_SBJSBJLINKS(?deid) order by DEFORDER");

} // namespace

TfrKrv3MetaprogramSbjLinks::TfrKrv3MetaprogramSbjLinks(QWidget* owner) : TfrKrv3Tree(owner)
{
    setObjectName(QStringLiteral("frKrv3MetaprogramSbjLinks"));
    vst->setOnGetText([this](qw::TreeNode* n, int c) { return vstGetText(n, c); });
    vst->setOnGetImageIndex([this](qw::TreeNode* n, int c) { return vstGetImageIndex(n, c); });
    vst->setOnGetHint([this](qw::TreeNode* n, int) { return vstGetHint(n); });
    vst->setOnInitChildren([this](qw::TreeNode* n) { vstInitChildren(n); });
}

TfrKrv3MetaprogramSbjLinks::~TfrKrv3MetaprogramSbjLinks() = default;

void TfrKrv3MetaprogramSbjLinks::SetupColumns()
{
    SetupSubjectColumns(vst);
}

void TfrKrv3MetaprogramSbjLinks::SetSubjectID(int ID)
{
    SubjectID = ID;
    LoadFirstLevel();
}

void TfrKrv3MetaprogramSbjLinks::AddRow(qw::TreeNode* Parent, qw::SqlCommand& q, int OwnerID, bool HidingRule)
{
    T3SubjectItem r = readSubjectRow(q);
    // OwnerID -1 makes a first-level row its own owner. For example, a unit with ID 15 read at the
    // first level gets OwnerID 15, and every row later read under it also gets 15.
    r.OwnerID = OwnerID < 0 ? r.ID : OwnerID;
    r.EduStage = EduStage;
    // Unit fields are read for plain units always, but for linked units only when they come from
    // the links read.
    if (r.Kind == NodeKind::DE || (!HidingRule && r.Kind == NodeKind::LinkedDE))
        readUnitFields(q, r);
    if (!HidingRule && r.Kind == NodeKind::LinkedDE) {
        r.FullNum = textField(q, "defullnum");
        // A link to the exemplary programme is listed under its unit, as the subjects tree
        // lists a unit's links under a folder: it takes that picture.
        r.LinkDir = 2;
    }
    qw::TreeNode* n = vst->addChild(Parent);
    n->setRecord(r);
    if (intField(q, "childcount") > 0)
        vst->setHasChildren(n, true);
    // Hiding is decided once, here, for level units only. Later changes to the linked ids do not
    // reach loaded nodes unless SetLinkFilter walks them.
    if (HidingRule && r.Kind == NodeKind::DE && (IsLinkedID(r.ID) || (LinkFilter && IsFilterID(r.ID))))
        vst->setNodeVisible(n, false);
}

void TfrKrv3MetaprogramSbjLinks::LoadFirstLevel()
{
    // The batch lives to the end of the function, so the new nodes are announced only after the
    // read is over. Nothing is cleared first, so a second call appends.
    Krv3TreeBatch batch(vst);
    Krv3ReadRows(
        kFirstLevel, [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("parentid"), SubjectID); },
        [&](qw::SqlCommand& q) { AddRow(nullptr, q, -1, true); });
}

void TfrKrv3MetaprogramSbjLinks::vstInitChildren(qw::TreeNode* Node)
{
    const T3SubjectItem& item = Node->record<T3SubjectItem>();
    const int id = item.ID;
    // Only subjects, folders and units load children. A node of any other kind stays empty even if
    // its row reported a nonzero childcount.
    if (item.Kind == NodeKind::Subject || item.Kind == NodeKind::Folder) {
        Krv3ReadRows(
            kNextLevel, [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("parentid"), id); },
            [&](qw::SqlCommand& q) { AddRow(Node, q, id, true); });
    } else if (item.Kind == NodeKind::DE) {
        Krv3ReadRows(
            kLinks, [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("deid"), id); },
            [&](qw::SqlCommand& q) { AddRow(Node, q, id, false); });
    }
}

QString TfrKrv3MetaprogramSbjLinks::vstGetText(qw::TreeNode* Node, int Column) const
{
    return subjectNodeText(Node->record<T3SubjectItem>(), Column);
}

int TfrKrv3MetaprogramSbjLinks::vstGetImageIndex(qw::TreeNode* Node, int Column) const
{
    return Column == 0 ? subjectNodeImage(Node->record<T3SubjectItem>()) : -1;
}

QString TfrKrv3MetaprogramSbjLinks::vstGetHint(qw::TreeNode* Node) const
{
    // The hint is the node's name, whatever the column.
    return Node->record<T3SubjectItem>().Name;
}

// ---- visibility and the link filter ----------------------------------------------------------

void TfrKrv3MetaprogramSbjLinks::AddFilterID(int ID)
{
    // Duplicates are skipped, so the list holds each id at most once.
    if (!IsFilterID(ID))
        FilterIDs.push_back(std::make_unique<TSimpleObject>(ID));
}

bool TfrKrv3MetaprogramSbjLinks::IsFilterID(int ID) const
{
    // A linear scan of the list, run for every node that AddRow hides and every node SetLinkFilter
    // walks.
    for (const auto& o : FilterIDs) {
        if (o->ID == ID)
            return true;
    }
    return false;
}

void TfrKrv3MetaprogramSbjLinks::SetLinkFilter(bool Value)
{
    LinkFilter = Value;
    for (qw::TreeNode* n = vst->firstNode(); n; n = vst->nextNode(n)) {
        const int id = n->record<T3SubjectItem>().ID;
        // The filter is checked first, so an id that is both in the filter list and linked follows
        // the filter only. For example, with the filter off it becomes visible again even though
        // it is linked.
        if (IsFilterID(id))
            vst->setNodeVisible(n, !LinkFilter);
        else if (!IsLinkedID(id))
            vst->setNodeVisible(n, true);
    }
}
