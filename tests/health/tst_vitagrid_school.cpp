// The school's room conditions: the dialog that records them, over a private copy of the
// health database, and the procedure that judges them against their norms.
#include "health/TParamHolder.h"
#include "health/TdmData.h"
#include "health/TfrmSchoolParams.h"
#include "health/HealthRules.h"
#include "tests/health/OtherSave.h"
#include "platform/ui/TextLimit.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/TestDb.h"
#include "tests/support/Wheel.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QToolTip>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// The room names as the group's room list shows them. The demo database holds a record of "Кабинет
// 12" for 10 March and 6 October 2026 and one of "Кабинет 7а" for 15 September 2026; the tests
// below rely on those records.
const QString kRoom12 = QStringLiteral("Кабинет 12");
const QString kRoom7a = QStringLiteral("Кабинет 7а");

// The data module connected to a fresh copy of the demo database and the dialog on group 20.
struct Fixture {
    // Declared before the other members, so the database copy exists before the constructor
    // connects to it. C++ destroys members after the destructor body has run, so the copy also
    // outlives the data module deleted there.
    qw::test::TestDb db{QStringLiteral("health")};
    // Every message box the dialog raises lands here instead of being shown. Tests read the
    // caption and the text, and count the entries to tell whether a save spoke at all.
    QList<qw::Prompt> prompts;

    Fixture()
    {
        // Installed before the dialog exists, so even a message raised while the dialog opens is
        // recorded.
        qw::test::recordPrompts(prompts);
        // The data module and the dialog are globals that the helpers below reach directly. The
        // constructor creates them in this order: the connection first, then the dialog opened
        // over it.
        dmData = new TdmData;
        dmData->ConnectDatabase(db.path(), QStringLiteral("sysdba"), QStringLiteral("958"));
        frmSchoolParams = new TfrmSchoolParams;
        // Opening group 20 fills the room list but chooses no room. No panels exist until a room,
        // and for a stored room also a date, is chosen.
        frmSchoolParams->OpenGroup(20);
    }
    ~Fixture()
    {
        // Deleted in the reverse order of creation. The global pointer is cleared so that nothing
        // is left pointing at the dead dialog.
        delete frmSchoolParams;
        frmSchoolParams = nullptr;
        delete dmData;
        // An empty handler drops the recording one. Several tests install handlers that capture
        // this Fixture by reference, and none of them may outlive it.
        qw::Messages::setPromptHandler({});
    }

    // These go through a connection of their own rather than the dialog's. `exec` plays a change
    // made on another workstation, and `scalar` reads what has been committed.
    void exec(const QString& sql) const { qw::test::execAsOtherWorkstation(db.path(), sql); }
    QVariant scalar(const QString& sql) const { return qw::test::scalarAsOtherWorkstation(db.path(), sql); }
    // The default condition is always true, so `count()` with no argument counts the whole table.
    // For example, a new record with two values moves it from `before` to `before + 3`.
    int count(const QString& where = QStringLiteral("1 = 1")) const
    {
        return scalar(QStringLiteral("select count(*) from vg_schoolvalues where ") + where).toInt();
    }
    // Every row, so a refused save can be shown to have left the table as it was.
    QString dump() const
    {
        // One string holding every column of every row, ordered by id. Nulls are turned into '-'
        // or '' so that `||` never yields null. Two dumps compare equal only when the table's rows
        // and their order are unchanged.
        return scalar(QStringLiteral("select list(id || ':' || paramid || ':' || coalesce(rootid, '-') || ':' || "
                                     "coalesce(intvalue, '') || ':' || coalesce(floatvalue, '') || ':' || "
                                     "coalesce(strvalue, '') || ':' || resdate, ';') from "
                                     "(select * from vg_schoolvalues order by id)"))
            .toString();
    }
};

// Looks up a panel by parameter id with a linear search. It returns nullptr when no panel has that
// id, which includes the time before any room and date are chosen, when `Params()` is empty.
TSimpleParamHolder* panel(int paramId)
{
    for (TSimpleParamHolder* h : frmSchoolParams->Params()) {
        if (h->ParamId == paramId)
            return h;
    }
    return nullptr;
}

template <typename T>
T* panelOf(int paramId)
{
    // Yields nullptr when the panel is missing or is of another holder type. Callers that
    // dereference it rely on the parameter's known kind: 1 and 9 are text, 2, 3, 4, 6 and 10 are
    // numbers, and 7 is a list.
    return qobject_cast<T*>(panel(paramId));
}

// The texts in display order. The room list's first entry is "Новая информация", followed by the
// stored rooms.
QStringList items(const QComboBox* cb)
{
    QStringList l;
    for (int i = 0; i < cb->count(); ++i)
        l << cb->itemText(i);
    return l;
}

// Chooses the room before the date, because choosing a room is what fills `cbDates`. A room not
// found gives index -1 and clears the choice. With an invalid date, the dates list is left for the
// caller.
void chooseRoom(const QString& room, const QDate& date = QDate())
{
    frmSchoolParams->cbRooms->setCurrentIndex(frmSchoolParams->cbRooms->findText(room));
    // Dates are matched on their item data, a QDate, not on the displayed text. A date the room
    // lacks gives index -1.
    if (date.isValid())
        frmSchoolParams->cbDates->setCurrentIndex(frmSchoolParams->cbDates->findData(date));
}

void chooseNew()
{
    // Index 0 is "Новая информация". It builds all 12 panels at once with the dates list disabled,
    // since a new record has no stored date.
    frmSchoolParams->cbRooms->setCurrentIndex(0);
}

// Types text as the keyboard would, Cyrillic letters included.
void typeText(QWidget* w, const QString& text)
{
    // Each character is sent as a key event that carries its text but no key code. Letters without
    // a Qt key, such as Cyrillic ones, therefore still reach the field as typed input, going
    // through its length limit and change tracking like keyboard input.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// What a user does to a new record: types the room's name and ticks its date.
void nameRoom(const QString& name, const QDate& date)
{
    // Panel 1 holds the room's name. It is the only panel whose date picker is shown, and that
    // date dates the whole record.
    auto* room = panelOf<TStrParamHolder>(1);
    typeText(room->Edit, name);
    room->DatePicker->SetDate(date);
    // The picker starts unticked on a new record. A save without a ticked date is refused with a
    // message, as `newRecordNeedsRoomAndDate` shows.
    room->DatePicker->SetChecked(true);
}

void setNumber(int paramId, double value)
{
    // Setting the value from code is enough for the panel to count it as entered. A save after
    // `setNumber(3, 50)` writes a row for parameter 3.
    panelOf<TValuedParamHolder>(paramId)->SpinEdit->setValue(value);
}

QSet<int> paramsWithStatus(std::uint8_t status)
{
    // In these tests, status 0 marks a panel whose value was loaded from the database, and 2 marks
    // one with no stored value. On "Новая информация" all 12 panels have status 2.
    QSet<int> s;
    for (TSimpleParamHolder* h : frmSchoolParams->Params()) {
        if (h->Status == status)
            s << h->ParamId;
    }
    return s;
}

} // namespace

// Each slot drives the dialog through its widgets and checks the outcome in the database copy. A
// `_data` slot supplies the rows its namesake runs once each.
class TestVitagridSchool : public QObject {
    Q_OBJECT

private slots:
    // The C locale keeps number parsing and formatting independent of the machine. Messages then
    // show a stored value as, for example, "Сохранено: 2.50", with a point.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void openGroupListsRoomsWithoutPanels();
    void newInformationShowsEmptyPanels();
    void roomThenDateShowsStoredValues();
    void newRecordIsWrittenRoomFirst();
    void newRecordNeedsRoomAndDate_data();
    void newRecordNeedsRoomAndDate();
    void storedRecordTakesNewValuesAndReplacesChanged();
    void renamedRoomCarriesItsValues();
    void failingSaveLeavesDatabaseAsBefore();
    void closeWritesNothing();
    void typedTextIsStored_data();
    void typedTextIsStored();
    void recordMeetingAnotherOfItsRoomAndDateIsRefused_data();
    void recordMeetingAnotherOfItsRoomAndDateIsRefused();
    void valueChangedElsewhereReplacedOnlyWhenAsked_data();
    void valueChangedElsewhereReplacedOnlyWhenAsked();
    void roomChangedElsewhere_data();
    void roomChangedElsewhere();
    void valueGivenElsewhereAskedAndKeptOne_data();
    void valueGivenElsewhereAskedAndKeptOne();
    void recordMovedElsewhere_data();
    void recordMovedElsewhere();
    void declinedRenameStoresTheRest();
    void questionLeavesOtherSavesFree();
    void roomDeletedElsewhereSaidAndListReloaded_data();
    void roomDeletedElsewhereSaidAndListReloaded();
    void textTakesWhatItsColumnHolds();
    void pastedCellKeepsItsText_data();
    void pastedCellKeepsItsText();
    void wheelOverUnfocusedFields_data();
    void wheelOverUnfocusedFields();
    void opensWithFocusOffTheLists();
    void labelsStandApartFromTheirLists();

