/*
 * Tests of the TdmKrv3 data module against a fresh copy of the demo model for each test case. They
 * cover adding and deleting links, creating, editing, moving and deleting items, free numbers,
 * thematic plans, curricula, id generators, read groups and write scopes, refused kinds, and edits
 * saved after another connection changed or deleted the row. Model builds the copy and connects
 * its own data module. Its value, count and anyId helpers then read committed data beside that
 * module. ItemWriteRow and keeping give data-driven cases one writer whose record is shared by a
 * create and the edits after it. Most cases end by checking that trnMain is no longer active, so
 * each call must finish the transaction it opened.
 */
#include "model/Krv3Reads.h"
#include "model/TdmKrv3.h"
#include "platform/db/SqlCommand.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/ServerAccounts.h"
#include "tests/support/TestDb.h"

#include <QComboBox>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

namespace {

// A fresh demo model per test case and a data module connected to it as the program does.
// With QW_ROLE_USER set (the account run of these tests, on the private server) the data
// module works as an ordinary server user who holds nothing but KRV_ROLE, and the checks
// read and change the model as its owner.
struct Model {
    // Declared first because members are built in declaration order, and the constructor body
    // reads this copy's path, server name and ok().
    qw::test::TestDb file{QStringLiteral("model")};
    // The module under test, owned by this Model. readGroup and writeScope point the global dmKrv3
    // at it.
    TdmKrv3 dm;
    // Connected only in the account run. reader() uses connected() to choose between it and the
    // data module's connection.
    qw::Database owner;

    Model()
    {
        // When the copy failed nothing is connected. REQUIRE_MODEL then fails the case with the
        // copy's error text.
        if (!file.ok())
            return;
        // Account run: the module connects as a fresh server user holding only KRV_ROLE. The
        // checks read through a second connection as the owner.
        if (qEnvironmentVariableIsSet("QW_ROLE_USER")) {
            // The process id in the name gives each test process a user of its own.
            const QString user = QStringLiteral("KRV_WRITER_%1").arg(QCoreApplication::applicationPid());
            const QString error = qw::test::connectAsRoleUser(dm.IBDatabase1, file, user, user, QStringLiteral("KRV_ROLE"));
            // qFatal ends the whole test program, not just the current case, because no case could
            // run without the connection.
            if (!error.isEmpty())
                qFatal("%s", qPrintable(error));
            // The owner reaches the same copy by its server name, so checks can read tables
            // directly, which the role cannot.
            owner.setDatabaseName(file.serverName());
            owner.setParams(qw::test::serverOwnerParams());
            owner.connect();
        } else {
            // Embedded run: one connection on the copy's file path, with the role's parameters as
            // the program uses them.
            dm.IBDatabase1.setDatabaseName(file.path());
            dm.IBDatabase1.setParams(qw::test::embeddedParams(QStringLiteral("krv_role")));
            dm.IBDatabase1.connect();
        }
    }

    // Every check's read and breakInserts go through this connection, never through the module's
    // trnMain.
    qw::Database& reader() { return owner.connected() ? owner : dm.IBDatabase1; }

    // Reads committed data through a transaction of its own.
    QVariant value(const QString& sql, const QVariantList& args = {})
    {
        qw::Transaction tr(&reader());
        qw::SqlCommand c(&reader(), &tr);
        c.setParamCheck(true);
        c.setSql(sql);
        for (int i = 0; i < args.size(); ++i)
            c.setParam(i, args[i]);
        c.execQuery();
        // With no row the result is a null QVariant, so count() gives 0 and anyId gives 0. Callers
        // check ids with id > 0.
        const QVariant v = c.eof() ? QVariant() : c.field(0).value();
        c.close();
        tr.commit();
        return v;
    }
    // Used both for count(*) and for reading one integer column, such as regionid or num, of one
    // row.
    int count(const QString& sql, const QVariantList& args = {}) { return value(sql, args).toInt(); }
    // The lowest id that `where` allows. `where` is pasted into the SQL text. For example,
    // anyId("KRV3_EDUTREE", "itemtype = 3") runs "select first 1 id from KRV3_EDUTREE where
    // itemtype = 3 order by id".
    int anyId(const QString& table, const QString& where = QStringLiteral("1 = 1"))
    {
        return value(QStringLiteral("select first 1 id from %1 where %2 order by id").arg(table, where)).toInt();
    }
    // Makes the next statement on a table fail, as a broken server-side rule would.
    void breakInserts(const QString& table)
    {
        // The trigger divides by zero, so every insert or update on the table raises a division
        // error. The fixed name TST_FAIL leaves room for one such trigger per model.
        qw::Transaction tr(&reader());
        qw::SqlCommand c(&reader(), &tr);
        c.setParamCheck(false);
        c.setSql(QStringLiteral("create trigger TST_FAIL for %1 before insert or update as "
                                "declare x integer; begin x = 1 / 0; end").arg(table));
        c.execQuery();
        tr.commit();
    }
};

// A macro so that it returns from the test function it appears in. It must be written in the slot
// itself, not in a helper.
#define REQUIRE_MODEL(m) QVERIFY2((m).file.ok(), qPrintable((m).file.error()))

using LinkOp = std::function<bool(TdmKrv3&, int, int, QString&)>;
// Ends a unit of work opened by the test; returns what the outermost commit() said (false
// when it was not called).
using UnitEnd = std::function<bool(TdmKrv3::WriteScope&, TdmKrv3&, QString&)>;
// Creates (IsNew) or edits one item through the data module; ID is the item's identifier.
using ItemWrite = std::function<bool(Model&, bool IsNew, int& ID, QString&)>;

} // namespace

// QTest columns and QFETCH need metatypes. Without these declarations the std::function types
// could not be stored in data rows.
Q_DECLARE_METATYPE(LinkOp)
Q_DECLARE_METATYPE(UnitEnd)
Q_DECLARE_METATYPE(ItemWrite)

