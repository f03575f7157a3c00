#pragma once

#include "platform/db/Database.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDb.h"

#include <QVariant>

namespace qw::test {

// A statement run by another workstation through an attachment of its own as SYSDBA,
// committed at once. Literal statements (blocks with variables included) run as written.
inline void execAsOtherWorkstation(const QString& path, const QString& sql)
{
    qw::Database db;
    db.setDatabaseName(path);
    db.setParams(embeddedParams());
    db.connect();
    qw::Transaction tr(&db);
    qw::SqlCommand c(&db, &tr);
    c.setParamCheck(false);
    c.setSql(sql);
    c.execQuery();
    tr.commit();
}

// The first column of the first row another workstation reads, null when there is none.
inline QVariant scalarAsOtherWorkstation(const QString& path, const QString& sql)
{
    qw::Database db;
    db.setDatabaseName(path);
    db.setParams(embeddedParams());
    db.connect();
    qw::Transaction tr(&db);
    qw::SqlCommand c(&db, &tr);
    c.setSql(sql);
    c.execQuery();
    const QVariant v = c.eof() ? QVariant() : c.field(0).value();
    c.close();
    tr.commit();
    return v;
}

} // namespace qw::test
