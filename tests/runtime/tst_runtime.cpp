// The programs as processes: local database files shared between them, their end on a
// signal, and the message when a file is held by a program that does not share it.
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/DbRefusal.h"
#include "platform/db/Engine.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "platform/settings/Registry.h"
#include "tests/support/RegistryValues.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qw;

namespace {

QString templateDb(const QString& name)
{
    const QByteArray dir = qgetenv("QW_TEST_DB_DIR");
    return (dir.isEmpty() ? QStringLiteral(QW_TEST_DB_DIR) : QString::fromLocal8Bit(dir)) + QLatin1Char('/') + name
        + QStringLiteral(".fdb");
}

// A program folder as the demo set-up leaves it: the database files beside the program,
// the ini files, and local mode in the registry.
struct ProgramDir {
    QTemporaryDir dir;
    QString path(const QString& rel) const { return dir.filePath(rel); }
    bool place(const QString& templ, const QString& rel)
    {
        QDir().mkpath(QFileInfo(path(rel)).absolutePath());
        return QFile::copy(templateDb(templ), path(rel))
            && QFile::setPermissions(path(rel), QFile::ReadOwner | QFile::WriteOwner);
    }
    void writeText(const QString& rel, const QByteArray& text) const
    {
        QFile f(path(rel));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

QProcessEnvironment envFor(const ProgramDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Started as from a desktop launcher: the program sets up its engine by itself.
    env.remove(QStringLiteral("FIREBIRD"));
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    env.insert(QStringLiteral("QW_APP_DIR"), dir.dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QW_REGISTRY_USER"), Registry::hiveFile(Hive::CurrentUser));
    env.insert(QStringLiteral("QW_REGISTRY_MACHINE"), Registry::hiveFile(Hive::LocalMachine));
    return env;
}

bool holds(qint64 pid, const QString& file)
{
    const QString mine = QStringLiteral("(pid %1)").arg(pid);
    for (const QString& h : Engine::holders(file))
        if (h.endsWith(mine))
            return true;
    return false;
}

// The process has its own handler for SIGTERM in place.
bool catchesTerm(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// The first line the process writes; empty when it ends or stays silent for a minute.
QByteArray firstLine(QProcess& p)
{
    p.waitForStarted();
    QElapsedTimer t;
    t.start();
    while (!p.canReadLine() && p.state() == QProcess::Running && t.elapsed() < 60000)
        p.waitForReadyRead(100);
    return p.readLine().trimmed();
}

bool waitFor(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

void verifyEndsOnTerm(QProcess& p, const char* what)
{
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    QVERIFY2(p.waitForFinished(5000), what);
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

// Nobody holds the file, and an attachment made now finds no other.
void verifyClosed(const QString& file)
{
    QCOMPARE(Engine::holders(file), QStringList());
    Database db;
    db.setDatabaseName(file);
    db.setParams(test::embeddedParams());
    db.connect();
    Transaction tr(&db);
    SqlCommand c(&db, &tr);
    c.setSql(QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                            "and MON$SYSTEM_FLAG = 0"));
    tr.start();
    c.execQuery();
    QCOMPARE(c.field(0).asInteger(), 0);
    c.close();
    tr.commit();
}

void exec(Database& db, const QString& sql)
{
    Transaction tr(&db);
    SqlCommand c(&db, &tr);
    c.setSql(sql);
    tr.start();
    c.execQuery();
    tr.commit();
}

// Gives the database `file` the table that runtime_peer writes.
void addPeerRows(const QString& file)
{
    Database db;
    db.setDatabaseName(file);
    db.setParams(test::embeddedParams());
    db.connect();
    exec(db, QStringLiteral("create table PEER_ROWS (TAG varchar(8) not null, N integer not null)"));
}

// The writers A and B, each of `rows` rows, both ended well and saw all of the other's.
void verifyBothSaw(QProcess& a, QProcess& b, int rows)
{
    QVERIFY(a.waitForFinished(120000));
    QVERIFY(b.waitForFinished(120000));
    QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
    QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());
    QCOMPARE(a.readAllStandardOutput().trimmed(), QByteArrayLiteral("A saw ") + QByteArray::number(rows));
    QCOMPARE(b.readAllStandardOutput().trimmed(), QByteArrayLiteral("B saw ") + QByteArray::number(rows));
}

} // namespace

class TestRuntime : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void twoWritersShareOneLocalFile();
    void korvel3AndTessoraConnectedAtOnce();
    void programEndsOnSignal_data();
    void programEndsOnSignal();
    void fileHeldExclusivelyNamesItsHolder();
    void untrustedLockFolderRefused_data();
    void untrustedLockFolderRefused();
    void refusedFoldersGiveOneSharedFolder_data();
    void refusedFoldersGiveOneSharedFolder();
    void squattedDefaultLeavesVictimFilesAlone_data();
    void squattedDefaultLeavesVictimFilesAlone();
    void squattedDefaultTwoWritersShareHomeFolder();
    void sessionLockFolderIgnored_data();
    void sessionLockFolderIgnored();
    void fullTmpRefusedInRussian_data();
    void fullTmpRefusedInRussian();
    void changedEngineRootRebuiltBeforeUse();
    void silentServerGivenUpInSeconds();

private:
    QTemporaryDir m_hives;
};

void TestRuntime::initTestCase()
{
    QVERIFY(m_hives.isValid());
    Registry::setHiveFile(Hive::CurrentUser, m_hives.filePath(QStringLiteral("user.json")));
    Registry::setHiveFile(Hive::LocalMachine, m_hives.filePath(QStringLiteral("machine.json")));
    test::writeRegistryValues(QStringLiteral("SOFTWARE\\QUELLWERK\\KORVEL3"),
                              {{Hive::CurrentUser, QStringLiteral("UseLocal"), 1}});
    test::writeRegistryValues(QStringLiteral("SOFTWARE\\QUELLWERK\\TESSORA"),
                              {{Hive::CurrentUser, QStringLiteral("UseLocal"), 1},
                               {Hive::CurrentUser, QStringLiteral("Krv3UseLocal"), 1}});
}

void TestRuntime::twoWritersShareOneLocalFile()
{
    test::TestDb file(QStringLiteral("dbtest"));
    QVERIFY2(file.ok(), qPrintable(file.error()));
    addPeerRows(file.path());
    QProcess a, b;
    a.start(QStringLiteral(QW_PEER), {QStringLiteral("write"), file.path(), QStringLiteral("A"), QStringLiteral("40")});
    b.start(QStringLiteral(QW_PEER), {QStringLiteral("write"), file.path(), QStringLiteral("B"), QStringLiteral("40")});
    verifyBothSaw(a, b, 40);
    verifyClosed(file.path());
}

void TestRuntime::korvel3AndTessoraConnectedAtOnce()
{
    ProgramDir dir;
    QVERIFY(dir.place(QStringLiteral("model"), QStringLiteral("Data/MERIDANKRV2.FDB")));
    QVERIFY(dir.place(QStringLiteral("programme"), QStringLiteral("Data/tessora.FDB")));
    QProcess krv, tsz;
    for (auto [p, mode] : {std::pair{&krv, "korvel3"}, std::pair{&tsz, "tessora"}}) {
        p->setProcessEnvironment(envFor(dir));
        p->start(QStringLiteral(QW_PEER), {QString::fromLatin1(mode)});
    }
    for (QProcess* p : {&krv, &tsz}) {
        QVERIFY2(firstLine(*p) == "connected", p->readAllStandardError().constData());
    }
    const QString model = dir.path(QStringLiteral("Data/MERIDANKRV2.FDB"));
    QVERIFY(holds(krv.processId(), model));
    QVERIFY(holds(tsz.processId(), model));
    verifyEndsOnTerm(krv, "korvel3");
    verifyEndsOnTerm(tsz, "tessora");
    verifyClosed(model);
    verifyClosed(dir.path(QStringLiteral("Data/tessora.FDB")));
}

void TestRuntime::programEndsOnSignal_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QByteArray>("iniText");
    // korvel3 and tessora start disconnected; vitagrid connects in its main window, ostrel
    // before its login dialog.
    QTest::newRow("korvel3") << "korvel3" << "model" << "Data/MERIDANKRV2.FDB" << QString() << QByteArray();
    QTest::newRow("tessora") << "tessora" << "programme" << "Data/tessora.FDB" << QString() << QByteArray();
    QTest::newRow("vitagrid") << "vitagrid" << "health" << "Data/health.fdb" << "vitagrid.ini"
                              << QByteArray("[Database]\r\nName=Data\\health.fdb\r\n");
    QTest::newRow("ostrel") << "ostrel" << "psychology" << "ostrel.gdb" << "ostrel.ini" << QByteArray();
}

void TestRuntime::programEndsOnSignal()
{
    QFETCH(QString, program);
    QFETCH(QString, templ);
    QFETCH(QString, file);
    QFETCH(QString, ini);
    QFETCH(QByteArray, iniText);
    ProgramDir dir;
    QVERIFY(dir.place(templ, file));
    if (!ini.isEmpty())
        dir.writeText(ini, iniText);
    QProcess p;
    p.setProcessEnvironment(envFor(dir));
    p.start(QStringLiteral(QW_BIN_DIR "/") + program);
    QVERIFY(p.waitForStarted());
    const qint64 pid = p.processId();
    const QString db = dir.path(file);
    const bool connects = !ini.isEmpty();
    QVERIFY2(waitFor([&] {
                 return p.state() != QProcess::Running || (catchesTerm(pid) && (!connects || holds(pid, db)));
             }),
             p.readAllStandardError().constData());
    QCOMPARE(p.state(), QProcess::Running);
    verifyEndsOnTerm(p, qPrintable(program));
    verifyClosed(db);
}

void TestRuntime::fileHeldExclusivelyNamesItsHolder()
{
    // A process on the engine's default set-up takes the file for itself alone.
    test::TestDb file(QStringLiteral("dbtest"));
    QVERIFY2(file.ok(), qPrintable(file.error()));
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0"));
    holder.setProcessEnvironment(env);
    holder.start(QStringLiteral(QW_PEER), {QStringLiteral("hold"), file.path()});
    QVERIFY2(firstLine(holder) == "connected", holder.readAllStandardError().constData());

    Database db;
    db.setDatabaseName(file.path());
    db.setParams(test::embeddedParams());
    try {
        db.connect();
        QFAIL("the file opened while another process held it alone");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("incompatible with current")), qPrintable(e.message()));
        const QString held = QStringLiteral("Файл \"%1\" занят: его держит открытым runtime_peer (pid %2).")
                                 .arg(file.path())
                                 .arg(holder.processId());
        QVERIFY2(e.message().endsWith(held), qPrintable(e.message()));
    }
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(holder.exitCode(), 0);
    db.connect();
    QVERIFY(db.connected());
}

