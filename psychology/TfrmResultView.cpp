/*
 * Builds and fills the grid that shows one class or parallel result. Over the grid sits a strip of
 * heading panels that span column ranges, with chart buttons and an optional legend. A constructor
 * stores the view kind and calls Build. The caller runs the view's statement, and Refresh then
 * copies the rows of DM->IBQ2 into the model through SetRows. FitColumns sizes the columns to
 * their contents, widens them for heading panels, narrows them to the viewport and regrows the
 * strip's rows. LayoutPanels then places each panel over its columns, and column resizes,
 * horizontal scrolling and the strip's show and resize events rerun that layout.
 */
#include "psychology/TfrmResultView.h"

#include "psychology/DiagWindows.h"
#include "psychology/ResultRowsModel.h"
#include "psychology/TDM.h"
#include "psychology/TfrmResIOT.h"
#include "psychology/TfrmResKlassB.h"
#include "psychology/TfrmResKlassG.h"
#include "psychology/TfrmResKlassM.h"
#include "psychology/TfrmResKlassP.h"
#include "psychology/TfrmResKlassS.h"
#include "psychology/TfrmResKlassSR.h"
#include "psychology/TfrmResKlassT.h"
#include "psychology/TfrmResKlassV.h"
#include "psychology/TfrmResParalB.h"
#include "psychology/TfrmResParalG.h"
#include "psychology/TfrmResParalM.h"
#include "psychology/TfrmResParalP.h"
#include "psychology/TfrmResParalS.h"
#include "psychology/TfrmResParalT.h"
#include "psychology/TfrmResParalV.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Base height in pixels of one row of heading panels; PanelLinesHeight and FitColumns may raise
// it.
constexpr int kPanelHeight = 24;

// Cells keep their own colours on the selected row: rows are not highlighted.
class PlainRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Clears the selected and focus states before painting, so cells draw as if unselected while
    // the selection and current index still work.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    }
};

// The tag is stored as a dynamic property; Build sorts the buttons by it and hands it to
// SpeedButton1Click.
QToolButton* chartButton(QWidget* parent, int tag)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("SpeedButton%1").arg(tag));
    b->setText(QStringLiteral("Диаграмма"));
    b->setToolTip(QStringLiteral("Просмотр диаграммы"));
    b->setProperty("tag", tag);
    b->setAutoRaise(true);
    return b;
}

// A word-wrapped label filled with one colour; autoFillBackground makes the palette's Window
// colour paint behind the text.
QLabel* band(QWidget* parent, const QString& text, const QColor& colour)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setMargin(6);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, colour);
    l->setPalette(p);
    return l;
}

} // namespace

// Build runs inside the constructor after the view kind is stored, so view() and isParal() already
// answer for it.
TfrmResultView::TfrmResultView(QWidget* owner, ResultViews::Klass view)
    : QWidget(owner)
    , m_klass(view)
{
    Build();
}

TfrmResultView::TfrmResultView(QWidget* owner, ResultViews::Paral view)
    : QWidget(owner)
    , m_paral(view)
{
    Build();
}

// Picks the static description of panels, legend and title row by the kind set at construction.
const ResultViews::View& TfrmResultView::view() const
{
    return isParal() ? ResultViews::paralView(paral()) : ResultViews::klassView(klass());
}

// The rows last given to SetRows; these are empty right after Build.
const ResultViews::Rows& TfrmResultView::rows() const
{
    return m_model->rows();
}

