#pragma once

#include "platform/db/DbTimestamp.h"
#include "platform/db/Transaction.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <memory>

namespace qw {

class Database;

// Placeholders of a statement text: ":name" and "?name" become positional markers.
// Quoted strings, quoted identifiers and comments are not scanned.
struct ParsedSql {
    QString text;                 // the text sent to the server
    QStringList names;            // distinct parameter names, upper case, in first-use order
    QVector<int> positions;       // for each marker: index into names
    QVector<QPair<qsizetype, qsizetype>> spans; // for each marker: its start and length in the given text
};
ParsedSql parseSql(const QString& sql, bool paramCheck = true);

// The statement as it ran, for a log: each placeholder with a value in `values` (named
// case-insensitively) becomes an SQL literal of that value; one without stays as written.
QString sqlWithValues(const QString& sql, const QVariantMap& values);

// The statement engine shared by SqlCommand and Query: preparation, parameter binding,
// execution and a cursor over the rows of the current result.
class StatementCore : public TransactionUser {
public:
    StatementCore(Database* db, Transaction* tr);
    ~StatementCore() override;
    StatementCore(const StatementCore&) = delete;
    StatementCore& operator=(const StatementCore&) = delete;

    void setDatabase(Database* db);
    void setTransaction(Transaction* tr);
    Database* database() const { return m_db; }
    Transaction* transaction() const;

    void setSql(const QString& sql);
    QString sql() const { return m_sql; }
    void setParamCheck(bool on);

    // Parameters by name, case-insensitively; an unset or invalid value is NULL.
    const QStringList& paramNames() const { return m_parsed.names; }
    int paramIndex(const QString& name) const;  // -1 when absent
    void setParam(int index, const QVariant& value);
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    void clearParams();

    void prepare();
    bool prepared() const { return m_stmt != 0; }
    // Runs the statement. A select opens a cursor positioned on its first row; an execute
    // procedure with outputs yields one row; anything else yields none.
    void execute();
    bool isSelect() const;
    // Rows that the last run of an insert, update or delete wrote, counted by the server
    // for that statement alone (not for triggers or procedures it set off); -1 for any
    // other kind of statement.
    int rowsAffected() const;
    bool hasCursor() const { return m_cursorOpen; }
    bool eof() const { return m_eof; }
    bool fetch();   // next row; false at the end
    void close();   // closes the cursor, keeps the prepared statement
    void unprepare();

    // Fields of the current row.
    int fieldCount() const;
    QString fieldName(int i) const;   // the alias as the server gives it
    int fieldIndex(const QString& name) const;  // case-insensitive, -1 when absent
    bool isNull(int i) const;
    QVariant value(int i) const;      // text blobs as QString, binary blobs as QByteArray
    // As value(), but TIME and TIMESTAMP as DbTimestamp, to the engine's 1/10000 s.
    QVariant exactValue(int i) const;
    QString asString(int i) const;
    qint64 asInt64(int i) const;
    double asDouble(int i) const;
    QByteArray asBytes(int i) const;  // raw bytes of text and blobs
    QDateTime asDateTime(int i) const;
    QDate asDate(int i) const;
    bool isBlob(int i) const;
    bool isTextBlob(int i) const;

    void transactionEnding() override;
    void databaseGone();

private:
    void checkRow(int i) const;
    void requireDb() const;
    void bindParams();
    void setupOutput();
    void freeHandle();
    void restoreInputDescription();
    QByteArray readBlob(int i) const;

    Database* m_db = nullptr;
    Transaction* m_tr = nullptr;
    QString m_sql;
    bool m_paramCheck = true;
    ParsedSql m_parsed;
    QVector<QVariant> m_values;
    unsigned int m_stmt = 0;
    int m_type = 0;
    void* m_in = nullptr;   // XSQLDA
    void* m_out = nullptr;  // XSQLDA
    std::vector<char> m_outBuf;
    std::vector<short> m_outInd;
    std::vector<char> m_inBuf;
    std::vector<short> m_inInd;
    QStringList m_fieldNames;
    QHash<QString, int> m_fieldIndex;
    Transaction* m_cursorTr = nullptr;
    bool m_cursorOpen = false;
    bool m_singleton = false;
    bool m_rowValid = false;
    bool m_eof = true;
    bool m_closedByTransaction = false;
    std::vector<char> m_inDescribed;  // input descriptors as the server described them
    mutable QHash<int, QByteArray> m_blobCache;
};

} // namespace qw
