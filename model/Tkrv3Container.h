#pragma once

#include <QDockWidget>

class QGroupBox;
class TfrKrv3Tree;

// A docked window of one of the main window's views: a group box titled with the window's
// name around its tree frame. Floats on top when dragged out of its dock site.
class Tkrv3Container : public QDockWidget {
    Q_OBJECT

public:
    explicit Tkrv3Container(QWidget* owner = nullptr);

    // Puts the frame into the group box and passes its subject announcements on.
    void setFrame(TfrKrv3Tree* frame);
    void setCaption(const QString& caption);

    QGroupBox* gb;

signals:
    void subjectChanged(int subjectId);
};
