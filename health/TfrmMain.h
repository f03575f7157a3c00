#pragma once

#include "health/THealthPeriod.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>

class QAction;
class QDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTableWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class TParamGroupHolder;
class TSimpleParamHolder;

// The main window of vitagrid: the name list of parallels, classes and pupils, the
// examination period, the tool bar, and the pupil's and the school's parameter groups.
class TfrmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Level of the name list: 0 parallels, 1 classes, 2 pupils, 3 nothing loaded yet.
    std::uint8_t FLevel = 3;
    THealthPeriod FPeriod;
    QString HelpFile;

    QFrame* Panel1 = nullptr;
    QToolButton* btnIndCard = nullptr;
    QToolButton* btnPhisicalLevel = nullptr;
    QToolButton* btnPhisicalReady = nullptr;
    QToolButton* btnBrainWork = nullptr;
    QToolButton* btnHeartSystem = nullptr;
    QToolButton* btnIndReport = nullptr;
    QToolButton* btnEnvConditions = nullptr;
    QToolButton* btnHelp = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* lblPeriodName = nullptr;
    QPushButton* btnChangeLevel = nullptr;
    QPushButton* btnListBack = nullptr;
    QTableWidget* sgNames = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsIndividuals = nullptr;
    QWidget* tsShool = nullptr;
    QScrollArea* sbParamGroups = nullptr;
    QWidget* sbParamGroupsBox = nullptr;
    QScrollArea* sbSchoolParamGroups = nullptr;
    QWidget* sbSchoolParamGroupsBox = nullptr;
    QMenu* popupParams = nullptr;
    QAction* mnuClearParamValue = nullptr;
    QAction* mnuSetParamDates = nullptr;
    QAction* mnuSetSelectParamDates = nullptr;
    // The parameter panel the context menu was opened on.
    TSimpleParamHolder* PopupComponent = nullptr;

    void FormCreate();
    void LoadLevel(std::uint8_t level);
    void ShowPeriodCaption();
    // The list shown read again (its balls for the period now chosen, rows deleted on
    // another workstation gone), the current row kept.
    void ReloadNames();
    void BuildParamGroups();
    void BuildSchoolParamGroups();

    // Fills frmParams with the parameters of a group of the chosen pupil and the values of
    // the current period. Throws on a database error, leaving the dialog empty.
    void FillParams(int groupId, const QString& caption);
    // Writes what frmParams marks: cleared values are deleted, changed ones written, in
    // one transaction. On an error everything is rolled back and the error is shown;
    // returns whether the save went through.
    bool SaveParams();

    // The row of the name list a command acts on: its index in dmData->Names, or -1.
    int CurrentNameIndex() const;

public slots:
    void sgNamesDblClick();
    void sgNamesSelectCell(int row);
    void btnChangeLevelClick();
    void btnListBackClick();
    void lblPeriodNameClick();
    void btnHelpClick();
    void btnIndCardClick();
    void btnPhisicalLevelClick();
    void btnPhisicalReadyClick();
    void btnBrainWorkClick();
    void btnHeartSystemClick();
    void btnIndReportClick();
    void btnEnvConditionsClick();
    void ParamGroupClick();
    void SchoolParamGroupClick();
    void popupParamsPopup();
    void mnuClearParamValueClick();
    void mnuSetParamDatesClick();
    void mnuSetSelectParamDatesClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void FillGrid();
    void SetHeader(const QString& text);
    void ShowParamsPopup(TSimpleParamHolder* panel, const QPoint& pos);
    // Runs a handler; a failure goes to the application's error box.
    void Guard(const std::function<void()>& handler);
    // At the pupil level: fills a pupil's window for the pupil of the current row and shows it
    // (nothing to show when the fill shows its own).
    void OpenPupilWindow(const std::function<QDialog*(int pupilId)>& fill);
    // At the class level: the same for the class of the current row.
    void OpenClassWindow(const std::function<QDialog*(int classId)>& fill);
    QVBoxLayout* m_groupsLayout = nullptr;
    QVBoxLayout* m_schoolGroupsLayout = nullptr;
    // The sex of the pupil whose parameters are open (1 a girl, 2 a boy), read with them:
    // a pupil deleted elsewhere is named as the pupil was.
    int m_paramsPupilSex = 0;
};

extern TfrmMain* frmMain;
