/*
 * Tests the programme's export to an RTF file and its print path against a small programme written
 * into a fresh local database. start writes that programme, connects the main form and replaces
 * the form's file-name question and its open-the-file step with lambdas, so each test picks the
 * target and whether opening succeeds; prompts are recorded instead of shown. The written RTF is
 * read back into a QTextDocument and reduced to an outline of headings and paragraphs. If soffice
 * is installed, the file is also converted to flat ODT and its outline is compared. Printing is
 * checked in two ways: through a prepared report exported to PDF and read with pdfinfo and
 * pdftotext, and through an event filter that records the progress window. init must run before
 * start, because start triggers actions on the forms that init creates.
 */
#include "platform/db/Database.h"
#include "platform/richtext/Rtf.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportExporter.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPreviewDialog.h"
#include "platform/ui/Messages.h"
#include "programme/TdmTszData.h"
#include "programme/TdmTszReports.h"
#include "programme/TfrmMessage.h"
#include "programme/TfrmTszMain.h"
#include "programme/TszStartup.h"
#include "TszFixture.h"

#include "tests/support/AnswerDialog.h"
#include "tests/support/OutsideProgram.h"
#include "tests/support/RecordPrompts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QXmlStreamReader>

using namespace tsz::test;
using H = qw::Hive;

namespace {

// A text as the program stores it: Windows-1251, the bytes the client sends for WIN1251.
QByteArray win1251(const QString& text)
{
    // Nothing is connected here; the parameter only selects the encoding that encodeText applies.
    qw::Database db;
    db.setParams({QStringLiteral("lc_ctype=WIN1251")});
    return db.encodeText(text);
}

// Wraps a text in a minimal RTF document with code page 1251 and one Times New Roman font, so the
// stored bytes look like text saved by a rich editor.
QByteArray rtf(const QString& text)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 ";
    for (char c : win1251(text)) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes below 0x80 go through unchanged, and the others become \'xx escapes. For example,
        // Cyrillic А (0xC0 in 1251) becomes \'c0. Escaped bytes are at least 0x80, so the hex
        // always has two digits.
        out += u < 0x80 ? QByteArray(1, c) : "\\'" + QByteArray::number(u, 16);
    }
    return out + "\\par}";
}

// Waits up to 60 seconds and returns stdout followed by stderr, so a tool's error shows up in the
// assertion messages that print this text.
QString run(const QString& program, const QStringList& args)
{
    const qw::test::OutsideRun r = qw::test::runOutside(program, args, 60000);
    return QString::fromUtf8(r.output + r.errors);
}

// A programme of three chapters: chapter 1 with paragraphs 1 and 2, chapters 2 and 3 with
// a paragraph 1 each, one block numbered 1 in each paragraph; the second block has no
// texts, the third a long variant, the fourth an invariant kept as plain text.
void writeProgramme(const QString& file, int longLines)
{
    // Existing chapters are removed so that the expected outline holds only the chapters inserted
    // below.
    execSql(file, QStringLiteral("DELETE FROM TSZ_CHAPTERS"));
    const QStringList rows = {
        "INSERT INTO TSZ_CHAPTERS (ID, PROGRAMID, NUM, NAME) VALUES (1, 1, 1, 'Первая глава')",
        "INSERT INTO TSZ_CHAPTERS (ID, PROGRAMID, NUM, NAME) VALUES (2, 1, 2, 'Вторая глава')",
        "INSERT INTO TSZ_PARAS (ID, CHAPTERID, NUM, NAME) VALUES (101, 1, 1, 'Параграф один')",
        "INSERT INTO TSZ_PARAS (ID, CHAPTERID, NUM, NAME) VALUES (102, 1, 2, 'Параграф два')",
        "INSERT INTO TSZ_CHAPTERS (ID, PROGRAMID, NUM, NAME) VALUES (3, 1, 3, 'Третья глава')",
        "INSERT INTO TSZ_PARAS (ID, CHAPTERID, NUM, NAME) VALUES (201, 2, 1, 'Параграф три')",
        "INSERT INTO TSZ_PARAS (ID, CHAPTERID, NUM, NAME) VALUES (301, 3, 1, 'Параграф четыре')",
        "INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME) VALUES (1021, 102, 1, 1, 'Блок без текстов')"};
    for (const QString& sql : rows)
        execSql(file, sql);
    // The block texts are bound as parameters because they are encoded bytes, not SQL literals.
    execSql(file,
            QStringLiteral("INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT, VARTEXT) "
                           "VALUES (1011, 101, 1, 1, 'Блок первый', :inv, :var)"),
            {{"inv", rtf(QStringLiteral("Неизменная часть первого блока."))},
             {"var", rtf(QStringLiteral("Вариативная часть первого блока."))}});
    // Each line adds one short sentence, so longLines sets the text's length.
    // printPreparesTheProgramme passes 400 so that the text runs past the first printed page.
    QString longText;
    for (int i = 1; i <= longLines; ++i)
        longText += QStringLiteral("Строка %1 длинного текста. ").arg(i);
    longText += QStringLiteral("Конец длинного текста.");
    execSql(file,
            QStringLiteral("INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, VARTEXT) "
                           "VALUES (2011, 201, 1, 1, 'Блок третий', :var)"),
            {{"var", rtf(longText)}});
    // This invariant is raw 1251 text with a CRLF, not RTF. kExported expects it to come out as
    // two paragraphs.
    execSql(file,
            QStringLiteral("INSERT INTO TSZ_TSZBLOCKS (ID, PARAID, PROGRAMID, NUM, NAME, INVARTEXT) "
                           "VALUES (3011, 301, 1, 1, 'Блок четвертый', :inv)"),
            {{"inv", win1251(QStringLiteral("Простой текст четвертого блока.\r\nВторая строка."))}});
}

