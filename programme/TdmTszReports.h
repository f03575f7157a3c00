#pragma once

#include "platform/db/Database.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>

class TdmTszData;
namespace qw {
class QueryDataSource;
}

// The curriculum-model database that blocks draw their reports from (only read), the
// report a block's stored template is loaded into, and the block preview report.
class TdmTszReports : public QObject {
    Q_OBJECT

public:
    TdmTszReports(TdmTszData* data, QObject* owner = nullptr);
    ~TdmTszReports() override;

    qw::Database dbReport;
    qw::Transaction trnReport;  // commits when the database closes
    qw::SqlCommand IBSQL1;      // the model statements of the insertion routines

    // The block's own report: the template last loaded and the pages it prepared.
    qw::ReportTemplate Rep1;
    qw::PreparedReport Rep1Pages;

    // The block preview: both texts of one block, read from the programme database.
    qw::ReportTemplate RepPreview;
    std::unique_ptr<qw::QueryDataSource> frxVarsText;

    // Prepares the block preview of the saved texts of a block.
    qw::PreparedReport PrepareBlockPreview(int BlockID);

    // Loads a stored template into Rep1 and prepares it against the model database. The
    // template's own queries run in a read-only transaction, so a template can read the
    // model and never change it. Throws ReportError when the model database is not
    // connected or the template is broken, and the database's error when a query fails.
    void PrepareBlockReport(const QByteArray& Form);

    static qw::ReportTemplate BuildRepPreview();

    // The whole programme, chapter by paragraph by block, prepared from the template in
    // the program's resources over dsRepMain. The programme's transaction is started when
    // it is not running and committed once the rows are read, also when preparing fails.
    // Progress is told the block about to print and the count of blocks.
    qw::ReportTemplate repMain;
    std::unique_ptr<qw::QueryDataSource> dsRepMain;
    qw::PreparedReport PrepareRepMain(const std::function<void(int Block, int Blocks)>& Progress = {});

    // One read of the model on IBSQL1: starts trnReport when it is not running, binds, hands
    // every row over, closes the statement and commits, also when a row or the read fails.
    void ReadModel(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind,
                   const std::function<void(qw::SqlCommand&)>& Row);

private:
    TdmTszData* m_data;
};

extern TdmTszReports* dmTszReports;
