#include "model/TfrKrv3VEACoreTree.h"

#include "model/BrowseForLink.h"
#include "model/Krv3Icons.h"
#include "model/Krv3Reads.h"
#include "model/PickerChecks.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3CoreResTree.h"
#include "model/TfrmKrv3VeaProperties.h"
#include "platform/db/SqlCommand.h"
#include "platform/ui/Messages.h"

#include <QLineEdit>
#include <memory>

namespace {

std::uint8_t kindField(qw::SqlCommand& q)
{
    return static_cast<std::uint8_t>(intField(q, "itemtype"));
}

const T3VeaItem& rec(qw::TreeNode* n)
{
    return n->record<T3VeaItem>();
}

} // namespace

TfrKrv3VEACoreTree::TfrKrv3VEACoreTree(QWidget* owner) : TfrKrv3Tree(owner)
{
    setObjectName(QStringLiteral("frKrv3VEACoreTree"));
    SetEditActions({15, 16});
    vst->setOnGetText([this](qw::TreeNode* n, int c) { return vstGetText(n, c); });
    vst->setOnGetImageIndex([this](qw::TreeNode* n, int c) { return vstGetImageIndex(n, c); });
    vst->setOnGetHint([this](qw::TreeNode* n, int c) { return vstGetHint(n, c); });
    vst->setOnInitChildren([this](qw::TreeNode* n) { vstInitChildren(n); });
    // Checking a type that was never opened checks the actions below it too.
    LoadChildrenOfCheckedGroups(vst, [](qw::TreeNode* n) { return rec(n).Kind == NodeKind::VeaType; });
}

void TfrKrv3VEACoreTree::SetupColumns()
{
    if (vst->columnCount() > 0)
        return;
    vst->addColumn(QStringLiteral("Название/Элемент"), 300);
    vst->addColumn(QStringLiteral("№"), 25, Qt::AlignRight | Qt::AlignVCenter);
    vst->setImages(dmKrv3->img3VeaCoreTree);
}

void TfrKrv3VEACoreTree::LoadFirstLevel()
{
    vst->clear();
    // The new nodes are announced once the read is over, so that a view does not start a
    // second read on the same statement for a node it was just told about.
    const Krv3TreeBatch batch(vst);
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETVEATYPESFIRSTLEVEL"), {}, [this](qw::SqlCommand& q) {
        qw::TreeNode* node = vst->addChild(nullptr);
        T3VeaItem& r = node->record<T3VeaItem>();
        r.ID = intField(q, "id");
        r.Num = intField(q, "num");
        r.Name = textField(q, "name");
        r.Kind = NodeKind::VeaType;
        // No box here, also in the picker: one click must not link every action of a type.
        if (intField(q, "childcount") > 0)
            vst->setHasChildren(node, true);
    });
}

void TfrKrv3VEACoreTree::vstInitChildren(qw::TreeNode* Node)
{
    switch (rec(Node).Kind) {
    case NodeKind::VeaType:
        LoadActions(Node);
        break;
    case NodeKind::Vea:
        LoadActionFolders(Node);
        break;
    case NodeKind::VtgLinkFolder:
        LoadTargetLinks(Node);
        break;
    case NodeKind::StudyResLinkFolder:
        LoadResultLinks(Node);
        break;
    default:
        break;
    }
}

void LoadVeaActions(qw::VirtualTree* vst, qw::TreeNode* Node,
                    const std::function<void(qw::TreeNode*, const T3VeaItem&)>& decorate)
{
    const int typeId = Node->record<T3VeaItem>().ID;
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETCOREVEANEXTLEVEL(?parentid)"),
        [typeId](qw::SqlCommand& q) { q.setParam(QStringLiteral("parentid"), typeId); },
        [&](qw::SqlCommand& q) {
            qw::TreeNode* node = vst->addChild(Node);
            T3VeaItem& r = node->record<T3VeaItem>();
            r.ID = intField(q, "id");
            r.Num = intField(q, "num");
            r.Name = textField(q, "name");
            r.Kind = static_cast<std::uint8_t>(intField(q, "itemtype"));
            r.VeaTypeID = typeId;
            if (r.Kind == NodeKind::Vea) {
                r.EduStageID = intField(q, "edustageid");
                r.EduStageName = textField(q, "edustagename");
                r.Methods = textField(q, "methods");
            }
            if (decorate)
                decorate(node, r);
            if (intField(q, "childcount") > 0)
                vst->setHasChildren(node, true);
        });
}

