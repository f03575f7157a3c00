#pragma once

#include "model/PlanningItems.h"

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

// The captions of the theme dialog for one kind of item: its OK button when creating and
// when editing, and its window.
struct ThemePropCaptions {
    QString Create;
    QString Edit;
    QString Window;
};
ThemePropCaptions ThemePropCaptionsFor(std::uint8_t Kind);

// Creates or edits a theme (kind 14) or a work of a theme (17, 18, 21) of the thematic-plan
// editor. One instance serves every call: the caller sets the record (and, when creating,
// the number of existing siblings), initialises the mode, shows it and on OK reads the
// record back. Fields the dialog does not show pass through unchanged.
class TfrmThemeProp : public QDialog {
    Q_OBJECT

public:
    explicit TfrmThemeProp(QWidget* owner = nullptr);

    void SetLastNum(int Value);
    void SetItem(const TThemePlanItem& Value);
    // 0 creates (empty name, 1 hour, the number after the last sibling), 1 edits.
    void InitDialog(std::uint8_t Mode);
    void GetItem(TThemePlanItem& Value);

    QTabWidget* pcTheme;
    QWidget* tsProperties;
    QWidget* tsThemeText;
    QLineEdit* leName;
    QLabel* lblNum;
    QSpinBox* seNum;
    QDoubleSpinBox* seHours;
    QPlainTextEdit* memThemeText;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    std::uint8_t Mode = 0;
    TThemePlanItem Item;
    int LastNum = 0;
    // The hours as the box showed them: the box rounds to two decimals.
    double ShownHours = -1;
    // The user typed the hours, maybe the very number shown over stored hours it rounds.
    bool HoursTyped = false;
};

extern TfrmThemeProp* frmThemeProp;

// Creates the theme dialog and the sub-item dialog, which live until the program ends.
void CreateThemeDialogs(QWidget* owner);
