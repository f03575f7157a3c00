#include "model/TdmKrv3.h"
#include "platform/db/Database.h"
#include "tests/support/ServerAccounts.h"
#include "tests/support/TestDb.h"

#include <QtTest>

// korvel3 (and tessora's model reads) as an ordinary user of a school's server, who holds
// nothing but KRV_ROLE.
class TestKrv3Accounts : public QObject {
    Q_OBJECT

    const QString kUser = QStringLiteral("KRV_TEACHER_%1").arg(QCoreApplication::applicationPid());
    const QString kPassword = QStringLiteral("krv-teacher");
    std::unique_ptr<qw::test::TestDb> m_db;

    static QList<qw::test::SourceStatement> statements()
    {
        return qw::test::sourceStatements({QStringLiteral("model"), QStringLiteral("planning"), QStringLiteral("programme")});
    }

    // Connects dmKrv3 to the copy on the private server as the program does.
    void connectAsRoleUser()
    {
        dmKrv3->IBDatabase1.setDatabaseName(m_db->serverName());
        dmKrv3->IBDatabase1.setParams({QStringLiteral("user_name=") + kUser, QStringLiteral("password=") + kPassword,
                                       QStringLiteral("lc_ctype=WIN1251"), QStringLiteral("sql_role_name=krv_role")});
        dmKrv3->IBDatabase1.connect();
    }

private slots:
    void init()
    {
        m_db = std::make_unique<qw::test::TestDb>(QStringLiteral("model"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        dmKrv3 = new TdmKrv3(nullptr);
    }

    void cleanup()
    {
        delete dmKrv3;
        dmKrv3 = nullptr;
        m_db.reset();
    }

    // Every procedure the programs' statements reach, and every exception those raise, is
    // granted to the role itself.
    void reachedObjectsAreGranted()
    {
        qw::Database db;
        db.setDatabaseName(m_db->path());
        db.setParams(qw::test::embeddedParams());
        db.connect();
        const QStringList missing = qw::test::ungrantedReached(db, statements(), QStringLiteral("KRV_ROLE"));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    void statementsRunAsRoleUser()
    {
        if (!qw::test::TestServer::get().running())
            QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
        const QString err = qw::test::createServerUser(m_db->serverName(), kUser, kPassword, QStringLiteral("KRV_ROLE"));
        QVERIFY2(err.isEmpty(), qPrintable(err));
        connectAsRoleUser();
        const auto all = statements();
        QVERIFY(all.size() > 0);
        const QStringList refused = qw::test::refusedStatements(dmKrv3->IBDatabase1, all);
        for (const QString& r : refused)
            qWarning("%s", qPrintable(r));
        QVERIFY2(refused.isEmpty(), qPrintable(refused.value(0)));
    }
};

QTEST_MAIN(TestKrv3Accounts)
#include "tst_krv3_accounts.moc"
