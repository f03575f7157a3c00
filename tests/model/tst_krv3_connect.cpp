#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrmKrv3Main.h"
#include "model/TfrmLogin.h"
#include "platform/settings/Registry.h"
#include "platform/settings/RegistryError.h"
#include "platform/ui/AppPaths.h"
#include "platform/ui/Messages.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/RegistryValues.h"
#include "tests/support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QString kKey = QStringLiteral("SOFTWARE\\QUELLWERK\\KORVEL3");

// A registry value to write: hive, name, and a string or integer.
using qw::test::RegValue;

void writeValues(const QList<RegValue>& values)
{
    qw::test::writeRegistryValues(kKey, values);
}

// Answers the login dialog when it shows: the typed user and password, or Cancel.
void answerLogin(const QString& user, const QString& password, bool ok, bool* shown, int triesLeft = 300)
{
    qw::test::answerWhenShown(
        frmLogin,
        [=] {
            frmLogin->leUserName->setText(user);
            frmLogin->lePassword->setText(password);
            (ok ? frmLogin->Button1 : frmLogin->Button2)->click();
        },
        shown, triesLeft);
}

} // namespace

class TestKrv3Connect : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QList<qw::Prompt> m_prompts;

    void makeProgramFolder(bool withDatabase)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        qw::Registry::setHiveFile(qw::Hive::CurrentUser, m_dir->filePath(QStringLiteral("user.json")));
        qw::Registry::setHiveFile(qw::Hive::LocalMachine, m_dir->filePath(QStringLiteral("machine.json")));
        qw::AppPaths::setProgramDir(m_dir->filePath(QStringLiteral("bin")));
        QDir().mkpath(m_dir->filePath(QStringLiteral("bin/Data")));
        if (withDatabase) {
            QVERIFY(QFile::copy(QString::fromUtf8(QW_TEST_DB_DIR) + QStringLiteral("/model.fdb"),
                                m_dir->filePath(QStringLiteral("bin/Data/MERIDANKRV2.FDB"))));
        }
    }

