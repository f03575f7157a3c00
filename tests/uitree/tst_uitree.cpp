#include "platform/ui/DesignScale.h"
#include "platform/ui/TextLimit.h"
#include "platform/ui/VirtualTree.h"
#include "tests/uitree/TreeNodeById.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <stdexcept>

using qw::CheckType;
using qw::TreeColumn;
using qw::TreeNode;
using qw::VirtualTree;
using qw::VirtualTreeModel;
using Attach = VirtualTree::AttachMode;

namespace {

struct Item
{
    int id = 0;
    QString name;
};

// A record that tells when it is freed.
struct Tracked
{
    std::shared_ptr<int> token = std::make_shared<int>(0);
};

// A tree whose loader serves children from a table (parent id -> child ids) and counts
// its calls. An id that is a key of the table is added with the has-children mark.
struct Fixture
{
    VirtualTree tree;
    QHash<int, QList<int>> table;
    QHash<int, int> loads;

    Fixture()
    {
        tree.resize(400, 300);
        tree.addColumn(QStringLiteral("Название"), 200);
        tree.addColumn(QStringLiteral("№"), 40, Qt::AlignRight);
        tree.setOnGetText([](TreeNode *n, int column) {
            const Item &item = n->record<Item>();
            return column == 0 ? item.name : QString::number(item.id);
        });
        tree.setOnInitChildren([this](TreeNode *n) {
            const int id = n->record<Item>().id;
            ++loads[id];
            for (int child : table.value(id))
                add(n, child);
        });
    }

    TreeNode *add(TreeNode *parent, int id)
    {
        TreeNode *n = tree.addChild(parent);
        n->setRecord(Item{id, QStringLiteral("n%1").arg(id)});
        if (table.contains(id))
            tree.setHasChildren(n, true);
        return n;
    }

    TreeNode *find(int id) const { return nodeById<Item>(tree, id); }

    QModelIndex index(TreeNode *n, int column = 0) const { return tree.treeModel()->indexOf(n, column); }

    static QString names(const QList<TreeNode *> &nodes)
    {
        QStringList list;
        for (TreeNode *n : nodes)
            list << n->record<Item>().name;
        return list.join(QLatin1Char(' '));
    }

    static QString childNames(TreeNode *parent)
    {
        QList<TreeNode *> list;
        for (int i = 0; i < parent->childCount(); ++i)
            list << parent->child(i);
        return names(list);
    }
};

// Roots 1, 2, 3: 1 has children 11, 12, 13 (11 has 111, 112); 2 is marked as having
// children but gets none; 3 has none.
void fillStandard(Fixture &f)
{
    f.table = {{1, {11, 12, 13}}, {11, {111, 112}}, {2, {}}};
    for (int id : {1, 2, 3})
        f.add(nullptr, id);
}

// The pictures of a cell: image and state picture by index into the list, -1 for none.
struct Pictures
{
    int image = -1;
    int state = -1;
};

// Red, green and blue pictures of the tree's icon size, named by their letters.
QList<QIcon> rgbImages()
{
    QList<QIcon> list;
    for (Qt::GlobalColor c : {Qt::red, Qt::green, Qt::blue}) {
        QPixmap p(30, 18);
        p.fill(c);
        list << QIcon(p);
    }
    return list;
}

char colorLetter(QColor c)
{
    if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
        return 'R';
    if (c.green() > 200 && c.red() < 60 && c.blue() < 60)
        return 'G';
    if (c.blue() > 200 && c.red() < 60 && c.green() < 60)
        return 'B';
    return 0;
}

// The pictures painted across a cell at its middle height, left to right, as
// "<letter><x>+<width>" with x counted from `origin`; x of the first one in `first`.
QString paintedPictures(const QImage &image, const QRect &cell, int origin, int *first = nullptr)
{
    QStringList runs;
    const int y = cell.center().y();
    for (int x = cell.left(); x <= cell.right();) {
        const char letter = colorLetter(image.pixelColor(x, y));
        int end = x + 1;
        while (end <= cell.right() && colorLetter(image.pixelColor(end, y)) == letter)
            ++end;
        if (letter) {
            if (first && runs.isEmpty())
                *first = x;
            runs << QStringLiteral("%1%2+%3").arg(QLatin1Char(letter)).arg(x - origin).arg(end - x);
        }
        x = end;
    }
    return runs.join(QLatin1Char(' '));
}

} // namespace

class TestUiTree : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void recordTypes();
    void childrenLoadOnce_data();
    void childrenLoadOnce();
    void hasChildrenWithoutChildren();
    void failingLoader();
    void resetAndReload();
    void addingToUnloadedParent();
    void modelTester();
    void checkBoxes_data();
    void checkBoxes();
    void checkingInTheView();
    void radioButtons_data();
    void radioButtons();
    void childrenOfCheckedParent_data();
    void childrenOfCheckedParent();
    void walksInTreeOrder();
    void moves_data();
    void moves();
    void columns();
    void columnWidths_data();
    void columnWidths();
    void fillColumnTakesWhatOthersDoNotNeed_data();
    void fillColumnTakesWhatOthersDoNotNeed();
    void cellContents();
    void stateImages_data();
    void stateImages();
    void focusAndSelection();
    void editing_data();
    void editing();
    void editedTextHeldToLimit_data();
    void editedTextHeldToLimit();
    void multiLineRows();
    void gridLines_data();
    void gridLines();
    void speed();
};

void TestUiTree::records_data()
{
    QTest::addColumn<int>("action");
    QTest::newRow("node deleted") << 0;
    QTest::newRow("parent deleted") << 1;
    QTest::newRow("tree cleared") << 2;
    QTest::newRow("children reset") << 3;
    QTest::newRow("tree destroyed") << 4;
}

void TestUiTree::records()
{
    QFETCH(int, action);
    auto tree = std::make_unique<VirtualTree>();
    TreeNode *parent = tree->addChild(nullptr);
    TreeNode *node = tree->addChild(parent);
    std::weak_ptr<int> token = node->record<Tracked>().token;
    QVERIFY(!token.expired());

    switch (action) {
    case 0: tree->deleteNode(node); break;
    case 1: tree->deleteNode(parent); break;
    case 2: tree->clear(); break;
    case 3: tree->resetChildren(parent); break;
    case 4: tree.reset(); break;
    }
    QVERIFY(token.expired());
    if (tree)
        QCOMPARE(tree->totalCount(), action == 3 ? 1 : action == 0 ? 1 : 0);
}

