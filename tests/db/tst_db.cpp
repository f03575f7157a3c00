/*
 * Tests the database layer against fresh copies of a test database: how SQL parameter markers are
 * parsed, conversion to the code page, commands, buffered queries with their update statements,
 * transactions, and how engine refusals become Russian sentences. Many tests build a Fixture,
 * which copies the database and connects through the embedded engine, then drive SqlCommand or
 * Query through its single Transaction. Write-path tests compare DbSnapshot readings taken before
 * and after a change, and those readings see only committed data. A second workstation is a second
 * Database on the same file; the server tests skip themselves when the test server is not running.
 */
#include "platform/text/Cp1251.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/DbRefusal.h"
#include "platform/db/FbStatus.h"
#include "platform/db/Query.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/ServerAccounts.h"
#include "tests/support/TestDb.h"

#include <QRandomGenerator>

#include <cerrno>
#include <future>
#include <iberror.h>
#include <QtTest>

using namespace qw;

namespace {

// One fresh copy of the test database, connected through the embedded engine.
struct Fixture {
    // The copy of the database for this test; when ok() is false, error() gives the reason.
    test::TestDb file{QStringLiteral("dbtest")};
    Database db;
    // Declared after db, so it is constructed after the connection and destroyed before it.
    Transaction tr{&db};

    // The role defaults to KRV_ROLE; snapshotReportsEveryKindOfChange passes an empty string
    // instead.
    explicit Fixture(const QString& role = QStringLiteral("KRV_ROLE"))
    {
        // When the copy failed, the object stays unconnected, and REQUIRE_FIXTURE then fails the
        // test with the copy's own error instead of a connection error.
        if (!file.ok())
            return;
        db.setDatabaseName(file.path());
        db.setParams(test::embeddedParams(role));
        db.connect();
    }

    // Runs the statement in the fixture's transaction and returns the first column of the first
    // row, or an invalid QVariant when there is no row; so a missing row reads back as an empty
    // string through toString().
    QVariant scalar(const QString& sql)
    {
        SqlCommand c(&db, &tr);
        c.setSql(sql);
        c.execQuery();
        return c.eof() ? QVariant() : c.field(0).value();
    }
};

// Another workstation in the middle of a change: its statement run, not committed, so that
// it holds the rows it changed until its transaction ends.
struct HeldElsewhere {
    Database db;
    Transaction tr{&db};

