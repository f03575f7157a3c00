/*
 * Builds the parameter panels and their number editor. TDecimalSpinEdit is a spin box that
 * explains in a tooltip why a key, a paste or leaving the field left a value unaccepted. It emits
 * Edited for steps, whole typed numbers and rounded pastes. TSimpleParamHolder lays out a caption,
 * a status mark, a hint, a date picker and a "changed" box, and its subclasses put a spin edit, a
 * combo box or a line edit in the editor row. Each user edit reaches ValueEdited, which ticks both
 * boxes and turns the mark yellow. TParamGroupHolder is a header with a button, a caption and an
 * optional image under the button.
 */
#include "health/TParamHolder.h"

#include "health/HealthRules.h"

#include "platform/ui/SpinTyping.h"
#include "platform/ui/WheelGuard.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QSignalBlocker>
#include <QKeyEvent>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The editor, the date picker and the changed box share this top, so they form one row under the
// two-line caption.
constexpr int kEditorTop = 49;   // caption label top 5 + height 40 + 4
constexpr int kEditorHeight = 22;
constexpr int kPickerWidth = 140;
// The status mark stands inside the panel's frame, the texts and editors clear of it.
constexpr int kMarkLeft = 3;
constexpr int kTextLeft = 17;
// The date and the "changed" box stand in one column for every kind, after the widest
// editor (a list or a text, 200 wide).
constexpr int kPickerLeft = kTextLeft + 200 + 5;
// Open bounds of the real spin edit: far beyond any measurement.
constexpr double kRealOpen = 1e9;

} // namespace

TDecimalSpinEdit::TDecimalSpinEdit(QWidget* parent)
    : qw::DecimalSpinBox(parent)
{
    // inputRejected fires when the validator refuses an edit; the flag lets keyPressEvent tell a
    // refused key from an accepted one.
    connect(lineEdit(), &QLineEdit::inputRejected, this, [this] {
        m_rejected = true;
        // The line edit reports the text it refused before it puts the old one back.
        m_refusedText = lineEdit()->text();
        // A paste from the context menu comes without a key press: it is answered once
        // the line edit has put its text back.
        if (!m_inKeyPress)
            QMetaObject::invokeMethod(this, [this] { TakeRefusedPaste(); }, Qt::QueuedConnection);
    });
    // A whole number typed counts as an edit even when it equals the one shown (the
    // minimum of an empty panel typed again); an unfinished one ("2" on the way to 25)
    // does not.
    qw::OnValueTyped(this, this, [this] { emit Edited(); });
}

void TDecimalSpinEdit::stepBy(int steps)
{
    // Each step counts as a user edit, even at a bound where the value does not change.
    qw::DecimalSpinBox::stepBy(steps);
    emit Edited();
}

