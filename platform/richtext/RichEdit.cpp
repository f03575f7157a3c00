#include "platform/richtext/RichEdit.h"

#include "platform/richtext/CodePage.h"
#include "platform/richtext/RtfReader.h"
#include "platform/ui/Messages.h"

#include <QBuffer>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QUrl>

#include <functional>

namespace qw {

const QString RichEdit::RtfMimeType = QStringLiteral("text/rtf");
const QString RichEdit::RtfMimeTypeAlt = QStringLiteral("application/rtf");

namespace {

// The bytes an inline picture carries ("data:image/png;base64,..."); empty for any other name.
QByteArray inlinePictureData(const QString& name)
{
    if (!name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return {};
    const qsizetype comma = name.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {};
    const QString header = name.mid(5, comma - 5);
    const QStringView payload = QStringView(name).mid(comma + 1);
    if (!header.startsWith(QLatin1String("image/"), Qt::CaseInsensitive))
        return {};
    if (header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return QByteArray::fromBase64(payload.toLatin1());
    return QByteArray::fromPercentEncoding(payload.toLatin1());
}

// The form of a pasted picture when it is one that photos and screenshots come in, whose
// readers take nothing but the bytes given; null for any other form, whose reader may follow
// what its data names (a drawing's linked pictures).
const char* pastedPictureForm(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray form = QImageReader::imageFormat(&buffer);
    for (const char* allowed : {"png", "jpeg", "gif", "bmp"}) {
        if (form == allowed)
            return allowed;
    }
    return nullptr;
}

struct PictureNotes {
    int scaled = 0;
    int left = 0;

    QString text() const
    {
        QStringList parts;
        if (scaled > 0)
            parts << QStringLiteral("Рисунки уменьшены до размера, который текст может хранить: %1.").arg(scaled);
        if (left > 0)
            parts << QStringLiteral("Рисунки, которых нет во вставленных данных или которые не читаются, "
                                    "не вставлены: %1.")
                         .arg(left);
        return parts.join(QLatin1Char('\r'));
    }
};

// Pictures of pasted markup come in only when the markup carries them inline, decoded
// within the rules for pictures; a picture that names a file, device or URL is left out,
// never opened.
PictureNotes takeInlinePictures(QTextDocument& part)
{
    PictureNotes notes;
    qint64 budget = RtfReader::MaxDecodedImagesTotal;
    std::vector<int> images;
    for (QTextBlock block = part.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat()) {
                for (int i = 0; i < it.fragment().length(); ++i)
                    images.push_back(it.fragment().position() + i);
            }
        }
    }
    // From the end, so that removing one moves none still to be seen.
    for (auto at = images.rbegin(); at != images.rend(); ++at) {
        QTextCursor c(&part);
        c.setPosition(*at);
        c.setPosition(*at + 1, QTextCursor::KeepAnchor);
        QTextImageFormat f = c.charFormat().toImageFormat();
        const QByteArray data = inlinePictureData(f.name());
        const char* form = pastedPictureForm(data);
        QSize stored;
        const QImage image = form ? decodePicture(data, form, &stored, budget) : QImage();
        if (image.isNull()) {
            ++notes.left;
            c.removeSelectedText();
            continue;
        }
        budget -= qint64(image.width()) * image.height() * 4;
        if (stored != image.size())
            ++notes.scaled;
        const QString name = pictureName(data);
        part.addResource(QTextDocument::ImageResource, QUrl(name), image);
        if (f.width() <= 0 && f.height() <= 0) {
            f.setWidth(stored.width());
            f.setHeight(stored.height());
        }
        f.setName(name);
        c.setCharFormat(f);
    }
    return notes;
}

// Before it breaks a word that does not fit, the line breaker looks for the word's end on
// every line, so a run of characters without a space takes time growing with its square to
// show. A run longer than this is no word: while a text holds one, the edit breaks lines
// anywhere at its edge, which takes time in proportion to the text.
constexpr int kLongestWord = 256;

// Texts this small lay out fast whatever runs they hold.
constexpr qsizetype kSmallText = 16 * 1024;

bool hasRunLongerThanAWord(const QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (text.size() <= kLongestWord)
            continue;
        int run = 0;
        for (QChar c : text) {
            run = c.isSpace() ? 0 : run + 1;
            if (run > kLongestWord)
                return true;
        }
    }
    return false;
}

void refuse(const QString& what, const QString& why)
{
    Messages::warning(what + QStringLiteral(": ") + why
                      + QStringLiteral(".\rТакой текст после сохранения не прочитался бы целиком."));
}

} // namespace

