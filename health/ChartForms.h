#pragma once

#include <utility>

class QAbstractAxis;
class QChart;
class QChartView;
class QPushButton;
class QVBoxLayout;
class QValueAxis;
class QWidget;

// Set-up shared by the windows that show one chart with a close button under it.
namespace ChartForms {

// Adds `x` at the bottom of the chart and, on the left, a value axis of points from `min`
// to `max` with a labelled tick at every whole point; returns the value axis.
QValueAxis* AddPointAxes(QChart* chart, QAbstractAxis* x, int min, int max);
// "Chart1" showing the chart over the rest of `layout`, then a row with "Закрыть окно"
// ("Button1") on the right; the window connects the button.
std::pair<QChartView*, QPushButton*> AddChartView(QWidget* window, QVBoxLayout* layout, QChart* chart);

} // namespace ChartForms
