#include "platform/db/DbError.h"
#include "programme/TdmTszData.h"
#include "tests/support/ServerAccounts.h"
#include "tests/support/TestDb.h"

#include <QtTest>

// tessora on the programme database as an ordinary user of a school's server, who holds
// nothing but KRV_ROLE. (Its reads of the model are run by korvel3's account test.)
class TestTessoraAccounts : public QObject {
    Q_OBJECT

    const QString kUser = QStringLiteral("TSZ_TEACHER_%1").arg(QCoreApplication::applicationPid());
    const QString kPassword = QStringLiteral("tsz-teacher");
    std::unique_ptr<qw::test::TestDb> m_db;

    static QStringList sources() { return {QStringLiteral("programme")}; }
    static QList<qw::test::SourceStatement> statements() { return qw::test::sourceStatements(sources()); }

    bool serverRunning() const { return qw::test::TestServer::get().running(); }

    // Connects dmTszData to the copy on the private server as the program does.
    void connectAsRoleUser()
    {
        const QString err =
            qw::test::connectAsRoleUser(dmTszData->IBDatabase1, *m_db, kUser, kPassword, QStringLiteral("KRV_ROLE"));
        QVERIFY2(err.isEmpty(), qPrintable(err));
    }

    // A block's variant as stored now: what its editor opens on.
    QVariant storedVariant(int block)
    {
        dmTszData->StartTransaction();
        dmTszData->IBSQL1.setSql(QStringLiteral("select vartext from TSZ_TSZBLOCKS where id = %1").arg(block));
        dmTszData->IBSQL1.execQuery();
        QVariant v;
        if (!dmTszData->IBSQL1.eof() && !dmTszData->IBSQL1.field(0).isNull())
            v = dmTszData->IBSQL1.field(0).asBytes();
        dmTszData->IBSQL1.close();
        dmTszData->Commit();
        return v;
    }

    // A block of the demo programme that has a prepared report to replace.
    int demoBlock()
    {
        dmTszData->StartTransaction();
        dmTszData->IBSQL1.setSql(QStringLiteral("select min(id) from TSZ_TSZBLOCKS"));
        dmTszData->IBSQL1.execQuery();
        const int id = dmTszData->IBSQL1.field(0).asInteger();
        dmTszData->IBSQL1.close();
        dmTszData->Commit();
        return id;
    }

private slots:
    void init()
    {
        m_db = std::make_unique<qw::test::TestDb>(QStringLiteral("programme"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        dmTszData = new TdmTszData(nullptr);
    }

    void cleanup()
    {
        delete dmTszData;
        dmTszData = nullptr;
        m_db.reset();
    }

    void reachedObjectsAreGranted()
    {
        const QStringList missing = qw::test::ungrantedReached(*m_db, statements(), QStringLiteral("KRV_ROLE"));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // The role holds no right that no statement of the program needs: each one more is a way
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
        if (!serverRunning())
            QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
        connectAsRoleUser();
        const QStringList refused = qw::test::refusedStatements(dmTszData->IBDatabase1, statements());
        QVERIFY2(qw::test::noneRefused(refused), qPrintable(refused.value(0)));
    }

    // Saving a variant and storing a block report: a block of the programme is written; a
    // block that is gone brings the database's own message, not a refused right.
    void saves_data()
    {
        QTest::addColumn<bool>("report");
        QTest::addColumn<bool>("blockGone");
        QTest::newRow("variant") << false << false;
        QTest::newRow("variant of a block that is gone") << false << true;
        QTest::newRow("block report") << true << false;
        QTest::newRow("report of a block that is gone") << true << true;
    }

    void saves()
    {
        QFETCH(bool, report);
        QFETCH(bool, blockGone);
        if (!serverRunning())
            QSKIP("the test server is not running (ctest starts it with the fbserver fixture)");
        connectAsRoleUser();
        const int block = blockGone ? -7 : demoBlock();
        const QByteArray data = report ? QByteArrayLiteral("pages") : QByteArrayLiteral("{\\rtf1 text}");
        QString error;
        qw::EditOutcome outcome = qw::EditOutcome::Written;
        try {
            if (report) {
                dmTszData->SetBlockReportData(block, data);
            } else {
                qw::RowEdit edit = TdmTszData::VariantEdit(QStringLiteral("блок"), storedVariant(block), data);
                outcome = dmTszData->SaveVariant(block, edit, {}, error);
            }
        } catch (const qw::DbError& e) {
            error = e.message();
        }
        if (blockGone) {
            if (report)
                QVERIFY2(error.contains(QStringLiteral("Блок программы не найден")), qPrintable(error));
            else
                QCOMPARE(int(outcome), int(qw::EditOutcome::Deleted));
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(int(outcome), int(qw::EditOutcome::Written));
        dmTszData->StartTransaction();
        dmTszData->IBSQL1.setSql(QStringLiteral("select %1 from TSZ_TSZBLOCKS where id = %2")
                                     .arg(report ? QStringLiteral("repdata") : QStringLiteral("vartext"))
                                     .arg(block));
        dmTszData->IBSQL1.execQuery();
        QCOMPARE(dmTszData->IBSQL1.field(0).asBytes(), data);
        dmTszData->IBSQL1.close();
        dmTszData->Commit();
    }
};

QTEST_MAIN(TestTessoraAccounts)
#include "tst_tessora_accounts.moc"
