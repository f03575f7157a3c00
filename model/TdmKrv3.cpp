/*
 * Runs every read and write of the curriculum database through one connection (IBDatabase1) and
 * one transaction, trnMain. Most single calls go through guarded, which starts trnMain if needed,
 * runs its statements and commits or rolls back on its own, unless a WriteScope is open. In that
 * case nothing is committed until the outermost scope's commit, and the first error is kept as the
 * unit's error. Edits of stored rows go through WriteEdit, which passes each column with its value
 * as read and settles the stored value the procedure reports back. Reads use keptRead or readRow,
 * and a ReadGroup can run many reads in one transaction on statements it keeps.
 */
#include "model/TdmKrv3.h"

#include "model/Krv3Icons.h"
#include "model/Krv3Reads.h"
#include "platform/db/DbError.h"
#include "platform/db/DbRefusal.h"

#include <QComboBox>
#include <QVariant>

#include <optional>

// The module's single instance, used by callers such as StoredItemEdit. The destructor clears it
// only when it still points at the object being destroyed.
TdmKrv3* dmKrv3 = nullptr;

namespace {

// A negative id means "none" and is stored as NULL. Zero and above are passed on, so 0 is written
// as 0.
QVariant nullIfNegative(int v) { return v < 0 ? QVariant() : QVariant(v); }
// Ids start at 1: 0 is how a NULL reads back, and -1 how the lists say "none".
QVariant nullUnlessId(int v) { return v > 0 ? QVariant(v) : QVariant(); }
// An empty text is stored as NULL, so a value built from a record compares equal to a NULL column
// read back as an empty string.
QVariant nullIfEmpty(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
// Hours are bound and compared as float wherever they appear (ThemesIU, ThemeValues,
// ThemeItemValues, IUThemeItems, AddThemeItem). A double such as 1.1 is therefore rounded the same
// way in the value written and in the value compared.
QVariant single(double v) { return QVariant(static_cast<float>(v)); }

} // namespace

// trnMain, sqlCommon and IBSQL1 all run on IBDatabase1. The two commands run inside trnMain, so
// everything this module executes shares that one transaction.
TdmKrv3::TdmKrv3(QObject* owner) : QObject(owner), trnMain(&IBDatabase1), sqlCommon(&IBDatabase1, &trnMain),
                                   IBSQL1(&IBDatabase1, &trnMain)
{
    setObjectName(QStringLiteral("dmKrv3"));
    img3CoreTree = Krv3Icons::makeCoreTreeList();
    img3StudyRes = Krv3Icons::makeStudyResList();
    img3Subjects = Krv3Icons::makeSubjectsList();
    imgTree = Krv3Icons::makeTreeList();
    img3Common = Krv3Icons::makeCommonList();
    img3VeaCoreTree = Krv3Icons::makeVeaCoreTreeList();
    img3VeaPlanTargets = Krv3Icons::makeVeaPlanTargetsList();
    img3VeaTargets = Krv3Icons::makeVeaTargetsList();
    imgMarks = Krv3Icons::makeMarkList();
    // If trnMain is dropped while still active, its default action is a rollback rather than a
    // commit.
    trnMain.setDefaultAction(qw::Transaction::Action::Rollback);
}

TdmKrv3::~TdmKrv3()
{
    // Clears the global only when it still refers to this object, so destroying some other
    // instance leaves the current dmKrv3 in place.
    if (dmKrv3 == this)
        dmKrv3 = nullptr;
}

namespace {

QString errorText(const std::exception& e)
{
    // Every caught database exception becomes user text through qw::refusalText. This text is the
    // ErrMsg callers show, or the unit's error.
    return qw::refusalText(e);
}

} // namespace

void TdmKrv3::endTransaction(bool commit)
{
    // Calling this with no active transaction does nothing. That is why guarded, readKeeping and
    // ReadGroupRows can each try to end the same transaction without checking first.
    if (!trnMain.active())
        return;
    if (commit) {
        // A failing commit is not caught here. It reaches the caller, so WriteScope::commit and
        // guarded can report it. Only a rollback failure is swallowed below.
        trnMain.commit();
        return;
    }
    try {
        trnMain.rollback();
    } catch (const std::exception&) {
        // The connection is gone; the server discards the transaction itself.
    }
}

bool TdmKrv3::refuseNegative()
{
    // Refuses a link call whose id is negative before any statement runs. The text becomes the
    // unit's error only inside a write scope, because failUnit ignores it outside one. ErrMsg is
    // left as the caller passed it.
    failUnit(QStringLiteral("Элемент не указан"));
    return false;
}

void TdmKrv3::failUnit(const QString& ErrMsg)
{
    // Only the first failure of a unit is kept, and only while a WriteScope is open. Later errors
    // of the same save cannot overwrite the cause the user is shown.
    if (!InWriteScope() || m_unitFailed)
        return;
    m_unitFailed = true;
    m_unitError = ErrMsg;
}

// Only the outermost scope resets the unit's failure state. A nested scope joins the unit already
// under way and inherits any failure recorded in it.
TdmKrv3::WriteScope::WriteScope(TdmKrv3& dm) : m_dm(dm), m_outermost(dm.m_scopeDepth == 0)
{
    if (m_outermost) {
        m_dm.m_unitFailed = false;
        m_dm.m_unitError.clear();
    }
    // The depth is raised before the transaction starts. If startIfNeeded throws, failUnit then
    // sees an open scope and records the error; with the old depth the error would be ignored.
    ++m_dm.m_scopeDepth;
    if (m_outermost) {
        try {
            m_dm.trnMain.startIfNeeded();
        } catch (const std::exception& e) {
            m_dm.failUnit(errorText(e));
        }
    }
}

TdmKrv3::WriteScope::~WriteScope()
{
    // A scope left without commit marks the unit failed, for example when an exception unwinds
    // through it. This is how a nested scope that was abandoned makes the outer commit refuse.
    if (!m_done)
        m_dm.failUnit(QStringLiteral("Изменения не сохранены"));
    // After an outermost commit, commit has already lowered the depth and ended the transaction.
    // Doing either again here would count the depth twice.
    if (m_left)
        return;
    --m_dm.m_scopeDepth;
    // An outermost scope left uncommitted closes the shared read command and drops the kept
    // statements before rolling back. No command can then stay open on a transaction that is being
    // discarded.
    if (m_outermost && !m_done) {
        m_dm.IBSQL1.close();
        m_dm.dropStatements();
        m_dm.endTransaction(false);
    }
}

bool TdmKrv3::WriteScope::commit(QString& ErrMsg)
{
    // A second commit does no work again and just reports whether the unit failed. The ErrMsg of
    // the first call is not repeated.
    if (m_done)
        return !m_dm.m_unitFailed;
    m_done = true;
    // A nested commit ends nothing. It only reports the unit's state so far, and the outermost
    // commit decides.
    if (!m_outermost) {
        if (m_dm.m_unitFailed)
            ErrMsg = m_dm.m_unitError;
        return !m_dm.m_unitFailed;
    }
    // The unit ends here, not where the scope goes out of reach: what the caller reads after
    // the commit (the row as stored, a list read again) is a read of its own, committed at
    // once, and never opens a transaction that outlives the save and sees the database as it
    // was then.
    m_left = true;
    // Lowering the depth first makes InWriteScope false. Statement then stops handing out kept
    // commands, and everything read after the save runs and commits on its own.
    --m_dm.m_scopeDepth;
    m_dm.IBSQL1.close();
    m_dm.dropStatements();
    // Only a unit with no recorded failure is committed. A failure recorded anywhere in it,
    // including an abandoned nested scope, leads to the rollback below.
    if (!m_dm.m_unitFailed) {
        try {
            m_dm.endTransaction(true);
            return true;
        } catch (const std::exception& e) {
            // The error is stored directly because the depth is already zero, so failUnit would
            // ignore it and the message would be lost.
            m_dm.m_unitFailed = true;
            m_dm.m_unitError = errorText(e);
        }
    }
    // Reached after a recorded failure or after a commit that threw. If the commit threw and the
    // transaction is still active, this rolls it back.
    m_dm.endTransaction(false);
    ErrMsg = m_dm.m_unitError;
    return false;
}

void TdmKrv3::readKeeping(const std::function<void()>& body)
{
    // Runs a read body inside trnMain. It commits at once when neither a write scope nor a read
    // group owns the transaction, so a standalone read never keeps a transaction open.
    try {
        trnMain.startIfNeeded();
        body();
        // Inside a write scope or a read group the transaction is left open for the code that owns
        // it to end.
        if (!InWriteScope() && !InReadGroup())
            endTransaction(true);
    } catch (const std::exception& e) {
        // The error is recorded for the unit (only inside a write scope) and then rethrown. Ending
        // the transaction is left to the caller: guarded, Read or the owning scope.
        failUnit(errorText(e));
        throw;
    }
}

void TdmKrv3::keptRead(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind,
                       const std::function<void(qw::SqlCommand&)>& Row)
{
    // Inside a read group the read runs on that group's kept command and transaction, so repeated
    // reads of the same SQL are not prepared again.
    if (InReadGroup()) {
        ReadGroupRows(Sql, Bind, Row);
        return;
    }
    readKeeping([&] {
        // IBSQL1 is closed before its SQL is replaced, in case an earlier read left it open. A
        // reader of Row must not keep the command open across calls.
        IBSQL1.close();
        IBSQL1.setSql(Sql);
        Bind(IBSQL1);
        // Calls Row once per result row. An empty result calls it zero times, and callers such as
        // readStored use that to tell "not found" apart.
        for (IBSQL1.execQuery(); !IBSQL1.eof(); IBSQL1.next())
            Row(IBSQL1);
        IBSQL1.close();
    });
}

void TdmKrv3::Read(const std::function<void()>& body)
{
    // A read meant for callers outside guarded. Any exception, not only std::exception, rolls back
    // a transaction no write scope owns, and is then passed on.
    try {
        readKeeping(body);
    } catch (...) {
        if (!InWriteScope())
            endTransaction(false);
        throw;
    }
}

bool TdmKrv3::guarded(QString& ErrMsg, const std::function<void()>& body)
{
    // Runs body as one step on trnMain. It returns true, or false with ErrMsg set, and never
    // throws std::exception. Outside a write scope it commits or rolls back by itself; inside one
    // it leaves the transaction open and records a failure for the unit.
    try {
        trnMain.startIfNeeded();
        body();
        // The statement the body last used is closed before any commit, so no open cursor spans
        // the end of the transaction.
        m_cmd->close();
        // Inside a write scope nothing is committed here. The outermost WriteScope::commit decides
        // for all the steps of the unit together.
        if (!InWriteScope())
            endTransaction(true);
        return true;
    } catch (const std::exception& e) {
        m_cmd->close();
        ErrMsg = errorText(e);
        // Inside a unit the error also fails the whole save, so every later commit of that unit
        // refuses, while ErrMsg still gives this step's own text.
        if (InWriteScope())
            failUnit(ErrMsg);
        else
            endTransaction(false);
        return false;
    }
}

void TdmKrv3::exec(const QString& sql, const std::function<void(qw::SqlCommand&)>& bind)
{
    // The usual way to run one statement: m_cmd then holds the result, which callers read through
    // m_cmd->eof() and fieldByName.
    qw::SqlCommand& c = Statement(sql);
    // Inside a write scope the command is reused for every run of the same SQL. Clearing first
    // stops a parameter bound on an earlier run from carrying into a run that leaves it unbound.
    c.clearParams();
    if (bind)
        bind(c);
    c.execQuery();
}

qw::SqlCommand& TdmKrv3::Statement(const QString& Sql)
{
    // Whatever statement ran before is closed first, so a caller switching between statements in
    // one guarded body never leaves a cursor open.
    m_cmd->close();
    // Outside a write scope every statement reuses sqlCommon with new SQL. Inside one, each SQL
    // text keeps its own prepared command until the unit ends.
    if (!InWriteScope()) {
        m_cmd = &sqlCommon;
        sqlCommon.setSql(Sql);
        return sqlCommon;
    }
    m_cmd = &keptCommand(m_kept, Sql);
    return *m_cmd;
}

qw::SqlCommand& TdmKrv3::keptCommand(KeptCommands& Kept, const QString& Sql)
{
    // Looks up the command by its SQL text and creates and prepares it only the first time.
    // Example: three rows saved with the same procedure text share one command in Kept.
    std::unique_ptr<qw::SqlCommand>& kept = Kept[Sql];
    if (!kept) {
        kept = std::make_unique<qw::SqlCommand>(&IBDatabase1, &trnMain);
        kept->setSql(Sql);
    }
    return *kept;
}

void TdmKrv3::dropStatements()
{
    // m_cmd is pointed back at sqlCommon before the map is cleared, because m_cmd may point at a
    // kept command that clear destroys.
    m_cmd = &sqlCommon;
    sqlCommon.close();
    m_kept.clear();
}

bool TdmKrv3::execProc(const QString& sql, const std::function<void(qw::SqlCommand&)>& bind, QString& ErrMsg)
{
    // Runs one statement as one guarded step: true on success, false with ErrMsg set on any error.
    return guarded(ErrMsg, [&] { exec(sql, bind); });
}

int TdmKrv3::generate(const QString& sql)
{
    int id = 0;
    // Reads the next value of a generator. It is not guarded, so a failure is thrown to the
    // caller. The Gen… methods are called inside guarded bodies, whose catch turns that failure
    // into ErrMsg.
    readKeeping([&] {
        qw::SqlCommand& c = Statement(sql);
        c.execQuery();
        // A generator select that returns no row is treated as an error, so a record is never
        // given a made-up id of 0.
        if (c.eof())
            throw qw::DbError(QStringLiteral("Генератор не вернул значение: %1").arg(sql));
        id = c.field(0).asInteger();
        c.close();
    });
    return id;
}

// ---- Links -----------------------------------------------------------------------------

bool TdmKrv3::AddDECoreLink(int DEID, int CoreID, QString& ErrMsg)
{
    // A negative id means nothing was chosen, and the procedure is not called at all.
    if (DEID < 0 || CoreID < 0)
        return refuseNegative();
    // Parameters are bound by name, so the order of setParam calls does not need to follow their
    // order in the procedure call.
    return execProc(QStringLiteral("execute procedure KRV3_ADDDECORELINK(?COREID, ?DEIDLINKED)"),
                    [&](qw::SqlCommand& c) {
                        c.setParam(QStringLiteral("DEIDLINKED"), DEID);
                        c.setParam(QStringLiteral("COREID"), CoreID);
                    },
                    ErrMsg);
}

bool TdmKrv3::AddDEDELink(int DEID, int DEIDLink, QString& ErrMsg)
{
    if (DEID < 0 || DEIDLink < 0)
        return refuseNegative();
    return execProc(QStringLiteral("execute procedure KRV3_ADDDEDELINK(?deid, ?deidlink)"),
                    [&](qw::SqlCommand& c) {
                        c.setParam(QStringLiteral("deid"), DEID);
                        c.setParam(QStringLiteral("deidlink"), DEIDLink);
                    },
                    ErrMsg);
}

bool TdmKrv3::AddDEVPTGLink(int DEID, int VPTGID, QString& ErrMsg)
{
    if (DEID < 0 || VPTGID < 0)
        return refuseNegative();
    return execProc(QStringLiteral("execute procedure KRV3_ADDDEVPTGLINK(?deid, ?VPTGIDLINK)"),
                    [&](qw::SqlCommand& c) {
                        c.setParam(QStringLiteral("deid"), DEID);
                        c.setParam(QStringLiteral("VPTGIDLINK"), VPTGID);
                    },
                    ErrMsg);
}

bool TdmKrv3::AddMpSbjSbjLink(int DEID, int BaseDeID, QString& ErrMsg)
{
    if (DEID < 0 || BaseDeID < 0)
        return refuseNegative();
    return execProc(QStringLiteral("execute procedure KRV3_ADD_MP_SBJSBJLINK(?DEID, ?BaseDeID)"),
                    [&](qw::SqlCommand& c) {
                        c.setParam(QStringLiteral("DEID"), DEID);
                        c.setParam(QStringLiteral("BaseDeID"), BaseDeID);
                    },
                    ErrMsg);
}

bool TdmKrv3::AddEduSubject(int PlanID, int SubjectID, QString& ErrMsg)
{
    // Unlike the link calls above, this one and the following Add… calls pass their ids to the
    // procedure without checking them for negatives first.
    return execProc(QStringLiteral("execute procedure KRV3_ADDEDUSUBJECT(?planid, ?subjectid)"),
                    [&](qw::SqlCommand& c) {
                        c.setParam(QStringLiteral("planid"), PlanID);
                        c.setParam(QStringLiteral("subjectid"), SubjectID);
                    },
                    ErrMsg);
}

bool TdmKrv3::AddExtraStudyVsPlan(int ExtraStudyID, int PlanID, QString& ErrMsg)
{
    return execProc(QStringLiteral("execute procedure KRV3_ADDEXTRASTUDYVSPLAN(?planid, ?extrastudyid)"),
                    [&](qw::SqlCommand& c) {
                        c.setParam(QStringLiteral("planid"), PlanID);
                        c.setParam(QStringLiteral("extrastudyid"), ExtraStudyID);
                    },
                    ErrMsg);
}

bool TdmKrv3::AddVeaSRLink(int VeaID, int StudyResID, QString& ErrMsg)
{
    return execProc(QStringLiteral("execute procedure KRV3_ADDVEASRLINK(?VeaID, ?StudyResIDLINK)"),
                    [&](qw::SqlCommand& c) {
                        c.setParam(QStringLiteral("VeaID"), VeaID);
                        c.setParam(QStringLiteral("StudyResIDLINK"), StudyResID);
                    },
                    ErrMsg);
}

bool TdmKrv3::AddVPTGSRLink(int VPTGID, int StudyResID, QString& ErrMsg)
{
    return execProc(QStringLiteral("execute procedure KRV3_ADDVPTGSRLINK(?VPTGID, ?StudyResIDLink)"),
                    [&](qw::SqlCommand& c) {
                        c.setParam(QStringLiteral("VPTGID"), VPTGID);
                        c.setParam(QStringLiteral("StudyResIDLink"), StudyResID);
                    },
                    ErrMsg);
}

bool TdmKrv3::AddVPTGVPTGLink(int VPTGID, int VPTGIDLink, QString& ErrMsg)
{
    return execProc(QStringLiteral("execute procedure KRV3_ADDVPTGVPTGLINK(?VPTGID, ?VPTGIDLINK)"),
                    [&](qw::SqlCommand& c) {
                        c.setParam(QStringLiteral("VPTGID"), VPTGID);
                        c.setParam(QStringLiteral("VPTGIDLINK"), VPTGIDLink);
                    },
                    ErrMsg);
}

bool TdmKrv3::AddVPTGVTGLink(int VTGID, int VPTGID, QString& ErrMsg)
{
    return execProc(QStringLiteral("execute procedure KRV3_ADDVPTGVTGLINK(?VTGID, ?VPTGIDLINK)"),
                    [&](qw::SqlCommand& c) {
                        c.setParam(QStringLiteral("VTGID"), VTGID);
                        c.setParam(QStringLiteral("VPTGIDLINK"), VPTGID);
                    },
                    ErrMsg);
}

bool TdmKrv3::AddVeaVTGLink(int VTGID, int VeaID, QString& ErrMsg)
{
    return execProc(QStringLiteral("execute procedure KRV3_ADDVEAVTGLINK(?VEAID, ?VTGIDLINK)"),
                    [&](qw::SqlCommand& c) {
                        c.setParam(QStringLiteral("VEAID"), VeaID);
                        c.setParam(QStringLiteral("VTGIDLINK"), VTGID);
                    },
                    ErrMsg);
}

// ---- Create and update -------------------------------------------------------------------

namespace {

// Shared by CreateFolder and UpdateFolder. Only UpdateFolder binds :id; CreateFolder leaves it as
// clearParams left it, and reads the new oid and level name from the result row.
const QString kFolderIU = QStringLiteral(
    "select oid, edulevelname from KRV_IU_FOLDER (:id, :name, :num, :nodetype, :parentid, :edustage, :edulevel)");
// Shared by CreateVPTGFolder, which reads back oid, and UpdateVPTGFolder, which binds :id and
// ignores the result.
const QString kVptgFolderIU = QStringLiteral(
    "select oid from KRV3_VEAPLANTGFOLDERS_IU (:id, :name, :num, :reqtag, :parentid, :plantgsetid)");
const QString kSubjectIU = QStringLiteral("select oid, edulevelname from KRV_IU_SUBJECT(:id, :name, :edustage, :edulevel)");
// Links a subject to its subject region. CreateSubject and IUSubjectRegion both run it right after
// the subject statement, in the same guarded step.
const QString kSubjectRegionIU = QStringLiteral("execute procedure  krv3_subjectvsregion_iu(?subjectid, ?regionid)");
const QString kVptgSetIU = QStringLiteral("execute procedure KRV3_VEAPLANTGSETS_IU(?id, ?name, ?edustageid, ?subjectid)");

// Binds everything of a folder except id. The caller passes nodetype because creating and updating
// derive it differently from the depth.
void bindFolder(qw::SqlCommand& c, const T3SubjectItem& n, int nodetype)
{
    c.setParam(QStringLiteral("name"), n.Name);
    c.setParam(QStringLiteral("num"), n.Num);
    c.setParam(QStringLiteral("nodetype"), nodetype);
    c.setParam(QStringLiteral("parentid"), n.OwnerID);
    c.setParam(QStringLiteral("edustage"), n.EduStage);
    c.setParam(QStringLiteral("edulevel"), n.EduLevelID);
}

void bindVptgFolder(qw::SqlCommand& c, const T3VEAPlanTGItem& n, bool atRoot)
{
    c.setParam(QStringLiteral("name"), n.Name);
    c.setParam(QStringLiteral("num"), n.Num);
    // A folder at the root is stored with a NULL parent, whatever ParentID holds.
    c.setParam(QStringLiteral("parentid"), atRoot ? QVariant() : QVariant(n.ParentID));
    c.setParam(QStringLiteral("reqtag"), n.ReqTag);
    c.setParam(QStringLiteral("plantgsetid"), n.VptgSetID);
}

// The subject's own id goes in as subjectid, so this must run after the new subject's oid has been
// copied into the record.
void bindVptgSet(qw::SqlCommand& c, const T3SubjectItem& n)
{
    c.setParam(QStringLiteral("name"), n.Name);
    c.setParam(QStringLiteral("edustageid"), n.EduStage);
    c.setParam(QStringLiteral("subjectid"), n.ID);
}

// Puts the new identifier into a record only when the whole operation succeeded.
template <typename Rec>
bool keepIdOnFailure(Rec& rec, bool ok, int oldId)
{
    // Undoes an id generated during a failed save. Example: a new record with ID -1 gets 57 from
    // the generator, the procedure fails, and ID is set back to -1, so the caller still sees a new
    // record.
    if (!ok)
        rec.ID = oldId;
    return ok;
}

} // namespace

bool TdmKrv3::CreateFolder(T3SubjectItem& Node, int ParentDepth, QString& ErrMsg)
{
    // Changes are made on a copy and copied back only when the whole step succeeded, so a failed
    // create leaves Node exactly as it was passed.
    T3SubjectItem result = Node;
    const bool ok = guarded(ErrMsg, [&] {
        // A new folder is one level below its parent. Example: ParentDepth 2 gives nodetype 3,
        // while UpdateFolder passes the folder's own Depth.
        exec(kFolderIU, [&](qw::SqlCommand& c) { bindFolder(c, Node, ParentDepth + 1); });
        // A procedure that returns no row is turned into an error, which rolls back the step
        // rather than leaving a folder with an unknown id.
        if (m_cmd->eof())
            throw qw::DbError(QStringLiteral("Процедура KRV_IU_FOLDER не вернула идентификатор"));
        result.ID = m_cmd->fieldByName(QStringLiteral("oid")).asInteger();
        result.EduLevelName = m_cmd->fieldByName(QStringLiteral("edulevelname")).asString();
    });
    if (ok)
        Node = result;
    return ok;
}

bool TdmKrv3::UpdateFolder(const T3SubjectItem& Node, int Depth, QString& ErrMsg)
{
    // Updates a folder in place. The folder's id must be bound because the same statement also
    // creates folders.
    return execProc(kFolderIU,
                    [&](qw::SqlCommand& c) {
                        c.setParam(QStringLiteral("id"), Node.ID);
                        bindFolder(c, Node, Depth);
                    },
                    ErrMsg);
}

bool TdmKrv3::CreateSubject(T3SubjectItem& Node, int MetaprogramID, QString& ErrMsg)
{
    T3SubjectItem result = Node;
    // The subject, its region link and its result set run in one guarded step. Outside a write
    // scope they are committed or rolled back together.
    const bool ok = guarded(ErrMsg, [&] {
        exec(QStringLiteral("select oid, edulevelname from KRV3_CREATESUBJECT(?id, ?name, ?edustage, ?edulevel, "
                            "?metaprogramid)"),
             [&](qw::SqlCommand& c) {
                 c.setParam(QStringLiteral("name"), Node.Name);
                 c.setParam(QStringLiteral("edustage"), Node.EduStage);
                 c.setParam(QStringLiteral("edulevel"), Node.EduLevelID);
                 c.setParam(QStringLiteral("metaprogramid"), MetaprogramID);
             });
        if (m_cmd->eof())
            throw qw::DbError(QStringLiteral("Процедура KRV3_CREATESUBJECT не вернула идентификатор"));
        result.ID = m_cmd->fieldByName(QStringLiteral("oid")).asInteger();
        result.EduLevelName = m_cmd->fieldByName(QStringLiteral("edulevelname")).asString();
        exec(kSubjectRegionIU, [&](qw::SqlCommand& c) {
            // A region id of 0 or below is passed as NULL, so a subject with no region gets no
            // region link.
            c.setParam(QStringLiteral("regionid"), nullUnlessId(Node.SubjectRegion));
            c.setParam(QStringLiteral("subjectid"), result.ID);
        });
        // Uses result, which already holds the new id, so the set is created for the subject just
        // made.
        exec(kVptgSetIU, [&](qw::SqlCommand& c) { bindVptgSet(c, result); });
    });
    if (ok)
        Node = result;
    return ok;
}

bool TdmKrv3::CreateInterSubject(T3SubjectItem& Node, QString& ErrMsg)
{
    T3SubjectItem result = Node;
    // The same as CreateSubject, but without a region link and without a metaprogram.
    const bool ok = guarded(ErrMsg, [&] {
        exec(QStringLiteral("select oid, edulevelname from KRV3_CREATEINTERSUBJECT(?id, ?name, ?edustage, ?edulevel)"),
             [&](qw::SqlCommand& c) {
                 c.setParam(QStringLiteral("name"), Node.Name);
                 c.setParam(QStringLiteral("edustage"), Node.EduStage);
                 c.setParam(QStringLiteral("edulevel"), Node.EduLevelID);
             });
        if (m_cmd->eof())
            throw qw::DbError(QStringLiteral("Процедура KRV3_CREATEINTERSUBJECT не вернула идентификатор"));
        result.ID = m_cmd->fieldByName(QStringLiteral("oid")).asInteger();
        result.EduLevelName = m_cmd->fieldByName(QStringLiteral("edulevelname")).asString();
        exec(kVptgSetIU, [&](qw::SqlCommand& c) { bindVptgSet(c, result); });
    });
    if (ok)
        Node = result;
    return ok;
}

namespace {

void bindSubject(qw::SqlCommand& c, const T3SubjectItem& n)
{
    c.setParam(QStringLiteral("id"), n.ID);
    c.setParam(QStringLiteral("name"), n.Name);
    c.setParam(QStringLiteral("edustage"), n.EduStage);
    c.setParam(QStringLiteral("edulevel"), n.EduLevelID);
}

} // namespace

// Runs only the subject statement with id bound. IUSubjectRegion also updates the region link in
// the same step.
bool TdmKrv3::IUSubject(const T3SubjectItem& Node, QString& ErrMsg)
{
    return execProc(kSubjectIU, [&](qw::SqlCommand& c) { bindSubject(c, Node); }, ErrMsg);
}

bool TdmKrv3::IUSubjectRegion(const T3SubjectItem& Node, QString& ErrMsg)
{
    // Both statements share one guarded step, so a failing region write also undoes the subject
    // write when no write scope is open.
    return guarded(ErrMsg, [&] {
        exec(kSubjectIU, [&](qw::SqlCommand& c) { bindSubject(c, Node); });
        exec(kSubjectRegionIU, [&](qw::SqlCommand& c) {
            c.setParam(QStringLiteral("regionid"), nullUnlessId(Node.SubjectRegion));
            c.setParam(QStringLiteral("subjectid"), Node.ID);
        });
    });
}

bool TdmKrv3::CreateVPTGFolder(T3VEAPlanTGItem& Node, bool AtRoot, QString& ErrMsg)
{
    // Only the new id is kept from the result, and it is copied into Node only on success.
    int newId = 0;
    const bool ok = guarded(ErrMsg, [&] {
        exec(kVptgFolderIU, [&](qw::SqlCommand& c) { bindVptgFolder(c, Node, AtRoot); });
        if (m_cmd->eof())
            throw qw::DbError(QStringLiteral("Процедура KRV3_VEAPLANTGFOLDERS_IU не вернула идентификатор"));
        newId = m_cmd->fieldByName(QStringLiteral("oid")).asInteger();
    });
    if (ok)
        Node.ID = newId;
    return ok;
}

bool TdmKrv3::UpdateVPTGFolder(const T3VEAPlanTGItem& Node, bool AtRoot, QString& ErrMsg)
{
    return execProc(kVptgFolderIU,
                    [&](qw::SqlCommand& c) {
                        c.setParam(QStringLiteral("id"), Node.ID);
                        bindVptgFolder(c, Node, AtRoot);
                    },
                    ErrMsg);
}

bool TdmKrv3::ReadVPTGFolder(T3VEAPlanTGItem& Node, QString& ErrMsg)
{
    // The left join keeps a folder without a level: its level columns read as empty instead of
    // hiding the row, which would report it as deleted.
    return readStoredRow(QStringLiteral("select f.NAME, f.NUM, f.EDULEVELID, l.NAME as EDULEVELNAME from KRV3_VPTGFOLDERS f "
                                        "left join KRV_EDULEVELS l on l.ID = f.EDULEVELID where f.ID = :id"),
                         Node, {}, ErrMsg);
}

qw::EditOutcome TdmKrv3::EditVPTGFolder(const T3VEAPlanTGItem& Read, T3VEAPlanTGItem& Node,
                                          const qw::AskReplace& Ask, QString& ErrMsg)
{
    // Name and number are the only columns this edit compares and writes; they are passed to
    // KRV_U_VPTGFOLDER with their values as read.
    return editNameAndNum(QStringLiteral("KRV_U_VPTGFOLDER"), QStringLiteral("раздел «%1»").arg(Node.Name), Read, Node,
                          Ask, ErrMsg);
}

bool TdmKrv3::IUDEItems(T3SubjectItem& Node, bool IsNew, QString& ErrMsg)
{
    // The id before the save, so keepIdOnFailure can put it back if the generator or the procedure
    // fails.
    const int oldId = Node.ID;
    return keepIdOnFailure(Node, guarded(ErrMsg, [&] {
        // The id is generated inside the guarded step, so a generator failure is reported through
        // ErrMsg like any other.
        if (IsNew)
            Node.ID = GenDEID();
        exec(QStringLiteral("execute procedure KRV_IU_DE_ITEMS(:id, :name, :num, :parallelid, :edulevel, :detype, "
                            ":treeid, :timecost, :comments)"),
             [&](qw::SqlCommand& c) {
                 c.setParam(QStringLiteral("id"), Node.ID);
                 c.setParam(QStringLiteral("name"), Node.Name);
                 c.setParam(QStringLiteral("num"), Node.Num);
                 // a unit without a parallel reads as 0 and is stored without one again
                 c.setParam(QStringLiteral("parallelid"),
                            Node.DEParallelID > 0 ? QVariant(Node.DEParallelID) : QVariant());
                 c.setParam(QStringLiteral("edulevel"), Node.EduLevelID);
                 // the unit's own type; a record that does not know it (0) makes a new unit
                 // of type 1 and leaves an existing one's type as stored
                 c.setParam(QStringLiteral("detype"), Node.DETypeID > 0 ? QVariant(Node.DETypeID)
                                                      : IsNew              ? QVariant(1)
                                                                           : QVariant());
                 c.setParam(QStringLiteral("treeid"), Node.OwnerID);
             });
    }), oldId);
}

bool TdmKrv3::readStored(const QString& Sql, int ID, const std::function<void(qw::SqlCommand&)>& Fill,
                         QString& ErrMsg)
{
    // True only when the step succeeded and a row was found. When the row is missing, the result
    // is false with ErrMsg untouched; a caller that starts with an empty message, as Reread does,
    // reads that as "deleted elsewhere".
    bool found = false;
    const bool ok = guarded(ErrMsg, [&] {
        keptRead(Sql, [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("id"), ID); },
                 [&](qw::SqlCommand& q) {
                     found = true;
                     Fill(q);
                 });
    });
    // Fill has already run for the row found, so Node holds the stored values even when the caller
    // acts only on the result.
    return ok && found;
}

