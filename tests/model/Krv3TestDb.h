#pragma once

#include "model/TdmKrv3.h"
#include "platform/db/SqlCommand.h"

#include <QString>

// Reads and changes of the model database behind a test's back, through a transaction of
// their own on the data module's connection.
namespace krv3test {

inline int scalar(const QString& sql)
{
    qw::Transaction tr(&dmKrv3->IBDatabase1);
    qw::SqlCommand q(&dmKrv3->IBDatabase1, &tr);
    q.setSql(sql);
    q.execQuery();
    const int v = q.eof() ? -1 : q.field(0).asInteger();
    q.close();
    tr.commit();
    return v;
}

inline void exec(const QString& sql)
{
    qw::Transaction tr(&dmKrv3->IBDatabase1);
    qw::SqlCommand q(&dmKrv3->IBDatabase1, &tr);
    q.setSql(sql);
    q.execQuery();
    tr.commit();
}

} // namespace krv3test
