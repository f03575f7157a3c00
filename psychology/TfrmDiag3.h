#pragma once

#include "psychology/TfrmDiagBase.h"

// Three levels: high, middle, low.
class TfrmDiag3 : public TfrmDiagBase {
    Q_OBJECT

public:
    explicit TfrmDiag3(QWidget* owner);
};
