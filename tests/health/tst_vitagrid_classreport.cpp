// The class report over a private copy of the demo database: its procedure against the
// individual card, the natural order of its sorting, the shades of its distributions,
// and the window driven as a user would.
#include "health/ClassReportRules.h"
#include "health/TdmData.h"
#include "health/TfrmClassGraph1.h"
#include "health/TfrmIndividualCard.h"
#include "health/TfrmRecomendation.h"
#include "health/TfrmRep1ByClass.h"
#include "platform/ui/FrozenStringGrid.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/TestDb.h"
#include "tests/support/WindowFit.h"

#include <QAbstractItemModelTester>
#include <QChart>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using ClassReportRules::TNaturalOrder;

namespace {

// Class 1А (id 1): every level of the report in the autumn of 2026.
constexpr int kClass = 1;
// Season 1 is the one the report heads "Осень 2026 года"; season 0 is spring, as
// procedureMatchesCard's date ranges show.
const THealthPeriod kAutumn2026{1, 2026};

// Each case builds its own Fixture, so every case works on a fresh copy of the demo database and
// on fresh global forms. The forms are made only after dmData is connected and its names are
// loaded, and they are deleted before dmData.
struct Fixture {
    qw::test::TestDb db{QStringLiteral("health")};

    Fixture()
    {
        dmData = new TdmData;
        // The globals set here are the ones the helpers below and the forms read. A case that
        // repoints frmRep1ByClass must set it back to null before the destructor runs.
        dmData->ConnectDatabase(db.path(), QStringLiteral("sysdba"), QStringLiteral("958"));
        dmData->LoadNames(1, 1);
        frmClassGraph1 = new TfrmClassGraph1;
        frmRep1ByClass = new TfrmRep1ByClass;
    }
    ~Fixture()
    {
        delete frmRep1ByClass;
        delete frmClassGraph1;
        delete dmData;
    }
    // Writes go through qw::test::execAsOtherWorkstation on the same database file, not through
    // dmData's own connection.
    void exec(const QString& sql) const { qw::test::execAsOtherWorkstation(db.path(), sql); }
    // A class of its own (id 90, "1В") with pupils added by the case.
    void addClass() const { exec(QStringLiteral("insert into vg_classes (id, parallelid, name) values (90, 1, '1В')")); }
    // Always puts the pupil in class 90, the class addClass makes, as sex 2 with a fixed birth
    // date. distributionCountsNonEmptyTexts adds its pupil to class 1 with its own insert instead.
    void addPupil(int id, const QString& name) const
    {
        exec(QStringLiteral("insert into vg_students (id, classid, name, sex, borndate) values (%1, 90, '%2', 2, '2019-03-01')")
                 .arg(id)
                 .arg(name));
    }
};

// Reads the global at every call, so after smallAndEmptyResults repoints frmRep1ByClass to a stack
// form, every helper below follows it.
qw::FrozenStringGrid* grid()
{
    return frmRep1ByClass->sgReport;
}

// Row 0 is the heading and is skipped, so index 0 of the list is grid row 1.
QStringList column(int col)
{
    QStringList l;
    for (int r = 1; r < grid()->rowCount(); ++r)
        l << grid()->cells(col, r);
    return l;
}

// -100 lies outside every level the tests expect (-1 to 7), so a missing mark never passes for a
// real level.
int level(int col, int row)
{
    const auto* m = frmRep1ByClass->FindCellMark(col, row);
    return m ? m->Level : -100;
}

// Searches the name column below the heading and returns the first match. It returns -1 when no
// row has that name.
int rowOf(const QString& name)
{
    for (int r = 1; r < grid()->rowCount(); ++r) {
        if (grid()->cells(0, r) == name)
            return r;
    }
    return -1;
}

// "label=count" of each slice of the distribution window.
QStringList slices()
{
    // Uses TfrmClassGraph1::SliceText rather than the slice's raw label, so the lists compare
    // names only. The charts tests show raw labels carrying a percentage, as in "Средний 75%".
    QStringList l;
    for (const QPieSlice* s : frmClassGraph1->Series1->slices())
        l << TfrmClassGraph1::SliceText(s) + QLatin1Char('=') + QString::number(s->value());
    return l;
}

} // namespace

