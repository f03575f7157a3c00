// The assessment windows of vitagrid over a fixture database: the individual card with
// its recommendations, physical development with the profile, readiness with its diagram,
// mental work capacity and the cardiovascular system; the rules and the procedures behind
// them.
#include "health/HealthRules.h"
#include "health/TdmData.h"
#include "health/TfrmBrainWork.h"
#include "health/TfrmHeartSystem.h"
#include "health/TfrmIndividualCard.h"
#include "health/TfrmPhisicProfile2010.h"
#include "health/TfrmPhisicReadyDiag.h"
#include "health/TfrmPhisicalLevel.h"
#include "health/TfrmPhisicalReady.h"
#include "health/TfrmRecomendation.h"
#include "platform/richtext/RichEdit.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/TestDb.h"

#include <QAbstractItemModelTester>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QtTest>

using namespace HealthRules;

namespace {

// A private copy of the health database with a class of its own (id 90) for the pupils
// the cases write, the data module connected to it and the assessment windows.
struct Fixture {
    qw::test::TestDb db{QStringLiteral("health")};

    Fixture()
    {
        exec(QStringLiteral("insert into vg_classes (id, parallelid, name) values (90, 1, '1В')"));
        addPupil(900, 2, QStringLiteral("'2018-03-10'"));
        dmData = new TdmData;
        dmData->ConnectDatabase(db.path(), QStringLiteral("sysdba"), QStringLiteral("958"));
        frmRecomendation = new TfrmRecomendation;
        frmPhisicProfile2010 = new TfrmPhisicProfile2010;
        frmPhisicReadyDiag = new TfrmPhisicReadyDiag;
        frmIndividualCard = new TfrmIndividualCard;
        frmPhisicalLevel = new TfrmPhisicalLevel;
        frmPhisicalReady = new TfrmPhisicalReady;
        frmBrainWork = new TfrmBrainWork;
        frmHeartSystem = new TfrmHeartSystem;
    }
    ~Fixture()
    {
        delete frmHeartSystem;
        delete frmBrainWork;
        delete frmPhisicalReady;
        delete frmPhisicalLevel;
        delete frmIndividualCard;
        delete frmPhisicReadyDiag;
        delete frmPhisicProfile2010;
        delete frmRecomendation;
        delete dmData;
    }

    void exec(const QString& sql) const { qw::test::execAsOtherWorkstation(db.path(), sql); }
    QVariant scalar(const QString& sql) const { return qw::test::scalarAsOtherWorkstation(db.path(), sql); }
    void addPupil(int id, int sex, const QString& born) const
    {
        exec(QStringLiteral("insert into vg_students (id, classid, name, sex, borndate) values (%1, 90, 'Ученик %1', %2, %3)")
                 .arg(id).arg(sex).arg(born));
    }
    // A value of a parameter (by id) of a pupil on a date: integer, real or list item.
    void putI(int param, const QString& date, int v, int pupil = 900) const { put(param, date, QString::number(v), QStringLiteral("null"), QStringLiteral("null"), pupil); }
    void putF(int param, const QString& date, double v, int pupil = 900) const { put(param, date, QStringLiteral("null"), QString::number(v), QStringLiteral("null"), pupil); }
    void putE(int param, const QString& date, int enumId, int pupil = 900) const { put(param, date, QStringLiteral("null"), QStringLiteral("null"), QString::number(enumId), pupil); }
    void put(int param, const QString& date, const QString& i, const QString& f, const QString& e, int pupil) const
    {
        exec(QStringLiteral("insert into vg_values (paramid, studentid, intvalue, floatvalue, enumid, resdate) "
                            "values (%1, %2, %3, %4, %5, '%6')").arg(param).arg(pupil).arg(i, f, e, date));
    }
};

// The lines of each rich-text category label, as plain text joined by blanks.
QList<QStringList> labelLines(const QStringList& labels)
{
    QList<QStringList> out;
    for (const QString& label : labels) {
        QStringList lines;
        for (const QString& line : label.split(QStringLiteral("<br>")))
            lines << QTextDocumentFragment::fromHtml(line).toPlainText();
        out << lines;
    }
    return out;
}

QStringList plainLabels(const QStringList& labels)
{
    QStringList out;
    for (const QStringList& lines : labelLines(labels))
        out << lines.join(QLatin1Char(' '));
    return out;
}

QColor cellBrush(const std::optional<TCellColors>& c)
{
    return c ? TdmData::ToQColor(c->Brush) : QColor();
}

} // namespace

class TestVitagridAssess : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Rules
    void formats_data();
    void formats();
    void cardBands_data();
    void cardBands();
    void periodsInTimeOrder();
    void readinessColors_data();
    void readinessColors();

    // Procedures against examples worked by hand
    void indices_data();
    void indices();
    void readinessBandEdges_data();
    void readinessBandEdges();

    // Windows
    void cardLayout();
    void cardOneMarkPerCell();
    void cardPeriodsChronological();
    void recommendations();
    void level();
    void profile();
    void profileNamesStandWhole();
    void readiness();
    void readinessDiagram();
    void brainWork();
    void heartSystem();
};

