/*
 * Tests the About dialog and the version-block reader it uses. Data functions build block text
 * that VersionInfo::fromText parses; the resulting VersionInfo goes to the TfrmAbout constructor,
 * which fills Label1. The close tests keep a closing lambda for each row. answerWhenShown runs
 * that lambda once the dialog appears, while exec() blocks. The last test uses the global forms
 * from CreateKrv3Forms and checks that they are torn down together.
 */
#include "model/Krv3Startup.h"
#include "model/TfrmAbout.h"
#include "model/TfrmKrv3Main.h"
#include "platform/ui/VersionInfo.h"
#include "tests/support/AnswerDialog.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <optional>

using qw::VersionInfo;

using CloseBox = std::function<void(TfrmAbout&)>;
// Lets QTest data columns hold CloseBox lambdas; without it addColumn<CloseBox> and
// QFETCH(CloseBox, ...) would not compile.
Q_DECLARE_METATYPE(CloseBox)

// The About box of korvel3 and the version block it reads.
class TestKrv3About : public QObject {
    Q_OBJECT

private slots:
    // The version text in Label1 for the blocks a program may carry.
    void versionText_data()
    {
        QTest::addColumn<bool>("hasBlock");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");

        // Every row that carries a block starts with this header, so the rows differ only in their
        // key lines.
        const QString table = QStringLiteral("[StringFileInfo\\041904E3]\n");
        QTest::newRow("no version block") << false << QString() << QStringLiteral("Нет информации о версии");
        QTest::newRow("every string")
            << true
            << table + QStringLiteral("CompanyName=Школа\n"
                                      "FileDescription=Редактор модели\n"
                                      "FileVersion=1.2.3\n"
                                      "InternalName=korvel3\n"
                                      "LegalCopyright=© Школа\n"
                                      "ProductName=korvel3\n"
                                      "ProductVersion=1.2\n"
                                      "Comments=для проверки\n")
            << QStringLiteral("Редактор модели\nВерсия файла: 1.2.3\nПрава: © Школа");
        // A missing FileDescription still leaves its line, so the expected text begins with an
        // empty line.
        QTest::newRow("no file description")
            << true << table + QStringLiteral("FileVersion=1.2.3\nLegalCopyright=© Школа\n")
            << QStringLiteral("\nВерсия файла: 1.2.3\nПрава: © Школа");
        QTest::newRow("only the copyright")
            << true << table + QStringLiteral("LegalCopyright=© Школа\n") << QStringLiteral("\nПрава: © Школа");
        // None of these keys is shown, so the label is empty, unlike the no-block row, which gets
        // the no-information text.
        QTest::newRow("only strings that are not shown")
            << true << table + QStringLiteral("CompanyName=Школа\nProductName=korvel3\nComments=нет\n") << QString();
        // The lines follow the order of the key list, not of the block.
        QTest::newRow("block in another order and case")
            << true
            << QStringLiteral("[stringfileinfo\\041904e3]\n"
                              "legalcopyright=© Школа\n"
                              "FILEVERSION=2.0\n"
                              "filedescription=Редактор\n")
            << QStringLiteral("Редактор\nВерсия файла: 2.0\nПрава: © Школа");
        // Only the table named in the other rows is read; a block whose only table has another
        // name gives empty text, not the no-block message.
        QTest::newRow("strings of another language only")
            << true << QStringLiteral("[StringFileInfo\\040904E4]\nFileDescription=Editor\nFileVersion=1.0\n")
            << QString();
    }

    void versionText()
    {
        QFETCH(bool, hasBlock);
        QFETCH(QString, block);
        QFETCH(QString, expected);
        // hasBlock picks an empty VersionInfo for a program without a block, so the no-block row's
        // empty block column is never parsed.
        TfrmAbout dlg(hasBlock ? VersionInfo::fromText(block) : VersionInfo());
        QCOMPARE(dlg.Label1->text(), expected);
    }

