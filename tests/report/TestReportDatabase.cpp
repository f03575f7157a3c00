/*
 * Checks the report engine against a real embedded database. It covers four cases: template
 * queries that follow the master row, non-select statements in a template being refused before
 * anything is written, program-supplied query datasets linked to a master, and a query of millions
 * of rows cut off at the engine's object limit. Each test builds a Connected fixture and connects
 * it. It then loads dbthemes.xml or an inline template and compares either the lines of the first
 * prepared page or the message of the thrown ReportError.
 */
#include "ReportTestUtil.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/QueryDataSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"
#include "tests/support/ResidentMemory.h"
#include "tests/support/TestDb.h"

#include <QtTest>

using namespace qw;

class TestReportDatabase : public QObject {
    Q_OBJECT

private slots:
    void templateQueriesFollowTheMasterRow_data();
    void templateQueriesFollowTheMasterRow();
    void templateQueriesCannotWrite_data();
    void templateQueriesCannotWrite();
    void programQueriesWithMasterLink();
    void queryBeyondTheLimitIsRefusedAtOnce();
};

namespace {

// Members are declared in dependency order: the test database file, then the Database that opens
// it, then the Transaction bound to that Database by pointer. Construction can therefore wire them
// together, and destruction undoes them in reverse. The transaction is installed as the default
// but left idle, so each test can check whether a report run ever started it.
struct Connected {
    test::TestDb file{QStringLiteral("reporttest")};
    Database db;
    Transaction tr{&db};
    Connected()
    {
        db.setDatabaseName(file.path());
        db.setParams(test::embeddedParams());
        db.setDefaultTransaction(&tr);
    }
};

} // namespace

// Two rows. With minnum 1, every theme prints with its items. With minnum 3, themes 1 and 2 drop
// out, which shows that the template query's parameter takes its value from ctx.variables.
void TestReportDatabase::templateQueriesFollowTheMasterRow_data()
{
    QTest::addColumn<int>("minNum");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all themes") << 1
                                << QStringList{QStringLiteral("1. Натуральные числа"), QStringLiteral("Часов: 12,50; Сложение и вычитание."),
                                               QStringLiteral("1) Контрольная работа № 1"), QStringLiteral("2) Практическая работа «Счёт»"),
                                               QStringLiteral("2. Дроби"), QStringLiteral("Часов: 8,00;"),
                                               QStringLiteral("3. Уравнения"), QStringLiteral("Часов: 0,00; Уравнения с одним неизвестным."),
                                               QStringLiteral("1) Лабораторная работа")};
    QTest::newRow("parameter from the program") << 3
                                                << QStringList{QStringLiteral("3. Уравнения"),
                                                               QStringLiteral("Часов: 0,00; Уравнения с одним неизвестным."),
                                                               QStringLiteral("1) Лабораторная работа")};
}

