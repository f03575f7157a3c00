/*
 * Keeps the list of educational systems in a tree whose roots are the systems and whose child
 * under each holds its information text; the tool bar creates, edits and deletes systems through
 * dmKrv3. LoadMetaprograms fills the tree from one query inside the main transaction, and each
 * action then takes the root of the focused node. New and edited records go through a properties
 * dialog that is shown again after a refused write. A system found deleted on reading or writing
 * is reported and removed from the tree. The tree gets its texts and pictures from the form
 * through callbacks set in FormCreate.
 */
#include "planning/TfrmKrv3Metaprograms.h"

#include "model/Krv3Icons.h"
#include "model/Krv3Reads.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3Tree.h"
#include "planning/TfrmKrv3MetaprogramProperties.h"
#include "platform/ui/DesignScale.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TreeItemDelegate.h"
#include "platform/ui/VirtualTree.h"
#include "platform/ui/StoredQuestion.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

// The one window ShowList opens; while it is null ShowList does nothing, and the destructor clears
// it only when it points at the window being destroyed.
TfrmKrv3Metaprograms* frmKrv3Metaprograms = nullptr;

namespace {

// Systems are drawn bold, their information rows plain; rows are measured with the font
// they are drawn with.
class SystemsDelegate : public qw::TreeItemDelegate {
public:
    // The tree is kept so that a model index can be turned back into its node.
    explicit SystemsDelegate(qw::VirtualTree* tree) : qw::TreeItemDelegate(tree), m_tree(tree) {}

protected:
    // Only the base styling is taken from the tree's delegate; the bold font is added on top of
    // it, so row heights are measured with that font too.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        qw::TreeItemDelegate::initStyleOption(option, index);
        const qw::TreeNode* node = m_tree->treeModel()->nodeFromIndex(index);
        // A node without a parent is a system; its information row, being a child, keeps the
        // regular font.
        if (node && !node->parent())
            option->font.setBold(true);
    }

private:
    qw::VirtualTree* m_tree;
};

// The hint holds the tool tip and the status tip separated by '|'. For "Новая система|Создание
// новой образовательной системы" the tool tip is "Новая система" and the status tip is the rest.
// Without a '|', indexOf gives -1, so left(-1) and mid(0) both return the whole hint.
QAction* makeAction(QObject* owner, const char* name, const QString& caption, const QString& hint, const QIcon& icon)
{
    auto* a = new QAction(icon, caption, owner);
    a->setObjectName(QLatin1String(name));
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    a->setToolTip(hint.left(bar));
    a->setStatusTip(hint.mid(bar + 1));
    a->setProperty("category", QStringLiteral("Метапрограммы"));
    return a;
}

} // namespace

