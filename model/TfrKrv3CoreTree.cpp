/*
 * Shows the core read-only: top-level items become roots, and expanding a node reads its next
 * level or, for an element, its linked units. Each node carries a T3CoreItem that the text, image
 * and hint callbacks read back. Every lower-level query binds the parent's ID and MetaprogramID,
 * so a change of system affects only nodes expanded after it. In check mode, elements that are not
 * linked yet get boxes and folders get tri-state boxes.
 */
#include "model/TfrKrv3CoreTree.h"

#include "model/Krv3Reads.h"
#include "model/PickerChecks.h"
#include "model/TdmKrv3.h"
#include "platform/db/SqlCommand.h"

namespace {

// Levels that hold other items; the elements (kind 4) hold the linked units.
bool holdsCoreItems(std::uint8_t kind)
{
    return kind == NodeKind::Subject || kind == NodeKind::CoreLevel2 || kind == NodeKind::Folder;
}

} // namespace

TfrKrv3CoreTree::TfrKrv3CoreTree(QWidget* owner) : TfrKrv3Tree(owner)
{
    setObjectName(QStringLiteral("frKrv3CoreTree"));
    vst->setObjectName(QStringLiteral("vst"));
    vst->setOnGetText([this](qw::TreeNode* n, int c) { return vstGetText(n, c); });
    vst->setOnGetImageIndex([this](qw::TreeNode* n, int c) { return vstGetImageIndex(n, c); });
    vst->setOnGetHint([this](qw::TreeNode* n, int c) { return vstGetHint(n, c); });
    vst->setOnInitChildren([this](qw::TreeNode* n) { vstInitChildren(n); });
    // Groups that hold core items are the nodes whose children LoadChildrenOfCheckedGroups is
    // allowed to load.
    LoadChildrenOfCheckedGroups(vst, [](qw::TreeNode* n) { return holdsCoreItems(n->record<T3CoreItem>().Kind); });
}

void TfrKrv3CoreTree::SetupColumns()
{
    // Columns are added once, so a repeated call leaves a view that is already set up as it is.
    if (vst->columnCount() > 0)
        return;
    vst->addColumn(QStringLiteral("Название/Элемент"), 300);
    vst->addColumn(QStringLiteral("№"), 50, Qt::AlignRight | Qt::AlignVCenter);
    vst->setImages(dmKrv3->img3CoreTree);
}

void TfrKrv3CoreTree::LoadFirstLevel()
{
    vst->clear();
    // The new nodes are announced once the read is over: a view that loads children of a
    // node it is told about must not start a second read on the same statement.
    const Krv3TreeBatch batch(vst);
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETCOREFIRSTLEVEL"), {}, [this](qw::SqlCommand& q) {
        qw::TreeNode* node = vst->addChild(nullptr);
        T3CoreItem& r = node->record<T3CoreItem>();
        r.ID = q.fieldByName(QStringLiteral("id")).asInteger();
        r.Num = q.fieldByName(QStringLiteral("num")).asInteger();
        r.Name = q.fieldByName(QStringLiteral("name")).asString();
        // Every root is given level 0 and kind Subject, whatever the row holds.
        r.ItemLevel = 0;
        r.Kind = NodeKind::Subject;
        if (q.fieldByName(QStringLiteral("childcount")).asInteger() > 0)
            vst->setHasChildren(node, true);
    });
}

