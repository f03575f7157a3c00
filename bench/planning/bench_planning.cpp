// Figures of the curriculum editor and its prints, each with its budget or a ratio:
// - recalculating a full plan: 4 parallels, 40 subject rows under 10 regions, an entered
//   band, a band of each computed kind (the referenced-items band standing for 20 rows) and
//   every row's totals and weekly values, against a plain loop adding the same hours
//   (best of several runs, budget 50 ms);
// - saving a plan of 4 parallels x 40 rows through the editor's save (one unit of work) on a
//   copy of the demo model, against the same hour writes as one prepared statement run in
//   one transaction (best of several runs);
// - the report of a thematic plan's unused content over a generated subject of about 100
//   pages: preparing it and exporting it to PDF (budget 3 s together).
#include "model/TdmKrv3.h"
#include "planning/Krv3PlanReads.h"
#include "planning/PlanCalc.h"
#include "planning/TdmReports.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportExporter.h"
#include "tests/model/Krv3TestDb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <functional>

namespace {

constexpr int kRegions = 10;
constexpr int kSubjectsPerRegion = 4;
constexpr int kParallels = 4;
constexpr int kRuns = 21;
constexpr int kSaveRuns = 15;

// The demo's approved stage-1 curriculum of the school's system (parallels I..IV).
constexpr int kDemoPlan = 1;
constexpr int kDemoSystem = 2;
constexpr int kSavedRows = 40;
constexpr int kFirstSubject = 960001;     // generated subjects of the saved plan
constexpr int kFirstPlanItem = 961001;    // and their rows in the demo plan

// The generated subject of the unused-content report and the thematic plan over it.
constexpr int kReportSubject = 970000;
constexpr int kSections = 110;
constexpr int kUnitsPerSection = 40;
constexpr int kUsedEvery = 50;            // one unit in 50 is in the thematic plan
constexpr int kThemePlan = 970001;

TPlanSubjectItem row(int id, std::uint8_t kind)
{
    TPlanSubjectItem r;
    r.ID = id;
    r.Kind = kind;
    r.SubjectTypeID = 2;
    for (int p = 0; p < PlanParallels; ++p) {
        const bool used = p < kParallels;
        r.HF[p] = used ? 34 + id % 5 : 0;
        r.HR[p] = used ? 1 : 0;
        r.HS[p] = used ? 0.5 : 0;
    }
    return r;
}

TPlanGrid fullPlan()
{
    TPlanGrid grid;
    int id = 1000;
    std::vector<int> subjects;
    for (int g = 0; g < kRegions; ++g) {
        TPlanGridNode region{row(g + 2, pkRegion), {}};
        for (int s = 0; s < kSubjectsPerRegion; ++s) {
            region.Children.push_back({row(++id, pkPlanSubject), {}});
            subjects.push_back(id);
        }
        grid.push_back(region);
    }
    auto band = [&](int bandId, int calcType) {
        TPlanSubjectItem b = row(bandId, pkBand);
        b.CalcType = std::uint8_t(calcType);
        b.CalcTypeID = calcType + 1;
        return TPlanGridNode{b, {}};
    };
    grid.push_back(band(1, 0));
    grid.push_back(band(2, 1));
    TPlanGridNode referenced = band(3, 2);
    for (std::size_t i = 0; i < subjects.size(); i += 2)
        referenced.Children.push_back({row(subjects[i], pkPlanSubject), {}});
    grid.push_back(referenced);
    grid.push_back(band(4, 3));
    return grid;
}

double bestOf(const std::function<void()>& run)
{
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Statements run as they are, in a transaction of their own (the execute blocks' local
// variables are not parameters).
void exec(const QString& sql)
{
    qw::Transaction tr(&dmKrv3->IBDatabase1);
    qw::SqlCommand q(&dmKrv3->IBDatabase1, &tr);
    q.setParamCheck(false);
    q.setSql(sql);
    q.execQuery();
    tr.commit();
}

// 40 more subjects of the school's system at stage 1, each a row of the demo plan.
void addPlanRows()
{
    exec(QStringLiteral("execute block as declare i integer = 0; begin\n"
                        "  while (i < %1) do begin\n"
                        "    insert into KRV3_EDUTREE (ID, ROOTID, NUM, NAME, ITEMTYPE, NODETYPE, EDUSTAGEID, EDULEVELID, "
                        "METAPROGRAMID)\n"
                        "      values (%2 + :i, %2 + :i, 200 + :i, 'Предмет ' || (:i + 1), 1, 1, 1, 1, %3);\n"
                        "    insert into KRV3_PLANITEMS (ID, PLANID, SUBJECTID) values (%4 + :i, %5, %2 + :i);\n"
                        "    i = i + 1;\n"
                        "  end\n"
                        "end")
             .arg(kSavedRows).arg(kFirstSubject).arg(kDemoSystem).arg(kFirstPlanItem).arg(kDemoPlan));
}

// The rows as the editor holds them: one region, hours in I..IV (changing run by run), none after.
TPlanGrid savedGrid(int run)
{
    TPlanGridNode region{row(2, pkRegion), {}};
    for (int i = 0; i < kSavedRows; ++i) {
        TPlanSubjectItem r = row(kFirstPlanItem + i, pkPlanSubject);
        for (int p = 0; p < PlanParallels; ++p) {
            if (p < kParallels) {
                r.HF[p] = 1 + (i + run) % 5;
                r.HR[p] = run % 2;
                r.HS[p] = 0.5 * (run % 3);
            } else {
                r.HF[p] = r.HR[p] = r.HS[p] = -1;
            }
        }
        region.Children.push_back({r, {}});
    }
    return {region};
}

void saving()
{
    addPlanRows();
    TPlanItemRecType plan;
    for (const TPlanItemRecType& p : Krv3PlanReads::Plans(1, kDemoSystem))
        if (p.ID == kDemoPlan)
            plan = p;
    TPlanWeekTexts weekCount, weeksInYear;
    Krv3PlanReads::WeekTexts(false, kDemoPlan, weekCount);
    Krv3PlanReads::WeekTexts(true, kDemoPlan, weeksInYear);

    // The two alternate run by run, so that both meet the same load of the machine.
    double ours = 1e9, raw = 1e9;
    for (int run = 0; run < kSaveRuns; ++run) {
        const TPlanGrid grid = savedGrid(2 * run);
        QString err;
        QElapsedTimer t;
        t.start();
        const bool ok = Krv3PlanReads::SavePlan(plan, weekCount, weeksInYear, grid, err);
        ours = std::min(ours, t.nsecsElapsed() / 1e6);
        if (!ok) {
            std::fprintf(stderr, "the save failed: %s\n", qPrintable(err));
            std::exit(1);
        }
        // The same hour writes: one statement prepared once, one transaction.
        const TPlanGrid other = savedGrid(2 * run + 1);
        t.restart();
        qw::Transaction tr(&dmKrv3->IBDatabase1);
        qw::SqlCommand c(&dmKrv3->IBDatabase1, &tr);
        c.setSql(QStringLiteral("execute procedure KRV_SETPLANHOURS(:SubjectID, :PlanID, :ParallelNum, :HF, :HR, :HS)"));
        c.prepare();
        for (const TPlanGridNode& s : other.front().Children)
            for (int p = 0; p < kParallels; ++p) {
                c.setParam(QStringLiteral("SubjectID"), s.Item.ID);
                c.setParam(QStringLiteral("PlanID"), kDemoPlan);
                c.setParam(QStringLiteral("ParallelNum"), p + 1);
                c.setParam(QStringLiteral("HF"), s.Item.HF[p]);
                c.setParam(QStringLiteral("HR"), s.Item.HR[p]);
                c.setParam(QStringLiteral("HS"), s.Item.HS[p]);
                c.execQuery();
            }
        tr.commit();
        raw = std::min(raw, t.nsecsElapsed() / 1e6);
    }
    const int stored = krv3test::scalar(QStringLiteral("select count(*) from KRV3_PLANHOURS where PLANITEMID >= %1")
                                            .arg(kFirstPlanItem));
    std::printf("saving a plan of %d parallels x %d rows in one transaction (%d hour rows stored): %.3f ms\n",
                kParallels, kSavedRows, stored, ours);
    std::printf("the same %d hour writes as one prepared statement in one transaction: %.3f ms; ratio %.1f\n",
                kParallels * kSavedRows, raw, raw > 0 ? ours / raw : 0.0);
}

// A subject of 110 sections with 40 units each (about 100 pages), and a thematic plan (under the demo's first
// one's band) whose one theme uses one unit in 50.
void addReportSubject()
{
    exec(QStringLiteral("execute block as declare s integer = 0; declare u integer; begin\n"
                        "  insert into KRV3_EDUTREE (ID, ROOTID, NUM, NAME, ITEMTYPE, NODETYPE, EDUSTAGEID, EDULEVELID, "
                        "METAPROGRAMID)\n"
                        "    values (%1, %1, 300, 'Сгенерированный предмет', 1, 1, 1, 1, %2);\n"
                        "  insert into KRV_THEMEPLANS (ID, NAME, PLANBANDID)\n"
                        "    select %3, 'Сгенерированный тематический план', PLANBANDID from KRV_THEMEPLANS\n"
                        "     order by ID rows 1;\n"
                        "  insert into KRV_THEMES (ID, THEMEPLANID, NUM, NAME, PARALLELNUM) values (%3, %3, 1, 'Тема', 1);\n"
                        "  while (s < %4) do begin\n"
                        "    insert into KRV3_EDUTREE (ID, PARENTID, ROOTID, NUM, NAME, ITEMTYPE, NODETYPE, EDUSTAGEID, "
                        "EDULEVELID)\n"
                        "      values (%1 + 1 + :s, %1, %1, :s + 1, 'Раздел ' || (:s + 1) || ' сгенерированного предмета', "
                        "3, 2, 1, 1);\n"
                        "    u = 0;\n"
                        "    while (u < %5) do begin\n"
                        "      insert into KRV3_DE (ID, TREEID, NUM, NAME, PARALLELID, EDULEVELID)\n"
                        "        values (%1 + 1000 + :s * %5 + :u, %1 + 1 + :s, :u + 1,\n"
                        "                'Дидактическая единица ' || (:s + 1) || '.' || (:u + 1) || ' с названием средней длины',\n"
                        "                1 + mod(:u, 4), 1);\n"
                        "      if (mod(:s * %5 + :u, %6) = 0) then\n"
                        "        insert into KRV_THEMEITEMS (ITEMID, THEMEID, ITEMPOS, DEID, LEVELTYPE)\n"
                        "          values (%1 + 1000 + :s * %5 + :u, %3, :s * %5 + :u, %1 + 1000 + :s * %5 + :u, 1);\n"
                        "      u = u + 1;\n"
                        "    end\n"
                        "    s = s + 1;\n"
                        "  end\n"
                        "end")
             .arg(kReportSubject).arg(kDemoSystem).arg(kThemePlan).arg(kSections).arg(kUnitsPerSection).arg(kUsedEvery));
}

void unusedContentReport()
{
    addReportSubject();
    TdmReports reports;
    QElapsedTimer t;
    t.start();
    const qw::PreparedReport pages = reports.PrepareUnusedDEs(kReportSubject, kThemePlan,
                                                              QStringLiteral("Сгенерированный предмет"),
                                                              QStringLiteral("Сгенерированный тематический план"));
    const double prepare = t.nsecsElapsed() / 1e6;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("unused.pdf"));
    t.restart();
    qw::PdfExporter().exportReport(pages, pdf);
    const double exportMs = t.nsecsElapsed() / 1e6;
    // The rows alone, read after the report so that the report ran cold.
    t.restart();
    int rows = 0;
    {
        qw::Transaction tr(&dmKrv3->IBDatabase1);
        qw::SqlCommand q(&dmKrv3->IBDatabase1, &tr);
        q.setSql(TdmReports::SqlUnusedDEs);
        q.setParam(QStringLiteral("subjectid"), kReportSubject);
        q.setParam(QStringLiteral("themeplanid"), kThemePlan);
        for (q.execQuery(); !q.eof(); q.next())
            ++rows;
        q.close();
        tr.commit();
    }
    const double read = t.nsecsElapsed() / 1e6;
    const int units = kSections * kUnitsPerSection;
    std::printf("unused-content report: %d sections, %d of %d units unused, %d pages\n", kSections,
                units - (units + kUsedEvery - 1) / kUsedEvery, units, pages.pageCount());
    std::printf("preparing: %.0f ms; exporting to PDF (%.0f KB): %.0f ms; together %.0f ms (budget 3000 ms)%s\n",
                prepare, QFileInfo(pdf).size() / 1024.0, exportMs, prepare + exportMs,
                prepare + exportMs < 3000 ? "" : "  OVER BUDGET");
    std::printf("the report's %d rows read alone, without the report: %.0f ms\n", rows, read);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const TPlanGrid plan = fullPlan();
    TPlanWeekTexts weeks;
    for (int p = 0; p < kParallels; ++p)
        weeks[std::size_t(p)] = QStringLiteral("34");
    TPlanGrid grid;
    const double recalc = bestOf([&] {
        grid = plan;
        PlanCalc::RecalcSums(grid, weeks);
    });
    // The same additions without records, texts or lookups.
    double sink = 0;
    const double raw = bestOf([&] {
        grid = plan;
        double sums[3][PlanParallels] = {};
        for (const TPlanGridNode& region : grid)
            for (const TPlanGridNode& s : region.Children)
                for (int p = 0; p < PlanParallels; ++p)
                    for (int b = 0; b < 3; ++b)
                        sums[b][p] += s.Item.HF[p] + s.Item.HR[p] + s.Item.HS[p];
        sink += sums[2][0];
    });
    std::printf("recalculating a plan of %d parallels x %d rows: %.3f ms (budget 50 ms)%s\n", kParallels,
                kRegions * kSubjectsPerRegion, recalc, recalc < 50 ? "" : "  OVER BUDGET");
    std::printf("plain additions of the same hours: %.3f ms; ratio %.1f\n", raw, raw > 0 ? recalc / raw : 0.0);

    dmKrv3 = new TdmKrv3;
    const std::unique_ptr<qw::test::TestDb> file = krv3test::connectDemoModel();
    if (!file->ok()) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(file->error()));
        return 1;
    }
    try {
        saving();
        unusedContentReport();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    dmKrv3->IBDatabase1.disconnect();
    delete dmKrv3;
    return sink < 0 ? 1 : 0;
}
