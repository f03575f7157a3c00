/*
 * Builds and runs the main window: a tool bar of report buttons, a names list that steps through
 * levels (parallels 0, classes 1, pupils 2, and level 3 before any load), and tabs of parameter
 * groups. FormCreate connects the database named in an ini file beside the program and loads level
 * 0. The list buttons and a double click move FLevel through LoadLevel, which reloads
 * dmData->Names and refills the grid. Report buttons act on the current row through
 * OpenPupilWindow or OpenClassWindow. A pupil's group opens the parameter form filled by
 * FillParams, and SaveParams writes it in a read, ask, then checked-write cycle that starts over
 * when rows change elsewhere.
 */
#include "health/TfrmMain.h"

#include "health/TfrmBrainWork.h"
#include "health/TfrmHeartSystem.h"
#include "health/TfrmIndividualCard.h"
#include "health/TfrmPhisicalLevel.h"
#include "health/TfrmPhisicalReady.h"
#include "health/TdmPrintReports.h"
#include "health/TfrmRoomReport.h"
#include "health/TfrmRep1ByClass.h"

#include "health/HealthRules.h"
#include "health/TParamHolder.h"
#include "health/TdmData.h"
#include "health/TfrmConnect.h"
#include "health/TfrmParams.h"
#include "health/ParamPanels.h"
#include "health/TfrmSchoolParams.h"
#include "health/TfrmCP12DiffClass.h"
#include "health/TfrmPhisicLevelDiffClass.h"
#include "health/TfrmSelectData.h"
#include "health/TfrmSetPeriod.h"
#include "platform/db/DbError.h"
#include "platform/db/DbRefusal.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/AppPaths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// Global pointer to the main window; the destructor clears it only while it still points to that
// instance.
TfrmMain* frmMain = nullptr;

namespace {

// The size the main window opens with, where the screen allows it.
constexpr QSize kOpenSize(1000, 700);

// A tool bar picture: a rounded tile in the button's colour with a short sign on it.
QIcon toolIcon(const QColor& color, const QString& sign)
{
    // The 48-pixel square matches the icon size BuildForm sets on each tool button; the
    // transparent fill keeps the corners outside the rounded tile clear.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A vertical gradient of the one colour, lighter at the top and darker at the bottom, gives
    // the tile its raised look.
    QLinearGradient g(0, 0, 0, 48);
    g.setColorAt(0, color.lighter(135));
    g.setColorAt(1, color.darker(115));
    p.setBrush(g);
    p.setPen(color.darker(150));
    p.drawRoundedRect(QRectF(2.5, 2.5, 43, 43), 8, 8);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // A sign longer than two characters gets a smaller font so it fits the tile: a two-letter sign
    // or "?" is drawn at 17 pixels, a three-letter one at 13.
    f.setPixelSize(sign.size() > 2 ? 13 : 17);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, sign);
    return QIcon(pm);
}

// The picture of a group that has none in the database: a tile in the group's colour with
// the first letter of its name.
QIcon groupGlyph(const QString& name, int n)
{
    // Same drawing as toolIcon but on a 52-pixel tile with a flat fill, sized for the group
    // panels' buttons.
    QPixmap pm(52, 52);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The record number modulo 3 cycles through three group colours, so records 0, 1 and 2 differ
    // and records 0, 3 and 6 share one.
    const QColor color = TdmData::ToQColor(TdmData::GroupColor(n % 3));
    p.setBrush(color);
    p.setPen(color.darker(140));
    p.drawRoundedRect(QRectF(2.5, 2.5, 47, 47), 9, 9);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(24);
    p.setFont(f);
    p.setPen(Qt::white);
    // Only the first character of the name is drawn, upper-cased; an empty name leaves the tile
    // without a letter.
    p.drawText(QRect(0, 0, 52, 52), Qt::AlignCenter, name.left(1).toUpper());
    return QIcon(pm);
}

// Whether `path`, with every link on the way resolved, stays inside `folder`. A part of
// the path that does not exist yet is judged by the nearest part that does.
bool insideAfterLinks(const QString& path, const QString& folder)
{
    // The folder must resolve itself: canonicalFilePath is empty for a folder that does not exist,
    // and then no path counts as inside.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return false;
    // Walks up from the cleaned path until a part exists or is a link; a dangling link stops the
    // walk because it is a link even though it does not exist. Reaching a path whose parent is
    // itself means nothing on the way exists, and the path is refused.
    QString probe = QDir::cleanPath(path);
    while (!QFileInfo::exists(probe) && !QFileInfo(probe).isSymLink()) {
        const QString up = QFileInfo(probe).path();
        if (up == probe)
            return false;
        probe = up;
    }
    // A dangling link gives an empty canonical path and is refused. The added separator keeps a
    // sibling such as /opt/vg2 from passing as inside /opt/vg. Example: folder /opt/vg, path
    // /opt/vg/data/new.fdb with only data existing: the probe stops at /opt/vg/data, which starts
    // with "/opt/vg/", so true.
    const QString real = QFileInfo(probe).canonicalFilePath();
    return !real.isEmpty() && (real == root || real.startsWith(root + QLatin1Char('/')));
}

// The key is taken from the ini whenever it is present, even with an empty value; only an absent
// key falls back to the built-in one.
QString settingOrDefault(const qw::IniFile& ini, const QString& key, const QString& designed)
{
    return ini.valueExists(QStringLiteral("Database"), key) ? ini.readString(QStringLiteral("Database"), key)
                                                              : designed;
}

} // namespace

// Widgets first, then FormCreate, which writes to lblPeriodName and fills the school groups box
// that BuildForm creates.
TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    BuildForm();
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    if (frmMain == this)
        frmMain = nullptr;
}

