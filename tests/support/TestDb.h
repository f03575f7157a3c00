#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace qw::test {

// A private copy of one of the databases built into <build>/databases (model, programme,
// health, psychology, dbtest), removed with the object. Copying the template takes
// milliseconds, so every test case can have its own.
class TestDb {
public:
    explicit TestDb(const QString& name);
    bool ok() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString error() const { return m_error; }
    // The name a server-mode connection uses for this file ("127.0.0.1/port:path"),
    // empty when the test server is not running.
    QString serverName() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    QString m_error;
};

// The private server started by the fbserver fixture.
struct TestServer {
    int port = 0;
    QString password;
    bool running() const { return port > 0; }
    static TestServer get();
};

// Connection parameter lines for the embedded engine as SYSDBA.
QStringList embeddedParams(const QString& role = QString());

} // namespace qw::test
