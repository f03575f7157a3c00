// ostrel against real database files: start-up and login, the statement log, the main
// window's class and pupil choice, result entry and the saving rules.
#include "platform/db/Database.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "platform/settings/Registry.h"
#include "platform/ui/AppPaths.h"
#include "platform/ui/Messages.h"
#include "psychology/DiagDocument.h"
#include "psychology/OstrelStartup.h"
#include "psychology/PasswordHash.h"
#include "psychology/TDM.h"
#include "psychology/TfrmAuth.h"
#include "psychology/TfrmInd.h"
#include "psychology/TfrmMain.h"
#include "tests/psychology/OstrelFixture.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/MarkupName.h"
#include "tests/support/ServerAccounts.h"
#include "tests/support/TestDb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextCursor>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Both hives use this same key path. writeRegistry creates the key only when a row gives it
// values, so rows whose hive map is "none" leave that hive without the key at all.
const QString kServerKey = QStringLiteral("\\SOFTWARE\\Quellwerk\\Server");
// The only prompt expected when start-up finds no ini file and no usable connection values in the
// registry. Three startup rows expect it, and DM stays null in each.
const QString kRegistryMessage =
    QStringLiteral("Информация о базе данных в реестре не найдена. Установите программу снова.");
// login expects this text, under the caption "Доступ запрещен", once for each refused row and
// never for an accepted one.
const QString kDenied = QStringLiteral("Доступ к базе данных запрещен. Проверьте регистрационные данные.");

// What LoginAnswerer types into the dialog's four edits. ok picks BitBtn1 when true and BitBtn2
// when false. It defaults to true, so an attempt built from four strings alone presses BitBtn1.
struct LoginAttempt {
    QString fam, imy, otch, pass;
    bool ok = true;
};

// Answers every login dialog that shows: the next attempt, or Cancel when none is left.
class LoginAnswerer : public QObject {
public:
    // The answerer must exist before the call that opens the dialog. That call blocks in the
    // dialog's modal loop, and the timer is the only thing that runs during it. The timer lives as
    // long as the answerer, so it usually lives for the scope of one test.
    explicit LoginAnswerer(QList<LoginAttempt> attempts) : m_attempts(std::move(attempts))
    {
        // Short enough that a dialog is answered almost as soon as it becomes the active modal
        // widget. A tick that finds nothing to answer costs only one cast.
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }
    // Counts the dialogs answered, whether with an attempt or with Cancel. Tests expect 1 for a
    // first attempt accepted, 2 for a refusal followed by the cancelled second dialog, and 0 when
    // the program ends before any login.
    int shown = 0;

private:
    // Runs on every tick. It acts on at most one dialog per tick and types the next attempt, or
    // presses Cancel when the list is empty.
    void poll()
    {
        // The cast yields null for any other modal widget, such as a message box, and when none is
        // active. Polling then simply goes on until a login dialog appears.
        auto* dlg = qobject_cast<TfrmAuth*>(QApplication::activeModalWidget());
        if (!dlg || dlg->property("answered").toBool())
            return;
        // The mark is set before any button is pressed. A dialog object still active on a later
        // tick, for instance while it closes, is then not answered a second time. It also means
        // one dialog object is answered at most once.
        dlg->setProperty("answered", true);
        ++shown;
        if (m_attempts.isEmpty()) {
            dlg->BitBtn2->click();
            return;
        }
        // Attempts are used in the order given. Once the list is used up, every later dialog is
        // cancelled.
        const LoginAttempt a = m_attempts.takeFirst();
        dlg->eFam->setText(a.fam);
        dlg->eImy->setText(a.imy);
        dlg->eOtch->setText(a.otch);
        dlg->ePass->setText(a.pass);
        (a.ok ? dlg->BitBtn1 : dlg->BitBtn2)->click();
    }
    QList<LoginAttempt> m_attempts;
    QTimer m_timer;
};

// The login the demo database accepts for user 1, whose stored password needs a rehash. login and
// refusedRehashLogsNoHash rely on this.
const LoginAttempt kPsychologist{QStringLiteral("Соколова"), QStringLiteral("Ирина"), QStringLiteral("Владимировна"),
                                 QStringLiteral("1234")};

} // namespace

// Each test builds its own program folder through the fixture. cleanup ends the program and drops
// that folder even when a check failed midway. init records every message the program shows and
// answers it, so no test ever waits on a real message box.
class TestOstrel : public OstrelFixture {
    Q_OBJECT

private:
    // Every message shown since init, in order, with caption, text and buttons. Some tests clear
    // it part way through so that later checks see only what the following action showed.
    QList<qw::Prompt> m_prompts;
    // Tests append answers before the action that asks. The handler takes them from the front, and
    // only for prompts that offer Yes.
    QList<QMessageBox::StandardButton> m_answers;  // for questions, in turn; "No" when none

    // The statement log sits beside ostrel.gdb in the program folder. logLines reads it, and
    // several tests place a folder or a link at this path.
    QString logFile() const { return bin() + QStringLiteral("/ostrel.log"); }

