// What the rich edit takes in (paste, drop, typing) always reads back whole once saved, a
// stored text read only in part is never saved shorter, and a paste opens nothing its
// markup names.
#include "DocDump.h"

#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RtfReader.h"
#include "platform/ui/Messages.h"

#include "tests/support/OfficeRtf.h"
#include "tests/support/RecordPrompts.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <functional>
#include <memory>

using qw::RichEdit;

namespace {

class PastingEdit : public RichEdit {
public:
    using RichEdit::insertFromMimeData;
};

// An RTF table of `rows` x `columns` whose cells say where they are ("r12c3").
QByteArray rtfTable(int rows, int columns, const QByteArray& tag = "r")
{
    QByteArray row = "\\trowd";
    for (int c = 1; c <= columns; ++c)
        row += "\\cellx" + QByteArray::number(c * 1000);
    QByteArray out;
    for (int r = 0; r < rows; ++r) {
        out += row + "\\pard\\intbl ";
        for (int c = 0; c < columns; ++c)
            out += tag + QByteArray::number(r) + "c" + QByteArray::number(c) + "\\cell ";
        out += "\\row\r\n";
    }
    return out + "\\pard ";
}

QByteArray rtfDocument(const QByteArray& body)
{
    return "{\\rtf1\\ansi\\ansicpg1251 " + body + "}";
}

// A photo-sized picture that compresses well, so that tests stay quick.
QImage photo(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, Qt::darkBlue);
    g.setColorAt(1, Qt::yellow);
    p.fillRect(img.rect(), g);
    p.end();
    return img;
}

QByteArray encoded(const QImage& img, const char* format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format, 60);
    return data;
}

QByteArray rtfPicture(const QImage& img)
{
    return "{\\pict\\jpegblip\\picw" + QByteArray::number(img.width()) + "\\pich" + QByteArray::number(img.height())
        + " " + encoded(img, "JPEG").toHex() + "}";
}

struct Picture {
    QSizeF shown;
    QSize pixels;
};

QList<Picture> pictures(const QTextDocument& doc)
{
    QList<Picture> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat cf = it.fragment().charFormat();
            if (!cf.isImageFormat())
                continue;
            const QTextImageFormat f = cf.toImageFormat();
            const QVariant r = doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
            out << Picture{QSizeF(f.width(), f.height()), r.value<QImage>().size()};
        }
    }
    return out;
}

// What a person compares in a text: its characters, its tables' shapes and its pictures.
QString shape(const QTextDocument& doc)
{
    QStringList parts;
    for (QTextFrame* f : doc.rootFrame()->childFrames()) {
        if (auto* t = qobject_cast<QTextTable*>(f))
            parts << QStringLiteral("table %1x%2").arg(t->rows()).arg(t->columns());
    }
    for (const Picture& p : pictures(doc))
        parts << QStringLiteral("picture %1x%2 shown %3x%4")
                     .arg(p.pixels.width())
                     .arg(p.pixels.height())
                     .arg(p.shown.width())
                     .arg(p.shown.height());
    const QString text = doc.toPlainText();
    parts << QStringLiteral("%1 characters, checksum %2")
                 .arg(text.size())
                 .arg(qChecksum(QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)));
    return parts.join(QLatin1Char('\n'));
}

std::shared_ptr<QMimeData> rtfMime(const QByteArray& rtf)
{
    auto mime = std::make_shared<QMimeData>();
    mime->setData(RichEdit::RtfMimeType, rtf);
    mime->setText(QStringLiteral("plain"));
    return mime;
}

std::shared_ptr<QMimeData> textMime(const QString& text)
{
    auto mime = std::make_shared<QMimeData>();
    mime->setText(text);
    return mime;
}

std::shared_ptr<QMimeData> htmlMime(const QString& html)
{
    auto mime = std::make_shared<QMimeData>();
    mime->setHtml(html);
    mime->setText(QStringLiteral("x"));
    return mime;
}

bool refusedTo(const QList<qw::Prompt>& prompts, const QString& what)
{
    for (const qw::Prompt& p : prompts) {
        if (p.text.contains(what))
            return true;
    }
    return false;
}

bool refused(const QList<qw::Prompt>& prompts)
{
    return refusedTo(prompts, QStringLiteral("не выполнена"));
}

using Mime = std::shared_ptr<QMimeData>;
using MimeList = QList<Mime>;
using Check = std::function<bool(const QTextDocument&)>;

} // namespace

