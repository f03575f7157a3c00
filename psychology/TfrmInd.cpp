/*
 * Builds the pupil results page and keeps its widgets in step with the current row of DM->ibqRes.
 * The constructor lays out three stage columns of blocks plus a note box, and registers every
 * field under its column name in m_edits, m_flags, m_blocks and m_dates. LoadRow walks those maps
 * to fill the widgets, with m_loading set so their change signals write nothing back. User changes
 * first call BeginEdit, which puts the row in edit mode, and then write to the row. Line edits are
 * checked on focus-out (eventFilter, then FieldExit), which scores the value, writes the derived
 * columns, reloads the page and recolours fields. resizeEvent moves the note box between its own
 * column and a place under the middle of the year.
 */
#include "psychology/TfrmInd.h"

#include "platform/ui/Messages.h"
#include "psychology/DiagWindows.h"
#include "psychology/ResultScoring.h"
#include "psychology/ResultViews.h"
#include "psychology/TDM.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QStyle>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Minimum date of every date edit. At its minimum a QDateEdit shows specialValueText, here a
// blank, so this date stands for an empty column: LoadRow shows it for null and the dateChanged
// handler writes null for it.
const QDate kNoDate(1900, 1, 1);

QGroupBox* stageGroup(const QString& title, QWidget* parent)
{
    auto* g = new QGroupBox(title, parent);
    // Only the stage's own title is bold, not what the group holds.
    g->setObjectName(QStringLiteral("stage"));
    // The selector matches only boxes named "stage". A style sheet also reaches a widget's
    // children, so without the selector every block and field inside would turn bold.
    g->setStyleSheet(QStringLiteral("QGroupBox#stage { font-weight: bold; }"));
    return g;
}

// Block boxes take names such as "gbB1"; the name is also how a block is told apart from a stage
// box, which stageGroup names "stage".
QGroupBox* blockGroup(const char* name, const QString& title, QWidget* parent)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

} // namespace

