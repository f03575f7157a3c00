#include "platform/richtext/RichEdit.h"

#include "platform/richtext/CodePage.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace qw {

const QString RichEdit::RtfMimeType = QStringLiteral("text/rtf");
const QString RichEdit::RtfMimeTypeAlt = QStringLiteral("application/rtf");

RichEdit::RichEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
}

bool RichEdit::loadRtf(const QByteArray& data, QString* error)
{
    if (error)
        error->clear();
    if (!looksLikeRtf(data)) {
        setPlainText(CodePage::decode(CodePage::Cyrillic, data));
        document()->setModified(false);
        return true;
    }
    const bool ok = readRtf(data, document(), error);
    moveCursor(QTextCursor::Start);
    return ok;
}

QByteArray RichEdit::saveRtf(const RtfWriteOptions& options) const
{
    return writeRtf(*document(), options);
}

bool RichEdit::hasText() const
{
    const QString text = document()->toPlainText();
    for (QChar c : text) {
        if (c != QLatin1Char('\n') && c != QChar::ParagraphSeparator)
            return true;
    }
    return false;
}

QTextCharFormat RichEdit::selectionAttributes() const
{
    return currentCharFormat();
}

void RichEdit::setSelectionAttributes(const QTextCharFormat& format)
{
    mergeCurrentCharFormat(format);
}

QFont RichEdit::selectionFont() const
{
    return currentCharFormat().font().resolve(document()->defaultFont());
}

void RichEdit::setSelectionFont(const QFont& font)
{
    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    mergeCurrentCharFormat(format);
}

void RichEdit::appendLine(const QString& text, const QTextCharFormat& format)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    if (cursor.block().length() > 1)
        cursor.insertBlock();
    // The line takes the given attributes and nothing of the text before it.
    cursor.insertText(text, format);
    cursor.insertBlock(cursor.blockFormat(), format);
    cursor.endEditBlock();
}

bool RichEdit::insertRtf(const QByteArray& rtf, QString* error)
{
    QTextCursor cursor = textCursor();
    const bool ok = qw::insertRtfOrText(cursor, rtf, error);
    setTextCursor(cursor);
    return ok;
}

void takeOutOfLists(QTextCursor cursor)
{
    QTextDocument* document = cursor.document();
    QTextBlock first = document->findBlock(cursor.selectionStart());
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    cursor.beginEditBlock();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (QTextList* list = block.textList()) {
            list->remove(block);
            QTextCursor c(block);
            QTextBlockFormat bf = c.blockFormat();
            bf.setIndent(0);
            c.setBlockFormat(bf);
        }
        if (block == last)
            break;
    }
    cursor.endEditBlock();
}

void RichEdit::setNumberingOff()
{
    takeOutOfLists(textCursor());
}

QMimeData* RichEdit::createMimeDataFromSelection() const
{
    QMimeData* data = QTextEdit::createMimeDataFromSelection();
    const QTextCursor cursor = textCursor();
    if (data && cursor.hasSelection()) {
        const QByteArray rtf = writeRtf(cursor);
        data->setData(RtfMimeType, rtf);
        data->setData(RtfMimeTypeAlt, rtf);
    }
    return data;
}

bool RichEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasFormat(RtfMimeType) || source->hasFormat(RtfMimeTypeAlt)
        || QTextEdit::canInsertFromMimeData(source);
}

void RichEdit::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !source)
        return;
    if (acceptRichText()) {
        for (const QString& type : {RtfMimeType, RtfMimeTypeAlt}) {
            if (!source->hasFormat(type))
                continue;
            const QByteArray rtf = source->data(type);
            if (!looksLikeRtf(rtf))
                continue;
            QTextCursor cursor = textCursor();
            qw::insertRtf(cursor, rtf);
            setTextCursor(cursor);
            ensureCursorVisible();
            return;
        }
    }
    QTextEdit::insertFromMimeData(source);
}

} // namespace qw
