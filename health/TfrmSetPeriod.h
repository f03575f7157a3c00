#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Chooses the examination period: a season and a year.
class TfrmSetPeriod : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSetPeriod(QWidget* owner = nullptr);

    QGroupBox* rgSeasons = nullptr;
    QButtonGroup* rgSeasonsItems = nullptr;  // item 0 "Осень", item 1 "Весна"
    QSpinBox* seYear = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    int ItemIndex() const;  // -1 when nothing is chosen
    void SetItemIndex(int index);
};

extern TfrmSetPeriod* frmSetPeriod;