namespace {

// A copy of the password database in which `uid`'s home is `home`; empty on failure.
QByteArray passwdWithHome(int uid, const QString& home)
{
    QFile in(QStringLiteral("/etc/passwd"));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray out;
    bool found = false;
    for (const QByteArray& line : in.readAll().split('\n')) {
        QList<QByteArray> fields = line.split(':');
        if (fields.size() == 7 && fields[2].toInt() == uid) {
            fields[5] = QFile::encodeName(home);
            found = true;
        }
        if (!line.isEmpty())
            out += fields.join(':') + '\n';
    }
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("passwd-%1").arg(uid));
    QFile f(path);
    ::unlink(QFile::encodeName(path).constData());
    if (!found || !f.open(QIODevice::WriteOnly) || f.write(out) != out.size())
        return {};
    f.close();
    ::chmod(QFile::encodeName(path).constData(), 0644);
    return QFile::encodeName(path);
}

// Runs a child process as `uid` (its group the same number); -1 keeps this user. With a
// `home`, the child sees a password database that names it as the user's home (a mount
// of its own over /etc/passwd), as a user whose account was made so would.
void runAs(QProcess& p, int uid, const QString& home = QString())
{
    if (uid < 0)
        return;
    const QByteArray passwd = home.isEmpty() ? QByteArray() : passwdWithHome(uid, home);
    const bool ownPasswd = !home.isEmpty();
    p.setChildProcessModifier([uid, passwd, ownPasswd] {
        if (ownPasswd
            && (passwd.isEmpty() || ::unshare(CLONE_NEWNS) != 0
                || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount(passwd.constData(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0))
            ::_exit(126);
        ::setgroups(0, nullptr);
        if (::setgid(gid_t(uid)) != 0 || ::setuid(uid_t(uid)) != 0)
            ::_exit(127);
    });
}

// The path of `file` as another user can reach it: a build or checkout may lie in a folder
// closed to others (a clone in a private temporary folder), so for another user the file
// is run from a copy in a folder open to everyone.
QString reachableBy(int uid, const QString& file)
{
    if (uid < 0)
        return file;
    static QTemporaryDir open;
    ::chmod(QFile::encodeName(open.path()).constData(), 0755);
    const QString copy = open.filePath(QFileInfo(file).fileName());
    if (!QFile::exists(copy)) {
        QFile::copy(file, copy);
        ::chmod(QFile::encodeName(copy).constData(), 0755);
    }
    return copy;
}

struct Sourced {
    int code = -1;
    QString said;      // stderr
    QString exported;  // FIREBIRD_LOCK afterwards
};

// The environment of a process started by hand as this user or another: `lock` as
// FIREBIRD_LOCK (none when empty), no runtime folder (as after su or from cron), and
// HOME this process's, or with `homeElsewhere` another user's folder (as after su without
// a login): the lock folder does not depend on it.
QProcessEnvironment lockEnv(const QString& lock, bool homeElsewhere = false)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD"));
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!lock.isEmpty())
        env.insert(QStringLiteral("FIREBIRD_LOCK"), lock);
    if (homeElsewhere)
        env.insert(QStringLiteral("HOME"), QDir::rootPath() + QStringLiteral("root"));
    return env;
}

