// What a build and `make clean` do with the files beside the programs, through the real
// scripts/demo and Makefile in a checkout of their own: a database a program has written to
// is a school's and is never replaced, moved or deleted; a copy no program has opened is
// brought up to a newer demo; ostrel.ini comes with ostrel.gdb's first copy alone.
#include "platform/db/Database.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to an empty one in the checks below.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, then writes. It is true only if the open succeeded and every
// byte was written. Passing QIODevice::Append adds to an existing file instead of truncating it,
// which is how the tests have a program write to a placed copy.
bool writeAll(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(mode) && f.write(bytes) == bytes.size();
}

// The demo templates a build makes, by name, and where a build places each.
const QStringList kTemplates{QStringLiteral("model"), QStringLiteral("programme"), QStringLiteral("health"),
                             QStringLiteral("psychology")};

// A checkout with the real scripts and Makefile, a build folder whose demo templates are
// small files (or real databases), and registry files of its own.
class Checkout {
public:
    // Links the source's scripts and Makefile and the built qwreg into the temporary folder, so
    // the real scripts run against paths inside it while build/databases holds only this test's
    // files. Each template starts as "demo <name> 1\n", the version the first build places.
    Checkout()
    {
        const QString src = QStringLiteral(QW_SOURCE_DIR);
        QFile::link(src + QStringLiteral("/scripts"), path(QStringLiteral("scripts")));
        QFile::link(src + QStringLiteral("/Makefile"), path(QStringLiteral("Makefile")));
        QDir().mkpath(path(QStringLiteral("build/bin")));
        // qwreg sits in build/bin, beside the programs, so the tests call it at the path the
        // programs' folder gives it.
        QFile::link(QStringLiteral(QW_BUILD_DIR "/bin/qwreg"), path(QStringLiteral("build/bin/qwreg")));
        for (const QString& t : kTemplates)
            setTemplate(t, "demo " + t.toUtf8() + " 1\n");
    }

    QString path(const QString& rel) const { return m_dir.filePath(rel); }
    // For example, templatePath("health") is build/databases/health.fdb under the temporary
    // folder.
    QString templatePath(const QString& name) const { return path(QStringLiteral("build/databases/%1.fdb").arg(name)); }
    void setTemplate(const QString& name, const QByteArray& bytes) { QVERIFY(writeAll(templatePath(name), bytes)); }

    // The two registry variables name files inside the checkout. MAKEFLAGS is removed so that a
    // make running these tests passes none of its flags to the make started here.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QW_REGISTRY_USER"), path(QStringLiteral("user.json")));
        env.insert(QStringLiteral("QW_REGISTRY_MACHINE"), path(QStringLiteral("machine.json")));
        env.remove(QStringLiteral("MAKEFLAGS"));
        return env;
    }

    // Runs a command in the checkout's top folder; its output, or a failure.
    QString run(const QString& program, const QStringList& args) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setWorkingDirectory(m_dir.path());
        // Output and errors are merged, so the text a test prints on failure carries both.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        // Waits up to 120 s. A timeout, a crash and a nonzero exit all return text starting with
        // "(", which is the sign the tests check for.
        if (!p.waitForFinished(120000))
            return QStringLiteral("(did not finish)");
        const QString out = QString::fromLocal8Bit(p.readAll());
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("(failed: %1) %2").arg(p.exitCode()).arg(out);
        return out;
    }
    // Runs scripts/demo with "build" as its argument, from the checkout's top folder, as a build
    // does.
    QString demo() const { return run(QStringLiteral("bash"), {QStringLiteral("scripts/demo"), QStringLiteral("build")}); }
    // -s keeps make from echoing its commands, so the output holds only what the recipes print;
    // makeClean searches that output for the kept paths.
    QString make(const QString& target) const { return run(QStringLiteral("make"), {QStringLiteral("-s"), target}); }

private:
    // QTemporaryDir removes the folder and everything in it when the Checkout is destroyed, so
    // each test row starts from a fresh checkout.
    QTemporaryDir m_dir;
};

