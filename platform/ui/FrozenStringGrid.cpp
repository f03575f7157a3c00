/*
 * Shows text cells through a table view whose two headers carry the fixed row and column and whose
 * corner button carries cell (0, 0). The grid holds the texts in a GridCells store and the counts;
 * a model reads both through the friend link and maps cell (c, r) to item (r - 1, c - 1). Each
 * setter changes the store, then tells the model, for one cell or by a full reset. Scrolling goes
 * by whole items, and alignScrolledColumns re-pins the header offset after each horizontal scroll
 * and layout pass.
 */
#include "platform/ui/FrozenStringGrid.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

namespace qw {

// Cell (c, r) of the grid is item (r - 1, c - 1) of the model; row 0 and column 0 are
// the header texts.
class FrozenStringGridModel : public QAbstractTableModel {
public:
    explicit FrozenStringGridModel(FrozenStringGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    // The fixed row and column are not model items, so a count of 1 gives 0 items.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_grid->m_rows - 1; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_grid->m_cols - 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return m_grid->cells(index.column() + 1, index.row() + 1);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole)
            return orientation == Qt::Horizontal ? m_grid->cells(section + 1, 0) : m_grid->cells(0, section + 1);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Items are never editable, matching the grid's disabled edit triggers.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    // An empty reset makes views re-read counts and texts, for changes that touch many cells at
    // once.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    void cellChanged(int col, int row)
    {
        // Cells beyond the current counts stay stored but are not shown, so they raise no signal.
        if (col >= m_grid->m_cols || row >= m_grid->m_rows)
            return;
        // Cell (0, 0) falls through every branch; setCells repaints the corner for it.
        if (row == 0 && col > 0)
            emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        else if (col == 0 && row > 0)
            emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
        else if (row > 0 && col > 0)
            emit dataChanged(index(row - 1, col - 1), index(row - 1, col - 1), {Qt::DisplayRole});
    }

private:
    FrozenStringGrid* m_grid;
};

namespace {

// The fixed row or column: header sections drawn as fixed cells, then handed to the hook.
class FixedHeader : public QHeaderView {
public:
    FixedHeader(Qt::Orientation o, FrozenStringGrid* grid) : QHeaderView(o, grid), m_grid(grid) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // Default header drawing first; the hook is clipped to the section so it cannot paint over
        // a neighbour, and save/restore leaves the painter clean for the next section.
        QHeaderView::paintSection(painter, rect, logicalIndex);
        if (const auto& hook = m_grid->drawCellHook()) {
            painter->save();
            painter->setClipRect(rect);
            if (orientation() == Qt::Horizontal)
                hook(*painter, logicalIndex + 1, 0, rect, false);
            else
                hook(*painter, 0, logicalIndex + 1, rect, false);
            painter->restore();
        }
    }

private:
    FrozenStringGrid* m_grid;
};

} // namespace

FrozenStringGrid::FrozenStringGrid(QWidget* parent)
    : QTableView(parent), m_model(new FrozenStringGridModel(this))
{
    // The custom headers replace the defaults, so fixed cells get the hook drawing.
    setHorizontalHeader(new FixedHeader(Qt::Horizontal, this));
    setVerticalHeader(new FixedHeader(Qt::Vertical, this));
    setModel(m_model);
    // The delegate gets the hook through a getter, so a hook set later by setDrawCellHook is used
    // without replacing the delegate.
    setItemDelegate(new DrawCellHookDelegate(this, [this]() -> const DrawCellHook& { return m_hook; }, 1));
    for (QHeaderView* h : {horizontalHeader(), verticalHeader()}) {
        // Fixed sections resize only through the grid's setters; a minimum of 1 lets a column or
        // row shrink almost to nothing; clickable sections feed fixedCellClicked.
        h->setMinimumSectionSize(1);
        h->setSectionResizeMode(QHeaderView::Fixed);
        h->setSectionsClickable(true);
        h->setHighlightSections(false);
        h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Per-item scrolling makes the scroll bar values count columns and rows, which leftCol,
    // setLeftCol and alignScrolledColumns rely on.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setDefaultColWidth(64);
    setDefaultRowHeight(24);
    // Column 0 is the vertical header, so its width is set apart from the default column width.
    setColWidths(0, 64);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logical) { emit fixedCellClicked(logical + 1, 0); });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logical) { emit fixedCellClicked(0, logical + 1); });
    // Either scroll bar moving means the first shown row or column may have changed.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &FrozenStringGrid::topLeftChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &FrozenStringGrid::topLeftChanged);
    // Cell (0, 0) lives on the corner button: drawn as a fixed cell and clickable like one.
    if (auto* corner = findChild<QAbstractButton*>()) {
        m_corner = corner;
        corner->installEventFilter(this);
        connect(corner, &QAbstractButton::clicked, this, [this] { emit fixedCellClicked(0, 0); });
    }
}

void FrozenStringGrid::setColCount(int n)
{
    // At least 1 keeps the fixed column; an unchanged count skips the reset and keeps the current
    // cell and scroll position.
    n = std::max(n, 1);
    if (n == m_cols)
        return;
    m_cols = n;
    m_model->reset();
}

