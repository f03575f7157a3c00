/*
 * Edits a planned result (T3VEAPlanTGItem) and its ordered skills. The first page is filled by
 * InitDialog and SetItem and read by GetItem, and accept refuses a number already used in the same
 * place. The second page is a flat VirtualTree whose nodes carry T3ConcreteItem records.
 * LoadConcretes fills it and keeps each stored skill's copy in ReadConcretes. The tool-bar actions
 * change the list only in memory, recording deletions in DeletedConcretes and swaps of stored
 * skills in Exchanges. SaveConcretes writes these in order, and ConcretesStored marks the list
 * saved.
 */
#include "model/TfrmKrv3VEAPTGProperties.h"

#include "model/Krv3Icons.h"
#include "model/Krv3Lookup.h"
#include "model/Krv3Reads.h"
#include "model/Krv3TextLength.h"
#include "model/Krv3Widgets.h"
#include "model/TdmKrv3.h"
#include "platform/db/SqlCommand.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualTree.h"
#include "platform/ui/StoredQuestion.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <limits>
#include <vector>

// The destructor clears this pointer only when it points at the instance being destroyed.
TfrmKrv3VEAPTGProperties* frmKrv3VEAPTGProperties = nullptr;

namespace {

constexpr int kNumColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kSkillImage = 3;  // in img3VeaPlanTargets
constexpr int kRowHeight = 21;

// Every node of vstConcrete carries a T3ConcreteItem record, and this reads it in place, so
// changes go straight into the node.
T3ConcreteItem& skill(qw::TreeNode* Node)
{
    return Node->record<T3ConcreteItem>();
}

} // namespace