// Lays out the tool bar, the splitter of names list and group tabs, the parameters popup menu and
// the opening size, and connects every signal of these widgets.
void TfrmMain::BuildForm()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setWindowTitle(QApplication::applicationName());

    auto* central = new QWidget(this);
    auto* lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    Panel1 = new QFrame(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    // Each tool button is a fixed 60-pixel square holding a 48-pixel toolIcon, added to the bar
    // left to right in the order of the calls below.
    auto tool = [&](const char* name, const QString& hint, const QColor& color, const QString& sign) {
        auto* b = new QToolButton(Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setFixedSize(60, 60);
        b->setIconSize(QSize(48, 48));
        b->setIcon(toolIcon(color, sign));
        bar->addWidget(b);
        return b;
    };
    btnIndCard = tool("btnIndCard", QStringLiteral("Индивидуальная карта"), QColor(52, 120, 200), QStringLiteral("ИК"));
    btnPhisicalLevel = tool("btnPhisicalLevel", QStringLiteral("Уровень физического развития"), QColor(46, 150, 80), QStringLiteral("ФР"));
    btnPhisicalReady = tool("btnPhisicalReady", QStringLiteral("Уровень физической подготовленности"), QColor(220, 130, 30), QStringLiteral("ФП"));
    btnBrainWork = tool("btnBrainWork", QStringLiteral("Динамика умственной работоспособности"), QColor(130, 80, 180), QStringLiteral("УР"));
    btnHeartSystem = tool("btnHeartSystem", QStringLiteral("Состояние сердечно-сосудистой системы"), QColor(200, 50, 60), QStringLiteral("СС"));
    btnIndReport = tool("btnIndReport", QStringLiteral("Протокол результатов обследования"), QColor(90, 100, 110), QStringLiteral("ПР"));
    btnEnvConditions = tool("btnEnvConditions", QStringLiteral("Условия образовательной среды"), QColor(30, 150, 160), QStringLiteral("ОС"));
    btnHelp = tool("btnHelp", QStringLiteral("Справка по работе"), QColor(60, 140, 220), QStringLiteral("?"));
    // SpeedButton1 and SpeedButton2 are built like the help button but hidden; all three are
    // connected to btnHelpClick below.
    SpeedButton1 = tool("SpeedButton1", QStringLiteral("Справка по работе"), QColor(60, 140, 220), QStringLiteral("?"));
    SpeedButton2 = tool("SpeedButton2", QStringLiteral("Справка по работе"), QColor(60, 140, 220), QStringLiteral("?"));
    SpeedButton1->setVisible(false);
    SpeedButton2->setVisible(false);
    // The stretch after the buttons keeps them packed against the left edge.
    bar->addStretch(1);
    for (QToolButton* b : {btnHelp, SpeedButton1, SpeedButton2})
        connect(b, &QToolButton::clicked, this, &TfrmMain::btnHelpClick);
    connect(btnIndCard, &QToolButton::clicked, this, &TfrmMain::btnIndCardClick);
    connect(btnPhisicalLevel, &QToolButton::clicked, this, &TfrmMain::btnPhisicalLevelClick);
    connect(btnPhisicalReady, &QToolButton::clicked, this, &TfrmMain::btnPhisicalReadyClick);
    connect(btnBrainWork, &QToolButton::clicked, this, &TfrmMain::btnBrainWorkClick);
    connect(btnHeartSystem, &QToolButton::clicked, this, &TfrmMain::btnHeartSystemClick);
    connect(btnIndReport, &QToolButton::clicked, this, &TfrmMain::btnIndReportClick);
    connect(btnEnvConditions, &QToolButton::clicked, this, &TfrmMain::btnEnvConditionsClick);
    lay->addWidget(Panel1);

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    lay->addWidget(Splitter1, 1);

    GroupBox1 = new QGroupBox(QStringLiteral("Список учащихся"), Splitter1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* left = new QVBoxLayout(GroupBox1);
    left->setContentsMargins(4, 4, 4, 4);
    auto* nav = new QHBoxLayout;
    lblPeriodName = new QLabel(GroupBox1);
    lblPeriodName->setObjectName(QStringLiteral("lblPeriodName"));
    lblPeriodName->setTextFormat(Qt::PlainText);
    QFont bold = lblPeriodName->font();
    bold.setBold(true);
    lblPeriodName->setFont(bold);
    lblPeriodName->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal: eventFilter turns a left-button release on it into
    // lblPeriodNameClick.
    lblPeriodName->installEventFilter(this);
    btnListBack = new QPushButton(QStringLiteral("<<<"), GroupBox1);
    btnListBack->setObjectName(QStringLiteral("btnListBack"));
    btnChangeLevel = new QPushButton(QStringLiteral(">>>"), GroupBox1);
    btnChangeLevel->setObjectName(QStringLiteral("btnChangeLevel"));
    for (QPushButton* b : {btnListBack, btnChangeLevel})
        b->setFixedWidth(44);
    nav->addWidget(lblPeriodName, 1);
    nav->addWidget(btnListBack);
    nav->addWidget(btnChangeLevel);
    left->addLayout(nav);
    // One row of two columns to start: column 0 holds the completeness picture, column 1 the name;
    // FillGrid sets the real row count.
    sgNames = new QTableWidget(1, 2, GroupBox1);
    sgNames->setObjectName(QStringLiteral("sgNames"));
    sgNames->verticalHeader()->hide();
    sgNames->verticalHeader()->setDefaultSectionSize(20);
    sgNames->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgNames->horizontalHeader()->setHighlightSections(false);
    sgNames->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sgNames->setColumnWidth(0, 28);
    sgNames->setColumnWidth(1, 202);
    sgNames->horizontalHeader()->setStretchLastSection(true);
    sgNames->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgNames->setSelectionMode(QAbstractItemView::SingleSelection);
    sgNames->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgNames->setIconSize(QSize(15, 15));
    sgNames->setShowGrid(true);
    sgNames->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both header labels start empty; SetHeader later puts the current level's caption on column
    // 1.
    sgNames->setHorizontalHeaderLabels({QString(), QString()});
    left->addWidget(sgNames, 1);
    connect(btnChangeLevel, &QPushButton::clicked, this, &TfrmMain::btnChangeLevelClick);
    connect(btnListBack, &QPushButton::clicked, this, &TfrmMain::btnListBackClick);
    connect(sgNames, &QTableWidget::cellDoubleClicked, this, &TfrmMain::sgNamesDblClick);
    // The table reports zero-based rows while sgNamesSelectCell takes one-based ones, so row 0
    // becomes 1 and a cleared selection (-1) becomes the invalid 0. A move between columns of the
    // same row is ignored.
    connect(sgNames, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) {
                if (row != previousRow)
                    sgNamesSelectCell(row + 1);
            });

    GroupBox2 = new QGroupBox(QStringLiteral("Блоки"), Splitter1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* right = new QVBoxLayout(GroupBox2);
    right->setContentsMargins(4, 4, 4, 4);
    PageControl1 = new QTabWidget(GroupBox2);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    right->addWidget(PageControl1);
    // Each tab gets a resizable scroll area around a box whose layout ends in a stretch; group
    // panels are inserted just before that stretch (count() - 1), so they stay packed at the top
    // in reading order.
    auto scrollBox = [](QWidget* tab, const char* name, QWidget** box, QVBoxLayout** boxLayout) {
        auto* l = new QVBoxLayout(tab);
        l->setContentsMargins(0, 0, 0, 0);
        auto* sb = new QScrollArea(tab);
        sb->setObjectName(QString::fromLatin1(name));
        sb->setWidgetResizable(true);
        sb->setFrameShape(QFrame::NoFrame);
        *box = new QWidget;
        (*box)->setObjectName(QString::fromLatin1(name) + QStringLiteral("Box"));
        *boxLayout = new QVBoxLayout(*box);
        (*boxLayout)->setContentsMargins(2, 2, 2, 2);
        (*boxLayout)->setSpacing(10);
        (*boxLayout)->addStretch(1);
        sb->setWidget(*box);
        l->addWidget(sb);
        return sb;
    };
    tsIndividuals = new QWidget;
    tsIndividuals->setObjectName(QStringLiteral("tsIndividuals"));
    tsShool = new QWidget;
    tsShool->setObjectName(QStringLiteral("tsShool"));
    PageControl1->addTab(tsIndividuals, QStringLiteral("Индивидуальные"));
    PageControl1->addTab(tsShool, QStringLiteral("Общешкольные"));
    sbParamGroups = scrollBox(tsIndividuals, "sbParamGroups", &sbParamGroupsBox, &m_groupsLayout);
    // The pupil groups stay hidden until sgNamesSelectCell finds a valid pupil row at level 2.
    sbParamGroups->setVisible(false);
    sbSchoolParamGroups = scrollBox(tsShool, "sbSchoolParamGroups", &sbSchoolParamGroupsBox, &m_schoolGroupsLayout);
    PageControl1->setCurrentIndex(0);

    Splitter1->addWidget(GroupBox1);
    Splitter1->addWidget(GroupBox2);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The names list shows both its columns whole beside its vertical scroll bar.
    const int scrollBar = sgNames->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sgNames);
    sgNames->setMinimumWidth(28 + 202 + 2 * sgNames->frameWidth() + scrollBar);
    // The list pane opens at its minimum width and the groups pane, with stretch factor 1, takes
    // the rest; the minimum is 230 pixels of columns plus two frames and a scroll bar.
    Splitter1->setSizes({GroupBox1->minimumSizeHint().width(), kOpenSize.width()});

    // Context menu of a parameter panel, opened by ShowParamsPopup with the panel remembered in
    // PopupComponent.
    popupParams = new QMenu(this);
    popupParams->setObjectName(QStringLiteral("popupParams"));
    mnuClearParamValue = popupParams->addAction(QStringLiteral("Очистить значение"));
    mnuClearParamValue->setObjectName(QStringLiteral("mnuClearParamValue"));
    popupParams->addSeparator();
    mnuSetParamDates = popupParams->addAction(QStringLiteral("Установить текущую дату всем"));
    mnuSetParamDates->setObjectName(QStringLiteral("mnuSetParamDates"));
    mnuSetSelectParamDates = popupParams->addAction(QStringLiteral("Установить выборочную дату всем"));
    mnuSetSelectParamDates->setObjectName(QStringLiteral("mnuSetSelectParamDates"));
    connect(mnuClearParamValue, &QAction::triggered, this, &TfrmMain::mnuClearParamValueClick);
    connect(mnuSetParamDates, &QAction::triggered, this, &TfrmMain::mnuSetParamDatesClick);
    connect(mnuSetSelectParamDates, &QAction::triggered, this, &TfrmMain::mnuSetSelectParamDatesClick);

    setCentralWidget(central);
    statusBar()->setSizeGripEnabled(true);
    // The window cannot be made narrower than 600 or lower than 400 pixels.
    setMinimumSize(600, 400);
    // Large enough for the pupils of a class and the groups of a pupil, within the screen
    // and its frame.
    QSize open = kOpenSize;
    // 16 and 40 pixels are left for the window frame and title; e.g. an available area of 1366x728
    // opens the window at 1000x688, then centres it in that area.
    if (QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        open = open.boundedTo(avail.size() - QSize(16, 40));
        resize(open);
        move(avail.center() - rect().center());
    } else {
        resize(open);
    }
}

// Runs a handler and shows any std::exception it throws through the application's error dialog, so
// it does not leave a slot; other exception types are not caught here.
void TfrmMain::Guard(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        qw::Application::showException(e);
    }
}

