/*
 * Reads curriculum records from the database and saves an edited plan. Each read passes
 * Krv3ReadRows a statement, a binder that sets its parameters and a row callback that maps fields
 * into records. PlanRoots builds the grid's root rows with their hours. The other reads load
 * deeper levels when the form asks for them: band children, extracurricular directions and
 * activities, thematic plans and their content. SavePlan turns the differences between the edited
 * and the read state into a list of checked writes, through weekWrites and cellWrites. It then
 * tries them in successive write scopes, settling conflicts between attempts until one attempt
 * commits.
 */
#include "planning/Krv3PlanReads.h"

#include "model/Krv3Reads.h"
#include "model/TdmKrv3.h"
#include "planning/PlanCalc.h"
#include "platform/db/SqlCommand.h"
#include "platform/ui/StoredQuestion.h"

#include <algorithm>
#include <tuple>

namespace Krv3PlanReads {

namespace {

// True when the named column of the current row is NULL; used where NULL maps to a sentinel
// instead of whatever intField would give.
bool nullField(qw::SqlCommand& q, const char* name)
{
    return q.fieldByName(QLatin1String(name)).isNull();
}

// Fills only the identity every read sets; all other fields keep TPlanSubjectItem's defaults.
TPlanSubjectItem newRow(int id, const QString& name, std::uint8_t kind)
{
    TPlanSubjectItem r;
    r.ID = id;
    r.Name = name;
    r.Kind = kind;
    return r;
}

// Hours of one row per parallel: rows of parallels outside I..XI are skipped.
void readHours(TPlanSubjectItem& row, const QString& sql, const std::function<void(qw::SqlCommand&)>& bind)
{
    // Each result row fills one parallel's three components; parallels the statement returns no
    // row for keep the values the row already had.
    Krv3ReadRows(sql, bind, [&](qw::SqlCommand& q) {
        // parallelnum is 1-based, so p is the array index, e.g. parallel 5 gives index 4; 0 or a
        // number past PlanParallels falls outside and is dropped.
        const int p = intField(q, "parallelnum") - 1;
        if (p < 0 || p >= PlanParallels)
            return;
        const double hf = doubleField(q, "hf");
        const double hr = doubleField(q, "hr");
        const double hs = doubleField(q, "hs");
        row.HF[p] = hf;
        row.HR[p] = hr;
        row.HS[p] = hs;
        // The formula joins the three components with '+' and is cut to FormulaLength, e.g. 2, 0.5
        // and 0 give "2+0,5+0".
        row.Formula[p] = (PlanCalc::ShortText(hf) + QLatin1Char('+') + PlanCalc::ShortText(hr) + QLatin1Char('+') +
                          PlanCalc::ShortText(hs))
                             .left(PlanCalc::FormulaLength);
    });
}

// Collects (id, name) pairs in the order the statement returns them; callers pass an empty binder
// for statements without parameters.
TIdNames idNames(const QString& sql, const std::function<void(qw::SqlCommand&)>& bind)
{
    TIdNames list;
    Krv3ReadRows(sql, bind, [&](qw::SqlCommand& q) { list.emplace_back(intField(q, "id"), textField(q, "name")); });
    return list;
}

} // namespace

bool StageHasParallel(int EduStageID, int Parallel)
{
    switch (EduStageID) {
    case 1:
        return Parallel >= 1 && Parallel <= 4;
    case 2:
        return Parallel >= 5 && Parallel <= 9;
    case 3:
        // Stage 3 covers only X and XI, e.g. StageHasParallel(3, 9) is false.
        return Parallel >= 10 && Parallel <= 11;
    default:
        return false;
    }
}

TIdNames PlanStatuses()
{
    return idNames(QStringLiteral("select * from KRV_GET_PLANSTATUSES"), {});
}

std::vector<TPlanItemRecType> Plans(int EduStageID, int MetaprogramID)
{
    std::vector<TPlanItemRecType> list;
    Krv3ReadRows(
        QStringLiteral("select * from KRV3_GETPLANS(?EduStageID, ?MetaprogramID) order by name"),
        [&](qw::SqlCommand& q) {
            q.setParam(QStringLiteral("EduStageID"), EduStageID);
            q.setParam(QStringLiteral("MetaprogramID"), MetaprogramID);
        },
        [&](qw::SqlCommand& q) {
            TPlanItemRecType p;
            p.ID = intField(q, "id");
            p.Name = textField(q, "name");
            p.StatusID = intField(q, "statusid");
            // A NULL profile becomes -1, which SamePlanProperties treats the same as any other
            // negative profile.
            p.ProfileID = nullField(q, "profileid") ? -1 : intField(q, "profileid");
            p.Specs = textField(q, "specs");
            p.PlanType = intField(q, "plantype");
            p.WeekCount = intField(q, "weekcount");
            p.StatusName = textField(q, "statusname");
            p.ProfileName = textField(q, "profilename");
            p.PlanTypeName = textField(q, "plantypename");
            p.WeekCountName = textField(q, "weekcountname");
            p.ApplyYear = intField(q, "applyyear");
            p.Info = textField(q, "info");
            // Stage and system are not read from the row: the record takes the arguments, so later
            // comparisons and writes see the stage and system the list was asked for.
            p.EduStageID = EduStageID;
            p.MetaprogramID = MetaprogramID;
            list.push_back(p);
        });
    return list;
}

bool WeekTexts(bool WeeksInYear, int PlanID, TPlanWeekTexts& Texts)
{
    bool any = false;
    // Rows go into a separate buffer so that Texts is left untouched when the plan has no rows at
    // all.
    TPlanWeekTexts read;
    Krv3ReadRows(WeeksInYear ? QStringLiteral("select * from KRV_GETWEEKSINYEAR(:planid)")
                             : QStringLiteral("select * from KRV3_GETWEEKCOUNT(?planid)"),
                 [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("planid"), PlanID); },
                 [&](qw::SqlCommand& q) {
                     // any is set before the range check, so rows only for parallels outside the
                     // array still return true, with every text empty.
                     any = true;
                     const int i = intField(q, "parallelnum") - 1;
                     if (i >= 0 && i < int(read.size()))
                         read[std::size_t(i)] = QString::number(intField(q, "wcount"));
                 });
    if (any)
        Texts = read;
    return any;
}

