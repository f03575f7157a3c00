// The assessment windows of vitagrid over a fixture database: the individual card with
// its recommendations, physical development with the profile, readiness with its diagram,
// mental work capacity and the cardiovascular system; the rules and the procedures behind
// them.
#include "health/HealthRules.h"
#include "health/ParamPanels.h"
#include "health/TParamHolder.h"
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
#include "platform/ui/FrozenStringGrid.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/MarkupName.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/TestDb.h"

#include <QAbstractItemModelTester>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QHeaderView>
#include <QLegend>
#include <QLegendMarker>
#include <QValueAxis>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QRegularExpression>
#include <QLineSeries>
#include <QScrollBar>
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
    // A value typed into the parameter's panel and written by the statement "Записать
    // параметры" runs, so a real reaches the table in single precision.
    void putTyped(int param, int pupil, const QDate& date, double typed) const
    {
        const bool real = scalar(QStringLiteral("select paramtype from vg_params where id = %1").arg(param)).toInt() == 1;
        TValuedParamHolder panel;
        panel.SetUp(real ? TValuedParamHolder::ValueType::Real : TValuedParamHolder::ValueType::Integer, QVariant(), QVariant());
        panel.SpinEdit->setValue(typed);
        QCOMPARE_EQ(panel.Value(), typed);
        qw::SqlCommand& ins = dmData->sqlAppendParam;
        dmData->Read([&] {
            ins.clearParams();
            ParamPanels::BindValue(ins, &panel);
            ins.setParam(QStringLiteral("paramid"), param);
            ins.setParam(QStringLiteral("studentid"), pupil);
            ins.setParam(QStringLiteral("resdate"), date);
            ins.execQuery();
        });
    }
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
    void readinessSeededBounds();
    void readinessOfAPeriod_data();
    void readinessOfAPeriod();
    void indexBounds_data();
    void indexBounds();
    void growthReferenceEdges();
    void deviationsAHundredthFromTheEdges_data();
    void deviationsAHundredthFromTheEdges();

    // Windows
    void cardLayout();
    void cardOneMarkPerCell();
    void cardPeriodsChronological();
    void captionsStayWhileScrolling_data();
    void captionsStayWhileScrolling();
    void recommendations();
    void recommendationsInCardOrder_data();
    void recommendationsInCardOrder();
    void level();
    void profile();
    void profileNamesStandWhole();
    void readiness();
    void readinessDiagram();
    void readinessRetakenInAPeriod();
    void readinessDiagramReadable();
    void brainWork();
    void heartSystem();
    void pupilNameShownAsCharacters();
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
    // A pupil without a birth date has no age: the cell says why instead of a bare " лет".
    QTest::newRow("no birth date") << PassportAgeText(QVariant(), QVariant()) << QStringLiteral("нет даты рождения");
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
    QTest::addColumn<int>("sex");
    QTest::addColumn<int>("age");
    QTest::addColumn<double>("typed");
    QTest::addColumn<int>("level");
    // 30 m run of a boy of 7, less is better: bounds 8.15, 7.55, 6.75, 6.15 s.
    QTest::newRow("run 8,16") << 150 << 2 << 7 << 8.16 << 1;
    QTest::newRow("run 8,15") << 150 << 2 << 7 << 8.15 << 2;
    QTest::newRow("run 7,55") << 150 << 2 << 7 << 7.55 << 3;
    QTest::newRow("run 6,75") << 150 << 2 << 7 << 6.75 << 4;
    QTest::newRow("run 6,16") << 150 << 2 << 7 << 6.16 << 4;
    QTest::newRow("run 6,15") << 150 << 2 << 7 << 6.15 << 5;
    // Shuttle run of a girl of 9, less is better: 11.1, 10.4, 9.4, 8.7 s.
    QTest::newRow("shuttle 11,1") << 152 << 1 << 9 << 11.1 << 2;
    QTest::newRow("shuttle 10,4") << 152 << 1 << 9 << 10.4 << 3;
    QTest::newRow("shuttle 9,4") << 152 << 1 << 9 << 9.4 << 4;
    QTest::newRow("shuttle 8,7") << 152 << 1 << 9 << 8.7 << 5;
    // Standing long jump of a boy of 7, more is better: 87, 107, 137, 157 cm.
    QTest::newRow("jump 86") << 151 << 2 << 7 << 86.0 << 1;
    QTest::newRow("jump 87") << 151 << 2 << 7 << 87.0 << 2;
    QTest::newRow("jump 107") << 151 << 2 << 7 << 107.0 << 3;
    QTest::newRow("jump 137") << 151 << 2 << 7 << 137.0 << 4;
    QTest::newRow("jump 156") << 151 << 2 << 7 << 156.0 << 4;
    QTest::newRow("jump 157") << 151 << 2 << 7 << 157.0 << 5;
    // Bend forward of a boy of 8, bounds below zero: -2, 1, 7, 10 cm.
    QTest::newRow("bend -3") << 153 << 2 << 8 << -3.0 << 1;
    QTest::newRow("bend -2") << 153 << 2 << 8 << -2.0 << 2;
    QTest::newRow("bend 10") << 153 << 2 << 8 << 10.0 << 5;
    // Six-minute run of a boy of 10: 870, 970, 1130, 1230 m.
    QTest::newRow("six minutes 970") << 155 << 2 << 10 << 970.0 << 3;
    QTest::newRow("six minutes 1229") << 155 << 2 << 10 << 1229.0 << 4;
    QTest::newRow("six minutes 1230") << 155 << 2 << 10 << 1230.0 << 5;
}

