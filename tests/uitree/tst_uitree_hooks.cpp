/*
 * Tests three tree-view hooks: per-node visibility set either while a node's loader runs or after
 * its rows exist, cell paint callbacks that run before and after a cell's text, and a custom
 * two-widget cell editor. Fixture builds a three-column tree whose children are created on demand
 * from a parent-to-child id table. It reads back the shown rows by expanding everything and
 * keeping only nodes with a non-empty visual rect. TwoEditLink writes each editor call into a
 * shared list, so the test can compare the order of calls with an expected log. Its event filter
 * turns Enter and Escape into the tree's end and cancel calls.
 */
#include "platform/ui/VirtualTree.h"
#include "tests/uitree/TreeNodeById.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

using qw::TreeEditLink;
using qw::TreeNode;
using qw::VirtualTree;
using qw::VirtualTreeModel;

namespace {

// Per-node record: id identifies the node and value is the text shown in column 1.
struct Row
{
    int id = 0;
    QString value;
};

// A tree of rows whose text is the row's value in column 1; node ids as the table says
// (parent id -> child ids), loaded on demand.
struct Fixture
{
    VirtualTree tree;
    // Maps a parent id to its child ids; only ids that are keys here get children.
    QHash<int, QList<int>> table;

    Fixture()
    {
        tree.resize(400, 300);
        tree.addColumn(QStringLiteral("Название"), 150);
        tree.addColumn(QStringLiteral("Часы"), 100);
        tree.addColumn(QStringLiteral("Всего"), 100);
        // Column 0 shows "n" plus the id, column 1 the value, and column 2 stays empty, which the
        // paint test relies on.
        tree.setOnGetText([](TreeNode *n, int column) {
            const Row &r = n->record<Row>();
            return column == 0 ? QStringLiteral("n%1").arg(r.id) : column == 1 ? r.value : QString();
        });
        // Reads table through this when the children are first needed, so filling table after
        // construction still takes effect.
        tree.setOnInitChildren([this](TreeNode *n) {
            for (int id : table.value(n->record<Row>().id))
                add(n, id);
        });
    }

    // Tests pass nullptr for top-level rows; marking a node as having children only when the table
    // lists it makes expanding it run the loader.
    TreeNode *add(TreeNode *parent, int id)
    {
        TreeNode *n = tree.addChild(parent);
        n->setRecord(Row{id, QString()});
        if (table.contains(id))
            tree.setHasChildren(n, true);
        return n;
    }

    TreeNode *find(int id) const { return nodeById<Row>(tree, id); }

    // Ids of the rows the view shows, in order, expanding everything.
    QString shownRows()
    {
        // Expanding first makes the loader create every lazy child before the walk.
        tree.expandAll();
        QStringList ids;
        // The walk visits hidden nodes too; a hidden node, or any node under a hidden parent, has
        // an empty rect and is skipped.
        for (TreeNode *n = tree.firstNode(); n; n = tree.nextNode(n))
            if (!tree.visualRect(tree.treeModel()->indexOf(n)).isEmpty())
                ids << QString::number(n->record<Row>().id);
        return ids.join(QLatin1Char(' '));
    }
};

// An editor of two line edits on a panel, like a cell editor of two components: the first
// edit's text becomes the row's value; Enter ends the edit, Escape cancels it.
class TwoEditLink : public QObject, public TreeEditLink
{
public:
    // The log is not owned and must outlive the link, since the destructor still writes to it.
    explicit TwoEditLink(QStringList *log) : m_log(log) {}
    ~TwoEditLink() override
    {
        *m_log << QStringLiteral("freed");
        delete m_panel;   // the view deletes it later as well; freeing our own is ours
    }

    QWidget *prepareEdit(VirtualTree *tree, TreeNode *node, int column, QWidget *parent) override
    {
        m_tree = tree;
        m_node = node;
        *m_log << QStringLiteral("prepare %1").arg(column);
        // The panel is parented to the widget the view passes in, the viewport here, and kept
        // hidden until beginEdit.
        m_panel = new QWidget(parent);
        m_panel->hide();
        m_first = new QLineEdit(node->record<Row>().value, m_panel);
        // The name lets the test find this edit among the viewport's children.
        m_first->setObjectName(QStringLiteral("EditF"));
        m_second = new QLineEdit(m_panel);
        m_second->move(0, 30);
        // Focusing the panel forwards focus to the first edit.
        m_panel->setFocusProxy(m_first);
        // Both edits are filtered, so Enter and Escape work from either one.
        m_first->installEventFilter(this);
        m_second->installEventFilter(this);
        return m_panel;
    }
    // The height is fixed at 70 whatever the row height; the test checks exactly this rectangle.
    void setBounds(const QRect &cell) override { m_panel->setGeometry(cell.left(), cell.top(), cell.width(), 70); }
    void beginEdit() override
    {
        *m_log << QStringLiteral("begin");
        m_panel->show();
        m_first->setFocus();
    }
    bool endEdit() override
    {
        *m_log << QStringLiteral("end");
        // Copies the first edit's text into the record; returning true accepts it, so "old" with a
        // typed "7" becomes "old7".
        m_node->record<Row>().value = m_first->text();
        return true;
    }
    // Only logs, so the record keeps its old value.
    void cancelEdit() override { *m_log << QStringLiteral("cancel"); }

protected:
    // Swallows Return and Escape so the line edit never handles them, and asks the tree to end or
    // cancel; the log then shows "freed" after "end" or "cancel".
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return) {
                m_tree->endEditNode();
                return true;
            }
            if (key == Qt::Key_Escape) {
                m_tree->cancelEditNode();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QStringList *m_log;
    VirtualTree *m_tree = nullptr;
    TreeNode *m_node = nullptr;
    // A QPointer goes null if the view deletes the panel first, so the delete in the destructor
    // then does nothing.
    QPointer<QWidget> m_panel;
    QLineEdit *m_first = nullptr;
    QLineEdit *m_second = nullptr;
};

} // namespace

