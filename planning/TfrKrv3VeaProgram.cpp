/*
 * Shows the universal learning actions programme as a read-only tree loaded level by level: action
 * types at the root, actions under them, and under each action its target folders and the stage's
 * subjects, whose plans carry counts per parallel read for that action. vstInitChildren picks the
 * loader by the node's Kind; the text, image, hint and paint callbacks only read the records.
 * Counts live in each plan's ParallelCounts and become marks in the columns whose tag is that
 * parallel's number.
 */
#include "planning/TfrKrv3VeaProgram.h"

#include "model/Krv3Reads.h"
#include "model/TfrKrv3VEACoreTree.h"
#include "model/TdmKrv3.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3CellMarks.h"
#include "platform/db/SqlCommand.h"

#include <QLayout>

#include <memory>

namespace {

// A thematic plan of a subject; only this tree shows plans among actions.
constexpr std::uint8_t ThemePlanKind = 26;
// The mark of a parallel in imgTree.
constexpr int ParallelMarkImage = 23;

const T3VeaItem& rec(qw::TreeNode* n)
{
    // Read-only access to a node's record; loaders write through node->record directly.
    return n->record<T3VeaItem>();
}

} // namespace

TfrKrv3VeaProgram::TfrKrv3VeaProgram(QWidget* owner) : TfrKrv3Tree(owner)
{
    setObjectName(QStringLiteral("frKrv3VeaProgram"));
    // Nothing here is edited: the frame offers no edit actions.
    SetEditActions({});
    vst->setOnGetText([this](qw::TreeNode* n, int c) { return vstGetText(n, c); });
    vst->setOnGetImageIndex([this](qw::TreeNode* n, int c) { return vstGetImageIndex(n, c); });
    vst->setOnGetHint([this](qw::TreeNode* n, int c) { return vstGetHint(n, c); });
    vst->setOnInitChildren([this](qw::TreeNode* n) { vstInitChildren(n); });
    vst->setOnAfterCellPaint([this](QPainter* p, qw::TreeNode* n, int c, const QRect& r,
                                    const QStyleOptionViewItem&) { vstAfterCellPaint(p, n, c, r); });
}

void TfrKrv3VeaProgram::SetupColumns()
{
    if (vst->columnCount() > 0)
        return;
    vst->addColumn(QStringLiteral("Название/Элемент"), 300);
    vst->addColumn(QStringLiteral("№"), 25, Qt::AlignRight | Qt::AlignVCenter);
    // One column per parallel of the primary stage; the tag is the parallel's number.
    const QStringList parallels{QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"),
                                QStringLiteral("IV")};
    for (int i = 0; i < parallels.size(); ++i)
        vst->addColumn(parallels[i], 50, Qt::AlignCenter, i + 1);
    vst->setImages(dmKrv3->img3VeaCoreTree);
}

void TfrKrv3VeaProgram::ShowProgram(TfrmKrv3Main& Main)
{
    const QString title = QStringLiteral("Формирование УУД");
    // The window is owned here and destroyed when the function ends after exec returns.
    auto browse = std::make_unique<TfrmKrv3BrowseContainer>(&Main);
    // The frame is a child of the window's panel and goes with the window.
    auto* frame = new TfrKrv3VeaProgram(browse->pnl);
    browse->Frame = frame;
    browse->pnl->layout()->addWidget(frame);
    frame->SetCaption(title);
    // The ids are set before Initialize, which loads the tree with them.
    frame->SetMetaprogramID(Main.metaprogramID());
    frame->SetEduStageID(TfrmKrv3Main::DefaultEduStage);
    browse->setWindowTitle(title);
    frame->Initialize();
    // Only a view: how the window was closed does not matter.
    browse->exec();
}

void TfrKrv3VeaProgram::LoadFirstLevel()
{
    LoadVeaTypes(vst);
}

void TfrKrv3VeaProgram::vstInitChildren(qw::TreeNode* Node)
{
    // Kinds without a case, such as targets and plans, get no children read.
    switch (rec(Node).Kind) {
    case NodeKind::VeaType:
        LoadVeaActions(vst, Node);
        break;
    case NodeKind::Vea:
        LoadActionChildren(Node);
        break;
    case NodeKind::VtgLinkFolder:
        LoadVeaTargetLinks(vst, Node);
        break;
    case NodeKind::Subject:
        LoadThemePlans(Node);
        break;
    default:
        break;
    }
}

void TfrKrv3VeaProgram::LoadActionChildren(qw::TreeNode* Node)
{
    // Target folders come first, then the subject nodes after them.
    LoadVeaTargetFolders(vst, Node);
    // Every action lists the same subjects; what differs is the marks of their plans.
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETVEASUBJECTLIST(?edustageid, ?metaprogramid)"),
        [this](qw::SqlCommand& q) {
            q.setParam(QStringLiteral("edustageid"), EduStageID);
            q.setParam(QStringLiteral("metaprogramid"), MetaprogramID);
        },
        [this, Node](qw::SqlCommand& q) {
            qw::TreeNode* node = AddRowNode<T3VeaItem>(vst, Node, q, NodeKind::Subject);
            T3VeaItem& r = node->record<T3VeaItem>();
            ReadEduLevel(q, r);
            // Each subject records the frame's stage; a subject whose row reports children becomes
            // expandable, and its plans are read only when it is expanded.
            r.EduStageID = EduStageID;
            if (intField(q, "childcount") > 0)
                vst->setHasChildren(node, true);
        });
}

