#pragma once

#include "model/EditActions.h"
#include "model/ModelItems.h"
#include "model/RowEdit.h"
#include "platform/ui/VirtualTree.h"

#include <QStringList>
#include <functional>
#include <QWidget>

struct TSyncFilter;
class TdmKrv3;

// The frame every model tree is built on: one tree whose nodes carry a node record, the
// operations a concrete frame fills in, and the state its host sets (title, offered edit
// actions, picking mode with the identifiers already linked, synchronisation filter).
class TfrKrv3Tree : public QWidget {
    Q_OBJECT

public:
    explicit TfrKrv3Tree(QWidget* owner = nullptr);
    ~TfrKrv3Tree() override;

    qw::VirtualTree* vst;

    // Filled in by the concrete frames. The ones a frame leaves out raise an error when
    // called; hosts only call what the frame supplies.
    virtual void SetupColumns() = 0;
    virtual void SetupNodeData() {}
    virtual void LoadFirstLevel() = 0;
    virtual QString GetNodePath(qw::TreeNode* Node);
    virtual QString GetNodeFullNum(qw::TreeNode* Node);
    virtual void ShowStageColumns(int EduStage);
    virtual void ApplySyncFilter(const TSyncFilter& Filter);
    virtual void RefreshCheckBoxes();
    virtual void AddLinkedID(int ID);
    virtual void Refresh() { LoadFirstLevel(); }
    virtual void Initialize();
    virtual void DoEditAction(TEditAction Code) { Q_UNUSED(Code); }

    void SetCaption(const QString& S) { Caption = S; }
    QString caption() const { return Caption; }
    void SetCheckMode(bool Value) { CheckMode = Value; }
    bool checkMode() const { return CheckMode; }
    void SetEditActions(const TEditActions& Actions) { EditActions = Actions; }
    const TEditActions& editActions() const { return EditActions; }
    void SetFiltered(bool Value) { Filtered = Value; }
    bool filtered() const { return Filtered; }
    bool IsLinkedID(int ID) const;
    void ClearFilter();

    // The question before an item goes: "Вы действительно хотите удалить" + What (the kind
    // word with its spaces) + the name in quotes, with the warning about its data.
    static QString DeleteQuestion(const QString& What, const QString& Name);
    static QString DeleteLinkQuestion() { return QStringLiteral("Удалить выделенную связь?"); }

    // Shows the text of a write the database refused (it was rolled back), so that what
    // the user entered is not lost without a word.
    static void ReportError(const QString& ErrMsg);
    // Asks Question ("Запрос", yes or no) and, answered yes, runs Delete; a delete the
    // database refuses is reported. True when it was deleted.
    static bool ConfirmDelete(const QString& Question, const std::function<bool(QString& err)>& Delete);

    TOwnedList<TSimpleObject> SyncIDs;
    QStringList SyncFolders;
    TOwnedList<TSimpleObject> LinkedIDs;

signals:
    // A subject (or intersubject programme) became current in this frame; hosts that care
    // pass it on to the main window.
    void subjectChanged(int subjectId);

protected:
    // The number a new item of Kind under ParentID is offered: the next after the last;
    // -1, after telling the user, when it cannot be read.
    static int NewItemNum(std::uint8_t Kind, int ParentID);
    // "Name\Name\...\" from the top down to Node, read from the node records of type Rec.
    template <typename Rec>
    static QString NamePath(qw::TreeNode* Node)
    {
        QString result;
        for (qw::TreeNode* n = Node; n; n = n->parent())
            result = n->record<Rec>().Name + QLatin1Char('\\') + result;
        return result;
    }

    // Editing an item stored in the database (the templates are in TreeEditRunner.h).
    // The dialog opens on the row as stored now: Read fills Item from it (and the node with
    // it). False when it cannot: the error is shown, or a row deleted elsewhere is said
    // (What names its kind) and leaves the tree.
    template <typename Rec>
    bool RereadStored(qw::TreeNode* Node, Rec& Item, bool (TdmKrv3::*Read)(Rec&, QString&), const QString& What);
    // The dialog's write of the item read as Read, through Edit: only what was changed.
    template <typename Rec>
    std::function<bool(Rec&, QString&)> StoredEditWrite(
        const Rec& Read, krv3::EditOutcome (TdmKrv3::*Edit)(const Rec&, Rec&, const krv3::AskReplace&, QString&),
        const QString& What);
    // After the dialog: an item that another workstation deleted before the write leaves the tree.
    void DropIfDeletedElsewhere(qw::TreeNode* Node);
    // A stored item could not be read again (ErrMsg empty: it is gone); Item names it.
    void ReportUnread(qw::TreeNode* Node, const QString& ErrMsg, const QString& Item);
    bool m_deletedElsewhere = false;

    // Raised by the operations a frame does not supply.
    [[noreturn]] void abstractError(const char* operation) const;

    QString Caption;
    bool Filtered = false;
    TEditActions EditActions;
    bool CheckMode = false;
};
