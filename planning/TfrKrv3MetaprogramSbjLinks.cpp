#include "planning/TfrKrv3MetaprogramSbjLinks.h"

#include "model/Krv3Reads.h"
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
    if (vst->columnCount() == 0) {
        vst->addColumn(QStringLiteral("Название"), 300);
        vst->addColumn(QStringLiteral("№"), 25, Qt::AlignRight);
        vst->addColumn(QStringLiteral("У"), 25);
        vst->addColumn(QStringLiteral("Доступность"), 300);
    }
    vst->setImages(dmKrv3->img3Subjects);
}

void TfrKrv3MetaprogramSbjLinks::SetSubjectID(int ID)
{
    SubjectID = ID;
    LoadFirstLevel();
}

void TfrKrv3MetaprogramSbjLinks::AddRow(qw::TreeNode* Parent, qw::SqlCommand& q, int OwnerID, bool HidingRule)
{
    T3SubjectItem r = readSubjectRow(q);
    r.OwnerID = OwnerID < 0 ? r.ID : OwnerID;
    r.EduStage = EduStage;
    if (r.Kind == NodeKind::DE || (!HidingRule && r.Kind == NodeKind::LinkedDE))
        readUnitFields(q, r);
    if (!HidingRule && r.Kind == NodeKind::LinkedDE)
        r.FullNum = textField(q, "defullnum");
    qw::TreeNode* n = vst->addChild(Parent);
    n->setRecord(r);
    if (intField(q, "childcount") > 0)
        vst->setHasChildren(n, true);
    if (HidingRule && r.Kind == NodeKind::DE && (IsLinkedID(r.ID) || (LinkFilter && IsFilterID(r.ID))))
        vst->setNodeVisible(n, false);
}

void TfrKrv3MetaprogramSbjLinks::LoadFirstLevel()
{
    Krv3TreeBatch batch(vst);
    Krv3ReadRows(
        kFirstLevel, [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("parentid"), SubjectID); },
        [&](qw::SqlCommand& q) { AddRow(nullptr, q, -1, true); });
}

void TfrKrv3MetaprogramSbjLinks::vstInitChildren(qw::TreeNode* Node)
{
    const T3SubjectItem& item = Node->record<T3SubjectItem>();
    const int id = item.ID;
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
    const T3SubjectItem& r = Node->record<T3SubjectItem>();
    switch (Column) {
    case 0:
        if (r.Kind == NodeKind::LinkedDE || r.Kind == NodeKind::Vptg || r.Kind == NodeKind::LinkedCore)
            return r.FullNum + QStringLiteral(". ") + r.Name;
        return r.Name;
    case 1:
        return r.Kind == NodeKind::Folder || r.Kind == NodeKind::DE ? QString::number(r.Num) : QString();
    case 2:
        return r.EduLevelName.isEmpty() ? QString() : r.EduLevelName.left(1);
    case 3:
        return r.Kind == NodeKind::DE || r.Kind == NodeKind::LinkedDE ? r.DEParallelName : QString();
    default:
        return QString();
    }
}

int TfrKrv3MetaprogramSbjLinks::vstGetImageIndex(qw::TreeNode* Node, int Column) const
{
    if (Column != 0)
        return -1;
    const T3SubjectItem& r = Node->record<T3SubjectItem>();
    switch (r.Kind) {
    case 1: case 2: case 3: return r.Kind;
    case NodeKind::DE: return byEduLevel(r.EduLevelID, 4, 15, 16);
    case NodeKind::DECoreFolder: return 8;
    case NodeKind::LinkedDE: return byEduLevel(r.EduLevelID, 5, 17, 20);
    case NodeKind::VptgFolder: return 6;
    case NodeKind::Vptg: return byEduLevel(r.EduLevelID, 7, 23, 24);
    case NodeKind::LinkedCore: return 9;
    default: return -1;
    }
}

QString TfrKrv3MetaprogramSbjLinks::vstGetHint(qw::TreeNode* Node) const
{
    return Node->record<T3SubjectItem>().Name;
}

// ---- visibility and the link filter ----------------------------------------------------------

void TfrKrv3MetaprogramSbjLinks::AddFilterID(int ID)
{
    if (!IsFilterID(ID))
        FilterIDs.push_back(std::make_unique<TSimpleObject>(ID));
}

bool TfrKrv3MetaprogramSbjLinks::IsFilterID(int ID) const
{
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
        if (IsFilterID(id))
            vst->setNodeVisible(n, !LinkFilter);
        else if (!IsLinkedID(id))
            vst->setNodeVisible(n, true);
    }
}