// Acts only at pupil level with a valid current row. The pupil id goes into dmData->StudentId
// before fill runs, so fill and anything it calls read it there. A throwing fill leaves window
// null, and a fill may return null on purpose; either way no dialog is run.
void TfrmMain::OpenPupilWindow(const std::function<QDialog*(int pupilId)>& fill)
{
    // The class level waits for the class windows; other levels do nothing.
    if (FLevel != 2)
        return;
    const int i = CurrentNameIndex();
    if (i < 0)
        return;
    const int pupilId = dmData->Names[i].Id;
    dmData->StudentId = pupilId;
    QDialog* window = nullptr;
    Guard([&] { window = fill(pupilId); });
    if (window)
        window->exec();
}

// The class-level counterpart: needs level 1 and a valid row, and stores the class id in
// dmData->ClassId before fill.
void TfrmMain::OpenClassWindow(const std::function<QDialog*(int classId)>& fill)
{
    if (FLevel != 1)
        return;
    const int i = CurrentNameIndex();
    if (i < 0)
        return;
    const int classId = dmData->Names[std::size_t(i)].Id;
    dmData->ClassId = classId;
    QDialog* window = nullptr;
    Guard([&] { window = fill(classId); });
    if (window)
        window->exec();
}

// At class level the button shows the class report for FPeriod; at any other level it asks for the
// pupil card, which OpenPupilWindow opens only at level 2.
void TfrmMain::btnIndCardClick()
{
    if (FLevel == 1) {
        OpenClassWindow([this](int classId) -> QDialog* {
            frmRep1ByClass->FillClassReport(classId, FPeriod);
            return frmRep1ByClass;
        });
        return;
    }
    OpenPupilWindow([](int id) -> QDialog* {
        frmIndividualCard->FillCard(id);
        return frmIndividualCard;
    });
}

// At class level the class distribution form is shown for FPeriod; otherwise the pupil's physical
// level window, again only at level 2.
void TfrmMain::btnPhisicalLevelClick()
{
    if (FLevel == 1) {
        OpenClassWindow([this](int classId) -> QDialog* {
            frmPhisicLevelDiffClass->ShowDistribution(classId, FPeriod, 2);
            return frmPhisicLevelDiffClass;
        });
        return;
    }
    OpenPupilWindow([](int id) -> QDialog* {
        frmPhisicalLevel->FillLevel(id);
        return frmPhisicalLevel;
    });
}

// Pupil level only; at other levels OpenPupilWindow returns at once.
void TfrmMain::btnPhisicalReadyClick()
{
    OpenPupilWindow([](int id) -> QDialog* {
        frmPhisicalReady->FillReadiness(id);
        return frmPhisicalReady;
    });
}

