/*
 * Edits one thematic plan in a dialog with two pages: the plan's properties, and a lazily read
 * tree of grade (parallel) nodes, their themes, each theme's units with sub-items, fixed
 * requirement groups and work groups. CreateThemesPlanForm registers the window as the plan
 * editor. LoadThemePlan fills both pages, and each field handler writes into Plan and marks the
 * window modified. Tree edits set Changed on records and on their theme; SavePlan writes the
 * changed themes and their children in one write scope and copies back what was stored only after
 * the commit. Deletions go to the database at once, and then the siblings or the whole stored plan
 * are read again.
 */
#include "planning/TfrmThemesPlan.h"
#include "planning/TdmReports.h"
#include "planning/PlanEditorFrame.h"

#include "model/Krv3Icons.h"
#include "model/Krv3Reads.h"
#include "model/Krv3TextLength.h"
#include "model/Krv3Widgets.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3Subjects.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "planning/TfrKrv3ThemePlans.h"
#include "planning/TfrmPlanInfo.h"
#include "planning/TfrmThemeProp.h"
#include "planning/TfrmThemeSubItem.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlCommand.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SpinTyping.h"
#include "platform/ui/PlainText.h"
#include "platform/ui/VirtualTree.h"
#include "platform/ui/StoredQuestion.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <set>

// The single window. CreateThemesPlanForm replaces it, and the destructor clears it when it points
// to the window being destroyed.
TfrmThemesPlan* frmThemesPlan = nullptr;

namespace {

using qw::TreeNode;

// rec and crec give a node's TThemePlanItem. crec casts away const only to reach the same
// accessor, and returns the record read-only for the const display callbacks.
TThemePlanItem& rec(TreeNode* n) { return n->record<TThemePlanItem>(); }
const TThemePlanItem& crec(const TreeNode* n) { return const_cast<TreeNode*>(n)->record<TThemePlanItem>(); }

// A colour as the designer gives it: red in the low byte.
QColor tcolor(int c) { return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); }

// A fixed child of a theme: its kind and its caption, stored as UTF-8 and converted with fromUtf8
// when the node is made.
struct Group {
    std::uint8_t Kind;
    const char* Name;
};
// The fixed groups of a theme after its units, in their order; the two requirement groups
// sit inside the first one.
const Group kGroups[] = {{31, "Результаты освоения учебной программы"},
                         {34, "Характеристика деятельности учащихся"},
                         {36, "УУД"},
                         {35, "Цели формирования УУД"},
                         {15, "Практические и лабораторные работы"},
                         {20, "Другие виды работ"},
                         {16, "Контрольные работы"}};
const Group kResultGroups[] = {{32, "Выпускник научится..."}, {33, "Выпускник получит возможность..."}};

// Maps a work or work-group kind to the leveltype of KRV_THEMEITEMS: 17 and 15 give 4, 18 and 16
// give 5, and every other kind gives 6. workKind goes back from a level to a work kind, e.g.
// workKind(workLevel(16)) = workKind(5) = 18.
int workLevel(std::uint8_t kind) { return kind == 17 || kind == 15 ? 4 : kind == 18 || kind == 16 ? 5 : 6; }
std::uint8_t workKind(int level) { return level == 4 ? 17 : level == 5 ? 18 : 21; }
// Kind ranges tested throughout the file: works are 17, 18 and 21, units 3 to 5, and sub-items 22
// to 24.
bool isWork(std::uint8_t k) { return k == 17 || k == 18 || k == 21; }
bool isUnit(std::uint8_t k) { return k == 3 || k == 4 || k == 5; }
bool isSubItem(std::uint8_t k) { return k >= 22 && k <= 24; }

// A sub-item as messages name it, and its wording as read (what its save checks against).
QString subItemText(const TThemePlanItem& r)
{
    return QStringLiteral("элемент дидактической единицы «%1»").arg(r.Name);
}
QVariantMap subItemRead(qw::SqlCommand& q)
{
    return {{QStringLiteral("name"), q.fieldByName(QStringLiteral("name")).value()}};
}

// A write of a sub-item (its id bound, and its name when given) in the unit of work that
// runs; false with the database's text.
bool writeSubItem(const QString& Sql, const TThemePlanItem& Item, bool WithName, QString& ErrMsg)
{
    try {
        // The parameters are cleared before binding, so no value bound by an earlier use of the
        // returned command stays set.
        qw::SqlCommand& q = dmKrv3->Statement(Sql);
        q.clearParams();
        q.setParam(QStringLiteral("id"), Item.ItemID);
        // The delete passes WithName false and binds only the id.
        if (WithName)
            q.setParam(QStringLiteral("name"), Item.Name);
        q.execQuery();
        q.close();
        return true;
    } catch (const qw::DbError& e) {
        ErrMsg = e.message();
        return false;
    }
}

} // namespace

// Replaces any earlier window and registers a callback with the plan list. The callback loads the
// chosen plan, runs the dialog modally and copies Plan back into the caller's record, whatever
// result the dialog ends with.
void CreateThemesPlanForm()
{
    delete frmThemesPlan;
    frmThemesPlan = new TfrmThemesPlan();
    TfrKrv3ThemePlans::SetPlanEditor([](T3ThemePlan& Plan) {
        // The window may have been deleted after the callback was registered. The destructor nulls
        // the pointer, so this check sees that.
        if (!frmThemesPlan)
            return;
        frmThemesPlan->LoadThemePlan(Plan);
        frmThemesPlan->exec();
        Plan = frmThemesPlan->Plan;
    });
}

// ---- the window ------------------------------------------------------------------------------

TfrmThemesPlan::TfrmThemesPlan(QWidget* owner) : QDialog(owner), imgTree(Krv3Icons::makeThemePlanList())
{
    setObjectName(QStringLiteral("frmThemesPlan"));
    setWindowTitle(QStringLiteral("Тематическое планирование"));
    resize(1000, 650);
    // The shared editor frame supplies the toolbar, the page widget and the Close button; the two
    // tabs are added to its pages below.
    const PlanEditorFrame frame = BuildPlanEditorFrame(this, QStringLiteral("Тематический план"),
                                                       QStringLiteral("pcThemePlan"));
    ToolBar1 = frame.ToolBar;
    pcThemePlan = frame.Pages;
    btnClose = frame.Close;
    actSave = ToolBar1->addAction(QStringLiteral("Сохранить изменения"));
    actSave->setObjectName(QStringLiteral("actSave"));
    dropPrint = new QMenu(this);
    dropPrint->setObjectName(QStringLiteral("dropPrint"));
    actPrintAllThemePlan = dropPrint->addAction(QStringLiteral("Печать"));
    actPrintAllThemePlan->setObjectName(QStringLiteral("actPrintAllThemePlan"));
    actPrintTitle = dropPrint->addAction(QStringLiteral("Печать титульного листа"));
    actPrintTitle->setObjectName(QStringLiteral("actPrintTitle"));
    actPrintThemePlan = dropPrint->addAction(QStringLiteral("Печать тем"));
    actPrintThemePlan->setObjectName(QStringLiteral("actPrintThemePlan"));
    // The split button runs the full print by default, and its menu also offers the title page and
    // the theme print.
    dropPrint->setDefaultAction(actPrintAllThemePlan);
    btnPrint = new QToolButton;
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setDefaultAction(actPrintAllThemePlan);
    btnPrint->setMenu(dropPrint);
    btnPrint->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar1->addWidget(btnPrint);
    // The properties page must exist before SetReadOnly, which walks its children, and the tree
    // must exist before UpdateActions, which reads the tree's focused node.
    buildPropertiesPage();
    buildItemsPage();
    // Close calls reject, which goes through the overridden done() and so still asks about unsaved
    // changes.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    connect(actSave, &QAction::triggered, this, &TfrmThemesPlan::actSaveExecute);
    connect(actPrintAllThemePlan, &QAction::triggered, this, &TfrmThemesPlan::actPrintAllThemePlanExecute);
    connect(actPrintTitle, &QAction::triggered, this, &TfrmThemesPlan::actPrintTitleExecute);
    connect(actPrintThemePlan, &QAction::triggered, this, &TfrmThemesPlan::actPrintThemePlanExecute);

    // The picker of didactic units: the plan's subject in check mode.
    DEBrowser = new TfrmKrv3BrowseContainer(this);
    DEBrowser->setWindowTitle(QStringLiteral("Обзор дидактических единиц"));
    frDESubjects = new TfrKrv3Subjects(DEBrowser);
    DEBrowser->pnl->layout()->addWidget(frDESubjects);
    DEBrowser->Frame = frDESubjects;
    frDESubjects->SetCheckMode(true);
    // The stage is set once here; LoadThemePlan later narrows the picker to the plan's metaprogram
    // and subject.
    frDESubjects->SetEduStageID(1);

    // The window starts read-only with nothing loaded, until LoadThemePlan calls
    // SetReadOnly(false).
    SetReadOnly(true);
    UpdateActions();
}

TfrmThemesPlan::~TfrmThemesPlan()
{
    // The global pointer is cleared only while it still points here, so destroying some other
    // instance leaves the registered window in place.
    if (frmThemesPlan == this)
        frmThemesPlan = nullptr;
}