    void envConditions_data();
    void envConditions();
};

void TestVitagridSchool::openGroupListsRoomsWithoutPanels()
{
    Fixture f;
    // `ok()` fails when the demo database could not be copied. Every later check would then fail
    // for that reason alone, so the copy's error is shown here.
    QVERIFY2(f.db.ok(), qPrintable(f.db.error()));
    QCOMPARE(frmSchoolParams->windowTitle(), QStringLiteral("Условия образовательной среды"));
    QCOMPARE(items(frmSchoolParams->cbRooms), QStringList({QStringLiteral("Новая информация"), kRoom7a, kRoom12}));
    // Index -1: the list is filled but nothing is chosen, so no panels are built yet.
    QCOMPARE(frmSchoolParams->cbRooms->currentIndex(), -1);
    QCOMPARE(frmSchoolParams->cbDates->count(), 0);
    QVERIFY(frmSchoolParams->Params().isEmpty());
    QCOMPARE(frmSchoolParams->Button2->text(), QStringLiteral("Записать параметры"));
    QCOMPARE(frmSchoolParams->Button1->text(), QStringLiteral("Закрыть окно"));

    // Reopening forgets the previous choice.
    chooseRoom(kRoom12, QDate(2026, 3, 10));
    QVERIFY(!frmSchoolParams->Params().isEmpty());
    // Opening the same group again resets the room choice and the dates, and throws the panels
    // away.
    frmSchoolParams->OpenGroup(20);
    QCOMPARE(frmSchoolParams->cbRooms->currentIndex(), -1);
    QCOMPARE(frmSchoolParams->cbDates->count(), 0);
    QVERIFY(frmSchoolParams->Params().isEmpty());
}

void TestVitagridSchool::newInformationShowsEmptyPanels()
{
    Fixture f;
    chooseNew();
    // A new record has no dates to choose from, so the dates list is disabled rather than emptied.
    QVERIFY(!frmSchoolParams->cbDates->isEnabled());
    const QList<TSimpleParamHolder*> panels = frmSchoolParams->Params();
    QCOMPARE(panels.size(), 12);
    QCOMPARE(panels.first()->ParamId, 1);
    QCOMPARE(paramsWithStatus(2).size(), 12);
    for (TSimpleParamHolder* h : panels) {
        // Only the room's panel shows a date picker. Every other picker is hidden but ticked, so
        // those values take the room's date when saved.
        QCOMPARE(!h->DatePicker->isHidden(), h->ParamId == 1);
        QCOMPARE(h->DatePicker->Checked(), h->ParamId != 1);
        QVERIFY(!h->ChangedBox->isChecked());
    }
    QCOMPARE(panelOf<TStrParamHolder>(9)->Edit->text(), QString());
    QCOMPARE(panelOf<TStrParamHolder>(9)->HintText->text(), QStringLiteral("Введите значение в поле ввода"));
    // A list parameter on a new record starts on its first item, index 0.
    QCOMPARE(panelOf<TEnumParamHolder>(7)->ComboBox->currentIndex(), 0);
}

void TestVitagridSchool::roomThenDateShowsStoredValues()
{
    Fixture f;
    chooseRoom(kRoom12);
    // Choosing a stored room enables the dates list and fills it in ascending order, without
    // building panels until a date is chosen.
    QVERIFY(frmSchoolParams->cbDates->isEnabled());
    QCOMPARE(frmSchoolParams->cbDates->count(), 2);
    QCOMPARE(frmSchoolParams->cbDates->itemData(0).toDate(), QDate(2026, 3, 10));
    QCOMPARE(frmSchoolParams->cbDates->itemData(1).toDate(), QDate(2026, 10, 6));
    QVERIFY(frmSchoolParams->Params().isEmpty());

    frmSchoolParams->cbDates->setCurrentIndex(1);
    // On 6 October seven parameters were measured and five were not, which makes 7 + 5 = 12
    // panels.
    QCOMPARE(paramsWithStatus(0), QSet<int>({1, 2, 3, 4, 5, 8, 9}));
    QCOMPARE(paramsWithStatus(2), QSet<int>({6, 7, 10, 11, 12}));
    QCOMPARE(panelOf<TStrParamHolder>(1)->Edit->text(), kRoom12);
    // `ValueId` is the id of the stored row behind the panel; the humidity of 6 October is row 8.
    // Later tests change that row behind the dialog's back.
    QCOMPARE(panel(3)->ValueId, 8);
    // A stored value's picker holds the record's date, not a date of its own.
    QCOMPARE(panel(3)->DatePicker->Date(), QDate(2026, 10, 6));

    frmSchoolParams->cbDates->setCurrentIndex(0);
    QCOMPARE(panelOf<TValuedParamHolder>(2)->SpinEdit->value(), 21.5);
    QCOMPARE(panelOf<TEnumParamHolder>(7)->ComboBox->currentText(), QStringLiteral("Соответствует"));
    QCOMPARE(panelOf<TStrParamHolder>(9)->Edit->text(), QStringLiteral("Кабинет начальных классов"));

    // A name with letters after the digits is bound as text.
    chooseRoom(kRoom7a, QDate(2026, 9, 15));
    QCOMPARE(paramsWithStatus(0).size(), 12);
    // Every parameter of the 15 September record is stored. A real value with two decimals comes
    // back exactly as 2.75.
    QCOMPARE(panelOf<TValuedParamHolder>(8)->SpinEdit->value(), 2.75);
}

void TestVitagridSchool::newRecordIsWrittenRoomFirst()
{
    Fixture f;
    const int before = f.count();
    chooseNew();
    nameRoom(QStringLiteral("12а"), QDate(2026, 11, 2));
    // Parameters 3 and 2 are given in reverse order, yet the room's row is still written first, as
    // the id checks below show.
    setNumber(3, 50);
    setNumber(2, 22.5);
    panel(2)->DatePicker->SetDate(QDate(2020, 1, 1));  // hidden pickers do not date the values
    frmSchoolParams->Button2->click();
    QVERIFY2(f.prompts.isEmpty(), f.prompts.isEmpty() ? "" : qPrintable(f.prompts.first().text));

    // Three new rows: the room's row plus one per entered value. Panels left untouched write
    // nothing.
    QCOMPARE(f.count(), before + 3);
    const int root = f.scalar(QStringLiteral("select id from vg_schoolvalues where rootid is null and strvalue = '12а'")).toInt();
    QVERIFY(root > 31);  // from the generator, past the demo rows
    // The room's row carries the ticked date of 2 November.
    QCOMPARE(f.scalar(QStringLiteral("select resdate from vg_schoolvalues where id = %1").arg(root)).toDate(),
             QDate(2026, 11, 2));
    // Both value rows carry the room's date of 2 November, not the 2020 date set on the hidden
    // picker of parameter 2.
    QCOMPARE(f.count(QStringLiteral("rootid = %1 and resdate = '2026-11-02'").arg(root)), 2);
    // The smallest value id is the room's id plus one. The room's row took its id from the
    // generator before any of its values did.
    QCOMPARE(f.scalar(QStringLiteral("select min(id) from vg_schoolvalues where rootid = %1").arg(root)).toInt(), root + 1);
    QCOMPARE(f.scalar(QStringLiteral("select intvalue from vg_schoolvalues where rootid = %1 and paramid = 3").arg(root))
                 .toInt(),
             50);

    // The dialog stays on what was saved, rebuilt from the database and unmarked.
    QCOMPARE(frmSchoolParams->cbRooms->currentText(), QStringLiteral("12а"));
    QCOMPARE(frmSchoolParams->cbDates->currentData().toDate(), QDate(2026, 11, 2));
    // After the save the panels are rebuilt from the database, so exactly the three written
    // parameters show status 0.
    QCOMPARE(paramsWithStatus(0), QSet<int>({1, 2, 3}));
    for (TSimpleParamHolder* h : frmSchoolParams->Params())
        QVERIFY(!h->ChangedBox->isChecked());
    QCOMPARE(panelOf<TValuedParamHolder>(2)->SpinEdit->value(), 22.5);
}