// Pupil level only, like btnPhisicalReadyClick.
void TfrmMain::btnBrainWorkClick()
{
    OpenPupilWindow([](int id) -> QDialog* {
        frmBrainWork->FillBrainWork(id);
        return frmBrainWork;
    });
}

// At class level the class form for FPeriod, otherwise the pupil's window at level 2.
void TfrmMain::btnHeartSystemClick()
{
    if (FLevel == 1) {
        OpenClassWindow([this](int classId) -> QDialog* {
            frmCP12DiffClass->ShowDistribution(classId, FPeriod, 2);
            return frmCP12DiffClass;
        });
        return;
    }
    OpenPupilWindow([](int id) -> QDialog* {
        frmHeartSystem->FillHeartSystem(id);
        return frmHeartSystem;
    });
}

// The protocol reads its values from the card grid, so earlier report values are cleared, then
// FillCard fills sgReport for this pupil before SetProtocolValues copies from it. ShowReport2
// shows the report itself; returning null keeps OpenPupilWindow from running a dialog.
void TfrmMain::btnIndReportClick()
{
    OpenPupilWindow([this](int id) -> QDialog* {
        dmPrintReports->ClearReportValues();
        frmIndividualCard->FillCard(id);
        dmPrintReports->SetProtocolValues(TdmData::PeriodCaption(FPeriod), dmData->GetNameById(id),
                                          *frmIndividualCard->sgReport);
        dmPrintReports->ShowReport2(this);
        return nullptr;
    });
}

// Available at every level; the dialog runs only when OpenRoomReport returned without throwing.
void TfrmMain::btnEnvConditionsClick()
{
    bool opened = false;
    Guard([&] {
        frmRoomReport->OpenRoomReport(20);
        opened = true;
    });
    if (opened)
        frmRoomReport->exec();
}

// FLevel starts at 3, the state before any list is loaded, from which btnChangeLevelClick goes to
// level 0; the period is the one containing today. frmConnect lives only for the connection
// attempt and is deleted on both paths.
void TfrmMain::FormCreate()
{
    HelpFile = qw::AppPaths::programDir() + QStringLiteral("vitagrid.hlp");
    FLevel = 3;
    FPeriod = TdmData::DateToPeriod(QDate::currentDate());
    ShowPeriodCaption();
    frmConnect = new TfrmConnect(this);
    if (!dmData)
        dmData = new TdmData(this);
    try {
        // The file names the database relative to the program's folder; the user and the
        // password may be set there too, the designed ones are the defaults.
        const qw::IniFile ini(qw::AppPaths::besideProgram(QStringLiteral("vitagrid.ini")));
        // The name has no default: a blank one opens the program's folder path itself, handled
        // below.
        const QString name = ini.readString(QStringLiteral("Database"), QStringLiteral("Name"));
        const QString user = settingOrDefault(ini, QStringLiteral("UserName"), QStringLiteral("sysdba"));
        const QString password = settingOrDefault(ini, QStringLiteral("Password"), QStringLiteral("958"));
        // Only a file inside the program's folder is opened: a name that climbs out of it
        // or names a drive or a server is refused before anything is attached.
        // A link inside the folder is followed to where it leads, and that must be inside too.
        QString path = qw::AppPaths::besideProgram(name);
        // A non-blank name that besideProgram could not resolve, or that leads outside the folder
        // after links, throws a DbError before ConnectDatabase; the catch below reports it like a
        // failed connection.
        if (name.trimmed().isEmpty())
            path = qw::AppPaths::programDir();
        else if (path.isEmpty() || !insideAfterLinks(path, qw::AppPaths::programDir()))
            throw qw::DbError(QStringLiteral("База данных \"") + name
                              + QStringLiteral("\" должна лежать в папке программы (vitagrid.ini, раздел Database, ключ Name)"));
        dmData->ConnectDatabase(path, user, password);
        delete frmConnect;
        frmConnect = nullptr;
        // The school groups are read once the connection call has returned; the parallels load
        // only when the database reports itself connected.
        BuildSchoolParamGroups();
        if (dmData->IBDatabase.connected()) {
            LoadLevel(0);
            SetHeader(QStringLiteral("Название параллели"));
        }
    } catch (const std::exception& e) {
        delete frmConnect;
        frmConnect = nullptr;
        qw::Application::showException(e);
    }
}

// Returns the current row only when it indexes dmData->Names; -1 for no current row, no dmData, or
// the blank row FillGrid leaves for an empty list.
int TfrmMain::CurrentNameIndex() const
{
    const int r = sgNames->currentRow();
    if (!dmData || r < 0 || r >= int(dmData->Names.size()))
        return -1;
    return r;
}

// The table takes ownership of the new header item and deletes the one it replaces.
void TfrmMain::SetHeader(const QString& text)
{
    sgNames->setHorizontalHeaderItem(1, new QTableWidgetItem(text));
}

