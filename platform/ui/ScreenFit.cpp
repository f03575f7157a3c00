#include "platform/ui/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace qw {

namespace {

class ScreenFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The show event comes before the window is mapped: placing it here, the user never
        // sees it jump.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog))
                keepOnScreen(w);
        }
        return false;
    }
};

} // namespace

void keepOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame (title bar, borders) is known once the window manager has framed it.
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize room = area.size() - frame;
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));
    const QRect placed = window->frameGeometry();
    QPoint at = placed.topLeft();
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - placed.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - placed.height())));
    if (at != placed.topLeft())
        window->move(at);
}

void keepWindowsOnScreen()
{
    // One filter per application object.
    static QPointer<ScreenFit> fit;
    if (fit || !qApp)
        return;
    fit = new ScreenFit(qApp);
    qApp->installEventFilter(fit);
}

} // namespace qw
