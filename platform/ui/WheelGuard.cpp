#include "platform/ui/WheelGuard.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace qw {

namespace {

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel) {
            auto* w = static_cast<QWidget*>(watched);
            if (!w->hasFocus()) {
                // Left unaccepted, the turn goes on to the parent (the scroll box).
                event->ignore();
                return true;
            }
        }
        return false;
    }
};

} // namespace

void TakeWheelOnlyWithFocus(QWidget* field)
{
    if (field->focusPolicy() == Qt::WheelFocus)
        field->setFocusPolicy(Qt::StrongFocus);
    field->installEventFilter(new WheelGuard(field));
}

} // namespace qw
