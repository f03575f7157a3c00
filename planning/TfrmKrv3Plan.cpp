/*
 * Edits one study plan on two pages: its properties, with two one-row week trees of twelve
 * parallel columns, and an hour grid in a lazily expanded tree of regions, bands, subjects,
 * thematic plans, content and extracurricular rows. Each grid row holds a TPlanSubjectItem. Sums
 * are computed by copying the tree into a TPlanGrid (GridFromTree), running PlanCalc on the copy
 * and writing it back by position (GridToTree). Plan holds the edited properties, and
 * Plan.Modified drives both the save action and the question on closing. SavePlan writes the
 * current state against the snapshots StoredPlan, StoredWeekCount, StoredWeeksInYear and
 * StoredRows, and OpenPlan has to be called to set them up before editing starts.
 */
#include "planning/TfrmKrv3Plan.h"

#include "model/Krv3Icons.h"
#include "model/Krv3TextLength.h"
#include "model/Krv3Widgets.h"
#include "model/TdmKrv3.h"
#include "model/TdmKrv3Reports.h"
#include "planning/TdmReports.h"
#include "planning/TfrKrv3ExtraStudy.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "model/TfrmKrv3EditorContainer.h"
#include "planning/TfrmPlanInfo.h"
#include "planning/Krv3CellMarks.h"
#include "planning/Krv3PlanReads.h"
#include "planning/PlanCalc.h"
#include "planning/TVTCustomEditor.h"
#include "planning/TfrKrv3EduSubjectList.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateXml.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SpinTyping.h"
#include "platform/ui/VirtualTree.h"
#include "platform/ui/ToolBarFit.h"
#include "planning/PlanEditorFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The single plan editor; CreateKrv3PlanForm replaces it, and the destructor clears it only when
// it points at the editor being destroyed.
TfrmKrv3Plan* frmKrv3Plan = nullptr;


void CreateKrv3PlanForm()
{
    // Deleting runs the destructor, which nulls the pointer, before the new editor is assigned.
    delete frmKrv3Plan;
    frmKrv3Plan = new TfrmKrv3Plan();
}

