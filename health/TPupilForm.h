#pragma once

#include "health/HealthRules.h"
#include "health/TdmData.h"

#include <QDialog>

class QGridLayout;
class QLabel;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace qw {
class FrozenStringGrid;
class StringGrid;
}

// The frame the assessment windows share: the pupil's name and birth date at the top,
// a "Закрыть окно" button at the bottom and the window's own content between.
class TPupilForm : public QDialog {
    Q_OBJECT

public:
    QLabel* lblFIO = nullptr;
    QLabel* lblBornDate = nullptr;
    QPushButton* Button1 = nullptr;

    // Each column's width: its widest text over all rows, plus 8 pixels.
    static void AutoSizeColumns(qw::StringGrid* grid);
    static void AutoSizeColumns(qw::FrozenStringGrid* grid);
    // The top of a report window: two captions, under them two bold labels named
    // `name1` and `name2`, each half as wide as the window.
    static QGridLayout* CaptionPanel(QWidget* owner, const QString& caption1, QLabel*& label1, const char* name1,
                                     const QString& caption2, QLabel*& label2, const char* name2);

protected:
    TPupilForm(QWidget* owner, const QString& caption);
    // Reads the name and the birth date of a pupil into the labels; runs inside a read.
    void ReadPupilHeader(int pupilId);
    // Reads the values of one parameter (qryGetParamValue, pupil and number set) into a
    // column by the parameter's type: integer as text, real by "%f"; another type only
    // brings its period. Runs inside a read.
    static void ReadMeasured(int pupilId, int num, HealthRules::TPeriodCells& cells, int col);
    // Puts the periods in time order and lays the cells out with a row per period under
    // the header, at least `minRows` rows of periods, each headed by its season caption.
    static void LayOutPeriodRows(qw::StringGrid* grid, HealthRules::TPeriodCells& cells,
                                 const THealthPeriodList& periods, int minRows);
    // Makes the window wide enough for the grid's columns, as far as the screen allows; a
    // window already wide enough keeps its width.
    void WidenForColumns(qw::StringGrid* grid);
    // Adds a grid named `name` with the designed defaults between the two panels.
    qw::StringGrid* AddGrid(const char* name, int cols, int defaultColWidth);
    // The same with one fixed row and one fixed column that stay in place while the
    // other cells scroll.
    qw::FrozenStringGrid* AddFrozenGrid(const char* name, int defaultColWidth);

    QVBoxLayout* Body = nullptr;
    QHBoxLayout* BottomPanel = nullptr;
};
