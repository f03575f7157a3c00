/*
 * A pie dialog that callers fill slice by slice and print as separate jobs, one per copy asked for
 * in the spin box. AddSlice relabels every slice with its share each time. The plain label is kept
 * in a property, so shares never pile up in the text. Printing runs the set-up function first,
 * then renders the chart view onto one page per job.
 */
#include "health/TfrmClassGraph1.h"

#include "health/ChartForms.h"
#include "platform/ui/DesignScale.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmClassGraph1* frmClassGraph1 = nullptr;

TfrmClassGraph1::TfrmClassGraph1(QWidget* owner)
    : QDialog(owner)
    , Printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("frmClassGraph1"));
    setWindowTitle(QStringLiteral("Распределение"));
    resize(qw::scaled(580, 418));

    auto* main = new QVBoxLayout(this);
    Chart = new QChart;
    Chart->legend()->setAlignment(Qt::AlignBottom);
    Chart->setBackgroundRoundness(0);
    QFont titleFont(QStringLiteral("Tahoma"));
    titleFont.setBold(true);
    Chart->setTitleFont(titleFont);
    Chart->setTitleBrush(Qt::black);
    Series1 = new QPieSeries;
    Series1->setObjectName(QStringLiteral("Series1"));
    Chart->addSeries(Series1);
    Chart1 = new QChartView(Chart, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    main->addWidget(Chart1, 1);

    auto* bottom = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Количество копий:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(1, 10000);
    SpinEdit1->setValue(1);
    Button2 = new QPushButton(QStringLiteral("Печать..."), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("Закрыть окно"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    bottom->addWidget(Label1);
    bottom->addWidget(SpinEdit1);
    bottom->addWidget(Button2);
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    main->addLayout(bottom);
    connect(Button2, &QPushButton::clicked, this, &TfrmClassGraph1::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    // By default the set-up is the print dialog; replacing the function changes only how the
    // printer gets chosen.
    PrinterSetupDialog1 = [this](QPrinter& printer) {
        QPrintDialog dlg(&printer, this);
        return dlg.exec() == QDialog::Accepted;
    };
}

TfrmClassGraph1::~TfrmClassGraph1() = default;

void TfrmClassGraph1::AddSlice(double value, const QString& label, const QColor& color)
{
    QPieSlice* slice = Series1->append(QString(), value);
    // The label without its share is stored on the slice; SliceText reads it back whenever the
    // shares are recomputed.
    slice->setProperty("text", label);
    slice->setBrush(color);
    slice->setLabelVisible(true);
    double sum = 0;
    for (const QPieSlice* s : Series1->slices())
        sum += s->value();
    QPieSlice* biggest = nullptr;
    for (QPieSlice* s : Series1->slices()) {
        // Every share changes with the new slice.
        const int percent = sum > 0 ? qRound(100.0 * s->value() / sum) : 0;
        // With values 3 and 1 the marks read "label 75%" and "label 25%"; a zero sum gives 0% for
        // every slice.
        ChartForms::SetSliceLabel(s, QStringLiteral("%1 %2%").arg(SliceText(s)).arg(percent));
        // Every slice is pulled back in first, so only the current biggest stands out; among equal
        // values the earliest wins.
        s->setExploded(false);
        if (!biggest || s->value() > biggest->value())
            biggest = s;
    }
    // A single slice is the whole disc: nothing to pull out from.
    biggest->setExploded(Series1->count() > 1);
    biggest->setExplodeDistanceFactor(0.1);
    ChartForms::OutlineSlices(Series1);
    ChartForms::WrapLegend(Chart, Series1);
}

QString TfrmClassGraph1::SliceText(const QPieSlice* slice)
{
    return slice->property("text").toString();
}

void TfrmClassGraph1::SetTitle(const QString& text)
{
    Chart->setTitle(text);
}

void TfrmClassGraph1::Button2Click()
{
    // If there is no set-up function, or the set-up is cancelled, nothing is printed.
    if (!PrinterSetupDialog1 || !PrinterSetupDialog1(*Printer))
        return;
    // The copies are the jobs "Количество копий" asks for; a count chosen in the set-up
    // would multiply every one of them.
    Printer->setCopyCount(1);
    const int copies = SpinEdit1->value();
    // JobStarting is sent before each job, numbered from 1 up to the spin box value, which is at
    // least 1.
    for (int copy = 1; copy <= copies; ++copy) {
        emit JobStarting(copy);
        PrintChart();
    }
}

void TfrmClassGraph1::PrintChart()
{
    // One job, one page: the whole chart scaled to the page with its proportions kept.
    QPainter painter;
    // If the printer cannot be opened, the job is dropped without notice.
    if (!painter.begin(Printer.get()))
        return;
    const QRect page = painter.viewport();
    const QSize chart = Chart1->size();
    QSize fitted = chart.scaled(page.size(), Qt::KeepAspectRatio);
    // The fitted chart is centred across the page and kept at its top. A 600×400 chart on a
    // 6000×2000 page becomes 3000×2000, placed 1500 from the left; on a 3000×4000 page it becomes
    // 3000×2000 at the left edge.
    const QRect target(page.x() + (page.width() - fitted.width()) / 2, page.y(), fitted.width(), fitted.height());
    Chart1->render(&painter, target, Chart1->rect());
    painter.end();
}
