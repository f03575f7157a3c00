/*
 * Exercises a VirtualTree view's selection, change signals, drop-position classification, drops
 * between two trees and the gating of drag start, each test on a fresh fixture. The Tree fixture
 * builds a small two-level tree whose nodes carry an Item record, so tests find nodes by id and
 * compare node lists as id lists. Tests that need row geometry show the view and wait for it to be
 * exposed before clicking or asking for row rectangles. Drag behaviour is set through callbacks on
 * the view, and drops are driven through dropModeAt and dropFrom rather than a platform drag loop.
 */
#include "platform/ui/VirtualTree.h"
#include "tests/uitree/TreeNodeById.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using qw::TreeNode;
using qw::VirtualTree;
using Mode = VirtualTree::DropMode;

namespace {

// Record stored on each node; its id is what find looks up and what ids reports.
struct Item
{
    int id = 0;
};

// Two roots 1 and 2 with children 11, 12 and 21; every node loaded.
struct Tree
{
    VirtualTree view;

    Tree()
    {
        view.resize(300, 300);
        view.addColumn(QStringLiteral("Название"), 200);
        // Every column shows the node's id; the column index is ignored.
        view.setOnGetText([](TreeNode *n, int) { return QString::number(n->record<Item>().id); });
        for (int root : {1, 2}) {
            // A null parent makes a root; root 1 gets children 11 and 12, root 2 gets 21.
            TreeNode *r = add(nullptr, root);
            for (int child : (root == 1 ? QList<int>{11, 12} : QList<int>{21}))
                add(r, child);
        }
        // Children need visible rows, since clicks and row rectangles below target 11, 12 and 21.
        view.expandAll();
    }

    TreeNode *add(TreeNode *parent, int id)
    {
        TreeNode *n = view.addChild(parent);
        n->setRecord(Item{id});
        return n;
    }

    TreeNode *find(int id) const { return nodeById<Item>(view, id); }

    // Keeps the order of the given list, so comparisons also check the order selectedNodes
    // returns.
    static QList<int> ids(const QList<TreeNode *> &nodes)
    {
        QList<int> result;
        for (TreeNode *n : nodes)
            result << n->record<Item>().id;
        return result;
    }

    // Viewport point at the middle of the node's row, used for clicks and drops; tests use it only
    // after showing the view.
    QPoint centre(int id) const { return view.visualRect(view.treeModel()->indexOf(find(id))).center(); }
};

} // namespace

class TestUiTreeDnd : public QObject
{
    Q_OBJECT

private slots:
    void multipleSelection();
    void changeEvents();
    void dropModes();
    void dropsBetweenTrees_data();
    void dropsBetweenTrees();
    void dragStartsOnlyWhereAllowed();
};

void TestUiTreeDnd::multipleSelection()
{
    Tree t;
    t.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.view));

    // One node at most without multiple selection.
    t.view.setNodeSelected(t.find(21), true);
    // Without multiple selection, this Ctrl-click replaces the earlier selection of 21 instead of
    // adding to it.
    QTest::mouseClick(t.view.viewport(), Qt::LeftButton, Qt::ControlModifier, t.centre(11));
    QCOMPARE(Tree::ids(t.view.selectedNodes()), QList<int>{11});

    // With it, Ctrl adds nodes; they come back in tree order, not in the order chosen.
    t.view.setMultiSelect(true);
    QTest::mouseClick(t.view.viewport(), Qt::LeftButton, Qt::ControlModifier, t.centre(21));
    QTest::mouseClick(t.view.viewport(), Qt::LeftButton, Qt::ControlModifier, t.centre(1));
    // Clicked 21 then 1, yet 1 comes first; 11 stays selected from the previous step.
    QCOMPARE(Tree::ids(t.view.selectedNodes()), (QList<int>{1, 11, 21}));
    QCOMPARE(t.view.focusedNode(), t.find(1));

    t.view.setNodeSelected(t.find(11), false);
    t.view.setNodeSelected(t.find(12), true);
    // 12 takes 11's place between 1 and 21 in tree order.
    QCOMPARE(Tree::ids(t.view.selectedNodes()), (QList<int>{1, 12, 21}));
    QVERIFY(t.view.isNodeSelected(t.find(12)));
    QVERIFY(!t.view.isNodeSelected(t.find(2)));
    t.view.clearSelection();
    QVERIFY(t.view.selectedNodes().isEmpty());
}

void TestUiTreeDnd::changeEvents()
{
    Tree t;
    t.view.setMultiSelect(true);
    QSignalSpy changed(&t.view, &VirtualTree::changed);
    QSignalSpy focus(&t.view, &VirtualTree::focusChanged);

    // A selection change without a focus change reports the node selected.
    t.view.setNodeSelected(t.find(12), true);
    QCOMPARE(focus.count(), 0);
    QCOMPARE(changed.count(), 1);
    // The first signal argument is read back as the node the change concerns.
    QCOMPARE(changed.last().at(0).value<TreeNode *>(), t.find(12));

    // Focusing reports the focused node (and the selection change with it).
    changed.clear();
    t.view.setFocusedNode(t.find(21));
    QCOMPARE(focus.count(), 1);
    // Focusing may emit changed more than once, so only checks that one emission names 21.
    QVERIFY(changed.count() >= 1);
    bool reported = false;
    for (const auto &args : changed)
        reported = reported || args.at(0).value<TreeNode *>() == t.find(21);
    QVERIFY(reported);

    // Unselecting reports the node unselected.
    changed.clear();
    t.view.setNodeSelected(t.find(21), false);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().at(0).value<TreeNode *>(), t.find(21));
}

