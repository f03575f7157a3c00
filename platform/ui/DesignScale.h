#pragma once

#include <QSize>

class QFont;

namespace qw {

// Widths and heights of windows, columns and fields are designed in pixels of the 8-point
// desktop font the programs were laid out with, whose letters average 6 pixels wide. A
// desktop font of wider letters needs proportionally more room for the same text, so every
// designed size goes through here: the factor is the application font's average letter
// width (over the Latin alphabet, as dialog units measure it) over those 6 pixels.
double designScale();
double designScale(const QFont& font);
int scaled(int designed);
QSize scaled(const QSize& designed);
inline QSize scaled(int width, int height) { return scaled(QSize(width, height)); }

} // namespace qw
