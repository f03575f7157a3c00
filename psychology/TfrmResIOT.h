#pragma once

#include "psychology/TfrmResultView.h"

// A class's pupils by individual educational trajectory group.
class TfrmResIOT : public TfrmResultView {
    Q_OBJECT

public:
    explicit TfrmResIOT(QWidget* owner) : TfrmResultView(owner, ResultViews::Klass::IOT) { setObjectName(QStringLiteral("frmResIOT")); }
};
