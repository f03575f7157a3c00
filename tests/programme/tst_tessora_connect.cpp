/*
 * Tests how the programme window reads its connection settings from the user and machine registry
 * hives, connects to the programme and model databases either locally or through a server login,
 * and edits those settings in the setup dialog. Each slot builds a fresh ProgramFolder and writes
 * registry values with writeValues. It then drives frmTszMain's actions and checks the databases,
 * the enabled state of the actions and the messages collected in m_prompts. init records prompts
 * before the forms are created. cleanup deletes the main form, drops the folder and clears the
 * prompt handler, so no slot sees the previous slot's forms or message list. Slots that need the
 * test server skip when it is not running.
 */
#include "model/TfrmLogin.h"
#include "platform/ui/Messages.h"
#include "programme/TdmTszData.h"
#include "programme/TdmTszReports.h"
#include "programme/TfrSetupConnection.h"
#include "programme/TfrmSetupConnections.h"
#include "programme/TfrmTszMain.h"
#include "programme/TszStartup.h"
#include "TszFixture.h"
#include "tests/support/ConnectFixture.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/ServerAccounts.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace tsz::test;
using H = qw::Hive;

namespace {

using qw::test::answerWhenShown;

// Reads one value back for checking what the program wrote. A missing key or value gives an
// invalid QVariant, so a test can tell a value never written from one written empty. Integer
// values come back as int and all others as strings, so QVariant(1) matches a stored integer 1 but
// not a stored "1".
QVariant userValue(H hive, const QString& name)
{
    qw::Registry reg(qw::Registry::Access::ReadOnly);
    reg.setRootKey(hive);
    // Both failures give the same invalid result; callers only ask whether the value is there.
    if (!reg.openKeyReadOnly(kKey) || !reg.valueExists(name))
        return QVariant();
    // The stored type decides the variant's type, which matters because QCOMPARE on QVariant
    // compares types as well as values.
    return reg.dataType(name) == qw::Registry::DataType::Integer ? QVariant(reg.readInteger(name))
                                                                  : QVariant(reg.readString(name));
}

} // namespace

// Each slot creates its own folder. The slots that connect pass true to both ProgramFolder flags;
// those that only read or edit settings, or expect the connection to fail, pass false to both.
class TestTssConnect : public QObject {
    Q_OBJECT

private:
    // Reset in cleanup after the main form is deleted.
    std::unique_ptr<ProgramFolder> m_folder;
    // recordPrompts makes each message the program would show land here instead, so a test can
    // count the messages and read their text, caption and icon.
    QList<qw::Prompt> m_prompts;

private slots:
    // Prompts are recorded before CreateTszForms, so a message raised while the forms are built is
    // caught too.
    void init()
    {
        qw::test::recordPrompts(m_prompts);
        CreateTszForms();
    }

    // The prompt handler is cleared last, after the objects whose actions could still raise a
    // message.
    void cleanup()
    {
        delete frmTszMain;
        m_folder.reset();
        qw::Messages::setPromptHandler({});
    }

