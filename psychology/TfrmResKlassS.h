#pragma once

#include "psychology/TfrmResultView.h"

// A class's self-esteem levels by stage.
class TfrmResKlassS : public TfrmResultView {
    Q_OBJECT

public:
    explicit TfrmResKlassS(QWidget* owner) : TfrmResultView(owner, ResultViews::Klass::S) { setObjectName(QStringLiteral("frmResKlassS")); }
};
