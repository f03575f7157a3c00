// The parameter panels: status marks, clearing, list items, spin edit bounds and what a
// user's typing does to a panel.
#include "health/TParamHolder.h"
#include "platform/ui/Application.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <climits>

// QtTest runs each private slot below as one test, in declaration order; a slot named X_data
// supplies a table of rows, and X runs once per row, reading the columns with QFETCH.
class TestVitagridPanels : public QObject {
    Q_OBJECT

private slots:
    void newPanelHasNoMark();
    void statusFollowsBoxes_data();
    void statusFollowsBoxes();
    void clearedStrikesThroughKeepingBold();
    void enumIdAt_data();
    void enumIdAt();
    void spinBounds_data();
    void spinBounds();
    void typedValue_data();
    void typedValue();
    void thirdDecimalRefusedVisibly();
    void typedKeys_data();
    void typedKeys();
    void pastedText_data();
    void pastedText();
    void unfinishedValueExplained_data();
    void unfinishedValueExplained();
    void arrowsMarkAtTheBound();
    void loadingMarksNothing();
    void chosenListItemMarksChanged();
    void typedTextMarksChanged();
    void groupPanelLayout();
    void panelKindsLineUp();
};

void TestVitagridPanels::newPanelHasNoMark()
{
    TValuedParamHolder h;
    // Status 3 is the state before any loader call: no pixmap is drawn. Statuses 0, 1 and 2 paint
    // the colours checked in statusFollowsBoxes.
    QCOMPARE(int(h.Status), 3);
    QVERIFY(h.StatusImage->pixmap().isNull());
    QVERIFY(!h.Cleared);
    QVERIFY(!h.HasValue);
    QVERIFY(h.IsNew);
    QVERIFY(!h.ChangedBox->isChecked());
    // A new panel starts with the date ticked while the changed box is clear, so the two boxes do
    // not start in step.
    QVERIFY(h.DatePicker->Checked());
    // A date change before the loader has given a status draws nothing either.
    h.DatePicker->SetDate(QDate(2020, 1, 1));
    QCOMPARE(int(h.Status), 3);
    // Setting 3 explicitly still leaves the pixmap empty. Only a real status such as 2 paints it,
    // and pixel (4,4) of the red mark is pure red.
    h.SetStatus(3);
    QVERIFY(h.StatusImage->pixmap().isNull());
    h.SetStatus(2);
    QCOMPARE(h.StatusImage->pixmap().toImage().pixelColor(4, 4), QColor(0xFF, 0, 0));
}

void TestVitagridPanels::statusFollowsBoxes_data()
{
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("dated");
    QTest::addColumn<int>("status");
    // The rows encode one rule. Status becomes 1 (yellow) only when both the changed box and the
    // date tick end up ticked. Otherwise it stays at the starting green 0 when a value is stored,
    // or red 2 when none is.
    QTest::newRow("stored, changed only: green") << true << true << false << 0;
    QTest::newRow("none, changed only: red") << false << true << false << 2;
    QTest::newRow("stored, both: yellow") << true << true << true << 1;
    QTest::newRow("none, both: yellow") << false << true << true << 1;
    QTest::newRow("stored, date only: green") << true << false << true << 0;
    QTest::newRow("none, nothing: red") << false << false << false << 2;
}

void TestVitagridPanels::statusFollowsBoxes()
{
    QFETCH(bool, hasValue);
    QFETCH(bool, changed);
    QFETCH(bool, dated);
    QFETCH(int, status);
    TValuedParamHolder h;
    h.SetHasValue(hasValue);
    // The start state mirrors a loaded panel: green when a value is stored, red when not. The date
    // is unticked so that only the clicks below can tick it.
    h.SetStatus(hasValue ? 0 : 2);
    h.DatePicker->SetChecked(false);
    // The user's clicks: the changed box first, then the date's tick box.
    if (changed)
        QTest::mouseClick(h.ChangedBox, Qt::LeftButton, {}, QPoint(5, h.ChangedBox->height() / 2));
    if (dated)
        h.DatePicker->TickBox->click();
    QCOMPARE(int(h.Status), status);
    // The expected colour comes from the same StatusColor table the panel draws with, so the check
    // follows that table rather than fixed RGB values.
    const QColor expected = TSimpleParamHolder::StatusColor(std::uint8_t(status));
    QCOMPARE(h.StatusImage->pixmap().toImage().pixelColor(4, 4), expected);
    // Unticking either box returns to green or red.
    if (changed && dated) {
        // A second click unticks the date, leaving only the changed box ticked, and the status
        // falls back to the starting colour.
        h.DatePicker->TickBox->click();
        QCOMPARE(int(h.Status), hasValue ? 0 : 2);
    }
}