// Lays out the plan's properties as a form. The first three rows are read-only and show where the
// plan belongs; the remaining fields edit Plan through the change handlers connected at the end.
void TfrmThemesPlan::buildPropertiesPage()
{
    tsThemePlanProperties = new QWidget;
    tsThemePlanProperties->setObjectName(QStringLiteral("tsThemePlanProperties"));
    pcThemePlan->addTab(tsThemePlanProperties, QStringLiteral("Свойства"));
    auto* v = new QVBoxLayout(tsThemePlanProperties);
    auto* form = new QFormLayout;
    // An edit holds no more than its column of the plan (Krv3TextLength).
    auto line = [&](QLineEdit*& edit, const char* name, const QString& label, bool readOnly,
                    int maxLength = Krv3TextLength::Name) {
        edit = Krv3Widgets::nameEdit(nullptr, name, maxLength);
        edit->setReadOnly(readOnly);
        form->addRow(label, edit);
    };
    line(edTPStageName, "edTPStageName", QStringLiteral("Ступень образования:"), true);
    line(edTPPlanName, "edTPPlanName", QStringLiteral("Учебный план:"), true);
    line(edTPSubjectName, "edTPSubjectName", QStringLiteral("Предмет:"), true);
    line(leThemePlanName, "leThemePlanName", QStringLiteral("Название"), false);
    // UpdateActions enables the two browse actions only when the combo's current index is above 0.
    cbTPStaffName = new QComboBox;
    cbTPStaffName->setObjectName(QStringLiteral("cbTPStaffName"));
    form->addRow(QStringLiteral("Обеспечение"), cbTPStaffName);
    seYear = new QSpinBox;
    seYear->setObjectName(QStringLiteral("seYear"));
    // QSpinBox clamps any year set outside this range to the nearest bound.
    seYear->setRange(2000, 2050);
    form->addRow(QStringLiteral("Год внедрения"), seYear);
    line(leFIO, "leFIO", QStringLiteral("ФИО учителя"), false, Krv3TextLength::ShortName);
    line(leTeacherCategory, "leTeacherCategory", QStringLiteral("Квалификационная категория учителя"), false,
         Krv3TextLength::ShortName);

    actBrowseStudyProgram = new QAction(QStringLiteral("Выбрать..."), this);
    actBrowseStudyProgram->setObjectName(QStringLiteral("actBrowseStudyProgram"));
    actBrowseStudyProgram->setToolTip(QStringLiteral("Выбрать учебную программу из списка обеспечения"));
    actBrowseSubjectSystem = new QAction(QStringLiteral("Выбрать..."), this);
    actBrowseSubjectSystem->setObjectName(QStringLiteral("actBrowseSubjectSystem"));
    actBrowseSubjectSystem->setToolTip(QStringLiteral("Выбор учебника (комплекса учебников) из списка обечпечения"));
    // A tool button would drop the ellipsis of the caption.
    for (QAction* a : {actBrowseStudyProgram, actBrowseSubjectSystem})
        a->setIconText(a->text());
    // Puts an edit and a tool button bound to the given action on one form row, and the edit takes
    // the spare width.
    auto browseRow = [&](QLineEdit*& edit, const char* name, const QString& label, QToolButton*& button,
                         const char* buttonName, QAction* action) {
        edit = Krv3Widgets::nameEdit(nullptr, name, Krv3TextLength::Name);
        button = new QToolButton;
        button->setObjectName(QLatin1String(buttonName));
        button->setDefaultAction(action);
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(button);
        form->addRow(label, row);
    };
    browseRow(leStudyProgram, "leStudyProgram", QStringLiteral("Составлен в соответствии с учебной программой"),
              btnBrowseStudyProgram, "btnBrowseStudyProgram", actBrowseStudyProgram);
    // Only the textbook row shows its browse button.
    btnBrowseStudyProgram->hide();
    line(leProgramEditor, "leProgramEditor", QStringLiteral("утвержденной (когда и кем)"), false);
    browseRow(leSubjectSystem, "leSubjectSystem", QStringLiteral("Учебник (комплекс учебников)"),
              btnBrowseSubjectComplex, "btnBrowseSubjectComplex", actBrowseSubjectSystem);
    btnPlanInfo = new QPushButton(QStringLiteral("Пояснительная записка..."));
    btnPlanInfo->setObjectName(QStringLiteral("btnPlanInfo"));
    btnPlanInfo->setAutoDefault(false);  // Enter in the fields above must not open the note
    form->addRow(QString(), btnPlanInfo);
    v->addLayout(form);
    v->addStretch();

    // Each handler below copies its field into Plan and marks the window modified. ResetEditor
    // blocks these signals, so its clearing marks nothing as changed.
    connect(leThemePlanName, &QLineEdit::textChanged, this, [this] {
        Plan.Name = leThemePlanName->text();
        cbTPStaffName->setToolTip(qw::plainToolTip(cbTPStaffName->currentText()));
        setModified();
    });
    connect(cbTPStaffName, &QComboBox::currentIndexChanged, this, [this] {
        cbTPStaffName->setToolTip(qw::plainToolTip(cbTPStaffName->currentText()));
        setModified();
    });
    connect(leFIO, &QLineEdit::textChanged, this, [this] {
        Plan.TeacherName = leFIO->text();
        setModified();
    });
    connect(leTeacherCategory, &QLineEdit::textChanged, this, [this] {
        Plan.TeacherCategory = leTeacherCategory->text();
        setModified();
    });
    // The year the box shows typed over itself is set too: over a plan stored without a
    // year, or with one the box cannot show, it is the user's choice.
    const auto yearSet = [this] {
        Plan.ApplyYear = seYear->value();
        setModified();
    };
    connect(seYear, &QSpinBox::valueChanged, this, yearSet);
    qw::OnValueTyped(seYear, this, yearSet);
    // What is typed into the provision fields is kept in the plan, so a save stores it.
    connect(leStudyProgram, &QLineEdit::textChanged, this, [this] {
        Plan.StudyProgram = leStudyProgram->text();
        setModified();
    });
    connect(leProgramEditor, &QLineEdit::textChanged, this, [this] {
        Plan.ProgramEditor = leProgramEditor->text();
        setModified();
    });
    connect(leSubjectSystem, &QLineEdit::textChanged, this, [this] {
        Plan.SubjectSystem = leSubjectSystem->text();
        setModified();
    });
    connect(btnPlanInfo, &QPushButton::clicked, this, &TfrmThemesPlan::btnPlanInfoClick);
}

// Builds the content page. It has a text-only toolbar whose add button changes its caption, tag
// and icon with the focused node (see UpdateActions). It also has a virtual tree that asks this
// window, through callbacks, for children, text, icons, hints and cell backgrounds.
void TfrmThemesPlan::buildItemsPage()
{
    tsThemePlanItems = new QWidget;
    tsThemePlanItems->setObjectName(QStringLiteral("tsThemePlanItems"));
    pcThemePlan->addTab(tsThemePlanItems, QStringLiteral("Содержание"));
    auto* v = new QVBoxLayout(tsThemePlanItems);
    tbThemeItems = new QToolBar;
    tbThemeItems->setObjectName(QStringLiteral("tbThemeItems"));
    tbThemeItems->setToolButtonStyle(Qt::ToolButtonTextOnly);
    v->addWidget(tbThemeItems);

    auto action = [this](QAction*& a, const char* name, const QString& caption) {
        a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
    };
    action(actNewTheme, "actNewTheme", QStringLiteral("Новая тема"));
    action(actImportThemes, "actImportThemes", QStringLiteral("Копировать из плана..."));
    action(actEditItem, "actEditItem", QStringLiteral("Изменить элемент"));
    action(actAddItem, "actAddItem", QStringLiteral("Добавить дидактическую единицу"));
    action(actItemUp, "actItemUp", QStringLiteral("Переместить выше"));
    action(actItemDown, "actItemDown", QStringLiteral("Переместить вниз"));
    action(actDeleteItem, "actDeleteItem", QStringLiteral("Удалить элемент"));
    // The two buttons that change what they do show their picture beside the caption; the
    // rest of the toolbar is text only.
    actNewTheme->setIcon(imgTree.icon(4));
    actAddItem->setIcon(imgTree.icon(10));
    // actNewThemeExecute sets the new-theme action as the default again, so the button keeps
    // starting a new theme even after the menu was used.
    dropNewItem = new QMenu(this);
    dropNewItem->setObjectName(QStringLiteral("dropNewItem"));
    dropNewItem->addAction(actNewTheme);
    dropNewItem->addAction(actImportThemes);
    dropNewItem->setDefaultAction(actNewTheme);
    btnNewTheme = new QToolButton;
    btnNewTheme->setObjectName(QStringLiteral("btnNewTheme"));
    btnNewTheme->setDefaultAction(actNewTheme);
    btnNewTheme->setMenu(dropNewItem);
    btnNewTheme->setPopupMode(QToolButton::MenuButtonPopup);
    btnNewTheme->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbThemeItems->addWidget(btnNewTheme);
    tbThemeItems->addAction(actEditItem);
    tbAddItem = new QToolButton;
    tbAddItem->setObjectName(QStringLiteral("tbAddItem"));
    tbAddItem->setDefaultAction(actAddItem);
    tbAddItem->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbThemeItems->addWidget(tbAddItem);
    tbThemeItems->addAction(actItemUp);
    tbThemeItems->addAction(actItemDown);
    tbThemeItems->addAction(actDeleteItem);

    vstTPItems = new qw::VirtualTree;
    vstTPItems->setObjectName(QStringLiteral("vstTPItems"));
    v->addWidget(vstTPItems, 1);
    vstTPItems->addColumn(QStringLiteral("Название"), 500);
    vstTPItems->addColumn(QStringLiteral("Номер"), 60, Qt::AlignCenter);
    vstTPItems->addColumn(QStringLiteral("Часы"), 80, Qt::AlignCenter);
    vstTPItems->addColumn(QStringLiteral("Уровень включения"), 120);
    vstTPItems->addColumn(QStringLiteral("Доступность"), 100);
    vstTPItems->addColumn(QStringLiteral("Тип"), 100);
    vstTPItems->addColumn(QStringLiteral("Размещение"), 200);
    // Columns 3 to 6 start hidden; vstTPItemsGetText still fills them for units and results.
    for (int c = 3; c <= 6; ++c)
        vstTPItems->setColumnVisible(c, false);
    vstTPItems->setImages(imgTree);
    // A node's children are read only when the node is first expanded or when ensureLoaded asks
    // for them; vstTPItemsInitChildren picks what to read from the parent's kind.
    vstTPItems->setOnInitChildren([this](TreeNode* n) { vstTPItemsInitChildren(n); });
    vstTPItems->setOnGetText([this](TreeNode* n, int c) { return vstTPItemsGetText(n, c); });
    vstTPItems->setOnGetImageIndex([this](TreeNode* n, int c) { return vstTPItemsGetImageIndex(n, c); });
    vstTPItems->setOnGetHint([this](TreeNode* n, int c) { return vstTPItemsGetHint(n, c); });
    vstTPItems->setOnBeforeCellPaint([this](QPainter* p, TreeNode* n, int c, const QRect& r,
                                            const QStyleOptionViewItem&) { vstTPItemsBeforeCellPaint(p, n, c, r); });
    // Every move of the focus recomputes which actions apply to the newly focused node.
    connect(vstTPItems, &qw::VirtualTree::focusChanged, this, [this] { UpdateActions(); });

    connect(actNewTheme, &QAction::triggered, this, &TfrmThemesPlan::actNewThemeExecute);
    connect(actImportThemes, &QAction::triggered, this, &TfrmThemesPlan::actImportThemesExecute);
    connect(actEditItem, &QAction::triggered, this, &TfrmThemesPlan::actEditItemExecute);
    connect(actAddItem, &QAction::triggered, this, &TfrmThemesPlan::actAddItemExecute);
    connect(actItemUp, &QAction::triggered, this, &TfrmThemesPlan::actItemUpExecute);
    connect(actItemDown, &QAction::triggered, this, &TfrmThemesPlan::actItemDownExecute);
    connect(actDeleteItem, &QAction::triggered, this, &TfrmThemesPlan::actDeleteItemExecute);
}

