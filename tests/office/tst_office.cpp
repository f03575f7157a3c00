/*
 * Tests of the word-document export. A WordDocument is filled with headings, RTF fragments, plain
 * text and a picture, turned into RTF by toRtf, and read back with qw::readRtf into a
 * QTextDocument whose blocks and formats are then checked. Other cases cover damaged or oversized
 * fragments, saving over an existing file, saving into a missing folder or under a file size
 * limit, and opening paths with the desktop. The last case converts the saved file with
 * LibreOffice, when it is installed, and checks headings and text in its flat XML and PDF output,
 * leaving the files in the artifact folder for a person to look at.
 */
#include "platform/office/Desktop.h"
#include "platform/office/WordDocument.h"
#include "platform/richtext/Rtf.h"
#include "tests/support/OutsideProgram.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QXmlStreamReader>

using qw::WordDocument;

namespace {

// A variant text as the rich edit keeps it: Cyrillic in 1251, bold and
// italic runs, a bulleted list and a small table.
const QByteArray kFragment =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Times New Roman;}}\r\n"
    "\\pard\\qj\\f0\\fs24 \\'cf\\'f0\\'ee\\'e3\\'f0\\'e0\\'ec\\'ec\\'e0 \\'f0\\'e0\\'e7\\'f0\\'e0\\'e1\\'ee\\'f2\\'e0"
    "\\'ed\\'e0 {\\b \\'ef\\'e5\\'e4\\'e0\\'e3\\'ee\\'e3\\'e8\\'f7\\'e5\\'f1\\'ea\\'e8\\'ec} "
    "{\\i \\'ea\\'ee\\'eb\\'eb\\'e5\\'ea\\'f2\\'e8\\'e2\\'ee\\'ec}.\\par\r\n"
    "{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}\\fi-360\\li360 \\'ef\\'e5\\'f0\\'e2\\'fb\\'e9 "
    "\\'ef\\'f3\\'ed\\'ea\\'f2\\par\r\n"
    "{\\pntext\\'B7\\tab}\\'e2\\'f2\\'ee\\'f0\\'ee\\'e9 \\'ef\\'f3\\'ed\\'ea\\'f2\\par\r\n"
    "\\pard\\trowd\\trgaph108\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\cellx3000\\cellx6000"
    "\\pard\\intbl \\'ca\\'eb\\'e0\\'f1\\'f1\\cell \\'d7\\'e0\\'f1\\'fb\\cell\\row\r\n"
    "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl 5\\cell 34\\cell\\row\r\n"
    "\\pard\\par\r\n}";

// Text the checks expect to find as one whole paragraph once the export is read back or converted.
const QString kSentence = QStringLiteral("Программа разработана педагогическим коллективом.");

