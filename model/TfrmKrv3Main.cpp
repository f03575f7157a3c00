/*
 * Runs the main window: it builds the menus and toolbar, owns the data module with its database
 * connection, and turns the views and windows listed in the database into tabs of docked frames. A
 * successful connect enables the database actions through ActionList1Update, fills the systems
 * menu and then calls BuildViews. BuildViews makes one tab with its own dock host per view, one
 * container and frame per window, and docks them by their stored edges. Views is the shared record
 * of those tabs and windows; the sync, edit, export and report commands find their target through
 * the focused tree and the current tab. MetaprogramID holds the chosen system and CurrentSubjectID
 * the subject a container last reported.
 */
#include "model/TfrmKrv3Main.h"

#include "model/Krv3Connection.h"
#include "model/Krv3Frames.h"
#include "model/Krv3Settings.h"
#include "model/Krv3Planning.h"
#include "model/TfrKrv3Tree.h"
#include "model/TfrmAbout.h"
#include "model/TfrmKrv3EditorContainer.h"
#include "model/TfrKrv3VeaPlanTG.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "model/Tkrv3Container.h"
#include "model/TdmKrv3.h"
#include "model/TdmKrv3Reports.h"
#include "model/TdmXML.h"
#include "model/BrowseForLink.h"
#include "model/TfrmLogin.h"
#include "platform/ui/AppPaths.h"
#include "platform/ui/Messages.h"
#include "platform/db/DbError.h"
#include "platform/db/DbRefusal.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>

#include <memory>

// The one main window; the destructor sets it back to null only while it still points to that
// window.
TfrmKrv3Main* frmKrv3Main = nullptr;

namespace {

TfrmKrv3Main::FrameFactory& frameFactory()
{
    // The factory lives in a function-local static, so it is set up on first use and is shared by
    // CreateWindowFrame and CreateEditorFrame.
    static TfrmKrv3Main::FrameFactory factory = CreateKrv3Frame;
    return factory;
}

} // namespace

void TfrmKrv3Main::setFrameFactory(FrameFactory factory)
{
    // An empty factory puts CreateKrv3Frame back, so the stored factory is not left empty.
    frameFactory() = factory ? std::move(factory) : FrameFactory(CreateKrv3Frame);
}

