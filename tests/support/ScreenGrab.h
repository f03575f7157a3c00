#pragma once

// Pictures of the screen for a person to look at, taken by the screenshot tools under Xvfb.

#include "platform/ui/Messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace qw::test {

// Saves a picture of the whole screen once every window shown is on the screen and painted:
// on a busy machine a picture taken by the clock alone may catch a window still grey.
inline void grabScreen(const QString& path)
{
    QElapsedTimer waited;
    waited.start();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        while (w->isVisible() && w->windowHandle() && !w->windowHandle()->isExposed() && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // Pending layouts first, then a paint of every window shown, then a round trip to the
    // display server so that what was painted has reached it.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    for (QWidget* w : windows) {
        if (w->isVisible())
            w->repaint();
    }
    QGuiApplication::sync();
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
}

// From now on a question is answered "Нет" (or "Отмена") without showing a box, so that a
// tool never waits for a person and closing writes nothing.
inline void answerNoToQuestions()
{
    qw::Messages::setPromptHandler([](const qw::Prompt& p) {
        for (QMessageBox::StandardButton b : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok}) {
            if (p.buttons & b)
                return int(b);
        }
        return int(p.defaultButton);
    });
}

} // namespace qw::test