class TestUiTreeHooks : public QObject
{
    Q_OBJECT

private slots:
    void hiddenNodes_data();
    void hiddenNodes();
    void cellPaintHooks();
    void customEditor_data();
    void customEditor();
};

void TestUiTreeHooks::hiddenNodes_data()
{
    QTest::addColumn<QString>("hide");   // ids to hide: before their rows exist ("<id"), after (">id")
    QTest::addColumn<QString>("show");   // ids shown again afterwards
    QTest::addColumn<QString>("rows");

    // Rows are listed depth first: 1, its children 11 (with 111) and 12, then 2.
    QTest::newRow("nothing hidden") << "" << "" << "1 11 111 12 2";
    QTest::newRow("a loaded root") << ">2" << "" << "1 11 111 12";
    QTest::newRow("a parent hides its subtree") << ">1" << "" << "2";
    QTest::newRow("hidden while its loader runs") << "<11" << "" << "1 12 2";
    QTest::newRow("a grandchild hidden while loading") << "<111" << "" << "1 11 12 2";
    // Hides 1 late and 12 early, then shows both again, which restores the full list.
    QTest::newRow("shown again") << ">1 <12" << "1 12" << "1 11 111 12 2";
}

void TestUiTreeHooks::hiddenNodes()
{
    QFETCH(QString, hide);
    QFETCH(QString, show);
    QFETCH(QString, rows);
    Fixture f;
    // 1 has children 11 and 12, 11 has 111, and 2 has none.
    f.table = {{1, {11, 12}}, {11, {111}}};
    QSet<int> early;
    QSet<int> late;
    // A leading "<" puts the id in early and ">" in late; mid(1) drops the sign.
    for (const QString &h : hide.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        (h.startsWith(QLatin1Char('<')) ? early : late) << h.mid(1).toInt();
    // Nodes hidden by the loader that creates them, before the view hears of them.
    f.tree.setOnInitChildren([&](TreeNode *n) {
        for (int id : f.table.value(n->record<Row>().id))
            f.tree.setNodeVisible(f.add(n, id), !early.contains(id));
    });
    f.add(nullptr, 1);
    f.add(nullptr, 2);
    f.tree.show();
    // Expanding runs the loader, which hides the early ids as it creates them; late ids can be
    // hidden only after this, once their nodes exist.
    f.tree.expandAll();
    for (int id : late)
        f.tree.setNodeVisible(f.find(id), false);
    for (const QString &id : show.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        f.tree.setNodeVisible(f.find(id.toInt()), true);
    QCOMPARE(f.shownRows(), rows);
    // Hidden nodes stay in the tree.
    for (int id : early + late) {
        QVERIFY(f.find(id));
        // A node must be visible exactly when its id is listed in show; an empty show splits to
        // one empty string, which matches no id.
        QCOMPARE(f.tree.isNodeVisible(f.find(id)), show.split(QLatin1Char(' ')).contains(QString::number(id)));
    }
}

// The before-hook paints under the cell's text and the after-hook over it, per cell.
void TestUiTreeHooks::cellPaintHooks()
{
    Fixture f;
    TreeNode *n = f.add(nullptr, 1);
    // Gives column 1 some text to paint over the red fill.
    n->record<Row>().value = QStringLiteral("8");
    QStringList calls;
    f.tree.setOnBeforeCellPaint([&](QPainter *p, TreeNode *node, int column, const QRect &r, const QStyleOptionViewItem &) {
        calls << QStringLiteral("before %1 %2").arg(node->record<Row>().id).arg(column);
        if (column == 1)
            p->fillRect(r, Qt::red);
    });
    f.tree.setOnAfterCellPaint([&](QPainter *p, TreeNode *, int column, const QRect &r, const QStyleOptionViewItem &) {
        calls << QStringLiteral("after %1").arg(column);
        if (column == 2)
            p->fillRect(r.left(), r.top(), r.width() / 2, r.height(), Qt::blue);
    });
    f.tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
    f.tree.setFocusedNode(nullptr);
    const QImage image = f.tree.viewport()->grab().toImage();
    const QRect c1 = f.tree.visualRect(f.tree.treeModel()->indexOf(n, 1));
    const QRect c2 = f.tree.visualRect(f.tree.treeModel()->indexOf(n, 2));
    // Samples a point just inside the top-left corner of column 1.
    QCOMPARE(image.pixelColor(c1.left() + 2, c1.top() + 2), QColor(Qt::red));
    // The cell's text is painted over the before-hook's fill.
    bool textOverFill = false;
    // Any pixel that is not red means something, the "8", was drawn after the before-hook's fill.
    for (int x = c1.left(); x <= c1.right() && !textOverFill; ++x)
        for (int y = c1.top(); y <= c1.bottom() && !textOverFill; ++y)
            textOverFill = image.pixelColor(x, y) != QColor(Qt::red);
    QVERIFY(textOverFill);
    QCOMPARE(image.pixelColor(c2.left() + 2, c2.center().y()), QColor(Qt::blue));
    // The right end is not blue, showing the after-hook covered only the left half it asked for.
    QVERIFY(image.pixelColor(c2.right() - 2, c2.center().y()) != QColor(Qt::blue));
    // The before-hook for column 1 must be logged ahead of the after-hook for column 1.
    QVERIFY(calls.indexOf(QStringLiteral("before 1 1")) < calls.indexOf(QStringLiteral("after 1")));
}

void TestUiTreeHooks::customEditor_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("edited");

    // Enter appends the typed "7" and calls the edited hook once; Escape keeps "old" and never
    // calls it.
    QTest::newRow("enter accepts") << 1 << int(Qt::Key_Return) << "prepare 1,begin,end,freed" << "old7" << 1;
    QTest::newRow("escape cancels") << 1 << int(Qt::Key_Escape) << "prepare 1,begin,cancel,freed" << "old" << 0;
    // onEditing allows only column 1, so columns 2 and 0 open nothing; key 0 marks that case, and
    // the empty log shows the editor factory was never called.
    QTest::newRow("a refused column opens nothing") << 2 << 0 << "" << "old" << 0;
    QTest::newRow("column 0 opens nothing") << 0 << 0 << "" << "old" << 0;
}

void TestUiTreeHooks::customEditor()
{
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(QString, log);
    QFETCH(QString, value);
    QFETCH(int, edited);
    Fixture f;
    TreeNode *n = f.add(nullptr, 1);
    n->record<Row>().value = QStringLiteral("old");
    // AnyColumn leaves the choice of column to the onEditing hook.
    f.tree.setEditColumn(VirtualTreeModel::AnyColumn);
    f.tree.setOnEditing([](TreeNode *, int c) { return c == 1; });
    QStringList calls;
    // Each edit gets a new link; the view holds the unique_ptr and destroys it once the edit ends,
    // which logs "freed".
    f.tree.setOnCreateEditor([&](TreeNode *, int) { return std::make_unique<TwoEditLink>(&calls); });
    int editedCount = 0;
    f.tree.setOnEdited([&](TreeNode *node, int c) {
        QCOMPARE(node, n);
        QCOMPARE(c, column);
        ++editedCount;
    });
    f.tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.tree));

    const bool opened = f.tree.editNode(n, column);
    QCOMPARE(opened, key != 0);
    if (opened) {
        auto *edit = f.tree.viewport()->findChild<QLineEdit *>(QStringLiteral("EditF"));
        QVERIFY(edit);
        // Focus arrives through event processing, so the test waits for it.
        QTRY_VERIFY(edit->hasFocus());
        // The panel sits at the cell, as wide as it and 70 high.
        const QRect cell = f.tree.visualRect(f.tree.treeModel()->indexOf(n, column));
        QCOMPARE(edit->parentWidget()->geometry(), QRect(cell.topLeft(), QSize(cell.width(), 70)));
        // Moves the cursor to the end so the typed "7" is appended after "old".
        edit->end(false);
        QTest::keyClicks(edit, QStringLiteral("7"));
        QTest::keyClick(edit, Qt::Key(key));
        // The editor is removed asynchronously; wait until the viewport no longer holds it.
        QTRY_VERIFY(!f.tree.viewport()->findChild<QLineEdit *>(QStringLiteral("EditF")));
        QTRY_VERIFY(f.tree.hasFocus());
    }
    QCOMPARE(calls.join(QLatin1Char(',')), log);
    QCOMPARE(n->record<Row>().value, value);
    QCOMPARE(editedCount, edited);
    // The text hook reads the record, so the shown text follows the stored value.
    QCOMPARE(f.tree.text(n, 1), value);
}

QTEST_MAIN(TestUiTreeHooks)
#include "tst_uitree_hooks.moc"
