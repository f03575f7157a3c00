#include "model/Krv3Icons.h"

#include "model/ModelItems.h"

#include <QPainter>
#include <QPainterPath>

namespace Krv3Icons {

QPixmap draw(Glyph g, const QColor& colour, QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    if (g == Glyph::None)
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = size.height();
    const QRectF box(1.5, 1.5, h - 3, h - 3);  // glyphs sit at the left; the rest stays free
    const QColor dark = colour.darker(150);
    p.setPen(QPen(dark, 1));
    p.setBrush(colour);
    switch (g) {
    case Glyph::Folder: {
        QPainterPath path;
        path.moveTo(box.left(), box.top() + 2);
        path.lineTo(box.left() + box.width() * 0.4, box.top() + 2);
        path.lineTo(box.left() + box.width() * 0.5, box.top() + 4);
        path.lineTo(box.right(), box.top() + 4);
        path.lineTo(box.right(), box.bottom() - 1);
        path.lineTo(box.left(), box.bottom() - 1);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Glyph::Book:
        p.drawRect(box.adjusted(2, 0, -2, 0));
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(QPointF(box.left() + 4, box.top() + 3), QPointF(box.right() - 4, box.top() + 3));
        break;
    case Glyph::Document:
        p.setBrush(Qt::white);
        p.drawRect(box.adjusted(2.5, 0, -2.5, 0));
        p.setPen(QPen(colour, 1));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(box.left() + 5, box.top() + 4 + i * 3), QPointF(box.right() - 5, box.top() + 4 + i * 3));
        break;
    case Glyph::Unit:
        p.drawEllipse(box.adjusted(2, 2, -2, -2));
        break;
    case Glyph::Link: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, 2));
        p.drawEllipse(QRectF(box.left(), box.center().y() - 3, 8, 6));
        p.drawEllipse(QRectF(box.right() - 8, box.center().y() - 3, 8, 6));
        p.drawLine(QPointF(box.left() + 6, box.center().y()), QPointF(box.right() - 6, box.center().y()));
        break;
    }
    case Glyph::Star: {
        QPainterPath path;
        const QPointF c = box.center();
        for (int i = 0; i < 10; ++i) {
            const qreal r = (i % 2 ? 0.4 : 1.0) * box.width() / 2;
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
            i ? path.lineTo(pt) : path.moveTo(pt);
        }
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Glyph::Target:
        p.drawEllipse(box);
        p.setBrush(Qt::white);
        p.drawEllipse(box.adjusted(3, 3, -3, -3));
        p.setBrush(colour);
        p.drawEllipse(box.adjusted(5.5, 5.5, -5.5, -5.5));
        break;
    case Glyph::Person:
        p.drawEllipse(QRectF(box.center().x() - 3, box.top(), 6, 6));
        p.drawRoundedRect(QRectF(box.left() + 2, box.top() + 7, box.width() - 4, box.height() - 7), 3, 3);
        break;
    case Glyph::Flag:
        p.drawLine(QPointF(box.left() + 2, box.top()), QPointF(box.left() + 2, box.bottom()));
        p.drawRect(QRectF(box.left() + 2, box.top(), box.width() - 3, box.height() / 2));
        break;
    case Glyph::Check: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        path.moveTo(box.left() + 1, box.center().y());
        path.lineTo(box.center().x() - 1, box.bottom() - 2);
        path.lineTo(box.right() - 1, box.top() + 2);
        p.drawPath(path);
        break;
    }
    case Glyph::Clock:
        p.setBrush(Qt::white);
        p.drawEllipse(box);
        p.drawLine(box.center(), QPointF(box.center().x(), box.top() + 3));
        p.drawLine(box.center(), QPointF(box.right() - 3, box.center().y()));
        break;
    case Glyph::Grid:
        p.setBrush(Qt::white);
        p.drawRect(box);
        p.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
        p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
        break;
    case Glyph::Mark:
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(box.center().x() - 3, box.center().y() - 3, 6, 6));
        break;
    case Glyph::Pencil: {
        p.setPen(QPen(dark, 1));
        QPainterPath path;
        path.moveTo(box.left() + 2, box.bottom() - 2);
        path.lineTo(box.left() + 2, box.bottom() - 6);
        path.lineTo(box.right() - 5, box.top() + 1);
        path.lineTo(box.right() - 1, box.top() + 5);
        path.lineTo(box.left() + 6, box.bottom() - 2);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Glyph::Cross:
        p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(box.topLeft() + QPointF(3, 3), box.bottomRight() - QPointF(3, 3));
        p.drawLine(box.topRight() + QPointF(-3, 3), box.bottomLeft() + QPointF(3, -3));
        break;
    case Glyph::ArrowUp:
    case Glyph::ArrowDown: {
        const bool up = g == Glyph::ArrowUp;
        QPainterPath path;
        const qreal tip = up ? box.top() + 1 : box.bottom() - 1;
        const qreal base = up ? box.center().y() : box.center().y();
        path.moveTo(box.center().x(), tip);
        path.lineTo(box.right() - 1, base);
        path.lineTo(box.center().x() + 3, base);
        path.lineTo(box.center().x() + 3, up ? box.bottom() - 1 : box.top() + 1);
        path.lineTo(box.center().x() - 3, up ? box.bottom() - 1 : box.top() + 1);
        path.lineTo(box.center().x() - 3, base);
        path.lineTo(box.left() + 1, base);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Glyph::Import:
    case Glyph::Export: {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(box.left() + 1, box.center().y(), box.width() - 2, box.height() / 2));
        p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF top(box.center().x(), box.top() + 1), bottom(box.center().x(), box.center().y() + 3);
        p.drawLine(top, bottom);
        const QPointF head = g == Glyph::Import ? bottom : top;
        const qreal dir = g == Glyph::Import ? -1 : 1;
        p.drawLine(head, head + QPointF(-3, 3 * dir));
        p.drawLine(head, head + QPointF(3, 3 * dir));
        break;
    }
    case Glyph::None:
        break;
    }
    return pm;
}