// Signals are blocked so clearing and refilling do not reach sgNamesSelectCell halfway through. An
// empty list keeps one blank row. A Complete value outside imgBalls leaves the picture cell empty.
void TfrmMain::FillGrid()
{
    const QSignalBlocker block(sgNames);
    sgNames->clearContents();
    const int n = int(dmData->Names.size());
    sgNames->setRowCount(n > 0 ? n : 1);
    for (int i = 0; i < n; ++i) {
        const TNamesObject& o = dmData->Names[std::size_t(i)];
        auto* ball = new QTableWidgetItem;
        if (o.Complete < dmData->imgBalls.size())
            ball->setData(Qt::DecorationRole, dmData->imgBalls[o.Complete]);
        ball->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        sgNames->setItem(i, 0, ball);
        auto* name = new QTableWidgetItem(o.Name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        sgNames->setItem(i, 1, name);
    }
    // With no current cell CurrentNameIndex returns -1 until the caller picks a row.
    sgNames->setCurrentCell(-1, -1);
}

// The parent id of the list depends on the target level. Example: at level 0 on a row whose Id is
// 7, LoadLevel(1) loads the classes of parallel 7; going back from level 2 to 1 uses
// dmData->ParallelId instead, because the current row is then a pupil. Level 0 loads with id 0.
void TfrmMain::LoadLevel(std::uint8_t level)
{
    int id = 0;
    const int cur = CurrentNameIndex();
    if (level == 1)
        id = FLevel == 2 ? dmData->ParallelId : (cur >= 0 ? dmData->Names[std::size_t(cur)].Id : 0);
    else if (level == 2)
        id = cur >= 0 ? dmData->Names[std::size_t(cur)].Id : 0;
    // On a failed load the grid is refilled from whatever Names now holds and the error goes on to
    // the caller; FLevel keeps its old value.
    try {
        dmData->LoadNames(id, level, FPeriod);
    } catch (...) {
        FillGrid();
        throw;
    }
    // FLevel changes only after a successful load; setting the first row current below then fires
    // currentCellChanged, which stores that row's id for the new level.
    FLevel = level;
    FillGrid();
    // The first row is the current one: what the commands act on until the user moves.
    if (!dmData->Names.empty())
        sgNames->setCurrentCell(0, 1);
    else
        sgNamesSelectCell(1);
}

// Takes a one-based row. A valid row stores its id as the level's current parallel, class or
// pupil. The pupil group panels are hidden, then rebuilt and shown only at level 2 with a valid
// row; a failing rebuild is reported by Guard and the area stays hidden.
void TfrmMain::sgNamesSelectCell(int row)
{
    Guard([&] {
        const bool valid = row >= 1 && row - 1 < int(dmData->Names.size());
        if (valid) {
            const int id = dmData->Names[std::size_t(row - 1)].Id;
            switch (FLevel) {
            case 0: dmData->ParallelId = id; break;
            case 1: dmData->ClassId = id; break;
            case 2: dmData->StudentId = id; break;
            default: break;
            }
        }
        sbParamGroups->setVisible(false);
        if (FLevel == 2 && valid) {
            BuildParamGroups();
            sbParamGroups->setVisible(true);
        }
    });
}

// Steps down 0 to 1 to 2, and from 3 to 0; level 2 has no lower step, and an empty list does not
// descend. The header changes only after LoadLevel succeeds, because a throw skips to Guard.
void TfrmMain::btnChangeLevelClick()
{
    Guard([&] {
        switch (FLevel) {
        case 0:
            if (!dmData->Names.empty()) {
                LoadLevel(1);
                SetHeader(QStringLiteral("Название класса"));
            }
            break;
        case 1:
            if (!dmData->Names.empty()) {
                LoadLevel(2);
                SetHeader(QStringLiteral("ФИО ученика"));
            }
            break;
        case 3:
            LoadLevel(0);
            SetHeader(QStringLiteral("Название параллели"));
            break;
        default:
            break;
        }
    });
}

// A double click on any cell steps to the next level; which cell was clicked does not matter.
void TfrmMain::sgNamesDblClick()
{
    btnChangeLevelClick();
}

// Steps up 1 to 0 and 2 to 1; from level 2, LoadLevel(1) reloads the classes of
// dmData->ParallelId.
void TfrmMain::btnListBackClick()
{
    Guard([&] {
        switch (FLevel) {
        case 1:
            LoadLevel(0);
            SetHeader(QStringLiteral("Название параллели"));
            break;
        case 2:
            LoadLevel(1);
            SetHeader(QStringLiteral("Название класса"));
            break;
        default:
            break;
        }
    });
}

// Season 0 is spring and 1 autumn; any other value shows only the year.
void TfrmMain::ShowPeriodCaption()
{
    QString season;
    if (FPeriod.Season == 0)
        season = QStringLiteral("Весна");
    else if (FPeriod.Season == 1)
        season = QStringLiteral("Осень");
    lblPeriodName->setText(season + QStringLiteral(", ") + QString::number(FPeriod.Year) + QStringLiteral(" г."));
}

// The dialog's items run opposite to Season: item 0 means Season 1 and item 1 means Season 0,
// mapped both ways. A cancelled dialog leaves the period and the list untouched.
void TfrmMain::lblPeriodNameClick()
{
    if (FPeriod.Season == 0)
        frmSetPeriod->SetItemIndex(1);
    else if (FPeriod.Season == 1)
        frmSetPeriod->SetItemIndex(0);
    frmSetPeriod->seYear->setValue(FPeriod.Year);
    if (frmSetPeriod->exec() != QDialog::Accepted)
        return;
    const int index = frmSetPeriod->ItemIndex();
    if (index == 0)
        FPeriod.Season = 1;
    else if (index == 1)
        FPeriod.Season = 0;
    FPeriod.Year = frmSetPeriod->seYear->value();
    ShowPeriodCaption();
    ReloadNames();
}

// At level 3 no list is loaded yet, so there is nothing to reload.
void TfrmMain::ReloadNames()
{
    if (FLevel > 2)
        return;
    // The list's own parent stays: a class list belongs to ParallelId, a pupil list to
    // ClassId, and the row the user stands on stays current while it is still there.
    const int parent = FLevel == 1 ? dmData->ParallelId : FLevel == 2 ? dmData->ClassId : 0;
    const int cur = CurrentNameIndex();
    const int currentId = cur >= 0 ? dmData->Names[std::size_t(cur)].Id : 0;
    Guard([&] {
        try {
            dmData->LoadNames(parent, FLevel, FPeriod);
        } catch (...) {
            FillGrid();
            throw;
        }
        FillGrid();
        const QSignalBlocker block(sgNames);
        // The previous current row is found again by id; with signals blocked this does not
        // rebuild the pupil's group panels. If the id is gone, no row is current.
        for (std::size_t i = 0; i < dmData->Names.size(); ++i) {
            if (dmData->Names[i].Id == currentId)
                sgNames->setCurrentCell(int(i), 1);
        }
    });
}

// A left-button release on the period label is its click; returning true stops the label from
// handling the event further.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblPeriodName && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        lblPeriodNameClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::btnHelpClick()
{
    // Without the file the shell would open nothing: the user is told where it was looked for.
    if (!QFileInfo::exists(HelpFile)) {
        qw::Messages::info(QStringLiteral("Файл справки не найден:\r%1").arg(QDir::toNativeSeparators(HelpFile)));
        return;
    }
    // The help file is opened with whatever program the system associates with it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(HelpFile));
}

// Earlier group panels are deleted first, direct children only, which also takes them out of the
// layout. The read runs in a read transaction: EndRead on success, FailRead on any exception,
// which is then rethrown.
void TfrmMain::BuildParamGroups()
{
    for (TParamGroupHolder* g : sbParamGroupsBox->findChildren<TParamGroupHolder*>(QString(), Qt::FindDirectChildrenOnly))
        delete g;
    qw::Query& q = dmData->qryGetParamGroups;
    try {
        dmData->BeginRead();
        q.close();
        q.setParam(QStringLiteral("istudentid"), dmData->StudentId);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            auto* g = new TParamGroupHolder(sbParamGroupsBox);
            g->setFrameStyle(QFrame::Panel | QFrame::Raised);
            g->SetImages(&dmData->imgBars);
            g->CaptionText->setText(q.asString(QStringLiteral("oname")));
            g->SetGroupId(q.asInteger(QStringLiteral("oid")));
            connect(g->Button, &QToolButton::clicked, this, &TfrmMain::ParamGroupClick);
            QPixmap glyph;
            // A null or unreadable OIMAGE falls back to a drawn glyph, coloured by the record
            // number.
            if (!q.isNull(QStringLiteral("OIMAGE")) && glyph.loadFromData(q.bytes(QStringLiteral("OIMAGE"))))
                g->Button->setIcon(QIcon(glyph));
            else
                g->Button->setIcon(groupGlyph(g->CaptionText->text(), q.recNo()));
            m_groupsLayout->insertWidget(m_groupsLayout->count() - 1, g);
        }
        q.close();
        dmData->EndRead();
    } catch (...) {
        dmData->FailRead();
        throw;
    }
}

