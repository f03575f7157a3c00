// Times the two loads every tree frame depends on: a first level of 10,000 root nodes and
// the expansion of a node with 5,000 children, each until the view has laid the rows out
// and painted them.
// Prints the best of several runs against its budget, and a ratio against a plain
// QStandardItemModel filled with the same rows in the same kind of view.
#include "platform/ui/VirtualTree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// A load of 10,000 roots is held to 100 ms and an expansion of 5,000 children to 50 ms. Each
// figure is the best of seven runs.
constexpr int kRoots = 10000;
constexpr int kChildren = 5000;
constexpr int kRuns = 7;

// A Row is the record stored in each node. `kind` is 1 for roots and 9 for children, and the text
// callback never reads it.
struct Row
{
    int id = 0;
    QString name;
    int kind = 0;
};

QString nameOf(int i) { return QStringLiteral("Раздел учебного предмета номер %1").arg(i); }

// `prepare` runs outside the timed span. processEvents runs after the timer is read, so events
// left behind by one run are handled before the next starts and are not counted.
double bestOf(const std::function<void()> &prepare, const std::function<void()> &run)
{
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
    }
    return best;
}

void setupTree(qw::VirtualTree &tree)
{
    tree.addColumn(QStringLiteral("Название"), 300);
    tree.addColumn(QStringLiteral("№"), 40, Qt::AlignRight);
    tree.addColumn(QStringLiteral("У"), 25);
    // Column 0 shows the name, column 1 the id, and any other column the fixed letter "б".
    tree.setOnGetText([](qw::TreeNode *n, int column) {
        const Row &r = n->record<Row>();
        switch (column) {
        case 0: return r.name;
        case 1: return QString::number(r.id);
        default: return QStringLiteral("б");
        }
    });
    // The children are created only when a node is first expanded, 5,000 per node. The lambda
    // keeps a reference to `tree`, so the tree must outlive its callbacks.
    tree.setOnInitChildren([&tree](qw::TreeNode *n) {
        for (int i = 0; i < kChildren; ++i)
            tree.addChild(n)->setRecord(Row{i, nameOf(i), 9});
    });
    tree.resize(700, 900);
    tree.show();
}

void loadRoots(qw::VirtualTree &tree)
{
    tree.clear();
    for (int i = 0; i < kRoots; ++i) {
        qw::TreeNode *n = tree.addChild(nullptr);
        n->setRecord(Row{i, nameOf(i), 1});
        // The node is marked as expandable without creating any children, which keeps the root
        // load at 10,000 nodes.
        tree.setHasChildren(n, true);
    }
    // Asking for the last root's rectangle forces the view to lay out all 10,000 rows. The
    // synchronous repaint that follows brings painting into the timed span.
    tree.visualRect(tree.treeModel()->indexOf(tree.rootNode(kRoots - 1))); // lay the rows out
    tree.viewport()->repaint();
}

void loadStandard(QStandardItemModel &model, QTreeView &view)
{
    model.clear();
    model.setColumnCount(3);
    for (int i = 0; i < kRoots; ++i)
        model.appendRow({new QStandardItem(nameOf(i)), new QStandardItem(QString::number(i)),
                         new QStandardItem(QStringLiteral("б"))});
    view.visualRect(model.index(kRoots - 1, 0));
    view.viewport()->repaint();
}

void report(const char *what, double ms, double budget, double baseline)
{
    std::printf("%-44s %8.2f ms   budget %5.0f ms (%.2f of it)   plain model %8.2f ms   ratio %.2f\n",
                what, ms, budget, ms / budget, baseline, ms / baseline);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    qw::VirtualTree tree;
    setupTree(tree);

    QStandardItemModel standard;
    QTreeView standardView;
    standardView.setModel(&standard);
    standardView.setUniformRowHeights(true);
    standardView.resize(700, 900);
    standardView.show();

    const double roots = bestOf([] {}, [&] { loadRoots(tree); });
    // This batched variant lays out and paints once more after endUpdate, so its figure covers the
    // same work as the unbatched one.
    const double rootsBatched = bestOf([] {}, [&] {
        tree.beginUpdate();
        loadRoots(tree);
        tree.endUpdate();
        tree.visualRect(tree.treeModel()->indexOf(tree.rootNode(kRoots - 1)));
        tree.viewport()->repaint();
    });
    const double rootsPlain = bestOf([] {}, [&] { loadStandard(standard, standardView); });

    // The roots are loaded again so that root 0 exists. resetChildren, run outside the timed span,
    // drops its children, so each timed expansion builds all 5,000 again.
    loadRoots(tree);
    qw::TreeNode *first = tree.rootNode(0);
    const double expand = bestOf([&] { tree.resetChildren(first); },
                                 [&] {
                                     tree.expandNode(first);
                                     // Root 1 sits below the 5,000 new children, so asking for its
                                     // rectangle forces all of them to be laid out.
                                     tree.visualRect(tree.treeModel()->indexOf(tree.rootNode(1)));
                                     tree.viewport()->repaint();
                                 });
    // The parent is looked up again after each reload, because clear() deletes the items from the
    // previous run.
    QStandardItem *parent = nullptr;
    const double expandPlain = bestOf(
        [&] {
            loadStandard(standard, standardView);
            parent = standard.item(0);
        },
        [&] {
            for (int i = 0; i < kChildren; ++i)
                parent->appendRow({new QStandardItem(nameOf(i)), new QStandardItem(QString::number(i)),
                                   new QStandardItem(QStringLiteral("б"))});
            standardView.expand(parent->index());
            standardView.visualRect(standard.index(1, 0));
            standardView.viewport()->repaint();
        });

    std::printf("virtual tree, best of %d runs, view shown, laid out and painted\n", kRuns);
    report("10000 root nodes with records", roots, 100, rootsPlain);
    report("10000 root nodes, beginUpdate/endUpdate", rootsBatched, 100, rootsPlain);
    report("expand a node with 5000 children", expand, 50, expandPlain);
    // The verdict uses only the unbatched root load and the expansion. The batched figure is
    // printed for comparison only.
    const bool ok = roots < 100 && expand < 50;
    std::printf("%s\n", ok ? "within budget" : "OVER BUDGET");
    return ok ? 0 : 1;
}