namespace {

// An item the data module creates and edits, as its editor does: make() gives a writer with
// a record of its own, kept between the create and the edits of one run.
struct ItemWriteRow {
    // Also the data row's tag, passed as is to QTest::newRow.
    const char* name;
    // Called once per data row, so each row's writer gets a record of its own.
    std::function<ItemWrite()> make;
    QString table;
    // The column a test looks the row up by. Theme work uses "itemid".
    QString key = QStringLiteral("id");
};

// The id handed back is the record's key after each write (its ID unless told otherwise).
template <typename Record, typename Body>
std::function<ItemWrite()> keeping(Body body, int Record::*key = &Record::ID)
{
    // Each call of the factory creates one shared Record captured by the returned writer. A create
    // fills the record's key, and later edits in the same case send that same record back.
    return [body, key] {
        auto r = std::make_shared<Record>();
        return ItemWrite([r, body, key](Model& m, bool isNew, int& id, QString& err) {
            // Runs the body first so the record carries what the write assigned.
            const bool ok = body(m, *r, isNew, err);
            // The id is copied out whether or not the write succeeded, so after a failed create it
            // holds the record's key as it was.
            id = (*r).*key;
            return ok;
        });
    };
}

// A theme as the thematic-plan editor stores it: a new one gets its id when it is added
// to a new plan and is written on saving.
bool writeTheme(Model& m, TThemePlanItem& r, bool isNew, QString& err)
{
    // A new theme needs an owning plan, so a plan is created in the first band. Each create of a
    // theme therefore also creates a plan.
    if (isNew) {
        T3ThemePlan plan;
        plan.Name = QStringLiteral("План");
        plan.PlanBandID = m.anyId(QStringLiteral("KRV3_TPBANDS"));
        if (!m.dm.IUThemePlans(plan, err))
            return false;
        r.OwnerID = plan.ID;
        // The theme's id is drawn from the generator before ThemesIU, which stores it under that
        // id.
        r.ID = m.dm.GenThemesID();
    }
    // Kind and ParallelNum are the same on the create and on every edit. Only the name tells the
    // two writes apart.
    r.Name = isNew ? QStringLiteral("Тема") : QStringLiteral("Тема изменена");
    r.Kind = 14;
    r.ParallelNum = 2;
    return m.dm.ThemesIU(r, err);
}

// Each row writes one kind of item through the module's own calls, choosing the create or the edit
// call by isNew. Referenced rows are picked with anyId, which gives the lowest matching id.
QList<ItemWriteRow> itemWriteRows()
{
    return {
        {"subject", keeping<T3SubjectItem>([](Model& m, T3SubjectItem& r, bool isNew, QString& err) {
            r.Name = isNew ? QStringLiteral("Предмет") : QStringLiteral("Предмет изменён");
            r.EduStage = 1;
            r.EduLevelID = 1;
            r.SubjectRegion = m.anyId(QStringLiteral("KRV3_SUBJECTREGIONS"));
            // A subject is created with CreateSubject, but its edit goes through IUSubjectRegion,
            // the call that rewrites the subject's region.
            return isNew ? m.dm.CreateSubject(r, 1, err) : m.dm.IUSubjectRegion(r, err);
        }), QStringLiteral("KRV3_EDUTREE")},
        {"section", keeping<T3SubjectItem>([](Model& m, T3SubjectItem& r, bool isNew, QString& err) {
            r.Name = isNew ? QStringLiteral("Раздел") : QStringLiteral("Раздел изменён");
            r.Num = 77;
            r.EduStage = 1;
            r.EduLevelID = 1;
            r.OwnerID = m.anyId(QStringLiteral("KRV3_EDUTREE"), QStringLiteral("itemtype = 1"));
            // Sections are created with CreateFolder and edited with UpdateFolder, both with the
            // extra arguments subjectsAndFolders uses.
            return isNew ? m.dm.CreateFolder(r, 1, err) : m.dm.UpdateFolder(r, 2, err);
        }), QStringLiteral("KRV3_EDUTREE")},
        {"didactic unit", keeping<T3SubjectItem>([](Model& m, T3SubjectItem& r, bool isNew, QString& err) {
            r.Name = isNew ? QStringLiteral("Единица") : QStringLiteral("Единица изменена");
            r.Num = 77;
            r.EduLevelID = 1;
            r.DEParallelID = m.anyId(QStringLiteral("KRV_PARALLELS"));
            r.OwnerID = m.anyId(QStringLiteral("KRV3_EDUTREE"), QStringLiteral("itemtype = 3"));
            return m.dm.IUDEItems(r, isNew, err);
        }), QStringLiteral("KRV3_DE")},
        {"learning action", keeping<T3VeaItem>([](Model& m, T3VeaItem& r, bool isNew, QString& err) {
            r.Name = isNew ? QStringLiteral("Действие") : QStringLiteral("Действие изменено");
            r.VeaTypeID = m.anyId(QStringLiteral("KRV3_VEATYPES"));
            r.EduStageID = 1;
            return m.dm.VeaIU(r, isNew, err);
        }), QStringLiteral("KRV3_VEA")},
        {"result of mastering", keeping<T3StudyResItem>([](Model& m, T3StudyResItem& r, bool isNew, QString& err) {
            r.Name = isNew ? QStringLiteral("Результат") : QStringLiteral("Результат изменён");
            r.ResTypeID = 1;
            r.ResProcID = m.anyId(QStringLiteral("KRV3_STUDYRESPROCS"));
            // -1 stands for no subject and no sphere. itemsCreatedAndUpdated shows subject -1
            // stored as null.
            r.SubjectID = -1;
            r.SphereID = -1;
            r.EduLevelID = 1;
            r.MetaprogramID = 1;
            return m.dm.StudyResIU(r, isNew, err);
        }), QStringLiteral("KRV3_STUDYRES")},
        {"learning-action target", keeping<T3VEATargetItem>([](Model& m, T3VEATargetItem& r, bool isNew, QString& err) {
            r.Name = isNew ? QStringLiteral("Цель") : QStringLiteral("Цель изменена");
            r.VeaTypeID = m.anyId(QStringLiteral("KRV3_VTGTYPES"));
            r.EduLevelID = 1;
            r.EduStage = 1;
            r.ReqTag = 1;
            return m.dm.VeaTargetsIU(r, isNew, err);
        }), QStringLiteral("KRV3_VTG")},
        {"planned result", keeping<T3VEAPlanTGItem>([](Model& m, T3VEAPlanTGItem& r, bool isNew, QString& err) {
            r.Name = isNew ? QStringLiteral("Планируемый результат") : QStringLiteral("Результат изменён");
            r.ParentID = m.anyId(QStringLiteral("KRV3_VPTGFOLDERS"));
            // The set is read from the chosen folder, so the new planned result lands in the same
            // set as the folder it goes into.
            r.VptgSetID = m.value(QStringLiteral("select setid from KRV3_VPTGFOLDERS where id = ?"), {r.ParentID}).toInt();
            r.EduLevelID = 1;
            r.ReqTag = 1;
            // -1 is stored as a null blummid, as plannedResultsFoldersAndSkills checks.
            r.BlummID = -1;
            return m.dm.VeaPlanTargetsIU(r, isNew, err);
        }), QStringLiteral("KRV3_VPTG")},
        {"skill", keeping<T3ConcreteItem>([](Model& m, T3ConcreteItem& r, bool isNew, QString& err) {
            r.Name = isNew ? QStringLiteral("Умение") : QStringLiteral("Умение изменено");
            // Each skill goes under the planned result with the lowest id.
            r.VeaPlanTGID = m.anyId(QStringLiteral("KRV3_VPTG"));
            return m.dm.VeaPlanTGConcretIU(r, isNew, err);
        }), QStringLiteral("KRV3_VPTGCONCRETE")},
        {"system", keeping<T3MetaProgramItem>([](Model& m, T3MetaProgramItem& r, bool isNew, QString& err) {
            r.Name = isNew ? QStringLiteral("Система") : QStringLiteral("Система изменена");
            r.EduLevelID = 3;
            r.EduStageID = 1;
            r.BaseID = 1;
            return m.dm.MetaprogramsIU(r, isNew, false, err);
        }), QStringLiteral("KRV3_METAPROGRAMS")},
        {"direction", keeping<T3ExtraStudy>([](Model& m, T3ExtraStudy& r, bool isNew, QString& err) {
            r.Name = isNew ? QStringLiteral("Направление") : QStringLiteral("Направление изменено");
            return m.dm.ExtraStudyTypesIU(r, isNew, err);
        }), QStringLiteral("KRV3_EXTRASTUDYTYPES")},
        {"activity", keeping<T3ExtraStudy>([](Model& m, T3ExtraStudy& r, bool isNew, QString& err) {
            r.Name = isNew ? QStringLiteral("Кружок") : QStringLiteral("Кружок изменён");
            r.ExtraStudyType = m.anyId(QStringLiteral("KRV3_EXTRASTUDYTYPES"));
            return m.dm.ExtraStudyIU(r, isNew, err);
        }), QStringLiteral("KRV3_EXTRASTUDY")},
        // The thematic-plan editor takes the plan's id before its first save.
        {"thematic plan", keeping<T3ThemePlan>([](Model& m, T3ThemePlan& r, bool isNew, QString& err) {
            if (isNew)
                r.ID = m.dm.GenThemePlansID();
            r.Name = isNew ? QStringLiteral("План") : QStringLiteral("План изменён");
            r.PlanBandID = m.anyId(QStringLiteral("KRV3_TPBANDS"));
            return m.dm.IUThemePlans(r, err);
        }), QStringLiteral("KRV_THEMEPLANS")},
        {"theme", keeping<TThemePlanItem>([](Model& m, TThemePlanItem& r, bool isNew, QString& err) {
            return writeTheme(m, r, isNew, err);
        }), QStringLiteral("KRV_THEMES")},
        {"theme work", keeping<TThemePlanItem>([](Model& m, TThemePlanItem& r, bool isNew, QString& err) {
            // A new work first creates its own plan and theme through writeTheme. It then takes
            // its ItemID from the theme-items generator. Kind and hours are set only on the
            // create.
            if (isNew) {
                TThemePlanItem theme;
                if (!writeTheme(m, theme, true, err))
                    return false;
                r.OwnerID = theme.ID;
                r.ItemID = m.dm.GenThemesItemsID();
                r.Kind = 18;
                r.Hours = 1;
            }
            // The edit changes only the name, so kind, owner and hours stay as the create stored
            // them.
            r.Name = isNew ? QStringLiteral("Практическая работа") : QStringLiteral("Практическая работа изменена");
            return m.dm.IUThemeItems(r, err);
        }, &TThemePlanItem::ItemID), QStringLiteral("KRV_THEMEITEMS"), QStringLiteral("itemid")},
        {"curriculum", keeping<TPlanItemRecType>([](Model& m, TPlanItemRecType& r, bool isNew, QString& err) {
            // The curriculum's id is taken from the generator before its first save.
            // SetPlanProperties serves both the create and the edit.
            if (isNew)
                r.ID = m.dm.GenPlansID();
            r.Name = isNew ? QStringLiteral("Учебный план") : QStringLiteral("Учебный план изменён");
            r.EduStageID = 1;
            r.StatusID = m.anyId(QStringLiteral("KRV_PLANSTATUSES"));
            r.MetaprogramID = 1;
            r.WeekCount = 34;
            return m.dm.SetPlanProperties(r, err);
        }), QStringLiteral("KRV3_PLANS")},
    };
}

} // namespace

// Each slot builds its own Model, so a case starts on an unchanged copy of the demo model. Each
// _data slot feeds its rows to the slot of the same name.
class TestDmKrv3 : public QObject {
    Q_OBJECT

private slots:
    void links_data();
    void links();
    void guardedLinksRefuseNegativeIds_data();
    void guardedLinksRefuseNegativeIds();
    void deleteLinkOfUnknownPairFails();
    void subjectsAndFolders();
    void createSubjectFailingLeavesNothing_data();
    void createSubjectFailingLeavesNothing();
    void itemsCreatedAndUpdated();
    void plannedResultsFoldersAndSkills();
    void deleteItemByKind_data();
    void deleteItemByKind();
    void numbering();
    void freeNumberFailureRollsBack();
    void eduStageName();
    void themePlans();
    void systemsPlansAndExtraStudy();
    void generatorsGiveNewIds();
    void writeScope_data();
    void writeScope();
    void readGroup();
    void themeWritesRefuseOtherKinds_data();
    void themeWritesRefuseOtherKinds();
    void editOfItemDeletedElsewhere_data();
    void editOfItemDeletedElsewhere();
    void editBesideAnotherWorkstation_data();
    void editBesideAnotherWorkstation();
    void newIdThenWrite_data();
    void newIdThenWrite();
    void romanNumeral_data();
    void romanNumeral();
    void comboUtilities();
};

// Each row adds one link between the lowest id of the left table and the highest id of the right
// one. Where the row gives a kind pair, it then deletes the link through DeleteLink.
void TestDmKrv3::links_data()
{
    QTest::addColumn<QString>("leftTable");
    QTest::addColumn<QString>("rightTable");
    QTest::addColumn<LinkOp>("add");
    QTest::addColumn<QString>("check");   // count of the link, bound to (left, right)
    QTest::addColumn<int>("kind");        // the pair DeleteLink takes, 0 for links it does not delete
    QTest::addColumn<int>("linkKind");
    // Only the last row is reversed. Its add takes the target first, but DeleteLink is given the
    // action first.
    QTest::addColumn<bool>("reversed");   // DeleteLink gets (right, left)

    // Every row here gives a non-zero kind, so every row also checks the delete.
    QTest::newRow("unit to core") << "KRV3_DE" << "KRV3_CORE"
        << LinkOp([](TdmKrv3& d, int a, int b, QString& e) { return d.AddDECoreLink(a, b, e); })
        << "select count(*) from KRV3_DE_CORELINKS where deid = ? and coreid = ?" << 9 << 22 << false;
    QTest::newRow("unit to unit") << "KRV3_DE" << "KRV3_DE"
        << LinkOp([](TdmKrv3& d, int a, int b, QString& e) { return d.AddDEDELink(a, b, e); })
        << "select count(*) from KRV3_DE_DELINKS where deid = ? and deidlink = ?" << 9 << 14 << false;
    QTest::newRow("unit to planned result") << "KRV3_DE" << "KRV3_VPTG"
        << LinkOp([](TdmKrv3& d, int a, int b, QString& e) { return d.AddDEVPTGLink(a, b, e); })
        << "select count(*) from KRV3_DE_VPTGLINKS where deid = ? and vptgid = ?" << 9 << 16 << false;
    QTest::newRow("action to result") << "KRV3_VEA" << "KRV3_STUDYRES"
        << LinkOp([](TdmKrv3& d, int a, int b, QString& e) { return d.AddVeaSRLink(a, b, e); })
        << "select count(*) from KRV3_VEA_SRLINKS where veaid = ? and studyresid = ?" << 6 << 8 << false;
    QTest::newRow("planned result to result") << "KRV3_VPTG" << "KRV3_STUDYRES"
        << LinkOp([](TdmKrv3& d, int a, int b, QString& e) { return d.AddVPTGSRLink(a, b, e); })
        << "select count(*) from KRV3_VPTG_SRLINKS where vptgid = ? and studyresid = ?" << 16 << 8 << false;
    QTest::newRow("planned result to planned result") << "KRV3_VPTG" << "KRV3_VPTG"
        << LinkOp([](TdmKrv3& d, int a, int b, QString& e) { return d.AddVPTGVPTGLink(a, b, e); })
        << "select count(*) from KRV3_VPTG_VPTGLINKS where vptgid = ? and vptgidlink = ?" << 16 << 16 << false;
    // The lambda names its parameters because AddVPTGVTGLink takes the target before the planned
    // result, the same order as leftTable and rightTable.
    QTest::newRow("target to planned result, target first") << "KRV3_VTG" << "KRV3_VPTG"
        << LinkOp([](TdmKrv3& d, int vtg, int vptg, QString& e) { return d.AddVPTGVTGLink(vtg, vptg, e); })
        << "select count(*) from KRV3_VPTG_VTGLINKS where vtgid = ? and vptgid = ?" << 13 << 16 << false;
    QTest::newRow("target to action, target first") << "KRV3_VTG" << "KRV3_VEA"
        << LinkOp([](TdmKrv3& d, int vtg, int vea, QString& e) { return d.AddVeaVTGLink(vtg, vea, e); })
        << "select count(*) from KRV3_VEA_VTGLINKS where vtgidlink = ? and veaid = ?" << 6 << 13 << true;
}

