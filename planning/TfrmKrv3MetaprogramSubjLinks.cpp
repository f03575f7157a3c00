/*
 * Links the units of one subject, shown on the left in frSubject, to the units of the exemplary
 * subject it is tied to, shown on the right in frLinkedSubject. SetSubjectID loads the captions
 * and both trees; focusing a left unit hides on the right the units already linked to it. Links
 * are added from the toolbar or by dragging right units onto a left unit, and deleted singly or
 * all at once per unit; the exemplary subject can be replaced and the links rebuilt by stored
 * procedures. The filters hand each pane the ids of units taking part in links, and the prints
 * list unlinked units through one report template. Every change is written to the database at
 * once.
 */
#include "planning/TfrmKrv3MetaprogramSubjLinks.h"

#include "model/Krv3Reads.h"
#include "model/Krv3Widgets.h"
#include "model/TdmKrv3.h"
#include "model/TdmKrv3Reports.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "model/TfrmKrv3Main.h"
#include "planning/TfrKrv3MetaprogramSbjLinks.h"
#include "planning/TfrKrv3SubjectList.h"
#include "platform/db/Query.h"
#include "platform/db/SqlCommand.h"
#include "platform/report/QueryDataSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateXml.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PlainText.h"
#include "platform/ui/ToolBarFit.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSubjectLink = QStringLiteral("select * from KRV3_GETMETAPROGRAMSBJLINK(?subjectid, ?baseprogramid)");
const QString kChangeLink = QStringLiteral("execute procedure KRV3_CHANGE_SBJ_MPSBJLINK(?mpsubjectid, ?newsubjectid)");
const QString kRelink = QStringLiteral("execute procedure KRV3_DELETEMPSBJ_VPTG_NOTLINKED(?subjectid)");
const QString kLinks = QStringLiteral("select * from KRV3_GETSBJSBJLINKS(?subjectid)");
// Both print queries return the same columns in the same order, so PrintUnlinked can swap only the
// SQL under the one template.
const QString kSubjectNotLinked = QStringLiteral(
    "select id, name, fullnum, edulevelname, deforder from KRV3_GETMPSBJDENOTLINKED(:subjectid) order by deforder");
const QString kLinkedNotLinked = QStringLiteral(
    "select id, name, fullnum, edulevelname, deforder from KRV3_GETMPLINKEDSBJDENOTLINKED(:subjectid) order by "
    "deforder");
const QString kQuote = QStringLiteral("\"");

// A system's name can be longer than its side of the window. The caption shortens the name
// in its middle to the room there is, keeping both quotes, and its tip holds it whole.
class SystemCaption : public QObject {
public:
    // The caption is a child of its box, so it is destroyed with it and can be found again by name
    // through of().
    explicit SystemCaption(QGroupBox* Box) : QObject(Box), m_box(Box)
    {
        setObjectName(QStringLiteral("systemCaption"));
        Box->installEventFilter(this);
    }

    // Only boxes built by makeGroup carry a caption; for any other box findChild gives null and so
    // does this call.
    static SystemCaption* of(QGroupBox* Box)
    {
        return static_cast<SystemCaption*>(
            Box->findChild<QObject*>(QStringLiteral("systemCaption"), Qt::FindDirectChildrenOnly));
    }

    // An empty name clears the tip, and fit then shows only the opening words and quote.
    void setName(const QString& Name)
    {
        m_name = Name;
        m_box->setToolTip(Name.isEmpty() ? QString() : qw::plainToolTip(whole()));
        fit();
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize || e->type() == QEvent::FontChange)
            fit();
        // Returning false lets the resize or font change still reach the box itself.
        return false;
    }