// Sources scripts/fbenv with `lock` as FIREBIRD_LOCK (none when empty) as `uid`, whose home
// is `home` in the password database; HOME names another user's folder then, as after su
// without a login.
Sourced sourceFbenv(const QString& lock, int uid = -1, const QString& home = QString())
{
    QProcess sh;
    sh.setProcessEnvironment(lockEnv(lock, !home.isEmpty()));
    runAs(sh, uid, home);
    sh.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral(". \"$0\" && printf %s \"$FIREBIRD_LOCK\""),
                                      reachableBy(uid, QStringLiteral(QW_SOURCE_DIR "/scripts/fbenv"))});
    sh.waitForFinished(10000);
    return {sh.exitCode(), QString::fromLocal8Bit(sh.readAllStandardError()),
            QString::fromLocal8Bit(sh.readAllStandardOutput())};
}

// Starts runtime_peer holding `file` with `lock` as FIREBIRD_LOCK (none when empty) as
// `uid`, whose home is `home` in the password database; true when it connected. `used` receives the lock folder the peer's
// engine was given.
bool holdWithLock(QProcess& peer, const QString& lock, const QString& file, QString* used = nullptr, int uid = -1,
                  const QString& home = QString())
{
    peer.setProcessEnvironment(lockEnv(lock, !home.isEmpty()));
    runAs(peer, uid, home);
    peer.start(reachableBy(uid, QStringLiteral(QW_PEER)), {QStringLiteral("hold"), file});
    const bool connected = firstLine(peer) == "connected";
    if (connected && used) {
        peer.waitForReadyRead(10000);
        *used = QString::fromLocal8Bit(peer.readLine().trimmed()).section(QLatin1Char(' '), 1);
    }
    peer.closeWriteChannel();
    peer.waitForFinished(10000);
    return connected;
}