void TestVitagridSchool::newRecordNeedsRoomAndDate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dated");
    // Each row leaves out one thing a new record needs. An empty name is not typed at all; a name
    // of spaces counts as no name; and the third row gives a name but leaves the date unticked.
    QTest::newRow("no name") << QString() << true;
    QTest::newRow("blank name") << QStringLiteral("   ") << true;
    QTest::newRow("date not ticked") << QStringLiteral("12а") << false;
}

void TestVitagridSchool::newRecordNeedsRoomAndDate()
{
    QFETCH(QString, name);
    QFETCH(bool, dated);
    Fixture f;
    const QString before = f.dump();
    chooseNew();
    auto* room = panelOf<TStrParamHolder>(1);
    // `typeText` with an empty string would send nothing anyway. The check keeps the "no name" row
    // plainly free of any key event.
    if (!name.isEmpty())
        typeText(room->Edit, name);
    room->DatePicker->SetChecked(dated);
    setNumber(3, 50);
    frmSchoolParams->Button2->click();
    // The whole table is compared, so neither the value row nor a room row may slip through when
    // the save is refused.
    QCOMPARE(f.dump(), before);
    // One message, captioned "Информация", tells the user what is missing. It is not an error from
    // the database.
    QCOMPARE(f.prompts.size(), 1);
    QCOMPARE(f.prompts[0].caption, QStringLiteral("Информация"));
    // The user's input stays for a second try.
    QCOMPARE(panelOf<TValuedParamHolder>(3)->SpinEdit->value(), 50.0);
}

void TestVitagridSchool::storedRecordTakesNewValuesAndReplacesChanged()
{
    Fixture f;
    const int before = f.count();
    chooseRoom(kRoom12, QDate(2026, 10, 6));
    setNumber(3, 57);   // stored as row 8: replaced
    setNumber(6, 510);  // not measured then: added to the record
    frmSchoolParams->Button2->click();
    QVERIFY2(f.prompts.isEmpty(), f.prompts.isEmpty() ? "" : qPrintable(f.prompts.first().text));
    // Only one row is added, for parameter 6. The humidity change rewrites row 8 in place instead
    // of adding a second humidity row to record 6.
    QCOMPARE(f.count(), before + 1);
    QCOMPARE(f.scalar(QStringLiteral("select intvalue from vg_schoolvalues where id = 8")).toInt(), 57);
    QCOMPARE(f.count(QStringLiteral("paramid = 3 and rootid = 6")), 1);
    // The added row points to the record's row 6 and takes the record's date of 6 October.
    QCOMPARE(f.count(QStringLiteral("paramid = 6 and rootid = 6 and intvalue = 510 and resdate = '2026-10-06'")), 1);
    // The new value is reloaded after the save and now shows as stored.
    QCOMPARE(paramsWithStatus(0).contains(6), true);

    // A stored value changed again on the rebuilt panels still replaces the same row.
    setNumber(3, 58);
    frmSchoolParams->Button2->click();
    QCOMPARE(f.count(), before + 1);
    // Still `before + 1` rows. The rebuilt panel's `ValueId` still leads to row 8, so 58
    // overwrites 57 instead of adding a row.
    QCOMPARE(f.scalar(QStringLiteral("select intvalue from vg_schoolvalues where id = 8")).toInt(), 58);
}

void TestVitagridSchool::renamedRoomCarriesItsValues()
{
    Fixture f;
    chooseRoom(kRoom7a, QDate(2026, 9, 15));
    auto* room = panelOf<TStrParamHolder>(1);
    // The name is cleared first; otherwise the typed text would be appended to "Кабинет 7а".
    room->Edit->clear();
    typeText(room->Edit, QStringLiteral("Кабинет 8"));
    room->DatePicker->SetDate(QDate(2026, 9, 16));
    frmSchoolParams->Button2->click();
    QVERIFY2(f.prompts.isEmpty(), f.prompts.isEmpty() ? "" : qPrintable(f.prompts.first().text));
    // A rename changes the room's own row. No row is left under the old name.
    QCOMPARE(f.count(QStringLiteral("strvalue = 'Кабинет 7а'")), 0);
    // The room's row keeps id 20 and takes both the new name and the new date.
    QCOMPARE(f.count(QStringLiteral("id = 20 and strvalue = 'Кабинет 8' and resdate = '2026-09-16'")), 1);
    // Every value of record 20 moves to 16 September along with the room's row. None keeps the old
    // date.
    QCOMPARE(f.count(QStringLiteral("rootid = 20 and resdate <> '2026-09-16'")), 0);
    QCOMPARE(frmSchoolParams->cbRooms->currentText(), QStringLiteral("Кабинет 8"));
    QCOMPARE(paramsWithStatus(0).size(), 12);
}

void TestVitagridSchool::failingSaveLeavesDatabaseAsBefore()
{
    Fixture f;
    // A trigger that raises a user exception on any insert of parameter 5 makes that one insert
    // fail part-way through a save of three values and a room.
    f.exec(QStringLiteral("create exception e_test_refused 'refused by test'"));
    f.exec(QStringLiteral("create trigger t_test_refuse for vg_schoolvalues before insert as begin "
                          "if (new.paramid = 5) then exception e_test_refused; end"));
    // The full dump is taken after the trigger exists, so only the dialog's save can change it.
    const QString before = f.dump();
    chooseNew();
    nameRoom(QStringLiteral("12а"), QDate(2026, 11, 2));
    setNumber(3, 50);
    setNumber(5, 400);
    setNumber(6, 500);
    frmSchoolParams->Button2->click();
    QCOMPARE(f.prompts.size(), 1);
    QCOMPARE(f.prompts[0].caption, QStringLiteral("Ошибка"));
    QVERIFY2(f.prompts[0].text.contains(QStringLiteral("refused by test")), qPrintable(f.prompts[0].text));
    // Nothing of the failed save remains, neither the room's row nor the values inserted before
    // parameter 5. The save is undone as a whole.
    QCOMPARE(f.dump(), before);
    // The panels keep what the user entered.
    QCOMPARE(frmSchoolParams->cbRooms->currentIndex(), 0);
    QVERIFY(panel(5)->ChangedBox->isChecked());

    // The next save, without the refused value, goes through on its own.
    f.prompts.clear();
    // Clearing the change mark leaves parameter 5 out of the next save. That save then writes the
    // room with parameters 3 and 6, which is the 2 rows counted below.
    panel(5)->ChangedBox->setChecked(false);
    frmSchoolParams->Button2->click();
    QVERIFY(f.prompts.isEmpty());
    QCOMPARE(f.count(QStringLiteral("rootid in (select id from vg_schoolvalues where strvalue = '12а')")), 2);
}

void TestVitagridSchool::closeWritesNothing()
{
    Fixture f;
    const QString before = f.dump();
    chooseRoom(kRoom12, QDate(2026, 3, 10));
    setNumber(3, 41);
    // `exec()` runs its own event loop. The zero-delay timer clicks "Закрыть окно" from inside
    // that loop, and a direct click before `exec()` would be lost.
    QTimer::singleShot(0, frmSchoolParams->Button1, &QPushButton::click);
    // Closing rejects the dialog, and the typed 41 is never written.
    QCOMPARE(frmSchoolParams->exec(), int(QDialog::Rejected));
    QCOMPARE(f.dump(), before);
}

