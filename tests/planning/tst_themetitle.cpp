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
#include "tests/support/DbSnapshot.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextCursor>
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

} // namespace

// The title-page texts of the thematic plans on a copy of the demo model, through the main
// window's command as a user opens it.
class TestThemeTitle : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;

private slots:
    void init()
    {
        InstallKrv3Planning();
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
    }

    void cleanup()
    {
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
        auto* act = frmKrv3Main->findChild<QAction*>(QStringLiteral("actOptThemePlan"));
        QVERIFY(act);
        frmKrv3Main->ActionList1Update();
        const auto run = [&](const std::function<void(TfrmSetupThemePlanTitle*)>& inside, const QString& how) {
            QTimer::singleShot(0, [&] {
                auto* dlg = qobject_cast<TfrmSetupThemePlanTitle*>(QApplication::activeModalWidget());
                QVERIFY(dlg);
                inside(dlg);
                if (how == QLatin1String("Escape"))
                    QTest::keyClick(dlg, Qt::Key_Escape);
                else
                    QTest::mouseClick(dlg->findChild<QPushButton*>(how), Qt::LeftButton);
            });
            act->trigger();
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
