// The property dialogs with lists, on a value their list cannot show: an item stored
// without a grade, a region, an assessment procedure, a level of learning or an education
// level. Saved unchanged, or with a new wording only, the item keeps what it had: the whole
// database compares equal, but for the wording typed. And a wording with line breaks as
// other programs store them (CR LF) is written back byte for byte when only a list changed.
#include "model/Krv3Frames.h"
#include "model/Krv3Planning.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3CoreResTree.h"
#include "model/TfrKrv3Subjects.h"
#include "model/TfrKrv3VeaPlanTG.h"
#include "model/TfrmFolderProperties.h"
#include "model/TfrmKrv3DEProperties.h"
#include "model/TfrmKrv3Main.h"
#include "model/TfrmKrv3SRProperties.h"
#include "model/TfrmKrv3VEAPTGProperties.h"
#include "planning/Krv3PlanningInstall.h"
#include "planning/TfrmKrv3MetaprogramProperties.h"
#include "planning/TfrmKrv3Metaprograms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualTree.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/model/Krv3TreeWalk.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/RecordPrompts.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What a case hands the test once its dialog shows: the lists that must show nothing, the
// wording box, and the button that saves.
struct Shown {
    QList<QComboBox*> lists;
    QWidget* wording = nullptr;
    QPushButton* ok = nullptr;
};
using Answer = std::function<void(const Shown&)>;

// Opens the dialog of an existing item from where the user opens it, and answers it.
struct Case {
    const char* tag;
    QString setup;  // stores the value the list cannot show
    std::function<void(const Answer&)> edit;
    QString table;  // where the item's wording is stored, in NAME
    int id;
};

template <typename Dialog>
void answerWith(const Answer& answer, const std::function<Shown(Dialog*)>& parts)
{
    qw::test::whenModalShown<Dialog>([answer, parts](Dialog* d) {
        const auto guard = qw::test::closeOnExit(d);
        answer(parts(d));
    });
}

// The frame's focused item edited through "Изменить" (edit action 0).
template <typename Rec>
void editNode(TfrKrv3Tree& frame, const QList<int>& steps)
{
    qw::TreeNode* n = krv3test::walk<Rec>(&frame, steps, false);
    QVERIFY2(n, "the item is in its tree");
    frame.vst->setFocusedNode(n);
    frame.DoEditAction(TEditAction(0));
}

// An item of the subjects tree of the first system's primary stage, edited.
void editInSubjects(const QList<int>& steps)
{
    TfrKrv3Subjects frame;
    frame.Initialize();
    frame.SetEduStageID(1);
    frame.SetMetaprogramID(1);
    editNode<T3SubjectItem>(frame, steps);
}

const QList<Case>& cases()
{
    static const QList<Case> all = {
        {"unit without a grade", QString(),  // units 10280 and 10281 of the demo have none
         [](const Answer& a) {
             answerWith<TfrmKrv3DEProperties>(
                 a, [](TfrmKrv3DEProperties* d) { return Shown{{d->cbParallel}, d->memName, d->btnOk}; });
             editInSubjects({1001, 1101, 10280});
         },
         QStringLiteral("KRV3_DE"), 10280},
        {"subject without a region", QStringLiteral("delete from KRV3_SUBJECTVSREGION where subjectid = 1004"),
         [](const Answer& a) {
             answerWith<TfrmFolderProperties>(
                 a, [](TfrmFolderProperties* d) { return Shown{{d->cmbSubjectRegion}, d->leName, d->btnOk}; });
             editInSubjects({1004});
         },
         QStringLiteral("KRV3_EDUTREE"), 1004},
        {"result without an assessment procedure",
         QStringLiteral("update KRV3_STUDYRES set resprocid = null where id = 6003"),
         [](const Answer& a) {
             TfrKrv3CoreResTree frame;
             frame.Initialize();
             ApplyDockedFrameSettings(&frame, wtCoreResTree, 1);
             answerWith<TfrmKrv3SRProperties>(
                 a, [](TfrmKrv3SRProperties* d) { return Shown{{d->cbResProc}, d->memName, d->btnOk}; });
             editNode<T3StudyResItem>(frame, {1, 6003});
         },
         QStringLiteral("KRV3_STUDYRES"), 6003},
        {"planned result without a level of learning",
         QStringLiteral("update KRV3_VPTG set blummid = null where id = 5201"),
         [](const Answer& a) {
             TfrKrv3VeaPlanTG frame;
             frame.Initialize();
             frame.SetVptgSetID(5004);
             frame.SetSubjectID(1004);
             frame.MetaprogramID = 1;
             answerWith<TfrmKrv3VEAPTGProperties>(
                 a, [](TfrmKrv3VEAPTGProperties* d) { return Shown{{d->cbBlumm}, d->memName, d->btnOk}; });
             editNode<T3VEAPlanTGItem>(frame, {1, 5101, 5201});
         },
         QStringLiteral("KRV3_VPTG"), 5201},
        {"system without a level and a stage",
         QStringLiteral("update KRV3_METAPROGRAMS set edulevelid = null, edustageid = null where id = 2"),
         [](const Answer& a) {
             TfrmKrv3Metaprograms* list = frmKrv3Metaprograms;
             list->LoadMetaprograms();
             qw::VirtualTree* tree = list->vstMetaPrograms;
             for (int i = 0; i < tree->rootNodeCount(); ++i)
                 if (tree->rootNode(i)->record<T3MetaProgramItem>().ID == 2)
                     tree->setFocusedNode(tree->rootNode(i));
             answerWith<TfrmKrv3MetaprogramProperties>(a, [](TfrmKrv3MetaprogramProperties* d) {
                 return Shown{{d->cbEduLevel, d->cbEduStages}, d->memName, d->btnOk};
             });
             list->actEditMetaprogram->trigger();
         },
         QStringLiteral("KRV3_METAPROGRAMS"), 2},
    };
    return all;
}

