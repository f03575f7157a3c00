#include "model/Krv3Planning.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3PlanningInstall.h"
#include "planning/TfrmSetupThemePlanTitle.h"
#include "planning/ThemeTitleTexts.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateXml.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichEditActions.h"
#include "tests/model/Krv3TestDb.h"
#include "platform/richtext/Rtf.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/RecordPrompts.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

using krv3test::scalar;

namespace {

// What option N holds: -1 for NULL, otherwise the number of bytes.
int storedSize(int option)
{
    return scalar(QStringLiteral("select coalesce(octet_length(blobvalue), -1) from KRV_GETOPTION(%1)").arg(option));
}

QString plain(const qw::RichEdit* edit) { return edit->toPlainText(); }

QByteArray rtf(const QString& text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    return qw::writeRtf(doc);
}

// The plain text option N holds; "(NULL)" when it holds none.
QString storedPlain(int option)
{
    QByteArray bytes;
    bool null = true;
    dmKrv3->Read([&] {
        dmKrv3->IBSQL1.close();
        dmKrv3->IBSQL1.setSql(QStringLiteral("select blobvalue from KRV_GETOPTION(%1)").arg(option));
        dmKrv3->IBSQL1.execQuery();
        null = dmKrv3->IBSQL1.field(0).isNull();
        if (!null)
            bytes = dmKrv3->IBSQL1.field(0).asBytes();
        dmKrv3->IBSQL1.close();
    });
    if (null)
        return QStringLiteral("(NULL)");
    qw::ClosedTextDocument doc;
    qw::readRtf(bytes, &doc);
    return doc.toPlainText();
}

// Rows of KRV_OPTIONS a save changed, "~N" or "+N" (or "-N"), with everything else it changed
// in other tables.
QStringList optionRowsChanged(const qw::test::DbDiff& d)
{
    QStringList rows;
    for (const qw::test::TableDiff& t : d.tables) {
        if (t.table != QLatin1String("KRV_OPTIONS")) {
            rows << t.table;
            continue;
        }
        for (const auto& [earlier, later] : t.changed)
            rows << QLatin1Char('~') + later.section(QLatin1Char(' '), 0, 0);
        for (const QString& r : t.added)
            rows << QLatin1Char('+') + r.section(QLatin1Char(' '), 0, 0);
        for (const QString& r : t.removed)
            rows << QLatin1Char('-') + r.section(QLatin1Char(' '), 0, 0);
    }
    return rows;
}

} // namespace

// The title-page texts of the thematic plans on a copy of the demo model, through the main
// window's command as a user opens it.
class TestThemeTitle : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    QList<qw::Prompt> m_prompts;
    int m_answer = QMessageBox::Yes;

    // The main window's command: `inside` runs while the window is shown, then the window,
    // when still open, is left by the button named `how` (or by Escape).
    void runCommand(const std::function<void(TfrmSetupThemePlanTitle*)>& inside, const QString& how)
    {
        auto* act = frmKrv3Main->findChild<QAction*>(QStringLiteral("actOptThemePlan"));
        QVERIFY(act);
        frmKrv3Main->ActionList1Update();
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<TfrmSetupThemePlanTitle*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            inside(dlg);
            if (!dlg->isVisible())
                return;
            if (how == QLatin1String("Escape"))
                QTest::keyClick(dlg, Qt::Key_Escape);
            else
                QTest::mouseClick(dlg->findChild<QPushButton*>(how), Qt::LeftButton);
        });
        act->trigger();
    }

