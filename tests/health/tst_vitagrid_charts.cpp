// The class charts: the pies of levels by sex, the dynamics of the levels over the
// periods, and the printed distribution pie, over a private copy of the demo database.
#include "health/ChartForms.h"
#include "health/ClassCharts.h"
#include "health/TdmData.h"
#include "health/TfrmCP12DiffClass.h"
#include "health/TfrmClassGraph1.h"
#include "health/TfrmPLevelDinamic.h"
#include "health/TfrmPhisicLevelDiffClass.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/TestDb.h"

#include <QBarCategoryAxis>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QChart>
#include <QFontMetricsF>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QtTest>

namespace {

// Class 1Б (id 2) of the first parallel.
constexpr int kClass = 2;

struct Fixture {
    qw::test::TestDb db{QStringLiteral("health")};

    Fixture()
    {
        dmData = new TdmData;
        dmData->ConnectDatabase(db.path(), QStringLiteral("sysdba"), QStringLiteral("958"));
        dmData->LoadNames(1, 1);
        frmPLevelDinamic = new TfrmPLevelDinamic;
        frmPhisicLevelDiffClass = new TfrmPhisicLevelDiffClass;
        frmCP12DiffClass = new TfrmCP12DiffClass;
    }
    ~Fixture()
    {
        delete frmCP12DiffClass;
        delete frmPhisicLevelDiffClass;
        delete frmPLevelDinamic;
        delete dmData;
    }
    QVariant scalar(const QString& sql) const { return qw::test::scalarAsOtherWorkstation(db.path(), sql); }
};

// "label=count" of each slice, with the level its colour stands for checked on the way.
QStringList slices(const QPieSeries* s)
{
    QStringList l;
    for (const QPieSlice* slice : s->slices())
        l << slice->label() + QLatin1Char('=') + QString::number(slice->value());
    return l;
}

// A shape drawn with this pen and brush shows on the white chart: its fill or its edge
// stands out from the background.
bool visibleOnWhite(const QPen& pen, const QBrush& brush)
{
    const QColor white(Qt::white);
    const bool edge = pen.style() != Qt::NoPen && pen.widthF() > 0 && ChartForms::Contrast(pen.color(), white) >= 3;
    return edge || (brush.style() != Qt::NoBrush && ChartForms::Contrast(brush.color(), white) >= 3);
}

// The texts a chart draws, as the user reads them.
QStringList shownTexts(const QChartView* view)
{
    QStringList shown;
    for (QGraphicsItem* item : view->scene()->items()) {
        if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            shown << text->toPlainText();
    }
    return shown;
}

// `text` as the chart draws it on one line: whole, or shortened with "..." where the chart
// leaves it too little room.
bool drawnAs(const QString& shown, const QString& text)
{
    const QString elision = QStringLiteral("...");
    return shown == text || (shown.endsWith(elision) && shown.size() > 4 && text.startsWith(shown.chopped(3)));
}

} // namespace

class TestVitagridCharts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void titleLines_data();
    void titleLines();
    void levelPieBoysThenGirls();
    void adaptationPieColoursByLevel();
    void dynamicsOnePointPerPeriodAndLevel();
    void everySliceAndMarkVisible_data();
    void everySliceAndMarkVisible();
    void singleSliceHasNoRadiusLine_data();
    void singleSliceHasNoRadiusLine();
    void dynamicsEveryLineVisible();
    void dynamicsLegendReadable();
    void piePrintOneJobPerCopy_data();
    void piePrintOneJobPerCopy();
    void levelNamesShownAsCharacters_data();
    void levelNamesShownAsCharacters();
    void periodNamesShownAsCharacters();
};

void TestVitagridCharts::titleLines_data()
{
    QTest::addColumn<int>("sex");
    QTest::addColumn<int>("season");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("boys, spring, level pie")
        << 2 << 0 << "г." << QStringList{"Распределение среди мальчиков", " 1Б класса", "Весна 2026г."};
    QTest::newRow("girls, autumn, adaptation pie")
        << 1 << 1 << " г." << QStringList{"Распределение среди девочек", " 1Б класса", "Осень 2026 г."};
    QTest::newRow("unknown sex keeps the line before")
        << 3 << 1 << "г." << QStringList{"прежний", " 1Б класса", "Осень 2026г."};
}

