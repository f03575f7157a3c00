/*
 * Runs the health module's statements on the test server as a user who holds only VITAROLE. Before
 * each test a fresh health TestDb and a new global dmData are made, and afterwards they are
 * released in reverse order. One test checks offline that every object the health statements reach
 * is granted to the role. The rest skip without the server, create the role user, connect dmData
 * as that user and run the program's own commands through dmData's default transaction.
 */
#include "health/TdmData.h"
#include "platform/db/DbError.h"
#include "tests/support/ServerAccounts.h"
#include "tests/support/TestDb.h"

#include <QtTest>

// vitagrid as an ordinary user of a school's server, who holds nothing but VITAROLE.
class TestVitagridAccounts : public QObject {
    Q_OBJECT

    const QString kUser = QStringLiteral("VG_NURSE_%1").arg(QCoreApplication::applicationPid());
    // The process id suffix gives each test process its own user name on the shared server.
    const QString kPassword = QStringLiteral("vg-nurse");
    std::unique_ptr<qw::test::TestDb> m_db;

    static QList<qw::test::SourceStatement> statements()
    {
        return qw::test::sourceStatements({QStringLiteral("health")});
    }

    bool serverRunning() const { return qw::test::TestServer::get().running(); }

    // A failed QVERIFY2 here returns only from this helper, so the calling test goes on and fails
    // at its next database step.
    void connectAsRoleUser()
    {
        const QString err = qw::test::createServerUser(m_db->serverName(), kUser, kPassword, QStringLiteral("VITAROLE"));
        QVERIFY2(err.isEmpty(), qPrintable(err));
        dmData->ConnectDatabase(m_db->serverName(), kUser, kPassword);
    }

