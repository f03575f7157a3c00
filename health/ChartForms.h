#pragma once

#include <utility>

class QAbstractAxis;
class QChart;
class QColor;
class QFontMetricsF;
class QString;
class QPen;
class QPieSeries;
class QPieSlice;
class QChartView;
class QPushButton;
class QVBoxLayout;
class QValueAxis;
class QWidget;

// Set-up shared by the windows that show one chart with a close button under it.
namespace ChartForms {

// The thin dark line around every slice, bar and line of the charts: a level drawn in
// white (or in a colour close to the background) still shows its shape.
QPen OutlinePen();
// Gives every slice of `series` the outline; the legend marks follow their slices.
void OutlineSlices(QPieSeries* series);
// A slice's text as it stands: the chart draws a slice's label as markup, so the label
// holds the text escaped and SliceLabel gives it back.
void SetSliceLabel(QPieSlice* slice, const QString& text);
QString SliceLabel(const QPieSlice* slice);
// The legend's texts of the pie's slices broken between words as WrapWords does, so that a
// legend of many slices under the pie shows each text whole.
void WrapLegend(QChart* chart, QPieSeries* series);
// Contrast ratio of two colours, from 1 (the same) to 21 (black on white), by their
// relative luminance: a coloured text on a background reads from about 3 up.
double Contrast(const QColor& a, const QColor& b);

// A category label broken between words into lines no wider than its longest word, as
// rich text for an axis that keeps its labels whole: names of bars side by side read in
// full instead of being cut to their first letters.
QString WrapWords(const QString& text, const QFontMetricsF& metrics);

// Adds `x` at the bottom of the chart and, on the left, a value axis of points from `min`
// to `max` with a labelled tick at every whole point; returns the value axis.
QValueAxis* AddPointAxes(QChart* chart, QAbstractAxis* x, int min, int max);
// "Chart1" showing the chart over the rest of `layout`, then a row with "Закрыть окно"
// ("Button1") on the right; the window connects the button.
std::pair<QChartView*, QPushButton*> AddChartView(QWidget* window, QVBoxLayout* layout, QChart* chart);

} // namespace ChartForms
