#pragma once

#include <QByteArray>
#include <QString>

class QTextCursor;
class QTextDocument;
class QTextDocumentFragment;

namespace qw {

struct RtfWriteOptions {
    // Adds a style sheet with "heading 1" to "heading 3" (\s1..\s3 with outline
    // levels) and ties heading paragraphs to it, so that word processors show
    // them as their own headings. Each style has the font of the document's
    // first heading of its level, so a heading applied later looks the same.
    bool headingStyles = false;
};

// Reads an RTF document into `doc`, replacing its content. Returns false with
// a message in `error` when the data is not RTF or is malformed; whatever
// could be read before the fault stays in `doc`.
bool readRtf(const QByteArray& rtf, QTextDocument* doc, QString* error = nullptr);

// Inserts an RTF document at `cursor`, replacing its selection; the inserted
// text keeps its own formatting and pictures. Same result rules as readRtf.
bool insertRtf(QTextCursor& cursor, const QByteArray& rtf, QString* error = nullptr);

// Inserts stored text at `cursor` as insertRtf does; data that is not RTF at
// all goes in as plain Windows-1251 text, a paragraph per line, as the rich edit
// shows such blobs.
bool insertRtfOrText(QTextCursor& cursor, const QByteArray& data, QString* error = nullptr);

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
