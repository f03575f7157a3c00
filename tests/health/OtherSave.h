#pragma once

#include "platform/db/Database.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDb.h"

#include <QElapsedTimer>
#include <QString>

namespace qw::test {

// Another workstation's save of one statement, in a save's own transaction (a lock held
// elsewhere waited for a few seconds at most): how long the save took, and its refusal.
struct OtherSave {
    qint64 ms = 0;
    QString refusal;
};

inline OtherSave saveAsOtherWorkstation(const QString& path, const QString& sql)
{
    OtherSave r;
    qw::Database db;
    db.setDatabaseName(path);
    db.setParams(embeddedParams());
    db.connect();
    QElapsedTimer t;
    t.start();
    try {
        qw::Transaction tr(&db);
        tr.setWrite();
        qw::SqlCommand c(&db, &tr);
        c.setParamCheck(false);
        c.setSql(sql);
        c.execQuery();
        tr.commit();
    } catch (const std::exception& e) {
        r.refusal = QString::fromUtf8(e.what());
    }
    r.ms = t.elapsed();
    return r;
}

} // namespace qw::test
