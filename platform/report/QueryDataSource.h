#pragma once

#include "platform/report/DataSource.h"

#include <memory>

namespace qw {

class Database;
class Query;
class Transaction;

// A dataset over a statement of platform/db. Parameters (":name" in the statement) are
// bound at every open(), linked ones from the master's current row; values are never
// pasted into the statement's text.
class QueryDataSource : public DataSource {
public:
    QueryDataSource(const QString& name, Database* db, Transaction* tr, const QString& sql);
    ~QueryDataSource() override;

    void close() override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString& field) const override;
    bool hasField(const QString& field) const override;
    int recNo() const override;

    Query& query() { return *m_query; }
    // A statement with more than `limit` rows is refused with ReportError::tooLarge(limit,
    // what) once it has read that many.
    void setRowLimit(qint64 limit, const QString& what)
    {
        m_rowLimit = limit;
        m_rowLimitWhat = what;
    }

protected:
    void openData() override;

private:
    std::unique_ptr<Query> m_query;
    qint64 m_rowLimit = -1;
    QString m_rowLimitWhat;
};

} // namespace qw
