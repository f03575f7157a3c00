#pragma once

#include "model/PlanningItems.h"
#include "model/TfrKrv3Tree.h"
#include "planning/TPlanSubjectItem.h"

class QPainter;
namespace qw {
class SqlCommand;
}
class QRect;
class TfrmKrv3Main;

// The thematic plans of an education stage in one educational system: the subject bands,
// each with its plans, and under a plan the content of its subject down to the didactic
// units the plan's themes use. A plan shows its hours per parallel; a unit a mark in each
// parallel that uses it. Opens, creates and deletes plans, and imports and exports a
// band's plans as exchange files.
class TfrKrv3ThemePlans : public TfrKrv3Tree {
    Q_OBJECT

public:
    // Node kinds of this tree.
    enum : std::uint8_t { kSubject = 0, kLevel2 = 1, kLevel3 = 2, kUnit = 3, kBand = 10, kPlan = 27 };

    explicit TfrKrv3ThemePlans(QWidget* owner = nullptr);

    void SetEduStageID(int Value) { EduStageID = Value; }
    void SetMetaprogramID(int Value) { MetaprogramID = Value; }

    void SetupColumns() override;
    void LoadFirstLevel() override;
    void ApplySyncFilter(const TSyncFilter&) override {}
    void DoEditAction(TEditAction Code) override;

    QString vstGetText(qw::TreeNode* Node, int Column) const;
    int vstGetImageIndex(qw::TreeNode* Node, int Column) const;
    // A unit's mark, drawn centred in each parallel's column that uses the unit.
    bool HasUnitMark(qw::TreeNode* Node, int Column) const;
    void vstAfterCellPaint(QPainter* Painter, qw::TreeNode* Node, int Column, const QRect& CellRect) const;
    void vstInitChildren(qw::TreeNode* Node);

    // The texts of column c for parallel c: a plan's hours as a whole number when they have
    // no fraction, otherwise with one decimal and the system's decimal separator; nothing
    // for zero.
    static QString HoursText(double Hours);

    // Opens a plan in the thematic-plan editor, which installs itself here after a connect;
    // replaceable for tests. Without one, opening a plan does nothing.
    using PlanEditor = std::function<void(T3ThemePlan& Plan)>;
    static void SetPlanEditor(PlanEditor Editor);

private:
    // Fills a new node's record from its row; says whether the node has children to read.
    using RowFill = std::function<bool(qw::SqlCommand& q, TPlanSubjectItem& Record)>;
    // Binds or reads a row for one child's record.
    using ChildRead = std::function<void(qw::SqlCommand& q, TPlanSubjectItem& Record)>;
    // A child of Node (a root node for none) for every row of Sql.
    void AddChildRows(qw::TreeNode* Node, const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind,
                      const RowFill& Fill);
    // For every child of Node from First on, its own read of Sql.
    void ReadForChildren(qw::TreeNode* Node, int First, const QString& Sql, const ChildRead& Bind,
                         const ChildRead& Row);

    void OpenPlan(qw::TreeNode* Node);
    void DeletePlan(qw::TreeNode* Node);
    void NewPlan(qw::TreeNode* Node);
    void ImportPlans(qw::TreeNode* Node);
    void ExportPlans(qw::TreeNode* Node);
    // The band of a node: itself or its nearest ancestor of kind 10.
    static qw::TreeNode* BandOf(qw::TreeNode* Node);

    int EduStageID = 1;
    int MetaprogramID = 0;
};

// The main window's command "Тематическое планирование": the theme-plans tree of stage 1 of
// the current educational system in a planning editor.
void ShowThemePlansEditor(TfrmKrv3Main& main);