QAbstractSpinBox::StepEnabled TDecimalSpinEdit::stepEnabled() const
{
    // Both directions stay enabled at the bounds, so a step at the maximum still reaches stepBy
    // and emits Edited; a read-only field does not step.
    if (isReadOnly())
        return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

QString TDecimalSpinEdit::RangeText() const
{
    const auto bound = [this](double v) { return locale().toString(v, 'f', decimals()); };
    // A bound counts as open when it reaches the open value SetUp uses. An open integer minimum is
    // INT_MIN, below -INT_MAX, so 0 to INT_MAX reads "не меньше 0".
    const double open = decimals() == 0 ? double(INT_MAX) : kRealOpen;
    const bool hasMin = minimum() > -open;
    const bool hasMax = maximum() < open;
    if (hasMin && hasMax)
        return QStringLiteral("Допустимы значения от %1 до %2").arg(bound(minimum()), bound(maximum()));
    if (hasMin)
        return QStringLiteral("Допустимы значения не меньше %1").arg(bound(minimum()));
    if (hasMax)
        return QStringLiteral("Допустимы значения не больше %1").arg(bound(maximum()));
    return QString();
}

void TDecimalSpinEdit::ShowTip(const QString& text)
{
    m_lastTip = text;
    QToolTip::showText(mapToGlobal(QPoint(0, height())), text, this);
}

bool TDecimalSpinEdit::ExplainUnfinished(bool restoring)
{
    QString copy = text();
    int pos = 0;
    // validate works on a copy. An acceptable text returns false, so the caller goes on as usual.
    if (validate(copy, pos) == QValidator::Acceptable)
        return false;
    // value() is the last accepted value, the one the spin box puts back.
    const QString restored = restoring
        ? QStringLiteral(". Восстановлено значение ") + locale().toString(value(), 'f', decimals())
        : QString();
    // An empty field or a lone minus sign is the empty case, using EmptyTip when the owner set
    // one. Any other text is quoted, followed by the allowed range in lower case.
    if (copy.trimmed().isEmpty() || copy.trimmed() == QStringLiteral("-")) {
        ShowTip((EmptyTip.isEmpty() ? QStringLiteral("Поле не может быть пустым") : EmptyTip) + restored);
    } else {
        const QString range = RangeText();
        ShowTip(QStringLiteral("Значение %1 не принято").arg(copy.trimmed())
                + (range.isEmpty() ? QString() : QStringLiteral(": ") + range.toLower()) + restored);
    }
    return true;
}

void TDecimalSpinEdit::focusOutEvent(QFocusEvent* event)
{
    // Leaving the field puts back the last whole value: say so, and why.
    m_inFraction = false;
    // The tip is built before the base class fixes the text up, while text() still holds what the
    // user typed.
    ExplainUnfinished(true);
    qw::DecimalSpinBox::focusOutEvent(event);
}

QString TDecimalSpinEdit::CharactersTip() const
{
    return decimals() == 0 ? QStringLiteral("Вводятся только цифры и знак минус")
                           : QStringLiteral("Вводятся только цифры, знак минус и десятичный разделитель (точка или запятая)");
}

namespace {

const QString kFractionTip = QStringLiteral("Целое число: дробная часть не вводится");
const QString kDecimalsTip = QStringLiteral("Не более двух знаков после запятой");
const QString kDigitsTip = QStringLiteral("Слишком много цифр для этого поля");

QString LowerFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

} // namespace

void TDecimalSpinEdit::TakeRefusedPaste()
{
    // m_refusedText is the field's refused text with the paste in it, while the tip quotes only
    // the clipboard's text.
    const QString whole = m_refusedText.trimmed();
    const QString shown = QGuiApplication::clipboard()->text().trimmed();
    // An optional minus, integer digits, and an optional point or comma with fraction digits.
    // "abc" fails to match, and "-" or "." has no digits, so all three get the list of allowed
    // characters.
    static const QRegularExpression number(QStringLiteral("^-?(\\d*)(?:[.,](\\d*))?$"));
    const QRegularExpressionMatch m = number.match(whole);
    const QString refused = QStringLiteral("Вставленный текст «%1» не принят: ").arg(shown);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty())) {
        ShowTip(refused + LowerFirst(CharactersTip()));
        return;
    }
    // capturedStart(2) is -1 only when no separator was pasted, so even "5." is refused as a
    // fraction in an integer field.
    if (decimals() == 0 && m.capturedStart(2) >= 0) {
        ShowTip(refused + LowerFirst(kFractionTip));
        return;
    }
    QString plain = whole;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    // scale is 100 for two decimals: a pasted 36,456 becomes 3645.6, rounds to 3646 and gives
    // 36.46.
    const double scale = std::pow(10.0, decimals());
    // Half away from zero, as a person rounds a measurement.
    const double rounded = std::round(plain.toDouble() * scale) / scale;
    if (rounded < minimum() || rounded > maximum()) {
        const double open = decimals() == 0 ? double(INT_MAX) : kRealOpen;
        // A number beyond the open value is reported as too many digits, not as out of range.
        if (std::abs(rounded) > open) {
            ShowTip(kDigitsTip);
            return;
        }
        const QString range = RangeText();
        ShowTip(QStringLiteral("Значение %1 не принято").arg(shown)
                + (range.isEmpty() ? QString() : QStringLiteral(": ") + range.toLower()));
        return;
    }
    // Only an in-range paste with more fraction digits than the field holds is taken: it is
    // rounded, written as an edit, and both texts are shown.
    if (m.captured(2).size() > decimals()) {
        setValue(rounded);
        emit Edited();
        ShowTip(kDecimalsTip + QStringLiteral(": вставлено %1, записано %2").arg(shown, locale().toString(rounded, 'f', decimals())));
        return;
    }
    ShowTip(QStringLiteral("Значение %1 не принято").arg(shown));
}