void TestVitagridCharts::titleLines()
{
    QFETCH(int, sex);
    QFETCH(int, season);
    QFETCH(QString, suffix);
    QFETCH(QStringList, lines);
    const THealthPeriod period{std::uint8_t(season), 2026};
    QCOMPARE((QStringList{ClassCharts::SexLine(sex, QStringLiteral("прежний")), ClassCharts::ClassLine(QStringLiteral("1Б")),
                          ClassCharts::PeriodLine(period, suffix)}),
             lines);
}

void TestVitagridCharts::levelPieBoysThenGirls()
{
    Fixture f;
    QVERIFY2(f.db.ok(), qPrintable(f.db.error()));
    const THealthPeriod spring{0, 2026};
    frmPhisicLevelDiffClass->ShowDistribution(kClass, spring, 2);
    QCOMPARE(frmPhisicLevelDiffClass->TitleLines,
             (QStringList{"Распределение среди мальчиков", " 1Б класса", "Весна 2026г."}));
    QCOMPARE(slices(frmPhisicLevelDiffClass->Series1), (QStringList{"67% Негармоничный=2", "33% Средний=1"}));
    QCOMPARE(frmPhisicLevelDiffClass->Series1->slices()[0]->brush().color(), QColor(Qt::white));
    QVERIFY(frmPhisicLevelDiffClass->Series1->slices()[0]->isExploded());

    frmPhisicLevelDiffClass->Button2->click();
    QCOMPARE(frmPhisicLevelDiffClass->TitleLines.value(0), QStringLiteral("Распределение среди девочек"));
    QCOMPARE(frmPhisicLevelDiffClass->TitleLines.value(2), QStringLiteral("Весна 2026г."));
    const int girls = f.scalar(QStringLiteral("select count(*) from vg_getphisicleveldiffclass(2, 1, 1, 2026)")).toInt();
    double shown = 0;
    for (const QPieSlice* s : frmPhisicLevelDiffClass->Series1->slices())
        shown += s->value();
    QCOMPARE(int(shown), girls);
    frmPhisicLevelDiffClass->Button1->click();
    QCOMPARE(slices(frmPhisicLevelDiffClass->Series1), (QStringList{"67% Негармоничный=2", "33% Средний=1"}));
}

void TestVitagridCharts::adaptationPieColoursByLevel()
{
    Fixture f;
    const THealthPeriod spring{0, 2026};
    frmCP12DiffClass->ShowDistribution(kClass, spring, 1);
    QVERIFY(frmCP12DiffClass->btnDinamic->isHidden());
    QCOMPARE(frmCP12DiffClass->TitleLines.value(2), QStringLiteral("Весна 2026 г."));
    QCOMPARE(slices(frmCP12DiffClass->Series1),
             (QStringList{"25% Напряжение адаптации=1", "75% Удовл. адаптация=3"}));
    QCOMPARE(frmCP12DiffClass->Series1->slices()[0]->brush().color(), TdmData::ToQColor(TdmData::LevelColor(2)));
    QCOMPARE(frmCP12DiffClass->Series1->slices()[1]->brush().color(), TdmData::ToQColor(TdmData::LevelColor(3)));

    // No examination in the period: an empty pie under the right title.
    frmCP12DiffClass->ShowDistribution(kClass, THealthPeriod{1, 2030}, 2);
    QCOMPARE(frmCP12DiffClass->Series1->count(), 0);
    QCOMPARE(frmCP12DiffClass->TitleLines.value(2), QStringLiteral("Осень 2030 г."));
}

void TestVitagridCharts::dynamicsOnePointPerPeriodAndLevel()
{
    Fixture f;
    frmPhisicLevelDiffClass->ShowDistribution(kClass, THealthPeriod{0, 2026}, 2);
    frmPLevelDinamic->ShowDynamics(kClass, 2);
    QCOMPARE(frmPLevelDinamic->TitleLines, (QStringList{"Распределение среди мальчиков", " 1Б класса"}));
    QCOMPARE(frmPLevelDinamic->PeriodNames,
             (QStringList{"Весна 2025", "Осень 2025", "Весна 2026", "Осень 2026"}));
    QCOMPARE(frmPLevelDinamic->Series[0]->points(),
             (QList<QPointF>{{0, 1}, {1, 1}, {2, 2}, {3, 1}}));
    QCOMPARE(frmPLevelDinamic->Series[3]->points(),
             (QList<QPointF>{{0, 2}, {1, 2}, {2, 1}, {3, 1}}));
    for (int level : {1, 2, 4, 5})
        QVERIFY(frmPLevelDinamic->Series[std::size_t(level)]->points().isEmpty());
    QCOMPARE(frmPLevelDinamic->Labels[1]->palette().color(QPalette::WindowText),
             TdmData::ToQColor(0x1E1EE5));
}

