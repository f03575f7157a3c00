/*
 * Builds and shows the module's reports. The first is a one-column listing read from
 * krv3_getrepde1 for one id, with its layout built in code. The second is a plan report whose
 * template repEduPlan is filled from six queries. Every query runs against the database and
 * transaction of dmKrv3, and each report is prepared through RunRead: it starts that transaction,
 * runs the engine, closes the queries and commits unless a write scope owns the transaction.
 * Prepared pages go to Preview, which offers the global instance's exporters, and SetPlanParams
 * must run before PrepareEduPlan.
 */
#include "model/TdmKrv3Reports.h"

#include "model/TdmKrv3.h"
#include "platform/report/QueryDataSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportExporter.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPreviewDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QProgressDialog>

// The two-argument Preview reads this global instance for its exporters, and the destructor clears
// it only when it points to the object being destroyed.
TdmKrv3Reports* dmKrv3Reports = nullptr;

// Rows come with the largest ORDERNUM first, and the name hook prints rows with ORDERNUM of zero
// or more bold and centred.
const QString TdmKrv3Reports::SqlRepDE = QStringLiteral("select * from krv3_getrepde1(:deid) order by ORDERNUM desc");

namespace {

// This dataset name is shared by the template's text fields, the report context and IBQuery1, and
// the hook looks up the three object names below.
const QString kDataset = QStringLiteral("frxDBDataset1");
const QString kName = QStringLiteral("frxDBDataset1NAME");
const QString kNum = QStringLiteral("frxDBDataset1NUM");
const QString kFullNum = QStringLiteral("frxDBDataset1FULLNUM");

// JPEG pictures of the pages with a progress window for long reports. The file name the
// user chose is only the pattern of the names written (one picture per page), so existing
// pictures are replaced without asking.
class TKrv3JpegExport : public qw::JpegExporter {
public:
    void exportReport(const qw::PreparedReport& report, const QString& fileName) override
    {
        // The maximum is at least 1, so a report with no pages still has a valid range; with no
        // cancel button text the dialog shows no cancel button.
        QProgressDialog dlg(QStringLiteral("Идет экспорт отчета, пожалуйста, подождите..."), QString(), 0,
                            std::max(1, report.pageCount()), QApplication::activeWindow());
        dlg.setObjectName(QStringLiteral("frmExportProgress"));
        dlg.setWindowTitle(QApplication::applicationDisplayName());
        dlg.setWindowModality(Qt::WindowModal);
        // Exports that finish within half a second show no window.
        dlg.setMinimumDuration(500);
        // The callback captures the stack dialog by reference, so it is cleared on both the normal
        // and the exception path before the dialog goes out of scope.
        progress = [&dlg](int page) { dlg.setValue(page); };
        try {
            qw::JpegExporter::exportReport(report, fileName);
        } catch (...) {
            progress = {};
            throw;
        }
        progress = {};
    }
};

} // namespace

TdmKrv3Reports::TdmKrv3Reports(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmKrv3Reports"));
    // IBQuery1 carries the dataset name that the listing template's fields refer to.
    IBQuery1 = MakeQuery(kDataset, SqlRepDE);
    qryPlanTilte = MakeQuery(QStringLiteral("rdsPlanTitle"),
                             QStringLiteral("select * from KRV3_GETPLANS(:edustageid, :metaprogramid) where (id = :planid)"));
    qrySubjectRegions = MakeQuery(QStringLiteral("rdsSubjectRegions"),
                                  QStringLiteral("select * from KRV3_GETPLANSUBJECTREGIONS(:iplanid)"));
    qrySubjectHours = MakeQuery(QStringLiteral("rdsSubjectHours"),
                                QStringLiteral("select * from KRV3_GETPLANSUBJECTHOURSI(:planid, :subjectregionid)"));
    // Subject hours follow the current subject region: planid and subjectregionid are taken from
    // the master row's PLANID and SUBJECTREGIONID columns, which is why SetPlanParams sets nothing
    // on this query.
    qrySubjectHours->setMaster(qrySubjectRegions.get(), {{QStringLiteral("planid"), QStringLiteral("PLANID")},
                                                         {QStringLiteral("subjectregionid"), QStringLiteral("SUBJECTREGIONID")}});
    qryPlanBands1 = MakeQuery(QStringLiteral("rdsPlanBands1"),
                              QStringLiteral("select * from KRV3_GETPLANBANDHOURSI(:planid) where (bandtype in (2, 3, 4, 1))"));
    qryPlanBands2 = MakeQuery(QStringLiteral("rdsPlanBands2"),
                              // In the procedure's order, as the grid and the catalogue show them: a sort
                              // on the direction alone would leave its activities in any order.
                              QStringLiteral("select * from KRV3_GETPLANEXTRAHOURSI(:planid)"));
    qryPlanBands3 = MakeQuery(QStringLiteral("rdsPlanBands3"),
                              QStringLiteral("select * from KRV3_GETPLANBANDHOURSI(:planid) where (bandtype in (5))"));
    // Only the listing template is built here; PrepareEduPlan refuses to run until repEduPlan has
    // pages.
    frxReport1 = BuildRepDE();
    frxJPEGExport1 = std::make_shared<TKrv3JpegExport>();
}