namespace {

using qw::TreeNode;

// Every grid node carries a TPlanSubjectItem, so this shortens the casts used throughout the file.
TPlanSubjectItem& rec(TreeNode* n)
{
    return n->record<TPlanSubjectItem>();
}

// Captions of the parallel columns; column tag p is labelled kRomans[p - 1].
const QString kRomans[] = {QStringLiteral("I"),   QStringLiteral("II"),   QStringLiteral("III"), QStringLiteral("IV"),
                           QStringLiteral("V"),   QStringLiteral("VI"),   QStringLiteral("VII"), QStringLiteral("VIII"),
                           QStringLiteral("IX"),  QStringLiteral("X"),    QStringLiteral("XI"),  QStringLiteral("XII")};
// The text and paint callbacks treat this column as the total, and column 0 as the name.
constexpr int kTotalColumn = 12;

// A colour as the designer gives it: red in the low byte.
QColor tcolor(int c)
{
    // The low byte is red, the next green, the third blue: 0x123456 gives red 0x56, green 0x34,
    // blue 0x12.
    return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

// Only these kinds have hour cells that are coloured and filled with numbers.
bool hoursRow(std::uint8_t kind)
{
    return kind == pkPlanSubject || kind == pkBand || kind == pkExtraDirection || kind == pkExtraActivity;
}

// Plan subjects get one pair, extracurricular rows and the extracurricular band (BandType 1)
// another, and every other hour row a third.
void rowColours(const TPlanSubjectItem& r, QColor& light, QColor& dark)
{
    if (r.Kind == pkPlanSubject) {
        light = tcolor(12974057);
        dark = tcolor(4782794);
    } else if (r.Kind == pkExtraDirection || r.Kind == pkExtraActivity || (r.Kind == pkBand && r.BandType == 1)) {
        light = tcolor(7988208);
        dark = tcolor(314853);
    } else {
        light = tcolor(14011096);
        dark = tcolor(12892871);
    }
}

// Copies the node and its loaded children, depth first in child order, so that writeBack can match
// them by position.
void setIfAny(TPlanGridNode& g, TreeNode* n)
{
    g.Item = rec(n);
    for (int i = 0; i < n->childCount(); ++i) {
        g.Children.push_back({});
        setIfAny(g.Children.back(), n->child(i));
    }
}

// Walks the tree and the grid together and stops at the shorter child list; nodes beyond the grid
// keep their records.
void writeBack(const TPlanGridNode& g, TreeNode* n)
{
    rec(n) = g.Item;
    for (int i = 0; i < n->childCount() && std::size_t(i) < g.Children.size(); ++i)
        writeBack(g.Children[std::size_t(i)], n->child(i));
}

} // namespace

// BuildPlanEditorFrame supplies the tool bar, the page control and the close button, and the save
// and print actions are added to that bar.
TfrmKrv3Plan::TfrmKrv3Plan(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmKrv3Plan"));
    setWindowTitle(QStringLiteral("Учебный план"));
    resize(1100, 650);
    const PlanEditorFrame frame = BuildPlanEditorFrame(this, QString(), QStringLiteral("pgPlans"));
    ToolBar1 = frame.ToolBar;
    pgPlans = frame.Pages;
    btnClose = frame.Close;
    actSavePlan = ToolBar1->addAction(QStringLiteral("Сохранить"));
    actSavePlan->setObjectName(QStringLiteral("actSavePlan"));
    actPrint = ToolBar1->addAction(QStringLiteral("Печать"));
    actPrint->setObjectName(QStringLiteral("actPrint"));
    Krv3Widgets::setHint(actPrint, QStringLiteral("Печать|Печать учебного плана"));
    // The stored plan is what "Печать" prints; this one prints the grid as it stands.
    actPrintCrossTab = ToolBar1->addAction(QStringLiteral("Печать сетки часов"));
    actPrintCrossTab->setObjectName(QStringLiteral("actPrintCrossTab"));
    Krv3Widgets::setHint(actPrintCrossTab,
                         QStringLiteral("Печать сетки часов|Печать сетки часов в том виде, в каком она на экране"));
    // Loaded once; PrepareCrossTab derives a layout from it each time it prints.
    frxReport1 = qw::loadTemplateFile(QStringLiteral(":/reports/korvel3/repPlanCrossTab.xml"));
    buildPropertiesPage();
    buildSubjectsPage();
    // done(2) goes through the overridden done, so closing with unsaved changes asks first.
    connect(btnClose, &QPushButton::clicked, this, [this] { done(2); });

    connect(actSavePlan, &QAction::triggered, this, &TfrmKrv3Plan::actSavePlanExecute);
    connect(actPrint, &QAction::triggered, this, &TfrmKrv3Plan::actPrintExecute);
    connect(actPrintCrossTab, &QAction::triggered, this, &TfrmKrv3Plan::actPrintCrossTabExecute);
    // The save action starts in the state given by Plan.Modified.
    actSavePlanUpdate();
}

TfrmKrv3Plan::~TfrmKrv3Plan()
{
    if (frmKrv3Plan == this)
        frmKrv3Plan = nullptr;
}

// Each week tree has one row whose TPlanWeekTexts holds a text per parallel; column i is tagged i
// + 1. Every cell is editable, and both trees check typed text in vstWeekCountNewText.
qw::VirtualTree* TfrmKrv3Plan::newWeekTree(const QString& Name)
{
    auto* tree = new qw::VirtualTree;
    tree->setObjectName(Name);
    for (int i = 0; i < 12; ++i)
        tree->addColumn(kRomans[i], 60, Qt::AlignCenter, i + 1);
    tree->setRootIsDecorated(false);
    tree->setGridLines(true);
    tree->setFixedHeight(60);
    tree->setEditColumn(qw::VirtualTreeModel::AnyColumn);
    tree->setEditTriggers(QAbstractItemView::AllEditTriggers);
    tree->setOnGetText([](TreeNode* n, int c) {
        const TPlanWeekTexts& t = n->record<TPlanWeekTexts>();
        // Columns outside 0..11 show nothing, keeping the index inside the twelve texts.
        return c >= 0 && c < 12 ? t[std::size_t(c)] : QString();
    });
    tree->setOnEditing([](TreeNode*, int) { return true; });
    tree->setOnNewText([this, tree](TreeNode* n, int c, const QString& text) {
        return vstWeekCountNewText(tree, n, c, text);
    });
    return tree;
}

// The properties page: name, status, year, explanatory note, institution specifics, a hidden
// profile box and the two week trees.
void TfrmKrv3Plan::buildPropertiesPage()
{
    tsPlanProperties = new QWidget;
    tsPlanProperties->setObjectName(QStringLiteral("tsPlanProperties"));
    pgPlans->addTab(tsPlanProperties, QStringLiteral("Свойства учебного плана"));
    auto* v = new QVBoxLayout(tsPlanProperties);
    auto* form = new QFormLayout;
    leName = Krv3Widgets::nameEdit(nullptr, "leName", Krv3TextLength::Name);
    form->addRow(QStringLiteral("Название"), leName);
    cmbPlanStatus = new QComboBox;
    cmbPlanStatus->setObjectName(QStringLiteral("cmbPlanStatus"));
    form->addRow(QStringLiteral("Статус"), cmbPlanStatus);
    seYear = new QSpinBox;
    seYear->setObjectName(QStringLiteral("seYear"));
    // The box offers only 2000 to 2050; a stored year outside that range is kept through
    // YearEdited and not through the box's value.
    seYear->setRange(2000, 2050);
    seYear->setValue(2010);
    form->addRow(QStringLiteral("Год внедрения"), seYear);
    btnPlanInfo = new QPushButton(QStringLiteral("Пояснительная записка..."));
    btnPlanInfo->setObjectName(QStringLiteral("btnPlanInfo"));
    btnPlanInfo->setAutoDefault(false);  // Enter in the fields above must not open the note
    form->addRow(QString(), btnPlanInfo);
    leSpecName = Krv3Widgets::nameEdit(nullptr, "leSpecName", Krv3TextLength::Name);
    form->addRow(QStringLiteral("Специфика учреждения"), leSpecName);
    cmbPlanProfile = new QComboBox;
    cmbPlanProfile->setObjectName(QStringLiteral("cmbPlanProfile"));
    lblPlanProfile = new QLabel(QStringLiteral("Профиль"));
    form->addRow(lblPlanProfile, cmbPlanProfile);
    // The profile box and its label are neither shown nor enabled.
    cmbPlanProfile->hide();
    cmbPlanProfile->setEnabled(false);
    lblPlanProfile->hide();
    v->addLayout(form);

    gbWeekCount = new QGroupBox(QStringLiteral("Продолжительность учебной недели (дни)"));
    vstWeekCount = newWeekTree(QStringLiteral("vstWeekCount"));
    (new QVBoxLayout(gbWeekCount))->addWidget(vstWeekCount);
    gbWeeksInYear = new QGroupBox(QStringLiteral("Количество учебных недель в году"));
    vstWeeksInYear = newWeekTree(QStringLiteral("vstWeeksInYear"));
    (new QVBoxLayout(gbWeeksInYear))->addWidget(vstWeeksInYear);
    v->addWidget(gbWeekCount);
    v->addWidget(gbWeeksInYear);
    v->addStretch();

    // setText and setValue fire these signals as well, which is why OpenPlan and SavePlan reset
    // Plan.Modified and YearEdited after filling the fields.
    connect(leName, &QLineEdit::textChanged, this, &TfrmKrv3Plan::leNameChange);
    // The grid's caption names the plan as it is being renamed.
    connect(leName, &QLineEdit::textChanged, this, [this](const QString& name) {
        if (gbPlanName)
            gbPlanName->setTitle(name);
    });
    connect(leSpecName, &QLineEdit::textChanged, this, &TfrmKrv3Plan::leNameChange);
    connect(seYear, &QSpinBox::valueChanged, this, &TfrmKrv3Plan::leNameChange);
    // setValue also fires this signal; OpenPlan and ShowStoredProperties therefore set YearEdited
    // back to false after it.
    connect(seYear, &QSpinBox::valueChanged, this, [this] { YearEdited = true; });
    // The year the box shows typed over itself is set too: over a stored year the box
    // cannot show (none, or one outside its years) it is the user's choice, though the
    // box's value stays the same.
    qw::OnValueTyped(seYear, this, [this] {
        YearEdited = true;
        leNameChange();
    });
    // activated fires only on a user's choice, so SelectComboID during loading does not mark the
    // plan.
    connect(cmbPlanStatus, &QComboBox::activated, this, &TfrmKrv3Plan::cmbPlanStatusChange);
    connect(btnPlanInfo, &QPushButton::clicked, this, &TfrmKrv3Plan::btnPlanInfoClick);
}

// The grid page: a tool bar with the view choices, add, delete, filter and report actions, and the
// hour grid. Grid column 0 is the name, columns 1..PlanParallels carry their parallel number as
// tag, and the total follows them.
void TfrmKrv3Plan::buildSubjectsPage()
{
    tsPlanSubjects = new QWidget;
    tsPlanSubjects->setObjectName(QStringLiteral("tsPlanSubjects"));
    pgPlans->addTab(tsPlanSubjects, QStringLiteral("Сетка часов"));
    auto* v = new QVBoxLayout(tsPlanSubjects);
    tbPlanSubjects = new QToolBar;
    tbPlanSubjects->setObjectName(QStringLiteral("tbPlanSubjects"));
    tbPlanSubjects->setToolButtonStyle(Qt::ToolButtonTextOnly);
    v->addWidget(tbPlanSubjects);

    dropSubjectView = new QMenu(this);
    dropSubjectView->setObjectName(QStringLiteral("dropSubjectView"));
    // The group makes the year and week views mutually exclusive, so actPlanWeekViewExecute can
    // switch back by checking the year view.
    auto* views = new QActionGroup(this);
    actPlanYearView = dropSubjectView->addAction(QStringLiteral("Годовой"));
    actPlanYearView->setObjectName(QStringLiteral("actPlanYearView"));
    actPlanWeekView = dropSubjectView->addAction(QStringLiteral("Недельный"));
    actPlanWeekView->setObjectName(QStringLiteral("actPlanWeekView"));
    for (QAction* a : {actPlanYearView, actPlanWeekView}) {
        a->setCheckable(true);
        views->addAction(a);
    }
    actPlanYearView->setChecked(true);
    btnSubjectView = new QToolButton;
    btnSubjectView->setObjectName(QStringLiteral("btnSubjectView"));
    btnSubjectView->setText(QStringLiteral("Вид плана"));
    btnSubjectView->setMenu(dropSubjectView);
    btnSubjectView->setPopupMode(QToolButton::InstantPopup);
    btnSubjectView->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnSubjectView->setIcon(ViewImage(6));
    tbPlanSubjects->addWidget(btnSubjectView);
    btnFormulaView = new QToolButton;
    btnFormulaView->setObjectName(QStringLiteral("btnFormulaView"));
    btnFormulaView->setText(QStringLiteral("Формулы"));
    Krv3Widgets::setHint(btnFormulaView,
                         QStringLiteral("В виде формулы|Представление часов в виде формулы составляющих"));
    btnFormulaView->setCheckable(true);
    tbPlanSubjects->addWidget(btnFormulaView);
    tbPlanSubjects->addSeparator();
    actAddEduSubject = tbPlanSubjects->addAction(QStringLiteral("Добавить предмет"));
    actAddEduSubject->setObjectName(QStringLiteral("actAddEduSubject"));
    actExtraStudy = tbPlanSubjects->addAction(QStringLiteral("Внеурочная деятельность"));
    actExtraStudy->setObjectName(QStringLiteral("actExtraStudy"));
    Krv3Widgets::setHint(actExtraStudy, QStringLiteral("Внеурочная деятельность для учебного плана"));
    tbPlanSubjects->addSeparator();
    actDeletePlanItem = tbPlanSubjects->addAction(QStringLiteral("Удалить элемент плана"));
    actDeletePlanItem->setObjectName(QStringLiteral("actDeletePlanItem"));
    tbPlanSubjects->addSeparator();
    // The two filters are check buttons of the bar's own actions, so that their captions
    // break into lines with the others when the window is narrow.
    const auto filterButton = [this](const char* Name, const QString& Hint) {
        QAction* a = tbPlanSubjects->addAction(QString());
        a->setCheckable(true);
        auto* b = qobject_cast<QToolButton*>(tbPlanSubjects->widgetForAction(a));
        b->setObjectName(QLatin1String(Name));
        Krv3Widgets::setHint(b, Hint);
        a->setText(b->text());
        a->setToolTip(b->toolTip());
        return b;
    };
    btnDENotInTPFilter = filterButton("btnDENotInTPFilter", QStringLiteral("Содержание, не вошедшее в план|Отображать "
                                                                           "cодержание, не вошедшее в план"));
    btnDEInTPFilter = filterButton("btnDEInTPFilter",
                                   QStringLiteral("Содержание, вошедшее в план|Отображать cодержание, вошедшее в план"));
    actPrintUnusedDEReport = tbPlanSubjects->addAction(QStringLiteral("Отчет по неиспользованному содержанию"));
    actPrintUnusedDEReport->setObjectName(QStringLiteral("actPrintUnusedDEReport"));
    // Called after every action is on the bar, so all captions are measured together.
    qw::fitToolBarCaptions(tbPlanSubjects);

    gbPlanName = new QGroupBox(QStringLiteral("Назавание учебного плана"));
    gbPlanName->setObjectName(QStringLiteral("gbPlanName"));
    v->addWidget(gbPlanName, 1);
    vstSubjects = new qw::VirtualTree;
    vstSubjects->setObjectName(QStringLiteral("vstSubjects"));
    (new QVBoxLayout(gbPlanName))->addWidget(vstSubjects);
    vstSubjects->addColumn(QStringLiteral("Учебные предметы"), 200);
    for (int p = 1; p <= PlanParallels; ++p)
        vstSubjects->addColumn(kRomans[p - 1], 90, Qt::AlignCenter, p);
    vstSubjects->addColumn(QStringLiteral("Всего"), 70, Qt::AlignRight);
    // The subjects' names take the width the window gives; the hour columns keep theirs.
    vstSubjects->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    vstSubjects->setGridLines(true);
    vstSubjects->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The images come from dmKrv3, which has to exist when the editor is built.
    vstSubjects->setImages(dmKrv3->imgTree);
    vstSubjects->setEditColumn(qw::VirtualTreeModel::AnyColumn);
    // Children are read only when a node is expanded or loaded; setHasChildren marks nodes that
    // have something to read.
    vstSubjects->setOnInitChildren([this](TreeNode* n) { vstSubjectsInitChildren(n); });
    vstSubjects->setOnGetText([this](TreeNode* n, int c) { return vstSubjectsGetText(n, c); });
    vstSubjects->setOnGetImageIndex([this](TreeNode* n, int c) { return vstSubjectsGetImageIndex(n, c); });
    vstSubjects->setOnBeforeCellPaint(
        [this](QPainter* p, TreeNode* n, int c, const QRect& r, const QStyleOptionViewItem&) {
            vstSubjectsBeforeCellPaint(p, n, c, r);
        });
    vstSubjects->setOnAfterCellPaint(
        [this](QPainter* p, TreeNode* n, int c, const QRect& r, const QStyleOptionViewItem& o) {
            vstSubjectsAfterCellPaint(p, n, c, r, o);
        });
    vstSubjects->setOnEditing([this](TreeNode* n, int c) { return vstSubjectsEditing(n, c); });
    // Each edit gets a new TVTCustomEditor, which the tree owns.
    vstSubjects->setOnCreateEditor([](TreeNode*, int) { return std::make_unique<TVTCustomEditor>(); });
    vstSubjects->setOnEdited([this](TreeNode* n, int c) { vstSubjectsEdited(n, c); });
    vstSubjects->setOnNewText([this](TreeNode* n, int c, const QString& t) { return vstSubjectsNewText(n, c, t); });

    connect(actPlanYearView, &QAction::triggered, this, &TfrmKrv3Plan::actPlanYearViewExecute);
    connect(actPlanWeekView, &QAction::triggered, this, &TfrmKrv3Plan::actPlanWeekViewExecute);
    connect(btnFormulaView, &QToolButton::clicked, this, &TfrmKrv3Plan::btnFormulaViewClick);
    connect(btnDEInTPFilter, &QToolButton::clicked, this, &TfrmKrv3Plan::btnDEInTPFilterClick);
    connect(btnDENotInTPFilter, &QToolButton::clicked, this, &TfrmKrv3Plan::btnDENotInTPFilterClick);
    connect(actAddEduSubject, &QAction::triggered, this, &TfrmKrv3Plan::actAddEduSubjectExecute);
    connect(actExtraStudy, &QAction::triggered, this, &TfrmKrv3Plan::actExtraStudyExecute);
    connect(actDeletePlanItem, &QAction::triggered, this, &TfrmKrv3Plan::actDeletePlanItemExecute);
    connect(actPrintUnusedDEReport, &QAction::triggered, this, &TfrmKrv3Plan::actPrintUnusedDEReportExecute);
}

// ---- properties ------------------------------------------------------------------------------

void TfrmKrv3Plan::LoadStatuses()
{
    // Existing entries are dropped first, so repeated calls do not duplicate statuses.
    TdmKrv3::ClearComboObjects(cmbPlanStatus);
    for (const auto& [id, name] : Krv3PlanReads::PlanStatuses())
        TdmKrv3::AddComboItem(cmbPlanStatus, name, id);
    if (cmbPlanStatus->count() > 0)
        cmbPlanStatus->setCurrentIndex(0);
}

// Writes the fields into Plan and then copies Plan out; nothing in Rec is read. The year is taken
// from the box only after the user touched it, so a stored year the box cannot show is not
// replaced by its range value.
void TfrmKrv3Plan::GetPlanRecord(TPlanItemRecType& Rec)
{
    Plan.Name = leName->text();
    Plan.Specs = leSpecName->text();
    // The box shows only the years it offers: a stored year it cannot show, or none, stays as
    // it is until the user sets one.
    if (YearEdited)
        Plan.ApplyYear = seYear->value();
    Plan.StatusID = TdmKrv3::GetSelectedID(cmbPlanStatus);
    Rec = Plan;
}

void TfrmKrv3Plan::leNameChange()
{
    // Any change to the name, specifics or year marks the plan and enables saving.
    Plan.Modified = true;
    actSavePlanUpdate();
}

void TfrmKrv3Plan::cmbPlanStatusChange()
{
    // Also keeps StatusName in step, since the properties are saved and printed from Plan.
    Plan.StatusID = TdmKrv3::GetSelectedID(cmbPlanStatus);
    Plan.StatusName = cmbPlanStatus->currentText();
    Plan.Modified = true;
    actSavePlanUpdate();
}

void TfrmKrv3Plan::btnPlanInfoClick()
{
    // The note is edited as UTF-8 bytes and converted back only when Edit returns true.
    QByteArray note = Plan.Info.toUtf8();
    // The note is named as the window names the plan, a name being typed included.
    const QString caption = QStringLiteral("Пояснительная записка к учебному плану: \r") + leName->text();
    // The same caption is passed twice; Plan.ReadOnly is passed along with it.
    if (frmPlanInfo->Edit(note, caption, caption, Plan.ReadOnly)) {
        Plan.Info = QString::fromUtf8(note);
        Plan.Modified = true;
        actSavePlanUpdate();
    }
}

void TfrmKrv3Plan::actSavePlanUpdate()
{
    actSavePlan->setEnabled(Plan.Modified);
}

// ---- opening ---------------------------------------------------------------------------------

void TfrmKrv3Plan::OpenPlan(const TPlanItemRecType& Rec)
{
    // Plan.ReadOnly and PlanDeleted are reset here, so nothing is carried over from the plan
    // edited before.
    Plan = Rec;
    Plan.ReadOnly = false;
    PlanDeleted = false;
    // Rebuilding the week trees recreates their single row, which the load and default functions
    // below expect to exist.
    ShowWeekStageColumns(vstWeeksInYear);
    ShowWeekStageColumns(vstWeekCount);
    ShowGridStageColumns();
    StoredRows.clear();
    StoredWeekCount = {};
    StoredWeeksInYear = {};
    // A new plan gets the default weeks and a generated ID and is written at once; SavePlan sets
    // StoredPlan and clears Plan.Modified when it succeeds.
    if (Plan.IsNew) {
        // A new plan is written with the year the box shows.
        YearEdited = true;
        leName->setText(QStringLiteral("Новый учебный план"));
        DefaultWeeksInYear();
        DefaultWeekCount();
        Plan.ID = dmKrv3->GenPlansID();
        Plan.ProfileID = -1;
        Plan.WeekCount = 0;
        leSpecName->clear();
        // The plan exists in the database from now on; its default table only once it does.
        if (SavePlan())
            SetDefPlanTable();
    } else {
        leName->setText(Plan.Name);
        leSpecName->setText(Plan.Specs);
        seYear->setValue(Plan.ApplyYear);
        // clear() empties the box's text but not its value; with YearEdited false that value is
        // never written over the stored year.
        if (Plan.ApplyYear <= 0)
            seYear->clear();
        // setValue above fired valueChanged and set YearEdited, so it is turned back off here.
        YearEdited = false;
        LoadWeeksInYear();
        LoadWeekCount();
        TdmKrv3::SelectComboID(cmbPlanStatus, Plan.StatusID);
        // Showing the stored values is no change: only the user's edits mark the plan.
        Plan.Modified = false;
        StoredPlan = Plan;
    }
    // A new plan has no stored name yet, so the caption takes the name in the field.
    gbPlanName->setTitle(Plan.Name.isEmpty() ? leName->text() : Plan.Name);
    LoadPlanGrid();
    RecalcSums();
    // Taken after loading and summing, so the stored rows match what the grid shows.
    StoredRows = PlanCalc::EnteredRows(GridFromTree());
    actSavePlanUpdate();
}

// Any error is shown here; OpenPlan ignores the result.
bool TfrmKrv3Plan::SetDefPlanTable()
{
    QString err;
    if (dmKrv3->SetDefPlanTable(Plan.ID, Plan.MetaprogramID, err))
        return true;
    qw::Messages::error(err, QStringLiteral("Ошибка"));
    return false;
}

// Clearing the grid here means LoadPlanGrid always starts from an empty tree.
void TfrmKrv3Plan::ShowGridStageColumns()
{
    vstSubjects->clear();
    for (int c = 1; c <= PlanParallels; ++c)
        vstSubjects->setColumnVisible(c, Krv3PlanReads::StageHasParallel(Plan.EduStageID, vstSubjects->columnTag(c)));
}

// Column i shows parallel i + 1 when the stage has it; columns from PlanParallels on are always
// hidden.
void TfrmKrv3Plan::ShowWeekStageColumns(qw::VirtualTree* Tree)
{
    Tree->clear();
    Tree->addChild(nullptr)->setRecord(TPlanWeekTexts{});
    for (int i = 0; i < 12; ++i)
        Tree->setColumnVisible(i, i < PlanParallels && Krv3PlanReads::StageHasParallel(Plan.EduStageID, i + 1));
}

// Grid columns are matched by their tag, so this gives the column of a parallel or -1 when the
// grid has none.
int TfrmKrv3Plan::ColumnOfParallel(int Parallel) const
{
    for (int c = 1; c <= PlanParallels; ++c)
        if (vstSubjects->columnTag(c) == Parallel)
            return c;
    return -1;
}

// ---- week trees -----------------------------------------------------------------------------

TPlanWeekTexts TfrmKrv3Plan::WeekTexts(const qw::VirtualTree* Tree) const
{
    // A tree without a row gives an empty set of texts instead of failing.
    TreeNode* n = Tree->rootNodeCount() > 0 ? Tree->rootNode(0) : nullptr;
    return n ? n->record<TPlanWeekTexts>() : TPlanWeekTexts{};
}

void TfrmKrv3Plan::LoadWeeksInYear()
{
    TPlanWeekTexts& t = vstWeeksInYear->rootNode(0)->record<TPlanWeekTexts>();
    // The read fills t directly in the row's record; Rows is false when no stored rows were found,
    // and the defaults then fill the texts.
    StoredWeeksInYear.Rows = Krv3PlanReads::WeekTexts(true, Plan.ID, t);
    if (!StoredWeeksInYear.Rows)
        DefaultWeeksInYear();
    // The snapshot includes any defaults, so SavePlan sees no change in them until the user edits
    // a cell; Rows still says nothing was stored.
    StoredWeeksInYear.Texts = t;
    vstWeeksInYear->invalidateNode(vstWeeksInYear->rootNode(0));
}

void TfrmKrv3Plan::LoadWeekCount()
{
    TPlanWeekTexts& t = vstWeekCount->rootNode(0)->record<TPlanWeekTexts>();
    StoredWeekCount.Rows = Krv3PlanReads::WeekTexts(false, Plan.ID, t);
    if (!StoredWeekCount.Rows)
        DefaultWeekCount();
    StoredWeekCount.Texts = t;
    vstWeekCount->invalidateNode(vstWeekCount->rootNode(0));
}

void TfrmKrv3Plan::DefaultWeeksInYear()
{
    TPlanWeekTexts& t = vstWeeksInYear->rootNode(0)->record<TPlanWeekTexts>();
    // Every visible parallel gets "35"; hidden ones are blanked, so they never count as entered.
    for (int i = 0; i < 12; ++i)
        t[std::size_t(i)] = vstWeeksInYear->isColumnVisible(i) ? QStringLiteral("35") : QString();
    vstWeeksInYear->invalidateNode(vstWeeksInYear->rootNode(0));
}

void TfrmKrv3Plan::DefaultWeekCount()
{
    TPlanWeekTexts& t = vstWeekCount->rootNode(0)->record<TPlanWeekTexts>();
    // Column 0 gets "5" whether it is visible or not; the other visible columns get "6".
    t[0] = QStringLiteral("5");
    for (int i = 1; i < 12; ++i)
        t[std::size_t(i)] = vstWeekCount->isColumnVisible(i) ? QStringLiteral("6") : QString();
    vstWeekCount->invalidateNode(vstWeekCount->rootNode(0));
}

// Rejecting the text (returning false) keeps the old cell value. A parsed value is stored as
// QString::number(n), so a parsed 34 is stored as "34".
bool TfrmKrv3Plan::vstWeekCountNewText(qw::VirtualTree* Tree, TreeNode* Node, int Column, const QString& Text)
{
    int n = 0;
    if (!PlanCalc::ParseWeekText(Text, n)) {
        qw::Messages::error(QStringLiteral("Ошибка ввода данных, ожидается целое число"), QStringLiteral("Ошибка"));
        return false;
    }
    Node->record<TPlanWeekTexts>()[std::size_t(Column)] = QString::number(n);
    Tree->invalidateNode(Node);
    Plan.Modified = true;
    // The weekly values divide by the study weeks: they follow at once.
    if (Tree == vstWeeksInYear)
        RecalcSums();
    actSavePlanUpdate();
    return true;
}

// ---- the grid --------------------------------------------------------------------------------

TreeNode* TfrmKrv3Plan::addRow(TreeNode* Parent, const TPlanSubjectItem& Item)
{
    TreeNode* n = vstSubjects->addChild(Parent);
    n->setRecord(Item);
    return n;
}

void TfrmKrv3Plan::LoadPlanGrid()
{
    // The grid's rows and the children read on the way in one transaction.
    const TdmKrv3::ReadGroup reads(*dmKrv3);
    vstSubjects->clear();
    const TPlanGrid roots = Krv3PlanReads::PlanRoots(Plan);
    vstSubjects->beginUpdate();
    std::vector<TreeNode*> regions;
    for (const TPlanGridNode& g : roots) {
        TPlanSubjectItem item = g.Item;
        // For a band, Num holds the number of children read with it; it is used only to mark the
        // band expandable and is then zeroed.
        const int childCount = item.Kind == pkBand ? item.Num : 0;
        if (item.Kind == pkBand)
            item.Num = 0;
        TreeNode* n = addRow(nullptr, item);
        if (item.Kind == pkRegion)
            regions.push_back(n);
        for (const TPlanGridNode& s : g.Children) {
            TPlanSubjectItem subject = s.Item;
            // A subject's Num counts its thematic plans; a positive count makes the row expandable
            // and Num is zeroed.
            const bool hasThemePlans = subject.Num > 0;
            subject.Num = 0;
            TreeNode* c = addRow(n, subject);
            if (hasThemePlans)
                vstSubjects->setHasChildren(c, true);
        }
        if (childCount > 0)
            vstSubjects->setHasChildren(n, true);
    }
    // Regions are expanded after endUpdate so that the expansion works on a finished tree.
    vstSubjects->endUpdate();
    for (TreeNode* r : regions)
        vstSubjects->expandNode(r);
    // The extracurricular rows carry hours that the sums and the save need.
    if (TreeNode* extra = FindExtraBand(); extra && extra->hasChildren()) {
        vstSubjects->reloadChildren(extra);
        for (int i = 0; i < extra->childCount(); ++i)
            vstSubjects->loadChildren(extra->child(i));
    }
    // A band of referenced items sums what its children stand for, now that they all exist.
    ReloadReferencingBands();
}

// Bands with CalcType 2 hold copies of rows found elsewhere in the grid; reloading them rebuilds
// the copies from the current rows.
void TfrmKrv3Plan::ReloadReferencingBands()
{
    for (int i = 0; i < vstSubjects->rootNodeCount(); ++i) {
        TreeNode* b = vstSubjects->rootNode(i);
        if (rec(b).Kind == pkBand && rec(b).CalcType == 2 && b->hasChildren())
            vstSubjects->reloadChildren(b);
    }
}

// Returns the first root band with BandType 1, or null when the plan has none.
TreeNode* TfrmKrv3Plan::FindExtraBand() const
{
    for (int i = 0; i < vstSubjects->rootNodeCount(); ++i) {
        TreeNode* n = vstSubjects->rootNode(i);
        if (rec(n).Kind == pkBand && rec(n).BandType == 1)
            return n;
    }
    return nullptr;
}

// Each child is given by kind and ID and copied from the matching row of the current grid; a pair
// with no match is skipped.
void TfrmKrv3Plan::LoadBandChildren(TreeNode* Band)
{
    const TPlanGrid grid = GridFromTree();
    for (const auto& [kind, id] : Krv3PlanReads::BandChildren(rec(Band).ID))
        if (const TPlanGridNode* source = PlanCalc::FindBandChildSource(grid, kind, id))
            addRow(Band, source->Item);
}

void TfrmKrv3Plan::vstSubjectsInitChildren(TreeNode* Node)
{
    // Everything one expansion reads runs in one transaction.
    const TdmKrv3::ReadGroup reads(*dmKrv3);
    // Copied by value, because adding children can change the node's record (as the thematic plan
    // case does).
    const TPlanSubjectItem parent = rec(Node);
    switch (parent.Kind) {
    case pkPlanSubject:
        for (const TPlanSubjectItem& t : Krv3PlanReads::SubjectThemePlans(parent, Plan.ID)) {
            TreeNode* n = addRow(Node, t);
            // A thematic plan's row gets a radio-button check state.
            vstSubjects->setCheckType(n, qw::CheckType::RadioButton);
            if (!t.Subjects.empty())
                vstSubjects->setHasChildren(n, true);
        }
        break;
    case pkThemePlan: {
        TSubjectList subjects;
        for (const TPlanSubjectItem& s : Krv3PlanReads::ThemePlanSubjects(parent)) {
            vstSubjects->setHasChildren(addRow(Node, s), true);
            subjects.push_back({s.ID, s.Name});
        }
        // The subjects found become the thematic plan's Subjects list, replacing any list it had.
        rec(Node).Subjects = subjects;
        break;
    }
    case pkTPSubject:
    case pkSection: {
        std::vector<bool> more;
        // more[i] says whether children[i] has children of its own, so the two vectors are walked
        // together.
        const std::vector<TPlanSubjectItem> children = Krv3PlanReads::ContentChildren(parent, &more);
        for (std::size_t i = 0; i < children.size(); ++i) {
            TreeNode* n = addRow(Node, children[i]);
            if (more[i])
                vstSubjects->setHasChildren(n, true);
            // A didactic unit is visible when its InPlan state matches a checked filter; with both
            // filters off every unit is hidden.
            if (children[i].Kind == pkDidacticUnit)
                vstSubjects->setNodeVisible(n, (children[i].InPlan && btnDEInTPFilter->isChecked()) ||
                                                   (!children[i].InPlan && btnDENotInTPFilter->isChecked()));
        }
        break;
    }
    case pkBand:
        if (parent.BandType == 1) {
            for (const TPlanSubjectItem& d : Krv3PlanReads::ExtraDirections(Plan.ID))
                vstSubjects->setHasChildren(addRow(Node, d), true);
        } else {
            // Any band other than the extracurricular one takes its children as copies of rows
            // from the grid.
            LoadBandChildren(Node);
        }
        break;
    case pkExtraDirection:
        for (const TPlanSubjectItem& a : Krv3PlanReads::ExtraActivities(Plan.ID, parent.ID))
            addRow(Node, a);
        break;
    default:
        break;
    }
}

bool TfrmKrv3Plan::WeekView() const
{
    return actPlanWeekView->isChecked();
}

bool TfrmKrv3Plan::FormulaView() const
{
    return btnFormulaView->isChecked();
}

QString TfrmKrv3Plan::vstSubjectsGetText(TreeNode* Node, int Column) const
{
    // For the hour columns p = Column - 1 indexes the per-parallel arrays HF, HR and HS.
    const TPlanSubjectItem& r = rec(Node);
    if (Column == 0)
        return r.Name;
    const int p = Column - 1;
    if (r.Kind == pkThemePlan) {
        if (Column == kTotalColumn)
            return {};
        // A thematic plan shows the sum of its three parts, e.g. HF 2, HR 1 and HS 0 give
        // NumberText(3); a zero sum shows nothing, and neither does the total column.
        const double sum = r.HF[p] + r.HR[p] + r.HS[p];
        return sum > 0 ? PlanCalc::NumberText(sum) : QString();
    }
    // In formula view hour rows show no text here, because vstSubjectsAfterCellPaint draws the
    // parts in the cell halves.
    if (!hoursRow(r.Kind) || FormulaView())
        return {};
    if (Column == kTotalColumn)
        return PlanCalc::TotalText(r, WeekView());
    return PlanCalc::CellText(r, p, WeekView());
}

int TfrmKrv3Plan::vstSubjectsGetImageIndex(TreeNode* Node, int Column) const
{
    if (Column != 0)
        return -1;
    const TPlanSubjectItem& r = rec(Node);
    // SubjectTypeID 2 picks the first entry, 3 the second, and so on; types outside the list get
    // no picture (-1).
    auto byType = [&](std::initializer_list<int> images) {
        const int i = r.SubjectTypeID - 2;
        return i >= 0 && i < int(images.size()) ? *(images.begin() + i) : -1;
    };
    switch (r.Kind) {
    case pkTPSubject:
        return 1;
    case pkSection:
        return 2;
    case pkDidacticUnit:
        switch (r.EduLevelID) {
        case 1:
            // A unit's picture depends on its level and on whether it is in the plan; unknown
            // levels get the plan picture 4.
            return r.InPlan ? 4 : 40;
        case 2:
            return r.InPlan ? 25 : 41;
        case 3:
            return r.InPlan ? 26 : 42;
        default:
            return 4;
        }
    case pkPlanSubject:
        return byType({9, 11, 12, 13, 14});
    case pkBand:
        switch (r.CalcType) {
        case 0:
            return r.BandType == 1 ? 45 : 20;
        case 1:
            return byType({19, 15, 16, 17, 18});
        case 2:
            return 21;
        case 3:
            return 22;
        default:
            return -1;
        }
    case pkThemePlan:
        return 24;
    case pkExtraDirection:
        return 44;
    case pkExtraActivity:
        return 43;
    default:
        return -1;
    }
}

void TfrmKrv3Plan::vstSubjectsBeforeCellPaint(QPainter* Painter, TreeNode* Node, int Column, const QRect& Rect) const
{
    const TPlanSubjectItem& r = rec(Node);
    Painter->setPen(Qt::NoPen);
    // In the name column only bands are filled; the rows keep the tree's own background.
    if (Column == 0) {
        if (r.Kind == pkBand)
            Painter->fillRect(Rect, tcolor(14011096));
        return;
    }
    if (!hoursRow(r.Kind))
        return;
    QColor light, dark;
    rowColours(r, light, dark);
    if (!FormulaView()) {
        // In the normal view odd and even columns alternate between the two colours.
        Painter->fillRect(Rect, Column % 2 == 1 ? light : dark);
        return;
    }
    // In formula view the cell is split in two halves: a cell 91 pixels wide starting at x gives a
    // left half of 45 pixels (x..x+44) and a right half from x+45 to the end.
    QRect left = Rect;
    left.setWidth(Rect.width() / 2);
    QRect right = Rect;
    right.setLeft(left.right() + 1);
    Painter->fillRect(left, light);
    Painter->fillRect(right, r.Kind == pkPlanSubject ? tcolor(10549729) : dark);
}

void TfrmKrv3Plan::vstSubjectsAfterCellPaint(QPainter* Painter, TreeNode* Node, int Column, const QRect& Rect,
                                             const QStyleOptionViewItem& Option) const
{
    const TPlanSubjectItem& r = rec(Node);
    QRect left = Rect;
    left.setWidth(Rect.width() / 2);
    QRect right = Rect;
    right.setLeft(left.right() + 1);
    // A didactic unit shows two marks instead of numbers: the left one when its formula for that
    // parallel is set, the right one when the column's parallel is the unit's DEParallelNum.
    if (r.Kind == pkDidacticUnit && Column >= 1 && Column <= PlanParallels) {
        if (!r.Formula[std::size_t(Column - 1)].isEmpty())
            DrawCentredMark(Painter, left, dmKrv3->imgMarks.pixmap(0));
        if (r.DEParallelNum == vstSubjects->columnTag(Column))
            DrawCentredMark(Painter, right, dmKrv3->imgMarks.pixmap(2));
        return;
    }
    // The numbers are drawn only for hour rows in formula view; the name column is left alone.
    if (!FormulaView() || Column < 1 || !hoursRow(r.Kind))
        return;
    const bool week = WeekView();
    const int p = Column - 1;
    const bool total = Column == kTotalColumn;
    // The left half shows the HF part and the right half the HS part, for a parallel or for the
    // total, by week or by year as the view says.
    const double f = total ? (week ? r.SumHFWeek : r.SumHF) : (week ? r.HFWeek[p] : r.HF[p]);
    const double s = total ? (week ? r.SumHSWeek : r.SumHS) : (week ? r.HSWeek[p] : r.HS[p]);
    QFont font = Option.font;
    // The focused cell of a selected row is written in white so that it stays readable on the
    // selection colour.
    const bool focused = (Option.state & QStyle::State_Selected) && vstSubjects->currentIndex().column() == Column;
    Painter->setPen(focused ? QColor(Qt::white) : Option.palette.color(QPalette::Text));
    if (f > 0) {
        // Each part is drawn bold only for one status value: HF when StatusID is 1 and HS when it
        // is 3.
        font.setBold(Plan.StatusID == 1);
        Painter->setFont(font);
        Painter->drawText(left, Qt::AlignCenter | Qt::TextSingleLine, PlanCalc::NumberText(f));
    }
    if (s > 0) {
        font.setBold(Plan.StatusID == 3);
        Painter->setFont(font);
        Painter->drawText(right, Qt::AlignCenter | Qt::TextSingleLine, PlanCalc::NumberText(s));
    }
}

void TfrmKrv3Plan::FilterDidacticUnit()
{
    // Goes over every node loaded so far; units read later get the same rule in
    // vstSubjectsInitChildren.
    for (TreeNode* n : vstSubjects->nodes()) {
        const TPlanSubjectItem& r = rec(n);
        if (r.Kind == pkDidacticUnit)
            vstSubjects->setNodeVisible(n, (r.InPlan && btnDEInTPFilter->isChecked()) ||
                                               (!r.InPlan && btnDENotInTPFilter->isChecked()));
    }
}

void TfrmKrv3Plan::actPlanYearViewExecute()
{
    btnSubjectView->setIcon(ViewImage(6));
    actPlanYearView->setChecked(true);
    // Only the texts and the painting change between views, so a repaint is enough.
    vstSubjects->viewport()->update();
}

void TfrmKrv3Plan::actPlanWeekViewExecute()
{
    const TPlanWeekTexts weeks = WeekTexts(vstWeeksInYear);
    for (int i = 0; i < 12; ++i) {
        // The week view divides by the weeks in the year, so it is refused while any visible
        // parallel has that value empty, and the year view is checked again.
        if (vstWeeksInYear->isColumnVisible(i) && weeks[std::size_t(i)].isEmpty()) {
            actPlanYearView->setChecked(true);
            qw::Messages::error(QStringLiteral("Не задано количество неделей в году"), QStringLiteral("Ошибка"));
            return;
        }
    }
    btnSubjectView->setIcon(ViewImage(7));
    actPlanWeekView->setChecked(true);
    vstSubjects->viewport()->update();
}

QPixmap TfrmKrv3Plan::ViewImage(int Index)
{
    // Only indexes 6 (year view) and 7 (week view) have pictures; any other gives an empty pixmap.
    const QSize size(24, 24);
    if (Index == 6)
        return Krv3Icons::draw(Krv3Icons::Glyph::Grid, QColor(0x3a6fc4), size);
    if (Index == 7)
        return Krv3Icons::draw(Krv3Icons::Glyph::Clock, QColor(0x6aa84f), size);
    return QPixmap();
}

void TfrmKrv3Plan::btnFormulaViewClick()
{
    vstSubjects->viewport()->update();
}

bool TfrmKrv3Plan::vstSubjectsEditing(TreeNode* Node, int Column) const
{
    // The name and total columns are never edited.
    if (Column < 1 || Column > PlanParallels)
        return false;
    const TPlanSubjectItem& r = rec(Node);
    // A plan subject is editable only directly under a region, not as a copy under a band.
    if (r.Kind == pkPlanSubject)
        return Node->level() == 1 && rec(Node->parent()).Kind == pkRegion;
    // A band is editable only as a root row with CalcType 0; bands that sum or copy other rows are
    // not.
    if (r.Kind == pkBand)
        return Node->level() == 0 && r.CalcType == 0;
    return r.Kind == pkExtraActivity;
}

// Edits are taken in through vstSubjectsNewText; this only marks the plan and recalculates.
void TfrmKrv3Plan::vstSubjectsEdited(TreeNode*, int)
{
    Plan.Modified = true;
    RecalcSums();
    actSavePlanUpdate();
}

bool TfrmKrv3Plan::vstSubjectsNewText(TreeNode* Node, int Column, const QString& Text)
{
    QString a, b, c;
    // The text has to parse into its three parts, and the column has to be a parallel column;
    // otherwise the edit is rejected with an error.
    if (Column < 1 || Column > PlanParallels || !PlanCalc::ParseFormula(Text, a, b, c)) {
        qw::Messages::error(QStringLiteral("Ошибка в формуле"), QStringLiteral("Ошибка"));
        return false;
    }
    // Column - 1 is the index of the parallel in the row's arrays.
    PlanCalc::SetCellFormula(rec(Node), Column - 1, a, b, c);
    Plan.Modified = true;
    RecalcSums();
    actSavePlanUpdate();
    return true;
}

TPlanGrid TfrmKrv3Plan::GridFromTree() const
{
    TPlanGrid grid;
    // Roots are copied in order, which is what GridToTree relies on when it writes back.
    for (int i = 0; i < vstSubjects->rootNodeCount(); ++i) {
        grid.push_back({});
        setIfAny(grid.back(), vstSubjects->rootNode(i));
    }
    return grid;
}

void TfrmKrv3Plan::GridToTree(const TPlanGrid& Grid)
{
    // Rows are matched by position, so the tree must not change between GridFromTree and this
    // call.
    for (int i = 0; i < vstSubjects->rootNodeCount() && std::size_t(i) < Grid.size(); ++i)
        writeBack(Grid[std::size_t(i)], vstSubjects->rootNode(i));
    vstSubjects->viewport()->update();
}

void TfrmKrv3Plan::RecalcSums()
{
    // The sums depend on the weeks in the year, read from the week tree as it is now.
    TPlanGrid grid = GridFromTree();
    PlanCalc::RecalcSums(grid, WeekTexts(vstWeeksInYear));
    GridToTree(grid);
}

// ---- saving ----------------------------------------------------------------------------------

void TfrmKrv3Plan::ShowStoredProperties(const TPlanItemRecType& Stored)
{
    // setText marks the plan modified through leNameChange; SavePlan clears the mark after calling
    // this.
    leName->setText(Stored.Name);
    leSpecName->setText(Stored.Specs);
    if (Stored.ApplyYear != Plan.ApplyYear) {
        seYear->setValue(Stored.ApplyYear);
        if (Stored.ApplyYear <= 0)
            seYear->clear();
        YearEdited = false;
    }
    if (Stored.StatusID != Plan.StatusID)
        TdmKrv3::SelectComboID(cmbPlanStatus, Stored.StatusID);
    Plan.Name = Stored.Name;
    Plan.Specs = Stored.Specs;
    Plan.ApplyYear = Stored.ApplyYear;
    Plan.StatusID = Stored.StatusID;
    Plan.StatusName = cmbPlanStatus->currentText();
    Plan.Info = Stored.Info;
}

bool TfrmKrv3Plan::SavePlan()
{
    // The record sent to the database is filled from the fields; SavePlan then gets it back with
    // the values actually stored.
    TPlanItemRecType rec;
    GetPlanRecord(rec);
    const TPlanWeekTexts weekCount = WeekTexts(vstWeekCount);
    const TPlanWeekTexts weeksInYear = WeekTexts(vstWeeksInYear);
    const TPlanGrid grid = GridFromTree();
    QString err;
    bool deleted = false;
    Krv3PlanReads::TPlanSaveNotes notes;
    // Each piece is passed with its stored snapshot, so only the differences are written; deleted
    // reports a plan removed elsewhere, and notes collects what to re-read or tell the user.
    if (!Krv3PlanReads::SavePlan(rec, StoredPlan, weekCount, StoredWeekCount, weeksInYear, StoredWeeksInYear, grid,
                                 StoredRows, err, &deleted, &notes)) {
        // A plain failure keeps the editor open and everything typed.
        if (!deleted) {
            qw::Messages::error(err, QStringLiteral("Ошибка"));
            return false;
        }
        // Said once: the editor ends, and the plans tree reads its list again.
        qw::Messages::info(err);
        // Plan.Modified is cleared before QDialog::done, so the window closes without the save
        // question; QDialog::done is called directly to skip the override.
        PlanDeleted = true;
        Plan.Modified = false;
        actSavePlanUpdate();
        QDialog::done(2);
        return false;
    }
    // What was written is what the database holds now: a property the user gave way on, or
    // one another workstation changed that this user left alone, shows the stored value.
    if (!Krv3PlanReads::SamePlanProperties(rec, Plan))
        ShowStoredProperties(rec);
    rec.Modified = false;
    StoredPlan = rec;
    // A week snapshot is replaced only when its texts changed, and it is then marked as stored.
    for (auto [texts, stored] : {std::pair{&weekCount, &StoredWeekCount}, std::pair{&weeksInYear, &StoredWeeksInYear}})
        if (*texts != stored->Texts)
            *stored = {*texts, true};
    // Entered rows are merged into the snapshot: a row saved now replaces its old entry, and other
    // entries stay.
    for (const auto& [key, row] : PlanCalc::EnteredRows(grid))
        StoredRows[key] = row;
    // A value kept from another workstation, or a row it took out of the plan, is shown as
    // stored now: the weeks and the grid are read again.
    if (notes.ReadAgain) {
        // Rereading replaces the snapshot of rows as well, and the sums follow the rows read.
        LoadWeeksInYear();
        LoadWeekCount();
        LoadPlanGrid();
        StoredRows = PlanCalc::EnteredRows(GridFromTree());
        RecalcSums();
    }
    Plan.Modified = false;
    actSavePlanUpdate();
    if (!notes.Told.isEmpty())
        qw::Messages::info(notes.Told);
    return true;
}

// Nothing is written when there are no changes.
void TfrmKrv3Plan::actSavePlanExecute()
{
    if (Plan.Modified)
        SavePlan();
}

// Returns false when the caller has to stop: the user cancelled or chose to save and saving
// failed. Keep is true only when the user chose not to save but to go on with the typed values.
bool TfrmKrv3Plan::AskSaveBeforeReading(bool& Keep)
{
    Keep = false;
    if (!Plan.Modified)
        return true;
    const int answer = AskSaveChangesAnswer();
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes)
        return SavePlan();
    Keep = true;
    return true;
}

