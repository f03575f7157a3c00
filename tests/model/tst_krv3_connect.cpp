/*
 * Tests how the main window reads its connection settings from the registry and connects to the
 * model database. Each test writes values under one key in the current-user or local-machine hive,
 * then either calls ReadConnectionSettings directly or triggers the connect action. It then checks
 * four things: the database state, the login dialog, the enabled actions and the recorded message
 * boxes. init records every prompt into m_prompts before the forms exist, and cleanup deletes the
 * main window and drops the prompt handler. Server tests skip themselves when the test database
 * server is not running.
 */
#include "model/Krv3Connection.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrmKrv3Main.h"
#include "model/TfrmLogin.h"
#include "platform/db/FbStatus.h"
#include "platform/settings/Registry.h"
#include "platform/settings/RegistryError.h"
#include "platform/ui/AppPaths.h"
#include "platform/ui/Messages.h"
#include "tests/support/ConnectFixture.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/RegistryValues.h"
#include "tests/support/ServerAccounts.h"
#include "tests/support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <iberror.h>

namespace {

// Registry key every test writes its connection values under; ReadConnectionSettings is expected
// to read the same key in both hives.
const QString kKey = QStringLiteral("SOFTWARE\\QUELLWERK\\KORVEL3");

// A registry value to write: hive, name, and a string or integer.
using qw::test::RegValue;

// Writes each value into the hive it names under kKey, so one call can set up the current-user and
// local-machine hives together.
void writeValues(const QList<RegValue>& values)
{
    qw::test::writeRegistryValues(kKey, values);
}

} // namespace

class TestKrv3Connect : public QObject {
    Q_OBJECT

private:
    // Program folder of the current test; replaced by makeProgramFolder, so at most one exists at
    // a time.
    std::unique_ptr<qw::test::ProgramFolder> m_folder;
    QList<qw::Prompt> m_prompts;

    void makeProgramFolder(bool withDatabase)
    {
        // The old folder is destroyed before the new one is made, so two folders never exist at
        // once.
        m_folder.reset();
        m_folder = std::make_unique<qw::test::ProgramFolder>();
        if (withDatabase)
            QVERIFY(m_folder->copyDatabase(QStringLiteral("model"), QStringLiteral("MERIDANKRV2.FDB")));
    }

private slots:
    // Prompts are captured before the forms are created, so messages shown while the forms are
    // built are caught as well.
    void init()
    {
        qw::test::recordPrompts(m_prompts);
        CreateKrv3Forms();
    }

    // The main window is deleted and the prompt handler cleared, so the next test starts with new
    // forms and no leftover recorder.
    void cleanup()
    {
        delete frmKrv3Main;
        qw::Messages::setPromptHandler({});
    }

    // Each row gives registry values and the host, file, connection string and local flag
    // ReadConnectionSettings must return for them.
    void readConnectionSettings_data()
    {
        QTest::addColumn<QList<RegValue>>("values");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("connStr");
        QTest::addColumn<bool>("useLocal");
        using H = qw::Hive;
        // With no values at all, everything comes back empty and UseLocal false, not an error.
        QTest::newRow("no key in either hive") << QList<RegValue>{} << "" << "" << "" << false;
        QTest::newRow("local with empty file")
            << QList<RegValue>{{H::CurrentUser, "UseLocal", 1}} << "" << "" << "" << true;
        // The user hive holds all three values, so the machine values, though different, are never
        // read; the connection string is host and file joined by a colon, "srv:/db/model.fdb".
        QTest::newRow("user hive complete, machine not read")
            << QList<RegValue>{{H::CurrentUser, "Host", "srv"},
                               {H::CurrentUser, "FileName", "/db/model.fdb"},
                               {H::CurrentUser, "UseLocal", 0},
                               {H::LocalMachine, "Host", "other"},
                               {H::LocalMachine, "FileName", "/x.fdb"},
                               {H::LocalMachine, "UseLocal", 1}}
            << "srv" << "/db/model.fdb" << "srv:/db/model.fdb" << false;
        // A user hive with a host but no file and no machine key keeps the host, and the
        // connection string stays empty because there is no file.
        QTest::newRow("only host under the user, no machine key")
            << QList<RegValue>{{H::CurrentUser, "Host", "srv"}, {H::CurrentUser, "UseLocal", 1}}
            << "srv" << "" << "" << true;
        // The user hive lacks FileName, so all three values come from the machine hive instead,
        // and the user's host "srv" and UseLocal 1 are dropped.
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
        // connStr starts as "stale", so the rows that expect an empty string show the method
        // clears it rather than leaving it as it was.
        QString host, file, connStr = QStringLiteral("stale");
        bool useLocal = false;
        frmKrv3Main->ReadConnectionSettings(host, file, connStr, useLocal);
        QTEST(host, "host");
        QTEST(file, "file");
        QTEST(connStr, "connStr");
        QTEST(useLocal, "useLocal");
    }