qw::EditOutcome TdmKrv3::writeEditAndRead(const QString& Proc, int ID, qw::RowEdit& Edit,
                                            const qw::AskReplace& Ask,
                                            const std::function<bool(QString&)>& ReadBack, QString& ErrMsg)
{
    // Runs the edit with only the id as key. A successful write is then read back, so values kept
    // from another workstation reach the record with their names.
    const qw::EditOutcome out =
        WriteEdit(Proc, [ID](qw::SqlCommand& c) { c.setParam(QStringLiteral("id"), ID); }, Edit, Ask, ErrMsg);
    // A write that succeeded but whose read-back returns false, for an error or a missing row, is
    // reported as Failed and not as Written.
    if (out == qw::EditOutcome::Written && !ReadBack(ErrMsg))
        return qw::EditOutcome::Failed;
    return out;
}

template <typename Rec>
bool TdmKrv3::readStoredRow(const QString& Sql, Rec& Node, const std::function<void(qw::SqlCommand&)>& Fill,
                            QString& ErrMsg)
{
    // Reads the columns every tree item shares, then the caller's own columns through Fill. The
    // SQL must expose name, num, edulevelid and edulevelname, as the aliases in ReadVPTGFolder do.
    return readStored(Sql, Node.ID,
                      [&](qw::SqlCommand& q) {
                          Node.Name = q.fieldByName(QStringLiteral("name")).asString();
                          Node.Num = q.fieldByName(QStringLiteral("num")).asInteger();
                          Node.EduLevelID = q.fieldByName(QStringLiteral("edulevelid")).asInteger();
                          Node.EduLevelName = q.fieldByName(QStringLiteral("edulevelname")).asString();
                          if (Fill)
                              Fill(q);
                      },
                      ErrMsg);
}

