// Times every class result procedure on a class of 30 pupils and every parallel procedure
// on a parallel of 8 such classes, through the program's own query slot and through isql-fb
// on the same file in the same run, and the copy of a chart into DiagM.doc. Prints the
// times, the ratio against isql-fb, and whether each stays within its budget (100 ms per
// statement, 0.5 s per copy).
#include "platform/db/Database.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "platform/ui/AppPaths.h"
#include "psychology/DiagDocument.h"
#include "psychology/DiagWindows.h"
#include "psychology/ResultViews.h"
#include "psychology/TDM.h"
#include "psychology/TfrmDiagBase.h"
#include "tests/support/TestDb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace ResultViews;

namespace {

constexpr int kClasses = 8;
constexpr int kPupils = 30;
constexpr int kParallel = 7;  // a parallel of its own, so the demo classes stay out

void fill(const QString& path)
{
    qw::Database db;
    db.setDatabaseName(path);
    db.setParams(qw::test::embeddedParams());
    db.connect();
    qw::Transaction tr(&db);
    auto run = [&](const QString& sql) {
        qw::SqlCommand c(&db, &tr);
        c.setSql(sql);
        c.execQuery();
        c.close();
    };
    run(QStringLiteral("INSERT INTO PARALLELS (ID, NUM, NAME) VALUES (70, %1, 'bench')").arg(kParallel));
    int pupil = 1000;
    for (int k = 0; k < kClasses; ++k) {
        const int klass = 700 + k;
        run(QStringLiteral("INSERT INTO CLASSES (ID, PARALLELID, SHORTNAME) VALUES (%1, 70, '7-%2')").arg(klass).arg(k));
        for (int p = 0; p < kPupils; ++p, ++pupil) {
            run(QStringLiteral("INSERT INTO PUPILS (ID, CLASSID, NUM, LASTNAME, FIRSTNAME, MIDDLENAME) "
                               "VALUES (%1, %2, %3, 'Ученик%3', 'Имя', 'Отчество')")
                    .arg(pupil)
                    .arg(klass)
                    .arg(p + 1));
            const int c = (p % 5) - 2;
            run(QStringLiteral("INSERT INTO DV_RES (ID, BA1, BA2, BB1, BB2, BA1C, BA2C, TIT1, TIT2, TIT1C, TIT2C, "
                               "S, SC, VO1, VO2, VO1C, VO2C, VK1, VK2, VK1C, VK2C, PZ1, PZ2, PS1, PS2, PZ1C, PZ2C, "
                               "PS1C, PS2C, MS1, MS2, MS1C, MS2C, S11, S12, S13, S14, S21, S22, S23, S24, S11C, "
                               "S21C) VALUES (%1, %2, %2, %3, %3, 0, 0, 36, 57, 0, -2, 21, 0, 420, 380, 0, -2, 8, "
                               "12, 0, -2, %4, %4, %4, %4, %5, %5, %5, %5, 55, 65, 0, 1, 5, 5, 5, 5, 7, 7, 7, 7, 2, "
                               "-2)")
                    .arg(pupil)
                    .arg(p % 10)
                    .arg(9 - p % 10)
                    .arg(p % 11)
                    .arg(c));
        }
    }
    tr.commit();
    db.disconnect();
}

struct Statement {
    QString sql;     // with its parameter bound
    QString inline_; // the same for isql-fb
    QVariantMap params;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qw::AppPaths::setProgramDir(dir.path());
    QFile(dir.filePath(QStringLiteral("ostrel.ini"))).open(QIODevice::WriteOnly);
    const QString gdb = dir.filePath(QStringLiteral("ostrel.gdb"));
    const qw::test::TestDb source(QStringLiteral("psychology"));
    if (!source.ok() || !QFile::copy(source.path(), gdb)) {
        std::fprintf(stderr, "bench_ostrel_views: no psychology database (%s)\n", qPrintable(source.error()));
        return 1;
    }
    QFile::setPermissions(gdb, QFile::ReadOwner | QFile::WriteOwner);
    fill(gdb);

