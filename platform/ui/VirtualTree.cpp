#include "platform/ui/VirtualTree.h"

#include "platform/ui/DesignScale.h"
#include "platform/ui/PlainText.h"
#include "platform/ui/TreeItemDelegate.h"

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QToolTip>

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
    connectSelectionEvents();
    connect(m_model, &VirtualTreeModel::multiLineUsed, this, &VirtualTree::useVariableRowHeights);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &VirtualTree::applyHidden);
    // Wrapped rows change height with their column.
    connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int newSize) {
        if (!uniformRowHeights())
            scheduleDelayedItemsLayout();
        // The user's own width for the fill column stands until the tree is resized; a
        // width given to another column becomes its own.
        if (section == fillColumn())
            return;
        if (!m_fitting && section < m_columnWidths.size()) {
            m_columnWidths[section] = newSize;
            m_givenWidths.insert(section);
        }
        fitFillColumn();
    });
    // A named fill column is fitted to the texts shown: rows coming and going change them.
    for (auto signal : {&QTreeView::expanded, &QTreeView::collapsed})
        connect(this, signal, this, &VirtualTree::scheduleFit);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &VirtualTree::scheduleFit);
    connect(m_model, &QAbstractItemModel::modelReset, this, &VirtualTree::scheduleFit);
}

void VirtualTree::scheduleFit()
{
    if (m_fillColumn < 0 || m_fitQueued)
        return;
    m_fitQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fitQueued = false;
            fitFillColumn();
        },
        Qt::QueuedConnection);
}

VirtualTree::~VirtualTree() = default;

int VirtualTree::addColumn(const QString &caption, int width, Qt::Alignment alignment, int tag)
{
    restoreFillColumn();
    const int column = m_model->addColumn(TreeColumn{caption, alignment, tag});
    const int own = std::max(scaled(width), header()->sectionSizeHint(column));
    while (m_columnWidths.size() <= column)
        m_columnWidths.append(0);
    m_columnWidths[column] = own;
    {
        QScopedValueRollback<bool> guard(m_fitting, true);
        header()->resizeSection(column, own);
    }
    fitFillColumn();
    return column;
}

void VirtualTree::setColumnVisible(int column, bool visible)
{
    if (isColumnHidden(column) == !visible)
        return;
    restoreFillColumn();
    setColumnHidden(column, !visible);
    fitFillColumn();
}

void VirtualTree::setFillColumn(int column, int minimum)
{
    restoreFillColumn();
    m_fillColumn = column;
    m_fillMinimum = minimum;
    fitFillColumn();
}

int VirtualTree::fillColumn() const
{
    if (m_fillColumn >= 0 && m_fillColumn < header()->count() && !isColumnHidden(m_fillColumn))
        return m_fillColumn;
    return lastVisibleColumn();
}

void VirtualTree::restoreFillColumn()
{
    // The column that filled gets its own width back before another one takes the rest.
    const int fill = fillColumn();
    if (fill >= 0 && fill < m_columnWidths.size()) {
        QScopedValueRollback<bool> guard(m_fitting, true);
        header()->resizeSection(fill, m_columnWidths[fill]);
    }
}

int VirtualTree::lastVisibleColumn() const
{
    for (int v = header()->count() - 1; v >= 0; --v) {
        const int c = header()->logicalIndex(v);
        if (!isColumnHidden(c))
            return c;
    }
    return -1;
}

void VirtualTree::fitFillColumn()
{
    if (m_fitting || header()->stretchLastSection())
        return;
    const int fill = fillColumn();
    if (fill < 0 || fill >= m_columnWidths.size())
        return;
    QScopedValueRollback<bool> guard(m_fitting, true);
    const int room = viewport()->width();
    // The other columns keep their own widths. When a named fill column would cut its
    // texts, they give up what their own texts and captions do not need, so that names
    // are not cut while a column beside them stands half empty; a width the user gave a
    // column stays.
    // The least the fill column may have: its own width, or the minimum it may narrow to.
    int least = m_columnWidths[fill];
    if (m_fillMinimum >= 0 && fill == m_fillColumn)
        least = std::min(least, std::max(m_fillMinimum, header()->sectionSizeHint(fill)));
    int short_ = 0;
    if (m_fillColumn >= 0) {
        int own = 0;
        for (int c = 0; c < header()->count(); ++c) {
            if (c != fill && !isColumnHidden(c))
                own += c < m_columnWidths.size() ? m_columnWidths[c] : header()->sectionSize(c);
        }
        // A fill column that may narrow gets only what the others leave: they give up what
        // they do not need first to come into view, then to widen it.
        short_ = sizeHintForColumn(fill) - (least < m_columnWidths[fill] ? room - own : std::max(least, room - own));
    }
    int others = 0;
    for (int c = 0; c < header()->count(); ++c) {
        if (c == fill || isColumnHidden(c))
            continue;
        int width = header()->sectionSize(c);
        if (m_fillColumn >= 0 && c < m_columnWidths.size()) {
            width = m_columnWidths[c];
            if (short_ > 0 && !m_givenWidths.contains(c)) {
                const int need = std::max(header()->sectionSizeHint(c), sizeHintForColumn(c));
                const int take = std::min(std::max(0, width - need), short_);
                width -= take;
                short_ -= take;
            }
            if (header()->sectionSize(c) != width)
                header()->resizeSection(c, width);
        }
        others += width;
    }
    header()->resizeSection(fill, std::max(least, room - others));
}

