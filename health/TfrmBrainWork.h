#pragma once

#include "health/TPupilForm.h"

namespace qw {
class StringGrid;
}

// Mental work capacity: the pupil's correction tests in date order.
class TfrmBrainWork : public TPupilForm {
    Q_OBJECT

public:
    explicit TfrmBrainWork(QWidget* owner = nullptr);
    ~TfrmBrainWork() override;

    qw::StringGrid* sgData = nullptr;

    void FillBrainWork(int pupilId);
    void AutoSizeColumns()
    {
        TPupilForm::AutoSizeColumns(sgData);
        WidenForColumns(sgData);
    }
};

extern TfrmBrainWork* frmBrainWork;