TfrmKrv3Main::TfrmKrv3Main(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmKrv3Main"));
    setWindowTitle(QApplication::applicationDisplayName());
    resize(1100, 750);

    // Each action comes from makeAction, which also appends it to m_actionList; ActionList1Update
    // walks that list.
    actConnect = makeAction("actConnect", QStringLiteral("Соединение"),
                            QStringLiteral("Соединение с базой данных|Соединение с базой данных"), QStringLiteral("БД"));
    actConnect->setIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    actExit = makeAction("actExit", QStringLiteral("Выход"), QString(), QStringLiteral("Файл"));
    actExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    actSync = makeAction("actSync", QStringLiteral("Синхронизировать"),
                         QStringLiteral("Синхронизация|Фильтрация данных относительно текущего активного элемента"),
                         QStringLiteral("Данные"));
    actUnSync = makeAction("actUnSync", QStringLiteral("Убрать фильтр"), QString(), QStringLiteral("Данные"));
    actExportSubjectToXML = makeAction("actExportSubjectToXML", QStringLiteral("Экспорт структуры"),
                                       QStringLiteral("Экспорт структуры предмета|Экспорт структуры предмета"),
                                       QStringLiteral("Данные"));
    actExportVPTGSToXML =
        makeAction("actExportVPTGSToXML", QStringLiteral("Экспорт планируемых результатов"),
                   QStringLiteral("Экспорт планируемых результатов|Экспорт планируемых результатов"),
                   QStringLiteral("Данные"));
    actShowEditWindow = makeAction("actShowEditWindow", QStringLiteral("Изменить элементы"),
                                   QStringLiteral("Изменить элементы|Изменить элементы текущего окна"),
                                   QStringLiteral("Данные"));
    actSubjectPrograms = makeAction("actSubjectPrograms", QStringLiteral("Перечень систем..."),
                                    QStringLiteral("Перечень систем|Перечень образовательных систем"),
                                    QStringLiteral("Программы"));
    actMetaprogramSubjLink =
        makeAction("actMetaprogramSubjLink", QStringLiteral("Связь с примерной программой"),
                   QStringLiteral("Связь с примерной программой|Связь с примерной программой"),
                   QStringLiteral("Программы"));
    actPlans = makeAction("actPlans", QStringLiteral("Учебные планы"), QString(), QString());
    actThemePlans = makeAction("actThemePlans", QStringLiteral("Тематическое планирование"), QString(), QString());
    actVeaProgram = makeAction("actVeaProgram", QStringLiteral("Формирование УУД"), QString(), QString());
    actRepDE = makeAction("actRepDE", QStringLiteral("Дидактическая единица"), QString(), QStringLiteral("Отчеты"));
    actOptThemePlan = makeAction("actOptThemePlan", QStringLiteral("Титул тематических планов..."), QString(),
                                 QStringLiteral("Настройки"));
    actExtraStudy = makeAction("actExtraStudy", QStringLiteral("Внеурочная деятельность..."), QString(),
                               QStringLiteral("Настройки"));
    actHelpAbout = makeAction("actHelpAbout", QStringLiteral("О программе"), QString(), QStringLiteral("Справка"));

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* mFile = bar->addMenu(QStringLiteral("Файл"));
    mFile->addAction(actConnect);
    mFile->addSeparator();
    mFile->addAction(actExit);
    QMenu* mData = bar->addMenu(QStringLiteral("Данные"));
    mData->addAction(actSync);
    mData->addAction(actUnSync);
    mData->addSeparator();
    mData->addAction(actExportSubjectToXML);
    mData->addAction(actExportVPTGSToXML);
    mData->addSeparator();
    mData->addAction(actShowEditWindow);
    QMenu* mSystems = bar->addMenu(QStringLiteral("Образовательные системы"));
    mnuChooseProgram = mSystems->addMenu(QStringLiteral("Выбрать систему"));
    mnuChooseProgram->setObjectName(QStringLiteral("mnuChooseProgram"));
    // The submenu stays disabled until FillSystemsMenu has listed at least one system.
    mnuChooseProgram->setEnabled(false);
    mSystems->addSeparator();
    mSystems->addAction(actSubjectPrograms);
    mSystems->addSeparator();
    mSystems->addAction(actMetaprogramSubjLink);
    QMenu* mPlanning = bar->addMenu(QStringLiteral("Планирование"));
    mPlanning->addAction(actPlans);
    mPlanning->addAction(actThemePlans);
    mPlanning->addAction(actVeaProgram);
    QMenu* mReports = bar->addMenu(QStringLiteral("Отчеты"));
    mReports->addAction(actRepDE);
    QMenu* mOptions = bar->addMenu(QStringLiteral("Настройки"));
    mOptions->addAction(actOptThemePlan);
    mOptions->addAction(actExtraStudy);
    QMenu* mHelp = bar->addMenu(QStringLiteral("Справка"));
    mHelp->addAction(actHelpAbout);

    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setMovable(false);
    // The window is empty until the first connection: its one button says what to do.
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->addAction(actConnect);

    pcViews = new QTabWidget(this);
    pcViews->setObjectName(QStringLiteral("pcViews"));
    pcViews->setDocumentMode(true);
    setCentralWidget(pcViews);

    StatusPanel0 = new QLabel(this);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setTextFormat(Qt::PlainText);
    StatusPanel0->setMinimumWidth(300);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(StatusPanel0);

    connect(actConnect, &QAction::triggered, this, &TfrmKrv3Main::actConnectExecute);
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(actSync, &QAction::triggered, this, &TfrmKrv3Main::actSyncExecute);
    connect(actUnSync, &QAction::triggered, this, &TfrmKrv3Main::actUnSyncExecute);
    connect(actShowEditWindow, &QAction::triggered, this, &TfrmKrv3Main::actShowEditWindowExecute);
    connect(actRepDE, &QAction::triggered, this, &TfrmKrv3Main::actRepDEExecute);
    connect(actSubjectPrograms, &QAction::triggered, this, &TfrmKrv3Main::actSubjectProgramsExecute);
    // The curriculum-planning commands come from the planning library when korvel3 installs it.
    for (QAction* a : {actMetaprogramSubjLink, actPlans, actThemePlans, actOptThemePlan, actExtraStudy, actVeaProgram}) {
        // The action's object name is what Run receives to pick the command.
        connect(a, &QAction::triggered, this, [this, a] { Krv3Planning::Run(a->objectName(), *this); });
    }
    // The exports of the current subject; any error they raise is shown, nothing else happens.
    const auto exportCurrent = [this](void (TdmXML::*Export)(int)) {
        // Nothing is exported without a current subject or without the XML module.
        if (!HasCurrentSubject() || !dmXML)
            return;
        try {
            (dmXML->*Export)(CurrentSubjectID);
        } catch (const std::exception& e) {
            qw::Messages::showMessage(QStringLiteral("Ошибка: ") + qw::refusalText(e));
        }
    };
    // [=] copies exportCurrent and this into each connection; the member pointer picks which
    // export runs.
    connect(actExportSubjectToXML, &QAction::triggered, this, [=] { exportCurrent(&TdmXML::ExportSubject); });
    connect(actExportVPTGSToXML, &QAction::triggered, this, [=] { exportCurrent(&TdmXML::ExportVPTGs); });
    connect(mnuChooseProgram, &QMenu::triggered, this, &TfrmKrv3Main::SystemMenuItemClick);
    connect(actHelpAbout, &QAction::triggered, this, [] {
        // When the global About dialog has not been created, the command does nothing.
        if (frmAbout)
            frmAbout->exec();
    });

    // Actions whose windows exist follow the connection; the others stay disabled rather
    // than doing nothing when chosen, and join this list as their windows are written.
    m_databaseActions = {actSync, actUnSync, actShowEditWindow, actRepDE};
    for (QAction* a : {actSubjectPrograms, actMetaprogramSubjLink, actPlans, actThemePlans, actOptThemePlan,
                       actExtraStudy, actVeaProgram}) {
        // A planning command takes part only when the planning library reports a command under the
        // action's object name.
        if (Krv3Planning::HasCommand(a->objectName()))
            m_databaseActions << a;
    }
    m_databaseActions << actExportSubjectToXML << actExportVPTGSToXML;

    // FormCreate comes last because its ActionList1Update reads the actions and m_databaseActions
    // set above.
    FormCreate();
}

