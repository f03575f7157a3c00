#pragma once

#include "platform/richtext/Rtf.h"

#include <QByteArray>
#include <QString>
#include <QTextCursor>

#include <memory>

namespace qw {

class RtfReaderPrivate;

// Parses one RTF document and inserts its content at a cursor. Outside input:
// nesting, sizes and binary lengths are limited, and a fault ends the parse
// with a message while keeping everything read before it.
//
// Footnotes and endnotes stay in their paragraph right after their marks, a text box's text
// where the box stands (their paragraphs become lines). Each table row keeps its own cell
// edges: the table's columns stand at every edge of every row, and cells merged across or
// down (by wide cells or by the merge words) cover the columns and rows they did, with their
// own padding. Page headers and footers, comments and tables inside a cell are left out and
// counted in omissions() (the text of a table in a cell stays in that cell).
class RtfReader {
public:
    static constexpr int MaxDepth = 1000;
    static constexpr qsizetype MaxInputSize = qsizetype(256) << 20;
    static constexpr qsizetype MaxPictureSize = qsizetype(64) << 20;
    static constexpr qsizetype MaxDecodedImageBytes = qsizetype(64) << 20;
    static constexpr qsizetype MaxDecodedImagesTotal = qsizetype(256) << 20;
    static constexpr int MaxColumns = 63;
    // Cells (rows times the widest row) of one table and of all tables of a document;
    // the rows of a table beyond them are dropped.
    static constexpr qint64 MaxTableCells = 8192;
    static constexpr qint64 MaxDocumentCells = 16384;
    // Paragraph marks of a document, in table cells too: a document with more ends there,
    // with a message (each paragraph costs the document a block, megabytes of nothing but
    // paragraph marks gigabytes). Rows and cells are bounded by the cells above.
    static constexpr qint64 MaxParagraphs = 100000;

    // `wholeDocument`: the content replaces a document, so the format of its
    // last paragraph applies even when that paragraph is empty.
    RtfReader(const QTextCursor& cursor, bool wholeDocument);
    ~RtfReader();

    bool read(const QByteArray& rtf);
    QString errorString() const;
    // What the read left out; read() returns false when anything was.
    RtfOmissions omissions() const;

private:
    std::unique_ptr<RtfReaderPrivate> d;
};

} // namespace qw
