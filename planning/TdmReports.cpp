/*
 * Builds the planning reports: the report of a subject's content that a thematic plan leaves
 * unused, and the thematic-plan prints (title page, explanatory note and the themes of one
 * parallel). The constructor creates every query and makes the theme details follow qryThemes and
 * the concrete skills follow qryThemeTargets through an ID link. The destructor releases details
 * before their masters. Each preparation closes its queries, sets parameters and runs
 * ReportEngine::prepare inside TdmKrv3Reports::RunRead, with hooks that adjust the text, font and
 * fill of single objects. The Append variants chain several templates into one PreparedReport, and
 * the Show functions pass the pages to the program's preview with its exporters plus an RTF
 * exporter that reports progress.
 */
#include "planning/TdmReports.h"

#include "model/TdmKrv3Reports.h"
#include "model/PlanningItems.h"
#include "model/TfrmKrv3Main.h"
#include "planning/PlanCalc.h"
#include "planning/TfrmKrv3Progress.h"
#include "planning/TfrmPlanInfo.h"
#include "planning/ThemeTitleTexts.h"
#include "platform/report/QueryDataSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExporter.h"
#include "platform/report/TemplateXml.h"

#include <QColor>
#include <QLocale>
#include <QScopeGuard>

// Set by InstallPlanPrints; the destructor clears it only while it still points at that instance.
TdmReports* dmReports = nullptr;

const QString TdmReports::SqlUnusedDEs = QStringLiteral("select * from KRV3_GETUNUSEDEREPORT(:subjectid, :themeplanid)");

namespace {
// Dataset name shared by the unused-content query, its context and memItemNameOnAfterData's field
// lookup.
const QString kDataset = QStringLiteral("rdsUnusedDEs");

// The document is written in one go; the progress window says what is going on meanwhile.
class TThemePlanRtfExport : public qw::RtfExporter {
public:
    void exportReport(const qw::PreparedReport& Report, const QString& FileName) override
    {
        TfrmKrv3Progress* window = frmKrv3Progress;
        if (window) {
            window->ReportStart(qw::ReportProgress::Export, Report.pageCount());
            progress = [window](int Page) { window->ReportProgress(Page); };
        }
        // The guard clears the progress callback and stops the window on every exit, including
        // when the base export throws. A missing window means no progress and no stop.
        const auto stop = qScopeGuard([this, window] {
            progress = nullptr;
            if (window)
                window->ReportStop();
        });
        qw::RtfExporter::exportReport(Report, FileName);
    }
};
} // namespace

// Only this master query takes named parameters from code (set in AppendThemes); the detail
// queries below take :id through their master link.
const QString TdmReports::SqlThemes = QStringLiteral("select * from KRV_GETTHEMES(:themeplanid)\n"
                                                     "where parallelnum = :parallelnum");
const QString TdmReports::SqlThemeDes = QStringLiteral("select * from KRV_REPTHEMEPLANDES1(:id)");
const QString TdmReports::SqlThemeTargets = QStringLiteral("select * from KRV3_GETTPDEVPTGLINKS(:id)");
const QString TdmReports::SqlVPTGConcretes = QStringLiteral("select * from KRV3_GETVPTGCONCRETE(:id)\n"
                                                            "order by num");
// Works and tests are split by leveltype, and SqlQLabSum totals the hours of the three leveltypes
// the two queries read together.
const QString TdmReports::SqlThemeLabs = QStringLiteral("select t.* from KRV_THEMEITEMS t\n"
                                                        "where (themeid = :id) and ((leveltype = 4) or (leveltype = 6))\n"
                                                        "order by leveltype, itempos");
const QString TdmReports::SqlThemeQuiz = QStringLiteral("select t.* from KRV_THEMEITEMS t\n"
                                                        "where (themeid = :id) and (leveltype = 5) \n"
                                                        "order by leveltype, itempos");
const QString TdmReports::SqlQLabSum = QStringLiteral("select themeid, sum(hours) as qlsum from KRV_THEMEITEMS\n"
                                                      "where (themeid = :id) and (leveltype in (4,5,6)) \n"
                                                      "group by themeid");
const QString TdmReports::SqlThemeVeaTargets = QStringLiteral("select distinct * from KRV3_GETTPVEATARGETS(:id)\n"
                                                              "order by itemtypename, targettypename");
// One row with four blob columns, TitleText1 to TitleText4, for the title template.
const QString TdmReports::SqlThemeTitle = QStringLiteral("select o1.blobvalue as TitleText1, \n"
                                                         "o2.blobvalue as TitleText2, \n"
                                                         "o3.blobvalue as TitleText3,\n"
                                                         "o4.blobvalue as TitleText4 from\n"
                                                         "krv_getoption(2) o1,\n"
                                                         "krv_getoption(3) o2,\n"
                                                         "krv_getoption(4) o3,\n"
                                                         "krv_getoption(5) o4");

