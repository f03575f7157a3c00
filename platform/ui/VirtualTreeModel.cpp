/*
 * Offers the tree's nodes to Qt's item views as a QAbstractItemModel. Each index carries its
 * TreeNode as internal pointer, and a parent's row count is m_shown: the children already
 * announced to views, which can lag behind the children it owns. Adding inside beginUpdate, during
 * a loader, or below an unannounced parent only marks the parent dirty; flushPending then
 * announces each dirty parent's new children in one insertion, their subtrees with them. Deleting,
 * moving and resetting flush first, so views and nodes agree on rows before anything is removed.
 * Children load when a view expands a node (canFetchMore, fetchMore), and tri-state boxes follow
 * their boxed children both ways.
 */
#include "platform/ui/VirtualTreeModel.h"

#include <algorithm>
#include <optional>

namespace qw {

namespace {

// The state a tri-state box takes from its children that have boxes; none when no child has one.
std::optional<Qt::CheckState> childrenState(const TreeNode *node)
{
    // Children without a box and radio buttons are skipped, so a tri-state box follows check boxes
    // only; children that are not loaded count for nothing.
    bool anyChecked = false;
    bool anyUnchecked = false;
    for (int i = 0; i < node->childCount(); ++i) {
        const TreeNode *c = node->child(i);
        if (c->checkType() == CheckType::None || c->checkType() == CheckType::RadioButton)
            continue;
        switch (c->checkState()) {
        case Qt::Checked: anyChecked = true; break;
        case Qt::Unchecked: anyUnchecked = true; break;
        // One partial child makes the parent partial whatever the others are, so the scan can stop
        // there.
        case Qt::PartiallyChecked: return Qt::PartiallyChecked;
        }
        // Checked and unchecked children both seen also settle the answer early; e.g. children
        // Checked, Unchecked, Checked stop at the second.
        if (anyChecked && anyUnchecked)
            return Qt::PartiallyChecked;
    }
    if (anyChecked)
        return Qt::Checked;
    if (anyUnchecked)
        return Qt::Unchecked;
    // No boxed child at all: callers keep the node's own state rather than invent one.
    return std::nullopt;
}

} // namespace

VirtualTreeModel::VirtualTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

VirtualTreeModel::~VirtualTreeModel() = default;

// --- columns -------------------------------------------------------------------------

int VirtualTreeModel::addColumn(const TreeColumn &column)
{
    // columnCount() never reports fewer than one column, so before the first addColumn the tree
    // column already exists in the views.
    const int n = int(m_columns.size());
    if (n == 0) {
        // The tree column existed already; it only gets its caption.
        m_columns.push_back(column);
        emit headerDataChanged(Qt::Horizontal, 0, 0);
        return 0;
    }
    // Every later column is a real insertion at the end; e.g. the second call gets n = 1 and
    // inserts column 1.
    beginInsertColumns(QModelIndex(), n, n);
    m_columns.push_back(column);
    endInsertColumns();
    return n;
}

const TreeColumn &VirtualTreeModel::column(int column) const
{
    // Out-of-range columns get a default column kept alive for the program's run, so the returned
    // reference is always valid.
    static const TreeColumn none;
    return column >= 0 && std::size_t(column) < m_columns.size() ? m_columns[std::size_t(column)] : none;
}

// --- structure -----------------------------------------------------------------------

bool VirtualTreeModel::announced(const TreeNode *node) const
{
    // A node is visible to views only if, on each level up to the root, its row lies below the
    // parent's m_shown count; one unannounced ancestor hides the whole subtree.
    for (const TreeNode *n = node; n && n->m_parent; n = n->m_parent) {
        if (n->m_row >= n->m_parent->m_shown)
            return false;
    }
    return true;
}

void VirtualTreeModel::markDirty(TreeNode *parent)
{
    // The flag keeps each parent in the pending list once, however many children it gets.
    if (!parent->m_dirty) {
        parent->m_dirty = true;
        m_dirty.push_back(parent);
    }
}

// Announces the nodes added during a batch, one insertion per parent. A new node arrives
// with the subtree added under it; a parent that is itself still new is covered so.
void VirtualTreeModel::flushPending()
{
    if (m_dirty.empty())
        return;
    // Swapping out the list first lets any addChild that runs from a view's reaction to the
    // insertion start a fresh list instead of changing the one being walked.
    std::vector<TreeNode *> dirty;
    dirty.swap(m_dirty);
    // A newly announced child arrives together with everything already added below it, so its
    // whole subtree is marked shown without insertions of its own.
    const auto showSubtree = [](auto &&self, TreeNode *n) -> void {
        n->m_shown = n->childCount();
        for (auto &c : n->m_children)
            self(self, c.get());
    };
    for (TreeNode *p : dirty) {
        p->m_dirty = false;
        const int n = p->childCount();
        // Parents still unannounced are skipped: the insertion of their nearest announced ancestor
        // marks them shown through showSubtree. A parent already covered that way finds m_shown
        // equal to its child count and is skipped too.
        if (p->m_shown >= n || !announced(p))
            continue;
        // Rows from the old shown count to the last child, e.g. 3 shown of 5 gives rows 3 to 4;
        // m_shown is raised between begin and end, as Qt needs the row count to change there.
        beginInsertRows(indexOf(p), p->m_shown, n - 1);
        for (int i = p->m_shown; i < n; ++i)
            showSubtree(showSubtree, p->child(i));
        p->m_shown = n;
        endInsertRows();
    }
}

void VirtualTreeModel::beginUpdate()
{
    ++m_deferDepth;
}

void VirtualTreeModel::endUpdate()
{
    // Calls without a matching beginUpdate are ignored; only the outermost endUpdate announces
    // what was batched.
    if (m_deferDepth > 0 && --m_deferDepth == 0)
        flushPending();
}

void VirtualTreeModel::clear()
{
    // Pending parents are forgotten before the nodes go, so no later flush reaches a destroyed
    // node.
    for (TreeNode *p : m_dirty)
        p->m_dirty = false;
    m_dirty.clear();
    if (m_root.m_children.empty())
        return;
    std::vector<std::unique_ptr<TreeNode>> gone;
    // Only announced top-level rows are reported removed; with none announced the views know no
    // rows and the nodes are simply dropped.
    if (m_root.m_shown > 0) {
        beginRemoveRows(QModelIndex(), 0, m_root.m_shown - 1);
        gone.swap(m_root.m_children);
        m_root.m_shown = 0;
        m_total = 0;
        endRemoveRows();
    } else {
        gone.swap(m_root.m_children);
        m_total = 0;
    }
    // Records go with their nodes here, after the views have let go of them.
}

TreeNode *VirtualTreeModel::addChild(TreeNode *parent)
{
    TreeNode *p = owner(parent);
    auto node = std::make_unique<TreeNode>();
    TreeNode *raw = node.get();
    raw->m_parent = p;
    raw->m_row = p->childCount();
    // Batched, loading or under an unannounced parent, the child is only recorded; views learn of
    // it at the next flush or with its ancestor's insertion.
    if (m_deferDepth > 0 || !announced(p)) {
        p->m_children.push_back(std::move(node));
        markDirty(p);
    } else {
        beginInsertRows(indexOf(p), raw->m_row, raw->m_row);
        p->m_children.push_back(std::move(node));
        // With the parent announced and no batch open, the new child is announced at once as the
        // single last row.
        p->m_shown = p->childCount();
        endInsertRows();
    }
    ++m_total;
    // The parent now shows an expand button; column 0 is refreshed for it. The invisible root
    // needs no such mark.
    if (p != &m_root && !p->m_hasChildren) {
        p->m_hasChildren = true;
        emitNodeChanged(p, 0, 0);
    }
    return raw;
}

int VirtualTreeModel::subtreeSize(const TreeNode *node)
{
    // Counts the node itself plus all its loaded descendants, for keeping m_total right after
    // removals.
    int n = 1;
    for (const auto &c : node->m_children)
        n += subtreeSize(c.get());
    return n;
}

void VirtualTreeModel::renumber(TreeNode *parent, int from)
{
    // Rows are stored in the nodes, so every child after a change of position must be given its
    // new index.
    for (int i = std::max(0, from); i < parent->childCount(); ++i)
        parent->m_children[std::size_t(i)]->m_row = i;
}

// After a parent lost children: a node without children shows no expand button, and a
// tri-state box follows the children that are left.
void VirtualTreeModel::childrenGone(TreeNode *parent)
{
    // The root shows no button, so only real parents lose theirs; the check update runs either
    // way.
    if (parent != &m_root && parent->m_children.empty() && parent->m_hasChildren) {
        parent->m_hasChildren = false;
        emitNodeChanged(parent, 0, 0);
    }
    updateParentChecks(parent);
}

void VirtualTreeModel::deleteNode(TreeNode *node)
{
    if (!node || node == &m_root)
        return;
    // Flushing first makes the parent's m_shown equal its child count, so the removed row is one
    // the views know.
    flushPending();
    TreeNode *p = node->m_parent;
    const int row = node->m_row;
    std::unique_ptr<TreeNode> gone;
    beginRemoveRows(indexOf(p), row, row);
    // The node is held until after endRemoveRows, so views finish with it before it and its
    // subtree are destroyed.
    gone = std::move(p->m_children[std::size_t(row)]);
    p->m_children.erase(p->m_children.begin() + row);
    p->m_shown = p->childCount();
    renumber(p, row);
    m_total -= subtreeSize(gone.get());
    endRemoveRows();
    gone.reset();
    childrenGone(p);
}

bool VirtualTreeModel::moveNode(TreeNode *node, TreeNode *target, AttachMode mode)
{
    if (!node || !target || node == &m_root || target == &m_root)
        return false;
    // A node cannot move into its own subtree: the walk up from the target meets the node itself.
    for (const TreeNode *a = target; a; a = a->m_parent) {
        if (a == node)
            return false;
    }
    flushPending();
    TreeNode *src = node->m_parent;
    TreeNode *dst = target->m_parent;
    const int from = node->m_row;
    // The destination row counts in the list before the node is taken out, as beginMoveRows
    // expects.
    int to = target->m_row + (mode == AttachMode::InsertAfter ? 1 : 0);
    // Inserting just before or just after itself under the same parent leaves the order unchanged.
    if (src == dst && (to == from || to == from + 1))
        return true; // already there
    // Qt refuses moves it sees as invalid; nothing has been changed yet at that point.
    if (!beginMoveRows(indexOf(src), from, from, indexOf(dst), to))
        return false;
    std::unique_ptr<TreeNode> moving = std::move(src->m_children[std::size_t(from)]);
    src->m_children.erase(src->m_children.begin() + from);
    // Under the same parent, taking the node out shifts later rows up by one; e.g. from 1 after
    // target row 3 gives to 4 for Qt and 3 for the insertion.
    if (src == dst && to > from)
        --to;
    moving->m_parent = dst;
    dst->m_children.insert(dst->m_children.begin() + to, std::move(moving));
    src->m_shown = src->childCount();
    dst->m_shown = dst->childCount();
    // Under one parent renumbering starts at the smaller of the two rows; across parents the
    // source from the vacated row and the destination from the inserted one.
    renumber(src, std::min(from, src == dst ? to : from));
    if (dst != src)
        renumber(dst, to);
    endMoveRows();
    // Only a move between parents changes who has children and which tri-state boxes must follow.
    if (src != dst) {
        childrenGone(src);
        dst->m_hasChildren = true;
        updateParentChecks(dst);
    }
    return true;
}

void VirtualTreeModel::setHasChildren(TreeNode *node, bool hasChildren)
{
    if (!node || node->m_hasChildren == hasChildren)
        return;
    // A node with loaded children has children whatever it is told.
    if (!hasChildren && !node->m_children.empty())
        return;
    node->m_hasChildren = hasChildren;
    emitNodeChanged(node, 0, 0);
}

int VirtualTreeModel::loadChildren(TreeNode *node)
{
    if (!node || node == &m_root)
        return 0;
    // A node whose children are not pending, or whose loader is already running, is not loaded
    // again; the current count is returned.
    if (!node->childrenPending() || node->m_loading)
        return node->childCount();
    node->m_loading = true;
    // Raising the batch depth makes everything the loader adds wait for one insertion per parent
    // when finish runs.
    ++m_deferDepth;
    // Clears the loading mark, settles the node's boxes, then closes the batch and flushes at the
    // outermost level.
    const auto finish = [this, node] {
        node->m_loading = false;
        afterChildrenLoaded(node);
        if (--m_deferDepth == 0)
            flushPending();
    };
    try {
        if (m_initChildren)
            m_initChildren(node);
    } catch (...) {
        // What was added before the failure stays in the tree.
        finish();
        // The failure goes on to the caller only after finish, so the loading mark and the batch
        // depth stay balanced.
        throw;
    }
    finish();
    return node->childCount();
}

void VirtualTreeModel::afterChildrenLoaded(TreeNode *node)
{
    // A loader that added nothing removes the expand button.
    if (node->m_children.empty()) {
        node->m_hasChildren = false;
        emitNodeChanged(node, 0, 0);
        return;
    }
    // While loading, updateParentChecks stops at this node, so its box and the boxes above it are
    // settled here once.
    if (node->m_checkType != CheckType::TriStateCheckBox)
        return;
    // Children loaded under a checked box arrive checked; then the box follows them.
    if (node->m_checkState == Qt::Checked)
        setCheckDown(node, Qt::Checked);
    if (const auto state = childrenState(node); state && *state != node->m_checkState) {
        node->m_checkState = *state;
        emitCheckChanged(node);
    }
    updateParentChecks(node->m_parent);
}

// Rows of announced children are removed first; the node is then marked as having children, so the
// next expansion runs the loader again.
void VirtualTreeModel::resetChildren(TreeNode *node)
{
    if (!node || node == &m_root)
        return;
    flushPending();
    if (!node->m_children.empty()) {
        std::vector<std::unique_ptr<TreeNode>> gone;
        // After the flush all children of an announced node are shown, so rows 0 to count minus
        // one are what views know.
        beginRemoveRows(indexOf(node), 0, node->childCount() - 1);
        for (const auto &c : node->m_children)
            m_total -= subtreeSize(c.get());
        gone.swap(node->m_children);
        node->m_shown = 0;
        endRemoveRows();
    }
    node->m_hasChildren = true;
    emitNodeChanged(node, 0, 0);
}

int VirtualTreeModel::reloadChildren(TreeNode *node)
{
    resetChildren(node);
    return loadChildren(node);
}

// --- walks ---------------------------------------------------------------------------

TreeNode *VirtualTreeModel::firstNode() const
{
    return m_root.m_children.empty() ? nullptr : m_root.child(0);
}

TreeNode *VirtualTreeModel::nextNode(const TreeNode *node) const
{
    if (!node)
        return nullptr;
    // Pre-order walk over all loaded nodes, announced or not: first a child, otherwise the next
    // sibling of the nearest ancestor that has one.
    if (!node->m_children.empty())
        return node->child(0);
    for (const TreeNode *n = node; n->m_parent; n = n->m_parent) {
        const TreeNode *p = n->m_parent;
        if (n->m_row + 1 < p->childCount())
            return p->child(n->m_row + 1);
    }
    return nullptr;
}

QList<TreeNode *> VirtualTreeModel::nodes() const
{
    QList<TreeNode *> list;
    // m_total counts every loaded node, so the list is reserved at its final size.
    list.reserve(m_total);
    for (TreeNode *n = firstNode(); n; n = nextNode(n))
        list.append(n);
    return list;
}

QList<TreeNode *> VirtualTreeModel::checkedNodes(Qt::CheckState state) const
{
    QList<TreeNode *> list;
    for (TreeNode *n = firstNode(); n; n = nextNode(n)) {
        // Nodes without a box never match; PartiallyChecked can be asked for like any other state.
        if (n->m_checkType != CheckType::None && n->m_checkState == state)
            list.append(n);
    }
    return list;
}

// --- check boxes ---------------------------------------------------------------------

void VirtualTreeModel::setCheckType(TreeNode *node, CheckType type)
{
    if (!node || node == &m_root || node->m_checkType == type)
        return;
    node->m_checkType = type;
    // A node that becomes tri-state adopts its children's state at once, unless its loader runs
    // and settles it afterwards.
    if (type == CheckType::TriStateCheckBox && !node->m_loading) {
        if (const auto state = childrenState(node))
            node->m_checkState = *state;
    }
    emitNodeChanged(node, 0, 0);
    // The node's box may now count or no longer count for a tri-state parent.
    updateParentChecks(node->m_parent);
}

void VirtualTreeModel::setCheckState(TreeNode *node, Qt::CheckState state)
{
    if (!node || node == &m_root || node->m_checkType == CheckType::None)
        return;
    if (node->m_checkType == CheckType::TriStateCheckBox) {
        // A definite state goes down to every boxed descendant first; the node then takes the
        // state its children end with. With no boxed children the requested state stands, partial
        // included.
        if (state != Qt::PartiallyChecked)
            setCheckDown(node, state);
        if (const auto fromChildren = childrenState(node))
            state = *fromChildren;
    } else if (state == Qt::PartiallyChecked) {
        state = Qt::Checked; // a plain box has no third state
    }
    // Checking a radio button unchecks every other radio button among its siblings; check boxes
    // beside it are untouched.
    if (node->m_checkType == CheckType::RadioButton && state == Qt::Checked) {
        for (const auto &c : node->m_parent->m_children) {
            TreeNode *sibling = c.get();
            if (sibling != node && sibling->m_checkType == CheckType::RadioButton &&
                sibling->m_checkState != Qt::Unchecked) {
                sibling->m_checkState = Qt::Unchecked;
                emitCheckChanged(sibling);
            }
        }
    }
    if (node->m_checkState != state) {
        node->m_checkState = state;
        emitCheckChanged(node);
    }
    updateParentChecks(node->m_parent);
}

// Gives every loaded box below `node` the state, through boxed nodes only.
void VirtualTreeModel::setCheckDown(TreeNode *node, Qt::CheckState state)
{
    for (const auto &c : node->m_children) {
        TreeNode *child = c.get();
        // Unboxed nodes and radio buttons stop the descent, so their subtrees keep their states.
        if (child->m_checkType == CheckType::None || child->m_checkType == CheckType::RadioButton)
            continue;
        if (child->m_checkType == CheckType::TriStateCheckBox)
            setCheckDown(child, state);
        if (child->m_checkState != state) {
            child->m_checkState = state;
            emitCheckChanged(child);
        }
    }
}

// Tri-state boxes above a change follow their children, up to the first one that does
// not change or is not tri-state. A node whose loader is running is settled afterwards.
void VirtualTreeModel::updateParentChecks(TreeNode *parent)
{
    for (TreeNode *p = parent; p && p != &m_root; p = p->m_parent) {
        // Stops at the first ancestor that is not tri-state, is loading, has no boxed children, or
        // keeps its state, since nothing above it can change then.
        if (p->m_checkType != CheckType::TriStateCheckBox || p->m_loading)
            return;
        const auto state = childrenState(p);
        if (!state || *state == p->m_checkState)
            return;
        p->m_checkState = *state;
        emitCheckChanged(p);
    }
}

// --- cells ---------------------------------------------------------------------------

void VirtualTreeModel::emitNodeChanged(TreeNode *node, int firstColumn, int lastColumn, const QList<int> &roles)
{
    // Only announced nodes are reported; views have no index for the others.
    if (!node || node == &m_root || !announced(node))
        return;
    emit dataChanged(createIndex(node->m_row, firstColumn, node), createIndex(node->m_row, lastColumn, node), roles);
}

void VirtualTreeModel::setText(TreeNode *node, int column, const QString &text)
{
    if (!node || column < 0)
        return;
    // Texts may be stored for columns not added yet; missing slots are filled with empty strings.
    while (node->m_texts.size() <= column)
        node->m_texts.append(QString());
    node->m_texts[column] = text;
    // A text for a column the views do not have yet is kept without a change signal.
    if (column < columnCount())
        emitNodeChanged(node, column, column);
}

void VirtualTreeModel::setImageIndex(TreeNode *node, int column, int imageIndex)
{
    if (!node || column < 0)
        return;
    if (node->m_images.size() <= std::size_t(column))
        node->m_images.resize(std::size_t(column) + 1, -1);
    node->m_images[std::size_t(column)] = imageIndex;
    if (column < columnCount())
        emitNodeChanged(node, column, column, {Qt::DecorationRole});
}

void VirtualTreeModel::setMultiLine(TreeNode *node, bool multiLine)
{
    if (!node || node->m_multiLine == multiLine)
        return;
    node->m_multiLine = multiLine;
    // Only turning multi-line on is signalled; the node is refreshed either way.
    if (multiLine)
        emit multiLineUsed();
    invalidateNode(node);
}

void VirtualTreeModel::invalidateNode(TreeNode *node)
{
    emitNodeChanged(node, 0, columnCount() - 1);
}

void VirtualTreeModel::setImages(const QList<QIcon> &images)
{
    m_images = images;
    // The change is signalled over the top-level rows, all columns, for the image and state-image
    // roles.
    if (m_root.m_shown > 0)
        emit dataChanged(index(0, 0), index(m_root.m_shown - 1, columnCount() - 1),
                         {Qt::DecorationRole, StateImageRole});
}

QString VirtualTreeModel::text(TreeNode *node, int column) const
{
    if (!node)
        return {};
    // A text callback replaces the stored texts entirely; stored text is used only without one.
    return m_getText ? m_getText(node, column) : node->storedText(column);
}

int VirtualTreeModel::imageIndex(TreeNode *node, int column) const
{
    if (!node)
        return -1;
    return m_getImageIndex ? m_getImageIndex(node, column) : node->storedImageIndex(column);
}

int VirtualTreeModel::stateImageIndex(TreeNode *node, int column) const
{
    return node && m_getStateImageIndex ? m_getStateImageIndex(node, column) : -1;
}

// An index outside the image list shows nothing, as -1 does.
QVariant VirtualTreeModel::image(int index) const
{
    // E.g. index 5 in a list of 3 icons gives an empty value, as -1 does.
    if (index >= 0 && index < m_images.size())
        return m_images[index];
    return {};
}

QString VirtualTreeModel::hint(TreeNode *node, int column) const
{
    return node && m_getHint ? m_getHint(node, column) : QString();
}

void VirtualTreeModel::setEditColumn(int column)
{
    m_editColumn = column;
}

bool VirtualTreeModel::isEditColumn(int column) const
{
    // AnyColumn makes every non-negative column editable; -1 makes none.
    return column >= 0 && (column == m_editColumn || m_editColumn == AnyColumn);
}

bool VirtualTreeModel::canEdit(TreeNode *node, int column) const
{
    if (!node || column < 0 || !isEditColumn(column))
        return false;
    // Without an editing callback every cell of the edit column may be edited.
    return !m_editing || m_editing(node, column);
}

// --- QAbstractItemModel --------------------------------------------------------------

TreeNode *VirtualTreeModel::nodeFromIndex(const QModelIndex &index) const
{
    // Indexes of another model give null instead of a pointer that belongs to a different tree.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TreeNode *>(index.internalPointer());
}

QModelIndex VirtualTreeModel::indexOf(const TreeNode *node, int column) const
{
    // The root stands for the invalid index; unannounced nodes and columns outside the model have
    // none.
    if (!node || node == &m_root || column < 0 || column >= columnCount() || !announced(node))
        return {};
    return createIndex(node->m_row, column, const_cast<TreeNode *>(node));
}

QModelIndex VirtualTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column-0 indexes have children, as in Qt's tree convention.
    if (parent.isValid() && parent.column() != 0)
        return {};
    const TreeNode *p = parent.isValid() ? nodeFromIndex(parent) : &m_root;
    // Rows are bounded by the shown count, not the child count, so unannounced children cannot be
    // reached through indexes.
    if (!p || row < 0 || row >= p->m_shown || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column, p->child(row));
}

