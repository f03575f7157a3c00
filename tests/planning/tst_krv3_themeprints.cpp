// The thematic-plan prints against the demo model: the title page from the editor's values
// and the stored title texts, the themes of one parallel with their three columns, and the
// whole plan (title page, explanatory note, themes) as one document.
#include "model/Krv3Planning.h"
#include "model/Krv3Startup.h"
#include "model/PlanningItems.h"
#include "model/TdmKrv3.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3PlanningInstall.h"
#include "planning/TdmReports.h"
#include "planning/TfrmKrv3Progress.h"
#include "planning/TfrmPlanInfo.h"
#include "model/TdmKrv3Reports.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportExporter.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPreviewDialog.h"
#include "platform/richtext/Rtf.h"
#include "platform/ui/Messages.h"
#include "tests/model/Krv3ReportPages.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/ShowCounter.h"
#include "tests/support/TestDb.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QProcess>
#include <QTextDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using krv3test::fillUnder;
using krv3test::findItem;
using krv3test::lines;
using krv3test::row;

namespace {

const QString kRussian = QStringLiteral("Русский язык: тематическое планирование, 1-4 классы");



using qw::test::ShowCounter;

// The plan as the editor holds it, with a note or none.
T3ThemePlan plan(int id, const QString& note = {})
{
    T3ThemePlan p;
    p.ID = id;
    p.Name = kRussian;
    p.ApplyYear = 2012;
    p.SubjectName = QStringLiteral("Русский язык");
    p.TeacherName = QStringLiteral("Соколова Ирина Владимировна");
    p.TeacherCategory = QStringLiteral("высшая");
    p.StudyProgram = QStringLiteral("Канакина В. П. Русский язык. Рабочие программы");
    p.ProgramEditor = QStringLiteral("приказ № 112");
    p.SubjectSystem = QStringLiteral("УМК «Школа России»");
    p.PlanNote = note;
    return p;
}

// Parallel III with 170 hours of themes, as the editor's parallel node holds it: the grade
// is its number; its weekly hours are never filled.
TdmReports::ThemeTitleValues titleValues(int parallel = 3)
{
    TThemePlanItem node;
    node.Kind = 13;
    node.Num = parallel;
    node.Name = QStringLiteral("%1 класс").arg(parallel);
    node.ThemeHours = 170;
    return TdmReports::TitleValues(plan(0), &node);
}

const QString kNote = QStringLiteral("{\\rtf1\\ansi Goals of the course.}");

// The plain text of an exported document: its pages hold their texts in text boxes, which
// are read here one after the other, a paragraph each.
QString rtfBoxTexts(const QByteArray& rtf)
{
    QByteArray boxes;
    const QByteArray open = "{\\shptxt";
    for (qsizetype at = rtf.indexOf(open); at >= 0; at = rtf.indexOf(open, at + 1)) {
        int depth = 0;
        qsizetype end = at;
        for (; end < rtf.size(); ++end) {
            if (rtf[end] == '\\')
                ++end;  // an escaped brace or backslash, or a control word's first letter
            else if (rtf[end] == '{')
                ++depth;
            else if (rtf[end] == '}' && --depth == 0)
                break;
        }
        boxes += '{' + rtf.mid(at + open.size(), end - at - open.size()) + '}';
    }
    QTextDocument doc;
    QString error;
    if (!qw::readRtf("{\\rtf1\\ansi\\ansicpg1251 " + boxes + '}', &doc, &error))
        return QStringLiteral("unreadable: ") + error;
    return doc.toPlainText();
}

} // namespace