class TestVitagridClassReport : public QObject {
    Q_OBJECT

private slots:
    // All cases run under the Russian locale by default. naturalOrder still builds its own Russian
    // locale, so it does not depend on this default.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void naturalOrder_data();
    void naturalOrder();
    void distributionShades_data();
    void distributionShades();
    void levelTextColour_data();
    void levelTextColour();
    void fitColumnWidths_data();
    void fitColumnWidths();

    void procedureMatchesCard_data();
    void procedureMatchesCard();
    void procedureEdgeRows();

    void fillShowsHeaderPupilsAndLevels();
    void textsWholeInTheirCells();
    void smallAndEmptyResults();
    void sortingReversesAndColoursTravel();
    void distributionButtonsFollowScrolling();
    void distributionCountsNonEmptyTexts();
};

// The expected order is the sign of compare, -1, 0 or 1. Numbers inside texts compare by value: "9
// лет" comes before "10 лет" even though the character '1' sorts before '9'.
void TestVitagridClassReport::naturalOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("9 before 10") << "9" << "10" << -1;
    QTest::newRow("ages in words") << "9 лет" << "10 лет" << -1;
    QTest::newRow("second number decides") << "7 лет/8 лет" << "7 лет/10 лет" << -1;
    QTest::newRow("leading zeros are the same value") << "007" << "7" << 0;
    QTest::newRow("case ignored") << "средний" << "Средний" << 0;
    QTest::newRow("letters by locale") << "Ёлкин" << "Жуков" << -1;
    QTest::newRow("letters by locale, case ignored") << "астенический" << "Нормостенический" << -1;
    QTest::newRow("prefix first") << "Сутулая" << "Сутулая спина" << -1;
    QTest::newRow("empty first") << "" << "1" << -1;
    QTest::newRow("digits before letters") << "10 лет" << "Недостаточно данных" << -1;
    QTest::newRow("equal") << "Кифотическая" << "Кифотическая" << 0;
    QTest::newRow("longer number after") << "Класс 2" << "Класс 12" << -1;
}

void TestVitagridClassReport::naturalOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const TNaturalOrder natural(QLocale(QLocale::Russian, QLocale::Russia));
    // Checking both directions proves the order is antisymmetric. For equal pairs, -0 is still 0.
    QCOMPARE(natural.compare(a, b), order);
    QCOMPARE(natural.compare(b, a), -order);
}

// Shades step evenly from the base colour to 90 % lighter, with the percentage rounded. Five
// values step by 90/4 = 22.5: 0, 22.5→23, 45, 67.5→68, 90. A single value is the base alone.
void TestVitagridClassReport::distributionShades_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<uint>>("shades");
    const TColor base = 0xD98759;
    QTest::newRow("one value") << 1 << QList<uint>{base};
    QTest::newRow("four values step by 30 %")
        << 4 << QList<uint>{base, TdmData::LightenColor(base, 30), TdmData::LightenColor(base, 60), TdmData::LightenColor(base, 90)};
    QTest::newRow("five values step by 22.5 %")
        << 5 << QList<uint>{base, TdmData::LightenColor(base, 23), TdmData::LightenColor(base, 45), TdmData::LightenColor(base, 68),
                            TdmData::LightenColor(base, 90)};
}

void TestVitagridClassReport::distributionShades()
{
    QFETCH(int, count);
    QFETCH(QList<uint>, shades);
    QList<uint> got;
    for (int n = 0; n < count; ++n)
        got << ClassReportRules::DistributionShade(n, count);
    QCOMPARE(got, shades);
    // However many values, every shade differs and none is lighter than 90 %.
    for (int many : {9, 20, 35}) {
        QSet<uint> distinct;
        for (int n = 0; n < many; ++n)
            distinct.insert(ClassReportRules::DistributionShade(n, many));
        QCOMPARE(distinct.size(), many);
        QCOMPARE(uint(ClassReportRules::DistributionShade(many - 1, many)), uint(TdmData::LightenColor(0xD98759, 90)));
    }
}

// Dark level fills, from -1 to 3, take white text. Level 4 and above, and level 0 (no level), take
// black text.
void TestVitagridClassReport::levelTextColour_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<uint>("text");
    QTest::newRow("-1 failure: white on black") << -1 << 0xFFFFFFu;
    QTest::newRow("1: white") << 1 << 0xFFFFFFu;
    QTest::newRow("3: white") << 3 << 0xFFFFFFu;
    QTest::newRow("4: black") << 4 << 0u;
    QTest::newRow("7: black") << 7 << 0u;
    QTest::newRow("0 none: black on white") << 0 << 0u;
}

