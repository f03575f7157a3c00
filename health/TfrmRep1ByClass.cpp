/*
 * Shows the report of one class for one examination period in a grid with a frozen first column.
 * Each query record fills one grid row from row 0 on, row 0 serving as the captions, and each cell
 * gets a mark, laid out row by row, whose level (read from one of five result fields) colours
 * columns 3 to 7. FillClassReport clears, reads, sizes the columns, fits the window and only then
 * creates the distribution buttons, since they are placed from the column widths. A caption click
 * flips that column's row-0 mark and reorders the rows with SwapRows, which moves their marks
 * along; a button fills the shared chart dialog with a column's value counts.
 */
#include "health/TfrmRep1ByClass.h"

#include "health/ClassCharts.h"
#include "health/ClassReportRules.h"
#include "health/HealthRules.h"
#include "health/TdmData.h"
#include "health/TPupilForm.h"
#include "health/TfrmClassGraph1.h"
#include "platform/ui/FrozenStringGrid.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPieSeries>
#include <QPushButton>
#include <QStyleOptionFocusRect>
#include <QStyleOptionHeader>
#include <QToolButton>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TfrmRep1ByClass* frmRep1ByClass = nullptr;

namespace {

constexpr int kButtonWidth = 45;
constexpr int kButtonHeight = 40;
// The name column plus seven assessments; also the stride of CellMarks, so a mark of (col, row)
// sits at row * 8 + col.
constexpr int kColumns = 8;
// The size the report has before it is filled, and at least after.
constexpr int kWidth = 620;
constexpr int kHeight = 462;
constexpr int kRowHeight = 20;
// The room a column keeps for the sort glyph beside its caption, and a data text's margins
// in a column narrowed to fit the screen.
constexpr int kSortRoom = 24;
constexpr int kCellPad = 8;

// The level columns and the result columns their levels are read from.
constexpr int kFirstLevelCol = 3;
// Five fields, one per column 3 to 7, indexed by column minus kFirstLevelCol; isLevelCol keeps
// that index within the array.
const char* const kLevelFields[] = {"o3c", "o4c", "o5c", "o9c", "o11c"};

const char* const kTitles[] = {
    "Распределение по возрасту",
    "Распределение по типу конституции",
    "Распределение по уровню физического развития",
    "Распределение по типу осанки",
    "Распределение по типу стопы",
    "Распределение по уровню физической подготовленности",
    "Распределение по адаптационному потенциалу",
};

bool isLevelCol(int col)
{
    return col >= kFirstLevelCol && col < kColumns;
}

// The lines a text takes when it wraps between words within `width` pixels, as drawn.
int wrappedLines(const QFont& font, const QString& text, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return std::max(lines, 1);
}

// The width of a text in a font, whole pixels up, so that a box this wide holds it.
int textPixels(const QFontMetricsF& fm, const QString& text)
{
    // Rounded up so that a fractional advance such as 41.2 gives 42 and the text is not cut.
    return int(std::ceil(fm.horizontalAdvance(text)));
}

// Splits on spaces only; an empty or all-space text gives 0.
int widestWord(const QFontMetricsF& fm, const QString& text)
{
    int widest = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, textPixels(fm, word));
    return widest;
}

} // namespace