    // The first row of a select run as the role user.
    QVariantList firstRow(const QString& sql)
    {
        // The default transaction is started if needed and left open after the command closes, so
        // later commands run in it until someone commits.
        qw::SqlCommand q(&dmData->IBDatabase, &dmData->trnDefault);
        dmData->trnDefault.startIfNeeded();
        q.setSql(sql);
        q.execQuery();
        QVariantList row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row << q.field(i).value();
        q.close();
        return row;
    }

private slots:
    void init()
    {
        m_db = std::make_unique<qw::test::TestDb>(QStringLiteral("health"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        dmData = new TdmData(nullptr);
    }

    // dmData goes before the database it connected to, the reverse of init.
    void cleanup()
    {
        delete dmData;
        dmData = nullptr;
        m_db.reset();
    }

    void reachedObjectsAreGranted()
    {
        // Each ungranted object name is one line of the failure message.
        const QStringList missing = qw::test::ungrantedReached(*m_db, statements(), QStringLiteral("VITAROLE"));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    void statementsRunAsRoleUser()
    {
        if (!serverRunning())
            QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
        connectAsRoleUser();
        const QDate date(2023, 10, 2);
        // Each statement parameter of these names gets this value; the room and name parameters
        // all take the string "101".
        const QHash<QString, QVariant> values{{"resdate", date}, {"iresdate", date}, {"idate", date},
                                              {"iname", "101"},  {"strparam", "101"}, {"iroomnum", "101"}};
        const QStringList refused = qw::test::refusedStatements(dmData->IBDatabase, statements(), values);
        // Only the first refused statement is shown in the message.
        QVERIFY2(qw::test::noneRefused(refused), qPrintable(refused.value(0)));
    }

    // A pupil's value within its bounds is stored; one beyond them is refused with the
    // database's own text naming the parameter, not with a refused right.
    void pupilValue_data()
    {
        // beyondMax is added to the parameter's maxintvalue: with a maximum of 10 the first row
        // stores 10 and the second tries 11.
        QTest::addColumn<int>("beyondMax");
        QTest::addColumn<QString>("error");
        QTest::newRow("within the bounds") << 0 << "";
        QTest::newRow("beyond the bounds") << 1 << "вне допустимого диапазона";
    }

    void pupilValue()
    {
        QFETCH(int, beyondMax);
        QFETCH(QString, error);
        if (!serverRunning())
            QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
        connectAsRoleUser();
        const QVariantList param = firstRow(QStringLiteral(
            "select first 1 id, maxintvalue from vg_params where paramtype = 0 and maxintvalue is not null order by id"));
        const int pupil = firstRow(QStringLiteral("select min(id) from vg_students")).value(0).toInt();
        // sqlAppendParam belongs to dmData, so it runs in the default transaction that firstRow
        // has already started; it is committed only if the insert succeeds.
        qw::SqlCommand& c = dmData->sqlAppendParam;
        c.setParam(QStringLiteral("paramid"), param[0]);
        c.setParam(QStringLiteral("studentid"), pupil);
        c.setParam(QStringLiteral("intvalue"), param[1].toInt() + beyondMax);
        c.setParam(QStringLiteral("floatvalue"), QVariant());
        c.setParam(QStringLiteral("enumid"), QVariant());
        c.setParam(QStringLiteral("resdate"), QDate(2024, 3, 4));
        QString message;
        try {
            c.execQuery();
            dmData->trnDefault.commit();
        } catch (const qw::DbError& e) {
            message = e.message();
        }
        if (error.isEmpty()) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            // The stored value is found by parameter, pupil and date, and must equal the maximum
            // itself.
            QCOMPARE(firstRow(QStringLiteral("select intvalue from vg_values where paramid = %1 and studentid = %2 "
                                             "and resdate = '2024-03-04'")
                                  .arg(param[0].toInt())
                                  .arg(pupil))
                         .value(0)
                         .toInt(),
                     param[1].toInt());
        } else {
            QVERIFY2(message.contains(error), qPrintable(message));
            // A refusal must come from the range check, not from a missing right of the role.
            QVERIFY2(!message.contains(QStringLiteral("no permission")), qPrintable(message));
        }
    }

    // A room's values: a new row id from the generator, the room's row and a value under it,
    // written again in place. No path of the program deletes a school value, and the role
    // may not either.
    void roomValues()
    {
        if (!serverRunning())
            QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
        connectAsRoleUser();
        const int param = firstRow(QStringLiteral("select min(id) from vg_schoolparams where paramtype = 0")).value(0).toInt();
        QList<int> ids;
        // Row 0 is the room: text "Кабинет 999", no root and no number. Row 1 is a value of 20
        // whose root is row 0's id.
        for (int row = 0; row < 2; ++row) {
            // Each row takes its id from the generator before the insert.
            dmData->sqlNewSchoolValueId.execQuery();
            ids << dmData->sqlNewSchoolValueId.field(0).asInteger();
            dmData->sqlNewSchoolValueId.close();
            qw::SqlCommand& c = dmData->sqlAppendSchoolParam;
            c.setParam(QStringLiteral("id"), ids.last());
            c.setParam(QStringLiteral("paramid"), param);
            c.setParam(QStringLiteral("rootid"), row == 0 ? QVariant() : QVariant(ids.first()));
            c.setParam(QStringLiteral("intvalue"), row == 0 ? QVariant() : QVariant(20));
            c.setParam(QStringLiteral("floatvalue"), QVariant());
            c.setParam(QStringLiteral("enumid"), QVariant());
            c.setParam(QStringLiteral("strvalue"), row == 0 ? QVariant(QStringLiteral("Кабинет 999")) : QVariant());
            c.setParam(QStringLiteral("resdate"), QDate(2024, 3, 4));
            c.execQuery();
        }
        dmData->trnDefault.commit();

        qw::SqlCommand& update = dmData->sqlUpdateSchoolParam;
        // These commands are shared through dmData, so parameters left by earlier calls are
        // cleared first.
        update.clearParams();
        update.setParam(QStringLiteral("id"), ids[1]);
        update.setParam(QStringLiteral("intvalue"), 21);
        update.setParam(QStringLiteral("resdate"), QDate(2024, 3, 5));
        update.execQuery();
        qw::SqlCommand& move = dmData->sqlMoveSchoolRoot;
        move.clearParams();
        move.setParam(QStringLiteral("rootid"), ids[0]);
        move.setParam(QStringLiteral("resdate"), QDate(2024, 3, 5));
        move.execQuery();
        dmData->trnDefault.commit();

        QString refused;
        try {
            qw::SqlCommand del(&dmData->IBDatabase, &dmData->trnDefault);
            dmData->trnDefault.startIfNeeded();
            del.setSql(QStringLiteral("delete from vg_schoolvalues where id = %1").arg(ids[1]));
            del.execQuery();
            dmData->trnDefault.commit();
        } catch (const qw::DbError& e) {
            refused = e.message();
            // The rollback leaves the default transaction free for the check that follows.
            dmData->trnDefault.rollback();
        }
        QVERIFY2(refused.contains(QStringLiteral("no permission")), qPrintable(refused));
        // Both rows remain: count 2; sum 21, since the room row's null number adds nothing; latest
        // date 5 March, from the update.
        QCOMPARE(firstRow(QStringLiteral("select count(*), sum(intvalue), max(resdate) from vg_schoolvalues where id in (%1, %2)")
                              .arg(ids[0])
                              .arg(ids[1])),
                 QVariantList({2, 21, QDate(2024, 3, 5)}));
    }
};

QTEST_MAIN(TestVitagridAccounts)
#include "tst_vitagrid_accounts.moc"
