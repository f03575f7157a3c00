#pragma once

#include "model/PlanningItems.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// Creates or edits a sub-item of a didactic unit in a thematic plan (its name only).
// Every change of the name is written into Item at once; the caller copies Item on OK.
class TfrmThemeSubItem : public QDialog {
    Q_OBJECT

public:
    explicit TfrmThemeSubItem(QWidget* owner = nullptr);

    void SetItem(const TThemePlanItem& Value);
    // 0 creates (the name is cleared), 1 edits.
    void SetMode(std::uint8_t Mode);

    TThemePlanItem Item;

    QLineEdit* leName;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private slots:
    void leNameChange();

private:
    std::uint8_t Mode = 0;
};

extern TfrmThemeSubItem* frmThemeSubItem;
