#pragma once

// Reads and the save of the curriculum editor beside the model data module: statements,
// parameters and row-to-record mapping. The editor's form turns these records into grid
// rows; the tests and the benchmark run them without a window. Reads go through
// Krv3ReadRows on dmKrv3 (each its own read unless a write scope or a TdmKrv3::ReadGroup
// is open); errors reach the caller as exceptions.

#include "model/PlanningItems.h"
#include "planning/TPlanSubjectItem.h"

#include <QString>
#include <utility>
#include <vector>

namespace Krv3PlanReads {

using TIdNames = std::vector<std::pair<int, QString>>;

// Parallels of an education stage: 1 -> I..IV, 2 -> V..IX, 3 -> X..XI; none otherwise.
bool StageHasParallel(int EduStageID, int Parallel);

TIdNames PlanStatuses();
// The plans of a stage and system, by name.
std::vector<TPlanItemRecType> Plans(int EduStageID, int MetaprogramID);

// The week lengths (WeeksInYear false) or study weeks of a plan; false when it has none.
bool WeekTexts(bool WeeksInYear, int PlanID, TPlanWeekTexts& Texts);

// The grid's root rows: "Обязательная часть", the regions (id > 1, by number) with the plan's
// subjects and their hours, then the bands with theirs. Rows of parallels without a
// column (HasColumn false) are skipped. Subjects and bands start with 0 in every parallel.
TPlanGrid PlanRoots(const TPlanItemRecType& Plan);

// What a band's children stand for: (kind 10, plan item) or (kind 12, band).
std::vector<std::pair<int, int>> BandChildren(int BandID);
std::vector<TPlanSubjectItem> ExtraDirections(int PlanID);
// The plan's activities of a direction with their hours (-1 where none are stored).
std::vector<TPlanSubjectItem> ExtraActivities(int PlanID, int DirectionID);
// Thematic plans of a plan subject with their hours per parallel.
std::vector<TPlanSubjectItem> SubjectThemePlans(const TPlanSubjectItem& Subject, int PlanID);
std::vector<TPlanSubjectItem> ThemePlanSubjects(const TPlanSubjectItem& ThemePlan);
// Sections and didactic units under a subject of a thematic plan or a section; a unit's
// Formula holds its uses per parallel and InPlan whether the thematic plan uses it.
// HasChildren is set for sections with children.
std::vector<TPlanSubjectItem> ContentChildren(const TPlanSubjectItem& Parent, std::vector<bool>* HasChildren);

// The picker: regions (id > 1, by id) and the subjects of one region in a system.
TIdNames SubjectRegions();
TIdNames SubjectsByRegion(int RegionID, int MetaprogramID);

// Whether two records hold the same properties as the database stores them.
bool SamePlanProperties(const TPlanItemRecType& A, const TPlanItemRecType& B);

// How messages name a row of the grid: a subject, an activity by its number and name, a band.
QString PlanRowText(const TPlanSubjectItem& Row);

// What a save leaves the editor to do: the rows another workstation took out of the plan
// meanwhile, said once (Told; empty when none), and whether the grid and the weeks are to be
// read again because they may show values that are not stored (ReadAgain).
struct TPlanSaveNotes {
    QString Told;
    bool ReadAgain = false;
};

// Saves a plan in one unit of work: its properties, the week texts and the hours of the
// plan subjects under regions, the entered root bands and the activities under the
// extracurricular band, each only where it differs from what the editor read (the stored
// plan, weeks and rows). A week or a cell that another workstation changed meanwhile is
// asked about (with nothing held), and a declined answer keeps the stored value; a row
// another workstation took out of the plan is left out and named in Notes, and the rest is
// written. A failure anywhere writes nothing; ErrMsg gets the database's text. Of a stored
// plan's properties only those changed since StoredPlan are written, asking when another
// workstation changed the same one meanwhile; Plan comes back with the properties as
// stored. A stored plan that another workstation deleted meanwhile gets nothing: false
// with Deleted set (when given) and ErrMsg saying so.
bool SavePlan(TPlanItemRecType& Plan, const TPlanItemRecType& StoredPlan, const TPlanWeekTexts& WeekCount,
              const TPlanStoredWeeks& StoredWeekCount,
              const TPlanWeekTexts& WeeksInYear, const TPlanStoredWeeks& StoredWeeksInYear, const TPlanGrid& Grid,
              const TPlanStoredRows& StoredRows, QString& ErrMsg, bool* Deleted = nullptr,
              TPlanSaveNotes* Notes = nullptr);

} // namespace Krv3PlanReads