TfrmKrv3Main::~TfrmKrv3Main()
{
    // The pages and the data module are removed here, while the window and its tab widget still
    // exist.
    FormDestroy();
    if (frmKrv3Main == this)
        frmKrv3Main = nullptr;
}

QAction* TfrmKrv3Main::makeAction(const char* name, const QString& caption, const QString& hint,
                                  const QString& category)
{
    // Example: "Синхронизация|Фильтрация…" gives the tool tip "Синхронизация" and the status tip
    // after the bar. A hint without a bar is used for both, and an empty hint sets neither.
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!hint.isEmpty()) {
        // "short|long": the short part is the tool tip, the long one the status-bar text.
        const qsizetype bar = hint.indexOf(QLatin1Char('|'));
        a->setToolTip(bar < 0 ? hint : hint.left(bar));
        a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    }
    // The category is kept only as a dynamic property; it does not place the action in a menu.
    a->setProperty("category", category);
    m_actionList << a;
    return a;
}

void TfrmKrv3Main::FormCreate()
{
    // The data module is parented to the window, yet FormDestroy deletes it explicitly and nulls
    // the pointer so later checks see it gone.
    dmKrv3 = new TdmKrv3(this);
    // A connection found lost (the server stopped) offers "Соединение" again, and one
    // attached again on its own takes it back.
    dmKrv3->IBDatabase1.setStateChanged([this] { ActionList1Update(); });
    Views.clear();
    // With no connection yet, this leaves only Соединение, Выход and О программе enabled.
    ActionList1Update();
}

void TfrmKrv3Main::FormDestroy()
{
    // The records go first. Then each page is taken out of the tab widget and deleted along with
    // everything parented under it.
    Views.clear();
    while (pcViews && pcViews->count() > 0) {
        QWidget* page = pcViews->widget(0);
        pcViews->removeTab(0);
        delete page;
    }
    if (dmKrv3) {
        try {
            dmKrv3->IBDatabase1.disconnect();
        } catch (const std::exception&) {
            // Closing the program must not fail because the server has gone away.
        }
        delete dmKrv3;
        dmKrv3 = nullptr;
    }
}

void TfrmKrv3Main::ActionList1Update()
{
    // dmKrv3 is null after FormDestroy, which counts as not connected.
    const bool connected = dmKrv3 && dmKrv3->IBDatabase1.connected();
    actConnect->setEnabled(!connected);
    for (QAction* a : m_actionList) {
        // Выход and О программе are never switched off here, and Соединение was set just above.
        if (a == actConnect || a == actExit || a == actHelpAbout)
            continue;
        // An action outside m_databaseActions stays disabled even while connected.
        a->setEnabled(connected && m_databaseActions.contains(a));
    }
}

