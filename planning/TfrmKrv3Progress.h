#pragma once

#include "platform/report/ReportEngine.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// "Ход процесса": a borderless window on top of its owner, centred on it, that shows what a
// report is doing (preparing, exporting, printing) and how far it has come, while the
// title page or a whole thematic plan is prepared.
class TfrmKrv3Progress : public QWidget {
    Q_OBJECT

public:
    explicit TfrmKrv3Progress(QWidget* Owner = nullptr);
    ~TfrmKrv3Progress() override;

    QLabel* lblText;
    QProgressBar* pb;

    // The text shown for a kind of report progress; empty for an unknown kind.
    static QString ProgressText(int Kind);

    // The report's progress events: the window shows with the kind's text and a bar up to
    // Maximum (the design pages of the report at that moment), follows the value, closes.
    void ReportStart(qw::ReportProgress Kind, int Maximum);
    void ReportProgress(int Value);
    void ReportStop();
    // Binds the three events to a report run.
    void Bind(qw::ReportContext& Ctx, int Maximum);
};

extern TfrmKrv3Progress* frmKrv3Progress;
