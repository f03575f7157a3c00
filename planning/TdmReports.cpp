#include "planning/TdmReports.h"

#include "model/TdmKrv3.h"
#include "model/TdmKrv3Reports.h"
#include "model/TfrmKrv3Main.h"
#include "platform/report/QueryDataSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateXml.h"

TdmReports* dmReports = nullptr;

const QString TdmReports::SqlUnusedDEs = QStringLiteral("select * from KRV3_GETUNUSEDEREPORT(:subjectid, :themeplanid)");

namespace {
const QString kDataset = QStringLiteral("rdsUnusedDEs");
}

TdmReports::TdmReports(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmReports"));
    qryUnusedDEs = std::make_unique<qw::QueryDataSource>(kDataset, dmKrv3 ? &dmKrv3->IBDatabase1 : nullptr,
                                                         dmKrv3 ? &dmKrv3->trnMain : nullptr, SqlUnusedDEs);
    repUnusedDEs = qw::loadTemplateFile(QStringLiteral(":/reports/korvel3/repUnusedDEs.xml"));
}

TdmReports::~TdmReports()
{
    qryUnusedDEs.reset();
    if (dmReports == this)
        dmReports = nullptr;
}

void TdmReports::memItemNameOnAfterData(qw::ReportHookContext& Hook)
{
    qw::ObjectState* o = Hook.object();
    if (!o || o->name != QLatin1String("memItemName"))
        return;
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
    qryUnusedDEs->close();
    qryUnusedDEs->setParam(QStringLiteral("subjectid"), SubjectID);
    qryUnusedDEs->setParam(QStringLiteral("themeplanid"), ThemePlanID);
    qw::PreparedReport pages;
    TdmKrv3Reports::RunRead({qryUnusedDEs.get()}, [&] { qw::ReportEngine::prepare(repUnusedDEs, ctx, pages); });
    return pages;
}

void TdmReports::ShowUnusedDEs(int SubjectID, int ThemePlanID, const QString& SubjectName,
                               const QString& ThemePlanName, QWidget* Parent)
{
    TdmKrv3Reports::Preview(PrepareUnusedDEs(SubjectID, ThemePlanID, SubjectName, ThemePlanName), Parent);
}

void InstallPlanPrints()
{
    if (dmKrv3Reports)
        dmKrv3Reports->repEduPlan = qw::loadTemplateFile(QStringLiteral(":/reports/korvel3/repEduPlan.xml"));
    dmReports = new TdmReports(frmKrv3Main);
}
