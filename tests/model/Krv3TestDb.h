#pragma once

#include "model/TdmKrv3.h"
#include "platform/db/SqlCommand.h"
#include "tests/support/ServerAccounts.h"
#include "tests/support/TestDb.h"

#include <QCoreApplication>

#include <QString>
#include <QStringList>
#include <memory>

// Reads and changes of the model database behind a test's back, through a transaction of
// their own on the data module's connection.
namespace krv3test {

// A fresh copy of the demo model connected to dmKrv3 the way the programs connect (with
// the role); nothing is connected when the copy could not be made (see ok() and error()).
inline std::unique_ptr<qw::test::TestDb> connectDemoModel()
{
    auto file = std::make_unique<qw::test::TestDb>(QStringLiteral("model"));
    if (!file->ok())
        return file;
    if (qEnvironmentVariableIsSet("QW_ROLE_USER")) {
        // The account run: on the private server, as an ordinary user holding only the role.
        const QString user = QStringLiteral("KRV_USER_%1").arg(QCoreApplication::applicationPid());
        const QString error = qw::test::connectAsRoleUser(dmKrv3->IBDatabase1, *file, user, user, QStringLiteral("KRV_ROLE"));
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        return file;
    }
    dmKrv3->IBDatabase1.setDatabaseName(file->path());
    dmKrv3->IBDatabase1.setParams(qw::test::embeddedParams(QStringLiteral("krv_role")));
    dmKrv3->IBDatabase1.connect();
    return file;
}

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

// The stored skills of planned result VptgID as "num|name", in their order.
inline QStringList storedSkills(int VptgID)
{
    qw::Transaction tr(&dmKrv3->IBDatabase1);
    qw::SqlCommand q(&dmKrv3->IBDatabase1, &tr);
    q.setSql(QStringLiteral("select num, name from KRV3_VPTGCONCRETE where vptgid = ?id order by num, id"));
    q.setParam(QStringLiteral("id"), VptgID);
    QStringList out;
    for (q.execQuery(); !q.eof(); q.next())
        out << QStringLiteral("%1|%2").arg(q.field(0).asInteger()).arg(q.field(1).asString());
    q.close();
    tr.commit();
    return out;
}

} // namespace krv3test
