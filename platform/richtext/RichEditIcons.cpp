/*
 * Draws the rich-edit icons with QPainter at run time and builds tool bars and the edit pop-up
 * menu from a RichEditActions set. Each picture starts as a transparent 24-pixel square and gets
 * letters, lines or simple shapes in one dark ink. makeIcon then adds a faded copy for the
 * disabled state. The tool bar and the menu hold the set's own actions rather than copies, so
 * their enabled and checked states follow the set.
 */
#include "platform/richtext/RichEditIcons.h"

#include "platform/richtext/RichEditActions.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>

namespace qw {
namespace {

// Side of every icon in pixels; the tool bar's icon size uses the same value.
constexpr int kIcon = 24;
const QColor kInk(0x20, 0x20, 0x20);

QPixmap blankIcon()
{
    QPixmap pm(kIcon, kIcon);
    pm.fill(Qt::transparent);
    return pm;
}

// The style's own greying leaves dark line drawings nearly as they are, so a read-only
// note would show buttons that look usable: disabled ones are drawn faint here.
QIcon makeIcon(const QPixmap& normal)
{
    QPixmap faint = blankIcon();
    {
        // The painter is scoped so that it finishes before the pixmap is copied into the icon.
        QPainter p(&faint);
        p.setOpacity(0.3);
        p.drawPixmap(0, 0, normal);
    }
    QIcon icon(normal);
    // The Normal state shows the original drawing; the Disabled state shows the copy at 30%
    // opacity.
    icon.addPixmap(faint, QIcon::Disabled);
    return icon;
}

// A letter in the style the button switches (Ж, К, Ч, З as Russian editors show them).
QIcon letterIcon(const QString& letter, bool bold, bool italic, bool underline, bool strike)
{
    QPixmap pm = blankIcon();
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    // When this family is not installed, Qt matches another font. A two-letter caption gets 14
    // pixels so both letters fit in the 24-pixel square; a single letter gets 18.
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPixelSize(letter.size() > 1 ? 14 : 18);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strike);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(pm.rect(), Qt::AlignCenter, letter);
    p.end();
    return makeIcon(pm);
}

enum class Lines { Left, Center, Right, Bullets };

QIcon linesIcon(Lines kind)
{
    QPixmap pm = blankIcon();
    QPainter p(&pm);
    p.setPen(QPen(kInk, 2));
    // The four rows sit 5 pixels apart, at y 5, 10, 15 and 20, with long and short widths
    // alternating. For example, Center's 10-pixel row starts at (24 − 10) / 2 = 7, Right's rows
    // all end at x 21, and Left's all start at x 3.
    const int widths[] = {16, 10, 16, 12};
    for (int i = 0; i < 4; ++i) {
        const int y = 5 + i * 5;
        if (kind == Lines::Bullets) {
            // Bullets ignore the widths: each row is a dot at x 4 and a line from 8 to 20.
            p.drawPoint(4, y);
            p.drawLine(8, y, 20, y);
            continue;
        }
        const int w = widths[i];
        const int x = kind == Lines::Left ? 3 : kind == Lines::Center ? (kIcon - w) / 2 : 21 - w;
        p.drawLine(x, y, x + w, y);
    }
    p.end();
    return makeIcon(pm);
}

enum class Tool { Cut, Copy, Paste, Undo, Print, PageSetup };

QIcon toolIcon(Tool kind)
{
    QPixmap pm = blankIcon();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1.5));
    switch (kind) {
    case Tool::Cut:
        // Two finger rings at the bottom and crossed blades rising to the top.
        p.drawEllipse(QRectF(4, 15, 6, 6));
        p.drawEllipse(QRectF(14, 15, 6, 6));
        p.drawLine(QPointF(9, 15.5), QPointF(16, 3));
        p.drawLine(QPointF(15, 15.5), QPointF(8, 3));
        break;
    case Tool::Copy:
        // Both sheets share one filled brush, so the front sheet, drawn second, hides the back
        // sheet's lines behind it.
        p.setBrush(QColor(0xf0, 0xf0, 0xf0));
        p.drawRect(QRectF(4.5, 3.5, 10, 13));
        p.drawRect(QRectF(9.5, 7.5, 10, 13));
        break;
    case Tool::Paste:
        // A board, then a light sheet over its lower right, then a dark clip on top; each shape
        // covers the one before.
        p.setBrush(QColor(0xd8, 0xb8, 0x80));
        p.drawRoundedRect(QRectF(4.5, 4.5, 13, 16), 2, 2);
        p.setBrush(QColor(0xfa, 0xfa, 0xfa));
        p.drawRect(QRectF(10.5, 9.5, 9, 11));
        p.setBrush(QColor(0x60, 0x60, 0x60));
        p.drawRect(QRectF(8.5, 2.5, 5, 3));
        break;
    case Tool::Undo: {
        QPainterPath arc;
        // A curved shaft that bends round to the bottom, with a filled arrowhead at its upper-left
        // start.
        arc.moveTo(7, 10);
        arc.cubicTo(12, 4, 21, 7, 19, 15);
        arc.cubicTo(18, 18, 15, 19, 12, 19);
        p.setPen(QPen(kInk, 2));
        p.drawPath(arc);
        p.setBrush(kInk);
        p.drawPolygon(QPolygonF({QPointF(3, 7), QPointF(10, 6), QPointF(6, 13)}));
        break;
    }
    case Tool::Print:
        // Paper going in, the printer body over it, paper coming out with two printed lines; the
        // drawing order makes each part cover the one before.
        p.setBrush(QColor(0xfa, 0xfa, 0xfa));
        p.drawRect(QRectF(7.5, 2.5, 9, 7));
        p.setBrush(QColor(0xb0, 0xb0, 0xb0));
        p.drawRoundedRect(QRectF(3.5, 8.5, 17, 9), 2, 2);
        p.setBrush(QColor(0xfa, 0xfa, 0xfa));
        p.drawRect(QRectF(7.5, 14.5, 9, 7));
        p.setPen(QPen(kInk, 1));
        p.drawLine(QPointF(9, 17.5), QPointF(15, 17.5));
        p.drawLine(QPointF(9, 19.5), QPointF(14, 19.5));
        break;
    case Tool::PageSetup: {
        // A sheet with its corner turned down and the margins marked inside it.
        p.setBrush(QColor(0xfa, 0xfa, 0xfa));
        p.drawPolygon(QPolygonF({QPointF(5.5, 2.5), QPointF(15.5, 2.5), QPointF(19.5, 6.5), QPointF(19.5, 21.5),
                                 QPointF(5.5, 21.5)}));
        p.drawPolyline(QPolygonF({QPointF(15.5, 2.5), QPointF(15.5, 6.5), QPointF(19.5, 6.5)}));
        // The margins are dotted and unfilled so that the sheet shows through them.
        QPen margins(QColor(0x30, 0x60, 0xc0), 1, Qt::DotLine);
        p.setPen(margins);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(8, 9, 9, 10));
        break;
    }
    }
    p.end();
    return makeIcon(pm);
}


} // namespace