void TestVitagridCharts::everySliceAndMarkVisible_data()
{
    QTest::addColumn<QString>("pie");
    // The demo boys of 1Б are mostly at the disharmonious level, which is drawn white.
    QTest::newRow("physical level") << QStringLiteral("level");
    QTest::newRow("adaptation") << QStringLiteral("adaptation");
    QTest::newRow("class report column") << QStringLiteral("report");
}

void TestVitagridCharts::everySliceAndMarkVisible()
{
    QFETCH(QString, pie);
    Fixture f;
    TfrmClassGraph1 report;
    QPieSeries* series = nullptr;
    QChart* chart = nullptr;
    QWidget* window = &report;
    if (pie == QLatin1String("level")) {
        frmPhisicLevelDiffClass->ShowDistribution(kClass, THealthPeriod{0, 2026}, 2);
        series = frmPhisicLevelDiffClass->Series1;
        chart = frmPhisicLevelDiffClass->Chart;
        window = frmPhisicLevelDiffClass;
    } else if (pie == QLatin1String("adaptation")) {
        frmCP12DiffClass->ShowDistribution(kClass, THealthPeriod{0, 2026}, 1);
        series = frmCP12DiffClass->Series1;
        chart = frmCP12DiffClass->Chart;
        window = frmCP12DiffClass;
    } else {
        // Six levels, as a class report column of the demo shows them.
        const char* const names[] = {"Средний", "Низкий", "Выше среднего", "Негармоничный", "Ниже среднего", "Высокий"};
        const int levels[] = {4, 1, 5, 0, 2, 6};
        for (int i = 0; i < 6; ++i)
            report.AddSlice(i == 3 ? 2 : 1, QString::fromUtf8(names[i]), TdmData::ToQColor(TdmData::LevelColor(levels[i])));
        series = report.Series1;
        chart = report.Chart;
    }
    QVERIFY(series->count() > 0);
    // Drawn as the user sees it: the chart's theme has dressed the slices.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    for (const QPieSlice* slice : series->slices())
        QVERIFY2(visibleOnWhite(slice->pen(), slice->brush()), qPrintable(slice->label()));
    const auto marks = chart->legend()->markers(series);
    QCOMPARE(marks.size(), series->count());
    for (const QLegendMarker* mark : marks)
        QVERIFY2(visibleOnWhite(mark->pen(), mark->brush()), qPrintable(mark->label()));
    // The legend's texts stand whole side by side: each mark's widest line and its box.
    const QFontMetricsF metrics(chart->legend()->font());
    qreal needed = 0;
    for (int i = 0; i < marks.size(); ++i) {
        const QStringList lines = marks[i]->label().split(QStringLiteral("<br>"));
        QCOMPARE(lines.join(QLatin1Char(' ')), series->slices()[i]->label());
        qreal widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        needed += widest + 2 * metrics.height();
    }
    QVERIFY2(needed <= chart->legend()->geometry().width(),
             qPrintable(QStringLiteral("%1 of %2").arg(needed).arg(chart->legend()->geometry().width())));
    window->hide();
}

void TestVitagridCharts::singleSliceHasNoRadiusLine_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("yellow") << 5;
    QTest::newRow("white") << 0;
}

