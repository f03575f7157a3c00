// The window-fit check the programs' window tables rely on must see each kind of fault.
#include "tests/support/WindowFit.h"

#include <QMainWindow>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

class TestWindowFit : public QObject {
    Q_OBJECT

private slots:
    void screenIsALaptops()
    {
        QCOMPARE(QApplication::primaryScreen()->geometry().size(), QSize(1280, 800));
    }

    void findsEachFault_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<int>("actions");
        QTest::addColumn<int>("firstColumn");
        QTest::addColumn<QString>("name"); // of the one row, none when empty
        QTest::addColumn<QString>("finding");
        const QString longName = QStringLiteral("Иностранный язык (английский язык) и второй иностранный язык");
        QTest::newRow("fits") << QRect(100, 100, 900, 600) << 3 << 300 << QStringLiteral("Русский язык") << QString();
        QTest::newRow("runs off the right edge") << QRect(400, 100, 1000, 600) << 3 << 300 << QString() << QStringLiteral("leaves the screen");
        QTest::newRow("runs off the bottom") << QRect(100, 300, 900, 600) << 3 << 300 << QString() << QStringLiteral("leaves the screen");
        QTest::newRow("tool bar overflows") << QRect(100, 100, 500, 600) << 30 << 300 << QString() << QStringLiteral("extension button");
        QTest::newRow("caption cut") << QRect(100, 100, 900, 600) << 3 << 40 << QString() << QStringLiteral("header of tree cuts");
        QTest::newRow("name cut beside a spare column") << QRect(100, 100, 900, 600) << 3 << 220 << longName
                                                       << QStringLiteral("cuts its texts");
        QTest::newRow("name cut, no room anywhere") << QRect(100, 100, 300, 600) << 1 << 220 << longName << QString();
    }

    void findsEachFault()
    {
        QFETCH(QRect, geometry);
        QFETCH(int, actions);
        QFETCH(int, firstColumn);
        QFETCH(QString, name);
        QFETCH(QString, finding);
        QMainWindow window;
        window.setObjectName(QStringLiteral("frmProbe"));
        QToolBar* bar = window.addToolBar(QStringLiteral("bar"));
        bar->setObjectName(QStringLiteral("tbMain"));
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
        tree->header()->setStretchLastSection(true);
        tree->setColumnWidth(0, firstColumn);
        window.setCentralWidget(tree);
        window.setGeometry(geometry);
        window.show();
        const QStringList problems = qw::test::windowFitProblems(&window);
        if (finding.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(problems.size(), 1);
            QVERIFY2(problems[0].contains(finding), qPrintable(problems[0]));
        }
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
