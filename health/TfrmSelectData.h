#pragma once

#include <QDialog>

class QCalendarWidget;

// A month calendar: a click on a day picks it and closes the dialog.
class TfrmSelectData : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSelectData(QWidget* owner = nullptr);

    QCalendarWidget* MonthCalendar = nullptr;

public slots:
    void MonthCalendarClick();
};

extern TfrmSelectData* frmSelectData;