TfrmRep1ByClass::TfrmRep1ByClass(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                         | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmRep1ByClass"));
    setWindowTitle(QStringLiteral("Отчет по классу"));
    // Also the least size FitToGrid keeps once the report is filled.
    resize(kWidth, kHeight);
    CreatePictures();

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(TPupilForm::CaptionPanel(this, QStringLiteral("Класс"), lblClassName, "lblClassName",
                                            QStringLiteral("Период обследования"), lblPeriod, "lblPeriod"));

    sgReport = new qw::FrozenStringGrid(this);
    sgReport->setObjectName(QStringLiteral("sgReport"));
    sgReport->setDefaultColWidth(60);
    sgReport->setDefaultRowHeight(kRowHeight);
    sgReport->setShowGrid(true);
    // Texts run over more lines when the columns are narrowed to fit a small screen.
    sgReport->setWordWrap(true);
    sgReport->setDrawCellHook([this](QPainter& p, int col, int row, const QRect& r, bool selected) {
        sgReportDrawCell(p, col, row, r, selected);
    });
    connect(sgReport, &qw::FrozenStringGrid::fixedCellClicked, this, &TfrmRep1ByClass::sgReportMouseDown);
    connect(sgReport, &qw::FrozenStringGrid::topLeftChanged, this, &TfrmRep1ByClass::sgReportTopLeftChanged);
    lay->addWidget(sgReport, 1);

    // The buttons sit at fixed places under their columns, so the box has no layout.
    gbDiffButtons = new QGroupBox(QStringLiteral("Распределение"), this);
    gbDiffButtons->setObjectName(QStringLiteral("gbDiffButtons"));
    lblDiffHint = new QLabel(QStringLiteral("Для просмотра распределения, нажмите кнопку диаграммы под столбцом"),
                             gbDiffButtons);
    lblDiffHint->setObjectName(QStringLiteral("lblDiffHint"));
    lblDiffHint->setWordWrap(true);
    lblDiffHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The hint starts at column 0's left edge; AutoSizeColumns later gives it that column's width
    // so the buttons begin under column 1.
    lblDiffHint->setGeometry(sgReport->colLeft(0), 18, 140, 60);
    gbDiffButtons->setFixedHeight(18 + 60 + 6);
    lay->addWidget(gbDiffButtons);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Закрыть окно"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(Button1);
    lay->addLayout(bottom);

    if (!frmRep1ByClass)
        frmRep1ByClass = this;
}

TfrmRep1ByClass::~TfrmRep1ByClass()
{
    // Deletes the distribution buttons and drops the marks before the widgets go.
    ClearReport();
    if (frmRep1ByClass == this)
        frmRep1ByClass = nullptr;
}

void TfrmRep1ByClass::CreatePictures()
{
    // A small pie: the glyph of the distribution buttons.
    Image1 = QPixmap(32, 32);
    Image1.fill(Qt::transparent);
    {
        QPainter p(&Image1);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(3, 3, 26, 26);
        const TColor shades[] = {TdmData::GroupColor(0), TdmData::GroupColor(1), TdmData::GroupColor(2)};
        const int spans[] = {160, 120, 80};
        int start = 90;
        p.setPen(QPen(QColor(64, 64, 64), 1));
        for (int i = 0; i < 3; ++i) {
            p.setBrush(TdmData::ToQColor(shades[i]));
            p.drawPie(r, start * 16, spans[i] * 16);
            start += spans[i];
        }
    }
    // Image2 points down and is drawn for an ascending column (level 1), Image3 points up for a
    // descending one (level -1).
    auto triangle = [](bool down) {
        QPixmap pm(12, 10);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(64, 64, 64));
        const QPolygonF shape = down ? QPolygonF({QPointF(1, 1), QPointF(11, 1), QPointF(6, 9)})
                                     : QPolygonF({QPointF(1, 9), QPointF(11, 9), QPointF(6, 1)});
        p.drawPolygon(shape);
        return pm;
    };
    Image2 = triangle(true);
    Image3 = triangle(false);
}

QString TfrmRep1ByClass::DistributionTitle(int col)
{
    // Columns 1 to 7 map to kTitles[col - 1], so column 3 gives the third title; column 0 and any
    // past 7 give an empty string.
    if (col < 1 || col > int(std::size(kTitles)))
        return QString();
    return QString::fromUtf8(kTitles[col - 1]);
}

void TfrmRep1ByClass::ClearReport()
{
    sgReport->clearCells();
    CellMarks.clear();
    qDeleteAll(DiffButtons);
    DiffButtons.clear();
}

TfrmRep1ByClass::TDataObject* TfrmRep1ByClass::FindCellMark(int col, int row) const
{
    // The marks stand row by row, kColumns to a row, and move with their rows.
    if (col < 0 || col >= kColumns || row < 0)
        return nullptr;
    // For example (col 4, row 2) is slot 2 * 8 + 4 = 20; a row beyond the records read, such as
    // the padding row of a one-record report, has no marks and gives null.
    const std::size_t at = std::size_t(row) * kColumns + std::size_t(col);
    return at < CellMarks.size() ? CellMarks[at].get() : nullptr;
}