TfrmKrv3VEAPTGProperties::TfrmKrv3VEAPTGProperties(QWidget* owner) : TfrmKrv3Properties(owner)
{
    setObjectName(QStringLiteral("frmKrv3VEAPTGProperties"));
    setWindowTitle(QStringLiteral("Целевая единица"));
    btnOk->setText(QStringLiteral("Сохранить изменения"));

    edLocation = Krv3Widgets::locationEdit(tsMain, "edLocation");
    seNum = Krv3Widgets::numberSpin(tsMain, "seNum", 1, std::numeric_limits<int>::max());
    memName = Krv3Widgets::memo(tsMain, "memName", Krv3TextLength::Name);
    cbEduLevel = Krv3Widgets::lookupList(tsMain, "cbEduLevel");
    cbBlumm = Krv3Widgets::lookupList(tsMain, "cbBlumm");
    addRow(QStringLiteral("Размещение:"), edLocation);
    addRow(QStringLiteral("Порядковый номер"), seNum);
    addRow(QStringLiteral("Формулировка"), memName);
    addRow(QStringLiteral("Уровень включения"), cbEduLevel);
    addRow(QStringLiteral("Категория Блума"), cbBlumm);
    // Every first-page field except the location gets a bold label.
    for (QWidget* field : {static_cast<QWidget*>(seNum), static_cast<QWidget*>(memName),
                           static_cast<QWidget*>(cbEduLevel), static_cast<QWidget*>(cbBlumm)})
        Krv3Widgets::boldLabel(mainLayout(), field);

    tsConcret = new QWidget;
    tsConcret->setObjectName(QStringLiteral("tsConcret"));
    PC->addTab(tsConcret, QStringLiteral("Умения"));

    const qw::ImageList pictures = Krv3Icons::makeEditActionList();
    // "short|long": the short part is the tool tip, the long one the status-bar text.
    const auto makeAction = [this, &pictures](const char* name, const QString& caption, const QString& hint,
                                              int image) {
        auto* a = new QAction(pictures.icon(image), caption, this);
        a->setObjectName(QLatin1String(name));
        // A hint without '|' gives -1 here, so both tips get the whole hint. For "Удалить|Удаление
        // выбранного умения" bar is 7: the tool tip is "Удалить" and the status tip is the rest.
        const qsizetype bar = hint.indexOf(QLatin1Char('|'));
        a->setToolTip(hint.left(bar));
        a->setStatusTip(hint.mid(bar + 1));
        return a;
    };
    actNewConcrete = makeAction("actNewConcrete", QStringLiteral("Новое умение"),
                                QStringLiteral("Новое умение|Добавить новое умение"), 17);
    actEditConcrete = makeAction("actEditConcrete", QStringLiteral("Изменить формулировку"),
                                 QStringLiteral("Изменить формулировку|Изменить формулировку умения"), 0);
    actDeleteConcrete = makeAction("actDeleteConcrete", QStringLiteral("Удалить"),
                                   QStringLiteral("Удалить|Удаление выбранного умения"), 1);
    actMoveUp = makeAction("actMoveUp", QStringLiteral("Переместить выше"),
                           QStringLiteral("Переместить выше|Переместить умение выше по списку"), 28);
    actMoveDown = makeAction("actMoveDown", QStringLiteral("Переместить ниже"),
                             QStringLiteral("Переместить ниже|Переместить умение ниже по списку"), 29);

    ToolBar1 = new QToolBar(tsConcret);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->addAction(actNewConcrete);
    ToolBar1->addAction(actEditConcrete);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actMoveUp);
    ToolBar1->addAction(actMoveDown);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actDeleteConcrete);

    vstConcrete = new qw::VirtualTree(tsConcret);
    vstConcrete->setObjectName(QStringLiteral("vstConcrete"));
    vstConcrete->addColumn(QStringLiteral("№"), 60, Qt::AlignRight | Qt::AlignVCenter);
    vstConcrete->addColumn(QStringLiteral("Формулировка"), 400);
    // A flat list whose wording column is the main one.
    vstConcrete->setRootIsDecorated(false);
    vstConcrete->setTreePosition(kNameColumn);
    // The wording takes the room the dialog gives it.
    vstConcrete->header()->setStretchLastSection(true);
    vstConcrete->setGridLines(true);
    vstConcrete->setDefaultNodeHeight(kRowHeight);
    // Only the wording can be edited in place, capped at the same length as memName.
    vstConcrete->setEditColumn(kNameColumn);
    vstConcrete->setEditMaxLength(Krv3TextLength::Name);
    if (dmKrv3)
        vstConcrete->setImages(dmKrv3->img3VeaPlanTargets);
    // The number column shows Num and the wording column shows Name; any other column is empty.
    vstConcrete->setOnGetText([](qw::TreeNode* n, int c) {
        const T3ConcreteItem& r = skill(n);
        return c == kNumColumn ? QString::number(r.Num) : c == kNameColumn ? r.Name : QString();
    });
    vstConcrete->setOnGetImageIndex([](qw::TreeNode* n, int c) {
        // Only rows of kind Concrete get the skill picture. Rows read with another itemtype show
        // none.
        return c == kNumColumn && skill(n).Kind == NodeKind::Concrete ? kSkillImage : -1;
    });
    vstConcrete->setOnEditing([](qw::TreeNode*, int c) { return c == kNameColumn; });
    // A rename marks the skill unsaved, so that SaveConcretes writes it. Returning true accepts
    // the text.
    vstConcrete->setOnNewText([](qw::TreeNode* n, int, const QString& text) {
        T3ConcreteItem& r = skill(n);
        r.Name = text;
        r.Saved = 0;
        return true;
    });

    auto* page = new QVBoxLayout(tsConcret);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(2);
    page->addWidget(ToolBar1);
    page->addWidget(vstConcrete, 1);

    connect(actNewConcrete, &QAction::triggered, this, &TfrmKrv3VEAPTGProperties::actNewConcreteExecute);
    connect(actEditConcrete, &QAction::triggered, this, &TfrmKrv3VEAPTGProperties::actEditConcreteExecute);
    connect(actDeleteConcrete, &QAction::triggered, this, &TfrmKrv3VEAPTGProperties::actDeleteConcreteExecute);
    connect(actMoveUp, &QAction::triggered, this, &TfrmKrv3VEAPTGProperties::actMoveUpExecute);
    connect(actMoveDown, &QAction::triggered, this, &TfrmKrv3VEAPTGProperties::actMoveDownExecute);
}

void TfrmKrv3VEAPTGProperties::InitDialog()
{
    // Both lists are filled in one read and start at their first entry. The wording is then
    // cleared.
    dmKrv3->Read([&] {
        FillLookup(cbEduLevel, dmKrv3->IBSQL1, QStringLiteral("select * from KRV_GET_EDULEVELS"));
        if (cbEduLevel->count() > 0)
            cbEduLevel->setCurrentIndex(0);
        FillLookup(cbBlumm, dmKrv3->IBSQL1, QStringLiteral("select * from KRV_GET_BLUMM"));
        if (cbBlumm->count() > 0)
            cbBlumm->setCurrentIndex(0);
    });
    memName->clear();
}

