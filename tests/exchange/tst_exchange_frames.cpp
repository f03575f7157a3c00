// The exchange as the user reaches it: import codes of the subjects, intersubject-programme
// and planned-results trees, and the two export actions of the main window, on korvel3's
// real forms against a fresh copy of the demo model. The file chooser answers with a path
// of the test's, the import dialogs are answered as a user would, message boxes are
// recorded.

#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TdmXML.h"
#include "model/TfrKrv3InterSubjects.h"
#include "model/TfrKrv3Subjects.h"
#include "model/TfrKrv3VeaPlanTG.h"
#include "model/TfrmKrv3ImportSubject.h"
#include "model/TfrmKrv3ImportVPTG.h"
#include "model/TfrmKrv3Main.h"
#include "platform/archive/ZipArchive.h"
#include "platform/ui/Messages.h"
#include "tests/exchange/ExchangeChecks.h"
#include "tests/exchange/ExchangeDb.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/model/Krv3TreeWalk.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/RecordPrompts.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace krv3x;
using namespace exchange_test;

namespace {

constexpr int DemoSubject = 10007;  // Математика of the school's system, with planned results
constexpr int DemoProgramme = 1091; // the demo model's intersubject programme

// How a test answers the import dialog.
enum class Answer { Accept, Cancel };

} // namespace

