#pragma once

#include "platform/ui/ImageList.h"
#include "platform/ui/TreeEditLink.h"
#include "platform/ui/TreeNode.h"
#include "platform/ui/VirtualTreeModel.h"

#include <QSet>
#include <QTreeView>

#include <functional>

#include <memory>

namespace qw {

class TreeItemDelegate;

// The tree control of the frames: a tree view over its own VirtualTreeModel whose nodes
// carry records, load their children on first expansion, and show per-node check boxes,
// images (with an optional state picture before them) and tool tips. Full-row selection;
// one focused node.
//
// Node operations are the model's, offered here too so that a frame talks to its tree only.
class VirtualTree : public QTreeView
{
    Q_OBJECT

public:
    using AttachMode = VirtualTreeModel::AttachMode;

    explicit VirtualTree(QWidget *parent = nullptr);
    ~VirtualTree() override;

    VirtualTreeModel *treeModel() const { return m_model; }

    // Columns: caption, width, alignment and a tag of the caller's. The width is a designed
    // one (see designScale) and never less than the caption needs. The fill column takes
    // whatever width the others leave, and at least its own.
    int addColumn(const QString &caption, int width, Qt::Alignment alignment = Qt::AlignLeft, int tag = 0);
    // The column that takes the free width: the last visible one unless a column is named
    // here (a tree of names gives it to its name column, so that names are not cut while
    // a narrow column at the end spreads over the rest of the window). A named column whose
    // texts would be cut also takes from the other columns what their texts and captions
    // do not need.
    // A minimum at or above zero lets the fill column narrow below its own width, down to
    // that minimum, so that the columns beside it stay within the visible area; its cut
    // texts then show whole in their tool tips.
    void setFillColumn(int column, int minimum = -1);
    int fillColumn() const;
    int columnCount() const { return m_model->definedColumnCount(); }
    int columnTag(int column) const { return m_model->column(column).tag; }
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const { return !isColumnHidden(column); }

    // Image list of the nodes (icons of one size); nodes name images by index.
    void setImages(const QList<QIcon> &images, const QSize &size = QSize(30, 18));
    void setImages(const ImageList &list) { setImages(list.icons(), list.size()); }

    // Height of a single-line row; multi-line nodes grow to their wrapped text.
    void setDefaultNodeHeight(int height);
    int defaultNodeHeight() const { return m_defaultNodeHeight; }
    void setMultiLine(TreeNode *node, bool multiLine) { m_model->setMultiLine(node, multiLine); }

    // Thin lines between rows and between columns, in the style's grid colour (off by default).
    void setGridLines(bool on);
    bool gridLines() const { return m_gridLines; }

    TreeNode *focusedNode() const;
    // Makes the node current and selected (null: no focused node).
    void setFocusedNode(TreeNode *node);

    // Expanding loads the node's children first when they are not loaded yet.
    void expandNode(TreeNode *node);
    void collapseNode(TreeNode *node);
    void setNodeExpanded(TreeNode *node, bool expanded) { expanded ? expandNode(node) : collapseNode(node); }
    bool isNodeExpanded(TreeNode *node) const;

    // In-place editing happens in this column only (-1, the default: nowhere); the model's
    // editing callback may refuse single cells. True when an editor opened.
    void setEditColumn(int column) { m_model->setEditColumn(column); }
    int editColumn() const { return m_model->editColumn(); }
    bool editNode(TreeNode *node, int column);
    // Text typed or pasted into a cell's own line editor is held to this many characters, the
    // length of the column it is stored in, and the editor says what it left out as every
    // text box does (limitText). 0, the default: no limit.
    void setEditMaxLength(int maxLength) { m_editMaxLength = maxLength; }
    int editMaxLength() const { return m_editMaxLength; }

    // Collapses the node and drops its children; the loader runs again on next expansion.
    void resetChildren(TreeNode *node);
    // Reloads the node's children, keeping it expanded or collapsed as it was.
    int reloadChildren(TreeNode *node);