void TfrmKrv3VEAPTGProperties::SetItem(const T3VEAPlanTGItem& Item)
{
    // The kept item supplies the set, tag, parent and identifier that accept checks against.
    m_item = Item;
    Krv3Widgets::showStored(seNum, Item.Num);
    Krv3Widgets::showStored(memName, Item.Name);
    TdmKrv3::SelectComboID(cbEduLevel, Item.EduLevelID);
    // A stored item's category goes through SelectStored. GetItem reads it back with
    // ChosenOrStored against the caller's Item.BlummID.
    if (IsNew)
        TdmKrv3::SelectComboID(cbBlumm, Item.BlummID);
    else
        SelectStored(cbBlumm, Item.BlummID);
}

void TfrmKrv3VEAPTGProperties::GetItem(T3VEAPlanTGItem& Item) const
{
    // Only these fields are written. The rest of Item, and the fallbacks for the category, are
    // whatever the caller passed in.
    Item.Num = Krv3Widgets::typedOrStored(seNum);
    Item.Name = Krv3Widgets::typedOrStored(memName);
    Item.Kind = NodeKind::Vptg;
    Item.EduLevelID = TdmKrv3::GetSelectedID(cbEduLevel);
    Item.EduLevelName = cbEduLevel->currentText();
    Item.BlummID = ChosenOrStored(cbBlumm, Item.BlummID);
    Item.BlummName = ChosenTextOrStored(cbBlumm, Item.BlummName);
}

void TfrmKrv3VEAPTGProperties::accept()
{
    // Links and exchange files name a planned result by its full number: two results of one
    // number in a folder could not be told apart. The place is a folder of the set, or else
    // the group directly (as the planned results' procedure reads it).
    // The number checked is the one that will be saved.
    const int num = Krv3Widgets::typedOrStored(seNum);
    bool taken = false;
    QString other;
    dmKrv3->Read([&] {
        // The query finds one other result (a different ID) of the same set and tag with this
        // number. If the parent is a folder of the set, the results compared are those in that
        // folder. Otherwise they are the results with no folder. For example, parent 7 as a folder
        // of the set compares only folder 7.
        Krv3ReadRows(QStringLiteral("select first 1 v.NAME from KRV3_VPTG v where v.SETID = ?setid and v.REQTAG = ?reqtag "
                                    "and v.NUM = ?num and v.ID <> ?id and (v.FOLDERID = ?parentid or (v.FOLDERID is null "
                                    "and not exists (select 1 from KRV3_VPTGFOLDERS f where f.ID = ?parentid and "
                                    "f.SETID = ?setid)))"),
                     [&](qw::SqlCommand& q) {
                         q.setParam(QStringLiteral("setid"), m_item.VptgSetID);
                         q.setParam(QStringLiteral("reqtag"), int(m_item.ReqTag));
                         q.setParam(QStringLiteral("num"), num);
                         // A new result has no row of its own to leave out, so -1 is passed.
                         q.setParam(QStringLiteral("id"), IsNew ? -1 : m_item.ID);
                         q.setParam(QStringLiteral("parentid"), m_item.ParentID);
                     },
                     [&](qw::SqlCommand& q) {
                         taken = true;
                         other = textField(q, "name");
                     });
    });
    // On a clash the dialog stays open with the warning, so the number can be changed.
    if (taken) {
        qw::Messages::warning(
            QStringLiteral("Номер %1 уже есть у другого планируемого результата этого раздела: «%2». Укажите другой номер.")
                .arg(num)
                .arg(other));
        return;
    }
    TfrmKrv3Properties::accept();
}

void TfrmKrv3VEAPTGProperties::LoadConcretes(int VptgID)
{
    // The freshly read list becomes the baseline: earlier deletions, reads and moves are dropped.
    vstConcrete->clear();
    DeletedConcretes.clear();
    ReadConcretes.clear();
    Exchanges.clear();
    const Krv3TreeBatch batch(vstConcrete);
    // Rows come in stored-number order, so positions follow the numbers, gaps included.
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETVPTGCONCRETE(?vptgid) order by num"),
        [VptgID](qw::SqlCommand& q) { q.setParam(QStringLiteral("vptgid"), VptgID); },
        [this, VptgID](qw::SqlCommand& q) {
            qw::TreeNode* node = vstConcrete->addChild(nullptr);
            vstConcrete->setMultiLine(node, true);
            T3ConcreteItem& r = skill(node);
            r.ID = q.fieldByName(QStringLiteral("id")).asInteger();
            r.Num = q.fieldByName(QStringLiteral("num")).asInteger();
            r.Name = q.fieldByName(QStringLiteral("name")).asString();
            r.Kind = static_cast<std::uint8_t>(q.fieldByName(QStringLiteral("itemtype")).asInteger());
            r.VeaPlanTGID = VptgID;
            // A skill as read counts as saved until it is changed. Its copy in ReadConcretes is
            // what a save compares against.
            r.Saved = 1;
            r.IsNew = 0;
            ReadConcretes.insert(r.ID, r);
        });
}

