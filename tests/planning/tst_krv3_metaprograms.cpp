// The list of educational systems against the demo model: what it shows, creating a system
// empty, from the subjects of a base or as a full copy (checked in the database), editing,
// deleting, the protection of read-only systems, writes the database refuses, and the main
// window's systems after the list closes.
#include "model/Krv3Planning.h"
#include "planning/Krv3PlanningInstall.h"
#include "model/Krv3Frames.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3Subjects.h"
#include "model/TfrmKrv3Main.h"
#include "planning/TfrmKrv3MetaprogramProperties.h"
#include "planning/TfrmKrv3Metaprograms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualTree.h"
#include "tests/support/DbSnapshot.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using krv3test::exec;
using krv3test::scalar;

namespace {

// The node's record as a system item; used only on nodes of the systems tree.
const T3MetaProgramItem& rec(qw::TreeNode* n) { return n->record<T3MetaProgramItem>(); }

// The item data of each entry, in display order; a combo holding ids 1, 2 and 3 gives {1, 2, 3},
// which is how the tests compare what a combo offers.
QList<int> comboIds(const QComboBox* c)
{
    QList<int> ids;
    for (int i = 0; i < c->count(); ++i)
        ids << c->itemData(i).toInt();
    return ids;
}

// What belongs to a system, kind by kind ("kind=count"), links counted when either end is
// the system's.
QStringList contentOf(int system)
{
    // Ids of the units whose tree node has a root belonging to the system; going through rootid
    // means units at any depth are counted.
    const QString units = QStringLiteral(
        "select d.id from KRV3_DE d join KRV3_EDUTREE t on t.id = d.treeid join KRV3_EDUTREE r on r.id = t.rootid "
        "where r.metaprogramid = %1").arg(system);
    // The sets of planned results attached to the system's subjects.
    const QString sets =
        QStringLiteral("select st.id from KRV3_VPTGSETS st join KRV3_EDUTREE s on s.id = st.subjectid "
                       "where s.metaprogramid = %1").arg(system);
    // The subqueries are nested as text, so each kind below is one scalar query against the
    // current database.
    const QString results = QStringLiteral("select v.id from KRV3_VPTG v where v.setid in (%1)").arg(sets);
    const QString mastering = QStringLiteral("select id from KRV3_STUDYRES where metaprogramid = %1").arg(system);
    // The kinds keep a fixed order, because whole lists are compared with QCOMPARE; two lists
    // match only when every kind has the same count in the same place.
    const QList<QPair<const char*, QString>> kinds = {
        {"subjects", QStringLiteral("select count(*) from KRV3_EDUTREE where metaprogramid = %1 and itemtype = 1")
                         .arg(system)},
        {"regions", QStringLiteral("select count(*) from KRV3_SUBJECTVSREGION r join KRV3_EDUTREE s on s.id = "
                                   "r.subjectid where s.metaprogramid = %1").arg(system)},
        {"sections", QStringLiteral("select count(*) from KRV3_EDUTREE t join KRV3_EDUTREE r on r.id = t.rootid "
                                    "where r.metaprogramid = %1 and t.itemtype = 3").arg(system)},
        {"units", QStringLiteral("select count(*) from (%1) x").arg(units)},
        {"sets", QStringLiteral("select count(*) from (%1) x").arg(sets)},
        {"folders", QStringLiteral("select count(*) from KRV3_VPTGFOLDERS where setid in (%1)").arg(sets)},
        {"planned results", QStringLiteral("select count(*) from (%1) x").arg(results)},
        {"skills", QStringLiteral("select count(*) from KRV3_VPTGCONCRETE where vptgid in (%1)").arg(results)},
        {"results of mastering", QStringLiteral("select count(*) from (%1) x").arg(mastering)},
        {"results of the system's subjects",
         QStringLiteral("select count(*) from KRV3_STUDYRES r join KRV3_EDUTREE s on s.id = r.subjectid "
                        "where r.metaprogramid = %1 and s.metaprogramid = %1").arg(system)},
        {"unit-core links", QStringLiteral("select count(*) from KRV3_DE_CORELINKS where deid in (%1)").arg(units)},
        {"unit-unit links", QStringLiteral("select count(*) from KRV3_DE_DELINKS where deid in (%1) or deidlink in "
                                           "(%1)").arg(units)},
        {"unit-result links", QStringLiteral("select count(*) from KRV3_DE_VPTGLINKS where deid in (%1) or vptgid in "
                                             "(%2)").arg(units, results)},
        {"result-result links", QStringLiteral("select count(*) from KRV3_VPTG_VPTGLINKS where vptgid in (%1) or "
                                               "vptgidlink in (%1)").arg(results)},
        {"result-target links",
         QStringLiteral("select count(*) from KRV3_VPTG_VTGLINKS where vptgid in (%1)").arg(results)},
        {"result-mastering links", QStringLiteral("select count(*) from KRV3_VPTG_SRLINKS where vptgid in (%1) or "
                                                  "studyresid in (%2)").arg(results, mastering)},
        {"action-mastering links",
         QStringLiteral("select count(*) from KRV3_VEA_SRLINKS where studyresid in (%1)").arg(mastering)},
        {"curricula", QStringLiteral("select count(*) from KRV3_PLANS where metaprogramid = %1").arg(system)},
    };
    QStringList out;
    // Each line takes the form "kind=count", for example "subjects=12".
    for (const auto& [kind, sql] : kinds)
        out << QStringLiteral("%1=%2").arg(QLatin1String(kind)).arg(scalar(sql));
    return out;
}

// The content with every count of the kinds named replaced, the rest as given.
QStringList withCounts(QStringList content, const QMap<QString, int>& counts)
{
    // Only kinds already present are replaced; none are added. For example {"subjects=0",
    // "regions=0", "curricula=0"} with {"subjects": 5} becomes {"subjects=5", "regions=0",
    // "curricula=0"}.
    for (QString& line : content) {
        const QString kind = line.section(QLatin1Char('='), 0, 0);
        if (counts.contains(kind))
            line = QStringLiteral("%1=%2").arg(kind).arg(counts[kind]);
    }
    return content;
}

// Returns the count of the first line of that kind, or -1 when no line has it; "units=7" gives 7.
int countOf(const QStringList& content, const QString& kind)
{
    for (const QString& line : content)
        if (line.section(QLatin1Char('='), 0, 0) == kind)
            return line.section(QLatin1Char('='), 1).toInt();
    return -1;
}

} // namespace