// Same reading as BuildParamGroups but for all pupils at once: no pupil parameter, and panels are
// only added before the stretch, none removed.
void TfrmMain::BuildSchoolParamGroups()
{
    qw::Query& q = dmData->qryGetSchoolParamGroups;
    try {
        dmData->BeginRead();
        q.close();
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            auto* g = new TParamGroupHolder(sbSchoolParamGroupsBox);
            g->setFrameStyle(QFrame::Panel | QFrame::Raised);
            g->SetImages(&dmData->imgBars);
            g->CaptionText->setText(q.asString(QStringLiteral("oname")));
            g->SetGroupId(q.asInteger(QStringLiteral("oid")));
            connect(g->Button, &QToolButton::clicked, this, &TfrmMain::SchoolParamGroupClick);
            QPixmap glyph;
            if (!q.isNull(QStringLiteral("OIMAGE")) && glyph.loadFromData(q.bytes(QStringLiteral("OIMAGE"))))
                g->Button->setIcon(QIcon(glyph));
            else
                g->Button->setIcon(groupGlyph(g->CaptionText->text(), q.recNo()));
            m_schoolGroupsLayout->insertWidget(m_schoolGroupsLayout->count() - 1, g);
        }
        q.close();
        dmData->EndRead();
    } catch (...) {
        dmData->FailRead();
        throw;
    }
}

// The clicked button's parent is its group panel. Only at pupil level, with StudentId refreshed
// from the current row. frmParams->Save points back here only while the dialog runs and is reset
// afterwards.
void TfrmMain::ParamGroupClick()
{
    auto* button = qobject_cast<QToolButton*>(sender());
    auto* group = button ? qobject_cast<TParamGroupHolder*>(button->parentWidget()) : nullptr;
    if (!group || FLevel != 2)
        return;
    // The pupil is the one selected in the list now.
    const int cur = CurrentNameIndex();
    if (cur < 0)
        return;
    dmData->StudentId = dmData->Names[std::size_t(cur)].Id;
    bool filled = false;
    Guard([&] {
        FillParams(group->GroupId, group->CaptionText->text());
        filled = true;
    });
    if (!filled)
        return;
    frmParams->Save = [this] { return SaveParams(); };
    frmParams->exec();
    frmParams->Save = nullptr;
}

// The school parameters dialog runs only when OpenGroup returned without throwing.
void TfrmMain::SchoolParamGroupClick()
{
    auto* button = qobject_cast<QToolButton*>(sender());
    auto* group = button ? qobject_cast<TParamGroupHolder*>(button->parentWidget()) : nullptr;
    if (!group)
        return;
    bool opened = false;
    Guard([&] {
        frmSchoolParams->OpenGroup(group->GroupId);
        opened = true;
    });
    if (opened)
        frmSchoolParams->exec();
}

// Reads, in one read transaction, the group's parameters, this pupil's stored values in FPeriod
// (pPeriod is Season + 1, so Season 0 is sent as 1), and the pupil's sex, kept for SaveParams'
// message and 0 when no row is found. Each parameter becomes a panel stacked downwards from top.
void TfrmMain::FillParams(int groupId, const QString& caption)
{
    frmParams->ClearParams();
    qw::Query& qp = dmData->qryGetParamsByGroup;
    qw::Query& qv = dmData->qryGetParamValueByGroup;
    qw::Query& qe = dmData->qryGetEnumTypes;
    try {
        dmData->BeginRead();
        qp.close();
        qp.setParam(QStringLiteral("igroupid"), groupId);
        qp.setParam(QStringLiteral("istudentid"), dmData->StudentId);
        qp.open();
        qv.close();
        qv.setParam(QStringLiteral("pStudent"), dmData->StudentId);
        qv.setParam(QStringLiteral("pGroup"), groupId);
        qv.setParam(QStringLiteral("pYear"), FPeriod.Year);
        qv.setParam(QStringLiteral("pPeriod"), FPeriod.Season + 1);
        qv.open();
        qw::Query& qs = dmData->qryGetStudentParams;
        qs.close();
        qs.setParam(QStringLiteral("pStudentID"), dmData->StudentId);
        qs.open();
        qs.first();
        m_paramsPupilSex = qs.eof() ? 0 : qs.asInteger(QStringLiteral("osex"));
        qs.close();

        int top = 1;
        for (qp.first(); !qp.eof(); qp.next()) {
            const int oid = qp.asInteger(QStringLiteral("oid"));
            const int kind = qp.asInteger(QStringLiteral("otype"));
            // locate moves qv onto this parameter's stored row, so the value and date read below
            // come from that row.
            const bool found = qv.locate(QStringLiteral("oparamid"), oid);
            TSimpleParamHolder* panel = nullptr;
            // Kind 0 takes the integer bounds and value columns, kind 1 the floating-point ones.
            if (kind == 0 || kind == 1) {
                const bool real = kind == 1;
                auto* h = ParamPanels::CreateValued(
                    frmParams->sbParamsBox, real,
                    qp.value(real ? QStringLiteral("ominfloatvalue") : QStringLiteral("ominintvalue")),
                    qp.value(real ? QStringLiteral("omaxfloatvalue") : QStringLiteral("omaxintvalue")));
                h->SpinEdit->EmptyTip = QStringLiteral("Значение удаляется через контекстное меню: \"Очистить значение\"");
                if (found) {
                    h->SetValue(qv.value(real ? QStringLiteral("ofloatvalue") : QStringLiteral("ointvalue")).toDouble());
                    ParamPanels::MarkStored(h, qv.value(QStringLiteral("oresdate")).toDate());
                } else {
                    // No stored value: the panel shows its empty value and is marked empty.
                    h->SetValue(h->EmptyValue());
                    ParamPanels::MarkEmpty(h);
                }
                panel = h;
            } else if (kind == 2) {
                auto* h = new TEnumParamHolder(frmParams->sbParamsBox);
                ParamPanels::LoadEnumItems(h, qe, oid);
                // A list with no items gets neither a value nor a stored or empty mark.
                if (h->ComboBox->count() > 0) {
                    if (found) {
                        h->SetItemIndex(ParamPanels::FindEnumText(h, qv.asString(QStringLiteral("oenumname"))));
                        ParamPanels::MarkStored(h, qv.value(QStringLiteral("oresdate")).toDate());
                    } else {
                        h->SetItemIndex(0);
                        ParamPanels::MarkEmpty(h);
                    }
                }
                panel = h;
            } else {
                // Pupils' groups hold numbers and lists only; anything else is not shown.
                continue;
            }
            panel->SetParamName(qp.asString(QStringLiteral("oname")));
            panel->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(panel, &QWidget::customContextMenuRequested, this,
                    [this, panel](const QPoint& pos) { ShowParamsPopup(panel, pos); });
            frmParams->AddParam(panel);
            panel->Place(top);
            // The date starts unchecked; SaveParams skips any panel whose date stays unchecked,
            // unless it was cleared.
            panel->DatePicker->SetChecked(false);
            panel->ParamId = oid;
            // A value goes under the date its picker shows, which for an empty panel of an
            // earlier period is today's: the caption names that date and its period.
            const THealthPeriod shown = FPeriod;
            const auto noteDate = [shown, panel] {
                const QDate d = panel->DatePicker->Date();
                const THealthPeriod p = TdmData::DateToPeriod(d);
                panel->SetCaptionNote(TdmData::SamePeriod(p, shown)
                                          ? QString()
                                          : QStringLiteral("Значение запишется от %1 (%2)")
                                                .arg(HealthRules::DateText(d), TdmData::PeriodCaption(p)));
            };
            // The note is set at once and again on every date change; the lambda holds its own
            // copy of the period, so later changes of FPeriod do not alter it. A date outside the
            // shown period names that date and its period in the caption.
            noteDate();
            connect(panel->DatePicker, &TDatePicker::Change, panel, noteDate);
            // The next panel is placed just below this one.
            top += panel->height();
        }
        qp.close();
        qv.close();
        dmData->EndRead();
    } catch (...) {
        dmData->FailRead();
        frmParams->ClearParams();
        throw;
    }
    // The window is titled with the group's caption and the first tab with the current pupil's
    // name.
    frmParams->setWindowTitle(caption);
    const int cur = CurrentNameIndex();
    frmParams->PageControl1->setTabText(0, cur >= 0 ? dmData->Names[std::size_t(cur)].Name : QString());
}