void TestUiTree::recordTypes()
{
    VirtualTree tree;
    TreeNode *n = tree.addChild(nullptr);
    QVERIFY(!n->hasRecord());
    QCOMPARE(n->record<Item>().id, 0); // made on first use
    n->record<Item>().id = 7;
    QCOMPARE(n->recordIf<Item>()->id, 7);
    QVERIFY(!n->recordIf<Tracked>());
    QVERIFY_THROWS_EXCEPTION(std::logic_error, n->record<Tracked>());
    QCOMPARE(n->setRecord(Tracked{}).token.use_count(), 1); // another type replaces it
    QVERIFY(!n->recordIf<Item>());
}

void TestUiTree::childrenLoadOnce_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("expandNode") << "expandNode";
    QTest::newRow("view expand") << "view";
    QTest::newRow("loadChildren") << "load";
    QTest::newRow("right arrow key") << "key";
    QTest::newRow("expand button click") << "click";
}

void TestUiTree::childrenLoadOnce()
{
    QFETCH(QString, trigger);
    Fixture f;
    fillStandard(f);
    f.tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
    TreeNode *n1 = f.find(1);

    const auto fire = [&] {
        if (trigger == "expandNode") {
            f.tree.expandNode(n1);
        } else if (trigger == "view") {
            f.tree.expand(f.index(n1));
        } else if (trigger == "load") {
            f.tree.loadChildren(n1);
        } else if (trigger == "key") {
            f.tree.setFocusedNode(n1);
            QTest::keyClick(&f.tree, Qt::Key_Right);
        } else {
            const QRect r = f.tree.visualRect(f.index(n1));
            QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {},
                              QPoint(r.left() - f.tree.indentation() / 2, r.center().y()));
        }
    };
    fire();
    QCOMPARE(f.loads.value(1), 1);
    QCOMPARE(Fixture::childNames(n1), QStringLiteral("n11 n12 n13"));
    QCOMPARE(f.tree.treeModel()->rowCount(f.index(n1)), 3);
    if (trigger != "load")
        QVERIFY(f.tree.isNodeExpanded(n1));
    QCOMPARE(f.loads.value(11), 0); // grandchildren wait for their own expansion

    f.tree.collapseNode(n1);
    fire();
    f.tree.expandNode(n1);
    f.tree.loadChildren(n1);
    QCOMPARE(f.loads.value(1), 1);
    QCOMPARE(f.tree.totalCount(), 6);
}

void TestUiTree::hasChildrenWithoutChildren()
{
    Fixture f;
    fillStandard(f);
    const VirtualTreeModel *model = f.tree.treeModel();
    TreeNode *n2 = f.find(2);
    TreeNode *n3 = f.find(3);

    // Marked but not loaded: an expand button and no rows yet.
    QVERIFY(n2->hasChildren());
    QVERIFY(n2->childrenPending());
    QCOMPARE(n2->childCount(), 0);
    QVERIFY(model->hasChildren(f.index(n2)));
    QCOMPARE(model->rowCount(f.index(n2)), 0);
    QVERIFY(model->canFetchMore(f.index(n2)));
    QVERIFY(!model->hasChildren(f.index(n3)));
    QVERIFY(!model->canFetchMore(f.index(n3)));

    // The loader finds nothing: the mark goes, and the loader is not asked again.
    f.tree.expandNode(n2);
    QCOMPARE(f.loads.value(2), 1);
    QVERIFY(!n2->hasChildren());
    QVERIFY(!model->hasChildren(f.index(n2)));
    QVERIFY(!f.tree.isNodeExpanded(n2));
    f.tree.expandNode(n2);
    QCOMPARE(f.loads.value(2), 1);

    // Marking it again lets the loader run once more.
    f.table[2] = {21};
    f.tree.setHasChildren(n2, true);
    f.tree.expandNode(n2);
    QCOMPARE(f.loads.value(2), 2);
    QCOMPARE(Fixture::childNames(n2), QStringLiteral("n21"));

    // Deleting the last child takes the expand button away.
    f.tree.deleteNode(n2->child(0));
    QVERIFY(!n2->hasChildren());
    QVERIFY(!model->hasChildren(f.index(n2)));
}

void TestUiTree::failingLoader()
{
    VirtualTree tree;
    int calls = 0;
    tree.setOnInitChildren([&](TreeNode *n) {
        ++calls;
        tree.addChild(n);
        throw std::runtime_error("read failed");
    });
    TreeNode *root = tree.addChild(nullptr);
    tree.setHasChildren(root, true);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, tree.loadChildren(root));
    // What came before the error stays and is shown; the node counts as loaded.
    QCOMPARE(root->childCount(), 1);
    QCOMPARE(tree.treeModel()->rowCount(tree.treeModel()->indexOf(root)), 1);
    QCOMPARE(tree.totalCount(), 2);
    tree.expandNode(root);
    QCOMPARE(calls, 1);
}

void TestUiTree::resetAndReload()
{
    Fixture f;
    fillStandard(f);
    f.tree.show();
    TreeNode *n1 = f.find(1);
    f.tree.expandNode(n1);
    f.tree.expandNode(f.find(11));
    QCOMPARE(f.tree.totalCount(), 8);

    // Reload: the loader runs again, the node stays expanded, counts follow.
    f.table[1] = {14, 15};
    QCOMPARE(f.tree.reloadChildren(n1), 2);
    QCOMPARE(f.loads.value(1), 2);
    QCOMPARE(Fixture::childNames(n1), QStringLiteral("n14 n15"));
    QVERIFY(f.tree.isNodeExpanded(n1));
    QCOMPARE(f.tree.totalCount(), 5);

    // Reset: children gone, collapsed, marked for loading on next expansion.
    f.tree.resetChildren(n1);
    QCOMPARE(n1->childCount(), 0);
    QVERIFY(n1->childrenPending());
    QVERIFY(!f.tree.isNodeExpanded(n1));
    QCOMPARE(f.loads.value(1), 2);
    QCOMPARE(f.tree.totalCount(), 3);
    f.tree.expandNode(n1);
    QCOMPARE(f.loads.value(1), 3);
    QCOMPARE(n1->childCount(), 2);

    // Reloading a collapsed node loads now and leaves it collapsed.
    f.tree.collapseNode(n1);
    f.tree.reloadChildren(n1);
    QCOMPARE(f.loads.value(1), 4);
    QVERIFY(!f.tree.isNodeExpanded(n1));
}

void TestUiTree::addingToUnloadedParent()
{
    Fixture f;
    fillStandard(f);
    TreeNode *n1 = f.find(1);
    f.add(n1, 99);
    f.tree.expandNode(n1);
    QCOMPARE(f.loads.value(1), 0);
    QCOMPARE(Fixture::childNames(n1), QStringLiteral("n99"));
}

