#include "platform/ui/VirtualTree.h"

#include "platform/ui/TreeItemDelegate.h"

#include <QHeaderView>
#include <QPainter>

#include <algorithm>

namespace qw {

VirtualTree::VirtualTree(QWidget *parent)
    : QTreeView(parent), m_model(new VirtualTreeModel(this)), m_delegate(new TreeItemDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setIconSize(QSize(30, 18));
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(10); // narrow number columns keep their designed widths

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { emit focusChanged(m_model->nodeFromIndex(current)); });
    connect(m_model, &VirtualTreeModel::multiLineUsed, this, &VirtualTree::useVariableRowHeights);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &VirtualTree::applyHidden);
    // Wrapped rows change height with their column.
    connect(header(), &QHeaderView::sectionResized, this, [this] {
        if (!uniformRowHeights())
            scheduleDelayedItemsLayout();
    });
}

VirtualTree::~VirtualTree() = default;

int VirtualTree::addColumn(const QString &caption, int width, Qt::Alignment alignment, int tag)
{
    const int column = m_model->addColumn(TreeColumn{caption, alignment, tag});
    header()->resizeSection(column, width);
    return column;
}

void VirtualTree::setImages(const QList<QIcon> &images, const QSize &size)
{
    setIconSize(size);
    m_model->setImages(images);
}

void VirtualTree::setDefaultNodeHeight(int height)
{
    m_defaultNodeHeight = height;
    scheduleDelayedItemsLayout();
}

void VirtualTree::setGridLines(bool on)
{
    if (m_gridLines == on)
        return;
    m_gridLines = on;
    viewport()->update();
}

void VirtualTree::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QTreeView::drawRow(painter, option, index);
    if (!m_gridLines)
        return;
    // Drawn over the row, as a table draws its grid: a line under it and one at the right
    // edge of every visible column, no further than the columns reach.
    const QColor colour = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const QRect row = option.rect;
    int right = row.left() - 1;
    painter->save();
    painter->setPen(colour);
    for (int c = 0; c < header()->count(); ++c) {
        if (isColumnHidden(c))
            continue;
        const int x = columnViewportPosition(c) + columnWidth(c) - 1;
        painter->drawLine(x, row.top(), x, row.bottom());
        right = std::max(right, x);
    }
    if (right >= row.left())
        painter->drawLine(row.left(), row.bottom(), right, row.bottom());
    painter->restore();
}

void VirtualTree::useVariableRowHeights()
{
    if (uniformRowHeights())
        setUniformRowHeights(false);
}

TreeNode *VirtualTree::focusedNode() const
{
    return m_model->nodeFromIndex(currentIndex());
}

void VirtualTree::setFocusedNode(TreeNode *node)
{
    const QModelIndex index = m_model->indexOf(node);
    if (!index.isValid()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void VirtualTree::expandNode(TreeNode *node)
{
    if (!node)
        return;
    m_model->loadChildren(node);
    if (node->childCount() > 0)
        expand(m_model->indexOf(node));
}

void VirtualTree::collapseNode(TreeNode *node)
{
    if (node)
        collapse(m_model->indexOf(node));
}

bool VirtualTree::isNodeExpanded(TreeNode *node) const
{
    return node && isExpanded(m_model->indexOf(node));
}

bool VirtualTree::editNode(TreeNode *node, int column)
{
    const QModelIndex index = m_model->indexOf(node, column);
    if (!index.isValid() || !m_model->canEdit(node, column))
        return false;
    setCurrentIndex(index);
    edit(index);
    return state() == QAbstractItemView::EditingState;
}

void VirtualTree::resetChildren(TreeNode *node)
{
    if (!node)
        return;
    collapseNode(node);
    m_model->resetChildren(node);
}

int VirtualTree::reloadChildren(TreeNode *node)
{
    if (!node)
        return 0;
    const bool expanded = isNodeExpanded(node);
    m_model->resetChildren(node);
    const int count = m_model->loadChildren(node);
    if (!expanded || count == 0)
        collapseNode(node);
    return count;
}

// --- hidden nodes, cell-paint hooks and in-place editors of the caller's making ---

void VirtualTree::setNodeVisible(TreeNode *node, bool visible)
{
    if (!node || node->m_hidden == !visible)
        return;
    node->m_hidden = !visible;
    const QModelIndex index = m_model->indexOf(node);
    if (index.isValid())
        setRowHidden(index.row(), index.parent(), !visible);
}

// Rows announced after their nodes were hidden (a loader's batch) take the mark now, their
// loaded subtrees included.
void VirtualTree::applyHidden(const QModelIndex &parent, int first, int last)
{
    std::function<void(const QModelIndex &, int, int)> apply = [&](const QModelIndex &p, int from, int to) {
        for (int row = from; row <= to; ++row) {
            const QModelIndex index = m_model->index(row, 0, p);
            const TreeNode *node = m_model->nodeFromIndex(index);
            if (!node)
                continue;
            if (node->m_hidden)
                setRowHidden(row, p, true);
            const int children = m_model->rowCount(index);
            if (children > 0)
                apply(index, 0, children - 1);
        }
    };
    apply(parent, first, last);
}

void VirtualTree::paintCell(bool before, QPainter *painter, TreeNode *node, int column, const QRect &rect,
                            const QStyleOptionViewItem &option) const
{
    const CellPaintFn &fn = before ? m_beforeCellPaint : m_afterCellPaint;
    if (fn && node) {
        painter->save();
        fn(painter, node, column, rect, option);
        painter->restore();
    }
}

std::unique_ptr<TreeEditLink> VirtualTree::createEditLink(TreeNode *node, int column) const
{
    return m_createEditor ? m_createEditor(node, column) : nullptr;
}

void VirtualTree::nodeEdited(TreeNode *node, int column)
{
    m_model->invalidateNode(node);
    if (m_edited)
        m_edited(node, column);
}

void VirtualTree::endEditNode()
{
    m_delegate->finishLinkEditing(true);
}

void VirtualTree::cancelEditNode()
{
    m_delegate->finishLinkEditing(false);
}

} // namespace qw
