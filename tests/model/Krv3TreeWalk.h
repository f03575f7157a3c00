#pragma once

#include "model/TfrKrv3Tree.h"

#include <QList>
#include <QStringList>

// Walking a model tree in tests by the identifiers and kinds of its node records.
namespace krv3test {

// Follows a path down from the top, reading each level on the way: a positive step is a
// node's ID, a negative one the first child of that kind (link folders carry their
// owner's ID). The last node's children are read too when loadLast is set.
template <typename Rec>
qw::TreeNode* walk(TfrKrv3Tree* f, const QList<int>& steps, bool loadLast = true)
{
    qw::TreeNode* n = nullptr;
    for (int step : steps) {
        if (n)
            f->vst->loadChildren(n);
        const int count = n ? n->childCount() : f->vst->rootNodeCount();
        qw::TreeNode* next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            qw::TreeNode* c = n ? n->child(i) : f->vst->rootNode(i);
            const Rec& r = c->record<Rec>();
            if (step > 0 ? r.ID == step : r.Kind == -step)
                next = c;
        }
        if (!next)
            return nullptr;
        n = next;
    }
    if (n && loadLast)
        f->vst->loadChildren(n);
    return n;
}

// "kind|text|image" of each child (read first), the text cut to the expected one's length.
template <typename Rec>
QStringList describeChildren(TfrKrv3Tree* f, qw::TreeNode* n, const QStringList& expected)
{
    f->vst->loadChildren(n);
    QStringList out;
    for (int i = 0; i < n->childCount(); ++i) {
        qw::TreeNode* c = n->child(i);
        const int len = i < expected.size() ? int(expected[i].section(QLatin1Char('|'), 1, 1).size()) : 40;
        out << QStringLiteral("%1|%2|%3")
                   .arg(c->record<Rec>().Kind)
                   .arg(f->vst->text(c, 0).left(len))
                   .arg(f->vst->treeModel()->imageIndex(c, 0));
    }
    return out;
}

// The IDs of a node's children, read first.
template <typename Rec>
QList<int> childIds(TfrKrv3Tree* f, qw::TreeNode* n)
{
    f->vst->loadChildren(n);
    QList<int> ids;
    for (int i = 0; i < n->childCount(); ++i)
        ids << n->child(i)->record<Rec>().ID;
    return ids;
}

// Every node of a tree with its children read (a picker read through).
inline QList<qw::TreeNode*> allNodes(qw::VirtualTree* vst)
{
    for (qw::TreeNode* n = vst->firstNode(); n; n = vst->nextNode(n))
        vst->loadChildren(n);
    return vst->nodes();
}

} // namespace krv3test
