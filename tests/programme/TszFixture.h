#pragma once

// A program folder for tessora's tests: temporary registry hives, the demo programme and
// model databases copied into bin/Data, and small helpers that read and change those
// databases behind the program's back.
#include "platform/db/Database.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "tests/support/ConnectFixture.h"
#include "tests/support/RegistryValues.h"
#include "tests/support/TestDb.h"

#include <QVariant>
#include <QtTest>
#include <memory>

namespace tsz::test {

inline const QString kKey = QStringLiteral("SOFTWARE\\QUELLWERK\\TESSORA");

using qw::test::RegValue;

inline void writeValues(const QList<RegValue>& values)
{
    qw::test::writeRegistryValues(kKey, values);
}

class ProgramFolder : public qw::test::ProgramFolder {
public:
    // withTsz / withModel: copy the demo databases to their default local names.
    ProgramFolder(bool withTsz, bool withModel)
    {
        if (withTsz)
            copyDatabase(QStringLiteral("programme"), QStringLiteral("tessora.FDB"));
        if (withModel)
            copyDatabase(QStringLiteral("model"), QStringLiteral("MERIDANKRV2.FDB"));
    }
    QString tszFile() const { return dataFile(QStringLiteral("tessora.FDB")); }
    QString modelFile() const { return dataFile(QStringLiteral("MERIDANKRV2.FDB")); }
};

// Runs one statement on a database file in a transaction of its own and commits.
// Select statements give their first row's first column.
inline QVariant execSql(const QString& file, const QString& sql, const QVariantMap& params = {})
{
    qw::Database db;
    db.setDatabaseName(file);
    db.setParams(qw::test::embeddedParams());
    db.connect();
    qw::Transaction tr(&db);
    qw::SqlCommand cmd(&db, &tr);
    cmd.setSql(sql);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        cmd.setParam(it.key(), it.value());
    tr.start();
    cmd.execQuery();
    QVariant result;
    if (cmd.open() && !cmd.eof() && cmd.fieldCount() > 0)
        result = cmd.field(0).isNull() ? QVariant() : QVariant(cmd.field(0).asBytes());
    cmd.close();
    tr.commit();
    db.disconnect();
    return result;
}

// The raw bytes of a column of one row, or a null QVariant for NULL.
inline QVariant columnBytes(const QString& file, const QString& table, const QString& column, int id)
{
    return execSql(file, QStringLiteral("select %1 from %2 where ID = :id").arg(column, table), {{"id", id}});
}

} // namespace tsz::test
