#include "platform/text/WholeFile.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using qw::writeWholeFile;

namespace {

// A disk that fails (EIO) or fills only as the data reaches it (a late ENOSPC) reports it
// from the sync; these stand in for the C library's syncs of every caller in the process,
// QSaveFile's included, and fail with this error while it is set.
std::atomic<int> failingSync{0};

} // namespace

extern "C" int fsync(int fd)
{
    if (const int error = failingSync.load()) {
        errno = error;
        return -1;
    }
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    if (const int error = failingSync.load()) {
        errno = error;
        return -1;
    }
    return int(::syscall(SYS_fdatasync, fd));
}

class TestWholeFile : public QObject {
    Q_OBJECT

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    // Only the file itself: no copy half-written beside it.
    static QStringList folderEntries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

private slots:
    void replacesWhole_data();
    void replacesWhole();
    void fullDisk_data();
    void fullDisk();
    void refusedFolder_data();
    void refusedFolder();
    void failedSyncKeepsTheOldFile_data();
    void failedSyncKeepsTheOldFile();
    void ownerAndGroupKept_data();
    void ownerAndGroupKept();
};

void TestWholeFile::replacesWhole_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("new file") << QByteArray("<missing>") << QByteArray("[D]\r\nName=x\r\n");
    QTest::newRow("longer") << QByteArray("abc") << QByteArray(200000, 'z');
    QTest::newRow("shorter") << QByteArray(200000, 'z') << QByteArray("abc");
    QTest::newRow("emptied") << QByteArray("abc") << QByteArray();
}

void TestWholeFile::replacesWhole()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("файл.ini"));
    if (before != "<missing>")
        writeFile(path, before);
    QCOMPARE(writeWholeFile(path, after), std::nullopt);
    QCOMPARE(readFile(path), after);
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("файл.ini")});
}

// The disk fills while the new content is written: short content sits in no buffer that
// could lose the error, long content fails midway; either way the old file stays.
void TestWholeFile::fullDisk_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("existing");
    QTest::newRow("short, over a file") << 300 << true;
    QTest::newRow("long, over a file") << 300000 << true;
    QTest::newRow("short, new file") << 300 << false;
    QTest::newRow("long, new file") << 300000 << false;
}

void TestWholeFile::fullDisk()
{
    QFETCH(int, size);
    QFETCH(bool, existing);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.rtf"));
    const QByteArray before = "{\\rtf1 old}";
    if (existing)
        writeFile(path, before);

    const qw::test::LimitedRun run = qw::test::underFileSizeLimit(100, [&] {
        return writeWholeFile(path, QByteArray(size, 'n')).value_or(QString());
    });
    QVERIFY(run.finished);
    QCOMPARE(run.error, QStringLiteral("Не удалось записать файл «%1»: на диске не хватает места.%2")
                            .arg(path, existing ? QStringLiteral(" Прежний файл не изменён.") : QString()));
    QCOMPARE(readFile(path), existing ? before : QByteArray("<missing>"));
    QCOMPARE(folderEntries(dir.path()), existing ? QStringList{QStringLiteral("report.rtf")} : QStringList{});
}

// A folder or file that may not be written: the user reads why, and nothing is changed. Root
// writes into any of them, so under root the write runs as another user.
void TestWholeFile::refusedFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only folder") << "read-only" << "нет права на запись в эту папку";
    QTest::newRow("read-only file in a writable folder") << "read-only file" << "нет права на запись в этот файл";
    QTest::newRow("missing folder") << "missing" << "папки для него нет";
}

