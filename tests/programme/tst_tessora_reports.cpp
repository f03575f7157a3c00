/*
 * Tests the reports that insert lines from the model database into a block's variant editor.
 * reportLines checks the line builders of TszReportLines on their own through data rows, with no
 * database. The other tests run whole reports. start connects a ProgramFolder with both the
 * programme and model databases, clears the variants of blocks 312 and 322, and applies per-test
 * SQL before connecting. chooseBlock selects a paragraph and a block, and runReport triggers the
 * block's first report action and answers the modal picker in a callback. varLines reads the
 * editor back as TszReportLine values, and dump turns them into text so actual and expected lines
 * are compared as strings.
 */
#include "model/TfrKrv3Tree.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "platform/richtext/RichEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualTree.h"
#include "programme/TdmTszData.h"
#include "programme/TdmTszReports.h"
#include "programme/TfrKrv3TszSubjectList.h"
#include "programme/TfrmTszMain.h"
#include "programme/TszReportLines.h"
#include "programme/TszStartup.h"
#include "TszFixture.h"

#include "tests/support/AnswerDialog.h"
#include "tests/support/RecordPrompts.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QButtonGroup>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

using namespace tsz::test;
using H = qw::Hive;
using Line = TszReportLine;

namespace {

// The colour the expected lines give to rows marked (Ш).
const QColor kBlue(0, 0, 0xff);
const QString kVeaParagraph = QStringLiteral("2.1. Программа формирования универсальных учебных действий");
const QString kSubjectParagraph = QStringLiteral("2.2. Программы отдельных учебных предметов");

// The paragraphs of reVar with the look of their first characters.
QList<Line> varLines()
{
    QList<Line> out;
    for (QTextBlock b = frmTszMain->reVar->document()->begin(); b.isValid(); b = b.next()) {
        QTextCharFormat f = b.charFormat();
        // An empty paragraph has no fragment, so its block character format is used; otherwise the
        // first fragment's format is taken.
        if (b.begin() != b.end())
            f = b.begin().fragment().charFormat();
        Line l;
        l.Text = b.text();
        // Point sizes are rounded so that fractional sizes from the editor still compare equal to
        // 12, 14 or 16.
        l.Size = qRound(f.fontPointSize());
        l.Bold = f.fontWeight() >= QFont::Bold;
        l.Italic = f.fontItalic();
        l.Color = f.foreground().color();
        out << l;
    }
    return out;
}

// Writes one "text|size flags|colour" row per line, so a failed QCOMPARE shows both lists in full.
QString dump(const QList<Line>& lines)
{
    QStringList s;
    for (const Line& l : lines)
        s << QStringLiteral("%1|%2%3%4|%5").arg(l.Text).arg(l.Size).arg(l.Bold ? "b" : "").arg(l.Italic ? "i" : "")
                 .arg(l.Color.name());
    return s.join(QLatin1Char('\n'));
}

bool hasLine(const QList<Line>& lines, const Line& want)
{
    return lines.contains(want);
}

// Pending children are loaded first, because the tree fills nodes lazily. A null parent searches
// the root level. Returns nullptr when no record has that Name.
qw::TreeNode* childNamed(qw::VirtualTree* vst, qw::TreeNode* parent, const QString& name)
{
    if (parent && parent->childrenPending())
        vst->loadChildren(parent);
    const int n = parent ? parent->childCount() : vst->rootNodeCount();
    for (int i = 0; i < n; ++i) {
        qw::TreeNode* c = parent ? parent->child(i) : vst->rootNode(i);
        if (c->record<T3SubjectItem>().Name == name)
            return c;
    }
    return nullptr;
}

} // namespace

