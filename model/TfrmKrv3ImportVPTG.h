#pragma once

#include "model/Krv3Exchange.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// What a planned-results file holds and which of its parts to import. Created once; the
// options keep the user's last choice.
class TfrmKrv3ImportVPTG : public QDialog {
    Q_OBJECT

public:
    explicit TfrmKrv3ImportVPTG(QWidget* Owner = nullptr);

    QLineEdit* leName;
    QLineEdit* leMPName;
    QCheckBox* cbImportVPTG;
    QCheckBox* cbImportVPTG_VPTGLinks;
    QCheckBox* cbImportVPTG_VTGLinks;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void SetVptgSet(const krv3x::VptgSetFile& Root);
    const krv3x::VptgSetFile& VptgSet() const { return m_set; }

private:
    krv3x::VptgSetFile m_set;
};

extern TfrmKrv3ImportVPTG* frmKrv3ImportVPTG;
