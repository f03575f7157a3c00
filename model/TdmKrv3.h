#pragma once

#include "model/ModelItems.h"
#include "model/PlanningItems.h"
#include "platform/db/RowEdit.h"
#include "platform/db/Database.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "platform/ui/ImageList.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>

class QComboBox;

// The one gateway of korvel3 to the model database: the connection, its single transaction,
// the shared statements and one operation per stored-procedure family of the model.
// Operations that change the model return whether they succeeded and hand back the
// database's error text; they never let an exception out.
//
// Transactions. Outside a write scope every operation is its own unit: a write commits on
// success and rolls back on failure, a read (a look-up, a generator, Read) commits when it
// is done. Inside a WriteScope nothing commits or rolls back on its own: writes, look-ups
// and generator reads all run on the one transaction and the outermost scope ends it.
class TdmKrv3 : public QObject {
    Q_OBJECT

public:
    explicit TdmKrv3(QObject* owner = nullptr);
    ~TdmKrv3() override;

    // A unit of work on trnMain, held on the stack:
    //   TdmKrv3::WriteScope scope(*dmKrv3);
    //   if (!dmKrv3->VeaPlanTargetsIU(...) || !dmKrv3->VeaPlanTGConcretIU(...)) return show(ErrMsg);
    //   if (!scope.commit(ErrMsg)) return show(ErrMsg);
    // - The outermost scope starts the transaction. Its commit() commits and returns true; when
    //   anything in the unit failed it rolls back instead and returns false with the first error.
    //   Either way the unit is over: what runs after commit() runs as it would outside a scope.
    //   Left without commit() (an early return, an exception) it rolls back.
    // - Scopes nest. An inner scope ends nothing: its commit() only reports whether the unit is
    //   still sound; an inner scope left without commit() fails the whole unit.
    // - A write or read that fails inside a scope fails the unit (the outermost commit() rolls
    //   back); its error still comes back to its caller as usual.
    // - Only the data module's own operations, Read and Krv3ReadRows know about scopes: code
    //   that commits trnMain itself must not run inside one.
    class WriteScope {
    public:
        explicit WriteScope(TdmKrv3& dm);
        ~WriteScope();
        WriteScope(const WriteScope&) = delete;
        WriteScope& operator=(const WriteScope&) = delete;
        bool commit(QString& ErrMsg);

    private:
        TdmKrv3& m_dm;
        bool m_outermost;
        bool m_done = false;
        bool m_left = false; // the outermost scope's commit() ended the unit
    };
    bool InWriteScope() const { return m_scopeDepth > 0; }

    // The command for Sql, closed, parameters as last bound. Outside a write scope it is
    // sqlCommon, prepared anew; inside one each text gets its own command, prepared on first
    // use and kept until the outermost scope ends, so a long unit prepares every statement once.
    qw::SqlCommand& Statement(const QString& Sql);

    // Runs a read on trnMain (IBSQL1 and the like): starts the transaction when needed and
    // commits after it, or rolls back when it throws; inside a write scope it leaves the
    // transaction alone and a throw fails the unit. The exception goes on to the caller.
    void Read(const std::function<void()>& body);

    qw::Database IBDatabase1;
    qw::Transaction trnMain;
    qw::SqlCommand sqlCommon;  // every operation that writes
    qw::SqlCommand IBSQL1;     // reads of the main window, the frames and a few operations

    // Pictures of the trees (30 x 18) and the curriculum grid's marks (15 x 18).
    qw::ImageList img3CoreTree, img3VeaCoreTree, img3StudyRes, img3Subjects, img3VeaTargets, img3VeaPlanTargets,
        img3Common, imgTree, imgMarks;