private:
    QString head() const { return QStringLiteral("В системе ") + kQuote; }
    QString whole() const { return head() + m_name + kQuote; }

    void fit()
    {
        if (m_name.isEmpty()) {
            m_box->setTitle(head());
            return;
        }
        const QFontMetrics fm(m_box->font());
        // Room is the box width minus two average characters of margin and the width of the fixed
        // text: a 400 px box with 7 px characters and 80 px of fixed text leaves 400 - 14 - 80 =
        // 306 px.
        const int room = m_box->width() - 2 * fm.averageCharWidth() - fm.horizontalAdvance(head() + kQuote);
        QString shown = m_name;
        // A box not yet visible keeps the whole name; the Resize it gets when shown calls fit
        // again with the real width.
        if (m_box->isVisible() && fm.horizontalAdvance(m_name) > room)
            shown = fm.elidedText(m_name, Qt::ElideMiddle, std::max(room, 3 * fm.horizontalAdvance(QStringLiteral("…"))));
        m_box->setTitle(head() + shown + kQuote);
    }

    QGroupBox* m_box;
    QString m_name;
};

// A statement without rows on IBSQL1, committed (an error goes on to the caller).
void runStatement(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind)
{
    // IBSQL1 is shared with other reads, so it is closed before new SQL is set and closed again on
    // both the normal and the error path before the error is rethrown.
    qw::SqlCommand& q = dmKrv3->IBSQL1;
    dmKrv3->Read([&] {
        q.close();
        q.setSql(Sql);
        Bind(q);
        try {
            q.execQuery();
        } catch (...) {
            q.close();
            throw;
        }
        q.close();
    });
}

// A null node yields kind 0 instead of being dereferenced, so the kind checks below can take an
// empty focus.
std::uint8_t kindOf(qw::TreeNode* Node)
{
    return Node ? Node->record<T3SubjectItem>().Kind : 0;
}

// Unlike kindOf, this needs a non-null node.
int idOf(qw::TreeNode* Node)
{
    return Node->record<T3SubjectItem>().ID;
}

} // namespace

