/*
 * Copies a template database file into a temporary folder owned by each TestDb, recording an error
 * text instead of a path when a step fails. serverName joins that path with the port that
 * TestServer::get reads from the test server's folder, and gives an empty name unless both exist.
 * TestServer::get reports a running server only when a pid file exists and the port and password
 * files open. embeddedParams builds SYSDBA connection lines for the embedded engine.
 */
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace qw::test {

namespace {

QString envOr(const char* name, const char* fallback)
{
    // An unset or empty variable falls back to the build's default.
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString::fromUtf8(fallback) : QString::fromLocal8Bit(v);
}

} // namespace

TestDb::TestDb(const QString& name) : m_dir(std::make_unique<QTemporaryDir>())
{
    const QString source = envOr("QW_TEST_DB_DIR", QW_TEST_DB_DIR) + QLatin1Char('/') + name + QStringLiteral(".fdb");
    if (!QFile::exists(source)) {
        m_error = QStringLiteral("no template database %1 (build the 'databases' target)").arg(source);
        return;
    }
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder");
        return;
    }
    const QString target = m_dir->filePath(name + QStringLiteral(".fdb"));
    if (!QFile::copy(source, target)) {
        m_error = QStringLiteral("cannot copy %1").arg(source);
        return;
    }
    // Owner and group get read and write, so a process of the file's group can open and change the
    // copy.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    // The path is set only after every step succeeds, so ok() is false after any early return.
    m_path = target;
}

QString TestDb::serverName() const
{
    const TestServer s = TestServer::get();
    if (!s.running() || m_path.isEmpty())
        return QString();
    return QStringLiteral("127.0.0.1/%1:%2").arg(s.port).arg(m_path);
}

TestServer TestServer::get()
{
    TestServer s;
    const QString dir = envOr("QW_FBSERVER_DIR", QW_FBSERVER_DIR);
    QFile port(dir + QStringLiteral("/port"));
    QFile password(dir + QStringLiteral("/password"));
    QFile pid(dir + QStringLiteral("/pid"));
    // Leaving port at 0 makes running() false.
    if (!pid.exists() || !port.open(QIODevice::ReadOnly) || !password.open(QIODevice::ReadOnly))
        return s;
    // A port file that holds no number also reads as 0, so the server counts as not running.
    s.port = QString::fromLatin1(port.readAll()).trimmed().toInt();
    s.password = QString::fromLatin1(password.readAll()).trimmed();
    return s;
}

QStringList embeddedParams(const QString& role)
{
    QStringList p{QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=masterkey"),
                  QStringLiteral("lc_ctype=WIN1251")};
    // The role line is added only when a role is given.
    if (!role.isEmpty())
        p << QStringLiteral("sql_role_name=") + role;
    return p;
}

} // namespace qw::test