void TDecimalSpinEdit::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && ExplainUnfinished(false)) {
        // The unfinished text stays for the user to correct; Enter does not reach the
        // dialog's default button with a value put back behind the user's back.
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool separatorKey = typed == QStringLiteral(".") || typed == QStringLiteral(",");
    // A whole-number field takes no separator, whichever one the workstation's language
    // would read as grouping; the digits right after it are its fraction.
    if ((decimals() == 0 && separatorKey) || (m_inFraction && !typed.isEmpty() && typed.at(0).isDigit())) {
        m_inFraction = true;
        ShowTip(kFractionTip);
        event->accept();
        return;
    }
    m_inFraction = false;
    // The text, cursor and selection before the key are kept, so that a refused key can be
    // explained by rebuilding what it would have made.
    const QString before = text();
    const int cursor = lineEdit()->cursorPosition();
    const bool selection = lineEdit()->hasSelectedText();
    m_rejected = false;
    // m_inKeyPress stops the inputRejected handler from queuing a paste check; a refused Ctrl+V is
    // answered right below instead.
    m_inKeyPress = true;
    qw::DecimalSpinBox::keyPressEvent(event);
    m_inKeyPress = false;
    if (m_rejected && event->matches(QKeySequence::Paste)) {
        TakeRefusedPaste();
        return;
    }
    // An accepted key, or a refused one without printable text such as Backspace, needs no tip.
    if (!m_rejected || typed.isEmpty() || !typed.at(0).isPrint())
        return;
    const QChar ch = typed.at(0);
    const bool separator = ch == QLatin1Char('.') || ch == QLatin1Char(',');
    if (ch.isDigit() && decimals() > 0 && !selection) {
        // After the separator with its decimals full: a digit too many there.
        const int point = before.indexOf(locale().decimalPoint());
        // With "36,45" before and two decimals, the point is at 2 and 5 - 2 - 1 = 2 decimals are
        // already full, so a digit typed after the point is one too many.
        if (point >= 0 && cursor > point && before.size() - point - 1 >= decimals()) {
            ShowTip(kDecimalsTip);
            return;
        }
    }
    if (ch.isDigit() && !selection) {
        // A number beyond what the field can hold at all has a digit too many; the range
        // is not what was wrong.
        QString attempted = before;
        attempted.insert(cursor, ch);
        attempted.replace(locale().decimalPoint(), QStringLiteral("."));
        bool ok = false;
        const double v = attempted.trimmed().toDouble(&ok);
        if (ok && std::abs(v) > (decimals() == 0 ? double(INT_MAX) : kRealOpen)) {
            ShowTip(kDigitsTip);
            return;
        }
    }
    // A refused digit or minus sign that passed the checks above is out of range. A second
    // separator and any other character get their own tips.
    if (ch.isDigit() || ch == QLatin1Char('-') || ch == locale().negativeSign().at(0))
        ShowTip(RangeText().isEmpty() ? QStringLiteral("Значение вне допустимого диапазона") : RangeText());
    else if (separator)
        ShowTip(QStringLiteral("Десятичный разделитель уже введен"));
    else
        ShowTip(CharactersTip());
}

// ---------------------------------------------------------------------------------------