void TfrmRep1ByClass::FillClassReport(int classId, const THealthPeriod& period)
{
    ClearReport();
    FClassId = classId;
    FPeriod = period;
    lblPeriod->setText(TdmData::PeriodCaption(period));
    lblClassName->setText(dmData->GetNameById(classId));

    int records = 0;
    qw::Query& q = dmData->qryGetRep1ByClass;
    // The read runs inside dmData's Read wrapper; an error thrown there leaves FillClassReport,
    // and the report stays partly filled.
    dmData->Read([&] {
        q.close();
        q.setParam(QStringLiteral("iclassid"), classId);
        q.setParam(QStringLiteral("iyear"), period.Year);
        // The query takes the period one higher than Season.
        q.setParam(QStringLiteral("iperiod"), period.Season + 1);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const int k = records++;
            // Set only once a record arrives; with none the grid keeps the column count it had.
            sgReport->setColCount(kColumns);
            for (int c = 0; c < kColumns; ++c) {
                auto mark = std::make_unique<TDataObject>();
                mark->Col = c;
                mark->Row = k;
                if (isLevelCol(c)) {
                    const QString field = QString::fromLatin1(kLevelFields[c - kFirstLevelCol]);
                    // A null level leaves 0, which draws the cell in the grid's own colours.
                    if (!q.isNull(field))
                        mark->Level = q.asInteger(field);
                }
                CellMarks.push_back(std::move(mark));
                // The c-th field of the record, by position, fills column c.
                sgReport->setCells(c, k, HealthRules::AsText(q.value(c)));
            }
        }
        q.close();
    });
    // At least two rows, captions and one data row, even when one record or none came back.
    sgReport->setRowCount(std::max(records, 2));
    if (sgReport->colCount() > 1)
        sgReport->setLeftCol(1);
    // Columns first, then the window from the column widths, then the buttons placed under those
    // widths.
    AutoSizeColumns();
    FitToGrid();
    CreateDiffButtons();
}

void TfrmRep1ByClass::FitToGrid()
{
    // The report opens as wide as its columns and as tall as its rows, within the screen,
    // centred on it: every assessment of every pupil in sight without scrolling.
    layout()->activate();
    // The fixed column and row stand beside and above the scrolled cells.
    int cols = 0;
    for (int c = 1; c < sgReport->colCount(); ++c)
        cols += sgReport->colWidths(c);
    int rows = 0;
    for (int r = 1; r < sgReport->rowCount(); ++r)
        rows += sgReport->rowHeights(r);
    const int bar = sgReport->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sgReport);
    const int frame2 = 2 * sgReport->frameWidth();
    const QMargins m = layout()->contentsMargins();
    // The grid's outer width: frame on both sides, the fixed column, the scrolled columns and room
    // for a vertical scroll bar; the height below adds the caption row and a horizontal bar alike.
    const int gridW = frame2 + sgReport->colWidths(0) + cols + bar;
    const int gridH = frame2 + sgReport->rowHeights(0) + rows + bar;
    // Everything else keeps the height the layout asks for it.
    const int others = layout()->sizeHint().height() - sgReport->sizeHint().height();
    QSize want(m.left() + gridW + m.right(), others + gridH);
    // The screen's limit is applied last, so on a small screen the window may end up below kWidth
    // by kHeight.
    want = want.expandedTo(QSize(kWidth, kHeight));
    want = want.boundedTo(ClientRoom());
    resize(want);
    if (const QScreen* screen = this->screen()) {
        const QRect avail = screen->availableGeometry();
        // The frame height the screen leaves out; the window's outer box is centred, so for 1040
        // pixels available, a 40-pixel frame and 600 asked, it starts 200 below the top.
        const int frameH = avail.height() - ClientRoom().height();
        move(avail.x() + (avail.width() - want.width()) / 2, avail.y() + (avail.height() - want.height() - frameH) / 2);
    }
}

QSize TfrmRep1ByClass::ClientRoom() const
{
    const QScreen* screen = this->screen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The window's frame comes around what is asked for (known once it has been shown).
    const QSize frame = (frameGeometry().size() - size()).expandedTo(QSize(16, 40));
    return screen->availableGeometry().size() - frame;
}

