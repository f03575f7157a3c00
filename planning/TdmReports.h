#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportTemplate.h"

#include <QObject>
#include <QString>

#include <QByteArray>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
struct T3ThemePlan;
struct TThemePlanItem;

namespace qw {
class QueryDataSource;
class ReportExporter;
class ReportHookContext;
class RtfExporter;
}

// The report queries of curriculum planning with the report of a thematic plan's unused
// content. The query runs on dmKrv3's connection and its one transaction (dmKrv3 must exist
// when the module is made); the template is a file among korvel3's report templates.
class TdmReports : public QObject {
    Q_OBJECT

public:
    explicit TdmReports(QObject* owner = nullptr);
    ~TdmReports() override;

    static const QString SqlUnusedDEs;
    // Dataset "rdsUnusedDEs".
    std::unique_ptr<qw::QueryDataSource> qryUnusedDEs;
    qw::ReportTemplate repUnusedDEs;

    // The content of the subject that the thematic plan does not use, under the subject's
    // and the plan's names, read and committed in one go. A database or report error is
    // thrown on.
    qw::PreparedReport PrepareUnusedDEs(int SubjectID, int ThemePlanID, const QString& SubjectName,
                                        const QString& ThemePlanName);
    // The same in the program's preview.
    void ShowUnusedDEs(int SubjectID, int ThemePlanID, const QString& SubjectName, const QString& ThemePlanName,
                       QWidget* Parent);

    // Sections stand out from their units: size 12 for a section, 10 for a unit.
    static void memItemNameOnAfterData(qw::ReportHookContext& Hook);

    // ---------------------------------------------------------------- thematic-plan prints

    // What the title page prints besides the stored title texts: the editor's properties
    // page as it stands (saved or not) and the parallel of the focused node.
    struct ThemeTitleValues {
        int EduYear = 0;              // the year of introduction; the page shows it and the next one
        QString EduSubjectName;
        QString TeacherName;
        QString TeacherRank;
        QString EduPlanName;
        QString EduProgramName;
        QString EduProgramAccept;
        QString EduSubjectComplex;
        bool HasParallel = false;     // a parallel was found for the focused node
        int ParallelNum = 0;          // the parallel's number (the class)
        double ThemeHours = 0;        // the total hours of the parallel's themes
        double WeekHours = 0;         // hours per week: the plan does not keep them, so 0
    };

    // The values of a plan as the editor holds it (saved or not) and of the parallel of the
    // focused node (none: null; its Num is the grade). The curriculum's name is left empty, as on the editor's page.
    static ThemeTitleValues TitleValues(const T3ThemePlan& Plan, const TThemePlanItem* Parallel);

    static const QString SqlThemes;
    static const QString SqlThemeDes;
    static const QString SqlThemeTargets;
    static const QString SqlVPTGConcretes;
    static const QString SqlThemeLabs;
    static const QString SqlThemeQuiz;
    static const QString SqlQLabSum;
    static const QString SqlThemeVeaTargets;
    static const QString SqlThemeTitle;
    // The themes of one parallel of a plan (rdsThemes) and, as details of the current theme,
    // its units with their sub-items (rdsThemeDes), planned results (rdsTargets) with their
    // concrete skills (rdsVPTGConcretes, a detail of rdsTargets), works (rdsThemeLabs), tests
    // (rdsThemeQuiz), the hours of both (rdsThemeQLabSum) and the targets of universal
    // learning actions (rdsThemeVeaTargets); the four title texts (rdsThemeTitle).
    std::unique_ptr<qw::QueryDataSource> qryThemes;
    std::unique_ptr<qw::QueryDataSource> qryThemeDes;
    std::unique_ptr<qw::QueryDataSource> qryThemeTargets;
    std::unique_ptr<qw::QueryDataSource> qryVPTGConcretes;
    std::unique_ptr<qw::QueryDataSource> qryThemeLabs;
    std::unique_ptr<qw::QueryDataSource> qryThemeQuiz;
    std::unique_ptr<qw::QueryDataSource> qryQLabSum;
    std::unique_ptr<qw::QueryDataSource> qryThemeVeaTargets;
    std::unique_ptr<qw::QueryDataSource> qryThemeTitle;

    qw::ReportTemplate repThemeTitle;
    qw::ReportTemplate repThemes2;

    // RTF export of the thematic-plan prints: it writes over an existing file without asking
    // and shows its progress in the progress window. Null where RTF cannot be written.
    std::shared_ptr<qw::RtfExporter> frxRTFExport1;
    // What the previews of the thematic-plan prints offer: the program's export formats and RTF.
    std::vector<std::shared_ptr<qw::ReportExporter>> ThemePlanExporters() const;
    // The program's preview (modal) with those formats.
    void PreviewThemePlan(const qw::PreparedReport& Report, QWidget* Parent) const;

    // A template that reads no database, its variables answered by GetValue.
    static qw::PreparedReport PrepareWithValues(const qw::ReportTemplate& Template,
                                                const std::function<bool(const QString&, QVariant&)>& GetValue);

    // The title page's variables; every name gets an answer (unknown names an empty text).
    static bool repThemeTitleGetValue(const ThemeTitleValues& Values, const QString& VarName, QVariant& Value);
    // The rules of the themes print: a theme's text block only when it has a text; the level
    // mark, font and alternating fill of the content lines; the level mark of planned
    // results; the alternating fill of the learning-action targets.
    static void repThemes2BeforePrint(qw::ReportHookContext& Hook);
    static void repThemes2AfterData(qw::ReportHookContext& Hook);
    // "(" + the first letter of the level + ") " before Name, for a level other than the
    // first; the name alone without a level or at level 1.
    static QString LevelPrefixed(const QVariant& EduLevelID, const QString& EduLevelName, const QString& Name);
    // The title of a thematic plan's explanatory note, in print and in the note editor.
    static QString ThemePlanNoteTitle(const QString& PlanName);

    // The title page of a plan, with the progress window while it is prepared.
    qw::PreparedReport PrepareThemeTitle(const ThemeTitleValues& Values);
    void ShowThemeTitle(const ThemeTitleValues& Values, QWidget* Parent);
    // The themes of one parallel of a stored plan, without a progress window.
    qw::PreparedReport PrepareThemes(int ThemePlanID, int ParallelNum);
    void ShowThemes(int ThemePlanID, int ParallelNum, QWidget* Parent);
    // The whole plan as one document: the title page, the plan's explanatory note (its RTF
    // PlanNote; none when empty) under this plan's note title, and the themes of the
    // parallel in Values (none without a parallel) read for Plan.ID, with the progress window.
    qw::PreparedReport PrepareAllThemePlan(const T3ThemePlan& Plan, const ThemeTitleValues& Values);
    void ShowAllThemePlan(const T3ThemePlan& Plan, const ThemeTitleValues& Values, QWidget* Parent);

private:
    void AppendThemeTitle(const ThemeTitleValues& Values, qw::PreparedReport& Pages, bool Append);
    void AppendThemes(int ThemePlanID, int ParallelNum, qw::PreparedReport& Pages, bool Append, bool Progress);
};

extern TdmReports* dmReports;

// At start-up: dmReports with the progress window of its prints, and the curriculum
// report's template for dmKrv3Reports.
void InstallPlanPrints();
