// The explanatory-note editor on its own, as the curriculum and thematic-plan editors use
// it: a note in and out as RTF, the caption, what cancel and read-only leave alone, and the
// printout through the preview to a PDF.
#include "model/Krv3Planning.h"
#include "planning/Krv3PlanningInstall.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3Reports.h"
#include "model/TfrmKrv3Main.h"
#include "planning/TfrmPlanInfo.h"
#include "platform/report/ReportExporter.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPreviewDialog.h"
#include "platform/report/ReportPrinter.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichEditActions.h"
#include "platform/richtext/Rtf.h"
#include "platform/ui/Messages.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/OutsideProgram.h"
#include "tests/support/RecordPrompts.h"

#include <QAction>
#include <QApplication>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <functional>

namespace {

// An RTF note as a word processor would store it: a bold heading and a paragraph.
QByteArray rtfNote(const QString& heading, const QString& text)
{
    // Builds a two-paragraph document: the heading is written in a bold character format, and
    // insertBlock starts the second paragraph. The document is then serialised with qw::writeRtf,
    // so each test starts from real RTF bytes.
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(heading, bold);
    c.insertBlock();
    // The empty QTextCharFormat keeps the paragraph from taking on the heading's bold weight.
    // noteInAndOut checks only the first block for bold.
    c.insertText(text, QTextCharFormat());
    return qw::writeRtf(doc);
}

// Parses the RTF into a fresh document and returns its plain text, with paragraphs joined by
// newlines. So rtfNote("Было", "Текст записки") reads back as "Было\nТекст записки".
QString plain(const QByteArray& rtf)
{
    QTextDocument doc;
    qw::readRtf(rtf, &doc);
    return doc.toPlainText();
}

// Collects the text of every page in page order and drops empty lines. Comparisons of printed
// output therefore do not depend on blank lines in the layout.
QStringList lines(const qw::PreparedReport& r)
{
    QStringList out;
    for (int i = 0; i < r.pageCount(); ++i)
        out += r.pageText(i).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return out;
}

// Runs pdftotext with the same first and last page, so only that one page is extracted. Output
// goes to stdout ("-") as UTF-8, with a 60-second limit, and is decoded from UTF-8.
QString pdfPageText(const QString& pdf, int page)
{
    return QString::fromUtf8(qw::test::runOutside(QStringLiteral("pdftotext"),
                                                  {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                   QString::number(page), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                   pdf, QStringLiteral("-")},
                                                  60000)
                                 .output);
}

// Runs `inside` while the editor is shown, then leaves it with "Сохранить" or "Отмена".
bool editWith(QByteArray& note, const QString& caption, const QString& title, bool readOnly,
              const std::function<void(TfrmPlanInfo*)>& inside, bool save)
{
    // whenModalShown sets this when the editor appears, which lets the helper tell "never shown"
    // apart from "shown and cancelled".
    bool seen = false;
    qw::test::whenModalShown<TfrmPlanInfo>(
        [&](TfrmPlanInfo* f) {
            // The callback runs while Edit's modal loop is active. Everything the tests inspect or
            // type must happen here, before the button click ends the loop.
            inside(f);
            // The button is clicked only if the form is still visible, so a callback that has
            // already closed the editor is not clicked again.
            if (f->isVisible())
                (save ? f->btnOk : f->btnCancel)->click();
        },
        &seen);
    // Edit blocks until a button closes the editor; its bool says whether the note was handed
    // back. The note is passed by reference, so it is changed in place only when something is
    // taken.
    const bool taken = frmPlanInfo->Edit(note, caption, title, readOnly);
    // QVERIFY cannot be used here because it returns without a value. qFail records the failure,
    // and the helper still returns Edit's result.
    if (!seen)
        QTest::qFail("the editor did not show", __FILE__, __LINE__);
    return taken;
}

} // namespace

// Drives the single TfrmPlanInfo that CreateKrv3Forms makes, reached through the global
// frmPlanInfo. Each test opens it through editWith, once or several times.
class TestKrv3PlanInfo : public QObject {
    Q_OBJECT

    QList<qw::Prompt> m_prompts;

private slots:
    // The planning forms and commands come through the hooks korvel3 installs.
    void initTestCase() { InstallKrv3Planning(); }
    // Undoes InstallKrv3Planning so that later test programs in the same process do not inherit
    // the planning hooks.
    void cleanupTestCase() { Krv3Planning::Reset(); }

    void init()
    {
        // Messages shown during a test are recorded in m_prompts instead of waiting for an answer.
        // cleanup requires the list to be empty, so a test that expects a message must clear it.
        qw::test::recordPrompts(m_prompts);
        // Creating the main forms also creates frmPlanInfo, which init checks next.
        CreateKrv3Forms();
        QVERIFY(frmPlanInfo);
    }

