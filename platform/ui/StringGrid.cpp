/*
 * Shows a GridCells store through a table view. StringGridModel reads the grid's counts and cells
 * directly as a friend, so every count change resets it and the view reads everything again. Cells
 * are kept under one 64-bit key, column in the high half and row in the low half, and only
 * non-empty texts are stored. A single cell's change reports just that index. DrawCellHookDelegate
 * paints each cell and then calls whatever hook the grid holds at that moment.
 */
#include "platform/ui/StringGrid.h"

#include "platform/ui/DesignScale.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <iterator>

namespace qw {

// Holds no data of its own: rows, columns and texts come from the grid on each call, so the grid
// must reset it after changing them.
class StringGridModel : public QAbstractTableModel {
public:
    explicit StringGridModel(StringGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_grid->m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_grid->m_cols; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // Cells in the fixed leading rows or columns behave as headers: button-coloured here and
        // not selectable in flags.
        const bool fixed = index.row() < m_grid->m_fixedRows || index.column() < m_grid->m_fixedCols;
        switch (role) {
        case Qt::DisplayRole:
            // The grid addresses cells as (column, row), the model as (row, column).
            return m_grid->cells(index.column(), index.row());
        case Qt::BackgroundRole:
            if (fixed)
                return m_grid->palette().button();
            return {};
        case Qt::TextAlignmentRole:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        if (index.row() < m_grid->m_fixedRows || index.column() < m_grid->m_fixedCols)
            return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    void cellChanged(int col, int row)
    {
        // A cell stored outside the shown counts has no model index, so nothing is reported for
        // it.
        if (col < m_grid->m_cols && row < m_grid->m_rows) {
            const QModelIndex i = index(row, col);
            emit dataChanged(i, i, {Qt::DisplayRole});
        }
    }

private:
    StringGrid* m_grid;
};

void DrawCellHookDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // The hook is fetched at paint time, so a hook set later needs no new delegate; with an empty
    // hook the painter is left untouched.
    if (const auto& hook = m_hook()) {
        painter->save();
        painter->setClipRect(option.rect);
        hook(*painter, index.column() + m_offset, index.row() + m_offset, option.rect,
             option.state & QStyle::State_Selected);
        painter->restore();
    }
}

StringGrid::StringGrid(QWidget* parent)
    : QTableView(parent), m_model(new StringGridModel(this))
{
    setModel(m_model);
    // The lambda hands out a reference to m_hook; the delegate is a child of the grid, so it does
    // not outlive the member.
    setItemDelegate(new DrawCellHookDelegate(this, [this]() -> const DrawCellHook& { return m_hook; }));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    // Rows keep the default height; the user cannot drag them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    applySizes();
}

int StringGrid::colCount() const { return m_cols; }
int StringGrid::rowCount() const { return m_rows; }

void StringGrid::setColCount(int n)
{
    // A negative count becomes 0. An unchanged count returns before the model reset, so the view
    // keeps its current index.
    n = std::max(n, 0);
    if (n == m_cols)
        return;
    m_cols = n;
    m_model->reset();
    applySizes();
}

void StringGrid::setRowCount(int n)
{
    n = std::max(n, 0);
    if (n == m_rows)
        return;
    m_rows = n;
    m_model->reset();
    applySizes();
}

void StringGrid::setFixedCols(int n)
{
    m_fixedCols = n;
    m_model->reset();
    applySizes();
}

void StringGrid::setFixedRows(int n)
{
    m_fixedRows = n;
    m_model->reset();
    applySizes();
}

bool GridCells::set(int col, int row, const QString& text)
{
    // Negative addresses are refused, so every stored key decodes to the non-negative column and
    // row that clearRowsFrom, clearColsFrom and textWidth compare.
    if (col < 0 || row < 0)
        return false;
    // Returns true even when the empty text removed nothing, so the view still repaints the cell.
    if (text.isEmpty())
        m_cells.remove(key(col, row));
    else
        m_cells.insert(key(col, row), text);
    return true;
}

void GridCells::clearRowsFrom(int firstRow)
{
    for (auto it = m_cells.begin(); it != m_cells.end();)
        it = rowOf(it.key()) >= firstRow ? m_cells.erase(it) : std::next(it);
}

void GridCells::clearColsFrom(int firstCol)
{
    for (auto it = m_cells.begin(); it != m_cells.end();)
        it = colOf(it.key()) >= firstCol ? m_cells.erase(it) : std::next(it);
}

int GridCells::textWidth(const QFontMetrics& fm, int col, int from, int to) const
{
    int w = 0;
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        const int r = rowOf(it.key());
        // With to < 0 there is no upper bound: textWidth(fm, 2, 1) measures column 2 from row 1
        // on. It is 0 when no stored cell matches.
        if (colOf(it.key()) == col && r >= from && (to < 0 || r <= to))
            w = std::max(w, fm.horizontalAdvance(it.value()));
    }
    return w;
}

QString StringGrid::cells(int col, int row) const
{
    return m_cells.value(col, row);
}

void StringGrid::setCells(int col, int row, const QString& text)
{
    // Only a stored change is reported; a refused negative address changes nothing.
    if (m_cells.set(col, row, text))
        m_model->cellChanged(col, row);
}

void StringGrid::clearRows(int firstRow)
{
    m_cells.clearRowsFrom(firstRow);
    m_model->reset();
    applySizes();
}

void StringGrid::clearCols(int firstCol)
{
    m_cells.clearColsFrom(firstCol);
    m_model->reset();
    applySizes();
}

void StringGrid::setDefaultColWidth(int w)
{
    // A designed width, for the design font's letters.
    w = scaled(w);
    m_defaultColWidth = w;
    horizontalHeader()->setDefaultSectionSize(w);
    applySizes();
}

void StringGrid::setDefaultRowHeight(int h)
{
    m_defaultRowHeight = h;
    verticalHeader()->setDefaultSectionSize(h);
    applySizes();
}

int StringGrid::row() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

int StringGrid::col() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void StringGrid::setRow(int row)
{
    // Keeps the current column, but never a fixed one or a negative one. With no current index and
    // one fixed column, c is 1.
    const int c = std::max(m_fixedCols, std::max(col(), 0));
    // When no column lies past the fixed ones, or the row is out of range, the current index stays
    // as it was.
    if (row < 0 || row >= m_rows || c >= m_cols)
        return;
    setCurrentIndex(m_model->index(row, c));
}

int StringGrid::textWidth(int col, int from, int to) const
{
    // Measures the bare text in the grid's current font, without the cell's margins.
    return m_cells.textWidth(QFontMetrics(font()), col, from, to);
}

void StringGrid::applySizes()
{
    horizontalHeader()->setDefaultSectionSize(m_defaultColWidth);
    verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
}

} // namespace qw