// The steps run in order: widgets are created and registered, the columns arranged, signals
// connected, and LoadRow comes last so the page opens on the current row.
TfrmInd::TfrmInd(QWidget* owner)
    : QWidget(owner)
{
    setObjectName(QStringLiteral("frmInd"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);

    auto* top = new QHBoxLayout;
    lb = new QLabel(QStringLiteral("Индивидуальные результаты ученика"), this);
    lb->setObjectName(QStringLiteral("lb"));
    dbName = new QLabel(this);
    dbName->setObjectName(QStringLiteral("dbName"));
    dbName->setTextFormat(Qt::PlainText);
    QFont big = lb->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    lb->setFont(big);
    dbName->setFont(big);
    top->addWidget(lb);
    top->addSpacing(12);
    top->addWidget(dbName, 1);
    root->addLayout(top);

    m_columns = new QHBoxLayout;
    root->addLayout(m_columns, 1);

    // Start of the year: readiness for school.
    QGroupBox* gStart = m_stages[0] = stageGroup(QStringLiteral(" Начало года (сентябрь) "), this);
    auto* lStart = new QVBoxLayout(gStart);
    // The date row sits at the top of the stage and writes column "D1".
    dbeD1 = addDate(lStart, QStringLiteral("D1"));
    gbS = blockGroup("gbS", QStringLiteral(" Готовность "), gStart);
    auto* lS = new QVBoxLayout(gbS);
    // The box is registered with gbS, so ticking it disables every other direct child of gbS,
    // including the edits below it.
    dbeSN = addNoData(gbS, lS, QStringLiteral("SN"));
    auto* fS = new QFormLayout;
    lS->addLayout(fS);
    addEdit(fS, QStringLiteral("S1"), QStringLiteral("Бусы по Венгеру"));
    addEdit(fS, QStringLiteral("S2"), QStringLiteral("4-й лишний"));
    addEdit(fS, QStringLiteral("S3"), QStringLiteral("Рисунок человека"));
    addEdit(fS, QStringLiteral("S4"), QStringLiteral("Зеркало (имя)"));
    addEdit(fS, QStringLiteral("S5"), QStringLiteral("Фраза"));
    addEdit(fS, QStringLiteral("S6"), QStringLiteral("Бусы-2"));
    // The sum is read-only: it takes no focus and has no event filter, so it changes only when
    // LoadRow shows the value that scoring derived.
    addEdit(fS, QStringLiteral("S"), QStringLiteral("Сумма"), true);
    lStart->addWidget(gbS);
    lStart->addStretch();
    m_columns->addWidget(gStart);

    // Middle of the year: stage 1 of motivation and anxiety.
    QGroupBox* gMid = m_stages[1] = stageGroup(QStringLiteral(" Середина года (ноябрь - декабрь) "), this);
    auto* lMid = new QVBoxLayout(gMid);
    dbeD3 = addDate(lMid, QStringLiteral("D3"));
    const QString answersA = QStringLiteral("Ответы \"А\"");
    const QString answersB = QStringLiteral("Ответы \"Б\"");
    // Builds a motivation block for stage k, with flag "BN<k>" and edits "BA<k>" and "BB<k>". The
    // chart button is made only when a slot for it is given. It starts disabled, and EnableBlock
    // switches it on with the rest of the block, because the form layout makes it a direct child
    // of g.
    auto motivation = [&](const char* group, int k, QCheckBox** box, QToolButton** chart) {
        QGroupBox* g = blockGroup(group, QStringLiteral(" Мотивация "), gMid);
        auto* l = new QVBoxLayout(g);
        *box = addNoData(g, l, QStringLiteral("BN%1").arg(k));
        auto* f = new QFormLayout;
        l->addLayout(f);
        addEdit(f, QStringLiteral("BA%1").arg(k), answersA);
        addEdit(f, QStringLiteral("BB%1").arg(k), answersB);
        if (chart) {
            *chart = new QToolButton(g);
            (*chart)->setObjectName(QStringLiteral("btnMotiv"));
            (*chart)->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
            (*chart)->setToolTip(QStringLiteral("Динамика изменения"));
            (*chart)->setEnabled(false);
            f->addRow(QString(), *chart);
        }
        return g;
    };
    // Builds an anxiety block for stage k: flag "TN<k>", edit "TE<k>", a read-only label for
    // "TIT<k>" and a frame named "sTIT<k>". ColorShape finds the frame by that name and paints it
    // by the column's category code.
    auto anxiety = [&](const char* group, int k, QCheckBox** box, QLabel** index, QFrame** shape,
                       QToolButton** chart) {
        QGroupBox* g = blockGroup(group, QStringLiteral(" Тревожность "), gMid);
        auto* l = new QVBoxLayout(g);
        *box = addNoData(g, l, QStringLiteral("TN%1").arg(k));
        auto* f = new QFormLayout;
        l->addLayout(f);
        addEdit(f, QStringLiteral("TE%1").arg(k), QStringLiteral("Общая тревож."));
        auto* row = new QHBoxLayout;
        *index = new QLabel(g);
        (*index)->setObjectName(QStringLiteral("dbtTIT%1").arg(k));
        (*index)->setMinimumWidth(28);
        (*index)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        *shape = new QFrame(g);
        (*shape)->setObjectName(QStringLiteral("sTIT%1").arg(k));
        (*shape)->setFrameShape(QFrame::Box);
        (*shape)->setFixedSize(18, 18);
        (*shape)->setAutoFillBackground(true);
        row->addWidget(*index);
        row->addWidget(new QLabel(QStringLiteral("%"), g));
        row->addWidget(*shape);
        if (chart) {
            *chart = new QToolButton(g);
            (*chart)->setObjectName(QStringLiteral("btnTrev"));
            (*chart)->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
            (*chart)->setToolTip(QStringLiteral("Динамика изменения"));
            (*chart)->setEnabled(false);
            row->addWidget(*chart);
        }
        row->addStretch();
        f->addRow(QStringLiteral("Индекс тревож."), row);
        return g;
    };
    // Stage-1 blocks get no chart button.
    gbB1 = motivation("gbB1", 1, &dbeBN1, nullptr);
    gbT1 = anxiety("gbT1", 1, &dbeTN1, &dbtTIT1, &sTIT1, nullptr);
    lMid->addWidget(gbB1);
    lMid->addWidget(gbT1);
    lMid->addStretch();
    // Holds the middle stage and, on a narrow page, the note box beneath it.
    m_midColumn = new QVBoxLayout;
    m_midColumn->addWidget(gMid, 1);
    m_columns->addLayout(m_midColumn);

    // End of the year: stage 2 of every block.
    QGroupBox* gEnd = m_stages[2] = stageGroup(QStringLiteral(" Конец года (май) "), this);
    auto* lEnd = new QVBoxLayout(gEnd);
    dbeD4 = addDate(lEnd, QStringLiteral("D4"));
    auto* grid = new QGridLayout;
    lEnd->addLayout(grid);
    gbB2 = motivation("gbB2", 2, &dbeBN2, &btnMotiv);
    gbT2 = anxiety("gbT2", 2, &dbeTN2, &dbtTIT2, &sTIT2, &btnTrev);
    // The builders parent their boxes to gMid; these two move to the end-of-year stage before they
    // go into its grid.
    gbB2->setParent(gEnd);
    gbT2->setParent(gEnd);
    // Builds a block with a "Нет данных" flag and one edit for each (column, label) pair, in the
    // order given.
    auto simple = [&](const char* group, const QString& title, const QString& flag,
                      std::initializer_list<std::pair<const char*, QString>> fields, QCheckBox** box) {
        QGroupBox* g = blockGroup(group, title, gEnd);
        auto* l = new QVBoxLayout(g);
        *box = addNoData(g, l, flag);
        auto* f = new QFormLayout;
        l->addLayout(f);
        for (const auto& [column, label] : fields)
            addEdit(f, QString::fromLatin1(column), label);
        return g;
    };
    gbV2 = simple("gbV2", QStringLiteral(" Внимание "), QStringLiteral("VN2"),
                  {{"VO2", QStringLiteral("Объем")}, {"VK2", QStringLiteral("Концентрация")}}, &dbeVN2);
    gbP2 = simple("gbP2", QStringLiteral(" Память "), QStringLiteral("PN2"),
                  {{"PZ2", QStringLiteral("Объем зрительной")}, {"PS2", QStringLiteral("Объем слуховой")}}, &dbePN2);
    gbMS2 = simple("gbMS2", QStringLiteral(" Мышление "), QStringLiteral("MSN2"),
                   {{"MS21", QStringLiteral("1 субтест")},
                    {"MS22", QStringLiteral("2 субтест")},
                    {"MS23", QStringLiteral("3 субтест")},
                    {"MS24", QStringLiteral("4 субтест")}},
                   &dbeMSN2);
    // Item 0 of the block's layout is the flag box and item 1 the form that simple adds, so this
    // read-only sum lands last in the thinking block's form. Changing that order in simple would
    // make the cast yield null.
    addEdit(qobject_cast<QFormLayout*>(gbMS2->layout()->itemAt(1)->layout()), QStringLiteral("MS2"),
            QStringLiteral("Сумма"), true);
    gbS2 = simple("gbS2", QStringLiteral(" Самооценка "), QStringLiteral("SN2"),
                  {{"S21", QStringLiteral("Здоровье")},
                   {"S22", QStringLiteral("Умственное разв.")},
                   {"S23", QStringLiteral("Характер")},
                   {"S24", QStringLiteral("Счастье")}},
                  &dbeSN2);
    grid->addWidget(gbB2, 0, 0);
    grid->addWidget(gbT2, 0, 1);
    grid->addWidget(gbV2, 1, 0);
    grid->addWidget(gbP2, 1, 1);
    grid->addWidget(gbMS2, 2, 0);
    grid->addWidget(gbS2, 2, 1);
    lEnd->addStretch();
    m_columns->addWidget(gEnd);

    QGroupBox* gInfo = m_stages[3] = stageGroup(QStringLiteral(" Дополнительная информация "), this);
    auto* lInfo = new QVBoxLayout(gInfo);
    dbmINFO = new QPlainTextEdit(gInfo);
    dbmINFO->setObjectName(QStringLiteral("dbmINFO"));
    dbmINFO->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lInfo->addWidget(dbmINFO);
    // The box first joins the row of columns, so ArrangeColumns(false) finds it there and moves it
    // under the middle stage; were it elsewhere, that call would return at once.
    m_columns->addWidget(gInfo, 1);
    // The page opens with the information under the middle of the year, the arrangement
    // that fits any screen; it goes to its own column once the page is wide enough.
    ArrangeColumns(false);
    // Ignored while LoadRow or RefuseLongNote sets the text. An over-long note is undone.
    // Otherwise the text is remembered as accepted and written to "INFO" once the row is in edit
    // mode.
    connect(dbmINFO, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        const QString text = dbmINFO->toPlainText();
        if (text.size() > TDM::InfoLength) {
            RefuseLongNote(text.size());
            return;
        }
        m_info = text;
        if (!BeginEdit())
            return;
        DM->ibqRes.setValue(QStringLiteral("INFO"), text);
    });
    connect(btnMotiv, &QToolButton::clicked, this, &TfrmInd::btnMotivClick);
    connect(btnTrev, &QToolButton::clicked, this, &TfrmInd::btnTrevClick);

    // The page opens filled from the current row, or empty and disabled when there is none.
    LoadRow();
}