TdmReports::TdmReports(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmReports"));
    // The first argument is the dataset name; AppendThemes registers each query under its name()
    // for the template.
    qryUnusedDEs = TdmKrv3Reports::MakeQuery(kDataset, SqlUnusedDEs);
    repUnusedDEs = qw::loadTemplateFile(QStringLiteral(":/reports/korvel3/repUnusedDEs.xml"));

    const auto query = TdmKrv3Reports::MakeQuery;
    qryThemes = query(QStringLiteral("rdsThemes"), SqlThemes);
    qryThemeDes = query(QStringLiteral("rdsThemeDes"), SqlThemeDes);
    qryThemeTargets = query(QStringLiteral("rdsTargets"), SqlThemeTargets);
    qryVPTGConcretes = query(QStringLiteral("rdsVPTGConcretes"), SqlVPTGConcretes);
    qryThemeLabs = query(QStringLiteral("rdsThemeLabs"), SqlThemeLabs);
    qryThemeQuiz = query(QStringLiteral("rdsThemeQuiz"), SqlThemeQuiz);
    qryQLabSum = query(QStringLiteral("rdsThemeQLabSum"), SqlQLabSum);
    qryThemeVeaTargets = query(QStringLiteral("rdsThemeVeaTargets"), SqlThemeVeaTargets);
    qryThemeTitle = query(QStringLiteral("rdsThemeTitle"), SqlThemeTitle);
    // The details of a theme take its id; the concrete skills that of their planned result.
    const QList<qw::DataSource::Link> byId = {{QStringLiteral("id"), QStringLiteral("ID")}};
    for (qw::QueryDataSource* d : {qryThemeDes.get(), qryThemeTargets.get(), qryThemeLabs.get(), qryThemeQuiz.get(),
                                   qryQLabSum.get(), qryThemeVeaTargets.get()})
        d->setMaster(qryThemes.get(), byId);
    // A two-level chain: theme, then planned result, then its concrete skills.
    qryVPTGConcretes->setMaster(qryThemeTargets.get(), byId);

    repThemeTitle = ThemeTitleTexts::TitleTemplate();
    repThemes2 = qw::loadTemplateFile(QStringLiteral(":/reports/korvel3/repThemes2.xml"));
    // Without RTF support no RTF exporter is made, and ThemePlanExporters offers only the
    // program's formats.
    if (qw::RtfExporter::available())
        frxRTFExport1 = std::make_shared<TThemePlanRtfExport>();
}

TdmReports::~TdmReports()
{
    // Details go before their masters so that no detail outlives the query it follows.
    qryUnusedDEs.reset();
    // details before their masters
    qryVPTGConcretes.reset();
    qryThemeDes.reset();
    qryThemeTargets.reset();
    qryThemeLabs.reset();
    qryThemeQuiz.reset();
    qryQLabSum.reset();
    qryThemeVeaTargets.reset();
    qryThemes.reset();
    qryThemeTitle.reset();
    // A second instance being destroyed leaves a global that points elsewhere untouched.
    if (dmReports == this)
        dmReports = nullptr;
}

void TdmReports::memItemNameOnAfterData(qw::ReportHookContext& Hook)
{
    qw::ObjectState* o = Hook.object();
    // The hook is called for report objects in general; only memItemName is changed.
    if (!o || o->name != QLatin1String("memItemName"))
        return;
    // All style flags are cleared before the size is set, so none of the template's emphasis
    // carries over. ITEMTYPE 1 gives 12; any other value, null included, gives 10.
    o->font.bold = o->font.italic = o->font.underline = o->font.strikeOut = false;
    o->font.size = Hook.value(kDataset, QStringLiteral("ITEMTYPE")).toInt() == 1 ? 12 : 10;
}