// Builds the tool bar, the two-column tree and the close row, then wires the actions. FormCreate
// comes last because it needs the tree to exist.
TfrmKrv3Metaprograms::TfrmKrv3Metaprograms(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmKrv3Metaprograms"));
    setWindowTitle(QStringLiteral("Образовательные системы"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The pictures of the editing window's tool bar.
    const qw::ImageList images = Krv3Icons::makeEditActionList();
    actNewMetaprogram = makeAction(this, "actNewMetaprogram", QStringLiteral("Новая система"),
                                   QStringLiteral("Новая система|Создание новой образовательной системы"), images.icon(2));
    actEditMetaprogram = makeAction(this, "actEditMetaprogram", QStringLiteral("Свойства"),
                                    QStringLiteral("Свойства|Изменить свойства программы"), images.icon(0));
    actDeleteProgram =
        makeAction(this, "actDeleteProgram", QStringLiteral("Удалить систему"),
                   QStringLiteral("Удалить систему|Удаление выбранной образовательной системы"), images.icon(1));
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(images.size());
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->addAction(actNewMetaprogram);
    ToolBar1->addAction(actEditMetaprogram);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actDeleteProgram);

    // Both columns are filled from each node's T3MetaProgramItem through vstMetaProgramsGetText.
    vstMetaPrograms = new qw::VirtualTree(this);
    vstMetaPrograms->setObjectName(QStringLiteral("vstMetaPrograms"));
    vstMetaPrograms->setItemDelegate(new SystemsDelegate(vstMetaPrograms));
    vstMetaPrograms->addColumn(QStringLiteral("Сведения о программе"), 420);
    vstMetaPrograms->addColumn(QStringLiteral("Уровень"), 120);
    // The free width goes to what is said about the system, not to its level.
    vstMetaPrograms->setFillColumn(0);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    btnClose = new QPushButton(QStringLiteral("Закрыть окно"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->addWidget(ToolBar1);
    root->addWidget(vstMetaPrograms, 1);
    root->addWidget(line);
    root->addLayout(buttons);
    // Wide enough for both columns as designed (and the scroll bar and margins beside
    // them), so that the level is not cut.
    resize(qw::scaled(420 + 120) + 60, 460);

    connect(actNewMetaprogram, &QAction::triggered, this, &TfrmKrv3Metaprograms::actNewMetaprogramExecute);
    connect(actEditMetaprogram, &QAction::triggered, this, &TfrmKrv3Metaprograms::actEditMetaprogramExecute);
    connect(actDeleteProgram, &QAction::triggered, this, &TfrmKrv3Metaprograms::actDeleteProgramExecute);
    // Closing with the button gives the same result as Esc and the title-bar close, which both go
    // through reject.
    connect(btnClose, &QPushButton::clicked, this, [this] { done(CloseResult); });

    FormCreate();
}

TfrmKrv3Metaprograms::~TfrmKrv3Metaprograms()
{
    if (frmKrv3Metaprograms == this)
        frmKrv3Metaprograms = nullptr;
}

void TfrmKrv3Metaprograms::FormCreate()
{
    // The tree's pictures come from the data module, so they are set only when it exists.
    if (dmKrv3)
        vstMetaPrograms->setImages(dmKrv3->img3Common);
    vstMetaPrograms->setOnGetText([this](qw::TreeNode* n, int c) { return vstMetaProgramsGetText(n, c); });
    vstMetaPrograms->setOnGetImageIndex([this](qw::TreeNode* n, int c) { return vstMetaProgramsGetImageIndex(n, c); });
}

// Esc and the window's close button end the dialog with CloseResult instead of QDialog::Rejected.
void TfrmKrv3Metaprograms::reject()
{
    done(CloseResult);
}

// An information row keeps its text in Name, so column 0 shows it the same way as a system's name.
// The level appears only on roots, and a node without a record shows nothing.
QString TfrmKrv3Metaprograms::vstMetaProgramsGetText(qw::TreeNode* Node, int Column) const
{
    const T3MetaProgramItem* rec = Node ? Node->recordIf<T3MetaProgramItem>() : nullptr;
    if (!rec)
        return QString();
    if (Column == 0)
        return rec->Name;
    if (Column == 1 && !Node->parent())
        return rec->EduLevelName;
    return QString();
}

int TfrmKrv3Metaprograms::vstMetaProgramsGetImageIndex(qw::TreeNode* Node, int Column) const
{
    // Only a system's first column gets a picture (index 0 of the images); every other cell gets
    // none (-1).
    return Node && !Node->parent() && Column == 0 ? 0 : -1;
}

// The main window is not used: the instance lives in frmKrv3Metaprograms and is reread before each
// modal showing.
void TfrmKrv3Metaprograms::ShowList(TfrmKrv3Main&)
{
    if (!frmKrv3Metaprograms)
        return;
    frmKrv3Metaprograms->LoadMetaprograms();
    frmKrv3Metaprograms->exec();
}

// The tree is cleared first, so a read that fails leaves only the rows read in this call.
void TfrmKrv3Metaprograms::LoadMetaprograms()
{
    vstMetaPrograms->clear();
    qw::Transaction& tr = dmKrv3->trnMain;
    qw::SqlCommand& q = dmKrv3->IBSQL1;
    // The statement is closed before its SQL is replaced, because a previous use may have left it
    // open.
    tr.startIfNeeded();
    q.close();
    q.setSql(QStringLiteral("select * from KRV3_GETMETAPROGRAMS"));
    q.clearParams();
    {
        vstMetaPrograms->beginUpdate();
        // A failed read leaves the rows read so far, shown, and the statement closed.
        const auto done = qScopeGuard([this, &q] {
            vstMetaPrograms->endUpdate();
            q.close();
        });
        for (q.execQuery(); !q.eof(); q.next()) {
            const T3MetaProgramItem rec = readMetaprogramRow(q);
            qw::TreeNode* system = addSystemNode(rec);
            // Every system read gets its information row, an empty one too.
            qw::TreeNode* info = vstMetaPrograms->addChild(system);
            info->record<T3MetaProgramItem>().Name = rec.Info;
            vstMetaPrograms->setMultiLine(info, true);
        }
    }
    // The commit is reached only when the loop ends without an exception; on a failed read the
    // guard still closes the statement and ends the update.
    tr.commit();
    vstMetaPrograms->expandAll();
    // Focusing the first system lets the edit and delete actions work without a click.
    if (vstMetaPrograms->rootNodeCount() > 0)
        vstMetaPrograms->setFocusedNode(vstMetaPrograms->rootNode(0));
}

qw::TreeNode* TfrmKrv3Metaprograms::addSystemNode(const T3MetaProgramItem& Rec)
{
    // A system is always a root: addChild with no parent appends a top-level node.
    qw::TreeNode* node = vstMetaPrograms->addChild(nullptr);
    node->setRecord(Rec);
    vstMetaPrograms->setMultiLine(node, true);
    return node;
}

void TfrmKrv3Metaprograms::updateInfoNode(qw::TreeNode* System)
{
    // Child 0 is taken as the information row, which is the only child a system ever gets.
    const QString& info = System->record<T3MetaProgramItem>().Info;
    qw::TreeNode* row = System->childCount() > 0 ? System->child(0) : nullptr;
    // Empty text removes the row instead of leaving a blank line under the system.
    if (info.isEmpty()) {
        if (row)
            vstMetaPrograms->deleteNode(row);
        return;
    }
    if (!row) {
        row = vstMetaPrograms->addChild(System);
        vstMetaPrograms->setMultiLine(row, true);
    }
    row->record<T3MetaProgramItem>().Name = info;
    // The row's record changed in place, so it is redrawn explicitly.
    vstMetaPrograms->invalidateNode(row);
    vstMetaPrograms->expandNode(System);
}

qw::TreeNode* TfrmKrv3Metaprograms::focusedSystem() const
{
    qw::TreeNode* node = vstMetaPrograms->focusedNode();
    // Climbs from an information row to its system; a focused system is returned as it is.
    while (node && node->parent())
        node = node->parent();
    return node;
}

void TfrmKrv3Metaprograms::actNewMetaprogramExecute()
{
    // The dialog is owned here and destroyed before the tree changes, once the loop has ended.
    auto dlg = std::make_unique<TfrmKrv3MetaprogramProperties>(this);
    dlg->SetIsNew(true);
    dlg->InitDialog();
    T3MetaProgramItem rec;
    // A write the database refuses is reported and the dialog comes back with what the user
    // entered, to be corrected or cancelled.
    for (;;) {
        if (dlg->exec() != QDialog::Accepted)
            return;
        // The record is reset on each pass, so nothing from a refused attempt leaks into the next
        // one.
        rec = T3MetaProgramItem();
        dlg->GetData(rec);
        rec.IsReadOnly = false;
        QString err;
        // The second argument marks the write as an insert; the full-copy box is handed to the
        // data module along with it.
        if (dmKrv3->MetaprogramsIU(rec, true, dlg->chbFullCopy->isChecked(), err))
            break;
        TfrKrv3Tree::ReportError(err);
    }
    // The record written, with whatever the data module put into it, becomes the new node;
    // updateInfoNode then adds or drops its information row.
    dlg.reset();
    qw::TreeNode* node = addSystemNode(rec);
    updateInfoNode(node);
    vstMetaPrograms->setFocusedNode(node);
}

void TfrmKrv3Metaprograms::actEditMetaprogramExecute()
{
    qw::TreeNode* node = focusedSystem();
    if (!node)
        return;
    // The dialog opens on the system as stored now: another workstation may have changed or
    // deleted it since the list was read.
    T3MetaProgramItem current = node->record<T3MetaProgramItem>();
    // Rereading also refreshes the node, so the read-only check and the dialog both see the stored
    // values.
    if (!rereadSystem(node, current))
        return;
    if (current.IsReadOnly) {
        qw::Messages::info(QStringLiteral("Выбранную запись изменить нельзя"), QStringLiteral("Информация"));
        return;
    }
    auto dlg = std::make_unique<TfrmKrv3MetaprogramProperties>(this);
    dlg->SetIsNew(false);
    dlg->InitDialog();
    dlg->SetData(current);
    T3MetaProgramItem rec;
    for (;;) {
        if (dlg->exec() != QDialog::Accepted)
            return;
        // Each attempt starts from the stored record, and the dialog overlays only its own fields.
        rec = current;
        dlg->GetData(rec);
        rec.IsReadOnly = false;
        // Only what was changed in the dialog is written; a value another workstation stored
        // meanwhile stays unless the user says otherwise.
        QString err;
        // current is what the dialog opened on and rec is what it returns; the data module
        // compares the two, and askReplaceStored asks about fields another workstation changed
        // meanwhile.
        const qw::EditOutcome out = dmKrv3->EditMetaprogram(current, rec, qw::askReplaceStored, err);
        if (out == qw::EditOutcome::Written)
            break;
        if (out == qw::EditOutcome::Deleted) {
            dropDeletedSystem(node, current);
            return;
        }
        // Any outcome other than written or deleted is an error: it is shown and the dialog opens
        // again.
        TfrKrv3Tree::ReportError(err);
    }
    dlg.reset();
    node->setRecord(rec);
    vstMetaPrograms->invalidateNode(node);
    updateInfoNode(node);
}

bool TfrmKrv3Metaprograms::rereadSystem(qw::TreeNode* System, T3MetaProgramItem& Rec)
{
    QString err;
    // On success the fresh record replaces the node's record and the information row follows it.
    if (dmKrv3->ReadMetaprogram(Rec, err)) {
        System->setRecord(Rec);
        vstMetaPrograms->invalidateNode(System);
        updateInfoNode(System);
        return true;
    }
    // A failed read with an empty message means the system is gone; a non-empty message is a read
    // error and leaves the node in place.
    if (!err.isEmpty())
        TfrKrv3Tree::ReportError(err);
    else
        dropDeletedSystem(System, Rec);
    return false;
}

void TfrmKrv3Metaprograms::dropDeletedSystem(qw::TreeNode* System, const T3MetaProgramItem& Rec)
{
    // The message names the system by the name read before it vanished, which is why Rec is passed
    // in.
    qw::Messages::info(qw::deletedElsewhereText({QStringLiteral("образовательная система «%1»").arg(Rec.Name)}));
    vstMetaPrograms->deleteNode(System);
}

void TfrmKrv3Metaprograms::actDeleteProgramExecute()
{
    qw::TreeNode* node = focusedSystem();
    if (!node)
        return;
    // The reference points into the node, which stays valid until the node is deleted at the end.
    const T3MetaProgramItem& rec = node->record<T3MetaProgramItem>();
    if (rec.IsReadOnly) {
        qw::Messages::info(QStringLiteral("Выбранную запись удалить нельзя"), QStringLiteral("Информация"));
        return;
    }
    // The \r breaks put the name and the warning on lines of their own in the question box.
    const QString question = QStringLiteral("Вы действительно хотите удалить \r\"") + rec.Name +
                             QStringLiteral("\"?\r") +
                             QStringLiteral("Всё содержание, связанное с этой программой (предметы, связи и т.д.) "
                                            "будет удалено!");
    if (!qw::Messages::askYesNo(question, QStringLiteral("Запрос")))
        return;
    QString err;
    // The node is removed only after the database has deleted the system, so a refused deletion
    // leaves the list unchanged.
    if (!dmKrv3->DeleteMetaprogram(rec.ID, err)) {
        TfrKrv3Tree::ReportError(err);
        return;
    }
    vstMetaPrograms->deleteNode(node);
}