void TfrKrv3VEACoreTree::LoadActions(qw::TreeNode* Node)
{
    LoadVeaActions(vst, Node, [this](qw::TreeNode* node, const T3VeaItem& r) {
        if (!CheckMode)
            return;
        if (r.Kind == NodeKind::Vea && !IsLinkedID(r.ID))
            vst->setCheckType(node, qw::CheckType::CheckBox);
        else if (r.Kind == NodeKind::VeaType)
            vst->setCheckType(node, qw::CheckType::TriStateCheckBox);
    });
}

void TfrKrv3VEACoreTree::LoadActionFolders(qw::TreeNode* Node)
{
    const int veaId = rec(Node).ID;
    const auto bindAction = [veaId](qw::SqlCommand& q) { q.setParam(QStringLiteral("veaid"), veaId); };
    // Both kinds of folder carry the action's ID: their links are read by it.
    const auto addFolder = [this, Node, veaId](std::uint8_t kind, int num, const QString& name) {
        qw::TreeNode* node = vst->addChild(Node);
        T3VeaItem& r = node->record<T3VeaItem>();
        r.ID = veaId;
        r.Num = num;
        r.Name = name;
        r.Kind = kind;
        vst->setHasChildren(node, true);
    };
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETVEAVTGLNKFOLDERS(?veaid)"), bindAction,
                 [&](qw::SqlCommand& q) {
                     addFolder(NodeKind::VtgLinkFolder, intField(q, "reqtag"), textField(q, "name"));
                 });
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETVEASRLINKEDFOLDER(?veaid)"), bindAction,
                 [&](qw::SqlCommand& q) { addFolder(NodeKind::StudyResLinkFolder, 0, textField(q, "name")); });
}

void TfrKrv3VEACoreTree::LoadTargetLinks(qw::TreeNode* Node)
{
    const T3VeaItem folder = rec(Node);
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETVEAVTGLINKS(?veaid) where reqtag = ?reqtag order by deforder"),
        [&folder](qw::SqlCommand& q) {
            q.setParam(QStringLiteral("veaid"), folder.ID);
            q.setParam(QStringLiteral("reqtag"), folder.Num);
        },
        [this, Node](qw::SqlCommand& q) {
            qw::TreeNode* node = vst->addChild(Node);
            T3VeaItem& r = node->record<T3VeaItem>();
            r.ID = intField(q, "id");
            r.Num = intField(q, "num");
            r.Name = textField(q, "name");
            r.Kind = kindField(q);
            r.EduLevelID = intField(q, "edulevelid");
            r.EduLevelName = textField(q, "edulevelname");
            r.VTGFullNum = textField(q, "vtgfullnum");
        });
}

void TfrKrv3VEACoreTree::LoadResultLinks(qw::TreeNode* Node)
{
    const int veaId = rec(Node).ID;
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETVEASRLINKS(?veaid)"),
        [veaId](qw::SqlCommand& q) { q.setParam(QStringLiteral("veaid"), veaId); },
        [this, Node](qw::SqlCommand& q) {
            qw::TreeNode* node = vst->addChild(Node);
            T3VeaItem& r = node->record<T3VeaItem>();
            r.ID = intField(q, "id");
            r.Name = textField(q, "name");
            r.Kind = kindField(q);
        });
}

QString TfrKrv3VEACoreTree::vstGetText(qw::TreeNode* Node, int Column) const
{
    const T3VeaItem& r = rec(Node);
    switch (Column) {
    case 0:
        return r.VTGFullNum.isEmpty() ? r.Name : r.VTGFullNum + QStringLiteral(". ") + r.Name;
    case 1:
        // Results of mastering and their folder have no number.
        if (r.Kind == NodeKind::StudyRes || r.Kind == NodeKind::StudyResLinkFolder)
            return QString();
        return QString::number(r.Num);
    default:
        return QString();
    }
}

int TfrKrv3VEACoreTree::vstGetImageIndex(qw::TreeNode* Node, int Column) const
{
    if (Column != 0)
        return -1;
    return Krv3Icons::veaCoreTreeImage(rec(Node).Kind);
}

QString TfrKrv3VEACoreTree::vstGetHint(qw::TreeNode* Node, int Column) const
{
    Q_UNUSED(Column);
    return rec(Node).Name;
}

QString TfrKrv3VEACoreTree::GetNodePath(qw::TreeNode* Node)
{
    return NamePath<T3VeaItem>(Node);
}

QString TfrKrv3VEACoreTree::GetNodeFullNum(qw::TreeNode* Node)
{
    QString result;
    for (qw::TreeNode* n = Node; n; n = n->parent())
        result = QString::number(rec(n).Num) + QLatin1Char('.') + result;
    return result;
}

