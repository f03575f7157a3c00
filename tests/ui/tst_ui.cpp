/*
 * Tests the user-interface layer: FrozenStringGrid scrolling past its fixed column, fitting long
 * tool-bar captions, AppPaths resolving files beside the program, and Messages boxes. Boxes go
 * through a replaceable prompt handler, so PromptRecorder can capture each Prompt instead of
 * showing a window; realBox alone drives a real QMessageBox. The last tests throw from event
 * handlers, through Thrower, to check how qw::Application turns failures into error boxes. cleanup
 * resets the program folder and the prompt handler after every test, and main builds the
 * Application first so that its set-up is in force.
 */
#include "platform/db/FbStatus.h"
#include "platform/ui/Abort.h"
#include "platform/ui/AppPaths.h"
#include "platform/ui/FrozenStringGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "platform/ui/QtRussianTexts.h"
#include "platform/ui/ToolBarFit.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <iberror.h>
#include <stdexcept>

using qw::AppPaths;
using qw::Messages;
using qw::Prompt;

// Registered so the data tables below can hold columns of these enum and flag types.
Q_DECLARE_METATYPE(QMessageBox::Icon)
Q_DECLARE_METATYPE(QMessageBox::StandardButtons)

namespace {

// Records every prompt and answers with `answer`; restores real boxes when destroyed.
class PromptRecorder
{
public:
    // The handler captures this recorder, so the recorder must stay alive while any prompt can be
    // raised.
    explicit PromptRecorder(int answer = QMessageBox::Ok)
    {
        Messages::setPromptHandler([this, answer](const Prompt &p) {
            prompts.append(p);
            return answer;
        });
    }
    ~PromptRecorder() { Messages::setPromptHandler(nullptr); }

    QList<Prompt> prompts;
};

// A slot that throws whatever the test asks for.
class Thrower : public QObject
{
    Q_OBJECT
public:
    // Runtime carries the message text, Abort should raise no box, Unknown throws something that
    // is not a std::exception, and EngineRefusal throws through the database layer's status
    // handling.
    enum Kind { Runtime, Abort, Unknown, EngineRefusal };
    Kind kind = Runtime;
    QString message;

public slots:
    void fire()
    {
        switch (kind) {
        case Runtime:
            throw std::runtime_error(message.toStdString());
        case Abort:
            throw qw::Abort();
        case Unknown:
            // A plain int, so only a catch-all handler can see it; the expected box text is the
            // generic unknown-error one.
            throw 42;
        case EngineRefusal: {
            // A server out of reach, as the engine's status reports it.
            static const char host[] = "school-server";
            // The vector pairs each argument kind with its value: a gds error code, then a string
            // argument, then the end marker.
            const ISC_STATUS status[] = {isc_arg_gds, isc_network_error, isc_arg_string, ISC_STATUS(host),
                                         isc_arg_end};
            // Expected to throw; the expected box text is in the engine refusal row of
            // exceptionInHandler_data.
            qw::throwStatus(status);
        }
        }
    }
};

} // namespace

