/*
 * Qt Test cases for the property dialogs of the demo model: planned results, learning actions,
 * units, planned-result and target entries, and folders. Before each test, prompts are recorded
 * into m_prompts, the program's forms are created and the demo database is connected. After each
 * test, the main form is deleted, the database file is released and the prompt handler is cleared.
 * Most tests load an item with SetData or SetItem, change widgets or leave them alone, and read
 * the result back with GetData or GetItem. The OK-button tests run exec() and drive the open
 * dialog from a zero-delay QTimer, then check the return code and the recorded prompts.
 */
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrmFolderProperties.h"
#include "model/TfrmKrv3DEProperties.h"
#include "model/TfrmKrv3Main.h"
#include "model/TfrmKrv3SRProperties.h"
#include "model/TfrmKrv3VTGProperties.h"
#include "model/TfrmKrv3VEAPTGProperties.h"
#include "model/TfrmKrv3VeaProperties.h"
#include "platform/db/SqlCommand.h"
#include "platform/ui/Messages.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/TestDb.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>

using krv3test::scalar;

// The property dialogs against the demo model, connected as the program connects.
class TestKrv3Dialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    // Prompts raised during the current test, filled by the handler recordPrompts installs; tests
    // count them and compare their text and caption, so they expect it to hold only this test's
    // prompts.
    QList<qw::Prompt> m_prompts;

