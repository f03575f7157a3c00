// The printed reports of vitagrid: the values the print module keeps, the templates in
// the program's resources, the room conditions window and its page, and the examination
// protocol started from the main window, over private copies of the demo database.
#include "health/TdmData.h"
#include "health/TdmPrintReports.h"
#include "health/TfrmIndividualCard.h"
#include "health/TfrmMain.h"
#include "health/TfrmRoomReport.h"
#include "health/VitagridStartup.h"
#include "platform/report/ReportExporter.h"
#include "platform/report/ReportFormat.h"
#include "platform/report/ReportPreviewDialog.h"
#include "platform/report/TemplateXml.h"
#include "platform/ui/AppPaths.h"
#include "platform/ui/Messages.h"
#include "platform/ui/FrozenStringGrid.h"
#include "platform/ui/StringGrid.h"
#include "tests/report/ReportTestUtil.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/TestDb.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

using Pairs = QList<QPair<QString, QString>>;

// The text the print module gives for a report variable that holds no value. Every test compares
// unset names against it, including names that were cleared.
const QString kNoData = QStringLiteral("нет данных");

// The program's windows over a private copy of the demo database, as the program starts.
struct App {
    // A private copy of the demo database, so that the inserts and deletes of one test never reach
    // another test. The ini written in the constructor names this copy.
    qw::test::TestDb db{QStringLiteral("health")};
    // The prompts the program raised while the App lived. The tests check that this list is empty
    // to show that no message box appeared.
    QList<qw::Prompt> prompts;

    // The steps run in a set order. The ini is written first, then the program directory is
    // pointed at the folder that holds it, then prompts are recorded, and only then are the forms
    // created. The forms come last so that the directory and the prompt recording are already in
    // place while they are created.
    App()
    {
        const QString dir = QFileInfo(db.path()).absolutePath();
        QFile ini(dir + QStringLiteral("/vitagrid.ini"));
        // The ini line names only the file name of the database, not its full path. The ini sits
        // in the same folder as the database copy. When the open fails, nothing is written.
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Database]\r\nName=" + QFileInfo(db.path()).fileName().toUtf8() + "\r\n");
        ini.close();
        qw::AppPaths::setProgramDir(dir);
        qw::test::recordPrompts(prompts);
        CreateVitagridForms();
    }
    // Undoes the constructor in reverse order: it frees the forms, clears the program directory
    // and drops the prompt handler. The next test's App then starts from the same blank state.
    ~App()
    {
        FreeVitagridForms();
        qw::AppPaths::setProgramDir(QString());
        qw::Messages::setPromptHandler({});
    }
    // Changes the database through a second connection, as another workstation would. The windows
    // already open do not see the change until they read the data again.
    void exec(const QString& sql) const { qw::test::execAsOtherWorkstation(db.path(), sql); }
};

// Runs the action and hands back the pages the preview showed; false when none showed.
bool previewOf(const std::function<void()>& action, qw::PreparedReport* pages)
{
    // Stays false unless the preview dialog really opened during the action.
    bool shown = false;
    // The handler is registered before the action runs, because the action blocks inside the modal
    // dialog. The handler copies the prepared pages and rejects the dialog, so the action can
    // return. When no preview opens, `pages` keeps its old contents, and callers rely only on the
    // returned flag.
    qw::test::whenModalShown<qw::ReportPreviewDialog>(
        [pages](qw::ReportPreviewDialog* dlg) {
            *pages = dlg->preview()->report();
            dlg->reject();
        },
        &shown);
    action();
    // Lets events that are still queued after the dialog closed run before the test goes on to
    // check state.
    QCoreApplication::processEvents();
    return shown;
}

// The text of the pages as pdftotext reads the PDF the exporter writes, the blanks
// between words made single.
QString pdfText(const qw::PreparedReport& pages, const QString& name)
{
    // Each caller passes its own name, so the PDF files of different tests do not overwrite each
    // other in the output folder.
    const QString pdf = rt::outputDir() + QLatin1Char('/') + name + QStringLiteral(".pdf");
    qw::PdfExporter().exportReport(pages, pdf);
    // The `-layout` option keeps a label and its value on one line, for example "Температура
    // 19,5". The final "-" makes pdftotext write the text to standard output instead of a file.
    QString text = rt::run(QStringLiteral("pdftotext"),
                           {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                            QStringLiteral("-")});
    // Layout padding differs from line to line. Collapsing every run of spaces and tabs into one
    // space lets the tests write expected lines with single spaces. Newlines are kept, so
    // `lineWith` can still split the text into lines.
    text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    return text;
}

// The line of the text holding `start`, without the blanks around it.
QString lineWith(const QString& text, const QString& start)
{
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        if (l.trimmed().startsWith(start))
            return l.trimmed();
    }
    return QString();
}