TParamHolder::TParamHolder(QWidget* owner)
    : QFrame(owner)
{
}

// ---------------------------------------------------------------------------------------

TParamGroupHolder::TParamGroupHolder(QWidget* owner)
    : TParamHolder(owner)
{
    Button = new QToolButton(this);
    Button->setObjectName(QStringLiteral("Button"));
    Button->setAutoRaise(true);
    Button->setGeometry(2, 2, 60, 60);
    Button->setIconSize(QSize(52, 52));
    // The panel is the 60-pixel button plus 22 pixels below it, where paintEvent draws the image.
    setFixedHeight(Button->height() + 22);

    CaptionText = new QLabel(this);
    CaptionText->setObjectName(QStringLiteral("CaptionText"));
    CaptionText->setTextFormat(Qt::PlainText);
    CaptionText->setWordWrap(true);
    CaptionText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    CaptionText->move(Button->x() + Button->width() + 2, Button->y());
    // Image 3 is drawn until the owner sets another; nothing is drawn while Images is unset or has
    // no such index.
    ImageIndex = 3;
}

void TParamGroupHolder::SetImages(const QVector<QPixmap>* images)
{
    // Only the pointer is kept, so the vector must outlive the panel or be replaced first.
    if (images == Images)
        return;
    Images = images;
    update();
}

void TParamGroupHolder::paintEvent(QPaintEvent* event)
{
    TParamHolder::paintEvent(event);
    // The caption widens with the panel.
    const int left = CaptionText->x();
    // The caption is fitted on each paint, so it follows width changes with no resize handler. It
    // keeps 2 pixels clear on the right and 4 at the bottom.
    CaptionText->setGeometry(left, CaptionText->y(), width() - (left + 2), height() - 4);
    if (Images && ImageIndex < Images->size()) {
        QPainter p(this);
        p.drawPixmap(Button->x(), Button->y() + Button->height() + 2, Images->at(ImageIndex));
    }
}

// ---------------------------------------------------------------------------------------

TDatePicker::TDatePicker(QWidget* parent)
    : QWidget(parent)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    TickBox = new QCheckBox(this);
    TickBox->setObjectName(QStringLiteral("TickBox"));
    // The tick starts checked and the date at today. A toggle or a new date each emits Change
    // once.
    TickBox->setChecked(true);
    DateEdit = new QDateEdit(QDate::currentDate(), this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setCalendarPopup(true);
    qw::TakeWheelOnlyWithFocus(DateEdit);
    // Place later replaces this short format with "d MMM yyyy".
    DateEdit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    lay->addWidget(TickBox);
    lay->addWidget(DateEdit, 1);
    DateEdit->setEnabled(true);
    connect(TickBox, &QCheckBox::toggled, this, [this] { emit Change(); });
    connect(DateEdit, &QDateEdit::dateChanged, this, [this] { emit Change(); });
}

bool TDatePicker::Checked() const { return TickBox->isChecked(); }
void TDatePicker::SetChecked(bool on) { TickBox->setChecked(on); }
QDate TDatePicker::Date() const { return DateEdit->date(); }
void TDatePicker::SetDate(const QDate& date) { DateEdit->setDate(date); }

void TDatePicker::SetDisplayFormat(const QString& format)
{
    DateEdit->setDisplayFormat(format);
}

// ---------------------------------------------------------------------------------------

