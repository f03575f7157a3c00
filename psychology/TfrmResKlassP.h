#pragma once

#include "psychology/TfrmResultView.h"

// A class's visual and auditory memory by stage.
class TfrmResKlassP : public TfrmResultView {
    Q_OBJECT

public:
    explicit TfrmResKlassP(QWidget* owner) : TfrmResultView(owner, ResultViews::Klass::P) { setObjectName(QStringLiteral("frmResKlassP")); }
};
