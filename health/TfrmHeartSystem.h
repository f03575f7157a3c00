#pragma once

#include "health/TPupilForm.h"
#include "health/TdmData.h"

namespace qw {
class StringGrid;
}

// Cardiovascular system: passport age, arterial pressure and heart rate by period.
class TfrmHeartSystem : public TPupilForm {
    Q_OBJECT

public:
    explicit TfrmHeartSystem(QWidget* owner = nullptr);
    ~TfrmHeartSystem() override;

    qw::StringGrid* sgData = nullptr;
    THealthPeriodList Periods;

    void FillHeartSystem(int pupilId);
    void AutoSizeColumns()
    {
        TPupilForm::AutoSizeColumns(sgData);
        WidenForColumns(sgData);
    }
};

extern TfrmHeartSystem* frmHeartSystem;