namespace {

struct Entry {
    Glyph glyph;
    QRgb colour;
};

// One glyph set for every list; index 0 stays empty like an unused first slot.
const Entry kTreeGlyphs[] = {
    {Glyph::None, 0},          {Glyph::Book, 0x3a6fc4},   {Glyph::Folder, 0xe0b040}, {Glyph::Folder, 0x6aa84f},
    {Glyph::Flag, 0x3a6fc4},   {Glyph::Star, 0xe69138},   {Glyph::Unit, 0x6aa84f},   {Glyph::Unit, 0xe69138},
    {Glyph::Unit, 0xa64d79},   {Glyph::Document, 0x3a6fc4}, {Glyph::Unit, 0x3a6fc4}, {Glyph::Link, 0x3a6fc4},
    {Glyph::Book, 0xa64d79},   {Glyph::Unit, 0x45818e},   {Glyph::Target, 0xcc0000}, {Glyph::Folder, 0xa64d79},
    {Glyph::Star, 0x3a6fc4},   {Glyph::Check, 0x6aa84f},  {Glyph::Link, 0x6aa84f},   {Glyph::Person, 0x3a6fc4},
    {Glyph::Folder, 0x45818e}, {Glyph::Link, 0xe69138},   {Glyph::Document, 0x6aa84f}, {Glyph::Mark, 0xcc0000},
    {Glyph::Clock, 0x3a6fc4},  {Glyph::Document, 0xe69138}, {Glyph::Grid, 0x3a6fc4}, {Glyph::Book, 0x45818e},
    {Glyph::Link, 0xa64d79},   {Glyph::Folder, 0x3a6fc4}, {Glyph::Link, 0x45818e},   {Glyph::Folder, 0xcc0000},
};

} // namespace

qw::ImageList makeTreeList()
{
    const QSize size(30, 18);
    qw::ImageList list(size);
    const int n = static_cast<int>(sizeof kTreeGlyphs / sizeof kTreeGlyphs[0]);
    for (int i = 0; i < 48; ++i) {
        const Entry& e = kTreeGlyphs[i % n];
        // Past the table the glyphs repeat in a lighter shade, so neighbours stay distinct.
        const QColor c = i < n ? QColor(e.colour) : QColor(e.colour).lighter(130);
        list.add(draw(i < n ? e.glyph : (e.glyph == Glyph::None ? Glyph::Mark : e.glyph), c, size));
    }
    return list;
}

namespace {

template <std::size_t N>
qw::ImageList fromTable(QSize size, const Entry (&glyphs)[N])
{
    qw::ImageList list(size);
    for (const Entry& e : glyphs)
        list.add(draw(e.glyph, QColor(e.colour), size));
    return list;
}

} // namespace

qw::ImageList makeVeaCoreTreeList()
{
    // Links to targets and to results look as they do in the planned-results tree.
    const Entry glyphs[] = {
        {Glyph::None, 0},          {Glyph::Folder, 0xe0b040}, {Glyph::Star, 0x3a6fc4},    // 0-2: -, type, action
        {Glyph::Link, 0x45818e},   {Glyph::Person, 0x45818e}, {Glyph::Book, 0x3a6fc4},    // 3-5: target links, target, subject
        {Glyph::Document, 0x6aa84f}, {Glyph::Link, 0xe69138}, {Glyph::Unit, 0xe69138},    // 6-8: thematic plan, result links, result
    };
    return fromTable(QSize(30, 18), glyphs);
}