void setStandardIcons(RichEditActions& actions)
{
    using RA = RichEditActions;
    // Delete and Select All get no picture; only the tool-tip loop below reaches them.
    actions.action(RA::Cut)->setIcon(toolIcon(Tool::Cut));
    actions.action(RA::Copy)->setIcon(toolIcon(Tool::Copy));
    actions.action(RA::Paste)->setIcon(toolIcon(Tool::Paste));
    actions.action(RA::Undo)->setIcon(toolIcon(Tool::Undo));
    actions.action(RA::Bold)->setIcon(letterIcon(QStringLiteral("Ж"), true, false, false, false));
    actions.action(RA::Italic)->setIcon(letterIcon(QStringLiteral("К"), false, true, false, false));
    actions.action(RA::Underline)->setIcon(letterIcon(QStringLiteral("Ч"), false, false, true, false));
    actions.action(RA::StrikeOut)->setIcon(letterIcon(QStringLiteral("З"), false, false, false, true));
    actions.action(RA::AlignLeft)->setIcon(linesIcon(Lines::Left));
    actions.action(RA::AlignCenter)->setIcon(linesIcon(Lines::Center));
    actions.action(RA::AlignRight)->setIcon(linesIcon(Lines::Right));
    actions.action(RA::Bullets)->setIcon(linesIcon(Lines::Bullets));
    actions.action(RA::Font)->setIcon(letterIcon(QStringLiteral("Аа"), false, false, false, false));
    // Runs over every Kind and copies each caption as it is now; a caption changed later is not
    // followed by its tool tip.
    for (int k = 0; k < RA::KindCount; ++k)
        actions.action(RA::Kind(k))->setToolTip(actions.action(RA::Kind(k))->text());
}

QIcon printIcon() { return toolIcon(Tool::Print); }
QIcon pageSetupIcon() { return toolIcon(Tool::PageSetup); }

QMenu* editPopupMenu(RichEditActions& actions, QWidget* parent)
{
    using RA = RichEditActions;
    // The parent owns the new menu; the actions stay owned by the set.
    auto* menu = new QMenu(parent);
    menu->addAction(actions.action(RA::Undo));
    menu->addSeparator();
    for (RA::Kind k : {RA::Cut, RA::Copy, RA::Paste, RA::Delete})
        menu->addAction(actions.action(k));
    menu->addSeparator();
    menu->addAction(actions.action(RA::SelectAll));
    return menu;
}

QAction* RichEditButton::action(const RichEditActions& actions) const
{
    // An explicit action wins; otherwise the kind picks from the set. A separator has neither,
    // with kind −1, and yields null.
    if (m_action)
        return m_action;
    return m_kind < 0 ? nullptr : actions.action(RichEditActions::Kind(m_kind));
}

QToolBar* richEditToolBar(const RichEditActions& actions, std::initializer_list<RichEditButton> buttons,
                          QWidget* parent)
{
    auto* bar = new QToolBar(parent);
    bar->setIconSize(QSize(kIcon, kIcon));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const RichEditButton& b : buttons) {
        // A place that resolves to no action becomes a separator.
        if (QAction* a = b.action(actions))
            bar->addAction(a);
        else
            bar->addSeparator();
    }
    return bar;
}

} // namespace qw