void TfrmResultView::Build()
{
    const ResultViews::View& v = view();
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);

    auto* top = new QHBoxLayout;
    lb = new QLabel(this);
    lb->setObjectName(QStringLiteral("lb"));
    lb->setTextFormat(Qt::PlainText);
    QFont f = lb->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    lb->setFont(f);
    top->addWidget(lb, 1);
    // Class views other than SR and IOT get one chart button, tag 1, beside the title; a
    // parallel's buttons sit in its heading panels.
    const bool klassChart = !isParal() && klass() != ResultViews::Klass::SR && klass() != ResultViews::Klass::IOT;
    if (klassChart) {
        chartButtons << chartButton(this, 1);
        top->addWidget(chartButtons.first());
    }
    root->addLayout(top);

    dbg = new QTableView(this);
    dbg->setObjectName(QStringLiteral("dbg"));
    m_model = new ResultRowsModel(this);
    // Starts with the view's columns and no rows, so the header exists before any query has run.
    m_model->setRows(v, {});
    dbg->setModel(m_model);
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg->setSelectionMode(QAbstractItemView::SingleSelection);
    dbg->setShowGrid(true);
    dbg->verticalHeader()->hide();
    // The grid's own column titles show only when the view asks for them; otherwise the panel
    // strip is the heading.
    dbg->horizontalHeader()->setVisible(v.titleRow);
    dbg->horizontalHeader()->setDefaultSectionSize(96);
    // The SR view keeps the normal highlight of the selected row; every other view paints its
    // cells as unselected.
    if (!(!isParal() && klass() == ResultViews::Klass::SR))
        dbg->setItemDelegate(new PlainRowDelegate(dbg));

    // The strip's row count is the lowest bottom edge of any panel: panels at row 0 spanning 2 and
    // at row 2 spanning 1 give 3 rows.
    for (const ResultViews::Panel& p : v.panels)
        m_headerRows = std::max(m_headerRows, p.row + p.rowSpan);
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("pnHeader"));
    m_panelHeight = PanelLinesHeight();
    m_header->setFixedHeight(m_headerRows * m_panelHeight);
    // With no panels the strip has zero rows and zero height, and it is hidden.
    m_header->setVisible(m_headerRows > 0);
    for (const ResultViews::Panel& p : v.panels) {
        auto* panel = new QFrame(m_header);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        auto* pl = new QHBoxLayout(panel);
        pl->setContentsMargins(2, 0, 2, 0);
        // A panel carries a chart button only when its button tag is positive.
        if (p.button > 0) {
            QToolButton* b = chartButton(panel, p.button);
            chartButtons << b;
            pl->addWidget(b);
        }
        auto* text = new QLabel(p.text, panel);
        text->setAlignment(Qt::AlignCenter);
        // A heading over narrow columns breaks between words rather than run past the grid.
        text->setWordWrap(true);
        pl->addWidget(text, 1);
        m_panels.append({p, panel});
    }
    // Whatever order the panels come in, chartButtons ends up ordered by tag.
    std::sort(chartButtons.begin(), chartButtons.end(), [](QToolButton* a, QToolButton* b) {
        return a->property("tag").toInt() < b->property("tag").toInt();
    });
    for (QToolButton* b : chartButtons) {
        const int tag = b->property("tag").toInt();
        // Each button passes its own tag; a parallel view uses it to pick which chart paultRow to
        // build.
        connect(b, &QToolButton::clicked, this, [this, tag] { SpeedButton1Click(tag); });
    }

    auto* body = new QHBoxLayout;
    auto* gridColumn = new QVBoxLayout;
    gridColumn->setSpacing(0);
    gridColumn->addWidget(m_header);
    gridColumn->addWidget(dbg, 1);
    body->addLayout(gridColumn, 1);
    if (!v.legend.isEmpty()) {
        auto* legend = new QLabel(v.legend.join(QLatin1Char('\n')), this);
        legend->setObjectName(QStringLiteral("lbLegend"));
        legend->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        legend->setMargin(8);
        body->addWidget(legend);
    }
    // IOT's legend is a fixed 300-pixel column of three bands: green for group 1, white for groups
    // 2 to 4, red for group 5.
    if (!isParal() && klass() == ResultViews::Klass::IOT) {
        auto* legend = new QWidget(this);
        legend->setObjectName(QStringLiteral("pnLegend"));
        legend->setFixedWidth(300);
        auto* ll = new QVBoxLayout(legend);
        ll->setSpacing(0);
        ll->addWidget(band(legend, QStringLiteral("1 группа - способны освоить максимальные цели УУД \"Ученик получит возможность\""),
                           QColor(0, 255, 0)));
        ll->addWidget(band(legend,
                           QStringLiteral("2 группа - осваивают цели УУД \"Ученик научится\", но могут перейти в первую группу\n"
                                          "3 группа - осваивают цели УУД \"Ученик научится\"\n"
                                          "4 группа - осваивают цели УУД \"Ученик научится\", но могут перейти в пятую группу"),
                           Qt::white));
        ll->addWidget(band(legend, QStringLiteral("5 группа - нуждаются в психокоррекционных занятиях"),
                           QColor(255, 0, 0)));
        ll->addStretch();
        body->addWidget(legend);
    }
    root->addLayout(body, 1);

    // A section resize or a horizontal scroll moves the columns on screen, so the panels are laid
    // out again; the strip's show and resize events reach eventFilter.
    auto relayout = [this] { LayoutPanels(); };
    connect(dbg->horizontalHeader(), &QHeaderView::sectionResized, this, relayout);
    connect(dbg->horizontalScrollBar(), &QScrollBar::valueChanged, this, relayout);
    m_header->installEventFilter(this);
}