TfrmKrv3MetaprogramSubjLinks::TfrmKrv3MetaprogramSubjLinks(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmKrv3MetaprogramSubjLinks"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("Предмет"));

    // An empty hint falls back to the caption.
    auto makeAction = [this](const char* name, const QString& caption, const QString& hint) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        Krv3Widgets::setHint(a, hint.isEmpty() ? caption : hint);
        return a;
    };
    actAddLink = makeAction("actAddLink", QStringLiteral("Добавить связь"),
                            QStringLiteral("Добавить связь|Добавление связи (связей)"));
    actLinkSubject = makeAction("actLinkSubject", QStringLiteral("Выбор предмета примерной программы"), {});
    actSubjectFiltered =
        makeAction("actSubjectFiltered", QStringLiteral("Фильтр предмета образовательной программы"), {});
    actLinkedSubjectFilter =
        makeAction("actLinkedSubjectFilter", QStringLiteral("Фильтр предмета примерной программы"), {});
    actPrintSubjectFiltered = makeAction(
        "actPrintSubjectFiltered", QStringLiteral("Печать несвязанных единиц предмета образовательной системы"), {});
    actPrintLinkedSubjectFiltered =
        makeAction("actPrintLinkedSubjectFiltered",
                   QStringLiteral("Печать несвязанных единиц предмета примерной программы"), {});
    actDeleteLink = makeAction("actDeleteLink", QStringLiteral("Удалить связь"),
                               QStringLiteral("Удалить связь|Удалить выбранную связь (связи)"));
    actDeleteAllLinks = makeAction("actDeleteAllLinks", QStringLiteral("Удалить все связи"),
                                   QStringLiteral("Удалить все связи|Удалить все связи выбранного элемента"));
    actRelink = makeAction("actRelink", QStringLiteral("Переназначить все связи"), {});
    // On a click Qt toggles the check itself; ToggleFilter then sets it from the matching bool, so
    // the button and the flag cannot drift apart.
    actSubjectFiltered->setCheckable(true);
    actLinkedSubjectFilter->setCheckable(true);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addAction(actAddLink);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actLinkSubject);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actSubjectFiltered);
    ToolBar1->addAction(actLinkedSubjectFilter);
    ToolBar1->addAction(actPrintSubjectFiltered);
    ToolBar1->addAction(actPrintLinkedSubjectFiltered);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actDeleteLink);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actDeleteAllLinks);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actRelink);
    qw::fitToolBarCaptions(ToolBar1);
    // The toolbar creates a button for an action only once the action is added, so the buttons are
    // fetched after all addAction calls.
    tbSubjectFiltered = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(actSubjectFiltered));
    tbSubjectFiltered->setObjectName(QStringLiteral("tbSubjectFiltered"));
    tbLinkedSubjectFiltered = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(actLinkedSubjectFilter));
    tbLinkedSubjectFiltered->setObjectName(QStringLiteral("tbLinkedSubjectFiltered"));

    connect(actAddLink, &QAction::triggered, this, &TfrmKrv3MetaprogramSubjLinks::actAddLinkExecute);
    connect(actLinkSubject, &QAction::triggered, this, &TfrmKrv3MetaprogramSubjLinks::actLinkSubjectExecute);
    connect(actSubjectFiltered, &QAction::triggered, this, &TfrmKrv3MetaprogramSubjLinks::actSubjectFilteredExecute);
    connect(actLinkedSubjectFilter, &QAction::triggered, this,
            &TfrmKrv3MetaprogramSubjLinks::actLinkedSubjectFilterExecute);
    connect(actPrintSubjectFiltered, &QAction::triggered, this,
            &TfrmKrv3MetaprogramSubjLinks::actPrintSubjectFilteredExecute);
    connect(actPrintLinkedSubjectFiltered, &QAction::triggered, this,
            &TfrmKrv3MetaprogramSubjLinks::actPrintLinkedSubjectFilteredExecute);
    connect(actDeleteLink, &QAction::triggered, this, &TfrmKrv3MetaprogramSubjLinks::actDeleteLinkExecute);
    connect(actDeleteAllLinks, &QAction::triggered, this, &TfrmKrv3MetaprogramSubjLinks::actDeleteAllLinksExecute);
    connect(actRelink, &QAction::triggered, this, &TfrmKrv3MetaprogramSubjLinks::actRelinkExecute);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    auto makeGroup = [this](const char* name) {
        // The title starts as the opening words only; SystemCaption rewrites it once a name is
        // set.
        auto* box = new QGroupBox(QStringLiteral("В системе ") + kQuote, Splitter1);
        box->setObjectName(QLatin1String(name));
        // A system's long name in the caption must not push the other side off the window.
        box->setMinimumWidth(120);
        new SystemCaption(box);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(2, 2, 2, 2);
        return box;
    };
    GroupBox1 = makeGroup("GroupBox1");
    GroupBox2 = makeGroup("GroupBox2");
    // Together with the minimum width of 120 on each box, panes cannot be collapsed to nothing.
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 1);

    // FormCreate: both frames with multiple selection; the left one takes drops from the
    // right one, which lets only units be dragged.
    frSubject = new TfrKrv3MetaprogramSbjLinks(GroupBox1);
    frSubject->setObjectName(QStringLiteral("frSubject"));
    GroupBox1->layout()->addWidget(frSubject);
    frSubject->Initialize();
    frSubject->vst->setMultiSelect(true);
    // Every change in the left tree is routed to SubjectChange, which itself ignores nodes other
    // than the focused one.
    connect(frSubject->vst, &qw::VirtualTree::changed, this, &TfrmKrv3MetaprogramSubjLinks::SubjectChange);
    // A drop is accepted only where SubjectDragOver agrees, and then handled by SubjectDragDrop.
    frSubject->vst->setOnDragOver([this](qw::VirtualTree* s, qw::TreeNode* t, qw::VirtualTree::DropMode m) {
        return SubjectDragOver(s, t, m);
    });
    frSubject->vst->setOnDragDrop([this](qw::VirtualTree* s, qw::TreeNode* t, qw::VirtualTree::DropMode m) {
        SubjectDragDrop(s, t, m);
    });
    frLinkedSubject = new TfrKrv3MetaprogramSbjLinks(GroupBox2);
    frLinkedSubject->setObjectName(QStringLiteral("frLinkedSubject"));
    GroupBox2->layout()->addWidget(frLinkedSubject);
    frLinkedSubject->Initialize();
    frLinkedSubject->vst->setMultiSelect(true);
    // Only units may start a drag from the right tree, so a drop never brings a section.
    frLinkedSubject->vst->setOnDragAllowed([this](qw::TreeNode* n) { return LinkedDragAllowed(n); });

    btnClose = new QPushButton(QStringLiteral("Закрыть окно"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    // Closing only rejects; there is nothing to save, since each action has already written to the
    // database.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->addWidget(ToolBar1);
    root->addWidget(Splitter1, 1);
    root->addLayout(buttons);
    resize(1100, 640);
    // Both panes start at equal width, matching their equal stretch factors.
    Splitter1->setSizes({550, 550});

    // The template is loaded once; IBQuery1 starts with the left-side SQL, which PrintUnlinked
    // replaces before each print.
    frxReport1 = qw::loadTemplateFile(QStringLiteral(":/reports/korvel3/repMpSbjNotLinked.xml"));
    IBQuery1 = TdmKrv3Reports::MakeQuery(QStringLiteral("frxDBDataset1"), kSubjectNotLinked);
    // Both filters start off, so both print actions start disabled.
    ActionsUpdate();
}

TfrmKrv3MetaprogramSubjLinks::~TfrmKrv3MetaprogramSubjLinks() = default;

// The unique_ptr deletes the dialog right after exec, before the main window refreshes; the
// refresh runs whatever the dialog's result, because edits were already stored.
void TfrmKrv3MetaprogramSubjLinks::ShowForMain(TfrmKrv3Main& Main)
{
    auto* form = new TfrmKrv3MetaprogramSubjLinks(&Main);
    std::unique_ptr<TfrmKrv3MetaprogramSubjLinks> owner(form);
    form->SetSubjectID(Main.currentSubjectID());
    form->exec();
    owner.reset();
    Main.actUnSync->trigger();
    Main.RefreshAllWindows();
}

// A print of unlinked units is offered only while the filter of its side is on.
void TfrmKrv3MetaprogramSubjLinks::ActionsUpdate()
{
    actPrintSubjectFiltered->setEnabled(SubjectFiltered);
    actPrintLinkedSubjectFiltered->setEnabled(LinkedSubjectFiltered);
}

// ---- loading ---------------------------------------------------------------------------------

void TfrmKrv3MetaprogramSubjLinks::SetSubjectID(int ID)
{
    SubjectID = ID;
    LoadSubjectLink();
}

// Both trees, NodeList and the captions are reset first, so a reload after a relink or a new
// exemplary subject starts from nothing.
void TfrmKrv3MetaprogramSubjLinks::LoadSubjectLink()
{
    frSubject->vst->clear();
    frLinkedSubject->vst->clear();
    NodeList.clear();
    frSubject->SetSubjectID(SubjectID);
    SystemCaption::of(GroupBox1)->setName(QString());
    SystemCaption::of(GroupBox2)->setName(QString());
    setWindowTitle(QStringLiteral("Предмет"));
    bool linked = false;
    Krv3ReadRows(
        kSubjectLink,
        [&](qw::SqlCommand& q) {
            q.setParam(QStringLiteral("subjectid"), SubjectID);
            q.setParam(QStringLiteral("baseprogramid"), BaseProgramID);
        },
        [&](qw::SqlCommand& q) {
            // A null linkedsubjectid sets LinkedSubjectID to -1, which actLinkSubjectExecute reads
            // as no exemplary subject yet; the right tree is loaded only when it is not null.
            linked = !q.fieldByName(QStringLiteral("linkedsubjectid")).isNull();
            LinkedSubjectID = linked ? intField(q, "linkedsubjectid") : -1;
            SystemCaption::of(GroupBox1)->setName(textField(q, "newprogramname"));
            SystemCaption::of(GroupBox2)->setName(textField(q, "baseprogramname"));
            setWindowTitle(QStringLiteral("Предмет ") + kQuote + textField(q, "subjectname") + kQuote);
        });
    if (linked)
        frLinkedSubject->SetSubjectID(LinkedSubjectID);
}

void TfrmKrv3MetaprogramSubjLinks::LoadLinkedUnits()
{
    // The ids are cleared first so repeated toggling does not accumulate them; each link row adds
    // its left unit to the left frame and its right unit to the right frame.
    frSubject->FilterIDs.clear();
    frLinkedSubject->FilterIDs.clear();
    Krv3ReadRows(
        kLinks, [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("subjectid"), SubjectID); },
        [&](qw::SqlCommand& q) {
            frSubject->AddFilterID(intField(q, "deid"));
            frLinkedSubject->AddFilterID(intField(q, "linkeddeid"));
        });
}