    // Connects with the default embedded parameters and runs the statement without ending tr, so
    // the changed rows stay locked until the test calls other.tr.rollback().
    HeldElsewhere(const QString& path, const QString& sql)
    {
        db.setDatabaseName(path);
        db.setParams(test::embeddedParams());
        db.connect();
        SqlCommand c(&db, &tr);
        c.setSql(sql);
        c.execQuery();
    }
};

// QVERIFY2 returns from the function it expands in, so this must stand in the test body itself,
// right after the fixture, to stop the test before any statement runs against a failed copy.
#define REQUIRE_FIXTURE(f) QVERIFY2((f).file.ok(), qPrintable((f).file.error()))

// Returns the DbError message that f throws, or an empty string when f returns normally; other
// exception types pass through. Tests treat an empty result as success.
template <typename F>
QString errorOf(F&& f)
{
    try {
        f();
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

// QtTest runs each private slot as a test, and each slot ending in _data supplies the rows for the
// slot of the same name without the suffix.
class TestDbLayer : public QObject {
    Q_OBJECT

private slots:
    void parseSql_data();
    void parseSql();
    void cp1251RoundTrip();
    void connectsWithRole();
    void selectableProcedureWithNamedParameters();
    void nullsInAndOut();
    void blobsRoundTrip();
    void valueTypesRoundTrip_data();
    void valueTypesRoundTrip();
    void timesKeepTheEnginesPrecision_data();
    void timesKeepTheEnginesPrecision();
    void rowLimitKeepsAtMostTheLimit_data();
    void rowLimitKeepsAtMostTheLimit();
    void commitRetainingKeepsBufferedQuery();
    void rollbackRetainingUndoesChange();
    void commitClosesOpenCursor();
    void procedureExceptionTextArrivesIntact();
    void failedStatementLeavesTransactionUsable();
    void textOutsideCodePageIsRefused();
    void pastedTexts_data();
    void pastedTexts();
    void refusedConnectionLeavesObjectReusable();
    void defaultActionOnDisconnect_data();
    void defaultActionOnDisconnect();
    void queryEditsThroughUpdateStatements();
    void postedOnlyOnceAfterPostReturned_data();
    void postedOnlyOnceAfterPostReturned();
    void postedWriteNeedsExactlyOneRow_data();
    void postedWriteNeedsExactlyOneRow();
    void snapshotReportsEveryKindOfChange();
    void serverConnection();
    void serverRefusesWrongPassword();
    void refusalsAreToldInRussian_data();
    void refusalsAreToldInRussian();
    void updateConflictIsToldInRussian();
    void lockHeldElsewhereIsWaitedForAFewSeconds_data();
    void lockHeldElsewhereIsWaitedForAFewSeconds();
    void readOnlyTransactionShowsWhatIsStoredNow();
    void connectionRefusalsAreToldInRussian_data();
    void connectionRefusalsAreToldInRussian();
    void engineStatusesAreToldInRussian_data();
    void engineStatusesAreToldInRussian();
};

// Each row gives the SQL, the text expected once every marker is replaced by ?, the distinct
// parameter names upper-cased in order of first appearance, and how many markers there are.
void TestDbLayer::parseSql_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("markers");

    QTest::newRow("colon and question forms")
        << "select * from P(:iname, ?IMINID)" << "select * from P(?, ?)" << QStringList{"INAME", "IMINID"} << 2;
    // ":Id" and "?id" are one parameter, so the row expects one name but two positions.
    QTest::newRow("repeated name, any case")
        << "where a = :Id or b = ?id" << "where a = ? or b = ?" << QStringList{"ID"} << 2;
    QTest::newRow("quoted string not scanned")
        << "select ':x', 'it''s :y' from t where c = :z" << "select ':x', 'it''s :y' from t where c = ?"
        << QStringList{"Z"} << 1;
    QTest::newRow("quoted identifier not scanned")
        << "select \"A:B\" from t where c = :c" << "select \"A:B\" from t where c = ?" << QStringList{"C"} << 1;
    QTest::newRow("comments not scanned")
        << "select 1 -- :a\nfrom t /* ?b */ where x = :x" << "select 1 -- :a\nfrom t /* ?b */ where x = ?"
        << QStringList{"X"} << 1;
    // Everything after an unclosed quote counts as the string, so :x is no marker and the text is
    // left unchanged.
    QTest::newRow("unterminated string")
        << "select 'abc :x" << "select 'abc :x" << QStringList{} << 0;
    // Upper-casing applies to Cyrillic names too: :имя becomes ИМЯ.
    QTest::newRow("cyrillic text kept") << "select 'Привет' from t where n = :имя"
                                        << "select 'Привет' from t where n = ?" << QStringList{"ИМЯ"} << 1;
}

void TestDbLayer::parseSql()
{
    QFETCH(QString, sql);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(int, markers);
    // names holds each parameter once, while positions holds one entry per marker.
    const ParsedSql p = qw::parseSql(sql);
    QCOMPARE(p.text, text);
    QCOMPARE(p.names, names);
    QCOMPARE(p.positions.size(), markers);
}

// Every character here has a single WIN1251 byte, so the encoded size equals the QString size. In
// "ok 日本" the first three characters map and 日 stands at index 3, which encode reports through bad
// while returning false.
void TestDbLayer::cp1251RoundTrip()
{
    const QString text = QStringLiteral("АБВГДЕЁЖЗ абвгдеёжз ЇїІіЎў № «—» €‰™");
    QByteArray bytes;
    QVERIFY(Cp1251::encode(text, &bytes));
    QCOMPARE(bytes.size(), text.size());
    QCOMPARE(Cp1251::decode(bytes), text);
    // Starting at -1 shows that it is encode that sets the index.
    qsizetype bad = -1;
    QVERIFY(!Cp1251::encode(QStringLiteral("ok 日本"), &bytes, &bad));
    QCOMPARE(bad, 3);
}

// The alias rolename is read back as "RoleName", so field lookup by name ignores case; the user
// and role values are compared trimmed.
void TestDbLayer::connectsWithRole()
{
    Fixture f;
    REQUIRE_FIXTURE(f);
    SqlCommand c(&f.db, &f.tr);
    c.setSql(QStringLiteral("select current_user as usr, current_role as rolename from rdb$database"));
    c.execQuery();
    QCOMPARE(c.field(0).asString().trimmed(), QStringLiteral("SYSDBA"));
    QCOMPARE(c.fieldByName(QStringLiteral("RoleName")).asString().trimmed(), QStringLiteral("KRV_ROLE"));
}

// :iminid appears twice but is listed once, and setParam with "iMinId" binds both markers. With
// "Ёлк" and a minimum of 1, the procedure gives exactly one row, oid 3.
void TestDbLayer::selectableProcedureWithNamedParameters()
{
    Fixture f;
    REQUIRE_FIXTURE(f);
    SqlCommand c(&f.db, &f.tr);
    c.setSql(QStringLiteral("select * from GET_PEOPLE(:iname, ?IMINID) where oid >= :iminid order by oid"));
    QCOMPARE(c.paramNames(), (QStringList{"INAME", "IMINID"}));
    c.setParam(QStringLiteral("INAME"), QStringLiteral("Ёлк"));
    c.setParam(QStringLiteral("iMinId"), 1);
    c.execQuery();
    QVERIFY(!c.eof());
    QCOMPARE(c.fieldByName(QStringLiteral("ONAME")).asString(), QStringLiteral("Ёлкин Фёдор"));
    QCOMPARE(c.fieldByName(QStringLiteral("oid")).asInteger(), 3);
    // next() returns false at the end and leaves eof() true.
    QVERIFY(!c.next());
    QVERIFY(c.eof());

    // Unset parameters are NULL: the procedure then returns everyone from 0 on.
    c.clearParams();
    c.setParam(QStringLiteral("iminid"), 2);
    c.execQuery();
    QStringList names;
    while (!c.eof()) {
        names << c.fieldByName(QStringLiteral("oname")).asString();
        c.next();
    }
    // With a minimum of 2 and a NULL name, the rows are oid 2 and oid 3 in that order.
    QCOMPARE(names, (QStringList{"Петрова Анна Сергеевна", "Ёлкин Фёдор"}));
    f.tr.commit();
}

// No parameter is set before the first execQuery, so ECHO receives NULL for both and reports it
// through OBNULL.
void TestDbLayer::nullsInAndOut()
{
    Fixture f;
    REQUIRE_FIXTURE(f);
    SqlCommand c(&f.db, &f.tr);
    c.setSql(QStringLiteral("execute procedure ECHO(?a, ?b)"));
    c.execQuery();
    QVERIFY(!c.eof());
    QVERIFY(c.fieldByName(QStringLiteral("OA")).isNull());
    QVERIFY(c.fieldByName(QStringLiteral("OB")).isNull());
    QVERIFY(c.fieldByName(QStringLiteral("OB")).value().isNull());
    QCOMPARE(c.fieldByName(QStringLiteral("OBNULL")).asInteger(), 1);

    // Values set once stay bound for later executions until they are changed or cleared.
    c.setParam(QStringLiteral("a"), QStringLiteral("Ответ"));
    c.setParam(QStringLiteral("b"), 42);
    c.execQuery();
    QCOMPARE(c.fieldByName(QStringLiteral("OA")).asString(), QStringLiteral("Ответ"));
    QCOMPARE(c.fieldByName(QStringLiteral("OB")).asInteger(), 42);
    QCOMPARE(c.fieldByName(QStringLiteral("OBNULL")).asInteger(), 0);

    // setNull affects only b; a keeps "Ответ".
    c.setNull(QStringLiteral("b"));
    c.execQuery();
    QCOMPARE(c.fieldByName(QStringLiteral("OBNULL")).asInteger(), 1);

    // Query reads the buffered row by name, also regardless of case ("BORN" for the column born).
    Query q(&f.db, &f.tr);
    q.setSql(QStringLiteral("select born, amount from people where id = 3"));
    q.open();
    QVERIFY(q.value(QStringLiteral("BORN")).isNull());
    QVERIFY(q.isNull(QStringLiteral("amount")));
}

// A text of at least 200 KiB characters and 200 KiB of random bytes, so that both blob kinds carry
// large values and binary data covering any byte value.
void TestDbLayer::blobsRoundTrip()
{
    Fixture f;
    REQUIRE_FIXTURE(f);
    QString text;
    while (text.size() < 200 * 1024)
        text += QStringLiteral("Строка текста с кириллицей {\\rtf1 ёЁ} %1\n").arg(text.size());
    QByteArray binary(200 * 1024, Qt::Uninitialized);
    for (auto& b : binary)
        b = static_cast<char>(QRandomGenerator::global()->bounded(256));

    SqlCommand ins(&f.db, &f.tr);
    ins.setSql(QStringLiteral("insert into people (id, note, data) values (:id, :note, :data)"));
    ins.setParam(QStringLiteral("id"), 10);
    ins.setParam(QStringLiteral("note"), text);
    ins.setParam(QStringLiteral("data"), binary);
    ins.execQuery();
    // The statements that follow run in a new transaction of the same Transaction object, as
    // commitClosesOpenCursor also shows.
    f.tr.commit();

    SqlCommand sel(&f.db, &f.tr);
    sel.setSql(QStringLiteral("select note, data from people where id = :id"));
    sel.setParam(QStringLiteral("id"), 10);
    sel.execQuery();
    QCOMPARE(sel.field(0).asString(), text);
    QCOMPARE(sel.field(1).asBytes(), binary);
    QCOMPARE(sel.field(1).value().toByteArray(), binary);
    sel.close();

    Query q(&f.db, &f.tr);
    q.setSql(QStringLiteral("select note, data from people where id = 10"));
    q.open();
    QCOMPARE(q.asString(QStringLiteral("note")), text);
    QCOMPARE(q.bytes(QStringLiteral("data")), binary);
    // Read as bytes, the text blob equals its WIN1251 encoding, which shows how text blobs are
    // stored.
    QByteArray expected;
    QVERIFY(Cp1251::encode(text, &expected));
    QCOMPARE(q.bytes(QStringLiteral("note")), expected);
    f.tr.commit();
}

// Each row gives a column of the people table, the value to bind and what reading it back must
// give: a date bound to a timestamp gets midnight, "7.25" becomes the number 7.25, and a float
// 1.5f comes back as the double 1.5.
void TestDbLayer::valueTypesRoundTrip_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("date") << "born" << QVariant(QDate(2016, 2, 29)) << QVariant(QDate(2016, 2, 29));
    QTest::newRow("timestamp") << "stamp" << QVariant(QDateTime(QDate(2024, 8, 1), QTime(13, 45, 7, 250)))
                               << QVariant(QDateTime(QDate(2024, 8, 1), QTime(13, 45, 7, 250)));
    QTest::newRow("date into timestamp") << "stamp" << QVariant(QDate(2024, 1, 2))
                                         << QVariant(QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    QTest::newRow("numeric") << "amount" << QVariant(1234.56) << QVariant(1234.56);
    QTest::newRow("numeric from text") << "amount" << QVariant(QStringLiteral("7.25")) << QVariant(7.25);
    QTest::newRow("double") << "ratio" << QVariant(0.1 + 0.2) << QVariant(0.1 + 0.2);
    QTest::newRow("float") << "hours" << QVariant(1.5f) << QVariant(1.5);
    QTest::newRow("smallint") << "flag" << QVariant(-3) << QVariant(-3);
    QTest::newRow("integer from text") << "flag" << QVariant(QStringLiteral("12")) << QVariant(12);
}

void TestDbLayer::valueTypesRoundTrip()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    Fixture f;
    REQUIRE_FIXTURE(f);
    SqlCommand c(&f.db, &f.tr);
    c.setSql(QStringLiteral("update people set %1 = :v where id = 1").arg(column));
    c.setParam(QStringLiteral("v"), value);
    c.execQuery();
    const QVariant got = f.scalar(QStringLiteral("select %1 from people where id = 1").arg(column));
    // Doubles are compared within 1e-9, so that 0.1 + 0.2 passes whatever its last bits are after
    // storage; other types must match in both type and value.
    if (expected.typeId() == QMetaType::Double)
        QVERIFY2(qAbs(got.toDouble() - expected.toDouble()) < 1e-9, qPrintable(got.toString()));
    else
        QCOMPARE(got, expected);
}

// How the value goes back: bind reads exactValue and binds it again; other edits only name; again
// sets the shown millisecond value back; date moves the day by one; changed sets 500 ms; old finds
// the row through the value as read.
void TestDbLayer::timesKeepTheEnginesPrecision_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");    // as the engine writes it, to 1/10000 s
    QTest::addColumn<QString>("how");       // how the value goes back
    QTest::addColumn<QString>("expected");  // stored afterwards
    const QString stamp = QStringLiteral("2024-08-01 10:00:00.1234");
    const QString clock = QStringLiteral("10:00:00.1234");
    QTest::newRow("timestamp read and bound again") << "stamp" << stamp << "bind" << stamp;
    QTest::newRow("time read and bound again") << "clock" << clock << "bind" << clock;
    QTest::newRow("timestamp beside an edited field") << "stamp" << stamp << "other" << stamp;
    QTest::newRow("time beside an edited field") << "clock" << clock << "other" << clock;
    QTest::newRow("timestamp shown, set again") << "stamp" << stamp << "again" << stamp;
    QTest::newRow("time shown, set again") << "clock" << clock << "again" << clock;
    QTest::newRow("timestamp's date changed") << "stamp" << stamp << "date" << "2024-08-02 10:00:00.1234";
    QTest::newRow("timestamp changed") << "stamp" << stamp << "changed" << "2024-08-01 10:00:00.5000";
    QTest::newRow("time changed") << "clock" << clock << "changed" << "10:00:00.5000";
    QTest::newRow("timestamp finds its row") << "stamp" << stamp << "old" << stamp;
    QTest::newRow("time finds its row") << "clock" << clock << "old" << clock;
}

