#include "planning/TfrKrv3ExtraStudy.h"

#include "model/Krv3Reads.h"
#include "model/TdmKrv3.h"
#include "model/TfrmKrv3Main.h"
#include "model/TreeEditRunner.h"
#include "planning/TfrmKrv3ExtraStudyProp.h"
#include "planning/TfrmKrv3ExtraStudyTypeProp.h"
#include "platform/db/SqlCommand.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StoredQuestion.h"

#include <QHeaderView>
#include <QVector>
#include <algorithm>

#include <memory>
#include <utility>

namespace {

T3ExtraStudy& rec(qw::TreeNode* n)
{
    return n->record<T3ExtraStudy>();
}

constexpr int kDirectionImage = 44;
constexpr int kActivityImage = 43;

// The word for the item in the delete messages, with the blanks around it.
QString kindWord(std::uint8_t Kind)
{
    return Kind == NodeKind::ExtraStudyType ? QStringLiteral(" направление внеурочной деятельности ")
                                            : QStringLiteral(" внеурочную деятельность ");
}

// An item edited in its dialog. A write the database refuses is reported and the dialog
// comes back with what was entered in it.
TreeEditSpec<T3ExtraStudy> dialogSpec(TfrmKrv3ExtraStudyPropBase* Dlg, bool IsNew, qw::TreeNode* Node,
                                      std::function<bool(T3ExtraStudy&, QString&)> Write)
{
    TreeEditSpec<T3ExtraStudy> spec(IsNew, Node, Dlg);
    spec.Take = [Dlg](T3ExtraStudy& r) {
        Dlg->GetData(r);
        return true;
    };
    spec.Write = std::move(Write);
    return spec;
}

// A direction as KRV3_GETEXTRASTUDYTYPES gives it, or an activity as KRV3_GETEXTRASTUDY does.
T3ExtraStudy itemRow(qw::SqlCommand& q, bool Direction)
{
    T3ExtraStudy r;
    r.ID = intField(q, "id");
    r.Num = intField(q, Direction ? "posnum" : "num");
    r.Name = textField(q, "name");
    r.UseCount = intField(q, "usedcount");
    if (Direction) {
        r.Kind = NodeKind::ExtraStudyType;
    } else {
        r.Kind = static_cast<std::uint8_t>(intField(q, "itemtype"));
        r.ExtraStudyType = intField(q, "extrastudytype");
    }
    return r;
}

} // namespace

TfrKrv3ExtraStudy::TfrKrv3ExtraStudy(QWidget* owner) : TfrKrv3Tree(owner)
{
    setObjectName(QStringLiteral("frKrv3ExtraStudy"));
    SetEditActions({29, 30, 31, 32});
    vst->setOnGetText([this](qw::TreeNode* n, int c) { return vstGetText(n, c); });
    vst->setOnGetImageIndex([this](qw::TreeNode* n, int c) { return vstGetImageIndex(n, c); });
    vst->setOnInitChildren([this](qw::TreeNode* n) { vstInitChildren(n); });
}

void TfrKrv3ExtraStudy::SetupColumns()
{
    if (vst->columnCount() > 0)
        return;
    vst->addColumn(QStringLiteral("Название"), 300);
    vst->addColumn(QStringLiteral("Используется"), 100, Qt::AlignRight | Qt::AlignVCenter);
    // Wordings are long: they take the room the window gives, the count stays at the right.
    vst->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    vst->setImages(dmKrv3->imgTree);
}

void TfrKrv3ExtraStudy::LoadFirstLevel()
{
    vst->clear();
    // The new nodes are announced once the read is over, so that a view does not start a
    // second read on the same statement for a node it was just told about.
    const Krv3TreeBatch batch(vst);
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETEXTRASTUDYTYPES"), {}, [this](qw::SqlCommand& q) {
        qw::TreeNode* node = vst->addChild(nullptr);
        rec(node) = itemRow(q, true);
        if (intField(q, "childcount") > 0)
            vst->setHasChildren(node, true);
    });
}

void TfrKrv3ExtraStudy::vstInitChildren(qw::TreeNode* Node)
{
    if (rec(Node).Kind != NodeKind::ExtraStudyType)
        return;
    const int directionId = rec(Node).ID;
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETEXTRASTUDY(?parentid)"),
        [directionId](qw::SqlCommand& q) { q.setParam(QStringLiteral("parentid"), directionId); },
        [this, Node](qw::SqlCommand& q) {
            qw::TreeNode* node = vst->addChild(Node);
            T3ExtraStudy& r = rec(node);
            r = itemRow(q, false);
            // An activity the curriculum already has cannot be picked a second time.
            if (CheckMode && r.Kind == NodeKind::ExtraStudy && !IsLinkedID(r.ID))
                vst->setCheckType(node, qw::CheckType::CheckBox);
        });
}