void TestUiTreeDnd::dropModes()
{
    Tree t;
    t.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.view));
    const QRect row = t.view.visualRect(t.view.treeModel()->indexOf(t.find(11)));
    TreeNode *target = nullptr;
    QCOMPARE(t.view.dropModeAt(row.center(), &target), Mode::OnNode);
    QCOMPARE(target, t.find(11));
    // The row's top edge counts as Above and its bottom edge as Below, not as the node itself.
    QCOMPARE(t.view.dropModeAt(QPoint(row.center().x(), row.top()), &target), Mode::Above);
    QCOMPARE(t.view.dropModeAt(QPoint(row.center().x(), row.bottom()), &target), Mode::Below);
    // A point below all rows is Nowhere and resets target to null.
    QCOMPARE(t.view.dropModeAt(QPoint(5, t.view.viewport()->height() - 2), &target), Mode::Nowhere);
    QCOMPARE(target, nullptr);
}

// A drop from the right tree onto the left one, accepted only from that tree, on node 11
// or 12 and only on the node itself (as the frames rule it).
void TestUiTreeDnd::dropsBetweenTrees_data()
{
    QTest::addColumn<bool>("fromOther");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("onNode");
    QTest::addColumn<bool>("accepted");
    // Columns: drag from the right tree, target id, drop on the row's centre rather than its top
    // edge, expected acceptance. A root fails the parent check and a top-edge drop gives Above.
    QTest::newRow("on a child") << true << 11 << true << true;
    QTest::newRow("on a root") << true << 1 << true << false;
    QTest::newRow("beside a child") << true << 12 << false << false;
    QTest::newRow("from itself") << false << 11 << true << false;
}

void TestUiTreeDnd::dropsBetweenTrees()
{
    QFETCH(bool, fromOther);
    QFETCH(int, target);
    QFETCH(bool, onNode);
    QFETCH(bool, accepted);

    Tree left;
    Tree right;
    // The right tree's selection, 12 and 21, is what a drop delivers, since the drop handler reads
    // the source's selection.
    right.view.setMultiSelect(true);
    right.view.setNodeSelected(right.find(12), true);
    right.view.setNodeSelected(right.find(21), true);
    left.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&left.view));

    QList<int> dropped;
    left.view.setOnDragOver([&](VirtualTree *source, TreeNode *node, Mode mode) {
        // Accepts only drags from the right tree, onto a node with a parent, with the drop on the
        // node itself.
        return source == &right.view && node && node->parent() && mode == Mode::OnNode;
    });
    left.view.setOnDragDrop([&](VirtualTree *source, TreeNode *node, Mode) {
        dropped = Tree::ids(source->selectedNodes());
        // Target first, then the source's selection in tree order, e.g. 11, 12, 21.
        dropped.prepend(node->record<Item>().id);
    });

    VirtualTree *source = fromOther ? &right.view : &left.view;
    QPoint pos = left.centre(target);
    if (!onNode)
        pos.setY(left.view.visualRect(left.view.treeModel()->indexOf(left.find(target))).top());

    // Through the view's own drag events, as a drag of the source tree arrives.
    auto *data = new QMimeData; // not a tree's drag: refused whatever the position
    // A bare QMimeData carries no tree drag, so the viewport leaves the event refused.
    QDragMoveEvent foreign(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(left.view.viewport(), &foreign);
    QVERIFY(!foreign.isAccepted());
    delete data;

    QVERIFY(VirtualTree::dragSource(nullptr) == nullptr);
    TreeNode *node = nullptr;
    const Mode mode = left.view.dropModeAt(pos, &node);
    // The handler only runs when the drop is accepted, which the check on dropped confirms.
    QCOMPARE(left.view.dropFrom(source, node, mode), accepted);
    if (accepted)
        QCOMPARE(dropped, (QList<int>{target, 12, 21}));
    else
        QVERIFY(dropped.isEmpty());
}

// The view's drag start, reachable from the test.
struct DragView : VirtualTree
{
    using VirtualTree::startDrag;
};

void TestUiTreeDnd::dragStartsOnlyWhereAllowed()
{
    Tree t;
    // Dragging stays off until a drag-allowed callback is set.
    QVERIFY(!t.view.dragEnabled());
    QList<int> asked;
    t.view.setOnDragAllowed([&](TreeNode *n) {
        asked << n->record<Item>().id;
        return n->record<Item>().id > 10;
    });
    QVERIFY(t.view.dragEnabled());
    // A refused drag returns at once (an allowed one would run the platform's drag loop).
    t.view.setFocusedNode(t.find(2));
    // startDrag is protected; DragView's using-declaration makes it reachable, and the pointer is
    // still a VirtualTree member, so it can be called on t.view.
    void (VirtualTree::*startDrag)(Qt::DropActions) = &DragView::startDrag;
    (t.view.*startDrag)(Qt::CopyAction);
    // Only the focused node 2 was asked; 2 is not above 10, so the drag is refused.
    QCOMPARE(asked, QList<int>{2});
    QVERIFY(t.view.treeModel()->flags(t.view.treeModel()->indexOf(t.find(11))) & Qt::ItemIsDragEnabled);
    // Drops stay off until an over-callback is set, after which the viewport accepts them.
    QVERIFY(!t.view.acceptDrops());
    t.view.setOnDragOver([](VirtualTree *, TreeNode *, Mode) { return true; });
    QVERIFY(t.view.viewport()->acceptDrops());
}

// Generates main; the moc include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestUiTreeDnd)
#include "tst_uitree_dnd.moc"