TdmKrv3Reports::~TdmKrv3Reports()
{
    // The query is released first, and the global pointer is left alone when it points to another
    // instance.
    IBQuery1.reset();
    if (dmKrv3Reports == this)
        dmKrv3Reports = nullptr;
}

qw::ReportTemplate TdmKrv3Reports::BuildRepDE()
{
    qw::ReportTemplate t;
    t.name = QStringLiteral("frxReport1");
    qw::ReportPage page;
    page.name = QStringLiteral("Page1");
    // A4 with margins of 10 mm, as a page is made.
    page.font.family = QStringLiteral("Arial");
    page.font.size = 11;

    qw::ReportBand title;
    title.type = qw::BandType::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    // A title band of zero height takes no space on the page.
    title.height = 0;
    page.bands << title;

    qw::ReportBand data;
    data.type = qw::BandType::MasterData;
    data.name = QStringLiteral("MasterData1");
    data.dataset = kDataset;
    data.height = 6;
    // Stretch lets the row grow with the name object, which has grow set.
    data.stretch = true;

    // Numbers stand in a column of their own at the left, the names beside them.
    constexpr double numWidth = 20;
    constexpr double gap = 2;
    // Each field becomes one text object at the top of the row, 6 high like the band, printing the
    // named field of kDataset.
    auto text = [&](const QString& name, const QString& field, double x, double width) {
        qw::ReportObject o;
        o.kind = qw::ObjectKind::Text;
        o.name = name;
        o.x = x;
        o.y = 0;
        o.width = width;
        o.height = 6;
        o.text = QStringLiteral("[%1.\"%2\"]").arg(kDataset, field);
        return o;
    };
    // For example, with a body 190 wide the name starts at 22 and is 168 wide, leaving 0 to 20 for
    // the number objects.
    qw::ReportObject name = text(kName, QStringLiteral("NAME"), numWidth + gap, page.bodyWidth() - numWidth - gap);
    name.grow = true;
    qw::ReportObject num = text(kNum, QStringLiteral("NUM"), 0, numWidth);
    num.hAlign = qw::HAlign::Right;
    // NUM and FULLNUM occupy the same place, but the hook hides NUM on every row and shows FULLNUM
    // only for rows reaching its last branch, so at most one of them prints.
    qw::ReportObject fullNum = text(kFullNum, QStringLiteral("FULLNUM"), 0, numWidth);
    fullNum.hAlign = qw::HAlign::Right;
    fullNum.visible = false;
    data.objects << name << num << fullNum;
    page.bands << data;
    t.pages << page;
    return t;
}