void TestVitagridPanels::clearedStrikesThroughKeepingBold()
{
    TEnumParamHolder h;
    QVERIFY(h.CaptionLabel->font().bold());
    h.SetCleared(true);
    QVERIFY(h.Cleared);
    QVERIFY(h.CaptionLabel->font().strikeOut());
    QVERIFY(h.CaptionLabel->font().bold());
    h.SetCleared(false);
    QVERIFY(!h.CaptionLabel->font().strikeOut());
    QVERIFY(h.CaptionLabel->font().bold());
}

void TestVitagridPanels::enumIdAt_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("id");
    // Ids are 10 + index for the rows built in enumIdAt, so index 2 gives 12. Any index outside
    // 0..items-1, including -1 and index 0 of an empty list, yields -1.
    QTest::newRow("-1") << 3 << -1 << -1;
    QTest::newRow("first") << 3 << 0 << 10;
    QTest::newRow("last") << 3 << 2 << 12;
    QTest::newRow("item count") << 3 << 3 << -1;
    QTest::newRow("empty list") << 0 << 0 << -1;
}

void TestVitagridPanels::enumIdAt()
{
    QFETCH(int, items);
    QFETCH(int, index);
    QFETCH(int, id);
    TEnumParamHolder h;
    for (int i = 0; i < items; ++i)
        h.AddEnum(10 + i, i + 1, QStringLiteral("item %1").arg(i));
    QCOMPARE(h.EnumIdAt(index), id);
}

void TestVitagridPanels::spinBounds_data()
{
    QTest::addColumn<bool>("real");
    QTest::addColumn<QVariant>("min");
    QTest::addColumn<QVariant>("max");
    QTest::addColumn<double>("spinMin");
    QTest::addColumn<double>("spinMax");
    QTest::addColumn<double>("empty");
    const QVariant none;
    // A missing bound is opened to the widest value: INT_MIN or INT_MAX for integers, -1e9 or 1e9
    // for reals. EmptyValue is the minimum when one is given. With only a maximum it is 0 when 0
    // fits (maximum 50 gives 0), and the maximum itself when 0 does not fit (maximum -5 gives -5).
    QTest::newRow("integer, both") << false << QVariant(60) << QVariant(200) << 60.0 << 200.0 << 60.0;
    QTest::newRow("integer, minimum only: open above") << false << QVariant(-30) << none << -30.0 << double(INT_MAX) << -30.0;
    QTest::newRow("integer, maximum only: open below") << false << none << QVariant(50) << double(INT_MIN) << 50.0 << 0.0;
    QTest::newRow("integer, negative maximum only") << false << none << QVariant(-5) << double(INT_MIN) << -5.0 << -5.0;
    QTest::newRow("integer, none") << false << none << none << double(INT_MIN) << double(INT_MAX) << 0.0;
    QTest::newRow("real, both") << true << QVariant(80.0) << QVariant(210.0) << 80.0 << 210.0 << 80.0;
    QTest::newRow("real, minimum only") << true << QVariant(0.3) << none << 0.3 << 1e9 << 0.3;
    QTest::newRow("real, none") << true << none << none << -1e9 << 1e9 << 0.0;
}