bool TfrmKrv3VEAPTGProperties::SaveConcretes(int VptgID, QString& ErrMsg)
{
    // Inside the caller's unit the skills are stored only when that unit commits: the caller
    // marks them then (ConcretesStored).
    const bool ownUnit = !dmKrv3->InWriteScope();
    TdmKrv3::WriteScope scope(*dmKrv3);
    GoneConcretes.clear();
    MovesDropped = false;
    // Deletions go first. A failure returns false before commit, so the in-memory lists stay as
    // they were.
    for (const auto& deleted : DeletedConcretes) {
        if (!dmKrv3->DeleteItem(deleted->ID, NodeKind::Concrete, ErrMsg))
            return false;
    }
    // The moves first, as they were made; once one finds the places changed elsewhere the
    // later ones, which rest on it, are left too.
    for (const Exchange& x : Exchanges) {
        const TdmKrv3::PlaceExchange out =
            dmKrv3->ExchangePlaces(TdmKrv3::PlaceList::Skills, x.ID1, x.Num1, x.ID2, x.Num2, ErrMsg);
        // Failed stops the save. Any other outcome than Exchanged sets MovesDropped and leaves the
        // remaining moves unwritten.
        if (out == TdmKrv3::PlaceExchange::Failed)
            return false;
        if (out != TdmKrv3::PlaceExchange::Exchanged) {
            MovesDropped = true;
            break;
        }
    }
    // The stored skills first, then the new ones: a new skill takes its number only while no
    // other skill holds it, so the stored ones have moved out of its place by then.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < vstConcrete->rootNodeCount(); ++i) {
            const T3ConcreteItem& r = skill(vstConcrete->rootNode(i));
            // Saved rows are skipped. Pass 0 takes unsaved stored skills and pass 1 unsaved new
            // ones. For example, a new unsaved skill in pass 0 has (true) != (false), so it is
            // skipped until pass 1.
            if (r.Saved != 0 || (r.IsNew != 0) != (pass == 1))
                continue;
            // The write gets a copy: a new skill's generated identifier stays out of the list,
            // which is read anew the next time the dialog opens (and a unit rolled back is
            // written again with new identifiers).
            T3ConcreteItem copy = r;
            copy.VeaPlanTGID = VptgID;
            if (r.IsNew != 0) {
                if (!dmKrv3->VeaPlanTGConcretIU(copy, true, ErrMsg))
                    return false;
                continue;
            }
            // A stored skill: only what was changed here, and another workstation's change to it
            // stays unless the user says otherwise.
            const qw::EditOutcome out =
                dmKrv3->EditVPTGConcrete(ReadConcretes.value(r.ID, r), copy, qw::askReplaceStored, ErrMsg);
            if (out == qw::EditOutcome::Failed)
                return false;
            // A skill deleted at another workstation is named by its wording as read. The save
            // goes on with the rest.
            if (out == qw::EditOutcome::Deleted)
                GoneConcretes << QStringLiteral("умение «%1»").arg(ReadConcretes.value(r.ID, r).Name);
        }
    }
    if (!scope.commit(ErrMsg))
        return false;
    // Inside the caller's write scope the caller calls ConcretesStored itself, once its own unit
    // has committed.
    if (ownUnit)
        ConcretesStored(VptgID);
    return true;
}

QStringList TfrmKrv3VEAPTGProperties::typedConcretes() const
{
    // Every unsaved row is listed, including rows that were only renumbered by a delete or a move.
    QStringList typed;
    for (int i = 0; i < vstConcrete->rootNodeCount(); ++i) {
        const T3ConcreteItem& r = vstConcrete->rootNode(i)->record<T3ConcreteItem>();
        if (r.Saved == 0)
            typed << QStringLiteral("умение «%1»").arg(r.Name);
    }
    return typed;
}

void TfrmKrv3VEAPTGProperties::ConcretesStored(int VptgID)
{
    // The recorded deletions and moves are spent, and every row now belongs to VptgID and counts
    // as saved. ReadConcretes is left as it is.
    DeletedConcretes.clear();
    Exchanges.clear();
    for (int i = 0; i < vstConcrete->rootNodeCount(); ++i) {
        T3ConcreteItem& r = skill(vstConcrete->rootNode(i));
        r.VeaPlanTGID = VptgID;
        r.Saved = 1;
    }
}