// The model tester fetches whatever it may from inside its own handlers of row signals,
// which a model that loads synchronously cannot take part in; here loading is left to
// the test, and the tester checks every change the model announces.
class ManualFetchModel : public VirtualTreeModel
{
public:
    bool canFetchMore(const QModelIndex &) const override { return false; }
};

// Every structural change under the model tester: batched additions, loaders (one of
// which loads the next level itself), check boxes, moves, reloads, columns, deletion.
void TestUiTree::modelTester()
{
    ManualFetchModel model;
    QHash<int, QList<int>> table = {{1, {11, 12}}, {11, {111}}, {2, {21}}, {21, {211, 212}}};
    QHash<int, int> loads;
    const auto add = [&](TreeNode *parent, int id) {
        TreeNode *n = model.addChild(parent);
        n->setRecord(Item{id, QStringLiteral("n%1").arg(id)});
        model.setHasChildren(n, table.contains(id));
        return n;
    };
    model.setOnInitChildren([&](TreeNode *n) {
        const int id = n->record<Item>().id;
        ++loads[id];
        for (int child : table.value(id)) {
            TreeNode *c = add(n, child);
            if (id == 2)
                model.loadChildren(c);
        }
    });
    model.addColumn(TreeColumn{QStringLiteral("Название")});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    model.beginUpdate();
    TreeNode *n3 = add(nullptr, 3);
    add(n3, 31);
    add(add(n3, 32), 321);
    TreeNode *n1 = add(nullptr, 1);
    TreeNode *n2 = add(nullptr, 2);
    model.endUpdate();
    QCOMPARE(model.totalCount(), 6);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.rowCount(model.indexOf(n3->child(1))), 1);

    QCOMPARE(model.loadChildren(n2), 1);
    QCOMPARE(loads.value(21), 1);
    QCOMPARE(model.rowCount(model.indexOf(n2->child(0))), 2);
    model.loadChildren(n1);
    model.loadChildren(n1->child(0));
    QCOMPARE(model.totalCount(), 12);

    model.setCheckType(n1, CheckType::TriStateCheckBox);
    model.setCheckType(n1->child(0), CheckType::CheckBox);
    model.setCheckState(n1, Qt::Checked);
    QVERIFY(model.moveNode(n3, n1, VirtualTreeModel::AttachMode::InsertBefore));
    QVERIFY(model.moveNode(n3->child(1), n2->child(0), VirtualTreeModel::AttachMode::InsertAfter));
    QVERIFY(model.moveNode(n2->child(0)->child(1), n1, VirtualTreeModel::AttachMode::InsertAfter));
    table[1] = {13, 14};
    QCOMPARE(model.reloadChildren(n1), 2); // 11 with 111 and 12 make way for 13 and 14
    QCOMPARE(model.totalCount(), 11);
    model.resetChildren(n2);
    QVERIFY(n2->childrenPending());
    model.addColumn(TreeColumn{QStringLiteral("№"), Qt::AlignRight});
    model.deleteNode(n3);
    model.clear();
    QCOMPARE(model.totalCount(), 0);
    add(nullptr, 4);
    QCOMPARE(model.rowCount(), 1);
}

// Applies "X=x" (check), "X=o" (uncheck), "X=~" (mixed), "X=click" (toggle as the view
// does), "X=none"/"X=box" (remove or give a plain box) to the named nodes.
static void applyCheckOps(VirtualTree &tree, const QHash<QString, TreeNode *> &byName, const QString &ops)
{
    VirtualTreeModel *model = tree.treeModel();
    for (const QString &op : ops.split(QLatin1Char(' '))) {
        TreeNode *n = byName.value(op.section(QLatin1Char('='), 0, 0));
        QVERIFY2(n, qPrintable(op));
        const QString what = op.section(QLatin1Char('='), 1);
        if (what == "x")
            tree.setCheckState(n, Qt::Checked);
        else if (what == "o")
            tree.setCheckState(n, Qt::Unchecked);
        else if (what == "~")
            tree.setCheckState(n, Qt::PartiallyChecked);
        else if (what == "none")
            tree.setCheckType(n, CheckType::None);
        else if (what == "box")
            tree.setCheckType(n, CheckType::CheckBox);
        else if (what == "click")
            model->setData(model->indexOf(n), n->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked,
                           Qt::CheckStateRole);
    }
}

// A node with a box of the given type under parent, known by name.
static TreeNode *addNamedBox(VirtualTree &tree, QHash<QString, TreeNode *> &byName, const QString &name,
                             TreeNode *parent, CheckType type)
{
    TreeNode *n = tree.addChild(parent);
    tree.setCheckType(n, type);
    byName.insert(name, n);
    return n;
}

// The states of the named nodes in order: x checked, ~ mixed, o unchecked.
static QString checkStates(const QHash<QString, TreeNode *> &byName, std::initializer_list<const char *> names)
{
    QString actual;
    for (const char *name : names) {
        const Qt::CheckState st = byName.value(QLatin1String(name))->checkState();
        actual += st == Qt::Checked ? 'x' : st == Qt::PartiallyChecked ? '~' : 'o';
    }
    return actual;
}

// Nodes: P (tri-state) with A, B (plain), C (no box) and S (tri-state) holding S1, S2 (plain).
// Operations "X=x" check, "X=o" uncheck, "X=~" set mixed, "X=click" toggle as the view
// does, "X=none"/"X=box" remove or give a plain box. States listed for P A B C S S1 S2.
void TestUiTree::checkBoxes_data()
{
    QTest::addColumn<QString>("ops");
    QTest::addColumn<QString>("states");
    QTest::newRow("one child checked") << "A=x" << "~xooooo";
    QTest::newRow("all boxed children checked") << "A=x B=x S1=x S2=x" << "xxxoxxx";
    QTest::newRow("parent checks boxed children") << "P=x" << "xxxoxxx";
    QTest::newRow("parent unchecks them again") << "P=x P=o" << "ooooooo";
    QTest::newRow("grandchild mixes both ancestors") << "S1=x" << "~ooo~xo";
    QTest::newRow("mixed parent set mixed stays") << "A=x P=~" << "~xooooo";
    QTest::newRow("click on a mixed parent checks all") << "A=x P=click" << "xxxoxxx";
    QTest::newRow("click on a checked parent unchecks all") << "P=x P=click" << "ooooooo";
    QTest::newRow("plain box is never mixed") << "A=~" << "~xooooo";
    QTest::newRow("node without box cannot be checked") << "C=x" << "ooooooo";
    QTest::newRow("removing boxes settles the parent") << "A=x S=none B=none" << "xxooooo";
    QTest::newRow("new unchecked box mixes a checked parent") << "P=x C=box" << "~xxoxxx";
    QTest::newRow("removed box keeps its state out of the count") << "P=x A=none P=o" << "oxooooo";
}