private slots:
    // Qt Test runs this before every test function and before every data row, so each row starts
    // with fresh forms and a freshly connected demo database.
    void init()
    {
        qw::test::recordPrompts(m_prompts);
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        // A failed connection fails the test here with the connection's own error text, before any
        // dialog is touched.
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
    }

    // The forms are deleted before the database file they were connected to is released; the empty
    // handler stops prompt recording into m_prompts once the test is over.
    void cleanup()
    {
        delete frmKrv3Main;
        m_file.reset();
        qw::Messages::setPromptHandler({});
    }

    // Types 1 and 2 keep only the sphere, and type 3 keeps only the subject.
    void resultTypeDecidesSubjectOrSphere_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("subjectKept");
        QTest::addColumn<bool>("sphereKept");
        QTest::newRow("type 1 belongs to a sphere") << 1 << false << true;
        QTest::newRow("type 2 belongs to a sphere") << 2 << false << true;
        QTest::newRow("type 3 belongs to a subject") << 3 << true << false;
    }

    // Both combos are filled but show no selection after InitDialog. SetData gets both IDs set,
    // and the result type decides which survives. For type 3, GetData returns the first subject's
    // ID and -1 for the sphere, and cbSphere ends up disabled.
    void resultTypeDecidesSubjectOrSphere()
    {
        QFETCH(int, type);
        QFETCH(bool, subjectKept);
        QFETCH(bool, sphereKept);
        TfrmKrv3SRProperties dlg;
        dlg.SetMetaprogramID(1);
        dlg.InitDialog();
        QVERIFY(dlg.cbSubject->count() > 0);
        QVERIFY(dlg.cbSphere->count() > 0);
        QCOMPARE(dlg.cbSubject->currentIndex(), -1);
        QCOMPARE(dlg.cbSphere->currentIndex(), -1);
        T3StudyResItem r;
        r.Name = QStringLiteral("Ценностное отношение к природе");
        r.ResTypeID = type;
        r.EduLevelID = 2;
        // The process ID is whatever cbResProc currently selects, so SetData finds it in the list.
        r.ResProcID = TdmKrv3::GetSelectedID(dlg.cbResProc);
        r.SubjectID = dlg.cbSubject->itemData(0).toInt();
        r.SphereID = dlg.cbSphere->itemData(0).toInt();
        dlg.SetData(r);
        T3StudyResItem out;
        dlg.GetData(out);
        QCOMPARE(out.Kind, NodeKind::StudyRes);
        QCOMPARE(out.Name, r.Name);
        QCOMPARE(out.EduLevelID, 2);
        QCOMPARE(out.MetaprogramID, 1);
        QCOMPARE(out.SubjectID, subjectKept ? r.SubjectID : -1);
        QCOMPARE(out.SphereID, sphereKept ? r.SphereID : -1);
        QCOMPARE(dlg.cbSubject->isEnabled(), subjectKept);
        QCOMPARE(dlg.cbSphere->isEnabled(), sphereKept);
    }

    // Subject 987654 is not in cbSubject's list, so GetData gives -1 instead of the stored ID. The
    // unit dialog below keeps an unlisted grade instead.
    void resultWithSubjectOfAnotherSystemLosesIt()
    {
        TfrmKrv3SRProperties dlg;
        dlg.SetMetaprogramID(1);
        dlg.InitDialog();
        T3StudyResItem r;
        r.ResTypeID = 3;
        r.SubjectID = 987654;
        dlg.SetData(r);
        T3StudyResItem out;
        dlg.GetData(out);
        QCOMPARE(out.SubjectID, -1);
    }

    // GetData reads the widgets rather than the stored item. The cleared name comes back empty
    // instead of "Старое", and the typed methods and number are returned. ID and VeaTypeID have no
    // widget here and keep the values v already holds.
    void learningActionKeepsWhatWasTyped()
    {
        TfrmKrv3VeaProperties dlg;
        dlg.InitDialog();
        T3VeaItem v;
        v.ID = 17;
        v.Num = 4;
        v.VeaTypeID = 2;
        v.Name = QStringLiteral("Старое");
        dlg.SetData(v);
        dlg.memName->clear();
        dlg.memMethods->setPlainText(QStringLiteral("Беседа\nИгра"));
        dlg.seNum->setValue(7);
        dlg.GetData(v);
        QCOMPARE(v.Name, QString());
        QCOMPARE(v.Methods, QStringLiteral("Беседа\nИгра"));
        QCOMPARE(v.Num, 7);
        QCOMPARE(v.ID, 17);
        QCOMPARE(v.VeaTypeID, 2);
        QCOMPARE(v.Kind, NodeKind::Vea);
    }

    // A stored order number the box cannot show (0, below zero, NULL read as 0) appears as
    // the box's lowest number and comes back as stored while the user leaves the box alone;
    // typing the number shown, or stepping, sets it.
    void storedNumberOutsideTheBox_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("action");  // "none", "type 1", "step up" or "step up and down"
        QTest::addColumn<int>("expected");
        // Four dialogs times two stored values times four actions gives 32 rows. "step up" from
        // the shown 1 gives 2. "step up and down" ends on the shown 1 yet still returns 1, not the
        // stored value, because stepping counts as a change.
        for (const char* dialog : {"unit", "planned result", "learning action", "target"}) {
            for (const int stored : {0, -3}) {
                QTest::addRow("%s, %d, left alone", dialog, stored) << dialog << stored << "none" << stored;
                QTest::addRow("%s, %d, 1 typed", dialog, stored) << dialog << stored << "type 1" << 1;
                QTest::addRow("%s, %d, stepped up", dialog, stored) << dialog << stored << "step up" << 2;
                QTest::addRow("%s, %d, stepped up and back", dialog, stored) << dialog << stored << "step up and down" << 1;
            }
        }
    }
    // The dialog is picked by name and opened on a stored item. The test checks that the box shows
    // 1, applies the row's keyboard action and compares the number GetData or GetItem returns.
    void storedNumberOutsideTheBox()
    {
        QFETCH(QString, dialog);
        QFETCH(int, stored);
        QFETCH(QString, action);
        QFETCH(int, expected);
        // The dialog is owned through the common base class, so it is destroyed when the test
        // returns. seNum and readBack are filled in by open.
        std::unique_ptr<TfrmKrv3Properties> dlg;
        QSpinBox* seNum = nullptr;
        std::function<int()> readBack;
        // Opens a dialog on a stored item numbered `stored`; readBack gives the number it returns.
        const auto open = [&](auto* d, auto item, auto set, auto get) {
            dlg.reset(d);
            // The stored-item path; a new unit takes its defaults differently, as
            // unitDialogPreselectsFirstGrade shows.
            d->SetIsNew(false);
            d->InitDialog();
            item.ID = 5;
            item.Num = stored;
            (d->*set)(item);
            // Each of the four dialog classes has its own seNum member, taken from the concrete
            // type before it is lost behind the base pointer.
            seNum = d->seNum;
            // The dialog pointer, the item and the getter are captured by value so readBack still
            // works after open returns. GetData or GetItem starts from the stored item, so only
            // what the dialog writes changes.
            readBack = [d, item, get] { auto out = item; (d->*get)(out); return out.Num; };
        };
        // The planned-result and target dialogs use SetItem and GetItem; the unit and
        // learning-action dialogs use SetData and GetData. The last branch takes "target".
        if (dialog == QLatin1String("unit"))
            open(new TfrmKrv3DEProperties, T3SubjectItem(), &TfrmKrv3DEProperties::SetData, &TfrmKrv3DEProperties::GetData);
        else if (dialog == QLatin1String("planned result"))
            open(new TfrmKrv3VEAPTGProperties, T3VEAPlanTGItem(), &TfrmKrv3VEAPTGProperties::SetItem,
                 &TfrmKrv3VEAPTGProperties::GetItem);
        else if (dialog == QLatin1String("learning action"))
            open(new TfrmKrv3VeaProperties, T3VeaItem(), &TfrmKrv3VeaProperties::SetData, &TfrmKrv3VeaProperties::GetData);
        else
            open(new TfrmKrv3VTGProperties, T3VEATargetItem(), &TfrmKrv3VTGProperties::SetItem,
                 &TfrmKrv3VTGProperties::GetItem);
        // Whether 0 or -3 was stored, the box shows 1 before the user does anything.
        QCOMPARE(seNum->value(), 1);
        if (action == QLatin1String("type 1")) {
            // Selecting first makes the typed "1" replace the shown "1" instead of giving "11".
            seNum->selectAll();
            QTest::keyClicks(seNum, QStringLiteral("1"));
        } else if (action.startsWith(QLatin1String("step up"))) {
            // Up moves the box from 1 to 2; the following Down brings it back to 1.
            QTest::keyClick(seNum, Qt::Key_Up);
            if (action.endsWith(QLatin1String("down")))
                QTest::keyClick(seNum, Qt::Key_Down);
        }
        QCOMPARE(readBack(), expected);
    }

    // A wording stored with line breaks as other programs store them (CR LF) comes back byte
    // for byte from a dialog left alone, so that saving it does not rewrite the text; once
    // the user types, the typed text counts.
    void storedWordingKept_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("typed");
        for (const char* dialog : {"learning action", "target"}) {
            QTest::addRow("%s, left alone", dialog) << dialog << false;
            QTest::addRow("%s, typed", dialog) << dialog << true;
        }
    }
    // The learning-action dialog checks both its name and methods boxes; the target dialog checks
    // only its name.
    void storedWordingKept()
    {
        QFETCH(QString, dialog);
        QFETCH(bool, typed);
        // The stored text uses CR LF between its two lines.
        const QString stored = QStringLiteral("Первая строка\r\nвторая строка");
        std::unique_ptr<TfrmKrv3Properties> dlg;
        QList<QPlainTextEdit*> boxes;
        std::function<QStringList()> readBack;
        if (dialog == QLatin1String("learning action")) {
            auto* d = new TfrmKrv3VeaProperties;
            dlg.reset(d);
            d->InitDialog();
            T3VeaItem item;
            item.Name = stored;
            item.Methods = stored;
            d->SetData(item);
            boxes = {d->memName, d->memMethods};
            // The item is captured by value so GetData starts from the stored wording on every
            // call.
            readBack = [d, item] { auto out = item; d->GetData(out); return QStringList{out.Name, out.Methods}; };
        } else {
            auto* d = new TfrmKrv3VTGProperties;
            dlg.reset(d);
            d->InitDialog();
            T3VEATargetItem item;
            item.Name = stored;
            d->SetItem(item);
            boxes = {d->memName};
            readBack = [d, item] { auto out = item; d->GetItem(out); return QStringList{out.Name}; };
        }
        QStringList expected;
        // When typing, "!" is appended at the end of each box, so every box counts as edited.
        for (QPlainTextEdit* box : boxes) {
            if (typed) {
                box->moveCursor(QTextCursor::End);
                QTest::keyClicks(box, QStringLiteral("!"));
            }
            // An edited box comes back as its displayed text, with LF between the lines and the
            // typed "!" at the end. An untouched box returns the stored CR LF text unchanged.
            expected << (typed ? QStringLiteral("Первая строка\nвторая строка!") : stored);
        }
        QCOMPARE(readBack(), expected);
    }

    // A new unit is offered the first grade; a stored unit shows its own grade, and one stored
    // without a grade (or with one the list does not hold) shows none and keeps what it has.
    void unitDialogPreselectsFirstGrade_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");   // the list's index; -1: none
        QTest::addColumn<int>("kept");    // the grade read back; -2: that of the shown entry
        // For a new unit, index 1 stays shown after SetData even though stored is 0, and the grade
        // read back is that entry's ID. Per the comment above, the first grade sits at index 1.
        QTest::newRow("new unit") << true << 0 << 1 << -2;
        QTest::newRow("stored without a grade") << false << 0 << -1 << 0;
        QTest::newRow("stored with a grade not listed") << false << 987654 << -1 << 987654;
        QTest::newRow("stored with the third grade") << false << 4 << 3 << 4;
    }

    // InitDialog selects index 1 of cbParallel and index 0 of cbEduLevel whatever isNew is.
    // SetData then moves or clears the selection by the stored grade and isNew, while the other
    // fields pass through unchanged.
    void unitDialogPreselectsFirstGrade()
    {
        QFETCH(bool, isNew);
        QFETCH(int, stored);
        QFETCH(int, shown);
        QFETCH(int, kept);
        TfrmKrv3DEProperties dlg;
        dlg.SetIsNew(isNew);
        dlg.InitDialog();
        // Index 1 has to exist for the default selection checked next.
        QVERIFY(dlg.cbParallel->count() >= 2);
        QCOMPARE(dlg.cbParallel->currentIndex(), 1);
        QCOMPARE(dlg.cbEduLevel->currentIndex(), 0);
        T3SubjectItem de;
        de.OwnerID = 5;
        de.DEParallelID = stored;
        de.EduLevelID = 3;
        de.Num = 12;
        de.Name = QStringLiteral("Сложение в пределах 10");
        dlg.SetData(de);
        QCOMPARE(dlg.cbParallel->currentIndex(), shown);
        T3SubjectItem out;
        dlg.GetData(out);
        QCOMPARE(out.Kind, NodeKind::DE);
        QCOMPARE(out.OwnerID, 5);
        QCOMPARE(out.Num, 12);
        QCOMPARE(out.EduLevelID, 3);
        QCOMPARE(out.Name, de.Name);
        // -2 resolves to the ID behind the shown entry. A grade that is not shown comes back as
        // stored, whether it is 0 or an unlisted 987654.
        QCOMPARE(out.DEParallelID, kept == -2 ? dlg.cbParallel->itemData(shown).toInt() : kept);
        // The grade's name is only written when an entry is shown.
        if (shown >= 0)
            QCOMPARE(out.DEParallelName, dlg.cbParallel->itemText(shown));
    }

    // Links and exchange files name units and planned results by their full number: the unit
    // and planned-result dialogs refuse a number that another item of the same parent has,
    // naming it, and keep the dialog open; the item's own number and a free one pass.
    void numberTakenInTheParentIsRefused_data()
    {
        QTest::addColumn<bool>("result");  // the planned-result dialog rather than the unit's
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("num");  // "own", "sibling" or "free"
        // Two dialogs times four cases gives eight rows. Only the "sibling" rows expect a refusal;
        // a new item with its own copied number is not tested.
        for (const bool result : {false, true}) {
            const char* what = result ? "planned result" : "unit";
            QTest::addRow("%s: new, a sibling's number", what) << result << true << "sibling";
            QTest::addRow("%s: new, a free number", what) << result << true << "free";
            QTest::addRow("%s: edit, its own number", what) << result << false << "own";
            QTest::addRow("%s: edit, a sibling's number", what) << result << false << "sibling";
        }
    }
    void numberTakenInTheParentIsRefused()
    {
        QFETCH(bool, result);
        QFETCH(bool, isNew);
        QFETCH(QString, num);
        // An item with a sibling of another number in its folder.
        const QString table = result ? QStringLiteral("KRV3_VPTG") : QStringLiteral("KRV3_DE");
        // Planned results are grouped by FOLDERID and units by TREEID; that column is what "same
        // parent" means in the queries below.
        const QString parent = result ? QStringLiteral("FOLDERID") : QStringLiteral("TREEID");
        // Takes the lowest ID among rows whose parent also holds a row with a different NUM, so a
        // sibling's number always exists for it.
        const int id = krv3test::scalar(QStringLiteral("select first 1 x.ID from %1 x where x.%2 is not null and exists "
                                                       "(select 1 from %1 y where y.%2 = x.%2 and y.NUM <> x.NUM) order by x.ID")
                                            .arg(table, parent));
        // Evaluates an expression for the chosen row; the expression may use alias x for that row.
        const auto field = [&](const QString& expr) {
            return krv3test::scalar(QStringLiteral("select %1 from %2 x where x.ID = %3").arg(expr, table).arg(id));
        };
        const int own = field(QStringLiteral("x.NUM"));
        const int sibling = field(QStringLiteral("(select first 1 y.NUM from %1 y where y.%2 = x.%2 and y.NUM <> x.NUM)")
                                      .arg(table, parent));
        // One more than the parent's highest number, so no item of that parent holds it.
        const int free = field(QStringLiteral("(select max(y.NUM) + 1 from %1 y where y.%2 = x.%2)").arg(table, parent));
        const int typed = num == QLatin1String("own") ? own : num == QLatin1String("sibling") ? sibling : free;

        std::unique_ptr<TfrmKrv3Properties> dlg;
        QSpinBox* seNum = nullptr;
        if (result) {
            auto* d = new TfrmKrv3VEAPTGProperties;
            dlg.reset(d);
            d->SetIsNew(isNew);
            d->InitDialog();
            T3VEAPlanTGItem item;
            // A new item carries ID 0 and so is not the chosen row. In the edit rows it has the
            // row's ID, which is what lets its own number through.
            item.ID = isNew ? 0 : id;
            item.Num = own;
            item.ParentID = field(QStringLiteral("x.FOLDERID"));
            // REQTAG is read as an int and narrowed to the item's 8-bit field.
            item.ReqTag = static_cast<std::uint8_t>(field(QStringLiteral("x.REQTAG")));
            item.VptgSetID = field(QStringLiteral("x.SETID"));
            item.EduLevelID = 1;
            d->SetItem(item);
            seNum = d->seNum;
        } else {
            auto* d = new TfrmKrv3DEProperties;
            dlg.reset(d);
            d->SetIsNew(isNew);
            d->InitDialog();
            T3SubjectItem item;
            item.ID = isNew ? 0 : id;
            item.Num = own;
            item.OwnerID = field(QStringLiteral("x.TREEID"));
            item.EduLevelID = 1;
            d->SetData(item);
            seNum = d->seNum;
        }
        // This is the number the dialog checks when OK is clicked.
        seNum->setValue(typed);
        // exec() blocks, so the zero-delay timer clicks OK inside the dialog's event loop and then
        // queues a reject. A refused number leaves the dialog open, and the reject makes exec
        // return Rejected. An accepted number ends exec first, and the pending reject is dropped
        // when dlg, its context object, is destroyed.
        QTimer::singleShot(0, dlg.get(), [&] { dlg->btnOk->click(); QTimer::singleShot(0, dlg.get(), [&] { dlg->reject(); }); });
        const int answer = dlg->exec();
        if (num == QLatin1String("sibling")) {
            QCOMPARE(answer, int(QDialog::Rejected));
            QCOMPARE(m_prompts.size(), 1);
            // The refusal text names the number that was typed, for example "Номер 3 уже есть"
            // when sibling is 3.
            QVERIFY2(m_prompts[0].text.contains(QStringLiteral("Номер %1 уже есть").arg(typed)), qPrintable(m_prompts[0].text));
        } else {
            QCOMPARE(answer, int(QDialog::Accepted));
            QVERIFY(m_prompts.isEmpty());
        }
    }

    // Only an empty name disables OK; a name of spaces is accepted.
    void folderSaveRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty name") << "" << false;
        QTest::newRow("spaces count as a name") << "   " << true;
        QTest::newRow("a name") << "Раздел" << true;
    }

    // Uses the shared folder form created in init. After setting the editable levels and Item, the
    // lists are loaded, a level is selected, and SetupDialog(0) sets up creating a subject, with
    // the number group hidden.
    void folderSaveRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        TfrmFolderProperties* dlg = frmFolderProperties;
        dlg->SetEditableLevels(1);
        dlg->Item = T3SubjectItem();
        dlg->Item.Kind = NodeKind::Subject;
        dlg->LoadLists();
        dlg->SelectEduLevel(1);
        dlg->SetupDialog(0);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Создание предмета"));
        QCOMPARE(dlg->btnOk->text(), QStringLiteral("Создать"));
        QVERIFY(dlg->gbNum->isHidden());
        // Setting the text updates OK's enabled state at once, so it is read straight away.
        dlg->leName->setText(name);
        QCOMPARE(dlg->btnOk->isEnabled(), enabled);
    }

    // A folder at level 2 with only level 1 editable is shown with a read-only name and number, a
    // disabled level combo and a disabled OK. Calling SetupDialog again after widening the levels
    // makes it editable again, so SetupDialog reapplies the current levels each time it runs.
    void folderOfLockedLevelCannotBeChanged()
    {
        TfrmFolderProperties* dlg = frmFolderProperties;
        dlg->SetEditableLevels(1);  // level 1 only
        dlg->Item = T3SubjectItem();
        dlg->Item.Kind = NodeKind::Folder;
        dlg->Item.Name = QStringLiteral("Школьный раздел");
        dlg->Item.EduLevelID = 2;
        dlg->Item.Num = 3;
        dlg->LoadLists();
        dlg->SelectEduLevel(2);
        dlg->SetupDialog(1);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Изменение текущего раздела/подраздела"));
        QCOMPARE(dlg->btnOk->text(), QStringLiteral("Изменить"));
        QVERIFY(dlg->leName->isReadOnly());
        QVERIFY(dlg->seNum->isReadOnly());
        QVERIFY(!dlg->cbEduLevel->isEnabled());
        QVERIFY(!dlg->btnOk->isEnabled());

        dlg->SetEditableLevels(3);  // levels 1 and 2
        dlg->SetupDialog(1);
        QVERIFY(!dlg->leName->isReadOnly());
        QVERIFY(dlg->btnOk->isEnabled());
    }

    void newSectionWithTakenNumberStaysOpen()
    {
        // The subject is the parent of the first tree row matching these types, ordered by ID, and
        // taken is the smallest number already used under it.
        const int subject = scalar(QStringLiteral(
            "select first 1 t.parentid from KRV3_EDUTREE t where t.itemtype = 3 and t.nodetype = 2 order by t.id"));
        const int taken = scalar(QStringLiteral("select min(num) from KRV3_EDUTREE where parentid = %1").arg(subject));
        QVERIFY(subject > 0 && taken > 0);
        TfrmFolderProperties* dlg = frmFolderProperties;
        dlg->SetEditableLevels(7);
        dlg->Item = T3SubjectItem();
        dlg->Item.Kind = NodeKind::Folder;
        dlg->Item.OwnerID = subject;
        dlg->Item.EduStage = 1;
        dlg->LoadLists();
        dlg->SelectEduLevel(1);
        dlg->SetupDialog(0);
        // A new section is offered the next free number.
        const int offered = dlg->seNum->value();
        QVERIFY(offered > taken);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_EDUTREE where parentid = %1 and num = %2")
                            .arg(subject).arg(offered)), 0);

        dlg->leName->setText(QStringLiteral("Новый раздел"));
        dlg->seNum->setValue(taken);
        bool stayedOpen = false;
        QWidget* focusAfterRefusal = nullptr;
        // One timer makes both attempts inside exec. The first click with the taken number is
        // refused; the dialog stays open with focus on seNum. The second click with the offered
        // number is accepted. The reject only fires if the dialog is still open, so a second
        // refusal cannot leave exec hanging.
        QTimer::singleShot(0, dlg, [&] {
            dlg->btnOk->click();
            stayedOpen = dlg->isVisible();
            focusAfterRefusal = dlg->focusWidget();
            dlg->seNum->setValue(offered);
            dlg->btnOk->click();
            if (dlg->isVisible())
                dlg->reject();
        });
        const int result = dlg->exec();
        QVERIFY(stayedOpen);
        QCOMPARE(focusAfterRefusal, static_cast<QWidget*>(dlg->seNum));
        // Exactly one prompt, from the first attempt; the accepted second attempt raises none.
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].text, QStringLiteral("Элемент с таким номером уже существует, укажите другой"));
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(result, int(QDialog::Accepted));
        // On acceptance, the dialog has written the entered number and name into Item.
        QCOMPARE(dlg->Item.Num, offered);
        QCOMPARE(dlg->Item.Name, QStringLiteral("Новый раздел"));
    }

    // A number check that cannot run is reported with the error's text, and the dialog stays open.
    void failedNumberCheckIsReported()
    {
        TfrmFolderProperties* dlg = frmFolderProperties;
        dlg->SetEditableLevels(7);
        dlg->Item = T3SubjectItem();
        dlg->Item.Kind = NodeKind::Folder;
        dlg->Item.OwnerID = 1;
        dlg->LoadLists();
        dlg->SetupDialog(0);
        dlg->leName->setText(QStringLiteral("Раздел"));
        // With the database name pointed at a path that does not exist (the file's path plus
        // ".gone"), the check OK runs against the database fails.
        dmKrv3->IBDatabase1.disconnect();
        dmKrv3->IBDatabase1.setDatabaseName(m_file->path() + QStringLiteral(".gone"));
        bool stayedOpen = false;
        QTimer::singleShot(0, dlg, [&] {
            dlg->btnOk->click();
            stayedOpen = dlg->isVisible();
            // Rejected unconditionally, because the dialog is expected to stay open after the
            // failed check.
            dlg->reject();
        });
        dlg->exec();
        QVERIFY(stayedOpen);
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY(m_prompts[0].text.startsWith(QStringLiteral("Текст ошибки: ")));
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Ошибка"));
    }
};

// Generates main() for this test object; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestKrv3Dialogs)
#include "tst_krv3_dialogs.moc"
