#pragma once

#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class QPainter;

namespace qw {

class StringGridModel;

// The texts of a grid's cells addressed as (column, row); only non-empty cells are kept,
// so a cell's text does not depend on the grid's shown size.
class GridCells {
public:
    QString value(int col, int row) const { return m_cells.value(key(col, row)); }
    // An empty text empties the cell; negative addresses are ignored (false).
    bool set(int col, int row, const QString& text);
    void clear() { m_cells.clear(); }
    // Empties rows from `firstRow` on, or columns from `firstCol` on.
    void clearRowsFrom(int firstRow);
    void clearColsFrom(int firstCol);
    // Width of the widest text of a column over the rows from..to (all from `from` on
    // when to < 0), measured with the font's metrics.
    int textWidth(const QFontMetrics& fm, int col, int from = 0, int to = -1) const;

private:
    static quint64 key(int col, int row) { return (quint64(quint32(col)) << 32) | quint32(row); }
    static int colOf(quint64 key) { return int(key >> 32); }
    static int rowOf(quint64 key) { return int(key & 0xFFFFFFFFu); }

    QHash<quint64, QString> m_cells;
};

// A grid of text cells addressed as (column, row), with fixed (header-like) leading rows
// and columns drawn in the button colour. The cell store is independent of the shown size:
// cells outside the column and row counts keep their text and read back, they are only
// not shown. A draw hook runs after the default drawing of each cell, as owner drawing of
// a string grid does.
class StringGrid : public QTableView {
    Q_OBJECT
public:
    using DrawCellHook = std::function<void(QPainter& painter, int col, int row, const QRect& rect, bool selected)>;

    explicit StringGrid(QWidget* parent = nullptr);

    int colCount() const;
    int rowCount() const;
    void setColCount(int n);
    void setRowCount(int n);
    void setFixedCols(int n);
    void setFixedRows(int n);
    int fixedCols() const { return m_fixedCols; }
    int fixedRows() const { return m_fixedRows; }

    QString cells(int col, int row) const;
    void setCells(int col, int row, const QString& text);
    // Empties rows from `firstRow` on in every column, shown or not.
    void clearRows(int firstRow);
    // Empties columns from `firstCol` on in every row, shown or not.
    void clearCols(int firstCol);

    void setDefaultColWidth(int w);
    void setDefaultRowHeight(int h);
    int defaultColWidth() const { return m_defaultColWidth; }
    int defaultRowHeight() const { return m_defaultRowHeight; }
    int colWidths(int col) const { return columnWidth(col); }
    void setColWidths(int col, int w) { setColumnWidth(col, w); }
    int rowHeights(int row) const { return rowHeight(row); }
    void setRowHeights(int row, int h) { setRowHeight(row, h); }

    // The current row (-1 when there is none) and column.
    int row() const;
    int col() const;
    void setRow(int row);

    void setDrawCellHook(DrawCellHook hook) { m_hook = std::move(hook); }
    const DrawCellHook& drawCellHook() const { return m_hook; }

    // Width of the widest text of a column over the given rows (all rows when to < 0),
    // measured with the grid's font.
    int textWidth(int col, int from = 0, int to = -1) const;

private:
    friend class StringGridModel;
    void applySizes();

    StringGridModel* m_model = nullptr;
    GridCells m_cells;
    int m_cols = 5;
    int m_rows = 5;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    DrawCellHook m_hook;
};

// Paints a grid's cell as usual, then runs the draw hook on it, clipped to the cell. The
// model's column and row plus `offset` give the grid's (1 where the fixed cells are headers).
class DrawCellHookDelegate : public QStyledItemDelegate {
public:
    DrawCellHookDelegate(QObject* parent, std::function<const StringGrid::DrawCellHook&()> hook, int offset = 0)
        : QStyledItemDelegate(parent), m_hook(std::move(hook)), m_offset(offset)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<const StringGrid::DrawCellHook&()> m_hook;
    int m_offset;
};

} // namespace qw