void TestUiTree::checkBoxes()
{
    QFETCH(QString, ops);
    QFETCH(QString, states);
    VirtualTree tree;
    QHash<QString, TreeNode *> byName;
    const auto add = [&](const QString &name, TreeNode *parent, CheckType type) {
        return addNamedBox(tree, byName, name, parent, type);
    };
    TreeNode *p = add("P", nullptr, CheckType::TriStateCheckBox);
    add("A", p, CheckType::CheckBox);
    add("B", p, CheckType::CheckBox);
    add("C", p, CheckType::None);
    TreeNode *s = add("S", p, CheckType::TriStateCheckBox);
    add("S1", s, CheckType::CheckBox);
    add("S2", s, CheckType::CheckBox);
    QAbstractItemModelTester tester(tree.treeModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    VirtualTreeModel *model = tree.treeModel();
    applyCheckOps(tree, byName, ops);
    QCOMPARE(checkStates(byName, {"P", "A", "B", "C", "S", "S1", "S2"}), states);
    // The view sees the same states, and only boxed nodes have one.
    for (TreeNode *n : byName) {
        const QVariant v = model->data(model->indexOf(n), Qt::CheckStateRole);
        QCOMPARE(v.isValid(), n->checkType() != CheckType::None);
        if (v.isValid())
            QCOMPARE(v.toInt(), int(n->checkState()));
    }
}

// Nodes: T (tri-state) with R1, R2 (radio) and A (plain); U (plain) with Q1, Q2 (radio).
// States listed for T R1 R2 A U Q1 Q2.
void TestUiTree::radioButtons_data()
{
    QTest::addColumn<QString>("ops");
    QTest::addColumn<QString>("states");
    QTest::newRow("one radio checked") << "R1=x" << "oxooooo";
    QTest::newRow("a sibling takes it over") << "R1=x R2=x" << "ooxoooo";
    QTest::newRow("a click takes it over") << "R1=x R2=click" << "ooxoooo";
    QTest::newRow("a click does not uncheck it") << "R1=x R1=click" << "oxooooo";
    QTest::newRow("unchecked in code") << "R1=x R1=o" << "ooooooo";
    QTest::newRow("other parents keep theirs") << "R1=x Q2=x Q1=x" << "oxoooxo";
    QTest::newRow("plain siblings stay") << "A=x R1=x" << "xxoxooo";
    QTest::newRow("tri-state box checks no radio") << "T=x" << "xooxooo";
    QTest::newRow("tri-state box counts no radio") << "R2=x" << "ooxoooo";
    QTest::newRow("plain parent is independent") << "U=x Q1=x U=o" << "oooooxo";
}

void TestUiTree::radioButtons()
{
    QFETCH(QString, ops);
    QFETCH(QString, states);
    VirtualTree tree;
    QHash<QString, TreeNode *> byName;
    const auto add = [&](const QString &name, TreeNode *parent, CheckType type) {
        return addNamedBox(tree, byName, name, parent, type);
    };
    TreeNode *t = add("T", nullptr, CheckType::TriStateCheckBox);
    add("R1", t, CheckType::RadioButton);
    add("R2", t, CheckType::RadioButton);
    add("A", t, CheckType::CheckBox);
    TreeNode *u = add("U", nullptr, CheckType::CheckBox);
    add("Q1", u, CheckType::RadioButton);
    add("Q2", u, CheckType::RadioButton);
    QAbstractItemModelTester tester(tree.treeModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    applyCheckOps(tree, byName, ops);
    QCOMPARE(checkStates(byName, {"T", "R1", "R2", "A", "U", "Q1", "Q2"}), states);
}

// The view toggles boxes through the model, also in the edit column where the editing
// callback refuses an editor.
void TestUiTree::checkingInTheView()
{
    VirtualTree tree;
    tree.addColumn(QStringLiteral("Название"), 200);
    tree.setEditColumn(0);
    tree.setOnEditing([](TreeNode *, int) { return false; });
    TreeNode *group = tree.addChild(nullptr);
    tree.setCheckType(group, CheckType::TriStateCheckBox);
    TreeNode *unit = tree.addChild(group);
    tree.setCheckType(unit, CheckType::CheckBox);
    tree.addChild(group); // no box
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));

    tree.setFocusedNode(group);
    QTest::keyClick(&tree, Qt::Key_Space);
    QCOMPARE(group->checkState(), Qt::Checked);
    QCOMPARE(unit->checkState(), Qt::Checked);
    QCOMPARE(tree.checkedNodes(), (QList<TreeNode *>{group, unit}));
    QTest::keyClick(&tree, Qt::Key_Space);
    QVERIFY(tree.checkedNodes().isEmpty());
}

void TestUiTree::childrenOfCheckedParent_data()
{
    QTest::addColumn<Qt::CheckState>("parentState");
    QTest::addColumn<Qt::CheckState>("childState");
    QTest::newRow("checked") << Qt::Checked << Qt::Checked;
    QTest::newRow("unchecked") << Qt::Unchecked << Qt::Unchecked;
}

// Checking a group checks what is loaded below it; children loaded later follow it.
void TestUiTree::childrenOfCheckedParent()
{
    QFETCH(Qt::CheckState, parentState);
    QFETCH(Qt::CheckState, childState);
    VirtualTree tree;
    tree.setOnInitChildren([&tree](TreeNode *n) {
        for (int i = 0; i < 3; ++i)
            tree.setCheckType(tree.addChild(n), i == 2 ? CheckType::None : CheckType::CheckBox);
    });
    TreeNode *group = tree.addChild(nullptr);
    tree.setCheckType(group, CheckType::TriStateCheckBox);
    tree.setHasChildren(group, true);
    tree.setCheckState(group, parentState);
    QCOMPARE(group->checkState(), parentState);

    tree.expandNode(group);
    QCOMPARE(group->child(0)->checkState(), childState);
    QCOMPARE(group->child(1)->checkState(), childState);
    QCOMPARE(group->child(2)->checkState(), Qt::Unchecked); // no box: untouched
    QCOMPARE(group->checkState(), parentState);
    tree.setCheckState(group->child(0), Qt::CheckState(Qt::Checked + Qt::Unchecked - childState));
    QCOMPARE(group->checkState(), Qt::PartiallyChecked);
}