// Sum of the four boxes' minimum widths, plus the root layout's left and right margins, plus three
// gaps between four items. Example: margins 4+4, spacing 6, boxes 250, 300, 500 and 200 give
// 8+18+1250 = 1276.
int TfrmInd::ColumnsWidth() const
{
    const QMargins m = layout()->contentsMargins();
    int width = m.left() + m.right() + 3 * m_columns->spacing();
    for (const QGroupBox* g : m_stages)
        width += g->minimumSizeHint().width();
    return width;
}

// The note box sitting in m_columns means side by side, so a call asking for the current
// arrangement does nothing. Side by side, the middle stage fills its column's height and the note
// takes the spare width. On a narrow page, the note takes the spare height under the middle stage
// and the middle column takes the spare width.
void TfrmInd::ArrangeColumns(bool sideBySide)
{
    QGroupBox* gMid = m_stages[1];
    QGroupBox* gInfo = m_stages[3];
    if (sideBySide == (m_columns->indexOf(gInfo) >= 0))
        return;
    if (sideBySide) {
        m_midColumn->removeWidget(gInfo);
        m_midColumn->setStretchFactor(gMid, 1);
        m_columns->setStretchFactor(m_midColumn, 0);
        m_columns->addWidget(gInfo, 1);
    } else {
        m_columns->removeWidget(gInfo);
        m_midColumn->addWidget(gInfo, 1);
        m_midColumn->setStretchFactor(gMid, 0);
        m_columns->setStretchFactor(m_midColumn, 1);
    }
}