bool TfrmResultView::eventFilter(QObject* watched, QEvent* event)
{
    // Fits the columns when the strip is shown, so widths are measured against the viewport as
    // laid out.
    if (watched == m_header && event->type() == QEvent::Show)
        FitColumns();
    // Only a change of width changes the columns' room; a strip grown for another line of
    // headings (FitColumns' own doing) keeps the widths, a user's own among them.
    if (watched == m_header && event->type() == QEvent::Resize) {
        if (static_cast<QResizeEvent*>(event)->oldSize().width() != m_header->width())
            FitColumns();
        else
            LayoutPanels();
    }
    return QWidget::eventFilter(watched, event);
}

// Spans each panel from the left edge of its first column to the right edge of its last, in
// viewport coordinates shifted by the frame width. For example, columns at viewport x 100 and 196,
// each 96 wide, give a panel 192 wide at x 100 plus the frame. The vertical place is the row
// number times the current row height.
void TfrmResultView::LayoutPanels()
{
    QHeaderView* h = dbg->horizontalHeader();
    const int x0 = dbg->frameWidth();
    for (const auto& [p, w] : m_panels) {
        const int left = h->sectionViewportPosition(p.first);
        const int right = h->sectionViewportPosition(p.last) + h->sectionSize(p.last);
        w->setGeometry(x0 + left, p.row * m_panelHeight, right - left, p.rowSpan * m_panelHeight);
    }
}

// For example, a line spacing of 15 gives max(24, 34) = 34 for a parallel.
int TfrmResultView::PanelLinesHeight() const
{
    // A parallel's headings take two lines over their narrow columns, a class's one.
    return isParal() ? std::max(kPanelHeight, 2 * fontMetrics().lineSpacing() + 4) : kPanelHeight;
}

// Returns the least width at which the panel fits rowSpan rows. That is its minimum hint when the
// hint already fits or the panel has no height-for-width; otherwise a doubling search finds a
// fitting width and bisection closes in.
int TfrmResultView::PanelWidth(const QWidget* panel, int rowSpan) const
{
    const int high = rowSpan * PanelLinesHeight();
    int narrow = panel->minimumSizeHint().width();
    if (!panel->hasHeightForWidth() || panel->heightForWidth(narrow) <= high)
        return narrow;
    // The narrowest width at which the heading's lines fit the height of its row.
    int wide = narrow;
    // Doubling stops once the width reaches 4096 or more, so a heading that never fits ends at
    // that capped width.
    while (panel->heightForWidth(wide) > high && wide < 4096)
        wide *= 2;
    // Narrow never fits and wide fits or is the cap. With narrow 60 and wide 240, the gap halves
    // until the two differ by one, and the wide side is returned.
    while (wide - narrow > 1) {
        const int mid = (narrow + wide) / 2;
        if (panel->heightForWidth(mid) > high)
            narrow = mid;
        else
            wide = mid;
    }
    return wide;
}

// The current on-screen width of the panel's columns, counting both end columns.
int TfrmResultView::PanelWidthShown(const ResultViews::Panel& p) const
{
    int width = 0;
    for (int c = p.first; c <= p.last; ++c)
        width += dbg->columnWidth(c);
    return width;
}