void TestDmKrv3::links()
{
    QFETCH(QString, leftTable);
    QFETCH(QString, rightTable);
    QFETCH(LinkOp, add);
    QFETCH(QString, check);
    QFETCH(int, kind);
    QFETCH(int, linkKind);
    QFETCH(bool, reversed);
    Model m;
    REQUIRE_MODEL(m);
    const QString vtgWhere = QStringLiteral("itemtype = 13");
    // Targets are limited to itemtype 13 rows of KRV3_VTG on both sides. The same filter is added
    // to the max(id) query below.
    const int left = m.anyId(leftTable, leftTable == QLatin1String("KRV3_VTG") ? vtgWhere : QStringLiteral("1 = 1"));
    // A right-hand item not yet linked to the left one: the last of its table.
    const int right = m.value(QStringLiteral("select max(id) from %1%2")
                                  .arg(rightTable, rightTable == QLatin1String("KRV3_VTG")
                                                       ? QStringLiteral(" where itemtype = 13")
                                                       : QString()))
                          .toInt();
    // For self-links, such as unit to unit, left and right come from one table. The table then
    // needs at least two rows, or min and max would coincide.
    QVERIFY(left > 0 && right > 0 && left != right);
    // The count before the add is read rather than assumed, so the check is exactly one more row.
    const int before = m.count(check, {left, right});
    QString err;
    QVERIFY2(add(m.dm, left, right, err), qPrintable(err));
    QCOMPARE(m.count(check, {left, right}), before + 1);
    // The add must commit or end its own transaction before returning.
    QVERIFY(!m.dm.trnMain.active());

    if (kind) {
        // A reversed row swaps the ids given to DeleteLink, while the check query keeps its (left,
        // right) binding.
        const bool ok = reversed ? m.dm.DeleteLink(right, left, kind, linkKind, err)
                                 : m.dm.DeleteLink(left, right, kind, linkKind, err);
        QVERIFY2(ok, qPrintable(err));
        // After the delete no row of the pair remains.
        QCOMPARE(m.count(check, {left, right}), 0);
    }
}

// Each row puts a negative id in one argument of a link call that is expected to refuse it.
void TestDmKrv3::guardedLinksRefuseNegativeIds_data()
{
    QTest::addColumn<LinkOp>("op");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    const LinkOp core = [](TdmKrv3& d, int a, int b, QString& e) { return d.AddDECoreLink(a, b, e); };
    const LinkOp de = [](TdmKrv3& d, int a, int b, QString& e) { return d.AddDEDELink(a, b, e); };
    const LinkOp vptg = [](TdmKrv3& d, int a, int b, QString& e) { return d.AddDEVPTGLink(a, b, e); };
    const LinkOp mp = [](TdmKrv3& d, int a, int b, QString& e) { return d.AddMpSbjSbjLink(a, b, e); };
    QTest::newRow("core id negative") << core << 5 << -1;
    QTest::newRow("unit id negative") << core << -1 << 5;
    QTest::newRow("linked unit negative") << de << 5 << -3;
    QTest::newRow("planned result negative") << vptg << 7 << -1;
    QTest::newRow("base unit negative") << mp << -2 << 7;
}

void TestDmKrv3::guardedLinksRefuseNegativeIds()
{
    QFETCH(LinkOp, op);
    QFETCH(int, a);
    QFETCH(int, b);
    Model m;
    REQUIRE_MODEL(m);
    // A marker statement on sqlCommon. If it is unchanged after the call, the call returned before
    // preparing any SQL.
    m.dm.sqlCommon.setSql(QStringLiteral("select 1 from rdb$database"));
    // The marker text shows that a refusal writes no message into err.
    QString err = QStringLiteral("untouched");
    QVERIFY(!op(m.dm, a, b, err));
    QCOMPARE(err, QStringLiteral("untouched"));
    QCOMPARE(m.dm.sqlCommon.sql(), QStringLiteral("select 1 from rdb$database"));
    QVERIFY(!m.dm.trnMain.active());
}

// The kind pair 9, 8 is one DeleteLink does not handle. The call fails with a message, leaves no
// transaction open, and deletes no core link.
void TestDmKrv3::deleteLinkOfUnknownPairFails()
{
    Model m;
    REQUIRE_MODEL(m);
    const int links = m.count(QStringLiteral("select count(*) from KRV3_DE_CORELINKS"));
    QString err;
    QVERIFY(!m.dm.DeleteLink(1, 2, 9, 8, err));
    QVERIFY(!err.isEmpty());
    QVERIFY(!m.dm.trnMain.active());
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_DE_CORELINKS")), links);
}

void TestDmKrv3::subjectsAndFolders()
{
    Model m;
    REQUIRE_MODEL(m);
    QString err;
    T3SubjectItem subject;
    subject.Name = QStringLiteral("Основы финансовой грамотности");
    subject.EduStage = 1;
    subject.EduLevelID = 1;
    subject.SubjectRegion = m.anyId(QStringLiteral("KRV3_SUBJECTREGIONS"));
    // The 2 passed here is stored as the subject's metaprogramid, as the check two lines down
    // shows.
    QVERIFY2(m.dm.CreateSubject(subject, 2, err), qPrintable(err));
    QVERIFY(subject.ID > 0);
    // The create fills EduLevelName from EduLevelID 1.
    QCOMPARE(subject.EduLevelName, QStringLiteral("Федеральный"));
    QCOMPARE(m.value(QStringLiteral("select name from KRV3_EDUTREE where id = ?"), {subject.ID}).toString(),
             subject.Name);
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_EDUTREE where id = ? and metaprogramid = 2"),
                     {subject.ID}), 1);
    // count() here reads the region id stored for the subject, not a count.
    QCOMPARE(m.count(QStringLiteral("select regionid from KRV3_SUBJECTVSREGION where subjectid = ?"), {subject.ID}),
             subject.SubjectRegion);
    // Creating a subject also creates exactly one planned-results set for it, which
    // GetSubjectVPTGSet then finds.
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_VPTGSETS where subjectid = ?"), {subject.ID}), 1);
    QVERIFY(m.dm.GetSubjectVPTGSet(subject.ID) > 0);

    subject.Name = QStringLiteral("Финансовая грамотность");
    QVERIFY2(m.dm.IUSubject(subject, err), qPrintable(err));
    QCOMPARE(m.value(QStringLiteral("select name from KRV3_EDUTREE where id = ?"), {subject.ID}).toString(),
             subject.Name);
    // The highest region id is used so the edit stores a region that can differ from the one set
    // at the create.
    const int otherRegion = m.value(QStringLiteral("select max(id) from KRV3_SUBJECTREGIONS")).toInt();
    subject.SubjectRegion = otherRegion;
    QVERIFY2(m.dm.IUSubjectRegion(subject, err), qPrintable(err));
    QCOMPARE(m.count(QStringLiteral("select regionid from KRV3_SUBJECTVSREGION where subjectid = ?"), {subject.ID}),
             otherRegion);
    // A move exchanges the places read, and only while they are still held.
    const QString numOf = QStringLiteral("select num from KRV3_EDUTREE where id = ?");
    // Another top-level row of the same metaprogram, so the two can trade places in the Subjects
    // list.
    const int first = m.anyId(QStringLiteral("KRV3_EDUTREE"),
                              QStringLiteral("parentid is null and id <> %1 and metaprogramid = (select t.metaprogramid "
                                             "from KRV3_EDUTREE t where t.id = %1)").arg(subject.ID));
    const int subjectNum = m.count(numOf, {subject.ID}), firstNum = m.count(numOf, {first});
    // The subject's number is given as one more than stored. The exchange reports PlacesChanged
    // and does not move anything.
    QCOMPARE(m.dm.ExchangePlaces(TdmKrv3::PlaceList::Subjects, subject.ID, subjectNum + 1, first, firstNum, err),
             TdmKrv3::PlaceExchange::PlacesChanged);
    // An id with no row gives Gone. The next check shows the subject's number is still unchanged
    // after both refusals.
    QCOMPARE(m.dm.ExchangePlaces(TdmKrv3::PlaceList::Subjects, subject.ID, subjectNum, 424242, firstNum, err),
             TdmKrv3::PlaceExchange::Gone);
    QCOMPARE(m.count(numOf, {subject.ID}), subjectNum);
    // With both numbers as stored, the rows swap them. For example, numbers 5 and 2 become 2 and
    // 5.
    QCOMPARE(m.dm.ExchangePlaces(TdmKrv3::PlaceList::Subjects, subject.ID, subjectNum, first, firstNum, err),
             TdmKrv3::PlaceExchange::Exchanged);
    QCOMPARE(m.count(numOf, {subject.ID}), firstNum);
    QCOMPARE(m.count(numOf, {first}), subjectNum);

    T3SubjectItem folder;
    folder.Name = QStringLiteral("Раздел 1. Деньги");
    folder.Num = 1;
    folder.OwnerID = subject.ID;
    folder.EduStage = 1;
    folder.EduLevelID = 2;
    QVERIFY2(m.dm.CreateFolder(folder, 1, err), qPrintable(err));
    QVERIFY(folder.ID > 0);
    // A folder created this way is stored with nodetype 2.
    QCOMPARE(m.count(QStringLiteral("select nodetype from KRV3_EDUTREE where id = ?"), {folder.ID}), 2);
    QVERIFY(m.dm.FolderExists(subject.ID, 1, err));
    // A successful check leaves err empty.
    QVERIFY(err.isEmpty());
    QVERIFY(!m.dm.FolderExists(subject.ID, 2, err));
    folder.Name = QStringLiteral("Раздел 1. Деньги и покупки");
    QVERIFY2(m.dm.UpdateFolder(folder, 2, err), qPrintable(err));
    QCOMPARE(m.value(QStringLiteral("select name from KRV3_EDUTREE where id = ?"), {folder.ID}).toString(),
             folder.Name);
    // A second folder with a number already taken is refused and changes nothing.
    T3SubjectItem twin = folder;
    twin.Name = QStringLiteral("Двойник");
    // The twin keeps the original folder's number and owner, which is what makes the create refuse
    // it.
    QVERIFY(!m.dm.CreateFolder(twin, 1, err));
    QVERIFY(!err.isEmpty());
    QCOMPARE(twin.ID, folder.ID);  // the record keeps what it had

    T3SubjectItem unit;
    unit.Name = QStringLiteral("Монеты и купюры");
    unit.Num = 1;
    unit.OwnerID = folder.ID;
    unit.EduLevelID = 1;
    unit.DEParallelID = m.anyId(QStringLiteral("KRV_PARALLELS"));
    // true creates the unit. The check below shows it is stored under the folder as treeid, with
    // detypeid 1.
    QVERIFY2(m.dm.IUDEItems(unit, true, err), qPrintable(err));
    QVERIFY(unit.ID > 0);
    QCOMPARE(m.value(QStringLiteral("select name from KRV3_DE where id = ? and treeid = ? and detypeid = 1"),
                     {unit.ID, folder.ID}).toString(), unit.Name);
    unit.Name = QStringLiteral("Монеты, купюры и карты");
    QVERIFY2(m.dm.IUDEItems(unit, false, err), qPrintable(err));
    QCOMPARE(m.value(QStringLiteral("select name from KRV3_DE where id = ?"), {unit.ID}).toString(), unit.Name);

    T3SubjectItem inter;
    inter.Name = QStringLiteral("Программа формирования ИКТ-компетентности");
    inter.EduStage = 1;
    inter.EduLevelID = 1;
    QVERIFY2(m.dm.CreateInterSubject(inter, err), qPrintable(err));
    // An intersubject programme is stored with itemtype 27 and gets a planned-results set of its
    // own, like a subject.
    QCOMPARE(m.count(QStringLiteral("select itemtype from KRV3_EDUTREE where id = ?"), {inter.ID}), 27);
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_VPTGSETS where subjectid = ?"), {inter.ID}), 1);

    // Deleting the subject takes its folders, units and planned-results set with it.
    QVERIFY2(m.dm.DeleteItem(subject.ID, NodeKind::Subject, err), qPrintable(err));
    // The folder is deleted with the subject, and the unit below.
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_EDUTREE where id in (?, ?)"), {subject.ID, folder.ID}),
             0);
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_DE where id = ?"), {unit.ID}), 0);
}

