#pragma once

#include "model/Krv3Exchange.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// What a subject file holds and which of its parts to import. Created once; the options
// keep the user's last choice from one import to the next.
class TfrmKrv3ImportSubject : public QDialog {
    Q_OBJECT

public:
    explicit TfrmKrv3ImportSubject(QWidget* Owner = nullptr);

    QLineEdit* leName;
    QComboBox* cbEduStage;
    QComboBox* cbEduLevel;
    QLineEdit* leMPName;
    QComboBox* cbSbjLink;
    QCheckBox* cbImportDE;
    QCheckBox* cbImportCoreLinks;
    QCheckBox* cbImportVPTGLinks;
    QCheckBox* cbImportSbjLinks;
    QCheckBox* cbImportEXLinks;
    QCheckBox* cbImportIntrLinks;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // Levels and stages, then the exemplary programme's subjects of the selected stage.
    void LoadLookups();
    void LoadLinkedSubjects();
    // Keeps the document and shows its values.
    void SetSubject(const krv3x::SubjectFile& Root);
    const krv3x::SubjectFile& Subject() const { return m_subject; }

private:
    void leNameChange(const QString& Text);

    krv3x::SubjectFile m_subject;
};

extern TfrmKrv3ImportSubject* frmKrv3ImportSubject;
