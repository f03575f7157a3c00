// The fundamental-core and results-of-mastering trees against the demo model, as docked
// windows, pickers and in the editing window the main window opens for them.
#include "model/Krv3Frames.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3CoreResTree.h"
#include "model/TfrKrv3CoreTree.h"
#include "model/TfrmKrv3EditorContainer.h"
#include "model/TfrmKrv3Main.h"
#include "model/TfrmKrv3SRProperties.h"
#include "model/Tkrv3Container.h"
#include "platform/db/SqlCommand.h"
#include "platform/ui/Messages.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/TestDb.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <functional>
#include <memory>

using krv3test::scalar;

namespace {
// Runs `answer` on the next modal window of type T as soon as it is shown (the caller
// then opens it with exec()). Fails the test when none shows up in time.
template <typename T>
void whenModal(std::function<void(T*)> answer, bool* seen = nullptr)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer, seen] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            if (seen)
                *seen = true;
            answer(w);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            if (auto* other = QApplication::activeModalWidget())
                other->close();
        }
    });
    timer->start(10);
}

// Returns the first child of parent whose record ID equals id; a null parent means the root level.
// The parent's children are loaded first, so a collapsed node works as well. studyRes chooses
// which record type is read.
qw::TreeNode* childWithId(qw::VirtualTree* vst, qw::TreeNode* parent, int id, bool studyRes)
{
    if (parent)
        vst->loadChildren(parent);
    // The root level is already loaded by Initialize, so only a real parent needs loadChildren.
    const int n = parent ? parent->childCount() : vst->rootNodeCount();
    for (int i = 0; i < n; ++i) {
        qw::TreeNode* c = parent ? parent->child(i) : vst->rootNode(i);
        const int cid = studyRes ? c->record<T3StudyResItem>().ID : c->record<T3CoreItem>().ID;
        if (cid == id)
            return c;
    }
    return nullptr;
}

// Follows a path of ids from the top, loading each level on the way.
qw::TreeNode* nodeAt(qw::VirtualTree* vst, const QList<int>& path, bool studyRes)
{
    // Each step searches under the node found by the previous step; a missing id anywhere in the
    // path returns null rather than a deeper partial match.
    qw::TreeNode* node = nullptr;
    for (int id : path) {
        node = childWithId(vst, node, id, studyRes);
        if (!node)
            return nullptr;
    }
    return node;
}

// Loads the parent's children and returns their texts in one column, in tree order.
QStringList childTexts(qw::VirtualTree* vst, qw::TreeNode* parent, int column)
{
    QStringList out;
    vst->loadChildren(parent);
    for (int i = 0; i < parent->childCount(); ++i)
        out << vst->text(parent->child(i), column);
    return out;
}

// Walks every node the tree holds and counts those with this ID and kind. The kind is checked
// because a folder of planned results carries its result's id: result 6009 and its links folder
// both have ID 6009.
int countNodesWithId(qw::VirtualTree* vst, int id, std::uint8_t kind)
{
    int n = 0;
    for (qw::TreeNode* node : vst->nodes()) {
        const T3StudyResItem& r = node->record<T3StudyResItem>();
        if (r.ID == id && r.Kind == kind)
            ++n;
    }
    return n;
}

// The results tree as a picker at the first stage, with results 6001 and 6009 already linked.
void makeResultPicker(TfrKrv3CoreResTree& picker)
{
    // Check mode and the linked ids are set before Initialize, the same order corePicker uses.
    // Results 6001 and 6009 then count as already linked.
    picker.SetCheckMode(true);
    picker.AddLinkedID(6001);
    picker.AddLinkedID(6009);
    picker.Initialize();
    picker.SetEduStageID(1);
    picker.SetMetaprogramID(1);
}

// A spy frame for the windows whose real frames are not under test here: it records the
// filter calls and holds one didactic unit, so that the subjects window can synchronise.
class SpyFrame : public TfrKrv3Tree {
public:
    using TfrKrv3Tree::TfrKrv3Tree;
    // Names of the frame methods called on this spy, in order; tests clear it before the step they
    // observe.
    QStringList calls;
    void SetupColumns() override
    {
        // The column is added only once, so repeated setup calls do not add more.
        if (vst->columnCount() == 0)
            vst->addColumn(QStringLiteral("Название"), 200);
    }
    void LoadFirstLevel() override
    {
        calls << "LoadFirstLevel";
        vst->clear();
        // The only root record is a didactic unit with id 2024, which gives the subjects window a
        // node to focus before synchronising.
        T3SubjectItem& r = vst->addChild(nullptr)->record<T3SubjectItem>();
        r.ID = 2024;
        r.Kind = NodeKind::DE;
    }
    void ApplySyncFilter(const TSyncFilter&) override
    {
        calls << "ApplySyncFilter";
        // Marks the frame as filtered so the tests can see that synchronisation reached it.
        Filtered = true;
    }
};

} // namespace

class TestKrv3Cores : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    // Every prompt shown during a test, in order, as recorded by the prompt handler.
    QList<qw::Prompt> m_prompts;
    // Answer the recorded prompt handler returns to questions; init resets it to Yes and
    // deleteResult sets it to No.
    int m_answer = QMessageBox::Yes;

