#pragma once

#include "psychology/TfrmResultView.h"

// A class's thinking subtests and their sums by stage.
class TfrmResKlassM : public TfrmResultView {
    Q_OBJECT

public:
    explicit TfrmResKlassM(QWidget* owner) : TfrmResultView(owner, ResultViews::Klass::M) { setObjectName(QStringLiteral("frmResKlassM")); }
};