void TfrmInd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The arrangement is chosen afresh on every resize.
    ArrangeColumns(event->size().width() >= ColumnsWidth());
}

// Reads the row buffer, so charts show values typed but not yet posted; with no open, non-empty
// row each column reads as null.
QVariant TfrmInd::CurrentValue(const QString& column) const
{
    return DM->ibqRes.isOpen() && !DM->ibqRes.isEmpty() ? DM->ibqRes.value(column) : QVariant();
}

void TfrmInd::btnMotivClick()
{
    DiagWindows::ShowChart(ResultViews::motivationChart([this](const QString& c) { return CurrentValue(c); }), this);
}

void TfrmInd::btnTrevClick()
{
    DiagWindows::ShowChart(ResultViews::anxietyChart([this](const QString& c) { return CurrentValue(c); }), this);
}

// The object name "dbe"+column is what ColorEdit looks up. Read-only fields take no focus and get
// no event filter, so focus never reaches FieldExit through them. Editable fields get a focus-out
// filter, and user typing (textEdited, not setText) puts the row in edit mode, which is what makes
// Editing() true when the field is left.
QLineEdit* TfrmInd::addEdit(QFormLayout* form, const QString& column, const QString& label, bool readOnly)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("dbe") + column);
    e->setFixedWidth(64);
    e->setReadOnly(readOnly);
    e->setAutoFillBackground(true);
    if (readOnly)
        e->setFocusPolicy(Qt::NoFocus);
    form->addRow(label, e);
    m_edits.insert(column, e);
    if (!readOnly) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this] {
            if (!m_loading)
                BeginEdit();
        });
    }
    return e;
}

