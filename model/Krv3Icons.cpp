/*
 * Draws tree and toolbar pictures from vector glyphs at run time and gathers them into the image
 * lists that frames and dialogs use. draw paints one glyph in a square at the left of a
 * transparent pixmap, and drawTreePicture adds a badge in the room to its right. fromPictures
 * turns a table of rows into a list whose positions match the indexes the frames give their nodes,
 * leaving unused indexes as blank pictures. The fromTable lists instead take their glyphs one per
 * position, in table order. Colours come from shared shade tables, so a level keeps the same shade
 * across lists.
 */
#include "model/Krv3Icons.h"

#include "model/ModelItems.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

namespace Krv3Icons {

QPixmap draw(Glyph g, const QColor& colour, QSize size)
{
    // The pixmap starts fully transparent so that only the glyph shows. Glyph::None returns it
    // blank, and that blank serves as the empty picture for unused indexes.
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    if (g == Glyph::None)
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = size.height();
    // With the tree size 30x18, h is 18, so the box is 15 by 15 from (1.5, 1.5): 1-pixel lines
    // then fall on pixel centres, and the columns right of x 18 stay free for a badge.
    const QRectF box(1.5, 1.5, h - 3, h - 3);  // glyphs sit at the left; the rest stays free
    // Every glyph gets an outline in the colour darkened to two thirds and a fill in the colour
    // itself, unless its case changes the pen or the brush.
    const QColor dark = colour.darker(150);
    p.setPen(QPen(dark, 1));
    p.setBrush(colour);
    switch (g) {
    case Glyph::Folder: {
        QPainterPath path;
        // One closed path: a tab over the left 40% of the width, a 2-pixel step down at half the
        // width, then the body down to 1 pixel above the bottom.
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
        // Three lines, 3 pixels apart and starting 4 pixels below the top, are drawn in the colour
        // on a white page.
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(box.left() + 5, box.top() + 4 + i * 3), QPointF(box.right() - 5, box.top() + 4 + i * 3));
        break;
    case Glyph::Unit:
        p.drawEllipse(box.adjusted(2, 2, -2, -2));
        break;
    case Glyph::Ring:
        p.setBrush(Qt::NoBrush);
        // Only a thick outline in the colour itself, with no fill, so it reads as the hollow
        // counterpart of the filled Unit disc.
        p.setPen(QPen(colour, 2.5));
        p.drawEllipse(box.adjusted(3, 3, -3, -3));
        break;
    case Glyph::Link: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, 2));
        // Two 8x6 rings sit at the ends of the box, joined by a line through the middle. In a
        // 15-pixel box the line runs from 6 pixels past the left edge to 6 pixels before the right
        // edge, overlapping each ring by 2 pixels.
        p.drawEllipse(QRectF(box.left(), box.center().y() - 3, 8, 6));
        p.drawEllipse(QRectF(box.right() - 8, box.center().y() - 3, 8, 6));
        p.drawLine(QPointF(box.left() + 6, box.center().y()), QPointF(box.right() - 6, box.center().y()));
        break;
    }
    case Glyph::Star: {
        QPainterPath path;
        const QPointF c = box.center();
        // Ten points alternate between the full radius and 0.4 of it, 36 degrees apart and
        // starting straight up (screen y grows downward), which gives a five-pointed star.
        for (int i = 0; i < 10; ++i) {
            const qreal r = (i % 2 ? 0.4 : 1.0) * box.width() / 2;
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
            // The first point starts the path; every later point draws a line to itself.
            i ? path.lineTo(pt) : path.moveTo(pt);
        }
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Glyph::Target:
        // Three nested discs: coloured, white inset by 3, and coloured again inset by 5.5, so two
        // rings and a centre show.
        p.drawEllipse(box);
        p.setBrush(Qt::white);
        p.drawEllipse(box.adjusted(3, 3, -3, -3));
        p.setBrush(colour);
        p.drawEllipse(box.adjusted(5.5, 5.5, -5.5, -5.5));
        break;
    case Glyph::Person:
        // A 6x6 head centred at the top and a rounded body starting 7 pixels below the top, inset
        // 2 pixels on each side.
        p.drawEllipse(QRectF(box.center().x() - 3, box.top(), 6, 6));
        p.drawRoundedRect(QRectF(box.left() + 2, box.top() + 7, box.width() - 4, box.height() - 7), 3, 3);
        break;
    case Glyph::Flag:
        // A pole at the left and a banner reaching the right edge but only half the box's height.
        p.drawLine(QPointF(box.left() + 2, box.top()), QPointF(box.left() + 2, box.bottom()));
        p.drawRect(QRectF(box.left() + 2, box.top(), box.width() - 3, box.height() / 2));
        break;
    case Glyph::Check: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        // Two strokes with round caps and joins: from the middle of the left edge down to near the
        // bottom centre, then up to near the top right.
        path.moveTo(box.left() + 1, box.center().y());
        path.lineTo(box.center().x() - 1, box.bottom() - 2);
        path.lineTo(box.right() - 1, box.top() + 2);
        p.drawPath(path);
        break;
    }
    case Glyph::Clock:
        p.setBrush(Qt::white);
        p.drawEllipse(box);
        // Two hands from the centre of a white face: one up to 3 pixels below the top, one across
        // to 3 pixels before the right edge.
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
        // No outline at all: only a 6x6 disc in the fill colour at the centre.
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(box.center().x() - 3, box.center().y() - 3, 6, 6));
        break;
    case Glyph::Pencil: {
        p.setPen(QPen(dark, 1));
        // A slanted, closed outline from the lower left to the upper right, filled in the colour.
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
        // Two diagonals inset 3 pixels from each corner, with round caps, in the colour itself.
        p.drawLine(box.topLeft() + QPointF(3, 3), box.bottomRight() - QPointF(3, 3));
        p.drawLine(box.topRight() + QPointF(-3, 3), box.bottomLeft() + QPointF(3, -3));
        break;
    case Glyph::ArrowUp:
    case Glyph::ArrowDown: {
        // Both arrows share one path: a tip at the top or the bottom edge, a head as wide as the
        // box along the middle line, and a 6-pixel-wide shaft to the opposite edge.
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
        // A white tray fills the lower half. The shaft runs from near the top to 3 pixels below
        // the middle. Import draws its head at the lower end pointing down into the tray; Export
        // draws it at the upper end pointing up.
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
    // Listed so that the switch names every enumerator; None has already returned above.
    case Glyph::None:
        break;
    }
    return pm;
}