void TdmKrv3Reports::frxDBDataset1NAMEAfterData(qw::ReportHookContext& Hook)
{
    qw::ObjectState* name = Hook.object();
    // The hook runs for other objects too, but only the name object triggers the formatting, which
    // then also sets the two number objects.
    if (!name || name->name != kName)
        return;
    const int itemType = Hook.value(kDataset, QStringLiteral("ITEMTYPE")).toInt();
    const int orderNum = Hook.value(kDataset, QStringLiteral("ORDERNUM")).toInt();

    bool bold = false, italic = false, fullNumShown = false;
    QColor fill;  // none
    qw::HAlign align = qw::HAlign::Left;
    // The branches are tested in order, so ORDERNUM is checked before most item types. A row with
    // ITEMTYPE 18 and ORDERNUM 3 prints bold and centred, while with ORDERNUM -1 it prints bold
    // and left-aligned; ITEMTYPE 29 keeps plain left text with no number.
    if (itemType == 0) {
        // The unit the report is about.
        italic = true;
        fill = QColor(0xC0, 0xC0, 0xC0);
    } else if (orderNum >= 0) {
        // The subject and the sections down to the unit.
        bold = true;
        align = qw::HAlign::Center;
    } else if (itemType == 18 || itemType == 21) {
        bold = true;
    } else if (itemType == 29) {
    } else if (itemType == 31) {
        bold = italic = true;
    } else {
        // Any other type, such as ITEMTYPE 5 with ORDERNUM -1, is the only case that shows its
        // full number.
        fullNumShown = true;
    }
    // All four properties are assigned on every row, so no row keeps the look set for an earlier
    // one.
    name->font.bold = bold;
    name->font.italic = italic;
    name->fill = fill;
    name->hAlign = align;
    if (qw::ObjectState* num = Hook.object(kNum))
        num->visible = false;
    if (qw::ObjectState* fullNum = Hook.object(kFullNum))
        fullNum->visible = fullNumShown;
}

int TdmKrv3Reports::PrepareDEReport(int DEID)
{
    // Pages from an earlier run are dropped before the engine fills the member again.
    frxReport1Pages.clear();
    int rows = 0;
    qw::ReportContext ctx;
    ctx.datasets.insert(kDataset, IBQuery1.get());
    // This counts the data rows printed, so the result is 0 when the procedure returns nothing.
    ctx.beforeBandPrint = [&rows](qw::ReportHookContext& h) {
        if (h.bandName() == QLatin1String("MasterData1"))
            ++rows;
    };
    ctx.afterData = frxDBDataset1NAMEAfterData;

    // The query is closed first so the read opens it again with the new deid.
    IBQuery1->close();
    IBQuery1->setParam(QStringLiteral("deid"), DEID);
    RunRead({IBQuery1.get()}, [&] { qw::ReportEngine::prepare(frxReport1, ctx, frxReport1Pages); });
    return rows;
}

void TdmKrv3Reports::ShowDEReport(int DEID, QWidget* Parent)
{
    // A unit the procedure gives no rows for (deleted meanwhile) shows its empty page.
    PrepareDEReport(DEID);
    Preview(frxReport1Pages, Parent);
}

std::vector<std::shared_ptr<qw::ReportExporter>> TdmKrv3Reports::Exporters() const
{
    // Only the JPEG export is offered, and this one object is shared by every preview opened
    // through the global instance.
    return {frxJPEGExport1};
}

void TdmKrv3Reports::Preview(const qw::PreparedReport& Report, QWidget* Parent)
{
    // With no global instance the preview offers no exporters, and overwrite confirmation stays on
    // for all but JPEG.
    Preview(Report, Parent, dmKrv3Reports ? dmKrv3Reports->Exporters() : std::vector<std::shared_ptr<qw::ReportExporter>>{},
            false);
}

void TdmKrv3Reports::Preview(const qw::PreparedReport& Report, QWidget* Parent,
                             const std::vector<std::shared_ptr<qw::ReportExporter>>& Exporters, bool ExportsOverwrite)
{
    qw::ReportPreviewDialog dlg(Parent);
    qw::ReportPreview* preview = dlg.preview();
    for (const auto& e : Exporters)
        preview->addExporter(e);
    // The JPEG export names one picture per page after the name chosen, so the dialog's
    // question about that one name would mislead.
    preview->chooseFile = [preview, ExportsOverwrite](bool save, const QString& filter, const QString& suffix) {
        QFileDialog fd(preview, save ? QStringLiteral("Сохранить") : QStringLiteral("Открыть"), QString(), filter);
        fd.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        fd.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        fd.setDefaultSuffix(suffix);
        // Confirmation is always skipped for JPEG, and for every other save except qwp when
        // ExportsOverwrite is set.
        if (save && (suffix == QLatin1String("jpg") || (ExportsOverwrite && suffix != QLatin1String("qwp"))))
            fd.setOption(QFileDialog::DontConfirmOverwrite, true);
        // A cancelled dialog, or one with no selection, yields an empty string.
        return fd.exec() == QDialog::Accepted && !fd.selectedFiles().isEmpty() ? fd.selectedFiles().first()
                                                                               : QString();
    };
    preview->setReport(Report);
    dlg.exec();
}

