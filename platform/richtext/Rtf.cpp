/*
 * Entry points that move RTF into and out of QTextDocuments through RtfReader and RtfWriter, plus
 * a check of whether a document would read back whole. Reads replace the document or insert at a
 * cursor inside one edit block and pass on the reader's error text and omissions. Writing a
 * selection first copies it into a scratch document, together with the source's default font,
 * indent width and pictures. readBackRefusal estimates what the written RTF would cost the reader
 * and compares that with RtfReader's limits in a fixed order.
 */
#include "platform/richtext/Rtf.h"

#include "platform/richtext/CodePage.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QPixmap>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QUrl>

#include <algorithm>

namespace qw {

bool looksLikeRtf(const QByteArray& data)
{
    // Skips leading spaces, tabs, CR and LF, but no other whitespace. mid() returns fewer bytes
    // near the end, so data shorter than the tag compares unequal.
    qsizetype i = 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

bool readRtf(const QByteArray& rtf, QTextDocument* doc, QString* error, RtfOmissions* omitted)
{
    if (!doc) {
        if (error)
            *error = QStringLiteral("Ошибка RTF: нет документа для чтения");
        return false;
    }
    const bool undo = doc->isUndoRedoEnabled();
    // With undo off, the load leaves no undo history; the previous setting is restored afterwards,
    // and the fresh content is marked unmodified.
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
    // The error text is written whatever the result, so a successful read can overwrite it with
    // the reader's (possibly empty) message.
    if (error)
        *error = reader.errorString();
    if (omitted)
        *omitted = reader.omissions();
    return ok;
}

bool insertRtf(QTextCursor& cursor, const QByteArray& rtf, QString* error, RtfOmissions* omitted)
{
    if (cursor.isNull()) {
        if (error)
            *error = QStringLiteral("Ошибка RTF: нет места для вставки");
        return false;
    }
    cursor.beginEditBlock();
    // Removing the selection inside the same edit block makes the replacement undo as one step.
    cursor.removeSelectedText();
    RtfReader reader(cursor, false);
    const bool ok = reader.read(rtf);
    cursor.endEditBlock();
    if (error)
        *error = reader.errorString();
    if (omitted)
        *omitted = reader.omissions();
    return ok;
}

bool insertRtfOrText(QTextCursor& cursor, const QByteArray& data, QString* error, RtfOmissions* omitted)
{
    // A null cursor is handed to insertRtf only for its error message.
    if (looksLikeRtf(data) || cursor.isNull())
        return insertRtf(cursor, data, error, omitted);
    // Plain text counts as a full success: no error and no omissions.
    if (error)
        error->clear();
    if (omitted)
        *omitted = RtfOmissions();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // insertText turns each line feed into a paragraph break and uses the cursor's current
    // character format.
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
    // Without a source document the scratch document stays empty and writes as an empty RTF
    // document.
    QTextDocument part;
    if (const QTextDocument* source = selection.document()) {
        part.setDefaultFont(source->defaultFont());
        part.setIndentWidth(source->indentWidth());
        QTextCursor(&part).insertFragment(selection.selection());
        // insertFragment carries text and formats, but pictures are named resources and must be
        // copied separately. Walking the scratch document copies only the pictures the selection
        // actually uses.
        copyImageResources(*source, &part);
    }
    return RtfWriter(part, options).write();
}

void insertOmissionNote(QTextCursor& cursor, const QString& error)
{
    // A new paragraph is started unless the caret's block is empty, so the note always stands
    // alone. The italic dark-red format applies to the inserted words only.
    if (!cursor.block().text().isEmpty())
        cursor.insertBlock();
    QTextCharFormat f;
    f.setFontItalic(true);
    f.setForeground(Qt::darkRed);
    cursor.insertText(QStringLiteral("[Текст показан не полностью. %1]").arg(error), f);
}

QVariant ClosedTextDocument::loadResource(int, const QUrl&)
{
    // Resources added with addResource are found before this is called, so every other name
    // resolves to nothing.
    return {};
}

namespace {

// What a document costs the reader once written, counted as the reader counts it. Bytes of
// the written text are an upper bound: every character as \uN, every fragment and
// paragraph with all the words they may take, every picture as the hexadecimal digits of
// a PNG that compresses nothing.
struct ReadBackLoad {
    // Table cells summed over all tables.
    qint64 cells = 0;
    qint64 largestTable = 0;
    qint64 widestTable = 0;
    qint64 paragraphs = 0;
    // Decoded picture bytes at 4 per pixel, counted once for each use.
    qint64 pictureBytes = 0;
    // Largest estimated PNG size of a single picture.
    qint64 largestPicture = 0;
    // Estimated bytes of the written RTF.
    qint64 written = 0;

    // Counts add up and maxima take the larger value, as if `o` were inserted into this document.
    void add(const ReadBackLoad& o)
    {
        cells += o.cells;
        largestTable = std::max(largestTable, o.largestTable);
        widestTable = std::max(widestTable, o.widestTable);
        paragraphs += o.paragraphs;
        pictureBytes += o.pictureBytes;
        largestPicture = std::max(largestPicture, o.largestPicture);
        written += o.written;
    }
};

void countTables(QTextFrame* frame, ReadBackLoad& load)
{
    // Recurses into every child frame, so tables nested in cells count too. Each cell adds 160
    // written bytes; for example, a 10 × 20 table adds 200 cells and 32000 bytes.
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            const qint64 cells = qint64(table->rows()) * table->columns();
            load.cells += cells;
            load.largestTable = std::max(load.largestTable, cells);
            load.widestTable = std::max<qint64>(load.widestTable, table->columns());
            load.written += cells * 160;
        }
        countTables(child, load);
    }
}

ReadBackLoad readBackLoad(const QTextDocument& doc)
{
    ReadBackLoad load;
    countTables(doc.rootFrame(), load);
    load.paragraphs = doc.blockCount();
    // Allows 9 bytes per character for its longest written form and 400 per paragraph.
    load.written += qint64(doc.characterCount()) * 9 + qint64(doc.blockCount()) * 400;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // Every fragment adds 80, whether or not it is a picture.
            load.written += 80;
            const QTextCharFormat cf = it.fragment().charFormat();
            if (!cf.isImageFormat())
                continue;
            const QVariant resource = doc.resource(QTextDocument::ImageResource, QUrl(cf.toImageFormat().name()));
            QSize size;
            if (resource.typeId() == QMetaType::QImage)
                size = resource.value<QImage>().size();
            else if (resource.typeId() == QMetaType::QPixmap)
                size = resource.value<QPixmap>().size();
            // Example: a 100 × 50 picture gives 20000 bytes and a PNG estimate of 20000 + 50 + 20
            // + 1024 = 21094. Hexadecimal doubles that, and a fragment of n equal pictures counts
            // n times.
            const qint64 bytes = qint64(size.width()) * size.height() * 4;
            const qint64 png = bytes + size.height() + bytes / 1000 + 1024;
            const qint64 count = it.fragment().length();
            load.pictureBytes += bytes * count;
            load.largestPicture = std::max(load.largestPicture, png);
            load.written += 2 * png * count;
        }
    }
    return load;
}