// Makes `path` a lock folder that another user could have prepared: open to others, a
// link to a folder of ours, or a folder of another user's. Returns the path to use.
QString squat(const QString& path, const QString& kind)
{
    const QByteArray p = QFile::encodeName(path);
    if (kind == QLatin1String("link")) {
        const QString target = path + QStringLiteral(".target");
        QDir().mkdir(target);
        ::chmod(QFile::encodeName(target).constData(), 0700);
        QFile::link(target, path);
    } else {
        QDir().mkdir(path);
        ::chmod(p.constData(), kind == QLatin1String("owner") ? 0700 : kind.toUInt(nullptr, 8));
        if (kind == QLatin1String("owner") && ::chown(p.constData(), 65534, 65534) != 0)
            return QStringLiteral("/usr");
    }
    return path;
}

// Runs the child with a /tmp of its own: `dir` mounted there in a mount namespace of its own
// (needs root), so that its default lock folder /tmp/firebird-<uid> is `dir`/firebird-<uid>.
void withOwnTmp(QProcess& p, const QString& dir)
{
    const QByteArray source = QFile::encodeName(dir);
    p.setChildProcessModifier([source] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(source.constData(), "/tmp", nullptr, MS_BIND, nullptr) != 0)
            ::_exit(126);
    });
}

} // namespace

void TestRuntime::untrustedLockFolderRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("world-writable") << "777";
    QTest::newRow("group-writable") << "770";
    QTest::newRow("link") << "link";
    QTest::newRow("another user's") << "owner";
}

// A lock folder that another user could have prepared is used neither by the tools'
// environment nor by a program, and both name it; both take a private folder instead.
void TestRuntime::untrustedLockFolderRefused()
{
    QFETCH(QString, kind);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString lock = squat(tmp.filePath(QStringLiteral("lock")), kind);
    const QString named = QStringLiteral("Папка блокировок %1 не используется").arg(lock);

    const Sourced tools = sourceFbenv(lock);
    QVERIFY2(tools.code == 0, qPrintable(tools.said));
    QVERIFY2(tools.said.contains(lock), qPrintable(tools.said));
    QVERIFY(tools.exported != lock);
    QCOMPARE(Engine::lockFolderProblem(tools.exported), QString());

    test::TestDb file(QStringLiteral("dbtest"));
    QVERIFY2(file.ok(), qPrintable(file.error()));
    QProcess peer;
    QString used;
    const bool connected = holdWithLock(peer, lock, file.path(), &used);
    const QString err = QString::fromLocal8Bit(peer.readAllStandardError());
    QVERIFY2(connected, qPrintable(err));
    QVERIFY2(err.contains(named), qPrintable(err));
    QVERIFY(!QFileInfo::exists(lock + QStringLiteral("/engine")));
    QVERIFY(used != lock);
    QCOMPARE(Engine::lockFolderProblem(used), QString());
}

void TestRuntime::refusedFoldersGiveOneSharedFolder_data()
{
    QTest::addColumn<QString>("kind");     // the default folder, as another user prepared it
    QTest::addColumn<QString>("runtime");  // the session's runtime folder: none, "700" or "777"
    QTest::addColumn<QString>("home");     // what is in the home folder (empty: nothing yet)
    QTest::addColumn<QString>("chosen");   // "home" or none
    // A default folder of ours left open is brought back to 0700 and used; these are not.
    // A desktop session's runtime folder takes no part: a cron job of the user has none,
    // and both must meet in the home's folder.
    for (const char* kind : {"link", "owner"}) {
        QTest::addRow("default %s, runtime folder", kind) << QString::fromLatin1(kind) << "700" << "" << "home";
        QTest::addRow("default %s, no runtime folder", kind) << QString::fromLatin1(kind) << "" << "" << "home";
    }
    QTest::newRow("runtime folder open to others") << "link" << "777" << "" << "home";
    QTest::newRow("home folder already made") << "link" << "" << "made" << "home";
    QTest::newRow("home lock folder a link") << "link" << "" << "link" << "";
    QTest::newRow("home lock folder another user's") << "link" << "" << "owner" << "";
    QTest::newRow("home cache folder open to others") << "link" << "" << "cache 777" << "";
    QTest::newRow("home cache folder open to its group") << "link" << "" << "cache 770" << "";
    QTest::newRow("home cache folder another user's") << "link" << "" << "cache owner" << "";
    QTest::newRow("home folder open to others") << "link" << "" << "home 777" << "";
    QTest::newRow("home folder open to its group") << "link" << "" << "home 775" << "";
    QTest::newRow("no home folder") << "link" << "" << "missing" << "";
}