// Headings ("level:text") and non-empty paragraphs ("p:" and their first 40 characters) of
// a document, in order.
QStringList outline(const QTextDocument& doc)
{
    QStringList items;
    // A non-zero headingLevel marks a heading. Blank paragraphs are skipped so that spacing lines
    // don't affect the comparison. The 40-character cap keeps long texts comparable: "Строка 1
    // длинного текста. " is 26 characters, plus 14 of the next sentence gives 40.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (const int level = b.blockFormat().headingLevel())
            items << QString::number(level) + QLatin1Char(':') + b.text();
        else if (!b.text().trimmed().isEmpty())
            items << QStringLiteral("p:") + b.text().left(40);
    }
    return items;
}

// What the export of the fixture's programme holds.
const QStringList kExported = {"1:1. Первая глава", "2:1.1. Параграф один", "3:1.1.1. Блок первый",
                               "p:Неизменная часть первого блока.", "p:Вариативная часть первого блока.",
                               "2:1.2. Параграф два", "3:1.2.1. Блок без текстов", "1:2. Вторая глава",
                               "2:2.1. Параграф три", "3:2.1.1. Блок третий",
                               "p:Строка 1 длинного текста. Строка 2 длинн", "1:3. Третья глава",
                               "2:3.1. Параграф четыре", "3:3.1.1. Блок четвертый",
                               "p:Простой текст четвертого блока.", "p:Вторая строка."};

// What the print's progress window shows from the moment it opens and each time its bar
// moves, and whether the wait cursor is on then.
class ProgressSteps : public QObject {
public:
    // value and maximum are -1 when the window has no bar named pb, and text is empty when it has
    // no lblText label.
    struct Step {
        int value, maximum;
        QString text;
        bool waitCursor;
    };
    QList<Step> steps;

    // Installed on the application, this filter sees the Show event of every object; only the
    // window named frmTszProgress is recorded.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* window = qobject_cast<QWidget*>(o);
        if (e->type() == QEvent::Show && window && window->objectName() == u"frmTszProgress") {
            auto* bar = window->findChild<QProgressBar*>(QStringLiteral("pb"));
            auto* label = window->findChild<QLabel*>(QStringLiteral("lblText"));
            // The lambda captures the bar and label pointers by value. Each valueChanged signal
            // then appends one more Step after the one taken when the window is shown.
            const auto record = [this, bar, label] {
                const QCursor* cursor = QApplication::overrideCursor();
                steps.append({bar ? bar->value() : -1, bar ? bar->maximum() : -1, label ? label->text() : QString(),
                              cursor && cursor->shape() == Qt::WaitCursor});
            };
            record();
            if (bar)
                connect(bar, &QProgressBar::valueChanged, this, record);
        }
        // Returning false lets the Show event reach the window as usual.
        return false;
    }
};

} // namespace