namespace {

// One picture of a fromTable list; its position in the list is its place in the table.
struct Entry {
    Glyph glyph;
    QRgb colour;
};

// Shades of one hue by education level 1, 2, 3: the darker the more basic.
struct Shades {
    // level[0] serves education level 1, so level n uses level[n - 1].
    QRgb level[3];
};
constexpr Shades kBlue{{0x1f4e9c, 0x4f86d9, 0x9dbdf0}};
constexpr Shades kGreen{{0x38761d, 0x6aa84f, 0xa9d18e}};
constexpr Shades kOrange{{0xb45f06, 0xe69138, 0xf6c48a}};
constexpr Shades kRed{{0x990000, 0xe06666, 0xf4b0b0}};
constexpr Shades kPurple{{0x741b47, 0xa64d79, 0xd5a6bd}};

// Fixed colours that several tables share, so the same kind of node keeps its colour from list to
// list.
constexpr QRgb kSectionYellow = 0xe0b040, kCoreTeal = 0x45818e, kResultRed = 0xcc4125, kSubjectBlue = 0x3a6fc4;

// One row of a list's table: the index the frames give, the picture, and what it stands for.
struct Picture {
    int index;
    Glyph glyph;
    QRgb colour;
    Badge badge;
    const char* meaning;
};

// Draws b in the strip right of the glyph square. With 30x18 the area starts at x 18.5 and is 10
// wide and 11 high from y 3.5, with its centre at y 9. The ink is the colour darkened to about
// three quarters, with no fill unless a badge sets one.
void drawBadge(QPainter& p, Badge b, const QColor& colour, QSize size)
{
    // With no badge the painter is left untouched, so the pixmap stays exactly the glyph.
    if (b == Badge::None)
        return;
    const QRectF area(size.height() + 0.5, 3.5, size.width() - size.height() - 2, size.height() - 7);
    const qreal y = area.center().y();
    const QColor ink = colour.darker(130);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (b) {
    case Badge::Link:
        // two chain rings
        p.drawEllipse(QRectF(area.left(), y - 2.5, 6, 5));
        p.drawEllipse(QRectF(area.right() - 6, y - 2.5, 6, 5));
        break;
    case Badge::LinkIn:
    case Badge::LinkOut: {
        // a chain ring and an arrow towards the unit (in) or away from it (out)
        p.drawEllipse(QRectF(area.right() - 5, area.top(), 5, 4));
        // LinkIn runs its line from right to left, ending beside the glyph; LinkOut runs from left
        // to right. dir is +1 for a leftward line and -1 for a rightward one, so both head strokes
        // go 3 pixels back from the end, one 3 up and one 3 down.
        const qreal from = b == Badge::LinkIn ? area.right() : area.left();
        const qreal to = b == Badge::LinkIn ? area.left() : area.right();
        const qreal dir = to > from ? -1 : 1;
        p.drawLine(QPointF(from, y + 2), QPointF(to, y + 2));
        p.drawLine(QPointF(to, y + 2), QPointF(to + 3 * dir, y - 1));
        p.drawLine(QPointF(to, y + 2), QPointF(to + 3 * dir, y + 5));
        break;
    }
    case Badge::Variant:
        p.setBrush(ink);
        p.drawRect(QRectF(area.left() + 1, y - 2, 4, 4));
        break;
    case Badge::Add:
        // The plus uses one fixed colour, the same as kGreen's first shade, whatever the row's
        // colour, so every add button shows the same plus: 8 wide and 8 high at the area's left.
        p.setPen(QPen(QColor(0x38761d), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(area.left() + 1, y), QPointF(area.left() + 9, y));
        p.drawLine(QPointF(area.left() + 5, y - 4), QPointF(area.left() + 5, y + 4));
        break;
    case Badge::None:
        break;
    }
}

// The size of every tree list's pictures: a glyph and, right of it, room for a badge.
constexpr QSize kTreeListSize(30, 18);

// Builds a list where position i holds the picture of the row with index i. The largest index sets
// the size, and every slot starts blank before each row draws its own. For example,
// kCoreTreePictures has indexes 1 to 7, so its list holds 8 pictures with position 0 blank. For a
// duplicate index the later row wins. Indexes must not be negative.
template <std::size_t N>
qw::ImageList fromPictures(const Picture (&pictures)[N])
{
    const QSize size = kTreeListSize;
    int last = 0;
    for (const Picture& e : pictures)
        last = std::max(last, e.index);
    // Gaps keep their places as blank pictures, for example 0, 1 and 3 in kThemePlanPictures, so
    // no later picture shifts onto a missing index.
    std::vector<QPixmap> byIndex(size_t(last) + 1, draw(Glyph::None, QColor(), size));
    for (const Picture& e : pictures)
        byIndex[size_t(e.index)] = drawTreePicture(e.glyph, QColor(e.colour), e.badge, size);
    // The slots are added in index order, which is what keeps each row's index equal to its
    // position in the list.
    qw::ImageList list(size);
    for (const QPixmap& pm : byIndex)
        list.add(pm);
    return list;
}

// The tables below look alike row for row and stay apart on purpose: each is the data of one
// list, made for the indexes its own frames give their nodes, so a picture changes in one list
// without moving another. What they share is fromPictures.

// img3Subjects (subjects tree, intersubject programmes, links to the exemplary programme,
// the report pickers)
const Picture kSubjectsPictures[] = {
    {1, Glyph::Book, kSubjectBlue, Badge::None, "subject; folder of links to subjects"},
    {2, Glyph::Folder, kOrange.level[1], Badge::None, "second level of a subject"},
    {3, Glyph::Folder, kSectionYellow, Badge::None, "section"},
    {4, Glyph::Unit, kBlue.level[0], Badge::None, "didactic unit, level 1"},
    {15, Glyph::Unit, kBlue.level[1], Badge::None, "didactic unit, level 2"},
    {16, Glyph::Unit, kBlue.level[2], Badge::None, "didactic unit, level 3"},
    {5, Glyph::Unit, kBlue.level[0], Badge::Link, "link to a unit listed under a folder, level 1"},
    {17, Glyph::Unit, kBlue.level[1], Badge::Link, "link to a unit listed under a folder, level 2"},
    {20, Glyph::Unit, kBlue.level[2], Badge::Link, "link to a unit listed under a folder, level 3"},
    {10, Glyph::Unit, kBlue.level[0], Badge::LinkIn, "link coming into the unit, level 1"},
    {18, Glyph::Unit, kBlue.level[1], Badge::LinkIn, "link coming into the unit, level 2"},
    {21, Glyph::Unit, kBlue.level[2], Badge::LinkIn, "link coming into the unit, level 3"},
    {11, Glyph::Unit, kBlue.level[0], Badge::LinkOut, "link going out of the unit, level 1"},
    {19, Glyph::Unit, kBlue.level[1], Badge::LinkOut, "link going out of the unit, level 2"},
    {22, Glyph::Unit, kBlue.level[2], Badge::LinkOut, "link going out of the unit, level 3"},
    {6, Glyph::Folder, kResultRed, Badge::None, "folder of planned results"},
    {7, Glyph::Target, kRed.level[0], Badge::Link, "link to a planned result, level 1"},
    {23, Glyph::Target, kRed.level[1], Badge::Link, "link to a planned result, level 2"},
    {24, Glyph::Target, kRed.level[2], Badge::Link, "link to a planned result, level 3"},
    {8, Glyph::Folder, kCoreTeal, Badge::None, "folder of links to the fundamental core"},
    {9, Glyph::Document, kCoreTeal, Badge::Link, "link to a core element"},
    {12, Glyph::Book, kPurple.level[1], Badge::None, "intersubject programme; folder of intersubject links"},
    {13, Glyph::Unit, kPurple.level[1], Badge::None, "didactic unit of an intersubject programme"},
    {14, Glyph::Unit, kPurple.level[1], Badge::Link, "link to a unit of an intersubject programme"},
    {25, Glyph::Grid, kSubjectBlue, Badge::None, "educational system"},
    {26, Glyph::Document, kGreen.level[1], Badge::None, "thematic plan"},
};

// img3CoreTree (fundamental-core tree)
const Picture kCoreTreePictures[] = {
    {1, Glyph::Folder, 0x2e6b77, Badge::None, "core, first level"},
    {2, Glyph::Folder, kCoreTeal, Badge::None, "core, second level"},
    {3, Glyph::Folder, 0x76a5af, Badge::None, "core, third level"},
    {4, Glyph::Document, kCoreTeal, Badge::None, "core element"},
    {5, Glyph::Unit, kBlue.level[0], Badge::Link, "linked didactic unit, level 1"},
    {6, Glyph::Unit, kBlue.level[1], Badge::Link, "linked didactic unit, level 2"},
    {7, Glyph::Unit, kBlue.level[2], Badge::Link, "linked didactic unit, level 3"},
};

// img3StudyRes (results-of-mastering tree; index 3 is also the state picture of a result
// that names its subject)
const Picture kStudyResPictures[] = {
    {1, Glyph::Folder, kSectionYellow, Badge::None, "type of results"},
    {2, Glyph::Flag, kGreen.level[0], Badge::None, "result of mastering"},
    {3, Glyph::Book, kSubjectBlue, Badge::None, "subject"},
    {4, Glyph::Folder, kResultRed, Badge::None, "folder of planned results"},
    {5, Glyph::Target, kRed.level[0], Badge::Link, "linked planned result, level 1"},
    {6, Glyph::Target, kRed.level[1], Badge::Link, "linked planned result, level 2"},
    {7, Glyph::Target, kRed.level[2], Badge::Link, "linked planned result, level 3"},
};

// imgTree of the data module (curriculum editor, curricula and subject pickers,
// extracurricular study, theme-plans tree)
const Picture kTreePictures[] = {
    {1, Glyph::Book, kSubjectBlue, Badge::None, "subject"},
    {2, Glyph::Folder, kSectionYellow, Badge::None, "section"},
    {3, Glyph::Folder, kOrange.level[1], Badge::None, "subsection"},
    {4, Glyph::Unit, kBlue.level[0], Badge::None, "didactic unit, level 1"},
    {25, Glyph::Unit, kBlue.level[1], Badge::None, "didactic unit, level 2"},
    {26, Glyph::Unit, kBlue.level[2], Badge::None, "didactic unit, level 3"},
    {40, Glyph::Ring, kBlue.level[0], Badge::None, "didactic unit outside the plan, level 1"},
    {41, Glyph::Ring, kBlue.level[1], Badge::None, "didactic unit outside the plan, level 2"},
    {42, Glyph::Ring, kBlue.level[2], Badge::None, "didactic unit outside the plan, level 3"},
    {5, Glyph::Unit, kGreen.level[0], Badge::None, "first unit variant, level 1"},
    {27, Glyph::Unit, kGreen.level[1], Badge::None, "first unit variant, level 2"},
    {28, Glyph::Unit, kGreen.level[2], Badge::None, "first unit variant, level 3"},
    {6, Glyph::Unit, kOrange.level[0], Badge::None, "second unit variant, level 1"},
    {29, Glyph::Unit, kOrange.level[1], Badge::None, "second unit variant, level 2"},
    {30, Glyph::Unit, kOrange.level[2], Badge::None, "second unit variant, level 3"},
    {7, Glyph::Flag, kGreen.level[0], Badge::None, "result of mastering"},
    {8, Glyph::Target, kRed.level[0], Badge::None, "planned result"},
    {9, Glyph::Folder, kSubjectBlue, Badge::None, "band of subjects of type 2"},
    {11, Glyph::Folder, kGreen.level[1], Badge::None, "band of subjects of type 3"},
    {12, Glyph::Folder, kOrange.level[0], Badge::None, "band of subjects of type 4"},
    {13, Glyph::Folder, kPurple.level[1], Badge::None, "band of subjects of type 5"},
    {14, Glyph::Folder, kCoreTeal, Badge::None, "band of subjects of type 6"},
    {19, Glyph::Book, kSubjectBlue, Badge::Variant, "hours by formula, subject of type 2"},
    {15, Glyph::Book, kGreen.level[1], Badge::Variant, "hours by formula, subject of type 3"},
    {16, Glyph::Book, kOrange.level[0], Badge::Variant, "hours by formula, subject of type 4"},
    {17, Glyph::Book, kPurple.level[1], Badge::Variant, "hours by formula, subject of type 5"},
    {18, Glyph::Book, kCoreTeal, Badge::Variant, "hours by formula, subject of type 6"},
    {20, Glyph::Book, 0x1c4587, Badge::None, "subject with hours entered"},
    {45, Glyph::Book, 0x134f5c, Badge::None, "subject of a band of type 1"},
    {21, Glyph::Book, 0x674ea7, Badge::None, "subject with hours of the second kind of calculation"},
    {22, Glyph::Book, 0xbf9000, Badge::None, "subject with hours of the third kind of calculation"},
    {23, Glyph::Mark, 0xcc0000, Badge::None, "mark of a parallel"},
    {24, Glyph::Document, kGreen.level[1], Badge::None, "thematic plan"},
    {43, Glyph::Check, kOrange.level[1], Badge::None, "extracurricular activity"},
    {44, Glyph::Folder, kPurple.level[0], Badge::None, "direction of extracurricular study"},
};

// The thematic-plan editor's own list (content tree and its tool buttons)
const Picture kThemePlanPictures[] = {
    {2, Glyph::Document, kSubjectBlue, Badge::None, "theme; requirement groups of its results"},
    {4, Glyph::Unit, kBlue.level[0], Badge::None, "didactic unit, level 1"},
    {31, Glyph::Unit, kBlue.level[1], Badge::None, "didactic unit, level 2"},
    {32, Glyph::Unit, kBlue.level[2], Badge::None, "didactic unit, level 3"},
    {5, Glyph::Unit, kGreen.level[0], Badge::None, "first unit variant, level 1"},
    {33, Glyph::Unit, kGreen.level[1], Badge::None, "first unit variant, level 2"},
    {34, Glyph::Unit, kGreen.level[2], Badge::None, "first unit variant, level 3"},
    {29, Glyph::Unit, kGreen.level[0], Badge::Variant, "first unit variant marked, level 1"},
    {35, Glyph::Unit, kGreen.level[1], Badge::Variant, "first unit variant marked, level 2"},
    {36, Glyph::Unit, kGreen.level[2], Badge::Variant, "first unit variant marked, level 3"},
    {6, Glyph::Unit, kOrange.level[0], Badge::None, "second unit variant, level 1"},
    {37, Glyph::Unit, kOrange.level[1], Badge::None, "second unit variant, level 2"},
    {38, Glyph::Unit, kOrange.level[2], Badge::None, "second unit variant, level 3"},
    {30, Glyph::Unit, kOrange.level[0], Badge::Variant, "second unit variant marked, level 1"},
    {39, Glyph::Unit, kOrange.level[1], Badge::Variant, "second unit variant marked, level 2"},
    {40, Glyph::Unit, kOrange.level[2], Badge::Variant, "second unit variant marked, level 3"},
    {24, Glyph::Folder, kGreen.level[1], Badge::None, "group of practical works"},
    {26, Glyph::Folder, kRed.level[1], Badge::None, "group of test works"},
    {28, Glyph::Folder, kCoreTeal, Badge::None, "group of other works"},
    {23, Glyph::Pencil, kGreen.level[0], Badge::None, "practical work"},
    {25, Glyph::Check, kRed.level[0], Badge::None, "test work"},
    {27, Glyph::Pencil, kCoreTeal, Badge::None, "other work"},
    {41, Glyph::Folder, kResultRed, Badge::None, "group of planned results"},
    {44, Glyph::Target, kRed.level[0], Badge::Link, "linked planned result, level 1"},
    {49, Glyph::Target, kRed.level[1], Badge::Link, "linked planned result, level 2"},
    {50, Glyph::Target, kRed.level[2], Badge::Link, "linked planned result, level 3"},
    {47, Glyph::Folder, kGreen.level[0], Badge::None, "group of concrete skills"},
    {48, Glyph::Check, kGreen.level[1], Badge::Link, "linked concrete skill"},
    {42, Glyph::Folder, 0x76a5af, Badge::None, "group of targets"},
    {45, Glyph::Person, kCoreTeal, Badge::Link, "linked target"},
    {43, Glyph::Folder, kSubjectBlue, Badge::None, "group of learning actions"},
    {46, Glyph::Star, kSubjectBlue, Badge::Link, "linked learning action"},
    {10, Glyph::Unit, kBlue.level[0], Badge::Add, "add a didactic unit (tool button)"},
    {13, Glyph::Pencil, kGreen.level[0], Badge::Add, "add a practical work (tool button)"},
    {14, Glyph::Check, kRed.level[0], Badge::Add, "add a test work (tool button)"},
    {17, Glyph::Pencil, kCoreTeal, Badge::Add, "add a work (tool button)"},
};

// img3VeaPlanTargets (planned-results tree)
const Picture kVeaPlanTargetsPictures[] = {
    {1, Glyph::Folder, kSectionYellow, Badge::None, "group or folder of planned results"},
    {2, Glyph::Target, kRed.level[0], Badge::None, "planned result, level 1"},
    {13, Glyph::Target, kRed.level[1], Badge::None, "planned result, level 2"},
    {14, Glyph::Target, kRed.level[2], Badge::None, "planned result, level 3"},
    {3, Glyph::Check, kGreen.level[1], Badge::None, "concrete skill"},
    {4, Glyph::Book, kSubjectBlue, Badge::None, "subject of the linked units"},
    {5, Glyph::Unit, kBlue.level[0], Badge::Link, "linked didactic unit, level 1"},
    {11, Glyph::Unit, kBlue.level[1], Badge::Link, "linked didactic unit, level 2"},
    {12, Glyph::Unit, kBlue.level[2], Badge::Link, "linked didactic unit, level 3"},
    {6, Glyph::Folder, kCoreTeal, Badge::None, "folder of links to targets"},
    {7, Glyph::Person, kCoreTeal, Badge::Link, "linked target"},
    {8, Glyph::Folder, kResultRed, Badge::None, "folder of links to planned results"},
    {9, Glyph::Folder, kGreen.level[1], Badge::None, "folder of links to results of mastering"},
    {10, Glyph::Flag, kGreen.level[0], Badge::Link, "linked result of mastering"},
};

// The theme-plan import dialog's own list
const Picture kImportThemePlanPictures[] = {
    {22, Glyph::Document, kGreen.level[1], Badge::None, "thematic plan"},
    {2, Glyph::Document, kSubjectBlue, Badge::None, "theme"},
    {4, Glyph::Unit, kBlue.level[0], Badge::None, "didactic unit found in the model"},
    {23, Glyph::Ring, kBlue.level[0], Badge::None, "didactic unit missing from the model"},
    {7, Glyph::Folder, kGreen.level[1], Badge::None, "group of laboratory works"},
    {9, Glyph::Folder, kRed.level[1], Badge::None, "group of test works"},
    {11, Glyph::Folder, kCoreTeal, Badge::None, "group of other works"},
    {6, Glyph::Pencil, kGreen.level[0], Badge::None, "laboratory work"},
    {8, Glyph::Check, kRed.level[0], Badge::None, "test work"},
    {10, Glyph::Pencil, kCoreTeal, Badge::None, "other work"},
};

} // namespace

// The glyph is painted first, then the badge with a second painter on the same pixmap; draw's
// painter is already gone by then, since it was local to draw.
QPixmap drawTreePicture(Glyph g, const QColor& colour, Badge b, QSize size)
{
    QPixmap pm = draw(g, colour, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawBadge(p, b, colour, size);
    return pm;
}

// Each list comes from its own table, so a frame's node index must match a row's index in that
// frame's table.
qw::ImageList makeSubjectsList() { return fromPictures(kSubjectsPictures); }
qw::ImageList makeCoreTreeList() { return fromPictures(kCoreTreePictures); }
qw::ImageList makeStudyResList() { return fromPictures(kStudyResPictures); }
qw::ImageList makeTreeList() { return fromPictures(kTreePictures); }
qw::ImageList makeThemePlanList() { return fromPictures(kThemePlanPictures); }
qw::ImageList makeImportThemePlansList() { return fromPictures(kImportThemePlanPictures); }

namespace {

// A list whose pictures stand in the table's order, one glyph each.
template <std::size_t N>
qw::ImageList fromTable(const Entry (&glyphs)[N], QSize size = kTreeListSize)
{
    // Unlike fromPictures, a picture's position is its row's place in the table and no badge is
    // drawn; a None row still takes its position as a blank picture.
    qw::ImageList list(size);
    for (const Entry& e : glyphs)
        list.add(draw(e.glyph, QColor(e.colour), size));
    return list;
}

} // namespace

// Row 0 is blank, so the first real picture sits at position 1.
qw::ImageList makeVeaCoreTreeList()
{
    // Links to targets and to results look as they do in the planned-results tree.
    const Entry glyphs[] = {
        {Glyph::None, 0},          {Glyph::Folder, 0xe0b040}, {Glyph::Star, 0x3a6fc4},    // 0-2: -, type, action
        {Glyph::Link, 0x45818e},   {Glyph::Person, 0x45818e}, {Glyph::Book, 0x3a6fc4},    // 3-5: target links, target, subject
        {Glyph::Document, 0x6aa84f}, {Glyph::Link, 0xe69138}, {Glyph::Unit, 0xe69138},    // 6-8: thematic plan, result links, result
    };
    return fromTable(glyphs);
}

// Gives a node kind's position in the makeVeaCoreTreeList list, or -1 for any other kind;
// positions 5 and 6 are never returned here.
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

qw::ImageList makeVeaPlanTargetsList() { return fromPictures(kVeaPlanTargetsPictures); }

// As in the core list, position 0 is blank. The three Target rows differ only in colour.
qw::ImageList makeVeaTargetsList()
{
    // Targets, planned results and actions look as they do in the other two trees.
    const Entry glyphs[] = {
        {Glyph::None, 0},          {Glyph::Folder, 0xe0b040}, {Glyph::Person, 0x45818e},  // 0-2: -, type/group, target
        {Glyph::Book, 0x3a6fc4},   {Glyph::Target, 0xcc0000}, {Glyph::Link, 0x3a6fc4},    // 3-5: set, result, action links
        {Glyph::Star, 0x3a6fc4},   {Glyph::Link, 0x45818e},   {Glyph::Target, 0x6aa84f},  // 6-8: action, target links, result
        {Glyph::Target, 0xa64d79},                                                        // 9: result
    };
    return fromTable(glyphs);
}

// A one-picture list: position 0 is the subject book.
qw::ImageList makeCommonList()
{
    const Entry glyphs[] = {{Glyph::Book, 0x3a6fc4}};
    return fromTable(glyphs);
}

qw::ImageList makeEditActionList()
{
    // At 24 by 24 the glyph square fills the whole pixmap, leaving no room for a badge.
    const QSize size(24, 24);
    // Position 14 is a blank picture, so an action given image 14 shows none.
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
    return fromTable(glyphs, size);
}

qw::ImageList makeMarkList()
{
    const Entry glyphs[] = {{Glyph::Mark, 0x3a6fc4}, {Glyph::Mark, 0x6aa84f}, {Glyph::Mark, 0xcc0000}};
    // The glyph square (18 high) is wider than this 15-pixel pixmap, but the mark is centred at x
    // 9 and spans 6 to 12, so it stays whole.
    return fromTable(glyphs, QSize(15, 18));
}

} // namespace Krv3Icons
