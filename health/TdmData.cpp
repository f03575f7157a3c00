/*
 * Holds the shared database connection, its single default transaction, and every query and
 * command bound to them, reachable through the global `dmData`. The constructor binds each
 * statement and draws the status pictures. Reads go through `BeginRead`, then `EndRead` on success
 * or `FailRead` on an exception. Saves finish through `EndSave`. The `Read...Text` helpers turn a
 * stored value of any kind into one text, so callers can compare what the database holds with what
 * a panel showed. Period helpers map a date to a spring or autumn half-year, and the colour
 * helpers compute the colours of levels and groups.
 */
#include "health/TdmData.h"

#include "health/ClassReportRules.h"
#include "health/HealthRules.h"
#include "platform/db/DbError.h"

#include <QPainter>

#include <algorithm>

// Left null here; `~TdmData` sets it back to null when this instance is the one it points at.
TdmData* dmData = nullptr;

namespace {

// Joins the parts with newlines, reading each part as UTF-8 so Cyrillic text in SQL survives.
QString lines(std::initializer_list<const char*> parts)
{
    QStringList l;
    for (const char* p : parts)
        l << QString::fromUtf8(p);
    return l.join(QLatin1Char('\n'));
}

} // namespace

TdmData::TdmData(QObject* owner)
    : QObject(owner)
{
    trnDefault.setDatabase(&IBDatabase);
    // A transaction left open when it is dropped is rolled back, so nothing half-saved gets
    // committed by default.
    trnDefault.setDefaultAction(qw::Transaction::Action::Rollback);
    // Reads see what is committed now, and a save waits for another workstation's lock a
    // few seconds at most: a conflict becomes a refusal or a question, never a frozen window.
    trnDefault.setWrite();
    IBDatabase.setDefaultTransaction(&trnDefault);

    // Binds every statement to the one connection and transaction. An empty SQL is skipped so that
    // statements whose text is chosen later, such as `qryGetNames`, start with none.
    auto bindQ = [this](qw::Query& q, const QString& sql) {
        q.setDatabase(&IBDatabase);
        q.setTransaction(&trnDefault);
        if (!sql.isEmpty())
            q.setSql(sql);
    };
    auto bindC = [this](qw::SqlCommand& c, const QString& sql) {
        c.setDatabase(&IBDatabase);
        c.setTransaction(&trnDefault);
        c.setSql(sql);
    };

    bindQ(qryGetNames, QString());
    bindQ(qryGetParamGroups, lines({"select * from vg_getparamgroups(:istudentid)", "where oid < 20"}));
    bindQ(qryGetParamsByGroup, lines({"select * from vg_getparamsbygroup(:igroupid, :istudentid)"}));
    bindQ(qryGetEnumTypes, lines({"select * from vg_getenumvaluesbyparam(:iparamid)"}));
    bindQ(qryGetParamValueByGroup,
          lines({"select * from vg_getparamvaluebygroup(:pStudent, :pPeriod, :pYear, :pGroup)"}));
    // A new dated row; the key refuses a second value for the same parameter, pupil and
    // date, so a stored value is never replaced by an insert.
    bindC(sqlAppendParam, lines({"insert into vg_values",
                                 "values (:paramid, :studentid, :intvalue, :floatvalue, :enumid, :resdate)"}));
    bindC(sqlReplaceParam, lines({"update vg_values",
                                  "set intvalue = :intvalue, floatvalue = :floatvalue, enumid = :enumid",
                                  "where (paramid = :paramid) and (studentid = :studentid) and (resdate = :resdate)"}));
    bindC(sqlDeleteParam, lines({"delete from vg_values",
                                 "where (paramid = :paramid) and (studentid = :studentid) and ",
                                 "(resdate = :resdate)"}));
    bindC(sqlStudentExists, lines({"select count(*) from vg_students where id = :id"}));
    bindC(sqlGetStoredParam, lines({"select v.intvalue, v.floatvalue, e.strvalue from vg_values v",
                                    "left join vg_enumvalues e on e.id = v.enumid",
                                    "where (v.paramid = :paramid) and (v.studentid = :studentid) and ",
                                    "(v.resdate = :resdate)"}));
    bindC(sqlLockStoredParam, lines({"select v.intvalue, v.floatvalue,",
                                     "  (select e.strvalue from vg_enumvalues e where e.id = v.enumid)",
                                     "from vg_values v",
                                     "where (v.paramid = :paramid) and (v.studentid = :studentid) and ",
                                     "(v.resdate = :resdate)",
                                     "with lock"}));
    bindQ(qryGetSchoolParamGroups, lines({"select * from vg_getschoolparamgroups"}));
    bindQ(qryGetSchoolParamRoots1, lines({"select v.strvalue from vg_schoolvalues v",
                                          "join vg_schoolparams p on v.paramid = p.id",
                                          "where (v.rootid is null) and (p.paramgroupid = :groupid)",
                                          "group by v.strvalue"}));
    bindQ(qryGetSchoolParamRoots1Dates, lines({"select v.resdate from vg_schoolvalues v",
                                               "where (v.strvalue = :strparam) and (v.rootid is null)",
                                               "group by v.resdate"}));
    bindQ(qryGetSchoolParamsByGroup, lines({"select * from vg_GetSchoolParamsByGroup(:igroupid)"}));
    bindQ(qryGetSchoolParamValues, lines({"select * from VG_GETSCHOOLPARAMVALUEBYGROUP(:iname, :iresdate)"}));
    bindC(sqlAppendSchoolParam, lines({"insert into vg_schoolvalues",
                                       "values (:id, :paramid, :rootid, :intvalue, :floatvalue, :enumid, :strvalue,:resdate)"}));
    bindC(sqlNewSchoolValueId, lines({"select gen_id(gen_vg_schoolvalues, 1) from rdb$database"}));
    bindC(sqlUpdateSchoolParam, lines({"update vg_schoolvalues",
                                       "set intvalue = :intvalue, floatvalue = :floatvalue, enumid = :enumid,",
                                       "    strvalue = :strvalue, resdate = :resdate",
                                       "where id = :id"}));
    bindC(sqlGetSchoolValue, lines({"select v.intvalue, v.floatvalue, e.strvalue, v.strvalue from vg_schoolvalues v",
                                    "left join vg_enumvalues e on e.id = v.enumid",
                                    "where v.id = :id"}));
    bindC(sqlLockSchoolValue, lines({"select v.intvalue, v.floatvalue,",
                                     "  (select e.strvalue from vg_enumvalues e where e.id = v.enumid), v.strvalue",
                                     "from vg_schoolvalues v",
                                     "where v.id = :id",
                                     "with lock"}));
    bindC(sqlGetSchoolValueOf, lines({"select first 1 v.intvalue, v.floatvalue, e.strvalue, v.strvalue, v.id",
                                      "from vg_schoolvalues v",
                                      "left join vg_enumvalues e on e.id = v.enumid",
                                      "where (v.rootid = :rootid) and (v.paramid = :paramid)",
                                      "order by v.id desc"}));
    bindC(sqlGetSchoolRoot, lines({"select strvalue, resdate from vg_schoolvalues where id = :id and rootid is null"}));
    bindC(sqlCountSchoolRoom, lines({"select count(*) from vg_schoolvalues",
                                     "where (rootid is null) and (strvalue = :strvalue) and (resdate = :resdate)",
                                     "and (id <> :id)"}));
    bindC(sqlMoveSchoolRoot, lines({"update vg_schoolvalues set resdate = :resdate where rootid = :rootid"}));
    bindQ(qryGetEnvConditions, lines({"select * from vg_getenvconditions(:iroomnum, :idate)"}));
    bindQ(qryGetStudentParams, lines({"select * from vg_getstudentparams(:pStudentID)"}));
    bindQ(qryGetParamValue, lines({"select hv.intvalue, hv.floatvalue, hp.ParamType, hv.resdate from vg_values hv",
                                   "join vg_params hp on hp.id = hv.paramid",
                                   "where (hv.StudentID = :pStudentID) and (hp.Num = :pNum)",
                                   "order by 4"}));
    bindQ(qryGetCParamValue, QString());
    bindQ(qryGetBrainWork, lines({"select * from vg_getbrainwork(:istudentid)", "order by odate"}));
    bindQ(qryGetPhisicProfile, lines({"select * from vg_getphisicprofile(:istudentid, :iseason, :iyear)",
                                      "order by oparamid"}));
    bindQ(qryGetPhisicProfile2010, lines({"select * from vg_getphisicprofile2010(:istudentid, :iseason, :iyear)",
                                          "order by oparamid"}));
    bindQ(qryGetPhisicalReadyGroups, lines({"SELECT avg(ORESULT) as ores, ORESDATE, ONUM, count(*)",
                                            "       FROM VG_GETPHISICALREADY(:iStudentID)",
                                            "group by oresdate,onum",
                                            "order by onum, oresdate"}));
    bindQ(qryGetPhisicalReady, lines({"SELECT ORESULT, ORESDATE, OPARAMID, OPARAMNAME, OINTVALUE, OFLOATVALUE, ONUM",
                                      "FROM VG_GETPHISICALREADY(:iStudentID)",
                                      "where onum = :iNum",
                                      "order by oparamid"}));
    bindQ(qryGetRecommendation, lines({"select * from VG_RECOMENDATION",
                                       "where (paramvalue = :iparamvalue) and (paramtype = :iparamtype)"}));
    bindQ(qryGetPhisicLevelDiffClass, lines({"select p.oresname, p.oresult, count(p.oresult)",
                                             " from vg_getphisicleveldiffclass(:pClass, :pSex, :pPeriod, :pYear) p",
                                             "group by p.oresname,p.oresult"}));
    bindQ(qryGetCP12DiffClass, lines({"select p.oresname, p.oresult, count(p.oresult)",
                                      " from VG_GETCP12DIFFCLASS(:pClass, :pSex, :pPeriod, :pYear) p",
                                      "group by p.oresname,p.oresult"}));
    // One query per level: the level number is written into the SQL itself as a literal, so each
    // query filters by its own level.
    for (int level = 0; level < int(qryGetPLevelDiffClassAll.size()); ++level) {
        bindQ(qryGetPLevelDiffClassAll[level],
              QStringLiteral("select p.oresname, p.oresult, p.operiodname, p.oresdate, count(p.oresult)\n"
                             " from vg_getphisicleveldiffclassall(:pClass, :pSex) p\n"
                             "where p.oresult = %1\n"
                             "group by p.oresname,p.oresult, p.operiodname , p.oresdate")
                  .arg(level));
    }
    bindQ(qryGetRep1ByClass, lines({"select * from VG_GETREP1BYCLASS(:iclassid, :iyear, :iperiod)"}));
    bindQ(qryGetRep2ByClass, lines({"select * from VG_GETCONSTITUTIONDIFFPARALLEL(:iParallel, :iYear, :iPeriod, :iParamid) c",
                                    "where c.oclassid = :iclassid"}));
    // The bands by which the individual card turns two assessments into words.
    bindQ(qryGetCardBands, lines({"select scale, loval, loincl, hival, hiincl, name, level from vg_cardbands",
                                  "order by scale, pos"}));

    CreatePictures();
}