class TestTszPrint : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolder> m_folder;
    // Filled by recordPrompts with every message the program would have shown; m_answer is the
    // button reported back for each of them.
    QList<qw::Prompt> m_prompts;
    int m_answer = QMessageBox::Ok;
    // The file name handed to the export; an empty value stands for a cancelled question (see
    // exportCancelledWritesNothing).
    QString m_target;
    // Every file name passed to OpenExportedFile, in call order; init clears it.
    QStringList m_opened;

    void start(int longLines = 10)
    {
        m_folder = std::make_unique<ProgramFolder>(true, false);
        // UseLocal is written before the connect action runs, which is the only order in which it
        // can take effect on this connection.
        writeValues({{H::CurrentUser, "UseLocal", 1}});
        writeProgramme(m_folder->tszFile(), longLines);
        frmTszMain->actConnect->trigger();
        QVERIFY(dmTszData->IBDatabase1.connected());
        m_target = m_folder->path(QStringLiteral("Программа.rtf"));
        // The lambda reads m_target only when the export asks, so a test may change or clear
        // m_target after start.
        frmTszMain->AskExportFileName = [this](const QString& DefaultName) {
            m_defaultName = DefaultName;
            return m_target;
        };
        frmTszMain->OpenExportedFile = [this](const QString& FileName) {
            m_opened << FileName;
            return true;
        };
    }

    QString m_defaultName;