void TestVitagridClassReport::levelTextColour()
{
    QFETCH(int, level);
    QFETCH(uint, text);
    QCOMPARE(uint(ClassReportRules::LevelTextColor(level)), text);
}

// When the natural widths exceed the room, the widest columns are narrowed first and the widest
// ones alike, never below their least widths. Worked example with room 360 and least widths {100,
// 80, 120}: 170 drops to 150 (sum 400), then both 150s drop together to 130, giving sum 360. A
// natural width under its least is raised to the least, and when the least widths already exceed
// the room they are returned as they are.
void TestVitagridClassReport::fitColumnWidths_data()
{
    using Widths = std::vector<int>;
    QTest::addColumn<Widths>("natural");
    QTest::addColumn<Widths>("least");
    QTest::addColumn<int>("room");
    QTest::addColumn<Widths>("widths");
    QTest::newRow("natural widths fit") << Widths{150, 100, 170} << Widths{140, 80, 120} << 500 << Widths{150, 100, 170};
    QTest::newRow("exactly the room") << Widths{150, 100, 170} << Widths{140, 80, 120} << 420 << Widths{150, 100, 170};
    QTest::newRow("the widest narrowed first") << Widths{150, 100, 170} << Widths{100, 80, 120} << 400 << Widths{150, 100, 150};
    QTest::newRow("the wide ones narrowed alike") << Widths{150, 100, 170} << Widths{100, 80, 120} << 360 << Widths{130, 100, 130};
    QTest::newRow("none below its least") << Widths{150, 100, 170} << Widths{140, 80, 120} << 360 << Widths{140, 100, 120};
    QTest::newRow("the least ones past the room") << Widths{150, 100, 170} << Widths{140, 80, 120} << 300 << Widths{140, 80, 120};
    QTest::newRow("a natural width below its least") << Widths{150, 60, 170} << Widths{140, 80, 120} << 500 << Widths{150, 80, 170};
    // Two equal columns narrowed alike from a total of 200 to fit 199 lose one pixel each, ending
    // at 198 rather than 199.
    QTest::newRow("one pixel too many") << Widths{100, 100} << Widths{50, 50} << 199 << Widths{99, 99};
}

void TestVitagridClassReport::fitColumnWidths()
{
    using Widths = std::vector<int>;
    QFETCH(Widths, natural);
    QFETCH(Widths, least);
    QFETCH(int, room);
    QFETCH(Widths, widths);
    QCOMPARE(ClassReportRules::FitColumnWidths(natural, least, room), widths);
}

// Each row names a period, an optional later slower re-run of one pupil's result, and whether one
// pupil loses their birth date.
void TestVitagridClassReport::procedureMatchesCard_data()
{
    QTest::addColumn<int>("season");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("rerun");   // a pupil's 30 m run re-run later in the period, slower
    QTest::addColumn<bool>("unborn");   // a pupil's birth date not entered
    QTest::newRow("autumn 2026, every level") << 1 << 2026 << QDate() << false;
    QTest::newRow("spring 2025") << 0 << 2025 << QDate() << false;
    QTest::newRow("autumn 2025, one pupil missed it") << 1 << 2025 << QDate() << false;
    QTest::newRow("autumn 2026, tests on two dates") << 1 << 2026 << QDate(2026, 11, 20) << false;
    QTest::newRow("spring 2025, tests on two dates") << 0 << 2025 << QDate(2025, 5, 20) << false;
    QTest::newRow("autumn 2026, no birth date") << 1 << 2026 << QDate() << true;
}

