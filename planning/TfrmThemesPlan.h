#pragma once

#include "model/ModelItems.h"
#include "model/PlanningItems.h"
#include "planning/TdmReports.h"
#include "platform/ui/ImageList.h"

#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPainter;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QToolButton;
class TfrKrv3Subjects;
class TfrmKrv3BrowseContainer;

namespace qw {
class TreeNode;
class VirtualTree;
}

// The thematic-plan editor: a plan's properties and its content tree (parallels, themes with
// their didactic units, the results, skills and learning actions those units bring, and the
// works of the theme). One instance lives while the database is connected (frmThemesPlan);
// the theme-plans tree loads a plan with LoadThemePlan and shows it modally. Nothing is
// written until actSave, which stores the plan, its changed themes and their items as one
// unit of work.
class TfrmThemesPlan : public QDialog {
    Q_OBJECT

public:
    // Node kinds of vstTPItems.
    enum : std::uint8_t {
        kUnit = 3, kUnitVar1 = 4, kUnitVar2 = 5, kParallel = 13, kTheme = 14, kPracticalGroup = 15,
        kTestGroup = 16, kPractical = 17, kTest = 18, kOtherGroup = 20, kOther = 21, kSubItem1 = 22,
        kSubItem2 = 23, kSubItem3 = 24, kResult = 28, kSkill = 29, kTarget = 30, kResultsGroup = 31,
        kLearnGroup = 32, kChanceGroup = 33, kSkillGroup = 34, kTargetGroup = 35, kActionGroup = 36, kAction = 37
    };

    explicit TfrmThemesPlan(QWidget* owner = nullptr);
    ~TfrmThemesPlan() override;

    // The pictures of the content tree and of its tool buttons, the form's own.
    qw::ImageList imgTree;
    T3ThemePlan Plan;
    // The plan as the database holds it (as loaded or last saved).
    T3ThemePlan StoredPlan;
    bool Modified = false;
    // Another workstation deleted the plan while it was open: a save said so and ended the
    // window, and nothing of it is saved again.
    bool PlanDeleted = false;
    bool ReadOnly = true;
    TOwnedList<TExListObject> UsedItems;

    QToolBar* ToolBar1;
    QAction* actSave;
    QToolButton* btnPrint;
    QMenu* dropPrint;
    QAction* actPrintAllThemePlan;
    QAction* actPrintTitle;
    QAction* actPrintThemePlan;
    QTabWidget* pcThemePlan;
    QWidget* tsThemePlanProperties;
    QWidget* tsThemePlanItems;
    QLineEdit* edTPStageName;
    QLineEdit* edTPPlanName;
    QLineEdit* edTPSubjectName;
    QLineEdit* leThemePlanName;
    QComboBox* cbTPStaffName;
    QSpinBox* seYear;
    QLineEdit* leFIO;
    QLineEdit* leTeacherCategory;
    QLineEdit* leStudyProgram;
    QToolButton* btnBrowseStudyProgram;
    QLineEdit* leProgramEditor;
    QLineEdit* leSubjectSystem;
    QToolButton* btnBrowseSubjectComplex;
    QPushButton* btnPlanInfo;
    QToolBar* tbThemeItems;
    QToolButton* btnNewTheme;
    QMenu* dropNewItem;
    QAction* actNewTheme;
    QAction* actImportThemes;
    QAction* actEditItem;
    QAction* actAddItem;
    QToolButton* tbAddItem;
    QAction* actItemUp;
    QAction* actItemDown;
    QAction* actDeleteItem;
    QAction* actBrowseStudyProgram;
    QAction* actBrowseSubjectSystem;
    qw::VirtualTree* vstTPItems;
    QPushButton* btnClose;
    TfrmKrv3BrowseContainer* DEBrowser;
    TfrKrv3Subjects* frDESubjects;

    void LoadThemePlan(const T3ThemePlan& Value);
    void SetReadOnly(bool Value);

