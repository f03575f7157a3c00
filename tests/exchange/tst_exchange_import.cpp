// Imports into a fresh copy of the demo model: round trips of the three files, what the
// dialogs offer, and files or writes that fail leaving the database as it was.

#include "model/TdmKrv3.h"
#include "model/TdmXML.h"
#include "model/TfrmKrv3ImportSubject.h"
#include "model/TfrmKrv3ImportThemePlans.h"
#include "model/TfrmKrv3ImportVPTG.h"
#include "platform/archive/ZipArchive.h"
#include "platform/text/Cp1251.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualTree.h"
#include "tests/exchange/ExchangeChecks.h"
#include "tests/exchange/ExchangeDb.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/ResidentMemory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace krv3x;
using namespace exchange_test;

namespace {

constexpr int DemoSubject = 10007;
constexpr int DemoBand = 10215;

// Every unit of a document, wherever it stands.
QList<SubjectDE*> unitsOf(SubjectFile& s)
{
    QList<SubjectDE*> out;
    for (SubjectDE& d : s.DEs)
        out << &d;
    for (SubjectPara& p : s.Paras)
        for (SubjectDE& d : p.DEs)
            out << &d;
    return out;
}

// The first column of a select's first row as text, with one parameter "p".
QString firstText(const QString& Sql, const QVariant& P = {})
{
    qw::Transaction tr(&dmKrv3->IBDatabase1);
    qw::SqlCommand q(&dmKrv3->IBDatabase1, &tr);
    q.setSql(Sql);
    if (P.isValid())
        q.setParam(QStringLiteral("p"), P);
    q.execQuery();
    const QString v = q.eof() ? QString() : q.field(0).asString();
    q.close();
    tr.commit();
    return v;
}

// A file as the version before wrote it: links to other subjects and programmes said
// neither the end they are stored from nor the far end's system, links between planned
// results did not name the far end's set, and no link gave its far end's text.
QByteArray asOlderFile(const QByteArray& Xml)
{
    QString x = QString::fromUtf8(Xml);
    static const QRegularExpression outer(QStringLiteral("<Link_DE_(EXDE|IntrDE) [^>]*>"));
    static const QRegularExpression newer(QStringLiteral(" (IsInLink|MPName)=\"[^\"]*\""));
    static const QRegularExpression set(QStringLiteral(" (OwnSet|LinkSubjectName|LinkMPName|LinkedName)=\"[^\"]*\""));
    QString out;
    qsizetype at = 0;
    for (auto m = outer.globalMatch(x); m.hasNext();) {
        const QRegularExpressionMatch e = m.next();
        out += x.mid(at, e.capturedStart() - at) + e.captured().remove(newer);
        at = e.capturedEnd();
    }
    out += x.mid(at);
    return out.remove(set).toUtf8();
}

// A full number with its last segment (the item's own number) replaced.
QString withNum(const QString& FullNum, int Num)
{
    return FullNum.left(FullNum.lastIndexOf(QLatin1Char('.')) + 1) + QString::number(Num);
}

// The units of a section all moved by By numbers, as a school that inserted or deleted a
// unit above them has them.
void shiftSection(const qw::test::TestDb& Db, int Section, int By)
{
    ownerExec(Db, QStringLiteral("update KRV3_DE set NUM = NUM + 1000 where TREEID = %1").arg(Section));
    ownerExec(Db, QStringLiteral("update KRV3_DE set NUM = NUM - 1000 + %1 where TREEID = %2").arg(By).arg(Section));
}

// A unit «Новая единица» inserted at number 1 of the section of unit Like, the others moved
// down by one.
void insertAtTop(const qw::test::TestDb& Db, int Section, int Like)
{
    shiftSection(Db, Section, 1);
    ownerExec(Db, QStringLiteral("insert into KRV3_DE (ID, TREEID, NUM, NAME, PARALLELID, EDULEVELID) select 99301, "
                                 "TREEID, 1, 'Новая единица', PARALLELID, EDULEVELID from KRV3_DE where ID = %1")
                      .arg(Like));
}

// Full numbers of units changed all at once, as a school's own export after the change
// would have them: the units and both ends of the links inside the subject.
void renumber(SubjectFile& s, const QHash<QString, QString>& Map)
{
    for (SubjectDE* d : unitsOf(s)) {
        if (!Map.contains(d->FullNum))
            continue;
        d->FullNum = Map.value(d->FullNum);
        d->Num = d->FullNum.section(QLatin1Char('.'), -1).toInt();
    }
    for (DELink& l : s.Links) {
        l.DENum = Map.value(l.DENum, l.DENum);
        if (l.Kind == DELinkKind::DE)
            l.LinkedNum = Map.value(l.LinkedNum, l.LinkedNum);
    }
}

// Items outside the imported subject or set that a large file's links all lead to.
enum class Far { None, OtherSubject, CoreSubject, OwnSet, OtherSet, Targets };
constexpr int FarSubjectID = 10009;  // another subject of the demo's system, with a set
constexpr int FarSetID = 10010;      // its set
constexpr int OwnSetID = 10008;      // the demo subject's set
constexpr int CoreSubjectID = 3012;  // a core subject

// The identifier of an item growFar makes with Twin: the first item's number again, on an
// item made earlier.
constexpr int TwinID = 9199999;

// Far grown by Items items in groups of 100 (group numbers from 900 on): the full number
// of each item, lowest identifier first; with Twin, also an item of the first one's number
// with a lower identifier (TwinID).
QStringList growFar(Far Kind, int Items, bool Twin = false)
{
    QString group, item, prefix;
    const auto results = [&](int Set) {
        group = QStringLiteral("insert into KRV3_VPTGFOLDERS (ID, SETID, REQTAG, PARENTID, NUM, NAME, EDULEVELID) "
                               "values (?id, %1, 1, null, ?num, 'Папка', 1)")
                    .arg(Set);
        item = QStringLiteral("insert into KRV3_VPTG (ID, SETID, REQTAG, FOLDERID, NUM, NAME, EDULEVELID) "
                              "values (?id, %1, 1, ?group, ?num, 'Результат', 1)")
                   .arg(Set);
        prefix = QStringLiteral("2.");  // the first requirement group
    };
    switch (Kind) {
    case Far::None:
        return {};
    case Far::OtherSubject:
        group = QStringLiteral("insert into KRV3_EDUTREE (ID, PARENTID, ROOTID, NUM, NAME, ITEMTYPE, NODETYPE, "
                               "EDUSTAGEID, EDULEVELID) select ?id, ID, ID, ?num, 'Раздел', 3, 2, EDUSTAGEID, "
                               "EDULEVELID from KRV3_EDUTREE where ID = %1")
                    .arg(FarSubjectID);
        item = QStringLiteral("insert into KRV3_DE (ID, TREEID, NUM, NAME, PARALLELID, EDULEVELID) "
                              "values (?id, ?group, ?num, 'Единица', 1, 1)");
        prefix = dmXML->ReadSubject(FarSubjectID).FullNum + QLatin1Char('.');
        break;
    case Far::CoreSubject: {
        // parent, name, level and type; elements (type 4) are what units link to
        const QString core = QStringLiteral("insert into KRV3_CORE (ID, PARENTID, CORESUBJECTID, NUM, NAME, ITEMLEVEL, "
                                            "ITEMTYPE, EDULEVELID) values (?id, %1, %2, ?num, '%3', %4, %5, 1)");
        group = core.arg(CoreSubjectID).arg(CoreSubjectID).arg(QStringLiteral("Раздел")).arg(2).arg(3);
        item = core.arg(QStringLiteral("?group")).arg(CoreSubjectID).arg(QStringLiteral("Элемент")).arg(3).arg(4);
        break;
    }
    case Far::OwnSet:
        results(OwnSetID);
        break;
    case Far::OtherSet:
        results(FarSetID);
        break;
    case Far::Targets:
        group = QStringLiteral("insert into KRV3_VTG (ID, VTGTYPEID, PARENTID, ITEMTYPE, NUM, NAME, EDULEVELID, "
                               "EDUSTAGEID, REQTAG) values (?id, 1, null, 12, ?num, 'Группа', 1, 1, 1)");
        item = QStringLiteral("insert into KRV3_VTG (ID, VTGTYPEID, PARENTID, ITEMTYPE, NUM, NAME, EDULEVELID, "
                              "EDUSTAGEID, REQTAG) values (?id, 1, ?group, 13, ?num, 'Цель', 1, 1, 1)");
        prefix = QStringLiteral("1.");  // the first type of targets
        break;
    }
    qw::Transaction tr(&dmKrv3->IBDatabase1);
    qw::SqlCommand groups(&dmKrv3->IBDatabase1, &tr);
    groups.setSql(group);
    qw::SqlCommand items(&dmKrv3->IBDatabase1, &tr);
    items.setSql(item);
    QStringList nums;
    for (int i = 0; i < Items; ++i) {
        const int g = 900 + i / 100;
        if (i % 100 == 0) {
            groups.setParam(QStringLiteral("id"), 9100000 + i / 100);
            groups.setParam(QStringLiteral("num"), g);
            groups.execQuery();
        }
        items.setParam(QStringLiteral("id"), 9200000 + i);
        items.setParam(QStringLiteral("group"), 9100000 + i / 100);
        items.setParam(QStringLiteral("num"), i % 100 + 1);
        items.execQuery();
        nums << QStringLiteral("%1%2.%3").arg(prefix).arg(g).arg(i % 100 + 1);
    }
    if (Twin) {
        items.setParam(QStringLiteral("id"), TwinID);
        items.setParam(QStringLiteral("group"), 9100000);
        items.setParam(QStringLiteral("num"), 1);
        items.execQuery();
    }
    tr.commit();
    return nums;
}

QList<Vptg*> resultsOf(VptgSetFile& v)
{
    QList<Vptg*> out;
    for (Vptg& r : v.VPTGS)
        out << &r;
    for (VptgFolder& f : v.Folders)
        for (Vptg& r : f.VPTGS)
            out << &r;
    return out;
}

void renumber(VptgSetFile& v, const QHash<QString, QString>& Map)
{
    for (Vptg* r : resultsOf(v)) {
        if (!Map.contains(r->FullNum))
            continue;
        r->FullNum = Map.value(r->FullNum);
        r->Num = r->FullNum.section(QLatin1Char('.'), -1).toInt();
    }
    for (VptgLink& l : v.Links) {
        l.VPTGNum = Map.value(l.VPTGNum, l.VPTGNum);
        if (l.Kind == VptgLinkKind::VPTG && l.LinkSubjectName.isEmpty())
            l.LinkedNum = Map.value(l.LinkedNum, l.LinkedNum);
    }
}

// A copy of a document's element as a new one: no identifier, number Num, the name given.
template <class Element>
Element newElement(Element Copy, int Num, const QString& Name)
{
    Copy.ID.reset();
    Copy.Num = Num;
    Copy.FullNum = withNum(Copy.FullNum, Num);
    Copy.Name = Name;
    return Copy;
}

// The highest number among elements, whatever their level: one above it is free everywhere.
template <class Element>
int lastNum(const QList<Element>& List)
{
    int out = 0;
    for (const Element& e : List)
        out = qMax(out, e.Num);
    return out;
}

// The changed rows of a table whose values differ in more than the named columns.
QStringList changedBeyond(const qw::test::DbSnapshot& Before, const qw::test::DbDiff& Diff, const QString& Table,
                          const QStringList& Columns)
{
    const QStringList names = Before.tables().value(Table).columns;
    QStringList out;
    for (const auto& [was, now] : Diff.table(Table).changed) {
        const QStringList a = was.split(QStringLiteral(" | "));
        const QStringList b = now.split(QStringLiteral(" | "));
        for (int i = 0; i < a.size() && i < names.size(); ++i)
            if (a.value(i) != b.value(i) && !Columns.contains(names[i], Qt::CaseInsensitive))
                out << QStringLiteral("%1: %2 => %3").arg(names[i], a.value(i), b.value(i));
    }
    return out;
}

// A band's plans as written without the identifiers a trip to another database changes;
// the units' identifiers stay when both sides are in one database (KeepUnitIds).
QString plansWithoutIds(TPBandFile Band, bool KeepUnitIds)
{
    Band = TPBandFile{false, 0, {}, 0, {}, 0, 0, 0, Band.ThemePlans};
    for (ThemePlanData& p : Band.ThemePlans) {
        p.ID = 0;
        for (Theme& t : p.Themes) {
            t.ID.reset();
            for (ThemeWork& w : t.ThemeItems)
                w.ID.reset();
            for (TPDE& d : t.TPDes)
                if (!KeepUnitIds)
                    d.ID.reset();
        }
    }
    return QString::fromUtf8(writeTPBand(Band));
}

// Every node of an import preview, each expanded so that its children are built.
QList<qw::TreeNode*> expandedNodes(qw::VirtualTree* Tree)
{
    QList<qw::TreeNode*> out;
    const std::function<void(qw::TreeNode*)> walk = [&](qw::TreeNode* n) {
        out << n;
        Tree->expandNode(n);
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i));
    };
    for (int i = 0; i < Tree->rootNodeCount(); ++i)
        walk(Tree->rootNode(i));
    return out;
}

} // namespace

class TestExchangeImport : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_db;
    QTemporaryDir m_dir;
    QList<qw::Prompt> m_messages;
    QString m_answer;
    int m_reloads = 0;

    QString file(const QString& name) const { return m_dir.filePath(name); }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Runs an import the way a tree does, its dialog answered by `answer`.
    template <typename Dialog>
    void runFromTree(const std::function<TdmXML::ImportResult()>& import, const std::function<void(Dialog*)>& answer,
                     bool* shown = nullptr)
    {
        qw::test::whenModalShown<Dialog>(answer, shown);
        TdmXML::RunFromTree(import, [this] { ++m_reloads; });
    }

    // Runs the import of planned results or of a subject into `target` as its tree does,
    // the import dialog accepted (shown: whether it showed).
    void importAccepted(bool results, int target, bool* shown = nullptr)
    {
        if (results)
            runFromTree<TfrmKrv3ImportVPTG>([target] { return dmXML->ImportVPTGs(target); },
                                            [](TfrmKrv3ImportVPTG* d) { d->accept(); }, shown);
        else
            runFromTree<TfrmKrv3ImportSubject>([target] { return dmXML->ImportSubject(target); },
                                               [](TfrmKrv3ImportSubject* d) { d->accept(); }, shown);
    }

    // The file m_answer names, imported into the demo subject and accepted, ends with the
    // plain closing message and leaves every row as it was.
    void importChangesNothing(bool results)
    {
        const qw::test::DbSnapshot before = snapshot(*m_db);
        importAccepted(results, DemoSubject);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].text == QStringLiteral("Импорт завершен"), qPrintable(m_messages[0].text));
        EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
    }

    const qw::Prompt* lastMessage() const { return m_messages.isEmpty() ? nullptr : &m_messages.last(); }

    // The file m_answer names, imported into the demo subject and accepted while another
    // workstation commits Elsewhere (after the import began, before it comes to the rows it
    // brings): the import completes, the other workstation's change stays, and every other
    // row is as it was.
    void importKeepsChangeSavedElsewhere(bool results, const QString& Elsewhere)
    {
        const qw::test::DbSnapshot before = snapshot(*m_db);
        qw::test::DbSnapshot left;
        ProgressWatch watch;
        watch.atFirstStep = [&] { left = committedElsewhere(*m_db, Elsewhere); };
        importAccepted(results, DemoSubject);
        QVERIFY(!watch.atFirstStep);  // the other workstation did save
        QCOMPARE(left.changes(before).size(), 1);
        QVERIFY2(lastMessage() && lastMessage()->text.contains(QStringLiteral("Импорт завершен")),
                 qPrintable(lastMessage() ? lastMessage()->text : QString()));
        EXCHANGE_VERIFY_UNCHANGED(*m_db, left);
    }

