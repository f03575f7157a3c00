#include "health/ChartForms.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

namespace ChartForms {

QValueAxis* AddPointAxes(QChart* chart, QAbstractAxis* x, int min, int max)
{
    auto* y = new QValueAxis(chart);
    y->setRange(min, max);
    y->setTickType(QValueAxis::TicksFixed);
    y->setTickCount(max - min + 1);
    y->setLabelFormat(QStringLiteral("%d"));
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
