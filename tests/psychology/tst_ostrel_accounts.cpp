/*
 * Checks the database accounts the program uses on a school's server: every object its statements
 * reach must be granted to the teacher account, each account must run its own statements without
 * refusal, and the teacher account must be refused when it deletes result rows. init builds a
 * fresh test database for each test and cleanup drops it after disconnecting. Server tests create
 * the account, connect through connectAs and skip when the test server is not running. The delete
 * test compares two snapshots taken as the server owner, one before the attempt and one after it.
 */
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/ServerAccounts.h"
#include "tests/support/TestDb.h"

#include <QtTest>

// ostrel on a school's server: it connects first as the connection account, which only
// reads the school's name, and then works as the teacher account.
class TestOstrelAccounts : public QObject {
    Q_OBJECT

    const QString kAgent = QStringLiteral("CONNECTAGENT");
    const QString kAgentPassword = QStringLiteral("qowdrup");
    const QString kTeacher = QStringLiteral("ESUBJECTTEACHER");
    const QString kTeacherPassword = QStringLiteral("wopsadurimecvalotnu,qexab");
    // Made anew by init for each test and dropped in cleanup, so no test sees another's changes.
    std::unique_ptr<qw::test::TestDb> m_db;
    // One connection object shared by all tests; cleanup disconnects it after each one.
    qw::Database m_conn;

    // Each call returns a new list of the program's psychology statements, so a test may filter
    // its own copy.
    static QList<qw::test::SourceStatement> statements()
    {
        return qw::test::sourceStatements({QStringLiteral("psychology")});
    }

    // Connects with the three parameter lines the program gives, no role.
    void connectAs(const QString& user, const QString& password)
    {
        // Returns error text, which is empty on success; the account has to exist on the server
        // before the connection is made.
        const QString err = qw::test::createServerUser(m_db->serverName(), user, password);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        m_conn.setDatabaseName(m_db->serverName());
        // The character set, user name and password are passed as three separate parameter
        // strings.
        m_conn.setParams({QStringLiteral("lc_ctype=WIN1251"), QStringLiteral("user_name=") + user,
                          QStringLiteral("password=") + password});
        try {
            m_conn.connect();
        } catch (const qw::DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
    }

private slots:
    void init()
    {
        m_db = std::make_unique<qw::test::TestDb>(QStringLiteral("psychology"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    }

    void cleanup()
    {
        m_conn.disconnect();
        m_db.reset();
    }

    void reachedObjectsAreGranted()
    {
        const QStringList missing = qw::test::ungrantedReached(*m_db, statements(), kTeacher, true);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // The connection account reads the school's name; the teacher account runs every
    // statement of the program.
    void statementsRunAsTheirAccounts_data()
    {
        QTest::addColumn<bool>("teacher");
        QTest::newRow("connection account") << false;
        QTest::newRow("teacher account") << true;
    }

    void statementsRunAsTheirAccounts()
    {
        QFETCH(bool, teacher);
        // Without a running server these tests are skipped, not failed.
        if (!qw::test::TestServer::get().running())
            QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
        teacher ? connectAs(kTeacher, kTeacherPassword) : connectAs(kAgent, kAgentPassword);
        QList<qw::test::SourceStatement> run = statements();
        if (!teacher) {
            // Keeps only the statements naming GETSSCHOOLNAME. The size check then requires
            // exactly one, so the connection account's row cannot pass on an empty list.
            run.removeIf([](const qw::test::SourceStatement& s) { return !s.sql.contains(QStringLiteral("GETSSCHOOLNAME")); });
            QCOMPARE(run.size(), 1);
        }
        // Returns the refusal messages; the first one is printed on failure.
        const QStringList refused = qw::test::refusedStatements(m_conn, run);
        QVERIFY2(qw::test::noneRefused(refused), qPrintable(refused.value(0)));
    }

    // The program deletes no result row; neither may the account it works as, whatever
    // someone holding its password types into another client.
    void teacherDeletesNoResult()
    {
        if (!qw::test::TestServer::get().running())
            QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
        connectAs(kTeacher, kTeacherPassword);
        const QStringList owner = qw::test::serverOwnerParams();
        // Taken as the server owner, so what the snapshot sees of each table does not depend on
        // the teacher's grants.
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(m_db->serverName(), owner);
        QVERIFY(!before.tables().value(QStringLiteral("DV_RES")).rows.isEmpty()); // the demo results are there
        // The transaction and the command both run on the teacher's connection.
        qw::Transaction tr(&m_conn);
        qw::SqlCommand c(&m_conn, &tr);
        c.setSql(QStringLiteral("delete from DV_RES"));
        tr.start();
        try {
            c.execQuery();
            tr.commit();
            // Reached only when both the delete and its commit succeeded.
            QFAIL("the teacher account deleted results");
        } catch (const qw::DbError& e) {
            // Either SQL code -551 or "no permission" in the message counts as the refusal. The
            // rollback then ends the open transaction.
            QVERIFY2(e.sqlCode() == -551 || e.message().contains(QStringLiteral("no permission")), qPrintable(e.message()));
            tr.rollback();
        }
        // Any difference from the earlier snapshot fails the test, and the difference is printed.
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(m_db->serverName(), owner).diff(before);
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
    }
};

QTEST_MAIN(TestOstrelAccounts)
#include "tst_ostrel_accounts.moc"