// ---- what a unit is linked to ------------------------------------------------------------------

qw::TreeNode* TfrmKrv3MetaprogramSubjLinks::FocusedUnit() const
{
    // Focus on a unit gives that unit, focus on one of its link nodes gives the parent unit, and
    // any other focus gives null.
    qw::TreeNode* n = frSubject->vst->focusedNode();
    if (kindOf(n) == NodeKind::DE)
        return n;
    if (kindOf(n) == NodeKind::LinkedDE)
        return n->parent();
    return nullptr;
}

void TfrmKrv3MetaprogramSubjLinks::SubjectChange(qw::TreeNode* Node)
{
    // Nodes other than the focused one are ignored, so selection changes alone do not recompute
    // the right pane.
    if (!Node || Node != frSubject->vst->focusedNode())
        return;
    qw::TreeNode* unit = FocusedUnit();
    if (!unit)
        return;
    // Read when nothing is loaded yet: a unit directly in the subject comes from the
    // general level reader, whose count does not include these links.
    if (unit->childCount() == 0) {
        frSubject->vst->setHasChildren(unit, true);
        frSubject->vst->loadChildren(unit);
    }
    // NodeList gets the unit's link nodes and LinkedIDs their ids; the right pane is then compared
    // against NodeList.
    NodeList.clear();
    frLinkedSubject->LinkedIDs.clear();
    for (int i = 0; i < unit->childCount(); ++i) {
        qw::TreeNode* link = unit->child(i);
        NodeList << link;
        frLinkedSubject->AddLinkedID(idOf(link));
    }
    qw::VirtualTree* right = frLinkedSubject->vst;
    for (qw::TreeNode* n = right->firstNode(); n; n = right->nextNode(n)) {
        if (kindOf(n) != NodeKind::DE)
            continue;
        // A unit without links shows every right unit.
        if (NodeList.isEmpty()) {
            frLinkedSubject->vst->setNodeVisible(n, true);
            continue;
        }
        const int id = idOf(n);
        // A matched link is removed from NodeList, so it hides one right node at most: with links
        // to 5 and 8 and right units 5, 7 and 8, units 5 and 8 are hidden and deselected and 7
        // stays shown.
        const auto found = std::find_if(NodeList.begin(), NodeList.end(), [id](qw::TreeNode* l) { return idOf(l) == id; });
        if (found != NodeList.end()) {
            NodeList.erase(found);
            frLinkedSubject->vst->setNodeVisible(n, false);
            right->setNodeSelected(n, false);
        } else {
            frLinkedSubject->vst->setNodeVisible(n, true);
        }
    }
}