RichEdit::RichEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    auto* doc = new ClosedTextDocument(this);
    doc->setDefaultFont(document()->defaultFont());
    setDocument(doc);
    // Any change after a load makes the content the editor's own again.
    connect(doc, &QTextDocument::contentsChanged, this, [this] {
        if (!m_loading)
            m_loaded.clear();
    });
}

bool RichEdit::loadRtf(const QByteArray& data, QString* error)
{
    if (error)
        error->clear();
    m_loading = true;
    m_loaded.clear();
    // The edit lays the text out as it goes in: a larger text goes in with lines broken
    // anywhere, the way that takes linear time whatever it holds, and gets its word breaks
    // back when it turns out to hold no run too long for them.
    if (data.size() > kSmallText) {
        document()->clear();
        setWordWrapMode(QTextOption::WrapAnywhere);
    }
    if (!looksLikeRtf(data)) {
        setPlainText(CodePage::decode(CodePage::Cyrillic, data));
        fitWrapToWords();
        document()->setModified(false);
        m_loading = false;
        return true;
    }
    QString why;
    const bool ok = readRtf(data, document(), &why);
    fitWrapToWords();
    moveCursor(QTextCursor::Start);
    m_loading = false;
    if (error)
        *error = why;
    if (!ok) {
        // Saved from here, the text would lose what was left out: it stays as stored.
        m_loaded = data;
        const QString state = isReadOnly() ? QString()
                                           : QStringLiteral("Текст открыт только для просмотра: при сохранении "
                                                            "он стал бы короче.\r");
        setReadOnly(true);
        Messages::warning(state + why);
    }
    return ok;
}

void RichEdit::fitWrapToWords()
{
    const QTextOption::WrapMode mode =
        hasRunLongerThanAWord(*document()) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode)
        setWordWrapMode(mode);
}

bool RichEdit::isReadInPart() const
{
    return !m_loaded.isEmpty();
}

