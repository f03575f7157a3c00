/*
 * Builds a pie dialog over a grouped query passed in by the caller, and fills it for one class,
 * sex and period. ShowDistribution reads the query's rows (name, level, count) inside a read
 * bracket of the data module, sets a three-line title and draws one slice per row, coloured by its
 * level. The boy and girl buttons call it again with the class still held in the query's pClass
 * parameter and the stored period, so ShowDistribution must have run before either button is used.
 */
#include "health/TfrmClassDiffPie.h"

#include "health/ChartForms.h"
#include "health/ClassCharts.h"
#include "health/TdmData.h"
#include "platform/ui/Application.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QVBoxLayout>

TfrmClassDiffPie::TfrmClassDiffPie(qw::Query& query, const QString& yearSuffix, QWidget* owner)
    : QDialog(owner)
    , m_query(query)
    , m_suffix(yearSuffix)
{
    auto* main = new QVBoxLayout(this);
    Chart = new QChart;
    Chart->legend()->setAlignment(Qt::AlignBottom);
    Chart->setBackgroundRoundness(0);
    Series1 = new QPieSeries;
    Series1->setObjectName(QStringLiteral("Series1"));
    // The pie spans 70 to 430 degrees: a full circle whose first slice starts at 70 degrees.
    Series1->setPieStartAngle(70);
    Series1->setPieEndAngle(70 + 360);
    Chart->addSeries(Series1);
    DBChart1 = new QChartView(Chart, this);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);
    main->addWidget(DBChart1, 1);

    auto* bottom = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Мальчики"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Девочки"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    btnDinamic = new QPushButton(QStringLiteral("Динамика"), this);
    btnDinamic->setObjectName(QStringLiteral("btnDinamic"));
    Button3 = new QPushButton(QStringLiteral("Закрыть окно"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    bottom->addWidget(btnDinamic);
    bottom->addStretch(1);
    bottom->addWidget(Button3);
    main->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, &TfrmClassDiffPie::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmClassDiffPie::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmClassDiffPie::ShowDistribution(int classId, const THealthPeriod& period, int sex)
{
    FClassName = dmData->GetNameById(classId);
    FPeriod = period;
    Series1->clear();
    qw::Query& q = m_query;
    struct Slice {
        QString name;
        int level;
        int count;
    };
    QList<Slice> slices;
    // Any failure ends the read with FailRead instead of EndRead and is passed on to the caller,
    // with the pie already cleared.
    try {
        dmData->BeginRead();
        q.close();
        q.setParam(QStringLiteral("pClass"), classId);
        q.setParam(QStringLiteral("pSex"), sex);
        // The query takes the season as Season plus one.
        q.setParam(QStringLiteral("pPeriod"), period.Season + 1);
        q.setParam(QStringLiteral("pYear"), period.Year);
        q.open();
        for (q.first(); !q.eof(); q.next())
            slices << Slice{q.asString(QStringLiteral("oresname")), q.asInteger(QStringLiteral("oresult")), q.value(2).toInt()};
        dmData->EndRead();
    } catch (...) {
        dmData->FailRead();
        throw;
    }
    // The new first title line is built from the sex and the previous first line, so it must be
    // read before TitleLines is replaced.
    const QString first = ClassCharts::SexLine(sex, TitleLines.value(0));
    TitleLines = {first, ClassCharts::ClassLine(FClassName), ClassCharts::PeriodLine(period, m_suffix)};
    Chart->setTitle(ClassCharts::TitleHtml(TitleLines));

    int total = 0;
    for (const Slice& s : slices)
        total += s.count;
    QPieSlice* biggest = nullptr;
    for (const Slice& s : slices) {
        // Each share is taken of the sum of all counts and shown rounded to a whole percent:
        // counts 3 and 1 print 75% and 25%. A zero total prints 0% for every slice.
        const double percent = total > 0 ? 100.0 * s.count / total : 0.0;
        auto* slice = Series1->append(QString(), s.count);
        ChartForms::SetSliceLabel(slice, QStringLiteral("%1% %2").arg(QLocale().toString(percent, 'f', 0), s.name));
        slice->setBrush(TdmData::ToQColor(TdmData::LevelColor(s.level)));
        slice->setLabelVisible(true);
        slice->setLabelArmLengthFactor(0.1);
        // The strict comparison keeps the first of several equally largest slices.
        if (!biggest || s.count > biggest->value())
            biggest = slice;
    }
    ChartForms::OutlineSlices(Series1);
    ChartForms::WrapLegend(Chart, Series1);
    if (biggest) {
        // A single slice is the whole disc: nothing to pull out from.
        biggest->setExploded(Series1->count() > 1);
        biggest->setExplodeDistanceFactor(0.15);
    }
}

void TfrmClassDiffPie::Button1Click()
{
    try {
        // Boys (sex 2) of the class last shown, in the stored period; errors are shown to the
        // user, not thrown.
        ShowDistribution(m_query.param(QStringLiteral("pClass")).toInt(), FPeriod, 2);
    } catch (const std::exception& e) {
        qw::Application::showException(e);
    }
}

void TfrmClassDiffPie::Button2Click()
{
    try {
        ShowDistribution(m_query.param(QStringLiteral("pClass")).toInt(), FPeriod, 1);
    } catch (const std::exception& e) {
        qw::Application::showException(e);
    }
}