void TestVitagridPanels::spinBounds()
{
    QFETCH(bool, real);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);
    QFETCH(double, spinMin);
    QFETCH(double, spinMax);
    QFETCH(double, empty);
    TValuedParamHolder h;
    h.SetUp(real ? TValuedParamHolder::ValueType::Real : TValuedParamHolder::ValueType::Integer, min, max);
    QCOMPARE(h.SpinEdit->minimum(), spinMin);
    QCOMPARE(h.SpinEdit->maximum(), spinMax);
    QCOMPARE(h.EmptyValue(), empty);
    // Reals keep two decimals and step by 0.1; integers keep none and step by 1.
    QCOMPARE(h.SpinEdit->decimals(), real ? 2 : 0);
    QCOMPARE(h.SpinEdit->singleStep(), real ? 0.1 : 1.0);
    // Setting bounds is not a user edit, so the changed box stays clear.
    QVERIFY(!h.ChangedBox->isChecked());
}

void TestVitagridPanels::typedValue_data()
{
    QTest::addColumn<bool>("real");
    QTest::addColumn<QVariant>("min");
    QTest::addColumn<QVariant>("max");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::newRow("integer in range") << false << QVariant(60) << QVariant(200) << "125" << 125.0;
    // For "250" in 60..200, the "0" that would make 250 is refused. The remaining "25" is below
    // the range and is not taken, so the value stays at the empty value 60.
    QTest::newRow("integer above range refused") << false << QVariant(60) << QVariant(200) << "250" << 60.0;
    // The keystroke that would leave the range is refused.
    QTest::newRow("integer below open-topped range refused") << false << QVariant(-30) << QVariant() << "-45" << -4.0;
    // With no maximum, the top is INT_MAX, so 5000 fits.
    QTest::newRow("integer far above open top") << false << QVariant(-30) << QVariant() << "5000" << 5000.0;
    // Real strings use a comma as separator, the same separator the locale set up by setUpLocale
    // shows in the tips elsewhere in this file.
    QTest::newRow("real in range") << true << QVariant(80.0) << QVariant(210.0) << "121,5" << 121.5;
    QTest::newRow("real above range refused") << true << QVariant(80.0) << QVariant(210.0) << "250" << 80.0;
}

void TestVitagridPanels::typedValue()
{
    QFETCH(bool, real);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);
    QFETCH(QString, typed);
    QFETCH(double, value);
    TValuedParamHolder h;
    h.SetUp(real ? TValuedParamHolder::ValueType::Real : TValuedParamHolder::ValueType::Integer, min, max);
    // Start from the empty value with a red mark and the date unticked, so any mark seen
    // afterwards comes from the typing.
    h.SetValue(h.EmptyValue());
    h.SetStatus(2);
    h.DatePicker->SetChecked(false);
    qw::Application::setUpLocale();
    // The spin box was built before the locale was set up, so it is given QLocale() explicitly to
    // parse the typed separator the way the rows expect.
    h.SpinEdit->setLocale(QLocale());
    // Selecting all makes the first key replace the shown number instead of being inserted into
    // it.
    h.SpinEdit->selectAll();
    QTest::keyClicks(h.SpinEdit, typed);
    QTest::keyClick(h.SpinEdit, Qt::Key_Tab);
    // Tab moves the focus out, and interpretText commits whatever text is left, so Value()
    // reflects the finished edit.
    h.SpinEdit->interpretText();
    QCOMPARE(h.Value(), value);
    // Whatever was typed, the value ends within the spin box's bounds.
    QVERIFY(h.Value() >= h.SpinEdit->minimum() && h.Value() <= h.SpinEdit->maximum());
    // Rows ending on the empty value, such as the refused 250 that falls back to 60, skip the mark
    // checks.
    if (h.Value() != h.EmptyValue()) {
        // What the user typed is marked for saving.
        QVERIFY(h.ChangedBox->isChecked());
        QVERIFY(h.DatePicker->Checked());
        QCOMPARE(int(h.Status), 1);
    }
}