QString wordingOf(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    return qobject_cast<QPlainTextEdit*>(w)->toPlainText();
}

void setWording(QWidget* w, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->setText(text);
    else
        qobject_cast<QPlainTextEdit*>(w)->setPlainText(text);
}

} // namespace

class TestKrv3StoredChoices : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    QList<qw::Prompt> m_prompts;

private slots:
    void initTestCase() { InstallKrv3Planning(); }
    void cleanupTestCase() { Krv3Planning::Reset(); }

    void init()
    {
        qw::test::recordPrompts(m_prompts);
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
    }

    void cleanup()
    {
        delete frmKrv3Main;
        m_file.reset();
        qw::Messages::setPromptHandler({});
    }

    void editKeepsWhatTheListCannotShow_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("reworded");
        for (int i = 0; i < cases().size(); ++i) {
            QTest::addRow("%s, saved unchanged", cases()[i].tag) << i << false;
            QTest::addRow("%s, wording changed", cases()[i].tag) << i << true;
        }
    }

    void editKeepsWhatTheListCannotShow()
    {
        QFETCH(int, index);
        QFETCH(bool, reworded);
        const Case& c = cases()[index];
        if (!c.setup.isEmpty())
            krv3test::exec(c.setup);
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        const QString typed = QStringLiteral("Новая формулировка");
        QString stored;
        QList<int> selected;
        bool shown = false;
        c.edit([&](const Shown& s) {
            shown = true;
            for (QComboBox* list : s.lists)
                selected << list->currentIndex();
            stored = wordingOf(s.wording);
            if (reworded)
                setWording(s.wording, typed);
            s.ok->click();
        });
        QVERIFY2(shown, "the dialog showed");
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts[0].text));
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before);
        // Shown as not set, not as the list's first or preselected entry.
        const auto shownAsNotSet = [&] { QCOMPARE(selected, QList<int>(selected.size(), -1)); };
        if (!reworded) {
            QVERIFY2(d.isEmpty(), qPrintable(d.text()));
            shownAsNotSet();
            return;
        }
        // One row changed, and only in its wording.
        QCOMPARE(d.tableNames().size(), 1);
        const qw::test::TableDiff t = d.table(d.tableNames().first());
        QVERIFY2(t.added.isEmpty() && t.removed.isEmpty() && t.changed.size() == 1, qPrintable(d.text()));
        QVERIFY(!stored.isEmpty());
        QCOMPARE(t.changed[0].second, QString(t.changed[0].first).replace(stored, typed));
        shownAsNotSet();
    }

    void wordingKeptWhenAListChanges_data()
    {
        QTest::addColumn<int>("index");
        // The first entry too: its index 0 is a choice as much as any other.
        QTest::addColumn<bool>("first");
        for (int i = 0; i < cases().size(); ++i)
            if (cases()[i].table != QLatin1String("KRV3_EDUTREE")) {  // a subject's name is one line
                QTest::addRow("%s, last entry chosen", cases()[i].tag) << i << false;
                QTest::addRow("%s, first entry chosen", cases()[i].tag) << i << true;
            }
    }

    void wordingKeptWhenAListChanges()
    {
        QFETCH(int, index);
        QFETCH(bool, first);
        const Case& c = cases()[index];
        if (!c.setup.isEmpty())
            krv3test::exec(c.setup);
        const QString wording = QStringLiteral("'Первая строка' || ascii_char(13) || ascii_char(10) || 'вторая строка'");
        krv3test::exec(QStringLiteral("update %1 set name = %2 where id = %3").arg(c.table, wording).arg(c.id));
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        bool shown = false;
        c.edit([&](const Shown& s) {
            shown = true;
            QComboBox* list = s.lists.first();
            QVERIFY(list->count() > 1);
            // The first entry that names something (a list may start with an empty one).
            int chosen = list->count() - 1;
            for (int i = list->count() - 1; first && i >= 0; --i)
                if (list->itemData(i).toInt() > 0)
                    chosen = i;
            list->setCurrentIndex(chosen);
            s.ok->click();
        });
        QVERIFY(shown);
        QVERIFY(m_prompts.isEmpty());
        QCOMPARE(krv3test::scalar(QStringLiteral("select count(*) from %1 where id = %2 and name = %3")
                                      .arg(c.table).arg(c.id).arg(wording)),
                 1);
        // The list's change is written: the row changed, and no other.
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before);
        QCOMPARE(d.tableNames(), QStringList{c.table});
        QCOMPARE(d.table(c.table).changed.size(), 1);
    }
};

QTEST_MAIN(TestKrv3StoredChoices)
#include "tst_krv3_storedchoices.moc"
