#include "model/TfrmKrv3Main.h"

#include "model/Krv3Settings.h"
#include "model/TdmKrv3.h"
#include "model/TfrmLogin.h"
#include "platform/ui/AppPaths.h"
#include "platform/ui/Messages.h"
#include "platform/db/DbError.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>

TfrmKrv3Main* frmKrv3Main = nullptr;

TfrmKrv3Main::TfrmKrv3Main(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmKrv3Main"));
    setWindowTitle(QApplication::applicationDisplayName());
    resize(1100, 750);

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
    ToolBar1->addAction(actConnect);

    pcViews = new QTabWidget(this);
    pcViews->setObjectName(QStringLiteral("pcViews"));
    pcViews->setDocumentMode(true);
    setCentralWidget(pcViews);

    StatusPanel0 = new QLabel(this);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setMinimumWidth(300);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(StatusPanel0);

    connect(actConnect, &QAction::triggered, this, &TfrmKrv3Main::actConnectExecute);
    connect(actExit, &QAction::triggered, this, &QWidget::close);

    // The actions below follow the connection once their windows exist; until then they
    // stay disabled rather than doing nothing when chosen.
    m_databaseActions = {};

    FormCreate();
}

TfrmKrv3Main::~TfrmKrv3Main()
{
    FormDestroy();
    if (frmKrv3Main == this)
        frmKrv3Main = nullptr;
}

QAction* TfrmKrv3Main::makeAction(const char* name, const QString& caption, const QString& hint,
                                  const QString& category)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!hint.isEmpty()) {
        // "short|long": the short part is the tool tip, the long one the status-bar text.
        const qsizetype bar = hint.indexOf(QLatin1Char('|'));
        a->setToolTip(bar < 0 ? hint : hint.left(bar));
        a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    }
    a->setProperty("category", category);
    return a;
}

void TfrmKrv3Main::FormCreate()
{
    dmKrv3 = new TdmKrv3(this);
    Views.clear();
    ActionList1Update();
}

void TfrmKrv3Main::FormDestroy()
{
    Views.clear();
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
    const bool connected = dmKrv3 && dmKrv3->IBDatabase1.connected();
    for (QAction* a : actions()) {
        if (a == actConnect || a == actExit || a == actHelpAbout)
            continue;
        a->setEnabled(connected && m_databaseActions.contains(a));
    }
}

void TfrmKrv3Main::ReadConnectionSettings(QString& Host, QString& FileName, QString& ConnStr, bool& UseLocal)
{
    ConnStr.clear();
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
            db.setParams({QStringLiteral("user_name=") + local.UserName, QStringLiteral("password=") + local.Password,
                          QStringLiteral("lc_ctype=WIN1251"), QStringLiteral("sql_role_name=krv_role")});
        } else {
            frmLogin->lblHost->setText(host);
            frmLogin->edFileName->setText(fileName);
            frmLogin->lePassword->clear();
            if (frmLogin->exec() != QDialog::Accepted)
                return;
            db.setParams({QStringLiteral("user_name=") + frmLogin->leUserName->text(),
                          QStringLiteral("password=") + frmLogin->lePassword->text(),
                          QStringLiteral("lc_ctype=WIN1251"), QStringLiteral("sql_role_name=krv_role")});
        }
        db.connect();
        actConnect->setEnabled(false);
    } catch (const std::exception& e) {
        const auto* dbError = dynamic_cast<const qw::DbError*>(&e);
        qw::Messages::error(
            QStringLiteral("Не могу подключиться к базе данных. Пожалуйста, настройте соединение.\r"
                           "Дополнительные сведения:\r") +
                (dbError ? dbError->message() : QString::fromUtf8(e.what())) +
                QStringLiteral("\r(Нажатие Ctrl+C скопирует содержимое этого окна в буфер обмена)"),
            QStringLiteral("Ошибка"));
    }
    ActionList1Update();
}
