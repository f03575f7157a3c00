#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>

namespace qw {

class TreeEditLink;
class TreeNode;
class VirtualTree;

// Paints and measures the cells of a VirtualTree: rows are the tree's default node height,
// multi-line nodes grow to their text wrapped in the column widths; a cell's state picture
// goes just before its image; editors open only where the tree allows editing.
class TreeItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TreeItemDelegate(VirtualTree *tree);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

    // Editors of the caller's making (TreeEditLink): one open at a time.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void finishLinkEditing(bool accept);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    int wrappedTextHeight(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void addStateImage(QStyleOptionViewItem *option, const QIcon &state) const;
    void paintRadio(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    VirtualTree *m_tree;

    struct OpenLink
    {
        std::unique_ptr<TreeEditLink> link;
        QPointer<QWidget> editor;
        TreeNode *node = nullptr;
        int column = -1;
        bool begun = false;
        bool ended = false;
    };
    mutable OpenLink m_link;
};

} // namespace qw
