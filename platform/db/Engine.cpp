#include "platform/db/Engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace qw {

namespace {

const char kEngineConf[] = "# Written by the programs at start-up: every process of this user shares\n"
                           "# database files through the lock folder named by FIREBIRD_LOCK.\n"
                           "ServerMode = SuperClassic\n"
                           "UdfAccess = None\n";

// The root of the installed engine: the folder that holds plugins/libEngine12.so.
QString systemRoot()
{
    static const char* const candidates[] = {
        "/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/aarch64-linux-gnu/firebird/3.0",
        "/usr/lib/i386-linux-gnu/firebird/3.0", "/usr/lib/firebird/3.0", "/opt/firebird"};
    for (const char* c : candidates) {
        const QString dir = QString::fromLatin1(c);
        if (QFileInfo::exists(dir + QStringLiteral("/plugins/libEngine12.so")))
            return dir;
    }
    return QString();
}

void warn(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Compares a file of the root with what it should hold.
bool sameBytes(const QString& path, const QByteArray& expected)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.size() == expected.size() && f.readAll() == expected;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool isLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The names the root links to the installed engine, and the ones it holds copies of
// (the engine loads its character sets only from a real copy of the module).
const char* const kLinked[] = {"plugins", "UDF", "firebird.msg"};
const char* const kCopied[] = {"plugins.conf", "intl/libfbintl.so", "intl/fbintl.conf"};

// Every file the engine reads from the root is what the installed engine gives: a root
// that differs in any of them (or is a link itself) is rebuilt, whoever changed it.
bool rootComplete(const QString& root, const QString& sys)
{
    if (isLink(root) || !QFileInfo(root).isDir())
        return false;
    if (!sameBytes(root + QStringLiteral("/firebird.conf"), QByteArray(kEngineConf))
        || !sameBytes(root + QStringLiteral("/databases.conf"), QByteArray()))
        return false;
    for (const char* name : kLinked) {
        const QString src = sys + QLatin1Char('/') + QLatin1String(name);
        const QString dst = root + QLatin1Char('/') + QLatin1String(name);
        if (QFileInfo::exists(src) ? QFile::symLinkTarget(dst) != QFileInfo(src).canonicalFilePath()
                                   : (isLink(dst) || QFileInfo::exists(dst)))
            return false;
    }
    for (const char* name : kCopied) {
        const QString src = sys + QLatin1Char('/') + QLatin1String(name);
        const QString dst = root + QLatin1Char('/') + QLatin1String(name);
        if (isLink(dst) || QFileInfo::exists(src) != QFileInfo::exists(dst)
            || (QFileInfo::exists(src) && !sameBytes(dst, readAll(src))))
            return false;
    }
    return QFileInfo::exists(root + QStringLiteral("/plugins/libEngine12.so"));
}

// Builds the root in a folder of its own and renames it into place, so that programs
// starting together never see half of one.
bool buildRoot(const QString& root, const QString& sys)
{
    const QString tmp = root + QStringLiteral(".%1").arg(::getpid());
    QDir(tmp).removeRecursively();
    if (!QDir().mkpath(tmp + QStringLiteral("/intl")))
        return false;
    bool ok = true;
    for (const char* name : kLinked) {
        const QString src = sys + QLatin1Char('/') + QLatin1String(name);
        if (QFileInfo::exists(src))
            ok = QFile::link(QFileInfo(src).canonicalFilePath(), tmp + QLatin1Char('/') + QLatin1String(name)) && ok;
    }
    for (const char* name : kCopied) {
        const QString src = sys + QLatin1Char('/') + QLatin1String(name);
        if (QFileInfo::exists(src))
            ok = QFile::copy(QFileInfo(src).canonicalFilePath(), tmp + QLatin1Char('/') + QLatin1String(name)) && ok;
    }
    QFile conf(tmp + QStringLiteral("/firebird.conf"));
    ok = conf.open(QIODevice::WriteOnly) && conf.write(kEngineConf) == qint64(sizeof kEngineConf - 1) && ok;
    conf.close();
    QFile databases(tmp + QStringLiteral("/databases.conf"));
    ok = databases.open(QIODevice::WriteOnly) && ok;
    databases.close();
    if (ok) {
        if ((QFileInfo::exists(root) || isLink(root)) && !rootComplete(root, sys)) {
            const QString stale = root + QStringLiteral(".old%1").arg(::getpid());
            // A link is removed, never the folder it points to.
            if (isLink(root)) {
                QFile::remove(root);
            } else {
                QDir().rename(root, stale);
                QDir(stale).removeRecursively();
            }
        }
        // Another program may have finished first; its root is as good as ours.
        QDir().rename(tmp, root);
    }
    QDir(tmp).removeRecursively();
    return rootComplete(root, sys);
}

// The engine keeps its shared tables (a lock table, monitoring and events for each database
// open, the list of traces) in files of the lock folder that it maps and writes as memory:
// where the file system has no room left the process dies of SIGBUS at the first write,
// without a word. So the room is checked before the engine maps anything: the tables of two
// databases (the most a program opens), and the engine root when it is still to be made.
constexpr qint64 kEngineTablesRoom = 5 * 1024 * 1024;
constexpr qint64 kEngineRootRoom = 1536 * 1024;

// Why the lock folder cannot hold the engine's files, as the refusal of local files; empty
// when it can.
QString roomProblem(const QString& lock, bool rootNeeded)
{
    struct statvfs vfs {};
    if (::statvfs(QFile::encodeName(lock).constData(), &vfs) != 0)
        return QString();
    const qint64 free = qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
    const qint64 needed = kEngineTablesRoom + (rootNeeded ? kEngineRootRoom : 0);
    if (free >= needed)
        return QString();
    return QStringLiteral("Локальная база данных не открыта: на диске папки блокировок %1 нет места для служебных "
                          "файлов базы данных (свободно %2 КБ, нужно не меньше %3 КБ). Освободите место на этом "
                          "диске и запустите программу снова.")
        .arg(lock)
        .arg(free / 1024)
        .arg(needed / 1024);
}

// Signals arrive on any thread; the handler only writes their number into a socket that
// the event loop reads.
int signalFds[2] = {-1, -1};
std::atomic<bool> signalled{false};
bool handlersWanted = false;
bool down = false;

// Why local files may not be opened; empty when they may.
QString& lockRefusal()
{
    static QString text;
    return text;
}

void onSignal(int sig)
{
    const int saved = errno;
    signalled = true;
    if (signalFds[0] >= 0) {
        const char c = static_cast<char>(sig);
        [[maybe_unused]] const auto n = ::write(signalFds[0], &c, 1);
    }
    errno = saved;
}

void installHandlers()
{
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

// The engine asks before it shuts itself down on a signal that reached its own handler
// (one that came while it was loading); it is refused, and the program leaves its own way.
int confirmShutdown(const int reason, const int, void*)
{
    if (reason != fb_shutrsn_signal)
        return 0;
    onSignal(SIGTERM);
    return 1;  // non-zero: not now
}

} // namespace

Engine::SignalsHeld::SignalsHeld()
{
    static_assert(sizeof(sigset_t) <= sizeof m_saved);
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(m_saved));
}

Engine::SignalsHeld::~SignalsHeld()
{
    // A signal that came meanwhile is taken here by the handler, now that it may run.
    pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(m_saved), nullptr);
}