// Marks the plan as changed and refreshes the actions, which enables Save.
void TfrmThemesPlan::setModified()
{
    Modified = true;
    UpdateActions();
}

// ---- loading ---------------------------------------------------------------------------------

void TfrmThemesPlan::SetReadOnly(bool Value)
{
    // Every widget of the properties page is disabled, and then the note button is turned back on.
    // A read-only plan's note can still be opened, because btnPlanInfoClick passes ReadOnly on to
    // the note editor.
    ReadOnly = Value;
    for (QWidget* w : tsThemePlanProperties->findChildren<QWidget*>())
        w->setEnabled(!Value);
    btnPlanInfo->setEnabled(true);
    UpdateActions();
}

// Clears the properties without marking anything modified, then rebuilds the tree's roots: one
// node per grade of the plan's stage, named with a Roman numeral followed by " класс". Stage 2
// gives grades 5–9, stage 3 gives 10–11, and any other stage gives 1–4. For example, stage 3 makes
// two roots numbered 10 and 11.
void TfrmThemesPlan::ResetEditor()
{
    const QSignalBlocker b1(leThemePlanName), b2(cbTPStaffName), b3(seYear), b4(leFIO), b5(leTeacherCategory),
        b6(leStudyProgram), b7(leProgramEditor), b8(leSubjectSystem);
    leThemePlanName->clear();
    if (cbTPStaffName->count() > 0)
        cbTPStaffName->setCurrentIndex(0);
    // The year box starts at the current year; ShowPlanFields replaces it only when the plan has a
    // year.
    seYear->setValue(QDate::currentDate().year());
    for (QLineEdit* e : {leFIO, leTeacherCategory, leStudyProgram, leProgramEditor, leSubjectSystem})
        e->clear();
    vstTPItems->clear();
    int first = 1, last = 4;
    if (Plan.EduStageID == 2) {
        first = 5;
        last = 9;
    } else if (Plan.EduStageID == 3) {
        first = 10;
        last = 11;
    }
    for (int p = first; p <= last; ++p) {
        TThemePlanItem r;
        r.Kind = kParallel;
        r.Num = p;
        TdmKrv3::RomanNumeral(p, r.Name);
        r.Name += QStringLiteral(" класс");
        addNode(nullptr, r);
    }
    // The rebuilt tree and the emptied fields count as unchanged.
    Modified = false;
    UpdateActions();
}

// Copies the plan, resets the editor and fills the properties and the unit picker. For a plan
// already stored (IsNew 0), the grade nodes also get their theme sums. StoredPlan is taken last,
// so it matches what was loaded; a later reload goes back to it.
void TfrmThemesPlan::LoadThemePlan(const T3ThemePlan& Value)
{
    Plan = Value;
    PlanDeleted = false;
    ResetEditor();
    if (Plan.ID < 0)
        Plan.ID = dmKrv3->GenThemePlansID();
    QString err;
    edTPStageName->setText(dmKrv3->GetEduStageName(Plan.EduStageID, err));
    edTPPlanName->clear();
    edTPSubjectName->setText(Plan.SubjectName);
    setWindowTitle(Plan.Name);
    ShowPlanFields(Plan);

    frDESubjects->SetMetaprogramID(Plan.MetaprogramID);
    frDESubjects->SetSubjectID(Plan.SubjectID);
    frDESubjects->SetSingleSubject(true);
    frDESubjects->Initialize();

    // The window becomes editable before the sums are read; LoadThemeSums resets Modified
    // afterwards.
    SetReadOnly(false);
    if (Plan.IsNew == 0)
        LoadThemeSums();
    StoredPlan = Plan;
    UpdateActions();
}

// Fills the property edits. Each setText fires a handler that writes a single field into Plan, so
// the last line puts the whole given plan back over those partial writes.
void TfrmThemesPlan::ShowPlanFields(const T3ThemePlan& Value)
{
    // The fields are filled from a copy: each change handler writes back into Plan.
    const T3ThemePlan shown = Value;
    leThemePlanName->setText(shown.Name);
    leFIO->setText(shown.TeacherName);
    if (shown.ApplyYear > 0)
        seYear->setValue(shown.ApplyYear);
    leTeacherCategory->setText(shown.TeacherCategory);
    leStudyProgram->setText(shown.StudyProgram);
    leProgramEditor->setText(shown.ProgramEditor);
    leSubjectSystem->setText(shown.SubjectSystem);
    // A plan stored without a year keeps none until the user picks one: the spin box only shows
    // this year.
    Plan = shown;
}

// Counts the stored themes of one grade of a plan. The result stays 0 when the read yields no row.
int TfrmThemesPlan::CountThemes(int ThemePlanID, int ParallelNum)
{
    int count = 0;
    Krv3ReadRows(
        QStringLiteral("select count(id) from krv_getthemes(:themeplanid) where parallelnum = :parallelnum"),
        [&](qw::SqlCommand& q) {
            q.setParam(QStringLiteral("themeplanid"), ThemePlanID);
            q.setParam(QStringLiteral("parallelnum"), ParallelNum);
        },
        [&](qw::SqlCommand& q) { count = q.field(0).asInteger(); });
    return count;
}

// For each grade root, marks the node expandable only when it has stored themes, and sets
// ThemeHours to their stored total, or 0 when there are none. ReadGroup keeps all these reads in
// one transaction. The hours column of a grade then shows its Hours over its ThemeHours.
void TfrmThemesPlan::LoadThemeSums()
{
    const TdmKrv3::ReadGroup reads(*dmKrv3);
    for (int i = 0; i < vstTPItems->rootNodeCount(); ++i) {
        TreeNode* n = vstTPItems->rootNode(i);
        TThemePlanItem& r = rec(n);
        if (CountThemes(Plan.ID, r.Num) >= 1) {
            vstTPItems->setHasChildren(n, true);
            r.ThemeHours = dmKrv3->GetThemesHours(Plan.ID, r.Num);
        } else {
            r.ThemeHours = 0;
        }
        vstTPItems->invalidateNode(n);
    }
    // Setting ThemeHours changes only what is displayed, so the plan stays unmodified.
    Modified = false;
    UpdateActions();
}

// Appends a node under Parent (a root when Parent is null, as ResetEditor uses it) and copies the
// record into the node.
TreeNode* TfrmThemesPlan::addNode(TreeNode* Parent, const TThemePlanItem& Item)
{
    TreeNode* n = vstTPItems->addChild(Parent);
    rec(n) = Item;
    return n;
}

// Appends the seven fixed groups after whatever the theme already holds, each with the theme's ID
// as OwnerID. Under the results group it adds the two requirement groups, which copy that group's
// OwnerID. Units are added first when a theme is read, so the groups end up below them.
void TfrmThemesPlan::addGroups(TreeNode* Theme)
{
    TThemePlanItem g;
    g.OwnerID = crec(Theme).ID;
    for (const Group& group : kGroups) {
        g.Kind = group.Kind;
        g.Name = QString::fromUtf8(group.Name);
        TreeNode* node = addNode(Theme, g);
        if (group.Kind == kResultsGroup) {
            for (const Group& inner : kResultGroups) {
                TThemePlanItem r = g;
                r.Kind = inner.Kind;
                r.Name = QString::fromUtf8(inner.Name);
                addNode(node, r);
            }
        }
    }
}

// Reads a node's children and then, recursively, theirs, so a whole branch is in memory. It
// recurses over the children that the loading itself has just added.
void TfrmThemesPlan::loadSubtree(TreeNode* Node)
{
    vstTPItems->loadChildren(Node);
    for (int i = 0; i < Node->childCount(); ++i)
        loadSubtree(Node->child(i));
}