void TfrmRep1ByClass::AutoSizeColumns()
{
    // Each column as wide as its widest value and the sort glyph ask, its caption over two
    // lines where one would be wider. Where the screen cannot hold the columns so, the
    // widest are narrowed alike until they fit, each still wide enough for its longest word;
    // their captions and values then run over more lines and the rows grow to hold them.
    QHeaderView* header = sgReport->horizontalHeader();
    const QFontMetricsF captionFm(header->font());
    const QFontMetricsF nameFm(sgReport->verticalHeader()->font());
    const auto measure = [&captionFm](const QString& line) { return textPixels(captionFm, line); };
    const int cols = sgReport->colCount();
    std::vector<int> natural(std::size_t(cols), 0);
    std::vector<int> least(std::size_t(cols), 0);
    for (int c = 0; c < cols; ++c) {
        const QString caption = sgReport->cells(c, 0);
        const QFontMetricsF fm(CellFont(c));
        int single = 0;
        int word = 0;
        for (int r = 1; r < sgReport->rowCount(); ++r) {
            const QString text = sgReport->cells(c, r);
            // Column 0 holds the names, measured in the vertical header's font; the other columns
            // are measured in their cell font, bold in the level columns.
            single = std::max(single, textPixels(c == 0 ? nameFm : fm, text));
            word = std::max(word, widestWord(fm, text));
        }
        const int captionWidth = c == 0 ? sgReport->textWidth(c, 0, 0) : ClassReportRules::TwoLineWidth(caption, measure);
        // A bold value wider than the grid font's measure still shows whole.
        natural[std::size_t(c)] = std::max(std::max(captionWidth, sgReport->textWidth(c, 1)) + kSortRoom, single + kCellPad);
        // The names and the corner's caption keep one line.
        least[std::size_t(c)] = c == 0 ? std::max(captionWidth + kSortRoom, single + kCellPad)
                                       : std::max(widestWord(captionFm, caption) + kSortRoom, word + kCellPad);
    }
    const int bar = sgReport->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sgReport);
    const QMargins m = layout()->contentsMargins();
    // The width inside the window left for the columns, after the layout margins, the grid frame
    // and a vertical scroll bar.
    const int room = ClientRoom().width() - m.left() - m.right() - 2 * sgReport->frameWidth() - bar;
    const std::vector<int> widths = ClassReportRules::FitColumnWidths(natural, least, room);
    for (int c = 0; c < cols; ++c)
        sgReport->setColWidths(c, widths[std::size_t(c)]);

    header->setDefaultAlignment(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter) | Qt::Alignment(Qt::TextWordWrap));
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int captionLines = 2;
    int dataLines = 1;
    for (int c = 1; c < cols; ++c) {
        const int w = sgReport->colWidths(c);
        // Captions wrap within the column less the sort room, the same width sgReportDrawCell
        // draws them in; the header keeps at least two lines.
        captionLines = std::max(captionLines, wrappedLines(header->font(), sgReport->cells(c, 0), w - kSortRoom));
        for (int r = 1; r < sgReport->rowCount(); ++r)
            dataLines = std::max(dataLines, wrappedLines(CellFont(c), sgReport->cells(c, r), w - kCellPad));
    }
    // For example two lines at a 15-pixel spacing with a 4-pixel margin give a 40-pixel caption
    // row.
    sgReport->setRowHeights(0, captionLines * QFontMetrics(header->font()).lineSpacing() + 2 * margin + 2);
    for (int r = 1; r < sgReport->rowCount(); ++r)
        sgReport->setRowHeights(r, kRowHeight + (dataLines - 1) * QFontMetrics(sgReport->font()).lineSpacing());
    lblDiffHint->setFixedWidth(sgReport->colWidths(0));
    lblDiffHint->adjustSize();
    // Tall enough for the wrapped hint or a button, whichever is higher, below the hint's top
    // offset, plus 6.
    gbDiffButtons->setFixedHeight(std::max(lblDiffHint->height(), kButtonHeight) + lblDiffHint->y() + 6);
}

QFont TfrmRep1ByClass::CellFont(int col) const
{
    QFont font = sgReport->font();
    font.setBold(isLevelCol(col));
    return font;
}

void TfrmRep1ByClass::CreateDiffButtons()
{
    // With only the name column there is nothing to chart.
    if (sgReport->colCount() <= 1)
        return;
    for (int c = 1; c < sgReport->colCount(); ++c) {
        auto* b = new QToolButton(gbDiffButtons);
        b->setObjectName(QStringLiteral("btnDiff%1").arg(c));
        b->setAutoRaise(true);
        b->setFixedSize(kButtonWidth, kButtonHeight);
        b->setIcon(QIcon(Image1));
        b->setIconSize(Image1.size());
        b->setToolTip(DistributionTitle(c));
        // The button's column is kept as its Tag property; the click itself uses the captured
        // column.
        b->setProperty("Tag", c);
        connect(b, &QToolButton::clicked, this, [this, c] { ShowDistribution(c); });
        DiffButtons << b;
    }
    PlaceDiffButtons();
}

