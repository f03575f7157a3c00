#pragma once

#include <QStyledItemDelegate>

namespace qw {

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

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    int wrappedTextHeight(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void addStateImage(QStyleOptionViewItem *option, const QIcon &state) const;

    VirtualTree *m_tree;
};

} // namespace qw
