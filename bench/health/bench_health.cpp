// Fills the individual card, physical development, readiness and cardiovascular windows
// and prepares the examination protocol for every pupil of a generated class of 35 pupils
// examined in 8 periods, and prints the milliseconds per pupil of each beside the time of
// the card's statements run alone; then the class report of that class for each period
// beside its procedure alone, and the class's dynamics chart; last the parallels list
// with a short and a long history.
#include "health/TdmData.h"
#include "health/TdmPrintReports.h"
#include "health/TfrmHeartSystem.h"
#include "health/TfrmClassGraph1.h"
#include "health/TfrmIndividualCard.h"
#include "health/TfrmPLevelDinamic.h"
#include "health/TfrmPhisicalLevel.h"
#include "health/TfrmPhisicalReady.h"
#include "health/TfrmRecomendation.h"
#include "health/TfrmRep1ByClass.h"
#include "platform/db/SqlCommand.h"
#include "platform/ui/FrozenStringGrid.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/TestDb.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kPupils = 35;
constexpr int kFirstPupil = 5000;

void exec(const QString& path, const QString& sql)
{
    qw::test::execAsOtherWorkstation(path, sql);
}

// Pupils `firstPupil` on (`pupils` of them), each with every numeric parameter and a
// posture, feet and two diagnoses in the springs and autumns of the years from `firstYear`
// to `lastYear`.
void generateValues(const QString& path, int firstYear, int lastYear, int firstPupil = kFirstPupil,
                    int pupils = kPupils)
{
    exec(path, QStringLiteral(
        "execute block as\n"
        "declare s integer; declare p integer; declare y integer; declare d date; declare t integer;\n"
        "begin\n"
        "  s = 0;\n"
        "  while (s < %1) do begin\n"
        "    y = %3;\n"
        "    while (y <= %4) do begin\n"
        "      p = 0;\n"
        "      while (p < 2) do begin\n"
        "        d = cast(y || case when p = 0 then '-04-15' else '-10-14' end as date);\n"
        "        for select id from vg_params where paramtype = 0 into :t do\n"
        "          insert into vg_values values (:t, %2 + :s, (select coalesce(minintvalue, 0) + mod(:s + :y, 5)\n"
        "            + case when maxintvalue is null then 20 else (maxintvalue - coalesce(minintvalue, 0)) / 3 end\n"
        "            from vg_params where id = :t), null, null, :d);\n"
        "        for select id from vg_params where paramtype = 1 into :t do\n"
        "          insert into vg_values values (:t, %2 + :s, null, (select minfloatvalue + (maxfloatvalue - minfloatvalue)\n"
        "            * (0.25 + mod(:s + :p, 4) * 0.05) from vg_params where id = :t), null, :d);\n"
        "        insert into vg_values values (130, %2 + :s, null, null, 1 + mod(:s + :y, 6), :d);\n"
        "        insert into vg_values values (131, %2 + :s, null, null, 7 + mod(:s, 3), :d);\n"
        "        insert into vg_values values (132, %2 + :s, null, null, 10 + mod(:s, 3), :d);\n"
        "        insert into vg_values values (133, %2 + :s, null, null, 15 + mod(:s, 2), :d);\n"
        "        insert into vg_values values (180, %2 + :s, null, null, 200 + mod(:s, 10), :d);\n"
        "        insert into vg_values values (181, %2 + :s, null, null, 220 + mod(:s + 1, 10), :d);\n"
        "        p = p + 1;\n"
        "      end\n"
        "      y = y + 1;\n"
        "    end\n"
        "    s = s + 1;\n"
        "  end\n"
        "end").arg(pupils).arg(firstPupil).arg(firstYear).arg(lastYear));
}

// A class `classId` of `pupils` pupils from id `firstPupil`, without values.
void generateClass(const QString& path, int classId, const QString& name, int firstPupil, int pupils)
{
    exec(path, QStringLiteral("insert into vg_classes (id, parallelid, name) values (%1, 2, '%2')").arg(classId).arg(name));
    exec(path, QStringLiteral(
        "execute block as declare s integer = 0; begin\n"
        "  while (s < %1) do begin\n"
        "    insert into vg_students (id, classid, name, sex, borndate)\n"
        "      values (%2 + :s, %3, 'Ученик ' || :s, 1 + mod(:s, 2), dateadd(:s day to date '2017-01-10'));\n"
        "    s = s + 1;\n"
        "  end\n"
        "end").arg(pupils).arg(firstPupil).arg(classId));
}

void generate(const QString& path)
{
    generateClass(path, 500, QStringLiteral("2Д"), kFirstPupil, kPupils);
    generateValues(path, 2023, 2026);
}

// The pages the data module's connection has fetched so far.
qint64 pageFetches()
{
    qint64 n = 0;
    dmData->Read([&] {
        qw::SqlCommand q(&dmData->IBDatabase, &dmData->trnDefault);
        q.setSql(QStringLiteral("select i.mon$page_fetches from mon$io_stats i join mon$attachments a "
                                "on a.mon$stat_id = i.mon$stat_id where a.mon$attachment_id = current_connection"));
        q.execQuery();
        n = q.eof() ? 0 : q.field(0).value().toLongLong();
        q.close();
    });
    return n;
}

