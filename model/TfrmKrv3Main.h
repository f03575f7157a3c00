#pragma once

#include "model/ModelItems.h"

#include <functional>

#include <QMainWindow>
#include <QString>

class QAction;
class QLabel;
class TfrmKrv3EditorContainer;
class QMenu;
class QTabWidget;
class QToolBar;
class QMainWindow;

// The synchronisation filter: the didactic unit chosen in a subjects window.
struct TSyncFilter {
    std::uint8_t Kind = 0;
    int ID = 0;
    bool Valid = false;
    int WindowID = 0;
};

// The main window of korvel3: menus, tool bar, the views with their docked tree windows,
// the current educational system and subject.
class TfrmKrv3Main : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmKrv3Main(QWidget* parent = nullptr);
    ~TfrmKrv3Main() override;

    static constexpr int DefaultEduStage = 1;

    // Connection settings from SOFTWARE\QUELLWERK\KORVEL3: the current user's hive first,
    // the machine's when that gives no host and file. The combined name is "host:file"
    // when both are given. May throw the registry's read error.
    void ReadConnectionSettings(QString& Host, QString& FileName, QString& ConnStr, bool& UseLocal);

    bool HasCurrentSubject() const { return CurrentSubjectID > 0; }
    int metaprogramID() const { return MetaprogramID; }
    int currentSubjectID() const { return CurrentSubjectID; }
    const TSyncFilter& syncFilter() const { return SyncFilter; }
    const TOwnedList<TWindowViewObject>& views() const { return Views; }

    void FillSystemsMenu();
    void SetMetaprogram(int ID);
    void BuildViews();
    void CreateWindowFrame(TWindowObject* Window);
    void DockWindows(int ViewID);
    Tkrv3Container* FindContainer(int ViewID, int WindowID) const;
    TWindowViewObject* ActiveView() const;
    TWindowObject* FindWindowByFrame(const TfrKrv3Tree* Frame) const;
    void MakeSyncFilter(TWindowObject* Window, TSyncFilter& Filter) const;
    void StoreSyncFilter(const TSyncFilter& Filter) { SyncFilter = Filter; }
    void RefreshAllWindows();
    // Puts a new frame of the window's type into the editing window, with its tool bar and
    // the settings the frame needs; a type without a frame leaves the editor empty.
    void CreateEditorFrame(TWindowObject* Window, TfrmKrv3EditorContainer* Editor);
    // A planning editor: a new editing window around the frame the factory makes (as a
    // child of the given panel, its settings already given), with the title as caption,
    // shown modally and freed with its frame.
    void ShowPlanningEditor(const QString& Title, const std::function<TfrKrv3Tree*(QWidget* panel)>& MakeFrame);

    // Makes the frame of a window type; tests put their own frames in here.
    using FrameFactory = std::function<TfrKrv3Tree*(int windowType, QWidget* owner)>;
    static void setFrameFactory(FrameFactory factory);

    QAction* actConnect;
    QAction* actExit;
    QAction* actSync;
    QAction* actUnSync;
    QAction* actExportSubjectToXML;
    QAction* actExportVPTGSToXML;
    QAction* actShowEditWindow;
    QAction* actSubjectPrograms;
    QAction* actMetaprogramSubjLink;
    QAction* actPlans;
    QAction* actThemePlans;
    QAction* actVeaProgram;
    QAction* actRepDE;
    QAction* actOptThemePlan;
    QAction* actExtraStudy;
    QAction* actHelpAbout;
    QMenu* mnuChooseProgram;
    QToolBar* ToolBar1;
    QTabWidget* pcViews;
    QLabel* StatusPanel0;

public slots:
    void actConnectExecute();
    void actSyncExecute();
    void actUnSyncExecute();
    // The editing window for the docked tree that has the focus; afterwards every docked
    // window is unfiltered and reloaded, so it shows what the editing changed.
    void actShowEditWindowExecute();
    // The didactic-unit report of the unit focused in the tree that has the focus; any
    // other node, or no tree, does nothing.
    void actRepDEExecute();
    // The list of educational systems (the planning command of the same name); afterwards
    // the systems menu is filled again and the system that was current stays current when
    // it is still there.
    void actSubjectProgramsExecute();
    void SystemMenuItemClick(QAction* item);
    // A subjects frame announced its current subject.
    void WMSubjectChanged(int SubjectID);
    // Enables every action that needs the database exactly when it is connected.
    void ActionList1Update();

protected:
    void FormCreate();
    void FormDestroy();

private:
    // The tree frame whose tree has the keyboard focus, if any.
    TfrKrv3Tree* activeTreeFrame() const;
    QAction* makeAction(const char* name, const QString& caption, const QString& hint, const QString& category);

    TOwnedList<TWindowViewObject> Views;
    TSyncFilter SyncFilter;
    int MetaprogramID = 0;
    int CurrentSubjectID = 0;
    // Every action of the window, as the update rule goes through them.
    QList<QAction*> m_actionList;
    // Actions whose windows are built: they follow the connection. The rest stay disabled.
    QList<QAction*> m_databaseActions;
};

extern TfrmKrv3Main* frmKrv3Main;
