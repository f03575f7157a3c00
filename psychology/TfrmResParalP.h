#pragma once

#include "psychology/TfrmResultView.h"

// Memory levels of the parallel by property.
class TfrmResParalP : public TfrmResultView {
    Q_OBJECT

public:
    explicit TfrmResParalP(QWidget* owner) : TfrmResultView(owner, ResultViews::Paral::P) { setObjectName(QStringLiteral("frmResParalP")); }
};
