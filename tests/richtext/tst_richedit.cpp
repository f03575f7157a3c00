/*
 * Qt Test cases for RichEdit and the RichEditActions group that drives it. They cover loading and
 * saving RTF, the hasText check, appending lines, inserting RTF over a selection, typing beside
 * footnote marks, list numbering, selection fonts, clipboard mime data, read-only mode, timing of
 * large loads and long words, and how actions follow the caret and keyboard focus. Shared helpers
 * are the kSample document, the Window fixture that shows a real active window so focus changes
 * reach the actions, ExposedEdit for the protected clipboard hooks, and formatAt for reading
 * character formats. Qt Test calls init before each test function to install prompt recording and
 * cleanup after it to remove the handler. runTestRichEdit runs the whole class through
 * QTest::qExec.
 */
#include "DocDump.h"

#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichEditActions.h"

#include "tests/support/RecordPrompts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>

#include <algorithm>
#include <QTest>
#include <QTextBlock>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextList>
#include <QVBoxLayout>

#include <memory>

using qw::RichEdit;
using qw::RichEditActions;

namespace {

// Three paragraphs that several tests index into. Block 0 is centred, bold and at \fs28, which is
// 14 pt because RTF gives font sizes in half-points. Block 1 has a run that uses colour-table
// entry 1 and is italic. Block 2 is a bulleted list paragraph declared through \pn. selectionFont,
// checkedStatesFollowCaret and fontAction read positions inside these blocks, so changing the
// sample means rechecking their offsets.
const QByteArray kSample = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Tahoma;}}"
                           "{\\colortbl ;\\red255\\green0\\blue0;}"
                           "\\pard\\qc\\f0\\fs28 {\\b \\'c7\\'e0\\'e3\\'ee\\'eb\\'ee\\'e2\\'ee\\'ea}\\par"
                           "\\pard\\f0\\fs20 \\'d2\\'e5\\'ea\\'f1\\'f2 {\\cf1\\i \\'ea\\'f0\\'e0\\'f1\\'ed\\'fb\\'e9}\\par"
                           "{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}\\fi-360\\li360 \\'ef\\'f3\\'ed\\'ea\\'f2\\par"
                           "}";

// A window with two rich edits and a line edit, shown and active, so that
// focus moves as it does for a user.
struct Window {
    // Owner of every child: the layout reparents the three editors to it, and the actions are
    // created with it as parent, so they all go away with the Window.
    QWidget widget;
    RichEdit* edit;
    RichEdit* other;
    QLineEdit* line;
    RichEditActions* actions;

    Window()
    {
        // Building the layout on the widget is what makes the widgets added below its children.
        auto* layout = new QVBoxLayout(&widget);
        edit = new RichEdit;
        edit->setObjectName(QStringLiteral("reText1"));
        other = new RichEdit;
        other->setObjectName(QStringLiteral("reText2"));
        line = new QLineEdit;
        layout->addWidget(edit);
        layout->addWidget(other);
        layout->addWidget(line);
        // Parented to the widget only, with no explicit editor; the group takes its target from
        // keyboard focus, which the tests move with focus().
        actions = new RichEditActions(&widget);
        widget.resize(400, 400);
        widget.show();
        // The window must be active before setFocus has any effect. The wait's result is ignored,
        // so a window that never activates shows up later as failed focus checks.
        QApplication::setActiveWindow(&widget);
        (void)QTest::qWaitForWindowActive(&widget);
        // Starts every test with the first edit as the actions' target.
        focus(edit);
    }

    void focus(QWidget* w)
    {
        w->setFocus();
        // Delivers the focus-change events first, so updateActions sees the new focus widget and
        // not the old one.
        QApplication::processEvents();
        actions->updateActions();
    }

    QAction* act(RichEditActions::Kind k) const { return actions->action(k); }

    // Selects `length` characters from `from` in the first edit.
    void select(int from, int length)
    {
        // The anchor goes to from and the position to from + length. For example, select(5, 5) on
        // "одно слово" covers "слово", and a length of 0 leaves a bare caret with nothing
        // selected.
        QTextCursor c = edit->textCursor();
        c.setPosition(from);
        c.setPosition(from + length, QTextCursor::KeepAnchor);
        edit->setTextCursor(c);
        // Refreshes the enabled and checked states straight away, so the assertions that follow
        // read states that match this selection.
        actions->updateActions();
    }
};

// The clipboard hooks, reachable from the test.
class ExposedEdit : public RichEdit {
public:
    using RichEdit::canInsertFromMimeData;
    using RichEdit::createMimeDataFromSelection;
    using RichEdit::insertFromMimeData;
};

