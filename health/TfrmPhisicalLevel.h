/*
 * Declares the physical development window: a TPupilForm with one grid and a profile button. Its
 * AutoSizeColumns sizes the grid's columns and then widens the window to fit them.
 */
#pragma once

#include "health/TPupilForm.h"
#include "health/TdmData.h"

class QPushButton;

namespace qw {
class StringGrid;
}

// Physical development: one row per period, measured values and indices in columns.
class TfrmPhisicalLevel : public TPupilForm {
    Q_OBJECT

public:
    explicit TfrmPhisicalLevel(QWidget* owner = nullptr);
    ~TfrmPhisicalLevel() override;

    qw::StringGrid* sgData = nullptr;
    QPushButton* Button2 = nullptr;
    THealthPeriodList Periods;

    void FillLevel(int pupilId);
    void AutoSizeColumns()
    {
        TPupilForm::AutoSizeColumns(sgData);
        WidenForColumns(sgData);
    }

public slots:
    void Button2Click();
};

extern TfrmPhisicalLevel* frmPhisicalLevel;