class TestTszReports : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolder> m_folder;
    QList<qw::Prompt> m_prompts;
    int m_answer = QMessageBox::Ok;

    void start(const QStringList& tszFixture = {}, const QStringList& modelFixture = {})
    {
        // This ProgramFolder also provides the model file that the reports read.
        m_folder = std::make_unique<ProgramFolder>(true, true);
        writeValues({{H::CurrentUser, "UseLocal", 1}, {H::CurrentUser, "Krv3UseLocal", 1}});
        // The blocks that offer the reports start without a variant.
        execSql(m_folder->tszFile(), QStringLiteral("UPDATE TSZ_TSZBLOCKS SET VARTEXT = NULL WHERE ID IN (312, 322)"));
        // The fixture SQL runs before the connect action, so the forms load the changed data.
        for (const QString& sql : tszFixture)
            execSql(m_folder->tszFile(), sql);
        for (const QString& sql : modelFixture)
            execSql(m_folder->modelFile(), sql);
        frmTszMain->actConnect->trigger();
        QVERIFY(dmTszData->IBDatabase1.connected());
    }

    void chooseBlock(const QString& paragraph, int block)
    {
        // The paragraph is found anywhere in the chapter tree by its full caption and passed to
        // the click handler directly.
        const auto found = frmTszMain->cbnChapters->findItems(paragraph, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY2(!found.isEmpty(), qPrintable(paragraph));
        frmTszMain->cbnChaptersButtonClicked(found.first());
        frmTszMain->grpTszBlocks->button(block)->click();
        QVERIFY(frmTszMain->CurrentBlock());
        // The editor must start empty, so later checks see only what the report inserted.
        QVERIFY(frmTszMain->reVar->document()->isEmpty());
    }

    // Runs the block's report with the picker answered by `answer`; false when no picker showed.
    template <typename F>
    bool runReport(F answer)
    {
        bool shown = false;
        // The handler is registered before the trigger, because the picker is modal and blocks
        // inside trigger. closeOnExit closes the dialog even when a QCOMPARE in answer returns
        // early.
        qw::test::whenModalShown<TfrmKrv3BrowseContainer>(
            [answer](TfrmKrv3BrowseContainer* dlg) {
                const auto guard = qw::test::closeOnExit(dlg);
                answer(dlg);
            },
            &shown);
        // value(0) yields null when the block offers no report; the method then returns false
        // without running anything.
        QAction* item = frmTszMain->dropVarReport->actions().value(0);
        if (!item)
            return false;
        item->trigger();
        return shown;
    }

private slots:
    // The Russian locale makes hours format with a decimal comma, as in "2,00".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void init()
    {
        m_answer = QMessageBox::Ok;
        qw::test::recordPrompts(m_prompts, &m_answer);
        CreateTszForms();
    }

    void cleanup()
    {
        delete frmTszMain;
        m_folder.reset();
        qw::Messages::setPromptHandler({});
    }

    // Lines worked out from the model's rows.
    void reportLines_data()
    {
        QTest::addColumn<QList<Line>>("actual");
        QTest::addColumn<QList<Line>>("expected");
        using namespace TszReportLines;
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        // Converts ThemeLines' vector to the QList that the columns hold. Each row is {parallel,
        // number, hours, name}. For example, {5, 1, 2, "А"} gives the heading "V класс" (14, bold)
        // before "1. (2,00 ч.) А".
        const auto themes = [&](std::vector<TszThemeRow> rows) {
            const auto v = ThemeLines(rows, ru);
            return QList<Line>(v.begin(), v.end());
        };
        QTest::newRow("parallels 5, 5, 6")
            << themes({{5, 1, 2, QStringLiteral("А")}, {5, 2, 3, QStringLiteral("Б")}, {6, 3, 1.5, QStringLiteral("В")}})
            << QList<Line>{{"V класс", 14, true, false}, {"1. (2,00 ч.) А", 12},
                           {"2. (3,00 ч.) Б", 12}, {"VI класс", 14, true, false}, {"3. (1,50 ч.) В", 12}};
        // The rows expect no heading for parallel 0, Arabic numbers above 12 ("13 класс"), and no
        // group separator for 1234.5 hours.
        QTest::newRow("parallel 0 at the start has no heading")
            << themes({{0, 1, 2, QStringLiteral("А")}, {1, 2, 1, QStringLiteral("Б")}})
            << QList<Line>{{"1. (2,00 ч.) А", 12}, {"I класс", 14, true, false}, {"2. (1,00 ч.) Б", 12}};
        QTest::newRow("parallel above 12 by its number, long hours without grouping")
            << themes({{13, 1, 1234.5, QStringLiteral("А")}})
            << QList<Line>{{"13 класс", 14, true, false}, {"1. (1234,50 ч.) А", 12}};
        // In the expected lines, the first argument sets size and weight, and a last argument of 3
        // adds (Ш) and blue. A first argument of 7 drops the name and leaves "1.4 ".
        QTest::newRow("subject rows")
            << QList<Line>{SubjectRow(1, "1", "Раздел", 0), SubjectRow(2, "1.2", "Единица", 1),
                           SubjectRow(2, "1.3", "Школьная", 3), SubjectRow(7, "1.4", "Прочее", 3)}
            << QList<Line>{{"1 Раздел", 14, true, false}, {"1.2 Единица", 12},
                           {"1.3 (Ш) Школьная", 12, false, false, kBlue}, {"1.4 ", 12}};
        QTest::newRow("type rows")
            << QList<Line>{VeaTypeRow(1, "Вид", "1"), VeaTypeRow(2, "Действие", "1.2"),
                           VeaTypeRow(3, "Цель", "1.2.1"), Heading("Предмет")}
            << QList<Line>{{"Вид", 14, true, false}, {"1.2 Действие", 14, false, true},
                           {"1.2.1 Цель", 12}, {"Предмет", 16, true, true}};
    }

    void reportLines()
    {
        QFETCH(QList<Line>, actual);
        QFETCH(QList<Line>, expected);
        // Comparing dumps instead of lists prints readable text on failure.
        QCOMPARE(dump(actual), dump(expected));
    }

    void typeReportInserted()
    {
        start();
        chooseBlock(kVeaParagraph, 1);
        // Block 1 of the universal learning actions paragraph carries report M10.
        QCOMPARE(frmTszMain->CurrentBlock()->Reports[0]->FormCode, QStringLiteral("M10"));
        // The button runs the last report added.
        QCOMPARE(frmTszMain->btnKrv3Report->defaultAction(), frmTszMain->dropVarReport->actions().last());
        // The model database is connected only when a report first runs.
        QVERIFY(!dmTszReports->dbReport.connected());
        QVERIFY(runReport([](TfrmKrv3BrowseContainer* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Выбор вида УУД"));
            QCOMPARE(dlg->Frame->caption(), QStringLiteral("Выбор вида УУД"));
            qw::VirtualTree* vst = dlg->Frame->vst;
            // While it is alive, the tester checks every change of the tree's model for
            // consistency.
            QAbstractItemModelTester tester(vst->treeModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
            QVERIFY(vst->rootNodeCount() > 0);
            QCOMPARE(vst->text(vst->rootNode(0), 0), QStringLiteral("Личностные универсальные учебные действия"));
            vst->setFocusedNode(vst->rootNode(0));
            dlg->btnOk->click();
        }));
        // The model stays connected for the next insertion.
        QVERIFY(dmTszReports->dbReport.connected());
        QVERIFY(!dmTszReports->trnReport.active());
        const QList<Line> lines = varLines();
        QVERIFY2(lines.size() > 3, qPrintable(dump(lines)));
        QCOMPARE(dump(lines.mid(0, 3)),
                 dump({{"Личностные универсальные учебные действия", 14, true, false},
                       {"1.1 Самоопределение: внутренняя позиция школьника", 14, false, true},
                       {"1.1.1 внутренняя позиция школьника на уровне положительного отношения к школе", 12}}));
        // Every inserted paragraph must be free of list formatting and start in Times New Roman.
        for (QTextBlock b = frmTszMain->reVar->document()->begin(); b.isValid(); b = b.next()) {
            QVERIFY(!b.textList());
            QCOMPARE(b.begin().fragment().charFormat().fontFamilies().toStringList().value(0),
                     QStringLiteral("Times New Roman"));
        }
        QVERIFY(frmTszMain->Modified());
        QVERIFY(frmTszMain->actSaveVarData->isEnabled());
        // The whole report is one edit: one undo takes it out.
        frmTszMain->reVar->undo();
        QVERIFY(frmTszMain->reVar->document()->isEmpty());
    }

    void nothingInsertedWithoutAChoice_data()
    {
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("type picker cancelled") << kVeaParagraph << true;
        QTest::newRow("type picker without a focused type") << kVeaParagraph << false;
        QTest::newRow("subject picker cancelled") << kSubjectParagraph << true;
        QTest::newRow("subject picker with nothing checked") << kSubjectParagraph << false;
    }

    void nothingInsertedWithoutAChoice()
    {
        QFETCH(QString, paragraph);
        QFETCH(bool, cancel);
        start();
        chooseBlock(paragraph, 1);
        QVERIFY(runReport([cancel](TfrmKrv3BrowseContainer* dlg) {
            // Clearing the focus means OK has no type to use, and for the subject picker nothing
            // is checked, so both buttons must leave the editor untouched.
            dlg->Frame->vst->setFocusedNode(nullptr);
            (cancel ? dlg->btnCancel : dlg->btnOk)->click();
        }));
        QVERIFY(frmTszMain->reVar->document()->isEmpty());
        QVERIFY(!frmTszMain->Modified());
        QVERIFY(m_prompts.isEmpty());
    }

    void subjectPicker_data()
    {
        // How the plan's note is kept: the demo's RTF, or plain text as older plans have it.
        QTest::addColumn<QStringList>("noteFixture");
        QTest::newRow("note as RTF") << QStringList();
        QTest::newRow("note as plain text")
            << QStringList{"UPDATE KRV_THEMEPLANS SET PLANNOTE = 'Пояснительная записка: курс изучается два года.\n' "
                           "WHERE NAME = 'Литературное чтение, 1-4 классы'"};
    }

    void subjectPicker()
    {
        QFETCH(QStringList, noteFixture);
        // A second plan for the subject whose plan has a note and themes in two parallels.
        start({}, QStringList{"INSERT INTO KRV_THEMEPLANS (ID, NAME, PLANBANDID) "
                              "SELECT 90, 'Второй план', PLANBANDID FROM KRV_THEMEPLANS "
                              "WHERE NAME = 'Литературное чтение, 1-4 классы'"} +
                      noteFixture);
        chooseBlock(kSubjectParagraph, 1);
        QVERIFY(runReport([](TfrmKrv3BrowseContainer* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Выбор предметов и тематических планов"));
            qw::VirtualTree* vst = dlg->Frame->vst;
            QAbstractItemModelTester tester(vst->treeModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
            QCOMPARE(vst->rootNodeCount(), 2);
            QCOMPARE(vst->rootNode(0)->checkType(), qw::CheckType::TriStateCheckBox);
            // A system checks its subjects, read when it is checked.
            qw::TreeNode* first = vst->rootNode(0);
            // Checking a system checks all of its subjects; they are then unchecked so that only
            // Русский язык remains.
            vst->setCheckState(first, Qt::Checked);
            QVERIFY(first->childCount() > 1);
            for (int i = 0; i < first->childCount(); ++i) {
                QCOMPARE(first->child(i)->checkType(), qw::CheckType::CheckBox);
                QVERIFY(first->child(i)->isChecked());
            }
            vst->setCheckState(first, Qt::Unchecked);
            // Only the first subject stays checked, without a plan.
            qw::TreeNode* russian = childNamed(vst, first, QStringLiteral("Русский язык"));
            QVERIFY(russian);
            vst->setCheckState(russian, Qt::Checked);

            qw::TreeNode* world = childNamed(vst, vst->rootNode(1), QStringLiteral("Литературное чтение"));
            QVERIFY(world);
            qw::TreeNode* plan = childNamed(vst, world, QStringLiteral("Литературное чтение, 1-4 классы"));
            qw::TreeNode* second = childNamed(vst, world, QStringLiteral("Второй план"));
            QVERIFY(plan && second);
            QCOMPARE(plan->checkType(), qw::CheckType::RadioButton);
            // The second column shows a plan's hours with the locale's comma, and nothing for a
            // subject.
            QCOMPARE(vst->text(plan, 1), QStringLiteral("76,50"));
            QCOMPARE(vst->text(second, 1), QStringLiteral("0,00"));
            QCOMPARE(vst->text(world, 1), QString());
            vst->setCheckState(world, Qt::Checked);
            vst->setCheckState(second, Qt::Checked);
            // Plans are radio buttons, so checking the first plan unchecks the second, which must
            // then be absent from the output.
            vst->setCheckState(plan, Qt::Checked);
            QVERIFY(!second->isChecked());
            dlg->btnOk->click();
        }));
        const QList<Line> lines = varLines();
        const QString text = dump(lines);
        // The subject without a plan: its heading and its report lines only.
        QVERIFY2(hasLine(lines, {"Русский язык", 16, true, true}), qPrintable(text));
        QVERIFY2(hasLine(lines, {"1 Фонетика и графика", 14, true, false}), qPrintable(text));
        QVERIFY2(hasLine(lines, {"1.90 (Ш) Словарь родного края: названия улиц и рек", 12, false, false, kBlue}),
                 qPrintable(text));
        // The plan: heading, note at the caret, parallels and themes, then an empty line.
        QStringList texts;
        for (const Line& l : lines)
            texts << l.Text;
        const int planAt = texts.indexOf(QStringLiteral("Литературное чтение, 1-4 классы"));
        QVERIFY2(planAt > texts.indexOf(QStringLiteral("Литературное чтение")), qPrintable(text));
        QCOMPARE(lines[planAt], (Line{"Литературное чтение, 1-4 классы", 16, true, true}));
        // The note keeps its closing paragraph mark.
        QCOMPARE(texts.mid(planAt + 1, 10),
                 QStringList({"Пояснительная записка: курс изучается два года.", "", "I класс",
                              "1. (30,00 ч.) Учимся читать вслух", "2. (10,00 ч.) Книги о детях", "II класс",
                              "1. (12,50 ч.) Сказки народов мира", "IV класс", "2. (24,00 ч.) Читаем про себя", ""}));
        QVERIFY(!texts.contains(QStringLiteral("Второй план")));
        QVERIFY(frmTszMain->Modified());
        frmTszMain->reVar->undo();
        QVERIFY(frmTszMain->reVar->document()->isEmpty());
    }

    void formCodeIgnoresCase()
    {
        // Report 1 gets its form code in lower case, and the same subject picker must still open.
        start({"UPDATE TSZ_KRVREPORTS SET STRNUM = 'm9' WHERE ID = 1"});
        chooseBlock(kSubjectParagraph, 1);
        QString caption;
        QVERIFY(runReport([&caption](TfrmKrv3BrowseContainer* dlg) {
            caption = dlg->windowTitle();
            dlg->btnCancel->click();
        }));
        QCOMPARE(caption, QStringLiteral("Выбор предметов и тематических планов"));
    }

    void modelNotConnected()
    {
        start();
        chooseBlock(kSubjectParagraph, 1);
        // Removing the model file makes the connection fail, so no picker appears and runReport
        // returns false.
        QFile::remove(m_folder->modelFile());
        QVERIFY(!runReport([](TfrmKrv3BrowseContainer* dlg) { dlg->btnOk->click(); }));
        // ConnectDatabase has told the user; nothing is inserted.
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY(frmTszMain->reVar->document()->isEmpty());
    }
};

QTEST_MAIN(TestTszReports)
#include "tst_tessora_reports.moc"
