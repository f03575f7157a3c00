#pragma once

#include "psychology/TfrmResultView.h"

// A class's attention volume and concentration by stage.
class TfrmResKlassV : public TfrmResultView {
    Q_OBJECT

public:
    explicit TfrmResKlassV(QWidget* owner) : TfrmResultView(owner, ResultViews::Klass::V) { setObjectName(QStringLiteral("frmResKlassV")); }
};
