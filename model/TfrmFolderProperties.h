#pragma once

#include "model/ModelItems.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Creates or edits a subject or a section of a subject. One instance serves every call and
// keeps its last state, so each call sets the item, the level mask and the lists again.
class TfrmFolderProperties : public QDialog {
    Q_OBJECT

public:
    explicit TfrmFolderProperties(QWidget* owner = nullptr);
    ~TfrmFolderProperties() override;

    void SetEditableLevels(std::uint8_t Mask);
    void LoadLists();
    void SelectEduLevel(int ID);
    void SelectSubjectRegion();
    void SetupDialog(std::uint8_t Mode);
    void SetReadOnly(bool Value);
    bool CanSave() const;
    bool LevelAllowed() const;

    // The folder being created or edited: the caller fills it before and reads it after OK.
    T3SubjectItem Item;

    QLabel* Label1;
    QLineEdit* edFolder;
    QLineEdit* leName;
    QGroupBox* gbNum;
    QLabel* lblFirst;
    QSpinBox* seNum;
    QCheckBox* cbFirstFree;
    QComboBox* cbEduLevel;
    QLabel* lblSubjectRegion;
    QComboBox* cmbSubjectRegion;
    QPushButton* btnOk;
    QPushButton* Button2;
    QPushButton* btnBrowseFolder;
    QLabel* Image1;

private slots:
    void leNameChange();
    void seNumChange();
    void cbEduLevelChange();
    void cmbSubjectRegionChange();
    void cbFirstFreeClick();
    void btnOkClick();

private:
    void applySaveRule();

    std::uint8_t Mode = 0;
    // The number an edited section had when the dialog opened: only another one is checked.
    int OpenedNum = 0;
    bool ReadOnly = false;
    std::uint8_t EditableLevels = 0;
};

extern TfrmFolderProperties* frmFolderProperties;