// Handed to frmParams as Save: returns true when the save went through, false when it did not or
// the pupil is gone. Each attempt reads what is stored, asks the user about conflicts with no
// transaction open, then writes each agreed row only if it still holds what was compared.
bool TfrmMain::SaveParams()
{
    TSimpleParamHolder* current = nullptr;
    // Refused marks from an earlier failed save are cleared before anything is read.
    for (TSimpleParamHolder* h : frmParams->Params())
        h->SetRefused(false);
    // Names the pupil in the message, in the feminine form when the kept sex is 1, then reloads
    // the list so the deleted pupil disappears; returns false as a failed save.
    const auto deletedElsewhere = [this] {
        const QString name = dmData->GetNameById(dmData->StudentId);
        qw::Messages::error((m_paramsPupilSex == 1 ? QStringLiteral("Ученица \"%1\" удалена") : QStringLiteral("Ученик \"%1\" удален"))
                                .arg(name)
                            + QStringLiteral(" на другом рабочем месте. Параметры не записаны; список учеников обновлен."));
        ReloadNames();
        return false;
    };
    // One write of the save: a panel's value stored under `date`, or its removal; written
    // only while the row holds `compared`, what the questions were asked about.
    struct Write {
        TSimpleParamHolder* panel;
        bool clear;
        QDate date;
        std::optional<QString> compared;
    };
    ParamPanels::SaveAnswers answers;
    // Another workstation may change a row between the questions and the write: the save
    // then reads and asks again, a few times at most.
    for (int attempt = 0;; ++attempt) {
        // attempt counts from 0, so the save gives up after ten attempts in which a row changed
        // between the questions and the write.
        if (attempt == 10) {
            qw::Messages::error(QStringLiteral("Параметры не записаны: они все время меняются на другом рабочем месте. "
                                               "Повторите запись."));
            return false;
        }
        QStringList notDeleted;
        QList<Write> writes;
        try {
            // What is stored now, read in a transaction of its own that ends before any
            // question: nothing is locked while the user thinks.
            dmData->BeginRead();
            // A pupil deleted on another workstation takes nothing more: neither new values
            // nor the deletion of those already gone with the pupil.
            if (!dmData->StudentExists(dmData->StudentId)) {
                dmData->FailRead();
                return deletedElsewhere();
            }
            for (TSimpleParamHolder* h : frmParams->Params()) {
                // A cleared panel is looked up by the date its value was stored under, and only
                // when it loaded one; when no row is found the panel is listed as having nothing
                // to delete and nothing is written for it.
                if (h->Cleared) {
                    // The stored row is found by the date it was stored under.
                    const std::optional<QString> stored = h->HasValue && h->StoredDate.isValid()
                        ? dmData->ReadStoredParamText(h->ParamId, dmData->StudentId, h->StoredDate)
                        : std::nullopt;
                    if (stored)
                        writes.append({h, true, h->StoredDate, stored});
                    else
                        notDeleted << h->ParamName;
                    continue;
                }
                // Panels not marked as changed, or whose date is unchecked, take no part in the
                // save.
                if (!h->ChangedBox->isChecked() || !h->DatePicker->Checked())
                    continue;
                // The value goes under the date the panel shows.
                const QDate date = h->DatePicker->Date();
                const std::optional<QString> stored = dmData->ReadStoredParamText(h->ParamId, dmData->StudentId, date);
                if (!(stored && *stored == ParamPanels::ValueText(h)))  // the same value needs no write
                    writes.append({h, false, date, stored});
            }
            dmData->EndRead();
        } catch (const std::exception& e) {
            dmData->FailRead();
            qw::Messages::error(HealthRules::ErrorText(e));
            return false;
        }

        // The questions, with no transaction open.
        QList<Write> agreed;
        for (const Write& w : writes) {
            TSimpleParamHolder* h = w.panel;
            // Answers are keyed by the panel's address, and the answers object lives across all
            // attempts, so a repeated attempt passes agree the same key with the newly compared
            // value.
            const QString key = QString::number(quintptr(h));
            // True when the panel loaded a value under the very date it will now be written to.
            const bool loadedHere = h->HasValue && h->StoredDate == w.date;
            if (w.clear) {
                // Clearing is a change like any other: a value another workstation stored
                // after this panel was loaded goes only when the user says so.
                if (*w.compared != h->StoredText
                    && !answers.agree(key, w.compared, ParamPanels::ClearQuestion(h->ParamName, w.date, *w.compared)))
                    continue;
            } else {
                const QString typed = ParamPanels::ValueText(h);
                // A stored value is replaced without a question only when it is the one this
                // panel loaded and still shows; any other (another period's, another
                // workstation's) only when the user says so. A value this panel loaded and
                // another workstation deleted meanwhile is written again only so too.
                if (w.compared && !(loadedHere && h->StoredText == *w.compared)
                    && !answers.agree(key, w.compared,
                                      ParamPanels::ReplaceQuestion(h->ParamName, QString(), w.date, *w.compared, typed)))
                    continue;
                // Example: the panel loaded 5 under this date and shows 6. If 5 is still stored it
                // is replaced without a question; if another workstation stored 7 the replace
                // question is asked; if the row is now gone the deleted question is asked.
                if (!w.compared && loadedHere
                    && !answers.agree(key, w.compared, ParamPanels::DeletedQuestion(h->ParamName, QString(), w.date, typed)))
                    continue;
            }
            agreed.append(w);
        }

        // One short write transaction, each row written only while it holds what was
        // compared; a lock of another workstation is waited for a few seconds at most.
        bool changedMeanwhile = false;
        try {
            // Every agreed row is checked again inside this transaction; EndSave receives whether
            // all of them still matched.
            dmData->BeginRead();
            for (const Write& w : agreed) {
                current = w.panel;
                TSimpleParamHolder* h = w.panel;
                // The comparison includes an absent row: a row that appeared or disappeared since
                // the read counts as a change, and the loop stops at the first one.
                if (dmData->ReadStoredParamText(h->ParamId, dmData->StudentId, w.date, true) != w.compared) {
                    changedMeanwhile = true;
                    break;
                }
                // Clearing deletes the row, an existing row is replaced, and a missing one is
                // appended.
                qw::SqlCommand& cmd = w.clear ? dmData->sqlDeleteParam
                                              : w.compared ? dmData->sqlReplaceParam : dmData->sqlAppendParam;
                cmd.clearParams();
                // No item chosen in a list: there is no value to write.
                if (!w.clear && !ParamPanels::BindValue(cmd, h))
                    continue;
                cmd.setParam(QStringLiteral("paramid"), h->ParamId);
                cmd.setParam(QStringLiteral("studentid"), dmData->StudentId);
                cmd.setParam(QStringLiteral("resdate"), w.date);
                cmd.execQuery();
            }
            // Reset after the loop, so an error from EndSave marks no panel as refused.
            current = nullptr;
            dmData->EndSave(!changedMeanwhile);
        } catch (const std::exception& e) {
            // Nothing of this save stays behind: the next one starts clean. The panels keep
            // what was typed, and the refused one is marked and brought into view.
            dmData->FailRead();
            // Deleted between the check above and the write.
            const auto* db = dynamic_cast<const qw::DbError*>(&e);
            // A missing-target refusal whose message names FK_VG_VALUES_STUDENT is taken as the
            // pupil deleted between the check and the write.
            if (db && qw::refusalOf(*db) == qw::Refusal::MissingTarget
                && db->message().contains(QStringLiteral("FK_VG_VALUES_STUDENT")))
                return deletedElsewhere();
            if (current) {
                current->SetRefused(true);
                frmParams->sbParams->ensureWidgetVisible(current);
            }
            qw::Messages::error(HealthRules::ErrorText(e));
            return false;
        }
        // The whole cycle, questions included, starts over with fresh reads; answers given so far
        // are kept.
        if (changedMeanwhile)
            continue;
        // Clears that had nothing to delete are reported only after the write went through, and
        // the save still counts as done.
        if (!notDeleted.isEmpty()) {
            QStringList lines;
            lines << QStringLiteral("Нечего удалять: в базе данных нет сохраненного значения параметра за этот период:");
            for (const QString& n : notDeleted)
                lines << QStringLiteral("- ") + n;
            qw::Messages::info(lines.join(QStringLiteral("\r")));
        }
        return true;
    }
}