void TestDmKrv3::createSubjectFailingLeavesNothing_data()
{
    QTest::addColumn<QString>("brokenTable");
    // Each row breaks a table that CreateSubject writes after its first insert into KRV3_EDUTREE.
    QTest::newRow("second statement fails") << "KRV3_SUBJECTVSREGION";
    QTest::newRow("third statement fails") << "KRV3_VPTGSETS";
}

void TestDmKrv3::createSubjectFailingLeavesNothing()
{
    QFETCH(QString, brokenTable);
    Model m;
    REQUIRE_MODEL(m);
    m.breakInserts(brokenTable);
    const int subjects = m.count(QStringLiteral("select count(*) from KRV3_EDUTREE"));
    T3SubjectItem subject;
    // -7 marks the record, so the test can show that a failed create does not assign an ID.
    subject.ID = -7;
    subject.Name = QStringLiteral("Предмет, которого не будет");
    subject.EduStage = 1;
    subject.EduLevelID = 1;
    subject.SubjectRegion = m.anyId(QStringLiteral("KRV3_SUBJECTREGIONS"));
    QString err;
    QVERIFY(!m.dm.CreateSubject(subject, 1, err));
    // The message is the database's division error raised by the breakInserts trigger, passed on
    // in err.
    QVERIFY2(err.contains(QStringLiteral("divi")) || err.contains(QStringLiteral("zero")), qPrintable(err));
    QCOMPARE(subject.ID, -7);
    QVERIFY(!m.dm.trnMain.active());
    // KRV3_EDUTREE has no more rows than before, so the first insert was rolled back together with
    // the failing one.
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_EDUTREE")), subjects);
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_EDUTREE where name = ?"), {subject.Name}), 0);
}

void TestDmKrv3::itemsCreatedAndUpdated()
{
    Model m;
    REQUIRE_MODEL(m);
    QString err;

    T3VeaItem vea;
    vea.Name = QStringLiteral("Умение планировать свои действия");
    vea.Num = 99;
    vea.VeaTypeID = m.anyId(QStringLiteral("KRV3_VEATYPES"));
    vea.EduStageID = 1;
    vea.Methods = QStringLiteral("Работа по плану");
    QVERIFY2(m.dm.VeaIU(vea, true, err), qPrintable(err));
    QCOMPARE(m.value(QStringLiteral("select methods from KRV3_VEA where id = ?"), {vea.ID}).toString(), vea.Methods);
    vea.Name = QStringLiteral("Умение планировать");
    QVERIFY2(m.dm.VeaIU(vea, false, err), qPrintable(err));
    QCOMPARE(m.value(QStringLiteral("select name from KRV3_VEA where id = ?"), {vea.ID}).toString(), vea.Name);

    T3StudyResItem res;
    res.Name = QStringLiteral("Готовность к саморазвитию");
    res.ResTypeID = 1;
    res.ResProcID = m.anyId(QStringLiteral("KRV3_STUDYRESPROCS"));
    res.SubjectID = -1;
    res.SphereID = m.anyId(QStringLiteral("KRV3_SPHERES"));
    res.EduLevelID = 1;
    res.MetaprogramID = 1;
    QVERIFY2(m.dm.StudyResIU(res, true, err), qPrintable(err));
    // The stored row has a null subjectid where SubjectID was -1, and the sphere that was given.
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_STUDYRES where id = ? and subjectid is null and "
                                    "sphereid = ? and edustageid = 1"), {res.ID, res.SphereID}), 1);

    T3VEATargetItem vtg;
    vtg.Name = QStringLiteral("Формирование умения ставить цель");
    vtg.Num = 50;
    vtg.VeaTypeID = m.anyId(QStringLiteral("KRV3_VTGTYPES"));
    vtg.EduLevelID = 1;
    vtg.EduStage = 1;
    vtg.ReqTag = 1;
    QVERIFY2(m.dm.VeaTargetsIU(vtg, true, err), qPrintable(err));
    QCOMPARE(m.value(QStringLiteral("select name from KRV3_VTG where id = ?"), {vtg.ID}).toString(), vtg.Name);

    // A failing create leaves the record's identifier as it was.
    T3VeaItem bad = vea;
    bad.ID = -1;
    // A type id that the create refuses. The record's ID must still be -1 afterwards.
    bad.VeaTypeID = 987654;
    QVERIFY(!m.dm.VeaIU(bad, true, err));
    QCOMPARE(bad.ID, -1);

    // Each kind of item is removed through DeleteItem by its NodeKind, and the counts below
    // confirm every row is gone.
    QVERIFY2(m.dm.DeleteItem(vea.ID, NodeKind::Vea, err), qPrintable(err));
    QVERIFY2(m.dm.DeleteItem(res.ID, NodeKind::StudyRes, err), qPrintable(err));
    QVERIFY2(m.dm.DeleteItem(vtg.ID, NodeKind::Vtg, err), qPrintable(err));
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_VEA where id = ?"), {vea.ID}), 0);
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_STUDYRES where id = ?"), {res.ID}), 0);
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_VTG where id = ?"), {vtg.ID}), 0);
}

void TestDmKrv3::plannedResultsFoldersAndSkills()
{
    Model m;
    REQUIRE_MODEL(m);
    QString err;
    const int set = m.anyId(QStringLiteral("KRV3_VPTGSETS"));
    T3VEAPlanTGItem folder;
    folder.Name = QStringLiteral("Новая группа результатов");
    folder.ReqTag = 1;
    folder.VptgSetID = set;
    folder.Num = m.dm.GetVPTGFolderFreeNum(0, true, 1, true, err);
    // The new folder is at the top of the set: no parent, and the set given.
    QVERIFY2(m.dm.CreateVPTGFolder(folder, true, err), qPrintable(err));
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_VPTGFOLDERS where id = ? and parentid is null and "
                                    "setid = ?"), {folder.ID, set}), 1);
    folder.Name = QStringLiteral("Группа результатов");
    QVERIFY2(m.dm.UpdateVPTGFolder(folder, true, err), qPrintable(err));
    QCOMPARE(m.value(QStringLiteral("select name from KRV3_VPTGFOLDERS where id = ?"), {folder.ID}).toString(),
             folder.Name);

    T3VEAPlanTGItem result;
    result.Name = QStringLiteral("Выпускник научится считать сдачу");
    result.Num = 1;
    result.ParentID = folder.ID;
    result.EduLevelID = 1;
    result.ReqTag = 1;
    result.BlummID = -1;
    result.VptgSetID = set;
    QVERIFY2(m.dm.VeaPlanTargetsIU(result, true, err), qPrintable(err));
    // BlummID -1 is stored as a null blummid.
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_VPTG where id = ? and folderid = ? and blummid is null"),
                     {result.ID, folder.ID}), 1);

    T3ConcreteItem skill;
    skill.Name = QStringLiteral("Складывать цены покупок");
    skill.Num = 1;
    skill.VeaPlanTGID = result.ID;
    QVERIFY2(m.dm.VeaPlanTGConcretIU(skill, true, err), qPrintable(err));
    QCOMPARE(m.value(QStringLiteral("select name from KRV3_VPTGCONCRETE where vptgid = ?"), {result.ID}).toString(),
             skill.Name);
    // A skill can be deleted alone, without its planned result.
    QVERIFY2(m.dm.DeleteItem(skill.ID, NodeKind::Concrete, err), qPrintable(err));
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_VPTGCONCRETE where id = ?"), {skill.ID}), 0);

    // The folder goes with the planned results in it.
    QVERIFY2(m.dm.DeleteItem(folder.ID, NodeKind::VptgFolder, err), qPrintable(err));
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_VPTG where id = ?"), {result.ID}), 0);
}

// Each row deletes the lowest-id row of a table that `where` allows, through DeleteItem with that
// kind. `prepare` is an optional statement run first.
void TestDmKrv3::deleteItemByKind_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("prepare");
    QTest::newRow("didactic unit") << "KRV3_DE" << "1 = 1" << 9 << QString();
    QTest::newRow("section") << "KRV3_EDUTREE" << "itemtype = 3" << 3 << QString();
    QTest::newRow("intersubject programme") << "KRV3_EDUTREE" << "itemtype = 27" << 27 << QString();
    QTest::newRow("planned result") << "KRV3_VPTG" << "1 = 1" << 16 << QString();
    // Ones no curriculum uses: those in use are refused (see the extracurricular tree's tests).
    QTest::newRow("extracurricular activity")
        << "KRV3_EXTRASTUDY" << "id not in (select extrastudyid from KRV3_PLANEXTRASTUDY)" << 33 << QString();
    // The prepare statement adds direction 99, which `where` then selects. Being new, it has no
    // activities under it.
    QTest::newRow("extracurricular direction")
        << "KRV3_EXTRASTUDYTYPES" << "id = 99" << 32
        << "insert into KRV3_EXTRASTUDYTYPES (ID, NAME, POSNUM) values (99, 'Кружки', 99)";
}

void TestDmKrv3::deleteItemByKind()
{
    QFETCH(QString, table);
    QFETCH(QString, where);
    QFETCH(int, kind);
    QFETCH(QString, prepare);
    Model m;
    REQUIRE_MODEL(m);
    // The statement runs through value(), whose transaction commits it before the delete.
    if (!prepare.isEmpty())
        m.value(prepare);
    const int id = m.anyId(table, where);
    QVERIFY(id > 0);
    QString err;
    // DeleteItem takes the kind as std::uint8_t, so the int column is narrowed here.
    QVERIFY2(m.dm.DeleteItem(id, static_cast<std::uint8_t>(kind), err), qPrintable(err));
    QCOMPARE(m.count(QStringLiteral("select count(*) from %1 where id = ?").arg(table), {id}), 0);

    // A kind that has no delete runs nothing and says so.
    err.clear();
    // Kind 2 is one that DeleteItem has no delete for. The call fails with a message and leaves no
    // transaction open.
    QVERIFY(!m.dm.DeleteItem(id, 2, err));
    QVERIFY(!err.isEmpty());
    QVERIFY(!m.dm.trnMain.active());
}

void TestDmKrv3::numbering()
{
    Model m;
    REQUIRE_MODEL(m);
    // err starts non-empty, so the check below shows that a successful call clears it.
    QString err = QStringLiteral("old");
    const int folder = m.anyId(QStringLiteral("KRV3_EDUTREE"), QStringLiteral("itemtype = 3"));
    const int maxDe = m.count(QStringLiteral("select max(num) from KRV3_DE where treeid = ?"), {folder});
    // With false, the free number is one past the highest unit number in the folder.
    QCOMPARE(m.dm.GetFreeNum(NodeKind::DE, folder, false, err), maxDe + 1);
    QVERIFY(err.isEmpty());
    const int first = m.dm.GetFreeNum(NodeKind::DE, folder, true, err);
    // With true, any number from 1 to max + 1 is accepted.
    QVERIFY(first >= 1 && first <= maxDe + 1);
    QVERIFY(m.dm.GetFreeNum(NodeKind::Folder, folder, true, err) >= 1);
    // A kind GetFreeNum does not number gives -1 and a message.
    QCOMPARE(m.dm.GetFreeNum(NodeKind::Concrete, folder, true, err), -1);
    QVERIFY(!err.isEmpty());
}