// The named folder and the default one both prepared by someone else: every program of
// the user takes the same folder that nobody else can have made first, or none at all
// (the engine's shared default is open to every user, and a folder of each program's
// own would let two of them corrupt a file).
void TestRuntime::refusedFoldersGiveOneSharedFolder()
{
    QFETCH(QString, kind);
    QFETCH(QString, runtime);
    QFETCH(QString, home);
    QFETCH(QString, chosen);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString requested = squat(tmp.filePath(QStringLiteral("named")), QStringLiteral("777"));
    const QString ownDefault = squat(tmp.filePath(QStringLiteral("firebird-me")), kind);
    if (ownDefault == QLatin1String("/usr"))
        QSKIP("a folder of another user's needs root to be made here");
    const QString runtimeDir = tmp.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkdir(runtimeDir));
    QVERIFY(::chmod(QFile::encodeName(runtimeDir).constData(), runtime.toUInt(nullptr, 8)) == 0);
    const QString homeDir = tmp.filePath(QStringLiteral("home"));
    const QString cache = homeDir + QStringLiteral("/.cache");
    const QString inHome = cache + QStringLiteral("/firebird");
    if (home != QLatin1String("missing")) {
        QVERIFY(QDir().mkdir(homeDir));
        const uint mode = home.startsWith(QLatin1String("home ")) ? home.mid(5).toUInt(nullptr, 8) : 0755;
        QVERIFY(::chmod(QFile::encodeName(homeDir).constData(), mode) == 0);
    }
    if (home.startsWith(QLatin1String("cache ")) || home == QLatin1String("made")) {
        QVERIFY(QDir().mkdir(cache));
        QVERIFY(::chmod(QFile::encodeName(cache).constData(), 0700) == 0);
        const uint mode = home.mid(6).toUInt(nullptr, 8);
        if (mode != 0)
            QVERIFY(::chmod(QFile::encodeName(cache).constData(), mode) == 0);
        if (home == QLatin1String("cache owner") && ::chown(QFile::encodeName(cache).constData(), 65534, 65534) != 0)
            QSKIP("a folder of another user's needs root to be made here");
        if (home == QLatin1String("made"))
            QVERIFY(QDir().mkdir(inHome));
    } else if (home == QLatin1String("link") || home == QLatin1String("owner")) {
        QVERIFY(QDir().mkdir(cache));
        QVERIFY(::chmod(QFile::encodeName(cache).constData(), 0700) == 0);
        if (squat(inHome, home) != inHome)
            QSKIP("a folder of another user's needs root to be made here");
    }
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir));
    else
        qunsetenv("XDG_RUNTIME_DIR");
    QStringList refused;
    const QString first = Engine::chooseLockFolder(requested, ownDefault, homeDir, &refused);
    // A second program of the user, started the same way, while the first one runs.
    const QString second = Engine::chooseLockFolder(requested, ownDefault, homeDir);
    saved.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", saved);

    QVERIFY(refused.size() >= 2);
    QVERIFY(refused[0].contains(requested) && refused[1].contains(ownDefault));
    QCOMPARE(second, first);
    QVERIFY2(!refused.join(QLatin1Char('\n')).contains(runtimeDir), qPrintable(refused.join(QLatin1Char('\n'))));
    if (chosen == QLatin1String("home")) {
        QCOMPARE(first, inHome);
        struct stat st {};
        QVERIFY(::lstat(QFile::encodeName(cache).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
    } else {
        QVERIFY2(first.isEmpty(), qPrintable(first));
        QVERIFY2(refused.last().contains(inHome), qPrintable(refused.join(QLatin1Char('\n'))));
        return;
    }
    QCOMPARE(Engine::lockFolderProblem(first), QString());
}

namespace {

const int kVictim = 65534;

// Another user has made the victim's default lock folder, open to all; the victim's home
// is a fresh folder of the victim's. Undone with the object.
struct SquattedDefault {
    QString squatted = QStringLiteral("/tmp/firebird-%1").arg(kVictim);
    QTemporaryDir home;

    SquattedDefault()
    {
        clear();
        QDir().mkdir(squatted);
        ::chmod(QFile::encodeName(squatted).constData(), 0777);
        ::chown(QFile::encodeName(home.path()).constData(), kVictim, kVictim);
    }
    ~SquattedDefault() { clear(); }
    void clear()
    {
        QDir(squatted).removeRecursively();
        for (const QString& made : QDir(QStringLiteral("/tmp")).entryList({QStringLiteral("firebird-%1-*").arg(kVictim)},
                                                                           QDir::Dirs | QDir::Hidden))
            QDir(QStringLiteral("/tmp/") + made).removeRecursively();
    }
    QString lockInHome() const { return home.filePath(QStringLiteral(".cache/firebird")); }
    // A copy of `file` in the victim's home, the victim's own.
    QString place(const QString& file, const QString& name) const
    {
        const QString copy = home.filePath(name);
        if (!QFile::copy(file, copy) || ::chown(QFile::encodeName(copy).constData(), kVictim, kVictim) != 0)
            return QString();
        return copy;
    }
};

} // namespace

void TestRuntime::squattedDefaultLeavesVictimFilesAlone_data()
{
    QTest::addColumn<QString>("home");  // the victim's home in the password database
    QTest::addColumn<bool>("homeUsable");
    QTest::newRow("home folder usable") << "usable" << true;
    QTest::newRow("home folder another user's") << "root" << false;
    QTest::newRow("home folder open to its group") << "775" << false;
    QTest::newRow("home cache folder open to its group") << "cache 770" << false;
}

// Another user made the victim's default lock folder, open to all, with a link named like
// the engine's start-up file pointing at a file of the victim's: neither the tools nor a
// program of the victim write through it. They take the folder in the victim's home, or
// when that is not usable either, refuse and name the folders.
void TestRuntime::squattedDefaultLeavesVictimFilesAlone()
{
    QFETCH(QString, home);
    QFETCH(bool, homeUsable);
    if (::geteuid() != 0)
        QSKIP("running a program as another user needs root");
    SquattedDefault squat;
    QVERIFY(squat.home.isValid());
    if (home == QLatin1String("775"))
        QVERIFY(::chmod(QFile::encodeName(squat.home.path()).constData(), 0775) == 0);
    if (home == QLatin1String("cache 770")) {
        const QByteArray cache = QFile::encodeName(squat.home.filePath(QStringLiteral(".cache")));
        QVERIFY(::mkdir(cache.constData(), 0770) == 0 && ::chmod(cache.constData(), 0770) == 0);
        QVERIFY(::chown(cache.constData(), kVictim, kVictim) == 0);
    }
    const QString secret = squat.home.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(secret);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("only mine");
    }
    QVERIFY(::chmod(QFile::encodeName(secret).constData(), 0600) == 0);
    QVERIFY(::chown(QFile::encodeName(secret).constData(), kVictim, kVictim) == 0);
    QVERIFY(QFile::link(secret, squat.squatted + QStringLiteral("/fb_init")));
    const QString homeDir = home == QLatin1String("root") ? QDir::rootPath() + QStringLiteral("root") : squat.home.path();
    const QString inHome = homeDir + QStringLiteral("/.cache/firebird");

    const Sourced tools = sourceFbenv(QString(), kVictim, homeDir);
    QVERIFY2(tools.said.contains(squat.squatted), qPrintable(tools.said));
    if (homeUsable) {
        QVERIFY2(tools.code == 0, qPrintable(tools.said));
        QCOMPARE(tools.exported, inHome);
    } else {
        QVERIFY2(tools.code != 0, qPrintable(tools.said));
        QVERIFY2(tools.said.contains(inHome), qPrintable(tools.said));
        QCOMPARE(tools.exported, QString());
    }

    test::TestDb file(QStringLiteral("dbtest"));
    QVERIFY2(file.ok(), qPrintable(file.error()));
    const QString copy = squat.place(file.path(), QStringLiteral("db.fdb"));
    QVERIFY(!copy.isEmpty());
    QProcess peer;
    QString used;
    const bool connected = holdWithLock(peer, QString(), copy, &used, kVictim, homeDir);
    const QString err = QString::fromLocal8Bit(peer.readAllStandardError());
    QVERIFY2(err.contains(squat.squatted), qPrintable(err));
    if (homeUsable) {
        QVERIFY2(connected, qPrintable(err));
        QCOMPARE(used, inHome);
        QCOMPARE(Engine::lockFolderProblem(used, kVictim), QString());
        QVERIFY2(QFileInfo::exists(used + QStringLiteral("/fb_init")), qPrintable(used));
    } else {
        QVERIFY2(!connected, qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("Локальная база данных не открыта")) && err.contains(inHome),
                 qPrintable(err));
    }

    QFile f(secret);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("only mine"));
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(secret).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
}