// A pie of a single slice (a class where every pupil has the same level) is a whole disc:
// no line from the centre to the edge that reads as the border of a second slice, and
// its edge still shows on white.
void TestVitagridCharts::singleSliceHasNoRadiusLine()
{
    QFETCH(int, level);
    TfrmClassGraph1 form;
    const QColor color = TdmData::ToQColor(TdmData::LevelColor(level));
    form.AddSlice(4, QStringLiteral("Средний"), color);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(50);
    const QImage shot = form.Chart1->grab().toImage();
    const QRectF plot = form.Chart->plotArea();
    const QPointF centre = form.Chart1->mapFromScene(form.Chart->mapToScene(plot.center()));
    const qreal r = form.Series1->pieSize() * std::min(plot.width(), plot.height()) / 2;
    const qreal dpr = shot.devicePixelRatio();
    // Straight up from the centre, where a slice starting at 12 o'clock has its edge.
    int dark = 0;
    for (qreal y = centre.y() - 0.8 * r; y < centre.y() - 0.2 * r; y += 1) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QColor c = shot.pixelColor(int((centre.x() + dx) * dpr), int(y * dpr));
            if (ChartForms::Contrast(c, color) > 1.5)
                ++dark;
        }
    }
    QVERIFY2(dark == 0, qPrintable(QStringLiteral("%1 pixels of a line inside the disc").arg(dark)));
    // The edge on the left, level with the centre, stands out from the white around it.
    qreal edge = 1;
    for (qreal x = centre.x() - 1.1 * r; x < centre.x() - 0.9 * r; x += 1)
        edge = std::max(edge, ChartForms::Contrast(shot.pixelColor(int(x * dpr), int(centre.y() * dpr)), Qt::white));
    QVERIFY2(edge >= 3, qPrintable(QString::number(edge)));
}

void TestVitagridCharts::dynamicsEveryLineVisible()
{
    Fixture f;
    frmPLevelDinamic->ShowDynamics(kClass, 2);
    // A line is seen by its own colour or by an edge drawn along the same points; a level
    // of one period only is a single point, seen only by its mark (a class examined once).
    for (std::size_t level = 0; level < frmPLevelDinamic->Series.size(); ++level) {
        const QLineSeries* line = frmPLevelDinamic->Series[level];
        QVERIFY2(line->pointsVisible() && line->markerSize() > line->pen().widthF(), qPrintable(line->name()));
        bool seen = visibleOnWhite(line->pen(), Qt::NoBrush);
        for (const QAbstractSeries* other : frmPLevelDinamic->Chart->series()) {
            const auto* edge = qobject_cast<const QLineSeries*>(other);
            if (edge && edge != line && edge->points() == line->points() && visibleOnWhite(edge->pen(), Qt::NoBrush)
                && edge->pen().widthF() > line->pen().widthF())
                seen = true;
        }
        QVERIFY2(seen, qPrintable(line->name()));
    }
    // The counts can be read off the value axis.
    const auto axes = frmPLevelDinamic->Chart->axes(Qt::Vertical);
    QCOMPARE(axes.size(), 1);
    QVERIFY(axes.first()->labelsVisible());
}

void TestVitagridCharts::dynamicsLegendReadable()
{
    Fixture f;
    frmPLevelDinamic->ShowDynamics(kClass, 2);
    frmPLevelDinamic->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmPLevelDinamic));
    for (const QLabel* label : frmPLevelDinamic->Labels) {
        // The whole name, in a colour that stands out from what is behind it.
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        const QWidget* behind = label->autoFillBackground() ? label : label->parentWidget();
        const QColor ground = behind->palette().color(behind->backgroundRole());
        QVERIFY2(ChartForms::Contrast(label->palette().color(QPalette::WindowText), ground) >= 3,
                 qPrintable(label->text()));
    }
    frmPLevelDinamic->hide();
}

void TestVitagridCharts::piePrintOneJobPerCopy_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("setupCopies");  // the copy count chosen in the printer set-up
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("files");
    QTest::newRow("three copies") << true << 1 << 3 << 3;
    QTest::newRow("one copy") << true << 1 << 1 << 1;
    QTest::newRow("three copies, three in the set-up too") << true << 3 << 3 << 3;
    QTest::newRow("set-up cancelled") << false << 1 << 3 << 0;
}

