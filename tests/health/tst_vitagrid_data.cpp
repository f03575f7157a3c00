// The health data module: periods, colours, the name list over the health database and
// the procedures behind it.
#include "health/TdmData.h"
#include "platform/db/DbError.h"
#include "tests/support/TestDb.h"

#include <QtTest>

// Tests the health data class TdmData in two layers. The first layer is pure helpers that map
// dates to half-year periods, caption those periods and compute display colours. The second is
// calls backed by the database, where each test or data row builds its own fresh health test
// database through qw::test::TestDb. Those tests connect a TdmData and change the file through
// separate connections opened by exec and scalar. They then read back through LoadNames, the
// grouped value query, ReadSchoolRooms or Read, and compare the results. Since each database is
// fresh, inserts made in one row never reach another, even when rows reuse the same ids.
class TestVitagridData : public QObject {
    Q_OBJECT

private slots:
    void dateToPeriod_data();
    void dateToPeriod();
    void periodCaption_data();
    void periodCaption();
    void findOrAddPeriod();
    void levelColor_data();
    void levelColor();
    void lightenColor_data();
    void lightenColor();
    void groupColor_data();
    void groupColor();

    void connectFailureRaises();
    void connectSetsDesignedParameters();
    void nameChain();
    void loadNamesEmptyAndFailing();
    void readsSeeOtherWorkstations();
    void valuesByPeriod_data();
    void valuesByPeriod();
    void valueTableRefusesWrongValues_data();
    void valueTableRefusesWrongValues();
    void completenessBalls();
    void completeBallCountsWhatAnExaminationNeeds_data();
    void completeBallCountsWhatAnExaminationNeeds();
    void namesInRussianOrder_data();
    void namesInRussianOrder();

private:
    // A second attachment to the same file, as another workstation would have.
    static void exec(const QString& path, const QString& sql);
    // Runs a query on its own connection and returns the first column of the first row as an
    // integer, or -1 when the query yields no rows.
    static int scalar(const QString& path, const QString& sql);
};

// Each call opens its own connection and transaction and commits before returning, so the change
// is visible to a TdmData that reads afterwards. When the statement fails, the qw::DbError leaves
// before the commit, which is how valueTableRefusesWrongValues sees a refusal.
void TestVitagridData::exec(const QString& path, const QString& sql)
{
    qw::Database db;
    db.setDatabaseName(path);
    db.setParams(qw::test::embeddedParams());
    db.connect();
    qw::Transaction tr(&db);
    qw::SqlCommand c(&db, &tr);
    c.setParamCheck(false);  // the statements are literal, blocks with variables included
    c.setSql(sql);
    c.execQuery();
    tr.commit();
}

int TestVitagridData::scalar(const QString& path, const QString& sql)
{
    qw::Database db;
    db.setDatabaseName(path);
    db.setParams(qw::test::embeddedParams());
    db.connect();
    qw::Transaction tr(&db);
    qw::SqlCommand c(&db, &tr);
    c.setSql(sql);
    c.execQuery();
    // eof straight after execQuery means no row came back; -1 lies outside the balls 0 to 3 that
    // callers compare against.
    const int v = c.eof() ? -1 : c.field(0).asInteger();
    c.close();
    tr.commit();
    return v;
}

// The rows pin the month boundary: July still belongs to season 0, August starts season 1. The
// year stays the calendar year of the date, so January 2025 is spring 2025, not part of autumn
// 2024.
void TestVitagridData::dateToPeriod_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("season");
    QTest::addColumn<int>("year");
    QTest::newRow("31 July is spring") << QDate(2024, 7, 31) << 0 << 2024;
    QTest::newRow("1 August is autumn") << QDate(2024, 8, 1) << 1 << 2024;
    QTest::newRow("January is spring of its year") << QDate(2025, 1, 15) << 0 << 2025;
    QTest::newRow("31 December") << QDate(2025, 12, 31) << 1 << 2025;
}

void TestVitagridData::dateToPeriod()
{
    QFETCH(QDate, date);
    QFETCH(int, season);
    QFETCH(int, year);
    const THealthPeriod p = TdmData::DateToPeriod(date);
    QCOMPARE(int(p.Season), season);
    QCOMPARE(p.Year, year);
}