// Two programs of the victim write into one file side by side while the default lock
// folder is another user's: they share the folder in the victim's home, see each
// other's rows, and the file checks clean afterwards.
void TestRuntime::squattedDefaultTwoWritersShareHomeFolder()
{
    if (::geteuid() != 0)
        QSKIP("running a program as another user needs root");
    SquattedDefault squat;
    QVERIFY(squat.home.isValid());
    test::TestDb file(QStringLiteral("dbtest"));
    QVERIFY2(file.ok(), qPrintable(file.error()));
    addPeerRows(file.path());
    const QString copy = squat.place(file.path(), QStringLiteral("db.fdb"));
    QVERIFY(!copy.isEmpty());
    QProcess a, b;
    for (auto [p, tag] : {std::pair{&a, "A"}, std::pair{&b, "B"}}) {
        p->setProcessEnvironment(lockEnv(QString(), true));
        runAs(*p, kVictim, squat.home.path());
        p->start(reachableBy(kVictim, QStringLiteral(QW_PEER)),
                 {QStringLiteral("write"), copy, QString::fromLatin1(tag), QStringLiteral("300")});
    }
    verifyBothSaw(a, b, 300);
    QVERIFY(QFileInfo::exists(squat.lockInHome() + QStringLiteral("/fb_init")));

    // The engine's own full validation, from this process's engine set-up.
    QProcess gfix;
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"),
                                        QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                                        QStringLiteral("masterkey"), copy});
    QVERIFY(gfix.waitForFinished(120000));
    const QByteArray said = gfix.readAllStandardOutput() + gfix.readAllStandardError();
    QVERIFY2(gfix.exitCode() == 0 && said.trimmed().isEmpty(), said.constData());
}