private slots:
    // The forms are created anew for each test, and cleanup deletes frmTszMain and drops the
    // prompt handler, so no test sees another test's state.
    void init()
    {
        m_answer = QMessageBox::Ok;
        m_opened.clear();
        qw::test::recordPrompts(m_prompts, &m_answer);
        CreateTszForms();
    }

    void cleanup()
    {
        delete frmTszMain;
        m_folder.reset();
        qw::Messages::setPromptHandler({});
    }

    void actionsFollowTheConnection()
    {
        // Both actions stay disabled until start has connected the database.
        QVERIFY(!frmTszMain->actPrintAll->isEnabled());
        QVERIFY(!frmTszMain->acrExportToWord->isEnabled());
        start();
        QVERIFY(frmTszMain->actPrintAll->isEnabled());
        QVERIFY(frmTszMain->acrExportToWord->isEnabled());
    }

    void exportWritesHeadingsAndTexts()
    {
        start();
        QClipboard* clip = QGuiApplication::clipboard();
        // Putting a known text on the clipboard checks that the export leaves the user's clipboard
        // as it was.
        clip->setText(QStringLiteral("буфер пользователя"));
        frmTszMain->acrExportToWord->trigger();
        QVERIFY2(m_prompts.isEmpty(), qPrintable(m_prompts.isEmpty() ? QString() : m_prompts.first().text));
        QCOMPARE(m_opened, QStringList{m_target});
        QVERIFY(m_defaultName.endsWith(QStringLiteral("/Программа.rtf")));
        QVERIFY(!frmMessage->isVisible());
        // The export must end any transaction it used.
        QVERIFY(!dmTszData->trnTszMain.active());
        QCOMPARE(clip->text(), QStringLiteral("буфер пользователя"));
        QFile written(m_target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QTextDocument back;
        QVERIFY(qw::readRtf(written.readAll(), &back));
        QCOMPARE(outline(back), kExported);

        // The LibreOffice check is optional; QSKIP comes only after all the RTF checks have
        // passed.
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QString log;
        const QString converted =
            qw::test::officeConvert(soffice, m_target, QStringLiteral("fodt"), m_folder->path(QString()), {}, &log);
        QVERIFY2(!converted.isEmpty(), qPrintable(log));
        QCOMPARE(converted, m_folder->path(QStringLiteral("Программа.fodt")));
        QFile fodt(converted);
        QVERIFY(fodt.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&fodt);
        QStringList items;
        // text:h elements give a heading with its outline level, and text:p elements give
        // paragraphs. The same empty-skip and 40-character rule as outline applies, so both
        // readings are compared with kExported. name() is the local name, so the namespace prefix
        // does not matter.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("h")) {
                const QString level = xml.attributes().value(QLatin1String("text:outline-level")).toString();
                items << level + QLatin1Char(':') + xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (xml.name() == QLatin1String("p")) {
                const QString p = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (!p.trimmed().isEmpty())
                    items << QStringLiteral("p:") + p.left(40);
            }
        }
        QCOMPARE(items, kExported);
    }

    // The document is written but the desktop has nothing to open it with.
    void exportedFileNotOpened()
    {
        start();
        // Replaces the opener from start with one that reports failure. The export still records
        // the call and must then explain, in one prompt, where the file was written.
        frmTszMain->OpenExportedFile = [this](const QString& FileName) {
            m_opened << FileName;
            return false;
        };
        frmTszMain->acrExportToWord->trigger();
        QCOMPARE(m_opened, QStringList{m_target});
        QVERIFY(QFile::exists(m_target));
        QCOMPARE(m_prompts.size(), 1);
        // The prompt shows the path with native separators, so the check converts m_target the
        // same way.
        QVERIFY2(m_prompts.first().text.contains(QDir::toNativeSeparators(m_target)), qPrintable(m_prompts.first().text));
    }

    void exportCancelledWritesNothing()
    {
        start();
        // An empty answer to the file-name question must leave no prompt and no open transaction.
        m_target.clear();
        frmTszMain->acrExportToWord->trigger();
        QVERIFY(m_opened.isEmpty());
        QVERIFY(m_prompts.isEmpty());
        QVERIFY(!dmTszData->trnTszMain.active());
    }

    void exportToAnUnwritableTarget()
    {
        start();
        // The folder doesn't exist, so writing fails. The prompt must name the target, and the
        // report query must be closed again.
        m_target = m_folder->path(QStringLiteral("нет такой папки/Программа.rtf"));
        frmTszMain->acrExportToWord->trigger();
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY2(m_prompts.first().text.contains(QDir::toNativeSeparators(m_target)), qPrintable(m_prompts.first().text));
        QVERIFY(m_opened.isEmpty());
        QVERIFY(!frmMessage->isVisible());
        QVERIFY(!dmTszData->trnTszMain.active());
        QVERIFY(!dmTszData->qryRepMain.isOpen());
    }

    void exportWhenTheReadFails()
    {
        start();
        // A running transaction is used as it is; the failed read ends it.
        dmTszData->StartTransaction();
        // Pointing the report query at a missing table makes the read fail before any file is
        // written.
        dmTszData->qryRepMain.setSql(QStringLiteral("select * from NO_SUCH_TABLE"));
        frmTszMain->acrExportToWord->trigger();
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY(m_prompts.first().text.contains(QStringLiteral("прочитать программу")));
        QVERIFY(!QFile::exists(m_target));
        QVERIFY(!frmMessage->isVisible());
        QVERIFY(!dmTszData->trnTszMain.active());
    }

    void printPreparesTheProgramme()
    {
        // With 400 long-text lines, the third block's text runs past the first page.
        start(400);
        const qw::PreparedReport pages = dmTszReports->PrepareRepMain();
        QVERIFY(!dmTszData->trnTszMain.active());
        const QString pdf = m_folder->path(QStringLiteral("programme.pdf"));
        // The prepared pages are written to PDF without the preview dialog, so the external tools
        // can inspect them.
        qw::PdfExporter().exportReport(pages, pdf);
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        QVERIFY2(m.hasMatch(), qPrintable(info));
        QVERIFY(m.captured(1).toInt() >= 2);
        // 595 points is the width of an A4 portrait page (595 × 842).
        QVERIFY2(info.contains(QStringLiteral("595")), qPrintable(info));  // A4 portrait
        QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // -layout pads the text with runs of spaces and tabs; collapsing them to one space lets
        // plain substrings match.
        text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
        QStringList order = {"1 Первая глава", "1.1. Параграф один", "1.1.1. Блок первый",
                             "Неизменная часть первого блока.", "Вариативная часть первого блока.",
                             "1.2. Параграф два", "1.2.1. Блок без текстов", "2 Вторая глава", "2.1. Параграф три",
                             "2.1.1. Блок третий", "Строка 1 длинного текста.", "Конец длинного текста.",
                             "3 Третья глава", "3.1. Параграф четыре", "3.1.1. Блок четвертый",
                             "Простой текст четвертого блока.", "Вторая строка."};
        // Each string is searched from the end of the previous match, so the loop checks the order
        // of the headings and texts as well as their presence.
        int at = 0;
        for (const QString& s : order) {
            const int next = text.indexOf(s, at);
            QVERIFY2(next >= 0, qPrintable(s + QStringLiteral(" after ") + QString::number(at) + "\n" + text.left(3000)));
            at = next + s.size();
        }
        // The block without texts is its heading line, then the next paragraph's heading.
        const int empty = text.indexOf(QStringLiteral("1.2.1. Блок без текстов"));
        // section(..., 1) drops the heading's own line, so the remainder must begin with the next
        // chapter.
        const QString afterEmpty = text.mid(empty).section(QLatin1Char('\n'), 1).trimmed();
        QVERIFY2(afterEmpty.startsWith(QStringLiteral("2 Вторая глава")), qPrintable(afterEmpty.left(80)));
        // The long text goes on to the next page: the end is past the first page break.
        QVERIFY(text.indexOf(QChar(0x0c)) < text.indexOf(QStringLiteral("Конец длинного текста.")));
        // Every page ends with its number and the count of pages.
        QStringList pageTexts = text.split(QChar(0x0c));
        // The piece after the last form feed is blank, so it is dropped before the pieces are
        // counted.
        pageTexts.removeIf([](const QString& page) { return page.trimmed().isEmpty(); });
        const int pageCount = m.captured(1).toInt();
        QCOMPARE(pageTexts.size(), pageCount);
        for (int i = 0; i < pageCount; ++i) {
            // The last non-blank line of each page must read like "1 из 2".
            const QString last = pageTexts[i].trimmed().section(QLatin1Char('\n'), -1).trimmed();
            QCOMPARE(last, QStringLiteral("%1 из %2").arg(i + 1).arg(pageCount));
        }
    }

    // The whole programme takes seconds: while it is prepared the wait cursor is on and the
    // progress window counts the blocks; both are gone when the preview opens.
    void printShowsItsProgress()
    {
        start();
        ProgressSteps progress;
        // The filter must be installed before the action runs, because the progress window is
        // shown during the trigger.
        qApp->installEventFilter(&progress);
        bool windowGone = false, cursorBack = false;
        // The callback runs once the preview opens, after preparation has finished, and checks
        // there that the window and the wait cursor are gone. Rejecting the dialog lets trigger
        // return.
        qw::test::whenModalShown<qw::ReportPreviewDialog>([&](qw::ReportPreviewDialog* dlg) {
            const auto* window = frmTszMain->findChild<QWidget*>(QStringLiteral("frmTszProgress"));
            windowGone = !window || !window->isVisible();
            cursorBack = !QApplication::overrideCursor();
            dlg->reject();
        });
        frmTszMain->actPrintAll->trigger();
        qApp->removeEventFilter(&progress);
        QVERIFY(!progress.steps.isEmpty());
        // The bar's value may repeat but must never go down between the recorded steps.
        int last = 0;
        for (const ProgressSteps::Step& s : progress.steps) {
            QCOMPARE(s.text, QStringLiteral("Идет подготовка отчета, пожалуйста, подождите..."));
            QVERIFY(s.waitCursor);
            QVERIFY(s.value >= last);
            last = s.value;
        }
        // The fixture has four blocks: 1011, 1021, 2011 and 3011.
        QCOMPARE(progress.steps.last().value, 4);  // the fixture's blocks
        QCOMPARE(progress.steps.last().maximum, 4);
        QVERIFY(windowGone);
        QVERIFY(cursorBack);
        QVERIFY(!QApplication::overrideCursor());
    }

    void printPreviewOffersTheExports()
    {
        start();
        QStringList captions;
        qw::test::whenModalShown<qw::ReportPreviewDialog>([&captions](qw::ReportPreviewDialog* dlg) {
            // The exporters are listed in the order the preview offers them.
            for (const auto& e : dlg->preview()->exporters())
                captions << e->suffix();
            dlg->reject();
        });
        frmTszMain->actPrintAll->trigger();
        QCOMPARE(captions, QStringList({"rtf", "pdf", "html"}));
        QVERIFY(!dmTszData->trnTszMain.active());
    }
};

QTEST_MAIN(TestTszPrint)
#include "tst_tessora_print.moc"