QString Engine::defaultLockFolder()
{
    return QStringLiteral("/tmp/firebird-%1").arg(::geteuid());
}

uint Engine::currentUser()
{
    return ::geteuid();
}

QString Engine::lockFolderProblem(const QString& path, uint uid)
{
    struct stat st {};
    QString why;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        why = QStringLiteral("её не удалось создать");
    else if (S_ISLNK(st.st_mode))
        why = QStringLiteral("это ссылка");
    else if (!S_ISDIR(st.st_mode))
        why = QStringLiteral("это не папка");
    else if (st.st_uid != uid)
        why = QStringLiteral("она принадлежит другому пользователю");
    else if ((st.st_mode & 0077) != 0)
        why = QStringLiteral("она открыта другим пользователям (права %1 вместо 700)")
                  .arg(st.st_mode & 0777, 3, 8, QLatin1Char('0'));
    else
        return QString();
    return QStringLiteral("Папка блокировок %1 не используется: %2.").arg(path, why);
}

namespace {

// Makes `path` with mode 0700, or brings it back to 0700 when it is this user's own
// folder and was left open; then checks it.
QString ownFolderProblem(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (::mkdir(p.constData(), 0700) != 0 && ::lstat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::geteuid() && (st.st_mode & 0077) != 0)
        ::chmod(p.constData(), 0700);
    return Engine::lockFolderProblem(path);
}

} // namespace