namespace {

qw::test::DbSnapshot snapshot()
{
    // Taken through the dialog's own connection, so a snapshot also sees what that connection has
    // written.
    return qw::test::DbSnapshot::take(dmData->IBDatabase);
}

// The one row a save replaced in place, as it stands now, when that is all the save did;
// else the whole difference.
QString onlyChangedRow(const qw::test::DbDiff& d)
{
    // On success it returns only the row's text after the change, the pair's `second`, which a
    // test can match with `startsWith`. Any other difference returns the whole difference as text,
    // which then fails the match and is printed.
    const qw::test::TableDiff t = d.table(QStringLiteral("VG_SCHOOLVALUES"));
    if (d.tableNames() == QStringList({QStringLiteral("VG_SCHOOLVALUES")}) && t.changed.size() == 1 && t.added.isEmpty()
        && t.removed.isEmpty())
        return t.changed[0].second;
    return d.text();
}

// Types over the field's text, then leaves the field.
void typeNumber(int paramId, const QString& keys)
{
    QDoubleSpinBox* spin = panelOf<TValuedParamHolder>(paramId)->SpinEdit;
    // Selecting first makes the keys replace the shown value instead of being inserted into it.
    spin->selectAll();
    QTest::keyClicks(spin, keys);
    // The spin box interprets typed text when it loses focus, as when the user tabs away. Without
    // this event the keys might stay uncommitted text, and the value would not change.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(spin, &out);
}

} // namespace

void TestVitagridSchool::typedTextIsStored_data()
{
    QTest::addColumn<int>("param");
    QTest::addColumn<QString>("keys");
    // The value lands in `intvalue` for integer parameters and in `floatvalue` for real ones, and
    // the other column stays NULL.
    QTest::addColumn<QString>("columns");  // intvalue | floatvalue of the stored row
    QTest::newRow("temperature, point") << 2 << "21.5" << "NULL | 21.5";
    // A comma as decimal separator is read like a point, even in the C locale set for the test
    // case, and gives the same 21.5.
    QTest::newRow("temperature, comma") << 2 << "21,5" << "NULL | 21.5";
    // Typing the field's lowest value still counts as an entry. A value equal to the start of the
    // range must be stored, not taken for an untouched field.
    QTest::newRow("temperature, 5 at the minimum") << 2 << "5" << "NULL | 5";
    QTest::newRow("КЕО, 0 at the minimum") << 4 << "0" << "NULL | 0";
    QTest::newRow("humidity, 0 at the minimum") << 3 << "0" << "0 | NULL";
}

// A new record: the room's row and the typed value's row, the value as typed.
void TestVitagridSchool::typedTextIsStored()
{
    QFETCH(int, param);
    QFETCH(QString, keys);
    QFETCH(QString, columns);
    Fixture f;
    chooseNew();
    const qw::test::DbSnapshot before = snapshot();
    nameRoom(QStringLiteral("Кабинет 30"), QDate(2026, 11, 2));
    typeNumber(param, keys);
    frmSchoolParams->Button2->click();
    QVERIFY2(f.prompts.isEmpty(), f.prompts.isEmpty() ? "" : qPrintable(f.prompts.first().text));
    // Exactly two rows must be added, and nothing may change or be removed, in this table or any
    // other.
    const qw::test::DbDiff d = snapshot().diff(before);
    const qw::test::TableDiff t = d.table(QStringLiteral("VG_SCHOOLVALUES"));
    QVERIFY2(d.tableNames() == QStringList({QStringLiteral("VG_SCHOOLVALUES")}) && t.added.size() == 2
                 && t.changed.isEmpty() && t.removed.isEmpty(),
             qPrintable(d.text()));
    // Rows by id: the room's first, then the value pointing to it.
    const QString root = t.added[0].section(QStringLiteral(" | "), 0, 0);
    // Parameter 1 with no rootid and no numbers: the name goes in the text column and the date in
    // the last one.
    QCOMPARE(t.added[0].section(QStringLiteral(" | "), 1), QStringLiteral("1 | NULL | NULL | NULL | NULL | 'Кабинет 30' | 2026-11-02"));
    QCOMPARE(t.added[1].section(QStringLiteral(" | "), 1),
             QStringLiteral("%1 | %2 | %3 | NULL | NULL | 2026-11-02").arg(param).arg(root, columns));
}

void TestVitagridSchool::recordMeetingAnotherOfItsRoomAndDateIsRefused_data()
{
    QTest::addColumn<QString>("room");   // the record opened; empty: "Новая информация"
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");   // the room's name typed over; empty: kept
    QTest::addColumn<QDate>("newDate");
    // Three ways of reaching "Кабинет 12" of 6 October: a new record with that name and date,
    // "Кабинет 7а" renamed and re-dated onto it, and Кабинет 12's 10 March record moved to 6
    // October.
    QTest::newRow("new record") << QString() << QDate() << kRoom12 << QDate(2026, 10, 6);
    QTest::newRow("renamed onto it") << kRoom7a << QDate(2026, 9, 15) << kRoom12 << QDate(2026, 10, 6);
    QTest::newRow("moved onto its other date") << kRoom12 << QDate(2026, 3, 10) << QString() << QDate(2026, 10, 6);
}

// "Кабинет 12" has a record of 6 October: no second record of that room and date comes
// about, and the user is told which room and date, keeping what was typed.
void TestVitagridSchool::recordMeetingAnotherOfItsRoomAndDateIsRefused()
{
    QFETCH(QString, room);
    QFETCH(QDate, date);
    QFETCH(QString, name);
    QFETCH(QDate, newDate);
    Fixture f;
    // An empty room in the data row stands for "Новая информация".
    if (room.isEmpty())
        chooseNew();
    else
        chooseRoom(room, date);
    const qw::test::DbSnapshot before = snapshot();
    auto* roomPanel = panelOf<TStrParamHolder>(1);
    if (!name.isEmpty()) {
        roomPanel->Edit->selectAll();
        typeText(roomPanel->Edit, name);
    }
    // Set after any typing, so each row ends with the same name and date as the existing record.
    roomPanel->DatePicker->SetDate(newDate);
    roomPanel->DatePicker->SetChecked(true);
    // The room's panel is marked changed by hand. In the row where only the date differs, the
    // room's row then still takes part in the save and meets the existing record.
    roomPanel->ChangedBox->setChecked(true);
    typeNumber(3, QStringLiteral("44"));
    frmSchoolParams->Button2->click();

    const qw::test::DbDiff d = snapshot().diff(before);
    // The save is refused before anything is written, including humidity 44.
    QVERIFY2(d.isEmpty(), qPrintable(d.text()));
    QCOMPARE(f.prompts.size(), 1);
    QVERIFY2(f.prompts[0].text.contains(QStringLiteral("\"Кабинет 12\" от ") + HealthRules::DateText(newDate)),
             qPrintable(f.prompts[0].text));
    // The room list is unchanged: there is no second "Кабинет 12", and "Кабинет 7а" keeps its
    // name.
    QCOMPARE(items(frmSchoolParams->cbRooms), QStringList({QStringLiteral("Новая информация"), kRoom7a, kRoom12}));
    QCOMPARE(roomPanel->Edit->text(), kRoom12);
    QCOMPARE(panelOf<TValuedParamHolder>(3)->SpinEdit->value(), 44.0);
    // The humidity keeps both its value and its change mark, so a corrected name or date can be
    // saved without retyping.
    QVERIFY(panel(3)->ChangedBox->isChecked());
}

void TestVitagridSchool::valueChangedElsewhereReplacedOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Да") << true;
    QTest::newRow("Нет") << false;
}