TSimpleParamHolder::TSimpleParamHolder(QWidget* owner)
    : TParamHolder(owner)
{
    setFixedHeight(100);
    setMinimumWidth(120);

    StatusImage = new QLabel(this);
    StatusImage->setObjectName(QStringLiteral("StatusImage"));
    StatusImage->setGeometry(kMarkLeft, 5, 10, 10);
    // Status 3 means no mark yet. SetStatus skips an equal status, so the first real status always
    // draws the pixmap, and DatePickerChange ignores changes until then.
    Status = 3;

    CaptionLabel = new QLabel(this);
    CaptionLabel->setObjectName(QStringLiteral("CaptionLabel"));
    CaptionLabel->setTextFormat(Qt::PlainText);
    CaptionLabel->setWordWrap(true);
    CaptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f = CaptionLabel->font();
    f.setBold(true);
    CaptionLabel->setFont(f);
    // The caption is two lines high at 40 pixels, which kEditorTop leaves room for.
    CaptionLabel->setGeometry(kTextLeft, 5, 200, 40);

    HintText = new QLabel(this);
    HintText->setObjectName(QStringLiteral("HintText"));
    HintText->setTextFormat(Qt::PlainText);
    // The hint sits 4 pixels under the editor row, at 49 + 22 + 4 = 75.
    HintText->setGeometry(kTextLeft, kEditorTop + kEditorHeight + 4, 200, 20);

    ChangedBox = new QCheckBox(this);
    ChangedBox->setObjectName(QStringLiteral("ChangedBox"));
    ChangedBox->setChecked(false);
    connect(ChangedBox, &QCheckBox::toggled, this, &TSimpleParamHolder::ChangedBoxClick);

    DatePicker = new TDatePicker(this);
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    connect(DatePicker, &TDatePicker::Change, this, &TSimpleParamHolder::DatePickerChange);

    Cleared = false;
    HasValue = false;
    IsNew = true;
}

QColor TSimpleParamHolder::StatusColor(std::uint8_t status)
{
    // 0 green (stored), 1 yellow (edited), 2 red (empty); 3 and any other value grey.
    switch (status) {
    case 0: return QColor(0x00, 0x80, 0x00);
    case 1: return QColor(0xFF, 0xFF, 0x00);
    case 2: return QColor(0xFF, 0x00, 0x00);
    default: return QColor(0x80, 0x80, 0x80);
    }
}

void TSimpleParamHolder::SetStatus(std::uint8_t status)
{
    if (status == Status)
        return;
    Status = status;
    QPixmap pm(10, 10);
    // The pixmap takes the panel's background, so the corners outside the dot match it. The
    // coloured dot is one pixel smaller than the black one under it, which leaves a dark rim on
    // the lower right.
    pm.fill(palette().color(backgroundRole()));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawEllipse(0, 0, 9, 9);
    const QColor c = StatusColor(status);
    p.setPen(c);
    p.setBrush(c);
    p.drawEllipse(0, 0, 8, 8);
    p.end();
    StatusImage->setPixmap(pm);
}

void TSimpleParamHolder::SetParamName(const QString& name)
{
    ParamName = name;
    // A note, when set, goes on a second caption line. SetCaptionNote applies the name again, so
    // the two calls may come in either order.
    CaptionLabel->setText(CaptionNote.isEmpty() ? name : name + QLatin1Char('\n') + CaptionNote);
}

void TSimpleParamHolder::SetCaptionNote(const QString& note)
{
    CaptionNote = note;
    SetParamName(ParamName);
}

void TSimpleParamHolder::SetRefused(bool flag)
{
    Refused = flag;
    QPalette pal = CaptionLabel->palette();
    // A refused panel shows its caption in dark red; clearing the flag takes the panel's own text
    // colour back.
    pal.setColor(QPalette::WindowText, flag ? QColor(0xC0, 0x00, 0x00) : palette().color(QPalette::WindowText));
    CaptionLabel->setPalette(pal);
}

void TSimpleParamHolder::SetCleared(bool flag)
{
    if (flag == Cleared)
        return;
    Cleared = flag;
    QFont f = CaptionLabel->font();
    // A cleared panel's caption is struck through; an unchanged flag returns early and leaves the
    // font alone.
    f.setStrikeOut(flag);
    CaptionLabel->setFont(f);
}

void TSimpleParamHolder::SetHasValue(bool flag)
{
    // Only the flag changes; the mark follows at the next RecomputeStatus or SetStatus.
    HasValue = flag;
}

