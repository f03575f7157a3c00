#pragma once

#include "psychology/TfrmResultView.h"

// A class's self-esteem scales marked adequate or not, by stage.
class TfrmResKlassSR : public TfrmResultView {
    Q_OBJECT

public:
    explicit TfrmResKlassSR(QWidget* owner) : TfrmResultView(owner, ResultViews::Klass::SR) { setObjectName(QStringLiteral("frmResKlassSR")); }
};
