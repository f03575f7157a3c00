#pragma once

#include "psychology/TfrmResultView.h"

// Thinking levels by class of the parallel.
class TfrmResParalM : public TfrmResultView {
    Q_OBJECT

public:
    explicit TfrmResParalM(QWidget* owner) : TfrmResultView(owner, ResultViews::Paral::M) { setObjectName(QStringLiteral("frmResParalM")); }
};