TdmData::~TdmData()
{
    if (dmData == this)
        dmData = nullptr;
}

// Four balls and four bars, drawn in the same colour order and stored by index, so index 0 has the
// same colour in both lists. The balls are 15 by 15 pixels on white, with a lighter radial
// highlight; the bars are 60 by 14 pixels on a transparent ground.
void TdmData::CreatePictures()
{
    const QColor balls[4] = {QColor(0, 160, 0), QColor(240, 210, 0), QColor(220, 0, 0), QColor(255, 255, 255)};
    for (const QColor& c : balls) {
        QPixmap pm(15, 15);
        pm.fill(Qt::white);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient g(QPointF(5.5, 5.0), 8.0);
        g.setColorAt(0, c.lighter(170));
        g.setColorAt(1, c);
        p.setBrush(g);
        p.setPen(QColor(96, 96, 96));
        p.drawEllipse(QRectF(1.5, 1.5, 12, 12));
        p.end();
        imgBalls << pm;
    }
    const QColor bars[4] = {QColor(0, 160, 0), QColor(240, 210, 0), QColor(220, 0, 0), QColor(160, 160, 160)};
    for (const QColor& c : bars) {
        QPixmap pm(60, 14);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setPen(c.darker(140));
        p.setBrush(c);
        p.drawRect(0, 2, 59, 10);
        p.end();
        imgBars << pm;
    }
}