TPlanGrid PlanRoots(const TPlanItemRecType& Plan)
{
    TPlanGrid grid;
    // The first root is built here with id 1 and no hours; the region query below leaves out id 1.
    grid.push_back({newRow(1, QStringLiteral("Обязательная часть"), pkMandatoryPart), {}});
    // The regions in the order the database keeps them (their numbers), not by id.
    const TIdNames regions = idNames(QStringLiteral("select * from KRV3_GETSUBJECTREGIONS where id > 1"), {});
    for (const auto& [regionId, regionName] : regions) {
        // Each region node is built locally and moved into grid only after its subjects and their
        // hours are read.
        TPlanGridNode region{newRow(regionId, regionName, pkRegion), {}};
        Krv3ReadRows(
            QStringLiteral("select * from KRV3_GETEDUSUBJECTSBYREGION(?subjectregionid, ?metaprogramid, ?planid)"),
            [&](qw::SqlCommand& q) {
                q.setParam(QStringLiteral("subjectregionid"), regionId);
                q.setParam(QStringLiteral("metaprogramid"), Plan.MetaprogramID);
                q.setParam(QStringLiteral("planid"), Plan.ID);
            },
            [&](qw::SqlCommand& q) {
                TPlanSubjectItem s = newRow(intField(q, "id"), textField(q, "name"), pkPlanSubject);
                // Every region subject gets SubjectTypeID 2, so a band with calc type 1 and
                // SubjectTypeID 2 sums these rows in PlanCalc::computeBand.
                s.SubjectTypeID = 2;
                s.SubjectID = intField(q, "subjectid");
                // The thematic plans load on demand; Num tells the form that there are some.
                s.Num = intField(q, "childcount");
                region.Children.push_back({s, {}});
            });
        // Hours are read in a second pass, one statement per subject, after the subject statement
        // has finished.
        for (TPlanGridNode& s : region.Children)
            readHours(s.Item, QStringLiteral("select * from KRV3_GETPLANSUBJECTHOURS(?planid, ?edusubjectid)"),
                      [&](qw::SqlCommand& q) {
                          q.setParam(QStringLiteral("planid"), Plan.ID);
                          q.setParam(QStringLiteral("edusubjectid"), s.Item.ID);
                      });
        grid.push_back(std::move(region));
    }
    std::vector<int> childCounts;
    // Bands are appended after all regions; firstBand remembers where they start, so the hours
    // pass below visits bands only.
    const std::size_t firstBand = grid.size();
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETPLANBANDS(?planid)"),
                 [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("planid"), Plan.ID); },
                 [&](qw::SqlCommand& q) {
                     TPlanSubjectItem b = newRow(intField(q, "id"), textField(q, "name"), pkBand);
                     b.CalcTypeID = intField(q, "calctypeid");
                     // CalcType is calctypeid minus one, floored at 0. For example, calctypeid 3
                     // gives CalcType 2, a band summing the rows its children stand for, while 0
                     // and 1 both give 0, a band whose hours are entered.
                     b.CalcType = std::uint8_t(std::max(0, b.CalcTypeID - 1));
                     b.SubjectTypeID = intField(q, "subjecttypeid");
                     b.BandType = intField(q, "bandtype");
                     // As with subjects, Num carries the child count before the children
                     // themselves are read.
                     b.Num = intField(q, "childcount");
                     grid.push_back({b, {}});
                 });
    // Bands are reached by index from firstBand, since grid grew inside the callback above; b is
    // taken afresh each iteration.
    for (std::size_t i = firstBand; i < grid.size(); ++i) {
        TPlanSubjectItem& b = grid[i].Item;
        readHours(b, QStringLiteral("select * from KRV_GETPLANHOURS(?subjectid, ?planid, ?nodetype)"),
                  [&](qw::SqlCommand& q) {
                      q.setParam(QStringLiteral("subjectid"), b.ID);
                      q.setParam(QStringLiteral("planid"), Plan.ID);
                      q.setParam(QStringLiteral("nodetype"), 1);
                  });
    }
    return grid;
}

