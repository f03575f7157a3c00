// Imports a generated subject file of 10,000 items (sections three deep, units, links
// between units) into an empty subject on the embedded engine, then the same file again
// over what the first import wrote (every row found and kept), and inserts the same rows
// through isql-fb in one transaction in the same run; prints the rates and the ratios.
#include "model/TdmKrv3.h"
#include "model/TdmXML.h"
#include "model/TfrmKrv3ImportSubject.h"
#include "platform/archive/ZipArchive.h"
#include "platform/ui/Messages.h"
#include "tests/support/TestDb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// This is the id of the existing subject the import writes into. main creates it before importing,
// and rawInsert's script creates it in the other database with the top sections placed under it.
constexpr int kTarget = 900001;
constexpr int kSections = 400;        // 100 at the top, each with 3 below
constexpr int kUnitsPerSection = 16;  // 6,400 units
constexpr int kLinks = 3200;          // between units of the subject

krv3x::SubjectFile generate()
{
    krv3x::SubjectFile s;
    s.HasRow = true;
    s.ID = 1;
    s.Name = QStringLiteral("Сгенерированный предмет");
    s.FullNum = QStringLiteral("50");
    s.EduStage = 1;
    s.EduLevel = 1;
    QStringList units;
    for (int top = 1; top <= kSections / 4; ++top) {
        const QString topNum = QStringLiteral("50.%1").arg(top);
        QString parent = topNum;
        for (int depth = 0; depth < 4; ++depth) {
            krv3x::SubjectPara p;
            p.Name = QStringLiteral("Раздел %1").arg(parent);
            p.Num = depth == 0 ? top : 100 + depth;
            p.EduStage = 1;
            p.EduLevel = 1;
            p.FullNum = depth == 0 ? topNum : parent + QStringLiteral(".%1").arg(p.Num);
            p.ParentFullNum = depth == 0 ? s.FullNum : parent;
            for (int u = 1; u <= kUnitsPerSection; ++u) {
                const QString num = p.FullNum + QStringLiteral(".%1").arg(u);
                p.DEs.append({std::nullopt, QStringLiteral("Единица %1").arg(num), num, u, 1, 1, 1});
                units << num;
            }
            // The next depth hangs under this section. Parents are appended before their children,
            // an order rawInsert depends on when it looks up parent ids.
            parent = p.FullNum;
            s.Paras.append(p);
        }
    }
    // Link i joins unit i to unit (7i + 13) mod 6400, so link 0 joins the first unit to the
    // fourteenth. Since 6i + 13 is odd, no unit links to itself, and kLinks is below the unit
    // count, so units[i] stays in range.
    for (int i = 0; i < kLinks; ++i)
        s.Links.append({krv3x::DELinkKind::DE, 1, units[i], units[(i * 7 + 13) % units.size()], {}, false, {}});
    return s;
}

int items(const krv3x::SubjectFile& s)
{
    // Counts sections, units and links: 400 + 6,400 + 3,200 = 10,000 for the generated file.
    int n = s.Paras.size() + s.Links.size();
    for (const krv3x::SubjectPara& p : s.Paras)
        n += p.DEs.size();
    return n;
}

QString createTarget(const QString& db)
{
    // Returns the insert of the target subject followed by the given text. main passes an empty
    // string and drops the trailing semicolon and newline to run it as one statement.
    return QStringLiteral("insert into KRV3_EDUTREE (ID, ROOTID, NUM, NAME, ITEMTYPE, NODETYPE, EDUSTAGEID, "
                          "EDULEVELID, METAPROGRAMID) values (%1, %1, 50, 'Сгенерированный предмет', 1, 1, 1, 1, 1);\n")
        .arg(kTarget) + db;
}