void TfrKrv3VeaProgram::LoadThemePlans(qw::TreeNode* Node)
{
    qw::TreeNode* action = Node->parent();
    // Plans need the action's id, so the walk goes up to the nearest action node; with none the
    // subject stays empty.
    while (action && rec(action).Kind != NodeKind::Vea)
        action = action->parent();
    if (!action)
        return;
    const int veaId = rec(action).ID;
    const int subjectId = rec(Node).ID;

    // The counts are read per plan on the second reader while the plans are being read.
    qw::SqlCommand& counts = dmKrv3->sqlCommon;
    // The shared command is closed and prepared once with the action id; only themeplanid changes
    // per plan.
    counts.close();
    counts.setSql(QStringLiteral("select sum(ocount) as veacount, PARALLELNUM from "
                                 "KRV3_GETVEAVSTPPARALLELCOUNT(?veaid, ?themeplanid) group by parallelnum"));
    counts.clearParams();
    counts.setParam(QStringLiteral("veaid"), veaId);
    try {
        Krv3ReadRows(
            QStringLiteral("select * from KRV3_GETSUBJTHEMEPLANS(?subjectid)"),
            [subjectId](qw::SqlCommand& q) { q.setParam(QStringLiteral("subjectid"), subjectId); },
            [this, Node, &counts](qw::SqlCommand& q) {
                qw::TreeNode* node = vst->addChild(Node);
                T3VeaItem& r = node->record<T3VeaItem>();
                r.ID = intField(q, "id");
                r.Name = textField(q, "name");
                r.Kind = ThemePlanKind;
                r.ParallelCounts.fill(0);
                // Counts are zeroed first, so a parallel without a row gets no mark; for each plan
                // the command is closed, rebound, run and closed again so the next plan starts
                // clean.
                counts.close();
                counts.setParam(QStringLiteral("themeplanid"), r.ID);
                for (counts.execQuery(); !counts.eof(); counts.next()) {
                    const int parallel = intField(counts, "parallelnum");
                    // Rows outside 1..ParallelCounts.size() are skipped; a row for parallel 3 with
                    // veacount 2 sets ParallelCounts[2] to 2.
                    if (parallel >= 1 && parallel <= int(r.ParallelCounts.size()))
                        r.ParallelCounts[parallel - 1] = intField(counts, "veacount");
                }
                counts.close();
            });
    } catch (...) {
        // On any exception the shared command is closed before the exception goes on, so a later
        // user of sqlCommon does not find it open.
        counts.close();
        throw;
    }
}

QString TfrKrv3VeaProgram::vstGetText(qw::TreeNode* Node, int Column) const
{
    const T3VeaItem& r = rec(Node);
    switch (Column) {
    case 0:
        // With a full target number the name is prefixed: "1.2" and "Name" give "1.2. Name".
        return r.VTGFullNum.isEmpty() ? r.Name : r.VTGFullNum + QStringLiteral(". ") + r.Name;
    case 1:
        // Subjects and plans show no number; the parallel columns never hold text, only marks.
        if (r.Kind == NodeKind::Subject || r.Kind == ThemePlanKind)
            return QString();
        return QString::number(r.Num);
    default:
        return QString();
    }
}

int TfrKrv3VeaProgram::vstGetImageIndex(qw::TreeNode* Node, int Column) const
{
    if (Column != 0)
        return -1;
    switch (rec(Node).Kind) {
    case NodeKind::VeaType: return 1;
    case NodeKind::Vea: return 2;
    case NodeKind::VtgLinkFolder: return 3;
    case NodeKind::Vtg: return 4;
    case NodeKind::Subject: return 5;
    case ThemePlanKind: return 6;
    default: return -1;
    }
}

QString TfrKrv3VeaProgram::vstGetHint(qw::TreeNode* Node, int Column) const
{
    Q_UNUSED(Column);
    // The hint is the full name in every column.
    return rec(Node).Name;
}

bool TfrKrv3VeaProgram::HasParallelMark(qw::TreeNode* Node, int Column) const
{
    const T3VeaItem& r = rec(Node);
    // Only plan nodes in an existing column can be marked.
    if (r.Kind != ThemePlanKind || Column < 0 || Column >= vst->columnCount())
        return false;
    const int parallel = vst->columnTag(Column);
    // Column tag 3 with ParallelCounts[2] at 1 or more gives a mark; a tag outside 1..size, or a
    // count of 0, gives none.
    return parallel >= 1 && parallel <= int(r.ParallelCounts.size()) && r.ParallelCounts[parallel - 1] >= 1;
}

void TfrKrv3VeaProgram::vstAfterCellPaint(QPainter* Painter, qw::TreeNode* Node, int Column,
                                          const QRect& CellRect) const
{
    if (!HasParallelMark(Node, Column) || !dmKrv3)
        return;
    // The mark comes from imgTree, not from the tree's own image list.
    DrawCentredMark(Painter, CellRect, dmKrv3->imgTree.pixmap(ParallelMarkImage));
}
