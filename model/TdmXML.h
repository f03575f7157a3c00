#pragma once

#include "model/Krv3Exchange.h"
#include "platform/db/RowEdit.h"
#include "platform/db/SqlCommand.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>

struct T3SubjectItem;
#include <utility>

// The items one kind of link may lead to, by number, by identifier and by text: what an
// import finds a link's end among.
struct ExchangePlaces {
    QHash<QString, int> ByNum;                     // number -> lowest identifier
    QHash<int, std::pair<QString, QString>> ById;  // identifier -> number and text
    QHash<QString, QList<int>> ByName;             // text -> identifiers, lowest first
};

// Exchange of model content with other installations as .krv3 files: a zip archive with
// one XML document (model/Krv3Exchange.h). Three exports and three imports; everything
// is read and written through the model data module's connection and transaction.
//
// The exports read the model in one transaction and write the archive in one step
// (a temporary file renamed over the target). The imports read and check the whole file
// before their dialog is shown, then write everything in one transaction that is rolled
// back on any database error, so that a failed import changes nothing.
class TdmXML : public QObject {
    Q_OBJECT

public:
    explicit TdmXML(QObject* Owner = nullptr);
    ~TdmXML() override;

    // Asks for a file: Save true for an export's target, false for a file to import.
    // Returns an empty name when the user cancels. Tests put their own answer here.
    using FileChooser = std::function<QString(bool Save)>;
    FileChooser ChooseFile;
    // The dialogs of a real run.
    static QString ShowFileDialog(bool Save);

    // ---- Exports (a failure while reading the model reaches the caller) ----------------
    void ExportSubject(int SubjectID);
    void ExportVPTGs(int SubjectID);
    void ExportThemePlans(int BandID, bool AllPlans, int ThemePlanID);

    // The documents as the exports read them; Step is called after each stage of the
    // subject's reading, for its progress window.
    krv3x::SubjectFile ReadSubject(int SubjectID, const std::function<void()>& Step = {});
    // False when the subject has no planned-results set.
    bool ReadVPTGs(int SubjectID, krv3x::VptgSetFile& Doc);
    krv3x::TPBandFile ReadThemePlans(int BandID, bool AllPlans, int ThemePlanID);

    // What an import did, for the caller's closing message.
    struct ImportResult {
        bool Done = false;         // false: cancelled, nothing changed
        QStringList Skipped;       // items that could not be placed, with what depended on them
        int UnknownElements = 0;   // elements of the file this version does not know
        int ReplacedChars = 0;     // characters the model's code page cannot hold
    };
    // ---- Imports (a file that cannot be read, or a database error, raises) ----------
    ImportResult ImportSubject(int SubjectID);
    ImportResult ImportVPTGs(int SubjectID);
    ImportResult ImportThemePlans(int BandID);

    // What a replacing import would delete beyond the rows its file no longer has.
    struct Losses {
        int ThemeItems = 0;  // thematic-plan items that name a unit that goes
        int SubItems = 0;    // their sub-items, which go with them
        int Links = 0;
        QStringList Items;   // the rows that go with references, as full number and name
        // Rows kept under their identifiers that take the file's other text for their number,
        // and what refers to them (it then means something else).
        int ChangedThemeItems = 0;
        int ChangedSubItems = 0;
        int ChangedLinks = 0;
        QStringList Changed;
    };
    // The question asked before such an import.
    static QString LossesText(const Losses& Lost);

    // The closing message of an import that went through: "Импорт завершен" and, on
    // further lines, what was left out or changed.
    static QString CompletionText(const ImportResult& Result);
    // An import started from a tree: a cancelled one shows nothing; one that went through
    // shows its closing message and reloads the tree; a failed one shows its error and
    // that nothing was changed.
    static void RunFromTree(const std::function<ImportResult()>& Import, const std::function<void()>& Reload);

private:
    // Asks for the file; an empty result means the user cancelled.
    QString chooseFile(bool Save);
    // Runs reads in the model transaction and commits; rolls back and rethrows on failure.
    void inReadTransaction(const std::function<void()>& Body);
    // A statement's parameters by name.
    using Params = std::initializer_list<std::pair<const char*, QVariant>>;
    // Runs a select on Cmd with the parameters and hands every row to Row.
    void rows(qw::SqlCommand& Cmd, const QString& Sql, Params Values, const std::function<void(qw::SqlCommand&)>& Row);
    // Writes the archive; a failure is shown as "Ошибка: " + its text (tryWriteArchive
    // returns that text instead, empty on success).
    static void writeArchive(const QString& Path, const QString& Entry, const QByteArray& Xml);
    static QString tryWriteArchive(const QString& Path, const QString& Entry, const QByteArray& Xml);

