#pragma once

// What the tests of ostrel share: a program folder of their own with the settings hives,
// an ostrel.ini and a fresh copy of the demo database, and statements run on that
// database outside the program.
#include "platform/db/Database.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "platform/settings/Registry.h"
#include "platform/ui/AppPaths.h"
#include "platform/ui/Messages.h"
#include "psychology/OstrelStartup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Runs statements on a database file, outside the program.
inline void runSql(const QString& dbName, const QStringList& params, const QStringList& statements)
{
    qw::Database db;
    db.setDatabaseName(dbName);
    db.setParams(params);
    db.connect();
    qw::Transaction tr(&db);
    for (const QString& s : statements) {
        qw::SqlCommand c(&db, &tr);
        c.setSql(s);
        c.execQuery();
        c.close();
    }
    tr.commit();
    db.disconnect();
}

// No slots of its own: the test classes built on it are the Qt Test objects.
class OstrelFixture : public QObject {
protected:
    std::unique_ptr<QTemporaryDir> m_dir;

    QString bin() const { return m_dir->filePath(QStringLiteral("bin")); }
    QString gdb() const { return bin() + QStringLiteral("/ostrel.gdb"); }

    void makeProgramFolder(bool ini, bool database)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QDir().mkpath(bin());
        qw::AppPaths::setProgramDir(bin());
        qw::Registry::setHiveFile(qw::Hive::CurrentUser, m_dir->filePath(QStringLiteral("user.json")));
        qw::Registry::setHiveFile(qw::Hive::LocalMachine, m_dir->filePath(QStringLiteral("machine.json")));
        if (ini) {
            QFile f(bin() + QStringLiteral("/ostrel.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        if (database) {
            QVERIFY(QFile::copy(QString::fromUtf8(QW_TEST_DB_DIR) + QStringLiteral("/psychology.fdb"), gdb()));
            QFile::setPermissions(gdb(), QFile::ReadOwner | QFile::WriteOwner);
        }
    }

    // Ends the program and forgets the folder and the prompt handler.
    void closeProgram()
    {
        FinishOstrel();
        qw::Messages::setPromptHandler({});
        qw::AppPaths::setProgramDir(QString());
        m_dir.reset();
    }
};