// New texts change the content widths, so every change of rows refits the columns.
void TfrmResultView::SetRows(const ResultViews::Rows& rows)
{
    m_model->setRows(view(), rows);
    FitColumns();
}

void TfrmResultView::FitColumns()
{
    // Its own resizes of the columns and the heading strip come back through the event
    // filter while it runs.
    if (m_fitting)
        return;
    // The rollback resets m_fitting on every exit, early returns included.
    const QScopedValueRollback<bool> fitting(m_fitting, true);
    // Every call first resets each column to its content width, so widths a user set are replaced.
    dbg->resizeColumnsToContents();
    // A parallel's columns are of one width, as wide as the grid shown allows up to their
    // designed width: a view of five levels (memory, thinking) would otherwise run past the
    // window's edge with its last heading cut.
    int least = 48;
    if (isParal()) {
        least = 110;
        // A 500-pixel viewport over 5 columns gives 100 each; 800 stays at the cap of 110, and 200
        // rises to the floor of 48.
        if (const int columns = m_model->columnCount(); columns > 0 && m_header->isVisible())
            least = std::clamp(dbg->viewport()->width() / columns, 48, least);
    }
    // Columns only grow here: a content width above the least is kept.
    for (int c = 0; c < m_model->columnCount(); ++c)
        dbg->setColumnWidth(c, std::max(dbg->columnWidth(c), least));
    // A header panel is as wide as its text (and button) needs on the lines of its row: its
    // columns share what is missing.
    for (const auto& [p, w] : m_panels) {
        const int width = PanelWidthShown(p);
        const int needed = PanelWidth(w, p.rowSpan);
        const int columns = p.last - p.first + 1;
        // The shortfall is spread by ceiling division: 25 pixels missing over 3 columns adds 9 to
        // each, 27 in all.
        if (width < needed) {
            for (int c = p.first; c <= p.last; ++c)
                dbg->setColumnWidth(c, dbg->columnWidth(c) + (needed - width + columns - 1) / columns);
        }
    }
    // Narrowing may undo part of that widening when the total runs past the viewport.
    NarrowToGrid();
    // Headings that the narrowed columns break onto more lines make their row higher.
    int high = PanelLinesHeight();
    for (const auto& [p, w] : m_panels) {
        if (w->hasHeightForWidth())
            high = std::max(high, (w->heightForWidth(PanelWidthShown(p)) + p.rowSpan - 1) / p.rowSpan);
    }
    // Setting the strip's height raises a resize with an unchanged width, which eventFilter sends
    // to LayoutPanels rather than back here.
    if (high != m_panelHeight) {
        m_panelHeight = high;
        m_header->setFixedHeight(m_headerRows * m_panelHeight);
    }
    LayoutPanels();
}

// Shrinks the columns so their total fits the viewport, never taking a column below its floor.
void TfrmResultView::NarrowToGrid()
{
    QHeaderView* h = dbg->horizontalHeader();
    const int count = m_model->columnCount();
    int total = 0;
    for (int c = 0; c < count; ++c)
        total += dbg->columnWidth(c);
    const int excess = total - dbg->viewport()->width();
    if (excess <= 0)
        return;
    // What a column cannot give up: its texts, its heading, and its share of the longest
    // word of the heading panel over it.
    const QAbstractItemView* grid = dbg;  // a table view keeps its measure protected
    const QFontMetrics fm(h->font());
    const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    QList<int> least(count);
    for (int c = 0; c < count; ++c) {
        const int heading = h->isVisible() ? fm.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString()) + margin : 0;
        // The floor is the largest of 48, the content hint and the header title with its margins.
        // It is capped at the current width, so no column grows here.
        least[c] = std::min(dbg->columnWidth(c), std::max({48, grid->sizeHintForColumn(c), heading}));
    }
    for (const auto& [p, w] : m_panels) {
        int width = 0;
        for (int c = p.first; c <= p.last; ++c)
            width += least[c];
        // A panel wider than its columns' floors raises those floors by equal ceiling shares,
        // still capped at each column's current width.
        const int missing = w->minimumSizeHint().width() - width;
        const int columns = p.last - p.first + 1;
        for (int c = p.first; missing > 0 && c <= p.last; ++c)
            least[c] = std::min(dbg->columnWidth(c), least[c] + (missing + columns - 1) / columns);
    }
    int spare = 0;
    for (int c = 0; c < count; ++c)
        spare += dbg->columnWidth(c) - least[c];
    // With nothing to spare, the grid stays wider than the viewport and scrolls.
    if (spare <= 0)
        return;
    // Every column gives up the same part of what it has to spare.
    const double part = std::min(1.0, double(excess) / spare);
    for (int c = 0; c < count; ++c)
        dbg->setColumnWidth(c, dbg->columnWidth(c) - int(std::ceil((dbg->columnWidth(c) - least[c]) * part)));
}

