#pragma once

#include "psychology/TfrmResultView.h"

// A class's anxiety index and level by stage.
class TfrmResKlassT : public TfrmResultView {
    Q_OBJECT

public:
    explicit TfrmResKlassT(QWidget* owner) : TfrmResultView(owner, ResultViews::Klass::T) { setObjectName(QStringLiteral("frmResKlassT")); }
};
