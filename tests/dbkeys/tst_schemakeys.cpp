// Keys and checks of the model and programme databases: writes that would leave a row
// pointing nowhere, or a programme block under another programme's paragraph, are
// refused; deletes and moves that keep the data whole still work.
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDb.h"

#include <QtTest>

// Each row of writes_data runs its statements against a TestDb opened by the given name. It
// expects either a refusal whose message holds the given text, or acceptance followed by a check
// count of zero.
class TestSchemaKeys : public QObject
{
    Q_OBJECT

private slots:
    void writes_data();
    void writes();
};

void TestSchemaKeys::writes_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QStringList>("statements"); // run in order in one transaction
    QTest::addColumn<QString>("refusal");        // part of the last statement's error; empty: accepted
    QTest::addColumn<QString>("check");          // after an accepted write: a count that must be 0
    const QString model = QStringLiteral("model"), programme = QStringLiteral("programme");

    // 424242 is taken to be an id that no referenced table holds, so each update must fail on the
    // constraint that is named.
    QTest::newRow("theme item with a missing planned result")
        << model << QStringList{"update KRV_THEMEITEMS set COMPETID = 424242"} << "FK_KRV_THEMEITEMS_COMPET" << "";
    QTest::newRow("theme item with a missing target")
        << model << QStringList{"update KRV_THEMEITEMS set TARGETID = 424242"} << "FK_KRV_THEMEITEMS_TARGET" << "";
    QTest::newRow("thematic plan with a missing provision")
        << model << QStringList{"update KRV_THEMEPLANS set EDUSTAFFNAMEID = 424242"} << "FK_KRV_THEMEPLANS_STAFFNAME" << "";
    // The filter PARENTID is not null leaves the rows without a parent out, so only the sections
    // get the missing root.
    QTest::newRow("section with a missing root")
        << model << QStringList{"update KRV3_EDUTREE set ROOTID = 424242 where PARENTID is not null"}
        << "FK_KRV3_EDUTREE_ROOT" << "";
    QTest::newRow("core item with a missing core subject")
        << model << QStringList{"update KRV3_CORE set CORESUBJECTID = 424242 where PARENTID is not null"}
        << "FK_KRV3_CORE_SUBJECT" << "";
    // The first statement points every item at the lowest planned result. Deleting that result
    // must then be accepted and leave no item with a non-null COMPETID.
    QTest::newRow("deleted planned result leaves the item without it")
        << model
        << QStringList{"update KRV_THEMEITEMS set COMPETID = (select min(ID) from KRV3_VPTG)",
                       "delete from KRV3_VPTG where ID = (select min(ID) from KRV3_VPTG)"}
        << "" << "select count(*) from KRV_THEMEITEMS where COMPETID is not null";
    // Deleting subject 10007 must be accepted and leave no row whose ROOTID is still 10007.
    QTest::newRow("deleted subject takes its whole tree")
        << model << QStringList{"delete from KRV3_EDUTREE where ID = 10007"} << ""
        << "select count(*) from KRV3_EDUTREE where ROOTID = 10007";

    // Programme 2 has to exist, so each programme row inserts it before the write that the
    // block-ownership check refuses.
    const QString secondProgramme = QStringLiteral("insert into TSZ_PROGRAMS (ID, NAME) values (2, 'Вторая программа')");
    const QString refusedBlock = QStringLiteral("Блок программы не принадлежит программе своего параграфа");
    QTest::newRow("block moved to another programme")
        << programme << QStringList{secondProgramme, "update TSZ_TSZBLOCKS set PROGRAMID = 2 where ID = 101"}
        << refusedBlock << "";
    QTest::newRow("new block under another programme's paragraph")
        << programme
        << QStringList{secondProgramme,
                       "insert into TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM) values (9001, 11, 2, 99)"}
        << refusedBlock << "";
    QTest::newRow("chapter with blocks moved to another programme")
        << programme << QStringList{secondProgramme, "update TSZ_CHAPTERS set PROGRAMID = 2 where ID = 1"}
        << refusedBlock << "";
    // Moving paragraph 11 to chapter 900 of programme 2 would put its blocks under another
    // programme, so a move made one level up is refused as well.
    QTest::newRow("paragraph with blocks moved to another programme's chapter")
        << programme
        << QStringList{secondProgramme, "insert into TSZ_CHAPTERS (ID, PROGRAMID, NUM, NAME) values (900, 2, 1, 'Глава')",
                       "update TSZ_PARAS set CHAPTERID = 900 where ID = 11"}
        << refusedBlock << "";
    // A move to chapter 2 is expected to stay in the same programme. The check counts blocks whose
    // programme differs from that of their paragraph's chapter.
    QTest::newRow("paragraph moved within its programme")
        << programme << QStringList{"update TSZ_PARAS set CHAPTERID = 2, NUM = 99 where ID = 11"} << ""
        << "select count(*) from TSZ_TSZBLOCKS b join TSZ_PARAS p on p.ID = b.PARAID "
           "join TSZ_CHAPTERS c on c.ID = p.CHAPTERID where c.PROGRAMID <> b.PROGRAMID";
}

void TestSchemaKeys::writes()
{
    QFETCH(QString, database);
    QFETCH(QStringList, statements);
    QFETCH(QString, refusal);
    QFETCH(QString, check);
    qw::test::TestDb file(database);
    QVERIFY2(file.ok(), qPrintable(file.error()));
    qw::Database db;
    db.setDatabaseName(file.path());
    db.setParams(qw::test::embeddedParams());
    db.connect();
    qw::Transaction tr(&db);
    qw::SqlCommand cmd(&db, &tr);
    // All statements and the check share one transaction that is rolled back at the end, so the
    // check sees the uncommitted writes and nothing is committed.
    tr.start();
    for (int i = 0; i < statements.size(); ++i) {
        cmd.setSql(statements[i]);
        // Only the last statement may be refused: an error from an earlier one fails the row, and
        // so does acceptance of a last statement that should have been refused.
        const bool last = i + 1 == statements.size();
        try {
            cmd.execQuery();
            QVERIFY2(!last || refusal.isEmpty(), "the write was accepted");
        } catch (const qw::DbError& e) {
            QVERIFY2(last && !refusal.isEmpty(), qPrintable(e.message()));
            // The refusal text is matched as a substring, since the driver's message carries more
            // than the constraint name or the trigger's text.
            QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
        }
    }
    if (!check.isEmpty()) {
        cmd.setSql(check);
        cmd.execQuery();
        // The check counts rows that would break the rule, so zero means the accepted write kept
        // the data whole.
        QCOMPARE(cmd.field(0).asInteger(), 0);
    }
    tr.rollback();
    db.disconnect();
}

QTEST_GUILESS_MAIN(TestSchemaKeys)
#include "tst_schemakeys.moc"
