// Figures of the curriculum editor and its prints, each with its budget or a ratio:
// - recalculating a full plan: 4 parallels, 40 subject rows under 10 regions, an entered
//   band, a band of each computed kind (the referenced-items band standing for 20 rows) and
//   every row's totals and weekly values, against a plain loop adding the same hours
//   (best of several runs, budget 50 ms);
// - saving a plan of 4 parallels x 40 rows through the editor's save (one unit of work) on a
//   copy of the demo model, against the same hour writes as one prepared statement run in
//   one transaction (best of several runs);
// - the report of a thematic plan's unused content over a generated subject of about 100
//   pages: preparing it and exporting it to PDF (budget 3 s together);
// - a thematic plan of 4 parallels x 25 themes x 5 items in the thematic-plan editor:
//   loading it and expanding every node as a user would, so that every lazy read runs
//   (budget 200 ms); saving all of it through the editor's save (one unit of work) against
//   the same writes as prepared statements in one transaction (best of several runs);
// - the themes print of one parallel of about 100 pages: preparing it and exporting it to
//   PDF (budget 3 s together).
#include "model/TdmKrv3.h"
#include "planning/Krv3PlanReads.h"
#include "planning/PlanCalc.h"
#include "planning/TdmReports.h"
#include "planning/TfrmThemesPlan.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportExporter.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualTree.h"
#include "tests/model/Krv3TestDb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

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

// A question or a refused save shows its text here instead of waiting for a click.
void reportPrompts()
{
    qw::Messages::setPromptHandler([](const qw::Prompt& p) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(p.caption), qPrintable(p.text));
        return int(QMessageBox::Cancel);
    });
}

void saving()
{
    reportPrompts();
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
        // Every cell of the grid differs from what the editor read (the hours the raw run left,
        // none before the first run), so every cell is written, as the raw run writes them;
        // the plan's properties are as stored, so they are not written again.
        const TPlanStoredRows read = run == 0 ? TPlanStoredRows{} : PlanCalc::EnteredRows(savedGrid(2 * run - 1));
        const bool ok = Krv3PlanReads::SavePlan(plan, plan, weekCount, {weekCount, true}, weeksInYear, {weeksInYear, true},
                                                grid, read, err);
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

// A print's figures: preparing it and exporting it to PDF, budget 3 s together.
struct PrintTimes {
    int Pages = 0;
    double Prepare = 0;
    double Export = 0;
    double KBytes = 0;

    void report() const
    {
        std::printf("preparing: %.0f ms; exporting to PDF (%.0f KB): %.0f ms; together %.0f ms (budget 3000 ms)%s\n",
                    Prepare, KBytes, Export, Prepare + Export, Prepare + Export < 3000 ? "" : "  OVER BUDGET");
    }
};

PrintTimes timePrint(const std::function<qw::PreparedReport()>& prepare)
{
    PrintTimes times;
    QElapsedTimer t;
    t.start();
    const qw::PreparedReport pages = prepare();
    times.Prepare = t.nsecsElapsed() / 1e6;
    times.Pages = pages.pageCount();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    t.restart();
    qw::PdfExporter().exportReport(pages, pdf);
    times.Export = t.nsecsElapsed() / 1e6;
    times.KBytes = QFileInfo(pdf).size() / 1024.0;
    return times;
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
    const PrintTimes print = timePrint([&] {
        return reports.PrepareUnusedDEs(kReportSubject, kThemePlan, QStringLiteral("Сгенерированный предмет"),
                                        QStringLiteral("Сгенерированный тематический план"));
    });
    // The rows alone, read after the report so that the report ran cold.
    QElapsedTimer t;
    t.start();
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
                units - (units + kUsedEvery - 1) / kUsedEvery, units, print.Pages);
    print.report();
    std::printf("the report's %d rows read alone, without the report: %.0f ms\n", rows, read);
}

// ---- thematic plans ------------------------------------------------------------------------

// Generated thematic plans over the demo's Математика of the school's system, whose units carry
// planned results with their concrete skills, targets and learning actions. Each theme has a
// text, Units didactic units of that subject (taken in turn), one work (practical, test and
// other in turn) and a sub-item under its first unit.
constexpr int kMathSubject = 10007;
constexpr int kLoadRuns = 3;
constexpr int kThemeSaveRuns = 7;

struct GeneratedThemePlan {
    int ID;
    int Parallels;
    int Themes;       // per parallel
    int Units;        // per theme; the items of a theme are these and its work
    const char* Name;
};