int veaCoreTreeImage(std::uint8_t kind)
{
    switch (kind) {
    case NodeKind::VeaType: return 1;
    case NodeKind::Vea: return 2;
    case NodeKind::VtgLinkFolder: return 3;
    case NodeKind::Vtg: return 4;
    case NodeKind::StudyResLinkFolder: return 7;
    case NodeKind::StudyRes: return 8;
    default: return -1;
    }
}

qw::ImageList makeVeaPlanTargetsList()
{
    const Entry glyphs[] = {
        {Glyph::None, 0},          {Glyph::Folder, 0xe0b040}, {Glyph::Target, 0xcc0000},  // 0-2: -, folder, result
        {Glyph::Check, 0x6aa84f},  {Glyph::Book, 0x3a6fc4},   {Glyph::Flag, 0x3a6fc4},    // 3-5: skill, subject, unit
        {Glyph::Link, 0x45818e},   {Glyph::Person, 0x45818e}, {Glyph::Link, 0xcc0000},    // 6-8: target links, target, result links
        {Glyph::Link, 0xe69138},   {Glyph::Unit, 0xe69138},   {Glyph::Flag, 0x6aa84f},    // 9-11: mastering links, mastering, unit
        {Glyph::Flag, 0xa64d79},   {Glyph::Target, 0x6aa84f}, {Glyph::Target, 0xa64d79},  // 12-14: unit, result, result
    };
    return fromTable(QSize(30, 18), glyphs);
}

qw::ImageList makeVeaTargetsList()
{
    // Targets, planned results and actions look as they do in the other two trees.
    const Entry glyphs[] = {
        {Glyph::None, 0},          {Glyph::Folder, 0xe0b040}, {Glyph::Person, 0x45818e},  // 0-2: -, type/group, target
        {Glyph::Book, 0x3a6fc4},   {Glyph::Target, 0xcc0000}, {Glyph::Link, 0x3a6fc4},    // 3-5: set, result, action links
        {Glyph::Star, 0x3a6fc4},   {Glyph::Link, 0x45818e},   {Glyph::Target, 0x6aa84f},  // 6-8: action, target links, result
        {Glyph::Target, 0xa64d79},                                                        // 9: result
    };
    return fromTable(QSize(30, 18), glyphs);
}

qw::ImageList makeCommonList()
{
    const Entry glyphs[] = {{Glyph::Book, 0x3a6fc4}};
    return fromTable(QSize(30, 18), glyphs);
}

qw::ImageList makeEditActionList()
{
    const QSize size(24, 24);
    const Entry glyphs[] = {
        {Glyph::Pencil, 0xe69138},   {Glyph::Cross, 0xcc0000},     {Glyph::Book, 0x3a6fc4},   // 0-2
        {Glyph::Folder, 0xe0b040},   {Glyph::Folder, 0x6aa84f},    {Glyph::Unit, 0x3a6fc4},   // 3-5
        {Glyph::Link, 0x3a6fc4},     {Glyph::Link, 0xe69138},      {Glyph::Link, 0xa64d79},   // 6-8
        {Glyph::Star, 0xe69138},     {Glyph::Link, 0xcc0000},      {Glyph::Target, 0xcc0000}, // 9-11
        {Glyph::Link, 0x45818e},     {Glyph::Person, 0x45818e},    {Glyph::None, 0},          // 12-14
        {Glyph::Document, 0x3a6fc4}, {Glyph::Grid, 0x3a6fc4},      {Glyph::Check, 0x6aa84f},  // 15-17
        {Glyph::Link, 0x6aa84f},     {Glyph::Import, 0x3a6fc4},    {Glyph::Export, 0x3a6fc4}, // 18-20
        {Glyph::Import, 0x6aa84f},   {Glyph::Export, 0x6aa84f},    {Glyph::Import, 0xe69138}, // 21-23
        {Glyph::Export, 0xe69138},   {Glyph::Book, 0xa64d79},      {Glyph::Folder, 0x45818e}, // 24-26
        {Glyph::Flag, 0x6aa84f},     {Glyph::ArrowUp, 0x3a6fc4},   {Glyph::ArrowDown, 0x3a6fc4}, // 27-29
    };
    return fromTable(size, glyphs);
}

qw::ImageList makeMarkList()
{
    const QSize size(15, 18);
    qw::ImageList list(size);
    list.add(draw(Glyph::Mark, QColor(0x3a6fc4), size));
    list.add(draw(Glyph::Mark, QColor(0x6aa84f), size));
    list.add(draw(Glyph::Mark, QColor(0xcc0000), size));
    return list;
}

} // namespace Krv3Icons