void TfrmKrv3Main::ReadConnectionSettings(QString& Host, QString& FileName, QString& ConnStr, bool& UseLocal)
{
    ConnStr.clear();
    // The values passed in seed the settings record, the values read are copied back, and the
    // return value becomes the connection string.
    Krv3Settings::Connection c{Host, FileName, UseLocal};
    ConnStr = Krv3Settings::readConnection(QStringLiteral("SOFTWARE\\QUELLWERK\\KORVEL3"), c);
    Host = c.Host;
    FileName = c.FileName;
    UseLocal = c.UseLocal;
}

void TfrmKrv3Main::actConnectExecute()
{
    QString host, fileName, connStr;
    bool useLocal = false;
    ReadConnectionSettings(host, fileName, connStr, useLocal);

    qw::Database& db = dmKrv3->IBDatabase1;
    // Local mode opens a database file by path with stored credentials; otherwise the connection
    // string is used and the user logs in.
    if (useLocal) {
        if (fileName.isEmpty())
            fileName = qw::AppPaths::besideProgram(QStringLiteral("Data\\MERIDANKRV2.FDB"));
        db.setDatabaseName(fileName);
    } else {
        db.setDatabaseName(connStr);
    }
    try {
        if (useLocal) {
            const Krv3Settings::Credentials local =
                Krv3Settings::localCredentials(QStringLiteral("SOFTWARE\\QUELLWERK\\KORVEL3"));
            // Both modes pass the same character set and the krv_role role; only the user and
            // password differ.
            db.setParams({QStringLiteral("user_name=") + local.UserName, QStringLiteral("password=") + local.Password,
                          QStringLiteral("lc_ctype=WIN1251"), QStringLiteral("sql_role_name=krv_role")});
        } else {
            // The login dialog shows the host and file read from the settings and starts with an
            // empty password.
            frmLogin->lblHost->setText(host);
            frmLogin->edFileName->setText(fileName);
            frmLogin->lePassword->clear();
            const bool accepted = frmLogin->exec() == QDialog::Accepted;
            const QString password = frmLogin->lePassword->text();
            // The dialog lives on; the password does not stay in it.
            frmLogin->lePassword->clear();
            if (!accepted)
                return;
            // The user name is read from the dialog after it closes; the password comes from the
            // copy taken before the field was cleared.
            db.setParams({QStringLiteral("user_name=") + frmLogin->leUserName->text(),
                          QStringLiteral("password=") + password,
                          QStringLiteral("lc_ctype=WIN1251"), QStringLiteral("sql_role_name=krv_role")});
        }
        db.connect();
        // A connection without the required role counts as a failure here, and the message text
        // comes from Krv3Connection::failureText.
        Krv3Connection::requireRole(db);
        actConnect->setEnabled(false);
    } catch (const std::exception& e) {
        qw::Messages::error(Krv3Connection::failureText(e), QStringLiteral("Ошибка"));
    }
    // This runs on success and failure alike, so the actions follow the real connection state even
    // after an error.
    ActionList1Update();
    // Views are built only when the database ended up connected. FillSystemsMenu comes first so
    // MetaprogramID is set before BuildViews hands it to each frame.
    if (db.connected()) {
        Krv3Planning::RunConnected();
        FillSystemsMenu();
        BuildViews();
    }
}