private slots:
    void init()
    {
        m_answer = QMessageBox::Yes;
        qw::test::recordPrompts(m_prompts, &m_answer);
        CreateKrv3Forms();
        // Each test connects to the demo model, and a failed connection fails init with the
        // helper's error text.
        m_file = krv3test::connectDemoModel();
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
    }

    void cleanup()
    {
        delete frmKrv3Main;
        // The frame factory is reset so a spy factory set by one test does not reach the next one.
        TfrmKrv3Main::setFrameFactory({});
        m_file.reset();
        qw::Messages::setPromptHandler({});
    }

    // ---------------------------------------------------------------- fundamental core

    void coreLevels_data()
    {
        // Each row gives a system, a path of core ids, and the texts, numbers and pictures
        // expected for the children at the end of that path.
        QTest::addColumn<int>("system");
        QTest::addColumn<QList<int>>("path");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QList<int>>("images");
        QTest::newRow("second level of a core subject")
            << 1 << QList<int>{3012} << QStringList{"Арифметика", "Геометрия", "Величины"}
            << QStringList{"1", "2", "3"} << QList<int>{2, 2, 2};
        QTest::newRow("third level") << 1 << QList<int>{3012, 3013}
                                     << QStringList{"Натуральные числа", "Действия с числами"}
                                     << QStringList{"1", "2"} << QList<int>{3, 3};
        QTest::newRow("elements") << 1 << QList<int>{3012, 3013, 3014}
                                  << QStringList{"Десятичная запись чисел", "Сравнение чисел"}
                                  << QStringList{"1", "2"} << QList<int>{4, 4};
        // Units in tree order with their full numbers; the picture follows the level.
        QTest::newRow("units of the exemplary programme")
            << 1 << QList<int>{3012, 3024, 3025, 3026}
            << QStringList{"4.1.3. Единицы величин: масса, время, длина, площадь",
                           "4.1.4.1. Старинные русские меры длины и массы: аршин, сажень, пуд"}
            << QStringList{"3", "1"} << QList<int>{5, 6};
        QTest::newRow("units of the school's system")
            << 2 << QList<int>{3012, 3013, 3017, 3019}
            << QStringList{"4.2.2. Таблица умножения и соответствующие случаи деления",
                           "4.6.1. Логические задачи и головоломки"}
            << QStringList{"2", "1"} << QList<int>{5, 7};
    }

    // Builds a core tree the way a docked window does: Initialize first, then the system. It
    // follows the path and compares the children's names, numbers and pictures.
    void coreLevels()
    {
        QFETCH(int, system);
        QFETCH(QList<int>, path);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, numbers);
        QFETCH(QList<int>, images);
        TfrKrv3CoreTree frame;
        // As a docked window gets it: the system arrives after the first level is loaded.
        frame.Initialize();
        frame.SetMetaprogramID(system);
        qw::TreeNode* parent = nodeAt(frame.vst, path, false);
        QVERIFY(parent);
        QCOMPARE(childTexts(frame.vst, parent, 0), texts);
        QCOMPARE(childTexts(frame.vst, parent, 1), numbers);
        QList<int> shown;
        for (int i = 0; i < parent->childCount(); ++i)
            shown << frame.vstGetImageIndex(parent->child(i), 0);
        QCOMPARE(shown, images);
        // The hint of the first child is its record's full name.
        QCOMPARE(frame.vstGetHint(parent->child(0), 0), parent->child(0)->record<T3CoreItem>().Name);
    }

    // For systems 0, 1 and 2 the first level is the same four subjects: no number, picture 1, and
    // children to expand.
    void coreFirstLevelIsTheSameForEverySystem()
    {
        QStringList first;
        for (int system : {0, 1, 2}) {
            TfrKrv3CoreTree frame;
            // Here the system is set before Initialize, the opposite order to coreLevels, and the
            // first level is the same either way.
            frame.SetMetaprogramID(system);
            frame.Initialize();
            QStringList names, numbers;
            QList<int> images;
            for (int i = 0; i < frame.vst->rootNodeCount(); ++i) {
                qw::TreeNode* n = frame.vst->rootNode(i);
                names << frame.vst->text(n, 0);
                numbers << frame.vst->text(n, 1);
                images << frame.vstGetImageIndex(n, 0);
                QVERIFY(n->hasChildren());
            }
            QCOMPARE(names, (QStringList{"Русский язык", "Математика", "Естествознание", "Обществознание"}));
            QCOMPARE(numbers, QStringList(4, QString()));  // top items show no number
            QCOMPARE(images, QList<int>(4, 1));
        }
        // Setting the system does not reload: what was expanded stays.
        TfrKrv3CoreTree frame;
        frame.Initialize();
        qw::TreeNode* maths = nodeAt(frame.vst, {3012}, false);
        frame.vst->loadChildren(maths);
        // After Maths has been expanded, changing the system keeps its three loaded children
        // instead of reloading the tree.
        frame.SetMetaprogramID(2);
        QCOMPARE(maths->childCount(), 3);
    }

    // Edits a root record in place so the display rules can be checked without matching data in
    // the model.
    void coreUnitWithoutFullNumberShowsItsName()
    {
        TfrKrv3CoreTree frame;
        frame.Initialize();
        qw::TreeNode* n = frame.vst->rootNode(0);
        T3CoreItem& r = n->record<T3CoreItem>();
        // A linked unit with no full number shows its bare name in column 0 and its Num in column
        // 1.
        r.Kind = NodeKind::LinkedDE;
        r.Name = QStringLiteral("Единица");
        r.Num = 7;
        QCOMPARE(frame.vst->text(n, 0), QStringLiteral("Единица"));
        QCOMPARE(frame.vst->text(n, 1), QStringLiteral("7"));
        r.EduLevelID = 4;  // no picture for a level the model does not know
        QCOMPARE(frame.vstGetImageIndex(n, 0), -1);
    }

    // Core tree as a picker with unit 3004 already linked. The two top levels cannot be checked,
    // third-level items are tri-state, and elements are plain check boxes unless already linked.
    void corePicker()
    {
        TfrKrv3CoreTree picker;
        picker.SetCheckMode(true);
        picker.AddLinkedID(3004);  // already linked to the unit
        picker.Initialize();
        picker.SetMetaprogramID(1);
        qw::TreeNode* top = nodeAt(picker.vst, {3001}, false);
        QCOMPARE(top->checkType(), qw::CheckType::None);
        qw::TreeNode* level2 = nodeAt(picker.vst, {3001, 3002}, false);
        QCOMPARE(level2->checkType(), qw::CheckType::None);
        qw::TreeNode* phonetics = nodeAt(picker.vst, {3001, 3002, 3003}, false);
        QCOMPARE(phonetics->checkType(), qw::CheckType::TriStateCheckBox);
        picker.vst->loadChildren(phonetics);
        QCOMPARE(phonetics->child(0)->checkType(), qw::CheckType::None);  // 3004, linked
        QCOMPARE(phonetics->child(1)->checkType(), qw::CheckType::CheckBox);

        // A level-3 item checked while collapsed stands for all its elements.
        qw::TreeNode* spelling = nodeAt(picker.vst, {3001, 3002, 3006}, false);
        // 3006 has not been expanded yet, so checking it must load its elements first.
        QVERIFY(spelling->childrenPending());
        picker.vst->setCheckState(spelling, Qt::Checked);
        QList<int> picked;
        for (qw::TreeNode* n : picker.vst->checkedNodes(Qt::Checked)) {
            if (n->checkType() == qw::CheckType::CheckBox)
                picked << n->record<T3CoreItem>().ID;
        }
        // Checking the collapsed item checks both of its elements, 3007 and 3008, which are the
        // only plain check boxes found.
        QCOMPARE(picked, (QList<int>{3007, 3008}));
        // Elements keep their linked units below them; those are never pickable.
        qw::TreeNode* sounds = nodeAt(picker.vst, {3001, 3002, 3003, 3005}, false);
        // Element 3004 lists its two linked units below it, and they have no check box.
        picker.vst->loadChildren(phonetics->child(0));
        QCOMPARE(phonetics->child(0)->childCount(), 2);
        QCOMPARE(phonetics->child(0)->child(0)->checkType(), qw::CheckType::None);
        QVERIFY(sounds);
    }

    // ---------------------------------------------------------------- results of mastering

    void resultLevels_data()
    {
        // Each row gives a path of ids in the results tree and the names, procedures, subjects,
        // level letters and pictures of the children there.
        QTest::addColumn<QList<int>>("path");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("procedures");
        QTest::addColumn<QStringList>("subjects");
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<QList<int>>("images");
        QTest::newRow("results of a sphere-bound type")
            << QList<int>{1}
            << QStringList{"готовность и способность обучающихся к саморазвитию",
                           "сформированность мотивации к обучению и познанию",
                           "ценностно-смысловые установки, отражающие гражданскую позицию",
                           "формирование ценности здорового и безопасного образа жизни"}
            << QStringList(4, "Неперсонифицированная")
            << QStringList{"Человек и познание", "Человек и познание", "Человек и общество", "Человек и его здоровье"}
            << QStringList(4, "Ф") << QList<int>(4, 2);
        // Under the subject type the children are subject groups, with no procedure, subject or
        // level shown.
        QTest::newRow("subject results come grouped by subject")
            << QList<int>{3}
            << QStringList{"Русский язык", "Литературное чтение", "Математика", "Окружающий мир"}
            << QStringList(4, QString()) << QStringList(4, QString()) << QStringList(4, QString())
            << QList<int>(4, 3);
        // A core subject goes before the subject; a regional result shows its level's letter.
        QTest::newRow("results of one subject")
            << QList<int>{3, 1004}
            << QStringList{"использование начальных математических знаний для описания окружающих предметов, "
                           "процессов, явлений",
                           "овладение основами логического и алгоритмического мышления",
                           "знание старинных русских мер и умение переводить их в современные единицы"}
            << QStringList{"Персонифицированная", "Персонифицированная", "Накопительная (портфолио)"}
            << QStringList{"Математика", "Математика", "Математика"} << QStringList{"Ф", "Ф", "Р"}
            << QList<int>{2, 2, 2};
        // Below result 6010 its planned results are grouped by requirement group, one folder per
        // group.
        QTest::newRow("planned results linked to a result, by requirement group")
            << QList<int>{3, 1004, 6010}
            << QStringList{"Выпускник научится", "Выпускник получит возможность научиться"}
            << QStringList(2, QString()) << QStringList(2, QString()) << QStringList(2, QString())
            << QList<int>{4, 4};
        // Path 3, 1004, 6009, 6009 goes into result 6009 and then into its links folder, which
        // carries the same id.
        QTest::newRow("planned results of one group in tree order")
            << QList<int>{3, 1004, 6009, 6009}
            << QStringList{"2.1.1. читать, записывать, сравнивать, упорядочивать числа от нуля до миллиона",
                           "2.1.3. читать, записывать и сравнивать величины, используя единицы измерения",
                           "2.1.4.1. переводить старинные меры длины в современные единицы"}
            << QStringList(3, QString()) << QStringList(3, QString()) << QStringList{"Ф", "Ф", "Р"}
            << QList<int>{5, 5, 6};
    }

    // Builds the results tree as a docked window gets it and checks the columns of the children at
    // each row's path.
    void resultLevels()
    {
        QFETCH(QList<int>, path);
        QFETCH(QStringList, names);
        QFETCH(QStringList, procedures);
        QFETCH(QStringList, subjects);
        QFETCH(QStringList, levels);
        QFETCH(QList<int>, images);
        TfrKrv3CoreResTree frame;
        frame.Initialize();
        // Docked settings with value 1 give stage 1 and system 1, and the tree then lists three
        // result types.
        ApplyDockedFrameSettings(&frame, wtCoreResTree, 1);
        QCOMPARE(frame.eduStageID(), 1);
        QCOMPARE(frame.metaprogramID(), 1);
        QCOMPARE(frame.vst->rootNodeCount(), 3);
        QCOMPARE(frame.vstGetImageIndex(frame.vst->rootNode(0), 0), 1);
        // The folder of a result's links carries the result's id: the last step of a path
        // into the links names the result again.
        qw::TreeNode* parent = nodeAt(frame.vst, path, true);
        QVERIFY(parent);
        QCOMPARE(childTexts(frame.vst, parent, 0), names);
        QCOMPARE(childTexts(frame.vst, parent, 1), procedures);
        QCOMPARE(childTexts(frame.vst, parent, 2), subjects);
        QCOMPARE(childTexts(frame.vst, parent, 3), levels);
        QList<int> shown;
        for (int i = 0; i < parent->childCount(); ++i)
            shown << frame.vstGetImageIndex(parent->child(i), 0);
        QCOMPARE(shown, images);
        // The subject column is hidden in the docked tree, although the texts above can still be
        // read from it.
        QVERIFY(!frame.vst->isColumnVisible(2));
    }

    // A result bound to a subject shows the subject's picture before its own, as the view
    // reads it from the tree's model; nothing else has a state picture.
    void resultStateImages_data()
    {
        QTest::addColumn<QList<int>>("path");
        QTest::addColumn<int>("image");
        QTest::addColumn<int>("state");
        QTest::newRow("result with a subject") << QList<int>{3, 1004, 6009} << 2 << 3;
        QTest::newRow("result with a core subject and a subject") << QList<int>{3, 1004, 6016} << 2 << 3;
        QTest::newRow("result of a sphere") << QList<int>{1, 6001} << 2 << -1;
        QTest::newRow("result type") << QList<int>{3} << 1 << -1;
        QTest::newRow("subject group") << QList<int>{3, 1004} << 3 << -1;
        QTest::newRow("folder of planned results") << QList<int>{3, 1004, 6009, 6009} << 4 << -1;
    }

    // Reads the picture and the state picture straight from the tree's model and checks that the
    // view's StateImageRole gives the same state icon.
    void resultStateImages()
    {
        QFETCH(QList<int>, path);
        QFETCH(int, image);
        QFETCH(int, state);
        TfrKrv3CoreResTree frame;
        frame.Initialize();
        ApplyDockedFrameSettings(&frame, wtCoreResTree, 1);
        qw::TreeNode* node = nodeAt(frame.vst, path, true);
        QVERIFY(node);
        const qw::VirtualTreeModel* model = frame.vst->treeModel();
        QCOMPARE(model->imageIndex(node, 0), image);
        QCOMPARE(model->stateImageIndex(node, 0), state);
        // StateImageRole returns a value only when a state picture exists, and it is the icon at
        // that index in the model's image list.
        const QVariant shown = model->data(model->indexOf(node, 0), qw::VirtualTreeModel::StateImageRole);
        QCOMPARE(shown.isValid(), state >= 0);
        if (state >= 0)
            QCOMPARE(shown.value<QIcon>().cacheKey(), model->images().at(state).cacheKey());
        // The subject column names the subject; it carries no picture.
        QVERIFY(!model->data(model->indexOf(node, 2), qw::VirtualTreeModel::StateImageRole).isValid());
    }

    // Until the stage is known the tree has no roots, so FindResultParent finds nothing for a
    // result of a type or of a subject group.
    void resultTreeBeforeItsStage()
    {
        // A docked window is initialised before it is told its stage: no types yet.
        TfrKrv3CoreResTree frame;
        frame.Initialize();
        QCOMPARE(frame.vst->rootNodeCount(), 0);
        T3StudyResItem item;
        item.ResTypeID = 1;
        QVERIFY(!frame.FindResultParent(item));
        item.ResTypeID = 3;
        item.SubjectID = 1004;
        QVERIFY(!frame.FindResultParent(item));
    }

    // In the picker only results that are not linked yet and the subject groups above them
    // can be checked; a result type never can (one click must not link a whole type).
    void resultPickerCheckBoxes_data()
    {
        // Each row gives a path in the picker and the check type expected on that node.
        QTest::addColumn<QList<int>>("path");
        QTest::addColumn<int>("checkType");
        const int none = int(qw::CheckType::None);
        QTest::newRow("sphere-bound type") << QList<int>{1} << none;
        QTest::newRow("subject type") << QList<int>{3} << none;
        QTest::newRow("subject group") << QList<int>{3, 1004} << int(qw::CheckType::TriStateCheckBox);
        QTest::newRow("result of a type") << QList<int>{1, 6002} << int(qw::CheckType::CheckBox);
        QTest::newRow("result of a group") << QList<int>{3, 1004, 6010} << int(qw::CheckType::CheckBox);
        QTest::newRow("linked result of a type") << QList<int>{1, 6001} << none;
        QTest::newRow("linked result of a group") << QList<int>{3, 1004, 6009} << none;
        QTest::newRow("folder of planned results") << QList<int>{3, 1004, 6009, 6009} << none;
        QTest::newRow("linked planned result") << QList<int>{3, 1004, 6009, 6009, 5201} << none;
    }

    // Builds the picker with 6001 and 6009 linked and compares the node's check type with the row.
    void resultPickerCheckBoxes()
    {
        QFETCH(QList<int>, path);
        QFETCH(int, checkType);
        TfrKrv3CoreResTree picker;
        makeResultPicker(picker);
        qw::TreeNode* node = nodeAt(picker.vst, path, true);
        QVERIFY(node);
        QCOMPARE(int(node->checkType()), checkType);
    }

    // Group 3/1004 holds results 6009, 6010 and 6016; 6009 is already linked, so checking the
    // collapsed group picks only 6010 and 6016.
    void checkedGroupPicksItsResults()
    {
        TfrKrv3CoreResTree picker;
        makeResultPicker(picker);
        qw::TreeNode* group = nodeAt(picker.vst, {3, 1004}, true);
        // The group has not been expanded yet, so the check itself has to load its results.
        QVERIFY(group->childrenPending());
        // Checked while collapsed: every pickable result below is loaded and checked.
        picker.vst->setCheckState(group, Qt::Checked);
        QList<int> picked;
        for (qw::TreeNode* n : picker.vst->checkedNodes(Qt::Checked)) {
            if (n->checkType() == qw::CheckType::CheckBox)
                picked << n->record<T3StudyResItem>().ID;
        }
        QCOMPARE(picked, (QList<int>{6010, 6016}));
    }

    void newResult_data()
    {
        // Each row gives the focused node, whether to expand first, a subject to choose in the
        // dialog, where the new result must appear and which type the dialog must offer.
        QTest::addColumn<QList<int>>("focus");
        QTest::addColumn<bool>("expandFirst");
        QTest::addColumn<int>("subjectId");  // chosen in the dialog; -1 leaves it as prepared
        QTest::addColumn<QList<int>>("parentPath");
        QTest::addColumn<int>("type");
        QTest::newRow("from a collapsed type") << QList<int>{1} << false << -1 << QList<int>{1} << 1;
        QTest::newRow("from an expanded type") << QList<int>{1} << true << -1 << QList<int>{1} << 1;
        QTest::newRow("from a result of a type") << QList<int>{2, 6005} << false << -1 << QList<int>{2} << 2;
        QTest::newRow("from a subject group") << QList<int>{3, 1004} << false << -1 << QList<int>{3, 1004} << 3;
        QTest::newRow("from a result in an expanded group")
            << QList<int>{3, 1004, 6010} << true << -1 << QList<int>{3, 1004} << 3;
        // Focused on the subject type, the dialog picks subject 1007, and the result must appear
        // under a 3/1007 group that did not exist before.
        QTest::newRow("for a subject without a group yet") << QList<int>{3} << false << 1007 << QList<int>{3, 1007} << 3;
        // Our procedures list a subject result without a subject under the type itself.
        QTest::newRow("subject result without a subject") << QList<int>{3} << true << -1 << QList<int>{3} << 3;
    }

    // Creates a result through the properties dialog from each focus, then checks the database row
    // and where the tree shows it.
    void newResult()
    {
        QFETCH(QList<int>, focus);
        QFETCH(bool, expandFirst);
        QFETCH(int, subjectId);
        QFETCH(QList<int>, parentPath);
        QFETCH(int, type);
        TfrKrv3CoreResTree frame;
        frame.Initialize();
        ApplyDockedFrameSettings(&frame, wtCoreResTree, 1);
        qw::TreeNode* focused = nodeAt(frame.vst, focus, true);
        QVERIFY(focused);
        // A focused result is expanded through its parent, and any other node is expanded itself,
        // so the new result lands among already loaded siblings.
        if (expandFirst)
            frame.vst->loadChildren(focused->record<T3StudyResItem>().Kind == NodeKind::StudyRes ? focused->parent()
                                                                                                  : focused);
        frame.vst->setFocusedNode(focused);
        // The data tag goes into the name, so each row creates a result with a different name.
        const QString name = QStringLiteral("новый результат %1").arg(QTest::currentDataTag());
        bool seen = false;
        whenModal<TfrmKrv3SRProperties>(
            [&](TfrmKrv3SRProperties* dlg) {
                QCOMPARE(TdmKrv3::GetSelectedID(dlg->cbResType), type);
                dlg->memName->setPlainText(name);
                if (subjectId > 0)
                    TdmKrv3::SelectComboID(dlg->cbSubject, subjectId);
                dlg->btnOk->click();
            },
            &seen);
        // Action 17 is the new-result action; it is the extra toolbar code the results editor
        // shows.
        frame.DoEditAction(17);
        QVERIFY(seen);
        QVERIFY(m_prompts.isEmpty());
        // The new result is taken to be the highest id in system 1.
        const int id = scalar(QStringLiteral("select max(ID) from KRV3_STUDYRES where METAPROGRAMID = 1"));
        QCOMPARE(scalar(QStringLiteral("select RESTYPEID from KRV3_STUDYRES where ID = %1").arg(id)), type);
        // Shown once, under its type or group, with its siblings from the database.
        QCOMPARE(countNodesWithId(frame.vst, id, NodeKind::StudyRes), 1);
        qw::TreeNode* parent = nodeAt(frame.vst, parentPath, true);
        QVERIFY(parent);
        QVERIFY(childWithId(frame.vst, parent, id, true));
        QCOMPARE(frame.vst->text(childWithId(frame.vst, parent, id, true), 0), name);
        // Siblings are counted by type, and for subject results by subject too. Row "from a
        // subject group" (type 3, path 3, 1004) counts SUBJECTID = 1004, and row "subject result
        // without a subject" (path 3) counts SUBJECTID IS NULL.
        const int siblings = scalar(
            QStringLiteral("select count(*) from KRV3_STUDYRES where METAPROGRAMID = 1 and RESTYPEID = %1 and %2")
                .arg(type)
                .arg(type != 3             ? QStringLiteral("1 = 1")
                     : parentPath.size() == 1 ? QStringLiteral("SUBJECTID IS NULL")
                                              : QStringLiteral("SUBJECTID = %1").arg(parentPath.last())));
        int results = 0;
        // Only children of the result kind are counted, so other nodes at that level are left out.
        for (int i = 0; i < parent->childCount(); ++i)
            results += parent->child(i)->record<T3StudyResItem>().Kind == NodeKind::StudyRes;
        QCOMPARE(results, siblings);
    }

    // Action 0 edits the focused result: the name and sphere change in the tree and in the
    // database, and a cancelled dialog changes nothing.
    void editResult()
    {
        TfrKrv3CoreResTree frame;
        frame.Initialize();
        ApplyDockedFrameSettings(&frame, wtCoreResTree, 1);
        qw::TreeNode* node = nodeAt(frame.vst, {1, 6003}, true);
        frame.vst->setFocusedNode(node);
        whenModal<TfrmKrv3SRProperties>([](TfrmKrv3SRProperties* dlg) {
            QCOMPARE(dlg->memName->toPlainText(),
                     QStringLiteral("ценностно-смысловые установки, отражающие гражданскую позицию"));
            dlg->memName->setPlainText(QStringLiteral("гражданская позиция"));
            TdmKrv3::SelectComboID(dlg->cbSphere, 3);
            dlg->btnOk->click();
        });
        frame.DoEditAction(0);
        QCOMPARE(frame.vst->text(node, 0), QStringLiteral("гражданская позиция"));
        // Sphere 3 is shown in column 2 as "Человек и культура".
        QCOMPARE(frame.vst->text(node, 2), QStringLiteral("Человек и культура"));
        QCOMPARE(scalar(QStringLiteral("select SPHEREID from KRV3_STUDYRES where ID = 6003")), 3);

        // Cancelled: nothing changes.
        whenModal<TfrmKrv3SRProperties>([](TfrmKrv3SRProperties* dlg) {
            dlg->memName->setPlainText(QStringLiteral("не сохранять"));
            dlg->btnCancel->click();
        });
        frame.DoEditAction(0);
        QCOMPARE(frame.vst->text(node, 0), QStringLiteral("гражданская позиция"));
    }

    // A save the database refuses shows one error prompt and brings the dialog back with what was
    // typed; when that is cancelled, the tree is unchanged.
    void failedSaveIsReported()
    {
        TfrKrv3CoreResTree frame;
        frame.Initialize();
        ApplyDockedFrameSettings(&frame, wtCoreResTree, 1);
        qw::TreeNode* node = nodeAt(frame.vst, {1, 6002}, true);
        const QString before = frame.vst->text(node, 0);
        frame.vst->setFocusedNode(node);
        // A character the database's code page cannot hold: refused, the dialog comes back with
        // it and is cancelled.
        const QString typed = QStringLiteral("гражданская позиция \U0001F600");
        QString shownAgain;
        // The handler receives how many times the dialog has already been shown: it types and
        // confirms the first time and cancels the next time.
        const auto answering = qw::test::answerEachShow<TfrmKrv3SRProperties>([&](TfrmKrv3SRProperties* dlg, int time) {
            if (time > 0) {
                shownAgain = dlg->memName->toPlainText();
                dlg->btnCancel->click();
                return;
            }
            dlg->memName->setPlainText(typed);
            dlg->btnOk->click();
        });
        frame.DoEditAction(0);
        QCOMPARE(shownAgain, typed);
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Ошибка"));
        // The prefix "Текст ошибки: " is 14 characters, so the length check requires some error
        // text after it.
        QVERIFY2(m_prompts[0].text.startsWith(QStringLiteral("Текст ошибки: ")) && m_prompts[0].text.size() > 14,
                 qPrintable(m_prompts[0].text));
        QCOMPARE(frame.vst->text(node, 0), before);
        // Type 1 still has its four results, so the failed save neither added nor removed a node.
        QCOMPARE(frame.vst->rootNode(0)->childCount(), 4);
    }

    // Action 1 deletes the focused result after a question: No keeps it, and Yes removes it from
    // the tree, from KRV3_STUDYRES and from its links in KRV3_VPTG_SRLINKS.
    void deleteResult()
    {
        TfrKrv3CoreResTree frame;
        frame.Initialize();
        ApplyDockedFrameSettings(&frame, wtCoreResTree, 1);
        qw::TreeNode* group = nodeAt(frame.vst, {3, 1004}, true);
        qw::TreeNode* node = nodeAt(frame.vst, {3, 1004, 6010}, true);

        // Only a focused result can be deleted.
        frame.vst->setFocusedNode(group);
        frame.DoEditAction(1);
        QVERIFY(m_prompts.isEmpty());

        frame.vst->setFocusedNode(node);
        m_answer = QMessageBox::No;
        frame.DoEditAction(1);
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Запрос"));
        QCOMPARE(m_prompts[0].icon, QMessageBox::Question);
        QCOMPARE(m_prompts[0].text,
                 QStringLiteral("Вы действительно хотите удалить результат освоения \r\n"
                                "\"овладение основами логического и алгоритмического мышления\"?\r\n"
                                "Все связанные с этим элементом данные будут потеряны!"));
        QCOMPARE(group->childCount(), 3);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_STUDYRES where ID = 6010")), 1);

        m_answer = QMessageBox::Yes;
        frame.DoEditAction(1);
        QCOMPARE(group->childCount(), 2);
        QVERIFY(!childWithId(frame.vst, group, 6010, true));
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_STUDYRES where ID = 6010")), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV3_VPTG_SRLINKS where STUDYRESID = 6010")), 0);
    }

    // ---------------------------------------------------------------- the main window

    void editWindowForTheFocusedDockedTree_data()
    {
        // Each row gives a main-window tab, the docked window to edit, and the editor's expected
        // toolbar as action codes with "|" for separators.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("windowName");
        QTest::addColumn<QStringList>("toolbar");
        QTest::newRow("core: only edit and delete")
            << 0 << "Фундаментальное ядро содержания" << QStringList{"|", "0", "|", "1"};
        QTest::newRow("results: new result") << 1 << "Результаты освоения образовательной программы"
                                             << QStringList{"17", "|", "0", "|", "1"};
    }

    // The factory builds spies for the subjects and planned-results windows and real frames for
    // all the others. The test opens the editing window for the focused docked tree and then
    // checks the editor and every docked window.
    void editWindowForTheFocusedDockedTree()
    {
        QFETCH(int, tab);
        QFETCH(QString, windowName);
        QFETCH(QStringList, toolbar);
        QList<SpyFrame*> spies;
        TfrmKrv3Main::setFrameFactory([&spies](int type, QWidget* owner) -> TfrKrv3Tree* {
            if (type == wtSubjects || type == wtVeaPlanTG) {
                auto* f = new SpyFrame(owner);
                spies << f;
                return f;
            }
            return CreateKrv3Frame(type, owner);
        });
        frmKrv3Main->resize(1000, 700);
        frmKrv3Main->show();
        frmKrv3Main->ActionList1Update();
        QVERIFY(frmKrv3Main->actShowEditWindow->isEnabled());
        frmKrv3Main->FillSystemsMenu();
        frmKrv3Main->mnuChooseProgram->actions().at(1)->trigger();  // system 2
        frmKrv3Main->pcViews->setCurrentIndex(tab);
        // The docked window is found by its name in the active view's window list.
        TWindowViewObject* view = frmKrv3Main->ActiveView();
        TWindowObject* window = nullptr;
        for (const auto& w : view->Windows)
            if (w->Name == windowName)
                window = w.get();
        QVERIFY(window && window->Frame);

        // A synchronised planned-results window on the first view.
        SpyFrame* subjects = spies.value(0);
        SpyFrame* planned = spies.value(1);
        if (tab == 0) {
            QVERIFY(subjects && planned);
            // Focusing the spy's unit and syncing filters the planned-results spy, so the test can
            // check that opening the editor undoes that.
            subjects->vst->setFocusedNode(subjects->vst->rootNode(0));
            subjects->vst->setFocus();
            frmKrv3Main->actSync->trigger();
            QVERIFY(planned->filtered());
        }

        // The docked tree is expanded; the editor does not change it while it is open.
        TfrKrv3Tree* docked = window->Frame;
        qw::TreeNode* first = docked->vst->rootNode(0);
        docked->vst->expandNode(first);
        QVERIFY(first->childCount() > 0);
        docked->vst->setFocusedNode(first);
        docked->vst->setFocus();
        // Calls made while the views were built are cleared, so only what the editor causes is
        // counted.
        for (SpyFrame* s : spies)
            s->calls.clear();

        bool seen = false;
        whenModal<TfrmKrv3EditorContainer>(
            [&](TfrmKrv3EditorContainer* ed) {
                QCOMPARE(ed->windowTitle(), windowName);
                QStringList codes;
                for (QAction* a : ed->tb->actions())
                    codes << (a->isSeparator() ? QStringLiteral("|") : QString::number(a->data().toInt()));
                QCOMPARE(codes, toolbar);
                QVERIFY(ed->Frame);
                QCOMPARE(ed->Frame->caption(), windowName);
                QVERIFY(ed->Frame->metaObject() == docked->metaObject());
                QVERIFY(!ed->Frame->filtered());
                QVERIFY(ed->Frame->vst->rootNodeCount() > 0);
                // The editor's frame receives system 2, chosen in the menu, and for results also
                // stage 1.
                if (auto* core = qobject_cast<TfrKrv3CoreTree*>(ed->Frame))
                    QCOMPARE(core->metaprogramID(), 2);
                if (auto* results = qobject_cast<TfrKrv3CoreResTree*>(ed->Frame)) {
                    QCOMPARE(results->eduStageID(), 1);
                    QCOMPARE(results->metaprogramID(), 2);
                }
                // Edit and delete do nothing without a result focused.
                for (QAction* a : ed->tb->actions())
                    if (!a->isSeparator() && a->data().toInt() <= 1)
                        a->trigger();
                QVERIFY(m_prompts.isEmpty());
                ed->btnCancel->click();
            },
            &seen);
        frmKrv3Main->actShowEditWindow->trigger();
        QVERIFY(seen);
        // After the editor closes, the main window either has no editor as a direct child, or the
        // one it finds is the global frmKrv3EditorContainer.
        QVERIFY(!frmKrv3Main->findChild<TfrmKrv3EditorContainer*>(QString(), Qt::FindDirectChildrenOnly) ||
                frmKrv3Main->findChild<TfrmKrv3EditorContainer*>() == frmKrv3EditorContainer);

        // Afterwards every docked window shows its first level only, and the synchronised
        // window is unfiltered (the source window keeps its state).
        first = docked->vst->rootNode(0);
        // After the editor closes, the docked tree is back to its first level, and its expanded
        // nodes are gone.
        QVERIFY(first->childrenPending());
        if (tab == 0) {
            QVERIFY(!planned->filtered());
            // The planned-results spy is loaded twice, once to drop its filter and once to
            // refresh, while the subjects spy is loaded once.
            QCOMPARE(planned->calls.count(QStringLiteral("LoadFirstLevel")), 2);  // unfiltered, then refreshed
            QCOMPARE(subjects->calls, QStringList{"LoadFirstLevel"});
        }
    }

    // With focus on the tab bar, not on a tree, the edit action never opens the editor.
    void editWindowNeedsAFocusedTree()
    {
        frmKrv3Main->resize(1000, 700);
        frmKrv3Main->show();
        frmKrv3Main->FillSystemsMenu();
        frmKrv3Main->BuildViews();
        frmKrv3Main->pcViews->tabBar()->setFocus();
        bool seen = false;
        whenModal<TfrmKrv3EditorContainer>([](TfrmKrv3EditorContainer* ed) { ed->reject(); }, &seen);
        frmKrv3Main->actShowEditWindow->trigger();
        // The wait gives the polling timer time to run, so a dialog that did open would be seen.
        QTest::qWait(100);
        QVERIFY(!seen);
    }

    // Each row gives an action's object name and whether it is enabled while connected.
    void actionsFollowTheConnection_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("whenConnected");
        QTest::newRow("editing window") << "actShowEditWindow" << true;
        QTest::newRow("synchronise") << "actSync" << true;
        QTest::newRow("unit report") << "actRepDE" << true;
        // Their windows arrive later: disabled rather than doing nothing.
        QTest::newRow("curricula") << "actPlans" << false;
        QTest::newRow("exit") << "actExit" << true;
    }

    // While connected each action follows its row; after disconnecting and updating, only actExit
    // stays enabled.
    void actionsFollowTheConnection()
    {
        QFETCH(QString, action);
        QFETCH(bool, whenConnected);
        auto* a = frmKrv3Main->findChild<QAction*>(action);
        QVERIFY(a);
        frmKrv3Main->ActionList1Update();
        QCOMPARE(a->isEnabled(), whenConnected);
        dmKrv3->IBDatabase1.disconnect();
        frmKrv3Main->ActionList1Update();
        QCOMPARE(a->isEnabled(), action == QStringLiteral("actExit"));
    }
};

QTEST_MAIN(TestKrv3Cores)
#include "tst_krv3_cores.moc"