void TestDmKrv3::freeNumberFailureRollsBack()
{
    Model m;
    REQUIRE_MODEL(m);
    // A parent that does not exist: the procedure refuses it.
    QString err;
    QCOMPARE(m.dm.GetFreeNum(NodeKind::DE, 987654, true, err), -1);
    QVERIFY(!err.isEmpty());
    QVERIFY(!m.dm.trnMain.active());
}

void TestDmKrv3::eduStageName()
{
    Model m;
    REQUIRE_MODEL(m);
    // Again err starts non-empty to show that success clears it.
    QString err = QStringLiteral("old");
    QCOMPARE(m.dm.GetEduStageName(1, err),
             m.value(QStringLiteral("select name from KRV_EDUSTAGES where id = 1")).toString());
    QVERIFY(err.isEmpty());
    // A stage id the lookup does not find gives the text "Неизвестно" instead of failing.
    QCOMPARE(m.dm.GetEduStageName(99, err), QStringLiteral("Неизвестно"));
}

void TestDmKrv3::themePlans()
{
    Model m;
    REQUIRE_MODEL(m);
    QString err;
    T3ThemePlan plan;
    plan.Name = QStringLiteral("Математика, 2 класс");
    plan.PlanBandID = m.anyId(QStringLiteral("KRV3_TPBANDS"));
    plan.TeacherName = QStringLiteral("Смирнова Ольга Петровна");
    plan.ApplyYear = 2025;
    plan.StudyProgram = QStringLiteral("Программа «Школа России»");
    QVERIFY2(m.dm.IUThemePlans(plan, err), qPrintable(err));
    QVERIFY(plan.ID > 0);
    // Fields left unset are stored as nulls, not as empty strings or zeros.
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV_THEMEPLANS where id = ? and plannote is null and "
                                    "teachercategory is null and edustaffnameid is null"), {plan.ID}), 1);

    T3ThemePlan read;
    read.ID = plan.ID;
    read.PlanBandID = plan.PlanBandID;
    // GetThemePlan looks the plan up by the ID and PlanBandID already in the record and fills the
    // rest.
    QVERIFY2(m.dm.GetThemePlan(read, err), qPrintable(err));
    QCOMPARE(read.Name, plan.Name);
    QCOMPARE(read.StudyProgram, plan.StudyProgram);
    // A null note is read back as an empty QString.
    QCOMPARE(read.PlanNote, QString());
    QCOMPARE(read.ApplyYear, 2025);
    T3ThemePlan missing;
    missing.ID = 987654;
    missing.PlanBandID = plan.PlanBandID;
    err = QStringLiteral("untouched");
    // A missing plan returns false without writing anything into err.
    QVERIFY(!m.dm.GetThemePlan(missing, err));
    QCOMPARE(err, QStringLiteral("untouched"));

    TThemePlanItem theme;
    // Theme ids come from the generator before ThemesIU, which stores the row under that id.
    theme.ID = m.dm.GenThemesID();
    theme.Name = QStringLiteral("Числа от 1 до 100");
    theme.Num = 1;
    theme.Hours = 12.5;
    theme.ParallelNum = 2;
    theme.OwnerID = plan.ID;
    theme.Text = QStringLiteral("Счёт десятками");
    theme.Kind = 14;
    QVERIFY2(m.dm.ThemesIU(theme, err), qPrintable(err));
    // A second theme of the same plan and parallel, with its own id, number 2 and 8 hours.
    TThemePlanItem second = theme;
    second.ID = m.dm.GenThemesID();
    second.Num = 2;
    second.Hours = 8;
    QVERIFY2(m.dm.ThemesIU(second, err), qPrintable(err));
    // Half hours add up and are not cut to whole hours.
    QCOMPARE(m.dm.GetThemesHours(plan.ID, 2), 20.5);
    QCOMPARE(m.dm.GetThemesHours(plan.ID, 3), 0.0);

    TThemePlanItem unitItem;
    // Kind 3 links an existing unit: ID is the unit's id, and the write assigns ItemID.
    unitItem.Kind = 3;
    unitItem.ID = m.anyId(QStringLiteral("KRV3_DE"));
    unitItem.OwnerID = theme.ID;
    unitItem.Num = 1;
    QVERIFY2(m.dm.IUThemeItems(unitItem, err), qPrintable(err));
    QVERIFY(unitItem.ItemID > 0);
    // This kind is stored with leveltype 1, the unit as deid, and no hours.
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV_THEMEITEMS where itemid = ? and deid = ? and leveltype = 1 "
                                    "and hours is null"), {unitItem.ItemID, unitItem.ID}), 1);
    TThemePlanItem work;
    // Kind 18 is stored with leveltype 5, its own hours, and no unit.
    work.Kind = 18;
    work.Name = QStringLiteral("Контрольная работа № 1");
    work.Hours = 1;
    work.OwnerID = theme.ID;
    work.Num = 2;
    QVERIFY2(m.dm.IUThemeItems(work, err), qPrintable(err));
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV_THEMEITEMS where itemid = ? and leveltype = 5 and hours = 1 "
                                    "and deid is null"), {work.ItemID}), 1);

    QVERIFY2(m.dm.DelThemePlanItem(work, err), qPrintable(err));
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV_THEMEITEMS where itemid = ?"), {work.ItemID}), 0);
    // DelThemePlanItem also deletes a theme when given the theme's record.
    QVERIFY2(m.dm.DelThemePlanItem(second, err), qPrintable(err));
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV_THEMES where id = ?"), {second.ID}), 0);
    QVERIFY2(m.dm.DelThemePlan(plan, err), qPrintable(err));
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV_THEMEPLANS where id = ?"), {plan.ID}), 0);
}

void TestDmKrv3::systemsPlansAndExtraStudy()
{
    Model m;
    REQUIRE_MODEL(m);
    QString err;
    T3MetaProgramItem system;
    system.Name = QStringLiteral("Образовательная система школы № 5");
    system.Info = QStringLiteral("Создана на основе примерной программы");
    system.EduLevelID = 3;
    system.EduStageID = 1;
    system.BaseID = 1;
    // The two flags are passed as the system's create does in itemWriteRows.
    QVERIFY2(m.dm.MetaprogramsIU(system, true, false, err), qPrintable(err));
    QCOMPARE(m.value(QStringLiteral("select name from KRV3_METAPROGRAMS where id = ?"), {system.ID}).toString(),
             system.Name);
    // A new system comes with tree rows under its own metaprogramid, and one of them is used
    // below.
    QVERIFY(m.count(QStringLiteral("select count(*) from KRV3_EDUTREE where metaprogramid = ?"), {system.ID}) > 0);

    TPlanItemRecType plan;
    plan.ID = m.dm.GenPlansID();
    plan.Name = QStringLiteral("Учебный план 2025/2026");
    plan.EduStageID = 1;
    plan.StatusID = m.anyId(QStringLiteral("KRV_PLANSTATUSES"));
    plan.MetaprogramID = system.ID;
    plan.WeekCount = 34;
    QVERIFY2(m.dm.SetPlanProperties(plan, err), qPrintable(err));
    // Fields left unset are stored as nulls, and the plan gets plantype 1.
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_PLANS where id = ? and profileid is null and specs is "
                                    "null and applyyear is null and info is null and plantype = 1"), {plan.ID}), 1);
    const int subject = m.anyId(QStringLiteral("KRV3_EDUTREE"),
                                QStringLiteral("itemtype = 1 and metaprogramid = %1").arg(system.ID));
    // Adding a subject of the new system creates a plan item, found here as the lowest-id item of
    // the plan.
    QVERIFY2(m.dm.AddEduSubject(plan.ID, subject, err), qPrintable(err));
    const int item = m.anyId(QStringLiteral("KRV3_PLANITEMS"), QStringLiteral("planid = %1").arg(plan.ID));
    QVERIFY(item > 0);

    T3ExtraStudy direction;
    direction.Name = QStringLiteral("Спортивно-оздоровительное");
    direction.Num = 9;
    QVERIFY2(m.dm.ExtraStudyTypesIU(direction, true, err), qPrintable(err));
    T3ExtraStudy activity;
    activity.Name = QStringLiteral("Шахматы");
    activity.Num = 1;
    activity.ExtraStudyType = direction.ID;
    QVERIFY2(m.dm.ExtraStudyIU(activity, true, err), qPrintable(err));
    QVERIFY2(m.dm.AddExtraStudyVsPlan(activity.ID, plan.ID, err), qPrintable(err));
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_PLANEXTRASTUDY where planid = ? and extrastudyid = ?"),
                     {plan.ID, activity.ID}), 1);
    // For ExtraStudy the first argument is the activity's id, and for PlanItem the plan item's id.
    QVERIFY2(m.dm.DeletePlanItem(activity.ID, plan.ID, NodeKind::ExtraStudy, err), qPrintable(err));
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_PLANEXTRASTUDY where planid = ?"), {plan.ID}), 0);
    QVERIFY2(m.dm.DeletePlanItem(item, plan.ID, NodeKind::PlanItem, err), qPrintable(err));
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_PLANITEMS where id = ?"), {item}), 0);
    // The item is already gone and DE is not a plan-item kind, so the call fails.
    QVERIFY(!m.dm.DeletePlanItem(item, plan.ID, NodeKind::DE, err));

    QVERIFY2(m.dm.DeletePlan(plan.ID, err), qPrintable(err));
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_PLANS where id = ?"), {plan.ID}), 0);
    QVERIFY2(m.dm.DeleteMetaprogram(system.ID, err), qPrintable(err));
    QCOMPARE(m.count(QStringLiteral("select count(*) from KRV3_METAPROGRAMS where id = ?"), {system.ID}), 0);
}

void TestDmKrv3::generatorsGiveNewIds()
{
    Model m;
    REQUIRE_MODEL(m);
    // Each of the 13 generators is called twice. The second id must be larger than the first, and
    // no transaction may be left open.
    const QList<std::function<int()>> gens = {
        [&] { return m.dm.GenDEID(); },           [&] { return m.dm.GenExtraStudyID(); },
        [&] { return m.dm.GenExtraStudyTypesID(); }, [&] { return m.dm.GenMetaprogramsID(); },
        [&] { return m.dm.GenPlansID(); },        [&] { return m.dm.GenStudyResID(); },
        [&] { return m.dm.GenThemesID(); },       [&] { return m.dm.GenThemesItemsID(); },
        [&] { return m.dm.GenThemePlansID(); },   [&] { return m.dm.GenVeaID(); },
        [&] { return m.dm.GenVeaTGConcretID(); }, [&] { return m.dm.GenVeaPlanTargetsID(); },
        [&] { return m.dm.GenVeaTargetsID(); }};
    for (const auto& gen : gens) {
        const int a = gen();
        const int b = gen();
        QVERIFY(a > 0);
        QVERIFY(b > a);
        QVERIFY(!m.dm.trnMain.active());
    }
}

