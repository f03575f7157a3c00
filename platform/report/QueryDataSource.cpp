#include "platform/report/QueryDataSource.h"

#include "platform/db/Query.h"

namespace qw {

QueryDataSource::QueryDataSource(const QString& name, Database* db, Transaction* tr, const QString& sql)
    : m_query(std::make_unique<Query>(db, tr))
{
    setName(name);
    m_query->setSql(sql);
}

QueryDataSource::~QueryDataSource() = default;

void QueryDataSource::openData()
{
    m_query->close();
    for (const QString& p : m_query->paramNames())
        m_query->setParam(p, param(p));
    m_query->open();
    m_query->first();
}

void QueryDataSource::close()
{
    m_query->close();
}

void QueryDataSource::first()
{
    if (m_query->isOpen())
        m_query->first();
}

void QueryDataSource::next()
{
    if (m_query->isOpen())
        m_query->next();
}

bool QueryDataSource::eof() const
{
    return !m_query->isOpen() || m_query->eof();
}

QVariant QueryDataSource::value(const QString& field) const
{
    if (eof() || m_query->fieldIndex(field) < 0)
        return {};
    return m_query->value(field);
}

bool QueryDataSource::hasField(const QString& field) const
{
    return m_query->isOpen() && m_query->fieldIndex(field) >= 0;
}

int QueryDataSource::recNo() const
{
    return eof() ? 0 : m_query->recNo() + 1;
}

} // namespace qw