QByteArray RichEdit::saveRtf(const RtfWriteOptions& options) const
{
    if (isReadInPart())
        return m_loaded;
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

bool RichEdit::insertChecked(QTextDocument& part, const std::function<bool(QTextCursor&)>& put,
                             const QString& notes)
{
    const QString refusal = readBackRefusal(*document(), &part);
    if (!refusal.isEmpty()) {
        refuse(QStringLiteral("Вставка не выполнена"), refusal);
        return false;
    }
    if (hasRunLongerThanAWord(part))
        setWordWrapMode(QTextOption::WrapAnywhere);
    QTextCursor cursor = textCursor();
    const bool ok = put(cursor);
    fitWrapToWords();
    setTextCursor(cursor);
    ensureCursorVisible();
    if (!notes.isEmpty())
        Messages::warning(notes);
    return ok;
}

bool RichEdit::insertRtf(const QByteArray& rtf, QString* error)
{
    // Read aside first: what would not read back whole is refused before the text changes.
    ClosedTextDocument part;
    part.setDefaultFont(document()->defaultFont());
    QTextCursor aside(&part);
    RtfOmissions omitted;
    QString why;
    qw::insertRtfOrText(aside, rtf, &why, &omitted);
    if (error)
        *error = why;
    if (omitted.tableRows > 0 || omitted.stopped) {
        refuse(QStringLiteral("Вставка не выполнена"), why);
        return false;
    }
    // What a word processor keeps beside the text (headers, comments, tables in cells, hidden
    // text, deletions not yet accepted, link addresses) does not come in: the user decides
    // before the text changes.
    if (omitted.headers > 0 || omitted.comments > 0 || omitted.nestedCells > 0 || omitted.hidden > 0
        || omitted.deleted > 0 || omitted.links > 0) {
        RtfOmissions beside;
        beside.headers = omitted.headers;
        beside.comments = omitted.comments;
        beside.nestedCells = omitted.nestedCells;
        beside.hidden = omitted.hidden;
        beside.deleted = omitted.deleted;
        beside.links = omitted.links;
        if (!Messages::askContinue(QStringLiteral("Во вставляемом тексте есть то, что в этот текст не войдет: %1.\r"
                                                  "Вставить текст без этого?")
                                       .arg(beside.text())))
            return false;
    }
    PictureNotes notes;
    notes.scaled = int(omitted.scaledPictures);
    notes.left = int(omitted.pictures);
    return insertChecked(part, [&](QTextCursor& cursor) { return qw::insertRtfOrText(cursor, rtf); },
                         notes.text());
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
        || (acceptRichText() && source->hasImage()) || QTextEdit::canInsertFromMimeData(source);
}

// Everything pasted or dropped is read aside into a document that opens nothing, and goes
// in only when the text would still read back whole.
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
            insertRtf(rtf);
            return;
        }
    }
    ClosedTextDocument part;
    part.setDefaultFont(document()->defaultFont());
    PictureNotes notes;
    const auto putPart = [&](QTextCursor& cursor) {
        cursor.insertFragment(QTextDocumentFragment(&part));
        copyImageResources(part, document());
        return true;
    };
    const auto putMarkup = [&](const QTextDocumentFragment& fragment) {
        QTextCursor(&part).insertFragment(fragment);
        notes = takeInlinePictures(part);
        insertChecked(part, putPart, notes.text());
    };
    if (acceptRichText() && source->hasFormat(QStringLiteral("application/x-qrichtext"))) {
        const QString html = QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />")
            + QString::fromUtf8(source->data(QStringLiteral("application/x-qrichtext")));
        putMarkup(QTextDocumentFragment::fromHtml(html, &part));
        return;
    }
    if (acceptRichText() && source->hasHtml()) {
        putMarkup(QTextDocumentFragment::fromHtml(source->html(), &part));
        return;
    }
    if (acceptRichText() && source->hasFormat(QStringLiteral("text/markdown"))) {
        ClosedTextDocument markdown;
        markdown.setMarkdown(QString::fromUtf8(source->data(QStringLiteral("text/markdown"))));
        putMarkup(QTextDocumentFragment(&markdown));
        return;
    }
    if (acceptRichText() && source->hasImage() && !source->hasText()) {
        bool scaled = false;
        const QImage image = fitPicture(qvariant_cast<QImage>(source->imageData()), &scaled);
        if (image.isNull())
            return;
        const QByteArray bits(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        const QString name = pictureName(bits);
        part.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat f;
        f.setName(name);
        f.setWidth(image.width());
        f.setHeight(image.height());
        QTextCursor(&part).insertImage(f);
        notes.scaled = scaled ? 1 : 0;
        insertChecked(part, putPart, notes.text());
        return;
    }
    const QString text = source->text();
    if (text.isNull())
        return;
    QTextCursor(&part).insertFragment(QTextDocumentFragment::fromPlainText(text));
    insertChecked(part, [&](QTextCursor& cursor) {
        cursor.insertFragment(QTextDocumentFragment::fromPlainText(text));
        return true;
    });
}

// Typed text takes the format of the character before the caret. Beside a note's mark that
// would make it part of the mark, which the word processor numbers itself (the text would be
// lost once saved); at the end of a note's text it would slip into the note.
void RichEdit::typeOutsideNotes()
{
    QTextCursor c = textCursor();
    c.setPosition(c.selectionStart());
    QTextCharFormat f = c.charFormat();
    const bool mark = f.hasProperty(RtfNoteMarkProperty);
    const int note = f.intProperty(RtfNoteTextProperty);
    if (!mark && note == 0)
        return;
    if (!mark && !c.atBlockEnd()) {
        QTextCursor next(c);
        next.movePosition(QTextCursor::NextCharacter);
        if (next.charFormat().intProperty(RtfNoteTextProperty) == note)
            return; // within the note's text: typing there is the note's
    }
    f.clearProperty(RtfNoteMarkProperty);
    f.clearProperty(RtfNoteNumberProperty);
    f.clearProperty(RtfNoteTextProperty);
    if (mark)
        f.clearProperty(QTextFormat::TextVerticalAlignment);
    setCurrentCharFormat(f);
}

void RichEdit::keyPressEvent(QKeyEvent* e)
{
    if (!isReadOnly() && !e->text().isEmpty())
        typeOutsideNotes();
    // Paragraphs are the one limit typing can reach; the count is checked only near it.
    const bool newParagraph = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && !(e->modifiers() & Qt::ShiftModifier) && !isReadOnly();
    if (newParagraph && document()->blockCount() >= RtfReader::MaxParagraphs) {
        ClosedTextDocument one;
        const QString refusal = readBackRefusal(*document(), &one);
        if (!refusal.isEmpty()) {
            refuse(QStringLiteral("Абзац не добавлен"), refusal);
            return;
        }
    }
    QTextEdit::keyPressEvent(e);
}

} // namespace qw