Q_DECLARE_METATYPE(Mime)
Q_DECLARE_METATYPE(MimeList)
Q_DECLARE_METATYPE(Check)

class TestReadBack : public QObject {
    Q_OBJECT

    QList<qw::Prompt> m_prompts;

private slots:
    void init() { qw::test::recordPrompts(m_prompts); }
    void cleanup() { qw::Messages::setPromptHandler({}); }

    void pasteReadsBackWhole_data();
    void pasteReadsBackWhole();
    void newParagraphAtTheLimitIsRefused();
    void textReadInPartIsNeverSavedShorter_data();
    void textReadInPartIsNeverSavedShorter();
    void pasteOpensNoFile_data();
    void pasteOpensNoFile();
    void pasteAsksBeforeLeavingOut_data();
    void pasteAsksBeforeLeavingOut();
};

void TestReadBack::pasteReadsBackWhole_data()
{
    QTest::addColumn<MimeList>("pastes");
    // Holds after each paste that went in: what was pasted is all there.
    QTest::addColumn<Check>("whole");

    const auto hasCell = [](const QString& text) {
        return Check([text](const QTextDocument& doc) { return !doc.find(text).isNull(); });
    };
    const QByteArray table700 = rtfTable(700, 8);
    QTest::newRow("three tables of 700x8")
        << MimeList{rtfMime(rtfDocument(table700)), rtfMime(rtfDocument(table700)), rtfMime(rtfDocument(table700))}
        << hasCell(QStringLiteral("r699c7"));
    QTest::newRow("a table of 1100x8") << MimeList{rtfMime(rtfDocument(rtfTable(1100, 8)))}
                                       << hasCell(QStringLiteral("r1099c7"));
    QStringList lines;
    for (int i = 0; i < 100500; ++i)
        lines << QStringLiteral("строка %1").arg(i);
    QTest::newRow("100,500 lines of plain text") << MimeList{textMime(lines.join(QLatin1String("\r\n")))}
                                                 << hasCell(QStringLiteral("строка 100499"));
    // A 24-megapixel photo holds more pixels than a picture may: it goes in scaled down, shown
    // at its own size.
    const QImage big = photo(6000, 4000);
    QTest::newRow("a 24-megapixel photo")
        << MimeList{rtfMime(rtfDocument("a" + rtfPicture(big) + "b"))} << Check([](const QTextDocument& doc) {
               const QList<Picture> p = pictures(doc);
               return p.size() == 1 && p[0].shown == QSizeF(6000, 4000) && !p[0].pixels.isEmpty();
           });
}

// Paste, save, load what was saved: the text comes back as the editor showed it. A paste
// the text could not read back whole is refused with a message and changes nothing; one
// that went in is there whole.
void TestReadBack::pasteReadsBackWhole()
{
    QFETCH(MimeList, pastes);
    QFETCH(Check, whole);
    PastingEdit edit;
    edit.resize(600, 400);
    for (const auto& mime : pastes) {
        const QString before = shape(*edit.document());
        m_prompts.clear();
        QTextCursor end(edit.document());
        end.movePosition(QTextCursor::End);
        edit.setTextCursor(end);
        edit.insertFromMimeData(mime.get());
        if (refused(m_prompts)) {
            QCOMPARE(shape(*edit.document()), before);
        } else {
            QVERIFY2(whole(*edit.document()), qPrintable(shape(*edit.document())));
        }
    }
    const QByteArray saved = edit.saveRtf();
    RichEdit again;
    QString error;
    QVERIFY2(again.loadRtf(saved, &error), qPrintable(error));
    QCOMPARE(shape(*again.document()), shape(*edit.document()));
}

// Enter on a text with as many paragraphs as the reader takes adds none: the message says
// why, and the text saved reads back whole.
void TestReadBack::newParagraphAtTheLimitIsRefused()
{
    RichEdit edit;
    edit.resize(600, 400);
    QVERIFY(edit.loadRtf(QByteArray("line\r\n").repeated(qw::RtfReader::MaxParagraphs - 1) + "last"));
    QCOMPARE(edit.document()->blockCount(), int(qw::RtfReader::MaxParagraphs));
    edit.moveCursor(QTextCursor::End);
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClicks(&edit, QStringLiteral("x"));
    QCOMPARE(edit.document()->blockCount(), int(qw::RtfReader::MaxParagraphs));
    QVERIFY(refusedTo(m_prompts, QStringLiteral("Абзац не добавлен")));
    RichEdit again;
    QString error;
    QVERIFY2(again.loadRtf(edit.saveRtf(), &error), qPrintable(error));
    QCOMPARE(shape(*again.document()), shape(*edit.document()));
}