private slots:
    void init()
    {
        qw::test::recordPrompts(m_prompts);
        CreateKrv3Forms();
    }

    void cleanup()
    {
        delete frmKrv3Main;
        qw::Messages::setPromptHandler({});
    }

    void readConnectionSettings_data()
    {
        QTest::addColumn<QList<RegValue>>("values");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("connStr");
        QTest::addColumn<bool>("useLocal");
        using H = qw::Hive;
        QTest::newRow("no key in either hive") << QList<RegValue>{} << "" << "" << "" << false;
        QTest::newRow("local with empty file")
            << QList<RegValue>{{H::CurrentUser, "UseLocal", 1}} << "" << "" << "" << true;
        QTest::newRow("user hive complete, machine not read")
            << QList<RegValue>{{H::CurrentUser, "Host", "srv"},
                               {H::CurrentUser, "FileName", "/db/model.fdb"},
                               {H::CurrentUser, "UseLocal", 0},
                               {H::LocalMachine, "Host", "other"},
                               {H::LocalMachine, "FileName", "/x.fdb"},
                               {H::LocalMachine, "UseLocal", 1}}
            << "srv" << "/db/model.fdb" << "srv:/db/model.fdb" << false;
        QTest::newRow("only host under the user, no machine key")
            << QList<RegValue>{{H::CurrentUser, "Host", "srv"}, {H::CurrentUser, "UseLocal", 1}}
            << "srv" << "" << "" << true;
        QTest::newRow("machine values replace incomplete user values")
            << QList<RegValue>{{H::CurrentUser, "Host", "srv"},
                               {H::CurrentUser, "UseLocal", 1},
                               {H::LocalMachine, "Host", "main"},
                               {H::LocalMachine, "FileName", "/srv/k.fdb"},
                               {H::LocalMachine, "UseLocal", 0}}
            << "main" << "/srv/k.fdb" << "main:/srv/k.fdb" << false;
    }

    void readConnectionSettings()
    {
        QFETCH(QList<RegValue>, values);
        makeProgramFolder(false);
        writeValues(values);
        QString host, file, connStr = QStringLiteral("stale");
        bool useLocal = false;
        frmKrv3Main->ReadConnectionSettings(host, file, connStr, useLocal);
        QTEST(host, "host");
        QTEST(file, "file");
        QTEST(connStr, "connStr");
        QTEST(useLocal, "useLocal");
    }

    void missingUseLocalIsAReadError()
    {
        makeProgramFolder(false);
        writeValues({{qw::Hive::CurrentUser, "Host", "srv"}});
        QString host, file, connStr;
        bool useLocal = false;
        QVERIFY_THROWS_EXCEPTION(qw::RegistryError, frmKrv3Main->ReadConnectionSettings(host, file, connStr, useLocal));
        writeValues({{qw::Hive::CurrentUser, "UseLocal", "1"}});
        QVERIFY_THROWS_EXCEPTION(qw::RegistryError, frmKrv3Main->ReadConnectionSettings(host, file, connStr, useLocal));
    }

    void localModeOpensDefaultFileWithoutDialog()
    {
        makeProgramFolder(true);
        writeValues({{qw::Hive::CurrentUser, "UseLocal", 1}});
        bool shown = false;
        answerLogin(QString(), QString(), false, &shown, 20);
        frmKrv3Main->actConnect->trigger();
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts.first().text));
        QVERIFY(!shown);
        QVERIFY(dmKrv3->IBDatabase1.connected());
        QCOMPARE(QFileInfo(dmKrv3->IBDatabase1.databaseName()).fileName(), QStringLiteral("MERIDANKRV2.FDB"));
        QVERIFY(dmKrv3->IBDatabase1.params().contains(QStringLiteral("sql_role_name=krv_role")));
        QVERIFY(!frmKrv3Main->actConnect->isEnabled());
        QVERIFY(frmKrv3Main->actExit->isEnabled());
        QVERIFY(frmKrv3Main->actHelpAbout->isEnabled());
    }

    void missingLocalFileShowsTheMessage()
    {
        makeProgramFolder(false);
        writeValues({{qw::Hive::CurrentUser, "UseLocal", 1}});
        frmKrv3Main->actConnect->trigger();
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Ошибка"));
        QVERIFY(m_prompts[0].text.startsWith(QStringLiteral(
            "Не могу подключиться к базе данных. Пожалуйста, настройте соединение.\rДополнительные сведения:\r")));
        QVERIFY(m_prompts[0].text.endsWith(
            QStringLiteral("\r(Нажатие Ctrl+C скопирует содержимое этого окна в буфер обмена)")));
        QVERIFY(m_prompts[0].text.contains(QStringLiteral("MERIDANKRV2.FDB")));
        QVERIFY(frmKrv3Main->actConnect->isEnabled());
        QVERIFY(!dmKrv3->IBDatabase1.connected());
    }

    void serverMode_data()
    {
        QTest::addColumn<bool>("answerOk");
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("messages");
        QTest::newRow("cancel is silent") << false << true << false << 0;
        QTest::newRow("wrong password") << true << false << false << 1;
        QTest::newRow("right password") << true << true << true << 0;
    }

    void serverMode()
    {
        QFETCH(bool, answerOk);
        QFETCH(bool, rightPassword);
        QFETCH(bool, connected);
        QFETCH(int, messages);
        const qw::test::TestServer server = qw::test::TestServer::get();
        if (!server.running())
            QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
        makeProgramFolder(true);
        const QString file = m_dir->filePath(QStringLiteral("bin/Data/MERIDANKRV2.FDB"));
        writeValues({{qw::Hive::CurrentUser, "Host", QStringLiteral("127.0.0.1/%1").arg(server.port)},
                     {qw::Hive::CurrentUser, "FileName", file},
                     {qw::Hive::CurrentUser, "UseLocal", 0}});
        bool shown = false;
        answerLogin(QStringLiteral("SYSDBA"), rightPassword ? server.password : QStringLiteral("nope"), answerOk,
                    &shown);
        frmKrv3Main->actConnect->trigger();
        QVERIFY(shown);
        QCOMPARE(frmLogin->lblHost->text(), QStringLiteral("127.0.0.1/%1").arg(server.port));
        QCOMPARE(frmLogin->edFileName->text(), file);
        QCOMPARE(dmKrv3->IBDatabase1.connected(), connected);
        QCOMPARE(frmKrv3Main->actConnect->isEnabled(), !connected);
        QCOMPARE(m_prompts.size(), messages);
        if (messages) {
            QVERIFY(m_prompts[0].text.contains(QStringLiteral("user name and password are not defined")));
            QVERIFY(m_prompts[0].text.startsWith(QStringLiteral("Не могу подключиться к базе данных.")));
        }
        // The dialog keeps the user name for the next attempt and never keeps the password shown.
        QCOMPARE(frmLogin->leUserName->text(), QStringLiteral("SYSDBA"));
        QVERIFY(frmLogin->lePassword->text().isEmpty());
    }
};

QTEST_MAIN(TestKrv3Connect)
#include "tst_krv3_connect.moc"
