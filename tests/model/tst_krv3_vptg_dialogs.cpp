// The dialogs of the planned-results tree against the demo model: a planned result with its
// concrete skills edited in place, a folder of planned results and its numbering, and a
// target of learning actions.
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/Krv3TextLength.h"
#include "model/TfrmKrv3Main.h"
#include "model/TfrmKrv3VEAPTGProperties.h"
#include "model/TfrmKrv3VPTGFolderProperties.h"
#include "model/TfrmKrv3VTGProperties.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TextLimit.h"
#include "platform/ui/VirtualTree.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QtTest>

#include <memory>

using krv3test::exec;
using krv3test::scalar;
using krv3test::storedSkills;

namespace {

// The skills of planned result 5201 in the demo model.
const QString kFirst = QStringLiteral("читать и записывать многозначные числа");
const QString kSecond = QStringLiteral("сравнивать числа с помощью знаков >, < и =");
const QString kNew = QStringLiteral("Новое умение");

// Types text key by key as a keyboard would. QTest::keyClicks takes Latin-1 only and stops
// the test at the first Cyrillic letter.
void typeText(QWidget* Widget, const QString& Text)
{
    // Each character becomes one key click. A space is sent as Key_Space, and any other character
    // as the key code of its upper-case form. The one-character string passed with the event is
    // the text the widget inserts, so Cyrillic letters arrive as typed.
    for (const QChar ch : Text) {
        // For example, 'ч' is sent with the key code of 'Ч' and the text "ч".
        const auto key = ch == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key(ch.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, Widget, key, QString(ch), Qt::NoModifier);
    }
}

// "num|name" of the stored skills of a planned result, by number.
} // namespace

