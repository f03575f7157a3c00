// The window-fit check the programs' window tables rely on must see each kind of fault.
#include "tests/support/WindowFit.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

class TestWindowFit : public QObject {
    Q_OBJECT

private slots:
    void screenIsTheOneNamed()
    {
        // The other rows' geometries are chosen against this screen size, so if this comparison
        // fails, their expected findings no longer follow.
        QCOMPARE(QApplication::primaryScreen()->geometry().size(), qw::test::testScreenSize());
    }

    // Each row gives the window's geometry, how many tool bar buttons it has, the width of the
    // tree's first column, an optional row text, and a finding. An empty finding means no problem
    // may be reported; otherwise exactly one report must contain that text.
    void findsEachFault_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<int>("actions");
        QTest::addColumn<int>("firstColumn");
        QTest::addColumn<QString>("name"); // of the one row, none when empty
        QTest::addColumn<QString>("finding");
        QTest::addColumn<bool>("scrollsSideways"); // the tree says it is meant to scroll sideways
        const QString longName = QStringLiteral("Иностранный язык (английский язык) и второй иностранный язык");
        QTest::newRow("fits") << QRect(100, 100, 900, 600) << 3 << 300 << QStringLiteral("Русский язык") << QString() << false;
        QTest::newRow("runs off the right edge") << QRect(400, 100, 1000, 600) << 3 << 300 << QString() << QStringLiteral("leaves the screen") << false;
        QTest::newRow("runs off the bottom") << QRect(100, 300, 900, 600) << 3 << 300 << QString() << QStringLiteral("leaves the screen") << false;
        QTest::newRow("tool bar overflows") << QRect(100, 100, 500, 600) << 30 << 300 << QString() << QStringLiteral("extension button") << false;
        QTest::newRow("caption cut") << QRect(100, 100, 900, 600) << 3 << 40 << QString() << QStringLiteral("header of tree cuts") << false;
        // At 220 pixels the long name does not fit, while the stretched "Часы" column has room to
        // spare; that spare room is what turns the cut into a finding.
        QTest::newRow("name cut beside a spare column") << QRect(100, 100, 900, 600) << 3 << 220 << longName
                                                       << QStringLiteral("cuts its texts") << false;
        // The same cut name in a 300-wide window with one button produces no finding, because no
        // other column has room to give.
        QTest::newRow("name cut, no room anywhere") << QRect(100, 100, 300, 600) << 1 << 220 << longName << QString() << false;
        // With the first column 600 wide in a 600-wide window, "Часы" starts outside the visible
        // area.
        QTest::newRow("column past the right edge") << QRect(100, 100, 600, 600) << 3 << 600 << QString()
                                                    << QStringLiteral("\"Часы\" lies") << false;
        // This uses the same geometry as the row above. Listing the tree as one that scrolls
        // sideways is the only difference, and it must silence the finding.
        QTest::newRow("past the right edge of a tree that scrolls sideways")
            << QRect(100, 100, 600, 600) << 3 << 600 << QString() << QString() << true;
    }

    void findsEachFault()
    {
        QFETCH(QRect, geometry);
        QFETCH(int, actions);
        QFETCH(int, firstColumn);
        QFETCH(QString, name);
        QFETCH(QString, finding);
        QFETCH(bool, scrollsSideways);
        // The object names set here are the ones the findings quote. For example, "\"Часы\" lies"
        // quotes the second header caption.
        QMainWindow window;
        window.setObjectName(QStringLiteral("frmProbe"));
        QToolBar* bar = window.addToolBar(QStringLiteral("bar"));
        bar->setObjectName(QStringLiteral("tbMain"));
        // Text-only buttons make each action as wide as its text, so 30 of them overflow a
        // 500-wide bar into the extension button.
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        for (int i = 0; i < actions; ++i)
            bar->addAction(QStringLiteral("Команда %1").arg(i));
        auto* tree = new QTreeView(&window);
        tree->setObjectName(QStringLiteral("tree"));
        QStandardItemModel model(0, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("Наименование предмета"), QStringLiteral("Часы")});
        if (!name.isEmpty())
            model.appendRow({new QStandardItem(name), new QStandardItem(QStringLiteral("5"))});
        tree->setModel(&model);
        // The last column takes whatever width is left, so firstColumn alone decides where "Часы"
        // begins and how much room it has.
        tree->header()->setStretchLastSection(true);
        tree->setColumnWidth(0, firstColumn);
        window.setCentralWidget(tree);
        window.show();
        // Placed after it shows: the check must see a window that a user moved or resized.
        window.setGeometry(geometry);
        // The names passed in are the widgets excused from the column-past-the-edge check; an
        // empty list excuses none.
        const QStringList problems = qw::test::windowFitProblems(
            &window, scrollsSideways ? QStringList{QStringLiteral("tree")} : QStringList());
        if (finding.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        } else {
            // Exactly one report is required, so a single fault must not also set off the other
            // checks.
            QCOMPARE(problems.size(), 1);
            QVERIFY2(problems[0].contains(finding), qPrintable(problems[0]));
        }
    }

    void findsCutLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wraps");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("cut");
        // The caption is one unbroken line unless word wrap is on. The sizes below either hold it
        // whole or cut it at its right end or bottom edge.
        const QString caption = QStringLiteral("Образовательная система: Основная образовательная программа");
        QTest::newRow("caption whole") << caption << false << QSize(600, 30) << false;
        QTest::newRow("caption cut at its end") << caption << false << QSize(200, 30) << true;
        QTest::newRow("wrapped text whole") << caption << true << QSize(200, 80) << false;
        QTest::newRow("wrapped text below the bottom") << caption << true << QSize(200, 20) << true;
        // The bold markup adds no visible characters, so the check must measure the rendered text,
        // not the raw string.
        QTest::newRow("rich text cut") << QStringLiteral("<b>%1</b>").arg(caption) << false << QSize(200, 30) << true;
    }

    void findsCutLabels()
    {
        QFETCH(QString, text);
        QFETCH(bool, wraps);
        QFETCH(QSize, size);
        QFETCH(bool, cut);
        QDialog window;
        window.setObjectName(QStringLiteral("frmProbe"));
        // The label is placed by hand with no layout, so only the size from the row decides
        // whether its text fits. At 700 by 200 the dialog itself is large enough to cause no
        // report of its own.
        auto* label = new QLabel(text, &window);
        label->setObjectName(QStringLiteral("lblSystem"));
        label->setWordWrap(wraps);
        label->setGeometry(QRect(QPoint(10, 10), size));
        window.resize(700, 200);
        window.show();
        const QStringList problems = qw::test::windowFitProblems(&window);
        if (!cut) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(problems.size(), 1);
            QVERIFY2(problems[0].contains(QStringLiteral("label lblSystem")), qPrintable(problems[0]));
        }
    }

    // A window or dialog laid out for a larger screen, or placed where it would leave the
    // screen, opens within it: smaller where it must be, moved where it need only move.
    void windowsOpenWithinTheScreen_data()
    {
        // Each row gives a geometry to set before showing, whether the window is a dialog, and an
        // optional minimum size that blocks shrinking.
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QSize>("minimum");
        QTest::newRow("larger than the screen") << QRect(0, 0, 1400, 900) << false << QSize();
        QTest::newRow("dialog larger than the screen") << QRect(0, 0, 1100, 790) << true << QSize();
        QTest::newRow("off the right and bottom edges") << QRect(600, 500, 700, 400) << false << QSize();
        QTest::newRow("above and left of the screen") << QRect(-50, -30, 400, 300) << true << QSize();
        QTest::newRow("cannot shrink: its corner stays on the screen")
            << QRect(0, 0, 1400, 900) << false << QSize(1300, 850);
    }

    void windowsOpenWithinTheScreen()
    {
        QFETCH(QRect, geometry);
        QFETCH(bool, dialog);
        QFETCH(QSize, minimum);
        std::unique_ptr<QWidget> window(dialog ? new QDialog : new QWidget);
        if (minimum.isValid())
            window->setMinimumSize(minimum);
        window->setGeometry(geometry);
        window->show();
        // Waiting for exposure lets frameGeometry include the window system's decorations before
        // it is compared.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QRect avail = QApplication::primaryScreen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        if (minimum.isValid()) {
            QCOMPARE(frame.topLeft(), avail.topLeft());
            // The size is the minimum grown to the smaller of the screen and the requested size.
            // Given a 1300x850 minimum, the window keeps at least that size even if it passes the
            // screen's edges, and only its top-left corner is pinned.
            QCOMPARE(window->size(), minimum.expandedTo(avail.size().boundedTo(geometry.size())));
            return;
        }
        // For a window without a minimum, the whole frame must lie on the available area. The
        // message prints the frame so a failure shows where it went.
        QVERIFY2(avail.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                       .arg(frame.x()).arg(frame.y())
                                                       .arg(frame.width()).arg(frame.height())));
        // What fits keeps its size; a larger window has the screen's, less its frame.
        QCOMPARE(window->size(), geometry.size().boundedTo(avail.size() - (frame.size() - window->size())));
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
