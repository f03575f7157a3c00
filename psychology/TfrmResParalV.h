#pragma once

#include "psychology/TfrmResultView.h"

// Attention of the parallel by property.
class TfrmResParalV : public TfrmResultView {
    Q_OBJECT

public:
    explicit TfrmResParalV(QWidget* owner) : TfrmResultView(owner, ResultViews::Paral::V) { setObjectName(QStringLiteral("frmResParalV")); }
};