QModelIndex VirtualTreeModel::parent(const QModelIndex &child) const
{
    const TreeNode *n = nodeFromIndex(child);
    // Top-level nodes have the invalid index as parent; other parents are named by their column-0
    // index.
    if (!n || !n->m_parent || n->m_parent == &m_root)
        return {};
    TreeNode *p = n->m_parent;
    return createIndex(p->m_row, 0, p);
}

int VirtualTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TreeNode *p = parent.isValid() ? nodeFromIndex(parent) : &m_root;
    return p ? p->m_shown : 0;
}

int VirtualTreeModel::columnCount(const QModelIndex &) const
{
    return std::max<int>(1, int(m_columns.size()));
}

bool VirtualTreeModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_root.m_shown > 0;
    if (parent.column() != 0)
        return false;
    const TreeNode *n = nodeFromIndex(parent);
    // m_hasChildren gives an unloaded node an expand button; expanding it then asks canFetchMore
    // and fetchMore.
    return n && (n->m_shown > 0 || n->m_hasChildren);
}

QVariant VirtualTreeModel::data(const QModelIndex &index, int role) const
{
    TreeNode *node = nodeFromIndex(index);
    if (!node)
        return {};
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(node, col);
    case Qt::DecorationRole:
        return image(imageIndex(node, col));
    case StateImageRole:
        return image(stateImageIndex(node, col));
    case Qt::CheckStateRole:
        if (col == 0 && node->m_checkType != CheckType::None)
            return int(node->m_checkState);
        return {};
    case Qt::ToolTipRole: {
        const QString h = hint(node, col);
        if (h.isEmpty())
            return {};
        // As rich text the tip wraps long hints to several lines; line breaks stay.
        return QStringLiteral("<qt>%1</qt>").arg(h.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    }
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = column(col).alignment;
        // A column alignment without a vertical part is centred vertically.
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        return int(a);
    }
    default:
        return {};
    }
}