// A cursor without a selection reports the format of the character just before pos. So
// formatAt(edit, 1) describes the first character, and formatAt(edit, 7) describes the character
// at index 6.
QTextCharFormat formatAt(const QTextEdit* edit, int pos)
{
    QTextCursor c(edit->document());
    c.setPosition(pos);
    return c.charFormat();
}

} // namespace

class TestRichEdit : public QObject {
    Q_OBJECT

    QList<qw::Prompt> m_prompts;

private slots:
    void init() { qw::test::recordPrompts(m_prompts); }
    // Installs an empty handler so prompts raised after this test are no longer recorded into
    // m_prompts.
    void cleanup() { qw::Messages::setPromptHandler({}); }
    void loadAndSave();
    void loadNonRtfAsPlainText();
    void loadDamagedShowsWhatWasRead();
    void hasText_data();
    void hasText();
    void appendLine();
    void appendAfterLoadedText();
    void insertRtfReplacesSelection();
    void typingBesideANoteStaysText_data();
    void typingBesideANoteStaysText();
    void numberingOff();
    void selectionFont();
    void clipboardCarriesRtf();
    void readOnly();
    void largeDocumentLoadsFast();
    void longUnbrokenWordShownInLinearTime_data();
    void longUnbrokenWordShownInLinearTime();

    void actionNames();
    void formatActions_data();
    void formatActions();
    void alignmentActions_data();
    void alignmentActions();
    void bulletsToggle();
    void checkedStatesFollowCaret();
    void editActionStates();
    void editActionsAct();
    void actionsFollowFocus();
    void fontAction_data();
    void fontAction();
};

void TestRichEdit::loadAndSave()
{
    RichEdit edit;
    QString error;
    // On failure the error text the loader filled in is printed with the message.
    QVERIFY2(edit.loadRtf(kSample, &error), qPrintable(error));
    QCOMPARE(blockTexts(*edit.document()), QStringLiteral("Заголовок\nТекст красный\nпункт\n"));
    // A load counts as a fresh document: it is not marked modified, it leaves no undo step, and
    // the caret is at the start.
    QVERIFY(!edit.document()->isModified());
    QVERIFY(!edit.document()->isUndoAvailable());
    QCOMPARE(edit.textCursor().position(), 0);

    RichEdit again;
    QVERIFY(again.loadRtf(edit.saveRtf()));
    // Comparing full dumps rather than plain text means formatting, not only characters, has to
    // survive a save and a reload.
    QCOMPARE(dumpDocument(*again.document()), dumpDocument(*edit.document()));
}

