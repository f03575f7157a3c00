#pragma once

#include "model/Krv3Reads.h"
#include "model/PickerChecks.h"
#include "model/TfrKrv3Tree.h"
#include "platform/db/SqlCommand.h"

// The kind of a row: its itemtype.
inline std::uint8_t RowKind(qw::SqlCommand& q)
{
    return static_cast<std::uint8_t>(intField(q, "itemtype"));
}

// A child of Parent (null: at the top) of kind Kind with the fields every row of the actions
// and targets readers carries: id, num and name; the rest of the row is the caller's.
template <typename Rec>
qw::TreeNode* AddRowNode(qw::VirtualTree* vst, qw::TreeNode* Parent, qw::SqlCommand& q, std::uint8_t Kind)
{
    qw::TreeNode* node = vst->addChild(Parent);
    Rec& r = node->record<Rec>();
    r.ID = intField(q, "id");
    r.Num = intField(q, "num");
    r.Name = textField(q, "name");
    r.Kind = Kind;
    return node;
}

// The same for a row that brings its kind (itemtype).
template <typename Rec>
qw::TreeNode* AddRowNode(qw::VirtualTree* vst, qw::TreeNode* Parent, qw::SqlCommand& q)
{
    return AddRowNode<Rec>(vst, Parent, q, RowKind(q));
}

// The education level of a row: edulevelid and its name.
template <typename Rec>
void ReadEduLevel(qw::SqlCommand& q, Rec& r)
{
    r.EduLevelID = intField(q, "edulevelid");
    r.EduLevelName = textField(q, "edulevelname");
}

// The targets linked to OwnerID in the requirement group of the link folder at Node (its
// Num), in the targets tree's order, with their full numbers kept in FullNum. Sql binds
// ?ownerid and ?reqtag: the actions tree reads the targets of an action so, the targets
// tree the targets linked to another target.
template <typename Rec>
void LoadLinkedTargetRows(qw::VirtualTree* vst, qw::TreeNode* Node, const QString& Sql, int OwnerID,
                          QString Rec::*FullNum)
{
    const int tag = Node->record<Rec>().Num;
    Krv3ReadRows(
        Sql,
        [&](qw::SqlCommand& q) {
            q.setParam(QStringLiteral("ownerid"), OwnerID);
            q.setParam(QStringLiteral("reqtag"), tag);
        },
        [&](qw::SqlCommand& q) {
            Rec& r = AddRowNode<Rec>(vst, Node, q)->template record<Rec>();
            ReadEduLevel(q, r);
            r.*FullNum = textField(q, "vtgfullnum");
        });
}

// What the tree of learning actions and the tree of their targets share: nodes holding Rec,
// read level by level; a name and a number column; groups of one kind with items of another
// kind in them, and in a picker a box for every item not linked yet, a three-state one for a
// group (checked while never opened, it checks the items below it); never filtered. Each
// tree reads its own levels and keeps its own rules of editing.
template <typename Rec>
class TfrKrv3VeaTreeBase : public TfrKrv3Tree {
public:
    QString GetNodePath(qw::TreeNode* Node) override { return NamePath<Rec>(Node); }
    void ApplySyncFilter(const TSyncFilter& Filter) override { Q_UNUSED(Filter); }

    virtual QString vstGetText(qw::TreeNode* Node, int Column) const = 0;
    virtual int vstGetImageIndex(qw::TreeNode* Node, int Column) const = 0;
    QString vstGetHint(qw::TreeNode* Node, int Column) const
    {
        Q_UNUSED(Column);
        return rec(Node).Name;
    }
    virtual void vstInitChildren(qw::TreeNode* Node) = 0;

protected:
    TfrKrv3VeaTreeBase(QWidget* owner, const QString& Name, const TEditActions& Actions, std::uint8_t GroupKind,
                       std::uint8_t ItemKind)
        : TfrKrv3Tree(owner), m_groupKind(GroupKind), m_itemKind(ItemKind)
    {
        setObjectName(Name);
        SetEditActions(Actions);
        vst->setOnGetText([this](qw::TreeNode* n, int c) { return vstGetText(n, c); });
        vst->setOnGetImageIndex([this](qw::TreeNode* n, int c) { return vstGetImageIndex(n, c); });
        vst->setOnGetHint([this](qw::TreeNode* n, int c) { return vstGetHint(n, c); });
        vst->setOnInitChildren([this](qw::TreeNode* n) { vstInitChildren(n); });
        LoadChildrenOfCheckedGroups(vst, [GroupKind](qw::TreeNode* n) { return rec(n).Kind == GroupKind; });
    }

    static const Rec& rec(qw::TreeNode* n) { return n->record<Rec>(); }

    // The name column titled Title and the number column, with the tree's pictures; false
    // when the columns were set up already.
    bool AddNameColumns(const QString& Title, const qw::ImageList& Images)
    {
        if (vst->columnCount() > 0)
            return false;
        vst->addColumn(Title, 300);
        vst->addColumn(QStringLiteral("№"), 25, Qt::AlignRight | Qt::AlignVCenter);
        vst->setImages(Images);
        return true;
    }

    // The box a node just read gets in a picker.
    void SetPickerBox(qw::TreeNode* Node, const Rec& R)
    {
        if (!CheckMode)
            return;
        if (R.Kind == m_itemKind && !IsLinkedID(R.ID))
            vst->setCheckType(Node, qw::CheckType::CheckBox);
        else if (R.Kind == m_groupKind)
            vst->setCheckType(Node, qw::CheckType::TriStateCheckBox);
    }

private:
    std::uint8_t m_groupKind;
    std::uint8_t m_itemKind;
};