std::vector<std::pair<int, int>> BandChildren(int BandID)
{
    std::vector<std::pair<int, int>> list;
    Krv3ReadRows(QStringLiteral("select * from KRV_GETBANDCHILDS(:planbandid)"),
                 [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("planbandid"), BandID); },
                 [&](qw::SqlCommand& q) {
                     // A NULL obandid means the child stands for a plan subject, identified by
                     // oedusubjectid; otherwise it is another band. The kind is stored as int so
                     // that a pair matches the (kind, id) arguments of
                     // PlanCalc::FindBandChildSource.
                     if (nullField(q, "obandid"))
                         list.emplace_back(int(pkPlanSubject), intField(q, "oedusubjectid"));
                     else
                         list.emplace_back(int(pkBand), intField(q, "obandid"));
                 });
    return list;
}

std::vector<TPlanSubjectItem> ExtraDirections(int PlanID)
{
    std::vector<TPlanSubjectItem> list;
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETPLANEXTRASTUDYTYPES(?planid)"),
                 [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("planid"), PlanID); },
                 [&](qw::SqlCommand& q) {
                     TPlanSubjectItem d = newRow(intField(q, "id"), textField(q, "name"), pkExtraDirection);
                     // Num takes the direction's position number from posnum.
                     d.Num = intField(q, "posnum");
                     list.push_back(d);
                 });
    return list;
}