QStringList items(const QComboBox* cb)
{
    QStringList l;
    for (int i = 0; i < cb->count(); ++i)
        l << cb->itemText(i);
    return l;
}

QStringList column(const qw::StringGrid* grid, int col)
{
    QStringList l;
    // The grid's `cells` takes the column first and the row second.
    for (int r = 0; r < grid->rowCount(); ++r)
        l << grid->cells(col, r);
    return l;
}

void chooseRoom(const QString& room, const QDate& date = QDate())
{
    // If the text is not in the list, `findText` gives -1, which clears the selection.
    frmRoomReport->cbRooms->setCurrentIndex(frmRoomReport->cbRooms->findText(room));
    if (date.isValid())
        frmRoomReport->cbDates->setCurrentIndex(frmRoomReport->cbDates->findData(date));
}

// The colour the grid paints under the bottom right corner of a value cell.
QColor valueCellColor(int row)
{
    // Column 1 holds the values. The viewport is grabbed as an image, so the window must be shown
    // and laid out before this is called. The point 3 pixels in from the bottom right corner is
    // sampled, which reaches the cell's background rather than its text.
    qw::StringGrid* g = frmRoomReport->sgReport;
    const QRect r = g->visualRect(g->model()->index(row, 1));
    const QImage img = g->viewport()->grab().toImage();
    return img.pixelColor(r.right() - 3, r.bottom() - 3);
}

// Walks the name list to the pupils of the first class and makes row `pupil` current.
void goToPupil(int pupil)
{
    // Starting from the parallels, the first click lists the classes and the second lists the
    // pupils of the first class. This order is also seen in `protocolOnlyAtPupilLevel`.
    frmMain->btnChangeLevelClick();
    frmMain->btnChangeLevelClick();
    frmMain->sgNames->setCurrentCell(pupil, 1);
}

} // namespace

class TestVitagridPrint : public QObject {
    Q_OBJECT

private slots:
    // With the Russian locale, numbers print with a decimal comma (for example "21,5") and dates
    // print in the form the tests expect.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void reportValues_data();
    void reportValues();
    void dateTimeToDays_data();
    void dateTimeToDays();
    void measureDateIsTheOnlyRoomVariable();
    void protocolColumn_data();
    void protocolColumn();
    void protocolValuesFromACard();
    void roomCellBrush_data();
    void roomCellBrush();
    void valueTexts_data();
    void valueTexts();
    void templatesLoadAndWriteBack_data();
    void templatesLoadAndWriteBack();

    void roomWindowShowsConditions();
    void roomWithoutConditionsShowsRoomAndDateOnly();
    void roomNamedWithLetter();
    void roomPrintIsAPage();
    void roomPrintNeedsRoomAndDate();

    void protocolOfThePeriodColumn();
    void protocolWithoutPeriodColumn();
    void protocolOnlyAtPupilLevel();
};

// Each step: "set NAME VALUE" or "clear"; then the values asked for and the item count.
void TestVitagridPrint::reportValues_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<Pairs>("expected");
    QTest::addColumn<int>("count");

    // "Never set" shows that an unknown name reads as `kNoData` and that nothing is stored, so the
    // count is 0.
    QTest::newRow("never set") << QStringList() << Pairs{{"ФИО", kNoData}} << 0;
    QTest::newRow("set") << QStringList{"set ФИО Иванов"} << Pairs{{"ФИО", "Иванов"}, {"ЧСС", kNoData}} << 1;
    // ЧСС is set twice, so the second value replaces the first and only two names are stored.
    QTest::newRow("set twice keeps the second")
        << QStringList{"set ЧСС 80", "set ФИО Иванов", "set ЧСС 92"} << Pairs{{"ЧСС", "92"}, {"ФИО", "Иванов"}} << 2;
    // Names are matched exactly: a lower-case name or a trailing blank counts as a different name,
    // which was never set.
    QTest::newRow("names are exact") << QStringList{"set ФИО Иванов"} << Pairs{{"фио", kNoData}, {"ФИО ", kNoData}}
                                     << 1;
    // Only ЖЕЛ, which was set after the clear, survives, so the count is 1.
    QTest::newRow("clear forgets everything")
        << QStringList{"set ФИО Иванов", "set ЧСС 80", "clear", "set ЖЕЛ 1,5"}
        << Pairs{{"ФИО", kNoData}, {"ЧСС", kNoData}, {"ЖЕЛ", "1,5"}} << 1;
}