class TestExchangeFrames : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_db;
    QTemporaryDir m_dir;
    QList<qw::Prompt> m_prompts;
    QString m_answer;      // what the file chooser returns
    int m_choices = 0;     // how often it was asked

    QString file(const QString& name) const { return m_dir.filePath(name); }

    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Runs a tree's edit action with the import dialog of type Dialog answered; true when
    // the dialog showed.
    template <typename Dialog>
    bool runCode(TfrKrv3Tree* frame, TEditAction code, Answer answer, const std::function<void(Dialog*)>& look = {})
    {
        bool shown = false;
        qw::test::whenModalShown<Dialog>(
            [=](Dialog* d) {
                auto guard = qw::test::closeOnExit(d);
                if (look)
                    look(d);
                if (answer == Answer::Accept)
                    d->accept();
                else
                    d->reject();
            },
            &shown);
        m_prompts.clear();
        frame->DoEditAction(code);
        return shown;
    }

    void verifyCompleted()
    {
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].text, QStringLiteral("Импорт завершен"));
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Сообщение"));
    }

    void verifyRefused(const QString& part)
    {
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Ошибка"));
        QVERIFY2(m_prompts[0].text.startsWith(QStringLiteral("Текст ошибки: ")) && m_prompts[0].text.contains(part)
                     && m_prompts[0].text.contains(QStringLiteral("данные не изменены")),
                 qPrintable(m_prompts[0].text));
    }

    // The paths of an import code that change nothing: Cancel in its dialog, a file refused
    // before the dialog (its message holding refusedPart, or the file's name), and the whole
    // file whose writing fails half-way: another workstation adds a section or folder of a
    // number the file brings while the import writes (Elsewhere, committed at the import's
    // first step), so the import's own of that number (Item) is refused. The progress window
    // shows only for the last and is gone after it; the other workstation's row stays, and
    // Undo takes it away for what the test does next.
    template <typename Dialog>
    void pathsThatChangeNothing(TfrKrv3Tree* frame, TEditAction code, const QByteArray& refused,
                                const QString& refusedPart, const QByteArray& whole, const QString& elsewhere,
                                const QString& item, const QString& undo)
    {
        const qw::test::DbSnapshot unchanged = snapshot(*m_db);
        ProgressWatch watch;
        QVERIFY(runCode<Dialog>(frame, code, Answer::Cancel));
        QVERIFY(m_prompts.isEmpty());

        m_answer = file(QStringLiteral("refused.krv3"));
        writeFile(m_answer, refused);
        QVERIFY(!runCode<Dialog>(frame, code, Answer::Accept));
        verifyRefused(refusedPart.isEmpty() ? m_answer : refusedPart);
        QCOMPARE(watch.shown, 0);

        m_answer = file(QStringLiteral("fails.krv3"));
        writeFile(m_answer, whole);
        qw::test::DbSnapshot left;
        watch.atFirstStep = [&] { left = committedElsewhere(*m_db, elsewhere); };
        QVERIFY(runCode<Dialog>(frame, code, Answer::Accept));
        QVERIFY(!watch.atFirstStep);  // the other workstation did add its row
        QCOMPARE(left.changes(unchanged).size(), 1);
        verifyRefused(item);
        QCOMPARE(watch.shown, 1);
        QVERIFY(!ProgressWatch::open());
        QVERIFY(!dmKrv3->trnMain.active());
        EXCHANGE_VERIFY_UNCHANGED(*m_db, left);
        ownerExec(*m_db, undo);
        EXCHANGE_VERIFY_UNCHANGED(*m_db, unchanged);
    }

    // A subjects or programmes tree, the node of SubjectID focused: the import paths of
    // code 25 through it.
    void subjectImportPaths(TfrKrv3Subjects* frame, int SubjectID)
    {
        const auto node = [&] {
            qw::TreeNode* n = krv3test::walk<T3SubjectItem>(frame, {SubjectID}, false);
            if (n)
                frame->vst->setFocusedNode(n);
            return n;
        };
        QVERIFY(node());
        const auto shape = [&] {
            qw::TreeNode* n = node();
            return n ? krv3test::describeChildren<T3SubjectItem>(frame, n, {}) : QStringList{QStringLiteral("gone")};
        };
        const QStringList shown = shape();
        QVERIFY(!shown.isEmpty());

        m_answer = file(QStringLiteral("subject.krv3"));
        dmXML->ExportSubject(SubjectID);
        SubjectFile before = dmXML->ReadSubject(SubjectID);
        emptySubject(*m_db, SubjectID);
        frame->LoadFirstLevel();
        QVERIFY(shape().isEmpty());

        // The file's last section directly in the subject (the programme has one), its number
        // taken meanwhile.
        const auto last = std::find_if(before.Paras.crbegin(), before.Paras.crend(),
                                       [&](const SubjectPara& p) { return p.ParentFullNum == before.FullNum; });
        QVERIFY(last != before.Paras.crend());
        pathsThatChangeNothing<TfrmKrv3ImportSubject>(
            frame, 25, "not a zip", QString(), qw::ZipArchive::build(SubjectEntry, writeSubject(before)),
            QStringLiteral("select oid from KRV_IU_FOLDER(NULL, 'Раздел другой станции', %1, 2, %2, %3, %4)")
                .arg(last->Num)
                .arg(SubjectID)
                .arg(last->EduStage)
                .arg(last->EduLevel),
            QStringLiteral("раздел «%1 %2»").arg(last->FullNum, last->Name),
            QStringLiteral("delete from KRV3_EDUTREE where PARENTID = %1 and NAME = 'Раздел другой станции'").arg(SubjectID));
        if (QTest::currentTestFailed())
            return;
        // The file as exported: the subject is back, and the tree shows it again.
        {
            ProgressWatch watch;
            m_answer = file(QStringLiteral("subject.krv3"));
            QVERIFY(runCode<TfrmKrv3ImportSubject>(frame, 25, Answer::Accept, [&](TfrmKrv3ImportSubject* d) {
                QCOMPARE(d->leName->text(), before.Name);
            }));
            verifyCompleted();
            QCOMPARE(watch.captions, QStringList{QStringLiteral("Импорт предмета...")});
            QVERIFY(!ProgressWatch::open());
            QCOMPARE(shape(), shown);
            QCOMPARE(withoutIds(dmXML->ReadSubject(SubjectID)), withoutIds(before));
        }
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        qw::test::recordPrompts(m_prompts);
        CreateKrv3Forms();
        m_db = krv3test::connectDemoModel();
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        m_choices = 0;
        dmXML->ChooseFile = [this](bool) {
            ++m_choices;
            return m_answer;
        };
    }

    void cleanup()
    {
        delete frmKrv3Main;  // with the exchange module and the import dialogs
        m_db.reset();
        qw::Messages::setPromptHandler({});
    }

    // Code 25 on a subject of the subjects tree.
    void subjectsTreeImport()
    {
        const SubjectFile s = dmXML->ReadSubject(DemoSubject);
        QVERIFY(s.MPID && s.EduStage);
        TfrKrv3Subjects frame;
        frame.Initialize();
        frame.SetEduStageID(*s.EduStage);
        frame.SetMetaprogramID(*s.MPID);
        subjectImportPaths(&frame, DemoSubject);
    }

    // Code 25 on a programme of the intersubject-programmes tree.
    void interSubjectsTreeImport()
    {
        TfrKrv3InterSubjects frame;
        frame.Initialize();
        frame.SetEduStageID(1);
        frame.SetMetaprogramID(1);
        subjectImportPaths(&frame, DemoProgramme);
    }

    // Code 25 on a node that is no subject or programme does nothing.
    void subjectImportOnlyFromASubject()
    {
        const SubjectFile s = dmXML->ReadSubject(DemoSubject);
        TfrKrv3Subjects frame;
        frame.Initialize();
        frame.SetEduStageID(*s.EduStage);
        frame.SetMetaprogramID(*s.MPID);
        qw::TreeNode* section = krv3test::walk<T3SubjectItem>(&frame, {DemoSubject, -int(NodeKind::Folder)}, false);
        QVERIFY(section);
        frame.vst->setFocusedNode(section);
        m_answer = file(QStringLiteral("none.krv3"));
        QVERIFY(qw::test::noDialog([&] { frame.DoEditAction(25); }));
        QCOMPARE(m_choices, 0);
        QVERIFY(m_prompts.isEmpty());
    }

    // Code 27 of the planned-results tree: cancel, a refused file, a write that fails
    // half-way, then the file as exported.
    void plannedResultsTreeImport()
    {
        VptgSetFile before;
        QVERIFY(dmXML->ReadVPTGs(DemoSubject, before));
        TfrKrv3VeaPlanTG frame;
        frame.Initialize();
        frame.SetVptgSetID(before.ID);
        frame.SetSubjectID(DemoSubject);
        const auto shape = [&] {
            QStringList out;
            for (int i = 0; i < frame.vst->rootNodeCount(); ++i)
                out << krv3test::describeChildren<T3VEAPlanTGItem>(&frame, frame.vst->rootNode(i), {});
            return out;
        };
        const QStringList shown = shape();
        QVERIFY(!shown.isEmpty());

        m_answer = file(QStringLiteral("vptgs.krv3"));
        dmXML->ExportVPTGs(DemoSubject);
        emptySet(*m_db, before.ID);
        frame.LoadFirstLevel();
        QVERIFY(shape() != shown);

        // The file's last folder directly in its group, its number taken meanwhile.
        const auto last = std::find_if(before.Folders.crbegin(), before.Folders.crend(),
                                       [](const VptgFolder& f) { return f.ParentFullNum.isEmpty(); });
        QVERIFY(last != before.Folders.crend() && last != before.Folders.crend() - 1);
        pathsThatChangeNothing<TfrmKrv3ImportVPTG>(
            &frame, 27, qw::ZipArchive::build(SubjectEntry, "<KRV3_Subject/>"), VptgEntry,
            qw::ZipArchive::build(VptgEntry, writeVptgSet(before)),
            QStringLiteral("select oid from KRV3_VEAPLANTGFOLDERS_IU(NULL, 'Папка другой станции', %1, %2, NULL, %3)")
                .arg(last->Num)
                .arg(last->ReqTag)
                .arg(before.ID),
            QStringLiteral("папка «%1 %2»").arg(last->FullNum, last->Name),
            QStringLiteral("delete from KRV3_VPTGFOLDERS where SETID = %1 and NAME = 'Папка другой станции'").arg(before.ID));
        if (QTest::currentTestFailed())
            return;
        {
            ProgressWatch watch;
            m_answer = file(QStringLiteral("vptgs.krv3"));
            QVERIFY(runCode<TfrmKrv3ImportVPTG>(&frame, 27, Answer::Accept, [&](TfrmKrv3ImportVPTG* d) {
                QCOMPARE(d->leName->text(), before.SubjectName);
                QCOMPARE(d->leMPName->text(), before.MPName);
                // The greyed field may cut the name: its tool tip holds it whole.
                QCOMPARE(d->leMPName->toolTip(), before.MPName);
            }));
            verifyCompleted();
            QCOMPARE(watch.captions, QStringList{QStringLiteral("Импорт планируемых результатов...")});
            QVERIFY(!ProgressWatch::open());
            QCOMPARE(shape(), shown);
            VptgSetFile after;
            QVERIFY(dmXML->ReadVPTGs(DemoSubject, after));
            QCOMPARE(withoutIds(after), withoutIds(before));
        }
    }

    // The main window's two exports: enabled once connected, inert until a subject is
    // announced, a cancelled choice writes nothing, a file that passes other tools'
    // checks and reads back as the model has it.
    void mainWindowExports_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("progress");
        QTest::newRow("subject") << "actExportSubjectToXML" << SubjectEntry << "Экспорт предмета...";
        QTest::newRow("planned results") << "actExportVPTGSToXML" << VptgEntry << "";
    }
    void mainWindowExports()
    {
        QFETCH(QString, action);
        QFETCH(QString, entry);
        QFETCH(QString, progress);
        frmKrv3Main->ActionList1Update();
        auto* act = frmKrv3Main->findChild<QAction*>(action);
        QVERIFY(act);
        QVERIFY(act->isEnabled());
        QCOMPARE(frmKrv3Main->currentSubjectID(), 0);

        const QString target = file(QStringLiteral("export.krv3"));
        QFile::remove(target);
        const QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
        m_answer = target;
        act->trigger();
        QCOMPARE(m_choices, 0);
        QVERIFY(!QFile::exists(target));

        frmKrv3Main->WMSubjectChanged(DemoSubject);
        m_answer.clear();
        act->trigger();
        QCOMPARE(m_choices, 1);
        QVERIFY(m_prompts.isEmpty());
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), files);

        ProgressWatch watch;
        m_answer = file(QStringLiteral("export"));  // typed without the extension
        act->trigger();
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts[0].text));
        QVERIFY(QFile::exists(target));
        QVERIFY(checkedByTools(target, entry));
        QCOMPARE(watch.captions, progress.isEmpty() ? QStringList() : QStringList{progress});
        QVERIFY(!ProgressWatch::open());
        ReadReport report;
        if (entry == SubjectEntry) {
            QCOMPARE(writeSubject(loadSubject(target, report)), writeSubject(dmXML->ReadSubject(DemoSubject)));
        } else {
            VptgSetFile model;
            QVERIFY(dmXML->ReadVPTGs(DemoSubject, model));
            QCOMPARE(writeVptgSet(loadVptgSet(target, report)), writeVptgSet(model));
        }

        // An archive that cannot be written: the message, not hidden under the progress
        // window that stays on top, and no window left.
        m_prompts.clear();
        bool windowUnderMessage = false;
        qw::Messages::setPromptHandler([&](const qw::Prompt& p) {
            m_prompts << p;
            windowUnderMessage = ProgressWatch::open();
            return int(QMessageBox::Ok);
        });
        m_answer = file(QStringLiteral("missing/folder/export.krv3"));
        act->trigger();
        const QList<qw::Prompt> shown = m_prompts;
        qw::test::recordPrompts(m_prompts);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.startsWith(QStringLiteral("Ошибка: ")), qPrintable(shown[0].text));
        QVERIFY(!windowUnderMessage);
        QVERIFY(!ProgressWatch::open());
    }

    // A subject without a planned-results set: a message, no file and no question for one.
    void plannedResultsExportWithoutSet()
    {
        krv3test::exec(QStringLiteral("insert into KRV3_EDUTREE (ID, ROOTID, NUM, NAME, ITEMTYPE, NODETYPE, EDUSTAGEID, "
                                      "EDULEVELID, METAPROGRAMID) values (99002, 99002, 50, 'Без результатов', 1, 1, 1, 1, 2)"));
        VptgSetFile none;
        QVERIFY(!dmXML->ReadVPTGs(99002, none));
        frmKrv3Main->ActionList1Update();
        frmKrv3Main->WMSubjectChanged(99002);
        m_answer = file(QStringLiteral("none.krv3"));
        frmKrv3Main->actExportVPTGSToXML->trigger();
        QCOMPARE(m_choices, 0);
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY(!QFile::exists(m_answer));
    }
};

QTEST_MAIN(TestExchangeFrames)
#include "tst_exchange_frames.moc"