// Maps a template name to where a build places its copy. Any name other than the first three,
// psychology included, maps to build/bin/ostrel.gdb.
QString targetOf(const QString& name)
{
    if (name == QLatin1String("model"))
        return QStringLiteral("build/bin/Data/MERIDANKRV2.FDB");
    if (name == QLatin1String("programme"))
        return QStringLiteral("build/bin/Data/tessora.FDB");
    if (name == QLatin1String("health"))
        return QStringLiteral("build/bin/Data/health.fdb");
    return QStringLiteral("build/bin/ostrel.gdb");
}

// Inserts "-demo" before the last dot. For health, build/bin/Data/health.fdb gives
// build/bin/Data/health-demo.fdb, the place where the tests expect a newer demo beside a copy that
// was written to.
QString besideOf(const QString& name)
{
    const QString t = targetOf(name);
    const qsizetype dot = t.lastIndexOf(QLatin1Char('.'));
    return t.left(dot) + QStringLiteral("-demo") + t.mid(dot);
}

// The files under a folder with their contents' hashes, for "nothing changed".
QMap<QString, QByteArray> tree(const QString& root)
{
    // Keys are paths relative to root, so trees taken at different times compare directly. System
    // and Hidden widen the listing so dot files and special entries are hashed too.
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        out.insert(QDir(root).relativeFilePath(file),
                   QCryptographicHash::hash(readAll(file), QCryptographicHash::Sha256).toHex());
    }
    return out;
}

} // namespace

// Each slot builds its own Checkout, so rows share no files, and every build goes through the real
// scripts/demo.
class TestReadmeBuild : public QObject {
    Q_OBJECT

private slots:
    // A later build (after an update that changed a demo template, or none) beside a copy
    // that a program did or did not write to, with the marker as a build left it or cut
    // short by a full disk.
    void laterBuild_data()
    {
        // name picks the template. written appends a line to the placed copy. updated changes the
        // template before the second build. keptAsWritten and demoBeside are the expected
        // outcomes. said is text the second build must print, and empty means it must print
        // nothing.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("updated");
        QTest::addColumn<QByteArray>("marker");  // "" as written, "empty", "missing"
        QTest::addColumn<bool>("keptAsWritten");
        QTest::addColumn<bool>("demoBeside");
        QTest::addColumn<QString>("said");

        // One row per template, so the written-to case is checked for all four targets, ostrel.gdb
        // included.
        for (const QString& t : kTemplates) {
            QTest::addRow("%s: written to, newer demo", qPrintable(t))
                << t << true << true << QByteArray() << true << true << QStringLiteral("stays as it is");
        }
        // Without a newer template the build has nothing to place: it leaves no -demo copy and
        // prints nothing.
        QTest::newRow("written to, same demo") << QStringLiteral("health") << true << false << QByteArray() << true
                                               << false << QString();
        QTest::newRow("written to, newer demo, marker cut short")
            << QStringLiteral("health") << true << true << QByteArrayLiteral("empty") << true << true
            << QStringLiteral("stays as it is");
        QTest::newRow("written to, newer demo, no marker")
            << QStringLiteral("psychology") << true << true << QByteArrayLiteral("missing") << true << true
            << QStringLiteral("stays as it is");
        // An unused copy with a newer template is overwritten in place, with no copy beside it.
        QTest::newRow("unused, newer demo") << QStringLiteral("model") << false << true << QByteArray() << false
                                            << false << QStringLiteral("replaced by the newer one");
        QTest::newRow("unused, same demo") << QStringLiteral("programme") << false << false << QByteArray() << false
                                           << false << QString();
    }

