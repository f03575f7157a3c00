/*
 * Fills a one-level picker with the types of learning actions read from the report module's model
 * database. Each row's record holds its ID, number, name and kind. The text, image and hint
 * callbacks draw the name column, the number column and the icon from that record alone.
 */
#include "programme/TfrKrv3TszVeaTypes.h"

#include "model/Krv3Icons.h"
#include "model/Krv3Reads.h"
#include "model/TdmKrv3.h"
#include "platform/db/SqlCommand.h"
#include "programme/TdmTszReports.h"

namespace {

const T3VeaItem& rec(qw::TreeNode* n)
{
    return n->record<T3VeaItem>();
}

} // namespace

TfrKrv3TszVeaTypes::TfrKrv3TszVeaTypes(QWidget* owner) : TfrKrv3Tree(owner)
{
    setObjectName(QStringLiteral("frKrv3TszVeaTypes"));
    vst->setOnGetText([this](qw::TreeNode* n, int c) { return vstGetText(n, c); });
    vst->setOnGetImageIndex([this](qw::TreeNode* n, int c) { return vstGetImageIndex(n, c); });
    vst->setOnGetHint([this](qw::TreeNode* n, int c) { return vstGetHint(n, c); });
}

void TfrKrv3TszVeaTypes::SetupColumns()
{
    // Keeps SetupColumns from adding the columns twice when it is called again.
    if (vst->columnCount() > 0)
        return;
    vst->addColumn(QStringLiteral("Название/Элемент"), 300);
    vst->addColumn(QStringLiteral("№"), 25, Qt::AlignRight | Qt::AlignVCenter);
    if (dmKrv3)
        vst->setImages(dmKrv3->img3VeaCoreTree);
}

void TfrKrv3TszVeaTypes::LoadFirstLevel()
{
    vst->clear();
    const Krv3TreeBatch batch(vst);
    // Takes no parameters, so the binding step is empty. Every row becomes a top-level node
    // without children.
    dmTszReports->ReadModel(QStringLiteral("select * from KRV3_GETVEATYPESFIRSTLEVEL"), {}, [this](qw::SqlCommand& q) {
        qw::TreeNode* node = vst->addChild(nullptr);
        T3VeaItem& r = node->record<T3VeaItem>();
        r.ID = intField(q, "id");
        r.Num = intField(q, "num");
        r.Name = textField(q, "name");
        r.Kind = NodeKind::VeaType;
    });
}

QString TfrKrv3TszVeaTypes::vstGetText(qw::TreeNode* Node, int Column) const
{
    const T3VeaItem& r = rec(Node);
    // A non-empty VTGFullNum goes in front of the name; for example "2.1" and "Regulatory" give
    // "2.1. Regulatory".
    if (Column == 0)
        return r.VTGFullNum.isEmpty() ? r.Name : r.VTGFullNum + QStringLiteral(". ") + r.Name;
    // Study-result kinds leave the number column empty. Every other kind shows its number.
    if (Column == 1 && r.Kind != NodeKind::StudyRes && r.Kind != NodeKind::StudyResLinkFolder)
        return QString::number(r.Num);
    return QString();
}

int TfrKrv3TszVeaTypes::vstGetImageIndex(qw::TreeNode* Node, int Column) const
{
    if (Column != 0)
        return -1;
    // The icon is chosen by the node's kind through the shared image map.
    return Krv3Icons::veaCoreTreeImage(rec(Node).Kind);
}

QString TfrKrv3TszVeaTypes::vstGetHint(qw::TreeNode* Node, int Column) const
{
    Q_UNUSED(Column);
    return rec(Node).Name;
}