// ---- adding links ------------------------------------------------------------------------------

void TfrmKrv3MetaprogramSubjLinks::actAddLinkExecute()
{
    if (qw::TreeNode* unit = FocusedUnit())
        AddLinks(unit);
}

void TfrmKrv3MetaprogramSubjLinks::AddLinks(qw::TreeNode* Unit)
{
    QStringList errors;
    const int unitId = idOf(Unit);
    // Each selected right unit is linked separately; a success hides it, and each distinct error
    // message is kept once.
    for (qw::TreeNode* n : frLinkedSubject->vst->selectedNodes()) {
        // Only units link to units: a section selected beside them is not sent as one.
        if (!frLinkedSubject->vst->isNodeVisible(n) || kindOf(n) != NodeKind::DE)
            continue;
        QString err;
        if (dmKrv3->AddMpSbjSbjLink(unitId, idOf(n), err))
            frLinkedSubject->vst->setNodeVisible(n, false);
        else if (!errors.contains(err))
            errors << err;
    }
    frLinkedSubject->vst->clearSelection();
    // The unit's children are reset and it is expanded so the new links show under it.
    frSubject->vst->setHasChildren(Unit, true);
    frSubject->vst->resetChildren(Unit);
    frSubject->vst->expandNode(Unit);
    // All collected errors are shown together in one message, separated by carriage returns.
    if (!errors.isEmpty())
        TfrKrv3Tree::ReportError(errors.join(QLatin1Char('\r')));
}