bool TdmKrv3::ReadDEItem(T3SubjectItem& Node, QString& ErrMsg)
{
    // Adds a unit's type and grade to the shared columns. A unit with no grade reads as 0 here, as
    // IUDEItems expects.
    return readStoredRow(QStringLiteral("select * from KRV_GETDEITEM(:id)"), Node,
                         [&](qw::SqlCommand& q) {
                             Node.DETypeID = q.fieldByName(QStringLiteral("detypeid")).asInteger();
                             Node.DETypeName = q.fieldByName(QStringLiteral("detypename")).asString();
                             Node.DEParallelID = q.fieldByName(QStringLiteral("parallelid")).asInteger();
                             Node.DEParallelName = q.fieldByName(QStringLiteral("parallelname")).asString();
                         },
                         ErrMsg);
}

bool TdmKrv3::ReadFolder(T3SubjectItem& Node, QString& ErrMsg)
{
    // The ITEMTYPE filter makes a row of another type read as not found, the same as a folder
    // deleted elsewhere.
    return readStoredRow(QStringLiteral("select t.NAME, t.NUM, t.EDULEVELID, l.NAME as EDULEVELNAME from KRV3_EDUTREE t "
                                        "left join KRV_EDULEVELS l on l.ID = t.EDULEVELID "
                                        "where t.ID = :id and t.ITEMTYPE = 3"),
                         Node, {}, ErrMsg);
}

qw::EditOutcome TdmKrv3::editSubjectItem(bool Unit, const T3SubjectItem& Read, T3SubjectItem& Node,
                                           const qw::AskReplace& Ask, QString& ErrMsg)
{
    // A section and a unit have a number, a name and a level; a unit has its grade too.
    QList<std::pair<QString, QString>> labels = {{QStringLiteral("name"), QStringLiteral("название")},
                                                 {QStringLiteral("num"), QStringLiteral("номер")},
                                                 {QStringLiteral("edulevelid"), QStringLiteral("уровень")}};
    if (Unit)
        labels.append({QStringLiteral("parallelid"), QStringLiteral("класс")});
    // Ids of 0 or below become NULL in both the read and the new values, so an item with no level
    // or grade compares equal to a stored NULL and is not taken as changed.
    const auto values = [Unit](const T3SubjectItem& r) {
        QVariantMap m{{QStringLiteral("name"), r.Name},
                      {QStringLiteral("num"), r.Num},
                      {QStringLiteral("edulevelid"), nullUnlessId(r.EduLevelID)}};
        if (Unit)
            m.insert(QStringLiteral("parallelid"), nullUnlessId(r.DEParallelID));
        return m;
    };
    // The read values are the old state; the values from the dialog are the new state. Only the
    // columns listed in labels take part in the compare and the write.
    qw::RowEdit edit = qw::RowEdit::make(
        (Unit ? QStringLiteral("дидактическая единица «%1»") : QStringLiteral("раздел «%1»")).arg(Node.Name), labels,
        values(Read), values(Node));
    // Each column goes to the procedure with its old_ value as read, so the procedure can see
    // which columns another workstation changed in the meantime.
    const qw::EditOutcome out = WriteEdit(
        Unit ? QStringLiteral("execute procedure KRV_U_DE_ITEMS(:id, :name, :old_name, :num, :old_num, :parallelid, "
                              ":old_parallelid, :edulevelid, :old_edulevelid)")
             : QStringLiteral("execute procedure KRV_U_FOLDER(:id, :name, :old_name, :num, :old_num, :edulevelid, "
                              ":old_edulevelid)"),
        [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("id"), Node.ID); }, edit, Ask, ErrMsg);
    // A value kept from another workstation comes with its name: the row is read again.
    if (out == qw::EditOutcome::Written && !(Unit ? ReadDEItem(Node, ErrMsg) : ReadFolder(Node, ErrMsg)))
        return qw::EditOutcome::Failed;
    return out;
}

qw::EditOutcome TdmKrv3::EditDEItem(const T3SubjectItem& Read, T3SubjectItem& Node, const qw::AskReplace& Ask,
                                      QString& ErrMsg)
{
    return editSubjectItem(true, Read, Node, Ask, ErrMsg);
}

qw::EditOutcome TdmKrv3::EditFolder(const T3SubjectItem& Read, T3SubjectItem& Node, const qw::AskReplace& Ask,
                                      QString& ErrMsg)
{
    return editSubjectItem(false, Read, Node, Ask, ErrMsg);
}

bool TdmKrv3::ReadSubject(T3SubjectItem& Node, QString& ErrMsg)
{
    return readStoredRow(QStringLiteral("select * from KRV_GETSUBJECT(:id)"), Node,
                         [&](qw::SqlCommand& q) {
                             Node.SubjectRegion = q.fieldByName(QStringLiteral("subjectregion")).asInteger();
                             Node.SubjectRegionName = q.fieldByName(QStringLiteral("subjectregionname")).asString();
                         },
                         ErrMsg);
}

qw::EditOutcome TdmKrv3::EditSubject(const T3SubjectItem& Read, T3SubjectItem& Node, const qw::AskReplace& Ask,
                                       QString& ErrMsg)
{
    // A record of kind InterSubject is edited as an inter-subject programme; any other kind is
    // edited as a subject.
    const bool programme = Node.Kind == NodeKind::InterSubject;
    QList<std::pair<QString, QString>> labels = {{QStringLiteral("name"), QStringLiteral("название")},
                                                 {QStringLiteral("edulevelid"), QStringLiteral("уровень")}};
    // A programme has no region: it is left out and so never written.
    if (!programme)
        labels.append({QStringLiteral("regionid"), QStringLiteral("предметная область")});
    // The map always holds regionid. Only the labels decide whether it takes part, so one lambda
    // serves both kinds.
    const auto values = [](const T3SubjectItem& r) {
        return QVariantMap{{QStringLiteral("name"), r.Name},
                           {QStringLiteral("edulevelid"), nullUnlessId(r.EduLevelID)},
                           {QStringLiteral("regionid"), nullUnlessId(r.SubjectRegion)}};
    };
    qw::RowEdit edit = qw::RowEdit::make(
        (programme ? QStringLiteral("межпредметная программа «%1»") : QStringLiteral("предмет «%1»")).arg(Node.Name),
        labels, values(Read), values(Node));
    const qw::EditOutcome out = WriteEdit(
        QStringLiteral("execute procedure KRV_U_SUBJECT(:id, :name, :old_name, :edulevelid, :old_edulevelid, "
                       ":regionid, :old_regionid)"),
        [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("id"), Node.ID); }, edit, Ask, ErrMsg);
    if (out == qw::EditOutcome::Written && !ReadSubject(Node, ErrMsg))
        return qw::EditOutcome::Failed;
    return out;
}

// Creates or updates a VEA item; the procedure receives all six values every time.
bool TdmKrv3::VeaIU(T3VeaItem& Node, bool IsNew, QString& ErrMsg)
{
    const int oldId = Node.ID;
    return keepIdOnFailure(Node, guarded(ErrMsg, [&] {
        if (IsNew)
            Node.ID = GenVeaID();
        exec(QStringLiteral("execute procedure KRV3_VEA_IU(?id, ?name, ?num, ?veatype, ?edustage, ?methods)"),
             [&](qw::SqlCommand& c) {
                 c.setParam(QStringLiteral("id"), Node.ID);
                 c.setParam(QStringLiteral("name"), Node.Name);
                 c.setParam(QStringLiteral("num"), Node.Num);
                 c.setParam(QStringLiteral("veatype"), Node.VeaTypeID);
                 c.setParam(QStringLiteral("edustage"), Node.EduStageID);
                 c.setParam(QStringLiteral("methods"), Node.Methods);
             });
    }), oldId);
}

bool TdmKrv3::ReadVea(T3VeaItem& Node, QString& ErrMsg)
{
    // Reads only name, number and methods, the columns EditVea compares.
    return readStored(QStringLiteral("select * from KRV3_GETVEA(:id)"), Node.ID,
                      [&](qw::SqlCommand& q) {
                          Node.Name = q.fieldByName(QStringLiteral("name")).asString();
                          Node.Num = q.fieldByName(QStringLiteral("num")).asInteger();
                          Node.Methods = q.fieldByName(QStringLiteral("methods")).asString();
                      },
                      ErrMsg);
}

qw::EditOutcome TdmKrv3::EditVea(const T3VeaItem& Read, T3VeaItem& Node, const qw::AskReplace& Ask,
                                   QString& ErrMsg)
{
    // Empty methods text is compared as NULL, matching how an unset column reads back.
    const auto values = [](const T3VeaItem& r) {
        return QVariantMap{{QStringLiteral("name"), r.Name},
                           {QStringLiteral("num"), r.Num},
                           {QStringLiteral("methods"), nullIfEmpty(r.Methods)}};
    };
    qw::RowEdit edit = qw::RowEdit::make(QStringLiteral("УУД «%1»").arg(Node.Name),
                                             {{QStringLiteral("name"), QStringLiteral("формулировка")},
                                              {QStringLiteral("num"), QStringLiteral("номер")},
                                              {QStringLiteral("methods"), QStringLiteral("характеристика методов")}},
                                             values(Read), values(Node));
    // After a successful write the item is read again through ReadVea, so Node ends with the
    // values stored now.
    return writeEditAndRead(
        QStringLiteral("execute procedure KRV_U_VEA(:id, :name, :old_name, :num, :old_num, :methods, :old_methods)"),
        Node.ID, edit, Ask, [&](QString& err) { return ReadVea(Node, err); }, ErrMsg);
}

bool TdmKrv3::StudyResIU(T3StudyResItem& Node, bool IsNew, QString& ErrMsg)
{
    const int oldId = Node.ID;
    // ResProcID of 0 or below is stored as NULL, while SubjectID and SphereID are stored as NULL
    // only when negative; ReadStudyRes reads them back the same way.
    return keepIdOnFailure(Node, guarded(ErrMsg, [&] {
        if (IsNew)
            Node.ID = GenStudyResID();
        exec(QStringLiteral("execute procedure KRV3_STUDYRES_IU(?id, ?name, ?restypeid, ?resprocid, ?coresubjectid, "
                            "?subjectid, ?sphereid, ?edustageid, ?edulevelid, ?resdesc, ?metaprogramid)"),
             [&](qw::SqlCommand& c) {
                 c.setParam(QStringLiteral("id"), Node.ID);
                 c.setParam(QStringLiteral("name"), Node.Name);
                 c.setParam(QStringLiteral("restypeid"), Node.ResTypeID);
                 c.setParam(QStringLiteral("resprocid"), nullUnlessId(Node.ResProcID));
                 c.setParam(QStringLiteral("subjectid"), nullIfNegative(Node.SubjectID));
                 c.setParam(QStringLiteral("sphereid"), nullIfNegative(Node.SphereID));
                 // Every result is stored with stage 1, whatever the record holds.
                 c.setParam(QStringLiteral("edustageid"), 1);
                 c.setParam(QStringLiteral("edulevelid"), Node.EduLevelID);
                 c.setParam(QStringLiteral("metaprogramid"), Node.MetaprogramID);
             });
    }), oldId);
}

