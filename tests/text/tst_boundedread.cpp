/*
 * Checks readBounded, which reads an open file whole and gives back its bytes only when they fit
 * the limit. Each regularFile row writes a temporary file of a given size and tests whether the
 * read succeeds against the limit. sizeReadsZero uses a file whose size reads as zero, to show
 * that the limit is held on the bytes actually read.
 */
#include "platform/text/BoundedRead.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qw;

class TestBoundedRead : public QObject
{
    Q_OBJECT

private slots:
    void regularFile_data();
    void regularFile();
    void sizeReadsZero();
};

void TestBoundedRead::regularFile_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("read");
    QTest::newRow("empty") << 0 << 10 << true;
    QTest::newRow("under the limit") << 9 << 10 << true;
    QTest::newRow("at the limit") << 10 << 10 << true;
    QTest::newRow("one byte over") << 11 << 10 << false;
    // Content this large is meant to take several read steps, so the limit has to hold across
    // steps as well as within one.
    QTest::newRow("several steps, at the limit") << 200000 << 200000 << true;
    QTest::newRow("several steps, one byte over") << 200001 << 200000 << false;
}

void TestBoundedRead::regularFile()
{
    QFETCH(int, size);
    QFETCH(int, limit);
    QFETCH(bool, read);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("data")));
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    const std::optional<QByteArray> got = readBounded(f, limit);
    QCOMPARE(got.has_value(), read);
    if (read)
        QCOMPARE(*got, bytes);
}

// Files under /proc report a size of 0 whatever they hold.
void TestBoundedRead::sizeReadsZero()
{
    QFile f(QStringLiteral("/proc/self/maps"));
    // Skipped where the file can't be opened, or where it does report a real size.
    if (!f.open(QIODevice::ReadOnly) || f.size() != 0)
        QSKIP("no /proc file that reads as empty");
    const std::optional<QByteArray> all = readBounded(f, 16 * 1024 * 1024);
    QVERIFY(all && all->size() > 100);
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Reopened to read from the start again. The same content, already shown to exceed 100 bytes,
    // must now be refused.
    QVERIFY(!readBounded(f, 100));
}

QTEST_GUILESS_MAIN(TestBoundedRead)
#include "tst_boundedread.moc"