void TestRuntime::sessionLockFolderIgnored_data()
{
    QTest::addColumn<QString>("lock");  // FIREBIRD_LOCK of the first writer's session
    // A desktop profile that exports a folder of the user's own, closed to others: the
    // second writer (a cron job) has none.
    QTest::newRow("the user's own folder") << "own";
    QTest::newRow("the same folder, written otherwise") << "default, trailing slash";
}

// Two programs of one user on one file, one started from a session that sets FIREBIRD_LOCK
// and one from a session that does not: both take the one lock folder every program of the
// user takes, see each other's rows, and the file checks clean afterwards. The tools'
// environment takes the same folder.
void TestRuntime::sessionLockFolderIgnored()
{
    QFETCH(QString, lock);
    QTemporaryDir own;
    QVERIFY(own.isValid());
    QVERIFY(::chmod(QFile::encodeName(own.path()).constData(), 0700) == 0);
    const QString named = lock == QLatin1String("own") ? own.path() : Engine::defaultLockFolder() + QLatin1Char('/');
    const Sourced tools = sourceFbenv(named);
    QVERIFY2(tools.code == 0, qPrintable(tools.said));
    QCOMPARE(tools.exported, Engine::defaultLockFolder());
    QCOMPARE(tools.said.contains(QStringLiteral("%1 не используется: её назначает FIREBIRD_LOCK").arg(named)),
             lock == QLatin1String("own"));

    test::TestDb file(QStringLiteral("dbtest"));
    QVERIFY2(file.ok(), qPrintable(file.error()));
    addPeerRows(file.path());
    QProcess a, b;
    a.setProcessEnvironment(lockEnv(named));
    b.setProcessEnvironment(lockEnv(QString()));
    a.start(QStringLiteral(QW_PEER), {QStringLiteral("write"), file.path(), QStringLiteral("A"), QStringLiteral("300")});
    b.start(QStringLiteral(QW_PEER), {QStringLiteral("write"), file.path(), QStringLiteral("B"), QStringLiteral("300")});
    verifyBothSaw(a, b, 300);
    QVERIFY(!QFileInfo::exists(own.filePath(QStringLiteral("engine"))));

    QProcess gfix;
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"),
                                        QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                                        QStringLiteral("masterkey"), file.path()});
    QVERIFY(gfix.waitForFinished(120000));
    const QByteArray said = gfix.readAllStandardOutput() + gfix.readAllStandardError();
    QVERIFY2(gfix.exitCode() == 0 && said.trimmed().isEmpty(), said.constData());
}

void TestRuntime::fullTmpRefusedInRussian_data()
{
    QTest::addColumn<QString>("tmp");  // what /tmp is when the program starts
    QTest::newRow("2 MB, empty") << "mount -t tmpfs -o size=2m tmpfs /tmp";
    // An earlier run made the lock folder and the engine root; then the disk filled.
    QTest::newRow("8 MB, lock folder left behind, then filled")
        << "mount -t tmpfs -o size=8m tmpfs /tmp && \"$0\" hold \"$1\" </dev/null >/dev/null 2>&1; "
           "test -d /tmp/firebird-0/engine || exit 9; dd if=/dev/zero of=/tmp/fill bs=64k 2>/dev/null; true";
}