    // --- the model's node operations ---
    void clear() { m_model->clear(); }
    TreeNode *addChild(TreeNode *parent) { return m_model->addChild(parent); }
    void deleteNode(TreeNode *node) { m_model->deleteNode(node); }
    bool moveNode(TreeNode *node, TreeNode *target, AttachMode mode) { return m_model->moveNode(node, target, mode); }
    void setHasChildren(TreeNode *node, bool hasChildren) { m_model->setHasChildren(node, hasChildren); }
    int loadChildren(TreeNode *node) { return m_model->loadChildren(node); }
    void beginUpdate() { m_model->beginUpdate(); }
    void endUpdate() { m_model->endUpdate(); }
    int totalCount() const { return m_model->totalCount(); }
    int rootNodeCount() const { return m_model->rootNodeCount(); }
    TreeNode *rootNode(int i) const { return m_model->rootNode(i); }
    TreeNode *firstNode() const { return m_model->firstNode(); }
    TreeNode *nextNode(const TreeNode *node) const { return m_model->nextNode(node); }
    QList<TreeNode *> nodes() const { return m_model->nodes(); }
    QList<TreeNode *> checkedNodes(Qt::CheckState state = Qt::Checked) const { return m_model->checkedNodes(state); }
    void setCheckType(TreeNode *node, CheckType type) { m_model->setCheckType(node, type); }
    void setCheckState(TreeNode *node, Qt::CheckState state) { m_model->setCheckState(node, state); }
    void setText(TreeNode *node, int column, const QString &text) { m_model->setText(node, column, text); }
    void setImageIndex(TreeNode *node, int column, int imageIndex) { m_model->setImageIndex(node, column, imageIndex); }
    void invalidateNode(TreeNode *node) { m_model->invalidateNode(node); }
    QString text(TreeNode *node, int column) const { return m_model->text(node, column); }

    void setOnGetText(VirtualTreeModel::GetTextFn fn) { m_model->setOnGetText(std::move(fn)); }
    void setOnGetImageIndex(VirtualTreeModel::GetImageIndexFn fn) { m_model->setOnGetImageIndex(std::move(fn)); }
    // A second picture for a cell, from the same image list, drawn just before its image.
    void setOnGetStateImageIndex(VirtualTreeModel::GetStateImageIndexFn fn)
    {
        m_model->setOnGetStateImageIndex(std::move(fn));
    }
    void setOnGetHint(VirtualTreeModel::GetHintFn fn) { m_model->setOnGetHint(std::move(fn)); }
    void setOnInitChildren(VirtualTreeModel::InitChildrenFn fn) { m_model->setOnInitChildren(std::move(fn)); }
    void setOnEditing(VirtualTreeModel::EditingFn fn) { m_model->setOnEditing(std::move(fn)); }
    void setOnNewText(VirtualTreeModel::NewTextFn fn) { m_model->setOnNewText(std::move(fn)); }

    // --- multiple selection, drag and drop between trees ---
    // Where a drop lands against its target node; Nowhere is below the last row.
    enum class DropMode { Nowhere, Above, OnNode, Below };
    // May a drag start from this node (the focused node when the drag begins)?
    using DragAllowedFn = std::function<bool(TreeNode *node)>;
    // Would a drop from `source` (this tree or another) be accepted here?
    using DragOverFn = std::function<bool(VirtualTree *source, TreeNode *target, DropMode mode)>;
    // The drop itself, once accepted; the dragged nodes are the source's selected nodes.
    using DragDropFn = std::function<void(VirtualTree *source, TreeNode *target, DropMode mode)>;

