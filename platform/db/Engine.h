#pragma once

#include <QString>
#include <QStringList>

namespace qw {

// The embedded engine as every program of this user runs it.
//
// By default the engine takes a database file for one process alone: a second program on
// the same local file is refused ("Database already opened with engine instance,
// incompatible with current"). setUp() gives the process a private engine root whose
// firebird.conf sets ServerMode = SuperClassic, and one lock folder common to all
// processes of the user, so that they share a file through the engine's lock table. The
// two go together: processes with different lock folders would each think they are alone
// with the file.
//
// An explicit FIREBIRD (engine root) in the environment is kept as given. FIREBIRD_LOCK is
// not: a session that sets it (a profile, a shell that ran the tools' set-up before su)
// would give its programs another folder than the user's other programs take, so it counts
// only when it names the folder chosen anyway, and stderr says when it is passed over (see
// chooseLockFolder()). The engine is never left
// without a lock folder of its own, nor given one of this process alone: its shared
// default in the temporary folder is open to every user, who could have planted links
// there to this user's files, and a folder of one process's would let two programs
// corrupt a file between them. When no folder serves, local files are not opened
// (localFilesRefused()); nor when the folder's disk has no room for the files the engine
// maps there (it would die of SIGBUS writing into them). The engine root in the lock folder
// is rebuilt before use whenever any of its files differs from what the installed engine
// gives.
class Engine {
public:
    // Idempotent; runs before the first attachment of the process (Database::connect
    // calls it). Failures leave the engine's defaults in place and say so on stderr.
    static void setUp();

    // The lock folder setUp() chose when the environment named none: /tmp/firebird-<uid>,
    // a folder only this user may write to.
    static QString defaultLockFolder();

    // Why `path` may not serve as a lock folder, as a message naming it; empty when it is
    // a folder (not a link) of the user `uid` that no other user may read or write.
    static QString lockFolderProblem(const QString& path, uint uid = currentUser());
    static uint currentUser();

    // The user's home folder as the password database gives it (never HOME, which a
    // session may set otherwise).
    static QString userHome();

    // The lock folder setUp() takes, the same for every process of the user whatever its
    // environment: `ownDefault`, made with mode 0700 or brought back to it when it is the
    // user's own; else one that no other user can have made first:
    // ".cache/firebird" in `home`, made the same way, in folders that are the user's own
    // and that neither the group nor others may write to. Nothing of the session (its
    // runtime folder, HOME) takes part, so a desktop program and a cron job meet in one
    // folder. `requested` (FIREBIRD_LOCK as given, may be empty) changes nothing: when it
    // names another folder, `refused` says that it is not used. The folders refused on the
    // way are described in `refused`. Empty when none serves.
    static QString chooseLockFolder(const QString& requested, const QString& ownDefault = defaultLockFolder(),
                                    const QString& home = userHome(), QStringList* refused = nullptr);

    // Why setUp() found no lock folder, naming the folders refused, or why the one found
    // cannot hold the engine's files; empty when local files may be opened.
    // Database::connect() refuses local files with this text.
    static QString localFilesRefused();

    // From now on SIGTERM, SIGINT and SIGHUP end the application's event loop (exit code
    // 0) instead of the process, so that the program leaves as on closing its main window.
    // The engine's own handling of these signals (which shuts the engine down underneath
    // the program and then leaves it running) is switched off. Needs a QCoreApplication.
    static void quitOnSignals();
    // A signal arrived (also before the event loop ran).
    static bool quitRequested();
    // Called by Database after each attachment: the engine installs its signal handlers
    // when it loads, over ours.
    static void attached();

    // Keeps SIGTERM, SIGINT and SIGHUP away from the calling thread while it lives. The
    // engine starts its threads inside attach and detach calls; they inherit this mask
    // and so never take these signals, which would interrupt their waits and leave a later
    // detach spinning. The program's own threads take them instead.
    class SignalsHeld {
    public:
        SignalsHeld();
        ~SignalsHeld();
        SignalsHeld(const SignalsHeld&) = delete;
        SignalsHeld& operator=(const SignalsHeld&) = delete;

    private:
        unsigned char m_saved[128];
    };

    // Ends every attachment still open in this process (rolling back what is not
    // committed) and stops the engine, so that no database file is left open. Nothing can
    // attach afterwards. Idempotent.
    static void shutDown();
    static bool isDown();

    // The processes that have `file` open, as "name (pid N)", in pid order; the ones of
    // other users are not visible and not listed.
    static QStringList holders(const QString& file);
};

} // namespace qw