void TestVitagridAssess::formats_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTest::newRow("%f, system separator, no grouping") << FormatF(1234.5) << QStringLiteral("1234,50");
    QTest::newRow("%f of zero") << FormatF(0) << QStringLiteral("0,00");
    QTest::newRow("age 7 at both ends") << PassportAgeText(7, 7) << QStringLiteral("7 лет");
    QTest::newRow("age 7 and 8") << PassportAgeText(7, 8) << QStringLiteral("7 лет/8 лет");
    QTest::newRow("Sunday") << WeekdayName(QDate(2025, 4, 13)) << QStringLiteral("Воскресенье");
    QTest::newRow("Saturday") << WeekdayName(QDate(2025, 4, 12)) << QStringLiteral("Суббота");
    QTest::newRow("31 July is spring") << SeasonCaption(TdmData::DateToPeriod(QDate(2025, 7, 31)))
                                       << QStringLiteral("Весна 2025 г.");
    QTest::newRow("1 August is autumn") << SeasonCaption(TdmData::DateToPeriod(QDate(2025, 8, 1)))
                                        << QStringLiteral("Осень 2025 г.");
}

void TestVitagridAssess::formats()
{
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
}

void TestVitagridAssess::cardBands_data()
{
    QTest::addColumn<bool>("ready");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("level");
    QTest::addColumn<QColor>("brush");
    QTest::addColumn<QColor>("text");
    const QColor black(0, 0, 0), white(255, 255, 255);
    QTest::newRow("readiness 1.99") << true << 1.99 << "Низкий" << 1 << QColor(0xE5, 0x1E, 0x1E) << black;
    QTest::newRow("readiness 2") << true << 2.0 << "Ниже среднего" << 2 << QColor(0xE5, 0x51, 0x1E) << black;
    QTest::newRow("readiness 4.99") << true << 4.99 << "Выше среднего" << 4 << QColor(0xE5, 0xCB, 0x1E) << black;
    QTest::newRow("readiness 5") << true << 5.0 << "Высокий" << 5 << QColor(0xD9, 0xE5, 0x1E) << black;
    QTest::newRow("adaptation 1.9") << false << 1.9 << "Удовл. адаптация" << 3 << QColor(0xE5, 0xB4, 0x1E) << black;
    QTest::newRow("adaptation 2.09") << false << 2.09 << "Напряжение адаптации" << 2 << QColor(0xE5, 0x51, 0x1E) << black;
    QTest::newRow("adaptation 2.0901") << false << 2.0901 << "Неудовл. адаптация" << 1 << QColor(0xE5, 0x1E, 0x1E) << black;
    QTest::newRow("adaptation 2.28") << false << 2.28 << "Неудовл. адаптация" << 1 << QColor(0xE5, 0x1E, 0x1E) << black;
    QTest::newRow("adaptation 2.2801") << false << 2.2801 << "Срыв адаптации" << -1 << black << white;
}

// The bands are the rows the database is seeded with, read as the card reads them.
void TestVitagridAssess::cardBands()
{
    QFETCH(bool, ready);
    QFETCH(double, value);
    QFETCH(QString, word);
    QFETCH(int, level);
    QFETCH(QColor, brush);
    QFETCH(QColor, text);
    Fixture fx;
    dmData->Read([] { frmIndividualCard->LoadBands(); });
    const TCardBand* band = FindBand(ready ? frmIndividualCard->ReadyBands() : frmIndividualCard->AdaptBands(), value);
    QVERIFY(band);
    QCOMPARE(band->Name, word);
    QCOMPARE(band->Level, level);
    // The colour the card draws the cell in.
    frmIndividualCard->Marks.clear();
    frmIndividualCard->AddLevelMark(1, TfrmIndividualCard::rowAdaptation, band->Level);
    const auto colors = frmIndividualCard->CellColors(1, TfrmIndividualCard::rowAdaptation);
    QCOMPARE(cellBrush(colors), brush);
    QCOMPARE(TdmData::ToQColor(colors->Text), text);
}

void TestVitagridAssess::periodsInTimeOrder()
{
    THealthPeriodList list;
    for (const QDate& d : {QDate(2026, 4, 1), QDate(2025, 10, 1), QDate(2026, 9, 1), QDate(2025, 3, 1)})
        TdmData::FindOrAddPeriod(list, d, true);
    const std::vector<int> order = SortPeriods(list);
    QCOMPARE(order, (std::vector<int>{2, 1, 3, 0}));
    QStringList captions;
    for (const auto& p : list)
        captions << SeasonCaption(p->Period);
    QCOMPARE(captions, QStringList({"Весна 2025 г.", "Осень 2025 г.", "Весна 2026 г.", "Осень 2026 г."}));
}