void TestVitagridPrint::reportValues()
{
    QFETCH(QStringList, steps);
    QFETCH(Pairs, expected);
    QFETCH(int, count);
    // A fresh module is used for each row, not the shared `dmPrintReports`, so no values carry
    // over from one row to the next.
    TdmPrintReports dm;
    for (const QString& s : steps) {
        // Each step is split on single spaces, so a value used in these steps must not contain a
        // blank.
        const QStringList p = s.split(QLatin1Char(' '));
        if (p[0] == QLatin1String("clear"))
            dm.ClearReportValues();
        else
            dm.SetReportValue(p[1], p[2]);
    }
    for (const auto& e : expected) {
        QCOMPARE(dm.GetReportValue(e.first).toString(), e.second);
        QVariant v;
        // `frReport2GetValue` answers every name with true, even names never set, and gives
        // `kNoData` for them. The "never set" row relies on this.
        QVERIFY(dm.frReport2GetValue(e.first, v));
        QCOMPARE(v.toString(), e.second);
    }
    // `Values` holds one entry for each distinct name set since the last clear.
    QCOMPARE(int(dm.Values.size()), count);
}

void TestVitagridPrint::dateTimeToDays_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("printed");

    // 30.12.1899 is day zero, so 01.01.1900 is day 2 (31.12 is day 1). The part after the point is
    // the time of day: 12:00 gives .5 and 18:00 gives .75.
    QTest::newRow("day zero") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0 << "30.12.1899";
    QTest::newRow("1 January 1900") << QDateTime(QDate(1900, 1, 1), QTime(0, 0)) << 2.0 << "01.01.1900";
    QTest::newRow("a measurement") << QDateTime(QDate(2026, 3, 10), QTime(0, 0)) << 46091.0 << "10.03.2026";
    QTest::newRow("noon") << QDateTime(QDate(2026, 3, 10), QTime(12, 0)) << 46091.5 << "10.03.2026";
    QTest::newRow("leap day") << QDateTime(QDate(2024, 2, 29), QTime(18, 0)) << 45351.75 << "29.02.2024";
}

void TestVitagridPrint::dateTimeToDays()
{
    QFETCH(QDateTime, at);
    QFETCH(double, days);
    QFETCH(QString, printed);
    // The result is compared as an exact double. The fractions used here (.5 and .75) are exact in
    // binary.
    QCOMPARE(TdmPrintReports::DateTimeToDays(at), days);
    // A template's date format turns the number back into the date.
    qw::DisplayFormat f;
    f.kind = qw::DisplayFormat::Kind::Date;
    // In this template format the lower-case "mm" stands for the month, as the expected
    // "10.03.2026" shows.
    f.format = QStringLiteral("dd.mm.yyyy");
    QCOMPARE(qw::formatValue(TdmPrintReports::DateTimeToDays(at), f, QStringLiteral(",")), printed);
}

void TestVitagridPrint::measureDateIsTheOnlyRoomVariable()
{
    TdmPrintReports dm;
    // 06.10.2026 is 210 days after 10.03.2026: 21 days left in March, then 30+31+30+31+31+30 for
    // April to September, then 6 in October. That gives 46091 + 210 = 46301.
    dm.MeasureDate = QDateTime(QDate(2026, 10, 6), QTime(0, 0));
    QVariant v;
    QVERIFY(dm.frReport1GetValue(QStringLiteral("ДатаЗамера"), v));
    QCOMPARE(v.typeId(), QMetaType::Double);
    QCOMPARE(v.toDouble(), 46301.0);
    QVariant other(QStringLiteral("как было"));
    // Any name other than ДатаЗамера gives false, and the value passed in is left untouched. The
    // value is filled in advance to prove that.
    QVERIFY(!dm.frReport1GetValue(QStringLiteral("ФИО"), other));
    QCOMPARE(other.toString(), QStringLiteral("как было"));
}

void TestVitagridPrint::protocolColumn_data()
{
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<int>("column");
    const QString a = QStringLiteral("Весна 2026 года");
    const QString b = QStringLiteral("Осень 2025 года");
    // The result is the index of the last heading from 1 onward that equals the period. When no
    // heading matches, the result is 0.
    QTest::newRow("no periods") << QStringList{QString()} << 0;
    QTest::newRow("not among them") << QStringList{QString(), b} << 0;
    QTest::newRow("the one") << QStringList{QString(), b, a} << 2;
    QTest::newRow("two equal: the later") << QStringList{QString(), a, b, a} << 3;
    // Index 0 is never returned as a match, even when heading 0 equals the period.
    QTest::newRow("column 0 is no period column") << QStringList{a, b} << 0;
}

void TestVitagridPrint::protocolColumn()
{
    QFETCH(QStringList, headings);
    QFETCH(int, column);
    QCOMPARE(TdmPrintReports::ProtocolColumn(headings, QStringLiteral("Весна 2026 года")), column);
}