bool VirtualTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TreeNode *node = nodeFromIndex(index);
    if (!node)
        return false;
    const int col = index.column();
    if (role == Qt::CheckStateRole) {
        if (col != 0 || node->m_checkType == CheckType::None)
            return false;
        // A click on a checked radio button keeps it checked: only a sibling takes it over.
        if (node->m_checkType == CheckType::RadioButton && node->m_checkState == Qt::Checked)
            return true;
        setCheckState(node, Qt::CheckState(value.toInt()));
        return true;
    }
    if (role == Qt::EditRole) {
        if (!isEditColumn(col))
            return false;
        const QString text = value.toString();
        // The new-text callback may refuse the value; the cell keeps its old text then.
        if (m_newText && !m_newText(node, col, text))
            return false;
        // With a text callback the cell shows what the callback returns, so it is only refreshed
        // instead of storing the value.
        if (!m_getText)
            setText(node, col, text);
        else
            emitNodeChanged(node, col, col);
        return true;
    }
    return false;
}

QVariant VirtualTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return column(section).caption;
    // Header captions are always centred vertically, whatever the column's own vertical alignment.
    if (role == Qt::TextAlignmentRole)
        return int(column(section).alignment | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags VirtualTreeModel::flags(const QModelIndex &index) const
{
    const TreeNode *node = nodeFromIndex(index);
    if (!node)
        return Qt::NoItemFlags;
    // Whether a drag starts or a drop is taken is the view's to decide (VirtualTree).
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // Check boxes live in column 0 only, matching data() and setData().
    if (index.column() == 0 && node->m_checkType != CheckType::None)
        f |= Qt::ItemIsUserCheckable;
    // Every cell of an edit column is marked editable; the editing callback's refusal is applied
    // by canEdit.
    if (isEditColumn(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool VirtualTreeModel::canFetchMore(const QModelIndex &parent) const
{
    // Top-level rows are never fetched; only a node's column-0 index can load children.
    if (!parent.isValid() || parent.column() != 0)
        return false;
    const TreeNode *n = nodeFromIndex(parent);
    return n && n->childrenPending() && !n->m_loading;
}

void VirtualTreeModel::fetchMore(const QModelIndex &parent)
{
    // An invalid parent has column -1 and loads nothing.
    if (parent.column() == 0)
        loadChildren(nodeFromIndex(parent));
}

} // namespace qw
