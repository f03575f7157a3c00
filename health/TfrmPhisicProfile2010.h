#pragma once

#include "health/THealthPeriod.h"

#include <QDialog>

class QBarCategoryAxis;
class QBarSet;
class QBarSeries;
class QChartView;
class QPushButton;
class QValueAxis;

// The physical development profile of one period: one bar per parameter, its point 0 to 5.
class TfrmPhisicProfile2010 : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPhisicProfile2010(QWidget* owner = nullptr);
    ~TfrmPhisicProfile2010() override;

    QChartView* Chart1 = nullptr;
    QBarSeries* Series1 = nullptr;
    // The bars' values; their labels are the categories of the bottom axis.
    QBarSet* Bars = nullptr;
    QBarCategoryAxis* AxisX = nullptr;
    QValueAxis* AxisY = nullptr;
    QPushButton* Button1 = nullptr;

    void FillProfile(int pupilId, const THealthPeriod& period);
    void SetValueRange(double min, double max);

public slots:
    void Button1Click();
};

extern TfrmPhisicProfile2010* frmPhisicProfile2010;
