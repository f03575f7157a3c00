// A second process for the runtime tests.
//   runtime_peer write <file> <tag> <rows>: writes <rows> rows tagged <tag> into PEER_ROWS,
//     committing each, then waits until as many rows of another writer are visible.
//   runtime_peer hold <file>: keeps the file attached until its input ends; after "connected"
//     it prints the lock folder the engine was given.
//   runtime_peer korvel3 | tessora: creates that program's windows, connects in local mode as
//     its connect action does, prints "connected" and runs until it is told to end.
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrmKrv3Main.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "programme/TdmTszData.h"
#include "programme/TdmTszReports.h"
#include "programme/TfrmTszMain.h"
#include "programme/TszSettings.h"
#include "programme/TszStartup.h"

#include <QAction>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

namespace {

// Counts rows written under any tag other than the given one. Each call starts and commits its own
// transaction, so every poll runs in a new transaction.
int countOthers(qw::Database& db, const QString& tag)
{
    qw::Transaction tr(&db);
    qw::SqlCommand c(&db, &tr);
    c.setSql(QStringLiteral("select count(*) from PEER_ROWS where TAG <> :tag"));
    c.setParam(QStringLiteral("tag"), tag);
    tr.start();
    c.execQuery();
    const int n = c.field(0).asInteger();
    c.close();
    tr.commit();
    return n;
}

// Sets the database name and fixed connection parameters, then connects, and returns the same
// object it was given.
qw::Database* attach(qw::Database& db, const QString& file)
{
    db.setDatabaseName(file);
    db.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=masterkey"),
                  QStringLiteral("lc_ctype=WIN1251")});
    db.connect();
    return &db;
}

int hold(const QString& file)
{
    try {
        qw::Database db;
        attach(db, file);
        // The lock folder comes from the FIREBIRD_LOCK environment variable. Flushing matters
        // because stdout is likely a pipe, and the reading process would otherwise not see either
        // line until the buffer fills or the peer exits.
        std::printf("connected\nlock %s\n", qgetenv("FIREBIRD_LOCK").constData());
        std::fflush(stdout);
        // Blocks until standard input reaches end of file, so the peer stays attached until the
        // other side closes its input.
        while (std::getchar() != EOF) {
        }
        db.disconnect();
        return 0;
    } catch (const qw::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
}

int write(const QString& file, const QString& tag, int rows)
{
    try {
        qw::Database db;
        attach(db, file);
        // A single transaction object is reused: it is started and committed around each insert,
        // so every row is committed on its own.
        qw::Transaction tr(&db);
        qw::SqlCommand ins(&db, &tr);
        ins.setSql(QStringLiteral("insert into PEER_ROWS (TAG, N) values (:tag, :n)"));
        for (int i = 0; i < rows; ++i) {
            tr.start();
            ins.setParam(QStringLiteral("tag"), tag);
            ins.setParam(QStringLiteral("n"), i);
            ins.execQuery();
            tr.commit();
        }
        QElapsedTimer t;
        t.start();
        int seen = 0;
        // Polls every 50 ms for up to 60 s and stops once seen reaches rows. For example, with
        // rows 10 and a second writer that has committed all 10, seen becomes 10 and the exit code
        // is 0.
        while ((seen = countOthers(db, tag)) < rows && t.elapsed() < 60000)
            QThread::msleep(50);
        std::printf("%s saw %d\n", qPrintable(tag), seen);
        db.disconnect();
        // Exit code 3 means a timeout or a count other than rows; code 2 comes from the database
        // error handlers.
        return seen == rows ? 0 : 3;
    } catch (const qw::DbError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(tag), qPrintable(e.message()));
        return 2;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // The write and hold modes run without the UI application and need exactly their listed
    // argument counts.
    if (mode == QLatin1String("write") && argc == 5)
        return write(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]));
    if (mode == QLatin1String("hold") && argc == 3)
        return hold(QString::fromLocal8Bit(argv[2]));

    qw::Application app(argc, argv, mode);
    // Every prompt is written to stderr and answered with Ok, so no dialog blocks the run.
    qw::Messages::setPromptHandler([](const qw::Prompt& p) {
        std::fprintf(stderr, "%s\n", qPrintable(p.text));
        return int(QMessageBox::Ok);
    });
    QWidget* main = nullptr;
    bool connected = false;
    if (mode == QLatin1String("korvel3")) {
        CreateKrv3Forms();
        main = frmKrv3Main;
        frmKrv3Main->actConnect->trigger();
        connected = dmKrv3->IBDatabase1.connected();
    } else if (mode == QLatin1String("tessora")) {
        CreateTszForms();
        main = frmTszMain;
        frmTszMain->actConnect->trigger();
        // For tessora, the report database is also connected explicitly, and both connections must
        // be up for the run to count as connected.
        frmTszMain->ConnectDatabase(TszSettings::Krv3Database, dmTszReports->dbReport);
        connected = dmTszData->IBDatabase1.connected() && dmTszReports->dbReport.connected();
    } else {
        std::fprintf(stderr, "usage: runtime_peer write <file> <tag> <rows> | korvel3 | tessora\n");
        return 2;
    }
    // If the connection fails, the event loop is never entered and the peer exits with code 2.
    int rc = 2;
    if (connected) {
        std::printf("connected\n");
        std::fflush(stdout);
        rc = app.exec();
    }
    delete main;
    return rc;
}