    void exportDEs(int ParentID, QList<krv3x::SubjectDE>& DEs);
    void exportDELinks(const krv3x::SubjectDE& DE, krv3x::SubjectFile& Root);
    void exportVPTGItems(int ParentID, QList<krv3x::Vptg>& VPTGS, int VptgSetID);
    void exportVPTGLinks(const krv3x::Vptg& VPTG, krv3x::VptgSetFile& Root);
    void exportThemePlan(krv3x::TPBandFile& Band, int ThemePlanID);

    // The writes of one import: one transaction, rolled back when anything fails.
    void inWriteTransaction(const std::function<void()>& Body);
    // The same, a write that fails naming the file's item it was writing (Writing, as the
    // body last set it).
    void writeNaming(const QString& Writing, const std::function<void()>& Body);
    // A statement of an import on IBSQL1, inside the import's transaction.
    void execImport(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind);
    // A deleting procedure run with "owner" (the subject or set the import replaces into)
    // and "id" for each of IDs: it deletes only rows of that owner.
    void deleteRows(const char* Sql, int Owner, const QList<int>& IDs);
    // The column "id" of a look-up's first row; -1 for no row or NULL.
    int lookupId(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind);
    // The item of a full number among the rows Sql gives (columns "id" and "fullnum",
    // lowest identifier first, with the parameter "of" unless Of is invalid), -1 for none.
    // What links lead into is read once per import and Of (m_numbered, emptied when an
    // import starts and ends): a file may hold thousands of links into one subject, set,
    // core subject or the targets, and numbering all of them for each link takes minutes.
    int itemByNumber(const QString& Sql, const QVariant& Of, const QString& FullNum);
    // Every item of such a select (columns "id", "fullnum" and "name"), read once per import
    // as itemByNumber reads them.
    const ExchangePlaces& placesOf(const QString& Sql, const QVariant& Of);
    void forgetNumbers();
    // Units named by full number, as a subject's links name them: the unit of that number in
    // the subject or programme RootID (the lowest identifier where several share it), -1 for
    // none; unitsNamed gives one for each subject (RootType 1, in System unless it is null)
    // or programme (27) named SubjectName that has that number, in the order the subjects
    // were made.
    int unitByNumber(int RootID, const QString& FullNum);
    // Stores a new unit of a subject import (Unit's owner a section of SubjectID or the
    // subject itself) and gives its identifier.
    int addUnit(int SubjectID, const T3SubjectItem& Unit);
    QList<int> unitsNamed(const QString& SubjectName, int RootType, const QVariant& System, const QString& FullNum);
    // The subjects (RootType 1) or programmes (27) of that name, in System unless it is null.
    QList<int> rootsNamed(const QString& SubjectName, int RootType, const QVariant& System);
    // A planned result of the subject's set, an element of the core subject of that name, a
    // target of learning actions: each the lowest identifier of that number, -1 for none.
    int resultByNumber(int SubjectID, const QString& FullNum);
    // The subject (or programme) of that name in the system of that name (none: a programme)
    // whose set a link names; -1 when the name is not of exactly one set.
    int setSubjectNamed(const QString& SubjectName, const QString& MPName);
    int coreByNumber(const QString& CoreSubjectName, const QString& FullNum);
    int targetByNumber(const QString& FullNum);