// A TIME or TIMESTAMP goes back as the engine keeps it, to 1/10000 s, while callers of
// Query see QTime and QDateTime.
void TestDbLayer::timesKeepTheEnginesPrecision()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, how);
    QFETCH(QString, expected);
    Fixture f;
    REQUIRE_FIXTURE(f);
    SqlCommand c(&f.db, &f.tr);
    // Set as a literal so that the engine stores the full 1/10000 s, which QTime and QDateTime
    // cannot carry, since they stop at milliseconds.
    c.setSql(QStringLiteral("update people set %1 = '%2' where id = 1").arg(column, stored));
    c.execQuery();
    // Cast to varchar so the comparison sees the four fraction digits the engine keeps, for
    // example .1234.
    const auto storedNow = [&] {
        return f.scalar(QStringLiteral("select cast(%1 as varchar(24)) from people where id = 1").arg(column)).toString();
    };
    QCOMPARE(storedNow(), stored);
    const bool isStamp = column == QLatin1String("stamp");
    if (how == QLatin1String("bind")) {
        SqlCommand sel(&f.db, &f.tr);
        sel.setSql(QStringLiteral("select %1 from people where id = 1").arg(column));
        sel.execQuery();
        // exactValue is the value bound back unchanged in the "bind" case; the expected stored
        // text after the update is still .1234.
        const QVariant read = sel.field(0).exactValue();
        sel.close();
        c.setSql(QStringLiteral("update people set %1 = :v where id = 1").arg(column));
        c.setParam(QStringLiteral("v"), read);
        c.execQuery();
        QCOMPARE(storedNow(), expected);
        return;
    }
    Query q(&f.db, &f.tr);
    q.setSql(QStringLiteral("select id, name, %1 from people where id = 1").arg(column));
    // The three update statements are update, insert and delete; only the update is needed here.
    // For "old", :old_ names the column's value as read, so the WHERE clause finds the row only if
    // that value still matches the stored .1234.
    q.setUpdateSql({how == QLatin1String("old")
                        ? QStringLiteral("update people set name = :name where id = :old_id and %1 = :old_%1").arg(column)
                        : QStringLiteral("update people set name = :name, %1 = :%1 where id = :old_id").arg(column),
                    QString(), QString()});
    q.open();
    const QVariant shown = q.value(column);
    // Shown values stop at milliseconds: .1234 shows as 123 ms.
    QCOMPARE(shown.typeId(), isStamp ? QMetaType::QDateTime : QMetaType::QTime);
    QCOMPARE(isStamp ? shown.toDateTime().time() : shown.toTime(), QTime(10, 0, 0, 123));
    q.edit();
    if (how == QLatin1String("other") || how == QLatin1String("old"))
        q.setValue(QStringLiteral("name"), QStringLiteral("Иванов И. И."));
    else if (how == QLatin1String("again"))
        q.setValue(column, shown);
    else if (how == QLatin1String("date"))
        q.setValue(column, QDateTime(shown.toDateTime().date().addDays(1), shown.toDateTime().time()));
    else if (how == QLatin1String("changed"))
        q.setValue(column, isStamp ? QVariant(QDateTime(QDate(2024, 8, 1), QTime(10, 0, 0, 500)))
                                   : QVariant(QTime(10, 0, 0, 500)));
    // Only for "changed" and "date" may the stored value move; in the other cases the stored .1234
    // must survive a post that sends the column back.
    q.post();
    QCOMPARE(storedNow(), expected);
}

// A limit keeps at most that many rows: a statement with no more rows than the limit is
// read whole and says nothing; one with a single row more stops at the limit and says so.
void TestDbLayer::rowLimitKeepsAtMostTheLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("rows");     // the statement gives 1..rows
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("exceeded");

    QTest::newRow("no limit") << -1 << 5 << 5 << false;
    QTest::newRow("fewer rows than the limit") << 5 << 4 << 4 << false;
    QTest::newRow("exactly the limit") << 5 << 5 << 5 << false;
    QTest::newRow("one row over the limit") << 5 << 6 << 5 << true;
    // A limit of 0 keeps nothing; one row is then enough to set rowLimitExceeded, while no rows
    // leave it false. -1 sets no limit.
    QTest::newRow("limit of none, no rows") << 0 << 0 << 0 << false;
    QTest::newRow("limit of none, one row") << 0 << 1 << 0 << true;
}

void TestDbLayer::rowLimitKeepsAtMostTheLimit()
{
    QFETCH(int, limit);
    QFETCH(int, rows);
    QFETCH(int, kept);
    QFETCH(bool, exceeded);
    Fixture f;
    REQUIRE_FIXTURE(f);
    Query q(&f.db, &f.tr);
    // The recursive CTE counts 1..:rows, and the single parameter fills both markers. With rows 0
    // the anchor still makes 1, and the outer n <= 0 removes it, so the statement gives no rows.
    q.setSql(QStringLiteral("with recursive r (n) as (select 1 from rdb$database union all "
                            "select n + 1 from r where n < :rows) select n from r where n <= :rows order by n"));
    q.setParam(QStringLiteral("rows"), rows);
    // The limit is set before open, where the rows are fetched into the buffer.
    q.setRowLimit(limit);
    q.open();
    QCOMPARE(q.rowLimitExceeded(), exceeded);
    QCOMPARE(q.recordCount(), kept);
    // The rows kept are the first ones, in the statement's order.
    QList<int> got;
    for (q.first(); !q.eof(); q.next())
        got << q.asInteger(QStringLiteral("n"));
    QList<int> want;
    for (int i = 1; i <= kept; ++i)
        want << i;
    QCOMPARE(got, want);
}

// commitRetaining keeps the buffered query open and navigable; a full commit closes it, and any
// later read throws an error that speaks of the transaction.
void TestDbLayer::commitRetainingKeepsBufferedQuery()
{
    Fixture f;
    REQUIRE_FIXTURE(f);
    Query q(&f.db, &f.tr);
    q.setSql(QStringLiteral("select id, name from people order by id"));
    q.open();
    // The test database starts with three people, ids 1 to 3.
    QCOMPARE(q.recordCount(), 3);
    f.tr.commitRetaining();
    QVERIFY(q.isOpen());
    q.next();
    QCOMPARE(q.asString(QStringLiteral("name")), QStringLiteral("Петрова Анна Сергеевна"));
    QVERIFY(q.locate(QStringLiteral("ID"), 3));
    QCOMPARE(q.asString(QStringLiteral("NAME")), QStringLiteral("Ёлкин Фёдор"));

    f.tr.commit();
    QVERIFY(!q.isOpen());
    const QString err = errorOf([&] { q.value(QStringLiteral("name")); });
    QVERIFY2(err.contains(QStringLiteral("транзакция")), qPrintable(err));
}

// rollbackRetaining undoes the delete (2 rows back to 3) but leaves the transaction active for the
// next statements.
void TestDbLayer::rollbackRetainingUndoesChange()
{
    Fixture f;
    REQUIRE_FIXTURE(f);
    SqlCommand c(&f.db, &f.tr);
    c.setSql(QStringLiteral("delete from people where id = :id"));
    c.setParam(QStringLiteral("id"), 2);
    c.execQuery();
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from people")).toInt(), 2);
    f.tr.rollbackRetaining();
    QVERIFY(f.tr.active());
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from people")).toInt(), 3);
}