void TestVitagridAssess::readinessColors_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<uint>("brush");
    QTest::addColumn<uint>("text");
    QTest::newRow("-1 black") << -1 << 0x000000u << 0xFFFFFFu;
    QTest::newRow("1") << 1 << 0x1E1EE5u << 0xFFFFFFu;
    QTest::newRow("2") << 2 << 0x1E51E5u << 0xFFFFFFu;
    QTest::newRow("3 middle yellow") << 3 << 0x1ECBE5u << 0x000000u;
    QTest::newRow("4") << 4 << 0x1EE5A6u << 0x000000u;
    QTest::newRow("5") << 5 << 0x1EE522u << 0x000000u;
    QTest::newRow("0 white") << 0 << 0xFFFFFFu << 0x000000u;
    QTest::newRow("6 white") << 6 << 0xFFFFFFu << 0x000000u;
}

void TestVitagridAssess::readinessColors()
{
    QFETCH(int, level);
    QFETCH(uint, brush);
    QFETCH(uint, text);
    const TCellColors c = ReadinessColors(level);
    QCOMPARE(c.Brush, TColor(brush));
    QCOMPARE(c.Text, TColor(text));
}

void TestVitagridAssess::indices_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<double>("expected");
    // Boy of 7 on 15 April 2025: length 125 cm, mass 25 kg, vital capacity 1.5 l, hands
    // 10 and 8 kg, back 30 kg, pressure 100/60, pulse 80; loads 150 and 300 kgm/min with
    // pulses 120 and 150; correction test 300 signs, 6 errors, 240 s.
    QTest::newRow("nutrition 25000 / 125") << "select oresult from vg_cp3(900)" << 200.0;
    QTest::newRow("vital 1500 / 25") << "select oresult from vg_cp8(900)" << 60.0;
    QTest::newRow("right hand 10 / 25") << "select oresult from vg_cp5(900)" << 40.0;
    QTest::newRow("left hand 8 / 25") << "select oresult from vg_cp6(900)" << 32.0;
    QTest::newRow("back 30 / 25") << "select oresult from vg_cp7(900)" << 120.0;
    QTest::newRow("PWC170 = 150 + 150 * 50 / 30, per kg") << "select opwc / 25 from vg_pwc170(900)" << 16.0;
    QTest::newRow("PWC level 16 within 14.7 .. 16.7") << "select oreslevel from vg_cp21(900)" << 3.0;
    QTest::newRow("VO2max (1.7 * 400 + 1240) / 25") << "select oresult from vg_cp18(900)" << 76.8;
    QTest::newRow("VO2 level 76.8 within 73 .. 81") << "select oreslevel from vg_cp18(900)" << 3.0;
    QTest::newRow("adaptation potential") << "select oresult from vg_cp12_0(900)"
                                          << 0.011 * 80 + 0.014 * 100 + 0.008 * 60 + 0.014 * 7 + 0.009 * 25
                                                 - 0.009 * 125 - 0.27;
    QTest::newRow("work speed 300 * 60 / 240") << "select oworkspeed from vg_getbrainwork(900)" << 75.0;
    QTest::newRow("work quality 294 / 300") << "select oquality from vg_getbrainwork(900)" << 98.0;
    QTest::newRow("productivity 300 / 240 * 294 / 300") << "select oproductivity from vg_getbrainwork(900)" << 1.225;
    QTest::newRow("length 125 is average for a boy of 7") << "select oresult from vg_getphisicprofiles(900)" << 3.0;
    QTest::newRow("passport age at the end of spring") << "select opassage2 from vg_getminmaxdatesinseason(900)" << 7.0;
}

void TestVitagridAssess::indices()
{
    QFETCH(QString, sql);
    QFETCH(double, expected);
    Fixture fx;
    const QString d = QStringLiteral("2025-04-15");
    fx.putF(101, d, 125);
    fx.putF(102, d, 25);
    fx.putF(120, d, 1.5);
    fx.putF(121, d, 10);
    fx.putF(122, d, 8);
    fx.putI(123, d, 30);
    fx.putI(125, d, 100);
    fx.putI(126, d, 60);
    fx.putI(127, d, 80);
    fx.putI(190, d, 150);
    fx.putI(191, d, 120);
    fx.putI(192, d, 300);
    fx.putI(193, d, 150);
    fx.putI(160, d, 300);
    fx.putI(161, d, 6);
    fx.putI(162, d, 240);
    const QVariant v = fx.scalar(sql);
    QVERIFY(!v.isNull());
    QVERIFY2(qAbs(v.toDouble() - expected) < 1e-3, qPrintable(QString::number(v.toDouble(), 'f', 6)));
}