void TestReadBack::textReadInPartIsNeverSavedShorter_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("said");
    QTest::newRow("a table over the cells of a table") << rtfDocument(rtfTable(1100, 8) + "end")
                                                        << QStringLiteral("строки таблиц");
    const QByteArray table700 = rtfTable(700, 8);
    QTest::newRow("three tables over the cells of a text")
        << rtfDocument(table700 + "\\par " + table700 + "\\par " + table700 + "end") << QStringLiteral("строки таблиц");
    QTest::newRow("100,500 paragraphs") << rtfDocument(QByteArray("line\\par ").repeated(100500))
                                        << QStringLiteral("более 100000 абзацев");
    QTest::newRow("a picture over the pixels of a picture") << rtfDocument("a" + rtfPicture(photo(6000, 4000)) + "b")
                                                            << QStringLiteral("уменьшенными");
    QTest::newRow("a picture in a form not read")
        << rtfDocument("a{\\pict\\wmetafile8 0100090000}b") << QStringLiteral("рисунки, которые не удалось прочитать");
    QTest::newRow("a damaged text") << QByteArray("{\\rtf1 {\\b \\'e0\\'e1") << QStringLiteral("документ оборван");
    QTest::newRow("headers, footers and a comment") << qw::test::officeRtf(QStringLiteral("beside.rtf"))
                                                    << QStringLiteral("колонтитулы (2); примечания (1)");
    QTest::newRow("a table in a cell") << qw::test::officeRtf(QStringLiteral("nested.rtf"))
                                       << QStringLiteral("ячейки вложенных таблиц (2)");
    QTest::newRow("hidden text, a deletion and a link") << qw::test::officeRtf(QStringLiteral("review.rtf"))
                                                        << QStringLiteral("адреса ссылок (1)");
    QTest::newRow("a title page's header and footer") << qw::test::officeRtf(QStringLiteral("wp-titlepage.rtf"))
                                                      << QStringLiteral("колонтитулы (4)");
}

// A stored text that reads back only in part opens read-only, says what was left out, and
// whatever saves it writes back the stored text unchanged, typed keys and all.
void TestReadBack::textReadInPartIsNeverSavedShorter()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, said);
    RichEdit edit;
    edit.resize(600, 400);
    QVERIFY(!edit.loadRtf(stored));
    QCOMPARE(m_prompts.size(), 1);
    QVERIFY2(m_prompts[0].text.contains(said), qPrintable(m_prompts[0].text));
    QVERIFY(edit.isReadOnly());
    QCOMPARE(edit.saveRtf(), stored);
    QTest::keyClicks(&edit, QStringLiteral("x"));
    QTest::keyClick(&edit, Qt::Key_Delete);
    QCOMPARE(edit.saveRtf(), stored);

    // What it shows is its own again once the edit holds other text.
    edit.clear();
    QVERIFY(!edit.isReadInPart());
    QVERIFY(edit.saveRtf() != stored);
}