// Every text and code of the report is the one the card shows in the period's column.
void TestVitagridClassReport::procedureMatchesCard()
{
    QFETCH(int, season);
    QFETCH(int, year);
    QFETCH(QDate, rerun);
    QFETCH(bool, unborn);
    Fixture f;
    if (rerun.isValid()) {
        // Spring results are searched from 1 January and autumn results from 1 August, up to the
        // day before the re-run. This finds a pupil who already has a result earlier in the
        // period.
        const QDate from(year, season == 0 ? 1 : 8, 1);
        const int pupil = qw::test::scalarAsOtherWorkstation(
                              f.db.path(), QStringLiteral("select first 1 v.studentid from vg_values v join vg_students s "
                                                          "on s.id = v.studentid where s.classid = %1 and v.paramid = 150 "
                                                          "and v.resdate between '%2' and '%3' order by 1")
                                               .arg(kClass)
                                               .arg(from.toString(Qt::ISODate), rerun.addDays(-1).toString(Qt::ISODate)))
                              .toInt();
        // Without such a pupil, the re-run would be the pupil's only result and the two-dates case
        // would test nothing.
        QVERIFY(pupil > 0);
        // The re-run is stored as a new row for the same parameter, so the pupil has two results
        // in the period; the card and the report must pick the same one.
        f.exec(QStringLiteral("insert into vg_values (paramid, studentid, floatvalue, resdate) "
                              "values (150, %1, 9.9, '%2')").arg(pupil).arg(rerun.toString(Qt::ISODate)));
    }
    // The pupil with the lowest id in the class loses the birth date.
    if (unborn)
        f.exec(QStringLiteral("update vg_students set borndate = null where id = (select min(id) from vg_students "
                              "where classid = %1)").arg(kClass));
    // These two forms are not made by the Fixture. They are created for this case only and deleted
    // at its end.
    frmRecomendation = new TfrmRecomendation;
    frmIndividualCard = new TfrmIndividualCard;
    const THealthPeriod period{std::uint8_t(season), year};
    qw::Query& q = dmData->qryGetRep1ByClass;
    struct Row {
        int pupil;
        QStringList texts;
        QList<QVariant> codes;
    };
    QList<Row> rows;
    dmData->Read([&] {
        q.close();
        q.setParam(QStringLiteral("iclassid"), kClass);
        q.setParam(QStringLiteral("iyear"), year);
        // The procedure numbers periods from 1, so season 0 (spring) becomes 1 and season 1
        // (autumn) becomes 2.
        q.setParam(QStringLiteral("iperiod"), season + 1);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            // The first eight columns are read by position as the report's texts. The five level
            // codes are read by name.
            Row r{q.value(QStringLiteral("ostudentid")).toInt(), {}, {}};
            for (int c = 0; c < 8; ++c)
                r.texts << q.value(c).toString();
            for (const char* code : {"o3c", "o4c", "o5c", "o9c", "o11c"})
                r.codes << q.value(QString::fromLatin1(code));
            rows << r;
        }
        q.close();
    });
    // One heading row and the seven pupils of class 1.
    QCOMPARE(rows.size(), 8);
    QCOMPARE(rows[0].texts.value(0), QStringLiteral("Фамилия, имя"));
    // The heading carries no codes: five null variants.
    QCOMPARE(rows[0].codes, (QList<QVariant>(5)));
    // Report level columns 3 to 7 correspond to card rows 3, 4, 5, 9 and 11, the same numbers as
    // the code columns o3c to o11c.
    const int rowsOfCard[] = {3, 4, 5, 9, 11};
    int examined = 0;
    for (int i = 1; i < rows.size(); ++i) {
        const Row& r = rows[i];
        frmIndividualCard->FillCard(r.pupil);
        int col = -1;
        // The card's column for the period is the one whose heading equals PeriodCaption. If
        // several match, the last one wins.
        for (int c = 1; c < frmIndividualCard->sgReport->colCount(); ++c) {
            if (frmIndividualCard->sgReport->cells(c, 0) == TdmData::PeriodCaption(period))
                col = c;
        }
        if (col < 0) {
            // Not examined in the period: a name and nothing else.
            QCOMPARE(r.texts.mid(1), QStringList(7));
            QCOMPARE(r.codes, (QList<QVariant>(5)));
            continue;
        }
        ++examined;
        QCOMPARE(r.texts[1], frmIndividualCard->sgReport->cells(col, 1));
        QCOMPARE(r.texts[2], frmIndividualCard->sgReport->cells(col, 2));
        for (int k = 0; k < 5; ++k) {
            const int cardRow = rowsOfCard[k];
            QCOMPARE(r.texts[3 + k], frmIndividualCard->sgReport->cells(col, cardRow));
            const auto* mark = frmIndividualCard->FindLevelMark(col, cardRow);
            // A code is null exactly when the card has no level mark in that cell. Otherwise the
            // two levels must be equal.
            QCOMPARE(r.codes[k].isNull(), mark == nullptr);
            if (mark)
                QCOMPARE(r.codes[k].toInt(), mark->Level);
        }
    }
    // At least six of the seven pupils must be compared, so a period where the card shows almost
    // nobody cannot pass trivially.
    QVERIFY(examined >= 6);
    delete frmIndividualCard;
    delete frmRecomendation;
}