// Every way of closing comes here; Cancel, or a failed save after Yes, keeps the window open.
void TfrmKrv3Plan::done(int r)
{
    if (Plan.Modified) {
        const int answer = AskSaveChangesAnswer();
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !SavePlan()))
            return;
    }
    QDialog::done(r);
}

// ---- adding and deleting ----------------------------------------------------------------------

void TfrmKrv3Plan::actAddEduSubjectExecute()
{
    // The browser lists subjects to check; subjects the plan already has are passed as linked IDs.
    TfrmKrv3BrowseContainer browser(this);
    browser.setWindowTitle(QStringLiteral("Обзор учебных предметов"));
    auto* frame = new TfrKrv3EduSubjectList(browser.pnl);
    browser.Frame = frame;
    browser.pnl->layout()->addWidget(frame);
    frame->SetCheckMode(true);
    for (int i = 0; i < vstSubjects->rootNodeCount(); ++i) {
        TreeNode* region = vstSubjects->rootNode(i);
        if (rec(region).Kind != pkRegion)
            continue;
        for (int j = 0; j < region->childCount(); ++j)
            if (rec(region->child(j)).Kind == pkPlanSubject)
                frame->AddLinkedID(rec(region->child(j)).SubjectID);
    }
    frame->Initialize();
    // The stage ID is always 1 here, whatever the plan's stage.
    frame->SetEduStageID(1);
    frame->SetPlanID(Plan.ID);
    frame->SetMetaprogramID(Plan.MetaprogramID);
    if (browser.exec() != QDialog::Accepted)
        return;
    // The grid is read again below: what was typed is saved first when the user says so,
    // and stays on screen when the database refuses it or the user keeps it unsaved.
    bool keep = false;
    if (!AskSaveBeforeReading(keep))
        return;
    // Taken before the grid is read again, so the typed hours can be put back if the user keeps
    // them.
    const TPlanStoredRows typed = PlanCalc::EnteredRows(GridFromTree());
    for (TreeNode* n : frame->vst->checkedNodes()) {
        QString err;
        // A refused subject shows its error and the others are still added.
        if (!dmKrv3->AddEduSubject(Plan.ID, n->record<T3SubjectItem>().ID, err))
            qw::Messages::error(err, QStringLiteral("Ошибка"));
    }
    LoadPlanGrid();
    TPlanGrid grid = GridFromTree();
    // The snapshot is taken from the rows read back; the typed hours carried over afterwards count
    // as changes.
    StoredRows = PlanCalc::EnteredRows(grid);
    if (keep) {
        PlanCalc::CarryEnteredHours(typed, grid);
        GridToTree(grid);
    }
    RecalcSums();
}