void TestRichEdit::loadNonRtfAsPlainText()
{
    RichEdit edit;
    // Input without an RTF header is still accepted and shown as plain text. The CR LF pair
    // becomes a single line break, as the expected "\nmir" shows.
    QVERIFY(edit.loadRtf(QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2\r\nmir")));
    QCOMPARE(edit.toPlainText(), QStringLiteral("Привет\nmir"));
    // Empty input also succeeds and leaves the control with no text.
    QVERIFY(edit.loadRtf(QByteArray()));
    QVERIFY(!edit.hasText());
}

void TestRichEdit::loadDamagedShowsWhatWasRead()
{
    RichEdit edit;
    QString error;
    // The groups are never closed, so the load fails and reports an error, yet the characters read
    // before the end stay in the control.
    QVERIFY(!edit.loadRtf("{\\rtf1 {\\b \\'e0\\'e1", &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(edit.toPlainText(), QStringLiteral("аб"));
}

void TestRichEdit::hasText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<bool>("expected");
    // Paragraph marks and empty table cells do not count as text, but a blank does.
    QTest::newRow("empty document") << QByteArray("{\\rtf1}") << false;
    QTest::newRow("paragraph marks only") << QByteArray("{\\rtf1\\par\\par\\par}") << false;
    QTest::newRow("a blank") << QByteArray("{\\rtf1  }") << true;
    QTest::newRow("text after empty lines") << QByteArray("{\\rtf1\\par\\par x}") << true;
    QTest::newRow("empty table cells") << QByteArray("{\\rtf1\\trowd\\cellx100\\intbl\\cell\\row}") << false;
}

void TestRichEdit::hasText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(bool, expected);
    RichEdit edit;
    // The load result is ignored; only hasText is compared.
    edit.loadRtf(rtf);
    QCOMPARE(edit.hasText(), expected);
}

void TestRichEdit::appendLine()
{
    RichEdit edit;
    QTextCharFormat heading;
    heading.setFontFamilies({QStringLiteral("Times New Roman")});
    heading.setFontPointSize(16);
    heading.setFontWeight(QFont::Bold);
    heading.setFontItalic(true);
    // Sets only the size and the colour, so checking the second line's weight and italic shows
    // that nothing carries over from the heading's format.
    QTextCharFormat blue;
    blue.setFontPointSize(12);
    blue.setForeground(QColor(0, 0, 255));

    edit.appendLine(QStringLiteral("Математика"), heading);
    edit.appendLine(QStringLiteral("1.1 (Ш) Числа"), blue);
    // The default-format overload; an empty string still adds its own empty paragraph.
    edit.appendLine(QString());
    edit.appendLine(QStringLiteral("после пустой"));
    // Each line is a paragraph of its own, an empty line stays, the control
    // ends with an empty paragraph.
    QCOMPARE(blockTexts(*edit.document()),
             QStringLiteral("Математика\n1.1 (Ш) Числа\n\nпосле пустой\n"));
    const QTextCharFormat first = formatAt(&edit, 1);
    QCOMPARE(first.fontWeight(), int(QFont::Bold));
    QVERIFY(first.fontItalic());
    QCOMPARE(first.fontPointSize(), 16.0);
    // Start of paragraph 1 plus one, so formatAt reads that line's first character.
    const int second = edit.document()->findBlockByNumber(1).position() + 1;
    QCOMPARE(formatAt(&edit, second).foreground().color(), QColor(0, 0, 255));
    QCOMPARE(formatAt(&edit, second).fontPointSize(), 12.0);
    QVERIFY(formatAt(&edit, second).fontWeight() <= QFont::Normal); // nothing of the heading's format
    QVERIFY(!formatAt(&edit, second).fontItalic());
    // Unlike a load, appending counts as an edit.
    QVERIFY(edit.document()->isModified());
}

void TestRichEdit::appendAfterLoadedText()
{
    RichEdit edit;
    edit.loadRtf("{\\rtf1 \\'e0}");
    edit.appendLine(QStringLiteral("б"));
    // The appended line starts a new paragraph instead of joining the loaded paragraph.
    QCOMPARE(blockTexts(*edit.document()), QStringLiteral("а\nб\n"));
}

void TestRichEdit::insertRtfReplacesSelection()
{
    RichEdit edit;
    edit.setPlainText(QStringLiteral("один два три"));
    QTextCursor c = edit.textCursor();
    // Positions 5 to 8 cover "два" in "один два три".
    c.setPosition(5);
    c.setPosition(8, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
    QVERIFY(edit.insertRtf("{\\rtf1{\\i \\'f7\\'e5\\'f2\\'fb\\'f0\\'e5}}"));
    // The six inserted characters take positions 5 to 10. formatAt(7) reads index 6, inside the
    // italic run, and formatAt(13) reads index 12 in "три", which shows the italic style stops at
    // the end of the insert.
    QCOMPARE(edit.toPlainText(), QStringLiteral("один четыре три"));
    QVERIFY(formatAt(&edit, 7).fontItalic());
    QVERIFY(!formatAt(&edit, 13).fontItalic());
    // The caret ends right after the inserted text: 5 + 6 = 11.
    QCOMPARE(edit.textCursor().position(), 11);
}

void TestRichEdit::typingBesideANoteStaysText_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("typed");
    // "a1 note" then "b": the mark "1" numbered by the word processor, its note after it.
    QTest::newRow("right after the mark") << 2 << QStringLiteral("a1x note\nb");
    QTest::newRow("at the end of the note") << 7 << QStringLiteral("a1 notex\nb");
}

// What is typed beside a note's mark or at the end of its text is the user's own text: it
// neither turns into the mark the word processor numbers (and is lost when saved) nor
// slips into the note.
void TestRichEdit::typingBesideANoteStaysText()
{
    QFETCH(int, at);
    QFETCH(QString, typed);
    RichEdit edit;
    // The \chftn mark in the body and the footnote destination are both shown inline, which gives
    // "a1 note" on the first line.
    QVERIFY(edit.loadRtf("{\\rtf1 a{\\super\\chftn}{\\*\\footnote\\pard\\plain{\\super\\chftn} note}\\par b}"));
    QCOMPARE(edit.toPlainText(), QStringLiteral("a1 note\nb"));
    QTextCursor c = edit.textCursor();
    c.setPosition(at);
    edit.setTextCursor(c);
    QTest::keyClicks(&edit, QStringLiteral("x"));
    QCOMPARE(edit.toPlainText(), typed);
    // formatAt(at + 1) reads the typed character itself, which must carry neither the note-mark
    // nor the note-text property.
    QVERIFY(!formatAt(&edit, at + 1).hasProperty(qw::RtfNoteMarkProperty));
    QVERIFY(!formatAt(&edit, at + 1).hasProperty(qw::RtfNoteTextProperty));
    RichEdit again;
    // After a save and a reload the x is still there, so it was not stored as part of the numbered
    // mark.
    QVERIFY(again.loadRtf(edit.saveRtf()));
    QCOMPARE(again.toPlainText(), typed);
}

void TestRichEdit::numberingOff()
{
    RichEdit edit;
    edit.loadRtf(kSample);
    // Block 2 is the sample's bulleted paragraph.
    QTextCursor c(edit.document()->findBlockByNumber(2));
    edit.setTextCursor(c);
    QVERIFY(edit.textCursor().currentList());
    edit.setNumberingOff();
    QVERIFY(!edit.textCursor().currentList());
    // Numbering is removed but the paragraph text stays.
    QCOMPARE(edit.document()->findBlockByNumber(2).text(), QStringLiteral("пункт"));
}

void TestRichEdit::selectionFont()
{
    RichEdit edit;
    edit.loadRtf(kSample);
    QTextCursor c(edit.document());
    // A caret with no selection at offset 2 of the heading reports the heading's format: 14 pt and
    // bold.
    c.setPosition(2);
    edit.setTextCursor(c);
    QFont f = edit.selectionFont();
    QCOMPARE(f.family(), QStringLiteral("Tahoma"));
    QCOMPARE(f.pointSizeF(), 14.0);
    QVERIFY(f.bold());

    c.setPosition(0);
    c.setPosition(4, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
    f.setFamily(QStringLiteral("Arial"));
    f.setPointSize(20);
    f.setBold(false);
    f.setUnderline(true);
    // The whole QFont is applied to positions 0 to 4, so boldness is cleared and underline is
    // added along with the family and size.
    edit.setSelectionFont(f);
    const QTextCharFormat cf = formatAt(&edit, 2);
    QCOMPARE(cf.font().family(), QStringLiteral("Arial"));
    QCOMPARE(cf.fontPointSize(), 20.0);
    QVERIFY(cf.fontUnderline());
    QVERIFY(cf.fontWeight() <= QFont::Normal);
    // formatAt(6) reads index 5, past the selection, so it still has the heading's bold weight.
    QVERIFY(formatAt(&edit, 6).fontWeight() == QFont::Bold); // outside the selection
}

void TestRichEdit::clipboardCarriesRtf()
{
    ExposedEdit source;
    source.loadRtf(kSample);
    QTextCursor c(source.document());
    c.setPosition(0);
    // Nine characters cover the whole heading line.
    c.setPosition(9, QTextCursor::KeepAnchor);
    source.setTextCursor(c);
    // The offscreen clipboard keeps no custom formats: the mime data is
    // taken where copy() would hand it over.
    std::unique_ptr<QMimeData> data(source.createMimeDataFromSelection());
    QVERIFY(data);
    QVERIFY(data->hasHtml());
    QCOMPARE(data->text(), QStringLiteral("Заголовок"));
    QVERIFY(data->data(RichEdit::RtfMimeType).startsWith("{\\rtf1"));
    // Both RTF mime types carry the same bytes, so a reader that asks for either one gets
    // identical data.
    QCOMPARE(data->data(RichEdit::RtfMimeTypeAlt), data->data(RichEdit::RtfMimeType));

    // Pasting RTF keeps its formatting, and RTF wins over HTML.
    ExposedEdit target;
    target.setPlainText(QStringLiteral("[]"));
    QTextCursor t = target.textCursor();
    // The caret sits between the brackets, so the paste has to land inside them.
    t.setPosition(1);
    target.setTextCursor(t);
    QMimeData mime;
    mime.setHtml(QStringLiteral("<b>html</b>"));
    mime.setText(QStringLiteral("plain"));
    mime.setData(RichEdit::RtfMimeType, data->data(RichEdit::RtfMimeType));
    // The mime data offers HTML, plain text and RTF together.
    QVERIFY(target.canInsertFromMimeData(&mime));
    target.insertFromMimeData(&mime);
    QCOMPARE(target.toPlainText(), QStringLiteral("[Заголовок]"));
    // Index 2 is inside the pasted heading, which kept both the bold weight and the sample's font.
    QCOMPARE(formatAt(&target, 3).fontWeight(), int(QFont::Bold));
    QCOMPARE(formatAt(&target, 3).font().family(), QStringLiteral("Tahoma"));
}

void TestRichEdit::readOnly()
{
    Window w;
    w.edit->loadRtf(kSample);
    w.edit->setReadOnly(true);
    // Focus is set again after switching to read-only, so the actions refresh their states for a
    // read-only target.
    w.focus(w.edit);
    const QString before = w.edit->toPlainText();
    QTest::keyClicks(w.edit, QStringLiteral("xyz"));
    QCOMPARE(w.edit->toPlainText(), before);
    w.select(0, 4);
    // Bold, Cut and Delete are triggered while disabled, and none of them changes the text or its
    // format.
    w.act(RichEditActions::Bold)->trigger();
    w.act(RichEditActions::Cut)->trigger();
    w.act(RichEditActions::Delete)->trigger();
    QCOMPARE(w.edit->toPlainText(), before);
    // Index 1 keeps the heading's bold weight; the Bold trigger did not toggle it off.
    QCOMPARE(formatAt(w.edit, 2).fontWeight(), int(QFont::Bold));
    // Copy does not modify anything, so it stays available on a selection while the control is
    // read-only.
    QVERIFY(w.act(RichEditActions::Copy)->isEnabled());
    QVERIFY(!w.act(RichEditActions::Paste)->isEnabled());
    QVERIFY(!w.act(RichEditActions::Bold)->isEnabled());
}

void TestRichEdit::largeDocumentLoadsFast()
{
    const auto document = [](int size) {
        QByteArray data = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}\\f0 ";
        // Whole lines are added until the size is reached, so the result can overshoot the
        // requested size by up to one line.
        while (data.size() < size)
            data += "\\'d2\\'e5\\'ea\\'f1\\'f2 {\\b \\'e6\\'e8\\'f0\\'ed\\'fb\\'e9} and latin words to fill the line\\par\r\n";
        data += "}";
        return data;
    };
    // Milliseconds to load data into a fresh control and lay it out.
    const auto load = [](const QByteArray& data) -> qint64 {
        // A new window for each load keeps the second measurement from reusing the first one's
        // layout.
        Window w;
        QElapsedTimer timer;
        timer.start();
        // A load that fails returns -1, which the check at the end rejects.
        if (!w.edit->loadRtf(data))
            return -1;
        QApplication::processEvents();
        return timer.elapsed();
    };
    // Four times the text may take at most twelve times as long; comparing two loads on the
    // same machine holds on a slow or busy one, where a fixed budget would not.
    const qint64 small = load(document(1024 * 1024));
    const qint64 large = load(document(4 * 1024 * 1024));
    qInfo("rich edit loaded 1 MB in %lld ms, 4 MB in %lld ms", qlonglong(small), qlonglong(large));
    QVERIFY(small >= 0 && large >= 0);
    // The small time is raised to at least 100 ms before the ratio is applied. If the small load
    // takes 20 ms, the large one may take up to 12 × 100 = 1200 ms, which stops timer noise on
    // tiny times from failing the test.
    QVERIFY2(large <= 12 * std::max<qint64>(small, 100), qPrintable(QStringLiteral("%1 ms against %2 ms").arg(large).arg(small)));
}

void TestRichEdit::longUnbrokenWordShownInLinearTime_data()
{
    QTest::addColumn<QByteArray>("unit"); // repeated to the length of the word, as RTF
    QTest::addColumn<QString>("shown");   // the same as the edit holds it
    QTest::newRow("letters") << QByteArray("\\'e0\\'e1\\'e2\\'e3\\'e4") << QStringLiteral("абвгд");
    // The expected string is one letter followed by a pair of UTF-16 units, so shown.size() is 3
    // for this row and 5 for the letters row.
    QTest::newRow("characters beyond the basic plane") << QByteArray("z\\u-10187?\\u-9216?")
                                                       << QStringLiteral("z\U0001D400");
}

// A word without a place to break, shown in an edit a few words wide: twice the word takes
// at most three times as long to show (the best of three each), and the text the edit
// holds and saves is the word as it was.
void TestRichEdit::longUnbrokenWordShownInLinearTime()
{
    QFETCH(QByteArray, unit);
    QFETCH(QString, shown);
    const auto show = [&](int length, QString* text, QByteArray* saved) {
        // Rounds down to whole units. For the letters row this gives 100000 / 5 = 20000 repeats;
        // for the other row it gives 33333 repeats, or 99999 UTF-16 units.
        const int units = length / int(shown.size());
        const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251 " + unit.repeated(units) + "}";
        qint64 best = -1;
        for (int i = 0; i < 3; ++i) {
            Window w;
            // A narrow window makes the word far wider than the edit, so the layout must handle a
            // word with no place to break.
            w.widget.resize(300, 300);
            QElapsedTimer timer;
            timer.start();
            w.edit->loadRtf(rtf);
            QApplication::processEvents();
            (void)w.edit->document()->documentLayout()->documentSize();
            // Keeps the fastest of the three runs, so one slow run caused by the machine does not
            // decide the result.
            best = best < 0 ? timer.elapsed() : std::min(best, timer.elapsed());
            // The text and the saved RTF are overwritten on each run, so the values from the last
            // run are the ones returned.
            if (text)
                *text = w.edit->toPlainText();
            if (saved)
                *saved = w.edit->saveRtf();
        }
        return best;
    };
    QString text;
    QByteArray saved;
    const qint64 smallMs = show(100000, nullptr, nullptr);
    const qint64 largeMs = show(200000, &text, &saved);
    qInfo("showed 100000 characters in %lld ms, 200000 in %lld ms", qlonglong(smallMs), qlonglong(largeMs));
    // The small time is floored at 250 ms. For example, with 80 ms measured, the large run may
    // take up to 750 ms.
    QVERIFY2(largeMs <= 3 * std::max<qint64>(smallMs, 250),
             qPrintable(QStringLiteral("%1 ms against %2 ms").arg(largeMs).arg(smallMs)));
    // Built with the same rounding as show(), so for the three-unit row it has 66666 repeats and
    // 199998 units, matching what was loaded.
    const QString word = shown.repeated(200000 / shown.size());
    QCOMPARE(text, word);
    QTextDocument back;
    // The saved RTF is read back with qw::readRtf into a bare QTextDocument, outside any RichEdit.
    QVERIFY(qw::readRtf(saved, &back));
    QCOMPARE(back.toPlainText(), word);
}

void TestRichEdit::actionNames()
{
    Window w;
    const QStringList expected = {
        QStringLiteral("Отменить"), QStringLiteral("Вырезать"), QStringLiteral("Копировать"),
        QStringLiteral("Вставить"), QStringLiteral("Удалить"), QStringLiteral("Выделить все"),
        QStringLiteral("Жирный"), QStringLiteral("Курсив"), QStringLiteral("Подчеркнутый"),
        QStringLiteral("Зачеркнутый"), QStringLiteral("По левому краю"), QStringLiteral("Выравнивание по центру"),
        QStringLiteral("Выравнивание по правому краю"), QStringLiteral("Список"), QStringLiteral("Выбор шрифта")};
    QStringList texts;
    // The order of actions() has to match the expected list of fifteen labels.
    for (QAction* a : w.actions->actions())
        texts << a->text();
    QCOMPARE(texts, expected);
    // The Font action has its own object name, and Undo carries the standard undo shortcut.
    QCOMPARE(w.act(RichEditActions::Font)->objectName(), QStringLiteral("FontEdit1"));
    QCOMPARE(w.act(RichEditActions::Undo)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
}

void TestRichEdit::formatActions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("property");
    QTest::newRow("bold") << int(RichEditActions::Bold) << int(QTextFormat::FontWeight);
    QTest::newRow("italic") << int(RichEditActions::Italic) << int(QTextFormat::FontItalic);
    QTest::newRow("underline") << int(RichEditActions::Underline) << int(QTextFormat::TextUnderlineStyle);
    QTest::newRow("strike out") << int(RichEditActions::StrikeOut) << int(QTextFormat::FontStrikeOut);
}

void TestRichEdit::formatActions()
{
    QFETCH(int, kind);
    QFETCH(int, property);
    Window w;
    w.edit->setPlainText(QStringLiteral("одно слово"));
    auto isOn = [&](int pos) {
        const QTextCharFormat f = formatAt(w.edit, pos);
        // Weight is a number, so anything heavier than Medium counts as bold.
        if (property == QTextFormat::FontWeight)
            return f.fontWeight() > QFont::Medium;
        // Underline is stored as an underline style rather than as a flag, so it is read through
        // fontUnderline.
        if (property == QTextFormat::TextUnderlineStyle)
            return f.fontUnderline();
        return f.boolProperty(property);
    };
    QAction* a = w.act(RichEditActions::Kind(kind));
    // Selects the second word. isOn(7) reads index 6 inside it, and isOn(2) reads index 1 in the
    // untouched first word.
    w.select(5, 5);
    QVERIFY(a->isEnabled());
    QVERIFY(!a->isChecked());
    a->trigger();
    QVERIFY(isOn(7));
    QVERIFY(!isOn(2));
    QVERIFY(a->isChecked());
    // A second trigger switches the format off again and unchecks the action, so each of these
    // actions acts as a toggle.
    a->trigger();
    QVERIFY(!isOn(7));
    QVERIFY(!a->isChecked());
}

void TestRichEdit::alignmentActions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("alignment");
    QTest::newRow("centre") << int(RichEditActions::AlignCenter) << int(Qt::AlignHCenter);
    QTest::newRow("right") << int(RichEditActions::AlignRight) << int(Qt::AlignRight);
    QTest::newRow("left") << int(RichEditActions::AlignLeft) << int(Qt::AlignLeft);
}