// Only the heading row for a class without pupils or an unknown period; a pupil never
// examined gets a row with the name alone.
void TestVitagridClassReport::procedureEdgeRows()
{
    Fixture f;
    f.addClass();
    auto count = [&](const QString& args) {
        return qw::test::scalarAsOtherWorkstation(f.db.path(), QStringLiteral("select count(*) from vg_getrep1byclass(%1)").arg(args)).toInt();
    };
    // New class 90 with no pupils: only the heading row.
    QCOMPARE(count(QStringLiteral("90, 2026, 2")), 1);
    f.addPupil(901, QStringLiteral("Новый Ученик"));
    QCOMPARE(count(QStringLiteral("90, 2026, 2")), 2);
    // Period 3 matches neither season, yet class 1 still gets the heading plus its seven pupils.
    // The query below proves none of those pupils has an age or a level code.
    QCOMPARE(count(QStringLiteral("1, 2026, 3")), 8);
    QCOMPARE(qw::test::scalarAsOtherWorkstation(
                 f.db.path(), QStringLiteral("select count(*) from vg_getrep1byclass(1, 2026, 3) where ostudentid is not null and (oage is not null or o3c is not null)"))
                 .toInt(),
             0);
    // Null columns are coalesced to empty strings, so a pupil with no results yields an empty
    // concatenation rather than null.
    QCOMPARE(qw::test::scalarAsOtherWorkstation(
                 f.db.path(), QStringLiteral("select coalesce(oage, '') || coalesce(ophisiclevel, '') || coalesce(o11c, '') "
                                             "from vg_getrep1byclass(90, 2026, 2) where ostudentid = 901"))
                 .toString(),
             QString());
}

