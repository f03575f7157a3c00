/*
 * Fills a picker tree for a block's variant text: the first level lists the systems read from the
 * report module's model database, and expanding a node reads the next level on demand. Systems
 * load their subjects for the stage set by SetEduStage, and subjects load their thematic plans.
 * Each node's record holds the ID, name and kind used by the text, image and hint callbacks.
 * SetEduStage has to be called before any system is expanded, because LoadSubjects reads FEduStage
 * when it runs.
 */
#include "programme/TfrKrv3TszSubjectList.h"

#include "model/Krv3Reads.h"
#include "model/PickerChecks.h"
#include "model/TdmKrv3.h"
#include "platform/db/SqlCommand.h"
#include "programme/TdmTszReports.h"

namespace {

// Gives every callback the same typed view of a node's record, so the kind checks below all read
// one structure.
const T3SubjectItem& rec(qw::TreeNode* n)
{
    return n->record<T3SubjectItem>();
}

} // namespace

TfrKrv3TszSubjectList::TfrKrv3TszSubjectList(QWidget* owner) : TfrKrv3Tree(owner)
{
    setObjectName(QStringLiteral("frKrv3TszSubjectList"));
    // The tree asks these callbacks for what it draws. A node's look depends only on its record,
    // so nothing here is cached.
    vst->setOnGetText([this](qw::TreeNode* n, int c) { return vstGetText(n, c); });
    vst->setOnGetImageIndex([this](qw::TreeNode* n, int c) { return vstGetImageIndex(n, c); });
    vst->setOnGetHint([this](qw::TreeNode* n, int c) { return vstGetHint(n, c); });
    vst->setOnInitChildren([this](qw::TreeNode* n) { vstInitChildren(n); });
    // Checking a system that was never opened checks the subjects below it too.
    LoadChildrenOfCheckedGroups(vst, [](qw::TreeNode* n) { return rec(n).Kind == KindSystem; });
}

void TfrKrv3TszSubjectList::SetupColumns()
{
    // Guards against adding the columns a second time when the frame is set up again.
    if (vst->columnCount() > 0)
        return;
    vst->addColumn(QStringLiteral("Название"), 400);
    vst->addColumn(QStringLiteral("Часы"), 60, Qt::AlignRight | Qt::AlignVCenter);
    // With no data module the tree has no image list, and the image indexes below then select
    // nothing.
    if (dmKrv3)
        vst->setImages(dmKrv3->img3Subjects);
}

void TfrKrv3TszSubjectList::LoadFirstLevel()
{
    vst->clear();
    // The batch object stays alive until every system row has been added.
    const Krv3TreeBatch batch(vst);
    dmTszReports->ReadModel(QStringLiteral("select * from krv3_getmetaprograms"), {}, [this](qw::SqlCommand& q) {
        qw::TreeNode* node = vst->addChild(nullptr);
        T3SubjectItem& r = node->record<T3SubjectItem>();
        r.ID = intField(q, "ID");
        r.Name = textField(q, "Name");
        // Systems get a kind that no database row supplies, so vstInitChildren can tell them apart
        // from subjects.
        r.Kind = KindSystem;
        vst->setCheckType(node, qw::CheckType::TriStateCheckBox);
        // Marked as having children but not loaded yet, so subjects are read only when a system is
        // expanded or, through the constructor's hook, checked.
        vst->setHasChildren(node, true);
    });
}

void TfrKrv3TszSubjectList::vstInitChildren(qw::TreeNode* Node)
{
    // Only systems and subjects expand. Theme plans are never marked as having children, so they
    // end the tree.
    switch (rec(Node).Kind) {
    case KindSystem:
        LoadSubjects(Node);
        break;
    case NodeKind::Subject:
        LoadThemePlans(Node);
        break;
    default:
        break;
    }
}

void TfrKrv3TszSubjectList::LoadSubjects(qw::TreeNode* Node)
{
    const int systemId = rec(Node).ID;
    dmTszReports->ReadModel(
        QStringLiteral("select * from KRV3_GETSUBJECTFIRSTLEVEL(?edustageid, ?metaprogramid)"),
        [this, systemId](qw::SqlCommand& q) {
            // FEduStage is read when the query runs, not when the node was created.
            q.setParam(QStringLiteral("edustageid"), FEduStage);
            q.setParam(QStringLiteral("metaprogramid"), systemId);
        },
        [this, Node](qw::SqlCommand& q) {
            qw::TreeNode* node = vst->addChild(Node);
            // readFirstLevelSubject builds the whole record, kind included, from the row and the
            // stage.
            node->setRecord(readFirstLevelSubject(q, FEduStage));
            vst->setCheckType(node, qw::CheckType::CheckBox);
            vst->setHasChildren(node, true);
        });
}

void TfrKrv3TszSubjectList::LoadThemePlans(qw::TreeNode* Node)
{
    const int subjectId = rec(Node).ID;
    dmTszReports->ReadModel(
        QStringLiteral("select * from KRV3_GETSUBJTHEMEPLANS(?subjectid)"),
        [subjectId](qw::SqlCommand& q) { q.setParam(QStringLiteral("subjectid"), subjectId); },
        [this, Node](qw::SqlCommand& q) {
            qw::TreeNode* node = vst->addChild(Node);
            T3SubjectItem& r = node->record<T3SubjectItem>();
            r.ID = intField(q, "id");
            r.Name = textField(q, "name");
            r.Kind = KindThemePlan;
            r.Hours = q[QStringLiteral("sumhours")].asDouble();
            // Radio buttons among siblings, so at most one plan is chosen under each subject.
            vst->setCheckType(node, qw::CheckType::RadioButton);
        });
}

QString TfrKrv3TszSubjectList::vstGetText(qw::TreeNode* Node, int Column) const
{
    const T3SubjectItem& r = rec(Node);
    if (Column == 0)
        return r.Name;
    // Hours are shown only for theme plans, in the user's locale with two decimals; for example
    // 34.5 is shown as "34,50" in a Russian locale.
    if (Column == 1 && r.Kind == KindThemePlan)
        return QLocale().toString(r.Hours, 'f', 2);
    return QString();
}

int TfrKrv3TszSubjectList::vstGetImageIndex(qw::TreeNode* Node, int Column) const
{
    // Images appear in the first column only. Any other column or kind gets -1.
    if (Column != 0)
        return -1;
    switch (rec(Node).Kind) {
    case NodeKind::Subject:
        return 1;
    case KindThemePlan:
        return 26;
    case KindSystem:
        return 25;
    default:
        return -1;
    }
}

QString TfrKrv3TszSubjectList::vstGetHint(qw::TreeNode* Node, int Column) const
{
    Q_UNUSED(Column);
    return rec(Node).Name;
}
