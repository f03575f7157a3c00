#pragma once

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// The programme-document database: its connection, its one transaction and the commands
// every read and write of the document goes through. Each read or write starts the
// transaction when it is not running and commits it when done.
class TdmTszData : public QObject {
    Q_OBJECT

public:
    explicit TdmTszData(QObject* owner = nullptr);
    ~TdmTszData() override;

    qw::Database IBDatabase1;
    qw::Transaction trnTszMain;  // rolls back when the database closes
    qw::SqlCommand IBSQL1;       // every statement but the block reports
    qw::SqlCommand IBSQL2;       // the block reports, nested in the blocks' read
    qw::Query qryRepMain;        // the whole programme, chapter by paragraph by block

    static const QString SqlGetChapters;
    static const QString SqlGetParas;
    static const QString SqlGetBlocks;
    static const QString SqlGetBlockReports;
    static const QString SqlVarU;
    static const QString SqlSetBlockRepData;
    static const QString SqlRepMain;
    static const QString SqlVarsText;

    // The program only ever works on this programme.
    static constexpr int ProgramID = 1;

    void StartTransaction() { trnTszMain.startIfNeeded(); }
    void Commit();

    // Replace a block's variant text or its prepared report pages. Either the change is
    // committed, or it is rolled back and the database error is thrown: the row is then
    // as it was.
    void SaveVariant(int BlockID, const QByteArray& Rtf);
    void SetBlockReportData(int BlockID, const QByteArray& Pages);

    // "I" to "XII" for 1 to 12 and "0" for 0; S keeps its text for any other number.
    static void RomanNumeral(int N, QString& S);

private:
    void runWrite(const QString& sql, const QString& idName, int id, const QString& blobName,
                  const QByteArray& blob);
};

extern TdmTszData* dmTszData;