std::vector<TPlanSubjectItem> ExtraActivities(int PlanID, int DirectionID)
{
    std::vector<TPlanSubjectItem> list;
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETPLANEXTRASTUDY(?planid, ?extrastudytype)"),
                 [&](qw::SqlCommand& q) {
                     q.setParam(QStringLiteral("planid"), PlanID);
                     q.setParam(QStringLiteral("extrastudytype"), DirectionID);
                 },
                 [&](qw::SqlCommand& q) {
                     TPlanSubjectItem a = newRow(intField(q, "id"), textField(q, "name"), pkExtraActivity);
                     a.Num = intField(q, "num");
                     // -1 marks a parallel with no stored hours. PlanCalc skips negative HF in
                     // sums, and CellToSave writes nothing for a parallel whose three parts are
                     // all negative.
                     a.HF.fill(-1);
                     a.HR.fill(-1);
                     a.HS.fill(-1);
                     list.push_back(a);
                 });
    // One statement per activity and parallel: N activities cost N times PlanParallels reads, and
    // a parallel with no row keeps -1.
    for (TPlanSubjectItem& a : list)
        for (int p = 1; p <= PlanParallels; ++p)
            Krv3ReadRows(
                QStringLiteral("select * from KRV3_GETEXTRASTUDYHOURS(?planid, ?extrastudyid, ?parallelnum)"),
                [&](qw::SqlCommand& q) {
                    q.setParam(QStringLiteral("planid"), PlanID);
                    q.setParam(QStringLiteral("extrastudyid"), a.ID);
                    q.setParam(QStringLiteral("parallelnum"), p);
                },
                [&](qw::SqlCommand& q) {
                    // p is 1-based here, so the index is p - 1; if a statement returns several
                    // rows, the last one's values stay.
                    a.HF[p - 1] = doubleField(q, "hf");
                    a.HR[p - 1] = doubleField(q, "hr");
                    a.HS[p - 1] = doubleField(q, "hs");
                });
    return list;
}

std::vector<TPlanSubjectItem> SubjectThemePlans(const TPlanSubjectItem& Subject, int PlanID)
{
    std::vector<TPlanSubjectItem> list;
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETSUBJECTTHEMEPLANS(?subjectid, ?planid)"),
                 [&](qw::SqlCommand& q) {
                     // The statement is keyed by Subject.SubjectID, while each thematic plan
                     // stores Subject.ID, the plan subject's row id, as its own SubjectID.
                     q.setParam(QStringLiteral("subjectid"), Subject.SubjectID);
                     q.setParam(QStringLiteral("planid"), PlanID);
                 },
                 [&](qw::SqlCommand& q) {
                     TPlanSubjectItem t = newRow(intField(q, "id"), textField(q, "name"), pkThemePlan);
                     t.SubjectID = Subject.ID;
                     // ThemePlanID equals the plan's own id here; ThemePlanSubjects and
                     // ContentChildren hand it down to the rows below.
                     t.ThemePlanID = t.ID;
                     // Subjects is only sized from subjectcount, with a negative count clamped to
                     // 0; its entries stay default.
                     t.Subjects.resize(std::size_t(std::max(0, intField(q, "subjectcount"))));
                     list.push_back(t);
                 });
    for (TPlanSubjectItem& t : list)
        Krv3ReadRows(QStringLiteral("select * from KRV_TPGETPARALLELHOURS(:ithemeplanid)"),
                     [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("ithemeplanid"), t.ID); },
                     [&](qw::SqlCommand& q) {
                         // Only HF is set from the single hours column; HR and HS are left as they
                         // were.
                         const int p = intField(q, "parallelnum") - 1;
                         if (p >= 0 && p < PlanParallels)
                             t.HF[p] = doubleField(q, "hours");
                     });
    return list;
}

std::vector<TPlanSubjectItem> ThemePlanSubjects(const TPlanSubjectItem& ThemePlan)
{
    std::vector<TPlanSubjectItem> list;
    Krv3ReadRows(QStringLiteral("select * from KRV_GETTPSUBJECTS(:themeplanid)"),
                 [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("themeplanid"), ThemePlan.ID); },
                 [&](qw::SqlCommand& q) {
                     // The subject id serves as both the row's ID and its SubjectID, and the
                     // thematic plan id is kept so that the levels below can be read within that
                     // plan.
                     TPlanSubjectItem s = newRow(intField(q, "subjectid"), textField(q, "subjectname"), pkTPSubject);
                     s.SubjectID = s.ID;
                     s.ThemePlanID = ThemePlan.ID;
                     list.push_back(s);
                 });
    return list;
}