void TestReportDatabase::templateQueriesFollowTheMasterRow()
{
    QFETCH(int, minNum);
    QFETCH(QStringList, expected);
    Connected c;
    // The file check comes before connect so that a database that could not be created reports its
    // own error, not a connection failure.
    QVERIFY2(c.file.ok(), qPrintable(c.file.error()));
    c.db.connect();
    // A template kept in a blob comes as bytes.
    QFile f(rt::fixture(QStringLiteral("dbthemes.xml")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const ReportTemplate t = loadTemplate(f.readAll());
    ReportContext ctx;
    ctx.database = &c.db;
    // The key must match the parameter name the template's query uses; the value decides which
    // themes pass the filter.
    ctx.variables.insert(QStringLiteral("minnum"), minNum);
    PreparedReport r;
    ReportEngine::prepare(t, ctx, r);
    // Each theme's heading and hours line come before the items read for that theme, so the detail
    // query was re-run for every master row.
    QCOMPARE(rt::pageLines(r, 0), expected);
    // The run's own transaction is over; the program's one was never touched.
    QVERIFY(!c.tr.active());
}

// Several statements return rows (insert returning, an execute block with suspend) or begin with a
// comment that mentions select. The refusal therefore cannot rest on whether rows come back or on
// the first word of the text.
void TestReportDatabase::templateQueriesCannotWrite_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("insert returning") << QStringLiteral("insert into RT_LOG (ID, NOTE) values (1, 'x') returning ID, ID as NUM");
    QTest::newRow("update") << QStringLiteral("update RT_LOG set NOTE = 'x' where ID = 1");
    QTest::newRow("execute procedure") << QStringLiteral("execute procedure RT_ADDLOG('x')");
    QTest::newRow("execute block")
        << QStringLiteral("execute block returns (ID integer, NUM integer) as begin "
                          "insert into RT_LOG (ID, NOTE) values (1, 'x'); ID = 1; NUM = 1; suspend; end");
    QTest::newRow("behind a comment") << QStringLiteral("/* select */ delete from RT_THEMEITEMS");
}

void TestReportDatabase::templateQueriesCannotWrite()
{
    QFETCH(QString, sql);
    Connected c;
    QVERIFY2(c.file.ok(), qPrintable(c.file.error()));
    c.db.connect();
    ReportTemplate t = rt::loadFixture(QStringLiteral("dbthemes.xml"));
    // Only the first query is replaced, and its parameters are cleared, so nothing fails for a
    // reason other than the kind of statement.
    t.queries[0].sql = sql;
    t.queries[0].params.clear();
    ReportContext ctx;
    ctx.database = &c.db;
    PreparedReport r;
    try {
        ReportEngine::prepare(t, ctx, r);
        QFAIL("the report ran");
    } catch (const ReportError& e) {
        // The message names the dataset by the query's own name, read back from the template.
        QCOMPARE(e.message(), QStringLiteral("Запрос набора данных \"%1\" не является выборкой (select): "
                                             "отчет может только читать данные.")
                                  .arg(t.queries[0].name));
    }
    // A refused run must leave no pages behind.
    QCOMPARE(r.pageCount(), 0);
    // Counting afterwards shows nothing was written. RT_LOG is still empty, so no insert,
    // procedure or block ran, and RT_THEMEITEMS still has rows, so the delete did not run. The
    // transaction is started by hand because Connected leaves it idle.
    Query q(&c.db, &c.tr);
    q.setSql(QStringLiteral("select (select count(*) from RT_LOG), (select count(*) from RT_THEMEITEMS) from RDB$DATABASE"));
    c.tr.start();
    q.open();
    QCOMPARE(q.value(0).toInt(), 0);
    QVERIFY(q.value(1).toInt() > 0);
    c.tr.commit();
}

void TestReportDatabase::programQueriesWithMasterLink()
{
    Connected c;
    QVERIFY2(c.file.ok(), qPrintable(c.file.error()));
    c.db.connect();
    // Both query datasets run in c.tr, so the program starts that transaction itself and commits
    // it after the run.
    c.tr.start();
    QueryDataSource themes(QStringLiteral("qryThemes"), &c.db, &c.tr,
                           QStringLiteral("select * from RT_THEMES where NUM >= :minnum order by NUM"));
    themes.setParam(QStringLiteral("minnum"), 2);
    QueryDataSource items(QStringLiteral("qryItems"), &c.db, &c.tr,
                          QStringLiteral("select * from RT_THEMEITEMS where THEMEID = ?id order by ITEMPOS"));
    items.setMaster(&themes, {{QStringLiteral("id"), QStringLiteral("ID")}});
    ReportTemplate t = rt::loadFixture(QStringLiteral("dbthemes.xml"));
    t.queries.clear(); // the program supplies both datasets
    ReportContext ctx;
    ctx.datasets = {{QStringLiteral("qryThemes"), &themes}, {QStringLiteral("QRYITEMS"), &items}};
    PreparedReport r;
    ReportEngine::prepare(t, ctx, r);
    c.tr.commit();
    const QStringList lines = rt::pageLines(r, 0);
    // With minnum 2, themes 2 and 3 remain. That gives "2. Дроби" and its hours line, then "3.
    // Уравнения", its hours line and its one item: five lines in all.
    QCOMPARE(lines.first(), QStringLiteral("2. Дроби"));
    QCOMPARE(lines.last(), QStringLiteral("1) Лабораторная работа"));
    QCOMPARE(lines.size(), 5);
}

// A template whose query joins system tables into millions of rows: the run stops reading
// rows at the engine's limit and refuses with the limit's message, without holding every
// row first.
void TestReportDatabase::queryBeyondTheLimitIsRefusedAtOnce()
{
    Connected c;
    QVERIFY2(c.file.ok(), qPrintable(c.file.error()));
    c.db.connect();
    const ReportTemplate t = loadTemplate(QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report format="qw-report" version="1" name="rows">
 <query name="qryRows">
  <sql>select 1 as N from RDB$TYPES a cross join RDB$TYPES b cross join (select first 60 1 as X from RDB$TYPES) c</sql>
 </query>
 <page name="Page1" width="210" height="297" margins="10 10 10 10" font-family="Arial" font-size="10">
  <band type="master-data" name="mdRows" height="6" dataset="qryRows">
   <text name="memN" x="0" y="0" width="190" height="6">[qryRows."N"]</text>
  </band>
 </page>
</report>)"));
    ReportContext ctx;
    ctx.database = &c.db;
    PreparedReport r;
    QString refusal;
    QElapsedTimer clock;
    clock.start();
    // peakGrowth reports how far resident memory rose while the lambda ran. The bound therefore
    // shows the rows were never all held at once.
    const qint64 grown = test::peakGrowth([&] {
        try {
            ReportEngine::prepare(t, ctx, r);
        } catch (const ReportError& e) {
            refusal = e.message();
        }
    });
    // Each row becomes a band with its text, so the object limit is reached long before the rows
    // run out.
    QCOMPARE(refusal, QStringLiteral("Отчет слишком велик: больше %1 полос и объектов. Подготовка остановлена.")
                          .arg(ReportEngine::kMaxObjects));
    QCOMPARE(r.pageCount(), 0);
    // The ceilings are 150 MB of growth and 10 seconds.
    QVERIFY2(grown < 150ll * 1024 * 1024, qPrintable(QStringLiteral("%1 MB").arg(grown >> 20)));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
}

// Runs every private slot through QTest::qExec and returns its result, which is zero when all of
// them passed.
int runTestReportDatabase(int argc, char** argv)
{
    TestReportDatabase t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestReportDatabase.moc"