// The open connection is dropped first and the parameter list cleared, so the new login replaces
// the old one and no earlier setting lingers. Besides the user and password, it fixes the client
// character set and the SQL role.
void TdmData::ConnectDatabase(const QString& databaseName, const QString& userName, const QString& password)
{
    if (IBDatabase.connected())
        IBDatabase.disconnect();
    IBDatabase.params().clear();
    IBDatabase.params() << QStringLiteral("user_name=") + userName
                        << QStringLiteral("password=") + password
                        << QStringLiteral("lc_ctype=WIN1251")
                        << QStringLiteral("sql_role_name=vitarole");
    IBDatabase.setDatabaseName(databaseName);
    IBDatabase.connect();
}

// Connects when needed and starts the default transaction only when none is active, so nested or
// repeated calls share one transaction.
void TdmData::BeginRead()
{
    if (!IBDatabase.connected())
        IBDatabase.connect();
    trnDefault.startIfNeeded();
}

// Commits only an active transaction, so calling this twice or after a failure does nothing.
void TdmData::EndRead()
{
    if (trnDefault.active())
        trnDefault.commit();
}

// `keep` false rolls the save back through `FailRead`, which does not throw.
void TdmData::EndSave(bool keep)
{
    if (keep)
        trnDefault.commit();
    else
        FailRead();
}