    // A replacing import keeps every row the file brings again under its identifier, so that
    // what refers to it from outside the file (thematic plans, other subjects' links, links
    // to results) stays with it: sections and folders by their number at the same place,
    // units and planned results by their text first (wherever their number moved), then by
    // number for an edited text. What the file no longer has is deleted with what refers to
    // it, and a kept row that takes another text changes what refers to it: both only once
    // the user agreed.
    struct SubjectPlan;
    struct VptgPlan;
    // Items the file cannot place in this database are left out and listed in Skipped.
    // FileSubjectID is the subject's identifier in the file (sections name it as their
    // parent). Kept rows that take another text from the file are counted as changes of
    // meaning, whoever's file it is.
    SubjectPlan planSubject(int SubjectID, const krv3x::SubjectFile& Doc, int FileSubjectID, QStringList& Skipped);
    // The units of a subject, by the section (or the subject) they stand under, and the
    // subject's own full number; inside a read transaction.
    void readUnits(int SubjectID, QString& OwnNum, const std::function<void(qw::SqlCommand& Para)>& Para,
                   const std::function<void(int Owner, const krv3x::SubjectDE&)>& Unit);
    // The units a theme-plan file names, found among the units of the band's subject the
    // way the other imports keep theirs: by number and text, by text at another number,
    // then by number alone for a text that differs.
    struct ThemeUnits;
    ThemeUnits planThemeUnits(int BandID, const krv3x::TPBandFile& Doc);
    static bool sameThemeUnits(const ThemeUnits& A, const ThemeUnits& B);
    VptgPlan planVptgs(int VptgSetID, const krv3x::VptgSetFile& Doc, QStringList& Skipped);
    // The longest text each column of a table holds, by column name, as the database
    // declares it: an import refuses a longer text before writing, naming the limit.
    QHash<QString, int> textLimits(const char* Table);
    // The identifiers a select's column "id" gives.
    QSet<int> idsOf(const QString& Sql);
    // What goes with the dropped rows (identifier and label): ItemsSql (when there are
    // such items) and LinksSql give a count "n" for a row ":id", SubItemsSql (when there are
    // such) the "name" of each sub-item of its thematic items, PairsSql the links "a"-"b" of
    // table "t" that may join two dropped rows.
    // Changed: the rows are kept but take another content (counted as changes of meaning).
    void countLosses(Losses& Lost, const QList<std::pair<int, QString>>& Dropped, const QString& ItemsSql,
                     const QString& SubItemsSql, const QString& LinksSql, const QString& PairsSql,
                     bool Changed = false);
    // Asks before losses, when there are any; false when the user cancels.
    static bool agreeToLosses(const Losses& Lost);
    static bool hasLosses(const Losses& Lost);
    static bool sameLosses(const Losses& A, const Losses& B);
    // The kept units another workstation changed between the plan Asked about and the plan
    // read Now, settled in Doc as a checked write settles a row: a value the file leaves as
    // it was read takes the stored one, one both changed stays the file's only when the user
    // says so. True when Doc changed.
    static bool settleKeptUnits(const SubjectPlan& Asked, const SubjectPlan& Now, krv3x::SubjectFile& Doc);
    // The same for kept planned results.
    static bool settleKeptResults(const VptgPlan& Asked, const VptgPlan& Now, krv3x::VptgSetFile& Doc);
    static QVariantMap settledAgainst(qw::RowEdit Edit, const QVariantMap& Stored);
    // Asks about P's losses (agreeToLosses); once a question was answered, reads the plan
    // again (Read, its skipped items in Skipped), settles the kept rows changed meanwhile in
    // D (Settle) and asks again when the losses changed. False when the user cancels.
    template <class Plan, class Doc>
    bool agreeThenReadAgain(Plan& P, Doc& D, QStringList& Skipped, const std::function<Plan(QStringList&)>& Read,
                            const std::function<bool(const Plan&, const Plan&, Doc&)>& Settle);
    // Asks before a file of one subject goes into another, saying what then happens
    // (Outcome; empty: the target's content is replaced); false when the user cancels.
    static bool agreeToOtherSubject(const QString& FileSubject, const QString& Target, const QString& Outcome = {});

    // Statements of their own on the model's connection and transaction, so that the
    // reads of an export can nest three deep.
    qw::SqlCommand m_outer;
    qw::SqlCommand m_inner;
    qw::SqlCommand m_themes;
    // Statement and its parameter -> its items (placesOf).
    QHash<QString, ExchangePlaces> m_numbered;
    // Subject name and system name -> the subject whose set it names (setSubjectNamed).
    QHash<QString, int> m_setSubjects;
};

extern TdmXML* dmXML;
