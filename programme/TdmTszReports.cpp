/*
 * Sets up the model database with its own committing transaction and one command. Builds the block
 * preview template in code, loads the programme template from resources, and attaches both
 * templates' data sources to the programme database and its transaction. The preview and programme
 * reports read through the programme's transaction; block templates and ReadModel read through
 * trnReport. Each preparing method closes its data source and ends its transaction on success and
 * on failure.
 */
#include "programme/TdmTszReports.h"

#include "platform/report/QueryDataSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"
#include "platform/report/TemplateXml.h"
#include "programme/TdmTszData.h"

TdmTszReports* dmTszReports = nullptr;

TdmTszReports::TdmTszReports(TdmTszData* data, QObject* owner)
    : QObject(owner)
    , m_data(data)
{
    setObjectName(QStringLiteral("dmTszReports"));
    dbReport.setDatabaseName(QStringLiteral("localhost:krv3"));
    dbReport.setDefaultTransaction(&trnReport);
    trnReport.setDatabase(&dbReport);
    trnReport.setDefaultAction(qw::Transaction::Action::Commit);
    IBSQL1.setDatabase(&dbReport);
    IBSQL1.setTransaction(&trnReport);
    RepPreview = BuildRepPreview();
    repMain = qw::loadTemplateFile(QStringLiteral(":/reports/tessora/repMain.xml"));
    dsRepMain = std::make_unique<qw::QueryDataSource>(QStringLiteral("dsRepMain"), &data->IBDatabase1,
                                                      &data->trnTszMain, TdmTszData::SqlRepMain);
    frxVarsText = std::make_unique<qw::QueryDataSource>(QStringLiteral("frxVarsText"), &data->IBDatabase1,
                                                        &data->trnTszMain, TdmTszData::SqlVarsText);
}

TdmTszReports::~TdmTszReports()
{
    // The data sources are released before the model database is disconnected; they refer to the
    // programme database, not to dbReport.
    frxVarsText.reset();
    dsRepMain.reset();
    dbReport.disconnect();
}

qw::ReportTemplate TdmTszReports::BuildRepPreview()
{
    qw::ReportTemplate t;
    t.name = QStringLiteral("RepPreview");
    qw::ReportPage page;
    page.name = QStringLiteral("Page1");
    // A4 with margins of 10 mm, as a page is made.

    qw::ReportBand band;
    band.type = qw::BandType::MasterData;
    band.name = QStringLiteral("MasterData1");
    band.dataset = QStringLiteral("frxVarsText");
    // A band height of 20 holds both 10-high rich objects stacked one above the other; the band is
    // set to stretch and may split.
    band.height = 20;
    band.stretch = true;
    band.allowSplit = true;

    auto rich = [&](const QString& name, double y, const QString& field, bool shift) {
        qw::ReportObject o;
        o.kind = qw::ObjectKind::Rich;
        o.name = name;
        o.x = 0;
        o.y = y;
        o.width = page.bodyWidth();
        o.height = 10;
        // The expression names the dataset and field, for example [frxVarsText."INVARTEXT"] for
        // Rich1.
        o.text = QStringLiteral("[frxVarsText.\"%1\"]").arg(field);
        o.hasFont = true;
        o.font.family = QStringLiteral("Tahoma");
        o.font.size = 8;
        o.grow = true;
        // Only the variant object is set to shift, placing it below the invariant text as that
        // text grows.
        o.shift = shift;
        return o;
    };
    band.objects << rich(QStringLiteral("Rich1"), 0, QStringLiteral("INVARTEXT"), false)
                 << rich(QStringLiteral("Rich2"), 10, QStringLiteral("VARTEXT"), true);
    page.bands << band;
    t.pages << page;
    return t;
}

qw::PreparedReport TdmTszReports::PrepareBlockPreview(int BlockID)
{
    // Closing first lets the new id bind and the query run again for this block.
    frxVarsText->close();
    frxVarsText->setParam(QStringLiteral("id"), BlockID);
    qw::ReportContext ctx;
    ctx.datasets.insert(QStringLiteral("frxVarsText"), frxVarsText.get());
    qw::PreparedReport out;
    // The texts are read in a transaction of their own, ended at once: a print or export
    // afterwards reads what is stored then, not what was stored when this block was shown.
    m_data->Read([&] {
        try {
            // The data source is closed on both paths so that it holds no cursor once Read ends
            // the transaction.
            qw::ReportEngine::prepare(RepPreview, ctx, out);
        } catch (...) {
            frxVarsText->close();
            throw;
        }
        frxVarsText->close();
    });
    return out;
}

void TdmTszReports::PrepareBlockReport(const QByteArray& Form)
{
    if (!dbReport.connected())
        throw qw::ReportError(QStringLiteral("Отчет не подготовлен: нет соединения с базой данных КОРВЕЛ."));
    // Rep1 is replaced before preparing, but Rep1Pages only once preparing succeeds, so a failed
    // template leaves the previous pages in place.
    Rep1 = qw::loadTemplate(Form);
    qw::ReportContext ctx;
    ctx.database = &dbReport;
    qw::PreparedReport pages;
    qw::ReportEngine::prepare(Rep1, ctx, pages);
    Rep1Pages = pages;
}

void TdmTszReports::ReadModel(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind,
                              const std::function<void(qw::SqlCommand&)>& Row)
{
    trnReport.startIfNeeded();
    const auto finish = [this] {
        IBSQL1.close();
        if (trnReport.active())
            trnReport.commit();
    };
    try {
        IBSQL1.close();
        IBSQL1.setSql(Sql);
        // Bind may be empty; Row must be set, since it is called for each row.
        if (Bind)
            Bind(IBSQL1);
        IBSQL1.execQuery();
        while (!IBSQL1.eof()) {
            Row(IBSQL1);
            IBSQL1.next();
        }
    } catch (...) {
        try {
            // A failure to close or commit is dropped so that the read's own error is rethrown.
            finish();
        } catch (...) {
        }
        throw;
    }
    finish();
}

qw::PreparedReport TdmTszReports::PrepareRepMain(const std::function<void(int Block, int Blocks)>& Progress)
{
    m_data->StartTransaction();
    dsRepMain->close();
    dsRepMain->setParam(QStringLiteral("programid"), TdmTszData::ProgramID);
    qw::ReportContext ctx;
    ctx.datasets.insert(QStringLiteral("dsRepMain"), dsRepMain.get());
    // Progress is captured by reference; this holds because the hook lives in ctx and runs only
    // inside the prepare call below.
    if (Progress)
        ctx.beforeBandPrint = [this, &Progress](qw::ReportHookContext& h) {
            // A block band prints once per row: how far the rows have come is how far the
            // programme has.
            if (h.bandName() == QLatin1String("MasterData1"))
                Progress(h.line(), dsRepMain->query().recordCount());
        };
    qw::PreparedReport out;
    try {
        qw::ReportEngine::prepare(repMain, ctx, out);
    } catch (...) {
        dsRepMain->close();
        try {
            // Committing after a failure still ends the read; any error from the commit is
            // swallowed so the preparing error goes on.
            m_data->Commit();
        } catch (...) {
        }
        throw;
    }
    dsRepMain->close();
    m_data->Commit();
    return out;
}