// Never throws, so it is safe to call from a catch block before rethrowing the original error.
void TdmData::FailRead() noexcept
{
    try {
        if (trnDefault.active())
            trnDefault.rollback();
    } catch (...) {
        // The connection is gone; the server has dropped the transaction with it.
    }
}

// Level 0 lists parallels, 1 the classes of parallel `id`, 2 the students of class `id`; the id is
// also remembered as `ParallelId` or `ClassId`. Any other level returns with `Names` empty and the
// SQL cleared. `Names` is emptied first and filled only after the whole read has succeeded, so a
// failed read leaves it empty.
void TdmData::LoadNames(int id, std::uint8_t level, std::optional<THealthPeriod> period)
{
    Names.clear();
    qryGetNames.close();
    qryGetNames.setSql(QString());
    switch (level) {
    case 0:
        qryGetNames.setSql(QStringLiteral("select * from vg_getparallels(:iyear, :iperiod)"));
        break;
    case 1:
        ParallelId = id;
        qryGetNames.setSql(QStringLiteral("select * from vg_getclasses(:iid, :iyear, :iperiod)"));
        break;
    case 2:
        ClassId = id;
        qryGetNames.setSql(QStringLiteral("select * from vg_getclassstudents(:iid, :iyear, :iperiod)"));
        break;
    default:
        return;
    }
    if (level > 0)
        qryGetNames.setParam(QStringLiteral("IID"), id);
    qryGetNames.setParam(QStringLiteral("iyear"), period ? QVariant(period->Year) : QVariant());
    // The query counts periods from 1, so `Season` 0 is passed as 1. Without a period, the year
    // and the period both go as nulls.
    qryGetNames.setParam(QStringLiteral("iperiod"), period ? QVariant(period->Season + 1) : QVariant());
    try {
        BeginRead();
        qryGetNames.open();
        std::vector<TNamesObject> rows;
        for (qryGetNames.first(); !qryGetNames.eof(); qryGetNames.next()) {
            TNamesObject n;
            n.Id = qryGetNames.asInteger(QStringLiteral("OID"));
            n.Name = qryGetNames.asString(QStringLiteral("OName"));
            n.Complete = static_cast<std::uint8_t>(qryGetNames.asInteger(QStringLiteral("OComplete")));
            rows.push_back(std::move(n));
        }
        EndRead();
        Names = std::move(rows);
    } catch (...) {
        FailRead();
        throw;
    }
}

// Months from August on are autumn (`Season` 1), the earlier ones spring (0); for example, month 9
// of a year gives Season 1 of that same year.
THealthPeriod TdmData::DateToPeriod(const QDate& date)
{
    THealthPeriod p;
    p.Year = date.year();
    p.Season = date.month() >= 8 ? 1 : 0;
    return p;
}

bool TdmData::SamePeriod(const THealthPeriod& a, const THealthPeriod& b)
{
    return a.Season == b.Season && a.Year == b.Year;
}