    void cleanup()
    {
        // frmPlanInfo is destroyed along with the main form, and its global pointer becomes null,
        // as the next line checks.
        delete frmKrv3Main;
        QVERIFY(!frmPlanInfo);
        qw::Messages::setPromptHandler({});
        QVERIFY(m_prompts.isEmpty());
    }

    void noteInAndOut()
    {
        // The caption the form has before any Edit call.
        QCOMPARE(frmPlanInfo->windowTitle(), QStringLiteral("Пояснительная записка к плану"));
        QByteArray note =
            rtfNote(QStringLiteral("Пояснительная записка"), QStringLiteral("План составлен на основе программы."));
        QString shownCaption, shownText;
        bool headingBold = false;
        // A writable edit that is saved: the callback reads what is shown, then appends text at
        // the end of the last paragraph.
        const bool taken = editWith(
            note, QStringLiteral("Пояснительная записка: Математика, 1 класс"), QStringLiteral("Математика"), false,
            [&](TfrmPlanInfo* f) {
                shownCaption = f->windowTitle();
                shownText = f->reText->toPlainText();
                const QTextBlock heading = f->reText->document()->firstBlock();
                // Reads the weight of the first fragment in the first block, which is the heading
                // that rtfNote wrote in bold.
                headingBold = heading.begin().fragment().charFormat().fontWeight() >= QFont::Bold;
                QTextCursor c(f->reText->document());
                c.movePosition(QTextCursor::End);
                c.insertText(QStringLiteral(" Добавлено учителем."));
            },
            true);
        QCOMPARE(shownCaption, QStringLiteral("Пояснительная записка: Математика, 1 класс"));
        QCOMPARE(shownText, QStringLiteral("Пояснительная записка\nПлан составлен на основе программы."));
        QVERIFY(headingBold);
        QVERIFY(taken);
        // The edited note comes back as RTF, not plain text.
        QVERIFY(qw::looksLikeRtf(note));
        QCOMPARE(plain(note),
                 QStringLiteral("Пояснительная записка\nПлан составлен на основе программы. Добавлено учителем."));
        // Title keeps the value passed to Edit after the editor closes. valueEvent reads it
        // through the report.
        QCOMPARE(frmPlanInfo->Title, QStringLiteral("Математика"));
    }

