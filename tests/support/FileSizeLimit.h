#pragma once

// A full disk without root or a small file system: a child process under a file-size limit
// (RLIMIT_FSIZE) with SIGXFSZ ignored, so a write past the limit fails with EFBIG as one
// past the disk's end fails with ENOSPC. The limit holds in the child only; the test
// itself prepares and checks its files freely. The same child can run as another user.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <exception>
#include <functional>
#include <vector>

#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qw::test {

struct LimitedRun {
    bool finished = false;  // the child ran `body` to its end (no crash, no signal)
    QString error;          // what `body` returned or threw: the error the program would show
};

// Runs `body` in a forked child once `enter` (run in the child first) returned true. `body`
// returns the error its writer reported (empty when it reported success); an exception
// with a message is caught by `body` itself, any other one counts as not finished.
inline LimitedRun inChild(const std::function<bool()>& enter, const std::function<QString()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {};
    }
    if (pid == 0) {
        close(fds[0]);
        int code = 2;
        if (enter()) {
            try {
                const QByteArray error = body().toUtf8();
                code = write(fds[1], error.constData(), error.size()) == error.size() ? 0 : 3;
            } catch (...) {
                code = 4;
            }
        }
        close(fds[1]);
        _exit(code);
    }
    close(fds[1]);
    QByteArray out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
        if (n > 0)
            out.append(buf, n);
        else if (errno != EINTR)
            break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    LimitedRun run;
    run.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.error = QString::fromUtf8(out);
    return run;
}

// Runs `body` in a forked child whose files may grow to `limitBytes` at most.
inline LimitedRun underFileSizeLimit(qint64 limitBytes, const std::function<QString()>& body)
{
    return inChild(
        [limitBytes] {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(limitBytes), rlim_t(limitBytes)};
            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        body);
}

// Runs `body` in a forked child as the user `uid` whose group is `gid` and who is a member
// of `groups` besides (root may write anything; a test of what another user may not write
// runs its write this way). Needs root.
inline LimitedRun asUser(uid_t uid, gid_t gid, const std::function<QString()>& body,
                         const std::vector<gid_t>& groups = {})
{
    return inChild(
        [uid, gid, groups] {
            return setgroups(groups.size(), groups.data()) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
        },
        body);
}

// What keeps `run` from being a clean refusal of a full disk while `path` was replaced: the
// child did not finish, its error does not say the disk is full, `path` no longer holds
// `before` byte for byte, or a copy was left beside it. Empty when it was clean.
inline QString fullDiskFault(const LimitedRun& run, const QString& path, const QByteArray& before)
{
    if (!run.finished)
        return QStringLiteral("the writer did not finish");
    if (!run.error.contains(QStringLiteral("не хватает места")))
        return QStringLiteral("the error does not say the disk is full: \"%1\"").arg(run.error);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != before)
        return QStringLiteral("%1 was changed").arg(path);
    const QStringList beside = QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (beside != QStringList{QFileInfo(path).fileName()})
        return QStringLiteral("left beside it: %1").arg(beside.join(QLatin1String(", ")));
    return QString();
}

} // namespace qw::test
