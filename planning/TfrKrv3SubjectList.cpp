/*
 * Shows the subjects of one education stage and system as a flat list of root nodes, read in one
 * query with the stored EduStageID and MetaprogramID. SelectedID and SelectSubject read and move
 * the focus among those root nodes.
 */
#include "planning/TfrKrv3SubjectList.h"

#include "model/Krv3Reads.h"
#include "model/TdmKrv3.h"
#include "platform/db/SqlCommand.h"

namespace {
const QString kSubjects = QStringLiteral("select * from KRV3_GETSUBJECTFIRSTLEVEL(?edustageid, ?metaprogramid)");
}

TfrKrv3SubjectList::TfrKrv3SubjectList(QWidget* owner) : TfrKrv3Tree(owner)
{
    setObjectName(QStringLiteral("frKrv3SubjectList"));
    vst->setOnGetText([](qw::TreeNode* n, int c) { return c == 0 ? n->record<T3SubjectItem>().Name : QString(); });
    vst->setOnGetImageIndex([](qw::TreeNode*, int c) { return c == 0 ? 1 : -1; });
}

void TfrKrv3SubjectList::SetupColumns()
{
    // The name column is added only once, so a repeated setup does not duplicate it; the image
    // list is set on every call.
    if (vst->columnCount() == 0)
        vst->addColumn(QStringLiteral("Название"), 300);
    vst->setImages(dmKrv3->imgTree);
}

void TfrKrv3SubjectList::LoadFirstLevel()
{
    vst->clear();
    Krv3TreeBatch batch(vst);
    Krv3ReadRows(
        kSubjects,
        [&](qw::SqlCommand& q) {
            q.setParam(QStringLiteral("edustageid"), EduStageID);
            q.setParam(QStringLiteral("metaprogramid"), MetaprogramID);
        },
        [&](qw::SqlCommand& q) {
            // Every row becomes a root node without children, its record carrying EduStage.
            vst->addChild(nullptr)->setRecord(readFirstLevelSubject(q, EduStage));
        });
}

int TfrKrv3SubjectList::SelectedID() const
{
    qw::TreeNode* n = vst->focusedNode();
    return n ? n->record<T3SubjectItem>().ID : -1;
}

void TfrKrv3SubjectList::SelectSubject(int ID)
{
    SelectedSubject = ID;
    // Only root nodes are searched; with no match the focus stays where it was.
    for (int i = 0; i < vst->rootNodeCount(); ++i) {
        if (vst->rootNode(i)->record<T3SubjectItem>().ID == ID) {
            vst->setFocusedNode(vst->rootNode(i));
            vst->scrollTo(vst->treeModel()->indexOf(vst->rootNode(i)));
            return;
        }
    }
}