void TestVitagridClassReport::fillShowsHeaderPupilsAndLevels()
{
    Fixture f;
    // The model tester checks every signal and index the grid's model emits while the fill runs.
    QAbstractItemModelTester tester(grid()->model());
    frmRep1ByClass->FillClassReport(kClass, kAutumn2026);
    QCOMPARE(frmRep1ByClass->lblClassName->text(), QStringLiteral("1А"));
    QCOMPARE(frmRep1ByClass->lblPeriod->text(), QStringLiteral("Осень 2026 года"));
    QCOMPARE(grid()->colCount(), 8);
    QCOMPARE(grid()->rowCount(), 8);
    QCOMPARE(grid()->cells(0, 0), QStringLiteral("Фамилия, имя"));
    QCOMPARE(grid()->cells(3, 0), QStringLiteral("Ур-нь физического развития"));
    // The header model counts sections from the first scrolling column, so grid column 3 is header
    // section 2. The sort clicks below use the same offset.
    QCOMPARE(grid()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Ур-нь физического развития"));
    QCOMPARE(column(0).first(), QStringLiteral("Белова Вероника"));
    // Every level of every level column is there.
    QSet<int> levels[8];
    for (int c = 3; c < 8; ++c)
        for (int r = 1; r < grid()->rowCount(); ++r)
            levels[c].insert(level(c, r));
    QCOMPARE(levels[3], (QSet<int>{0, 1, 2, 3, 4, 5}));
    QCOMPARE(levels[4], (QSet<int>{1, 2, 3, 4, 7}));
    QCOMPARE(levels[5], (QSet<int>{1, 4, 7}));
    QCOMPARE(levels[6], (QSet<int>{1, 2, 3, 4, 5}));
    // Column 7 includes -1, the adaptation failure.
    QCOMPARE(levels[7], (QSet<int>{-1, 1, 2, 3}));
    const int smirnova = rowOf(QStringLiteral("Смирнова Елизавета"));
    QCOMPARE(grid()->cells(7, smirnova), QStringLiteral("Срыв адаптации"));
    QCOMPARE(level(7, smirnova), -1);
    // Header marks start unsorted; the grid starts at column 1.
    for (int c = 0; c < 8; ++c)
        QCOMPARE(level(c, 0), 0);
    QCOMPARE(grid()->leftCol(), 1);
    // One button per data column from 1 to 7, so DiffButtons[i] belongs to column i + 1.
    QCOMPARE(frmRep1ByClass->DiffButtons.size(), 7);
    QCOMPARE(frmRep1ByClass->DiffButtons[2]->toolTip(), QStringLiteral("Распределение по уровню физического развития"));
    // On a laptop's screen each column holds its widest value and the glyph's room; a
    // caption may take two lines, so a column is never wider than its one-line caption asks.
    // (A projector's narrower screen narrows them: textsWholeInTheirCells.)
    if (qw::test::testScreenSize().width() >= 1280) {
        // The 24 pixels are the same glyph room that textsWholeInTheirCells takes off each
        // caption's width.
        QCOMPARE(grid()->colWidths(0), grid()->textWidth(0) + 24);
        for (int c = 1; c < 8; ++c) {
            QVERIFY(grid()->colWidths(c) >= grid()->textWidth(c, 1) + 24);
            QVERIFY(grid()->colWidths(c) <= grid()->textWidth(c) + 24);
        }
    }
    // The hint label sits above the name column and matches its width.
    QCOMPARE(frmRep1ByClass->lblDiffHint->width(), grid()->colWidths(0));
}

void TestVitagridClassReport::textsWholeInTheirCells()
{
    // However the columns are narrowed to the screen, every caption and value shows whole:
    // wrapped between words within its cell and as many lines as the row is tall.
    Fixture f;
    frmRep1ByClass->FillClassReport(kClass, kAutumn2026);
    QHeaderView* header = grid()->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    QStringList cut;
    // Measures wrapped text at the cell's width with an effectively unbounded height. A cell fails
    // when a word alone is wider than the cell or the wrapped lines are taller than the row.
    const auto check = [&cut](const QFont& font, const QString& text, int width, int height) {
        const QRect need = QFontMetrics(font).boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text);
        if (need.width() > width || need.height() > height)
            cut << QStringLiteral("\"%1\" needs %2x%3, has %4x%5").arg(text).arg(need.width()).arg(need.height()).arg(width).arg(height);
    };
    for (int c = 1; c < grid()->colCount(); ++c) {
        const int w = grid()->colWidths(c);
        // The caption beside the sort glyph's room.
        check(header->font(), grid()->cells(c, 0), w - 24, grid()->rowHeights(0) - 2 * margin);
        QFont font = grid()->font();
        // Level columns from 3 on are drawn bold, so they are measured bold; bold text is wider.
        font.setBold(c >= 3);
        for (int r = 1; r < grid()->rowCount(); ++r)
            check(font, grid()->cells(c, r), w - 8, grid()->rowHeights(r) - 2);
    }
    // Names in column 0 are measured with the vertical header's font.
    for (int r = 1; r < grid()->rowCount(); ++r)
        check(grid()->verticalHeader()->font(), grid()->cells(0, r), grid()->colWidths(0) - 8, grid()->rowHeights(r) - 2);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestVitagridClassReport::smallAndEmptyResults()
{
    Fixture f;
    f.addClass();
    f.addPupil(901, QStringLiteral("Новый Ученик"));
    // One pupil: the heading row and the pupil.
    frmRep1ByClass->FillClassReport(90, kAutumn2026);
    QCOMPARE(grid()->rowCount(), 2);
    QCOMPARE(grid()->cells(0, 1), QStringLiteral("Новый Ученик"));
    // The only pupil has no level: one empty cell.
    QCOMPARE(column(3), QStringList{QString()});

    // No record at all: two empty rows, the column count of the fill before.
    qw::Query& q = dmData->qryGetRep1ByClass;
    // The added condition makes the query return no rows. The change lasts until the Fixture
    // deletes dmData at the end of the case.
    q.setSql(q.sql() + QStringLiteral("\nwhere ostudentid = -1"));
    frmRep1ByClass->FillClassReport(90, kAutumn2026);
    QCOMPARE(grid()->rowCount(), 2);
    // With nothing read, the column count of the previous fill is kept, and the cell marks are
    // cleared.
    QCOMPARE(grid()->colCount(), 8);
    QCOMPARE(grid()->cells(0, 0), QString());
    QVERIFY(frmRep1ByClass->CellMarks.empty());

    // A form never filled before has only two columns and a single button when the result is
    // empty.
    TfrmRep1ByClass fresh;
    // Repointing the global makes grid() and the other helpers read this stack form.
    frmRep1ByClass = &fresh;
    fresh.FillClassReport(90, kAutumn2026);
    QCOMPARE(fresh.sgReport->colCount(), 2);
    QCOMPARE(fresh.sgReport->rowCount(), 2);
    QCOMPARE(fresh.DiffButtons.size(), 1);
    // Set back to null before fresh is destroyed, so the Fixture's delete is a no-op and does not
    // delete a stack object.
    frmRep1ByClass = nullptr;
}

void TestVitagridClassReport::sortingReversesAndColoursTravel()
{
    Fixture f;
    frmRep1ByClass->FillClassReport(kClass, kAutumn2026);
    // Column 0 is sorted by the grid's corner button, found as its first QAbstractButton child.
    // Other columns are sorted by emitting the header signal for section col - 1.
    auto click = [](int col) {
        if (col == 0)
            frmRep1ByClass->sgReport->findChild<QAbstractButton*>()->click();
        else
            emit grid()->horizontalHeader()->sectionClicked(col - 1);
    };
    // Ages sort by their numbers, the pupils' other cells and levels move with them.
    click(1);
    QCOMPARE(level(1, 0), 1);
    // "6 лет/7 лет" sorts before "7 лет" because its first number, 6, is smaller.
    QCOMPARE(column(1), (QStringList{"6 лет/7 лет", "6 лет/7 лет", "7 лет", "7 лет", "7 лет", "8 лет", "8 лет"}));
    click(1);
    QCOMPARE(level(1, 0), -1);
    QCOMPARE(column(1), (QStringList{"8 лет", "8 лет", "7 лет", "7 лет", "7 лет", "6 лет/7 лет", "6 лет/7 лет"}));

    click(7);
    // Sorting by another column resets the mark of the previously sorted column to 0.
    QCOMPARE(level(1, 0), 0);
    QCOMPARE(level(7, 0), 1);
    const int first = 1;
    QCOMPARE(grid()->cells(7, first), QStringLiteral("Напряжение адаптации"));
    const int smirnova = rowOf(QStringLiteral("Смирнова Елизавета"));
    QCOMPARE(grid()->cells(7, smirnova), QStringLiteral("Срыв адаптации"));
    // By text: "Напряжение...", "Неудовл...", "Срыв...", then the four "Удовл...".
    QCOMPARE(smirnova, 3);
    QCOMPARE(column(7).mid(3), QStringList(4, QStringLiteral("Удовл. адаптация")));
    QCOMPARE(level(7, smirnova), -1);
    // Her other cells and their marks moved with her: her physical level is still 5, "Высокий".
    QCOMPARE(level(3, smirnova), 5);
    QCOMPARE(grid()->cells(3, smirnova), QStringLiteral("Высокий"));
    // Every row keeps one mark per column.
    for (int r = 1; r < grid()->rowCount(); ++r)
        for (int c = 0; c < 8; ++c)
            QVERIFY(frmRep1ByClass->FindCellMark(c, r));

    // Names: the corner sorts them, descending on the second click.
    click(0);
    // The corner click clears column 7's mark.
    QCOMPARE(level(7, 0), 0);
    QCOMPARE(column(0).first(), QStringLiteral("Белова Вероника"));
    click(0);
    QCOMPARE(column(0).first(), QStringLiteral("Смирнова Елизавета"));
    // Sorted descending by name, Смирнова comes first, and her -1 mark travelled to row 1.
    QCOMPARE(level(7, 1), -1);
    // A click on a pupil's cell sorts nothing.
    const QStringList before = column(0);
    // A vertical header click stands for a click on a pupil's name cell.
    emit grid()->verticalHeader()->sectionClicked(2);
    QCOMPARE(column(0), before);
}

void TestVitagridClassReport::distributionButtonsFollowScrolling()
{
    Fixture f;
    frmRep1ByClass->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmRep1ByClass));
    frmRep1ByClass->FillClassReport(kClass, kAutumn2026);
    // Narrower than the columns, whatever the screen, so that they scroll.
    frmRep1ByClass->resize(420, 462);
    QCoreApplication::processEvents();
    auto centreInGrid = [](int i) {
        QToolButton* b = frmRep1ByClass->DiffButtons[i];
        // Button and column centres are both mapped into the form's coordinates, so the comparison
        // holds whatever the scroll position.
        return b->mapTo(frmRep1ByClass, b->rect().center()).x();
    };
    auto columnCentre = [](int c) {
        return grid()->mapTo(frmRep1ByClass, QPoint(grid()->colLeft(c) + grid()->colWidths(c) / 2, 0)).x();
    };
    for (int i = 0; i < 7; ++i) {
        QVERIFY(!frmRep1ByClass->DiffButtons[i]->isHidden());
        // Each button must sit within one pixel of the centre of the column it serves.
        QVERIFY2(std::abs(centreInGrid(i) - columnCentre(i + 1)) <= 1, qPrintable(QString::number(i)));
    }
    // Scrolling so that column 3 is the first one shown puts columns 1 and 2 out of sight, and
    // their buttons, 0 and 1, are hidden.
    grid()->setLeftCol(3);
    QCOMPARE(grid()->leftCol(), 3);
    QVERIFY(frmRep1ByClass->DiffButtons[0]->isHidden());
    QVERIFY(frmRep1ByClass->DiffButtons[1]->isHidden());
    for (int i = 2; i < 7; ++i) {
        QVERIFY(!frmRep1ByClass->DiffButtons[i]->isHidden());
        QVERIFY2(std::abs(centreInGrid(i) - columnCentre(i + 1)) <= 1, qPrintable(QString::number(i)));
    }
    grid()->setLeftCol(1);
    QVERIFY(!frmRep1ByClass->DiffButtons[0]->isHidden());
    frmRep1ByClass->hide();
}