void TfrmRep1ByClass::PlaceDiffButtons()
{
    // Button i stands under column i + 1; the ones of columns scrolled out of sight hide.
    const int first = sgReport->leftCol();
    // Buttons start at the hint's right edge, which AutoSizeColumns lines up with column 1's left
    // edge.
    int x = lblDiffHint->x() + lblDiffHint->width();
    for (int i = 0; i < DiffButtons.size(); ++i) {
        const int c = i + 1;
        QToolButton* b = DiffButtons[i];
        if (c < first) {
            b->hide();
            continue;
        }
        const int w = sgReport->colWidths(c);
        // Each button is centred under its column: with x at 110 and an 80-pixel column it goes to
        // 110 + 40 - 22 = 128.
        b->move(x + w / 2 - kButtonWidth / 2, lblDiffHint->y());
        b->show();
        // Only shown columns advance x, so the first one still in sight stands right after the
        // hint.
        x += w;
    }
}

void TfrmRep1ByClass::sgReportTopLeftChanged()
{
    PlaceDiffButtons();
}

void TfrmRep1ByClass::sgReportMouseDown(int col, int row)
{
    if (row != 0)
        return;
    // Only row-0 marks hold sort states: the clicked column goes to ascending from unsorted or
    // descending and to descending from ascending; every other column goes back to unsorted, so
    // one arrow shows at a time.
    for (const auto& m : CellMarks) {
        if (m->Row != 0)
            continue;
        if (m->Col == col) {
            m->Level = m->Level == 1 ? -1 : 1;
            SortByColumn(col, m->Level);
        } else {
            m->Level = 0;
        }
    }
    // The arrows live in the header and the rows have moved, so the cells and both headers are
    // repainted.
    sgReport->viewport()->update();
    sgReport->horizontalHeader()->viewport()->update();
    sgReport->verticalHeader()->viewport()->update();
}

void TfrmRep1ByClass::SortByColumn(int col, int direction)
{
    struct Entry {
        QString text;
        int row;
    };
    std::vector<Entry> entries;
    // Each data row's text in the sort column, with the row it now stands in.
    for (int r = 1; r < sgReport->rowCount(); ++r)
        entries.push_back({sgReport->cells(col, r), r});
    const ClassReportRules::TNaturalOrder order;
    // A stable sort keeps rows with equal texts in their present order.
    std::stable_sort(entries.begin(), entries.end(),
                     [&order](const Entry& a, const Entry& b) { return order(a.text, b.text); });
    const int n = int(entries.size());
    // Moves entry i's row to target by swapping, then gives the entry that stood at target the row
    // just left, so every entry still knows where its row is.
    auto place = [&](int i, int target) {
        Entry& e = entries[std::size_t(i)];
        if (e.row == target)
            return;
        SwapRows(e.row, target);
        for (Entry& other : entries) {
            if (&other != &e && other.row == target) {
                other.row = e.row;
                break;
            }
        }
        e.row = target;
    };
    // Ascending puts the i-th text at row i + 1, descending at row n - i, so the greatest comes
    // first; any other direction leaves the rows as they are. For entries sorted as A at row 3, B
    // at row 1, C at row 2, placing A at row 1 swaps rows 3 and 1 and moves B to row 3; placing B
    // at row 2 swaps rows 3 and 2, and C then already stands at row 3.
    if (direction == 1) {
        for (int i = 0; i < n; ++i)
            place(i, i + 1);
    } else if (direction == -1) {
        for (int i = n - 1; i >= 0; --i)
            place(i, n - i);
    }
}

void TfrmRep1ByClass::SwapRows(int a, int b)
{
    // Texts of every column are swapped; marks only where both rows have one, and their Row fields
    // follow, so a mark's slot and its Row keep agreeing.
    for (int c = 0; c < sgReport->colCount(); ++c) {
        const QString ta = sgReport->cells(c, a);
        sgReport->setCells(c, a, sgReport->cells(c, b));
        sgReport->setCells(c, b, ta);
        if (FindCellMark(c, a) && FindCellMark(c, b)) {
            auto& ma = CellMarks[std::size_t(a) * kColumns + std::size_t(c)];
            auto& mb = CellMarks[std::size_t(b) * kColumns + std::size_t(c)];
            ma->Row = b;
            mb->Row = a;
            std::swap(ma, mb);
        }
    }
}

