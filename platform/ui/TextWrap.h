#pragma once

#include <QString>

class QFontMetricsF;

namespace qw {

// `text` broken between words into lines ("\n") no wider than `width` by the metrics; a
// word wider than that stands on a line of its own.
QString wrapWords(const QString& text, const QFontMetricsF& metrics, qreal width);

// The same lines as rich text, for chart labels that read it.
QString linesAsHtml(const QString& lines);

} // namespace qw
