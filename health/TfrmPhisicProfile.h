#pragma once

#include <QDialog>

namespace qw {
class StringGrid;
}

// The older profile scheme as a grid window; nothing fills or opens it.
class TfrmPhisicProfile : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPhisicProfile(QWidget* owner = nullptr);
    ~TfrmPhisicProfile() override;

    qw::StringGrid* sgData = nullptr;
};

extern TfrmPhisicProfile* frmPhisicProfile;
