/*
 * Draws the fills, lines, pictures and texts of one prepared page, turning millimetre coordinates
 * into device pixels through pxPerMm and origin. Font sizes are scaled by the ratio of pxPerMm to
 * the device's own pixels per millimetre, so text keeps its real size times the zoom on any
 * device.
 */
#include "platform/report/ReportPainter.h"

#include "platform/report/ReportFonts.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>

namespace qw {

void paintPreparedPage(QPainter& p, const PreparedReport& r, int page, double pxPerMm, QPointF origin)
{
    // A page number out of range draws nothing.
    if (page < 0 || page >= r.pages.size())
        return;
    const PreparedPage& pg = r.pages[page];
    // Without a device, 96 dpi is assumed.
    const double dpi = p.device() ? p.device()->logicalDpiY() : 96.0;
    // Point sizes already follow the device's dpi, so fontScale is just the zoom: on a 96 dpi
    // widget at 150%, pxPerMm ≈ 5.67 and fontScale = 1.5, so a 10 pt font is set to 15 pt.
    const double fontScale = pxPerMm / (dpi / 25.4);
    // One QFont per font index for this call, built on first use.
    QHash<quint32, QFont> fonts;

    // save and restore keep the caller's pen, font and render hints; the preview draws its search
    // highlight after this returns.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    auto map = [&](QPointF pt) { return origin + pt * pxPerMm; };
    for (const PreparedItem& it : pg.items) {
        switch (it.kind) {
        case PreparedItem::Kind::Rect:
            p.fillRect(QRectF(map(it.rect.topLeft()), map(it.rect.bottomRight())), QColor::fromRgba(it.color));
            break;
        case PreparedItem::Kind::Line: {
            QPen pen(QColor::fromRgba(it.color));
            // Widths below half a device pixel are raised to 0.5, so hairlines stay visible at
            // small zooms.
            pen.setWidthF(std::max(0.5, it.lineWidth * pxPerMm));
            pen.setCapStyle(Qt::SquareCap);
            p.setPen(pen);
            p.drawLine(map(it.rect.topLeft()), map(it.rect.bottomRight()));
            break;
        }
        case PreparedItem::Kind::Image: {
            // A damaged picture leaves its place empty.
            const QImage img = r.picture(it.image);
            if (!img.isNull())
                p.drawImage(QRectF(map(it.rect.topLeft()), map(it.rect.bottomRight())), img);
            break;
        }
        case PreparedItem::Kind::Text: {
            // A text whose font index is past the report's font table is skipped.
            if (it.font >= quint32(r.fonts.size()))
                break;
            auto f = fonts.find(it.font);
            if (f == fonts.end()) {
                QFont font = reportFont(r.fonts[int(it.font)]);
                // The size is kept at 0.01 or more, since Qt rejects a point size that is not
                // positive.
                font.setPointSizeF(std::max(0.01, r.fonts[int(it.font)].size * fontScale));
                f = fonts.insert(it.font, font);
            }
            p.setFont(*f);
            p.setPen(QColor::fromRgba(it.color));
            // Text is placed on its baseline: the top of the item's rect plus its baseline offset,
            // in millimetres.
            p.drawText(map(QPointF(it.rect.left(), it.rect.top() + it.baseline)), it.text);
            break;
        }
        }
    }
    p.restore();
}

} // namespace qw
