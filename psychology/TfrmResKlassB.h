/*
 * Binds the shared result view to class view B under its own object name.
 */
#pragma once

#include "psychology/TfrmResultView.h"

// A class's motivation by stage.
class TfrmResKlassB : public TfrmResultView {
    Q_OBJECT

public:
    explicit TfrmResKlassB(QWidget* owner) : TfrmResultView(owner, ResultViews::Klass::B) { setObjectName(QStringLiteral("frmResKlassB")); }
};