// A commit closes the command's open cursor as well: open() is false, reading a field throws, and
// next() returns false without failing.
void TestDbLayer::commitClosesOpenCursor()
{
    Fixture f;
    REQUIRE_FIXTURE(f);
    SqlCommand c(&f.db, &f.tr);
    c.setSql(QStringLiteral("select id from people order by id"));
    c.execQuery();
    QCOMPARE(c.field(0).asInteger(), 1);
    f.tr.commit();
    QVERIFY(!c.open());
    QString err = errorOf([&] { c.field(0).asInteger(); });
    QVERIFY2(err.contains(QStringLiteral("транзакция")), qPrintable(err));
    QVERIFY(!c.next());  // past the end: no row, no crash

    // The statement runs again in a new transaction.
    c.execQuery();
    QCOMPARE(c.field(0).asInteger(), 1);
    // A rollback invalidates the cursor in the same way; any nonempty error is accepted here.
    f.tr.rollback();
    err = errorOf([&] { c.field(0).asString(); });
    QVERIFY(!err.isEmpty());
}

// DELETE_PERSON with -1 raises its exception. The message must carry the exception's Russian text
// and its name E_REFUSED, a negative SQL code, and what() must be the same message in UTF-8 so the
// Cyrillic survives through std::exception.
void TestDbLayer::procedureExceptionTextArrivesIntact()
{
    Fixture f;
    REQUIRE_FIXTURE(f);
    SqlCommand c(&f.db, &f.tr);
    c.setSql(QStringLiteral("execute procedure DELETE_PERSON(?iid)"));
    c.setParam(QStringLiteral("iid"), -1);
    try {
        c.execQuery();
        QFAIL("the procedure should have raised its exception");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("Запись нельзя удалить: на неё ссылаются другие записи")),
                 qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("E_REFUSED")));
        QVERIFY(e.sqlCode() < 0);
        QCOMPARE(QString::fromUtf8(e.what()), e.message());
    }
    // The failed execute does not end the transaction, so it is rolled back here.
    f.tr.rollback();
}

// A failed statement leaves the transaction active with its earlier work: the insert of id 50
// stays until the rollback removes it.
void TestDbLayer::failedStatementLeavesTransactionUsable()
{
    Fixture f;
    REQUIRE_FIXTURE(f);
    SqlCommand c(&f.db, &f.tr);
    c.setSql(QStringLiteral("insert into people (id, name) values (:id, :name)"));
    c.setParam(QStringLiteral("id"), 50);
    c.setParam(QStringLiteral("name"), QStringLiteral("Новый"));
    c.execQuery();
    // Only id changes; name stays bound from the first execution.
    c.setParam(QStringLiteral("id"), 1);  // duplicate key
    const QString err = errorOf([&] { c.execQuery(); });
    // Either word in the duplicate-key message is accepted.
    QVERIFY2(err.contains(QStringLiteral("PRIMARY")) || err.contains(QStringLiteral("unique")), qPrintable(err));
    QVERIFY(f.tr.active());
    f.tr.rollback();
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from people where id = 50")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from people")).toInt(), 3);
}

// The name holds characters outside WIN1251, so the command is refused with a message that names
// the code page, and the row still reads its old value even inside the same transaction.
void TestDbLayer::textOutsideCodePageIsRefused()
{
    Fixture f;
    REQUIRE_FIXTURE(f);
    SqlCommand c(&f.db, &f.tr);
    c.setSql(QStringLiteral("update people set name = :name where id = 1"));
    c.setParam(QStringLiteral("name"), QStringLiteral("Иванов 日本"));
    const QString err = errorOf([&] { c.execQuery(); });
    QVERIFY2(err.contains(QStringLiteral("WIN1251")), qPrintable(err));
    QCOMPARE(f.scalar(QStringLiteral("select name from people where id = 1")).toString(),
             QStringLiteral("Иванов Иван Иванович"));
}

// Texts as schools paste them: a letter and its combining mark apart is stored as the
// composed letter the code page holds; a character it cannot hold is refused, named whole
// with its code point, together with the text it stands in, and nothing is written.
void TestDbLayer::pastedTexts_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("stored");  // empty: refused
    QTest::addColumn<QStringList>("said");
    // и followed by the combining breve U+0306 is stored as й; е followed by U+0308 becomes ё, so
    // the pasted names fit the code page.
    QTest::newRow("й as и and breve") << QStringLiteral("Андре\u0438\u0306") << QStringLiteral("Андрей")
                                      << QStringList{};
    QTest::newRow("й and ё apart") << QStringLiteral("Си\u0306сое\u0308в") << QStringLiteral("Сйсоёв") << QStringList{};
    // The stress mark has no composed form in the code page, so the text is refused, and the
    // message must name U+0301 and quote the whole text.
    QTest::newRow("stress mark") << QStringLiteral("Ива\u0301нов") << "" << QStringList{"U+0301", "Ива\u0301нов"};
    QTest::newRow("emoji") << QStringLiteral("Иванов \U0001F600 Иван") << ""
                           << QStringList{"«\U0001F600»", "U+1F600", "Иванов \U0001F600 Иван"};
    // Twenty copies of "Иванов " make 140 characters before the emoji; the message then quotes
    // only the end, opening with «… and closing on "Иванов 😀»".
    QTest::newRow("emoji in a long text") << QStringLiteral("Иванов ").repeated(20) + QStringLiteral("\U0001F600")
                                          << "" << QStringList{"U+1F600", "«…", "Иванов \U0001F600»"};
}

void TestDbLayer::pastedTexts()
{
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    QFETCH(QStringList, said);
    Fixture f;
    REQUIRE_FIXTURE(f);
    // The snapshot is taken before the statement, so the diff shows only what this statement
    // committed.
    const test::DbSnapshot before = test::DbSnapshot::take(f.db);
    SqlCommand c(&f.db, &f.tr);
    c.setSql(QStringLiteral("update people set name = :name where id = 1"));
    c.setParam(QStringLiteral("name"), pasted);
    const QString err = errorOf([&] { c.execQuery(); });
    // Commits whatever the transaction still holds, so that the snapshot, which sees only
    // committed data, reflects it.
    if (f.tr.active())
        f.tr.commit();
    const test::DbDiff d = test::DbSnapshot::take(f.db).diff(before);
    if (stored.isEmpty()) {
        for (const QString& part : said)
            QVERIFY2(err.contains(part), qPrintable(err));
        QVERIFY2(!err.contains(QLatin1String("D83D"), Qt::CaseInsensitive), qPrintable(err));
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
        return;
    }
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QCOMPARE(f.scalar(QStringLiteral("select name from people where id = 1")).toString(), stored);
    // An accepted text changes exactly one row of PEOPLE and nothing else.
    QCOMPARE(d.tableNames(), QStringList{QStringLiteral("PEOPLE")});
    QCOMPARE(d.table(QStringLiteral("PEOPLE")).changed.size(), 1);
}

// After a refused connection, the same Database object can be reconfigured and connected: first a
// missing file, whose error names the path, then an unknown parameter, then the right settings.
void TestDbLayer::refusedConnectionLeavesObjectReusable()
{
    test::TestDb file(QStringLiteral("dbtest"));
    QVERIFY2(file.ok(), qPrintable(file.error()));
    Database db;
    db.setDatabaseName(file.path() + QStringLiteral(".missing"));
    db.setParams(test::embeddedParams());
    const QString err = errorOf([&] { db.connect(); });
    QVERIFY2(!err.isEmpty(), "connecting to a missing file must fail");
    QVERIFY2(err.contains(QStringLiteral(".missing")), qPrintable(err));
    QVERIFY(!db.connected());

    db.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("bogus=1")});
    QVERIFY(!errorOf([&] { db.connect(); }).isEmpty());

    db.setDatabaseName(file.path());
    db.setParams(test::embeddedParams());
    db.connect();
    QVERIFY(db.connected());
}

void TestDbLayer::defaultActionOnDisconnect_data()
{
    QTest::addColumn<bool>("commit");
    QTest::addColumn<int>("rowsAfter");
    // With rollback, the deleted row comes back (3 rows); with commit, 2 remain.
    QTest::newRow("rollback") << false << 3;
    QTest::newRow("commit") << true << 2;
}