void TestVitagridData::periodCaption_data()
{
    // Season values other than 0 and 1 fall back to the unknown caption, as the season 2 row
    // checks.
    QTest::addColumn<int>("season");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("caption");
    QTest::newRow("spring") << 0 << 2025 << QStringLiteral("Весна 2025 года");
    QTest::newRow("autumn") << 1 << 2024 << QStringLiteral("Осень 2024 года");
    QTest::newRow("season 2") << 2 << 2024 << QStringLiteral("Неизвестно");
}

void TestVitagridData::periodCaption()
{
    QFETCH(int, season);
    QFETCH(int, year);
    QFETCH(QString, caption);
    // THealthPeriod takes the season first, then the year; the season is narrowed to std::uint8_t
    // to match its field.
    QCOMPARE(TdmData::PeriodCaption(THealthPeriod{std::uint8_t(season), year}), caption);
}

// FindOrAddPeriod returns the index of the entry holding the date's period, or -1 when none
// matches and adding is off. With adding on, a missing period is appended and its new index
// returned. October and December 2024 are both autumn 2024, so the second lookup finds index 0
// instead of adding. March 2024 is spring 2024, a new entry at index 1.
void TestVitagridData::findOrAddPeriod()
{
    THealthPeriodList list;
    QCOMPARE(TdmData::FindOrAddPeriod(list, QDate(2024, 10, 1), false), -1);
    QCOMPARE(list.size(), std::size_t(0));
    QCOMPARE(TdmData::FindOrAddPeriod(list, QDate(2024, 10, 1), true), 0);
    QCOMPARE(list.size(), std::size_t(1));
    QCOMPARE(TdmData::FindOrAddPeriod(list, QDate(2024, 12, 20), true), 0);
    QCOMPARE(TdmData::FindOrAddPeriod(list, QDate(2024, 3, 20), true), 1);
    QCOMPARE(list.size(), std::size_t(2));
    // Empty entries are skipped, not taken for a match.
    list.insert(list.begin(), nullptr);
    // After the null goes in front, spring 2024 sits at index 2. March 2023 is spring 2023, which
    // was never added, so the last lookup without adding gives -1.
    QCOMPARE(TdmData::FindOrAddPeriod(list, QDate(2024, 3, 1), false), 2);
    QCOMPARE(TdmData::FindOrAddPeriod(list, QDate(2023, 3, 1), false), -1);
}

void TestVitagridData::levelColor_data()
{
    // Levels 1 to 7 run from red to green, 0 and 8 give white and -1 black. The values keep red in
    // the low byte: the red row is 0x1E1EE5, with E5 last.
    QTest::addColumn<int>("level");
    QTest::addColumn<uint>("color");
    QTest::newRow("-1 black") << -1 << 0x000000u;
    QTest::newRow("0 white") << 0 << 0xFFFFFFu;
    QTest::newRow("1 red") << 1 << 0x1E1EE5u;
    QTest::newRow("4") << 4 << 0x1ECBE5u;
    QTest::newRow("7 green") << 7 << 0x1EE522u;
    QTest::newRow("8 white") << 8 << 0xFFFFFFu;
}

void TestVitagridData::levelColor()
{
    QFETCH(int, level);
    QFETCH(uint, color);
    QCOMPARE(uint(TdmData::LevelColor(level)), color);
}

void TestVitagridData::lightenColor_data()
{
    // Each channel moves toward 255 by the given percent of its remaining distance, rounded to
    // nearest. For 30% on 0xD98759 the high byte 0xD9 = 217 gains 38 * 0.3 = 11.4, giving 228 =
    // 0xE4. The low byte 0x59 = 89 gains 166 * 0.3 = 49.8, giving 139 = 0x8B. Black at 50% gives
    // 127.5, rounded up to 0x80.
    QTest::addColumn<uint>("color");
    QTest::addColumn<int>("percent");
    QTest::addColumn<uint>("result");
    QTest::newRow("30%") << 0xD98759u << 30 << 0xE4AB8Bu;
    QTest::newRow("0% unchanged") << 0xD98759u << 0 << 0xD98759u;
    QTest::newRow("100% white") << 0xD98759u << 100 << 0xFFFFFFu;
    QTest::newRow("black 50% rounds halves up") << 0x000000u << 50 << 0x808080u;
    // Above 100 the channel wraps: 0 + 255 * 200 / 100 = 510, mod 256 = 254.
    QTest::newRow("200% wraps") << 0x000000u << 200 << 0xFEFEFEu;
}