std::vector<TPlanSubjectItem> ContentChildren(const TPlanSubjectItem& Parent, std::vector<bool>* HasChildren)
{
    std::vector<TPlanSubjectItem> list;
    // more runs parallel to list, one flag per row in the same order, so a caller can index both
    // alike.
    std::vector<bool> more;
    Krv3ReadRows(QStringLiteral("select * from KRV3_GETSUBJECTNEXTLEVEL(?parentid)"),
                 [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("parentid"), Parent.ID); },
                 [&](qw::SqlCommand& q) {
                     const int type = intField(q, "itemtype");
                     // itemtype 3 maps to a section, 9 to a didactic unit, and any other value to
                     // a thematic-plan subject.
                     const std::uint8_t kind = type == 3 ? pkSection : type == 9 ? pkDidacticUnit : pkTPSubject;
                     TPlanSubjectItem c = newRow(intField(q, "id"), textField(q, "name"), kind);
                     c.ThemePlanID = Parent.ThemePlanID;
                     c.Num = intField(q, "num");
                     c.EduLevelID = intField(q, "edulevelid");
                     c.EduLevelName = textField(q, "edulevelname");
                     if (kind == pkDidacticUnit) {
                         c.DEParallelNum = intField(q, "deparallelnum");
                         // Units start with -1 in all three components of every parallel.
                         c.HF.fill(-1);
                         c.HR.fill(-1);
                         c.HS.fill(-1);
                     }
                     // Only sections report children; a unit or subject is flagged false whatever
                     // its childcount.
                     more.push_back(kind == pkSection && intField(q, "childcount") > 0);
                     list.push_back(c);
                 });
    // Parallel uses are read in a second pass, one statement per unit after the first statement
    // has finished; sections and subjects are skipped.
    for (TPlanSubjectItem& c : list) {
        if (c.Kind != pkDidacticUnit)
            continue;
        Krv3ReadRows(QStringLiteral("select * from KRV_GETTHEMEDEPARALLELS(:ide, :ithemeplanid)"),
                     [&](qw::SqlCommand& q) {
                         q.setParam(QStringLiteral("ide"), c.ID);
                         q.setParam(QStringLiteral("ithemeplanid"), c.ThemePlanID);
                     },
                     [&](qw::SqlCommand& q) {
                         // Any returned row marks the unit as used in the thematic plan, even a
                         // row for a parallel outside the array.
                         c.InPlan = true;
                         const int p = intField(q, "oparallelnum") - 1;
                         if (p >= 0 && p < PlanParallels)
                             c.Formula[p] = QString::number(intField(q, "ocount"));
                     });
    }
    // HasChildren is optional; when given, it is replaced whole, not appended to.
    if (HasChildren)
        *HasChildren = more;
    return list;
}

TIdNames SubjectRegions()
{
    // Unlike the region read in PlanRoots, this one asks for id order explicitly.
    return idNames(QStringLiteral("select * from KRV3_GETSUBJECTREGIONS where id > 1 order by id"), {});
}

TIdNames SubjectsByRegion(int RegionID, int MetaprogramID)
{
    return idNames(QStringLiteral("select * from KRV3_GETSUBJECTSBYREGION(?subjectregionid, ?metaprogramid)"),
                   [&](qw::SqlCommand& q) {
                       q.setParam(QStringLiteral("subjectregionid"), RegionID);
                       q.setParam(QStringLiteral("metaprogramid"), MetaprogramID);
                   });
}

