/*
 * Shows and edits one thematic-plan item, a theme, a practical work or a test, moving a
 * TThemePlanItem into the widgets and back. SetItem fills the widgets and records the hours as
 * shown. InitDialog reads Item.Kind, so SetItem must run first; it then adapts the visible fields
 * and the captions to the kind and the mode. GetItem writes back the typed values and keeps the
 * stored ones for fields left as they were. CreateThemeDialogs creates this dialog together with
 * the sub-item dialog.
 */
#include "planning/TfrmThemeProp.h"

#include "model/Krv3TextLength.h"
#include "model/Krv3Widgets.h"
#include "planning/TfrmThemeSubItem.h"
#include "platform/ui/DecimalSpinBox.h"
#include "platform/ui/SpinTyping.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

TfrmThemeProp* frmThemeProp = nullptr;

ThemePropCaptions ThemePropCaptionsFor(std::uint8_t Kind)
{
    // Kinds 14, 17 and 18 get their own wording, and any other kind gets the generic element
    // wording.
    switch (Kind) {
    case 14:
        return {QStringLiteral("Создать тему"), QStringLiteral("Изменить тему"), QStringLiteral("Свойства темы")};
    case 17:
        return {QStringLiteral("Создать практическую работу"), QStringLiteral("Изменить практическую работу"),
                QStringLiteral("Свойства практической работы")};
    case 18:
        return {QStringLiteral("Создать контрольную работу"), QStringLiteral("Изменить контрольную работу"),
                QStringLiteral("Свойства контрольной работы")};
    default:
        return {QStringLiteral("Создать элемент"), QStringLiteral("Изменить элемент"),
                QStringLiteral("Свойства элемента")};
    }
}

TfrmThemeProp::TfrmThemeProp(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmThemeProp"));
    // These flags give the window only a title and a close button, with no minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    pcTheme = new QTabWidget(this);
    pcTheme->setObjectName(QStringLiteral("pcTheme"));
    tsProperties = new QWidget;
    tsProperties->setObjectName(QStringLiteral("tsProperties"));
    leName = Krv3Widgets::nameEdit(tsProperties, "leName", Krv3TextLength::Name);
    auto* lblName = new QLabel(QStringLiteral("Название"), tsProperties);
    lblName->setBuddy(leName);
    lblNum = new QLabel(QStringLiteral("Номер"), tsProperties);
    lblNum->setObjectName(QStringLiteral("lblNum"));
    seNum = Krv3Widgets::numberSpin(tsProperties, "seNum", 1, INT_MAX);
    lblNum->setBuddy(seNum);
    seHours = new qw::DecimalSpinBox(tsProperties);
    seHours->setObjectName(QStringLiteral("seHours"));
    // Hours run from 0 to 100000 with two decimals, so fractional hours such as 1.5 can be
    // entered.
    seHours->setRange(0, 100000);
    seHours->setDecimals(2);
    // Any typing sets HoursTyped, so GetItem takes the hours even when the typed value equals the
    // one shown.
    qw::OnValueTyped(seHours, this, [this] { HoursTyped = true; });
    auto* lblHours = new QLabel(QStringLiteral("Количество часов"), tsProperties);
    lblHours->setBuddy(seHours);
    auto* props = new QVBoxLayout(tsProperties);
    props->addWidget(lblName);
    props->addWidget(leName);
    props->addWidget(lblNum);
    props->addWidget(seNum, 0, Qt::AlignLeft);
    props->addWidget(lblHours);
    props->addWidget(seHours, 0, Qt::AlignLeft);
    props->addStretch(1);
    pcTheme->addTab(tsProperties, QStringLiteral("Свойства"));

    tsThemeText = new QWidget;
    tsThemeText->setObjectName(QStringLiteral("tsThemeText"));
    memThemeText = Krv3Widgets::memo(tsThemeText, "memThemeText", 0);
    auto* textLayout = new QVBoxLayout(tsThemeText);
    textLayout->addWidget(memThemeText);
    pcTheme->addTab(tsThemeText, QStringLiteral("Детализация содержания "));

    // The caption is left empty because InitDialog sets btnOk's text for creating or editing.
    auto* buttons = Krv3Widgets::okCancelButtons(this, QString(), btnOk, btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcTheme);
    layout->addWidget(buttons);
    resize(460, 320);
}

void TfrmThemeProp::SetLastNum(int Value) { LastNum = Value; }

void TfrmThemeProp::SetItem(const TThemePlanItem& Value)
{
    Item = Value;
    Krv3Widgets::showStored(leName, Item.Name);
    Krv3Widgets::showStored(seNum, Item.Num);
    seHours->setValue(Item.Hours);
    // ShownHours is read back from the box, so it is the value as the box holds it. For example,
    // stored hours of 1.234 show as 1.23, and an untouched box then equals ShownHours, so the
    // stored 1.234 is kept.
    ShownHours = seHours->value();
    HoursTyped = false;
    Krv3Widgets::showStored(memThemeText, Item.Text);
}

void TfrmThemeProp::InitDialog(std::uint8_t NewMode)
{
    Mode = NewMode;
    // Only themes (kind 14) have a number and a content page; the other kinds hide both.
    const bool theme = Item.Kind == 14;
    lblNum->setVisible(theme);
    seNum->setVisible(theme);
    pcTheme->setTabVisible(pcTheme->indexOf(tsThemeText), theme);
    pcTheme->setCurrentWidget(tsProperties);
    const ThemePropCaptions captions = ThemePropCaptionsFor(Item.Kind);
    setWindowTitle(captions.Window);
    // Mode 0 creates a new item: the name is cleared, the hours start at 1, and the number offered
    // is LastNum + 1 but no less than the minimum, so LastNum 5 gives 6. Other modes keep what
    // SetItem showed.
    if (Mode == 0) {
        leName->clear();
        // setValue is not typing, so HoursTyped stays false, but GetItem still takes 1 whenever it
        // differs from the hours that SetItem showed.
        seHours->setValue(1);
        // The number offered is the one saved unless the user changes it.
        Krv3Widgets::showStored(seNum, std::max(seNum->minimum(), LastNum + 1));
        btnOk->setText(captions.Create);
    } else {
        btnOk->setText(captions.Edit);
    }
    // Every opening focuses the name on the properties tab.
    leName->setFocus();
}

void TfrmThemeProp::GetItem(TThemePlanItem& Value)
{
    // What the user left as it was goes back as it was stored.
    Item.Name = Krv3Widgets::typedOrStored(leName);
    Item.Num = Krv3Widgets::typedOrStored(seNum);
    // The hours change only when the user typed or the box differs from ShownHours; otherwise the
    // stored value stays, even one with more decimals than the box shows.
    if (HoursTyped || seHours->value() != ShownHours)
        Item.Hours = seHours->value();
    Item.Text = Krv3Widgets::typedOrStored(memThemeText);
    // Fields other than these four, Kind among them, go back exactly as SetItem received them.
    Value = Item;
}

void CreateThemeDialogs(QWidget* owner)
{
    // Both dialogs share one owner, which parents them.
    frmThemeProp = new TfrmThemeProp(owner);
    frmThemeSubItem = new TfrmThemeSubItem(owner);
}