// Another workstation changed the humidity of 6 October after the dialog loaded it: the
// save asks, naming the room, the date, what is stored now and the new value.
void TestVitagridSchool::valueChangedElsewhereReplacedOnlyWhenAsked()
{
    QFETCH(bool, yes);
    Fixture f;
    // This handler replaces the Fixture's recording one. It still records each message, and
    // answers every question with the row's "Да" or "Нет".
    qw::Messages::setPromptHandler([&](const qw::Prompt& p) {
        f.prompts << p;
        return int(yes ? QMessageBox::Yes : QMessageBox::No);
    });
    chooseRoom(kRoom12, QDate(2026, 10, 6));
    QCOMPARE(panel(3)->ValueId, 8);
    // Applied after the dialog loaded 6 October, so the dialog still holds the earlier humidity
    // while the database now holds 61.
    f.exec(QStringLiteral("update vg_schoolvalues set intvalue = 61 where id = 8"));
    typeNumber(3, QStringLiteral("57"));
    const qw::test::DbSnapshot before = snapshot();
    frmSchoolParams->Button2->click();

    // Exactly one question, since only row 8 differs from what was loaded.
    QCOMPARE(f.prompts.size(), 1);
    const QString text = f.prompts[0].text;
    QVERIFY2(text.contains(QStringLiteral("\"Относительная влажность воздуха, %\"")) && text.contains(kRoom12)
                 && text.contains(HealthRules::DateText(QDate(2026, 10, 6)))
                 && text.contains(QStringLiteral("Сохранено: 61")) && text.contains(QStringLiteral("Новое значение: 57")),
             qPrintable(text));
    const qw::test::DbDiff d = snapshot().diff(before);
    if (!yes) {
        // "Нет" keeps the other workstation's 61 and writes nothing else either.
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
        return;
    }
    // "Да" rewrites row 8 in place: id 8, parameter 3, record 6, value 57.
    QVERIFY2(onlyChangedRow(d).startsWith(QStringLiteral("8 | 3 | 6 | 57 | NULL | NULL | NULL | ")), qPrintable(d.text()));
}

void TestVitagridSchool::roomChangedElsewhere_data()
{
    QTest::addColumn<QString>("elsewhere");  // what another workstation did after the dialog loaded the record
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("prompt");     // a part of the one message shown; empty: none shown
    QTest::addColumn<QString>("changed");    // the room's row after the save; empty: no row changed
    // Someone else already gave the name the user is typing, so there is nothing to ask about and
    // no row differs.
    QTest::newRow("renamed as the user types it")
        << "update vg_schoolvalues set strvalue = 'Кабинет 8' where id = 20" << int(QMessageBox::No) << QString()
        << QString();
    QTest::newRow("renamed otherwise, Нет")
        << "update vg_schoolvalues set strvalue = 'Кабинет 9' where id = 20" << int(QMessageBox::No)
        << "Сохранено: Кабинет 9\rНовое значение: Кабинет 8" << QString();
    QTest::newRow("renamed otherwise, Да")
        << "update vg_schoolvalues set strvalue = 'Кабинет 9' where id = 20" << int(QMessageBox::Yes)
        << "Сохранено: Кабинет 9\rНовое значение: Кабинет 8" << "20 | 1 | NULL | NULL | NULL | NULL | 'Кабинет 8' | 2026-09-15";
    // The record and its values are deleted. The message says so, and nothing is written, whatever
    // the answer.
    QTest::newRow("deleted") << "delete from vg_schoolvalues where rootid = 20 or id = 20" << int(QMessageBox::Yes)
                             << "удалена на другом рабочем месте" << QString();
}

// The user renames "Кабинет 7а" to "Кабинет 8" while another workstation changes that
// record: the name it holds now is replaced only when the user says so, without a question
// when it already is the typed one, and a deleted record is not written again.
void TestVitagridSchool::roomChangedElsewhere()
{
    QFETCH(QString, elsewhere);
    QFETCH(int, answer);
    QFETCH(QString, prompt);
    QFETCH(QString, changed);
    Fixture f;
    // Reinstalls the recorder, this time returning `answer` to any question. The pointer is to a
    // local that lives for the whole test.
    qw::test::recordPrompts(f.prompts, &answer);
    chooseRoom(kRoom7a, QDate(2026, 9, 15));
    auto* room = panelOf<TStrParamHolder>(1);
    room->Edit->selectAll();
    typeText(room->Edit, QStringLiteral("Кабинет 8"));
    // Applied after the user has typed, just as another workstation would act while the dialog is
    // open.
    f.exec(elsewhere);
    const qw::test::DbSnapshot before = snapshot();
    frmSchoolParams->Button2->click();

    if (prompt.isEmpty()) {
        QVERIFY2(f.prompts.isEmpty(), f.prompts.isEmpty() ? "" : qPrintable(f.prompts.first().text));
    } else {
        QCOMPARE(f.prompts.size(), 1);
        QVERIFY2(f.prompts[0].text.contains(prompt), qPrintable(f.prompts[0].text));
    }
    const qw::test::DbDiff d = snapshot().diff(before);
    if (changed.isEmpty()) {
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
        return;
    }
    QCOMPARE(onlyChangedRow(d), changed);
}

void TestVitagridSchool::valueGivenElsewhereAskedAndKeptOne_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Да") << int(QMessageBox::Yes);
    QTest::newRow("Нет") << int(QMessageBox::No);
}

// The board's daylight factor of Кабинет 12 on 6 October was not measured when the dialog
// loaded the record; another workstation then gave it. The value typed here replaces that
// one row only when the user says so, and a second row for it is refused by the database.
void TestVitagridSchool::valueGivenElsewhereAskedAndKeptOne()
{
    QFETCH(int, answer);
    Fixture f;
    qw::test::recordPrompts(f.prompts, &answer);
    chooseRoom(kRoom12, QDate(2026, 10, 6));
    // `IsNew`: the panel had no stored row when the record was loaded, so the dialog would insert
    // rather than update.
    QVERIFY(panel(10)->IsNew);
    // The other workstation gives the same parameter of the same record as row 100, with 2.5.
    f.exec(QStringLiteral("insert into vg_schoolvalues values (100, 10, 6, null, 2.5, null, null, '2026-10-06')"));
    typeNumber(10, QStringLiteral("1.8"));
    const qw::test::DbSnapshot before = snapshot();
    frmSchoolParams->Button2->click();

    QCOMPARE(f.prompts.size(), 1);
    const QString text = f.prompts[0].text;
    // Real values are shown with two decimals in the question, so 2.5 reads as "2.50" and 1.8 as
    // "1.80".
    QVERIFY2(text.contains(QStringLiteral("\"Естественная освещенность доски (КЕО), %\"")) && text.contains(kRoom12)
                 && text.contains(QStringLiteral("Сохранено: 2.50")) && text.contains(QStringLiteral("Новое значение: 1.80")),
             qPrintable(text));
    const qw::test::DbDiff d = snapshot().diff(before);
    if (answer == QMessageBox::No)
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
    else
        QVERIFY2(onlyChangedRow(d).startsWith(QStringLiteral("100 | 10 | 6 | NULL | 1.7999999523162842 | ")), qPrintable(d.text()));

    bool refused = false;
    // A second row for parameter 10 of record 6 is refused by the database itself. That rule is
    // what keeps one value per parameter per record, whatever the dialog does.
    try {
        f.exec(QStringLiteral("insert into vg_schoolvalues values (101, 10, 6, null, 0.5, null, null, '2026-10-06')"));
    } catch (const std::exception&) {
        refused = true;
    }
    QVERIFY(refused);
}

void TestVitagridSchool::recordMovedElsewhere_data()
{
    QTest::addColumn<QString>("name");   // typed here
    QTest::addColumn<QDate>("date");     // set here
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("prompt"); // a part of the one question; empty: none asked
    QTest::addColumn<QString>("root");   // the record's name and date after the save
    // `loaded` is the record's date in the dialog, `there` the date another workstation moves it
    // to, and `here` a third date set in the dialog.
    const QDate loaded(2026, 10, 6), there(2026, 10, 7), here(2026, 10, 8);
    // The date is left as loaded, so only the name comes from here, and the date moved elsewhere
    // stays without a question.
    QTest::newRow("renamed here") << QStringLiteral("Кабинет 14") << loaded << int(QMessageBox::Yes) << QString()
                                  << "Кабинет 14 | 2026-10-07";
    // A date set here differs from both the loaded date and the stored one, so the user is asked,
    // and "Да" writes 8 October.
    QTest::newRow("dated here, Да") << kRoom12 << here << int(QMessageBox::Yes)
                                    << "Сохранено: " + HealthRules::DateText(there) << "Кабинет 12 | 2026-10-08";
    QTest::newRow("dated here, Нет") << kRoom12 << here << int(QMessageBox::No)
                                     << "Сохранено: " + HealthRules::DateText(there) << "Кабинет 12 | 2026-10-07";
    // The name is written without asking. "Нет" is only about the date, which stays 7 October.
    QTest::newRow("renamed and dated here, Нет") << QStringLiteral("Кабинет 14") << here << int(QMessageBox::No)
                                                << "Сохранено: " + HealthRules::DateText(there)
                                                << "Кабинет 14 | 2026-10-07";
}