void TestVitagridPrint::protocolValuesFromACard()
{
    // A card of two periods: the period's column gives its non-empty cells, the other none.
    const QStringList headings{QString(), QStringLiteral("Осень 2025 года"), QStringLiteral("Весна 2026 года")};
    // Every other column gives non-empty text, so if the wrong column were read, that text would
    // show up in the values.
    auto cell = [](int col, int row) -> QString {
        if (col != 2)
            return QStringLiteral("другой период");
        switch (row) {
        case TfrmIndividualCard::rowAge: return QStringLiteral("7 лет");
        case TfrmIndividualCard::rowSystolic: return QStringLiteral("105");
        case TfrmIndividualCard::rowLength: return QStringLiteral("128,40");
        default: return QString();
        }
    };
    TdmPrintReports dm;
    // The value is set and then cleared, to show that `SetProtocolValues` builds on a cleared
    // module and nothing set earlier survives.
    dm.SetReportValue(QStringLiteral("ДИАСТОЛИЧЕСКОЕ"), QStringLiteral("из прошлого"));
    dm.ClearReportValues();
    dm.SetProtocolValues(QStringLiteral("Весна 2026 года"), QStringLiteral("Иванов Иван"), headings, cell);
    const Pairs expected{{"ДАТАОБСЛЕДОВАНИЯ", "Весна 2026 года"},
                         {"ФИО", "Иванов Иван"},
                         {"ПАСПОРТНЫЙВОЗРАСТ", "7 лет"},
                         {"ДЛИНАТЕЛА", "128,40"},
                         {"АРТЕРИАЛЬНОЕДАВЛЕНИЕСИСТОЛИЧЕСКОЕ", "105"},
                         {"АРТЕРИАЛЬНОЕДАВЛЕНИЕДИАСТОЛИЧЕСКОЕ", kNoData},
                         {"СТОПЫ", kNoData}};
    for (const auto& e : expected)
        QCOMPARE(dm.GetReportValue(e.first).toString(), e.second);
    // Only five names are stored: the period, the name, and the three rows with text. Empty cells
    // are not stored, so they read as `kNoData`.
    QCOMPARE(int(dm.Values.size()), 5);
    // The eighteen card rows in the order they are set, each once.
    QSet<int> rows;
    // Gathering the rows into a set proves no row repeats: 18 lines and 18 distinct rows.
    for (const auto& l : TdmPrintReports::ProtocolLines())
        rows.insert(l.Row);
    QCOMPARE(int(TdmPrintReports::ProtocolLines().size()), 18);
    QCOMPARE(rows.size(), 18);
    QCOMPARE(TdmPrintReports::ProtocolLines().front().Row, int(TfrmIndividualCard::rowAge));
    QCOMPARE(TdmPrintReports::ProtocolLines().back().Row, int(TfrmIndividualCard::rowVitalCapacity));
}

void TestVitagridPrint::roomCellBrush_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("brush");  // -1: the grid's own colour
    // The brush values are compared as plain numbers. Only these two exact texts get a brush.
    QTest::newRow("not measured") << "нет замера" << qint64(0xC0C0C0);
    QTest::newRow("outside the norm") << "не соответствует" << qint64(0x0000FF);
    QTest::newRow("a value") << "21,5" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    // The match is case sensitive, so "Нет замера" with a capital letter gets no brush.
    QTest::newRow("another case") << "Нет замера" << qint64(-1);
}

void TestVitagridPrint::roomCellBrush()
{
    QFETCH(QString, text);
    QFETCH(qint64, brush);
    const auto b = TdmPrintReports::RoomCellBrush(text);
    // A result with no brush is shown as -1, so it can be compared in the same column as the
    // numbers.
    QCOMPARE(b ? qint64(*b) : qint64(-1), brush);
}

void TestVitagridPrint::valueTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("square");
    QTest::newRow("null") << QVariant() << "нет замера" << "нет замера";
    // `SquareText` divides the stored number by 10000: 25000 gives 2,5, and 10000 gives 1 with no
    // decimals.
    QTest::newRow("25000") << QVariant(25000) << "25000" << "2,5";
    QTest::newRow("whole") << QVariant(10000) << "10000" << "1";
    QTest::newRow("two decimals") << QVariant(27500) << "27500" << "2,75";
    // 1 gives 0,0001, with no rounding noise or padding zeros after the last digit.
    QTest::newRow("no trailing noise") << QVariant(1) << "1" << "0,0001";
    // 123450000 gives 12345 with no digit group separators, even though the Russian locale would
    // otherwise group the digits.
    QTest::newRow("no digit groups") << QVariant(123450000) << "123450000" << "12345";
    // For text, `ValueText` returns the text unchanged. The empty `square` marks that `SquareText`
    // is not checked for this row.
    QTest::newRow("text") << QVariant(QStringLiteral("не соответствует")) << "не соответствует" << "";
}

void TestVitagridPrint::valueTexts()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QFETCH(QString, square);
    QCOMPARE(TfrmRoomReport::ValueText(value), text);
    if (!square.isEmpty())
        QCOMPARE(TfrmRoomReport::SquareText(value), square);
}

