#include "health/TfrmPhisicReadyDiag.h"

#include "health/ChartForms.h"
#include "health/TdmData.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <tuple>

TfrmPhisicReadyDiag* frmPhisicReadyDiag = nullptr;

namespace {

struct SeriesSpec {
    const char* title;
    QColor color;
    int group;
};

const SeriesSpec kSeries[6] = {
    {"Координационные", QColor(255, 0, 0), 28},
    {"Гибкость", QColor(0, 0, 0), 30},
    {"Силовые", QColor(0, 255, 0), 31},
    {"Скоростно-силовые", TdmData::ToQColor(0xFF8000), 33},
    {"Общая выносливость", QColor(0, 0, 255), 29},
    {"Скоростные", QColor(128, 128, 128), 32},
};

} // namespace

TfrmPhisicReadyDiag::TfrmPhisicReadyDiag(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPhisicReadyDiag"));
    setWindowTitle(QStringLiteral("Динамика физической подготовленности"));
    resize(760, 480);
    auto* lay = new QVBoxLayout(this);
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Динамика физической подготовленности"));
    chart->setBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(false);
    chart->legend()->setAlignment(Qt::AlignBottom);
    AxisX = new QCategoryAxis(chart);
    AxisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    AxisY = ChartForms::AddPointAxes(chart, AxisX, -1, 5);
    for (int i = 0; i < 6; ++i) {
        auto* s = new QLineSeries(chart);
        s->setObjectName(QStringLiteral("Series%1").arg(i + 1));
        s->setName(QString::fromUtf8(kSeries[i].title));
        QPen pen(kSeries[i].color);
        pen.setWidth(2);
        s->setPen(pen);
        s->setPointsVisible(false);
        s->setPointLabelsVisible(false);
        chart->addSeries(s);
        s->attachAxis(AxisX);
        s->attachAxis(AxisY);
        Series[i] = s;
    }
    std::tie(Chart1, Button1) = ChartForms::AddChartView(this, lay, chart);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    if (!frmPhisicReadyDiag)
        frmPhisicReadyDiag = this;
}

TfrmPhisicReadyDiag::~TfrmPhisicReadyDiag()
{
    if (frmPhisicReadyDiag == this)
        frmPhisicReadyDiag = nullptr;
}

QLineSeries* TfrmPhisicReadyDiag::SeriesOfGroup(int group) const
{
    for (int i = 0; i < 6; ++i) {
        if (kSeries[i].group == group)
            return Series[i];
    }
    return nullptr;
}

void TfrmPhisicReadyDiag::Clear()
{
    for (QLineSeries* s : Series)
        s->clear();
    for (const QString& label : AxisX->categoriesLabels())
        AxisX->remove(label);
}

void TfrmPhisicReadyDiag::SetPeriods(const QStringList& captions)
{
    for (int i = 0; i < captions.size(); ++i)
        AxisX->append(captions[i], i + 1);
    // The captions are unique: a period is one column.
    AxisX->setStartValue(0);
    AxisX->setRange(0.5, std::max<qreal>(1.5, captions.size() + 0.5));
}