void TfrKrv3CoreTree::vstInitChildren(qw::TreeNode* Node)
{
    // The parent's record is copied once; both queries bind from this copy.
    const T3CoreItem parent = Node->record<T3CoreItem>();
    // Both readers take the parent and the system, and give every row its id, number, name
    // and kind; Fill adds what the row's kind carries.
    const auto addRows = [&](const QString& Sql, const QString& ParentParam,
                             const std::function<void(qw::SqlCommand&, T3CoreItem&, qw::TreeNode*)>& Fill) {
        Krv3ReadRows(
            Sql,
            [&](qw::SqlCommand& q) {
                // The parameter name differs by query (parentid or coreid), but both receive the
                // parent's ID.
                q.setParam(ParentParam, parent.ID);
                q.setParam(QStringLiteral("metaprogramid"), MetaprogramID);
            },
            [&](qw::SqlCommand& q) {
                qw::TreeNode* node = vst->addChild(Node);
                T3CoreItem& r = node->record<T3CoreItem>();
                r.ID = intField(q, "id");
                r.Num = intField(q, "num");
                r.Name = textField(q, "name");
                r.Kind = static_cast<std::uint8_t>(intField(q, "itemtype"));
                // Fill runs after the common fields are set, so it can test the row's kind;
                // childcount is checked last.
                Fill(q, r, node);
                if (intField(q, "childcount") > 0)
                    vst->setHasChildren(node, true);
            });
    };
    // Every level that holds items opens onto the next one (the second level included:
    // otherwise the elements below it could be neither seen nor linked).
    if (holdsCoreItems(parent.Kind)) {
        addRows(QStringLiteral("select * from KRV3_GETCORENEXTLEVEL(?parentid, ?metaprogramid)"),
                QStringLiteral("parentid"), [&](qw::SqlCommand& q, T3CoreItem& r, qw::TreeNode* node) {
                    r.ItemLevel = intField(q, "itemlevel");
                    // Only second-level items and elements carry an education level.
                    if (r.Kind == NodeKind::CoreLevel2 || r.Kind == NodeKind::CoreElement) {
                        r.EduLevelID = intField(q, "edulevelid");
                        r.EduLevelName = textField(q, "edulevelname");
                    }
                    if (CheckMode) {
                        if (r.Kind == NodeKind::CoreElement && !IsLinkedID(r.ID))
                            vst->setCheckType(node, qw::CheckType::CheckBox);
                        else if (r.Kind == NodeKind::Folder)
                            vst->setCheckType(node, qw::CheckType::TriStateCheckBox);
                    }
                });
    } else if (parent.Kind == NodeKind::CoreElement) {
        // An element opens onto its linked units, ordered by deforder. Nodes of other kinds have
        // no children read.
        addRows(QStringLiteral("select * from KRV3_GETCOREDELINKS(?coreid, ?metaprogramid) order by deforder"),
                QStringLiteral("coreid"), [](qw::SqlCommand& q, T3CoreItem& r, qw::TreeNode*) {
                    r.EduLevelID = intField(q, "edulevelid");
                    r.EduLevelName = textField(q, "edulevelname");
                    if (r.Kind == NodeKind::LinkedDE) {
                        r.DETypeID = intField(q, "detypeid");
                        r.DETypeName = textField(q, "detypename");
                        r.DEParallelID = intField(q, "deparallelid");
                        r.DEParallelName = textField(q, "deparallelname");
                        r.DEFullNum = textField(q, "defullnum");
                    }
                });
    }
}

QString TfrKrv3CoreTree::vstGetText(qw::TreeNode* Node, int Column) const
{
    const T3CoreItem& r = Node->record<T3CoreItem>();
    switch (Column) {
    case 0:
        // A linked unit with a full number shows it first: for example, "2.1" and "Name" give
        // "2.1. Name".
        return r.DEFullNum.isEmpty() ? r.Name : r.DEFullNum + QStringLiteral(". ") + r.Name;
    case 1:
        // Top-level items show no number, and every other item shows Num, including 0.
        return r.Kind == NodeKind::Subject ? QString() : QString::number(r.Num);
    default:
        return QString();
    }
}

int TfrKrv3CoreTree::vstGetImageIndex(qw::TreeNode* Node, int Column) const
{
    if (Column != 0)
        return -1;
    const T3CoreItem& r = Node->record<T3CoreItem>();
    switch (r.Kind) {
    case NodeKind::Subject:
    case NodeKind::CoreLevel2:
    case NodeKind::Folder:
    case NodeKind::CoreElement:
        // For these four kinds the image index is the kind value itself.
        return r.Kind;
    case NodeKind::LinkedDE:
        // Levels 1 to 3 map to images 5 to 7, and any other level shows no image.
        return r.EduLevelID >= 1 && r.EduLevelID <= 3 ? 4 + r.EduLevelID : -1;
    default:
        return -1;
    }
}

QString TfrKrv3CoreTree::vstGetHint(qw::TreeNode* Node, int Column) const
{
    Q_UNUSED(Column);
    return Node->record<T3CoreItem>().Name;
}