void TestRichEdit::alignmentActions()
{
    QFETCH(int, kind);
    QFETCH(int, alignment);
    Window w;
    w.edit->setPlainText(QStringLiteral("а\nб\nв"));
    w.edit->setAlignment(Qt::AlignJustify); // only the first paragraph
    auto align = [&](int n) {
        // Only the horizontal bits are compared, so vertical alignment flags cannot affect the
        // result.
        return int(w.edit->document()->findBlockByNumber(n).blockFormat().alignment() & Qt::AlignHorizontal_Mask);
    };
    // The third paragraph's alignment is recorded before the action, so the test can show it is
    // left alone.
    const int third = align(2);
    // Positions 0 to 3 span "а", the paragraph break and "б", which touches the first two
    // paragraphs.
    w.select(0, 3); // the first two
    w.act(RichEditActions::Kind(kind))->trigger();
    QCOMPARE(align(0), alignment);
    QCOMPARE(align(1), alignment);
    QCOMPARE(align(2), third);
    // Exactly one of the three alignment actions is checked: the one just triggered.
    for (auto k : {RichEditActions::AlignLeft, RichEditActions::AlignCenter, RichEditActions::AlignRight})
        QCOMPARE(w.act(k)->isChecked(), k == kind);
}

void TestRichEdit::bulletsToggle()
{
    Window w;
    w.edit->setPlainText(QStringLiteral("а\nб\nв"));
    QAction* bullets = w.act(RichEditActions::Bullets);
    w.select(0, 3);
    bullets->trigger();
    // Both selected paragraphs join a single disc-style list, and the third paragraph stays
    // outside it.
    QTextList* list = w.edit->document()->findBlockByNumber(0).textList();
    QVERIFY(list);
    QCOMPARE(list->format().style(), QTextListFormat::ListDisc);
    QCOMPARE(w.edit->document()->findBlockByNumber(1).textList(), list);
    QVERIFY(!w.edit->document()->findBlockByNumber(2).textList());
    QVERIFY(bullets->isChecked());
    // Triggering again takes both paragraphs out of the list and unchecks the action.
    bullets->trigger();
    QVERIFY(!w.edit->document()->findBlockByNumber(0).textList());
    QVERIFY(!w.edit->document()->findBlockByNumber(1).textList());
    QVERIFY(!bullets->isChecked());
}

