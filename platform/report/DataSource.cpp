/*
 * Implements the parameter store and master link shared by every dataset, and two datasets: rows
 * held in memory and a row count answered by callbacks. open() copies the master's current row
 * into the linked parameters (NULLs when the master is at eof) before openData. masterMoved
 * compares those same values against the parameters. MemoryDataSource turns its rows into a list
 * of visible row indices at each open. CountDataSource numbers its rows from 1 and asks its
 * callbacks for each one.
 */
#include "platform/report/DataSource.h"

namespace qw {

DataSource::~DataSource() = default;

void DataSource::setParam(const QString& name, const QVariant& value)
{
    // Keys are upper-cased, so param("id") finds a value set as "ID".
    m_params.insert(name.toUpper(), value);
}

QVariant DataSource::param(const QString& name) const
{
    return m_params.value(name.toUpper());
}

void DataSource::setMaster(DataSource* master, const QList<Link>& links)
{
    m_master = master;
    m_links = links;
}

void DataSource::addLink(const QString& param, const QString& masterField)
{
    m_links.append({param, masterField});
}

bool DataSource::masterMoved() const
{
    if (!m_master)
        return false;
    // A master past its last row gives NULL for every link, matching what open() stores in that
    // case.
    const bool onRow = !m_master->eof();
    for (const Link& l : m_links)
        if (param(l.param) != (onRow ? m_master->value(l.masterField) : QVariant()))
            return true;
    return false;
}

void DataSource::open()
{
    if (m_master) {
        const bool onRow = !m_master->eof();
        for (const Link& l : m_links)
            setParam(l.param, onRow ? m_master->value(l.masterField) : QVariant());
    }
    openData();
}

// ---------------------------------------------------------------- MemoryDataSource

MemoryDataSource::MemoryDataSource(const QString& name, const QStringList& fields, const QList<QVariantList>& rows)
    : m_fields(fields), m_rows(rows)
{
    setName(name);
}

void MemoryDataSource::setFields(const QStringList& fields)
{
    m_fields = fields;
}

void MemoryDataSource::addRow(const QVariantList& row)
{
    m_rows.append(row);
}

void MemoryDataSource::addFilter(const QString& field, const QString& param)
{
    m_filters.append({field, param});
}

int MemoryDataSource::column(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void MemoryDataSource::openData()
{
    m_visible.clear();
    for (int r = 0; r < m_rows.size(); ++r) {
        bool keep = true;
        for (const auto& f : m_filters) {
            const int c = column(f.first);
            // A filter on an unknown field, or a row too short for it, reads NULL, which the check
            // below rejects, so such a filter hides the row.
            const QVariant v = c >= 0 && c < m_rows[r].size() ? m_rows[r][c] : QVariant();
            const QVariant p = param(f.second);
            // NULL matches nothing, as in SQL.
            if (v.isNull() || p.isNull() || !(v == p || v.toString() == p.toString())) {
                keep = false;
                break;
            }
        }
        if (keep)
            m_visible.append(r);
    }
    // The cursor starts on the first visible row; with no row visible, eof is true at once.
    m_pos = 0;
}

void MemoryDataSource::first()
{
    m_pos = 0;
}

void MemoryDataSource::next()
{
    // next stops one past the last visible row, so further calls keep eof true and recNo at the
    // visible count.
    if (m_pos < m_visible.size())
        ++m_pos;
}

bool MemoryDataSource::eof() const
{
    return m_pos >= m_visible.size();
}

QVariant MemoryDataSource::value(const QString& field) const
{
    if (eof())
        return {};
    const int c = column(field);
    const QVariantList& row = m_rows[m_visible[m_pos]];
    return c >= 0 && c < row.size() ? row[c] : QVariant();
}

bool MemoryDataSource::hasField(const QString& field) const
{
    return column(field) >= 0;
}

// ---------------------------------------------------------------- CountDataSource

CountDataSource::CountDataSource(const QString& name, int count) : m_count(count)
{
    setName(name);
}

void CountDataSource::first()
{
    m_rec = 1;
    // onFirst runs only when a row 1 exists, that is when count is at least 1.
    if (onFirst && !eof())
        onFirst();
}

void CountDataSource::next()
{
    // m_rec stops at count + 1: with count 2 it goes 1, 2, 3, and later calls leave it at 3
    // without calling onNext.
    if (m_rec <= m_count)
        ++m_rec;
    if (onNext && !eof())
        onNext(m_rec);
}

QVariant CountDataSource::value(const QString& field) const
{
    if (eof() || !fieldValue)
        return {};
    return fieldValue(m_rec, field);
}

bool CountDataSource::hasField(const QString&) const
{
    // Every field name is answered as present whenever a fieldValue callback is set.
    return bool(fieldValue);
}

} // namespace qw