class TestKrv3Metaprograms : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    // Every prompt recorded by the handler installed in init, in the order shown; tests clear it
    // or count it.
    QList<qw::Prompt> m_prompts;
    // The button the recording handler answers with. It is read through a pointer, so a new value
    // applies to every later prompt, and init sets it back to Yes.
    int m_answer = QMessageBox::Yes;

    // The list form is the global that CreateKrv3Forms makes; the tests reach its tree and actions
    // through it.
    TfrmKrv3Metaprograms* list() { return frmKrv3Metaprograms; }
    qw::VirtualTree* tree() { return frmKrv3Metaprograms->vstMetaPrograms; }

    // Only root nodes are searched, so information rows never match; nullptr means the system is
    // no longer in the list, which is how the deleting tests see it go.
    qw::TreeNode* systemNode(int id)
    {
        for (int i = 0; i < tree()->rootNodeCount(); ++i)
            if (rec(tree()->rootNode(i)).ID == id)
                return tree()->rootNode(i);
        return nullptr;
    }

    // The system's own row, or its information row.
    void focus(int id, bool infoRow)
    {
        // Focusing the information row requires exactly one child, so the row is the system's only
        // child.
        qw::TreeNode* n = systemNode(id);
        QVERIFY(n);
        if (infoRow) {
            QCOMPARE(n->childCount(), 1);
            n = n->child(0);
        }
        tree()->setFocusedNode(n);
    }

    // Runs an action of the list that must show the system dialog; answer fills it in.
    void withDialog(QAction* action, const std::function<void(TfrmKrv3MetaprogramProperties*)>& answer)
    {
        // The handler is armed before the trigger because the action shows the dialog modally;
        // seen tells afterwards whether the dialog appeared at all, and the guard lives for the
        // whole answer call.
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3MetaprogramProperties>(
            [answer](TfrmKrv3MetaprogramProperties* d) {
                const auto guard = qw::test::closeOnExit(d);
                answer(d);
            },
            &seen);
        action->trigger();
        QVERIFY(seen);
    }

    // One entry per action of the systems menu, its id with "*" when checked; with system 2
    // current this gives {"1", "2*"}.
    QStringList menuIds() const
    {
        QStringList ids;
        for (QAction* a : frmKrv3Main->mnuChooseProgram->actions())
            ids << QString::number(a->data().toInt()) + (a->isChecked() ? QStringLiteral("*") : QString());
        return ids;
    }

    // The subjects frame of the active view, or null when there is no view or no subjects window;
    // it is taken before and after the list runs to tell whether the views were rebuilt.
    TfrKrv3Subjects* dockedSubjects() const
    {
        if (!frmKrv3Main->ActiveView())
            return nullptr;
        for (const auto& w : frmKrv3Main->ActiveView()->Windows)
            if (w->WindowType == wtSubjects)
                return qobject_cast<TfrKrv3Subjects*>(w->Frame);
        return nullptr;
    }