void TfrmKrv3Plan::actExtraStudyExecute()
{
    TfrmKrv3EditorContainer editor(this);
    editor.btnOk->setText(QStringLiteral("Выбрать"));
    editor.btnOk->show();
    auto* frame = new TfrKrv3ExtraStudy(editor.pnl);
    editor.Frame = frame;
    editor.pnl->layout()->addWidget(frame);
    frame->SetCaption(QStringLiteral("Внеурочная деятельность"));
    editor.setWindowTitle(QStringLiteral("Внеурочная деятельность"));
    editor.BuildToolbar(frame->editActions());
    frame->SetCheckMode(true);
    frame->Initialize();
    TreeNode* band = FindExtraBand();
    // Without an extracurricular band the dialog is never shown.
    if (!band)
        return;
    // The directions and activities are loaded so that the activities already in the plan are
    // passed to the dialog.
    vstSubjects->loadChildren(band);
    for (int i = 0; i < band->childCount(); ++i) {
        TreeNode* d = band->child(i);
        vstSubjects->loadChildren(d);
        for (int j = 0; j < d->childCount(); ++j)
            frame->AddLinkedID(rec(d->child(j)).ID);
    }
    if (editor.exec() != QDialog::Accepted)
        return;
    // The band is read again below, as on adding subjects.
    bool keep = false;
    if (!AskSaveBeforeReading(keep))
        return;
    const TPlanStoredRows typed = PlanCalc::EnteredRows(GridFromTree());
    const QList<TreeNode*> checked = frame->vst->checkedNodes();
    // The band is marked expandable before the activities are added, so reloadChildren reads them.
    if (!checked.isEmpty())
        vstSubjects->setHasChildren(band, true);
    for (TreeNode* n : checked) {
        const T3ExtraStudy& a = n->record<T3ExtraStudy>();
        QString err;
        // Only checked items of kind 33 are added to the plan; any other kind is skipped.
        if (a.Kind == 33 && !dmKrv3->AddExtraStudyVsPlan(a.ID, Plan.ID, err))
            qw::Messages::error(err, QStringLiteral("Ошибка"));
    }
    vstSubjects->reloadChildren(band);
    // The activities carry the hours that the sums and the next save take in.
    for (int i = 0; i < band->childCount(); ++i)
        vstSubjects->loadChildren(band->child(i));
    TPlanGrid grid = GridFromTree();
    // Only extracurricular rows enter the snapshot, since only they were read again from the
    // database; other rows keep their stored state.
    for (const auto& [key, row] : PlanCalc::EnteredRows(grid))
        if (row.Kind == pkExtraActivity)
            StoredRows[key] = row;
    if (keep) {
        PlanCalc::CarryEnteredHours(typed, grid);
        GridToTree(grid);
    }
    RecalcSums();
}