// A value typed at a bound scores the better level once stored and read back through the
// procedure the readiness window reads.
void TestVitagridAssess::readinessBandEdges()
{
    QFETCH(int, param);
    QFETCH(int, sex);
    QFETCH(int, age);
    QFETCH(double, typed);
    QFETCH(int, level);
    Fixture fx;
    fx.addPupil(901, sex, QStringLiteral("'%1-01-01'").arg(2025 - age));
    fx.putTyped(param, 901, QDate(2025, 4, 15), typed);
    QCOMPARE(fx.scalar(QStringLiteral("select oresult from vg_getphisicalready(901)")).toInt(), level);
}

// Every bound of the seeded standards that a panel can hold, typed and stored as the
// program stores it, scores the level it opens.
void TestVitagridAssess::readinessSeededBounds()
{
    Fixture fx;
    struct Norm {
        int param, sex, age;
        bool real;
        double lo, hi;
        std::array<double, 4> bounds;
    };
    std::vector<Norm> norms;
    dmData->Read([&] {
        qw::Query q(&dmData->IBDatabase, &dmData->trnDefault);
        q.setSql(QStringLiteral(
            "select n.paramid, n.sex, n.age, p.paramtype, "
            "coalesce(p.minfloatvalue, p.minintvalue, -1e9), coalesce(p.maxfloatvalue, p.maxintvalue, 1e9), "
            "n.b2, n.b3, n.b4, n.b5 from vg_readynorms n join vg_params p on p.id = n.paramid"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            norms.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                             q.value(3).toInt() == 1, q.value(4).toDouble(), q.value(5).toDouble(),
                             {q.value(6).toDouble(), q.value(7).toDouble(), q.value(8).toDouble(),
                              q.value(9).toDouble()}});
        q.close();
    });
    QVERIFY(!norms.empty());
    // One pupil per sex and age; the bound of level k is measured on the k-th of April.
    std::map<std::pair<int, int>, int> pupils;
    std::map<std::tuple<int, int, QDate>, std::pair<double, int>> expected;  // pupil, test, date
    for (const Norm& n : norms) {
        auto [it, added] = pupils.try_emplace({n.sex, n.age}, 910 + int(pupils.size()));
        if (added)
            fx.addPupil(it->second, n.sex, QStringLiteral("'%1-01-01'").arg(2025 - n.age));
        for (int k = 2; k <= 5; ++k) {
            const double b = n.bounds[std::size_t(k - 2)];
            if ((!n.real && b != std::floor(b)) || b < n.lo || b > n.hi)
                continue;  // no panel of this test can hold it
            const QDate d(2025, 4, k);
            fx.putTyped(n.param, it->second, d, b);
            expected[{it->second, n.param, d}] = {b, k};
        }
    }
    QStringList wrong;
    for (const auto& [key, pupil] : pupils) {
        Q_UNUSED(key);
        dmData->Read([&] {
            qw::Query q(&dmData->IBDatabase, &dmData->trnDefault);
            q.setSql(QStringLiteral("select oparamid, oresdate, oresult from vg_getphisicalready(%1)").arg(pupil));
            q.open();
            for (q.first(); !q.eof(); q.next()) {
                const auto e = expected.find({pupil, q.value(0).toInt(), q.value(1).toDate()});
                if (e != expected.end() && q.value(2).toInt() != e->second.second)
                    wrong << QStringLiteral("test %1 of pupil %2 at %3: level %4 instead of %5")
                                 .arg(q.value(0).toInt()).arg(pupil).arg(e->second.first)
                                 .arg(q.value(2).toInt()).arg(e->second.second);
            }
            q.close();
        });
    }
    // Every bound the standards hold that a panel accepts.
    QCOMPARE(int(expected.size()), 259);
    QVERIFY2(wrong.isEmpty(), qPrintable(QString::number(wrong.size()) + QStringLiteral(" wrong: ") + wrong.join(QStringLiteral("; "))));
}

