#pragma once

#include "health/THealthPeriod.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A Windows colour value: red in the low byte, green in the middle, blue in the high one.
using TColor = std::uint32_t;

// One row of the main window's name list: a parallel, a class or a pupil.
struct TNamesObject {
    int Id = 0;
    QString Name;
    std::uint8_t Complete = 3;  // ball: 0 green, 1 yellow, 2 red, 3 white
};

using THealthPeriodList = std::vector<std::unique_ptr<THealthPeriodObject>>;

// The data module of vitagrid: the connection and its one transaction, the pictures, the
// name list with the chosen parallel, class and pupil, and every statement the program
// runs. Reads start the transaction, read what they need and commit, so every read sees
// what other workstations have committed in the meantime.
class TdmData : public QObject {
    Q_OBJECT

public:
    explicit TdmData(QObject* owner = nullptr);
    ~TdmData() override;

    qw::Database IBDatabase;
    qw::Transaction trnDefault;

    qw::Query qryGetNames;
    qw::Query qryGetParamGroups;
    qw::Query qryGetParamsByGroup;
    qw::Query qryGetEnumTypes;
    qw::Query qryGetParamValueByGroup;
    qw::SqlCommand sqlAppendParam;
    // The stored value of a parameter, pupil and date written again in place, once the user
    // has seen what it replaces.
    qw::SqlCommand sqlReplaceParam;
    qw::SqlCommand sqlDeleteParam;
    qw::SqlCommand sqlGetStoredParam;
    // The same row read with its lock, so that the save's write transaction writes it only
    // while it holds what the questions were asked about.
    qw::SqlCommand sqlLockStoredParam;
    qw::SqlCommand sqlStudentExists;
    qw::Query qryGetSchoolParamGroups;
    qw::Query qryGetSchoolParamRoots1;
    qw::Query qryGetSchoolParamRoots1Dates;
    qw::Query qryGetSchoolParamsByGroup;
    qw::Query qryGetSchoolParamValues;
    qw::SqlCommand sqlAppendSchoolParam;
    // A new identifier for a row of vg_schoolvalues.
    qw::SqlCommand sqlNewSchoolValueId;
    // A stored school value written again in place (by id); the room record's date
    // carried over to the values measured with it.
    qw::SqlCommand sqlUpdateSchoolParam;
    qw::SqlCommand sqlMoveSchoolRoot;
    // A school value row's value by id, as sqlGetStoredParam gives a pupil's, with its text.
    qw::SqlCommand sqlGetSchoolValue;
    // The same with its lock, in a save's write transaction.
    qw::SqlCommand sqlLockSchoolValue;
    // The value row a room record holds for a parameter (its id and value), the newest when
    // a database from before the key on (rootid, paramid) holds more than one.
    qw::SqlCommand sqlGetSchoolValueOf;
    // A room record's name and date by id.
    qw::SqlCommand sqlGetSchoolRoot;
    // Another room record (not :id) of that name and date.
    qw::SqlCommand sqlCountSchoolRoom;
    qw::Query qryGetEnvConditions;
    qw::Query qryGetStudentParams;
    qw::Query qryGetParamValue;
    qw::Query qryGetCParamValue;
    qw::Query qryGetBrainWork;
    qw::Query qryGetPhisicProfile;
    qw::Query qryGetPhisicProfile2010;
    qw::Query qryGetPhisicalReadyGroups;
    qw::Query qryGetPhisicalReady;
    qw::Query qryGetRecommendation;
    qw::Query qryGetPhisicLevelDiffClass;
    qw::Query qryGetCP12DiffClass;
    std::array<qw::Query, 7> qryGetPLevelDiffClassAll;
    qw::Query qryGetRep1ByClass;
    qw::Query qryGetRep2ByClass;
    qw::Query qryGetCardBands;

    // 15 x 15 balls: 0 green, 1 yellow, 2 red, 3 white.
    QVector<QPixmap> imgBalls;
    // 60 x 14 bars: 0 green, 1 yellow, 2 red, 3 grey.
    QVector<QPixmap> imgBars;

    std::vector<TNamesObject> Names;
    int ParallelId = 0;
    int ClassId = 0;
    int StudentId = 0;

    // Throws qw::DbError when the database refuses the connection.
    void ConnectDatabase(const QString& databaseName, const QString& userName, const QString& password);
    // Level 0 parallels, 1 classes of parallel id, 2 pupils of class id. Throws on a
    // database error, leaving the list empty. The completeness balls are those of the
    // period given, of the current one without it.
    void LoadNames(int id, std::uint8_t level, std::optional<THealthPeriod> period = std::nullopt);

    // Opens a read or a save: reconnects with the parameters set last when the connection is closed
    // and starts the transaction. EndRead commits it, FailRead rolls it back.
    void BeginRead();
    void EndRead();
    void FailRead() noexcept;
    // Ends a save begun with BeginRead: committed when `keep`, else rolled back (a row
    // changed meanwhile, to be read and asked about again).
    void EndSave(bool keep);
    // Runs a read between BeginRead and EndRead; a failure rolls back and goes on to the
    // caller.
    template <typename F>
    void Read(F&& read)
    {
        try {
            BeginRead();
            read();
            EndRead();
        } catch (...) {
            FailRead();
            throw;
        }
    }

    // The value stored for a parameter, pupil and date as the panels show it (an integer,
    // a real with two decimals, a list item's text); nothing when no row is stored. Runs in
    // the open transaction; throws on a database error.
    // `lock` reads the row with its lock (a save's write transaction).
    std::optional<QString> ReadStoredParamText(int paramId, int studentId, const QDate& date, bool lock = false);
    // The same for a school value row; nothing when the row is gone.
    std::optional<QString> ReadSchoolValueText(int id, bool lock = false);
    // The value row of a room record and parameter: its id and text; nothing when none.
    std::optional<std::pair<int, QString>> ReadSchoolValueOf(int rootId, int paramId);
    // A room record as stored now: its name and date; nothing when it is gone.
    std::optional<std::pair<QString, QDate>> ReadSchoolRoot(int rootId, bool lock = false);
    // Whether a room record other than `exceptId` has that name and date. Runs in the open
    // transaction; throws on a database error.
    bool StudentExists(int id);
    bool SchoolRoomExists(const QString& room, const QDate& date, int exceptId);

    // The characters a school text value holds (its column's length).
    static constexpr int SchoolTextLength = 100;

    // The rooms of a school parameter group (the texts of its records without a root), in
    // Russian order, and the measurement dates of a room. Each is one read; throws on a
    // database error.
    QStringList ReadSchoolRooms(int groupId);
    QList<QDate> ReadRoomDates(const QString& room);

    static THealthPeriod DateToPeriod(const QDate& date);
    static bool SamePeriod(const THealthPeriod& a, const THealthPeriod& b);
    static int FindOrAddPeriod(THealthPeriodList& list, const QDate& date, bool add);
    static QString PeriodCaption(const THealthPeriod& period);
    QString GetNameById(int id) const;

    static TColor LevelColor(int level);
    static TColor LightenColor(TColor color, std::uint8_t percent);
    static TColor GroupColor(int n);
    static QColor ToQColor(TColor color);

private:
    void CreatePictures();
    // Runs a read of one value row (integer, real, list text[, text]) and gives it as the
    // panels show it; nothing when there is no row.
    // `run` false reads a statement already run.
    std::optional<QString> ReadValueText(qw::SqlCommand& q, bool run = true);
};

extern TdmData* dmData;
