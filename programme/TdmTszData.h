#pragma once

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/RowEdit.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class TTszBlockData;

// The programme-document database: its connection, its one transaction and the commands
// every read of the document goes through. Each read starts the transaction when it is not
// running and ends it when done, failed reads too, so no view keeps an old copy of what
// another workstation stores meanwhile. A variant is saved in a short write transaction
// of its own.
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

    // One read: Body runs in the transaction, which is committed afterwards; when Body
    // throws, the commands are closed and the transaction rolled back before the error
    // goes on.
    void Read(const std::function<void()>& Body);

    // Fills Block (its texts, report form and prepared pages) from its row as stored now,
    // among the blocks of paragraph ParaID. False when the block is no longer there.
    bool ReadBlock(int ParaID, TTszBlockData& Block);

    // The edit of a block's variant: the text it was shown with (Read, null for none) and
    // the one typed; Item names the block in the question.
    static qw::RowEdit VariantEdit(const QString& Item, const QVariant& Read, const QByteArray& Typed);
    // Writes the typed variant while the block still holds the text it was read with; when
    // another workstation stored another text meanwhile, Ask decides which stays (the
    // edit's value then holds it). Deleted when the block is gone; Failed with ErrMsg.
    qw::EditOutcome SaveVariant(int BlockID, qw::RowEdit& Edit, const qw::AskReplace& Ask, QString& ErrMsg);

    // Replaces a block's prepared report pages. Either the change is committed, or it is
    // rolled back and the database error is thrown: the row is then as it was.
    void SetBlockReportData(int BlockID, const QByteArray& Pages);

    // "I" to "XII" for 1 to 12 and "0" for 0; S keeps its text for any other number.
    static void RomanNumeral(int N, QString& S);

private:
    void runWrite(const QString& sql, const QString& idName, int id, const QString& blobName,
                  const QByteArray& blob);
};

extern TdmTszData* dmTszData;
