#pragma once

#include "psychology/TfrmDiagBase.h"

// One series in percent.
class TfrmDiag1 : public TfrmDiagBase {
    Q_OBJECT

public:
    explicit TfrmDiag1(QWidget* owner);
};
