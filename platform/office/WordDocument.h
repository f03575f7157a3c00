#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

class QTextDocument;

namespace qw {

// A document for word processors built from headings (levels 1-3), RTF
// fragments and pictures, written as one RTF file whose headings use the word
// processor's own heading styles.
class WordDocument {
public:
    WordDocument();
    ~WordDocument();
    WordDocument(const WordDocument&) = delete;
    WordDocument& operator=(const WordDocument&) = delete;

    // A heading of level 1 to 3 as a paragraph of its own.
    void addHeading(int level, const QString& text);
    // An RTF document in its own formatting, from a new paragraph on; a text
    // kept as plain Windows-1251 text goes in as plain paragraphs. A damaged
    // fragment adds what could be read and returns false.
    bool addRtf(const QByteArray& rtf, QString* error = nullptr);
    // A picture in a paragraph of its own; `size` in pixels at 96 dpi, the
    // picture's own size when empty.
    void addPicture(const QImage& image, const QSizeF& size = {});

    int paragraphCount() const;
    QTextDocument* document() const;

    QByteArray toRtf() const;
    // Writes the file in one go: an existing file is replaced only when the
    // whole document could be written.
    bool save(const QString& fileName, QString* error = nullptr) const;

private:
    void startParagraph();

    std::unique_ptr<QTextDocument> m_doc;
    bool m_empty = true;
    int m_pictures = 0;
};

} // namespace qw