namespace {

// One checked write of the save: a week number or a cell of hours, with how a message names
// its row.
struct PlanWrite {
    // Weeks selects a week-count write; Kind and ItemID then stay 0, and WeeksInYear picks between
    // the two week trees.
    bool Weeks = false;
    bool WeeksInYear = false;
    std::uint8_t Kind = 0;
    int ItemID = 0;
    int Parallel = 0; // 1..11
    // The text by which messages, and the list of rows taken out of the plan, name this write;
    // that list drops repeated texts.
    QString Row;
    // Holds the columns with their names, labels, the values as read and the values to write;
    // settleConflict may change it between attempts.
    qw::RowEdit Edit;
    // Set once the database reports the row taken out of the plan (conflict 2); later attempts
    // skip the write.
    bool Gone = false;
};

// The parallel as a Roman numeral, e.g. 5 gives V, for the column labels.
QString parallelName(int Parallel)
{
    QString roman;
    TdmKrv3::RomanNumeral(Parallel, roman);
    return roman;
}

// What this user changed in the week trees, each against the number read (none when the tree
// showed defaults).
void weekWrites(bool WeeksInYear, const TPlanItemRecType& Plan, const TPlanWeekTexts& Texts,
                const TPlanStoredWeeks& Stored, std::vector<PlanWrite>& Writes)
{
    // Only the indexes whose text differs from what was read come back, so an unchanged tree adds
    // no writes.
    for (int i : PlanCalc::WeekColumnsToWrite(Texts, Stored)) {
        const QString& read = Stored.Texts[std::size_t(i)];
        PlanWrite w;
        w.Weeks = true;
        w.WeeksInYear = WeeksInYear;
        w.Parallel = i + 1;
        w.Row = QStringLiteral("учебный план «%1»").arg(Plan.Name);
        const QString label = (WeeksInYear ? QStringLiteral("учебных недель в году, %1 класс")
                                           : QStringLiteral("дней в учебной неделе, %1 класс"))
                                  .arg(parallelName(i + 1));
        w.Edit.item = w.Row;
        // The value read is NULL when the tree showed defaults or the stored text is empty, so the
        // write is checked against an absent value; the new value is the entered text as an
        // integer.
        w.Edit.columns.append({QStringLiteral("wcount"), label,
                               Stored.Rows && !read.isEmpty() ? QVariant(read.toInt()) : QVariant(),
                               Texts[std::size_t(i)].toInt(), {}});
        Writes.push_back(w);
    }
}

// What this user changed in a row's cells, each against the cell as read (0 where the row
// held nothing).
void cellWrites(const TPlanSubjectItem& Row, const TPlanStoredRows& Stored, std::vector<PlanWrite>& Writes)
{
    // Stored rows are keyed by (kind, id), the same key EnteredRows uses.
    const auto it = Stored.find({int(Row.Kind), Row.ID});
    const TPlanSubjectItem* before = it == Stored.end() ? nullptr : &it->second;
    for (int p = 0; p < PlanParallels; ++p) {
        double hf = 0, hr = 0, hs = 0;
        // Parallels with nothing entered, and those equal to the stored cell, are skipped, so only
        // changed cells produce writes.
        if (!PlanCalc::CellToWrite(before, Row, p, hf, hr, hs))
            continue;
        // The values as read stay 0 when the row was not stored or its cell held nothing, because
        // CellToSave then returns without setting them.
        double f = 0, r = 0, s = 0;
        if (before)
            PlanCalc::CellToSave(*before, p, f, r, s);
        PlanWrite w;
        w.Kind = Row.Kind;
        w.ItemID = Row.ID;
        w.Parallel = p + 1;
        w.Row = PlanRowText(Row);
        w.Edit.item = w.Row;
        const QString cls = parallelName(p + 1);
        // Each cell is one write with three checked columns, so a conflict on any component is
        // settled per column.
        w.Edit.columns = {
            {QStringLiteral("hf"), QStringLiteral("часы, %1 класс: федеральный компонент").arg(cls), f, hf, {}},
            {QStringLiteral("hr"), QStringLiteral("часы, %1 класс: региональный компонент").arg(cls), r, hr, {}},
            {QStringLiteral("hs"), QStringLiteral("часы, %1 класс: компонент образовательного учреждения").arg(cls),
             s, hs, {}}};
        Writes.push_back(w);
    }
}

} // namespace