void TfrmKrv3Main::FillSystemsMenu()
{
    // previous is the system current before the reload; 0 means none has been chosen yet.
    const int previous = MetaprogramID;
    bool previousListed = false;
    mnuChooseProgram->clear();
    // clear() removes the old items but not the action group, which is a child of the menu;
    // deleting it leaves a single group.
    delete mnuChooseProgram->findChild<QActionGroup*>();
    auto* group = new QActionGroup(mnuChooseProgram);
    group->setExclusive(true);
    qw::SqlCommand& q = dmKrv3->IBSQL1;
    // The query runs in the main transaction, started if needed and committed once the list is
    // read.
    dmKrv3->trnMain.startIfNeeded();
    q.close();
    q.setSql(QStringLiteral("select * from KRV3_GETMETAPROGRAMS"));
    for (q.execQuery(); !q.eof(); q.next()) {
        const int id = q.fieldByName(QStringLiteral("id")).asInteger();
        QAction* item = mnuChooseProgram->addAction(q.fieldByName(QStringLiteral("name")).asString());
        item->setCheckable(true);
        item->setData(id);
        group->addAction(item);
        previousListed = previousListed || id == previous;
        // System 1, when listed, becomes current on every fill, whatever was chosen before.
        if (id == 1) {
            item->setChecked(true);
            MetaprogramID = 1;
            StatusPanel0->setText(item->text());
        }
    }
    q.close();
    dmKrv3->trnMain.commit();
    const QList<QAction*> items = mnuChooseProgram->actions();
    mnuChooseProgram->setEnabled(!items.isEmpty());

    // The system the views were built for is gone: they must not go on working with its
    // identifier, so they are built again for the system that is current now.
    if (previous != 0 && !previousListed) {
        // Example: previous is 3 and the list {2, 4} has no system 1, so MetaprogramID is still 3
        // and becomes 2, the first item. With the list {1, 2} it is already 1 and stays. An empty
        // list gives 0 and a blank status panel.
        if (MetaprogramID == previous) {
            MetaprogramID = items.isEmpty() ? 0 : items.first()->data().toInt();
            if (!items.isEmpty())
                items.first()->setChecked(true);
            StatusPanel0->setText(items.isEmpty() ? QString() : items.first()->text());
        }
        // Views are rebuilt only if some already exist; on the first connect, actConnectExecute
        // builds them after this returns.
        if (!Views.empty())
            BuildViews();
    }
}

void TfrmKrv3Main::SystemMenuItemClick(QAction* item)
{
    // SetMetaprogram rebuilds every tab for the chosen system.
    SetMetaprogram(item->data().toInt());
    StatusPanel0->setText(item->text());
    item->setChecked(true);
}

void TfrmKrv3Main::SetMetaprogram(int ID)
{
    MetaprogramID = ID;
    BuildViews();
}

void TfrmKrv3Main::BuildViews()
{
    // Every tab is taken down and rebuilt from the database, so windows lose any docking the user
    // has changed.
    Views.clear();
    while (pcViews->count() > 0) {
        QWidget* page = pcViews->widget(0);
        pcViews->removeTab(0);
        delete page;
    }
    qw::SqlCommand& q = dmKrv3->IBSQL1;
    dmKrv3->trnMain.startIfNeeded();
    q.close();
    // First pass: one tab per view, each holding a QMainWindow used only as a dock host.
    q.setSql(QStringLiteral("select * from KRV3_GETDEFWNDVIEWS"));
    for (q.execQuery(); !q.eof(); q.next()) {
        auto view = std::make_unique<TWindowViewObject>();
        view->ID = q.fieldByName(QStringLiteral("id")).asInteger();
        view->Name = q.fieldByName(QStringLiteral("name")).asString();
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("tsView%1").arg(view->ID));
        // Each view is a dock site of its own: windows dock beside each other, float and return.
        auto* panel = new QMainWindow(page);
        panel->setObjectName(QStringLiteral("DockPanel%1").arg(view->ID));
        // Qt::Widget makes the inner main window an ordinary child of the page instead of a
        // top-level window.
        panel->setWindowFlags(Qt::Widget);
        panel->setDockNestingEnabled(true);
        panel->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                              QMainWindow::AllowTabbedDocks);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
        pcViews->addTab(page, view->Name);
        view->DockPanel = panel;
        view->TabSheet = page;
        Views.push_back(std::move(view));
    }
    q.close();
    // Second pass: the windows of each view, read with the view's ID as the parameter. The query
    // is closed after each view so the next one runs with its own parameter.
    q.setSql(QStringLiteral("select * from KRV3_GETVIEWWINDOWS(?viewid)"));
    for (const auto& view : Views) {
        q.setParam(QStringLiteral("viewid"), view->ID);
        for (q.execQuery(); !q.eof(); q.next()) {
            auto w = std::make_unique<TWindowObject>(view.get());
            w->ID = q.fieldByName(QStringLiteral("id")).asInteger();
            w->WindowType = q.fieldByName(QStringLiteral("num")).asInteger();
            w->Name = q.fieldByName(QStringLiteral("name")).asString();
            // Kind is the window type narrowed to a byte; MakeSyncFilter compares it with
            // wtSubjects.
            w->Kind = static_cast<std::uint8_t>(w->WindowType);
            // A null dockwndid marks an undocked window, and its dock fields are left unread.
            w->DockNull = q.fieldByName(QStringLiteral("dockwndid")).isNull();
            if (!w->DockNull) {
                w->DockWndID = q.fieldByName(QStringLiteral("dockwndid")).asInteger();
                w->DockPosNum = q.fieldByName(QStringLiteral("dockposnum")).asInteger();
                w->DockEdge = static_cast<std::uint8_t>(q.fieldByName(QStringLiteral("dockedge")).asInteger());
            }
            view->Windows.push_back(std::move(w));
        }
        q.close();
    }
    // The transaction is committed before any frame is made, so frame initialisation runs outside
    // it.
    dmKrv3->trnMain.commit();
    // All containers of a view exist before DockWindows runs, since a window may dock against one
    // that comes later in the list.
    for (const auto& view : Views) {
        for (const auto& w : view->Windows)
            CreateWindowFrame(w.get());
        DockWindows(view->ID);
    }
}

