/*
 * Measures the application font's average Latin letter width against the 6-pixel design width and
 * scales designed pixel sizes by that ratio, rounding each to the nearest pixel.
 */
#include "platform/ui/DesignScale.h"

#include <QApplication>
#include <QFontMetricsF>

#include <cmath>

namespace qw {

namespace {

// Average letter width of the design font, in pixels.
constexpr double kDesignLetterWidth = 6.0;

} // namespace

double designScale(const QFont& font)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const double average = QFontMetricsF(font).horizontalAdvance(letters) / letters.size();
    // For example, letters averaging 7.5 pixels give 1.25, so a designed 200 becomes 250; a font
    // measuring zero width gives 1.
    return average > 0 ? average / kDesignLetterWidth : 1.0;
}

double designScale()
{
    return designScale(QApplication::font());
}

int scaled(int designed)
{
    return int(std::lround(designed * designScale()));
}

QSize scaled(const QSize& designed)
{
    const double f = designScale();
    return QSize(int(std::lround(designed.width() * f)), int(std::lround(designed.height() * f)));
}

} // namespace qw
