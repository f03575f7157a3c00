/*
 * Shows one period's physical development profile of a pupil as a bar chart. The constructor
 * builds one shaded bar set on a category axis, with a value axis from ChartForms. FillProfile
 * reads the points and parameter names for a pupil and period, replaces the bars and widens the
 * window to fit the names. SetValueRange is the only method that sets the value axis, and
 * FillProfile leaves it as it is. The close button rejects the dialog.
 */
#include "health/TfrmPhisicProfile2010.h"

#include "health/ChartForms.h"
#include "health/TdmData.h"
#include "platform/ui/DesignScale.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

TfrmPhisicProfile2010* frmPhisicProfile2010 = nullptr;

TfrmPhisicProfile2010::TfrmPhisicProfile2010(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPhisicProfile2010"));
    setWindowTitle(QStringLiteral("Профиль физического развития"));
    resize(qw::scaled(470, 328));
    auto* lay = new QVBoxLayout(this);
    auto* chart = new QChart;
    chart->legend()->hide();
    Series1 = new QBarSeries(chart);
    Series1->setObjectName(QStringLiteral("Series1"));
    Bars = new QBarSet(QString(), Series1);
    // Green bars shaded from top to bottom, each bar with its own gradient.
    QLinearGradient g(0, 0, 0, 1);
    // ObjectMode makes the 0-to-1 gradient coordinates relative to each bar, so every bar shows
    // the full shade whatever its height.
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, QColor(0x00, 0xB0, 0x00));
    g.setColorAt(1, QColor(0x00, 0x80, 0x00));
    Bars->setBrush(g);
    Bars->setLabelColor(Qt::black);
    Bars->setPen(ChartForms::OutlinePen());
    Series1->append(Bars);
    Series1->setLabelsVisible(true);
    Series1->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    Series1->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(Series1);
    AxisX = new QBarCategoryAxis(chart);
    // Long parameter names share their bar's width: broken into lines, never cut.
    AxisX->setTruncateLabels(false);
    AxisY = ChartForms::AddPointAxes(chart, AxisX, 0, 5);
    Series1->attachAxis(AxisX);
    Series1->attachAxis(AxisY);
    std::tie(Chart1, Button1) = ChartForms::AddChartView(this, lay, chart);
    Chart1->setMinimumSize(qw::scaled(400, 250));
    connect(Button1, &QPushButton::clicked, this, &TfrmPhisicProfile2010::Button1Click);
    if (!frmPhisicProfile2010)
        frmPhisicProfile2010 = this;
}

TfrmPhisicProfile2010::~TfrmPhisicProfile2010()
{
    if (frmPhisicProfile2010 == this)
        frmPhisicProfile2010 = nullptr;
}

void TfrmPhisicProfile2010::SetValueRange(double min, double max)
{
    AxisY->setRange(min, max);
}

void TfrmPhisicProfile2010::FillProfile(int pupilId, const THealthPeriod& period)
{
    qw::Query& q = dmData->qryGetPhisicProfile2010;
    QStringList names;
    QList<qreal> points;
    // Names and points are collected in the same order inside one dmData->Read, so name i labels
    // point i.
    dmData->Read([&] {
        q.close();
        q.setParam(QStringLiteral("istudentid"), pupilId);
        // The query counts seasons from 1 while period.Season is one lower: Season 0 is sent as 1.
        q.setParam(QStringLiteral("iseason"), period.Season + 1);
        q.setParam(QStringLiteral("iyear"), period.Year);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            points << q.asDouble(QStringLiteral("opoint"));
            names << q.asString(QStringLiteral("oparamname"));
        }
        q.close();
    });
    // Every fill replaces the bars, so an empty period shows none.
    Bars->remove(0, Bars->count());
    AxisX->clear();
    const QFontMetricsF metrics(AxisX->labelsFont());
    qreal widest = 0;
    for (const QString& name : names) {
        AxisX->append(ChartForms::WrapWords(name, metrics));
        // Words are measured one by one, because a wrapped label is only as wide as its longest
        // word.
        for (const QString& word : name.split(QLatin1Char(' ')))
            widest = std::max(widest, metrics.horizontalAdvance(word));
    }
    // Each bar as wide as its longest word, with the axis and the margins beside them.
    const int wide = int(names.size() * (widest + metrics.averageCharWidth() * 2)) + qw::scaled(100);
    // The window only grows here: a window that is already wider keeps its width.
    if (width() < wide)
        resize(wide, height());
    // The points are appended after the categories, in the same order, so bar i stands over name
    // i.
    Bars->append(points);
    // Whatever the points, the value axis keeps the range it was given.
}

void TfrmPhisicProfile2010::Button1Click()
{
    // Closing rejects the dialog, so exec returns Rejected.
    reject();
}