    // Links.
    bool AddDECoreLink(int DEID, int CoreID, QString& ErrMsg);
    bool AddDEDELink(int DEID, int DEIDLink, QString& ErrMsg);
    bool AddDEVPTGLink(int DEID, int VPTGID, QString& ErrMsg);
    bool AddMpSbjSbjLink(int DEID, int BaseDeID, QString& ErrMsg);
    bool AddEduSubject(int PlanID, int SubjectID, QString& ErrMsg);
    bool AddExtraStudyVsPlan(int ExtraStudyID, int PlanID, QString& ErrMsg);
    bool AddVeaSRLink(int VeaID, int StudyResID, QString& ErrMsg);
    bool AddVPTGSRLink(int VPTGID, int StudyResID, QString& ErrMsg);
    bool AddVPTGVPTGLink(int VPTGID, int VPTGIDLink, QString& ErrMsg);
    bool AddVPTGVTGLink(int VTGID, int VPTGID, QString& ErrMsg);
    bool AddVeaVTGLink(int VTGID, int VeaID, QString& ErrMsg);

    // Create and update.
    bool CreateFolder(T3SubjectItem& Node, int ParentDepth, QString& ErrMsg);
    bool UpdateFolder(const T3SubjectItem& Node, int Depth, QString& ErrMsg);
    bool CreateSubject(T3SubjectItem& Node, int MetaprogramID, QString& ErrMsg);
    bool CreateInterSubject(T3SubjectItem& Node, QString& ErrMsg);
    bool IUSubject(const T3SubjectItem& Node, QString& ErrMsg);
    bool IUSubjectRegion(const T3SubjectItem& Node, QString& ErrMsg);
    bool CreateVPTGFolder(T3VEAPlanTGItem& Node, bool AtRoot, QString& ErrMsg);
    bool UpdateVPTGFolder(const T3VEAPlanTGItem& Node, bool AtRoot, QString& ErrMsg);
    // A folder of planned results as stored now (name, number, level); false with ErrMsg
    // empty when it is gone. EditVPTGFolder writes what its dialog changed in Read, the
    // folder as read when the dialog opened (WriteEdit); Node comes back as stored.
    bool ReadVPTGFolder(T3VEAPlanTGItem& Node, QString& ErrMsg);
    qw::EditOutcome EditVPTGFolder(const T3VEAPlanTGItem& Read, T3VEAPlanTGItem& Node, const qw::AskReplace& Ask,
                                     QString& ErrMsg);
    bool IUDEItems(T3SubjectItem& Node, bool IsNew, QString& ErrMsg);
    // A unit as stored now (number, name, grade, level and type with their names); false
    // with ErrMsg empty when it is gone.
    bool ReadDEItem(T3SubjectItem& Node, QString& ErrMsg);
    // What the unit dialog changed in Read, the unit as it was read when the dialog opened
    // (WriteEdit); Node comes back as stored.
    qw::EditOutcome EditDEItem(const T3SubjectItem& Read, T3SubjectItem& Node, const qw::AskReplace& Ask,
                                 QString& ErrMsg);
    // The same for a section: its number, name and level.
    bool ReadFolder(T3SubjectItem& Node, QString& ErrMsg);
    qw::EditOutcome EditFolder(const T3SubjectItem& Read, T3SubjectItem& Node, const qw::AskReplace& Ask,
                                 QString& ErrMsg);
    // The same for a subject or an intersubject programme (Node.Kind): its name, level and
    // region.
    bool ReadSubject(T3SubjectItem& Node, QString& ErrMsg);
    qw::EditOutcome EditSubject(const T3SubjectItem& Read, T3SubjectItem& Node, const qw::AskReplace& Ask,
                                  QString& ErrMsg);
    bool VeaIU(T3VeaItem& Node, bool IsNew, QString& ErrMsg);
    // An action, a result and a target as stored now, and what their dialogs changed in them,
    // as for a unit (ReadDEItem, EditDEItem).
    bool ReadVea(T3VeaItem& Node, QString& ErrMsg);
    qw::EditOutcome EditVea(const T3VeaItem& Read, T3VeaItem& Node, const qw::AskReplace& Ask, QString& ErrMsg);
    bool StudyResIU(T3StudyResItem& Node, bool IsNew, QString& ErrMsg);
    bool ReadStudyRes(T3StudyResItem& Node, QString& ErrMsg);
    qw::EditOutcome EditStudyRes(const T3StudyResItem& Read, T3StudyResItem& Node, const qw::AskReplace& Ask,
                                   QString& ErrMsg);
    bool VeaTargetsIU(T3VEATargetItem& Node, bool IsNew, QString& ErrMsg);
    bool ReadVeaTarget(T3VEATargetItem& Node, QString& ErrMsg);
    qw::EditOutcome EditVeaTarget(const T3VEATargetItem& Read, T3VEATargetItem& Node, const qw::AskReplace& Ask,
                                    QString& ErrMsg);
    bool VeaPlanTargetsIU(T3VEAPlanTGItem& Node, bool IsNew, QString& ErrMsg);
    // The same for a planned result: its wording, number, level and category.
    bool ReadVPTG(T3VEAPlanTGItem& Node, QString& ErrMsg);
    qw::EditOutcome EditVPTG(const T3VEAPlanTGItem& Read, T3VEAPlanTGItem& Node, const qw::AskReplace& Ask,
                               QString& ErrMsg);
    // ReadNum: a new skill's number is read back as stored (another workstation may have
    // taken the one given). An import, which writes a whole list at once and shows none of
    // it, leaves it: reading it back costs a read of the whole list per skill.
    bool VeaPlanTGConcretIU(T3ConcreteItem& Node, bool IsNew, QString& ErrMsg, bool ReadNum = true);
    // What the planned-result dialog changed in a stored skill since Read (its wording and
    // place); Node comes back as stored.
    qw::EditOutcome EditVPTGConcrete(const T3ConcreteItem& Read, T3ConcreteItem& Node, const qw::AskReplace& Ask,
                                       QString& ErrMsg);
    // The lists whose items the user moves one place at a time.
    enum class PlaceList { Subjects = 1, ThemeItems = 2, Skills = 3 };
    enum class PlaceExchange { Exchanged, PlacesChanged, Gone, Failed };
    // A move in List: items ID1 and ID2 exchange the places Num1 and Num2 they were read
    // with, only while they still hold them (else PlacesChanged, or Gone when one of them was
    // deleted, and nothing is written); Failed with ErrMsg when the database refuses.
    PlaceExchange ExchangePlaces(PlaceList List, int ID1, int Num1, int ID2, int Num2, QString& ErrMsg);
    bool MetaprogramsIU(T3MetaProgramItem& Rec, bool IsNew, bool FullCopy, QString& ErrMsg);
    // A system as stored now; false with ErrMsg empty when it is gone.
    bool ReadMetaprogram(T3MetaProgramItem& Rec, QString& ErrMsg);
    // What the properties dialog changed in Read, the system as it was read when the dialog
    // opened (WriteEdit); Rec comes back as stored.
    qw::EditOutcome EditMetaprogram(const T3MetaProgramItem& Read, T3MetaProgramItem& Rec,
                                      const qw::AskReplace& Ask, QString& ErrMsg);
    bool SetPlanProperties(const TPlanItemRecType& Plan, QString& ErrMsg);
    // What the curriculum editor changed in a stored plan's properties (name, status, specifics,
    // year, note) since Read (WriteEdit); Plan comes back as stored.
    qw::EditOutcome EditPlanProperties(const TPlanItemRecType& Read, TPlanItemRecType& Plan,
                                         const qw::AskReplace& Ask, QString& ErrMsg);
    bool ExtraStudyIU(T3ExtraStudy& Rec, bool IsNew, QString& ErrMsg);
    bool ExtraStudyTypesIU(T3ExtraStudy& Rec, bool IsNew, QString& ErrMsg);
    // What the catalogue changed in a stored direction or activity (by Rec.Kind) since Read:
    // its wording, its number (WriteEdit); Rec comes back as stored.
    qw::EditOutcome EditExtraStudy(const T3ExtraStudy& Read, T3ExtraStudy& Rec, const qw::AskReplace& Ask,
                                     QString& ErrMsg);
    // How questions and messages name a direction or an activity.
    static QString ExtraStudyItemText(const T3ExtraStudy& Rec);
    bool IUThemePlans(T3ThemePlan& Plan, QString& ErrMsg);
    bool ThemesIU(const TThemePlanItem& Theme, QString& ErrMsg);
    bool IUThemeItems(TThemePlanItem& Item, QString& ErrMsg);

