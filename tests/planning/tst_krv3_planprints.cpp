// The curriculum prints against the demo model: the curriculum report of a stored plan
// (title, regions with their subjects, bands, extracurricular directions, totals) and the
// report of the content a thematic plan leaves unused; both read the database only.
#include "model/Krv3Planning.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TdmKrv3Reports.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3PlanReads.h"
#include "planning/Krv3PlanningInstall.h"
#include "planning/TdmReports.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportExporter.h"
#include "tests/model/Krv3ReportPages.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/OutsideProgram.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/TestDb.h"
#include "platform/ui/Messages.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

using krv3test::fillUnder;
using krv3test::findItem;
using krv3test::lines;
using krv3test::row;

namespace {

// The stored name of demo plan 1. eduPlanReadsTheDatabase renames the plan and checks that this
// name is gone.
const QString kPlan = QStringLiteral("Учебный план начального общего образования на 2023/2024 учебный год");

} // namespace

// Prepares reports through dmKrv3Reports and dmReports against a fresh demo database for each
// test, then checks the prepared items: their text, their order on the page, their fonts and their
// fills.
class TestKrv3PlanPrints : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    QList<qw::Prompt> m_prompts;

    // Prepares the curriculum report for planId, with the two leading parameters fixed at 1 and 2.
    // eduPlanReadsTheDatabase calls SetPlanParams itself to pass other values.
    qw::PreparedReport eduPlan(int planId)
    {
        dmKrv3Reports->SetPlanParams(1, 2, planId);
        return dmKrv3Reports->PrepareEduPlan();
    }

