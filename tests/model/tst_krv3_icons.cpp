// The picture lists of the model's data module against the indexes the trees give their
// nodes: each list draws, at every index its frames use, a picture of what that index
// stands for there.
#include "model/TdmKrv3.h"
#include "tests/model/Krv3PictureChecks.h"

#include <QtTest>

// Data-driven test with one row per picture list. lists_data names the list and describes every
// index it is expected to draw, and lists looks the list up on a fresh data module and hands both
// to the shared check.
class TestKrv3Icons : public QObject {
    Q_OBJECT

private slots:
    // Each use is "index|group|meaning". The group ties together entries of one kind at different
    // levels, for example indexes 4, 15 and 16 are all "unit". The group is empty where an index
    // has no such siblings.
    void lists_data()
    {
        QTest::addColumn<QString>("list");
        // The uses of a list are not in index order. They are grouped by what they picture, so the
        // levels of one kind sit side by side.
        QTest::addColumn<QStringList>("uses");
        // The subjects list is used at indexes 1 to 26, each exactly once. Index 12, the
        // intersubject programme, is also the picture the programmes tree gives its root nodes.
        QTest::newRow("subjects") << "img3Subjects"
            << QStringList{"1||subject",
                           "2|folder|second level of a subject", "3|folder|section",
                           "6|folder|folder of planned results", "8|folder|core folder",
                           "4|unit|unit, level 1", "15|unit|unit, level 2", "16|unit|unit, level 3",
                           "5|unit link|unit link under a folder, level 1",
                           "17|unit link|unit link under a folder, level 2",
                           "20|unit link|unit link under a folder, level 3",
                           "10|incoming link|incoming unit link, level 1", "18|incoming link|incoming unit link, level 2",
                           "21|incoming link|incoming unit link, level 3",
                           "11|outgoing link|outgoing unit link, level 1", "19|outgoing link|outgoing unit link, level 2",
                           "22|outgoing link|outgoing unit link, level 3",
                           "7|result link|planned-result link, level 1", "23|result link|planned-result link, level 2",
                           "24|result link|planned-result link, level 3",
                           "9||core link", "12||intersubject programme", "13||intersubject unit",
                           "14||intersubject unit link", "25||educational system", "26||thematic plan"};
        // The core tree's seven uses cover indexes 1 to 7, each once.
        QTest::newRow("fundamental core") << "img3CoreTree"
            << QStringList{"1|folder|core, first level", "2|folder|core, second level", "3|folder|core, third level",
                           "4||core element", "5|unit link|unit link, level 1", "6|unit link|unit link, level 2",
                           "7|unit link|unit link, level 3"};
        // Indexes 1 to 7 again, each once. The folders 1 and 4 come first, then the items, then
        // the three link levels.
        QTest::newRow("results of mastering") << "img3StudyRes"
            << QStringList{"1|folder|type of results", "4|folder|folder of planned results", "2||result of mastering",
                           "3||subject", "5|result link|planned-result link, level 1",
                           "6|result link|planned-result link, level 2", "7|result link|planned-result link, level 3"};
        // Indexes 1 to 14 are all used here, each once. The three levels of a planned result share
        // the group "result".
        QTest::newRow("planned results") << "img3VeaPlanTargets"
            << QStringList{"1|folder|group or folder", "6|folder|folder of targets", "8|folder|folder of planned results",
                           "9|folder|folder of results of mastering", "2|result|planned result, level 1",
                           "13|result|planned result, level 2", "14|result|planned result, level 3",
                           "3||concrete skill", "4||subject", "5|unit link|unit link, level 1",
                           "11|unit link|unit link, level 2", "12|unit link|unit link, level 3",
                           "7||target link", "10||mastering-result link"};
        // The planning trees' list is not used as a solid run. Index 10 and indexes 31 to 39
        // appear in no entry, while 40 to 45 do.
        QTest::newRow("planning trees") << "imgTree"
            << QStringList{"1||subject", "2|folder|section", "3|folder|subsection", "9|folder|band of type 2",
                           "11|folder|band of type 3", "12|folder|band of type 4", "13|folder|band of type 5",
                           "14|folder|band of type 6", "44|folder|direction of extracurricular study",
                           "4|unit|unit, level 1", "25|unit|unit, level 2", "26|unit|unit, level 3",
                           "40|outside|unit outside the plan, level 1", "41|outside|unit outside the plan, level 2",
                           "42|outside|unit outside the plan, level 3",
                           "5|variant 1|first variant, level 1", "27|variant 1|first variant, level 2",
                           "28|variant 1|first variant, level 3",
                           "6|variant 2|second variant, level 1", "29|variant 2|second variant, level 2",
                           "30|variant 2|second variant, level 3",
                           "7||kind 8", "8||kind 9", "19|formula|formula, type 2", "15|formula|formula, type 3",
                           "16|formula|formula, type 4", "17|formula|formula, type 5", "18|formula|formula, type 6",
                           "20||hours entered", "45||band of type 1 subject", "21||second calculation",
                           "22||third calculation", "23||mark of a parallel", "24||thematic plan",
                           "43||extracurricular activity"};
    }

    // Runs once per row of lists_data, with that row's list name and uses.
    void lists()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, uses);
        // A new data module for every row, so each row reads its list from a module no other row
        // has touched.
        TdmKrv3 dm;
        // Maps the row's name to the module's member. A name matching none of the first four falls
        // through to imgTree, as the "planning trees" row does.
        const qw::ImageList& images = list == QLatin1String("img3Subjects")   ? dm.img3Subjects
                                      : list == QLatin1String("img3CoreTree") ? dm.img3CoreTree
                                      : list == QLatin1String("img3StudyRes") ? dm.img3StudyRes
                                      : list == QLatin1String("img3VeaPlanTargets") ? dm.img3VeaPlanTargets
                                                                              : dm.imgTree;
        // The comparison itself lives in krv3test::checkPictures. This slot only supplies the list
        // and what each index should show.
        krv3test::checkPictures(images, uses);
    }
};

// Generates the program's main, which runs every slot of the class.
QTEST_MAIN(TestKrv3Icons)
#include "tst_krv3_icons.moc"