qw::PreparedReport TdmReports::PrepareUnusedDEs(int SubjectID, int ThemePlanID, const QString& SubjectName,
                                                const QString& ThemePlanName)
{
    qw::ReportContext ctx;
    ctx.datasets.insert(kDataset, qryUnusedDEs.get());
    // The names are put in as they are: a bracket in a name is text, not an expression.
    ctx.afterData = [&](qw::ReportHookContext& h) {
        qw::ObjectState* o = h.object();
        if (o && o->name == QLatin1String("memSubjectName"))
            o->text = SubjectName;
        else if (o && o->name == QLatin1String("memThemePlanName"))
            o->text = ThemePlanName;
        else
            memItemNameOnAfterData(h);
    };
    // Closed before its parameters are set, as the other preparations do with their queries.
    qryUnusedDEs->close();
    qryUnusedDEs->setParam(QStringLiteral("subjectid"), SubjectID);
    qryUnusedDEs->setParam(QStringLiteral("themeplanid"), ThemePlanID);
    qw::PreparedReport pages;
    // RunRead gets the list of queries the preparation reads; prepare fills pages, which is
    // returned by value.
    TdmKrv3Reports::RunRead({qryUnusedDEs.get()}, [&] { qw::ReportEngine::prepare(repUnusedDEs, ctx, pages); });
    return pages;
}

void TdmReports::ShowUnusedDEs(int SubjectID, int ThemePlanID, const QString& SubjectName,
                               const QString& ThemePlanName, QWidget* Parent)
{
    TdmKrv3Reports::Preview(PrepareUnusedDEs(SubjectID, ThemePlanID, SubjectName, ThemePlanName), Parent);
}

// ---------------------------------------------------------------- thematic-plan prints