bool TfrmKrv3MetaprogramSubjLinks::LinkedDragAllowed(qw::TreeNode* Node)
{
    return kindOf(Node) == NodeKind::DE;
}

bool TfrmKrv3MetaprogramSubjLinks::SubjectDragOver(qw::VirtualTree* Source, qw::TreeNode* Target,
                                                   qw::VirtualTree::DropMode Mode)
{
    // Drops come only from the right tree, only onto a left unit, and only onto the node itself,
    // not above or below it.
    return Source == frLinkedSubject->vst && kindOf(Target) == NodeKind::DE &&
           Mode == qw::VirtualTree::DropMode::OnNode;
}

void TfrmKrv3MetaprogramSubjLinks::SubjectDragDrop(qw::VirtualTree*, qw::TreeNode* Target, qw::VirtualTree::DropMode)
{
    // The target is focused first, so the focus matches the unit that receives the links.
    frSubject->vst->setFocusedNode(Target);
    AddLinks(Target);
}

// ---- deleting links ----------------------------------------------------------------------------

void TfrmKrv3MetaprogramSubjLinks::actDeleteLinkExecute()
{
    QStringList errors;
    for (qw::TreeNode* n : frSubject->vst->selectedNodes()) {
        // Only link nodes with a parent unit are deleted, using the pair of unit id and link id.
        if (kindOf(n) != NodeKind::LinkedDE || !n->parent())
            continue;
        QString err;
        if (dmKrv3->DeleteMpSbjSbjLink(idOf(n->parent()), idOf(n), err))
            frSubject->vst->deleteNode(n);
        else if (!errors.contains(err))
            errors << err;
    }
    if (!errors.isEmpty())
        TfrKrv3Tree::ReportError(errors.join(QLatin1Char('\r')));
}

void TfrmKrv3MetaprogramSubjLinks::actDeleteAllLinksExecute()
{
    QStringList errors;
    // The selection is copied before any node is deleted.
    const QList<qw::TreeNode*> selected = frSubject->vst->selectedNodes();
    for (qw::TreeNode* unit : selected) {
        if (kindOf(unit) != NodeKind::DE)
            continue;
        frSubject->vst->setHasChildren(unit, true);
        // Links are reloaded before deletion so every stored link of the unit is present, not only
        // those loaded so far.
        frSubject->vst->reloadChildren(unit);
        // Children are deleted from the last index down, so a deletion never shifts the ones still
        // to visit: three links go as 2, 1, 0.
        for (int i = unit->childCount() - 1; i >= 0; --i) {
            qw::TreeNode* link = unit->child(i);
            QString err;
            if (dmKrv3->DeleteMpSbjSbjLink(idOf(unit), idOf(link), err))
                frSubject->vst->deleteNode(link);
            else if (!errors.contains(err))
                errors << err;
        }
    }
    if (!errors.isEmpty())
        TfrKrv3Tree::ReportError(errors.join(QLatin1Char('\r')));
    // The right pane is recomputed for the first selected node; SubjectChange acts only if that
    // node is also the focused one.
    const QList<qw::TreeNode*> now = frSubject->vst->selectedNodes();
    if (!now.isEmpty())
        SubjectChange(now.first());
}

// ---- the exemplary subject and relinking -------------------------------------------------------