void TSimpleParamHolder::RecomputeStatus()
{
    // Yellow needs both the changed box and the date tick, so unticking the date of an edited
    // panel falls back to green or red by HasValue.
    if (ChangedBox->isChecked() && DatePicker->Checked())
        SetStatus(1);
    else if (HasValue)
        SetStatus(0);
    else
        SetStatus(2);
}

void TSimpleParamHolder::ChangedBoxClick()
{
    RecomputeStatus();
}

void TSimpleParamHolder::DatePickerChange()
{
    // Only a panel the loader has given a status reacts: before that there is no mark.
    if (Status != 3)
        RecomputeStatus();
}

void TSimpleParamHolder::ValueEdited()
{
    if (Refused)
        SetRefused(false);
    // Both boxes are ticked before the status is recomputed, so any edit ends yellow.
    ChangedBox->setChecked(true);
    DatePicker->SetChecked(true);
    RecomputeStatus();
}

void TSimpleParamHolder::Place(int top)
{
    move(x(), top);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    DatePicker->SetDisplayFormat(QStringLiteral("d MMM yyyy"));
    // resizeEvent is called with nullptr to fit the caption and hint to the current width; the
    // base handler is skipped then.
    resizeEvent(nullptr);
}

void TSimpleParamHolder::resizeEvent(QResizeEvent* event)
{
    if (event)
        TParamHolder::resizeEvent(event);
    // The texts run 15 pixels short of the panel's width, never narrower than 50.
    const int w = qMax(50, width() - 15);
    CaptionLabel->resize(w, CaptionLabel->height());
    HintText->resize(w, HintText->height());
}

void TSimpleParamHolder::LayoutRow(QWidget* editor, int editorWidth)
{
    editor->setGeometry(CaptionLabel->x(), kEditorTop, editorWidth, kEditorHeight);
    // Each kind puts the date picker at kPickerLeft, so the dates line up across panels whatever
    // the editor's width. The changed box gets its text before its size hint is read, so it is
    // exactly as wide as the text, 5 pixels after the picker.
    DatePicker->setGeometry(kPickerLeft, kEditorTop, kPickerWidth, kEditorHeight);
    ChangedBox->setText(QStringLiteral("Параметр изменен"));
    ChangedBox->setGeometry(kPickerLeft + kPickerWidth + 5, kEditorTop, ChangedBox->sizeHint().width(), kEditorHeight);
}

// ---------------------------------------------------------------------------------------

TValuedParamHolder::TValuedParamHolder(QWidget* owner)
    : TSimpleParamHolder(owner)
{
    SpinEdit = new TDecimalSpinEdit(this);
    SpinEdit->setObjectName(QStringLiteral("SpinEdit"));
    SpinEdit->setKeyboardTracking(true);
    qw::TakeWheelOnlyWithFocus(SpinEdit);
    LayoutRow(SpinEdit, 100);
    // The editor starts as an open integer field at 0; CreateValued calls SetUp again with the
    // real kind and bounds.
    SetUp(ValueType::Integer, QVariant(), QVariant());
    // valueChanged and Edited can both fire for one step. ValueEdited only ticks boxes and
    // recomputes, so the second call changes nothing more.
    connect(SpinEdit, &QDoubleSpinBox::valueChanged, this, [this] { ValueEdited(); });
    connect(SpinEdit, &TDecimalSpinEdit::Edited, this, [this] { ValueEdited(); });
}