void TestVitagridPrint::templatesLoadAndWriteBack_data()
{
    QTest::addColumn<QString>("path");
    // Lists the report templates built into the resources. The comparison that follows fails the
    // test if a template is added or removed without the test being updated.
    QDirIterator it(QStringLiteral(":/reports/vitagrid"));
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    QCOMPARE(paths, QStringList({":/reports/vitagrid/frReport1.xml", ":/reports/vitagrid/frReport2.xml"}));
    for (const QString& p : paths)
        QTest::newRow(qPrintable(QFileInfo(p).fileName())) << p;
}

void TestVitagridPrint::templatesLoadAndWriteBack()
{
    QFETCH(QString, path);
    const qw::ReportTemplate t = qw::loadTemplateFile(path);
    // Saving a loaded template and loading it again must give an equal template, so nothing in
    // these files is lost on the way through save and load.
    QCOMPARE(qw::loadTemplate(qw::saveTemplate(t)), t);
    // Every page fits an A4 sheet with margins of 10 mm.
    for (const qw::ReportPage& p : t.pages) {
        // An A4 sheet is 210 by 297 mm. Only the left margin is checked by value. The right edge
        // of every object must stay inside the body width, with a tolerance of 1e-9 for floating
        // point error.
        QCOMPARE(p.width, 210.0);
        QCOMPARE(p.height, 297.0);
        QCOMPARE(p.marginLeft, 10.0);
        for (const qw::ReportBand& b : p.bands) {
            for (const qw::ReportObject& o : b.objects)
                QVERIFY2(o.x + o.width <= p.bodyWidth() + 1e-9, qPrintable(o.name));
        }
    }
}

void TestVitagridPrint::roomWindowShowsConditions()
{
    App app;
    QVERIFY2(app.db.ok(), qPrintable(app.db.error()));
    QVERIFY(frmMain->btnEnvConditions->isEnabled());
    bool shown = false;
    // The modal window is closed through its Button1. `frmRoomReport` keeps its state after
    // closing, which is why the checks that follow can still read its boxes.
    qw::test::whenModalShown<TfrmRoomReport>([](TfrmRoomReport* w) { w->Button1->click(); }, &shown);
    frmMain->btnEnvConditions->click();
    QVERIFY(shown);
    // The window is opened for the group the main window has selected, and its id is compared
    // here.
    QCOMPARE(frmRoomReport->FGroupId, 20);
    QCOMPARE(frmRoomReport->windowTitle(), QStringLiteral("Паспорт класса"));
    QCOMPARE(items(frmRoomReport->cbRooms), QStringList({"Кабинет 7а", "Кабинет 12"}));
    QCOMPARE(frmRoomReport->cbDates->count(), 0);
    // The grid has 13 rows. Until a room and a date are chosen, the value column is empty.
    QCOMPARE(column(frmRoomReport->sgReport, 1), QStringList(13, QString()));

    chooseRoom(QStringLiteral("Кабинет 12"));
    // Choosing a room lists only its measurement dates, earliest first. Each item keeps its date
    // as item data.
    QCOMPARE(items(frmRoomReport->cbDates), QStringList({"10.03.2026", "06.10.2026"}));
    QCOMPARE(frmRoomReport->cbDates->itemData(1).toDate(), QDate(2026, 10, 6));
    chooseRoom(QStringLiteral("Кабинет 12"), QDate(2026, 3, 10));
    QCOMPARE(column(frmRoomReport->sgReport, 1),
             QStringList({"Кабинет 12", "Кабинет начальных классов", "10.03.2026", "21,5", "48", "1,8", "320",
                          "1,6", "520", "0,45", "0,6", "Соответствует", "2,5"}));
    // The last row is the area per pupil, shown through `SquareText`.
    QCOMPARE(frmRoomReport->sgReport->cells(0, 12), QStringLiteral("Площадь на одного учащегося, кв. м"));

    // The autumn: a cold, dim room, the board and the furniture not measured.
    chooseRoom(QStringLiteral("Кабинет 12"), QDate(2026, 10, 6));
    QCOMPARE(column(frmRoomReport->sgReport, 1),
             QStringList({"Кабинет 12", "Кабинет начальных классов", "06.10.2026", "19,5", "55",
                          "не соответствует", "не соответствует", "нет замера", "нет замера", "нет замера",
                          "нет замера", "нет замера", "2,2"}));
    // The window is resized to its own size and shown, so its viewport can be grabbed for the
    // colour checks.
    frmRoomReport->resize(frmRoomReport->size());
    frmRoomReport->show();
    QCOMPARE(valueCellColor(5), QColor(255, 0, 0));        // red: outside the norm
    QCOMPARE(valueCellColor(7), QColor(192, 192, 192));    // silver: not measured
    // A cell holding a plain value keeps the grid's base colour.
    QCOMPARE(valueCellColor(3), frmRoomReport->sgReport->palette().base().color());
    // Each column as wide as its widest text plus 8 pixels.
    QCOMPARE(frmRoomReport->sgReport->colWidths(1), frmRoomReport->sgReport->textWidth(1) + 8);
    frmRoomReport->hide();

    // Another room empties the dates and the values; reopening empties everything.
    chooseRoom(QStringLiteral("Кабинет 7а"));
    // A new room clears the chosen date and the grid values at once.
    QCOMPARE(frmRoomReport->cbDates->currentIndex(), -1);
    QCOMPARE(column(frmRoomReport->sgReport, 1), QStringList(13, QString()));
    chooseRoom(QStringLiteral("Кабинет 7а"), QDate(2026, 9, 15));
    QCOMPARE(frmRoomReport->sgReport->cells(1, 3), QStringLiteral("24"));  // at its bound
    // Reopening the window for the group clears the room, the dates and the values, so the last
    // room shown does not carry over.
    frmRoomReport->OpenRoomReport(20);
    QCOMPARE(frmRoomReport->cbRooms->currentIndex(), -1);
    QCOMPARE(frmRoomReport->cbDates->count(), 0);
    QCOMPARE(column(frmRoomReport->sgReport, 1), QStringList(13, QString()));
    QVERIFY(app.prompts.isEmpty());
}