void TfrmKrv3VEAPTGProperties::actNewConcreteExecute()
{
    // A new skill goes at the end, numbered by the count after adding: with three skills it gets
    // 4. Editing of its wording starts at once.
    qw::TreeNode* node = vstConcrete->addChild(nullptr);
    vstConcrete->setMultiLine(node, true);
    T3ConcreteItem& r = skill(node);
    r.Saved = 0;
    r.IsNew = 1;
    r.Num = vstConcrete->rootNodeCount();
    r.Name = QStringLiteral("Новое умение");
    r.Kind = NodeKind::Concrete;
    vstConcrete->invalidateNode(node);
    vstConcrete->setFocusedNode(node);
    vstConcrete->editNode(node, kNameColumn);
}

void TfrmKrv3VEAPTGProperties::actEditConcreteExecute()
{
    // With no focused row nothing happens.
    if (qw::TreeNode* node = vstConcrete->focusedNode())
        vstConcrete->editNode(node, kNameColumn);
}

void TfrmKrv3VEAPTGProperties::actDeleteConcreteExecute()
{
    qw::TreeNode* node = vstConcrete->focusedNode();
    if (!node)
        return;
    const T3ConcreteItem& r = skill(node);
    // Only a stored skill needs deleting in the database. A new one simply disappears.
    if (r.IsNew == 0)
        DeletedConcretes.push_back(std::make_unique<TSimpleObject>(r.ID));
    vstConcrete->deleteNode(node);
    // The skills after it move up one place: all of them are written again.
    for (int i = 0; i < vstConcrete->rootNodeCount(); ++i) {
        qw::TreeNode* n = vstConcrete->rootNode(i);
        // Numbers follow positions: deleting the second of 1, 2, 3 leaves 1, 2.
        skill(n).Num = i + 1;
        skill(n).Saved = 0;
        vstConcrete->invalidateNode(n);
    }
}

// Moving swaps the numbers of the two skills only: a gap left by numbers stored with one
// (1, 3, 4) stays where it is. Two stored skills are saved as the exchange it is (their
// numbers as read move with them, so no number is written as a changed value); a skill not
// stored yet takes its number when it is added.
void TfrmKrv3VEAPTGProperties::swapWith(qw::TreeNode* Node, qw::TreeNode* Other, bool Before)
{
    // If the tree refuses the move, the numbers stay untouched.
    if (!vstConcrete->moveNode(Node, Other, Before ? qw::VirtualTree::AttachMode::InsertBefore
                                                   : qw::VirtualTree::AttachMode::InsertAfter))
        return;
    T3ConcreteItem& a = skill(Node);
    T3ConcreteItem& b = skill(Other);
    // A move is recorded only when both skills are stored and still hold the numbers they were
    // read with. For example, A(5, num 2) moved below B(8, num 3) records {5, 2, 8, 3}. The read
    // copies then hold 5→3 and 8→2, matching the swapped rows, so a save does not see the numbers
    // as changed.
    const bool stored = a.IsNew == 0 && b.IsNew == 0 && ReadConcretes.contains(a.ID) && ReadConcretes.contains(b.ID) &&
                        ReadConcretes[a.ID].Num == a.Num && ReadConcretes[b.ID].Num == b.Num;
    if (stored) {
        Exchanges.append({a.ID, a.Num, b.ID, b.Num});
        std::swap(ReadConcretes[a.ID].Num, ReadConcretes[b.ID].Num);
    }
    std::swap(a.Num, b.Num);
    // Both rows are written again on the next save.
    a.Saved = 0;
    b.Saved = 0;
    vstConcrete->invalidateNode(Node);
    vstConcrete->invalidateNode(Other);
    vstConcrete->setFocusedNode(Node);
}

void TfrmKrv3VEAPTGProperties::actMoveUpExecute()
{
    qw::TreeNode* node = vstConcrete->focusedNode();
    // Nothing moves for the first row or a number of 1 or less.
    if (!node || skill(node).Num <= 1 || node->index() == 0)
        return;
    swapWith(node, vstConcrete->rootNode(node->index() - 1), true);
}

void TfrmKrv3VEAPTGProperties::actMoveDownExecute()
{
    qw::TreeNode* node = vstConcrete->focusedNode();
    // Nothing moves for the last row, or a number at or above the row count.
    if (!node || skill(node).Num >= vstConcrete->rootNodeCount() || node->index() + 1 >= vstConcrete->rootNodeCount())
        return;
    swapWith(node, vstConcrete->rootNode(node->index() + 1), false);
}

TfrmKrv3VEAPTGProperties::~TfrmKrv3VEAPTGProperties()
{
    // Clears the global pointer only when it refers to this instance.
    if (frmKrv3VEAPTGProperties == this)
        frmKrv3VEAPTGProperties = nullptr;
}
