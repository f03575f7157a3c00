/*
 * Draws and edits VirtualTree cells. Painting runs the default item drawing between the tree's
 * paintCell calls before and after it. A radio indicator replaces the check box of radio nodes,
 * and a state image is joined into the cell's decoration. Row heights are the tree's default node
 * height, raised for multi-line nodes to the wrapped text's height. Editing goes through a
 * TreeEditLink the tree creates, held in m_link from createEditor until destroyEditor, or through
 * the default editor. The view's editor callbacks pass to the link only when the editor is the
 * link's own.
 */
#include "platform/ui/TreeItemDelegate.h"

#include "platform/ui/TextLimit.h"
#include "platform/ui/TreeEditLink.h"
#include "platform/ui/VirtualTree.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <climits>

namespace qw {

TreeItemDelegate::TreeItemDelegate(VirtualTree *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

void TreeItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const TreeNode *node = m_tree->treeModel()->nodeFromIndex(index);
    // The flag is set or cleared outright, so only multi-line nodes wrap.
    if (node && node->isMultiLine())
        option->features |= QStyleOptionViewItem::WrapText;
    else
        option->features &= ~QStyleOptionViewItem::WrapText;
    const QIcon state = index.data(VirtualTreeModel::StateImageRole).value<QIcon>();
    if (!state.isNull())
        addStateImage(option, state);
}

// A radio button is laid out as a check box and drawn as a radio indicator in its place.
void TreeItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    TreeNode *node = m_tree->treeModel()->nodeFromIndex(index);
    // The tree's hook runs once before the default drawing (true) and once after it (false), each
    // with the cell's rectangle and style.
    m_tree->paintCell(true, painter, node, index.column(), option.rect, option);
    QStyledItemDelegate::paint(painter, option, index);
    paintRadio(painter, option, index);
    m_tree->paintCell(false, painter, node, index.column(), option.rect, option);
}

void TreeItemDelegate::paintRadio(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TreeNode *node = m_tree->treeModel()->nodeFromIndex(index);
    // Radio indicators are drawn only in the first column.
    if (!node || index.column() != 0 || node->checkType() != CheckType::RadioButton)
        return;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStyle *style = m_tree->style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, m_tree);
    const bool selected = opt.state & QStyle::State_Selected;
    // Covers the check box the default drawing left there, in the background the cell shows,
    // before the radio indicator goes in its place.
    painter->fillRect(box, opt.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    QStyleOptionButton radio;
    radio.rect = box;
    radio.palette = opt.palette;
    // The radio keeps the cell's enabled state and shows On only for a checked node.
    radio.state = (opt.state & QStyle::State_Enabled) |
                  (node->checkState() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, painter, m_tree);
}

// Joins the state picture and the cell's image (when it has one) into one decoration, so
// that the style lays it out, paints and measures it as it does a single image: the text
// moves right by the state picture's width, and cells without one stay as they are.
void TreeItemDelegate::addStateImage(QStyleOptionViewItem *option, const QIcon &state) const
{
    const QSize slot = m_tree->iconSize();
    // The state picture never exceeds the tree's icon slot.
    const QSize stateSize = state.actualSize(slot).boundedTo(slot);
    const bool hasImage = (option->features & QStyleOptionViewItem::HasDecoration) && !option->icon.isNull();
    const QSize imageSize = hasImage ? option->decorationSize : QSize(0, 0);
    // Pictures sit side by side: a 16x16 state picture and a 16x16 image give 32x16, and the text
    // starts 16 pixels further right.
    const QSize size(stateSize.width() + imageSize.width(), std::max(stateSize.height(), imageSize.height()));
    // Neither a state picture nor an image has size, so the option stays as it was.
    if (size.isEmpty())
        return;
    const qreal dpr = m_tree->devicePixelRatioF();
    // The pixmap is made in device pixels: at ratio 2, 32x16 becomes 64x32, drawn back at the
    // logical size.
    QPixmap joined(size * dpr);
    joined.setDevicePixelRatio(dpr);
    joined.fill(Qt::transparent);
    {
        QPainter p(&joined);
        p.drawPixmap(QPoint(0, (size.height() - stateSize.height()) / 2), state.pixmap(stateSize, dpr));
        if (hasImage)
            p.drawPixmap(QPoint(stateSize.width(), (size.height() - imageSize.height()) / 2),
                         option->icon.pixmap(imageSize, dpr));
    }
    option->icon = QIcon(joined);
    option->decorationSize = size;
    option->features |= QStyleOptionViewItem::HasDecoration;
}