void TestVitagridPrint::roomWithoutConditionsShowsRoomAndDateOnly()
{
    App app;
    frmRoomReport->OpenRoomReport(20);
    chooseRoom(QStringLiteral("Кабинет 12"));
    // Another workstation removes the record after the dates were listed.
    app.exec(QStringLiteral("delete from vg_schoolvalues where rootid = 6"));
    app.exec(QStringLiteral("delete from vg_schoolvalues where id = 6"));
    chooseRoom(QStringLiteral("Кабинет 12"), QDate(2026, 10, 6));
    QStringList expected(13, QString());
    expected[0] = QStringLiteral("Кабинет 12");
    expected[2] = QStringLiteral("06.10.2026");
    // With the record gone, only the room (row 0) and the date (row 2) are filled, and no message
    // appears.
    QCOMPARE(column(frmRoomReport->sgReport, 1), expected);
    QVERIFY(app.prompts.isEmpty());
}

void TestVitagridPrint::roomNamedWithLetter()
{
    App app;
    // The room row has no values of its own. The next row points back to it through its third
    // value and holds one value, 17.5, in the fifth place.
    app.exec(QStringLiteral("insert into vg_schoolvalues values (100, 1, null, null, null, null, '12а', '2026-11-02')"));
    app.exec(QStringLiteral("insert into vg_schoolvalues values (101, 2, 100, null, 17.5, null, null, '2026-11-02')"));
    frmRoomReport->OpenRoomReport(20);
    QVERIFY(items(frmRoomReport->cbRooms).contains(QStringLiteral("12а")));
    chooseRoom(QStringLiteral("12а"), QDate(2026, 11, 2));
    QCOMPARE(frmRoomReport->sgReport->cells(1, 0), QStringLiteral("12а"));
    // 17.5 is shown as outside the norm. The rows with no value read "нет замера".
    QCOMPARE(frmRoomReport->sgReport->cells(1, 3), QStringLiteral("не соответствует"));
    QCOMPARE(frmRoomReport->sgReport->cells(1, 4), QStringLiteral("нет замера"));
    QVERIFY(app.prompts.isEmpty());
}

