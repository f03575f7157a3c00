// The README's section on a Firebird server is a set of shell blocks that a new user runs
// in order. This test runs them as they stand, in a home folder and registry of its own,
// and then connects korvel3, tessora and ostrel as the users the blocks created, so the
// section cannot drift from what works.
#include "model/Krv3Startup.h"
#include "model/ModelItems.h"
#include "model/TdmKrv3.h"
#include "model/TfrmKrv3Main.h"
#include "model/TfrmLogin.h"
#include "programme/TdmTszData.h"
#include "programme/TdmTszReports.h"
#include "programme/TfrmTszMain.h"
#include "programme/TszStartup.h"
#include "platform/db/DbError.h"
#include "platform/db/DbRefusal.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "platform/richtext/RichEdit.h"
#include "psychology/TDM.h"
#include "tests/support/ConnectFixture.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/RecordPrompts.h"

#include <QAction>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The fenced blocks of a README section ("## title" up to the next "## "), with the
// language named after the opening fence ("sh", or empty).
struct Block {
    QString language;
    QString text;
};

QList<Block> sectionBlocks(const QString& readme, const QString& title)
{
    QList<Block> out;
    const qsizetype start = readme.indexOf(QStringLiteral("\n## ") + title + QLatin1Char('\n'));
    if (start < 0)
        return out;
    const qsizetype end = readme.indexOf(QStringLiteral("\n## "), start + 4);
    const QStringList lines = readme.mid(start, end < 0 ? -1 : end - start).split(QLatin1Char('\n'));
    Block* open = nullptr;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("```"))) {
            if (open) {
                open = nullptr;
            } else {
                out.append({line.mid(3).trimmed(), QString()});
                open = &out.last();
            }
        } else if (open) {
            open->text += line + QLatin1Char('\n');
        }
    }
    return out;
}

} // namespace