QString TfrKrv3ExtraStudy::vstGetText(qw::TreeNode* Node, int Column) const
{
    const T3ExtraStudy& r = rec(Node);
    switch (Column) {
    case 0: return r.Name;
    case 1: return QString::number(r.UseCount);
    default: return QString();
    }
}

int TfrKrv3ExtraStudy::vstGetImageIndex(qw::TreeNode* Node, int Column) const
{
    if (Column != 0)
        return -1;
    switch (rec(Node).Kind) {
    case NodeKind::ExtraStudyType: return kDirectionImage;
    case NodeKind::ExtraStudy: return kActivityImage;
    default: return -1;
    }
}

void TfrKrv3ExtraStudy::ShowEditor(TfrmKrv3Main& Main)
{
    Main.ShowPlanningEditor(QStringLiteral("Внеурочная деятельность"),
                            [](QWidget* panel) -> TfrKrv3Tree* { return new TfrKrv3ExtraStudy(panel); });
}

void TfrKrv3ExtraStudy::DoEditAction(TEditAction Code)
{
    TfrKrv3Tree::DoEditAction(Code);
    qw::TreeNode* focused = vst->focusedNode();
    const std::uint8_t kind = focused ? rec(focused).Kind : 0;
    switch (Code) {
    case 0:
        if (kind == NodeKind::ExtraStudyType)
            EditExtraStudyType(false);
        else if (kind == NodeKind::ExtraStudy)
            EditExtraStudy(false);
        break;
    case 1:
        DeleteFocused();
        break;
    case 29:
        EditExtraStudyType(true);
        break;
    case 30:
        EditExtraStudy(true);
        break;
    case 31:
    case 32:
        MoveFocused(Code == 31);
        break;
    default:
        break;
    }
}

bool TfrKrv3ExtraStudy::WriteItem(T3ExtraStudy& Rec, bool IsNew, QString& ErrMsg)
{
    return Rec.Kind == NodeKind::ExtraStudyType ? dmKrv3->ExtraStudyTypesIU(Rec, IsNew, ErrMsg)
                                                : dmKrv3->ExtraStudyIU(Rec, IsNew, ErrMsg);
}

QMap<int, T3ExtraStudy> TfrKrv3ExtraStudy::StoredItems(const T3ExtraStudy* Direction)
{
    QMap<int, T3ExtraStudy> items;
    const auto keep = [&](const T3ExtraStudy& r) { items.insert(r.ID, r); };
    if (!Direction) {
        Krv3ReadRows(QStringLiteral("select * from KRV3_GETEXTRASTUDYTYPES"), {},
                     [&](qw::SqlCommand& q) { keep(itemRow(q, true)); });
    } else {
        const int id = Direction->ID;
        Krv3ReadRows(
            QStringLiteral("select * from KRV3_GETEXTRASTUDY(?parentid)"),
            [id](qw::SqlCommand& q) { q.setParam(QStringLiteral("parentid"), id); },
            [&](qw::SqlCommand& q) { keep(itemRow(q, false)); });
    }
    return items;
}

int TfrKrv3ExtraStudy::NextStoredNum(const T3ExtraStudy* Direction)
{
    int last = 0;
    for (const T3ExtraStudy& r : StoredItems(Direction))
        last = std::max(last, r.Num);
    return last + 1;
}