    // Ctrl and Shift extend the selection; off, one node at most is selected.
    void setMultiSelect(bool on);
    bool multiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
    // Selected loaded nodes in tree order.
    QList<TreeNode *> selectedNodes() const;
    bool isNodeSelected(TreeNode *node) const;
    void setNodeSelected(TreeNode *node, bool selected);
    // Dragging starts only where this callback agrees; without one nothing is dragged.
    void setOnDragAllowed(DragAllowedFn fn);
    // Drops are taken only with a drag-over callback that accepts them.
    void setOnDragOver(DragOverFn fn);
    void setOnDragDrop(DragDropFn fn);
    // What a drop at `mode` against `target` does: asks the drag-over callback, then runs
    // the drop callback; false (and nothing done) when the drop is refused.
    bool dropFrom(VirtualTree *source, TreeNode *target, DropMode mode);
    // Where a drop at this point of the viewport lands, and on which node.
    DropMode dropModeAt(const QPoint &pos, TreeNode **target) const;
    // The tree a drag of this data comes from, null when it is not a drag of a tree.
    static VirtualTree *dragSource(const QMimeData *data);

    // --- hidden nodes, cell-paint hooks and in-place editors of the caller's making ---
    // A hidden node and its subtree take no row in the view; they stay in the tree (nodes(),
    // checkedNodes()). The mark is kept while the node's row is announced later.
    void setNodeVisible(TreeNode *node, bool visible);
    bool isNodeVisible(const TreeNode *node) const { return node && !node->isHidden(); }

    // Painting a cell: `before` runs ahead of the tree's own painting (to fill the
    // background), `after` once the cell is painted (to draw over it). rect is the cell's.
    using CellPaintFn = std::function<void(QPainter *painter, TreeNode *node, int column, const QRect &rect,
                                           const QStyleOptionViewItem &option)>;
    void setOnBeforeCellPaint(CellPaintFn fn) { m_beforeCellPaint = std::move(fn); }
    void setOnAfterCellPaint(CellPaintFn fn) { m_afterCellPaint = std::move(fn); }
    void paintCell(bool before, QPainter *painter, TreeNode *node, int column, const QRect &rect,
                   const QStyleOptionViewItem &option) const;

    // Where a cell may be edited (editColumn, setOnEditing) the editor comes from this
    // callback when it is set and gives a link; the line edit otherwise. An accepted edit of
    // such an editor is reported to setOnEdited's callback (the link wrote the record).
    using CreateEditorFn = std::function<std::unique_ptr<TreeEditLink>(TreeNode *node, int column)>;
    using EditedFn = std::function<void(TreeNode *node, int column)>;
    void setOnCreateEditor(CreateEditorFn fn) { m_createEditor = std::move(fn); }
    void setOnEdited(EditedFn fn) { m_edited = std::move(fn); }
    std::unique_ptr<TreeEditLink> createEditLink(TreeNode *node, int column) const;
    void nodeEdited(TreeNode *node, int column);
    // Ends the open editor of the caller's making, accepting or cancelling its edit.
    void endEditNode();
    void cancelEditNode();

signals:
    // The focused node changed (null when none is focused any more).
    void focusChanged(qw::TreeNode *node);
    // The focus or the selection changed: the node newly focused, or the first node whose
    // selection changed (null when none).
    void changed(qw::TreeNode *node);

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool viewportEvent(QEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void connectSelectionEvents();
    bool acceptsDrop(QDropEvent *event, TreeNode **target, DropMode *mode);
    DragAllowedFn m_dragAllowed;
    DragOverFn m_dragOver;
    DragDropFn m_dragDrop;

    void useVariableRowHeights();
    int lastVisibleColumn() const;
    void fitFillColumn();
    void scheduleFit();
    void restoreFillColumn();
    void applyHidden(const QModelIndex &parent, int first, int last);

    VirtualTreeModel *m_model;
    TreeItemDelegate *m_delegate;
    int m_defaultNodeHeight = 20;
    bool m_gridLines = false;
    int m_editMaxLength = 0;
    QList<int> m_columnWidths; // as added, scaled
    bool m_fitting = false;
    int m_fillColumn = -1; // -1: the last visible column
    int m_fillMinimum = -1; // -1: the fill column keeps at least its own width
    bool m_fitQueued = false;
    QSet<int> m_givenWidths; // columns whose width the user or the program set after adding
    CellPaintFn m_beforeCellPaint;
    CellPaintFn m_afterCellPaint;
    CreateEditorFn m_createEditor;
    EditedFn m_edited;
};

} // namespace qw
