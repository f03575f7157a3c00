#pragma once

#include <QDialog>
#include <QStringList>
#include <array>

class QChart;
class QChartView;
class QGroupBox;
class QLabel;
class QLineSeries;
class QPushButton;

// How the physical development levels of the boys or the girls of a class changed over
// the examination periods: one line per level, one point per period.
class TfrmPLevelDinamic : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPLevelDinamic(QWidget* owner = nullptr);

    QChartView* DBChart1 = nullptr;
    QChart* Chart = nullptr;
    // Lines of levels 0 to 5.
    std::array<QLineSeries*, 6> Series{};
    // The dark edges drawn under the lines, with the same points.
    std::array<QLineSeries*, 6> Outlines{};
    std::array<QLabel*, 6> Labels{};
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* Button1 = nullptr;

    QString FClassName;
    QStringList TitleLines;
    // The period names along the bottom axis, oldest first.
    QStringList PeriodNames;

    // Fills the lines for a class and sex (1 girls, 2 boys). Throws on a database error.
    void ShowDynamics(int classId, int sex);
};

extern TfrmPLevelDinamic* frmPLevelDinamic;
