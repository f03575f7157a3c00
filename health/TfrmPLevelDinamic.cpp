#include "health/TfrmPLevelDinamic.h"

#include "health/ChartForms.h"
#include "health/ClassCharts.h"
#include "health/TdmData.h"
#include "platform/ui/DesignScale.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QMap>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

TfrmPLevelDinamic* frmPLevelDinamic = nullptr;

namespace {

struct LevelLine {
    TColor color;
    const char* label;
};

// Levels 0 to 5: colour and legend text.
const LevelLine kLines[6] = {
    {0xFFFFFF, "Негармоничный"}, {0x1E1EE5, "Низкий"},        {0x1E51E5, "Ниже среднего"},
    {0x1EB4E5, "Средний"},       {0x1ECBB5, "Выше среднего"}, {0x1EE5E5, "Высокий"},
};

} // namespace

TfrmPLevelDinamic::TfrmPLevelDinamic(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPLevelDinamic"));
    setWindowTitle(QStringLiteral("Динамика распределения уровня физического развития"));
    setFixedSize(qw::scaled(625, 432));

    auto* main = new QVBoxLayout(this);
    Chart = new QChart;
    Chart->legend()->hide();
    Chart->setBackgroundRoundness(0);
    DBChart1 = new QChartView(Chart, this);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);
    main->addWidget(DBChart1, 1);

    auto* bottom = new QHBoxLayout;
    GroupBox1 = new QGroupBox(QStringLiteral("Легенда"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // Two rows of three: each level's name stands whole in the window's width.
    auto* legend = new QGridLayout(GroupBox1);
    legend->setVerticalSpacing(2);
    // The labels are numbered as the levels after the disharmonious one.
    const int labelNumbers[6] = {6, 1, 2, 3, 4, 5};
    // A dark edge under every line: the white level shows on the white chart, and the
    // light ones do not fade into it.
    for (int level = 0; level < 6; ++level) {
        auto* edge = new QLineSeries;
        QPen pen = ChartForms::OutlinePen();
        pen.setWidth(5);
        edge->setPen(pen);
        // A level seen in one period only is one point, which a line alone does not draw.
        edge->setPointsVisible(true);
        edge->setMarkerSize(11);
        Chart->addSeries(edge);
        Outlines[std::size_t(level)] = edge;
    }
    for (int level = 0; level < 6; ++level) {
        auto* s = new QLineSeries;
        QPen pen(TdmData::ToQColor(kLines[level].color));
        pen.setWidth(3);
        s->setPen(pen);
        s->setPointsVisible(true);
        s->setMarkerSize(8);
        s->setName(QString::fromUtf8(kLines[level].label));
        Chart->addSeries(s);
        Series[std::size_t(level)] = s;

        auto* l = new QLabel(QString::fromUtf8(kLines[level].label), GroupBox1);
        l->setObjectName(QStringLiteral("Label%1").arg(labelNumbers[level]));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        // Every label on black, as the white level's: the light colours read there too.
        l->setAutoFillBackground(true);
        l->setContentsMargins(4, 1, 4, 1);
        l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, Qt::black);
        l->setPalette(p);
        Labels[std::size_t(level)] = l;
        legend->addWidget(l, level / 3, level % 3);
    }
    bottom->addWidget(GroupBox1, 1);
    Button1 = new QPushButton(QStringLiteral("Закрыть окно"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    bottom->addWidget(Button1, 0, Qt::AlignBottom);
    main->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPLevelDinamic::ShowDynamics(int classId, int sex)
{
    FClassName = dmData->GetNameById(classId);
    struct Point {
        QDate date;
        QString period;
        int count;
    };
    std::array<QList<Point>, 6> points;
    try {
        dmData->BeginRead();
        for (int level = 0; level < 6; ++level) {
            qw::Query& q = dmData->qryGetPLevelDiffClassAll[std::size_t(level)];
            q.close();
            q.setParam(QStringLiteral("pClass"), classId);
            q.setParam(QStringLiteral("pSex"), sex);
            q.open();
            for (q.first(); !q.eof(); q.next())
                points[std::size_t(level)] << Point{q.value(QStringLiteral("oresdate")).toDate(),
                                                    q.asString(QStringLiteral("operiodname")), q.value(4).toInt()};
            q.close();
        }
        dmData->EndRead();
    } catch (...) {
        dmData->FailRead();
        throw;
    }

    // One place on the bottom axis per examination date, oldest first.
    QMap<QDate, QString> periods;
    for (const auto& list : points) {
        for (const Point& p : list)
            periods.insert(p.date, p.period);
    }
    PeriodNames = periods.values();
    const QList<QDate> dates = periods.keys();
    int top = 0;
    for (int level = 0; level < 6; ++level) {
        QList<Point>& list = points[std::size_t(level)];
        std::sort(list.begin(), list.end(), [](const Point& a, const Point& b) { return a.date < b.date; });
        QList<QPointF> xy;
        for (const Point& p : list) {
            xy << QPointF(dates.indexOf(p.date), p.count);
            top = std::max(top, p.count);
        }
        Series[std::size_t(level)]->replace(xy);
        Outlines[std::size_t(level)]->replace(xy);
        QPalette pal = Labels[std::size_t(level)]->palette();
        pal.setColor(QPalette::WindowText, Series[std::size_t(level)]->pen().color());
        Labels[std::size_t(level)]->setPalette(pal);
    }

    for (QAbstractAxis* a : Chart->axes())
        Chart->removeAxis(a);
    auto* x = new QBarCategoryAxis;
    // The axis draws its labels as markup: the stored names are escaped to show as they stand.
    QStringList labels;
    for (const QString& name : PeriodNames)
        labels << name.toHtmlEscaped();
    x->append(labels.isEmpty() ? QStringList{QString()} : labels);
    auto* y = new QValueAxis;
    // Counts of pupils: whole numbers on the value axis, from 0.
    const int max = std::max(1, top) + 1;
    y->setRange(0, max);
    y->setLabelFormat(QStringLiteral("%d"));
    if (max <= 10)
        y->setTickCount(max + 1);
    else
        y->applyNiceNumbers();
    Chart->addAxis(x, Qt::AlignBottom);
    Chart->addAxis(y, Qt::AlignLeft);
    for (const auto& lines : {Outlines, Series}) {
        for (QLineSeries* s : lines) {
            s->attachAxis(x);
            s->attachAxis(y);
        }
    }

    TitleLines = {ClassCharts::SexLine(sex, TitleLines.value(0)), ClassCharts::ClassLine(FClassName)};
    Chart->setTitle(ClassCharts::TitleHtml(TitleLines));
}