    // Writes what this workstation changed in a stored row through Proc ("execute procedure
    // X(:key..., :column, :old_column...)", see RowEdit.h) with BindKeys binding the key. A
    // row changed elsewhere meanwhile is settled with Ask and written again; a row deleted
    // elsewhere comes back as Deleted, with nothing written. An edit that changes nothing
    // writes nothing but still runs the procedure once, so that a row deleted elsewhere is
    // found. A question about a column that holds an id of a list (a level, a grade,
    // a status...) names the values by the list's names (RefName).
    qw::EditOutcome WriteEdit(const QString& Proc, const std::function<void(qw::SqlCommand&)>& BindKeys,
                                qw::RowEdit& Edit, const qw::AskReplace& Ask, QString& ErrMsg);
    // The stored columns of a theme and of a theme's unit or work, by column name, as
    // WriteEdit passes them (EditTheme, EditThemeItem).
    static QVariantMap ThemeValues(const TThemePlanItem& Theme);
    // The same columns as stored, from the current row of a read of the table (or of
    // KRV_GETTHEMES, KRV_GET_THEMEPLANS): what a record keeps as read.
    static QVariantMap ThemeRead(qw::SqlCommand& Row);
    static QVariantMap ThemeItemRead(qw::SqlCommand& Row);
    static QVariantMap ThemePlanRead(qw::SqlCommand& Row);
    static QVariantMap ThemePlanValues(const T3ThemePlan& Plan);
    // What the plan editor changed in a stored plan's properties since Read.
    qw::EditOutcome EditThemePlan(const T3ThemePlan& Read, T3ThemePlan& Plan, const qw::AskReplace& Ask,
                                    QString& ErrMsg);
    static QVariantMap ThemeItemValues(const TThemePlanItem& Item);
    // What the thematic-plan editor changed in a stored theme or theme item since it read
    // them (Read); the record comes back as stored after the write, and Deleted when another
    // workstation deleted the row, even with nothing changed in its own columns.
    qw::EditOutcome EditTheme(TThemePlanItem& Theme, const qw::AskReplace& Ask, QString& ErrMsg);
    qw::EditOutcome EditThemeItem(TThemePlanItem& Item, const qw::AskReplace& Ask, QString& ErrMsg);
    // A theme or a theme item as stored now, Read included; false with ErrMsg empty when it is
    // gone.
    bool ReadTheme(TThemePlanItem& Theme, QString& ErrMsg);
    bool ReadThemeItem(TThemePlanItem& Item, QString& ErrMsg);
    // A new unit or work of theme Item.OwnerID, its id taken when it has none: Deleted with
    // nothing written when another workstation deleted the theme; a unit the theme holds
    // already is refused in words that name it.
    qw::EditOutcome AddThemeItem(TThemePlanItem& Item, QString& ErrMsg);
    // A sub-item of a theme's unit: its wording, read as Sub.Read ("name").
    qw::EditOutcome EditThemeSubItem(TThemePlanItem& Sub, const qw::AskReplace& Ask, QString& ErrMsg);