void TestVitagridClassReport::distributionCountsNonEmptyTexts()
{
    Fixture f;
    // A pupil with no results at all brings class 1 to eight pupils plus the heading.
    f.exec(QStringLiteral("insert into vg_students (id, classid, name, sex, borndate) values (901, 1, 'Не обследован', 2, '2019-03-01')"));
    frmRep1ByClass->FillClassReport(kClass, kAutumn2026);
    QCOMPARE(grid()->rowCount(), 9);
    // The title the distribution window showed with, empty when it did not show.
    auto open = [](int col) -> QString {
        bool shown = false;
        QString title;
        // The handler runs once the distribution window shows: it reads the chart title and
        // rejects the window so the click returns. It also sets shown, so a window that never
        // appeared returns an empty title.
        qw::test::answerWhenShown(frmClassGraph1, [&] {
            title = frmClassGraph1->Chart->title();
            frmClassGraph1->reject();
        }, &shown);
        frmRep1ByClass->DiffButtons[col - 1]->click();
        return shown ? title : QString();
    };
    // Ages: shades of the base blue in the order met; the pupil without a row is left out.
    const QString title = open(1);
    QCOMPARE(title, QStringLiteral("<b>Распределение по возрасту<br> в 1А классе. Осень 2026 года</b>"));
    // The seven ages count 3, 2 and 2. The new pupil's empty age makes no slice.
    QCOMPARE(slices(), (QStringList{"7 лет=3", "6 лет/7 лет=2", "8 лет=2"}));
    const QList<QPieSlice*> s = frmClassGraph1->Series1->slices();
    // Group colours are indexed by slice position, 0 for the first slice met and 2 for the third.
    QCOMPARE(s[0]->brush().color(), TdmData::ToQColor(TdmData::GroupColor(0)));
    QCOMPARE(s[2]->brush().color(), TdmData::ToQColor(TdmData::GroupColor(2)));

    // A level column: each slice in its level's colour.
    QVERIFY(!open(7).isEmpty());
    QCOMPARE(slices(), (QStringList{"Удовл. адаптация=4", "Напряжение адаптации=1", "Неудовл. адаптация=1", "Срыв адаптации=1"}));
    const QList<QPieSlice*> a = frmClassGraph1->Series1->slices();
    QCOMPARE(a[0]->brush().color(), TdmData::ToQColor(TdmData::LevelColor(3)));
    // The failure slice, level -1, is black.
    QCOMPARE(a[3]->brush().color(), QColor(Qt::black));
    // Disharmonious development has level 0: a white slice.
    QVERIFY(!open(3).isEmpty());
    const QList<QPieSlice*> d = frmClassGraph1->Series1->slices();
    const auto white = std::find_if(d.begin(), d.end(), [](QPieSlice* p) { return TfrmClassGraph1::SliceText(p) == QStringLiteral("Негармоничный"); });
    QVERIFY(white != d.end());
    // Two pupils have level 0, shown as a white slice.
    QCOMPARE((*white)->value(), 2.0);
    QCOMPARE((*white)->brush().color(), QColor(Qt::white));
}

// QTEST_MAIN supplies the application object and runs the private slots in the order they are
// declared.
QTEST_MAIN(TestVitagridClassReport)
#include "tst_vitagrid_classreport.moc"