void TfrmKrv3Main::CreateWindowFrame(TWindowObject* Window)
{
    // BuildViews stored the QMainWindow it made as the view's dock panel.
    auto* panel = static_cast<QMainWindow*>(Window->View->DockPanel);
    auto* container = new Tkrv3Container(panel);
    container->setObjectName(QStringLiteral("Window%1").arg(Window->ID));
    container->setCaption(Window->Name);
    Window->Container = container;
    // Every container starts in the left area; DockWindows moves only those with a dock record.
    panel->addDockWidget(Qt::LeftDockWidgetArea, container);
    connect(container, &Tkrv3Container::subjectChanged, this, &TfrmKrv3Main::WMSubjectChanged);
    // Only types from wtCoreTree to wtInterSubjects get a frame. Other types, or a factory that
    // returns null, leave an empty container.
    if (Window->WindowType >= wtCoreTree && Window->WindowType <= wtInterSubjects) {
        if (TfrKrv3Tree* frame = frameFactory()(Window->WindowType, container)) {
            Window->Frame = frame;
            container->setFrame(frame);
            frame->SetCaption(Window->Name);
            frame->Initialize();
            // The frame receives the settings of the current system.
            ApplyDockedFrameSettings(frame, Window->WindowType, MetaprogramID);
        }
    }
    container->show();
}

// Returns null when the view or window is not found, or when its container has not been made.
Tkrv3Container* TfrmKrv3Main::FindContainer(int ViewID, int WindowID) const
{
    for (const auto& view : Views) {
        if (view->ID != ViewID)
            continue;
        for (const auto& w : view->Windows) {
            if (w->ID == WindowID)
                return w->Container;
        }
    }
    return nullptr;
}

void TfrmKrv3Main::DockWindows(int ViewID)
{
    for (const auto& view : Views) {
        if (view->ID != ViewID)
            continue;
        auto* panel = static_cast<QMainWindow*>(view->DockPanel);
        for (const auto& w : view->Windows) {
            // Undocked windows stay in the left area where CreateWindowFrame put them.
            if (w->DockNull || !w->Container)
                continue;
            Tkrv3Container* target = FindContainer(ViewID, w->DockWndID);
            // A window listed as docked to itself is treated as having no target.
            if (target == w->Container)
                target = nullptr;
            if (!target) {
                // Docked relative to the panel itself.
                Qt::DockWidgetArea area = Qt::LeftDockWidgetArea;
                // Edge values without a target: 1 gives top, 2 bottom and 4 right; 3, 5 and any
                // other value fall to the left area.
                switch (w->DockEdge) {
                case 1: area = Qt::TopDockWidgetArea; break;
                case 2: area = Qt::BottomDockWidgetArea; break;
                case 4: area = Qt::RightDockWidgetArea; break;
                default: break;
                }
                panel->addDockWidget(area, w->Container);
                continue;
            }
            switch (w->DockEdge) {
            case 1:  // above the target
                // The first call places the window below the target; the second puts the target
                // after the window, which leaves the window above.
                panel->splitDockWidget(target, w->Container, Qt::Vertical);
                panel->splitDockWidget(w->Container, target, Qt::Vertical);
                break;
            case 2:  // below
                panel->splitDockWidget(target, w->Container, Qt::Vertical);
                break;
            case 3:  // left of the target
                // As with edge 1: the swapped second call leaves the window left of the target.
                panel->splitDockWidget(target, w->Container, Qt::Horizontal);
                panel->splitDockWidget(w->Container, target, Qt::Horizontal);
                break;
            case 4:  // right
                panel->splitDockWidget(target, w->Container, Qt::Horizontal);
                break;
            case 5:  // in the target's place, as a tab beside it
                panel->tabifyDockWidget(target, w->Container);
                break;
            // Any other edge value leaves the window in the left area.
            default:
                break;
            }
        }
    }
}

