#pragma once

#include "platform/report/ReportEngine.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace qw {

// "Ход процесса": a borderless window on top of its owner, centred on it, with the wait
// cursor over it, that says what a report is doing (preparing, exporting, printing) and
// how far it has come. Nothing else runs while a report is made, so it paints itself at
// every step.
class ReportProgressWindow : public QWidget {
    Q_OBJECT

public:
    explicit ReportProgressWindow(QWidget* Owner = nullptr);

    QLabel* lblText;
    QProgressBar* pb;

    // The text shown for a kind of report progress; empty for an unknown kind.
    static QString ProgressText(int Kind);

    // Shows the window with the kind's text and a bar up to Maximum (0: a bar that only
    // says work goes on, until a maximum is set), follows the value, closes.
    void ReportStart(qw::ReportProgress Kind, int Maximum);
    void ReportProgress(int Value);
    void ReportStop();
    // Binds the three events to a report run.
    void Bind(qw::ReportContext& Ctx, int Maximum);
};

} // namespace qw