// A real holds two decimals: a third typed one is refused, and the field says so where
// the user is typing, so "131,755" is not saved as 131,75 unnoticed.
void TestVitagridPanels::thirdDecimalRefusedVisibly()
{
    qw::Application::setUpLocale();
    TValuedParamHolder h;
    h.SetUp(TValuedParamHolder::ValueType::Real, QVariant(80.0), QVariant(210.0));
    h.SpinEdit->setLocale(QLocale());
    // The panel is shown and its window exposed so that the tooltips checked below can actually
    // appear.
    h.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h));
    h.SpinEdit->setFocus();
    h.SpinEdit->selectAll();
    QTest::keyClicks(h.SpinEdit, QStringLiteral("131,75"));
    // Six accepted keystrokes bring no tip.
    QVERIFY(!QToolTip::isVisible());
    // A digit refused before the separator is not one decimal too many: it leaves the range.
    QTest::keyClick(h.SpinEdit, Qt::Key_Home);
    // A "9" at the start would give 9131,75, far above 210. The range tip appears rather than the
    // decimals tip, and the text is unchanged.
    QTest::keyClicks(h.SpinEdit, QStringLiteral("9"));
    QCOMPARE(h.SpinEdit->text(), QStringLiteral("131,75"));
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Допустимы значения от 80,00 до 210,00"));
    QTest::keyClick(h.SpinEdit, Qt::Key_End);
    // A third decimal after 131,75 is refused. Text and value stay 131,75, and the tip switches to
    // the one about decimals.
    QTest::keyClicks(h.SpinEdit, QStringLiteral("5"));
    QCOMPARE(h.SpinEdit->text(), QStringLiteral("131,75"));
    QCOMPARE(h.Value(), 131.75);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Не более двух знаков после запятой"));
}

namespace {

// A panel as the dialogs build it: bounds, the shown value, stored (green) or empty (red).
void setUpPanel(TValuedParamHolder& h, bool real, const QVariant& min, const QVariant& max, double shown)
{
    qw::Application::setUpLocale();
    h.SetUp(real ? TValuedParamHolder::ValueType::Real : TValuedParamHolder::ValueType::Integer, min, max);
    h.SpinEdit->setLocale(QLocale());
    // SetValue is loading, not typing, so it sets the number without marking the panel, as
    // loadingMarksNothing checks.
    h.SetValue(shown);
    h.SetStatus(2);
    // The date is unticked so that any tick seen after the typing comes from the edit itself.
    h.DatePicker->SetChecked(false);
}

// Types the keys; with `keypad`, a "." or "," is the keypad's decimal key.
void typeKeys(QWidget* w, const QString& keys, bool keypad)
{
    for (const QChar ch : keys) {
        // Only the two separators go through the keypad. Every other character is sent as a plain
        // key from its Latin-1 code.
        if (keypad && (ch == QLatin1Char('.') || ch == QLatin1Char(',')))
            QTest::keyClick(w, ch == QLatin1Char('.') ? Qt::Key_Period : Qt::Key_Comma, Qt::KeypadModifier);
        else
            QTest::keyClick(w, ch.toLatin1());
    }
}

} // namespace

