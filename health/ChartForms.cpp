/*
 * Builds the parts shared by the health chart windows: outlines for pie slices, labels kept as
 * plain text, legend and axis labels broken between words, a contrast measure, value axes, and a
 * chart view with a close button. The functions hold no state of their own. What they share lives
 * on the Qt objects: the "plainLabel" property of each slice and a series named "OutlineRing"
 * inside the chart. OutlineSlices can add its ring only once the series belongs to a chart.
 * WrapLegend reads the text stored by SetSliceLabel, so labels should be set first.
 */
#include "health/ChartForms.h"

#include "platform/ui/TextWrap.h"

#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QPieLegendMarker>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ChartForms {

QPen OutlinePen()
{
    // The pen is dark grey (0x40 on each channel) and 1 unit wide. OutlineSlices also takes this
    // colour as the fill of its ring.
    QPen pen(QColor(0x40, 0x40, 0x40));
    pen.setWidthF(1.0);
    return pen;
}

void OutlineSlices(QPieSeries* series)
{
    // A slice's outline runs along both its radii: a single slice, a whole disc, would show
    // one radius as the border of a second slice. Its disc is outlined by a thin ring of
    // its own instead, a series without a legend entry laid over the pie's edge.
    const bool whole = series->count() == 1;
    // A single slice gets no pen, because its outline would draw a radius across the full disc.
    for (QPieSlice* slice : series->slices())
        slice->setPen(whole ? QPen(Qt::NoPen) : OutlinePen());
    QChart* chart = series->chart();
    // A series not yet added to a chart gets only the pens, since the ring must live in the same
    // chart.
    if (!chart)
        return;
    QPieSeries* ring = nullptr;
    for (QAbstractSeries* s : chart->series()) {
        if (s->objectName() == QLatin1String("OutlineRing"))
            ring = qobject_cast<QPieSeries*>(s);
    }
    // A ring is created only for a single-slice pie. With several slices and no ring in the chart
    // there is nothing to hide, so the function returns.
    if (!ring) {
        if (!whole)
            return;
        ring = new QPieSeries(chart);
        ring->setObjectName(QStringLiteral("OutlineRing"));
        ring->append(QString(), 1);
        chart->addSeries(ring);
        for (QLegendMarker* m : chart->legend()->markers(ring))
            m->setVisible(false);
    }
    QPieSlice* edge = ring->slices().first();
    edge->setBrush(OutlinePen().color());
    edge->setPen(Qt::NoPen);
    edge->setLabelVisible(false);
    ring->setPieSize(series->pieSize());
    // The hole is 0.012 smaller than the pie, which leaves a thin band: a pie of size 0.7 gets a
    // hole of 0.688. A pie smaller than 0.012 gets no hole.
    ring->setHoleSize(std::max(0.0, series->pieSize() - 0.012));
    ring->setHorizontalPosition(series->horizontalPosition());
    ring->setVerticalPosition(series->verticalPosition());
    // The ring is kept but hidden when the pie has several slices, so a later call with a single
    // slice reuses it.
    ring->setVisible(whole);
}

void SetSliceLabel(QPieSlice* slice, const QString& text)
{
    // The unescaped text is kept in a dynamic property. The label itself gets the escaped form, so
    // "A<B" is shown literally instead of being read as markup.
    slice->setProperty("plainLabel", text);
    slice->setLabel(text.toHtmlEscaped());
}

QString SliceLabel(const QPieSlice* slice)
{
    const QVariant plain = slice->property("plainLabel");
    // A slice whose label was never set through SetSliceLabel gives back its label as it stands.
    return plain.isValid() ? plain.toString() : slice->label();
}

void WrapLegend(QChart* chart, QPieSeries* series)
{
    const QFontMetricsF metrics(chart->legend()->font());
    for (QLegendMarker* marker : chart->legend()->markers(series)) {
        if (auto* pie = qobject_cast<QPieLegendMarker*>(marker))
            pie->setLabel(WrapWords(SliceLabel(pie->slice()), metrics));
    }
}

namespace {

double luminance(const QColor& c)
{
    // Each channel is linearised from sRGB and then weighted. In the ratio, black (0) against
    // white (1) gives 1.05 / 0.05 = 21.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double Contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString WrapWords(const QString& text, const QFontMetricsF& metrics)
{
    // The widest word sets the width of a line, so no word ever has to be split and the shorter
    // words share lines.
    qreal widest = 0;
    for (const QString& w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(w));
    return qw::linesAsHtml(qw::wrapWords(text, metrics, widest));
}

QValueAxis* AddPointAxes(QChart* chart, QAbstractAxis* x, int min, int max)
{
    auto* y = new QValueAxis(chart);
    y->setRange(min, max);
    y->setTickType(QValueAxis::TicksFixed);
    // One tick per whole point: a range from 0 to 5 gives 6 ticks.
    y->setTickCount(max - min + 1);
    y->setLabelFormat(QStringLiteral("%d"));
    // Both axes are added to the chart here, but attaching series to them is left to the caller.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    return y;
}

std::pair<QChartView*, QPushButton*> AddChartView(QWidget* window, QVBoxLayout* layout, QChart* chart)
{
    auto* view = new QChartView(chart, window);
    view->setObjectName(QStringLiteral("Chart1"));
    view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(view, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Закрыть окно"), window);
    close->setObjectName(QStringLiteral("Button1"));
    bottom->addWidget(close);
    layout->addLayout(bottom);
    return {view, close};
}

} // namespace ChartForms
