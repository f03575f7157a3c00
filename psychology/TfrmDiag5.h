#pragma once

#include "psychology/TfrmDiagBase.h"

// Five series: the subtests and their sum, or five levels.
class TfrmDiag5 : public TfrmDiagBase {
    Q_OBJECT

public:
    explicit TfrmDiag5(QWidget* owner);
};