// Records the flag's column and its block; clicked fires only on user action, not on LoadRow's
// setChecked.
QCheckBox* TfrmInd::addNoData(QGroupBox* group, QVBoxLayout* layout, const QString& column)
{
    auto* box = new QCheckBox(QStringLiteral("Нет данных"), group);
    box->setObjectName(QStringLiteral("dbe") + column);
    layout->addWidget(box);
    m_flags.insert(box, column);
    m_blocks.insert(box, group);
    connect(box, &QCheckBox::clicked, this, [this, box] { NoDataClick(box); });
    return box;
}

// The edit starts at the blank date before its handler is connected, so building the page writes
// nothing.
QDateEdit* TfrmInd::addDate(QVBoxLayout* layout, const QString& column)
{
    auto* row = new QHBoxLayout;
    auto* d = new QDateEdit(this);
    d->setObjectName(QStringLiteral("dbe") + column);
    d->setCalendarPopup(true);
    d->setMinimumDate(kNoDate);
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setDate(kNoDate);
    row->addWidget(new QLabel(QStringLiteral("Дата тестирования"), this));
    row->addWidget(d);
    row->addStretch();
    layout->addLayout(row);
    m_dates.insert(d, column);
    connect(d, &QDateEdit::dateChanged, this, [this, d, column](const QDate& date) {
        if (m_loading || !BeginEdit())
            return;
        if (date <= kNoDate) {
            DM->ibqRes.setValue(column, QVariant());
            return;
        }
        // Only the date part changes; the stored time of day is kept. Example: stored 12.05 10:30,
        // picking 14.05 writes 14.05 10:30. A null column gets midnight.
        const QVariant old = DM->ibqRes.value(column);
        const QTime time = old.isNull() ? QTime(0, 0) : old.toDateTime().time();
        DM->ibqRes.setValue(column, QDateTime(date, time));
    });
    return d;
}

// True only in Edit or Insert state, which BeginEdit or typing brings about; until then FieldExit
// checks nothing.
bool TfrmInd::Editing() const
{
    return DM && DM->ibqRes.isOpen()
        && (DM->ibqRes.state() == qw::Query::State::Edit || DM->ibqRes.state() == qw::Query::State::Insert);
}

// Every write path calls this first; without an open, non-empty row it refuses, and callers then
// write nothing.
bool TfrmInd::BeginEdit()
{
    if (!DM || !DM->ibqRes.isOpen() || DM->ibqRes.isEmpty())
        return false;
    DM->ibqRes.edit();
    return true;
}

