#pragma once

#include "platform/db/Database.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDb.h"

#include <QVariant>

#include <functional>

namespace qw::test {

// Runs `body` on a statement of another workstation's own attachment as SYSDBA, then
// commits at once.
inline void asOtherWorkstation(const QString& path, const std::function<void(qw::SqlCommand&)>& body)
{
    qw::Database db;
    db.setDatabaseName(path);
    db.setParams(embeddedParams());
    db.connect();
    qw::Transaction tr(&db);
    qw::SqlCommand c(&db, &tr);
    body(c);
    tr.commit();
}

// A statement run by another workstation, committed at once. Literal statements (blocks
// with variables included) run as written.
inline void execAsOtherWorkstation(const QString& path, const QString& sql)
{
    asOtherWorkstation(path, [&](qw::SqlCommand& c) {
        c.setParamCheck(false);
        c.setSql(sql);
        c.execQuery();
    });
}

// The first column of the first row another workstation reads, null when there is none.
inline QVariant scalarAsOtherWorkstation(const QString& path, const QString& sql)
{
    QVariant v;
    asOtherWorkstation(path, [&](qw::SqlCommand& c) {
        c.setSql(sql);
        c.execQuery();
        v = c.eof() ? QVariant() : c.field(0).value();
        c.close();
    });
    return v;
}

} // namespace qw::test