// Deletes the children of Parent of ChildKind one by one; rows whose deletion the database
// refused stay (their errors shown), and Parent goes when it is left without children.
void TfrmKrv3Plan::deleteRows(TreeNode* Parent, std::uint8_t ChildKind, bool RemoveEmptyParent)
{
    const std::uint8_t dmKind = ChildKind == pkExtraActivity ? 33 : 34;
    const int planId = ChildKind == pkExtraActivity ? Plan.ID : 0;
    QList<TreeNode*> rows;
    for (int i = 0; i < Parent->childCount(); ++i)
        if (rec(Parent->child(i)).Kind == ChildKind)
            rows << Parent->child(i);
    for (TreeNode* n : rows) {
        QString err;
        if (dmKrv3->DeletePlanItem(rec(n).ID, planId, dmKind, err))
            vstSubjects->deleteNode(n);
        else
            qw::Messages::error(err, QStringLiteral("Ошибка"));
    }
    if (RemoveEmptyParent && Parent->childCount() == 0)
        vstSubjects->deleteNode(Parent);
}

void TfrmKrv3Plan::actDeletePlanItemExecute()
{
    TreeNode* n = vstSubjects->focusedNode();
    if (!n)
        return;
    const std::uint8_t kind = rec(n).Kind;
    // Only regions, plan subjects, directions and activities can be deleted.
    if (kind != pkPlanSubject && kind != pkRegion && kind != pkExtraDirection && kind != pkExtraActivity)
        return;
    // A plan subject under a band is a copy and cannot be deleted from there.
    if (kind == pkPlanSubject && (!n->parent() || rec(n->parent()).Kind != pkRegion))
        return;
    if (!qw::Messages::askYesNo(QStringLiteral("Удалить элемент?"), QStringLiteral("Запрос")))
        return;
    // A region or direction is deleted through its children and goes itself once none is left.
    if (kind == pkRegion || kind == pkExtraDirection) {
        // Every row to delete is in the grid already: a region's subjects come with it, and
        // a direction's activities are read with the grid and with every reading of the band,
        // because the sums and the save need their hours.
        deleteRows(n, kind == pkRegion ? pkPlanSubject : pkExtraActivity, true);
        ReloadReferencingBands();
        RecalcSums();
        return;
    }
    TreeNode* parent = n->parent();
    QString err;
    // The kind code and plan ID passed match the ones deleteRows uses for the same rows.
    const bool ok = kind == pkPlanSubject ? dmKrv3->DeletePlanItem(rec(n).ID, 0, 34, err)
                                          : dmKrv3->DeletePlanItem(rec(n).ID, Plan.ID, 33, err);
    if (!ok) {
        qw::Messages::error(err, QStringLiteral("Ошибка"));
        return;
    }
    vstSubjects->deleteNode(n);
    // A parent left without children is removed from the tree.
    if (parent && parent->childCount() == 0)
        vstSubjects->deleteNode(parent);
    // The copies of a deleted row under bands of referenced items go with it.
    ReloadReferencingBands();
    RecalcSums();
}