// Reads the children of a node according to its kind. A grade reads all its themes and everything
// below them. A theme reads its units and then its fixed groups with their sums. Unit, work-group
// and requirement-group nodes read their own rows, and nodes of any other kind get no children.
void TfrmThemesPlan::vstTPItemsInitChildren(TreeNode* Node)
{
    // Everything one expansion reads runs in one transaction.
    const TdmKrv3::ReadGroup reads(*dmKrv3);
    const TThemePlanItem parent = crec(Node);
    switch (parent.Kind) {
    case kParallel:
        Krv3ReadRows(
            QStringLiteral("select * from KRV_GETTHEMES(:themeplanid) where parallelnum = :parallelnum"),
            [&](qw::SqlCommand& q) {
                q.setParam(QStringLiteral("themeplanid"), Plan.ID);
                q.setParam(QStringLiteral("parallelnum"), parent.Num);
            },
            [&](qw::SqlCommand& q) {
                TThemePlanItem r;
                r.ID = intField(q, "id");
                r.Name = textField(q, "name");
                r.Num = intField(q, "num");
                r.OwnerID = Plan.ID;
                r.ParallelNum = intField(q, "parallelnum");
                r.Hours = doubleField(q, "hours");
                r.Text = textField(q, "themetext");
                r.Kind = kTheme;
                r.Read = TdmKrv3::ThemeRead(q);
                // Every theme is marked expandable before its contents are known, since each theme
                // receives the fixed groups.
                vstTPItems->setHasChildren(addNode(Node, r), true);
            });
        // A grade's themes come with everything below them, read in this one transaction: a
        // transaction per theme and group opened later costs the engine more than the reads.
        for (int i = 0; i < Node->childCount(); ++i)
            loadSubtree(Node->child(i));
        break;
    case kTheme: {
        std::vector<TThemePlanItem> items;
        Krv3ReadRows(QStringLiteral("select * from KRV_THEMEITEMS where (themeid = :themeid) and (leveltype < 4) "
                                    "order by leveltype, itempos"),
                     [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("themeid"), parent.ID); },
                     [&](qw::SqlCommand& q) {
                         TThemePlanItem r;
                         r.Num = intField(q, "itempos");
                         r.OwnerID = parent.ID;
                         r.Hours = doubleField(q, "hours");
                         r.ItemID = intField(q, "itemid");
                         // Only rows with leveltype 1 become units with a DE id; the other rows
                         // keep the kind that a fresh TThemePlanItem has.
                         if (intField(q, "leveltype") == 1) {
                             r.ID = intField(q, "deid");
                             r.Kind = kUnit;
                         }
                         r.Read = TdmKrv3::ThemeItemRead(q);
                         items.push_back(r);
                     });
        // Units with sub-items open like every other node with children.
        std::set<int> withSubItems;
        Krv3ReadRows(QStringLiteral("select distinct s.itemid from KRV_THEMESUBITEMS s join KRV_THEMEITEMS i "
                                    "on i.itemid = s.itemid where i.themeid = :themeid"),
                     [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("themeid"), parent.ID); },
                     [&](qw::SqlCommand& q) { withSubItems.insert(intField(q, "itemid")); });
        // Each unit's name and catalogue details are read one unit at a time, all within the read
        // group opened above.
        for (TThemePlanItem& r : items) {
            if (r.Kind == kUnit) {
                Krv3ReadRows(
                    QStringLiteral("select * from KRV_GETDEITEM(:id)"),
                    [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("id"), r.ID); },
                    [&](qw::SqlCommand& q) {
                        r.Name = textField(q, "name");
                        r.DE.Name = r.Name;
                        r.DE.DEID = r.ID;
                        r.DE.ParallelName = textField(q, "parallelname");
                        r.DE.EduLevelID = intField(q, "edulevelid");
                        r.DE.EduLevelName = textField(q, "edulevelname");
                        r.DE.TimeCost = doubleField(q, "timecost");
                        r.DE.DETypeName = textField(q, "detypename");
                        r.DE.FolderPath = textField(q, "folderpath");
                    });
            }
            TreeNode* item = addNode(Node, r);
            if (withSubItems.count(r.ItemID))
                vstTPItems->setHasChildren(item, true);
        }
        // The fixed groups go after the units, and then each group gets its state. Work groups
        // read their total hours and become expandable only when they hold rows. Skill, action and
        // target groups, and the two requirement groups inside results, are marked expandable
        // without a count.
        addGroups(Node);
        for (int i = 0; i < Node->childCount(); ++i) {
            TreeNode* g = Node->child(i);
            const std::uint8_t k = crec(g).Kind;
            if (k == kPracticalGroup || k == kOtherGroup || k == kTestGroup) {
                Krv3ReadRows(QStringLiteral("select * from KRV_GETTHEMEITEMCOUNT(:ileveltype, :ithemeid)"),
                             [&](qw::SqlCommand& q) {
                                 // workLevel(k) gives the level of this group, e.g. 4 for kind 15.
                                 q.setParam(QStringLiteral("ileveltype"), workLevel(k));
                                 q.setParam(QStringLiteral("ithemeid"), parent.ID);
                             },
                             [&](qw::SqlCommand& q) {
                                 rec(g).Hours = doubleField(q, "ohours");
                                 if (intField(q, "ocount") > 0)
                                     vstTPItems->setHasChildren(g, true);
                             });
            } else if (k == kSkillGroup || k == kActionGroup || k == kTargetGroup) {
                vstTPItems->setHasChildren(g, true);
            } else if (k == kResultsGroup) {
                for (int j = 0; j < g->childCount(); ++j)
                    vstTPItems->setHasChildren(g->child(j), true);
            }
        }
        break;
    }
    case kUnit:
    case kUnitVar1:
    case kUnitVar2:
        Krv3ReadRows(QStringLiteral("select * from KRV_THEMESUBITEMS where itemid = :itemid"),
                     [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("itemid"), parent.ItemID); },
                     [&](qw::SqlCommand& q) {
                         TThemePlanItem r;
                         r.ItemID = intField(q, "id");
                         r.Name = textField(q, "name");
                         r.Read = subItemRead(q);
                         r.OwnerID = parent.ItemID;
                         const int type = intField(q, "itemtype");
                         // Item types 1, 2 and 3 map to the three sub-item kinds. Any other type
                         // becomes kind 0, which column 0 of vstTPItemsGetText shows without a
                         // name.
                         r.Kind = type == 1 ? kSubItem1 : type == 2 ? kSubItem2 : type == 3 ? kSubItem3 : 0;
                         addNode(Node, r);
                     });
        break;
    // A work group's rows belong to its theme (the group's OwnerID) and are read by the group's
    // level; workKind turns each row's level back into a work kind.
    case kPracticalGroup:
    case kTestGroup:
    case kOtherGroup:
        Krv3ReadRows(QStringLiteral("select * from KRV_THEMEITEMS where (themeid = :themeid) and "
                                    "(leveltype = :leveltype) order by leveltype, itempos"),
                     [&](qw::SqlCommand& q) {
                         q.setParam(QStringLiteral("themeid"), parent.OwnerID);
                         q.setParam(QStringLiteral("leveltype"), workLevel(parent.Kind));
                     },
                     [&](qw::SqlCommand& q) {
                         TThemePlanItem r;
                         r.ItemID = intField(q, "itemid");
                         r.Name = textField(q, "name");
                         r.Num = intField(q, "itempos");
                         r.Hours = doubleField(q, "hours");
                         r.Kind = workKind(intField(q, "leveltype"));
                         r.OwnerID = parent.OwnerID;
                         r.Read = TdmKrv3::ThemeItemRead(q);
                         addNode(Node, r);
                     });
        break;
    case kLearnGroup:
    case kChanceGroup: {
        // A requirement group sits under the results group, which sits under the theme, hence the
        // grandparent's ID.
        const int themeId = crec(Node->parent()->parent()).ID;
        Krv3ReadRows(QStringLiteral("select * from KRV3_GETTPDEVPTGLINKS(?themeid) where (reqtag = ?reqtag) "
                                    "order by deforder"),
                     [&](qw::SqlCommand& q) {
                         q.setParam(QStringLiteral("themeid"), themeId);
                         // kLearnGroup reads the rows with reqtag 1, and kChanceGroup those with
                         // reqtag 2.
                         q.setParam(QStringLiteral("reqtag"), parent.Kind == kLearnGroup ? 1 : 2);
                     },
                     [&](qw::SqlCommand& q) {
                         TThemePlanItem r;
                         r.ID = intField(q, "id");
                         r.Name = textField(q, "vptgfullnum") + QLatin1Char(' ') + textField(q, "name");
                         r.Kind = kResult;
                         r.DE.EduLevelID = intField(q, "edulevelid");
                         r.DE.EduLevelName = textField(q, "edulevelname");
                         addNode(Node, r);
                     });
        break;
    }
    case kSkillGroup: {
        // The skills are the concrete items of each result linked to the theme. The result IDs are
        // collected first, and then each result is read in turn.
        std::vector<int> results;
        Krv3ReadRows(QStringLiteral("select * from KRV3_GETTPDEVPTGLINKS(?themeid) order by deforder"),
                     [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("themeid"), crec(Node->parent()).ID); },
                     [&](qw::SqlCommand& q) { results.push_back(intField(q, "id")); });
        for (int id : results)
            Krv3ReadRows(QStringLiteral("select * from KRV3_GETVPTGCONCRETE(?vptgid)"),
                         [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("vptgid"), id); },
                         [&](qw::SqlCommand& q) {
                             TThemePlanItem r;
                             r.ID = intField(q, "id");
                             r.Name = textField(q, "name");
                             r.Kind = kSkill;
                             addNode(Node, r);
                         });
        break;
    }
    case kTargetGroup:
        Krv3ReadRows(QStringLiteral("select * from KRV3_GETTPDE_VTGLINKS(?themeid) order by deforder"),
                     [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("themeid"), crec(Node->parent()).ID); },
                     [&](qw::SqlCommand& q) {
                         TThemePlanItem r;
                         r.ID = intField(q, "id");
                         r.Name = textField(q, "fullnum") + QLatin1Char(' ') + textField(q, "name");
                         r.Kind = kTarget;
                         addNode(Node, r);
                     });
        break;
    case kActionGroup: {
        std::vector<int> targets;
        // The actions come from each target linked to the theme. An action linked from several
        // targets is added once, by its ID, through seen.
        Krv3ReadRows(QStringLiteral("select distinct * from KRV3_GETTPDE_VTGLINKS(?themeid) order by deforder"),
                     [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("themeid"), crec(Node->parent()).ID); },
                     [&](qw::SqlCommand& q) { targets.push_back(intField(q, "id")); });
        std::set<int> seen;
        for (int id : targets)
            Krv3ReadRows(QStringLiteral("select distinct * from KRV3_GETVTGVEALINKS(?vtgid) order by deforder"),
                         [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("vtgid"), id); },
                         [&](qw::SqlCommand& q) {
                             TThemePlanItem r;
                             r.ID = intField(q, "id");
                             if (!seen.insert(r.ID).second)
                                 return;
                             r.Name = textField(q, "veafullnum") + QLatin1Char(' ') + textField(q, "name");
                             r.Kind = kAction;
                             addNode(Node, r);
                         });
        break;
    }
    default:
        break;
    }
}

// ---- display ---------------------------------------------------------------------------------

QString TfrmThemesPlan::HoursText(double Hours)
{
    // Formats hours for the tree. Zero or a negative value shows nothing; a value less than 0.01
    // above a whole number shows as that integer; anything else shows one decimal in the user's
    // locale. For example, 3.004 gives "3", and 2.999 gives 3.0 written with the locale's
    // separator.
    if (Hours <= 0)
        return QString();
    if (Hours - std::floor(Hours) < 0.01)
        return QString::number(qint64(std::round(Hours)));
    // One decimal with the user's decimal separator.
    return QLocale().toString(Hours, 'f', 1);
}