// Each test runs on a freshly connected demo model and on the global forms made by
// CreateKrv3Forms. Init starts recording every prompt shown through qw::Messages into m_prompts,
// so a test can assert that a dialog stayed silent.
class TestKrv3VptgDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    // Filled by the handler that recordPrompts installs in init. Tests expecting silence check it
    // is empty, and failedFreeNumberIsReported counts and reads its entries.
    QList<qw::Prompt> m_prompts;

    // --- the skills page, driven as a user drives it ---

    TfrmKrv3VEAPTGProperties* openSkills(int VptgID)
    {
        // Reuses the shared dialog rather than building one. InitDialog runs before LoadConcretes,
        // and the skills tab is made current so the tree is laid out before any mouse click lands
        // on it.
        TfrmKrv3VEAPTGProperties* d = frmKrv3VEAPTGProperties;
        d->InitDialog();
        d->LoadConcretes(VptgID);
        d->show();
        d->PC->setCurrentWidget(d->tsConcret);
        // Callers QVERIFY the result, so no click is ever sent to a window that never appeared.
        if (!QTest::qWaitForWindowExposed(d))
            return nullptr;
        return d;
    }

    // Clicks the toolbar button of the action instead of triggering the action directly. An action
    // the dialog has disabled for the current row then does nothing, exactly as for a user.
    static void click(TfrmKrv3VEAPTGProperties* d, QAction* a)
    {
        QTest::mouseClick(d->ToolBar1->widgetForAction(a), Qt::LeftButton);
    }

    // Clicks the number of the skill at Row (0-based), which selects it without editing.
    static void pick(TfrmKrv3VEAPTGProperties* d, int Row)
    {
        qw::VirtualTree* t = d->vstConcrete;
        // Editing a wording may have scrolled the number out of sight: bring it back first.
        const QModelIndex number = t->treeModel()->indexOf(t->rootNode(Row), 0);
        t->scrollTo(number);
        // visualRect is in viewport coordinates, which is why the click below goes to the viewport
        // at the rectangle's centre.
        const QRect r = t->visualRect(number);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Returns the first visible QLineEdit under the viewport, which is the open in-place editor,
    // or null when none is open. Hidden editors left from an earlier edit are skipped.
    static QLineEdit* openEditor(TfrmKrv3VEAPTGProperties* d)
    {
        for (QLineEdit* e : d->vstConcrete->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }

    // Replaces the text of the open in-place editor and confirms it.
    static bool type(TfrmKrv3VEAPTGProperties* d, const QString& Text)
    {
        // A "type" op with no editor open fails the whole run.
        QLineEdit* e = openEditor(d);
        if (!e)
            return false;
        // Selecting all first makes the typed text replace the wording, including the default
        // wording of a new skill.
        e->selectAll();
        typeText(e, Text);
        // Return commits the edit. processEvents lets the view close the editor and store the
        // value before the check below.
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        // Success means the editor is gone, i.e. the text was accepted.
        return !openEditor(d);
    }

    // Runs "new", "edit:row", "type:text", "del:row", "up:row", "down:row" (rows 1-based).
    static bool run(TfrmKrv3VEAPTGProperties* d, const QStringList& Ops)
    {
        // Splits each op at its first colon; section(':', 1) keeps the rest whole, so a typed text
        // may itself contain colons. For example, "edit:2" gives verb "edit" and arg "2", which
        // picks row index 1 and then clicks the edit action.
        for (const QString& op : Ops) {
            const QString verb = op.section(QLatin1Char(':'), 0, 0);
            const QString arg = op.section(QLatin1Char(':'), 1);
            // "type" is handled first because its argument is text, not a row number.
            if (verb == QLatin1String("type")) {
                if (!type(d, arg))
                    return false;
                continue;
            }
            // Every verb except "new" selects its row before the click. "new" adds a row and opens
            // its editor without a selection.
            if (verb != QLatin1String("new"))
                pick(d, arg.toInt() - 1);
            if (verb == QLatin1String("new"))
                click(d, d->actNewConcrete);
            else if (verb == QLatin1String("edit"))
                click(d, d->actEditConcrete);
            else if (verb == QLatin1String("del"))
                click(d, d->actDeleteConcrete);
            else if (verb == QLatin1String("up"))
                click(d, d->actMoveUp);
            else if (verb == QLatin1String("down"))
                click(d, d->actMoveDown);
            else
                return false;
        }
        return true;
    }

    // "num|name|saved" of every row, top to bottom.
    static QStringList rows(TfrmKrv3VEAPTGProperties* d)
    {
        // Saved is 1 for a row as loaded or last saved and 0 for one changed since, as the data
        // rows below show.
        QStringList out;
        qw::VirtualTree* t = d->vstConcrete;
        for (int i = 0; i < t->rootNodeCount(); ++i) {
            const T3ConcreteItem& r = t->rootNode(i)->record<T3ConcreteItem>();
            out << QStringLiteral("%1|%2|%3").arg(r.Num).arg(r.Name).arg(r.Saved);
            // A record that the view shows differently adds an extra line, so the comparison fails
            // even when the records themselves are right.
            if (t->text(t->rootNode(i), 0) != QString::number(r.Num) || t->text(t->rootNode(i), 1) != r.Name)
                out << QStringLiteral("shown differently");
        }
        return out;
    }

    // IDs of stored skills the dialog has queued for deletion, in the dialog's own order. New
    // skills have no entry here.
    static QList<int> deletedIDs(TfrmKrv3VEAPTGProperties* d)
    {
        QList<int> out;
        for (const auto& o : d->deletedConcretes())
            out << o->ID;
        return out;
    }

private slots:
    // Prompts are captured before the forms exist. A failed connection ends the test with the
    // connection's error text.
    void init()
    {
        qw::test::recordPrompts(m_prompts);
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
    }

    // Deleting the main form also disposes of the dialogs parented to it. The prompt handler is
    // reset to empty after the database file is released.
    void cleanup()
    {
        delete frmKrv3Main;
        m_file.reset();
        qw::Messages::setPromptHandler({});
    }

    // The three property dialogs are children of the main form, and deleting it clears the global
    // pointers.
    void createdAtStartAndForgottenWhenGone()
    {
        QVERIFY(frmKrv3VEAPTGProperties && frmKrv3VPTGFolderProperties && frmKrv3VTGProperties);
        QCOMPARE(frmKrv3VEAPTGProperties->parent(), frmKrv3Main);
        QCOMPARE(frmKrv3VPTGFolderProperties->parent(), frmKrv3Main);
        QCOMPARE(frmKrv3VTGProperties->parent(), frmKrv3Main);
        delete frmKrv3Main;
        QVERIFY(!frmKrv3VEAPTGProperties && !frmKrv3VPTGFolderProperties && !frmKrv3VTGProperties);
        // The forms are recreated because cleanup deletes frmKrv3Main again.
        CreateKrv3Forms();  // for cleanup
    }

    // Each row gives the ops, the rows shown afterwards, the IDs queued for deletion and the
    // stored skills after saving. Skill 5501 holds kFirst and 5502 holds kSecond.
    void editSequences_data()
    {
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QList<int>>("deleted");
        QTest::addColumn<QStringList>("stored");
        const QString a = kFirst, b = kSecond;
        const QString c = QStringLiteral("округлять числа до десятков");
        // The baseline case: no op leaves both rows saved and nothing queued.
        QTest::newRow("nothing changed") << QStringList{} << QStringList{"1|" + a + "|1", "2|" + b + "|1"}
                                         << QList<int>{} << QStringList{"1|" + a, "2|" + b};
        QTest::newRow("new skill named in place")
            << QStringList{"new", "type:" + c} << QStringList{"1|" + a + "|1", "2|" + b + "|1", "3|" + c + "|0"}
            << QList<int>{} << QStringList{"1|" + a, "2|" + b, "3|" + c};
        QTest::newRow("new skill keeps its default wording")
            << QStringList{"new"} << QStringList{"1|" + a + "|1", "2|" + b + "|1", "3|" + kNew + "|0"}
            << QList<int>{} << QStringList{"1|" + a, "2|" + b, "3|" + kNew};
        QTest::newRow("wording edited in place")
            << QStringList{"edit:2", "type:" + c} << QStringList{"1|" + a + "|1", "2|" + c + "|0"} << QList<int>{}
            << QStringList{"1|" + a, "2|" + c};
        // Deleting 5501 moves kSecond to number 1 and marks it unsaved because its number changed.
        QTest::newRow("stored skill deleted, the rest renumbered")
            << QStringList{"del:1"} << QStringList{"1|" + b + "|0"} << QList<int>{5501} << QStringList{"1|" + b};
        // The new row has no ID, so deleting it queues nothing. The two stored rows still come out
        // marked unsaved after the deletion.
        QTest::newRow("new skill deleted: no deletion recorded")
            << QStringList{"new", "type:" + c, "del:3"} << QStringList{"1|" + a + "|0", "2|" + b + "|0"}
            << QList<int>{} << QStringList{"1|" + a, "2|" + b};
        // Deleting row 2 queues 5502, and the new skill takes number 2.
        QTest::newRow("deleted in the middle")
            << QStringList{"new", "type:" + c, "del:2"} << QStringList{"1|" + a + "|0", "2|" + c + "|0"}
            << QList<int>{5502} << QStringList{"1|" + a, "2|" + c};
        // A move off either end leaves numbers and saved flags as loaded.
        QTest::newRow("first cannot move up") << QStringList{"up:1"} << QStringList{"1|" + a + "|1", "2|" + b + "|1"}
                                              << QList<int>{} << QStringList{"1|" + a, "2|" + b};
        QTest::newRow("last cannot move down")
            << QStringList{"down:2"} << QStringList{"1|" + a + "|1", "2|" + b + "|1"} << QList<int>{}
            << QStringList{"1|" + a, "2|" + b};
        // A move swaps the two numbers and marks both rows unsaved.
        QTest::newRow("moved up") << QStringList{"up:2"} << QStringList{"1|" + b + "|0", "2|" + a + "|0"}
                                  << QList<int>{} << QStringList{"1|" + b, "2|" + a};
        QTest::newRow("moved down") << QStringList{"down:1"} << QStringList{"1|" + b + "|0", "2|" + a + "|0"}
                                    << QList<int>{} << QStringList{"1|" + b, "2|" + a};
        // The new skill goes from row 3 to row 2, then from row 2 to row 1, pushing the others
        // down.
        QTest::newRow("new skill moved to the top")
            << QStringList{"new", "type:" + c, "up:3", "up:2"}
            << QStringList{"1|" + c + "|0", "2|" + a + "|0", "3|" + b + "|0"} << QList<int>{}
            << QStringList{"1|" + c, "2|" + a, "3|" + b};
        // Both deletions are of row 1, because after the first one the remaining skill is row 1.
        QTest::newRow("every skill deleted") << QStringList{"del:1", "del:1"} << QStringList{}
                                             << QList<int>{5501, 5502} << QStringList{};
    }

    // Runs one sequence, checks the list and the deletion queue before saving, then checks the
    // stored result and the state of the list after the save.
    void editSequences()
    {
        QFETCH(QStringList, ops);
        QFETCH(QStringList, shown);
        QFETCH(QList<int>, deleted);
        QFETCH(QStringList, stored);
        TfrmKrv3VEAPTGProperties* d = openSkills(5201);
        QVERIFY(d);
        // Planned result 5201 starts with exactly the two stored skills.
        QCOMPARE(d->vstConcrete->rootNodeCount(), 2);
        QVERIFY(run(d, ops));
        QCOMPARE(rows(d), shown);
        QCOMPARE(deletedIDs(d), deleted);
        // Nothing reaches the database while the dialog is open.
        QCOMPARE(storedSkills(5201), (QStringList{"1|" + kFirst, "2|" + kSecond}));

        QString err;
        // The error text is shown only if the save fails.
        QVERIFY2(d->SaveConcretes(5201, err), qPrintable(err));
        QCOMPARE(storedSkills(5201), stored);
        // A successful save empties the deletion queue, so a second save would not delete again.
        QVERIFY(d->deletedConcretes().empty());
        // After saving, every row counts as stored and is bound to planned result 5201.
        for (int i = 0; i < d->vstConcrete->rootNodeCount(); ++i) {
            const T3ConcreteItem& r = d->vstConcrete->rootNode(i)->record<T3ConcreteItem>();
            QCOMPARE(r.Saved, std::uint8_t(1));
            QCOMPARE(r.VeaPlanTGID, 5201);
        }
        // Planned result 5203 keeps its two skills, so the save touched only the rows of 5201.
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VPTGCONCRETE where vptgid = 5203")), 2);
        QVERIFY(m_prompts.isEmpty());
    }

    // A skill's wording typed or pasted in place keeps to its column, as every text box of the
    // dialogs does: the rest is not taken in, a tip says so, and the save goes through.
    void skillWordingHeldToColumn_data()
    {
        // A new skill is tested only by paste. Stored skills are tested both ways.
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<bool>("paste");
        QTest::newRow("stored skill, pasted") << QStringList{"edit:2"} << true;
        QTest::newRow("stored skill, typed") << QStringList{"edit:2"} << false;
        QTest::newRow("new skill, pasted") << QStringList{"new"} << true;
    }

    // Fills the open editor to the limit by paste or by typing. It checks the limit tip, then
    // checks that the save writes exactly one row change.
    void skillWordingHeldToColumn()
    {
        QFETCH(QStringList, ops);
        QFETCH(bool, paste);
        TfrmKrv3VEAPTGProperties* d = openSkills(5201);
        QVERIFY(d);
        QVERIFY(run(d, ops));
        QLineEdit* e = openEditor(d);
        QVERIFY(e);
        // Clearing any tip first means a visible tip can only come from this edit.
        QToolTip::hideText();
        // Exactly as many characters as the column takes. Pasting adds surplus text after them.
        const QString kept = QString(Krv3TextLength::Name, QChar(0x0447)); // "ч"
        e->selectAll();
        if (paste) {
            QApplication::clipboard()->setText(kept + QStringLiteral("лишнее"));
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        } else {
            // Typing starts one character short of the limit. The first typed letter reaches the
            // limit and the second is refused, which shows the tip.
            e->setText(kept.left(Krv3TextLength::Name - 1));
            typeText(e, QStringLiteral("чу"));
        }
        QVERIFY2(QToolTip::isVisible() && QToolTip::text() == qw::textLimitTip(Krv3TextLength::Name),
                 qPrintable(QToolTip::text()));
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        QToolTip::hideText();
        // A new skill is added as row 3, while "edit:2" changes the stored row 2, skill 5502.
        const bool added = ops.first() == QLatin1String("new");
        QCOMPARE(rows(d).last(), QStringLiteral("%1|%2|0").arg(added ? 3 : 2).arg(kept));

        // The snapshot diff must hold one change only: the inserted row, or the name change of
        // 5502. Any other write would fail the comparison.
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        QString err;
        QVERIFY2(d->SaveConcretes(5201, err), qPrintable(err));
        const QStringList made = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(before);
        if (added) {
            // The new row's ID is assigned on save, so it is read back before building the
            // expected line.
            const int id = scalar(QStringLiteral("select id from KRV3_VPTGCONCRETE where vptgid = 5201 and num = 3"));
            QCOMPARE(made, QStringList{QStringLiteral("+KRV3_VPTGCONCRETE %1 | 5201 | 3 | '%2'").arg(id).arg(kept)});
        } else {
            QCOMPARE(made, QStringList{QStringLiteral("KRV3_VPTGCONCRETE 5502 NAME: '%1' => '%2'").arg(kSecond, kept)});
        }
        QVERIFY(m_prompts.isEmpty());
    }

    // The stored numbers are 1, 3 and 4. Moves keep these numbers rather than renumbering from 1.
    void movesKeepGapsInNumbers_data()
    {
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("shown");
        const QString a = kFirst, b = kSecond, c = QStringLiteral("округлять числа");
        QTest::newRow("third of three numbers cannot move down")
            << QStringList{"down:2"} << QStringList{"1|" + a + "|1", "3|" + b + "|1", "4|" + c + "|1"};
        // Moving row 2 up exchanges numbers 1 and 3. The third skill keeps number 4 and stays
        // saved.
        QTest::newRow("moving up swaps the two numbers")
            << QStringList{"up:2"} << QStringList{"1|" + b + "|0", "3|" + a + "|0", "4|" + c + "|1"};
        QTest::newRow("last cannot move down") << QStringList{"down:3"}
                                               << QStringList{"1|" + a + "|1", "3|" + b + "|1", "4|" + c + "|1"};
    }

    // Before loading, skill 5502 is renumbered to 3 and skill 5599 is added with number 4.
    void movesKeepGapsInNumbers()
    {
        QFETCH(QStringList, ops);
        QFETCH(QStringList, shown);
        exec(QStringLiteral("update KRV3_VPTGCONCRETE set num = 3 where id = 5502"));
        exec(QStringLiteral(
            "insert into KRV3_VPTGCONCRETE (id, vptgid, num, name) values (5599, 5201, 4, 'округлять числа')"));
        TfrmKrv3VEAPTGProperties* d = openSkills(5201);
        QVERIFY(d);
        QVERIFY(run(d, ops));
        QCOMPARE(rows(d), shown);
    }

    void cancelledDialogWritesNothing()
    {
        TfrmKrv3VEAPTGProperties* d = openSkills(5201);
        QVERIFY(d);
        QVERIFY(run(d, {"del:1", "new", "type:умение", "edit:1", "type:другое", "up:2"}));
        d->hide();
        // A zero-delay timer fires once exec's own event loop runs and presses Cancel. Without it,
        // exec would wait for a user.
        QTimer::singleShot(0, d, [d] { d->btnCancel->click(); });
        // Cancel ends exec with Rejected, and the edits made before are never saved.
        QCOMPARE(d->exec(), int(QDialog::Rejected));
        QCOMPARE(storedSkills(5201), (QStringList{"1|" + kFirst, "2|" + kSecond}));

        // Opened again, the list is the stored one and the cancelled deletion is forgotten.
        d->LoadConcretes(5201);
        QCOMPARE(rows(d), (QStringList{"1|" + kFirst + "|1", "2|" + kSecond + "|1"}));
        QVERIFY(d->deletedConcretes().empty());
        QString err;
        QVERIFY2(d->SaveConcretes(5201, err), qPrintable(err));
        QCOMPARE(storedSkills(5201), (QStringList{"1|" + kFirst, "2|" + kSecond}));

        // A new planned result has no skills.
        d->LoadConcretes(-1);
        QCOMPARE(d->vstConcrete->rootNodeCount(), 0);
    }

    // Checks that a save writes only rows the dialog changed, and that a failed write is reported
    // through the error text alone.
    void onlyChangedSkillsAreWritten()
    {
        TfrmKrv3VEAPTGProperties* d = openSkills(5201);
        QVERIFY(d);
        QVERIFY(run(d, {"edit:2", "type:сравнивать числа"}));
        // Changed elsewhere meanwhile: the skill the dialog did not touch keeps that change.
        exec(QStringLiteral("update KRV3_VPTGCONCRETE set name = 'читать числа' where id = 5501"));
        QString err;
        QVERIFY2(d->SaveConcretes(5201, err), qPrintable(err));
        QCOMPARE(storedSkills(5201), (QStringList{"1|читать числа", "2|сравнивать числа"}));

        // A write that fails leaves its skill unsaved and hands the error to the caller,
        // which shows it; the dialog itself says nothing.
        QVERIFY(run(d, {"new", "type:умение без результата"}));
        // No planned result 987654 exists, so inserting the new skill fails. The save returns
        // false with the error text filled.
        QVERIFY(!d->SaveConcretes(987654, err));
        QVERIFY(!err.isEmpty());
        // The failed row keeps its saved flag at 0.
        QCOMPARE(rows(d).last(), QStringLiteral("3|умение без результата|0"));
        QVERIFY(m_prompts.isEmpty());
    }

    // Short wording fits one line. The long wording must wrap to more than two lines of text.
    void rowGrowsWithItsWording_data()
    {
        QTest::addColumn<QString>("wording");
        QTest::addColumn<bool>("taller");
        QTest::newRow("short") << QStringLiteral("сравнивать массы") << false;
        QTest::newRow("long") << QStringLiteral("решать арифметическим способом учебные задачи и задачи, связанные с "
                                                "повседневной жизнью, в одно-два действия, объясняя ход решения")
                              << true;
    }

    // Sets the wording on a stored row and on a new row, then compares row heights against the
    // untouched row in between.
    void rowGrowsWithItsWording()
    {
        QFETCH(QString, wording);
        QFETCH(bool, taller);
        TfrmKrv3VEAPTGProperties* d = openSkills(5203);
        QVERIFY(d);
        // A stored skill given the wording, one left alone, a new one given the wording.
        QVERIFY(run(d, {"edit:1", "type:" + wording, "new", "type:" + wording}));
        qw::VirtualTree* t = d->vstConcrete;
        // Measures the wording column, column 1, of the given row.
        const auto height = [t](int row) { return t->visualRect(t->treeModel()->indexOf(t->rootNode(row), 1)).height(); };
        // The untouched row keeps the single-line height of 21 pixels.
        QCOMPARE(height(1), 21);
        for (int row : {0, 2}) {
            if (taller)
                QVERIFY2(height(row) > 2 * t->fontMetrics().height(), qPrintable(QString::number(height(row))));
            else
                QCOMPARE(height(row), 21);
        }
    }

    // The numbers and wordings stand side by side in the dialog as it opens: its size grows
    // with the desktop font as the columns do, so nothing is hidden to the right.
    void skillColumnsFitTheDialog()
    {
        // Checks that the two skill columns fit the width of the view as the dialog opens.
        TfrmKrv3VEAPTGProperties* d = openSkills(5203);
        QVERIFY(d);
        // Lets pending layout and resize events run before the sizes are read.
        QCoreApplication::processEvents();
        qw::VirtualTree* t = d->vstConcrete;
        const int columns = t->header()->sectionSize(0) + t->header()->sectionSize(1);
        // A horizontal scroll range of zero means both columns fit. The summed width only feeds
        // the failure message.
        QVERIFY2(t->horizontalScrollBar()->maximum() == 0,
                 qPrintable(QStringLiteral("columns %1 in a view of %2").arg(columns).arg(t->viewport()->width())));
    }

    // A category of -1 means none. With lists empty, the level comes back as -1 with no name,
    // while the category keeps its stored ID.
    void plannedResultRoundTrip_data()
    {
        QTest::addColumn<bool>("listsFilled");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("blumm");
        QTest::addColumn<int>("levelOut");
        QTest::addColumn<QString>("levelName");
        QTest::addColumn<int>("blummOut");
        QTest::addColumn<QString>("blummName");
        QTest::newRow("both listed") << true << 2 << 3 << 2 << "Региональный" << 3 << "Применение";
        // A level is always stored: an unknown one shows the first. A category the list cannot
        // show, or none, is kept as stored.
        QTest::newRow("unknown level shows the first, unknown category kept")
            << true << 99 << 99 << 1 << "Федеральный" << 99 << "";
        QTest::newRow("no category") << true << 3 << -1 << 3 << "Школьный" << -1 << "";
        QTest::newRow("empty lists") << false << 2 << 3 << -1 << "" << 3 << "";
    }

    // Passes a planned result through SetItem and GetItem. Number and name are changed in the
    // widgets along the way.
    void plannedResultRoundTrip()
    {
        QFETCH(bool, listsFilled);
        QFETCH(int, level);
        QFETCH(int, blumm);
        QFETCH(int, levelOut);
        QFETCH(QString, levelName);
        QFETCH(int, blummOut);
        QFETCH(QString, blummName);
        // A local dialog, not the shared one, so its lists stay empty unless InitDialog fills
        // them.
        TfrmKrv3VEAPTGProperties d;
        if (listsFilled)
            d.InitDialog();
        T3VEAPlanTGItem in;
        in.ID = 5203;
        in.Num = 3;
        in.ParentID = 5101;
        in.Name = QStringLiteral("читать величины");
        in.EduLevelID = level;
        in.BlummID = blumm;
        in.ReqTag = 1;
        in.FullNum = QStringLiteral("2.1.3");
        in.VptgSetID = 5004;
        d.SetItem(in);
        // The number and name are changed through the widgets, so GetItem must read them back from
        // there.
        d.seNum->setValue(6);
        d.memName->clear();
        typeText(d.memName, QStringLiteral("сравнивать величины"));
        T3VEAPlanTGItem out = in;
        // Kind is cleared first, so the comparison below shows that GetItem sets it.
        out.Kind = 0;
        d.GetItem(out);
        QCOMPARE(out.Num, 6);
        QCOMPARE(out.Name, QStringLiteral("сравнивать величины"));
        QCOMPARE(out.Kind, NodeKind::Vptg);
        QCOMPARE(out.EduLevelID, levelOut);
        QCOMPARE(out.EduLevelName, levelName);
        QCOMPARE(out.BlummID, blummOut);
        QCOMPARE(out.BlummName, blummName);
        // Fields the dialog does not show come back as handed in.
        QCOMPARE(out.ID, 5203);
        QCOMPARE(out.ParentID, 5101);
        QCOMPARE(out.ReqTag, std::uint8_t(1));
        QCOMPARE(out.FullNum, QStringLiteral("2.1.3"));
        QCOMPARE(out.VptgSetID, 5004);
    }

    // --- the folder dialog ---

    void folderNeedsNameAndAccess()
    {
        // Checks that the folder dialog starts read-only, and that OK needs both a non-empty name
        // and write access.
        TfrmKrv3VPTGFolderProperties* d = frmKrv3VPTGFolderProperties;
        // Read only as created.
        QVERIFY(d->leName->isReadOnly());
        QVERIFY(d->seNum->isReadOnly());
        QVERIFY(!d->cbFirstFree->isEnabled());
        QVERIFY(!d->btnOk->isEnabled());
        QVERIFY(d->btnBrowseFolder->isHidden());

        // Access 1 makes the dialog editable. Prepare(0) opens it for creating a folder, with its
        // own title and OK caption.
        d->SetAccess(1);
        d->Item = T3VEAPlanTGItem();
        d->Item.Kind = NodeKind::VptgFolder;
        d->Item.ParentID = 5101;
        d->Item.ReqTag = 1;
        d->SetTopLevel(false);
        d->Prepare(0);
        QCOMPARE(d->windowTitle(), QStringLiteral("Создание раздела/подраздела"));
        QCOMPARE(d->btnOk->text(), QStringLiteral("Создать"));
        QVERIFY(!d->btnOk->isEnabled());
        typeText(d->leName, QStringLiteral("Доли"));
        // OK is enabled as soon as the name is non-empty, and the typed name is written into Item
        // right away.
        QVERIFY(d->btnOk->isEnabled());
        QCOMPARE(d->Item.Name, QStringLiteral("Доли"));
        d->leName->clear();
        QVERIFY(!d->btnOk->isEnabled());
        typeText(d->leName, QStringLiteral("Доли"));
        // Withdrawing access disables OK even with a name present.
        d->SetAccess(0);
        QVERIFY(!d->btnOk->isEnabled());
        QVERIFY(m_prompts.isEmpty());
    }

    // next is one past the highest number used there. firstFree is the lowest unused number.
    // Planned results and folders share one numbering.
    void newFolderTakesFreeNumber_data()
    {
        QTest::addColumn<int>("parent");
        QTest::addColumn<bool>("topLevel");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("firstFree");
        // Group 1 of set 5004 holds folders 1, 3 and 5 (5102 is moved to 5 first);
        // folder 5101 holds planned results 1, 2, 3 and folder 4.
        QTest::newRow("directly in a group") << 5004 << true << 6 << 2;
        QTest::newRow("in a folder") << 5101 << false << 5 << 5;
    }

    void newFolderTakesFreeNumber()
    {
        QFETCH(int, parent);
        QFETCH(bool, topLevel);
        QFETCH(int, next);
        QFETCH(int, firstFree);
        // Moves folder 5102 to number 5, leaving gaps in the group's numbering.
        exec(QStringLiteral("update KRV3_VPTGFOLDERS set num = 5 where id = 5102"));
        TfrmKrv3VPTGFolderProperties* d = frmKrv3VPTGFolderProperties;
        d->SetAccess(1);
        d->Item = T3VEAPlanTGItem();
        d->Item.Kind = NodeKind::VptgFolder;
        d->Item.ParentID = parent;
        d->Item.ReqTag = 1;
        d->Item.VptgSetID = 5004;
        d->SetTopLevel(topLevel);
        // Creating a folder offers the next number, both in the spin box and in Item.Num.
        d->Prepare(0);
        QCOMPARE(d->seNum->value(), next);
        QCOMPARE(d->Item.Num, next);

        // The box replaces the number at once, both ways.
        QTest::mouseClick(d->cbFirstFree, Qt::LeftButton);
        QVERIFY(d->cbFirstFree->isChecked());
        QCOMPARE(d->seNum->value(), firstFree);
        QCOMPARE(d->Item.Num, firstFree);
        QTest::mouseClick(d->cbFirstFree, Qt::LeftButton);
        QCOMPARE(d->seNum->value(), next);
        QVERIFY(m_prompts.isEmpty());
    }

    // Opens the folder dialog twice for creation, types a name inside exec, and checks that OK
    // stores the name and the offered number.
    void okTakesNameAndNumberShown()
    {
        TfrmKrv3VPTGFolderProperties* d = frmKrv3VPTGFolderProperties;
        d->SetAccess(1);
        for (int use = 0; use < 2; ++use) {
            // The caller hands over a fresh item each time; the box already shows the
            // number offered, so it does not announce a change the second time.
            d->Item = T3VEAPlanTGItem();
            d->Item.Kind = NodeKind::VptgFolder;
            d->Item.ParentID = 5101;
            d->Item.ReqTag = 1;
            d->SetTopLevel(false);
            d->Prepare(0);
            // Runs inside exec's event loop: types the name, then presses OK.
            QTimer::singleShot(0, d, [d] {
                typeText(d->leName, QStringLiteral("Доли величин"));
                d->btnOk->click();
            });
            QCOMPARE(d->exec(), int(QDialog::Accepted));
            QCOMPARE(d->Item.Name, QStringLiteral("Доли величин"));
            // Both rounds give 5, so Item.Num is set even when the spin box value does not change
            // between rounds.
            QCOMPARE(d->Item.Num, 5);
        }
    }

    // Edits keep the folder's own number. The free-number box counts that number as taken.
    void editedFolderOffersNumberAtItsPlace_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("parent");
        QTest::addColumn<int>("num");
        QTest::addColumn<int>("firstFree");
        QTest::addColumn<int>("next");
        // Group 1 of set 5004 holds folders 2, 3 and 7 (5101 is moved to 7 first).
        QTest::newRow("directly in a group") << 5102 << 1 << 2 << 1 << 8;
        // Folder 5114 holds number 4 in 5101 beside planned results 1 to 3, so both the first free
        // number and the next number are 5.
        QTest::newRow("in a folder") << 5114 << 5101 << 4 << 5 << 5;
    }

    void editedFolderOffersNumberAtItsPlace()
    {
        QFETCH(int, id);
        QFETCH(int, parent);
        QFETCH(int, num);
        QFETCH(int, firstFree);
        QFETCH(int, next);
        // Moves folder 5101 to 7, so the group holds folders 2, 3 and 7.
        exec(QStringLiteral("update KRV3_VPTGFOLDERS set num = 7 where id = 5101"));
        TfrmKrv3VPTGFolderProperties* d = frmKrv3VPTGFolderProperties;
        // A creation at the top of a group came first: its flag must not leak into the edit.
        d->SetTopLevel(true);
        d->SetAccess(1);
        d->Item = T3VEAPlanTGItem();
        d->Item.ID = id;
        d->Item.Kind = NodeKind::VptgFolder;
        d->Item.ParentID = parent;  // a group's tag for a folder directly in the group
        d->Item.ReqTag = 1;
        d->Item.VptgSetID = 5004;
        d->Item.Num = num;
        d->Item.Name = QStringLiteral("Раздел");
        d->SetTopLevel(false);
        // Prepare(1) opens the dialog for editing. It shows the stored name and number, and OK is
        // already enabled.
        d->Prepare(1);
        QCOMPARE(d->windowTitle(), QStringLiteral("Изменение текущего раздела/подраздела"));
        QCOMPARE(d->btnOk->text(), QStringLiteral("Изменить"));
        QCOMPARE(d->leName->text(), QStringLiteral("Раздел"));
        QCOMPARE(d->seNum->value(), num);
        QVERIFY(d->btnOk->isEnabled());

        QTest::mouseClick(d->cbFirstFree, Qt::LeftButton);
        QCOMPARE(d->seNum->value(), firstFree);
        QTest::mouseClick(d->cbFirstFree, Qt::LeftButton);
        QCOMPARE(d->seNum->value(), next);
        // On failure, the message shows the text of the first unexpected prompt.
        QVERIFY2(m_prompts.isEmpty(), qPrintable(m_prompts.value(0).text));
    }

    // The free-number query fails either on an unknown parent or on a database that cannot be
    // reached.
    void failedFreeNumberIsReported_data()
    {
        QTest::addColumn<bool>("databaseGone");
        QTest::newRow("parent folder not found") << false;
        QTest::newRow("database gone") << true;
    }

    // Checks that a failing free-number query shows one error prompt and leaves the offered number
    // unchanged.
    void failedFreeNumberIsReported()
    {
        QFETCH(bool, databaseGone);
        TfrmKrv3VPTGFolderProperties* d = frmKrv3VPTGFolderProperties;
        d->SetAccess(1);
        d->Item = T3VEAPlanTGItem();
        d->Item.Kind = NodeKind::VptgFolder;
        d->Item.ParentID = 5101;
        d->Item.ReqTag = 1;
        d->SetTopLevel(false);
        // The spin box is preset to 1, so the check below shows that Prepare wrote the offered 5.
        d->seNum->setValue(1);
        d->Prepare(0);
        QCOMPARE(d->seNum->value(), 5);
        QVERIFY(m_prompts.isEmpty());
        if (databaseGone) {
            // Disconnects and points the connection at a file that does not exist, so the next
            // query fails.
            dmKrv3->IBDatabase1.disconnect();
            dmKrv3->IBDatabase1.setDatabaseName(m_file->path() + QStringLiteral(".gone"));
        } else {
            d->Item.ParentID = 987654;
        }
        QTest::mouseClick(d->cbFirstFree, Qt::LeftButton);
        // Exactly one prompt appears, captioned as an error. Its text starts with the fixed prefix
        // followed by a non-empty message.
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY2(m_prompts[0].text.startsWith(QStringLiteral("Текст ошибки: ")), qPrintable(m_prompts[0].text));
        QVERIFY(m_prompts[0].text.size() > QStringLiteral("Текст ошибки: ").size());
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Ошибка"));
        // Both the spin box and Item keep 5 after the failure.
        QCOMPARE(d->seNum->value(), 5);
        QCOMPARE(d->Item.Num, 5);

        // Opening the dialog for a new folder there reports it too and keeps the number.
        d->Prepare(0);
        QCOMPARE(m_prompts.size(), 2);
        QCOMPARE(d->seNum->value(), 5);
    }

    // --- the target dialog ---

    void targetLevel_data()
    {
        // Unlike the planned-result dialog, a level of 0 or one not in the list comes back as none
        // (-1) with no name.
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("levelOut");
        QTest::addColumn<QString>("levelName");
        QTest::newRow("new target: none") << 0 << -1 << "";
        QTest::newRow("not listed: none") << 99 << -1 << "";
        QTest::newRow("listed") << 2 << 2 << "Региональный";
    }

    // The same dialog first shows another target. SetItem must then reset the level and the name
    // rather than keep them.
    void targetLevel()
    {
        QFETCH(int, level);
        QFETCH(int, levelOut);
        QFETCH(QString, levelName);
        TfrmKrv3VTGProperties* d = frmKrv3VTGProperties;
        d->InitDialog();
        // InitDialog fills three levels and selects none.
        QCOMPARE(d->cbEduLevel->count(), 3);
        QCOMPARE(d->cbEduLevel->currentIndex(), -1);
        // The dialog served another target before.
        T3VEATargetItem before;
        before.EduLevelID = 3;
        before.Name = QStringLiteral("Прежняя цель");
        d->SetItem(before);
        T3VEATargetItem in;
        in.ID = 77;
        in.VeaTypeID = 4;
        in.Num = 2;
        in.EduLevelID = level;
        d->SetItem(in);
        // Fields the dialog does not show pass through GetItem unchanged.
        T3VEATargetItem out = in;
        d->GetItem(out);
        QCOMPARE(out.EduLevelID, levelOut);
        QCOMPARE(out.EduLevelName, levelName);
        QCOMPARE(out.Name, QString());
        QCOMPARE(out.Num, 2);
        QCOMPARE(out.ID, 77);
        QCOMPARE(out.VeaTypeID, 4);
    }

    // Checks that an emptied name still lets OK accept the dialog, and that the stored level comes
    // back with its name from the list.
    void targetSavedWithoutChecks()
    {
        TfrmKrv3VTGProperties* d = frmKrv3VTGProperties;
        d->InitDialog();
        T3VEATargetItem in;
        in.Name = QStringLiteral("Старая формулировка");
        in.Num = 5;
        in.EduLevelID = 1;
        d->SetItem(in);
        QCOMPARE(d->windowTitle(), QStringLiteral("Цель УУД"));
        QCOMPARE(d->btnOk->text(), QStringLiteral("Сохранить изменения"));
        // Runs inside exec: empties the name with Delete, then presses OK.
        QTimer::singleShot(0, d, [d] {
            d->memName->selectAll();
            QTest::keyClick(d->memName, Qt::Key_Delete);
            d->btnOk->click();
        });
        QCOMPARE(d->exec(), int(QDialog::Accepted));
        T3VEATargetItem out = in;
        d->GetItem(out);
        // The empty name is returned as is, and the level comes back with its listed name.
        QCOMPARE(out.Name, QString());
        QCOMPARE(out.Num, 5);
        QCOMPARE(out.EduLevelID, 1);
        QCOMPARE(out.EduLevelName, QStringLiteral("Федеральный"));
    }
};

// Creates the application, then runs every private slot as a test, with init and cleanup around
// each one.
QTEST_MAIN(TestKrv3VptgDialogs)
#include "tst_krv3_vptg_dialogs.moc"