class TestUi : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function, so a changed folder or handler never carries
    // into the next test.
    void cleanup()
    {
        AppPaths::setProgramDir(QString());
        Messages::setPromptHandler(nullptr);
    }

    // ---- a grid's scrolled columns ----

    void scrolledColumnsStartAfterTheFixedOne_data()
    {
        QTest::addColumn<QList<int>>("widths"); // of the columns after the fixed one
        QTest::addColumn<int>("viewport");
        // The widths vary how the trailing columns compare with the 250 px view. For example, in
        // the second row the last two columns, 100 + 150, fill it exactly.
        QTest::newRow("the last columns leave room to spare") << QList<int>{120, 120, 90, 90, 90} << 250;
        QTest::newRow("the last columns fill the view exactly") << QList<int>{120, 120, 100, 150} << 250;
        QTest::newRow("each column wider than half the view") << QList<int>{160, 170, 180, 190} << 250;
        QTest::newRow("a narrow last column") << QList<int>{200, 200, 200, 30} << 250;
    }

    // Wherever the user scrolls, the first column shown starts right after the fixed one,
    // the last position included (where a table view would line the last column up with
    // the right edge and show the column before it in part), and the last column can be
    // seen whole.
    void scrolledColumnsStartAfterTheFixedOne()
    {
        QFETCH(QList<int>, widths);
        QFETCH(int, viewport);
        qw::FrozenStringGrid grid;
        // One more column for the fixed one, which is given 80 px just below.
        grid.setColCount(int(widths.size()) + 1);
        grid.setRowCount(3);
        grid.setColWidths(0, 80);
        for (int c = 0; c < widths.size(); ++c)
            grid.setColWidths(c + 1, widths[c]);
        // The bar is always shown, so the view's height and the bar's range don't change as the
        // position moves.
        grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        grid.show();
        // The width is chosen so the area right of the fixed column is exactly viewport px wide:
        // the view, plus 80 for the fixed column, the vertical bar and both frame edges.
        grid.resize(viewport + 80 + grid.verticalScrollBar()->sizeHint().width() + 2 * grid.frameWidth(), 200);
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Lets the resize and layout settle before the bar's range is read.
        QCoreApplication::processEvents();
        QScrollBar *bar = grid.horizontalScrollBar();
        // The columns must overflow the view, or there is nothing to scroll.
        QVERIFY(bar->maximum() > 0);
        const int fixedEdge = grid.frameWidth() + grid.colWidths(0);
        const int last = int(widths.size());
        bool lastSeen = false;
        for (int value = 0; value <= bar->maximum(); ++value) {
            bar->setValue(value);
            QCoreApplication::processEvents();
            // Each bar step moves by one whole column, so position v shows column v + 1 first.
            QCOMPARE(grid.leftCol(), value + 1);
            // fixedEdge is the x where the scrolled area begins: the frame plus the fixed column's
            // width. The first shown column must start there and not be cut by the fixed one.
            QCOMPARE(grid.colLeft(grid.leftCol()), fixedEdge);
            // The last column counts as seen once its right edge lies within the view at some
            // position.
            lastSeen = lastSeen || grid.colLeft(last) + grid.colWidths(last) <= fixedEdge + grid.viewport()->width();
        }
        QVERIFY(lastSeen);
        // The view keeps its place when the grid is resized at the last position.
        grid.resize(grid.width() - 10, grid.height());
        QCoreApplication::processEvents();
        QCOMPARE(grid.colLeft(grid.leftCol()), fixedEdge);
    }

    // ---- tool bars of long captions ----

    void toolBarCaptionsFit_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("broken");
        // Nine long captions that cannot share 1100 px unbroken, so at least one must wrap.
        const QStringList links{
            QStringLiteral("Добавить связь"),
            QStringLiteral("Выбор предмета примерной программы"),
            QStringLiteral("Фильтр предмета образовательной программы"),
            QStringLiteral("Фильтр предмета примерной программы"),
            QStringLiteral("Печать несвязанных единиц предмета образовательной системы"),
            QStringLiteral("Печать несвязанных единиц предмета примерной программы"),
            QStringLiteral("Удалить связь"),
            QStringLiteral("Удалить все связи"),
            QStringLiteral("Переназначить все связи"),
        };
        QTest::newRow("long captions broken into lines") << links << 1100 << true;
        QTest::newRow("short captions left whole") << QStringList{QStringLiteral("Добавить"), QStringLiteral("Удалить")}
                                                   << 600 << false;
    }

    void toolBarCaptionsFit()
    {
        QFETCH(QStringList, captions);
        QFETCH(int, width);
        QFETCH(bool, broken);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *bar = new QToolBar(&window);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        for (const QString &c : captions)
            bar->addAction(c);
        layout->addWidget(bar);
        layout->addStretch(1);
        // Called before the window is shown and sized, so the fit has to follow the width the bar
        // gets later.
        qw::fitToolBarCaptions(bar);
        window.show();
        // Sized once shown: the application keeps a window within the (offscreen, 800 px)
        // screen as it shows, and this bar is to be as wide as the row says.
        window.resize(width, 300);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Waits for the layout; the bar should span the window less the left margin counted twice.
        QTRY_COMPARE(bar->width(), window.width() - 2 * layout->contentsMargins().left());
        // Every button on the bar, none behind the "more" button.
        const auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(!more || !more->isVisible());
        bool anyBroken = false;
        for (int i = 0; i < captions.size(); ++i) {
            QAction *a = bar->actions().at(i);
            QCOMPARE(a->text(), captions[i]);
            const auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
            QVERIFY(button && button->isVisible());
            // Breaking may only turn spaces into line breaks: with the breaks turned back into
            // spaces, the caption must read as given.
            QCOMPARE(QString(button->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')), captions[i]);
            anyBroken = anyBroken || button->text().contains(QLatin1Char('\n'));
        }
        QCOMPARE(anyBroken, broken);
    }

    // ---- files beside the program ----

    void besideProgram_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expected"); // below the program folder; "<refused>" for an empty result

        QTest::newRow("file") << "ostrel.ini" << "ostrel.ini";
        // Letter case is matched against what exists on disk, so the existing spelling is
        // returned.
        QTest::newRow("file in another case") << "OSTREL.INI" << "ostrel.ini";
        QTest::newRow("backslash") << "Data\\MERIDANKRV2.FDB" << "Data/MERIDANKRV2.FDB";
        QTest::newRow("backslash, other case") << "Data\\meridankrv2.FDB" << "Data/MERIDANKRV2.FDB";
        QTest::newRow("slash, folder in other case") << "data/Meridankrv2.fdb" << "Data/MERIDANKRV2.FDB";
        // Each part of the path is matched on its own: DATA becomes Data, sub becomes Sub,
        // FILE.txt becomes file.txt.
        QTest::newRow("deeper") << "DATA\\sub\\FILE.txt" << "Data/Sub/file.txt";
        QTest::newRow("cyrillic names") << "отчёты\\ФАЙЛ.DOC" << "Отчёты/Файл.doc";
        // Data/Both and Data/BOTH both exist, so an exact spelling must win over a
        // case-insensitive match.
        QTest::newRow("exact name wins") << "Data\\Both" << "Data/Both";
        QTest::newRow("exact name wins, other spelling") << "Data\\BOTH" << "Data/BOTH";
        // Parts that don't exist keep their own spelling, with backslashes turned into slashes.
        QTest::newRow("missing file kept as given") << "Data\\New.log" << "Data/New.log";
        QTest::newRow("missing folder kept as given") << "Logs\\Data\\x.log" << "Logs/Data/x.log";
        // Single dots and empty parts between doubled separators are dropped.
        QTest::newRow("dots and doubled separators") << ".\\Data\\\\.\\MERIDANKRV2.FDB" << "Data/MERIDANKRV2.FDB";
        // A parent step is allowed while the path stays inside the program folder.
        QTest::newRow("climbing back inside") << "Data\\..\\ostrel.ini" << "ostrel.ini";
        // An empty path yields the program folder itself, with its trailing slash.
        QTest::newRow("the folder itself") << "" << "";
        // Everything from here on must give an empty string: climbing above the folder, rooted
        // paths, network shares, drive letters and any colon.
        QTest::newRow("parent") << "..\\x.fdb" << "<refused>";
        QTest::newRow("parent after a folder") << "Data\\..\\..\\x.fdb" << "<refused>";
        QTest::newRow("parent with slashes") << "Data/../../etc/passwd" << "<refused>";
        QTest::newRow("absolute with backslash") << "\\etc\\passwd" << "<refused>";
        QTest::newRow("absolute with slash") << "/etc/passwd" << "<refused>";
        QTest::newRow("network share") << "\\\\server\\share\\x.fdb" << "<refused>";
        QTest::newRow("drive") << "C:\\Data\\x.fdb" << "<refused>";
        QTest::newRow("drive-relative") << "c:x.fdb" << "<refused>";
        QTest::newRow("colon inside") << "Data\\x.fdb:stream" << "<refused>";
    }

    void besideProgram()
    {
        QFETCH(QString, relative);
        QFETCH(QString, expected);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString base = dir.path() + QLatin1Char('/');
        // Data/Both and Data/BOTH can only be made side by side on a case-sensitive file system.
        for (const char *dirName : {"Data/Sub", "Data/Both", "Data/BOTH", "Отчёты"})
            QVERIFY(QDir().mkpath(base + QString::fromUtf8(dirName)));
        // Opening for writing creates each file empty; it closes as f leaves scope.
        for (const char *fileName : {"ostrel.ini", "Data/MERIDANKRV2.FDB", "Data/Sub/file.txt", "Отчёты/Файл.doc"}) {
            QFile f(base + QString::fromUtf8(fileName));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }

        AppPaths::setProgramDir(dir.path()); // without the trailing slash on purpose
        // programDir appends the missing slash.
        QCOMPARE(AppPaths::programDir(), base);
        const QString result = AppPaths::besideProgram(relative);
        // A refused path compares equal to an empty QString.
        QCOMPARE(result, expected == QLatin1String("<refused>") ? QString() : base + expected);
    }

    void programDirSources()
    {
        const QString exeDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        // Saved so the variable can be put back at the end. A null value means it was unset, not
        // set to an empty string.
        const QByteArray old = qgetenv("QW_APP_DIR");
        qunsetenv("QW_APP_DIR");
        QCOMPARE(AppPaths::programDir(), exeDir);

        qputenv("QW_APP_DIR", "/opt/school/");
        // A value from the environment is used over the executable's folder, as given.
        QCOMPARE(AppPaths::programDir(), QStringLiteral("/opt/school/"));
        AppPaths::setProgramDir(QStringLiteral("/srv/app"));
        // A folder that is set takes precedence over the environment, and gains a trailing slash.
        QCOMPARE(AppPaths::programDir(), QStringLiteral("/srv/app/"));
        AppPaths::setProgramDir(QString());
        // Clearing the set folder falls back to the environment value.
        QCOMPARE(AppPaths::programDir(), QStringLiteral("/opt/school/"));

        if (old.isNull())
            qunsetenv("QW_APP_DIR");
        else
            qputenv("QW_APP_DIR", old);
    }

    // ---- message boxes ----

    void prompts_data()
    {
        // Chooses which Messages call the switch in prompts makes.
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        QTest::addColumn<bool>("result"); // askYesNo only

        const auto ok = QMessageBox::StandardButtons(QMessageBox::Ok);
        const auto yesNo = QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No);
        QTest::newRow("error") << 0 << int(QMessageBox::Ok) << QMessageBox::Critical << "Ошибка" << ok << false;
        QTest::newRow("error, own caption") << 1 << int(QMessageBox::Ok) << QMessageBox::Critical
                                            << "Ошибка подключения" << ok << false;
        QTest::newRow("info") << 2 << int(QMessageBox::Ok) << QMessageBox::Information << "Информация" << ok << false;
        QTest::newRow("warning") << 3 << int(QMessageBox::Ok) << QMessageBox::Warning << "Предупреждение" << ok
                                 << false;
        // askYesNo is true only for Yes; No and a box closed without a button both give false.
        QTest::newRow("yes") << 4 << int(QMessageBox::Yes) << QMessageBox::Question << "Запрос" << yesNo << true;
        QTest::newRow("no") << 4 << int(QMessageBox::No) << QMessageBox::Question << "Запрос" << yesNo << false;
        QTest::newRow("closed") << 4 << int(QMessageBox::NoButton) << QMessageBox::Question << "Запрос" << yesNo
                                << false;
        // showMessage has no icon and takes the application's name, given in main, as its caption.
        QTest::newRow("plain") << 5 << int(QMessageBox::Ok) << QMessageBox::NoIcon << "Тестовая программа" << ok
                               << false;
    }

    void prompts()
    {
        QFETCH(int, call);
        QFETCH(int, answer);
        // The text holds a bare carriage return. The Prompt must carry it unchanged, since the
        // conversion happens only for display.
        const QString text = QStringLiteral("Первая строка\rвторая");

        PromptRecorder recorder(answer);
        bool result = false;
        switch (call) {
        case 0: Messages::error(text); break;
        case 1: Messages::error(text, QStringLiteral("Ошибка подключения")); break;
        case 2: Messages::info(text); break;
        case 3: Messages::warning(text); break;
        case 4: result = Messages::askYesNo(text); break;
        case 5: Messages::showMessage(text); break;
        }

        // Each call raises exactly one prompt.
        QCOMPARE(recorder.prompts.size(), 1);
        const Prompt &p = recorder.prompts.first();
        QTEST(p.icon, "icon");
        QTEST(p.caption, "caption");
        QTEST(p.buttons, "buttons");
        QCOMPARE(p.text, text);
        QTEST(result, "result");
    }

    void boxReturnsTheAnswer()
    {
        PromptRecorder recorder(QMessageBox::Retry);
        // box passes its buttons and default button on to the handler and returns whatever the
        // handler answers.
        QCOMPARE(Messages::box(QStringLiteral("t"), QStringLiteral("c"), QMessageBox::Warning,
                               QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Cancel),
                 QMessageBox::Retry);
        QCOMPARE(recorder.prompts.first().defaultButton, QMessageBox::Cancel);
    }

    void displayText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // A lone \r or a \r\n pair becomes one \n.
        QTest::newRow("carriage return") << "a\rb" << "a\nb";
        QTest::newRow("crlf") << "a\r\nb" << "a\nb";
        QTest::newRow("newline") << "a\nb" << "a\nb";
        QTest::newRow("two returns") << "a\r\rb" << "a\n\nb";
        // A \r that follows \n forms no pair, so it turns into a second line break.
        QTest::newRow("lf then cr") << "a\n\rb" << "a\n\nb";
        QTest::newRow("trailing") << "a\r" << "a\n";
    }

    void displayText()
    {
        QFETCH(QString, text);
        QTEST(Messages::displayText(text), "shown");
    }

    // What the file dialogs show as an entry's type, and a text of Qt's own catalogue,
    // with the programs' Russian set-up of Qt's texts.
    void qtTextsInRussian_data()
    {
        // The word folder stands for a new Cyrillic-named folder made here; any other value is
        // used as a path.
        QTest::addColumn<QString>("entry");  // "folder", made in a fresh folder, or a path
        QTest::addColumn<QString>("type");
        QTest::newRow("folder") << "folder" << "Папка";
        QTest::newRow("root of the disk") << "/" << "Диск";
    }

    void qtTextsInRussian()
    {
        QFETCH(QString, entry);
        QFETCH(QString, type);
        QTemporaryDir dir;
        QString path = entry;
        if (entry == QLatin1String("folder")) {
            path = dir.filePath(QStringLiteral("Отчёты"));
            QVERIFY(QDir().mkdir(path));
        }
        qw::QtRussianTexts texts;
        texts.install();
        QCOMPARE(QFileIconProvider().type(QFileInfo(path)), type);
        // Cancel in the QPlatformTheme context is one of Qt's own catalogue texts.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    }

    // A real box: what it shows, Ctrl+C, and the answer of the button clicked.
    void realBox()
    {
        // Preset so a copy that does nothing leaves "before", not text from an earlier test.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QString title;
        QString shownText;
        QStringList buttonTexts;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString copied;
        bool answered = false;

        // askYesNo blocks in the box's modal loop, so this zero-delay timer runs while the box is
        // open.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // With no box, nothing is answered, and the check of answered after askYesNo fails.
            if (!box)
                return;
            title = box->windowTitle();
            shownText = box->text();
            icon = box->icon();
            for (QAbstractButton *b : box->buttons())
                buttonTexts.append(b->text());
            // Ctrl+C goes to the window the user sees, which is the active one.
            QVERIFY(QTest::qWaitForWindowActive(box));
            // QMessageBox copies its title, text and buttons on Ctrl+C; the copied text is checked
            // after the box closes.
            QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
            for (QAbstractButton *b : box->buttons()) {
                // Clicking No closes the box, and askYesNo returns false.
                if (box->standardButton(b) == QMessageBox::No) {
                    answered = true;
                    QTest::mouseClick(b, Qt::LeftButton);
                }
            }
        });
        // A safety net so a box that did not open the expected way never hangs the run.
        QTimer::singleShot(5000, [] {
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });

        const bool yes = Messages::askYesNo(QStringLiteral("Удалить запись?\rЭто нельзя отменить."));
        QVERIFY(answered);
        QVERIFY(!yes);
        QCOMPARE(title, QStringLiteral("Запрос"));
        // The box shows the carriage return as a line break, as displayText converts it.
        QCOMPARE(shownText, QStringLiteral("Удалить запись?\nЭто нельзя отменить."));
        QCOMPARE(icon, QMessageBox::Question);
        // Sorted because the button order depends on the platform's style.
        buttonTexts.sort();
        QCOMPARE(buttonTexts, (QStringList{"Да", "Нет"}));
        QVERIFY2(copied.contains(QStringLiteral("Запрос\n")), qPrintable(copied));
        QVERIFY2(copied.contains(QStringLiteral("Удалить запись?\nЭто нельзя отменить.\n")), qPrintable(copied));
    }

    // ---- the application ----

    void applicationSetup()
    {
        // This is the name main gives qw::Application.
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Тестовая программа"));
        // The Russian Qt texts are in use.
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        // No QtRussianTexts is installed here, so the Russian text must come from the
        // Application's own set-up.
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    }

    void exceptionInHandler_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("shown"); // texts of the error boxes

        QTest::newRow("error") << int(Thrower::Runtime) << "Нет связи с сервером"
                               << QStringList{"Нет связи с сервером"};
        // An Abort ends the handler without any box.
        QTest::newRow("abort") << int(Thrower::Abort) << "" << QStringList{};
        QTest::newRow("not a std::exception") << int(Thrower::Unknown) << ""
                                              << QStringList{"Неизвестная ошибка"};
        QTest::newRow("engine refusal") << int(Thrower::EngineRefusal) << ""
                                        << QStringList{"Нет связи с сервером базы данных: проверьте, что сервер работает и "
                                                       "доступен по сети, и что имя сервера и порт в настройках "
                                                       "соединения указаны верно.\n\nСообщение базы данных:\n"
                                                       "Unable to complete network request to host \"school-server\"."};
    }

    void exceptionInHandler()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        PromptRecorder recorder;
        Thrower thrower;
        thrower.kind = Thrower::Kind(kind);
        thrower.message = message;

        // A timer event, as any event handler of the program would run.
        bool after = false;
        QTimer::singleShot(0, &thrower, &Thrower::fire);
        // Queued after the throwing timer, so after turning true shows the event loop carried on
        // past the exception.
        QTimer::singleShot(0, [&] { after = true; });
        QTRY_VERIFY(after);

        QStringList shown;
        for (const Prompt &p : recorder.prompts) {
            // Every failure box uses the critical icon and the same caption.
            QCOMPARE(p.icon, QMessageBox::Critical);
            QCOMPARE(p.caption, QStringLiteral("Ошибка"));
            shown.append(p.text);
        }
        QTEST(shown, "shown");
    }

    // A handler that fails again while its error box is up (as a paint handler would) must
    // not stack a box per failure.
    void failureWhileErrorShown()
    {
        Thrower thrower;
        thrower.message = QStringLiteral("Сбой отрисовки");
        int boxes = 0;
        // This handler stands in for an open error box. It schedules a further failure and runs
        // the event loop for 20 ms, so the failure arrives while the box is up.
        Messages::setPromptHandler([&](const Prompt &) {
            ++boxes;
            // The box's own event loop runs the failing handler again.
            QTimer::singleShot(0, &thrower, &Thrower::fire);
            QTest::qWait(20);
            return int(QMessageBox::Ok);
        });
        // The repeat failure is to be logged as this warning instead of raising a box.
        QTest::ignoreMessage(QtWarningMsg, "Further error while an error is shown: Сбой отрисовки");

        bool after = false;
        QTimer::singleShot(0, &thrower, &Thrower::fire);
        QTimer::singleShot(0, [&] { after = true; });
        QTRY_VERIFY(after);
        // Only the first failure raised a box.
        QCOMPARE(boxes, 1);

        // Once the box is closed, the next failure gets its box again.
        Messages::setPromptHandler([&](const Prompt &) {
            ++boxes;
            return int(QMessageBox::Ok);
        });
        QTimer::singleShot(0, &thrower, &Thrower::fire);
        QTRY_COMPARE(boxes, 2);
    }

    void exceptionFromButtonClick()
    {
        PromptRecorder recorder;
        Thrower thrower;
        thrower.message = QStringLiteral("Сбой при сохранении");
        QPushButton button(QStringLiteral("Сохранить"));
        // Connected before the throwing slot, so the spy records the click even though the slot
        // after it throws.
        QSignalSpy clicks(&button, &QPushButton::clicked); // before the throwing slot
        QObject::connect(&button, &QPushButton::clicked, &thrower, &Thrower::fire);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);

        QCOMPARE(clicks.size(), 2); // the button still works after the first failure
        // Each failed click raises its own box.
        QCOMPARE(recorder.prompts.size(), 2);
        QCOMPARE(recorder.prompts.first().text, QStringLiteral("Сбой при сохранении"));
    }
};

int main(int argc, char **argv)
{
    // Built before the tests run, so its name, Russian texts and exception handling apply to every
    // test.
    qw::Application app(argc, argv, QStringLiteral("Тестовая программа"));
    TestUi test;
    // Runs the private slots in order, calling cleanup after each.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ui.moc"
