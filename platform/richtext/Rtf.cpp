#include "platform/richtext/Rtf.h"

#include "platform/richtext/CodePage.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QUrl>

namespace qw {

bool looksLikeRtf(const QByteArray& data)
{
    qsizetype i = 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

bool readRtf(const QByteArray& rtf, QTextDocument* doc, QString* error)
{
    if (!doc) {
        if (error)
            *error = QStringLiteral("Ошибка RTF: нет документа для чтения");
        return false;
    }
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    doc->clear();
    // One edit block: views lay the document out once, not per paragraph.
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    RtfReader reader(cursor, true);
    const bool ok = reader.read(rtf);
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
    if (error)
        *error = reader.errorString();
    return ok;
}

bool insertRtf(QTextCursor& cursor, const QByteArray& rtf, QString* error)
{
    if (cursor.isNull()) {
        if (error)
            *error = QStringLiteral("Ошибка RTF: нет места для вставки");
        return false;
    }
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    RtfReader reader(cursor, false);
    const bool ok = reader.read(rtf);
    cursor.endEditBlock();
    if (error)
        *error = reader.errorString();
    return ok;
}

bool insertRtfOrText(QTextCursor& cursor, const QByteArray& data, QString* error)
{
    if (looksLikeRtf(data) || cursor.isNull())
        return insertRtf(cursor, data, error);
    if (error)
        error->clear();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertText(CodePage::decode(CodePage::Cyrillic, data));
    cursor.endEditBlock();
    return true;
}

QByteArray writeRtf(const QTextDocument& doc, const RtfWriteOptions& options)
{
    return RtfWriter(doc, options).write();
}

QByteArray writeRtf(const QTextCursor& selection, const RtfWriteOptions& options)
{
    QTextDocument part;
    if (const QTextDocument* source = selection.document()) {
        part.setDefaultFont(source->defaultFont());
        part.setIndentWidth(source->indentWidth());
        QTextCursor(&part).insertFragment(selection.selection());
        copyImageResources(*source, &part);
    }
    return RtfWriter(part, options).write();
}

void copyImageResources(const QTextDocument& from, QTextDocument* to)
{
    if (!to || &from == to)
        return;
    for (QTextBlock block = to->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat cf = it.fragment().charFormat();
            if (!cf.isImageFormat())
                continue;
            const QUrl url(cf.toImageFormat().name());
            const QVariant image = from.resource(QTextDocument::ImageResource, url);
            if (image.isValid())
                to->addResource(QTextDocument::ImageResource, url, image);
        }
    }
}

} // namespace qw
