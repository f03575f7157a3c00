#include "platform/text/WholeFile.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using qw::writeWholeFile;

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

// A folder the file cannot be written in: the user reads why, and nothing is changed.
void TestWholeFile::refusedFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only folder") << "read-only" << "нет права на запись в эту папку";
    QTest::newRow("missing folder") << "missing" << "папки для него нет";
}

void TestWholeFile::refusedFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("registry.json"));
    const QByteArray folderName = QFile::encodeName(dir.path());
    if (folder == QLatin1String("read-only")) {
        if (::geteuid() == 0)
            QSKIP("root writes into any folder");
        writeFile(path, "{}");
        QVERIFY(::chmod(folderName.constData(), 0500) == 0);
    } else {
        path = dir.filePath(QStringLiteral("нет/registry.json"));
    }
    const std::optional<QString> error = writeWholeFile(path, "{\"keys\":{}}");
    ::chmod(folderName.constData(), 0700);
    QVERIFY(error);
    const QString kept = folder == QLatin1String("read-only") ? QStringLiteral(" Прежний файл не изменён.") : QString();
    QCOMPARE(*error, QStringLiteral("Не удалось записать файл «%1»: %2.%3").arg(path, reason, kept));
    QCOMPARE(readFile(path), folder == QLatin1String("read-only") ? QByteArray("{}") : QByteArray("<missing>"));
}

QTEST_GUILESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
