#pragma once

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "psychology/OstrelSettings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// The program's folder with a trailing separator: every file of ostrel lies there.
QString AppPath();

// The one data module of ostrel: the connection and its transaction, ended after every
// statement, three query slots for the program's ad-hoc statements, the pupil list of the
// chosen class and the current pupil's result row in DV_RES. The queries keep the rows
// they read after their transaction ended.
class TDM : public QObject {
    Q_OBJECT

public:
    // Locates the database and makes the first connection (DataModuleCreate); the outcome
    // is left in Failed and LocalMode.
    explicit TDM(QObject* owner = nullptr);
    ~TDM() override;

    qw::Database IBD;
    qw::Transaction IBTr;
    qw::Query IBQ1, IBQ2, IBQ3;
    qw::Query ibqSpisokKlassa;
    qw::Query ibqRes;

    // As many characters as DV_RES.INFO holds.
    static constexpr int InfoLength = 4000;

    bool Failed = false;
    bool LocalMode = false;
    QString SchoolName;
    int KlassID = 0;
    QString KlassName;  // the chosen class as the class list shows it
    OstrelSettings::ServerLocation Server;
    OstrelSettings::Credentials Local = OstrelSettings::defaultLocal();

    // The database's text of the last failure of ConnectAs, ExecQuery or PostRes.
    QString LastError;
    // What the user is told of the last failure of ConnectAs: what the engine refused and
    // why in Russian, the engine's text below it.
    QString LastRefusal;

    void DataModuleCreate();
    // False when the connection failed; the failure is logged and its text kept in
    // LastError for the caller's message (ShowConnectError).
    bool ConnectAs(const QString& UserName, const QString& Password);
    void ShowConnectError();
    bool Login();

    // Runs SQL in query slot 1, 2 or 3 with its parameters bound by name, and commits it
    // at once whatever Commit says (the slot keeps the rows read). A statement whose run
    // or commit fails is rolled back, written to ostrel.log with its error text (the
    // statement as it ran, the values in place of the parameters), shown once with the
    // database's message, and gives false with the slot closed. Without a connection only
    // the log is written: start-up has already said why there is none.
    bool ExecQuery(int Slot, const QString& SQL, bool Commit, bool CloseAfter,
                   const QVariantMap& Params = {});
    qw::Query* SlotQuery(int Slot);
    // Appends one line to ostrel.log, creating the file for its user alone (mode 0600);
    // throws std::runtime_error when the file cannot be written.
    static void WriteLog(const QString& Line);
    static QString LogFileName();
    static bool AskYesNo(const QString& Text, const QString& Caption);

    // Reopens the pupil list of a class; the first pupil becomes current.
    void OpenPupilList(int KlassId);
    // The question asked before the current result row is left with unsaved changes.
    // Throws qw::Abort when the row could not be saved.
    void SaveQuestion();
    // Writes the current pupil's row: the values changed here, through the checked write
    // in a short transaction of its own; a value another workstation changed meanwhile and
    // this one changed too is asked about. The row counts as saved only once that commit
    // returned. A save refused by the saving rules or by the database (the row was deleted
    // meanwhile, a write error, a full disk) throws qw::Abort after its message, with the
    // row still in editing as typed, so the next save writes it; the refusal is logged.
    void PostRes();

    // Before the lists are read anew: no transaction is left over. Every statement ends its
    // transaction once it ran, so each read shows what is stored now (pupils added or
    // deleted by another program included).
    void FreshView();

    // Events.
    void ibqSpisokKlassaAfterScroll();
    void ibqResBeforeEditOrInsert();
    void ibqResBeforePost();
    void ibqResAfterPost();
    void ibqResAfterCancel();
    void ibqResBeforeClose();

signals:
    // A pupil of the list, or its class, was deleted by another program (said to the user
    // already): the classes and pupils are to be read anew, once the current action is over.
    void pupilsChangedElsewhere();

private:
    // Whether the pupil is still in the chosen class as the database has it now, read in
    // a transaction of its own. True when that cannot be told.
    bool PupilListed(const QVariant& Id);
    // Whether the chosen class is still in the database, read in a transaction of its own.
    // True when that cannot be told.
    bool KlassListed();
    // Whether the statement gives a row, read in a transaction of its own; true when that
    // cannot be told (the failure is logged).
    bool Found(const QString& Sql, const QVariantMap& Params);
    // Says once per action that the pupil (or the whole class) was deleted elsewhere and asks
    // for the lists anew.
    void PupilDeletedElsewhere(const QString& Name, bool ChangesLost);
    // The current pupil's row as stored now, in a read ended at once.
    void OpenRes(const QVariant& Id);
    // Opens the query, its transaction committed at once (rolled back on a failure).
    void ReadInto(qw::Query& Q);
    // The writeRow hook of ibqRes: the checked write of what was changed. Throws when it
    // did not store the row.
    void WriteRes();
    // Commits the statement just run; rolls back one that failed.
    void EndStatement();
    void DropStatement();
    // ExecQuery with the failure's message handed to Show instead of a message box.
    bool RunInSlot(int Slot, const QString& SQL, bool Commit, bool CloseAfter, const QVariantMap& Params,
                   const std::function<void(const QString&)>& Show);
    // Shows a failure's message unless one of the same cause (the first line of the
    // database's text) was shown earlier in the same user action (until control is back
    // in the event loop).
    void ShowOncePerAction(const QString& Message, const QString& Cause);
    // What is remembered for the current user action is forgotten when it ends.
    void RememberForAction();
    void EndOfAction();
    // One line of ostrel.log: what failed, then the error text.
    void LogFailure(const QString& What, const QString& Error);

    bool m_logFailureReported = false;
    QStringList m_shownInAction;
    QVariantList m_refusedInAction; // pupils whose default row the database refused
    int m_actionLoopLevel = 0;
    QString m_resPupilName;  // the pupil whose result row ibqRes holds
    bool m_freshViewAsked = false;
};

extern TDM* DM;