    void laterBuild()
    {
        QFETCH(QString, name);
        QFETCH(bool, written);
        QFETCH(bool, updated);
        QFETCH(QByteArray, marker);
        QFETCH(bool, keptAsWritten);
        QFETCH(bool, demoBeside);
        QFETCH(QString, said);

        Checkout c;
        QVERIFY(!c.demo().startsWith(QLatin1Char('(')));
        const QString target = c.path(targetOf(name));
        // The first build places a byte-for-byte copy of the template at the target.
        QCOMPARE(readAll(target), readAll(c.templatePath(name)));
        if (written)
            QVERIFY(writeAll(target, "a pupil added\n", QIODevice::Append));
        // Taken after the append, so keptAsWritten rows expect exactly the written copy back.
        const QByteArray before = readAll(target);
        // The marker is the target's path plus ".template". An empty file stands for a write cut
        // short by a full disk, and a removed one for a marker that is missing.
        if (marker == "empty")
            QVERIFY(writeAll(target + QStringLiteral(".template"), QByteArray()));
        else if (marker == "missing")
            QVERIFY(QFile::remove(target + QStringLiteral(".template")));
        // The new text differs from "... 1\n", so the second build sees a newer template.
        if (updated)
            c.setTemplate(name, "demo " + name.toUtf8() + " 2, one comment line more\n");

        const QString out = c.demo();
        QVERIFY2(!out.startsWith(QLatin1Char('(')), qPrintable(out));
        QCOMPARE(readAll(target), keptAsWritten ? before : readAll(c.templatePath(name)));
        QCOMPARE(QFileInfo::exists(c.path(besideOf(name))), demoBeside);
        if (demoBeside)
            QCOMPARE(readAll(c.path(besideOf(name))), readAll(c.templatePath(name)));
        // With said set, the output must hold it on exactly one line (one newline), since the
        // build reports the one file it handled.
        if (said.isEmpty())
            QVERIFY2(out.isEmpty(), qPrintable(out));
        else
            QVERIFY2(out.contains(said) && out.count(QStringLiteral("\n")) == 1, qPrintable(out));
        // No .bak file may appear in build/bin or build/bin/Data after the second build.
        QVERIFY2(QDir(c.path(QStringLiteral("build/bin"))).entryList({QStringLiteral("*.bak")}, QDir::Files).isEmpty() &&
                     QDir(c.path(QStringLiteral("build/bin/Data"))).entryList({QStringLiteral("*.bak")}, QDir::Files).isEmpty(),
                 "a database was moved aside");

        // Said once: the next build finds everything in place and says nothing.
        const auto placed = tree(c.path(QStringLiteral("build/bin")));
        const QString again = c.demo();
        QVERIFY2(again.isEmpty(), qPrintable(again));
        // The file hashes under build/bin must match, so the third build also changed, moved or
        // added nothing.
        QCOMPARE(tree(c.path(QStringLiteral("build/bin"))), placed);
    }

    // The engine writes to a database it opens: an entry made through it survives a build
    // that brings a newer demo.
    void entryMadeByAProgramSurvives()
    {
        Checkout c;
        // The health template is the real built database here, so the engine can open the copy the
        // build places.
        c.setTemplate(QStringLiteral("health"), readAll(QStringLiteral(QW_BUILD_DIR "/databases/health.fdb")));
        QVERIFY(!c.demo().startsWith(QLatin1Char('(')));
        const QString target = c.path(targetOf(QStringLiteral("health")));
        // Opens the target as SYSDBA, sets the database comment when set is non-empty, and reads
        // RDB$DESCRIPTION back in the same transaction. An empty set only reads, and no row gives
        // an empty string.
        const auto comment = [&](const QString& set) {
            qw::Database db;
            db.setDatabaseName(target);
            db.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8")});
            db.connect();
            qw::Transaction tr(&db);
            tr.start();
            qw::SqlCommand q(&db, &tr);
            if (!set.isEmpty()) {
                q.setSql(QStringLiteral("COMMENT ON DATABASE IS '%1'").arg(set));
                q.execQuery();
            }
            q.setSql(QStringLiteral("SELECT RDB$DESCRIPTION FROM RDB$DATABASE"));
            q.execQuery();
            const QString now = q.eof() ? QString() : q.fieldByName(QStringLiteral("RDB$DESCRIPTION")).asString();
            tr.commit();
            db.disconnect();
            return now;
        };
        // The Cyrillic text also shows that the comment passes unchanged through the UTF8
        // connection.
        QCOMPARE(comment(QStringLiteral("Иванов Пётр, 5 А")), QStringLiteral("Иванов Пётр, 5 А"));
        // Appending a newline makes the template newer. The copy in place now holds the comment,
        // so it counts as written to.
        c.setTemplate(QStringLiteral("health"), readAll(c.templatePath(QStringLiteral("health"))) + "\n");
        const QString out = c.demo();
        // The output must name the -demo path, where the newer demo went.
        QVERIFY2(out.contains(besideOf(QStringLiteral("health"))), qPrintable(out));
        // A read only: the comment written before the second build must still be there.
        QCOMPARE(comment(QString()), QStringLiteral("Иванов Пётр, 5 А"));
    }

