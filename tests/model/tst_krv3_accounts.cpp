#include "model/TdmKrv3.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/ServerAccounts.h"
#include "tests/support/TestDb.h"

#include <QtTest>

#include <functional>

// korvel3 (and tessora's model reads) as an ordinary user of a school's server, who holds
// nothing but KRV_ROLE.
class TestKrv3Accounts : public QObject {
    Q_OBJECT

    const QString kUser = QStringLiteral("KRV_TEACHER_%1").arg(QCoreApplication::applicationPid());
    const QString kPassword = QStringLiteral("krv-teacher");
    std::unique_ptr<qw::test::TestDb> m_db;

    static QStringList sources() { return {QStringLiteral("model"), QStringLiteral("planning"), QStringLiteral("programme")}; }
    static QList<qw::test::SourceStatement> statements() { return qw::test::sourceStatements(sources()); }

    // The first value of a read, in a transaction of its own.
    static int readInt(qw::Database& db, const QString& sql)
    {
        qw::Transaction tr(&db);
        qw::SqlCommand q(&db, &tr);
        q.setSql(sql);
        q.execQuery();
        const int value = q.field(0).asInteger();
        q.close();
        tr.commit();
        return value;
    }

    // Runs the steps in one transaction of the connection: the server's refusal, or an empty
    // text when they were committed.
    static QString refusalOf(qw::Database& db, const std::function<void(qw::SqlCommand&)>& steps)
    {
        qw::Transaction tr(&db);
        qw::SqlCommand c(&db, &tr);
        try {
            steps(c);
            tr.commit();
        } catch (const qw::DbError& e) {
            if (tr.active())
                tr.rollback();
            return e.message();
        }
        return QString();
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

    // The role holds no right that no statement of the programs needs: each one more is a way
    // around the procedures, such as drawing identifiers or reading what no window shows.
    void roleHoldsNoNeedlessGrant()
    {
        // Procedure names the code puts into its statements count as named there.
        const QStringList needless = qw::test::needlessGrants(
            *m_db, statements() + qw::test::sourceNames(sources()), QStringLiteral("KRV_ROLE"));
        QVERIFY2(needless.isEmpty(), qPrintable(needless.join(QLatin1Char('\n'))));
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

    // A generator set back (by the owner: the role may not draw one) hands a program an id
    // that a row holds already. Saving the "new" record with it is refused, and no other
    // record is renamed or moved.
    void newIdTakenByARowIsRefused_data()
    {
        QTest::addColumn<QString>("generator");
        QTest::addColumn<QString>("table");      // where the id handed out is taken
        QTest::addColumn<QString>("procedure");  // the program's generator procedure
        QTest::addColumn<QString>("save");       // the program's save of a new record, with :id
        QTest::newRow("unit") << "GEN_KRV3_ITEM_ID" << "KRV3_DE" << "GET_GEN_KRV_DE_ID"
                              << "execute procedure KRV_IU_DE_ITEMS(:id, 'Новая единица', 1, null, 1, 1, "
                                 "(select max(ID) from KRV3_EDUTREE where ITEMTYPE = 3), null, null)";
        QTest::newRow("extracurricular direction")
            << "GEN_KRV3_EXTRASTUDYTYPES_ID" << "KRV3_EXTRASTUDYTYPES" << "KRV3_GEN_EXTRASTUDYTYPES_ID"
            << "execute procedure KRV3_EXTRASTUDYTYPES_IU(:id, 'Новое направление', 9)";
        QTest::newRow("curriculum") << "GEN_KRV_PLANS_ID" << "KRV3_PLANS" << "KRV3_GENPLANS_ID"
                                    << "execute procedure KRV3_SETPLANPROPERTIES(:id, 'Новый план', 1, 2, null, "
                                       "null, 1, 5, 2024, null, 2)";
    }
    void newIdTakenByARowIsRefused()
    {
        QFETCH(QString, generator);
        QFETCH(QString, table);
        QFETCH(QString, procedure);
        QFETCH(QString, save);
        if (!qw::test::TestServer::get().running())
            QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
        qw::Database owner;
        QString err = qw::test::connectAsOwner(owner, *m_db);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        const int taken = readInt(owner, QStringLiteral("select min(ID) from %1").arg(table));
        QVERIFY(taken > 0);
        readInt(owner, QStringLiteral("select gen_id(%1, %2 - gen_id(%1, 0)) from rdb$database").arg(generator).arg(taken - 1));
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(owner);

        err = qw::test::connectAsRoleUser(dmKrv3->IBDatabase1, *m_db, kUser, kPassword, QStringLiteral("KRV_ROLE"));
        QVERIFY2(err.isEmpty(), qPrintable(err));
        const QString failure = refusalOf(dmKrv3->IBDatabase1, [&](qw::SqlCommand& c) {
            c.setSql(QStringLiteral("select * from %1").arg(procedure));
            c.execQuery();
            const int id = c.field(0).asInteger();
            c.close();
            c.setSql(save);
            c.setParam(QStringLiteral("id"), id);
            c.execQuery();
            c.close();
        });
        QVERIFY2(failure.contains(QStringLiteral("уже занят")), qPrintable(failure));
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(owner).diff(before);
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
        owner.disconnect();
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
            << QStringLiteral("execute procedure KRV3_EX_DROPDE(10009, {select min(d.ID) from KRV3_DE d join "
                              "KRV3_EDUTREE t on t.ID = d.TREEID where t.ROOTID = 10007})")
            << false;
        QTest::newRow("a section of another subject")
            << QStringLiteral("execute procedure KRV3_EX_DROPPARA(10009, (select min(ID) from KRV3_EDUTREE "
                              "where ROOTID = 10007 and ITEMTYPE = 3))")
            << false;
        QTest::newRow("a subject as a section of itself")
            << QStringLiteral("execute procedure KRV3_EX_DROPPARA(10007, 10007)") << false;
        // the identifiers in braces are filled in as the owner reads them (the role may not)
        const QString otherSet = QStringLiteral("{otherSet}");
        const QString ownSet = QStringLiteral("{ownSet}");
        QTest::newRow("a planned result of another set")
            << QStringLiteral("execute procedure KRV3_EX_DROPVPTG(%1, {select min(ID) from KRV3_VPTG where SETID = %2})")
                   .arg(otherSet, ownSet)
            << false;
        QTest::newRow("a skill of another set's result")
            << QStringLiteral("execute procedure KRV3_EX_DROPVPTGCONCRETE(%1, {select min(c.ID) from "
                              "KRV3_VPTGCONCRETE c join KRV3_VPTG v on v.ID = c.VPTGID where v.SETID = %2})")
                   .arg(otherSet, ownSet)
            << false;
        QTest::newRow("a folder of another set")
            << QStringLiteral("execute procedure KRV3_EX_DROPVPTGFOLDER(%1, {select min(ID) from KRV3_VPTGFOLDERS "
                              "where SETID = %2})")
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
                                          std::pair{"{otherSet}", "select min(ID) from KRV3_VPTGSETS where SUBJECTID <> 10007"}})
            sql.replace(QLatin1String(token), QString::number(readInt(owner, QLatin1String(read))));
        static const QRegularExpression ownerRead(QStringLiteral("\\{(select [^{}]*)\\}"));
        for (auto m = ownerRead.match(sql); m.hasMatch(); m = ownerRead.match(sql))
            sql.replace(m.capturedStart(), m.capturedLength(), QString::number(readInt(owner, m.captured(1))));
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(owner);

        const QString failure = refusalOf(dmKrv3->IBDatabase1, [&](qw::SqlCommand& c) {
            c.setSql(sql);
            c.execQuery();
            c.close();
        });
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
