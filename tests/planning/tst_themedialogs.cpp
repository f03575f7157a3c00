/*
 * Drives the theme-properties and sub-item dialogs through Qt Test the way a user would. Each test
 * builds a plan item and hands it over with SetItem, then picks a mode with InitDialog or SetMode;
 * every test calls SetItem first. It then either checks captions and widget visibility directly,
 * or runs the dialog modally while a zero-delay timer types, clicks and accepts. Finally it reads
 * the item back through GetItem or the dialog's Item. The helpers build a sample item, run a
 * dialog modally, and isolate one spin box, so data-driven rows vary only the stored value and the
 * user's action.
 */
#include "model/Krv3Planning.h"
#include "model/Krv3Startup.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3PlanningInstall.h"
#include "planning/TfrmThemeProp.h"
#include "planning/TfrmThemeSubItem.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs the dialog modally while a timer plays the user's part.
int runModal(QDialog& dlg, std::function<void()> user)
{
    // A zero-delay single shot is queued on the event loop, so the user's actions run only after
    // exec() has started its loop; run before exec, the OK click could not end the modal loop.
    // Giving &dlg as the context drops the call if the dialog is destroyed first.
    QTimer::singleShot(0, &dlg, [user = std::move(user)] { user(); });
    // The result is QDialog::Accepted when the user's actions ended the dialog with OK or Return,
    // which is what the tests compare against.
    return dlg.exec();
}

// Every field gets a distinct non-default value (ID 41, OwnerID 7, ParallelNum 2, Num 3), so a
// test can tell whether a field the form does not show survived the round trip.
TThemePlanItem work(std::uint8_t kind)
{
    TThemePlanItem w;
    w.ID = 41;
    w.ItemID = 41;
    w.Kind = kind;
    w.Num = 3;
    w.OwnerID = 7;
    w.ParallelNum = 2;
    w.Hours = 2;
    // subItemModes expects this exact text as the edit-mode name.
    w.Name = QStringLiteral("Измерение длины отрезка");
    w.DE.Name = QStringLiteral("единица");
    return w;
}

// Opens the edit dialog on `theme`, lets the user act on one of its boxes (focused, its
// text selected), presses OK and reads the item back; the answer is the dialog's result.
TThemePlanItem editedBox(const TThemePlanItem& theme, QAbstractSpinBox* (*box)(TfrmThemeProp&),
                         const std::function<void(QAbstractSpinBox*)>& user, int& answer)
{
    TfrmThemeProp dlg;
    dlg.SetItem(theme);
    // Mode 1 is edit mode; the captionsAndPagesByKind rows pair it with the "Изменить" button
    // captions.
    dlg.InitDialog(1);
    answer = runModal(dlg, [&] {
        QAbstractSpinBox* field = box(dlg);
        // Focusing and selecting all makes the typed keys replace the whole shown text rather than
        // append to it; typing "1" into a box showing 1 gives 1, not 11.
        field->setFocus();
        field->selectAll();
        user(field);
        // OK is clicked inside the timer callback, so exec returns here and GetItem below reads
        // the widgets after acceptance.
        QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    });
    TThemePlanItem out;
    dlg.GetItem(out);
    return out;
}

// These are plain function pointers, so editedBox can target either the integer or the double box
// through the common QAbstractSpinBox interface.
QAbstractSpinBox* hoursBox(TfrmThemeProp& dlg) { return dlg.seHours; }
QAbstractSpinBox* numberBox(TfrmThemeProp& dlg) { return dlg.seNum; }

} // namespace

// The theme and sub-item dialogs of the thematic-plan editor, driven as a user drives them.
class TestThemeDialogs : public QObject {
    Q_OBJECT

private slots:
    // Deleting the main window also destroys both dialogs, since they are its children; Reset
    // clears planning state so later tests start fresh.
    void startupCreatesBothDialogs()
    {
        InstallKrv3Planning();
        CreateKrv3Forms();
        QVERIFY(frmThemeProp);
        QVERIFY(frmThemeSubItem);
        QCOMPARE(frmThemeProp->parent(), frmKrv3Main);
        QCOMPARE(frmThemeSubItem->parent(), frmKrv3Main);
        delete frmKrv3Main;
        Krv3Planning::Reset();
    }

