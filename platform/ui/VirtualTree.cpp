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

} // namespace qw