void TValuedParamHolder::SetUp(ValueType type, const QVariant& minimum, const QVariant& maximum)
{
    // Signals are blocked, so the new range and the reset to the empty value do not count as user
    // edits.
    const QSignalBlocker block(SpinEdit);
    m_type = type;
    m_hasMin = minimum.isValid() && !minimum.isNull();
    m_hasMax = maximum.isValid() && !maximum.isNull();
    const double open = type == ValueType::Integer ? double(INT_MAX) : kRealOpen;
    double lo = m_hasMin ? minimum.toDouble() : -open;
    double hi = m_hasMax ? maximum.toDouble() : open;
    if (type == ValueType::Integer) {
        SpinEdit->setDecimals(0);
        SpinEdit->setSingleStep(1);
        // Integer bounds round inward, so 1.5 to 7.8 becomes 2 to 7; an open minimum is INT_MIN
        // and an open maximum stays INT_MAX.
        lo = m_hasMin ? std::ceil(lo) : double(INT_MIN);
        hi = std::floor(hi);
    } else {
        SpinEdit->setDecimals(2);
        SpinEdit->setSingleStep(0.1);
    }
    SpinEdit->setRange(lo, hi);
    SpinEdit->setValue(EmptyValue());
}

double TValuedParamHolder::EmptyValue() const
{
    // An empty panel shows its minimum when there is one, otherwise 0 held inside the range, so a
    // maximum of -3 alone gives -3.
    if (m_hasMin)
        return SpinEdit->minimum();
    return qBound(SpinEdit->minimum(), 0.0, SpinEdit->maximum());
}

void TValuedParamHolder::SetValue(double value)
{
    // A loaded value is set with signals blocked, so it is not taken as an edit.
    const QSignalBlocker block(SpinEdit);
    SpinEdit->setValue(value);
}

double TValuedParamHolder::Value() const
{
    return SpinEdit->value();
}

// ---------------------------------------------------------------------------------------

TEnumParamHolder::TEnumParamHolder(QWidget* owner)
    : TSimpleParamHolder(owner)
{
    // The caption starts 100 wide; resizeEvent widens it with the panel.
    CaptionLabel->resize(100, 40);
    ComboBox = new QComboBox(this);
    ComboBox->setObjectName(QStringLiteral("ComboBox"));
    ComboBox->setEditable(false);
    qw::TakeWheelOnlyWithFocus(ComboBox);
    LayoutRow(ComboBox, 200);
    // activated fires only on the user's choice, not on SetItemIndex, so only the user marks the
    // panel edited.
    connect(ComboBox, &QComboBox::activated, this, [this] { ValueEdited(); });
}

void TEnumParamHolder::AddEnum(int id, int value, const QString& text)
{
    const QSignalBlocker block(ComboBox);
    // Each item carries its id and integer value as a TEnumObj in its data; signals are blocked
    // while the list fills.
    ComboBox->addItem(text, QVariant::fromValue(TEnumObj{id, value}));
}

int TEnumParamHolder::EnumIdAt(int index) const
{
    // -1 when no item is chosen or the index lies outside the list.
    if (index < 0 || ComboBox->count() == 0 || index >= ComboBox->count())
        return -1;
    return ComboBox->itemData(index).value<TEnumObj>().Id;
}

int TEnumParamHolder::EnumValueAt(int index) const
{
    // 0 for an index outside the list.
    if (index < 0 || index >= ComboBox->count())
        return 0;
    return ComboBox->itemData(index).value<TEnumObj>().Value;
}

void TEnumParamHolder::SetItemIndex(int index)
{
    const QSignalBlocker block(ComboBox);
    ComboBox->setCurrentIndex(index);
}

// ---------------------------------------------------------------------------------------

TStrParamHolder::TStrParamHolder(QWidget* owner)
    : TSimpleParamHolder(owner)
{
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    LayoutRow(Edit, 200);
    // textEdited fires only for the user's typing and pasting, not for SetText.
    connect(Edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString clean = HealthRules::CellText(text);
        if (clean != text) {
            // A spreadsheet cell pasted whole: what it leaves is the cell's text.
            const int cursor = int(HealthRules::CellText(text.left(Edit->cursorPosition())).size());
            const QSignalBlocker block(Edit);
            Edit->setText(clean);
            Edit->setCursorPosition(std::clamp(cursor, 0, int(clean.size())));
        }
        ValueEdited();
    });
}

void TStrParamHolder::SetText(const QString& text)
{
    const QSignalBlocker block(Edit);
    Edit->setText(text);
}
