#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTextDocument>
#include <QTextFormat>

class QTextCursor;
class QTextDocumentFragment;

namespace qw {

struct RtfWriteOptions {
    // Adds a style sheet with "heading 1" to "heading 3" (\s1..\s3 with outline
    // levels) and ties heading paragraphs to it, so that word processors show
    // them as their own headings. Each style has the font of the document's
    // first heading of its level, so a heading applied later looks the same.
    bool headingStyles = false;
};

// What a read did not take in whole: content beyond the limits the reader keeps to, or in
// a form it does not read. Written back, such a document would be shorter than it was.
struct RtfOmissions {
    qint64 tableRows = 0;      // rows beyond the cells a table and a text may have
    qint64 pictures = 0;       // pictures not shown: a form not read, damaged or too large
    qint64 scaledPictures = 0; // pictures shown with fewer pixels than stored
    qint64 headers = 0;        // page headers and footers
    qint64 comments = 0;       // reviewers' comments
    qint64 hidden = 0;         // passages of hidden text (pictures and note marks too)
    qint64 deleted = 0;        // passages deleted with tracked changes, not yet accepted
    qint64 links = 0;          // link addresses: the link's text stays, plain
    qint64 nestedCells = 0;    // cells of tables inside a cell: their text stays in that cell
    bool stopped = false;      // a fault or the paragraph limit ended the read early

    bool any() const
    {
        return tableRows > 0 || pictures > 0 || scaledPictures > 0 || headers > 0 || comments > 0 || hidden > 0
            || deleted > 0 || links > 0 || nestedCells > 0 || stopped;
    }
    // What was left out, as the messages say it; empty when nothing was.
    QString text() const;
};

// Footnotes and endnotes stay in the text where their mark is: the mark a word processor
// numbers itself carries RtfNoteMarkProperty, the note's text right after it
// RtfNoteTextProperty, each with the kind of note; both are written back as the note.
enum RtfNoteKind { RtfFootnote = 1, RtfEndnote = 2 };
constexpr int RtfNoteMarkProperty = QTextFormat::UserProperty + 0x5201;
constexpr int RtfNoteTextProperty = QTextFormat::UserProperty + 0x5202;
// The number a mark was read with: two marks side by side stay two fragments.
constexpr int RtfNoteNumberProperty = QTextFormat::UserProperty + 0x5203;

// Reads an RTF document into `doc`, replacing its content. Returns false with
// a message in `error` when the data is not RTF, is malformed, or was not read
// whole (`omitted` says what was left out); whatever could be read stays in `doc`.
bool readRtf(const QByteArray& rtf, QTextDocument* doc, QString* error = nullptr, RtfOmissions* omitted = nullptr);

// Inserts an RTF document at `cursor`, replacing its selection; the inserted
// text keeps its own formatting and pictures. Same result rules as readRtf.
bool insertRtf(QTextCursor& cursor, const QByteArray& rtf, QString* error = nullptr,
               RtfOmissions* omitted = nullptr);

// Inserts stored text at `cursor` as insertRtf does; data that is not RTF at
// all goes in as plain Windows-1251 text, a paragraph per line, as the rich edit
// shows such blobs.
bool insertRtfOrText(QTextCursor& cursor, const QByteArray& data, QString* error = nullptr,
                     RtfOmissions* omitted = nullptr);

// A picture in encoded form (PNG, JPEG and the other forms images load from) as the reader
// takes it: one with more pixels than a picture may have comes scaled down to fit (`stored`
// receives the size it had), one that cannot be read within the limits comes null. Nothing
// far beyond the limits is ever decoded, nor one that would take more than `budget` bytes.
QImage decodePicture(const QByteArray& data, const char* format = nullptr, QSize* stored = nullptr,
                     qint64 budget = -1);
// The resource name a picture of these encoded bytes goes by in a document.
QString pictureName(const QByteArray& data);
// An image already decoded, scaled down to the pixels a picture may have if it has more.
QImage fitPicture(const QImage& image, bool* scaled = nullptr);

// Why `doc`, with `added` put into it, would not read back whole once written; empty when
// it would. Tables, paragraphs, pictures and the size of the written text are counted
// against the reader's limits, so what passes is always read back in full.
QString readBackRefusal(const QTextDocument& doc, const QTextDocument* added = nullptr);

// A document that loads nothing from outside: its pictures are only those put among its
// resources. A plain document reads any file, device or URL that a picture's name or a
// style sheet link in its content names.
class ClosedTextDocument : public QTextDocument {
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

// Puts at `cursor`, in a paragraph of its own, the words that say a text was read only in
// part and what `error` (from readRtf or insertRtf) says was left out: views that show,
// print or export a stored text without an edit's message say it on the page.
void insertOmissionNote(QTextCursor& cursor, const QString& error);

// Writes `doc` as RTF in code page 1251: Cyrillic as \'hh, other characters
// as \uN, pictures as PNG.
QByteArray writeRtf(const QTextDocument& doc, const RtfWriteOptions& options = {});

// Writes the text between the anchor and the position of `cursor`.
QByteArray writeRtf(const QTextCursor& selection, const RtfWriteOptions& options = {});

// Whether the data starts like an RTF document ("{\rtf", after blanks).
bool looksLikeRtf(const QByteArray& data);

// Pictures of a document live among its resources; text moved between
// documents needs them in the target too.
void copyImageResources(const QTextDocument& from, QTextDocument* to);

} // namespace qw