    // ostrel.ini comes with ostrel.gdb's first copy, and only while no server is set.
    void ostrelIni_data()
    {
        QTest::addColumn<bool>("serverSet");
        QTest::addColumn<bool>("deletedAfterFirstBuild");
        QTest::addColumn<bool>("iniAfterLaterBuild");
        QTest::newRow("left in place") << false << false << true;
        // The ini is removed after the first build and a server host is set in user.json; the
        // later build must not bring it back.
        QTest::newRow("deleted to use a server, set in the user's file") << true << true << false;
        // Removing the ini without setting a server also keeps it away, because it comes only with
        // ostrel.gdb's first copy.
        QTest::newRow("deleted to use a server, not set yet") << false << true << false;
    }

    void ostrelIni()
    {
        QFETCH(bool, serverSet);
        QFETCH(bool, deletedAfterFirstBuild);
        QFETCH(bool, iniAfterLaterBuild);
        Checkout c;
        QVERIFY(!c.demo().startsWith(QLatin1Char('(')));
        const QString ini = c.path(QStringLiteral("build/bin/ostrel.ini"));
        QVERIFY(QFileInfo::exists(ini));
        // Kept so a later build can be shown to have left the ini's contents as they were.
        const QByteArray first = readAll(ini);
        if (deletedAfterFirstBuild)
            QVERIFY(QFile::remove(ini));
        if (serverSet) {
            // qwreg gets the checkout's registry variables through run. A successful set prints
            // nothing, so the expected result is an empty string.
            QCOMPARE(c.run(c.path(QStringLiteral("build/bin/qwreg")),
                           {QStringLiteral("set"), QStringLiteral("user"), QStringLiteral("\\SOFTWARE\\Quellwerk\\Server"),
                            QStringLiteral("Host"), QStringLiteral("sz"), QStringLiteral("school-server")}),
                     QString());
        }
        QVERIFY(!c.demo().startsWith(QLatin1Char('(')));
        QCOMPARE(QFileInfo::exists(ini), iniAfterLaterBuild);
        if (iniAfterLaterBuild)
            QCOMPARE(readAll(ini), first);
    }

    void ostrelIniNotWrittenWhileAServerIsSet()
    {
        // The server is set in machine.json before any build. The first build must still place
        // ostrel.gdb, but no ostrel.ini.
        Checkout c;
        QCOMPARE(c.run(c.path(QStringLiteral("build/bin/qwreg")),
                       {QStringLiteral("set"), QStringLiteral("machine"), QStringLiteral("\\SOFTWARE\\Quellwerk\\Server"),
                        QStringLiteral("Host"), QStringLiteral("sz"), QStringLiteral("school-server")}),
                 QString());
        QVERIFY(!c.demo().startsWith(QLatin1Char('(')));
        QVERIFY(QFileInfo::exists(c.path(QStringLiteral("build/bin/ostrel.gdb"))));
        QVERIFY(!QFileInfo::exists(c.path(QStringLiteral("build/bin/ostrel.ini"))));
    }

