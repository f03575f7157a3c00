/*
 * Builds a word-processor document inside a QTextDocument, with one item per paragraph, and writes
 * it as RTF. Each add method first calls startParagraph, so no two items share a paragraph. It
 * then appends at the document's end through a fresh cursor. Pictures become numbered image
 * resources of the document. save writes the bytes of toRtf through writeWholeFile.
 */
#include "platform/office/WordDocument.h"

#include "platform/richtext/Rtf.h"
#include "platform/text/WholeFile.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace qw {

namespace {

// Point sizes for heading levels 1 to 3, indexed by level minus one.
constexpr double kHeadingPoints[] = {16, 14, 13};

} // namespace

WordDocument::WordDocument()
    : m_doc(std::make_unique<QTextDocument>())
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(12);
    m_doc->setDefaultFont(font);
    m_doc->setUndoRedoEnabled(false);
}

WordDocument::~WordDocument() = default;

QTextDocument* WordDocument::document() const
{
    return m_doc.get();
}

int WordDocument::paragraphCount() const
{
    return m_doc->blockCount();
}

// Every item starts a paragraph of its own in plain formatting, so nothing
// of a heading or a fragment runs into what follows.
void WordDocument::startParagraph()
{
    QTextCursor cursor(m_doc.get());
    cursor.movePosition(QTextCursor::End);
    // A fresh document already holds one empty block, so the first item reuses it and only resets
    // its format, leaving no blank first paragraph.
    if (!m_empty)
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    else
        cursor.setBlockFormat(QTextBlockFormat());
    m_empty = false;
}

void WordDocument::addHeading(int level, const QString& text)
{
    // Out-of-range levels are pulled into 1..3 (0 becomes 1, 7 becomes 3), so the point-size index
    // below stays in range.
    level = std::clamp(level, 1, 3);
    startParagraph();
    QTextCursor cursor(m_doc.get());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat bf;
    bf.setHeadingLevel(level);
    bf.setTopMargin(16);
    bf.setBottomMargin(4);
    cursor.setBlockFormat(bf);
    QTextCharFormat cf;
    cf.setFontFamilies({QStringLiteral("Arial")});
    cf.setFontPointSize(kHeadingPoints[level - 1]);
    cf.setFontWeight(QFont::Bold);
    if (level == 2)
        cf.setFontItalic(true);
    cursor.insertText(text, cf);
}

bool WordDocument::addRtf(const QByteArray& rtf, QString* error)
{
    startParagraph();
    QTextCursor cursor(m_doc.get());
    cursor.movePosition(QTextCursor::End);
    QString why;
    const bool ok = insertRtfOrText(cursor, rtf, &why);
    if (error)
        *error = why;
    // What the document could not take in is said in it, where the reader looks.
    if (!ok)
        insertOmissionNote(cursor, why);
    // A fragment that ends with a paragraph mark leaves an empty paragraph;
    // the next item opens its own.
    cursor.movePosition(QTextCursor::End);
    const QTextBlock last = cursor.block();
    // length() counts the block's closing separator, so 1 means an empty paragraph. It is merged
    // away only when a previous block exists, is not in a table and shares the current frame, so a
    // table or frame boundary is never joined.
    if (last.length() == 1 && last.previous().isValid()) {
        QTextCursor prev(last.previous());
        if (!prev.currentTable() && prev.currentFrame() == cursor.currentFrame())
            cursor.deletePreviousChar();
    }
    return ok;
}

void WordDocument::addPicture(const QImage& image, const QSizeF& size)
{
    if (image.isNull())
        return;
    startParagraph();
    // The counter gives every picture its own resource name, so a later picture never replaces an
    // earlier one's image.
    const QString name = QStringLiteral("office-picture:%1").arg(++m_pictures);
    m_doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    // A width or height that is not positive falls back to the image's own pixel size, each side
    // on its own.
    f.setWidth(size.width() > 0 ? size.width() : image.width());
    f.setHeight(size.height() > 0 ? size.height() : image.height());
    QTextCursor cursor(m_doc.get());
    cursor.movePosition(QTextCursor::End);
    cursor.insertImage(f);
}

QByteArray WordDocument::toRtf() const
{
    RtfWriteOptions options;
    options.headingStyles = true;
    return writeRtf(*m_doc, options);
}

bool WordDocument::save(const QString& fileName, QString* error) const
{
    // An empty optional means the whole file was written; otherwise it holds the failure message.
    if (const std::optional<QString> failure = writeWholeFile(fileName, toRtf())) {
        if (error)
            *error = *failure;
        return false;
    }
    if (error)
        error->clear();
    return true;
}

} // namespace qw
