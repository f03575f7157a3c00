#pragma once

// What the connection tests of korvel3 and tessora share: a program folder with its own
// registry hives and Data folder, the answer to the login dialog, the cases of a server
// login and the message a failed connection shows.
#include "model/TfrmLogin.h"
#include "platform/settings/Registry.h"
#include "platform/ui/AppPaths.h"
#include "platform/ui/Messages.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace qw::test {

// A temporary program folder: the registry hives and the program's folder point into it
// while it lives, with an empty bin/Data for the databases. The hives and the folder are
// reset when it goes, so the previous one must be gone before the next is made.
class ProgramFolder {
public:
    ProgramFolder()
    {
        qw::Registry::setHiveFile(qw::Hive::CurrentUser, m_dir.filePath(QStringLiteral("user.json")));
        qw::Registry::setHiveFile(qw::Hive::LocalMachine, m_dir.filePath(QStringLiteral("machine.json")));
        qw::AppPaths::setProgramDir(m_dir.filePath(QStringLiteral("bin")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("bin/Data")));
    }
    ~ProgramFolder()
    {
        qw::Registry::setHiveFile(qw::Hive::CurrentUser, QString());
        qw::Registry::setHiveFile(qw::Hive::LocalMachine, QString());
        qw::AppPaths::setProgramDir(QString());
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    QString path(const QString& rel) const { return m_dir.filePath(rel); }
    // A file of bin/Data by the name the program looks for.
    QString dataFile(const QString& name) const { return m_dir.filePath(QStringLiteral("bin/Data/") + name); }
    // Copies a built test database ("model", "programme") into bin/Data under that name.
    bool copyDatabase(const QString& built, const QString& name) const
    {
        return QFile::copy(QString::fromUtf8(QW_TEST_DB_DIR) + QLatin1Char('/') + built + QStringLiteral(".fdb"),
                           dataFile(name));
    }

private:
    QTemporaryDir m_dir;
};

// Answers the login dialog when it shows: the typed user and password, then OK or Cancel.
inline void answerLogin(const QString& user, const QString& password, bool ok, bool* shown, int triesLeft = 300)
{
    answerWhenShown(
        frmLogin,
        [=] {
            frmLogin->leUserName->setText(user);
            frmLogin->lePassword->setText(password);
            (ok ? frmLogin->Button1 : frmLogin->Button2)->click();
        },
        shown, triesLeft);
}

// The cases of a login to the private server: whether the user answers OK, with the right
// password or not, whether the program is connected then and how many messages it showed.
inline void addServerLoginRows()
{
    QTest::addColumn<bool>("answerOk");
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("messages");
    QTest::newRow("cancel is silent") << false << true << false << 0;
    QTest::newRow("wrong password") << true << false << false << 1;
    QTest::newRow("right password") << true << true << true << 0;
}

// The row of addServerLoginRows that runs, with the private server it logs in to.
struct ServerLogin {
    bool answerOk = false;
    bool rightPassword = false;
    bool connected = false;
    int messages = 0;
    TestServer server = TestServer::get();

    static ServerLogin fetch()
    {
        QFETCH(bool, answerOk);
        QFETCH(bool, rightPassword);
        QFETCH(bool, connected);
        QFETCH(int, messages);
        return {answerOk, rightPassword, connected, messages};
    }
    // The server as the settings name it.
    QString host() const { return QStringLiteral("127.0.0.1/%1").arg(server.port); }
    // Answers the login dialog as SYSDBA with the row's password and button.
    void answer(bool* shown) const
    {
        answerLogin(QStringLiteral("SYSDBA"), rightPassword ? server.password : QStringLiteral("nope"), answerOk,
                    shown);
    }
};

// The one message of a connection that failed: under "Ошибка", the request to set the
// connection up, the details naming the database file, and the hint on copying.
inline void verifyConnectFailure(const QList<qw::Prompt>& prompts, const QString& file)
{
    QCOMPARE(prompts.size(), 1);
    QCOMPARE(prompts[0].caption, QStringLiteral("Ошибка"));
    QVERIFY(prompts[0].text.startsWith(QStringLiteral(
        "Не могу подключиться к базе данных. Пожалуйста, настройте соединение.\rДополнительные сведения:\r")));
    QVERIFY(prompts[0].text.endsWith(
        QStringLiteral("\r(Нажатие Ctrl+C скопирует содержимое этого окна в буфер обмена)")));
    QVERIFY(prompts[0].text.contains(file));
}

} // namespace qw::test
