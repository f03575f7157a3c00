#pragma once

#include "model/ModelItems.h"
#include "model/TfrmKrv3Properties.h"

class QComboBox;
class QPlainTextEdit;

// "Результат освоения образовательной программы".
class TfrmKrv3SRProperties : public TfrmKrv3Properties {
    Q_OBJECT

public:
    explicit TfrmKrv3SRProperties(QWidget* owner = nullptr);
    ~TfrmKrv3SRProperties() override;

    void SetMetaprogramID(int ID) { MetaprogramID = ID; }
    void InitDialog() override;
    void SetData(const T3StudyResItem& Node);
    void GetData(T3StudyResItem& Node);

    QPlainTextEdit* memName;
    QComboBox* cbEduLevel;
    QComboBox* cbResType;
    QComboBox* cbResProc;
    QComboBox* cbSubject;
    QComboBox* cbSphere;

public slots:
    // Results of types 1 and 2 belong to a sphere, of type 3 to a subject.
    void cbResTypeChange();

private:
    T3StudyResItem m_item;
    int MetaprogramID = 0;
};

extern TfrmKrv3SRProperties* frmKrv3SRProperties;