// The editor's plan: 4 parallels x 25 themes x 5 items; ids from 980000.
constexpr GeneratedThemePlan kEditorPlan{980000, 4, 25, 4, "Сгенерированный план на 500 элементов"};
// The print's plan: one parallel of enough themes for about 100 pages; ids from 990000.
constexpr GeneratedThemePlan kPrintPlan{990000, 1, 140, 8, "Сгенерированный план для печати"};

// Themes take ids from ID + 1, items from ID + 1000, sub-items from ID + 5000.
void addThemePlan(const GeneratedThemePlan& g)
{
    exec(QStringLiteral("execute block as\n"
                        "  declare units integer; declare band integer; declare p integer = 0; declare t integer;\n"
                        "  declare u integer; declare th integer; declare n integer = 0; declare it integer;\n"
                        "  declare de integer;\n"
                        "begin\n"
                        "  select count(*) from KRV3_DE d join KRV3_EDUTREE s on s.ID = d.TREEID where s.ROOTID = %1\n"
                        "    into :units;\n"
                        "  select first 1 ID from KRV3_TPBANDS where SUBJECTID = %1 order by ID into :band;\n"
                        "  insert into KRV_THEMEPLANS (ID, NAME, PLANBANDID, TEACHERNAME, APPLYYEAR)\n"
                        "    values (%2, '%3', :band, 'Иванова Мария Петровна', 2024);\n"
                        "  while (p < %4) do begin\n"
                        "    t = 0;\n"
                        "    while (t < %5) do begin\n"
                        "      th = %2 + 1 + :p * %5 + :t;\n"
                        "      insert into KRV_THEMES (ID, THEMEPLANID, NUM, NAME, HOURS, PARALLELNUM, THEMETEXT)\n"
                        "        values (:th, %2, :t + 1, 'Тема ' || (:t + 1) || ' сгенерированного плана, ' || (:p + 1) "
                        "|| ' класс', %6 + 1, :p + 1,\n"
                        "                'Содержание темы: понятия, приёмы и задачи, которые изучаются в теме, "
                        "с примерами и упражнениями для закрепления.');\n"
                        "      u = 0;\n"
                        "      while (u < %6) do begin\n"
                        "        select first 1 skip (mod(:n, :units)) d.ID from KRV3_DE d join KRV3_EDUTREE s on s.ID = d.TREEID\n"
                        "          where s.ROOTID = %1 order by d.ID into :de;\n"
                        "        it = %2 + 1000 + (:th - %2 - 1) * (%6 + 1) + :u;\n"
                        "        insert into KRV_THEMEITEMS (ITEMID, THEMEID, ITEMPOS, DEID, LEVELTYPE)\n"
                        "          values (:it, :th, :u + 1, :de, 1);\n"
                        "        if (u = 0) then\n"
                        "          insert into KRV_THEMESUBITEMS (ID, ITEMID, ITEMTYPE, NUM, NAME)\n"
                        "            values (:th + 5000, :it, 1 + mod(:t, 3), 1, 'Упражнения по образцу');\n"
                        "        n = n + 1;\n"
                        "        u = u + 1;\n"
                        "      end\n"
                        "      insert into KRV_THEMEITEMS (ITEMID, THEMEID, ITEMPOS, HOURS, LEVELTYPE, NAME)\n"
                        "        values (%2 + 1000 + (:th - %2 - 1) * (%6 + 1) + %6, :th, 1, 1, 4 + mod(:t, 3),\n"
                        "                'Работа № ' || (:t + 1));\n"
                        "      t = t + 1;\n"
                        "    end\n"
                        "    p = p + 1;\n"
                        "  end\n"
                        "end")
             .arg(kMathSubject)
             .arg(g.ID)
             .arg(QString::fromUtf8(g.Name))
             .arg(g.Parallels)
             .arg(g.Themes)
             .arg(g.Units));
}

T3ThemePlan readThemePlan(const GeneratedThemePlan& g)
{
    T3ThemePlan plan;
    plan.ID = g.ID;
    plan.PlanBandID = krv3test::scalar(QStringLiteral("select PLANBANDID from KRV_THEMEPLANS where ID = %1").arg(g.ID));
    QString err;
    if (!dmKrv3->GetThemePlan(plan, err)) {
        std::fprintf(stderr, "the generated plan cannot be read: %s\n", qPrintable(err));
        std::exit(1);
    }
    plan.IsNew = 0;
    plan.MetaprogramID = kDemoSystem;
    plan.EduStageID = 1;
    plan.SubjectID = kMathSubject;
    plan.SubjectName = QStringLiteral("Математика");
    return plan;
}