// /tmp, where the lock folder is, full: the engine would die of SIGBUS writing the files it
// maps there. The program refuses the local file in Russian, names the folder, and takes no
// other folder instead.
void TestRuntime::fullTmpRefusedInRussian()
{
    QFETCH(QString, tmp);
    if (::geteuid() != 0)
        QSKIP("a /tmp of its own for a program needs root");
    // The database file lies outside the /tmp the program gets.
    QTemporaryDir dir(QStringLiteral(QW_TEST_DB_DIR "/../full-tmp-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("db.fdb"));
    QVERIFY(QFile::copy(templateDb(QStringLiteral("dbtest")), file));
    QProcess peer;
    peer.setProcessEnvironment(lockEnv(QString()));
    peer.start(QStringLiteral("unshare"),
               {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("sh"),
                QStringLiteral("-c"), tmp + QStringLiteral(" && exec \"$0\" hold \"$1\""), QStringLiteral(QW_PEER),
                file});
    peer.closeWriteChannel();
    QVERIFY(peer.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(peer.readAllStandardError());
    const QString out = QString::fromLocal8Bit(peer.readAllStandardOutput());
    QVERIFY2(peer.exitStatus() == QProcess::NormalExit, qPrintable(err));
    QVERIFY2(peer.exitCode() == 2, qPrintable(QStringLiteral("exit %1\n%2%3").arg(peer.exitCode()).arg(out, err)));
    QVERIFY2(err.contains(QStringLiteral("Локальная база данных не открыта: на диске папки блокировок "
                                         "/tmp/firebird-0 нет места для служебных файлов базы данных")),
             qPrintable(err));
    QVERIFY2(!err.contains(QStringLiteral("Взята папка")), qPrintable(err));
}

// The engine root the programs keep in the lock folder: a configuration file that differs
// from the installed engine's (here a plugins.conf naming a library of someone else's)
// is put right before the engine loads anything from it.
void TestRuntime::changedEngineRootRebuiltBeforeUse()
{
    if (::geteuid() != 0)
        QSKIP("a /tmp of its own for a program needs root");
    // The programs get a /tmp of their own, and with it a lock folder of their own.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QVERIFY(::chmod(QFile::encodeName(tmp.path()).constData(), 01777) == 0);
    const QString lock = tmp.filePath(QStringLiteral("firebird-0"));
    QVERIFY(QFile::copy(templateDb(QStringLiteral("dbtest")), tmp.filePath(QStringLiteral("db.fdb"))));
    const QString file = QStringLiteral("/tmp/db.fdb");

    QProcess first;
    withOwnTmp(first, tmp.path());
    QVERIFY2(holdWithLock(first, QString(), file), first.readAllStandardError().constData());
    const QString conf = lock + QStringLiteral("/engine/plugins.conf");
    QFile installed(QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins.conf"));
    QVERIFY(installed.open(QIODevice::ReadOnly));
    const QByteArray expected = installed.readAll();
    QFile built(conf);
    QVERIFY(built.open(QIODevice::ReadOnly));
    QCOMPARE(built.readAll(), expected);
    built.close();

    QVERIFY(QFile::remove(conf));
    QFile planted(conf);
    QVERIFY(planted.open(QIODevice::WriteOnly));
    planted.write("Plugin = Engine12 {\n\tModule = /tmp/elsewhere/libEngine12.so\n}\n");
    planted.close();

    QProcess second;
    withOwnTmp(second, tmp.path());
    QVERIFY2(holdWithLock(second, QString(), file), second.readAllStandardError().constData());
    QVERIFY(built.open(QIODevice::ReadOnly));
    QCOMPARE(built.readAll(), expected);
}

// A server that takes the connection and never answers (a hung server process, another
// program on its port): connecting gives up within seconds and says the server does not
// answer, instead of holding the window for minutes.
void TestRuntime::silentServerGivenUpInSeconds()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    const auto closeListener = qScopeGuard([listener] { ::close(listener); });
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    QCOMPARE(::listen(listener, 8), 0);  // the kernel takes connections; nobody answers them
    socklen_t len = sizeof addr;
    QCOMPARE(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);

    Database db;
    db.setDatabaseName(QStringLiteral("127.0.0.1/%1:/srv/school/model.fdb").arg(ntohs(addr.sin_port)));
    db.setParams({QStringLiteral("user_name=IVANOVA"), QStringLiteral("password=a-password"),
                  QStringLiteral("lc_ctype=WIN1251")});
    QElapsedTimer took;
    took.start();
    try {
        db.connect();
        QFAIL("a server that never answered was taken as connected");
    } catch (const DbError& e) {
        QVERIFY2(took.elapsed() < (Database::kConnectTimeout + 5) * 1000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(int(refusalOf(e)), int(Refusal::NoAnswer));
        QVERIFY2(refusalText(e).startsWith(QStringLiteral("Сервер базы данных не отвечает")), qPrintable(refusalText(e)));
    }
    QVERIFY(!db.connected());
}

QTEST_GUILESS_MAIN(TestRuntime)
#include "tst_runtime.moc"