    // A host without UseLocal must throw RegistryError; so must a UseLocal written as the string
    // "1" instead of an integer.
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

    // In local mode the connect action opens MERIDANKRV2.FDB from the program folder without
    // showing the login dialog.
    void localModeOpensDefaultFileWithoutDialog()
    {
        makeProgramFolder(true);
        writeValues({{qw::Hive::CurrentUser, "UseLocal", 1}});
        bool shown = false;
        qw::test::answerLogin(QString(), QString(), false, &shown, 20);
        frmKrv3Main->actConnect->trigger();
        // The first recorded message is the failure text, so an unexpected prompt says why the
        // test failed.
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts.first().text));
        QVERIFY(!shown);
        QVERIFY(dmKrv3->IBDatabase1.connected());
        QCOMPARE(QFileInfo(dmKrv3->IBDatabase1.databaseName()).fileName(), QStringLiteral("MERIDANKRV2.FDB"));
        // The connection is opened under the krv_role SQL role.
        QVERIFY(dmKrv3->IBDatabase1.params().contains(QStringLiteral("sql_role_name=krv_role")));
        // Once connected, Connect is disabled while Exit and About stay available.
        QVERIFY(!frmKrv3Main->actConnect->isEnabled());
        QVERIFY(frmKrv3Main->actExit->isEnabled());
        QVERIFY(frmKrv3Main->actHelpAbout->isEnabled());
    }

    // Local mode with no database file in the program folder: the failure message must name the
    // missing file, and the window stays disconnected.
    void missingLocalFileShowsTheMessage()
    {
        makeProgramFolder(false);
        writeValues({{qw::Hive::CurrentUser, "UseLocal", 1}});
        frmKrv3Main->actConnect->trigger();
        qw::test::verifyConnectFailure(m_prompts, QStringLiteral("MERIDANKRV2.FDB"));
        // A failed check inside the helper cannot return from this function, so the test stops
        // here itself.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(frmKrv3Main->actConnect->isEnabled());
        QVERIFY(!dmKrv3->IBDatabase1.connected());
    }

    // The rows come from the shared server-login helper: each gives the account to type and
    // whether the connection succeeds and how many messages follow.
    void serverMode_data()
    {
        qw::test::addServerLoginRows();
    }

    // Server mode: the login dialog must show the host and file from the registry, and the outcome
    // must match what the row expects.
    void serverMode()
    {
        const qw::test::ServerLogin login = qw::test::ServerLogin::fetch();
        if (!login.server.running())
            QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
        makeProgramFolder(true);
        const QString file = m_folder->dataFile(QStringLiteral("MERIDANKRV2.FDB"));
        writeValues({{qw::Hive::CurrentUser, "Host", login.host()},
                     {qw::Hive::CurrentUser, "FileName", file},
                     {qw::Hive::CurrentUser, "UseLocal", 0}});
        bool shown = false;
        login.answer(&shown);
        frmKrv3Main->actConnect->trigger();
        // UseLocal is 0, so the dialog is always shown even when the account fails.
        QVERIFY(shown);
        QCOMPARE(frmLogin->lblHost->text(), login.host());
        QCOMPARE(frmLogin->edFileName->text(), file);
        QCOMPARE(dmKrv3->IBDatabase1.connected(), login.connected);
        QCOMPARE(frmKrv3Main->actConnect->isEnabled(), !login.connected);
        // A failed login yields one prompt whose text starts with the "cannot connect" sentence
        // and carries the engine's message.
        QCOMPARE(m_prompts.size(), login.messages);
        if (login.messages) {
            QVERIFY(m_prompts[0].text.contains(QStringLiteral("user name and password are not defined")));
            QVERIFY(m_prompts[0].text.startsWith(QStringLiteral("Не могу подключиться к базе данных.")));
        }
        // The dialog keeps the user name for the next attempt and never keeps the password shown.
        QCOMPARE(frmLogin->leUserName->text(), QStringLiteral("SYSDBA"));
        // The password field is empty after the attempt, whether the login succeeded or not.
        QVERIFY(frmLogin->lePassword->text().isEmpty());
    }

    // An ordinary user of the server whose administrator forgot to grant KRV_ROLE in the
    // model database: the engine would drop the role silently and every read fail on a
    // missing right. The program says which grant is missing, stays disconnected, and
    // connects once the role is granted.
    void roleNotGranted()
    {
        // Server mode with an account that exists on the server but lacks KRV_ROLE; the same
        // account then connects once the role is granted.
        const qw::test::TestServer server = qw::test::TestServer::get();
        if (!server.running())
            QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
        makeProgramFolder(true);
        // Host is written as address/port, and the connection name is host, a colon and the
        // database path.
        const QString host = QStringLiteral("127.0.0.1/%1").arg(server.port);
        const QString file = m_folder->dataFile(QStringLiteral("MERIDANKRV2.FDB"));
        const QString serverName = host + QLatin1Char(':') + file;
        // The process id keeps the account name distinct between runs against the same server.
        const QString user = QStringLiteral("KRV_NOROLE_%1").arg(QCoreApplication::applicationPid());
        const QString password = QStringLiteral("no-role");
        // createServerUser returns an empty string on success and the error text otherwise.
        QString err = qw::test::createServerUser(serverName, user, password);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        writeValues({{qw::Hive::CurrentUser, "Host", host},
                     {qw::Hive::CurrentUser, "FileName", file},
                     {qw::Hive::CurrentUser, "UseLocal", 0}});
        bool shown = false;
        qw::test::answerLogin(user, password, true, &shown);
        frmKrv3Main->actConnect->trigger();
        QVERIFY(shown);
        // The failure message names the role, the user and the full connection name.
        qw::test::verifyConnectFailure(
            m_prompts,
            QStringLiteral("роль KRV_ROLE не выдана пользователю %1 в базе %2").arg(user, serverName));
        QVERIFY(!dmKrv3->IBDatabase1.connected());
        QVERIFY(frmKrv3Main->actConnect->isEnabled());
        // No views are built after a failed connection.
        QCOMPARE(frmKrv3Main->pcViews->count(), 0);

        // The same call with a role name grants KRV_ROLE to the existing account.
        err = qw::test::createServerUser(serverName, user, password, QStringLiteral("KRV_ROLE"));
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // Prompts from the failed attempt are cleared so the check below sees only the second
        // attempt.
        m_prompts.clear();
        shown = false;
        qw::test::answerLogin(user, password, true, &shown);
        frmKrv3Main->actConnect->trigger();
        QVERIFY(shown);
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts.first().text));
        QVERIFY(dmKrv3->IBDatabase1.connected());
        QVERIFY(!frmKrv3Main->actConnect->isEnabled());
        QVERIFY(frmKrv3Main->pcViews->count() > 0);
    }

    // A file that may not be written, or a full disk, is not mended in the connection's
    // settings: the message says what stands in the way instead of sending the user there.
    // (Run as root, a test cannot make a file read-only for the engine, so the refusals
    // come as the engine reports them.)
    void failureTextSendsToSettingsOnlyForTheirFaults_data()
    {
        // Each row gives an engine error code, whether the message should send the user to the
        // connection settings, and the sentence that explains the failure.
        QTest::addColumn<long>("code");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("read-only file") << long(isc_no_priv) << false
                                        << QStringLiteral("Файл базы данных доступен только для чтения");
        // isc_io_error with ENOSPC as its operating-system code stands for a full disk.
        QTest::newRow("full disk") << long(isc_io_error) << false << QStringLiteral("На диске нет свободного места");
        // Only the unreachable server is a fault of the connection settings, so only its message
        // contains the "настройте соединение" advice.
        QTest::newRow("server unreachable") << long(isc_network_error) << true
                                            << QStringLiteral("Нет связи с сервером базы данных");
    }

    void failureTextSendsToSettingsOnlyForTheirFaults()
    {
        QFETCH(long, code);
        QFETCH(bool, settings);
        QFETCH(QString, sentence);
        // Static arrays keep the argument strings alive while the status vector holds pointers to
        // them.
        static const char a[] = "read-write", b[] = "database", file[] = "/srv/school/model.fdb";
        // A status vector carries string arguments as pointers stored in ISC_STATUS slots; the
        // lambda does that conversion.
        const auto text = [](const char* t) { return ISC_STATUS(reinterpret_cast<intptr_t>(t)); };
        // The vector starts with the engine code; the arguments that follow depend on the code,
        // and isc_arg_end closes it.
        std::vector<ISC_STATUS> status{isc_arg_gds, code};
        if (code == isc_no_priv)
            status.insert(status.end(), {isc_arg_string, text(a), isc_arg_string, text(b), isc_arg_string, text(file)});
        // The io-error arguments name the operation and the file, then an isc_arg_unix entry
        // carrying ENOSPC.
        if (code == isc_io_error)
            status.insert(status.end(), {isc_arg_string, text("write"), isc_arg_string, text(file), isc_arg_unix, ENOSPC});
        if (code == isc_network_error)
            status.insert(status.end(), {isc_arg_string, text("school-server")});
        status.push_back(isc_arg_end);
        try {
            // throwStatus turns the vector into a DbError, so the message is checked inside the
            // catch.
            qw::throwStatus(status.data());
        } catch (const qw::DbError& e) {
            const QString message = Krv3Connection::failureText(e);
            QCOMPARE(message.contains(QStringLiteral("настройте соединение")), settings);
            // The explanation follows the "Дополнительные сведения:" heading and a carriage
            // return, and the engine's own text is still included.
            QVERIFY2(message.contains(QStringLiteral("Дополнительные сведения:\r") + sentence), qPrintable(message));
            QVERIFY2(message.contains(e.message()), qPrintable(message));
        }
    }
};

QTEST_MAIN(TestKrv3Connect)
#include "tst_krv3_connect.moc"