TWindowViewObject* TfrmKrv3Main::ActiveView() const
{
    // The current tab page is matched against TabSheet; a page not in Views gives null.
    QWidget* page = pcViews->currentWidget();
    if (!page)
        return nullptr;
    for (const auto& view : Views) {
        if (view->TabSheet == page)
            return view.get();
    }
    return nullptr;
}

TWindowObject* TfrmKrv3Main::FindWindowByFrame(const TfrKrv3Tree* Frame) const
{
    // Only windows of the current tab are searched, so a frame from another tab or from an editor
    // dialog gives null.
    TWindowViewObject* view = ActiveView();
    if (!view || !Frame)
        return nullptr;
    for (const auto& w : view->Windows) {
        if (w->Frame == Frame)
            return w.get();
    }
    return nullptr;
}

TfrKrv3Tree* TfrmKrv3Main::activeTreeFrame() const
{
    // Walks up from the focused widget to the first VirtualTree. That tree's parent must be the
    // tree frame itself; otherwise null is returned.
    for (QWidget* w = focusWidget(); w; w = w->parentWidget()) {
        if (auto* tree = qobject_cast<qw::VirtualTree*>(w))
            return qobject_cast<TfrKrv3Tree*>(tree->parentWidget());
    }
    return nullptr;
}

void TfrmKrv3Main::MakeSyncFilter(TWindowObject* Window, TSyncFilter& Filter) const
{
    // Only a subjects window with a frame can be a source. Otherwise, and when no node has focus,
    // Filter comes back as it was passed.
    if (Window->Kind != wtSubjects || !Window->Frame)
        return;
    qw::TreeNode* node = Window->Frame->vst->focusedNode();
    if (!node)
        return;
    const T3SubjectItem* item = node->recordIf<T3SubjectItem>();
    // A focused node that is not a unit clears Valid and leaves the other fields as they were.
    Filter.Valid = item && item->Kind == NodeKind::DE;
    if (Filter.Valid) {
        Filter.ID = item->ID;
        Filter.WindowID = Window->ID;
        Filter.Kind = wtSubjects;  // a unit of the subjects window
    }
}

void TfrmKrv3Main::actSyncExecute()
{
    TfrKrv3Tree* frame = activeTreeFrame();
    TWindowViewObject* view = ActiveView();
    TWindowObject* window = FindWindowByFrame(frame);
    // All three are needed: the focused tree, the current tab and a window of that tab that owns
    // the tree.
    if (!frame || !view || !window)
        return;
    TSyncFilter filter;
    MakeSyncFilter(window, filter);
    StoreSyncFilter(filter);
    // The check reads the member SyncFilter after StoreSyncFilter has taken the new one.
    if (!SyncFilter.Valid)
        return;
    // Every window of the current tab gets the filter, the source included; other tabs are not
    // touched.
    for (const auto& w : view->Windows) {
        if (w->Frame)
            w->Frame->ApplySyncFilter(SyncFilter);
    }
}

void TfrmKrv3Main::actUnSyncExecute()
{
    // A synchronisation on anything but a unit stores no valid filter yet leaves the trees
    // filtered by the one before: every window but the source is cleared either way.
    TWindowViewObject* view = ActiveView();
    if (!view)
        return;
    for (const auto& w : view->Windows) {
        // The source window, known only from a valid stored filter, keeps its tree as it is.
        if (w->Frame && !(SyncFilter.Valid && w->ID == SyncFilter.WindowID))
            w->Frame->ClearFilter();
    }
}

void TfrmKrv3Main::RefreshAllWindows()
{
    // Every tab is refreshed, not only the current one.
    for (const auto& view : Views) {
        for (const auto& w : view->Windows) {
            if (w->Frame)
                w->Frame->Refresh();
        }
    }
}

void TfrmKrv3Main::WMSubjectChanged(int SubjectID)
{
    // The subject is remembered for the exports even when no tab is current.
    CurrentSubjectID = SubjectID;
    TWindowViewObject* view = ActiveView();
    if (!view)
        return;
    for (const auto& w : view->Windows) {
        if (w->WindowType != wtVeaPlanTG)
            continue;
        // The set is looked up once per results window of the current tab. A negative value means
        // the subject has none, and that window keeps what it shows.
        const int setId = dmKrv3->GetSubjectVPTGSet(SubjectID);
        if (setId < 0)
            continue;
        // Only frames that implement IVptgSetFollower are told, and the set is passed before the
        // subject.
        if (auto* follower = dynamic_cast<IVptgSetFollower*>(w->Frame)) {
            follower->SetVptgSetID(setId);
            follower->SetSubjectID(SubjectID);
        }
    }
}

