#pragma once

#include <QDialog>

namespace qw {
class StringGrid;
}

// A card of all periods as a plain grid window; nothing fills or opens it.
class TfrmIndCardAll : public QDialog {
    Q_OBJECT

public:
    explicit TfrmIndCardAll(QWidget* owner = nullptr);
    ~TfrmIndCardAll() override;

    qw::StringGrid* sgReport = nullptr;
};

extern TfrmIndCardAll* frmIndCardAll;
