#pragma once

#include "health/TfrmClassDiffPie.h"

// The physical development levels of the boys or the girls of a class in a period.
class TfrmPhisicLevelDiffClass : public TfrmClassDiffPie {
    Q_OBJECT

public:
    explicit TfrmPhisicLevelDiffClass(QWidget* owner = nullptr);

public slots:
    void btnDinamicClick();
};

extern TfrmPhisicLevelDiffClass* frmPhisicLevelDiffClass;