    // Deletions.
    bool DeleteItem(int ID, std::uint8_t NodeKind, QString& ErrMsg);
    bool DeleteLink(int ID, int IDLink, std::uint8_t Kind, std::uint8_t LinkKind, QString& ErrMsg);
    bool DeleteMetaprogram(int ID, QString& ErrMsg);
    bool DeletePlan(int ID, QString& ErrMsg);
    bool DeletePlanItem(int ID, int PlanID, std::uint8_t NodeKind, QString& ErrMsg);
    bool DelThemePlan(const T3ThemePlan& Plan, QString& ErrMsg);
    bool DelThemePlanItem(const TThemePlanItem& Item, QString& ErrMsg);
    bool DeleteMpSbjSbjLink(int DEID, int BaseDeID, QString& ErrMsg);

    // Numbering and reads.
    bool FolderExists(int ParentID, int Num, QString& ErrMsg);
    int GetFreeNum(std::uint8_t Kind, int ParentID, bool FirstFree, QString& ErrMsg);
    int GetVPTGFolderFreeNum(int ParentID, bool UseReqTag, std::uint8_t ReqTag, bool FirstFree, QString& ErrMsg);
    QString GetEduStageName(int ID, QString& ErrMsg);
    bool GetThemePlan(T3ThemePlan& Plan, QString& ErrMsg);
    // The sum of the themes' hours as stored: hours may be fractional (12.5 stays 12.5).
    double GetThemesHours(int ThemePlanID, int ParallelNum);
    int GetSubjectVPTGSet(int SubjectID);

