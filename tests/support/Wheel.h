#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace qw::test {

// Turns the mouse wheel by `notches` (positive: away from the user) with the pointer over
// `w` near its right edge, where a spin box has its arrows and no child. The event comes as
// from the window system, so it gives the focus where a widget takes it by wheel.
inline void turnWheel(QWidget* w, int notches)
{
    const QPoint pos(w->width() - 4, w->height() / 2);
    QWheelEvent e(QPointF(pos), QPointF(w->mapToGlobal(pos)), QPoint(), QPoint(0, 120 * notches),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::sendEvent(w, &e);
}

} // namespace qw::test