    QList<Statement> statements;
    for (int v = 0; v <= int(Klass::IOT); ++v) {
        const QString sql = klassStatement(Klass(v));
        statements.append({sql, QString(sql).replace(QStringLiteral(":KLASSID"), QStringLiteral("700")),
                           {{QStringLiteral("KLASSID"), 700}}});
    }
    for (int v = 0; v <= int(Paral::S); ++v) {
        const QString sql = paralStatement(Paral(v));
        statements.append({sql, QString(sql).replace(QStringLiteral(":PARALNUM"), QString::number(kParallel)),
                           {{QStringLiteral("PARALNUM"), kParallel}}});
    }

    DM = new TDM;
    if (DM->Failed) {
        std::fprintf(stderr, "bench_ostrel_views: cannot open %s\n", qPrintable(gdb));
        return 1;
    }
    constexpr int kRounds = 5;
    bool within = true;
    double ours = 0;
    std::printf("%-55s %10s %6s\n", "statement", "ms", "rows");
    for (const Statement& s : statements) {
        QElapsedTimer t;
        t.start();
        for (int r = 0; r < kRounds; ++r)
            DM->ExecQuery(2, s.sql, false, false, s.params);
        const double ms = t.nsecsElapsed() / 1e6 / kRounds;
        ours += ms * kRounds;
        within = within && ms < 100;
        std::printf("%-55s %10.2f %6d\n", qPrintable(s.inline_), ms, DM->IBQ2.recordCount());
    }
    // Each statement was committed as it ran: nothing is left open for isql-fb to wait on.
    delete DM;
    DM = nullptr;

    // The same statements through isql-fb, as many rounds, in one session.
    QString script;
    for (int r = 0; r < kRounds; ++r) {
        for (const Statement& s : statements)
            script += s.inline_ + QStringLiteral(";\n");
    }
    QFile sqlFile(dir.filePath(QStringLiteral("bench.sql")));
    sqlFile.open(QIODevice::WriteOnly);
    sqlFile.write(script.toUtf8());
    sqlFile.close();
    QProcess isql;
    QElapsedTimer t;
    t.start();
    isql.start(QStringLiteral("isql-fb"), {"-q", "-ch", "UTF8", "-user", "SYSDBA", "-i", sqlFile.fileName(), gdb});
    isql.waitForFinished(120000);
    isql.readAll();
    const double raw = t.nsecsElapsed() / 1e6;
    std::printf("all statements x%d: ostrel %.1f ms, isql-fb %.1f ms (with its start-up), ratio %.2f\n", kRounds,
                ours, raw, raw > 0 ? ours / raw : 0.0);

    // The copy of a chart into the document, the opener left out.
    DiagDocument::Opener = [](const QString&) {};
    std::unique_ptr<TfrmDiagBase> w(DiagWindows::Create(Diag::Diag5, nullptr));
    w->resize(760, 520);
    Chart chart{Diag::Diag5, QStringLiteral("Память"), QStringLiteral("Память"), 0, {}};
    for (int i = 0; i < 5; ++i)
        chart.series.append({QString(), {{QStringLiteral("Начало года"), 10 * i}, {QStringLiteral("Конец года"), 5 * i}}});
    w->Apply(chart);
    QElapsedTimer copy;
    copy.start();
    constexpr int kCopies = 5;
    for (int i = 0; i < kCopies; ++i)
        w->btnPrintClick();
    const double copyMs = copy.nsecsElapsed() / 1e6 / kCopies;
    within = within && copyMs < 500;
    std::printf("copy into DiagM.doc: %.1f ms (%lld bytes)\n", copyMs,
                static_cast<long long>(QFile(DiagDocument::FileName()).size()));
    std::printf("%s\n", within ? "within budget" : "OVER BUDGET");
    return within ? 0 : 2;
}