// m_loading spans every setter below, so the setters' signals do not write back into the row.
void TfrmInd::LoadRow()
{
    m_loading = true;
    const bool hasRow = DM && DM->ibqRes.isOpen() && !DM->ibqRes.isEmpty();
    auto value = [&](const QString& c) { return hasRow ? DM->ibqRes.value(c) : QVariant(); };
    dbName->setText(DM && DM->ibqSpisokKlassa.isOpen() && !DM->ibqSpisokKlassa.isEmpty()
                        ? DM->ibqSpisokKlassa.asString(QStringLiteral("NAME"))
                        : QString());
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        it.value()->setText(ResultScoring::formatValue(value(it.key())));
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it) {
        const QVariant v = value(it.value());
        it.key()->setDate(v.isNull() ? kNoDate : v.toDateTime().date());
        it.key()->setEnabled(hasRow);
    }
    for (auto it = m_flags.cbegin(); it != m_flags.cend(); ++it) {
        const QVariant v = value(it.value());
        // Only the text "1" ticks the box; null, "0" or anything else leaves it clear.
        it.key()->setChecked(!v.isNull() && v.toString() == u"1");
        it.key()->setEnabled(hasRow);
        // Called after the box's own enabled state is set, so with no row the whole block is
        // disabled too.
        EnableBlock(it.key());
    }
    dbtTIT1->setText(ResultScoring::formatValue(value(QStringLiteral("TIT1"))));
    dbtTIT2->setText(ResultScoring::formatValue(value(QStringLiteral("TIT2"))));
    m_info = value(QStringLiteral("INFO")).toString();
    dbmINFO->setPlainText(m_info);
    // The note is edited only when there is a row to hold it.
    dbmINFO->setEnabled(hasRow);
    m_loading = false;
}

// The column would refuse the whole row with the note: the change that makes the note too
// long is taken back instead, everything else typed stays, and the user is told.
void TfrmInd::RefuseLongNote(int length)
{
    // The cursor sits just past the change, so subtracting the characters added gives the place
    // where the change began. Example: a 30-character note, 12 pasted at position 5, gives length
    // 42 and cursor 17, so at = 17 − 12 = 5. The clamp keeps it inside the restored text.
    const int at = dbmINFO->textCursor().position() - int(length - m_info.size());
    // Keeps setPlainText from running the textChanged handler again.
    m_loading = true;
    dbmINFO->setPlainText(m_info);
    QTextCursor cursor = dbmINFO->textCursor();
    cursor.setPosition(std::clamp(at, 0, int(m_info.size())));
    dbmINFO->setTextCursor(cursor);
    m_loading = false;
    qw::Messages::showMessage(QStringLiteral("Дополнительная информация вмещает не более %1 знаков, а с этим "
                                             "изменением в ней было бы %2. Изменение не внесено.")
                                  .arg(TDM::InfoLength)
                                  .arg(length));
}

// Blocks without a registered group are left alone.
void TfrmInd::EnableBlock(QCheckBox* box)
{
    QGroupBox* group = m_blocks.value(box);
    if (!group)
        return;
    // A disabled box, meaning no row, switches its block off as a ticked one does.
    const bool on = box->isEnabled() && !box->isChecked();
    // Layouts reparent their widgets to the group, so edits, labels and chart buttons are direct
    // children. The box itself is skipped so it can still be unticked.
    for (QWidget* w : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w != box)
            w->setEnabled(on);
    }
}