void TestRichEdit::checkedStatesFollowCaret()
{
    Window w;
    w.edit->loadRtf(kSample);
    w.focus(w.edit);
    auto caret = [&](int block, int offset) {
        QTextCursor c(w.edit->document()->findBlockByNumber(block));
        // Moves the caret offset characters into the given block, so the states follow the
        // character just before the caret.
        c.setPosition(c.position() + offset);
        w.edit->setTextCursor(c); // the edit's signals update the actions
    };
    caret(0, 3);
    QVERIFY(w.act(RichEditActions::Bold)->isChecked());
    QVERIFY(w.act(RichEditActions::AlignCenter)->isChecked());
    QVERIFY(!w.act(RichEditActions::AlignLeft)->isChecked());
    // Offset 9 in "Текст красный" reads index 8, inside the italic run.
    caret(1, 9);
    QVERIFY(!w.act(RichEditActions::Bold)->isChecked());
    QVERIFY(w.act(RichEditActions::Italic)->isChecked());
    QVERIFY(w.act(RichEditActions::AlignLeft)->isChecked());
    QVERIFY(!w.act(RichEditActions::Bullets)->isChecked());
    // Block 2 is the list paragraph, which is why Bullets becomes checked.
    caret(2, 2);
    QVERIFY(w.act(RichEditActions::Bullets)->isChecked());
}

