#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportTemplate.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace qw {
class JpegExporter;
class QueryDataSource;
class ReportExporter;
class ReportHookContext;
}

// The reports of korvel3 with the queries that feed them, and the export formats every
// preview of the program offers. The queries run on dmKrv3's connection and its one
// transaction, bound when the module is made (so dmKrv3 must exist by then).
class TdmKrv3Reports : public QObject {
    Q_OBJECT

public:
    explicit TdmKrv3Reports(QObject* owner = nullptr);
    ~TdmKrv3Reports() override;

    // The didactic-unit report: the unit, the sections down to it and its links, one
    // line per row of IBQuery1 (dataset "frxDBDataset1").
    static const QString SqlRepDE;
    std::unique_ptr<qw::QueryDataSource> IBQuery1;
    qw::ReportTemplate frxReport1;
    // What frxReport1 prepared last.
    qw::PreparedReport frxReport1Pages;

    // Pages as JPEG pictures, offered by the preview; it writes over existing files
    // without asking and shows its progress.
    std::shared_ptr<qw::JpegExporter> frxJPEGExport1;

    // Prepares frxReport1 for a unit into frxReport1Pages (the previous pages cleared),
    // reading and committing in one go. Returns the number of rows the report printed:
    // 0 when the unit is not in the database. A database or report error is thrown on.
    int PrepareDEReport(int DEID);
    // The report of a unit in the preview; a unit that is no longer in the database is
    // reported instead of showing an empty page.
    void ShowDEReport(int DEID, QWidget* Parent);

    // The export formats the program's previews offer.
    std::vector<std::shared_ptr<qw::ReportExporter>> Exporters() const;
    // The program's preview (modal) with those formats; without the module, with none.
    static void Preview(const qw::PreparedReport& Report, QWidget* Parent);
    // The preview with the formats given. Exports write over the file chosen without asking
    // when ExportsOverwrite is set; otherwise only the JPEG pictures do. Saving and opening
    // prepared pages always ask as usual.
    static void Preview(const qw::PreparedReport& Report, QWidget* Parent,
                        const std::vector<std::shared_ptr<qw::ReportExporter>>& Exporters, bool ExportsOverwrite);

    static qw::ReportTemplate BuildRepDE();
    // How a line of the unit report looks, set when its name receives its data.
    static void frxDBDataset1NAMEAfterData(qw::ReportHookContext& Hook);

    // One read of a report on dmKrv3's transaction: started when needed, the queries closed
    // and the transaction committed afterwards (inside a write scope it is left to the scope).
    // What Read throws is thrown on.
    static void RunRead(const QList<qw::QueryDataSource*>& Queries, const std::function<void()>& Read);
    // A report query on dmKrv3's connection and transaction (none without dmKrv3).
    static std::unique_ptr<qw::QueryDataSource> MakeQuery(const QString& Dataset, const QString& Sql);

    // The curriculum report: the plan's title, its regions with their subjects' hours (a
    // detail of the regions), the bands, the extracurricular activities by direction and the
    // totals to finance, each query under the name of its report dataset (rdsPlanTitle,
    // rdsSubjectRegions, rdsSubjectHours, rdsPlanBands1, rdsPlanBands2, rdsPlanBands3).
    std::unique_ptr<qw::QueryDataSource> qryPlanTilte;
    std::unique_ptr<qw::QueryDataSource> qrySubjectRegions;
    std::unique_ptr<qw::QueryDataSource> qrySubjectHours;
    std::unique_ptr<qw::QueryDataSource> qryPlanBands1;
    std::unique_ptr<qw::QueryDataSource> qryPlanBands2;
    std::unique_ptr<qw::QueryDataSource> qryPlanBands3;
    // The template is one of korvel3's report files, given by the planning library that
    // prints it; empty until then.
    qw::ReportTemplate repEduPlan;

    // Binds the plan to the curriculum report's queries.
    void SetPlanParams(int EduStageID, int MetaprogramID, int PlanID);
    // repEduPlan for the plan bound last, as the database holds it, read and committed in one
    // go. A database or report error is thrown on.
    qw::PreparedReport PrepareEduPlan();
    // The curriculum report of a stored plan in the preview.
    void ShowEduPlan(int EduStageID, int MetaprogramID, int PlanID, QWidget* Parent);
};

extern TdmKrv3Reports* dmKrv3Reports;
