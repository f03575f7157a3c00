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

protected:
    void openData() override;

private:
    std::unique_ptr<Query> m_query;
};

} // namespace qw