// Returns the index of the period holding `date`, skipping null entries. If none matches, it
// appends a new period and returns its index when `add` is set, and returns -1 otherwise.
int TdmData::FindOrAddPeriod(THealthPeriodList& list, const QDate& date, bool add)
{
    const THealthPeriod p = DateToPeriod(date);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] && SamePeriod(list[i]->Period, p))
            return int(i);
    }
    if (!add)
        return -1;
    list.push_back(std::make_unique<THealthPeriodObject>(p));
    return int(list.size()) - 1;
}

// `lock` picks the statement with `with lock`, so the row stays locked until the transaction ends.
// The parameters are cleared first so no value from an earlier call carries over. No row gives
// `std::nullopt`.
std::optional<QString> TdmData::ReadStoredParamText(int paramId, int studentId, const QDate& date, bool lock)
{
    qw::SqlCommand& q = lock ? sqlLockStoredParam : sqlGetStoredParam;
    q.close();
    q.clearParams();
    q.setParam(QStringLiteral("paramid"), paramId);
    q.setParam(QStringLiteral("studentid"), studentId);
    q.setParam(QStringLiteral("resdate"), date);
    return ReadValueText(q);
}

std::optional<QString> TdmData::ReadSchoolValueText(int id, bool lock)
{
    qw::SqlCommand& q = lock ? sqlLockSchoolValue : sqlGetSchoolValue;
    q.close();
    q.clearParams();
    q.setParam(QStringLiteral("id"), id);
    return ReadValueText(q);
}

// The newest row of the parameter under that root, by the highest id. When there is no row, the
// text is empty too, so the call returns `std::nullopt`, not id 0.
std::optional<std::pair<int, QString>> TdmData::ReadSchoolValueOf(int rootId, int paramId)
{
    qw::SqlCommand& q = sqlGetSchoolValueOf;
    q.close();
    q.clearParams();
    q.setParam(QStringLiteral("rootid"), rootId);
    q.setParam(QStringLiteral("paramid"), paramId);
    q.execQuery();
    // The id is read before the text, which closes the statement.
    const int id = q.eof() ? 0 : q.field(4).asInteger();
    const std::optional<QString> text = ReadValueText(q, false);
    if (!text)
        return std::nullopt;
    return std::make_pair(id, *text);
}

// With `lock` set, a root whose row is missing returns `std::nullopt` before the name is read.
// Without it, a row that is not a root, because it has a root id of its own, also gives
// `std::nullopt`.
std::optional<std::pair<QString, QDate>> TdmData::ReadSchoolRoot(int rootId, bool lock)
{
    // The lock is taken on the row through its value read; the date comes with the name.
    if (lock && !ReadSchoolValueText(rootId, true))
        return std::nullopt;
    qw::SqlCommand& q = sqlGetSchoolRoot;
    q.close();
    q.setParam(QStringLiteral("id"), rootId);
    q.execQuery();
    std::optional<std::pair<QString, QDate>> root;
    if (!q.eof())
        root = std::make_pair(q.field(0).value().toString(), q.field(1).value().toDate());
    q.close();
    return root;
}

// The first non-null of the integer, the real and the list item's text becomes the value's text.
// After those come the fourth column, which only the school statements have, and then an empty
// string. `run` false is for a statement already executed. The statement is always closed.
std::optional<QString> TdmData::ReadValueText(qw::SqlCommand& q, bool run)
{
    if (run)
        q.execQuery();
    std::optional<QString> text;
    if (!q.eof()) {
        if (!q.field(0).isNull())
            text = QString::number(q.field(0).asInteger());
        else if (!q.field(1).isNull())
            text = HealthRules::FormatF(q.field(1).value().toDouble());
        else if (!q.field(2).isNull())
            text = q.field(2).value().toString();
        else
            text = q.fieldCount() > 3 ? q.field(3).value().toString() : QString();
    }
    q.close();
    return text;
}

bool TdmData::StudentExists(int id)
{
    qw::SqlCommand& q = sqlStudentExists;
    q.close();
    q.setParam(QStringLiteral("id"), id);
    q.execQuery();
    const bool exists = !q.eof() && q.field(0).asInteger() > 0;
    q.close();
    return exists;
}

