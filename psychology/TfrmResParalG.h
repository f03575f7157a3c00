#pragma once

#include "psychology/TfrmResultView.h"

// Readiness for school by class of the parallel.
class TfrmResParalG : public TfrmResultView {
    Q_OBJECT

public:
    explicit TfrmResParalG(QWidget* owner) : TfrmResultView(owner, ResultViews::Paral::G) { setObjectName(QStringLiteral("frmResParalG")); }
};