int TfrmThemesPlan::ParallelCellColor(double Hours, double ThemeHours)
{
    // Compares a grade's own hours with the sum of its themes' hours. It returns -1 (no fill) when
    // either value is negative, and otherwise one of three colours for more, fewer or equal, in
    // the byte order that tcolor reads.
    if (Hours < 0 || ThemeHours < 0)
        return -1;
    if (Hours > ThemeHours)
        return 0x83F1E8;
    return Hours < ThemeHours ? 0x6E58CD : 0x48FACA;
}

QString TfrmThemesPlan::vstTPItemsGetText(TreeNode* Node, int Column) const
{
    // Column 0 names units and kinds 13–24 and 28–37. Column 1 numbers units and themes. Column 2
    // gives hours, for a grade as its own hours over its themes' sum. Columns 3–6 show catalogue
    // details, mostly for units.
    const TThemePlanItem& r = crec(Node);
    const std::uint8_t k = r.Kind;
    switch (Column) {
    case 0:
        return (k >= 3 && k <= 5) || (k >= 13 && k <= 24) || (k >= 28 && k <= 37) ? r.Name : QString();
    case 1:
        return k == kUnit || k == kTheme ? QString::number(r.Num) : QString();
    case 2:
        if (k == kParallel)
            return HoursText(r.Hours) + QStringLiteral(" / ") + HoursText(r.ThemeHours);
        return (k >= 3 && k <= 5) || (k >= 14 && k <= 21) ? HoursText(r.Hours) : QString();
    case 3:
        return (k >= 3 && k <= 5) || k == kResult ? r.DE.EduLevelName : QString();
    case 4:
        return k == kUnit ? r.DE.ParallelName : QString();
    case 5:
        return k == kUnit ? r.DE.DETypeName : QString();
    case 6:
        return k >= 3 && k <= 5 ? r.DE.FolderPath : QString();
    default:
        return QString();
    }
}

int TfrmThemesPlan::vstTPItemsGetImageIndex(TreeNode* Node, int Column) const
{
    // Only column 0 carries a picture. For the three unit kinds and for kind 28 the picture
    // depends on DE.EduLevelID, and for kinds 4 and 5 also on Extra. Every other kind maps to one
    // fixed picture, or to none (-1).
    if (Column != 0)
        return -1;
    const TThemePlanItem& r = crec(Node);
    const int level = r.DE.EduLevelID;
    switch (r.Kind) {
    case 3: return level == 2 ? 31 : level == 3 ? 32 : 4;
    case 4: return level == 1 ? (r.Extra ? 29 : 5) : level == 2 ? (r.Extra ? 35 : 33) : level == 3 ? (r.Extra ? 36 : 34) : 5;
    case 5: return level == 1 ? (r.Extra ? 30 : 6) : level == 2 ? (r.Extra ? 39 : 37) : level == 3 ? (r.Extra ? 40 : 38) : 6;
    case 14:
    case 32:
    case 33: return 2;
    case 15: return 24;
    case 16: return 26;
    case 17: return 23;
    case 18: return 25;
    case 20: return 28;
    case 21: return 27;
    case 28: return level == 1 ? 44 : level == 2 ? 49 : level == 3 ? 50 : -1;
    case 29: return 48;
    case 30: return 45;
    case 31: return 41;
    case 34: return 47;
    case 35: return 42;
    case 36: return 43;
    case 37: return 46;
    default: return -1;
    }
}

QString TfrmThemesPlan::vstTPItemsGetHint(TreeNode* Node, int Column) const
{
    const TThemePlanItem& r = crec(Node);
    // The placement column's hint is the full folder path, and a kUnitVar2 name gets a fixed
    // prefix; any other cell's hint is the node's name.
    if (Column == 6)
        return r.DE.FolderPath;
    if (Column == 0 && r.Kind == kUnitVar2)
        return QStringLiteral("Использовать полученные знания и умения ") + r.Name;
    return r.Name;
}

void TfrmThemesPlan::vstTPItemsBeforeCellPaint(QPainter* Painter, TreeNode* Node, int Column, const QRect& Rect) const
{
    const TThemePlanItem& r = crec(Node);
    // Only a grade's hours cell is painted, before its text, with the colour of the hours
    // comparison.
    if (r.Kind != kParallel || Column != 2)
        return;
    const int colour = ParallelCellColor(r.Hours, r.ThemeHours);
    if (colour >= 0)
        Painter->fillRect(Rect, tcolor(colour));
}

// ---- tree helpers ----------------------------------------------------------------------------

TreeNode* TfrmThemesPlan::FindParallelNode(TreeNode* Node)
{
    // Walks up to the grade node. The result is null when Node is null or has no grade above it.
    while (Node && crec(Node).Kind != kParallel)
        Node = Node->parent();
    return Node;
}

TreeNode* TfrmThemesPlan::FindLastChildOfKind(std::uint8_t Kind, TreeNode* Parent)
{
    if (!Parent)
        return nullptr;
    // Searches from the last child backwards, so when several children share the kind, the lowest
    // one is returned. A null Parent gives null, which lets callers chain lookups such as the
    // results group and then its learn group.
    for (int i = Parent->childCount() - 1; i >= 0; --i)
        if (crec(Parent->child(i)).Kind == Kind)
            return Parent->child(i);
    return nullptr;
}

bool TfrmThemesPlan::IsUsedItem(int ID, std::uint8_t Kind) const
{
    // A linear search of the IDs already placed in the theme's groups. It matches ID and kind
    // together, so the same ID may appear once under each kind.
    for (const auto& o : UsedItems)
        if (o->ID == ID && o->Kind == Kind)
            return true;
    return false;
}

void TfrmThemesPlan::ensureLoaded(TreeNode* Node)
{
    // Reads the children only while the node's read is still pending, so calling this again leaves
    // loaded and edited children as they are.
    if (Node && Node->childrenPending())
        vstTPItems->loadChildren(Node);
}

// Recomputes a sum from the direct children: into ThemeHours for a grade, into Hours for a work
// group; other kinds are left alone. The children are loaded first so the sum covers all of them;
// e.g. works of 2 and 1.5 hours give the group 3.5.
void TfrmThemesPlan::RecalcHours(TreeNode* Node)
{
    if (!Node)
        return;
    TThemePlanItem& r = rec(Node);
    if (r.Kind != kParallel && r.Kind != kPracticalGroup && r.Kind != kTestGroup && r.Kind != kOtherGroup)
        return;
    ensureLoaded(Node);
    double sum = 0;
    for (int i = 0; i < Node->childCount(); ++i)
        sum += crec(Node->child(i)).Hours;
    (r.Kind == kParallel ? r.ThemeHours : r.Hours) = sum;
    vstTPItems->invalidateNode(Node);
}

// ---- actions ---------------------------------------------------------------------------------

void TfrmThemesPlan::UpdateActions()
{
    // Enables each action according to the focused node and to whether the plan is editable. k is
    // -1 with no focus, which matches no kind.
    TreeNode* n = vstTPItems->focusedNode();
    const int k = n ? crec(n).Kind : -1;
    const bool edit = !ReadOnly;
    actSave->setEnabled(edit && Modified);
    // A new theme needs the plan's ID as its owner.
    actNewTheme->setEnabled(edit && Plan.ID >= 0);
    actImportThemes->setEnabled(edit && k == kParallel);
    const bool subItem = isSubItem(std::uint8_t(k));
    actEditItem->setEnabled(edit && (k == kTheme || isWork(std::uint8_t(k)) || subItem));
    // The focused kind is stored as the edit action's data.
    actEditItem->setData(k);
    actDeleteItem->setEnabled(edit && (k == kUnit || k == kTheme || isWork(std::uint8_t(k)) || subItem));

    struct Variant {
        int Tag;
        const char* Caption;
        const char* Hint;
        int Image;
    };
    // Tag 1 adds a unit. Tags 4, 5 and 6 are the workLevel values of the group that addWork adds
    // to.
    static const Variant kVariants[] = {
        {1, "Добавить дидактическую единицу", "Добавление дидактической единицы", 10},
        {4, "Добавить практическую работу", "Добавление практической работы", 13},
        {5, "Добавить контрольную работу", "Добавление контрольной работы", 14},
        {6, "Добавить работу", "Добавление работы", 17}};
    // The add button follows the focus. On a unit or a theme it adds units; on a work group, or on
    // one of its works, it adds a work to that group. For example, focus on a kTest node picks
    // variant 2 and tag 5.
    int variant = -1;
    if (isUnit(std::uint8_t(k)) || k == kTheme)
        variant = 0;
    else if (k == kPracticalGroup || k == kPractical)
        variant = 1;
    else if (k == kTestGroup || k == kTest)
        variant = 2;
    else if (k == kOtherGroup || k == kOther)
        variant = 3;
    actAddItem->setEnabled(edit && variant >= 0);
    if (variant >= 0) {
        const Variant& v = kVariants[variant];
        actAddItem->setData(v.Tag);
        actAddItem->setText(QString::fromUtf8(v.Caption));
        actAddItem->setToolTip(QString::fromUtf8(v.Caption));
        actAddItem->setStatusTip(QString::fromUtf8(v.Hint));
        actAddItem->setIcon(imgTree.icon(v.Image));
    }

    // Moving up needs a Num above 1. A unit moves down only when the next sibling is a unit too,
    // so units never pass the fixed groups. A work moves down while its Num is below the group's
    // child count, which matches the order while the works are numbered 1 to n, as SavePlan
    // renumbers them.
    bool up = false, down = false;
    if (n && (k == kUnit || isWork(std::uint8_t(k)))) {
        const TThemePlanItem& r = crec(n);
        up = r.Num > 1;
        if (k == kUnit) {
            TreeNode* parent = n->parent();
            const int next = n->index() + 1;
            down = parent && next < parent->childCount() && crec(parent->child(next)).Kind == kUnit;
        } else {
            down = n->parent() && r.Num < n->parent()->childCount();
        }
    }
    actItemUp->setEnabled(edit && up);
    actItemDown->setEnabled(edit && down);

    // Index 0 of the staff combo counts as no choice.
    const bool staff = cbTPStaffName->currentIndex() > 0;
    actBrowseStudyProgram->setEnabled(edit && staff);
    actBrowseSubjectSystem->setEnabled(edit && staff);
    // The full print needs a grade, either the focused node or one of its ancestors; the title
    // page needs only some focused node.
    actPrintAllThemePlan->setEnabled(FindParallelNode(n) != nullptr);
    actPrintTitle->setEnabled(n != nullptr);
}

