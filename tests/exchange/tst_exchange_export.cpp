// Exports of the demo model: what the three files hold, that the standard tools accept
// them, and the ways an export stops without a file.

#include "model/TdmKrv3.h"
#include "model/TdmXML.h"
#include "platform/archive/ZipArchive.h"
#include "platform/ui/Messages.h"
#include "tests/exchange/ExchangeChecks.h"
#include "tests/model/Krv3TestDb.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace krv3x;

namespace {

constexpr int DemoSubject = 10007;  // Математика of the school's system, linked to the exemplary one
constexpr int DemoBand = 10215;     // its band with two plans

} // namespace

// init builds both data modules and connects the demo model; cleanup removes them again. Prompts
// go into m_messages and are answered Ok, and file choice returns m_answer, so exports run without
// dialogs.
class TestExchangeExport : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_db;
    // One temporary folder serves the whole run; init removes the earlier out.krv3 so each test
    // starts without it.
    QTemporaryDir m_dir;
    QStringList m_messages;
    QString m_answer;

private slots:
    void init()
    {
        // dmKrv3 is created before dmXML, and cleanup deletes dmXML before it disconnects and
        // deletes dmKrv3.
        dmKrv3 = new TdmKrv3;
        dmXML = new TdmXML;
        m_db = krv3test::connectDemoModel();
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        m_messages.clear();
        // Each prompt's text is recorded so tests can count messages and check their wording;
        // answering Ok keeps a test from blocking.
        qw::Messages::setPromptHandler([this](const qw::Prompt& p) {
            m_messages << p.text;
            return int(QMessageBox::Ok);
        });
        m_answer = m_dir.filePath(QStringLiteral("out.krv3"));
        QFile::remove(m_answer);
        // ChooseFile supplies the target path. When m_answer is empty, the export acts as if the
        // choice was cancelled, which cancelledOrFailedExportsLeaveNoFile relies on.
        dmXML->ChooseFile = [this](bool) { return m_answer; };
    }

    void cleanup()
    {
        qw::Messages::setPromptHandler({});
        delete dmXML;
        dmKrv3->IBDatabase1.disconnect();
        delete dmKrv3;
        m_db.reset();
    }

    void subjectFileHoldsTheSubjectsContent()
    {
        dmXML->ExportSubject(DemoSubject);
        QVERIFY(m_messages.isEmpty());
        // unzip tests the archive and xmllint checks its entry before the program's own reader
        // loads the file.
        QVERIFY(exchange_test::checkedByTools(m_answer, SubjectEntry));
        ReadReport report;
        const SubjectFile s = loadSubject(m_answer, report);
        QVERIFY(s.HasRow);
        QCOMPARE(s.ID, DemoSubject);
        QVERIFY(s.SbjLinkID.has_value());
        QCOMPARE(s.MPType, 1);
        // Sections come after their parents and name them by full number.
        QStringList seen{s.FullNum};
        for (const SubjectPara& p : s.Paras) {
            QVERIFY2(seen.contains(p.ParentFullNum), qPrintable(p.FullNum));
            seen << p.FullNum;
        }
        // Each link starts from a unit of the file.
        QStringList units;
        for (const SubjectDE& d : s.DEs)
            units << d.FullNum;
        for (const SubjectPara& p : s.Paras)
            for (const SubjectDE& d : p.DEs)
                units << d.FullNum;
        // Every unit under the subject must be in the file, counted against the KRV3_DE rows whose
        // tree has root 10007.
        QCOMPARE(units.size(), krv3test::scalar(QStringLiteral(
                                   "select count(*) from KRV3_DE d join KRV3_EDUTREE t on t.ID = d.TREEID "
                                   "where t.ROOTID = %1").arg(DemoSubject)));
        QVERIFY(!s.Links.isEmpty());
        for (const DELink& l : s.Links)
            QVERIFY(units.contains(l.DENum));
        // A link inside the subject appears once.
        int inner = 0;
        for (const DELink& l : s.Links)
            inner += l.Kind == DELinkKind::DE;
        // The number of DE-kind links must equal the rows in KRV3_DE_DELINKS with both ends under
        // this subject.
        QCOMPARE(inner, krv3test::scalar(QStringLiteral(
                            "select count(*) from KRV3_DE_DELINKS l join KRV3_DE a on a.ID = l.DEID "
                            "join KRV3_EDUTREE ta on ta.ID = a.TREEID join KRV3_DE b on b.ID = l.DEIDLINK "
                            "join KRV3_EDUTREE tb on tb.ID = b.TREEID where ta.ROOTID = %1 and tb.ROOTID = %1")
                            .arg(DemoSubject)));
    }

    void subjectWithoutContentHasEmptyContainers()
    {
        // Units, sections and the subject link are deleted directly, so the read sees an empty
        // subject; an absent id, -5, gives no row at all.
        krv3test::exec(QStringLiteral("delete from KRV3_DE where TREEID in (select ID from KRV3_EDUTREE where ROOTID = %1)").arg(DemoSubject));
        krv3test::exec(QStringLiteral("delete from KRV3_EDUTREE where PARENTID = %1").arg(DemoSubject));
        krv3test::exec(QStringLiteral("delete from KRV3_MP_SBJLINKS where SUBJECTID = %1").arg(DemoSubject));
        const SubjectFile s = dmXML->ReadSubject(DemoSubject);
        QVERIFY(s.DEs.isEmpty() && s.Paras.isEmpty() && s.Links.isEmpty());
        QVERIFY(!s.SbjLinkID);
        QVERIFY(!dmXML->ReadSubject(-5).HasRow);
    }

    void plannedResultsFileHoldsTheSet()
    {
        dmXML->ExportVPTGs(DemoSubject);
        QVERIFY(exchange_test::checkedByTools(m_answer, VptgEntry));
        ReadReport report;
        const VptgSetFile v = loadVptgSet(m_answer, report);
        QVERIFY(v.HasRow);
        QStringList folders;
        int results = v.VPTGS.size();
        int skills = 0;
        for (const VptgFolder& f : v.Folders) {
            // A folder's parent must come before it; a folder at the top has an empty
            // ParentFullNum.
            QVERIFY(f.ParentFullNum.isEmpty() || folders.contains(f.ParentFullNum));
            folders << f.FullNum;
            results += f.VPTGS.size();
            for (const Vptg& r : f.VPTGS)
                skills += r.Concretes.size();
        }
        QCOMPARE(results, krv3test::scalar(QStringLiteral("select count(*) from KRV3_VPTG where SETID = %1").arg(v.ID)));
        QCOMPARE(skills, krv3test::scalar(QStringLiteral("select count(*) from KRV3_VPTGCONCRETE c join KRV3_VPTG v "
                                                         "on v.ID = c.VPTGID where v.SETID = %1").arg(v.ID)));
    }

    void subjectWithoutSetGivesAMessageAndNoFile()
    {
        bool asked = false;
        dmXML->ChooseFile = [&](bool) { asked = true; return m_answer; };
        // 10003 + 1000000 is expected to be a subject with no set: the export shows one message
        // before asking for a file and writes nothing.
        dmXML->ExportVPTGs(10003 + 1000000);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(!asked);
        QVERIFY(!QFile::exists(m_answer));
    }

    void themePlanFileHoldsTheBand()
    {
        dmXML->ExportThemePlans(DemoBand, true, 0);
        QVERIFY(exchange_test::checkedByTools(m_answer, ThemePlansEntry));
        ReadReport report;
        const TPBandFile all = loadTPBand(m_answer, report);
        QCOMPARE(all.ID, DemoBand);
        QCOMPARE(all.ThemePlans.size(),
                 krv3test::scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS where PLANBANDID = %1").arg(DemoBand)));
        // At least two plans are needed so that the second one can be read alone.
        QVERIFY(all.ThemePlans.size() >= 2);

        // One plan of the band still carries the band.
        const int second = all.ThemePlans[1].ID;
        // With false and a plan id, only that one plan is read, but the band's subject name still
        // comes with it.
        const TPBandFile one = dmXML->ReadThemePlans(DemoBand, false, second);
        QCOMPARE(one.ThemePlans.size(), 1);
        QCOMPARE(one.ThemePlans[0].ID, second);
        QCOMPARE(one.SubjectName, all.SubjectName);

        // A plan that is gone carries only its id.
        const TPBandFile gone = dmXML->ReadThemePlans(DemoBand, false, -7);
        // A plan that does not exist still appears, with HasRow false, and is written as an empty
        // element that carries only its ID.
        QVERIFY(!gone.ThemePlans[0].HasRow);
        QVERIFY(writeTPBand(gone).contains("<ThemePlan ID=\"-7\"/>"));
    }

    void parallelHoursAreRoundedHalfToEven()
    {
        const int plan = krv3test::scalar(
            QStringLiteral("select first 1 ID from KRV_THEMEPLANS where PLANBANDID = %1 order by ID").arg(DemoBand));
        krv3test::exec(QStringLiteral("delete from KRV_THEMES where THEMEPLANID = %1").arg(plan));
        krv3test::exec(QStringLiteral("insert into KRV_THEMES (ID, THEMEPLANID, NUM, NAME, HOURS, PARALLELNUM) "
                                      "values (90001, %1, 1, 'a', 34.5, 2)").arg(plan));
        krv3test::exec(QStringLiteral("insert into KRV_THEMES (ID, THEMEPLANID, NUM, NAME, HOURS, PARALLELNUM) "
                                      "values (90002, %1, 1, 'b', 35, 3)").arg(plan));
        krv3test::exec(QStringLiteral("insert into KRV_THEMES (ID, THEMEPLANID, NUM, NAME, HOURS, PARALLELNUM) "
                                      "values (90003, %1, 2, 'c', 0.5, 3)").arg(plan));
        // Parallel 2 has 34.5 hours, which rounds to 34; parallel 3 has 35 + 0.5 = 35.5, which
        // rounds to 36. Each theme keeps its own 0.5.
        const TPBandFile b = dmXML->ReadThemePlans(DemoBand, false, plan);
        const QList<ParallelHours> hours = b.ThemePlans[0].Parallels;
        QCOMPARE(hours.size(), 2);
        QCOMPARE(hours[0].Hours, 34);
        QCOMPARE(hours[1].Hours, 36);
        QCOMPARE(b.ThemePlans[0].Themes[2].Hours, 0.5);
    }

    void cancelledOrFailedExportsLeaveNoFile()
    {
        // An empty answer acts as a cancelled choice: both exports return without a message and
        // the folder stays empty.
        m_answer.clear();
        dmXML->ExportSubject(DemoSubject);
        dmXML->ExportThemePlans(DemoBand, true, 0);
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).size(), 0);

        // A target that cannot be written: the error, no file, no progress window left.
        m_answer = m_dir.filePath(QStringLiteral("missing/out.krv3"));
        dmXML->ExportSubject(DemoSubject);
        // The failed write produces exactly one message, which starts with the error prefix.
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].startsWith(QStringLiteral("Ошибка: ")));
        QVERIFY(!QFile::exists(m_answer));
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!w->isVisible());

        // A failing read reaches the caller and closes the progress window too.
        dmKrv3->IBDatabase1.disconnect();
        m_answer = m_dir.filePath(QStringLiteral("out.krv3"));
        // With the database disconnected, the read's exception propagates out of ExportSubject
        // instead of becoming a message.
        QVERIFY_THROWS_EXCEPTION(std::exception, dmXML->ExportSubject(DemoSubject));
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!w->isVisible());
        QVERIFY(!QFile::exists(m_answer));
    }

    void aNameWithoutExtensionGetsIt()
    {
        // A name chosen without an extension gets .krv3 added before the file is written.
        m_answer = m_dir.filePath(QStringLiteral("plain"));
        dmXML->ExportThemePlans(DemoBand, true, 0);
        QVERIFY(QFile::exists(m_answer + QStringLiteral(".krv3")));
    }
};

QTEST_MAIN(TestExchangeExport)
#include "tst_exchange_export.moc"
