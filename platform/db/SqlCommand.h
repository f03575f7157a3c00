#pragma once

#include "platform/db/StatementCore.h"

namespace qw {

class Database;
class Transaction;

class SqlCommand;

// A field of the command's current row, read straight from the fetch buffer.
class Field {
public:
    Field(const StatementCore* core, int index) : m_core(core), m_index(index) {}
    bool isNull() const { return m_core->isNull(m_index); }
    QString asString() const { return m_core->asString(m_index); }
    int asInteger() const { return static_cast<int>(m_core->asInt64(m_index)); }
    qint64 asInt64() const { return m_core->asInt64(m_index); }
    double asDouble() const { return m_core->asDouble(m_index); }
    float asFloat() const { return static_cast<float>(m_core->asDouble(m_index)); }
    bool asBoolean() const { return m_core->asInt64(m_index) != 0; }
    QDate asDate() const { return m_core->asDate(m_index); }
    QDateTime asDateTime() const { return m_core->asDateTime(m_index); }
    QByteArray asBytes() const { return m_core->asBytes(m_index); }
    QVariant value() const { return m_core->value(m_index); }
    QVariant exactValue() const { return m_core->exactValue(m_index); }
    QString name() const { return m_core->fieldName(m_index); }
    int index() const { return m_index; }

private:
    const StatementCore* m_core;
    int m_index;
};

// An unbuffered statement: runs any statement and walks the rows of a select one by
// one. The first row is current right after execQuery; next() moves on and eof() tells
// when the rows are used up. A hard commit or rollback of its transaction closes it.
class SqlCommand {
public:
    explicit SqlCommand(Database* db = nullptr, Transaction* tr = nullptr) : m_core(db, tr) {}

    void setDatabase(Database* db) { m_core.setDatabase(db); }
    void setTransaction(Transaction* tr) { m_core.setTransaction(tr); }
    Database* database() const { return m_core.database(); }
    Transaction* transaction() const { return m_core.transaction(); }

    void setSql(const QString& sql) { m_core.setSql(sql); }
    QString sql() const { return m_core.sql(); }
    void setParamCheck(bool on) { m_core.setParamCheck(on); }

    void setParam(const QString& name, const QVariant& value) { m_core.setParam(name, value); }
    void setParam(int index, const QVariant& value) { m_core.setParam(index, value); }
    void setNull(const QString& name) { m_core.setParam(name, QVariant()); }
    int paramIndex(const QString& name) const { return m_core.paramIndex(name); }
    QVariant param(const QString& name) const { return m_core.param(name); }
    const QStringList& paramNames() const { return m_core.paramNames(); }
    void clearParams() { m_core.clearParams(); }

    void prepare() { m_core.prepare(); }
    bool prepared() const { return m_core.prepared(); }
    void execQuery() { m_core.execute(); }
    bool eof() const { return m_core.eof(); }
    bool next() { return m_core.fetch(); }
    void close() { m_core.close(); }
    bool open() const { return m_core.hasCursor(); }
    void unprepare() { m_core.unprepare(); }

    int fieldCount() const { return m_core.fieldCount(); }
    QString fieldName(int i) const { return m_core.fieldName(i); }
    int fieldIndex(const QString& name) const { return m_core.fieldIndex(name); }
    Field field(int i) const { return Field(&m_core, i); }
    // Throws when the result has no field of that name.
    Field fieldByName(const QString& name) const;
    Field operator[](const QString& name) const { return fieldByName(name); }

private:
    StatementCore m_core;
};

} // namespace qw
