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
        const QStringList missing = qw::test::ungrantedReached(*m_db, statements(), QStringLiteral("KRV_ROLE"));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    void statementsRunAsRoleUser()
    {
        if (!qw::test::TestServer::get().running())
            QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
        const QString err =
            qw::test::connectAsRoleUser(dmKrv3->IBDatabase1, *m_db, kUser, kPassword, QStringLiteral("KRV_ROLE"));
        QVERIFY2(err.isEmpty(), qPrintable(err));
        const auto all = statements();
        QVERIFY(all.size() > 0);
        const QStringList refused = qw::test::refusedStatements(dmKrv3->IBDatabase1, all);
        QVERIFY2(qw::test::noneRefused(refused), qPrintable(refused.value(0)));
    }
};

QTEST_MAIN(TestKrv3Accounts)
#include "tst_krv3_accounts.moc"
