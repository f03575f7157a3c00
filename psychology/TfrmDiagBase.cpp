/*
 * A dialog with one bar chart. Its series, each with a title and a colour, are fixed at
 * construction, and points are added to them by category label. Each setter rebuilds the whole
 * chart from m_series and m_labels, so the drawn chart always matches the stored data. Apply fills
 * everything from a ResultViews::Chart description. The print button turns the chart into an
 * image, puts it on the clipboard, writes it into a document and opens that document.
 */
#include "psychology/TfrmDiagBase.h"

#include "platform/ui/DesignScale.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TextWrap.h"
#include "psychology/DiagDocument.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLegendMarker>
#include <QFontMetricsF>
#include <QLegend>
#include <QLinearGradient>
#include <QLocale>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The axis draws at most this many intervals; a finer step is widened by whole multiples,
// as a long axis with a short step would otherwise be a wall of labels.
constexpr int kMaxIntervals = 20;

// Plain numbers show a decimal only where the labels step by fractions. The chart writes
// localized numbers, and then takes whatever follows the number literally (no "%%").
QString printfFormat(const QString& designed, double interval)
{
    // The percent format draws whole numbers followed by a literal " %".
    if (designed == QLatin1String("#,##0 %"))
        return QStringLiteral("%.0f %");
    // Example: TfrmDiag has max 10 and step 0.5. Its format is empty and 0.5 is not whole, so the
    // labels read 0,0, 0,5, … 10,0.
    if (designed == QLatin1String("#,##0") || interval == std::floor(interval))
        return QStringLiteral("%.0f");
    return QStringLiteral("%.1f");
}

} // namespace