void TestVitagridPanels::typedKeys_data()
{
    QTest::addColumn<bool>("real");
    QTest::addColumn<QVariant>("min");
    QTest::addColumn<QVariant>("max");
    QTest::addColumn<double>("shown");  // the value the panel shows before the typing
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("tip");   // the tip shown last; empty: none
    // "." and "," are both the decimal separator, typed or from the keypad.
    QTest::newRow("real, point over a stored value") << true << QVariant(0) << QVariant(2) << 1.0 << "0.7" << false << 0.7 << true << "";
    // In an empty panel the shown 10 is selected and replaced, giving 36.6.
    QTest::newRow("real, point in an empty panel") << true << QVariant(10) << QVariant(150) << 10.0 << "36.6" << false << 36.6 << true << "";
    QTest::newRow("real, point, three digits") << true << QVariant(80) << QVariant(210) << 80.0 << "121.5" << false << 121.5 << true << "";
    QTest::newRow("real, comma") << true << QVariant(80) << QVariant(210) << 80.0 << "121,5" << false << 121.5 << true << "";
    QTest::newRow("real, keypad point") << true << QVariant(3.5) << QVariant(15) << 3.5 << "6.5" << true << 6.5 << true << "";
    QTest::newRow("real, keypad comma") << true << QVariant(3.5) << QVariant(15) << 3.5 << "6,5" << true << 6.5 << true << "";
    // A refused key says why.
    QTest::newRow("real, second separator") << true << QVariant(0) << QVariant(2) << 1.0 << "0.7." << false << 0.7 << true
                                            << "Десятичный разделитель уже введен";
    // The x is refused with its tip, and the 3 and 6 around it join to 36, which is still marked.
    QTest::newRow("real, letter") << true << QVariant(10) << QVariant(150) << 10.0 << "3x6" << false << 36.0 << true
                                  << "Вводятся только цифры, знак минус и десятичный разделитель (точка или запятая)";
    // The separator and every digit after it are refused, so 12.5 stays 12.
    QTest::newRow("integer, separator") << false << QVariant(0) << QVariant(300) << 0.0 << "12.5" << false << 12.0 << true
                                        << "Целое число: дробная часть не вводится";
    // The "0" of 250 is refused. The remaining 25 lies below 60 and is not taken, so the value
    // stays 60 and nothing is marked.
    QTest::newRow("integer, above the range") << false << QVariant(60) << QVariant(200) << 60.0 << "250" << false << 60.0
                                              << false << "Допустимы значения от 60 до 200";
    // With a minimum of -30 and no top, -4 fits but -45 does not. The last key is refused, and -4
    // is kept and marked.
    QTest::newRow("integer, open top") << false << QVariant(-30) << QVariant() << 0.0 << "-45" << false << -4.0 << true
                                       << "Допустимы значения не меньше -30";
    // A digit too many for the field is not a value below its minimum.
    QTest::newRow("integer, open top, tenth digit") << false << QVariant(0) << QVariant() << 0.0 << "3000000000" << false
                                                    << 300000000.0 << true << "Слишком много цифр для этого поля";
    // The digits after a refused separator are the fraction the field does not take:
    // they are refused with it, never joined to the whole part.
    QTest::newRow("integer, fraction typed") << false << QVariant(0) << QVariant(2000) << 0.0 << "1200,0" << false << 1200.0
                                             << true << "Целое число: дробная часть не вводится";
    // With no top, the separator and both digits after it are refused, so 1200.05 ends as 1200.
    QTest::newRow("integer, open top, fraction typed") << false << QVariant(0) << QVariant() << 0.0 << "1200.05" << false
                                                       << 1200.0 << true << "Целое число: дробная часть не вводится";
    // The number an empty panel shows, typed again, is the user's value all the same.
    QTest::newRow("integer, the minimum typed again") << false << QVariant(60) << QVariant(200) << 60.0 << "60" << false << 60.0
                                                      << true << "";
    // A typed 0 at 0 is marked even though the number does not change.
    QTest::newRow("integer, 0 typed at 0") << false << QVariant(0) << QVariant(500) << 0.0 << "0" << false << 0.0 << true << "";
    QTest::newRow("real, the minimum typed again") << true << QVariant(5) << QVariant(40) << 5.0 << "5" << false << 5.0 << true << "";
    QTest::newRow("real, 0 typed at 0") << true << QVariant(0) << QVariant(20) << 0.0 << "0" << false << 0.0 << true << "";
}

void TestVitagridPanels::typedKeys()
{
    QFETCH(bool, real);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);
    QFETCH(double, shown);
    QFETCH(QString, keys);
    QFETCH(bool, keypad);
    QFETCH(double, value);
    QFETCH(bool, marked);
    QFETCH(QString, tip);
    TValuedParamHolder h;
    setUpPanel(h, real, min, max, shown);
    h.SpinEdit->selectAll();
    typeKeys(h.SpinEdit, keys, keypad);
    h.SpinEdit->interpretText();
    // Values are compared exactly. For the tenth-digit row, 3000000000 exceeds INT_MAX
    // (2147483647), so the last 0 is refused and 300000000 stays.
    QCOMPARE(h.Value(), value);
    // The changed box and the date tick move together: both are ticked for a taken value and both
    // stay clear for a refused one.
    QCOMPARE(h.ChangedBox->isChecked(), marked);
    QCOMPARE(h.DatePicker->Checked(), marked);
    // LastTip holds the last tip the field raised, empty when none was. The rows can check a tip
    // without the panel being shown.
    QCOMPARE(h.SpinEdit->LastTip(), tip);
}