    // Identifier generators (not guarded: a database error reaches the caller).
    int GenDEID();
    int GenExtraStudyID();
    int GenExtraStudyTypesID();
    int GenMetaprogramsID();
    int GenPlansID();
    int GenStudyResID();
    int GenThemesID();
    int GenThemesItemsID();
    int GenThemePlansID();
    int GenVeaID();
    int GenVeaTGConcretID();
    int GenVeaPlanTargetsID();
    int GenVeaTargetsID();

    // Utilities without database access. Combo items carry their TSimpleObject id as item data.
    static void ClearComboObjects(QComboBox* Combo);
    static int GetSelectedID(const QComboBox* Combo);
    static int SelectComboID(QComboBox* Combo, int ID);
    static void AddComboItem(QComboBox* Combo, const QString& Text, int ID);
    static bool ListContainsID(const TOwnedList<TSimpleObject>& List, int ID);
    static void RomanNumeral(int N, QString& S);

    // Curriculum editor: one run of the checked write of a week number (the study weeks,
    // WeeksInYear, or the days of a study week; column "wcount") or of a cell of hours
    // (columns "hf", "hr", "hs") of a plan subject (Kind 10), an entered band (12) or an
    // activity (42) in parallel ParallelNum (1..11): Run says whether it was written, what is
    // stored when another workstation changed it meanwhile, or that the row is no longer the
    // plan's. Nothing is asked here: the editor's save runs them in its write scope, rolls
    // back and asks when one of them met a change.
    bool RunPlanWeeks(bool WeeksInYear, int PlanID, int ParallelNum, const qw::RowEdit& Edit, qw::CheckedRun& Run,
                      QString& ErrMsg);
    bool RunPlanCell(std::uint8_t Kind, int ItemID, int PlanID, int ParallelNum, const qw::RowEdit& Edit,
                     qw::CheckedRun& Run, QString& ErrMsg);
    // The default table of a new plan.
    bool SetDefPlanTable(int PlanID, int MetaprogramID, QString& ErrMsg);

    // Reads that belong together, such as everything one expansion of a tree node reads, in
    // one transaction: trnMain is made active when the outermost group starts and committed
    // when it ends (each start and end of a transaction costs the engine a write of the
    // database header), and Krv3ReadRows in a group reads through ReadGroupRows. Inside a
    // write scope, or with trnMain already active, the reads join what is running.
    class ReadGroup {
    public:
        explicit ReadGroup(TdmKrv3& dm);
        ~ReadGroup();
        ReadGroup(const ReadGroup&) = delete;
        ReadGroup& operator=(const ReadGroup&) = delete;

    private:
        TdmKrv3& m_dm;
        bool m_own = false;
    };
    bool InReadGroup() const { return m_readGroups > 0; }
    // One read in the current group (or alone, committed at once, outside any), on a
    // statement of its own that stays prepared across groups and commits: the next read of
    // the same text runs without preparing it again. Reads of different texts may nest.
    void ReadGroupRows(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind,
                       const std::function<void(qw::SqlCommand&)>& Row);

private:
    // Commands kept prepared by their text, made on first use on trnMain.
    using KeptCommands = std::unordered_map<QString, std::unique_ptr<qw::SqlCommand>>;
    qw::SqlCommand& keptCommand(KeptCommands& Kept, const QString& Sql);

