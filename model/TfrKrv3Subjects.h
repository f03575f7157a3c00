#pragma once

#include "model/TfrKrv3Tree.h"

#include <functional>

namespace qw { class SqlCommand; }

// The subject content of an educational system: subjects, their sections and subsections,
// the didactic units in them and, under every unit, its links to other units, to planned
// results and to the fundamental core. Shown in a docked window, edited in the editing
// window, and used as the picker of didactic units (check mode). The intersubject
// programmes tree derives from it and replaces the first level.
class TfrKrv3Subjects : public TfrKrv3Tree {
    Q_OBJECT

public:
    explicit TfrKrv3Subjects(QWidget* owner = nullptr);
    ~TfrKrv3Subjects() override;

    void SetupColumns() override;
    void SetupNodeData() override {}
    void LoadFirstLevel() override;
    QString GetNodePath(qw::TreeNode* Node) override;
    QString GetNodeFullNum(qw::TreeNode* Node) override;
    // This tree is never filtered.
    void ApplySyncFilter(const TSyncFilter&) override {}
    void RefreshCheckBoxes() override;
    void DoEditAction(TEditAction Code) override;

    void SetEduStageID(int ID);
    void SetMetaprogramID(int ID);
    void SetSubjectID(int ID) { SubjectID = ID; }
    void SetSingleSubject(bool Value) { SingleSubject = Value; }

    int eduStageID() const { return EduStageID; }
    int metaprogramID() const { return MetaprogramID; }
    int currentSubjectID() const { return CurrentSubjectID; }
    int subjectID() const { return SubjectID; }
    bool singleSubject() const { return SingleSubject; }

    // Edit actions.
    void EditFolder(std::uint8_t Kind, bool IsNew, bool OneLevelDown = false);
    void EditDEItem(bool IsNew);
    void DeleteFocused();
    void LinkDEs();
    void LinkPlannedResults();
    void LinkCore();
    void MoveSubject(TEditAction Code);

    // The subject (or programme) kinds at the top of this tree.
    static bool IsTopKind(std::uint8_t Kind) { return Kind == NodeKind::Subject || Kind == NodeKind::InterSubject; }

protected:
    // Tree handlers; a derived frame may replace what it shows differently.
    virtual void vstChange(qw::TreeNode* Node);
    virtual QString vstGetText(qw::TreeNode* Node, int Column);
    virtual int vstGetImageIndex(qw::TreeNode* Node, int Column);
    virtual QString vstGetHint(qw::TreeNode* Node, int Column);
    virtual void vstInitChildren(qw::TreeNode* Node);

    // Image of a node by its kind, level and link direction (-1: none).
    virtual int NodeImageIndex(const T3SubjectItem& Item) const;

    // Runs a read on the data module's reader: binds, then calls row for every row.
    static void ReadRows(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind,
                         const std::function<void(qw::SqlCommand&)>& Row);
    // Reads the top level (subjects or programmes) with Sql, narrowed to SubjectID in the
    // single-subject mode: Bind sets the parameters besides the stage, Read makes a row's record.
    void LoadTopLevel(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind,
                      const std::function<T3SubjectItem(qw::SqlCommand&)>& Read);
    // A new child (or root node for a null parent) holding the record.
    qw::TreeNode* AddNode(qw::TreeNode* Parent, const T3SubjectItem& Item, bool HasChildren);

    int EduStageID = 0;
    int CurrentSubjectID = 0;
    int MetaprogramID = 0;
    bool SingleSubject = false;
    int SubjectID = 0;

private:
    // The focused didactic unit with its links read, or none.
    qw::TreeNode* FocusedUnit();
    void LoadNextLevel(qw::TreeNode* Node);
    void LoadUnitLinks(qw::TreeNode* Node);
    // Rows of a unit's folder of core or result links: linked items with their own full number.
    void LoadLinkRows(qw::TreeNode* Node, const QString& Sql, const QList<QPair<QString, int>>& Params,
                      const char* FullNumField);
    void ApplyUnitCheckBox(qw::TreeNode* Node);
    // Write of a new item (What names its kind) into Parent: a refusal because Parent was
    // deleted elsewhere names Parent by its number and name; DropParentIfGone then takes it
    // out of the tree.
    std::function<bool(T3SubjectItem&, QString&)> underParent(qw::TreeNode* Parent, const QString& What,
                                                              const std::function<bool(T3SubjectItem&, QString&)>& Write);
    void DropParentIfGone(qw::TreeNode* Parent);
    bool m_parentGone = false;
};