void TestVitagridPanels::pastedText_data()
{
    QTest::addColumn<bool>("real");
    QTest::addColumn<QVariant>("min");
    QTest::addColumn<QVariant>("max");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("menu");     // the context menu's command instead of Ctrl+V
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("tip");
    const QString digitsOnly = QStringLiteral("вводятся только цифры, знак минус и десятичный разделитель (точка или запятая)");
    // Each case runs twice, once pasted with Ctrl+V and once through the line edit's paste
    // command. addRow puts the way into the row name to keep the names unique.
    for (const bool menu : {false, true}) {
        const char* how = menu ? "menu" : "Ctrl+V";
        // More decimals than the field holds: rounded, as typing keeps two, and said so.
        QTest::addRow("real, four decimals, %s", how) << true << QVariant(80) << QVariant(210) << "136,6666" << menu << 136.67
                                                      << true << "Не более двух знаков после запятой: вставлено 136,6666, записано 136,67";
        // 136.125 becomes 136,13, the half rounding up, and it is shown back with a comma.
        QTest::addRow("real, point, three decimals, %s", how) << true << QVariant(80) << QVariant(210) << "136.125" << menu
                                                              << 136.13 << true
                                                              << "Не более двух знаков после запятой: вставлено 136.125, записано 136,13";
        // A paste holding anything but a number is refused as a whole, unlike typing, where a bad
        // key is dropped and the rest kept.
        QTest::addRow("real, with units, %s", how) << true << QVariant(80) << QVariant(210) << "136,6 см" << menu << 80.0 << false
                                                   << "Вставленный текст «136,6 см» не принят: " + digitsOnly;
        QTest::addRow("integer, beyond the range, %s", how) << false << QVariant(60) << QVariant(200) << "250" << menu << 60.0
                                                            << false << "Значение 250 не принято: допустимы значения от 60 до 200";
        // The fraction makes the whole paste refused, so 120 is not kept either and 60 stays.
        QTest::addRow("integer, fraction, %s", how) << false << QVariant(60) << QVariant(200) << "120,5" << menu << 60.0 << false
                                                    << "Вставленный текст «120,5» не принят: целое число: дробная часть не вводится";
        // 210,009 rounds to 210,01, which is above 210,00, so rounding cannot pull it inside the
        // range and it is refused.
        QTest::addRow("real, rounded beyond the range, %s", how) << true << QVariant(80) << QVariant(210) << "210,009" << menu
                                                                 << 80.0 << false
                                                                 << "Значение 210,009 не принято: допустимы значения от 80,00 до 210,00";
        // A whole number pasted into a real field is taken as it is, with no tip.
        QTest::addRow("real, whole number, %s", how) << true << QVariant(80) << QVariant(210) << "136" << menu << 136.0 << true << "";
    }
}

// Whatever a paste brings, the field either takes it (rounded to the decimals it keeps)
// and marks the panel, or keeps its value and says why.
void TestVitagridPanels::pastedText()
{
    QFETCH(bool, real);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);
    QFETCH(QString, pasted);
    QFETCH(bool, menu);
    QFETCH(double, value);
    QFETCH(bool, marked);
    QFETCH(QString, tip);
    TValuedParamHolder h;
    // The panel shows its minimum, so every refused row expects exactly that minimum back.
    setUpPanel(h, real, min, max, min.toDouble());
    QGuiApplication::clipboard()->setText(pasted);
    h.SpinEdit->setFocus();
    h.SpinEdit->selectAll();
    if (menu)
        h.SpinEdit->findChild<QLineEdit*>()->paste();
    else
        QTest::keyClick(h.SpinEdit, Qt::Key_V, Qt::ControlModifier);
    // The menu's command is answered from the event loop, as the menu itself runs there.
    QCoreApplication::processEvents();
    // interpretText commits the pasted text without moving the focus.
    h.SpinEdit->interpretText();
    QCOMPARE(h.Value(), value);
    QCOMPARE(h.ChangedBox->isChecked(), marked);
    QCOMPARE(h.SpinEdit->LastTip(), tip);
}

