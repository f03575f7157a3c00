#pragma once

#include "platform/report/LayoutItem.h"
#include "platform/report/ReportTemplate.h"

class QTextDocument;

namespace qw {

// Breaks text into lines at the fixed layout resolution and returns one text item per
// line (one per word on justified lines), placed in a box `width` mm wide from y = 0.
// `height` receives the height of all lines.
LayoutItems layoutPlainText(const QString& text, const FontSpec& font, double width, HAlign align, bool wordWrap,
                            PreparedReport& doc, double* height);

// Lays out a rich-text document `width` mm wide and returns its runs as text items.
LayoutItems layoutRichText(QTextDocument& rich, double width, PreparedReport& doc, double* height);

// Fills `doc` from RTF, HTML or plain text.
void loadRichContent(const QByteArray& data, QTextDocument* doc);

} // namespace qw
