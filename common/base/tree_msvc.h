// An n-ary tree with a pre-order iterator: the item store of the browser list models.
//
// The tree owns one sentinel node, head, that holds no item. Top-level items are a chain of
// siblings from head's next sibling back round to head (their parent is none); the children of
// an item are a plain chain from its first to its last child, ending in none. Walking in pre-order
// from head's next sibling therefore ends on head, which is the end position. Misuse (stepping an
// iterator that stands on none, adding a child to head, erasing head, the depth of none) is a
// broken invariant of the caller and ends the process through TS_ASSERT. User-interface thread.
#pragma once

#include <utility>

#include "platform/Assert.h"

struct tree_node_base_
{
    tree_node_base_* parent = nullptr;
    tree_node_base_* first_child = nullptr;
    tree_node_base_* last_child = nullptr;
    tree_node_base_* prev_sibling = nullptr;
    tree_node_base_* next_sibling = nullptr;
    virtual ~tree_node_base_() = default;
};

template <class T> struct tree_node_ : tree_node_base_
{
    explicit tree_node_(T value) : data(std::move(value)) { }
    T data;
};

template <class T> class tree
{
public:
    using node_type = tree_node_<T>;

    class pre_order_iterator
    {
    public:
        pre_order_iterator() = default;
        explicit pre_order_iterator(tree_node_base_* n) : node(n) { }
        virtual ~pre_order_iterator() = default;
        pre_order_iterator(const pre_order_iterator&) = default;
        pre_order_iterator& operator=(const pre_order_iterator&) = default;

        // First child unless the skip flag is set; otherwise the next sibling of the nearest
        // node (itself or an ancestor) that has one. Clears the skip flag.
        virtual void Next()
        {
            TS_ASSERT(node != nullptr);
            if (!skip_children && node->first_child != nullptr) {
                node = node->first_child;
                return;
            }
            skip_children = false;
            while (node != nullptr && node->next_sibling == nullptr)
                node = node->parent;
            if (node != nullptr)
                node = node->next_sibling;
        }
        virtual void Previous()
        {
            TS_ASSERT(node != nullptr);
            if (node->prev_sibling != nullptr) {
                node = node->prev_sibling;
                while (node->last_child != nullptr)
                    node = node->last_child;
            } else {
                node = node->parent;
            }
        }
        virtual void Forward(int n)
        {
            for (int i = 0; i < n; ++i)
                Next();
        }
        virtual void Back(int n)
        {
            for (int i = 0; i < n; ++i)
                Previous();
        }

        // The item; never on head or none.
        T& operator*() const { return static_cast<node_type*>(node)->data; }
        T* operator->() const { return &static_cast<node_type*>(node)->data; }
        bool operator==(const pre_order_iterator& other) const { return node == other.node; }
        bool operator!=(const pre_order_iterator& other) const { return node != other.node; }

        tree_node_base_* node = nullptr;
        bool skip_children = false;
    };

    tree()
    {
        mHead.prev_sibling = &mHead;
        mHead.next_sibling = &mHead;
    }
    ~tree() { Clear(); }
    tree(const tree&) = delete;
    tree& operator=(const tree&) = delete;

    // The first top-level item (head itself when the tree is empty), flag clear.
    pre_order_iterator Begin() { return pre_order_iterator(mHead.next_sibling); }
    pre_order_iterator End() { return pre_order_iterator(&mHead); }
    const tree_node_base_* Head() const { return &mHead; }

    // A new node with the item becomes the previous sibling of position, with its parent.
    // Before End() this appends at the end of the top level.
    pre_order_iterator InsertBefore(const pre_order_iterator& position, T item)
    {
        tree_node_base_* pos = position.node;
        TS_ASSERT(pos != nullptr);
        auto* n = new node_type(std::move(item));
        n->parent = pos->parent;
        n->next_sibling = pos;
        n->prev_sibling = pos->prev_sibling;
        pos->prev_sibling = n;
        if (n->prev_sibling == nullptr) {
            if (n->parent != nullptr)
                n->parent->first_child = n;
        } else {
            n->prev_sibling->next_sibling = n;
        }
        return pre_order_iterator(n);
    }

    // The new node becomes the last child of position.
    pre_order_iterator AddChild(const pre_order_iterator& position, T item)
    {
        tree_node_base_* pos = position.node;
        TS_ASSERT(pos != &mHead);
        TS_ASSERT(pos != nullptr);
        auto* n = new node_type(std::move(item));
        n->parent = pos;
        n->prev_sibling = pos->last_child;
        n->next_sibling = nullptr;
        if (pos->last_child != nullptr)
            pos->last_child->next_sibling = n;
        else
            pos->first_child = n;
        pos->last_child = n;
        return pre_order_iterator(n);
    }

    pre_order_iterator Parent(const pre_order_iterator& position) const
    {
        TS_ASSERT(position.node != nullptr);
        return pre_order_iterator(position.node->parent);
    }

    // Deletes every child of position with its own children, depth first.
    void DeleteChildren(const pre_order_iterator& position)
    {
        TS_ASSERT(position.node != nullptr);
        DeleteChildrenOf(position.node);
    }

    // Unlinks the node from its siblings (or its parent's child links) and frees it with its
    // subtree. Returns the node that followed it among its siblings.
    pre_order_iterator Erase(const pre_order_iterator& position)
    {
        tree_node_base_* cur = position.node;
        TS_ASSERT(cur != &mHead);
        TS_ASSERT(cur != nullptr);
        DeleteChildrenOf(cur);
        tree_node_base_* next = cur->next_sibling;
        if (cur->prev_sibling != nullptr)
            cur->prev_sibling->next_sibling = cur->next_sibling;
        else if (cur->parent != nullptr)
            cur->parent->first_child = cur->next_sibling;
        if (cur->next_sibling != nullptr)
            cur->next_sibling->prev_sibling = cur->prev_sibling;
        else if (cur->parent != nullptr)
            cur->parent->last_child = cur->prev_sibling;
        delete cur;
        return pre_order_iterator(next);
    }

    void Clear()
    {
        while (mHead.next_sibling != &mHead)
            Erase(pre_order_iterator(mHead.next_sibling));
    }

    int Depth(const pre_order_iterator& position) const
    {
        TS_ASSERT(position.node != nullptr);
        int depth = 0;
        for (const tree_node_base_* p = position.node->parent; p != nullptr; p = p->parent)
            ++depth;
        return depth;
    }

    int ChildCount(const pre_order_iterator& position) const
    {
        TS_ASSERT(position.node != nullptr);
        int count = 0;
        for (const tree_node_base_* c = position.node->first_child; c != nullptr;
             c = c->next_sibling)
            ++count;
        return count;
    }

    // Items in pre-order from the first top-level item up to head.
    int Size()
    {
        int count = 0;
        for (pre_order_iterator it = Begin(); it != End(); it.Next())
            ++count;
        return count;
    }

    bool Empty() const { return mHead.next_sibling == &mHead; }

private:
    static void DeleteChildrenOf(tree_node_base_* n)
    {
        tree_node_base_* c = n->first_child;
        while (c != nullptr) {
            tree_node_base_* next = c->next_sibling;
            DeleteChildrenOf(c);
            delete c;
            c = next;
        }
        n->first_child = nullptr;
        n->last_child = nullptr;
    }

    tree_node_base_ mHead;
};