    void ResetEditor();
    void LoadThemeSums();
    void RecalcHours(qw::TreeNode* Node);
    static qw::TreeNode* FindParallelNode(qw::TreeNode* Node);
    static qw::TreeNode* FindLastChildOfKind(std::uint8_t Kind, qw::TreeNode* Parent);
    static int CountThemes(int ThemePlanID, int ParallelNum);
    bool IsUsedItem(int ID, std::uint8_t Kind) const;
    // Saves as actSave does; false (the error shown, Modified kept) when the database refused.
    // A stored plan deleted elsewhere is said once and ends the window (PlanDeleted).
    bool SavePlan();
    // With unsaved changes asks "Сохранить изменения?": false on Cancel or when the save
    // failed, true when saved or the user chose not to save.
    bool AskSaveChanges();
    // Loads the stored plan again, dropping every unsaved change, and opens the path to the
    // node that stood where Open stands (a parallel, theme or group, found by number and id).
    void ReloadStoredPlan(qw::TreeNode* Open);
    // Reads a sub-item's wording as stored now into its node; false when another workstation
    // deleted it: that is said and the node goes.
    bool RereadSubItem(qw::TreeNode* Node);
    // A theme or work that this user has not changed takes its values as stored now; one
    // deleted elsewhere is said so and the plan read again (false).
    bool RereadThemeRow(qw::TreeNode* Node);
    // Reads the children of Node and of every node below it that has some to read.
    void loadSubtree(qw::TreeNode* Node);

    // Hours as the tree shows them: whole when the fraction is below 0.01, else one decimal
    // with the user's decimal separator; nothing for 0 or less.
    static QString HoursText(double Hours);
    // The parallel cell's fill (a TColor value) for its planned hours and its themes' total;
    // -1 for none.
    static int ParallelCellColor(double Hours, double ThemeHours);

    void vstTPItemsInitChildren(qw::TreeNode* Node);
    QString vstTPItemsGetText(qw::TreeNode* Node, int Column) const;
    int vstTPItemsGetImageIndex(qw::TreeNode* Node, int Column) const;
    QString vstTPItemsGetHint(qw::TreeNode* Node, int Column) const;
    void vstTPItemsBeforeCellPaint(QPainter* Painter, qw::TreeNode* Node, int Column, const QRect& Rect) const;

    void actSaveExecute();
    void actNewThemeExecute();
    void actImportThemesExecute();
    void actEditItemExecute();
    void actAddItemExecute();
    void actItemUpExecute() { MoveItem(true); }
    void actItemDownExecute() { MoveItem(false); }
    void actDeleteItemExecute();
    void btnPlanInfoClick();
    // Every action's enabling (and actAddItem's variant) for the focused node.
    void UpdateActions();

    // The prints of the toolbar's print button: the whole plan (title, note, themes of the
    // focused parallel), the title page, the themes of the focused parallel.
    void actPrintAllThemePlanExecute();
    void actPrintTitleExecute();
    void actPrintThemePlanExecute();

protected:
    void done(int r) override;

private:
    TdmReports::ThemeTitleValues TitleValues() const;
    void buildPropertiesPage();
    void buildItemsPage();
    void setModified();
    // Fills the properties page with Value, which becomes Plan.
    void ShowPlanFields(const T3ThemePlan& Value);
    qw::TreeNode* addNode(qw::TreeNode* Parent, const TThemePlanItem& Item);
    void addGroups(qw::TreeNode* Theme);
    void loadTheme(qw::TreeNode* Theme);
    void addUnit(qw::TreeNode* Theme, const T3SubjectItem& Unit);
    void addWork(int Tag);
    void MoveItem(bool Up);
    void useChildren(qw::TreeNode* Group, std::uint8_t Kind);
    void ensureLoaded(qw::TreeNode* Node);
};

extern TfrmThemesPlan* frmThemesPlan;

// Creates frmThemesPlan and opens the theme-plans tree's plans in it (the connect hook).
void CreateThemesPlanForm();
