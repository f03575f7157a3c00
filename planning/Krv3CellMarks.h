#pragma once

#include <QPainter>
#include <QPixmap>
#include <QRect>

// Draws a mark in the middle of a tree cell (the planning trees' parallel marks).
inline void DrawCentredMark(QPainter* Painter, const QRect& Cell, const QPixmap& Mark)
{
    if (Mark.isNull())
        return;
    const QSize size = Mark.deviceIndependentSize().toSize();
    Painter->drawPixmap(QPoint(Cell.left() + (Cell.width() - size.width()) / 2,
                               Cell.top() + (Cell.height() - size.height()) / 2),
                        Mark);
}
