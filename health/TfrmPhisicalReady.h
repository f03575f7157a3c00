#pragma once

#include "health/HealthRules.h"
#include "health/TPupilForm.h"
#include "health/TdmData.h"

#include <optional>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;

namespace qw {
class FrozenStringGrid;
}

// Physical readiness: one column per period, a grey row per quality group coloured by the
// group's level, under it a row per test coloured by the test's level; a legend below.
class TfrmPhisicalReady : public TPupilForm {
    Q_OBJECT

public:
    struct TDataObject {
        int Col = 0;
        int Row = 0;
        int Level = 0;
        int GroupNum = 0;
        bool GroupRow = false;
    };

    explicit TfrmPhisicalReady(QWidget* owner = nullptr);
    ~TfrmPhisicalReady() override;

    qw::FrozenStringGrid* sgData = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* imgLegend = nullptr;
    QPushButton* Button2 = nullptr;
    THealthPeriodList Periods;
    std::vector<TDataObject> Marks;

    void FillReadiness(int pupilId);
    void AutoSizeColumns() { TPupilForm::AutoSizeColumns(sgData); }
    void DrawLegend();
    const TDataObject* FindMark(int col, int row) const;

    // The colours a cell is drawn in and whether its text is drawn over them.
    struct TCellStyle {
        HealthRules::TCellColors Colors;
        bool DrawText = true;
    };
    std::optional<TCellStyle> CellStyle(int col, int row) const;

    static QString GroupName(int num);

public slots:
    void Button2Click();

private:
    void DrawCell(QPainter& painter, int col, int row, const QRect& rect, bool selected);
};

extern TfrmPhisicalReady* frmPhisicalReady;