void TestVitagridAssess::readinessOfAPeriod_data()
{
    QTest::addColumn<QStringList>("values");  // "test date value"
    QTest::addColumn<int>("season");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    // A boy of 7: 30 m run 6.15 s, jump 157 cm, shuttle 8.9 s, bend 10 cm, pull-ups 7 and
    // six minutes 1080 m score 5; a run of 8.15 s scores 2, a jump of 107 cm 3.
    const QStringList fives{QStringLiteral("150 2025-10-13 6.15"), QStringLiteral("151 2025-10-13 157"),
                            QStringLiteral("152 2025-10-13 8.9"), QStringLiteral("153 2025-10-13 10"),
                            QStringLiteral("154 2025-10-13 7"), QStringLiteral("155 2025-10-13 1080")};
    QTest::newRow("six tests at 5 on one day") << fives << 1 << 2025 << "Высокий" << 5;
    // A re-run replaces only its own test: (5 x 5 + 2) / 6 = 4,5.
    QTest::newRow("the run re-run later at 2") << (fives + QStringList{QStringLiteral("150 2025-11-20 8.15")}) << 1 << 2025
                                               << "Выше среднего" << 4;
    // Tests spread over two lessons count together: (3 x 5 + 3 x 3) / 6 = 4.
    QTest::newRow("tests over two lessons")
        << QStringList{QStringLiteral("150 2025-10-13 6.15"), QStringLiteral("152 2025-10-13 8.9"),
                       QStringLiteral("155 2025-10-13 1080"), QStringLiteral("151 2025-11-20 107"),
                       QStringLiteral("153 2025-11-20 1"), QStringLiteral("154 2025-11-20 1")}
        << 1 << 2025 << "Выше среднего" << 4;
    // Another period's run stays out of this one.
    QTest::newRow("a spring run apart") << (fives + QStringList{QStringLiteral("150 2025-04-15 8.15")}) << 1 << 2025
                                        << "Высокий" << 5;
}

// A period's readiness on the card and in the class report: the average of each test's
// latest level within the period.
void TestVitagridAssess::readinessOfAPeriod()
{
    QFETCH(QStringList, values);
    QFETCH(int, season);
    QFETCH(int, year);
    QFETCH(QString, text);
    QFETCH(int, level);
    Fixture fx;
    fx.exec(QStringLiteral("update vg_students set borndate = '2018-03-01' where id = 900"));
    for (const QString& v : values) {
        const QStringList p = v.split(QLatin1Char(' '));
        fx.putTyped(p[0].toInt(), 900, QDate::fromString(p[1], Qt::ISODate), p[2].toDouble());
    }
    const THealthPeriod period{std::uint8_t(season), year};
    frmIndividualCard->FillCard(900);
    int col = -1;
    for (int c = 1; c < frmIndividualCard->sgReport->colCount(); ++c) {
        if (frmIndividualCard->sgReport->cells(c, 0) == TdmData::PeriodCaption(period))
            col = c;
    }
    QVERIFY(col > 0);
    QCOMPARE(frmIndividualCard->sgReport->cells(col, 9), text);
    const auto* mark = frmIndividualCard->FindLevelMark(col, 9);
    QVERIFY(mark);
    QCOMPARE(mark->Level, level);
    QCOMPARE(fx.scalar(QStringLiteral("select ophisicready || ':' || o9c from vg_getrep1byclass(90, %1, %2) "
                                      "where ostudentid = 900").arg(year).arg(season + 1)).toString(),
             QStringLiteral("%1:%2").arg(text).arg(level));
}

void TestVitagridAssess::indexBounds_data()
{
    QTest::addColumn<int>("sex");
    QTest::addColumn<int>("age");
    QTest::addColumn<QString>("typed");  // parameter=value, as typed into the panels
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // Loads 100 and 303 kgm/min at pulses 120 and 170: PWC170 303, per 20.2 kg 15.0, the
    // lower bound of level 4 for a girl of 6.
    QTest::newRow("PWC170 per kg at 15,0") << 1 << 6 << "102=20.2 190=100 191=120 192=303 193=170"
                                           << "select oreslevel from vg_cp21(901)" << "4";
    // PWC170 133: (1.7 * 133 + 1240) / 18.1 = 81.0, the lower bound of level 4 for a boy of 7.
    QTest::newRow("VO2max per kg at 81") << 2 << 7 << "102=18.1 190=100 191=120 192=133 193=170"
                                         << "select oreslevel from vg_cp18(901)" << "4";
    // 0.011 * 70 + 0.014 * 123 + 0.008 * 76 + 0.014 * 7 + 0.009 * 39.2 - 0.009 * 111.2 - 0.27
    // = 2.28, the upper bound, included, of an unsatisfactory adaptation.
    QTest::newRow("adaptation potential at 2,28") << 2 << 7 << "101=111.2 102=39.2 125=123 126=76 127=70"
                                                  << "select b.oname from vg_cp12_0(901) c, vg_cardband('ADAPT', c.oresult) b"
                                                  << "Неудовл. адаптация";
    // Pignet index 120 - (22.1 + 55.9) = 42, where the asthenic type begins.
    QTest::newRow("Pignet index at 42") << 2 << 7 << "101=120 102=22.1 103=55.9"
                                        << "select oresult from vg_getconstitution(901)" << "Астенический";
}

