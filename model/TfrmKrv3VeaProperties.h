/*
 * Declares the properties dialog for a universal learning action, with its location, number,
 * wording and methods fields, and the global pointer that the destructor resets.
 */
#pragma once

#include "model/ModelItems.h"
#include "model/TfrmKrv3Properties.h"

class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

// "Универсальное учебное действие (УУД)".
class TfrmKrv3VeaProperties : public TfrmKrv3Properties {
    Q_OBJECT

public:
    explicit TfrmKrv3VeaProperties(QWidget* owner = nullptr);
    ~TfrmKrv3VeaProperties() override;

    void InitDialog() override;
    void SetData(const T3VeaItem& Node);
    void GetData(T3VeaItem& Node) const;

    QLineEdit* edLocation;
    QSpinBox* seNum;
    QPlainTextEdit* memName;
    QPlainTextEdit* memMethods;
};

extern TfrmKrv3VeaProperties* frmKrv3VeaProperties;