void TestDbLayer::defaultActionOnDisconnect()
{
    QFETCH(bool, commit);
    QFETCH(int, rowsAfter);
    Fixture f;
    REQUIRE_FIXTURE(f);
    f.tr.setDefaultAction(commit ? Transaction::Action::Commit : Transaction::Action::Rollback);
    SqlCommand c(&f.db, &f.tr);
    c.setSql(QStringLiteral("delete from people where id = 3"));
    c.execQuery();
    // Disconnecting ends the open transaction by its default action; the scalar after reconnecting
    // reads through a fresh transaction.
    f.db.disconnect();
    QVERIFY(!f.tr.active());
    f.db.connect();
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from people")).toInt(), rowsAfter);
}

namespace {

// A person's row, with the statements that write it back.
void readPerson(Query& q)
{
    q.setSql(QStringLiteral("select id, name, flag from people where id = :id"));
    q.setUpdateSql({QStringLiteral("update people set name = :name, flag = :flag where id = :old_id"),
                    QStringLiteral("insert into people (id, name, flag) values (:id, :name, :flag)"),
                    QStringLiteral("delete from people where id = :old_id")});
}

} // namespace

// The hooks record their order; beforePost refuses an empty name by throwing DbError, which stops
// the post.
void TestDbLayer::queryEditsThroughUpdateStatements()
{
    Fixture f;
    REQUIRE_FIXTURE(f);
    Query q(&f.db, &f.tr);
    readPerson(q);
    QStringList events;
    q.beforeEdit = [&](Query&) { events << "beforeEdit"; };
    q.beforePost = [&](Query& self) {
        events << "beforePost";
        if (self.asString(QStringLiteral("name")).isEmpty())
            throw DbError(QStringLiteral("Имя не заполнено"));
    };
    q.afterPost = [&](Query&) { events << "afterPost"; };
    q.afterCancel = [&](Query&) { events << "afterCancel"; };

    q.setParam(QStringLiteral("id"), 2);
    q.open();
    q.edit();
    q.setValue(QStringLiteral("NAME"), QStringLiteral("Петрова-Сидорова Анна"));
    q.setValue(QStringLiteral("flag"), 7);
    q.post();
    QCOMPARE(f.scalar(QStringLiteral("select name from people where id = 2")).toString(),
             QStringLiteral("Петрова-Сидорова Анна"));

    // A refused post keeps the row in editing with what the user typed.
    q.edit();
    q.setValue(QStringLiteral("name"), QString());
    QVERIFY(!errorOf([&] { q.post(); }).isEmpty());
    QCOMPARE(q.state(), Query::State::Edit);
    q.cancel();
    QCOMPARE(q.asString(QStringLiteral("name")), QStringLiteral("Петрова-Сидорова Анна"));

    // No person has id 77, so the reopened query is empty and the row is added through insert().
    q.setParam(QStringLiteral("id"), 77);
    q.open();
    QVERIFY(q.isEmpty());
    q.insert();
    q.setValue(QStringLiteral("id"), 77);
    q.setValue(QStringLiteral("name"), QStringLiteral("Добавленный"));
    q.post();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(f.scalar(QStringLiteral("select name from people where id = 77")).toString(),
             QStringLiteral("Добавленный"));
    // remove() runs the delete statement; the query is then empty and the row is gone from the
    // database.
    q.remove();
    QVERIFY(q.isEmpty());
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from people where id = 77")).toInt(), 0);
    // beforeEdit comes only from the two edit() calls, and the refused post gives beforePost with
    // no afterPost; insert and remove add no events here.
    QCOMPARE(events, (QStringList{"beforeEdit", "beforePost", "afterPost", "beforeEdit", "beforePost",
                                  "afterCancel", "beforePost", "afterPost"}));
}

// A post whose afterPost fails (the commit there refused) is not a post: the row stays in
// editing with what was typed, so the next post writes it; once that goes through, the
// database holds the row and nothing else changed.
void TestDbLayer::postedOnlyOnceAfterPostReturned_data()
{
    QTest::addColumn<bool>("insert");
    QTest::newRow("edited row") << false;
    QTest::newRow("inserted row") << true;
}

void TestDbLayer::postedOnlyOnceAfterPostReturned()
{
    QFETCH(bool, insert);
    Fixture f;
    REQUIRE_FIXTURE(f);
    Query q(&f.db, &f.tr);
    readPerson(q);
    bool refuse = true;
    // The first post fails in afterPost, after the write statement has already run; once refuse is
    // false, afterPost commits with commitRetaining.
    q.afterPost = [&](Query&) {
        if (refuse)
            throw DbError(QStringLiteral("I/O error during \"write\" operation: No space left on device"));
        f.tr.commitRetaining();
    };
    q.setParam(QStringLiteral("id"), insert ? 77 : 2);
    q.open();
    // Committing right after open makes the snapshot below and the query start from the same
    // committed state.
    f.tr.commitRetaining();
    const QString before = insert ? QString() : q.asString(QStringLiteral("name"));
    const test::DbSnapshot stored = test::DbSnapshot::take(f.db);
    if (insert) {
        q.insert();
        q.setValue(QStringLiteral("id"), 77);
    } else {
        q.edit();
    }
    q.setValue(QStringLiteral("name"), QStringLiteral("Записанная"));

    QVERIFY(!errorOf([&] { q.post(); }).isEmpty());
    QCOMPARE(q.state(), insert ? Query::State::Insert : Query::State::Edit);
    QVERIFY(q.modified());
    QCOMPARE(q.asString(QStringLiteral("name")), QStringLiteral("Записанная"));
    // A refused insert is not added to the buffer (0 rows); a refused edit keeps its row, whose
    // readValue is still the name as read before the edit.
    QCOMPARE(q.recordCount(), insert ? 0 : 1);
    if (!insert)
        QCOMPARE(q.readValue(QStringLiteral("name")).toString(), before);
    // The statement the failed post ran is undone here; the empty diff shows that nothing of it
    // stays in the database.
    f.tr.rollbackRetaining();
    QVERIFY(test::DbSnapshot::take(f.db).diff(stored).isEmpty());

    refuse = false;
    // The second post must write the row again; its commitRetaining makes the row visible to the
    // snapshot.
    q.post();
    QCOMPARE(q.state(), Query::State::Browse);
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.asString(QStringLiteral("name")), QStringLiteral("Записанная"));
    const QStringList changes = test::DbSnapshot::take(f.db).changes(stored);
    // Exactly one change line, the one that carries the new name, so the earlier attempt left no
    // second copy.
    QCOMPARE(changes.size(), 1);
    QVERIFY2(changes[0].contains(QStringLiteral("Записанная")), qPrintable(changes.join(QLatin1Char('\n'))));
}

// An edit or delete whose statement finds no row, or more than one, is refused: nothing
// of it stays in the transaction, the query keeps the edit as typed (or the row to
// delete), and no row is put back in place of one deleted elsewhere.
void TestDbLayer::postedWriteNeedsExactlyOneRow_data()
{
    QTest::addColumn<bool>("remove");           // delete the row instead of editing it
    // "other" connection (the server then reports a conflict with the row version this
    // transaction reads), "own" transaction (the statement finds no row), or none.
    QTest::addColumn<QString>("deletedBy");
    QTest::addColumn<QString>("where");         // how the update statements find the row
    QTest::addColumn<QString>("error");         // part of the message; empty: written

    const QString byId = QStringLiteral("id = :old_id");
    const QString fromId = QStringLiteral("id >= :old_id");  // rows 2 and 3
    QTest::newRow("edit of a row another connection deleted")
        << false << "other" << byId << "update conflicts";
    QTest::newRow("delete of a row another connection deleted")
        << true << "other" << byId << "update conflicts";
    QTest::newRow("edit of a row gone from the transaction")
        << false << "own" << byId << "её больше нет в базе данных";
    // fromId matches rows 2 and 3, so the update would change two rows and is refused, with that
    // count in the message.
    QTest::newRow("edit matching two rows") << false << "" << fromId << "записей: 2 вместо одной";
    QTest::newRow("edit of one row") << false << "" << byId << "";
    QTest::newRow("delete of a row gone from the transaction")
        << true << "own" << byId << "Запись не удалена: её больше нет";
    QTest::newRow("delete matching two rows") << true << "" << fromId << "удалила бы записей: 2 вместо одной";
    QTest::newRow("delete of one row") << true << "" << byId << "";
}

