#include "health/TfrmPhisicReadyDiag.h"

#include "health/ChartForms.h"
#include "health/TdmData.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QScreen>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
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

constexpr int kWidth = 760;

// "Весна 2025 г." as the axis shows it: the season on one line, the year under it.
QString TwoLineCaption(const QString& caption)
{
    const int space = caption.indexOf(QLatin1Char(' '));
    if (space < 0)
        return caption.toHtmlEscaped();
    return caption.left(space).toHtmlEscaped() + QStringLiteral("<br>") + caption.mid(space + 1).toHtmlEscaped();
}

} // namespace

TfrmPhisicReadyDiag::TfrmPhisicReadyDiag(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPhisicReadyDiag"));
    setWindowTitle(QStringLiteral("Динамика физической подготовленности"));
    resize(kWidth, 480);
    auto* lay = new QVBoxLayout(this);
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Динамика физической подготовленности"));
    chart->setBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(false);
    chart->legend()->setAlignment(Qt::AlignBottom);
    AxisX = new QCategoryAxis(chart);
    AxisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Levels run from 1 up: the axis starts at 0, with nothing below it.
    AxisY = ChartForms::AddPointAxes(chart, AxisX, 0, 5);
    for (int i = 0; i < 6; ++i) {
        auto* s = new QLineSeries(chart);
        s->setObjectName(QStringLiteral("Series%1").arg(i + 1));
        s->setName(QString::fromUtf8(kSeries[i].title));
        // Qualities with the same levels run along the same line: each one is drawn a size
        // wider, and with wider marks at its points, than the ones drawn over it (in the
        // legend's order), so every colour shows around the next.
        QPen pen(kSeries[i].color);
        pen.setWidthF(2 + 0.8 * (5 - i));
        s->setPen(pen);
        s->setPointsVisible(true);
        s->setMarkerSize(5 + 2 * (5 - i));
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
    // The season over the year: eight periods side by side keep their years.
    for (int i = 0; i < captions.size(); ++i)
        AxisX->append(TwoLineCaption(captions[i]), i + 1);
    // The captions are unique: a period is one column.
    AxisX->setStartValue(0);
    AxisX->setRange(0.5, std::max<qreal>(1.5, captions.size() + 0.5));
    FitWidth(captions);
}

void TfrmPhisicReadyDiag::FitWidth(const QStringList& captions)
{
    // Wide enough for each period's caption under its column and for the legend's names
    // side by side, within the screen: a cut caption loses its year, a cut name its end.
    QChart* chart = Chart1->chart();
    const QFontMetricsF legend(chart->legend()->font());
    qreal names = 0;
    for (const QLineSeries* s : Series)
        names += legend.horizontalAdvance(s->name()) + 2 * legend.height();
    const QFontMetricsF axis(AxisX->labelsFont());
    qreal widest = 0;
    for (const QString& c : captions) {
        for (const QString& line : c.split(QLatin1Char(' ')))
            widest = std::max(widest, axis.horizontalAdvance(line + QStringLiteral(" г.")));
    }
    // Beside the plot: the level axis, the chart's margins and the window's; beside the
    // legend: the chart's margins and the window's.
    const int byAxis = int(std::ceil(captions.size() * (widest + 12))) + 120;
    const int byLegend = int(std::ceil(names)) + 100;
    int w = std::max({kWidth, byAxis, byLegend});
    if (const QScreen* screen = this->screen())
        w = std::min(w, screen->availableGeometry().width() - 20);
    resize(w, height());
}
