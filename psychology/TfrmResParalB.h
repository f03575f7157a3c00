#pragma once

#include "psychology/TfrmResultView.h"

// Motivation by class of the parallel.
class TfrmResParalB : public TfrmResultView {
    Q_OBJECT

public:
    explicit TfrmResParalB(QWidget* owner) : TfrmResultView(owner, ResultViews::Paral::B) { setObjectName(QStringLiteral("frmResParalB")); }
};