// Each row deletes row 2 in a different way, or not at all, then posts or removes through update
// statements that use where.
void TestDbLayer::postedWriteNeedsExactlyOneRow()
{
    QFETCH(bool, remove);
    QFETCH(QString, deletedBy);
    QFETCH(QString, where);
    QFETCH(QString, error);
    Fixture f;
    REQUIRE_FIXTURE(f);
    // Lists the people as "id:name" joined by commas in id order, for example "1:A,2:B,3:C".
    auto names = [&] {
        return f.scalar(QStringLiteral("select list(id || ':' || name, ',') from (select id, name from people "
                                       "order by id)")).toString();
    };
    const QString before = names();
    Query q(&f.db, &f.tr);
    q.setSql(QStringLiteral("select id, name from people where id = 2"));
    q.setUpdateSql({QStringLiteral("update people set name = :name where ") + where,
                    QStringLiteral("insert into people (id, name) values (:id, :name)"),
                    QStringLiteral("delete from people where ") + where});
    int written = 0;
    // written counts only writes that went through, since the hooks run only after a successful
    // post or delete.
    q.afterPost = q.afterDelete = [&](Query&) { ++written; };
    q.open();
    const QString typed = QStringLiteral("Изменённое имя");
    // A delete needs no edit; the row stays as it was read.
    if (!remove) {
        q.edit();
        q.setValue(QStringLiteral("name"), typed);
    }

    // "own" deletes row 2 in the query's own transaction, so the statement then finds no row;
    // "other" deletes and commits on a second connection after this transaction has read the row,
    // so the statement meets an update conflict.
    if (deletedBy == u"own") {
        SqlCommand c(&f.db, &f.tr);
        c.setSql(QStringLiteral("delete from people where id = 2"));
        c.execQuery();
    } else if (deletedBy == u"other") {
        Database db;
        db.setDatabaseName(f.file.path());
        db.setParams(test::embeddedParams());
        db.connect();
        Transaction tr(&db);
        SqlCommand c(&db, &tr);
        c.setSql(QStringLiteral("delete from people where id = 2"));
        c.execQuery();
        tr.commit();
    }
    // What the database looks like before the refused statement, to show afterwards that the
    // statement changed nothing.
    const QString afterDelete = names();

    const QString err = errorOf([&] { remove ? q.remove() : q.post(); });
    if (error.isEmpty()) {
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QCOMPARE(written, 1);
        QCOMPARE(q.state(), Query::State::Browse);
        f.tr.commit();
        // After a delete, the scalar finds no row and returns an invalid QVariant, whose
        // toString() is the empty QString().
        QCOMPARE(f.scalar(QStringLiteral("select name from people where id = 2")).toString(),
                 remove ? QString() : typed);
        return;
    }
    QVERIFY2(err.contains(error), qPrintable(err));
    QCOMPARE(written, 0);
    if (remove) {
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.asInteger(QStringLiteral("id")), 2);
    } else {
        QCOMPARE(q.state(), Query::State::Edit);
        QVERIFY(q.modified());
        QCOMPARE(q.asString(QStringLiteral("name")), typed);
    }
    // Nothing of the refused statement stays, and nothing comes back.
    QCOMPARE(names(), afterDelete);
    f.tr.commit();
    // With a deletion, row 2's entry and its comma leave the list: "1:A,2:B,3:C" becomes
    // "1:A,3:C".
    QCOMPARE(names(), deletedBy.isEmpty() ? before : QString(before).remove(QRegularExpression(QStringLiteral("2:[^,]*,"))));
    QVERIFY(!names().contains(typed));
}

// The tests of write paths rest on this comparison: a change of any column, a blob's
// content, an added or a removed row must each be reported, and an uncommitted change not.
void TestDbLayer::snapshotReportsEveryKindOfChange()
{
    // Connects with an empty role.
    Fixture f{QString()};
    REQUIRE_FIXTURE(f);
    const test::DbSnapshot before = test::DbSnapshot::take(f.db);
    QVERIFY2(test::DbSnapshot::take(f.db).diff(before).isEmpty(), "two readings of one state differ");

    // Started explicitly so that the first update runs inside a known transaction before the
    // uncommitted-change check.
    f.tr.start();
    SqlCommand c(&f.db, &f.tr);
    c.setSql(QStringLiteral("update people set amount = 12.51 where id = 1"));
    c.execQuery();
    QVERIFY2(test::DbSnapshot::take(f.db).diff(before).isEmpty(), "an uncommitted change is seen");
    c.setSql(QStringLiteral("update people set data = :d where id = 2"));
    c.setParam(QStringLiteral("d"), QByteArray("\x01\x02", 2));
    c.execQuery();
    c.setSql(QStringLiteral("delete from people where id = 3"));
    c.execQuery();
    c.setSql(QStringLiteral("insert into people (id, name) values (4, 'Новый')"));
    c.execQuery();
    f.tr.commit();

    const test::DbDiff d = test::DbSnapshot::take(f.db).diff(before);
    QCOMPARE(d.tableNames(), QStringList{QStringLiteral("PEOPLE")});
    const test::TableDiff people = d.table(QStringLiteral("PEOPLE"));
    QCOMPARE(people.added.size(), 1);
    // Rows are rendered with " | " between columns, so id 4 and its name start the added line.
    QVERIFY2(people.added[0].startsWith(QStringLiteral("4 | 'Новый'")), qPrintable(people.added[0]));
    QCOMPARE(people.removed.size(), 1);
    QVERIFY2(people.removed[0].startsWith(QStringLiteral("3 | 'Ёлкин Фёдор'")), qPrintable(people.removed[0]));
    QCOMPARE(people.changed.size(), 2);
    QVERIFY2(people.changed[0].second.contains(QStringLiteral("12.51")), qPrintable(d.text()));
    // Row 2's data was NULL before and a 2-byte blob after, which the diff renders as "blob:2:".
    QVERIFY2(people.changed[1].first.contains(QStringLiteral("| NULL |")), qPrintable(d.text()));
    QVERIFY2(people.changed[1].second.contains(QStringLiteral("blob:2:")), qPrintable(d.text()));

    // A blob of the same size with other bytes is a change too.
    const test::DbSnapshot withBlob = test::DbSnapshot::take(f.db);
    f.tr.start();
    c.setSql(QStringLiteral("update people set data = :d where id = 2"));
    c.setParam(QStringLiteral("d"), QByteArray("\x01\x03", 2));
    c.execQuery();
    f.tr.commit();
    QCOMPARE(test::DbSnapshot::take(f.db).diff(withBlob).table(QStringLiteral("PEOPLE")).changed.size(), 1);
}

// Connects through the test server by its network name with the password the server reports.
// mon$remote_protocol beginning with TCP shows the connection really went over the network rather
// than through the embedded engine.
void TestDbLayer::serverConnection()
{
    const test::TestServer server = test::TestServer::get();
    if (!server.running())
        QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
    test::TestDb file(QStringLiteral("dbtest"));
    QVERIFY2(file.ok(), qPrintable(file.error()));
    Database db;
    db.setDatabaseName(file.serverName());
    db.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + server.password,
                  QStringLiteral("lc_ctype=WIN1251"), QStringLiteral("sql_role_name=krv_role")});
    db.connect();
    Transaction tr(&db);
    SqlCommand c(&db, &tr);
    c.setSql(QStringLiteral("select p.oname, current_role, m.mon$remote_protocol from GET_PEOPLE(:n, null) p "
                            "cross join mon$attachments m where m.mon$attachment_id = current_connection"));
    c.setParam(QStringLiteral("n"), QStringLiteral("Пет"));
    c.execQuery();
    QCOMPARE(c.field(0).asString(), QStringLiteral("Петрова Анна Сергеевна"));
    QCOMPARE(c.field(1).asString().trimmed(), QStringLiteral("KRV_ROLE"));
    QVERIFY(c.field(2).asString().startsWith(QStringLiteral("TCP")));
    c.close();

    // A procedure exception keeps its text through the server too.
    c.setSql(QStringLiteral("execute procedure DELETE_PERSON(-5)"));
    const QString err = errorOf([&] { c.execQuery(); });
    QVERIFY2(err.contains(QStringLiteral("Запись нельзя удалить")), qPrintable(err));
    tr.rollback();
    db.disconnect();
}