QString Engine::userHome()
{
    // Not HOME: su without a login keeps the first user's, and a cron job may set its own.
    const passwd* pw = ::getpwuid(::geteuid());
    return pw && pw->pw_dir ? QFile::decodeName(pw->pw_dir) : QString();
}

namespace {

// Why a folder on the way to a lock folder would let another user replace what lies in
// it: it must belong to the user (it may be a link to one that does) and be writable by
// nobody else.
QString parentProblem(const QString& lock, const QString& parent)
{
    struct stat st {};
    QString why;
    if (::stat(QFile::encodeName(parent).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        why = QStringLiteral("папки %1 нет").arg(parent);
    else if (st.st_uid != ::geteuid())
        why = QStringLiteral("папка %1 принадлежит другому пользователю").arg(parent);
    else if ((st.st_mode & 0022) != 0)
        why = QStringLiteral("в папку %1 могут писать другие пользователи (права %2)")
                  .arg(parent)
                  .arg(st.st_mode & 0777, 3, 8, QLatin1Char('0'));
    else
        return QString();
    return QStringLiteral("Папка блокировок %1 не используется: %2.").arg(lock, why);
}

// `parent`/`name` as a lock folder of the user's own, `parent` checked first.
QString nestedFolderProblem(const QString& parent, const QString& name)
{
    const QString folder = parent + QLatin1Char('/') + name;
    const QString problem = parentProblem(folder, parent);
    return problem.isEmpty() ? ownFolderProblem(folder) : problem;
}

// The lock folder of the fixed order: `ownDefault`, else ".cache/firebird" in `home`.
QString fixedLockFolder(const QString& ownDefault, const QString& home, QStringList* refused)
{
    const QString problem = ownFolderProblem(ownDefault);
    if (problem.isEmpty())
        return ownDefault;
    *refused << problem;
    // Then one fixed folder in the user's home: every process of the user (from a login
    // session, su, ssh or cron alike) reaches the same one, and no other user can have
    // made it. Nothing a session sets takes part: not the runtime folder (a desktop
    // session has one, a cron job not), not XDG_CACHE_HOME. Never a folder of this
    // process alone: two programs with different lock folders would each take the file
    // for theirs and corrupt it.
    if (!QDir::isAbsolutePath(home)) {
        *refused << QStringLiteral("Папка блокировок в домашней папке не используется: домашняя папка не известна.");
        return QString();
    }
    const QString cache = home + QStringLiteral("/.cache");
    QString homeProblem = parentProblem(cache + QStringLiteral("/firebird"), home);
    if (homeProblem.isEmpty()) {
        ::mkdir(QFile::encodeName(cache).constData(), 0700);
        homeProblem = nestedFolderProblem(cache, QStringLiteral("firebird"));
    }
    if (homeProblem.isEmpty())
        return cache + QStringLiteral("/firebird");
    *refused << homeProblem;
    return QString();
}

} // namespace

QString Engine::chooseLockFolder(const QString& requested, const QString& ownDefault, const QString& home,
                                 QStringList* refused)
{
    QStringList fixedRefused;
    const QString fixed = fixedLockFolder(ownDefault, home, &fixedRefused);
    // A folder named by one session's environment (a profile that exports FIREBIRD_LOCK, a
    // shell that sourced the tools' set-up before su) is not what a program started from
    // elsewhere takes: two lock folders on one file corrupt it. Only the fixed order counts.
    if (!requested.isEmpty() && QDir::cleanPath(requested) != fixed && refused) {
        *refused << (fixed.isEmpty()
                         ? QStringLiteral("Папка блокировок %1 не используется: её назначает FIREBIRD_LOCK этого "
                                          "сеанса, а программы, запущенные иначе, её не знают.")
                               .arg(requested)
                         : QStringLiteral("Папка блокировок %1 не используется: её назначает FIREBIRD_LOCK этого "
                                          "сеанса, а все программы этого пользователя берут папку %2.")
                               .arg(requested, fixed));
    }
    if (refused)
        *refused << fixedRefused;
    return fixed;
}

void Engine::setUp()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // FIREBIRD_LOCK is taken only when it names the folder chosen here anyway.
        QStringList refused;
        const QString lock =
            chooseLockFolder(qEnvironmentVariable("FIREBIRD_LOCK"), defaultLockFolder(), userHome(), &refused);
        if (lock.isEmpty()) {
            lockRefusal() = QStringLiteral("Локальная база данных не открыта: нет папки блокировок, общей для всех "
                                           "программ этого пользователя и закрытой от других пользователей.\n")
                + refused.join(QLatin1Char('\n'));
            warn(lockRefusal());
            qunsetenv("FIREBIRD_LOCK");
        } else {
            for (const QString& problem : refused)
                warn(problem);
            if (!refused.isEmpty())
                warn(QStringLiteral("Взята папка блокировок %1.").arg(lock));
            qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
            // Never another folder when this one is full: a second folder is what lets two
            // programs corrupt a file.
            const QString sys = systemRoot();
            const bool rootNeeded = qEnvironmentVariableIsEmpty("FIREBIRD") && !sys.isEmpty()
                && !rootComplete(lock + QStringLiteral("/engine"), sys);
            lockRefusal() = roomProblem(lock, rootNeeded);
            if (!lockRefusal().isEmpty())
                warn(lockRefusal());
        }
        if (qEnvironmentVariableIsEmpty("FIREBIRD") && lockRefusal().isEmpty()) {
            const QString sys = systemRoot();
            const QString lock = qEnvironmentVariable("FIREBIRD_LOCK");
            if (!sys.isEmpty() && !lock.isEmpty()) {
                const QString root = lock + QStringLiteral("/engine");
                if (rootComplete(root, sys) || buildRoot(root, sys))
                    qputenv("FIREBIRD", QFile::encodeName(root));
                else
                    warn(QStringLiteral("Не удалось подготовить %1; база данных будет доступна только одной "
                                        "программе.")
                             .arg(root));
            }
        }
        ISC_STATUS_ARRAY status;
        fb_shutdown_callback(status, confirmShutdown, fb_shut_confirmation, nullptr);
    });
}