void TestVitagridAssess::readinessBandEdges_data()
{
    QTest::addColumn<int>("param");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("level");
    // Standing long jump of a boy of 7: bounds 87, 107, 137, 157 cm.
    QTest::newRow("jump 86") << 151 << 86.0 << 1;
    QTest::newRow("jump 87") << 151 << 87.0 << 2;
    QTest::newRow("jump 106") << 151 << 106.0 << 2;
    QTest::newRow("jump 107") << 151 << 107.0 << 3;
    QTest::newRow("jump 137") << 151 << 137.0 << 4;
    QTest::newRow("jump 156") << 151 << 156.0 << 4;
    QTest::newRow("jump 157") << 151 << 157.0 << 5;
    // 30 m run, less is better: bounds 8.15, 7.55, 6.75, 6.15 s.
    QTest::newRow("run 8.2") << 150 << 8.2 << 1;
    QTest::newRow("run 8.15") << 150 << 8.15 << 2;
    QTest::newRow("run 6.75") << 150 << 6.75 << 4;
    QTest::newRow("run 6.15") << 150 << 6.15 << 5;
}

// Scored as the readiness procedure scores a test, against the seeded standard.
void TestVitagridAssess::readinessBandEdges()
{
    QFETCH(int, param);
    QFETCH(double, value);
    QFETCH(int, level);
    Fixture fx;
    const QVariant got = fx.scalar(
        QStringLiteral("select b.olevel from vg_readynorms n join vg_readytests t on t.paramid = n.paramid, "
                       "vg_bandlevel(%1, n.b2, n.b3, n.b4, n.b5, t.higherbetter) b "
                       "where n.paramid = %2 and n.sex = 2 and n.age = 7").arg(value).arg(param));
    QCOMPARE(got.toInt(), level);
    // And through the procedure the window reads, for the pupil of 7.
    if (param == 151) {
        fx.putI(151, QStringLiteral("2025-04-15"), int(value));
        QCOMPARE(fx.scalar(QStringLiteral("select oresult from vg_getphisicalready(900)")).toInt(), level);
    }
}

void TestVitagridAssess::cardLayout()
{
    Fixture fx;
    const QString spring = QStringLiteral("2025-04-15"), autumn = QStringLiteral("2025-10-14");
    fx.putF(101, spring, 125);
    fx.putF(102, spring, 25);
    fx.putI(125, spring, 100);
    fx.putI(126, spring, 60);
    fx.putI(127, spring, 80);
    fx.putE(180, spring, 200);
    fx.putE(181, spring, 224);
    fx.putI(170, spring, 30);  // a tapping test of one interval: mobility not scored
    fx.putF(101, autumn, 127);

    frmIndividualCard->FillCard(900);
    qw::StringGrid* g = frmIndividualCard->findChild<qw::StringGrid*>(QStringLiteral("sgReport"));
    QVERIFY(g);
    QAbstractItemModelTester tester(g->model());
    QCOMPARE(frmIndividualCard->windowTitle(), QStringLiteral("Индивидуальная карта учащегося"));
    QCOMPARE(frmIndividualCard->lblFIO->text(), QStringLiteral("Ученик 900"));
    QCOMPARE(frmIndividualCard->lblBornDate->text(), QStringLiteral("10.03.2018"));
    QCOMPARE(g->rowCount(), 17);
    QCOMPARE(g->colCount(), 3);
    QCOMPARE(g->cells(0, 1), QStringLiteral("Паспортный возраст"));
    QCOMPARE(g->cells(0, 16), QStringLiteral("Нозология"));
    QCOMPARE(g->cells(1, 0), QStringLiteral("Весна 2025 года"));
    QCOMPARE(g->cells(2, 0), QStringLiteral("Осень 2025 года"));
    QCOMPARE(g->cells(1, 1), QStringLiteral("6 лет/7 лет"));
    QCOMPARE(g->cells(2, 1), QStringLiteral("7 лет"));
    QCOMPARE(g->cells(2, 2), QStringLiteral("Недостаточно данных"));
    QCOMPARE(g->cells(1, 16), QStringLiteral("Миопия слабой степени; Хронический тонзиллит"));
    QVERIFY(g->rowHeights(16) >= 28);
    QCOMPARE(g->cells(1, 10), QString());
    // Hidden rows read back for the protocol.
    QCOMPARE(g->cells(1, 17), QStringLiteral("125,00"));
    QCOMPARE(g->cells(1, 18), QStringLiteral("25,00"));
    QCOMPARE(g->cells(1, 19), QStringLiteral("200,00"));
    QCOMPARE(g->cells(1, 20), QStringLiteral("100"));
    QCOMPARE(g->cells(1, 22), QStringLiteral("80"));
    QCOMPARE(g->cells(2, 17), QStringLiteral("127,00"));
    QCOMPARE(g->cells(1, 11), QStringLiteral("Удовл. адаптация"));
    QCOMPARE(cellBrush(frmIndividualCard->CellColors(1, 11)), TdmData::ToQColor(TdmData::LevelColor(3)));
    // Rows 14 and 15 keep their marks but are never coloured.
    frmIndividualCard->AddLevelMark(1, 14, 5);
    QVERIFY(frmIndividualCard->FindLevelMark(1, 14));
    QVERIFY(!frmIndividualCard->CellColors(1, 14));
    QVERIFY(!frmIndividualCard->CellColors(1, 15));
    QVERIFY(!frmIndividualCard->CellColors(0, 3));

    // A second pupil without values: the caption column alone.
    fx.addPupil(901, 1, QStringLiteral("null"));
    frmIndividualCard->FillCard(901);
    QCOMPARE(g->colCount(), 1);
    QCOMPARE(g->cells(1, 17), QString());
    QVERIFY(frmIndividualCard->Marks.empty());
}