QImage chart()
{
    // A 240 by 120 white image with three filled bars, the middle one magenta, so a picture in the
    // export has visible content.
    QImage img(240, 120, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(20, 60, 40, 50, QColor(128, 128, 255));
    p.fillRect(80, 30, 40, 80, Qt::magenta);
    p.fillRect(140, 10, 40, 100, QColor(128, 128, 255));
    return img;
}

// Builds the sample document: headings at levels 1, 2, 3 and 3 around the RTF fragment and the
// chart picture. The document is created with new and the caller owns it; both callers hold it in
// a unique_ptr.
WordDocument* buildProgramme()
{
    auto* doc = new WordDocument;
    doc->addHeading(1, QStringLiteral("1. Целевой раздел"));
    doc->addHeading(2, QStringLiteral("1.1. Пояснительная записка"));
    doc->addHeading(3, QStringLiteral("1.1.1. Цели и задачи"));
    doc->addRtf(kFragment);
    doc->addHeading(3, QStringLiteral("1.1.2. Диаграмма"));
    doc->addPicture(chart());
    return doc;
}

QString artifactDir()
{
    // QW_ARTIFACT_DIR must be defined at build time. The result of mkpath is not checked, so a
    // folder that could not be made shows up only when files are written there.
    const QString dir = QStringLiteral(QW_ARTIFACT_DIR) + QStringLiteral("/office");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TestOffice : public QObject {
    Q_OBJECT

private slots:
    void headingLevels_data();
    void headingLevels();
    void documentReadsBack();
    void fragmentsDoNotLeaveEmptyParagraphs();
    void damagedFragmentKeepsWhatWasRead_data();
    void damagedFragmentKeepsWhatWasRead();
    void plainTextGoesInAsParagraphs();
    void saveReplacesWholeFile();
    void saveFailsCleanly();
    void saveToAFullDiskKeepsTheOldFile();
    void openMissingFile();
    void libreOfficeShowsHeadings();
};

void TestOffice::headingLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("written");
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("3") << 3 << 3;
    // Levels outside 1 to 3 are expected to be clamped: 0 is written as level 1 and 7 as level 3.
    QTest::newRow("below range") << 0 << 1;
    QTest::newRow("above range") << 7 << 3;
}

void TestOffice::headingLevels()
{
    QFETCH(int, level);
    QFETCH(int, written);
    WordDocument doc;
    doc.addHeading(level, QStringLiteral("Заголовок"));
    const QByteArray rtf = doc.toRtf();
    // The style sheet names the word processor's headings, the paragraph uses one.
    QVERIFY(rtf.contains("heading 1;}"));
    QVERIFY(rtf.contains("heading 3;}"));
    // The paragraph's style number equals the level and its outline level is one less, so level 2
    // must appear as \pard\s2\outlinelevel1.
    QVERIFY(rtf.contains("\\pard\\s" + QByteArray::number(written) + "\\outlinelevel" + QByteArray::number(written - 1)));
    // The style has the heading's own font, so a heading applied later looks the same.
    const QByteArray n = QByteArray::number(written);
    // Finds the style sheet entry of the written level: end is where its name part starts, and
    // begin is the last style group for that number before it.
    const qsizetype end = rtf.indexOf(" \\sbasedon0\\snext0 heading " + n + ";}");
    const qsizetype begin = rtf.lastIndexOf("{\\s" + n + "\\ql", end);
    QVERIFY(begin >= 0 && end > begin);
    // The second space-separated word of that entry is the style's formatting run; for an entry
    // reading {\s2\ql X \sbasedon0... it is X. The body after \viewkind4 must open a group with
    // exactly that run.
    const QByteArray look = rtf.mid(begin, end - begin).split(' ').value(1);
    QVERIFY(!look.isEmpty());
    const QByteArray body = rtf.mid(rtf.indexOf("\\viewkind4"));
    QVERIFY2(body.contains("{" + look + " "), look.constData());
    QTextDocument back;
    // Reading back must turn the first block into a heading of the written level, not just keep
    // its text.
    QVERIFY(qw::readRtf(rtf, &back));
    QCOMPARE(back.begin().blockFormat().headingLevel(), written);
    QCOMPARE(back.begin().text(), QStringLiteral("Заголовок"));
}

void TestOffice::documentReadsBack()
{
    std::unique_ptr<WordDocument> doc(buildProgramme());
    QTextDocument back;
    QString error;
    QVERIFY2(qw::readRtf(doc->toRtf(), &back, &error), qPrintable(error));

    QStringList headings;
    bool sentence = false, bold = false, list = false, picture = false;
    // One pass over all blocks collects the headings in order and sets a flag for each expected
    // feature; a flag stays false if nothing matches it.
    for (QTextBlock b = back.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() > 0)
            headings << QStringLiteral("%1:%2").arg(b.blockFormat().headingLevel()).arg(b.text());
        if (b.text() == kSentence)
            sentence = true;
        if (b.textList() && b.text() == QStringLiteral("первый пункт"))
            list = true;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat cf = it.fragment().charFormat();
            if (it.fragment().text() == QStringLiteral("педагогическим") && cf.fontWeight() == QFont::Bold)
                bold = true;
            // picture is overwritten by each image fragment, so it reflects the last one, and the
            // document holds one picture. The image must be present as a resource under the
            // format's name, not only referenced.
            if (cf.isImageFormat())
                picture = !back.resource(QTextDocument::ImageResource, QUrl(cf.toImageFormat().name()))
                               .value<QImage>()
                               .isNull();
        }
    }
    QCOMPARE(headings, QStringList({QStringLiteral("1:1. Целевой раздел"), QStringLiteral("2:1.1. Пояснительная записка"),
                                    QStringLiteral("3:1.1.1. Цели и задачи"), QStringLiteral("3:1.1.2. Диаграмма")}));
    QVERIFY(sentence);
    QVERIFY(bold);
    QVERIFY(list);
    QVERIFY(picture);
    // A word from the fragment's table must reach the plain text of the read-back document.
    QVERIFY(back.toPlainText().contains(QStringLiteral("Класс")));
}

void TestOffice::fragmentsDoNotLeaveEmptyParagraphs()
{
    WordDocument doc;
    doc.addHeading(1, QStringLiteral("А"));
    // The first fragment ends with \par and the second does not. Neither may add an empty block,
    // so exactly four blocks remain.
    doc.addRtf("{\\rtf1 one\\par}");
    doc.addRtf("{\\rtf1 two}");
    doc.addHeading(2, QStringLiteral("Б"));
    QStringList texts;
    for (QTextBlock b = doc.document()->begin(); b.isValid(); b = b.next())
        texts << b.text();
    QCOMPARE(texts, QStringList({QStringLiteral("А"), QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("Б")}));
    QCOMPARE(doc.paragraphCount(), 4);
    // Nothing of the heading's format runs into the fragment after it.
    QCOMPARE(doc.document()->findBlockByNumber(1).blockFormat().headingLevel(), 0);
}

