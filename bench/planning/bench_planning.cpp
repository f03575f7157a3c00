// Times the curriculum editor's recalculation of a full plan: 4 parallels, 40 subject rows
// under 10 regions, an entered band, a band of each computed kind (the referenced-items
// band standing for 20 rows) and every row's totals and weekly values.
// Prints the best of several runs against its budget (50 ms), and a ratio against a plain
// loop that adds the same hours into the same band sums.
#include "planning/PlanCalc.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRegions = 10;
constexpr int kSubjectsPerRegion = 4;
constexpr int kParallels = 4;
constexpr int kRuns = 21;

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

} // namespace

int main()
{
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
    return sink < 0 ? 1 : 0;
}