// Another workstation moved the record of Кабинет 12 of 6 October, with its values, to
// 7 October while it was open here. A rename here keeps the other's day; a day set here
// is asked; the values always go with the record.
void TestVitagridSchool::recordMovedElsewhere()
{
    QFETCH(QString, name);
    QFETCH(QDate, date);
    QFETCH(int, answer);
    QFETCH(QString, prompt);
    QFETCH(QString, root);
    Fixture f;
    qw::test::recordPrompts(f.prompts, &answer);
    chooseRoom(kRoom12, QDate(2026, 10, 6));
    auto* room = panelOf<TStrParamHolder>(1);
    room->Edit->selectAll();
    typeText(room->Edit, name);
    room->DatePicker->SetDate(date);
    room->DatePicker->SetChecked(true);
    // Moves the room's row and all its values, as a whole record, to 7 October.
    f.exec(QStringLiteral("update vg_schoolvalues set resdate = '2026-10-07' where id = 6 or rootid = 6"));
    frmSchoolParams->Button2->click();

    if (prompt.isEmpty()) {
        QVERIFY2(f.prompts.isEmpty(), f.prompts.isEmpty() ? "" : qPrintable(f.prompts.first().text));
    } else {
        QCOMPARE(f.prompts.size(), 1);
        QVERIFY2(f.prompts[0].text.contains(QStringLiteral("\"Дата замеров\"")) && f.prompts[0].text.contains(prompt),
                 qPrintable(f.prompts[0].text));
    }
    QCOMPARE(f.scalar(QStringLiteral("select strvalue || ' | ' || resdate from vg_schoolvalues where id = 6")).toString(),
             root);
    // `root.right(10)` is the record's date; for "Кабинет 12 | 2026-10-08" it is "2026-10-08". No
    // value of record 6 may carry another date.
    QCOMPARE(f.count(QStringLiteral("rootid = 6 and resdate <> '%1'").arg(root.right(10))), 0);
    // The six values of 6 October all stay attached to record 6. None is dropped or duplicated.
    QCOMPARE(f.count(QStringLiteral("rootid = 6")), 6);
}

// "Нет" to the question about a name another workstation gave the record keeps that name,
// and the values typed in the same save are stored all the same.
void TestVitagridSchool::declinedRenameStoresTheRest()
{
    Fixture f;
    const int no = QMessageBox::No;
    qw::test::recordPrompts(f.prompts, &no);
    chooseRoom(kRoom12, QDate(2026, 10, 6));
    auto* room = panelOf<TStrParamHolder>(1);
    room->Edit->selectAll();
    typeText(room->Edit, QStringLiteral("Кабинет 14"));
    // Ticked so that the room's panel, with its new name, takes part in the save.
    room->DatePicker->SetChecked(true);
    typeNumber(10, QStringLiteral("1.8"));
    // The other workstation renames the record to "Кабинет 15", which is neither the loaded name
    // nor the typed one, so the save must ask.
    f.exec(QStringLiteral("update vg_schoolvalues set strvalue = 'Кабинет 15' where id = 6"));
    const qw::test::DbSnapshot before = snapshot();
    frmSchoolParams->Button2->click();

    QCOMPARE(f.prompts.size(), 1);
    QVERIFY2(f.prompts[0].text.contains(QStringLiteral("Сохранено: Кабинет 15")), qPrintable(f.prompts[0].text));
    const qw::test::DbDiff d = snapshot().diff(before);
    const qw::test::TableDiff t = d.table(QStringLiteral("VG_SCHOOLVALUES"));
    // Nothing is changed, the room's row included. The only difference is the added board daylight
    // value.
    QVERIFY2(d.tableNames() == QStringList({QStringLiteral("VG_SCHOOLVALUES")}) && t.changed.isEmpty()
                 && t.removed.isEmpty() && t.added.size() == 1,
             qPrintable(d.text()));
    QVERIFY2(t.added[0].contains(QStringLiteral(" | 10 | 6 | NULL | 1.7999999523162842 | ")), qPrintable(t.added[0]));
    // The room list is reloaded after the save and shows the name kept in the database.
    QCOMPARE(frmSchoolParams->cbRooms->currentText(), QStringLiteral("Кабинет 15"));
}

// While the save asks about the humidity another workstation changed, that workstation
// saves the temperature of the same record: it is not kept waiting, since nothing of this
// save is written yet, and this save then asks about the temperature too.
void TestVitagridSchool::questionLeavesOtherSavesFree()
{
    Fixture f;
    std::optional<qw::test::OtherSave> other;
    // The first question starts the other workstation's save while this save is still waiting for
    // an answer. That save updates row 7, the temperature of the same record.
    qw::Messages::setPromptHandler([&](const qw::Prompt& p) {
        f.prompts << p;
        // Only the first question starts the other save. A second question must not start one
        // again.
        if (!other)
            other = qw::test::saveAsOtherWorkstation(
                f.db.path(), QStringLiteral("update vg_schoolvalues set floatvalue = 18.5 where id = 7"));
        return int(QMessageBox::Yes);
    });
    chooseRoom(kRoom12, QDate(2026, 10, 6));
    typeNumber(2, QStringLiteral("20"));
    typeNumber(3, QStringLiteral("57"));
    f.exec(QStringLiteral("update vg_schoolvalues set intvalue = 61 where id = 8"));
    const qw::test::DbSnapshot before = snapshot();
    frmSchoolParams->Button2->click();

    QVERIFY(other.has_value());
    QVERIFY2(other->refusal.isEmpty(), qPrintable(other->refusal));
    // `ms` is how long the other save took. Under a second means it was not held back by a lock
    // from this save.
    QVERIFY2(other->ms < 1000, qPrintable(QString::number(other->ms)));
    // Two questions: the humidity changed before the click, and the temperature changed during the
    // first question.
    QCOMPARE(f.prompts.size(), 2);
    QVERIFY2(f.prompts[0].text.contains(QStringLiteral("Сохранено: 61")), qPrintable(f.prompts[0].text));
    // The second question shows the temperature the other save wrote, 18.5, in two decimals.
    QVERIFY2(f.prompts[1].text.contains(QStringLiteral("Сохранено: 18.50")), qPrintable(f.prompts[1].text));
    const qw::test::TableDiff t = snapshot().diff(before).table(QStringLiteral("VG_SCHOOLVALUES"));
    // Both rows are rewritten with the values typed here, after two "Да", ordered by id: 7 for
    // temperature, 8 for humidity.
    QCOMPARE(t.changed.size(), 2);
    QVERIFY2(t.changed[0].second.startsWith(QStringLiteral("7 | 2 | 6 | NULL | 20 | ")), qPrintable(t.changed[0].second));
    QVERIFY2(t.changed[1].second.startsWith(QStringLiteral("8 | 3 | 6 | 57 | ")), qPrintable(t.changed[1].second));
}

void TestVitagridSchool::roomDeletedElsewhereSaidAndListReloaded_data()
{
    QTest::addColumn<bool>("renamed");  // the room renamed as well as a value given
    QTest::newRow("value added to the record") << false;
    QTest::newRow("record renamed") << true;
}

// Another workstation deleted the record of "Кабинет 7а" while it was open here: the save
// writes nothing, says so in Russian naming the record, and the list of rooms loses it;
// what was typed stays.
void TestVitagridSchool::roomDeletedElsewhereSaidAndListReloaded()
{
    QFETCH(bool, renamed);
    Fixture f;
    chooseRoom(kRoom7a, QDate(2026, 9, 15));
    auto* room = panelOf<TStrParamHolder>(1);
    if (renamed) {
        room->Edit->selectAll();
        typeText(room->Edit, QStringLiteral("Кабинет 8"));
    }
    auto* number = panelOf<TValuedParamHolder>(6);
    // Set from code. Only the value written matters here, and the dialog must still hold it after
    // the refused save.
    number->SpinEdit->setValue(510);
    // Deletes the record's values and the room's row itself, behind the dialog's back.
    f.exec(QStringLiteral("delete from vg_schoolvalues where rootid = 20 or id = 20"));
    const qw::test::DbSnapshot before = snapshot();
    frmSchoolParams->Button2->click();
    const qw::test::DbDiff d = snapshot().diff(before);
    QVERIFY2(d.isEmpty(), qPrintable(d.text()));
    QCOMPARE(f.prompts.size(), 1);
    const QString text = f.prompts.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("Запись кабинета \"Кабинет 7а\" от %1 удалена на другом рабочем месте")
                                 .arg(HealthRules::DateText(QDate(2026, 9, 15)))),
             qPrintable(text));
    // The room list is reloaded, so the deleted room can no longer be chosen.
    QVERIFY(!items(frmSchoolParams->cbRooms).contains(kRoom7a));
    QCOMPARE(number->Value(), 510.0);
    QCOMPARE(room->Edit->text(), renamed ? QStringLiteral("Кабинет 8") : kRoom7a);
}