// Indices computed from typed values that land exactly on a bound of their scale.
void TestVitagridAssess::indexBounds()
{
    QFETCH(int, sex);
    QFETCH(int, age);
    QFETCH(QString, typed);
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    Fixture fx;
    fx.addPupil(901, sex, QStringLiteral("'%1-01-01'").arg(2025 - age));
    for (const QString& pair : typed.split(QLatin1Char(' '))) {
        const QStringList pv = pair.split(QLatin1Char('='));
        fx.putTyped(pv[0].toInt(), 901, QDate(2025, 4, 15), pv[1].toDouble());
    }
    QCOMPARE(fx.scalar(sql).toString(), expected);
}

// Every edge M + k x SD (k = -2, -1, 1, 2) of the seeded growth references that a panel
// can hold (two decimals, within the parameter's bounds), typed and stored as the program
// stores it, lies in the band it opens: the card's level of development (body length,
// and body mass as the harmony check: a mass exactly one deviation from the length's is
// harmonious) and the profile's point of every parameter.
void TestVitagridAssess::growthReferenceEdges()
{
    Fixture fx;
    struct Ref {
        int num, sex, age;
        qint64 mean, sd;  // thousandths
    };
    struct Param {
        int id = 0;
        bool real = false;
        double lo = -1e9, hi = 1e9;
    };
    std::vector<Ref> refs;
    std::map<int, Param> params;  // by NUM
    dmData->Read([&] {
        qw::Query q(&dmData->IBDatabase, &dmData->trnDefault);
        q.setSql(QStringLiteral("select num, sex, age, meanval, sdval from vg_growthrefs order by num, sex, age"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            refs.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                            qRound64(q.value(3).toDouble() * 1000), qRound64(q.value(4).toDouble() * 1000)});
        q.close();
        q.setSql(QStringLiteral("select num, id, paramtype, coalesce(minfloatvalue, minintvalue, -1e9), "
                                "coalesce(maxfloatvalue, maxintvalue, 1e9) from vg_params"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            params[q.value(0).toInt()] = {q.value(1).toInt(), q.value(2).toInt() == 1, q.value(3).toDouble(),
                                          q.value(4).toDouble()};
        q.close();
    });
    QVERIFY(!refs.empty());
    const auto find = [&](int num, int sex, int age) -> const Ref* {
        for (const Ref& r : refs) {
            if (r.num == num && r.sex == sex && r.age == age)
                return &r;
        }
        return nullptr;
    };
    // The value of M + k x SD when a panel of the parameter can hold it.
    const auto edge = [&](const Ref& r, int k) -> std::optional<double> {
        const qint64 v = r.mean + k * r.sd;
        const Param& p = params[r.num];
        const double value = double(v) / 1000;
        if (v % 10 != 0 || (!p.real && v % 1000 != 0) || value < p.lo || value > p.hi)
            return std::nullopt;
        return value;
    };
    const auto near = [](const Ref& r, double k) { return std::round((double(r.mean) + k * double(r.sd)) / 10) / 100; };
    const int point[] = {2, 3, 3, 4, 5};  // by k + 2: the band a deviation of k lies in

    struct Case {
        int pupil;
        QString what;
        int num;         // the parameter whose profile point is checked
        int profile;     // its expected point
        int level = -1;  // the card's expected level of development; -1: not checked
    };
    std::vector<Case> cases;
    const QDate date(2025, 4, 15);
    int pupil = 2000;
    const auto add = [&](const Ref& r, const QList<QPair<int, double>>& values, const QString& what, int profile,
                         int level) {
        ++pupil;
        fx.addPupil(pupil, r.sex, QStringLiteral("'%1-01-01'").arg(2025 - r.age));
        for (const auto& [num, value] : values)
            fx.putTyped(params[num].id, pupil, date, value);
        cases.push_back({pupil, what, r.num, profile, level});
    };
    for (const Ref& r : refs) {
        for (int k : {-2, -1, 1, 2}) {
            const std::optional<double> v = edge(r, k);
            if (!v)
                continue;
            const QString what = QStringLiteral("NUM %1, sex %2, age %3: %4 = M %5 SD").arg(r.num).arg(r.sex).arg(r.age)
                                     .arg(*v).arg(k > 0 ? QStringLiteral("+ %1 x").arg(k) : QStringLiteral("- %1 x").arg(-k));
            const Ref* length = find(1, r.sex, r.age);
            const Ref* mass = find(2, r.sex, r.age);
            if (r.num == 1 && mass) {
                // The mass about as far off as the length: harmonious, the length's band.
                add(r, {{1, *v}, {2, near(*mass, k)}}, what, point[k + 2], point[k + 2]);
            } else if (r.num == 2 && length) {
                // The length one deviation nearer the mean: exactly one deviation apart.
                const int lk = k > 0 ? k - 1 : k + 1;
                const std::optional<double> l = lk == 0 ? std::optional<double>(double(length->mean) / 1000) : edge(*length, lk);
                if (l)
                    add(r, {{1, *l}, {2, *v}}, what, point[k + 2], point[lk + 2]);
                else
                    add(r, {{2, *v}}, what, point[k + 2], -1);
            } else {
                add(r, {{r.num, *v}}, what, point[k + 2], -1);
            }
        }
    }
    QStringList wrong;
    for (const Case& c : cases) {
        dmData->Read([&] {
            qw::Query q(&dmData->IBDatabase, &dmData->trnDefault);
            if (c.level >= 0) {
                q.setSql(QStringLiteral("select oresult from vg_getphisicprofiles(%1)").arg(c.pupil));
                q.open();
                if (q.eof() || q.value(0).isNull() || q.value(0).toInt() != c.level)
                    wrong << QStringLiteral("%1: card level %2 instead of %3").arg(c.what, q.eof() ? QStringLiteral("none") : q.value(0).toString()).arg(c.level);
                q.close();
            }
            q.setSql(QStringLiteral("select p.opoint from vg_getphisicprofile2010(%1, 1, 2025) p "
                                    "join vg_params pr on pr.id = p.oparamid where pr.num = %2").arg(c.pupil).arg(c.num));
            q.open();
            if (q.eof() || q.value(0).toInt() != c.profile)
                wrong << QStringLiteral("%1: profile point %2 instead of %3").arg(c.what, q.eof() ? QStringLiteral("none") : q.value(0).toString()).arg(c.profile);
            q.close();
        });
    }
    // Every edge the seeded references hold that a panel accepts.
    QCOMPARE(int(cases.size()), 224);
    QVERIFY2(wrong.isEmpty(), qPrintable(QString::number(wrong.size()) + QStringLiteral(" wrong:\n") + wrong.join(QLatin1Char('\n'))));
}

void TestVitagridAssess::deviationsAHundredthFromTheEdges_data()
{
    QTest::addColumn<int>("age");        // of a boy
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("mass");
    QTest::addColumn<int>("level");      // the card's level of development
    QTest::addColumn<int>("point");      // the length's profile point
    // A boy of 8: length 129 cm, SD 6.05; mass 27 kg, SD 4.18; the mass at the length's
    // edge, so the two stay harmonious.
    QTest::newRow("+1 SD less 0,01") << 8 << 135.04 << 31.18 << 3 << 3;
    QTest::newRow("+1 SD") << 8 << 135.05 << 31.18 << 4 << 4;
    QTest::newRow("+1 SD and 0,01") << 8 << 135.06 << 31.18 << 4 << 4;
    QTest::newRow("+2 SD less 0,01") << 8 << 141.09 << 35.36 << 4 << 4;
    QTest::newRow("+2 SD") << 8 << 141.1 << 35.36 << 5 << 5;
    QTest::newRow("+2 SD and 0,01") << 8 << 141.11 << 35.36 << 5 << 5;
    QTest::newRow("-1 SD less 0,01") << 8 << 122.94 << 22.82 << 2 << 2;
    QTest::newRow("-1 SD") << 8 << 122.95 << 22.82 << 3 << 3;
    QTest::newRow("-1 SD and 0,01") << 8 << 122.96 << 22.82 << 3 << 3;
    QTest::newRow("-2 SD less 0,01") << 8 << 116.89 << 18.64 << 1 << 1;
    QTest::newRow("-2 SD") << 8 << 116.9 << 18.64 << 2 << 2;
    QTest::newRow("-2 SD and 0,01") << 8 << 116.91 << 18.64 << 2 << 2;
    // The mass exactly one deviation from the length's is harmonious, also where binary
    // arithmetic puts the difference a last place above 1 (a boy of 6: length 1,2 and
    // mass 2,2 deviations above; -1,2 and -2,2); a hundredth beyond is not.
    QTest::newRow("mass one SD above, at 1,2 and 2,2") << 6 << 123.6 << 29.86 << 4 << 4;
    QTest::newRow("mass one SD below, at -1,2 and -2,2") << 6 << 110.4 << 13.14 << 2 << 2;
    QTest::newRow("mass a hundredth beyond one SD") << 8 << 129.0 << 31.19 << 0 << 3;
}

// Deviations a hundredth inside and outside each edge land in their own bands, read
// through the card and the physical profile.
void TestVitagridAssess::deviationsAHundredthFromTheEdges()
{
    QFETCH(int, age);
    QFETCH(double, length);
    QFETCH(double, mass);
    QFETCH(int, level);
    QFETCH(int, point);
    Fixture fx;
    const QDate date(2025, 4, 15);
    fx.addPupil(901, 2, QStringLiteral("'%1-01-01'").arg(2025 - age));
    fx.putTyped(101, 901, date, length);
    fx.putTyped(102, 901, date, mass);
    frmIndividualCard->FillCard(901);
    QCOMPARE(frmIndividualCard->sgReport->colCount(), 2);
    const auto* mark = frmIndividualCard->FindLevelMark(1, 3);
    QVERIFY(mark);
    QCOMPARE(mark->Level, level);
    QCOMPARE(fx.scalar(QStringLiteral("select p.opoint from vg_getphisicprofile2010(901, 1, 2025) p "
                                      "join vg_params pr on pr.id = p.oparamid where pr.num = 1")).toInt(),
             point);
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
    auto* g = frmIndividualCard->sgReport;
    QCOMPARE(frmIndividualCard->findChild<QAbstractItemView*>(QStringLiteral("sgReport")), g);
    QVERIFY(g);
    QAbstractItemModelTester tester(g->model());
    QCOMPARE(frmIndividualCard->windowTitle(), QStringLiteral("Индивидуальная карта учащегося"));
    QCOMPARE(g->row(), 1);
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
    auto* g = frmIndividualCard->sgReport;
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
    // The first row the card reads, the passport age, here meets the periods newest first.
    QFile script(QStringLiteral(QW_SOURCE_DIR "/databases/health/22-assessment-procedures.sql"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QString all = QString::fromUtf8(script.readAll());
    const qsizetype from = all.indexOf(QStringLiteral("CREATE PROCEDURE VG_GETMINMAXDATESINSEASON"));
    const qsizetype to = all.indexOf(QStringLiteral("END^"), from);
    QVERIFY(from >= 0 && to > from);
    QString newestFirst = all.mid(from, to + 3 - from);
    newestFirst.replace(QStringLiteral("CREATE PROCEDURE"), QStringLiteral("ALTER PROCEDURE"));
    QVERIFY(newestFirst.contains(QStringLiteral("ORDER BY 3\n")));
    newestFirst.replace(QStringLiteral("ORDER BY 3\n"), QStringLiteral("ORDER BY 3 DESC\n"));
    fx.exec(newestFirst);
    fx.putF(101, QStringLiteral("2026-04-14"), 125);
    fx.putE(131, QStringLiteral("2025-10-14"), 9);    // flat feet, autumn 2025
    fx.putE(131, QStringLiteral("2026-04-14"), 8);    // flattened feet, spring 2026
    frmIndividualCard->FillCard(900);
    auto* g = frmIndividualCard->sgReport;
    QCOMPARE(g->cells(1, 0), QStringLiteral("Осень 2025 года"));
    QCOMPARE(g->cells(2, 0), QStringLiteral("Весна 2026 года"));
    QCOMPARE(g->cells(1, 5), QStringLiteral("Плоская стопа"));
    QCOMPARE(g->cells(2, 5), QStringLiteral("Уплощенная стопа"));
    frmIndividualCard->LoadRecommendations(false);
    QCOMPARE(frmRecomendation->cbRecomendation->count(), 1);
    QCOMPARE(frmRecomendation->cbRecomendation->itemText(0), QStringLiteral("Рекомендации по стопам"));
}

void TestVitagridAssess::captionsStayWhileScrolling_data()
{
    QTest::addColumn<bool>("card");
    QTest::addColumn<QString>("firstCaption");
    QTest::newRow("individual card") << true << "Паспортный возраст";
    QTest::newRow("readiness") << false << "Скоростно-силовые";
}

// Seven periods in a narrow window, scrolled to the last one: the row captions are still
// at the left edge and the period captions still along the top.
void TestVitagridAssess::captionsStayWhileScrolling()
{
    QFETCH(bool, card);
    QFETCH(QString, firstCaption);
    Fixture fx;
    for (const char* d : {"2023-04-11", "2023-10-10", "2024-04-09", "2024-10-08", "2025-04-15", "2025-10-14", "2026-04-14"})
        fx.putI(151, QString::fromLatin1(d), 120);
    QDialog* form = card ? static_cast<QDialog*>(frmIndividualCard) : static_cast<QDialog*>(frmPhisicalReady);
    if (card)
        frmIndividualCard->FillCard(900);
    else
        frmPhisicalReady->FillReadiness(900);
    auto* grid = form->findChild<QAbstractItemView*>(card ? QStringLiteral("sgReport") : QStringLiteral("sgData"));
    QVERIFY(grid);
    form->resize(520, 420);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QScrollBar* bar = grid->horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    auto headerAt = [grid](const QPoint& p) -> QHeaderView* {
        for (QWidget* w = grid->childAt(p); w && w != grid; w = w->parentWidget()) {
            if (auto* h = qobject_cast<QHeaderView*>(w))
                return h;
        }
        return nullptr;
    };
    QHeaderView* rows = headerAt(QPoint(grid->frameWidth() + 4, grid->height() / 2));
    QVERIFY(rows && rows->orientation() == Qt::Vertical);
    QCOMPARE(grid->model()->headerData(rows->logicalIndexAt(2), Qt::Vertical).toString(), firstCaption);
    QHeaderView* periods = headerAt(QPoint(grid->viewport()->geometry().center().x(), grid->frameWidth() + 4));
    QVERIFY(periods && periods->orientation() == Qt::Horizontal);
    const QString last = card ? QStringLiteral("Весна 2026 года") : QStringLiteral("Весна 2026 г.");
    QCOMPARE(grid->model()->headerData(grid->model()->columnCount() - 1, Qt::Horizontal).toString(), last);
    QVERIFY(!grid->visualRect(grid->model()->index(0, grid->model()->columnCount() - 1)).isEmpty());
    form->hide();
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

void TestVitagridAssess::recommendationsInCardOrder_data()
{
    QTest::addColumn<bool>("deterministic");
    QTest::addColumn<int>("runs");
    QTest::newRow("hash seed 0") << true << 1;
    QTest::newRow("random hash seeds") << false << 16;
}

// Posture and feet findings of one examination: the viewer opens on the posture, the row
// the card reads first, whatever order a hash would keep them in.
void TestVitagridAssess::recommendationsInCardOrder()
{
    QFETCH(bool, deterministic);
    QFETCH(int, runs);
    Fixture fx;
    fx.putE(130, QStringLiteral("2025-04-15"), 6);  // scoliotic posture
    fx.putE(131, QStringLiteral("2025-04-15"), 9);  // flat feet
    for (int run = 0; run < runs; ++run) {
        if (deterministic)
            QHashSeed::setDeterministicGlobalSeed();
        else
            QHashSeed::resetRandomGlobalSeed();
        frmIndividualCard->FillCard(900);
        QString first;
        qw::test::whenModalShown<TfrmRecomendation>([&](TfrmRecomendation* d) {
            first = d->cbRecomendation->currentText();
            d->Button1->click();
        });
        frmIndividualCard->Button2->click();
        QStringList titles;
        for (int i = 0; i < frmRecomendation->cbRecomendation->count(); ++i)
            titles << frmRecomendation->cbRecomendation->itemText(i);
        QCOMPARE(titles, QStringList({"Рекомендации по осанке", "Рекомендации по осанке", "Рекомендации по стопам"}));
        QCOMPARE(first, QStringLiteral("Рекомендации по осанке"));
    }
    QHashSeed::resetRandomGlobalSeed();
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
    QCOMPARE(g->row(), 1);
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
    // The fill leaves the first period current: the button works at once.
    QCOMPARE(frmPhisicalLevel->sgData->row(), 1);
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
    auto* g = frmPhisicalReady->sgData;
    QAbstractItemModelTester tester(g->model());
    QCOMPARE(g->row(), 1);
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
    auto* g = frmPhisicalReady->sgData;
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
    QCOMPARE(plainLabels(labels), QStringList({"Весна 2025 г.", "Осень 2025 г.", "Весна 2026 г."}));
    QCOMPARE(frmPhisicReadyDiag->AxisX->endValue(labels[2]), 3.0);

    // A pupil without readiness data: one cell and an empty diagram under the name.
    fx.addPupil(901, 1, QStringLiteral("'2018-01-01'"));
    frmPhisicalReady->FillReadiness(901);
    QCOMPARE(frmPhisicalReady->sgData->colCount(), 1);
    QCOMPARE(frmPhisicalReady->sgData->rowCount(), 1);
}

// A test retaken within one period: its cell, the group's row and the diagram all show
// the latest value of the period, whatever order the values were entered in.
void TestVitagridAssess::readinessRetakenInAPeriod()
{
    Fixture fx;
    // The later value goes in first, so neither the entry order nor the id order is the
    // date order.
    fx.putF(150, QStringLiteral("2025-10-01"), 7.8);
    fx.putF(150, QStringLiteral("2025-09-10"), 5.24);
    fx.putI(151, QStringLiteral("2025-10-01"), 120);
    fx.putI(151, QStringLiteral("2025-09-10"), 158);
    const auto level = [&](int param, const QString& date) {
        return fx.scalar(QStringLiteral("select oresult from vg_getphisicalready(900) "
                                        "where oparamid = %1 and oresdate = '%2'").arg(param).arg(date)).toInt();
    };
    const int run = level(150, QStringLiteral("2025-10-01"));
    const int jump = level(151, QStringLiteral("2025-10-01"));
    // The earlier values score differently, or the case would show nothing.
    QVERIFY(run != level(150, QStringLiteral("2025-09-10")));
    QVERIFY(jump != level(151, QStringLiteral("2025-09-10")));
    frmPhisicalReady->FillReadiness(900);
    auto* g = frmPhisicalReady->sgData;
    QCOMPARE(g->colCount(), 2);
    QStringList firstColumn;
    for (int r = 1; r < g->rowCount(); ++r)
        firstColumn << g->cells(0, r);
    QCOMPARE(firstColumn, QStringList({"Скоростные", "Бег 30 м", "Скоростно-силовые", "Прыжок в длину с места"}));
    QCOMPARE(g->cells(1, 2), QStringLiteral("7,80"));
    QCOMPARE(g->cells(1, 4), QStringLiteral("120"));
    QCOMPARE(cellBrush(frmPhisicalReady->CellStyle(1, 2)->Colors), cellBrush(ReadinessColors(run)));
    QCOMPARE(cellBrush(frmPhisicalReady->CellStyle(1, 4)->Colors), cellBrush(ReadinessColors(jump)));
    QCOMPARE(cellBrush(frmPhisicalReady->CellStyle(1, 1)->Colors), cellBrush(ReadinessColors(run)));
    QCOMPARE(cellBrush(frmPhisicalReady->CellStyle(1, 3)->Colors), cellBrush(ReadinessColors(jump)));
    QList<QPointF> speed, speedStrength;
    qw::test::whenModalShown<TfrmPhisicReadyDiag>([&](TfrmPhisicReadyDiag* dlg) {
        speed = dlg->SeriesOfGroup(32)->points();
        speedStrength = dlg->SeriesOfGroup(33)->points();
        dlg->Button1->click();
    });
    frmPhisicalReady->Button2->click();
    QCOMPARE(speed, QList<QPointF>({QPointF(1, run)}));
    QCOMPARE(speedStrength, QList<QPointF>({QPointF(1, jump)}));
}

// Eight periods on the diagram as it opens: each period's caption whole under its column,
// every legend entry whole, two qualities with the same levels both in sight (the line
// drawn first stands out around the one drawn over it), and no room below the lowest
// level a quality can have.
void TestVitagridAssess::readinessDiagramReadable()
{
    Fixture fx;
    fx.addPupil(901, 2, QStringLiteral("'2015-01-01'"));
    const QStringList dates{"2023-04-14", "2023-10-13", "2024-04-15", "2024-10-14",
                            "2025-04-15", "2025-10-14", "2026-04-14", "2026-10-13"};
    for (const QString& d : dates) {
        fx.putI(153, d, 25, 901);   // flexibility: the top level
        fx.putI(151, d, 240, 901);  // standing jump: the top level too
    }
    frmPhisicalReady->FillReadiness(901);
    QCOMPARE(frmPhisicalReady->sgData->colCount(), 9);
    QStringList found;
    qw::test::whenModalShown<TfrmPhisicReadyDiag>([&](TfrmPhisicReadyDiag* dlg) {
        QTest::qWait(50);
        QChart* chart = dlg->Chart1->chart();
        const QStringList labels = dlg->AxisX->categoriesLabels();
        if (labels.size() != 8)
            found << QStringLiteral("%1 periods").arg(labels.size());
        // Every text the chart draws stands whole: none shortened to "...".
        for (QGraphicsItem* item : dlg->Chart1->scene()->items()) {
            auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item);
            if (text && text->isVisible() && text->toPlainText().endsWith(QStringLiteral("...")))
                found << QStringLiteral("\"%1\" is cut").arg(text->toPlainText());
        }
        for (const QStringList& lines : labelLines(labels)) {
            if (lines.size() < 2 || !lines.last().contains(QRegularExpression(QStringLiteral("^\\d{4} г\\.$"))))
                found << QStringLiteral("\"%1\" does not show its year").arg(lines.join(QLatin1Char(' ')));
        }
        const QFontMetricsF metrics(chart->legend()->font());
        qreal needed = 0;
        for (const QLegendMarker* m : chart->legend()->markers())
            if (m->isVisible())
                needed += metrics.horizontalAdvance(m->label()) + 2 * metrics.height();
        if (needed > chart->legend()->geometry().width())
            found << QStringLiteral("the legend needs %1 px, has %2").arg(needed).arg(chart->legend()->geometry().width());
        const QList<QAbstractSeries*> drawn = chart->series();  // in drawing order
        int equal = 0;
        for (int i = 0; i < drawn.size(); ++i) {
            for (int j = i + 1; j < drawn.size(); ++j) {
                auto* below = qobject_cast<QLineSeries*>(drawn[i]);
                auto* above = qobject_cast<QLineSeries*>(drawn[j]);
                if (!below || !above || below->points().isEmpty() || below->points() != above->points())
                    continue;
                ++equal;
                const bool wider = below->pen().widthF() > above->pen().widthF();
                const bool biggerMarks = below->pointsVisible() && (!above->pointsVisible() || below->markerSize() > above->markerSize());
                if (!wider && !biggerMarks)
                    found << QStringLiteral("%1 hides %2").arg(above->name(), below->name());
            }
        }
        if (equal == 0)
            found << QStringLiteral("no two qualities with the same levels");
        if (dlg->AxisY->min() < 0)
            found << QStringLiteral("the level axis starts at %1").arg(dlg->AxisY->min());
        dlg->Button1->click();
    });
    frmPhisicalReady->Button2->click();
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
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
// A stored name is shown as the characters it holds, even when they look like markup.
void TestVitagridAssess::pupilNameShownAsCharacters()
{
    Fixture fx;
    const qw::test::MarkupName name;
    fx.exec(QStringLiteral("update vg_students set name = '%1' where id = 900").arg(name.text()));
    frmIndividualCard->FillCard(900);
    QCOMPARE(frmIndividualCard->lblFIO->text(), name.text());
    QVERIFY(qw::test::shownAsCharacters(frmIndividualCard->lblFIO));

    // The readiness diagram's title, which is markup, names the pupil.
    frmPhisicalReady->FillReadiness(900);
    QString title;
    bool shown = false;
    qw::test::whenModalShown<TfrmPhisicReadyDiag>([&](TfrmPhisicReadyDiag* dlg) {
        title = dlg->Chart1->chart()->title();
        dlg->Button1->click();
    }, &shown);
    frmPhisicalReady->Button2->click();
    QVERIFY(shown);
    QCOMPARE(qw::test::shownAsMarkup(title), name.text());
}

#include "tst_vitagrid_assess.moc"