class TestKrv3ThemePrints : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    QList<qw::Prompt> m_prompts;
    int m_plan = 0;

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
        QVERIFY(frmKrv3Progress);
        m_plan = krv3test::scalar(QStringLiteral("select ID from KRV_THEMEPLANS where NAME = '%1'").arg(kRussian));
        QVERIFY(m_plan > 0);
    }

    void cleanup()
    {
        delete frmKrv3Main;
        QVERIFY(!dmReports);
        QVERIFY(!frmKrv3Progress);
        m_file.reset();
        qw::Messages::setPromptHandler({});
    }

    void titleVariables_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("parallel");
        QTest::addColumn<QString>("week");
        QTest::addColumn<QString>("text");
        QTest::newRow("year") << "varEduYear" << true << "" << "2012/2013";
        QTest::newRow("class") << "varClassName" << true << "" << "3";
        QTest::newRow("class without a parallel") << "varClassName" << false << "" << "";
        QTest::newRow("year's hours") << "varPlanHoursYear" << true << "" << "170";
        QTest::newRow("year's hours without a parallel") << "varPlanHoursYear" << false << "" << "";
        QTest::newRow("weekly hours never filled: 0") << "varPlanHoursWeek" << true << "" << "0";
        QTest::newRow("weekly hours given") << "varPlanHoursWeek" << true << "5" << "5";
        // a sum of single-precision hours, printed at the hundredth they are kept at
        QTest::newRow("weekly hours with a fraction") << "varPlanHoursWeek" << true << "46.880001835"
                                                      << QStringLiteral("46") + QLocale::system().decimalPoint() + QStringLiteral("88");
        QTest::newRow("weekly hours without a parallel") << "varPlanHoursWeek" << false << "" << "";
        QTest::newRow("teacher") << "varTeacherName" << true << "" << "Соколова Ирина Владимировна";
        QTest::newRow("other names empty") << "varNothing" << true << "" << "";
    }

    void titleVariables()
    {
        QFETCH(QString, name);
        QFETCH(bool, parallel);
        QFETCH(QString, week);
        QFETCH(QString, text);
        TdmReports::ThemeTitleValues v = titleValues();
        v.HasParallel = parallel;
        if (!week.isEmpty())
            v.WeekHours = week.toDouble();
        QVariant value(42);
        QVERIFY(TdmReports::repThemeTitleGetValue(v, name, value));
        QCOMPARE(value.toString(), text);
    }

    // The progress window by kind of report work: its text, a bar up to the given maximum
    // that stays full past it, and closing at the end.
    void progressWindow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("preparing") << 0 << "Идет подготовка отчета, пожалуйста, подождите...";
        QTest::newRow("exporting") << 1 << "Идет экспорт отчета, пожалуйста, подождите...";
        QTest::newRow("printing") << 2 << "Идет печать отчета, пожалуйста, подождите...";
        QTest::newRow("another kind") << 7 << "";
    }

    void progressWindow()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        TfrmKrv3Progress* w = frmKrv3Progress;
        QCOMPARE(w->windowTitle(), QStringLiteral("Ход процесса"));
        w->ReportStart(qw::ReportProgress(kind), 3);
        QVERIFY(w->isVisible());
        QCOMPARE(w->lblText->text(), text);
        QVERIFY(w->pb->isVisible());
        QCOMPARE(w->pb->maximum(), 3);
        w->ReportProgress(2);
        QCOMPARE(w->pb->value(), 2);
        w->ReportProgress(5);
        QCOMPARE(w->pb->value(), 3);
        w->ReportStop();
        QVERIFY(!w->isVisible());
    }

    void titlePage()
    {
        ShowCounter shows;
        frmKrv3Progress->installEventFilter(&shows);
        const qw::PreparedReport r = dmReports->PrepareThemeTitle(titleValues());
        QCOMPARE(r.pageCount(), 1);
        QVERIFY(r.pages[0].width > r.pages[0].height);
        const QStringList l = lines(r);
        QVERIFY2(l.contains(QStringLiteral("на 2012/2013  учебный год")), qPrintable(l.join('\n')));
        QCOMPARE(row(r, QStringLiteral("Для")).mid(0, 3), (QStringList{"Для", "3", "класса"}));
        QCOMPARE(row(r, QStringLiteral("Количество часов в неделю по учебному плану")),
                 (QStringList{"Количество часов в неделю по учебному плану", "0", "часа (-ов)"}));
        QCOMPARE(row(r, QStringLiteral("Количество часов по учебному плану на 2012/2013 учебный год -")).value(1),
                 QStringLiteral("170"));
        QVERIFY(findItem(r, QStringLiteral("Соколова Ирина Владимировна")));
        QVERIFY(shows.shown > 0);
        QVERIFY(!frmKrv3Progress->isVisible());
        QVERIFY(!dmKrv3->trnMain.active());
    }

    void themes()
    {
        ShowCounter shows;
        frmKrv3Progress->installEventFilter(&shows);
        const qw::PreparedReport r = dmReports->PrepareThemes(m_plan, 1);
        QCOMPARE(shows.shown, 0);
        QVERIFY(r.pageCount() > 0);
        QVERIFY(r.pages[0].width > r.pages[0].height);
        const QStringList l = lines(r);
        for (const char* s : {"Добукварный период. Речь устная и письменная", "Повторение изученного",
                              "Количество часов: 30,00 ч.", "Количество часов: 12,50 ч.", "Содержание курса",
                              "Результаты освоения УУД", "Практические, лабораторные и другие виды работ:",
                              "1. Практическая работа «Наблюдение» № 1", "Тематический контроль:",
                              "1. Контрольная работа № 2", "Упражнения по образцу", "стр.№1"})
            QVERIFY2(findItem(r, QString::fromUtf8(s)), s);
        // four themes, one of them without a text: three text blocks
        QCOMPARE(l.count(QStringLiteral("Содержание темы:")), 3);
        // the planned results of the units, under their requirement group
        QVERIFY(findItem(r, QStringLiteral("Выпускник научится")));
        QVERIFY(findItem(r, QStringLiteral("различать звуки и буквы")));
        // the content lines: a unit at size 10, its sub-item at 8, grey from the first row on
        const qw::PreparedItem* sub = findItem(r, QStringLiteral("Упражнения по образцу"));
        QVERIFY(sub);
        QCOMPARE(r.fonts.value(sub->font).size, 8.0);
        QVERIFY(!fillUnder(r, sub).isValid());  // the second line of its theme
        // the unit above it in the left column (92 mm wide), the theme's first line
        int page = 0;
        findItem(r, sub->text, &page);
        const qw::PreparedItem* unit = nullptr;
        for (const qw::PreparedItem& it : r.pages[page].items)
            if (it.kind == qw::PreparedItem::Kind::Text && it.rect.left() < sub->rect.left() + 0.5 &&
                it.rect.right() < sub->rect.left() + 92.5 &&
                it.rect.bottom() <= sub->rect.top() + 0.1 && it.rect.top() > sub->rect.top() - 20 &&
                (!unit || it.rect.bottom() > unit->rect.bottom()))
                unit = &it;
        QVERIFY(unit);
        QCOMPARE(r.fonts.value(unit->font).size, 10.0);
        QCOMPARE(fillUnder(r, unit), QColor(0xE4, 0xE4, 0xE4));
        QVERIFY(!dmKrv3->trnMain.active());
    }

    // The works' hours are single-precision numbers: their sum prints as the theme's own hours
    // print, not with the noise of its last digits (0,1 summed is 0,100000001490116).
    void worksSumPrintsAsTyped()
    {
        const int theme = krv3test::scalar(
            QStringLiteral("select min(i.THEMEID) from KRV_THEMEITEMS i join KRV_THEMES t on t.ID = i.THEMEID "
                           "where t.THEMEPLANID = %1 and t.PARALLELNUM = 1 and i.LEVELTYPE in (4, 5, 6)")
                .arg(m_plan));
        QVERIFY(theme > 0);
        krv3test::exec(QStringLiteral("update KRV_THEMEITEMS set HOURS = 0 where THEMEID = %1 and LEVELTYPE in (4, 5, 6)")
                           .arg(theme));
        krv3test::exec(QStringLiteral("update KRV_THEMEITEMS set HOURS = 0.1 where ITEMID = (select min(ITEMID) from "
                                      "KRV_THEMEITEMS where THEMEID = %1 and LEVELTYPE in (4, 5, 6))")
                           .arg(theme));
        const QStringList l = lines(dmReports->PrepareThemes(m_plan, 1));
        QVERIFY2(l.contains(QStringLiteral("Практические, лабораторные, контрольные работы: 0,10 ч.")),
                 qPrintable(l.join(QLatin1Char('\n'))));
    }

    // Plans saved while an empty text was still stored as such: that theme prints no content
    // block either.
    void themeWithEmptyStoredText()
    {
        krv3test::exec(QStringLiteral("update KRV_THEMES set themetext = '' where themeplanid = %1 and parallelnum = 1 "
                                      "and themetext is null").arg(m_plan));
        QCOMPARE(lines(dmReports->PrepareThemes(m_plan, 1)).count(QStringLiteral("Содержание темы:")), 3);
    }

    void levelPrefix_data()
    {
        QTest::addColumn<QVariant>("level");
        QTest::addColumn<QString>("text");
        QTest::newRow("no level") << QVariant() << "Меры длины";
        QTest::newRow("level 1") << QVariant(1) << "Меры длины";
        QTest::newRow("level 2") << QVariant(2) << "(Р) Меры длины";
    }

    void levelPrefix()
    {
        QFETCH(QVariant, level);
        QFETCH(QString, text);
        QCOMPARE(TdmReports::LevelPrefixed(level, QStringLiteral("Региональный"), QStringLiteral("Меры длины")), text);
    }

    // Lines of the themes print by their start: regional units and planned results carry
    // their level's letter; the rows of learning-action targets are grey from the first on.
    void themeLines_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<int>("parallel");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("grey");  // the line's first word stands on grey
        const QString math = QStringLiteral("Математика: тематическое планирование, 1-4 классы");
        QTest::newRow("regional unit") << math << 2 << "(Р) Старинные русские меры" << false;
        QTest::newRow("regional planned result") << math << 2 << "(Р) переводить старинные меры длины" << false;
        QTest::newRow("first learning-action target")
            << QStringLiteral("Литературное чтение: тематическое планирование, 1-4 классы") << 1
            << "формулировать собственное мнение" << true;
    }

    void themeLines()
    {
        QFETCH(QString, plan);
        QFETCH(int, parallel);
        QFETCH(QString, start);
        QFETCH(bool, grey);
        const int id = krv3test::scalar(QStringLiteral("select ID from KRV_THEMEPLANS where NAME = '%1'").arg(plan));
        const qw::PreparedReport r = dmReports->PrepareThemes(id, parallel);
        // a line of the page may hold lines of the other columns before this one
        bool found = false;
        for (const QString& s : lines(r))
            found = found || s.startsWith(start) || s.contains(QLatin1Char(' ') + start);
        QVERIFY2(found, qPrintable(lines(r).join('\n')));
        if (!grey)
            return;
        // justified lines are laid out word by word, a paragraph's last line in one run
        const QString first = start.section(QLatin1Char(' '), 0, 0);
        const qw::PreparedItem* word = nullptr;
        for (const qw::PreparedPage& p : r.pages)
            for (const qw::PreparedItem& it : p.items)
                if (!word && it.kind == qw::PreparedItem::Kind::Text && it.text.startsWith(first))
                    word = &it;
        QVERIFY(word);
        QCOMPARE(fillUnder(r, word), QColor(0xE4, 0xE4, 0xE4));
    }

    void allThemePlan_data()
    {
        QTest::addColumn<bool>("withNote");
        QTest::newRow("with a note") << true;
        QTest::newRow("empty note: title and themes") << false;
    }

    void allThemePlan()
    {
        QFETCH(bool, withNote);
        // the note editor last printed another plan's note
        frmPlanInfo->Title = QStringLiteral("Чужой план");
        ShowCounter shows;
        frmKrv3Progress->installEventFilter(&shows);
        const qw::PreparedReport r =
            dmReports->PrepareAllThemePlan(plan(m_plan, withNote ? kNote : QString()), titleValues(1));
        QVERIFY(shows.shown > 0);
        int titlePage = -1, notePage = -1, themePage = -1;
        QVERIFY(findItem(r, QStringLiteral("Тематический план"), &titlePage));
        QVERIFY(findItem(r, QStringLiteral("Добукварный период. Речь устная и письменная"), &themePage));
        QCOMPARE(titlePage, 0);
        const QStringList l = lines(r);
        QVERIFY(!l.contains(QStringLiteral("Чужой план")));
        if (withNote) {
            QVERIFY(findItem(r, kRussian, &notePage));
            QCOMPARE(notePage, 1);
            QVERIFY(l.contains(QStringLiteral("Пояснительная записка к тематическому плану:")));
            QCOMPARE(themePage, 2);
        } else {
            QVERIFY(!l.contains(QStringLiteral("Пояснительная записка к тематическому плану:")));
            QCOMPARE(themePage, 1);
        }
        QVERIFY(!dmKrv3->trnMain.active());
    }

    // Without a parallel the whole plan is its title page (and note) only.
    void allThemePlanWithoutParallel()
    {
        const qw::PreparedReport r =
            dmReports->PrepareAllThemePlan(plan(m_plan), TdmReports::TitleValues(plan(m_plan), nullptr));
        QCOMPARE(r.pageCount(), 1);
    }

    // Through the PDF exporter, read back with pdftotext.
    void allThemePlanAsPdf()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext not installed");
        const QString text = krv3test::pdfText(dmReports->PrepareAllThemePlan(plan(m_plan, kNote), titleValues(1)));
        for (const char* s : {"на 2012/2013 учебный год", "Пояснительная записка к тематическому плану:",
                              "Goals of the course.", "Количество часов: 12,50 ч.", "Тематический контроль:"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
        QVERIFY(text.indexOf(QStringLiteral("Goals of the course")) < text.indexOf(QStringLiteral("Количество часов: 30,00")));
    }

    // The three thematic-plan prints offer RTF besides the program's JPEG pictures; the
    // program's other prints keep what they offered.
    void previewExportFormats_data()
    {
        QTest::addColumn<QString>("print");
        QTest::addColumn<QStringList>("formats");
        QTest::newRow("title page") << "title" << QStringList{"actExportJPG", "actExportRTF"};
        QTest::newRow("themes") << "themes" << QStringList{"actExportJPG", "actExportRTF"};
        QTest::newRow("whole plan") << "all" << QStringList{"actExportJPG", "actExportRTF"};
        QTest::newRow("another print of korvel3") << "other" << QStringList{"actExportJPG"};
    }

    void previewExportFormats()
    {
        QFETCH(QString, print);
        QFETCH(QStringList, formats);
        if (!qw::RtfExporter::available())
            QSKIP("the rich-text layer is not built");
        QStringList offered;
        bool shown = false;
        qw::test::whenModalShown<qw::ReportPreviewDialog>(
            [&](qw::ReportPreviewDialog* dlg) {
                for (const auto& e : dlg->preview()->exporters())
                    offered << QStringLiteral("actExport") + e->suffix().toUpper();
                dlg->reject();
            },
            &shown);
        if (print == QLatin1String("title"))
            dmReports->ShowThemeTitle(titleValues(), frmKrv3Main);
        else if (print == QLatin1String("themes"))
            dmReports->ShowThemes(m_plan, 1, frmKrv3Main);
        else if (print == QLatin1String("all"))
            dmReports->ShowAllThemePlan(plan(m_plan), titleValues(1), frmKrv3Main);
        else
            TdmKrv3Reports::Preview(dmReports->PrepareThemes(m_plan, 1), frmKrv3Main);
        QVERIFY(shown);
        QCOMPARE(offered, formats);
    }

    // The themes print exported to RTF from its preview, as the user does it, and read back.
    // The name typed without its ending gets it, and an older file of that name is written
    // over without a question.
    void themesExportedToRtf()
    {
        if (!qw::RtfExporter::available())
            QSKIP("the rich-text layer is not built");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("themes.rtf"));
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older document");
        }
        ShowCounter shows;
        frmKrv3Progress->installEventFilter(&shows);
        int pages = 0;
        bool shown = false;
        qw::test::whenModalShown<qw::ReportPreviewDialog>(
            [&](qw::ReportPreviewDialog* dlg) {
                const auto guard = qw::test::closeOnExit(dlg);
                qw::ReportPreview* preview = dlg->preview();
                pages = preview->report().pageCount();
                bool asked = false;
                qw::test::whenModalShown<QFileDialog>(
                    [&](QFileDialog* fd) {
                        QVERIFY(fd->testOption(QFileDialog::DontConfirmOverwrite));
                        fd->setDirectory(dir.path());
                        fd->selectFile(QStringLiteral("themes"));
                        static_cast<QDialog*>(fd)->accept();
                    },
                    &asked);
                preview->showError = [](const QString& message) { QFAIL(qPrintable(message)); };
                auto* rtf = preview->findChild<QAction*>(QStringLiteral("actExportRTF"));
                QVERIFY(rtf);
                QCOMPARE(rtf->text(), QStringLiteral("Документ RTF..."));
                rtf->trigger();
                QVERIFY(asked);
            },
            &shown);
        dmReports->ShowThemes(m_plan, 1, frmKrv3Main);
        QVERIFY(shown);
        // the progress window shows while the document is written, and goes
        QCOMPARE(shows.shown, 1);
        QVERIFY(!frmKrv3Progress->isVisible());

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray rtf = f.readAll();
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QCOMPARE(rtf.count("\\sectd"), qsizetype(pages));
        QVERIFY(rtf.contains("\\lndscpsxn"));
        const QString text = rtfBoxTexts(rtf);
        for (const char* s : {"Добукварный период. Речь устная и письменная", "Количество часов: 12,50 ч.",
                              "Содержание курса", "Результаты освоения УУД", "Тематический контроль:",
                              "Упражнения по образцу", "стр.№1"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    }

    // A document that cannot be written is an error for the preview to show; the progress
    // window does not stay behind.
    void rtfExportFailureClosesTheProgressWindow()
    {
        if (!dmReports->frxRTFExport1)
            QSKIP("the rich-text layer is not built");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("missing/themes.rtf"));
        QVERIFY_THROWS_EXCEPTION(qw::ReportError,
                                 dmReports->frxRTFExport1->exportReport(dmReports->PrepareThemes(m_plan, 1), file));
        QVERIFY(!frmKrv3Progress->isVisible());
        QVERIFY(!QFile::exists(file));
    }

    // Not a check: the previews as pictures, when a folder is given.
    void previewPictures()
    {
        const QString dir = qEnvironmentVariable("QW_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("QW_SCREENSHOT_DIR not set");
        const auto shoot = [&](const qw::PreparedReport& r, const QString& name) {
            QVERIFY(krv3test::savePreviewPicture(r, dir + QLatin1Char('/') + name));
        };
        shoot(dmReports->PrepareThemeTitle(titleValues()), QStringLiteral("repThemeTitle.png"));
        shoot(dmReports->PrepareThemes(m_plan, 1), QStringLiteral("repThemes2.png"));
    }
};

QTEST_MAIN(TestKrv3ThemePrints)
#include "tst_krv3_themeprints.moc"
