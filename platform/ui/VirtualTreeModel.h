#pragma once

#include "platform/ui/TreeColumn.h"
#include "platform/ui/TreeNode.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>

#include <functional>
#include <vector>

namespace qw {

// The item model behind VirtualTree: a tree of TreeNode with lazily loaded children.
//
// A node marked as having children gets them from the children loader the first time
// they are needed (expansion, fetchMore, loadChildren); whatever the loader adds is
// announced to the views as one insertion. A loader that adds nothing clears the mark.
//
// Cell texts, images and hints come from callbacks when they are set, else from what is
// stored on the nodes. A cell may also show a state picture from the same image list,
// drawn before its image; it comes from a callback only. Check boxes live in column 0.
class VirtualTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum class AttachMode { InsertBefore, InsertAfter };

    // Item data roles beyond Qt's own.
    enum Role {
        // The cell's state picture (a QIcon), invalid when it has none.
        StateImageRole = Qt::UserRole + 1,
    };

    using GetTextFn = std::function<QString(TreeNode *node, int column)>;
    using GetImageIndexFn = std::function<int(TreeNode *node, int column)>;   // -1: no image
    using GetStateImageIndexFn = std::function<int(TreeNode *node, int column)>; // -1: no state picture
    using GetHintFn = std::function<QString(TreeNode *node, int column)>;
    using InitChildrenFn = std::function<void(TreeNode *node)>;              // adds the node's children
    using EditingFn = std::function<bool(TreeNode *node, int column)>;       // may this cell be edited?
    using NewTextFn = std::function<bool(TreeNode *node, int column, const QString &text)>; // accept?

    explicit VirtualTreeModel(QObject *parent = nullptr);
    ~VirtualTreeModel() override;

    // Columns. With none added the tree still has its one tree column.
    int addColumn(const TreeColumn &column);
    const TreeColumn &column(int column) const;
    int definedColumnCount() const { return int(m_columns.size()); }

    // Nodes.
    void clear();
    // Appends a node under `parent` (null: at root level). Adding to a node whose children
    // are not loaded yet counts as loading them: the loader will not run for it.
    TreeNode *addChild(TreeNode *parent);
    void deleteNode(TreeNode *node);
    // Moves `node` before or after `target` (under target's parent). False when the move is
    // impossible (target inside the node's own subtree, or either is null).
    bool moveNode(TreeNode *node, TreeNode *target, AttachMode mode);
    void setHasChildren(TreeNode *node, bool hasChildren);
    // Runs the loader when the node is marked as having children that are not loaded yet;
    // the node's child count after it.
    int loadChildren(TreeNode *node);
    // Deletes the loaded children and marks the node as having children again, so that
    // the loader runs anew when they are next needed.
    void resetChildren(TreeNode *node);
    // resetChildren, then loadChildren.
    int reloadChildren(TreeNode *node);
    // Nodes added between these calls reach the views as one insertion per parent.
    void beginUpdate();
    void endUpdate();

    int totalCount() const { return m_total; }
    int rootNodeCount() const { return m_root.childCount(); }
    TreeNode *rootNode(int i) const { return m_root.child(i); }

    // Loaded nodes in tree order (a node, then its subtree, then its next sibling).
    TreeNode *firstNode() const;
    TreeNode *nextNode(const TreeNode *node) const;
    QList<TreeNode *> nodes() const;
    // Loaded nodes that have a check box in the given state, in tree order.
    QList<TreeNode *> checkedNodes(Qt::CheckState state = Qt::Checked) const;

    // Check boxes.
    void setCheckType(TreeNode *node, CheckType type);
    void setCheckState(TreeNode *node, Qt::CheckState state);

    // Stored cell contents and display.
    void setText(TreeNode *node, int column, const QString &text);
    void setImageIndex(TreeNode *node, int column, int imageIndex);
    void setMultiLine(TreeNode *node, bool multiLine);
    // Tells the views that a node's record (and so its cells) changed.
    void invalidateNode(TreeNode *node);

    void setImages(const QList<QIcon> &images);
    const QList<QIcon> &images() const { return m_images; }

    // What a cell shows.
    QString text(TreeNode *node, int column) const;
    int imageIndex(TreeNode *node, int column) const;
    int stateImageIndex(TreeNode *node, int column) const;
    QString hint(TreeNode *node, int column) const;

    // In-place editing: only in the edit column (-1: none; AnyColumn: every column), and
    // only where the editing callback (when set) agrees.
    static constexpr int AnyColumn = -2;
    void setEditColumn(int column);
    int editColumn() const { return m_editColumn; }
    bool canEdit(TreeNode *node, int column) const;
    bool isEditColumn(int column) const;

    void setOnGetText(GetTextFn fn) { m_getText = std::move(fn); }
    void setOnGetImageIndex(GetImageIndexFn fn) { m_getImageIndex = std::move(fn); }
    void setOnGetStateImageIndex(GetStateImageIndexFn fn) { m_getStateImageIndex = std::move(fn); }
    void setOnGetHint(GetHintFn fn) { m_getHint = std::move(fn); }
    void setOnInitChildren(InitChildrenFn fn) { m_initChildren = std::move(fn); }
    void setOnEditing(EditingFn fn) { m_editing = std::move(fn); }
    void setOnNewText(NewTextFn fn) { m_newText = std::move(fn); }

    TreeNode *nodeFromIndex(const QModelIndex &index) const;
    QModelIndex indexOf(const TreeNode *node, int column = 0) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // A node became multi-line: views must measure rows one by one from now on.
    void multiLineUsed();

private:
    TreeNode *owner(TreeNode *node) { return node ? node : &m_root; }
    bool announced(const TreeNode *node) const;
    void markDirty(TreeNode *parent);
    void flushPending();
    void emitNodeChanged(TreeNode *node, int firstColumn, int lastColumn, const QList<int> &roles = {});
    void emitCheckChanged(TreeNode *node) { emitNodeChanged(node, 0, 0, {Qt::CheckStateRole}); }
    void setCheckDown(TreeNode *node, Qt::CheckState state);
    void updateParentChecks(TreeNode *parent);
    void afterChildrenLoaded(TreeNode *node);
    void childrenGone(TreeNode *parent);
    static void renumber(TreeNode *parent, int from);
    static int subtreeSize(const TreeNode *node);
    QVariant image(int index) const;

    TreeNode m_root;
    int m_total = 0;
    int m_deferDepth = 0;
    std::vector<TreeNode *> m_dirty;
    std::vector<TreeColumn> m_columns;
    QList<QIcon> m_images;
    int m_editColumn = -1;

    GetTextFn m_getText;
    GetImageIndexFn m_getImageIndex;
    GetStateImageIndexFn m_getStateImageIndex;
    GetHintFn m_getHint;
    InitChildrenFn m_initChildren;
    EditingFn m_editing;
    NewTextFn m_newText;
};

} // namespace qw
