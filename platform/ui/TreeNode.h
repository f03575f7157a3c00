#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <vector>

namespace qw {

class VirtualTreeModel;

// The check box a node shows in the tree column. A tri-state box follows its children:
// checking it checks them, and it turns checked, unchecked or mixed as they change. A radio
// button is exclusive among its siblings: checking it unchecks the other radio buttons
// under the same parent; a click does not uncheck it, and a tri-state box above neither
// checks it nor counts it.
enum class CheckType { None, CheckBox, TriStateCheckBox, RadioButton };

// One node of a VirtualTree. The tree owns its nodes; a node owns its children and its
// record, a plain struct of the caller's choosing that is freed with the node.
//
// Structure and check boxes change through the tree (it tells the views); the record is
// the caller's to change in place (call VirtualTree::invalidateNode to repaint).
class TreeNode
{
public:
    TreeNode() = default;
    TreeNode(const TreeNode &) = delete;
    TreeNode &operator=(const TreeNode &) = delete;
    ~TreeNode();

    // Null for a root-level node.
    TreeNode *parent() const { return m_parent && m_parent->m_parent ? m_parent : nullptr; }
    // Position among the node's siblings.
    int index() const { return m_row; }
    // 0 for root-level nodes.
    int level() const;

    // Children loaded so far.
    int childCount() const { return int(m_children.size()); }
    TreeNode *child(int i) const { return m_children[std::size_t(i)].get(); }
    // True while the node has children or is marked as having some that are not loaded yet.
    bool hasChildren() const { return m_hasChildren; }
    // Marked as having children whose loader has not run yet.
    bool childrenPending() const { return m_hasChildren && m_children.empty(); }

    CheckType checkType() const { return m_checkType; }
    Qt::CheckState checkState() const { return m_checkState; }
    bool isChecked() const { return m_checkType != CheckType::None && m_checkState == Qt::Checked; }
    bool isMultiLine() const { return m_multiLine; }
    // Hidden by VirtualTree::setNodeVisible: the node and its subtree take no row.
    bool isHidden() const { return m_hidden; }

    // Text and image stored for a column, shown when the tree has no callback for them.
    QString storedText(int column) const { return column >= 0 && column < m_texts.size() ? m_texts[column] : QString(); }
    int storedImageIndex(int column) const
    {
        return column >= 0 && std::size_t(column) < m_images.size() ? m_images[std::size_t(column)] : -1;
    }

    // The node's record; a default T is made on first use. Asking for another type than
    // the one the node holds is a programming error and throws std::logic_error.
    template <typename T>
    T &record()
    {
        if (!m_record)
            m_record = std::make_unique<Record<T>>();
        return recordChecked<T>();
    }
    template <typename T>
    const T &record() const
    {
        if (const T *r = recordIf<T>())
            return *r;
        throw std::logic_error("the tree node holds no record of this type");
    }
    // Replaces the record (of any type) with `value`.
    template <typename T>
    T &setRecord(T value)
    {
        auto r = std::make_unique<Record<T>>(std::move(value));
        T &ref = r->value;
        m_record = std::move(r);
        return ref;
    }
    // The record when the node holds one of type T, else null.
    template <typename T>
    T *recordIf() const
    {
        if (m_record && m_record->type() == typeid(T))
            return &static_cast<Record<T> *>(m_record.get())->value;
        return nullptr;
    }
    bool hasRecord() const { return bool(m_record); }

private:
    friend class VirtualTreeModel;
    friend class VirtualTree;

    struct RecordBase
    {
        virtual ~RecordBase() = default;
        virtual const std::type_info &type() const = 0;
    };
    template <typename T>
    struct Record final : RecordBase
    {
        Record() = default;
        explicit Record(T v) : value(std::move(v)) {}
        const std::type_info &type() const override { return typeid(T); }
        T value{};
    };

    template <typename T>
    T &recordChecked()
    {
        if (T *r = recordIf<T>())
            return *r;
        throw std::logic_error("the tree node holds a record of another type");
    }

    TreeNode *m_parent = nullptr;   // the model's invisible root for root-level nodes
    int m_row = 0;
    // Children; the first m_shown of them have been announced to the views. The rest were
    // added during a batch (a children loader, beginUpdate) and are announced at its end.
    std::vector<std::unique_ptr<TreeNode>> m_children;
    int m_shown = 0;
    std::unique_ptr<RecordBase> m_record;
    QStringList m_texts;
    std::vector<int> m_images;
    CheckType m_checkType = CheckType::None;
    Qt::CheckState m_checkState = Qt::Unchecked;
    bool m_hasChildren = false;
    bool m_multiLine = false;
    bool m_loading = false;   // its children loader is running
    bool m_dirty = false;     // holds children not announced yet
    bool m_hidden = false;
};

} // namespace qw
