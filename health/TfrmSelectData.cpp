/*
 * A Russian month calendar dialog with weeks starting on Monday: picking a day accepts the dialog,
 * and the caller reads the chosen date from MonthCalendar afterwards.
 */
#include "health/TfrmSelectData.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

TfrmSelectData* frmSelectData = nullptr;

TfrmSelectData::TfrmSelectData(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSelectData"));
    setWindowTitle(QStringLiteral("Дата"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    MonthCalendar = new QCalendarWidget(this);
    MonthCalendar->setObjectName(QStringLiteral("MonthCalendar"));
    MonthCalendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    MonthCalendar->setFirstDayOfWeek(Qt::Monday);
    lay->addWidget(MonthCalendar);
    // A mouse click and a keyboard activation (Enter or a double-click) both close the dialog as
    // accepted.
    connect(MonthCalendar, &QCalendarWidget::clicked, this, &TfrmSelectData::MonthCalendarClick);
    connect(MonthCalendar, &QCalendarWidget::activated, this, &TfrmSelectData::MonthCalendarClick);
    // The dialog is fixed to the calendar's preferred size, so the user cannot resize it.
    setFixedSize(sizeHint());
}

void TfrmSelectData::MonthCalendarClick()
{
    accept();
}