void TestVitagridPrint::roomPrintIsAPage()
{
    App app;
    frmRoomReport->OpenRoomReport(20);
    chooseRoom(QStringLiteral("Кабинет 12"), QDate(2026, 10, 6));
    qw::PreparedReport pages;
    QVERIFY(previewOf([] { frmRoomReport->Button2->click(); }, &pages));
    // Printing stores the chosen date in the shared print module. That date is the only value the
    // room template asks for.
    QCOMPARE(dmPrintReports->MeasureDate, QDateTime(QDate(2026, 10, 6), QTime(0, 0)));
    QCOMPARE(pages.pageCount(), 1);
    const QString text = pdfText(pages, QStringLiteral("room"));
    QVERIFY2(text.contains(QStringLiteral("Паспорт класса")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Дата замеров: 06.10.2026")), qPrintable(text));
    const QStringList rows{"Кабинет № Кабинет 12",
                           "Специализация кабинета Кабинет начальных классов",
                           "Дата замеров 06.10.2026",
                           "Температура 19,5",
                           "Влажность 55",
                           "Освещенность естественным светом не соответствует",
                           "Освещенность искусственным светом не соответствует",
                           "Освещенность учебной доски, ест. светом нет замера",
                           "Освещенность учебной доски, иск. светом нет замера",
                           "К-т распределения света при ест. освещении нет замера",
                           "К-т распределения света при иск. освещении нет замера",
                           "Расстановка мебели нет замера",
                           "Площадь на одного учащегося, кв. м 2,2"};
    // Each row is searched for from the end of the previous match, so the rows must appear in this
    // order.
    int at = 0;
    for (const QString& r : rows) {
        const int next = text.indexOf(r, at);
        QVERIFY2(next >= 0, qPrintable(r + QStringLiteral("\n") + text));
        at = next + r.size();
    }
    // The cells are coloured as the window colours them.
    int red = 0, silver = 0;
    // The counts match the window: two "не соответствует" cells in red and five "нет замера" cells
    // in silver.
    for (const qw::PreparedItem& it : pages.pages[0].items) {
        if (it.kind == qw::PreparedItem::Kind::Rect && it.color == qRgb(255, 0, 0))
            ++red;
        if (it.kind == qw::PreparedItem::Kind::Rect && it.color == qRgb(192, 192, 192))
            ++silver;
    }
    QCOMPARE(red, 2);
    QCOMPARE(silver, 5);
}

void TestVitagridPrint::roomPrintNeedsRoomAndDate()
{
    App app;
    frmRoomReport->OpenRoomReport(20);
    qw::PreparedReport pages;
    // Without a room, or with a room but no date, the print button opens no preview, shows no
    // message and leaves `MeasureDate` unset.
    QVERIFY(!previewOf([] { frmRoomReport->Button2->click(); }, &pages));
    chooseRoom(QStringLiteral("Кабинет 7а"));
    QVERIFY(!previewOf([] { frmRoomReport->Button2->click(); }, &pages));
    QVERIFY(!dmPrintReports->MeasureDate.isValid());
    QVERIFY(app.prompts.isEmpty());
}

void TestVitagridPrint::protocolOfThePeriodColumn()
{
    App app;
    goToPupil(0);
    // Period 0 of 2026 is the one whose heading reads "Весна 2026 года".
    frmMain->FPeriod = THealthPeriod{0, 2026};
    qw::PreparedReport pages;
    QVERIFY(previewOf([] { frmMain->btnIndReport->click(); }, &pages));
    QVERIFY2(app.prompts.isEmpty(), app.prompts.isEmpty() ? "" : qPrintable(app.prompts.first().text));
    // The card was filled, not shown, and its spring 2026 column is what the protocol holds.
    QVERIFY(!frmIndividualCard->isVisible());
    const auto* card = frmIndividualCard->sgReport;
    int c = 0;
    for (int i = 1; i < card->colCount(); ++i) {
        if (card->cells(i, 0) == QStringLiteral("Весна 2026 года"))
            c = i;
    }
    QVERIFY(c > 0);
    for (const auto& line : TdmPrintReports::ProtocolLines()) {
        const QString cell = card->cells(c, line.Row);
        // Each protocol value must be the card cell of that row, or `kNoData` when the cell is
        // empty.
        QCOMPARE(dmPrintReports->GetReportValue(QString::fromUtf8(line.Name)).toString(),
                 cell.isEmpty() ? kNoData : cell);
    }
    QCOMPARE(dmPrintReports->GetReportValue(QStringLiteral("ФИО")).toString(), dmData->Names[0].Name);

    const QString text = pdfText(pages, QStringLiteral("protocol"));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The page starts with today's date, so the expected text is built when the test runs.
    QVERIFY2(text.trimmed().startsWith(today), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Протокол результатов обследования")), qPrintable(text));
    auto value = [](const char* name) {
        return dmPrintReports->GetReportValue(QString::fromUtf8(name)).toString();
    };
    const QStringList lines{
        QStringLiteral("Фамилия, имя, отчество ") + dmData->Names[0].Name,
        QStringLiteral("Паспортный возраст ") + value("ПАСПОРТНЫЙВОЗРАСТ"),
        QStringLiteral("Период обследования Весна 2026 года"),
        QStringLiteral("Группа здоровья по медицинской карте ") + value("ГРУППАЗДОРОВЬЯ"),
        QStringLiteral("Текущий диагноз"),
        QStringLiteral("Уровень физического развития ") + value("УРОВЕНЬФИЗИЧЕСКОГОРАЗВИТИЯ"),
        QStringLiteral("Длина тела ") + value("ДЛИНАТЕЛА") + QStringLiteral(" см"),
        QStringLiteral("Масса тела ") + value("МАССАТЕЛА") + QStringLiteral(" кг"),
        QStringLiteral("Показатель упитанности ") + value("ПОКАЗАТЕЛЬУПИТАННОСТИ") + QStringLiteral(" г/см"),
        QStringLiteral("Соматический тип ") + value("СОМАТИЧЕСКИЙТИП"),
        QStringLiteral("Осанка ") + value("ОСАНКА"),
        QStringLiteral("Стопы ") + value("СТОПЫ"),
        QStringLiteral("Уровень физической поготовленности ") + value("УРОВЕНЬФИЗИЧЕСКОЙПОДГОТОВЛЕННОСТИ"),
        QStringLiteral("Артериальное давление ") + value("АРТЕРИАЛЬНОЕДАВЛЕНИЕСИСТОЛИЧЕСКОЕ") + QStringLiteral(" / ") +
            value("АРТЕРИАЛЬНОЕДАВЛЕНИЕДИАСТОЛИЧЕСКОЕ") + QStringLiteral(" мм.рт.ст."),
        QStringLiteral("Частота сердечных сокращений ") + value("ЧСС") + QStringLiteral(" уд/мин"),
        QStringLiteral("Адаптационный потенциал ") + value("АДАПТАЦИОННЫЙПОТЕНЦИАЛ"),
        QStringLiteral("Жизненная емкость легких ") + value("ЖЕЛ") + QStringLiteral(" л"),
        QStringLiteral("Сила нервных процессов ") + value("СИЛАНП"),
        QStringLiteral("Подвижность нервных процессов ") + value("ПОДВИЖНОСТЬНП"),
    };
    // The lines are matched in order, each searched for after the end of the previous one.
    int at = 0;
    for (const QString& l : lines) {
        const int next = text.indexOf(l, at);
        QVERIFY2(next >= 0, qPrintable(l + QStringLiteral("\n") + text));
        at = next + l.size();
    }
    // The demo pupil was measured that spring: the body and the pressure have values.
    QVERIFY(value("ДЛИНАТЕЛА") != kNoData);
    QVERIFY(value("АРТЕРИАЛЬНОЕДАВЛЕНИЕСИСТОЛИЧЕСКОЕ") != kNoData);
    // The page number closes the page.
    QCOMPARE(text.trimmed().split(QLatin1Char('\n')).last().trimmed(), QStringLiteral("1"));
}

void TestVitagridPrint::protocolWithoutPeriodColumn()
{
    App app;
    goToPupil(1);
    frmMain->FPeriod = THealthPeriod{0, 2020};
    qw::PreparedReport pages;
    QVERIFY(previewOf([] { frmMain->btnIndReport->click(); }, &pages));
    // The year 2020 has no column on the card, so only two values are stored. The other 18
    // protocol lines each print `kNoData` once.
    QCOMPARE(int(dmPrintReports->Values.size()), 2);
    const QString text = pdfText(pages, QStringLiteral("protocol-no-period"));
    QCOMPARE(lineWith(text, QStringLiteral("Фамилия, имя, отчество")),
             QStringLiteral("Фамилия, имя, отчество ") + dmData->Names[1].Name);
    QCOMPARE(lineWith(text, QStringLiteral("Период обследования")), QStringLiteral("Период обследования Весна 2020 года"));
    QCOMPARE(lineWith(text, QStringLiteral("Артериальное давление")),
             QStringLiteral("Артериальное давление нет данных / нет данных мм.рт.ст."));
    QCOMPARE(lineWith(text, QStringLiteral("Длина тела")), QStringLiteral("Длина тела нет данных см"));
    QCOMPARE(text.count(kNoData), 18);

    // A later run forgets the values of the earlier one.
    frmMain->FPeriod = THealthPeriod{0, 2026};
    // A run for a period with data stores more values. The next run without data goes back to two,
    // so each run clears what the run before it set.
    QVERIFY(previewOf([] { frmMain->btnIndReport->click(); }, &pages));
    QVERIFY(dmPrintReports->Values.size() > 2);
    frmMain->FPeriod = THealthPeriod{1, 2020};
    QVERIFY(previewOf([] { frmMain->btnIndReport->click(); }, &pages));
    QCOMPARE(int(dmPrintReports->Values.size()), 2);
    QCOMPARE(dmPrintReports->GetReportValue(QStringLiteral("ДЛИНАТЕЛА")).toString(), kNoData);
}

void TestVitagridPrint::protocolOnlyAtPupilLevel()
{
    App app;
    qw::PreparedReport pages;
    frmMain->btnChangeLevelClick();  // the classes
    // At the class level and the parallel level the button opens no preview, and no values are
    // set.
    QVERIFY(!previewOf([] { frmMain->btnIndReport->click(); }, &pages));
    frmMain->btnListBackClick();     // the parallels
    QVERIFY(!previewOf([] { frmMain->btnIndReport->click(); }, &pages));
    QVERIFY(dmPrintReports->Values.empty());
    // The card's hidden button prints what the last run set: nothing yet.
    QVERIFY(!frmIndividualCard->Button3->isVisible());
    // The hidden button still prints when it is clicked. With nothing set, the 18 protocol values
    // plus the name and the period all read `kNoData`: 18 + 2 = 20.
    QVERIFY(previewOf([] { frmIndividualCard->Button3->click(); }, &pages));
    QCOMPARE(rt::allLines(pages).join(QLatin1Char('\n')).count(kNoData), 20);
    QVERIFY(app.prompts.isEmpty());
}

QTEST_MAIN(TestVitagridPrint)
#include "tst_vitagrid_print.moc"
