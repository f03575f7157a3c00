#pragma once

#include "platform/report/ReportProgressWindow.h"

// korvel3's progress window, shown while the title page or a whole thematic plan is
// prepared (the shared report progress window under the name the prints look for).
class TfrmKrv3Progress : public qw::ReportProgressWindow {
    Q_OBJECT

public:
    explicit TfrmKrv3Progress(QWidget* Owner = nullptr);
    ~TfrmKrv3Progress() override;
};

extern TfrmKrv3Progress* frmKrv3Progress;