private slots:
    void init()
    {
        dmKrv3 = new TdmKrv3;
        dmXML = new TdmXML;
        frmKrv3ImportSubject = new TfrmKrv3ImportSubject;
        frmKrv3ImportVPTG = new TfrmKrv3ImportVPTG;
        frmKrv3ImportThemePlans = new TfrmKrv3ImportThemePlans;
        m_db = krv3test::connectDemoModel();
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        m_messages.clear();
        m_reloads = 0;
        qw::Messages::setPromptHandler([this](const qw::Prompt& p) {
            m_messages << p;
            return int(QMessageBox::Ok);
        });
        dmXML->ChooseFile = [this](bool) { return m_answer; };
    }

    void cleanup()
    {
        qw::Messages::setPromptHandler({});
        delete frmKrv3ImportThemePlans;
        delete frmKrv3ImportVPTG;
        delete frmKrv3ImportSubject;
        delete dmXML;
        dmKrv3->IBDatabase1.disconnect();
        delete dmKrv3;
        m_db.reset();
    }

    // Export the demo subject, import it into that subject of a fresh copy emptied first:
    // re-exported, it is the same but for the identifiers.
    void subjectRoundTrip()
    {
        m_answer = file(QStringLiteral("subject.krv3"));
        dmXML->ExportSubject(DemoSubject);
        SubjectFile before = dmXML->ReadSubject(DemoSubject);
        emptySubject(*m_db, DemoSubject);
        QVERIFY(dmXML->ReadSubject(DemoSubject).DEs.isEmpty());

        bool shown = false;
        runFromTree<TfrmKrv3ImportSubject>([] { return dmXML->ImportSubject(DemoSubject); },
                                           [](TfrmKrv3ImportSubject* d) {
                                               QCOMPARE(d->leMPName->text().isEmpty(), false);
                                               QVERIFY(d->cbSbjLink->currentIndex() >= 0);
                                               d->accept();
                                           },
                                           &shown);
        QVERIFY(shown);
        QVERIFY(lastMessage());
        QCOMPARE(lastMessage()->text, QStringLiteral("Импорт завершен"));
        QCOMPARE(lastMessage()->caption, QStringLiteral("Сообщение"));
        QCOMPARE(m_reloads, 1);

        QCOMPARE(withoutIds(dmXML->ReadSubject(DemoSubject)), withoutIds(before));
    }

    // Links without the content: their own ends are the target's units of that number.
    void linksWithoutContentFindTheirOwnEnds()
    {
        m_answer = file(QStringLiteral("subject.krv3"));
        dmXML->ExportSubject(DemoSubject);
        const SubjectFile before = dmXML->ReadSubject(DemoSubject);
        krv3test::exec(QStringLiteral("execute procedure KRV3_DELETEALL_DE_CORELINKS(%1)").arg(DemoSubject));
        const int units = krv3test::scalar(QStringLiteral("select count(*) from KRV3_DE"));
        runFromTree<TfrmKrv3ImportSubject>([] { return dmXML->ImportSubject(DemoSubject); },
                                           [](TfrmKrv3ImportSubject* d) {
                                               d->cbImportDE->setChecked(false);
                                               d->accept();
                                           });
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV3_DE")), units);
        QCOMPARE(subjectLinks(dmXML->ReadSubject(DemoSubject)), subjectLinks(before));
    }

    void plannedResultsRoundTrip()
    {
        m_answer = file(QStringLiteral("vptgs.krv3"));
        dmXML->ExportVPTGs(DemoSubject);
        VptgSetFile before;
        QVERIFY(dmXML->ReadVPTGs(DemoSubject, before));
        const int set = before.ID;

        // Folders of another level of inclusion than the default come back with theirs.
        const QString levels = QStringLiteral("select count(*) from KRV3_VPTGFOLDERS where SETID = %1 and EDULEVELID <> 1")
                                   .arg(set);
        const int otherLevels = krv3test::scalar(levels);
        QVERIFY(otherLevels > 0);
        emptySet(*m_db, set);

        runFromTree<TfrmKrv3ImportVPTG>([] { return dmXML->ImportVPTGs(DemoSubject); },
                                        [&](TfrmKrv3ImportVPTG* d) {
                                            QCOMPARE(d->leName->text(), before.SubjectName);
                                            d->accept();
                                        });
        QCOMPARE(lastMessage()->text, QStringLiteral("Импорт завершен"));
        QCOMPARE(krv3test::scalar(levels), otherLevels);
        VptgSetFile after;
        QVERIFY(dmXML->ReadVPTGs(DemoSubject, after));
        QCOMPARE(withoutIds(after), withoutIds(before));
    }

    // A whole band into an empty band of the same subject: the plans come over as they were.
    void themePlansRoundTrip()
    {
        m_answer = file(QStringLiteral("plans.krv3"));
        dmXML->ExportThemePlans(DemoBand, true, 0);
        krv3test::exec(QStringLiteral("insert into KRV3_TPBANDS (ID, NAME, SUBJECTID, EDUSTAGEID, NUM) "
                                      "select 99001, 'пустая', SUBJECTID, EDUSTAGEID, 9 from KRV3_TPBANDS where ID = %1")
                           .arg(DemoBand));
        const int plans =
            krv3test::scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS where PLANBANDID = %1").arg(DemoBand));
        bool shown = false;
        runFromTree<TfrmKrv3ImportThemePlans>([] { return dmXML->ImportThemePlans(99001); },
                                              [plans](TfrmKrv3ImportThemePlans* d) {
                                                  QCOMPARE(d->vstTPItems->rootNodeCount(), plans);
                                                  for (int i = 0; i < plans; ++i)
                                                      d->vstTPItems->setCheckState(d->vstTPItems->rootNode(i), Qt::Checked);
                                                  d->accept();
                                              },
                                              &shown);
        QVERIFY(shown);
        QCOMPARE(lastMessage()->text, QStringLiteral("Импорт завершен"));
        TPBandFile before = dmXML->ReadThemePlans(DemoBand, true, 0);
        TPBandFile after = dmXML->ReadThemePlans(99001, true, 0);
        QCOMPARE(after.ThemePlans.size(), before.ThemePlans.size());
        QCOMPARE(plansWithoutIds(after, true), plansWithoutIds(before, true));
    }

    // A plan of one school imported into a second school made from the same demo whose
    // numbering differs: each unit item goes to the unit of its text wherever its number
    // moved; a unit whose number now holds another text is attached only when the user
    // says so, and a unit the subject lacks is named in the closing message. The preview
    // shows as found only the units the import attaches without asking.
    void themePlanUnitsFollowTheirText_data()
    {
        QTest::addColumn<QString>("change");  // what the second school did to a unit of the plan
        QTest::addColumn<int>("answer");      // to the question about another text
        QTest::newRow("unit inserted at the top of the section") << "insert" << 0;
        QTest::newRow("unit deleted, the section renumbered") << "delete" << 0;
        QTest::newRow("unit's text edited, attach") << "edit" << int(QMessageBox::Yes);
        QTest::newRow("unit's text edited, leave out") << "edit" << int(QMessageBox::No);
        QTest::newRow("unit's text edited, cancel") << "edit" << int(QMessageBox::Cancel);
    }
    void themePlanUnitsFollowTheirText()
    {
        QFETCH(QString, change);
        QFETCH(int, answer);
        // The demo band's plan that names the most units, the section holding most of them
        // and its first unit the plan names.
        const int plan = krv3test::scalar(
            QStringLiteral("select first 1 p.ID from KRV_THEMEPLANS p where p.PLANBANDID = %1 order by (select count(*) "
                           "from KRV_THEMEITEMS i join KRV_THEMES t on t.ID = i.THEMEID where t.THEMEPLANID = p.ID and "
                           "i.DEID is not null) desc, p.ID")
                .arg(DemoBand));
        const QString named = QStringLiteral("exists (select 1 from KRV_THEMEITEMS i join KRV_THEMES t on t.ID = i.THEMEID "
                                             "where i.DEID = d.ID and t.THEMEPLANID = %1)")
                                  .arg(plan);
        const int section = krv3test::scalar(
            QStringLiteral("select first 1 d.TREEID from KRV3_DE d where %1 group by d.TREEID order by count(*) desc, d.TREEID")
                .arg(named));
        const int unit = krv3test::scalar(
            QStringLiteral("select first 1 d.ID from KRV3_DE d where d.TREEID = %1 and %2 order by d.NUM, d.ID")
                .arg(section)
                .arg(named));
        QVERIFY(plan > 0 && section > 0 && unit > 0);
        const QString unitName = firstText(QStringLiteral("select NAME from KRV3_DE where ID = ?p"), unit);
        m_answer = file(QStringLiteral("plan.krv3"));
        dmXML->ExportThemePlans(DemoBand, false, plan);

        // The second school: the demo again, numbered otherwise.
        dmKrv3->IBDatabase1.disconnect();
        m_db = krv3test::connectDemoModel();
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        const auto renumber = [&](int By) {
            ownerExec(*m_db, QStringLiteral("update KRV3_DE set NUM = NUM + 1000 where TREEID = %1").arg(section));
            ownerExec(*m_db, QStringLiteral("update KRV3_DE set NUM = NUM - 1000 + %1 where TREEID = %2").arg(By).arg(section));
        };
        if (change == QLatin1String("insert")) {
            renumber(1);
            ownerExec(*m_db, QStringLiteral("insert into KRV3_DE (ID, TREEID, NUM, NAME, PARALLELID, EDULEVELID) select 99301, "
                                            "TREEID, 1, 'Новая единица', PARALLELID, EDULEVELID from KRV3_DE where ID = %1")
                                 .arg(unit));
        } else if (change == QLatin1String("delete")) {
            ownerExec(*m_db, QStringLiteral("delete from KRV3_DE where ID = %1").arg(unit));
            renumber(-1);
        } else {
            ownerExec(*m_db, QStringLiteral("update KRV3_DE set NAME = NAME || ' (изменено)' where ID = %1").arg(unit));
        }
        const QString expected = [&] {
            TPBandFile b = dmXML->ReadThemePlans(DemoBand, false, plan);
            if (answer == int(QMessageBox::No))
                for (Theme& t : b.ThemePlans[0].Themes)
                    t.TPDes.removeIf([&](const TPDE& d) { return d.ID == unit; });
            return plansWithoutIds(b, true);
        }();
        const qw::test::DbSnapshot before = snapshot(*m_db);
        qw::Messages::setPromptHandler([&](const qw::Prompt& p) {
            m_messages << p;
            return p.buttons.testFlag(QMessageBox::Yes) ? answer : int(QMessageBox::Ok);
        });
        QStringList wrong;  // units of the preview shown otherwise than the import treats them
        int units = 0;
        runFromTree<TfrmKrv3ImportThemePlans>([] { return dmXML->ImportThemePlans(DemoBand); },
                                              [&](TfrmKrv3ImportThemePlans* d) {
                                                  for (qw::TreeNode* n : expandedNodes(d->vstTPItems)) {
                                                      const TTPImportNode& r = n->record<TTPImportNode>();
                                                      if (r.Kind != 3)
                                                          continue;
                                                      ++units;
                                                      const bool found = change == QLatin1String("insert") || r.Name != unitName;
                                                      if (d->vstTPItems->treeModel()->imageIndex(n, 0) != (found ? 4 : 23))
                                                          wrong << d->vstTPItems->text(n, 0);
                                                  }
                                                  d->vstTPItems->setCheckState(d->vstTPItems->rootNode(0), Qt::Checked);
                                                  d->accept();
                                              });
        QVERIFY(units > 0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        QVERIFY(!m_messages.isEmpty());
        const QString last = m_messages.last().text;
        if (change == QLatin1String("edit")) {
            const QString question = m_messages[0].text;
            QVERIFY2(question.contains(unitName) && question.contains(unitName + QStringLiteral(" (изменено)")),
                     qPrintable(question));
            if (answer == int(QMessageBox::Cancel)) {
                QCOMPARE(m_messages.size(), 1);
                QCOMPARE(m_reloads, 0);
                EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
                return;
            }
            QCOMPARE(m_messages.size(), 2);
        } else {
            QCOMPARE(m_messages.size(), 1);
        }
        if (change == QLatin1String("delete") || answer == int(QMessageBox::No))
            QVERIFY2(last.startsWith(QStringLiteral("Импорт завершен")) && last.contains(unitName), qPrintable(last));
        else
            QCOMPARE(last, QStringLiteral("Импорт завершен"));
        const qw::test::DbDiff diff = snapshot(*m_db).diff(before);
        QVERIFY2((diff.tableNames() == QStringList{QStringLiteral("KRV_THEMEITEMS"), QStringLiteral("KRV_THEMEPLANS"),
                                                   QStringLiteral("KRV_THEMES")}),
                 qPrintable(diff.text()));
        for (const QString& t : diff.tableNames())
            QVERIFY2(diff.table(t).changed.isEmpty() && diff.table(t).removed.isEmpty(), qPrintable(diff.text()));
        const int imported = krv3test::scalar(
            QStringLiteral("select max(ID) from KRV_THEMEPLANS where PLANBANDID = %1").arg(DemoBand));
        QCOMPARE(plansWithoutIds(dmXML->ReadThemePlans(DemoBand, false, imported), true), expected);
    }

    // Plans of another subject's band: the import names both subjects before anything is
    // written; Cancel writes nothing. Going on, the units whose numbers hold other texts
    // here are asked about; left out, they are listed and no theme names a unit.
    void themePlansOfAnotherSubjectAskFirst_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("cancel") << false;
        QTest::newRow("continue") << true;
    }
    void themePlansOfAnotherSubjectAskFirst()
    {
        QFETCH(bool, agree);
        const int other = krv3test::scalar(
            QStringLiteral("select first 1 b.ID from KRV3_TPBANDS b where b.SUBJECTID <> (select SUBJECTID from "
                           "KRV3_TPBANDS where ID = %1) and exists (select 1 from KRV_THEMEPLANS p join KRV_THEMES t on "
                           "t.THEMEPLANID = p.ID join KRV_THEMEITEMS i on i.THEMEID = t.ID where p.PLANBANDID = b.ID and "
                           "i.DEID is not null) order by b.ID")
                .arg(DemoBand));
        QVERIFY(other > 0);
        const QString from = dmXML->ReadThemePlans(other, true, 0).SubjectName;
        const QString to = dmXML->ReadThemePlans(DemoBand, true, 0).SubjectName;
        QVERIFY(from != to);
        m_answer = file(QStringLiteral("other.krv3"));
        dmXML->ExportThemePlans(other, true, 0);
        const int last = krv3test::scalar(QStringLiteral("select max(ID) from KRV_THEMEPLANS"));
        const qw::test::DbSnapshot before = snapshot(*m_db);
        qw::Messages::setPromptHandler([&](const qw::Prompt& p) {
            m_messages << p;
            if (p.buttons.testFlag(QMessageBox::Yes))
                return int(QMessageBox::No);
            if (p.buttons.testFlag(QMessageBox::Cancel))
                return int(agree ? QMessageBox::Ok : QMessageBox::Cancel);
            return int(QMessageBox::Ok);
        });
        runFromTree<TfrmKrv3ImportThemePlans>([] { return dmXML->ImportThemePlans(DemoBand); },
                                              [](TfrmKrv3ImportThemePlans* d) {
                                                  for (int i = 0; i < d->vstTPItems->rootNodeCount(); ++i)
                                                      d->vstTPItems->setCheckState(d->vstTPItems->rootNode(i), Qt::Checked);
                                                  d->accept();
                                              });
        QVERIFY(!m_messages.isEmpty());
        const QString question = m_messages[0].text;
        QVERIFY2(question.contains(QStringLiteral("«%1»").arg(from)) && question.contains(QStringLiteral("«%1»").arg(to)),
                 qPrintable(question));
        if (!agree) {
            QCOMPARE(m_messages.size(), 1);
            EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
            return;
        }
        QVERIFY2(m_messages.last().text.startsWith(QStringLiteral("Импорт завершен")) &&
                     m_messages.last().text.contains(QStringLiteral("Не импортировано")),
                 qPrintable(m_messages.last().text));
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV_THEMEITEMS i join KRV_THEMES t on t.ID = "
                                                 "i.THEMEID where t.THEMEPLANID > %1 and i.DEID is not null")
                                      .arg(last)),
                 0);
    }

    // A file merged from two databases holds two plans of one identifier: the plan ticked is
    // the one imported, and only it.
    void plansOfOneIdentifierAreToldApart_data()
    {
        QTest::addColumn<int>("ticked");
        QTest::newRow("first ticked") << 0;
        QTest::newRow("second ticked") << 1;
    }
    void plansOfOneIdentifierAreToldApart()
    {
        QFETCH(int, ticked);
        TPBandFile band = dmXML->ReadThemePlans(DemoBand, true, 0);
        band.ThemePlans.clear();
        const QStringList names{QStringLiteral("План первой школы"), QStringLiteral("План второй школы")};
        for (const QString& name : names) {
            ThemePlanData p;
            p.ID = 1;
            p.HasRow = true;
            p.Name = name;
            p.Themes = {Theme{std::nullopt, QStringLiteral("Тема"), 1, 2, 1, QString(), {}, {}}};
            band.ThemePlans << p;
        }
        m_answer = file(QStringLiteral("merged.krv3"));
        qw::ZipArchive::writeSingleEntry(m_answer, ThemePlansEntry, writeTPBand(band));
        const qw::test::DbSnapshot before = snapshot(*m_db);
        runFromTree<TfrmKrv3ImportThemePlans>([] { return dmXML->ImportThemePlans(DemoBand); },
                                              [&](TfrmKrv3ImportThemePlans* d) {
                                                  d->vstTPItems->setCheckState(d->vstTPItems->rootNode(ticked), Qt::Checked);
                                                  d->accept();
                                              });
        QCOMPARE(m_messages.last().text, QStringLiteral("Импорт завершен"));
        const qw::test::DbDiff diff = snapshot(*m_db).diff(before);
        QVERIFY2((diff.tableNames() == QStringList{QStringLiteral("KRV_THEMEPLANS"), QStringLiteral("KRV_THEMES")}) &&
                     diff.table(QStringLiteral("KRV_THEMEPLANS")).added.size() == 1 &&
                     diff.table(QStringLiteral("KRV_THEMEPLANS")).added[0].contains(names[ticked]) &&
                     diff.table(QStringLiteral("KRV_THEMES")).added.size() == 1,
                 qPrintable(diff.text()));
    }

    // The preview: lazy children, only ticked plans, units the band lacks, and the option
    // that leaves units out.
    void themePlanPreviewAndOptions()
    {
        TPBandFile band;
        band.HasRow = true;
        band.SubjectName = QStringLiteral("Математика");
        ThemePlanData full;
        full.ID = 1;
        full.HasRow = true;
        full.Name = QStringLiteral("С учителем");
        full.TeacherName = QStringLiteral("Иванова");
        full.ApplyYear = 2025;
        full.Parallels = {{1, 34}, {2, 36}};
        const SubjectFile subject = dmXML->ReadSubject(DemoSubject);
        const SubjectDE known = subject.Paras.isEmpty() ? subject.DEs[0] : subject.Paras[0].DEs.value(0);
        Theme t{std::nullopt, QStringLiteral("Тема"), 1, 1.5, 1, QStringLiteral("текст"),
                {{1, known.Name, known.FullNum, 1}, {2, QStringLiteral("нет"), QStringLiteral("99.99.99"), 2}},
                {{3, QStringLiteral("лаб"), 3, 4, 1}, {4, QStringLiteral("контр"), 4, 5, 1}, {5, QStringLiteral("др"), 5, 6, 0.5},
                 {6, QStringLiteral("чужая"), 6, 9, 1}}};
        full.Themes = {t};
        ThemePlanData bare;
        bare.ID = 2;
        bare.HasRow = true;
        bare.Name = QStringLiteral("Без учителя");
        band.ThemePlans = {full, bare};
        m_answer = file(QStringLiteral("hand.krv3"));
        qw::ZipArchive::writeSingleEntry(m_answer, ThemePlansEntry, writeTPBand(band));

        const int plans = krv3test::scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS"));
        runFromTree<TfrmKrv3ImportThemePlans>([] { return dmXML->ImportThemePlans(DemoBand); },
                                              [&](TfrmKrv3ImportThemePlans* d) {
                                                  qw::VirtualTree* tree = d->vstTPItems;
                                                  qw::TreeNode* plan = tree->rootNode(0);
                                                  QCOMPARE(tree->text(plan, 1), QLocale().toString(1.5, 'f', 2));
                                                  tree->expandNode(plan);
                                                  QStringList lines;
                                                  for (int i = 0; i < plan->childCount(); ++i)
                                                      lines << tree->text(plan->child(i), 0);
                                                  QCOMPARE(lines, (QStringList{"Предмет: Математика",
                                                                               "Преподаватель: Иванова",
                                                                               "Год внедрения: 2025", "I класс",
                                                                               "II класс"}));
                                                  qw::TreeNode* first = plan->child(3);
                                                  tree->expandNode(first);
                                                  qw::TreeNode* theme = first->child(0);
                                                  tree->expandNode(theme);
                                                  // two units, then three groups: the unknown work has none
                                                  QCOMPARE(theme->childCount(), 5);
                                                  QCOMPARE(tree->treeModel()->imageIndex(theme->child(0), 0), 4);
                                                  QCOMPARE(tree->treeModel()->imageIndex(theme->child(1), 0), 23);
                                                  // only the second plan is ticked
                                                  tree->setCheckState(tree->rootNode(1), Qt::Checked);
                                                  d->chbNotImportDE->setChecked(true);
                                                  d->accept();
                                              });
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS")), plans + 1);
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS where NAME = 'Без учителя' "
                                                 "and coalesce(TEACHERNAME, '') = ''")), 1);

        // Now the first plan with its units: the one the subject lacks is left out, the
        // work of an unknown kind is listed.
        runFromTree<TfrmKrv3ImportThemePlans>([] { return dmXML->ImportThemePlans(DemoBand); },
                                              [&](TfrmKrv3ImportThemePlans* d) {
                                                  d->vstTPItems->setCheckState(d->vstTPItems->rootNode(0), Qt::Checked);
                                                  d->chbNotImportDE->setChecked(false);
                                                  d->accept();
                                              });
        QVERIFY(lastMessage()->text.contains(QStringLiteral("чужая")));
        const int plan = krv3test::scalar(QStringLiteral("select ID from KRV_THEMEPLANS where NAME = 'С учителем'"));
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV_THEMEITEMS i join KRV_THEMES t on "
                                                 "t.ID = i.THEMEID where t.THEMEPLANID = %1").arg(plan)), 4);
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV_THEMEITEMS i join KRV_THEMES t on "
                                                 "t.ID = i.THEMEID where t.THEMEPLANID = %1 and i.DEID is not null")
                                      .arg(plan)),
                 1);
    }

    // "1,5" and "1.5" are the same hours, whatever the user's settings; a theme of no hours
    // (not yet planned) is imported as it is.
    void hoursReadWithEitherSeparator_data()
    {
        QTest::addColumn<QByteArray>("hours");
        QTest::addColumn<QString>("stored");
        QTest::newRow("comma") << QByteArray("1,5") << "1.5";
        QTest::newRow("dot") << QByteArray("1.5") << "1.5";
        QTest::newRow("no hours") << QByteArray("0") << "0";
    }
    void hoursReadWithEitherSeparator()
    {
        QFETCH(QByteArray, hours);
        QFETCH(QString, stored);
        m_answer = file(QStringLiteral("hours.krv3"));
        qw::ZipArchive::writeSingleEntry(
            m_answer, ThemePlansEntry,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><KRV3_TPBand><ThemePlans><ThemePlan ID=\"5\" Name=\"Часы\" "
            "ApplyYear=\"0\"><Themes><Theme Name=\"т\" Num=\"1\" ParallelNum=\"1\" Hours=\"" + hours +
                "\"/></Themes></ThemePlan></ThemePlans></KRV3_TPBand>");
        runFromTree<TfrmKrv3ImportThemePlans>([] { return dmXML->ImportThemePlans(DemoBand); },
                                              [](TfrmKrv3ImportThemePlans* d) {
                                                  d->vstTPItems->setCheckState(d->vstTPItems->rootNode(0), Qt::Checked);
                                                  d->accept();
                                              });
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV_THEMES t join KRV_THEMEPLANS p on "
                                                 "p.ID = t.THEMEPLANID where p.NAME = 'Часы' and t.HOURS = %1")
                                      .arg(stored)),
                 1);
    }

    // Hours below zero, of a theme or of a work: the import names the item and its plan,
    // shows no dialog and writes nothing.
    void negativeHoursAreRefused_data()
    {
        QTest::addColumn<QByteArray>("theme");
        QTest::addColumn<QByteArray>("work");
        QTest::addColumn<QString>("named");
        QTest::newRow("theme") << QByteArray("-3") << QByteArray("1") << QStringLiteral("тема «т»");
        QTest::newRow("work") << QByteArray("2") << QByteArray("-0,5") << QStringLiteral("работа «р» темы «т»");
    }
    void negativeHoursAreRefused()
    {
        QFETCH(QByteArray, theme);
        QFETCH(QByteArray, work);
        QFETCH(QString, named);
        m_answer = file(QStringLiteral("negative.krv3"));
        qw::ZipArchive::writeSingleEntry(
            m_answer, ThemePlansEntry,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><KRV3_TPBand><ThemePlans><ThemePlan ID=\"5\" Name=\"Минус\" "
            "ApplyYear=\"0\"><Themes><Theme Name=\"т\" Num=\"1\" ParallelNum=\"1\" Hours=\"" + theme +
                "\"><ThemeItems><ThemeItem Name=\"р\" Num=\"1\" ItemType=\"4\" Hours=\"" + work +
                "\"/></ThemeItems></Theme></Themes></ThemePlan></ThemePlans></KRV3_TPBand>");
        const qw::test::DbSnapshot before = snapshot(*m_db);
        bool shown = false;
        runFromTree<TfrmKrv3ImportThemePlans>([] { return dmXML->ImportThemePlans(DemoBand); },
                                              [](TfrmKrv3ImportThemePlans* d) {
                                                  d->vstTPItems->setCheckState(d->vstTPItems->rootNode(0), Qt::Checked);
                                                  d->accept();
                                              },
                                              &shown);
        QVERIFY(!shown);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].text.contains(named + QStringLiteral(" плана «Минус»: отрицательное число часов")),
                 qPrintable(m_messages[0].text));
        QCOMPARE(m_reloads, 0);
        EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
    }

    // A text of a theme-plan file longer than its column: the import names the plan or
    // theme, the field and the limit before its dialog, and writes nothing.
    void longTextsAreRefusedByName_data()
    {
        QTest::addColumn<bool>("theme");  // the first theme's name, else the last plan's teacher
        QTest::addColumn<QString>("said");
        QTest::newRow("teacher of 330 characters")
            << false << QStringLiteral("поле «Преподаватель» длиннее 250 символов (в файле 330)");
        QTest::newRow("theme of 2001 characters")
            << true << QStringLiteral("поле «Название» длиннее 2000 символов (в файле 2001)");
    }
    void longTextsAreRefusedByName()
    {
        QFETCH(bool, theme);
        QFETCH(QString, said);
        m_answer = file(QStringLiteral("long.krv3"));
        TPBandFile b = dmXML->ReadThemePlans(DemoBand, true, 0);
        ThemePlanData& plan = b.ThemePlans.last();
        QVERIFY(!plan.Themes.isEmpty());
        QString& text = theme ? plan.Themes[0].Name : *(plan.TeacherName = QString());
        text += QString((theme ? 2001 : 330) - text.size(), QChar(0x0431));
        const QString item = theme ? QStringLiteral("тема «%1").arg(text.left(60)) : QStringLiteral("план «%1").arg(plan.Name.left(60));
        qw::ZipArchive::writeSingleEntry(m_answer, ThemePlansEntry, writeTPBand(b));
        const qw::test::DbSnapshot before = snapshot(*m_db);
        bool shown = false;
        runFromTree<TfrmKrv3ImportThemePlans>([] { return dmXML->ImportThemePlans(DemoBand); },
                                              [](TfrmKrv3ImportThemePlans* d) {
                                                  for (int i = 0; i < d->vstTPItems->rootNodeCount(); ++i)
                                                      d->vstTPItems->setCheckState(d->vstTPItems->rootNode(i), Qt::Checked);
                                                  d->accept();
                                              },
                                              &shown);
        QVERIFY(!shown);
        QCOMPARE(m_messages.size(), 1);
        const QString message = m_messages[0].text;
        QVERIFY2(message.contains(item) && message.contains(said), qPrintable(message));
        QCOMPARE(m_reloads, 0);
        EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
    }

    // A new element of a subject or planned-results file whose name is longer than its
    // column: the import names the element, the field and the limit before its dialog and
    // writes nothing. A name of exactly the column's length is imported whole as one new row.
    // Cyrillic letters, one character each in the database's code page.
    void longItemTextsAreRefusedByName_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("said");  // empty: imported
        const QList<std::pair<const char*, QString>> elements{{"unit", QStringLiteral("единица")},
                                                               {"section", QStringLiteral("раздел")},
                                                               {"planned result", QStringLiteral("планируемый результат")},
                                                               {"folder", QStringLiteral("папка")},
                                                               {"skill", QStringLiteral("умение")}};
        for (const auto& [name, element] : elements) {
            QTest::addRow("%s at the limit", name) << element << 2000 << QString();
            QTest::addRow("%s beyond the limit", name)
                << element << 2001 << QStringLiteral("поле «Название» длиннее 2000 символов (в файле 2001)");
        }
    }
    void longItemTextsAreRefusedByName()
    {
        QFETCH(QString, element);
        QFETCH(int, length);
        QFETCH(QString, said);
        m_answer = file(QStringLiteral("long.krv3"));
        QString text = QStringLiteral("Новое: ");
        text += QString(length - text.size(), QChar(0x0436));
        QStringList named;  // what the refusal says of the element
        QString table;  // where it is stored
        // The new element put into its list, named by its kind, full number and name.
        const auto add = [&](auto& List, const auto& Element, const char* Table) {
            named << QStringLiteral("%1 «%2 %3").arg(element, Element.FullNum, text.left(60));
            List.append(Element);
            table = QLatin1String(Table);
        };
        const bool results = element != QStringLiteral("единица") && element != QStringLiteral("раздел");
        if (results) {
            VptgSetFile v;
            QVERIFY(dmXML->ReadVPTGs(DemoSubject, v));
            QVERIFY(!v.Folders.isEmpty() && !v.Folders.last().VPTGS.isEmpty());
            QList<Vptg>& list = v.Folders.last().VPTGS;
            if (element == QStringLiteral("умение")) {
                Vptg& r = list.last();
                r.Concretes.append({std::nullopt, text, int(r.Concretes.size()) + 1});
                named << QStringLiteral("умение «%1").arg(text.left(60))
                      << QStringLiteral("(планируемый результат «%1 %2").arg(r.FullNum, r.Name.left(60));
                table = QStringLiteral("KRV3_VPTGCONCRETE");
            } else if (element == QStringLiteral("папка")) {
                QVERIFY(v.Folders.first().ParentFullNum.isEmpty());
                VptgFolder f = newElement(v.Folders.first(), lastNum(v.Folders) + 1, text);
                f.VPTGS.clear();
                add(v.Folders, f, "KRV3_VPTGFOLDERS");
            } else {
                Vptg r = newElement(list.last(), list.last().Num + 1, text);
                r.Concretes.clear();
                add(list, r, "KRV3_VPTG");
            }
            qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry, writeVptgSet(v));
        } else {
            SubjectFile s = dmXML->ReadSubject(DemoSubject);
            QVERIFY(!s.Paras.isEmpty() && !s.Paras.last().DEs.isEmpty());
            if (element == QStringLiteral("раздел")) {
                QCOMPARE(s.Paras.first().ParentFullNum, s.FullNum);
                SubjectPara p = newElement(s.Paras.first(), lastNum(s.Paras) + 1, text);
                p.DEs.clear();
                add(s.Paras, p, "KRV3_EDUTREE");
            } else {
                QList<SubjectDE>& list = s.Paras.last().DEs;
                add(list, newElement(list.last(), list.last().Num + 1, text), "KRV3_DE");
            }
            qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, writeSubject(s));
        }
        const qw::test::DbSnapshot before = snapshot(*m_db);
        bool shown = false;
        importAccepted(results, DemoSubject, &shown);
        QCOMPARE(m_messages.size(), 1);
        const QString message = m_messages[0].text;
        if (said.isEmpty()) {
            QVERIFY(shown);
            QCOMPARE(message, QStringLiteral("Импорт завершен"));
            // One new row, the whole name in it; nothing else changed.
            const qw::test::DbDiff diff = snapshot(*m_db).diff(before);
            QCOMPARE(diff.tableNames(), QStringList{table});
            const qw::test::TableDiff rows = diff.table(table);
            QVERIFY2(rows.added.size() == 1 && rows.removed.isEmpty() && rows.changed.isEmpty(), qPrintable(diff.text()));
            QVERIFY(rows.added[0].contains(QLatin1Char('\'') + text + QLatin1Char('\'')));
            return;
        }
        QVERIFY(!shown);
        for (const QString& part : std::as_const(named << said))
            QVERIFY2(message.contains(part), qPrintable(message));
        QCOMPARE(m_reloads, 0);
        EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
    }

    // An element pasted twice into a file: the import names it before its dialog and
    // writes nothing, instead of making two rows of it.
    void elementTwiceIsRefusedByName_data()
    {
        QTest::addColumn<QString>("element");
        QTest::newRow("unit") << QStringLiteral("единица");
        QTest::newRow("section") << QStringLiteral("раздел");
        QTest::newRow("planned result") << QStringLiteral("планируемый результат");
        QTest::newRow("theme") << QStringLiteral("тема");
        QTest::newRow("theme's unit") << QStringLiteral("единица темы");
    }
    void elementTwiceIsRefusedByName()
    {
        QFETCH(QString, element);
        m_answer = file(QStringLiteral("twice.krv3"));
        QString named;
        const bool results = element == QStringLiteral("планируемый результат");
        const bool plans = element.startsWith(QStringLiteral("тем")) || element == QStringLiteral("единица темы");
        if (plans) {
            TPBandFile b = dmXML->ReadThemePlans(DemoBand, true, 0);
            ThemePlanData* plan = nullptr;
            for (ThemePlanData& p : b.ThemePlans)
                for (const Theme& t : p.Themes)
                    if (!t.TPDes.isEmpty() && !plan)
                        plan = &p;
            QVERIFY(plan);
            Theme& t = *std::find_if(plan->Themes.begin(), plan->Themes.end(), [](const Theme& x) { return !x.TPDes.isEmpty(); });
            if (element == QStringLiteral("тема")) {
                plan->Themes.append(t);
                named = QStringLiteral("тема «%1").arg(t.Name.left(60));
            } else {
                t.TPDes.append(t.TPDes.first());
                named = QStringLiteral("единица «%1 %2").arg(t.TPDes.first().FullNum, t.TPDes.first().Name.left(60));
            }
            qw::ZipArchive::writeSingleEntry(m_answer, ThemePlansEntry, writeTPBand(b));
        } else if (results) {
            VptgSetFile v;
            QVERIFY(dmXML->ReadVPTGs(DemoSubject, v));
            QList<Vptg>& list = v.Folders.last().VPTGS;
            list.append(list.first());
            named = QStringLiteral("%1 «%2 %3").arg(element, list.first().FullNum, list.first().Name.left(60));
            qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry, writeVptgSet(v));
        } else {
            SubjectFile s = dmXML->ReadSubject(DemoSubject);
            if (element == QStringLiteral("единица")) {
                QList<SubjectDE>& list = s.Paras.last().DEs;
                list.insert(1, list.first());
                named = QStringLiteral("%1 «%2 %3").arg(element, list.first().FullNum, list.first().Name.left(60));
            } else {
                s.Paras.append(s.Paras.last());
                named = QStringLiteral("%1 «%2 %3").arg(element, s.Paras.last().FullNum, s.Paras.last().Name.left(60));
            }
            qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, writeSubject(s));
        }
        const qw::test::DbSnapshot before = snapshot(*m_db);
        bool shown = false;
        if (plans)
            runFromTree<TfrmKrv3ImportThemePlans>([] { return dmXML->ImportThemePlans(DemoBand); },
                                                  [](TfrmKrv3ImportThemePlans* d) { d->accept(); }, &shown);
        else
            importAccepted(results, DemoSubject, &shown);
        QVERIFY(!shown);
        QVERIFY(!m_messages.isEmpty());
        QVERIFY2(m_messages[0].text.contains(QStringLiteral("В файле дважды записан элемент: ") + named),
                 qPrintable(m_messages[0].text));
        QCOMPARE(m_reloads, 0);
        EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
    }

    void brokenFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("message");
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        QTest::newRow("not a zip") << QByteArray("not a zip") << "zip";
        QTest::newRow("missing entry") << qw::ZipArchive::build(VptgEntry, head + "<KRV3_VptgSet/>") << "нет файла";
        QTest::newRow("outside the folder") << qw::ZipArchive::build("../" + SubjectEntry, head + "<KRV3_Subject/>")
                                            << "нет файла";
        QTest::newRow("wrong encoding")
            << qw::ZipArchive::build(SubjectEntry, "<KRV3_Subject Name=\"\xcc\xe0\xf2\xe5\xec\xe0\xf2\xe8\xea\xe0\"/>")
            << "UTF-8";
        QTest::newRow("other declared encoding")
            << qw::ZipArchive::build(SubjectEntry, "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><KRV3_Subject/>")
            << "«KOI8-R», ожидается UTF-8; сохраните файл в кодировке UTF-8";
        QTest::newRow("truncated") << qw::ZipArchive::build(SubjectEntry, head + "<KRV3_Subject><DEs><DE Num=\"1\"")
                                   << "повреждён";
        QTest::newRow("number missing")
            << qw::ZipArchive::build(SubjectEntry, head + "<KRV3_Subject><DEs><DE Num=\"1\" ParallelID=\"1\"/></DEs>"
                                                          "</KRV3_Subject>")
            << "EduLevel";
        QTest::newRow("not a number")
            << qw::ZipArchive::build(SubjectEntry, head + "<KRV3_Subject><KRV3_Paras><KRV3_Para Num=\"x\" EduStage=\"1\" "
                                                          "EduLevel=\"1\"/></KRV3_Paras></KRV3_Subject>")
            << "«x»";
    }
    void brokenFilesChangeNothing()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, message);
        m_answer = file(QStringLiteral("broken.krv3"));
        writeFile(QStringLiteral("broken.krv3"), archive);
        const qw::test::DbSnapshot before = snapshot(*m_db);
        bool shown = false;
        runFromTree<TfrmKrv3ImportSubject>([] { return dmXML->ImportSubject(DemoSubject); },
                                           [](TfrmKrv3ImportSubject* d) { d->accept(); }, &shown);
        QVERIFY(!shown);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].caption, QStringLiteral("Ошибка"));
        QVERIFY2(m_messages[0].text.contains(message) && m_messages[0].text.contains(m_answer),
                 qPrintable(m_messages[0].text));
        QCOMPARE(m_reloads, 0);
        EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
        QVERIFY(QDir(m_dir.path()).entryList(QDir::Files).contains(QStringLiteral("broken.krv3")));
    }

    // An element a newer writer may add is skipped and counted in the closing message.
    void unknownElementsAreCounted()
    {
        m_answer = file(QStringLiteral("newer.krv3"));
        qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry,
                                         "<KRV3_VptgSet><Extra/><VPTGS><VPTG Num=\"1\" EduLevelID=\"1\" ReqTag=\"1\" "
                                         "Name=\"новый\"><Rating/></VPTG></VPTGS></KRV3_VptgSet>");
        runFromTree<TfrmKrv3ImportVPTG>([] { return dmXML->ImportVPTGs(DemoSubject); },
                                        [](TfrmKrv3ImportVPTG* d) { d->accept(); });
        QVERIFY2(lastMessage()->text.contains(QStringLiteral("неизвестных элементов файла: 2")),
                 qPrintable(lastMessage()->text));
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV3_VPTG where NAME = 'новый'")), 1);
    }

    // A write that fails half-way undoes the whole import, the rows it had already replaced
    // or deleted included, and closes the progress window. It fails as on a school's network:
    // another workstation saves a unit or planned result of the target after the import began
    // and before the import reached it, so the import's write of that row is refused. The
    // message names the item, and the other workstation's change stays.
    void failedWritesChangeNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("subject") << 0;
        QTest::newRow("planned results") << 1;
    }
    void failedWritesChangeNothing()
    {
        QFETCH(int, kind);
        m_answer = file(QStringLiteral("fails.krv3"));
        QString item;
        QString elsewhere;
        if (kind == 0) {
            SubjectFile s = dmXML->ReadSubject(DemoSubject);
            QVERIFY(s.Paras.size() > 1 && !s.Paras.last().DEs.isEmpty());
            // a unit the import adds before it fails
            QList<SubjectDE>& first = s.Paras.first().DEs;
            const int num = int(first.size()) + 1;
            first.append({std::nullopt, QStringLiteral("Новая единица"),
                          QStringLiteral("%1.%2").arg(s.Paras.first().FullNum).arg(num), num, 2, 1, 1});
            // the file gives the unit another grade, so the import has to write it
            SubjectDE& d = s.Paras.last().DEs.last();
            d.ParallelID = d.ParallelID == 5 ? 4 : 5;
            item = QStringLiteral("единица «%1 %2»").arg(d.FullNum, d.Name);
            elsewhere = QStringLiteral("update KRV3_DE set NAME = NAME || ' (уточнено)' where ID = %1").arg(*d.ID);
            qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, writeSubject(s));
        } else {
            VptgSetFile v;
            QVERIFY(dmXML->ReadVPTGs(DemoSubject, v));
            QVERIFY(v.Folders.size() > 1 && !v.Folders.last().VPTGS.isEmpty());
            VptgFolder& first = v.Folders.first();
            const int num = int(first.VPTGS.size()) + 1;
            first.VPTGS.append({std::nullopt, QStringLiteral("Новый результат"),
                                QStringLiteral("%1.%2").arg(first.FullNum).arg(num), num, std::nullopt, 1, first.ReqTag, {}});
            // the file gives the result another category, so the import has to write it
            Vptg& r = v.Folders.last().VPTGS.last();
            r.BlummID = r.BlummID == 1 ? 2 : 1;
            item = QStringLiteral("планируемый результат «%1 %2»").arg(r.FullNum, r.Name);
            elsewhere = QStringLiteral("update KRV3_VPTG set NAME = NAME || ' (уточнено)' where ID = %1").arg(*r.ID);
            qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry, writeVptgSet(v));
        }
        const qw::test::DbSnapshot before = snapshot(*m_db);
        qw::test::DbSnapshot left;
        ProgressWatch watch;
        watch.atFirstStep = [&] { left = committedElsewhere(*m_db, elsewhere); };
        importAccepted(kind != 0, DemoSubject);
        QVERIFY(!watch.atFirstStep);  // the other workstation did save
        QCOMPARE(left.changes(before).size(), 1);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].text.startsWith(QStringLiteral("Текст ошибки: ")), qPrintable(m_messages[0].caption + m_messages[0].text));
        // The file's item the failing statement was writing: its kind, full number and name.
        QVERIFY2(m_messages[0].text.contains(item), qPrintable(m_messages[0].text.left(300)));
        QVERIFY(m_messages[0].text.contains(QStringLiteral("данные не изменены")));
        EXCHANGE_VERIFY_UNCHANGED(*m_db, left);
        QCOMPARE(watch.shown, 1);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QVERIFY(!dmKrv3->trnMain.active());
    }

    // A unit or section the file brings as it is stored is not written again: when another
    // workstation changes it after the import began, its change stays, and so does every
    // other row.
    void rowTheFileBringsAsStoredKeepsAnotherWorkstationsChange_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("unit") << "KRV3_DE";
        QTest::newRow("section") << "KRV3_EDUTREE";
    }
    void rowTheFileBringsAsStoredKeepsAnotherWorkstationsChange()
    {
        QFETCH(QString, table);
        m_answer = file(QStringLiteral("same.krv3"));
        const SubjectFile s = dmXML->ReadSubject(DemoSubject);
        QVERIFY(s.Paras.size() > 1 && !s.Paras.last().DEs.isEmpty());
        const int id = table == QLatin1String("KRV3_DE") ? *s.Paras.last().DEs.last().ID : *s.Paras.last().ID;
        qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, writeSubject(s));
        importKeepsChangeSavedElsewhere(
            false, QStringLiteral("update %1 set NAME = NAME || ' (уточнено)' where ID = %2").arg(table).arg(id));
    }

    // A folder, planned result or skill the file brings as it is stored is not written
    // again: when another workstation changes it after the import began, its change stays,
    // and so does every other row. The row is the last of its kind in the file, so the
    // import comes to it after the other workstation saved.
    void rowsTheFileBringsAsStoredKeepAnotherWorkstationsChange_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("change");  // what the other workstation saves
        QTest::addColumn<bool>("withoutCategory");  // no planned result has a category
        const QString renamed = QStringLiteral("NAME = NAME || ' (уточнено)'");
        QTest::newRow("folder") << QStringLiteral("KRV3_VPTGFOLDERS") << renamed << false;
        QTest::newRow("folder's level") << QStringLiteral("KRV3_VPTGFOLDERS") << QStringLiteral("EDULEVELID = 3 - EDULEVELID")
                                        << false;
        QTest::newRow("planned result") << QStringLiteral("KRV3_VPTG") << renamed << false;
        QTest::newRow("planned result without a category") << QStringLiteral("KRV3_VPTG") << renamed << true;
        QTest::newRow("skill") << QStringLiteral("KRV3_VPTGCONCRETE") << renamed << false;
    }
    void rowsTheFileBringsAsStoredKeepAnotherWorkstationsChange()
    {
        QFETCH(QString, table);
        QFETCH(QString, change);
        QFETCH(bool, withoutCategory);
        if (withoutCategory)
            ownerExec(*m_db, QStringLiteral("update KRV3_VPTG set BLUMMID = null"));
        m_answer = file(QStringLiteral("same.krv3"));
        VptgSetFile v;
        QVERIFY(dmXML->ReadVPTGs(DemoSubject, v));
        QHash<QString, int> last;
        for (const VptgFolder& f : std::as_const(v.Folders)) {
            last[QStringLiteral("KRV3_VPTGFOLDERS")] = *f.ID;
            for (const Vptg& r : f.VPTGS) {
                last[QStringLiteral("KRV3_VPTG")] = *r.ID;
                for (const VptgConcrete& c : r.Concretes)
                    last[QStringLiteral("KRV3_VPTGCONCRETE")] = *c.ID;
            }
        }
        QVERIFY(last.contains(table));
        qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry, writeVptgSet(v));
        importKeepsChangeSavedElsewhere(
            true, QStringLiteral("update %1 set %2 where ID = %3").arg(table, change).arg(last.value(table)));
    }

    // A kept folder, skill or planned result that the file gives another value is written:
    // the row holds the file's value, and every other row and column is as it was.
    void keptRowsTakeTheFilesValues_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("folder renamed") << 0;
        QTest::newRow("skill renamed") << 1;
        QTest::newRow("skill renumbered") << 2;
        QTest::newRow("planned result moved to another folder of its group") << 3;
        QTest::newRow("planned result moved to a folder of another group") << 4;
    }
    void keptRowsTakeTheFilesValues()
    {
        QFETCH(int, change);
        m_answer = file(QStringLiteral("changed.krv3"));
        VptgSetFile v;
        QVERIFY(dmXML->ReadVPTGs(DemoSubject, v));
        QVERIFY(v.Folders.size() > 1 && !v.Folders.first().VPTGS.isEmpty());
        VptgFolder& first = v.Folders.first();
        VptgFolder& last = v.Folders.last();
        VptgConcrete* skill = nullptr;
        for (Vptg* r : resultsOf(v))
            if (!r->Concretes.isEmpty())
                skill = &r->Concretes.last();
        QVERIFY(skill && first.ReqTag != last.ReqTag);
        const auto sameGroup = std::find_if(v.Folders.begin() + 1, v.Folders.end(),
                                            [&](const VptgFolder& f) { return f.ReqTag == first.ReqTag; });
        QVERIFY(sameGroup != v.Folders.end());
        VptgFolder& to = change == 3 ? *sameGroup : last;
        QString table;
        QStringList columns;  // the columns the file changes
        if (change == 0) {
            last.Name += QStringLiteral(" (уточнено)");
            table = QStringLiteral("KRV3_VPTGFOLDERS");
            columns = QStringList{QStringLiteral("NAME")};
        } else if (change == 1 || change == 2) {
            if (change == 1)
                skill->Name += QStringLiteral(" (уточнено)");
            else
                skill->Num += 10;
            table = QStringLiteral("KRV3_VPTGCONCRETE");
            columns = QStringList{change == 1 ? QStringLiteral("NAME") : QStringLiteral("NUM")};
        } else {
            // the result keeps its number, free in the folder it goes to
            const Vptg moved = first.VPTGS.takeLast();
            QVERIFY(lastNum(to.VPTGS) < moved.Num);
            to.VPTGS.append(moved);
            to.VPTGS.last().ReqTag = to.ReqTag;
            renumber(v, {{moved.FullNum, QStringLiteral("%1.%2").arg(to.FullNum).arg(moved.Num)}});
            table = QStringLiteral("KRV3_VPTG");
            columns = QStringList{QStringLiteral("FOLDERID"), QStringLiteral("REQTAG")};
        }
        qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry, writeVptgSet(v));
        const qw::test::DbSnapshot before = snapshot(*m_db);
        importAccepted(true, DemoSubject);
        QVERIFY2(lastMessage() && lastMessage()->text == QStringLiteral("Импорт завершен"),
                 qPrintable(lastMessage() ? lastMessage()->text : QString()));
        const qw::test::DbDiff d = snapshot(*m_db).diff(before);
        QVERIFY2(d.tableNames() == QStringList{table} && d.table(table).changed.size() == 1, qPrintable(d.text()));
        const QStringList beyond = changedBeyond(before, d, table, columns);
        QVERIFY2(beyond.isEmpty(), qPrintable(beyond.join(QLatin1Char('\n'))));
        // Read back, the set is the file, identifiers included (the links in their own order).
        VptgSetFile now;
        QVERIFY(dmXML->ReadVPTGs(DemoSubject, now));
        QCOMPARE(vptgLinks(now), vptgLinks(v));
        now.Links = v.Links;
        QCOMPARE(QString::fromUtf8(writeVptgSet(now)), QString::fromUtf8(writeVptgSet(v)));
    }

    // A subject's, a programme's or a set's own file imported over it is the identity: no
    // question, nothing listed, every row of the database as it was (links to other
    // subjects, sets and systems included, in their stored direction), and exported again
    // the same file. Every subject, programme and planned-results set of the demo model.
    //
    // The same file as an older version wrote it (without the stated direction and system
    // of links to other subjects, without the set of a linked planned result): a link whose
    // far end it cannot name for sure stays as stored, never moved to another item of that
    // number. Units of every type, folders of every level.
    void ownFileChangesNothing_data()
    {
        QTest::addColumn<bool>("results");  // the planned-results file rather than the subject's
        QTest::addColumn<int>("subject");
        QTest::addColumn<bool>("older");
        qw::test::TestDb copy(QStringLiteral("model"));
        QVERIFY2(copy.ok(), qPrintable(copy.error()));
        qw::Database db;
        db.setDatabaseName(copy.path());
        db.setParams(qw::test::embeddedParams());
        db.connect();
        {
            qw::Transaction tr(&db);
            qw::SqlCommand q(&db, &tr);
            q.setSql(QStringLiteral("select t.ID, t.ITEMTYPE, (select count(*) from KRV3_VPTGSETS s where s.SUBJECTID = t.ID) "
                                    "from KRV3_EDUTREE t where t.PARENTID is null and t.ITEMTYPE in (1, 27) order by t.ID"));
            for (q.execQuery(); !q.eof(); q.next()) {
                const int id = q.field(0).asInteger();
                const char* kind = q.field(1).asInteger() == 27 ? "programme" : "subject";
                for (const bool older : {false, true}) {
                    const char* version = older ? ", older file" : "";
                    QTest::addRow("%s %d%s", kind, id, version) << false << id << older;
                    if (q.field(2).asInteger() > 0)
                        QTest::addRow("planned results of %s %d%s", kind, id, version) << true << id << older;
                }
            }
            q.close();
            tr.commit();
        }
        db.disconnect();
    }
    void ownFileChangesNothing()
    {
        QFETCH(bool, results);
        QFETCH(int, subject);
        QFETCH(bool, older);
        // The demo's units are all of type 1: some of every type.
        ownerExec(*m_db, QStringLiteral("update KRV3_DE set DETYPEID = 2 + mod(ID, 2) where mod(ID, 3) = 0"));
        m_answer = file(QStringLiteral("own.krv3"));
        const auto exported = [&] {
            if (!results)
                return writeSubject(dmXML->ReadSubject(subject));
            VptgSetFile v;
            dmXML->ReadVPTGs(subject, v);
            return writeVptgSet(v);
        };
        if (results)
            dmXML->ExportVPTGs(subject);
        else
            dmXML->ExportSubject(subject);
        const QByteArray first = exported();
        if (older)
            qw::ZipArchive::writeSingleEntry(m_answer, results ? VptgEntry : SubjectEntry, asOlderFile(first));
        const qw::test::DbSnapshot before = snapshot(*m_db);

        importAccepted(results, subject);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].text == QStringLiteral("Импорт завершен"), qPrintable(m_messages[0].text));
        EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
        QCOMPARE(QString::fromUtf8(exported()), QString::fromUtf8(first));
    }

    // A file edited by hand or merged may hold sections and folders child before parent:
    // the parents are found over the whole file, so the own file in that order still
    // changes nothing, leaves nothing out and moves no folder to the top.
    void childBeforeParentChangesNothing_data()
    {
        QTest::addColumn<bool>("results");
        QTest::addColumn<bool>("byNumber");  // sections name their parent by full number only
        QTest::newRow("subject, parents by identifier") << false << false;
        QTest::newRow("subject, parents by number") << false << true;
        QTest::newRow("planned results") << true << true;
    }
    void childBeforeParentChangesNothing()
    {
        QFETCH(bool, results);
        QFETCH(bool, byNumber);
        m_answer = file(QStringLiteral("order.krv3"));
        if (results) {
            VptgSetFile v;
            QVERIFY(dmXML->ReadVPTGs(DemoSubject, v));
            QVERIFY(std::any_of(v.Folders.cbegin(), v.Folders.cend(),
                                [](const VptgFolder& f) { return !f.ParentFullNum.isEmpty(); }));
            std::reverse(v.Folders.begin(), v.Folders.end());
            qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry, writeVptgSet(v));
        } else {
            SubjectFile s = dmXML->ReadSubject(DemoSubject);
            QVERIFY(std::any_of(s.Paras.cbegin(), s.Paras.cend(),
                                [&](const SubjectPara& p) { return p.ParentID && *p.ParentID != s.ID; }));
            std::reverse(s.Paras.begin(), s.Paras.end());
            if (byNumber)
                for (SubjectPara& p : s.Paras)
                    p.ParentID.reset();
            qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, writeSubject(s));
        }
        importChangesNothing(results);
    }

    // What a large file's texts end with: nothing for the first, then its version.
    static QString editionOf(int Version)
    {
        return Version ? QStringLiteral(" (редакция %1)").arg(Version) : QString();
    }

    // A subject file as large as an import takes: Sections at the top of the subject,
    // Units spread over them, Links between the units, or, when FarEnds names items outside
    // the subject (full numbers), links of kind FarKind from the units to those (FarName:
    // the far subject's or core subject's name); Version changes every number and text, so
    // that a second file replaces every row of the first.
    static SubjectFile largeSubject(const SubjectFile& Target, int Sections, int Units, int Links, int Version,
                                    const QStringList& FarEnds = {}, DELinkKind FarKind = DELinkKind::EXDE,
                                    const QString& FarName = {})
    {
        SubjectFile s = Target;
        s.DEs.clear();
        s.Paras.clear();
        s.Links.clear();
        const QString edition = editionOf(Version);
        for (int i = 0; i < Sections; ++i) {
            SubjectPara p;
            p.Num = Version * Sections + i + 1;
            p.Name = QStringLiteral("Раздел %1%2").arg(i + 1).arg(edition);
            p.EduStage = 1;
            p.EduLevel = 1;
            p.FullNum = QStringLiteral("%1.%2").arg(s.FullNum).arg(p.Num);
            p.ParentFullNum = s.FullNum;
            s.Paras.append(p);
        }
        QStringList units;
        for (int j = 0; j < Units; ++j) {
            SubjectPara& p = s.Paras[j % Sections];
            const int num = int(p.DEs.size()) + 1;
            p.DEs.append({std::nullopt, QStringLiteral("Единица %1%2").arg(j + 1).arg(edition),
                          QStringLiteral("%1.%2").arg(p.FullNum).arg(num), num, 1, 1, 1});
            units << p.DEs.last().FullNum;
        }
        for (int k = 0; k < Links; ++k) {
            const qsizetype a = k % units.size();
            if (!FarEnds.isEmpty())
                s.Links.append({FarKind, 0, units[a], FarEnds[k % FarEnds.size()], FarName, false, {}});
            else
                s.Links.append(
                    {DELinkKind::DE, 1, units[a], units[(a + 1 + k / units.size()) % units.size()], {}, false, {}});
        }
        return s;
    }

    // Imports the file m_answer names into the demo subject as its tree does, the dialog
    // accepted. A file beyond its cap is refused before the dialog, naming the file and the
    // cap (Refusal), and changes nothing; any other goes through in the time a user waits
    // and in the memory of a school's machine (What names the import for a failure).
    void importInTime(bool results, const QString& Refusal, const QString& What)
    {
        const qw::test::DbSnapshot before = snapshot(*m_db);
        m_messages.clear();
        bool shown = false;
        QElapsedTimer clock;
        clock.start();
        const qint64 grown = qw::test::peakGrowth([&] { importAccepted(results, DemoSubject, &shown); });
        const qint64 ms = clock.elapsed();
        QVERIFY(lastMessage());
        if (!Refusal.isEmpty()) {
            QVERIFY(!shown);
            QVERIFY2(lastMessage()->text.contains(m_answer) && lastMessage()->text.contains(Refusal),
                     qPrintable(lastMessage()->text));
            QCOMPARE(m_reloads, 0);
            EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
            return;
        }
        QVERIFY2(lastMessage()->text.startsWith(QStringLiteral("Импорт завершен")), qPrintable(lastMessage()->text));
        QVERIFY2(ms < 10000, qPrintable(QStringLiteral("%1: %2 ms").arg(What).arg(ms)));
        QVERIFY2(grown < 300LL * 1024 * 1024,
                 qPrintable(QStringLiteral("%1: %2 MB").arg(What).arg(grown / (1024 * 1024))));
    }

    // The largest subject file accepted imports in the time a user waits and in the memory
    // of a school's machine, into an empty subject and then over it replacing every row
    // (each dropped row asked about first); one item more is refused before the dialog,
    // naming the file and the cap, and changes nothing. Links out of the subject find their
    // far ends by number however large what they lead into is.
    void largestSubjectFileImportsInTime_data()
    {
        QTest::addColumn<int>("sections");
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("links");
        QTest::addColumn<Far>("far");    // what the links lead to; None: links inside
        QTest::addColumn<int>("farItems");  // grown by that many items
        const int cap = MaxSubjectItems;
        QTest::newRow("sections at the cap") << cap << 0 << 0 << Far::None << 0;
        QTest::newRow("units at the cap") << 50 << cap - 50 << 0 << Far::None << 0;
        QTest::newRow("units and links at the cap") << 50 << cap / 2 - 50 << cap / 2 << Far::None << 0;
        QTest::newRow("units and links into a large other subject at the cap")
            << 50 << cap / 2 - 50 << cap / 2 << Far::OtherSubject << 5000;
        QTest::newRow("units and links into a large core subject at the cap")
            << 50 << cap / 2 - 50 << cap / 2 << Far::CoreSubject << 5000;
        QTest::newRow("units and links into a large set at the cap")
            << 50 << cap / 2 - 50 << cap / 2 << Far::OwnSet << 5000;
        QTest::newRow("one over the cap") << 50 << cap / 2 - 50 << cap / 2 + 1 << Far::None << 0;
    }
    void largestSubjectFileImportsInTime()
    {
        QFETCH(int, sections);
        QFETCH(int, units);
        QFETCH(int, links);
        QFETCH(Far, far);
        QFETCH(int, farItems);
        const bool accepted = sections + units + links <= MaxSubjectItems;
        emptySubject(*m_db, DemoSubject);
        const QStringList farEnds = growFar(far, farItems);
        const DELinkKind farKind = far == Far::CoreSubject ? DELinkKind::CoreDE
                                   : far == Far::OwnSet    ? DELinkKind::VPTG
                                                           : DELinkKind::EXDE;
        const QString farName =
            far == Far::OtherSubject  ? dmXML->ReadSubject(FarSubjectID).Name
            : far == Far::CoreSubject ? firstText(QStringLiteral("select NAME from KRV3_CORE where ID = ?p"), CoreSubjectID)
                                      : QString();
        const SubjectFile target = dmXML->ReadSubject(DemoSubject);
        for (int version = 0; version < (accepted ? 2 : 1); ++version) {
            m_answer = file(QStringLiteral("large%1.krv3").arg(version));
            const SubjectFile large = largeSubject(target, sections, units, links, version, farEnds, farKind, farName);
            qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, writeSubject(large));
            importInTime(false,
                         accepted ? QString()
                                  : QStringLiteral("больше %1 разделов, единиц и связей").arg(MaxSubjectItems),
                         QStringLiteral("import %1").arg(version));
            if (QTest::currentTestFailed() || !accepted)
                return;
        }
        // Everything of the second file is there, nothing of the first.
        const SubjectFile now = dmXML->ReadSubject(DemoSubject);
        QCOMPARE(now.Paras.size(), sections);
        int stored = 0;
        for (const SubjectPara& p : now.Paras) {
            QVERIFY2(p.Name.endsWith(QStringLiteral(" (редакция 1)")), qPrintable(p.Name));
            stored += int(p.DEs.size());
        }
        QCOMPARE(stored, units);
        QCOMPARE(now.Links.size(), links);
    }

    // A planned-results file as large as an import takes: Folders at the top of the set,
    // Results spread over them, Skills concrete skills spread over the results, Links
    // between the results and, every other one, from a result to a target of learning
    // actions of the demo (Targets, full numbers); Version changes every number and text.
    static VptgSetFile largeResults(const VptgSetFile& Target, int Folders, int Results, int Skills, int Links,
                                    int Version, int ReqTag, const QStringList& Targets)
    {
        VptgSetFile v = Target;
        v.VPTGS.clear();
        v.Folders.clear();
        v.Links.clear();
        const QString edition = editionOf(Version);
        for (int i = 0; i < Folders; ++i) {
            VptgFolder f;
            f.Num = Version * Folders + i + 1;
            f.Name = QStringLiteral("Папка %1%2").arg(i + 1).arg(edition);
            f.ReqTag = ReqTag;
            f.FullNum = QString::number(f.Num);
            v.Folders.append(f);
        }
        QList<Vptg*> results;
        for (int j = 0; j < Results; ++j) {
            VptgFolder& f = v.Folders[j % Folders];
            Vptg r;
            r.Num = int(f.VPTGS.size()) + 1;
            r.Name = QStringLiteral("Результат %1%2").arg(j + 1).arg(edition);
            r.FullNum = QStringLiteral("%1.%2.%3").arg(ReqTag + 1).arg(f.FullNum).arg(r.Num);
            r.EduLevelID = 1;
            r.ReqTag = ReqTag;
            f.VPTGS.append(r);
        }
        for (VptgFolder& f : v.Folders)
            for (Vptg& r : f.VPTGS)
                results << &r;
        for (int k = 0; k < Skills; ++k) {
            Vptg& r = *results[k % results.size()];
            r.Concretes.append({std::nullopt, QStringLiteral("Умение %1%2").arg(k + 1).arg(edition),
                                int(r.Concretes.size()) + 1});
        }
        for (int k = 0; k < Links; ++k) {
            const qsizetype j = k / 2;  // each kind's own count
            const qsizetype a = j % results.size();
            const qsizetype round = j / results.size();
            if (k % 2)
                v.Links.append({VptgLinkKind::VTG, results[a]->FullNum, Targets[round % Targets.size()], {}, {}});
            else
                v.Links.append({VptgLinkKind::VPTG, results[a]->FullNum,
                                results[(a + 1 + round) % results.size()]->FullNum, {}, {}});
        }
        return v;
    }

    // A link names its far end by number alone; where two items there have that number
    // (which the trees allow) it is the one made first, as it always was, also for a number
    // the file ends with a blank, which the engine's comparison of texts never counted.
    void farEndOfTwoItemsIsTheFirstMade_data()
    {
        QTest::addColumn<Far>("far");
        QTest::addColumn<QString>("blank");  // what the file's number ends with
        const QList<std::pair<const char*, Far>> kinds{{"another subject", Far::OtherSubject},
                                                       {"a core subject", Far::CoreSubject},
                                                       {"the subject's set", Far::OwnSet},
                                                       {"another set", Far::OtherSet},
                                                       {"the targets", Far::Targets}};
        for (const auto& [name, kind] : kinds) {
            QTest::addRow("%s", name) << kind << QString();
            QTest::addRow("%s, a blank after the number", name) << kind << QStringLiteral(" ");
        }
    }
    void farEndOfTwoItemsIsTheFirstMade()
    {
        QFETCH(Far, far);
        QFETCH(QString, blank);
        const QString num = growFar(far, 2, true).first() + blank;
        m_answer = file(QStringLiteral("twin.krv3"));
        const bool results = far == Far::OtherSet || far == Far::Targets;
        QString table;
        if (results) {
            VptgSetFile v;
            QVERIFY(dmXML->ReadVPTGs(DemoSubject, v));
            const auto other = std::find_if(v.Links.cbegin(), v.Links.cend(),
                                            [](const VptgLink& l) { return !l.LinkSubjectName.isEmpty(); });
            QVERIFY(other != v.Links.cend());
            VptgLink l = *other;
            l.VPTGNum = resultsOf(v).first()->FullNum;
            l.LinkedNum = num;
            l.LinkedName.clear();  // a link of the number alone
            if (far == Far::Targets) {
                l.Kind = VptgLinkKind::VTG;
                l.LinkSubjectName = l.LinkMPName = QString();
            }
            v.Links.append(l);
            table = far == Far::Targets ? QStringLiteral("KRV3_VPTG_VTGLINKS") : QStringLiteral("KRV3_VPTG_VPTGLINKS");
            qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry, writeVptgSet(v));
        } else {
            SubjectFile s = dmXML->ReadSubject(DemoSubject);
            const DELinkKind kind = far == Far::CoreSubject ? DELinkKind::CoreDE
                                    : far == Far::OwnSet    ? DELinkKind::VPTG
                                                            : DELinkKind::EXDE;
            const QString name =
                far == Far::OtherSubject
                    ? dmXML->ReadSubject(FarSubjectID).Name
                    : far == Far::CoreSubject
                          ? firstText(QStringLiteral("select NAME from KRV3_CORE where ID = ?p"), CoreSubjectID)
                          : QString();
            s.Links.append({kind, 0, unitsOf(s).first()->FullNum, num, name, false, {}});
            table = far == Far::CoreSubject ? QStringLiteral("KRV3_DE_CORELINKS")
                    : far == Far::OwnSet    ? QStringLiteral("KRV3_DE_VPTGLINKS")
                                            : QStringLiteral("KRV3_DE_DELINKS");
            qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, writeSubject(s));
        }
        const qw::test::DbSnapshot before = snapshot(*m_db);
        importAccepted(results, DemoSubject);
        QVERIFY(lastMessage());
        QVERIFY2(lastMessage()->text == QStringLiteral("Импорт завершен"), qPrintable(lastMessage()->text));
        // the one link the file adds, to the twin made first
        const QStringList changes = snapshot(*m_db).changes(before);
        QCOMPARE(changes.size(), 1);
        QVERIFY2(changes[0].startsWith(QLatin1Char('+') + table + QLatin1Char(' ')), qPrintable(changes[0]));
        const QStringList row = changes[0].section(QLatin1Char(' '), 1).split(QStringLiteral(" | "));
        QVERIFY2(row.contains(QString::number(TwinID)) && !row.contains(QStringLiteral("9200000")),
                 qPrintable(changes[0]));
    }

    // The same for the largest planned-results file: into an empty set, then over it
    // replacing every row; one item more is refused before the dialog. Links to another
    // set or to targets find their far ends by number however large that set or the
    // targets' tree is.
    void largestResultsFileImportsInTime_data()
    {
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("results");
        QTest::addColumn<int>("skills");
        QTest::addColumn<int>("links");
        QTest::addColumn<Far>("far");       // what the links lead to; None: the demo's targets and the set itself
        QTest::addColumn<int>("farItems");  // grown by that many items
        const int cap = MaxVptgItems;
        QTest::newRow("folders at the cap") << cap << 0 << 0 << 0 << Far::None << 0;
        QTest::newRow("results at the cap") << 50 << cap - 50 << 0 << 0 << Far::None << 0;
        QTest::newRow("skills at the cap") << 50 << 50 << cap - 100 << 0 << Far::None << 0;
        QTest::newRow("results and links at the cap") << 50 << cap / 2 - 50 << 0 << cap / 2 << Far::None << 0;
        QTest::newRow("results and links into a large other set at the cap")
            << 50 << cap / 2 - 50 << 0 << cap / 2 << Far::OtherSet << 5000;
        QTest::newRow("results and links into a large tree of targets at the cap")
            << 50 << cap / 2 - 50 << 0 << cap / 2 << Far::Targets << 5000;
        QTest::newRow("results, skills and links at the cap")
            << 50 << cap / 4 << cap / 4 << cap / 2 - 50 << Far::None << 0;
        QTest::newRow("one over the cap") << 50 << cap / 4 << cap / 4 << cap / 2 - 49 << Far::None << 0;
    }
    void largestResultsFileImportsInTime()
    {
        QFETCH(int, folders);
        QFETCH(int, results);
        QFETCH(int, skills);
        QFETCH(int, links);
        QFETCH(Far, far);
        QFETCH(int, farItems);
        const bool accepted = folders + results + skills + links <= MaxVptgItems;
        VptgSetFile target;
        QVERIFY(dmXML->ReadVPTGs(DemoSubject, target));
        const QList<Vptg*> demo = resultsOf(target);
        QVERIFY(!demo.isEmpty());
        const int reqTag = demo[0]->ReqTag;
        QStringList targets;
        for (const VptgLink& l : std::as_const(target.Links))
            if (l.Kind == VptgLinkKind::VTG && !targets.contains(l.LinkedNum))
                targets << l.LinkedNum;
        QVERIFY(!targets.isEmpty());
        // the demo's link into the other set names that set's subject and system
        const auto otherSet = std::find_if(target.Links.cbegin(), target.Links.cend(),
                                           [](const VptgLink& l) { return !l.LinkSubjectName.isEmpty(); });
        QVERIFY(otherSet != target.Links.cend());
        const VptgLink farLink = *otherSet;
        QCOMPARE(farLink.LinkSubjectName, dmXML->ReadSubject(FarSubjectID).Name);
        const QStringList farEnds = growFar(far, farItems);
        emptySet(*m_db, target.ID);
        for (int version = 0; version < (accepted ? 2 : 1); ++version) {
            m_answer = file(QStringLiteral("large%1.krv3").arg(version));
            VptgSetFile large = largeResults(target, folders, results, skills, far == Far::None ? links : 0, version,
                                             reqTag, targets);
            if (far != Far::None) {
                const QList<Vptg*> own = resultsOf(large);
                for (int k = 0; k < links; ++k) {
                    VptgLink l = farLink;
                    l.Kind = far == Far::Targets ? VptgLinkKind::VTG : VptgLinkKind::VPTG;
                    l.VPTGNum = own[k % own.size()]->FullNum;
                    l.LinkedNum = farEnds[k % farEnds.size()];
                    l.LinkedName.clear();  // links of the number alone
                    if (far == Far::Targets)
                        l.LinkSubjectName = l.LinkMPName = QString();
                    large.Links.append(l);
                }
            }
            qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry, writeVptgSet(large));
            importInTime(true,
                         accepted ? QString()
                                  : QStringLiteral("больше %1 папок, планируемых результатов, умений и связей")
                                        .arg(MaxVptgItems),
                         QStringLiteral("import %1").arg(version));
            if (QTest::currentTestFailed() || !accepted)
                return;
        }
        // Everything of the second file is there, nothing of the first.
        VptgSetFile now;
        QVERIFY(dmXML->ReadVPTGs(DemoSubject, now));
        QCOMPARE(now.Folders.size(), folders);
        QVERIFY(now.VPTGS.isEmpty());
        int storedResults = 0, storedSkills = 0;
        for (const VptgFolder& f : std::as_const(now.Folders)) {
            QVERIFY2(f.Name.endsWith(QStringLiteral(" (редакция 1)")), qPrintable(f.Name));
            storedResults += int(f.VPTGS.size());
            for (const Vptg& r : f.VPTGS)
                storedSkills += int(r.Concretes.size());
        }
        QCOMPARE(storedResults, results);
        QCOMPARE(storedSkills, skills);
        QCOMPARE(now.Links.size(), links);
    }

    // The own file saved again by a Russian editor, as Windows-1251 saying so or as UTF-16
    // with its byte order mark, reads as the file it was: it changes nothing.
    void ownFileSavedByARussianEditorChangesNothing_data()
    {
        QTest::addColumn<bool>("results");
        QTest::addColumn<bool>("utf16");  // else Windows-1251
        QTest::newRow("subject, windows-1251") << false << false;
        QTest::newRow("subject, UTF-16") << false << true;
        QTest::newRow("planned results, windows-1251") << true << false;
        QTest::newRow("planned results, UTF-16") << true << true;
    }
    void ownFileSavedByARussianEditorChangesNothing()
    {
        QFETCH(bool, results);
        QFETCH(bool, utf16);
        m_answer = file(QStringLiteral("saved.krv3"));
        QByteArray xml;
        if (results) {
            VptgSetFile v;
            QVERIFY(dmXML->ReadVPTGs(DemoSubject, v));
            xml = writeVptgSet(v);
        } else {
            xml = writeSubject(dmXML->ReadSubject(DemoSubject));
        }
        QString text = QString::fromUtf8(xml);
        QVERIFY(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
        QByteArray saved;
        if (utf16) {
            text.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
            saved = QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        } else {
            text.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"windows-1251\""));
            const std::optional<QByteArray> cp1251 = qw::Cp1251::encode(text);
            QVERIFY(cp1251);
            saved = *cp1251;
        }
        qw::ZipArchive::writeSingleEntry(m_answer, results ? VptgEntry : SubjectEntry, saved);
        importChangesNothing(results);
    }

    // A file of another subject: before anything is written the import says whose file it
    // is and where it goes, by name; Cancel writes nothing, and going on counts, in the
    // question about losses, the thematic items and links whose unit or result takes the
    // other subject's content.
    void otherSubjectAsksFirst_data()
    {
        QTest::addColumn<bool>("results");
        QTest::addColumn<bool>("agree");
        QTest::newRow("subject, cancel") << false << false;
        QTest::newRow("subject, continue") << false << true;
        QTest::newRow("planned results, cancel") << true << false;
        QTest::newRow("planned results, continue") << true << true;
    }
    void otherSubjectAsksFirst()
    {
        QFETCH(bool, results);
        QFETCH(bool, agree);
        constexpr int Other = 10009;
        m_answer = file(QStringLiteral("other.krv3"));
        QString from, to;
        if (results) {
            dmXML->ExportVPTGs(DemoSubject);
            VptgSetFile a, b;
            QVERIFY(dmXML->ReadVPTGs(DemoSubject, a) && dmXML->ReadVPTGs(Other, b));
            from = a.SubjectName;
            to = b.SubjectName;
        } else {
            dmXML->ExportSubject(DemoSubject);
            from = dmXML->ReadSubject(DemoSubject).Name;
            to = dmXML->ReadSubject(Other).Name;
        }
        QVERIFY(from != to);
        const qw::test::DbSnapshot before = snapshot(*m_db);
        qw::Messages::setPromptHandler([&](const qw::Prompt& p) {
            m_messages << p;
            if (p.buttons.testFlag(QMessageBox::Cancel))
                return int(agree ? QMessageBox::Ok : QMessageBox::Cancel);
            return int(QMessageBox::Ok);
        });
        importAccepted(results, Other);
        QVERIFY(!m_messages.isEmpty());
        const QString question = m_messages[0].text;
        QVERIFY2(question.contains(QStringLiteral("«%1»").arg(from)) && question.contains(QStringLiteral("«%1»").arg(to)),
                 qPrintable(question));
        QVERIFY(m_messages[0].buttons.testFlag(QMessageBox::Cancel));
        if (!agree) {
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(m_reloads, 0);
            EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
            return;
        }
        QVERIFY(m_messages.size() >= 3);
        QVERIFY2(m_messages[1].text.contains(QStringLiteral("Изменят смысл")), qPrintable(m_messages[1].text));
        QVERIFY2(m_messages.last().text.startsWith(QStringLiteral("Импорт завершен")), qPrintable(m_messages.last().text));
    }

    // The linked subject of the exemplary programme that a file names may not be in this
    // database: the subject's links to the exemplary programme stay as they are, and the
    // closing message says why.
    void foreignExemplarySubjectKeepsLinks()
    {
        SubjectFile s = dmXML->ReadSubject(DemoSubject);
        QVERIFY(s.SbjLinkID);
        QVERIFY(std::any_of(s.Links.cbegin(), s.Links.cend(), [](const DELink& l) { return l.Kind == DELinkKind::Sbj; }));
        s.SbjLinkID = 424242;
        m_answer = file(QStringLiteral("foreign.krv3"));
        qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, writeSubject(s));
        const qw::test::DbSnapshot before = snapshot(*m_db);
        runFromTree<TfrmKrv3ImportSubject>([] { return dmXML->ImportSubject(DemoSubject); },
                                           [](TfrmKrv3ImportSubject* d) { d->accept(); });
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].text.startsWith(QStringLiteral("Импорт завершен")) &&
                     m_messages[0].text.contains(QStringLiteral("424242")),
                 qPrintable(m_messages[0].text));
        EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
    }

    // Sections numbered 0 come only from files, and have their parent's full number. A
    // second one under the same parent cannot be stored beside the first: it is left out
    // and listed, never nested into the first. A section inside one has the full number of
    // a section of the subject, and its units those of that section's units: they are new
    // rows, and no row that stays moves or changes. A new section that follows a 0-section
    // of its parent has the 0-section's full number as its parent's: it goes where the file
    // names it, beside the 0-section.
    void sectionsNumberedZero_data()
    {
        QTest::addColumn<bool>("nested");  // one 0-section with a section inside, before the others
        QTest::addColumn<bool>("byId");    // the file names parents by identifier
        QTest::addColumn<bool>("inSection"); // a 0-section in the first section, a new section of it after
        QTest::newRow("two under the subject") << false << true << false;
        QTest::newRow("two under the subject, older file") << false << false << false;
        QTest::newRow("a section inside one") << true << true << false;
        QTest::newRow("a section after one, same parent") << false << true << true;
    }
    void sectionsNumberedZero()
    {
        QFETCH(bool, nested);
        QFETCH(bool, byId);
        QFETCH(bool, inSection);
        SubjectFile s = dmXML->ReadSubject(DemoSubject);
        QVERIFY(!s.Paras.isEmpty() && !s.Paras[0].DEs.isEmpty());
        QCOMPARE(s.Paras[0].ParentFullNum, s.FullNum);
        for (SubjectPara& p : s.Paras)
            if (!byId)
                p.ParentID.reset();
        SubjectPara zero;
        zero.ID = 900001;
        zero.Name = QStringLiteral("Без номера");
        zero.Num = 0;
        zero.EduStage = s.Paras[0].EduStage;
        zero.EduLevel = s.Paras[0].EduLevel;
        zero.FullNum = s.FullNum;
        zero.ParentFullNum = s.FullNum;
        if (byId)
            zero.ParentID = DemoSubject;
        SubjectDE unit = s.Paras[0].DEs[0];
        unit.ID = 900003;
        unit.Name = QStringLiteral("единица из файла");
        if (nested) {
            // 0-section, then a section of the first section's number inside it, holding
            // a unit of the number of that section's first unit: all before that section.
            SubjectPara inner = s.Paras[0];
            inner.ID = 900002;
            inner.Name = QStringLiteral("Раздел внутри");
            inner.ParentID = zero.ID;
            inner.DEs = {unit};
            s.Paras.insert(0, inner);
            s.Paras.insert(0, zero);
        } else if (inSection) {
            // After everything: the 0-section in the first section, then a new section of
            // the first section holding one new unit.
            const SubjectPara& first = s.Paras[0];
            zero.FullNum = first.FullNum;
            zero.ParentFullNum = first.FullNum;
            zero.ParentID = first.ID;
            SubjectPara after = zero;
            after.ID = 900002;
            after.Name = QStringLiteral("После раздела без номера");
            after.Num = 98;
            after.FullNum = first.FullNum + QStringLiteral(".98");
            unit.Num = 99;
            unit.FullNum = after.FullNum + QStringLiteral(".99");
            after.DEs = {unit};
            s.Paras.append(zero);
            s.Paras.append(after);
        } else {
            unit.Num = 99;
            unit.FullNum = s.FullNum + QStringLiteral(".99");
            zero.DEs = {unit};
            s.Paras.append(zero);
            zero.ID = 900002;
            zero.Name = QStringLiteral("Второй без номера");
            unit.ID = 900004;
            zero.DEs = {unit};
            s.Paras.append(zero);
        }
        m_answer = file(QStringLiteral("zero.krv3"));
        qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, writeSubject(s));
        const qw::test::DbSnapshot before = snapshot(*m_db);
        runFromTree<TfrmKrv3ImportSubject>([] { return dmXML->ImportSubject(DemoSubject); },
                                           [](TfrmKrv3ImportSubject* d) { d->accept(); });
        QCOMPARE(m_messages.size(), 1);
        const QString text = m_messages.last().text;
        QVERIFY2(text.startsWith(QStringLiteral("Импорт завершен")), qPrintable(text));
        if (!nested && !inSection)
            QVERIFY2(text.contains(QStringLiteral("Второй без номера")) && text.contains(QStringLiteral("номером 0")),
                     qPrintable(text));

        const qw::test::DbDiff d = snapshot(*m_db).diff(before);
        for (const auto& [table, added] :
             {std::pair{"KRV3_EDUTREE", nested || inSection ? 2 : 1}, std::pair{"KRV3_DE", 1}}) {
            const qw::test::TableDiff t = d.table(QLatin1String(table));
            QVERIFY2(t.removed.isEmpty() && t.changed.isEmpty(), qPrintable(d.text()));
            QVERIFY2(t.added.size() == added, qPrintable(d.text()));
        }
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV3_EDUTREE where PARENTID = %1 and NUM = 0")
                                      .arg(DemoSubject)),
                 inSection ? 0 : 1);
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV3_EDUTREE c join KRV3_EDUTREE z on "
                                                 "z.ID = c.PARENTID where z.NUM = 0 and z.ROOTID = %1")
                                      .arg(DemoSubject)),
                 nested ? 1 : 0);
    }

    // A unit or planned result the file no longer has goes only when the user agrees to
    // what goes with it: the question counts the thematic items and links and names the
    // row; Cancel writes nothing, Continue removes exactly that.
    void lossesAreAskedFirst_data()
    {
        QTest::addColumn<bool>("result");  // a planned result goes rather than a unit
        QTest::addColumn<bool>("agree");
        QTest::newRow("unit, cancel") << false << false;
        QTest::newRow("unit, continue") << false << true;
        QTest::newRow("planned result, cancel") << true << false;
        QTest::newRow("planned result, continue") << true << true;
    }
    void lossesAreAskedFirst()
    {
        QFETCH(bool, result);
        QFETCH(bool, agree);
        // What refers to the row: a table (with what makes a row of it a reference) and the
        // condition that names the row. Thematic items that name a unit go with it; those
        // that name a planned result only lose the link.
        struct Source {
            const char* table;
            const char* row;
        };
        const QList<Source> itemSources = result ? QList<Source>{}
                                                 : QList<Source>{{"KRV_THEMEITEMS where 1 = 1", "DEID = %1"}};
        const QList<Source> linkSources =
            result ? QList<Source>{{"KRV_THEMEITEMS where COMPETID is not null", "COMPETID = %1"},
                                   {"KRV3_DE_VPTGLINKS where 1 = 1", "VPTGID = %1"},
                                   {"KRV3_VPTG_SRLINKS where 1 = 1", "VPTGID = %1"},
                                   {"KRV3_VPTG_VTGLINKS where 1 = 1", "VPTGID = %1"},
                                   {"KRV3_VPTG_VPTGLINKS where 1 = 1", "VPTGID = %1 or VPTGIDLINK = %1"}}
                   : QList<Source>{{"KRV3_DE_DELINKS where 1 = 1", "DEID = %1 or DEIDLINK = %1"},
                                   {"KRV3_MP_DELINKS where 1 = 1", "DEID = %1 or BASEDEID = %1"},
                                   {"KRV3_DE_VPTGLINKS where 1 = 1", "DEID = %1"},
                                   {"KRV3_DE_CORELINKS where 1 = 1", "DEID = %1"}};
        const auto total = [](const QList<Source>& sources, int row) {
            int n = 0;
            for (const Source& src : sources)
                n += krv3test::scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(src.table)) +
                                      (row < 0 ? QString() : QStringLiteral(" and (%1)").arg(QString::fromLatin1(src.row).arg(row))));
            return n;
        };
        const QString rows = result ? QStringLiteral("KRV3_VPTG") : QStringLiteral("KRV3_DE");
        const int row = krv3test::scalar(
            result ? QStringLiteral("select first 1 l.VPTGID from KRV3_DE_VPTGLINKS l join KRV3_VPTG v on v.ID = l.VPTGID "
                                    "join KRV3_VPTGSETS s on s.ID = v.SETID where s.SUBJECTID = %1 group by l.VPTGID "
                                    "order by count(*) desc")
                         .arg(DemoSubject)
                   : QStringLiteral("select first 1 i.DEID from KRV_THEMEITEMS i join KRV3_DE d on d.ID = i.DEID join "
                                    "KRV3_EDUTREE t on t.ID = d.TREEID where t.ROOTID = %1 group by i.DEID "
                                    "order by count(*) desc")
                         .arg(DemoSubject));
        const int items = total(itemSources, row);
        const int links = total(linkSources, row);
        QVERIFY(links > 0 && (result || items > 0));
        // Sub-items of the thematic items go with them, and are named.
        const int subItems = result ? 0
                                    : krv3test::scalar(QStringLiteral("select count(*) from KRV_THEMESUBITEMS s join "
                                                                      "KRV_THEMEITEMS i on i.ITEMID = s.ITEMID where i.DEID = %1")
                                                           .arg(row));
        const QString subItem = firstText(QStringLiteral("select first 1 s.NAME from KRV_THEMESUBITEMS s join KRV_THEMEITEMS i "
                                                         "on i.ITEMID = s.ITEMID where i.DEID = %1")
                                              .arg(result ? -1 : row));
        QVERIFY(result || subItems > 0);

        // The file as exported, without the row and the links that name it.
        QString gone;
        m_answer = file(QStringLiteral("less.krv3"));
        if (result) {
            VptgSetFile v;
            QVERIFY(dmXML->ReadVPTGs(DemoSubject, v));
            QList<QList<Vptg>*> lists{&v.VPTGS};
            for (VptgFolder& f : v.Folders)
                lists << &f.VPTGS;
            for (QList<Vptg>* list : std::as_const(lists)) {
                for (const Vptg& r : std::as_const(*list))
                    if (r.ID == row)
                        gone = r.FullNum;
                list->removeIf([&](const Vptg& r) { return r.ID == row; });
            }
            v.Links.removeIf([&](const VptgLink& l) {
                return l.VPTGNum == gone || (l.Kind == VptgLinkKind::VPTG && l.LinkedNum == gone);
            });
            qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry, writeVptgSet(v));
        } else {
            SubjectFile s = dmXML->ReadSubject(DemoSubject);
            QList<QList<SubjectDE>*> lists{&s.DEs};
            for (SubjectPara& p : s.Paras)
                lists << &p.DEs;
            for (QList<SubjectDE>* list : std::as_const(lists)) {
                for (const SubjectDE& d : std::as_const(*list))
                    if (d.ID == row)
                        gone = d.FullNum;
                list->removeIf([&](const SubjectDE& d) { return d.ID == row; });
            }
            s.Links.removeIf([&](const DELink& l) { return l.DENum == gone || l.LinkedNum == gone; });
            qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, writeSubject(s));
        }
        QVERIFY(!gone.isEmpty());

        const qw::test::DbSnapshot before = snapshot(*m_db);
        const int rowsBefore = krv3test::scalar(QStringLiteral("select count(*) from ") + rows);
        const int itemsBefore = total(itemSources, -1);
        const int linksBefore = total(linkSources, -1);
        qw::Messages::setPromptHandler([&](const qw::Prompt& p) {
            m_messages << p;
            if (p.buttons.testFlag(QMessageBox::Cancel))
                return int(agree ? QMessageBox::Ok : QMessageBox::Cancel);
            return int(QMessageBox::Ok);
        });
        importAccepted(result, DemoSubject);
        QVERIFY(!m_messages.isEmpty());
        const qw::Prompt& question = m_messages[0];
        QVERIFY2(question.text.contains(
                     QStringLiteral("будут удалены: %1 элементов тематических планов (и %2 их подпунктов), %3 связей")
                         .arg(items)
                         .arg(subItems)
                         .arg(links)),
                 qPrintable(question.text));
        QVERIFY2(question.text.contains(gone), qPrintable(question.text));
        QVERIFY2(question.text.contains(QStringLiteral("«%1»").arg(subItem)) || result, qPrintable(question.text));
        QCOMPARE(question.okText, QStringLiteral("Продолжить"));
        QCOMPARE(question.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        if (!agree) {
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(m_reloads, 0);
            EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
            return;
        }
        QCOMPARE(m_messages.last().text, QStringLiteral("Импорт завершен"));
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from ") + rows), rowsBefore - 1);
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from %1 where ID = %2").arg(rows).arg(row)), 0);
        QCOMPARE(total(itemSources, -1), itemsBefore - items);
        QCOMPARE(total(linkSources, -1), linksBefore - links);
    }

    // A file from another school's database: an item whose parallel, level or group the
    // target lacks is left out and listed by its number and name; the rest comes in.
    void itemsTheTargetCannotPlaceAreListed()
    {
        SubjectFile s = dmXML->ReadSubject(DemoSubject);
        QVERIFY(s.Paras.size() > 1);
        SubjectDE& odd = s.Paras[0].DEs[0];
        odd.ParallelID = 777;
        SubjectPara& leaf = s.Paras.last();  // the last section has none below it
        leaf.EduLevel = 9;
        const int total = int(unitsOf(s).size());
        m_answer = file(QStringLiteral("other.krv3"));
        qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, writeSubject(s));
        // Into another subject, empty so far, of the same system.
        krv3test::exec(QStringLiteral("insert into KRV3_EDUTREE (ID, PARENTID, ROOTID, NUM, NAME, ITEMTYPE, NODETYPE, "
                                      "EDUSTAGEID, EDULEVELID, METAPROGRAMID) select 99002, null, 99002, 99, 'Пустой', 1, "
                                      "1, EDUSTAGEID, EDULEVELID, METAPROGRAMID from KRV3_EDUTREE where ID = %1")
                           .arg(DemoSubject));
        runFromTree<TfrmKrv3ImportSubject>([] { return dmXML->ImportSubject(99002); },
                                           [](TfrmKrv3ImportSubject* d) { d->accept(); });
        const QString text = lastMessage()->text;
        QVERIFY2(text.startsWith(QStringLiteral("Импорт завершен")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("«%1 %2»: в базе нет параллели 777").arg(odd.FullNum, odd.Name)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("«%1 %2»").arg(leaf.FullNum, leaf.Name)), qPrintable(text));
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV3_DE d join KRV3_EDUTREE t on t.ID = d.TREEID "
                                                 "where t.ROOTID = 99002")),
                 total - 1 - int(leaf.DEs.size()));

        VptgSetFile v;
        QVERIFY(dmXML->ReadVPTGs(DemoSubject, v));
        QVERIFY(!v.VPTGS.isEmpty() || !v.Folders.isEmpty());
        QList<Vptg>& list = v.VPTGS.isEmpty() ? v.Folders[0].VPTGS : v.VPTGS;
        QVERIFY(list.size() > 1);
        list[0].BlummID = 99;
        list[1].EduLevelID = 9;
        int results = int(v.VPTGS.size());
        for (const VptgFolder& f : std::as_const(v.Folders))
            results += int(f.VPTGS.size());
        m_answer = file(QStringLiteral("other-vptgs.krv3"));
        qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry, writeVptgSet(v));
        krv3test::exec(QStringLiteral("insert into KRV3_VPTGSETS (ID, NAME, EDUSTAGEID, SUBJECTID) select 99003, NAME, "
                                      "EDUSTAGEID, 99002 from KRV3_VPTGSETS where ID = %1")
                           .arg(v.ID));
        runFromTree<TfrmKrv3ImportVPTG>([] { return dmXML->ImportVPTGs(99002); }, [](TfrmKrv3ImportVPTG* d) { d->accept(); });
        const QString vtext = lastMessage()->text;
        QVERIFY2(vtext.contains(QStringLiteral("«%1 %2»: в базе нет уровня результата 99").arg(list[0].FullNum, list[0].Name)),
                 qPrintable(vtext));
        QVERIFY2(vtext.contains(QStringLiteral("«%1 %2»: в базе нет уровня включения 9").arg(list[1].FullNum, list[1].Name)),
                 qPrintable(vtext));
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV3_VPTG where SETID = 99003")), results - 2);
    }

    // A file's system identifier names a system of the database it came from: links to
    // other subjects of a system are looked for in the target subject's own system.
    void linksToOtherSubjectsAreFoundInTheTargetsSystem()
    {
        SubjectFile s = dmXML->ReadSubject(DemoSubject);
        QCOMPARE(s.MPType.value_or(0), 1);
        const QStringList before = subjectLinks(s);
        QVERIFY(std::any_of(s.Links.cbegin(), s.Links.cend(), [](const DELink& l) { return l.Kind == DELinkKind::EXDE; }));
        s.MPID = 424242;
        m_answer = file(QStringLiteral("system.krv3"));
        qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, writeSubject(s));
        runFromTree<TfrmKrv3ImportSubject>([] { return dmXML->ImportSubject(DemoSubject); },
                                           [](TfrmKrv3ImportSubject* d) { d->accept(); });
        QCOMPARE(lastMessage()->text, QStringLiteral("Импорт завершен"));
        QCOMPARE(subjectLinks(dmXML->ReadSubject(DemoSubject)), before);
    }

    // A link neither of whose ends is found is not a link of a result with itself.
    void linksWithoutEndsSaySo()
    {
        m_answer = file(QStringLiteral("ends.krv3"));
        qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry,
                                         "<KRV3_VptgSet><Links_VPTG_VPTG><Link_VPTG_VPTG VPTGNum=\"8.8\" "
                                         "LinkVPTGNum=\"9.9\"/></Links_VPTG_VPTG></KRV3_VptgSet>");
        runFromTree<TfrmKrv3ImportVPTG>([] { return dmXML->ImportVPTGs(DemoSubject); },
                                        [](TfrmKrv3ImportVPTG* d) {
                                            d->cbImportVPTG->setChecked(false);
                                            d->accept();
                                        });
        const QString text = lastMessage()->text;
        QVERIFY2(text.contains(QStringLiteral("«8.8» — «9.9»: не найден конец связи")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("с самим собой")));
    }

    // A link to a planned result of another set names that set's subject: when no set of
    // that name is here, the link is listed and no other result takes its place (in the
    // file's own set a result of the same number may well exist).
    void linkToASetNotHereIsListed()
    {
        VptgSetFile v;
        QVERIFY(dmXML->ReadVPTGs(DemoSubject, v));
        auto far = std::find_if(v.Links.begin(), v.Links.end(), [](const VptgLink& l) { return !l.LinkSubjectName.isEmpty(); });
        QVERIFY(far != v.Links.end());
        far->LinkSubjectName = QStringLiteral("Предмет другой школы");
        const VptgLink gone = *far;
        m_answer = file(QStringLiteral("far.krv3"));
        qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry, writeVptgSet(v));
        const qw::test::DbSnapshot before = snapshot(*m_db);
        runFromTree<TfrmKrv3ImportVPTG>([] { return dmXML->ImportVPTGs(DemoSubject); },
                                        [](TfrmKrv3ImportVPTG* d) { d->accept(); });
        const QString text = lastMessage()->text;
        QVERIFY2(text.contains(QStringLiteral("«%1» — «%2» («Предмет другой школы»): не найден конец связи")
                                   .arg(gone.VPTGNum, gone.LinkedNum)),
                 qPrintable(text));
        const qw::test::DbDiff d = snapshot(*m_db).diff(before);
        QCOMPARE(d.tableNames(), QStringList{QStringLiteral("KRV3_VPTG_VPTGLINKS")});
        QVERIFY2(d.table(QStringLiteral("KRV3_VPTG_VPTGLINKS")).added.isEmpty() &&
                     d.table(QStringLiteral("KRV3_VPTG_VPTGLINKS")).removed.size() == 1,
                 qPrintable(d.text()));
    }

    // A school's own file after its numbering moved (an item inserted at number 1 of a
    // folder, or two items swapped): every kept row follows its text, so only the numbers and
    // the new row change, and no thematic item or link comes to mean another item. Nothing
    // changes meaning, so nothing is asked.
    void renumberedContentKeepsItsReferences_data()
    {
        QTest::addColumn<bool>("results");
        QTest::addColumn<bool>("insert");  // a new item at number 1; else the first two swap
        QTest::newRow("unit inserted at 1") << false << true;
        QTest::newRow("units swapped") << false << false;
        QTest::newRow("planned result inserted at 1") << true << true;
        QTest::newRow("planned results swapped") << true << false;
    }
    void renumberedContentKeepsItsReferences()
    {
        QFETCH(bool, results);
        QFETCH(bool, insert);
        m_answer = file(QStringLiteral("moved.krv3"));
        // The folder whose items thematic plans and links name most.
        const int folder = krv3test::scalar(
            results ? QStringLiteral("select first 1 f.ID from KRV3_VPTGFOLDERS f join KRV3_VPTGSETS s on s.ID = f.SETID "
                                     "where s.SUBJECTID = %1 and (select count(*) from KRV3_VPTG v where v.FOLDERID = "
                                     "f.ID) >= 3 order by (select count(*) from KRV3_DE_VPTGLINKS l join KRV3_VPTG v on "
                                     "v.ID = l.VPTGID where v.FOLDERID = f.ID) desc, f.ID")
                          .arg(DemoSubject)
                    : QStringLiteral("select first 1 t.ID from KRV3_EDUTREE t where t.ROOTID = %1 and (select count(*) "
                                     "from KRV3_DE d where d.TREEID = t.ID) >= 3 order by (select count(*) from "
                                     "KRV_THEMEITEMS i join KRV3_DE d on d.ID = i.DEID where d.TREEID = t.ID) desc, t.ID")
                          .arg(DemoSubject));
        const QString table = results ? QStringLiteral("KRV3_VPTG") : QStringLiteral("KRV3_DE");
        const int references = krv3test::scalar(
            results ? QStringLiteral("select count(*) from KRV3_DE_VPTGLINKS l join KRV3_VPTG v on v.ID = l.VPTGID "
                                     "where v.FOLDERID = %1").arg(folder)
                    : QStringLiteral("select count(*) from KRV_THEMEITEMS i join KRV3_DE d on d.ID = i.DEID "
                                     "where d.TREEID = %1").arg(folder));
        QVERIFY(references > 0);

        int moved = 0;
        QHash<QString, QString> map;
        const auto plan = [&](const QList<std::pair<QString, int>>& Items) {  // full number, number
            QVERIFY(Items.size() >= 3);
            if (insert) {
                for (const auto& [full, num] : Items)
                    map.insert(full, withNum(full, num + 1));
            } else {
                map.insert(Items[0].first, Items[1].first);
                map.insert(Items[1].first, Items[0].first);
            }
            moved = int(map.size());
        };
        if (results) {
            VptgSetFile v;
            QVERIFY(dmXML->ReadVPTGs(DemoSubject, v));
            auto f = std::find_if(v.Folders.begin(), v.Folders.end(), [&](const VptgFolder& x) { return x.ID == folder; });
            QVERIFY(f != v.Folders.end());
            QList<std::pair<QString, int>> items;
            for (const Vptg& r : std::as_const(f->VPTGS))
                items.append({r.FullNum, r.Num});
            plan(items);
            const Vptg first = f->VPTGS[0];
            renumber(v, map);
            if (insert)
                f->VPTGS.prepend({std::nullopt, QStringLiteral("Новый результат"), withNum(first.FullNum, 1), 1,
                                  std::nullopt, first.EduLevelID, first.ReqTag, {}});
            qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry, writeVptgSet(v));
        } else {
            SubjectFile s = dmXML->ReadSubject(DemoSubject);
            auto p = std::find_if(s.Paras.begin(), s.Paras.end(), [&](const SubjectPara& x) { return x.ID == folder; });
            QVERIFY(p != s.Paras.end());
            QList<std::pair<QString, int>> items;
            for (const SubjectDE& d : std::as_const(p->DEs))
                items.append({d.FullNum, d.Num});
            plan(items);
            const SubjectDE first = p->DEs[0];
            renumber(s, map);
            if (insert)
                p->DEs.prepend({std::nullopt, QStringLiteral("Новая единица"), withNum(first.FullNum, 1), 1,
                                first.ParallelID, first.EduLevel, 1});
            qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, writeSubject(s));
        }

        const qw::test::DbSnapshot before = snapshot(*m_db);
        importAccepted(results, DemoSubject);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].text == QStringLiteral("Импорт завершен"), qPrintable(m_messages[0].text));
        const qw::test::DbDiff d = snapshot(*m_db).diff(before);
        QVERIFY2(d.tableNames() == QStringList{table}, qPrintable(d.text()));
        const qw::test::TableDiff t = d.table(table);
        QVERIFY2(t.added.size() == (insert ? 1 : 0) && t.removed.isEmpty() && t.changed.size() == moved,
                 qPrintable(d.text()));
        const QStringList beyond = changedBeyond(before, d, table, {QStringLiteral("NUM")});
        QVERIFY2(beyond.isEmpty(), qPrintable(beyond.join(QLatin1Char('\n'))));
    }

    // A kept text edited in the file: thematic items and links that name the row will mean
    // the new text, so the import asks first, whoever's file it is, counting them in its
    // "Изменят смысл" line. Cancel writes nothing; going on changes that text alone.
    void editedTextAsksFirst_data()
    {
        QTest::addColumn<bool>("results");
        QTest::addColumn<bool>("agree");
        QTest::newRow("unit, cancel") << false << false;
        QTest::newRow("unit, continue") << false << true;
        QTest::newRow("planned result, cancel") << true << false;
        QTest::newRow("planned result, continue") << true << true;
    }
    void editedTextAsksFirst()
    {
        QFETCH(bool, results);
        QFETCH(bool, agree);
        m_answer = file(QStringLiteral("edited.krv3"));
        const int row = krv3test::scalar(
            results ? QStringLiteral("select first 1 l.VPTGID from KRV3_DE_VPTGLINKS l join KRV3_VPTG v on v.ID = l.VPTGID "
                                     "join KRV3_VPTGSETS s on s.ID = v.SETID where s.SUBJECTID = %1 group by l.VPTGID "
                                     "order by count(*) desc").arg(DemoSubject)
                    : QStringLiteral("select first 1 i.DEID from KRV_THEMEITEMS i join KRV3_DE d on d.ID = i.DEID join "
                                     "KRV3_EDUTREE t on t.ID = d.TREEID where t.ROOTID = %1 group by i.DEID "
                                     "order by count(*) desc").arg(DemoSubject));
        const int items = krv3test::scalar(
            QStringLiteral("select count(*) from KRV_THEMEITEMS where %1 = %2").arg(results ? "COMPETID" : "DEID").arg(row));
        QString full;
        if (results) {
            VptgSetFile v;
            QVERIFY(dmXML->ReadVPTGs(DemoSubject, v));
            for (Vptg* r : resultsOf(v))
                if (r->ID == row) {
                    r->Name += QStringLiteral(" (изменено)");
                    full = r->FullNum;
                }
            qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry, writeVptgSet(v));
        } else {
            SubjectFile s = dmXML->ReadSubject(DemoSubject);
            for (SubjectDE* d : unitsOf(s))
                if (d->ID == row) {
                    d->Name += QStringLiteral(" (изменено)");
                    full = d->FullNum;
                }
            qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, writeSubject(s));
        }
        QVERIFY(!full.isEmpty());
        const qw::test::DbSnapshot before = snapshot(*m_db);
        qw::Messages::setPromptHandler([&](const qw::Prompt& p) {
            m_messages << p;
            if (p.buttons.testFlag(QMessageBox::Cancel))
                return int(agree ? QMessageBox::Ok : QMessageBox::Cancel);
            return int(QMessageBox::Ok);
        });
        importAccepted(results, DemoSubject);
        QVERIFY(!m_messages.isEmpty());
        const QString question = m_messages[0].text;
        QVERIFY2(question.contains(QStringLiteral("Изменят смысл")) && question.contains(full) &&
                     question.contains(QStringLiteral(": %1 элементов тематических планов").arg(items)),
                 qPrintable(question));
        // nothing is deleted: the question has no list of deletions, not even its heading
        QVERIFY2(!question.contains(QStringLiteral("удалены")) && !question.contains(QStringLiteral("Удаляемые")),
                 qPrintable(question));
        if (!agree) {
            QCOMPARE(m_messages.size(), 1);
            EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
            return;
        }
        QCOMPARE(m_messages.last().text, QStringLiteral("Импорт завершен"));
        const QString table = results ? QStringLiteral("KRV3_VPTG") : QStringLiteral("KRV3_DE");
        const qw::test::DbDiff d = snapshot(*m_db).diff(before);
        QVERIFY2(d.tableNames() == QStringList{table} && d.table(table).changed.size() == 1, qPrintable(d.text()));
        QVERIFY(changedBeyond(before, d, table, {QStringLiteral("NAME")}).isEmpty());
    }

    // Two items of one parent that share a number (a database from before numbers were kept
    // unique keeps opening): the import tells them apart by text, so their own file changes
    // nothing, and it lists the links whose end the number cannot tell, keeping them as
    // stored. Rebuilt into an emptied subject or set, such links are left out and listed:
    // none goes to the other item of the number.
    void equalNumbersAreToldApartByText_data()
    {
        QTest::addColumn<bool>("results");
        QTest::addColumn<bool>("emptied");
        // A unit of a section numbered 0 and a unit directly under the subject: the section
        // adds nothing to the full number, so both have the same one.
        QTest::addColumn<bool>("zeroSection");
        QTest::newRow("units, own file") << false << false << false;
        QTest::newRow("units, emptied subject") << false << true << false;
        QTest::newRow("units beside a section numbered 0, own file") << false << false << true;
        QTest::newRow("units beside a section numbered 0, emptied subject") << false << true << true;
        QTest::newRow("planned results, own file") << true << false << false;
        QTest::newRow("planned results, emptied set") << true << true << false;
    }
    void equalNumbersAreToldApartByText()
    {
        QFETCH(bool, results);
        QFETCH(bool, emptied);
        QFETCH(bool, zeroSection);
        // The links of a row (x), whichever end it is.
        const QString links =
            results ? QStringLiteral("((select count(*) from KRV3_VPTG_VPTGLINKS l where l.VPTGID = %1 or l.VPTGIDLINK = %1) "
                                     "+ (select count(*) from KRV3_VPTG_VTGLINKS l where l.VPTGID = %1))")
                    : QStringLiteral("((select count(*) from KRV3_DE_DELINKS l where l.DEID = %1 or l.DEIDLINK = %1) + "
                                     "(select count(*) from KRV3_DE_VPTGLINKS l where l.DEID = %1) + (select count(*) from "
                                     "KRV3_DE_CORELINKS l where l.DEID = %1) + (select count(*) from KRV3_MP_DELINKS l "
                                     "where l.DEID = %1 or l.BASEDEID = %1))");
        // Rows of the subject (or its set) and their parent column.
        const QString rows =
            results ? QStringLiteral("KRV3_VPTG %2 join KRV3_VPTGSETS s on s.ID = %2.SETID where s.SUBJECTID = %1")
                    : QStringLiteral("KRV3_DE %2 join KRV3_EDUTREE t on t.ID = %2.TREEID where t.ROOTID = %1");
        const QString parent = results ? QStringLiteral("FOLDERID") : QStringLiteral("TREEID");
        const QString table = results ? QStringLiteral("KRV3_VPTG") : QStringLiteral("KRV3_DE");
        // B, with the most links, beside A, with the fewest.
        const int b = krv3test::scalar(QStringLiteral("select first 1 b.ID from %1 and exists (select 1 from %2 a where "
                                                      "a.%3 = b.%3 and a.ID <> b.ID) order by %4 desc, b.ID")
                                           .arg(rows.arg(DemoSubject).arg(QStringLiteral("b")), table, parent,
                                                links.arg(QStringLiteral("b.ID"))));
        const int a = krv3test::scalar(QStringLiteral("select first 1 a.ID from %1 a where a.%2 = (select %2 from %1 "
                                                      "where ID = %3) and a.ID <> %3 order by %4, a.ID")
                                           .arg(table, parent)
                                           .arg(b)
                                           .arg(links.arg(QStringLiteral("a.ID"))));
        QVERIFY(krv3test::scalar(QStringLiteral("select %1 from RDB$DATABASE").arg(links.arg(b))) > 0);
        if (zeroSection) {
            ownerExec(*m_db, QStringLiteral("insert into KRV3_EDUTREE (ID, PARENTID, ROOTID, NUM, NAME, ITEMTYPE, NODETYPE, "
                                            "EDUSTAGEID, EDULEVELID) select 99201, ID, ID, 0, 'Без номера', 3, 2, "
                                            "EDUSTAGEID, EDULEVELID from KRV3_EDUTREE where ID = %1")
                                 .arg(DemoSubject));
            ownerExec(*m_db, QStringLiteral("update KRV3_DE set TREEID = 99201, NUM = 1 where ID = %1").arg(b));
            ownerExec(*m_db, QStringLiteral("update KRV3_DE set TREEID = %1, NUM = 1 where ID = %2").arg(DemoSubject).arg(a));
        } else {
            ownerExec(*m_db, QStringLiteral("update %1 set NUM = (select NUM from %1 where ID = %2) where ID = %3")
                                 .arg(table)
                                 .arg(a)
                                 .arg(b));
        }
        const QString nameA = firstText(QStringLiteral("select NAME from %1 where ID = %2").arg(table).arg(a));

        m_answer = file(QStringLiteral("equal.krv3"));
        if (results)
            dmXML->ExportVPTGs(DemoSubject);
        else
            dmXML->ExportSubject(DemoSubject);
        if (emptied) {
            if (results) {
                VptgSetFile v;
                QVERIFY(dmXML->ReadVPTGs(DemoSubject, v));
                emptySet(*m_db, v.ID);
            } else {
                emptySubject(*m_db, DemoSubject);
            }
        }
        const qw::test::DbSnapshot before = snapshot(*m_db);
        importAccepted(results, DemoSubject);
        const QString text = m_messages.last().text;
        if (!emptied) {
            EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
            QCOMPARE(m_messages.size(), 1);
        } else {
            const int newA = firstText(QStringLiteral("select first 1 x.ID from %1 and x.NAME = ?p")
                                           .arg(rows.arg(DemoSubject).arg(QStringLiteral("x"))),
                                       nameA)
                                 .toInt();
            QVERIFY(newA > 0);
            QCOMPARE(krv3test::scalar(QStringLiteral("select %1 from RDB$DATABASE").arg(links.arg(newA))), 0);
        }
        QVERIFY2(text.startsWith(QStringLiteral("Импорт завершен")) && text.contains(QStringLiteral("их не различить")) &&
                     text.contains(emptied ? QStringLiteral("не восстановлена") : QStringLiteral("оставлена как была")),
                 qPrintable(text));
    }

    // A kept planned result whose file has fewer or more concrete skills: each kept skill
    // takes the file's skill of its place, those beyond the file's go, the file's beyond the
    // stored ones are added; nothing else changes.
    void keptResultSkillsFollowTheFile_data()
    {
        QTest::addColumn<int>("delta");
        QTest::newRow("one skill fewer") << -1;
        QTest::newRow("one skill more") << 1;
        QTest::newRow("all but one") << -100;
        QTest::newRow("listed in another order") << 0;
    }
    void keptResultSkillsFollowTheFile()
    {
        QFETCH(int, delta);
        const int id = krv3test::scalar(
            QStringLiteral("select first 1 v.ID from KRV3_VPTG v join KRV3_VPTGSETS s on s.ID = v.SETID where s.SUBJECTID "
                           "= %1 order by (select count(*) from KRV3_VPTGCONCRETE c where c.VPTGID = v.ID) desc, v.ID")
                .arg(DemoSubject));
        // Four skills at least, so that one fewer and all but one differ.
        for (int i = 1; i <= 2; ++i)
            ownerExec(*m_db, QStringLiteral("insert into KRV3_VPTGCONCRETE (ID, VPTGID, NUM, NAME) values (%1, %2, "
                                            "(select coalesce(max(NUM), 0) + 1 from KRV3_VPTGCONCRETE where VPTGID = %2), "
                                            "'Умение %3')")
                                 .arg(99100 + i)
                                 .arg(id)
                                 .arg(i));
        const QStringList stored = krv3test::storedSkills(id);
        QVERIFY(stored.size() >= 4);
        VptgSetFile v;
        QVERIFY(dmXML->ReadVPTGs(DemoSubject, v));
        QStringList wanted;
        for (Vptg* r : resultsOf(v)) {
            if (r->ID != id)
                continue;
            if (delta > 0)
                r->Concretes.append({std::nullopt, QStringLiteral("Новое умение"), int(r->Concretes.size()) + 1});
            else
                r->Concretes.resize(qMax<qsizetype>(1, r->Concretes.size() + delta));
            for (const VptgConcrete& c : std::as_const(r->Concretes))
                wanted << QStringLiteral("%1|%2").arg(c.Num).arg(c.Name);
            // the same skills, each with its number, the last first: nothing to write
            if (delta == 0)
                std::reverse(r->Concretes.begin(), r->Concretes.end());
        }
        QCOMPARE(wanted.size(), delta > 0 ? stored.size() + 1 : qMax<qsizetype>(1, stored.size() + delta));
        m_answer = file(QStringLiteral("skills.krv3"));
        qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry, writeVptgSet(v));
        const qw::test::DbSnapshot before = snapshot(*m_db);
        importAccepted(true, DemoSubject);
        QCOMPARE(lastMessage()->text, QStringLiteral("Импорт завершен"));
        QCOMPARE(krv3test::storedSkills(id), wanted);
        if (delta == 0) {
            EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
            return;
        }
        const qw::test::DbDiff d = snapshot(*m_db).diff(before);
        const qw::test::TableDiff t = d.table(QStringLiteral("KRV3_VPTGCONCRETE"));
        QVERIFY2(d.tableNames() == QStringList{QStringLiteral("KRV3_VPTGCONCRETE")} && t.changed.isEmpty() &&
                     t.added.size() == qMax(0, int(wanted.size() - stored.size())) &&
                     t.removed.size() == qMax(0, int(stored.size() - wanted.size())),
                 qPrintable(d.text()));
    }

    // A link of an older file whose far end it cannot name for sure (a planned result of
    // another set, or a unit of a subject of a name several systems have) and that the
    // target does not store: it is left out and listed with why, never given to a result or
    // unit of that number elsewhere.
    void olderFileLinksNotStoredAreListed_data()
    {
        QTest::addColumn<bool>("results");
        QTest::newRow("planned result of another set") << true;
        QTest::newRow("unit of a programme's linked subject") << false;
    }
    void olderFileLinksNotStoredAreListed()
    {
        QFETCH(bool, results);
        m_answer = file(QStringLiteral("older.krv3"));
        QString gone;
        int subject = DemoSubject;
        if (results) {
            VptgSetFile v;
            QVERIFY(dmXML->ReadVPTGs(DemoSubject, v));
            auto far = std::find_if(v.Links.cbegin(), v.Links.cend(), [](const VptgLink& l) { return !l.LinkSubjectName.isEmpty(); });
            QVERIFY(far != v.Links.cend());
            gone = far->LinkedNum;
            ownerExec(*m_db, QStringLiteral("delete from KRV3_VPTG_VPTGLINKS l where exists (select 1 from KRV3_VPTG v "
                                            "join KRV3_VPTGSETS s on s.ID = v.SETID where v.ID = l.VPTGID and s.SUBJECTID = "
                                            "%1) and not exists (select 1 from KRV3_VPTG v join KRV3_VPTGSETS s on s.ID = "
                                            "v.SETID where v.ID = l.VPTGIDLINK and s.SUBJECTID = %1)")
                                 .arg(DemoSubject));
            qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry, asOlderFile(writeVptgSet(v)));
        } else {
            // A programme's links to units of subjects: the subjects' names are in more than
            // one system.
            subject = krv3test::scalar(QStringLiteral(
                "select first 1 p.ID from KRV3_EDUTREE p where p.ITEMTYPE = 27 and p.PARENTID is null and exists (select 1 "
                "from KRV3_DE_DELINKS l join KRV3_DE d on d.ID in (l.DEID, l.DEIDLINK) join KRV3_EDUTREE t on t.ID = "
                "d.TREEID join KRV3_DE e on e.ID in (l.DEID, l.DEIDLINK) and e.ID <> d.ID join KRV3_EDUTREE u on u.ID = "
                "e.TREEID join KRV3_EDUTREE r on r.ID = u.ROOTID where t.ROOTID = p.ID and r.ITEMTYPE = 1 and (select "
                "count(*) from KRV3_EDUTREE n where n.PARENTID is null and n.ITEMTYPE = 1 and n.NAME = r.NAME) > 1) "
                "order by p.ID"));
            QVERIFY(subject > 0);
            SubjectFile s = dmXML->ReadSubject(subject);
            // Only the links whose far subject's name several systems have, with the kinds
            // stored elsewhere.
            s.Links.removeIf([](const DELink& l) {
                if (l.Kind == DELinkKind::DE || l.Kind == DELinkKind::IntrDE)
                    return true;
                return l.Kind == DELinkKind::EXDE &&
                       firstText(QStringLiteral("select count(*) from KRV3_EDUTREE where PARENTID is null and ITEMTYPE = 1 "
                                                "and NAME = ?p"),
                                 l.SubjectName)
                               .toInt() < 2;
            });
            QVERIFY(std::any_of(s.Links.cbegin(), s.Links.cend(), [](const DELink& l) { return l.Kind == DELinkKind::EXDE; }));
            ownerExec(*m_db, QStringLiteral("delete from KRV3_DE_DELINKS l where exists (select 1 from KRV3_DE d join "
                                            "KRV3_EDUTREE t on t.ID = d.TREEID where t.ROOTID = %1 and (d.ID = l.DEID or "
                                            "d.ID = l.DEIDLINK))")
                                 .arg(subject));
            qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, asOlderFile(writeSubject(s)));
        }
        const qw::test::DbSnapshot before = snapshot(*m_db);
        importAccepted(results, subject);
        const QString text = lastMessage()->text;
        QVERIFY2(text.startsWith(QStringLiteral("Импорт завершен")) && text.contains(QStringLiteral("файл прежней версии")) &&
                     (gone.isEmpty() || text.contains(gone)),
                 qPrintable(text));
        const qw::test::DbDiff d = snapshot(*m_db).diff(before);
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
    }

    // A subject's or programme's file imported into a second school made from the same demo
    // whose other subject or programme is numbered otherwise: the file names the far end of
    // a link to it by its number (and its text, an older file not), so where that number now
    // holds another unit, or none, the link the school stores stays joined to the unit of its
    // text, and the closing message says so when the file cannot tell; nothing is re-pointed
    // to the unit that took the number. Links stored
    // from either end, into a subject of the system, from a subject into a programme and
    // from a programme into subjects of two systems; and an older file, which names neither
    // the stored end nor the far end's system.
    void linksToOtherSubjectsFollowTheFarText_data()
    {
        QTest::addColumn<int>("subject");      // the one whose own file is imported
        QTest::addColumn<int>("farRoot");      // the subject or programme of the link's far end
        QTest::addColumn<QString>("farUnit");  // the far end, a unit linked with the subject
        QTest::addColumn<QString>("change");   // what the second school did to the far end's section
        QTest::addColumn<bool>("older");
        QTest::addColumn<bool>("listed");  // the closing message names the link kept
        const struct {
            const char* What;
            int Subject;
            int FarRoot;
            const char* FarUnit;
        } ends[] = {
            {"stored here", DemoSubject, 10009, "Вещество. Вода и воздух, их свойства"},
            {"stored from the far unit", DemoSubject, 10017, "Бумага и картон: разметка, вырезание, сборка"},
            {"into a programme", 10009, 1091, "Бережное отношение к природе родного края"},
            {"from a programme", 1091, 10009, "Растения и животные родного края"},
        };
        for (const bool older : {false, true}) {
            const char* version = older ? ", older file" : "";
            for (const auto& e : ends) {
                const QString far = QString::fromUtf8(e.FarUnit);
                // A file of this version gives the far end's text: the link stored with the unit
                // of that text keeps its meaning, and nothing is said.
                QTest::addRow("%s: unit inserted at the top%s", e.What, version)
                    << e.Subject << e.FarRoot << far << "insert" << older << older;
                QTest::addRow("%s: swapped with its neighbour%s", e.What, version)
                    << e.Subject << e.FarRoot << far << "swap" << older << older;
                // The programme links the unit of that text in both systems, and an older file
                // names both by the one number: the number names the other system's unit of the
                // same text, so the link of the moved unit keeps its meaning and nothing is said.
                QTest::addRow("%s: only renumbered, its number free%s", e.What, version)
                    << e.Subject << e.FarRoot << far << "renumber" << older << (older && e.Subject != 1091);
            }
            QTest::addRow("stored here: the unit before it deleted%s", version)
                << DemoSubject << 10009 << QString::fromUtf8(ends[0].FarUnit) << "delete" << older << older;
        }
    }
    void linksToOtherSubjectsFollowTheFarText()
    {
        QFETCH(int, subject);
        QFETCH(int, farRoot);
        QFETCH(QString, farUnit);
        QFETCH(QString, change);
        QFETCH(bool, older);
        QFETCH(bool, listed);
        SubjectFile s = dmXML->ReadSubject(subject);
        m_answer = file(QStringLiteral("links.krv3"));
        const QByteArray xml = writeSubject(s);
        qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, older ? asOlderFile(xml) : xml);

        // The second school: the demo again, the far end's section numbered otherwise.
        dmKrv3->IBDatabase1.disconnect();
        m_db = krv3test::connectDemoModel();
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        const int far = firstText(QStringLiteral("select d.ID from KRV3_DE d join KRV3_EDUTREE t on t.ID = d.TREEID where "
                                                 "d.NAME = ?p and t.ROOTID = %1")
                                      .arg(farRoot),
                                  farUnit)
                            .toInt();
        const int section = krv3test::scalar(QStringLiteral("select TREEID from KRV3_DE where ID = %1").arg(far));
        const int num = krv3test::scalar(QStringLiteral("select NUM from KRV3_DE where ID = %1").arg(far));
        QVERIFY(far > 0 && section > 0);
        QVERIFY(krv3test::scalar(QStringLiteral("select count(*) from KRV3_DE_DELINKS l join KRV3_DE d on d.ID in (l.DEID, "
                                                "l.DEIDLINK) join KRV3_EDUTREE t on t.ID = d.TREEID where %1 in (l.DEID, "
                                                "l.DEIDLINK) and d.ID <> %1 and t.ROOTID = %2")
                                     .arg(far)
                                     .arg(subject)) > 0);
        if (change == QLatin1String("insert")) {
            insertAtTop(*m_db, section, far);
        } else if (change == QLatin1String("swap")) {
            const int other = krv3test::scalar(
                QStringLiteral("select first 1 ID from KRV3_DE where TREEID = %1 and ID <> %2 order by abs(NUM - %3), NUM")
                    .arg(section)
                    .arg(far)
                    .arg(num));
            QVERIFY(other > 0);
            const int otherNum = krv3test::scalar(QStringLiteral("select NUM from KRV3_DE where ID = %1").arg(other));
            ownerExec(*m_db, QStringLiteral("update KRV3_DE set NUM = 1000 where ID = %1").arg(far));
            ownerExec(*m_db, QStringLiteral("update KRV3_DE set NUM = %1 where ID = %2").arg(num).arg(other));
            ownerExec(*m_db, QStringLiteral("update KRV3_DE set NUM = %1 where ID = %2").arg(otherNum).arg(far));
        } else if (change == QLatin1String("renumber")) {
            ownerExec(*m_db, QStringLiteral("update KRV3_DE set NUM = 90 where ID = %1").arg(far));
        } else {
            QVERIFY(num > 1);
            ownerExec(*m_db, QStringLiteral("delete from KRV3_DE where TREEID = %1 and NUM = 1").arg(section));
            shiftSection(*m_db, section, -1);
        }
        const qw::test::DbSnapshot before = snapshot(*m_db);
        importAccepted(false, subject);
        EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
        QCOMPARE(m_messages.size(), 1);
        const QString text = m_messages[0].text;
        if (!listed)
            QCOMPARE(text, QStringLiteral("Импорт завершен"));
        else
            QVERIFY2(text.startsWith(QStringLiteral("Импорт завершен")) && text.contains(farUnit) &&
                         text.contains(QStringLiteral("связь оставлена как была")),
                     qPrintable(text));
    }

    // What the file itself changes in the links to other subjects still comes to the target:
    // a link the file no longer has goes, also where the far subject is numbered otherwise
    // here, and a link the file adds, from a unit that stores none into that subject, is
    // written to the unit of its number.
    void linksToOtherSubjectsTheFileChanges_data()
    {
        QTest::addColumn<bool>("dropped");     // the file lacks the stored link; else the target lacks it
        QTest::addColumn<bool>("renumbered");  // a unit inserted here at the top of the far end's section
        QTest::newRow("dropped from the file") << true << false;
        QTest::newRow("dropped from the file, the far section renumbered here") << true << true;
        QTest::newRow("new in the file") << false << false;
    }
    void linksToOtherSubjectsTheFileChanges()
    {
        QFETCH(bool, dropped);
        QFETCH(bool, renumbered);
        // A link stored from a unit of the demo subject to a unit of another subject.
        const QString link = QStringLiteral("from KRV3_DE_DELINKS l join KRV3_DE o on o.ID = l.DEID join KRV3_EDUTREE t on "
                                            "t.ID = o.TREEID join KRV3_DE d on d.ID = l.DEIDLINK where t.ROOTID = %1 and "
                                            "d.NAME = 'Вещество. Вода и воздух, их свойства'")
                                 .arg(DemoSubject);
        const int own = krv3test::scalar(QStringLiteral("select first 1 l.DEID ") + link);
        const int far = krv3test::scalar(QStringLiteral("select first 1 l.DEIDLINK ") + link);
        QVERIFY(own > 0 && far > 0);
        SubjectFile s = dmXML->ReadSubject(DemoSubject);
        if (dropped) {
            const QList<SubjectDE*> units = unitsOf(s);
            const auto unit = std::find_if(units.cbegin(), units.cend(), [&](const SubjectDE* d) { return d->ID == own; });
            QVERIFY(unit != units.cend());
            QCOMPARE(s.Links.removeIf([&](const DELink& l) {
                return l.Kind == DELinkKind::EXDE && l.DENum == (*unit)->FullNum;
            }),
                     1);
        }
        m_answer = file(QStringLiteral("links.krv3"));
        qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, writeSubject(s));

        dmKrv3->IBDatabase1.disconnect();
        m_db = krv3test::connectDemoModel();
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        if (renumbered)
            insertAtTop(*m_db, krv3test::scalar(QStringLiteral("select TREEID from KRV3_DE where ID = %1").arg(far)), far);
        if (!dropped)
            ownerExec(*m_db, QStringLiteral("delete from KRV3_DE_DELINKS where DEID = %1 and DEIDLINK = %2").arg(own).arg(far));
        const qw::test::DbSnapshot before = snapshot(*m_db);
        importAccepted(false, DemoSubject);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QStringLiteral("Импорт завершен"));
        const qw::test::DbDiff d = snapshot(*m_db).diff(before);
        const QStringList pair{QStringLiteral("%1 | %2").arg(own).arg(far)};
        const qw::test::TableDiff t = d.table(QStringLiteral("KRV3_DE_DELINKS"));
        QVERIFY2(d.tableNames() == QStringList{QStringLiteral("KRV3_DE_DELINKS")} && t.changed.isEmpty() &&
                     t.removed == (dropped ? pair : QStringList()) && t.added == (dropped ? QStringList() : pair),
                 qPrintable(d.text()));
    }

    // A school's own file that this database cannot read or take whole in one of its rows
    // (sections in two containers as two files pasted together leave them, a section of a
    // stage or a unit of a grade this database lacks, texts whose letters are written as a
    // base and a combining mark as a PDF gives them): no row the file holds is deleted or
    // changed, nothing is asked, and a row left as it was is named.
    void rowsTheFileHoldsAreNeverDeleted_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("said");  // in the closing message after its first line
        QTest::newRow("sections in two containers") << "split" << QString();
        QTest::newRow("a section of an unknown stage") << "stage" << QStringLiteral("раздел оставлен как был");
        QTest::newRow("a unit of an unknown grade") << "grade" << QStringLiteral("единица оставлена как была");
        QTest::newRow("decomposed letters") << "nfd" << QString();
    }
    void rowsTheFileHoldsAreNeverDeleted()
    {
        QFETCH(QString, change);
        QFETCH(QString, said);
        SubjectFile s = dmXML->ReadSubject(DemoSubject);
        QVERIFY(s.Paras.size() > 2 && !s.Paras.last().DEs.isEmpty());
        if (change == QLatin1String("stage"))
            s.Paras.last().EduStage = 99;
        else if (change == QLatin1String("grade"))
            s.Paras.last().DEs.last().ParallelID = 99;
        QString xml = QString::fromUtf8(writeSubject(s));
        if (change == QLatin1String("split")) {
            qsizetype half = -1;
            for (qsizetype i = 0; i <= s.Paras.size() / 2; ++i)
                half = xml.indexOf(QStringLiteral("<KRV3_Para "), half + 1);
            QVERIFY(half > 0);
            xml.insert(half, QStringLiteral("</KRV3_Paras><KRV3_Paras>"));
        } else if (change == QLatin1String("nfd")) {
            const QString nfd = xml.normalized(QString::NormalizationForm_D);
            QVERIFY(nfd != xml && nfd.contains(QChar(0x0306)));
            xml = nfd;
        }
        m_answer = file(QStringLiteral("whole.krv3"));
        qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, xml.toUtf8());
        const qw::test::DbSnapshot before = snapshot(*m_db);
        importAccepted(false, DemoSubject);
        QCOMPARE(m_messages.size(), 1);
        const QString text = m_messages[0].text;
        if (said.isEmpty())
            QCOMPARE(text, QStringLiteral("Импорт завершен"));
        else
            QVERIFY2(text.startsWith(QStringLiteral("Импорт завершен")) && text.contains(said), qPrintable(text));
        EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
    }

    // A theme-plan file's plans in two containers: the dialog offers every plan.
    void themePlansInTwoContainersAreAllOffered()
    {
        m_answer = file(QStringLiteral("plans.krv3"));
        const TPBandFile band = dmXML->ReadThemePlans(DemoBand, true, 0);
        QVERIFY(band.ThemePlans.size() > 1);
        QString xml = QString::fromUtf8(writeTPBand(band));
        const qsizetype second = xml.indexOf(QStringLiteral("<ThemePlan "), xml.indexOf(QStringLiteral("<ThemePlan ")) + 1);
        QVERIFY(second > 0);
        xml.insert(second, QStringLiteral("</ThemePlans><ThemePlans>"));
        qw::ZipArchive::writeSingleEntry(m_answer, ThemePlansEntry, xml.toUtf8());
        int offered = 0;
        runFromTree<TfrmKrv3ImportThemePlans>([] { return dmXML->ImportThemePlans(DemoBand); },
                                              [&](TfrmKrv3ImportThemePlans* d) {
                                                  offered = d->vstTPItems->rootNodeCount();
                                                  d->reject();
                                              });
        QCOMPARE(offered, int(band.ThemePlans.size()));
    }

    // A school's own file imported after the tree its links lead into was numbered otherwise
    // (every planned result, target or core element one number down; a unit inserted at the
    // top of a section of the subject itself when only the links are imported): each link
    // stays with the item of its text, whether the school stores it (it is kept) or not (it
    // is written to the item of the file's text), and nothing else changes or is said.
    void linksIntoOtherTreesFollowTheirText_data()
    {
        QTest::addColumn<bool>("results");     // the planned-results file, else the subject's
        QTest::addColumn<QString>("table");    // the links
        QTest::addColumn<QString>("ofDemo");   // the demo subject's rows of that table (alias l)
        QTest::addColumn<QString>("moved");    // the tree numbered otherwise: table, or "units"
        QTest::addColumn<bool>("dropped");     // the school stores none of those links
        const QString unitLinks = QStringLiteral("l.DEID in (select d.ID from KRV3_DE d join KRV3_EDUTREE t on t.ID = "
                                                 "d.TREEID where t.ROOTID = %1)")
                                      .arg(DemoSubject);
        const QString resultLinks = QStringLiteral("l.VPTGID in (select ID from KRV3_VPTG where SETID = %1)").arg(OwnSetID);
        for (const bool dropped : {false, true}) {
            const char* stored = dropped ? ", links not stored" : "";
            QTest::addRow("planned results renumbered%s", stored)
                << false << "KRV3_DE_VPTGLINKS" << unitLinks << "KRV3_VPTG" << dropped;
            QTest::addRow("core elements renumbered%s", stored)
                << false << "KRV3_DE_CORELINKS" << unitLinks << "KRV3_CORE" << dropped;
            QTest::addRow("targets renumbered%s", stored)
                << true << "KRV3_VPTG_VTGLINKS" << resultLinks << "KRV3_VTG" << dropped;
        }
        QTest::newRow("own units renumbered, links only") << false << "KRV3_DE_VPTGLINKS" << unitLinks << "units" << false;
    }
    void linksIntoOtherTreesFollowTheirText()
    {
        QFETCH(bool, results);
        QFETCH(QString, table);
        QFETCH(QString, ofDemo);
        QFETCH(QString, moved);
        QFETCH(bool, dropped);
        QVERIFY(krv3test::scalar(QStringLiteral("select count(*) from %1 l where %2").arg(table, ofDemo)) > 0);
        m_answer = file(QStringLiteral("links.krv3"));
        if (results)
            dmXML->ExportVPTGs(DemoSubject);
        else
            dmXML->ExportSubject(DemoSubject);

        if (moved == QLatin1String("units")) {
            const int unit = krv3test::scalar(QStringLiteral("select first 1 l.DEID from KRV3_DE_VPTGLINKS l where %1 "
                                                             "order by l.DEID").arg(ofDemo));
            insertAtTop(*m_db, krv3test::scalar(QStringLiteral("select TREEID from KRV3_DE where ID = %1").arg(unit)), unit);
        } else {
            const QString items = moved == QLatin1String("KRV3_VPTG")   ? QStringLiteral("SETID = %1").arg(OwnSetID)
                                  : moved == QLatin1String("KRV3_CORE") ? QStringLiteral("ITEMTYPE = 4")
                                                                        : QStringLiteral("ITEMTYPE = 13");
            ownerExec(*m_db, QStringLiteral("update %1 set NUM = NUM + 1000 where %2").arg(moved, items));
            ownerExec(*m_db, QStringLiteral("update %1 set NUM = NUM - 999 where %2").arg(moved, items));
        }
        const qw::test::DbSnapshot expected = snapshot(*m_db);
        if (dropped)
            ownerExec(*m_db, QStringLiteral("delete from %1 l where %2").arg(table, ofDemo));
        if (results)
            importAccepted(true, DemoSubject);
        else
            runFromTree<TfrmKrv3ImportSubject>([] { return dmXML->ImportSubject(DemoSubject); },
                                               [&](TfrmKrv3ImportSubject* d) {
                                                   d->cbImportDE->setChecked(moved != QLatin1String("units"));
                                                   d->accept();
                                               });
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QStringLiteral("Импорт завершен"));
        EXCHANGE_VERIFY_UNCHANGED(*m_db, expected);
    }

    // A theme's unit whose text also stands in an earlier section of a second school, which
    // inserted a unit at the top of the unit's section or edited the unit's text: the theme
    // goes to the unit of its own section, asked about only when that unit's text differs,
    // never to the other section's.
    void themeUnitStaysInItsSection_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("a unit inserted at the top of its section") << false;
        QTest::newRow("its text edited") << true;
    }
    void themeUnitStaysInItsSection()
    {
        QFETCH(bool, edited);
        // The band's plan that names the fewest units; the last unit it names, and a unit of an
        // earlier section that it does not name.
        const QString units = QStringLiteral("(select count(*) from KRV_THEMEITEMS i join KRV_THEMES t on t.ID = i.THEMEID "
                                             "where t.THEMEPLANID = p.ID and i.DEID is not null)");
        const int plan = krv3test::scalar(
            QStringLiteral("select first 1 p.ID from KRV_THEMEPLANS p where p.PLANBANDID = %1 and %2 > 0 order by %2, p.ID")
                .arg(DemoBand)
                .arg(units));
        const QString namedBy = QStringLiteral("select count(*) from KRV_THEMEITEMS i join KRV_THEMES t on t.ID = i.THEMEID "
                                               "where t.THEMEPLANID = %1 and i.DEID = %2");
        const SubjectFile s = dmXML->ReadSubject(DemoSubject);
        int unit = -1;
        int unitSection = -1;
        for (int p = 0; p < s.Paras.size(); ++p)
            for (const SubjectDE& d : s.Paras[p].DEs)
                if (krv3test::scalar(namedBy.arg(plan).arg(*d.ID)) > 0) {
                    unit = *d.ID;
                    unitSection = p;
                }
        int earlier = -1;
        for (int p = 0; p < unitSection && earlier < 0; ++p)
            for (const SubjectDE& d : s.Paras[p].DEs)
                if (earlier < 0 && krv3test::scalar(namedBy.arg(plan).arg(*d.ID)) == 0)
                    earlier = *d.ID;
        QVERIFY(unit > 0 && plan > 0 && earlier > 0);
        const int named = krv3test::scalar(QStringLiteral("select count(*) from KRV_THEMEITEMS i join KRV_THEMES t on "
                                                          "t.ID = i.THEMEID where t.THEMEPLANID = %1 and i.DEID = %2")
                                               .arg(plan)
                                               .arg(unit));
        const QString text = firstText(QStringLiteral("select NAME from KRV3_DE where ID = ?p"), unit);
        m_answer = file(QStringLiteral("plan.krv3"));
        dmXML->ExportThemePlans(DemoBand, false, plan);

        if (!edited)
            insertAtTop(*m_db, krv3test::scalar(QStringLiteral("select TREEID from KRV3_DE where ID = %1").arg(unit)), unit);
        ownerExec(*m_db, QStringLiteral("update KRV3_DE set NAME = (select NAME from KRV3_DE where ID = %1) where ID = %2")
                             .arg(unit)
                             .arg(earlier));
        if (edited)
            ownerExec(*m_db, QStringLiteral("update KRV3_DE set NAME = NAME || ' (изменено)' where ID = %1").arg(unit));
        qw::Messages::setPromptHandler([&](const qw::Prompt& p) {
            m_messages << p;
            return p.buttons.testFlag(QMessageBox::Yes) ? int(QMessageBox::Yes) : int(QMessageBox::Ok);
        });
        runFromTree<TfrmKrv3ImportThemePlans>([] { return dmXML->ImportThemePlans(DemoBand); },
                                              [](TfrmKrv3ImportThemePlans* d) {
                                                  d->vstTPItems->setCheckState(d->vstTPItems->rootNode(0), Qt::Checked);
                                                  d->accept();
                                              });
        QCOMPARE(m_messages.size(), edited ? 2 : 1);
        if (edited)
            QVERIFY2(m_messages[0].text.contains(text + QStringLiteral(" (изменено)")), qPrintable(m_messages[0].text));
        QCOMPARE(m_messages.last().text, QStringLiteral("Импорт завершен"));
        const int imported = krv3test::scalar(
            QStringLiteral("select max(ID) from KRV_THEMEPLANS where PLANBANDID = %1").arg(DemoBand));
        const QString items = QStringLiteral("select count(*) from KRV_THEMEITEMS i join KRV_THEMES t on t.ID = i.THEMEID "
                                             "where t.THEMEPLANID = %1 and i.DEID = %2");
        QCOMPARE(krv3test::scalar(items.arg(imported).arg(earlier)), 0);
        QCOMPARE(krv3test::scalar(items.arg(imported).arg(unit)), named);
    }

    // A kept unit or section that the file gives another value is written: the row holds
    // the file's value, and every other row and column is as it was.
    void keptSubjectRowsTakeTheFilesValues_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("unit renamed") << "KRV3_DE" << "NAME";
        QTest::newRow("unit's level") << "KRV3_DE" << "EDULEVELID";
        QTest::newRow("section's level") << "KRV3_EDUTREE" << "EDULEVELID";
    }
    void keptSubjectRowsTakeTheFilesValues()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        SubjectFile s = dmXML->ReadSubject(DemoSubject);
        QVERIFY(s.Paras.size() > 1 && !s.Paras.last().DEs.isEmpty());
        SubjectPara& section = s.Paras.last();
        SubjectDE& unit = section.DEs.last();
        if (column == QLatin1String("NAME"))
            unit.Name += QStringLiteral(" (уточнено)");
        else if (table == QLatin1String("KRV3_DE"))
            unit.EduLevel = unit.EduLevel == 1 ? 2 : 1;
        else
            section.EduLevel = section.EduLevel == 1 ? 2 : 1;
        m_answer = file(QStringLiteral("changed.krv3"));
        qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, writeSubject(s));
        const qw::test::DbSnapshot before = snapshot(*m_db);
        importAccepted(false, DemoSubject);
        QVERIFY2(lastMessage() && lastMessage()->text == QStringLiteral("Импорт завершен"),
                 qPrintable(lastMessage() ? lastMessage()->text : QString()));
        const qw::test::DbDiff d = snapshot(*m_db).diff(before);
        QVERIFY2(d.tableNames() == QStringList{table} && d.table(table).changed.size() == 1, qPrintable(d.text()));
        const QStringList beyond = changedBeyond(before, d, table, {column});
        QVERIFY2(beyond.isEmpty(), qPrintable(beyond.join(QLatin1Char('\n'))));
        SubjectFile now = dmXML->ReadSubject(DemoSubject);
        now.Links = s.Links;
        QCOMPARE(QString::fromUtf8(writeSubject(now)), QString::fromUtf8(writeSubject(s)));
    }

    // A subject or planned-results file that drops a row with references asks first; while
    // the question is open another workstation rewords a row the file rewords too, or links
    // the unit that goes. Once answered, the import reads the rows again: the reworded one is
    // asked about as a checked write asks (the other workstation's wording stays unless the
    // user says otherwise), and losses that grew are asked again (Cancel then writes nothing).
    void questionIsReadAgainOnceAnswered_data()
    {
        QTest::addColumn<bool>("results");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<int>("answer");  // to the question about the other workstation's change
        for (const bool results : {false, true}) {
            const char* kind = results ? "planned result" : "unit";
            QTest::addRow("%s reworded, the file's wording", kind) << results << "reword" << int(QMessageBox::Yes);
            QTest::addRow("%s reworded, the other's wording", kind) << results << "reword" << int(QMessageBox::No);
        }
        QTest::newRow("a link to the unit that goes, cancelled") << false << "link" << int(QMessageBox::Cancel);
    }
    void questionIsReadAgainOnceAnswered()
    {
        QFETCH(bool, results);
        QFETCH(QString, elsewhere);
        QFETCH(int, answer);
        const QString table = results ? QStringLiteral("KRV3_VPTG") : QStringLiteral("KRV3_DE");
        const QString ofDemo = results ? QStringLiteral("d.SETID = %1").arg(OwnSetID)
                                       : QStringLiteral("d.TREEID in (select ID from KRV3_EDUTREE where ROOTID = %1)")
                                             .arg(DemoSubject);
        const QString referred = results ? QStringLiteral("exists (select 1 from KRV3_DE_VPTGLINKS l where l.VPTGID = d.ID)")
                                         : QStringLiteral("exists (select 1 from KRV_THEMEITEMS i where i.DEID = d.ID)");
        const int gone = krv3test::scalar(
            QStringLiteral("select first 1 d.ID from %1 d where %2 and %3 order by d.ID desc").arg(table, ofDemo, referred));
        // a row nothing refers to, so that only the row that goes is asked about
        const int reworded = krv3test::scalar(
            QStringLiteral("select first 1 d.ID from %1 d where %2 and not %3 order by d.ID").arg(table, ofDemo, referred));
        const QStringList references =
            results ? QStringList{QStringLiteral("delete from KRV3_VPTG_VPTGLINKS where VPTGID = %1 or VPTGIDLINK = %1"),
                                  QStringLiteral("delete from KRV3_VPTG_VTGLINKS where VPTGID = %1"),
                                  QStringLiteral("delete from KRV3_VPTG_SRLINKS where VPTGID = %1"),
                                  QStringLiteral("update KRV_THEMEITEMS set COMPETID = null where COMPETID = %1")}
                    : QStringList{QStringLiteral("delete from KRV3_DE_DELINKS where DEID = %1 or DEIDLINK = %1"),
                                  QStringLiteral("delete from KRV3_DE_VPTGLINKS where DEID = %1"),
                                  QStringLiteral("delete from KRV3_DE_CORELINKS where DEID = %1"),
                                  QStringLiteral("delete from KRV3_MP_DELINKS where DEID = %1")};
        for (const QString& sql : references)
            ownerExec(*m_db, sql.arg(reworded));
        const int result = krv3test::scalar(
            QStringLiteral("select first 1 v.ID from KRV3_VPTG v where v.SETID = %1 and not exists (select 1 from "
                           "KRV3_DE_VPTGLINKS l where l.DEID = %2 and l.VPTGID = v.ID) order by v.ID")
                .arg(OwnSetID)
                .arg(gone));
        QVERIFY(gone > 0 && reworded > 0 && result > 0 && gone != reworded);
        m_answer = file(QStringLiteral("asks.krv3"));
        if (results) {
            VptgSetFile v;
            QVERIFY(dmXML->ReadVPTGs(DemoSubject, v));
            v.VPTGS.removeIf([&](const Vptg& r) { return r.ID == gone; });
            for (VptgFolder& f : v.Folders)
                f.VPTGS.removeIf([&](const Vptg& r) { return r.ID == gone; });
            for (Vptg* r : resultsOf(v))
                if (r->ID == reworded)
                    r->Name += QStringLiteral(" (из файла)");
            qw::ZipArchive::writeSingleEntry(m_answer, VptgEntry, writeVptgSet(v));
        } else {
            SubjectFile s = dmXML->ReadSubject(DemoSubject);
            for (SubjectPara& p : s.Paras)
                p.DEs.removeIf([&](const SubjectDE& d) { return d.ID == gone; });
            for (SubjectDE* d : unitsOf(s))
                if (d->ID == reworded)
                    d->Name += QStringLiteral(" (из файла)");
            qw::ZipArchive::writeSingleEntry(m_answer, SubjectEntry, writeSubject(s));
        }
        const QString name = firstText(QStringLiteral("select NAME from %1 where ID = ?p").arg(table), reworded);
        const qw::test::DbSnapshot before = snapshot(*m_db);
        qw::test::DbSnapshot left;
        int losses = 0;
        qw::Messages::setPromptHandler([&](const qw::Prompt& p) {
            m_messages << p;
            if (p.text.endsWith(QStringLiteral("Продолжить импорт?")) && ++losses == 1) {
                left = committedElsewhere(
                    *m_db, elsewhere == QLatin1String("reword")
                               ? QStringLiteral("update %1 set NAME = NAME || ' (другое место)' where ID = %2").arg(table).arg(reworded)
                               : QStringLiteral("insert into KRV3_DE_VPTGLINKS (DEID, VPTGID) values (%1, %2)").arg(gone).arg(result));
                return int(QMessageBox::Ok);
            }
            if (p.text.endsWith(QStringLiteral("Продолжить импорт?")))
                return answer == int(QMessageBox::Cancel) ? int(QMessageBox::Cancel) : int(QMessageBox::Ok);
            return p.buttons.testFlag(QMessageBox::Yes) ? answer : int(QMessageBox::Ok);
        });
        importAccepted(results, DemoSubject);
        QCOMPARE(left.changes(before).size(), 1);
        if (elsewhere == QLatin1String("link")) {
            QCOMPARE(losses, 2);
            QVERIFY2(m_messages[1].text != m_messages[0].text, qPrintable(m_messages[1].text));
            QCOMPARE(m_reloads, 0);
            EXCHANGE_VERIFY_UNCHANGED(*m_db, left);
            return;
        }
        QCOMPARE(losses, 1);
        QCOMPARE(m_messages.size(), 3);
        QVERIFY2(m_messages[1].text.contains(name + QStringLiteral(" (другое место)")) &&
                     m_messages[1].text.contains(name + QStringLiteral(" (из файла)")),
                 qPrintable(m_messages[1].text));
        QVERIFY2(m_messages[2].text.startsWith(QStringLiteral("Импорт завершен")), qPrintable(m_messages[2].text));
        QCOMPARE(firstText(QStringLiteral("select NAME from %1 where ID = ?p").arg(table), reworded),
                 name + (answer == int(QMessageBox::Yes) ? QStringLiteral(" (из файла)") : QStringLiteral(" (другое место)")));
    }

    // A unit a theme names, reworded by another workstation while the theme-plan dialog is
    // open: the import reads the units again once the dialog is closed, and asks before it
    // attaches the theme to the reworded unit (No: the theme goes without it, and says so).
    void themePlanUnitsAreReadAgainAfterTheDialog()
    {
        const int plan = krv3test::scalar(
            QStringLiteral("select first 1 t.THEMEPLANID from KRV_THEMEITEMS i join KRV_THEMES t on t.ID = i.THEMEID join "
                           "KRV_THEMEPLANS p on p.ID = t.THEMEPLANID where p.PLANBANDID = %1 and i.DEID is not null "
                           "order by t.THEMEPLANID")
                .arg(DemoBand));
        const int unit = krv3test::scalar(
            QStringLiteral("select first 1 i.DEID from KRV_THEMEITEMS i join KRV_THEMES t on t.ID = i.THEMEID where "
                           "t.THEMEPLANID = %1 and i.DEID is not null order by i.DEID")
                .arg(plan));
        QVERIFY(plan > 0 && unit > 0);
        const QString name = firstText(QStringLiteral("select NAME from KRV3_DE where ID = ?p"), unit);
        m_answer = file(QStringLiteral("plan.krv3"));
        dmXML->ExportThemePlans(DemoBand, false, plan);
        qw::Messages::setPromptHandler([&](const qw::Prompt& p) {
            m_messages << p;
            return p.buttons.testFlag(QMessageBox::Yes) ? int(QMessageBox::No) : int(QMessageBox::Ok);
        });
        runFromTree<TfrmKrv3ImportThemePlans>([] { return dmXML->ImportThemePlans(DemoBand); },
                                              [&](TfrmKrv3ImportThemePlans* d) {
                                                  qw::test::execAsOtherWorkstation(
                                                      m_db->path(),
                                                      QStringLiteral("update KRV3_DE set NAME = NAME || ' (другое место)' "
                                                                     "where ID = %1")
                                                          .arg(unit));
                                                  d->vstTPItems->setCheckState(d->vstTPItems->rootNode(0), Qt::Checked);
                                                  d->accept();
                                              });
        QCOMPARE(m_messages.size(), 2);
        QVERIFY2(m_messages[0].text.contains(name + QStringLiteral(" (другое место)")), qPrintable(m_messages[0].text));
        QVERIFY2(m_messages[1].text.startsWith(QStringLiteral("Импорт завершен")) && m_messages[1].text.contains(name),
                 qPrintable(m_messages[1].text));
        const int imported = krv3test::scalar(
            QStringLiteral("select max(ID) from KRV_THEMEPLANS where PLANBANDID = %1").arg(DemoBand));
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from KRV_THEMEITEMS i join KRV_THEMES t on t.ID = "
                                                 "i.THEMEID where t.THEMEPLANID = %1 and i.DEID = %2")
                                      .arg(imported)
                                      .arg(unit)),
                 0);
    }

    void cancelShowsNothing()
    {
        m_answer = file(QStringLiteral("subject.krv3"));
        dmXML->ExportSubject(DemoSubject);
        const qw::test::DbSnapshot before = snapshot(*m_db);
        runFromTree<TfrmKrv3ImportSubject>([] { return dmXML->ImportSubject(DemoSubject); },
                                           [](TfrmKrv3ImportSubject* d) { d->reject(); });
        m_answer.clear();
        TdmXML::RunFromTree([] { return dmXML->ImportVPTGs(DemoSubject); }, [this] { ++m_reloads; });
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(m_reloads, 0);
        EXCHANGE_VERIFY_UNCHANGED(*m_db, before);
    }
};

QTEST_MAIN(TestExchangeImport)
#include "tst_exchange_import.moc"