bool VirtualTree::viewportEvent(QEvent *event)
{
    // A text cut by its column shows whole in a tool tip, unless the node gives a hint of
    // its own.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && index.data(Qt::ToolTipRole).isNull()) {
            const QRect cell = visualRect(index);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (!text.isEmpty() && sizeHintForIndex(index).width() > cell.width()) {
                QToolTip::showText(help->globalPos(), plainToolTip(text), viewport(), cell);
                return true;
            }
        }
    }
    const bool done = QTreeView::viewportEvent(event);
    // A scroll bar coming or going resizes the viewport, not the tree.
    if (event->type() == QEvent::Resize)
        fitFillColumn();
    return done;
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

// ---- multiple selection, drag and drop ----------------------------------------------------

namespace {

// What a tree puts on a drag: the tree itself, so that the target can ask it for its
// selected nodes. Other programs see an empty drag.
class TreeDragData : public QMimeData
{
public:
    QPointer<VirtualTree> source;
};

} // namespace

void VirtualTree::connectSelectionEvents()
{
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { emit changed(m_model->nodeFromIndex(current)); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                const QItemSelection &first = selected.isEmpty() ? deselected : selected;
                if (!first.isEmpty())
                    emit changed(m_model->nodeFromIndex(first.first().topLeft()));
            });
}

void VirtualTree::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<TreeNode *> VirtualTree::selectedNodes() const
{
    QList<TreeNode *> result;
    if (!selectionModel()->hasSelection())
        return result;
    for (TreeNode *n = firstNode(); n; n = nextNode(n)) {
        if (isNodeSelected(n))
            result << n;
    }
    return result;
}

bool VirtualTree::isNodeSelected(TreeNode *node) const
{
    const QModelIndex index = m_model->indexOf(node);
    return index.isValid() && selectionModel()->isRowSelected(index.row(), index.parent());
}

void VirtualTree::setNodeSelected(TreeNode *node, bool selected)
{
    const QModelIndex index = m_model->indexOf(node);
    if (!index.isValid())
        return;
    selectionModel()->select(index, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                        QItemSelectionModel::Rows);
}

void VirtualTree::setOnDragAllowed(DragAllowedFn fn)
{
    m_dragAllowed = std::move(fn);
    setDragEnabled(bool(m_dragAllowed));
}

void VirtualTree::setOnDragOver(DragOverFn fn)
{
    m_dragOver = std::move(fn);
    setAcceptDrops(bool(m_dragOver));
    viewport()->setAcceptDrops(bool(m_dragOver));
}

void VirtualTree::setOnDragDrop(DragDropFn fn)
{
    m_dragDrop = std::move(fn);
}

bool VirtualTree::dropFrom(VirtualTree *source, TreeNode *target, DropMode mode)
{
    if (!m_dragOver || !m_dragOver(source, target, mode))
        return false;
    if (m_dragDrop)
        m_dragDrop(source, target, mode);
    return true;
}

VirtualTree::DropMode VirtualTree::dropModeAt(const QPoint &pos, TreeNode **target) const
{
    const QModelIndex index = indexAt(pos);
    *target = m_model->nodeFromIndex(index);
    if (!*target)
        return DropMode::Nowhere;
    // The outer quarters of a row insert before or after it; the middle lands on it.
    const QRect rect = visualRect(index);
    const int margin = std::max(1, rect.height() / 4);
    if (pos.y() < rect.top() + margin)
        return DropMode::Above;
    if (pos.y() > rect.bottom() - margin)
        return DropMode::Below;
    return DropMode::OnNode;
}

VirtualTree *VirtualTree::dragSource(const QMimeData *data)
{
    const auto *drag = dynamic_cast<const TreeDragData *>(data);
    return drag ? drag->source.data() : nullptr;
}

void VirtualTree::startDrag(Qt::DropActions supportedActions)
{
    TreeNode *node = focusedNode();
    if (!node || !m_dragAllowed || !m_dragAllowed(node))
        return;
    auto *data = new TreeDragData;
    data->source = this;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(supportedActions & (Qt::CopyAction | Qt::MoveAction) ? supportedActions : Qt::CopyAction);
}

bool VirtualTree::acceptsDrop(QDropEvent *event, TreeNode **target, DropMode *mode)
{
    VirtualTree *source = dragSource(event->mimeData());
    *mode = dropModeAt(event->position().toPoint(), target);
    return source && m_dragOver && m_dragOver(source, *target, *mode);
}

void VirtualTree::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering is always allowed for a tree's drag; each position is judged as it moves.
    if (dragSource(event->mimeData()) && m_dragOver)
        event->acceptProposedAction();
    else
        event->ignore();
}

void VirtualTree::dragMoveEvent(QDragMoveEvent *event)
{
    TreeNode *target = nullptr;
    DropMode mode = DropMode::Nowhere;
    if (acceptsDrop(event, &target, &mode))
        event->acceptProposedAction();
    else
        event->ignore();
}

void VirtualTree::dropEvent(QDropEvent *event)
{
    TreeNode *target = nullptr;
    DropMode mode = DropMode::Nowhere;
    if (!acceptsDrop(event, &target, &mode)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (m_dragDrop)
        m_dragDrop(dragSource(event->mimeData()), target, mode);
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