// The same rows as plain inserts in one transaction, run by isql-fb.
double rawInsert(const QString& path, const krv3x::SubjectFile& s, const QString& dir)
{
    QString sql = createTarget(QString()) + QStringLiteral("commit;\n");
    // Ids start above 2,000,000 and rise by one for each section or unit in file order.
    int id = 2000000;
    QHash<QString, int> ids;
    // The subject's own number maps to the target id and depth 1. Top sections therefore get the
    // target as parent and node type 2, and each deeper level gets one more, down to 5.
    QHash<QString, int> sectionIds{{s.FullNum, kTarget}};
    QHash<QString, int> depth{{s.FullNum, 1}};
    for (const krv3x::SubjectPara& p : s.Paras) {
        const int sid = ++id;
        sectionIds[p.FullNum] = sid;
        // A parent not seen yet would read as 0 from both hashes; the parents-first order of the
        // file keeps that from happening.
        depth[p.FullNum] = depth[p.ParentFullNum] + 1;
        sql += QStringLiteral("insert into KRV3_EDUTREE (ID, PARENTID, ROOTID, NUM, NAME, ITEMTYPE, NODETYPE, "
                              "EDUSTAGEID, EDULEVELID) values (%1, %2, %3, %4, '%5', 3, %6, 1, 1);\n")
                   .arg(sid).arg(sectionIds[p.ParentFullNum]).arg(kTarget).arg(p.Num).arg(p.Name).arg(depth[p.FullNum]);
        for (const krv3x::SubjectDE& d : p.DEs) {
            ids[d.FullNum] = ++id;
            sql += QStringLiteral("insert into KRV3_DE (ID, TREEID, NUM, NAME, PARALLELID, EDULEVELID) "
                                  "values (%1, %2, %3, '%4', 1, 1);\n")
                       .arg(id).arg(sid).arg(d.Num).arg(d.Name);
        }
    }
    // Links are stored once per unordered pair of units. Repeated pairs and pairs of one unit are
    // skipped, so the script can hold fewer than kLinks link rows.
    QSet<QPair<int, int>> seen;
    for (const krv3x::DELink& l : s.Links) {
        const QPair<int, int> key{qMin(ids[l.DENum], ids[l.LinkedNum]), qMax(ids[l.DENum], ids[l.LinkedNum])};
        if (key.first == key.second || seen.contains(key))
            continue;
        seen.insert(key);
        sql += QStringLiteral("insert into KRV3_DE_DELINKS (DEID, DEIDLINK) values (%1, %2);\n")
                   .arg(ids[l.DENum]).arg(ids[l.LinkedNum]);
    }
    sql += QStringLiteral("commit;\n");
    const QString script = dir + QStringLiteral("/raw.sql");
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    // The script is written as UTF-8 and isql-fb is told the same with -ch, so the Cyrillic names
    // arrive intact. -bail stops the script at the first failing statement.
    f.write(sql.toUtf8());
    f.close();
    QElapsedTimer t;
    // The timing covers starting isql-fb and its attach as well as the inserts.
    t.start();
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
                                           QStringLiteral("UTF8"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                           path, QStringLiteral("-i"), script});
    // A limit of -1 waits without any time limit.
    isql.waitForFinished(-1);
    const double secs = t.nsecsElapsed() / 1e9;
    if (isql.exitCode() != 0) {
        std::fprintf(stderr, "isql-fb failed: %s\n", isql.readAllStandardError().constData());
        std::exit(1);
    }
    return secs;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the widgets be created without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const krv3x::SubjectFile doc = generate();
    const QString file = dir.filePath(QStringLiteral("big.krv3"));
    qw::ZipArchive::writeSingleEntry(file, krv3x::SubjectEntry, krv3x::writeSubject(doc));
    const int n = items(doc);

    qw::test::TestDb ours(QStringLiteral("model"));
    // A second database of the same model takes the isql-fb inserts, so they never meet the
    // imported rows.
    qw::test::TestDb raw(QStringLiteral("model"));
    if (!ours.ok() || !raw.ok()) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(ours.error()));
        return 1;
    }

    dmKrv3 = new TdmKrv3;
    dmKrv3->IBDatabase1.setDatabaseName(ours.path());
    dmKrv3->IBDatabase1.setParams(qw::test::embeddedParams(QStringLiteral("krv_role")));
    dmKrv3->IBDatabase1.connect();
    {
        qw::Transaction tr(&dmKrv3->IBDatabase1);
        qw::SqlCommand q(&dmKrv3->IBDatabase1, &tr);
        q.setSql(createTarget(QString()).chopped(2));
        q.execQuery();
        tr.commit();
    }
    dmXML = new TdmXML;
    frmKrv3ImportSubject = new TfrmKrv3ImportSubject;
    // Returning the generated file takes the place of the file dialog. Each prompt is printed, cut
    // to 300 characters, and answered Ok, so the run never waits for input.
    dmXML->ChooseFile = [&](bool) { return file; };
    qw::Messages::setPromptHandler([](const qw::Prompt& p) {
        std::fprintf(stderr, "%s\n", qPrintable(p.text.left(300)));
        return int(QMessageBox::Ok);
    });

    const auto timedImport = [] {
        QElapsedTimer t;
        t.start();
        // The zero-delay timer fires only once events are processed, so it accepts the import form
        // from inside ImportSubject rather than before the import starts.
        QTimer::singleShot(0, frmKrv3ImportSubject, [] { frmKrv3ImportSubject->accept(); });
        const TdmXML::ImportResult result = dmXML->ImportSubject(kTarget);
        const double secs = t.nsecsElapsed() / 1e9;
        if (!result.Done) {
            std::fprintf(stderr, "the import did not go through\n");
            std::exit(1);
        }
        return secs;
    };
    const double ourSecs = timedImport();
    // The second import reads the same file over the rows the first import wrote.
    const double againSecs = timedImport();
    delete frmKrv3ImportSubject;
    delete dmXML;
    dmKrv3->IBDatabase1.disconnect();
    delete dmKrv3;

    const double rawSecs = rawInsert(raw.path(), doc, dir.path());
    std::printf("items: %d (sections, units, links)\n", n);
    std::printf("import of the exchange file: %.3f s, %.0f items/s\n", ourSecs, n / ourSecs);
    std::printf("isql-fb, same rows in one transaction: %.3f s, %.0f items/s\n", rawSecs, n / rawSecs);
    // Ratios above 1 mean the import took longer than the plain inserts.
    std::printf("ratio (import / raw): %.2f\n", ourSecs / rawSecs);
    std::printf("re-import of the same file over it: %.3f s, %.0f items/s\n", againSecs, n / againSecs);
    std::printf("ratio (re-import / raw): %.2f\n", againSecs / rawSecs);
    return 0;
}
