/*
 * Maps designed font family names to installed substitutes and builds report fonts from them, and
 * provides the fixed-resolution image on which text is measured. Every reportFont overload ends in
 * the first one, so substitution, the size fallback and the unhinted outline strategy apply
 * whichever spec type the caller holds; layoutDevice hands out one shared image whose dots per
 * metre come from kLayoutDpi.
 */
#include "platform/report/ReportFonts.h"

#include <QHash>
#include <QImage>

namespace qw {

QString substituteFontFamily(const QString& family)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("tahoma"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("verdana"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("microsoft sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("arial narrow"), QStringLiteral("Liberation Sans Narrow")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
    };
    // The key is trimmed and lowercased, so a name with stray spaces or capitals still finds its
    // entry; a family not in the table comes back exactly as given, untrimmed and in its own case.
    return table.value(family.trimmed().toLower(), family);
}

QFont reportFont(const QString& family, double pointSize, bool bold, bool italic, bool underline, bool strikeOut)
{
    QFont f(substituteFontFamily(family));
    // A zero or negative size (an unset spec) falls back to 10 points instead of giving Qt an
    // invalid size.
    f.setPointSizeF(pointSize > 0 ? pointSize : 10);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    // Without hinting, glyph advances do not snap to the device's pixel grid, so widths measured
    // on the layout device match those drawn at any other resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

QFont reportFont(const FontSpec& s)
{
    return reportFont(s.family, s.size, s.bold, s.italic, s.underline, s.strikeOut);
}

QFont reportFont(const PreparedFont& s)
{
    return reportFont(s.family, s.size, s.bold, s.italic, s.underline, s.strikeOut);
}

QPaintDevice* layoutDevice()
{
    // Created on the first call and never freed, so the pointer stays valid for the program's
    // life; the 4x4 size does not matter, only the resolution does.
    static QImage* image = [] {
        auto* img = new QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
        // Dots per metre are dpi divided by 0.0254: 1200 / 0.0254 ≈ 47244.1, rounded to 47244.
        const int dpm = qRound(kLayoutDpi / 0.0254);
        img->setDotsPerMeterX(dpm);
        img->setDotsPerMeterY(dpm);
        return img;
    }();
    return image;
}

} // namespace qw