void TestUiTree::walksInTreeOrder()
{
    Fixture f;
    //  r1 (tri) [a, b (tri) [b1, b2]]   r2   r3 (tri) [c]
    TreeNode *r1 = f.add(nullptr, 1);
    TreeNode *a = f.add(r1, 11);
    TreeNode *b = f.add(r1, 12);
    TreeNode *b1 = f.add(b, 121);
    TreeNode *b2 = f.add(b, 122);
    TreeNode *r2 = f.add(nullptr, 2);
    TreeNode *r3 = f.add(nullptr, 3);
    TreeNode *c = f.add(r3, 31);
    for (TreeNode *n : {r1, b, r3})
        f.tree.setCheckType(n, CheckType::TriStateCheckBox);
    for (TreeNode *n : {a, b1, b2, r2, c})
        f.tree.setCheckType(n, CheckType::CheckBox);

    QCOMPARE(Fixture::names(f.tree.nodes()), QStringLiteral("n1 n11 n12 n121 n122 n2 n3 n31"));
    QVERIFY(f.tree.checkedNodes().isEmpty());

    f.tree.setCheckState(c, Qt::Checked);
    f.tree.setCheckState(r2, Qt::Checked);
    f.tree.setCheckState(b, Qt::Checked);
    QCOMPARE(Fixture::names(f.tree.checkedNodes()), QStringLiteral("n12 n121 n122 n2 n3 n31"));
    QCOMPARE(Fixture::names(f.tree.checkedNodes(Qt::PartiallyChecked)), QStringLiteral("n1"));
    QCOMPARE(Fixture::names(f.tree.checkedNodes(Qt::Unchecked)), QStringLiteral("n11"));

    f.tree.moveNode(r3, r1, Attach::InsertBefore);
    f.tree.moveNode(b1, b2, Attach::InsertAfter);
    QCOMPARE(Fixture::names(f.tree.checkedNodes()), QStringLiteral("n3 n31 n12 n122 n121 n2"));
}

// Siblings a b c d under P; Q holds q. Orders afterwards of P's and Q's children.
void TestUiTree::moves_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("after");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("pOrder");
    QTest::addColumn<QString>("qOrder");
    QTest::newRow("last before first") << "d" << "a" << false << true << "d a b c" << "q";
    QTest::newRow("first after last") << "a" << "d" << true << true << "b c d a" << "q";
    QTest::newRow("after the next one") << "a" << "b" << true << true << "b a c d" << "q";
    QTest::newRow("before the previous one") << "c" << "b" << false << true << "a c b d" << "q";
    QTest::newRow("where it is already") << "b" << "c" << false << true << "a b c d" << "q";
    QTest::newRow("before itself") << "b" << "b" << false << false << "a b c d" << "q";
    QTest::newRow("under another parent") << "b" << "q" << true << true << "a c d" << "q b";
    QTest::newRow("into its own subtree") << "P" << "a" << false << false << "a b c d" << "q";
}