void TestWholeFile::refusedFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("registry.json"));
    const QByteArray folderName = QFile::encodeName(dir.path());
    const bool existing = folder != QLatin1String("missing");
    const uid_t other = 65534;
    if (existing) {
        writeFile(path, "{}");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), folder == QLatin1String("read-only file") ? 0444 : 0644)
                == 0);
        QVERIFY(::chmod(folderName.constData(), folder == QLatin1String("read-only") ? 0500 : 0700) == 0);
    } else {
        path = dir.filePath(QStringLiteral("нет/registry.json"));
    }
    if (::geteuid() == 0) {
        QVERIFY(::chown(folderName.constData(), other, other) == 0);
        if (existing)
            QVERIFY(::chown(QFile::encodeName(path).constData(), other, other) == 0);
    }
    const auto write = [&] { return writeWholeFile(path, "{\"keys\":{}}").value_or(QString()); };
    const qw::test::LimitedRun run = ::geteuid() == 0 ? qw::test::asUser(other, other, write)
                                                      : qw::test::inChild([] { return true; }, write);
    ::chmod(folderName.constData(), 0700);
    QVERIFY(run.finished);
    const QString kept = existing ? QStringLiteral(" Прежний файл не изменён.") : QString();
    QCOMPARE(run.error, QStringLiteral("Не удалось записать файл «%1»: %2.%3").arg(path, reason, kept));
    QCOMPARE(readFile(path), existing ? QByteArray("{}") : QByteArray("<missing>"));
    QCOMPARE(folderEntries(dir.path()), existing ? QStringList{QStringLiteral("registry.json")} : QStringList{});
}

// The disk fails, or fills only as the data reaches it: the sync says so, and the old file
// stays (the rename that QSaveFile's commit makes regardless of its own sync never comes).
void TestWholeFile::failedSyncKeepsTheOldFile_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("input-output error") << int(EIO) << "ошибка ввода-вывода на диске";
    QTest::newRow("disk full on the sync") << int(ENOSPC) << "на диске не хватает места";
}

void TestWholeFile::failedSyncKeepsTheOldFile()
{
    QFETCH(int, error);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("machine.json"));
    writeFile(path, "{\"old\":1}");
    failingSync = error;
    const std::optional<QString> said = writeWholeFile(path, "{\"new\":2}");
    failingSync = 0;
    QCOMPARE(said.value_or(QString()),
             QStringLiteral("Не удалось записать файл «%1»: %2. Прежний файл не изменён.").arg(path, reason));
    QCOMPARE(readFile(path), QByteArray("{\"old\":1}"));
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("machine.json")});
}

// A file a group reads (a machine's settings readable by the teachers' group, a user's file
// shared with it) stays the group's, and its owner's, after it is written anew.
void TestWholeFile::ownerAndGroupKept_data()
{
    QTest::addColumn<bool>("byOwner");  // written by its owner, a member of the group; else by root
    QTest::newRow("rewritten by root") << false;
    QTest::newRow("rewritten by its owner, a member of the group") << true;
}

void TestWholeFile::ownerAndGroupKept()
{
    QFETCH(bool, byOwner);
    if (::geteuid() != 0)
        QSKIP("files of other users and groups need root to be made here");
    const uid_t owner = 4271;
    const gid_t group = 4272;
    QTemporaryDir dir;
    const QByteArray folderName = QFile::encodeName(dir.path());
    QVERIFY(::chown(folderName.constData(), owner, owner) == 0);
    QVERIFY(::chmod(folderName.constData(), 0755) == 0);
    const QString path = dir.filePath(QStringLiteral("registry.json"));
    writeFile(path, "{}");
    const QByteArray name = QFile::encodeName(path);
    QVERIFY(::chown(name.constData(), owner, group) == 0);
    QVERIFY(::chmod(name.constData(), 0640) == 0);

    const auto write = [&] { return writeWholeFile(path, "{\"keys\":{}}").value_or(QString()); };
    const qw::test::LimitedRun run = byOwner ? qw::test::asUser(owner, owner, write, {group})
                                             : qw::test::inChild([] { return true; }, write);
    QVERIFY(run.finished);
    QCOMPARE(run.error, QString());
    QCOMPARE(readFile(path), QByteArray("{\"keys\":{}}"));
    struct stat st {};
    QVERIFY(::stat(name.constData(), &st) == 0);
    QCOMPARE(st.st_uid, owner);
    QCOMPARE(st.st_gid, group);
    QCOMPARE(st.st_mode & 07777, 0640u);
}

QTEST_GUILESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
