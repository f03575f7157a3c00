#pragma once

#include "platform/richtext/Rtf.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextFormat>

class QTextFrame;
class QTextList;
class QTextTable;

namespace qw {

// Writes one document as RTF: the body first, collecting fonts, colours and
// lists on the way, then the header tables in front of it.
class RtfWriter {
public:
    RtfWriter(const QTextDocument& doc, const RtfWriteOptions& options);
    QByteArray write();

    static void appendText(QByteArray& out, QStringView text);
    // The bytes of a picture as the hexadecimal digits of \pict, 64 bytes a line.
    static void appendHex(QByteArray& out, const QByteArray& bytes);

private:
    struct Item {
        QTextBlock block;
        QTextTable* table = nullptr;
    };

    int fontIndex(const QString& family);
    int colorIndex(const QColor& color);
    int listIndex(QTextList* list);
    QFont effectiveFont(const QTextCharFormat& cf) const;
    void collect(QTextFrame* frame, QList<Item>& items);
    void collectBlocks(QTextFrame* frame, QList<Item>& items);
    void writeFrame(QByteArray& out, QTextFrame* frame);
    void writeTable(QByteArray& out, QTextTable* table);
    void writeBlock(QByteArray& out, const QTextBlock& block, bool inCell);
    void writeCharFormat(QByteArray& out, const QTextCharFormat& cf);
    void writePicture(QByteArray& out, const QTextImageFormat& format);
    void writeListTables(QByteArray& out);

    const QTextDocument& m_doc;
    RtfWriteOptions m_options;
    QStringList m_fonts;
    QList<QColor> m_colors;
    QList<QTextListFormat::Style> m_lists;
    QHash<QTextList*, int> m_listIndex;
};

} // namespace qw