std::unique_ptr<qw::QueryDataSource> TdmKrv3Reports::MakeQuery(const QString& Dataset, const QString& Sql)
{
    // Without dmKrv3 the query gets no database or transaction, and RunRead then throws before any
    // read.
    return std::make_unique<qw::QueryDataSource>(Dataset, dmKrv3 ? &dmKrv3->IBDatabase1 : nullptr,
                                                 dmKrv3 ? &dmKrv3->trnMain : nullptr, Sql);
}

void TdmKrv3Reports::RunRead(const QList<qw::QueryDataSource*>& Queries, const std::function<void()>& Read)
{
    // The check comes before the transaction is touched, so nothing is started or closed when the
    // connection is missing.
    if (!dmKrv3)
        throw qw::ReportError(QStringLiteral("Отчет не подготовлен: нет соединения с базой данных."));
    // The rows are in the pages once the read ends: the transaction is not needed after it.
    const auto end = [&](bool failed) {
        for (qw::QueryDataSource* q : Queries)
            q->close();
        // Inside a write scope the transaction belongs to the unit being written.
        if (!dmKrv3->trnMain.active() || dmKrv3->InWriteScope())
            return;
        // After a successful read, a failed commit propagates to the caller.
        if (!failed) {
            dmKrv3->trnMain.commit();
            return;
        }
        try {
            dmKrv3->trnMain.commit();
        } catch (const std::exception&) {
            // The error that stopped the report is the one the user needs to see.
        }
    };
    // The transaction is started before the read so the queries run within it.
    dmKrv3->trnMain.startIfNeeded();
    try {
        Read();
    } catch (...) {
        // On failure the queries are still closed and the transaction committed before the
        // original exception is rethrown.
        end(true);
        throw;
    }
    end(false);
}

void TdmKrv3Reports::SetPlanParams(int EduStageID, int MetaprogramID, int PlanID)
{
    // This only sets parameters; PrepareEduPlan, which must come after it, closes the queries so
    // they run with these values.
    qryPlanTilte->setParam(QStringLiteral("edustageid"), EduStageID);
    qryPlanTilte->setParam(QStringLiteral("metaprogramid"), MetaprogramID);
    qryPlanTilte->setParam(QStringLiteral("planid"), PlanID);
    qrySubjectRegions->setParam(QStringLiteral("iplanid"), PlanID);
    qryPlanBands1->setParam(QStringLiteral("planid"), PlanID);
    qryPlanBands2->setParam(QStringLiteral("planid"), PlanID);
    qryPlanBands3->setParam(QStringLiteral("planid"), PlanID);
}

qw::PreparedReport TdmKrv3Reports::PrepareEduPlan()
{
    // A template without pages means repEduPlan was never loaded, so no read is attempted.
    if (repEduPlan.pages.isEmpty())
        throw qw::ReportError(QStringLiteral("Шаблон учебного плана не загружен."));
    qw::ReportContext ctx;
    const QList<qw::QueryDataSource*> all = {qryPlanTilte.get(),  qrySubjectRegions.get(), qrySubjectHours.get(),
                                             qryPlanBands1.get(), qryPlanBands2.get(),     qryPlanBands3.get()};
    for (qw::QueryDataSource* q : all) {
        // Closing each query makes the read open it again with the current parameters, and each is
        // registered under its own name, the one the template refers to.
        q->close();
        ctx.datasets.insert(q->name(), q);
    }
    qw::PreparedReport pages;
    RunRead(all, [&] { qw::ReportEngine::prepare(repEduPlan, ctx, pages); });
    return pages;
}

void TdmKrv3Reports::ShowEduPlan(int EduStageID, int MetaprogramID, int PlanID, QWidget* Parent)
{
    SetPlanParams(EduStageID, MetaprogramID, PlanID);
    // The parameters are set before preparation because PrepareEduPlan does not take them itself.
    Preview(PrepareEduPlan(), Parent);
}
