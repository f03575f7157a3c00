#include "platform/report/QueryDataSource.h"

#include "platform/db/Query.h"
#include "platform/report/ReportError.h"

namespace qw {

namespace {

// The server types an execute block that suspends as a select too: the text must also
// begin (after blanks and comments) with SELECT or WITH.
bool startsWithSelect(const QString& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    for (;;) {
        while (i < n && sql[i].isSpace())
            ++i;
        if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return false;
            i = end + 2;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                return false;
            i = end + 1;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && sql[j].isLetter())
        ++j;
    const QString word = sql.mid(i, j - i);
    return word.compare(QLatin1String("select"), Qt::CaseInsensitive) == 0 ||
           word.compare(QLatin1String("with"), Qt::CaseInsensitive) == 0;
}

} // namespace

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
    // A report reads: a statement kept with a template (in a file or a database blob)
    // is refused before it runs unless it is a select.
    m_query->prepare();
    if (!m_query->isSelect() || !startsWithSelect(m_query->sql()))
        throw ReportError(QStringLiteral("Запрос набора данных \"%1\" не является выборкой (select): "
                                         "отчет может только читать данные.")
                              .arg(name()));
    for (const QString& p : m_query->paramNames())
        m_query->setParam(p, param(p));
    m_query->setRowLimit(m_rowLimit);
    m_query->open();
    if (m_query->rowLimitExceeded()) {
        m_query->close();
        throw ReportError::tooLarge(m_rowLimit, m_rowLimitWhat);
    }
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