// A text field takes what its column holds; a refusal of the engine still reaching the
// user is introduced in Russian.
void TestVitagridSchool::textTakesWhatItsColumnHolds()
{
    Fixture f;
    // Reads the declared character length of `STRVALUE` from the Firebird system tables, so the
    // dialog's limit is checked against the real column, not against another constant.
    const int column = f.scalar(QStringLiteral("select f.rdb$character_length from rdb$relation_fields r "
                                               "join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                                               "where r.rdb$relation_name = 'VG_SCHOOLVALUES' "
                                               "and r.rdb$field_name = 'STRVALUE'")).toInt();
    // `TdmData::SchoolTextLength` must follow the column, since the dialog's fields take their
    // limit from it.
    QCOMPARE(column, TdmData::SchoolTextLength);
    chooseRoom(kRoom12, QDate(2026, 3, 10));
    for (int param : {1, 9})
        QCOMPARE(panelOf<TStrParamHolder>(param)->Edit->maxLength(), column);
    auto* spec = panelOf<TStrParamHolder>(9);
    spec->Edit->selectAll();
    // 120 characters, half of them Cyrillic, so the limit is shown to cut letters beyond Latin
    // ones too.
    const QString typed = QString(60, QChar(0x0436)) + QString(60, QLatin1Char('x'));
    typeText(spec->Edit, typed);
    // The field keeps the first `column` characters and drops the rest at once, before any save.
    QCOMPARE(spec->Edit->text(), typed.left(column));
    const qw::test::DbSnapshot before = snapshot();
    frmSchoolParams->Button2->click();
    QVERIFY2(f.prompts.isEmpty(), f.prompts.isEmpty() ? "" : qPrintable(f.prompts.first().text));
    const qw::test::TableDiff t = snapshot().diff(before).table(QStringLiteral("VG_SCHOOLVALUES"));
    QVERIFY(t.changed.size() == 1 && t.added.isEmpty() && t.removed.isEmpty());
    // The row is matched on its quoted text as the dump of a changed row shows it.
    QVERIFY2(t.changed[0].second.contains(QStringLiteral(" | '") + typed.left(column) + QStringLiteral("' | ")),
             qPrintable(t.changed[0].second));

    // The engine's own refusal (here a trigger's narrower variable) reaches the user.
    f.exec(QStringLiteral("create trigger t_test_narrow for vg_schoolvalues before update as "
                          "declare variable v varchar(5); begin v = new.strvalue; end"));
    f.prompts.clear();
    spec = panelOf<TStrParamHolder>(9);  // the panels were built again after the save
    spec->Edit->selectAll();
    typeText(spec->Edit, QStringLiteral("Кабинет химии"));
    const qw::test::DbSnapshot refused = snapshot();
    frmSchoolParams->Button2->click();
    // The refused save leaves the table as it was, even though the text fitted the column.
    QVERIFY2(snapshot().diff(refused).isEmpty(), qPrintable(snapshot().diff(refused).text()));
    QCOMPARE(f.prompts.size(), 1);
    // The engine's error is shown after a Russian sentence about the text being too long for the
    // field, and its own wording is kept.
    QVERIFY2(f.prompts[0].text.startsWith(QStringLiteral("Текст длиннее, чем вмещает поле базы данных")),
             qPrintable(f.prompts[0].text));
    QVERIFY2(f.prompts[0].text.contains(QStringLiteral("string right truncation")), qPrintable(f.prompts[0].text));
}

void TestVitagridSchool::pastedCellKeepsItsText_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    // 118 characters, half Cyrillic, which the column cannot hold in full.
    const QString long118 = QString(59, QChar(0x0436)) + QString(59, QLatin1Char('x'));
    // A copied cell ends with a line break; the break is dropped, not stored.
    QTest::newRow("cell with its line end") << "Кабинет химии\r\n" << "Кабинет химии";
    // Empty neighbouring cells add tabs, which are dropped too.
    QTest::newRow("cell with empty cells beside") << "Кабинет химии\t\t\r\n" << "Кабинет химии";
    // A tab between two filled cells becomes one space, so "Кабинет\tхимии\n" is kept as "Кабинет
    // химии".
    QTest::newRow("two cells") << "Кабинет\tхимии\n" << "Кабинет химии";
    QTest::newRow("longer than the column") << long118 << long118.left(TdmData::SchoolTextLength);
}

// A spreadsheet cell pasted into a room's text is stored as the cell's text; a text longer
// than its column is cut, and the field says so.
void TestVitagridSchool::pastedCellKeepsItsText()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    Fixture f;
    chooseRoom(kRoom12, QDate(2026, 3, 10));
    auto* spec = panelOf<TStrParamHolder>(9);
    spec->Edit->selectAll();
    QGuiApplication::clipboard()->setText(pasted);
    // Hidden first, so that a tooltip left from earlier cannot pass for the length notice.
    QToolTip::hideText();
    QTest::keyClick(spec->Edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(spec->Edit->text(), kept);
    const bool cut = pasted.size() > TdmData::SchoolTextLength;
    // The notice is the text-limit tooltip for the column's length. It must show when the pasted
    // text was cut, and only then.
    QCOMPARE(QToolTip::isVisible() && QToolTip::text() == qw::textLimitTip(TdmData::SchoolTextLength), cut);
    QToolTip::hideText();
    const qw::test::DbSnapshot before = snapshot();
    frmSchoolParams->Button2->click();
    QVERIFY2(f.prompts.isEmpty(), f.prompts.isEmpty() ? "" : qPrintable(f.prompts.first().text));
    // Row 9 is parameter 9 of record 1. The save rewrites only its text, with exactly the kept
    // text.
    QVERIFY2(onlyChangedRow(snapshot().diff(before)).startsWith(QStringLiteral("9 | 9 | 1 | NULL | NULL | NULL | '") + kept + "' | "),
             qPrintable(snapshot().diff(before).text()));
}

void TestVitagridSchool::wheelOverUnfocusedFields_data()
{
    QTest::addColumn<int>("param");
    // One parameter of each field kind: a real spin box, an integer spin box and a list.
    QTest::newRow("real") << 2;
    QTest::newRow("integer") << 3;
    QTest::newRow("list") << 7;
}

