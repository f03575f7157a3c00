#pragma once

#include "platform/report/LayoutItem.h"
#include "platform/report/ReportTemplate.h"

#include <QTextDocument>

namespace qw {

// The document a rich object is laid out in. Its pictures come only from the resources
// the content brought along: a name in outside RTF or HTML never reads a file.
class ReportRichDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

// Breaks text into lines at the fixed layout resolution and returns one text item per
// line (one per word on justified lines), placed in a box `width` mm wide from y = 0.
// `height` receives the height of all lines.
LayoutItems layoutPlainText(const QString& text, const FontSpec& font, double width, HAlign align, bool wordWrap,
                            PreparedReport& doc, double* height);

// Lays out a rich-text document `width` mm wide and returns its runs as text items, its
// pictures as image items (at their size, scaled down to the width or to their table
// column) and its tables' borders and cell shading. Each table cell is kept whole by a
// keeper, so a page break falls between rows. Pictures are kept with the pixels print
// needs at the size they are shown (300 dots an inch), never with more than they have. A
// picture that cannot be read, or is beyond the limits of prepared pages, is left out
// with its place kept.
LayoutItems layoutRichText(QTextDocument& rich, double width, PreparedReport& doc, double* height);

// Fills `doc` from RTF, or else from plain text (markup included, as characters).
void loadRichContent(const QByteArray& data, QTextDocument* doc);
// Fills `doc` with a copy of `source`, pictures included.
void copyRichContent(const QTextDocument& source, QTextDocument* doc);

} // namespace qw
