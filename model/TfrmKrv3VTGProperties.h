#pragma once

#include "model/ModelItems.h"
#include "model/TfrmKrv3Properties.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

// "Цель УУД": number, wording and level of a target of universal learning actions.
class TfrmKrv3VTGProperties : public TfrmKrv3Properties {
    Q_OBJECT

public:
    explicit TfrmKrv3VTGProperties(QWidget* owner = nullptr);
    ~TfrmKrv3VTGProperties() override;

    void InitDialog() override;
    void SetItem(const T3VEATargetItem& Item);
    void GetItem(T3VEATargetItem& Item) const;

    QLineEdit* edLocation;
    QSpinBox* seNum;
    QPlainTextEdit* memName;
    QComboBox* cbEduLevel;
};

extern TfrmKrv3VTGProperties* frmKrv3VTGProperties;