void TestVitagridData::lightenColor()
{
    QFETCH(uint, color);
    QFETCH(int, percent);
    QFETCH(uint, result);
    // percent is narrowed to std::uint8_t, which holds the 200 of the wrapping row unchanged.
    QCOMPARE(uint(TdmData::LightenColor(color, std::uint8_t(percent))), result);
}

void TestVitagridData::groupColor_data()
{
    // Group 0 takes the base colour 0xD98759 and group 1 its 30% lightening. The n = 9 row takes
    // its expected value from LightenColor itself, so it checks only that GroupColor picks 14% for
    // that group, not the arithmetic.
    QTest::addColumn<int>("n");
    QTest::addColumn<uint>("result");
    QTest::newRow("0 base") << 0 << 0xD98759u;
    QTest::newRow("1") << 1 << 0xE4AB8Bu;
    QTest::newRow("9 wraps to 14%") << 9 << uint(TdmData::LightenColor(0xD98759, 14));
}

void TestVitagridData::groupColor()
{
    QFETCH(int, n);
    QFETCH(uint, result);
    QCOMPARE(uint(TdmData::GroupColor(n)), result);
}

void TestVitagridData::connectFailureRaises()
{
    // The path does not exist, so ConnectDatabase must throw qw::DbError and leave the connection
    // closed.
    TdmData dm;
    QVERIFY_THROWS_EXCEPTION(qw::DbError, dm.ConnectDatabase(QStringLiteral("/nonexistent/health.fdb"),
                                                             QStringLiteral("sysdba"), QStringLiteral("958")));
    QVERIFY(!dm.IBDatabase.connected());
}

