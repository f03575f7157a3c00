#pragma once

#include "model/ModelItems.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Creates or edits a folder of planned results. One instance serves every call and keeps
// its state between uses: before each Prepare the caller sets the access, the item and
// the two location texts (and the top-level flag when it creates a folder).
class TfrmKrv3VPTGFolderProperties : public QDialog {
    Q_OBJECT

public:
    explicit TfrmKrv3VPTGFolderProperties(QWidget* owner = nullptr);
    ~TfrmKrv3VPTGFolderProperties() override;

    // 0: read only; anything else: editable.
    void SetAccess(std::uint8_t Flags);
    // The folder's parent is a requirement group (its number is counted within the group).
    void SetTopLevel(bool Value) { TopLevel = Value; }
    bool topLevel() const { return TopLevel; }
    void SetReadOnly(bool Value);
    bool CanSave() const;
    // 0: create, 1: edit.
    void Prepare(std::uint8_t Mode);

    // The folder being created or edited: the caller fills it before and reads it after OK.
    T3VEAPlanTGItem Item;

    QLabel* Label1;
    QLabel* Image1;
    QLineEdit* edFolder;
    QPushButton* btnBrowseFolder;
    QLineEdit* leName;
    QGroupBox* gbNum;
    QLabel* lblFirst;
    QSpinBox* seNum;
    QCheckBox* cbFirstFree;
    QPushButton* btnOk;
    QPushButton* Button2;

private slots:
    void leNameChange();
    void seNumChange();
    void cbFirstFreeClick();
    void btnOkClick();

private:
    // Puts the number the folder would take at its place into seNum (as the dialog stands
    // in mode ForMode); a failed read is reported and leaves seNum as it is.
    void TakeFreeNum(std::uint8_t ForMode);

    std::uint8_t Mode = 0;
    bool ReadOnly = true;
    std::uint8_t Access = 0;
    bool TopLevel = false;
};

extern TfrmKrv3VPTGFolderProperties* frmKrv3VPTGFolderProperties;