    // Reading a block: names without regard to case, values as written.
    void lookup_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("value");

        const QString table = QStringLiteral("[StringFileInfo\\041904E3]\n");
        const QString path = QStringLiteral("StringFileInfo\\041904E3\\FileVersion");
        // A leading backslash is expected to be ignored, so this path finds the same key as one
        // without it.
        QTest::newRow("leading backslash") << table + QStringLiteral("FileVersion=1.0")
                                           << QStringLiteral("\\StringFileInfo\\041904E3\\FileVersion") << true
                                           << QStringLiteral("1.0");
        QTest::newRow("Windows line ends")
            << QStringLiteral("[StringFileInfo\\041904E3]\r\nFileVersion=1.0\r\nComments=x\r\n") << path << true
            << QStringLiteral("1.0");
        // Only the first = splits the line, and both sides are trimmed: "FileVersion =  a = b  "
        // gives "a = b".
        QTest::newRow("value with = and spaces")
            << table + QStringLiteral("FileVersion =  a = b  ") << path << true << QStringLiteral("a = b");
        // A present but empty key is found; the optional in lookup keeps this apart from a missing
        // key.
        QTest::newRow("empty value is a value") << table + QStringLiteral("FileVersion=") << path << true << QString();
        // Lines starting with ; or # are skipped, so neither value counts.
        QTest::newRow("commented out")
            << table + QStringLiteral("; FileVersion=1.0\n#FileVersion=2.0") << path << false << QString();
        QTest::newRow("before any table") << QStringLiteral("FileVersion=1.0\n") + table << path << false << QString();
        QTest::newRow("line without =") << table + QStringLiteral("FileVersion") << path << false << QString();
        // A new header ends the previous table, so a key after it is not found under the first
        // table.
        QTest::newRow("key of the next table")
            << table + QStringLiteral("[StringFileInfo\\040904E4]\nFileVersion=1.0") << path << false << QString();
        // The path must name the table; a bare key finds nothing even though the line is there.
        QTest::newRow("key path without the table")
            << table + QStringLiteral("FileVersion=1.0") << QStringLiteral("FileVersion") << false << QString();
    }

    void lookup()
    {
        QFETCH(QString, block);
        QFETCH(QString, path);
        QFETCH(bool, found);
        QFETCH(QString, value);
        const VersionInfo info = VersionInfo::fromText(block);
        // Every row parses text, so exists() holds even when the key is missing; found then
        // depends only on value().
        QVERIFY(info.exists());
        const std::optional<QString> got = info.value(path);
        // has_value is compared first, and *got is only read when a value is expected.
        QCOMPARE(got.has_value(), found);
        if (found)
            QCOMPARE(*got, value);
    }

    void fileThatCannotBeReadIsNoBlock()
    {
        // A file that cannot be read gives a block that does not exist, and any lookup in it
        // returns an empty optional.
        const VersionInfo info = VersionInfo::fromFile(QStringLiteral("/nonexistent/version.ini"));
        QVERIFY(!info.exists());
        QVERIFY(!info.value(QStringLiteral("StringFileInfo\\041904E3\\FileVersion")));
    }

    void form()
    {
        TfrmAbout dlg{VersionInfo()};
        QCOMPARE(dlg.objectName(), QStringLiteral("frmAbout"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("О программе"));
        auto* group = dlg.findChild<QGroupBox*>(QStringLiteral("GroupBox1"));
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("Информация о версии"));
        QCOMPARE(group->findChild<QLabel*>(QStringLiteral("Label1")), dlg.Label1);
        QCOMPARE(group->findChild<QLabel*>(QStringLiteral("Label2")), dlg.Label2);
        QVERIFY(dlg.Label1->wordWrap());
        QVERIFY(!dlg.Label2->text().isEmpty());
        QVERIFY(!dlg.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
        auto* button = dlg.findChild<QPushButton*>(QStringLiteral("Button1"));
        QCOMPARE(button, dlg.Button1);
        QCOMPARE(button->text(), QStringLiteral("Закрыть окно"));
        QVERIFY(button->isDefault());

        // Sizes are checked on the shown window; equal minimum and maximum mean the dialog cannot
        // be resized.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
        QCOMPARE(dlg.size(), dlg.minimumSize());
    }

    // Every way of closing the box ends it as its button does.
    void closeResult_data()
    {
        QTest::addColumn<CloseBox>("close");
        QTest::newRow("Закрыть окно") << CloseBox([](TfrmAbout& d) {
            QTest::mouseClick(d.Button1, Qt::LeftButton);
        });
        QTest::newRow("Enter") << CloseBox([](TfrmAbout& d) {
            QTest::keyClick(&d, Qt::Key_Return);
        });
        QTest::newRow("Esc") << CloseBox([](TfrmAbout& d) {
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        QTest::newRow("window's close button") << CloseBox([](TfrmAbout& d) { d.close(); });
    }

    void closeResult()
    {
        QFETCH(CloseBox, close);
        TfrmAbout dlg{VersionInfo()};
        bool shown = false;
        // exec() blocks in its own loop, so the closer is registered first and runs once the
        // dialog shows; shown catches a dialog that returned without ever appearing.
        qw::test::answerWhenShown(&dlg, [&] { close(dlg); }, &shown);
        // Every closing path must give the same code, 2, as the button's click.
        QCOMPARE(dlg.exec(), 2);
        QVERIFY(shown);
    }

    // The block compiled into korvel3 (this test links the same one).
    void programBlock()
    {
        QVERIFY(VersionInfo::forProgram().exists());
        // The default-built dialog is expected to show the program's own block, unlike the tests
        // that pass VersionInfo().
        TfrmAbout dlg;
        // The version part accepts one or more dot-separated numbers, such as 1 or 1.2.3.
        static const QRegularExpression text(QStringLiteral(
            "^Редактор модели содержания образования\\nВерсия файла: \\d+(\\.\\d+)*\\nПрава: © Quellwerk$"));
        QVERIFY2(text.match(dlg.Label1->text()).hasMatch(), qPrintable(dlg.Label1->text()));
        // Both texts fit their fixed boxes.
        for (QLabel* label : {dlg.Label1, dlg.Label2})
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(label->objectName()));
    }

    // The program makes the box at start-up; "О программе" shows it modally.
    void helpAboutShowsTheBox()
    {
        // Fills the globals frmAbout and frmKrv3Main; every step below needs this call first.
        CreateKrv3Forms();
        QVERIFY(frmAbout);
        QCOMPARE(frmAbout->parent(), frmKrv3Main);
        QVERIFY(frmKrv3Main->actHelpAbout->isEnabled());
        bool shown = false;
        QWidget* modal = nullptr;
        // trigger() runs the modal dialog before it returns, so the answer is queued beforehand;
        // it records the active modal widget before clicking, to prove the box was modal.
        qw::test::answerWhenShown(frmAbout, [&] {
            modal = QApplication::activeModalWidget();
            frmAbout->Button1->click();
        }, &shown);
        // The spy must exist before trigger(), because finished is emitted before trigger()
        // returns.
        QSignalSpy finished(frmAbout, &QDialog::finished);
        frmKrv3Main->actHelpAbout->trigger();
        QVERIFY(shown);
        QCOMPARE(modal, frmAbout);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 2);
        // frmAbout is a child of the main window, so deleting the main window destroys it too; the
        // global is expected to read null afterwards.
        delete frmKrv3Main;
        QCOMPARE(frmAbout, nullptr);
    }
};

// Creates the QApplication these widget tests need; the moc include supplies the metadata for the
// class defined in this .cpp.
QTEST_MAIN(TestKrv3About)
#include "tst_krv3_about.moc"