void TestVitagridData::connectSetsDesignedParameters()
{
    qw::test::TestDb db(QStringLiteral("health"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TdmData dm;
    dm.ConnectDatabase(db.path(), QStringLiteral("sysdba"), QStringLiteral("958"));
    QVERIFY(dm.IBDatabase.connected());
    // The comparison is against an exact list, so order matters: user name, password, the WIN1251
    // character set, then the vitarole role.
    QCOMPARE(dm.IBDatabase.params(),
             QStringList({QStringLiteral("user_name=sysdba"), QStringLiteral("password=958"),
                          QStringLiteral("lc_ctype=WIN1251"), QStringLiteral("sql_role_name=vitarole")}));
    // The default transaction must fall back to rollback rather than commit.
    QCOMPARE(dm.trnDefault.defaultAction(), qw::Transaction::Action::Rollback);
}

void TestVitagridData::nameChain()
{
    // LoadNames walks three levels: level 0 lists the parallels, level 1 the classes of a parallel
    // id, level 2 the pupils of a class id. Each call replaces Names and records the id it was
    // given as ParallelId or ClassId. The level-2 call keeps the ParallelId set before.
    qw::test::TestDb db(QStringLiteral("health"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TdmData dm;
    dm.ConnectDatabase(db.path(), QStringLiteral("sysdba"), QStringLiteral("958"));

    dm.LoadNames(0, 0);
    QCOMPARE(dm.Names.size(), std::size_t(4));
    QCOMPARE(dm.Names[0].Name, QStringLiteral("1 параллель"));
    const int parallel = dm.Names[0].Id;

    dm.LoadNames(parallel, 1);
    QCOMPARE(dm.ParallelId, parallel);
    QCOMPARE(dm.Names.size(), std::size_t(2));
    QCOMPARE(dm.Names[0].Name, QStringLiteral("1А"));
    QCOMPARE(dm.Names[1].Name, QStringLiteral("1Б"));
    const int klass = dm.Names[1].Id;

    dm.LoadNames(klass, 2);
    QCOMPARE(dm.ClassId, klass);
    QCOMPARE(dm.ParallelId, parallel);
    QCOMPARE(dm.Names.size(), std::size_t(7));
    QStringList names;
    for (const TNamesObject& n : dm.Names)
        names << n.Name;
    // The pupils must already come back in case-insensitive order, so sorting a copy must leave
    // the order unchanged.
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    QCOMPARE(names, sorted);
    QCOMPARE(dm.GetNameById(dm.Names[3].Id), dm.Names[3].Name);
    // parallel * 1000 + 77 is an id absent from the pupil list; GetNameById answers an unknown id
    // with an empty string.
    QCOMPARE(dm.GetNameById(parallel * 1000 + 77), QString());
    // Reads leave no transaction behind.
    QVERIFY(!dm.trnDefault.active());
}

void TestVitagridData::loadNamesEmptyAndFailing()
{
    qw::test::TestDb db(QStringLiteral("health"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TdmData dm;
    dm.ConnectDatabase(db.path(), QStringLiteral("sysdba"), QStringLiteral("958"));
    dm.LoadNames(0, 0);
    QVERIFY(!dm.Names.empty());
    dm.LoadNames(999, 1);  // no such parallel
    // An unknown parallel yields an empty list, yet ParallelId still takes the requested id.
    QVERIFY(dm.Names.empty());
    QCOMPARE(dm.ParallelId, 999);

    dm.LoadNames(0, 0);
    // A closed connection opens again on the next read: while the file is out of reach
    // the read fails and leaves the list empty, once it is back the read succeeds.
    dm.IBDatabase.disconnect();
    const QString path = dm.IBDatabase.databaseName();
    // Changing the path after the disconnect makes the reconnect inside LoadNames fail.
    dm.IBDatabase.setDatabaseName(path + QStringLiteral(".moved"));
    QVERIFY_THROWS_EXCEPTION(qw::DbError, dm.LoadNames(0, 0));
    QVERIFY(dm.Names.empty());
    QVERIFY(!dm.trnDefault.active());
    dm.IBDatabase.setDatabaseName(path);
    dm.LoadNames(0, 0);
    QCOMPARE(dm.Names.size(), std::size_t(4));
}

void TestVitagridData::readsSeeOtherWorkstations()
{
    // The parallel is added through a separate committed connection, and the second LoadNames must
    // see it, so TdmData cannot keep one snapshot across reads. The new parallel has the highest
    // num and is expected last.
    qw::test::TestDb db(QStringLiteral("health"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TdmData dm;
    dm.ConnectDatabase(db.path(), QStringLiteral("sysdba"), QStringLiteral("958"));
    dm.LoadNames(0, 0);
    QCOMPARE(dm.Names.size(), std::size_t(4));
    exec(db.path(), QStringLiteral("insert into vg_parallels (id, num, name) values (5, 5, '5 параллель')"));
    dm.LoadNames(0, 0);
    QCOMPARE(dm.Names.size(), std::size_t(5));
    QCOMPARE(dm.Names.back().Name, QStringLiteral("5 параллель"));
}

void TestVitagridData::valuesByPeriod_data()
{
    // The query takes the period as 1 for spring and 2 for autumn, unlike THealthPeriod's seasons
    // 0 and 1. Period 3, and a year without values, both give no rows; an invalid date marks those
    // empty cases.
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("date");
    QTest::newRow("spring 2025") << 1 << 2025 << QDate(2025, 4, 15);
    QTest::newRow("autumn 2025") << 2 << 2025 << QDate(2025, 10, 14);
    QTest::newRow("autumn 2026") << 2 << 2026 << QDate(2026, 10, 13);
    QTest::newRow("spring 2024: none") << 1 << 2024 << QDate();
    QTest::newRow("period 3: none") << 3 << 2025 << QDate();
}

void TestVitagridData::valuesByPeriod()
{
    QFETCH(int, period);
    QFETCH(int, year);
    QFETCH(QDate, date);
    qw::test::TestDb db(QStringLiteral("health"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TdmData dm;
    dm.ConnectDatabase(db.path(), QStringLiteral("sysdba"), QStringLiteral("958"));
    // A second value in the same period: the later one comes first.
    exec(db.path(), QStringLiteral("insert into vg_values values (101, 1, null, 111.5, null, '2025-05-20')"));
    // BeginRead and EndRead bracket the direct use of the query, which reads pupil 1's values in
    // group 1 for the chosen period.
    dm.BeginRead();
    qw::Query& q = dm.qryGetParamValueByGroup;
    q.setParam(QStringLiteral("pStudent"), 1);
    q.setParam(QStringLiteral("pPeriod"), period);
    q.setParam(QStringLiteral("pYear"), year);
    q.setParam(QStringLiteral("pGroup"), 1);
    q.open();
    if (!date.isValid()) {
        QVERIFY(q.isEmpty());
    } else {
        // locate moves to the first row for parameter 101. In spring 2025 that is the May value
        // inserted above, not the April one from the database, because the later date is listed
        // first.
        QVERIFY(q.locate(QStringLiteral("oparamid"), 101));
        if (period == 1 && year == 2025)
            QCOMPARE(q.value(QStringLiteral("oresdate")).toDate(), QDate(2025, 5, 20));
        else
            QCOMPARE(q.value(QStringLiteral("oresdate")).toDate(), date);
        // Every row must lie in the requested year, so values from other years never leak into the
        // period.
        for (q.first(); !q.eof(); q.next())
            QCOMPARE(q.value(QStringLiteral("oresdate")).toDate().year(), year);
    }
    dm.EndRead();
}

void TestVitagridData::valueTableRefusesWrongValues_data()
{
    // Each row runs one statement on a fresh database. Columns go parameter, pupil, integer, real,
    // list item, date, and only the one value column that matches the parameter's type may be
    // filled.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("integer in range") << "insert into vg_values values (125, 1, 120, null, null, '2026-11-01')" << true;
    QTest::newRow("integer above range") << "insert into vg_values values (125, 1, 201, null, null, '2026-11-01')" << false;
    // The block clears parameter 153's upper bound in the same transaction before inserting, so
    // 9999 passes.
    QTest::newRow("open upper bound") << "execute block as begin update vg_params set maxintvalue = null where id = 153; "
                                         "insert into vg_values values (153, 1, 9999, null, null, '2026-11-01'); end" << true;
    // Pull-ups and the forward bend have plausible upper bounds: a digit typed twice is refused.
    QTest::newRow("pull-ups typed twice") << "insert into vg_values values (154, 1, 1212, null, null, '2026-11-01')" << false;
    QTest::newRow("pull-ups, many") << "insert into vg_values values (154, 1, 60, null, null, '2026-11-01')" << true;
    QTest::newRow("forward bend typed twice") << "insert into vg_values values (153, 1, 1212, null, null, '2026-11-01')" << false;
    QTest::newRow("forward bend, far") << "insert into vg_values values (153, 1, 35, null, null, '2026-11-01')" << true;
    QTest::newRow("below open-topped range") << "insert into vg_values values (153, 1, -31, null, null, '2026-11-01')" << false;
    QTest::newRow("real for an integer") << "insert into vg_values values (125, 1, null, 120, null, '2026-11-01')" << false;
    QTest::newRow("item of another list") << "insert into vg_values values (130, 1, null, null, 7, '2026-11-01')" << false;
    QTest::newRow("item of its list") << "insert into vg_values values (130, 1, null, null, 2, '2026-11-01')" << true;
    QTest::newRow("item -1") << "insert into vg_values values (130, 1, null, null, -1, '2026-11-01')" << false;
    QTest::newRow("two kinds at once") << "insert into vg_values values (101, 1, 5, 120, null, '2026-11-01')" << false;
    // The database already holds a parameter 101 value for pupil 1 on this date, the one
    // valuesByPeriod finds for autumn 2026, so a second one is refused.
    QTest::newRow("same date twice") << "insert into vg_values values (101, 1, null, 120, null, '2026-10-13')" << false;
}

void TestVitagridData::valueTableRefusesWrongValues()
{
    QFETCH(QString, sql);
    QFETCH(bool, accepted);
    qw::test::TestDb db(QStringLiteral("health"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    bool ok = true;
    try {
        // Only a qw::DbError counts as a refusal; it leaves exec before the commit.
        exec(db.path(), sql);
    } catch (const qw::DbError&) {
        ok = false;
    }
    QCOMPARE(ok, accepted);
}

void TestVitagridData::completenessBalls()
{
    // Balls go 3 for nobody examined, 2 for examined only in an earlier period, 1 for partly
    // measured now, 0 for fully measured now. The class ball follows its single pupil at each
    // step.
    qw::test::TestDb db(QStringLiteral("health"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // A fresh class: nobody examined (white), then one pupil examined earlier only (red),
    // then one measured now on one parameter (yellow).
    exec(db.path(), QStringLiteral("insert into vg_classes (id, parallelid, name) values (50, 4, '4Б')"));
    exec(db.path(), QStringLiteral("insert into vg_students (id, classid, name, sex) values (500, 50, 'Новикова Анна', 1)"));
    auto classBall = [&] { return scalar(db.path(), QStringLiteral("select ocomplete from vg_classcomplete(50)")); };
    auto pupilBall = [&] { return scalar(db.path(), QStringLiteral("select ocomplete from vg_studentcomplete(500)")); };
    QCOMPARE(pupilBall(), 3);
    QCOMPARE(classBall(), 3);
    // dateadd(-2 year ...) puts the value two years back, outside the current period whatever
    // today is.
    exec(db.path(), QStringLiteral("insert into vg_values values (101, 500, null, 130, null, dateadd(-2 year to current_date))"));
    QCOMPARE(pupilBall(), 2);
    QCOMPARE(classBall(), 2);
    exec(db.path(), QStringLiteral("insert into vg_values values (102, 500, null, 30, null, current_date)"));
    QCOMPARE(pupilBall(), 1);
    QCOMPARE(classBall(), 1);
    // Fills every parameter for the pupil today: integers at their minimum (0 when open below),
    // reals at their minimum, lists at their lowest item id. update or insert matching on
    // parameter, pupil and date replaces the value for 102 added above instead of adding a second
    // one on the same date, which the table refuses.
    exec(db.path(), QStringLiteral("execute block as declare p integer; declare t smallint; begin "
                                   "for select id, paramtype from vg_params into :p, :t do "
                                   "update or insert into vg_values (paramid, studentid, intvalue, floatvalue, enumid, resdate) "
                                   "values (:p, 500, iif(:t = 0, (select coalesce(minintvalue, 0) from vg_params where id = :p), null), "
                                   "iif(:t = 1, (select minfloatvalue from vg_params where id = :p), null), "
                                   "iif(:t = 2, (select min(id) from vg_enumvalues where paramid = :p), null), current_date) "
                                   "matching (paramid, studentid, resdate); end"));
    QCOMPARE(pupilBall(), 0);
    QCOMPARE(classBall(), 0);
}

void TestVitagridData::completeBallCountsWhatAnExaminationNeeds_data()
{
    QTest::addColumn<QStringList>("without");  // parameters left unmeasured
    QTest::addColumn<int>("expected");         // the ball of the pupil and the class in the autumn
    QTest::newRow("every needed value") << QStringList({"Диагноз 2", "Диагноз 3"}) << 0;
    QTest::newRow("every needed value and both optional diagnoses") << QStringList() << 0;
    QTest::newRow("mass missing, second diagnosis given") << QStringList({"Масса тела", "Диагноз 3"}) << 1;
    QTest::newRow("mass missing, both optional diagnoses given") << QStringList({"Масса тела"}) << 1;
}

// A pupil measured in the autumn of 2024 only, on every parameter but those left out: the
// optional second and third diagnoses count neither for nor against a complete
// examination. The ball is that of the period the main window shows, whatever today is.
void TestVitagridData::completeBallCountsWhatAnExaminationNeeds()
{
    QFETCH(QStringList, without);
    QFETCH(int, expected);
    qw::test::TestDb db(QStringLiteral("health"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    exec(db.path(), QStringLiteral("insert into vg_classes (id, parallelid, name) values (50, 4, '4Б')"));
    exec(db.path(), QStringLiteral("insert into vg_students (id, classid, name, sex) values (500, 50, 'Новикова Анна', 1)"));
    // The list starts with an empty literal so the not in clause still has an entry when nothing
    // is left out, as SQL needs.
    QStringList left{QStringLiteral("''")};
    for (const QString& name : without)
        left << QLatin1Char('\'') + name + QLatin1Char('\'');
    // Only parameters of groups below 20 get values, all dated in autumn 2024, at each parameter's
    // minimum or lowest list item.
    exec(db.path(), QStringLiteral("execute block as declare p integer; declare t smallint; begin "
                                   "for select id, paramtype from vg_params where paramgroupid < 20 "
                                   "and name not in (%1) into :p, :t do "
                                   "insert into vg_values (paramid, studentid, intvalue, floatvalue, enumid, resdate) "
                                   "values (:p, 500, iif(:t = 0, (select coalesce(minintvalue, 0) from vg_params where id = :p), null), "
                                   "iif(:t = 1, (select minfloatvalue from vg_params where id = :p), null), "
                                   "iif(:t = 2, (select min(id) from vg_enumvalues where paramid = :p), null), '2024-10-14'); end")
                        .arg(left.join(QStringLiteral(", "))));
    TdmData dm;
    dm.ConnectDatabase(db.path(), QStringLiteral("sysdba"), QStringLiteral("958"));
    // Loads the children of id at the given level for the given period. Returns the Complete field
    // of the checked entry: pupil 500 under class 50, or class 50 under parallel 4. Returns -1
    // when that entry is absent.
    const auto ball = [&](int id, std::uint8_t level, const THealthPeriod& period) {
        dm.LoadNames(id, level, period);
        for (const TNamesObject& n : dm.Names) {
            if (n.Id == (level == 2 ? 500 : level == 1 ? 50 : 4))
                return int(n.Complete);
        }
        return -1;
    };
    // Season 1 is autumn and 0 spring here. Spring 2025 follows autumn 2024, so in it the pupil
    // counts as examined only earlier and gets 2, whatever was left out.
    const THealthPeriod autumn{1, 2024}, spring{0, 2025};
    QCOMPARE(ball(50, 2, autumn), expected);
    QCOMPARE(ball(4, 1, autumn), expected);
    QCOMPARE(ball(50, 2, spring), 2);
    QCOMPARE(ball(4, 1, spring), 2);
}

void TestVitagridData::namesInRussianOrder_data()
{
    // Names with digits are added as rooms on top of those the database already has: Кабинет 7а
    // and Кабинет 12 are expected without being inserted.
    QTest::addColumn<QString>("sql");  // the pupils' names as read; empty: the rooms of group 20
    QTest::addColumn<QStringList>("numbered");  // names added with numbers in them
    QTest::addColumn<QStringList>("expected");
    const QStringList names{"Абрамов", "абрамова", "Евдокимова", "Ёлкина", "Жуков"};
    QTest::newRow("name list") << QStringLiteral("select oname from vg_getclassstudents(50)") << QStringList() << names;
    QTest::newRow("class report") << QStringLiteral("select ofio from vg_getrep1byclass(50, 2024, 2) where ostudentid is not null")
                                  << QStringList() << names;
    // The room list holds the surnames too, because with empty sql every name, surnames included,
    // is stored as a school value.
    QTest::newRow("room list") << QString() << QStringList({"Кабинет 10", "Кабинет 2"})
                               << QStringList({"Абрамов", "абрамова", "Евдокимова", "Ёлкина", "Жуков", "Кабинет 2",
                                               "Кабинет 7а", "Кабинет 10", "Кабинет 12"});
}

// Ё among Е, lower case beside upper case, numbers by their value: the order a Russian
// reader looks names up in.
void TestVitagridData::namesInRussianOrder()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, numbered);
    QFETCH(QStringList, expected);
    qw::test::TestDb db(QStringLiteral("health"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    exec(db.path(), QStringLiteral("insert into vg_classes (id, parallelid, name) values (50, 4, '4Б')"));
    // Names go in out of order, with lower case, Ё and the numbered ones mixed, so only the
    // reading side can produce the expected order.
    const QStringList names = QStringList{QStringLiteral("Жуков"), QStringLiteral("Ёлкина"), QStringLiteral("абрамова"),
                                          QStringLiteral("Евдокимова"), QStringLiteral("Абрамов")}
        + numbered;
    // Ids run from 500 upward. With empty sql each name becomes a school value of parameter 1
    // dated in 2026; otherwise it becomes a pupil of class 50.
    for (int i = 0; i < names.size(); ++i) {
        if (sql.isEmpty())
            exec(db.path(), QStringLiteral("insert into vg_schoolvalues (id, paramid, strvalue, resdate) "
                                           "values (%1, 1, '%2', '2026-10-01')").arg(500 + i).arg(names[i]));
        else
            exec(db.path(), QStringLiteral("insert into vg_students (id, classid, name, sex) values (%1, 50, '%2', 1)")
                                .arg(500 + i).arg(names[i]));
    }
    TdmData dm;
    dm.ConnectDatabase(db.path(), QStringLiteral("sysdba"), QStringLiteral("958"));
    QStringList got;
    if (sql.isEmpty()) {
        got = dm.ReadSchoolRooms(20);
    } else {
        // The command runs on dm's connection and default transaction inside dm.Read, and collects
        // the first column in the order the procedure returns it.
        dm.Read([&] {
            qw::SqlCommand q(&dm.IBDatabase, &dm.trnDefault);
            q.setSql(sql);
            for (q.execQuery(); !q.eof(); q.next())
                got << q.field(0).asString();
            q.close();
        });
    }
    QCOMPARE(got, expected);
}

QTEST_MAIN(TestVitagridData)
#include "tst_vitagrid_data.moc"