// Asks for a new theme under the focused node's grade, or under the first grade when the focus is
// elsewhere or absent. The new theme gets a generated ID, the plan as owner, the fixed groups and
// Changed, so SavePlan inserts it.
void TfrmThemesPlan::actNewThemeExecute()
{
    btnNewTheme->setDefaultAction(actNewTheme);
    dropNewItem->setDefaultAction(actNewTheme);
    TreeNode* parallel = FindParallelNode(vstTPItems->focusedNode());
    if (!parallel)
        parallel = vstTPItems->rootNodeCount() > 0 ? vstTPItems->rootNode(0) : nullptr;
    if (!parallel)
        return;
    ensureLoaded(parallel);
    // The grade's children are loaded first, so this count covers every theme; e.g. 3 themes let
    // the dialog offer number 4.
    frmThemeProp->SetLastNum(parallel->childCount());
    TThemePlanItem item;
    item.Kind = kTheme;
    frmThemeProp->SetItem(item);
    frmThemeProp->InitDialog(0);
    if (frmThemeProp->exec() != QDialog::Accepted)
        return;
    frmThemeProp->GetItem(item);
    // The ID is taken from the generator at once, so the theme's groups can carry it as their
    // OwnerID.
    item.ID = dmKrv3->GenThemesID();
    item.OwnerID = Plan.ID;
    item.ParallelNum = crec(parallel).Num;
    item.Changed = true;
    TreeNode* theme = addNode(parallel, item);
    addGroups(theme);
    vstTPItems->expandNode(parallel);
    RecalcHours(parallel);
    setModified();
}

void TfrmThemesPlan::actImportThemesExecute()
{
    TreeNode* parallel = vstTPItems->focusedNode();
    if (!parallel || crec(parallel).Kind != kParallel)
        return;
    // The parallel's themes are read again: a save that failed keeps them as they are.
    if (Modified && !SavePlan())
        return;
    // resetChildren drops the loaded themes. The expandable flag is then set from a fresh count
    // before loading, so a grade that has lost its themes shows no expander.
    vstTPItems->resetChildren(parallel);
    vstTPItems->setHasChildren(parallel, CountThemes(Plan.ID, crec(parallel).Num) >= 1);
    ensureLoaded(parallel);
    RecalcHours(parallel);
}

// Edits the focused theme, work or sub-item through the shared dialogs, after bringing the record
// up to date. A changed work or sub-item also marks its theme Changed, because SavePlan walks only
// into changed themes.
void TfrmThemesPlan::actEditItemExecute()
{
    TreeNode* n = vstTPItems->focusedNode();
    if (!n)
        return;
    TThemePlanItem& r = rec(n);
    if (r.Kind == kTheme || isWork(r.Kind)) {
        // A theme or work not changed here opens as stored now: another workstation may have
        // changed it since it was read.
        if (!RereadThemeRow(n))
            return;
        frmThemeProp->SetItem(r);
        frmThemeProp->InitDialog(1);
        if (frmThemeProp->exec() != QDialog::Accepted)
            return;
        frmThemeProp->GetItem(r);
        r.Changed = true;
        // A work sits in a group under its theme, hence the grandparent.
        if (isWork(r.Kind) && n->parent() && n->parent()->parent())
            rec(n->parent()->parent()).Changed = true;
        setModified();
        // The hours may have changed, so the parent's sum is redone: ThemeHours for a theme's
        // grade, Hours for a work's group.
        RecalcHours(n->parent());
        vstTPItems->invalidateNode(n);
    } else if (isSubItem(r.Kind)) {
        // A wording not changed here opens as stored now: another workstation may have
        // changed it since the unit was read.
        if (!r.Changed && !RereadSubItem(n))
            return;
        frmThemeSubItem->SetItem(r);
        frmThemeSubItem->SetMode(1);
        if (frmThemeSubItem->exec() != QDialog::Accepted)
            return;
        // The sub-item dialog wrote every name change into its Item, so the whole record is taken
        // from there.
        r = frmThemeSubItem->Item;
        r.Changed = true;
        // The theme is saved with its units, and the unit with its changed sub-items.
        if (n->parent() && n->parent()->parent())
            rec(n->parent()->parent()).Changed = true;
        setModified();
        vstTPItems->invalidateNode(n);
    }
}

// Records the IDs of a group's children in UsedItems under the given kind, loading the group
// first; a null group adds nothing.
void TfrmThemesPlan::useChildren(TreeNode* Group, std::uint8_t Kind)
{
    if (!Group)
        return;
    ensureLoaded(Group);
    for (int i = 0; i < Group->childCount(); ++i)
        UsedItems.push_back(std::make_unique<TExListObject>(crec(Group->child(i)).ID, Kind));
}

// Tag 1 adds units chosen in the picker, and any other tag adds a work. For units, the picker is
// primed with the units already in the theme, and UsedItems with everything the theme's groups
// hold, so the links that each new unit brings are added only once.
void TfrmThemesPlan::actAddItemExecute()
{
    const int tag = actAddItem->data().toInt();
    if (tag != 1) {
        addWork(tag);
        return;
    }
    TreeNode* theme = vstTPItems->focusedNode();
    while (theme && crec(theme).Kind != kTheme)
        theme = theme->parent();
    if (!theme)
        return;
    vstTPItems->setFocusedNode(theme);
    ensureLoaded(theme);
    UsedItems.clear();
    // LinkedIDs is emptied first, so units of a theme handled earlier are not counted as linked
    // here.
    frDESubjects->LinkedIDs.clear();
    for (int i = 0; i < theme->childCount(); ++i) {
        const TThemePlanItem& c = crec(theme->child(i));
        if (c.Kind == kUnit) {
            frDESubjects->AddLinkedID(c.ID);
            UsedItems.push_back(std::make_unique<TExListObject>(c.ID, kUnit));
        }
    }
    TreeNode* results = FindLastChildOfKind(kResultsGroup, theme);
    useChildren(FindLastChildOfKind(kLearnGroup, results), kResult);
    useChildren(FindLastChildOfKind(kChanceGroup, results), kResult);
    useChildren(FindLastChildOfKind(kSkillGroup, theme), kSkill);
    useChildren(FindLastChildOfKind(kActionGroup, theme), kAction);
    useChildren(FindLastChildOfKind(kTargetGroup, theme), kTarget);

    // Every checkable node of the picker is unchecked, so only what the user ticks in this run is
    // added.
    qw::VirtualTree* picker = frDESubjects->vst;
    for (TreeNode* p = picker->firstNode(); p; p = picker->nextNode(p))
        if (p->checkType() != qw::CheckType::None)
            picker->setCheckState(p, Qt::Unchecked);
    frDESubjects->RefreshCheckBoxes();
    if (DEBrowser->exec() != QDialog::Accepted)
        return;
    for (TreeNode* p = picker->firstNode(); p; p = picker->nextNode(p)) {
        const T3SubjectItem& unit = p->record<T3SubjectItem>();
        // Only checked rows of kind 9 are added, each through addUnit.
        if (unit.Kind == 9 && p->isChecked())
            addUnit(theme, unit);
    }
    rec(theme).Changed = true;
    setModified();
}

// Adds a unit after the theme's last unit and numbers it one past that unit; with no units it gets
// 1 and goes before the first child. It then adds the requirements, skills, targets and actions
// the unit links to, each into its group unless UsedItems already holds it.
void TfrmThemesPlan::addUnit(TreeNode* Theme, const T3SubjectItem& Unit)
{
    // The unit's links and the groups they go to are read in one transaction.
    const TdmKrv3::ReadGroup reads(*dmKrv3);
    TreeNode* last = FindLastChildOfKind(kUnit, Theme);
    TThemePlanItem r;
    r.Num = last ? crec(last).Num + 1 : 1;
    r.ItemID = dmKrv3->GenThemesItemsID();
    r.ID = Unit.ID;
    r.OwnerID = crec(Theme).ID;
    r.Kind = kUnit;
    r.Name = Unit.Name;
    r.DE.DEID = Unit.ID;
    r.DE.Name = Unit.Name;
    r.DE.EduLevelID = Unit.EduLevelID;
    r.DE.EduLevelName = Unit.EduLevelName;
    r.Changed = true;
    TreeNode* node = addNode(Theme, r);
    // addNode appended the unit after the groups; the move puts it among the units, e.g. right
    // after unit 2 as unit 3.
    vstTPItems->moveNode(node, last ? last : Theme->child(0),
                         last ? qw::VirtualTreeModel::AttachMode::InsertAfter
                              : qw::VirtualTreeModel::AttachMode::InsertBefore);

    // append adds to a group only an ID not yet used for that kind, and records the ID. It returns
    // false for a missing group or a repeat, and callers then skip reading the concrete items
    // linked to it.
    auto append = [&](TreeNode* group, int id, const QString& name, std::uint8_t kind) {
        if (!group || IsUsedItem(id, kind))
            return false;
        ensureLoaded(group);
        TThemePlanItem item;
        item.ID = id;
        item.Name = name;
        item.Kind = kind;
        addNode(group, item);
        UsedItems.push_back(std::make_unique<TExListObject>(id, kind));
        return true;
    };
    TreeNode* results = FindLastChildOfKind(kResultsGroup, Theme);
    TreeNode* skills = FindLastChildOfKind(kSkillGroup, Theme);
    for (int tag = 1; tag <= 2; ++tag) {
        TreeNode* group = FindLastChildOfKind(tag == 1 ? kLearnGroup : kChanceGroup, results);
        if (!group)
            continue;
        std::vector<std::pair<int, QString>> rows;
        Krv3ReadRows(QStringLiteral("select l.* from KRV3_GETDEVPTGLINKS(?deid) l where l.reqtag = ?reqtag "
                                    "order by deforder"),
                     [&](qw::SqlCommand& q) {
                         q.setParam(QStringLiteral("deid"), Unit.ID);
                         q.setParam(QStringLiteral("reqtag"), tag);
                     },
                     [&](qw::SqlCommand& q) {
                         rows.emplace_back(intField(q, "id"),
                                           textField(q, "vptgfullnum") + QLatin1Char(' ') + textField(q, "name"));
                     });
        for (const auto& [id, name] : rows) {
            // A result that was already present keeps the skills it brought earlier, so they are
            // not read again. With no skills group, only the result is added.
            if (!append(group, id, name, kResult) || !skills)
                continue;
            std::vector<std::pair<int, QString>> concrete;
            Krv3ReadRows(QStringLiteral("select * from KRV3_GETVPTGCONCRETE(?vptgid)"),
                         [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("vptgid"), id); },
                         [&](qw::SqlCommand& q) { concrete.emplace_back(intField(q, "id"), textField(q, "name")); });
            for (const auto& [sid, sname] : concrete)
                append(skills, sid, sname, kSkill);
        }
    }
    TreeNode* targets = FindLastChildOfKind(kTargetGroup, Theme);
    TreeNode* actions = FindLastChildOfKind(kActionGroup, Theme);
    std::vector<std::pair<int, QString>> rows;
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETDE_VTGLINKS(?deid) order by deforder"),
                 [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("deid"), Unit.ID); },
                 [&](qw::SqlCommand& q) {
                     rows.emplace_back(intField(q, "id"), textField(q, "fullnum") + QLatin1Char(' ') + textField(q, "name"));
                 });
    // Targets follow the same rule: a target already present, or a missing actions group, skips
    // reading its actions.
    for (const auto& [id, name] : rows) {
        if (!append(targets, id, name, kTarget) || !actions)
            continue;
        std::vector<std::pair<int, QString>> acts;
        Krv3ReadRows(QStringLiteral("select * from KRV3_GETVTGVEALINKS(?vtgid) order by deforder"),
                     [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("vtgid"), id); },
                     [&](qw::SqlCommand& q) {
                         acts.emplace_back(intField(q, "id"), textField(q, "veafullnum") + QLatin1Char(' ') +
                                                                  textField(q, "name"));
                     });
        for (const auto& [aid, aname] : acts)
            append(actions, aid, aname, kAction);
    }
}