bool TdmKrv3::ReadStudyRes(T3StudyResItem& Node, QString& ErrMsg)
{
    // NULL columns read back as the "none" values the record uses. Example: a NULL subjectid reads
    // as -1, and nullIfNegative in EditStudyRes turns -1 back into NULL, so an untouched empty
    // subject is not seen as changed.
    return readStored(
        QStringLiteral("select * from KRV3_GETSTUDYRES(:id)"), Node.ID,
        [&](qw::SqlCommand& q) {
            // What a result does not refer to reads as the dialog and the tree keep it.
            const auto id = [&q](const char* column, int none) {
                const qw::Field f = q.fieldByName(QLatin1String(column));
                return f.isNull() ? none : f.asInteger();
            };
            const auto text = [&q](const char* column) { return q.fieldByName(QLatin1String(column)).asString(); };
            Node.Name = text("name");
            Node.ResTypeID = id("restypeid", 0);
            Node.ResProcID = id("resprocid", 0);
            Node.ResProcName = text("resprocname");
            Node.SubjectID = id("subjectid", -1);
            Node.SubjectName = text("subjectname");
            Node.SphereID = id("sphereid", -1);
            Node.SphereName = text("spherename");
            Node.EduLevelID = id("edulevelid", 0);
            Node.EduLevelName = text("edulevelname");
        },
        ErrMsg);
}

qw::EditOutcome TdmKrv3::EditStudyRes(const T3StudyResItem& Read, T3StudyResItem& Node,
                                        const qw::AskReplace& Ask, QString& ErrMsg)
{
    // Each id uses the same "none" rule as ReadStudyRes: 0 for type, procedure and level; -1 for
    // subject and sphere.
    const auto values = [](const T3StudyResItem& r) {
        return QVariantMap{{QStringLiteral("name"), r.Name},
                           {QStringLiteral("restypeid"), nullUnlessId(r.ResTypeID)},
                           {QStringLiteral("resprocid"), nullUnlessId(r.ResProcID)},
                           {QStringLiteral("subjectid"), nullIfNegative(r.SubjectID)},
                           {QStringLiteral("sphereid"), nullIfNegative(r.SphereID)},
                           {QStringLiteral("edulevelid"), nullUnlessId(r.EduLevelID)}};
    };
    qw::RowEdit edit = qw::RowEdit::make(
        QStringLiteral("результат освоения «%1»").arg(Node.Name),
        {{QStringLiteral("name"), QStringLiteral("формулировка")},
         {QStringLiteral("restypeid"), QStringLiteral("вид результата")},
         {QStringLiteral("resprocid"), QStringLiteral("особенность процедуры оценивания")},
         {QStringLiteral("subjectid"), QStringLiteral("предмет")},
         {QStringLiteral("sphereid"), QStringLiteral("сфера человека")},
         {QStringLiteral("edulevelid"), QStringLiteral("уровень включения")}},
        values(Read), values(Node));
    return writeEditAndRead(
        QStringLiteral("execute procedure KRV_U_STUDYRES(:id, :name, :old_name, :restypeid, :old_restypeid, "
                       ":resprocid, :old_resprocid, :subjectid, :old_subjectid, :sphereid, :old_sphereid, "
                       ":edulevelid, :old_edulevelid)"),
        Node.ID, edit, Ask, [&](QString& err) { return ReadStudyRes(Node, err); }, ErrMsg);
}

bool TdmKrv3::VeaTargetsIU(T3VEATargetItem& Node, bool IsNew, QString& ErrMsg)
{
    const int oldId = Node.ID;
    // Creates or updates a VEA target. The generated id is undone on failure, as in the other …IU
    // methods.
    return keepIdOnFailure(Node, guarded(ErrMsg, [&] {
        if (IsNew)
            Node.ID = GenVeaTargetsID();
        exec(QStringLiteral("execute procedure KRV3_VEATARGETS_IU(?id, ?name, ?num, ?edulevelid, ?edustageid, "
                            "?reqtag, ?veatypeid)"),
             [&](qw::SqlCommand& c) {
                 c.setParam(QStringLiteral("id"), Node.ID);
                 c.setParam(QStringLiteral("name"), Node.Name);
                 c.setParam(QStringLiteral("num"), Node.Num);
                 c.setParam(QStringLiteral("veatypeid"), Node.VeaTypeID);
                 c.setParam(QStringLiteral("edulevelid"), Node.EduLevelID);
                 c.setParam(QStringLiteral("edustageid"), Node.EduStage);
                 c.setParam(QStringLiteral("reqtag"), Node.ReqTag);
             });
    }), oldId);
}

bool TdmKrv3::ReadVeaTarget(T3VEATargetItem& Node, QString& ErrMsg)
{
    // Reads the four columns EditVeaTarget compares, with the level name for display.
    return readStored(QStringLiteral("select * from KRV3_GETVTG(:id)"), Node.ID,
                      [&](qw::SqlCommand& q) {
                          Node.Name = q.fieldByName(QStringLiteral("name")).asString();
                          Node.Num = q.fieldByName(QStringLiteral("num")).asInteger();
                          Node.EduLevelID = q.fieldByName(QStringLiteral("edulevelid")).asInteger();
                          Node.EduLevelName = q.fieldByName(QStringLiteral("edulevelname")).asString();
                      },
                      ErrMsg);
}

qw::EditOutcome TdmKrv3::EditVeaTarget(const T3VEATargetItem& Read, T3VEATargetItem& Node,
                                         const qw::AskReplace& Ask, QString& ErrMsg)
{
    // A level of 0 or below compares as NULL, matching ReadVeaTarget reading a NULL level.
    const auto values = [](const T3VEATargetItem& r) {
        return QVariantMap{{QStringLiteral("name"), r.Name},
                           {QStringLiteral("num"), r.Num},
                           {QStringLiteral("edulevelid"), nullUnlessId(r.EduLevelID)}};
    };
    qw::RowEdit edit = qw::RowEdit::make(QStringLiteral("цель УУД «%1»").arg(Node.Name),
                                             {{QStringLiteral("name"), QStringLiteral("формулировка")},
                                              {QStringLiteral("num"), QStringLiteral("номер")},
                                              {QStringLiteral("edulevelid"), QStringLiteral("уровень включения")}},
                                             values(Read), values(Node));
    return writeEditAndRead(QStringLiteral("execute procedure KRV_U_VEATARGETS(:id, :name, :old_name, :num, :old_num, "
                                           ":edulevelid, :old_edulevelid)"),
                            Node.ID, edit, Ask, [&](QString& err) { return ReadVeaTarget(Node, err); }, ErrMsg);
}

bool TdmKrv3::VeaPlanTargetsIU(T3VEAPlanTGItem& Node, bool IsNew, QString& ErrMsg)
{
    const int oldId = Node.ID;
    // Creates or updates a planned result, keeping its old id if the save fails.
    return keepIdOnFailure(Node, guarded(ErrMsg, [&] {
        if (IsNew)
            Node.ID = GenVeaPlanTargetsID();
        exec(QStringLiteral("execute procedure KRV3_VEAPLANTARGETS_IU(?id, ?name, ?num, ?edulevelid, ?plansetid, "
                            "?blummid, ?reqtag, ?planfolderid)"),
             [&](qw::SqlCommand& c) {
                 c.setParam(QStringLiteral("id"), Node.ID);
                 c.setParam(QStringLiteral("name"), Node.Name);
                 c.setParam(QStringLiteral("num"), Node.Num);
                 // A result without a Bloom category holds -1 and is stored as NULL.
                 c.setParam(QStringLiteral("blummid"), nullIfNegative(Node.BlummID));
                 c.setParam(QStringLiteral("edulevelid"), Node.EduLevelID);
                 c.setParam(QStringLiteral("reqtag"), Node.ReqTag);
                 // A result outside any folder holds a negative ParentID and is stored with a NULL
                 // folder.
                 c.setParam(QStringLiteral("planfolderid"), nullIfNegative(Node.ParentID));
                 c.setParam(QStringLiteral("plansetid"), Node.VptgSetID);
             });
    }), oldId);
}

bool TdmKrv3::ReadVPTG(T3VEAPlanTGItem& Node, QString& ErrMsg)
{
    // Both joins are left joins, so a result with no level or category is still found; its missing
    // names read as empty.
    return readStoredRow(QStringLiteral("select v.NAME, v.NUM, v.EDULEVELID, l.NAME as EDULEVELNAME, v.BLUMMID, "
                                        "b.NAME as BLUMMNAME from KRV3_VPTG v "
                                        "left join KRV_EDULEVELS l on l.ID = v.EDULEVELID "
                                        "left join KRV_BLUMM b on b.ID = v.BLUMMID where v.ID = :id"),
                         Node,
                         [&](qw::SqlCommand& q) {
                             // A result without a category holds -1, as the tree reads it.
                             Node.BlummID = q.fieldByName(QStringLiteral("blummid")).isNull()
                                                ? -1
                                                : q.fieldByName(QStringLiteral("blummid")).asInteger();
                             Node.BlummName = q.fieldByName(QStringLiteral("blummname")).asString();
                         },
                         ErrMsg);
}

qw::EditOutcome TdmKrv3::EditVPTG(const T3VEAPlanTGItem& Read, T3VEAPlanTGItem& Node, const qw::AskReplace& Ask,
                                    QString& ErrMsg)
{
    // Built once on first use and shared by every later call.
    static const QList<std::pair<QString, QString>> labels = {
        {QStringLiteral("name"), QStringLiteral("формулировка")},
        {QStringLiteral("num"), QStringLiteral("номер")},
        {QStringLiteral("edulevelid"), QStringLiteral("уровень")},
        {QStringLiteral("blummid"), QStringLiteral("категория Блума")}};
    const auto values = [](const T3VEAPlanTGItem& r) {
        return QVariantMap{{QStringLiteral("name"), r.Name},
                           {QStringLiteral("num"), r.Num},
                           {QStringLiteral("edulevelid"), nullUnlessId(r.EduLevelID)},
                           {QStringLiteral("blummid"), nullIfNegative(r.BlummID)}};
    };
    qw::RowEdit edit = qw::RowEdit::make(QStringLiteral("планируемый результат «%1»").arg(Node.Name), labels,
                                             values(Read), values(Node));
    const qw::EditOutcome out = WriteEdit(
        QStringLiteral("execute procedure KRV_U_VPTG(:id, :name, :old_name, :num, :old_num, :edulevelid, "
                       ":old_edulevelid, :blummid, :old_blummid)"),
        [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("id"), Node.ID); }, edit, Ask, ErrMsg);
    // A value kept from another workstation comes with its name: the row is read again.
    if (out == qw::EditOutcome::Written && !ReadVPTG(Node, ErrMsg))
        return qw::EditOutcome::Failed;
    return out;
}

int TdmKrv3::storedNum(const QString& Sql, int ParentID, int ID, int Num)
{
    // Asks which number the row just saved ended up with. It runs inside the caller's guarded
    // step, on the kept command when a write scope is open.
    qw::SqlCommand& c = Statement(Sql);
    c.clearParams();
    c.setParam(QStringLiteral("parent"), ParentID);
    c.setParam(QStringLiteral("id"), ID);
    c.execQuery();
    // With no row found, the number passed in is returned unchanged. Example: Num 4 with no stored
    // row still returns 4.
    if (!c.eof())
        Num = c.field(0).asInteger();
    c.close();
    return Num;
}

bool TdmKrv3::VeaPlanTGConcretIU(T3ConcreteItem& Node, bool IsNew, QString& ErrMsg, bool ReadNum)
{
    const int oldId = Node.ID;
    // ReadNum lets a caller skip the follow-up read of the stored number, which ExtraStudyIU
    // always does.
    return keepIdOnFailure(Node, guarded(ErrMsg, [&] {
        if (IsNew)
            Node.ID = GenVeaTGConcretID();
        exec(QStringLiteral("execute procedure KRV3_VEAPLANTGCONCRET_IU(?id, ?name, ?num, ?veaplantgid)"),
             [&](qw::SqlCommand& c) {
                 c.setParam(QStringLiteral("id"), Node.ID);
                 c.setParam(QStringLiteral("name"), Node.Name);
                 c.setParam(QStringLiteral("num"), Node.Num);
                 c.setParam(QStringLiteral("veaplantgid"), Node.VeaPlanTGID);
             });
        // A number another workstation took meanwhile gives a new skill the next one.
        if (ReadNum)
            Node.Num = storedNum(QStringLiteral("select NUM from KRV3_GETVPTGCONCRETE(?parent) where ID = ?id"),
                                 Node.VeaPlanTGID, Node.ID, Node.Num);
    }), oldId);
}

qw::EditOutcome TdmKrv3::EditVPTGConcrete(const T3ConcreteItem& Read, T3ConcreteItem& Node,
                                            const qw::AskReplace& Ask, QString& ErrMsg)
{
    // Compares and writes only name and number, through KRV_U_VPTGCONCRETE.
    return editNameAndNum(QStringLiteral("KRV_U_VPTGCONCRETE"), QStringLiteral("умение «%1»").arg(Node.Name), Read,
                          Node, Ask, ErrMsg);
}

template <typename Rec>
qw::EditOutcome TdmKrv3::editNameAndNum(const QString& Proc, const QString& Item, const Rec& Read, Rec& Node,
                                          const qw::AskReplace& Ask, QString& ErrMsg)
{
    // Static per Rec type: each instantiation builds its list once.
    static const QList<std::pair<QString, QString>> labels = {{QStringLiteral("name"), QStringLiteral("название")},
                                                              {QStringLiteral("num"), QStringLiteral("номер")}};
    const auto values = [](const Rec& r) {
        return QVariantMap{{QStringLiteral("name"), r.Name}, {QStringLiteral("num"), r.Num}};
    };
    // Item is the phrase used in messages and questions, for example "умение «…»".
    qw::RowEdit edit = qw::RowEdit::make(Item, labels, values(Read), values(Node));
    const qw::EditOutcome out = WriteEdit(
        QStringLiteral("execute procedure %1(:id, :name, :old_name, :num, :old_num)").arg(Proc),
        [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("id"), Node.ID); }, edit, Ask, ErrMsg);
    // Here the record takes its values from edit.written() rather than from a second read, so no
    // extra round trip is made for these two plain columns.
    if (out == qw::EditOutcome::Written) {
        // What is stored now: a value the user gave way on is the other workstation's.
        const QVariantMap stored = edit.written();
        Node.Name = stored.value(QStringLiteral("name")).toString();
        Node.Num = stored.value(QStringLiteral("num")).toInt();
    }
    return out;
}