    // kind 0 reads the plain value names and kind 1 the Krv3-prefixed ones. useLocalBefore is the
    // flag the caller passes in, which shows whether the read keeps it or overwrites it. connStr
    // is "host:file", or empty when no host is read.
    void readConnectionSettings_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<RegValue>>("values");
        QTest::addColumn<bool>("useLocalBefore");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("connStr");
        QTest::addColumn<bool>("useLocal");
        // With nothing stored, every field comes back empty and the caller's "stale" string is
        // replaced by an empty one.
        QTest::newRow("no key in either hive") << 0 << QList<RegValue>{} << false << "" << "" << "" << false;
        // A user key holding host, file and flag is used as it stands; the machine key's different
        // values are not mixed in.
        QTest::newRow("user hive complete, machine not read")
            << 0
            << QList<RegValue>{{H::CurrentUser, "Host", "srv"}, {H::CurrentUser, "FileName", "/db/t.fdb"},
                               {H::CurrentUser, "UseLocal", 0}, {H::LocalMachine, "Host", "other"},
                               {H::LocalMachine, "FileName", "/x.fdb"}, {H::LocalMachine, "UseLocal", 1}}
            << false << "srv" << "/db/t.fdb" << "srv:/db/t.fdb" << false;
        // Kind 1 ignores the plain Host and FileName even though they are present, and takes
        // Krv3UseLocal as the flag.
        QTest::newRow("model values under their own names")
            << 1
            << QList<RegValue>{{H::CurrentUser, "Host", "srv"}, {H::CurrentUser, "FileName", "/db/t.fdb"},
                               {H::CurrentUser, "Krv3Host", "krvsrv"}, {H::CurrentUser, "Krv3FileName", "/db/k.fdb"},
                               {H::CurrentUser, "Krv3UseLocal", 1}}
            << false << "krvsrv" << "/db/k.fdb" << "krvsrv:/db/k.fdb" << true;
        // A user key that says local but has no host is dropped as a whole: the machine's host,
        // file and flag 0 replace it, the user's /u.fdb included.
        QTest::newRow("local user key without host: machine values replace it")
            << 0
            << QList<RegValue>{{H::CurrentUser, "UseLocal", 1}, {H::CurrentUser, "FileName", "/u.fdb"},
                               {H::LocalMachine, "Host", "main"}, {H::LocalMachine, "FileName", "/srv/t.fdb"},
                               {H::LocalMachine, "UseLocal", 0}}
            << false << "main" << "/srv/t.fdb" << "main:/srv/t.fdb" << false;
        // Without a machine key to fall back on, the user's local flag stands, and host and file
        // stay empty.
        QTest::newRow("local user key, no machine key")
            << 0 << QList<RegValue>{{H::CurrentUser, "UseLocal", 1}} << false << "" << "" << "" << true;
        // A string "1" is not taken as the flag: with useLocalBefore false the result is still
        // false.
        QTest::newRow("use-local stored as a string keeps the flag (false)")
            << 0 << QList<RegValue>{{H::CurrentUser, "UseLocal", "1"}} << false << "" << "" << "" << false;
        // The reverse case: the string "0" does not clear a flag passed in as true.
        QTest::newRow("use-local stored as a string keeps the flag (true)")
            << 1 << QList<RegValue>{{H::CurrentUser, "Krv3UseLocal", "0"}} << true << "" << "" << "" << true;
    }

    // connStr starts as "stale" and data.UseLocal is preset, so each row shows which of these the
    // read overwrites.
    void readConnectionSettings()
    {
        QFETCH(int, kind);
        QFETCH(QList<RegValue>, values);
        QFETCH(bool, useLocalBefore);
        m_folder = std::make_unique<ProgramFolder>(false, false);
        writeValues(values);
        TConnectionData data;
        data.UseLocal = useLocalBefore;
        QString connStr = QStringLiteral("stale");
        frmTszMain->ReadConnectionSettings(kind, data, connStr);
        QTEST(data.Host, "host");
        QTEST(data.FileName, "file");
        QTEST(connStr, "connStr");
        QTEST(data.UseLocal, "useLocal");
    }

    // With both flags set to local and no host or file stored, connecting opens the folder's
    // default files without showing the login form.
    void localDefaultFiles()
    {
        m_folder = std::make_unique<ProgramFolder>(true, true);
        writeValues({{H::CurrentUser, "UseLocal", 1}, {H::CurrentUser, "Krv3UseLocal", 1}});
        bool shown = false;
        // If the login form does appear, it is rejected and shown is set, so the test goes on and
        // fails at the check on shown.
        answerWhenShown(frmLogin, [] { frmLogin->reject(); }, &shown, 20);
        frmTszMain->actConnect->trigger();
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts.first().text));
        QVERIFY(!shown);
        QVERIFY(dmTszData->IBDatabase1.connected());
        QCOMPARE(QFileInfo(dmTszData->IBDatabase1.databaseName()).fileName(), QStringLiteral("tessora.FDB"));
        // The connection parameters must carry the role and the character set; both are checked as
        // written here, lower-case role name included.
        QVERIFY(dmTszData->IBDatabase1.params().contains(QStringLiteral("sql_role_name=krv_role")));
        QVERIFY(dmTszData->IBDatabase1.params().contains(QStringLiteral("lc_ctype=WIN1251")));
        // Once connected, the connect action is disabled while printing, export and the chapter
        // tree become usable.
        QVERIFY(!frmTszMain->actConnect->isEnabled());
        // Printing and the export follow the connection.
        QVERIFY(frmTszMain->actPrintAll->isEnabled());
        QVERIFY(frmTszMain->acrExportToWord->isEnabled());
        QVERIFY(frmTszMain->cbnChapters->topLevelItemCount() > 0);

        // The model's default file is written in lower case; it is found whatever its case.
        frmTszMain->ConnectDatabase(1, dmTszReports->dbReport);
        QVERIFY(dmTszReports->dbReport.connected());
        QCOMPARE(QFileInfo(dmTszReports->dbReport.databaseName()).fileName(), QStringLiteral("MERIDANKRV2.FDB"));
    }

    // The folder is made without database files, so the local connection must fail with a message
    // naming tessora.FDB.
    void failedConnectionShowsTheMessage()
    {
        m_folder = std::make_unique<ProgramFolder>(false, false);
        writeValues({{H::CurrentUser, "UseLocal", 1}});
        frmTszMain->actConnect->trigger();
        qw::test::verifyConnectFailure(m_prompts, QStringLiteral("tessora.FDB"));
        // Returning here keeps m_prompts[0] from being read when verifyConnectFailure found no
        // message.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_prompts[0].icon, QMessageBox::Critical);
        // After the failure the user can try again, and nothing that needs the database is
        // offered.
        QVERIFY(frmTszMain->actConnect->isEnabled());
        QVERIFY(!frmTszMain->actPrintAll->isEnabled());
        QCOMPARE(frmTszMain->cbnChapters->topLevelItemCount(), 0);
    }

    // The rows come from addServerLoginRows; serverMode reads the current row through
    // ServerLogin::fetch.
    void serverMode_data()
    {
        qw::test::addServerLoginRows();
    }

    // With UseLocal 0, connecting shows the login form filled from the registry. The row decides
    // how the form is answered, and so whether the connection succeeds and how many messages
    // follow.
    void serverMode()
    {
        const qw::test::ServerLogin login = qw::test::ServerLogin::fetch();
        if (!login.server.running())
            QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
        // The folder holds only the programme file, which is reached through the server under the
        // host from the test server.
        m_folder = std::make_unique<ProgramFolder>(true, false);
        const QString host = login.host();
        writeValues({{H::CurrentUser, "Host", host},
                     {H::CurrentUser, "FileName", m_folder->tszFile()},
                     {H::CurrentUser, "UseLocal", 0}});
        bool shown = false;
        // login.answer arranges how the login form is answered and sets shown when it appears.
        login.answer(&shown);
        frmTszMain->actConnect->trigger();
        QVERIFY(shown);
        QCOMPARE(frmLogin->lblHost->text(), host);
        QCOMPARE(frmLogin->edFileName->text(), m_folder->tszFile());
        QCOMPARE(dmTszData->IBDatabase1.connected(), login.connected);
        // The database name is "host:file" whether or not the connection succeeded.
        QCOMPARE(dmTszData->IBDatabase1.databaseName(), host + QLatin1Char(':') + m_folder->tszFile());
        QCOMPARE(frmTszMain->actConnect->isEnabled(), !login.connected);
        QCOMPARE(m_prompts.size(), login.messages);
        QCOMPARE(frmTszMain->cbnChapters->topLevelItemCount() > 0, login.connected);
        // The password typed into the login form is not left in it afterwards.
        QVERIFY(frmLogin->lePassword->text().isEmpty());
    }

    // An ordinary user of the school's server who holds KRV_ROLE in one of the two databases,
    // or whose first read is refused. The database without the grant is not kept with a
    // dropped role: the message names the role, the user and the database; "Подключиться"
    // stays enabled, and once the administrator mends the grant the next attempt connects.
    void roleMissingInOneDatabase_data()
    {
        QTest::addColumn<bool>("grantedInProgramme");
        QTest::addColumn<bool>("grantedInModel");
        QTest::addColumn<QString>("refusedProcedure"); // the role's right revoked in the programme database
        QTest::newRow("granted in the model database only") << false << true << QString();
        QTest::newRow("granted in the programme database only") << true << false << QString();
        QTest::newRow("the chapters cannot be read") << true << true << QStringLiteral("TSZ_GETCHAPTERS");
    }

    // Steps: optionally revoke one procedure from the role; create the user in each database, with
    // or without the role; store server settings for both databases; connect the programme, then
    // the model only if the programme connected; check the single failure message; then mend the
    // grant and retry the connection that failed.
    void roleMissingInOneDatabase()
    {
        QFETCH(bool, grantedInProgramme);
        QFETCH(bool, grantedInModel);
        QFETCH(QString, refusedProcedure);
        const qw::test::TestServer server = qw::test::TestServer::get();
        if (!server.running())
            QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
        m_folder = std::make_unique<ProgramFolder>(true, true);
        const QString host = QStringLiteral("127.0.0.1/%1").arg(server.port);
        const QString programme = host + QLatin1Char(':') + m_folder->tszFile();
        // Does nothing in rows without a refused procedure, so the same helper serves for the
        // revoke and, later, for the grant back. It always acts on the programme database.
        const auto setRight = [&](const char* statement) {
            if (refusedProcedure.isEmpty())
                return;
            const QString err = qw::test::runAsServerOwner(
                programme, {QString::fromLatin1(statement).arg(refusedProcedure)});
            QVERIFY2(err.isEmpty(), qPrintable(err));
        };
        setRight("revoke execute on procedure %1 from KRV_ROLE");
        const QString model = host + QLatin1Char(':') + m_folder->modelFile();
        // The process id makes the user name differ from one test process to the next.
        const QString user = QStringLiteral("TSZ_ONEDB_%1").arg(QCoreApplication::applicationPid());
        const QString password = QStringLiteral("one-db");
        // An empty role creates the user in that database without KRV_ROLE. The same user name is
        // used for both databases and again when the grant is mended.
        const auto grant = [&](const QString& database, bool granted) {
            const QString err = qw::test::createServerUser(database, user, password,
                                                           granted ? QStringLiteral("KRV_ROLE") : QString());
            QVERIFY2(err.isEmpty(), qPrintable(err));
        };
        // Users belong to the server; a grant of a role belongs to one database.
        grant(programme, grantedInProgramme);
        grant(model, grantedInModel);
        writeValues({{H::CurrentUser, "Host", host},
                     {H::CurrentUser, "FileName", m_folder->tszFile()},
                     {H::CurrentUser, "UseLocal", 0},
                     {H::CurrentUser, "Krv3Host", host},
                     {H::CurrentUser, "Krv3FileName", m_folder->modelFile()},
                     {H::CurrentUser, "Krv3UseLocal", 0}});
        // The programme database is connected through the connect action, as a user does; the
        // model is connected directly into dbReport. Each attempt must show the login form.
        const auto connectAs = [&](int kind) {
            bool shown = false;
            qw::test::answerLogin(user, password, true, &shown);
            if (kind == TszSettings::TszDatabase)
                frmTszMain->actConnect->trigger();
            else
                frmTszMain->ConnectDatabase(kind, dmTszReports->dbReport);
            QVERIFY(shown);
        };
        // The programme fails when the role is missing there, or when the role is granted but
        // TSZ_GETCHAPTERS has been revoked, as in the third row.
        const bool programmeFails = !grantedInProgramme || !refusedProcedure.isEmpty();
        connectAs(TszSettings::TszDatabase);
        // The model is tried only after the programme connected, so at most one failure message is
        // expected.
        if (!programmeFails)
            connectAs(TszSettings::Krv3Database);
        // A refused procedure is named by itself; otherwise the message names the role, the user
        // and the failing database. For "granted in the programme database only", programmeFails
        // is false, so the model's address is named.
        const QString details = !refusedProcedure.isEmpty() ? refusedProcedure
                                : QStringLiteral("роль KRV_ROLE не выдана пользователю %1 в базе %2")
                                      .arg(user, programmeFails ? programme : model);
        qw::test::verifyConnectFailure(m_prompts, details);
        if (QTest::currentTestFailed())
            return;
        // The programme stays connected when only the model failed; in no row is the model left
        // connected.
        QCOMPARE(dmTszData->IBDatabase1.connected(), !programmeFails);
        QVERIFY(!dmTszReports->dbReport.connected());
        if (programmeFails) {
            QVERIFY(frmTszMain->actConnect->isEnabled());
            QCOMPARE(frmTszMain->cbnChapters->topLevelItemCount(), 0);
            QVERIFY(!frmTszMain->actPrintAll->isEnabled());
        }

        // The administrator mends the grant; the program connects without a restart.
        m_prompts.clear();
        setRight("grant execute on procedure %1 to KRV_ROLE");
        // The grant is mended only in the database that lacked it; setRight grants back the
        // revoked procedure, if any.
        grant(programmeFails ? programme : model, true);
        connectAs(programmeFails ? TszSettings::TszDatabase : TszSettings::Krv3Database);
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts.first().text));
        QVERIFY(dmTszData->IBDatabase1.connected());
        QVERIFY(frmTszMain->cbnChapters->topLevelItemCount() > 0);
        QVERIFY(!frmTszMain->actConnect->isEnabled());
        // After the retry the model is connected only in the row where the model was the one
        // retried.
        QCOMPARE(dmTszReports->dbReport.connected(), !programmeFails);
    }

    // "…" beside the file name opens a chooser over the folder of the file named: it lists
    // the folder's database files, whatever the case of their suffix (the demo files are
    // .FDB), and its sub-folders, and hides other files and database files that cannot be
    // written.
    void fileChooserListsDatabaseFiles()
    {
        // Empty files are enough: the chooser is checked only on names, suffixes and the
        // permission to write.
        m_folder = std::make_unique<ProgramFolder>(false, false);
        const QDir dir(m_folder->path(QStringLiteral("bin/Data")));
        for (const char* name : {"tessora.FDB", "school.fdb", "ostrel.gdb", "notes.txt", "readonly.fdb"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(dir.mkdir(QStringLiteral("archive")));
        const QString readOnly = dir.filePath(QStringLiteral("readonly.fdb"));
        // Owner read only, so the file cannot be written by an ordinary user.
        QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
        QStringList expected{QStringLiteral("archive"), QStringLiteral("ostrel.gdb"), QStringLiteral("school.fdb"),
                             QStringLiteral("tessora.FDB")};
        if (QFileInfo(readOnly).isWritable()) // run as root: nothing is read-only
            expected << QStringLiteral("readonly.fdb");
        // Sorted without case, as the listing is, so the two lists compare in the same order.
        expected.sort(Qt::CaseInsensitive);

        // The frame is used without opening the setup dialog; its file button opens the chooser
        // directly.
        TfrSetupConnection* fr = frmSetupConnections->frTsz;
        fr->feFileName->setText(dir.filePath(QStringLiteral("tessora.FDB")));
        QStringList listed;
        bool shown = false;
        // Runs once the modal chooser is up. It reads the view up to 200 times, 20 ms apart (about
        // 4 seconds), until the listing matches, then cancels.
        qw::test::whenModalShown<QFileDialog>(
            [&](QFileDialog* dlg) {
                const auto* view = dlg->findChild<QListView*>(QStringLiteral("listView"));
                // The folder is read in the background; its entries come in as they are read.
                for (int i = 0; view && i < 200 && listed != expected; ++i) {
                    QTest::qWait(20);
                    listed.clear();
                    const QModelIndex root = view->rootIndex();
                    // Only the rows under the view's root, that is the entries of the folder
                    // shown.
                    for (int r = 0; r < view->model()->rowCount(root); ++r)
                        listed << view->model()->index(r, 0, root).data().toString();
                    listed.sort(Qt::CaseInsensitive);
                }
                dlg->reject();
            },
            &shown);
        fr->btnFileName->click();
        QVERIFY(shown);
        QCOMPARE(listed, expected);
        // Cancelled: the file name stays.
        QCOMPARE(fr->feFileName->text(), dir.filePath(QStringLiteral("tessora.FDB")));
    }

    // Checking "use local" clears and disables the host but keeps the file editable. Unchecking
    // restores the host as last edited ("edited", not the original "srv"). Checked again,
    // ConnectionData reports an empty host and the local flag.
    void useLocalCheckBoxRule()
    {
        m_folder = std::make_unique<ProgramFolder>(false, false);
        TfrSetupConnection* fr = frmSetupConnections->frTsz;
        fr->SetConnectionData(TConnectionData{QStringLiteral("srv"), QStringLiteral("/db/t.fdb"), false});
        QCOMPARE(fr->leHost->text(), QStringLiteral("srv"));
        QVERIFY(fr->leHost->isEnabled());
        fr->leHost->setText(QStringLiteral("edited"));
        fr->cbUseLocal->click();
        QVERIFY(fr->leHost->text().isEmpty());
        QVERIFY(!fr->leHost->isEnabled());
        QVERIFY(fr->feFileName->isEnabled());
        fr->cbUseLocal->click();
        QCOMPARE(fr->leHost->text(), QStringLiteral("edited"));
        QVERIFY(fr->leHost->isEnabled());
        // A local setting is written with an empty host.
        fr->cbUseLocal->click();
        QCOMPARE(fr->ConnectionData().Host, QString());
        QVERIFY(fr->ConnectionData().UseLocal);
    }

    void setupDialogWritesTheUserHive_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }

    // Only the machine hive holds settings at first. The dialog must show them, and only OK writes
    // the user hive: all six values, including an empty host for the local programme setting. The
    // machine hive stays as it was either way.
    void setupDialogWritesTheUserHive()
    {
        QFETCH(bool, accept);
        m_folder = std::make_unique<ProgramFolder>(false, false);
        writeValues({{H::LocalMachine, "Host", "main"},
                     {H::LocalMachine, "FileName", "/srv/t.fdb"},
                     {H::LocalMachine, "UseLocal", 0},
                     {H::LocalMachine, "Krv3Host", "main"},
                     {H::LocalMachine, "Krv3FileName", "/srv/k.fdb"},
                     {H::LocalMachine, "Krv3UseLocal", 0}});
        bool shown = false;
        QString shownHost, shownKrvFile;
        answerWhenShown(
            frmSetupConnections,
            [&] {
                // What the registry gives, before it is edited.
                shownHost = frmSetupConnections->frTsz->leHost->text();
                shownKrvFile = frmSetupConnections->frKrv3->feFileName->text();
                frmSetupConnections->frTsz->feFileName->setText(QStringLiteral("/local/tessora.fdb"));
                frmSetupConnections->frTsz->cbUseLocal->click();
                frmSetupConnections->frKrv3->leHost->setText(QStringLiteral("krvhost"));
                (accept ? frmSetupConnections->btnOk : frmSetupConnections->btnCancel)->click();
            },
            &shown);
        frmTszMain->actSetupConnections->trigger();
        QVERIFY(shown);
        QCOMPARE(shownHost, QStringLiteral("main"));
        QCOMPARE(shownKrvFile, QStringLiteral("/srv/k.fdb"));
        QCOMPARE(frmSetupConnections->windowTitle(), QStringLiteral("Настройка соединений"));
        if (!accept) {
            // Cancel writes nothing: the values are missing from the user hive, not written empty.
            QVERIFY(!userValue(H::CurrentUser, "Host").isValid());
            QVERIFY(!userValue(H::CurrentUser, "Krv3Host").isValid());
        } else {
            // The host is written as an empty string, not left out, and UseLocal is written as the
            // integer 1.
            QCOMPARE(userValue(H::CurrentUser, "Host"), QVariant(QString()));
            QCOMPARE(userValue(H::CurrentUser, "FileName"), QVariant(QStringLiteral("/local/tessora.fdb")));
            QCOMPARE(userValue(H::CurrentUser, "UseLocal"), QVariant(1));
            QCOMPARE(userValue(H::CurrentUser, "Krv3Host"), QVariant(QStringLiteral("krvhost")));
            QCOMPARE(userValue(H::CurrentUser, "Krv3FileName"), QVariant(QStringLiteral("/srv/k.fdb")));
            QCOMPARE(userValue(H::CurrentUser, "Krv3UseLocal"), QVariant(0));
        }
        // The machine's key is never written.
        QCOMPARE(userValue(H::LocalMachine, "Host"), QVariant(QStringLiteral("main")));
        QCOMPARE(userValue(H::LocalMachine, "UseLocal"), QVariant(0));
        // Settings are read anew at every opening. The user's complete model key wins; the
        // user's local setting has no host, so the machine's key replaces it.
        if (accept) {
            // The dialog is opened again and cancelled, only to read what it now shows.
            bool again = false;
            QString krvHost, tszHost;
            bool tszLocal = true;
            answerWhenShown(
                frmSetupConnections,
                [&] {
                    krvHost = frmSetupConnections->frKrv3->leHost->text();
                    tszHost = frmSetupConnections->frTsz->leHost->text();
                    tszLocal = frmSetupConnections->frTsz->cbUseLocal->isChecked();
                    frmSetupConnections->btnCancel->click();
                },
                &again);
            frmTszMain->actSetupConnections->trigger();
            QVERIFY(again);
            QCOMPARE(krvHost, QStringLiteral("krvhost"));
            // "main" comes from the machine key because the user's programme key is local with no
            // host; the model's key is complete, so its "krvhost" stands.
            QCOMPARE(tszHost, QStringLiteral("main"));
            QVERIFY(!tszLocal);
        }
    }
};

QTEST_MAIN(TestTssConnect)
#include "tst_tessora_connect.moc"
