#pragma once

// The record of one row of the curriculum hours grid, and the grid as plain rows so that
// the arithmetic over it runs without a tree control.

#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

constexpr int PlanParallels = 11;   // parallels I..XI, stored at index 0..10

using TPlanHours = std::array<double, PlanParallels>;
using TPlanTexts = std::array<QString, PlanParallels>;

struct TThemePlanListRec {
    int ID = 0;
    QString Name;
};
using TThemePlanList = std::vector<TThemePlanListRec>;

struct TSubjectListRec {
    int ID = 0;
    QString Name;
};
using TSubjectList = std::vector<TSubjectListRec>;

// Node kinds of the grid.
enum TPlanNodeKind : std::uint8_t {
    pkTPSubject = 0,        // subject of a thematic plan
    pkSection = 1,
    pkDidacticUnit = 3,
    pkPlanSubject = 10,     // subject of the plan; also copies under bands
    pkBand = 12,            // band; also copies under bands
    pkThemePlan = 27,
    pkRegion = 38,
    pkExtraDirection = 41,
    pkExtraActivity = 42,
    pkMandatoryPart = 44,
};

// -1 in an hour array means that no value is given for that parallel.
struct TPlanSubjectItem {
    int ID = 0;
    QString Name;
    std::uint8_t Kind = 0;
    int Num = 0;
    int SubjectID = 0;
    int SubjectTypeID = 0;
    TPlanTexts Formula;
    TPlanHours HF{};
    TPlanHours HR{};
    TPlanHours HS{};
    TPlanTexts WeekFormula;
    TPlanHours HFWeek{};
    TPlanHours HRWeek{};
    TPlanHours HSWeek{};
    QString TotalFormula;
    double SumHF = 0;
    double SumHR = 0;
    double SumHS = 0;
    QString TotalWeekFormula;
    double SumHFWeek = 0;
    double SumHRWeek = 0;
    double SumHSWeek = 0;
    std::uint8_t CalcType = 0;
    int CalcTypeID = 0;
    TThemePlanList ThemePlans;
    int ThemePlanID = 0;
    TSubjectList Subjects;
    int EduLevelID = 0;
    QString EduLevelName;
    bool InPlan = false;
    int BandType = 0;
    int DEParallelNum = 0;
};

struct TPlanGridNode {
    TPlanSubjectItem Item;
    std::vector<TPlanGridNode> Children;
};
using TPlanGrid = std::vector<TPlanGridNode>;   // the root rows in order

// Texts of a week tree, one per column I..XII (index i is parallel i + 1); empty = not given.
using TPlanWeekTexts = std::array<QString, 12>;

// The entered rows (plan subjects, entered bands, extracurricular activities) as the
// database holds them, by kind and id.
using TPlanStoredRows = std::map<std::pair<int, int>, TPlanSubjectItem>;

// A week tree as the database holds it: the texts shown when it was read, and whether they
// came from stored rows (false: the defaults stand in for rows that do not exist yet).
struct TPlanStoredWeeks {
    TPlanWeekTexts Texts;
    bool Rows = false;
};