TdmKrv3::PlaceExchange TdmKrv3::ExchangePlaces(PlaceList List, int ID1, int Num1, int ID2, int Num2,
                                               QString& ErrMsg)
{
    // Stays -1 unless the procedure's result is read. The switch sends -1 to PlacesChanged.
    int conflict = -1;
    if (!guarded(ErrMsg, [&] {
            exec(QStringLiteral("execute procedure KRV3_EXCHANGEPLACES(?listkind, ?id1, ?num1, ?id2, ?num2)"),
                 [&](qw::SqlCommand& c) {
                     c.setParam(QStringLiteral("listkind"), static_cast<int>(List));
                     c.setParam(QStringLiteral("id1"), ID1);
                     c.setParam(QStringLiteral("num1"), Num1);
                     c.setParam(QStringLiteral("id2"), ID2);
                     c.setParam(QStringLiteral("num2"), Num2);
                 });
            // The procedure reports in "conflict" whether the two places still held the given
            // numbers when it ran.
            conflict = m_cmd->fieldByName(QStringLiteral("conflict")).asInteger();
        }))
        return PlaceExchange::Failed;
    // 0 means the swap happened and 2 means an item is gone. Any other value, such as 1, means the
    // places changed elsewhere and nothing was swapped.
    switch (conflict) {
    case 0: return PlaceExchange::Exchanged;
    case 2: return PlaceExchange::Gone;
    default: return PlaceExchange::PlacesChanged;
    }
}

bool TdmKrv3::MetaprogramsIU(T3MetaProgramItem& Rec, bool IsNew, bool FullCopy, QString& ErrMsg)
{
    const int oldId = Rec.ID;
    // Saving a metaprogram and, for a new one, copying from its base run in one guarded step. A
    // failed copy rolls back the new row too when no write scope is open.
    return keepIdOnFailure(Rec, guarded(ErrMsg, [&] {
        if (IsNew)
            Rec.ID = GenMetaprogramsID();
        exec(QStringLiteral("execute procedure KRV3_METAPROGRAMS_IU(?ID, ?NAME, ?EDULEVELID, ?EDUSTAGEID, ?INFO, "
                            "?ISREADONLY)"),
             [&](qw::SqlCommand& c) {
                 c.setParam(QStringLiteral("id"), Rec.ID);
                 c.setParam(QStringLiteral("name"), Rec.Name);
                 c.setParam(QStringLiteral("edulevelid"), nullUnlessId(Rec.EduLevelID));
                 c.setParam(QStringLiteral("edustageid"), nullUnlessId(Rec.EduStageID));
                 c.setParam(QStringLiteral("info"), Rec.Info);
                 c.setParam(QStringLiteral("isreadonly"), Rec.IsReadOnly ? 1 : 0);
             });
        // Only a new metaprogram is filled from BaseID. FullCopy picks the full copy over building
        // subjects from the base.
        if (IsNew) {
            exec(FullCopy ? QStringLiteral("execute procedure KRV3_CREATEMPFULLCOPY(?baseid, ?metaprogramid)")
                          : QStringLiteral("execute procedure KRV3_CREATESUBJECTSBYBASE(?baseid, ?metaprogramid)"),
                 [&](qw::SqlCommand& c) {
                     c.setParam(QStringLiteral("baseid"), Rec.BaseID);
                     c.setParam(QStringLiteral("metaprogramid"), Rec.ID);
                 });
        }
    }), oldId);
}

bool TdmKrv3::ReadMetaprogram(T3MetaProgramItem& Rec, QString& ErrMsg)
{
    // The whole record is replaced by the row read. When no row is found, Rec keeps the values it
    // came in with.
    bool found = false;
    const bool ok = guarded(ErrMsg, [&] {
        keptRead(QStringLiteral("select * from KRV3_GETMETAPROGRAMS where id = :id"),
                 [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("id"), Rec.ID); },
                 [&](qw::SqlCommand& q) {
                     found = true;
                     // readMetaprogramRow builds the full record from the row, so fields this read
                     // does not know are reset to what it gives.
                     Rec = readMetaprogramRow(q);
                 });
    });
    return ok && found;
}

qw::EditOutcome TdmKrv3::EditMetaprogram(const T3MetaProgramItem& Read, T3MetaProgramItem& Rec,
                                           const qw::AskReplace& Ask, QString& ErrMsg)
{
    static const QList<std::pair<QString, QString>> labels = {
        {QStringLiteral("name"), QStringLiteral("формулировка")},
        {QStringLiteral("edulevelid"), QStringLiteral("уровень включения")},
        {QStringLiteral("edustageid"), QStringLiteral("ступень обучения")},
        {QStringLiteral("info"), QStringLiteral("информация о системе")}};
    const auto values = [](const T3MetaProgramItem& r) {
        return QVariantMap{{QStringLiteral("name"), r.Name},
                           {QStringLiteral("edulevelid"), nullUnlessId(r.EduLevelID)},
                           {QStringLiteral("edustageid"), nullUnlessId(r.EduStageID)},
                           {QStringLiteral("info"), r.Info}};
    };
    qw::RowEdit edit = qw::RowEdit::make(QStringLiteral("образовательная система «%1»").arg(Rec.Name), labels,
                                             values(Read), values(Rec));
    const qw::EditOutcome out = WriteEdit(
        QStringLiteral("execute procedure KRV_U_METAPROGRAMS(:id, :name, :old_name, :edulevelid, :old_edulevelid, "
                       ":edustageid, :old_edustageid, :info, :old_info)"),
        [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("id"), Rec.ID); }, edit, Ask, ErrMsg);
    // Read again after the write, so Rec shows what is stored now, including values kept from
    // another workstation.
    if (out == qw::EditOutcome::Written && !ReadMetaprogram(Rec, ErrMsg))
        return qw::EditOutcome::Failed;
    return out;
}

bool TdmKrv3::SetPlanProperties(const TPlanItemRecType& Plan, QString& ErrMsg)
{
    // Stores all plan properties at once, with no comparison against what was read;
    // EditPlanProperties does the compared edit.
    return execProc(QStringLiteral("execute procedure KRV3_SETPLANPROPERTIES(:id, :name, :edustageid, :statusid, "
                                   ":profileid, :specs, :plantype, :weekcount, :applyyear, :info, :metaprogramid)"),
                    [&](qw::SqlCommand& c) {
                        c.setParam(QStringLiteral("id"), Plan.ID);
                        c.setParam(QStringLiteral("name"), Plan.Name);
                        c.setParam(QStringLiteral("edustageid"), Plan.EduStageID);
                        c.setParam(QStringLiteral("statusid"), Plan.StatusID);
                        c.setParam(QStringLiteral("metaprogramid"), Plan.MetaprogramID);
                        c.setParam(QStringLiteral("profileid"), nullIfNegative(Plan.ProfileID));
                        c.setParam(QStringLiteral("specs"), nullIfEmpty(Plan.Specs));
                        // The plan type is always stored as 1.
                        c.setParam(QStringLiteral("plantype"), 1);
                        c.setParam(QStringLiteral("weekcount"), Plan.WeekCount);
                        // A year of 0 or below is stored as NULL.
                        c.setParam(QStringLiteral("applyyear"),
                                   Plan.ApplyYear > 0 ? QVariant(Plan.ApplyYear) : QVariant());
                        c.setParam(QStringLiteral("info"), nullIfEmpty(Plan.Info));
                    },
                    ErrMsg);
}

qw::EditOutcome TdmKrv3::EditPlanProperties(const TPlanItemRecType& Read, TPlanItemRecType& Plan,
                                              const qw::AskReplace& Ask, QString& ErrMsg)
{
    // As SetPlanProperties stores them: no year below 1, no empty text.
    const auto values = [](const TPlanItemRecType& p) {
        // Only these five columns are compared and written by the edit; stage, profile and week
        // count are not part of it.
        return QVariantMap{{QStringLiteral("name"), p.Name},
                           {QStringLiteral("statusid"), p.StatusID},
                           {QStringLiteral("specs"), nullIfEmpty(p.Specs)},
                           {QStringLiteral("applyyear"), p.ApplyYear > 0 ? QVariant(p.ApplyYear) : QVariant()},
                           {QStringLiteral("info"), nullIfEmpty(p.Info)}};
    };
    qw::RowEdit edit = qw::RowEdit::make(QStringLiteral("учебный план «%1»").arg(Plan.Name),
                                             {{QStringLiteral("name"), QStringLiteral("название")},
                                              {QStringLiteral("statusid"), QStringLiteral("статус")},
                                              {QStringLiteral("specs"), QStringLiteral("специфика учреждения")},
                                              {QStringLiteral("applyyear"), QStringLiteral("год внедрения")},
                                              {QStringLiteral("info"), QStringLiteral("пояснительная записка")}},
                                             values(Read), values(Plan));
    const qw::EditOutcome out = WriteEdit(
        QStringLiteral("execute procedure KRV3_U_PLANPROPERTIES(:id, :name, :old_name, :statusid, :old_statusid, "
                       ":specs, :old_specs, :applyyear, :old_applyyear, :info, :old_info)"),
        [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("id"), Plan.ID); }, edit, Ask, ErrMsg);
    if (out == qw::EditOutcome::Written) {
        // Converts stored values back into the record. A NULL year becomes 0 through toInt, and
        // NULL text becomes an empty string, so values() maps them to NULL again on the next edit.
        const QVariantMap v = edit.written();
        Plan.Name = v.value(QStringLiteral("name")).toString();
        Plan.StatusID = v.value(QStringLiteral("statusid")).toInt();
        Plan.Specs = v.value(QStringLiteral("specs")).toString();
        Plan.ApplyYear = v.value(QStringLiteral("applyyear")).toInt();
        Plan.Info = v.value(QStringLiteral("info")).toString();
    }
    return out;
}

bool TdmKrv3::ExtraStudyIU(T3ExtraStudy& Rec, bool IsNew, QString& ErrMsg)
{
    const int oldId = Rec.ID;
    // Always reads the stored number after the write, unlike VeaPlanTGConcretIU, where ReadNum
    // decides; the parent given to storedNum is the activity's type.
    return keepIdOnFailure(Rec, guarded(ErrMsg, [&] {
        if (IsNew)
            Rec.ID = GenExtraStudyID();
        exec(QStringLiteral("execute procedure KRV3_EXTRASTUDY_IU(?id, ?name, ?extrastudytype, ?num)"),
             [&](qw::SqlCommand& c) {
                 c.setParam(QStringLiteral("id"), Rec.ID);
                 c.setParam(QStringLiteral("name"), Rec.Name);
                 c.setParam(QStringLiteral("num"), Rec.Num);
                 c.setParam(QStringLiteral("extrastudytype"), Rec.ExtraStudyType);
             });
        // A number another workstation took meanwhile gives a new activity the next one.
        Rec.Num = storedNum(QStringLiteral("select NUM from KRV3_GETEXTRASTUDY(?parent) where ID = ?id"),
                            Rec.ExtraStudyType, Rec.ID, Rec.Num);
    }), oldId);
}

bool TdmKrv3::ExtraStudyTypesIU(T3ExtraStudy& Rec, bool IsNew, QString& ErrMsg)
{
    const int oldId = Rec.ID;
    return keepIdOnFailure(Rec, guarded(ErrMsg, [&] {
        if (IsNew)
            Rec.ID = GenExtraStudyTypesID();
        exec(QStringLiteral("execute procedure KRV3_EXTRASTUDYTYPES_IU(?id, ?name, ?posnum)"),
             [&](qw::SqlCommand& c) {
                 c.setParam(QStringLiteral("id"), Rec.ID);
                 c.setParam(QStringLiteral("name"), Rec.Name);
                 c.setParam(QStringLiteral("posnum"), Rec.Num);
             });
    }), oldId);
}

qw::EditOutcome TdmKrv3::EditExtraStudy(const T3ExtraStudy& Read, T3ExtraStudy& Rec, const qw::AskReplace& Ask,
                                          QString& ErrMsg)
{
    // A direction keeps its place as POSNUM, an activity as NUM.
    const bool direction = Rec.Kind == NodeKind::ExtraStudyType;
    // One map serves both kinds; only the name of the number column differs.
    const QString num = direction ? QStringLiteral("posnum") : QStringLiteral("num");
    const auto values = [&num](const T3ExtraStudy& r) {
        return QVariantMap{{QStringLiteral("name"), r.Name}, {num, r.Num}};
    };
    // The message names the item by the name as read, not the name just typed.
    qw::RowEdit edit = qw::RowEdit::make(
        ExtraStudyItemText(Read), {{QStringLiteral("name"), QStringLiteral("формулировка")}, {num, QStringLiteral("номер")}}, values(Read),
        values(Rec));
    const qw::EditOutcome out = WriteEdit(
        direction ? QStringLiteral("execute procedure KRV3_EXTRASTUDYTYPES_U(:id, :name, :old_name, :posnum, :old_posnum)")
                  : QStringLiteral("execute procedure KRV3_EXTRASTUDY_U(:id, :name, :old_name, :num, :old_num)"),
        [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("id"), Rec.ID); }, edit, Ask, ErrMsg);
    if (out == qw::EditOutcome::Written) {
        const QVariantMap stored = edit.written();
        Rec.Name = stored.value(QStringLiteral("name")).toString();
        Rec.Num = stored.value(num).toInt();
    }
    return out;
}

QString TdmKrv3::ExtraStudyItemText(const T3ExtraStudy& Rec)
{
    // ExtraStudyType is described as a direction; every other kind as an activity.
    return (Rec.Kind == NodeKind::ExtraStudyType ? QStringLiteral("направление внеурочной деятельности «%1»")
                                                 : QStringLiteral("внеурочная деятельность «%1»"))
        .arg(Rec.Name);
}

QVariantMap TdmKrv3::ThemePlanValues(const T3ThemePlan& Plan)
{
    // The keys are the procedure's parameter names and the column names at once: IUThemePlans
    // binds from this map, and ThemePlanRead reads the same keys from a row.
    return {{QStringLiteral("name"), Plan.Name},
            {QStringLiteral("teachername"), Plan.TeacherName},
            {QStringLiteral("edustaffnameid"), nullUnlessId(Plan.EduStaffNameID)},
            {QStringLiteral("applyyear"), Plan.ApplyYear > 0 ? QVariant(Plan.ApplyYear) : QVariant()},
            {QStringLiteral("plannote"), nullIfEmpty(Plan.PlanNote)},
            {QStringLiteral("teachercategory"), nullIfEmpty(Plan.TeacherCategory)},
            {QStringLiteral("studyprogram"), nullIfEmpty(Plan.StudyProgram)},
            {QStringLiteral("programeditor"), nullIfEmpty(Plan.ProgramEditor)},
            {QStringLiteral("subjectsystem"), nullIfEmpty(Plan.SubjectSystem)}};
}