// Reads grouped outside a unit: one transaction from the group's start to its end, whatever
// the reads inside it, their statements still good in the next group; a failing read ends
// nothing that the group's end does not.
void TestDmKrv3::readGroup()
{
    Model m;
    REQUIRE_MODEL(m);
    // Points the global data module at this case's module before any Krv3ReadRows call.
    dmKrv3 = &m.dm;
    const QString sql = QStringLiteral("select count(*) from KRV3_EDUTREE where id = ?id");
    const int subject = m.anyId(QStringLiteral("KRV3_EDUTREE"), QStringLiteral("parentid is null"));
    // Two groups in turn, so the second shows that a statement prepared in the first still works.
    for (int group = 0; group < 2; ++group) {
        // Opening the group starts trnMain. It stays active until the outermost group object is
        // destroyed.
        const TdmKrv3::ReadGroup reads(m.dm);
        QVERIFY(m.dm.InReadGroup());
        QVERIFY(m.dm.trnMain.active());
        {
            // A nested group joins the open one. Its end leaves trnMain active, as checked after
            // the block.
            const TdmKrv3::ReadGroup inner(m.dm);
            int found = 0;
            Krv3ReadRows(sql, [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("id"), subject); },
                         [&](qw::SqlCommand& q) { found = q.field(0).asInteger(); });
            QCOMPARE(found, 1);
        }
        // Module reads made inside the group end nothing either.
        m.dm.GetThemesHours(1, 1);
        m.dm.GetSubjectVPTGSet(subject);
        QVERIFY(m.dm.trnMain.active());
    }
    QVERIFY(!m.dm.InReadGroup());
    QVERIFY(!m.dm.trnMain.active());

    // The failing read throws a std::exception. Destroying the group during unwinding still ends
    // the transaction, as the two checks after the catch show.
    try {
        const TdmKrv3::ReadGroup reads(m.dm);
        Krv3ReadRows(QStringLiteral("select * from NO_SUCH_TABLE"), {}, [](qw::SqlCommand&) {});
        // Reached only if the read of a missing table did not throw.
        QFAIL("the read of a missing table went through");
    } catch (const std::exception&) {
    }
    QVERIFY(!m.dm.InReadGroup());
    QVERIFY(!m.dm.trnMain.active());
    // A read alone still commits at once.
    Krv3ReadRows(sql, [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("id"), subject); }, [](qw::SqlCommand&) {});
    QVERIFY(!m.dm.trnMain.active());
}

void TestDmKrv3::writeScope_data()
{
    // Each row decides how the unit ends. kept says whether the exchange made in the unit
    // survives, and errorGiven whether commit() wrote a message into err.
    QTest::addColumn<UnitEnd>("end");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("errorGiven");
    QTest::newRow("committed") << UnitEnd([](TdmKrv3::WriteScope& scope, TdmKrv3&, QString& err) {
        return scope.commit(err);
    }) << true << false;
    // The scope is destroyed without a commit. This rolls back without a message.
    QTest::newRow("left without commit") << UnitEnd([](TdmKrv3::WriteScope&, TdmKrv3&, QString&) {
        return false;
    }) << false << false;
    QTest::newRow("a write failed") << UnitEnd([](TdmKrv3::WriteScope& scope, TdmKrv3& dm, QString& err) {
        QString opErr;
        // Inside a unit, a failing write keeps trnMain active and leaves the ending to the scope.
        const bool failed = !dm.DeleteLink(1, 2, 9, 8, opErr) && !opErr.isEmpty() && dm.trnMain.active();
        // commit() must refuse after the failure. The `|| !failed` makes the row return true, and
        // so fail, if the write did not fail as expected.
        return scope.commit(err) || !failed;
    }) << false << true;
    QTest::newRow("a read failed") << UnitEnd([](TdmKrv3::WriteScope& scope, TdmKrv3& dm, QString& err) {
        bool failed = false;
        try {
            Krv3ReadRows(QStringLiteral("select * from NO_SUCH_TABLE"), {}, [](qw::SqlCommand&) {});
        } catch (const std::exception&) {
            // Inside a unit, a thrown read must also leave trnMain active. The commit after it
            // must then refuse with a message.
            failed = dm.trnMain.active();
        }
        return scope.commit(err) || !failed;
    }) << false << true;
    QTest::newRow("inner scope committed") << UnitEnd([](TdmKrv3::WriteScope& scope, TdmKrv3& dm, QString& err) {
        {
            TdmKrv3::WriteScope inner(dm);
            // An inner scope's commit returns true but leaves the transaction open. Only the outer
            // scope commits.
            if (!inner.commit(err) || !dm.trnMain.active())
                return false;
        }
        return scope.commit(err);
    }) << true << false;
    QTest::newRow("inner scope left") << UnitEnd([](TdmKrv3::WriteScope& scope, TdmKrv3& dm, QString& err) {
        { TdmKrv3::WriteScope inner(dm); }
        // An inner scope left without a commit spoils the unit. The outer commit then refuses with
        // a message.
        return scope.commit(err);
    }) << false << true;
    QTest::newRow("exception") << UnitEnd([](TdmKrv3::WriteScope&, TdmKrv3&, QString&) -> bool {
        // The exception leaves through writeScope's catch of std::runtime_error. Destroying the
        // scope rolls back, and committed stays false.
        throw std::runtime_error("stop");
    }) << false << false;
    // Reads grouped inside a unit join it: the group's end must neither commit nor end it.
    const auto grouped = [](TdmKrv3& dm) {
        const TdmKrv3::ReadGroup reads(dm);
        Krv3ReadRows(QStringLiteral("select 1 from RDB$DATABASE"), {}, [](qw::SqlCommand&) {});
        dm.GetThemesHours(1, 1);
    };
    QTest::newRow("read group, committed") << UnitEnd([grouped](TdmKrv3::WriteScope& scope, TdmKrv3& dm, QString& err) {
        grouped(dm);
        // The group's end must leave trnMain active inside the unit for the commit to keep the
        // exchange.
        return dm.trnMain.active() && scope.commit(err);
    }) << true << false;
    QTest::newRow("read group, left") << UnitEnd([grouped](TdmKrv3::WriteScope&, TdmKrv3& dm, QString&) {
        grouped(dm);
        return false;
    }) << false << false;
}

// A unit of work: a write, look-ups and generator reads inside it end nothing; only the
// outermost scope commits, and anything failing or left open rolls the whole unit back.
void TestDmKrv3::writeScope()
{
    QFETCH(UnitEnd, end);
    QFETCH(bool, kept);
    QFETCH(bool, errorGiven);
    Model m;
    REQUIRE_MODEL(m);
    dmKrv3 = &m.dm;
    // A top-level subject and another top-level row of the same metaprogram, whose numbers the
    // unit swaps.
    const int subject = m.anyId(QStringLiteral("KRV3_EDUTREE"), QStringLiteral("parentid is null and itemtype = 1"));
    const int other = m.anyId(QStringLiteral("KRV3_EDUTREE"),
                              QStringLiteral("parentid is null and id <> %1 and metaprogramid = (select t.metaprogramid "
                                             "from KRV3_EDUTREE t where t.id = %1)").arg(subject));
    const QString numOf = QStringLiteral("select num from KRV3_EDUTREE where id = ?");
    const int numBefore = m.count(numOf, {subject}), otherBefore = m.count(numOf, {other});
    // No scope is open before the unit starts.
    QVERIFY(!m.dm.InWriteScope());

    bool committed = false;
    QString err;
    try {
        // Everything up to end() runs inside this one scope and must leave trnMain open.
        TdmKrv3::WriteScope scope(m.dm);
        QVERIFY(m.dm.InWriteScope());
        QString opErr;
        QCOMPARE(m.dm.ExchangePlaces(TdmKrv3::PlaceList::Subjects, subject, numBefore, other, otherBefore, opErr),
                 TdmKrv3::PlaceExchange::Exchanged);
        const int id = m.dm.GenDEID();
        // Generator reads inside the unit still give rising ids.
        QVERIFY(m.dm.GenDEID() > id);
        m.dm.GetThemesHours(1, 1);
        m.dm.GetSubjectVPTGSet(subject);
        int rows = 0;
        Krv3ReadRows(QStringLiteral("select id from KRV3_EDUTREE where id = ?id"),
                     [&](qw::SqlCommand& q) { q.setParam(QStringLiteral("id"), subject); },
                     [&](qw::SqlCommand&) { ++rows; });
        QCOMPARE(rows, 1);
        QVERIFY(m.dm.trnMain.active());
        // reader() reads through a transaction of its own and still sees the old number, so the
        // exchange is not yet committed.
        QCOMPARE(m.count(numOf, {subject}), numBefore);
        // Whatever end returns, the scope is destroyed when the try block is left, before the
        // checks below.
        committed = end(scope, m.dm, err);
    } catch (const std::runtime_error&) {
    }
    QCOMPARE(committed, kept);
    QVERIFY(!m.dm.InWriteScope());
    QVERIFY(!m.dm.trnMain.active());
    // Kept means the subject now holds the other row's former number.
    QCOMPARE(m.count(numOf, {subject}), kept ? otherBefore : numBefore);
    // A message is expected only where a failure or a spoiled inner scope made commit() refuse.
    QCOMPARE(!err.isEmpty(), errorGiven);

    // The next unit starts clean.
    const int numNow = m.count(numOf, {subject}), otherNow = m.count(numOf, {other});
    TdmKrv3::WriteScope next(m.dm);
    QCOMPARE(m.dm.ExchangePlaces(TdmKrv3::PlaceList::Subjects, subject, numNow, other, otherNow, err),
             TdmKrv3::PlaceExchange::Exchanged);
    QVERIFY2(next.commit(err), qPrintable(err));
    QCOMPARE(m.count(numOf, {subject}), otherNow);
}

void TestDmKrv3::themeWritesRefuseOtherKinds_data()
{
    // Kinds for which DelThemePlanItem or IUThemeItems have no statement.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("deleting");
    QTest::newRow("delete, a folder kind") << 15 << true;
    QTest::newRow("delete, no kind") << 0 << true;
    QTest::newRow("store, a theme") << 14 << false;
    QTest::newRow("store, a group node") << 31 << false;
}

// Kinds outside the lists run nothing and fail, as DeleteItem does (they used to run the
// statement with NULLs and report success).
void TestDmKrv3::themeWritesRefuseOtherKinds()
{
    QFETCH(int, kind);
    QFETCH(bool, deleting);
    Model m;
    REQUIRE_MODEL(m);
    const QString items = QStringLiteral("select count(*) from KRV_THEMEITEMS");
    const int before = m.count(items);
    // gen_id with step 0 reads the generator without moving it. The test can then show that a
    // refused write drew no item id.
    const int next = m.count(QStringLiteral("select gen_id(GEN_KRV_THEMESITEMS_ID, 0) from rdb$database"));
    TThemePlanItem item;
    item.Kind = static_cast<std::uint8_t>(kind);
    item.ID = 1;
    item.OwnerID = 1;
    QString err;
    QVERIFY(deleting ? !m.dm.DelThemePlanItem(item, err) : !m.dm.IUThemeItems(item, err));
    QVERIFY(!err.isEmpty());
    // ItemID is never set here and still reads -1, so the refusal assigned none.
    QCOMPARE(item.ItemID, -1);
    QCOMPARE(m.count(items), before);
    QCOMPARE(m.count(QStringLiteral("select gen_id(GEN_KRV_THEMESITEMS_ID, 0) from rdb$database")), next);
    QVERIFY(!m.dm.trnMain.active());
}

