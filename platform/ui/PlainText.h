#pragma once

#include <QString>
#include <QTextDocument>

namespace qw {

// A tool tip that shows `text` as it stands. Qt takes a tip that looks like markup for
// rich text (a stored name "<img src=...>" would be drawn as a picture), so such a text
// is escaped; any other stays as it is.
inline QString plainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace qw
