/*
 * Tests the main window against the demo programme database: the chapter tree and block buttons, a
 * block's three texts and preview, editing and saving a block's variant, the questions asked on
 * leaving, closing, a failed save or a change from another workstation, preparing and storing
 * block reports from the model database, and the Roman numeral helper. start() makes the demo
 * folder in local mode, runs fixture SQL on the programme file and connects through the connect
 * action; choose() picks a paragraph and a block by its place. Messages go to m_prompts and are
 * answered with m_answer, which a test sets before the action that asks. Stored values are read
 * from the file itself through columnBytes, execSql and DbSnapshot, not through the window.
 */
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportPreview.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichEditActions.h"
#include "platform/richtext/Rtf.h"
#include "platform/ui/Messages.h"
#include "programme/TdmTszData.h"
#include "programme/TdmTszReports.h"
#include "programme/TfrmTszMain.h"
#include "programme/TszStartup.h"
#include "TszFixture.h"

#include "tests/support/DbSnapshot.h"
#include "tests/support/MarkupName.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/OfficeRtf.h"
#include "tests/support/RecordPrompts.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace tsz::test;
using H = qw::Hive;

namespace {

// Looks through the whole tree for an exact caption and takes the first match. It returns nullptr
// when there is none, so choose can fail naming the caption.
QTreeWidgetItem* findItem(const QString& caption)
{
    const auto found = frmTszMain->cbnChapters->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.constFirst();
}

// The captions of the block buttons now in the group; empty after a chapter or a paragraph without
// blocks is chosen.
QStringList blockCaptions()
{
    QStringList out;
    for (QAbstractButton* b : frmTszMain->grpTszBlocks->buttons())
        out << b->text();
    return out;
}

// Asks whether the report tab is shown at all, not whether it is the current tab.
bool reportPageVisible()
{
    return frmTszMain->PageControl1->isTabVisible(frmTszMain->PageControl1->indexOf(frmTszMain->tsReport));
}

// How opaque the most opaque point of a picture is.
int maxAlpha(const QPixmap& pm)
{
    // Converted to ARGB32 so that qAlpha reads a real alpha channel whatever the pixmap's own
    // format. An empty pixmap gives 0.
    const QImage im = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    int most = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            most = std::max(most, qAlpha(im.pixel(x, y)));
    return most;
}

// Encodes with an unconnected Database set to the same lc_ctype as the program's connection. This
// gives the bytes a WIN1251 column holds for the text, used to compare stored names and to build
// raw RTF.
QByteArray win1251(const QString& s)
{
    qw::Database db;
    db.setParams({QStringLiteral("lc_ctype=WIN1251")});
    return db.encodeText(s);
}

// A report template whose only query tries to change the model.
const char* const kWritingTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report format="qw-report" version="1" name="writes">
 <query name="qryWrite">
  <sql>execute block returns (N integer) as begin update KRV3_METAPROGRAMS set NAME = 'изменено'; N = 1; suspend; end</sql>
 </query>
 <page name="Page1">
  <band type="master-data" name="md" height="6" dataset="qryWrite">
   <text name="m" x="0" y="0" width="100" height="6">[qryWrite."N"]</text>
  </band>
 </page>
</report>
)";

} // namespace

// Each slot connects its own demo folder through start() or makes an unconnected one; the fields
// below are reset or rebuilt in init and cleanup.
class TestTszMain : public QObject {
    Q_OBJECT

private:
    // Created in the slot, by start() or directly; dropped in cleanup after the main form.
    std::unique_ptr<ProgramFolder> m_folder;
    QList<qw::Prompt> m_prompts;
    // The answer the prompt handler gives to every question. It is reset to Ok in init, and a test
    // changes it just before the action that asks.
    int m_answer = QMessageBox::Ok;
    // Watches the chapter tree's model throughout each slot and reports inconsistent model signals
    // as QtTest failures.
    std::unique_ptr<QAbstractItemModelTester> m_modelTester;

    // The demo program folder in local mode; `fixture` runs on the programme database
    // before the program connects.
    void start(bool withModel = true, const QStringList& fixture = {})
    {
        // The first flag is true in every slot that connects; withModel false leaves out the model
        // database, as blockReportWithoutTheModel needs.
        m_folder = std::make_unique<ProgramFolder>(true, withModel);
        writeValues({{H::CurrentUser, "UseLocal", 1}, {H::CurrentUser, "Krv3UseLocal", 1}});
        // Runs before connecting, so the window reads the changed rows when it loads the chapters.
        for (const QString& sql : fixture)
            execSql(m_folder->tszFile(), sql);
        frmTszMain->actConnect->trigger();
        // A failure here returns from start only; the calling slot goes on, with the failure
        // already recorded.
        QVERIFY(dmTszData->IBDatabase1.connected());
    }

    // Calls the tree's click handler directly, as a click on the item does. block -1 leaves no
    // block chosen. A block's button id is its place, which the check compares with the same place
    // in Blocks.
    void choose(const QString& paragraph, int block = -1)
    {
        QTreeWidgetItem* item = findItem(paragraph);
        QVERIFY2(item, qPrintable(paragraph));
        frmTszMain->cbnChaptersButtonClicked(item);
        if (block >= 0) {
            QAbstractButton* b = frmTszMain->grpTszBlocks->button(block);
            QVERIFY(b);
            b->click();
            QCOMPARE(frmTszMain->CurrentBlock(), frmTszMain->Blocks[size_t(block)].get());
        }
    }

    void type(const QString& text)
    {
        // Key presses carrying the text, as a keyboard layout delivers Cyrillic.
        frmTszMain->reVar->moveCursor(QTextCursor::End);
        for (QChar c : text) {
            // Key code 0 with the text alone, so the editor must take the characters from the
            // event's text.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(frmTszMain->reVar->viewport(), &press);
        }
    }

    // The report items the report button holds (besides its menu's own action).
    QList<QAction*> reportItemsOfTheButton()
    {
        // The button also carries its drop-down menu's action, which is no report item.
        QList<QAction*> items = frmTszMain->btnKrv3Report->actions();
        items.removeAll(frmTszMain->dropVarReport->menuAction());
        return items;
    }