void TestDmKrv3::editOfItemDeletedElsewhere_data()
{
    QTest::addColumn<ItemWrite>("write");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    // One row per item kind. make() is called once per row, so each row carries a record of its
    // own.
    for (const ItemWriteRow& row : itemWriteRows())
        QTest::newRow(row.name) << row.make() << row.table << row.key;
}

// Saving an edit of an item that another workstation deleted meanwhile is refused with the
// database's message and creates nothing; creating takes its usual path.
void TestDmKrv3::editOfItemDeletedElsewhere()
{
    QFETCH(ItemWrite, write);
    QFETCH(QString, table);
    QFETCH(QString, key);
    Model m;
    REQUIRE_MODEL(m);
    int id = -1;
    QString err;
    // The first write creates the row and the second edits it normally, before anything else
    // touches it.
    QVERIFY2(write(m, true, id, err), qPrintable(err));
    QVERIFY(id > 0);
    const QString countOf = QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, key);
    QCOMPARE(m.count(countOf, {id}), 1);
    QVERIFY2(write(m, false, id, err), qPrintable(err));
    QCOMPARE(m.count(countOf, {id}), 1);

    // The other workstation (on the server, the owner's connection).
    qw::Database embedded;
    qw::Database& other = m.owner.connected() ? m.owner : embedded;
    if (!m.owner.connected()) {
        embedded.setDatabaseName(m.file.path());
        embedded.setParams(qw::test::embeddedParams(QStringLiteral("krv_role")));
        embedded.connect();
    }
    {
        qw::Transaction tr(&other);
        qw::SqlCommand c(&other, &tr);
        c.setSql(QStringLiteral("delete from %1 where %2 = ?id").arg(table, key));
        c.setParam(QStringLiteral("id"), id);
        c.execQuery();
        tr.commit();
    }
    // Closed before this workstation's edit. The call does nothing to the unused object in the
    // server run.
    embedded.disconnect();

    err.clear();
    // The edit must fail with the database's message and must not create the row again, which the
    // count of 0 shows.
    QVERIFY(!write(m, false, id, err));
    QVERIFY(!err.isEmpty());
    QVERIFY(!m.dm.trnMain.active());
    QCOMPARE(m.count(countOf, {id}), 0);
}

void TestDmKrv3::editBesideAnotherWorkstation_data()
{
    // The first word of edit names the item kind, and the rest the field this workstation changes.
    QTest::addColumn<QString>("edit");      // what this workstation edits and how
    QTest::addColumn<QString>("other");     // the other workstation's statement, <id> the row
    QTest::addColumn<bool>("yes");          // the answer to a question
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("outcome");       // qw::EditOutcome
    // Matched as prefixes, in order, against DbSnapshot's list of changes. The old value of a
    // field such as hours is not fixed, so only the start is given.
    QTest::addColumn<QStringList>("changes"); // the beginnings of every change this write makes
    QTest::addColumn<QStringList>("named");   // what the questions say, among the rest

    // Stored as ints because the outcome column holds ints.
    const int written = int(qw::EditOutcome::Written), deleted = int(qw::EditOutcome::Deleted);
    const QString renameTheme = QStringLiteral("update KRV_THEMES set name = 'Тема (A)' where id = <id>");
    // Different fields on the two sides: no question is asked, and only the field edited here
    // changes.
    QTest::newRow("theme: renamed there, hours here")
        << "theme hours" << renameTheme << true << 0 << written << QStringList{"KRV_THEMES <id> HOURS: "}
        << QStringList();
    // The same field on both sides: one question. Yes replaces the other side's value, shown in
    // the change as old => new.
    QTest::newRow("theme: renamed at both, replaced")
        << "theme name" << renameTheme << true << 1 << written
        << QStringList{"KRV_THEMES <id> NAME: 'Тема (A)' => 'Тема (B)'"} << QStringList();
    // Declining still gives Written but changes nothing.
    QTest::newRow("theme: renamed at both, declined")
        << "theme name" << renameTheme << false << 1 << written << QStringList() << QStringList();
    // A row deleted there gives Deleted, with no question and no change.
    QTest::newRow("theme: deleted there")
        << "theme hours" << "delete from KRV_THEMES where id = <id>" << true << 0 << deleted << QStringList()
        << QStringList();
    QTest::newRow("work: renamed there, hours here")
        << "work hours" << "update KRV_THEMEITEMS set name = 'Работа (A)' where itemid = <id>" << true << 0 << written
        << QStringList{"KRV_THEMEITEMS <id> HOURS: "} << QStringList();
    QTest::newRow("unit: renamed there, grade here")
        << "unit grade" << "update KRV3_DE set name = 'Единица (A)' where id = <id>" << true << 0 << written
        << QStringList{"KRV3_DE <id> PARALLELID: "} << QStringList();
    // A question about an id column names the stored and the typed value by their names.
    QTest::newRow("unit: regraded at both, declined")
        << "unit grade" << "update KRV3_DE set parallelid = 4 where id = <id>" << false << 1 << written
        << QStringList() << QStringList{"Поле: класс", "Сохранено: «3 класс»", "Ваше значение: «2 класс»"};
    QTest::newRow("action: renamed there, methods here")
        << "action methods" << "update KRV3_VEA set name = 'Действие (A)' where id = <id>" << true << 0 << written
        << QStringList{"KRV3_VEA <id> METHODS: "} << QStringList();
    QTest::newRow("target: renamed at both, declined")
        << "target name" << "update KRV3_VTG set name = 'Цель (A)' where id = <id>" << false << 1 << written
        << QStringList() << QStringList();
    QTest::newRow("target: renamed at both, replaced")
        << "target name" << "update KRV3_VTG set name = 'Цель (A)' where id = <id>" << true << 1 << written
        << QStringList{"KRV3_VTG <id> NAME: 'Цель (A)' => 'Изменено (B)'"} << QStringList();
    QTest::newRow("result: sphere there, name here")
        << "result name" << "update KRV3_STUDYRES set sphereid = 3 where id = <id>" << true << 0 << written
        << QStringList{"KRV3_STUDYRES <id> NAME: "} << QStringList();
    QTest::newRow("result: sphere at both, declined")
        << "result sphere" << "update KRV3_STUDYRES set sphereid = 3 where id = <id>" << false << 1 << written
        << QStringList() << QStringList{"Сохранено: «Человек и культура»", "Ваше значение: «Человек и природа»"};
    QTest::newRow("result: sphere cleared there, set here")
        << "result sphere" << "update KRV3_STUDYRES set sphereid = null where id = <id>" << false << 1 << written
        << QStringList() << QStringList{"Сохранено: (пусто)", "Ваше значение: «Человек и природа»"};
    QTest::newRow("result: level at both, replaced")
        << "result level" << "update KRV3_STUDYRES set edulevelid = 2 where id = <id>" << true << 1 << written
        << QStringList{"KRV3_STUDYRES <id> EDULEVELID: "}
        << QStringList{"Поле: уровень включения", "Сохранено: «Региональный»", "Ваше значение: «Школьный»"};
    QTest::newRow("result: type at both, declined")
        << "result type" << "update KRV3_STUDYRES set restypeid = 2 where id = <id>" << false << 1 << written
        << QStringList()
        << QStringList{"Сохранено: «Метапредметные результаты»", "Ваше значение: «Предметные результаты»"};
    QTest::newRow("curriculum: status at both, declined")
        << "curriculum status" << "update KRV3_PLANS set statusid = 3 where id = <id>" << false << 1 << written
        << QStringList() << QStringList{"Поле: статус", "Сохранено: «Архивный»", "Ваше значение: «Проект»"};
    QTest::newRow("result: deleted there")
        << "result name" << "delete from KRV3_STUDYRES where id = <id>" << true << 0 << deleted << QStringList()
        << QStringList();
    QTest::newRow("plan: teacher there, name here")
        << "plan name" << "update KRV_THEMEPLANS set teachername = 'Учитель (A)' where id = <id>" << true << 0
        << written << QStringList{"KRV_THEMEPLANS <id> NAME: "} << QStringList();
}