    // A value whose type is int is written as an integer and any other value as a string. This is
    // how the row "Host not a string" stores Host as the integer 5. An empty map opens no key, so
    // that hive keeps no server key.
    void writeRegistry(qw::Hive hive, const QVariantMap& values)
    {
        if (values.isEmpty())
            return;
        qw::Registry reg;
        reg.setRootKey(hive);
        // The second argument asks for the key to be created, because the hive files start out
        // empty in each fresh folder.
        QVERIFY(reg.openKey(kServerKey, true));
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.value().typeId() == QMetaType::Int)
                reg.writeInteger(it.key(), it.value().toInt());
            else
                reg.writeString(it.key(), it.value().toString());
        }
    }

    // With no caption, this gives the texts of all recorded prompts. With a caption, it gives only
    // the texts whose caption matches exactly. Either way the order is the order shown, so index 0
    // is the first such message.
    QStringList prompts(const QString& caption = QString()) const
    {
        QStringList out;
        for (const qw::Prompt& p : m_prompts) {
            if (caption.isEmpty() || p.caption == caption)
                out << p.text;
        }
        return out;
    }

    // Gives an empty list when the log does not exist or cannot be opened as a file, for example
    // when a folder stands in its place. Tests use this to check that nothing was logged.
    QStringList logLines() const
    {
        QFile f(logFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // The log ends each line with a newline, so the split leaves one empty piece at the end.
        // Dropping it means "a\nb\n" counts as two lines.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // A value of a row as the database has it now, read on a connection of its own (to
    // the program's file through the embedded engine unless another name is given); the
    // text "<no row>" when there is no row with that ID.
    QVariant storedIn(const QString& table, int id, const QString& column, const QString& dbName = {},
                      const QStringList& params = qw::test::embeddedParams())
    {
        // Reads through a connection and transaction of its own, not through DM's. The value is
        // therefore what the database holds for other users, not what the program's queries have
        // in their buffers.
        qw::Database db;
        db.setDatabaseName(dbName.isEmpty() ? gdb() : dbName);
        db.setParams(params);
        db.connect();
        qw::Transaction tr(&db);
        qw::SqlCommand c(&db, &tr);
        // The table name is put into the text, and the ID is bound as a parameter.
        c.setSql(QStringLiteral("select * from %1 where ID = :ID").arg(table));
        c.setParam(QStringLiteral("ID"), id);
        c.execQuery();
        // When no row has the ID, the result is the "<no row>" text instead of a field value.
        // hasRow compares against that text, so a missing row is never confused with a NULL
        // column.
        const QVariant v = c.eof() ? QVariant(QStringLiteral("<no row>")) : c.fieldByName(column).value();
        c.close();
        tr.commit();
        return v;
    }

    // The DV_RES row has the pupil's ID as its own ID. In the demo's first class the pupil at list
    // index 2 has ID 3, which is why tests pair openEntryPage(2) with stored(3, ...).
    QVariant stored(int pupil, const QString& column) { return storedIn(QStringLiteral("DV_RES"), pupil, column); }
    // The stored PWDLINE of a USERS row as text. Tests compare it before and after a login to see
    // whether the hash was replaced.
    QString password(int user) { return storedIn(QStringLiteral("USERS"), user, QStringLiteral("PWDLINE")).toString(); }

    // True when DV_RES has a row for the pupil, as seen from outside the program. An ID column
    // never holds the "<no row>" text.
    bool hasRow(int pupil) { return stored(pupil, QStringLiteral("ID")) != QVariant(QStringLiteral("<no row>")); }

    // The program as start-up leaves it in local mode, without the login, on the demo
    // database changed by the given statements.
    void openMainWindow(const QStringList& changes = {})
    {
        // An ini file and the database copy make TDM choose local mode on bin/ostrel.gdb, the same
        // path as the startup row "empty ini file".
        makeProgramFolder(true, true);
        // The changes are committed before TDM connects, so the program reads the changed data
        // from its very first query.
        if (!changes.isEmpty())
            runSql(gdb(), qw::test::embeddedParams(), changes);
        DM = new TDM;
        QVERIFY(!DM->Failed);
        // The new window is not kept here. frmMain is expected to point to it afterwards, and the
        // next check confirms that.
        new TfrmMain;
        QVERIFY(frmMain);
    }

    // pupilIndex is a position in the current class's pupil list, not an ID. cbUchChange is called
    // directly, as the tests do after every setCurrentIndex, and sbInd then opens the entry page.
    // The return value is whatever IndFrame gives, and tests check it for null.
    TfrmInd* openEntryPage(int pupilIndex)
    {
        frmMain->cbUch->setCurrentIndex(pupilIndex);
        frmMain->cbUchChange();
        frmMain->sbInd->click();
        return frmMain->IndFrame();
    }

    // Types into an edit of the entry page and leaves it.
    bool enter(TfrmInd* frame, const QString& column, const QString& text)
    {
        QLineEdit* e = frame->edit(column);
        // With everything selected, the typed text replaces the old value instead of being added
        // to it.
        e->selectAll();
        QTest::keyClicks(e, text.isEmpty() ? QString() : text);
        // Empty text types nothing, so Delete removes the selection and leaves the field empty.
        // This is how a test empties a value that was set.
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        // The result is FieldExit's. It is false when the value is refused, as entryScoresAndSaves
        // shows for "12" and for an emptied score.
        return frame->FieldExit(column);
    }

private slots:
    void init()
    {
        // The lists are cleared before each test function and before each data row, so counts and
        // answers never carry over between rows.
        m_prompts.clear();
        m_answers.clear();
        // Every message is recorded before it is answered. A question, meaning a prompt offering
        // Yes, gets the next queued answer or No when none is queued. Any other message gets Ok.
        qw::Messages::setPromptHandler([this](const qw::Prompt& p) {
            m_prompts << p;
            if (p.buttons.testFlag(QMessageBox::Yes))
                return m_answers.isEmpty() ? QMessageBox::No : m_answers.takeFirst();
            return QMessageBox::Ok;
        });
    }

    // closeProgram ends the program, resets the handler and removes the temporary folder. The next
    // test therefore starts with no DM, no window and no log.
    void cleanup() { closeProgram(); }

    void startup_data()
    {
        QTest::addColumn<bool>("ini");
        QTest::addColumn<bool>("database");
        QTest::addColumn<QVariantMap>("userHive");
        QTest::addColumn<QVariantMap>("machineHive");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("local");
        // "<bin>" is replaced by the real program folder at run time, because the temporary
        // folder's path is only known once the test has created it.
        QTest::addColumn<QString>("databaseName");  // "<bin>" stands for the program's folder
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");

        const QVariantMap none;
        // A complete server pair for the machine hive. Two rows pair it with faulty user-hive
        // values and still expect the user hive to decide. With Host an integer, start-up fails
        // with the registry message. With only File, start-up connects to ":" followed by that
        // file, with no host.
        const QVariantMap valid{{"Host", "127.0.0.1/1"}, {"File", "/srv/ostrel.fdb"}};
        // An empty ini file is enough for local mode on bin/ostrel.gdb. No message is expected and
        // the connection succeeds.
        QTest::newRow("empty ini file") << true << true << none << none << false << true << "<bin>/ostrel.gdb" << ""
                                        << "";
        // With an ini file present, a user hive whose Host is an integer does no harm, because the
        // registry is not read at all.
        QTest::newRow("ini: the registry is not read")
            << true << true << QVariantMap{{"Host", 5}} << none << false << true << "<bin>/ostrel.gdb" << "" << "";
        // No ini file and no key: start-up fails before any connection. The registry message is
        // the only prompt, and no caption is checked.
        QTest::newRow("neither ini nor registry") << false << false << none << none << true << false << "" << ""
                                                  << kRegistryMessage;
        // A key holding only an unrelated value counts as no connection information.
        QTest::newRow("key without values") << false << false << QVariantMap{{"Other", "x"}} << none << true << false
                                            << "" << "" << kRegistryMessage;
        QTest::newRow("Host not a string")
            << false << false << QVariantMap{{"Host", 5}, {"File", "/x.fdb"}} << valid << true << false << "" << ""
            << kRegistryMessage;
        QTest::newRow("only File in the user hive")
            << false << false << QVariantMap{{"File", "/nowhere/ostrel.fdb"}} << valid << true << false
            << ":/nowhere/ostrel.fdb" << "Ошибка подключения"
            << "Возникла ошибка подключения к базе данных \":/nowhere/ostrel.fdb\"";
        // With the user hive empty, the machine hive's Host and File are joined as "host:file".
        // Port 1 has no server, so the connection is refused and reported.
        QTest::newRow("machine hive, server refuses")
            << false << false << none << QVariantMap{{"Host", "127.0.0.1/1"}, {"File", "/srv/x.fdb"}} << true << false
            << "127.0.0.1/1:/srv/x.fdb" << "Ошибка подключения"
            << "Возникла ошибка подключения к базе данных \"127.0.0.1/1:/srv/x.fdb\"";
        // An ini file without the database still selects local mode. The connection to the missing
        // bin/ostrel.gdb fails and is reported with that path.
        QTest::newRow("ini, database missing")
            << true << false << none << none << true << true << "<bin>/ostrel.gdb" << "Ошибка подключения"
            << "Возникла ошибка подключения к базе данных \"<bin>/ostrel.gdb\"";
    }

    void startup()
    {
        QFETCH(bool, ini);
        QFETCH(bool, database);
        QFETCH(QVariantMap, userHive);
        QFETCH(QVariantMap, machineHive);
        QFETCH(bool, failed);
        QFETCH(bool, local);
        QFETCH(QString, databaseName);
        QFETCH(QString, caption);
        QFETCH(QString, message);

        makeProgramFolder(ini, database);
        writeRegistry(qw::Hive::CurrentUser, userHive);
        writeRegistry(qw::Hive::LocalMachine, machineHive);
        // One good attempt is ready in case start-up reaches the login dialog. Failing rows expect
        // it never to be shown.
        LoginAnswerer answers({kPsychologist});
        const bool started = StartOstrel();
        QCOMPARE(started, !failed);
        // A failed start-up leaves DM null, and a successful one leaves it set.
        QCOMPARE(DM == nullptr, failed);
        // The expected message with the folder placeholder filled in.
        const QString expected = QString(message).replace(QStringLiteral("<bin>"), bin());
        // Connection errors are checked piece by piece, because the server's own wording is not
        // fixed.
        if (caption == u"Ошибка подключения") {
            // The fixed text, then on the next line what was refused in Russian with the
            // server's own text below it; the server's text in the log, and the first
            // failure is the only one shown.
            QCOMPARE(prompts().size(), 1);
            // The prompt must start with the fixed text and a newline, and must have something
            // after them.
            QVERIFY2(prompts()[0].startsWith(expected + QLatin1Char('\n')) && prompts()[0].size() > expected.size() + 1,
                     qPrintable(prompts()[0]));
            // What follows the fixed line: the Russian explanation, then the server's text.
            const QString shown = prompts()[0].mid(expected.size() + 1);
            // section with index 1 returns everything after the first marker, which is the
            // server's own message.
            const QString serverText = shown.section(QStringLiteral("Сообщение базы данных:\n"), 1);
            // QChar 0x410 is the Cyrillic capital A. A first character at or above it shows that
            // the explanation line begins in Russian rather than with the server's English text.
            QVERIFY2(!serverText.isEmpty() && shown.at(0) >= QChar(0x410), qPrintable(shown));
            QVERIFY(!logLines().isEmpty());
            // The single log line names the database and the user that was connecting. That user
            // is sysdba in local mode and ConnectAgent for the server's first connection. The
            // server's text follows " -- ", with each newline turned into a space so the entry
            // stays one line.
            QCOMPARE(logLines()[0], QStringLiteral("CONNECT '%1' USER '%2' -- %3")
                                        .arg(QString(databaseName).replace(QStringLiteral("<bin>"), bin()),
                                             ini ? QStringLiteral("sysdba") : QStringLiteral("ConnectAgent"),
                                             QString(serverText).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        } else {
            // Without a connection error, the prompts are exactly the row's message, or nothing
            // when it is empty.
            QCOMPARE(prompts(), message.isEmpty() ? QStringList() : QStringList{expected});
        }
        if (!caption.isEmpty())
            QCOMPARE(m_prompts.first().caption, caption);
        if (!failed) {
            QCOMPARE(DM->LocalMode, local);
            // A successful start keeps the database name the row expects, with "<bin>" filled in.
            QCOMPARE(DM->IBD.databaseName(), QString(databaseName).replace(QStringLiteral("<bin>"), bin()));
            // The school's name is read from the demo database during start-up and shown in the
            // main window's label.
            QCOMPARE(DM->SchoolName, QStringLiteral("МБОУ \"Средняя общеобразовательная школа № 7\""));
            QCOMPARE(frmMain->lbName->text(), DM->SchoolName);
            // A successful start passes through the login exactly once, and the single prepared
            // attempt is accepted.
            QCOMPARE(answers.shown, 1);
        } else {
            // Every failing row ends before the login dialog appears.
            QCOMPARE(answers.shown, 0);
        }
    }

    // The local user can be set in the ini file; a file that cannot be read still selects
    // the local database, with the default user, and says why.
    void localUserFromIni_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("readable");
        // CRLF line ends are read. The UserName from the Database section reaches the connection
        // parameters as "user_name=SYSDBA".
        QTest::newRow("user set") << QByteArray("[Database]\r\nUserName=SYSDBA\r\nPassword=other\r\n") << "SYSDBA"
                                  << true;
        // A UserName outside the Database section is ignored, so the default user sysdba is used.
        QTest::newRow("other section") << QByteArray("[Other]\nUserName=x\n") << "sysdba" << true;
        // The explicit length of 24 keeps the NUL byte after "x" and the "y\n" after it: 11 bytes
        // of section line, 10 of "UserName=x", then NUL, "y" and newline. Without the length, the
        // array would end at the NUL.
        QTest::newRow("unreadable") << QByteArray("[Database]\nUserName=x\0y\n", 24) << "sysdba" << false;
    }

    void localUserFromIni()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, user);
        QFETCH(bool, readable);
        // The fixture's empty ini file is not made. The test writes the row's bytes itself before
        // TDM reads them.
        makeProgramFolder(false, true);
        QFile f(bin() + QStringLiteral("/ostrel.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
        f.close();
        DM = new TDM;
        QVERIFY(!DM->Failed);
        QVERIFY(DM->LocalMode);
        // The user decided by the ini file appears among the connection parameters, whether it was
        // set there or defaulted.
        QVERIFY(DM->IBD.params().contains(QStringLiteral("user_name=") + user));
        const QString iniPath = bin() + QStringLiteral("/ostrel.ini");
        // A readable file, whether or not it sets a user, shows nothing and logs nothing.
        if (readable) {
            QVERIFY(prompts().isEmpty());
            QVERIFY(logLines().isEmpty());
            return;
        }
        // An unreadable file gives one "Ошибка" message naming its path, and one log line made of
        // that path, " -- " and a reason. Because " -- " is four characters, the size check proves
        // the reason is not empty.
        QCOMPARE(prompts(QStringLiteral("Ошибка")).size(), 1);
        QVERIFY(prompts(QStringLiteral("Ошибка"))[0].contains(iniPath));
        QCOMPARE(logLines().size(), 1);
        QVERIFY(logLines()[0].startsWith(iniPath + QStringLiteral(" -- ")));
        QVERIFY(logLines()[0].size() > iniPath.size() + 4);
    }

    // Server mode against the private server: the first connection reads the school's
    // name, the second is the working user, and only then the login.
    void startupServer_data()
    {
        // The hive is carried as an int because it is a QTest data column. It is cast back to
        // qw::Hive before writing.
        QTest::addColumn<int>("hive");
        QTest::addColumn<bool>("ownUsers");  // users given as settings instead of the defaults
        QTest::addColumn<QString>("teacherPassword");
        QTest::addColumn<bool>("plainPassword");  // the psychologist's password stored as typed
        QTest::newRow("user hive") << int(qw::Hive::CurrentUser) << false << "" << false;
        // Here the update in the grant list stores user 1's password as plain "1234". The login
        // must then replace it with a current hash.
        QTest::newRow("machine hive, plain password hashed") << int(qw::Hive::LocalMachine) << false << "" << true;
        QTest::newRow("users from settings") << int(qw::Hive::CurrentUser) << true << "teacher-pw" << false;
        // The working user's password does not match the account created on the server. The second
        // connection fails, and the program must stop before the login.
        QTest::newRow("second connection refused") << int(qw::Hive::CurrentUser) << true << "wrong" << false;
    }

    void startupServer()
    {
        QFETCH(int, hive);
        QFETCH(bool, ownUsers);
        QFETCH(QString, teacherPassword);
        QFETCH(bool, plainPassword);
        // Rows skip rather than fail on a machine without the private server.
        const qw::test::TestServer server = qw::test::TestServer::get();
        if (!server.running())
            QSKIP("the private Firebird server is not running");
        makeProgramFolder(false, true);
        // "address/port" is how Firebird names a server on a port other than the default one.
        const QString host = QStringLiteral("127.0.0.1/%1").arg(server.port);
        const QStringList sysdba = qw::test::serverOwnerParams();
        // The server's user list is shared with the tests running beside this one, which
        // set up the same fixed accounts.
        const QList<std::pair<QString, QString>> accounts{
            {QStringLiteral("CONNECTAGENT"), QStringLiteral("qowdrup")},
            {QStringLiteral("ESUBJECTTEACHER"), QStringLiteral("wopsadurimecvalotnu,qexab")},
            {QStringLiteral("PSYAGENT"), QStringLiteral("agent-pw")},
            {QStringLiteral("PSYTEACHER"), QStringLiteral("teacher-pw")}};
        // Each account is created before the program connects. An error text that is not empty
        // fails the row with that text.
        for (const auto& [user, password] : accounts) {
            const QString err = qw::test::createServerUser(host + QLatin1Char(':') + gdb(), user, password);
            QVERIFY2(err.isEmpty(), qPrintable(err));
        }
        // Run as the server's owner. These are the only rights the test gives. The working user
        // esubjectteacher gets none of them, so the save at the end depends on the database's own
        // rights.
        runSql(host + QLatin1Char(':') + gdb(), sysdba,
               {QStringLiteral("grant execute on procedure GETSSCHOOLNAME to user PSYAGENT"),
                QStringLiteral("grant select on USERS to user PSYTEACHER"),
                // the login replaces a password hash of an older count
                QStringLiteral("grant update (PWDLINE) on USERS to user PSYTEACHER"),
                QStringLiteral("grant select on CLASSES to user PSYTEACHER"),
                QStringLiteral("grant select on PARALLELS to user PSYTEACHER"),
                QStringLiteral("grant execute on procedure DV_GET_SPISOK_KLASSA to user PSYTEACHER"),
                QStringLiteral("grant all on DV_RES to user PSYTEACHER"),
                QStringLiteral("update USERS set PWDLINE = '1234' where ID = 1 and %1 = 1").arg(int(plainPassword))});
        // Without ownUsers only Host and File are written. The program then uses its own default
        // users, and the check below expects esubjectteacher as the working user.
        QVariantMap values{{"Host", host}, {"File", gdb()}};
        if (ownUsers) {
            values.insert(QStringLiteral("ConnectUser"), QStringLiteral("PSYAGENT"));
            values.insert(QStringLiteral("ConnectPassword"), QStringLiteral("agent-pw"));
            values.insert(QStringLiteral("User"), QStringLiteral("PSYTEACHER"));
            values.insert(QStringLiteral("Password"), teacherPassword);
        }
        writeRegistry(static_cast<qw::Hive>(hive), values);
        // Only this row uses the password "wrong", so it doubles as the marker for the refused
        // second connection.
        if (teacherPassword == u"wrong") {
            // The server's refusal is shown and logged; the program ends before the login.
            LoginAnswerer answers({kPsychologist});
            QVERIFY(!StartOstrel());
            QVERIFY(!DM);
            QCOMPARE(answers.shown, 0);
            QCOMPARE(prompts(QStringLiteral("Ошибка подключения")).size(), 1);
            // The refusal text comes from the server. The message shows it as received.
            QVERIFY2(prompts()[0].contains(QStringLiteral("user name and password are not defined")),
                     qPrintable(prompts()[0]));
            QCOMPARE(logLines().size(), 1);
            // The log names the refused user. The password given in the settings must not appear
            // anywhere in the line.
            QVERIFY(logLines()[0].contains(QStringLiteral("USER 'PSYTEACHER' -- ")));
            QVERIFY(!logLines()[0].contains(teacherPassword));
            return;
        }

        LoginAnswerer answers({kPsychologist});
        QVERIFY(StartOstrel());
        QVERIFY(!DM->LocalMode);
        // In server mode the database name is the host, a colon and the file path, just as it was
        // written to the registry.
        QCOMPARE(DM->IBD.databaseName(), host + QLatin1Char(':') + gdb());
        QCOMPARE(DM->SchoolName, QStringLiteral("МБОУ \"Средняя общеобразовательная школа № 7\""));
        // The working connection uses PSYTEACHER when the settings name it, and the program's
        // default esubjectteacher otherwise.
        QVERIFY(DM->IBD.params().contains(ownUsers ? QStringLiteral("user_name=PSYTEACHER")
                                                   : QStringLiteral("user_name=esubjectteacher")));
        // Ten pupils in the first class: the data read through the working user is the same as in
        // local mode.
        QCOMPARE(frmMain->cbUch->count(), 10);
        QVERIFY(prompts().isEmpty());
        QVERIFY(logLines().isEmpty());
        if (plainPassword) {
            // Read over the server as the owner, because the program's users may not be able to
            // see the stored hash.
            const QString after =
                storedIn(QStringLiteral("USERS"), 1, QStringLiteral("PWDLINE"), host + QLatin1Char(':') + gdb(), sysdba)
                    .toString();
            QVERIFY2(after.startsWith(QStringLiteral("pbkdf2-sha256$600000$")), qPrintable(after));
        }
        if (!ownUsers) {
            // The working account saves a pupil's results with no rights but the database's own.
            TfrmInd* frame = openEntryPage(2);
            QVERIFY(frame);
            // Clicking the box clears the "no data" tick for block BN2, which enables its value
            // edits.
            QTest::mouseClick(frame->dbeBN2, Qt::LeftButton);
            // Entering BB2 after BA2 turns BA2's shown value into 8, as entryScoresAndSaves also
            // shows. That 8 is what must reach the database.
            QVERIFY(enter(frame, QStringLiteral("BA2"), QStringLiteral("3")));
            QVERIFY(enter(frame, QStringLiteral("BB2"), QStringLiteral("1")));
            frmMain->sbSave->click();
            QVERIFY2(prompts().isEmpty(), qPrintable(prompts().join(QLatin1Char('\n'))));
            QVERIFY(!frmMain->sbSave->isEnabled());
            // The owner's connection over the server confirms the row was really written.
            QCOMPARE(storedIn(QStringLiteral("DV_RES"), 3, QStringLiteral("BA2"), host + QLatin1Char(':') + gdb(), sysdba)
                         .toInt(),
                     8);
        }
    }

    // A pupil's row deleted while it is being edited is not written again: the save shows
    // the database's refusal, the page keeps what was typed and the save stays possible.
    void rowDeletedWhileEdited_data()
    {
        QTest::addColumn<bool>("otherConnection");
        QTest::addColumn<QString>("error");
        // An empty sentence means the row checks only that the error text is present, not the
        // message's first line.
        QTest::addColumn<QString>("sentence");  // what the message says first, before the engine's text
        QTest::newRow("by another connection")
            << true << "update conflicts with concurrent update"
            << "Эту запись изменяет или уже изменила другая рабочая станция; изменение здесь не записано. Откройте "
               "запись заново, чтобы увидеть, что в ней сохранено.";
        // A row deleted inside the program's own transaction gives the program's own Russian
        // wording in place of an engine conflict.
        QTest::newRow("in the program's own transaction") << false << "её больше нет в базе данных" << "";
    }

    void rowDeletedWhileEdited()
    {
        QFETCH(bool, otherConnection);
        QFETCH(QString, error);
        QFETCH(QString, sentence);
        openMainWindow();
        TfrmInd* frame = openEntryPage(2);
        // Opening the entry page made pupil 3's default row. There is a row to delete.
        QVERIFY(hasRow(3));
        // Both memory values are filled, so the row is complete. The save therefore fails only
        // because of the deletion, not because of the block rule savingRulesOnTheRow checks.
        QTest::mouseClick(frame->dbePN2, Qt::LeftButton);
        QVERIFY(enter(frame, QStringLiteral("PZ2"), QStringLiteral("9")));
        QVERIFY(enter(frame, QStringLiteral("PS2"), QStringLiteral("4")));
        // Either another connection deletes the row and commits it, or the delete runs through
        // DM's own ExecQuery.
        if (otherConnection)
            runSql(gdb(), qw::test::embeddedParams(), {QStringLiteral("delete from DV_RES where ID = 3")});
        else
            QVERIFY(DM->ExecQuery(3, QStringLiteral("delete from DV_RES where ID = 3"), true, true));
        QVERIFY(!hasRow(3));

        frmMain->sbSave->click();
        // Exactly one error message for the failed save, holding the engine's text or the
        // program's wording.
        QCOMPARE(prompts(QStringLiteral("Ошибка")).size(), 1);
        QVERIFY2(prompts()[0].contains(error), qPrintable(prompts()[0]));
        if (!sentence.isEmpty())
            QCOMPARE(prompts()[0].section(QLatin1Char('\n'), 0, 0), sentence);
        // Nothing is lost. The query stays in Edit, the typed text and the buffered value remain,
        // and the save stays enabled so it can be tried again.
        QVERIFY(frmMain->sbSave->isEnabled());
        QCOMPARE(DM->ibqRes.state(), qw::Query::State::Edit);
        QCOMPARE(frame->edit(QStringLiteral("PZ2"))->text(), QStringLiteral("9"));
        QCOMPARE(DM->ibqRes.value(QStringLiteral("PS2")).toInt(), 4);
        QVERIFY(!hasRow(3));
        // The failed update is logged once, with its text before " -- " and the error after it.
        QCOMPARE(logLines().size(), 1);
        QVERIFY(logLines()[0].startsWith(QStringLiteral("update DV_RES set ")));
        QVERIFY(logLines()[0].contains(QStringLiteral(" -- ")));

        // Moving on asks the save question; saving is refused the same way and the page
        // stays on the pupil.
        m_answers << QMessageBox::Yes;
        // The save question gets Yes, the save fails again, and the move does not happen. That
        // makes a second error message, and the page keeps pupil 3 at index 2.
        frmMain->sbNext->click();
        QCOMPARE(prompts(QStringLiteral("Ошибка")).size(), 2);
        QCOMPARE(frmMain->cbUch->currentIndex(), 2);
        QCOMPARE(DM->ibqRes.value(QStringLiteral("ID")).toInt(), 3);
        QVERIFY(frmMain->sbSave->isEnabled());
        QVERIFY(!hasRow(3));
    }

    // A pupil deleted by another program while the page shows the class: the first save
    // or move that meets the deletion says so once, in Russian, writes nothing, and the
    // pupil list no longer offers the pupil; moving on says nothing more.
    void pupilDeletedElsewhere_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("deleted");  // the pupil the other program deletes
        QTest::addColumn<int>("landsOn");  // the pupil current afterwards
        // Pupil 3 is deleted and the save is pressed. The page lands on pupil 4.
        QTest::newRow("saved") << "save" << 3 << 4;
        // Pupil 3 is deleted, the page moves on, and the save question is answered Yes. It also
        // lands on pupil 4.
        QTest::newRow("left with Да") << "move" << 3 << 4;
        // Nothing is typed. Pupil 4, which has no DV_RES row, is deleted, and moving to it must
        // skip to pupil 5.
        QTest::newRow("moved to, no result row yet") << "move to" << 4 << 5;
    }

    void pupilDeletedElsewhere()
    {
        QFETCH(QString, how);
        QFETCH(int, deleted);
        QFETCH(int, landsOn);
        // Pupil 4 has no result row yet: the page makes one when it comes to the pupil.
        openMainWindow({QStringLiteral("delete from DV_RES where ID = 4")});
        TfrmInd* frame = openEntryPage(2);
        // The entry page starts on pupil 3. Pupil 3's row exists, made when the page opened.
        QCOMPARE(DM->ibqRes.value(QStringLiteral("ID")).toInt(), 3);
        const int count = frmMain->cbUch->count();
        // The names of the demo's pupils 3 and 4. The message must name the deleted one.
        const QString name = deleted == 3 ? QStringLiteral("Волкова София Романовна")
                                          : QStringLiteral("Григорьев Артём Денисович");
        // For "move to" nothing is typed, so the only thing that meets the deletion is the move to
        // pupil 4.
        if (how != u"move to") {
            QTest::mouseClick(frame->dbePN2, Qt::LeftButton);
            QVERIFY(enter(frame, QStringLiteral("PZ2"), QStringLiteral("9")));
            QVERIFY(enter(frame, QStringLiteral("PS2"), QStringLiteral("4")));
        }
        // The other program, on a connection of its own.
        runSql(gdb(), qw::test::embeddedParams(), {QStringLiteral("delete from PUPILS where ID = %1").arg(deleted)});
        // Taken after the deletion, so the diff holds only what the program writes from here on.
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(gdb(), qw::test::embeddedParams());

        if (how == u"save") {
            frmMain->sbSave->click();
        } else {
            m_answers << QMessageBox::Yes;
            frmMain->sbNext->click();
        }
        // Handles any events posted during the save or move, so that a message they would show is
        // already recorded before counting.
        QCoreApplication::processEvents();
        QCOMPARE(prompts(QStringLiteral("Ошибка")).size(), 1);
        const QString said = prompts(QStringLiteral("Ошибка"))[0];
        // The message names the pupil and says it was deleted in another program. It must not pass
        // on a raw deadlock text from the engine.
        QVERIFY2(said.contains(name) && said.contains(QStringLiteral("удален в другой программе")), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("deadlock")), qPrintable(said));
        // The list loses exactly the deleted pupil. findData gives -1 because no item still
        // carries its ID.
        QCOMPARE(frmMain->cbUch->count(), count - 1);
        QCOMPARE(frmMain->cbUch->findData(deleted), -1);
        // The result query, the pupil list and the class list all agree on the pupil landed on.
        // The name shown is that pupil's, or empty when nothing is current.
        QCOMPARE(DM->ibqRes.value(QStringLiteral("ID")).toInt(), landsOn);
        QCOMPARE(frmMain->cbUch->currentData().toInt(), landsOn);
        QCOMPARE(DM->ibqSpisokKlassa.value(QStringLiteral("ID")).toInt(), landsOn);
        QCOMPARE(frame->dbName->text(), frmMain->cbUch->currentIndex() >= 0 ? DM->ibqSpisokKlassa.asString(QStringLiteral("NAME")) : QString());
        QVERIFY(!frmMain->sbSave->isEnabled());
        // Nothing of the typed values is written; reading the class anew with the page shown
        // gives the pupils still without a row their empty row, as any class choice does.
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(gdb(), qw::test::embeddedParams()).diff(before);
        // Only DV_RES changes, with no removed and no changed rows. None of the typed values were
        // written.
        QVERIFY2(d.tableNames() == QStringList{QStringLiteral("DV_RES")}, qPrintable(d.text()));
        const qw::test::TableDiff t = d.table(QStringLiteral("DV_RES"));
        QVERIFY2(t.removed.isEmpty() && t.changed.isEmpty(), qPrintable(d.text()));
        const QStringList columns = before.tables().value(QStringLiteral("DV_RES")).columns;
        QStringList added;
        // Each added row's first value is its ID. Every other column must be '1' when it is a "no
        // data" flag and NULL otherwise, which is the default row defaultRowOnlyWithEntryPage
        // checks.
        for (const QString& row : t.added) {
            const QStringList values = row.split(QStringLiteral(" | "));
            added << values.value(0);
            for (int i = 1; i < columns.size(); ++i) {
                // The pattern matches flags such as "BN2" and "SN" but not "BN2C" or "PZ2". After
                // the optional digit it requires the end of the name.
                static const QRegularExpression flag(QStringLiteral("^(BN|TN|VN|PN|MSN|SN)[12]?$"));
                QCOMPARE(values.value(i), flag.match(columns[i]).hasMatch() ? QStringLiteral("'1'") : QStringLiteral("NULL"));
            }
        }
        // The pupils still without a row when the class is read again. With pupil 4 deleted, only
        // pupil 9 gets one. Otherwise pupil 4, whose row was deleted at the start, gets one as
        // well as pupil 9.
        const QStringList expected = deleted == 4 ? QStringList{"9"} : QStringList{"4", "9"};
        QCOMPARE(added, expected);

        // Moving on and saving there work and say nothing more.
        m_prompts.clear();
        // Moving to the first pupil and back to the last works after the deletion. Typing and
        // saving there must go through without any message.
        frmMain->sbFirstClick();
        frmMain->sbLastClick();
        // The box is clicked only when ticked, because a second click would tick it again and
        // disable the edits.
        if (frame->dbePN2->isChecked())
            QTest::mouseClick(frame->dbePN2, Qt::LeftButton);
        QVERIFY(enter(frame, QStringLiteral("PZ2"), QStringLiteral("9")));
        QVERIFY(enter(frame, QStringLiteral("PS2"), QStringLiteral("4")));
        frmMain->sbSave->click();
        QCoreApplication::processEvents();
        QVERIFY2(prompts().isEmpty(), qPrintable(prompts().join(QLatin1Char('\n'))));
        // The saved value is read for whichever pupil is now current, by its ID.
        QCOMPARE(stored(frmMain->cbUch->currentData().toInt(), QStringLiteral("PZ2")).toInt(), 9);
    }

    void login_data()
    {
        QTest::addColumn<QString>("fam");
        QTest::addColumn<QString>("imy");
        QTest::addColumn<QString>("otch");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<bool>("accepted");
        // The user whose stored password is looked at afterwards, and what it must be:
        // "same" as before, or "hashed" (a new hash of the typed password).
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("storedAfter");

        // User 1's stored hash needs a rehash. An accepted login must store a new hash of the
        // typed password.
        QTest::newRow("psychologist, hash of an older count made anew")
            << "Соколова" << "Ирина" << "Владимировна" << "1234" << true << 1 << "hashed";
        // Names are matched whatever their case and however they are padded with blanks or a tab.
        QTest::newRow("mixed case and blanks")
            << "  сОКОЛОВА " << "ирина" << "ВЛАДИМИРОВНА\t" << "1234" << true << 1 << "hashed";
        // User 12 already holds a current hash of "pw 12". An accepted login leaves it untouched.
        QTest::newRow("current hash kept") << "Орлова" << "Вера" << "Павловна" << "pw 12" << true << 12 << "same";
        QTest::newRow("wrong password") << "Соколова" << "Ирина" << "Владимировна" << "12345" << false << 1 << "same";
        QTest::newRow("status 2") << "Петрова" << "Анна" << "Сергеевна" << "1234" << false << 2 << "same";
        // Apostrophes in the name and the password do not disturb the lookup. User 10's plain
        // stored password is replaced by a hash once it is accepted.
        QTest::newRow("apostrophe, plain password hashed")
            << "о'коннор" << "Шон" << "Патрикович" << "p'w 1" << true << 10 << "hashed";
        // The leading blank stays in the password, unlike in the names, so it no longer matches
        // and the login is refused.
        QTest::newRow("password sent as typed")
            << "О'коннор" << "Шон" << "Патрикович" << " p'w 1" << false << 10 << "same";
        // Text shaped to rewrite a query condition is refused, and user 10's stored password does
        // not change.
        QTest::newRow("quote games") << "x') or (1=1) or ('" << "x" << "x" << "' or '1'='1" << false << 10 << "same";
        // User 11 has STATUSID 3. The right password is still refused, and its plain password
        // stays as it is.
        QTest::newRow("status 3 with plain password") << "Лебедев" << "Ян" << "Ильич" << "pw" << false << 11 << "same";
    }

    void login()
    {
        QFETCH(QString, fam);
        QFETCH(QString, imy);
        QFETCH(QString, otch);
        QFETCH(QString, pass);
        QFETCH(bool, accepted);
        QFETCH(int, user);
        QFETCH(QString, storedAfter);

        makeProgramFolder(true, true);
        // Three extra users. User 10 has status 4 and the plain password p'w 1, with the quote
        // doubled in SQL. User 11 has status 3 and the plain pw. User 12 has status 4 and a
        // current hash made by PasswordHash.
        runSql(gdb(), qw::test::embeddedParams(),
               {QStringLiteral("insert into USERS (ID, LASTNAME, FIRSTNAME, MIDDLENAME, PWDLINE, STATUSID) "
                               "values (10, 'О''коннор', 'Шон', 'Патрикович', 'p''w 1', 4)"),
                QStringLiteral("insert into USERS (ID, LASTNAME, FIRSTNAME, MIDDLENAME, PWDLINE, STATUSID) "
                               "values (11, 'Лебедев', 'Ян', 'Ильич', 'pw', 3)"),
                QStringLiteral("insert into USERS (ID, LASTNAME, FIRSTNAME, MIDDLENAME, PWDLINE, STATUSID) "
                               "values (12, 'Орлова', 'Вера', 'Павловна', '%1', 4)")
                    .arg(PasswordHash::hash(QStringLiteral("pw 12")))});
        const QString before = password(user);
        DM = new TDM;
        QVERIFY(!DM->Failed);
        // A single attempt. After a refusal the dialog comes again with nothing left to type, so
        // it is cancelled and Login returns false.
        LoginAnswerer answers({{fam, imy, otch, pass}});
        QCOMPARE(DM->Login(), accepted);
        const QString after = password(user);
        if (storedAfter == u"same") {
            QCOMPARE(after, before);
        } else {
            // The new value is a PBKDF2-SHA256 hash with 600000 iterations, which the same typed
            // password verifies.
            QVERIFY2(after.startsWith(QStringLiteral("pbkdf2-sha256$600000$")), qPrintable(after));
            QVERIFY(PasswordHash::verify(pass, after));
        }
        // Failed mirrors the outcome of the login.
        QCOMPARE(DM->Failed, !accepted);
        // A refused login shows the dialog again; the second one is cancelled.
        QCOMPARE(answers.shown, accepted ? 1 : 2);
        QCOMPARE(prompts(QStringLiteral("Доступ запрещен")), accepted ? QStringList() : QStringList{kDenied});
        // A refusal is not a failing statement, so nothing is logged.
        QVERIFY(logLines().isEmpty());
    }

    void loginDialogNeedsEveryField_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("accepted");
        // Fields padded with blanks still count as filled. The password keeps its blanks, as the
        // check below shows.
        QTest::newRow("all filled") << QStringList{" иванова", "анна", "петровна", " 1 "} << true;
        // A surname made only of blanks counts as empty.
        QTest::newRow("last name of blanks") << QStringList{"   ", "анна", "петровна", "1"} << false;
        QTest::newRow("no password") << QStringList{"иванова", "анна", "петровна", ""} << false;
        QTest::newRow("no patronymic") << QStringList{"иванова", "анна", "", "1"} << false;
    }

    void loginDialogNeedsEveryField()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, accepted);
        // The dialog is tested on its own, with no TDM and no database.
        TfrmAuth dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Регистрация на сервере"));
        QCOMPARE(dlg.ePass->echoMode(), QLineEdit::Password);
        dlg.eFam->setText(typed[0]);
        dlg.eImy->setText(typed[1]);
        dlg.eOtch->setText(typed[2]);
        dlg.ePass->setText(typed[3]);
        dlg.BitBtn1->click();
        // The dialog is accepted only when every field has something other than blanks. Otherwise
        // it stays open with one message.
        QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
        QCOMPARE(prompts(), accepted ? QStringList() : QStringList{QStringLiteral("Заполнены не все поля. Повторите ввод")});
        if (accepted) {
            // Accepted names are trimmed and written with a capital first letter. The password
            // comes back exactly as typed.
            QCOMPARE(dlg.eFam->text(), QStringLiteral("Иванова"));
            QCOMPARE(dlg.eImy->text(), QStringLiteral("Анна"));
            QCOMPARE(dlg.ePass->text(), QStringLiteral(" 1 "));
        }
    }

    // Each failing statement adds one line, its text as it ran (the values in place of the
    // parameters) and the database's error, and shows that error once. The log is created
    // for its user alone; a document written afterwards keeps the desktop's usual rights.
    void failedStatementIsLogged()
    {
        makeProgramFolder(true, true);
        // A mask of 022 would leave a newly created file at 0644. A log that ends up 0600
        // therefore sets its own mode. The old mask is kept and put back afterwards.
        const mode_t umask = ::umask(022);
        DM = new TDM;
        // The log file is not created until a statement fails.
        QVERIFY(!QFile::exists(logFile()));
        // ID appears twice and "name" in lower case, while the parameter is given as "NAME". The
        // logged text must show 5 in both places and the name as a quoted literal.
        const QString bad = QStringLiteral("SELECT * FROM NO_SUCH_TABLE WHERE ID = :ID and NAME = :name and X = :ID");
        QVERIFY(!DM->ExecQuery(1, bad, false, false, {{QStringLiteral("ID"), 5}, {QStringLiteral("NAME"), QStringLiteral("Д'Артаньян")}}));
        QCOMPARE(logLines().size(), 1);
        // The apostrophe is doubled in the logged literal, so the line reads as the statement that
        // actually ran.
        QVERIFY2(logLines()[0].startsWith(
                     QStringLiteral("SELECT * FROM NO_SUCH_TABLE WHERE ID = 5 and NAME = 'Д''Артаньян' and X = 5 -- ")),
                 qPrintable(logLines()[0]));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(logFile()).constData(), &st) == 0);
        // The log is readable and writable by its owner alone, although the mask would give group
        // and others read access.
        QCOMPARE(st.st_mode & 0777, 0600u);
        // A small blank chart is enough to make DiagDocument write a document file. Under the same
        // mask, that file keeps 0644.
        QImage chart(20, 10, QImage::Format_RGB32);
        chart.fill(Qt::white);
        QString document, error;
        QVERIFY2(DiagDocument::Write(chart, &document, &error), qPrintable(error));
        QVERIFY(::stat(QFile::encodeName(document).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 0777, 0644u);
        ::umask(umask);
        // The engine's own error follows the statement on the same line.
        QVERIFY(logLines()[0].contains(QStringLiteral("Table unknown NO_SUCH_TABLE")));
        // What was refused in Russian, then the database's text.
        QCOMPARE(prompts(QStringLiteral("Ошибка")).size(), 1);
        // The prompt opens with the Russian explanation and ends with the database's text stored
        // in LastError, after a newline.
        QVERIFY2(prompts()[0].endsWith(QLatin1Char('\n') + DM->LastError) && prompts()[0].at(0) >= QChar(0x410),
                 qPrintable(prompts()[0]));
        QVERIFY(DM->LastError.contains(QStringLiteral("NO_SUCH_TABLE")));
        // A second failing statement adds exactly one more log line and one more message.
        QVERIFY(!DM->ExecQuery(2, QStringLiteral("SELECT NOTHING FROM RDB$DATABASE"), true, true));
        QCOMPARE(logLines().size(), 2);
        QVERIFY(logLines()[1].startsWith(QStringLiteral("SELECT NOTHING FROM RDB$DATABASE -- ")));
        QVERIFY(logLines()[1].contains(QStringLiteral("NOTHING")));
        QCOMPARE(prompts().size(), 2);
        // Slot 4 with valid SQL still returns false, yet adds no log line and, by the count
        // checked below, no message.
        QVERIFY(!DM->ExecQuery(4, QStringLiteral("SELECT 1 FROM RDB$DATABASE"), false, false));
        QCOMPARE(logLines().size(), 2);
        // A working statement on slot 3 leaves its row in IBQ3 and shows nothing.
        QVERIFY(DM->ExecQuery(3, QStringLiteral("SELECT 1 AS X FROM RDB$DATABASE"), false, false));
        QCOMPARE(DM->IBQ3.asInteger(QStringLiteral("X")), 1);
        QCOMPARE(prompts().size(), 2);
    }

    void loginFailureLogsNoPassword()
    {
        makeProgramFolder(true, true);
        // Without the USERS table the login's lookup fails. That is a database error, not a wrong
        // password.
        runSql(gdb(), qw::test::embeddedParams(), {QStringLiteral("drop table USERS")});
        DM = new TDM;
        // The password holds an apostrophe and a word the log is then searched for.
        LoginAnswerer answers({{QStringLiteral("Соколова"), QStringLiteral("Ирина"), QStringLiteral("Владимировна"),
                                QStringLiteral("Тайна'42")}});
        QVERIFY(!DM->Login());
        // The database's failure is not a wrong password: its own text is shown, and the
        // dialog comes again.
        QCOMPARE(answers.shown, 2);
        QVERIFY(prompts(QStringLiteral("Доступ запрещен")).isEmpty());
        QCOMPARE(prompts(QStringLiteral("Ошибка")).size(), 1);
        QVERIFY2(prompts(QStringLiteral("Ошибка"))[0].contains(QStringLiteral("Table unknown")),
                 qPrintable(prompts(QStringLiteral("Ошибка"))[0]));
        const QStringList lines = logLines();
        // Only the failed lookup is logged.
        QCOMPARE(lines.size(), 1);
        // The statement as it ran holds the names typed; the password is never part of it.
        QVERIFY(lines[0].contains(QStringLiteral("FROM USERS")));
        QVERIFY(lines[0].contains(QStringLiteral("Table unknown USERS")));
        QVERIFY(!lines[0].contains(QStringLiteral("Тайна")));
        // The surname appears as a literal in the logged condition, so the line shows which user
        // was being looked up.
        QVERIFY2(lines[0].contains(QStringLiteral("(LASTNAME = 'Соколова')")), qPrintable(lines[0]));
    }

    // The new hash of a password that verified, refused by the database: the user is
    // admitted, the refusal is shown and logged, and the logged statement holds neither
    // the new hash nor the password.
    void refusedRehashLogsNoHash()
    {
        makeProgramFolder(true, true);
        // The trigger fails every update of USERS with the exception's text, so storing the new
        // hash is refused.
        runSql(gdb(), qw::test::embeddedParams(),
               {QStringLiteral("create exception E_NO_NEW_HASH 'пароль не меняется'"),
                QStringLiteral("create trigger USERS_NO_NEW_HASH for USERS before update as begin "
                               "exception E_NO_NEW_HASH; end")});
        const QString before = password(1);
        // User 1's stored hash is of an older kind, so the login will try to replace it.
        QVERIFY(PasswordHash::needsRehash(before));
        DM = new TDM;
        QVERIFY(!DM->Failed);
        LoginAnswerer answers({kPsychologist});
        // The password verified, so the user is admitted although the new hash could not be
        // stored.
        QVERIFY(DM->Login());
        QCOMPARE(password(1), before);
        QCOMPARE(prompts(QStringLiteral("Ошибка")).size(), 1);
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 1);
        // The logged line is the refused update together with the trigger's message.
        QVERIFY2(lines[0].startsWith(QStringLiteral("UPDATE USERS SET PWDLINE")) &&
                     lines[0].contains(QStringLiteral("пароль не меняется")),
                 qPrintable(lines[0]));
        // Neither the new hash nor the typed password appears in the logged statement.
        QVERIFY2(!lines[0].contains(QStringLiteral("pbkdf2")), qPrintable(lines[0]));
        QVERIFY2(!lines[0].contains(kPsychologist.pass), qPrintable(lines[0]));
    }

    void unwritableLogIsReportedOnce()
    {
        makeProgramFolder(true, true);
        // A folder cannot be opened as the log file, so every attempt to log fails.
        QVERIFY(QDir().mkpath(logFile()));  // a folder where the log should be
        DM = new TDM;
        for (int i = 0; i < 3; ++i)
            QVERIFY(!DM->ExecQuery(1, QStringLiteral("SELECT * FROM NO_SUCH_TABLE"), false, false));
        // Every statement's error is shown; the log's own failure once.
        const QStringList shown = prompts(QStringLiteral("Ошибка"));
        // Four messages. The first is about the log and names ostrel.log. The other three are the
        // statements' own errors, so the log's failure is not repeated for each statement.
        QCOMPARE(shown.size(), 4);
        QVERIFY(shown.first().contains(QStringLiteral("ostrel.log")));
        for (int i = 1; i < 4; ++i)
            QVERIFY(shown[i].contains(QStringLiteral("NO_SUCH_TABLE")));
    }

    // A log that is already there, readable by others, is closed to them before pupils'
    // values go in; a link in its place is not followed, so nothing reaches the file it
    // points to, and the failure is shown once like any log that cannot be written.
    void existingLogIsTheUsersAlone_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("log readable by others") << false;
        QTest::newRow("link in the log's place") << true;
    }

    void existingLogIsTheUsersAlone()
    {
        QFETCH(bool, link);
        makeProgramFolder(true, true);
        // With a link, the file written here lies outside bin and the link goes at the log's path.
        // Without one, the file is the log itself.
        const QString target = link ? m_dir->filePath(QStringLiteral("elsewhere.txt")) : logFile();
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier line\n");
        }
        // Readable by group and others, which is the mode the program must not leave a log in.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        if (link)
            QVERIFY(QFile::link(target, logFile()));
        DM = new TDM;
        for (int i = 0; i < 2; ++i)
            QVERIFY(!DM->ExecQuery(1, QStringLiteral("SELECT * FROM NO_SUCH_TABLE"), false, false));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        const QStringList shown = prompts(QStringLiteral("Ошибка"));
        // Through the link, nothing is appended and the target keeps 0644. The link stays in
        // place. Three messages: the log's failure once and the two statements' errors.
        if (link) {
            QCOMPARE(text, QByteArray("earlier line\n"));
            QCOMPARE(st.st_mode & 0777, 0644u);
            QVERIFY(QFileInfo(logFile()).isSymLink());
            QCOMPARE(shown.size(), 3);
            QVERIFY(shown.first().contains(QStringLiteral("ostrel.log")));
        } else {
            // The existing log is closed to others and kept. Both failures are appended after the
            // earlier line, making three lines, with no message about the log.
            QCOMPARE(st.st_mode & 0777, 0600u);
            QVERIFY2(text.startsWith("earlier line\nSELECT * FROM NO_SUCH_TABLE -- "), text.constData());
            QCOMPARE(logLines().size(), 3);
            QCOMPARE(shown.size(), 2);
        }
    }

    void classesAndPupils()
    {
        openMainWindow();
        // The window is frameless and draws its own caption, which repeats the title. Only
        // minimize is shown, which suggests a window that is not maximized.
        QCOMPARE(frmMain->lbCaption->text(), frmMain->windowTitle());
        QVERIFY(frmMain->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!frmMain->btnRestore->isVisibleTo(frmMain));
        QVERIFY(frmMain->btnMinimize->isVisibleTo(frmMain));
        // Centred on the screen; a window taller than the screen starts at its top.
        const QRect area = frmMain->screen()->availableGeometry();
        const QRect window = frmMain->geometry();
        // The error message gives the window's left edge and the screen's width.
        QVERIFY2(qAbs(window.center().x() - area.center().x()) <= 1, qPrintable(QStringLiteral("%1 in %2").arg(window.x()).arg(area.width())));
        if (window.height() <= area.height())
            QVERIFY(qAbs(window.center().y() - area.center().y()) <= 1);
        else
            QCOMPARE(window.top(), area.top());
        // The first parallel is chosen at start. Only its two classes are listed.
        QCOMPARE(frmMain->cbParal->currentText(), QStringLiteral("1-ые классы"));
        QCOMPARE(frmMain->cbKlass->count(), 2);  // the second-grade class is not listed
        QCOMPARE(frmMain->cbKlass->itemText(0), QStringLiteral("1А"));
        QVERIFY(frmMain->gbKlass->isVisibleTo(frmMain));
        QVERIFY(frmMain->gbUch->isVisibleTo(frmMain));
        QCOMPARE(frmMain->cbUch->count(), 10);
        QCOMPARE(frmMain->cbUch->currentIndex(), 0);
        // DBText1 shows the current pupil's ID, 1 for the first pupil here and 10 for the last.
        QCOMPARE(frmMain->DBText1->text(), QStringLiteral("1"));
        // Without an entry page there is nothing to save or close, and CurrentFrame is null.
        QVERIFY(!frmMain->sbSave->isEnabled());
        QVERIFY(!frmMain->sbClose->isEnabled());
        QVERIFY(!frmMain->CurrentFrame);

        frmMain->sbLast->click();
        QCOMPARE(frmMain->cbUch->currentIndex(), 9);
        QCOMPARE(frmMain->DBText1->text(), QStringLiteral("10"));
        // Next on the last pupil stays where it is.
        frmMain->sbNext->click();
        QCOMPARE(frmMain->cbUch->currentIndex(), 9);
        frmMain->spPrev->click();
        QCOMPARE(frmMain->cbUch->currentIndex(), 8);
        // The result query's parameter follows the pupil, so it reads the row of pupil 9 at index
        // 8.
        QCOMPARE(DM->ibqRes.param(QStringLiteral("id")).toInt(), 9);
        frmMain->sbFirst->click();
        // Previous on the first pupil stays at index 0.
        frmMain->spPrev->click();
        QCOMPARE(frmMain->cbUch->currentIndex(), 0);
        QCOMPARE(DM->ibqSpisokKlassa.asInteger(QStringLiteral("ID")), 1);

        frmMain->cbKlass->setCurrentIndex(1);
        frmMain->cbKlassChange();
        QCOMPARE(frmMain->cbUch->count(), 6);
        QCOMPARE(DM->KlassID, 2);
        // The second class has six pupils, and its first pupil has ID 11.
        QCOMPARE(DM->ibqRes.param(QStringLiteral("id")).toInt(), 11);
    }

    void classWithoutPupils()
    {
        // A third class in parallel 1 with no pupils at all.
        openMainWindow({QStringLiteral("insert into CLASSES (ID, PARALLELID, SHORTNAME) values (9, 1, '1В')")});
        QCOMPARE(frmMain->cbKlass->count(), 3);
        frmMain->cbKlass->setCurrentIndex(2);
        frmMain->cbKlassChange();
        QVERIFY(frmMain->gbKlass->isVisibleTo(frmMain));
        // The class box stays visible, but the pupil box is hidden and the list is empty.
        QVERIFY(!frmMain->gbUch->isVisibleTo(frmMain));
        QCOMPARE(frmMain->cbUch->count(), 0);
    }

    void parallelWithoutClasses()
    {
        // With parallel 1 left without classes, both the class box and the pupil box are hidden.
        openMainWindow({QStringLiteral("delete from PUPILS where CLASSID in (1, 2)"),
                        QStringLiteral("delete from CLASSES where PARALLELID = 1")});
        QVERIFY(!frmMain->gbKlass->isVisibleTo(frmMain));
        QVERIFY(!frmMain->gbUch->isVisibleTo(frmMain));
    }

    // A stored name is shown as the characters it holds, even when it looks like markup.
    void pupilNameShownAsCharacters()
    {
        const qw::test::MarkupName name;
        // Pupil 3's surname is replaced by text that looks like markup.
        openMainWindow({QStringLiteral("update PUPILS set LASTNAME = '%1' where ID = 3").arg(name.text())});
        TfrmInd* frame = openEntryPage(2);
        QVERIFY(frame);
        // The label holds the raw characters followed by the given name and patronymic, and
        // shownAsCharacters confirms they are not rendered as markup.
        QCOMPARE(frame->dbName->text(), name.text() + QStringLiteral(" София Романовна"));
        QVERIFY(qw::test::shownAsCharacters(frame->dbName));
    }

    void defaultRowOnlyWithEntryPage()
    {
        openMainWindow();
        // Pupil 3 has no results yet: browsing creates nothing.
        frmMain->cbUch->setCurrentIndex(2);
        frmMain->cbUchChange();
        QVERIFY(!hasRow(3));
        // Opening the page creates pupil 3's row. Every "no data" flag is '1' and every value is
        // NULL, so BN2 shows ticked and BA2 is disabled.
        TfrmInd* frame = openEntryPage(2);
        QVERIFY(frame);
        QVERIFY(frmMain->sbClose->isEnabled());
        for (const char* f : {"BN1", "BN2", "TN1", "TN2", "VN1", "VN2", "MSN1", "MSN2", "PN1", "PN2", "SN1", "SN2", "SN"})
            QCOMPARE(stored(3, QString::fromLatin1(f)).toString(), QStringLiteral("1"));
        QVERIFY(stored(3, QStringLiteral("BA1")).isNull());
        QVERIFY(frame->dbeBN2->isChecked());
        QVERIFY(!frame->edit(QStringLiteral("BA2"))->isEnabled());
        QCOMPARE(frame->dbName->text(), QStringLiteral("Волкова София Романовна"));

        // A row deleted behind the page's back comes back; another class gets rows for all
        // its pupils. (The program's transaction keeps its snapshot, so the delete runs on it.)
        QVERIFY(DM->ExecQuery(3, QStringLiteral("delete from DV_RES where ID = 3"), true, true));
        QVERIFY(!hasRow(3));
        // Reading the same pupil again with the page shown recreates the missing row.
        frmMain->cbUchChange();
        QVERIFY(hasRow(3));
        // Pupil 14 in the second class has no row until that class is chosen while the page is
        // shown. The choice then makes rows for its pupils and starts at index 0.
        QVERIFY(!hasRow(14));
        frmMain->cbKlass->setCurrentIndex(1);
        frmMain->cbKlassChange();
        QVERIFY(hasRow(14));
        QCOMPARE(frmMain->cbUch->currentIndex(), 0);

        // Closing the page clears CurrentFrame and disables the close button. None of this shows a
        // message.
        frmMain->sbClose->click();
        QVERIFY(!frmMain->CurrentFrame);
        QVERIFY(!frmMain->sbClose->isEnabled());
        QVERIFY(prompts().isEmpty());
    }

    // A default row the database refuses is reported with its reason, once, and logged.
    void defaultRowRefusedIsShown()
    {
        // The check rejects ID 3 only, so opening pupil 3's page tries a default row the database
        // refuses.
        openMainWindow({QStringLiteral("alter table DV_RES add constraint CHK_NOT_THREE check (ID <> 3)")});
        // The page still opens, but pupil 3 has no row.
        QVERIFY(openEntryPage(2));
        QVERIFY(!hasRow(3));
        QCOMPARE(prompts(QStringLiteral("Ошибка")).size(), 1);
        QVERIFY2(prompts()[0].contains(QStringLiteral("CHK_NOT_THREE")), qPrintable(prompts()[0]));
        QCOMPARE(logLines().size(), 1);
        // The refused insert is logged with the constraint's name in the error.
        QVERIFY(logLines()[0].startsWith(QStringLiteral("INSERT INTO DV_RES")));
        QVERIFY(logLines()[0].contains(QStringLiteral("CHK_NOT_THREE")));
    }

    // Another class while the entry page is shown: every pupil's default row is refused and
    // logged, the cause is shown once (also when the server's text names each row); the
    // next action shows it again.
    void defaultRowsRefusedShownOncePerAction_data()
    {
        QTest::addColumn<QStringList>("refusal");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("shown");  // what the message has of it
        QTest::newRow("check constraint")
            << QStringList{"alter table DV_RES add constraint CHK_FIRST_CLASS check (ID < 11)"} << "CHK_FIRST_CLASS"
            << "CHK_FIRST_CLASS";
        // The database's own words are the message.
        QTest::newRow("exception naming the pupil")
            << QStringList{"create exception E_NOT_FIRST_CLASS 'not in the first class'",
                           "create trigger DV_RES_FIRST_CLASS for DV_RES before insert as begin "
                           "if (new.ID >= 11) then exception E_NOT_FIRST_CLASS 'pupil ' || new.ID; end"}
            << "E_NOT_FIRST_CLASS" << "pupil 1";
    }

    void defaultRowsRefusedShownOncePerAction()
    {
        QFETCH(QStringList, refusal);
        QFETCH(QString, cause);
        QFETCH(QString, shown);
        // The second class's rows are removed so that choosing it must insert a default row for
        // each of its six pupils. Every one of those inserts is refused.
        openMainWindow(QStringList{QStringLiteral("delete from DV_RES where ID > 10")} + refusal);
        // On the first class, whose IDs are all below 11, nothing is refused and no message
        // appears.
        QVERIFY(openEntryPage(0));
        QVERIFY(prompts().isEmpty());
        frmMain->cbKlass->setCurrentIndex(1);
        frmMain->cbKlassChange();
        QCOMPARE(frmMain->cbUch->count(), 6);
        QCOMPARE(prompts(QStringLiteral("Ошибка")).size(), 1);
        // For the exception row, "pupil 1" is found inside a text such as "pupil 11", so the shown
        // text is the database's own words about one refused row.
        QVERIFY2(prompts()[0].contains(shown), qPrintable(prompts()[0]));
        // One line for each pupil refused, with the pupil's identifier in it.
        const QStringList logged = logLines();
        QCOMPARE(logged.size(), 6);
        QSet<QString> pupils;
        for (const QString& line : logged) {
            // Each line is a refused insert with the cause in it. The first value in VALUES is the
            // pupil's ID.
            QVERIFY2(line.startsWith(QStringLiteral("INSERT INTO DV_RES")) && line.contains(cause), qPrintable(line));
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("VALUES \\((\\d+),")).match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            pupils << m.captured(1);
        }
        // Six different IDs: each pupil of the class was tried once, and none was tried twice.
        QCOMPARE(pupils.size(), 6);

        QCoreApplication::processEvents();
        // The next action is a new one. It shows the cause again and logs one more refused
        // statement.
        frmMain->sbNext->click();
        QCOMPARE(prompts(QStringLiteral("Ошибка")).size(), 2);
        QCOMPARE(logLines().size(), logged.size() + 1);
    }

    void entryScoresAndSaves()
    {
        openMainWindow();
        TfrmInd* frame = openEntryPage(2);
        QVERIFY(frame);
        // Leaving a field without a change does nothing.
        QVERIFY(frame->FieldExit(QStringLiteral("BA2")));
        QCOMPARE(DM->ibqRes.state(), qw::Query::State::Browse);

        QTest::mouseClick(frame->dbeBN2, Qt::LeftButton);
        QVERIFY(!frame->dbeBN2->isChecked());
        QVERIFY(frame->edit(QStringLiteral("BA2"))->isEnabled());
        QVERIFY(frmMain->sbSave->isEnabled());
        // An empty field passed through is no entry; a value emptied is refused.
        QVERIFY(frame->FieldExit(QStringLiteral("BB2")));
        QVERIFY(prompts().isEmpty());
        // Entering 3 in BA2 fills BB2 with 6 and sets BB2C to -2. It stamps D4 and colours both
        // edits red.
        QVERIFY(enter(frame, QStringLiteral("BA2"), QStringLiteral("3")));
        QCOMPARE(frame->edit(QStringLiteral("BB2"))->text(), QStringLiteral("6"));
        QCOMPARE(DM->ibqRes.value(QStringLiteral("BB2C")).toInt(), -2);
        QVERIFY(!DM->ibqRes.isNull(QStringLiteral("D4")));
        QCOMPARE(frame->edit(QStringLiteral("BA2"))->palette().color(QPalette::Base), QColor(255, 0, 0));
        QCOMPARE(frame->edit(QStringLiteral("BB2"))->palette().color(QPalette::Base), QColor(255, 0, 0));
        // Emptying a value that was filled is refused with the range message.
        QVERIFY(!enter(frame, QStringLiteral("BB2"), QString()));
        QCOMPARE(prompts(), QStringList{QStringLiteral("Показатель должен быть от 0 до 9")});
        m_prompts.clear();

        // A refused value changes nothing.
        QVERIFY(!enter(frame, QStringLiteral("BB2"), QStringLiteral("12")));
        QCOMPARE(prompts(), QStringList{QStringLiteral("Показатель должен быть от 0 до 9")});
        QCOMPARE(DM->ibqRes.value(QStringLiteral("BA2")).toInt(), 3);
        // Entering 1 in BB2 changes BA2 to 8 and turns it green.
        QVERIFY(enter(frame, QStringLiteral("BB2"), QStringLiteral("1")));
        QCOMPARE(frame->edit(QStringLiteral("BA2"))->text(), QStringLiteral("8"));
        QCOMPARE(frame->edit(QStringLiteral("BA2"))->palette().color(QPalette::Base), QColor(0, 255, 0));

        QTest::mouseClick(frame->dbeTN2, Qt::LeftButton);
        // Entering 8 in TE2 gives TIT2 a total of 57, and its label turns red.
        QVERIFY(enter(frame, QStringLiteral("TE2"), QStringLiteral("8")));
        QCOMPARE(frame->dbtTIT2->text(), QStringLiteral("57"));
        QCOMPARE(frame->sTIT2->palette().color(QPalette::Window), QColor(255, 0, 0));

        const QDateTime stamped = DM->ibqRes.value(QStringLiteral("D4")).toDateTime();
        frmMain->sbSave->click();
        QVERIFY(!frmMain->sbSave->isEnabled());
        QCOMPARE(DM->ibqRes.state(), qw::Query::State::Browse);
        // The saved row holds what was shown, the computed columns and the cleared flag BN2, while
        // PN2 keeps '1'. D4 holds the stamp made while typing, and D3 stays empty.
        QCOMPARE(stored(3, QStringLiteral("BA2")).toInt(), 8);
        QCOMPARE(stored(3, QStringLiteral("BB2")).toInt(), 1);
        QCOMPARE(stored(3, QStringLiteral("BA2C")).toInt(), 2);
        QCOMPARE(stored(3, QStringLiteral("TIT2")).toInt(), 57);
        QCOMPARE(stored(3, QStringLiteral("BN2")).toString(), QStringLiteral("0"));
        QCOMPARE(stored(3, QStringLiteral("PN2")).toString(), QStringLiteral("1"));
        QCOMPARE(stored(3, QStringLiteral("D4")).toDateTime(), stamped);
        QVERIFY(stored(3, QStringLiteral("D3")).isNull());

        // A date already set is not stamped again.
        QVERIFY(enter(frame, QStringLiteral("BA2"), QStringLiteral("5")));
        // A date already set is not stamped again when another value changes.
        QCOMPARE(DM->ibqRes.value(QStringLiteral("D4")).toDateTime(), stamped);
    }

    void savingRulesOnTheRow_data()
    {
        QTest::addColumn<bool>("checkAfterTyping");  // "Нет данных" ticked after the values
        QTest::addColumn<QString>("second");         // the auditory memory value, empty for none
        QTest::addColumn<QString>("message");
        QTest::newRow("incomplete block refused") << false << "" << "Не заполнен блок \"Память\"";
        QTest::newRow("complete block saved") << false << "4" << "";
        // Ticking "Нет данных" after typing saves the block empty, and the save is not refused as
        // incomplete.
        QTest::newRow("no data after typing saves empty") << true << "" << "";
    }

    void savingRulesOnTheRow()
    {
        QFETCH(bool, checkAfterTyping);
        QFETCH(QString, second);
        QFETCH(QString, message);
        openMainWindow();
        TfrmInd* frame = openEntryPage(2);
        QTest::mouseClick(frame->dbePN2, Qt::LeftButton);
        QVERIFY(enter(frame, QStringLiteral("PZ2"), QStringLiteral("9")));
        // Without a second value the memory block is incomplete.
        if (!second.isEmpty())
            QVERIFY(enter(frame, QStringLiteral("PS2"), second));
        if (checkAfterTyping)
            QTest::mouseClick(frame->dbePN2, Qt::LeftButton);
        frmMain->sbSave->click();
        QCOMPARE(prompts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(frmMain->sbSave->isEnabled(), !message.isEmpty());
        // A refused save keeps the query in Edit and the typed text. Nothing reaches the row, and
        // its flag stays '1'.
        if (!message.isEmpty()) {
            QCOMPARE(DM->ibqRes.state(), qw::Query::State::Edit);
            QCOMPARE(frame->edit(QStringLiteral("PZ2"))->text(), QStringLiteral("9"));
            QVERIFY(stored(3, QStringLiteral("PZ2")).isNull());
            QCOMPARE(stored(3, QStringLiteral("PN2")).toString(), QStringLiteral("1"));
        } else if (checkAfterTyping) {
            QVERIFY(stored(3, QStringLiteral("PZ2")).isNull());
            QVERIFY(stored(3, QStringLiteral("PZ2C")).isNull());
            QCOMPARE(stored(3, QStringLiteral("PN2")).toString(), QStringLiteral("1"));
            QVERIFY(!stored(3, QStringLiteral("D4")).isNull());
        } else {
            // A complete block saves 9 and 4, scored 1 and 0.
            QCOMPARE(stored(3, QStringLiteral("PZ2")).toInt(), 9);
            QCOMPARE(stored(3, QStringLiteral("PZ2C")).toInt(), 1);
            QCOMPARE(stored(3, QStringLiteral("PS2C")).toInt(), 0);
        }
    }

    // Saving scores the value still being typed before the row is judged.
    void saveScoresTheFieldBeingTyped()
    {
        openMainWindow();
        // The window is shown and active so that moving focus between edits delivers the focus-out
        // that scores a field.
        frmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmMain));
        frmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmMain));
        TfrmInd* frame = openEntryPage(2);
        QTest::mouseClick(frame->dbeVN2, Qt::LeftButton);
        QLineEdit* vo = frame->edit(QStringLiteral("VO2"));
        QLineEdit* vk = frame->edit(QStringLiteral("VK2"));
        vo->setFocus();
        QTest::keyClicks(vo, QStringLiteral("510"));
        // VO2 is scored to 2 as soon as focus leaves it, before any save.
        vk->setFocus();  // leaving the field scores it
        QCOMPARE(DM->ibqRes.value(QStringLiteral("VO2C")).toInt(), 2);
        QTest::keyClicks(vk, QStringLiteral("11"));
        // VK2 still has focus when the save is pressed. Its 11 is scored to -2 before the row is
        // judged and written.
        frmMain->sbSave->click();
        QVERIFY(prompts().isEmpty());
        QCOMPARE(stored(3, QStringLiteral("VK2")).toInt(), 11);
        QCOMPARE(stored(3, QStringLiteral("VK2C")).toInt(), -2);
        QCOMPARE(stored(3, QStringLiteral("VO2C")).toInt(), 2);
    }

    void sameShortNameKeepsSeparateRows()
    {
        openMainWindow();
        // Two pupils are listed with the same text, so the choice must go by position and ID, not
        // by the text.
        QCOMPARE(frmMain->cbUch->itemText(4), frmMain->cbUch->itemText(5));
        TfrmInd* frame = openEntryPage(5);
        QCOMPARE(DM->ibqRes.value(QStringLiteral("ID")).toInt(), 6);
        QCOMPARE(frame->dbName->text(), QStringLiteral("Иванов Андрей Степанович"));
        QCOMPARE(frmMain->DBText1->text(), QStringLiteral("6"));
        const QVariant before = stored(5, QStringLiteral("INFO"));
        frame->dbmINFO->setFocus();
        frame->dbmINFO->insertPlainText(QStringLiteral("Левша."));
        frmMain->sbSave->click();
        // The note goes to pupil 6 only, and pupil 5's stays as it was.
        QCOMPARE(stored(6, QStringLiteral("INFO")).toString(), QStringLiteral("Левша."));
        QCOMPARE(stored(5, QStringLiteral("INFO")), before);
    }

    // Saving a result writes what the user changed and nothing else: the dates stored
    // to the engine's 1/10000 s (by another program or an older version) keep their time.
    void saveChangesOnlyWhatWasChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("changed");  // the columns of the row that differ afterwards
        QTest::addColumn<QString>("d1");            // D1 afterwards
        // Typing a note changes INFO alone. D1 keeps its fraction of .1234.
        QTest::newRow("note typed") << "note" << QStringList{QStringLiteral("INFO")} << "2025-09-15 10:00:00.1234";
        // Changing the date through the edit changes D1 alone. It also keeps D1's time and
        // fraction, only the day moves.
        QTest::newRow("test date changed") << "date" << QStringList{QStringLiteral("D1")}
                                           << "2025-09-16 10:00:00.1234";
    }

    void saveChangesOnlyWhatWasChanged()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, changed);
        QFETCH(QString, d1);
        // All four dates of pupil 1's row hold fractions of a second down to the ten-thousandth
        // before the program starts.
        openMainWindow({QStringLiteral("update DV_RES set D1 = '2025-09-15 10:00:00.1234', "
                                       "D2 = '2025-10-01 08:15:00.0001', D3 = '2025-11-20 11:00:00.9999', "
                                       "D4 = '2026-05-14 09:30:00.5678' where ID = 1")});
        TfrmInd* frame = openEntryPage(0);
        QVERIFY(frame);
        QCOMPARE(DM->ibqRes.value(QStringLiteral("ID")).toInt(), 1);
        // Taken with the page open, so the diff holds only what the save writes.
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(gdb(), qw::test::embeddedParams());
        if (change == QLatin1String("note")) {
            frame->dbmINFO->setFocus();
            frame->dbmINFO->insertPlainText(QStringLiteral("Левша. "));
        } else {
            frame->dbeD1->setDate(QDate(2025, 9, 16));
        }
        frmMain->sbSave->click();
        QVERIFY(prompts().isEmpty());
        QVERIFY(!frmMain->sbSave->isEnabled());

        const qw::test::DbDiff d = qw::test::DbSnapshot::take(gdb(), qw::test::embeddedParams()).diff(before);
        QCOMPARE(d.tableNames(), QStringList{QStringLiteral("DV_RES")});
        const qw::test::TableDiff t = d.table(QStringLiteral("DV_RES"));
        QVERIFY2(t.added.isEmpty() && t.removed.isEmpty() && t.changed.size() == 1, qPrintable(d.text()));
        const QStringList columns = before.tables().value(QStringLiteral("DV_RES")).columns;
        // The changed pair is the old text, then the new, with the column values in column order
        // separated by " | ".
        const QStringList was = t.changed[0].first.split(QStringLiteral(" | "));
        const QStringList now = t.changed[0].second.split(QStringLiteral(" | "));
        QCOMPARE(now.size(), columns.size());
        QStringList differ;
        for (int i = 0; i < columns.size(); ++i)
            if (was.value(i) != now.value(i))
                differ << columns[i];
        QCOMPARE(differ, changed);
        // The snapshot shows dates quoted. The expected value is wrapped in quotes to match.
        QCOMPARE(now.value(columns.indexOf(QStringLiteral("D1"))), QLatin1Char('\'') + d1 + QLatin1Char('\''));
    }

    // The note holds as much as its column: a paste or typing beyond it is refused with a
    // message, the note keeps what it had, and the values typed beside it are saved.
    void noteHeldToItsColumn_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("refused");
        QTest::newRow("at the limit") << 4000 << false;
        // One character over the limit is already refused.
        QTest::newRow("one over") << 4001 << true;
        QTest::newRow("far over") << 100000 << true;
    }

    void noteHeldToItsColumn()
    {
        QFETCH(int, length);
        QFETCH(bool, refused);
        openMainWindow();
        {
            // The page's limit is the column's.
            qw::SqlCommand c(&DM->IBD, &DM->IBTr);
            c.setSql(QStringLiteral("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r join RDB$FIELDS f on "
                                    "f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = 'DV_RES' "
                                    "and r.RDB$FIELD_NAME = 'INFO'"));
            c.execQuery();
            QCOMPARE(c.fieldByName(QStringLiteral("RDB$CHARACTER_LENGTH")).asInteger(), TDM::InfoLength);
            c.close();
        }
        TfrmInd* frame = openEntryPage(2);
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(gdb(), qw::test::embeddedParams());
        QTest::mouseClick(frame->dbePN2, Qt::LeftButton);
        QVERIFY(enter(frame, QStringLiteral("PZ2"), QStringLiteral("9")));
        QVERIFY(enter(frame, QStringLiteral("PS2"), QStringLiteral("4")));
        frame->dbmINFO->setFocus();
        // Seven characters are typed, so a paste of length - 7 makes the whole note exactly length
        // characters.
        QTest::keyClicks(frame->dbmINFO, QStringLiteral("Lefty. "));
        // Pasted in the middle of what was typed.
        QTextCursor at = frame->dbmINFO->textCursor();
        // Position 3 is after "Lef", so an accepted paste lands in the middle of the typed text.
        at.setPosition(3);
        frame->dbmINFO->setTextCursor(at);
        const QString pasted = QString(length - 7, QChar(u'ё'));
        frame->dbmINFO->insertPlainText(pasted);
        // A refused paste leaves the seven typed characters. An accepted one splits them at
        // position 3.
        const QString note = refused ? QStringLiteral("Lefty. ") : QStringLiteral("Lef") + pasted + QStringLiteral("ty. ");
        QCOMPARE(frame->dbmINFO->toPlainText(), note);
        if (refused) {
            QCOMPARE(prompts().size(), 1);
            // The message names the limit and the size the note would have had.
            QVERIFY2(prompts()[0].contains(QStringLiteral("4000")), qPrintable(prompts()[0]));
            QVERIFY2(prompts()[0].contains(QString::number(length)), qPrintable(prompts()[0]));
            // After a refusal, the cursor stays where the paste was tried.
            QCOMPARE(frame->dbmINFO->textCursor().position(), 3);
            // Typing on at the limit is refused the same way.
            m_prompts.clear();
            // 7 + 3993 fills the note to exactly 4000, which is accepted. A single typed character
            // beyond that is refused with one message.
            frame->dbmINFO->insertPlainText(QString(4000 - 7, QChar(u'ж')));
            QCOMPARE(frame->dbmINFO->toPlainText().size(), 4000);
            QTest::keyClicks(frame->dbmINFO, QStringLiteral("x"));
            QCOMPARE(frame->dbmINFO->toPlainText().size(), 4000);
            QCOMPARE(prompts().size(), 1);
        } else {
            QVERIFY(prompts().isEmpty());
        }
        const QString saved = frame->dbmINFO->toPlainText();
        frmMain->sbSave->click();
        // When refused, the one message from the typing is the only one. The save itself adds
        // none.
        QVERIFY2(prompts().size() == (refused ? 1 : 0), qPrintable(prompts().join(QLatin1Char('\n'))));
        QVERIFY(!frmMain->sbSave->isEnabled());
        QCOMPARE(stored(3, QStringLiteral("INFO")).toString(), saved);
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(gdb(), qw::test::embeddedParams()).diff(before);
        QCOMPARE(d.tableNames(), QStringList{QStringLiteral("DV_RES")});
        const qw::test::TableDiff t = d.table(QStringLiteral("DV_RES"));
        // One changed row holds the note and the two memory values together.
        QVERIFY2(t.added.isEmpty() && t.removed.isEmpty() && t.changed.size() == 1, qPrintable(d.text()));
        QCOMPARE(stored(3, QStringLiteral("PZ2")).toInt(), 9);
        QCOMPARE(stored(3, QStringLiteral("PS2")).toInt(), 4);
    }

    // Choosing the parallel or another class with an incomplete row, the save refused: the
    // class, the pupil and their bars stay as they were, with the save button.
    void refusedSaveKeepsTheChoice_data()
    {
        QTest::addColumn<bool>("parallel");
        QTest::newRow("parallel chosen again") << true;
        QTest::newRow("other class") << false;
    }

    void refusedSaveKeepsTheChoice()
    {
        QFETCH(bool, parallel);
        openMainWindow();
        TfrmInd* frame = openEntryPage(2);
        // Only PZ2 is typed, so the memory block is incomplete and any save is refused.
        QTest::mouseClick(frame->dbePN2, Qt::LeftButton);
        QVERIFY(enter(frame, QStringLiteral("PZ2"), QStringLiteral("9")));
        // The save question is answered Yes. The refusal must then undo the change of parallel or
        // class.
        m_answers << QMessageBox::Yes;
        if (parallel) {
            // The parallel handler is called again with the same parallel chosen.
            frmMain->cbParalChange();
        } else {
            frmMain->cbKlass->setCurrentIndex(1);
            frmMain->cbKlassChange();
        }
        QCOMPARE(prompts().last(), QStringLiteral("Не заполнен блок \"Память\""));
        // The first class, pupil 3 at index 2, both boxes, the save button and the Edit state all
        // remain.
        QCOMPARE(frmMain->cbKlass->currentIndex(), 0);
        QVERIFY(frmMain->gbKlass->isVisibleTo(frmMain));
        QVERIFY(frmMain->gbUch->isVisibleTo(frmMain));
        QCOMPARE(frmMain->cbUch->currentIndex(), 2);
        QVERIFY(frmMain->sbSave->isEnabled());
        QCOMPARE(DM->ibqRes.state(), qw::Query::State::Edit);
        QCOMPARE(DM->ibqRes.value(QStringLiteral("ID")).toInt(), 3);
    }

    void saveQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("moved");
        // No throws the changes away and moves on: nothing is stored for pupil 3.
        QTest::newRow("no discards") << false << true << true;
        QTest::newRow("yes saves") << true << true << true;
        // Yes with an incomplete block: the save is refused, the page stays on pupil 3, and the
        // row stays in Edit.
        QTest::newRow("yes, refused: stays") << true << false << false;
    }

    void saveQuestion()
    {
        QFETCH(bool, yes);
        QFETCH(bool, complete);
        QFETCH(bool, moved);
        openMainWindow();
        TfrmInd* frame = openEntryPage(2);
        QTest::mouseClick(frame->dbePN2, Qt::LeftButton);
        QVERIFY(enter(frame, QStringLiteral("PZ2"), QStringLiteral("9")));
        if (complete)
            QVERIFY(enter(frame, QStringLiteral("PS2"), QStringLiteral("9")));
        // The single queued answer is for the save question. The program takes it from the front.
        m_answers << (yes ? QMessageBox::Yes : QMessageBox::No);
        frmMain->sbNext->click();
        // The first message is always the save question, under the caption "Запрос".
        QCOMPARE(prompts().first(), QStringLiteral("Индивидуальные данные были изменены. Сохранить изменения?"));
        QCOMPARE(m_prompts.first().caption, QStringLiteral("Запрос"));
        QCOMPARE(frmMain->cbUch->currentIndex(), moved ? 3 : 2);
        QCOMPARE(DM->ibqRes.value(QStringLiteral("ID")).toInt(), moved ? 4 : 3);
        // Only Yes with a complete block writes PZ2.
        QCOMPARE(stored(3, QStringLiteral("PZ2")).isNull(), !(yes && complete));
        if (!moved) {
            QCOMPARE(prompts().last(), QStringLiteral("Не заполнен блок \"Память\""));
            QVERIFY(frmMain->sbSave->isEnabled());
            QCOMPARE(DM->ibqRes.state(), qw::Query::State::Edit);
            // Closing the window asks again and, refused once more, keeps it open.
            m_answers << QMessageBox::Yes;
            QVERIFY(!frmMain->close());
            QVERIFY(frmMain->CurrentFrame);
        } else {
            QVERIFY(!frmMain->sbSave->isEnabled());
        }
    }
};

QTEST_MAIN(TestOstrel)
#include "tst_ostrel.moc"