bool TdmKrv3::IUThemePlans(T3ThemePlan& Plan, QString& ErrMsg)
{
    const int oldId = Plan.ID;
    return keepIdOnFailure(Plan, guarded(ErrMsg, [&] {
        // A negative id marks a new plan, which gets its id from the generator inside this step.
        if (Plan.ID < 0)
            Plan.ID = GenThemePlansID();
        exec(QStringLiteral("execute procedure KRV_IU_THEMEPLANS(:id, :name, :planbandid, :edustaffnameid, "
                            ":teachername, :applyyear, :plannote, :teachercategory, :studyprogram, :programeditor, "
                            ":subjectsystem)"),
             [&](qw::SqlCommand& c) {
                 c.setParam(QStringLiteral("id"), Plan.ID);
                 c.setParam(QStringLiteral("planbandid"), Plan.PlanBandID);
                 // Every column of the map is bound by its key, so a column added to
                 // ThemePlanValues is written without touching this bind.
                 const QVariantMap values = ThemePlanValues(Plan);
                 for (auto v = values.begin(); v != values.end(); ++v)
                     c.setParam(v.key(), v.value());
             });
    }), oldId);
}

qw::EditOutcome TdmKrv3::EditThemePlan(const T3ThemePlan& Read, T3ThemePlan& Plan, const qw::AskReplace& Ask,
                                         QString& ErrMsg)
{
    static const QList<std::pair<QString, QString>> labels = {
        {QStringLiteral("name"), QStringLiteral("название")},
        {QStringLiteral("teachername"), QStringLiteral("ФИО учителя")},
        {QStringLiteral("edustaffnameid"), QStringLiteral("положение")},
        {QStringLiteral("applyyear"), QStringLiteral("учебный год")},
        {QStringLiteral("plannote"), QStringLiteral("пояснительная записка")},
        {QStringLiteral("teachercategory"), QStringLiteral("категория учителя")},
        {QStringLiteral("studyprogram"), QStringLiteral("программа")},
        {QStringLiteral("programeditor"), QStringLiteral("утверждение программы")},
        {QStringLiteral("subjectsystem"), QStringLiteral("учебно-методический комплекс")}};
    // When the plan has no stored row map (Read.Read empty), the old state is built from the
    // fields of Read itself.
    qw::RowEdit edit = qw::RowEdit::make(QStringLiteral("тематический план «%1»").arg(Plan.Name), labels,
                                             Read.Read.isEmpty() ? ThemePlanValues(Read) : Read.Read,
                                             ThemePlanValues(Plan));
    const qw::EditOutcome out = WriteEdit(
        QStringLiteral("execute procedure KRV_U_THEMEPLANS(:id, :name, :old_name, :edustaffnameid, "
                       ":old_edustaffnameid, :teachername, :old_teachername, :applyyear, :old_applyyear, :plannote, "
                       ":old_plannote, :teachercategory, :old_teachercategory, :studyprogram, :old_studyprogram, "
                       ":programeditor, :old_programeditor, :subjectsystem, :old_subjectsystem)"),
        [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("id"), Plan.ID); }, edit, Ask, ErrMsg);
    if (out == qw::EditOutcome::Written) {
        const QVariantMap v = edit.written();
        auto text = [&](const char* column) { return v.value(QLatin1String(column)).toString(); };
        Plan.Name = text("name");
        Plan.TeacherName = text("teachername");
        Plan.EduStaffNameID = v.value(QStringLiteral("edustaffnameid")).toInt();
        Plan.ApplyYear = v.value(QStringLiteral("applyyear")).toInt();
        Plan.PlanNote = text("plannote");
        Plan.TeacherCategory = text("teachercategory");
        Plan.StudyProgram = text("studyprogram");
        Plan.ProgramEditor = text("programeditor");
        Plan.SubjectSystem = text("subjectsystem");
        // The stored values become the baseline for the next edit, so a second save in the same
        // dialog compares against this save's result.
        Plan.Read = v;
    }
    return out;
}

bool TdmKrv3::ThemesIU(const TThemePlanItem& Theme, QString& ErrMsg)
{
    return execProc(QStringLiteral("execute procedure KRV3_THEMES_IU(:id, :name, :num, :hours, :parallelnum, "
                                   ":themeplanid, :themetext)"),
                    [&](qw::SqlCommand& c) {
                        c.setParam(QStringLiteral("id"), Theme.ID);
                        c.setParam(QStringLiteral("name"), Theme.Name);
                        c.setParam(QStringLiteral("num"), Theme.Num);
                        // Converted to float, as ThemeValues does, so the stored hours and the
                        // compared hours match.
                        c.setParam(QStringLiteral("hours"), single(Theme.Hours));
                        c.setParam(QStringLiteral("parallelnum"), Theme.ParallelNum);
                        c.setParam(QStringLiteral("themeplanid"), Theme.OwnerID);
                        c.setParam(QStringLiteral("themetext"), nullIfEmpty(Theme.Text));
                    },
                    ErrMsg);
}

bool TdmKrv3::IUThemeItems(TThemePlanItem& Item, QString& ErrMsg)
{
    // Only units and the three kinds of work are theme items; anything else would be
    // stored as an item with no level and no content.
    if (Item.Kind != 3 && Item.Kind != 17 && Item.Kind != 18 && Item.Kind != 21) {
        // The kind is checked before any id is generated, so an unsupported kind costs no
        // generator value.
        ErrMsg = QStringLiteral("Элементы вида %1 не входят в тему").arg(Item.Kind);
        failUnit(ErrMsg);
        return false;
    }
    // Kept so that an id generated by a failed save can be put back below.
    const int oldItemId = Item.ItemID;
    const bool ok = guarded(ErrMsg, [&] {
        if (Item.ItemID < 0)
            Item.ItemID = GenThemesItemsID();
        exec(QStringLiteral("execute procedure KRV_IU_THEMEITEMS(:themeid, :itempos, :deid, :competid, :targetid, "
                            ":hours, :leveltype, :itemid, :name)"),
             [&](qw::SqlCommand& c) {
                 c.setParam(QStringLiteral("themeid"), Item.OwnerID);
                 c.setParam(QStringLiteral("itempos"), Item.Num);
                 c.setParam(QStringLiteral("itemid"), Item.ItemID);
                 switch (Item.Kind) {
                 // Each kind sets its own leveltype: 3 gives 1 and binds deid; 17, 18 and 21 give
                 // 4, 5 and 6 and bind hours and name instead.
                 case 3:
                     c.setParam(QStringLiteral("leveltype"), 1);
                     c.setParam(QStringLiteral("deid"), Item.ID);
                     break;
                 case 17:
                 case 18:
                 case 21:
                     c.setParam(QStringLiteral("leveltype"), Item.Kind == 17 ? 4 : Item.Kind == 18 ? 5 : 6);
                     c.setParam(QStringLiteral("hours"), single(Item.Hours));
                     c.setParam(QStringLiteral("name"), Item.Name);
                     break;
                 default:
                     break;
                 }
             });
    });
    // ItemID is put back only on failure, so a retry generates a fresh id rather than reusing one
    // from a rolled-back save.
    if (!ok)
        Item.ItemID = oldItemId;
    return ok;
}

qw::EditOutcome TdmKrv3::WriteEdit(const QString& Proc, const std::function<void(qw::SqlCommand&)>& BindKeys,
                                     qw::RowEdit& Edit, const qw::AskReplace& Ask, QString& ErrMsg)
{
    // The id columns of the edits: each refers to one list wherever it is edited, and
    // KRV3_GETREFNAME knows them all.
    static const QStringList refColumns = {
        QStringLiteral("edulevelid"), QStringLiteral("edustageid"),     QStringLiteral("parallelid"),
        QStringLiteral("regionid"),   QStringLiteral("restypeid"),      QStringLiteral("resprocid"),
        QStringLiteral("subjectid"),  QStringLiteral("sphereid"),       QStringLiteral("blummid"),
        QStringLiteral("statusid"),   QStringLiteral("edustaffnameid"), QStringLiteral("deid"),
        QStringLiteral("themeid")};
    // Id columns are shown in questions by the referenced name instead of the bare number. Columns
    // that are not in an edit do not take part.
    for (const QString& column : refColumns)
        Edit.showAs(column, [this, column](const QVariant& v) { return RefName(column, v); });
    // Stays Written unless the procedure reports that the row is gone.
    qw::EditOutcome outcome = qw::EditOutcome::Written;
    const bool ok = guarded(ErrMsg, [&] {
        // Each refusal settles every column against the stored row, so the next attempt
        // goes through unless a third write came in between. It runs at least once: an edit
        // that changes nothing still finds a row deleted elsewhere.
        for (int attempt = 0; attempt == 0 || Edit.changes(); ++attempt) {
            // Ten refusals in a row end the edit as an error naming the item, instead of asking
            // the user without end.
            if (attempt == 10)
                throw qw::DbError(QStringLiteral("Изменения не сохранены: %1 всё время меняется на другом рабочем месте")
                                      .arg(Edit.item));
            // Runs the procedure once with the keys and the edit's old and new values, and returns
            // the procedure's verdict with the stored row.
            const qw::CheckedRun run = qw::runChecked(Statement(Proc), BindKeys, Edit);
            // Conflict 2 ends the edit as Deleted; the caller then removes the item, as
            // StoredItemEdit::DropIfDeleted does.
            if (run.conflict == 2) {
                outcome = qw::EditOutcome::Deleted;
                return;
            }
            if (run.conflict == 0)
                return;
            // Asks the user about each column another workstation changed and updates the edit.
            // When nothing is left to change, the loop ends without running again.
            qw::settleConflict(Edit, run.stored, Ask);
        }
    });
    // Failed covers an error thrown inside the loop, including the ten-attempt limit, with ErrMsg
    // set by guarded.
    return ok ? outcome : qw::EditOutcome::Failed;
}

QString TdmKrv3::RefName(const QString& Column, const QVariant& ID)
{
    // NULL has no name to look up and is shown as storedValueText shows it.
    if (ID.isNull())
        return qw::storedValueText(ID);
    // Asked in the middle of a write: the look-up runs in its transaction and leaves it open.
    std::optional<QString> name;
    try {
        // Its own command, not Statement: this runs while WriteEdit's procedure command is
        // current, and Statement would close it.
        qw::SqlCommand q(&IBDatabase1, &trnMain);
        q.setSql(QStringLiteral("select NAME from KRV3_GETREFNAME(:col, :id)"));
        // The column name is passed upper-cased, as the procedure is asked, for example EDULEVELID
        // for edulevelid.
        q.setParam(QStringLiteral("col"), Column.toUpper());
        q.setParam(QStringLiteral("id"), ID);
        q.execQuery();
        if (!q.eof())
            name = q.field(0).asString();
        q.close();
    } catch (const std::exception&) {
        // A question is still asked: it shows the id.
    }
    // A failed or empty look-up still gives text that shows the id. Example: edulevelid 7 with no
    // name gives "код 7 (нет в списке)".
    return name ? qw::storedValueText(*name) : QStringLiteral("код %1 (нет в списке)").arg(ID.toString());
}

QVariantMap TdmKrv3::ThemeValues(const TThemePlanItem& Theme)
{
    // The values EditTheme compares, converted like the bind in ThemesIU: hours as float, empty
    // text as NULL.
    return {{QStringLiteral("name"), Theme.Name},
            {QStringLiteral("num"), Theme.Num},
            {QStringLiteral("hours"), single(Theme.Hours)},
            {QStringLiteral("parallelnum"), Theme.ParallelNum},
            {QStringLiteral("themetext"), nullIfEmpty(Theme.Text)}};
}

namespace {

// Reads from the row exactly the keys of Columns, so a read map and a value map always have the
// same keys.
QVariantMap storedColumns(qw::SqlCommand& Row, const QVariantMap& Columns)
{
    QVariantMap m;
    for (auto c = Columns.begin(); c != Columns.end(); ++c)
        m.insert(c.key(), Row.fieldByName(c.key()).value());
    return m;
}

} // namespace

// A default item is passed only for the keys of ThemeValues; its values are not used.
QVariantMap TdmKrv3::ThemeRead(qw::SqlCommand& Row) { return storedColumns(Row, ThemeValues({})); }

QVariantMap TdmKrv3::ThemeItemRead(qw::SqlCommand& Row) { return storedColumns(Row, ThemeItemValues({})); }

QVariantMap TdmKrv3::ThemePlanRead(qw::SqlCommand& Row) { return storedColumns(Row, ThemePlanValues({})); }

QVariantMap TdmKrv3::ThemeItemValues(const TThemePlanItem& Item)
{
    // A unit is its didactic unit; a work its name and hours.
    const bool unit = Item.Kind == 3;
    // A unit binds only its didactic unit, and a work binds only its hours and name; the other
    // columns are NULL, matching what AddThemeItem stores.
    return {{QStringLiteral("themeid"), Item.OwnerID},
            {QStringLiteral("itempos"), Item.Num},
            {QStringLiteral("deid"), unit ? QVariant(Item.ID) : QVariant()},
            {QStringLiteral("hours"), unit ? QVariant() : single(Item.Hours)},
            {QStringLiteral("name"), unit ? QVariant() : QVariant(Item.Name)}};
}

qw::EditOutcome TdmKrv3::EditTheme(TThemePlanItem& Theme, const qw::AskReplace& Ask, QString& ErrMsg)
{
    static const QList<std::pair<QString, QString>> labels = {
        {QStringLiteral("name"), QStringLiteral("название")},
        {QStringLiteral("num"), QStringLiteral("номер")},
        {QStringLiteral("hours"), QStringLiteral("часы")},
        {QStringLiteral("parallelnum"), QStringLiteral("класс")},
        {QStringLiteral("themetext"), QStringLiteral("содержание")}};
    // The old state is Theme.Read, the row map of the last read or save. It must have been set,
    // for example by ReadTheme, before an edit.
    qw::RowEdit edit = qw::RowEdit::make(QStringLiteral("тема «%1»").arg(Theme.Name), labels, Theme.Read,
                                             ThemeValues(Theme));
    const qw::EditOutcome out = WriteEdit(
        QStringLiteral("execute procedure KRV3_THEMES_U(:id, :name, :old_name, :num, :old_num, :hours, :old_hours, "
                       ":parallelnum, :old_parallelnum, :themetext, :old_themetext)"),
        [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("id"), Theme.ID); }, edit, Ask, ErrMsg);
    // What is stored now, in the write's own transaction: a value the user gave way on, or
    // one another workstation changed that this user left alone, is the other workstation's.
    // A theme whose own columns were not changed here is found gone only now.
    return out == qw::EditOutcome::Written ? readBack(ReadTheme(Theme, ErrMsg), ErrMsg) : out;
}

qw::EditOutcome TdmKrv3::EditThemeItem(TThemePlanItem& Item, const qw::AskReplace& Ask, QString& ErrMsg)
{
    static const QList<std::pair<QString, QString>> labels = {
        {QStringLiteral("themeid"), QStringLiteral("тема")},
        {QStringLiteral("itempos"), QStringLiteral("место в теме")},
        {QStringLiteral("deid"), QStringLiteral("дидактическая единица")},
        {QStringLiteral("hours"), QStringLiteral("часы")},
        {QStringLiteral("name"), QStringLiteral("название")}};
    // Chooses the phrase for messages: kind 3, 17 and 18 each have their own, and any other kind
    // uses the general word.
    const QString what = Item.Kind == 3    ? QStringLiteral("дидактическая единица")
                         : Item.Kind == 17 ? QStringLiteral("практическая работа")
                         : Item.Kind == 18 ? QStringLiteral("контрольная работа")
                                           : QStringLiteral("работа");
    // Compared against Item.Read, as stored when last read or added.
    qw::RowEdit edit = qw::RowEdit::make(QStringLiteral("%1 «%2»").arg(what, Item.Name), labels, Item.Read,
                                             ThemeItemValues(Item));
    const qw::EditOutcome out = WriteEdit(
        QStringLiteral("execute procedure KRV_U_THEMEITEMS(:itemid, :themeid, :old_themeid, :itempos, :old_itempos, "
                       ":deid, :old_deid, :hours, :old_hours, :name, :old_name)"),
        [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("itemid"), Item.ItemID); }, edit, Ask, ErrMsg);
    // After a write the item is read back in the same transaction. No row found means the item is
    // now Deleted; an error means Failed.
    return out == qw::EditOutcome::Written ? readBack(ReadThemeItem(Item, ErrMsg), ErrMsg) : out;
}