void TestDbLayer::serverRefusesWrongPassword()
{
    const test::TestServer server = test::TestServer::get();
    if (!server.running())
        QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
    test::TestDb file(QStringLiteral("dbtest"));
    QVERIFY2(file.ok(), qPrintable(file.error()));
    Database db;
    db.setDatabaseName(file.serverName());
    // Prefixing "wrong" makes a password that differs from the server's.
    db.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=wrong") + server.password,
                  QStringLiteral("lc_ctype=WIN1251")});
    const QString err = errorOf([&] { db.connect(); });
    QVERIFY2(err.contains(QStringLiteral("user name and password are not defined")), qPrintable(err));
    // The refused connect is repeated to check the refusal's kind and its Russian sentence.
    try {
        db.connect();
    } catch (const DbError& e) {
        QCOMPARE(refusalOf(e), Refusal::Login);
        QVERIFY2(refusalText(e).startsWith(QStringLiteral("Сервер базы данных не принял имя пользователя или пароль.")),
                 qPrintable(refusalText(e)));
    }
    QVERIFY(!db.connected());
    // The same object then connects with the owner's parameters.
    db.setParams(test::serverOwnerParams());
    db.connect();
    QVERIFY(db.connected());

    // A server that does not listen: the client's own text, no crash.
    Database none;
    none.setDatabaseName(QStringLiteral("127.0.0.1/1:") + file.path());
    none.setParams(test::embeddedParams());
    QVERIFY(!errorOf([&] { none.connect(); }).isEmpty());
}

QTEST_GUILESS_MAIN(TestDbLayer)
#include "tst_db.moc"

void TestDbLayer::refusalsAreToldInRussian_data()
{
    // The statements run in order and the last one must be refused; the row gives the kind of
    // refusal and part of its sentence.
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("sentence");

    // The name has 14 characters and the field holds 10, so the sentence names both numbers.
    QTest::newRow("text longer than its field")
        << QStringList{QStringLiteral("insert into pets (id, owner, name) values (1, 1, 'Барсик-длинный')")}
        << int(Refusal::TooLong) << QStringLiteral("не более 10 знаков (введено 14)");
    QTest::newRow("a key already taken")
        << QStringList{QStringLiteral("insert into people (id, name) values (2, 'Второй')")}
        << int(Refusal::Duplicate) << QStringLiteral("уже есть в базе данных");
    QTest::newRow("a reference to a deleted row")
        << QStringList{QStringLiteral("insert into pets (id, owner, name) values (1, 999, 'Мурка')")}
        << int(Refusal::MissingTarget) << QStringLiteral("удалена");
    // The person gets a pet first, so deleting the person is refused because the pet still refers
    // to it.
    QTest::newRow("a row still referred to")
        << QStringList{QStringLiteral("insert into pets (id, owner, name) values (1, 1, 'Мурка')"),
                       QStringLiteral("delete from people where id = 1")}
        << int(Refusal::StillReferenced) << QStringLiteral("нельзя удалить");
    QTest::newRow("the database's own words")
        << QStringList{QStringLiteral("execute procedure DELETE_PERSON(-1)")}
        << int(Refusal::OwnWords) << QStringLiteral("Запись нельзя удалить: на неё ссылаются другие записи");
}

void TestDbLayer::refusalsAreToldInRussian()
{
    QFETCH(QStringList, statements);
    QFETCH(int, refusal);
    QFETCH(QString, sentence);
    Fixture f;
    REQUIRE_FIXTURE(f);
    SqlCommand c(&f.db, &f.tr);
    try {
        for (const QString& sql : statements) {
            c.setSql(sql);
            c.execQuery();
        }
        QFAIL("the engine should have refused the last statement");
    } catch (const DbError& e) {
        QCOMPARE(int(refusalOf(e)), refusal);
        // refusalText starts with the Russian sentence; except for OwnWords, it ends with the
        // engine's own message.
        const QString text = refusalText(e);
        QVERIFY2(refusalSentence(e).contains(sentence), qPrintable(text));
        QVERIFY2(text.startsWith(refusalSentence(e)), qPrintable(text));
        // The engine's own lines stay below the sentence as detail, except where the
        // database already speaks for itself.
        if (refusal == int(Refusal::OwnWords)) {
            QVERIFY2(!text.contains(QStringLiteral("E_REFUSED")), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("At procedure")), qPrintable(text));
        } else {
            QVERIFY2(text.endsWith(e.message()), qPrintable(text));
        }
    }
    f.tr.rollback();
}

// The fixture's transaction reads row 1 before the other connection changes and commits it, so its
// own update of that row then conflicts.
void TestDbLayer::updateConflictIsToldInRussian()
{
    Fixture a;
    REQUIRE_FIXTURE(a);
    Database other;
    other.setDatabaseName(a.file.path());
    other.setParams(test::embeddedParams(QStringLiteral("KRV_ROLE")));
    other.connect();
    // This workstation's transaction sees the row as it was; the other one changes it and
    // commits meanwhile.
    QCOMPARE(a.scalar(QStringLiteral("select name from people where id = 1")).toString(),
             QStringLiteral("Иванов Иван Иванович"));
    Transaction otherTr(&other);
    SqlCommand change(&other, &otherTr);
    change.setSql(QStringLiteral("update people set name = 'Изменено' where id = 1"));
    change.execQuery();
    otherTr.commit();

    SqlCommand c(&a.db, &a.tr);
    c.setSql(QStringLiteral("update people set name = 'Мое' where id = 1"));
    // Returns the Russian text for a conflict, "wrong kind: " with the message for any other
    // refusal, and an empty string if the update went through, so that the checks below fail in
    // both wrong cases.
    const QString text = [&] {
        try {
            c.execQuery();
        } catch (const DbError& e) {
            return refusalOf(e) == Refusal::Conflict ? refusalText(e) : QStringLiteral("wrong kind: ") + e.message();
        }
        return QString();
    }();
    // Repeating it in this snapshot would meet the same conflict: the row must be read anew.
    QVERIFY2(text.startsWith(QStringLiteral("Эту запись изменяет или уже изменила другая рабочая станция; изменение "
                                            "здесь не записано. Откройте запись заново")),
             qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("повторите")), qPrintable(text));
    a.tr.rollback();
}

void TestDbLayer::lockHeldElsewhereIsWaitedForAFewSeconds_data()
{
    QTest::addColumn<bool>("save");  // a save's transaction (setWrite), else one as the programs start it
    QTest::newRow("transaction as started by default") << false;
    QTest::newRow("a save's transaction") << true;
}

// Another workstation holds the row (its change not committed yet) and does not finish:
// this workstation's write of the row waits a few seconds at most, then is refused as a
// conflict in Russian, and this workstation goes on.
void TestDbLayer::lockHeldElsewhereIsWaitedForAFewSeconds()
{
    QFETCH(bool, save);
    Fixture a;
    REQUIRE_FIXTURE(a);
    HeldElsewhere other(a.file.path(), QStringLiteral("update people set name = 'Держит' where id = 1"));
    // A transaction apart from the fixture's, so that only this write waits on the held row.
    Transaction tr(&a.db);
    if (save)
        tr.setWrite();
    SqlCommand c(&a.db, &tr);
    c.setSql(QStringLiteral("update people set name = 'Мое' where id = 1"));
    QElapsedTimer waited;
    waited.start();
    // The write runs on a worker thread so that this thread can bound the wait at kWriteLockWait
    // plus 10 seconds instead of blocking until the lock is released.
    auto write = std::async(std::launch::async, [&] {
        try {
            tr.start();
            c.execQuery();
        } catch (const DbError& e) {
            return refusalOf(e) == Refusal::Conflict ? refusalText(e) : QStringLiteral("wrong kind: ") + e.message();
        }
        return QStringLiteral("written");
    });
    const bool ended =
        write.wait_for(std::chrono::seconds(Transaction::kWriteLockWait + 10)) == std::future_status::ready;
    const qint64 ms = waited.elapsed();
    // Lets a write still waiting go on, so that a failure ends the test instead of hanging it.
    other.tr.rollback();
    const QString text = write.get();
    // Rolled back only if the write left it active.
    if (tr.active())
        tr.rollback();
    QVERIFY2(ended, qPrintable(QStringLiteral("still waiting after %1 ms").arg(ms)));
    QVERIFY2(text.startsWith(QStringLiteral("Эту запись изменяет или уже изменила другая рабочая станция; изменение "
                                            "здесь не записано. Откройте запись заново")),
             qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("повторите")), qPrintable(text));
    // Read through the fixture's transaction: the held change was rolled back and the refused one
    // wrote nothing, so the name is the original.
    QCOMPARE(a.scalar(QStringLiteral("select name from people where id = 1")).toString(),
             QStringLiteral("Иванов Иван Иванович"));
    a.tr.commit();
}