// Finds the work group for the tag at or above the focused node, asks for a work numbered after
// the group's last one, and adds it with a generated item ID that also serves as its ID. The theme
// above the group is marked Changed, because SavePlan writes works only while walking a changed
// theme.
void TfrmThemesPlan::addWork(int Tag)
{
    const std::uint8_t groupKind = Tag == 4 ? kPracticalGroup : Tag == 5 ? kTestGroup : kOtherGroup;
    TreeNode* group = vstTPItems->focusedNode();
    while (group && crec(group).Kind != groupKind)
        group = group->parent();
    if (!group)
        return;
    ensureLoaded(group);
    frmThemeProp->SetLastNum(group->childCount());
    TThemePlanItem item;
    // The work kind follows from the group, e.g. tag 5 gives the test group, level 5 and kind 18.
    item.Kind = workKind(workLevel(groupKind));
    frmThemeProp->SetItem(item);
    frmThemeProp->InitDialog(0);
    if (frmThemeProp->exec() != QDialog::Accepted)
        return;
    frmThemeProp->GetItem(item);
    item.ItemID = dmKrv3->GenThemesItemsID();
    item.ID = item.ItemID;
    item.Changed = true;
    addNode(group, item);
    vstTPItems->expandNode(group);
    if (group->parent())
        rec(group->parent()).Changed = true;
    setModified();
    RecalcHours(group);
}

// Swaps the focused node's Num with its neighbour's, moves the node past the neighbour, and marks
// both nodes and their theme Changed. A unit's theme is its parent; a work's theme is its
// grandparent.
void TfrmThemesPlan::MoveItem(bool Up)
{
    TreeNode* n = vstTPItems->focusedNode();
    if (!n || !n->parent())
        return;
    TreeNode* parent = n->parent();
    const int other = n->index() + (Up ? -1 : 1);
    if (other < 0 || other >= parent->childCount())
        return;
    TreeNode* sibling = parent->child(other);
    std::swap(rec(n).Num, rec(sibling).Num);
    rec(n).Changed = true;
    rec(sibling).Changed = true;
    TreeNode* theme = crec(n).Kind == kUnit ? parent : parent->parent();
    if (theme)
        rec(theme).Changed = true;
    vstTPItems->moveNode(n, sibling,
                         Up ? qw::VirtualTreeModel::AttachMode::InsertBefore
                            : qw::VirtualTreeModel::AttachMode::InsertAfter);
    vstTPItems->setFocusedNode(n);
    setModified();
}