void TfrKrv3ExtraStudy::EditExtraStudyType(bool IsNew)
{
    qw::TreeNode* focused = vst->focusedNode();
    T3ExtraStudy item;
    if (IsNew) {
        item.Kind = NodeKind::ExtraStudyType;
        // After the last stored number: a deletion left the others' numbers as they were.
        item.Num = NextStoredNum(nullptr);
        item.UseCount = 0;
    } else {
        if (!focused || rec(focused).Kind != NodeKind::ExtraStudyType)
            return;
        item = rec(focused);
        // The dialog opens on the direction as stored now: another workstation may have
        // renamed or moved it since the tree was read.
        if (!RereadStored(focused, StoredItems(nullptr), item))
            return;
    }
    auto dlg = std::make_unique<TfrmKrv3ExtraStudyTypeProp>(this);
    dlg->SetIsNew(IsNew);
    dlg->InitDialog();
    dlg->SetData(item);
    TreeEditSpec<T3ExtraStudy> spec =
        dialogSpec(dlg.get(), IsNew, IsNew ? nullptr : focused, [](T3ExtraStudy& r, QString& err) {
            return dmKrv3->ExtraStudyTypesIU(r, true, err);
        });
    // A new direction stands at the top, without a box.
    if (IsNew) {
        spec.Show = [this](const T3ExtraStudy& r) {
            qw::TreeNode* node = vst->addChild(nullptr);
            node->setRecord(r);
            vst->invalidateNode(node);
            vst->setFocusedNode(node);
            return node;
        };
    }
    if (IsNew)
        RunTreeEdit(this, spec, item);
    else
        RunStoredEdit(spec, focused, item);
}

void TfrKrv3ExtraStudy::EditExtraStudy(bool IsNew)
{
    qw::TreeNode* focused = vst->focusedNode();
    if (!focused)
        return;
    const std::uint8_t kind = rec(focused).Kind;
    T3ExtraStudy item;
    qw::TreeNode* direction = nullptr;
    if (IsNew) {
        direction = kind == NodeKind::ExtraStudyType ? focused : kind == NodeKind::ExtraStudy ? focused->parent() : nullptr;
        if (!direction)
            return;
        // Read the direction's activities first: its count gives the number, and read
        // after the write they would bring the new one from the database a second time.
        if (direction->childrenPending())
            vst->loadChildren(direction);
        item.Kind = NodeKind::ExtraStudy;
        item.ExtraStudyType = rec(direction).ID;
        item.Num = NextStoredNum(&rec(direction));
        item.UseCount = 0;
    } else {
        if (kind != NodeKind::ExtraStudy)
            return;
        item = rec(focused);
        if (!RereadStored(focused, StoredItems(&rec(focused->parent())), item))
            return;
    }
    auto dlg = std::make_unique<TfrmKrv3ExtraStudyProp>(this);
    dlg->SetIsNew(IsNew);
    dlg->InitDialog();
    dlg->SetData(item);
    TreeEditSpec<T3ExtraStudy> spec =
        dialogSpec(dlg.get(), IsNew, IsNew ? direction : focused,
                   [](T3ExtraStudy& r, QString& err) { return dmKrv3->ExtraStudyIU(r, true, err); });
    if (IsNew)
        RunTreeEdit(this, spec, item);
    else
        RunStoredEdit(spec, focused, item);
}

bool TfrKrv3ExtraStudy::RereadStored(qw::TreeNode* Node, const QMap<int, T3ExtraStudy>& Stored, T3ExtraStudy& Item)
{
    const auto s = Stored.constFind(Item.ID);
    if (s == Stored.cend()) {
        qw::Messages::info(qw::deletedElsewhereText({TdmKrv3::ExtraStudyItemText(Item)}));
        vst->deleteNode(Node);
        return false;
    }
    Item = *s;
    rec(Node) = Item;
    vst->invalidateNode(Node);
    return true;
}

void TfrKrv3ExtraStudy::RunStoredEdit(TreeEditSpec<T3ExtraStudy>& Spec, qw::TreeNode* Node, T3ExtraStudy& Item)
{
    // Only what was changed in the dialog is written, and a value another workstation stored
    // meanwhile stays unless the user says otherwise.
    m_deletedElsewhere = false;
    Spec.Write = [this, Read = Item](T3ExtraStudy& r, QString& err) {
        const qw::EditOutcome out = dmKrv3->EditExtraStudy(Read, r, qw::askReplaceStored, err);
        if (out == qw::EditOutcome::Deleted) {
            m_deletedElsewhere = true;
            err = qw::deletedElsewhereText({TdmKrv3::ExtraStudyItemText(Read)});
        }
        return out == qw::EditOutcome::Written;
    };
    Spec.Gone = [this] { return m_deletedElsewhere; };
    RunTreeEdit(this, Spec, Item);
    if (m_deletedElsewhere)
        vst->deleteNode(Node);
    m_deletedElsewhere = false;
}

