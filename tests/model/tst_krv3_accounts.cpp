#include "model/TdmKrv3.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "tests/support/DbSnapshot.h"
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

    // The role deletes units, sections and planned results only through procedures that
    // delete the rows of the subject or set they name: a statement that empties a table is
    // refused, and a procedure given a row of another target deletes nothing.
    void roleCannotDeleteWholeTables_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("refused");
        for (const char* table : {"KRV3_DE", "KRV3_EDUTREE", "KRV3_VPTG", "KRV3_VPTGCONCRETE", "KRV3_VPTGFOLDERS"})
            QTest::newRow(table) << QStringLiteral("delete from %1").arg(QLatin1String(table)) << true;
        QTest::newRow("a unit of another subject")
            << QStringLiteral("execute procedure KRV3_EX_DROPDE(10009, (select min(d.ID) from KRV3_DE d join "
                              "KRV3_EDUTREE t on t.ID = d.TREEID where t.ROOTID = 10007))")
            << false;
        QTest::newRow("a section of another subject")
            << QStringLiteral("execute procedure KRV3_EX_DROPPARA(10009, (select min(ID) from KRV3_EDUTREE "
                              "where ROOTID = 10007 and ITEMTYPE = 3))")
            << false;
        QTest::newRow("a subject as a section of itself")
            << QStringLiteral("execute procedure KRV3_EX_DROPPARA(10007, 10007)") << false;
        // the sets' identifiers are filled in as the owner reads them (the role may not)
        const QString otherSet = QStringLiteral("{otherSet}");
        const QString ownSet = QStringLiteral("{ownSet}");
        QTest::newRow("a planned result of another set")
            << QStringLiteral("execute procedure KRV3_EX_DROPVPTG(%1, (select min(ID) from KRV3_VPTG where SETID = %2))")
                   .arg(otherSet, ownSet)
            << false;
        QTest::newRow("a skill of another set's result")
            << QStringLiteral("execute procedure KRV3_EX_DROPVPTGCONCRETE(%1, (select min(c.ID) from "
                              "KRV3_VPTGCONCRETE c join KRV3_VPTG v on v.ID = c.VPTGID where v.SETID = %2))")
                   .arg(otherSet, ownSet)
            << false;
        QTest::newRow("a folder of another set")
            << QStringLiteral("execute procedure KRV3_EX_DROPVPTGFOLDER(%1, (select min(ID) from KRV3_VPTGFOLDERS "
                              "where SETID = %2))")
                   .arg(otherSet, ownSet)
            << false;
    }
    void roleCannotDeleteWholeTables()
    {
        QFETCH(QString, sql);
        QFETCH(bool, refused);
        if (!qw::test::TestServer::get().running())
            QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
        QString err =
            qw::test::connectAsRoleUser(dmKrv3->IBDatabase1, *m_db, kUser, kPassword, QStringLiteral("KRV_ROLE"));
        QVERIFY2(err.isEmpty(), qPrintable(err));
        qw::Database owner;
        err = qw::test::connectAsOwner(owner, *m_db);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        for (const auto& [token, read] : {std::pair{"{ownSet}", "select min(ID) from KRV3_VPTGSETS where SUBJECTID = 10007"},
                                          std::pair{"{otherSet}", "select min(ID) from KRV3_VPTGSETS where SUBJECTID <> 10007"}}) {
            qw::Transaction tr(&owner);
            qw::SqlCommand q(&owner, &tr);
            q.setSql(QLatin1String(read));
            q.execQuery();
            sql.replace(QLatin1String(token), QString::number(q.field(0).asInteger()));
            q.close();
            tr.commit();
        }
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(owner);

        QString failure;
        {
            qw::Transaction tr(&dmKrv3->IBDatabase1);
            qw::SqlCommand c(&dmKrv3->IBDatabase1, &tr);
            try {
                c.setSql(sql);
                c.execQuery();
                c.close();
                tr.commit();
            } catch (const qw::DbError& e) {
                failure = e.message();
                if (tr.active())
                    tr.rollback();
            }
        }
        if (refused)
            QVERIFY2(failure.contains(QStringLiteral("no permission"), Qt::CaseInsensitive), qPrintable(failure));
        else
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(owner).diff(before);
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
        owner.disconnect();
    }
};

QTEST_MAIN(TestKrv3Accounts)
#include "tst_krv3_accounts.moc"