    // The variant as stored in the programme file now, read past the window's own copy of the
    // block.
    QVariant storedVariant(int blockId)
    {
        return columnBytes(m_folder->tszFile(), QStringLiteral("TSZ_TSZBLOCKS"), QStringLiteral("VARTEXT"), blockId);
    }

private slots:
    // m_answer is reset before the handler is installed, since the handler answers with the value
    // found there when a message is shown.
    void init()
    {
        m_answer = QMessageBox::Ok;
        qw::test::recordPrompts(m_prompts, &m_answer);
        CreateTszForms();
        // Attached after CreateTszForms, which provides the tree whose model it watches.
        m_modelTester = std::make_unique<QAbstractItemModelTester>(
            frmTszMain->cbnChapters->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        // Removed before the main form is deleted, together with the model it watches.
        m_modelTester.reset();
        delete frmTszMain;
        m_folder.reset();
        qw::Messages::setPromptHandler({});
    }

    // No connection: no chapters, a read-only variant editor, and only setup and connect usable.
    void notConnected()
    {
        m_folder = std::make_unique<ProgramFolder>(false, false);
        QCOMPARE(frmTszMain->cbnChapters->topLevelItemCount(), 0);
        QVERIFY(frmTszMain->reVar->isReadOnly());
        QVERIFY(!frmTszMain->actPrintAll->isEnabled());
        QVERIFY(!frmTszMain->acrExportToWord->isEnabled());
        QVERIFY(frmTszMain->actSetupConnections->isEnabled());
        QVERIFY(frmTszMain->actConnect->isEnabled());
        // Text put into the read-only editor is no edit of a variant.
        frmTszMain->reVar->insertPlainText(QStringLiteral("текст"));
        QVERIFY(!frmTszMain->Modified());
        QVERIFY(!frmTszMain->actSaveVarData->isEnabled());
        // With no block chosen the report action does nothing.
        frmTszMain->actGetReportData->trigger();
        QVERIFY(m_prompts.isEmpty());
    }

    // Without a variant to edit the formatting buttons are disabled; they must not look
    // usable, so their disabled pictures are drawn faint, not merely greyed by the style.
    void disabledFormattingButtonsLookFaint()
    {
        // Only actions that are both on the variant tool bar and among the rich-edit actions are
        // checked; any fails the test if there are none. For a normal icon of 255, the disabled
        // one must stay below 127.
        m_folder = std::make_unique<ProgramFolder>(false, false);
        bool any = false;
        for (QAction* a : frmTszMain->tbVariant->actions()) {
            if (!frmTszMain->reActions->actions().contains(a))
                continue;
            any = true;
            const int normal = maxAlpha(a->icon().pixmap(24, QIcon::Normal));
            const int disabled = maxAlpha(a->icon().pixmap(24, QIcon::Disabled));
            QVERIFY2(normal > 200 && disabled < normal / 2,
                     qPrintable(QStringLiteral("%1: %2 / %3").arg(a->text()).arg(normal).arg(disabled)));
        }
        QVERIFY(any);
    }

    // Printing the document shows the printer that the preview's own print command shows,
    // on the tool bar and in the button's drop-down alike.
    void printShowsThePrinter()
    {
        m_folder = std::make_unique<ProgramFolder>(false, false);
        // Compared as images at 24 pixels, so any two icons that draw the same count as the same.
        const QImage printer = frmTszMain->frxPreview1->actPrint->icon().pixmap(24).toImage();
        QCOMPARE(frmTszMain->actPrintAll->icon().pixmap(24).toImage(), printer);
        QCOMPARE(frmTszMain->btnPrintAll->icon().pixmap(24).toImage(), printer);
        QVERIFY(frmTszMain->popDropPrint->actions().contains(frmTszMain->actPrintAll));
    }

    void chaptersAndParagraphs()
    {
        // The demo database gives four chapters, the first unnumbered; the second chapter holds
        // paragraphs 1.1 to 1.3.
        start();
        QTreeWidget* tree = frmTszMain->cbnChapters;
        QStringList chapters;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            chapters << tree->topLevelItem(i)->text(0);
        // A chapter numbered below 1 goes by its name alone.
        QCOMPARE(chapters, QStringList({"Общие положения", "1. Целевой раздел", "2. Содержательный раздел",
                                        "3. Организационный раздел"}));
        QTreeWidgetItem* target = tree->topLevelItem(1);
        QStringList paras;
        for (int i = 0; i < target->childCount(); ++i)
            paras << target->child(i)->text(0);
        QCOMPARE(paras, QStringList({"1.1. Пояснительная записка",
                                     "1.2. Планируемые результаты освоения обучающимися основной образовательной "
                                     "программы",
                                     "1.3. Система оценки достижения планируемых результатов"}));
        // A chapter is a category, not a paragraph button: choosing it loads no blocks.
        frmTszMain->cbnChaptersButtonClicked(target);
        QVERIFY(blockCaptions().isEmpty());
        // Reconnecting is not offered once connected.
        QVERIFY(!frmTszMain->actConnect->isEnabled());
    }

    void blocksOfParagraph_data()
    {
        // An empty list means the paragraph has no blocks; the last row's paragraph is added by
        // the fixture in blocksOfParagraph.
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<QStringList>("blocks");
        QTest::newRow("three blocks") << "1.1. Пояснительная записка"
                                      << QStringList{"1.1.1. Цели и задачи реализации программы",
                                                     "1.1.2. Принципы и подходы к формированию программы",
                                                     "1.1.3. Образовательные системы школы"};
        // Under the chapter shown by its name alone, paragraph and block numbers carry no chapter
        // number.
        QTest::newRow("in the unnumbered chapter") << "1. Назначение программы"
                                                   << QStringList{"1.1. Нормативная основа"};
        QTest::newRow("no blocks") << "1.4. Пустой параграф" << QStringList{};
    }

    void blocksOfParagraph()
    {
        QFETCH(QString, paragraph);
        QFETCH(QStringList, blocks);
        // Adds an empty paragraph, numbered 4, to the chapter the row's "1.4." caption puts it
        // under.
        start(true, {"INSERT INTO TSZ_PARAS (ID, CHAPTERID, NUM, NAME) VALUES (24, 2, 4, 'Пустой параграф')"});
        // A block shown before is cleared by choosing another paragraph.
        choose(QStringLiteral("1.2. Планируемые результаты освоения обучающимися основной образовательной программы"), 0);
        choose(paragraph);
        QCOMPARE(blockCaptions(), blocks);
        QCOMPARE(int(frmTszMain->Blocks.size()), int(blocks.size()));
        // Nothing is chosen in the new paragraph: editors empty, variant read-only, no path and no
        // preview pages.
        QVERIFY(!frmTszMain->CurrentBlock());
        QVERIFY(frmTszMain->reInvar->toPlainText().isEmpty());
        QVERIFY(frmTszMain->reVar->toPlainText().isEmpty());
        QVERIFY(frmTszMain->reVar->isReadOnly());
        QVERIFY(frmTszMain->stPath->text().isEmpty());
        QCOMPARE(frmTszMain->frxReport1.pageCount(), 0);
        for (size_t i = 0; i < frmTszMain->Blocks.size(); ++i)
            QCOMPARE(frmTszMain->Blocks[i]->Caption, blocks[int(i)]);
    }

    void showBlock_data()
    {
        // An empty expected text stands for a text that is null or blank. reportPage is whether
        // the report tab shows, and reports holds the names of the reports offered.
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<int>("block");
        QTest::addColumn<QString>("invariant");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("comments");
        QTest::addColumn<bool>("reportPage");
        QTest::addColumn<QStringList>("reports");
        QTest::newRow("all three texts")
            << "1.1. Пояснительная записка" << 0 << "Целью реализации" << "Школа ставит перед собой задачу"
            << "Сформулируйте задачи" << false << QStringList{};
        QTest::newRow("with a report template")
            << "1.1. Пояснительная записка" << 2 << "Образовательный процесс" << "Перечень образовательных систем"
            << "Подготовьте отчёт" << true << QStringList{};
        QTest::newRow("null variant, null comments")
            << "1.2. Планируемые результаты освоения обучающимися основной образовательной программы" << 1
            << "Выпускник научится" << "" << "" << true << QStringList{};
        // The block has two reports offered, but only the first is kept, so one name is expected.
        QTest::newRow("two reports offered: the first is kept")
            << "2.2. Программы отдельных учебных предметов" << 1 << "Содержание учебных предметов" << ""
            << "Вставьте описание предметов" << true << QStringList{"Описание предметов и тематических планов"};
        QTest::newRow("every text null") << "3.3. Система условий реализации программы" << 1 << "" << "" << ""
                                         << false << QStringList{};
    }

    // Checks the three editors, the null flags, the report tab, the offered reports and the
    // preview for one block.
    void showBlock()
    {
        QFETCH(QString, paragraph);
        QFETCH(int, block);
        QFETCH(QString, invariant);
        QFETCH(QString, variant);
        QFETCH(QString, comments);
        QFETCH(bool, reportPage);
        QFETCH(QStringList, reports);
        start();
        choose(paragraph, block);
        TTszBlockData* b = frmTszMain->CurrentBlock();
        // An empty expectation passes only for a blank text; otherwise the text must contain the
        // part.
        auto contains = [](const QString& text, const QString& part) {
            return part.isEmpty() ? text.trimmed().isEmpty() : text.contains(part);
        };
        QVERIFY2(contains(frmTszMain->reInvar->toPlainText(), invariant), qPrintable(frmTszMain->reInvar->toPlainText()));
        QVERIFY2(contains(frmTszMain->reVar->toPlainText(), variant), qPrintable(frmTszMain->reVar->toPlainText()));
        QVERIFY(contains(frmTszMain->reComments->toPlainText(), comments));
        QCOMPARE(b->InvariantNull, invariant.isEmpty());
        QCOMPARE(b->VariantNull, variant.isEmpty());
        // The variant is editable whether or not it was stored, and loading it is no edit.
        QVERIFY(!frmTszMain->reVar->isReadOnly());
        QVERIFY(frmTszMain->reInvar->isReadOnly());
        QVERIFY(!frmTszMain->Modified());
        QVERIFY(!frmTszMain->actSaveVarData->isEnabled());
        QCOMPARE(reportPageVisible(), reportPage);
        // NoReportForm is always the opposite of the tab being shown.
        QCOMPARE(b->NoReportForm, !reportPage);
        QCOMPARE(frmTszMain->stPath->text(), QStringLiteral("Выбранный блок: ") + b->Caption);
        QStringList names;
        for (const auto& r : b->Reports)
            names << r->Name;
        QCOMPARE(names, reports);
        // The button is usable only with a report to offer; its tip names the first report.
        QCOMPARE(frmTszMain->btnKrv3Report->isEnabled(), !reports.isEmpty());
        QCOMPARE(frmTszMain->dropVarReport->actions().size(), reports.size());
        if (!reports.isEmpty()) {
            QCOMPARE(b->Reports[0]->FormCode, QStringLiteral("M9"));
            QCOMPARE(frmTszMain->btnKrv3Report->toolTip(), QStringLiteral("Вставить ") + reports[0]);
        }
        // The preview shows the stored texts, invariant first; empty texts still give a page.
        QCOMPARE(frmTszMain->frxReport1.pageCount(), 1);
        const QString page = frmTszMain->frxReport1.pageText(0);
        if (!invariant.isEmpty())
            QVERIFY2(page.contains(invariant), qPrintable(page));
        // Order is checked only when both texts are expected.
        if (!variant.isEmpty() && !invariant.isEmpty())
            QVERIFY(page.indexOf(invariant) < page.indexOf(variant));
    }

    // Showing blocks one after another: the report button keeps its caption and offers
    // the shown block's report alone.
    void reportButtonFollowsTheBlock()
    {
        // The sequence 1, 0, 1, 1 shows the same block twice in a row; the counts must not grow on
        // repeated clicks.
        start();
        choose(QStringLiteral("2.2. Программы отдельных учебных предметов"));
        for (int block : {1, 0, 1, 1}) {
            frmTszMain->grpTszBlocks->button(block)->click();
            const int offered = int(frmTszMain->CurrentBlock()->Reports.size());
            QCOMPARE(frmTszMain->btnKrv3Report->text(), QStringLiteral("Вставить данные"));
            QCOMPARE(frmTszMain->dropVarReport->actions().size(), offered);
            QCOMPARE(reportItemsOfTheButton().size(), offered);
            QCOMPARE(frmTszMain->btnKrv3Report->defaultAction(), frmTszMain->dropVarReport->actions().value(0));
        }
        // Block 1 of this paragraph offers one report.
        QCOMPARE(frmTszMain->CurrentBlock()->Reports.size(), size_t(1));
        // Clearing the view empties the button's items but keeps its caption.
        frmTszMain->ClearBlockView();
        QVERIFY(reportItemsOfTheButton().isEmpty());
        QCOMPARE(frmTszMain->btnKrv3Report->text(), QStringLiteral("Вставить данные"));
    }

    // Names from the database are shown as the characters they hold, even when they look
    // like markup: in the tips of the paragraph tree and the block buttons, and in the path.
    void namesShownAsCharacters()
    {
        // The fixture gives one paragraph and one block a name that looks like markup.
        const qw::test::MarkupName name;
        start(true, {QStringLiteral("UPDATE TSZ_PARAS SET NAME = '%1' WHERE NAME = 'Пояснительная записка'").arg(name.text()),
                     QStringLiteral("UPDATE TSZ_TSZBLOCKS SET NAME = '%1' WHERE NAME = 'Цели и задачи реализации программы'")
                         .arg(name.text())});
        const QString paragraph = QStringLiteral("1.1. ") + name.text();
        QTreeWidgetItem* item = findItem(paragraph);
        QVERIFY(item);
        // The tip must show the caption as plain characters.
        QCOMPARE(qw::test::shownToolTip(item->toolTip(0)), paragraph);
        choose(paragraph, 0);
        const QString block = QStringLiteral("1.1.1. ") + name.text();
        QCOMPARE(frmTszMain->grpTszBlocks->button(0)->text(), block);
        QCOMPARE(qw::test::shownToolTip(frmTszMain->grpTszBlocks->button(0)->toolTip()), block);
        QCOMPARE(frmTszMain->stPath->text(), QStringLiteral("Выбранный блок: ") + block);
        QVERIFY(qw::test::shownAsCharacters(frmTszMain->stPath));
    }

    void reportPageFollowsTheBlock()
    {
        start();
        choose(QStringLiteral("1.1. Пояснительная записка"), 2);
        QVERIFY(reportPageVisible());
        frmTszMain->grpTszBlocks->button(0)->click();
        QVERIFY(!reportPageVisible());
        frmTszMain->grpTszBlocks->button(2)->click();
        QVERIFY(reportPageVisible());
    }

    // The fixture adds report form 9 with a NULL template, and block 900 in paragraph 42, numbered
    // 2, pointing to it.
    void blockRecordEdgeCases()
    {
        start(true, {"INSERT INTO TSZ_REPFORMS (ID, NAME, REPFORM) VALUES (9, 'Без шаблона', NULL)",
                     "INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, KRVREPID) "
                     "VALUES (900, 42, 1, 2, 'Шаблон не задан', 9)"});
        choose(QStringLiteral("3.2. План внеурочной деятельности"));
        QCOMPARE(int(frmTszMain->Blocks.size()), 2);
        const TTszBlockData* b = frmTszMain->Blocks[1].get();
        QCOMPARE(b->ID, 900);
        // FullNum joins the paragraph's number with the block's own: 3.2 and 2 give 3.2.2.
        QCOMPARE(b->FullNum, QStringLiteral("3.2.2"));
        // A block counts as having a report form once it names one, even when the template itself
        // is null.
        QVERIFY(!b->NoReportForm);
        QCOMPARE(b->ReportID, 9);
        QVERIFY(b->ReportForm.isEmpty());
        QVERIFY(!b->HasReportData);
        QVERIFY(b->ReportData.isEmpty());
        QVERIFY(!b->RepChangeDate.isValid());
        QVERIFY(b->InvariantNull && b->VariantNull && b->CommentsNull);

        // Its report cannot be prepared from an empty template: said on the page, nothing stored.
        frmTszMain->grpTszBlocks->button(1)->click();
        frmTszMain->actGetReportData->trigger();
        QVERIFY(!frmTszMain->lbReportState->isHidden());
        QVERIFY(frmTszMain->lbReportState->text().startsWith(QStringLiteral("Отчет не подготовлен")));
        // The failed preparation stores no report data.
        QVERIFY(columnBytes(m_folder->tszFile(), "TSZ_TSZBLOCKS", "REPDATA", 900).isNull());
    }

    // Block 1 of paragraph 1.2 starts with a null variant, as in showBlock; saving must store the
    // editor's RTF, clear the modified state and keep the block's copy equal to the stored bytes.
    void saveVariant()
    {
        start();
        const QString para = QStringLiteral("1.2. Планируемые результаты освоения обучающимися основной образовательной программы");
        choose(para, 1);
        TTszBlockData* b = frmTszMain->CurrentBlock();
        QVERIFY(b->VariantNull);
        type(QStringLiteral("Школа дополняет результаты курсом «Шахматы»."));
        QVERIFY(frmTszMain->Modified());
        QVERIFY(frmTszMain->actSaveVarData->isEnabled());
        frmTszMain->actSaveVarData->trigger();
        QVERIFY(m_prompts.isEmpty());
        QVERIFY(!frmTszMain->Modified());
        QVERIFY(!frmTszMain->actSaveVarData->isEnabled());
        QVERIFY(!b->VariantNull);
        const QByteArray rtf = frmTszMain->reVar->saveRtf();
        QCOMPARE(b->Variant, rtf);
        QCOMPARE(storedVariant(b->ID).toByteArray(), rtf);
        // The preview reads the saved variant under the invariant text.
        const QString page = frmTszMain->frxReport1.pageText(0);
        QVERIFY2(page.indexOf(QStringLiteral("Выпускник научится")) <
                     page.indexOf(QStringLiteral("курсом «Шахматы»")),
                 qPrintable(page));

        // Another block and back, then the paragraph read anew: the same bytes.
        frmTszMain->grpTszBlocks->button(0)->click();
        frmTszMain->grpTszBlocks->button(1)->click();
        QVERIFY(frmTszMain->reVar->toPlainText().contains(QStringLiteral("курсом «Шахматы»")));
        choose(para, 1);
        QCOMPARE(frmTszMain->CurrentBlock()->Variant, rtf);
        QVERIFY(!frmTszMain->CurrentBlock()->VariantNull);
        QCOMPARE(frmTszMain->reVar->saveRtf(), rtf);
        QVERIFY(m_prompts.isEmpty());
    }

    // A variant stored by SQL, as another program stores it.
    static QString storeVariant(int id, const QByteArray& rtf)
    {
        // Builds a literal UPDATE. Latin-1 turns each byte into one character, so the RTF goes in
        // as written, and doubled quotes keep quotes inside the literal.
        return QStringLiteral("update TSZ_TSZBLOCKS set VARTEXT = '%1' where ID = %2")
            .arg(QString::fromLatin1(rtf).replace(QLatin1Char('\''), QLatin1String("''")))
            .arg(id);
    }

    void variantReadInPartIsNeverSavedShorter_data()
    {
        // said is part of the message that names what the editor left out.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("said");
        QTest::newRow("a picture in a form not read")
            << QByteArray("{\\rtf1\\ansi \\'e0{\\pict\\wmetafile8 0100090000}\\'e1}") << QStringLiteral("рисунки");
        QTest::newRow("headers, footers and a comment") << qw::test::officeRtf(QStringLiteral("beside.rtf"))
                                                        << QStringLiteral("колонтитулы (2); примечания (1)");
        QTest::newRow("a table in a cell") << qw::test::officeRtf(QStringLiteral("nested.rtf"))
                                           << QStringLiteral("ячейки вложенных таблиц");
    }

    // A variant another program stored with content the editor does not read (a picture
    // in a form it cannot show, an office text's headers and comments) opens read-only with
    // a message saying what was left out: typing, saving, leaving the block and closing
    // write nothing.
    void variantReadInPartIsNeverSavedShorter()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, said);
        // Block 201 is block 0 of paragraph 1.1. The snapshot is taken after the fixture and
        // before the window reads the variant.
        start(true, {storeVariant(201, stored)});
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(m_folder->tszFile(), qw::test::embeddedParams());
        choose(QStringLiteral("1.1. Пояснительная записка"), 0);
        QCOMPARE(frmTszMain->CurrentBlock()->ID, 201);
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY2(m_prompts[0].text.contains(said), qPrintable(m_prompts[0].text));
        QVERIFY(frmTszMain->reVar->isReadOnly());
        // Typing into the read-only editor must neither mark an edit nor enable saving.
        type(QStringLiteral("ж"));
        QVERIFY(!frmTszMain->Modified());
        QVERIFY(!frmTszMain->actSaveVarData->isEnabled());
        // Each of these would save an edit if one were pending; the diff below shows that none
        // did.
        frmTszMain->actSaveVarData->trigger();
        frmTszMain->grpTszBlocks->button(1)->click();
        frmTszMain->grpTszBlocks->button(0)->click();
        frmTszMain->close();
        const qw::test::DbDiff diff = qw::test::DbSnapshot::take(m_folder->tszFile(), qw::test::embeddedParams()).diff(before);
        QVERIFY2(diff.isEmpty(), qPrintable(diff.text()));
        QCOMPARE(storedVariant(201).toByteArray(), stored);
    }

    // A variant holding notes, a text box, merged and uneven cells and a right-to-left line
    // opens for editing; saved after one typed character, the stored variant is the one row
    // that changes, and it still holds all of them.
    void officeVariantSavedWhole_data()
    {
        // Entries starting with a backslash are RTF control words, looked for in the stored bytes;
        // the others are text, looked for in the stored variant read back.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("notes, text box, right to left")
            << QStringLiteral("notes.rtf")
            << QStringList{QStringLiteral("Сноскатекст первая"), QStringLiteral("Концевая сноска"),
                           QStringLiteral("Текст в рамке"), QStringLiteral("\\footnote"), QStringLiteral("\\ftnalt"),
                           QStringLiteral("\\rtlpar")};
        QTest::newRow("merged and uneven cells")
            << QStringLiteral("table.rtf")
            << QStringList{QStringLiteral("Низ3 длинный текст"), QStringLiteral("\\clvmgf"), QStringLiteral("\\clvmrg"),
                           QStringLiteral("\\clpadl30"), QStringLiteral("\\cellx650")};
    }

    void officeVariantSavedWhole()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, kept);
        // The office file is stored in block 201 before the window reads it.
        start(true, {storeVariant(201, qw::test::officeRtf(file))});
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(m_folder->tszFile(), qw::test::embeddedParams());
        choose(QStringLiteral("1.1. Пояснительная записка"), 0);
        QVERIFY(m_prompts.isEmpty());
        QVERIFY(!frmTszMain->reVar->isReadOnly());
        // One typed character is enough to make the variant an edit to be saved.
        type(QStringLiteral("."));
        frmTszMain->actSaveVarData->trigger();
        QVERIFY(m_prompts.isEmpty());
        const qw::test::DbDiff diff = qw::test::DbSnapshot::take(m_folder->tszFile(), qw::test::embeddedParams()).diff(before);
        // Only one table changes, and in it only one row, none added or removed.
        QCOMPARE(diff.tableNames(), QStringList{QStringLiteral("TSZ_TSZBLOCKS")});
        const qw::test::TableDiff blocks = diff.table(QStringLiteral("TSZ_TSZBLOCKS"));
        QVERIFY(blocks.added.isEmpty() && blocks.removed.isEmpty());
        QCOMPARE(blocks.changed.size(), 1);
        const QByteArray saved = storedVariant(201).toByteArray();
        QTextDocument doc;
        QString error;
        QVERIFY2(qw::readRtf(saved, &doc, &error), qPrintable(error));
        const QString text = doc.toPlainText();
        for (const QString& part : kept) {
            if (part.startsWith(QLatin1Char('\\')))
                QVERIFY2(saved.contains(part.toLatin1()), qPrintable(part));
            else
                QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" / ") + text));
        }
    }

    // While TSZ_TEST_LOCK holds a row, the fixture's trigger raises TSZ_TEST_LOCKED on any update
    // of a block.
    void failedSaveKeepsEditorAndDatabase()
    {
        // Saving fails while the lock table holds a row.
        start(true, {"CREATE TABLE TSZ_TEST_LOCK (ID INTEGER)", "INSERT INTO TSZ_TEST_LOCK (ID) VALUES (1)",
                     "CREATE EXCEPTION TSZ_TEST_LOCKED 'Сохранение запрещено'",
                     "CREATE TRIGGER TSZ_TEST_NOSAVE FOR TSZ_TSZBLOCKS BEFORE UPDATE AS BEGIN "
                     "IF (EXISTS (SELECT 1 FROM TSZ_TEST_LOCK)) THEN EXCEPTION TSZ_TEST_LOCKED; END"});
        choose(QStringLiteral("1.1. Пояснительная записка"), 0);
        TTszBlockData* b = frmTszMain->CurrentBlock();
        const QByteArray before = b->Variant;
        QCOMPARE(storedVariant(b->ID).toByteArray(), before);
        type(QStringLiteral(" Новый абзац."));
        const QString typed = frmTszMain->reVar->toPlainText();
        frmTszMain->actSaveVarData->trigger();

        // One error message: caption "Ошибка", opening with "Вариант не сохранен" and quoting the
        // exception's text.
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Ошибка"));
        QVERIFY2(m_prompts[0].text.contains(QStringLiteral("Сохранение запрещено")), qPrintable(m_prompts[0].text));
        QVERIFY(m_prompts[0].text.startsWith(QStringLiteral("Вариант не сохранен")));
        // After the failure the editor keeps the typed text and stays modified; the block's copy
        // and the stored bytes stay as before.
        QCOMPARE(frmTszMain->reVar->toPlainText(), typed);
        QVERIFY(frmTszMain->Modified());
        QVERIFY(frmTszMain->actSaveVarData->isEnabled());
        QCOMPARE(b->Variant, before);
        QVERIFY(!b->VariantNull);
        QCOMPARE(storedVariant(b->ID).toByteArray(), before);

        // Leaving the block or closing the window with Yes retries the save; when it fails
        // again the block and its edit stay.
        m_answer = QMessageBox::Yes;
        // Asked to save, it saves, fails and stays: block 0 stays current and its button stays
        // checked.
        frmTszMain->grpTszBlocks->button(1)->click();
        QCOMPARE(frmTszMain->CurrentBlock(), b);
        QVERIFY(frmTszMain->grpTszBlocks->button(0)->isChecked());
        choose(QStringLiteral("1.3. Система оценки достижения планируемых результатов"));
        QCOMPARE(frmTszMain->CurrentBlock(), b);
        // close() returns false: the window refuses to close while the retried save fails.
        QVERIFY(!frmTszMain->close());
        QCOMPARE(frmTszMain->reVar->toPlainText(), typed);
        // The first failed save left one message, so 1 + 3 × 2 = 7.
        QCOMPARE(m_prompts.size(), 7);  // three questions, each followed by the failure
        QCOMPARE(storedVariant(b->ID).toByteArray(), before);
        // Cleared so that the check after the next save sees only its own messages.
        m_prompts.clear();

        // Once the database takes it again, the same edit is saved.
        execSql(m_folder->tszFile(), QStringLiteral("DELETE FROM TSZ_TEST_LOCK"));
        // With the lock row gone the trigger lets the update through, and the same pending edit is
        // saved without a question.
        frmTszMain->actSaveVarData->trigger();
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts.last().text));
        QVERIFY(!frmTszMain->Modified());
        QCOMPARE(storedVariant(b->ID).toByteArray(), frmTszMain->reVar->saveRtf());
        QCOMPARE(b->Variant, frmTszMain->reVar->saveRtf());
    }

    void askBeforeLeavingAnEdit_data()
    {
        QTest::addColumn<bool>("viaParagraph");
        QTest::addColumn<bool>("yes");
        QTest::newRow("another block, yes") << false << true;
        QTest::newRow("another block, no") << false << false;
        QTest::newRow("another paragraph, yes") << true << true;
        QTest::newRow("another paragraph, no") << true << false;
    }

    // The answer is set before leaving; exactly one question is asked, and the stored variant is
    // either the edit or what was stored before.
    void askBeforeLeavingAnEdit()
    {
        QFETCH(bool, viaParagraph);
        QFETCH(bool, yes);
        start();
        choose(QStringLiteral("1.1. Пояснительная записка"), 1);
        TTszBlockData* b = frmTszMain->CurrentBlock();
        const int id = b->ID;
        const QByteArray before = storedVariant(id).toByteArray();
        type(QStringLiteral(" Правка."));
        const QByteArray edited = frmTszMain->reVar->saveRtf();
        m_answer = yes ? QMessageBox::Yes : QMessageBox::No;
        if (viaParagraph)
            choose(QStringLiteral("1.3. Система оценки достижения планируемых результатов"));
        else
            frmTszMain->grpTszBlocks->button(0)->click();
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].text, QStringLiteral("Данные изменены, сохранить изменения?"));
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Запрос"));
        QCOMPARE(m_prompts[0].icon, QMessageBox::Question);
        QCOMPARE(storedVariant(id).toByteArray(), yes ? edited : before);
        // Only the path through another block keeps the same Blocks; choosing another paragraph
        // reads a new list.
        if (!viaParagraph) {
            // No discards the edit: the block keeps its stored variant.
            QCOMPARE(frmTszMain->Blocks[1]->Variant, yes ? edited : before);
            QCOMPARE(frmTszMain->CurrentBlock(), frmTszMain->Blocks[0].get());
        }
        // Whichever the answer, no edit is left pending.
        QVERIFY(!frmTszMain->Modified());
    }

    // Block 0 of paragraph 1.1 is block 201; answering Yes on close saves the edit there.
    void askOnClose()
    {
        start();
        choose(QStringLiteral("1.1. Пояснительная записка"), 0);
        type(QStringLiteral(" Перед выходом."));
        m_answer = QMessageBox::Yes;
        frmTszMain->close();
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(storedVariant(201).toByteArray(), frmTszMain->reVar->saveRtf());
    }

    // Another workstation's variant of a block: the text its tessora stores, or, raw, as a
    // word processor stores it (Cyrillic as bytes of its code page, not escaped).
    static QByteArray otherVariant(const QString& words, bool raw = false)
    {
        // The raw form writes Cyrillic as WIN1251 bytes under an ansicpg1251 header; the other
        // form is what writeRtf makes from plain text.
        if (raw)
            return "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}\\f0\\fs24 " +
                   win1251(words) + "}";
        QTextDocument doc;
        QTextCursor(&doc).insertText(words);
        return qw::writeRtf(doc);
    }

    void storeAsOtherWorkstation(int id, const QByteArray& rtf)
    {
        // The update goes through asOtherWorkstation rather than the window's connection, with the
        // bytes bound as a parameter, so no quoting is needed.
        qw::test::asOtherWorkstation(m_folder->tszFile(), [&](qw::SqlCommand& c) {
            c.setSql(QStringLiteral("update TSZ_TSZBLOCKS set VARTEXT = :t where ID = :id"));
            c.setParam(QStringLiteral("t"), rtf);
            c.setParam(QStringLiteral("id"), id);
            c.execQuery();
        });
    }

    // Taken from the programme file with the embedded parameters.
    qw::test::DbSnapshot snapshot()
    {
        return qw::test::DbSnapshot::take(m_folder->tszFile(), qw::test::embeddedParams());
    }

    // What another workstation stored after this one showed the block is what choosing the
    // block, printing and exporting show: no view reads an older copy.
    void viewsShowWhatIsStoredNow_data()
    {
        QTest::addColumn<QString>("view");
        QTest::newRow("choosing the block") << QStringLiteral("block");
        QTest::newRow("printing") << QStringLiteral("print");
        QTest::newRow("export to Word") << QStringLiteral("export");
    }

    // Block 201 is shown and then left for block 1, so its old text and preview were loaded before
    // the other workstation stores the new one. Each view must then show the new text without any
    // message.
    void viewsShowWhatIsStoredNow()
    {
        QFETCH(QString, view);
        start();
        const QString para = QStringLiteral("1.1. Пояснительная записка");
        // The block shown, with its preview, and the one beside it.
        choose(para, 0);
        choose(para, 1);
        storeAsOtherWorkstation(201, otherVariant(QStringLiteral("Втораястанция дописала.")));
        QString shown;
        if (view == QLatin1String("block")) {
            frmTszMain->grpTszBlocks->button(0)->click();
            QCOMPARE(frmTszMain->CurrentBlock()->ID, 201);
            shown = frmTszMain->reVar->toPlainText() + frmTszMain->frxReport1.pageText(0);
            QVERIFY2(frmTszMain->reVar->toPlainText().contains(QStringLiteral("Втораястанция")), qPrintable(shown));
        } else if (view == QLatin1String("print")) {
            // Prepares the whole printed document; the text of all pages is joined for the check.
            const qw::PreparedReport pages = dmTszReports->PrepareRepMain();
            for (int i = 0; i < pages.pageCount(); ++i)
                shown += pages.pageText(i);
        } else {
            QTemporaryDir dir;
            const QString file = dir.filePath(QStringLiteral("programme.rtf"));
            // Both hooks are replaced: the file name is given without a dialog, and opening the
            // exported file is reported as done.
            frmTszMain->AskExportFileName = [&file](const QString&) { return file; };
            frmTszMain->OpenExportedFile = [](const QString&) { return true; };
            frmTszMain->acrExportToWord->trigger();
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QTextDocument doc;
            // The reading result is not checked here; a failed read leaves no text, and the check
            // below fails.
            qw::readRtf(f.readAll(), &doc);
            shown = doc.toPlainText();
        }
        QVERIFY2(shown.contains(QStringLiteral("Втораястанция дописала.")), qPrintable(shown));
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts.first().text));
    }

    // This workstation shows a block, another stores its variant, this one types and saves:
    // it is asked, naming the block, and its answer decides. "Да" stores the text typed here,
    // "Нет" keeps the other's and shows it, "Отмена" stores nothing and shows the other's text
    // beside the one typed here, which the next save then stores without asking again.
    void variantSavedAfterAnotherWorkstation_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("raw");
        QTest::newRow("keep mine") << int(QMessageBox::Yes) << false;
        QTest::newRow("keep theirs") << int(QMessageBox::No) << false;
        QTest::newRow("keep theirs, stored by a word processor") << int(QMessageBox::No) << true;
        QTest::newRow("show theirs beside mine") << int(QMessageBox::Cancel) << false;
        QTest::newRow("show theirs, stored by a word processor, beside mine") << int(QMessageBox::Cancel) << true;
    }

    // The other workstation stores its text after this one loaded block 201; this one then types
    // and saves. The snapshot is taken after the other store, so only this workstation's writes
    // count as changes.
    void variantSavedAfterAnotherWorkstation()
    {
        QFETCH(int, answer);
        QFETCH(bool, raw);
        start();
        choose(QStringLiteral("1.1. Пояснительная записка"), 0);
        TTszBlockData* b = frmTszMain->CurrentBlock();
        const QByteArray theirs = otherVariant(QStringLiteral("Втораястанция дописала."), raw);
        storeAsOtherWorkstation(b->ID, theirs);
        const qw::test::DbSnapshot stored = snapshot();
        type(QStringLiteral(" Перваястанция дописала."));
        const QString mine = frmTszMain->reVar->toPlainText();
        const QByteArray mineRtf = frmTszMain->reVar->saveRtf();
        m_answer = answer;
        frmTszMain->actSaveVarData->trigger();

        // One question with Yes, No and Cancel, naming the block and quoting both texts.
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].icon, QMessageBox::Question);
        QCOMPARE(m_prompts[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        for (const QString& part : {QStringLiteral("Цели и задачи реализации программы"),
                                    QStringLiteral("Втораястанция дописала."), QStringLiteral("Перваястанция")})
            QVERIFY2(m_prompts[0].text.contains(part), qPrintable(m_prompts[0].text));
        const QStringList changes = snapshot().changes(stored);
        // Found by object name; they may be missing, so the No branch accepts a null panel.
        auto* beside = frmTszMain->findChild<qw::RichEdit*>(QStringLiteral("reStored"));
        auto* besidePanel = frmTszMain->findChild<QWidget*>(QStringLiteral("pnlStored"));
        // Yes writes exactly one change, the VARTEXT of block 201, and the typed text is kept.
        if (answer == QMessageBox::Yes) {
            QCOMPARE(changes.size(), 1);
            QVERIFY2(changes[0].startsWith(QStringLiteral("TSZ_TSZBLOCKS 201 VARTEXT: ")), qPrintable(changes[0]));
            QCOMPARE(storedVariant(201).toByteArray(), mineRtf);
            QCOMPARE(frmTszMain->reVar->toPlainText(), mine);
            QVERIFY(!frmTszMain->Modified());
            QCOMPARE(b->Variant, mineRtf);
            return;
        }
        // No and Cancel write nothing.
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
        if (answer == QMessageBox::No) {
            QCOMPARE(frmTszMain->reVar->toPlainText(), QStringLiteral("Втораястанция дописала."));
            QVERIFY(!frmTszMain->Modified());
            // The block keeps the other workstation's bytes exactly as stored, raw ones included.
            QCOMPARE(b->Variant, theirs);
            QVERIFY(!besidePanel || besidePanel->isHidden());
            // Leaving the block asks nothing: nothing typed here is left unsaved.
            frmTszMain->grpTszBlocks->button(1)->click();
            QCOMPARE(m_prompts.size(), 1);
            return;
        }
        // Beside: the typed text stays to be saved, the other's is shown read-only.
        QCOMPARE(frmTszMain->reVar->toPlainText(), mine);
        QVERIFY(frmTszMain->Modified());
        QVERIFY(beside && besidePanel);
        QVERIFY(!besidePanel->isHidden());
        QVERIFY(beside->isReadOnly());
        QCOMPARE(beside->toPlainText(), QStringLiteral("Втораястанция дописала."));
        // Cleared so that the next save is seen to ask nothing.
        m_prompts.clear();
        frmTszMain->actSaveVarData->trigger();
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts.first().text));
        QCOMPARE(storedVariant(201).toByteArray(), mineRtf);
        QVERIFY(!frmTszMain->Modified());
        // After the save the stored text is no longer shown beside the editor.
        QVERIFY(besidePanel->isHidden());
    }

    // A block another workstation deleted, found when it is chosen, when its variant is saved
    // or when its edit is saved on leaving it for another block: said once as deleted, and the
    // blocks of the paragraph are read again, with none chosen.
    void blockDeletedElsewhere_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("shown");   // the block shown first, by its place
        QTest::addColumn<int>("deleted"); // the block deleted elsewhere, by its place
        QTest::newRow("choosing it") << QStringLiteral("choose") << 0 << 1;
        QTest::newRow("saving its variant") << QStringLiteral("save") << 1 << 1;
        QTest::newRow("saving its edit on leaving it") << QStringLiteral("leave") << 0 << 0;
    }

    // Rows: show block 0 and click the deleted block 1; show block 1, edit it, delete it and save;
    // show block 0, edit it, delete it and leave for block 1 answering Yes. The window finds the
    // deletion in each case.
    void blockDeletedElsewhere()
    {
        QFETCH(QString, how);
        QFETCH(int, shown);
        QFETCH(int, deleted);
        start();
        const QString para = QStringLiteral("1.1. Пояснительная записка");
        choose(para, shown);
        if (how != QLatin1String("choose"))
            type(QStringLiteral(" Правка."));
        QStringList left = blockCaptions();
        // left is the list of captions expected afterwards, without the deleted block.
        const QString gone = left.takeAt(deleted);
        // The row is deleted by the id the window holds for that place, behind the window's back.
        execSql(m_folder->tszFile(), QStringLiteral("delete from TSZ_TSZBLOCKS where ID = %1")
                                         .arg(frmTszMain->Blocks[size_t(deleted)]->ID));
        // Taken after the deletion, so only the window's own writes count as changes.
        const qw::test::DbSnapshot stored = snapshot();
        m_answer = QMessageBox::Yes;
        if (how == QLatin1String("save"))
            frmTszMain->actSaveVarData->trigger();
        else
            frmTszMain->grpTszBlocks->button(how == QLatin1String("choose") ? deleted : 1)->click();
        // Leaving asks first whether to save.
        if (how == QLatin1String("leave") && !m_prompts.isEmpty()) {
            QCOMPARE(m_prompts.takeFirst().text, QStringLiteral("Данные изменены, сохранить изменения?"));
        }
        // The message must say "удалено" and name the block: "1.1.2. Принципы и подходы к
        // формированию программы" cut at ". " gives "Принципы и подходы к формированию программы".
        qw::test::verifyToldOnce(m_prompts, {QStringLiteral("удалено"), gone.section(QStringLiteral(". "), 1)});
        if (QTest::currentTestFailed())
            return;
        // The single message is informational, the remaining buttons match left, no block is
        // current, no edit is pending and nothing was written.
        QCOMPARE(m_prompts[0].icon, QMessageBox::Information);
        QCOMPARE(blockCaptions(), left);
        QVERIFY(!frmTszMain->CurrentBlock());
        QVERIFY(!frmTszMain->Modified());
        const QStringList changes = snapshot().changes(stored);
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
    }

    void blockReportPreparedAndKept_data()
    {
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<int>("block");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("systems") << "1.1. Пояснительная записка" << 2
                                 << QStringList{"Образовательные системы школы", "Уровень образования"};
        QTest::newRow("subjects with their sections")
            << "1.2. Планируемые результаты освоения обучающимися основной образовательной программы" << 1
            << QStringList{"Учебные предметы и их разделы", "1. Русский язык", "4. Математика"};
        QTest::newRow("learning actions") << "2.1. Программа формирования универсальных учебных действий" << 1
                                          << QStringList{"1. Личностные универсальные учебные действия"};
    }

    // Preparing a block's report reads the model, shows the report with no message, stores it as
    // REPDATA with the block and disconnects the model again. Reading the paragraph again gives
    // back the same report and a change date.
    void blockReportPreparedAndKept()
    {
        QFETCH(QString, paragraph);
        QFETCH(int, block);
        QFETCH(QStringList, texts);
        start();
        choose(paragraph, block);
        const int id = frmTszMain->CurrentBlock()->ID;
        frmTszMain->actGetReportData->trigger();
        QVERIFY2(m_prompts.isEmpty(), m_prompts.isEmpty() ? "" : qPrintable(m_prompts.first().text));
        QVERIFY(frmTszMain->lbReportState->isHidden());
        const qw::PreparedReport& shown = frmTszMain->frxPreview2->report();
        QVERIFY(shown.pageCount() >= 1);
        for (const QString& t : texts)
            QVERIFY2(shown.pageText(0).contains(t), qPrintable(shown.pageText(0)));
        // Stored with the block, and the model is let go again.
        QVERIFY(!dmTszReports->dbReport.connected());
        QVERIFY(frmTszMain->Blocks[size_t(block)]->HasReportData);
        const QByteArray stored = columnBytes(m_folder->tszFile(), "TSZ_TSZBLOCKS", "REPDATA", id).toByteArray();
        // The stored bytes load into a report equal to the one shown.
        QCOMPARE(qw::PreparedReport::load(stored), shown);

        // Read back with the paragraph.
        choose(paragraph);
        const TTszBlockData* again = frmTszMain->Blocks[size_t(block)].get();
        QVERIFY(again->HasReportData);
        QVERIFY(again->RepChangeDate.isValid());
        QCOMPARE(qw::PreparedReport::load(again->ReportData), shown);
    }

    void blockReportWithoutTheModel()
    {
        // Without the model database, one connection message is shown, the page says why there is
        // no report, and nothing is stored.
        start(false);
        choose(QStringLiteral("1.1. Пояснительная записка"), 2);
        frmTszMain->actGetReportData->trigger();
        // The failed connection is reported, and the page says why there is no report.
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY(m_prompts[0].text.startsWith(QStringLiteral("Не могу подключиться к базе данных.")));
        QVERIFY(!frmTszMain->lbReportState->isHidden());
        QCOMPARE(frmTszMain->lbReportState->text(),
                 QStringLiteral("Отчет не подготовлен: нет соединения с базой данных КОРВЕЛ."));
        QCOMPARE(frmTszMain->frxPreview2->report().pageCount(), 0);
        QVERIFY(!frmTszMain->CurrentBlock()->HasReportData);
        QVERIFY(columnBytes(m_folder->tszFile(), "TSZ_TSZBLOCKS", "REPDATA", 203).isNull());
    }

    // Report form 3 is replaced with a template whose query updates KRV3_METAPROGRAMS. Preparing
    // must be refused with a message saying a report may only read data, and the model's NAME must
    // stay as it was.
    void blockReportCannotChangeTheModel()
    {
        start();
        // The template is bound as bytes to the parameter f.
        execSql(m_folder->tszFile(), QStringLiteral("update TSZ_REPFORMS set REPFORM = :f where ID = 3"),
                {{"f", QByteArray(kWritingTemplate)}});
        const QVariant before = execSql(m_folder->modelFile(), "select NAME from KRV3_METAPROGRAMS where ID = 1");
        choose(QStringLiteral("1.1. Пояснительная записка"), 2);
        frmTszMain->actGetReportData->trigger();
        QVERIFY(!frmTszMain->lbReportState->isHidden());
        QVERIFY2(frmTszMain->lbReportState->text().startsWith(QStringLiteral("Отчет не подготовлен: ")),
                 qPrintable(frmTszMain->lbReportState->text()));
        // A stored template that writes is refused before it runs.
        QVERIFY2(frmTszMain->lbReportState->text().contains(QStringLiteral("отчет может только читать данные")),
                 qPrintable(frmTszMain->lbReportState->text()));
        dmTszReports->dbReport.disconnect();
        const QVariant after = execSql(m_folder->modelFile(), "select NAME from KRV3_METAPROGRAMS where ID = 1");
        QCOMPARE(after, before);
        // NAME holds WIN1251 bytes, so it is compared against the encoded form of the text the
        // template would write.
        QVERIFY(after.toByteArray() != win1251(QStringLiteral("изменено")));
        QVERIFY(columnBytes(m_folder->tszFile(), "TSZ_TSZBLOCKS", "REPDATA", 203).isNull());
    }

    // 0 is written as "0", 4, 9 and 12 in Roman form, and 13 and -1 leave the string as it was.
    void romanNumeral_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << 0 << "0";
        QTest::newRow("4") << 4 << "IV";
        QTest::newRow("9") << 9 << "IX";
        QTest::newRow("12") << 12 << "XII";
        QTest::newRow("13 leaves the text") << 13 << "prev";
        QTest::newRow("-1 leaves the text") << -1 << "prev";
    }

    void romanNumeral()
    {
        QFETCH(int, n);
        // "prev" shows whether the call left the string untouched.
        QString s = QStringLiteral("prev");
        TdmTszData::RomanNumeral(n, s);
        QTEST(s, "expected");
    }
};

QTEST_MAIN(TestTszMain)
#include "tst_tessora_main.moc"