// The pages one class report of the autumn of 2026 fetches (the procedure read whole).
qint64 classReportFetches(int classId)
{
    const qint64 before = pageFetches();
    dmData->Read([&] {
        qw::Query& q = dmData->qryGetRep1ByClass;
        q.close();
        q.setParam(QStringLiteral("iclassid"), classId);
        q.setParam(QStringLiteral("iyear"), 2026);
        q.setParam(QStringLiteral("iperiod"), 2);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
        }
        q.close();
    });
    return pageFetches() - before;
}

// The parallels list of one period as the main window opens and returns to it, in
// milliseconds and pages fetched; its balls read the whole school's values of that period.
struct NamesCost {
    double Ms = 0;
    qint64 Fetches = 0;
};

NamesCost timeNames()
{
    constexpr int kRuns = 5;
    const qint64 before = pageFetches();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kRuns; ++i)
        dmData->LoadNames(0, 0, THealthPeriod{0, 2026});
    const double ms = double(t.elapsed()) / kRuns;
    // The statement that reads the counter fetches a few pages of its own.
    return {ms, (pageFetches() - before) / kRuns};
}

double timeEach(const std::function<void(int)>& fill)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kPupils; ++i)
        fill(kFirstPupil + i);
    return double(t.elapsed()) / kPupils;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qw::test::TestDb db(QStringLiteral("health"));
    if (!db.ok()) {
        std::fprintf(stderr, "bench_health: %s\n", qPrintable(db.error()));
        return 1;
    }
    generate(db.path());
    dmData = new TdmData;
    dmData->ConnectDatabase(db.path(), QStringLiteral("sysdba"), QStringLiteral("958"));
    frmRecomendation = new TfrmRecomendation;
    auto* card = new TfrmIndividualCard;
    auto* level = new TfrmPhisicalLevel;
    auto* ready = new TfrmPhisicalReady;
    auto* heart = new TfrmHeartSystem;

    // The card's statements alone, read through the data module without a window.
    const char* const cardSql[] = {
        "select * from VG_GETMINMAXDATESINSEASON(:p1)", "select * from VG_GETCONSTITUTION(:p1)",
        "select * from VG_GETPHISICPROFILES(:p1)", "select * from VG_GETCARIAGES(:p1)",
        "select * from VG_GETPLANTOGRAMME(:p1)", "select * from VG_CP8(:p1)", "select * from VG_CP21(:p1)",
        "select * from VG_CP18(:p1)",
        "select oresdate, avg(oresult) as ores from VG_GETPHISICALREADYLEVELS(:p1) group by oresdate",
        "select * from VG_CP12_0(:p1)", "select * from VG_GETHEALTHGROUP(:p1)", "select * from VG_GETPHISICGROUP(:p1)",
        "select * from VG_GETNERVESPEED(:p1)", "select * from VG_GETNERVEPOWER(:p1)",
        "select * from VG_GETNOSOLOGY(:p1)", "select * from VG_P1(:p1)", "select * from VG_P2(:p1)",
        "select * from VG_CP3(:p1)", "select * from VG_P25(:p1)", "select * from VG_P26(:p1)",
        "select * from VG_P27(:p1)", "select * from VG_P20(:p1)"};
    const double statements = timeEach([&](int id) {
        dmData->Read([&] {
            qw::Query& q = dmData->qryGetCParamValue;
            for (const char* sql : cardSql) {
                q.close();
                q.setSql(QString::fromLatin1(sql));
                q.setParam(QStringLiteral("p1"), id);
                q.open();
                for (q.first(); !q.eof(); q.next()) {
                }
                q.close();
            }
        });
    });
    const double cardMs = timeEach([&](int id) {
        card->FillCard(id);
        card->LoadRecommendations(false);
    });
    // The examination protocol: the card filled again, its period column taken and the
    // page prepared, as the main window's button does before the preview shows.
    auto* print = new TdmPrintReports;
    const double protocolMs = timeEach([&](int id) {
        print->ClearReportValues();
        card->FillCard(id);
        print->SetProtocolValues(QStringLiteral("Весна 2026 года"), QStringLiteral("Ученик"), *card->sgReport);
        print->PrepareReport2();
    });
    const double levelMs = timeEach([&](int id) { level->FillLevel(id); });
    const double readyMs = timeEach([&](int id) { ready->FillReadiness(id); });
    const double heartMs = timeEach([&](int id) { heart->FillHeartSystem(id); });

    std::printf("class of %d pupils, %d periods; card columns %d\n", kPupils, 8, card->sgReport->colCount() - 1);
    std::printf("card statements alone: %8.1f ms per pupil\n", statements);
    std::printf("individual card:       %8.1f ms per pupil (ratio to statements %.2f)\n", cardMs,
                statements > 0 ? cardMs / statements : 0.0);
    std::printf("examination protocol:  %8.1f ms per pupil (ratio to card %.2f)\n", protocolMs,
                cardMs > 0 ? protocolMs / cardMs : 0.0);
    std::printf("physical development:  %8.1f ms per pupil\n", levelMs);
    std::printf("physical readiness:    %8.1f ms per pupil\n", readyMs);
    std::printf("cardiovascular system: %8.1f ms per pupil\n", heartMs);
    std::printf("card under 150 ms per pupil: %s\n", cardMs < 150 ? "yes" : "NO");
    delete print;

    // The class report of every period: the procedure read alone, then the window's fill.
    frmClassGraph1 = new TfrmClassGraph1;
    frmRep1ByClass = new TfrmRep1ByClass;
    frmPLevelDinamic = new TfrmPLevelDinamic;
    dmData->LoadNames(2, 1);
    std::vector<THealthPeriod> periods;
    for (int y = 2023; y < 2027; ++y)
        for (std::uint8_t season : {0, 1})
            periods.push_back(THealthPeriod{season, y});
    auto timeEachPeriod = [&](const std::function<void(const THealthPeriod&)>& run) {
        QElapsedTimer t;
        t.start();
        for (const THealthPeriod& p : periods)
            run(p);
        return double(t.elapsed()) / double(periods.size());
    };
    const double reportSql = timeEachPeriod([&](const THealthPeriod& p) {
        qw::Query& q = dmData->qryGetRep1ByClass;
        dmData->Read([&] {
            q.close();
            q.setParam(QStringLiteral("iclassid"), 500);
            q.setParam(QStringLiteral("iyear"), p.Year);
            q.setParam(QStringLiteral("iperiod"), p.Season + 1);
            q.open();
            for (q.first(); !q.eof(); q.next()) {
            }
            q.close();
        });
    });
    const double reportMs = timeEachPeriod([&](const THealthPeriod& p) { frmRep1ByClass->FillClassReport(500, p); });
    QElapsedTimer dyn;
    dyn.start();
    frmPLevelDinamic->ShowDynamics(500, 2);
    const double dynamicsMs = double(dyn.elapsed());
    std::printf("class report procedure: %7.1f ms per period\n", reportSql);
    std::printf("class report:           %7.1f ms per period (ratio to procedure %.2f), %d rows\n", reportMs,
                reportSql > 0 ? reportMs / reportSql : 0.0, frmRep1ByClass->sgReport->rowCount());
    std::printf("dynamics chart:         %7.1f ms\n", dynamicsMs);
    std::printf("class report and dynamics under 300 ms: %s\n", reportMs < 300 && dynamicsMs < 300 ? "yes" : "NO");

    // The class report of a class of 25 with one year of history, then with ten: each
    // assessment reads the period only, so the cost stays where it was.
    constexpr int kReportClass = 501, kReportPupils = 25, kReportFirstPupil = 7000;
    generateClass(db.path(), kReportClass, QStringLiteral("2Е"), kReportFirstPupil, kReportPupils);
    generateValues(db.path(), 2026, 2026, kReportFirstPupil, kReportPupils);
    const qint64 reportYear = classReportFetches(kReportClass);
    generateValues(db.path(), 2017, 2025, kReportFirstPupil, kReportPupils);
    const qint64 reportDecade = classReportFetches(kReportClass);
    const double reportGrowth = reportYear > 0 ? double(reportDecade) / double(reportYear) : 0.0;
    std::printf("class report, 1 year of history:   %lld page fetches\n", static_cast<long long>(reportYear));
    std::printf("class report, 10 years of history: %lld page fetches (ratio to 1 year %.2f)\n",
                static_cast<long long>(reportDecade), reportGrowth);
    std::printf("class report independent of history length (ratio under 1.5): %s\n", reportGrowth < 1.5 ? "yes" : "NO");

    // The parallels list with four and then sixteen years of history: the balls read the
    // period's values only, so the cost stays where it was.
    const NamesCost shortHistory = timeNames();
    generateValues(db.path(), 2011, 2022);
    const NamesCost longHistory = timeNames();
    const double growth = shortHistory.Fetches > 0 ? double(longHistory.Fetches) / double(shortHistory.Fetches) : 0.0;
    std::printf("parallels list, 8 periods of history:  %7.1f ms, %lld page fetches\n", shortHistory.Ms,
                static_cast<long long>(shortHistory.Fetches));
    std::printf("parallels list, 32 periods of history: %7.1f ms, %lld page fetches (ratio to 8 periods %.2f)\n",
                longHistory.Ms, static_cast<long long>(longHistory.Fetches), growth);
    std::printf("parallels list independent of history length (ratio under 1.5): %s\n", growth < 1.5 ? "yes" : "NO");
    delete frmPLevelDinamic;
    delete frmRep1ByClass;
    delete frmClassGraph1;
    delete heart;
    delete ready;
    delete level;
    delete card;
    delete frmRecomendation;
    delete dmData;
    return 0;
}
