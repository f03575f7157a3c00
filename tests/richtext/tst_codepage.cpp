/*
 * Tests qw::CodePage. It compares the built-in single-byte tables with the system decoders, byte
 * by byte. It checks that encoding to cp1251 inverts decoding. It also checks how charset numbers
 * map to code pages, including the fallback.
 */
#include "platform/richtext/CodePage.h"

#include <QStringDecoder>
#include <QTest>

class TestCodePage : public QObject {
    Q_OBJECT

private slots:
    void tablesMatchSystemCodecs_data();
    void tablesMatchSystemCodecs();
    void cp1251RoundTrip();
    void charsets_data();
    void charsets();
};

void TestCodePage::tablesMatchSystemCodecs_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("codecName");
    // Bytes listed here are not compared.
    QTest::addColumn<QList<int>>("unassigned");
    QTest::newRow("1251") << 1251 << QByteArray("windows-1251") << QList<int>{0x98};
    QTest::newRow("1252") << 1252 << QByteArray("windows-1252") << QList<int>{0x81, 0x8D, 0x8F, 0x90, 0x9D};
}

// The own tables against the ICU converters of this machine, byte by byte.
void TestCodePage::tablesMatchSystemCodecs()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, codecName);
    QFETCH(QList<int>, unassigned);
    QStringDecoder system(codecName.constData());
    // Without a system decoder of that name there is nothing to compare against, so the row is
    // skipped rather than failed.
    if (!system.isValid())
        QSKIP("no system codec to compare with");
    for (int b = 0; b < 256; ++b) {
        if (unassigned.contains(b))
            continue;
        const QByteArray byte(1, char(b));
        const QString mine = qw::CodePage::decode(codePage, byte);
        const QString theirs = system.decode(byte);
        // A mismatch reports the byte and the first code unit of each decoding in hex, with an
        // empty system result shown as 0.
        QVERIFY2(mine == theirs, qPrintable(QStringLiteral("byte %1: %2 vs %3")
                                                .arg(b, 2, 16)
                                                .arg(mine.at(0).unicode(), 4, 16)
                                                .arg((theirs.isEmpty() ? 0 : theirs.at(0).unicode()), 4, 16)));
    }
}

void TestCodePage::cp1251RoundTrip()
{
    // Each byte except 0x98 must come back unchanged after fromCp1251 followed by toCp1251.
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98)
            continue;
        const char16_t c = qw::CodePage::fromCp1251(static_cast<unsigned char>(b));
        QCOMPARE(qw::CodePage::toCp1251(c), b);
    }
    // Characters the table cannot encode give -1.
    QCOMPARE(qw::CodePage::toCp1251(u'é'), -1);
    QCOMPARE(qw::CodePage::toCp1251(0x0098), -1);
}

void TestCodePage::charsets_data()
{
    QTest::addColumn<int>("charset");
    QTest::addColumn<int>("codePage");
    QTest::newRow("ansi") << 0 << 1252;
    // The "default" and "unknown" rows both expect the fallback value passed as the second
    // argument.
    QTest::newRow("default") << 1 << 777;
    QTest::newRow("russian") << 204 << 1251;
    QTest::newRow("east europe") << 238 << 1250;
    QTest::newRow("oem") << 255 << 850;
    QTest::newRow("unknown") << 99 << 777;
}

void TestCodePage::charsets()
{
    QFETCH(int, charset);
    QFETCH(int, codePage);
    QCOMPARE(qw::CodePage::fromCharset(charset, 777), codePage);
}

// Returns QTest::qExec's result, which main adds to the total.
int runTestCodePage(int argc, char** argv)
{
    TestCodePage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_codepage.moc"