// `exceptId` leaves out the row being edited, so a room keeps its own name and date without
// counting as a duplicate of itself.
bool TdmData::SchoolRoomExists(const QString& room, const QDate& date, int exceptId)
{
    qw::SqlCommand& q = sqlCountSchoolRoom;
    q.close();
    q.setParam(QStringLiteral("strvalue"), room);
    q.setParam(QStringLiteral("resdate"), date);
    q.setParam(QStringLiteral("id"), exceptId);
    q.execQuery();
    const bool exists = !q.eof() && q.field(0).asInteger() > 0;
    q.close();
    return exists;
}

QStringList TdmData::ReadSchoolRooms(int groupId)
{
    QStringList rooms;
    Read([&] {
        qw::Query& q = qryGetSchoolParamRoots1;
        q.close();
        q.setParam(QStringLiteral("groupid"), groupId);
        q.open();
        for (q.first(); !q.eof(); q.next())
            rooms << q.asString(QStringLiteral("strvalue"));
        q.close();
    });
    // As people look a room up: Ё among Е, letter case aside, "Кабинет 2" before "Кабинет 10".
    std::stable_sort(rooms.begin(), rooms.end(), ClassReportRules::TNaturalOrder(QLocale(QLocale::Russian, QLocale::Russia)));
    return rooms;
}

QList<QDate> TdmData::ReadRoomDates(const QString& room)
{
    QList<QDate> dates;
    // Dates come in the order the server returns them; no sorting is done here.
    Read([&] {
        qw::Query& q = qryGetSchoolParamRoots1Dates;
        q.close();
        q.setParam(QStringLiteral("strparam"), room);
        q.open();
        for (q.first(); !q.eof(); q.next())
            dates << q.value(QStringLiteral("resdate")).toDate();
        q.close();
    });
    return dates;
}

QString TdmData::PeriodCaption(const THealthPeriod& period)
{
    // Any season other than 0 and 1 gets the caption "Неизвестно".
    switch (period.Season) {
    case 0:
        return QStringLiteral("Весна ") + QString::number(period.Year) + QStringLiteral(" года");
    case 1:
        return QStringLiteral("Осень ") + QString::number(period.Year) + QStringLiteral(" года");
    default:
        return QStringLiteral("Неизвестно");
    }
}

// Searches only the last list loaded by `LoadNames`; the first match wins, and an unknown id gives
// an empty string.
QString TdmData::GetNameById(int id) const
{
    for (const TNamesObject& n : Names) {
        if (n.Id == id)
            return n.Name;
    }
    return QString();
}

// Level -1 and levels 1 to 7 have their own colours; any other level, 0 included, gets 0xFFFFFF.
// The values are in the byte order `ToQColor` reads.
TColor TdmData::LevelColor(int level)
{
    switch (level) {
    case -1: return 0x000000;
    case 1: return 0x1E1EE5;
    case 2: return 0x1E51E5;
    case 3: return 0x1EB4E5;
    case 4: return 0x1ECBE5;
    case 5: return 0x1EE5D9;
    case 6: return 0x1EE5A6;
    case 7: return 0x1EE522;
    default: return 0xFFFFFF;
    }
}

// Moves each of the three bytes `percent` percent of the way towards 255. For example, c = 100 and
// percent = 30 give d = (155 * 60 + 100) / 200 = 47, the rounded-up half of 46.5, so the byte
// becomes 147. The sum is taken modulo 256, so each channel stays in its own byte.
TColor TdmData::LightenColor(TColor color, std::uint8_t percent)
{
    TColor result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned c = (color >> shift) & 0xFF;
        // (255 - c) * percent / 100 to the nearest whole number, halves up.
        const unsigned d = ((255 - c) * percent * 2 + 100) / 200;
        result |= ((c + d) % 256) << shift;
    }
    return result;
}

TColor TdmData::GroupColor(int n)
{
    // Each step of `n` adds 30 percent of lightening; for example, n = 2 lightens the base colour
    // by 60 percent.
    return LightenColor(0xD98759, static_cast<std::uint8_t>(n * 30));
}

QColor TdmData::ToQColor(TColor color)
{
    // The lowest byte is red, the next green and the third blue.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}