// Reads the shared query DM->IBQ2 from its first row, so the caller runs the view's statement
// beforehand. A closed query yields no columns and no rows.
void TfrmResultView::Refresh()
{
    ResultViews::Rows rows;
    qw::Query& q = DM->IBQ2;
    if (q.isOpen()) {
        for (int i = 0; i < q.fieldCount(); ++i)
            rows.columns << q.fieldName(i);
        for (q.first(); !q.eof(); q.next()) {
            QVariantList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row << q.value(i);
            rows.rows << row;
        }
    }
    SetRows(rows);
}

// While the chart is built, the current cell moves to the last row of a class view or the first
// row of a parallel. The scope guard restores the earlier cell and repainting on every exit,
// including the early return.
void TfrmResultView::SpeedButton1Click(int tag)
{
    const int kept = dbg->currentIndex().row();
    // With no current cell the column is -1, which is clamped to 0.
    const int column = std::max(0, dbg->currentIndex().column());
    dbg->setUpdatesEnabled(false);
    const auto back = qScopeGuard([&] {
        if (kept >= 0)
            dbg->setCurrentIndex(m_model->index(kept, column));
        else
            dbg->setCurrentIndex({});
        dbg->setUpdatesEnabled(true);
    });
    const int n = m_model->rowCount();
    if (n > 0)
        dbg->setCurrentIndex(m_model->index(isParal() ? 0 : n - 1, column));
    if (isParal()) {
        DiagWindows::ShowChart(ResultViews::paralChart(paral(), tag, rows()), this);
        return;
    }
    // A class view may yield no chart, and then nothing opens.
    if (const auto chart = ResultViews::klassChart(klass(), rows()))
        DiagWindows::ShowChart(*chart, this);
}

// Returns a new view parented to owner, or nullptr for a value outside the enumeration.
TfrmResultView* TfrmResultView::CreateKlass(ResultViews::Klass view, QWidget* owner)
{
    using K = ResultViews::Klass;
    switch (view) {
    case K::B: return new TfrmResKlassB(owner);
    case K::T: return new TfrmResKlassT(owner);
    case K::G: return new TfrmResKlassG(owner);
    case K::V: return new TfrmResKlassV(owner);
    case K::P: return new TfrmResKlassP(owner);
    case K::M: return new TfrmResKlassM(owner);
    case K::S: return new TfrmResKlassS(owner);
    case K::SR: return new TfrmResKlassSR(owner);
    case K::IOT: return new TfrmResIOT(owner);
    }
    return nullptr;
}

// Returns a new view parented to owner, or nullptr for a value outside the enumeration.
TfrmResultView* TfrmResultView::CreateParal(ResultViews::Paral view, QWidget* owner)
{
    using P = ResultViews::Paral;
    switch (view) {
    case P::G: return new TfrmResParalG(owner);
    case P::B: return new TfrmResParalB(owner);
    case P::T: return new TfrmResParalT(owner);
    case P::V: return new TfrmResParalV(owner);
    case P::P: return new TfrmResParalP(owner);
    case P::M: return new TfrmResParalM(owner);
    case P::S: return new TfrmResParalS(owner);
    }
    return nullptr;
}
