/*
 * Implements the base every model tree frame is built on. The constructor builds the virtual tree
 * and its layout. Each operation a frame must supply either raises a logic_error naming the
 * concrete class or does the shared work. Static helpers word deletions, run them after a yes
 * answer and show refused writes. Initialize calls the frame's hooks in a fixed order, and the
 * deleted-elsewhere flag links the editing helpers to the frames that use them.
 */
#include "model/TfrKrv3Tree.h"

#include "model/TdmKrv3.h"
#include "model/TfrmKrv3Main.h"
#include "platform/ui/DesignScale.h"
#include "platform/ui/Messages.h"

#include <QHeaderView>
#include <QVBoxLayout>
#include <stdexcept>

TfrKrv3Tree::TfrKrv3Tree(QWidget* owner) : QWidget(owner)
{
    vst = new qw::VirtualTree(this);
    vst->setObjectName(QStringLiteral("vst"));
    vst->setDefaultNodeHeight(20);
    vst->header()->setVisible(true);
    vst->header()->setSectionsMovable(true);
    vst->header()->setSectionResizeMode(QHeaderView::Interactive);
    vst->header()->setStretchLastSection(false);
    // Names are what a tree of the model shows: its first column takes the free width,
    // not a narrow number or flag column at the end. In a docked window beside another it
    // narrows instead, its long names cut and shown whole in their tool tips, so that the
    // columns after it stay in view.
    vst->setFillColumn(0, qw::scaled(160));
    vst->setSelectionBehavior(QAbstractItemView::SelectRows);
    vst->setExpandsOnDoubleClick(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(vst);
}

TfrKrv3Tree::~TfrKrv3Tree() = default;

void TfrKrv3Tree::abstractError(const char* operation) const
{
    // className() comes from the object's own meta-object, so the message names the concrete
    // frame, e.g. "Abstract error: TfrKrv3VEACoreTree::GetNodePath". Because it always throws, the
    // non-void stubs below need no return.
    throw std::logic_error(std::string("Abstract error: ") + metaObject()->className() + "::" + operation);
}

QString TfrKrv3Tree::DeleteQuestion(const QString& What, const QString& Name)
{
    // Three lines joined by '\r': the question with What, the quoted name, then the warning. What
    // must bring its own spaces, as " УУД " does.
    return QStringLiteral("Вы действительно хотите удалить") + What + QLatin1Char('\r') + QLatin1Char('"') + Name +
           QStringLiteral("\"?") + QLatin1Char('\r') + QStringLiteral("Все связанные с этим элементом данные будут потеряны!");
}

void TfrKrv3Tree::ReportError(const QString& ErrMsg)
{
    qw::Messages::error(QStringLiteral("Текст ошибки: ") + ErrMsg, QStringLiteral("Ошибка"));
}

void TfrKrv3Tree::ReportUnread(qw::TreeNode* Node, const QString& ErrMsg, const QString& Item)
{
    // A non-empty message means the read failed and the node stays; only an empty one means the
    // row is gone, so only then is the node removed.
    if (!ErrMsg.isEmpty()) {
        ReportError(ErrMsg);
        return;
    }
    qw::Messages::info(krv3::deletedElsewhereText({Item}));
    vst->deleteNode(Node);
}

void TfrKrv3Tree::DropIfDeletedElsewhere(qw::TreeNode* Node)
{
    if (m_deletedElsewhere)
        vst->deleteNode(Node);
    // Cleared on every call, so one item deleted elsewhere cannot drop a later, unrelated node.
    m_deletedElsewhere = false;
}

bool TfrKrv3Tree::ConfirmDelete(const QString& Question, const std::function<bool(QString& err)>& Delete)
{
    if (!qw::Messages::askYesNo(Question, QStringLiteral("Запрос")))
        return false;
    QString err;
    // A "no" answer returns false without any message; only a refused delete shows err.
    if (Delete(err))
        return true;
    ReportError(err);
    return false;
}

int TfrKrv3Tree::NewItemNum(std::uint8_t Kind, int ParentID)
{
    QString err;
    const int num = dmKrv3->GetFreeNum(Kind, ParentID, false, err);
    // A negative number is the failure signal, so callers must check for it before using the
    // number.
    if (num < 0)
        ReportError(err);
    return num;
}

QString TfrKrv3Tree::GetNodePath(qw::TreeNode*)
{
    abstractError("GetNodePath");
}

QString TfrKrv3Tree::GetNodeFullNum(qw::TreeNode*)
{
    abstractError("GetNodeFullNum");
}

void TfrKrv3Tree::ApplySyncFilter(const TSyncFilter&)
{
    abstractError("ApplySyncFilter");
}

void TfrKrv3Tree::RefreshCheckBoxes()
{
    abstractError("RefreshCheckBoxes");
}

void TfrKrv3Tree::ShowStageColumns(int EduStage)
{
    // first 0 with last -1 is an empty range, so no tag passes. For example, stage 2 shows tags 5
    // to 9 and hides 1 to 4 and 10 to 11.
    int first = 0, last = -1;
    switch (EduStage) {
    case 1: first = 1; last = 4; break;
    case 2: first = 5; last = 9; break;
    case 3: first = 10; last = 11; break;
    default: break;  // no grades: every tagged column is hidden
    }
    for (int c = 0; c < vst->columnCount(); ++c) {
        const int tag = vst->columnTag(c);
        // Columns tagged 0 or below are left as they are, whatever the stage.
        if (tag <= 0)
            continue;
        // Tags of 256 and above fail the first test, so those columns are always hidden.
        vst->setColumnVisible(c, tag < 256 && tag >= first && tag <= last);
    }
}

void TfrKrv3Tree::AddLinkedID(int ID)
{
    // Duplicates are not checked; IsLinkedID scans the whole list linearly.
    LinkedIDs.push_back(std::make_unique<TSimpleObject>(ID));
}

bool TfrKrv3Tree::IsLinkedID(int ID) const
{
    for (const auto& o : LinkedIDs) {
        if (o->ID == ID)
            return true;
    }
    return false;
}

void TfrKrv3Tree::Initialize()
{
    // Node data comes first, then the columns, then the top-level rows that fill them.
    SetupNodeData();
    SetupColumns();
    LoadFirstLevel();
}

void TfrKrv3Tree::ClearFilter()
{
    // Reloads only when a filter was active, so clearing twice does not read the tree again.
    if (!Filtered)
        return;
    Filtered = false;
    LoadFirstLevel();
}
