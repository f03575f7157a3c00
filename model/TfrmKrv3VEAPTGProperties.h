#pragma once

#include "model/ModelItems.h"
#include "model/TfrmKrv3Properties.h"

#include <QHash>
#include <QStringList>

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolBar;
namespace qw { class TreeNode; class VirtualTree; }

// "Целевая единица": a planned result's number, wording, level and category on the first
// page, and its ordered list of concrete skills on the second, edited in place. Nothing is
// written while the dialog is open: the caller stores the planned result and then asks the
// dialog to store the skills (SaveConcretes), so that a new result's identifier is known.
class TfrmKrv3VEAPTGProperties : public TfrmKrv3Properties {
    Q_OBJECT

public:
    explicit TfrmKrv3VEAPTGProperties(QWidget* owner = nullptr);
    ~TfrmKrv3VEAPTGProperties() override;

    void InitDialog() override;
    void SetItem(const T3VEAPlanTGItem& Item);
    void GetItem(T3VEAPlanTGItem& Item) const;
    // Closes with OK only when no other planned result of the same folder (or directly of
    // the same group of the set) has the number typed.
    void accept() override;
    // The skills of planned result VptgID (-1: a new result, no skills).
    void LoadConcretes(int VptgID);
    // Writes the deletions and every changed skill, owned by planned result VptgID, as one
    // unit of work (inside the caller's write scope when there is one, so that the result and
    // its skills are stored together). It stops at the first failure and returns false with
    // the database's text; the list then stays as typed (nothing marked saved, the deletions
    // kept) so that the whole unit can be written again. Inside the caller's write scope the
    // list is marked stored only by ConcretesStored, once the caller's unit has committed.
    bool SaveConcretes(int VptgID, QString& ErrMsg);
    void ConcretesStored(int VptgID);
    // The stored skills that the last SaveConcretes found deleted at another workstation:
    // their changes here were not written. Named for the message.
    const QStringList& goneConcretes() const { return GoneConcretes; }
    // The skills added or changed here and not stored yet, named for a message.
    QStringList typedConcretes() const;
    // Whether the last SaveConcretes left the moves of stored skills unwritten because
    // another workstation had changed the list's places meanwhile.
    bool movesDropped() const { return MovesDropped; }

    QLineEdit* edLocation;
    QSpinBox* seNum;
    QPlainTextEdit* memName;
    QComboBox* cbEduLevel;
    QComboBox* cbBlumm;
    QWidget* tsConcret;
    QToolBar* ToolBar1;
    qw::VirtualTree* vstConcrete;
    QAction* actNewConcrete;
    QAction* actEditConcrete;
    QAction* actDeleteConcrete;
    QAction* actMoveUp;
    QAction* actMoveDown;

    // Stored skills deleted since the list was loaded, in the order they were deleted.
    const TOwnedList<TSimpleObject>& deletedConcretes() const { return DeletedConcretes; }

private slots:
    void actNewConcreteExecute();
    void actEditConcreteExecute();
    void actDeleteConcreteExecute();
    void actMoveUpExecute();
    void actMoveDownExecute();

private:
    // Moves Node before (or after) its neighbour Other and swaps their numbers.
    void swapWith(qw::TreeNode* Node, qw::TreeNode* Other, bool Before);

    TOwnedList<TSimpleObject> DeletedConcretes;
    // The stored skills as they were read, by identifier: a save writes only what was
    // changed in them since.
    QHash<int, T3ConcreteItem> ReadConcretes;
    QStringList GoneConcretes;
    // The moves of two stored skills, in order, each with the places the two held before it:
    // a save exchanges them only while they still hold those places.
    struct Exchange {
        int ID1, Num1, ID2, Num2;
    };
    QList<Exchange> Exchanges;
    bool MovesDropped = false;
    T3VEAPlanTGItem m_item;  // the planned result as given: its place, for the number check
};

extern TfrmKrv3VEAPTGProperties* frmKrv3VEAPTGProperties;