QString Engine::localFilesRefused()
{
    return lockRefusal();
}

void Engine::quitOnSignals()
{
    if (signalFds[0] >= 0 || !QCoreApplication::instance())
        return;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return;
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(fds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd = fds[1]] {
        char buf[16];
        [[maybe_unused]] const auto n = ::read(fd, buf, sizeof buf);
        // Ends the main loop and any modal one inside it; closing events are not sent, so
        // nothing asks the user (who may be logging out) a question.
        QCoreApplication::exit(0);
    });
    signalFds[0] = fds[0];
    signalFds[1] = fds[1];
    handlersWanted = true;
    installHandlers();
}

bool Engine::quitRequested()
{
    return signalled;
}

void Engine::attached()
{
    static bool done = false;
    if (handlersWanted && !done) {
        done = true;
        installHandlers();
    }
}

bool Engine::isDown()
{
    return down;
}

void Engine::shutDown()
{
    if (down)
        return;
    down = true;
    SignalsHeld held;
    fb_shutdown(5000, fb_shutrsn_app_stopped);
}

QStringList Engine::holders(const QString& file)
{
    const QString target = QFileInfo(file).canonicalFilePath();
    if (target.isEmpty())
        return {};
    std::vector<std::pair<qint64, QString>> found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pidText : pids) {
        bool ok = false;
        const qint64 pid = pidText.toLongLong(&ok);
        if (!ok)
            continue;
        const QString fdDir = QStringLiteral("/proc/") + pidText + QStringLiteral("/fd");
        const QStringList fds = QDir(fdDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& fd : fds) {
            if (QFile::symLinkTarget(fdDir + QLatin1Char('/') + fd) == target) {
                QFile comm(QStringLiteral("/proc/") + pidText + QStringLiteral("/comm"));
                QString name = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed()
                                                              : QString();
                found.emplace_back(pid, QStringLiteral("%1 (pid %2)").arg(name.isEmpty() ? QStringLiteral("?") : name)
                                            .arg(pid));
                break;
            }
        }
    }
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto& f : found)
        out << f.second;
    return out;
}

} // namespace qw