// As many jobs as "Количество копий" says, each of one page: a copy count chosen in the
// printer set-up does not multiply them.
void TestVitagridCharts::piePrintOneJobPerCopy()
{
    QFETCH(bool, confirm);
    QFETCH(int, setupCopies);
    QFETCH(int, copies);
    QFETCH(int, files);
    QTemporaryDir dir;
    TfrmClassGraph1 form;
    form.SetTitle(QStringLiteral("Уровень физического развития"));
    form.AddSlice(3, QStringLiteral("Средний"), Qt::yellow);
    form.AddSlice(1, QStringLiteral("Низкий"), Qt::red);
    form.Printer->setOutputFormat(QPrinter::PdfFormat);
    form.PrinterSetupDialog1 = [confirm, setupCopies](QPrinter& printer) {
        printer.setCopyCount(setupCopies);
        return confirm;
    };
    QList<int> jobCopies;
    connect(&form, &TfrmClassGraph1::JobStarting, &form, [&](int copy) {
        form.Printer->setOutputFileName(dir.filePath(QStringLiteral("copy%1.pdf").arg(copy)));
        jobCopies << form.Printer->copyCount();
    });
    form.SpinEdit1->setValue(copies);
    form.Button2->click();
    const QStringList pdfs = QDir(dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    QCOMPARE(pdfs.size(), files);
    QCOMPARE(jobCopies, QList<int>(files, 1));
    for (const QString& p : pdfs)
        QVERIFY(QFileInfo(dir.filePath(p)).size() > 0);
    QCOMPARE(form.Series1->slices()[0]->label(), QStringLiteral("Средний 75%"));
    QCOMPARE(form.Series1->slices()[1]->label(), QStringLiteral("Низкий 25%"));
    QVERIFY(form.Series1->slices()[0]->isExploded());
    QVERIFY(!form.Series1->slices()[1]->isExploded());
}

void TestVitagridCharts::levelNamesShownAsCharacters_data()
{
    QTest::addColumn<QString>("pie");
    QTest::newRow("physical level") << QStringLiteral("level");
    QTest::newRow("class report column") << QStringLiteral("report");
}

// A level's name as the database holds it is drawn as those characters on the slice and in
// the legend, even when it looks like markup.
void TestVitagridCharts::levelNamesShownAsCharacters()
{
    QFETCH(QString, pie);
    Fixture f;
    const QString name = QStringLiteral("<u>Негармоничный</u> & <b>x</b>");
    TfrmClassGraph1 report;
    QChartView* view = report.Chart1;
    QWidget* window = &report;
    if (pie == QLatin1String("level")) {
        qw::test::execAsOtherWorkstation(f.db.path(), QStringLiteral("update vg_levelscales set name = '%1' where scale = 'PHYSDEV' and code = 0").arg(name));
        frmPhisicLevelDiffClass->ShowDistribution(kClass, THealthPeriod{0, 2026}, 2);
        view = frmPhisicLevelDiffClass->DBChart1;
        window = frmPhisicLevelDiffClass;
    } else {
        report.AddSlice(2, name, Qt::white);
        report.AddSlice(1, QStringLiteral("Средний"), Qt::yellow);
    }
    window->resize(900, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QStringList shown = shownTexts(view);
    // One text on the slice (shortened where the pie leaves too little room), one in the
    // legend, maybe broken into lines.
    const QString onSlice = pie == QLatin1String("level") ? QStringLiteral("67% ") + name : name + QStringLiteral(" 67%");
    bool inLegend = false;
    bool atSlice = false;
    for (const QString& s : shown) {
        if (s.contains(QLatin1Char('\n')) || s.contains(QChar::LineSeparator))
            inLegend = inLegend || s.simplified() == onSlice;
        else
            atSlice = atSlice || drawnAs(s, onSlice);
    }
    QVERIFY2(atSlice, qPrintable(shown.join(QLatin1Char('|'))));
    QVERIFY2(inLegend, qPrintable(shown.join(QLatin1Char('|'))));
    window->hide();
}

// A period's name as the database holds it is drawn on the bottom axis as those characters.
void TestVitagridCharts::periodNamesShownAsCharacters()
{
    Fixture f;
    const QString name = QStringLiteral("<u>Весна</u>");
    qw::test::execAsOtherWorkstation(f.db.path(), QStringLiteral("update vg_periods set name = '%1' where name = 'Весна'").arg(name));
    frmPhisicLevelDiffClass->ShowDistribution(kClass, THealthPeriod{0, 2026}, 2);
    frmPLevelDinamic->ShowDynamics(kClass, 2);
    frmPLevelDinamic->resize(1000, 700);
    frmPLevelDinamic->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmPLevelDinamic));
    const QStringList shown = shownTexts(frmPLevelDinamic->DBChart1);
    for (const QString& period : {name + QStringLiteral(" 2025"), name + QStringLiteral(" 2026")}) {
        const bool drawn = std::any_of(shown.begin(), shown.end(), [&](const QString& s) { return drawnAs(s, period); });
        QVERIFY2(drawn, qPrintable(shown.join(QLatin1Char('|'))));
    }
    frmPLevelDinamic->hide();
}

QTEST_MAIN(TestVitagridCharts)
#include "tst_vitagrid_charts.moc"