// A read-only transaction left open shows what another workstation stored since it began,
// and does not wait for a change another workstation has not committed yet.
void TestDbLayer::readOnlyTransactionShowsWhatIsStoredNow()
{
    Fixture a;
    REQUIRE_FIXTURE(a);
    Transaction reads(&a.db);
    // The read-only transaction stays open across the other workstation's commit; stored() closes
    // its cursor after each reading.
    reads.setReadOnly(true);
    SqlCommand c(&a.db, &reads);
    const auto stored = [&] {
        c.setSql(QStringLiteral("select name from people where id = 1"));
        c.execQuery();
        const QString name = c.field(0).asString();
        c.close();
        return name;
    };
    reads.start();
    QCOMPARE(stored(), QStringLiteral("Иванов Иван Иванович"));
    test::execAsOtherWorkstation(a.file.path(), QStringLiteral("update people set name = 'Изменено' where id = 1"));
    QCOMPARE(stored(), QStringLiteral("Изменено"));

    // An uncommitted change elsewhere must not be seen, and the reading must return within one
    // second instead of waiting on the lock.
    HeldElsewhere other(a.file.path(), QStringLiteral("update people set name = 'Не сохранено' where id = 1"));
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(stored(), QStringLiteral("Изменено"));
    QVERIFY2(waited.elapsed() < 1000, qPrintable(QString::number(waited.elapsed())));
    other.tr.rollback();
    reads.commit();
}

void TestDbLayer::connectionRefusalsAreToldInRussian_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("missing file") << QStringLiteral("missing") << int(Refusal::NoFile)
                                  << QStringLiteral("Файл базы данных не найден");
    QTest::newRow("no server at the port") << QStringLiteral("closed port") << int(Refusal::Network)
                                           << QStringLiteral("Нет связи с сервером базы данных");
    // The server tells the operating system's error as its text, not its number.
    QTest::newRow("missing file through the server") << QStringLiteral("missing on the server") << int(Refusal::NoFile)
                                                     << QStringLiteral("Файл базы данных не найден");
}

void TestDbLayer::connectionRefusalsAreToldInRussian()
{
    QFETCH(QString, where);
    QFETCH(int, refusal);
    QFETCH(QString, sentence);
    test::TestDb file(QStringLiteral("dbtest"));
    QVERIFY2(file.ok(), qPrintable(file.error()));
    Database db;
    db.setParams(test::embeddedParams());
    // "missing" is a file that does not exist; "missing on the server" is the same path through
    // the server with the owner's parameters; otherwise, a port with no server.
    if (where == QLatin1String("missing")) {
        db.setDatabaseName(file.path() + QStringLiteral(".missing"));
    } else if (where == QLatin1String("missing on the server")) {
        const test::TestServer server = test::TestServer::get();
        if (!server.running())
            QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
        db.setDatabaseName(file.serverName() + QStringLiteral(".missing"));
        db.setParams(test::serverOwnerParams());
    } else {
        // Port 1 is a privileged port nothing of a school listens on.
        db.setDatabaseName(QStringLiteral("127.0.0.1/1:") + file.path());
    }
    try {
        db.connect();
        QFAIL("the connection should have been refused");
    } catch (const DbError& e) {
        QCOMPARE(int(refusalOf(e)), refusal);
        // The sentence comes first and the engine's message ends the text as detail.
        QVERIFY2(refusalText(e).startsWith(sentence), qPrintable(refusalText(e)));
        QVERIFY2(refusalText(e).endsWith(e.message()), qPrintable(refusalText(e)));
    }
}

// Conditions a test cannot bring about here (the tests may run as root, who writes any
// file; the disk is not full), as the engine reports them.
void TestDbLayer::engineStatusesAreToldInRussian_data()
{
    QTest::addColumn<QList<qlonglong>>("vector");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("sentence");
    // Static arrays, so their addresses stay valid after this function returns, because the
    // vectors carry string arguments as pointers cast to integers.
    static const char readWrite[] = "read-write";
    static const char database[] = "database";
    static const char file[] = "/srv/school/model.fdb";
    static const char write[] = "write";
    const auto text = [](const char* t) { return qlonglong(reinterpret_cast<intptr_t>(t)); };
    // A status vector alternates a kind and a value, for example isc_arg_string followed by a
    // string's address, and ends with isc_arg_end.
    QTest::newRow("read-only database file")
        << QList<qlonglong>{isc_arg_gds, isc_no_priv, isc_arg_string, text(readWrite), isc_arg_string,
                            text(database), isc_arg_string, text(file), isc_arg_end}
        << int(Refusal::ReadOnlyFile) << QStringLiteral("Файл базы данных доступен только для чтения");
    QTest::newRow("no right on a table")
        << QList<qlonglong>{isc_arg_gds, isc_no_priv, isc_arg_string, text("UPDATE"), isc_arg_string,
                            text("TABLE"), isc_arg_string, text("PEOPLE"), isc_arg_end}
        << int(Refusal::NoRight) << QStringLiteral("У пользователя нет права");
    // isc_arg_unix carries the system error number, here ENOSPC.
    QTest::newRow("full disk")
        << QList<qlonglong>{isc_arg_gds, isc_io_error, isc_arg_string, text(write), isc_arg_string, text(file),
                            isc_arg_gds, isc_io_write_err, isc_arg_unix, ENOSPC, isc_arg_end}
        << int(Refusal::NoSpace) << QStringLiteral("На диске нет свободного места");
    // Through a server the system's error comes as the server's text for it: a Linux
    // server's, a Windows server's.
    static const char noSpace[] = "No space left on device";
    static const char noSpaceWindows[] = "There is not enough space on the disk.";
    static const char readOnly[] = "Read-only file system";
    static const char noFile[] = "No such file or directory";
    static const char denied[] = "Permission denied";
    static const char open[] = "open";
    // The operation and the file, then the specific code and the server's text for the system
    // error; the kind of refusal must come from that text, since the same code is paired with
    // different texts here.
    const auto fromServer = [text](const char* operation, long error, const char* said) {
        return QList<qlonglong>{isc_arg_gds, isc_io_error, isc_arg_string, text(operation), isc_arg_string, text(file),
                                isc_arg_gds, error, isc_arg_interpreted, text(said), isc_arg_end};
    };
    QTest::newRow("full disk, through a server") << fromServer(write, isc_io_write_err, noSpace)
                                                 << int(Refusal::NoSpace) << QStringLiteral("На диске нет свободного места");
    QTest::newRow("full disk, through a Windows server")
        << fromServer(write, isc_io_write_err, noSpaceWindows) << int(Refusal::NoSpace)
        << QStringLiteral("На диске нет свободного места");
    QTest::newRow("read-only disk, through a server") << fromServer(write, isc_io_write_err, readOnly)
                                                      << int(Refusal::ReadOnlyFile)
                                                      << QStringLiteral("Файл базы данных доступен только для чтения");
    QTest::newRow("missing file, through a server") << fromServer(open, isc_io_open_err, noFile)
                                                    << int(Refusal::NoFile)
                                                    << QStringLiteral("Файл базы данных не найден");
    QTest::newRow("file closed to the server") << fromServer(open, isc_io_open_err, denied) << int(Refusal::NoAccess)
                                               << QStringLiteral("Нет доступа к файлу базы данных");
    QTest::newRow("server stopped while working")
        << QList<qlonglong>{isc_arg_gds, isc_att_shutdown, isc_arg_end}
        << int(Refusal::ConnectionLost) << QStringLiteral("Связь с сервером базы данных прервалась");
    QTest::newRow("connection broken while reading")
        << QList<qlonglong>{isc_arg_gds, isc_network_error, isc_arg_string, text("school-server"), isc_arg_gds,
                            isc_net_read_err, isc_arg_end}
        << int(Refusal::ConnectionLost) << QStringLiteral("Связь с сервером базы данных прервалась");
}

void TestDbLayer::engineStatusesAreToldInRussian()
{
    QFETCH(QList<qlonglong>, vector);
    QFETCH(int, refusal);
    QFETCH(QString, sentence);
    // Copies the values into an ISC_STATUS array, so that throwStatus raises the DbError the
    // engine would.
    std::vector<ISC_STATUS> status(vector.begin(), vector.end());
    try {
        throwStatus(status.data());
    } catch (const DbError& e) {
        QCOMPARE(int(refusalOf(e)), refusal);
        QVERIFY2(refusalText(e).startsWith(sentence), qPrintable(refusalText(e)));
        QVERIFY2(refusalText(e).endsWith(e.message()), qPrintable(refusalText(e)));
    }
}
