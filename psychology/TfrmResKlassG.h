/*
 * Binds the shared result view to class view G under its own object name.
 */
#pragma once

#include "psychology/TfrmResultView.h"

// A class's readiness for school.
class TfrmResKlassG : public TfrmResultView {
    Q_OBJECT

public:
    explicit TfrmResKlassG(QWidget* owner) : TfrmResultView(owner, ResultViews::Klass::G) { setObjectName(QStringLiteral("frmResKlassG")); }
};