void TestRichEdit::editActionStates()
{
    Window w;
    w.edit->setPlainText(QStringLiteral("текст"));
    w.focus(w.edit);
    // An empty selection disables Cut, Copy and Delete but not Select All. Undo stays off until
    // something has been typed.
    w.select(0, 0);
    QVERIFY(!w.act(RichEditActions::Cut)->isEnabled());
    QVERIFY(!w.act(RichEditActions::Copy)->isEnabled());
    QVERIFY(!w.act(RichEditActions::Delete)->isEnabled());
    QVERIFY(w.act(RichEditActions::SelectAll)->isEnabled());
    QVERIFY(!w.act(RichEditActions::Undo)->isEnabled());
    w.select(0, 2);
    QVERIFY(w.act(RichEditActions::Cut)->isEnabled());
    QVERIFY(w.act(RichEditActions::Copy)->isEnabled());
    QVERIFY(w.act(RichEditActions::Delete)->isEnabled());
    // Typing over the selection creates the first undo step, which enables Undo.
    QTest::keyClicks(w.edit, QStringLiteral("x"));
    QVERIFY(w.act(RichEditActions::Undo)->isEnabled());
}

void TestRichEdit::editActionsAct()
{
    Window w;
    w.edit->setPlainText(QStringLiteral("abcdef"));
    w.focus(w.edit);
    w.select(0, 2);
    // Removes "ab" and puts it on the clipboard, which the Paste below relies on.
    w.act(RichEditActions::Cut)->trigger();
    QCOMPARE(w.edit->toPlainText(), QStringLiteral("cdef"));
    // Position 4 is the end of "cdef", so the paste appends "ab" there.
    w.select(4, 0);
    w.act(RichEditActions::Paste)->trigger();
    QCOMPARE(w.edit->toPlainText(), QStringLiteral("cdefab"));
    w.select(0, 1);
    // Deleting "c" leaves "defab", and Undo then brings back "cdefab".
    w.act(RichEditActions::Delete)->trigger();
    QCOMPARE(w.edit->toPlainText(), QStringLiteral("defab"));
    w.act(RichEditActions::Undo)->trigger();
    QCOMPARE(w.edit->toPlainText(), QStringLiteral("cdefab"));
    w.act(RichEditActions::SelectAll)->trigger();
    QCOMPARE(w.edit->textCursor().selectedText(), QStringLiteral("cdefab"));
    w.act(RichEditActions::Copy)->trigger();
    // Copy writes the whole selected text to the application clipboard.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("cdefab"));
}