void TfrmKrv3MetaprogramSubjLinks::actLinkSubjectExecute()
{
    // The warning appears only if an exemplary subject is already set, and any answer other than
    // Yes cancels.
    if (LinkedSubjectID >= 0 &&
        qw::Messages::box(QStringLiteral("Планируемые результаты и все сопутствующие связи будут заменены!\rПродолжить?"),
                          QStringLiteral("Предупреждение"), QMessageBox::Warning,
                          QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    TfrmKrv3BrowseContainer browse(this);
    browse.setWindowTitle(QStringLiteral("Выбор предмета из примерной программы"));
    auto* list = new TfrKrv3SubjectList(&browse);
    browse.pnl->layout()->addWidget(list);
    browse.Frame = list;
    list->SetCheckMode(false);
    list->SetEduStageID(1);
    list->SetMetaprogramID(1);
    list->Initialize();
    if (LinkedSubjectID >= 0)
        list->SelectSubject(LinkedSubjectID);
    // Cancelling, or closing without a chosen subject, leaves everything as it was.
    if (browse.exec() != QDialog::Accepted || list->SelectedID() < 0)
        return;
    const int picked = list->SelectedID();
    // If the procedure fails, the error propagates before LinkedSubjectID and the trees change.
    runStatement(kChangeLink, [&](qw::SqlCommand& q) {
        q.setParam(QStringLiteral("mpsubjectid"), SubjectID);
        q.setParam(QStringLiteral("newsubjectid"), picked);
    });
    LinkedSubjectID = picked;
    LoadSubjectLink();
}

void TfrmKrv3MetaprogramSubjLinks::actRelinkExecute()
{
    if (!qw::Messages::askYesNo(QStringLiteral("Все связи, установленные вручную, будут утеряны! Продолжить?")))
        return;
    // After confirmation the procedure is run for the whole subject and both trees are reloaded
    // from the database.
    runStatement(kRelink, [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("subjectid"), SubjectID); });
    LoadSubjectLink();
}

// ---- filters and prints ------------------------------------------------------------------------

void TfrmKrv3MetaprogramSubjLinks::actSubjectFilteredExecute()
{
    ToggleFilter(SubjectFiltered, actSubjectFiltered, frSubject);
}

void TfrmKrv3MetaprogramSubjLinks::actLinkedSubjectFilterExecute()
{
    ToggleFilter(LinkedSubjectFiltered, actLinkedSubjectFilter, frLinkedSubject);
}

// Turning a filter on re-reads the link ids; since LoadLinkedUnits refills both frames, the other
// frame's ids are refreshed as well.
void TfrmKrv3MetaprogramSubjLinks::ToggleFilter(bool& Filtered, QAction* Button, TfrKrv3MetaprogramSbjLinks* Frame)
{
    Filtered = !Filtered;
    Button->setChecked(Filtered);
    if (Filtered)
        LoadLinkedUnits();
    Frame->SetLinkFilter(Filtered);
    ActionsUpdate();
}

void TfrmKrv3MetaprogramSubjLinks::actPrintSubjectFilteredExecute()
{
    PrintUnlinked(kSubjectNotLinked);
}

void TfrmKrv3MetaprogramSubjLinks::actPrintLinkedSubjectFilteredExecute()
{
    PrintUnlinked(kLinkedNotLinked);
}

void TfrmKrv3MetaprogramSubjLinks::PrintUnlinked(const QString& Sql)
{
    // Pages from a previous print are discarded before the new report is prepared.
    frxReport1Pages = qw::PreparedReport();
    IBQuery1->close();
    // The query is closed before its SQL is swapped and closed again on both the normal and the
    // error path, so the next print can set new SQL.
    IBQuery1->query().setSql(Sql);
    IBQuery1->setParam(QStringLiteral("subjectid"), SubjectID);
    qw::ReportContext ctx;
    ctx.datasets.insert(QStringLiteral("frxDBDataset1"), IBQuery1.get());
    try {
        dmKrv3->Read([&] { qw::ReportEngine::prepare(frxReport1, ctx, frxReport1Pages); });
    } catch (...) {
        IBQuery1->close();
        throw;
    }
    IBQuery1->close();
    // The preview gets the prepared pages after the query is closed.
    TdmKrv3Reports::Preview(frxReport1Pages, this);
}