qw::EditOutcome TdmKrv3::readBack(bool Found, const QString& ErrMsg)
{
    // Relies on readRow clearing ErrMsg, so an empty message can only mean the row was not found.
    if (Found)
        return qw::EditOutcome::Written;
    return ErrMsg.isEmpty() ? qw::EditOutcome::Deleted : qw::EditOutcome::Failed;
}

bool TdmKrv3::readRow(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind,
                      const std::function<void(qw::SqlCommand&)>& Fill, QString& ErrMsg)
{
    // On the write's own statements inside a save, prepared once for all the rows it reads.
    bool found = false;
    // Cleared so that a missing row leaves an empty message, which readBack reads as Deleted.
    ErrMsg.clear();
    const bool ok = guarded(ErrMsg, [&] {
        // Inside a write scope this is the kept command for the SQL, prepared once for all the
        // rows a save reads back.
        qw::SqlCommand& c = Statement(Sql);
        c.clearParams();
        Bind(c);
        c.execQuery();
        if (!c.eof()) {
            found = true;
            Fill(c);
        }
    });
    return ok && found;
}

bool TdmKrv3::ReadTheme(TThemePlanItem& Theme, QString& ErrMsg)
{
    // When the read fails or finds nothing, the theme keeps its fields and its Read map unchanged.
    if (!readRow(QStringLiteral("select * from KRV3_GETTHEME(:id)"),
                 [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("id"), Theme.ID); },
                 [&](qw::SqlCommand& q) { Theme.Read = ThemeRead(q); }, ErrMsg))
        return false;
    // The fields are taken from the stored map, so they and Theme.Read always agree after a read.
    const QVariantMap& v = Theme.Read;
    Theme.Name = v.value(QStringLiteral("name")).toString();
    Theme.Num = v.value(QStringLiteral("num")).toInt();
    Theme.Hours = v.value(QStringLiteral("hours")).toDouble();
    Theme.ParallelNum = v.value(QStringLiteral("parallelnum")).toInt();
    Theme.Text = v.value(QStringLiteral("themetext")).toString();
    return true;
}

bool TdmKrv3::ReadThemeItem(TThemePlanItem& Item, QString& ErrMsg)
{
    if (!readRow(QStringLiteral("select * from KRV_THEMEITEMS where itemid = :id"),
                 [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("id"), Item.ItemID); },
                 [&](qw::SqlCommand& q) { Item.Read = ThemeItemRead(q); }, ErrMsg))
        return false;
    const QVariantMap& v = Item.Read;
    Item.OwnerID = v.value(QStringLiteral("themeid")).toInt();
    Item.Num = v.value(QStringLiteral("itempos")).toInt();
    // A unit's hours and name are not taken from the row; for kind 3 those columns are NULL, as
    // ThemeItemValues stores them.
    if (Item.Kind != 3) {
        Item.Hours = v.value(QStringLiteral("hours")).toDouble();
        Item.Name = v.value(QStringLiteral("name")).toString();
    }
    return true;
}

qw::EditOutcome TdmKrv3::AddThemeItem(TThemePlanItem& Item, QString& ErrMsg)
{
    // Only units and the three kinds of work are theme items; anything else would be
    // stored as an item with no level and no content.
    if (Item.Kind != 3 && Item.Kind != 17 && Item.Kind != 18 && Item.Kind != 21) {
        ErrMsg = QStringLiteral("Элементы вида %1 не входят в тему").arg(Item.Kind);
        failUnit(ErrMsg);
        return qw::EditOutcome::Failed;
    }
    const int oldItemId = Item.ItemID;
    // Non-zero from the insert procedure ends the add as Deleted, without raising an error.
    int conflict = 0;
    const bool ok = guarded(ErrMsg, [&] {
        if (Item.ItemID < 0)
            Item.ItemID = GenThemesItemsID();
        exec(QStringLiteral("execute procedure KRV3_I_THEMEITEMS(:itemid, :themeid, :itempos, :deid, :hours, "
                            ":leveltype, :name)"),
             [&](qw::SqlCommand& c) {
                 const bool unit = Item.Kind == 3;
                 c.setParam(QStringLiteral("itemid"), Item.ItemID);
                 c.setParam(QStringLiteral("themeid"), Item.OwnerID);
                 c.setParam(QStringLiteral("itempos"), Item.Num);
                 // Same leveltype mapping as IUThemeItems: 3 gives 1, 17 gives 4, 18 gives 5,
                 // anything else accepted gives 6.
                 c.setParam(QStringLiteral("leveltype"), unit ? 1 : Item.Kind == 17 ? 4 : Item.Kind == 18 ? 5 : 6);
                 c.setParam(QStringLiteral("deid"), unit ? QVariant(Item.ID) : QVariant());
                 c.setParam(QStringLiteral("hours"), unit ? QVariant() : single(Item.Hours));
                 c.setParam(QStringLiteral("name"), unit ? QVariant() : QVariant(Item.Name));
             });
        conflict = m_cmd->fieldByName(QStringLiteral("conflict")).asInteger();
    });
    // The id is given back both on error and on conflict, so an item that was not added keeps the
    // id it came with.
    if (!ok || conflict != 0)
        Item.ItemID = oldItemId;
    if (!ok)
        return qw::EditOutcome::Failed;
    if (conflict != 0)
        return qw::EditOutcome::Deleted;
    // The values just inserted become the baseline, so a later EditThemeItem compares against what
    // was stored.
    Item.Read = ThemeItemValues(Item);
    return qw::EditOutcome::Written;
}

qw::EditOutcome TdmKrv3::EditThemeSubItem(TThemePlanItem& Sub, const qw::AskReplace& Ask, QString& ErrMsg)
{
    const QString name = QStringLiteral("name");
    // Compares only the name, against Sub.Read as last stored.
    qw::RowEdit edit =
        qw::RowEdit::make(QStringLiteral("элемент дидактической единицы «%1»").arg(Sub.Name),
                            {{name, QStringLiteral("название")}}, Sub.Read, {{name, Sub.Name}});
    const qw::EditOutcome out =
        WriteEdit(QStringLiteral("execute procedure KRV_U_THEMESUBITEM(:id, :name, :old_name)"),
                  [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("id"), Sub.ItemID); }, edit, Ask, ErrMsg);
    if (out == qw::EditOutcome::Written) {
        // The stored row map replaces the baseline, and the name shown is taken from it.
        Sub.Read = edit.written();
        Sub.Name = Sub.Read.value(name).toString();
    }
    return out;
}

// ---- Deletions ---------------------------------------------------------------------------

bool TdmKrv3::DeleteItem(int ID, std::uint8_t NodeKind, QString& ErrMsg)
{
    QString proc;
    // Maps each deletable kind to its procedure; kinds 1, 3 and 27 share one.
    switch (NodeKind) {
    case 1:
    case 3:
    case 27: proc = QStringLiteral("KRV3_DELETEEDUTREEITEM"); break;
    case 6: proc = QStringLiteral("KRV3_DELETEVEA"); break;
    case 8: proc = QStringLiteral("KRV3_DELETESTUDYRES"); break;
    case 9: proc = QStringLiteral("KRV3_DELETESUBJECTDE"); break;
    case 13: proc = QStringLiteral("KRV3_DELETEVEATARGET"); break;
    case 15: proc = QStringLiteral("KRV3_DELETEVEAPLANTGFOLDER"); break;
    case 16: proc = QStringLiteral("KRV3_DELETEVEAPLANTARGET"); break;
    case 17: proc = QStringLiteral("KRV3_DELETEVPTGCONCRET"); break;
    case 19: proc = QStringLiteral("KRV3_DELETEVPTGSETBYSUBJECT"); break;
    case 32: proc = QStringLiteral("KRV3_DELETEEXTRASTUDYTYPE"); break;
    case 33: proc = QStringLiteral("KRV3_DELETEEXTRASTUDY"); break;
    default:
        // An unknown kind deletes nothing and fails, with ErrMsg set and the unit failed inside a
        // write scope.
        ErrMsg = QStringLiteral("Элементы вида %1 не удаляются").arg(NodeKind);
        failUnit(ErrMsg);
        return false;
    }
    return execProc(QStringLiteral("execute procedure %1(?id)").arg(proc),
                    [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("id"), ID); }, ErrMsg);
}

bool TdmKrv3::DeleteLink(int ID, int IDLink, std::uint8_t Kind, std::uint8_t LinkKind, QString& ErrMsg)
{
    struct Pair {
        std::uint8_t kind, link;
        const char* proc;
    };
    // Pairs are listed in both directions where either side can start the deletion, for example
    // (9, 14) and (14, 9). The ids are passed as given, without swapping them.
    static const Pair pairs[] = {
        {9, 14, "KRV3_DELETEDEDELINK"},       {9, 30, "KRV3_DELETEDEDELINK"},
        {14, 9, "KRV3_DELETEDEDELINK"},       {30, 9, "KRV3_DELETEDEDELINK"},
        {9, 16, "KRV3_DELETEDEVPTGLINK"},     {16, 9, "KRV3_DELETEDEVPTGLINK"},
        {9, 22, "KRV3_DELETEDECORELINK"},     {22, 9, "KRV3_DELETEDECORELINK"},
        {16, 16, "KRV3_DELETEVPTG_VPTGLINK"}, {16, 13, "KRV3_DELETEVPTG_VTGLINK"},
        {13, 16, "KRV3_DELETEVPTG_VTGLINK"},  {6, 8, "KRV3_DELETEVEASRLINK"},
        {16, 8, "KRV3_DELETEVPTGSRLINK"},     {6, 13, "KRV3_DELETEVTG_VEALINK"},
    };
    // The first matching pair wins; a pair not in the table falls through to the refusal below.
    for (const Pair& p : pairs) {
        if (p.kind == Kind && p.link == LinkKind) {
            return execProc(QStringLiteral("execute procedure %1(?id, ?idlink)").arg(QLatin1String(p.proc)),
                            [&](qw::SqlCommand& c) {
                                c.setParam(QStringLiteral("id"), ID);
                                c.setParam(QStringLiteral("idlink"), IDLink);
                            },
                            ErrMsg);
        }
    }
    // Nothing was deleted, so this must not look like success.
    ErrMsg = QStringLiteral("Связь между элементами видов %1 и %2 не удаляется").arg(Kind).arg(LinkKind);
    // Inside a write scope this also fails the unit, so a save that asked for this link removal is
    // not committed.
    failUnit(ErrMsg);
    return false;
}

bool TdmKrv3::DeleteMetaprogram(int ID, QString& ErrMsg)
{
    return execProc(QStringLiteral("execute procedure KRV3_DELETEMETAPROGRAM(?id)"),
                    [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("id"), ID); }, ErrMsg);
}

bool TdmKrv3::DeletePlan(int ID, QString& ErrMsg)
{
    return execProc(QStringLiteral("execute procedure KRV3_DELETEPLAN(?id)"),
                    [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("id"), ID); }, ErrMsg);
}

bool TdmKrv3::DeletePlanItem(int ID, int PlanID, std::uint8_t NodeKind, QString& ErrMsg)
{
    QString sql;
    // Kinds 33 and 34 each have their own procedure; any other kind is refused.
    if (NodeKind == 33)
        sql = QStringLiteral("execute procedure KRV3_DELETEPLANEXTRASTUDY(?planid, ?id)");
    else if (NodeKind == 34)
        sql = QStringLiteral("execute procedure KRV_DELETEPLANITEM(?id, ?planid)");
    else {
        ErrMsg = QStringLiteral("Элементы учебного плана вида %1 не удаляются").arg(NodeKind);
        failUnit(ErrMsg);
        return false;
    }
    return execProc(sql,
                    [&](qw::SqlCommand& c) {
                        // Both ids are bound by name, so the different parameter order of the two
                        // procedures does not matter.
                        c.setParam(QStringLiteral("planid"), PlanID);
                        c.setParam(QStringLiteral("id"), ID);
                    },
                    ErrMsg);
}

bool TdmKrv3::DelThemePlan(const T3ThemePlan& Plan, QString& ErrMsg)
{
    return execProc(QStringLiteral("execute procedure KRV_DEL_THEMEPLAN(:iid)"),
                    [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("iid"), Plan.ID); }, ErrMsg);
}

bool TdmKrv3::DelThemePlanItem(const TThemePlanItem& Item, QString& ErrMsg)
{
    // A theme is deleted by its own id with istheme 1; the other allowed kinds by ItemID with
    // istheme 0.
    const bool theme = Item.Kind == 14;
    if (!theme && Item.Kind != 3 && Item.Kind != 4 && Item.Kind != 5 && Item.Kind != 17 && Item.Kind != 18 &&
        Item.Kind != 21) {
        ErrMsg = QStringLiteral("Элементы вида %1 не удаляются").arg(Item.Kind);
        failUnit(ErrMsg);
        return false;
    }
    return execProc(QStringLiteral("execute procedure KRV_DEL_THEMEPLANITEM(:iid, :istheme)"),
                    [&](qw::SqlCommand& c) {
                        // The id bound depends on the kind: Item.ID for a theme, Item.ItemID for
                        // anything else.
                        c.setParam(QStringLiteral("iid"), theme ? Item.ID : Item.ItemID);
                        c.setParam(QStringLiteral("istheme"), theme ? 1 : 0);
                    },
                    ErrMsg);
}

bool TdmKrv3::DeleteMpSbjSbjLink(int DEID, int BaseDeID, QString& ErrMsg)
{
    return execProc(QStringLiteral("execute procedure KRV3_DELETE_MP_SBJSBJLINK(?DEID, ?BaseDeID)"),
                    [&](qw::SqlCommand& c) {
                        c.setParam(QStringLiteral("DEID"), DEID);
                        c.setParam(QStringLiteral("BaseDeID"), BaseDeID);
                    },
                    ErrMsg);
}

// ---- Numbering and reads -----------------------------------------------------------------

bool TdmKrv3::FolderExists(int ParentID, int Num, QString& ErrMsg)
{
    // False covers both "not there" and an error. ErrMsg is cleared on success, so an empty
    // message means the folder simply does not exist.
    bool exists = false;
    const bool ok = guarded(ErrMsg, [&] {
        exec(QStringLiteral("select oexists from KRV3_FOLDEREXISTS(:iparentid, :inum)"), [&](qw::SqlCommand& c) {
            c.setParam(QStringLiteral("iparentid"), ParentID);
            c.setParam(QStringLiteral("inum"), Num);
        });
        // Only an oexists value of exactly 1 counts as existing; no row counts as not existing.
        exists = !m_cmd->eof() && m_cmd->fieldByName(QStringLiteral("oexists")).asInteger() == 1;
    });
    if (ok)
        ErrMsg.clear();
    return ok && exists;
}

