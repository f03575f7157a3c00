#pragma once

#include "health/HealthRules.h"
#include "health/TPupilForm.h"
#include "health/TdmData.h"

#include <optional>
#include <vector>

class QPushButton;

namespace qw {
class FrozenStringGrid;
}

// The individual health card: one column per period, one row per assessment, level
// cells coloured; rows 17 to 23 hold body measurements for the examination protocol
// and are not shown.
class TfrmIndividualCard : public TPupilForm {
    Q_OBJECT

public:
    // A level mark of a card cell.
    struct TDataObject {
        int Col = 0;
        int Row = 0;
        int Level = 0;
    };

    // The rows of the card as every reader of its grid numbers them.
    enum : int { rowAge = 1, rowConstitution, rowPhysDev, rowPosture, rowFeet, rowVitalIndex, rowPwc, rowVo2,
                 rowReadiness, rowMentalWork, rowAdaptation, rowHealthGroup, rowPeGroup, rowNerveSpeed,
                 rowNervePower, rowNosology, rowLength, rowMass, rowNutrition, rowSystolic, rowDiastolic,
                 rowHeartRate, rowVitalCapacity, LastStoredRow = rowVitalCapacity };
    static constexpr int ShownRows = 17;

    explicit TfrmIndividualCard(QWidget* owner = nullptr);
    ~TfrmIndividualCard() override;

    qw::FrozenStringGrid* sgReport = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

    THealthPeriodList Periods;
    std::vector<TDataObject> Marks;

    void FillCard(int pupilId);
    // One mark per cell: a later mark of a cell replaces the earlier one.
    void AddLevelMark(int col, int row, int level);
    const TDataObject* FindLevelMark(int col, int row) const;
    void AutoSizeColumns();
    void AdjustLastRowHeight();
    void LoadRecommendations(bool show);

    // Brush and text colour of a cell, when the cell is drawn in a level colour.
    std::optional<HealthRules::TCellColors> CellColors(int col, int row) const;

    // Reads the bands of the readiness average and of the adaptation potential; runs
    // inside a read.
    void LoadBands();
    const std::vector<HealthRules::TCardBand>& ReadyBands() const { return m_readyBands; }
    const std::vector<HealthRules::TCardBand>& AdaptBands() const { return m_adaptBands; }

public slots:
    void Button2Click();
    void Button3Click();

private:
    void DrawCell(QPainter& painter, int col, int row, const QRect& rect, bool selected);
    std::vector<HealthRules::TCardBand> m_readyBands;
    std::vector<HealthRules::TCardBand> m_adaptBands;
};

extern TfrmIndividualCard* frmIndividualCard;