private slots:
    void init()
    {
        InstallKrv3Planning();
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
        m_answer = QMessageBox::Yes;
        qw::test::recordPrompts(m_prompts, &m_answer);
    }

    void cleanup()
    {
        qw::Messages::setPromptHandler({});
        delete frmKrv3Main;
        m_file.reset();
        Krv3Planning::Reset();
    }

    void demoTextsLoadIntoTheirPages()
    {
        TfrmSetupThemePlanTitle dlg;
        dlg.reText2->setPlainText(QStringLiteral("прежний текст"));
        dlg.LoadTitleTexts();
        QVERIFY(plain(dlg.reText1).contains(QStringLiteral("Средняя общеобразовательная школа № 1")));
        QVERIFY(plain(dlg.reText2).startsWith(QStringLiteral("«Согласовано»")));
        QVERIFY(plain(dlg.reText3).startsWith(QStringLiteral("«Утверждаю»")));
        QVERIFY(plain(dlg.reText4).startsWith(QStringLiteral("«Рассмотрен»")));
        QCOMPARE(dlg.PageControl1->count(), 4);
        QCOMPARE(dlg.PageControl1->tabText(1), QStringLiteral("\"Согласовано\""));
    }

    void optionNeverStoredShowsAnEmptyPage()
    {
        krv3test::exec(QStringLiteral("delete from KRV_OPTIONS where OPTIONNUM = 4"));
        TfrmSetupThemePlanTitle dlg;
        dlg.reText3->setPlainText(QStringLiteral("прежний текст"));
        dlg.LoadTitleTexts();
        QVERIFY(!dlg.reText3->hasText());
        QVERIFY(dlg.reText1->hasText());
    }

    // Only pages with text are written: an emptied page keeps the stored text.
    void savedTextsLoadBackAndAnEmptiedPageKeepsItsText()
    {
        const int review = storedSize(5);
        QVERIFY(review > 0);
        TfrmSetupThemePlanTitle dlg;
        dlg.LoadTitleTexts();
        dlg.reText1->setPlainText(QStringLiteral("Гимназия № 7"));
        dlg.reText4->clear();
        dlg.SaveTitleTexts();
        QCOMPARE(storedSize(5), review);
        QVERIFY(storedSize(2) > 0);

        TfrmSetupThemePlanTitle again;
        again.LoadTitleTexts();
        QCOMPARE(plain(again.reText1), QStringLiteral("Гимназия № 7"));
        QVERIFY(plain(again.reText2).startsWith(QStringLiteral("«Согласовано»")));
        QVERIFY(plain(again.reText4).startsWith(QStringLiteral("«Рассмотрен»")));
    }

    // Through the main window's command: looking and leaving writes nothing, whatever the
    // way out; "Сохранить" writes the pages the user changed and no other. A declined text
    // stays declined when the window is opened again and another page saved.
    void windowWritesWhatChanged_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("leave");   // btnSave, btnCancel, Escape
        QTest::addColumn<int>("changed");     // rows of KRV_OPTIONS
        QTest::newRow("look, Сохранить") << false << "btnSave" << 0;
        QTest::newRow("look, Отмена") << false << "btnCancel" << 0;
        QTest::newRow("look, Escape") << false << "Escape" << 0;
        QTest::newRow("typed, Отмена") << true << "btnCancel" << 0;
        QTest::newRow("typed, Escape") << true << "Escape" << 0;
        QTest::newRow("typed, Сохранить") << true << "btnSave" << 1;
    }

    void windowWritesWhatChanged()
    {
        QFETCH(bool, typed);
        QFETCH(QString, leave);
        QFETCH(int, changed);
        const auto run = [this](const std::function<void(TfrmSetupThemePlanTitle*)>& inside, const QString& how) {
            runCommand(inside, how);
        };
        const int agreement = storedSize(3);
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        run([&](TfrmSetupThemePlanTitle* d) {
            if (typed)
                d->reText2->setPlainText(QStringLiteral("Не согласовано"));
        }, leave);
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before);
        QVERIFY2(d.tableNames().size() <= 1, qPrintable(d.text()));
        QCOMPARE(d.table(QStringLiteral("KRV_OPTIONS")).changed.size(), changed);
        QVERIFY2(d.table(QStringLiteral("KRV_OPTIONS")).added.isEmpty(), qPrintable(d.text()));
        if (changed)
            return;
        // opened again, another page changed and saved: that page alone
        run([](TfrmSetupThemePlanTitle* d) {
            QVERIFY(!plain(d->reText2).contains(QStringLiteral("Не согласовано")));
            d->reText3->setPlainText(QStringLiteral("Утверждаю: директор"));
        }, QStringLiteral("btnSave"));
        const qw::test::DbDiff again = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before);
        QCOMPARE(again.tableNames(), QStringList{QStringLiteral("KRV_OPTIONS")});
        QCOMPARE(again.table(QStringLiteral("KRV_OPTIONS")).changed.size(), 1);
        QCOMPARE(storedSize(3), agreement);
    }

    // Another workstation (A) saves a title text while this one (B) has the window open. B's
    // save writes only the page B changed, and only over the text B read: a page A saved
    // meanwhile is asked about, named by its caption and shown as plain texts, and "Нет"
    // keeps A's text. An option never stored reads as nothing and is written new.
    void textSavedElsewhereMeanwhile_data()
    {
        QTest::addColumn<QByteArray>("stored");  // option 4 before B opens; "-" as the demo has it,
                                                 // empty: never stored
        QTest::addColumn<QByteArray>("byA");     // what A stores in option 4 meanwhile; empty: nothing
        QTest::addColumn<int>("page");           // the page B changes
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("told");   // parts of B's one question; empty: none asked
        QTest::addColumn<QStringList>("rows");   // what B's save changes (optionRowsChanged)
        QTest::addColumn<QString>("approval");   // the plain text option 4 holds afterwards

        const QByteArray demo = "-";
        const QByteArray a = rtf(QStringLiteral("Утверждаю (A)"));
        const QStringList asked = {QStringLiteral("титульный лист, «Утверждаю»"), QStringLiteral("«Утверждаю (A)»"),
                                   QStringLiteral("«Утверждаю (B)»")};
        QTest::newRow("same page, B replaces A's text")
            << demo << a << 2 << int(QMessageBox::Yes) << asked << QStringList{"~4"} << "Утверждаю (B)";
        QTest::newRow("same page, B keeps A's text")
            << demo << a << 2 << int(QMessageBox::No) << asked << QStringList() << "Утверждаю (A)";
        QTest::newRow("B changes another page") << demo << a << 1 << int(QMessageBox::Yes) << QStringList()
                                                << QStringList{"~3"} << "Утверждаю (A)";
        QTest::newRow("never stored, B writes it new") << QByteArray() << QByteArray() << 2 << int(QMessageBox::Yes)
                                                       << QStringList() << QStringList{"+4"} << "Утверждаю (B)";
        QTest::newRow("never stored, A stores it first, B keeps A's text")
            << QByteArray() << a << 2 << int(QMessageBox::No) << asked << QStringList() << "Утверждаю (A)";
        QTest::newRow("nothing saved elsewhere") << demo << QByteArray() << 2 << int(QMessageBox::Yes)
                                                 << QStringList() << QStringList{"~4"} << "Утверждаю (B)";
        // Texts longer than 32 KB that differ only at their ends are two texts.
        const QString head(40000, QLatin1Char('x'));
        QTest::newRow("long texts differing at the end")
            << rtf(head + QStringLiteral(" read by B")) << rtf(head + QStringLiteral(" stored by A")) << 2
            << int(QMessageBox::No) << QStringList{QStringLiteral("титульный лист, «Утверждаю»")} << QStringList()
            << head + QStringLiteral(" stored by A");
    }

    void textSavedElsewhereMeanwhile()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, byA);
        QFETCH(int, page);
        QFETCH(int, answer);
        QFETCH(QStringList, told);
        QFETCH(QStringList, rows);
        QFETCH(QString, approval);
        const auto storeAsA = [this](const QByteArray& text) {
            qw::test::asOtherWorkstation(m_file->path(), [&](qw::SqlCommand& c) {
                c.setSql(QStringLiteral("update or insert into KRV_OPTIONS (optionnum, blobvalue) values (4, :text) "
                                        "matching (optionnum)"));
                c.setParam(QStringLiteral("text"), text);
                c.execQuery();
            });
        };
        if (stored.isEmpty())
            krv3test::exec(QStringLiteral("delete from KRV_OPTIONS where OPTIONNUM = 4"));
        else if (stored != "-")
            storeAsA(stored);
        qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        QString typedAfter;
        bool open = false;
        runCommand([&](TfrmSetupThemePlanTitle* dlg) {
            if (!byA.isEmpty())
                storeAsA(byA);
            before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
            qw::RichEdit* edit = QList<qw::RichEdit*>{dlg->reText1, dlg->reText2, dlg->reText3, dlg->reText4}[page];
            edit->setPlainText(page == 2 ? QStringLiteral("Утверждаю (B)") : QStringLiteral("Согласовано (B)"));
            m_prompts.clear();
            m_answer = answer;
            QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
            open = dlg->isVisible();
            typedAfter = plain(edit);
        }, QStringLiteral("btnCancel"));
        qw::test::verifyToldOnce(m_prompts, told);
        QVERIFY(!open);
        QCOMPARE(optionRowsChanged(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before)), rows);
        QCOMPARE(storedPlain(4), approval);
        if (page == 1)
            QCOMPARE(storedPlain(3), QStringLiteral("Согласовано (B)"));
    }

    // A save the database refuses part-way writes none of the pages: the window stays open
    // with every page as typed and says in Russian that nothing was saved.
    void refusedSaveKeepsTheWindowAndWritesNothing()
    {
        krv3test::exec(QStringLiteral("create exception T_REFUSED 'текст «Рассмотрен» не принимается'"));
        krv3test::exec(QStringLiteral("create trigger T_OPTIONS_REFUSE for KRV_OPTIONS before insert or update as "
                                      "begin if (new.optionnum = 5) then exception T_REFUSED; end"));
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        bool open = false;
        QStringList shown;
        runCommand([&](TfrmSetupThemePlanTitle* dlg) {
            dlg->reText1->setPlainText(QStringLiteral("Гимназия № 7"));
            dlg->reText4->setPlainText(QStringLiteral("Рассмотрен (B)"));
            m_prompts.clear();
            QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
            open = dlg->isVisible();
            shown = QStringList{plain(dlg->reText1), plain(dlg->reText4)};
        }, QStringLiteral("btnCancel"));
        QVERIFY(open);
        QCOMPARE(shown, (QStringList{QStringLiteral("Гимназия № 7"), QStringLiteral("Рассмотрен (B)")}));
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Ошибка"));
        QVERIFY2(m_prompts[0].text.contains(QStringLiteral("не сохранены")) &&
                     m_prompts[0].text.contains(QStringLiteral("текст «Рассмотрен» не принимается")),
                 qPrintable(m_prompts[0].text));
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before);
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
    }

    // The command of the main window: "Сохранить" writes what was typed, "Отмена" nothing.
    void commandSavesOnlyOnSave_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("saved");
        QTest::newRow("save") << "btnSave" << true;
        QTest::newRow("cancel") << "btnCancel" << false;
    }

    void commandSavesOnlyOnSave()
    {
        QFETCH(QString, button);
        QFETCH(bool, saved);
        const int before = storedSize(3);
        auto* act = frmKrv3Main->findChild<QAction*>(QStringLiteral("actOptThemePlan"));
        QVERIFY(act);
        frmKrv3Main->ActionList1Update();
        QVERIFY(act->isEnabled());
        QString caption;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<TfrmSetupThemePlanTitle*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            caption = dlg->windowTitle();
            dlg->reText2->setPlainText(QStringLiteral("Согласовано с советом школы"));
            QTest::mouseClick(dlg->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        act->trigger();
        QCOMPARE(caption, QStringLiteral("Настройка титульного листа тематических планов"));
        TfrmSetupThemePlanTitle check;
        check.LoadTitleTexts();
        QCOMPARE(plain(check.reText2) == QStringLiteral("Согласовано с советом школы"), saved);
        if (!saved)
            QCOMPARE(storedSize(3), before);
    }

    // The font button: with a text focused, the chosen font goes to its selection; with the
    // focus outside the texts the dialog opens and nothing changes.
    void fontButtonActsOnTheFocusedText_data()
    {
        QTest::addColumn<bool>("inText");
        QTest::newRow("focus in the school's name") << true;
        QTest::newRow("focus on a button") << false;
    }

    void fontButtonActsOnTheFocusedText()
    {
        QFETCH(bool, inText);
        TfrmSetupThemePlanTitle dlg;
        dlg.LoadTitleTexts();
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTextCursor all = dlg.reText1->textCursor();
        all.select(QTextCursor::Document);
        dlg.reText1->setTextCursor(all);
        if (inText)
            dlg.reText1->setFocus();
        else
            dlg.btnCancel->setFocus();
        QList<QByteArray> before;
        for (const qw::RichEdit* e : {dlg.reText1, dlg.reText2, dlg.reText3, dlg.reText4})
            before << e->saveRtf();
        bool asked = false;
        dlg.reActions->setFontPrompt([&](QFont& font, QWidget*) {
            asked = true;
            font.setFamily(QStringLiteral("Liberation Sans Narrow"));
            font.setPointSize(20);
            return true;
        });
        QCOMPARE(dlg.FontEdit1->text(), QStringLiteral("Выбор шрифта"));
        dlg.FontEdit1->trigger();
        QVERIFY(asked);
        QCOMPARE(dlg.reText1->saveRtf() != before[0], inText);
        QCOMPARE(dlg.reText1->currentCharFormat().font().pointSize() == 20, inText);
        QCOMPARE(dlg.reText2->saveRtf(), before[1]);
        QCOMPARE(dlg.reText3->saveRtf(), before[2]);
        QCOMPARE(dlg.reText4->saveRtf(), before[3]);
    }

    void previewPrintsUnsavedTextsInTheTitleLayout()
    {
        TfrmSetupThemePlanTitle dlg;
        dlg.LoadTitleTexts();
        dlg.reText1->setPlainText(QStringLiteral("Лицей № 3"));
        dlg.reText4->setPlainText(QStringLiteral("Рассмотрен на заседании МО"));
        const qw::PreparedReport pages = dlg.PrepareReport();
        QCOMPARE(pages.pageCount(), 1);
        const QString text = pages.pageText(0);
        QVERIFY2(text.contains(QStringLiteral("Лицей № 3")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("«Утверждаю»")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Рассмотрен на заседании МО")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Тематический план")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("По предмету")), qPrintable(text));
        // Nothing but the four texts is filled in.
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\\d{4}/\\d{4}"))), qPrintable(text));
        QVERIFY(storedSize(2) > 0);
        QVERIFY(dlg.frxReport1.queries.isEmpty());
    }

    // The print template itself: it survives a round trip through the file format, and on
    // the database it reads the stored texts into the same places.
    void titleTemplateReadsTheStoredTexts()
    {
        const qw::ReportTemplate t = ThemeTitleTexts::TitleTemplate();
        QCOMPARE(qw::loadTemplate(qw::saveTemplate(t)), t);
        QVERIFY(t.pages.value(0).landscape());
        qw::ReportContext ctx;
        ctx.database = &dmKrv3->IBDatabase1;
        ctx.getValue = [](const QString& name, QVariant& value) {
            value = name == QLatin1String("varEduYear") ? QStringLiteral("2012/2013") : QString();
            return true;
        };
        qw::PreparedReport pages;
        qw::ReportEngine::prepare(t, ctx, pages);
        QCOMPARE(pages.pageCount(), 1);
        const QString text = pages.pageText(0);
        QVERIFY2(text.contains(QStringLiteral("Средняя общеобразовательная школа № 1")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("«Рассмотрен»")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("на 2012/2013  учебный год")), qPrintable(text));
    }
};

QTEST_MAIN(TestThemeTitle)
#include "tst_themetitle.moc"
