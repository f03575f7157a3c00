#pragma once

#include "psychology/TfrmResultView.h"

// Anxiety levels by class of the parallel.
class TfrmResParalT : public TfrmResultView {
    Q_OBJECT

public:
    explicit TfrmResParalT(QWidget* owner) : TfrmResultView(owner, ResultViews::Paral::T) { setObjectName(QStringLiteral("frmResParalT")); }
};