void TfrKrv3VEACoreTree::DoEditAction(TEditAction Code)
{
    TfrKrv3Tree::DoEditAction(Code);
    qw::TreeNode* focused = vst->focusedNode();
    const std::uint8_t kind = focused ? rec(focused).Kind : 0;
    switch (Code) {
    case 0:
        if (kind == NodeKind::Vea)
            EditVea(false);
        break;
    case 1:
        if (kind == NodeKind::Vea || kind == NodeKind::StudyRes)
            DeleteFocused();
        break;
    case 15:
        EditVea(true);
        break;
    case 16:
        LinkStudyResults();
        break;
    default:
        break;
    }
}

void TfrKrv3VEACoreTree::EditVea(bool IsNew)
{
    qw::TreeNode* focused = vst->focusedNode();
    if (!focused)
        return;
    const std::uint8_t kind = rec(focused).Kind;

    if (IsNew) {
        qw::TreeNode* type = nullptr;
        if (kind == NodeKind::VeaType)
            type = focused;
        else if (kind == NodeKind::Vea)
            type = focused->parent();
        if (!type || rec(type).Kind != NodeKind::VeaType)
            return;
        const int typeId = rec(type).ID;
        const int num = NewItemNum(NodeKind::Vea, typeId);
        if (num < 0)
            return;
        auto dlg = std::make_unique<TfrmKrv3VeaProperties>(this);
        dlg->SetIsNew(true);
        dlg->InitDialog();
        dlg->edLocation->setText(GetNodePath(type));
        T3VeaItem item;
        item.VeaTypeID = typeId;
        item.EduLevelID = 1;
        item.EduStageID = 1;
        item.Num = num;
        dlg->SetData(item);
        if (dlg->exec() != QDialog::Accepted)
            return;
        dlg->GetData(item);
        if (!WriteUnder(type, [&](QString& err) { return dmKrv3->VeaIU(item, true, err); }))
            return;
        AddWrittenNode(type, item, qw::CheckType::CheckBox);
        return;
    }

    if (kind != NodeKind::Vea)
        return;
    auto dlg = std::make_unique<TfrmKrv3VeaProperties>(this);
    dlg->SetIsNew(false);
    dlg->InitDialog();
    dlg->edLocation->setText(GetNodePath(focused->parent()));
    T3VeaItem item = rec(focused);
    dlg->SetData(item);
    if (dlg->exec() != QDialog::Accepted)
        return;
    dlg->GetData(item);
    QString err;
    if (!dmKrv3->VeaIU(item, false, err)) {
        ReportError(err);
        return;
    }
    focused->setRecord(item);
    vst->invalidateNode(focused);
}

void TfrKrv3VEACoreTree::DeleteFocused()
{
    qw::TreeNode* node = vst->focusedNode();
    if (!node)
        return;
    const T3VeaItem r = rec(node);
    qw::TreeNode* folder = nullptr;
    qw::TreeNode* action = nullptr;
    QString question;
    if (r.Kind == NodeKind::Vea) {
        question = DeleteQuestion(QStringLiteral(" УУД "), r.Name);
    } else if (r.Kind == NodeKind::StudyRes) {
        folder = node->parent();
        action = folder ? folder->parent() : nullptr;
        if (!action)
            return;
        question = DeleteLinkQuestion();
    } else {
        // Targets are unlinked where the targets are kept.
        return;
    }
    if (!qw::Messages::askYesNo(question, QStringLiteral("Запрос")))
        return;

    QString err;
    const bool ok = r.Kind == NodeKind::Vea
                        ? dmKrv3->DeleteItem(r.ID, NodeKind::Vea, err)
                        : dmKrv3->DeleteLink(rec(action).ID, r.ID, NodeKind::Vea, NodeKind::StudyRes, err);
    if (!ok) {
        ReportError(err);
        return;
    }
    vst->deleteNode(node);
    // The results folder exists only while it holds a link.
    if (folder && folder->childCount() == 0)
        vst->deleteNode(folder);
}

void TfrKrv3VEACoreTree::LinkStudyResults()
{
    qw::TreeNode* focused = vst->focusedNode();
    if (!focused)
        return;
    const std::uint8_t kind = rec(focused).Kind;
    if (kind != NodeKind::Vea && kind != NodeKind::StudyResLinkFolder && kind != NodeKind::StudyRes)
        return;
    const BrowseForLinkSpec spec = TfrKrv3CoreResTree::LinkSpec(NodeKind::Vea, MetaprogramID);
    RunBrowseForLinkReported(this, spec, [](int ownerId, int pickedId, QString& err) {
        return dmKrv3->AddVeaSRLink(ownerId, pickedId, err);
    });
}
