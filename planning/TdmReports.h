#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportTemplate.h"

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

namespace qw {
class QueryDataSource;
class ReportHookContext;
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
};

extern TdmReports* dmReports;

// At start-up: dmReports, and the curriculum report's template for dmKrv3Reports.
void InstallPlanPrints();