// The editors' checked writes as the role runs them, beside another workstation that
// changed or deleted the row after this one read it.
void TestDmKrv3::editBesideAnotherWorkstation()
{
    QFETCH(QString, edit);
    QFETCH(QString, other);
    QFETCH(bool, yes);
    QFETCH(int, questions);
    QFETCH(int, outcome);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, named);
    Model m;
    REQUIRE_MODEL(m);
    // This workstation reads the row (through the owner's connection on the server: the role
    // reads no table directly), then the other one writes.
    const QString kind = edit.section(QLatin1Char(' '), 0, 0);
    // Any kind not listed, which here is "plan", falls to KRV_THEMEPLANS.
    const QString table = kind == QLatin1String("theme")    ? QStringLiteral("KRV_THEMES")
                          : kind == QLatin1String("work")   ? QStringLiteral("KRV_THEMEITEMS")
                          : kind == QLatin1String("unit")   ? QStringLiteral("KRV3_DE")
                          : kind == QLatin1String("action") ? QStringLiteral("KRV3_VEA")
                          : kind == QLatin1String("target") ? QStringLiteral("KRV3_VTG")
                          : kind == QLatin1String("result") ? QStringLiteral("KRV3_STUDYRES")
                          : kind == QLatin1String("curriculum") ? QStringLiteral("KRV3_PLANS")
                                                            : QStringLiteral("KRV_THEMEPLANS");
    const QString key = kind == QLatin1String("work") ? QStringLiteral("itemid") : QStringLiteral("id");
    // The lowest key the per-kind filter allows. Work rows are limited to leveltype 4, units to id
    // 2025, targets to itemtype 13, and curricula to status 2.
    const int id = m.value(QStringLiteral("select first 1 %1 from %2 where %3 order by %1")
                               .arg(key, table, kind == QLatin1String("work")   ? "leveltype = 4"
                                               : kind == QLatin1String("unit") ? "id = 2025" // of grade 2
                                               : kind == QLatin1String("target") ? "itemtype = 13"
                                               : kind == QLatin1String("curriculum") ? "statusid = 2" // approved
                                                                               : "1 = 1"))
                       .toInt();
    QVERIFY(id > 0);
    QVariantMap read;
    {
        qw::Transaction tr(&m.reader());
        qw::SqlCommand c(&m.reader(), &tr);
        c.setSql(QStringLiteral("select * from %1 where %2 = %3").arg(table, key).arg(id));
        c.execQuery();
        // Themes, works and plans use the module's own read helpers. Units and curricula get a
        // hand-built map of the columns their edits compare. Other kinds leave the map empty and
        // are read by the module below.
        read = kind == QLatin1String("theme") ? TdmKrv3::ThemeRead(c)
               : kind == QLatin1String("work") ? TdmKrv3::ThemeItemRead(c)
               : kind == QLatin1String("plan") ? TdmKrv3::ThemePlanRead(c)
               : kind == QLatin1String("unit")
                   ? QVariantMap{{QStringLiteral("name"), c.fieldByName("name").value()},
                                 {QStringLiteral("parallelid"), c.fieldByName("parallelid").value()}}
               : kind == QLatin1String("curriculum")
                   ? QVariantMap{{QStringLiteral("name"), c.fieldByName("name").value()},
                                 {QStringLiteral("statusid"), c.fieldByName("statusid").value()},
                                 {QStringLiteral("specs"), c.fieldByName("specs").value()},
                                 {QStringLiteral("applyyear"), c.fieldByName("applyyear").value()},
                                 {QStringLiteral("info"), c.fieldByName("info").value()}}
                   : QVariantMap();
        c.close();
        tr.commit();
    }
    // An action, a target or a result is read as its dialog reads it, by the program's role.
    T3VeaItem action;
    T3VEATargetItem target;
    T3StudyResItem result;
    // One id fills all three records. Only the record of the case's kind is read and used.
    action.ID = target.ID = result.ID = id;
    {
        QString readErr;
        const bool readOk = kind == QLatin1String("action")   ? m.dm.ReadVea(action, readErr)
                            : kind == QLatin1String("target") ? m.dm.ReadVeaTarget(target, readErr)
                            : kind == QLatin1String("result") ? m.dm.ReadStudyRes(result, readErr)
                                                              : true;
        QVERIFY2(readOk, qPrintable(readErr));
    }
    {
        qw::Transaction tr(&m.reader());
        qw::SqlCommand c(&m.reader(), &tr);
        c.setParamCheck(false);
        // The other workstation's statement, with the row's key put in place of <id>, runs after
        // this workstation's read.
        c.setSql(QString(other).replace(QStringLiteral("<id>"), QString::number(id)));
        c.execQuery();
        tr.commit();
    }
    // Taken after the other workstation's write, so the comparison lists only what this save does.
    const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(m.reader());
    int asked = 0;
    QString questionTexts;
    // Counts the questions, collects their texts for the named checks, and answers every one with
    // the row's yes.
    const qw::AskReplace ask = [&](const qw::RowEdit& e, const qw::EditedColumn& c, const QVariant& stored) {
        ++asked;
        questionTexts += qw::replaceQuestion(e, c, stored);
        return yes;
    };
    QString err;
    // Starts as Failed, so a branch that did not set the outcome fails the comparison.
    qw::EditOutcome out = qw::EditOutcome::Failed;
    if (kind == QLatin1String("theme") || kind == QLatin1String("work")) {
        TThemePlanItem r;
        // The record's kind sets which key carries the id: ID for a theme, ItemID for a work.
        r.Kind = kind == QLatin1String("theme") ? 14 : 17;
        (kind == QLatin1String("theme") ? r.ID : r.ItemID) = id;
        r.Read = read;
        r.Name = read.value(QStringLiteral("name")).toString();
        r.Hours = read.value(QStringLiteral("hours")).toDouble();
        r.Num = read.value(kind == QLatin1String("theme") ? QStringLiteral("num") : QStringLiteral("itempos")).toInt();
        r.ParallelNum = read.value(QStringLiteral("parallelnum")).toInt();
        r.Text = read.value(QStringLiteral("themetext")).toString();
        r.OwnerID = read.value(QStringLiteral("themeid")).toInt();
        // A hours edit adds one hour. Any other edit, for works too, renames to 'Тема (B)'.
        if (edit.endsWith(QLatin1String("hours")))
            r.Hours += 1;
        else
            r.Name = QStringLiteral("Тема (B)");
        out = kind == QLatin1String("theme") ? m.dm.EditTheme(r, ask, err) : m.dm.EditThemeItem(r, ask, err);
    } else if (kind == QLatin1String("unit")) {
        T3SubjectItem r;
        r.ID = id;
        // The unit's level and type come from the stored row, and its name and parallel from the
        // read made before the other workstation wrote.
        QVERIFY2(m.dm.ReadDEItem(r, err), qPrintable(err)); // its level and type as stored
        r.Name = read.value(QStringLiteral("name")).toString();
        r.DEParallelID = read.value(QStringLiteral("parallelid")).toInt();
        const T3SubjectItem asRead = r;
        // The parallel flips between 2 and 3, so the edit always differs from what was read.
        r.DEParallelID = r.DEParallelID == 3 ? 2 : 3;
        out = m.dm.EditDEItem(asRead, r, ask, err);
    } else if (kind == QLatin1String("action")) {
        T3VeaItem now = action;
        now.Methods = QStringLiteral("Методы (B)");
        out = m.dm.EditVea(action, now, ask, err);
    } else if (kind == QLatin1String("target")) {
        T3VEATargetItem now = target;
        now.Name = QStringLiteral("Изменено (B)");
        out = m.dm.EditVeaTarget(target, now, ask, err);
    } else if (kind == QLatin1String("result")) {
        T3StudyResItem now = result;
        if (edit == QLatin1String("result sphere"))
            now.SphereID = 2;
        else if (edit == QLatin1String("result level"))
            now.EduLevelID = 3;
        else if (edit == QLatin1String("result type"))
            now.ResTypeID = 3;
        else
            now.Name = QStringLiteral("Изменено (B)");
        out = m.dm.EditStudyRes(result, now, ask, err);
    } else if (kind == QLatin1String("curriculum")) {
        TPlanItemRecType p;
        p.ID = id;
        p.Name = read.value(QStringLiteral("name")).toString();
        p.StatusID = read.value(QStringLiteral("statusid")).toInt();
        p.Specs = read.value(QStringLiteral("specs")).toString();
        p.ApplyYear = read.value(QStringLiteral("applyyear")).toInt();
        p.Info = read.value(QStringLiteral("info")).toString();
        TPlanItemRecType now = p;
        now.StatusID = 1;
        out = m.dm.EditPlanProperties(p, now, ask, err);
    } else {
        T3ThemePlan p;
        p.ID = id;
        p.Read = read;
        p.Name = read.value(QStringLiteral("name")).toString();
        p.TeacherName = read.value(QStringLiteral("teachername")).toString();
        p.EduStaffNameID = read.value(QStringLiteral("edustaffnameid")).toInt();
        p.ApplyYear = read.value(QStringLiteral("applyyear")).toInt();
        p.PlanNote = read.value(QStringLiteral("plannote")).toString();
        p.TeacherCategory = read.value(QStringLiteral("teachercategory")).toString();
        p.StudyProgram = read.value(QStringLiteral("studyprogram")).toString();
        p.ProgramEditor = read.value(QStringLiteral("programeditor")).toString();
        p.SubjectSystem = read.value(QStringLiteral("subjectsystem")).toString();
        T3ThemePlan now = p;
        now.Name = QStringLiteral("План (B)");
        out = m.dm.EditThemePlan(p, now, ask, err);
    }
    // Every row ends without an error message, including Deleted outcomes and declined questions.
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QCOMPARE(int(out), outcome);
    QCOMPARE(asked, questions);
    for (const QString& part : named)
        QVERIFY2(questionTexts.contains(part), qPrintable(questionTexts));
    QVERIFY(!m.dm.trnMain.active());
    // Changes made by this save, compared in order with the expected beginnings after <id> is put
    // in.
    const QStringList made = qw::test::DbSnapshot::take(m.reader()).changes(before);
    QCOMPARE(made.size(), changes.size());
    for (int i = 0; i < made.size(); ++i)
        QVERIFY2(made[i].startsWith(QString(changes[i]).replace(QStringLiteral("<id>"), QString::number(id))),
                 qPrintable(made[i]));
}

void TestDmKrv3::newIdThenWrite_data()
{
    QTest::addColumn<ItemWrite>("write");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("inUnit");
    // Every item row runs twice: once with each call as its own unit, and once inside one unit the
    // test opens.
    for (const bool inUnit : {false, true})
        for (const ItemWriteRow& row : itemWriteRows())
            QTest::addRow("%s, %s", row.name, inUnit ? "in the caller's unit" : "on its own")
                << row.make() << row.table << row.key << inUnit;
}

// An id from a generator procedure and the write that creates its row: the write claims the
// id whether each call is a unit of its own or both run in one unit the caller opened, and
// the new row then takes edits.
void TestDmKrv3::newIdThenWrite()
{
    QFETCH(ItemWrite, write);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(bool, inUnit);
    Model m;
    REQUIRE_MODEL(m);
    // An unchanged count of KRV3_NEWIDS shows that the create claimed the id it drew.
    const QString unclaimed = QStringLiteral("select count(*) from KRV3_NEWIDS");
    const int unclaimedBefore = m.count(unclaimed);
    int id = -1;
    QString err;
    {
        // The scope exists only in the in-unit case. It is committed inside the block and
        // destroyed when the block ends.
        std::optional<TdmKrv3::WriteScope> unit;
        if (inUnit)
            unit.emplace(m.dm);
        QVERIFY2(write(m, true, id, err), qPrintable(err));
        if (unit)
            QVERIFY2(unit->commit(err), qPrintable(err));
    }
    // No transaction is open after either way of running.
    QVERIFY(!m.dm.trnMain.active());
    QVERIFY(id > 0);
    const QString countOf = QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, key);
    QCOMPARE(m.count(countOf, {id}), 1);
    QCOMPARE(m.count(unclaimed), unclaimedBefore);
    // The new row then takes a normal edit.
    QVERIFY2(write(m, false, id, err), qPrintable(err));
    QCOMPARE(m.count(countOf, {id}), 1);
}

void TestDmKrv3::romanNumeral_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("roman");
    // 0 gives "0", 1 to 12 give Roman numerals, and 13 gives an empty string.
    const char* expected[] = {"0", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII", ""};
    for (int n = 0; n <= 13; ++n)
        QTest::addRow("%d", n) << n << QString::fromLatin1(expected[n]);
    QTest::newRow("negative") << -1 << QString();
}

void TestDmKrv3::romanNumeral()
{
    QFETCH(int, n);
    QFETCH(QString, roman);
    // Starts stale, so an empty result shows that RomanNumeral overwrote it.
    QString s = QStringLiteral("stale");
    TdmKrv3::RomanNumeral(n, s);
    QCOMPARE(s, roman);
}

void TestDmKrv3::comboUtilities()
{
    QComboBox combo;
    TdmKrv3::AddComboItem(&combo, QStringLiteral("Федеральный"), 1);
    TdmKrv3::AddComboItem(&combo, QStringLiteral("Региональный"), 2);
    TdmKrv3::AddComboItem(&combo, QStringLiteral("Школьный"), 3);
    combo.setCurrentIndex(-1);
    // With no current item the selected id is -1.
    QCOMPARE(TdmKrv3::GetSelectedID(&combo), -1);
    // SelectComboID returns the index of the item with that id and makes it current: id 3 is at
    // index 2.
    QCOMPARE(TdmKrv3::SelectComboID(&combo, 3), 2);
    QCOMPARE(TdmKrv3::GetSelectedID(&combo), 3);
    // An unknown id gives -1 and leaves the current item where it was.
    QCOMPARE(TdmKrv3::SelectComboID(&combo, 7), -1);
    QCOMPARE(combo.currentIndex(), 2);
    TdmKrv3::ClearComboObjects(&combo);
    QCOMPARE(combo.count(), 0);

    TOwnedList<TSimpleObject> ids;
    ids.push_back(std::make_unique<TSimpleObject>(4));
    // ListContainsID also matches an entry of the derived TExListObject by its id.
    ids.push_back(std::make_unique<TExListObject>(9, NodeKind::DE));
    QVERIFY(TdmKrv3::ListContainsID(ids, 9));
    QVERIFY(!TdmKrv3::ListContainsID(ids, 5));
}

// The moc output is included here because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestDmKrv3)
#include "tst_dmkrv3.moc"