private slots:
    void initTestCase() { InstallKrv3Planning(); }
    void cleanupTestCase() { Krv3Planning::Reset(); }

    void init()
    {
        qw::test::recordPrompts(m_prompts);
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
        QVERIFY(dmReports);
        // The curriculum report must have its page layout loaded once the forms are created.
        QVERIFY(!dmKrv3Reports->repEduPlan.pages.isEmpty());
    }

    void cleanup()
    {
        delete frmKrv3Main;
        // Deleting the main form also frees dmReports and clears its global pointer.
        QVERIFY(!dmReports);
        m_file.reset();
        qw::Messages::setPromptHandler({});
    }

    void eduPlanTitleAndOrder()
    {
        const qw::PreparedReport r = eduPlan(1);
        QCOMPARE(r.pageCount() > 0, true);
        // A page wider than it is high is printed landscape.
        QVERIFY(r.pages[0].width > r.pages[0].height);  // landscape
        const QStringList l = lines(r);
        // Returns the line's index, or -1. A missing line is logged together with every line, to
        // make the failure readable.
        const auto at = [&](const QString& s) {
            const auto i = l.indexOf(s);
            if (i < 0)
                qWarning() << "missing" << s << l;
            return i;
        };
        QVERIFY(at(kPlan) >= 0);
        QVERIFY(at("Статус: Утвержден") > at(kPlan));
        QVERIFY(at("Год внедрения: 2023") >= 0);
        QVERIFY(at("Специфика учреждения: Общеобразовательная школа с углублённым изучением математики") >= 0);
        for (const char* h : {"Предметные области", "Учебные предметы", "Количество часов", "I", "II", "III", "IV", "Всего"})
            QVERIFY2(findItem(r, QString::fromUtf8(h)), h);
        // regions with their subjects, the bands, the extracurricular directions, the totals
        const QStringList order = {"Филология",
                                   "Русский язык",
                                   "Математика и информатика",
                                   "Физическая культура",
                                   "Часть, формируемая участниками образовательных отношений",
                                   "Итого обязательная часть",
                                   "Максимально допустимая недельная нагрузка",
                                   "Внеурочная деятельность",
                                   "Спортивно-оздоровительное направление",
                                   "Подвижные игры",
                                   "Социальное направление",
                                   "Всего к финансированию"};
        // Starting at -1 lets an item at the very top of the first page, at position 0, pass the
        // check.
        int last = -1;
        for (const QString& s : order) {
            const qw::PreparedItem* it = findItem(r, s);
            QVERIFY2(it, qPrintable(s));
            // positions in reading order: page, then top
            int pos = 0;
            // Ranks each item by page and then by top, for example page 1 at top 12.3 gives
            // 100123. Tops below 10000 keep one page's items ahead of the next page.
            for (int p = 0; p < r.pageCount(); ++p)
                for (const qw::PreparedItem& x : r.pages[p].items)
                    if (&x == it)
                        pos = p * 100000 + int(x.rect.top() * 10);
            QVERIFY2(pos > last, qPrintable(s));
            last = pos;
        }
        // region 1 stands for no region and is never printed
        QVERIFY(!findItem(r, QStringLiteral("Вне предметных областей")));
    }

    void eduPlanHourCells_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("cells");
        // the first subject of a region stands on the region's line
        QTest::newRow("subject") << "Русский язык" << QStringList{"Филология", "Русский язык", "165,00", "170,00", "170,00", "170,00", "675,00"};
        // One parallel holds zero and prints nothing, so there are three cells of 34 and a total
        // of 102.
        QTest::newRow("entered band, zero hidden")
            << "Часть, формируемая участниками образовательных отношений"
            << QStringList{"Часть, формируемая участниками образовательных отношений", "34,00", "34,00", "34,00", "102,00"};
        QTest::newRow("band of zeros: no hour text") << "Внеурочная деятельность" << QStringList{"Внеурочная деятельность"};
        // Four parallels of 34 each give a total of 136.
        QTest::newRow("activity") << "Подвижные игры"
                                  << QStringList{"Подвижные игры", "34,00", "34,00", "34,00", "34,00", "136,00"};
        QTest::newRow("direction: a heading with empty cells") << "Спортивно-оздоровительное направление"
                                                               << QStringList{"Спортивно-оздоровительное направление"};
    }

    void eduPlanHourCells()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, cells);
        // row returns the texts printed on the same line as the named item, starting with the
        // line's first cell.
        QCOMPARE(row(eduPlan(1), name), cells);
    }

    void eduPlanTotalsFilled()
    {
        const qw::PreparedReport r = eduPlan(1);
        const QStringList cells = row(r, QStringLiteral("Русский язык"));
        QVERIFY(!cells.isEmpty());
        const qw::PreparedItem* total = nullptr;
        // The item whose text equals the last cell is the row's total. When several items match,
        // the last one on the first page wins.
        for (const qw::PreparedItem& it : r.pages[0].items)
            if (it.text == cells.last())
                total = &it;
        QVERIFY(total);
        // The total cell and the "Всего" header share the fill (152, 204, 0). An ordinary hour
        // cell such as 165,00 has no fill, which gives an invalid colour.
        QCOMPARE(fillUnder(r, total), QColor(152, 204, 0));
        QCOMPARE(fillUnder(r, findItem(r, QStringLiteral("Всего"))), QColor(152, 204, 0));
        QVERIFY(!fillUnder(r, findItem(r, QStringLiteral("165,00"))).isValid());
    }

    // A direction's activities print in the order the grid and the catalogue show them, by
    // their numbers whatever their names, under the direction's name however long it is
    // stored (its dialog takes 260 characters).
    void eduPlanActivitiesInTheirOrder_data()
    {
        QTest::addColumn<QString>("direction");
        const QString sport = QStringLiteral("Спортивно-оздоровительное направление");
        QTest::newRow("named as in the demo") << sport;
        // The long name is padded with 'ж' to exactly 260 characters: the direction's length, plus
        // one space, plus the rest.
        QTest::newRow("a name of 260 characters") << sport + QStringLiteral(" ") + QString(260 - sport.size() - 1, u'ж');
    }

    void eduPlanActivitiesInTheirOrder()
    {
        QFETCH(QString, direction);
        // The change is written from another connection. It adds "Шахматы" to plan 1 and adds two
        // new activities numbered 0 and 3 to the direction. It then renames the direction. The
        // expected order puts the number-0 activity first and the number-3 one last, which no
        // alphabetical order would give.
        qw::test::execAsOtherWorkstation(
            m_file->path(),
            QStringLiteral("execute block as declare t integer; declare e integer; begin "
                           "select id from KRV3_EXTRASTUDYTYPES where name = 'Спортивно-оздоровительное направление' "
                           "into t; "
                           "insert into KRV3_PLANEXTRASTUDY (planid, extrastudyid) select 1, id from KRV3_EXTRASTUDY "
                           "where name = 'Шахматы'; "
                           "e = gen_id(GEN_KRV3_EXTRASTUDY_ID, 1); "
                           "insert into KRV3_EXTRASTUDY (id, extrastudytype, name, num) values (:e, :t, 'Азбука дорог', 3); "
                           "insert into KRV3_PLANEXTRASTUDY (planid, extrastudyid) values (1, :e); "
                           "e = gen_id(GEN_KRV3_EXTRASTUDY_ID, 1); "
                           "insert into KRV3_EXTRASTUDY (id, extrastudytype, name, num) values (:e, :t, 'Юный математик', 0); "
                           "insert into KRV3_PLANEXTRASTUDY (planid, extrastudyid) values (1, :e); "
                           "update KRV3_EXTRASTUDYTYPES set name = '%1' where id = :t; end")
                .arg(direction));
        // The direction's id is looked up by its new name, which also confirms that the rename was
        // stored.
        const int directionId = krv3test::scalar(
            QStringLiteral("select id from KRV3_EXTRASTUDYTYPES where name = '%1'").arg(direction));
        QStringList shown;
        // The order in which the grid reads the direction's activities; the print must match it.
        for (const TPlanSubjectItem& a : Krv3PlanReads::ExtraActivities(1, directionId))
            shown << a.Name;
        QCOMPARE(shown, (QStringList{"Юный математик", "Подвижные игры", "Шахматы", "Азбука дорог"}));
        const qw::PreparedReport r = eduPlan(1);
        QCOMPARE(m_prompts.size(), 0);
        // The heading wraps; its lines together are the whole name.
        QVERIFY(krv3test::lines(r).join(QString()).remove(u' ').contains(QString(direction).remove(u' ')));
        QStringList printed;
        for (int p = 0; p < r.pageCount(); ++p) {
            QList<const qw::PreparedItem*> items;
            for (const qw::PreparedItem& x : r.pages[p].items)
                if (shown.contains(x.text))
                    items << &x;
            // Items are sorted by their top on each page; the stable sort keeps the stored order
            // for items on the same line.
            std::stable_sort(items.begin(), items.end(), [](const qw::PreparedItem* a, const qw::PreparedItem* b) {
                return a->rect.top() < b->rect.top();
            });
            for (const qw::PreparedItem* x : items)
                printed << x->text;
        }
        QCOMPARE(printed, shown);
    }

    // The print reads what the database holds: a change written since shows, nothing else.
    void eduPlanReadsTheDatabase()
    {
        // The rename is written straight to the database, without going through any form.
        krv3test::exec(QStringLiteral("update KRV3_PLANS set NAME = 'Переименованный план' where ID = 1"));
        const QStringList l = lines(eduPlan(1));
        QVERIFY(l.contains(QStringLiteral("Переименованный план")));
        QVERIFY(!l.contains(kPlan));
        // and a plan of another system gives no title, only the empty table
        dmKrv3Reports->SetPlanParams(1, 1, 1);
        const QStringList other = lines(dmKrv3Reports->PrepareEduPlan());
        QVERIFY(!other.contains(QStringLiteral("Переименованный план")));
        // Printing must not leave the main transaction open.
        QVERIFY(!dmKrv3->trnMain.active());
    }

    void unusedDEs()
    {
        // The two names are passed in and printed exactly as given.
        const qw::PreparedReport r = dmReports->PrepareUnusedDEs(10007, 1, QStringLiteral("Математика [1]"),
                                                                 QStringLiteral("Математика, 1-2 классы"));
        const QStringList l = lines(r);
        // A page higher than it is wide is printed portrait.
        QVERIFY(r.pages[0].height > r.pages[0].width);  // portrait
        QVERIFY(l.contains(QStringLiteral("Неиспользуемое содержание")));
        // the names are printed as given, brackets included
        QVERIFY(l.contains(QStringLiteral("Математика [1]")));
        QVERIFY(l.contains(QStringLiteral("Математика, 1-2 классы")));
        QVERIFY(findItem(r, QStringLiteral("Наименование")));
        QVERIFY(findItem(r, QStringLiteral("Доступность")));
        const qw::PreparedItem* section = findItem(r, QStringLiteral("1. Числа и величины"));
        const qw::PreparedItem* unit = findItem(r, QStringLiteral("1.4.1. Старинные русские меры длины и массы: аршин, сажень, пуд"));
        QVERIFY(section);
        QVERIFY(unit);
        // Sections print at 12 points and units at 10.
        QCOMPARE(r.fonts.value(section->font).size, 12.0);
        QCOMPARE(r.fonts.value(unit->font).size, 10.0);
        // The second cell of a unit's row is its availability.
        QCOMPARE(row(r, unit->text).value(1), QStringLiteral("3 класс"));
        QVERIFY(!dmKrv3->trnMain.active());
    }

    // Through the PDF exporter, as the preview exports it, read back with pdftotext.
    void eduPlanAsPdf()
    {
        // The test is skipped rather than failed when pdftotext is not installed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext not installed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("plan.pdf"));
        qw::PdfExporter().exportReport(eduPlan(1), pdf);
        const qw::test::OutsideRun read = qw::test::runOutside(
            QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                          QStringLiteral("-")}, 30000);
        QCOMPARE(read.exitCode, 0);
        const QString text = QString::fromUtf8(read.output);
        QVERIFY(text.contains(kPlan));
        // Takes the text after the first "Русский язык", up to the end of that line. -layout keeps
        // the row on one line, and simplified collapses the column spacing.
        const QString russian = text.section(QStringLiteral("Русский язык"), 1).section(QLatin1Char('\n'), 0, 0);
        QCOMPARE(russian.simplified(), QStringLiteral("165,00 170,00 170,00 170,00 675,00"));
        // In the PDF text, the activity follows its direction.
        QVERIFY(text.indexOf(QStringLiteral("Подвижные игры")) > text.indexOf(QStringLiteral("Спортивно-оздоровительное направление")));
    }

    // Not a check: the preview of both prints as pictures, when a folder is given.
    void previewPictures()
    {
        // Pictures are written only when the environment names a folder; otherwise the test is
        // skipped.
        const QString dir = qEnvironmentVariable("QW_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("QW_SCREENSHOT_DIR not set");
        const auto shoot = [&](const qw::PreparedReport& r, const QString& name) {
            QVERIFY(krv3test::savePreviewPicture(r, dir + QLatin1Char('/') + name));
        };
        shoot(eduPlan(1), QStringLiteral("repEduPlan.png"));
        shoot(dmReports->PrepareUnusedDEs(10007, 1, QStringLiteral("Математика"), QStringLiteral("Математика, 1-2 классы")),
              QStringLiteral("repUnusedDEs.png"));
    }
};

QTEST_MAIN(TestKrv3PlanPrints)
#include "tst_krv3_planprints.moc"
