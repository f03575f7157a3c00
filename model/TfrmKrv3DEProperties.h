#pragma once

#include "model/ModelItems.h"
#include "model/TfrmKrv3Properties.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

// "Дидактическая единица".
class TfrmKrv3DEProperties : public TfrmKrv3Properties {
    Q_OBJECT

public:
    explicit TfrmKrv3DEProperties(QWidget* owner = nullptr);
    ~TfrmKrv3DEProperties() override;

    void InitDialog() override;
    void SetData(const T3SubjectItem& Node);
    void GetData(T3SubjectItem& Node);
    // Closes with OK only when no other unit of the same section has the number typed.
    void accept() override;

    QLineEdit* edLocation;
    QPlainTextEdit* memName;
    QSpinBox* seNum;
    QComboBox* cbEduLevel;
    QComboBox* cbParallel;

private:
    T3SubjectItem m_item;
};

extern TfrmKrv3DEProperties* frmKrv3DEProperties;