void TfrKrv3ExtraStudy::DeleteFocused()
{
    qw::TreeNode* node = vst->focusedNode();
    if (!node)
        return;
    const T3ExtraStudy r = rec(node);
    if (r.Kind != NodeKind::ExtraStudyType && r.Kind != NodeKind::ExtraStudy)
        return;
    if (r.UseCount > 0) {
        qw::Messages::warning(QStringLiteral("Невозможно удалить") + kindWord(r.Kind) + QLatin1Char('\r') +
                                  QLatin1Char('"') + r.Name + QStringLiteral("\", ") + QLatin1Char('\r') +
                                  QStringLiteral("так как используется в учебном плане."),
                              QStringLiteral("Сообщение"));
        return;
    }
    if (!qw::Messages::askYesNo(DeleteQuestion(kindWord(r.Kind), r.Name),
                                QStringLiteral("Запрос")))
        return;
    QString err;
    if (!dmKrv3->DeleteItem(r.ID, r.Kind, err)) {
        ReportError(err);
        return;
    }
    // The items after it close the gap here; the database keeps their numbers (it orders by
    // them, and a gap orders the same): deleting one item writes no other.
    qw::TreeNode* parent = node->parent();
    const int count = parent ? parent->childCount() : vst->rootNodeCount();
    for (int i = node->index() + 1; i < count; ++i)
        rec(parent ? parent->child(i) : vst->rootNode(i)).Num -= 1;
    vst->deleteNode(node);
}

void TfrKrv3ExtraStudy::MoveFocused(bool Up)
{
    qw::TreeNode* node = vst->focusedNode();
    if (!node)
        return;
    qw::TreeNode* parent = node->parent();
    const int i = node->index();
    const int count = parent ? parent->childCount() : vst->rootNodeCount();
    const int j = Up ? i - 1 : i + 1;
    if (j < 0 || j >= count)
        return;
    auto at = [&](int k) { return parent ? parent->child(k) : vst->rootNode(k); };
    qw::TreeNode* sibling = at(j);
    using Attach = qw::VirtualTree::AttachMode;

    // The two rows exchange the numbers the database holds for them. Where those are equal
    // (items numbered by another workstation, or by an older version after a deletion) an
    // exchange would change nothing, so the whole level is numbered anew in the new order.
    const QMap<int, T3ExtraStudy> stored = StoredItems(parent ? &rec(parent) : nullptr);
    const int a = stored.value(rec(node).ID, rec(node)).Num;
    const int b = stored.value(rec(sibling).ID, rec(sibling)).Num;
    vst->moveNode(node, sibling, Up ? Attach::InsertBefore : Attach::InsertAfter);
    QVector<QPair<qw::TreeNode*, int>> nums;
    if (a != b) {
        nums = {{node, b}, {sibling, a}};
    } else {
        for (int k = 0; k < count; ++k)
            nums.append({at(k), k + 1});
    }
    QString err;
    bool ok = true;
    bool gone = false;
    {
        TdmKrv3::WriteScope scope(*dmKrv3);
        for (const auto& [n, num] : nums) {
            // Only the number changes: the rest goes back as stored now, so that a name
            // another workstation gave the item after the tree read it stays. An item no
            // longer stored here goes as the tree has it: the database refuses one deleted
            // meanwhile, and the move is reported and undone.
            const auto s = stored.constFind(rec(n).ID);
            if (s != stored.cend() && s->Num == num)
                continue;
            T3ExtraStudy r = s != stored.cend() ? *s : rec(n);
            r.Num = num;
            const qw::EditOutcome out = s != stored.cend()
                                              ? dmKrv3->EditExtraStudy(*s, r, qw::askReplaceStored, err)
                                          : WriteItem(r, false, err) ? qw::EditOutcome::Written
                                                                     : qw::EditOutcome::Failed;
            if (out == qw::EditOutcome::Deleted) {
                gone = true;
                err = qw::deletedElsewhereText({TdmKrv3::ExtraStudyItemText(r)});
            }
            if (out != qw::EditOutcome::Written) {
                ok = false;
                break;
            }
        }
        ok = scope.commit(err) && ok;
    }
    if (!ok) {
        // Nothing was written: the tree goes back to what it showed.
        vst->moveNode(node, sibling, Up ? Attach::InsertAfter : Attach::InsertBefore);
        vst->setFocusedNode(node);
        ReportError(err);
        // An item deleted elsewhere: the catalogue is read again, as the message says.
        if (gone)
            Refresh();
        return;
    }
    for (const auto& [n, num] : nums) {
        rec(n).Num = num;
        vst->invalidateNode(n);
    }
    vst->setFocusedNode(node);
}