void TestOffice::damagedFragmentKeepsWhatWasRead_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("leftOut"); // what the document says was left out
    QTest::newRow("damaged") << QByteArray("{\\rtf1 {\\b \\'e0\\'e1") << QStringLiteral("документ оборван");
    QByteArray table;
    // 1100 rows of 8 cells each, 8800 cells in all, each row a full \trowd to \row group. The
    // export is expected to keep the text before the table and to report table rows as left out.
    for (int r = 0; r < 1100; ++r)
        table += "\\trowd" + QByteArray("\\cellx1000").repeated(8) + "\\intbl " + QByteArray("x\\cell ").repeated(8) + "\\row ";
    QTest::newRow("a table over the cells of a table")
        << QByteArray("{\\rtf1 \\'e0\\'e1\\par " + table + "}") << QStringLiteral("строки таблиц");
}

// What a fragment held beyond what could be read is not dropped without a word: the
// exported document says so where the fragment ends.
void TestOffice::damagedFragmentKeepsWhatWasRead()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, leftOut);
    WordDocument doc;
    QString error;
    // addRtf reports the failure by returning false and filling error, yet what was read before
    // the break stays in the document.
    QVERIFY(!doc.addRtf(rtf, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(doc.document()->toPlainText().contains(QStringLiteral("аб")));
    // The note about what was left out is the last block right after the fragment. A heading added
    // next must become the new last block, so the note does not take in later content.
    const QString note = doc.document()->lastBlock().text();
    QVERIFY2(note.contains(QStringLiteral("не полностью")) && note.contains(leftOut), qPrintable(note));
    doc.addHeading(1, QStringLiteral("дальше"));
    QCOMPARE(doc.document()->lastBlock().text(), QStringLiteral("дальше"));
}

// Texts kept as plain Windows-1251 text rather than RTF: shown as typed, line by line.
void TestOffice::plainTextGoesInAsParagraphs()
{
    WordDocument doc;
    doc.addHeading(3, QStringLiteral("1.1.1. Блок"));
    QString error;
    // The input is not RTF. It must be accepted without error, with each line becoming one
    // paragraph, and the brace group in it kept as literal text rather than read as bold.
    QVERIFY(doc.addRtf("\xcf\xe5\xf0\xe2\xe0\xff \xf1\xf2\xf0\xee\xea\xe0\r\n"
                       "{\\b not a group}\r\n", &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    doc.addHeading(3, QStringLiteral("1.1.2. Дальше"));
    QStringList texts;
    for (QTextBlock b = doc.document()->begin(); b.isValid(); b = b.next())
        texts << b.text();
    QCOMPARE(texts, QStringList({QStringLiteral("1.1.1. Блок"), QStringLiteral("Первая строка"),
                                 QStringLiteral("{\\b not a group}"), QStringLiteral("1.1.2. Дальше")}));
    // The text is body text, not part of the heading before it.
    QCOMPARE(doc.document()->findBlockByNumber(1).blockFormat().headingLevel(), 0);
    QTextDocument back;
    // The plain text must also survive the trip through toRtf and readRtf.
    QVERIFY(qw::readRtf(doc.toRtf(), &back));
    QVERIFY(back.toPlainText().contains(QStringLiteral("Первая строка")));
}

void TestOffice::saveReplacesWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DiagM.doc"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file is 100000 bytes. Comparing the whole new file with toRtf proves that no
        // tail of the old contents is left beyond the new length.
        old.write(QByteArray(100000, 'x'));
    }
    WordDocument doc;
    doc.addPicture(chart());
    QString error;
    QVERIFY2(doc.save(path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), doc.toRtf());
}

void TestOffice::saveFailsCleanly()
{
    QTemporaryDir dir;
    // The parent folders do not exist, so the save must fail, name the path in its error and leave
    // no file behind.
    const QString path = dir.filePath(QStringLiteral("missing/folder/out.rtf"));
    WordDocument doc;
    doc.addHeading(1, QStringLiteral("x"));
    QString error;
    QVERIFY(!doc.save(path, &error));
    QVERIFY(error.contains(path));
    QVERIFY(!QFile::exists(path));
}

// The disk fills while a document replaces the one saved before: that one stays and the
// user reads why.
void TestOffice::saveToAFullDiskKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DiagM.doc"));
    WordDocument old;
    old.addHeading(1, QStringLiteral("Прошлая диагностика"));
    QString error;
    QVERIFY2(old.save(path, &error), qPrintable(error));
    const QByteArray before = old.toRtf();

    WordDocument doc;
    doc.addPicture(chart());
    // The save runs under a file size limit of the old file's size plus 20 bytes. The lambda
    // returns an empty string on success or the save's reason otherwise. fullDiskFault gets that
    // run, the path and the old bytes, and the test passes only when it returns an empty string.
    const qw::test::LimitedRun run = qw::test::underFileSizeLimit(before.size() + 20, [&] {
        QString why;
        return doc.save(path, &why) ? QString() : why;
    });
    const QString fault = qw::test::fullDiskFault(run, path, before);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestOffice::openMissingFile()
{
    // An empty path, a path that does not exist and a folder must each be refused with false.
    QVERIFY(!qw::openWithDesktop(QString()));
    QVERIFY(!qw::openWithDesktop(QStringLiteral("/nonexistent/file.rtf")));
    QTemporaryDir dir;
    QVERIFY(!qw::openWithDesktop(dir.path())); // a folder is no document
}

// The written file opened by a real word processor: headings must come out
// as headings, the text intact; a page image is left for a person to see.
void TestOffice::libreOfficeShowsHeadings()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // Without soffice on the path the test is skipped rather than failed.
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");

    const QString dir = artifactDir();
    const QString rtfPath = dir + QStringLiteral("/programme.rtf");
    std::unique_ptr<WordDocument> doc(buildProgramme());
    QVERIFY(doc->save(rtfPath));

    // A fresh temporary directory is passed as the office profile for the conversions, and log
    // collects their output for the failure messages.
    QTemporaryDir profile;
    QString log;
    auto convert = [&](const QString& format) {
        return qw::test::officeConvert(soffice, rtfPath, format, dir, profile.path(), &log);
    };
    QElapsedTimer timer;
    timer.start();

    // Flat document XML: headings are text:h with their outline level.
    QVERIFY2(convert(QStringLiteral("fodt")) == dir + QStringLiteral("/programme.fodt"), qPrintable(log));
    QFile fodt(dir + QStringLiteral("/programme.fodt"));
    QVERIFY(fodt.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&fodt);
    QStringList headings;
    QString body;
    // Only start elements are examined. name() is the local name, so text:h and text:p match
    // without their prefix. readElementText with IncludeChildElements gathers text from nested
    // spans and moves the reader to the element's end.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("h")) {
            // Each heading is recorded as outline level, colon, text, the same form
            // documentReadsBack uses, so the two expected lists match.
            const QString level = xml.attributes().value(QLatin1String("text:outline-level")).toString();
            headings << level + QLatin1Char(':') + xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == QLatin1String("p")) {
            body += xml.readElementText(QXmlStreamReader::IncludeChildElements) + QLatin1Char('\n');
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(headings, QStringList({QStringLiteral("1:1. Целевой раздел"), QStringLiteral("2:1.1. Пояснительная записка"),
                                    QStringLiteral("3:1.1.1. Цели и задачи"), QStringLiteral("3:1.1.2. Диаграмма")}));
    QVERIFY2(body.contains(kSentence), qPrintable(body));
    QVERIFY(body.contains(QStringLiteral("первый пункт")));
    QVERIFY(body.contains(QStringLiteral("Класс")));
    // 34 is plain digits in the fragment's second table row, so finding it shows that table cells
    // reach the body.
    QVERIFY(body.contains(QStringLiteral("34")));

    // PDF and an image of its first page, to be looked at.
    const QString pdf = dir + QStringLiteral("/programme.pdf");
    QVERIFY2(convert(QStringLiteral("pdf")) == pdf, qPrintable(log));
    // The page image and the PDF text checks run only when pdftoppm and pdftotext are installed.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        // Renders only page 1 at 60 dpi. -singlefile drops the page number from the output name,
        // so the file is programme-page1.png.
        qw::test::runOutside(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                          QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                          QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                                          dir + QStringLiteral("/programme-page1")});
        QVERIFY(QFile::exists(dir + QStringLiteral("/programme-page1.png")));
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        // With - as the output, pdftotext writes the text to standard output, which runOutside
        // returns in output.
        const qw::test::OutsideRun text = qw::test::runOutside(
            QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")}, 20000);
        QCOMPARE(text.exitCode, 0);
        const QString pdfText = QString::fromUtf8(text.output);
        QVERIFY2(pdfText.contains(QStringLiteral("Пояснительная записка")), qPrintable(pdfText));
        QVERIFY(pdfText.contains(QStringLiteral("педагогическим")));
    }
    qInfo("LibreOffice conversions took %lld ms; page image in %s", qlonglong(timer.elapsed()), qPrintable(dir));
}

QTEST_MAIN(TestOffice)
#include "tst_office.moc"