void TestReadBack::pasteOpensNoFile_data()
{
    QTest::addColumn<Mime>("mime");
    QTest::addColumn<QList<QSize>>("pictures"); // pixels of the pictures that come in

    static QTemporaryDir files;
    const QString local = files.filePath(QStringLiteral("local.png"));
    photo(12, 10).save(local);
    const QString img = QStringLiteral("a<img src=\"%1\">b");
    QTest::newRow("a local picture") << htmlMime(img.arg(QUrl::fromLocalFile(local).toString())) << QList<QSize>{};
    QTest::newRow("a local picture by path") << htmlMime(img.arg(local)) << QList<QSize>{};
    QTest::newRow("a device") << htmlMime(img.arg(QStringLiteral("file:///dev/zero"))) << QList<QSize>{};
    QTest::newRow("a missing file")
        << htmlMime(img.arg(QUrl::fromLocalFile(files.filePath(QStringLiteral("none.png"))).toString()))
        << QList<QSize>{};
    QTest::newRow("a style sheet on a device")
        << htmlMime(QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"file:///dev/zero\">"
                                   "</head><body>a</body></html>"))
        << QList<QSize>{};
    const QString inline7x5 = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(encoded(photo(7, 5), "PNG").toBase64());
    QTest::newRow("an inline picture") << htmlMime(img.arg(inline7x5)) << QList<QSize>{QSize(7, 5)};
    QTest::newRow("an inline picture and a device")
        << htmlMime(img.arg(inline7x5) + img.arg(QStringLiteral("file:///dev/zero"))) << QList<QSize>{QSize(7, 5)};
    // Only the forms photos and screenshots come in are decoded: the reader of another form
    // may follow what its data names, as a drawing's linked pictures.
    QTest::newRow("an inline picture of another form")
        << htmlMime(img.arg(QStringLiteral("data:image/x-xpixmap;base64,") +
                            QString::fromLatin1(encoded(photo(6, 3), "XPM").toBase64())))
        << QList<QSize>{};
    auto image = std::make_shared<QMimeData>();
    image->setImageData(photo(9, 4));
    QTest::newRow("the clipboard's own picture") << image << QList<QSize>{QSize(9, 4)};
}

// Pasted markup brings only the pictures it carries itself: it never opens a file, device
// or URL it names, and what came in is saved and read back.
void TestReadBack::pasteOpensNoFile()
{
    QFETCH(Mime, mime);
    QFETCH(QList<QSize>, pictures);
    PastingEdit edit;
    edit.resize(600, 400);
    edit.show();
    QElapsedTimer timer;
    timer.start();
    edit.insertFromMimeData(mime.get());
    QApplication::processEvents(); // painting asks for the pictures too
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    QList<QSize> shown;
    for (const Picture& p : ::pictures(*edit.document()))
        shown << p.pixels;
    QCOMPARE(shown, pictures);
    RichEdit again;
    QVERIFY(again.loadRtf(edit.saveRtf()));
    QCOMPARE(shape(*again.document()), shape(*edit.document()));
}


void TestReadBack::pasteAsksBeforeLeavingOut_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("pasted"); // empty when nothing goes in

    const QString beside = QStringLiteral("колонтитулы (2); примечания (1)");
    QTest::newRow("comment declined") << QStringLiteral("beside.rtf") << int(QMessageBox::Cancel) << beside << QString();
    QTest::newRow("comment agreed") << QStringLiteral("beside.rtf") << int(QMessageBox::Ok) << beside
                                    << QStringLiteral("С примечанием конец.");
    QTest::newRow("nested table declined") << QStringLiteral("nested.rtf") << int(QMessageBox::Cancel)
                                           << QStringLiteral("ячейки вложенных таблиц (2)") << QString();
    const QString review =
        QStringLiteral("скрытый текст (1); текст, удалённый при рецензировании (1); адреса ссылок (1)");
    QTest::newRow("office suite's hidden text, deletion and link declined")
        << QStringLiteral("review.rtf") << int(QMessageBox::Cancel) << review << QString();
    QTest::newRow("word processor's hidden text, deletion and link agreed")
        << QStringLiteral("wp-review.rtf") << int(QMessageBox::Ok) << review
        << QStringLiteral("Правка: Вставка осталось.");
}

// A paste of a text holding what the editor leaves out says so before it goes in: declined,
// the text stays as it was; agreed, the rest goes in.
void TestReadBack::pasteAsksBeforeLeavingOut()
{
    QFETCH(QString, file);
    QFETCH(int, answer);
    QFETCH(QString, said);
    QFETCH(QString, pasted);
    qw::test::recordPrompts(m_prompts, &answer);
    PastingEdit edit;
    edit.resize(600, 400);
    edit.insertPlainText(QStringLiteral("было "));
    const Mime mime = rtfMime(qw::test::officeRtf(file));
    edit.insertFromMimeData(mime.get());
    QCOMPARE(m_prompts.size(), 1);
    QCOMPARE(m_prompts[0].caption, QStringLiteral("Запрос"));
    QVERIFY2(m_prompts[0].text.contains(said), qPrintable(m_prompts[0].text));
    if (pasted.isEmpty())
        QCOMPARE(edit.toPlainText(), QStringLiteral("было "));
    else
        QVERIFY2(edit.toPlainText().contains(pasted), qPrintable(edit.toPlainText()));
}

int runTestReadBack(int argc, char** argv)
{
    TestReadBack t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_readback.moc"