    // Each row pairs an item kind and a mode (0 create, 1 edit) with the expected OK caption and
    // window title. themeFields is true only for kind 14, the one row set where the number box,
    // its label and the text tab are shown.
    void captionsAndPagesByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("themeFields");
        QTest::newRow("new theme") << 14 << 0 << "Создать тему" << "Свойства темы" << true;
        QTest::newRow("theme") << 14 << 1 << "Изменить тему" << "Свойства темы" << true;
        QTest::newRow("new practical work") << 17 << 0 << "Создать практическую работу"
                                            << "Свойства практической работы" << false;
        QTest::newRow("practical work") << 17 << 1 << "Изменить практическую работу"
                                        << "Свойства практической работы" << false;
        QTest::newRow("new test work") << 18 << 0 << "Создать контрольную работу" << "Свойства контрольной работы"
                                       << false;
        QTest::newRow("test work") << 18 << 1 << "Изменить контрольную работу" << "Свойства контрольной работы"
                                   << false;
        QTest::newRow("new other work") << 21 << 0 << "Создать элемент" << "Свойства элемента" << false;
        QTest::newRow("other work") << 21 << 1 << "Изменить элемент" << "Свойства элемента" << false;
    }

    void captionsAndPagesByKind()
    {
        QFETCH(int, kind);
        QFETCH(int, mode);
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(bool, themeFields);
        TfrmThemeProp dlg;
        dlg.SetItem(work(static_cast<std::uint8_t>(kind)));
        dlg.InitDialog(static_cast<std::uint8_t>(mode));
        QCOMPARE(dlg.btnOk->text(), button);
        QCOMPARE(dlg.windowTitle(), window);
        // isVisibleTo is used because the dialog is never shown here; it reports whether the
        // widget would be visible once the dialog is.
        QCOMPARE(dlg.seNum->isVisibleTo(&dlg), themeFields);
        QCOMPARE(dlg.lblNum->isVisibleTo(&dlg), themeFields);
        QCOMPARE(dlg.pcTheme->isTabVisible(dlg.pcTheme->indexOf(dlg.tsThemeText)), themeFields);
        // The tab's title is checked for every kind, even where the tab is hidden, and the
        // trailing space is part of the expected text.
        QCOMPARE(dlg.pcTheme->tabText(dlg.pcTheme->indexOf(dlg.tsThemeText)), QStringLiteral("Детализация содержания "));
    }

    // In create mode the stored name "прежнее" and hours 7 are discarded. The number is last
    // number plus one (3 + 1 = 4), and hours start at 1.
    void fourthThemeProposesNumberFourAndOneHour()
    {
        TfrmThemeProp dlg;
        dlg.SetLastNum(3);
        TThemePlanItem theme;
        theme.Kind = 14;
        theme.Name = QStringLiteral("прежнее");
        theme.Hours = 7;
        dlg.SetItem(theme);
        dlg.InitDialog(0);
        QVERIFY(dlg.leName->text().isEmpty());
        QCOMPARE(dlg.seNum->value(), 4);
        QCOMPARE(dlg.seHours->value(), 1.0);
        // A minimum of 1 means the box itself never offers 0 as a theme number.
        QCOMPARE(dlg.seNum->minimum(), 1);

        TThemePlanItem out;
        QCOMPARE(runModal(dlg, [&] {
                     dlg.leName->insert(QStringLiteral("Числа от 1 до 100"));
                     dlg.seHours->setValue(1.5);
                     dlg.memThemeText->setPlainText(QStringLiteral("Счёт десятками"));
                     QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
                 }),
                 int(QDialog::Accepted));
        // Num comes back as the proposed 4 because the user never touched the number box.
        dlg.GetItem(out);
        QCOMPARE(out.Kind, std::uint8_t(14));
        QCOMPARE(out.Name, QStringLiteral("Числа от 1 до 100"));
        QCOMPARE(out.Num, 4);
        QCOMPARE(out.Hours, 1.5);
        QCOMPARE(out.Text, QStringLiteral("Счёт десятками"));
    }

    // No modal run is needed here, because GetItem reads the edited line edit directly. Kind 17
    // hides the number box, yet Num 3 and the other stored fields come back from the item passed
    // to SetItem.
    void editedWorkKeepsItsNumberAndHiddenFields()
    {
        TfrmThemeProp dlg;
        const TThemePlanItem before = work(17);
        dlg.SetItem(before);
        dlg.InitDialog(1);
        QCOMPARE(dlg.leName->text(), before.Name);
        QCOMPARE(dlg.seHours->value(), 2.0);
        dlg.leName->setText(QStringLiteral("Измерение площади"));
        TThemePlanItem out;
        dlg.GetItem(out);
        QCOMPARE(out.Name, QStringLiteral("Измерение площади"));
        QCOMPARE(out.Num, 3);
        QCOMPARE(out.ID, before.ID);
        QCOMPARE(out.ItemID, before.ItemID);
        QCOMPARE(out.OwnerID, before.OwnerID);
        QCOMPARE(out.ParallelNum, before.ParallelNum);
        QCOMPARE(out.DE.Name, before.DE.Name);
    }

    // Hours the box cannot show (more decimals than it has, or outside its range) appear
    // rounded or at the bound and come back as stored while left alone; the user typing
    // the number shown sets it.
    void hoursTypedAsShown_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<double>("expected");
        QTest::newRow("three decimals, left alone") << 2.345 << false << 2.345;
        // The box shows 2.345 as 2.35, so typing the shown text stores 2.35. The rows imply a
        // range of 0 to 100000.
        QTest::newRow("three decimals, shown typed") << 2.345 << true << 2.35;
        QTest::newRow("below the range, shown typed") << -1.0 << true << 0.0;
        QTest::newRow("above the range, shown typed") << 100001.0 << true << 100000.0;
        QTest::newRow("shown as stored, typed") << 2.5 << true << 2.5;
    }

    void hoursTypedAsShown()
    {
        QFETCH(double, stored);
        QFETCH(bool, typed);
        QFETCH(double, expected);
        TThemePlanItem theme = work(14);
        theme.Hours = stored;
        int answer = 0;
        const TThemePlanItem out = editedBox(theme, hoursBox, [&](QAbstractSpinBox* field) {
            // Typing field->text() re-enters exactly what the box displays over the selection;
            // when typed is false no key is pressed, so the stored value must survive unchanged.
            if (typed)
                QTest::keyClicks(field, field->text());
        }, answer);
        QCOMPARE(answer, int(QDialog::Accepted));
        QCOMPARE(out.Hours, expected);
    }

    // A theme number the box cannot show (0, below zero, NULL read as 0) appears as 1 and
    // comes back as stored while left alone; typing the number shown, or stepping, sets it.
    void storedNumberOutsideTheBox_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("action");  // "none", "type 1", "step up" or "step up and down"
        QTest::addColumn<int>("expected");
        // Each stored value yields four rows. For stored 0 the box shows 1, so Up gives 2, and Up
        // then Down gives 1, which differs from the stored 0.
        for (const int stored : {0, -3}) {
            // addRow formats the row name from the %d placeholder, so each stored value gets its
            // own row names.
            QTest::addRow("%d, left alone", stored) << stored << "none" << stored;
            QTest::addRow("%d, 1 typed", stored) << stored << "type 1" << 1;
            QTest::addRow("%d, stepped up", stored) << stored << "step up" << 2;
            QTest::addRow("%d, stepped up and back", stored) << stored << "step up and down" << 1;
        }
    }

    void storedNumberOutsideTheBox()
    {
        QFETCH(int, stored);
        QFETCH(QString, action);
        QFETCH(int, expected);
        TThemePlanItem theme = work(14);
        theme.Num = stored;
        int answer = 0;
        const TThemePlanItem out = editedBox(theme, numberBox, [&](QAbstractSpinBox* field) {
            if (action == QLatin1String("type 1"))
                QTest::keyClicks(field, QStringLiteral("1"));
            else if (action.startsWith(QLatin1String("step up")))
                QTest::keyClick(field, Qt::Key_Up);
            // This is a separate if rather than an else-if, so "step up and down" matches both
            // checks and presses Up then Down.
            if (action.endsWith(QLatin1String("down")))
                QTest::keyClick(field, Qt::Key_Down);
        }, answer);
        QCOMPARE(answer, int(QDialog::Accepted));
        QCOMPARE(out.Num, expected);
    }

    // A school types hours with a point or a comma, whatever the workstation's language.
    void hoursTypedWithEitherSeparator_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("point") << QStringLiteral("2.5");
        QTest::newRow("comma") << QStringLiteral("2,5");
    }

    // The Russian locale uses a comma as its decimal separator, so both "2.5" and "2,5" must parse
    // to 2.5 under it.
    void hoursTypedWithEitherSeparator()
    {
        QFETCH(QString, typed);
        // The previous default is saved and restored before the comparisons, so a failing QCOMPARE
        // cannot leave the Russian default in place for later tests.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        int answer = 0;
        const TThemePlanItem out = editedBox(work(14), hoursBox,
                                             [&](QAbstractSpinBox* field) { QTest::keyClicks(field, typed); }, answer);
        QLocale::setDefault(before);
        QCOMPARE(answer, int(QDialog::Accepted));
        QCOMPARE(out.Hours, 2.5);
    }

    // Create mode must show an empty name even though the item passed in has one; edit mode shows
    // the item's name.
    void subItemModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::newRow("create") << 0 << "Создать элемент" << "Создание нового элемента" << "";
        QTest::newRow("edit") << 1 << "Изменить элемент" << "Изменение элемента" << "Измерение длины отрезка";
    }

    void subItemModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(QString, name);
        TfrmThemeSubItem dlg;
        dlg.SetItem(work(23));
        dlg.SetMode(static_cast<std::uint8_t>(mode));
        QCOMPARE(dlg.btnOk->text(), button);
        QCOMPARE(dlg.windowTitle(), window);
        QCOMPARE(dlg.leName->text(), name);
        // SetMode updates Item as well, so in create mode Item.Name is already empty before the
        // user acts.
        QCOMPARE(dlg.Item.Name, name);
        QCOMPARE(runModal(dlg,
                          [&] {
                              // end(false) moves the cursor to the end without selecting, so the
                              // insert appends the suffix to the existing name.
                              dlg.leName->end(false);
                              dlg.leName->insert(QStringLiteral(" (пары)"));
                              // Return accepts the dialog without an OK click. Kind 23 and ItemID
                              // 41 must pass through untouched while the name gains the suffix.
                              QTest::keyClick(dlg.leName, Qt::Key_Return);
                          }),
                 int(QDialog::Accepted));
        QCOMPARE(dlg.Item.Name, name + QStringLiteral(" (пары)"));
        QCOMPARE(dlg.Item.Kind, std::uint8_t(23));
        QCOMPARE(dlg.Item.ItemID, 41);
    }
};

// QTEST_MAIN supplies main(), which runs every private slot in order; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestThemeDialogs)
#include "tst_themedialogs.moc"