    // `make clean` removes the build but not a school's data in it.
    void makeClean_data()
    {
        QTest::addColumn<QStringList>("written");  // targets a program wrote to
        QTest::addColumn<QStringList>("extra");    // further files in the programs' folder
        QTest::addColumn<QStringList>("kept");     // what is left after the clean
        // With nothing written, nothing is kept, so the clean removes build entirely (checked
        // below).
        QTest::newRow("nothing written") << QStringList() << QStringList() << QStringList();
        // In each row that keeps anything, ostrel.ini and vitagrid.ini stay as well.
        QTest::newRow("vitagrid's database written")
            << QStringList{QStringLiteral("health")} << QStringList()
            << QStringList{targetOf(QStringLiteral("health")), QStringLiteral("build/bin/ostrel.ini"),
                           QStringLiteral("build/bin/vitagrid.ini")};
        QTest::newRow("ostrel's and korvel3's written")
            << QStringList{QStringLiteral("psychology"), QStringLiteral("model")} << QStringList()
            << QStringList{targetOf(QStringLiteral("model")), targetOf(QStringLiteral("psychology")),
                           QStringLiteral("build/bin/ostrel.ini"), QStringLiteral("build/bin/vitagrid.ini")};
        // A .bak file from an older build counts as a school's data and survives the clean.
        QTest::newRow("an older build's backup")
            << QStringList() << QStringList{QStringLiteral("build/bin/Data/health.fdb.20261215-232724.bak")}
            << QStringList{QStringLiteral("build/bin/Data/health.fdb.20261215-232724.bak"),
                           QStringLiteral("build/bin/ostrel.ini"), QStringLiteral("build/bin/vitagrid.ini")};
    }

    void makeClean()
    {
        QFETCH(QStringList, written);
        QFETCH(QStringList, extra);
        QFETCH(QStringList, kept);
        Checkout c;
        QVERIFY(!c.demo().startsWith(QLatin1Char('(')));
        // Neither of these files is in kept, so the clean must remove both.
        QVERIFY(writeAll(c.path(QStringLiteral("build/bin/korvel3")), "a program\n"));
        QVERIFY(writeAll(c.path(QStringLiteral("build/model/CMakeFiles/x.o")), "an object\n"));
        QMap<QString, QByteArray> before;
        for (const QString& t : written) {
            QVERIFY(writeAll(c.path(targetOf(t)), "a pupil added\n", QIODevice::Append));
        }
        for (const QString& f : extra)
            QVERIFY(writeAll(c.path(f), "a school's older data\n"));
        // before holds the contents of each kept file, read before the clean.
        for (const QString& f : kept)
            before.insert(f, readAll(c.path(f)));

        const QString out = c.make(QStringLiteral("clean"));
        QVERIFY2(!out.startsWith(QLatin1Char('(')), qPrintable(out));
        QMap<QString, QByteArray> after;
        // Apart from the .template markers, everything left under build must equal before. So no
        // other file remains, and no kept file changed.
        const auto left = tree(c.path(QStringLiteral("build")));
        for (auto it = left.cbegin(); it != left.cend(); ++it) {
            // A kept database's marker stays with it.
            if (!it.key().endsWith(QLatin1String(".template")))
                after.insert(QStringLiteral("build/") + it.key(), readAll(c.path(QStringLiteral("build/") + it.key())));
        }
        QCOMPARE(after, before);
        // The build folder itself remains only when something was kept.
        QCOMPARE(QFileInfo::exists(c.path(QStringLiteral("build"))), !kept.isEmpty());
        // make's output must name every kept path.
        for (const QString& f : kept)
            QVERIFY2(out.contains(f), qPrintable(out));

        // The next build finds the kept files in place and places only what is missing.
        if (!kept.isEmpty()) {
            // The templates are set to the first version again for the rebuild, which must place
            // only what is missing and leave each kept file's contents unchanged.
            for (const QString& t : kTemplates)
                c.setTemplate(t, "demo " + t.toUtf8() + " 1\n");
            QVERIFY(!c.demo().startsWith(QLatin1Char('(')));
            for (const QString& f : kept)
                QCOMPARE(readAll(c.path(f)), before.value(f));
        }
    }
};

// QTEST_MAIN supplies main, which creates the application object and runs the private slots in
// order.
QTEST_MAIN(TestReadmeBuild)
#include "tst_readme_build.moc"