// ---- prints ---------------------------------------------------------------------------------

void TfrmKrv3Plan::actPrintExecute()
{
    // The report reads the database: what was not saved is not printed.
    TPlanItemRecType plan;
    // GetPlanRecord also writes the field values into Plan, although the report reads the
    // database.
    GetPlanRecord(plan);
    if (dmKrv3Reports)
        dmKrv3Reports->ShowEduPlan(plan.EduStageID, plan.MetaprogramID, plan.ID, this);
}

// The visible parallels are listed by tag in column order, together with the view switches.
PlanCrossTab::View TfrmKrv3Plan::CrossView() const
{
    PlanCrossTab::View v;
    for (int c = 1; c <= PlanParallels; ++c)
        if (vstSubjects->isColumnVisible(c))
            v.Parallels.push_back(vstSubjects->columnTag(c));
    v.Week = WeekView();
    v.Formula = FormulaView();
    return v;
}

QStringList TfrmKrv3Plan::BuildCrossRow(const TPlanSubjectItem& Row) const
{
    // Gives the cells PlanCrossTab builds for one row in the current view.
    return PlanCrossTab::HourCells(Row, CrossView());
}

qw::PreparedReport TfrmKrv3Plan::PrepareCrossTab()
{
    const PlanCrossTab::View view = CrossView();
    // The rows come from the grid as it stands, unsaved hours included.
    const std::vector<PlanCrossTab::Row> rows = PlanCrossTab::Rows(GridFromTree(), view);
    // The dataset is owned here and stays alive until prepare has finished with it.
    const std::unique_ptr<qw::MemoryDataSource> cross = PlanCrossTab::Dataset(rows, view);
    const qw::ReportTemplate layout = PlanCrossTab::Layout(frxReport1, view);
    TPlanItemRecType plan;
    GetPlanRecord(plan);
    qw::ReportContext ctx;
    ctx.datasets.insert(QStringLiteral("Cross1"), cross.get());
    // What the title band shows is put in as it is: a bracket in a name is text.
    ctx.afterData = [&](qw::ReportHookContext& h) {
        qw::ObjectState* o = h.object();
        if (!o)
            return;
        if (o->name == QLatin1String("memPlanName"))
            o->text = plan.Name;
        else if (o->name == QLatin1String("memSpecs"))
            o->text = plan.Specs;
        else if (o->name == QLatin1String("memStatus"))
            o->text = cmbPlanStatus->currentText();
        else if (o->name == QLatin1String("memYear"))
            o->text = plan.ApplyYear > 0 ? QString::number(plan.ApplyYear) : QString();
        else if (o->name == QLatin1String("memWeekCount"))
            o->text.clear();
    };
    qw::PreparedReport pages;
    qw::ReportEngine::prepare(layout, ctx, pages);
    return pages;
}

void TfrmKrv3Plan::actPrintCrossTabExecute()
{
    TdmKrv3Reports::Preview(PrepareCrossTab(), this);
}

void TfrmKrv3Plan::actPrintUnusedDEReportExecute()
{
    TreeNode* n = vstSubjects->focusedNode();
    // The report needs a focused thematic plan and the reports module.
    if (!n || rec(n).Kind != pkThemePlan || !dmReports)
        return;
    // The thematic plan's row hangs under its plan subject, the model subject it plans.
    TreeNode* subject = n->parent();
    const TPlanSubjectItem none;
    // A thematic plan without a parent takes an empty subject, so the report gets its default ID
    // and an empty name.
    const TPlanSubjectItem& owner = subject ? rec(subject) : none;
    dmReports->ShowUnusedDEs(owner.SubjectID, rec(n).ID, owner.Name, rec(n).Name, this);
}
