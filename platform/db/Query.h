#pragma once

#include "platform/db/StatementCore.h"
#include "platform/db/Transaction.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace qw {

class Database;

// The statements that write an edited row of a Query back. ":NAME" binds the row's
// new value of field NAME, ":OLD_NAME" the value it had when it was read.
struct UpdateSql {
    QString modifySql;
    QString insertSql;
    QString deleteSql;
};

// A buffered query: open() runs the statement and keeps every row in memory, so the rows
// stay readable after a commit retaining. A hard commit or rollback closes it, and using
// a closed query is an error. Rows can be edited, inserted and deleted through UpdateSql.
//
// Posting an edit and deleting a row must write exactly one row: when an update or delete
// statement finds no row (another workstation deleted it) or more than one, what it did
// is undone, DbError is raised, and the query stays as it was: an edit stays in editing
// with its new values, a row to delete stays. Nothing is inserted in its place.
//
// A row counts as posted only once the whole post went through, afterPost (where the
// caller commits) included: when afterPost throws, the row is back in editing with its new
// values and modified, so the next post (or the question before leaving it) writes it
// again. What the failed commit left in the transaction is the caller's to roll back.
//
// A query that outlives its transaction (setOutlivesTransaction) lets go of the
// transaction once open() has read its rows: the read can be committed at once and the
// rows stay readable and editable; posting it then needs a writeRow hook or a transaction
// that is started for the write.
class Query : public TransactionUser {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Event = std::function<void(Query&)>;

    explicit Query(Database* db = nullptr, Transaction* tr = nullptr);
    ~Query() override;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setDatabase(Database* db);
    void setTransaction(Transaction* tr);
    Database* database() const { return m_core.database(); }
    Transaction* transaction() const { return m_core.transaction(); }

    void setSql(const QString& sql);
    QString sql() const { return m_core.sql(); }
    void setParamCheck(bool on) { m_core.setParamCheck(on); }
    void setParam(const QString& name, const QVariant& value) { m_core.setParam(name, value); }
    QVariant param(const QString& name) const { return m_core.param(name); }
    const QStringList& paramNames() const { return m_core.paramNames(); }
    void clearParams() { m_core.clearParams(); }

    void setOutlivesTransaction(bool on) { m_outlivesTransaction = on; }
    void setUpdateSql(const UpdateSql& u) { m_update = u; }
    const UpdateSql& updateSql() const { return m_update; }

    // Runs the statement; a statement without a result set is simply executed.
    void open();
    // With a limit of 0 or more, open() keeps at most that many rows: a statement that has
    // more stops being read there and rowLimitExceeded() tells so. -1: every row.
    void setRowLimit(qsizetype limit) { m_rowLimit = limit; }
    bool rowLimitExceeded() const { return m_rowLimitExceeded; }
    // Prepares the statement without running it; isSelect() then tells whether it is a
    // select (open() prepares on its own).
    void prepare() { m_core.prepare(); }
    bool isSelect() const { return m_core.isSelect(); }
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    bool active() const { return isOpen(); }
    State state() const { return m_state; }

    // Navigation over the buffered rows; afterScroll runs whenever the current row changes.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recordCount() const;
    int recNo() const { return m_pos; }  // 0-based; -1 when there is no row
    void setRecNo(int index);
    bool locate(const QString& field, const QVariant& value, Qt::CaseSensitivity cs = Qt::CaseSensitive);

    int fieldCount() const;
    QString fieldName(int i) const;
    int fieldIndex(const QString& name) const;  // -1 when absent
    // Values of the current row (null QVariant for NULL or when there is no row).
    QVariant value(int i) const;
    QVariant value(const QString& name) const;
    // As value(i), but TIME and TIMESTAMP as DbTimestamp, to the engine's 1/10000 s.
    QVariant exactValue(int i) const;
    bool isNull(const QString& name) const { return value(name).isNull(); }
    QString asString(const QString& name) const { return value(name).toString(); }
    int asInteger(const QString& name) const { return value(name).toInt(); }
    double asDouble(const QString& name) const { return value(name).toDouble(); }
    // Raw bytes as stored (text in the connection's character set): for RTF and pictures.
    QByteArray bytes(const QString& name) const;

    // Editing.
    void edit();
    void insert();
    void append() { insert(); }
    void setValue(const QString& name, const QVariant& value);
    void post();
    void cancel();
    void remove();
    bool modified() const { return m_modified; }
    // A field of the current row as it was read (or last posted), also while the row is
    // edited: what a checked write passes as the value read.
    QVariant readValue(const QString& name) const;
    QVariant exactReadValue(int i) const;

    Event afterOpen, beforeClose, afterScroll, beforeEdit, beforeInsert, beforePost, afterPost, afterCancel,
        beforeDelete, afterDelete;
    // When set, post() hands the edited row to it instead of running UpdateSql: it stores
    // the row or throws, and may set fields of the row to what it stored.
    Event writeRow;

    void transactionEnding() override;

private:
    void requireOpen() const;
    void requireRow() const;
    void scrolled();
    enum class RowCheck { None, Modify, Delete };
    void runUpdate(const QString& sql, const QVector<QVariant>& newRow, const QVector<QVariant>& oldRow,
                   RowCheck check);
    void checkedField(const QString& name, int* index) const;
    void internalClose();

    StatementCore m_core;
    Transaction* m_openTr = nullptr;
    UpdateSql m_update;
    QStringList m_fields;
    QHash<QString, int> m_fieldIndex;
    QVector<bool> m_textBlob;
    QVector<QVector<QVariant>> m_rows;
    QVector<QVariant> m_editRow;
    int m_pos = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_modified = false;
    bool m_closedByTransaction = false;
    bool m_outlivesTransaction = false;
    qsizetype m_rowLimit = -1;
    bool m_rowLimitExceeded = false;
    State m_state = State::Inactive;
};

} // namespace qw
