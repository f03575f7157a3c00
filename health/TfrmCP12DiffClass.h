#pragma once

#include "health/TfrmClassDiffPie.h"

// The degrees of adaptation of the boys or the girls of a class in a period.
class TfrmCP12DiffClass : public TfrmClassDiffPie {
    Q_OBJECT

public:
    explicit TfrmCP12DiffClass(QWidget* owner = nullptr);
};

extern TfrmCP12DiffClass* frmCP12DiffClass;