class TestReadmeServer : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::ProgramFolder> m_folder;
    QList<qw::Prompt> m_prompts;
    QString m_output;
    QList<Block> m_blocks;
    // What the blocks set: the server's folder, its address and the databases' folder.
    QString m_server, m_host, m_data;
    // The checkout the blocks ran in, and the home folder they ran with.
    QString m_checkout, m_home;
    QProcessEnvironment m_env;

    QString sysdbaPassword() const
    {
        QFile f(m_server + QStringLiteral("/password"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().trimmed()) : QString();
    }

    // A connection as SYSDBA to a served database.
    void openServed(qw::Database& db, const QString& file) const
    {
        db.setDatabaseName(m_host + QLatin1Char(':') + m_data + QLatin1Char('/') + file);
        db.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + sysdbaPassword(),
                      QStringLiteral("lc_ctype=WIN1251")});
        db.connect();
    }

    static void exec(qw::Database& db, const QString& sql)
    {
        qw::Transaction tr(&db);
        tr.start();
        qw::SqlCommand q(&db, &tr);
        q.setSql(sql);
        q.execQuery();
        q.close();
        tr.commit();
    }

    // The README's shell blocks that contain `marker`, joined, as they stand.
    QString blocksWith(const QString& marker) const
    {
        QString out;
        for (const Block& b : m_blocks) {
            if (b.language == QLatin1String("sh") && b.text.contains(marker))
                out += b.text;
        }
        return out;
    }

    // Runs a script in the checkout, in a new shell with the set-up's home and registry
    // but none of the variables the blocks set; its output, or a failure.
    QString runInNewShell(const QString& script) const
    {
        QProcess bash;
        bash.setProcessEnvironment(m_env);
        bash.setWorkingDirectory(m_checkout);
        bash.setProcessChannelMode(QProcess::MergedChannels);
        bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("set -euo pipefail\n") + script});
        if (!bash.waitForFinished(120000))
            return QStringLiteral("(did not finish)");
        const QString out = QString::fromLocal8Bit(bash.readAll());
        return bash.exitCode() == 0 ? out : QStringLiteral("(failed) ") + out;
    }

    static QString readme()
    {
        QFile f(QString::fromUtf8(QW_SOURCE_DIR) + QStringLiteral("/README.md"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        m_blocks = sectionBlocks(readme(), QStringLiteral("Using a Firebird server"));
        // The blocks run after a build, which places the demo files beside the programs, and
        // the next build places them again: it must not undo the set-up.
        const QString build = QStringLiteral("bash scripts/demo build >/dev/null\n");
        // Root's rights: the registry's machine file is one of this test's (below).
        QString script = QStringLiteral("set -euo pipefail\nsudo() { \"$@\"; }\n") + build;
        for (const Block& b : m_blocks) {
            if (b.language == QLatin1String("sh"))
                script += b.text;
        }
        script += build;
        // Where the blocks put things, for the programs to use and for the server to stop.
        script += QStringLiteral("printf '%s\\n' \"$QW_SERVER\" \"$HOST\" \"$QW_DATA\" > \"$QW_README_OUT\"\n");

        // A checkout as the README expects it: its scripts, and the build beside them.
        m_folder = std::make_unique<qw::test::ProgramFolder>();
        const QString checkout = m_folder->path(QStringLiteral("checkout"));
        m_checkout = checkout;
        QVERIFY(QDir().mkpath(checkout));
        QVERIFY(QFile::link(QString::fromUtf8(QW_SOURCE_DIR) + QStringLiteral("/scripts"),
                            checkout + QStringLiteral("/scripts")));
        // Its build folder: the built databases and tools, and the programs' folder of this
        // test's programs.
        const QString buildDir = checkout + QStringLiteral("/build");
        QVERIFY(QDir().mkpath(buildDir));
        QVERIFY(QFile::link(QString::fromUtf8(QW_BUILD_DIR) + QStringLiteral("/databases"),
                            buildDir + QStringLiteral("/databases")));
        QVERIFY(QFile::link(m_folder->path(QStringLiteral("bin")), buildDir + QStringLiteral("/bin")));
        QVERIFY(QFile::link(QString::fromUtf8(QW_BUILD_DIR) + QStringLiteral("/bin/qwreg"),
                            m_folder->path(QStringLiteral("bin/qwreg"))));
        const QString home = m_folder->path(QStringLiteral("home"));
        m_home = home;
        QVERIFY(QDir().mkpath(home));
        const QString out = m_folder->path(QStringLiteral("out.txt"));

        QProcess bash;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("QW_REGISTRY_USER"), m_folder->path(QStringLiteral("user.json")));
        env.insert(QStringLiteral("QW_REGISTRY_MACHINE"), m_folder->path(QStringLiteral("machine.json")));
        env.insert(QStringLiteral("QW_README_OUT"), out);
        env.remove(QStringLiteral("ISC_USER"));
        env.remove(QStringLiteral("ISC_PASSWORD"));
        bash.setProcessEnvironment(env);
        m_env = env;
        m_env.remove(QStringLiteral("QW_README_OUT"));
        bash.setWorkingDirectory(checkout);
        bash.setProcessChannelMode(QProcess::MergedChannels);
        bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
        QVERIFY(bash.waitForFinished(120000));
        m_output = QString::fromLocal8Bit(bash.readAll());
        QFile o(out);
        if (o.open(QIODevice::ReadOnly)) {
            const QStringList set = QString::fromLocal8Bit(o.readAll()).split(QLatin1Char('\n'));
            m_server = set.value(0);
            m_host = set.value(1);
            m_data = set.value(2);
        }
        QVERIFY2(bash.exitStatus() == QProcess::NormalExit && bash.exitCode() == 0, qPrintable(m_output));
        QVERIFY2(!m_host.isEmpty() && !m_data.isEmpty(), qPrintable(m_output));
    }

    void cleanupTestCase()
    {
        if (!m_server.isEmpty())
            QProcess::execute(QStringLiteral("bash"), {QString::fromUtf8(QW_SOURCE_DIR) + QStringLiteral("/scripts/fbserver"),
                                                       QStringLiteral("stop"), m_server});
        m_folder.reset();
    }

    void init() { qw::test::recordPrompts(m_prompts); }
    void cleanup() { qw::Messages::setPromptHandler({}); }

    // The account check connects as the new user and shows the role in use.
    void accountCheckShowsTheRole()
    {
        QVERIFY2(m_output.contains(QRegularExpression(QStringLiteral("IVANOVA\\s+KRV_ROLE"))), qPrintable(m_output));
    }

    // A restart as the README describes it keeps the server's port, password and users:
    // the account check of the README still answers, at the address set up before.
    void serverRestartKeepsItsSetUp()
    {
        const auto readPort = [&] {
            QFile f(m_server + QStringLiteral("/port"));
            return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
        };
        const QByteArray port = readPort();
        QVERIFY(!port.isEmpty());
        const QString fbserver = QString::fromUtf8(QW_SOURCE_DIR) + QStringLiteral("/scripts/fbserver");
        QCOMPARE(QProcess::execute(QStringLiteral("bash"), {fbserver, QStringLiteral("stop"), m_server}), 0);
        QCOMPARE(QProcess::execute(QStringLiteral("bash"), {fbserver, QStringLiteral("start"), m_server}), 0);
        QCOMPARE(readPort(), port);

        QString check;
        for (const Block& b : m_blocks) {
            if (b.language == QLatin1String("sh") && b.text.contains(QStringLiteral("CURRENT_USER")))
                check = b.text;
        }
        QVERIFY(!check.isEmpty());
        QProcess bash;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOST"), m_host);
        env.insert(QStringLiteral("QW_DATA"), m_data);
        bash.setProcessEnvironment(env);
        bash.setProcessChannelMode(QProcess::MergedChannels);
        bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), check});
        QVERIFY(bash.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(bash.readAll());
        QVERIFY2(said.contains(QRegularExpression(QStringLiteral("IVANOVA\\s+KRV_ROLE"))), qPrintable(said));
    }

    // The registry file's example names the same key and values as the qwreg lines.
    void registryFileExample()
    {
        QJsonObject example;
        for (const Block& b : m_blocks) {
            const QJsonDocument doc = QJsonDocument::fromJson(b.text.toUtf8());
            if (b.language.isEmpty() && doc.isObject())
                example = doc.object();
        }
        const QJsonObject key = example.value(QStringLiteral("keys")).toObject().value(
            QStringLiteral("SOFTWARE\\QUELLWERK\\KORVEL3")).toObject();
        QCOMPARE(QStringList(key.keys()), (QStringList{QStringLiteral("FileName"), QStringLiteral("Host"),
                                                       QStringLiteral("UseLocal")}));
        QCOMPARE(key.value(QStringLiteral("UseLocal")).toInt(-1), 0);
    }

    void korvel3ConnectsAsTheUser()
    {
        CreateKrv3Forms();
        const auto done = qScopeGuard([] { delete frmKrv3Main; });
        bool shown = false;
        qw::test::answerLogin(QStringLiteral("IVANOVA"), QStringLiteral("a-password"), true, &shown);
        frmKrv3Main->actConnect->trigger();
        QVERIFY(shown);
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts.first().text));
        QVERIFY(dmKrv3->IBDatabase1.connected());
        QCOMPARE(dmKrv3->IBDatabase1.databaseName(), m_host + QLatin1Char(':') + m_data + QStringLiteral("/model.fdb"));
        QVERIFY(frmKrv3Main->pcViews->count() > 0);
    }

    void tessoraConnectsAsTheUser()
    {
        CreateTszForms();
        const auto done = qScopeGuard([] { delete frmTszMain; });
        bool shown = false;
        qw::test::answerLogin(QStringLiteral("IVANOVA"), QStringLiteral("a-password"), true, &shown);
        frmTszMain->actConnect->trigger();
        QVERIFY(shown);
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts.first().text));
        QVERIFY(dmTszData->IBDatabase1.connected());
        QVERIFY(frmTszMain->cbnChapters->topLevelItemCount() > 0);
        // The model database, which its reports read.
        shown = false;
        qw::test::answerLogin(QStringLiteral("IVANOVA"), QStringLiteral("a-password"), true, &shown);
        frmTszMain->ConnectDatabase(1, dmTszReports->dbReport);
        QVERIFY(shown);
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts.first().text));
        QVERIFY(dmTszReports->dbReport.connected());
    }

    // ostrel connects first as its connection account, which reads the school's name, and
    // then works as the teacher account.
    void ostrelConnectsAsItsAccounts()
    {
        QVERIFY2(!QFileInfo::exists(m_folder->path(QStringLiteral("bin/ostrel.ini"))),
                 "a build after the set-up put ostrel.ini back");
        TDM dm;
        QVERIFY2(!dm.Failed, m_prompts.isEmpty() ? "" : qPrintable(m_prompts.first().text));
        QVERIFY(!dm.LocalMode);
        QVERIFY(dm.IBD.connected());
        QVERIFY2(dm.ExecQuery(1, QStringLiteral("SELECT * FROM GETSSCHOOLNAME"), false, true), qPrintable(dm.LastError));
        QVERIFY2(dm.ConnectAs(dm.Server.Teacher.UserName, dm.Server.Teacher.Password), qPrintable(dm.LastError));
        QVERIFY2(dm.ExecQuery(1, QStringLiteral("SELECT ID FROM USERS"), false, true), qPrintable(dm.LastError));
        QVERIFY(m_prompts.isEmpty());
    }

    // Block 2 run again in a new shell (the variables set again as the README says, the
    // server not started anew) while a program works on the served model: the school's
    // data stays as it is and the connection goes on.
    void databasesBlockAgainKeepsTheServedData()
    {
        qw::Database db;
        openServed(db, QStringLiteral("model.fdb"));
        exec(db, QStringLiteral("CREATE TABLE SCHOOL_NOTES (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(60))"));
        exec(db, QStringLiteral("INSERT INTO SCHOOL_NOTES VALUES (1, 'Петров Иван, 7 Б: перевод в 8 А')"));
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(db);

        const QString again = blocksWith(QStringLiteral("QW_SERVER=")).remove(
                                  QRegularExpression(QStringLiteral("(?m)^scripts/fbserver start.*$"))) +
                              blocksWith(QStringLiteral("mkdir -p \"$QW_DATA\""));
        QVERIFY(again.contains(QStringLiteral("build/databases/model.fdb")));
        const QString out = runInNewShell(again);
        QVERIFY2(!out.startsWith(QLatin1Char('(')), qPrintable(out));

        const qw::test::DbDiff d = qw::test::DbSnapshot::take(db).diff(before);
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
        db.disconnect();
        // The server reads the file anew after a restart, not from what it held in memory.
        const QString fbserver = QString::fromUtf8(QW_SOURCE_DIR) + QStringLiteral("/scripts/fbserver");
        QCOMPARE(QProcess::execute(QStringLiteral("bash"), {fbserver, QStringLiteral("stop"), m_server}), 0);
        QCOMPARE(QProcess::execute(QStringLiteral("bash"), {fbserver, QStringLiteral("start"), m_server}), 0);
        qw::Database fresh;
        openServed(fresh, QStringLiteral("model.fdb"));
        const qw::test::DbDiff seen = qw::test::DbSnapshot::take(fresh).diff(before);
        QVERIFY2(seen.isEmpty(), qPrintable(seen.text()));
        exec(fresh, QStringLiteral("DROP TABLE SCHOOL_NOTES"));
    }

    // A start of the server that runs says so, with its port, and cuts no connection.
    void startOnARunningServerLeavesItAlone()
    {
        qw::Database db;
        openServed(db, QStringLiteral("programme.fdb"));
        const QString out = runInNewShell(QStringLiteral("scripts/fbserver start \"$HOME/qw-server\"\n"));
        QVERIFY2(!out.startsWith(QLatin1Char('(')), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("running")) && out.contains(m_host.section(QLatin1Char('/'), 1)),
                 qPrintable(out));
        try {
            exec(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS"));
        } catch (const qw::DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    // The server stops while korvel3 is connected and a section's new name is typed: the
    // save is refused in Russian, "Соединение" is offered again, and once the server runs
    // again the same save (what was typed, kept by the dialog) reconnects and writes the
    // name once.
    void korvel3ReconnectsAfterTheServerRestarts()
    {
        CreateKrv3Forms();
        const auto done = qScopeGuard([] { delete frmKrv3Main; });
        bool shown = false;
        qw::test::answerLogin(QStringLiteral("IVANOVA"), QStringLiteral("a-password"), true, &shown);
        frmKrv3Main->actConnect->trigger();
        QVERIFY(dmKrv3->IBDatabase1.connected());
        QVERIFY(!frmKrv3Main->actConnect->isEnabled());

        int sectionId = 0;
        {
            qw::Database db;
            openServed(db, QStringLiteral("model.fdb"));
            qw::Transaction tr(&db);
            tr.start();
            qw::SqlCommand q(&db, &tr);
            q.setSql(QStringLiteral("SELECT FIRST 1 ID FROM KRV3_EDUTREE WHERE ITEMTYPE = 3 ORDER BY ID"));
            q.execQuery();
            QVERIFY(!q.eof());
            sectionId = q.field(0).asInteger();
            tr.commit();
        }
        T3SubjectItem read;
        read.ID = sectionId;
        QString err;
        QVERIFY2(dmKrv3->ReadFolder(read, err), qPrintable(err));
        T3SubjectItem typed = read;
        typed.Name = read.Name + QStringLiteral(" (уточнено)");
        const QString name = m_host + QLatin1Char(':') + m_data + QStringLiteral("/model.fdb");
        const QStringList sysdba{QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + sysdbaPassword(),
                                 QStringLiteral("lc_ctype=WIN1251")};
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(name, sysdba);

        const QString fbserver = QString::fromUtf8(QW_SOURCE_DIR) + QStringLiteral("/scripts/fbserver");
        QCOMPARE(QProcess::execute(QStringLiteral("bash"), {fbserver, QStringLiteral("stop"), m_server}), 0);
        const auto ask = [](const qw::RowEdit&, const qw::EditedColumn&, const QVariant&) { return true; };
        T3SubjectItem node = typed;
        QCOMPARE(dmKrv3->EditFolder(read, node, ask, err), qw::EditOutcome::Failed);
        QVERIFY2(err.startsWith(QStringLiteral("Связь с сервером базы данных прервалась")), qPrintable(err));
        QTRY_VERIFY(frmKrv3Main->actConnect->isEnabled());
        QVERIFY(!frmKrv3Main->actSync->isEnabled());

        QCOMPARE(QProcess::execute(QStringLiteral("bash"), {fbserver, QStringLiteral("start"), m_server}), 0);
        QTest::qWait(1100);
        node = typed;
        err.clear();
        QCOMPARE(dmKrv3->EditFolder(read, node, ask, err), qw::EditOutcome::Written);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QVERIFY(!frmKrv3Main->actConnect->isEnabled());
        const QStringList changes = qw::test::DbSnapshot::take(name, sysdba).changes(before);
        QCOMPARE(changes.size(), 1);
        QVERIFY2(changes.first().startsWith(QStringLiteral("KRV3_EDUTREE %1 NAME: ").arg(sectionId)) &&
                     changes.first().endsWith(QStringLiteral("=> '%1'").arg(typed.Name)),
                 qPrintable(changes.join(QLatin1Char('\n'))));
        QVERIFY(m_prompts.isEmpty());
    }

    // tessora connected when the server stops: an action refused as the connection broke
    // offers "Подключиться" again, and connecting once the server runs again keeps the
    // window as it was, the variant typed meanwhile included.
    void tessoraConnectsAgainKeepingTheWindow()
    {
        CreateTszForms();
        const auto done = qScopeGuard([] { delete frmTszMain; });
        bool shown = false;
        qw::test::answerLogin(QStringLiteral("IVANOVA"), QStringLiteral("a-password"), true, &shown);
        frmTszMain->actConnect->trigger();
        qw::Database& db = dmTszData->IBDatabase1;
        QVERIFY(db.connected());
        QVERIFY(!frmTszMain->actConnect->isEnabled());
        QTreeWidgetItem* chapter = frmTszMain->cbnChapters->topLevelItem(0);
        QVERIFY(chapter);
        const QString typed = QStringLiteral("Вариант, набранный, пока сервер остановлен");
        frmTszMain->reVar->setPlainText(typed);

        const QString fbserver = QString::fromUtf8(QW_SOURCE_DIR) + QStringLiteral("/scripts/fbserver");
        QCOMPARE(QProcess::execute(QStringLiteral("bash"), {fbserver, QStringLiteral("stop"), m_server}), 0);
        try {
            exec(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS"));
            QFAIL("a read on a stopped server went through");
        } catch (const qw::DbError& e) {
            QVERIFY2(qw::refusalText(e).startsWith(QStringLiteral("Связь с сервером базы данных прервалась")),
                     qPrintable(qw::refusalText(e)));
        }
        QTRY_VERIFY(frmTszMain->actConnect->isEnabled());
        QVERIFY(!db.connected());

        QCOMPARE(QProcess::execute(QStringLiteral("bash"), {fbserver, QStringLiteral("start"), m_server}), 0);
        QTest::qWait(1100);
        qw::test::answerLogin(QStringLiteral("IVANOVA"), QStringLiteral("a-password"), true, &shown);
        frmTszMain->actConnect->trigger();
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts.first().text));
        QVERIFY(db.connected());
        QVERIFY(!frmTszMain->actConnect->isEnabled());
        QCOMPARE(frmTszMain->cbnChapters->topLevelItem(0), chapter);
        QCOMPARE(frmTszMain->reVar->toPlainText(), typed);
        exec(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS"));
    }
};

QTEST_MAIN(TestReadmeServer)
#include "tst_readme_server.moc"