void TestUiTree::moves()
{
    QFETCH(QString, node);
    QFETCH(QString, target);
    QFETCH(bool, after);
    QFETCH(bool, moved);
    QFETCH(QString, pOrder);
    QFETCH(QString, qOrder);
    VirtualTree tree;
    QHash<QString, TreeNode *> byName;
    const auto add = [&](const QString &name, TreeNode *parent) {
        TreeNode *n = tree.addChild(parent);
        tree.setText(n, 0, name);
        byName.insert(name, n);
        return n;
    };
    TreeNode *p = add("P", nullptr);
    for (const char *name : {"a", "b", "c", "d"})
        add(QLatin1String(name), p);
    TreeNode *q = add("Q", nullptr);
    add("q", q);
    tree.expandAll();
    QAbstractItemModelTester tester(tree.treeModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(tree.moveNode(byName[node], byName[target], after ? Attach::InsertAfter : Attach::InsertBefore), moved);

    const auto order = [&](TreeNode *parent) {
        QStringList names;
        for (int i = 0; i < parent->childCount(); ++i) {
            TreeNode *child = parent->child(i);
            // Positions, parents and the model's indexes follow the move.
            if (child->index() != i || child->parent() != parent
                || tree.treeModel()->indexOf(child).row() != i)
                return QStringLiteral("inconsistent at %1").arg(i);
            names << child->storedText(0);
        }
        return names.join(QLatin1Char(' '));
    };
    QCOMPARE(order(p), pOrder);
    QCOMPARE(order(q), qOrder);
    QCOMPARE(byName[node]->level(), 1 - int(node == "P"));
}

void TestUiTree::columns()
{
    VirtualTree tree;
    QAbstractItemModelTester tester(tree.treeModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const VirtualTreeModel *model = tree.treeModel();
    QCOMPARE(model->columnCount(), 1); // the tree column exists before any is added
    tree.addColumn(QStringLiteral("Название"), 300);
    TreeNode *n = tree.addChild(nullptr);
    for (int grade = 1; grade <= 11; ++grade)
        QCOMPARE(tree.addColumn(QString::number(grade), 25, Qt::AlignHCenter, grade), grade);
    QCOMPARE(tree.addColumn(QStringLiteral("Всего"), 60, Qt::AlignRight, 256), 12);
    QCOMPARE(tree.columnCount(), 13);
    QCOMPARE(model->columnCount(), 13);

    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Название"));
    QCOMPARE(model->headerData(12, Qt::Horizontal).toString(), QStringLiteral("Всего"));
    QCOMPARE(tree.columnWidth(0), qw::scaled(300));
    QCOMPARE(tree.columnWidth(5), qw::scaled(25));
    QCOMPARE(model->data(model->indexOf(n, 12), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(model->data(model->indexOf(n, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(model->headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter | Qt::AlignVCenter));

    // Show the columns of grades 5 to 9 by their tags, as a stage filter does.
    for (int c = 0; c < tree.columnCount(); ++c) {
        const int tag = tree.columnTag(c);
        if (tag > 0 && tag < 256)
            tree.setColumnVisible(c, tag >= 5 && tag <= 9);
    }
    QString shown;
    for (int c = 0; c < tree.columnCount(); ++c)
        shown += tree.isColumnVisible(c) && !tree.header()->isSectionHidden(c) ? '1' : '0';
    QCOMPARE(shown, QStringLiteral("1000011111001"));
    tree.setColumnVisible(2, true);
    QVERIFY(tree.isColumnVisible(2));
    QCOMPARE(tree.columnWidth(2), qw::scaled(25)); // its width survives hiding
}

void TestUiTree::columnWidths_data()
{
    // Columns "Название" 200, "Категория Блума" 20 and "Всего" 60 (designed widths) in a
    // tree of the given width, with the middle column hidden or not, and the free width
    // going to the last column (-1) or to the name column (0).
    QTest::addColumn<int>("treeWidth");
    QTest::addColumn<bool>("middleShown");
    QTest::addColumn<int>("fillColumn");
    QTest::addColumn<bool>("fills");
    QTest::newRow("wide: the last column takes the rest") << 700 << true << -1 << true;
    QTest::newRow("wide, middle hidden") << 700 << false << -1 << true;
    QTest::newRow("narrow: the last keeps its own width") << 150 << true << -1 << false;
    QTest::newRow("wide: the name column takes the rest") << 700 << true << 0 << true;
    QTest::newRow("wide, middle hidden, name fills") << 700 << false << 0 << true;
    QTest::newRow("narrow: the name keeps its own width") << 150 << true << 0 << false;
}

void TestUiTree::columnWidths()
{
    QFETCH(int, treeWidth);
    QFETCH(bool, middleShown);
    QFETCH(int, fillColumn);
    QFETCH(bool, fills);
    VirtualTree tree;
    tree.addColumn(QStringLiteral("Название"), 200);
    tree.addColumn(QStringLiteral("Категория Блума"), 20);
    tree.addColumn(QStringLiteral("Всего"), 60, Qt::AlignRight);
    if (fillColumn >= 0)
        tree.setFillColumn(fillColumn);
    tree.resize(treeWidth, 200);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.setColumnVisible(1, middleShown);
    const QHeaderView *h = tree.header();
    const int fill = fillColumn >= 0 ? fillColumn : 2;
    const int own[] = {qw::scaled(200), h->sectionSizeHint(1), qw::scaled(60)};
    // Designed widths grow with the font; no caption is cut, however narrow its design.
    for (int c : {0, 2}) {
        if (c != fill || !fills)
            QCOMPARE(tree.columnWidth(c), own[c]);
    }
    QVERIFY(tree.columnWidth(1) >= own[1]);
    int others = 0;
    for (int c = 0; c < 3; ++c) {
        if (c != fill && tree.isColumnVisible(c))
            others += tree.columnWidth(c);
    }
    if (fills)
        QCOMPARE(tree.columnWidth(fill), tree.viewport()->width() - others);
    // Shown again, the middle column has its width back and the fill column still fills.
    tree.setColumnVisible(1, true);
    QVERIFY(tree.columnWidth(1) >= own[1]);
    if (fills)
        QCOMPARE(tree.columnWidth(0) + tree.columnWidth(1) + tree.columnWidth(2), tree.viewport()->width());
}

void TestUiTree::fillColumnTakesWhatOthersDoNotNeed_data()
{
    // A name column that fills, beside "Доступность" (designed 300) with a short text.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("neighbourShrinks");
    QTest::newRow("short name: the neighbour keeps its width") << QStringLiteral("Математика") << false;
    QTest::newRow("long name: the neighbour gives what it does not need")
        << QStringLiteral("Счёт предметов. Чтение и запись чисел от нуля до миллиона. Сравнение и упорядочение чисел, знаки сравнения")
        << true;
}

void TestUiTree::fillColumnTakesWhatOthersDoNotNeed()
{
    QFETCH(QString, name);
    QFETCH(bool, neighbourShrinks);
    VirtualTree tree;
    tree.addColumn(QStringLiteral("Название"), 200);
    tree.addColumn(QStringLiteral("Доступность"), 300);
    tree.setFillColumn(0);
    TreeNode *node = tree.addChild(nullptr);
    tree.setText(node, 0, name);
    tree.setText(node, 1, QStringLiteral("1 класс"));
    tree.resize(700, 200);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    const int need = std::max(tree.header()->sectionSizeHint(1), static_cast<const QAbstractItemView &>(tree).sizeHintForColumn(1));
    if (neighbourShrinks)
        QTRY_COMPARE(tree.columnWidth(1), need);
    else
        QTRY_COMPARE(tree.columnWidth(1), qw::scaled(300));
    QCOMPARE(tree.columnWidth(0) + tree.columnWidth(1), tree.viewport()->width());
    // A width the user gives the neighbour stays.
    tree.header()->resizeSection(1, qw::scaled(300) + 20);
    QApplication::processEvents();
    QCOMPARE(tree.columnWidth(1), qw::scaled(300) + 20);
}

void TestUiTree::cellContents()
{
    VirtualTree tree;
    tree.addColumn(QStringLiteral("Название"), 200);
    tree.addColumn(QStringLiteral("№"), 30);
    QPixmap red(30, 18);
    red.fill(Qt::red);
    QPixmap blue(30, 18);
    blue.fill(Qt::blue);
    tree.setImages({QIcon(red), QIcon(blue)});
    QCOMPARE(tree.iconSize(), QSize(30, 18));
    const VirtualTreeModel *model = tree.treeModel();

    TreeNode *n = tree.addChild(nullptr);
    n->setRecord(Item{5, QStringLiteral("Числа & <дроби>\nвторая строка")});
    // Stored texts and images.
    tree.setText(n, 1, QStringLiteral("5"));
    tree.setImageIndex(n, 0, 1);
    QCOMPARE(model->data(model->indexOf(n, 1)).toString(), QStringLiteral("5"));
    QCOMPARE(model->data(model->indexOf(n, 0)).toString(), QString());
    QCOMPARE(model->data(model->indexOf(n, 0), Qt::DecorationRole).value<QIcon>().pixmap(30, 18).toImage().pixelColor(1, 1),
             QColor(Qt::blue));
    QVERIFY(!model->data(model->indexOf(n, 1), Qt::DecorationRole).isValid());

    // Callbacks take over from what is stored; images out of range show nothing.
    tree.setOnGetText([](TreeNode *node, int column) {
        return column == 0 ? node->record<Item>().name : QString::number(node->record<Item>().id * 10);
    });
    tree.setOnGetImageIndex([](TreeNode *node, int column) { return column == 0 ? node->record<Item>().id : -1; });
    tree.setOnGetHint([](TreeNode *node, int) { return node->record<Item>().name; });
    QCOMPARE(model->data(model->indexOf(n, 1)).toString(), QStringLiteral("50"));
    QVERIFY(!model->data(model->indexOf(n, 0), Qt::DecorationRole).isValid());
    n->record<Item>().id = 0;
    QVERIFY(model->data(model->indexOf(n, 0), Qt::DecorationRole).isValid());

    // The hint is a rich-text tip, so long ones wrap; the name's markup stays text.
    const QString tip = model->data(model->indexOf(n, 0), Qt::ToolTipRole).toString();
    QVERIFY(Qt::mightBeRichText(tip));
    QVERIFY(tip.contains(QStringLiteral("Числа &amp; &lt;дроби&gt;<br>вторая строка")));
    tree.setOnGetHint([](TreeNode *, int) { return QString(); });
    QVERIFY(!model->data(model->indexOf(n, 0), Qt::ToolTipRole).isValid());
}

// A state picture is painted just before the cell's image, where other rows have their
// image, and widens the cell by its width; a row without one looks as in a tree without
// state pictures. Each case is row 1 of a tree whose row 0 has a red image only.
void TestUiTree::stateImages_data()
{
    QTest::addColumn<int>("image");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("painted");
    QTest::addColumn<int>("wider");
    QTest::newRow("image and state") << 0 << 1 << "G0+30 R30+30" << 30;
    QTest::newRow("state without an image") << -1 << 1 << "G0+30" << 0;
    QTest::newRow("image without a state") << 0 << -1 << "R0+30" << 0;
    QTest::newRow("state outside the list") << 2 << 7 << "B0+30" << 0;
    QTest::newRow("same picture twice") << 2 << 2 << "B0+60" << 30;
}

void TestUiTree::stateImages()
{
    QFETCH(int, image);
    QFETCH(int, state);
    QFETCH(QString, painted);
    QFETCH(int, wider);
    VirtualTree tree;
    tree.resize(400, 200);
    tree.addColumn(QStringLiteral("Название"), 250);
    tree.addColumn(QStringLiteral("№"), 60);
    tree.setImages(rgbImages());
    tree.setOnGetText([](TreeNode *, int column) { return column == 0 ? QStringLiteral("узел") : QString(); });
    tree.setOnGetImageIndex([](TreeNode *n, int column) { return column == 0 ? n->record<Pictures>().image : -1; });
    const VirtualTreeModel *model = tree.treeModel();
    TreeNode *reference = tree.addChild(nullptr);
    reference->setRecord(Pictures{0, -1});
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    const auto contentsWidth = [&tree] {
        tree.resizeColumnToContents(0);
        return tree.columnWidth(0);
    };
    const int referenceWidth = contentsWidth();

    tree.setOnGetStateImageIndex([](TreeNode *n, int column) { return column == 0 ? n->record<Pictures>().state : 1; });
    TreeNode *n = tree.addChild(nullptr);
    n->setRecord(Pictures{image, state});
    tree.setCurrentIndex(QModelIndex());
    tree.selectionModel()->clear();

    // What the model gives the views.
    const QVariant stateData = model->data(model->indexOf(n, 0), VirtualTreeModel::StateImageRole);
    const bool hasState = state >= 0 && state < model->images().size();
    QCOMPARE(stateData.isValid(), hasState);
    if (hasState)
        QCOMPARE(stateData.value<QIcon>().cacheKey(), model->images().at(state).cacheKey());
    QVERIFY(!model->data(model->indexOf(reference, 0), VirtualTreeModel::StateImageRole).isValid());
    // A state picture in a cell without an image column of its own shows too.
    QVERIFY(model->data(model->indexOf(n, 1), VirtualTreeModel::StateImageRole).isValid());

    // What is painted: the state picture where the reference row has its image.
    const QImage shot = tree.viewport()->grab().toImage();
    int origin = -1;
    const QRect referenceCell = tree.visualRect(model->indexOf(reference, 0));
    const QString referencePictures = paintedPictures(shot, referenceCell, 0, &origin);
    QCOMPARE(referencePictures, QStringLiteral("R%1+30").arg(origin));
    QCOMPARE(paintedPictures(shot, tree.visualRect(model->indexOf(n, 0)), origin), painted);

    // Room for it: fitted to its contents, the column grows by the state picture's width.
    QCOMPARE(contentsWidth() - referenceWidth, wider);
}

void TestUiTree::focusAndSelection()
{
    Fixture f;
    fillStandard(f);
    f.tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
    QSignalSpy spy(&f.tree, &VirtualTree::focusChanged);
    TreeNode *n1 = f.find(1);
    TreeNode *n3 = f.find(3);

    f.tree.setFocusedNode(n3);
    QCOMPARE(f.tree.focusedNode(), n3);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).value<TreeNode *>(), n3);

    // A click in any column focuses the node and selects its whole row.
    const QRect cell = f.tree.visualRect(f.index(n1, 1));
    QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(f.tree.focusedNode(), n1);
    QCOMPARE(spy.last().at(0).value<TreeNode *>(), n1);
    QVERIFY(f.tree.selectionModel()->isRowSelected(0, QModelIndex()));
    QVERIFY(!f.tree.selectionModel()->isRowSelected(2, QModelIndex()));

    // Deleting the focused node hands the focus on.
    f.tree.deleteNode(n1);
    QVERIFY(f.tree.focusedNode() != nullptr);
    QCOMPARE(spy.last().at(0).value<TreeNode *>(), f.tree.focusedNode());
    f.tree.setFocusedNode(nullptr);
    QVERIFY(!f.tree.selectionModel()->hasSelection());
}

void TestUiTree::editing_data()
{
    QTest::addColumn<int>("editColumn");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("allow");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("text");
    QTest::newRow("edit column, text accepted") << 1 << 1 << true << true << true << "new";
    QTest::newRow("edit column, text refused") << 1 << 1 << true << false << true << "old";
    QTest::newRow("edit column, editing refused") << 1 << 1 << false << true << false << "old";
    QTest::newRow("another column") << 1 << 0 << true << true << false << "old";
    QTest::newRow("editing off") << -1 << 1 << true << true << false << "old";
}

void TestUiTree::editing()
{
    QFETCH(int, editColumn);
    QFETCH(int, column);
    QFETCH(bool, allow);
    QFETCH(bool, accept);
    QFETCH(bool, opens);
    QFETCH(QString, text);
    VirtualTree tree;
    tree.addColumn(QStringLiteral("Название"), 150);
    tree.addColumn(QStringLiteral("Часы"), 150);
    tree.setEditColumn(editColumn);
    TreeNode *n = tree.addChild(nullptr);
    tree.setText(n, 0, QStringLiteral("old"));
    tree.setText(n, 1, QStringLiteral("old"));
    QList<QString> offered;
    tree.setOnEditing([&](TreeNode *, int) { return allow; });
    tree.setOnNewText([&](TreeNode *, int, const QString &t) {
        offered << t;
        return accept;
    });
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));

    QCOMPARE(tree.editNode(n, column), opens);
    // Editing by key needs the same permission.
    tree.setCurrentIndex(tree.treeModel()->indexOf(n, column));
    QTest::keyClick(&tree, Qt::Key_F2);
    auto *editor = tree.viewport()->findChild<QLineEdit *>();
    QCOMPARE(editor != nullptr && editor->isVisible(), opens);
    if (editor && opens) {
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("new"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits the editor's text once control returns to the event loop.
        QTRY_COMPARE(offered, QList<QString>{QStringLiteral("new")});
    }
    QCOMPARE(n->storedText(column), text);
    QCOMPARE(tree.treeModel()->setData(tree.treeModel()->indexOf(n, 0), QStringLiteral("x")), false);
}

void TestUiTree::editedTextHeldToLimit_data()
{
    QTest::addColumn<int>("limit"); // the tree's edit length, 0 for none
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("text");
    QTest::newRow("typed past the limit") << 5 << false << "abcdefgh";
    QTest::newRow("pasted past the limit") << 5 << true << "abcdefgh";
    QTest::newRow("pasted within the limit") << 8 << true << "abcdefgh";
    QTest::newRow("no limit") << 0 << true << "abcdefgh";
}

// The in-place editor of a text column keeps to the column's length as a text box does:
// what goes past it is not taken in, and a tip says so.
void TestUiTree::editedTextHeldToLimit()
{
    QFETCH(int, limit);
    QFETCH(bool, paste);
    QFETCH(QString, text);
    VirtualTree tree;
    tree.addColumn(QStringLiteral("Название"), 300);
    tree.setEditColumn(0);
    tree.setEditMaxLength(limit);
    TreeNode *n = tree.addChild(nullptr);
    tree.setText(n, 0, QStringLiteral("old"));
    QList<QString> offered;
    tree.setOnEditing([](TreeNode *, int) { return true; });
    tree.setOnNewText([&](TreeNode *, int, const QString &t) {
        offered << t;
        return true;
    });
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QToolTip::hideText();

    QVERIFY(tree.editNode(n, 0));
    auto *editor = tree.viewport()->findChild<QLineEdit *>();
    QVERIFY(editor && editor->isVisible());
    editor->selectAll();
    if (paste) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(editor, text);
    }
    const bool cut = limit > 0 && text.size() > limit;
    const QString kept = cut ? text.left(limit) : text;
    QCOMPARE(editor->text(), kept);
    QCOMPARE(QToolTip::isVisible() && QToolTip::text() == qw::textLimitTip(limit), cut);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(offered, QList<QString>{kept});
    QToolTip::hideText();
}

void TestUiTree::multiLineRows()
{
    VirtualTree tree;
    tree.addColumn(QStringLiteral("Название"), 150);
    tree.addColumn(QStringLiteral("№"), 30); // the last column would take the rest
    tree.resize(600, 400);
    const QString longText = QStringLiteral("Планируемые результаты освоения основной образовательной программы по предмету");
    TreeNode *single = tree.addChild(nullptr);
    tree.setText(single, 0, longText);
    TreeNode *multi = tree.addChild(nullptr);
    tree.setText(multi, 0, longText);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    const auto height = [&](TreeNode *node) { return tree.visualRect(tree.treeModel()->indexOf(node)).height(); };

    QCOMPARE(height(single), 20);
    QCOMPARE(height(multi), 20);
    tree.setMultiLine(multi, true);
    const int narrow = height(multi);
    QVERIFY2(narrow >= 3 * tree.fontMetrics().height(), qPrintable(QString::number(narrow)));
    QCOMPARE(height(single), 20);

    // A wider column needs fewer lines.
    tree.setColumnWidth(0, 450);
    const int wide = height(multi);
    QVERIFY2(wide < narrow, qPrintable(QStringLiteral("%1 %2").arg(wide).arg(narrow)));

    tree.setDefaultNodeHeight(26);
    QCOMPARE(height(single), 26);
    tree.setMultiLine(multi, false);
    QCOMPARE(height(multi), 26);
}

void TestUiTree::gridLines_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

// Lines at the right edge of each column and under each row, none beyond the last column.
void TestUiTree::gridLines()
{
    QFETCH(bool, on);
    VirtualTree tree;
    tree.resize(400, 200);
    tree.addColumn(QStringLiteral("№"), 60);
    tree.addColumn(QStringLiteral("Название"), 150);
    for (int i = 0; i < 2; ++i)
        tree.setText(tree.addChild(nullptr), 1, QStringLiteral("строка"));
    tree.setGridLines(on);
    QCOMPARE(tree.gridLines(), on);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    // The user narrows the last column, which otherwise reaches the tree's right edge.
    tree.header()->resizeSection(1, 100);
    const QImage shot = tree.viewport()->grab().toImage();
    QStyleOptionViewItem option;
    option.initFrom(&tree);
    const QColor grid = QColor::fromRgba(
        static_cast<QRgb>(tree.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &tree)));
    const QRect first = tree.visualRect(tree.treeModel()->indexOf(tree.rootNode(0), 0));
    const QColor columnEdge = shot.pixelColor(tree.columnWidth(0) - 1, first.center().y());
    const QColor rowEdge = shot.pixelColor(30, first.bottom());
    QCOMPARE(columnEdge == grid, on);
    QCOMPARE(rowEdge == grid, on);
    QVERIFY(shot.pixelColor(tree.columnWidth(0) + tree.columnWidth(1) + 20, first.bottom()) != grid);
}

// Generous limits (five times the budget) so that a loaded machine does not fail the build;
// bench/uitree prints the real figures.
void TestUiTree::speed()
{
    VirtualTree tree;
    tree.addColumn(QStringLiteral("Название"), 300);
    tree.addColumn(QStringLiteral("№"), 40);
    tree.setOnGetText([](TreeNode *n, int column) {
        return column == 0 ? n->record<Item>().name : QString::number(n->record<Item>().id);
    });
    tree.setOnInitChildren([&tree](TreeNode *n) {
        for (int i = 0; i < 5000; ++i)
            tree.addChild(n)->setRecord(Item{i, QStringLiteral("Дочерний узел %1").arg(i)});
    });
    tree.resize(600, 800);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));

    QElapsedTimer timer;
    timer.start();
    tree.clear();
    for (int i = 0; i < 10000; ++i) {
        TreeNode *n = tree.addChild(nullptr);
        n->setRecord(Item{i, QStringLiteral("Корневой узел %1").arg(i)});
        tree.setHasChildren(n, true);
    }
    tree.visualRect(tree.treeModel()->indexOf(tree.rootNode(9999))); // lays the rows out
    const qint64 load = timer.elapsed();
    QVERIFY2(load < 500, qPrintable(QStringLiteral("10000 roots: %1 ms").arg(load)));

    timer.restart();
    tree.expandNode(tree.rootNode(0));
    tree.visualRect(tree.treeModel()->indexOf(tree.rootNode(1)));
    const qint64 expand = timer.elapsed();
    QCOMPARE(tree.rootNode(0)->childCount(), 5000);
    QVERIFY2(expand < 250, qPrintable(QStringLiteral("5000 children: %1 ms").arg(expand)));
}

QTEST_MAIN(TestUiTree)
#include "tst_uitree.moc"