    KeptCommands m_groupReaders;
    int m_readGroups = 0;

    // Runs body inside the transaction and commits; on any error rolls back, puts the
    // message into ErrMsg and returns false. Inside a write scope it neither commits nor
    // rolls back; a failure fails the unit.
    bool guarded(QString& ErrMsg, const std::function<void()>& body);
    void failUnit(const QString& ErrMsg);
    // A guarded link with a negative identifier: false, ErrMsg untouched, the unit failed.
    bool refuseNegative();
    // Read without the rollback: a failed generator or helper read leaves the transaction
    // as it was (callers of those expect it), but still fails an enclosing unit.
    void readKeeping(const std::function<void()>& body);
    // A look-up that callers run alone and in read groups: in a group on the group's kept
    // statement (ReadGroupRows), prepared once; alone on IBSQL1 through readKeeping.
    void keptRead(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind,
                  const std::function<void(qw::SqlCommand&)>& Row);
    void endTransaction(bool commit);
    // Written when the read back after a write found the row; Deleted when it is gone (ErrMsg
    // empty), Failed when the read failed.
    static qw::EditOutcome readBack(bool Found, const QString& ErrMsg);
    // The first row of Sql as Bind binds it, given to Fill; false with ErrMsg empty when there
    // is none.
    bool readRow(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind,
                 const std::function<void(qw::SqlCommand&)>& Fill, QString& ErrMsg);
    void dropStatements();

    // The number item ID stands at among ParentID's items (Sql, binding ?parent and ?id) in
    // the running transaction, Num when it is not found.
    int storedNum(const QString& Sql, int ParentID, int ID, int Num);
    qw::SqlCommand* m_cmd = &sqlCommon;  // the command of the last exec or generate
    // How a question shows ID, a value of the id column Column (as WriteEdit passes it): the
    // name the list gives it, "(пусто)" for none, the bare id with a word when the list does
    // not hold it. Read in the write's own transaction, when the question is asked.
    QString RefName(const QString& Column, const QVariant& ID);
    KeptCommands m_kept;
    int m_scopeDepth = 0;
    bool m_unitFailed = false;
    QString m_unitError;
    void exec(const QString& sql, const std::function<void(qw::SqlCommand&)>& bind);
    bool execProc(const QString& sql, const std::function<void(qw::SqlCommand&)>& bind, QString& ErrMsg);
    int generate(const QString& sql);
    // The row ID as stored, by Sql (binding :id), given to Fill; false with ErrMsg empty when
    // it is gone.
    bool readStored(const QString& Sql, int ID, const std::function<void(qw::SqlCommand&)>& Fill, QString& ErrMsg);
    // WriteEdit of Edit to the row ID through Proc (binding :id), then, written, ReadBack of the
    // row as stored: a value kept from another workstation comes with what it names.
    qw::EditOutcome writeEditAndRead(const QString& Proc, int ID, qw::RowEdit& Edit, const qw::AskReplace& Ask,
                                       const std::function<bool(QString&)>& ReadBack, QString& ErrMsg);
    // EditVPTGFolder and EditVPTGConcrete: the name and number of row Node.ID through Proc
    // (KRV_U_...(id, name, old_name, num, old_num)); Item names the row in questions.
    template <typename Rec>
    qw::EditOutcome editNameAndNum(const QString& Proc, const QString& Item, const Rec& Read, Rec& Node,
                                     const qw::AskReplace& Ask, QString& ErrMsg);
    // The stored number, name and level (and what Fill takes) of the tree item Node.ID by
    // Sql; false with ErrMsg empty when it is gone.
    template <typename Rec>
    bool readStoredRow(const QString& Sql, Rec& Node, const std::function<void(qw::SqlCommand&)>& Fill,
                       QString& ErrMsg);
    // EditDEItem (Unit) and EditFolder.
    qw::EditOutcome editSubjectItem(bool Unit, const T3SubjectItem& Read, T3SubjectItem& Node,
                                      const qw::AskReplace& Ask, QString& ErrMsg);
};

extern TdmKrv3* dmKrv3;