// Every node expanded in tree order, as clicking each expansion button would: a node's
// children are read when it is expanded, and the walk then goes on into them. The count of
// nodes and of expansions that read.
std::pair<int, int> expandAll(qw::VirtualTree* tree)
{
    int nodes = 0, reads = 0;
    for (qw::TreeNode* n = tree->firstNode(); n; n = tree->nextNode(n)) {
        reads += n->childrenPending() ? 1 : 0;
        tree->expandNode(n);
        ++nodes;
    }
    QApplication::processEvents();
    return {nodes, reads};
}

// What the engine charges for a transaction started and committed with nothing in it, on
// the data module's connection (best of several runs of 50).
double emptyTransaction()
{
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 50; ++i) {
            dmKrv3->trnMain.start();
            dmKrv3->trnMain.commit();
        }
        best = std::min(best, t.nsecsElapsed() / 1e6 / 50);
    }
    return best;
}

void themePlanEditor()
{
    addThemePlan(kEditorPlan);
    const T3ThemePlan plan = readThemePlan(kEditorPlan);
    reportPrompts();
    TfrmThemesPlan form;
    form.pcThemePlan->setCurrentWidget(form.tsThemePlanItems);
    form.show();
    QApplication::processEvents();

    double first = 0, best = 1e9;
    int nodes = 0, expansions = 0;
    for (int run = 0; run < kLoadRuns; ++run) {
        QElapsedTimer t;
        t.start();
        form.LoadThemePlan(plan);
        std::tie(nodes, expansions) = expandAll(form.vstTPItems);
        const double ms = t.nsecsElapsed() / 1e6;
        if (run == 0)
            first = ms;
        best = std::min(best, ms);
    }
    const int items = kEditorPlan.Parallels * kEditorPlan.Themes * (kEditorPlan.Units + 1);
    std::printf("loading a thematic plan of %d parallels x %d themes x %d items (%d items) into the editor and "
                "expanding all of its %d nodes: %.0f ms, first run %.0f ms (budget 200 ms)%s\n",
                kEditorPlan.Parallels, kEditorPlan.Themes, kEditorPlan.Units + 1, items, nodes, best, first,
                best < 200 ? "" : "  OVER BUDGET");
    const double transaction = emptyTransaction();
    std::printf("%d expansions read, one transaction each; an empty transaction on this connection: %.2f ms "
                "(%d of them: %.0f ms)\n",
                expansions, transaction, expansions, expansions * transaction);

    // Every theme changed (its hours, run by run), so that the save writes the whole plan.
    qw::VirtualTree* tree = form.vstTPItems;
    const auto changeThemes = [&](double hours) {
        for (int p = 0; p < tree->rootNodeCount(); ++p)
            for (int i = 0; i < tree->rootNode(p)->childCount(); ++i) {
                TThemePlanItem& theme = tree->rootNode(p)->child(i)->record<TThemePlanItem>();
                theme.Hours = hours;
                theme.Changed = true;
            }
    };
    double ours = 1e9, raw = 1e9;
    int themes = 0, writtenItems = 0;
    for (int run = 0; run < kThemeSaveRuns; ++run) {
        changeThemes(4 + run % 3);
        QElapsedTimer t;
        t.start();
        if (!form.SavePlan()) {
            std::fprintf(stderr, "the save of the thematic plan failed\n");
            std::exit(1);
        }
        ours = std::min(ours, t.nsecsElapsed() / 1e6);

        // The same writes: the plan, every theme and every item, each statement prepared once,
        // in one transaction.
        T3ThemePlan p = form.Plan;
        t.restart();
        qw::Transaction tr(&dmKrv3->IBDatabase1);
        qw::SqlCommand planCmd(&dmKrv3->IBDatabase1, &tr), themeCmd(&dmKrv3->IBDatabase1, &tr),
            itemCmd(&dmKrv3->IBDatabase1, &tr);
        planCmd.setSql(QStringLiteral("execute procedure KRV_IU_THEMEPLANS(:id, :name, :planbandid, :edustaffnameid, "
                                      ":teachername, :applyyear, :plannote, :teachercategory, :studyprogram, "
                                      ":programeditor, :subjectsystem)"));
        themeCmd.setSql(QStringLiteral("execute procedure KRV3_THEMES_IU(:id, :name, :num, :hours, :parallelnum, "
                                       ":themeplanid, :themetext)"));
        itemCmd.setSql(QStringLiteral("execute procedure KRV_IU_THEMEITEMS(:themeid, :itempos, :deid, :competid, "
                                      ":targetid, :hours, :leveltype, :itemid, :name)"));
        planCmd.prepare();
        themeCmd.prepare();
        itemCmd.prepare();
        planCmd.setParam(QStringLiteral("id"), p.ID);
        planCmd.setParam(QStringLiteral("name"), p.Name);
        planCmd.setParam(QStringLiteral("planbandid"), p.PlanBandID);
        planCmd.setParam(QStringLiteral("teachername"), p.TeacherName);
        planCmd.setParam(QStringLiteral("applyyear"), p.ApplyYear);
        planCmd.execQuery();
        themes = writtenItems = 0;
        const double hours = 4 + (run + 1) % 3;
        for (int pi = 0; pi < tree->rootNodeCount(); ++pi) {
            qw::TreeNode* parallel = tree->rootNode(pi);
            for (int i = 0; i < parallel->childCount(); ++i) {
                qw::TreeNode* themeNode = parallel->child(i);
                const TThemePlanItem& theme = themeNode->record<TThemePlanItem>();
                themeCmd.setParam(QStringLiteral("id"), theme.ID);
                themeCmd.setParam(QStringLiteral("name"), theme.Name);
                themeCmd.setParam(QStringLiteral("num"), theme.Num);
                themeCmd.setParam(QStringLiteral("hours"), hours);
                themeCmd.setParam(QStringLiteral("parallelnum"), theme.ParallelNum);
                themeCmd.setParam(QStringLiteral("themeplanid"), p.ID);
                themeCmd.setParam(QStringLiteral("themetext"), theme.Text);
                themeCmd.execQuery();
                ++themes;
                const auto writeItem = [&](const TThemePlanItem& item, int num) {
                    itemCmd.setParam(QStringLiteral("themeid"), theme.ID);
                    itemCmd.setParam(QStringLiteral("itempos"), num);
                    itemCmd.setParam(QStringLiteral("itemid"), item.ItemID);
                    if (item.Kind == TfrmThemesPlan::kUnit) {
                        itemCmd.setParam(QStringLiteral("leveltype"), 1);
                        itemCmd.setParam(QStringLiteral("deid"), item.ID);
                        itemCmd.setNull(QStringLiteral("hours"));
                        itemCmd.setNull(QStringLiteral("name"));
                    } else {
                        itemCmd.setParam(QStringLiteral("leveltype"), item.Kind == TfrmThemesPlan::kPractical ? 4
                                                                      : item.Kind == TfrmThemesPlan::kTest    ? 5
                                                                                                              : 6);
                        itemCmd.setNull(QStringLiteral("deid"));
                        itemCmd.setParam(QStringLiteral("hours"), item.Hours);
                        itemCmd.setParam(QStringLiteral("name"), item.Name);
                    }
                    itemCmd.execQuery();
                    ++writtenItems;
                };
                int units = 0;
                for (int c = 0; c < themeNode->childCount(); ++c) {
                    qw::TreeNode* child = themeNode->child(c);
                    const TThemePlanItem& item = child->record<TThemePlanItem>();
                    if (item.Kind == TfrmThemesPlan::kUnit)
                        writeItem(item, ++units);
                    else if (item.Kind == TfrmThemesPlan::kPracticalGroup || item.Kind == TfrmThemesPlan::kTestGroup ||
                             item.Kind == TfrmThemesPlan::kOtherGroup)
                        for (int w = 0; w < child->childCount(); ++w)
                            writeItem(child->child(w)->record<TThemePlanItem>(), w + 1);
                }
            }
        }
        tr.commit();
        raw = std::min(raw, t.nsecsElapsed() / 1e6);
    }
    const int stored = krv3test::scalar(
        QStringLiteral("select count(*) from KRV_THEMEITEMS i join KRV_THEMES t on t.ID = i.THEMEID where t.THEMEPLANID = %1")
            .arg(kEditorPlan.ID));
    std::printf("saving it through the editor in one transaction (the plan, %d themes, %d items; %d items stored): "
                "%.1f ms\n",
                themes, writtenItems, stored, ours);
    std::printf("the same %d writes as three prepared statements in one transaction: %.1f ms; ratio %.1f\n",
                1 + themes + writtenItems, raw, raw > 0 ? ours / raw : 0.0);
    form.hide();
    qw::Messages::setPromptHandler({});
}

void themesPrint()
{
    addThemePlan(kPrintPlan);
    TdmReports reports;
    const PrintTimes print = timePrint([&] { return reports.PrepareThemes(kPrintPlan.ID, 1); });
    std::printf("themes print of one parallel: %d themes of %d units and a work each, %d pages\n", kPrintPlan.Themes,
                kPrintPlan.Units, print.Pages);
    print.report();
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
        themePlanEditor();
        themesPrint();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    dmKrv3->IBDatabase1.disconnect();
    delete dmKrv3;
    return sink < 0 ? 1 : 0;
}