// A turn of the wheel over a field, a room or a date the user has not entered changes
// nothing and marks nothing; "Записать параметры" then writes nothing.
void TestVitagridSchool::wheelOverUnfocusedFields()
{
    QFETCH(int, param);
    Fixture f;
    const QString before = f.dump();
    chooseRoom(kRoom12, QDate(2026, 3, 10));
    TSimpleParamHolder* h = panel(param);
    QVERIFY(h);
    // Status 0: the value is stored, so an accidental change would be written over a real value.
    QCOMPARE(int(h->Status), 0);
    auto* list = qobject_cast<TEnumParamHolder*>(h);
    QWidget* field = list ? static_cast<QWidget*>(list->ComboBox)
                          : static_cast<QWidget*>(qobject_cast<TValuedParamHolder*>(h)->SpinEdit);
    const char* property = list ? "currentIndex" : "value";
    // The shown value is read through the widget's property, so one check covers both a list and a
    // spin box.
    const QVariant shown = field->property(property);

    // The wheel events need a shown, active window. Focus goes to "Закрыть окно" so that none of
    // the tested fields has it.
    frmSchoolParams->show();
    QApplication::setActiveWindow(frmSchoolParams);
    frmSchoolParams->Button1->setFocus();
    // Three notches adding up to -1. A field that took them would end one step from where it
    // started, not back at it.
    for (int notches : {1, -1, -1})
        qw::test::turnWheel(field, notches);
    QCOMPARE(field->property(property), shown);
    QVERIFY(!h->ChangedBox->isChecked());
    QCOMPARE(int(h->Status), 0);
    // A QPointer becomes null if its panel is deleted. That would happen if the wheel chose
    // another room or date and the panels were rebuilt.
    const QPointer<TSimpleParamHolder> kept(h);
    for (int notches : {1, -1, -1}) {
        qw::test::turnWheel(frmSchoolParams->cbDates, notches);
        qw::test::turnWheel(frmSchoolParams->cbRooms, notches);
    }
    // The choice stays Кабинет 12 of 10 March.
    QCOMPARE(frmSchoolParams->cbRooms->currentText(), kRoom12);
    QCOMPARE(frmSchoolParams->cbDates->currentData().toDate(), QDate(2026, 3, 10));
    QVERIFY(kept);  // the panels were not built again
    for (QWidget* w : {field, static_cast<QWidget*>(frmSchoolParams->cbRooms), static_cast<QWidget*>(frmSchoolParams->cbDates)}) {
        QVERIFY(!w->hasFocus());
        // The focus policy must lack the wheel bit, so a turn of the wheel cannot give these
        // fields focus.
        QVERIFY((w->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);
    }
    // Called directly instead of through the button, which would take focus away from nothing
    // here. With nothing marked, the save must leave the table as it was.
    frmSchoolParams->SaveParams();
    QCOMPARE(f.dump(), before);
    frmSchoolParams->hide();
}

// The dialog opens with the focus where no turn of the wheel chooses anything: a turn over
// the room list the user has not clicked chooses no room and builds no panels.
void TestVitagridSchool::opensWithFocusOffTheLists()
{
    Fixture f;
    frmSchoolParams->show();
    QApplication::setActiveWindow(frmSchoolParams);
    // Waiting for activation gives the dialog time to place its initial focus before it is read.
    QVERIFY(QTest::qWaitForWindowActive(frmSchoolParams));
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    // The first focused widget must be neither a list nor a spin box, so a first turn of the wheel
    // cannot choose a room or change a value.
    QVERIFY2(!qobject_cast<QComboBox*>(focus) && !qobject_cast<QAbstractSpinBox*>(focus), focus->metaObject()->className());
    for (int notches : {-1, -1, 1}) {
        qw::test::turnWheel(frmSchoolParams->cbRooms, notches);
        qw::test::turnWheel(frmSchoolParams->cbDates, notches);
    }
    // No room is chosen, so no panels are built and the dates list stays empty.
    QCOMPARE(frmSchoolParams->cbRooms->currentIndex(), -1);
    QVERIFY(frmSchoolParams->Params().isEmpty());
    frmSchoolParams->hide();
}

void TestVitagridSchool::labelsStandApartFromTheirLists()
{
    Fixture f;
    frmSchoolParams->show();
    // Geometry is settled only once the window has been shown on screen.
    QVERIFY(QTest::qWaitForWindowExposed(frmSchoolParams));
    // One font measures both labels, which are taken to share it.
    const QFontMetrics fm(frmSchoolParams->Label1->font());
    const QList<QPair<QLabel*, QComboBox*>> pairs{{frmSchoolParams->Label1, frmSchoolParams->cbRooms},
                                                   {frmSchoolParams->Label2, frmSchoolParams->cbDates}};
    for (const auto& [label, list] : pairs) {
        // Where the text ends, not the label's box: a label may be wider than its text.
        const int textRight = label->x() + label->contentsRect().left() + fm.horizontalAdvance(label->text());
        // At least 6 pixels must stand between the end of the label's text and its list.
        QVERIFY2(list->x() - textRight >= 6, qPrintable(QStringLiteral("%1: %2 px").arg(label->text()).arg(list->x() - textRight)));
    }
    frmSchoolParams->hide();
}

void TestVitagridSchool::envConditions_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("expected");

    const QVariant none;
    // Real values come back with a decimal comma whatever the test locale, for example 21.5 as
    // "21,5".
    QTest::newRow("real, decimal comma") << kRoom12 << "2026-03-10" << "otemperature" << QVariant("21,5");
    QTest::newRow("area times 10000") << kRoom12 << "2026-03-10" << "osquare" << QVariant(25000);
    // A list item within its norm comes back as the item's own text; one outside it comes back as
    // "не соответствует".
    QTest::newRow("list item inside norm") << kRoom12 << "2026-03-10" << "ofurniture" << QVariant("Соответствует");
    QTest::newRow("list item outside norm") << kRoom7a << "2026-09-15" << "ofurniture" << QVariant("не соответствует");
    QTest::newRow("text") << kRoom12 << "2026-03-10" << "oroomspec" << QVariant("Кабинет начальных классов");
    QTest::newRow("integer") << kRoom12 << "2026-10-06" << "ohumidity" << QVariant("55");
    QTest::newRow("real below minimum") << kRoom12 << "2026-10-06" << "oillumn" << QVariant("не соответствует");
    QTest::newRow("integer below minimum") << kRoom12 << "2026-10-06" << "oilluma" << QVariant("не соответствует");
    // An unmeasured parameter gives null, not a verdict.
    QTest::newRow("not measured") << kRoom12 << "2026-10-06" << "odescilluma" << none;
    // A value exactly at a bound counts as within the norm and comes back as the value itself: 24
    // as "24".
    QTest::newRow("at the maximum") << kRoom7a << "2026-09-15" << "otemperature" << QVariant("24");
    QTest::newRow("real at the minimum") << kRoom7a << "2026-09-15" << "odescillumn" << QVariant("1,5");
    QTest::newRow("two decimals") << kRoom7a << "2026-09-15" << "okdistributionn" << QVariant("0,35");
    // The "Проба" rows use the record built in `envConditions`. Its 24.1 sits just above the 24
    // that "at the maximum" shows as conforming.
    QTest::newRow("just above maximum") << "Проба" << "2026-01-01" << "otemperature" << QVariant("не соответствует");
    QTest::newRow("just below minimum") << "Проба" << "2026-01-01" << "ohumidity" << QVariant("не соответствует");
    // An integer at its lowest allowed value passes: the "Проба" record's 300 comes back as "300".
    QTest::newRow("at integer minimum") << "Проба" << "2026-01-01" << "oilluma" << QVariant("300");
}

void TestVitagridSchool::envConditions()
{
    QFETCH(QString, room);
    QFETCH(QString, date);
    QFETCH(QString, column);
    QFETCH(QVariant, expected);
    Fixture f;
    // A record of its own, dated 1 January 2026: its room row (id 100) and three values just past
    // or at their bounds. It is inserted afresh for every data row, because each row gets a new
    // Fixture.
    f.exec(QStringLiteral("insert into vg_schoolvalues values (100, 1, null, null, null, null, 'Проба', '2026-01-01')"));
    f.exec(QStringLiteral("insert into vg_schoolvalues values (101, 2, 100, null, 24.1, null, null, '2026-01-01')"));
    f.exec(QStringLiteral("insert into vg_schoolvalues values (102, 3, 100, 39, null, null, null, '2026-01-01')"));
    f.exec(QStringLiteral("insert into vg_schoolvalues values (103, 5, 100, 300, null, null, null, '2026-01-01')"));
    // The procedure's output is selected by column name. Room and date are given as quoted text,
    // for example `select otemperature from vg_getenvconditions('Проба', '2026-01-01')`.
    const QVariant got = f.scalar(QStringLiteral("select %1 from vg_getenvconditions('%2', '%3')").arg(column, room, date));
    // A null expectation checks that the output is null. Otherwise outputs are compared as text,
    // which also covers the integer expected for the area.
    if (expected.isNull())
        QVERIFY2(got.isNull(), qPrintable(got.toString()));
    else
        QCOMPARE(got.toString(), expected.toString());
}

// `QTEST_MAIN` creates the application object the widgets need and runs every private slot in
// declaration order. The moc include is needed because `Q_OBJECT` sits in this .cpp file.
QTEST_MAIN(TestVitagridSchool)
#include "tst_vitagrid_school.moc"