void TfrmKrv3Main::CreateEditorFrame(TWindowObject* Window, TfrmKrv3EditorContainer* Editor)
{
    // The type range matches CreateWindowFrame; other windows open an editor with no frame.
    if (Window->WindowType < wtCoreTree || Window->WindowType > wtInterSubjects)
        return;
    TfrKrv3Tree* frame = frameFactory()(Window->WindowType, Editor);
    if (!frame)
        return;
    // The factory creates the frame with the editor as parent; here it is moved into the editor's
    // panel and its layout.
    frame->setParent(Editor->pnl);
    Editor->pnl->layout()->addWidget(frame);
    frame->SetCaption(Window->Name);
    Editor->setWindowTitle(Window->Name);
    Editor->BuildToolbar(frame->editActions());
    Editor->Frame = frame;
    frame->Initialize();
    // The editor's frame starts unfiltered, whatever the docked one shows.
    ApplyDockedFrameSettings(frame, Window->WindowType, MetaprogramID);
    // The planned results of the subject the docked window shows.
    auto* results = qobject_cast<TfrKrv3VeaPlanTG*>(frame);
    // Window->Frame is the docked frame. qobject_cast gives null when either frame is not a
    // results frame, and then nothing is copied.
    auto* docked = qobject_cast<TfrKrv3VeaPlanTG*>(Window->Frame);
    if (results && docked) {
        results->SetSubjectID(docked->subjectID());
        results->SetVptgSetID(docked->vptgSetID());
    }
}

void TfrmKrv3Main::actShowEditWindowExecute()
{
    TfrKrv3Tree* frame = activeTreeFrame();
    if (!frame)
        return;
    TWindowObject* window = FindWindowByFrame(frame);
    if (!window)
        return;
    // The editor is modal and is destroyed before the docked windows are cleared of filters and
    // refreshed, so they show what was changed.
    auto editor = std::make_unique<TfrmKrv3EditorContainer>(this);
    CreateEditorFrame(window, editor.get());
    editor->exec();
    editor.reset();
    actUnSyncExecute();
    RefreshAllWindows();
}

void TfrmKrv3Main::ShowPlanningEditor(const QString& Title,
                                      const std::function<TfrKrv3Tree*(QWidget* panel)>& MakeFrame)
{
    // The editor is destroyed when the function returns, after exec() has closed.
    auto editor = std::make_unique<TfrmKrv3EditorContainer>(this);
    // The frame is a child of the editor's panel and goes with the editor.
    TfrKrv3Tree* frame = MakeFrame(editor->pnl);
    editor->Frame = frame;
    editor->pnl->layout()->addWidget(frame);
    frame->SetCaption(Title);
    editor->setWindowTitle(Title);
    editor->BuildToolbar(frame->editActions());
    frame->Initialize();
    editor->exec();
}

void TfrmKrv3Main::actSubjectProgramsExecute()
{
    // remembered holds the system chosen before the planning command ran.
    const int remembered = MetaprogramID;
    // The list of systems belongs to the planning library; without it there is nothing to show.
    if (!Krv3Planning::Run(actSubjectPrograms->objectName(), *this))
        return;
    // Filling the menu makes system 1 current again (and builds the views anew when the
    // system they showed was deleted); the system chosen before comes back when it is
    // still listed, with the views it already shows.
    FillSystemsMenu();
    if (remembered == MetaprogramID)
        return;
    // If the remembered system is no longer listed, the loop finds nothing and the choice made by
    // FillSystemsMenu stands.
    for (QAction* item : mnuChooseProgram->actions()) {
        if (item->data().toInt() == remembered) {
            MetaprogramID = remembered;
            item->setChecked(true);
            StatusPanel0->setText(item->text());
            return;
        }
    }
}

void TfrmKrv3Main::actRepDEExecute()
{
    TfrKrv3Tree* frame = activeTreeFrame();
    if (!frame || !dmKrv3Reports)
        return;
    qw::TreeNode* node = frame->vst->focusedNode();
    // The report opens only for a focused unit node in the tree that holds focus.
    if (!node || AnyNodeKind(node) != NodeKind::DE)
        return;
    dmKrv3Reports->ShowDEReport(AnyNodeId(node), this);
}