QString PlanRowText(const TPlanSubjectItem& Row)
{
    switch (Row.Kind) {
    case pkPlanSubject:
        return QStringLiteral("учебный предмет «%1»").arg(Row.Name);
    case pkExtraActivity:
        // The activity's Num comes before its quoted name; bands and all other kinds fall to the
        // generic row text.
        return QStringLiteral("внеурочная деятельность %1. «%2»").arg(Row.Num).arg(Row.Name);
    default:
        return QStringLiteral("строка «%1»").arg(Row.Name);
    }
}

bool SamePlanProperties(const TPlanItemRecType& A, const TPlanItemRecType& B)
{
    // The writes store a negative profile and a year below 1 as NULL.
    auto key = [](const TPlanItemRecType& p) {
        // Only the listed fields count: display names and PlanType are ignored. Profiles -5 and -1
        // compare equal, as do years 0 and -3.
        return std::tuple(p.ID, p.Name, p.EduStageID, p.StatusID, std::max(p.ProfileID, -1), p.Specs, p.WeekCount,
                          std::max(p.ApplyYear, 0), p.Info, p.MetaprogramID);
    };
    return key(A) == key(B);
}

bool SavePlan(TPlanItemRecType& Plan, const TPlanItemRecType& StoredPlan, const TPlanWeekTexts& WeekCount,
              const TPlanStoredWeeks& StoredWeekCount, const TPlanWeekTexts& WeeksInYear,
              const TPlanStoredWeeks& StoredWeeksInYear, const TPlanGrid& Grid, const TPlanStoredRows& StoredRows,
              QString& ErrMsg, bool* Deleted, TPlanSaveNotes* Notes)
{
    // Sets the deleted-elsewhere message and Deleted (when given), and yields false so that
    // callers can return its result directly.
    const auto deleted = [&] {
        ErrMsg = qw::deletedElsewhereText({QStringLiteral("учебный план «%1»").arg(StoredPlan.Name)});
        if (Deleted)
            *Deleted = true;
        return false;
    };
    // When the ids differ, the plan is treated as new: it gets no deletion check, and its
    // properties are written whole.
    const bool stored = StoredPlan.ID == Plan.ID;
    // edited marks a stored plan whose properties differ; it is written field by field through
    // EditPlanProperties, after the weeks and cells.
    const bool edited = stored && !SamePlanProperties(Plan, StoredPlan);
    std::vector<PlanWrite> writes;
    // Writes are collected once, before any attempt: days per week first, then weeks in the year,
    // then the cells of every entered row.
    weekWrites(false, Plan, WeekCount, StoredWeekCount, writes);
    weekWrites(true, Plan, WeeksInYear, StoredWeeksInYear, writes);
    // The rows whose hours are typed in: plan subjects under regions, root bands of calc type 0,
    // and the activities under such a band with band type 1.
    for (const auto& [key, row] : PlanCalc::EnteredRows(Grid))
        cellWrites(row, StoredRows, writes);
    QStringList gone;
    bool settled = false;
    // Each attempt is one unit of work. A week or cell that another workstation changed
    // meanwhile rolls it back; the user is asked with nothing held, and the next attempt
    // writes what the answers left. A row taken out of the plan elsewhere is left out, and
    // the rest is written.
    for (int attempt = 0;; ++attempt) {
        // At most ten attempts. Every attempt that meets a conflict costs one, so a plan changed
        // elsewhere on every try ends in failure instead of looping.
        if (attempt == 10) {
            ErrMsg = QStringLiteral("Изменения не сохранены: учебный план «%1» всё время меняется на другом рабочем месте")
                         .arg(Plan.Name);
            return false;
        }
        // The pointers point into writes, whose size does not change inside the loop, so they stay
        // valid until the conflicts are settled below.
        std::vector<std::pair<PlanWrite*, QVariantMap>> conflicts;
        {
            // Any return inside this block, and the path that meets conflicts, leaves without
            // commit, so nothing of that attempt is kept.
            TdmKrv3::WriteScope scope(*dmKrv3);
            // The weeks and hours of a plan deleted elsewhere would go nowhere, or be refused in
            // the database's words: nothing is written.
            if (stored) {
                // The plan list is read inside the scope, so the check sees the state the writes
                // will land in.
                const std::vector<TPlanItemRecType> plans = Plans(Plan.EduStageID, Plan.MetaprogramID);
                if (std::none_of(plans.begin(), plans.end(), [&](const TPlanItemRecType& p) { return p.ID == Plan.ID; }))
                    return deleted();
            }
            // A new plan is written whole, before its weeks and hours can refer to it.
            if (!edited && !SamePlanProperties(Plan, StoredPlan) && !dmKrv3->SetPlanProperties(Plan, ErrMsg))
                return false;
            for (PlanWrite& w : writes) {
                if (w.Gone)
                    continue;
                qw::CheckedRun run;
                // A false return is a database failure: the whole save stops with ErrMsg set, and
                // the attempt is not committed.
                const bool ok = w.Weeks ? dmKrv3->RunPlanWeeks(w.WeeksInYear, Plan.ID, w.Parallel, w.Edit, run, ErrMsg)
                                        : dmKrv3->RunPlanCell(w.Kind, w.ItemID, Plan.ID, w.Parallel, w.Edit, run, ErrMsg);
                if (!ok)
                    return false;
                // Conflict 2 means the row was taken out of the plan elsewhere; its text is noted
                // once for Notes, and the remaining writes still run.
                if (run.conflict == 2) {
                    w.Gone = true;
                    if (!gone.contains(w.Row))
                        gone << w.Row;
                } else if (run.conflict == 1) {
                    // Conflict 1 keeps the stored values the database reported. The loop carries
                    // on, so every conflicting write of this attempt is known before anything is
                    // asked.
                    conflicts.emplace_back(&w, run.stored);
                }
            }
            // Only an attempt without conflicts writes the changed properties and commits.
            // Otherwise the block closes first, so the questions below are asked with no scope
            // open.
            if (conflicts.empty()) {
                // A stored plan gets only what was changed here.
                if (edited) {
                    const qw::EditOutcome out =
                        dmKrv3->EditPlanProperties(StoredPlan, Plan, qw::askReplaceStored, ErrMsg);
                    if (out == qw::EditOutcome::Deleted)
                        return deleted();
                    // Any outcome other than Written or Deleted returns false without committing.
                    if (out != qw::EditOutcome::Written)
                        return false;
                }
                // A failed commit returns false with the database's text in ErrMsg.
                if (!scope.commit(ErrMsg))
                    return false;
                break;
            }
        }
        // askReplaceStored decides per column whether the entered value or the stored one goes
        // into the next attempt.
        for (auto& [w, values] : conflicts)
            qw::settleConflict(w->Edit, values, qw::askReplaceStored);
        // Once any conflict was settled, the grid may show values that were declined and so never
        // written; ReadAgain reports that.
        settled = true;
    }
    if (Notes) {
        Notes->Told = gone.isEmpty() ? QString() : qw::deletedElsewhereText(gone);
        // Rows taken out elsewhere also call for a fresh read, since the grid still shows them.
        Notes->ReadAgain = settled || !gone.isEmpty();
    }
    // A property this user left alone may hold another workstation's value: the plan is
    // read again for what is stored now.
    if (edited)
        for (const TPlanItemRecType& p : Plans(Plan.EduStageID, Plan.MetaprogramID))
            if (p.ID == Plan.ID) {
                // Only the name, status, specs, year and info are taken back from the stored plan;
                // the profile, week count and other fields keep what Plan holds.
                Plan.Name = p.Name;
                Plan.StatusID = p.StatusID;
                Plan.StatusName = p.StatusName;
                Plan.Specs = p.Specs;
                Plan.ApplyYear = p.ApplyYear;
                Plan.Info = p.Info;
            }
    return true;
}

} // namespace Krv3PlanReads