int TdmKrv3::GetFreeNum(std::uint8_t Kind, int ParentID, bool FirstFree, QString& ErrMsg)
{
    QString proc;
    // Picks the procedure that hands out free numbers for the kind; a kind not listed gets -1 and
    // an error.
    switch (Kind) {
    case 3: proc = QStringLiteral("KRV3_GETFOLDERFREENUM"); break;
    case 6: proc = QStringLiteral("KRV3_GETVEAFREENUM"); break;
    case 9: proc = QStringLiteral("KRV_GETDEFREENUM"); break;
    case 13: proc = QStringLiteral("KRV3_GETVTGFREENUM"); break;
    case 16: proc = QStringLiteral("KRV_GETVPTGFREENUM"); break;
    default:
        ErrMsg = QStringLiteral("Для элементов вида %1 номера не подбираются").arg(Kind);
        failUnit(ErrMsg);
        // -1 is the error value for every failure of this method.
        return -1;
    }
    int num = -1;
    const bool ok = guarded(ErrMsg, [&] {
        exec(QStringLiteral("select onum from %1(:parentid, :firstfree)").arg(proc), [&](qw::SqlCommand& c) {
            c.setParam(QStringLiteral("parentid"), ParentID);
            c.setParam(QStringLiteral("firstfree"), FirstFree ? 1 : 0);
        });
        if (m_cmd->eof())
            throw qw::DbError(QStringLiteral("Процедура %1 не вернула номер").arg(proc));
        num = m_cmd->fieldByName(QStringLiteral("onum")).asInteger();
    });
    if (!ok)
        return -1;
    // Cleared on success, so a caller can rely on an empty message next to a valid number.
    ErrMsg.clear();
    return num;
}

int TdmKrv3::GetVPTGFolderFreeNum(int ParentID, bool UseReqTag, std::uint8_t ReqTag, bool FirstFree, QString& ErrMsg)
{
    int num = -1;
    const bool ok = guarded(ErrMsg, [&] {
        exec(QStringLiteral("select onum from KRV3_GETVPTGFOLDERFREENUM(?parentid, ?firstfree, ?reqtag)"),
             [&](qw::SqlCommand& c) {
                 c.setParam(QStringLiteral("parentid"), ParentID);
                 // Without UseReqTag the tag is passed as NULL, whatever ReqTag holds.
                 c.setParam(QStringLiteral("reqtag"), UseReqTag ? QVariant(ReqTag) : QVariant());
                 c.setParam(QStringLiteral("firstfree"), FirstFree ? 1 : 0);
             });
        if (m_cmd->eof())
            throw qw::DbError(QStringLiteral("Процедура KRV3_GETVPTGFOLDERFREENUM не вернула номер"));
        num = m_cmd->fieldByName(QStringLiteral("onum")).asInteger();
    });
    if (!ok)
        return -1;
    ErrMsg.clear();
    return num;
}

QString TdmKrv3::GetEduStageName(int ID, QString& ErrMsg)
{
    QString name;
    const bool ok = guarded(ErrMsg, [&] {
        exec(QStringLiteral("select name from KRV_GET_EDUSTAGES where id = ?id"),
             [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("id"), ID); });
        // A stage not found reads as "Неизвестно"; only a database error gives an empty name.
        name = m_cmd->eof() ? QStringLiteral("Неизвестно") : m_cmd->fieldByName(QStringLiteral("name")).asString();
    });
    // An empty string with ErrMsg set marks a failure.
    if (!ok)
        return QString();
    ErrMsg.clear();
    return name;
}

bool TdmKrv3::GetThemePlan(T3ThemePlan& Plan, QString& ErrMsg)
{
    bool found = false;
    // Filled on a copy so that Plan is left untouched when the plan is not found or the read
    // fails.
    T3ThemePlan result = Plan;
    const bool ok = guarded(ErrMsg, [&] {
        exec(QStringLiteral("select * from KRV_GET_THEMEPLANS(:iplanbandid) where id = :iid"), [&](qw::SqlCommand& c) {
            c.setParam(QStringLiteral("iplanbandid"), Plan.PlanBandID);
            c.setParam(QStringLiteral("iid"), Plan.ID);
        });
        // No row: the step still succeeds, but found stays false and the method returns false with
        // ErrMsg untouched.
        if (m_cmd->eof())
            return;
        found = true;
        auto text = [&](const char* column) { return m_cmd->fieldByName(QLatin1String(column)).asString(); };
        result.Name = text("name");
        result.TeacherName = text("teachername");
        result.ApplyYear = m_cmd->fieldByName(QStringLiteral("applyyear")).asInteger();
        result.EduStaffNameID = m_cmd->fieldByName(QStringLiteral("edustaffnameid")).asInteger();
        result.PlanNote = text("plannote");
        result.TeacherCategory = text("teachercategory");
        result.StudyProgram = text("studyprogram");
        result.ProgramEditor = text("programeditor");
        result.SubjectSystem = text("subjectsystem");
        // The stored row map read here is the baseline EditThemePlan compares against.
        result.Read = ThemePlanRead(*m_cmd);
    });
    if (ok && found)
        Plan = result;
    return ok && found;
}

double TdmKrv3::GetThemesHours(int ThemePlanID, int ParallelNum)
{
    double hours = 0;
    // The sum over no themes is NULL and gives 0 hours. This is not guarded, so an error is thrown
    // to the caller.
    keptRead(
        QStringLiteral("select sum(hours) from krv_getthemes(:themeplanid) where parallelnum = :parallelnum"),
        [&](qw::SqlCommand& q) {
            q.setParam(QStringLiteral("themeplanid"), ThemePlanID);
            q.setParam(QStringLiteral("parallelnum"), ParallelNum);
        },
        [&](qw::SqlCommand& q) { hours = q.field(0).isNull() ? 0 : q.field(0).asDouble(); });
    return hours;
}

int TdmKrv3::GetSubjectVPTGSet(int SubjectID)
{
    int id = -1;
    // Takes only the first set found. A subject with no set keeps -1.
    keptRead(
        QStringLiteral("select first 1 skip 0 * from KRV3_GETSUBJECTVPTGSET(?subjectid)"),
        [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("subjectid"), SubjectID); },
        [&](qw::SqlCommand& q) { id = q.fieldByName(QStringLiteral("id")).asInteger(); });
    return id;
}

// ---- Generators --------------------------------------------------------------------------

int TdmKrv3::GenDEID() { return generate(QStringLiteral("select * from GET_GEN_KRV_DE_ID")); }
// Each of these returns the next value of its generator through generate, which throws if no value
// is returned.
int TdmKrv3::GenExtraStudyID() { return generate(QStringLiteral("select * from KRV3_GEN_EXTRASTUDY_ID")); }
int TdmKrv3::GenExtraStudyTypesID() { return generate(QStringLiteral("select * from KRV3_GEN_EXTRASTUDYTYPES_ID")); }
int TdmKrv3::GenMetaprogramsID() { return generate(QStringLiteral("select * from KRV3_GEN_METAPROGRAMS_ID")); }
int TdmKrv3::GenPlansID() { return generate(QStringLiteral("select * from KRV3_GENPLANS_ID")); }
int TdmKrv3::GenStudyResID() { return generate(QStringLiteral("select * from KRV3_GENSTUDYRES_ID")); }
int TdmKrv3::GenThemesID() { return generate(QStringLiteral("select * from GET_GEN_KRV_THEMES_ID")); }
int TdmKrv3::GenThemesItemsID() { return generate(QStringLiteral("select * from GET_GEN_KRV_THEMESITEMS_ID")); }
int TdmKrv3::GenThemePlansID() { return generate(QStringLiteral("select * from GET_GEN_KRV_THEMEPLANS_ID")); }
int TdmKrv3::GenVeaID() { return generate(QStringLiteral("select * from KRV3_GENVEA_ID")); }
int TdmKrv3::GenVeaTGConcretID() { return generate(QStringLiteral("select * from KRV3_GENVEATGCONCRET_ID")); }
int TdmKrv3::GenVeaPlanTargetsID() { return generate(QStringLiteral("select * from KRV3_GENVEAPLANTARGETS_ID")); }
int TdmKrv3::GenVeaTargetsID() { return generate(QStringLiteral("select * from KRV3_GENVEATARGETS_ID")); }

// ---- Utilities ---------------------------------------------------------------------------

void TdmKrv3::ClearComboObjects(QComboBox* Combo)
{
    // Only the entries are cleared; the ids are stored as item data, so nothing else needs
    // releasing.
    Combo->clear();
}

int TdmKrv3::GetSelectedID(const QComboBox* Combo)
{
    // No selection gives -1.
    const int i = Combo->currentIndex();
    if (i < 0)
        return -1;
    const QVariant id = Combo->itemData(i);
    // An item added without data also gives -1, so it reads the same as "nothing chosen".
    return id.isValid() ? id.toInt() : -1;
}

int TdmKrv3::SelectComboID(QComboBox* Combo, int ID)
{
    // Selects the first item whose data equals ID and returns its index, or -1 with the selection
    // left as it was.
    for (int i = 0; i < Combo->count(); ++i) {
        const QVariant id = Combo->itemData(i);
        if (id.isValid() && id.toInt() == ID) {
            Combo->setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

void TdmKrv3::AddComboItem(QComboBox* Combo, const QString& Text, int ID)
{
    // The id is stored as the item's data, where GetSelectedID and SelectComboID look for it.
    Combo->addItem(Text, ID);
}

bool TdmKrv3::ListContainsID(const TOwnedList<TSimpleObject>& List, int ID)
{
    // Null entries are skipped rather than read.
    for (const auto& o : List) {
        if (o && o->ID == ID)
            return true;
    }
    return false;
}

void TdmKrv3::RomanNumeral(int N, QString& S)
{
    static const char* const numerals[] = {"0", "I", "II", "III", "IV", "V", "VI",
                                           "VII", "VIII", "IX", "X", "XI", "XII"};
    // Covers 0 to 12, with 0 given as "0"; anything else gives an empty string. Example: 4 gives
    // "IV".
    S = N >= 0 && N <= 12 ? QString::fromLatin1(numerals[N]) : QString();
}

// ---- Curriculum editor ---------------------------------------------------------------------

bool TdmKrv3::RunPlanWeeks(bool WeeksInYear, int PlanID, int ParallelNum, const qw::RowEdit& Edit,
                           qw::CheckedRun& Run, QString& ErrMsg)
{
    // Runs one checked write of the week counts. The caller reads Run for the verdict and the
    // stored row and settles any conflict itself.
    return guarded(ErrMsg, [&] {
        Run = qw::runChecked(
            Statement(QStringLiteral("execute procedure KRV3_U_PLANWEEKS(:weeksinyear, :planid, :parallelnum, "
                                     ":wcount, :old_wcount)")),
            [&](qw::SqlCommand& c) {
                c.setParam(QStringLiteral("weeksinyear"), WeeksInYear ? 1 : 0);
                c.setParam(QStringLiteral("planid"), PlanID);
                c.setParam(QStringLiteral("parallelnum"), ParallelNum);
            },
            Edit);
    });
}

bool TdmKrv3::RunPlanCell(std::uint8_t Kind, int ItemID, int PlanID, int ParallelNum, const qw::RowEdit& Edit,
                          qw::CheckedRun& Run, QString& ErrMsg)
{
    // Only kinds 10, 12 and 42 are accepted as rows with hours; any other kind fails without
    // running the procedure.
    if (Kind != 10 && Kind != 12 && Kind != 42) {
        ErrMsg = QStringLiteral("Строки учебного плана вида %1 не хранят часов").arg(Kind);
        failUnit(ErrMsg);
        return false;
    }
    // Like RunPlanWeeks: one checked write of the three hour columns, with the verdict left to the
    // caller through Run.
    return guarded(ErrMsg, [&] {
        Run = qw::runChecked(
            Statement(QStringLiteral("execute procedure KRV3_U_PLANHOURS(:kind, :itemid, :planid, :parallelnum, "
                                     ":hf, :old_hf, :hr, :old_hr, :hs, :old_hs)")),
            [&](qw::SqlCommand& c) {
                c.setParam(QStringLiteral("kind"), int(Kind));
                c.setParam(QStringLiteral("itemid"), ItemID);
                c.setParam(QStringLiteral("planid"), PlanID);
                c.setParam(QStringLiteral("parallelnum"), ParallelNum);
            },
            Edit);
    });
}

bool TdmKrv3::SetDefPlanTable(int PlanID, int MetaprogramID, QString& ErrMsg)
{
    // Passes both ids to the procedure as one guarded step.
    return execProc(QStringLiteral("execute procedure KRV3_SETDEFPLANTABLE(?planid, ?metaprogramid)"),
                    [&](qw::SqlCommand& c) {
                        c.setParam(QStringLiteral("planid"), PlanID);
                        c.setParam(QStringLiteral("metaprogramid"), MetaprogramID);
                    },
                    ErrMsg);
}

// ---- grouped reads ----------------------------------------------------------------------------

TdmKrv3::ReadGroup::ReadGroup(TdmKrv3& dm) : m_dm(dm)
{
    // Starts its own transaction only when no write scope is open and none is active. Otherwise
    // the group reads inside the transaction already running and leaves ending it to that owner.
    if (!m_dm.InWriteScope() && !m_dm.trnMain.active()) {
        m_dm.trnMain.start();
        m_own = true;
    }
    // Counted so that readKeeping and ReadGroupRows know a group is open and do not commit after
    // each read.
    ++m_dm.m_readGroups;
}

TdmKrv3::ReadGroup::~ReadGroup()
{
    // Lowered first, so the commit below runs with the group already closed.
    --m_dm.m_readGroups;
    if (!m_own)
        return;
    // Only the group that started the transaction commits it. A nested group, or one inside a
    // write scope, leaves it open.
    try {
        m_dm.endTransaction(true);
    } catch (const std::exception&) {
        // Only reads ran: nothing is lost when the connection is gone.
    }
}

void TdmKrv3::ReadGroupRows(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind,
                            const std::function<void(qw::SqlCommand&)>& Row)
{
    // The group's commands are kept apart from m_kept, so dropStatements at the end of a save does
    // not clear them.
    qw::SqlCommand& q = keptCommand(m_groupReaders, Sql);
    // Records whether this read found no transaction running, for example after a guarded step
    // inside the group ended it. Only then does this read end the transaction itself.
    const bool alone = !trnMain.active();
    try {
        trnMain.startIfNeeded();
        q.close();
        if (Bind)
            Bind(q);
        for (q.execQuery(); !q.eof(); q.next())
            Row(q);
        q.close();
    } catch (const std::exception& e) {
        q.close();
        // Inside a write scope the error fails the unit; otherwise only a transaction this read
        // started is rolled back. Either way the error is rethrown.
        if (InWriteScope())
            failUnit(errorText(e));
        else if (alone)
            endTransaction(false);
        throw;
    }
    // A transaction this read had to start is committed here, unless a write scope has opened in
    // the meantime and now owns it.
    if (alone && !InWriteScope())
        endTransaction(true);
}