QSize TreeItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The base hint's height is replaced, so each single-line row gets exactly the tree's default
    // height.
    int height = m_tree->defaultNodeHeight();
    const TreeNode *node = m_tree->treeModel()->nodeFromIndex(index);
    if (node && node->isMultiLine())
        height = std::max(height, wrappedTextHeight(option, index));
    size.setHeight(height);
    return size;
}

// Height of the cell's text wrapped in the width the column leaves for it.
int TreeItemDelegate::wrappedTextHeight(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (opt.text.isEmpty())
        return 0;
    const QStyle *style = m_tree->style();
    const QWidget *widget = m_tree;
    // The style's focus margin plus one, on each side, is taken as the room the item view leaves
    // around text and decoration.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    int width = m_tree->columnWidth(index.column()) - 2 * margin;
    // Only the column that carries the tree's branches loses indentation. A level-2 node with
    // decorated root and indentation 20 loses 60 pixels.
    if (m_tree->header()->visualIndex(index.column()) == m_tree->treePosition()) {
        const TreeNode *node = m_tree->treeModel()->nodeFromIndex(index);
        const int depth = (node ? node->level() : 0) + (m_tree->rootIsDecorated() ? 1 : 0);
        width -= depth * m_tree->indentation();
    }
    if (opt.features & QStyleOptionViewItem::HasDecoration)
        width -= opt.decorationSize.width() + 2 * margin;
    if (opt.features & QStyleOptionViewItem::HasCheckIndicator)
        width -= style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, widget) + 2 * margin;
    // At least 1, so the text is still measured in a narrow column.
    width = std::max(width, 1);
    const QFontMetrics fm(opt.font);
    // The box is tall enough that only the wrapped text decides the height.
    const QRect bounds = fm.boundingRect(QRect(0, 0, width, INT_MAX / 2), Qt::TextWordWrap, opt.text);
    const int vmargin = style->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, widget) + 1;
    return bounds.height() + 2 * vmargin;
}

QWidget *TreeItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const VirtualTreeModel *model = m_tree->treeModel();
    TreeNode *node = model->nodeFromIndex(index);
    // A cell the model does not allow to edit gets no editor at all.
    if (!model->canEdit(node, index.column()))
        return nullptr;
    // A link from the tree takes over the cell; without one the default editor is used.
    if (std::unique_ptr<TreeEditLink> link = m_tree->createEditLink(node, index.column())) {
        QWidget *editor = link->prepareEdit(m_tree, node, index.column(), parent);
        // When prepareEdit gives no widget, the link is destroyed here with its unique_ptr and the
        // cell is not edited.
        if (!editor)
            return nullptr;
        // Only one link is open at a time; its begun and ended flags start over with each new one.
        m_link = OpenLink{std::move(link), editor, node, index.column()};
        return editor;
    }
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Default line editors are held to the tree's edit length when it is positive.
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && m_tree->editMaxLength() > 0)
        limitText(line, m_tree->editMaxLength());
    return editor;
}

// --- editors of the caller's making ---------------------------------------------------

void TreeItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (!m_link.link || m_link.editor != editor)
        return QStyledItemDelegate::setEditorData(editor, index);
    // The view calls this again when the cell's data changes; the edit begins only once.
    if (!m_link.begun) {
        m_link.begun = true;
        m_link.link->beginEdit();
    }
}

void TreeItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (!m_link.link || m_link.editor != editor)
        return QStyledItemDelegate::setModelData(editor, model, index);
    // Once ended, later commits are ignored, so endEdit runs at most once per editor.
    if (m_link.ended)
        return;
    m_link.ended = true;
    // The tree hears of an edit only when the link reports a change.
    if (m_link.link->endEdit())
        m_tree->nodeEdited(m_link.node, m_link.column);
}

void TreeItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    if (!m_link.link || m_link.editor != editor)
        return QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    // The view calls this whenever the cell moves or resizes; the link positions its widget
    // itself.
    m_link.link->setBounds(option.rect);
}

void TreeItemDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    const bool ours = m_link.link && m_link.editor == editor;
    // An editor closed without a commit is cancelled, so every begun link ends in either endEdit
    // or cancelEdit.
    if (ours && !m_link.ended)
        m_link.link->cancelEdit();
    // The view's deletion is scheduled first: a link may free its widget itself.
    QStyledItemDelegate::destroyEditor(editor, index);
    if (ours)
        m_link = OpenLink{};
}

void TreeItemDelegate::finishLinkEditing(bool accept)
{
    QWidget *editor = m_link.editor;
    if (!m_link.link || !editor)
        return;
    // commitData makes the view call setModelData, which ends the edit. closeEditor leads to
    // destroyEditor, which cancels an edit that was not accepted.
    if (accept)
        emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

} // namespace qw