private slots:
    // The planning forms and commands come through the hooks korvel3 installs.
    void initTestCase() { InstallKrv3Planning(); }
    // Undoes the planning install once every test has run.
    void cleanupTestCase() { Krv3Planning::Reset(); }

    void init()
    {
        // Set back to Yes before the handler is installed, so no row's No carries over to the next
        // one.
        m_answer = QMessageBox::Yes;
        qw::test::recordPrompts(m_prompts, &m_answer);
        // The forms are made first, then the fresh demo copy is connected, then the list is read,
        // so each test starts from the two demo systems.
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
        QVERIFY(frmKrv3Metaprograms);
        list()->LoadMetaprograms();
    }

    void cleanup()
    {
        // Deleting the main window must also destroy the list (checked next) before the database
        // copy closes; the prompt handler is removed last.
        delete frmKrv3Main;
        QVERIFY(!frmKrv3Metaprograms);  // the main window owns the list
        m_file.reset();
        qw::Messages::setPromptHandler({});
    }

    // ---- the list --------------------------------------------------------------------------

    void rows_data()
    {
        // Name and information are checked as prefixes only; the level must match exactly.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");  // start of
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("info");  // start of
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("the exemplary programme") << 1 << "Примерная основная образовательная программа"
                                                 << "Федеральный" << "Примерная программа, одобренная" << true;
        QTest::newRow("the school's system") << 2 << "Основная образовательная программа начального"
                                             << "Федеральный" << "Образовательная система школы" << false;
    }

    void rows()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, level);
        QFETCH(QString, info);
        QFETCH(bool, readOnly);
        // The header captions and the two-column layout are the same for every row.
        QCOMPARE(tree()->columnCount(), 2);
        QCOMPARE(tree()->treeModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Сведения о программе"));
        QCOMPARE(tree()->treeModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Уровень"));
        // The demo model holds exactly two systems, ids 1 and 2.
        QCOMPARE(tree()->rootNodeCount(), 2);
        qw::TreeNode* n = systemNode(id);
        QVERIFY(n);
        QVERIFY2(tree()->text(n, 0).startsWith(name), qPrintable(tree()->text(n, 0)));
        QCOMPARE(tree()->text(n, 1), level);
        QCOMPARE(rec(n).IsReadOnly, readOnly);
        QCOMPARE(rec(n).EduStageID, 1);
        QCOMPARE(rec(n).EduStageName, QStringLiteral("Начальное общее образование"));
        QCOMPARE(rec(n).EduLevelID, 1);
        QVERIFY(rec(n).Info.startsWith(info));
        // Only the system's first column carries an image; its information row has none.
        QCOMPARE(tree()->treeModel()->imageIndex(n, 0), 0);
        QCOMPARE(tree()->treeModel()->imageIndex(n, 1), -1);
        QVERIFY(tree()->isNodeExpanded(n));

        // Each system has a single information row: it holds the record's Info text, has nothing
        // in the second column and has no children.
        QCOMPARE(n->childCount(), 1);
        qw::TreeNode* row = n->child(0);
        QCOMPARE(tree()->text(row, 0), rec(n).Info);
        QCOMPARE(tree()->text(row, 1), QString());
        QCOMPARE(tree()->treeModel()->imageIndex(row, 0), -1);
        QVERIFY(!row->hasChildren());
    }

    void readAgainEachTime()
    {
        // Written behind the list's back; the list shows none of it until LoadMetaprograms reads
        // the database again.
        exec(QStringLiteral("update KRV3_METAPROGRAMS set info = null where id = 2"));
        exec(QStringLiteral("insert into KRV3_METAPROGRAMS (id, name, edulevelid, edustageid, info, isreadonly) "
                            "values (7, 'Система основной школы', 3, 2, 'Пятые - девятые классы', 0)"));
        list()->LoadMetaprograms();
        // Six counts the three systems and one information row under each, including the school's,
        // whose information is now null.
        QCOMPARE(tree()->rootNodeCount(), 3);
        QCOMPARE(tree()->totalCount(), 6);
        // A system without information keeps an empty information row.
        qw::TreeNode* school = systemNode(2);
        QCOMPARE(school->childCount(), 1);
        QCOMPARE(tree()->text(school->child(0), 0), QString());
        qw::TreeNode* added = systemNode(7);
        // The level column shows the name that belongs to edulevelid 3.
        QCOMPARE(tree()->text(added, 1), QStringLiteral("Школьный"));
        QCOMPARE(rec(added).EduStageName, QStringLiteral("Основное общее образование"));
        QCOMPARE(tree()->text(added->child(0), 0), QStringLiteral("Пятые - девятые классы"));
    }

    void longTextsWrap()
    {
        // Short information for system 1 gives it a one-line row to compare the other heights
        // against.
        exec(QStringLiteral("update KRV3_METAPROGRAMS set info = 'Кратко' where id = 1"));
        list()->LoadMetaprograms();
        // A fixed size fixes the column width, so whether a text wraps does not depend on the
        // screen.
        list()->resize(600, 460);
        list()->show();
        QVERIFY(QTest::qWaitForWindowExposed(list()));
        // Hidden on every way out of the test, failed checks included.
        const auto guard = qScopeGuard([this] { list()->hide(); });
        const int line = tree()->defaultNodeHeight();
        // The height is the node's row as drawn, taken from the visual rect of its model index.
        auto height = [this](qw::TreeNode* n) { return tree()->visualRect(tree()->treeModel()->indexOf(n)).height(); };
        QCOMPARE(height(systemNode(1)->child(0)), line);
        // The school's system has a name and information longer than the column is wide.
        QVERIFY2(height(systemNode(2)) > line, qPrintable(QString::number(height(systemNode(2)))));
        QVERIFY(height(systemNode(2)->child(0)) > line);
    }

    // ---- creating ----------------------------------------------------------------------------

    void newSystem_data()
    {
        // Rows: stage 2 has no system to base a new one on, so nothing is copied even though full
        // copy is checked; stage 1 offers systems 1 and 2, with the subjects of 2 copied in one
        // row and all of 1 in the other.
        QTest::addColumn<int>("stage");
        QTest::addColumn<QList<int>>("bases");  // the systems the base list offers for that stage
        QTest::addColumn<int>("base");          // picked from them (-1: none)
        QTest::addColumn<bool>("fullCopy");
        QTest::addColumn<QString>("info");
        QTest::newRow("empty: no system of that stage") << 2 << QList<int>{} << -1 << true << "Пятые - девятые классы";
        QTest::newRow("subjects of the base") << 1 << QList<int>{1, 2} << 2 << false << "";
        QTest::newRow("full copy") << 1 << QList<int>{1, 2} << 1 << true << "Копия примерной программы";
    }

    void newSystem()
    {
        QFETCH(int, stage);
        QFETCH(QList<int>, bases);
        QFETCH(int, base);
        QFETCH(bool, fullCopy);
        QFETCH(QString, info);
        // The base's content before the copy, to prove afterwards that copying left it unchanged.
        const QStringList baseBefore = base > 0 ? contentOf(base) : QStringList();
        // The information row of system 2 is focused, so the check below shows focus moving to the
        // new system.
        focus(2, true);
        withDialog(list()->actNewMetaprogram, [&](TfrmKrv3MetaprogramProperties* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Образовательная система"));
            QCOMPARE(d->btnOk->text(), QStringLiteral("Сохранить изменения"));
            QVERIFY(d->gbAdditional->isVisible());
            QVERIFY(d->memName->toPlainText().isEmpty());
            QVERIFY(d->memInfo->toPlainText().isEmpty());
            // Three levels and three stages are offered, and the first of each is selected when
            // the dialog opens.
            QCOMPARE(comboIds(d->cbEduLevel), (QList<int>{1, 2, 3}));
            QCOMPARE(comboIds(d->cbEduStages), (QList<int>{1, 2, 3}));
            QCOMPARE(d->cbEduLevel->currentIndex(), 0);
            QCOMPARE(d->cbEduStages->currentIndex(), 0);
            QCOMPARE(comboIds(d->cbBaseProgram), (QList<int>{1, 2}));  // the first stage's
            QCOMPARE(d->cbBaseProgram->currentIndex(), 0);
            // Another stage lists its own systems.
            TdmKrv3::SelectComboID(d->cbEduStages, stage);
            QCOMPARE(comboIds(d->cbBaseProgram), bases);
            QCOMPARE(d->cbBaseProgram->currentIndex(), bases.isEmpty() ? -1 : 0);
            TdmKrv3::SelectComboID(d->cbBaseProgram, base);
            d->memName->setPlainText(QStringLiteral("Новая система школы"));
            d->memInfo->setPlainText(info);
            TdmKrv3::SelectComboID(d->cbEduLevel, 3);
            d->chbFullCopy->setChecked(fullCopy);
            d->btnOk->click();
        });
        // A successful save shows no prompt.
        QVERIFY(m_prompts.isEmpty());

        // The new row is found by every value the dialog wrote; coalesce lets an empty information
        // match a null column.
        const int id = scalar(QStringLiteral("select id from KRV3_METAPROGRAMS where name = 'Новая система школы' and "
                                             "edulevelid = 3 and edustageid = %1 and isreadonly = 0 and "
                                             "coalesce(info, '') = '%2'").arg(stage).arg(info));
        QCOMPARE(id, 3);  // the generator's next
        QCOMPARE(tree()->rootNodeCount(), 3);
        // The new system is added as the last root and becomes the focused node.
        qw::TreeNode* made = tree()->rootNode(2);
        QCOMPARE(tree()->focusedNode(), made);
        QCOMPARE(rec(made).ID, id);
        QCOMPARE(rec(made).Name, QStringLiteral("Новая система школы"));
        QCOMPARE(rec(made).EduLevelName, QStringLiteral("Школьный"));
        QCOMPARE(tree()->text(made, 1), QStringLiteral("Школьный"));
        QCOMPARE(rec(made).EduStageID, stage);
        QCOMPARE(rec(made).BaseID, base);
        QVERIFY(!rec(made).IsReadOnly);
        // An information row exists only when information was given, and it is shown expanded.
        if (info.isEmpty()) {
            QCOMPARE(made->childCount(), 0);
        } else {
            QCOMPARE(made->childCount(), 1);
            QCOMPARE(tree()->text(made->child(0), 0), info);
            QVERIFY(tree()->isNodeExpanded(made));
        }

        // contentOf(-1) serves as the empty baseline, since no system has id -1.
        const QStringList copy = contentOf(id);
        if (base < 0) {
            QCOMPARE(copy, contentOf(-1));  // nothing at all
            return;
        }
        QCOMPARE(contentOf(base), baseBefore);  // the base is left as it was
        const int subjects = countOf(baseBefore, QStringLiteral("subjects"));
        QVERIFY(subjects > 0);
        // Every subject and unit of the copy names the one it was copied from.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_MP_SBJLINKS l join KRV3_EDUTREE s on s.id = "
                                       "l.subjectid join KRV3_EDUTREE b on b.id = l.basesubjectid and b.name = s.name "
                                       "where s.metaprogramid = %1 and b.metaprogramid = %2").arg(id).arg(base)),
                 subjects);
        if (!fullCopy) {
            // Subjects with their regions and empty sets of planned results, nothing more.
            QCOMPARE(copy, withCounts(contentOf(-1), {{"subjects", subjects}, {"regions", subjects},
                                                       {"sets", subjects}}));
            return;
        }
        // Everything but the curricula, each copy linked as its original is: to the copies
        // of what was copied and to what lies outside the system (the core, the targets of
        // learning actions, the intersubject programmes).
        QCOMPARE(copy, withCounts(baseBefore, {{"curricula", 0}}));
        // Ensures the base has unit-unit links, so that copying them is actually exercised.
        QVERIFY(countOf(copy, QStringLiteral("unit-unit links")) > 0);
        // Each copied unit is linked back to a base unit of the same name, one link per unit of
        // the copy.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_MP_DELINKS l join KRV3_DE d on d.id = l.basedeid "
                                       "join KRV3_DE c on c.id = l.deid and c.name = d.name join KRV3_EDUTREE t on "
                                       "t.id = c.treeid join KRV3_EDUTREE r on r.id = t.rootid "
                                       "where r.metaprogramid = %1").arg(id)),
                 countOf(copy, QStringLiteral("units")));
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_COPYMAP")), 0);
    }

    void newSystemCancelled()
    {
        // Cancelling a new system after typing a name writes nothing.
        withDialog(list()->actNewMetaprogram, [](TfrmKrv3MetaprogramProperties* d) {
            d->memName->setPlainText(QStringLiteral("не сохранится"));
            d->btnCancel->click();
        });
        // Still only the two demo systems, in the database and in the list.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_METAPROGRAMS")), 2);
        QCOMPARE(tree()->rootNodeCount(), 2);
        QVERIFY(m_prompts.isEmpty());
    }

    // Looking and declining write nothing, and the declined values do not come back: the
    // list opened and closed, a dialog left with "Отмена" or Escape, a delete answered "Нет";
    // then another system's information changed writes that row alone.
    void decliningWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("list opened, closed") << "";
        QTest::newRow("new, Отмена") << "new";
        QTest::newRow("new, Escape") << "new-escape";
        QTest::newRow("edit, Отмена") << "edit";
        QTest::newRow("edit, Escape") << "edit-escape";
        QTest::newRow("delete, Нет") << "delete";
    }

    void decliningWritesNothing()
    {
        QFETCH(QString, how);
        // A snapshot of the whole database, against which every write of the test is measured.
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        // A copy of system 2's record as it stands before anything is declined.
        const T3MetaProgramItem stored = rec(systemNode(2));
        // Types values into both fields, then leaves with Escape or with Cancel depending on the
        // row.
        const auto leave = [&](TfrmKrv3MetaprogramProperties* d) {
            d->memName->setPlainText(QStringLiteral("Отклонено"));
            d->memInfo->setPlainText(QStringLiteral("Отклонено"));
            if (how.endsWith(QLatin1String("escape")))
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->btnCancel->click();
        };
        focus(2, false);
        // An empty how runs no action at all; "new-escape" and "edit-escape" match these prefixes
        // too.
        if (how.startsWith(QLatin1String("new")))
            withDialog(list()->actNewMetaprogram, leave);
        if (how.startsWith(QLatin1String("edit")))
            withDialog(list()->actEditMetaprogram, leave);
        if (how == QLatin1String("delete")) {
            // The delete question is answered No.
            m_answer = QMessageBox::No;
            list()->actDeleteProgram->trigger();
        }
        // Queued before exec, so the Close click runs once the list's modal loop has started, and
        // exec returns.
        QTimer::singleShot(0, list(), [this] { list()->btnClose->click(); });
        list()->exec();
        // The diff is taken a second time only to print it when the check fails.
        QVERIFY2(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before).isEmpty(),
                 qPrintable(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before).text()));
        QCOMPARE(rec(systemNode(2)).Name, stored.Name);

        // Read again, so the dialog below shows what is stored and not what was declined.
        list()->LoadMetaprograms();
        focus(2, false);
        withDialog(list()->actEditMetaprogram, [&](TfrmKrv3MetaprogramProperties* d) {
            QCOMPARE(d->memName->toPlainText(), stored.Name);
            d->memInfo->setPlainText(QStringLiteral("Другие сведения"));
            d->btnOk->click();
        });
        // The one accepted edit must be the only difference: one changed row of KRV3_METAPROGRAMS,
        // with none of the declined text in it.
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before);
        QCOMPARE(d.tableNames(), QStringList{QStringLiteral("KRV3_METAPROGRAMS")});
        QCOMPARE(d.table(QStringLiteral("KRV3_METAPROGRAMS")).changed.size(), 1);
        QVERIFY(!d.table(QStringLiteral("KRV3_METAPROGRAMS")).changed[0].second.contains(QStringLiteral("Отклонено")));
    }

    // ---- editing -----------------------------------------------------------------------------

    void editSystem_data()
    {
        // The third row clears the information, which must remove the system's information row.
        QTest::addColumn<bool>("infoRow");  // focused
        QTest::addColumn<QString>("info");
        QTest::newRow("system focused") << false << "Изменённые сведения";
        QTest::newRow("information row focused: its system") << true << "Изменённые сведения";
        QTest::newRow("information cleared: its row goes") << false << "";
    }

    void editSystem()
    {
        QFETCH(bool, infoRow);
        QFETCH(QString, info);
        // With the information row focused, the edit still applies to its system.
        focus(2, infoRow);
        const T3MetaProgramItem before = rec(systemNode(2));
        withDialog(list()->actEditMetaprogram, [&](TfrmKrv3MetaprogramProperties* d) {
            // The additional group belongs only to a new system; editing hides it.
            QVERIFY(!d->gbAdditional->isVisible());
            QCOMPARE(d->memName->toPlainText(), before.Name);
            QCOMPARE(d->memInfo->toPlainText(), before.Info);
            // Demo system 2 has level 1 and stage 1.
            QCOMPARE(TdmKrv3::GetSelectedID(d->cbEduLevel), 1);
            QCOMPARE(TdmKrv3::GetSelectedID(d->cbEduStages), 1);
            d->memName->setPlainText(QStringLiteral("Система школы № 7"));
            d->memInfo->setPlainText(info);
            TdmKrv3::SelectComboID(d->cbEduLevel, 2);
            d->btnOk->click();
        });
        QVERIFY(m_prompts.isEmpty());
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_METAPROGRAMS where id = 2 and name = 'Система школы "
                                       "№ 7' and edulevelid = 2 and edustageid = 1 and isreadonly = 0 and "
                                       "coalesce(info, '') = '%1'").arg(info)),
                 1);
        // The content stays with the system.
        QVERIFY(scalar(QStringLiteral("select count(*) from KRV3_EDUTREE where metaprogramid = 2")) > 0);
        // The node is updated in place: same id, new name, and the level column showing level 2's
        // name.
        qw::TreeNode* n = systemNode(2);
        QCOMPARE(rec(n).ID, 2);
        QCOMPARE(rec(n).Name, QStringLiteral("Система школы № 7"));
        QCOMPARE(tree()->text(n, 0), QStringLiteral("Система школы № 7"));
        QCOMPARE(tree()->text(n, 1), QStringLiteral("Региональный"));
        if (info.isEmpty()) {
            QCOMPARE(n->childCount(), 0);
        } else {
            QCOMPARE(n->childCount(), 1);
            QCOMPARE(tree()->text(n->child(0), 0), info);
        }
        QCOMPARE(tree()->rootNodeCount(), 2);
    }

    // A system made without information gets its row when it is given some, and loses it
    // when it is cleared again.
    void informationRowFollowsTheText()
    {
        // Created with a name only, so it starts with no information row.
        withDialog(list()->actNewMetaprogram, [](TfrmKrv3MetaprogramProperties* d) {
            d->memName->setPlainText(QStringLiteral("Без сведений"));
            d->btnOk->click();
        });
        qw::TreeNode* made = tree()->focusedNode();
        QVERIFY(made && rec(made).Name == QStringLiteral("Без сведений"));
        QCOMPARE(made->childCount(), 0);
        // The first pass gives information and must add the row; the second clears it and must
        // remove the row.
        for (const QString& info : {QStringLiteral("Появились сведения"), QString()}) {
            withDialog(list()->actEditMetaprogram, [&](TfrmKrv3MetaprogramProperties* d) {
                d->memInfo->setPlainText(info);
                d->btnOk->click();
            });
            QCOMPARE(made->childCount(), info.isEmpty() ? 0 : 1);
            if (!info.isEmpty()) {
                QCOMPARE(tree()->text(made->child(0), 0), info);
                QVERIFY(tree()->isNodeExpanded(made));
            }
        }
        QVERIFY(m_prompts.isEmpty());
    }

    // ---- deleting ----------------------------------------------------------------------------

    void deleteSystem_data()
    {
        QTest::addColumn<bool>("infoRow");
        QTest::newRow("system focused") << false;
        QTest::newRow("information row focused: its system") << true;
    }

    void deleteSystem()
    {
        QFETCH(bool, infoRow);
        focus(2, infoRow);
        const QString name = rec(systemNode(2)).Name;
        const QStringList content = contentOf(2);
        // The system must have curricula, so that deleting them with it is exercised.
        QVERIFY(countOf(content, QStringLiteral("curricula")) > 0);

        // Answered No first: the question is recorded and nothing changes.
        m_answer = QMessageBox::No;
        list()->actDeleteProgram->trigger();
        QCOMPARE(m_prompts.size(), 1);
        // The question has its parts separated by \r and quotes the system's name.
        QCOMPARE(m_prompts[0].text, QStringLiteral("Вы действительно хотите удалить \r\"") + name +
                                        QStringLiteral("\"?\rВсё содержание, связанное с этой программой (предметы, "
                                                       "связи и т.д.) будет удалено!"));
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Запрос"));
        QCOMPARE(m_prompts[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(m_prompts[0].icon, QMessageBox::Question);
        QCOMPARE(contentOf(2), content);
        QCOMPARE(tree()->rootNodeCount(), 2);

        // Answered Yes: the row and all its content go, and contentOf(2) equals the empty
        // baseline.
        m_answer = QMessageBox::Yes;
        list()->actDeleteProgram->trigger();
        QCOMPARE(m_prompts.size(), 2);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_METAPROGRAMS where id = 2")), 0);
        QCOMPARE(contentOf(2), contentOf(-1));
        QCOMPARE(tree()->rootNodeCount(), 1);
        QVERIFY(!systemNode(2));
        // Only the exemplary system remains.
        QCOMPARE(rec(tree()->rootNode(0)).ID, 1);
    }

    // ---- read-only systems -------------------------------------------------------------------

    void readOnlySystem_data()
    {
        // Each row either edits or deletes, from the system row or from its information row.
        QTest::addColumn<bool>("edit");  // else delete
        QTest::addColumn<bool>("infoRow");
        QTest::addColumn<QString>("message");
        QTest::newRow("edit") << true << false << "Выбранную запись изменить нельзя";
        QTest::newRow("edit from the information row") << true << true << "Выбранную запись изменить нельзя";
        QTest::newRow("delete") << false << false << "Выбранную запись удалить нельзя";
        QTest::newRow("delete from the information row") << false << true << "Выбранную запись удалить нельзя";
    }

    void readOnlySystem()
    {
        QFETCH(bool, edit);
        QFETCH(bool, infoRow);
        QFETCH(QString, message);
        // The list follows the database's mark: the school's system made read-only too.
        exec(QStringLiteral("update KRV3_METAPROGRAMS set isreadonly = 1 where id = 2"));
        list()->LoadMetaprograms();
        // Prompts are cleared on each pass, so each attempt must produce exactly one message.
        for (int id : {1, 2}) {
            m_prompts.clear();
            focus(id, infoRow);
            const QStringList content = contentOf(id);
            // The action must open no dialog, only the information message.
            QVERIFY(qw::test::noDialog([&] { (edit ? list()->actEditMetaprogram : list()->actDeleteProgram)->trigger(); }));
            QCOMPARE(m_prompts.size(), 1);
            QCOMPARE(m_prompts[0].text, message);
            QCOMPARE(m_prompts[0].caption, QStringLiteral("Информация"));
            QCOMPARE(m_prompts[0].icon, QMessageBox::Information);
            QCOMPARE(contentOf(id), content);
            QVERIFY(systemNode(id));
        }
        // Neither system was deleted.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_METAPROGRAMS")), 2);
    }

    // Another workstation (A) changes system 2 while this list (B) shows what it read
    // earlier: B's dialog opens on the system as stored now and writes only what B changed;
    // a value both changed is asked about, naming the system and both values, and a declined
    // answer leaves A's.
    void systemEditedAtTwoWorkstations_data()
    {
        QTest::addColumn<QString>("other");     // A's write
        QTest::addColumn<bool>("otherFirst");   // before B opens the dialog, else while it is open
        QTest::addColumn<QString>("typedName"); // empty: B leaves the name
        QTest::addColumn<QString>("typedInfo"); // empty: B leaves the information
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("asked");  // parts of the one question
        QTest::addColumn<QStringList>("changes"); // B's save, from the state A left

        // The changes list uses the form "table id COLUMN: old => new"; every row changes the
        // level from 1 to 2, so level is always among the changes.
        const QString rename = QStringLiteral("update KRV3_METAPROGRAMS set name = 'Система (A)' where id = 2");
        const QString level = QStringLiteral("KRV3_METAPROGRAMS 2 EDULEVELID: 1 => 2");
        // When B types nothing, only the level is written, A's name stays, and no question is
        // asked.
        QTest::newRow("A renamed before B opened, B changes the level")
            << rename << true << QString() << QString() << int(QMessageBox::Yes) << QStringList() << QStringList{level};
        QTest::newRow("A renamed while B's dialog was open, B changes the level")
            << rename << false << QString() << QString() << int(QMessageBox::Yes) << QStringList() << QStringList{level};
        // The fields do not overlap, so there is no question; %1 is the name read before A wrote.
        QTest::newRow("A changed the information, B renames")
            << QStringLiteral("update KRV3_METAPROGRAMS set info = 'Сведения (A)' where id = 2") << false
            << QStringLiteral("Система (B)") << QString() << int(QMessageBox::Yes) << QStringList()
            << QStringList{QStringLiteral("KRV3_METAPROGRAMS 2 NAME: '%1' => 'Система (B)'"), level};
        // Declining keeps A's name; only the level is written.
        QTest::newRow("both renamed, B declines")
            << rename << false << QStringLiteral("Система (B)") << QString() << int(QMessageBox::No)
            << QStringList{QStringLiteral("образовательная система «Система (B)»"), QStringLiteral("«Система (A)»")}
            << QStringList{level};
        QTest::newRow("both renamed, B replaces")
            << rename << false << QStringLiteral("Система (B)") << QString() << int(QMessageBox::Yes)
            << QStringList{QStringLiteral("формулировка")}
            << QStringList{QStringLiteral("KRV3_METAPROGRAMS 2 NAME: 'Система (A)' => 'Система (B)'"), level};
        QTest::newRow("both changed the information, B replaces")
            << QStringLiteral("update KRV3_METAPROGRAMS set info = 'Сведения (A)' where id = 2") << false << QString()
            << QStringLiteral("Сведения (B)") << int(QMessageBox::Yes)
            << QStringList{QStringLiteral("информация о системе"), QStringLiteral("«Сведения (A)»")}
            << QStringList{level, QStringLiteral("KRV3_METAPROGRAMS 2 INFO: 'Сведения (A)' => 'Сведения (B)'")};
    }

    void systemEditedAtTwoWorkstations()
    {
        QFETCH(QString, other);
        QFETCH(bool, otherFirst);
        QFETCH(QString, typedName);
        QFETCH(QString, typedInfo);
        QFETCH(int, answer);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, changes);
        focus(2, false);
        const QString storedName = rec(systemNode(2)).Name;
        // %1 in the expected changes becomes the name the list read before A's write.
        for (QString& c : changes)
            c.replace(QLatin1String("%1"), storedName);
        std::optional<qw::test::DbSnapshot> before;
        // When A writes first, the snapshot taken right after it means the changes compared later
        // are B's alone.
        if (otherFirst) {
            qw::test::execAsOtherWorkstation(m_file->path(), other);
            before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        }
        // Reads the stored name through a separate workstation connection.
        const auto storedNow = [&] {
            return qw::test::scalarAsOtherWorkstation(m_file->path(),
                                                      QStringLiteral("select name from KRV3_METAPROGRAMS where id = 2"))
                .toString();
        };
        // The name stored when B opens the dialog; it is A's name when A wrote first.
        const QString openedOn = storedNow();
        QString shownName;
        // The answer given to the conflict question, if one is asked.
        m_answer = answer;
        withDialog(list()->actEditMetaprogram, [&](TfrmKrv3MetaprogramProperties* d) {
            shownName = d->memName->toPlainText();
            if (!otherFirst) {
                qw::test::execAsOtherWorkstation(m_file->path(), other);
                // A writes while the dialog is open, and the snapshot is taken right after, so
                // again only B's writes are compared.
                before = qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams());
            }
            if (!typedName.isEmpty())
                d->memName->setPlainText(typedName);
            if (!typedInfo.isEmpty())
                d->memInfo->setPlainText(typedInfo);
            TdmKrv3::SelectComboID(d->cbEduLevel, 2);
            d->btnOk->click();
        });
        // The dialog opens on the name stored at that moment, not on the list's earlier read.
        QCOMPARE(shownName, openedOn);
        // Exactly one question when parts are expected, none otherwise, and each part must appear
        // in its text.
        QCOMPARE(m_prompts.size(), asked.isEmpty() ? 0 : 1);
        for (const QString& part : asked)
            QVERIFY2(m_prompts[0].text.contains(part), qPrintable(m_prompts[0].text));
        QVERIFY(before);
        // The changes since A's write, in the listed order.
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(*before), changes);
        // The list shows the system as stored.
        QCOMPARE(rec(systemNode(2)).Name, storedNow());
    }

    // A system deleted at another workstation is said once in Russian and leaves the list;
    // its dialog does not open, or, deleted while it is open, writes nothing back.
    void systemDeletedElsewhere_data()
    {
        QTest::addColumn<bool>("whileOpen");
        QTest::addColumn<bool>("typed");  // else closed with OK as it opened
        QTest::newRow("before the dialog") << false << true;
        QTest::newRow("while the dialog is open") << true << true;
        QTest::newRow("while the dialog is open, nothing changed") << true << false;
    }

    void systemDeletedElsewhere()
    {
        QFETCH(bool, whileOpen);
        QFETCH(bool, typed);
        focus(2, false);
        const QString name = rec(systemNode(2)).Name;
        const QString del = QStringLiteral("delete from KRV3_METAPROGRAMS where id = 2");
        std::optional<qw::test::DbSnapshot> before;
        // Deleted before the edit: the snapshot is taken through the list's own connection right
        // after the delete.
        if (!whileOpen) {
            qw::test::execAsOtherWorkstation(m_file->path(), del);
            before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        }
        bool shown = false;
        // Runs only if the dialog opens: deletes while it is open, optionally types a name, then
        // presses OK.
        qw::test::whenModalShown<TfrmKrv3MetaprogramProperties>(
            [&](TfrmKrv3MetaprogramProperties* d) {
                const auto guard = qw::test::closeOnExit(d);
                qw::test::execAsOtherWorkstation(m_file->path(), del);
                before = qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams());
                if (typed)
                    d->memName->setPlainText(QStringLiteral("Новое"));
                d->btnOk->click();
            },
            &shown);
        list()->actEditMetaprogram->trigger();
        // The dialog never opened, so the handler armed above was not used.
        if (!whileOpen) {
            qw::test::dropUnusedAnswer();  // nothing was shown
        }
        // The dialog appears only when the system still existed as the edit began.
        QCOMPARE(shown, whileOpen);
        QVERIFY(before);
        // Nothing is written after the deletion, whether or not a name was typed.
        QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(*before), QStringList());
        // A single message, naming the deletion and the system.
        qw::test::verifyToldOnce(m_prompts, {QStringLiteral("удалено"),
                                             QStringLiteral("образовательная система «%1»").arg(name)});
        QVERIFY(!systemNode(2));
        QCOMPARE(tree()->rootNodeCount(), 1);
    }

    // ---- writes the database refuses ---------------------------------------------------------

    // The error is reported and the dialog comes back with what was entered; cancelled then,
    // nothing is written and the list is as it was.
    void refusedSaveIsReported_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("prepare");  // behind the list's back, after it was read
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("part");  // of the error text
        // A text box holds no more than its column: a character the code page cannot hold is
        // what the database still refuses of a name.
        QTest::newRow("new: name with an emoji") << true << "" << QStringLiteral("Система \U0001F600") << "U+1F600";
        // A trigger that raises an exception on each insert into KRV3_MP_SBJLINKS stops a full
        // copy partway through.
        QTest::newRow("new: the copy fails half-way")
            << true
            << "create trigger T_REFUSE for KRV3_MP_SBJLINKS before insert as "
               "begin exception KRV_ERROR 'копирование прервано'; end"
            << "Система" << "копирование прервано";
        QTest::newRow("edit: name with an emoji") << false << "" << QStringLiteral("Система \U0001F600") << "U+1F600";
        // The read-only mark is set after the dialog has opened, so the save is refused by the
        // database rather than caught by the list.
        QTest::newRow("edit: made read-only meanwhile")
            << false << "update KRV3_METAPROGRAMS set isreadonly = 1 where id = 2" << "Система" << "только для чтения";
    }

    void refusedSaveIsReported()
    {
        QFETCH(bool, isNew);
        QFETCH(QString, prepare);
        QFETCH(QString, name);
        QFETCH(QString, part);
        focus(2, false);
        // The record and content of system 2 before the attempt, compared after the cancel.
        const T3MetaProgramItem before = rec(systemNode(2));
        const QStringList content = contentOf(2);
        // Set when the dialog is shown again after the refused save.
        bool again = false;
        withDialog(isNew ? list()->actNewMetaprogram : list()->actEditMetaprogram,
                   [&](TfrmKrv3MetaprogramProperties* d) {
                       // Run inside the dialog, so the dialog read the state before it.
                       if (!prepare.isEmpty())
                           exec(prepare);
                       d->memName->setPlainText(name);
                       d->memInfo->setPlainText(QStringLiteral("Сведения"));
                       TdmKrv3::SelectComboID(d->cbEduLevel, 2);
                       if (isNew)
                           d->chbFullCopy->setChecked(true);
                       // Armed before OK for the dialog's second showing: the entered values must
                       // all still be there, and then it is cancelled.
                       qw::test::answerWhenShown(
                           d,
                           [&, d] {
                               const auto guard = qw::test::closeOnExit(d);
                               QCOMPARE(d->memName->toPlainText(), name);
                               QCOMPARE(d->memInfo->toPlainText(), QStringLiteral("Сведения"));
                               QCOMPARE(TdmKrv3::GetSelectedID(d->cbEduLevel), 2);
                               QCOMPARE(d->chbFullCopy->isChecked(), isNew);
                               d->btnCancel->click();
                           },
                           &again);
                       d->btnOk->click();
                   });
        // The dialog came back after the refusal.
        QVERIFY(again);
        qw::test::verifyOneError(m_prompts, part);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_METAPROGRAMS")), 2);
        // The failed copy left no subjects of any new system behind.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_EDUTREE where metaprogramid not in (1, 2)")), 0);
        QCOMPARE(contentOf(2), content);
        QCOMPARE(tree()->rootNodeCount(), 2);
        qw::TreeNode* n = systemNode(2);
        QCOMPARE(rec(n).Name, before.Name);
        QCOMPARE(rec(n).EduLevelID, before.EduLevelID);
        // The information row still shows the old information.
        QCOMPARE(tree()->text(n->child(0), 0), before.Info);
        // The database still holds level 1 for system 2.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_METAPROGRAMS where id = 2 and edulevelid = 1")), 1);
    }

    void refusedDeleteIsReported()
    {
        // Made read-only only in the database, so the list still asks its question; the default
        // Yes then sends the delete, which the database refuses.
        focus(2, true);
        exec(QStringLiteral("update KRV3_METAPROGRAMS set isreadonly = 1 where id = 2"));
        const QStringList content = contentOf(2);
        list()->actDeleteProgram->trigger();
        // The question, then the error.
        QCOMPARE(m_prompts.size(), 2);  // the question, then the error
        m_prompts.removeFirst();
        qw::test::verifyOneError(m_prompts, QStringLiteral("только для чтения"));
        QCOMPARE(contentOf(2), content);
        QVERIFY(systemNode(2));
        QCOMPARE(tree()->rootNodeCount(), 2);
    }

    // ---- the main window ---------------------------------------------------------------------

    void mainWindowAfterTheList_data()
    {
        QTest::addColumn<QString>("what");  // done in the list
        QTest::addColumn<QStringList>("menu");  // system ids, the current one starred
        QTest::addColumn<bool>("rebuilt");      // the views were built anew
        // Only deleting the chosen system moves the choice to the exemplary one and rebuilds the
        // views.
        QTest::newRow("closed at once: the chosen system stays") << "" << QStringList{"1", "2*"} << false;
        QTest::newRow("a system added: the chosen one stays") << "new" << QStringList{"1", "2*", "3"} << false;
        QTest::newRow("the chosen system renamed") << "rename" << QStringList{"1", "2*"} << false;
        QTest::newRow("the chosen system deleted: the exemplary one, shown")
            << "delete" << QStringList{"1*"} << true;
    }

    void mainWindowAfterTheList()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, menu);
        QFETCH(bool, rebuilt);
        // The main window is shown with its menu filled and its views built; the second menu
        // action chooses system 2.
        frmKrv3Main->resize(1000, 700);
        frmKrv3Main->show();
        frmKrv3Main->ActionList1Update();
        QVERIFY(frmKrv3Main->actSubjectPrograms->isEnabled());
        frmKrv3Main->FillSystemsMenu();
        frmKrv3Main->BuildViews();
        frmKrv3Main->mnuChooseProgram->actions().at(1)->trigger();
        QCOMPARE(frmKrv3Main->metaprogramID(), 2);
        TfrKrv3Subjects* before = dockedSubjects();
        QVERIFY(before);
        QCOMPARE(before->metaprogramID(), 2);
        // Becomes null if the subjects frame is destroyed, which is how a rebuild of the views is
        // detected.
        const QPointer<TfrKrv3Subjects> watch(before);
        // Something the list does not show, to see it read again.
        exec(QStringLiteral("update KRV3_METAPROGRAMS set info = 'Прочитано заново' where id = 1"));

        bool seen = false;
        // In the list: checks that it is the same form and was read again, does what the row asks,
        // then closes it with Close.
        qw::test::whenModalShown<TfrmKrv3Metaprograms>(
            [&](TfrmKrv3Metaprograms* l) {
                const auto guard = qw::test::closeOnExit(l);
                QCOMPARE(l, list());
                QCOMPARE(l->windowTitle(), QStringLiteral("Образовательные системы"));
                QCOMPARE(tree()->text(systemNode(1)->child(0), 0), QStringLiteral("Прочитано заново"));
                if (what == QLatin1String("new")) {
                    withDialog(l->actNewMetaprogram, [](TfrmKrv3MetaprogramProperties* d) {
                        d->memName->setPlainText(QStringLiteral("Третья система"));
                        d->btnOk->click();
                    });
                } else if (what == QLatin1String("rename")) {
                    focus(2, false);
                    withDialog(l->actEditMetaprogram, [](TfrmKrv3MetaprogramProperties* d) {
                        d->memName->setPlainText(QStringLiteral("Система школы № 7"));
                        d->btnOk->click();
                    });
                } else if (what == QLatin1String("delete")) {
                    focus(2, false);
                    l->actDeleteProgram->trigger();
                }
                // Close must finish the dialog once, with CloseResult.
                QSignalSpy finished(l, &QDialog::finished);
                l->btnClose->click();
                QCOMPARE(finished.size(), 1);
                QCOMPARE(finished[0][0].toInt(), TfrmKrv3Metaprograms::CloseResult);
            },
            &seen);
        // Opens the list modally; it returns once the handler has closed it.
        frmKrv3Main->actSubjectPrograms->trigger();
        QVERIFY(seen);
        // Only deleting asks a question, answered with the default Yes.
        QCOMPARE(m_prompts.size(), what == QLatin1String("delete") ? 1 : 0);

        QCOMPARE(menuIds(), menu);
        // The current id comes from the starred entry: "2*" gives 2.
        const int current = menu.filter(QStringLiteral("*")).value(0).chopped(1).toInt();
        QCOMPARE(frmKrv3Main->metaprogramID(), current);
        // The checked action's caption is what the status panel shows.
        QAction* checked = frmKrv3Main->mnuChooseProgram->actions().at(menu.indexOf(QString::number(current) + "*"));
        QCOMPARE(frmKrv3Main->StatusPanel0->text(), checked->text());
        if (what == QLatin1String("rename"))
            QCOMPARE(checked->text(), QStringLiteral("Система школы № 7"));
        // The views show the current system: built anew only when theirs is gone.
        QCOMPARE(watch.isNull(), rebuilt);
        TfrKrv3Subjects* after = dockedSubjects();
        QVERIFY(after);
        QCOMPARE(after->metaprogramID(), current);
    }
};

int main(int argc, char** argv)
{
    // QTest::qExec runs the slots in declaration order, each test between init and cleanup.
    QApplication app(argc, argv);
    TestKrv3Metaprograms test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_krv3_metaprograms.moc"