void TfrmInd::NoDataClick(QCheckBox* box)
{
    if (m_loading)
        return;
    // Without a row the click is undone by showing the row again.
    if (!BeginEdit()) {
        LoadRow();
        return;
    }
    // Stored as "1" or "0", the text LoadRow reads back.
    DM->ibqRes.setValue(m_flags.value(box), box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    EnableBlock(box);
}

void TfrmInd::ColorEdit(const QString& Name)
{
    // Fields are found by object name: "dbe" plus the column, as addEdit names them.
    QLineEdit* e = findChild<QLineEdit*>(QStringLiteral("dbe") + Name);
    if (!e)
        return;
    const QColor window = QApplication::palette().color(QPalette::Base);
    const bool hasRow = DM && DM->ibqRes.isOpen() && !DM->ibqRes.isEmpty();
    // The code sits in the column's name plus "C" (e.g. "BA1C"); the edit's normal base colour is
    // passed along with it.
    const QColor c =
        ResultScoring::categoryColor(hasRow ? DM->ibqRes.value(Name + QLatin1Char('C')) : QVariant(), window);
    // A disabled block keeps the disabled look.
    QPalette p = e->palette();
    p.setColor(QPalette::Active, QPalette::Base, c);
    p.setColor(QPalette::Inactive, QPalette::Base, c);
    e->setPalette(p);
}

void TfrmInd::ColorShape(const QString& Name)
{
    QFrame* s = findChild<QFrame*>(QStringLiteral("s") + Name);
    if (!s)
        return;
    // The frame fills its background with the Window role, so that role takes the colour, with the
    // button face passed as the normal colour.
    const QColor face = QApplication::palette().color(QPalette::Button);
    const bool hasRow = DM && DM->ibqRes.isOpen() && !DM->ibqRes.isEmpty();
    const QColor c =
        ResultScoring::categoryColor(hasRow ? DM->ibqRes.value(Name + QLatin1Char('C')) : QVariant(), face);
    QPalette p = s->palette();
    p.setColor(QPalette::Active, QPalette::Window, c);
    p.setColor(QPalette::Inactive, QPalette::Window, c);
    s->setPalette(p);
}

void TfrmInd::RefreshColors()
{
    // These edits and the two anxiety-index shapes are the fields this method colours; other edits
    // keep their own palette.
    for (const char* n : {"BA1", "BB1", "BA2", "BB2", "VO2", "VK2", "PZ2", "PS2", "MS2", "S21", "S22", "S23", "S24",
                          "S1", "S2", "S3", "S4", "S5", "S6", "S"})
        ColorEdit(QString::fromLatin1(n));
    ColorShape(QStringLiteral("TIT1"));
    ColorShape(QStringLiteral("TIT2"));
}

// Returns true whenever nothing is refused, so the caller lets the user move on.
bool TfrmInd::FieldExit(const QString& column)
{
    QLineEdit* e = m_edits.value(column);
    if (!e || e->isReadOnly() || !Editing())
        return true;
    // Passing through a field that is still empty is not an entry: refusing it would trap
    // the focus there and keep the user from ticking the block's "Нет данных" box.
    if (e->text().trimmed().isEmpty() && DM->ibqRes.isNull(column))
        return true;
    // Other fields are read from their edits, not the row, so a sum can be checked against values
    // typed in the same visit.
    const ResultScoring::Outcome o = ResultScoring::scoreField(column, e->text(), [this](const QString& c) {
        QLineEdit* other = m_edits.value(c);
        return other ? other->text() : QString();
    });
    if (!o.accepted) {
        // A refusal without a message lets the user leave and writes nothing.
        if (o.message.isEmpty())
            return true;
        // m_inExit stops the message box and the refocus from firing a second focus-out check
        // while this one runs.
        m_inExit = true;
        qw::Messages::showMessage(o.message);
        e->setFocus();
        m_inExit = false;
        return false;
    }
    qw::Query& row = DM->ibqRes;
    // The stage's test date is stamped only when it is still empty; a date already set stays.
    if (!o.dateColumn.isEmpty() && row.isNull(o.dateColumn))
        row.setValue(o.dateColumn, QDateTime::currentDateTime());
    // An entered value clears the block's "Нет данных" flag.
    if (!o.flagColumn.isEmpty())
        row.setValue(o.flagColumn, QStringLiteral("0"));
    for (auto it = o.values.cbegin(); it != o.values.cend(); ++it)
        row.setValue(it.key(), it.value());
    // The page is shown again so derived values appear, then the listed columns are coloured;
    // "TIT" columns are shapes, the rest edits.
    LoadRow();
    for (const QString& c : o.colours) {
        if (c.startsWith(u"TIT"))
            ColorShape(c);
        else
            ColorEdit(c);
    }
    return true;
}

bool TfrmInd::CommitPendingEntry()
{
    // Focus outside the registered edits means there is nothing to commit.
    QWidget* focus = QApplication::focusWidget();
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        if (it.value() == focus)
            return FieldExit(it.key());
    }
    return true;
}

bool TfrmInd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !m_inExit) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus that goes to a message box or another window comes back: not an exit.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
                if (it.value() == watched) {
                    FieldExit(it.key());
                    break;
                }
            }
        }
    }
    // The event always goes on; a refused value keeps the user in place through FieldExit's
    // setFocus, not by swallowing the event.
    return QWidget::eventFilter(watched, event);
}