// Two records of one row in one period: the cell shows the last one in text and colour,
// and its recommendations are looked up once.
void TestVitagridAssess::cardOneMarkPerCell()
{
    Fixture fx;
    fx.putE(130, QStringLiteral("2025-04-15"), 6);  // scoliotic, level 1
    fx.putE(130, QStringLiteral("2025-05-20"), 2);  // stooped, level 4
    frmIndividualCard->FillCard(900);
    qw::StringGrid* g = frmIndividualCard->sgReport;
    QCOMPARE(g->colCount(), 2);
    QCOMPARE(g->cells(1, 4), QStringLiteral("Сутулая"));
    QCOMPARE(cellBrush(frmIndividualCard->CellColors(1, 4)), TdmData::ToQColor(TdmData::LevelColor(4)));
    frmIndividualCard->LoadRecommendations(false);
    QCOMPARE(frmRecomendation->cbRecomendation->count(), 1);
}

// The periods in time order, whatever order the rows meet them in; the findings of the
// latest period give the recommendations.
void TestVitagridAssess::cardPeriodsChronological()
{
    Fixture fx;
    fx.putF(101, QStringLiteral("2026-04-14"), 125);  // the age row meets spring 2026 first
    fx.putE(131, QStringLiteral("2025-10-14"), 9);    // flat feet, autumn 2025
    fx.putE(131, QStringLiteral("2026-04-14"), 8);    // flattened feet, spring 2026
    frmIndividualCard->FillCard(900);
    qw::StringGrid* g = frmIndividualCard->sgReport;
    QCOMPARE(g->cells(1, 0), QStringLiteral("Осень 2025 года"));
    QCOMPARE(g->cells(2, 0), QStringLiteral("Весна 2026 года"));
    QCOMPARE(g->cells(1, 5), QStringLiteral("Плоская стопа"));
    QCOMPARE(g->cells(2, 5), QStringLiteral("Уплощенная стопа"));
    frmIndividualCard->LoadRecommendations(false);
    QCOMPARE(frmRecomendation->cbRecomendation->count(), 1);
    QCOMPARE(frmRecomendation->cbRecomendation->itemText(0), QStringLiteral("Рекомендации по стопам"));
}

void TestVitagridAssess::recommendations()
{
    Fixture fx;
    // Scoliotic posture has two recommendations under one title.
    fx.putE(130, QStringLiteral("2025-04-15"), 6);
    frmIndividualCard->FillCard(900);
    bool shown = false;
    QString text;
    qw::test::whenModalShown<TfrmRecomendation>([&](TfrmRecomendation* d) {
        text = d->reRecommendation->toPlainText();
        d->Button1->click();
    }, &shown);
    frmIndividualCard->Button2->click();
    QVERIFY(shown);
    QComboBox* cb = frmRecomendation->cbRecomendation;
    QCOMPARE(cb->count(), 2);
    QCOMPARE(cb->itemText(0), QStringLiteral("Рекомендации по осанке"));
    QCOMPARE(cb->itemText(1), QStringLiteral("Рекомендации по осанке"));
    QVERIFY(text.contains(QStringLiteral("Сколиотическая осанка: режим")));
    // Choosing the second and then the first again loads each text afresh.
    cb->setCurrentIndex(1);
    emit cb->activated(1);
    QVERIFY(frmRecomendation->reRecommendation->toPlainText().contains(QStringLiteral("упражнения")));
    frmRecomendation->reRecommendation->clear();
    emit cb->activated(1);
    QVERIFY(frmRecomendation->reRecommendation->toPlainText().contains(QStringLiteral("упражнения")));

    // A finding without recommendations: the viewer is not shown.
    fx.addPupil(901, 1, QStringLiteral("'2018-01-01'"));
    fx.putI(125, QStringLiteral("2025-04-15"), 100, 901);
    frmIndividualCard->FillCard(901);
    shown = false;
    qw::test::whenModalShown<TfrmRecomendation>([](TfrmRecomendation* d) { d->reject(); }, &shown);
    frmIndividualCard->Button2->click();
    QTest::qWait(20);
    QVERIFY(!shown);
    QCOMPARE(frmRecomendation->cbRecomendation->count(), 0);
}

