#pragma once

#include "platform/ui/StringGrid.h"

#include <QString>
#include <QTableView>

namespace qw {

class FrozenStringGridModel;

// A grid of text cells addressed as (column, row) with one fixed row and one fixed column
// that stay in place while the other cells scroll, as a string grid's fixed cells do:
// row 0 is shown as the column headers, column 0 as the row headers and cell (0, 0) in
// the corner. Columns scroll a whole column at a time, so the first scrolled column shown
// (`leftCol`) always starts right after column 0. The draw hook runs after the default
// drawing of every cell, fixed ones included.
class FrozenStringGrid : public QTableView {
    Q_OBJECT
public:
    using DrawCellHook = StringGrid::DrawCellHook;

    explicit FrozenStringGrid(QWidget* parent = nullptr);

    // Counts include the fixed row and column; neither falls below 1.
    int colCount() const { return m_cols; }
    int rowCount() const { return m_rows; }
    void setColCount(int n);
    void setRowCount(int n);

    QString cells(int col, int row) const { return m_cells.value(col, row); }
    void setCells(int col, int row, const QString& text);
    // Empties every cell, shown or not.
    void clearCells();
    // Empties rows from `firstRow` on in every column, or columns from `firstCol` on in
    // every row, shown or not.
    void clearRows(int firstRow);
    void clearCols(int firstCol);

    void setDefaultColWidth(int w);
    void setDefaultRowHeight(int h);
    int defaultColWidth() const;
    int colWidths(int col) const;
    void setColWidths(int col, int w);
    int rowHeights(int row) const;
    void setRowHeights(int row, int h);
    // Width of the widest text of a column over the given rows (all rows when to < 0),
    // measured with the grid's font.
    int textWidth(int col, int from = 0, int to = -1) const;

    // The current row (-1 when there is none); a row after the fixed one can be made current.
    int row() const;
    void setRow(int row);

    // The first column after the fixed one that is shown; scrolling there shows it first.
    int leftCol() const;
    void setLeftCol(int col);
    // Left edge of a column in the grid's own coordinates.
    int colLeft(int col) const;

    void setDrawCellHook(DrawCellHook hook) { m_hook = std::move(hook); }
    const DrawCellHook& drawCellHook() const { return m_hook; }

signals:
    // The first shown row or column changed.
    void topLeftChanged();
    // A fixed cell was clicked: a cell of row 0 or of column 0.
    void fixedCellClicked(int col, int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    friend class FrozenStringGridModel;

    // Puts the column the scroll position names right after the fixed one.
    void alignScrolledColumns();

    FrozenStringGridModel* m_model = nullptr;
    QWidget* m_corner = nullptr;
    GridCells m_cells;
    int m_cols = 2;
    int m_rows = 2;
    DrawCellHook m_hook;
};

} // namespace qw
