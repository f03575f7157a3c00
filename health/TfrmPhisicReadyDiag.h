#pragma once

#include <QDialog>

#include <array>

class QCategoryAxis;
class QChartView;
class QLineSeries;
class QPushButton;
class QValueAxis;

// The dynamics of physical readiness: one line per quality group over the periods.
class TfrmPhisicReadyDiag : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPhisicReadyDiag(QWidget* owner = nullptr);
    ~TfrmPhisicReadyDiag() override;

    QChartView* Chart1 = nullptr;
    // Series1 ... Series6.
    std::array<QLineSeries*, 6> Series{};
    // The bottom axis: each period's caption at the X of its column.
    QCategoryAxis* AxisX = nullptr;
    QValueAxis* AxisY = nullptr;
    QPushButton* Button1 = nullptr;

    // The series of a quality group 28 to 33, or nullptr.
    QLineSeries* SeriesOfGroup(int group) const;
    // Removes every point and every period caption.
    void Clear();
    // The period captions of columns 1 to n at X = 1 ... n.
    void SetPeriods(const QStringList& captions);

private:
    void FitWidth(const QStringList& captions);
};

extern TfrmPhisicReadyDiag* frmPhisicReadyDiag;