void TestRichEdit::actionsFollowFocus()
{
    Window w;
    w.edit->setPlainText(QStringLiteral("первый"));
    w.other->setPlainText(QStringLiteral("второй"));
    w.focus(w.other);
    // The target follows whichever rich edit has focus; Bold here changes only the second edit.
    QCOMPARE(w.actions->target(), w.other);
    QTextCursor c = w.other->textCursor();
    c.select(QTextCursor::Document);
    w.other->setTextCursor(c);
    w.act(RichEditActions::Bold)->trigger();
    QCOMPARE(formatAt(w.other, 2).fontWeight(), int(QFont::Bold));
    QVERIFY(formatAt(w.edit, 2).fontWeight() != QFont::Bold);

    // Another kind of control: nothing to act on.
    w.focus(w.line);
    // A focused widget that is not a rich edit leaves the actions without a target.
    QCOMPARE(w.actions->target(), nullptr);
    for (auto k : {RichEditActions::Bold, RichEditActions::Cut, RichEditActions::Copy, RichEditActions::Paste,
                   RichEditActions::SelectAll, RichEditActions::Bullets, RichEditActions::AlignCenter})
        QVERIFY2(!w.act(k)->isEnabled(), qPrintable(w.act(k)->text()));
    // Font stays enabled without a target; fontAction shows that it still opens the prompt but
    // changes nothing.
    QVERIFY(w.act(RichEditActions::Font)->isEnabled());
    w.act(RichEditActions::Bold)->trigger(); // disabled actions do nothing
    QVERIFY(formatAt(w.edit, 2).fontWeight() != QFont::Bold);
}