void FrozenStringGrid::setRowCount(int n)
{
    n = std::max(n, 1);
    if (n == m_rows)
        return;
    m_rows = n;
    m_model->reset();
}

void FrozenStringGrid::setCells(int col, int row, const QString& text)
{
    // When set() reports no change, the view is not told.
    if (!m_cells.set(col, row, text))
        return;
    m_model->cellChanged(col, row);
    if (col == 0 && row == 0 && m_corner)
        m_corner->update();
}

void FrozenStringGrid::clearCells()
{
    m_cells.clear();
    m_model->reset();
    if (m_corner)
        m_corner->update();
}

void FrozenStringGrid::clearRows(int firstRow)
{
    m_cells.clearRowsFrom(firstRow);
    m_model->reset();
    if (m_corner)
        m_corner->update();
}

void FrozenStringGrid::clearCols(int firstCol)
{
    m_cells.clearColsFrom(firstCol);
    m_model->reset();
    if (m_corner)
        m_corner->update();
}

int FrozenStringGrid::defaultColWidth() const
{
    return horizontalHeader()->defaultSectionSize();
}

void FrozenStringGrid::setDefaultColWidth(int w)
{
    horizontalHeader()->setDefaultSectionSize(w);
}

void FrozenStringGrid::setDefaultRowHeight(int h)
{
    verticalHeader()->setDefaultSectionSize(h);
    // Row 0 is the horizontal header, so it takes the default height too.
    horizontalHeader()->setFixedHeight(h);
}

int FrozenStringGrid::colWidths(int col) const
{
    // Column 0's width is the vertical header's; column c is model column c - 1.
    return col == 0 ? verticalHeader()->width() : columnWidth(col - 1);
}

void FrozenStringGrid::setColWidths(int col, int w)
{
    if (col == 0)
        verticalHeader()->setFixedWidth(w);
    else
        setColumnWidth(col - 1, w);
}

int FrozenStringGrid::rowHeights(int row) const
{
    return row == 0 ? horizontalHeader()->height() : rowHeight(row - 1);
}

void FrozenStringGrid::setRowHeights(int row, int h)
{
    if (row == 0)
        horizontalHeader()->setFixedHeight(h);
    else
        setRowHeight(row - 1, h);
}

int FrozenStringGrid::textWidth(int col, int from, int to) const
{
    return m_cells.textWidth(QFontMetrics(font()), col, from, to);
}

int FrozenStringGrid::row() const
{
    // Model row 0 is grid row 1.
    return currentIndex().isValid() ? currentIndex().row() + 1 : -1;
}

void FrozenStringGrid::setRow(int row)
{
    // Row 0, rows past the count and a grid with no scrollable column are ignored; the current
    // column is kept, or the first scrolled one when there is none, since an invalid index gives
    // column -1.
    if (row < 1 || row >= m_rows || m_cols < 2)
        return;
    setCurrentIndex(m_model->index(row - 1, std::max(currentIndex().column(), 0)));
}

int FrozenStringGrid::leftCol() const
{
    // Scroll value 0 shows column 1 first.
    return horizontalScrollBar()->value() + 1;
}

void FrozenStringGrid::setLeftCol(int col)
{
    // Columns below 1 go to 1; the scroll bar clamps values past its maximum.
    horizontalScrollBar()->setValue(std::max(col, 1) - 1);
}

int FrozenStringGrid::colLeft(int col) const
{
    if (col == 0)
        return frameWidth();
    // For example, a frame of 1 and a 64-pixel column 0 put column 1, unscrolled, at 65.
    return frameWidth() + verticalHeader()->width() + columnViewportPosition(col - 1);
}

void FrozenStringGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only a horizontal move can leave a column cut on its left.
    if (dx)
        alignScrolledColumns();
}

void FrozenStringGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // A resize or width change can move the view back to the right-edge fit, so the offset is
    // re-pinned.
    alignScrolledColumns();
}

void FrozenStringGrid::alignScrolledColumns()
{
    // At the end of its range a table view lines the last column up with the right edge,
    // which shows the column before the first one scrolled to in part, cut on its left.
    // The scrolled columns always start whole, the last ones with room to spare after them.
    QHeaderView* header = horizontalHeader();
    const int before = header->offset();
    // The view draws cells at the header's offset, so starting it at the section the scroll value
    // names puts that column right after column 0; the viewport repaints only when the offset
    // moved.
    header->setOffsetToSectionPosition(horizontalScrollBar()->value());
    if (header->offset() != before)
        viewport()->update();
}

bool FrozenStringGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The corner is drawn as one header section holding cell (0, 0), then the hook runs; returning
    // true keeps the button from painting over it.
    if (watched == m_corner && event->type() == QEvent::Paint) {
        QPainter painter(m_corner);
        QStyleOptionHeader opt;
        opt.initFrom(m_corner);
        opt.rect = m_corner->rect();
        opt.text = cells(0, 0);
        opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.orientation = Qt::Horizontal;
        style()->drawControl(QStyle::CE_Header, &opt, &painter, m_corner);
        if (m_hook) {
            painter.setClipRect(opt.rect);
            m_hook(painter, 0, 0, opt.rect, false);
        }
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace qw
