/*
 * Holds the programme database's connection, one shared transaction and two commands, and routes
 * reads and writes through them. Reads go through Read, which starts the transaction if needed,
 * runs the body and commits. On failure it closes both commands and rolls back before rethrowing.
 * Blob writes go through runWrite, which either commits at once or rolls back. The programme query
 * is bound to the fixed programme id at construction.
 */
#include "programme/TdmTszData.h"

#include "platform/richtext/Rtf.h"
#include "programme/TTszBlockData.h"

#include <QTextDocument>

TdmTszData* dmTszData = nullptr;

const QString TdmTszData::SqlGetChapters = QStringLiteral("select * from TSZ_GETCHAPTERS(?programid)");
const QString TdmTszData::SqlGetParas = QStringLiteral("select * from TSZ_GETPARAS(?chapterid)");
const QString TdmTszData::SqlGetBlocks = QStringLiteral("select * from TSZ_GETTSZBLOCKS(?programid, ?paraid)");
const QString TdmTszData::SqlGetBlockReports = QStringLiteral("select * from TSZ_GETBLOCKREPORTS(?blockid)");
const QString TdmTszData::SqlVarU = QStringLiteral("execute procedure TSZ_VAR_U(?id, ?atext, ?old_atext)");
const QString TdmTszData::SqlSetBlockRepData =
    QStringLiteral("execute procedure TSZ_SETBLOCKREPDATA(?blockid, ?reportdata)");
const QString TdmTszData::SqlRepMain = QStringLiteral(
    "select b.id, b.name, b.num, b.invartext, b.vartext,\n"
    "       p.num as paranum, p.name as paraname,\n"
    "       c.num as chapternum, c.name as chaptername from tsz_tszblocks b\n"
    "join tsz_paras p on p.id = b.paraid\n"
    "join tsz_chapters c on c.id = p.chapterid\n"
    "where (b.programid = ?programid)\n"
    "order by c.num, p.num, b.num");
const QString TdmTszData::SqlVarsText = QStringLiteral("select invartext, vartext from TSZ_TSZBLOCKS\nwhere id = :id");

TdmTszData::TdmTszData(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("dmTszData"));
    IBDatabase1.setDatabaseName(QStringLiteral("localhost:tsz1"));
    IBDatabase1.setDefaultTransaction(&trnTszMain);
    trnTszMain.setDatabase(&IBDatabase1);
    // An unended transaction rolls back when the database closes, so only the explicit commits
    // below store changes.
    trnTszMain.setDefaultAction(qw::Transaction::Action::Rollback);
    IBSQL1.setDatabase(&IBDatabase1);
    IBSQL1.setTransaction(&trnTszMain);
    IBSQL2.setDatabase(&IBDatabase1);
    IBSQL2.setTransaction(&trnTszMain);
    qryRepMain.setDatabase(&IBDatabase1);
    qryRepMain.setTransaction(&trnTszMain);
    qryRepMain.setSql(SqlRepMain);
    qryRepMain.setParam(QStringLiteral("programid"), ProgramID);
}

TdmTszData::~TdmTszData()
{
    IBDatabase1.disconnect();
}

void TdmTszData::Commit()
{
    // Does nothing when no transaction is running, so calling it twice is harmless.
    if (trnTszMain.active())
        trnTszMain.commit();
}

void TdmTszData::runWrite(const QString& sql, const QString& idName, int id, const QString& blobName,
                          const QByteArray& blob)
{
    StartTransaction();
    try {
        IBSQL1.close();
        IBSQL1.setSql(sql);
        IBSQL1.setParam(idName, id);
        IBSQL1.setParam(blobName, blob);
        IBSQL1.execQuery();
        trnTszMain.commit();
    } catch (...) {
        // Nothing of a failed write may reach the database with a later commit.
        if (trnTszMain.active()) {
            // An error from the rollback itself is swallowed so that the write's original error is
            // the one rethrown.
            try {
                trnTszMain.rollback();
            } catch (...) {
            }
        }
        throw;
    }
}

void TdmTszData::Read(const std::function<void()>& Body)
{
    StartTransaction();
    try {
        Body();
    } catch (...) {
        try {
            // Both commands are closed so that a half-read cursor does not stay open into the next
            // read.
            IBSQL1.close();
            IBSQL2.close();
            if (trnTszMain.active())
                trnTszMain.rollback();
        } catch (...) {
            // The read's own error is the one to tell.
        }
        throw;
    }
    Commit();
}

bool TdmTszData::ReadBlock(int ParaID, TTszBlockData& Block)
{
    bool found = false;
    Read([&] {
        IBSQL1.close();
        IBSQL1.setSql(SqlGetBlocks);
        IBSQL1.setParam(QStringLiteral("programid"), ProgramID);
        IBSQL1.setParam(QStringLiteral("paraid"), ParaID);
        IBSQL1.execQuery();
        // Scans the paragraph's blocks for the one whose id matches. With Block.ID 7 and rows 5,
        // 7, 9, the row of 7 is read and the loop stops. No match leaves Block untouched and
        // returns false.
        for (; !IBSQL1.eof() && !found; IBSQL1.next())
            if (IBSQL1.fieldByName(QStringLiteral("id")).asInteger() == Block.ID) {
                Block.ReadRow(IBSQL1);
                found = true;
            }
        IBSQL1.close();
    });
    return found;
}

qw::RowEdit TdmTszData::VariantEdit(const QString& Item, const QVariant& Read, const QByteArray& Typed)
{
    const QString column = QStringLiteral("atext");
    qw::RowEdit edit = qw::RowEdit::make(Item, {{column, QStringLiteral("текст варианта")}}, {{column, Read}},
                                         {{column, Typed}});
    // A question shows the words of a text, not its markup.
    edit.showAs(column, [](const QVariant& v) {
        // A null value keeps its usual rendering; any other value is parsed as RTF and reduced to
        // plain text with runs of white space collapsed.
        if (v.isNull())
            return qw::storedValueText(v);
        QTextDocument doc;
        qw::readRtf(v.toByteArray(), &doc);
        return qw::storedValueText(doc.toPlainText().simplified());
    });
    return edit;
}

qw::EditOutcome TdmTszData::SaveVariant(int BlockID, qw::RowEdit& Edit, const qw::AskReplace& Ask, QString& ErrMsg)
{
    return qw::saveChecked(
        IBDatabase1, SqlVarU, [BlockID](qw::SqlCommand& c) { c.setParam(QStringLiteral("id"), BlockID); }, Edit, Ask,
        ErrMsg);
}

void TdmTszData::SetBlockReportData(int BlockID, const QByteArray& Pages)
{
    // The pages go in as the blob parameter of one committed write.
    runWrite(SqlSetBlockRepData, QStringLiteral("blockid"), BlockID, QStringLiteral("reportdata"), Pages);
}

void TdmTszData::RomanNumeral(int N, QString& S)
{
    // The index equals the number, so numerals[0] is "0". N = 4 gives "IV", while 13 or -1 leaves
    // S unchanged.
    static const char* const numerals[] = {"0", "I", "II", "III", "IV", "V", "VI",
                                           "VII", "VIII", "IX", "X", "XI", "XII"};
    if (N >= 0 && N <= 12)
        S = QString::fromLatin1(numerals[N]);
}