TfrmDiagBase::TfrmDiagBase(QWidget* owner, const QList<SeriesDef>& series, const AxisDef& axis)
    : QDialog(owner)
    , m_axis(axis)
{
    setWindowTitle(QStringLiteral("Диаграмма"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(qw::scaled(760, 520));
    for (const SeriesDef& d : series)
        m_series.append({d, {}});

    auto* chart = new QChart;
    // The area around the plot takes the window's button colour; ChartImage swaps it for white
    // while taking the picture.
    chart->setBackgroundBrush(palette().color(QPalette::Button));
    chart->setPlotAreaBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(true);
    // Axis numbers as the program writes numbers everywhere else ("2,5", not "2.5").
    chart->setLocale(QLocale());
    chart->setLocalizeNumbers(true);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setBold(true);
    titleFont.setPixelSize(13);
    chart->setTitleFont(titleFont);
    chart->setTitleBrush(QColor(0, 0, 255));
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignRight);
    // The rubber band lets the user zoom into a rectangle of the chart.
    c = new QChartView(chart, this);
    c->setObjectName(QStringLiteral("c"));
    c->setRenderHint(QPainter::Antialiasing);
    c->setRubberBand(QChartView::RectangleRubberBand);

    btnPrint = new QPushButton(QStringLiteral("Просмотр и печать"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setToolTip(QStringLiteral("Закрыть окно"));
    btnClose->setDefault(true);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmDiagBase::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnPrint);
    bottom->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->addWidget(c, 1);
    root->addLayout(bottom);
    // Rebuild runs once here so that the axes and empty series exist before any point is added.
    Rebuild();
}

QChart* TfrmDiagBase::chart() const
{
    return c->chart();
}

void TfrmDiagBase::SetTitle(const QString& text)
{
    chart()->setTitle(text);
}

QString TfrmDiagBase::Title() const
{
    return chart()->title();
}

QString TfrmDiagBase::SeriesTitle(int i) const
{
    return i >= 0 && i < m_series.size() ? m_series[i].def.title : QString();
}

void TfrmDiagBase::SetSeriesTitle(int i, const QString& title)
{
    if (i < 0 || i >= m_series.size())
        return;
    m_series[i].def.title = title;
    Rebuild();
}

QColor TfrmDiagBase::SeriesColor(int i) const
{
    return i >= 0 && i < m_series.size() ? m_series[i].def.color : QColor();
}

void TfrmDiagBase::AddPoint(int i, const QString& label, double value)
{
    if (i < 0 || i >= m_series.size())
        return;
    m_series[i].points.append({label, value});
    if (!m_labels.contains(label))
        m_labels.append(label);
    Rebuild();
}

QList<QPair<QString, double>> TfrmDiagBase::Points(int i) const
{
    return i >= 0 && i < m_series.size() ? m_series[i].points : QList<QPair<QString, double>>{};
}

void TfrmDiagBase::SetLeftAxisMax(double max)
{
    m_axis.max = max;
    Rebuild();
}

void TfrmDiagBase::Rebuild()
{
    QChart* ch = chart();
    // The two axes are made on the first Rebuild only and reused afterwards. The series are thrown
    // away and built anew each time.
    if (!m_valueAxis) {
        m_categoryAxis = new QBarCategoryAxis;
        ch->addAxis(m_categoryAxis, Qt::AlignBottom);
        m_valueAxis = new QValueAxis;
        // Fixed limits leave room enough for the labels: draw them whole.
        m_valueAxis->setTruncateLabels(false);
        m_categoryAxis->setTruncateLabels(false);
        ch->addAxis(m_valueAxis, Qt::AlignLeft);
    }
    // removeAllSeries also deletes the old series, so no earlier QBarSet survives a rebuild.
    ch->removeAllSeries();

    auto* bars = new QBarSeries;
    bars->setLabelsVisible(false);
    for (const SeriesData& s : m_series) {
        auto* set = new QBarSet(s.def.title);
        QLinearGradient g(0, 0, 1, 0);
        g.setCoordinateMode(QGradient::ObjectBoundingMode);
        g.setColorAt(0, s.def.color.lighter(160));
        g.setColorAt(1, s.def.color);
        set->setColor(s.def.color);
        set->setBrush(QBrush(g));
        set->setPen(QPen(s.def.color.darker(130)));
        // Each series gets one value per category, in the order the labels first appeared across
        // all series. A label this series lacks shows as 0. If the series has a label twice, the
        // later point wins.
        for (const QString& label : m_labels) {
            double v = 0;
            for (const auto& p : s.points) {
                if (p.first == label)
                    v = p.second;
            }
            set->append(v);
        }
        bars->append(set);
    }
    ch->addSeries(bars);

    m_categoryAxis->clear();
    // With no points yet, one blank category keeps the axis from being empty.
    m_categoryAxis->append(m_labels.isEmpty() ? QStringList{QString()} : m_labels);
    bars->attachAxis(m_categoryAxis);
    m_valueAxis->setRange(0, m_axis.max);
    double interval = m_axis.step;
    // Example: with max 100 and step 5, 100/5 = 20 is not above 20, so the interval stays 5 and
    // the axis has 21 ticks. With max 200 the loop widens the interval to 10. A step of 0 or below
    // skips the loop, and only the two end ticks are drawn.
    while (interval > 0 && m_axis.max / interval > kMaxIntervals)
        interval += m_axis.step;
    // The ticks split the range evenly. With max 37 and step 5 there are qRound(7.4)+1 = 8 ticks,
    // 37/7 apart rather than 5.
    m_valueAxis->setTickCount(interval > 0 ? qRound(m_axis.max / interval) + 1 : 2);
    m_valueAxis->setLabelFormat(printfFormat(m_axis.format, interval));
    bars->attachAxis(m_valueAxis);

    // Values out of a hundred read as percentages on the axis.
    m_valueAxis->setTitleText(m_axis.max == 100 ? QStringLiteral("%") : QString());

    // The legend follows the bar sets' own look; keep the plain colour there. Long series
    // titles go on several lines rather than being cut at the legend's edge.
    const auto markers = ch->legend()->markers(bars);
    const QFontMetricsF metrics(ch->legend()->font());
    // The wrap width is taken from the dialog's width at the time of this rebuild.
    const qreal lineWidth = width() / 4.0; // a quarter of the window for the legend at most
    // Markers pair with m_series by index because the bar sets were appended in m_series order.
    for (int i = 0; i < markers.size() && i < m_series.size(); ++i) {
        markers[i]->setBrush(m_series[i].def.color);
        markers[i]->setLabel(qw::linesAsHtml(qw::wrapWords(m_series[i].def.title, metrics, lineWidth)));
    }
}

void TfrmDiagBase::Apply(const ResultViews::Chart& spec)
{
    // The caption also stands in for an empty title. An axisMax of 0 or below keeps the current
    // maximum, and an empty series title keeps the constructor's title. Series beyond the dialog's
    // count are dropped by AddPoint's range check. Every setter call rebuilds, so Apply rebuilds
    // the chart once per point.
    setWindowTitle(spec.caption);
    SetTitle(spec.title.isEmpty() ? spec.caption : spec.title);
    if (spec.axisMax > 0)
        SetLeftAxisMax(spec.axisMax);
    for (int i = 0; i < spec.series.size(); ++i) {
        if (!spec.series[i].title.isEmpty())
            SetSeriesTitle(i, spec.series[i].title);
        for (const ResultViews::Point& p : spec.series[i].points)
            AddPoint(i, p.label, p.value);
    }
}

QImage TfrmDiagBase::ChartImage()
{
    QChart* ch = chart();
    const QBrush face = ch->backgroundBrush();
    // The background is made white only for the grab; the saved brush is put back straight after.
    ch->setBackgroundBrush(Qt::white);
    // Opaque: the document gets one picture, without a transparency mask beside it.
    const QImage image = c->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ch->setBackgroundBrush(face);
    return image;
}

void TfrmDiagBase::btnPrintClick()
{
    const QImage image = ChartImage();
    // The image goes to the clipboard before the document is written, so it is there even when
    // writing fails.
    QApplication::clipboard()->setImage(image);
    QString path, error;
    // On failure the message names the path and the error text, and no document is opened.
    if (!DiagDocument::Write(image, &path, &error)) {
        qw::Messages::error(QStringLiteral("Не удалось записать документ \"%1\": %2").arg(path, error));
        return;
    }
    DiagDocument::Opener(path);
}

// Escape and the close button both come through here. Since they end in accept, the dialog always
// finishes as accepted.
void TfrmDiagBase::reject()
{
    accept();
}