// The panel is remembered for the menu's actions, and the menu caption is brought up to date
// before the menu opens.
void TfrmMain::ShowParamsPopup(TSimpleParamHolder* panel, const QPoint& pos)
{
    PopupComponent = panel;
    popupParamsPopup();
    popupParams->exec(panel->mapToGlobal(pos));
}

// The first item toggles between clearing and undoing a clear, by the panel's Cleared state.
void TfrmMain::popupParamsPopup()
{
    if (!PopupComponent)
        return;
    mnuClearParamValue->setText(PopupComponent->Cleared ? QStringLiteral("Отменить очистку")
                                                        : QStringLiteral("Очистить значение"));
}

// Undoing a clear asks nothing; clearing asks first. Either only marks the panel, and SaveParams
// does the deletion.
void TfrmMain::mnuClearParamValueClick()
{
    if (!PopupComponent)
        return;
    if (PopupComponent->Cleared) {
        PopupComponent->SetCleared(false);
        return;
    }
    if (qw::Messages::askYesNo(QStringLiteral("Вы действительно хотите очистить значение текущего параметра?")))
        PopupComponent->SetCleared(true);
}

// Every panel gets today's date, checked, so SaveParams considers each panel marked as changed.
void TfrmMain::mnuSetParamDatesClick()
{
    if (!qw::Messages::askYesNo(QStringLiteral("Сейчас текущая дата утановится по всему списку параметров?")))
        return;
    for (TSimpleParamHolder* h : frmParams->Params()) {
        h->DatePicker->SetDate(QDate::currentDate());
        h->DatePicker->SetChecked(true);
    }
}

// The chosen calendar date is applied to all panels only after a second confirmation; a cancelled
// calendar does nothing.
void TfrmMain::mnuSetSelectParamDatesClick()
{
    if (frmSelectData->exec() != QDialog::Accepted)
        return;
    const QDate date = frmSelectData->MonthCalendar->selectedDate();
    if (!qw::Messages::askYesNo(QStringLiteral("Сейчас дата ") + QLocale().toString(date, QLocale::ShortFormat)
                                + QStringLiteral(" установится по всему списку параметров?")))
        return;
    for (TSimpleParamHolder* h : frmParams->Params()) {
        h->DatePicker->SetChecked(true);
        h->DatePicker->SetDate(date);
    }
}
