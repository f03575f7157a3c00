#pragma once

#include "psychology/TfrmDiagBase.h"

// Two series, answers of kind A and B; the left axis from 0 to 10.
class TfrmDiag : public TfrmDiagBase {
    Q_OBJECT

public:
    explicit TfrmDiag(QWidget* owner);
};