void TestVitagridAssess::level()
{
    Fixture fx;
    fx.putF(101, QStringLiteral("2025-04-15"), 120);
    fx.putF(101, QStringLiteral("2025-05-20"), 121.5);  // later in the same spring
    fx.putF(102, QStringLiteral("2025-04-15"), 25);
    fx.putI(123, QStringLiteral("2025-10-14"), 30);      // only the back strength index in autumn
    fx.exec(QStringLiteral("insert into vg_params values (199, 1, 4, 'Список', null, 2, null, null, null, null, 9)"));
    fx.exec(QStringLiteral("update vg_params set num = 99 where id = 103"));
    fx.exec(QStringLiteral("update vg_params set num = 3 where id = 199"));
    fx.exec(QStringLiteral("insert into vg_enumvalues values (299, 199, null, 1, 'Да')"));
    fx.putE(199, QStringLiteral("2026-04-14"), 299);       // a list value: row, empty cell
    frmPhisicalLevel->FillLevel(900);
    qw::StringGrid* g = frmPhisicalLevel->sgData;
    QAbstractItemModelTester tester(g->model());
    QCOMPARE(g->cells(1, 0), QStringLiteral("Длина тела, см"));
    QCOMPARE(g->cells(9, 0), QStringLiteral("Профиль физ. развития"));
    QCOMPARE(g->colCount(), 9);
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(g->cells(0, 1), QStringLiteral("Весна 2025 г."));
    QCOMPARE(g->cells(1, 1), QStringLiteral("121,50"));
    QCOMPARE(g->cells(0, 2), QStringLiteral("Осень 2025 г."));
    QCOMPARE(g->cells(8, 2), QStringLiteral("0,00"));
    QCOMPARE(g->cells(1, 2), QString());
    QCOMPARE(g->cells(0, 3), QStringLiteral("Весна 2026 г."));
    QCOMPARE(g->cells(3, 3), QString());

    // No values at all: the header alone, and the profile button does nothing.
    fx.addPupil(901, 1, QStringLiteral("'2018-01-01'"));
    frmPhisicalLevel->FillLevel(901);
    QCOMPARE(g->rowCount(), 1);
    QCOMPARE(g->cells(1, 1), QString());
    bool shown = false;
    qw::test::whenModalShown<TfrmPhisicProfile2010>([](TfrmPhisicProfile2010* d) { d->reject(); }, &shown);
    frmPhisicalLevel->Button2->click();
    QTest::qWait(20);
    QVERIFY(!shown);
}

void TestVitagridAssess::profile()
{
    Fixture fx;
    fx.putF(101, QStringLiteral("2025-04-15"), 125);
    fx.putF(102, QStringLiteral("2025-04-15"), 25);
    fx.putI(123, QStringLiteral("2025-10-14"), 30);   // autumn: only an index, no profile
    frmPhisicalLevel->FillLevel(900);
    dmData->StudentId = 900;
    QStringList names;
    QList<qreal> points;
    QString title;
    qreal lo = -1, hi = -1;
    auto look = [&](TfrmPhisicProfile2010* d) {
        title = d->Chart1->chart()->title();
        names = plainLabels(d->AxisX->categories());
        points.clear();
        for (int i = 0; i < d->Bars->count(); ++i)
            points << d->Bars->at(i);
        lo = d->AxisY->min();
        hi = d->AxisY->max();
        d->Button1->click();
    };
    frmPhisicalLevel->sgData->setRow(1);
    bool shown = false;
    qw::test::whenModalShown<TfrmPhisicProfile2010>(look, &shown);
    frmPhisicalLevel->Button2->click();
    QVERIFY(shown);
    QCOMPARE(title, QStringLiteral("Ученик 900, 10.03.2018, Весна 2025 года"));
    QCOMPARE(names, QStringList({"Длина тела", "Масса тела"}));
    QCOMPARE(points, QList<qreal>({3, 3}));
    QCOMPARE(lo, 0.0);
    QCOMPARE(hi, 5.0);
    // The autumn has no profile records: no bars under the new title.
    frmPhisicalLevel->sgData->setRow(2);
    shown = false;
    qw::test::whenModalShown<TfrmPhisicProfile2010>(look, &shown);
    frmPhisicalLevel->Button2->click();
    QVERIFY(shown);
    QCOMPARE(title, QStringLiteral("Ученик 900, 10.03.2018, Осень 2025 года"));
    QVERIFY(names.isEmpty());
    QVERIFY(points.isEmpty());
}

void TestVitagridAssess::profileNamesStandWhole()
{
    // Six bars, several of them with long names that share their first word.
    Fixture fx;
    const QString spring = QStringLiteral("2025-04-15");
    fx.putF(101, spring, 125);
    fx.putF(102, spring, 25);
    fx.putF(103, spring, 60);
    fx.putF(120, spring, 1.5);
    fx.putF(121, spring, 10);
    fx.putF(122, spring, 9);
    frmPhisicalLevel->FillLevel(900);
    dmData->StudentId = 900;
    frmPhisicalLevel->sgData->setRow(1);
    QStringList names;
    QStringList cut;
    auto look = [&](TfrmPhisicProfile2010* d) {
        QTest::qWait(50);
        const QStringList labels = d->AxisX->categories();
        names = plainLabels(labels);
        // Each line of a label within its bar's share of the plot.
        const qreal share = d->Chart1->chart()->plotArea().width() / std::max<qsizetype>(1, labels.size());
        const QFontMetricsF metrics(d->AxisX->labelsFont());
        for (const QStringList& lines : labelLines(labels)) {
            for (const QString& line : lines) {
                if (metrics.horizontalAdvance(line) > share)
                    cut << line;
            }
        }
        d->Button1->click();
    };
    bool shown = false;
    qw::test::whenModalShown<TfrmPhisicProfile2010>(look, &shown);
    frmPhisicalLevel->Button2->click();
    QVERIFY(shown);
    QCOMPARE(names, (QStringList{"Длина тела", "Масса тела", "Окружность грудной клетки", "Жизненная емкость легких (ЖЕЛ)",
                                 "Динамометрия правой кисти", "Динамометрия левой кисти"}));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
}