void TestVitagridPanels::unfinishedValueExplained_data()
{
    QTest::addColumn<double>("shown");
    QTest::addColumn<QString>("keys");   // typed after selecting the field's text; "<" is Backspace
    QTest::addColumn<bool>("enter");     // left by Enter instead of moving the focus away
    QTest::addColumn<QString>("text");   // the field's text afterwards
    QTest::addColumn<QString>("tip");
    // Leaving by focus puts the shown number back and says so in the tip. Enter leaves the typed
    // 25 in the text, but it still is not taken as the value.
    QTest::newRow("below the range, left") << 60.0 << "25" << false << "60"
                                           << "Значение 25 не принято: допустимы значения от 60 до 200. Восстановлено значение 60";
    QTest::newRow("below the range, Enter") << 60.0 << "25" << true << "25"
                                            << "Значение 25 не принято: допустимы значения от 60 до 200";
    // Backspace on the selected text empties the field. Leaving it restores 120, and the tip joins
    // EmptyTip with the restore note.
    QTest::newRow("emptied, left") << 120.0 << "<" << false << "120"
                                   << "Значение удаляется через контекстное меню. Восстановлено значение 120";
}

// A value the field cannot take is put back on leaving it, and the tip says why.
void TestVitagridPanels::unfinishedValueExplained()
{
    QFETCH(double, shown);
    QFETCH(QString, keys);
    QFETCH(bool, enter);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    TValuedParamHolder h;
    setUpPanel(h, false, QVariant(60), QVariant(200), shown);
    // EmptyTip is the text used when the field is left empty, as the tip of the "emptied" row
    // shows.
    h.SpinEdit->EmptyTip = QStringLiteral("Значение удаляется через контекстное меню");
    h.SpinEdit->selectAll();
    for (const QChar ch : keys) {
        if (ch == QLatin1Char('<'))
            QTest::keyClick(h.SpinEdit, Qt::Key_Backspace);
        else
            QTest::keyClick(h.SpinEdit, ch.toLatin1());
    }
    // Neither "2" nor "25" brings a tip while typing; only finishing the edit does.
    QVERIFY(h.SpinEdit->LastTip().isEmpty());
    if (enter) {
        QTest::keyClick(h.SpinEdit, Qt::Key_Return);
    } else {
        // The focus-out event is sent directly, so the field sees itself left without the panel
        // being shown.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(h.SpinEdit, &out);
    }
    QCOMPARE(h.SpinEdit->text(), text);
    // In every row, Enter included, Value() still holds the shown number.
    QCOMPARE(h.Value(), shown);
    QCOMPARE(h.SpinEdit->LastTip(), tip);
    // Nothing the user finished was typed: nothing is marked for saving.
    QVERIFY(!h.ChangedBox->isChecked());
}

// An arrow pressed at the bound keeps the number and still marks the panel: the user
// chose that value.
void TestVitagridPanels::arrowsMarkAtTheBound()
{
    TValuedParamHolder h;
    setUpPanel(h, false, QVariant(60), QVariant(200), 60.0);
    // Down at the minimum 60 cannot go lower, yet it counts as the user's choice.
    QTest::keyClick(h.SpinEdit, Qt::Key_Down);
    QCOMPARE(h.Value(), 60.0);
    QVERIFY(h.ChangedBox->isChecked());
    QVERIFY(h.DatePicker->Checked());
    // Status 1 comes from the changed box and the date tick now both being ticked.
    QCOMPARE(int(h.Status), 1);
}

void TestVitagridPanels::loadingMarksNothing()
{
    TValuedParamHolder v;
    // Each kind is filled only through its setters, the way a loader fills it.
    v.SetUp(TValuedParamHolder::ValueType::Real, 10.0, 50.0);
    v.SetValue(36.6);
    TEnumParamHolder e;
    e.AddEnum(1, 1, QStringLiteral("Норма"));
    e.AddEnum(2, 2, QStringLiteral("Снижен"));
    e.SetItemIndex(1);
    TStrParamHolder s;
    s.SetText(QStringLiteral("Кабинет 12"));
    // The panels are checked through the common base, so one loop covers the three kinds.
    for (TSimpleParamHolder* h : {static_cast<TSimpleParamHolder*>(&v), static_cast<TSimpleParamHolder*>(&e),
                                  static_cast<TSimpleParamHolder*>(&s)})
        QVERIFY(!h->ChangedBox->isChecked());
    // The loaded value is kept exactly: 36.6 lies within 10..50.
    QCOMPARE(v.Value(), 36.6);
}

