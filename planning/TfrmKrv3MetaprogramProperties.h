#pragma once

#include "model/PlanningItems.h"
#include "model/TfrmKrv3Properties.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;

// "Образовательная система": the properties of one educational system and, for a new one,
// the system it is built from and whether everything of that system is copied.
class TfrmKrv3MetaprogramProperties : public TfrmKrv3Properties {
    Q_OBJECT

public:
    explicit TfrmKrv3MetaprogramProperties(QWidget* owner = nullptr);

    // Fills the levels and stages (first of each selected) and, for a new system, the
    // systems of the selected stage; clears the texts.
    void InitDialog() override;
    void SetData(const T3MetaProgramItem& Rec);
    // Writes the dialog's fields into Rec; the rest of Rec (its ID) stays as it was.
    void GetData(T3MetaProgramItem& Rec) const;

    QPlainTextEdit* memName;
    QPlainTextEdit* memInfo;
    QComboBox* cbEduLevel;
    QComboBox* cbEduStages;
    QGroupBox* gbAdditional;
    QComboBox* cbBaseProgram;
    QCheckBox* chbFullCopy;

public slots:
    // A new system is built from a system of its own stage.
    void cbEduStagesChange();

private:
    void FillBasePrograms();
};
