#pragma once

// The shared vocabulary of the model's items in memory: node kind codes, the node records
// kept in tree nodes and passed to the dialogs and the data module, and the small list
// objects used for identifier lists, combo-box items and the main window's views.

#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QWidget;
class QTabWidget;
class Tkrv3Container;
class TfrKrv3Tree;

// Node kind codes. Rows from the database carry their `itemtype`; first levels and link
// folders get theirs from the frame that makes them.
namespace NodeKind {
constexpr std::uint8_t Subject = 1;            // subject; core top level; subject group; folder of a result's units
constexpr std::uint8_t CoreLevel2 = 2;
constexpr std::uint8_t Folder = 3;             // section or subsection; third core level
constexpr std::uint8_t CoreElement = 4;
constexpr std::uint8_t VeaType = 5;
constexpr std::uint8_t Vea = 6;                // universal learning action
constexpr std::uint8_t StudyResType = 7;
constexpr std::uint8_t StudyRes = 8;           // result of mastering the programme
constexpr std::uint8_t DE = 9;                 // didactic unit
constexpr std::uint8_t DECoreFolder = 11;
constexpr std::uint8_t VtgType = 12;
constexpr std::uint8_t Vtg = 13;               // target of universal learning actions
constexpr std::uint8_t LinkedDE = 14;
constexpr std::uint8_t VptgFolder = 15;        // planned-results folder; folder of links to planned results
constexpr std::uint8_t Vptg = 16;              // planned result
constexpr std::uint8_t Concrete = 17;          // concrete skill
constexpr std::uint8_t VptgLinkFolder = 18;
constexpr std::uint8_t VptgSet = 19;
constexpr std::uint8_t VeaLinkFolder = 20;
constexpr std::uint8_t VtgLinkFolder = 21;
constexpr std::uint8_t LinkedCore = 22;
constexpr std::uint8_t StudyResLinkFolder = 25;
constexpr std::uint8_t InterSubject = 27;
constexpr std::uint8_t DESubjectLinkFolder = 29;
constexpr std::uint8_t LinkedInterDE = 30;
constexpr std::uint8_t DEInterLinkFolder = 31;
constexpr std::uint8_t ExtraStudyType = 32;
constexpr std::uint8_t ExtraStudy = 33;
constexpr std::uint8_t PlanItem = 34;
} // namespace NodeKind

struct T3SubjectItem {
    int ID = 0;
    int Num = 0;
    int OwnerID = 0;
    QString Name;
    std::uint8_t Kind = 0;
    int EduLevelID = 0;
    QString EduLevelName;
    int EduStage = 0;
    int DETypeID = 0;
    QString DETypeName;
    int DEParallelID = 0;
    QString DEParallelName;
    QString FullNum;
    std::uint8_t LinkDir = 0;
    int SubjectRegion = 0;
    QString SubjectRegionName;
    double Hours = 0;
    std::uint8_t IsNew = 0;
};

struct T3CoreItem {
    int ID = 0;
    QString Name;
    int Num = 0;
    int ItemLevel = 0;
    std::uint8_t Kind = 0;
    int EduLevelID = 0;
    QString EduLevelName;
    int DETypeID = 0;
    QString DETypeName;
    int DEParallelID = 0;
    QString DEParallelName;
    QString DEFullNum;
};

struct T3StudyResItem {
    int ID = 0;
    QString Name;
    std::uint8_t Kind = 0;
    int ResTypeID = 0;
    int EduStageID = 0;
    QString EduStageName;
    int EduLevelID = 0;
    QString EduLevelName;
    int ResProcID = 0;
    QString ResProcName;
    int CoreSubjectID = 0;
    QString CoreSubjectName;
    int SubjectID = -1;
    QString SubjectName;
    int SphereID = -1;
    QString SphereName;
    int MetaprogramID = 0;
    int ReqTag = 0;
    int LinkNum = 0;
    QString VPTGFullNum;
};

struct T3VeaItem {
    int ID = 0;
    int Num = 0;
    int VeaTypeID = 0;
    QString Name;
    std::uint8_t Kind = 0;
    int EduStageID = 0;
    QString EduStageName;
    QString VTGFullNum;
    int EduLevelID = 0;
    QString EduLevelName;
    QString Methods;
    std::array<int, 11> ParallelCounts{};  // grade parallels 1..11
};

struct T3VEATargetItem {
    int ID = 0;
    int Num = 0;
    int VeaTypeID = 0;
    QString Name;
    std::uint8_t Kind = 0;
    int EduLevelID = 0;
    QString EduLevelName;
    int EduStage = 0;
    std::uint8_t ReqTag = 0;
    QString FullNum;
};

struct T3VEAPlanTGItem {
    int ID = 0;
    int Num = 0;
    int ParentID = -1;  // folder; negative for none
    QString Name;
    std::uint8_t Kind = 0;
    int EduLevelID = 0;
    QString EduLevelName;
    std::uint8_t ReqTag = 0;
    int BlummID = -1;   // level of the learning-objectives scale; negative for none
    QString BlummName;
    QString FullNum;
    int VptgSetID = 0;
};

struct T3ConcreteItem {
    int ID = 0;
    int Num = 0;
    int VeaPlanTGID = 0;
    QString Name;
    std::uint8_t Kind = NodeKind::Concrete;
    std::uint8_t Saved = 0;
    std::uint8_t IsNew = 0;
};

// An identifier attached to list, combo-box and filter items.
class TSimpleObject {
public:
    TSimpleObject() = default;
    explicit TSimpleObject(int id) : ID(id) {}
    virtual ~TSimpleObject() = default;
    int ID = 0;
};

// An identifier with a node kind.
class TExListObject : public TSimpleObject {
public:
    TExListObject() = default;
    TExListObject(int id, std::uint8_t kind) : TSimpleObject(id), Kind(kind) {}
    std::uint8_t Kind = 0;
};

// A list that owns the objects it holds.
template <typename T>
using TOwnedList = std::vector<std::unique_ptr<T>>;

class TWindowViewObject;

// One docked window of a view.
class TWindowObject {
public:
    explicit TWindowObject(TWindowViewObject* view) : View(view) {}
    int ID = 0;
    int WindowType = 0;
    QString Name;
    TWindowViewObject* View = nullptr;
    int DockWndID = 0;
    bool DockNull = true;
    std::uint8_t DockEdge = 0;
    int DockPosNum = 0;
    Tkrv3Container* Container = nullptr;
    TfrKrv3Tree* Frame = nullptr;
    std::uint8_t Kind = 0;
};

// One view (tab) of the main window with its docked windows.
class TWindowViewObject {
public:
    int ID = 0;
    QString Name;
    QWidget* DockPanel = nullptr;
    QWidget* TabSheet = nullptr;
    TOwnedList<TWindowObject> Windows;
};
