#pragma once

#include "model/PlanningItems.h"
#include "planning/PlanCrossTab.h"
#include "planning/TPlanSubjectItem.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportTemplate.h"

#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPixmap;
class QPainter;
class QPushButton;
class QSpinBox;
class QStyleOptionViewItem;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace qw {
class TreeNode;
class VirtualTree;
}

// The curriculum editor: one plan's properties, week lengths and study weeks, and its hours
// grid (regions with the plan's subjects, bands, extracurricular activities; thematic plans
// and their content below the subjects). One instance serves the whole run (frmKrv3Plan);
// the plans tree fills it with LoadStatuses and OpenPlan, shows it and takes the properties
// back with GetPlanRecord. Hours, weeks and properties are written by actSavePlan in one
// unit of work; adding and deleting plan items write at once.
class TfrmKrv3Plan : public QDialog {
    Q_OBJECT

public:
    explicit TfrmKrv3Plan(QWidget* owner = nullptr);
    ~TfrmKrv3Plan() override;

    TPlanItemRecType Plan;
    qw::TreeNode* CalcBand = nullptr;
    // The plan as the database holds it, last read or saved: the plans tree keeps this
    // record when the editor closes with changes the user did not save, and a save writes
    // only what differs from it.
    TPlanItemRecType StoredPlan;
    TPlanStoredWeeks StoredWeekCount;
    TPlanStoredWeeks StoredWeeksInYear;
    TPlanStoredRows StoredRows;
    // Another workstation deleted the plan while it was open: a save said so and ended the
    // editor, and nothing of it is saved again.
    bool PlanDeleted = false;
    // The user changed the year (or the plan is new): only then does the box's value replace
    // the stored year.
    bool YearEdited = false;

    QAction* actSavePlan;
    QAction* actPrint;
    QAction* actPrintCrossTab;
    QAction* actPlanYearView;
    QAction* actPlanWeekView;
    QAction* actAddEduSubject;
    QAction* actExtraStudy;
    QAction* actDeletePlanItem;
    QAction* actPrintUnusedDEReport;
    QToolBar* ToolBar1;
    QTabWidget* pgPlans;
    QWidget* tsPlanProperties;
    QWidget* tsPlanSubjects;
    QLineEdit* leName;
    QComboBox* cmbPlanStatus;
    QSpinBox* seYear;
    QPushButton* btnPlanInfo;
    QLineEdit* leSpecName;
    QLabel* lblPlanProfile;
    QComboBox* cmbPlanProfile;
    QGroupBox* gbWeekCount;
    QGroupBox* gbWeeksInYear;
    qw::VirtualTree* vstWeekCount;
    qw::VirtualTree* vstWeeksInYear;
    QToolBar* tbPlanSubjects;
    QToolButton* btnSubjectView;
    QMenu* dropSubjectView;
    QToolButton* btnFormulaView;
    QToolButton* btnDENotInTPFilter;
    QToolButton* btnDEInTPFilter;
    QGroupBox* gbPlanName;
    qw::VirtualTree* vstSubjects;
    QPushButton* btnClose;

    void LoadStatuses();
    void OpenPlan(const TPlanItemRecType& Rec);
    void GetPlanRecord(TPlanItemRecType& Rec);

    void ShowGridStageColumns();
    void ShowWeekStageColumns(qw::VirtualTree* Tree);
    void LoadPlanGrid();
    void LoadBandChildren(qw::TreeNode* Band);
    // Reads the bands of referenced items again from the rows the grid holds now.
    void ReloadReferencingBands();
    qw::TreeNode* FindExtraBand() const;
    void FilterDidacticUnit();
    void RecalcSums();
    void LoadWeekCount();
    void LoadWeeksInYear();
    void DefaultWeekCount();
    void DefaultWeeksInYear();
    // Saves the plan as actSavePlan does; false (the error shown, Modified kept) when the
    // database refused any of it. A plan deleted elsewhere is said once and ends the editor
    // (PlanDeleted).
    bool SavePlan();
    // The properties page shows the plan's properties as stored (after a save that kept
    // another workstation's value).
    void ShowStoredProperties(const TPlanItemRecType& Stored);
    bool SetDefPlanTable();
    int ColumnOfParallel(int Parallel) const;

    // The grid as plain rows (loaded nodes only) and back into the nodes of the same shape.
    TPlanGrid GridFromTree() const;
    void GridToTree(const TPlanGrid& Grid);
    TPlanWeekTexts WeekTexts(const qw::VirtualTree* Tree) const;

    bool WeekView() const;
    bool FormulaView() const;

    // Before a command reads the grid again: with unsaved changes asks "Сохранить
    // изменения?" as closing does. Yes saves (false when the save was refused), No goes on
    // and Keep tells to put the typed hours back after the reading, Cancel stops (false).
    bool AskSaveBeforeReading(bool& Keep);

    // Closing with unsaved changes asks "Сохранить изменения?": Yes saves (a refused save
    // keeps the window open), No closes without saving, Cancel keeps the window open.
    void done(int r) override;

    // The cross-tab print of the grid as it stands (typed hours, the current view).
    qw::ReportTemplate frxReport1;
    PlanCrossTab::View CrossView() const;
    QStringList BuildCrossRow(const TPlanSubjectItem& Row) const;
    qw::PreparedReport PrepareCrossTab();
    void actPrintCrossTabExecute();

    // The handlers.
    void leNameChange();
    void cmbPlanStatusChange();
    void btnPlanInfoClick();
    void actSavePlanExecute();
    void actSavePlanUpdate();
    void actPrintExecute();
    void actPlanYearViewExecute();
    // The view button's pictures: 6 the year view, 7 the week view.
    static QPixmap ViewImage(int Index);
    void actPlanWeekViewExecute();
    void btnFormulaViewClick();
    void btnDEInTPFilterClick() { FilterDidacticUnit(); }
    void btnDENotInTPFilterClick() { FilterDidacticUnit(); }
    void actAddEduSubjectExecute();
    void actExtraStudyExecute();
    void actDeletePlanItemExecute();
    void actPrintUnusedDEReportExecute();
    void vstSubjectsInitChildren(qw::TreeNode* Node);
    QString vstSubjectsGetText(qw::TreeNode* Node, int Column) const;
    int vstSubjectsGetImageIndex(qw::TreeNode* Node, int Column) const;
    void vstSubjectsBeforeCellPaint(QPainter* Painter, qw::TreeNode* Node, int Column, const QRect& Rect) const;
    void vstSubjectsAfterCellPaint(QPainter* Painter, qw::TreeNode* Node, int Column, const QRect& Rect,
                                   const QStyleOptionViewItem& Option) const;
    bool vstSubjectsEditing(qw::TreeNode* Node, int Column) const;
    void vstSubjectsEdited(qw::TreeNode* Node, int Column);
    bool vstSubjectsNewText(qw::TreeNode* Node, int Column, const QString& Text);
    bool vstWeekCountNewText(qw::VirtualTree* Tree, qw::TreeNode* Node, int Column, const QString& Text);

private:
    void buildPropertiesPage();
    void buildSubjectsPage();
    qw::VirtualTree* newWeekTree(const QString& Name);
    qw::TreeNode* addRow(qw::TreeNode* Parent, const TPlanSubjectItem& Item);
    void deleteRows(qw::TreeNode* Parent, std::uint8_t ChildKind, bool RemoveEmptyParent);
};

extern TfrmKrv3Plan* frmKrv3Plan;

// Creates frmKrv3Plan (the start-up hook).
void CreateKrv3PlanForm();
