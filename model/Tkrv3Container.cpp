#include "model/Tkrv3Container.h"

#include "model/TfrKrv3Tree.h"

#include <QGroupBox>
#include <QVBoxLayout>

Tkrv3Container::Tkrv3Container(QWidget* owner) : QDockWidget(owner)
{
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    gb = new QGroupBox(this);
    gb->setObjectName(QStringLiteral("gb"));
    gb->setFlat(true);
    auto* layout = new QVBoxLayout(gb);
    layout->setContentsMargins(4, 4, 4, 4);
    setWidget(gb);
    // A floating window stays above the main window, as a tool window does.
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (floating)
            setWindowFlag(Qt::WindowStaysOnTopHint, true), show();
    });
}

void Tkrv3Container::setFrame(TfrKrv3Tree* frame)
{
    frame->setParent(gb);
    gb->layout()->addWidget(frame);
    connect(frame, &TfrKrv3Tree::subjectChanged, this, &Tkrv3Container::subjectChanged);
}

void Tkrv3Container::setCaption(const QString& caption)
{
    // The dock's title bar shows the name (and is where the window is dragged by); the
    // group box keeps it too, without drawing it a second time.
    setWindowTitle(caption);
    gb->setProperty("caption", caption);
}
