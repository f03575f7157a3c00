#pragma once

#include "psychology/TfrmDiagBase.h"

// Norm met and not met, by volume and concentration.
class TfrmDiag4 : public TfrmDiagBase {
    Q_OBJECT

public:
    explicit TfrmDiag4(QWidget* owner);
};