void TestVitagridAssess::readiness()
{
    Fixture fx;
    const QString d = QStringLiteral("2025-04-15");
    fx.putF(150, d, 8.2);   // speed: level 1
    fx.putI(151, d, 157);   // speed-strength: level 5
    fx.putF(152, d, 9.0);   // coordination, real value
    // A test outside the six groups is shown under "Неизвестно".
    fx.exec(QStringLiteral("alter table vg_readytests drop constraint CK_VG_READYTESTS_GROUP"));
    fx.exec(QStringLiteral("insert into vg_readytests values (160, 27, 1)"));
    fx.putI(160, d, 300);
    frmPhisicalReady->FillReadiness(900);
    qw::StringGrid* g = frmPhisicalReady->sgData;
    QAbstractItemModelTester tester(g->model());
    QCOMPARE(g->colCount(), 2);
    QCOMPARE(g->cells(1, 0), QStringLiteral("Весна 2025 г."));
    QStringList firstColumn;
    for (int r = 1; r < g->rowCount(); ++r)
        firstColumn << g->cells(0, r);
    QCOMPARE(firstColumn, QStringList({"Неизвестно", "Корректурная проба: просмотрено знаков", "Координационные",
                                       "Челночный бег 3х10 м", "Скоростные", "Бег 30 м", "Скоростно-силовые",
                                       "Прыжок в длину с места"}));
    // Group rows: grey caption, period cell in the group's colour without text.
    const auto groupCaption = frmPhisicalReady->CellStyle(0, 5);
    QVERIFY(groupCaption);
    QCOMPARE(groupCaption->Colors.Brush, TColor(0x808080));
    QCOMPARE(groupCaption->Colors.Text, TColor(0xFFFFFF));
    const auto groupCell = frmPhisicalReady->CellStyle(1, 5);
    QVERIFY(groupCell && !groupCell->DrawText);
    QCOMPARE(groupCell->Colors.Brush, ReadinessColors(1).Brush);
    // Test cells by the colour table, their values as text.
    QCOMPARE(g->cells(1, 6), QStringLiteral("8,20"));
    QCOMPARE(frmPhisicalReady->CellStyle(1, 6)->Colors.Brush, ReadinessColors(1).Brush);
    QCOMPARE(g->cells(1, 8), QStringLiteral("157"));
    QCOMPARE(frmPhisicalReady->CellStyle(1, 8)->Colors.Brush, ReadinessColors(5).Brush);
    QVERIFY(!frmPhisicalReady->CellStyle(0, 6));
    QVERIFY(!frmPhisicalReady->imgLegend->pixmap().isNull());

    // The diagram leaves the unknown group out.
    int points = 0;
    bool shown = false;
    qw::test::whenModalShown<TfrmPhisicReadyDiag>([&](TfrmPhisicReadyDiag* dlg) {
        for (QLineSeries* s : dlg->Series)
            points += s->count();
        dlg->Button1->click();
    }, &shown);
    frmPhisicalReady->Button2->click();
    QVERIFY(shown);
    QCOMPARE(points, 3);
    QCOMPARE(frmPhisicReadyDiag->Chart1->chart()->title(), QStringLiteral("Ученик 900"));
}