void TestRichEdit::fontAction_data()
{
    QTest::addColumn<bool>("focusOnEdit");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("changed");
    QTest::newRow("rich edit, accepted") << true << true << true;
    QTest::newRow("rich edit, cancelled") << true << false << false;
    QTest::newRow("other control, accepted") << false << true << false;
}

void TestRichEdit::fontAction()
{
    QFETCH(bool, focusOnEdit);
    QFETCH(bool, accept);
    QFETCH(bool, changed);
    Window w;
    w.edit->loadRtf(kSample);
    w.focus(focusOnEdit ? static_cast<QWidget*>(w.edit) : w.line);
    w.select(0, 4);
    // Focusing the line edit again refreshes the actions after select(), so the selection in the
    // first edit is not their target.
    if (!focusOnEdit)
        w.focus(w.line);
    int prompts = 0;
    QFont offered;
    // The prompt is replaced by a stub that counts calls, records the font it was offered, hands
    // back a 22 pt italic font, and returns the row's accept value.
    w.actions->setFontPrompt([&](QFont& font, QWidget*) {
        ++prompts;
        offered = font;
        font = QFont(QStringLiteral("Arial"), 22);
        font.setItalic(true);
        return accept;
    });
    w.act(RichEditActions::Font)->trigger();
    QCOMPARE(prompts, 1);
    if (focusOnEdit) {
        // The offered font is the selection's current font, here the heading's 14 pt bold.
        QCOMPARE(offered.family(), QStringLiteral("Tahoma"));
        QCOMPARE(offered.pointSizeF(), 14.0);
        QVERIFY(offered.bold());
    }
    // Index 1 lies inside the four selected characters. The new font is applied only when the edit
    // had focus and the prompt was accepted.
    const QTextCharFormat f = formatAt(w.edit, 2);
    QCOMPARE(f.font().family() == QStringLiteral("Arial"), changed);
    QCOMPARE(f.fontItalic(), changed);
    QCOMPARE(f.fontPointSize() == 22.0, changed);
}

int runTestRichEdit(int argc, char** argv)
{
    // Returns what qExec returns, which is zero only when every test function passed.
    TestRichEdit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_richedit.moc"