namespace {

// Light grey for odd lines.
const QColor kOddLineFill(0xE4, 0xE4, 0xE4);

// Hours in their shortest form with the system's decimal separator, at the precision they
// are kept (a sum of single-precision hours would print its noise).
QString generalNumber(double Value)
{
    // Rounded with RoundHours, then printed with up to 15 significant digits and no trailing
    // zeros. Example: 34.0 prints "34", and 1.5 prints "1,5" where the system separator is a
    // comma.
    return QString::number(PlanCalc::RoundHours(Value), 'g', 15)
        .replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

QColor lineFill(int Line)
{
    return Line % 2 == 1 ? kOddLineFill : QColor();
}

} // namespace

bool TdmReports::repThemeTitleGetValue(const ThemeTitleValues& V, const QString& VarName, QVariant& Value)
{
    // Variable names match whatever their case.
    const auto is = [&](const char* name) { return VarName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    QString text;
    // The year and the next one, joined by a slash.
    if (is("varEduYear"))
        text = QStringLiteral("%1/%2").arg(V.EduYear).arg(V.EduYear + 1);
    else if (is("varEduSubjectName"))
        text = V.EduSubjectName;
    else if (is("varTeacherName"))
        text = V.TeacherName;
    else if (is("varTeacherRank"))
        text = V.TeacherRank;
    else if (is("varEduPlanName"))
        text = V.EduPlanName;
    else if (is("varPlanHoursWeek"))
        text = V.HasParallel ? generalNumber(V.WeekHours) : QString();
    else if (is("varPlanHoursYear"))
        text = V.HasParallel ? generalNumber(V.ThemeHours) : QString();
    else if (is("varEduProgramName"))
        text = V.EduProgramName;
    else if (is("varEduProgramAccept"))
        text = V.EduProgramAccept;
    else if (is("varClassName"))
        text = V.HasParallel ? QString::number(V.ParallelNum) : QString();
    else if (is("varEduSubjectComplex"))
        text = V.EduSubjectComplex;
    // A name that matches nothing gets an empty text, and true is returned for every name.
    Value = text;
    return true;
}

TdmReports::ThemeTitleValues TdmReports::TitleValues(const T3ThemePlan& Plan, const TThemePlanItem* Parallel)
{
    ThemeTitleValues v;
    v.EduYear = Plan.ApplyYear;
    v.EduSubjectName = Plan.SubjectName;
    v.TeacherName = Plan.TeacherName;
    v.TeacherRank = Plan.TeacherCategory;
    v.EduProgramName = Plan.StudyProgram;
    v.EduProgramAccept = Plan.ProgramEditor;
    v.EduSubjectComplex = Plan.SubjectSystem;
    // Without a parallel, HasParallel stays false and the hours and number stay 0, so the three
    // parallel variables print empty.
    if (Parallel) {
        v.HasParallel = true;
        v.ParallelNum = Parallel->Num;  // a parallel's node holds its grade as its number
        v.ThemeHours = Parallel->ThemeHours;
        v.WeekHours = Parallel->WeekHours;
    }
    return v;
}

QString TdmReports::LevelPrefixed(const QVariant& EduLevelID, const QString& EduLevelName, const QString& Name)
{
    // A null id or level 1 leaves the name bare. Otherwise, for example, id 2 with level name
    // "Basic" gives "(B) " followed by the name.
    if (EduLevelID.isNull() || EduLevelID.toInt() == 1)
        return Name;
    return QStringLiteral("(") + EduLevelName.left(1) + QStringLiteral(") ") + Name;
}

QString TdmReports::ThemePlanNoteTitle(const QString& PlanName)
{
    // The plan's name follows on a new line after the fixed caption.
    return QStringLiteral("Пояснительная записка к тематическому плану: \n") + PlanName;
}

// Reacts only to the MasterData1 band: Child1 is hidden when the current theme's THEMETEXT is null
// or empty.
void TdmReports::repThemes2BeforePrint(qw::ReportHookContext& Hook)
{
    // Plans saved before an empty text was stored as null hold an empty text: it is none too.
    if (Hook.bandName() == QLatin1String("MasterData1"))
        Hook.setBandVisible(QStringLiteral("Child1"),
                            !Hook.value(QStringLiteral("rdsThemes"), QStringLiteral("THEMETEXT")).toString().isEmpty());
}

void TdmReports::repThemes2AfterData(qw::ReportHookContext& Hook)
{
    qw::ObjectState* o = Hook.object();
    if (!o)
        return;
    // Reads a field of the current row of the named dataset.
    const auto field = [&](const char* ds, const char* name) {
        return Hook.value(QLatin1String(ds), QLatin1String(name));
    };
    if (o->name == QLatin1String("rdsThemeDesITEMNAME")) {
        const int levelType = field("rdsThemeDes", "LEVELTYPE").toInt();
        // The level mark goes on level-1 rows only.
        if (levelType == 1)
            o->text = LevelPrefixed(field("rdsThemeDes", "EDULEVELID"), field("rdsThemeDes", "EDULEVELNAME").toString(),
                                    field("rdsThemeDes", "ITEMNAME").toString());
        const QVariant type = field("rdsThemeDes", "LEVELTYPE");
        // A null LEVELTYPE reads as 0 through toInt, so the null check keeps such rows from taking
        // the level-0 font. Level 0 gets size 8 upright; level 1 gets size 10, italic only when
        // DETYPE exceeds 1.
        if (!type.isNull() && (levelType == 0 || levelType == 1)) {
            o->font.bold = o->font.underline = o->font.strikeOut = false;
            o->font.size = levelType == 0 ? 8 : 10;
            o->font.italic = levelType == 1 && field("rdsThemeDes", "DETYPE").toInt() > 1;
        }
        // The fill alternates on every row, whatever its level.
        o->fill = lineFill(Hook.line());
    } else if (o->name == QLatin1String("rdsTargetsNAME")) {
        o->text = LevelPrefixed(field("rdsTargets", "EDULEVELID"), field("rdsTargets", "EDULEVELNAME").toString(),
                                field("rdsTargets", "NAME").toString());
    } else if (o->name == QLatin1String("rdsVea_VeaTargetsNAME")) {
        o->fill = lineFill(Hook.line());
    }
}

void TdmReports::AppendThemeTitle(const ThemeTitleValues& Values, qw::PreparedReport& Pages, bool Append)
{
    qw::ReportContext ctx;
    ctx.datasets.insert(QStringLiteral("rdsThemeTitle"), qryThemeTitle.get());
    // Values is captured by reference; prepare runs within this call, so it stays valid.
    ctx.getValue = [&Values](const QString& name, QVariant& value) { return repThemeTitleGetValue(Values, name, value); };
    // When the window exists, it is bound with the template's page count.
    if (frmKrv3Progress)
        frmKrv3Progress->Bind(ctx, int(repThemeTitle.pages.size()));
    qryThemeTitle->close();
    TdmKrv3Reports::RunRead({qryThemeTitle.get()},
                            [&] { qw::ReportEngine::prepare(repThemeTitle, ctx, Pages, Append); });
}

void TdmReports::AppendThemes(int ThemePlanID, int ParallelNum, qw::PreparedReport& Pages, bool Append, bool Progress)
{
    qw::ReportContext ctx;
    // Every query the themes template reads, masters and details alike.
    const QList<qw::QueryDataSource*> all = {qryThemes.get(), qryThemeDes.get(), qryThemeTargets.get(),
                                             qryVPTGConcretes.get(), qryThemeLabs.get(), qryThemeQuiz.get(),
                                             qryQLabSum.get(), qryThemeVeaTargets.get()};
    for (qw::QueryDataSource* q : all) {
        // Each query is closed and registered under its own name before anything is read.
        q->close();
        ctx.datasets.insert(q->name(), q);
    }
    ctx.beforeBandPrint = repThemes2BeforePrint;
    ctx.afterData = repThemes2AfterData;
    if (Progress && frmKrv3Progress)
        frmKrv3Progress->Bind(ctx, int(repThemes2.pages.size()));
    // Only the master gets parameters; the details follow it through their links.
    qryThemes->setParam(QStringLiteral("themeplanid"), ThemePlanID);
    qryThemes->setParam(QStringLiteral("parallelnum"), ParallelNum);
    TdmKrv3Reports::RunRead(all, [&] { qw::ReportEngine::prepare(repThemes2, ctx, Pages, Append); });
}

qw::PreparedReport TdmReports::PrepareThemeTitle(const ThemeTitleValues& Values)
{
    qw::PreparedReport pages;
    // Append false starts a new document instead of adding to one.
    AppendThemeTitle(Values, pages, false);
    return pages;
}

void TdmReports::ShowThemeTitle(const ThemeTitleValues& Values, QWidget* Parent)
{
    PreviewThemePlan(PrepareThemeTitle(Values), Parent);
}

qw::PreparedReport TdmReports::PrepareThemes(int ThemePlanID, int ParallelNum)
{
    qw::PreparedReport pages;
    AppendThemes(ThemePlanID, ParallelNum, pages, false, false);
    return pages;
}

void TdmReports::ShowThemes(int ThemePlanID, int ParallelNum, QWidget* Parent)
{
    PreviewThemePlan(PrepareThemes(ThemePlanID, ParallelNum), Parent);
}

qw::PreparedReport TdmReports::PrepareAllThemePlan(const T3ThemePlan& Plan, const ThemeTitleValues& Values)
{
    qw::PreparedReport pages;
    AppendThemeTitle(Values, pages, false);
    // An empty PlanNote skips the note pages altogether.
    if (!Plan.PlanNote.isEmpty()) {
        // The note editor's layout, with this plan's note under this plan's title, whatever
        // the editor was last given.
        const qw::ReportTemplate note = frmPlanInfo ? frmPlanInfo->frxReport1
                                                    : qw::loadTemplateFile(QStringLiteral(":/reports/korvel3/repPlanInfo.xml"));
        // The same title the note editor uses, built from this plan's name.
        const QString title = ThemePlanNoteTitle(Plan.Name);
        qw::ReportContext ctx;
        ctx.getValue = [&](const QString& name, QVariant& value) {
            return TfrmPlanInfo::NoteGetValue(Plan.PlanNote, title, name, value);
        };
        if (frmKrv3Progress)
            frmKrv3Progress->Bind(ctx, int(note.pages.size()));
        // Append true puts the note after the title pages. The note reads no query, so it needs no
        // RunRead.
        qw::ReportEngine::prepare(note, ctx, pages, true);
    }
    // The themes come last, read by Plan.ID. Without a parallel the document ends after the title
    // and the note.
    if (Values.HasParallel)
        AppendThemes(Plan.ID, Values.ParallelNum, pages, true, true);
    return pages;
}

void TdmReports::ShowAllThemePlan(const T3ThemePlan& Plan, const ThemeTitleValues& Values, QWidget* Parent)
{
    PreviewThemePlan(PrepareAllThemePlan(Plan, Values), Parent);
}

std::vector<std::shared_ptr<qw::ReportExporter>> TdmReports::ThemePlanExporters() const
{
    std::vector<std::shared_ptr<qw::ReportExporter>> out;
    // The program's formats come first, and RTF is appended when it exists.
    if (dmKrv3Reports)
        out = dmKrv3Reports->Exporters();
    if (frxRTFExport1)
        out.push_back(frxRTFExport1);
    return out;
}

void TdmReports::PreviewThemePlan(const qw::PreparedReport& Report, QWidget* Parent) const
{
    // Both export formats write over the file chosen without asking (the pictures are only
    // named after it).
    TdmKrv3Reports::Preview(Report, Parent, ThemePlanExporters(), true);
}

qw::PreparedReport TdmReports::PrepareWithValues(const qw::ReportTemplate& Template,
                                                 const std::function<bool(const QString&, QVariant&)>& GetValue)
{
    // No datasets are registered, so only variables answered by GetValue fill the template.
    qw::ReportContext ctx;
    ctx.getValue = GetValue;
    qw::PreparedReport pages;
    // Append is not passed, so the default is used.
    qw::ReportEngine::prepare(Template, ctx, pages);
    return pages;
}

void InstallPlanPrints()
{
    // The curriculum template is set only if dmKrv3Reports already exists.
    if (dmKrv3Reports)
        dmKrv3Reports->repEduPlan = qw::loadTemplateFile(QStringLiteral(":/reports/korvel3/repEduPlan.xml"));
    // Both get the main window as their QObject owner.
    dmReports = new TdmReports(frmKrv3Main);
    frmKrv3Progress = new TfrmKrv3Progress(frmKrv3Main);
}