    void whatTheCallerGetsBack_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("clearText");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("note");  // the caller's note afterwards, as plain text
        // The plain text of rtfNote("Было", "Текст записки"), which every row starts from.
        const QString before = QStringLiteral("Было\nТекст записки");
        QTest::newRow("saved") << false << false << true << true << QStringLiteral("Было\nТекст записки правка");
        QTest::newRow("cancelled after a change") << false << false << false << false << before;
        // Deleting all text and saving still counts as taken, and the note comes back empty.
        QTest::newRow("everything deleted and saved") << false << true << true << true << QString();
        // In read-only mode, "Сохранить" hands nothing back.
        QTest::newRow("read-only, saved") << true << false << true << false << before;
        QTest::newRow("read-only, cancelled") << true << false << false << false << before;
    }

    void whatTheCallerGetsBack()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, clearText);
        QFETCH(bool, save);
        QFETCH(bool, taken);
        QFETCH(QString, note);
        // The original bytes are kept so that a row that takes nothing can be compared byte for
        // byte.
        const QByteArray original = rtfNote(QStringLiteral("Было"), QStringLiteral("Текст записки"));
        QByteArray n = original;
        const bool result = editWith(
            n, QStringLiteral("Записка"), QStringLiteral("План"), readOnly,
            [&](TfrmPlanInfo* f) {
                QTextCursor c(f->reText->document());
                // Editing through a QTextCursor would bypass the widget's read-only state. The
                // lambda therefore edits only writable notes; readOnlyNote tests typing into a
                // read-only note with key clicks.
                if (clearText) {
                    c.select(QTextCursor::Document);
                    c.removeSelectedText();
                } else if (!readOnly) {
                    c.movePosition(QTextCursor::End);
                    c.insertText(QStringLiteral(" правка"));
                }
            },
            save);
        QCOMPARE(result, taken);
        if (!taken)
            QCOMPARE(n, original);  // byte for byte: nothing was written back
        else if (note.isEmpty())
            QVERIFY(n.isEmpty());  // no text left: an empty note, not an empty document
        else
            QCOMPARE(plain(n), note);
    }

    void readOnlyNote()
    {
        QByteArray note = rtfNote(QStringLiteral("Только чтение"), QStringLiteral("Утвержденный план"));
        // Each flag starts at the opposite of its expected value, so a callback that never ran
        // fails the checks.
        bool readOnly = false, fontEnabled = true, boldEnabled = true, printEnabled = false;
        QString afterTyping;
        QStringList printed;
        editWith(
            note, QStringLiteral("Записка"), QStringLiteral("Утвержденный план"), true,
            [&](TfrmPlanInfo* f) {
                readOnly = f->reText->isReadOnly();
                fontEnabled = f->FontEdit1->isEnabled();
                boldEnabled = f->reActions->action(qw::RichEditActions::Bold)->isEnabled();
                printEnabled = f->actPrint->isEnabled();
                // A typed letter and Delete must both leave a read-only text unchanged, as
                // afterTyping confirms.
                QTest::keyClick(f->reText, Qt::Key_X);
                QTest::keyClick(f->reText, Qt::Key_Delete);
                afterTyping = f->reText->toPlainText();
                // The report is prepared while the note is open, so it prints the shown text.
                printed = lines(f->PrepareReport());
            },
            true);
        QVERIFY(readOnly);
        QVERIFY(!fontEnabled);
        QVERIFY(!boldEnabled);
        QVERIFY(printEnabled);
        QCOMPARE(afterTyping, QStringLiteral("Только чтение\nУтвержденный план"));
        // The printed order is: the title, then the note's heading, then its paragraph, then the
        // page number.
        QCOMPARE(printed, (QStringList{"Утвержденный план", "Только чтение", "Утвержденный план", "стр.№ 1"}));

        // The next caller's note may be changed again.
        bool writable = false;
        // An empty note edited as writable and then cancelled. It shows that the read-only state
        // of the previous call does not carry over.
        QByteArray other;
        editWith(other, QStringLiteral("Записка"), QStringLiteral("План"), false,
                 [&](TfrmPlanInfo* f) { writable = !f->reText->isReadOnly() && f->FontEdit1->isEnabled(); }, false);
        QVERIFY(writable);
    }

    // A note stored with content the editor cannot read (a picture in a form it does not
    // show) opens read-only with a message, even for a caller that allows changes, and
    // "Сохранить" hands back nothing: the stored note stays byte for byte.
    void noteReadInPartStaysReadOnly()
    {
        // The exact stored bytes, with a picture group inside; the test compares the note against
        // them after "Сохранить".
        const QByteArray stored = "{\\rtf1\\ansi\\ansicpg1251 \\'e0{\\pict\\wmetafile8 0100090000}\\'e1}";
        QByteArray note = stored;
        bool readOnly = false, fontEnabled = true;
        const bool taken = editWith(
            note, QStringLiteral("Записка"), QStringLiteral("План"), false,
            [&](TfrmPlanInfo* f) {
                readOnly = f->reText->isReadOnly();
                fontEnabled = f->FontEdit1->isEnabled();
                // Typing and deleting must not change the note, because the editor has made it
                // read-only.
                QTest::keyClick(f->reText, Qt::Key_X);
                QTest::keyClick(f->reText, Qt::Key_Delete);
            },
            true);
        QVERIFY(readOnly);
        QVERIFY(!fontEnabled);
        QVERIFY(!taken);
        QCOMPARE(note, stored);
        // Exactly one message is expected, and it must mention pictures. The list is then cleared
        // so that cleanup's check for no messages passes.
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY2(m_prompts[0].text.contains(QStringLiteral("рисунки")), qPrintable(m_prompts[0].text));
        m_prompts.clear();
    }

    void earlierNotesDoNotLeak()
    {
        QByteArray first = rtfNote(QStringLiteral("План А"), QStringLiteral("Записка к плану А"));
        // The first note is opened and cancelled, only so that the editor has held a different
        // document before.
        editWith(first, QStringLiteral("Записка"), QStringLiteral("Тематический план А"), false, [](TfrmPlanInfo*) {},
                 false);

        // Undo in the next note neither brings back the one before nor empties this one.
        QByteArray second = rtfNote(QStringLiteral("План Б"), QStringLiteral("Записка к плану Б"));
        QString afterUndo;
        editWith(
            second, QStringLiteral("Записка"), QStringLiteral("Тематический план Б"), false,
            [&](TfrmPlanInfo* f) {
                // Undo straight after opening must leave the loaded text unchanged, so loading a
                // note is not an undo step.
                f->reText->undo();
                afterUndo = f->reText->toPlainText();
            },
            false);
        QCOMPARE(afterUndo, QStringLiteral("План Б\nЗаписка к плану Б"));

        // An empty note of another plan prints under its own title, with no text.
        QByteArray empty;
        QStringList printed;
        const bool taken = editWith(
            empty, QStringLiteral("Записка"), QStringLiteral("Тематический план В"), false,
            [&](TfrmPlanInfo* f) {
                // Undo on an empty note must not bring back text from an earlier note.
                f->reText->undo();
                printed = lines(f->PrepareReport());
            },
            true);
        // An empty note prints only the title and the page number.
        QCOMPARE(printed, (QStringList{"Тематический план В", "стр.№ 1"}));
        // "Сохранить" on a note left as it was takes nothing: the plan is not changed.
        QVERIFY(!taken);
        QVERIFY(empty.isEmpty());
    }

    void printedThroughThePreview()
    {
        // A note longer than a page, printed from the preview to a PDF.
        QTextDocument doc;
        QTextCursor c(&doc);
        // Eighty paragraphs numbered with two digits ("Абзац 01" … "Абзац 80"), enough to run past
        // one page.
        for (int i = 1; i <= 80; ++i) {
            if (i > 1)
                c.insertBlock();
            c.insertText(QStringLiteral("Абзац %1 пояснительной записки").arg(i, 2, 10, QLatin1Char('0')));
        }
        QByteArray note = qw::writeRtf(doc);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("note.pdf"));
        bool previewed = false;
        int pages = 0, jpegs = 0;
        editWith(
            note, QStringLiteral("Записка"), QStringLiteral("Пояснительная записка к учебному плану"), false,
            [&](TfrmPlanInfo* f) {
                // The preview is a second modal dialog, opened inside the editor's modal loop.
                // This handler runs while the preview is shown.
                qw::test::whenModalShown<qw::ReportPreviewDialog>(
                    [&](qw::ReportPreviewDialog* dlg) {
                        qw::ReportPreview* preview = dlg->preview();
                        pages = preview->report().pageCount();
                        for (const auto& e : preview->exporters())
                            jpegs += dynamic_cast<qw::JpegExporter*>(e.get()) != nullptr;
                        // The preview's print function is replaced by one that prints to a
                        // high-resolution PDF at pdf, so no printer or print dialog is involved.
                        preview->print = [&](const qw::PreparedReport& r) {
                            QPrinter printer(QPrinter::HighResolution);
                            printer.setOutputFormat(QPrinter::PdfFormat);
                            printer.setOutputFileName(pdf);
                            qw::printReport(r, printer);
                        };
                        preview->actPrint->trigger();
                        // Closing the preview returns control to the editor, and editWith then
                        // cancels it.
                        dlg->reject();
                    },
                    &previewed);
                // The editor's print command is what opens the preview dialog handled above.
                f->actPrint->trigger();
            },
            false);
        QVERIFY(previewed);
        // Eighty paragraphs must fill at least two pages.
        QVERIFY(pages >= 2);
        QCOMPARE(jpegs, 1);  // the program's export formats
        const QString first = pdfPageText(pdf, 1);
        const QString second = pdfPageText(pdf, 2);
        QVERIFY2(first.startsWith(QStringLiteral("Пояснительная записка к учебному плану")), qPrintable(first));
        QVERIFY(first.contains(QStringLiteral("Абзац 01 пояснительной записки")));
        QVERIFY(first.contains(QStringLiteral("стр.№ 1")));
        // The title is printed on the first page only; the second page carries just its own page
        // number.
        QVERIFY(!second.contains(QStringLiteral("Пояснительная записка к учебному плану")));  // the title once
        QVERIFY(second.contains(QStringLiteral("стр.№ 2")));
        // Pages one to three together must hold paragraphs 40 and 80, so text beyond the first
        // page is not lost.
        const QString all = first + second + pdfPageText(pdf, 3);
        for (int i : {40, 80})
            QVERIFY2(all.contains(QStringLiteral("Абзац %1 пояснительной записки").arg(i)),
                     qPrintable(QString::number(i)));
    }

    // The names the report asks the form for: "title" and "retext" are answered, and any other
    // name is refused.
    void valueEvent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("answered");
        QTest::newRow("title") << "title" << true;
        QTest::newRow("note") << "retext" << true;
        QTest::newRow("another name") << "varText1" << false;
    }

    void valueEvent()
    {
        QFETCH(QString, name);
        QFETCH(bool, answered);
        // Sets the form's state directly, without Edit, because only the value callback is under
        // test.
        frmPlanInfo->Title = QStringLiteral("Заголовок");
        frmPlanInfo->reText->setPlainText(QStringLiteral("Текст"));
        QVariant v;
        // The bool says whether the name was answered; v is read only in answered rows.
        QCOMPARE(frmPlanInfo->frxReport1GetValue(name, v), answered);
        if (name == QLatin1String("retext")) {
            // "retext" yields the note as RTF bytes, not as plain text.
            QVERIFY(qw::looksLikeRtf(v.toByteArray()));
            QCOMPARE(plain(v.toByteArray()), QStringLiteral("Текст"));
        } else if (answered) {
            QCOMPARE(v.toString(), QStringLiteral("Заголовок"));
        }
    }
};

int main(int argc, char** argv)
{
    // The editor and preview are widgets, so a QApplication must exist before the tests run.
    QApplication app(argc, argv);
    TestKrv3PlanInfo test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_krv3_planinfo.moc"