// Flexibility, read first, misses the autumn that only the jump brings: the columns
// still run in time order, and each point stays under its own period.
void TestVitagridAssess::readinessDiagram()
{
    Fixture fx;
    fx.putI(153, QStringLiteral("2025-04-15"), 4);    // level 3
    fx.putI(153, QStringLiteral("2026-04-14"), 4);
    fx.putI(151, QStringLiteral("2025-04-15"), 157);  // 7 years: level 5
    fx.putI(151, QStringLiteral("2025-10-14"), 120);  // level 3
    fx.putI(151, QStringLiteral("2026-04-14"), 86);   // 8 years: level 1
    frmPhisicalReady->FillReadiness(900);
    qw::StringGrid* g = frmPhisicalReady->sgData;
    QCOMPARE(g->colCount(), 4);
    QCOMPARE(g->cells(2, 0), QStringLiteral("Осень 2025 г."));
    QCOMPARE(g->cells(2, 2), QString());  // flexibility in the autumn
    QCOMPARE(g->cells(3, 2), QStringLiteral("4"));
    QCOMPARE(g->cells(2, 4), QStringLiteral("120"));
    QList<QPointF> flexibility, jump;
    QStringList labels;
    qw::test::whenModalShown<TfrmPhisicReadyDiag>([&](TfrmPhisicReadyDiag* dlg) {
        flexibility = dlg->SeriesOfGroup(30)->points();
        jump = dlg->SeriesOfGroup(33)->points();
        labels = dlg->AxisX->categoriesLabels();
        dlg->Button1->click();
    });
    frmPhisicalReady->Button2->click();
    QCOMPARE(flexibility, QList<QPointF>({QPointF(1, 3), QPointF(3, 3)}));
    QCOMPARE(jump, QList<QPointF>({QPointF(1, 5), QPointF(2, 3), QPointF(3, 1)}));
    QCOMPARE(labels, QStringList({"Весна 2025 г.", "Осень 2025 г.", "Весна 2026 г."}));
    QCOMPARE(frmPhisicReadyDiag->AxisX->endValue(labels[2]), 3.0);

    // A pupil without readiness data: one cell and an empty diagram under the name.
    fx.addPupil(901, 1, QStringLiteral("'2018-01-01'"));
    frmPhisicalReady->FillReadiness(901);
    QCOMPARE(frmPhisicalReady->sgData->colCount(), 1);
    QCOMPARE(frmPhisicalReady->sgData->rowCount(), 1);
}

void TestVitagridAssess::brainWork()
{
    Fixture fx;
    frmBrainWork->FillBrainWork(900);
    qw::StringGrid* g = frmBrainWork->sgData;
    QAbstractItemModelTester tester(g->model());
    QCOMPARE(g->rowCount(), 2);
    QCOMPARE(g->cells(0, 0), QStringLiteral("Дата обследования"));
    QCOMPARE(g->cells(5, 0), QStringLiteral("Тип работоспособности"));
    for (int c = 0; c < 6; ++c)
        QCOMPARE(g->cells(c, 1), QString());

    fx.putI(160, QStringLiteral("2025-04-13"), 300);  // a Sunday, without errors counted
    fx.putI(160, QStringLiteral("2025-04-19"), 300);  // a Saturday
    fx.putI(161, QStringLiteral("2025-04-19"), 6);
    fx.putI(162, QStringLiteral("2025-04-19"), 240);
    frmBrainWork->FillBrainWork(900);
    QCOMPARE(g->rowCount(), 3);
    QCOMPARE(g->cells(0, 1), QStringLiteral("13.04.2025"));
    QCOMPARE(g->cells(1, 1), QStringLiteral("Воскресенье"));
    QCOMPARE(g->cells(4, 1), QStringLiteral("0,00"));
    QCOMPARE(g->cells(1, 2), QStringLiteral("Суббота"));
    QCOMPARE(g->cells(2, 2), QStringLiteral("75"));
    QCOMPARE(g->cells(3, 2), QStringLiteral("98"));
    QCOMPARE(g->cells(4, 2), QStringLiteral("1,23"));
}

void TestVitagridAssess::heartSystem()
{
    Fixture fx;
    fx.addPupil(901, 1, QStringLiteral("null"));  // no birth date: no age
    fx.putI(125, QStringLiteral("2025-10-14"), 105, 901);
    fx.putI(127, QStringLiteral("2025-10-14"), 90, 901);
    fx.putI(125, QStringLiteral("2025-04-15"), 100);
    fx.putI(126, QStringLiteral("2025-04-15"), 60);
    fx.putI(127, QStringLiteral("2025-04-15"), 80);
    fx.putI(125, QStringLiteral("2025-10-14"), 102);
    frmHeartSystem->FillHeartSystem(900);
    qw::StringGrid* g = frmHeartSystem->sgData;
    QAbstractItemModelTester tester(g->model());
    QCOMPARE(g->rowCount(), 3);
    QCOMPARE(g->cells(1, 0), QStringLiteral("Возраст, лет"));
    QCOMPARE(g->cells(0, 1), QStringLiteral("Весна 2025 г."));
    QCOMPARE(g->cells(1, 1), QStringLiteral("6"));  // on the first day of the spring
    QCOMPARE(g->cells(2, 1), QStringLiteral("100"));
    QCOMPARE(g->cells(3, 1), QStringLiteral("60"));
    QCOMPARE(g->cells(4, 1), QStringLiteral("80"));
    QCOMPARE(g->cells(2, 2), QStringLiteral("102"));

    // The second pupil: one period, pressure without an age, nothing of the first.
    frmHeartSystem->FillHeartSystem(901);
    QCOMPARE(g->rowCount(), 2);
    QCOMPARE(g->cells(0, 1), QStringLiteral("Осень 2025 г."));
    QCOMPARE(g->cells(1, 1), QString());
    QCOMPARE(g->cells(2, 1), QStringLiteral("105"));
    QCOMPARE(g->cells(3, 1), QString());
    QCOMPARE(g->cells(4, 1), QStringLiteral("90"));
    QCOMPARE(g->cells(2, 2), QString());
}

QTEST_MAIN(TestVitagridAssess)
#include "tst_vitagrid_assess.moc"
