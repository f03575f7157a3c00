#pragma once

#include "health/THealthPeriod.h"

#include <QDialog>
#include <QList>
#include <QPixmap>

#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QPainter;
class QPushButton;
class QToolButton;
namespace qw {
class FrozenStringGrid;
}

// The report of one class in one examination period: a row per pupil with seven
// assessments, the level columns coloured by level, sorting by a click on a column's
// heading and, under every column, a button that shows how the class is spread over the
// column's values.
class TfrmRep1ByClass : public QDialog {
    Q_OBJECT

public:
    // A mark of a cell: in data rows the cell's level (0 none), in row 0 the column's sort
    // state (0 unsorted, 1 ascending, -1 descending).
    struct TDataObject {
        int Col = 0;
        int Row = 0;
        int Level = 0;
    };

    explicit TfrmRep1ByClass(QWidget* owner = nullptr);
    ~TfrmRep1ByClass() override;

    QLabel* lblClassName = nullptr;
    QLabel* lblPeriod = nullptr;
    qw::FrozenStringGrid* sgReport = nullptr;
    QGroupBox* gbDiffButtons = nullptr;
    QLabel* lblDiffHint = nullptr;
    QPushButton* Button1 = nullptr;
    // The glyph of the distribution buttons and the two sort arrows.
    QPixmap Image1;
    QPixmap Image2;
    QPixmap Image3;

    int FClassId = 0;
    THealthPeriod FPeriod;
    // The cell marks, row by row (row * 8 + column); a row's marks move with it when
    // the rows are sorted. The distribution buttons of column 1 onwards, in column order.
    std::vector<std::unique_ptr<TDataObject>> CellMarks;
    QList<QToolButton*> DiffButtons;

    // Fills and lays out the report of a class for a period; does not show it. Throws on a
    // database error.
    void FillClassReport(int classId, const THealthPeriod& period);
    void ClearReport();
    TDataObject* FindCellMark(int col, int row) const;
    void AutoSizeColumns();
    void CreateDiffButtons();
    // Sizes the window to the filled grid, within the screen.
    void FitToGrid();
    void PlaceDiffButtons();
    // Fills the distribution window with the values of a column and shows it.
    void ShowDistribution(int col);
    void SortByColumn(int col, int direction);
    void SwapRows(int a, int b);

    // The heading of the distribution of a column (1 to 7); empty for another column.
    static QString DistributionTitle(int col);

public slots:
    // A click on a cell: one in row 0 sorts by that column.
    void sgReportMouseDown(int col, int row);
    void sgReportTopLeftChanged();

private:
    // The size the screen leaves for the window inside its frame.
    QSize ClientRoom() const;
    // The font of a column's data cells: bold in the level columns.
    QFont CellFont(int col) const;
    void sgReportDrawCell(QPainter& painter, int col, int row, const QRect& rect, bool selected);
    void CreatePictures();
};

extern TfrmRep1ByClass* frmRep1ByClass;
