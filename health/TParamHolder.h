#pragma once

#include "platform/ui/DecimalSpinBox.h"

#include <QDate>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QMetaType>
#include <QPixmap>
#include <QVector>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;

// One item of a list parameter, kept with its combo box item.
struct TEnumObj {
    int Id = 0;
    int Value = 0;
};
Q_DECLARE_METATYPE(TEnumObj)

// A plain panel: the common base of the group and parameter panels.
class TParamHolder : public QFrame {
    Q_OBJECT

public:
    explicit TParamHolder(QWidget* owner = nullptr);
};

// One parameter group: a picture button and the group's name, with a bar under the button.
class TParamGroupHolder : public TParamHolder {
    Q_OBJECT

public:
    explicit TParamGroupHolder(QWidget* owner = nullptr);

    QToolButton* Button = nullptr;
    const QVector<QPixmap>* Images = nullptr;  // not owned
    QLabel* CaptionText = nullptr;
    std::uint8_t ImageIndex = 3;
    int GroupId = 0;

    void SetImages(const QVector<QPixmap>* images);
    void SetGroupId(int id) { GroupId = id; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A measurement date with its own tick box: the date is written only when it is ticked.
class TDatePicker : public QWidget {
    Q_OBJECT

public:
    explicit TDatePicker(QWidget* parent = nullptr);

    QCheckBox* TickBox = nullptr;
    QDateEdit* DateEdit = nullptr;

    bool Checked() const;
    void SetChecked(bool on);
    QDate Date() const;
    void SetDate(const QDate& date);
    void SetDisplayFormat(const QString& format);

signals:
    void Change();
};

// One parameter: caption, input hint, measurement date, "changed" box and status mark.
class TSimpleParamHolder : public TParamHolder {
    Q_OBJECT

public:
    explicit TSimpleParamHolder(QWidget* owner = nullptr);

    QLabel* CaptionLabel = nullptr;
    QLabel* HintText = nullptr;
    QCheckBox* ChangedBox = nullptr;
    TDatePicker* DatePicker = nullptr;
    QLabel* StatusImage = nullptr;
    bool Cleared = false;
    std::uint8_t Status = 3;  // 0 stored, 1 change pending, 2 no value, 3 not set yet
    bool HasValue = false;
    int ParamId = 0;
    int ValueId = 0;
    bool IsNew = true;
    // The date the loaded value is stored under: a clear deletes that row, whatever the
    // picker shows by then.
    QDate StoredDate;
    // The loaded value as the panel showed it: a save replaces the row it came from without
    // a question only while the row still holds it.
    QString StoredText;

    // The parameter's name: the caption, and the name every message about the panel uses.
    QString ParamName;
    // A note under the name (the date and period a value goes under); empty: none.
    QString CaptionNote;
    // The database refused the panel's value on the last save: its caption says so until
    // the value is edited.
    bool Refused = false;

    void SetParamName(const QString& name);
    void SetCaptionNote(const QString& note);
    void SetRefused(bool flag);
    void SetStatus(std::uint8_t status);
    void SetCleared(bool flag);
    void SetHasValue(bool flag);
    // Applies the dialogs' placement: position, widths and the date format.
    void Place(int top);

    static QColor StatusColor(std::uint8_t status);

public slots:
    void ChangedBoxClick();
    void DatePickerChange();

protected:
    // A value typed or chosen by the user: the panel is marked for saving (the changed
    // box and the date's tick box), so the value is not dropped on save.
    void ValueEdited();
    void RecomputeStatus();
    void resizeEvent(QResizeEvent* event) override;
    // Lays out the editor row: the editor under the caption, then the date picker and the
    // changed box in the column all kinds share.
    void LayoutRow(QWidget* editor, int editorWidth);
};

// The field of an integer or real parameter. "." and "," (the keypad's key too) both
// stand for the decimal separator; a keystroke the field refuses, and a value it puts
// back when left unfinished, are explained by a tip where the user is typing.
class TDecimalSpinEdit : public qw::DecimalSpinBox {
    Q_OBJECT

public:
    explicit TDecimalSpinEdit(QWidget* parent = nullptr);

    // The tip for a field left empty: what the user does instead to remove a value.
    QString EmptyTip;
    // The last tip shown, empty before any.
    QString LastTip() const { return m_lastTip; }

    void stepBy(int steps) override;
    // The allowed range as the tips name it.
    QString RangeText() const;

signals:
    // The user typed a whole number into the field or pressed its arrows, even when the
    // number shown stays the same.
    void Edited();

protected:
    // The arrows stay usable at the bounds: pressed there they keep the number and still
    // count as the user's choice of it.
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShowTip(const QString& text);
    // Shows why the unfinished text cannot stand (and, when `restoring`, the value put
    // back); false when it can.
    bool ExplainUnfinished(bool restoring);
    // A paste the field refused (m_refusedText): a number with more decimals than it
    // keeps is taken rounded, anything else is said why it was refused.
    void TakeRefusedPaste();
    // What the field takes, as a tip after a refused character.
    QString CharactersTip() const;

    bool m_rejected = false;
    bool m_inKeyPress = false;
    // The whole text the line edit refused last, as it would have stood.
    QString m_refusedText;
    // A separator was refused in a whole-number field: the digits typed right after it
    // are its fraction and are refused as well.
    bool m_inFraction = false;
    QString m_lastTip;
};

// An integer (kind 0) or real (kind 1) parameter.
class TValuedParamHolder : public TSimpleParamHolder {
    Q_OBJECT

public:
    enum class ValueType { Integer, Real };

    explicit TValuedParamHolder(QWidget* owner = nullptr);

    TDecimalSpinEdit* SpinEdit = nullptr;

    // The editor's kind and bounds; a missing bound leaves that side open.
    void SetUp(ValueType type, const QVariant& minimum, const QVariant& maximum);
    ValueType Type() const { return m_type; }
    // Sets the shown value without marking the panel as edited.
    void SetValue(double value);
    double Value() const;
    // The value the panel shows when nothing is stored: the minimum, or 0 when open.
    double EmptyValue() const;
    bool HasMinimum() const { return m_hasMin; }
    bool HasMaximum() const { return m_hasMax; }

private:
    ValueType m_type = ValueType::Integer;
    bool m_hasMin = false;
    bool m_hasMax = false;
};

// A list parameter (kind 2).
class TEnumParamHolder : public TSimpleParamHolder {
    Q_OBJECT

public:
    explicit TEnumParamHolder(QWidget* owner = nullptr);

    QComboBox* ComboBox = nullptr;

    void AddEnum(int id, int value, const QString& text);
    // -1 for an index outside the list.
    int EnumIdAt(int index) const;
    int EnumValueAt(int index) const;
    // Selects an item without marking the panel as edited (-1: none).
    void SetItemIndex(int index);
};

// A text parameter (kind 3, school parameters).
class TStrParamHolder : public TSimpleParamHolder {
    Q_OBJECT

public:
    explicit TStrParamHolder(QWidget* owner = nullptr);

    QLineEdit* Edit = nullptr;

    void SetText(const QString& text);
};