QString megabytes(qint64 bytes)
{
    // Whole megabytes, rounded down: 5 MB plus one byte prints as 5.
    return QString::number(bytes >> 20);
}

} // namespace

QString readBackRefusal(const QTextDocument& doc, const QTextDocument* added)
{
    ReadBackLoad load = readBackLoad(doc);
    if (added)
        load.add(readBackLoad(*added));
    // The limits are checked in this order, and only the first one exceeded is reported; an empty
    // result means every count fits.
    if (load.widestTable > RtfReader::MaxColumns)
        return QStringLiteral("в таблице больше %1 столбцов").arg(RtfReader::MaxColumns);
    if (load.largestTable > RtfReader::MaxTableCells)
        return QStringLiteral("в таблице больше %1 ячеек").arg(RtfReader::MaxTableCells);
    if (load.cells > RtfReader::MaxDocumentCells)
        return QStringLiteral("в таблицах текста больше %1 ячеек").arg(RtfReader::MaxDocumentCells);
    if (load.paragraphs > RtfReader::MaxParagraphs)
        return QStringLiteral("в тексте больше %1 абзацев").arg(RtfReader::MaxParagraphs);
    if (load.largestPicture > RtfReader::MaxPictureSize)
        return QStringLiteral("рисунок больше %1 МБ").arg(megabytes(RtfReader::MaxPictureSize));
    if (load.pictureBytes > RtfReader::MaxDecodedImagesTotal)
        return QStringLiteral("рисунки текста больше %1 МБ").arg(megabytes(RtfReader::MaxDecodedImagesTotal));
    if (load.written > RtfReader::MaxInputSize)
        return QStringLiteral("текст с рисунками больше %1 МБ").arg(megabytes(RtfReader::MaxInputSize));
    return {};
}

void copyImageResources(const QTextDocument& from, QTextDocument* to)
{
    // Does nothing without a target or when both documents are the same. Only pictures the
    // target's text names are copied, and only those the source actually holds.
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
