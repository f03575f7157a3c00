#pragma once

#include "psychology/TfrmResultView.h"

// Self-esteem by class of the parallel.
class TfrmResParalS : public TfrmResultView {
    Q_OBJECT

public:
    explicit TfrmResParalS(QWidget* owner) : TfrmResultView(owner, ResultViews::Paral::S) { setObjectName(QStringLiteral("frmResParalS")); }
};