// Asks for confirmation and then deletes the focused item in the database at once. A sub-item is
// deleted and removed from the tree alone. For other items, unsaved changes are saved, dropped by
// a full reload, or the deletion is cancelled; the parent's children are then read again.
void TfrmThemesPlan::actDeleteItemExecute()
{
    TreeNode* n = vstTPItems->focusedNode();
    if (!n || !n->parent())
        return;
    // A copy is taken because the node is reread or deleted below.
    const TThemePlanItem item = crec(n);
    QString what;
    switch (item.Kind) {
    case kTheme: what = QStringLiteral(" тему плана и все связанные с ней данные?"); break;
    case kPractical: what = QStringLiteral(" практическую работу плана и все связанные с ней данные?"); break;
    case kTest: what = QStringLiteral(" контрольную работу плана и все связанные с ней данные?"); break;
    default: what = QStringLiteral(" элемент плана и все связанные с ним данные?"); break;
    }
    if (qw::Messages::box(QStringLiteral("Вы действительно хотите удалить") + what, QStringLiteral("Запрос"),
                          QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    QString err;
    if (isSubItem(item.Kind)) {
        // Deleted at once, as every other item is; the unit's other sub-items stay as shown.
        TdmKrv3::WriteScope scope(*dmKrv3);
        if (!writeSubItem(QStringLiteral("execute procedure KRV_DEL_THEMESUBITEM(:id)"), item, false, err) ||
            !scope.commit(err)) {
            TfrKrv3Tree::ReportError(err);
            return;
        }
        vstTPItems->deleteNode(n);
        UpdateActions();
        return;
    }
    // The item's siblings are read again from the database after the deletion. With unsaved
    // changes the user saves them first, or lets all of them go (the whole plan is read
    // again, so the window shows what is stored), or keeps the item.
    bool dropUnsaved = false;
    // An enabled Save is the sign of unsaved changes.
    if (actSave->isEnabled()) {
        const auto answer = qw::Messages::box(
            QStringLiteral("Сохранить изменения?\rПосле удаления план читается из базы данных заново: при ответе "
                           "\"Нет\" все несохранённые изменения плана будут отменены."),
            QStringLiteral("Запрос"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !SavePlan()))
            return;
        dropUnsaved = answer == QMessageBox::No;
    }
    // The siblings are read again either way; a refused delete also says why.
    const bool deleted = dmKrv3->DelThemePlanItem(item, err);
    TreeNode* parent = n->parent();
    if (dropUnsaved) {
        ReloadStoredPlan(parent);
    } else {
        vstTPItems->reloadChildren(parent);
        vstTPItems->expandNode(parent);
        RecalcHours(parent);
    }
    UpdateActions();
    if (!deleted)
        TfrKrv3Tree::ReportError(err);
}

// Reads the stored plan again (a plan never stored goes back as it was first loaded) and reopens
// the path to a node. Node pointers do not survive LoadThemePlan, so each step is kept as a kind
// plus a grade number or a record ID. The walk stops at the first step that is no longer found.
void TfrmThemesPlan::ReloadStoredPlan(TreeNode* Open)
{
    // The path to the node to open again, by parallel, theme and group.
    QList<std::pair<std::uint8_t, int>> path;
    for (TreeNode* p = Open; p; p = p->parent())
        path.prepend({crec(p).Kind, crec(p).Kind == kParallel ? crec(p).Num : crec(p).ID});
    T3ThemePlan stored = StoredPlan;
    QString err;
    if (stored.IsNew == 0)
        dmKrv3->GetThemePlan(stored, err);
    LoadThemePlan(stored);
    TreeNode* node = nullptr;
    for (const auto& [kind, key] : path) {
        TreeNode* next = nullptr;
        const int count = node ? node->childCount() : vstTPItems->rootNodeCount();
        for (int i = 0; i < count && !next; ++i) {
            TreeNode* c = node ? node->child(i) : vstTPItems->rootNode(i);
            if (crec(c).Kind == kind && (crec(c).Kind == kParallel ? crec(c).Num : crec(c).ID) == key)
                next = c;
        }
        if (!next)
            break;
        ensureLoaded(next);
        vstTPItems->expandNode(next);
        node = next;
    }
    if (node)
        RecalcHours(node);
}

// Before an edit, reloads a theme or work from the database while its record still matches what
// was read. When any current value differs from the read one, the record holds local changes and
// is kept. A failed read with error text is reported. A read with no row and no error means the
// record was deleted elsewhere: the user is told and the stored plan is reloaded. The result says
// whether the dialog should open.
bool TfrmThemesPlan::RereadThemeRow(TreeNode* Node)
{
    TThemePlanItem& r = rec(Node);
    const bool theme = r.Kind == kTheme;
    const QVariantMap now = theme ? TdmKrv3::ThemeValues(r) : TdmKrv3::ThemeItemValues(r);
    if (r.Read.isEmpty() ||
        std::any_of(now.keyBegin(), now.keyEnd(),
                    [&](const QString& c) { return !qw::sameStoredValue(r.Read.value(c), now.value(c)); }))
        return true;
    TThemePlanItem stored = r;
    QString err;
    if (theme ? dmKrv3->ReadTheme(stored, err) : dmKrv3->ReadThemeItem(stored, err)) {
        r = stored;
        vstTPItems->invalidateNode(Node);
        RecalcHours(Node->parent());
        return true;
    }
    if (!err.isEmpty()) {
        TfrKrv3Tree::ReportError(err);
        return false;
    }
    qw::Messages::info(qw::deletedElsewhereText(
        {(theme ? QStringLiteral("тема «%1»") : QStringLiteral("элемент темы «%1»")).arg(r.Name)}));
    ReloadStoredPlan(Node->parent());
    return false;
}

// Refreshes a sub-item's name and read values from the database. A missing row means it was
// deleted elsewhere, so the node is removed and the edit is refused.
bool TfrmThemesPlan::RereadSubItem(TreeNode* Node)
{
    TThemePlanItem& r = rec(Node);
    bool found = false;
    Krv3ReadRows(QStringLiteral("select name from KRV_THEMESUBITEMS where id = :id"),
                 [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("id"), r.ItemID); },
                 [&](qw::SqlCommand& q) {
                     found = true;
                     r.Name = textField(q, "name");
                     r.Read = subItemRead(q);
                 });
    if (found) {
        vstTPItems->invalidateNode(Node);
        return true;
    }
    qw::Messages::info(qw::deletedElsewhereText({subItemText(r)}));
    vstTPItems->deleteNode(Node);
    UpdateActions();
    return false;
}

void TfrmThemesPlan::btnPlanInfoClick()
{
    // The note travels to the note editor as UTF-8 bytes, and it is taken back only when that
    // editor returns true and the plan is editable.
    QByteArray note = Plan.PlanNote.toUtf8();
    const QString caption = TdmReports::ThemePlanNoteTitle(Plan.Name);
    if (frmPlanInfo->Edit(note, caption, caption, ReadOnly) && !ReadOnly) {
        Plan.PlanNote = QString::fromUtf8(note);
        setModified();
    }
}

// ---- saving ----------------------------------------------------------------------------------

bool TfrmThemesPlan::SavePlan()
{
    // Writes the plan's properties, then every changed theme with its units, changed sub-items and
    // works, all inside one write scope, and commits only when every step succeeded. Records are
    // copied back into the tree only after the commit. Rows found deleted elsewhere are skipped
    // and listed; once the commit is done the user is told and the plan is reloaded.
    QString err;
    TdmKrv3::WriteScope scope(*dmKrv3);
    T3ThemePlan plan = Plan;
    bool ok = true;
    // A plan already stored under this ID is first checked against the database: GetThemePlan
    // returning false with no error text means the row is gone.
    if (StoredPlan.IsNew == 0 && StoredPlan.ID == Plan.ID) {
        // Nothing of a plan deleted elsewhere is written, its properties or its themes: that
        // is said once, and the window ends.
        T3ThemePlan stored = StoredPlan;
        qw::EditOutcome out = dmKrv3->GetThemePlan(stored, err) ? qw::EditOutcome::Written
                                : err.isEmpty()                   ? qw::EditOutcome::Deleted
                                                                  : qw::EditOutcome::Failed;
        // The properties, as the themes below: only what was changed here.
        if (out == qw::EditOutcome::Written)
            out = dmKrv3->EditThemePlan(StoredPlan, plan, qw::askReplaceStored, err);
        if (out == qw::EditOutcome::Deleted) {
            scope.commit(err);
            qw::Messages::info(
                qw::deletedElsewhereText({QStringLiteral("тематический план «%1»").arg(StoredPlan.Name)}));
            PlanDeleted = true;
            Modified = false;
            UpdateActions();
            // QDialog::done is called directly, skipping this class's done, which would ask about
            // saving again.
            QDialog::done(QDialog::Rejected);
            return false;
        }
        ok = out == qw::EditOutcome::Written;
    } else {
        // A new plan is inserted, and its values become its read state, so the next save edits it
        // instead of inserting it again.
        ok = dmKrv3->IUThemePlans(plan, err);
        plan.Read = TdmKrv3::ThemePlanValues(plan);
    }
    // A stored theme or item gets only what was changed here, and a value another workstation
    // stored meanwhile stays unless the user says otherwise; the records learn what is stored
    // once the whole plan is committed.
    std::vector<std::pair<TreeNode*, TThemePlanItem>> written;
    QStringList deleted;
    // write returns false for a row deleted elsewhere or for a failed write. For a deleted row ok
    // stays true, so the loop skips that theme's children and still saves the rest of the plan.
    auto write = [&](TreeNode* node, TThemePlanItem r, bool theme) {
        // An empty Read marks a record that was never stored: a theme is inserted, and an item is
        // added to its theme.
        if (r.Read.isEmpty() && theme) {
            ok = dmKrv3->ThemesIU(r, err);
            r.Read = TdmKrv3::ThemeValues(r);
        } else if (r.Read.isEmpty()) {
            // A new item goes only into a theme that is still there.
            const qw::EditOutcome out = dmKrv3->AddThemeItem(r, err);
            ok = out != qw::EditOutcome::Failed;
            if (out == qw::EditOutcome::Deleted) {
                deleted << QStringLiteral("тема, в которую добавлен элемент «%1»").arg(r.Name);
                return false;
            }
        } else {
            const qw::EditOutcome out = theme ? dmKrv3->EditTheme(r, qw::askReplaceStored, err)
                                                : dmKrv3->EditThemeItem(r, qw::askReplaceStored, err);
            ok = out != qw::EditOutcome::Failed;
            if (out == qw::EditOutcome::Deleted) {
                deleted << (theme ? QStringLiteral("тема «%1»") : QStringLiteral("элемент темы «%1»")).arg(r.Name);
                return false;
            }
        }
        if (ok)
            written.emplace_back(node, r);
        return ok;
    };
    for (int p = 0; ok && p < vstTPItems->rootNodeCount(); ++p) {
        TreeNode* parallel = vstTPItems->rootNode(p);
        for (int t = 0; ok && t < parallel->childCount(); ++t) {
            TreeNode* theme = parallel->child(t);
            if (!crec(theme).Changed)
                continue;
            // Nothing of a theme deleted elsewhere is written.
            if (!write(theme, crec(theme), true))
                continue;
            // Units are counted among the theme's children, so their numbers follow the tree order
            // without gaps; the works of each group are renumbered the same way.
            int units = 0;
            for (int i = 0; ok && i < theme->childCount(); ++i) {
                TreeNode* child = theme->child(i);
                TThemePlanItem item = crec(child);
                if (item.Kind == kUnit) {
                    item.Num = ++units;
                    item.OwnerID = crec(theme).ID;
                    if (!write(child, item, false))
                        continue;
                    for (int j = 0; ok && j < child->childCount(); ++j) {
                        TThemePlanItem sub = crec(child->child(j));
                        // Only sub-items edited here are written, each against its stored wording.
                        if (!isSubItem(sub.Kind) || !sub.Changed)
                            continue;
                        const qw::EditOutcome out = dmKrv3->EditThemeSubItem(sub, qw::askReplaceStored, err);
                        ok = out != qw::EditOutcome::Failed;
                        if (out == qw::EditOutcome::Deleted)
                            deleted << subItemText(sub);
                        else if (ok)
                            written.emplace_back(child->child(j), sub);
                    }
                } else if (item.Kind == kPracticalGroup || item.Kind == kTestGroup || item.Kind == kOtherGroup) {
                    int works = 0;
                    for (int w = 0; ok && w < child->childCount(); ++w) {
                        TThemePlanItem work = crec(child->child(w));
                        work.Num = ++works;
                        work.OwnerID = crec(theme).ID;
                        // The result is not needed here: ok already ends the loops on a failure.
                        write(child->child(w), work, false);
                    }
                }
            }
        }
    }
    // Nothing is copied into the tree when a write or the commit failed, so the window keeps its
    // unsaved state.
    if (!ok || !scope.commit(err)) {
        TfrKrv3Tree::ReportError(err);
        return false;
    }
    for (auto& [node, r] : written) {
        r.Changed = rec(node).Changed;
        rec(node) = r;
        vstTPItems->invalidateNode(node);
    }
    // A value kept from another workstation may change the sums shown.
    for (auto& [node, r] : written)
        RecalcHours(node->parent());
    Plan.ID = plan.ID;
    // The properties page shows what is stored now: a value the user gave way on, or one
    // another workstation changed that this user left alone, is the other workstation's.
    dmKrv3->GetThemePlan(plan, err);
    Plan.Read = plan.Read;
    // The fields are refilled only when the stored values differ; their handlers mark the window
    // modified, which is reset below.
    if (TdmKrv3::ThemePlanValues(plan) != TdmKrv3::ThemePlanValues(Plan)) {
        ShowPlanFields(plan);
        Plan = plan;
    }
    // What a later "Нет" goes back to: the plan as stored now, its themes in the database.
    StoredPlan = Plan;
    StoredPlan.IsNew = 0;
    Modified = false;
    // The rows found deleted are reported once, and then the stored plan is reloaded around the
    // focused node.
    if (!deleted.isEmpty()) {
        qw::Messages::info(qw::deletedElsewhereText(deleted));
        ReloadStoredPlan(vstTPItems->focusedNode());
    }
    UpdateActions();
    return true;
}

void TfrmThemesPlan::actSaveExecute() { SavePlan(); }

// Returns whether the window may close: true when there is nothing to save or on "No", false on
// Cancel or when the save fails.
bool TfrmThemesPlan::AskSaveChanges()
{
    if (!actSave->isEnabled())
        return true;
    const int answer = AskSaveChangesAnswer();
    if (answer == QMessageBox::Cancel)
        return false;
    return answer != QMessageBox::Yes || SavePlan();
}

void TfrmThemesPlan::done(int r)
{
    // A save the database refused keeps the window open with the changes.
    if (AskSaveChanges())
        QDialog::done(r);
}

// ---- prints ---------------------------------------------------------------------------------
// They read the database for the themes, and the plan as it stands here for the title page.

TdmReports::ThemeTitleValues TfrmThemesPlan::TitleValues() const
{
    // The focused node's grade, if there is one, goes on the title page.
    TreeNode* parallel = FindParallelNode(vstTPItems->focusedNode());
    // The title page prints the year the properties page shows.
    T3ThemePlan shown = Plan;
    shown.ApplyYear = seYear->value();
    return TdmReports::TitleValues(shown, parallel ? &crec(parallel) : nullptr);
}

void TfrmThemesPlan::actPrintAllThemePlanExecute()
{
    // Each print needs the reports module; without it nothing happens.
    if (dmReports)
        dmReports->ShowAllThemePlan(Plan, TitleValues(), this);
}

void TfrmThemesPlan::actPrintTitleExecute()
{
    if (dmReports)
        dmReports->ShowThemeTitle(TitleValues(), this);
}

void TfrmThemesPlan::actPrintThemePlanExecute()
{
    // The theme print needs a grade and reads the themes of that grade's number from the database.
    TreeNode* parallel = FindParallelNode(vstTPItems->focusedNode());
    if (!parallel || !dmReports)
        return;
    dmReports->ShowThemes(Plan.ID, crec(parallel).Num, this);
}