void TfrmRep1ByClass::ShowDistribution(int col)
{
    struct Value {
        QString text;
        int count = 0;
        int level = 0;
        int shade = -1;
    };
    QList<Value> values;
    // Distinct non-empty values in order of first appearance, each with its count: values A, B, A
    // give A twice and B once.
    for (int r = 1; r < sgReport->rowCount(); ++r) {
        const QString t = sgReport->cells(col, r);
        if (t.isEmpty())
            continue;
        auto it = std::find_if(values.begin(), values.end(), [&t](const Value& v) { return v.text == t; });
        if (it != values.end()) {
            ++it->count;
            continue;
        }
        const TDataObject* mark = FindCellMark(col, r);
        // The level is the one of the value's first cell.
        Value v{t, 1, mark ? mark->Level : 0, -1};
        // Columns 1 and 2, and cells without a mark, get shades by the value's place in the list;
        // the others are coloured by their level.
        if (col == 1 || col == 2 || !mark)
            v.shade = int(values.size());
        values << v;
    }
    // frmClassGraph1 is one shared dialog, so its previous slices are removed first.
    frmClassGraph1->Series1->clear();
    for (const Value& v : values) {
        const TColor color = v.shade >= 0 ? ClassReportRules::DistributionShade(v.shade, int(values.size()))
                                          : TdmData::LevelColor(v.level);
        frmClassGraph1->AddSlice(v.count, v.text, TdmData::ToQColor(color));
    }
    frmClassGraph1->SetTitle(ClassCharts::TitleHtml(
        {DistributionTitle(col),
         QStringLiteral(" в ") + lblClassName->text() + QStringLiteral(" классе. ") + lblPeriod->text()}));
    // Runs the chart modally; the report waits until it closes.
    frmClassGraph1->exec();
}

void TfrmRep1ByClass::sgReportDrawCell(QPainter& painter, int col, int row, const QRect& rect, bool selected)
{
    const TDataObject* mark = FindCellMark(col, row);
    // The level cells of data rows are drawn here whole; a cell without a mark keeps the grid's
    // base and text colours.
    if (row > 0 && isLevelCol(col)) {
        QFont font = sgReport->font();
        QColor brush = sgReport->palette().color(QPalette::Base);
        QColor text = sgReport->palette().color(QPalette::Text);
        if (mark) {
            brush = TdmData::ToQColor(TdmData::LevelColor(mark->Level));
            text = TdmData::ToQColor(ClassReportRules::LevelTextColor(mark->Level));
            font = CellFont(col);
        }
        painter.fillRect(rect, brush);
        painter.setFont(font);
        painter.setPen(text);
        // In a row grown for another cell's lines, the text stands in the middle, as the
        // texts of the other columns do.
        painter.drawText(rect.adjusted(2, 0, -(kCellPad - 2), 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                         sgReport->cells(col, row));
    }
    if (row == 0 && col > 0) {
        // The caption over two lines where one would not hold it: the header itself draws
        // one line, cut; it is drawn again here, whole, on the header's own ground.
        QStyleOptionHeader opt;
        opt.initFrom(sgReport->horizontalHeader());
        opt.rect = rect;
        opt.orientation = Qt::Horizontal;
        opt.state |= QStyle::State_Horizontal;
        sgReport->style()->drawControl(QStyle::CE_HeaderSection, &opt, &painter, sgReport->horizontalHeader());
        const int margin = sgReport->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, sgReport->horizontalHeader());
        painter.setFont(sgReport->horizontalHeader()->font());
        painter.setPen(sgReport->horizontalHeader()->palette().color(QPalette::ButtonText));
        // The caption ends where the sort glyph's room begins.
        painter.drawText(rect.adjusted(margin, 0, margin - kSortRoom, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                         sgReport->cells(col, 0));
    }
    if (row == 0 && mark) {
        // Row 0 marks exist for columns 0 to 7; an unsorted column (level 0) draws no arrow.
        const QPoint at(rect.right() - 20, rect.top() + 4);
        if (mark->Level == -1)
            painter.drawPixmap(at, Image3);
        else if (mark->Level == 1)
            painter.drawPixmap(at, Image2);
    }
    // The name column and the caption row get no focus frame.
    if (selected && row > 0 && col > 0) {
        QStyleOptionFocusRect focus;
        focus.initFrom(sgReport);
        focus.rect = rect.adjusted(1, 1, -1, -1);
        sgReport->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, sgReport);
    }
}
