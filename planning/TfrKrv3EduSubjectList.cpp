/*
 * Builds a two-level picker tree: subject regions from Krv3PlanReads::SubjectRegions at the root,
 * each opened at once, and under each region its subjects for the current MetaprogramID. The
 * subjects are read only when the view asks vstInitChildren to fill a region. Each setter stores
 * its id and reloads the whole tree. In check mode a subject among the linked ids gets no check
 * box, and RefreshCheckBoxes applies that rule again to the nodes already loaded.
 */
#include "planning/TfrKrv3EduSubjectList.h"

#include "model/Krv3Reads.h"
#include "model/ModelItems.h"
#include "model/TdmKrv3.h"
#include "planning/Krv3PlanReads.h"
#include "platform/ui/VirtualTree.h"

namespace {

// Kind tags written into each node's record; text, image, child loading and check boxes all branch
// on them.
constexpr std::uint8_t kRegion = 36;
constexpr std::uint8_t kSubject = 1;

// Returns a reference into the node's own storage, so assignments through it change the node
// itself.
T3SubjectItem& rec(qw::TreeNode* n)
{
    return n->record<T3SubjectItem>();
}

} // namespace

TfrKrv3EduSubjectList::TfrKrv3EduSubjectList(QWidget* owner) : TfrKrv3Tree(owner)
{
    setObjectName(QStringLiteral("frKrv3EduSubjectList"));
    vst->setOnGetText([this](qw::TreeNode* n, int c) { return vstGetText(n, c); });
    vst->setOnGetImageIndex([this](qw::TreeNode* n, int c) { return vstGetImageIndex(n, c); });
    vst->setOnInitChildren([this](qw::TreeNode* n) { vstInitChildren(n); });
}

void TfrKrv3EduSubjectList::SetEduStageID(int Value)
{
    EduStageID = Value;
    // Each setter reloads on its own, so setting all three ids reads the regions three times.
    LoadFirstLevel();
}

void TfrKrv3EduSubjectList::SetMetaprogramID(int Value)
{
    MetaprogramID = Value;
    LoadFirstLevel();
}

void TfrKrv3EduSubjectList::SetPlanID(int Value)
{
    PlanID = Value;
    LoadFirstLevel();
}

void TfrKrv3EduSubjectList::SetupColumns()
{
    // Later calls find the column already there and return, so the column is never added twice.
    if (vst->columnCount() > 0)
        return;
    vst->addColumn(QStringLiteral("Название"), 400);
    vst->setImages(dmKrv3->imgTree);
}

void TfrKrv3EduSubjectList::LoadFirstLevel()
{
    vst->clear();
    {
        // The inner scope ends the batch before the loop below opens the regions, so each region's
        // subject read starts only after the region read is finished.
        const Krv3TreeBatch batch(vst);
        for (const auto& [id, name] : Krv3PlanReads::SubjectRegions()) {
            qw::TreeNode* n = vst->addChild(nullptr);
            T3SubjectItem& r = rec(n);
            r.ID = id;
            r.Name = name;
            r.Kind = kRegion;
            // Every region is marked as having children before anything is known, so the view
            // calls vstInitChildren for it even when it has no subjects.
            vst->setHasChildren(n, true);
        }
    }
    for (int i = 0; i < vst->rootNodeCount(); ++i)
        vst->expandNode(vst->rootNode(i));
}

void TfrKrv3EduSubjectList::vstInitChildren(qw::TreeNode* Node)
{
    // Subject nodes have no children of their own, so filling one stops here.
    if (rec(Node).Kind != kRegion)
        return;
    for (const auto& [id, name] : Krv3PlanReads::SubjectsByRegion(rec(Node).ID, MetaprogramID)) {
        qw::TreeNode* n = vst->addChild(Node);
        T3SubjectItem& r = rec(n);
        r.ID = id;
        r.Name = name;
        r.Kind = kSubject;
        // A subject gets a box only in check mode and only when it is not linked; other subjects
        // show no box.
        if (CheckMode && !IsLinkedID(id))
            vst->setCheckType(n, qw::CheckType::CheckBox);
    }
}

QString TfrKrv3EduSubjectList::vstGetText(qw::TreeNode* Node, int Column) const
{
    const T3SubjectItem& r = rec(Node);
    return Column == 0 && (r.Kind == kSubject || r.Kind == kRegion) ? r.Name : QString();
}

int TfrKrv3EduSubjectList::vstGetImageIndex(qw::TreeNode* Node, int Column) const
{
    // Only subjects get image 1 in column 0; regions and the other columns get none (-1).
    return Column == 0 && rec(Node).Kind == kSubject ? 1 : -1;
}

void TfrKrv3EduSubjectList::RefreshCheckBoxes()
{
    if (!CheckMode)
        return;
    for (qw::TreeNode* n : vst->nodes()) {
        if (rec(n).Kind != kSubject)
            continue;
        if (IsLinkedID(rec(n).ID)) {
            // The state is cleared before the box is removed, so a subject that was ticked and
            // then became linked keeps no checked state.
            vst->setCheckState(n, Qt::Unchecked);
            vst->setCheckType(n, qw::CheckType::None);
        } else {
            vst->setCheckType(n, qw::CheckType::CheckBox);
        }
    }
}