void TestVitagridPanels::chosenListItemMarksChanged()
{
    TEnumParamHolder e;
    e.AddEnum(1, 1, QStringLiteral("Норма"));
    e.AddEnum(2, 2, QStringLiteral("Снижен"));
    e.SetItemIndex(0);
    e.SetHasValue(true);
    e.SetStatus(0);
    // Start as a loaded panel: item 0 chosen, value stored, green, and the date unticked.
    e.DatePicker->SetChecked(false);
    e.ComboBox->setFocus();
    // Down on the focused combo box moves to the next item, as a user's key would.
    QTest::keyClick(e.ComboBox, Qt::Key_Down);
    QCOMPARE(e.ComboBox->currentIndex(), 1);
    QVERIFY(e.ChangedBox->isChecked());
    QVERIFY(e.DatePicker->Checked());
    QCOMPARE(int(e.Status), 1);
}

void TestVitagridPanels::typedTextMarksChanged()
{
    TStrParamHolder s;
    s.SetStatus(2);
    s.DatePicker->SetChecked(false);
    // A text panel takes any characters, letters included, so "12b" is kept as typed.
    QTest::keyClicks(s.Edit, QStringLiteral("12b"));
    QCOMPARE(s.Edit->text(), QStringLiteral("12b"));
    QVERIFY(s.ChangedBox->isChecked());
    // Status 1 from a red start shows that the typing ticked both boxes, following the rule in
    // statusFollowsBoxes.
    QCOMPARE(int(s.Status), 1);
}

void TestVitagridPanels::groupPanelLayout()
{
    TParamGroupHolder g;
    // The panel has a fixed height of 82 pixels, with a 60 by 60 button two pixels in from the
    // top-left corner.
    QCOMPARE(g.height(), 82);
    QCOMPARE(g.Button->geometry(), QRect(2, 2, 60, 60));
    // ImageIndex starts at 3, which picks the fourth pixmap in the list given to SetImages.
    QCOMPARE(int(g.ImageIndex), 3);
    QVector<QPixmap> bars;
    // The bars follow the status order green, yellow, red, gray, each 60 by 14.
    for (Qt::GlobalColor c : {Qt::green, Qt::yellow, Qt::red, Qt::gray}) {
        QPixmap pm(60, 14);
        pm.fill(c);
        bars << pm;
    }
    g.SetImages(&bars);
    g.resize(300, g.height());
    const QImage shot = g.grab().toImage();
    // Pixel (10,70) is under the button, whose bottom edge is at y 61, so the gray bar for index 3
    // is drawn below it.
    QCOMPARE(shot.pixelColor(10, 70), QColor(Qt::gray));
    // 64 is two pixels past the button's right side (2 + 60).
    QCOMPARE(g.CaptionText->x(), 64);
}

// In a dialog of several kinds the status mark stands clear of the caption, and the date
// and the "Параметр изменен" box stand in one column whatever the editor's width.
void TestVitagridPanels::panelKindsLineUp()
{
    TValuedParamHolder valued;
    TEnumParamHolder list;
    TStrParamHolder text;
    const QList<TSimpleParamHolder*> kinds{&valued, &list, &text};
    for (TSimpleParamHolder* h : kinds) {
        // All kinds get the same width so that their column positions can be compared.
        h->resize(520, h->height());
        h->Place(1);
        h->SetStatus(0);
        const QRect mark = h->StatusImage->geometry();
        // The class name in the message tells which kind failed.
        QVERIFY2(mark.right() < h->CaptionLabel->x() && mark.right() < h->HintText->x(), h->metaObject()->className());
        QVERIFY(mark.left() >= h->frameWidth());
        // Each kind is compared with the valued panel, whose own first pass matches trivially.
        QCOMPARE(h->DatePicker->x(), valued.DatePicker->x());
        QCOMPARE(h->ChangedBox->x(), valued.ChangedBox->x());
        QCOMPARE(h->ChangedBox->y(), valued.ChangedBox->y());
    }
}

// QTEST_MAIN creates the application object, a QApplication when the widgets module is linked as
// the widgets here need, and then runs every test slot.
QTEST_MAIN(TestVitagridPanels)
#include "tst_vitagrid_panels.moc"
